// Rule lookup and cascade over a small document tree: order, states, the style
// attribute, importance, first-child and lang, the lookup context's locking.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/css/tova_csstext.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tests/tova_outline_fixture.h"

namespace {

using Attrs = std::initializer_list<std::pair<const char*, const char*>>;

// A made text as a string, "(nil)" for none; the text is freed.
std::string Taken(TString text)
{
    if (!text) return "(nil)";
    // The characters are copied while the block is locked. The handle is freed at the end, so a
    // caller must not use it again.
    std::string s(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return s;
}

// Holds one document tree and one parser with its dictionary. A test builds elements with El,
// reads rules with Sheet, collects what applies to an element with Result and then walks that
// result with ApplyColor. Rows of a table share the tree, while restarting the parser is what
// drops the rules of the row before.
class CSSLookupTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        // The base class comes first here and last in TearDown, so that everything in between is
        // made and released while its tank exists.
        TovaTankTest::SetUp();
        FixedString_Initialize();
        fRoot = OpenBuiltinOutline(&fSchema, &fEnv, &fTree);
        ASSERT_NE(fRoot, tova_pix_nil);
        TCSSParserClass_InitializeForDepot(&fClass, nullptr);
        fOwner.fMediaTypes = 1u << 7;  // screen
        // Derived from the media types, so it has to follow them.
        fOwner.fMediaGroups = CSSMedia_GroupsOfTypes(fOwner.fMediaTypes);
        fOwner.fOwnParser = &fParser;
        // The parser is given both the class and the owner, which are filled in before this.
        ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fClass, &fOwner));
        // Tests start in strict mode, where names keep their case; those about quirks mode switch
        // it themselves.
        TCSSParser_SelectLeniency(&fParser, tova_false);
    }
    // Releases in the reverse order: the parser, then the tree, then the environment the tree was
    // opened with.
    void TearDown() override
    {
        TCSSParser_Finalize(&fParser);
        TPageOutline_Tidy(&fTree);
        TOutlineEnv_Finalize(&fEnv);
        TovaTankTest::TearDown();
    }

    // Makes an HTML element and appends it to its parent; a parent of 0 means the root. The order
    // of calls is therefore the order of siblings, on which the first-child and adjacent-sibling
    // tests depend.
    tova_pix El(tova_pix parent, const char* tag, Attrs attrs = {})
    {
        // Stays 0 for an element without attributes, and the builder is then not started at all.
        tova_pix list = 0;
        if (attrs.size()) {
            TOutlineAttrBuilder b;
            // The builder is told the number of attributes beforehand, and the list is there only
            // after the end call.
            EXPECT_TRUE(TOutlineAttrBuilder_Begin(&b, &fTree, int32_t(attrs.size())));
            for (const auto& [name, value] : attrs) {
                const THTMLAttrInfo* info = HTMLAttribute_Find(name, int32_t(strlen(name)));
                // A name that is not in the table is added as an unknown attribute and not
                // dropped.
                EXPECT_TRUE(TOutlineAttrBuilder_AddHTML(&b, info ? info : HTMLAttrInfo_Unknown(), name,
                                                        int32_t(strlen(name)), value, int32_t(strlen(value))));
            }
            TOutlineAttrBuilder_End(&b, &list);
        }
        const THTMLElementInfo* info = HTMLElement_Find(tag, int32_t(strlen(tag)));
        const tova_pix pix = TPageOutline_NewHTMLElement(&fTree, info, nullptr, 0, list, 0);
        EXPECT_NE(pix, 0u);
        // The 0 for the sibling to insert before puts the element at the end of its parent's
        // children.
        TTree_ChainChildBefore(&fTree.fTree, parent ? parent : fRoot, 0, pix);
        // As the page's builder does: rules whose ancestors name ids or
        // classes are looked up in this index before they are matched.
        EXPECT_TRUE(TPageOutline_IndexIdClass(&fTree, nullptr, pix,
                                              TOVA_OUTLINE_ATTRKIND_ID | TOVA_OUTLINE_ATTRKIND_CLASS));
        return pix;
    }
    // Adds a text of one character, a child that is no element.
    void Text(tova_pix parent) { TPageOutline_AddText(&fTree, parent, "t", 1, TOVA_OUTLINE_STORE_KEEPSPACE, 0); }

    // Reads the text as a sheet of the document and adds its rules to those already there. Callers
    // pass temporary strings, so the text lives only as long as this call.
    void Sheet(const std::string& text, int32_t charset = TOVA_CHARSET_US_ASCII)
    {
        TCSSSheetSource sheet{};
        sheet.fText = text.data();
        sheet.fLength = int32_t(text.size());
        sheet.fCharset = charset;
        TCSSParser_ParseDocumentSheet(&fParser, &sheet);
    }

    // Collects the declarations for an element and returns the stored result. A 0 means that
    // nothing applies; the lookup itself still has to succeed.
    tova_pix Result(tova_pix element)
    {
        tova_pix result = 0;
        EXPECT_TRUE(TCSSLookup_LookUpElement(&fParser, &fTree, tova_handle_nil, element, 0, &result));
        return result;
    }

    // What a writer would end with for colour: the word of the last colour handed out.
    struct Applied {
        int32_t fCount = 0;       // colour values handed out
        int32_t fColor = -1;      // the last one's word
    };
    // Walks the result in its sorted order, lightest first, so the colour seen last is the one
    // that wins. The state is a mask of pseudo-class bits, and an origin of -1 lets all origins
    // through.
    Applied ApplyColor(tova_pix result, uint32_t state = 0, int32_t origin = -1)
    {
        Applied a;
        // A result of 0 has nothing to walk, and no lookup is begun that would need an end.
        if (!result) return a;
        TCSSLookup lookup;
        TCSSLookup_Begin(&fParser.fDict, result, state, &lookup);
        while (const TStyleTuple* t = TCSSLookup_NextDeclaration(&lookup, tova_false, origin)) {
            if (t->fName == TOVA_STYLE_NAME_COLOR) {
                ++a.fCount;
                a.fColor = TStyleTuple_Word(t, 0);
            }
        }
        TCSSLookup_End(&lookup);
        return a;
    }
    // A named colour is stored by its keyword id, so the id is what a colour word is compared
    // with. The name must be in the table, as the entry found is used directly.
    static int32_t Named(const char* name) { return CSSColorName_Lookup(name, int32_t(strlen(name)))->fToken.fID; }

    TxxMLSchema fSchema{};
    TOutlineEnv fEnv{};
    TPageOutline fTree{};
    tova_pix fRoot = 0;
    TCSSParserClass fClass{};
    TCSSParserOwner fOwner{};
    // Owns the dictionary in which rules, declarations and results are kept.
    TCSSParser fParser{};
};

// Both colour rules weigh the same, so their order decides. The loser is dropped while collecting,
// which leaves one colour to hand out. The heavier third rule sets no colour and must not disturb
// this.
TEST_F(CSSLookupTest, EqualSpecificityTheLaterWins)
{
    const tova_pix body = El(0, "body");
    const tova_pix p = El(body, "p");
    Sheet("p { color: red } p { color: blue } body p { margin-top: 1px }");
    const Applied a = ApplyColor(Result(p));
    EXPECT_EQ(a.fCount, 1) << "one entry per style name and state survives";
    EXPECT_EQ(a.fColor, Named("blue"));
}

