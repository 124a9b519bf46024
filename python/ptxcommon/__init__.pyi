# Type stubs of ptxcommon, the Peptorix suite's chemistry for Python.
import enum
import os
from typing import Iterable, List, NamedTuple, Optional, Sequence, Tuple, Union, overload

import numpy as np
import numpy.typing as npt

__version__: str
PROTON_MASS: float
DEFAULT_ISOTOPE_THRESHOLD: float
__all__: List[str]

Sequences = Union[Iterable[str], npt.NDArray[np.str_], npt.NDArray[np.bytes_], npt.NDArray[np.object_]]
Charges = Union[int, Iterable[int]]

class PeptideStatus(enum.Enum):
    OK: int
    EMPTY_SEQUENCE: int
    UNKNOWN_RESIDUE: int
    AFTER_C_TERMINUS: int
    MISPLACED_BRACKET: int
    UNCLOSED_BRACKET: int
    EMPTY_BRACKET: int
    UNKNOWN_MODIFICATION: int
    NO_FORMULA_FOR_SITE: int
    UNUSABLE_DEFINITION: int
    BAD_DELTA: int
    UNKNOWN_ELEMENT: int
    NEGATIVE_COUNT: int
    NOT_AT_TERMINUS: int
    COUNT_OUT_OF_RANGE: int
    MASS_OUT_OF_RANGE: int
    SECOND_N_TERMINUS: int
    @property
    def name(self) -> str: ...
    @property
    def value(self) -> int: ...

class Place(NamedTuple):
    section: str
    index: int
    id: str
    attribute: str
    line: int
    text: str

class Diagnostic(NamedTuple):
    severity: str  # "fatal", "document-error", "warning", "refusal"
    code: str
    place: Place
    message: str
    every_selection: bool

class Fragment(NamedTuple):
    ion: str
    type: str
    number: int
    charge: int
    mz: float

class IsotopePeak(NamedTuple):
    peak: int
    mass: float
    abundance: float

class Residue(NamedTuple):
    letter: str
    source: str
    id: Optional[str]
    formula: Optional[str]
    mono: float
    average: float

class ModificationSite(NamedTuple):
    residue: Optional[str]
    terminus: Optional[str]
    formula: Optional[str]
    ref: Optional[str]
    mono: Optional[float]
    average: Optional[float]

class Modification(NamedTuple):
    id: Optional[str]
    formula: Optional[str]
    mono: Optional[float]
    average: Optional[float]
    weigh_error: Optional[str]
    type: str
    cyclic: bool
    sites: Tuple[ModificationSite, ...]
    labelling: bool
    label_element: Optional[str]
    label_isotope: Optional[str]
    silac: bool
    as_written: bool

class Error(Exception): ...

class PeptideError(Error, ValueError):
    message: str
    status: PeptideStatus
    offset: int
    index: Optional[int]
    sequence: Optional[str]
    def __init__(self, message: str, status: Optional[PeptideStatus] = ..., offset: Optional[int] = ...,
                 index: Optional[int] = ..., sequence: Optional[str] = ...) -> None: ...

class ConfigurationError(Error):
    message: str
    diagnostics: List[Diagnostic]
    def __init__(self, message: str, diagnostics: Iterable[Diagnostic] = ...) -> None: ...

class FormulaError(Error, ValueError):
    message: str
    offset: Optional[int]
    formula: Optional[str]
    index: Optional[int]
    def __init__(self, message: str, offset: Optional[int] = ..., formula: Optional[str] = ...,
                 index: Optional[int] = ...) -> None: ...

def default_params_dir() -> str: ...

class Configuration:
    def __init__(self, params_dir: Optional[Union[str, os.PathLike[str]]] = ...) -> None: ...
    @classmethod
    def from_text(cls, text: str, name: str = ...) -> "Configuration": ...
    @property
    def name(self) -> str: ...
    @property
    def diagnostics(self) -> List[Diagnostic]: ...
    def lint(self) -> List[Diagnostic]: ...
    def modifications(self) -> List[Modification]: ...

class Chemistry:
    def __init__(self, configuration: Optional[Configuration] = ..., fixed: Sequence[str] = ...,
                 variable: Sequence[str] = ..., mode: str = ..., program: Optional[str] = ...,
                 enzyme: str = ..., user_aa: str = ...) -> None: ...
    @property
    def configuration(self) -> Configuration: ...
    @property
    def configuration_name(self) -> str: ...
    @property
    def notes(self) -> List[Diagnostic]: ...
    @property
    def selection(self) -> dict: ...
    @property
    def letters(self) -> str: ...
    def mass(self, sequence: str, average: bool = ...) -> float: ...
    def mz(self, sequence: str, charge: int = ..., average: bool = ...) -> float: ...
    @overload
    def masses(self, sequences: Sequences, average: bool = ...) -> npt.NDArray[np.float64]: ...
    @overload
    def masses(self, sequences: Sequences, average: bool = ..., errors: str = ...
               ) -> Union[npt.NDArray[np.float64], Tuple[npt.NDArray[np.float64], List[Tuple[int, PeptideError]]]]: ...
    def mzs(self, sequences: Sequences, charge: Union[int, npt.ArrayLike] = ..., average: bool = ...,
            errors: str = ...) -> Union[npt.NDArray[np.float64], Tuple[npt.NDArray[np.float64], List[Tuple[int, PeptideError]]]]: ...
    def fragments(self, sequence: str, ions: Union[str, Iterable[str]] = ..., charges: Charges = ...,
                  average: bool = ...) -> List[Fragment]: ...
    def fragments_batch(self, sequences: Sequences, ions: Union[str, Iterable[str]] = ...,
                        charges: Charges = ..., average: bool = ..., errors: str = ...
                        ) -> Union[np.ndarray, Tuple[np.ndarray, List[Tuple[int, PeptideError]]]]: ...
    def composition(self, sequence: str) -> dict[str, int]: ...
    def isotopes(self, formula: Optional[str] = ..., *, peptide: Optional[str] = ...,
                 threshold: float = ...) -> List[IsotopePeak]: ...
    def formula_mass(self, formula: str, average: bool = ...) -> float: ...
    def residues(self) -> List[Residue]: ...
    def modifications(self) -> List[Modification]: ...
