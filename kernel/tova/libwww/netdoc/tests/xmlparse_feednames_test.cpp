// Feeds read by the XML content parser hold their names as tokens of the
// feed languages, each language accepting the names of its versions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/netdoc/tova_feed_names.h"
#include "tova/libwww/netdoc/tova_xml_names.h"
#include "xmlparse_support.h"

namespace {

// Runs short documents through the XML content parser and compares the dumped trees, and also asks
// the name tables and the schema's language records directly. A parse test builds its own
// XMLParse, with the default language chosen by an entry key, sets any older-handset flags, and
// calls Started() before it parses or reads the schema. Names then reach the tree either as tokens
// or as plain text. The table tests check which RSS versions accept a name, through a bit mask,
// and what an unknown name or token answers.
class FeedNamesTest : public TovaTankTest {};

// Names held as tokens are marked '#' in the dump.
TEST_F(FeedNamesTest, FeedsHoldTheirNamesAsTokens)
{
    // In a dump the prefix stands before the '#', a namespace follows in braces, and children are
    // indented by two blanks. An element without a namespace still leaves its blank, so one with
    // an attribute shows two: "<#rss  #version=2.0>". These expected strings depend on that exact
    // spacing.
    const struct {
        const char* fName;
        int32_t fKey;  // the default language's entry, as the feed parsers choose it
        const char* fText;
        const char* fTree;
    } cases[] = {
        {"RSS 2.0: every plain RSS name and attribute", 8,
         "<rss version='2.0'><channel><author>a</author><item><guid isPermaLink='false'>g</guid></item>"
         "<Channel/></channel></rss>",
         "<#rss  #version=2.0>\n  <#channel >\n    <#author >\n      \"a\"\n    <#item >\n"
         "      <#guid  #isPermaLink=false>\n        \"g\"\n    <Channel >\n"},
        // The base parser names by the language's record, whose entry is plain RSS's;
        // the RDF feed parser chooses the RSS 1.0 entry itself.
        {"RSS 1.0: RDF, RSS and the modules by their namespaces", 6,
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns='http://purl.org/rss/1.0/'>"
         "<channel rdf:about='x'><author>a</author><Channel/><dc:date xmlns:dc='http://purl.org/dc/elements/1.1/'>"
         "d</dc:date></channel></rdf:RDF>",
         "<rdf:#RDF {http://www.w3.org/1999/02/22-rdf-syntax-ns#}>\n"
         "  <#channel {http://purl.org/rss/1.0/} rdf:#about{http://www.w3.org/1999/02/22-rdf-syntax-ns#}=x>\n"
         "    <#author {http://purl.org/rss/1.0/}>\n      \"a\"\n    <Channel {http://purl.org/rss/1.0/}>\n"
         "    <dc:#date {http://purl.org/dc/elements/1.1/}>\n      \"d\"\n"},
        {"Atom 0.3", 12,
         "<feed xmlns='http://purl.org/atom/ns#' version='0.3'><title mode='escaped'>t</title>"
         "<link rel='alternate' href='h'/><nothing/></feed>",
         "<#feed {http://purl.org/atom/ns#} #version=0.3>\n  <#title {http://purl.org/atom/ns#} #mode=escaped>\n"
         "    \"t\"\n  <#link {http://purl.org/atom/ns#} #rel=alternate #href=h>\n"
         "  <nothing {http://purl.org/atom/ns#}>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        // The -1 names no character set. The key decides the language of names without a
        // namespace: with key 8 "channel" becomes a token although the feed declares no xmlns,
        // while "Channel", which plain RSS does not accept, stays as text without the '#'.
        XMLParse parse(-1, c.fKey);
        ASSERT_TRUE(parse.Started());
        // TOVA_E_EOF is the good result here: the document was read to its end.
        EXPECT_EQ(parse.Parse(c.fText), TOVA_E_EOF);
        EXPECT_EQ(parse.Dump(), c.fTree);
    }
}

// A name of no language is looked up among the Atom names; a name of a
// language answers through that language's record.
TEST_F(FeedNamesTest, AnAtomElementTokenOfAnyName)
{
    // This test needs no parser, only a schema. The built-in languages are registered before their
    // records are asked for.
    TxxMLSchema schema;
    TxxMLSchema_Initialize(&schema);
    ASSERT_TRUE(TxxMLSchema_RegisterBuiltins(&schema));
    const TxxMLInfo* plain = TxxMLSchema_Info(&schema, TOVA_xxML_DEFAULT);
    const TxxMLInfo* atom = TxxMLSchema_Info(&schema, TOVA_xxML_ATOM);
    const TxxMLInfo* rss = TxxMLSchema_Info(&schema, TOVA_xxML_RSS);
    ASSERT_TRUE(plain && atom && rss);
    // The token and text expected depend on the record as well as the name. "channel" held as text
    // is tried among the Atom names and gives -1, while "item" held as an RSS token answers with
    // its RSS number although the function asked is the Atom one.
    const struct {
        const TxxMLInfo* info;
        const char* name;
        bool as_text;
        int32_t token;
        const char* text;
    } rows[] = {
        {plain, "entry", true, 7, "entry"},
        {plain, "Entry", true, -1, "<UNKNOWN>"},
        {plain, "channel", true, -1, "<UNKNOWN>"},
        {atom, "updated", false, 25, "updated"},
        {rss, "item", false, TOVA_RSS_ITEM, "item"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TMarkupName name{};
        const int32_t length = int32_t(std::strlen(row.name));
        if (row.as_text) {
            ASSERT_TRUE(TMarkupName_InitString(&name, row.info, row.name, length));
        } else {
            // The token has to come from the table of the same language as row.info, because that
            // record is what later turns it back into a number and a text.
            const void* token = row.info == atom ? static_cast<const void*>(AtomElement_Find(row.name, length))
                                                 : static_cast<const void*>(RSSElement_Find(row.name, length));
            ASSERT_TRUE(TMarkupName_Init(&name, row.info, token));
        }
        const char* text = nullptr;
        int32_t text_length = 0;
        EXPECT_EQ(AtomName_Element(&name, &text, &text_length), row.token);
        // The string is built from the returned length, so the check does not rely on a
        // terminating zero.
        EXPECT_EQ(std::string(text, size_t(text_length)), row.text);
        TMarkupName_Tidy(&name);
    }
    // No name at all answers -1, and the two output pointers may be null in that case.
    EXPECT_EQ(AtomName_Element(nullptr, nullptr, nullptr), -1);
}

TEST_F(FeedNamesTest, EachRSSEntryAcceptsTheNamesOfItsVersions)
{
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    // A search by key passes no text; the key travels in the argument that holds the length when
    // the search is by public identifier.
    const TxxMLSchemaEntry* rdf_rss = TxxMLSchema_FindEntry(&parse.fSchema, nullptr, 7, TOVA_xxMLSCHEMA_FIND_KEY);
    const TxxMLSchemaEntry* plain = TxxMLSchema_FindEntry(&parse.fSchema, nullptr, 8, TOVA_xxMLSCHEMA_FIND_KEY);
    ASSERT_NE(rdf_rss, nullptr);
    ASSERT_NE(plain, nullptr);
    // "author" has the single bit 64 and "Channel" the single bit 32, so these four checks show
    // that entry 7 takes bit 32 but not 64, and entry 8 the reverse.
    EXPECT_EQ(rdf_rss->fElementLookup("author", 6), nullptr) << "mask 64";
    EXPECT_NE(plain->fElementLookup("author", 6), nullptr);
    EXPECT_NE(rdf_rss->fElementLookup("Channel", 7), nullptr) << "mask 32";
    EXPECT_EQ(plain->fElementLookup("Channel", 7), nullptr);
    EXPECT_NE(rdf_rss->fElementLookup("items", 5), nullptr) << "mask 16";
    EXPECT_NE(plain->fElementLookup("copyright", 9), nullptr) << "mask 78";
    // The mask of "version" is 78 too, which holds neither 32 nor 16, the bits by which entry 7
    // accepted its element names above.
    EXPECT_EQ(rdf_rss->fAttrLookup(nullptr, -2, "version", 7), nullptr) << "RSS 1.0 has no attributes of its own";
    EXPECT_NE(plain->fAttrLookup(nullptr, -2, "version", 7), nullptr);
    EXPECT_TRUE(rdf_rss->fNamespaceTest("http://my.netscape.com/rdf/simple/0.9/", 38));
}

TEST_F(FeedNamesTest, TheNetscapePublicIdentifierNamesPlainRSS)
{
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    const TxxMLSchemaEntry* entry = TxxMLSchema_FindEntry(
        &parse.fSchema, "-//Netscape Communications//DTD RSS 0.91//EN", 44, TOVA_xxMLSCHEMA_FIND_PUBLICID);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fKey, 8);
    // The length is the same 44 and only the case of the last two letters differs, so this shows
    // that public identifiers are compared exactly.
    EXPECT_EQ(TxxMLSchema_FindEntry(&parse.fSchema, "-//Netscape Communications//DTD RSS 0.91//en", 44,
                                    TOVA_xxMLSCHEMA_FIND_PUBLICID),
              nullptr);
}

TEST_F(FeedNamesTest, EveryRSSNameHasTheMaskOfItsVersions)
{
    // Each name belongs to one row, filed under its whole mask. 127 has all seven bits; 95 is 127
    // without 32, the one bit that "Channel" has, so the two spellings never share a version. 78
    // is 76 plus 2.
    const struct {
        uint32_t fMask;
        std::vector<const char*> fNames;
    } masks[] = {
        {127, {"description", "image", "item", "link", "name", "title", "url"}},
        {95, {"channel", "textinput"}},
        {78, {"copyright", "day", "docs", "height", "hour", "language", "lastBuildDate", "managingEditor", "pubDate",
              "rating", "rss", "skipDays", "skipHours", "webMaster", "width"}},
        {76, {"category", "cloud", "enclosure"}},
        {64, {"author", "comments", "generator", "guid", "source", "ttl"}},
        {32, {"Channel"}},
        {16, {"items"}},
        {8, {"expirationDate"}},
    };
    int32_t named = 0;
    for (const auto& m : masks)
        for (const char* name : m.fNames) {
            const TToken* token = RSSElement_Find(name, int32_t(strlen(name)));
            // The check must end the test on a null token, since the next line reads its number.
            ASSERT_NE(token, nullptr) << name;
            EXPECT_EQ(RSSElement_Mask(token->fID), m.fMask) << name;
            ++named;
        }
    // The rows hold 36 names. A name added to the RSS table must be added to a row as well, or
    // this count no longer agrees; a name listed twice would upset it too.
    EXPECT_EQ(named, TOVA_RSS_ELEMENT_COUNT);
    EXPECT_EQ(RSSAttribute_Mask(RSSAttribute_Find("isPermaLink", 11)->fID), 64u);
    EXPECT_EQ(RSSAttribute_Mask(RSSAttribute_Find("domain", 6)->fID), 76u);
    // A number outside the table has no bits, so it matches no version.
    EXPECT_EQ(RSSAttribute_Mask(-1), 0u);
}

TEST_F(FeedNamesTest, LookupsAndMasks)
{
    ASSERT_NE(RSSElement_Find("channel", 7), nullptr);
    EXPECT_EQ(RSSElement_Find("channel", 7)->fID, TOVA_RSS_CHANNEL);
    // The numbers tested here fit an alphabetical order that ignores case: author is 0, category
    // comes next, Channel is 2 and expirationDate is 11. A name inserted in the table would move
    // the numbers after it.
    EXPECT_EQ(RSSElement_Find("Channel", 7)->fID, 2);
    EXPECT_EQ(RSSElement_Find("CHANNEL", 7), nullptr);
    EXPECT_EQ(RSSElement_Find("item", 4)->fID, TOVA_RSS_ITEM);
    EXPECT_EQ(RSSElement_Mask(0), 64u) << "author";
    EXPECT_EQ(RSSElement_Mask(11), 8u) << "expirationDate";
    EXPECT_EQ(RSSAttribute_Mask(9), 78u) << "version";
    EXPECT_EQ(RDFName_Find("ID", 2)->fID, TOVA_RDF_ID);
    EXPECT_EQ(AtomAttribute_Find("title", 5)->fID, TOVA_ATOM_ATTR_TITLE);
    // With a null text the second argument is taken as a token number, not a length. 26 is the
    // last Atom element and 27 is already outside.
    EXPECT_EQ(AtomElement_Find(nullptr, 26)->fID, 26);
    EXPECT_EQ(AtomElement_Find(nullptr, 27), nullptr);
    // A token outside the table is named "<UNKNOWN>".
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    const TxxMLInfo* atom = TxxMLSchema_Info(&parse.fSchema, TOVA_xxML_ATOM);
    ASSERT_NE(atom, nullptr);
    const char* text = nullptr;
    int32_t length = 0;
    // 27 is one past the last Atom element, and also past the meta document's fourteen kinds,
    // numbered 0 to 13, so the same token serves both checks.
    const TToken stranger = {0, 0, 0, 27, 0};
    // An unknown token is not a failure: the call still returns true and hands out the substitute
    // text.
    ASSERT_TRUE(atom->fElementText(atom, reinterpret_cast<TxxMLNameValue>(&stranger), &text, &length));
    EXPECT_EQ(std::string(text, size_t(length)), "<UNKNOWN>");
    // The meta document's names: fourteen kinds and one attribute.
    EXPECT_EQ(MetaElement_Find("IFRAME", 6)->fID, 13);
    EXPECT_EQ(MetaElement_Find("ITEM", 4)->fID, 0);
    EXPECT_EQ(MetaElement_Find("item", 4), nullptr);
    const TxxMLInfo* meta = TxxMLSchema_Info(&parse.fSchema, TOVA_xxML_META);
    ASSERT_NE(meta, nullptr);
    // The meta document's language has a record but no schema entry, so code that goes from a
    // record to its entry has to allow for null.
    EXPECT_EQ(meta->fEntry, nullptr);
    ASSERT_TRUE(meta->fElementText(meta, reinterpret_cast<TxxMLNameValue>(MetaElement_Find(nullptr, 5)), &text,
                                   &length));
    EXPECT_EQ(std::string(text, size_t(length)), "PERSON");
    ASSERT_TRUE(meta->fElementText(meta, reinterpret_cast<TxxMLNameValue>(&stranger), &text, &length));
    EXPECT_EQ(std::string(text, size_t(length)), "<UNKNOWN>");
}

// The generic XML names keep their kinds on the elements of every feed
// language, the modules' among them; the meta document's names have none.
TEST_F(FeedNamesTest, TheGenericXMLNamesKeepTheirKindsInEveryFeedLanguage)
{
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    const TxxMLInfo* xml = TxxMLSchema_Info(&parse.fSchema, TOVA_xxML_XML);
    ASSERT_NE(xml, nullptr);
    // "space" has kind 0 in the feed languages as well, so only the other three names can tell
    // them from the meta document.
    const struct {
        const char* fName;
        uint32_t fKind;
    } names[] = {{"base", 64}, {"id", 1}, {"lang", 16}, {"space", 0}};
    const int32_t languages[] = {TOVA_xxML_RDF, TOVA_xxML_RSS, TOVA_xxML_DC, TOVA_xxML_SY, TOVA_xxML_CONTENT,
                                 TOVA_xxML_ATOM, TOVA_xxML_META};
    for (const int32_t ml : languages) {
        const TxxMLInfo* info = TxxMLSchema_Info(&parse.fSchema, ml);
        ASSERT_NE(info, nullptr) << ml;
        for (const auto& name : names) {
            const TToken* token = XMLAttribute_Find(name.fName, int32_t(std::strlen(name.fName)));
            ASSERT_NE(token, nullptr) << name.fName;
            int32_t extra = -1;
            // The first record is the language of the element and the second, xml, that of the
            // attribute. The expected kind changes with the element's language although the
            // attribute token stays the same.
            EXPECT_EQ(info->fAttrCategory(info, 0, xml, reinterpret_cast<TxxMLNameValue>(token), &extra),
                      ml == TOVA_xxML_META ? 0u : name.fKind)
                << "language " << ml << ", xml:" << name.fName;
        }
    }
}

}  // namespace

// The BREK08-2nd handsets keep no name that its language does not know: the
// element becomes the one unknown element (dumped "?"), without attributes,
// and an unknown attribute goes. A reference to 160 or 173 is always an item
// of its own, and texts that follow each other stay apart.
TEST_F(FeedNamesTest, TheOlderRulesDropUnknownNamesAndKeepTextsApart)
{
    // Both trees come from the same text. In the first row "a" stays on the unknown Channel under
    // the newest rules and goes with its name under the older ones, while "b" on the known author
    // is missing from both. In the last row the newest rules make one text with the UTF-8 bytes of
    // 160 and 173 inside it; the older ones make five items, with 160 dumped as a blank marked
    // nbsp and 173 as a hyphen.
    const struct {
        const char* fName;
        int32_t fKey;
        uint32_t fEntities;
        const char* fText;
        const char* fNewest;
        const char* fOlder;
    } cases[] = {
        {"an element the feed's language does not know", 8, 0,
         "<rss><Channel a='1'><author b='2'>x</author></Channel></rss>",
         "<#rss >\n  <Channel  a=1>\n    <#author >\n      \"x\"\n",
         "<#rss >\n  <? >\n    <#author >\n      \"x\"\n"},
        {"a document of no language", -1, 0, "<a b='1'>t</a>", "<a  b=1>\n  \"t\"\n", "<? >\n  \"t\"\n"},
        {"a namespaced attribute of no language", 8, 0,
         "<rss xmlns:q='urn:q' q:z='1' version='2.0'/>", "<#rss  q:z{urn:q}=1 #version=2.0>\n",
         "<#rss  #version=2.0>\n"},
        {"a no-break space in a Western document", 8, TOVA_XMLCP_ENTITY_NBSP, "<rss>x&nbsp;y&#173;z</rss>",
         "<#rss >\n  \"x\xC2\xA0y\xC2\xADz\"\n", "<#rss >\n  \"x\"\n  \" \" nbsp\n  \"y\"\n  \"-\"\n  \"z\"\n"},
    };
    for (const auto& c : cases) {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(c.fName) + (older ? ", older" : ", newest"));
            // The entity flags matter to the last row: it uses &nbsp; without declaring it, which
            // is an error in a parser not told to know that name.
            XMLParse parse(TOVA_CHARSET_UTF_8, c.fKey, c.fEntities);
            // The two rules are separate switches of the parser's class, set together here and
            // before Started().
            parse.fClass.fUnknownNamesDropped = older;
            parse.fClass.fTextItemsApart = older;
            ASSERT_TRUE(parse.Started());
            EXPECT_EQ(parse.Parse(c.fText), TOVA_E_EOF);
            EXPECT_EQ(parse.Dump(), older ? c.fOlder : c.fNewest);
        }
    }
}

// The BREK08-2nd handsets read the predefined names in any case: "&AMP;" in
// a feed is an ampersand there, and an undeclared name on the newest.
TEST_F(FeedNamesTest, TheOlderRulesReadThePredefinedNamesInAnyCase)
{
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older" : "newest");
        XMLParse parse(TOVA_CHARSET_UTF_8, 8);
        parse.fFormatterClass.fNamesAnyCase = older;
        ASSERT_TRUE(parse.Started());
        // Under the older rules &AMP; gives "&", &Lt; gives "<" and &#x41; is 65, the letter A, so
        // the text is "a&b<A". It stays one item because fTextItemsApart is not set here. Under
        // the newest rules the parse fails, so no tree is compared.
        EXPECT_EQ(parse.Parse("<rss>a&AMP;b&Lt;&#x41;</rss>"), older ? TOVA_E_EOF : TOVA_E_GENERIC);
        if (older) {
            EXPECT_EQ(parse.Dump(), "<#rss >\n  \"a&b<A\"\n");
        }
    }
}
