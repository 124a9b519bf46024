/*
 * Builds Python records and exceptions from the library's values, using the classes that
 * register_types stores in the one object types() returns. The functions ending in _object only
 * make an object, so a batch call can collect errors without raising them; raise makes such an
 * object the current Python error and throws. Until register_types has run the class handles are
 * empty, so it must come before anything that builds a record or an error. Whatever touches Python
 * objects here needs the GIL.
 */
#include "errors.h"

namespace ptxpy {

PythonTypes& types() {
  static PythonTypes* held = new PythonTypes();
  return *held;
}

void register_types(const py::dict& classes) {
  PythonTypes& t = types();
  // A class missing from the dict raises KeyError, and the fields after it stay as they were.
  t.error = classes["Error"];
  t.peptide_error = classes["PeptideError"];
  t.configuration_error = classes["ConfigurationError"];
  t.formula_error = classes["FormulaError"];
  t.diagnostic = classes["Diagnostic"];
  t.place = classes["Place"];
  t.fragment = classes["Fragment"];
  t.isotope_peak = classes["IsotopePeak"];
  t.residue = classes["Residue"];
  t.modification = classes["Modification"];
  t.site = classes["ModificationSite"];
}

size_t char_offset(const char* text, size_t length, size_t offset) {
  size_t chars = 0;
  // Counts the bytes before offset that begin a character, passing over continuation bytes
  // (10xxxxxx). With a two-byte é in front of an A, byte offset 2 gives character 1. An offset
  // past the end gives the length of the whole text in characters.
  for (size_t k = 0; k < offset && k < length; ++k) {
    if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

const char* severity_name(ptx::Severity severity) {
  switch (severity) {
    case ptx::Severity::kFatal: return "fatal";
    case ptx::Severity::kDocumentError: return "document-error";
    case ptx::Severity::kWarning: return "warning";
    case ptx::Severity::kRefusal: return "refusal";
  }
  // Reached only by a value outside the enumeration.
  return "fatal";
}

namespace {

// Text from the library, which is UTF-8 or bytes as written in a file: undecodable bytes are
// kept as surrogate escapes rather than failing.
py::str text(const std::string& s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape");
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

}  // namespace

py::object diagnostic_object(const ptx::Diagnostic& d) {
  const PythonTypes& t = types();
  // The fields go in by position, so their order here must match the order in which the Python
  // record types declare them.
  py::object place = t.place(text(d.place.section), d.place.index, text(d.place.id),
                             text(d.place.attribute), d.place.line, text(d.place.text));
  return t.diagnostic(severity_name(d.severity), text(d.code), place, text(d.message),
                      d.every_selection);
}

py::list diagnostic_list(const std::vector<ptx::Diagnostic>& list) {
  py::list out;
  for (const ptx::Diagnostic& d : list) out.append(diagnostic_object(d));
  return out;
}

py::object peptide_error_object(const PeptideError& error, const char* s, size_t length,
                                long long index) {
  using namespace pybind11::literals;
  py::object sequence = py::none();
  // A sequence is named in the message only when it is short enough to read.
  if (length <= 200) sequence = text(std::string(s, length));
  return types().peptide_error(text(error.message), "status"_a = error.status,
                               "offset"_a = char_offset(s, length, error.offset),
                               "index"_a = index < 0 ? py::object(py::none()) : py::int_(index),
                               "sequence"_a = sequence);
}

py::object formula_error_object(const std::string& message, long long offset,
                                const std::string& formula, long long index) {
  using namespace pybind11::literals;
  py::object shown = py::none();
  if (formula.size() <= 200) shown = text(formula);
  // The library's words quote what it read; of a long formula, only its start.
  std::string said = message;
  // The size quoted is the formula's, not the message's. The cut at 300 bytes may fall inside a
  // multi-byte character; text() then keeps the stray bytes as surrogate escapes instead of
  // failing.
  if (said.size() > 400) said = said.substr(0, 300) + "... (" + std::to_string(formula.size()) + " bytes in all)";
  return types().formula_error(
      text(said),
      "offset"_a = offset < 0 ? py::object(py::none())
                              : py::int_(char_offset(formula.data(), formula.size(),
                                                     static_cast<size_t>(offset))),
      "formula"_a = shown,
      "index"_a = index < 0 ? py::object(py::none()) : py::int_(index));
}

void raise(const py::object& exception) {
  // The type is passed beside the instance because PyErr_SetObject takes both. The
  // error_already_set thrown next picks up the pending error, and pybind11 restores it when the
  // exception leaves the bound function.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
  throw py::error_already_set();
}

void raise_configuration_error(const std::string& message,
                               const std::vector<ptx::Diagnostic>& diagnostics) {
  using namespace pybind11::literals;
  raise(types().configuration_error(text(message), "diagnostics"_a = diagnostic_list(diagnostics)));
}

}  // namespace ptxpy
