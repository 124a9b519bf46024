// Internal to the library: the nuclides of the natural elements, with their atomic masses, for
// the lint's check that an isotope mass is a real nuclide's (chemistry/nuclides.cpp, written by
// scripts/make_nuclides.py).
#pragma once

#include <cstddef>

namespace ptx {

struct Nuclide {
  const char* symbol;  // "C"
  int protons;         // atomic number Z
  int nucleons;        // nucleon number A (13 for 13C)
  double mass;         // atomic mass, u
  double abundance;    // natural abundance, a fraction; 0 where none is listed
};

// By atomic number, then nucleon number.
extern const Nuclide kNuclides[];
extern const size_t kNuclideCount;

}  // namespace ptx
