// Loading pxconfig.xml once per process, and the fatal messages for an unusable file.
#include "chemconfig/config_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "ptxcommon.h"  // the umbrella header declares the whole library
#include "support/child_process.h"
#include "support/config_fixture.h"

namespace {

const std::string kBanner = "\nERROR MESSAGE\n-------------\n\n";

const std::string kConfig = std::string(R"(<?xml version="1.0"?>
<pxconfig>
  <elements>
    <element symbol="H" valency="1"><isotope mass="1.0078250319" abund="0.99985"/></element>
  </elements>
  )") + ptxtest::kPlainAminoAcids + R"(
  <modifications><mod id="ox"/></modifications>
</pxconfig>
)";

std::string system_text(int error_number) {
  return std::string("\nSystem error message: ") + std::strerror(error_number) + ".\n";
}

TEST(LoadConfiguration, SecondCallReturnsZeroWhateverItsArguments) {
  ptxtest::use_config(kConfig);
  EXPECT_EQ(config_loaded, 0);
  EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(config_loaded, 1);
  EXPECT_EQ(elements_loaded, 1);
  ASSERT_FALSE(modificationsElement.empty());
  EXPECT_EQ(modificationsElement.selectNodes(L"mod").length(), 1);

  const char* names[] = {"Oxidation (M)"};
  put_params_dir("no/such/directory");
  EXPECT_EQ(load_configuration(names, 1, names, 1, "", 1), 0);
  EXPECT_EQ(lowercase_hydrogen, 0);
  EXPECT_EQ(configDocument.getElementsByTagName(L"element").length(), 1);
}

TEST(LoadConfiguration, WithoutModificationsElement) {
  ptxtest::use_config(std::string("<pxconfig><elements/>") + ptxtest::kPlainAminoAcids +
                      "</pxconfig>");
  EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
  EXPECT_TRUE(modificationsElement.empty());
  EXPECT_EQ(element_count, 0);
}

// A document error during the builds leaves the loader; the configuration stays loaded.
TEST(LoadConfiguration, DocumentErrorLeavesConfigLoadedSet) {
  ptxtest::use_config("<pxconfig><modifications/></pxconfig>");
  EXPECT_THROW(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), ConfigDocumentError);
  EXPECT_EQ(config_loaded, 1);
  EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
}

// The text argument decides whether the flag becomes lowercase_hydrogen.
TEST(LoadConfiguration, LowercaseHydrogenFlag) {
  const struct {
    const char* text;
    char flag;
    const char* expected;  // lowercase_hydrogen, then hydrogen_symbol
  } cases[] = {
      {nullptr, 1, "1 h"}, {"", 1, "1 h"}, {"x", 1, "0 H"}, {nullptr, 0, "0 H"}, {"", 0, "0 H"},
  };
  ptxtest::use_config(kConfig);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " " + std::to_string(c.flag));
    ptxtest::ChildResult r = ptxtest::run_in_child([&c] {
      load_configuration(nullptr, 0, nullptr, 0, c.text, c.flag);
      std::printf("%d %s", lowercase_hydrogen, hydrogen_symbol);
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, c.expected);
  }
}

