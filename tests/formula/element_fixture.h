// A formula element list installed directly, for tests that need no configuration file: the
// table is published to formula_elements and marked loaded, as ensure_elements_loaded leaves it.
#pragma once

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
  explicit CTestElementTable(const std::vector<TestElement>& elements) {
    for (const TestElement& e : elements) {
      names_.push_back(e.symbol);
      mono_.push_back(e.mono);
      average_.push_back(e.average);
    }
    for (std::string& n : names_) symbols_.push_back(&n[0]);
  }
  // Makes this table the formula element list.
  void publish() {
    formula_elements = FormulaElementList{};
    formula_elements.count = static_cast<int>(names_.size());
    formula_elements.symbols = symbols_.empty() ? nullptr : symbols_.data();
    formula_elements.monoisotopic_mass = mono_.empty() ? nullptr : mono_.data();
    formula_elements.average_mass = average_.empty() ? nullptr : average_.data();
    elements_loaded = 1;
  }
  int position(const std::string& symbol) const {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == symbol) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<double>& mono() { return mono_; }
  char** symbols() { return symbols_.data(); }

 private:
  std::vector<std::string> names_;
  std::vector<char*> symbols_;
  std::vector<double> mono_;
  std::vector<double> average_;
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
