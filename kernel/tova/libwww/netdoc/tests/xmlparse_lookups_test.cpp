// Name lookups over the static token tables: the known namespace URIs with
// their types and the feed modules' element names, all compared exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "tova/libwww/netdoc/tova_xml_names.h"
#include "tova/libwww/netdoc/tova_xxml.h"

namespace {

using FindProc = const TToken* (*)(const char*, int32_t);

// One lookup and its expected answer. The finder is kept as a function pointer so that a single
// loop can run the tables of all three modules; fTable only labels the trace of a failure.
struct LookupCase {
    const char* fTable;
    FindProc fFind;
    const char* fName;
    int32_t fToken;  // -1: not found
};

TEST(XMLLookups, FeedModuleNamesAreFoundExactlyWithTheirByteOrderTokens)
{
    // The numbers start at 0 in each table, so a token means nothing without its module: "format"
    // is 5 in dc but 2 in content. The rows giving -1 try another case, a longer name ("titles"),
    // a mere beginning ("update") and a name that belongs to another module ("encoded" in dc).
    const LookupCase cases[] = {
        {"dc", DublinCore_Find, "contributor", 0},
        {"dc", DublinCore_Find, "coverage", 1},
        {"dc", DublinCore_Find, "creator", 2},
        {"dc", DublinCore_Find, "date", 3},
        {"dc", DublinCore_Find, "description", 4},
        {"dc", DublinCore_Find, "format", 5},
        {"dc", DublinCore_Find, "identifier", 6},
        {"dc", DublinCore_Find, "language", 7},
        {"dc", DublinCore_Find, "publisher", 8},
        {"dc", DublinCore_Find, "relation", 9},
        {"dc", DublinCore_Find, "rights", 10},
        {"dc", DublinCore_Find, "source", 11},
        {"dc", DublinCore_Find, "subject", 12},
        {"dc", DublinCore_Find, "title", 13},
        {"dc", DublinCore_Find, "type", 14},
        {"dc", DublinCore_Find, "Title", -1},
        {"dc", DublinCore_Find, "titles", -1},
        {"dc", DublinCore_Find, "encoded", -1},
        {"syn", Syndication_Find, "updateBase", 0},
        {"syn", Syndication_Find, "updateFrequency", 1},
        {"syn", Syndication_Find, "updatePeriod", 2},
        {"syn", Syndication_Find, "updateperiod", -1},
        {"syn", Syndication_Find, "update", -1},
        {"content", ContentModule_Find, "encoded", 0},
        {"content", ContentModule_Find, "encoding", 1},
        {"content", ContentModule_Find, "format", 2},
        {"content", ContentModule_Find, "item", 3},
        {"content", ContentModule_Find, "items", 4},
        {"content", ContentModule_Find, "ITEM", -1},
        {"content", ContentModule_Find, "title", -1},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::string(c.fTable) + ":" + c.fName);
        const TToken* token = c.fFind(c.fName, int32_t(std::strlen(c.fName)));
        // A missing token is turned into -1, which cannot be confused with a real number because
        // those begin at 0.
        EXPECT_EQ(token ? token->fID : -1, c.fToken);
    }
}

TEST(XMLLookups, ALengthShorterThanTheTextLooksUpThePrefixOnly)
{
    // "items" cut to four bytes is "item"; a zero length or no text finds nothing.
    const TToken* item = ContentModule_Find("items", 4);
    // Stops the test before the null pointer would be read on the next line.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->fID, 3);
    EXPECT_EQ(DublinCore_Find("date", 0), nullptr);
    // 10 is also beyond the syndication numbers listed above, 0 to 2. That matters because
    // AtomElement_Find and MetaElement_Find, given a null text, take the second argument as a
    // token number.
    EXPECT_EQ(Syndication_Find(nullptr, 10), nullptr);
}

TEST(XMLLookups, NamespaceURIsGiveTheirTypesExactly)
{
    // The token is the URI's place in the table and the type is the language it stands for, so
    // several URIs may share a type: tokens 4 and 5 both give 7, and tokens 11 to 13 all give 15.
    // The near misses show that case counts and that a final slash may be neither added nor left
    // out.
    const struct {
        const char* fURI;
        int32_t fToken;  // -1: not listed
        int32_t fType;
    } cases[] = {
        {"http://www.w3.org/1999/xhtml", 0, 1},
        {"http://www.w3.org/XML/1998/namespace", 1, 4},
        {"http://www.w3.org/2000/xmlns/", 2, 5},
        {"http://www.w3.org/1999/02/22-rdf-syntax-ns#", 3, 6},
        {"http://purl.org/rss/1.0/", 4, 7},
        {"http://my.netscape.com/rdf/simple/0.9/", 5, 7},
        {"http://purl.org/rss/1.0/modules/rss091#", 6, 8},
        {"http://purl.org/dc/elements/1.1/", 7, 9},
        {"http://purl.org/rss/1.0/modules/syndication/", 8, 10},
        {"http://purl.org/rss/1.0/modules/content/", 9, 11},
        {"http://purl.org/atom/ns#", 10, 12},
        {"http://www.w3.org/TR/REC-smil", 11, 15},
        {"http://www.w3.org/2001/SMIL20/Language", 12, 15},
        {"http://www.w3.org/2005/SMIL21/Language", 13, 15},
        {"http://www.w3.org/2000/svg", 14, 16},
        {"http://www.w3.org/2001/vxml", 15, 17},
        {"http://www.w3.org/2001/xml-events", 16, 18},
        {"http://www.voicexml.org/2002/xhtml+voice", 17, 19},
        {"http://www.w3.org/1999/XHTML", -1, 0},
        {"http://www.w3.org/1999/xhtml/", -1, 0},
        {"http://purl.org/rss/1.0", -1, 0},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fURI);
        const int32_t length = int32_t(std::strlen(c.fURI));
        // The row found is larger than a plain token: it carries the token and the type together.
        const TxxMLNamespaceToken* row = XMLNamespace_Find(c.fURI, length);
        EXPECT_EQ(row ? row->fToken.fID : -1, c.fToken);
        EXPECT_EQ(row ? row->fType : 0, c.fType);
        // The direct question must agree with the row. It answers 0 for a URI that is not listed,
        // a type that no listed URI here has.
        EXPECT_EQ(xxMLNamespace_Type(c.fURI, length), c.fType);
    }
}

}  // namespace
