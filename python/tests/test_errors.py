"""Errors: each exception with its fields, the batch forms, and every entry point fed each kind
of bad input raising an exception of ptxcommon.Error while the interpreter goes on (checked in a
child interpreter, so that a path that ended the process would show)."""
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import ptxcommon as ptx
from conftest import PARAMS


def test_peptide_error_fields(chems):
    chem = chems["plain"]
    with pytest.raises(ptx.PeptideError) as raised:
        chem.mass("PEP[Foo]K")
    e = raised.value
    assert isinstance(e, ptx.Error) and isinstance(e, ValueError)
    assert (e.status, e.offset, e.index, e.sequence) == (
        ptx.PeptideStatus.UNKNOWN_MODIFICATION, 3, None, "PEP[Foo]K")
    assert e.message == "no modification 'Foo' in the configuration"
    assert "offset 3" in str(e) and "PEP[Foo]K" in str(e)
    # Offsets count characters, as Python indexes a str.
    with pytest.raises(ptx.PeptideError) as raised:
        chem.mass("ééK!")
    assert (raised.value.status, raised.value.offset) == (ptx.PeptideStatus.UNKNOWN_RESIDUE, 0)
    with pytest.raises(ptx.PeptideError) as raised:
        chem.mass("PEPTIDEKé")
    assert raised.value.offset == 8


@pytest.mark.parametrize("call", ["masses", "mzs", "fragments_batch"])
def test_batches_raise_for_the_first_bad_item(chems, call):
    chem = chems["plain"]
    seqs = ["PEPTIDEK", "PEP!K", "", "GK"]
    with pytest.raises(ptx.PeptideError) as raised:
        getattr(chem, call)(seqs)
    assert (raised.value.index, raised.value.status, raised.value.offset) == (
        1, ptx.PeptideStatus.UNKNOWN_RESIDUE, 3)
    assert str(raised.value).startswith("item 1: ")


def test_batches_keep_going_when_asked(chems):
    chem = chems["plain"]
    seqs = ["PEPTIDEK", "PEP!K", "", "GK"]
    values, errors = chem.masses(seqs, errors="nan")
    assert np.isnan(values[1]) and np.isnan(values[2])
    assert values[0] == chem.mass("PEPTIDEK") and values[3] == chem.mass("GK")
    assert [(i, e.status) for i, e in errors] == [
        (1, ptx.PeptideStatus.UNKNOWN_RESIDUE), (2, ptx.PeptideStatus.EMPTY_SEQUENCE)]
    for word in ("skip", "nan"):
        rows, errors = chem.fragments_batch(seqs, errors=word)
        assert sorted(set(rows["seq"].tolist())) == [0, 3] and [i for i, _ in errors] == [1, 2]
        alone = chem.fragments_batch([seqs[0], seqs[3]])
        alone["seq"] = np.where(alone["seq"] == 1, 3, 0)
        assert rows.tobytes() == alone.tobytes()
    with pytest.raises(ValueError):
        chem.masses(seqs, errors="ignore")


def test_formula_error_fields(chems):
    chem = chems["plain"]
    cases = [
        ("Xx2", 0, "names the element 'Xx', which the element table lacks"),
        ("C2,H4", 2, "reading stops at position 3, at ','; only 'C2' is weighed"),
        ("C99999999999", None, "the count of the element 'C' is outside the range of a 32-bit count"),
        ("C2\0H4", 2, "reading stops at position 3, at a NUL byte; only 'C2' is weighed"),
    ]
    for formula, offset, message in cases:
        with pytest.raises(ptx.FormulaError) as raised:
            chem.formula_mass(formula)
        e = raised.value
        assert isinstance(e, ptx.Error) and isinstance(e, ValueError)
        assert (e.offset, e.formula, e.message) == (offset, formula, message), formula
    # A compact formula pxchem's hint names.
    with pytest.raises(ptx.FormulaError) as raised:
        chem.formula_mass("13C6")
    assert "Cx" in raised.value.message


def test_configuration_error_fields(cfg):
    with pytest.raises(ptx.ConfigurationError) as raised:
        ptx.Configuration("/nonexistent/params")
    e = raised.value
    assert isinstance(e, ptx.Error)
    assert [d.code for d in e.diagnostics] == ["file-unreadable"]
    assert "/nonexistent/params/pxconfig.xml" in e.message
    # A NUL would end the name where the library reads it: "msparams_ptx\0x" is no directory.
    with pytest.raises(ptx.ConfigurationError):
        ptx.Configuration(PARAMS + "\0x")
    with pytest.raises(ptx.ConfigurationError):
        ptx.Chemistry(cfg, fixed=["Carbamidomethyl\0x"])
    # A refused selection: a name no definition has, a variable one the mode keeps out.
    for kwargs, code in [({"fixed": ["Carbamidomethy"]}, "modification-undefined"),
                         ({"variable": ["Oxidation"]}, "variable-kept-out"),
                         ({"mode": "Variable", "variable": ["Oxidation"]}, "mode-case")]:
        with pytest.raises(ptx.ConfigurationError) as raised:
            ptx.Chemistry(cfg, **kwargs)
        assert code in {d.code for d in raised.value.diagnostics}, kwargs
        assert all(isinstance(d, ptx.Diagnostic) for d in raised.value.diagnostics)


