#include "cgi/process_list.h"

#include <cstring>

namespace {

// The catalogue, in table order: image names (lower case) and their descriptions.
const char kCatalogueNames[][kProcessNameSize] = {
    "qxfolders.exe",  "qxcatalog.cgi",  "qxblend.cgi",    "qxcleave.cgi",   "qxladder.cgi",
    "qxmatch.cgi",    "qxpattern.cgi",  "qxfragment.cgi", "qxsieve.cgi",    "qxtandem.cgi",
    "qxcentroid.cgi", "qxcompare.cgi",  "qxreadqtof.cgi", "qxreadtrap.cgi", "qxreadvelm.cgi",
    "qxreadtarq.cgi", "qxreadany.cgi",  "perl.exe",       "java.exe",
};
const char kCatalogueDescriptions[][kProcessNameSize] = {
    "Choose Folder",        "QX Catalog",          "QX Blend",       "QX Cleave",
    "QX Ladder",            "QX Match",            "QX Pattern",     "QX Fragment",
    "QX Sieve",             "Tandem Query",        "Centroid Finder", "Trace Comparer",
    "Corvane Q-TOF Reader", "Corvane Trap Reader", "Velmora Reader", "Tarquin Reader",
    "Generic/Other Reader", "Perl/CGI",            "Quillon",
};
static_assert(sizeof kCatalogueNames == sizeof kCatalogueDescriptions, "one description a row");

// Copies text into a field of kProcessNameSize characters, cut to fit, NUL-terminated.
void copy_field(char (&field)[kProcessNameSize], const char* text) {
  size_t length = std::strlen(text);
  if (length >= sizeof field) length = sizeof field - 1;
  std::memcpy(field, text, length);
  field[length] = '\0';
}

}  // namespace

wchar_t* make_catalogue_key(const char* name) {
  if (name == nullptr) return nullptr;
  const size_t count = std::strlen(name) + 1;  // with the NUL
  wchar_t* key = new wchar_t[count];
  for (size_t i = 0; i < count; ++i) key[i] = static_cast<unsigned char>(name[i]);
  return key;
}

void release_catalogue_key(wchar_t* key) { delete[] key; }

CProcessList::CProcessList()
    : m_processIds{}, m_bytesReturned(0), m_defaultIter(), m_processIter() {
  for (size_t row = 0; row < sizeof kCatalogueNames / sizeof kCatalogueNames[0]; ++row) {
    ProcessItem* item = new ProcessItem;
    item->pid = 0;
    copy_field(item->name, kCatalogueNames[row]);
    copy_field(item->description, kCatalogueDescriptions[row]);
    wchar_t* key = make_catalogue_key(item->name);
    try {
      m_defaultProcessMap[key] = item;
    } catch (...) {
      release_catalogue_key(key);
      throw;
    }
    release_catalogue_key(key);
  }
}