// A style attribute is read again at every lookup of its element; were its
// declarations to take order numbers of the sheets, a page restyling one
// element long enough would leave every later rule the same last number, and
// of two such rules of equal specificity the earlier could win.
TEST_F(CSSLookupTest, RereadingAStyleAttributeLeavesTheSheetsTheirOrder)
{
    const tova_pix div = El(0, "div");
    const tova_pix p = El(div, "p", {{"class", "a"}, {"style", "margin-top: 1px"}});
    // All these readings come before the sheet is parsed, so numbers used up by them would be
    // missing when its rules are numbered.
    for (int i = 0; i < 32768; ++i) Result(p);
    // Each selector has one class and one element type, so only the order is left to decide
    // between them.
    Sheet("p.a { color: red } div .a { color: blue }");
    EXPECT_EQ(ApplyColor(Result(p)).fColor, Named("blue"));
}

// Entries for different states do not displace each other. The result keeps red without a state
// and blue for hover, and the walk filters by the state it is given: one colour without hover, and
// with it two, the blue last.
TEST_F(CSSLookupTest, HoverEntriesSurviveAndApplyOnlyInTheirState)
{
    const tova_pix a = El(0, "a", {{"href", "x"}});
    Sheet("a { color: red } a:hover { color: blue }");
    const tova_pix result = Result(a);
    EXPECT_TRUE(TCSSLookup_DependsOnState(&fParser.fDict, result, TOVA_CSS_PSEUDO_HOVER));
    EXPECT_FALSE(TCSSLookup_DependsOnState(&fParser.fDict, result, TOVA_CSS_PSEUDO_FOCUS));
    // Takes a mask of states, unlike the question above it, which takes the number of one
    // pseudo-class.
    EXPECT_TRUE(TCSSLookup_HasStateEntry(&fParser.fDict, result, 1u << TOVA_CSS_PSEUDO_HOVER));
    const Applied plain = ApplyColor(result);
    EXPECT_EQ(plain.fCount, 1);
    EXPECT_EQ(plain.fColor, Named("red"));
    const Applied hover = ApplyColor(result, 1u << TOVA_CSS_PSEUDO_HOVER);
    EXPECT_EQ(hover.fCount, 2);
    EXPECT_EQ(hover.fColor, Named("blue"));
}

// The order checked, from weak to strong: a rule with several ids, the normal style attribute, an
// important rule, the important style attribute. Blocks inside the attribute count only in their
// own state.
TEST_F(CSSLookupTest, ImportanceAndTheStyleAttribute)
{
    std::string kManyBlocks = "color: red;";
    // Twenty blocks for the same state after one plain declaration. However many of them there
    // are, the plain red has to win without hover.
    for (int i = 0; i < 20; ++i) kManyBlocks += " :hover { color: blue }";
    struct Row {
        const char* name;
        const char* sheet;
        const char* style;
        const char* wins;
    } rows[] = {
        {"important author rule beats the style attribute", "p { color: red !important }", "color: blue", "red"},
        {"style attribute beats several ids", "#x#x#x { color: red }", "color: blue", "blue"},
        {"important style attribute beats an important rule", "p { color: red !important }",
         "color: blue !important", "blue"},
        {"a block of the style attribute waits for its state", "", "color: red; :hover { color: blue }", "red"},
        {"a block right after its pseudo-class", "", "color: red; :hover{color: blue}", "red"},
        {"blocks beyond the attribute's lists never apply without their state", "", kManyBlocks.c_str(), "red"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Drops the rules of the row before. Its element stays in the tree, so each row makes a
        // new one.
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        const tova_pix p = El(0, "p", {{"id", "x"}, {"style", r.style}});
        Sheet(r.sheet);
        EXPECT_EQ(ApplyColor(Result(p)).fColor, Named(r.wins));
    }
    const tova_pix q = El(0, "p", {{"style", "color: red; :hover { color: blue }"}});
    // The same attribute as in the row above, now looked up in its state: the block applies and
    // outdoes the plain red.
    EXPECT_EQ(ApplyColor(Result(q), 1u << TOVA_CSS_PSEUDO_HOVER).fColor, Named("blue"));
    // An owner that switched style attributes off keeps to the sheets.
    fOwner.fSettings |= TOVA_CSS_OWNER_NO_STYLE_ATTRIBUTES;
    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    Sheet("p { color: green }");
    // Even in the hover state, where the attribute would give blue, the rule of the sheet decides.
    EXPECT_EQ(ApplyColor(Result(q), 1u << TOVA_CSS_PSEUDO_HOVER).fColor, Named("green"));
}

// One element with fixed attributes is tried against one sheet per row, so only the condition in
// the selector changes the outcome.
TEST_F(CSSLookupTest, ConditionsOfTheSubject)
{
    struct Row {
        const char* name;
        const char* sheet;
        // Whether ids and classes match without regard to case. Attribute values follow the
        // attribute and not the mode: type ignores case, title does not.
        bool quirks;
        const char* tag;
        // Mask of the states the element is in when the colour is read. It plays no part in the
        // lookup before that.
        uint32_t state;
        const char* wins;  // nullptr: no colour applies
    } rows[] = {
        {"an id", "#top { color: red }", false, "p", 0, "red"},
        {"an id of another case in strict mode", "#TOP { color: red }", false, "p", 0, nullptr},
        {"an id of another case in quirks mode", "#TOP { color: red }", true, "p", 0, "red"},
        {"one of the classes", ".b { color: red }", false, "p", 0, "red"},
        {"a class of another case in quirks mode", ".B { color: red }", true, "p", 0, "red"},
        {"a word of the class attribute", "[class~=b] { color: red }", false, "p", 0, "red"},
        {"no word of the class attribute", "[class~=c] { color: red }", false, "p", 0, nullptr},
        {"a keyword attribute ignores case", "input[type=TEXT] { color: red }", false, "input", 0, "red"},
        {"a text attribute keeps it", "[title=X] { color: red }", false, "p", 0, nullptr},
        {"a link is an a", "a:link { color: red }", false, "a", 1u << TOVA_CSS_PSEUDO_LINK, "red"},
        {"a link needs its state", "a:link { color: red }", false, "a", 0, nullptr},
        {"any other element is no link", ":link { color: red }", false, "p", 1u << TOVA_CSS_PSEUDO_LINK, nullptr},
        {"two states of equal weight: the later rule", "a:hover { color: red } a:focus { color: blue }", false,
         "a", (1u << TOVA_CSS_PSEUDO_HOVER) | (1u << TOVA_CSS_PSEUDO_FOCUS), "blue"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Selected before the sheet is read, because folding is done when the parser stores a
        // name.
        TCSSParser_SelectLeniency(&fParser, r.quirks ? tova_true : tova_false);
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        // Every tag gets the same attributes, the p its href too, which must not turn it into a
        // link.
        const tova_pix e = El(0, r.tag, {{"id", "top"}, {"class", "a b"}, {"href", "x"}, {"type", "text"}, {"title", "x"}});
        Sheet(r.sheet);
        const Applied a = ApplyColor(Result(e), r.state);
        // The -1 is what ApplyColor leaves when no colour was handed out.
        EXPECT_EQ(a.fColor, r.wins ? Named(r.wins) : -1);
    }
}

// The page keeps attribute values as its own bytes (an ISO-2022-JP page's as
// the Shift_JIS it is read in), while a style element's text reaches the
// sheet in the archetype set, Shift_JIS here.
TEST_F(CSSLookupTest, JapaneseNamesMatchWhateverSetThePageIsIn)
{
    struct Set {
        const char* name;
        // The set the page's attribute bytes are in. The sheets below stay in Shift_JIS for every
        // set, so matching has to bring both sides together.
        int32_t charset;
        const char* kanji;  // 漢字, 名前, 日本 in the page's bytes
        const char* namae;
        const char* nihon;
    } sets[] = {
        {"Shift_JIS", TOVA_CHARSET_SHIFT_JIS, "\x8a\xbf\x8e\x9a", "\x96\xbc\x91\x4f", "\x93\xfa\x96\x7b"},
        {"EUC-JP", TOVA_CHARSET_EUC_JP, "\xb4\xc1\xbb\xfa", "\xcc\xbe\xc1\xb0", "\xc6\xfc\xcb\xdc"},
        {"UTF-8", TOVA_CHARSET_UTF_8, "\xe6\xbc\xa2\xe5\xad\x97", "\xe5\x90\x8d\xe5\x89\x8d",
         "\xe6\x97\xa5\xe6\x9c\xac"},
        // The parser reads such a page as Shift_JIS, its values with it.
        {"ISO-2022-JP", TOVA_CHARSET_ISO_2022_JP, "\x8a\xbf\x8e\x9a", "\x96\xbc\x91\x4f", "\x93\xfa\x96\x7b"},
    };
    struct Row {
        const char* name;
        const char* sheet;  // Shift_JIS
        bool inner;         // the rule's subject is the p inside the element
    } rows[] = {
        {"a class", ".\x8a\xbf\x8e\x9a { color: red }", false},
        {"an id", "#\x96\xbc\x91\x4f { color: red }", false},
        {"an attribute value", "[title=\"\x93\xfa\x96\x7b\"] { color: red }", false},
        {"a word of an attribute", "[class~=\"\x8a\xbf\x8e\x9a\"] { color: red }", false},
        {"a whole value of a dash match", "[title|=\"\x93\xfa\x96\x7b\"] { color: red }", false},
        {"a class of an ancestor", ".\x8a\xbf\x8e\x9a p { color: red }", true},
        {"an id of an ancestor", "#\x96\xbc\x91\x4f p { color: red }", true},
    };
    for (const Set& set : sets)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(set.name) + ": " + r.name);
            ASSERT_TRUE(TCSSParser_Restart(&fParser));
            // Changed before the elements are made, so their attribute bytes belong to the set
            // named here.
            fTree.fCharSet = set.charset;
            fTree.fArchCharSet = TOVA_CHARSET_SHIFT_JIS;
            // Longer than a converted value's room on the stack.
            const std::string classes = "x " + std::string(600, 'y') + " " + set.kanji;
            // The class that matters stands last, behind 603 bytes of others, so a value cut off
            // during conversion would lose it.
            const tova_pix outer = El(0, "div", {{"id", set.namae}, {"class", classes.c_str()}, {"title", set.nihon}});
            const tova_pix inner = El(outer, "p");
            Sheet(r.sheet, TOVA_CHARSET_SHIFT_JIS);
            // Rules about an ancestor are looked up for the inner p, which has no attributes of
            // its own.
            EXPECT_EQ(ApplyColor(Result(r.inner ? inner : outer)).fColor, Named("red"));
        }
}