def test_bad_arguments_are_value_and_type_errors(chems):
    chem = chems["plain"]
    for call in [lambda: chem.mz("PEPK", charge=0), lambda: chem.fragments("PEPK", ions="bq"),
                 lambda: chem.fragments("PEPK", charges=()), lambda: chem.isotopes("C1", threshold=2),
                 lambda: chem.mzs(["PEPK", "GK"], charge=np.array([1, 2, 3]))]:
        with pytest.raises(ValueError):
            call()
    for call in [lambda: chem.masses("PEPTIDEK"), lambda: chem.masses([b"PEPK"]),
                 lambda: chem.masses(np.zeros(3)), lambda: chem.isotopes(),
                 lambda: chem.isotopes("C1", peptide="GK"),
                 lambda: chem.mzs(["PEPK"], charge=np.array([2.5]))]:
        with pytest.raises(TypeError):
            call()


# Each entry point with each kind of bad input; the child prints one line a case and a last
# line when it is through.
CHILD = textwrap.dedent(r'''
    import sys
    import numpy as np
    import ptxcommon as ptx
    cfg = ptx.Configuration(sys.argv[1])
    natural = ptx.Chemistry(cfg)
    heavy = ptx.Chemistry(cfg, fixed=["Label:15N (metabolic)"])
    MiB = 1 << 20
    sequences = {
        "undefined element": "PEP[Xx1]K",
        "mass out of range": "K[+1e400]",
        "read in part": "PEPTIDE-[Amidated]K",
        "NUL": "PEP\0K",
        "non-ASCII letter": "PEPTÏDEK",
        "1 MiB": "A" * MiB + "?",
        "unknown residue": "PEPJK",
        "empty": "",
    }
    formulas = {
        "undefined element": "C2 Xx4",
        "count out of range": "C4294967296",
        "sum out of range": "C2147483647 C1",
        "read in part": "C2,H4",
        "NUL": "C2\0H4",
        "non-ASCII letter": "C2 Hé4",
        "1 MiB": "C1 " * (MiB // 3) + "%",
        "empty": "",
    }
    too_large = {"too large for a pattern": "S2147483647", "negative count": "C-2 H4"}
    calls = []
    for chem in (natural, heavy):
        for name, s in sequences.items():
            calls += [
                ("mass " + name, lambda s=s, c=chem: c.mass(s)),
                ("mz " + name, lambda s=s, c=chem: c.mz(s, charge=2)),
                ("masses " + name, lambda s=s, c=chem: c.masses(["GK", s])),
                ("masses array " + name, lambda s=s, c=chem: c.masses(np.array(["GK", s], dtype=object))),
                ("mzs " + name, lambda s=s, c=chem: c.mzs(["GK", s], charge=2)),
                ("fragments " + name, lambda s=s, c=chem: c.fragments(s)),
                ("fragments_batch " + name, lambda s=s, c=chem: c.fragments_batch([s])),
                ("composition " + name, lambda s=s, c=chem: c.composition(s)),
                ("isotopes peptide " + name, lambda s=s, c=chem: c.isotopes(peptide=s)),
            ]
        for name, f in formulas.items():
            calls += [
                ("formula_mass " + name, lambda f=f, c=chem: c.formula_mass(f)),
                ("isotopes " + name, lambda f=f, c=chem: c.isotopes(f)),
            ]
        for name, f in too_large.items():
            calls.append(("isotopes " + name, lambda f=f, c=chem: c.isotopes(f)))
    texts = {
        "NUL": "<pxconfig>\0</pxconfig>",
        "non-ASCII": "<pxcönfig",
        "1 MiB": "<" * MiB,
        "no sections": "<pxconfig/>",
    }
    for name, t in texts.items():
        calls.append(("configuration " + name,
                      lambda t=t: ptx.Chemistry(ptx.Configuration.from_text(t, "x"))))
    for name in ["Xx", "Oxidation\0", "Oxïdation", "O" * MiB, "Oxidation\0x"]:
        calls.append(("selection " + repr(name[:12]), lambda n=name: ptx.Chemistry(cfg, fixed=[n])))
    calls.append(("params NUL", lambda: ptx.Configuration("msparams\0ptx")))
    calls.append(("params 1 MiB", lambda: ptx.Configuration("d" * MiB)))
    for label, call in calls:
        try:
            call()
        except ptx.Error as e:
            print("raised", label, type(e).__name__)
        except ValueError as e:   # an argument Python itself refuses (a NUL in a path)
            print("raised", label, type(e).__name__)
        else:
            print("returned", label)
    print("the interpreter goes on", len(calls))
''')


def test_every_entry_point_raises_for_bad_input_and_the_interpreter_goes_on():
    done = subprocess.run([sys.executable, "-c", CHILD, PARAMS], capture_output=True, text=True,
                          env=os.environ, timeout=300)
    assert done.returncode == 0, done.stdout[-2000:] + done.stderr[-2000:]
    lines = done.stdout.splitlines()
    assert lines and lines[-1].startswith("the interpreter goes on"), done.stdout[-2000:]
    returned = [line for line in lines if line.startswith("returned")]
    assert returned == []
    assert len(lines) - 1 == int(lines[-1].split()[-1])
