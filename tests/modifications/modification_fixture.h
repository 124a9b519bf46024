// A small but real configuration for the modification tests: natural C, H, N, O, S, P with their
// isotopes, the label elements Cx and Nx, the twenty residues, and a <modifications> section
// the test supplies.
#pragma once

#include <string>
#include <vector>

namespace ptxtest {

// Isotope data of the fixture (NIST masses and abundances).
constexpr double kH1 = 1.00782503223, kH2 = 2.01410177812, kH1Abund = 0.999885,
                 kH2Abund = 0.000115;
constexpr double kC12 = 12.0, kC13 = 13.00335483507, kC12Abund = 0.9893, kC13Abund = 0.0107;
constexpr double kN14 = 14.00307400443, kN15 = 15.00010889888, kN14Abund = 0.99636,
                 kN15Abund = 0.00364;
constexpr double kO16 = 15.99491461957, kO18 = 17.99915961286, kO17 = 16.99913175650,
                 kO16Abund = 0.99757, kO18Abund = 0.00205, kO17Abund = 0.00038;
constexpr double kS32 = 31.9720711744, kS34 = 33.967867004, kS33 = 32.9714589098,
                 kS36 = 35.96708071, kS32Abund = 0.9499, kS34Abund = 0.0425, kS33Abund = 0.0075,
                 kS36Abund = 0.0001;

// The whole configuration around the given <mod> elements (no <modifications> element at all
// when with_modifications is false).
std::string modification_config(const std::string& mods, bool with_modifications = true);

// load_configuration with the two lists, which must give status 0.
void load_with(const std::vector<const char*>& fixed, const std::vector<const char*>& variable);

// In a child: search mode mode, then load_configuration of modification_config(mods) with the
// two lists; expects exit status 1 and exactly the error banner and message on stdout.
void expect_load_refused(const std::string& mods, const std::vector<const char*>& fixed,
                         const std::vector<const char*>& variable, const std::string& message,
                         const char* mode = "identity");
// expect_load_refused over a whole configuration.
void expect_config_refused(const std::string& xml, const std::vector<const char*>& fixed,
                           const std::vector<const char*>& variable, const std::string& message,
                           const char* mode = "identity");

}  // namespace ptxtest
