// The XML document layer over pugixml. Node handles keep the parsed tree alive through a
// shared pointer; traversals walk the tree with explicit loops, never by recursion.
#include "platform/xml_document.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <pugixml.hpp>

struct XmlTree {
  pugi::xml_document doc;
};

struct XmlDocState {
  bool async = true;
  bool preserve_white_space = false;
  bool validate_on_parse = true;
  std::shared_ptr<XmlTree> tree;
  CXmlParseError parse_error;
};

ConfigDocumentError::ConfigDocumentError(int32_t status, const std::string& description)
    : std::runtime_error(description), status_(status) {}

namespace {

[[noreturn]] void raise_empty(const char* what) {
  throw ConfigDocumentError(E_POINTER, std::string(what) + " on an empty handle");
}

pugi::xml_node node_of(const XmlRef& ref) {
  return pugi::xml_node(static_cast<pugi::xml_node_struct*>(ref.node));
}

pugi::xml_attribute attr_of(const XmlRef& ref) {
  return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(ref.attr));
}

std::string utf8(const wchar_t* text) { return text ? pugi::as_utf8(text) : std::string(); }

// A value as wide text. A byte that is not part of a well-formed UTF-8 sequence becomes U+FFFD
// instead of vanishing, as it does in pugixml's own conversion: a value written in another
// encoding (a Latin-1 "\xE9", a lone "\xC3") must not read as a shorter, different text, such
// as an empty residue symbol.
std::wstring wide(const char* text) {
  std::wstring out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    const uint32_t lead = *p;
    // The sequence's length from its lead byte (0: not a lead byte), and its smallest code.
    const int length = lead < 0x80             ? 1
                       : (lead & 0xE0) == 0xC0 ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    uint32_t code = length <= 1 ? lead : lead & (0x7Fu >> length);
    int i = 1;
    // A continuation byte is never NUL, so this stops at the end of the text.
    while (i < length && (p[i] & 0xC0) == 0x80) code = code << 6 | (p[i++] & 0x3Fu);
    if (length == 0 || i < length || code < least[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      out += static_cast<wchar_t>(0xFFFD);
      ++p;
      continue;
    }
    if (sizeof(wchar_t) == 2 && code > 0xFFFF) {
      out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(code);
    }
    p += length;
  }
  return out;
}

// Every element below root named name ("*": every element), in document order, by a loop
// that climbs back through parents instead of recursing.
std::vector<XmlRef> descendants_named(const std::shared_ptr<const XmlTree>& tree,
                                      pugi::xml_node root, const std::string& name) {
  std::vector<XmlRef> found;
  const bool all = name == "*";
  pugi::xml_node n = root.first_child();
  while (n) {
    if (n.type() == pugi::node_element && (all || name == n.name())) {
      found.push_back(XmlRef{tree, n.internal_object(), nullptr});
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    if (n == root) break;
    n = n.next_sibling();
  }
  return found;
}

XmlRef ref_of(const std::shared_ptr<const XmlTree>& tree, const pugi::xpath_node& x) {
  if (x.attribute()) {
    return XmlRef{tree, x.parent().internal_object(), x.attribute().internal_object()};
  }
  return XmlRef{tree, x.node().internal_object(), nullptr};
}

pugi::xpath_node context_of(const XmlRef& ref) {
  if (ref.attr) return pugi::xpath_node(attr_of(ref), node_of(ref));
  return pugi::xpath_node(node_of(ref));
}

// Evaluates expression from ref, in document order; E_FAIL with pugixml's description when
// the expression does not compile or does not give a node set.
pugi::xpath_node_set select(const XmlRef& ref, const wchar_t* expression) {
  if (!ref.node) raise_empty("selectNodes");
  const std::string expr = utf8(expression);
  try {
    pugi::xpath_query query(expr.c_str());
    if (!query) {
      throw ConfigDocumentError(E_FAIL, std::string("XPath: ") + query.result().description());
    }
    pugi::xpath_node_set set = query.evaluate_node_set(context_of(ref));
    set.sort();
    return set;
  } catch (const pugi::xpath_exception& e) {
    throw ConfigDocumentError(
        E_FAIL, std::string("XPath: ") + e.result().description() + " in \"" + expr + "\"");
  }
}

CXmlParseError parse_error_at(const std::string& text, const pugi::xml_parse_result& result);
bool read_file(const char* path, std::string* text, pugi::xml_parse_result* result);

}  // namespace

