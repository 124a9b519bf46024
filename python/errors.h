// The Python side of the module's values: the exception classes and the record types
// (namedtuples) that ptxcommon/__init__.py defines and hands to the extension once, at import,
// and the helpers that raise the exceptions with their fields.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

#include "chemistry/chemistry.h"
#include "peptide/peptide.h"

namespace ptxpy {

namespace py = pybind11;

// The classes of ptxcommon/__init__.py. Held for the life of the process (never released, so
// that nothing is torn down after the interpreter).
struct PythonTypes {
  py::object error, peptide_error, configuration_error, formula_error;
  py::object diagnostic, place, fragment, isotope_peak, residue, modification, site;
};
PythonTypes& types();
// Takes the classes from a dict of them (ptxcommon/__init__.py's _register call).
void register_types(const py::dict& classes);

// The character index in a UTF-8 text of the byte at offset (Python counts characters).
size_t char_offset(const char* text, size_t length, size_t offset);

// The severity's name as the module shows it: "fatal", "document-error", "warning", "refusal".
const char* severity_name(ptx::Severity severity);
py::object diagnostic_object(const ptx::Diagnostic& d);
py::list diagnostic_list(const std::vector<ptx::Diagnostic>& list);

// A refused sequence, as the PeptideError it raises (index: its place in a batch, -1 for none).
py::object peptide_error_object(const PeptideError& error, const char* text, size_t length,
                                long long index);
// A refused formula as a FormulaError; offset < 0 for none.
py::object formula_error_object(const std::string& message, long long offset,
                                const std::string& formula, long long index);

// Raises the exception object (an instance of one of the classes above).
[[noreturn]] void raise(const py::object& exception);
[[noreturn]] void raise_configuration_error(const std::string& message,
                                            const std::vector<ptx::Diagnostic>& diagnostics);

}  // namespace ptxpy
