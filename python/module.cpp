// The extension _ptxcommon: the library's chemistry as a value (ptx::Configuration,
// ptx::Chemistry) for Python. Every call goes through the value API and the library's readers
// that report faults as values, so no input reaches a path that ends the process; batch calls
// copy their texts and run without the GIL. ptxcommon/__init__.py wraps it: the exception
// classes and record types are its own and are handed to the extension at import.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <stdexcept>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chemistry/chemistry.h"
#include "chemistry/formula_problem.h"
#include "common/version.h"
#include "peptide/isotope_pattern.h"
#include "peptide/peptide.h"
#include "batch_texts.h"
#include "errors.h"

namespace ptxpy {

namespace {

using namespace pybind11::literals;

// The highest charge state taken, as pxchem takes it.
constexpr int kMaxCharge = 1000000;

// Takes a long long so that a value too large for int is still compared and quoted as given. After
// the check the narrowing to int loses nothing, as the bound is far below the int range.
int checked_charge(long long z) {
  if (z < 1 || z > kMaxCharge) {
    throw py::value_error("charge " + std::to_string(z) + " is not from 1 to " +
                          std::to_string(kMaxCharge));
  }
  return static_cast<int>(z);
}

// Copies the text with its explicit length, so NUL characters inside it survive and callers can
// detect them. A str with a lone surrogate has no UTF-8 form and raises.
std::string utf8(const py::str& s) {
  Py_ssize_t n = 0;
  const char* p = PyUnicode_AsUTF8AndSize(s.ptr(), &n);
  if (p == nullptr) throw py::error_already_set();
  return std::string(p, static_cast<size_t>(n));
}

// ---- Configuration ----------------------------------------------------------------------------

struct PyConfiguration {
  // Shared with each PyChemistry made from it, so a chemistry can still name its configuration
  // after the Python configuration object is gone.
  std::shared_ptr<const ptx::Configuration> configuration;
};

PyConfiguration configuration_of(ptx::ConfigurationResult read) {
  // The first diagnostic supplies the exception's message and the whole list goes along as its
  // field. The fixed wording covers a failed read that brought no diagnostics.
  if (!read.ok()) {
    raise_configuration_error(
        read.diagnostics.empty() ? "the configuration cannot be read" : read.diagnostics[0].message,
        read.diagnostics);
  }
  return PyConfiguration{read.configuration};
}

// The chemistry of a selection; a stop of the build or a refusal of the selection raises
// ConfigurationError with every finding.
std::shared_ptr<const ptx::Chemistry> build(const ptx::Configuration& configuration,
                                            const ptx::Selection& selection,
                                            std::vector<ptx::Diagnostic>* notes) {
  // Declared outside the block so that the result outlives the released GIL. Diagnostics become
  // Python objects only after the block, when the GIL is held again.
  ptx::ChemistryResult built;
  {
    py::gil_scoped_release release;
    built = ptx::build_chemistry(configuration, selection);
  }
  // One finding above a warning is enough to raise, even if a chemistry was produced. The
  // exception takes its message from the first such finding, not from a warning that happens to
  // stand before it.
  for (const ptx::Diagnostic& d : built.diagnostics) {
    if (d.severity != ptx::Severity::kWarning) {
      raise_configuration_error(d.message, built.diagnostics);
    }
  }
  if (!built.ok()) raise_configuration_error("the chemistry cannot be built", built.diagnostics);
  // Only warnings can be left at this point, since anything graver has raised above. A caller that
  // has no use for them passes null.
  if (notes != nullptr) {
    for (const ptx::Diagnostic& d : built.diagnostics) notes->push_back(d);
  }
  return built.chemistry;
}

py::object optional_text(bool present, const std::string& s) {
  return present ? py::object(py::str(s)) : py::object(py::none());
}

// A NUL char stands for no value and becomes None; it is not shown as a one-character string.
py::object optional_char(char c) {
  return c != '\0' ? py::object(py::str(std::string(1, c))) : py::object(py::none());
}

// None keeps a definition that could not be weighed apart from one whose mass really is 0.
py::object optional_mass(bool weighed, double m) {
  return weighed ? py::object(py::float_(m)) : py::object(py::none());
}

py::list modification_list(const ptx::Chemistry& chemistry) {
  // The details are gathered as plain C++ values without the GIL, and the Python records are then
  // built from them with the GIL held.
  std::vector<ModificationDetails> details;
  {
    py::gil_scoped_release release;
    details = modification_details(chemistry);
  }
  const PythonTypes& t = types();
  py::list out;
  for (const ModificationDetails& d : details) {
    py::list sites;
    for (const ModificationSiteDetails& s : d.sites) {
      // A site is filled by position: residue, terminus, formula, ref, monoisotopic mass, average
      // mass. One weighed flag decides both masses, so they are either both numbers or both None.
      sites.append(t.site(optional_char(s.residue), optional_char(s.terminus),
                          optional_text(s.has_formula, s.formula), optional_text(!s.ref.empty(), s.ref),
                          optional_mass(s.weighed, s.mono), optional_mass(s.weighed, s.average)));
    }
    out.append(t.modification(
        "id"_a = optional_text(d.has_id, d.id), "formula"_a = optional_text(d.has_formula, d.formula),
        "mono"_a = optional_mass(d.weighed, d.mono), "average"_a = optional_mass(d.weighed, d.average),
        "weigh_error"_a = optional_text(!d.weigh_error.empty(), d.weigh_error),
        "type"_a = d.type, "cyclic"_a = d.cyclic, "sites"_a = py::tuple(sites),
        "labelling"_a = d.labelling,
        "label_element"_a = optional_text(d.labelling, d.label_element),
        "label_isotope"_a = optional_text(d.labelling, d.label_isotope), "silac"_a = d.silac,
        "as_written"_a = d.as_written));
  }
  return out;
}

// ---- Chemistry --------------------------------------------------------------------------------

struct PyChemistry {
  std::shared_ptr<const ptx::Configuration> configuration;
  std::shared_ptr<const ptx::Chemistry> chemistry;
  // Warnings of the build, kept so that the notes property can show them later. Graver findings do
  // not get this far, because build raises on them.
  std::vector<ptx::Diagnostic> notes;
  std::vector<ptx::ElementEntry> table;  // for the compact reading and the hints
  std::unique_ptr<ptx::CompactFormulaReader> compact;

