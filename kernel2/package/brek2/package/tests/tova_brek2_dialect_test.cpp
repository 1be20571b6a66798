// The operator dialects: which elements and attributes each accepts, how
// attribute values are checked and rewritten, the defaults an element gets,
// numeric references and the restricted style table.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "package/brek2/package/tova_brek2_dialect.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace {

using namespace tova2;

// Gives the length in the type the lookups take. The string must not be null, so rows with an
// optional string test for that before calling it.
int32_t N(const char* s) { return int32_t(std::char_traits<char>::length(s)); }

TEST(Tova2Brek2Dialect, VocabulariesAcceptTheirElementsAndAttributes)
{
    struct Row {
        int32_t fDialect;
        const char* fElement;
        const char* fAttr;  // nil: the element alone
        bool fKnown;
    };
    // Element and attribute names match regardless of case. The same name can be known in one
    // dialect and unknown in another: "telbook" on a link exists in 0 but not in 2, "style" on a
    // link in 1 but not in 0, and "span" in 1 but not in 0.
    const Row rows[] = {
        {0, "A", nullptr, true},       {0, "a", "TELBOOK", true},   {0, "a", "foo", false},
        {0, "a", "style", false},      {1, "a", "style", true},     {2, "a", "telbook", false},
        {2, "a", "href", true},        {0, "plaintext", nullptr, true}, {1, "plaintext", nullptr, false},
        {1, "span", nullptr, true},    {0, "span", nullptr, false}, {2, "marquee", "behavior", true},
        {2, "table", nullptr, false},  {0, "textarea", "nxstyle", true}, {1, "textarea", "nxstyle", false},
        {0, "blink", "style", false},
    };
    for (const Row& r : rows) {
        const TBrek2DialectElement* e =
            TBrek2Dialect_FindElement(TBrowser_BREK2_Dialect(r.fDialect), r.fElement, N(r.fElement));
        const bool known = r.fAttr ? TBrek2DialectElement_FindAttr(e, r.fAttr, N(r.fAttr)) != nullptr : e != nullptr;
        EXPECT_EQ(known, r.fKnown) << r.fDialect << " " << r.fElement << " " << (r.fAttr ? r.fAttr : "");
    }
    EXPECT_EQ(TBrowser_BREK2_DialectOfType(11), TOVA_BREK2_DIALECT_NXXHTML);
    EXPECT_EQ(TBrowser_BREK2_DialectOfType(10005), TOVA_BREK2_DIALECT_NXMHTML);
    EXPECT_EQ(TBrowser_BREK2_DialectOfType(0), TOVA_BREK2_DIALECT_NXHTML);
}

