// The lint rules: the configuration document's sections read as the library's builds read
// them, and the built residue lists.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "chemconfig/config_document.h"
#include "chemconfig/config_loader.h"
#include "chemconfig/element_reader.h"
#include "chemconfig/known_attributes.h"
#include "chemistry/chemistry_data.h"
#include "chemistry/configuration_data.h"
#include "chemistry/formula_problem.h"
#include "chemistry/lint_rules.h"
#include "chemistry/near_name.h"
#include "chemistry/nuclides.h"
#include "common/fatal_error.h"
#include "common/text_conversion.h"
#include "formula/formula.h"
#include "peptide/isotope_pattern.h"
#include "residues/amino_acids.h"

namespace ptx {

namespace {

// Said of a finding that the process build stops on.
constexpr char kRefused[] = "; the library refuses the configuration";

// A value goes through printable_text before the quotes are put round it, so the quotes themselves
// are added to text already converted for a message.
std::string quoted(const std::string& text) { return "'" + printable_text(text) + "'"; }

// Copies the list's elements out in list order and skips nodes that asElement turns into an empty
// element. Positions in the result therefore count elements alone, and the checks below use them
// as Subject::index and, plus 1, in their messages.
std::vector<CXmlElement> elements_of(const CXmlNodeList& list) {
  std::vector<CXmlElement> elements;
  const int n = list.length();
  for (int i = 0; i < n; ++i) {
    CXmlElement element = list.item(i).asElement();
    if (!element.empty()) elements.push_back(element);
  }
  return elements;
}

// An attribute as narrow text (as the library's readers convert it), or nothing when absent.
std::optional<std::string> attribute_text(const CXmlElement& element, const wchar_t* name) {
  std::wstring value;
  if (!getStringAttribute(element.attributes(), name, &value)) return std::nullopt;
  return narrow_text(value);
}

// The first element of that name in the document, and how many there are.
CXmlElement first_section(const CXmlDocument& document, const wchar_t* name, int* count) {
  const CXmlNodeList list = document.getElementsByTagName(name);
  *count = list.length();
  // An empty element stands for a missing section. Callers test empty() before they use the
  // section, and *count is set either way.
  return *count > 0 ? list.item(0).asElement() : CXmlElement();
}

// A formula's problem as the weighing reads it, its symbols looked up among the given ones:
// read whole first (formula_read_length), then the first symbol of the text that is not among
// them, then a count the weighing refuses.
FormulaProblem formula_problem(const std::string& text, const std::set<std::string>& symbols) {
  FormulaProblem problem;
  // A text read in part is reported first and alone: its symbols and counts are not looked at,
  // because the weighing never gets past the stop.
  const size_t read = formula_read_length(text.c_str());
  if (read < text.size()) {
    problem.kind = FormulaProblem::kReadInPart;
    problem.stop = read;
    return problem;
  }
  // The first unknown symbol ends the search. With C and H given, "C2 Xx1 Yy1" reports Xx and says
  // nothing of Yy.
  for (const std::string& symbol : formula_symbols(text)) {
    if (symbols.count(symbol) == 0) {
      problem.kind = FormulaProblem::kUndefinedElement;
      problem.symbol = symbol;
      return problem;
    }
  }
  return count_problem(text.c_str());
}

// Maps a problem to its diagnostic code. The two range problems share one code and are told apart
// by the text from describe. kNone would end at the same code, so callers must leave on kNone
// first, as formula_of and neutral_losses_of do.
const char* formula_code(FormulaProblem::Kind kind) {
  switch (kind) {
    case FormulaProblem::kReadInPart:
      return code::kFormulaReadInPart;
    case FormulaProblem::kUndefinedElement:
      return code::kFormulaUndefinedElement;
    case FormulaProblem::kCountOutOfRange:
    case FormulaProblem::kSumOutOfRange:
    case FormulaProblem::kNone:
      break;
  }
  return code::kFormulaCountRange;
}

// Six significant digits, for abundances, their sums and nucleon distances: 0.98930 is written
// 0.9893. Masses go through mass_text, which keeps twelve.
std::string number_text(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// Whether a text differs from expected only in case (and is not expected itself).
bool differs_in_case_only(const std::string& text, const char* expected) {
  // The length test comes first so that the loop can index expected by the positions of text
  // without running past its end.
  if (text == expected || text.size() != std::strlen(expected)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(expected[i]))) {
      return false;
    }
  }
  return true;
}

// Whether a text misses expected by an edit or two, as near_name counts them, and is neither
// expected nor expected in another case (a rule of its own).
bool misspelt(const std::string& text, const char* expected) {
  if (text == expected || differs_in_case_only(text, expected)) return false;
  return !near_name(text, {expected}).empty();
}

// Whether an attribute value reads as false to a person: "0", "no", "false" in any case.
bool reads_as_false(std::string text) {
  // The text is a copy, so it can be lowered and trimmed in place: " No " becomes "no" and reads
  // as false. A blank value returns false, that is, it does not count as a written "no". The cast
  // to unsigned char matters because tolower is undefined for negative values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return false;
  text = text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
  return text == "0" || text == "no" || text == "false";
}

// How far an isotope mass may lie from its nuclide's, in u.
constexpr double kNuclideTolerance = 1e-3;
// How far from 1 the abundances of an element may sum, beside the far-from-one rule.
constexpr double kAbundanceSumTolerance = 1e-3;
// The heaviest mass a weighing takes: a formula's count of one element reaches 2^31 - 1.
constexpr double kHeaviestWeighedMass =
    std::numeric_limits<double>::max() / 2147483647.0;

// Twelve significant digits keep the decimals by which a mass differs from its nucleon number:
// 1.00782503207 is written in full, where number_text would give 1.00783.
std::string mass_text(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.12g", v);
  return text;
}

// The nucleon number followed by the symbol, so 13 and C give "13C".
std::string nuclide_name(const Nuclide& n) { return std::to_string(n.nucleons) + n.symbol; }

// Decides in nuclide_miss whether a mass is compared with one element's nuclides or with those of
// the whole table. The comparison is exact, so a label's symbol such as "Cx" is not taken for
// carbon.
bool names_an_element(const std::string& symbol) {
  for (size_t i = 0; i < kNuclideCount; ++i) {
    if (symbol == kNuclides[i].symbol) return true;
  }
  return false;
}

// What an isotope mass misses, for the isotope of an element of that symbol: "" when it is
// within kNuclideTolerance of a nuclide of its nucleon number (the rounded mass), the
// element's own nuclides for an element symbol, any element's for another (a label's, "Cx").
std::string nuclide_miss(const std::string& symbol, double mass) {
  const bool element = names_an_element(symbol);
  // The heaviest nuclide is searched for by nucleon number, so the order of kNuclides does not
  // matter here. The strict comparison keeps the first of several with the same number.
  const Nuclide* heaviest = &kNuclides[0];
  for (size_t i = 0; i < kNuclideCount; ++i) {
    if (kNuclides[i].nucleons > heaviest->nucleons) heaviest = &kNuclides[i];
  }
  // Rounds to the nearest whole number: 13.00335 gives 13. The result stays a double until it has
  // been compared with the heaviest nuclide, because a mass can be far beyond the range of int;
  // after that test the cast below fits.
  const double nucleons = std::floor(mass + 0.5);
  if (nucleons > heaviest->nucleons) {
    return "it is heavier than every nuclide (the heaviest, " + nuclide_name(*heaviest) +
           ", is " + mass_text(heaviest->mass) + " u)";
  }
  // Among the nuclides with this nucleon number, the one closest in mass wins. For an element's
  // symbol the others are skipped, so a carbon isotope is never measured against a nitrogen
  // nuclide of the same number. A null pointer afterwards means that there was no candidate.
  const Nuclide* nearest = nullptr;
  for (size_t i = 0; i < kNuclideCount; ++i) {
    const Nuclide& n = kNuclides[i];
    if (n.nucleons != nucleons || (element && symbol != n.symbol)) continue;
    if (nearest == nullptr || std::fabs(n.mass - mass) < std::fabs(nearest->mass - mass)) {
      nearest = &n;
    }
  }
  const std::string a = std::to_string(static_cast<int>(nucleons));
  if (nearest == nullptr) {
    return element ? symbol + " has no nuclide of nucleon number " + a
                   : "no nuclide of the library's table has nucleon number " + a;
  }
  // For C with a mass of 13.0 the nucleon number is 13 and the nearest nuclide is 13C at about
  // 13.00335 u. The distance of about 0.00335 exceeds 0.001, so the message below is returned;
  // with 13.0034 the result would be "".
  if (std::fabs(nearest->mass - mass) <= kNuclideTolerance) return "";
  char away[32];
  std::snprintf(away, sizeof away, "%.3g", std::fabs(nearest->mass - mass));
  return std::string("the nearest nuclide of nucleon number ") + a +
         (element ? " of " + symbol : std::string()) + " is " + nuclide_name(*nearest) + " at " +
         mass_text(nearest->mass) + " u, " + away + " u away";
}

// The names of a list of known attributes, narrow.
std::vector<std::string> names_of(const wchar_t* const* list) {
  // The list has no length: a null pointer must end it.
  std::vector<std::string> names;
  for (; *list != nullptr; ++list) names.push_back(narrow_text(*list));
  return names;
}

// What a finding is about: its place, and whether it is one definition's (a mod or a site).
struct Subject {
  std::string section;
  // Counts from 0 among the section's elements, while the messages count from 1. It is -1 where no
  // single element of a section is meant, as for a whole section, an aa outside <aminoAcids> or a
  // letter of the built tables.
  int index = -1;
  std::string id;
  std::string text;  // the place in words
  // Set by check_modifications and copied into the subjects of a definition's sites. finding turns
  // it into every_selection = false, so the finding belongs to one definition and not to whatever
  // is selected.
  bool definition = false;
};

// Builds the diagnostic for every rule in this file, for the document rules through report. An
// empty attribute means that the finding is about the element or section as a whole. A status is
// set for kDocumentError alone, the severity used for a missing <elements> or <aminoAcids>
// section.
Diagnostic finding(const Subject& subject, const char* attribute, const char* code,
                   std::string message, Severity severity) {
  Diagnostic d;
  d.severity = severity;
  d.code = code;
  d.place.section = subject.section;
  d.place.index = subject.index;
  d.place.id = subject.id;
  d.place.attribute = attribute;
  d.place.text = subject.text;
  d.message = std::move(message);
  if (severity == Severity::kDocumentError) d.status = E_POINTER;
  d.every_selection = !subject.definition;
  return d;
}

// One pass over one document. The two read_ methods collect the symbols and residue letters, the
// check_ methods compare the document with them, and report gathers the findings in the order they
// are made. The object is meant for a single run, since run moves the findings out.
class DocumentLint {
 public:
  // The three arguments are kept as references, so they must outlive the object. lint_document
  // creates it as a temporary and runs it in the same expression.
  DocumentLint(const CXmlDocument& document, const LintScope& scope, const std::string& file)
      : document_(document), scope_(scope), file_(file) {}

