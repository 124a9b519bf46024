// Texts the system writes that several test programs expect, byte for byte, spelled out once.
#pragma once

#include <cstring>
#include <string>

namespace ptxtest {

// What fatal_error writes before the message (print_error_banner).
inline const std::string kErrorBanner = "\nERROR MESSAGE\n-------------\n\n";

// The closing sentence of the formula module's fatal messages.
inline const std::string kPleaseNotify =
    " \n<P>Please notify the server administrator about this error message. ";

// What report_error adds after a message when errno is error_number.
inline std::string system_text(int error_number) {
  return std::string("\nSystem error message: ") + std::strerror(error_number) + ".\n";
}

// The page's catalogue of the suite's programs, in table order.
struct CatalogueRow {
  const char* name;
  const char* description;
};
inline constexpr CatalogueRow kCatalogue[] = {
    {"qxfolders.exe", "Choose Folder"},
    {"qxcatalog.cgi", "QX Catalog"},
    {"qxblend.cgi", "QX Blend"},
    {"qxcleave.cgi", "QX Cleave"},
    {"qxladder.cgi", "QX Ladder"},
    {"qxmatch.cgi", "QX Match"},
    {"qxpattern.cgi", "QX Pattern"},
    {"qxfragment.cgi", "QX Fragment"},
    {"qxsieve.cgi", "QX Sieve"},
    {"qxtandem.cgi", "Tandem Query"},
    {"qxcentroid.cgi", "Centroid Finder"},
    {"qxcompare.cgi", "Trace Comparer"},
    {"qxreadqtof.cgi", "Corvane Q-TOF Reader"},
    {"qxreadtrap.cgi", "Corvane Trap Reader"},
    {"qxreadvelm.cgi", "Velmora Reader"},
    {"qxreadtarq.cgi", "Tarquin Reader"},
    {"qxreadany.cgi", "Generic/Other Reader"},
    {"perl.exe", "Perl/CGI"},
    {"java.exe", "Quillon"},
};

}  // namespace ptxtest
