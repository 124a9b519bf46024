// The XML document layer over pugixml. Node handles keep the parsed tree alive through a
// shared pointer; traversals walk the tree with explicit loops, never by recursion.
#include "platform/xml_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <new>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>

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
  const std::string expr = utf8(expression);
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

CXmlParseError parse_error_at(const std::string& text, const pugi::xml_parse_result& result);
// A file's bytes in memory from pugixml's allocator, so that a document can take the buffer
// over and parse it where it lies.
class CFileText {
 public:
  CFileText() = default;
  ~CFileText() { pugi::get_memory_deallocation_function()(data_); }
  CFileText(const CFileText&) = delete;
  CFileText& operator=(const CFileText&) = delete;
  char* data() const { return data_; }
  size_t size() const { return size_; }
  // Room for capacity bytes, keeping the first size(); false when memory is exhausted.
  bool reserve(size_t capacity);
  void set_size(size_t size) { size_ = size; }
  size_t capacity() const { return capacity_; }
  // Hands the buffer over to its new owner, who releases it with pugixml's deallocator.
  char* release() {
    char* data = data_;
    data_ = nullptr;
    size_ = capacity_ = 0;
    return data;
  }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

bool CFileText::reserve(size_t capacity) {
  if (capacity <= capacity_) return true;
  char* grown = static_cast<char*>(pugi::get_memory_allocation_function()(capacity));
  if (grown == nullptr) return false;
  if (size_ > 0) std::memcpy(grown, data_, size_);
  pugi::get_memory_deallocation_function()(data_);
  data_ = grown;
  capacity_ = capacity;
  return true;
}

bool read_file(const char* path, CFileText* text, pugi::xml_parse_result* result,
               std::wstring* reason);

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
  const std::string key = utf8(name);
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
  const std::string n = utf8(name), a = utf8(attribute), v = utf8(value);
  const pugi::xml_node found = node_of(ref_).find_child_by_attribute(n.c_str(), a.c_str(), v.c_str());
  if (!found) return CXmlElement();
  return XmlAccess::element(XmlRef{ref_.tree, found.internal_object(), nullptr});
}

