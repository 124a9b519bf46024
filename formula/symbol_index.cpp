// The symbol index of the formula module.
#include "formula/symbol_index.h"

#include <cstdio>
#include <cstring>

#include "common/fatal_error.h"

namespace formula_index {

namespace {

constexpr const char* kIndexTag = "formula symbol index";

// The key of a table symbol, or 0 when no formula term can ever name it.
uint64_t key_of_table_symbol(const char* symbol) {
  if (symbol == nullptr || symbol[0] == '\0') return 0;
  const formula_text::CTermCursor cursor(symbol);
  if (symbol[cursor.length()] != '\0') return 0;  // not letters only
  return cursor.key();
}

template <typename T>
T* allocate(size_t entries) {
  const size_t bytes = entries * sizeof(T);
  if (bytes > static_cast<size_t>(INT32_MAX)) {
    fatal_error(format_error_message(
        "\nThe element table is too large for the formula symbol index (%zu entries).", entries));
  }
  return static_cast<T*>(checked_calloc(static_cast<int>(bytes), kIndexTag));
}

// A double is not finite when its exponent bits are all set; adding one unit of the exponent
// to the masked exponent carries into bit 63 exactly then.
bool all_finite(const double* values, int count) {
  if (values == nullptr) return true;  // no values: nothing to weigh with
  constexpr uint64_t kExponent = 0x7FF0000000000000ull;
  constexpr uint64_t kExponentUnit = 0x0010000000000000ull;
  uint64_t carry = 0;
  for (int i = 0; i < count; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    carry |= (bits & kExponent) + kExponentUnit;
  }
  return (carry >> 63) == 0;
}

void release(SymbolIndex& index) {
  checked_free(index.short_first, kIndexTag);
  checked_free(index.slots, kIndexTag);
  checked_free(index.next, kIndexTag);
  checked_free(index.scratch_count, kIndexTag);
  checked_free(index.scratch_touched, kIndexTag);
}

// Enters every position with a symbol a term can name; positions of one symbol are chained in
// table order.
void fill_slots(SymbolIndex& index, char** symbols, size_t positions, size_t slots) {
  int* last = allocate<int>(slots);  // the last position seen per slot
  for (size_t j = 0; j < positions; ++j) {
    index.next[j] = -1;
    const uint64_t key = symbols != nullptr ? key_of_table_symbol(symbols[j]) : 0;
    if (key == 0) continue;
    if (key <= 0xFFFF) {  // one or two letters
      int& first = index.short_first[SymbolIndex::short_slot(key)];
      if (first == 0) {
        first = static_cast<int>(j) + 1;
      } else {
        int k = first - 1;
        while (index.next[k] >= 0) k = index.next[k];
        index.next[k] = static_cast<int>(j);
      }
      continue;
    }
    for (uint64_t s = index.home_slot(key);; s = (s + 1) & index.mask) {
      SymbolIndex::Slot& slot = index.slots[s];
      if (slot.key == 0) {
        slot.key = key;
        slot.first = static_cast<int>(j);
        last[s] = static_cast<int>(j);
        break;
      }
      if (slot.key == key && ((key & formula_text::kLongKeyBit) == 0 ||
                              std::strcmp(symbols[slot.first], symbols[j]) == 0)) {
        index.next[last[s]] = static_cast<int>(j);
        last[s] = static_cast<int>(j);
        break;
      }
    }
  }
  checked_free(last, kIndexTag);
}

}  // namespace

bool SymbolIndex::same_symbol(int j, const char* run, size_t n) const {
  const char* symbol = symbols[j];
  return std::strncmp(symbol, run, n) == 0 && symbol[n] == '\0';
}

SymbolIndex& rebuild_symbol_index(chemistry_state::ChemistryState& state) {
  SymbolIndex& index = state.symbol_index;
  const FormulaElementList& formula_elements = state.formula_elements;
  release(index);
  index = SymbolIndex();
  const int count = formula_elements.count > 0 ? formula_elements.count : 0;
  const size_t positions = static_cast<size_t>(count);

  size_t slots = 8;
  int bits = 3;
  while (slots < 2 * positions) {
    slots *= 2;
    ++bits;
  }
  index.mask = slots - 1;
  index.shift = 64 - bits;
  index.slots = allocate<SymbolIndex::Slot>(slots);
  index.short_first = allocate<int>(SymbolIndex::kShortEntries);
  // One extra entry keeps every array non-null for an empty table.
  index.next = allocate<int>(positions + 1);
  index.scratch_count = allocate<int>(positions + 1);
  index.touched_words = static_cast<int>((positions + 63) / 64);
  index.scratch_touched = allocate<uint64_t>(static_cast<size_t>(index.touched_words) + 1);
  fill_slots(index, formula_elements.symbols, positions, slots);

  index.symbols = formula_elements.symbols;
  index.count = formula_elements.count;
  index.monoisotopic_mass = formula_elements.monoisotopic_mass;
  index.average_mass = formula_elements.average_mass;
  index.monoisotopic_finite = all_finite(formula_elements.monoisotopic_mass, count);
  index.average_finite = all_finite(formula_elements.average_mass, count);
  return index;
}

bool values_all_finite(const double* values, int count) { return all_finite(values, count); }

}  // namespace formula_index

// The process's index.
namespace chemistry_state::process {
formula_index::SymbolIndex symbol_index;
}
