// Loading pxconfig.xml once per process, and the fatal messages for an unusable file. A load
// happens once per process, so every case that loads runs in a process of its own.
#include "chemconfig/config_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "chemconfig/config_document.h"
#include "chemconfig/config_messages.h"
#include "chemconfig/element_table.h"
#include "common/fatal_error.h"
#include "common/settings.h"
#include "ptxcommon.h"  // the umbrella header declares the whole library
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

namespace {

using ptxtest::ConfigDir;
using ptxtest::kErrorBanner;
using ptxtest::system_text;

const std::string kConfig = std::string(R"(<?xml version="1.0"?>
<pxconfig>
  <elements>
    <element symbol="H" valency="1"><isotope mass="1.0078250319" abund="0.99985"/></element>
  </elements>
  )") + ptxtest::kPlainAminoAcids +
                            R"(
  <modifications><mod id="ox"/></modifications>
</pxconfig>
)";

// Runs load_configuration in a child with params_dir set to dir and errno 0; returns what it
// wrote.
ptxtest::ChildResult load_in_child(const std::string& dir) {
  return ptxtest::run_in_child([&dir] {
    put_params_dir(dir.c_str());
    errno = 0;
    load_configuration(nullptr, 0, nullptr, 0, nullptr, 0);
    std::printf("returned");
  });
}

// The message for a file that cannot be opened from dir, with the parse report.
std::string open_failure(const std::string& dir, const std::string& report) {
  return kErrorBanner + "<br><b>ERROR:</b> Failed to open " + dir + "/pxconfig.xml.\n" + report;
}

std::string parse_report(int line, long position, const std::string& reason) {
  return "<br>&nbsp;&nbsp;XML ErrorInfo: line#" + std::to_string(line) + " position " +
         std::to_string(position) + " : " + reason + "\n";
}

TEST(LoadConfiguration, SecondCallReturnsZeroWhateverItsArguments) {
  ConfigDir dir(kConfig);
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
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
  }));
}

TEST(LoadConfiguration, WithoutModificationsElement) {
  ConfigDir dir(std::string("<pxconfig><elements/>") + ptxtest::kPlainAminoAcids + "</pxconfig>");
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_TRUE(modificationsElement.empty());
    EXPECT_EQ(element_count, 0);
  }));
}

// A document error during the builds leaves the loader; the configuration stays loaded.
TEST(LoadConfiguration, DocumentErrorLeavesConfigLoadedSet) {
  ConfigDir dir("<pxconfig><modifications/></pxconfig>");
  EXPECT_TRUE(ptxtest::in_fresh_process([&] {
    dir.use();
    EXPECT_THROW(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), ConfigDocumentError);
    EXPECT_EQ(config_loaded, 1);
    EXPECT_EQ(load_configuration(nullptr, 0, nullptr, 0, nullptr, 0), 0);
  }));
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
  ConfigDir dir(kConfig);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " " + std::to_string(c.flag));
    ptxtest::ChildResult r = ptxtest::run_in_child([&] {
      dir.use();
      load_configuration(nullptr, 0, nullptr, 0, c.text, c.flag);
      std::printf("%d %s", lowercase_hydrogen, hydrogen_symbol);
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, c.expected);
  }
}