  // The order matters: formulas of residues and modifications are looked up in symbols_, and sites
  // in residue_letters_, so each set must be filled before the checks that use it. Both sets are
  // read even when the scope leaves out elements or residues, because the modification rules still
  // need them.
  std::vector<Diagnostic> run() {
    read_element_symbols();
    if (scope_.elements) check_elements();
    read_residue_letters();
    if (scope_.residues) check_residues();
    check_modifications();
    return std::move(findings_);
  }

 private:
  void report(const Subject& subject, const char* attribute, const char* code,
              std::string message, Severity severity = Severity::kWarning) {
    findings_.push_back(finding(subject, attribute, code, std::move(message), severity));
  }

  // A finding about a whole section, which names the file.
  Subject file_subject(const char* section) const { return Subject{section, -1, "", file_}; }

  // The formula attribute of an element, when it has one; weighed tells whether the build
  // weighs it, so that it stops on an undefined element or a count it refuses.
  void formula_of(const CXmlElement& element, const Subject& subject, bool weighed = false) {
    // A missing formula is no finding here. check_residues, where it is one, reports it before it
    // calls this method.
    const std::optional<std::string> formula = attribute_text(element, known_attribute::kFormula);
    if (!formula) return;
    const FormulaProblem problem = formula_problem(*formula, symbols_);
    if (problem.kind == FormulaProblem::kNone) return;
    // Without an element table every symbol is undefined: the missing section says it once.
    if (problem.kind == FormulaProblem::kUndefinedElement && elements_section_.empty()) return;
    // Reading in part does not stop a build, so that problem stays a warning even for a weighed
    // formula. An undefined symbol or a refused count in a weighed formula becomes fatal.
    // check_residues is the caller that passes weighed; modifications and sites keep the default,
    // so their formula findings are warnings.
    const bool refused = weighed && problem.kind != FormulaProblem::kReadInPart;
    report(subject, "formula", formula_code(problem.kind),
           "formula " + quoted(*formula) + ": " + describe(problem, formula->c_str()) +
               formula_hint(formula->c_str(), formula->size(), problem, table_) +
               (refused ? kRefused : ""),
           refused ? Severity::kFatal : Severity::kWarning);
  }

