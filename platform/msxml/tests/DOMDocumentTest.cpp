// The DOM layer as the board readers walk it: elements only between the lines of a server
// document, attributes in order with entities decoded, a parse error's reason and place, and
// nodes that outlive the document object.
#include "msxml/DOMDocument.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace MSXML;

// A board document as the server writes it: declaration, CR LF, tabs.
const wchar_t* const board = L"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                             L"<CLBData TimeStamp=\"2027/03/17 08:30:00\">\r\n"
                             L"\t<Layout NbFlowLine=\"2\">\r\n"
                             L"\t\t<Line Id=\"1\" Name=\"A &amp; B\" Empty=\"\"/>\r\n"
                             L"\t\t<Line Id=\"2\" Name=\"&lt;C&gt; &quot;q&quot; &apos;s&apos;\"/>\r\n"
                             L"\t</Layout>\r\n"
                             L"\t<!-- a comment is no node -->\r\n"
                             L"\t<Note>  Gr\u00fc\u00dfe &#x20AC; </Note>\r\n"
                             L"</CLBData>\r\n";

TEST(DOMDocument, AWalkOverAServerDocumentMeetsItsElementsOnly)
{
    DOMDocument document;
    ASSERT_TRUE(document.loadXML(board)) << document.parseError().filepos;
    const DOMNode root = document.documentElement();
    EXPECT_EQ(root.nodeName(), L"CLBData");
    EXPECT_EQ(root.getAttribute(L"TimeStamp"), L"2027/03/17 08:30:00");

    std::vector<std::wstring> names;
    for (DOMNode node = root.firstChild(); node; node = node.nextSibling())
    {
        EXPECT_EQ(node.nodeType(), NODE_ELEMENT) << "whitespace or a comment became a node";
        names.push_back(node.nodeName());
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Layout", L"Note"}));
    EXPECT_EQ(root.childNodes().length(), 2);
    EXPECT_TRUE(root.childNodes().item(2).IsNull());

    const DOMNode line = document.selectSingleNode(L"/CLBData/Layout/Line");
    ASSERT_FALSE(line.IsNull());
    const DOMNamedNodeMap attributes = line.attributes();
    ASSERT_EQ(attributes.length(), 3);
    EXPECT_EQ(attributes.item(0).name(), L"Id");
    EXPECT_EQ(attributes.item(1).name(), L"Name");
    EXPECT_EQ(attributes.item(1).value(), L"A & B");
    EXPECT_EQ(attributes.item(2).name(), L"Empty");
    EXPECT_TRUE(attributes.item(3).IsNull());
    EXPECT_EQ(line.getAttribute(L"Empty"), L"") << "an empty value is there";
    EXPECT_EQ(line.getAttribute(L"Missing"), std::nullopt);
    EXPECT_EQ(line.nextSibling().getAttribute(L"Name"), L"<C> \"q\" 's'");
    EXPECT_EQ(line.parentNode().selectSingleNode(L"Line").getAttribute(L"Id"), L"1");
    EXPECT_TRUE(document.selectSingleNode(L"/CLBData/Nothing/Line").IsNull());
    EXPECT_TRUE(document.selectSingleNode(L"/Other").IsNull());

    // Text declared ISO-8859-1 arrives decoded: it reads back unchanged, trimmed at both ends.
    const DOMNode note = document.selectSingleNode(L"/CLBData/Note");
    EXPECT_EQ(note.text(), L"Gr\u00fc\u00dfe \u20AC");
    EXPECT_EQ(note.firstChild().nodeType(), NODE_TEXT);
    EXPECT_EQ(note.firstChild().nodeName(), L"#text");
    EXPECT_EQ(root.selectSingleNode(L"Layout").text(), L"");
}

TEST(DOMDocument, ABrokenDocumentSaysWhyAndWhereInCharacters)
{
    struct Case
    {
        const wchar_t* text;
        long filepos;
    };
    const Case cases[] = {
        // The position counts characters of the wide text, not bytes of its UTF-8 form.
        {L"<A x=\"\u00e9\u00e9\"><B></A>", 15},
        {L"<A><B/>", 6},
        {L"", 0},
        {L"   ", 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.filepos);
        DOMDocument document;
        EXPECT_FALSE(document.loadXML(c.text));
        EXPECT_NE(document.parseError().errorCode, 0);
        EXPECT_FALSE(document.parseError().reason.empty());
        EXPECT_EQ(document.parseError().filepos, c.filepos);
        EXPECT_TRUE(document.documentElement().IsNull());
    }
    DOMDocument document;
    ASSERT_TRUE(document.loadXML(L"<A/>"));
    EXPECT_EQ(document.parseError().errorCode, 0);
}

TEST(DOMDocument, ANodeKeepsItsDocument)
{
    DOMNode kept;
    {
        DOMDocument document;
        ASSERT_TRUE(document.loadXML(board));
        kept = document.selectSingleNode(L"/CLBData/Layout/Line");
        // A second load does not pull the kept node's document away either.
        ASSERT_TRUE(document.loadXML(L"<Other/>"));
        EXPECT_EQ(document.documentElement().nodeName(), L"Other");
    }
    EXPECT_EQ(kept.getAttribute(L"Name"), L"A & B");
    EXPECT_EQ(kept.nextSibling().getAttribute(L"Id"), L"2");
}

} // namespace
