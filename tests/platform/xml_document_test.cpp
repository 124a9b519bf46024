// The XML document layer: loading, parse reports, lookups, views, XPath, empty handles.
#include "platform/xml_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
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
  ptxtest::ConfigDir dir(xml);
  EXPECT_TRUE(doc.load((dir.path() + "/pxconfig.xml").c_str()));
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

// A child found by the exact value of an attribute: the first in document order, children only,
// the value compared character for character.
TEST(XmlDocument, FindChildByAttribute) {
  CXmlDocument doc = load_text(
      "<r><m id=\"a\" n=\"1\"/><m id=\"a'] | //x[@id='\" n=\"2\"/><m id=\"\u00C5\" n=\"3\"/>"
      "<m id=\"a\" n=\"4\"/><g><m id=\"deep\"/></g><k id=\"k\" n=\"5\"/></r>");
  CXmlElement root = doc.getElementsByTagName(L"r").item(0).asElement();
  const struct {
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* expected_n;  // null: nothing found
  } cases[] = {
      {L"m", L"a", L"1"},       {L"m", L"a'] | //x[@id='", L"2"}, {L"m", L"\u00C5", L"3"},
      {L"m", L"A", nullptr},    {L"m", L"deep", nullptr},          {L"m", L"k", nullptr},
      {L"k", L"k", L"5"},       {L"m", L"", nullptr},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(i);
    // The same answer from a single search and from an index of the children.
    const CXmlChildIndex index(root, c.name, L"id");
    for (const CXmlElement& found :
         {root.findChildByAttribute(c.name, L"id", c.value), index.find(c.value)}) {
      if (c.expected_n == nullptr) {
        EXPECT_TRUE(found.empty());
      } else {
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.getAttribute(L"n").value_or(L"?"), c.expected_n);
      }
    }
  }
  expect_status(E_POINTER, [] { CXmlElement().findChildByAttribute(L"m", L"id", L"a"); });
  expect_status(E_POINTER, [] { CXmlChildIndex(CXmlElement(), L"m", L"id"); });

  // An index knows the element it was built for, and outlives a reload of its document.
  const CXmlChildIndex index(root, L"m", L"id");
  EXPECT_TRUE(index.indexes(root));
  EXPECT_TRUE(index.indexes(doc.getElementsByTagName(L"r").item(0).asElement()));
  EXPECT_FALSE(index.indexes(doc.getElementsByTagName(L"g").item(0).asElement()));
  EXPECT_FALSE(index.indexes(CXmlElement()));
  EXPECT_FALSE(CXmlChildIndex().indexes(root));
  EXPECT_TRUE(CXmlChildIndex().find(L"a").empty());
  doc = load_text("<r><m id=\"a\" n=\"9\"/></r>");
  EXPECT_EQ(index.find(L"a").getAttribute(L"n").value_or(L"?"), L"1");
  EXPECT_FALSE(index.indexes(doc.getElementsByTagName(L"r").item(0).asElement()));
}

// White-space-only text is dropped unless preserved.
TEST(XmlDocument, PreserveWhiteSpace) {
  ptxtest::ConfigDir dir("<r>\n  <a/>\n  <b/>\n</r>");
  const std::string path = dir.path() + "/pxconfig.xml";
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
  ptxtest::ConfigDir good_dir("<r/>");
  ptxtest::ConfigDir bad_dir("<?xml version=\"1.0\"?>\n<r>\n  <\xC3\x85 a=\"1\"></b>\n</r>\n");
  const std::string& good = good_dir.path();
  const std::string& bad = bad_dir.path();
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
  ptxtest::ConfigDir first_dir("<r><e v=\"old\"/></r>");
  ptxtest::ConfigDir second_dir("<r><e v=\"new\"/></r>");
  const std::string first = first_dir.path() + "/pxconfig.xml";
  const std::string second = second_dir.path() + "/pxconfig.xml";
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
  ptxtest::ConfigDir dir(xml.substr(0, xml.size() - 4));
  const std::string path = dir.path() + "/pxconfig.xml";
  CXmlDocument doc;
  ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
  EXPECT_FALSE(doc.load(path.c_str()));
  EXPECT_EQ(doc.parseError().line, 1);
  EXPECT_GT(doc.parseError().linepos, 1);
}