TEST(Tova2Brek2Dialect, SchemaLookupsKeepToTheDialect)
{
    TXXMLSchema schema;
    TXXMLSchema_Init(&schema);
    // The dialects have to be registered before they can be found or selected. The bare schema
    // further down shows what happens without this step.
    ASSERT_TRUE(TBrowser_BREK2_RegisterDialects(&schema));
    TXXMLSchemaEntry* entry = nullptr;
    ASSERT_TRUE(TXXMLSchema_Find(&schema, TOVA_XXMLSCHEMA_FIND_LANGUAGE, TBrowser_BREK2_DialectLanguage(2), 0, &entry));
    EXPECT_STREQ(entry->fLanguage->fName, "nxMHTML");
    EXPECT_EQ(TBrowser_BREK2_DialectLanguage(3), nullptr);
    struct Pick {
        int32_t fType;
        const char* fName;
    };
    // A type without a dialect of its own gets nxHTML: 10001 is answered like 0.
    for (const Pick& p : {Pick{11, "nxXHTML"}, Pick{10005, "nxMHTML"}, Pick{0, "nxHTML"}, Pick{10001, "nxHTML"}}) {
        const TXXMLSchemaEntry* picked = TBrowser_BREK2_SelectDialect(&schema, p.fType);
        ASSERT_NE(picked, nullptr);
        EXPECT_STREQ(picked->fLanguage->fName, p.fName) << p.fType;
    }
    TXXMLSchema bare;
    TXXMLSchema_Init(&bare);
    // Has to be in place before the next call, which is expected to raise an assertion as well as
    // return null.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TBrowser_BREK2_SelectDialect(&bare, 0), nullptr);
    EXPECT_TRUE(asserts.Saw("registered"));
    EXPECT_EQ(TBrowser_BREK2_DialectLanguage(-1), nullptr);
    // The entry still belongs to dialect 2, found above. Its lookup knows "div" but not "table",
    // an element that exists in HTML but is outside this dialect.
    EXPECT_NE(entry->fElementLookup("div", 3), nullptr);
    EXPECT_EQ(entry->fElementLookup("table", 5), nullptr);
    EXPECT_EQ(entry->fElementLookup("nosuch", 6), nullptr);

    // The attribute lookup takes an element's ID and not its name, so the ID is fetched from the
    // general HTML table first.
    const tova2::TToken* a = HTMLSchema_ElementLookup("a", 1);
    ASSERT_NE(a, nullptr);
    const tova2::TToken* telbook = TBrowser_BREK2_DialectAttr(0, a->fID, "telbook", 7);
    ASSERT_NE(telbook, nullptr);
    EXPECT_EQ(telbook->fID, TOVA_BREK2_ATTR_TELBOOK);
    EXPECT_EQ(TBrowser_BREK2_DialectAttr(2, a->fID, "telbook", 7), nullptr);
    EXPECT_NE(TBrowser_BREK2_DialectAttr(2, a->fID, "HREF", 4), nullptr);
    EXPECT_EQ(TBrowser_BREK2_DialectAttr(0, a->fID, "onclick", 7), nullptr);
    EXPECT_NE(TBrowser_BREK2_DialectAttr(0, -1, "onclick", 7), nullptr) << "no element: any attribute";
    // Without a name the last argument is read as an attribute ID and not as a length: 151 finds
    // the entry whose ID is TOVA_BREK2_ATTR_NXSWF.
    EXPECT_EQ(TBrowser_BREK2_DialectAttr(0, -1, nullptr, 151)->fID, TOVA_BREK2_ATTR_NXSWF);
    struct Named {
        const char* fName;
        int32_t fID;
    };
    // These are the dialects' own attributes, found by name regardless of case. A name must match
    // as a whole: "nx" finds nothing although several names start with it.
    for (const Named& n : {Named{"nxstyle", 142}, Named{"CTI", 143}, Named{"nxChrg", 153}, Named{"ruv", 147},
                           Named{"dummy_base_url", -1}, Named{"nx", -1}}) {
        const tova2::TToken* t = TBrowser_BREK2_DialectAttribute(n.fName, N(n.fName));
        EXPECT_EQ(t ? t->fID : -1, n.fID) << n.fName;
    }
    // For ID 154 the entry's name is 14 characters long. 141, one below the ID of "nxstyle", has
    // no entry.
    EXPECT_EQ(TBrowser_BREK2_DialectAttributeByID(154)->fLength, 14);
    EXPECT_EQ(TBrowser_BREK2_DialectAttributeByID(141), nullptr);
}

