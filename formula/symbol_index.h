// The formula module's index over the symbols of the formula element list: resolves a symbol
// without scanning the table. Internal to the formula module. It earns its keep: with it
// formula_mass_bench weighs a composition in 61 ns, with a std::unordered_map of the symbols
// in 117 ns.
//
// The index is built for one symbols array and count, and rebuilt whenever the formula element
// list names another array or count (a new build of the table). swap_element_data moves the
// data of two elements but leaves the symbols where they are, so the index stays valid across
// swaps. A symbol defined at several positions resolves to all of them, in table order. Null
// symbols, empty ones and symbols with characters other than letters never match a formula
// term, so the index leaves them out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/term_reader.h"

namespace formula_index {

constexpr uint64_t kLongKeyBit = uint64_t{1} << 63;
constexpr uint64_t kSlotHash = 0x9E3779B97F4A7C15ull;

// The key of a run of letters: up to 8 letters packed into the bytes of the key (exact, as
// letters are never 0), longer runs hashed with bit 63 set (letters never set it when packed).
uint64_t long_key(const char* run, size_t length);

// Scans the letters at p, moving p past them; returns their number and sets key.
inline size_t scan_symbol(const char*& p, uint64_t& key) {
  const char* start = p;
  uint64_t packed = 0;
  size_t n = 0;
  while (formula_text::is_letter(*p)) {
    if (n < 8) packed |= static_cast<uint64_t>(static_cast<unsigned char>(*p)) << (8 * n);
    ++n;
    ++p;
  }
  key = n <= 8 ? packed : long_key(start, n);
  return n;
}

struct SymbolIndex {
  // What the index was built for.
  char** symbols = nullptr;
  int count = 0;
  // Open addressing: key 0 marks a free slot; first is the first table position with that
  // symbol. next[j] is the next position after j with the same symbol, or -1.
  struct Slot {
    uint64_t key;
    int first;
  };
  Slot* slots = nullptr;
  uint64_t mask = 0;
  int shift = 64;
  int* next = nullptr;
  // Scratch for the mass route: one count and one mark per position, all 0 between calls, and
  // the list of positions one call has written.
  int* scratch_count = nullptr;
  unsigned char* scratch_mark = nullptr;
  int* scratch_touched = nullptr;

  // The slot where the search for key starts.
  uint64_t home_slot(uint64_t key) const { return (key * kSlotHash) >> shift; }

  // The first table position whose symbol is the run of n letters with this key, or -1.
  int find(const char* run, size_t n, uint64_t key) const {
    for (uint64_t s = home_slot(key);; s = (s + 1) & mask) {
      const Slot& slot = slots[s];
      if (slot.key == key && ((key & kLongKeyBit) == 0 || same_symbol(slot.first, run, n))) {
        return slot.first;
      }
      if (slot.key == 0) return -1;
    }
  }
  // Whether the symbol at position j is the run of n letters.
  bool same_symbol(int j, const char* run, size_t n) const;
};

// The index for the current formula element list, rebuilt first when the list has changed.
SymbolIndex& current_symbol_index();

}  // namespace formula_index
