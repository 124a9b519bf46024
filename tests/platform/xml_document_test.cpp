// The XML document layer: loading, parse reports, lookups, views, XPath, empty handles.
#include "platform/xml_document.h"

#include <gtest/gtest.h>

#include <string>

#include "support/config_fixture.h"

namespace {

// A document loaded from xml (written to DIR/pxconfig.xml).
CXmlDocument load_text(const std::string& xml) {
  CXmlDocument doc;
  EXPECT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  doc.put_async(false);
  doc.put_preserveWhiteSpace(false);
  doc.put_validateOnParse(false);
  const std::string path = ptxtest::write_config_dir(xml) + "/pxconfig.xml";
  EXPECT_TRUE(doc.load(path.c_str()));
  return doc;
}

template <typename F>
void expect_status(int32_t status, F&& operation) {
  try {
    operation();
    ADD_FAILURE() << "no ConfigDocumentError";
  } catch (const ConfigDocumentError& e) {
    EXPECT_EQ(e.status(), status) << e.description();
  }
}

const char kSample[] = R"(<?xml version="1.0"?>
<pxconfig>
  <elements>
    <element symbol="C"><isotope mass="12"/><isotope mass="13"/></element>
    <group><element symbol="N"><deep><isotope mass="14"/></deep></element></group>
  </elements>
  <aminoAcids>
    <aa symbol="A" name="Alanine"/><aa symbol="C" name="Cysteine &amp; &#xC5;"/>
  </aminoAcids>
  <modifications>
    <mod id="ox"><site aa="M"/><site aa="W"/><note><site aa="X"/></note></mod>
    <mod id="ph"><site aa="S"/></mod>
  </modifications>
</pxconfig>
)";

std::wstring symbol_of(const CXmlNode& node) {
  return node.asElement().getAttribute(L"symbol").value_or(L"(none)");
}

// getElementsByTagName: every descendant of that name, at any depth, in document order.
TEST(XmlDocument, ElementsByTagNameAtAnyDepth) {
  CXmlDocument doc = load_text(kSample);
  CXmlNodeList elements = doc.getElementsByTagName(L"element");
  ASSERT_EQ(elements.length(), 2);
  EXPECT_EQ(symbol_of(elements.item(0)), L"C");
  EXPECT_EQ(symbol_of(elements.item(1)), L"N");

  CXmlElement section = doc.getElementsByTagName(L"elements").item(0).asElement();
  EXPECT_EQ(section.getElementsByTagName(L"isotope").length(), 3);
  CXmlNodeList deep = elements.item(1).asElement().getElementsByTagName(L"isotope");
  ASSERT_EQ(deep.length(), 1);
  EXPECT_EQ(deep.item(0).asElement().getAttribute(L"mass"), std::optional<std::wstring>(L"14"));
  // The element itself is not its own descendant; an unknown name gives an empty list.
  EXPECT_EQ(elements.item(0).asElement().getElementsByTagName(L"element").length(), 0);
  EXPECT_EQ(doc.getElementsByTagName(L"nothing").length(), 0);
  EXPECT_EQ(section.getElementsByTagName(L"*").length(), 7);
}

// item past the end (or before the start) is an empty handle; its next use raises E_POINTER.
TEST(XmlDocument, ItemOutOfRangeAndEmptyHandles) {
  CXmlDocument doc = load_text(kSample);
  CXmlNodeList list = doc.getElementsByTagName(L"aa");
  ASSERT_EQ(list.length(), 2);
  CXmlNode past = list.item(list.length());
  EXPECT_TRUE(past.empty());
  EXPECT_TRUE(list.item(-1).empty());
  // Views of an empty handle are empty, without an error.
  EXPECT_TRUE(past.asElement().empty());
  EXPECT_TRUE(past.asAttribute().empty());
  EXPECT_TRUE(past.asElement().asNode().empty());

  expect_status(E_POINTER, [&] { past.asElement().attributes(); });
  expect_status(E_POINTER, [&] { past.asElement().getElementsByTagName(L"x"); });
  expect_status(E_POINTER, [&] { past.asElement().getAttribute(L"x"); });
  expect_status(E_POINTER, [&] { past.selectSingleNode(L"x"); });
  expect_status(E_POINTER, [&] { past.selectNodes(L"x"); });
  expect_status(E_POINTER, [&] { CXmlAttributeMap().getNamedItem(L"x"); });
  expect_status(E_POINTER, [&] { CXmlAttribute().value(); });
  expect_status(E_POINTER, [&] { CXmlNodeList().length(); });
  expect_status(E_POINTER, [&] { CXmlNodeList().item(0); });
  CXmlDocument none;
  expect_status(E_POINTER, [&] { none.getElementsByTagName(L"x"); });
  expect_status(E_POINTER, [&] { none.put_async(false); });
  expect_status(E_POINTER, [&] { none.load("pxconfig.xml"); });
  expect_status(E_POINTER, [&] { none.parseError(); });
  expect_status(E_POINTER, [&] { none.selectNodes(L"x"); });
}