TEST(Tova2Brek2Dialect, ChecksAndRewritesValuesByKind)
{
    struct Row {
        int32_t fDialect;
        const char* fElement;
        const char* fAttr;
        // A null value and an empty one are different cases: a form's action written without a
        // value is removed, while action="" is kept as it is.
        const char* fValue;  // nil: written without a value
        const char* fKept;   // nil: removed
    };
    // A signed font size is added to 3 and held within 1 to 7, so "+2" gives 5 and "-5" gives 1; a
    // plain 9 gives 7. Other numbers have limits of their own: a loop of 20 becomes 16, and an
    // image width of 150% becomes 100%, but hspace keeps its 200%. Zero is kept for the size of
    // "hr" and removed for its width. An access key is trimmed, so " # " becomes "#", while the
    // free text of "cti" keeps its blanks. A color needs six hex digits or a known name.
    const Row rows[] = {
        {0, "a", "href", "tel:0123", "tel:0123"},
        {0, "a", "accesskey", " # ", "#"},
        {0, "a", "accesskey", "ab", nullptr},
        {0, "a", "accesskey", "x", nullptr},
        {0, "a", "cti", " free text ", " free text "},
        {0, "base", "href", "MAILTO:a@b", nullptr},
        {0, "base", "href", "tel-av:1", nullptr},
        {0, "base", "href", "http://a/", "http://a/"},
        {0, "form", "action", nullptr, nullptr},
        {0, "form", "action", "", ""},
        {0, "img", "src", " ", nullptr},
        {0, "font", "size", "+2", "5"},
        {0, "font", "size", "9", "7"},
        {0, "font", "size", "-5", "1"},
        {0, "font", "size", "4px", nullptr},
        {0, "hr", "size", "0", "0"},
        {0, "hr", "size", "12px", "10"},
        {0, "hr", "width", "0", nullptr},
        {0, "hr", "width", "50%", "50%"},
        {0, "hr", "size", "5%", nullptr},
        {0, "img", "width", "150%", "100%"},
        {0, "img", "width", "150px", "150"},
        {0, "img", "width", "0", nullptr},
        {0, "img", "hspace", "200%", "200%"},
        {0, "li", "value", "0", "1"},
        {0, "li", "value", "x", ""},
        {0, "marquee", "loop", "20", "16"},
        {0, "table", "border", "thick", "1"},
        {0, "table", "border", "0", "0"},
        {0, "td", "colspan", "0", nullptr},
        {0, "td", "colspan", "+3", "3"},
        {0, "td", "width", "", ""},
        {0, "td", "width", "+", nullptr},
        {0, "td", "align", "CENTER", "CENTER"},
        {0, "td", "align", "justify", nullptr},
        {1, "style", "media", "print", "dummy"},
        {1, "style", "media", " ", "all"},
        {1, "style", "media", "Handheld", "Handheld"},
        {0, "body", "bgcolor", "#00ff7F", "#00ff7F"},
        {0, "body", "bgcolor", "#00ff7", nullptr},
        {0, "body", "bgcolor", "Red", "Red"},
        {0, "body", "bgcolor", "reddish", nullptr},
        {0, "a", "foo", "1", nullptr},
        {2, "a", "telbook", "1", nullptr},
    };
    for (const Row& r : rows) {
        TBrek2AttrVerdict v;
        TBrowser_BREK2_CheckAttribute(TBrowser_BREK2_Dialect(r.fDialect), r.fElement, N(r.fElement), r.fAttr,
                                      N(r.fAttr), r.fValue, r.fValue ? N(r.fValue) : 0, &v);
        const std::string what = std::string(r.fElement) + " " + r.fAttr + "=" + (r.fValue ? r.fValue : "(none)");
        ASSERT_EQ(v.fKeep != 0, r.fKept != nullptr) << what;
        if (r.fKept) {
            // The kept value is a pointer with a length, and the comparison uses that length
            // instead of expecting a terminating zero.
            EXPECT_EQ(std::string(v.fValue, size_t(v.fLength)), r.fKept) << what;
        }
    }
}