// The filter is asked about declarations from rules and from the style attribute alike, and what
// it refuses never enters the result.
TEST_F(CSSLookupTest, TheDictionarysFilterDropsDeclarations)
{
    const tova_pix p = El(0, "p", {{"style", "color: blue"}});
    Sheet("p { color: red; margin-top: 1px }");
    // Answers false for a declaration to leave out. It captures nothing, so it can be stored as a
    // plain function.
    fParser.fDict.fDeclFilter = [](TCSSDict* dict, tova_pix decl, uint32_t, TPageOutline*, tova_pix) -> tova_bool {
        TCSSDecl d;
        // The declaration is given by its place in the dictionary, so it is copied out before its
        // property can be looked at.
        TCSSDict_Read(dict, decl, &d, int32_t(sizeof(d)));
        return d.fPropId == TOVA_TKID_CSSP_color ? tova_false : tova_true;
    };
    const tova_pix result = Result(p);
    // Taken away before the result is read: the colours are missing because they were not
    // collected, not because the walk skipped them.
    fParser.fDict.fDeclFilter = nullptr;
    EXPECT_EQ(ApplyColor(result).fCount, 0) << "neither the rule's colour nor the style attribute's";
    EXPECT_TRUE(TCSSLookup_HasStateEntry(&fParser.fDict, result, 0)) << "the margin stays";
}

// A border shorthand that names only the style still yields a declaration for the width, with an
// enum that stands for no value. Without it a width from elsewhere would stay in force.
TEST_F(CSSLookupTest, AShorthandsUnsetPartsAskForTheirInitialValue)
{
    const tova_pix p = El(0, "p");
    Sheet("p { border-top: solid }");
    const tova_pix result = Result(p);
    ASSERT_NE(result, 0u);
    // Both start at -1, so a part that is never handed out shows as a mismatch.
    int32_t style = -1, width = -1;
    TCSSLookup lookup;
    TCSSLookup_Begin(&fParser.fDict, result, 0, &lookup);
    while (const TStyleTuple* t = TCSSLookup_NextDeclaration(&lookup, tova_false, -1)) {
        if (t->fName == TOVA_STYLE_NAME_BORDER_TOP_STYLE) style = t->fEnum;
        if (t->fName == TOVA_STYLE_NAME_BORDER_TOP_WIDTH) width = t->fEnum;
    }
    TCSSLookup_End(&lookup);
    EXPECT_EQ(style, TOVA_STYLE_ENUM_SOLID);
    EXPECT_EQ(width, TOVA_STYLE_ENUM_UNDEFINED);
}