// Views: a node is an element, an attribute or neither; never an error.
TEST(XmlDocument, Views) {
  CXmlDocument doc = load_text("<r a=\"1\">text<e/></r>");
  CXmlElement r = doc.getElementsByTagName(L"r").item(0).asElement();
  ASSERT_FALSE(r.empty());
  CXmlNode text = r.selectSingleNode(L"text()");
  ASSERT_FALSE(text.empty());
  EXPECT_TRUE(text.asElement().empty());
  EXPECT_TRUE(text.asAttribute().empty());
  CXmlNode a = r.attributes().getNamedItem(L"a");
  EXPECT_TRUE(a.asElement().empty());
  ASSERT_FALSE(a.asAttribute().empty());
  EXPECT_EQ(a.asAttribute().value(), std::optional<std::wstring>(L"1"));
  EXPECT_TRUE(r.attributes().getNamedItem(L"b").empty());
  EXPECT_EQ(r.getAttribute(L"b"), std::nullopt);
  CXmlNode selected = r.selectSingleNode(L"@a");
  EXPECT_EQ(selected.asAttribute().value(), std::optional<std::wstring>(L"1"));
  EXPECT_EQ(selected.asAttribute().asNode().selectNodes(L"..").length(), 1);
}

// Values come back as wide text, entities and character references resolved.
TEST(XmlDocument, WideValues) {
  CXmlDocument doc = load_text(kSample);
  CXmlElement cys = doc.getElementsByTagName(L"aa").item(1).asElement();
  EXPECT_EQ(cys.getAttribute(L"name"), std::optional<std::wstring>(L"Cysteine & \u00C5"));
}

// A byte that is not part of well-formed UTF-8 reads as U+FFFD, never vanishes: a value in
// another encoding keeps its length and cannot turn into a different, valid text.
TEST(XmlDocument, MalformedUtf8ValuesKeepAReplacementCharacter) {
  const struct {
    const char* bytes;
    const wchar_t* expected;
  } rows[] = {
      {"\xC3", L"\uFFFD"},                        // a lone lead byte
      {"x\xC3y", L"x\uFFFDy"},
      {"\xE9t\xE9", L"\uFFFDt\uFFFD"},            // Latin-1
      {"\xE2\x82x", L"\uFFFD\uFFFDx"},            // a cut sequence
      {"\xC0\x80", L"\uFFFD\uFFFD"},              // an overlong NUL
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},    // a surrogate
      {"\xC3\xA9", L"\u00E9"},                     // well-formed text as before
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
  };
  std::string xml = "<r>";
  for (const auto& row : rows) xml += std::string("<v t=\"") + row.bytes + "\"/>";
  const ptxtest::ConfigDir dir(xml + "</r>");
  CXmlDocument doc;
  ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  ASSERT_TRUE(doc.load((dir.path() + "/pxconfig.xml").c_str()));
  const CXmlNodeList values = doc.getElementsByTagName(L"v");
  ASSERT_EQ(values.length(), static_cast<int32_t>(sizeof rows / sizeof rows[0]));
  for (int32_t i = 0; i < values.length(); ++i) {
    SCOPED_TRACE(rows[i].bytes);
    const CXmlElement v = values.item(i).asElement();
    EXPECT_EQ(v.getAttribute(L"t"), std::optional<std::wstring>(rows[i].expected));
    EXPECT_EQ(v.attributes().getNamedItem(L"t").asAttribute().value(),
              std::optional<std::wstring>(rows[i].expected));
  }
}

// The path expressions of the configuration readers, evaluated as XPath.
TEST(XmlDocument, PathExpressions) {
  CXmlDocument doc = load_text(kSample);
  CXmlElement mods = doc.getElementsByTagName(L"modifications").item(0).asElement();
  CXmlElement aas = doc.getElementsByTagName(L"aminoAcids").item(0).asElement();

  CXmlNode ox = mods.selectSingleNode(L"mod[@id='ox']");
  ASSERT_FALSE(ox.empty());
  CXmlNodeList sites = ox.selectNodes(L"./site");  // children only, in document order
  ASSERT_EQ(sites.length(), 2);
  EXPECT_EQ(sites.item(0).asElement().getAttribute(L"aa").value(), L"M");
  EXPECT_EQ(sites.item(1).asElement().getAttribute(L"aa").value(), L"W");
  EXPECT_TRUE(mods.selectSingleNode(L"mod[@id='none']").empty());
  EXPECT_EQ(mods.selectNodes(L"mod[@id='none']").length(), 0);
  EXPECT_EQ(aas.selectSingleNode(L"aa[@symbol='C']").asElement().getAttribute(L"name").value(),
            L"Cysteine & \u00C5");
  // The first in document order.
  EXPECT_EQ(doc.selectSingleNode(L"//site|//mod").asElement().getAttribute(L"id").value(), L"ox");

  expect_status(E_FAIL, [&] { mods.selectNodes(L"mod[@id='ox'"); });
  expect_status(E_FAIL, [&] { mods.selectSingleNode(L"count(mod)"); });
}