// The function is told which attributes an element already has and answers with a list of changes
// to make. It does not alter the element itself.
TEST(Tova2Brek2Dialect, ElementsGetTheirDefaults)
{
    struct Row {
        const char* fElement;
        uint32_t fPresent;
        std::string fChanges;
    };
    // An object with just one of width and height loses it and gets both at 100%. With both
    // present, or with "declare", it is left alone. "hr" gets its black color when "noshade" is
    // there and no color is given.
    const Row rows[] = {
        {"hr", TOVA_BREK2_HAS_NOSHADE, "color=black;"},
        {"hr", TOVA_BREK2_HAS_NOSHADE | TOVA_BREK2_HAS_COLOR, ""},
        {"hr", 0, ""},
        {"marquee", 0, "loop=16;"},
        {"object", TOVA_BREK2_HAS_WIDTH, "-width;width=100%;height=100%;"},
        {"object", TOVA_BREK2_HAS_HEIGHT, "-height;width=100%;height=100%;"},
        {"object", 0, "width=100%;height=100%;"},
        {"object", TOVA_BREK2_HAS_WIDTH | TOVA_BREK2_HAS_HEIGHT, ""},
        {"object", TOVA_BREK2_HAS_DECLARE | TOVA_BREK2_HAS_WIDTH, ""},
        {"style", 0, "media=all;"},
        {"p", 0, ""},
    };
    for (const Row& r : rows) {
        // Three places are what the longest answer here needs: the removal of the one size given
        // and the two new sizes.
        TBrek2AttrDefault out[3];
        const int32_t n = TBrowser_BREK2_ElementDefaults(r.fElement, N(r.fElement), r.fPresent, out);
        std::string changes;
        // A change without a value means that the attribute is removed. It is written with a
        // leading minus, so "-width;width=100%;" also checks that the removal comes before the new
        // value.
        for (int32_t i = 0; i < n; ++i)
            changes += out[i].fValue ? std::string(out[i].fName) + "=" + out[i].fValue + ";"
                                     : std::string("-") + out[i].fName + ";";
        EXPECT_EQ(changes, r.fChanges) << r.fElement << " " << r.fPresent;
    }
}

TEST(Tova2Brek2Dialect, NumericReferencesInShiftJISAndOtherPages)
{
    struct Row {
        const char* fName;
        int32_t fCharSet;
        int32_t fResult;
        // Compared as one number in both forms: the two bytes with the first one on top, or the
        // code point as it is.
        uint32_t fValue;  // the two bytes, or the code point
    };
    // In character set 1 a decimal reference is taken as a two-byte code: 63647 is 0xF89F and
    // comes out unchanged. 63921, which is 0xF9B1, is replaced by 0x8140, the full-width blank in
    // Shift JIS. Character set 30 gets the code point 0x3000, the same blank in Unicode. 255,
    // hexadecimal references and names are not handled here and give 0.
    const Row rows[] = {
        {"#63647", 1, 1, 0xF89F}, {"#63921", 1, 1, 0x8140}, {"#63996", 1, 1, 0x8140}, {"#63871", 1, 1, 0x8140},
        {"#63647", 30, 2, 0x3000}, {"#63921", 30, 2, 0x3000}, {"#255", 1, 0, 0},      {"#x3000", 30, 0, 0},
        {"amp", 1, 0, 0},
    };
    for (const Row& r : rows) {
        uint8_t bytes[2] = {0, 0};
        uint32_t code = 0;
        ASSERT_EQ(TBrowser_BREK2_CharRef(r.fName, N(r.fName), r.fCharSet, bytes, &code), r.fResult) << r.fName;
        // Result 1 fills the bytes and result 2 the code point. With result 0 the code is compared
        // with the zero it was started with, so an unhandled reference must leave it alone.
        const uint32_t got = r.fResult == 1 ? uint32_t(bytes[0] << 8 | bytes[1]) : code;
        EXPECT_EQ(got, r.fValue) << r.fName;
    }
}