  // Every attribute of element that is not among known, with the nearest known name.
  void check_attributes(const CXmlElement& element, const Subject& subject,
                        const wchar_t* const* known) {
    // The XPath "@*" selects whatever attributes are written on the element, which is what lets
    // unknown ones be found at all.
    const CXmlNodeList attributes = element.selectNodes(L"@*");
    const int n = attributes.length();
    for (int i = 0; i < n; ++i) {
      const CXmlAttribute attribute = attributes.item(i).asAttribute();
      if (attribute.empty()) continue;
      const std::wstring wide = attribute.name();
      bool read = false;
      // The comparison is exact, case included: "Symbol" does not match "symbol" and is reported
      // as unknown.
      for (const wchar_t* const* k = known; *k != nullptr && !read; ++k) read = wide == *k;
      if (read) continue;
      const std::string name = narrow_text(wide);
      const std::string near = near_name(name, names_of(known));
      report(subject, name.c_str(), code::kAttributeUnknown,
             "attribute " + quoted(name) + " is not one the library reads" +
                 (near.empty() ? std::string(", so it changes nothing")
                               : "; did you mean " + quoted(near) + "?"));
    }
  }

  // ---- elements ----

  void read_element_symbols() {
    // When the section is missing, the method leaves symbols_ and table_ empty. The formula checks
    // then find each symbol undefined and use the empty elements_section_ to keep quiet about it.
    elements_section_ = first_section(document_, L"elements", &element_sections_);
    if (elements_section_.empty()) return;
    elements_ = elements_of(elements_section_.getElementsByTagName(L"element"));
    for (const CXmlElement& e : elements_) {
      const std::optional<std::string> symbol = attribute_text(e, known_attribute::kSymbol);
      if (!symbol || symbol->empty()) continue;
      // The set holds a repeated symbol once, while table_ gets an entry for each definition. An
      // element without a usable symbol enters neither; check_elements reports it.
      symbols_.insert(*symbol);
      // The first isotope's mass, as the table weighs it (0 when it cannot be read).
      double mass = 0.0;
      std::string text;
      const std::vector<CXmlElement> isotopes = elements_of(e.getElementsByTagName(L"isotope"));
      if (!isotopes.empty()) {
        read_isotope_number(isotopes[0].attributes(), known_attribute::kMass, &mass, &text);
      }
      table_.push_back(ElementEntry{*symbol, mass});
    }
  }

  void check_elements() {
    if (elements_section_.empty()) {
      report(file_subject("elements"), "", code::kNoElementsSection,
             "no <elements> section, so no formula can be weighed" + std::string(kRefused),
             Severity::kDocumentError);
      return;
    }
    if (element_sections_ > 1) {
      report(file_subject("elements"), "", code::kSectionRepeated,
             std::to_string(element_sections_) +
                 " <elements> sections; the library reads the first only");
    }
    check_attributes(elements_section_, file_subject("elements"), known_attribute::kOfElements);
    // Holds the position of the first definition of each symbol, because emplace changes nothing
    // when the key exists. If C is defined at positions 0, 2 and 5, the messages name elements 1
    // and 3, then 1 and 6. A repeated definition still has its attributes and isotopes checked
    // below.
    std::map<std::string, size_t> defined_at;
    for (size_t i = 0; i < elements_.size(); ++i) {
      const int index = static_cast<int>(i);
      const std::optional<std::string> symbol =
          attribute_text(elements_[i], known_attribute::kSymbol);
      if (!symbol || symbol->empty()) {
        report(Subject{"elements", index, symbol.value_or(""), "element " + std::to_string(i + 1)},
               "symbol", code::kElementNoSymbol, std::string("no symbol") + kRefused,
               Severity::kFatal);
        continue;
      }
      const Subject element{"elements", index, *symbol, "element " + quoted(*symbol)};
      const auto first = defined_at.emplace(*symbol, i);
      if (!first.second) {
        report(element, "symbol", code::kElementSymbolTwice,
               "defined again (elements " + std::to_string(first.first->second + 1) + " and " +
                   std::to_string(i + 1) + ")" + kRefused,
               Severity::kFatal);
      }
      check_attributes(elements_[i], element, known_attribute::kOfElement);
      check_isotopes(elements_[i], element);
    }
  }

