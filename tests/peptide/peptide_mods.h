// The modifications the peptide tests select, over the modification tests' configuration
// (natural H, C, N, O, S, P and the labels Cx, Nx; the twenty residues).
#pragma once

namespace ptxtest {

// Carbamidomethyl (C), Oxidation (M), Acetyl (N-terminus, K), Amidated (C-terminus, as
// written), Phospho (S, T, Y), Formyl (N-terminus), 15N labelling, and definitions built to be
// refused: no formula at all, an element the table lacks, a formula naming the 15N isotope
// (which labelling cannot rewrite), a ref to nothing; and a site read through its ref.
inline const char kPeptideMods[] = R"(
  <mod id="Carbamidomethyl" formula="C2 H3 N1 O1" type="standard"><site aa="C"/></mod>
  <mod id="Oxidation" formula="O1" type="standard"><site aa="M"/></mod>
  <mod id="Acetyl" formula="C2 H2 O1" type="standard"><site aa="*" term="n"/><site aa="K"/></mod>
  <mod id="Amidated" formula="H1 N1 O-1" type="standard" useMetabolicIsotope="1"><site aa="*" term="c"/></mod>
  <mod id="Phospho" formula="H1 O3 P1" type="standard"><site aa="S"/><site aa="T"/><site aa="Y"/></mod>
  <mod id="Formyl" formula="C1 O1" type="standard"><site aa="*" term="n"/></mod>
  <mod id="Methyl ester" type="standard"><site aa="E" formula="C1 H2"/><site aa="D"/><site aa="*" term="c" formula="C1 H2"/></mod>
  <mod id="Label:15N" type="standard" isotope="Nx" element="N"/>
  <mod id="Bare" type="standard"><site aa="K"/></mod>
  <mod id="Unweighable" formula="Xx1" type="standard"><site aa="K"/></mod>
  <mod id="Heavy tag" formula="C-2 Cx2 N-1 Nx1" type="standard"><site aa="K"/></mod>
  <mod id="Dangling" type="standard"><site aa="K" ref="Nowhere"/></mod>
  <mod id="Phospho by ref" type="standard"><site aa="S" ref="Phospho"/></mod>
)";

}  // namespace ptxtest