// The restrictions belong to the attribute mode. Mode 1, a style sheet, accepts the same
// properties and values without them, which the checks after the table confirm.
TEST(Tova2Brek2Dialect, StyleAttributesKeepToTheRestrictedTable)
{
    constexpr int32_t kAttr = TOVA_BREK2_STYLE_MODE_ATTRIBUTE;
    EXPECT_TRUE(TBrowser_BREK2_StyleProperty(kAttr, "color", 5));
    EXPECT_FALSE(TBrowser_BREK2_StyleProperty(kAttr, "position", 8));
    EXPECT_TRUE(TBrowser_BREK2_StyleProperty(1, "position", 8)) << "a style sheet keeps every property";
    struct Row {
        const char* fElement;
        const char* fProperty;
        const char* fKeyword;
        // Describes a value that is not a plain keyword, such as transparent, inherit or blink.
        // The keyword is null in those rows.
        uint32_t fFlags;
        bool fAccepted;
    };
    // Acceptance depends on element, property and value together. "middle" is a valid
    // vertical-align for "span" but not for "div", and "center" is a valid text-align for "div"
    // but not for "span". A missing keyword without flags is fine for margin-left and refused for
    // font-size.
    const Row rows[] = {
        {"span", "color", "red", 0, true},
        {"span", "color", nullptr, TOVA_BREK2_STYLE_TRANSPARENT, false},
        {"span", "color", nullptr, TOVA_BREK2_STYLE_INHERIT, false},
        {"span", "vertical-align", "middle", 0, true},
        {"div", "vertical-align", "middle", 0, false},
        {"div", "text-align", "Center", 0, true},
        {"span", "text-align", "center", 0, false},
        {"div", "font-size", "larger", 0, true},
        {"div", "font-size", "x-large", 0, true},
        {"div", "font-size", nullptr, 0, false},
        {"div", "text-decoration", nullptr, TOVA_BREK2_STYLE_BLINK, true},
        {"div", "text-decoration", "underline", 0, false},
        {"img", "margin-left", nullptr, 0, true},
        {"img", "margin-left", nullptr, TOVA_BREK2_STYLE_KIND4, false},
        {"td", "vertical-align", "baseline", 0, true},
        {"a", "vertical-align", "baseline", 0, false},
        {"li", "list-style-type", "upper-alpha", 0, true},
        {"ul", "list-style-type", "decimal", 0, false},
        {"hr", "border-top-style", "solid", 0, true},
        {"hr", "border-top-style", "dotted", 0, false},
        {"h3", "clear", "both", 0, true},
        {"em", "color", "red", 0, false},
        {"body", "color", "red", 0, true},
        {"body", "clear", "both", 0, false},
    };
    for (const Row& r : rows) {
        const TBrek2StyleValue value{r.fKeyword, r.fKeyword ? N(r.fKeyword) : 0, r.fFlags};
        EXPECT_EQ(TBrowser_BREK2_StyleDeclaration(kAttr, r.fElement, N(r.fElement), r.fProperty, N(r.fProperty),
                                                  &value) != 0,
                  r.fAccepted)
            << r.fElement << " " << r.fProperty;
    }
    // The keyword, the property and the element would each be turned down in attribute mode; "em"
    // does not even take a red color there. In mode 1 the declaration is accepted all the same.
    const TBrek2StyleValue bad{"dotted", 6, 0};
    EXPECT_TRUE(TBrowser_BREK2_StyleDeclaration(1, "em", 2, "position", 8, &bad));
    EXPECT_TRUE(TBrowser_BREK2_StyleInputFormat("*<ja:hk>", 8));
    EXPECT_FALSE(TBrowser_BREK2_StyleInputFormat("*<ja:x>", 7));
    // In attribute mode the set 0x7 given with 0x4 comes out as 0x4. In mode 1 the first argument
    // is returned as it is.
    EXPECT_EQ(TBrowser_BREK2_StyleTextDecoration(kAttr, 0x7, 0x4), 0x4u);
    EXPECT_EQ(TBrowser_BREK2_StyleTextDecoration(1, 0x7, 0x4), 0x7u);
    // The top byte becomes 0xf0 for the body element and for a "p" with a third argument of 2, so
    // 0x00ff0000 turns into 0xf0ff0000. The same "p" with 1 keeps its color.
    EXPECT_EQ(TBrowser_BREK2_StyleMarkColor("BODY", 4, 0, 0x00ff0000u), 0xf0ff0000u);
    EXPECT_EQ(TBrowser_BREK2_StyleMarkColor("p", 1, 2, 0x00ff0000u), 0xf0ff0000u);
    EXPECT_EQ(TBrowser_BREK2_StyleMarkColor("p", 1, 1, 0x00ff0000u), 0x00ff0000u);
    // Modes 2 and 4 behave alike: they accept the name "a" in either case and rule 0, and refuse
    // "p" and rule 1. Mode 3 accepts what they refuse.
    for (const int32_t mode : {2, 4}) {
        EXPECT_TRUE(TBrowser_BREK2_StyleName(mode, "A", 1));
        EXPECT_FALSE(TBrowser_BREK2_StyleName(mode, "p", 1));
        EXPECT_TRUE(TBrowser_BREK2_StyleRule(mode, 0));
        EXPECT_FALSE(TBrowser_BREK2_StyleRule(mode, 1));
    }
    EXPECT_TRUE(TBrowser_BREK2_StyleName(3, "p", 1));
    EXPECT_TRUE(TBrowser_BREK2_StyleRule(3, 1));
}

