#include "runtime/KELO.Runtime.XML.h"

#include <cstdint>

#include <pugixml.hpp>

#include "runtime/KELO.Runtime.Text.h"

namespace {

// The part of a qualified name after its prefix.
std::string_view LocalName(const char* AName) {
  const std::string_view Name(AName ? AName : "");
  const size_t Colon = Name.rfind(':');
  // "mb:release" gives "release"; a name without a colon is returned whole.
  return Colon == std::string_view::npos ? Name : Name.substr(Colon + 1);
}

// Attribute skips these, since the local name of xmlns:mb is "mb" and would otherwise answer a
// search for an attribute of that name.
bool IsNamespaceDeclaration(const char* AName) {
  const std::string_view Name(AName ? AName : "");
  return Name == "xmlns" || Name.substr(0, 6) == "xmlns:";
}

pugi::xml_node FirstChildElement(pugi::xml_node AParent, std::string_view AName) {
  for (pugi::xml_node Child = AParent.first_child(); Child; Child = Child.next_sibling())
    if (Child.type() == pugi::node_element && LocalName(Child.name()) == AName) return Child;
  return {};
}

// The node at the end of APath; an empty node when the path is not there.
pugi::xml_node FindFrom(pugi::xml_node AStart, TKELOXMLPath APath) {
  // There is no backtracking: for the path a, b only the first a is searched, even if a later a
  // holds a b. An empty path gives the start node itself.
  pugi::xml_node Node = AStart;
  for (const std::string_view Name : APath) {
    if (!Node) break;
    Node = FirstChildElement(Node, Name);
  }
  return Node;
}

pugi::xml_node FindOrCreateFrom(pugi::xml_node AStart, TKELOXMLPath APath) {
  pugi::xml_node Node = AStart;
  for (const std::string_view Name : APath) {
    if (!Node) return {};
    pugi::xml_node Child = FirstChildElement(Node, Name);
    // The new element carries the bare name without a prefix. The copy supplies the terminating
    // zero that pugixml needs and a string_view does not promise.
    if (!Child) Child = Node.append_child(std::string(Name).c_str());
    Node = Child;
  }
  return Node;
}

// Exactly one element at the top level, no text beside it (blanks are dropped on parsing) and no
// document type declaration: its entities would be read as the literal text of their references.
bool HasSingleRoot(const pugi::xml_document& ADocument) {
  int32_t Elements = 0;
  for (pugi::xml_node Child = ADocument.first_child(); Child; Child = Child.next_sibling()) {
    if (Child.type() == pugi::node_element) ++Elements;
    if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata) return false;
    if (Child.type() == pugi::node_doctype) return false;
  }
  return Elements == 1;
}

}  // namespace

// ---- TKELOXMLNode -----------------------------------------------------------------------------

TKELOXMLNode TKELOXMLNode::FindNode(TKELOXMLPath APath) const {
  if (!FNode) return {};
  return TKELOXMLNode(FindFrom(pugi::xml_node(FNode), APath).internal_object());
}

TKELOXMLNode TKELOXMLNode::FindOrCreateNode(TKELOXMLPath APath) {
  // An empty node has no tree to append to, so nothing is created.
  if (!FNode) return {};
  return TKELOXMLNode(FindOrCreateFrom(pugi::xml_node(FNode), APath).internal_object());
}

std::u16string TKELOXMLNode::Text() const {
  if (!FNode) return {};
  std::string Text;
  // Text inside child elements is left out: <a>x<b>y</b>z</a> gives "xz". The pieces are joined as
  // UTF-8 and converted once.
  for (pugi::xml_node Child = pugi::xml_node(FNode).first_child(); Child; Child = Child.next_sibling())
    if (Child.type() == pugi::node_pcdata || Child.type() == pugi::node_cdata) Text += Child.value();
  return UTF8ToText(Text);
}

std::u16string TKELOXMLNode::TextAt(TKELOXMLPath APath) const {
  return FindNode(APath).Text();
}

std::u16string TKELOXMLNode::ChildText(std::string_view AName) const {
  if (!FNode) return {};
  const pugi::xml_node Child = FirstChildElement(pugi::xml_node(FNode), AName);
  return Child ? TKELOXMLNode(Child.internal_object()).Text() : std::u16string();
}

std::u16string TKELOXMLNode::Attribute(std::string_view AName) const {
  if (!FNode) return {};
  // The first match wins, so of a:id and b:id the one written first answers.
  for (const pugi::xml_attribute Item : pugi::xml_node(FNode).attributes())
    if (!IsNamespaceDeclaration(Item.name()) && LocalName(Item.name()) == AName) return UTF8ToText(Item.value());
  return {};
}

// The next sibling is looked up after AProc returns, so AProc must not remove the node it is
// given.
void TKELOXMLNode::ForEachChild(const std::function<void(TKELOXMLNode)>& AProc) const {
  if (!FNode) return;
  for (pugi::xml_node Child = pugi::xml_node(FNode).first_child(); Child; Child = Child.next_sibling())
    if (Child.type() == pugi::node_element) AProc(TKELOXMLNode(Child.internal_object()));
}

// ---- TKELOXMLDocument -------------------------------------------------------------------------

TKELOXMLDocument::TKELOXMLDocument() : FDocument(std::make_unique<pugi::xml_document>()) {}

// Defaulted here rather than in the header, because destroying the unique_ptr's target needs the
// complete pugi::xml_document type.
TKELOXMLDocument::TKELOXMLDocument(TKELOXMLDocument&&) noexcept = default;
TKELOXMLDocument& TKELOXMLDocument::operator=(TKELOXMLDocument&&) noexcept = default;
TKELOXMLDocument::~TKELOXMLDocument() = default;

bool TKELOXMLDocument::LoadFromBytes(std::string_view AData) {
  if (!FDocument) FDocument = std::make_unique<pugi::xml_document>();
  // As a fragment, so that text beside the root element is kept and seen below; with the
  // document type declaration kept as a node, so that it is seen too.
  const pugi::xml_parse_result Result =
      FDocument->load_buffer(AData.data(), AData.size(), pugi::parse_default | pugi::parse_fragment | pugi::parse_doctype,
                             pugi::encoding_auto);
  // pugixml keeps what it parsed before an error; a broken answer must yield nothing at all.
  const bool WellFormed = Result && HasSingleRoot(*FDocument);
  if (!WellFormed) FDocument->reset();
  return WellFormed;
}

std::string TKELOXMLDocument::RootName() const {
  if (!FDocument) return {};
  return std::string(LocalName(FDocument->document_element().name()));
}

TKELOXMLNode TKELOXMLDocument::FindNode(TKELOXMLPath APath) const {
  if (!FDocument) return {};
  return TKELOXMLNode(FindFrom(*FDocument, APath).internal_object());
}

TKELOXMLNode TKELOXMLDocument::FindOrCreateNode(TKELOXMLPath APath) {
  // In an empty document the first name of the path becomes the root element.
  if (!FDocument) FDocument = std::make_unique<pugi::xml_document>();
  return TKELOXMLNode(FindOrCreateFrom(*FDocument, APath).internal_object());
}