// Three matters in one tree: first-child looks at elements only, a language matches whole or up to
// a dash, and an element without the attribute takes the language of its nearest ancestor that has
// one.
TEST_F(CSSLookupTest, FirstChildAndLang)
{
    const tova_pix div = El(0, "div");
    // Stands before the first p and must not cost it its place as first child.
    Text(div);
    const tova_pix first = El(div, "p", {{"lang", "en-US"}});
    const tova_pix second = El(div, "p", {{"lang", "eng"}});
    const tova_pix span = El(first, "span");
    Sheet("p:first-child { color: red } :lang(en) { margin-top: 2px } div:first-child { color: blue }");
    EXPECT_EQ(ApplyColor(Result(first)).fColor, Named("red")) << "a text before it does not count";
    // The second p is no first child, and its language does not bring in a colour either.
    EXPECT_EQ(ApplyColor(Result(second)).fCount, 0);
    EXPECT_EQ(ApplyColor(Result(div)).fCount, 0) << "the root element is no first child";
    // Tells whether any margin-top applies, which in this sheet only the language rule sets. The
    // walk goes on to its end even after a hit.
    const auto margin = [&](tova_pix e) {
        const tova_pix result = Result(e);
        bool found = false;
        // No result means that no rule matched, and there is nothing to begin or end.
        if (!result) return found;
        TCSSLookup lookup;
        TCSSLookup_Begin(&fParser.fDict, result, 0, &lookup);
        while (const TStyleTuple* t = TCSSLookup_NextDeclaration(&lookup, tova_false, -1))
            found = found || t->fName == TOVA_STYLE_NAME_MARGIN_TOP;
        TCSSLookup_End(&lookup);
        return found;
    };
    EXPECT_TRUE(margin(first)) << "en matches en-US";
    EXPECT_FALSE(margin(second)) << "en does not match eng";
    EXPECT_TRUE(margin(span)) << "the nearest lang attribute above decides";
}

// With no lang attribute on the way up, the document's own list decides. It is split at commas and
// any entry may match: in fr, en-GB the second does, while the empty entry in fr,,de matches
// nothing.
TEST_F(CSSLookupTest, LangFallsBackOnTheDocumentsLanguages)
{
    const tova_pix p = El(0, "p");
    Sheet(":lang(en) { color: red }");
    const struct {
        const char* languages;
        bool matches;
    } rows[] = {{"fr, en-GB", true}, {"fr,,de", false}, {"fr, eng", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.languages);
        // The tree holds a reference to its string, so the old one is given up before the new one
        // takes its place.
        if (fTree.fContentLanguage) TFixedString_AddRefCount(fTree.fContentLanguage, -1);
        fTree.fContentLanguage = FixedString_NewSS(r.languages, int32_t(strlen(r.languages)));
        ASSERT_TRUE(fTree.fContentLanguage);
        // Element and sheet stay the same while the answer changes, so the list has to be looked
        // at in each lookup.
        EXPECT_EQ(ApplyColor(Result(p)).fCount, r.matches ? 1 : 0);
    }
}

// Runs strict first and quirks second, so the folding of names has to be switched according to the
// document.
TEST_F(CSSLookupTest, TheParserFollowsTheDocumentsMode)
{
    for (const bool quirks : {false, true}) {
        SCOPED_TRACE(quirks);
        // Sets or clears this one bit and leaves the document's other flags alone.
        fTree.fFlag = quirks ? fTree.fFlag | TOVA_OUTLINE_QUIRKSMODE : fTree.fFlag & ~TOVA_OUTLINE_QUIRKSMODE;
        TCSSLookup_FollowDocumentMode(&fParser, &fTree);
        EXPECT_EQ((fParser.fLeniency & TOVA_CSS_LENIENT_FOLD_NAMES) != 0, quirks);
    }
}

// The second li is reached by the long selector: the li before it, the ul above it and the div
// with the class above that. The first li has no sibling before it, and its parent is a ul and no
// div, so neither rule about li applies.
TEST_F(CSSLookupTest, CombinatorsAndNoMatch)
{
    const tova_pix div = El(0, "div", {{"class", "menu"}});
    const tova_pix ul = El(div, "ul");
    const tova_pix li1 = El(ul, "li");
    const tova_pix li2 = El(ul, "li");
    const tova_pix a = El(0, "a", {{"href", "x"}});
    const tova_pix span = El(a, "span");
    const tova_pix form = El(0, "form");
    const tova_pix field = El(form, "span");
    Sheet("div.menu > ul li + li { color: red } div > li { color: blue } a span { color: green } "
          "form span { color: lime }");
    EXPECT_EQ(ApplyColor(Result(li2)).fColor, Named("red"));
    EXPECT_EQ(ApplyColor(Result(span)).fColor, Named("green")) << "the first element type counts among the ancestors";
    EXPECT_EQ(ApplyColor(Result(field)).fColor, Named("lime")) << "element types beyond 31 count among the ancestors";
    EXPECT_EQ(Result(li1), 0u) << "no rule and no style attribute: no result";
    // A result of 0 may be asked about states too, and depends on none.
    EXPECT_FALSE(TCSSLookup_DependsOnState(&fParser.fDict, 0, TOVA_CSS_PSEUDO_HOVER));
    // Two lookups give the same stored result, so equal results can be told by comparing their
    // places.
    EXPECT_EQ(Result(li2), Result(li2)) << "equal results are stored once";
}

