// The XML document layer: what the configuration readers need of an XML document object.
//
// What the logic needs of the service:
// - a document created once and loaded synchronously from a file path (either '\\' or '/' as
//   the separator), without validation, dropping white-space-only text when asked to;
// - after a failed load, a parse-error record: line and position within the line (both from
//   1; 0 when the failure is not at a place in the text, such as a missing file) and a reason;
// - elements found by tag name at any depth, in document order; node lists with a length and
//   an indexed item (an empty handle past the end); attributes looked up by name, values
//   returned as wide text; XPath expressions selected from any node;
// - views of a handle as element, attribute or node: an empty handle when the node is not of
//   that kind or the handle was empty, never an error.
// Every other operation on an empty handle, and every failing operation, raises
// ConfigDocumentError with the host's 32-bit status (E_POINTER, E_FAIL). Nothing here recurses
// on the depth of the document. Handles share the parsed tree: a handle stays valid while it
// exists, even after its document has been loaded again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Statuses as the host reports them: negative on failure.
constexpr int32_t XML_S_OK = 0;
constexpr int32_t E_POINTER = static_cast<int32_t>(0x80004003u);      // an empty handle was used
constexpr int32_t E_FAIL = static_cast<int32_t>(0x80004005u);         // the operation failed
constexpr int32_t E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);  // no memory for a document

// The largest file a document is loaded from: 64 MiB, far above any real configuration (the
// suite's modification database is a few MB), and small enough to hold in memory.
constexpr size_t kMaxDocumentBytes = size_t{64} << 20;

// A failed or empty document operation: the status and a description of what failed.
class ConfigDocumentError : public std::runtime_error {
 public:
  ConfigDocumentError(int32_t status, const std::string& description);
  int32_t status() const { return status_; }
  const char* description() const { return what(); }

 private:
  int32_t status_;
};

struct XmlTree;      // a parsed document shared by every handle into it
struct XmlDocState;  // a document object's settings, current tree and last parse error
struct XmlAccess;    // the implementation's way into the handles

// A reference to a node of a tree: an element or other node, or an attribute (attr set,
// node then being its element). Empty when node is null.
struct XmlRef {
  std::shared_ptr<const XmlTree> tree;
  void* node = nullptr;
  void* attr = nullptr;
};

class CXmlElement;
class CXmlAttribute;
class CXmlNodeList;

// Any node (element, text, attribute...).
class CXmlNode {
 public:
  CXmlNode() = default;
  bool empty() const { return ref_.node == nullptr; }
  explicit operator bool() const { return !empty(); }
  CXmlElement asElement() const;      // empty unless the node is an element
  CXmlAttribute asAttribute() const;  // empty unless the node is an attribute
  // The first node in document order that the XPath expression selects from this node, or an
  // empty handle. E_POINTER on an empty handle; E_FAIL for an expression that does not compile
  // or does not give nodes.
  CXmlNode selectSingleNode(const wchar_t* expression) const;
  // Every node the expression selects from this node, in document order. Fails as above.
  CXmlNodeList selectNodes(const wchar_t* expression) const;

 private:
  friend struct XmlAccess;
  explicit CXmlNode(XmlRef ref) : ref_(std::move(ref)) {}
  XmlRef ref_;
};

// The attributes of one element, looked up by name.
class CXmlAttributeMap {
 public:
  CXmlAttributeMap() = default;
  bool empty() const { return ref_.node == nullptr; }
  explicit operator bool() const { return !empty(); }
  // The attribute node of that name, or an empty handle. E_POINTER on an empty map.
  CXmlNode getNamedItem(const wchar_t* name) const;

 private:
  friend struct XmlAccess;
  explicit CXmlAttributeMap(XmlRef ref) : ref_(std::move(ref)) {}
  XmlRef ref_;
};

class CXmlElement {
 public:
  CXmlElement() = default;
  bool empty() const { return ref_.node == nullptr; }
  explicit operator bool() const { return !empty(); }
  CXmlNode asNode() const;
  // The first child element named name whose attribute has exactly the text value (compared
  // as a value, character for character), or an empty handle. E_POINTER when empty.
  CXmlElement findChildByAttribute(const wchar_t* name, const wchar_t* attribute,
                                   const wchar_t* value) const;
  // Every descendant element (at any depth) named name, in document order; "*" names all.
  // E_POINTER on an empty handle.
  CXmlNodeList getElementsByTagName(const wchar_t* name) const;
  CXmlAttributeMap attributes() const;  // E_POINTER on an empty handle
  // The value of the attribute named name; no value when it is absent. E_POINTER when empty.
  std::optional<std::wstring> getAttribute(const wchar_t* name) const;
  CXmlNode selectSingleNode(const wchar_t* expression) const;  // as CXmlNode's
  CXmlNodeList selectNodes(const wchar_t* expression) const;   // as CXmlNode's