// White-space-only text is dropped unless preserved.
TEST(XmlDocument, PreserveWhiteSpace) {
  const std::string path = ptxtest::write_config_dir("<r>\n  <a/>\n  <b/>\n</r>") + "/pxconfig.xml";
  for (bool preserve : {false, true}) {
    SCOPED_TRACE(preserve);
    CXmlDocument doc;
    ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
    doc.put_preserveWhiteSpace(preserve);
    ASSERT_TRUE(doc.load(path.c_str()));
    EXPECT_EQ(doc.selectNodes(L"/r/node()").length(), preserve ? 5 : 2);
  }
}

// The load accepts '\\' as a separator; a failed load gives the parse-error record.
TEST(XmlDocument, LoadAndParseReport) {
  const std::string good = ptxtest::write_config_dir("<r/>");
  const std::string bad =
      ptxtest::write_config_dir("<?xml version=\"1.0\"?>\n<r>\n  <\xC3\x85 a=\"1\"></b>\n</r>\n");
  const struct {
    const char* name;
    std::string path;
    bool loads;
    int32_t line, linepos;
    const wchar_t* reason;
  } cases[] = {
      {"backslash separator", good + "\\/pxconfig.xml", true, 0, 0, L""},
      {"slash separator", good + "/pxconfig.xml", true, 0, 0, L""},
      {"missing file", good + "/missing.xml", false, 0, 0, L"File was not found"},
      {"directory", good, false, 0, 0, L"Error reading from file/stream"},
      // The mismatched end tag's name on line 3: "  <Å a="1"></" is 13 characters before it.
      {"mismatched tags", bad + "/pxconfig.xml", false, 3, 14, L"Start-end tags mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
    EXPECT_EQ(doc.load(c.path.c_str()), c.loads);
    CXmlParseError e = doc.parseError();
    EXPECT_EQ(e.errorCode, c.loads ? 0 : E_FAIL);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.linepos, c.linepos);
    EXPECT_EQ(e.reason, c.reason);
    // A failed load leaves an empty document.
    EXPECT_EQ(doc.getElementsByTagName(L"r").length(), c.loads ? 1 : 0);
  }
}

// Handles keep their tree: a second load of the document does not invalidate them.
TEST(XmlDocument, HandlesOutliveAReload) {
  const std::string first = ptxtest::write_config_dir("<r><e v=\"old\"/></r>") + "/pxconfig.xml";
  const std::string second = ptxtest::write_config_dir("<r><e v=\"new\"/></r>") + "/pxconfig.xml";
  CXmlDocument doc;
  ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  ASSERT_TRUE(doc.load(first.c_str()));
  CXmlElement old_e = doc.getElementsByTagName(L"e").item(0).asElement();
  ASSERT_TRUE(doc.load(second.c_str()));
  EXPECT_EQ(old_e.getAttribute(L"v").value(), L"old");
  EXPECT_EQ(doc.getElementsByTagName(L"e").item(0).asElement().getAttribute(L"v").value(), L"new");
  // Replacing the document object keeps the handle too.
  ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  EXPECT_EQ(old_e.getAttribute(L"v").value(), L"old");
}

// 100,000 levels of nesting load, are searched and released without recursion.
TEST(XmlDocument, DeepNesting) {
  constexpr int kDepth = 100000;
  std::string xml;
  xml.reserve(kDepth * 8 + 16);
  for (int i = 0; i < kDepth; ++i) xml += "<n>";
  xml += "<leaf v=\"1\"/>";
  for (int i = 0; i < kDepth; ++i) xml += "</n>";
  {
    CXmlDocument doc = load_text(xml);
    CXmlNodeList all = doc.getElementsByTagName(L"n");
    ASSERT_EQ(all.length(), kDepth);
    CXmlElement innermost = all.item(kDepth - 1).asElement();
    EXPECT_EQ(innermost.getElementsByTagName(L"leaf").length(), 1);
    EXPECT_EQ(all.item(0).asElement().getElementsByTagName(L"leaf").length(), 1);
    EXPECT_EQ(innermost.selectSingleNode(L"leaf").asElement().getAttribute(L"v").value(), L"1");
    EXPECT_EQ(doc.selectNodes(L"//leaf").length(), 1);
  }
  // Unbalanced, the same depth fails with a parse report.
  const std::string path =
      ptxtest::write_config_dir(xml.substr(0, xml.size() - 4)) + "/pxconfig.xml";
  CXmlDocument doc;
  ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  EXPECT_FALSE(doc.load(path.c_str()));
  EXPECT_EQ(doc.parseError().line, 1);
  EXPECT_GT(doc.parseError().linepos, 1);
}

}  // namespace
