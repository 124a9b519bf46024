"""Every value the module gives against the C++ API (the same doubles, compared by float.hex)
and against pxchem (the '%.10f' text of the value is pxchem's)."""
import pytest

from conftest import SELECTIONS, selection_options

# Sequences that take each path of the reading: plain letters, named brackets on residues and
# termini, deltas, variable letters, the ambiguous letters.
SEQUENCES = {
    "plain": ["PEPTIDEK", "LVNELTEFAK", "ACDEFGHIKLMNPQRSTVWY", "BXZK", "G",
              "[Acetyl]-PEPTIDEK", "PEPTIDE-[Amidated]", "PEPM[+15.9949]K", "A[+0.1][-0.1]",
              "PEPM[Oxidation]K"],
    "cam_ox": ["PEPTIDECK", "PEPM[Oxidation]K", "PEPmK", "CCCMmK", "[Acetyl]-PEPCK"],
    "n15": ["LVNELTEFAK", "PEPM[Oxidation]K", "NQK"],
    "silac": ["LVNELTEFAK", "KKRR", "PEPK[+1]"],
}
CASES = [(s, q) for s, qs in SEQUENCES.items() for q in qs]


def hexes(values):
    return [float.hex(v) for v in values]


def from_c(text):
    return float.hex(float.fromhex(text))


@pytest.mark.parametrize("selection", SEQUENCES)
def test_masses_are_the_c_apis(chems, reference, selection):
    chem, seqs = chems[selection], SEQUENCES[selection]
    expected = [line.split() for line in reference(selection, "mass", *seqs)]
    assert hexes(chem.mass(s) for s in seqs) == [from_c(e[0]) for e in expected]
    assert hexes(chem.mass(s, average=True) for s in seqs) == [from_c(e[1]) for e in expected]
    assert hexes(chem.masses(seqs)) == [from_c(e[0]) for e in expected]
    assert hexes(chem.masses(seqs, average=True)) == [from_c(e[1]) for e in expected]
    for z in (1, 3):
        mz = [from_c(line) for line in reference(selection, "mz", str(z), *seqs)]
        assert hexes(chem.mz(s, charge=z) for s in seqs) == mz
        assert hexes(chem.mzs(seqs, charge=z)) == mz


@pytest.mark.parametrize("selection", SEQUENCES)
def test_masses_print_as_pxchem(chems, pxchem, selection):
    chem, seqs = chems[selection], SEQUENCES[selection]
    options = selection_options(selection)
    for average in (False, True):
        flag = ["--average"] if average else []
        text = pxchem("peptide", *options, *flag, *seqs).splitlines()
        assert ["%.10f" % m for m in chem.masses(seqs, average=average)] == text
    rows = pxchem("peptide", *options, "--charge", "2", *seqs).splitlines()
    assert ["%.10f" % m for m in chem.mzs(seqs, charge=2)] == rows


def test_mzs_take_a_charge_per_sequence(chems):
    import numpy as np
    chem = chems["plain"]
    seqs = ["PEPTIDEK", "LVNELTEFAK", "GK"]
    charges = np.array([1, 2, 3])
    assert hexes(chem.mzs(seqs, charge=charges)) == hexes(
        chem.mz(s, charge=int(z)) for s, z in zip(seqs, charges))


@pytest.mark.parametrize("selection,sequence", [
    ("plain", "PEPTIDEK"), ("plain", "[Acetyl]-PEPM[+15.9949]K"), ("cam_ox", "PEPmCK"),
    ("n15", "LVNELTEFAK"), ("silac", "LVNELTEFAK")])
