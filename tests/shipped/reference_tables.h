// The facts the shipped configuration (msparams_ptx/pxconfig.xml) is built from, copied here so
// that the tests need nothing outside the repository. The values come from the suite's
// reference tables: isotopes.tsv (NIST and OpenMS 2.6 isotope data), residues.tsv (residue
// formulas, masses computed from those isotopes, Bjellqvist pK values) and modifications.tsv
// (Unimod compositions, delta masses and specificities).
#pragma once

#include <string>

namespace shipped {

// The parameters directory holding the shipped pxconfig.xml (the repository's msparams_ptx).
inline const char* params_dir() { return PTX_SHIPPED_PARAMS; }

// ---- Elements: every isotope of isotopes.tsv, most abundant first, in the file's order -----

struct Isotope {
  const char* symbol;
  double mass;
  double abundance;
};

inline constexpr Isotope kIsotopes[] = {
    {"H", 1.00782503223, 0.999885}, {"H", 2.01410177812, 0.000115}, {"C", 12.0000000, 0.9893},
    {"C", 13.00335483507, 0.0107},  {"N", 14.00307400443, 0.99636}, {"N", 15.00010889888, 0.00364},
    {"O", 15.99491461957, 0.99757}, {"O", 17.99915961286, 0.00205}, {"O", 16.99913175650, 0.00038},
    {"S", 31.9720711744, 0.9499},   {"S", 33.967867004, 0.0425},    {"S", 32.9714589098, 0.0075},
    {"S", 35.96708071, 0.0001},     {"P", 30.97376199842, 1},       {"Se", 79.9165213, 0.49607},
    {"Se", 77.9173091, 0.23772},    {"Se", 75.9192136, 0.09366},    {"Se", 81.9166994, 0.08731},
    {"Se", 76.9199140, 0.07635},    {"Se", 73.9224764, 0.00889},    {"Na", 22.9897692809, 1.0},
    {"K", 38.96370668, 0.932581},   {"K", 40.96182576, 0.067302},   {"K", 39.96399848, 0.000117},
    {"Cl", 34.96885268, 0.7576},    {"Cl", 36.96590259, 0.2424},    {"Ca", 39.96259098, 0.96941},
    {"Ca", 43.9554818, 0.02086},    {"Ca", 41.95861801, 0.00647},   {"Ca", 47.952534, 0.00187},
    {"Ca", 42.9587666, 0.00135},    {"Ca", 45.9536926, 4e-05},      {"Mg", 23.985042, 0.7899},
    {"Mg", 25.982593, 0.1101},      {"Mg", 24.985837, 0.1},         {"Fe", 55.9349375, 0.91754},
    {"Fe", 53.9396105, 0.05845},    {"Fe", 56.9353940, 0.021191},   {"Fe", 57.9332756, 0.002819},
    {"Cu", 62.929601, 0.6917},      {"Cu", 64.927794, 0.3083},      {"Zn", 63.929147, 0.4863},
    {"Zn", 65.926037, 0.279},       {"Zn", 67.924848, 0.1875},      {"Zn", 66.927131, 0.041},
    {"Zn", 69.925325, 0.0062},      {"Li", 7.016004, 0.9241},       {"Li", 6.015122, 0.0759},
    {"F", 18.99840322, 1.0},        {"Br", 78.9183371, 0.5069},     {"Br", 80.9162906, 0.4931},
    {"I", 126.904473, 1.0},         {"Hg", 201.9706430, 0.2986},    {"Hg", 199.9683260, 0.231},
    {"Hg", 198.9682799, 0.1687},    {"Hg", 200.9703023, 0.1318},    {"Hg", 197.9667690, 0.0997},
    {"Hg", 203.9734939, 0.0687},    {"Hg", 195.965833, 0.0015},     {"Cx", 13.00335483507, 1},
    {"Nx", 15.00010889888, 1},      {"Ox", 17.99915961286, 1},      {"Hx", 2.01410177812, 1},
};

// The usual valency of each element; a label has its element's.
struct Valency {
  const char* symbol;
  int valency;
};

inline constexpr Valency kValencies[] = {
    {"H", 1}, {"C", 4},  {"N", 3},  {"O", 2},  {"S", 2},  {"P", 3},  {"Se", 2}, {"Na", 1},
    {"K", 1}, {"Cl", 1}, {"Ca", 2}, {"Mg", 2}, {"Fe", 2}, {"Cu", 2}, {"Zn", 2}, {"Li", 1},
    {"F", 1}, {"Br", 1}, {"I", 1},  {"Hg", 2}, {"Cx", 4}, {"Nx", 3}, {"Ox", 2}, {"Hx", 1},
};

// ---- Residues: residues.tsv (a pK of kNone: the residue has no such group) -----------------

inline constexpr double kNone = -98.0;

struct Residue {
  char symbol;
  const char* name;
  const char* formula;
  double mono;
  double average;
  double pkCterm, pkNterm, pkAside, pkBside;
};

inline constexpr Residue kResidues[] = {
    {'A', "Alanine", "C3 H5 N1 O1", 71.0371137851, 71.0780195962, 3.55, 7.59, kNone, kNone},
    {'C', "Cysteine", "C3 H5 N1 O1 S1", 103.0091849595, 103.1428070024, 3.55, 7.50, 9.00, kNone},
    {'D', "Aspartic acid", "C4 H5 N1 O3", 115.0269430243, 115.0875653416, 4.55, 7.50, 4.05, kNone},
    {'E', "Glutamic acid", "C5 H7 N1 O3", 129.0425930888, 129.1141827465, 4.75, 7.70, 4.45, kNone},
    {'F', "Phenylalanine", "C9 H9 N1 O1", 147.0684139141, 147.1741979929, 3.55, 7.50, kNone, kNone},
    {'G', "Glycine", "C2 H3 N1 O1", 57.0214637207, 57.0514021914, 3.55, 7.50, kNone, kNone},
    {'H', "Histidine", "C6 H7 N3 O1", 137.0589118585, 137.1395152175, 3.55, 7.50, kNone, 5.98},
    {'I', "Isoleucine", "C6 H11 N1 O1", 113.0840639785, 113.1578718108, 3.55, 7.50, kNone, kNone},
    {'K', "Lysine", "C6 H12 N2 O1", 128.0949630152, 128.1725157763, 3.55, 7.50, kNone, 10.00},
    {'L', "Leucine", "C6 H11 N1 O1", 113.0840639785, 113.1578718108, 3.55, 7.50, kNone, kNone},
    {'M', "Methionine", "C5 H9 N1 O1 S1", 131.0404850885, 131.1960418121, 3.55, 7.00, kNone, kNone},
    {'N', "Asparagine", "C4 H6 N2 O2", 114.0429274414, 114.1028043828, 3.55, 7.50, kNone, kNone},
    {'P', "Proline", "C5 H7 N1 O1", 97.0527638496, 97.1153728978, 3.55, 8.36, kNone, kNone},
    {'Q', "Glutamine", "C5 H8 N2 O2", 128.0585775058, 128.1294217877, 3.55, 7.50, kNone, kNone},
    {'R', "Arginine", "C6 H12 N4 O1", 156.1011110240, 156.1859221992, 3.55, 7.50, kNone, 12.00},
    {'S', "Serine", "C3 H5 N1 O2", 87.0320284047, 87.0774245206, 3.55, 6.93, kNone, kNone},
    {'T', "Threonine", "C4 H7 N1 O2", 101.0476784692, 101.1040419254, 3.55, 6.82, kNone, kNone},
    {'V', "Valine", "C5 H9 N1 O1", 99.0684139141, 99.1312544059, 3.55, 7.44, kNone, kNone},
    {'W', "Tryptophan", "C11 H10 N2 O1", 186.0793129507, 186.2103137519, 3.55, 7.50, kNone, kNone},
    {'Y', "Tyrosine", "C9 H9 N1 O2", 163.0633285336, 163.1736029172, 3.55, 7.50, 10.00, kNone},
};

// The residue of cyanogen bromide cleavage, defined only for the enzyme CNBr.
inline constexpr Residue kHomoserineLactone = {
    'o',           "Homoserine lactone (C-terminal, after cyanogen bromide cleavage of M)",
    "C4 H5 N1 O1", 83.0371137851,
    83.0887554930, kNone,
    kNone,         kNone,
    kNone};

inline const Residue* find_residue(char symbol) {
  for (const Residue& r : kResidues) {
    if (r.symbol == symbol) return &r;
  }
  return nullptr;
}

// ---- Modifications ----------------------------------------------------------------------------

// A row of modifications.tsv: Unimod's monoisotopic delta mass, and the sites the file gives
// for its specificities, one word per site: the aa letter ('*' for any residue) followed by
// the term letter of a terminal site. The protein and the peptide terminus are one site.
struct ReferenceModification {
  const char* id;
  const char* formula;
  double mono;
  const char* sites;
};

inline constexpr ReferenceModification kReferenceModifications[] = {
    {"Carbamidomethyl", "H3 C2 N1 O1", 57.021464, "*n C"},
    {"Oxidation", "O1", 15.994915, "W H M"},
    {"Phospho", "H1 O3 P1", 79.966331, "Y T S"},
    {"Acetyl", "H2 C2 O1", 42.010565, "*n K"},
    {"Amidated", "H1 N1 O-1", -0.984016, "*c"},
    {"Deamidated", "H-1 N-1 O1", 0.984016, "Q N"},
    {"Gln->pyro-Glu", "H-3 N-1", -17.026549, "Qn"},
    {"Glu->pyro-Glu", "H-2 O-1", -18.010565, "En"},
    {"Methyl", "H2 C1", 14.01565, "E D *c"},
    {"Dimethyl", "H4 C2", 28.0313, "K *n"},
    {"Trimethyl", "H6 C3", 42.04695, "K"},
    {"Formyl", "C1 O1", 27.994915, "*n"},
    {"Carbamyl", "H1 C1 N1 O1", 43.005814, "*n K"},
    {"Propionamide", "H5 C3 N1 O1", 71.037114, "C"},
    {"Nitro", "H-1 N1 O2", 44.985078, "Y W"},
    {"Sulfo", "O3 S1", 79.956815, "S T Y"},
    {"Label:13C(6)", "C-6 Cx6", 6.020129, "K R"},
    {"Label:13C(6)15N(2)", "C-6 Cx6 N-2 Nx2", 8.014199, "K"},
    {"Label:13C(6)15N(4)", "C-6 Cx6 N-4 Nx4", 10.008269, "R"},
    {"Label:2H(4)", "H-4 Hx4", 4.025107, "K"},
    {"Label:18O(2)", "O-2 Ox2", 4.008491, "*c"},
    {"TMT6plex", "H20 C8 Cx4 N1 Nx1 O2", 229.162932, "*n K"},
    {"iTRAQ4plex", "H12 C4 Cx3 N1 Nx1 O1", 144.102063, "Y *n K"},
    {"GG", "H6 C4 N2 O2", 114.042927, "K"},
    {"Ammonia-loss", "H-3 N-1", -17.026549, "Cn"},
    {"Dehydrated", "H-2 O-1", -18.010565, "Cn"},
    {"Carboxymethyl", "H2 C2 O2", 58.005479, "C"},
    {"Pyro-carbamidomethyl", "C2 O1", 39.994915, "Cn"},
    {"Met-loss", "H-9 C-5 N-1 O-1 S-1", -131.040485, "Mn"},
    {"Cation:Na", "H-1 Na1", 21.981943, "D *c E"},
    {"Biotin", "H14 C10 N2 O2 S1", 226.077598, "K *n"},
    {"HexNAc", "H13 C8 N1 O5", 203.079373, "S T N"},
    {"Hex", "H10 C6 O5", 162.052824, "K *n"},
};

// The suite's own definitions beside the reference ones.
inline constexpr const char* kSilacLysine = "Label:13C(6)15N(2) (K)";
inline constexpr const char* kSilacArginine = "Label:13C(6)15N(4) (R)";
inline constexpr const char* kSilacLysineArginine = "SILAC K+8 R+10";
inline constexpr const char* kNitrogen15 = "Label:15N (metabolic)";
inline constexpr const char* kDisulfide = "Disulfide";
// A reference modification whose terminal sites stand in a definition of their own, so that its
// fixed use leaves the terminal groups alone.
struct TerminalPart {
  const char* of;  // the reference modification, which keeps its residue sites
  const char* id;  // the definition of its terminal sites
};
inline constexpr TerminalPart kTerminalParts[] = {
    {"Carbamidomethyl", "Carbamidomethyl (N-term)"},
};
inline constexpr const char* kExtraModifications[] = {
    kSilacLysine, kSilacArginine, kSilacLysineArginine, kNitrogen15, kDisulfide,
    kTerminalParts[0].id,
};

// The site-specific forms of every reference modification with more than one site, named as
// search engines name them: each site alone, then the residue sites together (letters in
// alphabetical order in the name, sites in the reference's order). A name the file already
// defines is not repeated: Carbamidomethyl's N-terminal site is kTerminalParts' definition.
struct SiteForm {
  const char* id;
  const char* of;     // the reference modification whose formula and attributes it has
  const char* sites;  // as ReferenceModification::sites
};
inline constexpr SiteForm kSiteForms[] = {
    {"Carbamidomethyl (C)", "Carbamidomethyl", "C"},
    {"Oxidation (W)", "Oxidation", "W"},
    {"Oxidation (H)", "Oxidation", "H"},
    {"Oxidation (M)", "Oxidation", "M"},
    {"Oxidation (HMW)", "Oxidation", "W H M"},
    {"Phospho (Y)", "Phospho", "Y"},
    {"Phospho (T)", "Phospho", "T"},
    {"Phospho (S)", "Phospho", "S"},
    {"Phospho (STY)", "Phospho", "Y T S"},
    {"Acetyl (N-term)", "Acetyl", "*n"},
    {"Acetyl (K)", "Acetyl", "K"},
    {"Deamidated (Q)", "Deamidated", "Q"},
    {"Deamidated (N)", "Deamidated", "N"},
    {"Deamidated (NQ)", "Deamidated", "Q N"},
    {"Methyl (E)", "Methyl", "E"},
    {"Methyl (D)", "Methyl", "D"},
    {"Methyl (C-term)", "Methyl", "*c"},
    {"Methyl (DE)", "Methyl", "E D"},
    {"Dimethyl (K)", "Dimethyl", "K"},
    {"Dimethyl (N-term)", "Dimethyl", "*n"},
    {"Carbamyl (N-term)", "Carbamyl", "*n"},
    {"Carbamyl (K)", "Carbamyl", "K"},
    {"Nitro (Y)", "Nitro", "Y"},
    {"Nitro (W)", "Nitro", "W"},
    {"Nitro (WY)", "Nitro", "Y W"},
    {"Sulfo (S)", "Sulfo", "S"},
    {"Sulfo (T)", "Sulfo", "T"},
    {"Sulfo (Y)", "Sulfo", "Y"},
    {"Sulfo (STY)", "Sulfo", "S T Y"},
    {"Label:13C(6) (K)", "Label:13C(6)", "K"},
    {"Label:13C(6) (R)", "Label:13C(6)", "R"},
    {"Label:13C(6) (KR)", "Label:13C(6)", "K R"},
    {"TMT6plex (N-term)", "TMT6plex", "*n"},
    {"TMT6plex (K)", "TMT6plex", "K"},
    {"iTRAQ4plex (Y)", "iTRAQ4plex", "Y"},
    {"iTRAQ4plex (N-term)", "iTRAQ4plex", "*n"},
    {"iTRAQ4plex (K)", "iTRAQ4plex", "K"},
    {"iTRAQ4plex (KY)", "iTRAQ4plex", "Y K"},
    {"Cation:Na (D)", "Cation:Na", "D"},
    {"Cation:Na (C-term)", "Cation:Na", "*c"},
    {"Cation:Na (E)", "Cation:Na", "E"},
    {"Cation:Na (DE)", "Cation:Na", "D E"},
    {"Biotin (K)", "Biotin", "K"},
    {"Biotin (N-term)", "Biotin", "*n"},
    {"HexNAc (S)", "HexNAc", "S"},
    {"HexNAc (T)", "HexNAc", "T"},
    {"HexNAc (N)", "HexNAc", "N"},
    {"HexNAc (NST)", "HexNAc", "S T N"},
    {"Hex (K)", "Hex", "K"},
    {"Hex (N-term)", "Hex", "*n"},
};

}  // namespace shipped