TEST_F(CSSLookupTest, LongDescendantChainsOnADeepTree)
{
    // Forty nested divs, the second with an element sibling before it, and a
    // span at the bottom: a chain of many descendant steps can be placed on
    // the ancestors in a vast number of ways, and one that cannot match at
    // all must not try every one of them.
    const tova_pix top = El(0, "div", {{"class", "top"}});
    // Descends one div per turn, so the loop adds 39 below the top one.
    tova_pix parent = top;
    for (int i = 1; i < 40; ++i) {
        // At this turn the parent is the twentieth div. The p goes in first, which makes it the
        // sibling just before the twenty-first, with 19 more divs below that one.
        if (i == 20) El(parent, "p");
        parent = El(parent, "div");
    }
    const tova_pix span = El(parent, "span");
    std::string divs;
    // Fourteen descendant steps. Taken three times they ask for 42 divs where there are 40; taken
    // twice below the sibling step they ask for 28 where there are 19.
    for (int i = 0; i < 14; ++i) divs += "div ";
    struct Row {
        const char* name;
        std::string selector;
        bool matches;
    } rows[] = {
        {"a leftmost element that is nowhere above", "p " + divs + "span", false},
        {"enough divs above", divs + "span", true},
        {"more divs than there are", divs + divs + divs + "span", false},
        {"a child step at the top", ".top > " + divs + "span", true},
        {"a child step that holds nowhere", "span > " + divs + "span", false},
        {"a sibling step halfway up", "p + div " + divs + "span", true},
        {"a sibling step with too many divs below it", "p + div " + divs + divs + "span", false},
        {"a sibling step under the top", ".top div p + " + divs + "span", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        Sheet(r.selector + " { color: red }");
        // The rows that cannot match matter most: each has many steps that fit and one that never
        // does, so the matcher has to give up without trying all placements.
        EXPECT_EQ(ApplyColor(Result(span)).fCount, r.matches ? 1 : 0);
    }
}

TEST_F(CSSLookupTest, AChainAsLongAsThePageIsMatchedWithoutExhaustingTheStack)
{
    // A hostile page: sixty thousand elements in a row, as many nested in the
    // last, and selectors of as many compounds that hold along all of them.
    constexpr int kCount = 60000;
    const tova_pix body = El(0, "body");
    tova_pix last_sibling = 0;
    // Ends on the last of the siblings, which has exactly as many elements in its row as the first
    // selector has compounds.
    for (int i = 0; i < kCount; ++i) last_sibling = El(body, "div");
    tova_pix innermost = last_sibling;
    // Starts from the last sibling, which counts as the outermost, so one element fewer is added
    // to reach the full depth.
    for (int i = 1; i < kCount; ++i) innermost = El(innermost, "div");
    struct Row {
        const char* name;
        const char* step;
        tova_pix subject;
    } rows[] = {
        {"adjacent siblings", "+", last_sibling},
        {"children", ">", innermost},
        {"descendants", " ", innermost},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        std::string selector;
        // Adds all compounds but the subject, which follows below. The selector comes to 239999
        // characters, and it holds only if each of its steps finds an element.
        for (int i = 1; i < kCount; ++i) selector += std::string("div") + r.step;
        Sheet(selector + "div { color: red }");
        // The count of 1 shows that the chain was both read and matched in full.
        EXPECT_EQ(ApplyColor(Result(r.subject)).fCount, 1);
    }
}

// Collecting keeps only the winner of one property and state, so a filter at reading time cannot
// bring back what lost. The red of the sheet is gone although its origin is asked for.
TEST_F(CSSLookupTest, OriginFiltersOfTheRunningLookup)
{
    const tova_pix p = El(0, "p", {{"style", "color: blue"}});
    Sheet("p { color: red }");
    const tova_pix result = Result(p);
    EXPECT_EQ(ApplyColor(result, 0, TOVA_CSS_STYLE_TYPE_AUTHOR).fCount, 0)
        << "the lighter colour of the same state was dropped while collecting";
    // The attribute's colour is found under its own origin.
    EXPECT_EQ(ApplyColor(result, 0, TOVA_CSS_STYLE_TYPE_STYLEATTR).fColor, Named("blue"));
    EXPECT_EQ(ApplyColor(result, 0, 16).fCount, 0) << "no origin nibble is 16";
    EXPECT_EQ(ApplyColor(result, 0, TOVA_CSS_STYLE_TYPE_DEFAULT).fCount, 0) << "origin 0 is the user agent's sheet alone";
    TCSSLookup lookup;
    TCSSLookup_Begin(&fParser.fDict, result, 0, &lookup);
    int32_t origin = -1;
    // This variant compares the whole top byte of the weight with both bounds included, and
    // reports the origin separately.
    const TStyleTuple* t = TCSSLookup_NextDeclarationInRange(&lookup, 3, 3, &origin);
    ASSERT_NE(t, nullptr) << "the whole top byte of a normal style attribute is 3";
    EXPECT_EQ(origin, TOVA_CSS_STYLE_TYPE_STYLEATTR);
    // Goes on in the same walk, where nothing is left in that range, so the end is reported as
    // null.
    EXPECT_EQ(TCSSLookup_NextDeclarationInRange(&lookup, 0x50, 0x7F, &origin), nullptr);
    TCSSLookup_End(&lookup);
}

// Runs the lookup with allocations failing, for an element that needs both a rule and its style
// attribute.
TEST_F(CSSLookupTest, LookupFailsCleanlyWithoutMemory)
{
    const tova_pix p = El(0, "p", {{"style", "color: blue; margin-top: 1px"}});
    Sheet("p { color: red }");
    const TTankUsage before = TovaTankUsage();
    (void)before;
    TovaFailEachAllocation(
        [&] {
            tova_pix result = 0;
            // A result of 0 is counted as a failed run too, since with enough memory this element
            // must have one.
            return TCSSLookup_LookUpElement(&fParser, &fTree, tova_handle_nil, p, 0, &result) && result != 0;
        },
        [&] {}, [&] {});
}

TEST_F(CSSLookupTest, OnePropertyOfTheStyleAttributeAsText)
{
    // Holds a shorthand, an important value, a keyword and a block for a state, each read back
    // differently below.
    const tova_pix p = El(0, "p", {{"style", "margin: 1px 2px; color: #f00 !important; font-size: small; "
                                             ":hover { color: blue }"}});
    const tova_pix bare = El(0, "div");
    // A second parser for the owner to read the attribute with, besides the one in the fixture.
    TCSSParser spare{};
    fOwner.fSpareParser = &spare;
    struct Row {
        tova_pix element;
        int32_t property;
        // The mode passed along with the document; a plain keyword must read the same in both.
        bool lenient;
        // The value as written out again: #f00 comes back with six digits and without its
        // important mark, and the shorthand is put together from its parts.
        const char* text;
    } rows[] = {
        {p, TOVA_TKID_CSSP_margin, false, "1px 2px"},
        {p, TOVA_TKID_CSSP_color, false, "#ff0000"},  // the state block is not the element's own value
        {p, TOVA_TKID_CSSP_font_size, false, "small"},
        {p, TOVA_TKID_CSSP_font_size, true, "small"},
        {p, TOVA_TKID_CSSP_padding, false, ""},
        {bare, TOVA_TKID_CSSP_color, false, ""},
    };
    const auto text_of = [&](const Row& r, int32_t* out_result) {
        const TCSSStyleDocument document{&fTree, tova_handle_nil, tova_handle_nil, r.lenient};
        // Starts as nil, so a text that was not made can be told from an empty one.
        TString text = tova_vhandle_nil;
        *out_result = TCSSParser_GetStyleAttributeProperty(&fOwner, &document, r.element, r.property, &text);
        return Taken(text);
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        int32_t result = -1;
        // A property the attribute does not set, or an element without the attribute, gives an
        // empty text and no error.
        EXPECT_EQ(text_of(r, &result), r.text);
        EXPECT_EQ(result, TOVA_E_OK);
    }
    // Without memory the text is not made, or the declaration that could not
    // be stored is missing from it; where decoding the attribute fails, its
    // raw text is read and the run still succeeds.
    int32_t result = 0;
    // Lives outside the lambdas, so that the check after a failed run can look at the text of that
    // run.
    std::string text;
    // Only the complete text counts as success; a run that lost a declaration is a failed one.
    TovaFailEachAllocation([&] { return (text = text_of(rows[0], &result)) == "1px 2px"; },
                           [&] { EXPECT_EQ(text, result == TOVA_E_NOMEM ? "(nil)" : ""); }, [&] {});
}

// A comment in a style attribute stands where white space may: the
// declaration after it is the element's as much as one after a space.
TEST_F(CSSLookupTest, CommentsInAStyleAttributeHideNoDeclaration)
{
    TCSSParser spare{};
    fOwner.fSpareParser = &spare;
    const struct {
        // The attribute as written. A declaration inside a comment does not count, and a comment
        // that is never closed hides all that follows it.
        const char* style;
        const char* color;
    } rows[] = {
        {"/*x*/color: #f00", "#ff0000"},
        {" /* a */ /* b */color: #f00", "#ff0000"},
        {"margin: 1px;/*x*/color: #f00", "#ff0000"},
        {"margin: 1px; /*x*/ color: #f00; /*y*/", "#ff0000"},
        {"/*color: #00f;*/color: #f00", "#ff0000"},
        {"/*color: #f00", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        const tova_pix element = El(0, "p", {{"style", row.style}});
        const TCSSStyleDocument document{&fTree, tova_handle_nil, tova_handle_nil, false};
        TString text = tova_vhandle_nil;
        ASSERT_EQ(TCSSParser_GetStyleAttributeProperty(&fOwner, &document, element, TOVA_TKID_CSSP_color, &text),
                  TOVA_E_OK);
        // Even the row without a colour has to produce a text, an empty one.
        ASSERT_TRUE(text);
        EXPECT_EQ(std::string(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text))),
                  row.color);
        // Unlocked and then freed, since the text handed out belongs to the caller.
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
    }
    // The spare parser ends with this test, so the owner lets go of it.
    fOwner.fSpareParser = nullptr;
}