// The text as UTF-8, UTF-16 or UTF-32 (little- or big-endian) or Latin-1 (code points below
// 256 only), with or without a byte-order mark.
enum class Form { kUtf8, kUtf16Le, kUtf16Be, kUtf32Le, kUtf32Be, kLatin1 };
std::string encode(const std::u32string& text, Form form, bool mark) {
  std::string out;
  const auto unit16 = [&](uint32_t u) {
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    out += form == Form::kUtf16Le ? std::string{lo, hi} : std::string{hi, lo};
  };
  const auto put = [&](char32_t c) {
    const uint32_t u = static_cast<uint32_t>(c);
    switch (form) {
      case Form::kUtf8:
        if (u < 0x80) {
          out += static_cast<char>(u);
        } else if (u < 0x800) {
          out += static_cast<char>(0xC0 | u >> 6);
          out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
          out += static_cast<char>(0xE0 | u >> 12);
          out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
          out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
          out += static_cast<char>(0xF0 | u >> 18);
          out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
          out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
          out += static_cast<char>(0x80 | (u & 0x3F));
        }
        break;
      case Form::kUtf16Le:
      case Form::kUtf16Be:
        if (u < 0x10000) {
          unit16(u);
        } else {
          unit16(0xD800 + ((u - 0x10000) >> 10));
          unit16(0xDC00 + ((u - 0x10000) & 0x3FF));
        }
        break;
      case Form::kUtf32Le:
        for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(u >> shift & 0xFF);
        break;
      case Form::kUtf32Be:
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(u >> shift & 0xFF);
        break;
      case Form::kLatin1:
        out += static_cast<char>(u);
        break;
    }
  };
  if (mark) put(U'\uFEFF');
  for (char32_t c : text) put(c);
  return out;
}

// The parse report counts lines and positions in characters of the file as written, whatever
// its encoding; a byte-order mark is not a character of the first line.
TEST(XmlDocument, ParsePositionsInCharactersAsWritten) {
  // pugixml points at the name of the mismatched end tag: on line 3 at position 9
  // ("\u00c5\U0001F600 <a></" before it, the character outside the 16-bit range one character,
  // not two), on line 1 at 6.
  const std::u32string on_line_three = U"<r>\n<a>\u00e9</a>\n\u00c5\U0001F600 <a></b>\n</r>\n";
  const std::u32string on_line_one = U"<a></b>";
  const std::u32string latin1 = U"<r>\n\u00e9\u00e9\u00e9<a></b>\n</r>\n";  // line 2, position 9
  const std::u32string latin1_declaration =
      U"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>\n\u00e9\u00e9\u00e9<a></b>\n</r>\n";
  const struct {
    const char* name;
    std::string bytes;
    int32_t line, linepos;
  } cases[] = {
      {"UTF-8", encode(on_line_three, Form::kUtf8, false), 3, 9},
      {"UTF-8 with a mark", encode(on_line_three, Form::kUtf8, true), 3, 9},
      {"UTF-16 LE with a mark", encode(on_line_three, Form::kUtf16Le, true), 3, 9},
      {"UTF-16 BE with a mark", encode(on_line_three, Form::kUtf16Be, true), 3, 9},
      {"UTF-16 LE without a mark", encode(on_line_three, Form::kUtf16Le, false), 3, 9},
      {"UTF-32 LE with a mark", encode(on_line_three, Form::kUtf32Le, true), 3, 9},
      {"UTF-32 BE with a mark", encode(on_line_three, Form::kUtf32Be, true), 3, 9},
      {"first line, UTF-8", encode(on_line_one, Form::kUtf8, false), 1, 6},
      {"first line, UTF-8 with a mark", encode(on_line_one, Form::kUtf8, true), 1, 6},
      {"first line, UTF-16 with a mark", encode(on_line_one, Form::kUtf16Le, true), 1, 6},
      {"UTF-8, three two-byte characters", encode(latin1, Form::kUtf8, false), 2, 9},
      {"Latin-1 as declared", encode(latin1_declaration, Form::kLatin1, false), 3, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ptxtest::ConfigDir dir(c.bytes);
    CXmlDocument doc;
    ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
    EXPECT_FALSE(doc.load((dir.path() + "/pxconfig.xml").c_str()));
    const CXmlParseError e = doc.parseError();
    EXPECT_EQ(e.reason, L"Start-end tags mismatch");
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.linepos, c.linepos);
  }
}

// Only a regular file within the bound is read; anything else fails at once, never blocks
// (a FIFO without a writer) and never reads without end (a device).
TEST(XmlDocument, OnlyRegularFilesWithinTheBound) {
  ptxtest::ConfigDir dir("<r/>");
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string zero = dir.path() + "/zero";
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  const std::string big = dir.path() + "/big";
  ASSERT_EQ(::truncate((dir.path() + "/pxconfig.xml").c_str(), 0), 0);
  {
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxDocumentBytes) + 1), 0);
    ::close(fd);
  }
  const std::wstring too_large =
      L"Larger than the " + std::to_wstring(kMaxDocumentBytes) + L" bytes a document may have";
  const struct {
    const char* name;
    std::string path;
    std::wstring reason;
  } cases[] = {
      {"a FIFO", fifo, L"Not a regular file"},
      {"a link to an endless device", zero, L"Not a regular file"},
      {"a character device", "/dev/null", L"Not a regular file"},
      {"a file past the bound", big, too_large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    ASSERT_EQ(CXmlDocument::create(&doc), XML_S_OK);
    EXPECT_FALSE(doc.load(c.path.c_str()));
    const CXmlParseError e = doc.parseError();
    EXPECT_EQ(e.errorCode, E_FAIL);
    EXPECT_EQ(e.reason, c.reason);
    EXPECT_EQ(e.line, 0);
    EXPECT_EQ(e.linepos, 0);
  }
}

}  // namespace
