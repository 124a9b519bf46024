// The formula module's index over the symbols of the formula element list: resolves a symbol
// without scanning the table. Internal to the formula module. It earns its keep: with it
// formula_mass_bench weighed a composition in 61 ns, with a std::unordered_map of the symbols
// in 117 ns.
//
// The index is built for one formula element list (its symbols array, count and mass arrays),
// and rebuilt whenever the list names other arrays or another count (a new build of the table).
// swap_element_data moves the data of two elements but leaves the symbols where they are, so
// the index stays valid across swaps. A symbol defined at several positions resolves to all of
// them, in table order. Null symbols, empty ones and symbols with characters other than
// letters never match a formula term, so the index leaves them out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chemconfig/element_table.h"
#include "chemistry/state.h"
#include "formula/term_cursor.h"

namespace formula_index {

constexpr uint64_t kSlotHash = 0x9E3779B97F4A7C15ull;

struct SymbolIndex {
  // What the index was built for.
  char** symbols = nullptr;
  int count = 0;
  const double* monoisotopic_mass = nullptr;
  const double* average_mass = nullptr;
  // Whether every value of those mass arrays was finite when the index was built. The library
  // changes them only by a new build or by exchanging values between elements
  // (swap_element_data), which keeps this.
  bool monoisotopic_finite = false;
  bool average_finite = false;
  // Symbols of one or two letters, as element symbols are, by their letters directly: each
  // letter by its low six bits (unique among letters; 0 for no second letter). The entry is the
  // first table position with that symbol plus 1, 0 for none. It earns its keep: with it
  // formula_mass_bench weighs a composition in 61 ns, with the hashed slots alone in 75 ns.
  static constexpr int kShortEntries = 64 * 64;
  static uint64_t short_slot(uint64_t key) { return (key & 63) | ((key >> 2) & (63 << 6)); }
  int* short_first = nullptr;
  // Longer symbols, by open addressing: key 0 marks a free slot; first is the first table
  // position with that symbol. next[j] is the next position after j with the same symbol, or
  // -1, for symbols of any length.
  struct Slot {
    uint64_t key;
    int first;
  };
  Slot* slots = nullptr;
  uint64_t mask = 0;
  int shift = 64;
  int* next = nullptr;
  // Scratch for the mass route of the process state, all 0 between calls: one count per
  // position, and one bit per position (in words of 64) for the positions one call has written.
  // A value build's state is read from several threads: its weighing uses scratch of its own.
  int* scratch_count = nullptr;
  uint64_t* scratch_touched = nullptr;
  int touched_words = 0;

  // The slot where the search for key starts.
  uint64_t home_slot(uint64_t key) const { return (key * kSlotHash) >> shift; }

  // The first table position whose symbol is the run of n letters with this key, or -1.
  int find(const char* run, size_t n, uint64_t key) const {
    if (n <= 2) return short_first[short_slot(key)] - 1;
    return find_long(run, n, key);
  }
  int find_long(const char* run, size_t n, uint64_t key) const {
    for (uint64_t s = home_slot(key);; s = (s + 1) & mask) {
      const Slot& slot = slots[s];
      if (slot.key == key &&
          ((key & formula_text::kLongKeyBit) == 0 || same_symbol(slot.first, run, n))) {
        return slot.first;
      }
      if (slot.key == 0) return -1;
    }
  }
  // Whether the symbol at position j is the run of n letters.
  bool same_symbol(int j, const char* run, size_t n) const;

  // Whether the index was built for the formula element list as it is now.
  bool current(const FormulaElementList& list) const {
    return slots != nullptr && symbols == list.symbols && count == list.count &&
           monoisotopic_mass == list.monoisotopic_mass && average_mass == list.average_mass;
  }
};

// Whether every one of the count values is finite.
bool values_all_finite(const double* values, int count);

// Builds the state's index for its formula element list as it is now.
SymbolIndex& rebuild_symbol_index(chemistry_state::ChemistryState& state);

// The index for the calling thread's formula element list, rebuilt first when the list has
// changed.
inline SymbolIndex& current_symbol_index() {
  chemistry_state::ChemistryState& state = chemistry_state::st();
  SymbolIndex& index = state.symbol_index;
  return index.current(state.formula_elements) ? index : rebuild_symbol_index(state);
}

}  // namespace formula_index
