// Configurations and helpers for the amino-acid table tests.
//
// The element table is carbon of mass 12 alone (plus H, N and O for formulas that need them),
// and the twenty standard residues tell themselves apart: the residue at place k of kTwenty
// (from 0) has the formula "C<k+1>", so it weighs 12 (k+1) exactly, and the pK values k + 0.25,
// k + 0.5, k + 0.75 and k + 1. A letter's mass and pK values then say which record they came
// from.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "chemconfig/config_loader.h"
#include "platform/xml_document.h"
#include "residues/amino_acids.h"
#include "support/child_process.h"
#include "support/expected_texts.h"

namespace residuetest {

constexpr char kTwenty[] = "ACDEFGHIKLMNPQRSTVWY";

// The initial texts of the five residue lists.
constexpr char kSymbols[] = "ABCDEFGHIKLMNPQRSTVWXYZ";
constexpr char kSymbolSources[] = "ADCDEFGHIKLMNPQRSTVWLYE";
constexpr char kSymbolsNoBZ[] = "ACDEFGHIKLMNPQRSTVWXY";
constexpr char kSymbolSourcesNoBZ[] = "ACDEFGHIKLMNPQRSTVWLY";
constexpr char kSymbolsNoIKX[] = "ACDEFGHLMNPQRSTVWY";

// The record and a per-letter entry of a letter, indexed by its character code.
inline AminoAcid& record(char letter) { return aaTable[static_cast<unsigned char>(letter)]; }
inline double entry(const double* array, char letter) {
  return array[static_cast<unsigned char>(letter)];
}

inline int place_of(char letter) {
  const char* at = std::strchr(kTwenty, letter);
  return at != nullptr && letter != '\0' ? static_cast<int>(at - kTwenty) : -1;
}
// The mass and the pK values (which: 0 pkCterm, 1 pkNterm, 2 pkAside, 3 pkBside) that a
// standard residue's element gives.
inline double standard_mass(char letter) { return 12.0 * (place_of(letter) + 1); }
inline double standard_pk(char letter, int which) { return place_of(letter) + 0.25 * (which + 1); }

inline std::string standard_aa(char letter) {
  const int k = place_of(letter);
  char text[256];
  std::snprintf(text, sizeof text,
                "<aa symbol=\"%c\" id=\"res%c\" formula=\"C%d\" pkCterm=\"%g\" pkNterm=\"%g\" "
                "pkAside=\"%g\" pkBside=\"%g\"/>",
                letter, letter, k + 1, k + 0.25, k + 0.5, k + 0.75, k + 1.0);
  return text;
}

// The <aminoAcids> section: before, the twenty residues (replaced[letter] stands in for a
// residue's element; an empty text leaves the residue out), then after.
inline std::string amino_acids(const std::map<char, std::string>& replaced = {},
                               const std::string& after = "", const std::string& before = "") {
  std::string section = "<aminoAcids>" + before;
  for (const char* p = kTwenty; *p != '\0'; ++p) {
    auto it = replaced.find(*p);
    section += it != replaced.end() ? it->second : standard_aa(*p);
  }
  return section + after + "</aminoAcids>";
}

// A whole pxconfig.xml around an amino-acid section and an optional modifications section.
inline std::string config(const std::string& amino_acids_section,
                          const std::string& modifications = "") {
  return "<?xml version=\"1.0\"?>\n<pxconfig>\n<elements>\n"
         "<element symbol=\"C\" valency=\"4\"><isotope mass=\"12.0\" abund=\"1\"/></element>\n"
         "<element symbol=\"H\" valency=\"1\"><isotope mass=\"1.0078250319\" abund=\"1\"/>"
         "</element>\n"
         "<element symbol=\"N\" valency=\"3\"><isotope mass=\"14.0030740048\" abund=\"1\"/>"
         "</element>\n"
         "<element symbol=\"O\" valency=\"2\"><isotope mass=\"15.9949146196\" abund=\"1\"/>"
         "</element>\n"
         "</elements>\n" +
         amino_acids_section + "\n" + modifications + "\n</pxconfig>\n";
}

// The load a suite program makes, with no modifications selected.
inline int load() { return load_configuration(nullptr, 0, nullptr, 0, nullptr, 0); }

// Runs body in a child (errno cleared first) and expects the fatal exit: status 1 and exactly
// the banner and message on standard output.
inline void expect_fatal(const std::function<void()>& body, const std::string& message) {
  const ptxtest::ChildResult child = ptxtest::run_in_child([&] {
    errno = 0;
    body();
  });
  EXPECT_EQ(child.signal, 0);
  EXPECT_EQ(child.exit_status, 1);
  EXPECT_EQ(child.out, ptxtest::kErrorBanner + message);
}

// The status of the ConfigDocumentError that fn raises, or 0 when it raises none.
inline int32_t document_error_status(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ConfigDocumentError& error) {
    return error.status();
  }
  return 0;
}

}  // namespace residuetest
