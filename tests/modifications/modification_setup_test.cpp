// The modification setup: the order of the fixed modifications, the gate that lets variable
// modifications take part, what it records, and the two undefined-modification messages.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_table.h"
#include "common/settings.h"
#include "formula/formula.h"
#include "modification_fixture.h"
#include "modifications/modifications.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/config_fixture.h"
#include "support/expected_texts.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PTX_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PTX_LEAK_CHECK 1
#endif
#ifndef PTX_LEAK_CHECK
#define PTX_LEAK_CHECK 0
#endif
#if PTX_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using namespace ptxtest;

const char kStandardSymbols[] = "ABCDEFGHIKLMNPQRSTVWXYZ";

const char kMods[] = R"xml(
  <mod id="Ox" formula="O1" type="standard"><site aa="M"/></mod>
  <mod id="CAM" formula="H3 C2 N1 O1" type="standard"><site aa="C"/></mod>
  <mod id="AcN" formula="C2 H2 O1" type="standard"><site term="n"/></mod>
  <mod id="15N" isotope="Nx" element="N" type="standard"/>
  <mod id="13C" isotope="Cx" element="C" type="standard"/>
)xml";

// Variable modifications take part by program and search mode.
TEST(ModificationSetup, GateByProgramAndMode) {
  const struct {
    const char* program;  // null: no program named
    const char* mode;
    bool take_part;
  } cases[] = {
      {nullptr, "variable", true},  {nullptr, "homology", true},  {nullptr, "identity", false},
      {nullptr, "Variable", false}, {"qxmatch", "identity", true}, {"qxprobe", "identity", false},
      {"qxprobe", "variable", true}, {"qxprobe", "homology", true}, {"QXPROBE", "identity", true},
  };
  ConfigDir dir(modification_config(kMods));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program ? c.program : "(none)") + " " + c.mode);
    EXPECT_TRUE(in_fresh_process([&] {
      dir.use();
      put_program_id(c.program);
      put_search_mode(c.mode);
      // When they do not take part, even an undefined name is never looked up.
      if (c.take_part) {
        load_with({}, {"Ox"});
        EXPECT_STREQ(aaSymbols, "ABCDEFGHIKLMNPQRSTVWXYZm");
      } else {
        load_with({}, {"Ox", "undefined"});
        EXPECT_STREQ(aaSymbols, kStandardSymbols);
      }
      EXPECT_EQ(variableModCount, c.take_part ? 1 : 2);
    }));
  }
}

// An empty list is a null array or a count of 0 or less; the counts are recorded as given.
TEST(ModificationSetup, EmptyListsChangeNothing) {
  const char* fixed[] = {"CAM"};
  const char* variable[] = {"Ox"};
  const struct {
    const char* what;
    const char* const* fixed;
    int fixed_count;
    const char* const* variable;
    int variable_count;
  } cases[] = {
      {"no arrays", nullptr, 0, nullptr, 0},
      {"counts of 0", fixed, 0, variable, 0},
      {"negative counts", fixed, -1, variable, -1},
      {"null arrays with counts", nullptr, 1, nullptr, 1},
      {"the lowest counts", fixed, INT32_MIN, variable, INT32_MIN},
  };
  ConfigDir dir(modification_config(kMods));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(in_fresh_process([&] {
      dir.use();
      put_search_mode("variable");
      ASSERT_EQ(load_configuration(c.fixed, c.fixed_count, c.variable, c.variable_count, nullptr,
                                   0),
                0);
      EXPECT_STREQ(aaSymbols, kStandardSymbols);
      EXPECT_STREQ(get_n_term(), "Hydrogen");
      EXPECT_STREQ(get_cys_mod(), "unmodified");
      EXPECT_FALSE(metabolicLabelling);
      EXPECT_EQ(fixedModCount, c.fixed_count);
      EXPECT_EQ(variableModCount, c.variable_count);
      EXPECT_EQ(residueVariantTotal, 0);
    }));
  }
}

// Mode "variable" with an empty variable list still recomputes the per-letter arrays.
TEST(ModificationSetup, VariableModeWithAnEmptyList) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    load_with({"CAM"}, {});
    EXPECT_STREQ(aaSymbols, kStandardSymbols);
    EXPECT_EQ(aaMass[static_cast<unsigned char>('C')], formula_average_mass("C5 H8 N2 O2 S1"));
  }));
}

