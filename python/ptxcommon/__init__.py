"""The Peptorix suite's chemistry for Python: configurations, chemistries and what they weigh.

    import ptxcommon as ptx
    cfg = ptx.Configuration("msparams_ptx")
    chem = ptx.Chemistry(cfg, fixed=["Carbamidomethyl"], variable=["Oxidation"], mode="variable")
    chem.mass("PEPM[Oxidation]K")          # the same double as the C++ API
    chem.masses(["PEPTIDEK", "PEPTIDECK"])  # numpy float64, one call without the GIL

Every value is the library's own (ptxcommon's ptx:: API): the doubles are those of the C++
functions, printed with '%.10f' they are pxchem's digits. A Configuration and a Chemistry are
immutable and may be used from several threads at once; the batch calls (masses, mzs,
fragments_batch) release the GIL while they work. Bad input raises an exception derived from
ptxcommon.Error; nothing ends the interpreter.
"""
import collections as _collections
import os as _os

__all__ = [
    "Configuration", "Chemistry", "Error", "PeptideError", "ConfigurationError",
    "FormulaError", "PeptideStatus", "Diagnostic", "Place", "Fragment", "IsotopePeak",
    "Residue", "Modification", "ModificationSite", "default_params_dir", "PROTON_MASS",
    "DEFAULT_ISOTOPE_THRESHOLD", "__version__",
]


class Error(Exception):
    """Every error of ptxcommon derives from this."""


class PeptideError(Error, ValueError):
    """A sequence the library refuses.

    status: a PeptideStatus; offset: the character (from 0) at fault; message: the library's
    words; index: its place in a batch (None for a single call); sequence: the text, when short.
    """

    def __init__(self, message, status=None, offset=None, index=None, sequence=None):
        super().__init__(message)
        self.message = message
        self.status = status
        self.offset = offset
        self.index = index
        self.sequence = sequence

    def __str__(self):
        where = "" if self.offset is None else f" at offset {self.offset}"
        what = "" if self.sequence is None else f" of {self.sequence!r}"
        item = "" if self.index is None else f"item {self.index}: "
        return f"{item}{self.message} ({self.status.name if self.status is not None else '?'}{where}{what})"

    def __reduce__(self):
        return (type(self), (self.message, self.status, self.offset, self.index, self.sequence))


class ConfigurationError(Error):
    """A configuration that cannot be read, or a selection that cannot be built or is refused.

    diagnostics: every finding (Diagnostic) of the read or of the build.
    """

    def __init__(self, message, diagnostics=()):
        super().__init__(message)
        self.message = message
        self.diagnostics = list(diagnostics)

    def __reduce__(self):
        return (type(self), (self.message, self.diagnostics))


class FormulaError(Error, ValueError):
    """A formula the library cannot weigh (or make a pattern of).

    offset: the character (from 0) where the fault is, None where none is one place;
    formula: the text, when short; index: its place in a batch.
    """

    def __init__(self, message, offset=None, formula=None, index=None):
        super().__init__(message)
        self.message = message
        self.offset = offset
        self.formula = formula
        self.index = index

    def __str__(self):
        what = "" if self.formula is None else f"formula {self.formula!r}: "
        item = "" if self.index is None else f"item {self.index}: "
        return f"{item}{what}{self.message}"

    def __reduce__(self):
        return (type(self), (self.message, self.offset, self.formula, self.index))


Place = _collections.namedtuple("Place", "section index id attribute line text")
Place.__doc__ = "Where a finding lies: section, index (from 0, -1 none), id, attribute, line, text."
Diagnostic = _collections.namedtuple("Diagnostic", "severity code place message every_selection")
Diagnostic.__doc__ = ("A finding: severity ('fatal', 'document-error', 'warning', 'refusal'), "
                      "its stable code, its place, a one-line message.")
Fragment = _collections.namedtuple("Fragment", "ion type number charge mz")
Fragment.__doc__ = "A fragment ion: ion ('b3'), type ('b'), number, charge, m/z."
IsotopePeak = _collections.namedtuple("IsotopePeak", "peak mass abundance")
IsotopePeak.__doc__ = ("An isotope peak: its nucleon offset from the monoisotopic peak, its "
                       "mean mass and its abundance.")
Residue = _collections.namedtuple("Residue", "letter source id formula mono average")
Residue.__doc__ = ("A letter a sequence may use: the record it weighs as (source), its id and "
                   "formula after the selection, its monoisotopic and average residue masses.")
Modification = _collections.namedtuple(
    "Modification", "id formula mono average weigh_error type cyclic sites labelling "
    "label_element label_isotope silac as_written")
Modification.__doc__ = ("A modification definition in detail; the deltas weigh its formula "
                        "before any labelling (None where it cannot be weighed).")
ModificationSite = _collections.namedtuple("ModificationSite", "residue terminus formula ref mono average")
ModificationSite.__doc__ = "One site of a definition as the configuration writes it."

from ._ptxcommon import (  # noqa: E402
    DEFAULT_ISOTOPE_THRESHOLD, PROTON_MASS, PeptideStatus, __version__, _Chemistry, _Configuration,
    _register)

_register({
    "Error": Error, "PeptideError": PeptideError, "ConfigurationError": ConfigurationError,
    "FormulaError": FormulaError, "Diagnostic": Diagnostic, "Place": Place,
    "Fragment": Fragment, "IsotopePeak": IsotopePeak, "Residue": Residue,
    "Modification": Modification, "ModificationSite": ModificationSite,
})


