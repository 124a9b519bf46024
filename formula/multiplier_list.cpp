// formula_to_multiplier_list: one count per element of the formula element list.
#include "chemconfig/element_table.h"
#include "chemistry/state.h"
#include "common/fatal_error.h"
#include "formula/formula.h"
#include "formula/multiplier_walk.h"

const char* element_file_name = "";

int* formula_to_multiplier_list(const char* formula) {
  formula_index::SymbolIndex& index = formula_index::current_symbol_index();
  const FormulaElementList& formula_elements = chemistry_state::st().formula_elements;
  const int count = formula_elements.count > 0 ? formula_elements.count : 0;
  int* list = static_cast<int*>(checked_calloc(
      static_cast<int>(static_cast<size_t>(count) * sizeof(int)), "formula_to_multiplier_list"));
  // Over a built chemistry a refused count ends the reading, not the process: the list goes
  // with it.
  struct CRelease {
    int* list;
    ~CRelease() { checked_free(list, "formula_to_multiplier_list"); }
  } release{list};
  formula_index::walk_multipliers(
      index, formula,
      [list](int j, int value) { return !__builtin_add_overflow(list[j], value, &list[j]); },
      formula_index::CFatalFailures{formula});
  release.list = nullptr;
  return list;
}