// Fixture for filtering attributes of an element in a page outline. Element builds one from name
// and value pairs, and Attrs gives its attribute list back as text for comparison.
class Tova2Brek2FilterTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The outline keeps a pointer to the fixture's tab width, so it is set before the setup,
        // and the value has to live as long as the outline.
        fOutline.fTabWidth = &fTabWidth;
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
    }
    void TearDown() override
    {
        TPageOutline_Teardown(&fOutline);
        Tova2MemoryTest::TearDown();
    }
    // An element with "name=value" attributes (value "-": written without one).
    // Its text form shows a removed attribute's slot as ` = ""`.
    tova_pix Element(const char* name, std::initializer_list<std::pair<const char*, const char*>> attrs)
    {
        TAttrName n;
        EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, HTMLElement_LookupName(name, N(name))));
        const tova_pix item = TPageOutline_MakeElement(&fOutline, &n, tova_pix_nil, -1);
        for (const auto& [attr, value] : attrs) {
            TAttrName a;
            // A name in the HTML table is stored by its entry, and another one such as "foo" is
            // stored as text in the anonymous language. The filter thus meets both kinds of name.
            const tova2::TToken* known = HTMLAttr_LookupName(attr, N(attr));
            EXPECT_TRUE(known ? TAttrName_InitKnown(&a, cTova_LangHTML, known)
                              : TAttrName_InitText(&a, cTova_LangAnonymous, attr, N(attr)));
            const bool bare = std::string(value) == "-";
            EXPECT_TRUE(TOutlineItem_SetAttr(&fOutline, item, &a, bare ? nullptr : value, bare ? 0 : N(value), tova_false));
            TAttrName_Tidy(&a);
        }
        return item;
    }
    std::string Attrs(tova_pix item)
    {
        TString s = TOutlineItem_AttrText(&fOutline, TPageOutline_AttrListOf(&fOutline, item));
        // The text is copied by its length while the handle is locked. After that the handle is
        // unlocked and freed, since this function owns it.
        std::string out(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)), size_t(TString_Length(s)));
        tova2::tova_std_vhandle_unlock(s);
        tova2::tova_std_vhandle_free(s);
        return out;
    }
    int32_t fTabWidth = 8;
    TPageOutline fOutline{};
};

