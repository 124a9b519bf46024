"""The module as a package: batch inputs of every accepted kind, names and reprs, the version,
the stubs beside the module, and the worked example."""
import ast
import os
import re
import subprocess
import sys

import numpy as np
import pytest

import ptxcommon as ptx
from conftest import PARAMS, SOURCE_DIR

SEQS = ["PEPTIDEK", "LVNELTEFAK", "ACDK", "PEPM[Oxidation]K", "GK"]


@pytest.mark.parametrize("make", [
    list, tuple, lambda s: (x for x in s), lambda s: np.array(s), lambda s: np.array(s, dtype=object),
    lambda s: np.array([x.encode() for x in s]), lambda s: np.array(s)[::-1][::-1]])
def test_batch_inputs_of_every_kind(chems, make):
    chem = chems["plain"]
    expected = [chem.mass(s) for s in SEQS]
    assert chem.masses(make(SEQS)).tolist() == expected
    rows = chem.fragments_batch(make(SEQS))
    assert rows.tobytes() == chem.fragments_batch(SEQS).tobytes()


def test_a_numpy_str_array_carries_non_ascii_and_nul_to_the_refusal(chems):
    chem = chems["plain"]
    values, errors = chem.masses(np.array(["PEPÏK", "PE\0PK", "GK"]), errors="nan")
    assert [(i, e.status, e.offset) for i, e in errors] == [
        (0, ptx.PeptideStatus.UNKNOWN_RESIDUE, 3), (1, ptx.PeptideStatus.UNKNOWN_RESIDUE, 2)]
    assert values[2] == chem.mass("GK")


def test_empty_batches(chems):
    chem = chems["plain"]
    assert chem.masses([]).shape == (0,) and chem.masses([]).dtype == np.float64
    assert len(chem.fragments_batch([])) == 0


def test_reprs_name_every_value(cfg, chems):
    chem = chems["cam_ox"]
    values = [cfg, chem, ptx.PeptideStatus.UNKNOWN_RESIDUE, chem.fragments("PEPK")[0],
              chem.isotopes("C1")[0], chem.residues()[0], cfg.modifications()[0],
              cfg.modifications()[0].sites[0], ptx.Diagnostic("warning", "x", ptx.Place("", -1, "", "", 0, ""), "m", True),
              ptx.PeptideError("m", ptx.PeptideStatus.EMPTY_SEQUENCE, 0), ptx.FormulaError("m", 0, "C"),
              ptx.ConfigurationError("m")]
    for v in values:
        r = repr(v)
        assert r and " object at 0x" not in r, r
    assert repr(chem) == (f"Chemistry({cfg.name!r}, fixed=['Carbamidomethyl'], "
                          "variable=['Oxidation'], mode='variable')")
    assert repr(cfg) == f"Configuration({cfg.name!r})"


def test_version_is_the_projects():
    header = open(os.path.join(SOURCE_DIR, "common", "version.h")).read()
    assert ptx.__version__ == re.search(r'#define PTXCOMMON_VERSION "([^"]+)"', header).group(1)


def test_notes_of_a_selection(cfg):
    # Two fixed modifications of the cysteine: the second wins, which the plan notes.
    chem = ptx.Chemistry(cfg, fixed=["Carbamidomethyl", "Propionamide"])
    assert "stacked-fixed" in {n.code for n in chem.notes}
    assert all(n.severity == "warning" for n in chem.notes)


def test_the_stubs_name_what_the_module_has():
    stub = os.path.join(os.path.dirname(ptx.__file__), "__init__.pyi")
    assert os.path.isfile(os.path.join(os.path.dirname(ptx.__file__), "py.typed"))
    tree = ast.parse(open(stub).read())
    names = {n.name for n in tree.body if isinstance(n, (ast.ClassDef, ast.FunctionDef))}
    names |= {t.id for n in tree.body if isinstance(n, (ast.Assign, ast.AnnAssign))
              for t in ([n.target] if isinstance(n, ast.AnnAssign) else n.targets) if isinstance(t, ast.Name)}
    assert set(ptx.__all__) <= names
    chemistry = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Chemistry")
    methods = {n.name for n in chemistry.body if isinstance(n, ast.FunctionDef)}
    public = {m for m in dir(ptx.Chemistry) if not m.startswith("_")}
    assert public <= methods, public - methods


def test_the_example_runs():
    example = os.path.join(SOURCE_DIR, "python", "examples", "light_and_heavy.py")
    done = subprocess.run([sys.executable, example, PARAMS], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert "LVNELTEFAK" in done.stdout and "15N" in done.stdout
