// The near name of a "did you mean".
#include "chemistry/near_name.h"

#include <algorithm>
#include <cctype>

namespace ptx {

namespace {

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Edits between a and b: letters added, dropped or changed, and two neighbours swapped.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string near_name(const std::string& name, const std::vector<std::string>& names) {
  const std::string lower = lower_case(name);
  for (const std::string& candidate : names) {
    if (lower_case(candidate) == lower) return candidate;
  }
  const size_t most = name.size() >= 4 ? 2 : name.size() >= 2 ? 1 : 0;
  std::string best;
  size_t best_distance = most + 1;
  for (const std::string& candidate : names) {
    // The lengths' difference is a floor on the edits, so a name far longer or shorter than
    // every candidate (a pasted line, say) costs no table at all.
    const size_t gap = name.size() > candidate.size() ? name.size() - candidate.size()
                                                       : candidate.size() - name.size();
    if (gap >= best_distance) continue;
    const size_t d = edit_distance(name, candidate);
    if (d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace ptx