TEST_F(Tova2Brek2FilterTest, FiltersTheAttributesOfACompletedElement)
{
    // The debug text may already hold earlier output, so its length is noted and the search for
    // "face" starts from there.
    const size_t logged = TovaDebugText().size();
    // One attribute for each outcome: "+2" is rewritten to 5, "face" is dropped, and the color is
    // kept without its blanks. The dropped one leaves an empty slot, so the others keep their
    // places in the list.
    const tova_pix font = Element("font", {{"size", "+2"}, {"face", "serif"}, {"color", " red "}});
    ASSERT_TRUE(TBrowser_BREK2_FilterAttributes(&fOutline, font, 0, "font", 4));
    EXPECT_EQ(Attrs(font), "size = \"5\"  = \"\" color = \"red\" ");
    EXPECT_NE(TovaDebugText().find("face", logged), std::string::npos) << "the dropped attribute is logged";

    // In dialect 2 "telbook" goes the same way as the unknown "foo", which leaves two empty slots
    // behind the link's address.
    const tova_pix a = Element("a", {{"href", "tel:012"}, {"telbook", "x"}, {"foo", "1"}});
    ASSERT_TRUE(TBrowser_BREK2_FilterAttributes(&fOutline, a, 2, "a", 1));
    EXPECT_EQ(Attrs(a), "href = \"tel:012\"  = \"\"  = \"\" ");

    // The default color is added at the end, after the attributes that were kept. "noshade" has no
    // value and appears with an empty one in the text form.
    const tova_pix hr = Element("hr", {{"noshade", "-"}, {"size", "0"}});
    ASSERT_TRUE(TBrowser_BREK2_FilterAttributes(&fOutline, hr, 0, "hr", 2));
    EXPECT_EQ(Attrs(hr), "noshade = \"\" size = \"0\" color = \"black\" ");

    // A loop that was given keeps its value; the default of 16 is meant for a marquee without one.
    const tova_pix marquee = Element("marquee", {{"loop", "3"}});
    ASSERT_TRUE(TBrowser_BREK2_FilterAttributes(&fOutline, marquee, 0, "marquee", 7));
    EXPECT_EQ(Attrs(marquee), "loop = \"3\" ");

    // The lone width is removed first, which leaves its slot empty, and the new width and height
    // are added behind "data". The given 50% therefore does not survive, valid as it is.
    const tova_pix object = Element("object", {{"width", "50%"}, {"data", "a.swf"}});
    ASSERT_TRUE(TBrowser_BREK2_FilterAttributes(&fOutline, object, 0, "object", 6));
    EXPECT_EQ(Attrs(object), " = \"\" data = \"a.swf\" width = \"100%\" height = \"100%\" ");
}

TEST_F(Tova2Brek2FilterTest, RunningOutOfMemoryLeavesTheElementWhole)
{
    Tova2FailEachAllocation(
        [&] {
            // The element is built anew for every attempt, so a filtering that was broken off
            // cannot affect the next one. The width of 150% makes sure that there is a value to
            // rewrite, and the lambda tells whether the filter came through.
            const tova_pix img = Element("img", {{"width", "150%"}, {"src", "a.gif"}, {"border", "1"}});
            return TBrowser_BREK2_FilterAttributes(&fOutline, img, 0, "img", 3) != 0;
        },
        [&] {});
}