// A file that cannot be loaded ends the process with the path as formed and the parse report.
// Only a regular file within the bound is read: a FIFO would block the load for ever and a
// device might never end, so both are refused before anything is read.
TEST(LoadConfiguration, UnusableFile) {
  ConfigDir malformed("<pxconfig>\n  <elements>\n  </element>\n</pxconfig>\n");
  ConfigDir empty("");
  ConfigDir directory("");
  const std::string nested = directory.path() + "/pxconfig.xml";
  ::unlink(nested.c_str());
  ASSERT_EQ(::mkdir(nested.c_str(), 0755), 0);
  ConfigDir fifo("");
  const std::string fifo_file = fifo.path() + "/pxconfig.xml";
  ::unlink(fifo_file.c_str());
  ASSERT_EQ(::mkfifo(fifo_file.c_str(), 0644), 0);
  ConfigDir endless("");
  const std::string endless_file = endless.path() + "/pxconfig.xml";
  ::unlink(endless_file.c_str());
  ASSERT_EQ(::symlink("/dev/zero", endless_file.c_str()), 0);
  // Sparse files at the bound and one byte past it: nothing is written to the disk.
  ConfigDir at_bound("");
  ASSERT_EQ(::truncate((at_bound.path() + "/pxconfig.xml").c_str(),
                       static_cast<off_t>(kMaxDocumentBytes)),
            0);
  ConfigDir past_bound("");
  ASSERT_EQ(::truncate((past_bound.path() + "/pxconfig.xml").c_str(),
                       static_cast<off_t>(kMaxDocumentBytes) + 1),
            0);
  const std::string long_dir(600, 'd');
  const std::string too_large =
      "Larger than the " + std::to_string(kMaxDocumentBytes) + " bytes a document may have";
  const struct {
    const char* name;
    std::string dir;
    std::string expected;
  } cases[] = {
      {"missing file", "no-such-dir",
       open_failure("no-such-dir", parse_report(0, 0, "File was not found")) + system_text(ENOENT)},
      {"path escaped", "no<such>&\"dir\"",
       open_failure("no&lt;such&gt;&amp;&quot;dir&quot;",
                    parse_report(0, 0, "File was not found")) +
           system_text(ENOENT)},
      {"malformed", malformed.path(),
       open_failure(malformed.path(), parse_report(3, 5, "Start-end tags mismatch"))},
      {"empty file", empty.path(),
       open_failure(empty.path(), parse_report(1, 1, "No document element found"))},
      {"a directory", directory.path(),
       open_failure(directory.path(), parse_report(0, 0, "Error reading from file/stream")) +
           system_text(EISDIR)},
      {"a FIFO", fifo.path(), open_failure(fifo.path(), parse_report(0, 0, "Not a regular file"))},
      {"a link to an endless device", endless.path(),
       open_failure(endless.path(), parse_report(0, 0, "Not a regular file"))},
      // At the bound the file is read (and its NULs are no document); past it, it is not.
      {"a file at the size bound", at_bound.path(),
       open_failure(at_bound.path(), parse_report(1, static_cast<long>(kMaxDocumentBytes) + 1,
                                                  "No document element found"))},
      {"a file past the size bound", past_bound.path(),
       open_failure(past_bound.path(), parse_report(0, 0, too_large))},
      // A path that would not fit its buffer is not cut into another file's name.
      {"path too long", long_dir, open_failure(long_dir, "") + system_text(ENAMETOOLONG)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ptxtest::ChildResult r = load_in_child(c.dir);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, c.expected);
  }
}

// A directory too long for the message is cut at a whole character reference, leaving room
// for the rest of the message: the parse report and the system line arrive whole.
TEST(LoadConfiguration, LongDirectoryInTheMessage) {
  const struct {
    const char* name;
    size_t parts;  // of "&&&&&&&&&/", each 45 characters in the message
    std::string tail;
  } cases[] = {
      {"with a parse report", 49,
       "/pxconfig.xml.\n" + parse_report(0, 0, "File was not found") + system_text(ENOENT)},
      {"with a path too long", 199, "/pxconfig.xml.\n" + system_text(ENAMETOOLONG)},
  };
  const std::string head = kErrorBanner + "<br><b>ERROR:</b> Failed to open ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir, escaped;
    for (size_t i = 0; i < c.parts; ++i) {
      dir += "&&&&&&&&&/";
      escaped += "&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;/";
    }
    dir.pop_back();  // no separator at the end
    escaped.pop_back();
    ptxtest::ChildResult r = load_in_child(dir);
    EXPECT_EQ(r.exit_status, 1);
    ASSERT_GT(r.out.size(), head.size() + c.tail.size());
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail);
    const std::string shown =
        r.out.substr(head.size(), r.out.size() - head.size() - c.tail.size());
    // A cut, at a whole reference, of the escaped directory, filling the message as far as
    // whole references allow.
    ASSERT_LT(shown.size(), escaped.size());
    EXPECT_EQ(escaped.substr(0, shown.size()), shown);
    EXPECT_TRUE(escaped[shown.size()] == '&' || escaped[shown.size()] == '/');
    const size_t message = r.out.size() - kErrorBanner.size();
    EXPECT_LE(message, static_cast<size_t>(kErrorMessageSize - 1));
    EXPECT_GT(message + 5, static_cast<size_t>(kErrorMessageSize - 1));
  }
}

