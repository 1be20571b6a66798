// Markup-language schema and content-parser dispatch.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_contentparser.h"

namespace {

// Checks how the built-in schema maps namespaces, public ids and names to markup languages, and
// how the content-parser calls behave with and without class procedures. The fixture links three
// objects by address: the parser points to the class, and the class is given the schema. A test
// can therefore change the schema or set a procedure in the class after SetUp, and the parser sees
// it on the next call. The class starts with no procedures, so the fallbacks show first and a test
// adds just the one it needs.
class SchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The schema has to be initialised before the built-ins are registered in it.
        TxxMLSchema_Initialize(&schema);
        ASSERT_TRUE(TxxMLSchema_RegisterBuiltins(&schema));
        TContentParserClass_Init(&cls, nullptr, nullptr, nullptr, &schema, nullptr);
        parser.fClass = &cls;
    }
    TxxMLSchema schema{};
    TContentParserClass cls{};
    TContentParser parser{};
};

TEST_F(SchemaTest, NamespacesAndPublicIdsSelectTheLanguage)
{
    struct Case {
        const char* name;
        std::string text;
        bool by_namespace;
        bool claimed;
        int32_t ml;
    };
    // The same RSS 0.91 text appears twice, claimed as a public id and refused as a namespace, so
    // the two kinds are looked up apart. The row with "RSS" in capitals differs from the first one
    // in case alone and is not claimed.
    const std::vector<Case> cases = {
        {"RSS 1.0 namespace", "http://purl.org/rss/1.0/", true, true, TOVA_xxML_RSS},
        {"RSS 0.90 namespace", "http://my.netscape.com/rdf/simple/0.9/", true, true, TOVA_xxML_RSS},
        {"RSS 0.91 public id", "-//Netscape Communications//DTD RSS 0.91//EN", false, true, TOVA_xxML_RSS},
        {"XHTML namespace", "http://www.w3.org/1999/xhtml", true, true, TOVA_xxML_XHTML},
        {"RDF namespace", "http://www.w3.org/1999/02/22-rdf-syntax-ns#", true, true, TOVA_xxML_RDF},
        {"Atom namespace", "http://purl.org/atom/ns#", true, true, TOVA_xxML_ATOM},
        {"SVG has no registered language", "http://www.w3.org/2000/svg", true, false, TOVA_xxML_UNKNOWN},
        {"namespace texts compare exactly", "http://purl.org/RSS/1.0/", true, false, TOVA_xxML_UNKNOWN},
        {"a public id is no namespace", "-//Netscape Communications//DTD RSS 0.91//EN", true, false,
         TOVA_xxML_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TxxMLInfo* info = nullptr;
        EXPECT_EQ(TContentParser_DetectML(&parser, c.text.data(), int32_t(c.text.size()), c.by_namespace, &info) != 0,
                  c.claimed);
        // A text that no entry claims still yields a record, the one for TOVA_xxML_UNKNOWN, so
        // callers get a non-null info either way.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->fxxMLID, c.ml);
    }
    // The RSS record points to the entry registered last for it, the RSS 0.91 one.
    ASSERT_NE(TContentParser_MLInfo(&parser, TOVA_xxML_RSS)->fEntry, nullptr);
    EXPECT_EQ(TContentParser_MLInfo(&parser, TOVA_xxML_RSS)->fEntry->fKey, 8);
    // A language can have a record without any entry registered for it.
    EXPECT_EQ(TContentParser_MLInfo(&parser, TOVA_xxML_META)->fEntry, nullptr);
    // An id of -1 still gives a record that can be read, not null.
    EXPECT_EQ(TContentParser_MLInfo(&parser, -1)->fFlag, 0x3u);
}

TEST_F(SchemaTest, KeysReplaceTheirEntryAndTheThirtyThirdIsRefused)
{
    const int32_t registered = schema.fEntryCount;
    EXPECT_EQ(registered, 11);
    TxxMLSchemaEntry entry;
    // Key 6 is already taken by a built-in, so this registration changes that entry's language to
    // 15 and leaves the count at 11.
    TxxMLSchemaEntry_Init(&entry, 6, 15, nullptr, nullptr, nullptr, nullptr);
    const TxxMLSchemaEntry* stored = TxxMLSchema_RegisterEntry(&schema, &entry);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->fMLID, 15);
    EXPECT_EQ(schema.fEntryCount, registered);
    EXPECT_EQ(TxxMLSchema_FindEntry(&schema, nullptr, 6, TOVA_xxMLSCHEMA_FIND_KEY), stored);
    // A key that is not found gives the schema's own entry and not null, so a null test would not
    // detect a miss.
    EXPECT_EQ(TxxMLSchema_FindEntry(&schema, nullptr, -1, TOVA_xxMLSCHEMA_FIND_KEY), &schema.fOwnEntry);

    // The loop fills the table whatever its size. With room for 32 entries, as the test's name has
    // it, 21 are added to the 11 built-ins under keys 100 to 120.
    for (int32_t key = 100; schema.fEntryCount < TOVA_xxMLSCHEMA_MAX_ENTRIES; ++key) {
        TxxMLSchemaEntry_Init(&entry, key, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(TxxMLSchema_RegisterEntry(&schema, &entry), nullptr);
    }
    TxxMLSchemaEntry_Init(&entry, 999, 20, nullptr, nullptr, nullptr, nullptr);
    // A new key in a full table is refused with null.
    EXPECT_EQ(TxxMLSchema_RegisterEntry(&schema, &entry), nullptr);
    TxxMLSchemaEntry_Init(&entry, 100, 21, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(TxxMLSchema_RegisterEntry(&schema, &entry), nullptr);  // a known key still replaces
}

// The start-up registration gives the browser's schema the HTML names.
TEST_F(SchemaTest, BuiltinsKnowTheHTMLNames)
{
    struct Case {
        const char* name;
        bool element;
        bool known;
    };
    // "TABLE" shows that element names are found regardless of case. "blink" is known as an
    // element and unknown as an attribute, so the flag selects the set of names searched.
    const Case cases[] = {
        {"blink", true, true},
        {"TABLE", true, true},
        {"blinkx", true, false},
        {"href", false, true},
        {"nxstyle", false, false},  // the dialect's attributes are not in the table
        {"blink", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TxxMLSchema_FindName(&schema, c.name, int32_t(strlen(c.name)), c.element) != nullptr, c.known);
    }
    const TxxMLInfo* html = TContentParser_MLInfo(&parser, TOVA_xxML_HTML);
    const TxxMLInfo* xhtml = TContentParser_MLInfo(&parser, TOVA_xxML_XHTML);
    // The HTML and XHTML records differ in the lowest flag bit.
    EXPECT_EQ(html->fFlag, 0x9u);
    EXPECT_EQ(xhtml->fFlag, 0x8u);
    ASSERT_NE(html->fEntry, nullptr);
    EXPECT_EQ(html->fEntry->fKey, 0);
    EXPECT_EQ(xhtml->fEntry->fKey, 1);
    // Element names by record come back as their table names.
    const void* td = TContentParser_ElementInfo(&parser, html, "TD", 2);
    ASSERT_NE(td, nullptr);
    const char* text = nullptr;
    int32_t length = 0;
    // The procedure takes the element record itself as the name value, hence the cast.
    ASSERT_TRUE(html->fElementText(html, reinterpret_cast<TxxMLNameValue>(td), &text, &length));
    // The string is built from the returned length, so the check does not rely on a terminating
    // zero. The lookup was made with "TD" and the table's own "td" comes back.
    EXPECT_EQ(std::string(text, size_t(length)), "td");
    EXPECT_EQ(TContentParser_ElementInfo(&parser, html, "blinkx", 6), nullptr);
}

TEST_F(SchemaTest, MissingProceduresGiveTheirFallbacks)
{
    // Starting at 1 shows that the failed creation below really sets the item to nil and does not
    // just leave it alone.
    tova_pix item = 1;
    EXPECT_EQ(TContentParser_Progress(&parser), 0);
    EXPECT_EQ(TContentParser_Rewind(&parser), TOVA_E_GENERIC);
    EXPECT_EQ(TContentParser_BeginRange(&parser, tova_pix_nil, 0), TOVA_E_GENERIC);
    // "p" is a valid name, so this error comes from the missing procedure.
    EXPECT_EQ(TContentParser_CreateElement(&parser, "p", 1, 0, &item), TOVA_E_INVAL);
    EXPECT_EQ(item, tova_pix_nil);
    // The stub accepts whatever it is given, so a TOVA_E_INVAL in the loop below must come from
    // the name check made before the procedure is called.
    cls.fCreateElement = [](TContentParser*, const char*, int32_t, uint32_t, tova_pix* out) {
        *out = 7;
        return int32_t(TOVA_E_OK);
    };
    struct Case {
        std::string name;
        int32_t result;
    };
    // A colon, an underscore or a byte above ASCII may begin a name; a digit, a hyphen or an empty
    // name is refused.
    for (const Case& c : std::vector<Case>{{"p", TOVA_E_OK}, {":x", TOVA_E_OK}, {"_x", TOVA_E_OK},
                                           {"\xC3\xA9", TOVA_E_OK}, {"1p", TOVA_E_INVAL}, {"-p", TOVA_E_INVAL},
                                           {"", TOVA_E_INVAL}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TContentParser_CreateElement(&parser, c.name.data(), int32_t(c.name.size()), 0, &item), c.result);
    }
}

TEST_F(SchemaTest, ParsingCountsConsumedSourceBeyondTheInternalStart)
{
    TPageOutline outline{};
    // The character set starts as -1 so that the value taken over from the parser's state can be
    // seen after the parse.
    outline.fCharSet = -1;
    parser.fOutline = &outline;
    int32_t pref = 0;
    TCharSetState_Initialize(&pref, &parser.fCharSetState);
    TCharSetState_SetCharSet(&parser.fCharSetState, TOVA_CHARSET_SHIFT_JIS);
    int32_t consumed = 0;
    // Without a parse procedure the call fails and sets consumed to -1, replacing the 0 it held.
    EXPECT_EQ(TContentParser_Parse(&parser, "abc", 3, "abc", 1, 0, &consumed), TOVA_E_GENERIC);
    EXPECT_EQ(consumed, -1);
    cls.fParse = [](TContentParser* self, const char* data, int32_t length, int32_t, tova_bool, int32_t* out) {
        *out = length;
        // During a parse the offset counts from the internal start. That start is data + 2 and
        // stands for 100, so data + 4 gives 102.
        EXPECT_EQ(TContentParser_SourceOffset(self, data + 4), self->fExternalParsingContents ? -1 : 102);
        return int32_t(TOVA_E_OK);
    };
    outline.fSourceOffset = 100;
    const char text[] = "..abcd";
    EXPECT_EQ(TContentParser_Parse(&parser, text, 6, text + 2, 1, 0, &consumed), TOVA_E_OK);
    // The stub consumes 6 bytes, of which the 2 before the internal start are not counted: 100 + 6
    // - 2 = 104.
    EXPECT_EQ(outline.fSourceOffset, 104);
    EXPECT_EQ(outline.fCharSet, TOVA_CHARSET_SHIFT_JIS);
    EXPECT_TRUE(outline.fFlag & TOVA_OUTLINE_DOCTREEREADY);
    parser.fExternalParsingContents = 1;  // text written by a script moves no source position
    EXPECT_EQ(TContentParser_SourceOffset(&parser, text + 3), -1);
    EXPECT_EQ(TContentParser_Parse(&parser, text, 6, text, 1, 0, &consumed), TOVA_E_OK);
    // The start was the beginning of the text this time, so counting it would have moved the
    // offset by 6 to 110.
    EXPECT_EQ(outline.fSourceOffset, 104);
}

}  // namespace
