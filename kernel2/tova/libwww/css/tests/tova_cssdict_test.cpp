// The rule dictionary: filing by subject, shared selectors and values, the dump.
#include "tova_css_test_support.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2::css_test {
namespace {

using DictTest = CSSParserTest;

// Three rules make two selectors: the second rule for p finds the record of the first and adds its
// declaration list there.
TEST_F(DictTest, IdenticalSelectorsShareOneRecord)
{
    Parse("p { color: red } p { margin-top: 0 } p.x { color: red }");
    const std::vector<tova_pix> p = Selectors("p");
    ASSERT_EQ(p.size(), 2u);  // p and p.x
    // Selectors come newest first, so plain p is behind p.x.
    const TCSSSelector plain = Read<TCSSSelector>(p[1]);
    const TCSSDeclList first = Read<TCSSDeclList>(plain.fDeclList);
    ASSERT_NE(first.fNextDeclList, 0u);
    // Exactly two lists, one per rule, in the order of the sheet: colour, then margin.
    EXPECT_EQ(Read<TCSSDeclList>(first.fNextDeclList).fNextDeclList, 0u);
    EXPECT_EQ(Decls(first.fDecl)[0].fProperty, "color");
    EXPECT_EQ(Decls(Read<TCSSDeclList>(first.fNextDeclList).fDecl)[0].fProperty, "margin-top");
}

// Six rules, five selectors. `#ab` and `#ba` have the same letters and length, and the two
// languages differ in their argument alone, so the text itself must be compared. Only the repeated
// `p[x]` is merged, which its second list shows.
TEST_F(DictTest, SelectorsDifferingInTextStayApart)
{
    Parse("p#ab { color: red } p#ba { color: red } p:lang(ja) { color: red } p:lang(en) { color: red }"
          " p[x] { color: red } p[x] { width: 1px }");
    const std::vector<tova_pix> p = Selectors("p");
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NE(Read<TCSSDeclList>(Read<TCSSSelector>(p[0]).fDeclList).fNextDeclList, 0u);  // the two p[x]
}

TEST_F(DictTest, SelectorTextBufferGrows)
{
    std::string sheet;
    for (int i = 0; i < 300; ++i)
        sheet += "p#identifier-number-" + std::to_string(i) + " { color: red }";
    Parse(sheet.c_str());
    const std::vector<tova_pix> p = Selectors("p");
    ASSERT_EQ(p.size(), 300u) << gMessages.substr(0, 300);
    // p[0] is the rule filed last, number 299. Its text is reached from the selector through the
    // compound to the simple selector, and must still be right after the buffer has grown.
    const TCSSSimpleSelector last =
        Read<TCSSSimpleSelector>(Read<TCSSCompound>(Read<TCSSSelector>(p[0]).fPrecSel).fPrecSelInfo);
    const std::string want = "identifier-number-299";
    // 21 characters and the closing zero byte; the returned length leaves the zero out.
    char text[22];
    ASSERT_EQ(size_t(TCSSDict_SelectorText(Dict(), &last.fFirst, text, int32_t(want.size() + 1))), want.size());
    EXPECT_EQ(text, want);
}

TEST(CSSDictResultHashTest, FollowsTheFormula)
{
    const tova_pix values[] = {4, 8, 0x1234};
    // Pins the exact number, so any change in how the handles are combined shows up here. An empty
    // list gives 0.
    EXPECT_EQ(TCSSDict_ResultHash(values, 3), 369446287u);
    EXPECT_EQ(TCSSDict_ResultHash(values, 0), 0u);
}

TEST_F(DictTest, PedigreeFlagMarksAncestorTests)
{
    Parse("p { color: red } .x { color: red }");
    // Still clear although the built-in link rules are loaded: neither they nor these single
    // selectors look at ancestors. There is no Fresh before the next sheet, so it is that sheet's
    // `div p` that sets the flag.
    EXPECT_FALSE(Dict()->fFlags & TOVA_CSS_DICT_PEDIGREE);
    Parse("div p { color: red }");
    EXPECT_TRUE(Dict()->fFlags & TOVA_CSS_DICT_PEDIGREE);
}

TEST_F(DictTest, EqualValuesShareOneRecordUnlessUnshared)
{
    Parse("p { color: red } h1 { color: red } h2 { color: blue }");
    // Handles are compared, not colours: the same handle means the same record.
    const tova_pix p = DeclsOf("p")[0].fValue;
    EXPECT_EQ(DeclsOf("h1")[0].fValue, p);
    EXPECT_NE(DeclsOf("h2")[0].fValue, p);
    Fresh();
    // With this flag two equal reds get a record each. It is set after Fresh and before Parse, so
    // the new parser starts with it.
    fSettings.fFlags = TOVA_CSS_SETTINGS_UNSHARED;
    Parse("p { color: red } h1 { color: red }");
    EXPECT_NE(DeclsOf("h1")[0].fValue, DeclsOf("p")[0].fValue);
}

TEST_F(DictTest, ClassFilterAndSignature)
{
    Parse(".a { color: red } #x { color: red } [class] { color: red } [CLASS=b] { color: red }");
    const std::vector<tova_pix> any = Selectors("");
    ASSERT_EQ(any.size(), 4u);
    // Unsigned, so that the remainder below can't be negative and the shift stays in range.
    const uint32_t ha = uint32_t(tova_ss_ihashcode("a", 1));
    const uint32_t hb = uint32_t(tova_ss_ihashcode("b", 1));
    // Newest first: [CLASS=b], [class], #x, .a
    const TCSSSelector equal = Read<TCSSSelector>(any[0]);
    const TCSSSelector present = Read<TCSSSelector>(any[1]);
    const TCSSSelector id = Read<TCSSSelector>(any[2]);
    const TCSSSelector cls = Read<TCSSSelector>(any[3]);
    // The hash modulo 31 picks one of the bits 0 to 30; a hash of 40 would pick bit 9. `[class]`
    // accepts any class and so has all 31 bits, while `#x`, which tests no class, has bit 31
    // alone.
    EXPECT_EQ(cls.fClassFilter, 1u << (ha % 31));
    // A class is filed as an attribute-includes test. The signature combines the bit of the test's
    // type with the hash by exclusive or; for an id it is the type bit alone.
    EXPECT_EQ(cls.fSignature, (1u << TOVA_CSS_SIMPLE_ATTR_INCLUDE) ^ ha);
    EXPECT_EQ(id.fClassFilter, 0x80000000u);
    EXPECT_EQ(id.fSignature, 1u << TOVA_CSS_SIMPLE_ID);
    EXPECT_EQ(present.fClassFilter, 0x7FFFFFFFu);
    EXPECT_EQ(equal.fClassFilter, 1u << (hb % 31));
}

TEST_F(DictTest, LongClassNamesHashWhole)
{
    const std::string name(300, 'k');
    // 301 characters in all, with the `x` at the very end. A hash over a shortened name would miss
    // it and most likely choose another bit.
    Parse(("." + name + "x { color: red }").c_str());
    const std::vector<tova_pix> any = Selectors("");
    ASSERT_EQ(any.size(), 1u);
    const uint32_t h = uint32_t(tova_ss_ihashcode((name + "x").c_str(), 301));
    EXPECT_EQ(Read<TCSSSelector>(any[0]).fClassFilter, 1u << (h % 31));
}

TEST_F(DictTest, BuiltInLinkRulesComeFirstInOrder)
{
    Parse("a:link { color: green }");
    const std::vector<tova_pix> a = Selectors("a");
    // The author's `a:link` is not merged with the built-in rule, although both test the same
    // thing. Being older, the built-in rules stand last.
    ASSERT_EQ(a.size(), 3u);  // the author's, then the built-in :visited and :link
    const TCSSSelector link = Read<TCSSSelector>(a[2]);
    EXPECT_EQ(link.fPseudo, 1u << TOVA_CSS_PSEUDO_LINK);
    EXPECT_EQ(link.fSpecificity, 0u);
    const StoredDecl builtin = Decls(Read<TCSSDeclList>(link.fDeclList).fDecl)[0];
    // The built-in rule has specificity 0 and this very low order, so the author's declaration
    // comes after it on both counts.
    EXPECT_EQ(builtin.fOrder, -32767);
    EXPECT_EQ(builtin.fTuple.uObject.fInteger, 0x0000FF);
    const TCSSSelector mine = Read<TCSSSelector>(a[0]);
    EXPECT_EQ(mine.fSpecificity, 0x02000101u);
    const StoredDecl author = Decls(Read<TCSSDeclList>(mine.fDeclList).fDecl)[0];
    EXPECT_GT(author.fOrder, builtin.fOrder);
    EXPECT_EQ(author.fTuple.uObject.fInteger, 0x008000);
}

TEST_F(DictTest, DumpOfTheLinkRule)
{
    // Starts the parser without a sheet, so that the dump holds the built-in link rules alone.
    Start();
    gMessages.clear();
    TCSSDict_Dump(Dict(), tova_false);
    // The dump goes through the message channel, one message per line, which is why the expected
    // text contains line feeds. It stops ahead of the id numbers, so it doesn't depend on them.
    EXPECT_TRUE(Said("---- Dict ----\n  ---- Rule Entry ----\n---- Entry ----\n  fSelId.fTK   = a (id "));
    EXPECT_TRUE(Said("  fPseudo\t        = 00000002\n"));
    // The two masks differ by one bit, as each pseudo-class has the bit of its id.
    EXPECT_TRUE(Said("  fPseudo\t        = 00000004\n"));
    EXPECT_TRUE(Said("  fType                      = attr pseudo\n  fVal.fPseudo.fPseudoId     = link (id "));
    EXPECT_TRUE(Said("  fPropId      = color (id "));
    EXPECT_TRUE(Said("  fType        = COLOR (6)\n  fColor       = 0x0000ff (COLOR)\n"));
}

TEST_F(DictTest, DumpOfValuesAndSelectors)
{
    Parse("div > p#i[lang|=en]:lang(ja) { width: 1.5em; text-decoration: underline; display: block; margin: 0 }");
    EXPECT_TRUE(Said("  fCombinator  = > (child) (2)\n"));
    EXPECT_TRUE(Said("  fVal.fID.fIDStr            = \"i\"\n"));
    EXPECT_TRUE(Said("  fVal.fAttr.fAttrStr        = \"lang\"\n  fVal.fAttr.fValStr         = \"en\"\n"));
    EXPECT_TRUE(Said("  fVal.fPseudoFunc.fArgStr   = \"ja\"\n"));
    EXPECT_TRUE(Said("  fFloat       = 1.50 EM\n"));
    EXPECT_TRUE(Said("  fBitFlag     = 0x1\n"));
    EXPECT_TRUE(Said("  fType        = ENUM (1)\n  fEnum        = BLOCK(15)\n"));
    EXPECT_TRUE(Said("  fInteger     = 0 PX\n"));
}

TEST_F(DictTest, TidyReleasesEveryString)
{
    // The fixture's leak check holds the strings and URLs to their release.
    Parse("p { font-family: a b; background-image: url(x.gif); -wap-input-format: 'NNN' }");
    // All three must really be stored, or the leak check would have no string or URL to hold to
    // its release.
    EXPECT_EQ(DeclsOf("p").size(), 3u);
}

}  // namespace
}  // namespace tova2::css_test

