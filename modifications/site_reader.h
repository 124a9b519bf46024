// Internal to the modifications: the one reading of a definition's <site> children, which the
// fixed and the variable paths share.
#pragma once

#include <optional>
#include <string>

#include "platform/xml_document.h"

// What can be wrong with a site, as a value: the setup turns it into its message and ends the
// process, the peptide module's brackets into a refusal for their caller.
enum class SiteFault {
  kNone,
  kLetterNot7Bit,          // aa's first character is not 7-bit (value: the aa as written)
  kReferenceUndefined,     // ref names no definition (value: the ref)
  kReferenceWithoutSite,   // ref names a definition without sites (value: the ref)
  kNoFormula,              // nothing gives the site a formula, and no labelling makes one
  kNamesLabelIsotope,      // under labelling, the formula names the label isotope itself
};

struct SiteProblem {
  SiteFault fault = SiteFault::kNone;
  int index = 0;      // the site's place, from 0
  std::string value;  // what the site names (narrow), where the fault has one
  bool ok() const { return fault == SiteFault::kNone; }
};

// What one site says, as its path reads it.
struct ModificationSite {
  int index = 0;            // place among the definition's sites, from 0
  CXmlElement element;      // the <site> element itself
  char aa = '\0';           // its 7-bit residue letter; NUL when absent, empty or not read
  char term = '\0';         // its terminus ('n', 'c', '^', '$', ...); NUL when absent
  CXmlElement reference;    // the definition its ref names (variable reading only), else empty
  CXmlAttributeMap source;  // where term, chains and pK values are read: the site's own
                            // attributes, or the referenced definition's first site's
  // The formula as written: the modification's own; else the referenced definition's; else
  // the source's; else the one an earlier site without ref gave. None when nothing gives one.
  std::optional<std::string> formula;
  std::optional<double> pk[4];  // pkCterm, pkNterm, pkAside, pkBside as the source gives them
};

// Reads the sites of one modification definition in document order.
class CSiteReader {
 public:
  // definition: the modification's <mod> element (not empty), for the modification name.
  // variable: a site's ref stands for the definition it names, and every site's aa is read;
  // otherwise (fixed) ref is ignored and a terminal site's aa is not read.
  CSiteReader(const wchar_t* name, const CXmlElement& definition, bool variable);

  int count() const;
  // The site at index (from 0), read once; call in document order, as a site without a
  // formula takes the one an earlier site gave. Ends the process with a message naming the
  // modification for an aa whose first character is not 7-bit, a ref to an undefined
  // definition or to one without sites; an item that is not an element raises
  // ConfigDocumentError (E_POINTER).
  ModificationSite read(int index);
  // The same reading, reporting its problem in place of ending the process. A letter that is
  // not 7-bit leaves aa NUL and the rest of the site is read (later sites may take its
  // formula); a reference that cannot be followed stops the reading of the site (the returned
  // problem is then that one, even after a letter problem, which letter_problem holds).
  SiteProblem read(int index, ModificationSite* site, SiteProblem* letter_problem);
  // The site's formula as labelled: what the site adds. Ends the process with a message for a
  // site without a formula (unless labelling makes it the empty formula) and, under labelling,
  // for a formula that names the label isotope while the modification lacks
  // useMetabolicIsotope.
  const char* labelled(const ModificationSite& site) const;
  // What labelled would end the process for (kNoFormula, kNamesLabelIsotope), else kNone.
  SiteProblem labelling_problem(const ModificationSite& site) const;
  // useMetabolicIsotope is present: the site formulas are used as written under labelling.
  bool use_as_written() const { return use_as_written_; }
  // The message the setup ends the process with for problem (the text after "cannot be
  // applied: ").
  [[noreturn]] void reject(const SiteProblem& problem) const;

 private:
  SiteProblem read_letter(const CXmlAttributeMap& attributes, ModificationSite* site) const;
  SiteProblem follow_reference(const std::wstring& ref, ModificationSite* site) const;
  void read_formula(ModificationSite* site);

  const wchar_t* name_;
  CXmlNodeList sites_;
  bool variable_;
  bool use_as_written_;                 // useMetabolicIsotope is present
  bool has_own_formula_;                // the modification has a formula of its own
  std::optional<std::string> carried_;  // the own formula, or the last one a site gave
};
