// The texts of a batch call, copied out of their Python objects while the GIL is held so that
// the work can run without it: any sequence of str, or a one-dimensional NumPy array of str
// (dtype U), bytes (dtype S) or objects that are str.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ptxpy {

namespace py = pybind11;

class BatchTexts {
 public:
  // Raises TypeError for anything else (a lone str, an item that is not a str), naming the item.
  explicit BatchTexts(const py::handle& items);

  size_t size() const { return starts_.size() - 1; }
  const char* data(size_t i) const { return bytes_.data() + starts_[i]; }
  size_t length(size_t i) const { return starts_[i + 1] - starts_[i]; }

 private:
  void add(const char* text, size_t length);
  void add_str(const py::handle& item, size_t index);

  std::string bytes_;            // every text, UTF-8, one after the other
  std::vector<size_t> starts_;  // text i is bytes_[starts_[i], starts_[i + 1])
};

}  // namespace ptxpy
