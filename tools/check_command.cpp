// pxchem check: the administrators' linter of the configuration.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"
#include "residues/amino_acids.h"
#include "tools/config_walk.h"
#include "tools/error_text.h"
#include "tools/formula_check.h"
#include "tools/options.h"
#include "tools/pxchem.h"
#include "tools/text_output.h"

namespace pxchem {

namespace {

class Linter {
 public:
  // The formula attribute of an element, when it has one.
  void formula_of(const CXmlElement& element, const std::string& who) {
    const std::optional<std::string> formula = attribute_text(element, L"formula");
    if (!formula) return;
    const FormulaProblem problem = check_formula(formula->c_str(), formula->size());
    if (problem.kind != FormulaProblem::kNone) {
      report(who + ": formula '" + printable(*formula) + "': " + describe(problem, formula->c_str()));
    }
  }

  void report(const std::string& line) { problems_.push_back(line); }
  const std::vector<std::string>& problems() const { return problems_; }
  int element_count() const { return formula_elements.count; }

 private:
  std::vector<std::string> problems_;
};

std::string quoted(const std::optional<std::string>& text) {
  return text ? "'" + printable(*text) + "'" : std::string("(none)");
}

}  // namespace

int run_check(const std::vector<std::string>& args) {
  const ParsedOptions options = parse_options(args, {});
  if (!options.operands.empty()) throw UsageError("check takes no operands");
  load_plain();
  ensure_elements_loaded();
  Linter lint;

  for (const CXmlElement& aa : residue_elements()) {
    lint.formula_of(aa, "aa " + quoted(attribute_text(aa, L"symbol")));
  }
  const std::vector<CXmlElement> mods = modification_elements();
  for (const CXmlElement& mod : mods) {
    const std::string who = "mod " + quoted(attribute_text(mod, L"id"));
    if (!mod.getAttribute(L"type")) lint.report(who + ": no type");
    lint.formula_of(mod, who);
    const std::vector<CXmlElement> sites = site_elements(mod);
    for (size_t i = 0; i < sites.size(); ++i) {
      const std::optional<std::string> aa = attribute_text(sites[i], L"aa");
      const std::string site = "site " + std::to_string(i + 1) + (aa ? " " + quoted(aa) : "") +
                               " of " + who;
      if (!aa) lint.report(site + ": no aa");
      lint.formula_of(sites[i], site);
    }
  }

  int residues = 0;
  for (int c = 0; aaTable != nullptr && c < kAminoAcidCount; ++c) {
    if (aaTable[c].symbol != '\0') ++residues;
  }

  Output out;
  if (lint.problems().empty()) {
    out.write(std::to_string(lint.element_count()) + " elements, " + std::to_string(residues) +
              " residues defined, " + std::to_string(mods.size()) + " modifications\n");
    return kExitOk;
  }
  for (const std::string& line : lint.problems()) out.write(line + "\n");
  return kExitFailure;
}

}  // namespace pxchem
