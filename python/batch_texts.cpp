/*
 * Turns a Python batch argument into pointer-and-length pairs that can be read without the GIL.
 * The constructor takes one of three paths: object arrays and ordinary sequences go item by item
 * through add_str, which borrows a str's UTF-8 buffer and keeps a reference in held_, while
 * fixed-width NumPy text is packed into bytes_. The pairs in texts_ point into one or the other,
 * so neither may change while they are in use. Construction and destruction both need the GIL.
 */
#include "batch_texts.h"

#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>

namespace ptxpy {

namespace {

// One code point as UTF-8 (a lone surrogate too: the library refuses it as it refuses any
// byte that is no residue letter).
void append_utf8(std::string& out, uint32_t c) {
  // The lead byte tells how many bytes follow, and each of those carries six bits. U+00E9 takes
  // the second branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give 0xA9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

BatchTexts::~BatchTexts() {
  // Destroyed with the GIL held, as every batch call holds it again before it returns.
  for (PyObject* o : held_) Py_DECREF(o);
}

void BatchTexts::add_str(const py::handle& item, size_t index) {
  if (!PyUnicode_Check(item.ptr())) {
    throw py::type_error("item " + std::to_string(index) + " is " +
                         std::string(Py_TYPE(item.ptr())->tp_name) + ", not str");
  }
  Py_ssize_t n = 0;
  // The buffer belongs to the str and lasts only as long as it does, so the reference taken below
  // is what keeps the pointer valid. A str without a UTF-8 form, such as one holding a lone
  // surrogate, raises here.
  const char* s = PyUnicode_AsUTF8AndSize(item.ptr(), &n);
  if (s == nullptr) throw py::error_already_set();
  Py_INCREF(item.ptr());
  held_.push_back(item.ptr());
  texts_.emplace_back(s, static_cast<size_t>(n));
}

BatchTexts::BatchTexts(const py::handle& items) {
  if (PyUnicode_Check(items.ptr()) || PyBytes_Check(items.ptr())) {
    throw py::type_error("a batch takes a sequence of str, not a single text");
  }
  if (py::isinstance<py::array>(items)) {
    py::array a = py::reinterpret_borrow<py::array>(items);
    if (a.ndim() != 1) throw py::type_error("a batch array must be one-dimensional");
    const char kind = a.dtype().kind();
    const size_t n = static_cast<size_t>(a.shape(0));
    if (kind == 'O') {
      texts_.reserve(n);
      held_.reserve(n);
      for (size_t i = 0; i < n; ++i) {
        py::object item = a.attr("__getitem__")(i);
        add_str(item, i);
      }
      return;
    }
    if (kind != 'U' && kind != 'S') {
      throw py::type_error("a batch array must hold str (dtype U, S or object)");
    }
    // A contiguous copy: fixed-width items, padded with NULs that are not part of the text.
    py::array c = py::module_::import("numpy").attr("ascontiguousarray")(a);
    const size_t width = static_cast<size_t>(c.itemsize());
    const char* base = static_cast<const char*>(c.data());
    // Offsets are gathered instead of pointers because bytes_ can reallocate while it grows. For
    // the S2 items AB and C, bytes_ becomes ABC and starts becomes 0, 2, 3, which gives the
    // lengths 2 and 1.
    std::vector<size_t> starts;
    starts.reserve(n + 1);
    starts.push_back(0);
    if (kind == 'S') {
      bytes_.reserve(n * width);
      for (size_t i = 0; i < n; ++i) {
        const char* item = base + i * width;
        size_t len = width;
        while (len > 0 && item[len - 1] == '\0') --len;
        bytes_.append(item, len);
        starts.push_back(bytes_.size());
      }
    } else {
      const size_t chars = width / 4;
      bytes_.reserve(n * chars);
      for (size_t i = 0; i < n; ++i) {
        const char* item = base + i * width;
        size_t len = chars;
        uint32_t c32 = 0;
        while (len > 0) {
          std::memcpy(&c32, item + (len - 1) * 4, 4);
          if (c32 != 0) break;
          --len;
        }
        for (size_t k = 0; k < len; ++k) {
          std::memcpy(&c32, item + k * 4, 4);
          append_utf8(bytes_, c32);
        }
        starts.push_back(bytes_.size());
      }
    }
    // bytes_ is complete: it moves no more.
    texts_.reserve(n);
    for (size_t i = 0; i < n; ++i) texts_.emplace_back(bytes_.data() + starts[i], starts[i + 1] - starts[i]);
    return;
  }
  PyObject* fast = PySequence_Fast(items.ptr(), "a batch takes a sequence of str");
  if (fast == nullptr) throw py::error_already_set();
  // PySequence_Fast hands back a list or tuple itself and copies another iterable into a new list.
  // Its items are borrowed references, so this owner must live until add_str has taken its own.
  py::object list = py::reinterpret_steal<py::object>(fast);
  const Py_ssize_t n = PySequence_Fast_GET_SIZE(fast);
  texts_.reserve(static_cast<size_t>(n));
  held_.reserve(static_cast<size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    add_str(py::handle(PySequence_Fast_GET_ITEM(fast, i)), static_cast<size_t>(i));
  }
}

}  // namespace ptxpy