// A file that cannot be loaded ends the process with the path as formed and the parse report.
TEST(LoadConfiguration, UnusableFile) {
  const std::string malformed =
      ptxtest::write_config_dir("<pxconfig>\n  <elements>\n  </element>\n</pxconfig>\n");
  const std::string directory = ptxtest::write_config_dir("");
  const std::string nested = directory + "/pxconfig.xml";
  ::unlink(nested.c_str());
  ::mkdir(nested.c_str(), 0755);
  const std::string empty = ptxtest::write_config_dir("");
  const std::string long_dir(600, 'd');
  const struct {
    const char* name;
    std::string dir;
    std::string expected;  // after the banner
  } cases[] = {
      {"missing file", "no-such-dir",
       "<br><b>ERROR:</b> Failed to open no-such-dir/pxconfig.xml.\n"
       "<br>&nbsp;&nbsp;XML ErrorInfo: line#0 position 0 : File was not found\n" +
           system_text(ENOENT)},
      {"path escaped", "no<such>&\"dir\"",
       "<br><b>ERROR:</b> Failed to open no&lt;such&gt;&amp;&quot;dir&quot;/pxconfig.xml.\n"
       "<br>&nbsp;&nbsp;XML ErrorInfo: line#0 position 0 : File was not found\n" +
           system_text(ENOENT)},
      {"malformed", malformed,
       "<br><b>ERROR:</b> Failed to open " + malformed +
           "/pxconfig.xml.\n"
           "<br>&nbsp;&nbsp;XML ErrorInfo: line#3 position 5 : Start-end tags mismatch\n"},
      {"empty file", empty,
       "<br><b>ERROR:</b> Failed to open " + empty +
           "/pxconfig.xml.\n"
           "<br>&nbsp;&nbsp;XML ErrorInfo: line#1 position 1 : No document element found\n"},
      {"a directory", directory,
       "<br><b>ERROR:</b> Failed to open " + directory +
           "/pxconfig.xml.\n"
           "<br>&nbsp;&nbsp;XML ErrorInfo: line#0 position 0 : Error reading from file/stream\n" +
           system_text(EISDIR)},
      // A path that would not fit its buffer is not cut into another file's name.
      {"path too long", long_dir,
       "<br><b>ERROR:</b> Failed to open " + long_dir + "/pxconfig.xml.\n" +
           system_text(ENAMETOOLONG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put_params_dir(c.dir.c_str());
    ptxtest::ChildResult r = ptxtest::run_in_child([] {
      errno = 0;
      load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
      std::printf("returned");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, kBanner + c.expected);
  }
}

// The default directory "msparams_ptx\" forms msparams_ptx\/pxconfig.xml, which opens
// msparams_ptx/pxconfig.xml below the working directory; messages show the path as formed.
TEST(LoadConfiguration, DefaultParametersDirectory) {
  const std::string with_file = ptxtest::write_config_dir("");
  ASSERT_EQ(::mkdir((with_file + "/msparams_ptx").c_str(), 0755), 0);
  FILE* f = std::fopen((with_file + "/msparams_ptx/pxconfig.xml").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kConfig.c_str(), f);
  std::fclose(f);
  const std::string without_file = ptxtest::write_config_dir("");

  ptxtest::ChildResult found = ptxtest::run_in_child([&] {
    if (::chdir(with_file.c_str()) != 0) std::exit(2);
    std::printf("%d ", load_configuration(nullptr, 0, nullptr, 0, nullptr, 0));
    std::printf("%d %s", element_count, element_symbols[0]);
  });
  EXPECT_EQ(found.exit_status, 0);
  EXPECT_EQ(found.out, "0 1 H");

  ptxtest::ChildResult missing = ptxtest::run_in_child([&] {
    if (::chdir(without_file.c_str()) != 0) std::exit(2);
    errno = 0;
    ensure_elements_loaded();
  });
  EXPECT_EQ(missing.exit_status, 1);
  EXPECT_EQ(missing.out, kBanner +
                             "<br><b>ERROR:</b> Failed to open msparams_ptx\\/pxconfig.xml.\n"
                             "<br>&nbsp;&nbsp;XML ErrorInfo: line#0 position 0 : File was not "
                             "found\n" +
                             system_text(ENOENT));
}

// "hr=%0xlx" prints the status in hexadecimal followed by the letters lx.
TEST(LoadConfiguration, DocumentCreationFailureMessage) {
  format_document_creation_failure(E_FAIL);
  EXPECT_STREQ(g_errorMessage,
               "<br><b>ERROR:</b> Failed to create xml dom object - cannot read pxconfig.xml. "
               "hr=80004005lx\n");
  format_document_creation_failure(E_OUTOFMEMORY);
  EXPECT_STREQ(g_errorMessage,
               "<br><b>ERROR:</b> Failed to create xml dom object - cannot read pxconfig.xml. "
               "hr=8007000elx\n");
}

}  // namespace

namespace {

// 100,000 levels of nesting: a balanced file loads, a truncated one gives the loader's message.
TEST(LoadConfiguration, DeeplyNestedFile) {
  constexpr int kDepth = 100000;
  std::string open_tags, close_tags;
  for (int i = 0; i < kDepth; ++i) open_tags += "<n>";
  for (int i = 0; i < kDepth; ++i) close_tags += "</n>";
  const std::string balanced = "<pxconfig><elements>" + open_tags +
                               "<element symbol=\"H\"><isotope mass=\"1\" abund=\"1\"/></element>" +
                               close_tags + "</elements>" + ptxtest::kPlainAminoAcids +
                               "</pxconfig>";
  ptxtest::use_config(balanced);
  ptxtest::ChildResult loaded = ptxtest::run_in_child([] {
    std::printf("%d ", load_configuration(nullptr, 0, nullptr, 0, nullptr, 0));
    std::printf("%d %s", element_count, element_symbols[0]);
  });
  EXPECT_EQ(loaded.exit_status, 0);
  EXPECT_EQ(loaded.out, "0 1 H");

  const std::string truncated = "<pxconfig><elements>" + open_tags;
  const std::string dir = ptxtest::use_config(truncated);
  ptxtest::ChildResult failed = ptxtest::run_in_child([] {
    errno = 0;
    ensure_elements_loaded();
  });
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_EQ(failed.out, kBanner + "<br><b>ERROR:</b> Failed to open " + dir +
                            "/pxconfig.xml.\n<br>&nbsp;&nbsp;XML ErrorInfo: line#1 position " +
                            std::to_string(truncated.size()) +  // pugixml: at the last character
                            " : Start-end tags mismatch\n");
}

}  // namespace
