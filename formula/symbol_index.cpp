// The symbol index of the formula module.
#include "formula/symbol_index.h"

#include <cstdio>
#include <cstring>

#include "chemconfig/element_table.h"
#include "common/fatal_error.h"

namespace formula_index {

namespace {

constexpr const char* kIndexTag = "formula symbol index";

SymbolIndex g_index;

// The key of a table symbol, or 0 when no formula term can ever name it.
uint64_t key_of_table_symbol(const char* symbol, size_t* length) {
  if (symbol == nullptr || symbol[0] == '\0') return 0;
  const char* p = symbol;
  uint64_t key = 0;
  size_t n = scan_symbol(p, key);
  if (*p != '\0') return 0;  // not letters only
  *length = n;
  return key;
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

void rebuild(SymbolIndex& index) {
  checked_free(index.slots, kIndexTag);
  checked_free(index.next, kIndexTag);
  checked_free(index.scratch_count, kIndexTag);
  checked_free(index.scratch_mark, kIndexTag);
  checked_free(index.scratch_touched, kIndexTag);

  const int count = formula_elements.count > 0 ? formula_elements.count : 0;
  char** symbols = formula_elements.symbols;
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
  // One extra entry keeps every array non-null for an empty table.
  index.next = allocate<int>(positions + 1);
  index.scratch_count = allocate<int>(positions + 1);
  index.scratch_mark = allocate<unsigned char>(positions + 1);
  index.scratch_touched = allocate<int>(positions + 1);

  // The last position seen per slot, to append to the chain in table order.
  int* last = allocate<int>(slots);
  for (size_t j = 0; j < positions; ++j) {
    index.next[j] = -1;
    size_t length = 0;
    const uint64_t key = symbols != nullptr ? key_of_table_symbol(symbols[j], &length) : 0;
    if (key == 0) continue;
    for (uint64_t s = index.home_slot(key);; s = (s + 1) & index.mask) {
      SymbolIndex::Slot& slot = index.slots[s];
      if (slot.key == 0) {
        slot.key = key;
        slot.first = static_cast<int>(j);
        last[s] = static_cast<int>(j);
        break;
      }
      if (slot.key == key &&
          ((key & kLongKeyBit) == 0 || std::strcmp(symbols[slot.first], symbols[j]) == 0)) {
        index.next[last[s]] = static_cast<int>(j);
        last[s] = static_cast<int>(j);
        break;
      }
    }
  }
  checked_free(last, kIndexTag);

  index.symbols = symbols;
  index.count = formula_elements.count;
}

}  // namespace

uint64_t long_key(const char* run, size_t length) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(run[i]);
    h *= 1099511628211ull;
  }
  return h | kLongKeyBit;
}

bool SymbolIndex::same_symbol(int j, const char* run, size_t n) const {
  const char* symbol = symbols[j];
  return std::strncmp(symbol, run, n) == 0 && symbol[n] == '\0';
}

SymbolIndex& current_symbol_index() {
  if (g_index.slots == nullptr || g_index.symbols != formula_elements.symbols ||
      g_index.count != formula_elements.count) {
    rebuild(g_index);
  }
  return g_index;
}

}  // namespace formula_index