def test_fragments_are_the_c_apis_and_pxchems(chems, reference, pxchem, selection, sequence):
    chem = chems[selection]
    rows = chem.fragments(sequence, ions="ybc", charges=(2, 1))
    expected = [line.split() for line in reference(selection, "fragments", "ybc", "1,2", sequence)]
    assert [(r.type, r.number, r.charge) for r in rows] == [(e[0], int(e[1]), int(e[2])) for e in expected]
    assert [float.hex(r.mz) for r in rows] == [from_c(e[3]) for e in expected]
    assert all(r.ion == f"{r.type}{r.number}" for r in rows)
    # pxchem's rows end with the ion's mzPAF name, which the module's rows do not carry.
    table = [line.rsplit("\t", 1)[0] for line in
             pxchem("fragments", *selection_options(selection), "--ions", "y,b,c", "--charge",
                    "1,2", "--tsv", sequence).splitlines()[1:]]
    assert [f"{sequence}\t{r.ion}\t{r.type}\t{r.number}\t{r.charge}\t{'%.10f' % r.mz}"
            for r in rows] == table
    # The batch gives the same rows, each with its input's index.
    batch = chem.fragments_batch(["GK", sequence], ions="ybc", charges=(1, 2))
    mine = batch[batch["seq"] == 1]
    assert [(t.decode(), int(n), int(z)) for t, n, z in zip(mine["type"], mine["number"], mine["charge"])] == \
        [(r.type, r.number, r.charge) for r in rows]
    assert hexes(mine["mz"]) == [float.hex(r.mz) for r in rows]


def test_fragments_batch_dtype_and_order(chems, pxchem):
    chem = chems["cam_ox"]
    seqs = ["PEPTIDEK", "ACK", "PEPM[Oxidation]K"]
    batch = chem.fragments_batch(seqs, ions="by", charges=(1, 2))
    assert [batch.dtype[f].str for f in ("seq", "type", "number", "charge", "mz")] == \
        ["<i8", "|S1", "<i4", "<i4", "<f8"]
    table = [line.rsplit("\t", 1)[0] for line in  # less pxchem's mzPAF name column
             pxchem("fragments", *selection_options("cam_ox"), "--ions", "b,y", "--charge",
                    "1,2", "--tsv", *seqs).splitlines()[1:]]
    assert [f"{seqs[r['seq']]}\t{r['type'].decode()}{r['number']}\t{r['type'].decode()}\t"
            f"{r['number']}\t{r['charge']}\t{'%.10f' % r['mz']}" for r in batch] == table


@pytest.mark.parametrize("selection,sequence", [
    ("plain", "PEPTIDEK"), ("cam_ox", "PEPmCK"), ("n15", "LVNELTEFAK"),
    ("plain", "[Acetyl]-PEPTIDE-[Amidated]")])
def test_composition_is_the_c_apis(chems, reference, selection, sequence):
    got = chems[selection].composition(sequence)
    expected = reference(selection, "composition", sequence)[0]
    assert " ".join(f"{k}{v}" for k, v in got.items()) == expected


# Formulas as written, and as the library's grammar writes them: a compact one weighs as that.
FORMULAS = [("C6 H12 O6", "C6 H12 O6"), ("C6H12O6", "C6 H12 O6"), ("H2O", "H2 O1"),
            ("C2 H4 C1", "C2 H4 C1"), ("CH3CH3", "C2 H6"), ("Se1 C-2 Cx2", "Se1 C-2 Cx2"),
            ("Nx2 H3", "Nx2 H3")]


@pytest.mark.parametrize("selection", ["plain", "n15"])
def test_formula_mass_is_the_c_apis_and_pxchems(chems, reference, pxchem, selection):
    chem = chems[selection]
    written = [w for w, _ in FORMULAS]
    expected = [line.split() for line in reference(selection, "formula", *[f for _, f in FORMULAS])]
    assert hexes(chem.formula_mass(f) for f in written) == [from_c(e[0]) for e in expected]
    assert hexes(chem.formula_mass(f, average=True) for f in written) == [from_c(e[1]) for e in expected]
    if selection == "plain":
        for average in (False, True):
            flag = ["--average"] if average else []
            text = pxchem("mass", *flag, *written).splitlines()
            assert ["%.10f" % chem.formula_mass(f, average=average) for f in written] == text


@pytest.mark.parametrize("formula,threshold", [("C6 H12 O6", 1e-6), ("C6H12O6", 0.0),
                                               ("Se2 C10 H20", 1e-3), ("S1", 1e-6)])
def test_isotopes_of_formulas(chems, reference, pxchem, formula, threshold):
    chem = chems["plain"]
    peaks = chem.isotopes(formula, threshold=threshold)
    spaced = chem.isotopes(formula.replace("C6H12O6", "C6 H12 O6"), threshold=threshold)
    expected = [line.split() for line in reference("plain", "isotopes", repr(threshold),
                                                   formula.replace("C6H12O6", "C6 H12 O6"))]
    assert [(p.peak, float.hex(p.mass), float.hex(p.abundance)) for p in peaks] == \
        [(int(e[0]), from_c(e[1]), from_c(e[2])) for e in expected]
    assert peaks == spaced
    table = pxchem("isotopes", "--tsv", "--threshold", repr(threshold), formula).splitlines()[1:]
    assert [f"{formula}\t{p.peak}\t{'%.10f' % p.mass}\t{'%.10e' % p.abundance}" for p in peaks] == table


