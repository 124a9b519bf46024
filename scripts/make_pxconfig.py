#!/usr/bin/env python3
"""Writes msparams_ptx/pxconfig.xml, the configuration the suite ships, from the reference
tables of isotopes, residues and modifications (tab-separated, '#' comment lines).

    scripts/make_pxconfig.py [REFERENCE_DIR] [OUTPUT]

REFERENCE_DIR defaults to ../shared/reference beside the repository, OUTPUT to
msparams_ptx/pxconfig.xml. The file is committed; nothing at build or test time runs this.
What the tables do not hold is written down here: the valencies, how a specificity becomes a
site, the labelling, SILAC and cyclic definitions, which formulas are used as written under
metabolic labelling, and how the site-specific forms of a definition are named.
"""

import os
import sys
import textwrap
from collections import OrderedDict
from xml.sax.saxutils import quoteattr

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The elements the file defines, in this order (the reference's order, which puts the
# elements of peptides first), with their usual valencies.
VALENCY = OrderedDict([
    ("H", 1), ("C", 4), ("N", 3), ("O", 2), ("S", 2), ("P", 3), ("Se", 2), ("Na", 1),
    ("K", 1), ("Cl", 1), ("Ca", 2), ("Mg", 2), ("Fe", 2), ("Cu", 2), ("Zn", 2), ("Li", 1),
    ("F", 1), ("Br", 1), ("I", 1), ("Hg", 2),
    # Single-isotope labels take the valency of their element.
    ("Cx", 4), ("Nx", 3), ("Ox", 2), ("Hx", 1),
])

# The 20 standard residues and the homoserine lactone of cyanogen bromide cleavage.
RESIDUES = "ACDEFGHIKLMNPQRSTVWYo"

# Modifications whose formula is used as written while 15N metabolic labelling is in force
# (useMetabolicIsotope). Without it, every "N" of the formula is rewritten to the label's
# symbol, which then carries natural nitrogen: right for atoms a reagent brings in. As written,
# "N" carries 15N: right for nitrogen that the labelled protein itself loses or gains in the
# cell, and needed for formulas that already name both N and Nx (the library cannot relabel a
# formula that names the label's isotope and refuses it; written as they are, the exchanged pair
# weighs the same). The rewrite replaces whole symbols only, so sodium's "Na" needs no entry.
AS_WRITTEN = {
    "Deamidated": "the nitrogen lost is the protein's own",
    "Gln->pyro-Glu": "the nitrogen lost is the protein's own",
    "Ammonia-loss": "the nitrogen lost is the protein's own",
    "Met-loss": "the methionine removed is the protein's own",
    "Amidated": "the amide nitrogen comes from the protein's own glycine",
    "GG": "the ubiquitin remnant is labelled too",
    "HexNAc": "the glycan is made by the labelled cell",
    "TMT6plex": "names both N and Nx",
    "iTRAQ4plex": "names both N and Nx",
}

# The pK values a residue site gives the modified residue. A fixed modification takes every pK
# value of the residue from its site (one the site lacks becomes "no such group"), and a
# variable one takes the site's values over the base residue's, so every residue site carries
# them: the base residue's terminal values (the modification sits on the side chain), and its
# side-chain value unless the modification changes that group. Changed groups are listed here:
# "-98" (no such group, in both uses) where the modification takes the group away, or the
# value of the residue it turns into.
PK_NAMES = ("pkCterm", "pkNterm", "pkAside", "pkBside")
NO_GROUP = "-98"
SIDE_CHAIN_PK = {
    ("Carbamidomethyl", "C"): {"pkAside": NO_GROUP},   # the thiol is alkylated
    ("Propionamide", "C"): {"pkAside": NO_GROUP},
    ("Carboxymethyl", "C"): {"pkAside": NO_GROUP},     # the set has no value for its carboxyl
    ("Disulfide", "C"): {"pkAside": NO_GROUP},         # the thiol is in the bond
    ("Acetyl", "K"): {"pkBside": NO_GROUP},            # the amine is acylated
    ("Carbamyl", "K"): {"pkBside": NO_GROUP},
    ("TMT6plex", "K"): {"pkBside": NO_GROUP},
    ("iTRAQ4plex", "K"): {"pkBside": NO_GROUP},
    ("Phospho", "Y"): {"pkAside": NO_GROUP},           # the phenol is esterified
    ("Sulfo", "Y"): {"pkAside": NO_GROUP},
    ("iTRAQ4plex", "Y"): {"pkAside": NO_GROUP},
    ("Methyl", "E"): {"pkAside": NO_GROUP},            # the carboxyl becomes an ester
    ("Methyl", "D"): {"pkAside": NO_GROUP},
    ("Deamidated", "N"): {"pkAside": "4.05"},          # Asn becomes Asp
    ("Deamidated", "Q"): {"pkAside": "4.45"},          # Gln becomes Glu
}

# Modifications whose terminal specificity is a side reaction of a residue modification that
# labs apply as fixed: a fixed modification applies every site it has, so with the terminus in
# the same definition a fixed Carbamidomethyl (the alkylation of every cysteine) would also
# change every peptide's N-terminal group. The terminal sites go into a definition of their
# own, named here, written right after the residue one; together they keep every site of the
# reference.
TERMINAL_PARTS = {
    "Carbamidomethyl": "Carbamidomethyl (N-term)",
}

# Definitions the reference does not list: SILAC heavy lysine and arginine, 15N metabolic
# labelling, and a cyclic one. Each is (id, comment, attributes, sites); a site is a list of
# attribute pairs.
EXTRA_MODIFICATIONS = [
    ("Label:13C(6)15N(2) (K)",
     "SILAC heavy lysine (K+8), the composition of Label:13C(6)15N(2)",
     [("formula", "C-6 Cx6 N-2 Nx2"), ("type", "standard"), ("DEQType", "SILAC")],
     [[("aa", "K")]]),
    ("Label:13C(6)15N(4) (R)",
     "SILAC heavy arginine (R+10), the composition of Label:13C(6)15N(4)",
     [("formula", "C-6 Cx6 N-4 Nx4"), ("type", "standard"), ("DEQType", "SILAC")],
     [[("aa", "R")]]),
    ("SILAC K+8 R+10",
     "SILAC heavy lysine and arginine together, each site with its own formula. Prefer it to "
     "the two above in one search: the library keeps the residues of the last SILAC "
     "modification applied, and a variable modification on a residue outside them starts "
     "from the unlabelled formula",
     [("type", "standard"), ("DEQType", "SILAC")],
     [[("aa", "K"), ("formula", "C-6 Cx6 N-2 Nx2")],
      [("aa", "R"), ("formula", "C-6 Cx6 N-4 Nx4")]]),
    ("Label:15N (metabolic)",
     "15N metabolic labelling: every nitrogen of the sample is 15N. Applied first of the fixed "
     "modifications; N takes the data of Nx, and later formulas are rewritten (see "
     "useMetabolicIsotope). It has no sites and no formula of its own",
     [("type", "standard"), ("isotope", "Nx"), ("element", "N")],
     []),
    ("Disulfide",
     "Half of a disulfide bond (Unimod Dehydro on C, H-1, mono -1.007825). Cyclic: the bond "
     "closes a ring through a second cysteine, so a fixed use names the cysteine state and "
     "leaves residue C and the terminal groups as they are",
     [("formula", "H-1"), ("type", "cyclic")],
     [[("aa", "C")]]),
]


def read_table(path):
    """The rows of a reference table as dicts, with its comment lines."""
    comments, rows, header = [], [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#"):
                comments.append(line[1:].strip())
            elif header is None:
                header = line.split("\t")
            elif line:
                rows.append(dict(zip(header, line.split("\t"))))
    return comments, rows


def comment_text(text):
    """Text for an XML comment: ASCII only, no double hyphen."""
    text = text.replace("\u00ae", "")
    text = text.encode("ascii", "replace").decode("ascii")
    while "--" in text:
        text = text.replace("--", "-")
    return text


def comment_lines(indent, text, width=100):
    """An XML comment at indent, wrapped to width."""
    text = comment_text(text)
    pad = " " * indent
    if len(pad) + len(text) + 9 <= width:
        return [pad + "<!-- " + text + " -->"]
    body = textwrap.wrap(text, width - indent - 5)
    return [pad + "<!-- " + body[0]] + [pad + "     " + b for b in body[1:-1]] + \
        [pad + "     " + body[-1] + " -->"] if len(body) > 1 else [pad + "<!-- " + text + " -->"]


def attributes(pairs):
    return " ".join("%s=%s" % (name, quoteattr(value)) for name, value in pairs)


def sites_of(specificities):
    """Sites for a reference specificity list such as "N-term@Any N-term, C@Anywhere".

    A terminus of any residue becomes aa "*" with term 'n' or 'c', which serves both uses; the
    protein terminus and the peptide terminus are one terminus here, so they give one site. A
    residue at a terminus ("Q@Any N-term") keeps both its residue and its term: as a variable
    modification it defines a modified residue, as a fixed one it replaces the terminal group.
    """
    sites = OrderedDict()
    for spec in filter(None, (s.strip() for s in specificities.split(","))):
        where, position = spec.split("@")
        if where in ("N-term", "C-term"):
            site = (("aa", "*"), ("term", where[0].lower()))
        elif position == "Anywhere":
            site = (("aa", where),)
        elif position in ("Any N-term", "Protein N-term"):
            site = (("aa", where), ("term", "n"))
        elif position in ("Any C-term", "Protein C-term"):
            site = (("aa", where), ("term", "c"))
        else:
            raise ValueError("specificity not provided for: " + spec)
        sites.setdefault(site, []).append(spec)
    return [(list(site), ", ".join(specs)) for site, specs in sites.items()]


def sites_with_losses(m):
    """The sites of a reference row, each residue site (without a terminus) carrying the
    neutral losses the row lists for its residue as a neutralLoss attribute: the formulas in
    the table's form, separated by ';'. Only spectrum annotation reads it."""
    losses = OrderedDict()
    for entry in filter(None, (e.strip() for e in m.get("neutral_losses", "").split(","))):
        residue, formula = entry.split(":", 1)
        losses.setdefault(residue.strip(), []).append(formula.strip())
    sites = []
    for site, spec in sites_of(m["sites"]):
        values = dict(site)
        if "term" not in values and values.get("aa") in losses:
            site = site + [("neutralLoss", ";".join(losses[values["aa"]]))]
        sites.append((site, spec))
    return sites


def with_pk_values(site, ident, residues):
    """The site's attributes with the pK values it gives a residue (see SIDE_CHAIN_PK); a
    terminal site or a site on any residue gives none."""
    values = dict(site)
    if values.get("aa", "*") == "*" or "term" in values:
        return site
    base = residues[values["aa"]]
    changed = SIDE_CHAIN_PK.get((ident, values["aa"]), {})
    pairs = list(site)
    for pk in PK_NAMES:
        value = changed.get(pk, base[pk])
        if value:
            pairs.append((pk, value))
    return pairs


def write_mod(w, pairs, sites, ident, by_symbol):
    """A mod element with its sites, each commented with the specificities it stands for."""
    if not sites:
        w("    <mod %s/>" % attributes(pairs))
        return
    w("    <mod %s>" % attributes(pairs))
    for site, spec in sites:
        w("      <site %s/> <!-- %s -->" % (
            attributes(with_pk_values(site, ident, by_symbol)), comment_text(spec)))
    w("    </mod>")


HEADER = """\
<?xml version="1.0" encoding="UTF-8"?>
<!--
  pxconfig.xml: the chemistry configuration of Corvane Peptorix as the suite ships it.
  Written by scripts/make_pxconfig.py from the suite's reference tables; change the tables
  or the script and run it again rather than editing this file by hand.

  Sources
  - Isotope masses (u) and abundances (fractions): NIST, Atomic Weights and Isotopic
    Compositions (AME2016 masses, representative IUPAC/CIAAW abundances) for H, C, N, O,
    S, P and the labels; the element table of OpenMS 2.6 (Elements.xml, older IUPAC
    values) for the other elements. The comment over each element names its source.
    Each element lists its isotopes most abundant first; the first one gives the
    monoisotopic mass, the abundances give the average mass. Cx, Nx, Ox and Hx are the
    single-isotope labels 13C, 15N, 18O and 2H.
  - Valencies: the usual valency of each element (labels as their element).
  - Amino-acid residues (the residue within a chain, the free amino acid less H2O): the
    standard compositions, weighed with the isotopes above. pK values: the set of
    Bjellqvist et al. (Electrophoresis 14, 1993) for isoelectric-point estimation: C- and
    N-terminal pK by residue, acidic side chain (pkAside), basic side chain (pkBside);
    absent where the residue has no such group. 'o' is homoserine lactone, the C-terminal
    residue left by cyanogen bromide (CNBr) cleavage after M; the library defines it for
    the enzyme CNBr only.
  - Modifications: the compositions, names and specificities published by the Unimod
    database (unimod.org); the comment over each gives its full name and Unimod's mono and
    average delta masses (older element masses: values computed from the isotopes here
    differ in the 5th to 6th decimal). A terminus of any residue is a site with aa "*"
    and term 'n' or 'c'; a residue at a terminus keeps both its aa and its term. Where
    Unimod marks every specificity of a definition hidden (the SILAC and 2H labels,
    Dimethyl, Trimethyl, Nitro, GG, Met-loss, Biotin, HexNAc, Hex), the sites are those labs
    search with: every definition but the 15N labelling has a site, since one without
    changes nothing. Carbamidomethyl holds its cysteine site only, so that as a fixed
    modification it alkylates C and leaves the N-terminal group alone; its N-terminal
    specificity (an over-alkylation, searched as a variable modification) is
    Carbamidomethyl (N-term).
    Each residue site carries the pK values of the modified residue: the residue's own,
    but -98 (no such group) for a side chain the modification takes away (an alkylated
    thiol, an acylated amine, an esterified phenol or carboxyl), and the acid's for a
    deamidated N or Q. The definitions after the reference's (SILAC, 15N labelling,
    Disulfide) are the suite's own. Last come the site-specific forms of every reference
    definition with several sites, named as search engines name them: each site alone
    (Oxidation (M), Acetyl (N-term)) and the residue sites together (Phospho (STY)).
-->"""


def write_elements(w, isotopes):
    """The elements section: every element of VALENCY with its isotopes, commented."""
    by_element = OrderedDict()
    for row in isotopes:
        by_element.setdefault(row["symbol"], []).append(row)
    missing = [s for s in VALENCY if s not in by_element]
    if missing:
        raise SystemExit("the isotope table lacks " + " ".join(missing))
    w("  <elements>")
    for symbol, valency in VALENCY.items():
        rows = by_element[symbol]
        base = symbol[:-1] if symbol.endswith("x") else symbol
        w("    <!-- %s: %s (%s) -->" % (
            comment_text(rows[0]["name"]), ", ".join(r["mass_number"] + base for r in rows),
            "/".join(OrderedDict.fromkeys(r["source"] for r in rows))))
        w("    <element %s>" % attributes([("symbol", symbol), ("valency", str(valency))]))
        for r in rows:
            w("      <isotope %s/>" % attributes([("mass", r["mass"]), ("abund", r["abundance"])]))
        w("    </element>")
    w("  </elements>")


def write_residues(w, by_symbol):
    """The aminoAcids section: the residues of RESIDUES with their pK values."""
    w("  <aminoAcids>")
    for symbol in RESIDUES:
        r = by_symbol[symbol]
        pairs = [("symbol", symbol), ("id", r["name"]), ("formula", r["formula"])]
        for pk in PK_NAMES:
            if r[pk]:
                pairs.append((pk, r[pk]))
        w("    <aa %s/>" % attributes(pairs))
    w("  </aminoAcids>")


def write_reference_modification(w, m, by_symbol):
    """One row of the modification table as its definition (and the definition of its
    terminal sites, for the modifications TERMINAL_PARTS names)."""
    for line in comment_lines(4, "%s: %s; Unimod mono %s, average %s" % (
            m["title"], m["full_name"], m["mono"], m["average"])):
        w(line)
    pairs = [("id", m["title"]), ("formula", m["formula"]), ("type", "standard")]
    if m["title"] in AS_WRITTEN:
        for line in comment_lines(4, "useMetabolicIsotope: " + AS_WRITTEN[m["title"]]):
            w(line)
        pairs.append(("useMetabolicIsotope", "1"))
    sites = sites_with_losses(m)
    part = TERMINAL_PARTS.get(m["title"])
    if part:
        terminal = [(site, spec) for site, spec in sites if dict(site).get("aa") == "*"]
        sites = [(site, spec) for site, spec in sites if dict(site).get("aa") != "*"]
    write_mod(w, pairs, sites, m["title"], by_symbol)
    if part:
        for line in comment_lines(4, "%s: the terminal sites of %s, as a definition of their "
                                     "own (see %s above)" % (part, m["title"], m["title"])):
            w(line)
        write_mod(w, [("id", part)] + pairs[1:], terminal, part, by_symbol)


def write_extra_modification(w, extra, by_symbol):
    """One of the suite's own definitions (EXTRA_MODIFICATIONS)."""
    ident, comment, pairs, sites = extra
    for line in comment_lines(4, "%s: %s" % (ident, comment)):
        w(line)
    if not sites:
        w("    <mod %s/>" % attributes([("id", ident)] + pairs))
        return
    w("    <mod %s>" % attributes([("id", ident)] + pairs))
    for site in sites:
        w("      <site %s/>" % attributes(with_pk_values(site, ident, by_symbol)))
    w("    </mod>")


def site_label(site):
    """How search engines name a site in a definition's name: its residue (M), a terminus
    (N-term), or a residue at a terminus (N-term Q)."""
    values = dict(site)
    term = {"n": "N-term", "c": "C-term"}.get(values.get("term"))
    if term is None:
        return values["aa"]
    return term if values["aa"] == "*" else term + " " + values["aa"]


def site_forms(m):
    """The site-specific forms of a reference row with more than one site, as (id, sites):
    each site alone ("Oxidation (M)", "Acetyl (N-term)"), then, where it has several, its
    residue sites together, the letters in alphabetical order ("Phospho (STY)")."""
    sites = sites_with_losses(m)
    if len(sites) < 2:
        return []
    forms = [("%s (%s)" % (m["title"], site_label(site)), [(site, spec)])
             for site, spec in sites]
    residues = [(site, spec) for site, spec in sites if "term" not in dict(site)]
    if len(residues) > 1:
        letters = "".join(sorted(dict(site)["aa"] for site, _ in residues))
        forms.append(("%s (%s)" % (m["title"], letters), residues))
    return forms


def write_site_forms(w, modifications, by_symbol, defined):
    """The site-specific forms of the reference's definitions, each with its definition's
    formula and attributes; a name already defined is left to that definition."""
    for m in modifications:
        for ident, sites in site_forms(m):
            if ident in defined:
                continue
            defined.add(ident)
            w("    <!-- %s: %s -->" % (
                comment_text(ident),
                m["title"] + " on its " + site_label(sites[0][0]) + " site alone"
                if len(sites) == 1 else m["title"] + " on its residue sites only"))
            pairs = [("id", ident), ("formula", m["formula"]), ("type", "standard")]
            if m["title"] in AS_WRITTEN:
                pairs.append(("useMetabolicIsotope", "1"))
            write_mod(w, pairs, sites, m["title"], by_symbol)


def write_modifications(w, modifications, by_symbol):
    """The modifications section: the reference's definitions, the suite's own, then the
    site-specific forms of the reference's definitions."""
    w("  <modifications>")
    for m in modifications:
        write_reference_modification(w, m, by_symbol)
    for extra in EXTRA_MODIFICATIONS:
        write_extra_modification(w, extra, by_symbol)
    defined = {m["title"] for m in modifications} | set(TERMINAL_PARTS.values()) | \
        {extra[0] for extra in EXTRA_MODIFICATIONS}
    for line in comment_lines(4, "The site-specific forms labs select, named as search engines "
                                 "name them: each site of a definition with several alone, and "
                                 "its residue sites together. Each has the formula and "
                                 "attributes of its definition above."):
        w(line)
    write_site_forms(w, modifications, by_symbol, defined)
    w("  </modifications>")


def configuration_lines(reference):
    """The lines of pxconfig.xml written from the reference tables in the folder reference."""
    _, isotopes = read_table(os.path.join(reference, "isotopes.tsv"))
    _, residues = read_table(os.path.join(reference, "residues.tsv"))
    _, modifications = read_table(os.path.join(reference, "modifications.tsv"))
    by_symbol = {r["symbol"]: r for r in residues}
    out = HEADER.split("\n")
    w = out.append
    w("<pxconfig>")
    write_elements(w, isotopes)
    write_residues(w, by_symbol)
    write_modifications(w, modifications, by_symbol)
    w("</pxconfig>")
    return out


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return
    reference = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "..", "shared",
                                                                    "reference")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "msparams_ptx",
                                                                 "pxconfig.xml")
    out = configuration_lines(reference)
    os.makedirs(os.path.dirname(output), exist_ok=True)
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
