// The runtime's XML document: paths of local names, texts, attributes, children, and documents
// that are not well-formed.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/KELO.Runtime.XML.h"

namespace {

// The result of LoadFromBytes is dropped here, so the tests check that a node is not empty before
// they read from it.
TKELOXMLDocument Loaded(std::string_view Bytes) {
  TKELOXMLDocument Document;
  Document.LoadFromBytes(Bytes);
  return Document;
}

// Built on FindNode, which creates nothing, so asking for a path does not change a later answer.
bool Has(const TKELOXMLDocument& Document, TKELOXMLPath Path) { return !Document.FindNode(Path).Empty(); }

// Several near misses are built in: a second release, an id under another namespace, prefixed
// elements, and a comment and loose text among the children.
constexpr std::string_view Answer = R"(<?xml version="1.0" encoding="UTF-8"?>
<metadata xmlns="http://musicbrainz.org/ns/mmd-2.0#" xmlns:ext="http://example.org/ext">
  <release id="first" ext:id="other">
    <title>Rock &amp; Roll <![CDATA[<Live>]]> 蜃気楼</title>
    <ext:date>2004-06-09</ext:date>
    <!-- a comment among the children -->
    <track-list><track n="1"/>text between<track n="2"/><ext:track n="3"/></track-list>
  </release>
  <release id="second"><title>Not this one</title></release>
</metadata>)";

TEST(XMLDocument, FindsByLocalNameFirstMatchAtEachLevel) {
  TKELOXMLDocument Document = Loaded(Answer);
  const TKELOXMLNode Release = Document.FindNode({"metadata", "release"});
  ASSERT_FALSE(Release.Empty());
  // Two things could go wrong here: taking the second release, or letting ext:id, whose local name
  // is also id, stand in for the plain attribute.
  EXPECT_EQ(Release.Attribute("id"), u"first");
  // The entity, the CDATA section and the plain text around them come back joined as one text.
  EXPECT_EQ(Release.ChildText("title"), u"Rock & Roll <Live> 蜃気楼");
  EXPECT_EQ(Release.ChildText("date"), u"2004-06-09");  // prefixed element, matched by local name

  // A prefixed document finds the same paths.
  TKELOXMLDocument Prefixed = Loaded(R"(<mb:metadata xmlns:mb="urn:x"><mb:disc><mb:release id="p"/></mb:disc></mb:metadata>)");
  const TKELOXMLNode Node = Prefixed.FindNode({"metadata", "disc", "release"});
  ASSERT_FALSE(Node.Empty());
  EXPECT_EQ(Node.Attribute("id"), u"p");
}

TEST(XMLDocument, AttributesAndMissingTexts) {
  TKELOXMLDocument Document = Loaded(Answer);
  const TKELOXMLNode Metadata = Document.FindNode({"metadata"});
  ASSERT_FALSE(Metadata.Empty());
  // Namespace declarations are no attributes.
  EXPECT_EQ(Metadata.Attribute("ext"), u"");
  EXPECT_EQ(Metadata.Attribute("xmlns"), u"");
  EXPECT_EQ(Metadata.Attribute("id"), u"");
  // ChildText looks at direct children only; the titles sit one level deeper, inside the releases.
  EXPECT_EQ(Metadata.ChildText("title"), u"");
  EXPECT_EQ(TKELOXMLNode().Text(), u"");
}

TEST(XMLDocument, FindingDoesNotCreateAndCreatingDoes) {
  TKELOXMLDocument Document = Loaded(Answer);
  EXPECT_FALSE(Has(Document, {"metadata", "release", "artist-credit", "name-credit"}));
  // The failed search for the longer path just before must not have left its first step behind.
  EXPECT_FALSE(Has(Document, {"metadata", "release", "artist-credit"}));
  EXPECT_FALSE(Has(Document, {"release"}));  // paths start at the root element

  TKELOXMLNode Release = Document.FindNode({"metadata", "release"});
  ASSERT_FALSE(Release.Empty());
  TKELOXMLNode Name = Release.FindOrCreateNode({"artist-credit", "name-credit", "artist", "name"});
  EXPECT_FALSE(Name.Empty());
  EXPECT_EQ(Name.Text(), u"");
  // Searching again from the document shows that the four new levels hang in its tree, not only on
  // the Name handle.
  EXPECT_TRUE(Has(Document, {"metadata", "release", "artist-credit", "name-credit", "artist", "name"}));
  // An existing path is found, not duplicated.
  EXPECT_EQ(Release.FindOrCreateNode({"title"}).Text(), u"Rock & Roll <Live> 蜃気楼");
  // An empty document grows the whole path.
  TKELOXMLDocument Empty;
  // With no root yet, the first name of the path becomes the root element.
  EXPECT_EQ(Empty.FindOrCreateNode({"metadata", "release"}).Text(), u"");
  EXPECT_TRUE(Has(Empty, {"metadata", "release"}));
}

