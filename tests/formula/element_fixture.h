// A formula element list installed directly, for tests that need no configuration file: the
// table is published to formula_elements and marked loaded, as ensure_elements_loaded leaves it.
// The formula module knows a table by its arrays (the library's builds never reuse them), so
// every table's arrays stay allocated for the rest of the process: a later table never gets the
// addresses of an earlier one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chemconfig/element_table.h"

namespace ptxtest {

struct TestElement {
  std::string symbol;
  double mono;
  double average;
};

class CTestElementTable {
 public:
  explicit CTestElementTable(const std::vector<TestElement>& elements) : a_(new_arrays()) {
    for (const TestElement& e : elements) {
      a_.names.push_back(e.symbol);
      a_.mono.push_back(e.mono);
      a_.average.push_back(e.average);
    }
    for (std::string& n : a_.names) a_.symbols.push_back(&n[0]);
  }
  CTestElementTable(const CTestElementTable&) = delete;
  CTestElementTable& operator=(const CTestElementTable&) = delete;

  // Makes this table the formula element list.
  void publish() {
    formula_elements = FormulaElementList{};
    formula_elements.count = static_cast<int>(a_.names.size());
    formula_elements.symbols = a_.symbols.empty() ? nullptr : a_.symbols.data();
    formula_elements.monoisotopic_mass = a_.mono.empty() ? nullptr : a_.mono.data();
    formula_elements.average_mass = a_.average.empty() ? nullptr : a_.average.data();
    elements_loaded = 1;
  }
  int position(const std::string& symbol) const {
    for (size_t i = 0; i < a_.names.size(); ++i) {
      if (a_.names[i] == symbol) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<double>& mono() { return a_.mono; }
  char** symbols() { return a_.symbols.data(); }

 private:
  struct Arrays {
    std::vector<std::string> names;
    std::vector<char*> symbols;
    std::vector<double> mono;
    std::vector<double> average;
  };
  static Arrays& new_arrays() {
    static std::vector<std::unique_ptr<Arrays>> all;
    all.push_back(std::make_unique<Arrays>());
    return *all.back();
  }
  Arrays& a_;
};

// C, H, N, O and S with their usual masses.
inline std::vector<TestElement> chnos() {
  return {{"C", 12.0, 12.0107358968},
          {"H", 1.0078250321, 1.0079407541},
          {"N", 14.0030740052, 14.0067430000},
          {"O", 15.9949146221, 15.9994049256},
          {"S", 31.9720710700, 32.0647874000}};
}

}  // namespace ptxtest