// The labelling modification is applied first, once, wherever it stands (a second, different
// one is refused: tests/modifications/labelling_test.cpp).
TEST(ModificationSetup, LabellingFirst) {
  ConfigDir dir(modification_config(kMods));
  const std::vector<const char*> lists[] = {
      {"CAM", "AcN", "15N"}, {"15N", "CAM", "AcN", "15N"}};
  for (const auto& fixed : lists) {
    EXPECT_TRUE(in_fresh_process([&] {
      dir.use();
      load_with(fixed, {});
      EXPECT_TRUE(metabolicLabelling);
      // Applied before CAM: CAM's nitrogen was rewritten to the isotope's symbol.
      EXPECT_STREQ(get_aa_composition('C'), "C5 H8 N1 O2 S1 Nx1");
      // Applied once: a second exchange would have restored N.
      EXPECT_DOUBLE_EQ(formula_monoisotopic_mass("N1"), kN15);
      EXPECT_STREQ(get_n_term_formula(), "H3 C2 O1");
      EXPECT_EQ(fixedModCount, static_cast<int>(fixed.size()));
    }));
  }
}

// The arguments are recorded as passed; the arrays are the caller's.
TEST(ModificationSetup, RecordsItsArguments) {
  ConfigDir dir(modification_config(kMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    const char* fixed[] = {"CAM"};
    const char* variable[] = {"Ox"};
    ASSERT_EQ(load_configuration(fixed, 1, variable, 1, nullptr, 0), 0);
    EXPECT_EQ(fixedModNames, fixed);
    EXPECT_EQ(fixedModCount, 1);
    EXPECT_EQ(variableModNames, variable);
    EXPECT_EQ(variableModCount, 1);
    EXPECT_EQ(residueVariantTotal, 1);
  }));
}

// Everything a build makes stays reachable for the rest of the process: a second fixed
// modification on C, a redefined residue and variable symbols leave nothing unreachable.
// Checked by the leak checker in the sanitizer build.
TEST(ModificationSetup, LeavesNothingUnreachable) {
#if PTX_LEAK_CHECK
  const char kOwnMods[] = R"xml(
  <mod id="CAM" formula="H3 C2 N1 O1" type="standard"><site aa="C"/><site term="n"/></mod>
  <mod id="CAM2" formula="H3 C2 N1 O1" type="standard"><site aa="C"/><site term="n"/></mod>
  <mod id="Ox" formula="O1" type="standard"><site aa="M"/><site aa="W"/></mod>
)xml";
  ConfigDir dir(modification_config(kOwnMods));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    load_with({"CAM", "CAM2"}, {"Ox"});
    EXPECT_STREQ(get_cys_mod(), "CAM2");
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  }));
#else
  GTEST_SKIP() << "the leak checker runs in the sanitizer build";
#endif
}

// Without a <modifications> element nothing is looked up, undefined names included.
TEST(ModificationSetup, NoModificationsElement) {
  ConfigDir dir(modification_config("", false));
  EXPECT_TRUE(in_fresh_process([&] {
    dir.use();
    put_search_mode("variable");
    load_with({"undefined"}, {"undefined too"});
    EXPECT_TRUE(modificationsElement.empty());
    EXPECT_STREQ(aaSymbols, kStandardSymbols);
  }));
}

// An undefined name: the fixed list is handled first, each list with its own message.
TEST(ModificationSetup, UndefinedNames) {
  const std::string fixed_message =
      "<br><b>Error:</b> Modification 'Nope&#39;s' is not defined in pxconfig.<br>Please see "
      "Peptorix Help for assistance on how to define custom modifications.<br>";
  const struct {
    std::vector<const char*> fixed;
    std::vector<const char*> variable;
    std::string message;
  } cases[] = {
      {{"Nope's"}, {"Also <nope>"}, fixed_message},
      {{"CAM", "Nope's"}, {}, fixed_message},
      {{"CAM"},
       {"Ox", "Also <nope>"},
       "Modification Also &lt;nope&gt; is not defined in pxconfig.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    expect_load_refused(kMods, c.fixed, c.variable, c.message, "variable");
  }
}

// A name after the labelling modification is reported only in the second pass, once the
// modifications ahead of it are applied; one before it is reported before anything is.
TEST(ModificationSetup, WhenAnUndefinedFixedNameIsReported) {
  ConfigDir dir(modification_config(kMods));
  const struct {
    std::vector<const char*> fixed;
    const char* cys_mod_at_exit;
  } cases[] = {{{"CAM", "15N", "Nope"}, "CAM"}, {{"Nope", "CAM", "15N"}, "unmodified"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cys_mod_at_exit);
    ChildResult child = run_in_child([&] {
      dir.use();
      std::atexit([] { std::printf("\n[cys %s]", get_cys_mod()); });
      load_configuration(c.fixed.data(), static_cast<int>(c.fixed.size()), nullptr, 0, nullptr,
                         0);
    });
    EXPECT_EQ(child.exit_status, 1);
    EXPECT_NE(child.out.find(std::string("[cys ") + c.cys_mod_at_exit + "]"), std::string::npos)
        << child.out;
  }
}

}  // namespace