CXmlNodeList CXmlElement::getElementsByTagName(const wchar_t* name) const {
  if (!ref_.node) raise_empty("getElementsByTagName");
  return XmlAccess::list(descendants_named(ref_.tree, node_of(ref_), utf8(name)));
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

// ---- CXmlChildIndex

// Values are views into the parsed tree, which the index keeps alive through parent_.
struct CXmlChildIndex::Table {
  std::unordered_map<std::string_view, pugi::xml_node_struct*> by_value;
};

CXmlChildIndex::CXmlChildIndex(const CXmlElement& parent, const wchar_t* name,
                               const wchar_t* attribute)
    : parent_(XmlAccess::ref(parent)) {
  if (!parent_.node) raise_empty("CXmlChildIndex");
  const std::string n = utf8(name), a = utf8(attribute);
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
  const std::string key = utf8(value);
  const auto found = table_->by_value.find(key);
  if (found == table_->by_value.end()) return CXmlElement();
  return XmlAccess::element(XmlRef{parent_.tree, found->second, nullptr});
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

void CXmlDocument::put_async(bool /*value*/) { XmlAccess::state(*this); }

void CXmlDocument::put_preserveWhiteSpace(bool value) {
  XmlAccess::state(*this)->preserve_white_space = value;
}

void CXmlDocument::put_validateOnParse(bool /*value*/) { XmlAccess::state(*this); }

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
  CFileText buffer;
  if (read_file(local.c_str(), &buffer, &result, &unreadable)) {
    unsigned options = pugi::parse_default;
    if (state->preserve_white_space) options |= pugi::parse_ws_pcdata;
    // The document takes the buffer over and parses it where it lies, as pugixml's own file
    // load does. A failed parse has changed the buffer (and places an error at the very end one
    // character early), so the file is read and parsed again from a copy to report the error.
    const size_t size = buffer.size();
    result = tree->doc.load_buffer_inplace_own(buffer.release(), size, options,
                                               pugi::encoding_auto);
    if (!result) {
      CFileText again;
      if (read_file(local.c_str(), &again, &result, &unreadable)) {
        text.assign(again.data(), again.size());
        result = tree->doc.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
      }
    }
  }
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

CXmlParseError CXmlDocument::parseError() const { return XmlAccess::state(*this)->parse_error; }

CXmlNodeList CXmlDocument::getElementsByTagName(const wchar_t* name) const {
  XmlRef doc = XmlAccess::document_ref(*this);
  return XmlAccess::list(descendants_named(doc.tree, node_of(doc), utf8(name)));
}

CXmlNode CXmlDocument::selectSingleNode(const wchar_t* expression) const {
  return XmlAccess::node(XmlAccess::document_ref(*this)).selectSingleNode(expression);
}

CXmlNodeList CXmlDocument::selectNodes(const wchar_t* expression) const {
  return XmlAccess::node(XmlAccess::document_ref(*this)).selectNodes(expression);
}

namespace {

// One character of text in encoding at *at (advanced past it): its code point, or -1 for a
// code unit that pugixml drops on conversion (an unpaired surrogate). UTF-8 is taken byte by
// byte, as pugixml takes it without conversion: continuation bytes are -2.
long next_character(const std::string& text, pugi::xml_encoding encoding, size_t* at) {
  const auto byte = [&text](size_t i) {
    return static_cast<unsigned long>(static_cast<unsigned char>(text[i]));
  };
  const size_t i = *at;
  switch (encoding) {
    case pugi::encoding_utf16_le:
    case pugi::encoding_utf16_be: {
      const bool le = encoding == pugi::encoding_utf16_le;
      const auto unit = [&](size_t k) {
        return le ? byte(k) | byte(k + 1) << 8 : byte(k) << 8 | byte(k + 1);
      };
      if (i + 1 >= text.size()) {
        *at = text.size();
        return -1;
      }
      const unsigned long lead = unit(i);
      *at = i + 2;
      if (lead < 0xD800 || lead >= 0xE000) return static_cast<long>(lead);
      if (lead < 0xDC00 && i + 3 < text.size()) {
        const unsigned long trail = unit(i + 2);
        if (trail >= 0xDC00 && trail < 0xE000) {
          *at = i + 4;
          return static_cast<long>(0x10000 + ((lead - 0xD800) << 10) + (trail - 0xDC00));
        }
      }
      return -1;
    }
    case pugi::encoding_utf32_le:
    case pugi::encoding_utf32_be: {
      if (i + 3 >= text.size()) {
        *at = text.size();
        return -1;
      }
      *at = i + 4;
      if (encoding == pugi::encoding_utf32_le) {
        return static_cast<long>(byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 |
                                 byte(i + 3) << 24);
      }
      return static_cast<long>(byte(i) << 24 | byte(i + 1) << 16 | byte(i + 2) << 8 | byte(i + 3));
    }
    case pugi::encoding_latin1:
      *at = i + 1;
      return static_cast<long>(byte(i));
    default:
      *at = i + 1;
      return (byte(i) & 0xC0) == 0x80 ? -2 : static_cast<long>(byte(i));
  }
}

// How many bytes pugixml's UTF-8 copy of the text gives a character.
size_t converted_length(long c, pugi::xml_encoding encoding) {
  if (c == -1) return 0;
  if (encoding != pugi::encoding_latin1 && encoding != pugi::encoding_utf16_le &&
      encoding != pugi::encoding_utf16_be && encoding != pugi::encoding_utf32_le &&
      encoding != pugi::encoding_utf32_be) {
    return 1;  // UTF-8: byte for byte
  }
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// The record of a failed load. For a failure in the text, the line and the position within
// the line of pugixml's offset, both from 1 and counted in characters of the file as written,
// whatever its encoding: pugixml reports the offset in its UTF-8 copy of the text, so the text
// is walked in its own encoding until that offset. A byte-order mark is not a character of the
// first line. For a file that could not be opened or read, 0 and 0.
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
  const size_t offset = result.offset > 0 ? static_cast<size_t>(result.offset) : 0;
  size_t at = 0;
  size_t converted = 0;
  // A byte-order mark is in pugixml's copy but is no character of the first line.
  if (result.encoding == pugi::encoding_utf8 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    at = converted = 3;
  }
  while (at < text.size() && converted < offset) {
    const size_t start = at;
    const long c = next_character(text, result.encoding, &at);
    converted += converted_length(c, result.encoding);
    if (start == 0 && c == 0xFEFF) continue;
    if (c == '\n') {
      if (line < INT32_MAX) ++line;
      linepos = 1;
    } else if (c >= 0 && linepos < INT32_MAX) {
      ++linepos;
    }
  }
  record.line = line;
  record.linepos = linepos;
  return record;
}

// Reads the whole file into *text. False, with the status in *result, when it cannot be
// opened (errno tells why) or read (an I/O error; a directory, with errno EISDIR), or when it
// cannot be a configuration: anything but a regular file (a FIFO would block the load, a
// device might never end) or a file larger than kMaxDocumentBytes; *reason then says which.
bool read_file(const char* path, CFileText* text, pugi::xml_parse_result* result,
               std::wstring* reason) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    result->status = pugi::status_file_not_found;
    return false;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    result->status = pugi::status_io_error;
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    result->status = pugi::status_io_error;
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    result->status = pugi::status_io_error;
    *reason = L"Not a regular file";
    return false;
  }
  const std::wstring too_large =
      L"Larger than the " + std::to_wstring(kMaxDocumentBytes) + L" bytes a document may have";
  if (info.st_size > static_cast<off_t>(kMaxDocumentBytes)) {
    ::close(fd);
    result->status = pugi::status_io_error;
    *reason = too_large;
    return false;
  }
  // Read straight into the buffer, sized by what fstat reported; the file may still grow while
  // it is read, so the buffer grows too, never past one byte more than the bound.
  bool failed = false;
  bool exhausted = false;
  size_t used = 0;
  if (!text->reserve(static_cast<size_t>(info.st_size) + 1)) exhausted = true;
  while (!exhausted) {
    if (used == text->capacity() &&
        !text->reserve(std::min(text->capacity() * 2 + 4096, kMaxDocumentBytes + 1))) {
      exhausted = true;
      break;
    }
    const ssize_t n = ::read(fd, text->data() + used, text->capacity() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed = true;
      break;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    text->set_size(used);
    if (used > kMaxDocumentBytes) {
      *reason = too_large;
      failed = true;
      break;
    }
  }
  if (exhausted) {
    ::close(fd);
    result->status = pugi::status_out_of_memory;
    return false;
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  if (failed) {
    result->status = pugi::status_io_error;
    text->set_size(0);
    return false;
  }
  return true;
}

}  // namespace