  const ptx::Chemistry& chem() const { return *chemistry; }
};

std::unique_ptr<PyChemistry> make_chemistry(const PyConfiguration& configuration,
                                            std::vector<std::string> fixed,
                                            std::vector<std::string> variable,
                                            const std::string& mode,
                                            std::optional<std::string> program,
                                            const std::string& enzyme,
                                            const std::string& user_aa) {
  ptx::Selection selection;
  selection.fixed = std::move(fixed);
  selection.variable = std::move(variable);
  selection.mode = mode;
  selection.program = std::move(program);
  selection.enzyme = enzyme;
  selection.user_aa = user_aa;
  // The object is filled in a fixed order: the chemistry first, then the element table read out of
  // it, then the compact reader made from the finished table. If build raises, the half-filled
  // object is freed and Python receives no chemistry.
  auto c = std::make_unique<PyChemistry>();
  c->configuration = configuration.configuration;
  c->chemistry = build(*configuration.configuration, selection, &c->notes);
  // Entry i of the table is element i of the chemistry, so the compact reader and the hints know
  // the same symbols and masses as the selection that was built.
  for (int i = 0; i < c->chemistry->element_count(); ++i) {
    c->table.push_back({c->chemistry->element_symbol(i), c->chemistry->element_monoisotopic_mass(i)});
  }
  c->compact = std::make_unique<ptx::CompactFormulaReader>(c->table);
  return c;
}

// A formula as the library weighs it: the text itself when the library's grammar reads it whole
// over the chemistry's table, else (without a space, as pxchem reads it) its compact reading
// ("C6H12O6") in the library's form. Refused: the grammar's problem, with pxchem's words.
struct ReadFormula {
  // When ok is true, form holds text that formula_mass has already accepted for this chemistry.
  // When it is false, message is set, and offset is a byte position in the caller's text, or -1 if
  // no position is known.
  bool ok = false;
  std::string form;
  std::string message;
  long long offset = -1;
};

ReadFormula read_formula(const PyChemistry& c, const std::string& text) {
  ReadFormula r;
  if (text.empty()) {
    r.message = "the formula is empty";
    r.offset = 0;
    return r;
  }
  ptx::FormulaProblem problem;
  const size_t nul = text.find('\0');
  // The NUL case is settled before weighing, because c_str() would hide whatever follows the NUL.
  // The compact reading is not tried for it either.
  if (nul != std::string::npos) {
    // The library reads a formula up to its first NUL: the rest would be left out unseen.
    problem.kind = ptx::FormulaProblem::kReadInPart;
    problem.stop = nul;
    r.offset = static_cast<long long>(nul);
  } else {
    const ptx::FormulaMass weighed = ptx::formula_mass(c.chem(), text.c_str());
    if (weighed.ok) {
      r.ok = true;
      r.form = text;
      return r;
    }
    // formula_mass names an undefined element first, then a count out of range, then where
    // reading stops.
    if (weighed.message.rfind("the element table lacks", 0) == 0) {
      problem.kind = ptx::FormulaProblem::kUndefinedElement;
      // The symbol is the run of letters starting at the reported offset. If the offset points at
      // the X of Xx(2), end stops at the bracket and the symbol is Xx. The cast matters because
      // isalpha is undefined for negative char values.
      size_t end = weighed.offset;
      while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
      problem.symbol = text.substr(weighed.offset, end - weighed.offset);
      r.offset = static_cast<long long>(weighed.offset);
    } else if (ptx::count_problem(text.c_str()).kind != ptx::FormulaProblem::kNone) {
      // No offset is set for a count problem, so r.offset stays -1 and the Python exception gets
      // None for it.
      problem = ptx::count_problem(text.c_str());
    } else {
      problem.kind = ptx::FormulaProblem::kReadInPart;
      problem.stop = weighed.offset;
      r.offset = static_cast<long long>(weighed.offset);
    }
    // A count out of range is final. The other two problems may only mean that the text is in the
    // compact notation, so that reading gets its chance here unless the text has a space.
    if ((problem.kind == ptx::FormulaProblem::kReadInPart ||
         problem.kind == ptx::FormulaProblem::kUndefinedElement) &&
        text.find(' ') == std::string::npos) {
      const ptx::CompactFormula compact = c.compact->read(text.data(), text.size());
      // The compact reading is weighed as well before it is accepted. If either step fails, the
      // message below describes the problem found in the text as the caller wrote it, not in the
      // rewritten form.
      if (compact.ok && ptx::formula_mass(c.chem(), compact.formula.c_str()).ok) {
        r.ok = true;
        r.form = compact.formula;
        return r;
      }
    }
  }
  r.message = ptx::describe(problem, text.c_str()) +
              ptx::formula_hint(text.c_str(), text.size(), problem, c.table);
  return r;
}

// Returns the form the library can weigh, which may differ from the text given. The error carries
// the caller's own text, and the index -1 becomes None because no batch is involved.
std::string read_formula_or_raise(const PyChemistry& c, const py::str& formula) {
  const std::string text = utf8(formula);
  ReadFormula r = read_formula(c, text);
  if (!r.ok) raise(formula_error_object(r.message, r.offset, text, -1));
  return r.form;
}

// Reads one sequence or raises its PeptideError.
void read_or_raise(const PyChemistry& c, const std::string& text, Peptide* peptide) {
  const PeptideError error = read_peptide(c.chem(), text.data(), text.size(), peptide);
  if (!error.ok()) raise(peptide_error_object(error, text.data(), text.size(), -1));
}

// Weighs through peptide_mass without building a Peptide, which is enough when only the total is
// wanted. A refusal raises the same PeptideError that read_or_raise would build from that error.
double mass(const PyChemistry& c, const py::str& sequence, bool average) {
  const std::string text = utf8(sequence);
  double m = 0.0;
  const PeptideError error = peptide_mass(c.chem(), text.data(), text.size(), average, &m);
  if (!error.ok()) raise(peptide_error_object(error, text.data(), text.size(), -1));
  return m;
}

// errors= of a batch call: raise for the first bad item, or keep going (NaN or no rows there)
// and return the list of (index, error).
bool keep_going(const std::string& errors, const char* going_word) {
  if (errors == "raise") return false;
  // fragments_batch has no value to make NaN: it leaves the item's rows out, and takes the
  // word of the other batch calls for that too.
  if (errors == going_word || errors == "nan") return true;
  throw py::value_error("errors='" + errors + "': takes 'raise' or '" + going_word + "'");
}

// A plain C++ record, so failures can be collected while the GIL is released. batch_result turns
// them into Python exceptions afterwards, taking each text from BatchTexts by this index.
struct BatchError {
  size_t index;
  PeptideError error;
};

py::object batch_result(py::object values, const std::vector<BatchError>& failed,
                        const BatchTexts& texts, bool going) {
  // In raise mode the loops stop at their first failure, so failed holds at most one entry. An
  // empty list means that the values are complete and are returned alone.
  if (!going) {
    if (!failed.empty()) {
      const BatchError& e = failed.front();
      raise(peptide_error_object(e.error, texts.data(e.index), texts.length(e.index),
                                 static_cast<long long>(e.index)));
    }
    return values;
  }
  // In the going mode the result is a pair even when nothing failed; the second part is then an
  // empty list. The exceptions in it are built but not raised.
  py::list errors;
  for (const BatchError& e : failed) {
    errors.append(py::make_tuple(e.index, peptide_error_object(e.error, texts.data(e.index),
                                                               texts.length(e.index),
                                                               static_cast<long long>(e.index))));
  }
  return py::make_tuple(values, errors);
}

// The charges of mzs: one for all, or one per sequence.
std::vector<int> batch_charges(const py::object& charge, size_t n) {
  std::vector<int> charges;
  // A single int is returned as a vector of one, which masses reads as the charge for the whole
  // batch. It is not repeated n times.
  if (py::isinstance<py::int_>(charge)) {
    charges.assign(1, checked_charge(charge.cast<long long>()));
    return charges;
  }
  // Whole numbers only: a float array is not cast (2.5 is no charge).
  py::array given = py::module_::import("numpy").attr("asarray")(charge);
  // The kind is tested on the array as given, before the cast below, because the cast would turn
  // 2.5 into 2 without complaint. Boolean arrays have a kind of their own and are refused as well.
  const char kind = given.dtype().kind();
  if (given.ndim() != 1 || (kind != 'i' && kind != 'u')) {
    throw py::type_error("charge takes an int or a one-dimensional array of ints");
  }
  py::array_t<long long, py::array::forcecast> a = py::array_t<long long, py::array::forcecast>::ensure(given);
  // The lengths must agree before the copy, since the loop reads n entries through an unchecked
  // view.
  if (static_cast<size_t>(a.shape(0)) != n) {
    throw py::value_error("charge has " + std::to_string(a.shape(0)) + " values for " +
                          std::to_string(n) + " sequences");
  }
  auto view = a.unchecked<1>();
  for (size_t i = 0; i < n; ++i) charges.push_back(checked_charge(view(static_cast<py::ssize_t>(i))));
  return charges;
}

py::object masses(const PyChemistry& c, const py::handle& sequences, bool average,
                  const py::object& charge, const std::string& errors) {
  // The options, texts and charges are all settled while the GIL is held, so a bad argument fails
  // before any weighing. texts is declared outside the released block, so its destructor runs with
  // the GIL held again.
  const bool going = keep_going(errors, "nan");
  const BatchTexts texts(sequences);
  const size_t n = texts.size();
  std::vector<int> charges;
  if (!charge.is_none()) charges = batch_charges(charge, n);
  py::array_t<double> out(static_cast<py::ssize_t>(n));
  // The pointer is fetched before the GIL is released; the loop then writes plain doubles into an
  // array that no Python code has seen yet.
  double* values = out.mutable_data();
  std::vector<BatchError> failed;
  {
    py::gil_scoped_release release;
    const ptx::Chemistry& chemistry = c.chem();
    for (size_t i = 0; i < n; ++i) {
      const PeptideError error =
          peptide_mass(chemistry, texts.data(i), texts.length(i), average, &values[i]);
      if (!error.ok()) {
        // NaN replaces whatever the failed call left in the slot. In raise mode the loop ends here
        // with later slots unfilled, which does no harm because batch_result raises and the array
        // is dropped.
        values[i] = std::numeric_limits<double>::quiet_NaN();
        failed.push_back({i, error});
        if (!going) break;
        continue;
      }
      if (!charges.empty()) {
        // A vector of one serves each item, otherwise the charge at the item's own index applies.
        // In a batch of one sequence the two readings give the same charge.
        values[i] = peptide_mz(values[i], charges.size() == 1 ? charges[0] : charges[i]);
      }
    }
  }
  return batch_result(out, failed, texts, going);
}

// ---- Fragments --------------------------------------------------------------------------------

// One row of fragments_batch, laid out as its NumPy dtype (aligned): seq int64, type S1, number
// int32, charge int32, mz float64.
// The padding is a field of its own, always 0, so that equal rows are equal bytes.
struct IonRow {
  int64_t seq;
  char type;
  char pad1[3];
  int32_t number;
  int32_t charge;
  int32_t pad2;
  double mz;
};
// The offsets add up as 8 bytes of seq, 1 of type and 3 of padding to reach 12, two int32 fields
// to reach 20, 4 of padding to reach 24, and the double to end at 32. Moving or resizing a field
// breaks the match with ion_row_dtype.
static_assert(offsetof(IonRow, type) == 8 && offsetof(IonRow, number) == 12 &&
                  offsetof(IonRow, charge) == 16 && offsetof(IonRow, mz) == 24 &&
                  sizeof(IonRow) == 32,
              "IonRow must match the dtype of fragments_batch");

// ions: "by", "b,y" or a sequence of letters; each type once, where it first stands.
std::vector<IonType> ion_types(const py::object& ions) {
  std::vector<std::string> items;
  // A str is split into its characters with commas dropped, so "b,y" and "by" both give b and y.
  // In another iterable each item must be a single letter: an item "by" has size 2 and is refused.
  if (py::isinstance<py::str>(ions)) {
    for (char ch : utf8(ions)) {
      if (ch != ',') items.emplace_back(1, ch);
    }
  } else {
    for (const py::handle& item : ions) items.push_back(utf8(py::str(item)));
  }
  std::vector<IonType> kinds;
  for (const std::string& item : items) {
    IonType type;
    if (item.size() != 1 || !ion_type_from_letter(item[0], &type)) {
      throw py::value_error("ion type '" + item + "': ions are a, b, c, x, y and z");
    }
    // A repeated type is dropped but the order of first mention stays, so "yby" gives y, then b.
    // ion_rows emits its rows in this order.
    if (std::find(kinds.begin(), kinds.end(), type) == kinds.end()) kinds.push_back(type);
  }
  if (kinds.empty()) throw py::value_error("no ion type given");
  return kinds;
}

// charges: an int or a sequence of them, taken in ascending order, each once (as pxchem's
// --charge).
std::vector<int> fragment_charges(const py::object& charges) {
  std::vector<int> out;
  if (py::isinstance<py::int_>(charges)) {
    out.push_back(checked_charge(charges.cast<long long>()));
  } else {
    for (const py::handle& z : charges) out.push_back(checked_charge(z.cast<long long>()));
  }
  if (out.empty()) throw py::value_error("no charge given");
  // unique removes only neighbouring duplicates, so the sort has to come first: 3, 1, 3 becomes 1,
  // 3, 3 and then 1, 3.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The rows of one read peptide, ordered as pxchem fragments orders them: by ion type (as
// given), number (ascending), charge (ascending).
PeptideError ion_rows(const Peptide& peptide, int64_t seq, const std::vector<IonType>& kinds,
                      const std::vector<int>& charges, bool average, std::vector<double>& masses,
                      std::vector<IonRow>& rows) {
  // For the types b, y and the charges 1, 2 the rows run b1 at 1, b1 at 2, b2 at 1 and so on, with
  // y after the last b. An error in a later type leaves the rows of earlier types in place, so a
  // caller that goes on must cut them off.
  for (IonType type : kinds) {
    const PeptideError error = fragment_masses(peptide, type, average, &masses);
    if (!error.ok()) return error;
    for (size_t k = 0; k < masses.size(); ++k) {
      for (int z : charges) {
        // The enumerator's value is used as the ion letter itself, and the number is the index
        // into masses plus 1. The zeros fill the padding fields.
        rows.push_back({seq, static_cast<char>(type), {0, 0, 0}, static_cast<int32_t>(k + 1), z, 0,
                        peptide_mz(masses[k], z)});
      }
    }
  }
  return PeptideError();
}

py::list fragments(const PyChemistry& c, const py::str& sequence, const py::object& ions,
                   const py::object& charges, bool average) {
  // Ions and charges are checked before the sequence is read, so a bad option is reported even
  // when the sequence is bad too.
  const std::vector<IonType> kinds = ion_types(ions);
  const std::vector<int> zs = fragment_charges(charges);
  const std::string text = utf8(sequence);
  Peptide peptide;
  read_or_raise(c, text, &peptide);
  std::vector<double> scratch;
  std::vector<IonRow> rows;
  // The sequence index 0 is only a filler here, since the records built below do not show it.
  // Their first field is the ion's name, such as b3, joined from type and number.
  const PeptideError error = ion_rows(peptide, 0, kinds, zs, average, scratch, rows);
  if (!error.ok()) raise(peptide_error_object(error, text.data(), text.size(), -1));
  const py::object& fragment = types().fragment;
  py::list out;
  for (const IonRow& r : rows) {
    const std::string type(1, r.type);
    out.append(fragment(type + std::to_string(r.number), type, r.number, r.charge, r.mz));
  }
  return out;
}

py::dtype ion_row_dtype() {
  py::list fields;
  fields.append(py::make_tuple("seq", "<i8"));
  fields.append(py::make_tuple("type", "S1"));
  fields.append(py::make_tuple("number", "<i4"));
  fields.append(py::make_tuple("charge", "<i4"));
  fields.append(py::make_tuple("mz", "<f8"));
  // With align set, NumPy inserts the gaps a C compiler would, which puts the fields at 0, 8, 12,
  // 16 and 24 in an item of 32 bytes. The padding fields of IonRow have no name in the dtype.
  py::object dtype = py::module_::import("numpy").attr("dtype")(fields, "align"_a = true);
  return py::reinterpret_borrow<py::dtype>(dtype);
}

py::object fragments_batch(const PyChemistry& c, const py::handle& sequences,
                           const py::object& ions, const py::object& charges, bool average,
                           const std::string& errors) {
  const bool going = keep_going(errors, "skip");
  const std::vector<IonType> kinds = ion_types(ions);
  const std::vector<int> zs = fragment_charges(charges);
  const BatchTexts texts(sequences);
  // The rows become the array's own memory, without a copy: the capsule frees them with it.
  auto owned = std::make_unique<std::vector<IonRow>>();
  std::vector<IonRow>& rows = *owned;
  std::vector<BatchError> failed;
  {
    py::gil_scoped_release release;
    // One Peptide and one scratch vector serve the whole loop, so their storage can be reused from
    // one sequence to the next.
    Peptide peptide;
    std::vector<double> scratch;
    for (size_t i = 0; i < texts.size(); ++i) {
      PeptideError error = read_peptide(c.chem(), texts.data(i), texts.length(i), &peptide);
      // Remembers where this item's rows begin. If the third ion type of an item fails, resizing
      // back to start removes the rows of its first two, so a failed item leaves no rows behind.
      const size_t start = rows.size();
      if (error.ok()) {
        error = ion_rows(peptide, static_cast<int64_t>(i), kinds, zs, average, scratch, rows);
      }
      if (!error.ok()) {
        rows.resize(start);
        failed.push_back({i, error});
        if (!going) break;
      }
    }
  }
  const py::dtype dtype = ion_row_dtype();
  // The static_assert checks the struct at compile time; this checks at run time that NumPy
  // arrived at the same item size. A mismatch would make the array step through the rows at the
  // wrong stride.
  if (dtype.itemsize() != static_cast<py::ssize_t>(sizeof(IonRow))) {
    throw std::runtime_error("the fragments dtype does not match its rows");
  }
  const py::ssize_t count = static_cast<py::ssize_t>(rows.size());
  // Taken only after the last row is in, because growth of the vector would move its storage.
  IonRow* data = rows.data();
  // The order matters: the capsule takes ownership first and owned lets go afterwards. If making
  // the capsule throws, owned still frees the vector; once it exists, exactly one owner remains.
  py::capsule base(owned.get(), [](void* p) { delete static_cast<std::vector<IonRow>*>(p); });
  owned.release();
  py::array out(dtype, std::vector<py::ssize_t>{count},
                std::vector<py::ssize_t>{static_cast<py::ssize_t>(sizeof(IonRow))}, data, base);
  return batch_result(out, failed, texts, going);
}

// ---- Composition, isotopes, formulas, residues -------------------------------------------------

py::dict composition(const PyChemistry& c, const py::str& sequence) {
  const std::string text = utf8(sequence);
  Peptide peptide;
  read_or_raise(c, text, &peptide);
  const PeptideComposition comp = peptide_composition(peptide);
  py::dict out;
  for (size_t k = 0; k < comp.counts.size(); ++k) {
    // Elements with a count of 0 are left out of the dict, while a negative count is kept. The
    // index into counts is also the element's index in the chemistry.
    if (comp.counts[k] != 0) {
      out[py::str(c.chem().element_symbol(static_cast<int>(k)))] = comp.counts[k];
    }
  }
  return out;
}

// Why a pattern cannot be made, in words.
std::string isotope_message(const PyChemistry& c, const IsotopePattern& p) {
  // The index is checked before it is looked up, since an error that concerns no particular
  // element need not carry a valid one. The messages then say "an element" in place of a quoted
  // symbol.
  const std::string element =
      p.element >= 0 && p.element < c.chem().element_count()
          ? std::string("'") + c.chem().element_symbol(p.element) + "'"
          : std::string("an element");
  switch (p.error) {
    case IsotopeError::kNone: return "";
    case IsotopeError::kBadThreshold: return "the threshold is not a number from 0 to 1";
    case IsotopeError::kReadInPart:
      return "the formula is read only up to position " + std::to_string(p.position);
    case IsotopeError::kUndefinedElement: return "the formula names an element the table lacks";
    case IsotopeError::kNegativeCount:
      return "the element " + element + " has the count " + std::to_string(p.count) +
             ", below 0: no pattern";
    case IsotopeError::kNoAbundance: return "the abundances of " + element + " sum to 0";
    case IsotopeError::kWideElement:
      return "the isotopes of " + element + " span more than " + std::to_string(kMaxIsotopeSpan) +
             " mass units";
    case IsotopeError::kOutOfRange: return "the pattern's whole is beyond a double's range";
    case IsotopeError::kCountOutOfRange:
      return "a count is outside the range of a 32-bit count";
    case IsotopeError::kTooLarge:
      return "the formula is too large for a pattern: work " + std::to_string(p.work) +
             " (count x span^2 over its elements) is past the limit of " +
             std::to_string(kMaxIsotopeWork);
    case IsotopeError::kMassOutOfRange:
      return "the peaks' masses are beyond a double's range";
  }
  return "no pattern";
}

py::list peak_list(const IsotopePattern& pattern, double shift) {
  const py::object& peak = types().isotope_peak;
  py::list out;
  for (const IsotopePeak& p : pattern.peaks) {
    // The shift moves the mass axis alone; peak numbers and abundances stay as computed. With a
    // shift of 0.5 a peak at 100.0 is listed at 100.5.
    out.append(peak(p.peak, shift != 0.0 ? p.mass + shift : p.mass, p.abundance));
  }
  return out;
}

void check_threshold(double threshold) {
  // Written as a negated range test so that NaN is refused too: both of its comparisons are false,
  // and the negation makes that an error.
  if (!(threshold >= 0.0 && threshold <= 1.0)) {
    throw py::value_error("threshold " + std::to_string(threshold) + " is not from 0 to 1");
  }
}

py::list isotopes(const PyChemistry& c, const py::object& formula, const py::object& sequence,
                  double threshold) {
  check_threshold(threshold);
  // The two tests are equal when both arguments are given and when both are missing, and either
  // case is an error.
  if (formula.is_none() == sequence.is_none()) {
    throw py::type_error("isotopes takes a formula or peptide=, one of them");
  }
  if (!formula.is_none()) {
    // text is kept only for the error, so the exception shows the formula as the caller wrote it,
    // while the pattern is computed from form, which may be its compact reading rewritten.
    const std::string text = utf8(formula);
    const std::string form = read_formula_or_raise(c, formula);
    IsotopePattern pattern;
    {
      py::gil_scoped_release release;
      pattern = isotope_pattern(c.chem(), form.c_str(), threshold);
    }
    if (!pattern.ok()) raise(formula_error_object(isotope_message(c, pattern), -1, text, -1));
    return peak_list(pattern, 0.0);
  }
  // A peptide: the pattern of its composition, brackets included; its mass deltas, which have
  // no formula, move every peak (as pxchem isotopes --peptide does).
  const std::string text = utf8(sequence);
  Peptide peptide;
  read_or_raise(c, text, &peptide);
  const PeptideComposition comp = peptide_composition(peptide);
  std::vector<int> counts(comp.counts.size());
  for (size_t k = 0; k < counts.size(); ++k) {
    // The composition's counts are checked against the int range before the cast below, which
    // would otherwise change them silently. A count of 2147483647 passes and 2147483648 is
    // refused. The error shows a formula made from the composition, as the caller gave none.
    if (comp.counts[k] > std::numeric_limits<int>::max() ||
        comp.counts[k] < std::numeric_limits<int>::min()) {
      raise(formula_error_object(std::string("the count of '") +
                                     c.chem().element_symbol(static_cast<int>(k)) + "' is " +
                                     std::to_string(comp.counts[k]) + ", beyond what a pattern takes",
                                 -1, composition_formula(c.chem(), comp), -1));
    }
    counts[k] = static_cast<int>(comp.counts[k]);
  }
  IsotopePattern pattern;
  {
    py::gil_scoped_release release;
    CIsotopePatternCalculator calculator(c.chemistry, threshold);
    // The counts are passed as a bare pointer without a length, so the vector must hold one entry
    // for each element in the chemistry's order. It does, being sized and filled from the
    // composition's own counts.
    pattern = calculator.pattern_of_counts(counts.data());
  }
  if (!pattern.ok()) {
    raise(formula_error_object(isotope_message(c, pattern), -1, composition_formula(c.chem(), comp), -1));
  }
  // The monoisotopic sum of the mass deltas is the shift. It is 0 for a peptide without such
  // deltas, and the peaks then stay where the composition puts them.
  return peak_list(pattern, comp.delta_mono);
}

double formula_mass(const PyChemistry& c, const py::str& formula, bool average) {
  const std::string form = read_formula_or_raise(c, formula);
  // The ok flag needs no second test: read_formula_or_raise returns only a form that this same
  // function has already weighed successfully with this chemistry.
  const ptx::FormulaMass weighed = ptx::formula_mass(c.chem(), form.c_str());
  return average ? weighed.average : weighed.mono;
}

py::list residues(const PyChemistry& c) {
  const py::object& residue = types().residue;
  py::list out;
  Peptide peptide;
  for (const PeptideLetter& letter : peptide_letters(c.chem())) {
    // Formula and id are looked up under source, while the weighing below goes by symbol, the
    // letter as it stands in a sequence. The record shows both letters.
    const char* formula = c.chem().residue_formula(letter.source);
    const char* id = c.chem().residue_id(letter.source);
    double mono = std::numeric_limits<double>::quiet_NaN();
    double average = mono;
    // A residue's masses as a sequence weighs it (its variable form included).
    if (read_peptide(c.chem(), &letter.symbol, 1, &peptide).ok()) {
      mono = peptide.mono[0];
      average = peptide.average[0];
    }
    out.append(residue(std::string(1, letter.symbol), std::string(1, letter.source),
                       id != nullptr ? py::object(py::str(id)) : py::object(py::none()),
                       formula != nullptr ? py::object(py::str(formula)) : py::object(py::none()),
                       mono, average));
  }
  return out;
}

// The selection comes from the built chemistry, not from the arguments Python passed. An absent
// program becomes None, which stays distinct from an empty string.
py::dict selection_dict(const ptx::Selection& s) {
  py::dict d;
  d["fixed"] = s.fixed;
  d["variable"] = s.variable;
  d["mode"] = s.mode;
  d["program"] = s.program ? py::object(py::str(*s.program)) : py::object(py::none());
  d["enzyme"] = s.enzyme;
  d["user_aa"] = s.user_aa;
  return d;
}

}  // namespace
}  // namespace ptxpy

PYBIND11_MODULE(_ptxcommon, m) {
  using namespace ptxpy;
  namespace py = pybind11;
  using namespace pybind11::literals;
  m.doc() = "The chemistry of the Peptorix suite's common library (ptxcommon), as values.";
  m.attr("__version__") = PTXCOMMON_VERSION;
  m.attr("PROTON_MASS") = kProtonMass;
  m.attr("DEFAULT_ISOTOPE_THRESHOLD") = kDefaultIsotopeThreshold;
  // Python must call this before using the functions below that return records or raise the
  // module's exceptions, because until then the class handles in types() are empty.
  m.def("_register", &register_types, "classes"_a);

  py::enum_<PeptideStatus>(m, "PeptideStatus", "Why a sequence was refused.")
      .value("OK", PeptideStatus::kOk)
      .value("EMPTY_SEQUENCE", PeptideStatus::kEmptySequence)
      .value("UNKNOWN_RESIDUE", PeptideStatus::kUnknownResidue)
      .value("AFTER_C_TERMINUS", PeptideStatus::kAfterCTerminus)
      .value("MISPLACED_BRACKET", PeptideStatus::kMisplacedBracket)
      .value("UNCLOSED_BRACKET", PeptideStatus::kUnclosedBracket)
      .value("EMPTY_BRACKET", PeptideStatus::kEmptyBracket)
      .value("UNKNOWN_MODIFICATION", PeptideStatus::kUnknownModification)
      .value("NO_FORMULA_FOR_SITE", PeptideStatus::kNoFormulaForSite)
      .value("UNUSABLE_DEFINITION", PeptideStatus::kUnusableDefinition)
      .value("BAD_DELTA", PeptideStatus::kBadDelta)
      .value("UNKNOWN_ELEMENT", PeptideStatus::kUnknownElement)
      .value("NEGATIVE_COUNT", PeptideStatus::kNegativeCount)
      .value("NOT_AT_TERMINUS", PeptideStatus::kNotAtTerminus)
      .value("COUNT_OUT_OF_RANGE", PeptideStatus::kCountOutOfRange)
      .value("MASS_OUT_OF_RANGE", PeptideStatus::kMassOutOfRange)
      .value("SECOND_N_TERMINUS", PeptideStatus::kSecondNTerminus);

  py::class_<PyConfiguration>(m, "_Configuration")
      .def(py::init([](const std::string& params_dir) {
             // Lives outside the block so that the files are read without the GIL, while
             // configuration_of, which may raise a Python exception, runs after it has been taken
             // back.
             ptx::ConfigurationResult read;
             {
               py::gil_scoped_release release;
               read = ptx::read_configuration(params_dir);
             }
             return configuration_of(std::move(read));
           }),
           "params_dir"_a)
      .def_static(
          "_from_text",
          [](const std::string& text, const std::string& name) {
            // Refused up front, before the parser sees the text. The exception's diagnostics list
            // is empty, since no parse took place.
            if (text.find('\0') != std::string::npos) {
              raise_configuration_error("the configuration text holds a NUL byte", {});
            }
            return configuration_of(ptx::parse_configuration(text, name));
          },
          "text"_a, "name"_a)
      .def_property_readonly("name",
                             [](const PyConfiguration& c) { return c.configuration->name(); })
      .def_property_readonly("diagnostics",
                             [](const PyConfiguration& c) {
                               return diagnostic_list(c.configuration->diagnostics());
                             })
      .def("lint",
           [](const PyConfiguration& c) {
             ptx::LintScope scope = ptx::LintScope::everything();
             scope.with_stops = true;
             std::vector<ptx::Diagnostic> found = ptx::lint(*c.configuration, scope);
             // The built tables' own findings, when the default build goes through.
             ptx::ChemistryResult built = ptx::build_chemistry(*c.configuration, ptx::Selection());
             // A failed default build does not raise here. The findings on the configuration are
             // still returned, and only those on the built tables are missing.
             if (built.ok()) {
               for (ptx::Diagnostic& d : ptx::lint(*built.chemistry, scope)) found.push_back(d);
             }
             return diagnostic_list(found);
           })
      .def("modifications", [](const PyConfiguration& c) {
        // Describes the modifications under a default selection and drops the build's warnings.
        // The temporary shared pointer lives until the end of the full expression, so the
        // chemistry stays alive while modification_list reads it.
        return modification_list(*build(*c.configuration, ptx::Selection(), nullptr));
      });

  // The functions above are bound as methods with the PyChemistry as their first argument. Names
  // with a leading underscore are meant for the Python wrapper, which can supply defaults, as none
  // of the arguments has one here.
  py::class_<PyChemistry>(m, "_Chemistry")
      .def(py::init(&make_chemistry), "configuration"_a, "fixed"_a, "variable"_a, "mode"_a,
           "program"_a, "enzyme"_a, "user_aa"_a)
      .def_property_readonly("notes", [](const PyChemistry& c) { return diagnostic_list(c.notes); })
      .def_property_readonly("selection",
                             [](const PyChemistry& c) { return selection_dict(c.chem().selection()); })
      .def_property_readonly("letters", [](const PyChemistry& c) { return c.chem().plan().letters; })
      .def_property_readonly("configuration_name",
                             [](const PyChemistry& c) { return c.configuration->name(); })
      .def("mass", &mass, "sequence"_a, "average"_a)
      .def(
          "mz",
          [](const PyChemistry& c, const py::str& sequence, long long charge, bool average) {
            // The charge is checked before the sequence is read, so when both are bad the
            // ValueError for the charge is what the caller sees.
            const int z = checked_charge(charge);
            return peptide_mz(mass(c, sequence, average), z);
          },
          "sequence"_a, "charge"_a, "average"_a)
      .def("_masses", &masses, "sequences"_a, "average"_a, "charge"_a, "errors"_a)
      .def("fragments", &fragments, "sequence"_a, "ions"_a, "charges"_a, "average"_a)
      .def("fragments_batch", &fragments_batch, "sequences"_a, "ions"_a, "charges"_a, "average"_a,
           "errors"_a)
      .def("composition", &composition, "sequence"_a)
      .def("_isotopes", &isotopes, "formula"_a, "peptide"_a, "threshold"_a)
      .def("formula_mass", &formula_mass, "formula"_a, "average"_a)
      .def("residues", &residues)
      .def("modifications", [](const PyChemistry& c) { return modification_list(c.chem()); });
}