  // Goes through all the isotopes before it gives up, so that several faults of one element are
  // reported together. The rules on the abundance sum, the span and the first isotope need
  // complete numbers and run only after the loop.
  void check_isotopes(const CXmlElement& element, const Subject& subject) {
    const std::vector<CXmlElement> isotopes =
        elements_of(element.getElementsByTagName(L"isotope"));
    if (isotopes.empty()) {
      report(subject, "", code::kElementNoIsotope, std::string("no isotope") + kRefused,
             Severity::kFatal);
      return;
    }
    // usable turns false when a mass or abundance makes the library refuse the configuration, and
    // then the rules after the loop are skipped. weighable turns false for a mass too large to
    // weigh, which rules out the nucleon span alone: the abundances can still be judged.
    bool usable = true, weighable = true;
    double sum = 0.0, first_abundance = 0.0, most = 0.0;
    size_t most_at = 0;
    // The lightest and heaviest isotope by nucleon number (the rounded mass), from 0.
    size_t lightest = 0, heaviest = 0;
    // An isotope whose mass is missing, bad or too large keeps 0 here. That 0 could pass for the
    // lightest, but the span is not reported then, since usable or weighable is false.
    std::vector<double> nucleons(isotopes.size(), 0.0);
    for (size_t j = 0; j < isotopes.size(); ++j) {
      // The copy keeps the element's section, index and symbol and changes just the words, so a
      // finding on an isotope is still placed at its element.
      Subject isotope = subject;
      isotope.text = "isotope " + std::to_string(j + 1) + " of " + subject.text;
      std::string text;
      double mass = 0.0, abundance = 0.0;
      const IsotopeNumber m =
          read_isotope_number(isotopes[j].attributes(), known_attribute::kMass, &mass, &text);
      if (m == IsotopeNumber::kAbsent || m == IsotopeNumber::kBlank) {
        report(isotope, "mass", code::kIsotopeNoMass, std::string("no mass") + kRefused,
               Severity::kFatal);
        usable = false;
      } else if (m != IsotopeNumber::kRead || !std::isfinite(mass) || !(mass > 0.0)) {
        // isfinite turns away infinities and NaN, and the test against 0 turns away zero and
        // negative masses. Text that cannot be read as a number ends here too.
        report(isotope, "mass", code::kIsotopeBadMass,
               "mass " + quoted(text) + " is no finite number above 0" + kRefused,
               Severity::kFatal);
        usable = false;
      } else if (mass > kHeaviestWeighedMass) {
        // The limit is the largest double divided by 2147483647, about 8.37e298. This is a warning
        // and leaves usable true. The mass is not passed to nuclide_miss, and the message says
        // itself that no nuclide is near.
        report(isotope, "mass", code::kIsotopeMassOverflows,
               "mass " + quoted(text) +
                   " overflows a weighing: 2147483647 atoms of it weigh more than a double "
                   "holds, and no nuclide is near it");
        weighable = false;
      } else {
        const std::string miss = nuclide_miss(subject.id, mass);
        if (!miss.empty()) {
          report(isotope, "mass", code::kIsotopeMassNotNuclide,
                 "mass " + quoted(text) + " is no nuclide's: " + miss);
        }
        // Stored even when the mass is no nuclide's, so the span is measured from the masses as
        // written. Isotope 1 is compared with itself first, which changes nothing.
        nucleons[j] = std::floor(mass + 0.5);
        if (nucleons[j] < nucleons[lightest]) lightest = j;
        if (nucleons[j] > nucleons[heaviest]) heaviest = j;
      }
      check_attributes(isotopes[j], isotope, known_attribute::kOfIsotope);
      const IsotopeNumber a =
          read_isotope_number(isotopes[j].attributes(), known_attribute::kAbundance, &abundance,
                              &text);
      if (a == IsotopeNumber::kAbsent) {
        // A missing abundance counts as 0 without a finding, unlike a missing mass, which is
        // fatal. A blank one is not kAbsent and falls into the branch below, where it is refused.
        abundance = 0.0;
      } else if (a != IsotopeNumber::kRead || !std::isfinite(abundance) || abundance < 0.0) {
        report(isotope, "abund", code::kIsotopeBadAbundance,
               "abundance " + quoted(text) + " is no finite number of 0 or more" + kRefused,
               Severity::kFatal);
        usable = false;
        continue;
      }
      sum += abundance;
      if (j == 0) first_abundance = abundance;
      // The strict comparison leaves a tie with the earlier isotope: abundances 0.5 and 0.5 keep
      // most_at at 0, so the rule on the first isotope stays quiet.
      if (abundance > most) {
        most = abundance;
        most_at = j;
      }
    }
    if (!usable) return;
    // Negative abundances have been refused above, so the sum is exactly 0 just when each
    // abundance is 0. This must be tested before the next rule, which would otherwise report a sum
    // of 0 as far from 1.
    if (sum == 0.0) {
      report(subject, "abund", code::kAbundanceNoneAboveZero,
             "no isotope has an abundance above 0, so its average mass is 0");
      return;
    }
    // Two bands, so that one sum gives at most one finding. 98.93 + 1.07 sums to 100 and is far
    // from 1, the mark of percentages. 0.9893 + 0.0017 sums to 0.991, which lies inside 0.98 to
    // 1.02 but is off by more than 0.001, so the message says the average mass is 0.9% too light.
    if (sum < 0.98 || sum > 1.02) {
      report(subject, "abund", code::kAbundanceSumFarFromOne,
             "abundances sum to " + number_text(sum) +
                 ", far from 1: an abundance is a fraction (0.9893, not 98.93)");
    } else if (std::fabs(sum - 1.0) > kAbundanceSumTolerance) {
      char off[32];
      std::snprintf(off, sizeof off, "%.2g", std::fabs(sum - 1.0) * 100.0);
      report(subject, "abund", code::kAbundanceSumNotOne,
             "abundances sum to " + number_text(sum) +
                 ", not 1: the average mass weighs each isotope by its abundance as written, "
                 "so it is " + off + "% too " + (sum < 1.0 ? "light" : "heavy"));
    }
    // The difference is between rounded masses, so it is a whole number. The positions lightest
    // and heaviest are by mass, not by order in the document, and either may come first.
    if (weighable && nucleons[heaviest] - nucleons[lightest] > kMaxIsotopeSpan) {
      report(subject, "mass", code::kIsotopeSpanTooWide,
             "isotopes " + std::to_string(lightest + 1) + " and " + std::to_string(heaviest + 1) +
                 " are " + number_text(nucleons[heaviest] - nucleons[lightest]) +
                 " nucleons apart, more than the " + std::to_string(kMaxIsotopeSpan) +
                 " an isotope pattern spans: no formula with " + quoted(subject.id) +
                 " has an isotope pattern");
    }
    // This rule is about position, not mass: with abundances 0.1 and 0.9 it names isotope 2, even
    // if isotope 2 is the lighter one.
    if (most_at != 0) {
      report(subject, "abund", code::kFirstIsotopeNotMostAbundant,
             "isotope " + std::to_string(most_at + 1) + " (abundance " + number_text(most) +
                 ") is more abundant than isotope 1 (" + number_text(first_abundance) +
                 "), but the monoisotopic mass is the first isotope's");
    }
  }