 private:
  friend struct XmlAccess;
  explicit CXmlElement(XmlRef ref) : ref_(std::move(ref)) {}
  XmlRef ref_;
};

class CXmlAttribute {
 public:
  CXmlAttribute() = default;
  bool empty() const { return ref_.attr == nullptr; }
  explicit operator bool() const { return !empty(); }
  CXmlNode asNode() const;
  std::optional<std::wstring> value() const;  // E_POINTER on an empty handle
  std::wstring name() const;                  // E_POINTER on an empty handle

 private:
  friend struct XmlAccess;
  explicit CXmlAttribute(XmlRef ref) : ref_(std::move(ref)) {}
  XmlRef ref_;
};

// The children named name of one element, looked up by the exact text of one attribute: for
// each value, the first such child in document order. Built in one pass, for an element whose
// children are looked up many times. It holds the tree it indexes, as handles do.
class CXmlChildIndex {
 public:
  CXmlChildIndex() = default;  // indexes nothing: find gives empty handles
  // Indexes the children of parent; E_POINTER when parent is empty.
  CXmlChildIndex(const CXmlElement& parent, const wchar_t* name, const wchar_t* attribute);
  // Whether this index was built for the very element parent (never for an empty one).
  bool indexes(const CXmlElement& parent) const;
  // The first child whose attribute has exactly the text value, or an empty handle.
  CXmlElement find(const wchar_t* value) const;

 private:
  struct Table;
  XmlRef parent_;
  std::shared_ptr<const Table> table_;
};

// An ordered list of nodes, indexed from 0. An empty handle (not an empty list) raises
// E_POINTER on use.
class CXmlNodeList {
 public:
  CXmlNodeList() = default;
  bool empty() const { return nodes_ == nullptr; }
  explicit operator bool() const { return !empty(); }
  int32_t length() const;
  CXmlNode item(int32_t index) const;  // an empty handle when index is out of range

 private:
  friend struct XmlAccess;
  std::shared_ptr<const std::vector<XmlRef>> nodes_;
};

// The record of the last failed load.
struct CXmlParseError {
  int32_t errorCode = 0;  // 0 after a successful load, E_FAIL after a failed one
  int32_t line = 0;       // from 1; 0 when the failure is not at a place in the text
  int32_t linepos = 0;    // position within the line, from 1, in characters of the file as
                          // written (a byte-order mark is none); 0 as for line
  std::wstring reason;    // what the parser reports
};

class CXmlDocument {
 public:
  CXmlDocument() = default;  // an empty handle: every operation raises E_POINTER
  // Creates a document object (holding an empty document) into *out, releasing what *out held.
  // Returns XML_S_OK, or E_OUTOFMEMORY (out left empty).
  static int32_t create(CXmlDocument* out);

  bool empty() const { return state_ == nullptr; }
  explicit operator bool() const { return !empty(); }

  // Settings for load. Only the white-space one changes anything: white-space-only text is
  // dropped unless preserved. Loading is always complete when load returns (async is taken and
  // ignored), and nothing is validated against a document type or schema (validateOnParse
  // likewise).
  void put_async(bool value);
  void put_preserveWhiteSpace(bool value);
  void put_validateOnParse(bool value);

  // Reads and parses the file; '\\' in the path counts as a separator. True on success; on
  // failure the document is empty and parseError describes what happened. Only a regular file
  // of at most kMaxDocumentBytes is read: anything else (a FIFO, a device, a larger file)
  // fails at once, with a reason that says so.
  bool load(const char* path);
  // Parses text as load parses a file's contents (at most kMaxDocumentBytes).
  bool loadXML(const std::string& text);
  CXmlParseError parseError() const;

  CXmlNodeList getElementsByTagName(const wchar_t* name) const;  // as CXmlElement's
  CXmlNode selectSingleNode(const wchar_t* expression) const;    // from the document node
  CXmlNodeList selectNodes(const wchar_t* expression) const;

 private:
  friend struct XmlAccess;
  std::shared_ptr<XmlDocState> state_;
};