struct XmlAccess {
  static CXmlNode node(XmlRef ref) { return CXmlNode(std::move(ref)); }
  static CXmlElement element(XmlRef ref) { return CXmlElement(std::move(ref)); }
  static CXmlAttribute attribute(XmlRef ref) { return CXmlAttribute(std::move(ref)); }
  static CXmlAttributeMap map(XmlRef ref) { return CXmlAttributeMap(std::move(ref)); }
  static const XmlRef& ref(const CXmlNode& h) { return h.ref_; }
  static const XmlRef& ref(const CXmlElement& h) { return h.ref_; }
  static const XmlRef& ref(const CXmlAttribute& h) { return h.ref_; }
  static const XmlRef& ref(const CXmlAttributeMap& h) { return h.ref_; }
  static CXmlNodeList list(std::shared_ptr<const XmlTree> tree, std::vector<XmlRef> nodes) {
    CXmlNodeList l;
    l.tree_ = std::move(tree);
    l.nodes_ = std::make_shared<const std::vector<XmlRef>>(std::move(nodes));
    return l;
  }
  static CXmlNodeList list(const XmlRef& from, const pugi::xpath_node_set& set) {
    std::vector<XmlRef> nodes;
    nodes.reserve(set.size());
    for (const pugi::xpath_node& x : set) nodes.push_back(ref_of(from.tree, x));
    return list(from.tree, std::move(nodes));
  }
  static const std::shared_ptr<XmlDocState>& state(const CXmlDocument& d) {
    if (!d.state_) raise_empty("document operation");
    return d.state_;
  }
  static XmlRef document_ref(const CXmlDocument& d) {
    const std::shared_ptr<XmlTree>& tree = state(d)->tree;
    return XmlRef{tree, tree->doc.internal_object(), nullptr};
  }
};

// ---- CXmlNode

CXmlElement CXmlNode::asElement() const {
  if (ref_.node && !ref_.attr && node_of(ref_).type() == pugi::node_element) {
    return XmlAccess::element(ref_);
  }
  return CXmlElement();
}

CXmlAttribute CXmlNode::asAttribute() const {
  return ref_.attr ? XmlAccess::attribute(ref_) : CXmlAttribute();
}

CXmlNode CXmlNode::selectSingleNode(const wchar_t* expression) const {
  pugi::xpath_node_set set = select(ref_, expression);
  if (set.empty()) return CXmlNode();
  return XmlAccess::node(ref_of(ref_.tree, set[0]));
}

CXmlNodeList CXmlNode::selectNodes(const wchar_t* expression) const {
  return XmlAccess::list(ref_, select(ref_, expression));
}

// ---- CXmlAttributeMap

CXmlNode CXmlAttributeMap::getNamedItem(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getNamedItem");
  const std::string key = utf8(name);
  for (pugi::xml_attribute a : node_of(ref_).attributes()) {
    if (key == a.name()) return XmlAccess::node(XmlRef{ref_.tree, ref_.node, a.internal_object()});
  }
  return CXmlNode();
}

// ---- CXmlElement

CXmlNode CXmlElement::asNode() const { return XmlAccess::node(ref_); }

CXmlNodeList CXmlElement::getElementsByTagName(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getElementsByTagName");
  return XmlAccess::list(ref_.tree, descendants_named(ref_.tree, node_of(ref_), utf8(name)));
}

CXmlAttributeMap CXmlElement::attributes() const {
  if (!ref_.node) raise_empty("attributes");
  return XmlAccess::map(ref_);
}

std::optional<std::wstring> CXmlElement::getAttribute(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getAttribute");
  pugi::xml_attribute a = node_of(ref_).attribute(utf8(name).c_str());
  if (!a) return std::nullopt;
  return wide(a.value());
}

CXmlNode CXmlElement::selectSingleNode(const wchar_t* expression) const {
  return asNode().selectSingleNode(expression);
}

CXmlNodeList CXmlElement::selectNodes(const wchar_t* expression) const {
  return asNode().selectNodes(expression);
}

// ---- CXmlAttribute

CXmlNode CXmlAttribute::asNode() const { return XmlAccess::node(ref_); }

