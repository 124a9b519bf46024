// The catalogue of the process-list object and its keys.
#include <gtest/gtest.h>

#include <string>

#include "cgi/process_list.h"
#include "page_text.h"

using ptxtest::kept_process_list;

namespace {

// Looks name up as the scan does; null when the catalogue has no such key.
const ProcessItem* find(CProcessList& list, const char* name) {
  wchar_t* key = make_catalogue_key(name);
  auto it = list.m_defaultProcessMap.find(key);
  release_catalogue_key(key);
  return it == list.m_defaultProcessMap.end() ? nullptr : it->second;
}

// The rows a page can show are compared in page_test.cpp's pages; here, only what the header
// promises.
TEST(CatalogueTest, HoldsTheNineteenRowsAndAnEmptyProcessMap) {
  CProcessList& list = kept_process_list();
  EXPECT_EQ(list.m_defaultProcessMap.size(), 19u);
  EXPECT_TRUE(list.m_processMap.empty());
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

}  // namespace