  // ---- residues ----

  void read_residue_letters() {
    // A residue is known by the first character of its symbol, so a symbol "Ala" enters 'A'.
    // check_definition looks up a site's aa by its first character in the same way.
    residues_section_ = first_section(document_, L"aminoAcids", &residue_sections_);
    if (residues_section_.empty()) return;
    residues_ = elements_of(residues_section_.getElementsByTagName(L"aa"));
    for (const CXmlElement& aa : residues_) {
      const std::optional<std::wstring> symbol = aa.getAttribute(known_attribute::kSymbol);
      if (symbol && !symbol->empty()) residue_letters_.insert((*symbol)[0]);
    }
  }

  void check_residues() {
    if (residues_section_.empty()) {
      // There is no return here, unlike in check_elements: the aa elements outside <aminoAcids>
      // must still be reported, and residues_ is empty, so the loops over it do nothing.
      report(file_subject("aminoAcids"), "", code::kNoAminoAcidsSection,
             "no <aminoAcids> section, so no residue can be weighed" + std::string(kRefused),
             Severity::kDocumentError);
    } else if (residue_sections_ > 1) {
      report(file_subject("aminoAcids"), "", code::kSectionRepeated,
             std::to_string(residue_sections_) +
                 " <aminoAcids> sections; the library reads the first only");
    }
    // Selects aa elements anywhere in the document that have no <aminoAcids> above them. Those in
    // a second <aminoAcids> section do have one and are covered by the finding on the repeated
    // section.
    for (const CXmlElement& aa :
         elements_of(document_.selectNodes(L"//aa[not(ancestor::aminoAcids)]"))) {
      const std::optional<std::string> symbol = attribute_text(aa, known_attribute::kSymbol);
      report(Subject{"", -1, symbol.value_or(""),
                     "aa " + (symbol ? quoted(*symbol) : std::string("(no symbol)"))},
             "", code::kResidueOutsideSection,
             "outside <aminoAcids>, so the residue table does not use it");
    }
    // The last definition of a letter is the one the table keeps.
    std::map<wchar_t, size_t> last_at;
    for (size_t i = 0; i < residues_.size(); ++i) {
      const std::optional<std::wstring> symbol =
          residues_[i].getAttribute(known_attribute::kSymbol);
      // Later definitions overwrite earlier ones. This needs a pass of its own: while the main
      // loop looks at the first 'A' it must already know whether another follows, to decide
      // whether that one is weighed.
      if (symbol && !symbol->empty()) last_at[(*symbol)[0]] = i;
    }
    std::map<wchar_t, size_t> first_at;
    for (size_t i = 0; i < residues_.size(); ++i) {
      const int index = static_cast<int>(i);
      const CXmlElement& aa = residues_[i];
      const std::optional<std::wstring> wide = aa.getAttribute(known_attribute::kSymbol);
      if (!wide) {
        // A missing symbol stops the build and is fatal, while an empty one merely defines no
        // letter and is a warning. They are told apart by the optional, so the two tests must not
        // be merged.
        report(Subject{"aminoAcids", index, "", "aa " + std::to_string(i + 1)}, "symbol",
               code::kResidueNoSymbol, std::string("no symbol") + kRefused, Severity::kFatal);
        continue;
      }
      const std::string symbol = narrow_text(*wide);
      const Subject residue{"aminoAcids", index, symbol, "aa " + quoted(symbol)};
      if (wide->empty()) {
        report(residue, "symbol", code::kResidueEmptySymbol,
               "empty symbol, so it defines no residue letter");
        continue;
      }
      const wchar_t letter = (*wide)[0];
      // The cast makes a negative wchar_t, on platforms where the type is signed, a large number
      // that fails the test too. The check has to come before the letter is cast to char below,
      // which would cut a wide character down to some other letter.
      if (static_cast<uint32_t>(letter) >= kAminoAcidCount) {
        report(residue, "symbol", code::kResidueSymbolNot7Bit,
               std::string("symbol is not a 7-bit character") + kRefused, Severity::kFatal);
        continue;
      }
      const auto first = first_at.emplace(letter, i);
      if (!first.second) {
        report(residue, "symbol", code::kResidueSymbolTwice,
               "defined again (aa " + std::to_string(first.first->second + 1) + " and aa " +
                   std::to_string(i + 1) + " of <aminoAcids>); the last is used");
      }
      // A faulty formula stops the build only in the definition that is used, the last one of its
      // letter, and only for a letter in kWeighedResidueLetters. With 'A' defined twice, the first
      // definition's faults are warnings and the second's can be fatal.
      const bool weighed =
          last_at[letter] == i &&
          std::strchr(kWeighedResidueLetters, static_cast<char>(letter)) != nullptr;
      check_attributes(aa, residue, known_attribute::kOfResidue);
      const std::optional<std::string> formula = attribute_text(aa, known_attribute::kFormula);
      if (!formula) {
        report(residue, "formula", code::kResidueNoComposition,
               weighed ? "no formula" + std::string(kRefused) : "no formula",
               weighed ? Severity::kFatal : Severity::kWarning);
        continue;
      }
      // A blank formula is caught before formula_of because it has a meaning of its own: the
      // residue weighs 0, and this is a warning even for a weighed letter.
      if (formula->find_first_not_of(" \t\r\n") == std::string::npos) {
        report(residue, "formula", code::kResidueEmptyFormula,
               "formula " + quoted(*formula) + " is empty, so the residue weighs 0");
        continue;
      }
      formula_of(aa, residue, weighed);
    }
  }

