// The XML document layer over pugixml: the handles, their lookups and queries, and the
// document object. Node handles keep the parsed tree alive through a shared pointer;
// traversals walk the tree with explicit loops, never by recursion. Reading the file is
// xml_file.cpp's, placing a parse error in it xml_positions.cpp's.
#include "platform/xml_document.h"

#include <new>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

#include "common/text_conversion.h"
#include "platform/file_io.h"
#include "platform/xml_file.h"
#include "platform/xml_positions.h"

struct XmlTree {
  pugi::xml_document doc;
};

// Loading is always synchronous and never validates, so of the three settings only the
// white-space one is kept.
struct XmlDocState {
  bool preserve_white_space = false;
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

// Whether name is a plain element name that an XPath name test can carry as it stands.
bool plain_name(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool later = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!letter && !(i > 0 && later)) return false;
  }
  return true;
}

// Every element below root named name ("*": every element), in document order. Plain names go
// through pugixml's descendant axis; any other name through a loop that climbs back through
// parents. Neither recurses on the depth of the document.
std::vector<XmlRef> descendants_named(const std::shared_ptr<const XmlTree>& tree,
                                      pugi::xml_node root, const std::string& name) {
  std::vector<XmlRef> found;
  const bool all = name == "*";
  if (all || plain_name(name)) {
    // pugixml's descendant axis walks the tree inside the library, without a call per node:
    // a search of a 1,500-modification document takes a quarter of the time of the loop below.
    const pugi::xpath_query query(("descendant::" + name).c_str());
    if (query) {
      const pugi::xpath_node_set set = query.evaluate_node_set(root);
      found.reserve(set.size());
      for (const pugi::xpath_node& x : set) {
        found.push_back(XmlRef{tree, x.node().internal_object(), nullptr});
      }
      return found;
    }
  }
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

// Compiles expression and hands it, with ref as the context, to evaluate; E_FAIL with
// pugixml's description when the expression does not compile or does not give a node set.
template <typename Evaluate>
auto run_query(const XmlRef& ref, const wchar_t* expression, const char* operation,
               Evaluate evaluate) {
  if (!ref.node) raise_empty(operation);
  const std::string expr = utf8_from_wide(expression);
  try {
    pugi::xpath_query query(expr.c_str());
    if (!query) {
      throw ConfigDocumentError(E_FAIL, std::string("XPath: ") + query.result().description());
    }
    return evaluate(query, context_of(ref));
  } catch (const pugi::xpath_exception& e) {
    throw ConfigDocumentError(
        E_FAIL, std::string("XPath: ") + e.result().description() + " in \"" + expr + "\"");
  }
}

// Every node expression selects from ref, in document order.
pugi::xpath_node_set select(const XmlRef& ref, const wchar_t* expression) {
  return run_query(ref, expression, "selectNodes",
                   [](const pugi::xpath_query& query, const pugi::xpath_node& context) {
                     pugi::xpath_node_set set = query.evaluate_node_set(context);
                     set.sort();
                     return set;
                   });
}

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
  // Each node of the list holds the tree it belongs to.
  static CXmlNodeList list(std::vector<XmlRef> nodes) {
    CXmlNodeList l;
    l.nodes_ = std::make_shared<const std::vector<XmlRef>>(std::move(nodes));
    return l;
  }
  static CXmlNodeList list(const XmlRef& from, const pugi::xpath_node_set& set) {
    std::vector<XmlRef> nodes;
    nodes.reserve(set.size());
    for (const pugi::xpath_node& x : set) nodes.push_back(ref_of(from.tree, x));
    return list(std::move(nodes));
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
  // The first node in document order, without collecting the rest.
  const pugi::xpath_node first = run_query(
      ref_, expression, "selectSingleNode",
      [](const pugi::xpath_query& query, const pugi::xpath_node& context) {
        return query.evaluate_node(context);
      });
  if (!first) return CXmlNode();
  return XmlAccess::node(ref_of(ref_.tree, first));
}

CXmlNodeList CXmlNode::selectNodes(const wchar_t* expression) const {
  return XmlAccess::list(ref_, select(ref_, expression));
}

// ---- CXmlAttributeMap

CXmlNode CXmlAttributeMap::getNamedItem(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getNamedItem");
  const std::string key = utf8_from_wide(name);
  for (pugi::xml_attribute a : node_of(ref_).attributes()) {
    if (key == a.name()) return XmlAccess::node(XmlRef{ref_.tree, ref_.node, a.internal_object()});
  }
  return CXmlNode();
}

// ---- CXmlElement

CXmlNode CXmlElement::asNode() const { return XmlAccess::node(ref_); }

CXmlElement CXmlElement::findChildByAttribute(const wchar_t* name, const wchar_t* attribute,
                                              const wchar_t* value) const {
  if (!ref_.node) raise_empty("findChildByAttribute");
  const std::string n = utf8_from_wide(name), a = utf8_from_wide(attribute);
  const std::string v = utf8_from_wide(value);
  const pugi::xml_node found =
      node_of(ref_).find_child_by_attribute(n.c_str(), a.c_str(), v.c_str());
  if (!found) return CXmlElement();
  return XmlAccess::element(XmlRef{ref_.tree, found.internal_object(), nullptr});
}

CXmlNodeList CXmlElement::getElementsByTagName(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getElementsByTagName");
  return XmlAccess::list(descendants_named(ref_.tree, node_of(ref_), utf8_from_wide(name)));
}

CXmlAttributeMap CXmlElement::attributes() const {
  if (!ref_.node) raise_empty("attributes");
  return XmlAccess::map(ref_);
}

std::optional<std::wstring> CXmlElement::getAttribute(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getAttribute");
  pugi::xml_attribute a = node_of(ref_).attribute(utf8_from_wide(name).c_str());
  if (!a) return std::nullopt;
  return wide_from_utf8(a.value());
}

CXmlNode CXmlElement::selectSingleNode(const wchar_t* expression) const {
  return asNode().selectSingleNode(expression);
}

CXmlNodeList CXmlElement::selectNodes(const wchar_t* expression) const {
  return asNode().selectNodes(expression);
}

// ---- CXmlChildIndex

// Values are views into the parsed tree, which the index keeps alive through parent_.
struct CXmlChildIndex::Table {
  std::unordered_map<std::string_view, pugi::xml_node_struct*> by_value;
};

CXmlChildIndex::CXmlChildIndex(const CXmlElement& parent, const wchar_t* name,
                               const wchar_t* attribute)
    : parent_(XmlAccess::ref(parent)) {
  if (!parent_.node) raise_empty("CXmlChildIndex");
  const std::string n = utf8_from_wide(name), a = utf8_from_wide(attribute);
  auto table = std::make_shared<Table>();
  size_t children = 0;
  for (pugi::xml_node child = node_of(parent_).first_child(); child;
       child = child.next_sibling()) {
    ++children;
  }
  table->by_value.reserve(children);
  for (pugi::xml_node child = node_of(parent_).child(n.c_str()); child;
       child = child.next_sibling(n.c_str())) {
    const pugi::xml_attribute value = child.attribute(a.c_str());
    if (value) table->by_value.emplace(value.value(), child.internal_object());  // first kept
  }
  table_ = std::move(table);
}

bool CXmlChildIndex::indexes(const CXmlElement& parent) const {
  const XmlRef& other = XmlAccess::ref(parent);
  return parent_.node != nullptr && parent_.node == other.node && parent_.tree == other.tree;
}

CXmlElement CXmlChildIndex::find(const wchar_t* value) const {
  if (!table_) return CXmlElement();
  const std::string key = utf8_from_wide(value);
  const auto found = table_->by_value.find(key);
  if (found == table_->by_value.end()) return CXmlElement();
  return XmlAccess::element(XmlRef{parent_.tree, found->second, nullptr});
}

// ---- CXmlAttribute

CXmlNode CXmlAttribute::asNode() const { return XmlAccess::node(ref_); }

std::optional<std::wstring> CXmlAttribute::value() const {
  if (!ref_.attr) raise_empty("value");
  return wide_from_utf8(attr_of(ref_).value());
}

std::wstring CXmlAttribute::name() const {
  if (!ref_.attr) raise_empty("name");
  return wide_from_utf8(attr_of(ref_).name());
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

void CXmlDocument::put_async(bool /*value*/) { XmlAccess::state(*this); }

void CXmlDocument::put_preserveWhiteSpace(bool value) {
  XmlAccess::state(*this)->preserve_white_space = value;
}

void CXmlDocument::put_validateOnParse(bool /*value*/) { XmlAccess::state(*this); }

namespace {

// What a load leaves in the document: the tree parsed, or an empty one with the parse error
// placed in text (the reason an unreadable file gives, when it has one). True for a tree.
bool take_parse(XmlDocState* state, std::shared_ptr<XmlTree> tree,
                const pugi::xml_parse_result& result, const std::string& text,
                const std::wstring& unreadable) {
  if (result) {
    state->tree = std::move(tree);
    state->parse_error = CXmlParseError();
    return true;
  }
  state->tree = std::make_shared<XmlTree>();
  state->parse_error = parse_error_at(text, result);
  if (!unreadable.empty()) state->parse_error.reason = unreadable;
  return false;
}

}  // namespace

bool CXmlDocument::load(const char* path) {
  const std::shared_ptr<XmlDocState>& state = XmlAccess::state(*this);
  std::string local = path ? path : "";
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  // A fresh tree, so that handles into the previous one stay valid.
  auto tree = std::make_shared<XmlTree>();
  pugi::xml_parse_result result;
  std::string text;  // the file as written, to place a parse error in
  std::wstring unreadable;  // why a file that opened cannot be taken as a document
  CReadBuffer buffer = document_file_buffer();
  if (read_document_file(local.c_str(), &buffer, &result, &unreadable)) {
    unsigned options = pugi::parse_default;
    if (state->preserve_white_space) options |= pugi::parse_ws_pcdata;
    // The document takes the buffer over and parses it where it lies, as pugixml's own file
    // load does. A failed parse has changed the buffer (and places an error at the very end one
    // character early), so the file is read and parsed again from a copy to report the error.
    const size_t size = buffer.size();
    result = tree->doc.load_buffer_inplace_own(buffer.release(), size, options,
                                               pugi::encoding_auto);
    if (!result) {
      CReadBuffer again = document_file_buffer();
      if (read_document_file(local.c_str(), &again, &result, &unreadable)) {
        text.assign(again.data(), again.size());
        result = tree->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
      }
    }
  }
  return take_parse(state.get(), std::move(tree), result, text, unreadable);
}

bool CXmlDocument::loadXML(const std::string& text) {
  const std::shared_ptr<XmlDocState>& state = XmlAccess::state(*this);
  if (text.size() > kMaxDocumentBytes) {
    state->tree = std::make_shared<XmlTree>();
    state->parse_error = CXmlParseError();
    state->parse_error.errorCode = E_FAIL;
    state->parse_error.reason = L"the text is larger than a configuration may be";
    return false;
  }
  auto tree = std::make_shared<XmlTree>();
  unsigned options = pugi::parse_default;
  if (state->preserve_white_space) options |= pugi::parse_ws_pcdata;
  const pugi::xml_parse_result result =
      tree->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  return take_parse(state.get(), std::move(tree), result, text, std::wstring());
}

CXmlParseError CXmlDocument::parseError() const { return XmlAccess::state(*this)->parse_error; }

CXmlNodeList CXmlDocument::getElementsByTagName(const wchar_t* name) const {
  XmlRef doc = XmlAccess::document_ref(*this);
  return XmlAccess::list(descendants_named(doc.tree, node_of(doc), utf8_from_wide(name)));
}

CXmlNode CXmlDocument::selectSingleNode(const wchar_t* expression) const {
  return XmlAccess::node(XmlAccess::document_ref(*this)).selectSingleNode(expression);
}

CXmlNodeList CXmlDocument::selectNodes(const wchar_t* expression) const {
  return XmlAccess::node(XmlAccess::document_ref(*this)).selectNodes(expression);
}