namespace tova2::css_test {
namespace {

TEST_F(DictTest, XMLNamesAreReleasedWithTheDictionary)
{
    // Set before Parse, which initialises the parser with this owner.
    fOwner.fXML = tova_true;
    Parse("Rect { color: red } rect, svg Rect { color: blue } g x { }");
    const tova_pix entry = TCSSDict_FindRuleEntry(Dict(), 0, TOVA_CSS_SEL_XML);
    EXPECT_EQ(entry, 0u);  // no rule names no element in XML
    // The fixture's leak check holds the names to their release at tidy time.
}

}  // namespace
}  // namespace tova2::css_test

namespace tova2::css_test {
namespace {

TEST_F(DictTest, EveryAllocationFailureLeavesNothingBehind)
{
    // Mixes class, id, attribute, language and child tests with shorthands, strings and a URL, so
    // that failures hit many kinds of allocation.
    const char* sheet =
        "h1, p.x#y[lang|=en]:lang(ja) > em { font: italic 12px/14px serif; background: url(a.gif) red }"
        " p { color: red } p { margin: 0 1px } a:hover { font-family: a b }";
    // Counted after SetUp, so the settings and the base URL are part of the baseline.
    const int32_t blocks = UsedBlocks();
    const int32_t handles = UsedMasterPointers();
    const int failures = Tova2FailEachAllocation(
        [&] {
            // A local parser, because each round must build and tidy its own. The fixture's parser
            // is not started in this test.
            TCSSParser parser;
            // No tidy follows here: an initialise that fails has to release what it took by
            // itself.
            if (!TCSSParser_Initialize(&parser, &fSettings, &fOwner)) return false;
            const TCSSSpan span{sheet, int32_t(std::strlen(sheet))};
            TCSSParser_ParseText(&parser, fBase, &span, 0);
            TCSSParser_Tidy(&parser);
            return true;
        },
        [] {},
        // The parse goes on past a failure; what it built must still go with the tidy.
        [&] {
            EXPECT_EQ(UsedBlocks(), blocks);
            EXPECT_EQ(UsedMasterPointers(), handles);
        });
    // Guards against an empty pass in which no allocation was made to fail.
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace tova2::css_test
