"""Fixtures of the module's tests: the shipped configuration, a few chemistries over it, and the
two programs the values are compared with, pxchem and python_reference (the C++ API's doubles,
printed exactly). The paths come from ctest's environment (python/CMakeLists.txt)."""
import os
import subprocess

import pytest

import ptxcommon as ptx

PARAMS = os.environ.get("PTX_PARAMS", "msparams_ptx")
PXCHEM = os.environ.get("PTX_PXCHEM")
REFERENCE = os.environ.get("PTX_REFERENCE")
SOURCE_DIR = os.environ.get("PTX_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))

# The selections the tests weigh with, as Chemistry keywords and as command-line options.
SELECTIONS = {
    "plain": {},
    "cam_ox": {"fixed": ["Carbamidomethyl"], "variable": ["Oxidation"], "mode": "variable"},
    "n15": {"fixed": ["Label:15N (metabolic)"]},
    "silac": {"fixed": ["Label:13C(6)15N(2)"]},
}


def selection_options(name):
    s = SELECTIONS[name]
    options = []
    for f in s.get("fixed", []):
        options += ["--fixed", f]
    for v in s.get("variable", []):
        options += ["--variable", v]
    if "mode" in s:
        options += ["--mode", s["mode"]]
    return options


@pytest.fixture(scope="session")
def cfg():
    return ptx.Configuration(PARAMS)


@pytest.fixture(scope="session")
def chems(cfg):
    return {name: ptx.Chemistry(cfg, **s) for name, s in SELECTIONS.items()}


def run(args, **kwargs):
    done = subprocess.run(args, capture_output=True, text=True, **kwargs)
    assert done.returncode == 0, f"{args} failed: {done.stderr}"
    return done.stdout


@pytest.fixture(scope="session")
def pxchem():
    if not PXCHEM:
        pytest.skip("PTX_PXCHEM is not set (run the tests through ctest)")

    def call(*args):
        return run([PXCHEM, "--params", PARAMS, *args])
    return call


@pytest.fixture(scope="session")
def reference():
    if not REFERENCE:
        pytest.skip("PTX_REFERENCE is not set (run the tests through ctest)")

    def call(selection, *args):
        return run([REFERENCE, PARAMS, *selection_options(selection), *args]).splitlines()
    return call