  // ---- modifications ----

  bool in_scope(const std::optional<std::string>& id) const {
    // A definition without an id is in scope only when all modifications are. Ids are compared
    // exactly, and an empty list of ids lets no definition through.
    if (scope_.all_modifications) return true;
    if (!id) return false;
    for (const std::string& wanted : scope_.modification_ids) {
      if (wanted == *id) return true;
    }
    return false;
  }

  void check_modifications() {
    int sections = 0;
    const CXmlElement section = first_section(document_, L"modifications", &sections);
    // A document without <modifications> is accepted without a finding, unlike one without
    // elements or residues.
    if (section.empty()) return;
    if (sections > 1 && scope_.all_modifications) {
      report(file_subject("modifications"), "", code::kSectionRepeated,
             std::to_string(sections) + " <modifications> sections; the library reads the first "
                                        "only");
    }
    // The path "mod" takes direct children of the first section. The index i counts all of them,
    // also those out of scope, so a place reads the same whatever the selection.
    const std::vector<CXmlElement> mods = elements_of(section.selectNodes(L"mod"));
    std::map<std::string, size_t> first_at;
    for (size_t i = 0; i < mods.size(); ++i) {
      const CXmlElement& mod = mods[i];
      const std::optional<std::string> id = attribute_text(mod, known_attribute::kId);
      if (!in_scope(id)) continue;
      const Subject who{"modifications", static_cast<int>(i), id.value_or(""),
                        id ? "mod " + quoted(*id) : "mod " + std::to_string(i + 1), true};
      if (!id) {
        report(who, "id", code::kModificationNoId, "no id, so no selection can name it");
      } else {
        // Holds the first position of each id. Definitions out of scope have been skipped, but the
        // scope goes by id, so all those sharing a selected id are seen and the first one named is
        // the true first. Those without an id are not entered, since they cannot clash.
        const auto first = first_at.emplace(*id, i);
        if (!first.second) {
          report(who, "id", code::kModificationIdTwice,
                 "defined again (mods " + std::to_string(first.first->second + 1) + " and " +
                     std::to_string(i + 1) + " of <modifications>); the first is used");
        }
      }
      check_definition(mod, who);
    }
  }

