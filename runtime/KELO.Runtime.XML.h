// An XML document over pugixml, read by paths of element names.
//
// Element names are matched by local name: "release" finds <release> and <mb:release> alike,
// so an answer's namespace declaration plays no part. Texts come out as UTF-16.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

using TKELOXMLPath = std::initializer_list<std::string_view>;

// A node of a document; valid while the document lives. An empty node answers empty texts and
// finds nothing.
class TKELOXMLNode {
 public:
  TKELOXMLNode() noexcept = default;
  explicit TKELOXMLNode(pugi::xml_node_struct* ANode) noexcept : FNode(ANode) {}

  bool Empty() const noexcept { return FNode == nullptr; }

  // Follows APath downwards from this node, taking at each level the first child element of
  // that name: the node at its end, or an empty node when the path is not there. Nothing is
  // changed.
  TKELOXMLNode FindNode(TKELOXMLPath APath) const;
  // The same, appending the elements that are missing, so a node (possibly empty) results.
  TKELOXMLNode FindOrCreateNode(TKELOXMLPath APath);

  // The node's own text: its direct text and CDATA children, in order.
  std::u16string Text() const;
  // The text of the node at APath below this one; empty when the path is not there. Nothing is
  // changed.
  std::u16string TextAt(TKELOXMLPath APath) const;
  // The text of the first child element of that name; empty when there is none.
  std::u16string ChildText(std::string_view AName) const;
  // The value of the attribute of that (local) name; empty when there is none.
  std::u16string Attribute(std::string_view AName) const;
  // Calls AProc for each direct child element, in document order.
  void ForEachChild(const std::function<void(TKELOXMLNode)>& AProc) const;

 private:
  pugi::xml_node_struct* FNode = nullptr;
};

class TKELOXMLDocument {
 public:
  TKELOXMLDocument();
  TKELOXMLDocument(const TKELOXMLDocument&) = delete;
  TKELOXMLDocument& operator=(const TKELOXMLDocument&) = delete;
  TKELOXMLDocument(TKELOXMLDocument&&) noexcept;
  TKELOXMLDocument& operator=(TKELOXMLDocument&&) noexcept;
  ~TKELOXMLDocument();

  // Replaces the content with the document in AData. The encoding is found as XML prescribes
  // (byte-order mark or declaration, else UTF-8). True when AData is one well-formed document
  // with a single root element and no document type declaration (whose entities this reader
  // does not expand); otherwise false and the document is left empty, so that nothing is found
  // in it. It never raises for bad data.
  bool LoadFromBytes(std::string_view AData);

  // The local name of the root element; empty for an empty document.
  std::string RootName() const;

  // Paths start at the document's root element: the first name is the root's.
  TKELOXMLNode FindNode(TKELOXMLPath APath) const;
  TKELOXMLNode FindOrCreateNode(TKELOXMLPath APath);

 private:
  std::unique_ptr<pugi::xml_document> FDocument;
};
