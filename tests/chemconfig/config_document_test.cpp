// The typed attribute readers over the configuration document.
#include "chemconfig/config_document.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "common/fatal_error.h"
#include "support/config_fixture.h"

namespace {

// The attribute collection of the first <t> element of a document holding one.
CXmlAttributeMap attributes_of(const std::string& attributes) {
  CXmlDocument doc;
  EXPECT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  ptxtest::ConfigDir dir("<r><t " + attributes + "/></r>");
  EXPECT_TRUE(doc.load((dir.path() + "/pxconfig.xml").c_str()));
  return doc.getElementsByTagName(L"t").item(0).asElement().attributes();
}

// One value through every reader: what each stores.
struct ReaderRow {
  const char* value;  // the attribute's text as written in the XML
  int as_int;
  double as_double;
  char as_char;
  const char* as_narrow;
  const wchar_t* as_wide;
};

const ReaderRow kRows[] = {
    {"", 0, 0.0, '\0', "", L""},
    {"12abc", 12, 12.0, '1', "12abc", L"12abc"},
    {" 7", 7, 7.0, ' ', " 7", L" 7"},
    {"-3", -3, -3.0, '-', "-3", L"-3"},
    {"1.5e2", 1, 150.0, '1', "1.5e2", L"1.5e2"},
    {"abc", 0, 0.0, 'a', "abc", L"abc"},
    {"Ca", 0, 0.0, 'C', "Ca", L"Ca"},
    {"99999999999", INT_MAX, 99999999999.0, '9', "99999999999", L"99999999999"},
    {"-99999999999", INT_MIN, -99999999999.0, '-', "-99999999999", L"-99999999999"},
    {"1e999", 1, HUGE_VAL, '1', "1e999", L"1e999"},
    {"&#x141;x", 0, 0.0, 'A', "?x", L"\u0141x"},  // U+0141: low 8 bits 0x41
    {"&lt;&amp;", 0, 0.0, '<', "<&", L"<&"},
};

TEST(TypedReaders, PresentValues) {
  for (const ReaderRow& row : kRows) {
    SCOPED_TRACE(row.value);
    CXmlAttributeMap attributes = attributes_of(std::string("v=\"") + row.value + "\"");
    int i = -77;
    double d = -77.0;
    char c = 'z';
    char* s = nullptr;
    std::wstring w = L"before";
    // No reader changes errno, not even when a value beyond 32 bits saturates or a character
    // has no narrow form: a later fatal message must not carry a system text of theirs.
    errno = EDOM;
    EXPECT_TRUE(getIntAttribute(attributes, L"v", &i));
    EXPECT_TRUE(getDoubleAttribute(attributes, L"v", &d));
    EXPECT_TRUE(getCharAttribute(attributes, L"v", &c));
    EXPECT_TRUE(getAllocatedStringAttribute(attributes, L"v", &s));
    EXPECT_TRUE(getStringAttribute(attributes, L"v", &w));
    EXPECT_EQ(errno, EDOM);
    errno = 0;
    EXPECT_EQ(i, row.as_int);
    EXPECT_EQ(d, row.as_double);
    EXPECT_EQ(c, row.as_char);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, row.as_narrow);
    EXPECT_EQ(w, row.as_wide);
    checked_free(s, "test");
  }
}

// An absent attribute: every reader returns false; only getAllocatedStringAttribute writes
// (null).
TEST(TypedReaders, AbsentAttribute) {
  CXmlAttributeMap attributes = attributes_of("other=\"5\"");
  int i = -77;
  double d = -77.0;
  char c = 'z';
  char* s = reinterpret_cast<char*>(&i);
  std::wstring w = L"before";
  EXPECT_FALSE(getIntAttribute(attributes, L"v", &i));
  EXPECT_FALSE(getDoubleAttribute(attributes, L"v", &d));
  EXPECT_FALSE(getCharAttribute(attributes, L"v", &c));
  EXPECT_FALSE(getAllocatedStringAttribute(attributes, L"v", &s));
  EXPECT_FALSE(getStringAttribute(attributes, L"v", &w));
  EXPECT_EQ(i, -77);
  EXPECT_EQ(d, -77.0);
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(w, L"before");
}

// An empty attribute collection (an element the document did not return) raises E_POINTER.
TEST(TypedReaders, EmptyCollectionRaisesEPointer) {
  CXmlAttributeMap none;
  int i = 0;
  try {
    getIntAttribute(none, L"v", &i);
    FAIL() << "no ConfigDocumentError";
  } catch (const ConfigDocumentError& e) {
    EXPECT_EQ(e.status(), E_POINTER);
  }
  // The same for the collection of an item past the end of a list.
  CXmlDocument doc;
  ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  CXmlNodeList list = doc.getElementsByTagName(L"t");
  try {
    CXmlAttributeMap attributes = list.item(list.length()).asElement().attributes();
    FAIL() << "no ConfigDocumentError";
  } catch (const ConfigDocumentError& e) {
    EXPECT_EQ(e.status(), E_POINTER);
  }
}

TEST(TypedReaders, AllocatedStringSize) {
  CXmlAttributeMap attributes = attributes_of("v=\"Hydrogen\"");
  char* s = nullptr;
  ASSERT_TRUE(getAllocatedStringAttribute(attributes, L"v", &s));
  EXPECT_EQ(std::strlen(s), 8u);
  checked_free(s, "test");
}

}  // namespace
