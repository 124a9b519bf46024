// One configuration, many threads: eight threads started together build chemistries from the
// same Configuration and read them (peptides with brackets, fragment ions, ion series made from
// the text, isotope patterns, formula masses, the definitions in detail) over and over, while
// all of them also read one chemistry built before they started. Every thread's every round
// gives what one thread gave alone. Run under ThreadSanitizer too (run-tests.sh), where a race fails the test.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/ion_series.h"
#include "peptide/isotope_pattern.h"
#include "peptide/peptide.h"

namespace ptxtest {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20;

struct SelectionCase {
  const char* name;
  std::vector<std::string> fixed;
  std::vector<std::string> variable;
  const char* mode;
};

// Natural and 15N, light and SILAC heavy, each with variable Oxidation (the letter 'm'), and a
// selection whose build stops (its finding and bytes are results too).
const SelectionCase kSelections[] = {
    {"natural", {}, {"Oxidation"}, "variable"},
    {"15N", {"Label:15N (metabolic)"}, {"Oxidation"}, "variable"},
    {"light", {"Carbamidomethyl"}, {"Oxidation", "Phospho"}, "variable"},
    {"SILAC heavy", {"Carbamidomethyl", "SILAC K+8 R+10"}, {"Oxidation"}, "variable"},
    {"identity mode", {"Carbamidomethyl"}, {"Oxidation"}, "identity"},
    {"stops", {"No such modification"}, {}, "identity"},
};

// Plain letters, the variable letter, named brackets on residues and termini, mass deltas, and
// texts the reader refuses (an unknown name, a letter the selection lacks).
const char* const kSequences[] = {
    "PEPTIDEKCR",
    "PEPM[Oxidation]K",
    "PEPmK",
    "[Acetyl]-PEPS[Phospho]TIDEK-[Amidated]",
    "AC[Carbamidomethyl]DEFGHIK[+8.0142]R[Label:13C(6)15N(4)]",
    "[+42.0106]-MW[Oxidation]Y[Phospho]K",
    "PEPK[No such]",
    "ACDEFGHIKLMNPQRSTVWY",
};

const char* const kFormulas[] = {
    "C6 H12 O6", "H2 O", "C254 H377 N65 O75 S6", "C-1 H2", "Xx1", "C6 H12 O6 Q", "C99999999999",
};

// The calculator's formulas: the same, the count beyond 32 bits included (its refusal leaves
// nothing allocated behind, which the sanitizer build's leak check watches).
const char* const kPatternFormulas[] = {
    "C6 H12 O6", "H2 O", "C254 H377 N65 O75 S6", "C-1 H2", "Xx1", "C6 H12 O6 Q", "C99999999999",
};

const IonType kIons[] = {IonType::a, IonType::b, IonType::c, IonType::x, IonType::y, IonType::z};

// Results as text, every double in hexadecimal floating point: equal texts are equal bits.
class Record {
 public:
  void put(double v) {
    char text[64];
    std::snprintf(text, sizeof text, " %a", v);
    out_ += text;
  }
  void put(const std::string& text) { out_ += " " + text; }
  void line(const std::string& label) { out_ += "\n" + label + ":"; }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};

void record_diagnostics(const std::vector<ptx::Diagnostic>& diagnostics, Record* r) {
  for (const ptx::Diagnostic& d : diagnostics) {
    r->line("finding");
    r->put(d.code);
    r->put(d.message);
    r->put(d.process_message);
    r->put(d.output_before);
    r->put(std::to_string(d.status));
  }
}

void record_peptide(const ptx::Chemistry& chemistry, const char* text, Record* r) {
  r->line(text);
  Peptide peptide;
  const PeptideError error = read_peptide(chemistry, text, std::strlen(text), &peptide);
  if (!error.ok()) {
    r->put("refused " + std::to_string(error.offset) + " " + error.message);
    return;
  }
  r->put(peptide_mass(peptide, false));
  r->put(peptide_mass(peptide, true));
  double mass = 0.0;
  if (peptide_mass(chemistry, text, std::strlen(text), true, &mass).ok()) r->put(mass);
  for (const IonType type : kIons) {
    std::vector<double> masses;
    const PeptideError ions = fragment_masses(peptide, type, false, &masses);
    r->line(std::string("ions ") + static_cast<char>(type));
    if (!ions.ok()) r->put(ions.message);
    for (double m : masses) r->put(m);
  }
  const PeptideComposition composition = peptide_composition(peptide);
  const std::string formula = composition_formula(chemistry, composition);
  r->line("composition");
  r->put(formula);
  r->put(composition.delta_mono);
  const IsotopePattern pattern = isotope_pattern(chemistry, formula.c_str());
  r->line("pattern");
  r->put(std::to_string(static_cast<int>(pattern.error)));
  for (const IsotopePeak& p : pattern.peaks) {
    r->put(std::to_string(p.peak));
    r->put(p.mass);
    r->put(p.abundance);
  }
}

void record_chemistry(const ptx::Chemistry& chemistry, Record* r) {
  r->line("letters");
  r->put(chemistry.symbols());
  r->put(chemistry.n_term_formula() + "|" + chemistry.c_term_formula());
  for (int i = 0; i < chemistry.element_count(); ++i) {
    r->put(chemistry.element_symbol(i));
    r->put(chemistry.element_monoisotopic_mass(i));
  }
  for (const char* sequence : kSequences) record_peptide(chemistry, sequence, r);
  // The series made from each sequence's text: plain letters in one walk, anything else read
  // in full into the thread's own room.
  const std::shared_ptr<const IonChemistry> ions = ion_chemistry(chemistry.shared_from_this());
  IonSeries series;
  for (const LossChoice losses : {LossChoice::kNone, LossChoice::kAll}) {
    IonOptions options;
    options.charges = {1, 2};
    options.losses = losses;
    for (const char* sequence : kSequences) {
      r->line(std::string("series ") + sequence);
      const PeptideError error =
          ion_series(*ions, sequence, std::strlen(sequence), options, &series);
      if (!error.ok()) r->put(error.message);
      for (const TheoreticalIon& ion : series.ions) {
        r->put(ion.mz);
        r->put(ion_name(series, ion));
      }
    }
  }
  for (const PeptideLetter& letter : peptide_letters(chemistry)) {
    r->put(std::string(1, letter.symbol) + letter.source);
  }
  for (const char* formula : kFormulas) {
    const ptx::FormulaMass weighed = ptx::formula_mass(chemistry, formula);
    r->line(formula);
    r->put(weighed.ok ? "ok" : weighed.message);
    r->put(weighed.mono);
    r->put(weighed.average);
    std::string error;
    for (int count : ptx::multiplier_list(chemistry, formula, &error)) r->put(std::to_string(count));
    r->put(error);
  }
  for (const ModificationDetails& details : modification_details(chemistry)) {
    r->line("mod " + details.id);
    r->put(details.weighed ? "weighed" : details.weigh_error);
    r->put(details.mono);
    r->put(details.average);
    for (const ModificationSiteDetails& site : details.sites) {
      r->put(std::string(1, site.residue) + site.formula);
      r->put(site.mono);
    }
  }
}

// Everything one round gives: each selection built from configuration and read, and the
// chemistry built beforehand read.
std::string one_round(const ptx::Configuration& configuration,
                      const std::shared_ptr<const ptx::Chemistry>& shared) {
  Record r;
  r.line("configuration");
  record_diagnostics(configuration.diagnostics(), &r);
  for (const SelectionCase& c : kSelections) {
    ptx::Selection selection;
    selection.fixed = c.fixed;
    selection.variable = c.variable;
    selection.mode = c.mode;
    const ptx::ChemistryResult built = ptx::build_chemistry(configuration, selection);
    r.line(c.name);
    r.put(built.plan.letters);
    r.put(ptx::plan_selection(configuration, selection).letters);
    record_diagnostics(built.diagnostics, &r);
    if (built.ok()) record_chemistry(*built.chemistry, &r);
  }
  r.line("shared");
  record_chemistry(*shared, &r);
  // A calculator of this thread's own over the shared chemistry, keeping its powers between
  // the formulas.
  CIsotopePatternCalculator calculator(shared);
  for (const char* formula : kPatternFormulas) {
    const IsotopePattern pattern = calculator.pattern_of_formula(formula);
    r.line(std::string("calculator ") + formula);
    r.put(std::to_string(static_cast<int>(pattern.error)));
    for (const IsotopePeak& p : pattern.peaks) r.put(p.abundance);
  }
  return r.text();
}

// Holds every thread until all have arrived, so that they start together.
class StartGate {
 public:
  explicit StartGate(int count) : waiting_(count) {}
  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ == 0) {
      open_.notify_all();
      return;
    }
    open_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int waiting_;
};