def default_params_dir():
    """The configuration directory used when none is given, found as pxchem finds it:
    msparams_ptx in the working directory where it holds a pxconfig.xml, else the configuration
    installed with the package (<prefix>/share/ptxcommon/msparams_ptx)."""
    if _os.path.isfile(_os.path.join("msparams_ptx", "pxconfig.xml")):
        return "msparams_ptx"
    here = _os.path.dirname(_os.path.abspath(__file__))
    # <prefix>/lib/python3/dist-packages/ptxcommon
    prefix = _os.path.normpath(_os.path.join(here, _os.pardir, _os.pardir, _os.pardir, _os.pardir))
    installed = _os.path.join(prefix, "share", "ptxcommon", "msparams_ptx")
    if _os.path.isfile(_os.path.join(installed, "pxconfig.xml")):
        return installed
    raise ConfigurationError(
        "no configuration: neither msparams_ptx/pxconfig.xml in the working directory nor "
        f"{installed}/pxconfig.xml; give Configuration(params_dir)")


def _refuse_nul(what, text):
    # The library takes these as C strings: a NUL would end the text there, silently.
    if isinstance(text, str) and "\0" in text:
        raise ConfigurationError(f"{what} {text[:60]!r} holds a NUL byte")


class Configuration(_Configuration):
    """A pxconfig.xml as read, immutable; safe from several threads at once.

    Configuration(params_dir) reads <params_dir>/pxconfig.xml ('' is the working directory);
    without it, default_params_dir(). Configuration.from_text(xml, name) reads a text.
    An unreadable file raises ConfigurationError.
    """

    def __init__(self, params_dir=None):
        params_dir = default_params_dir() if params_dir is None else _os.fspath(params_dir)
        _refuse_nul("the configuration directory", params_dir)
        super().__init__(params_dir)

    @classmethod
    def from_text(cls, text, name="<text>"):
        """The configuration in text (the contents of a pxconfig.xml); name stands for its
        directory in messages."""
        return cls._from_text(text, name)

    def __repr__(self):
        return f"Configuration({self.name!r})"


class Chemistry(_Chemistry):
    """The chemistry a selection of modifications gives over a configuration, immutable; safe
    from several threads at once.

    Chemistry(cfg, fixed=[...], variable=[...], mode="identity", program=None,
    enzyme="Trypsin", user_aa=""): the library's defaults. A selection the library cannot build,
    or refuses (a name no definition has, variable modifications the mode keeps out), raises
    ConfigurationError with its diagnostics; what it does that may not be meant is in notes.
    """

    def __init__(self, configuration=None, fixed=(), variable=(), mode="identity", program=None,
                 enzyme="Trypsin", user_aa=""):
        if configuration is None:
            configuration = Configuration()
        if isinstance(fixed, str) or isinstance(variable, str):
            raise TypeError("fixed and variable take a list of names")
        fixed, variable = list(fixed), list(variable)
        for what, texts in (("fixed", fixed), ("variable", variable), ("mode", [mode]),
                            ("program", [program]), ("enzyme", [enzyme]), ("user_aa", [user_aa])):
            for text in texts:
                _refuse_nul(what, text)
        self._configuration = configuration
        super().__init__(configuration, fixed, variable, mode, program, enzyme, user_aa)

    @property
    def configuration(self):
        return self._configuration

    def mass(self, sequence, average=False):
        """The neutral monoisotopic (or average) mass of a sequence (ProForma subset)."""
        return super().mass(sequence, average)

    def mz(self, sequence, charge=1, average=False):
        """The m/z of a sequence at charge protons: (M + charge x PROTON_MASS) / charge."""
        return super().mz(sequence, charge, average)

    def masses(self, sequences, average=False, errors="raise"):
        """The masses of a batch (any sequence of str, or a NumPy str array) as a float64 array.
        errors="raise" raises the first bad item's PeptideError (with its index);
        errors="nan" returns (array, [(index, PeptideError), ...]) with NaN there."""
        return self._masses(sequences, average, None, errors)

    def mzs(self, sequences, charge=1, average=False, errors="raise"):
        """The m/z of a batch at one charge, or at one charge per sequence (an array)."""
        return self._masses(sequences, average, charge, errors)

    def fragments(self, sequence, ions="by", charges=(1,), average=False):
        """The fragment ions of a sequence as Fragment rows, ordered as pxchem fragments orders
        them: by ion type (as given), number, then charge (ascending)."""
        return super().fragments(sequence, ions, charges, average)

    def fragments_batch(self, sequences, ions="by", charges=(1,), average=False, errors="raise"):
        """The fragment ions of a batch as a NumPy structured array (seq: the input index, type,
        number, charge, mz), in pxchem's order. errors="skip" (or "nan") leaves a bad item's rows
        out and returns (array, [(index, PeptideError), ...])."""
        return super().fragments_batch(sequences, ions, charges, average, errors)

    def isotopes(self, formula=None, *, peptide=None, threshold=DEFAULT_ISOTOPE_THRESHOLD):
        """The isotope pattern of a formula ("C6 H12 O6" or "C6H12O6") or of a sequence's
        composition (peptide=...), as IsotopePeak rows, lightest first."""
        return self._isotopes(formula, peptide, threshold)

    def formula_mass(self, formula, average=False):
        """The monoisotopic (or average) mass of a formula over this chemistry's element table
        (labelling included); written with spaces or compactly."""
        return super().formula_mass(formula, average)

    def __repr__(self):
        s = self.selection
        parts = [repr(self.configuration_name)]
        if s["fixed"]:
            parts.append(f"fixed={s['fixed']!r}")
        if s["variable"]:
            parts.append(f"variable={s['variable']!r}")
        parts.append(f"mode={s['mode']!r}")
        if s["program"] is not None:
            parts.append(f"program={s['program']!r}")
        return f"Chemistry({', '.join(parts)})"
