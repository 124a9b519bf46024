// The catalogue and the two maps of the process-list object.
#include <gtest/gtest.h>

#include <string>

#include "cgi/process_list.h"
#include "page_text.h"

using ptxtest::kept_process_list;

namespace {

struct CatalogueRow {
  const char* name;
  const char* description;
};

// Every row of the catalogue, with its description.
const CatalogueRow kCatalogue[] = {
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

// Looks name up as the scan does; null when the catalogue has no such key.
const ProcessItem* find(CProcessList& list, const char* name) {
  wchar_t* key = make_catalogue_key(name);
  auto it = list.m_defaultProcessMap.find(key);
  release_catalogue_key(key);
  return it == list.m_defaultProcessMap.end() ? nullptr : it->second;
}

TEST(CatalogueTest, HoldsTheNineteenRowsAndAnEmptyProcessMap) {
  CProcessList& list = kept_process_list();
  EXPECT_EQ(list.m_defaultProcessMap.size(), 19u);
  EXPECT_TRUE(list.m_processMap.empty());
  EXPECT_EQ(list.m_bytesReturned, 0u);
  for (uint32_t id : list.m_processIds) ASSERT_EQ(id, 0u);
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE(row.name);
    const ProcessItem* item = find(list, row.name);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->pid, 0u);
    EXPECT_STREQ(item->name, row.name);
    EXPECT_STREQ(item->description, row.description);
  }
}

// Lookups are exact and case-sensitive: no row for perl64.exe or for upper-case names.
TEST(CatalogueTest, FindsOnlyExactNames) {
  CProcessList& list = kept_process_list();
  for (const char* name : {"perl64.exe", "PERL.EXE", "Perl.exe", "perl", "perl.exe ", "",
                           "qxmatch.cgi.old", "java.ex"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(find(list, name), nullptr);
  }
}

TEST(CatalogueKeyTest, WidensEachByteAndKeepsNull) {
  EXPECT_EQ(make_catalogue_key(nullptr), nullptr);
  wchar_t* key = make_catalogue_key("perl.exe\xe9");
  EXPECT_EQ(std::wstring(key), std::wstring(L"perl.exe\u00e9"));
  release_catalogue_key(key);
  release_catalogue_key(nullptr);
}

TEST(ProcessMapTest, TraversesInAscendingUnsignedIdOrder) {
  CProcessList& list = kept_process_list();
  ProcessItem a{}, b{}, c{}, d{};
  list.m_processMap[4000000000u] = &a;
  list.m_processMap[900] = &b;
  list.m_processMap[20] = &c;
  list.m_processMap[1] = &d;
  std::vector<uint32_t> ids;
  for (const auto& entry : list.m_processMap) ids.push_back(entry.first);
  EXPECT_EQ(ids, (std::vector<uint32_t>{1, 20, 900, 4000000000u}));
}

TEST(ProcessMapTest, StoringUnderAnExistingIdReplacesThePointerInPlace) {
  CProcessList& list = kept_process_list();
  ProcessItem first{}, second{};
  list.m_processMap[7] = &first;
  list.m_processMap[7] = &second;
  EXPECT_EQ(list.m_processMap.size(), 1u);
  EXPECT_EQ(list.m_processMap[7], &second);
}

}  // namespace