std::shared_ptr<const ptx::Chemistry> build_shared(const ptx::Configuration& configuration) {
  ptx::Selection selection;
  selection.fixed = {"Carbamidomethyl", "SILAC K+8 R+10"};
  selection.variable = {"Oxidation", "Phospho"};
  selection.mode = "variable";
  return ptx::build_chemistry(configuration, selection).chemistry;
}

TEST(Threads, EightThreadsOverOneConfigurationGiveTheSingleThreadedResults) {
  // The reference, from a configuration and a chemistry of its own, on this thread alone.
  const ptx::ConfigurationResult alone = ptx::read_configuration(PTX_SHIPPED_PARAMS);
  ASSERT_TRUE(alone.ok());
  const std::shared_ptr<const ptx::Chemistry> alone_shared = build_shared(*alone.configuration);
  ASSERT_NE(alone_shared, nullptr);
  const std::string expected = one_round(*alone.configuration, alone_shared);
  // The reference has what the rounds are meant to exercise: a variable letter, a bracket
  // weighed, a refusal and a stop.
  ASSERT_NE(expected.find("\nPEPmK: 0x"), std::string::npos);
  ASSERT_NE(expected.find("\nPEPM[Oxidation]K: 0x"), std::string::npos);
  ASSERT_NE(expected.find("refused"), std::string::npos);
  ASSERT_NE(expected.find("\nseries PEPTIDEKCR: 0x"), std::string::npos);
  ASSERT_NE(expected.find("\nseries PEPM[Oxidation]K: 0x"), std::string::npos);
  ASSERT_NE(expected.find(ptx::code::kModificationUndefined), std::string::npos);

  // A configuration the threads are the first to use (its findings are computed on first
  // request), and a chemistry that all of them read.
  const ptx::ConfigurationResult read = ptx::read_configuration(PTX_SHIPPED_PARAMS);
  ASSERT_TRUE(read.ok());
  const ptx::Configuration& configuration = *read.configuration;
  const std::shared_ptr<const ptx::Chemistry> shared = build_shared(configuration);
  ASSERT_NE(shared, nullptr);

  StartGate gate(kThreads);
  // Each thread's first round that differs from the reference (empty when none does).
  std::vector<std::string> differing(kThreads);
  std::vector<int> differing_round(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      gate.arrive_and_wait();
      for (int round = 0; round < kRounds; ++round) {
        std::string got = one_round(configuration, shared);
        if (got != expected && differing_round[t] < 0) {
          differing[t] = std::move(got);
          differing_round[t] = round;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    if (differing_round[t] < 0) continue;
    ADD_FAILURE() << "thread " << t << ", round " << differing_round[t];
    EXPECT_EQ(differing[t], expected);
  }
}

// A read that meets a fault of the configuration (a bracket whose sum overflows a count) ends in a
// refusal carrying the library's message. Many threads meeting it at once on one chemistry each
// get the whole message.
TEST(Threads, FaultsMetWhileReadingAreEachThreadsOwn) {
  // The standard residues weigh nothing but G and K.
  std::string residues;
  for (const char* letter = "ACDEFHILMNPQRSTVWY"; *letter != '\0'; ++letter) {
    residues += std::string("<aa symbol='") + *letter + "' formula=''/>";
  }
  const ptx::ConfigurationResult read = ptx::parse_configuration(
      "<pxconfig><elements>"
      "<element symbol='C'><isotope mass='12' abund='1'/></element>"
      "<element symbol='H'><isotope mass='1.0078' abund='1'/></element>"
      "<element symbol='N'><isotope mass='14.003' abund='1'/></element>"
      "<element symbol='O'><isotope mass='15.995' abund='1'/></element></elements>"
      "<aminoAcids><aa symbol='G' formula='C2 H3 N1 O1'/><aa symbol='K' formula='C6 H12 N2 O1'/>" +
          residues + "</aminoAcids><modifications>"
      "<mod id='Huge' formula='C2147483647' type='standard'><site aa='K'/><site aa='G'/></mod>"
      "</modifications></pxconfig>",
      "threads");
  ASSERT_TRUE(read.ok());
  const ptx::ChemistryResult built = ptx::build_chemistry(*read.configuration, {});
  ASSERT_TRUE(built.ok());
  const ptx::Chemistry& chemistry = *built.chemistry;
  const char* const texts[] = {"GK[Huge]", "G[Huge]K"};
  std::vector<std::string> expected;
  for (const char* text : texts) {
    Peptide peptide;
    const PeptideError error = read_peptide(chemistry, text, std::strlen(text), &peptide);
    expected.push_back(error.message);
    ASSERT_FALSE(error.ok()) << text;
  }
  StartGate gate(kThreads);
  std::vector<std::string> differing(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      gate.arrive_and_wait();
      for (int round = 0; round < 50 * kRounds && differing[t].empty(); ++round) {
        const size_t k = static_cast<size_t>(round + t) % expected.size();
        Peptide peptide;
        const PeptideError error =
            read_peptide(chemistry, texts[k], std::strlen(texts[k]), &peptide);
        if (error.message != expected[k]) differing[t] = error.message;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(differing[t], "") << "thread " << t;
}

}  // namespace
}  // namespace ptxtest
