// Internal to the library: the attributes the library reads, one list per element kind of the
// configuration. The readers name the attributes through these constants, and the lint reports
// every other attribute as one the library does not read, so a reader that reads a new
// attribute adds it here.
#pragma once

namespace known_attribute {

inline constexpr wchar_t kSymbol[] = L"symbol";
inline constexpr wchar_t kValency[] = L"valency";
inline constexpr wchar_t kMass[] = L"mass";
inline constexpr wchar_t kAbundance[] = L"abund";
inline constexpr wchar_t kId[] = L"id";
inline constexpr wchar_t kFormula[] = L"formula";
inline constexpr wchar_t kAChain[] = L"AChain";
inline constexpr wchar_t kBChain[] = L"BChain";
inline constexpr wchar_t kPkCterm[] = L"pkCterm";
inline constexpr wchar_t kPkNterm[] = L"pkNterm";
inline constexpr wchar_t kPkAside[] = L"pkAside";
inline constexpr wchar_t kPkBside[] = L"pkBside";
inline constexpr wchar_t kType[] = L"type";
inline constexpr wchar_t kDeqType[] = L"DEQType";
inline constexpr wchar_t kUseMetabolicIsotope[] = L"useMetabolicIsotope";
inline constexpr wchar_t kLabelElement[] = L"element";
inline constexpr wchar_t kLabelIsotope[] = L"isotope";
inline constexpr wchar_t kResidue[] = L"aa";
inline constexpr wchar_t kTerm[] = L"term";
inline constexpr wchar_t kRef[] = L"ref";
// A site's neutral losses (formulas separated by ';'): read by spectrum annotation only, never
// by a build.
inline constexpr wchar_t kNeutralLoss[] = L"neutralLoss";

// Each list ends with nullptr.
// <elements>: the section itself has none.
inline constexpr const wchar_t* kOfElements[] = {nullptr};
// <element>: the element table (chemconfig/element_table.cpp).
inline constexpr const wchar_t* kOfElement[] = {kSymbol, kValency, nullptr};
// <isotope> of an element: chemconfig/element_table.cpp.
inline constexpr const wchar_t* kOfIsotope[] = {kMass, kAbundance, nullptr};
// <aa>: residues/table.cpp (symbol, id) and residues/define.cpp (the record).
inline constexpr const wchar_t* kOfResidue[] = {kSymbol,   kId,       kFormula,  kAChain, kBChain,
                                                kPkCterm,  kPkNterm,  kPkAside,  kPkBside,
                                                nullptr};
// <mod>: modifications/ (type, DEQType, the labelling's element and isotope, the formula its
// sites carry, useMetabolicIsotope) and the definitions in detail.
inline constexpr const wchar_t* kOfModification[] = {
    kId, kType, kFormula, kDeqType, kUseMetabolicIsotope, kLabelElement, kLabelIsotope, nullptr};
// <site>: modifications/site_reader.cpp, residues/define.cpp for a fixed site's record, and
// peptide/neutral_losses.cpp for its losses.
inline constexpr const wchar_t* kOfSite[] = {kResidue, kTerm,    kRef,     kFormula,
                                             kAChain,  kBChain,  kPkCterm, kPkNterm,
                                             kPkAside, kPkBside, kNeutralLoss, nullptr};

}  // namespace known_attribute