// Checks the second way into the same rules: here the attributes are filtered in the parser's
// collector, before there is an element in an outline.
TEST_F(Tova2Brek2FilterTest, FiltersWhatTheParserCollects)
{
    TXXMLSchemaEntry html;
    TXXMLSchema_InitHTMLEntry(&html);
    auto parser = std::make_unique<TTextHTMLParser>();
    const TFixedString url = FixedString_NewCS("http://a/");
    // The filter call below names no dialect. The content has type 0, which
    // TBrowser_BREK2_DialectOfType assigns to nxHTML.
    parser->fContent = TBrowserContent_NewForURL(nullptr, url, 0, 0);
    TFixedString_Delete(url);
    struct Row {
        const char* fElement;
        std::vector<std::pair<const char*, const char*>> fAttrs;
        std::string fKept;
    };
    // Values are normalised as in the outline: "0150px" becomes 150 and the empty image source is
    // dropped. Defaults apply here as well, even to a marquee without attributes, and the object's
    // single height of 9 gives way to 100% for both sizes.
    const Row rows[] = {
        {"font", {{"size", "+2"}, {"face", "x"}, {"color", " #00FF00 "}}, "size=5 color=#00FF00 "},
        {"img", {{"width", "0150px"}, {"height", "150%"}, {"src", ""}}, "width=150 height=100% "},
        {"marquee", {{"loop", "20"}}, "loop=16 "},
        {"marquee", {}, "loop=16 "},
        {"hr", {{"noshade", nullptr}}, "noshade color=black "},
        {"object", {{"height", "9"}}, "width=100% height=100% "},
        {"input", {{"accesskey", "#"}, {"type", "Text"}, {"nxstyle", "2"}}, "accesskey=# type=Text nxstyle=2 "},
    };
    for (const Row& r : rows) {
        TAttrCollector attrs;
        TAttrCollector_Init(&attrs, nullptr, &html, parser.get());
        for (const auto& [name, value] : r.fAttrs)
            ASSERT_GE(TAttrCollector_Add(&attrs, name, N(name), value, value ? N(value) : 0), 0);
        const TElementInfo* info = HTMLElementInfo_Find(r.fElement, N(r.fElement));
        ASSERT_NE(info, nullptr);
        TBrowser_BREK2_AttributeFilter(parser.get(), info, &attrs);
        std::string kept;
        for (int32_t i = 0; i < attrs.fCount; ++i) {
            const TAttrCollectorEntry& e = attrs.fEntries[i];
            // A removed attribute keeps its entry in the array with an unset name, so such entries
            // have to be skipped when reading the result.
            if (!TAttrName_IsSet(&e.fName)) continue;
            const tova2::TToken* t = TAttrName_Entry(&e.fName);
            std::string name;
            if (t) {
                name = std::string(t->fName, size_t(t->fLength));
            } else {
                const char* text = nullptr;
                int32_t n = 0;
                // The text belongs to the attribute name and may be read only while it is locked,
                // so it is copied before the unlock.
                if (TAttrName_LockText(&e.fName, &text, &n)) name.assign(text, size_t(n)), TAttrName_UnlockText(&e.fName);
            }
            // Names from the token tables may be spelled in another case than the rows use, so
            // they are compared in lower case.
            for (char& c : name) c = char(std::tolower(uint8_t(c)));
            kept += name + (e.fValue ? "=" + std::string(e.fValue, size_t(e.fLength)) : "") + " ";
        }
        EXPECT_EQ(kept, r.fKept) << r.fElement;
        TAttrCollector_Clear(&attrs, tova_false);
    }
    // The content was created by this test and deleting the parser is not relied on to release it,
    // so it is released while the parser can still be asked for it.
    TContent_Release(parser->fContent);
}

// When the size stop is set, finishing takes back that flag and does nothing else. The in-body
// flag and the inclusion must be left as they were.
TEST(Tova2Brek2Parser, ADocumentStoppedByThePageLimitEndsWhereItIs)
{
    auto parser = std::make_unique<TTextHTMLParser>();
    parser->fFlag = TOVA_BREK2_PARSER_SIZE_STOP | TOVA_HTML_PARSER_FLAG_INBODY;
    // 7 is an arbitrary mark that refers to no real inclusion. If it is still there afterwards,
    // the finish has not worked on the parser's state.
    parser->fInclusion = tova_pix(7);
    TBrowser_BREK2_ParserFinish(parser.get());
    EXPECT_EQ(parser->fFlag, uint32_t(TOVA_HTML_PARSER_FLAG_INBODY));
    EXPECT_EQ(parser->fInclusion, tova_pix(7)) << "the standard finish did not run";
}

}  // namespace
