// The texts of a batch call, copied out of their Python objects while the GIL is held so that
// the work can run without it: any sequence of str, or a one-dimensional NumPy array of str
// (dtype U), bytes (dtype S) or objects that are str.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ptxpy {

namespace py = pybind11;

class BatchTexts {
 public:
  // Raises TypeError for anything else (a lone str, an item that is not a str), naming the item.
  explicit BatchTexts(const py::handle& items);

  ~BatchTexts();
  BatchTexts(const BatchTexts&) = delete;
  BatchTexts& operator=(const BatchTexts&) = delete;

  size_t size() const { return texts_.size(); }
  const char* data(size_t i) const { return texts_[i].first; }
  size_t length(size_t i) const { return texts_[i].second; }

 private:
  void add_str(const py::handle& item, size_t index);

  // Each text as UTF-8: in a str's own buffer (the str held, so that it outlives the call even
  // when the caller's list changes meanwhile: a str never changes) or in bytes_.
  std::vector<std::pair<const char*, size_t>> texts_;
  std::vector<PyObject*> held_;  // the strs texts_ points into, one reference each (GIL to drop)
  std::string bytes_;            // the texts of a NumPy str or bytes array, one after the other
};

}  // namespace ptxpy