std::optional<std::wstring> CXmlAttribute::value() const {
  if (!ref_.attr) raise_empty("value");
  return wide(attr_of(ref_).value());
}

// ---- CXmlNodeList

int32_t CXmlNodeList::length() const {
  if (!nodes_) raise_empty("length");
  return static_cast<int32_t>(nodes_->size());
}

CXmlNode CXmlNodeList::item(int32_t index) const {
  if (!nodes_) raise_empty("item");
  if (index < 0 || static_cast<size_t>(index) >= nodes_->size()) return CXmlNode();
  return XmlAccess::node((*nodes_)[static_cast<size_t>(index)]);
}

// ---- CXmlDocument

int32_t CXmlDocument::create(CXmlDocument* out) {
  out->state_.reset();
  try {
    auto state = std::make_shared<XmlDocState>();
    state->tree = std::make_shared<XmlTree>();
    out->state_ = std::move(state);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return XML_S_OK;
}

void CXmlDocument::put_async(bool value) { XmlAccess::state(*this)->async = value; }

void CXmlDocument::put_preserveWhiteSpace(bool value) {
  XmlAccess::state(*this)->preserve_white_space = value;
}

void CXmlDocument::put_validateOnParse(bool value) {
  XmlAccess::state(*this)->validate_on_parse = value;
}

bool CXmlDocument::load(const char* path) {
  const std::shared_ptr<XmlDocState>& state = XmlAccess::state(*this);
  std::string local = path ? path : "";
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  // A fresh tree, so that handles into the previous one stay valid.
  auto tree = std::make_shared<XmlTree>();
  pugi::xml_parse_result result;
  std::string text;
  if (read_file(local.c_str(), &text, &result)) {
    unsigned options = pugi::parse_default;
    if (state->preserve_white_space) options |= pugi::parse_ws_pcdata;
    result = tree->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  }
  if (result) {
    state->tree = std::move(tree);
    state->parse_error = CXmlParseError();
    return true;
  }
  state->tree = std::make_shared<XmlTree>();
  state->parse_error = parse_error_at(text, result);
  return false;
}

CXmlParseError CXmlDocument::parseError() const { return XmlAccess::state(*this)->parse_error; }

CXmlNodeList CXmlDocument::getElementsByTagName(const wchar_t* name) const {
  XmlRef doc = XmlAccess::document_ref(*this);
  return XmlAccess::list(doc.tree, descendants_named(doc.tree, node_of(doc), utf8(name)));
}

CXmlNode CXmlDocument::selectSingleNode(const wchar_t* expression) const {
  return XmlAccess::node(XmlAccess::document_ref(*this)).selectSingleNode(expression);
}

CXmlNodeList CXmlDocument::selectNodes(const wchar_t* expression) const {
  return XmlAccess::node(XmlAccess::document_ref(*this)).selectNodes(expression);
}

namespace {

// The record of a failed load. For a failure in the text, the line and the position within
// the line (characters, counting UTF-8 lead bytes) of pugixml's byte offset, both from 1; for
// a file that could not be opened or read, 0 and 0.
CXmlParseError parse_error_at(const std::string& text, const pugi::xml_parse_result& result) {
  CXmlParseError record;
  record.errorCode = E_FAIL;
  record.reason = pugi::as_wide(result.description());
  if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error ||
      result.status == pugi::status_out_of_memory) {
    return record;
  }
  int32_t line = 1;
  int32_t linepos = 1;
  const size_t end =
      result.offset > 0 ? std::min(static_cast<size_t>(result.offset), text.size()) : 0;
  for (size_t i = 0; i < end; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      if (line < INT32_MAX) ++line;
      linepos = 1;
    } else if ((c & 0xC0) != 0x80 && linepos < INT32_MAX) {
      ++linepos;
    }
  }
  record.line = line;
  record.linepos = linepos;
  return record;
}

// Reads the whole file into *text. False, with the status in *result, when it cannot be
// opened (errno tells why) or read (a directory, an I/O error).
bool read_file(const char* path, std::string* text, pugi::xml_parse_result* result) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    result->status = pugi::status_file_not_found;
    return false;
  }
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    result->status = pugi::status_io_error;
    text->clear();
    return false;
  }
  return true;
}

}  // namespace