@pytest.mark.parametrize("selection,sequence", [("plain", "PEPTIDEK"), ("n15", "LVNELTEFAK"),
                                                ("plain", "PEPM[+15.9949]K"), ("cam_ox", "PEPmCK")])
def test_isotopes_of_peptides_print_as_pxchem(chems, pxchem, selection, sequence):
    peaks = chems[selection].isotopes(peptide=sequence, threshold=1e-6)
    table = pxchem("isotopes", "--peptide", *selection_options(selection), "--tsv",
                   sequence).splitlines()[1:]
    assert [f"{sequence}\t{p.peak}\t{'%.10f' % p.mass}\t{'%.10e' % p.abundance}" for p in peaks] == table


@pytest.mark.parametrize("selection", ["plain", "cam_ox", "silac"])
def test_residues_print_as_pxchem(chems, pxchem, selection):
    rows = [line.split("\t") for line in
            pxchem("residues", *selection_options(selection), "--tsv").splitlines()[1:]]
    got = chems[selection].residues()
    assert [(r.letter, r.source, r.id, r.formula, "%.10f" % r.mono, "%.10f" % r.average)
            for r in got] == [tuple(row[:6]) for row in rows]


def test_modifications_as_pxchem_lists_them(cfg, chems, pxchem):
    import json
    listed = json.loads(pxchem("mods", "--json"))
    mods = cfg.modifications()
    assert len(mods) == len(listed) == 89
    assert mods == chems["plain"].modifications()
    first = next(m for m in mods if m.id == "Oxidation")
    assert first.formula == "O1" and first.mono == pytest.approx(15.9949146196, abs=1e-9)
    labelling = next(m for m in mods if m.labelling)
    assert (labelling.label_element, labelling.label_isotope) == ("N", "Nx")


def test_configuration_findings(cfg):
    # The shipped file is clean; a file with faults names them with codes and places.
    assert cfg.diagnostics == [] and cfg.lint() == []
    import ptxcommon as ptx
    text = open(f"{cfg.name}/pxconfig.xml").read().replace(
        'id="Glycine" formula="C2 H3 N1 O1"', 'id="Glycine" formula="C2 H3 N1 O1 Qq1"', 1)
    bad = ptx.Configuration.from_text(text, "edited")
    found = [d for d in bad.diagnostics if d.code == "formula-undefined-element"]
    assert [(d.severity, d.place.id) for d in found] == [("fatal", "Qq")]
    assert "Qq" in found[0].message
    assert "formula-undefined-element" in {d.code for d in bad.lint()}
    with pytest.raises(ptx.ConfigurationError) as raised:
        ptx.Chemistry(bad)
    assert "formula-undefined-element" in {d.code for d in raised.value.diagnostics}


def test_lint_is_what_pxchem_check_prints(cfg, tmp_path):
    import subprocess
    from conftest import PXCHEM
    import ptxcommon as ptx
    if not PXCHEM:
        pytest.skip("PTX_PXCHEM is not set (run the tests through ctest)")
    text = open(f"{cfg.name}/pxconfig.xml").read()
    # A residue formula naming an undefined element (it stops the build) and a definition's
    # formula read in part (a warning).
    text = text.replace('id="Glycine" formula="C2 H3 N1 O1"', 'id="Glycine" formula="C2 H3 N1 O1 Qq1"', 1)
    text = text.replace('id="Oxidation" formula="O1"', 'id="Oxidation" formula="O1,H2"', 1)
    (tmp_path / "pxconfig.xml").write_text(text)
    printed = subprocess.run([PXCHEM, "--params", str(tmp_path), "check"], capture_output=True,
                             text=True).stdout.splitlines()
    found = ptx.Configuration(str(tmp_path)).lint()
    assert [f"{d.place.text}: {d.message}" for d in found] == printed
    assert [(d.severity, d.code) for d in found] == [("fatal", "formula-undefined-element"),
                                                     ("warning", "formula-read-in-part")]