  void check_definition(const CXmlElement& mod, const Subject& who) {
    check_attributes(mod, who, known_attribute::kOfModification);
    const std::optional<std::string> type = attribute_text(mod, known_attribute::kType);
    // At most one finding comes from this chain: "Cyclic" differs in case alone, a near miss by
    // letters is a misspelling, and any other type passes in silence because it is not taken for
    // an attempt at 'cyclic'. The DEQType rules below work alike, except that a missing DEQType is
    // no finding.
    if (!type) {
      report(who, "type", code::kModificationNoType, "no type");
    } else if (differs_in_case_only(*type, "cyclic")) {
      report(who, "type", code::kTypeCase,
             "type " + quoted(*type) +
                 " is not 'cyclic': the library compares it exactly, so the definition is not "
                 "cyclic");
    } else if (misspelt(*type, "cyclic")) {
      report(who, "type", code::kTypeMisspelt,
             "type " + quoted(*type) +
                 " is not 'cyclic': the library compares it exactly, so the definition is not "
                 "cyclic; did you mean 'cyclic'?");
    }
    const std::optional<std::string> deq = attribute_text(mod, known_attribute::kDeqType);
    if (deq && differs_in_case_only(*deq, "SILAC")) {
      report(who, "DEQType", code::kDeqTypeCase,
             "DEQType " + quoted(*deq) +
                 " is not 'SILAC': the library compares it exactly, so it labels no residues");
    } else if (deq && misspelt(*deq, "SILAC")) {
      report(who, "DEQType", code::kDeqTypeMisspelt,
             "DEQType " + quoted(*deq) +
                 " is not 'SILAC': the library compares it exactly, so it labels no residues; "
                 "did you mean 'SILAC'?");
    }
    const std::optional<std::string> as_written =
        attribute_text(mod, known_attribute::kUseMetabolicIsotope);
    if (as_written && reads_as_false(*as_written)) {
      report(who, "useMetabolicIsotope", code::kMetabolicIsotopeReadsFalse,
             "useMetabolicIsotope " + quoted(*as_written) +
                 " reads as false, but the library counts the attribute by its presence: the "
                 "formulas are used as written under metabolic labelling");
    }
    // A definition labels when it has the labelling attribute and its type is not exactly
    // "cyclic". A missing type, or "Cyclic" in another case, therefore still counts as labelling,
    // in line with the exact comparison the messages above describe.
    const bool labelling =
        mod.getAttribute(known_attribute::kLabelIsotope) && !(type && *type == "cyclic");
    if (labelling) {
      // Both attributes must name symbols of the element table. The names are plain ASCII, so
      // widening them character by character gives the same names for the lookup.
      for (const char* name : {"element", "isotope"}) {
        const std::wstring wide_name(name, name + std::strlen(name));
        const std::optional<std::string> symbol = attribute_text(mod, wide_name.c_str());
        if (!symbol) {
          report(who, name, code::kLabellingNoSymbol,
                 std::string("a labelling definition without ") + name);
        } else if (symbols_.count(*symbol) == 0) {
          report(who, name, code::kLabellingUndefinedSymbol,
                 name + (" " + quoted(*symbol)) + " is no symbol of the element table");
        }
      }
    }
    formula_of(mod, who);
    const std::vector<CXmlElement> sites = elements_of(mod.selectNodes(L"./site"));
    // A labelling definition works without sites, so their absence is reported only for the
    // others.
    if (sites.empty() && !labelling) {
      report(who, "", code::kModificationNoSite, "no site, so selecting it changes nothing");
    }
    for (size_t i = 0; i < sites.size(); ++i) {
      const std::optional<std::wstring> aa = sites[i].getAttribute(known_attribute::kResidue);
      // The site keeps the definition's section, index, id and definition flag, and only the words
      // change, for example to "site 2 'K' of mod 'X'".
      Subject site = who;
      site.text = "site " + std::to_string(i + 1) + (aa ? " " + quoted(narrow_text(*aa)) : "") +
                  " of " + who.text;
      check_attributes(sites[i], site, known_attribute::kOfSite);
      check_terminus(sites[i], site);
      if (!aa) {
        // Without an <aminoAcids> section each letter would be unknown, so the rule is skipped and
        // the missing section speaks for itself. '*' is accepted as it stands. An empty aa must be
        // tested before its first character is looked up.
        report(site, "aa", code::kSiteNoResidue, "no aa");
      } else if (!residues_section_.empty() && *aa != L"*" &&
                 (aa->empty() || residue_letters_.count((*aa)[0]) == 0)) {
        report(site, "aa", code::kSiteUnknownResidue,
               "aa " + quoted(narrow_text(*aa)) + " is neither a residue of <aminoAcids> nor '*'");
      }
      formula_of(sites[i], site);
      neutral_losses_of(sites[i], site);
    }
  }

  // A site's neutralLoss: formulas separated by ';', each one the element table weighs. No
  // build reads it, so its faults are warnings whatever the selection.
  void neutral_losses_of(const CXmlElement& element, const Subject& subject) {
    const std::optional<std::string> losses =
        attribute_text(element, known_attribute::kNeutralLoss);
    if (!losses) return;
    size_t start = 0;
    // The comparison includes the end of the text so that an empty piece after a last ';' is seen.
    // For "H2 O;" the first piece ends at 4 and start becomes 5, the size; the second piece is
    // empty and is reported, and start becomes 6, which ends the loop. An empty attribute is
    // reported once in the same way.
    while (start <= losses->size()) {
      size_t end = losses->find(';', start);
      if (end == std::string::npos) end = losses->size();
      const std::string formula = losses->substr(start, end - start);
      // Moved on before any of the continue statements below, which would otherwise repeat the
      // same piece forever.
      start = end + 1;
      if (formula.empty() || formula.find_first_not_of(' ') == std::string::npos) {
        report(subject, "neutralLoss", code::kFormulaReadInPart,
               "neutralLoss " + quoted(*losses) + ": an empty formula between ';'");
        continue;
      }
      const FormulaProblem problem = formula_problem(formula, symbols_);
      if (problem.kind == FormulaProblem::kNone) continue;
      // As in formula_of, a missing element table is not reported again for each symbol.
      if (problem.kind == FormulaProblem::kUndefinedElement && elements_section_.empty()) continue;
      report(subject, "neutralLoss", formula_code(problem.kind),
             "neutralLoss formula " + quoted(formula) + ": " +
                 describe(problem, formula.c_str()) +
                 formula_hint(formula.c_str(), formula.size(), problem, table_) +
                 " (annotation leaves the loss out)");
    }
  }

  // A site's term other than the four the library applies: 'n' and '^' (N-terminal), 'c' and
  // '$' (C-terminal). The library reads the first character only.
  void check_terminus(const CXmlElement& site, const Subject& who) {
    const std::optional<std::string> term = attribute_text(site, known_attribute::kTerm);
    if (!term) return;
    const std::vector<std::string> termini = {"n", "c", "^", "$"};
    // Just these four one-character values pass. What follows explains how the library treats any
    // other value, which depends on its first character.
    for (const std::string& t : termini) {
      if (*term == t) return;
    }
    std::string message = "term " + quoted(*term) + " is none of 'n', 'c', '^', '$'";
    // The empty value must be handled before the strchr test: its first character reads as NUL,
    // and strchr finds the terminator of its list for NUL, so an empty term would seem to start
    // with a terminus. "nterm" goes to the second case, with 'n' as the character read.
    if (term->empty()) {
      message += ", so the library reads the site as a residue's, at no terminus";
    } else if (std::strchr("nc^$", (*term)[0]) != nullptr) {
      message += ": the library reads its first character only, " + quoted(term->substr(0, 1));
    } else {
      message += ", so the library applies the site at no terminus";
      // A near name is offered only here, where the site applies at no terminus. In the case above
      // the library already takes the first character.
      const std::string near = near_name(*term, termini);
      if (!near.empty()) message += "; did you mean " + quoted(near) + "?";
    }
    report(who, "term", code::kSiteUnknownTerminus, message);
  }

