// The library's settings: defaults, and setters that keep copies of their arguments.
#include "common/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "support/child_process.h"

namespace {

TEST(Settings, Defaults) {
  EXPECT_EQ(get_program_id(), nullptr);
  EXPECT_STREQ(get_user_aa(), "");
  EXPECT_STREQ(get_enzyme(), "Trypsin");
  EXPECT_STREQ(get_cys_mod(), "unmodified");
  EXPECT_STREQ(get_search_mode(), "identity");
  EXPECT_STREQ(get_n_term(), "Hydrogen");
  EXPECT_STREQ(get_n_term_formula(), "H");
  EXPECT_STREQ(get_c_term(), "Free Acid");
  EXPECT_STREQ(get_c_term_formula(), "O H");
  EXPECT_STREQ(params_dir, "msparams_ptx\\");
}

// Every case that sets a value runs in a fresh process, so each starts from the defaults.

// Each setter keeps its own copy: the caller's buffer changed afterwards changes nothing.
TEST(Settings, SettersCopyTheirArguments) {
  EXPECT_TRUE(ptxtest::in_fresh_process([] {
    using Setter = void (*)(const char*);
    using Getter = const char* (*)();
    const struct {
      const char* name;
      Setter set;
      Getter get;
    } cases[] = {
        {"params_dir", put_params_dir, [] { return params_dir; }},
        {"program_id", put_program_id, get_program_id},
        {"user_aa", put_user_aa, get_user_aa},
        {"enzyme", put_enzyme, get_enzyme},
        {"search_mode", put_search_mode, get_search_mode},
        {"n_term", [](const char* t) { put_n_term(t, nullptr); }, get_n_term},
        {"c_term", [](const char* t) { put_c_term(t, "C2 H3"); }, get_c_term},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%s", "value one");
      c.set(buffer);
      std::snprintf(buffer, sizeof buffer, "%s", "changed");
      EXPECT_STREQ(c.get(), "value one");
      EXPECT_NE(c.get(), buffer);
    }
    EXPECT_STREQ(get_c_term_formula(), "C2 H3");
  }));
}

// A terminal group's formula changes only with a formula that is not null or empty.
TEST(Settings, TerminalFormulas) {
  EXPECT_TRUE(ptxtest::in_fresh_process([] {
    put_n_term("Acetyl", "");
    EXPECT_STREQ(get_n_term(), "Acetyl");
    EXPECT_STREQ(get_n_term_formula(), "H");
    char formula[16] = "H3 C2 O1";
    put_n_term("Acetyl", formula);
    formula[0] = 'X';
    EXPECT_STREQ(get_n_term_formula(), "H3 C2 O1");
    put_n_term("Formyl", nullptr);
    EXPECT_STREQ(get_n_term(), "Formyl");
    EXPECT_STREQ(get_n_term_formula(), "H3 C2 O1");

    put_c_term("Amide", "");
    EXPECT_STREQ(get_c_term(), "Amide");
    EXPECT_STREQ(get_c_term_formula(), "O H");
  }));
}

// put_cys_mod takes the caller's text over; null arguments keep the current values, except
// that a null program identifier names no program.
TEST(Settings, CysModAndNullArguments) {
  EXPECT_TRUE(ptxtest::in_fresh_process([] {
    static char name[] = "Carbamidomethyl";
    put_cys_mod(name);
    EXPECT_EQ(get_cys_mod(), name);
    put_cys_mod(nullptr);
    EXPECT_EQ(get_cys_mod(), name);

    put_enzyme(nullptr);
    EXPECT_STREQ(get_enzyme(), "Trypsin");
    put_params_dir(nullptr);
    EXPECT_STREQ(params_dir, "msparams_ptx\\");
    put_n_term(nullptr, nullptr);
    EXPECT_STREQ(get_n_term(), "Hydrogen");
    put_program_id("qxfragment");
    EXPECT_STREQ(get_program_id(), "qxfragment");
    put_program_id(nullptr);
    EXPECT_EQ(get_program_id(), nullptr);
  }));
}

}  // namespace