// The element table's and the amino-acid table's messages name the directory too: a long one
// is cut there as well, and what is wrong still ends the message.
TEST(LoadConfiguration, LongDirectoryInTheTableMessages) {
  const std::string bad_isotope = std::string(R"(<?xml version="1.0"?>
<pxconfig><elements>
  <element symbol="H"><isotope mass="-1" abund="1"/></element>
</elements>)") + ptxtest::kPlainAminoAcids + "</pxconfig>\n";
  const std::string nameless_residue = std::string(R"(<?xml version="1.0"?>
<pxconfig><elements>
  <element symbol="H"><isotope mass="1.0078250319" abund="1"/></element>
</elements><aminoAcids><aa formula="H1"/></aminoAcids></pxconfig>
)");
  const struct {
    const char* name;
    std::string xml;
    std::string tail;
  } cases[] = {
      {"element table", bad_isotope,
       "/pxconfig.xml has an invalid mass (-1): a mass is a finite number above 0.\n"},
      {"amino-acid table", nameless_residue, "/pxconfig.xml has no symbol.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two components of 200 '&' each: 2,000 characters escaped, more than the message holds.
    ptxtest::ConfigDir base(c.xml);
    const std::string part(200, '&');
    std::string dir = base.path() + "/" + part;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    dir += "/" + part;
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(std::rename((base.path() + "/pxconfig.xml").c_str(), (dir + "/pxconfig.xml").c_str()),
              0);
    ptxtest::ChildResult r = load_in_child(dir);
    EXPECT_EQ(r.exit_status, 1);
    ASSERT_GT(r.out.size(), c.tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - c.tail.size()), c.tail) << r.out.substr(0, 200);
    EXPECT_NE(r.out.find(base.path() + "/&amp;&amp;"), std::string::npos);
    EXPECT_LE(r.out.size() - kErrorBanner.size(), static_cast<size_t>(kErrorMessageSize - 1));
  }
}

// The default directory "msparams_ptx\" forms msparams_ptx\/pxconfig.xml, which opens
// msparams_ptx/pxconfig.xml below the working directory; an empty directory is the working
// directory itself. Messages show the path as formed.
TEST(LoadConfiguration, DefaultAndEmptyParametersDirectory) {
  ConfigDir with_file(kConfig);
  ASSERT_EQ(::mkdir((with_file.path() + "/msparams_ptx").c_str(), 0755), 0);
  FILE* f = std::fopen((with_file.path() + "/msparams_ptx/pxconfig.xml").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(kConfig.c_str(), f);
  std::fclose(f);
  ConfigDir without_file("");
  ::unlink((without_file.path() + "/pxconfig.xml").c_str());

  const struct {
    const char* name;
    const char* params;  // null: the default
    const ConfigDir& working_dir;
    int status;
    std::string out;
  } cases[] = {
      {"default, found", nullptr, with_file, 0, "0 1 H"},
      {"empty, found", "", with_file, 0, "0 1 H"},
      {"default, missing", nullptr, without_file, 1,
       open_failure("msparams_ptx\\", parse_report(0, 0, "File was not found")) +
           system_text(ENOENT)},
      {"empty, missing", "", without_file, 1,
       open_failure(".", parse_report(0, 0, "File was not found")) + system_text(ENOENT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ptxtest::ChildResult r = ptxtest::run_in_child([&c] {
      if (::chdir(c.working_dir.path().c_str()) != 0) std::exit(2);
      if (c.params != nullptr) put_params_dir(c.params);
      errno = 0;
      ensure_elements_loaded();
      std::printf("%d %d %s", config_loaded == 1 ? 0 : -1, element_count, element_symbols[0]);
    });
    EXPECT_EQ(r.exit_status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

// The status in hexadecimal, followed by the letters lx.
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

// 100,000 levels of nesting: a balanced file loads, a truncated one gives the loader's message.
TEST(LoadConfiguration, DeeplyNestedFile) {
  constexpr int kDepth = 100000;
  std::string open_tags, close_tags;
  for (int i = 0; i < kDepth; ++i) open_tags += "<n>";
  for (int i = 0; i < kDepth; ++i) close_tags += "</n>";
  ConfigDir balanced("<pxconfig><elements>" + open_tags +
                     "<element symbol=\"H\"><isotope mass=\"1\" abund=\"1\"/></element>" +
                     close_tags + "</elements>" + ptxtest::kPlainAminoAcids + "</pxconfig>");
  ptxtest::ChildResult loaded = ptxtest::run_in_child([&] {
    balanced.use();
    std::printf("%d ", load_configuration(nullptr, 0, nullptr, 0, nullptr, 0));
    std::printf("%d %s", element_count, element_symbols[0]);
  });
  EXPECT_EQ(loaded.exit_status, 0);
  EXPECT_EQ(loaded.out, "0 1 H");

  const std::string truncated_text = "<pxconfig><elements>" + open_tags;
  ConfigDir truncated(truncated_text);
  ptxtest::ChildResult failed = load_in_child(truncated.path());
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_EQ(failed.out,
            open_failure(truncated.path(),
                         parse_report(1, static_cast<long>(truncated_text.size()),  // pugixml:
                                      "Start-end tags mismatch")));  // at the last character
}

}  // namespace