TEST(XMLDocument, ReadingTextAtAPathChangesNothing) {
  TKELOXMLDocument Document = Loaded(Answer);
  const TKELOXMLNode Release = Document.FindNode({"metadata", "release"});
  ASSERT_FALSE(Release.Empty());
  EXPECT_EQ(Release.TextAt({"title"}), u"Rock & Roll <Live> 蜃気楼");
  EXPECT_EQ(Release.TextAt({"artist-credit", "name-credit", "artist", "name"}), u"");
  // TextAt was given the same path that FindOrCreateNode would build, yet not even its first level
  // exists afterwards.
  EXPECT_FALSE(Has(Document, {"metadata", "release", "artist-credit"}));
  EXPECT_EQ(TKELOXMLNode().TextAt({"title"}), u"");
}

TEST(XMLDocument, EachDirectChildElementInOrder) {
  TKELOXMLDocument Document = Loaded(Answer);
  const TKELOXMLNode List = Document.FindNode({"metadata", "release", "track-list"});
  ASSERT_FALSE(List.Empty());
  std::vector<std::u16string> Seen;
  List.ForEachChild([&](TKELOXMLNode Child) { Seen.push_back(Child.Attribute("n")); });
  // The loose text and the comment are skipped, or Seen would have extra entries; ext:track counts
  // like the others.
  EXPECT_EQ(Seen, (std::vector<std::u16string>{u"1", u"2", u"3"}));
}

TEST(XMLDocument, DocumentsThatAreNotWellFormedHoldNothing) {
  // The first cases are empty, without markup, cut off, wrongly nested, or a bare byte-order mark;
  // then come a second root and text outside the root.
  const std::string_view Cases[] = {
      "",
      "not xml at all",
      R"(<metadata><disc><release-list><release id="truncated">)",
      R"(<metadata><disc id="x"></metadata>)",
      "\xEF\xBB\xBF",
      "<metadata/><metadata/>",
      "<metadata/> and text",
      "text, then <metadata/>",
      // A document type declaration, with or without entities: what its references stand for
      // would be lost.
      "<!DOCTYPE metadata><metadata/>",
      R"(<?xml version="1.0"?><!DOCTYPE metadata [<!ENTITY x "y">]><metadata><title>&x;</title></metadata>)",
      R"(<!DOCTYPE metadata SYSTEM "file:///etc/passwd"><metadata/>)",
  };
  for (const std::string_view Bytes : Cases) {
    SCOPED_TRACE(std::string(Bytes));
    TKELOXMLDocument Document;
    // A failed load must show in all three ways: the return value, no node to find and an empty
    // root name.
    EXPECT_FALSE(Document.LoadFromBytes(Bytes));
    EXPECT_FALSE(Has(Document, {"metadata"}));
    EXPECT_EQ(Document.RootName(), "");
  }
  // Blanks, a declaration, comments and processing instructions beside the root are allowed.
  TKELOXMLDocument Framed;
  // The XML declaration has to open the document, and only the byte-order mark may come before it;
  // the comment and the processing instruction follow it.
  EXPECT_TRUE(Framed.LoadFromBytes("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c --><?pi x?>\n<mb:metadata xmlns:mb=\"urn:x\"/>\n"));
  EXPECT_EQ(Framed.RootName(), "metadata");
  // Loading again replaces what was there.
  TKELOXMLDocument Document = Loaded(Answer);
  // Document held a metadata root until now, so finding none afterwards shows that a failed load
  // also discards the old tree.
  Document.LoadFromBytes("<metadata><broken>");
  EXPECT_FALSE(Has(Document, {"metadata"}));
}

// The Latin-1 literal is split after \xE4 because the f that follows is a hex digit and would be
// read as part of the escape.
TEST(XMLDocument, EncodingsAsTheDocumentDeclares) {
  // ISO-8859-1 by declaration.
  TKELOXMLDocument Latin = Loaded("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Gr\xE4" "fin</t>");
  const TKELOXMLNode Node = Latin.FindNode({"t"});
  ASSERT_FALSE(Node.Empty());
  // The lone byte E4 before an f is not valid UTF-8, so this text comes out right only if the
  // declared encoding is used.
  EXPECT_EQ(Node.Text(), u"Gr\u00E4fin");

  // UTF-16 little-endian with a byte-order mark.
  const std::u16string Text = u"<t>\u00E9t\u00E9 \u65E5</t>";
  std::string Bytes = "\xFF\xFE";
  for (const char16_t Unit : Text) {
    // Low byte first, to match the mark FF FE: U+65E5 becomes E5 65. ASCII characters give a zero
    // byte each, so the length must travel with the bytes.
    Bytes += static_cast<char>(Unit & 0xFF);
    Bytes += static_cast<char>(Unit >> 8);
  }
  TKELOXMLDocument Wide = Loaded(Bytes);
  const TKELOXMLNode WideNode = Wide.FindNode({"t"});
  ASSERT_FALSE(WideNode.Empty());
  EXPECT_EQ(WideNode.Text(), u"\u00E9t\u00E9 \u65E5");
}

}  // namespace