  const CXmlDocument& document_;
  const LintScope& scope_;
  const std::string& file_;
  std::vector<Diagnostic> findings_;

  CXmlElement elements_section_;
  int element_sections_ = 0;
  std::vector<CXmlElement> elements_;
  // Filled by read_element_symbols before any check runs. It serves as the list of defined symbols
  // for formulas, neutral losses and labelling attributes.
  std::set<std::string> symbols_;
  std::vector<ElementEntry> table_;  // for the hints

  CXmlElement residues_section_;
  int residue_sections_ = 0;
  std::vector<CXmlElement> residues_;
  std::set<wchar_t> residue_letters_;
};

// Splits findings by whether they are warnings: true keeps the warnings, false keeps the fatal and
// document errors. The order is preserved, and the kept findings are moved out of the argument,
// which is the function's own copy.
std::vector<Diagnostic> only(std::vector<Diagnostic> findings, bool warnings) {
  std::vector<Diagnostic> kept;
  for (Diagnostic& d : findings) {
    if ((d.severity == Severity::kWarning) == warnings) kept.push_back(std::move(d));
  }
  return kept;
}

std::string process_configuration_file() { return configuration_file(configuration_directory()); }

}  // namespace

// The other members keep their defaults. An empty list of ids is valid and puts no modification in
// scope.
LintScope LintScope::used_by(std::vector<std::string> ids) {
  LintScope scope;
  scope.all_modifications = false;
  scope.modification_ids = std::move(ids);
  return scope;
}

// Backslashes become slashes and trailing slashes are dropped, so one directory written in several
// ways gives one file name: "data\chem\" and "data/chem" both give "data/chem/pxconfig.xml". An
// empty directory means the current one and gives "./pxconfig.xml".
std::string configuration_file(const std::string& directory) {
  std::string dir = directory.empty() ? "." : directory;
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // The loop above leaves at least one character, so a root directory is still "/" here. It
  // already ends in the separator and gets no second one.
  return dir + (dir == "/" ? "" : "/") + "pxconfig.xml";
}

std::vector<Diagnostic> lint_document(const CXmlDocument& document, const LintScope& scope,
                                      const std::string& file) {
  return DocumentLint(document, scope, file).run();
}

std::vector<Diagnostic> lint_document(const CXmlDocument& document, const LintScope& scope) {
  return lint_document(document, scope, process_configuration_file());
}

// The findings that stop a build, without the warnings. The whole document is linted and the
// warnings dropped afterwards, so the messages are the same as those of a full lint.
std::vector<Diagnostic> section_findings(const CXmlDocument& document, const std::string& file) {
  return only(lint_document(document, LintScope::everything(), file), false);
}

std::vector<Diagnostic> section_findings(const CXmlDocument& document) {
  return section_findings(document, process_configuration_file());
}

std::vector<Diagnostic> lint_built_tables(const LintScope& scope) {
  std::vector<Diagnostic> findings;
  const chemistry_state::ChemistryState& state = chemistry_state::st();
  const AminoAcid* table = state.aaTable;
  // A null table means there is nothing built to look at, and the result is empty rather than an
  // error.
  if (!scope.residues || table == nullptr) return findings;
  const char* const lists[] = {state.aaSymbols, state.aaSymbolsNoBZ, state.aaSymbolsNoIKX};
  // Starts at 1 because strchr would find the terminator of any list for 0 and call it listed.
  // Entries whose symbol is NUL are empty places in the table and are skipped.
  for (int c = 1; c < kAminoAcidCount; ++c) {
    if (table[c].symbol == '\0') continue;
    bool listed = false;
    // One list is enough for a letter to count as usable. A list pointer may be null and then
    // holds nothing.
    for (const char* list : lists) {
      if (list != nullptr && std::strchr(list, c) != nullptr) listed = true;
    }
    if (listed) continue;
    const std::string letter(1, static_cast<char>(c));
    findings.push_back(finding(Subject{"aminoAcids", -1, letter, "aa " + quoted(letter)}, "",
                               code::kResidueUnlisted,
                               "defined, but no residue list holds " + quoted(letter) +
                                   ", so no peptide can use it",
                               Severity::kWarning));
  }
  return findings;
}

std::vector<Diagnostic> lint(const Configuration& configuration, const LintScope& scope) {
  const ConfigurationData& data = configuration.data();
  std::vector<Diagnostic> found = lint_document(data.document, scope, configuration_file(data.name));
  // Without with_stops only the warnings are kept, so a caller that asks for no stops does not see
  // fatal or document errors.
  return scope.with_stops ? found : only(std::move(found), true);
}

std::vector<Diagnostic> lint(const Chemistry& chemistry, const LintScope& scope) {
  // The chemistry reaches lint_built_tables through this object alone: the call takes no chemistry
  // and looks at chemistry_state::st(). The object must therefore be made before the call and live
  // until it returns, although its name is not used again.
  const ChemistryReading reading(chemistry);
  return lint_built_tables(scope);
}

std::vector<Diagnostic> lint(const Configuration& configuration) {
  return lint(configuration, LintScope::everything());
}

}  // namespace ptx