// The parser keeps the set of the sheet it read last, while a style attribute
// holds the page's bytes: read in that set, a byte of a character can open an
// escape or swallow the closing quote, and what follows is lost.
TEST_F(CSSLookupTest, AStyleAttributeIsReadInThePagesSetWhateverSheetCameLast)
{
    struct Row {
        const char* name;
        int32_t page;       // the page's set, which has no archetype to convert to
        int32_t last_sheet;
        // The colour stands after the string in every row, so it is lost as soon as the closing
        // quote is missed. Taken as ASCII, the 0x5C of the Shift_JIS character would escape that
        // quote. Taken as Shift_JIS, the second backslash of the ASCII row would do so, because
        // the first would belong to the byte before it.
        const char* style;
    } rows[] = {
        {"a Shift_JIS trail byte that is a backslash", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_US_ASCII,
         "font-family: '\x95\x5c'; color: red"},  // 表
        {"after a UTF-8 sheet", TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8, "font-family: '\x95\x5c'; color: red"},
        {"a UTF-8 byte that would lead a Shift_JIS pair", TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS,
         "font-family: '\xe3\x81\x82'; color: red"},  // あ
        {"an ASCII page after a Shift_JIS sheet", TOVA_CHARSET_US_ASCII, TOVA_CHARSET_SHIFT_JIS,
         "font-family: '\x95\\\\'; color: red"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(TCSSParser_Restart(&fParser));
        fTree.fCharSet = r.page;
        fTree.fArchCharSet = 0;
        // This rule matches no p. It is here to leave the parser in the set of the row before the
        // attribute is read.
        Sheet("h1 { color: blue }", r.last_sheet);
        // Made after the page's set was changed, so the attribute holds bytes of that set.
        const tova_pix p = El(0, "p", {{"style", r.style}});
        EXPECT_EQ(ApplyColor(Result(p)).fColor, Named("red"));
    }
}

// The page has a set to convert to, so the attribute's text is brought into it before parsing and
// the value comes back in Shift_JIS.
TEST_F(CSSLookupTest, AStyleAttributeOfAnEUCJPPageIsReadInTheSheetsSet)
{
    fTree.fCharSet = TOVA_CHARSET_EUC_JP;
    fTree.fArchCharSet = TOVA_CHARSET_SHIFT_JIS;
    // The same two characters as in the test of Japanese names, here in EUC-JP bytes; the last
    // check expects their Shift_JIS form.
    const tova_pix p = El(0, "p", {{"style", "font-family: \xb4\xc1\xbb\xfa"}});
    TCSSParser spare{};
    fOwner.fSpareParser = &spare;
    const TCSSStyleDocument document{&fTree, tova_handle_nil, tova_handle_nil, false};
    TString text = tova_vhandle_nil;
    EXPECT_EQ(TCSSParser_GetStyleAttributeProperty(&fOwner, &document, p, TOVA_TKID_CSSP_font_family, &text), TOVA_E_OK);
    ASSERT_TRUE(text);
    std::string s(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    EXPECT_EQ(s, "\x8a\xbf\x8e\x9a");
}

// ---- The lookup context -------------------------------------------------------------------------

class CSSLookupContextTest : public CSSLookupTest {
protected:
    // Parses a block on its own, without a rule around it, and returns its list of declarations.
    // The caller frees the list.
    tova_pix Declarations(const char* text)
    {
        // The parser is handed a pointer to the text, so the characters are kept in the fixture
        // and do not depend on the caller's string.
        fText = text;
        TCSSParser_SetText(&fParser, fText.data(), int32_t(fText.size()), TOVA_CHARSET_US_ASCII);
        // Origin and weight are normally set while a rule is being read, so they are given by hand
        // here.
        fParser.fOrigin = TOVA_CSS_STYLE_TYPE_AUTHOR;
        fParser.fCurSpecificity = 0x02000001;
        tova_pix list = 0;
        TCSSParser_ParseDeclarationList(&fParser, &list);
        return list;
    }
    std::string fText;
};

// Starting a context locks nothing; the first collection does, and later ones use the same blocks.
// Tidying has to undo exactly that, also when nothing was ever collected.
TEST_F(CSSLookupContextTest, LocksOnceAndKeepsTheHeavierOfOneProperty)
{
    TCSSLookupContext c;
    TCSSLookupContext_Initialize(&c, &fParser.fDict);
    TCSSLookupContext_Tidy(&c);
    EXPECT_EQ(c.fCascade, nullptr) << "no collection: nothing locked, nothing unlocked";

    const tova_pix light = Declarations("{ color: red; margin-top: 1px }");
    const tova_pix heavy = Declarations("{ color: blue }");
    TCSSLookupContext_Initialize(&c, &fParser.fDict);
    // The weight comes from the caller, so the same kind of list can be entered as light or heavy.
    EXPECT_EQ(TCSSLookup_AddDeclarations(&c, light, 0, 0x02000001, &fTree, 0), 1);
    TCSSCascade* locked = c.fCascade;
    EXPECT_EQ(TCSSLookup_AddDeclarations(&c, heavy, 0, 0x02000100, &fTree, 0), 1);
    EXPECT_EQ(c.fCascade, locked) << "the second collection reuses the locked blocks";
    // Three declarations went in, but the two colours share one entry: what remains is the margin
    // and the blue.
    EXPECT_EQ(c.fCascade->fCount, 2);
    TCSSLookup_SortEntries(&c);
    EXPECT_EQ(c.fCascade->fEntries[1].fWeight, 0x02000100) << "the heavier colour is kept, sorted last";
    TCSSLookupContext_Tidy(&c);
    EXPECT_TRUE(fParser.fDict.fCascade);
    // Locked once, unlocked once: the block can move again.
    EXPECT_TRUE(tova_std_vhandle_realloc(fParser.fDict.fCascade, tova_std_vhandle_size(fParser.fDict.fCascade)));
    // The lists belong to the test and are freed only when no entry refers to them any longer.
    TCSSParser_FreeDeclList(&fParser, light);
    TCSSParser_FreeDeclList(&fParser, heavy);
}

// The bottom-up merge over runs of every width, with runs left over at the
// end: every entry comes out once, by weight and then order.
TEST_F(CSSLookupContextTest, SortOrdersByWeightThenOrderAndKeepsEveryEntry)
{
    // Ten different properties, so that no entry displaces another. Ten is no power of two:
    // merging by twos, fours and eights leaves a shorter run over at the end.
    const char* kDeclarations[] = {"color: red",      "margin-top: 1px", "margin-left: 1px", "padding-top: 1px",
                                   "width: 1px",      "height: 1px",     "font-size: 1px",   "padding-left: 1px",
                                   "text-indent: 1px", "line-height: 1"};
    // Not in order and with equals among them: 0x02000001 comes three times and 0x02000100 twice,
    // and there the order of collection must decide.
    const int32_t kWeights[] = {0x02000300, 0x02000001, 0x02010000, 0x02000001, 0x00000002,
                                0x02000100, 0x03010000, 0x02000001, 0x00000001, 0x02000100};
    std::vector<tova_pix> lists;
    TCSSLookupContext c;
    TCSSLookupContext_Initialize(&c, &fParser.fDict);
    for (size_t i = 0; i < std::size(kDeclarations); ++i) {
        lists.push_back(Declarations((std::string("{ ") + kDeclarations[i] + " }").c_str()));
        TCSSLookup_AddDeclarations(&c, lists.back(), 0, kWeights[i], &fTree, 0);
    }
    // Nothing may have been merged or lost before sorting starts, or the comparisons below would
    // prove little.
    ASSERT_EQ(c.fCascade->fCount, int32_t(std::size(kDeclarations)));
    TCSSLookup_SortEntries(&c);
    std::vector<tova_pix> seen;
    for (int32_t i = 0; i < c.fCascade->fCount; ++i) {
        const TCSSCascadeEntry& e = c.fCascade->fEntries[i];
        seen.push_back(e.fDecl);
        if (i == 0) continue;
        const TCSSCascadeEntry& before = c.fCascade->fEntries[i - 1];
        // Both comparisons are strict, so an entry that came out twice would be caught here too.
        EXPECT_TRUE(before.fWeight < e.fWeight || (before.fWeight == e.fWeight && before.fOrder < e.fOrder))
            << "entry " << i;
    }
    // The entries are readable only until this call, which is why their declarations were copied
    // first.
    TCSSLookupContext_Tidy(&c);
    std::sort(seen.begin(), seen.end());
    std::vector<tova_pix> collected = lists;
    std::sort(collected.begin(), collected.end());
    // Each list has a single declaration, so the place of the list is also the place of the
    // declaration. With both sides sorted this compares them as sets.
    EXPECT_EQ(seen, collected);
    for (tova_pix list : lists) TCSSParser_FreeDeclList(&fParser, list);
}

// A shorthand has no style name of its own, so there is no slot to collect it under, and it must
// be passed over.
TEST_F(CSSLookupContextTest, StyleNamesOutsideTheTableAreNeverCollected)
{
    TCSSDecl decl;
    TCSSDecl_Init(&decl, CSSToken_PropertyById(TOVA_TKID_CSSP_margin));  // a shorthand: no style name
    // The declaration is written into the dictionary by hand, because the collection works on
    // stored records and not on a struct of the caller.
    const tova_pix pix = TCSSDict_NewRecord(&fParser.fDict, int32_t(sizeof(decl)));
    TCSSDict_Write(&fParser.fDict, pix, &decl, int32_t(sizeof(decl)));
    TCSSLookupContext c;
    TCSSLookupContext_Initialize(&c, &fParser.fDict);
    TCSSLookup_AddDeclarations(&c, pix, 0, -1, &fTree, 0);
    // The collection was begun and its block exists, but it stays empty.
    EXPECT_EQ(c.fCascade->fCount, 0);
    TCSSLookupContext_Tidy(&c);
    TCSSDict_FreeDecls(&fParser.fDict, pix);
}

}  // namespace

namespace {

// The parts a shorthand leaves out take the place of what the element held
// in another tuple size, unless that value is final.
TEST_F(CSSLookupTest, AShorthandsLeftOutPartsReplaceHeldValuesUnlessFinal)
{
    const tova_pix p = El(El(0, "body"), "p");
    // Names only the width, so the colour and the style of the top side are the parts left out.
    Sheet("p { border-top: 1px }");
    const tova_pix result = Result(p);
    ASSERT_NE(result, 0u);
    TElementStyleStore store;
    ASSERT_TRUE(ElementStyle_InitializeStore(&store, nullptr, nullptr));
    struct Row {
        // The flag of the colour held beforehand: without it the colour gives way to the value for
        // nothing set, with the final mark it stays.
        uint8_t fHeldFlag;
        int32_t fType;
    } const rows[] = {
        {0, TOVA_STYLE_TUPLE_ENUM},
        {TOVA_STYLE_FLAG_FINAL, TOVA_STYLE_TUPLE_COLOR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fHeldFlag);
        TElementStyleRef ref = 0;
        const TElementStyleRef none = 0;
        TStyleWriter writer;
        ASSERT_TRUE(TStyleWriter_Begin(&writer, &store, &ref, &none, TOVA_STYLE_ORIGIN_DEFAULT));
        // Stands for what the element already had. The same colour is put on the right side, which
        // the sheet does not mention.
        TStyleWriter_SetColor(&writer, TOVA_STYLE_NAME_BORDER_TOP_COLOR, row.fHeldFlag, TOVA_STYLE_ENUM_ANON, 0xC0C0C0);
        TStyleWriter_SetColor(&writer, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0xC0C0C0);
        TCSSLookup_ApplyOrigin(&fParser.fDict, result, 0, &writer, -1);
        const TStyleTuple* top = TStyleWriter_FindTuple(&writer, TOVA_STYLE_NAME_BORDER_TOP_COLOR);
        ASSERT_NE(top, nullptr);
        // The type itself changes: a replaced colour is an enum tuple and no longer a colour, so
        // looking at the colour word alone would not do.
        EXPECT_EQ(top->fType, row.fType);
        EXPECT_EQ(top->fEnum, row.fType == TOVA_STYLE_TUPLE_ENUM ? TOVA_STYLE_ENUM_UNDEFINED : TOVA_STYLE_ENUM_ANON);
        EXPECT_EQ(TStyleWriter_FindTuple(&writer, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR)->fType, TOVA_STYLE_TUPLE_COLOR)
            << "a side the shorthand does not name keeps its value";
        // The part the shorthand does name is written in both rows, whatever happens to the
        // colour.
        const TStyleTuple* width = TStyleWriter_FindTuple(&writer, TOVA_STYLE_NAME_BORDER_TOP_WIDTH);
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(TStyleTuple_Word(width, 0), 1);
        // Given up and not ended, so the next row begins again from nothing held.
        TStyleWriter_Abort(&writer);
    }
    ElementStyle_FinalizeStore(&store);
}

TEST_F(CSSLookupTest, AppliedDeclarationsCarryTheOriginOfTheirSheet)
{
    const tova_pix body = El(0, "body");
    const tova_pix p = El(body, "p", {{"style", "margin-top: 3px"}});
    const std::string default_sheet = "p { margin-right: 2px }";
    // The default sheet is set on the class, and the restart below is what gives its rules to the
    // parser. After that the sheets can be freed and the rules remain.
    ASSERT_TRUE(TCSSParserClass_SetDefaultSheet(&fClass, default_sheet.data(), int32_t(default_sheet.size())));
    ASSERT_TRUE(TCSSParser_Restart(&fParser));
    TCSSParserClass_FreeSheets(&fClass);
    Sheet("p { color: red; margin-left: 1px !important }");
    const tova_pix result = Result(p);
    ASSERT_NE(result, 0u);
    TElementStyleStore store;
    ASSERT_TRUE(ElementStyle_InitializeStore(&store, nullptr, nullptr));
    // Gives each filter an empty style to write into and returns the finished one. The writer's
    // own origin is one that none of the sheets has, so it shows whether the stamp came from the
    // writer or from the declaration.
    auto write = [&](auto apply) {
        TElementStyleRef ref = 0;
        const TElementStyleRef none = 0;
        TStyleWriter writer;
        EXPECT_TRUE(TStyleWriter_Begin(&writer, &store, &ref, &none, TOVA_STYLE_ORIGIN_PRESENTATION));
        apply(&writer);
        EXPECT_TRUE(TStyleWriter_End(&writer));
        return ref;
    };
    // Reads back the origin bits of one tuple, or -1 when the style does not have that name.
    auto origin_of = [&](TElementStyleRef ref, int32_t name) {
        TStyleReader reader;
        TStyleReader_Open(&reader, &ref, &store);
        const TStyleTuple* tuple = TStyleReader_FindTuple(&reader, name);
        const int32_t origin = tuple ? tuple->fFlag & TOVA_STYLE_ORIGINMASK : -1;
        TStyleReader_Close(&reader);
        return origin;
    };
    // The levels are the top byte of the weight: 0 for the default sheet, 2 for normal author
    // rules, 3 for the normal style attribute, with important declarations above these.
    TElementStyleRef by_level =
        write([&](TStyleWriter* w) { TCSSLookup_ApplyInRange(&fParser.fDict, result, 0, w, 2, 113); });
    EXPECT_EQ(origin_of(by_level, TOVA_STYLE_NAME_COLOR), TOVA_STYLE_ORIGIN_AUTHOR);
    EXPECT_EQ(origin_of(by_level, TOVA_STYLE_NAME_MARGIN_LEFT), TOVA_STYLE_ORIGIN_AUTHOR);
    EXPECT_EQ(origin_of(by_level, TOVA_STYLE_NAME_MARGIN_TOP), TOVA_STYLE_ORIGIN_STYLE_ATTR);
    EXPECT_EQ(origin_of(by_level, TOVA_STYLE_NAME_MARGIN_RIGHT), -1) << "the default sheet lies below level 2";
    // Starting from 0 brings in the default sheet, and its declaration keeps its own origin.
    TElementStyleRef every_level =
        write([&](TStyleWriter* w) { TCSSLookup_ApplyInRange(&fParser.fDict, result, 0, w, 0, 113); });
    EXPECT_EQ(origin_of(every_level, TOVA_STYLE_NAME_MARGIN_RIGHT), TOVA_STYLE_ORIGIN_DEFAULT);
    // Only the important declaration lies above the normal levels.
    TElementStyleRef important =
        write([&](TStyleWriter* w) { TCSSLookup_ApplyInRange(&fParser.fDict, result, 0, w, 4, 113); });
    EXPECT_EQ(origin_of(important, TOVA_STYLE_NAME_COLOR), -1);
    // An important declaration moves up in level but is still stamped as the author's.
    EXPECT_EQ(origin_of(important, TOVA_STYLE_NAME_MARGIN_LEFT), TOVA_STYLE_ORIGIN_AUTHOR);
    // By origin the writer's own origin is stamped.
    TElementStyleRef all = write([&](TStyleWriter* w) { TCSSLookup_ApplyOrigin(&fParser.fDict, result, 0, w, -1); });
    EXPECT_EQ(origin_of(all, TOVA_STYLE_NAME_COLOR), TOVA_STYLE_ORIGIN_PRESENTATION);
    EXPECT_EQ(origin_of(all, TOVA_STYLE_NAME_MARGIN_TOP), TOVA_STYLE_ORIGIN_PRESENTATION);
    // Each finished style holds a reference in the store, so all four are given back before the
    // store is closed.
    for (TElementStyleRef* ref : {&by_level, &every_level, &important, &all})
        TElementStyleRef_Release(ref, &store);
    ElementStyle_FinalizeStore(&store);
}

}  // namespace

namespace {

// What the hook below reports. The hook is a plain function that cannot carry a value of its own,
// so the test sets this before each reading.
uint32_t gLinkState = 0;
uint32_t TestLinkState(const TCSSParserOwner*, TPageOutline*, tova_pix) { return gLinkState; }

// An element's property text through the page's rules keeps the rules of
// :link and :visited only for the link state its owner says it is in; an
// owner that cannot tell keeps both, the later then winning.
TEST_F(CSSLookupTest, APropertyTextReadsTheRulesOfTheElementsLinkState)
{
    // The two colour rules weigh the same and the one for visited links comes first, so lime wins
    // wherever both are kept. The margin depends on no state and must survive each time.
    Sheet("a:visited { color: red } a:link { color: lime } a { margin-left: 1px }");
    const tova_pix a = El(0, "a", {{"href", "x.html"}});
    const struct {
        // Whether the owner can tell the link state at all. That differs from a hook that answers
        // 0, which drops both colour rules.
        bool hook;
        uint32_t state;
        const char* color;
    } rows[] = {
        {false, 0, "lime"},
        {true, 1u << TOVA_CSS_PSEUDO_LINK, "lime"},
        {true, 1u << TOVA_CSS_PSEUDO_VISITED, "red"},
        {true, 0, ""},
    };
    // Each call looks the element up anew, so it sees the hook and the state set just before it.
    const auto text_of = [&](int32_t property) {
        TString text = tova_vhandle_nil;
        EXPECT_EQ(TCSSLookup_ElementPropertyText(&fParser, &fTree, tova_handle_nil, a, property, &text), TOVA_E_OK);
        return Taken(text);
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.color);
        fOwner.fLinkState = r.hook ? TestLinkState : nullptr;
        gLinkState = r.state;
        EXPECT_EQ(text_of(TOVA_TKID_CSSP_color), r.color);
        // Shows that only the rules of the link states are dropped and not the whole result.
        EXPECT_EQ(text_of(TOVA_TKID_CSSP_margin_left), "1px");
    }
    fOwner.fLinkState = nullptr;
}

}  // namespace

namespace {

// Every lookup of an element reads its style attribute again: the strings
// and URLs of its values are the dictionary's to keep once, not once more
// at every reading, or a page that restyles or reads its styles in a loop
// fills the tank.
TEST_F(CSSLookupTest, AStyleAttributeReadAgainKeepsItsStringsOnce)
{
    const tova_pix p =
        El(0, "p", {{"style", "font-family: a, b; background-image: url(http://h/x.png); color: blue"}});
    // The first reading may store what it needs, so usage is measured only after it.
    ASSERT_NE(Result(p), 0u);
    const TTankUsage once = TovaTankUsage();
    for (int i = 0; i < 300; ++i) ASSERT_NE(Result(p), 0u);
    // Compares with the usage after the first reading: 300 more may add neither strings nor
    // results nor declarations.
    TovaExpectSameUsage(once, "after the attribute was read again");
}

}  // namespace
