// CSS dictionary: selector sharing, grouped rules, importance, key masks, dump, failure.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tests/css_parser_test_support.h"
#include "tova/libwww/css/tova_cssdict.h"

namespace {

// The two properties the rules below set, by index.
const TCSSPropertyEntry* Property(int32_t index)
{
    // Index 0 is the colour; any other index gives the top margin.
    return CSSToken_PropertyById(index == 0 ? TOVA_TKID_CSSP_color : TOVA_TKID_CSSP_margin_top);
}

// Most tests need only that these differ, but DumpFormat also expects the 80 in its printed text.
constexpr uint32_t kTokenP = 80, kTokenH1 = 40, kTokenH2 = 41;

// Builds one expected line at a time. Text beyond 255 characters would be cut off by the buffer,
// so longer expectations are joined from several calls.
std::string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

struct Simple {
    uint32_t type;
    const char* text;
};

// Gives each test a new dictionary and helpers that build rule records by hand, without the
// parser. Records live in the dictionary's bag and are named by their tova_pix; a test that
// doesn't pass its records to a rule frees them itself.
class CssDictTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        // A fatal failure in SetUp keeps the test body from running on a dictionary that was not
        // set up.
        ASSERT_TRUE(TCSSDict_Initialize(&fDict, nullptr, tova_false));
        // The captured text is held outside the fixture, so what an earlier test printed has to be
        // dropped here.
        CSSPrinted().clear();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the dictionary goes before the base class's own
        // teardown.
        TCSSDict_Finalize(&fDict);
        TovaTankTest::TearDown();
    }

    // Copies the record byte for byte into a new item, so T has to be a plain record. A failed
    // allocation is reported but does not stop the test; the caller then gets 0.
    template <typename T>
    tova_pix New(const T& record)
    {
        const tova_pix pix = TCSSDict_NewRecord(&fDict, int32_t(sizeof(T)));
        EXPECT_NE(pix, 0u);
        if (pix) TCSSDict_Write(&fDict, pix, &record, int32_t(sizeof(T)));
        return pix;
    }
    // Returns a copy. Changing it does not change the dictionary until it is written back with
    // TCSSDict_Write, as the pseudo-class test does.
    template <typename T>
    T Get(tova_pix pix)
    {
        T record;
        TCSSDict_Read(&fDict, pix, &record, int32_t(sizeof(T)));
        return record;
    }

    // One compound selector: an element token (0 universal) and its simple selectors.
    tova_pix Selector(uint32_t token, const std::vector<Simple>& simples, uint32_t specificity)
    {
        tova_pix infos = 0;
        // Built from the last to the first, since each record needs the pix of its successor. For
        // an id followed by a class, the class record is made first with link 0, then the id
        // record pointing to it, and the id ends up as the head.
        for (auto it = simples.rbegin(); it != simples.rend(); ++it) {
            TCSSPreciseSelectorInfo info;
            TCSSPreciseSelectorInfo_Init(&info);
            info.fType = it->type;
            uint32_t offset = 0;
            const int32_t length = int32_t(strlen(it->text));
            EXPECT_TRUE(TCSSDict_PoolAppend(&fDict, it->text, length, &offset));
            // The record refers to its text by offset and length in the string pool, not by a
            // pointer.
            info.fVal[0] = offset;
            info.fVal[1] = uint32_t(length);
            info.fNextPrecSelInfo = infos;
            infos = New(info);
        }
        TCSSPreciseSelector compound;
        TCSSPreciseSelector_Init(&compound);
        compound.fSelId = token;
        compound.fPrecSelInfo = infos;
        TCSSSelector sel;
        TCSSSelector_Init(&sel);
        sel.fSpecificity = specificity;
        sel.fPrecSel = New(compound);
        // The selector is not yet part of any rule. TCSSDict_AddRule either links it in or, when
        // an equal one is there, frees it, so this pix may be dead after that call.
        return New(sel);
    }

    // Makes one declaration with its value interned. A chain is built backwards: the later
    // declaration is made first and passed as `next`.
    tova_pix Decl(int32_t property, const TStyleTuple& value, uint32_t specificity, tova_pix next = 0)
    {
        TCSSDecl decl;
        TCSSDecl_Init(&decl, Property(property));
        decl.fSpecificity = specificity;
        TCSSValue v;
        TCSSValue_Init(&v, &decl);
        // Two bytes from fFlag on, which are the flag and the enum byte after it. The tuple's name
        // and type stay as TCSSValue_Init set them, because those in `value` are 0.
        memcpy(&v.fTuple.fFlag, &value.fFlag, 2);
        memcpy(v.fTuple.fPayload, value.fPayload, sizeof(v.fTuple.fPayload));
        decl.fValue = TCSSDict_InternValue(&fDict, &v);
        // TCSSDecl_Init marks a declaration as a shorthand default; cleared, it counts as an
        // ordinary one.
        decl.fFlag = 0;
        decl.fNextDecl = next;
        return New(decl);
    }

    // Name and type are left 0: Decl ignores them, and DumpedValueLines fills them in itself. Mind
    // the order: here the enum byte comes before the word, in Tuple after it.
    static TStyleTuple Value(uint8_t flag, uint8_t e, int32_t word) { return Tuple(0, 0, flag, word, e); }

    // Walks the hash chains, so a selector shared by several rules counts once and one not yet
    // added to a rule does not count.
    int32_t SelectorCount()
    {
        int32_t n = 0;
        for (uint32_t head : fDict.fSelectorBuckets)
            for (tova_pix e = head; e; e = Get<TCSSSelector>(e).fHashLink) ++n;
        return n;
    }

    TCSSDict fDict;
};

TEST_F(CssDictTest, RulesWithOneSelectorShareIt)
{
    const tova_pix d1 = Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, 0xFF0000), 0x02000101);
    const tova_pix d2 = Decl(1, Value(TOVA_STYLE_UNIT_PX, 207, 4), 0x02000101);
    tova_pix l1, l2;
    const tova_pix s1 = Selector(kTokenP, {{TOVA_CSS_SEL_CLASS, "a"}}, 0x02000101);
    ASSERT_TRUE(TCSSDict_AddRule(&fDict, s1, d1, 0, &l1));
    // Counted after d2 was made, so the next rule's own records are the only difference.
    const int32_t items = fDict.fBag.fItems;
    ASSERT_TRUE(TCSSDict_AddRule(&fDict, Selector(kTokenP, {{TOVA_CSS_SEL_CLASS, "a"}}, 0x02000101), d2, 0, &l2));
    // Selector made three records (simple selector, compound, selector) and the rule a list: four
    // more, three of them freed again, leaves one.
    EXPECT_EQ(fDict.fBag.fItems, items + 1);  // the new list stays; the equal selector went
    EXPECT_EQ(SelectorCount(), 1);
    const auto sel = Get<TCSSSelector>(s1);
    EXPECT_EQ(sel.fDeclList, l1);
    // The lists hang on the shared selector in the order the rules were added, l1 before l2.
    EXPECT_EQ(Get<TCSSDeclList>(l1).fNextDeclList, l2);
    EXPECT_EQ(Get<TCSSDeclList>(l2).fDecl, d2);
    // Another class is another selector under the same rule entry, the newest first.
    tova_pix l3;
    const tova_pix s3 = Selector(kTokenP, {{TOVA_CSS_SEL_CLASS, "b"}}, 0x02000101);
    ASSERT_TRUE(TCSSDict_AddRule(&fDict, s3, d1, 0, &l3));
    EXPECT_EQ(SelectorCount(), 2);
    EXPECT_EQ(Get<TCSSSelector>(s3).fNextSel, s1);
    // Both selectors are a single compound, so the flag for ancestors must stay clear.
    EXPECT_EQ(fDict.fDictFlags & TOVA_CSS_DICT_HAS_ANCESTORS, 0u);
}

TEST_F(CssDictTest, ManyRulesOfOneKeyCompoundKeepTheirSelectorsApartAndTheirListsInOrder)
{
    // An attribute name is left out of the key compound's hash: every selector
    // below has the same one, more of them than a page's own few rules.
    constexpr int32_t kSelectors = 100, kRepeats = 3;
    // `first` keeps the selectors of round 0, the ones that stay in the dictionary. Those of later
    // rounds are equal and freed by TCSSDict_AddRule, so their pix must not be read afterwards.
    std::vector<tova_pix> first(kSelectors), lists;
    for (int32_t round = 0; round < kRepeats; ++round)
        for (int32_t i = 0; i < kSelectors; ++i) {
            const std::string name = "a" + std::to_string(i);
            const tova_pix sel = Selector(kTokenP, {{TOVA_CSS_SEL_ATTR, name.c_str()}}, 0x02000101);
            tova_pix list = 0;
            ASSERT_TRUE(TCSSDict_AddRule(&fDict, sel, Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, i), 0x02000101), 0,
                                         &list));
            if (round == 0) first[size_t(i)] = sel;
            // One selector is followed through all rounds: a7 collects three lists, one a round.
            if (i == 7) lists.push_back(list);
        }
    // 300 rules were added, but only the 100 different names may leave a selector.
    EXPECT_EQ(SelectorCount(), kSelectors);
    std::vector<tova_pix> chained;
    for (tova_pix l = Get<TCSSSelector>(first[7]).fDeclList; l; l = Get<TCSSDeclList>(l).fNextDeclList)
        chained.push_back(l);
    // Comparing the whole vector checks the order and also that no list of another selector got
    // into this chain.
    EXPECT_EQ(chained, lists);
    // Cleared, the dictionary takes the same rules again from nothing.
    TCSSDict_Clear(&fDict);
    EXPECT_EQ(SelectorCount(), 0);
    for (int32_t i = 0; i < 2 * kSelectors; ++i) {
        // The names repeat after 100: rule 107 is a7 again and has to find the selector of rule 7.
        const std::string name = "a" + std::to_string(i % kSelectors);
        tova_pix list = 0;
        ASSERT_TRUE(TCSSDict_AddRule(&fDict, Selector(kTokenP, {{TOVA_CSS_SEL_ATTR, name.c_str()}}, 0x02000101),
                                     Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, i), 0x02000101), 0, &list));
    }
    EXPECT_EQ(SelectorCount(), kSelectors);
}

TEST_F(CssDictTest, ManyRulesOfAFewSelectorsAreChainedInTheirOrder)
{
    // Two selectors, each written again and again, as a generated sheet or a
    // page of many presentational attributes has them.
    constexpr int32_t kRules = 200;
    const char* const names[2] = {"a", "b"};
    tova_pix first[2] = {0, 0};
    std::vector<tova_pix> lists[2];
    for (int32_t i = 0; i < kRules; ++i) {
        // Even rules go to "a" and odd ones to "b", so neighbouring rules never share a selector
        // and each chain gets 100 lists.
        const int32_t which = i % 2;
        const tova_pix sel = Selector(kTokenP, {{TOVA_CSS_SEL_CLASS, names[which]}}, 0x02000101);
        tova_pix list = 0;
        ASSERT_TRUE(TCSSDict_AddRule(&fDict, sel, Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, i), 0x02000101), 0,
                                     &list));
        // Only the first selector of each name stays alive; the later ones are equal to it and
        // freed when their rule is added.
        if (!first[which]) first[which] = sel;
        lists[which].push_back(list);
    }
    EXPECT_EQ(SelectorCount(), 2);
    for (int32_t which = 0; which < 2; ++which) {
        std::vector<tova_pix> chained;
        for (tova_pix l = Get<TCSSSelector>(first[which]).fDeclList; l; l = Get<TCSSDeclList>(l).fNextDeclList)
            chained.push_back(l);
        EXPECT_EQ(chained, lists[which]) << names[which];
    }
}

TEST_F(CssDictTest, PseudoClassSelectorsDifferByTheirSecondWord)
{
    // A pseudo-class simple selector: its token record and the word beside it.
    const auto pseudo = [&](uint32_t second) {
        // Selector can only put a text's offset and length into the two words. So the finished
        // record is read back, both words are replaced and it is written in place, before
        // TCSSDict_AddRule compares it with others.
        const tova_pix sel = Selector(kTokenP, {{TOVA_CSS_SEL_PSEUDO, ""}}, 0x02000101);
        const auto compound = Get<TCSSPreciseSelector>(Get<TCSSSelector>(sel).fPrecSel);
        auto info = Get<TCSSPreciseSelectorInfo>(compound.fPrecSelInfo);
        info.fVal[0] = 3;
        info.fVal[1] = second;
        TCSSDict_Write(&fDict, compound.fPrecSelInfo, &info, int32_t(sizeof(info)));
        return sel;
    };
    struct Row {
        const char* name;
        uint32_t first, second;
        int32_t selectors;
    } rows[] = {
        {"same second word", 1, 1, 1},
        {"other second word", 1, 2, 2},
    };
    for (const Row& row : rows) {
        // Each row starts empty, so SelectorCount sees that row's two rules only.
        TCSSDict_Clear(&fDict);
        const tova_pix chain = Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, 0xFF0000), 0x02000101);
        tova_pix l1 = 0, l2 = 0;
        ASSERT_TRUE(TCSSDict_AddRule(&fDict, pseudo(row.first), chain, 0, &l1)) << row.name;
        // Both rules use one declaration chain. Passing l1 says so, which the dictionary needs in
        // order to free the chain once.
        ASSERT_TRUE(TCSSDict_AddRule(&fDict, pseudo(row.second), chain, l1, &l2)) << row.name;
        EXPECT_EQ(SelectorCount(), row.selectors) << row.name;
    }
}

// A group such as "h1, h2 { ... }" makes one rule for each selector, all pointing to one chain of
// declarations. The lists of the group are linked through fShares so that the chain has a single
// end of life.
TEST_F(CssDictTest, AGroupSharesOneChainFreedOnce)
{
    const tova_pix chain = Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, 0x00FF00), 0x02000001);
    tova_pix l1, l2;
    ASSERT_TRUE(TCSSDict_AddRule(&fDict, Selector(kTokenH1, {}, 0x02000001), chain, 0, &l1));
    ASSERT_TRUE(TCSSDict_AddRule(&fDict, Selector(kTokenH2, {}, 0x02000001), chain, l1, &l2));
    EXPECT_EQ(SelectorCount(), 2);
    EXPECT_EQ(Get<TCSSDeclList>(l1).fDecl, chain);
    EXPECT_EQ(Get<TCSSDeclList>(l2).fDecl, chain);
    // The link runs from the earlier list to the later one, and the last list of the group has 0.
    EXPECT_EQ(Get<TCSSDeclList>(l1).fShares, l2);
    EXPECT_EQ(Get<TCSSDeclList>(l2).fShares, 0u);
    TCSSDict_Clear(&fDict);  // a second free of the chain would be reported by the bag
    // Clearing does not bring the bag down to nothing: one item stays, while selectors and string
    // pool are gone.
    EXPECT_EQ(fDict.fBag.fItems, 1);
    EXPECT_EQ(SelectorCount(), 0);
    EXPECT_FALSE(fDict.fStringPool);
    EXPECT_TRUE(fDict.fCascade);
}

// The order of the rows is the expectation: each must end with a lower specificity than the row
// before. The user's sheet is the strongest when important but ranks below author rules when not,
// which is why the origin is handed to TCSSDecl_SetImportant.
TEST_F(CssDictTest, ImportanceRanksAboveSpecificity)
{
    struct Row {
        const char* name;
        int32_t origin;
        uint32_t specificity;
        bool important;
    } rows[] = {
        // strongest first
        {"important user", TOVA_CSS_STYLE_TYPE_USER, 0x01000001, true},
        {"important style attribute", TOVA_CSS_STYLE_TYPE_STYLEATTR, 0x03000000, true},
        {"important author, id", TOVA_CSS_STYLE_TYPE_AUTHOR, 0x02010000, true},
        {"important author", TOVA_CSS_STYLE_TYPE_AUTHOR, 0x02000001, true},
        {"important default sheet", TOVA_CSS_STYLE_TYPE_DEFAULT, 0x00000001, true},
        {"normal style attribute", TOVA_CSS_STYLE_TYPE_STYLEATTR, 0x03000000, false},
        {"normal author, many ids", TOVA_CSS_STYLE_TYPE_AUTHOR, 0x02FFFFFF, false},
        {"normal user", TOVA_CSS_STYLE_TYPE_USER, 0x01000001, false},
    };
    // The largest value, so that the first row passes the strict comparison.
    uint32_t previous = UINT32_MAX;
    for (const Row& row : rows) {
        TCSSDecl decl;
        TCSSDecl_Init(&decl, Property(0));
        EXPECT_EQ(decl.fFlag, TOVA_CSS_DECL_SHORTHAND_DEFAULT);
        // Set before the importance, because TCSSDecl_SetImportant raises this number; DumpFormat
        // shows 02000101 becoming 52000101.
        decl.fSpecificity = row.specificity;
        if (row.important) TCSSDecl_SetImportant(&decl, row.origin);
        EXPECT_EQ(bool(decl.fFlag & TOVA_CSS_DECL_IMPORTANT), row.important) << row.name;
        EXPECT_LT(decl.fSpecificity, previous) << row.name;
        previous = decl.fSpecificity;
    }
}

// The mask packs a compound's keys into 32 bits: the low 28 hold one bit chosen by the class, the
// top 4 the low bits of the id's hash.
TEST_F(CssDictTest, KeyMaskHoldsOneClassBitAndTheIdBits)
{
    struct Row {
        const char* name;
        std::vector<Simple> simples;
    } rows[] = {
        {"id then class", {{TOVA_CSS_SEL_ID, "main"}, {TOVA_CSS_SEL_CLASS, "note"}}},
        {"class then id, other case", {{TOVA_CSS_SEL_CLASS, "NOTE"}, {TOVA_CSS_SEL_ID, "Main"}}},
    };
    // Hashed in lower case only, while the second row writes "Main" and "NOTE": both rows must
    // come to the same mask and hash.
    const uint32_t id_hash = uint32_t(tova_ss_ihash("main", 4));
    const uint32_t class_hash = uint32_t(tova_ss_ihash("note", 4));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const tova_pix sel = Selector(kTokenP, row.simples, 0x02010101);
        uint32_t hash = 0;
        const uint32_t mask = TCSSDict_SelectorKeyMask(&fDict, sel, &hash);
        EXPECT_EQ(__builtin_popcount(mask & 0x0FFFFFFFu), 1);
        // The class hash modulo 28 picks the bit: a hash of 30 would set bit 2.
        EXPECT_EQ(mask & 0x0FFFFFFFu, 1u << (class_hash % 28));
        // Only the id hash's lowest four bits fit: 0x1234 would leave 4.
        EXPECT_EQ(mask >> 28, id_hash & 15u);
        // The parts are joined by exclusive or, so the order of id and class in the selector makes
        // no difference.
        EXPECT_EQ(hash, (1u << 1) ^ (1u << 2) ^ id_hash ^ class_hash);
        // This selector was never given to a rule, so clearing the dictionary's rules would not
        // reach it.
        TCSSDict_FreeSelectors(&fDict, sel);
    }
    TCSSSelector empty;
    TCSSSelector_Init(&empty);
    const tova_pix none = New(empty);
    // Starts at a value other than 0, so that the check below proves the call wrote it.
    uint32_t hash = 5;
    EXPECT_EQ(TCSSDict_SelectorKeyMask(&fDict, none, &hash), 0u);
    EXPECT_EQ(hash, 0u);
    TCSSDict_FreeSelectors(&fDict, none);
}

TEST_F(CssDictTest, DumpFormat)
{
    TovaClearDebugText();
    TCSSDict_Dump(&fDict, tova_false);  // no print procedure: nothing anywhere
    EXPECT_EQ(TovaDebugText(), "");
    EXPECT_EQ(CSSPrinted(), "");

    fDict.fDictPrint = CSSCapturePrint;
    // Static, so the lambda can use it without a capture. Its address is what the dump prints
    // beside the token number.
    static const int kTokenRecord = 0;
    fDict.fElementTokenRecord = [](uint32_t) -> const void* { return &kTokenRecord; };
    // Expected twice below: once for the rule entry and once for the compound, which has the same
    // token.
    const std::string token_line = Format("  fSelId.fTK   = 80 (%p)\n", static_cast<const void*>(&kTokenRecord));
    TCSSDecl decl;
    TCSSDecl_Init(&decl, Property(0));
    decl.fSpecificity = 0x02000101;
    // Only the declaration's specificity is raised. The selector made below keeps 02000101, and
    // the expected text has both numbers.
    TCSSDecl_SetImportant(&decl, TOVA_CSS_STYLE_TYPE_AUTHOR);
    TCSSValue v;
    TCSSValue_Init(&v, &decl);
    v.fTuple.fFlag = TOVA_STYLE_COLOR_HEX6;
    TStyleTuple_SetWord(&v.fTuple, 0, 0xFF0000);
    decl.fValue = TCSSDict_InternValue(&fDict, &v);
    // Takes away the shorthand mark but keeps the important one, hence the flag 0001 in the dump.
    // The Decl helper would not do here, as it sets all flags to 0.
    decl.fFlag &= uint16_t(~TOVA_CSS_DECL_SHORTHAND_DEFAULT);
    const tova_pix d = New(decl);
    const tova_pix sel = Selector(kTokenP, {{TOVA_CSS_SEL_CLASS, "a"}}, 0x02000101);
    tova_pix list;
    ASSERT_TRUE(TCSSDict_AddRule(&fDict, sel, d, 0, &list));
    // The dump prints records by their pix, which differ from run to run of the code, so the
    // expected text takes them from the records themselves.
    const auto s = Get<TCSSSelector>(sel);
    const auto c = Get<TCSSPreciseSelector>(s.fPrecSel);
    TCSSDict_Dump(&fDict, tova_false);
    // Compared as a whole: spacing, the tab after fPseudo and the order of the records all count.
    // Records are printed as plain hex, but fDecl is padded to eight digits.
    const std::string expected =
        "---- Dict ----\n"
        "  ---- Rule Entry ----\n"
        "---- Entry ----\n" + token_line +
        Format("---- Selector ---- (%x)\n", sel) +
        "  fSpecificity    = 02000101\n"
        "  fPseudo\t        = 00000000\n"
        "  fPedigree       = 00000000\n" +
        Format("  fPrecSel        = %x\n", s.fPrecSel) + Format("  fDeclList       = %x\n", list) +
        "  fNextSel        = 0\n" + Format("---- Precise description of Selector ---- (%x)\n", s.fPrecSel) +
        token_line + "  fCombinator  = none (descendant) (0)\n" +
        Format("  fPrecSelInfo = %x\n", c.fPrecSelInfo) + "  fNextPrecSel = 0\n" +
        Format("---- Precise description Information of Selector ---- (%x)\n", c.fPrecSelInfo) +
        "  fType                      = .class\n"
        "  fVal.fClass.fClassStr      = \"a\"\n"
        "  fNextPrecSelInfo            = 0\n" +
        Format("---- Rule Declaration List ---- (%x)\n", list) + Format("  fDecl        = %08x\n", d) +
        Format("---- Rule Declaration  ---- (%x)\n", d) +
        Format("  fPropId      = color (id %p)\n", static_cast<const void*>(Property(0))) +
        "  fSpecificity = 52000101\n"
        "  fFlag        = 0001\n" +
        Format("---- Rule Value ---- (%x)\n", decl.fValue) +
        "  fType        = COLOR (6)\n"
        "  fColor       = #ff0000\n"
        "  fNextDecl   = 0\n"
        "  fNextDeclList= 0\n";
    EXPECT_EQ(CSSPrinted(), expected);
}

// Each row is one value dumped through a rule of its own. Floats are kept in thousandths, so -500
// prints as -0.500 and 1500 as 1.500.
TEST_F(CssDictTest, DumpedValueLines)
{
    fDict.fDictPrint = CSSCapturePrint;
    // The tuple of the "string" row holds only this string's id, so the string has to live until
    // the loop is done; its reference is given back at the end.
    const TFixedString text = FixedString_NewCS("Arial");
    TStyleTuple pair = Value(0, 207, 0);
    // The float mark belongs to the first half only: -500 prints as -0.500 %, while the second
    // half stays the integer 10 EM.
    TStyleTuple_SetPair(&pair, -500, 10, TOVA_STYLE_UNIT_PERCENT | TOVA_STYLE_SCALARPAIR_FLOAT, TOVA_STYLE_UNIT_EM);
    struct Row {
        const char* name;
        uint8_t type;
        TStyleTuple tuple;
        const char* line;
    } rows[] = {
        {"integer", TOVA_STYLE_TUPLE_INTEGER, Value(TOVA_STYLE_UNIT_PT, 207, 12), "  fInteger     = 12 PT\n"},
        {"negative float", TOVA_STYLE_TUPLE_FLOAT, Value(TOVA_STYLE_UNIT_EM, 207, -500), "  fFloat       = -0.500 EM\n"},
        {"float", TOVA_STYLE_TUPLE_FLOAT, Value(TOVA_STYLE_UNIT_NONE, 207, 1500), "  fFloat       = 1.500 (none)\n"},
        {"bad unit", TOVA_STYLE_TUPLE_INTEGER, Value(7, 207, 1), "  fInteger     = 1 (unknown)\n"},
        {"hex3", TOVA_STYLE_TUPLE_COLOR, Value(TOVA_STYLE_COLOR_HEX3, 207, 0x112233), "  fColor       = #123\n"},
        {"rgb", TOVA_STYLE_TUPLE_COLOR, Value(TOVA_STYLE_COLOR_RGB, 207, 0x0A141E), "  fColor       = rgb(10,20,30)\n"},
        {"name", TOVA_STYLE_TUPLE_COLOR, Value(TOVA_STYLE_COLOR_HTML, 207, 17), "  fColor       = cornflower\n"},
        {"system", TOVA_STYLE_TUPLE_COLOR, Value(TOVA_STYLE_COLOR_SYSTEM, 207, 27), "  fColor       = WindowText\n"},
        {"keyword", TOVA_STYLE_TUPLE_ENUM, Value(0, 16, 0), "  fEnum        = bidi-override(16)\n"},
        {"keyword without CSS text", TOVA_STYLE_TUPLE_ENUM, Value(0, 183, 0), "  fEnum        = x-larger(183)\n"},
        {"undefined enum", TOVA_STYLE_TUPLE_ENUM, Value(0, 208, 0), "  fEnum        = (208)\n"},
        {"no string", TOVA_STYLE_TUPLE_STRING, Value(0, 207, 0), "  fString     = (tova_nil)\n"},
        {"string", TOVA_STYLE_TUPLE_STRING, Value(0, 207, int32_t(text.fId)), "  fString     = \"Arial\"\n"},
        {"pair x float", TOVA_STYLE_TUPLE_SCALARPAIR, pair, "  fX           = -0.500 %\n  fY           = 10 EM\n"},
    };
    for (const Row& row : rows) {
        TCSSDict_Clear(&fDict);
        TCSSValue v;
        // Zeroed instead of set up by TCSSValue_Init, since each row brings a type of its own
        // whatever the property is.
        memset(&v, 0, sizeof(v));
        v.fTuple = row.tuple;
        v.fTuple.fName = TOVA_STYLE_NAME_COLOR;
        // The type decides how the dump reads the payload: word 12 is an integer in one row, word
        // 17 a colour's id in another.
        v.fTuple.fType = row.type;
        TCSSDecl decl;
        TCSSDecl_Init(&decl, Property(0));
        decl.fFlag = 0;
        decl.fValue = TCSSDict_InternValue(&fDict, &v);
        tova_pix list;
        // Token 0 is the universal selector, which the dump has to print as "*".
        ASSERT_TRUE(TCSSDict_AddRule(&fDict, Selector(0, {}, 0), New(decl), 0, &list));
        CSSPrinted().clear();
        TCSSDict_Dump(&fDict, tova_true);
        // Only the value's line is looked for, so the rest of the layout is left to DumpFormat. On
        // failure the whole dump is shown.
        EXPECT_NE(CSSPrinted().find(row.line), std::string::npos) << row.name << "\n" << CSSPrinted();
        EXPECT_NE(CSSPrinted().find("  fSelId.fTK   = *\n"), std::string::npos) << row.name;
    }
    TFixedString_AddRefCount(text, -1);
}

TEST_F(CssDictTest, DeclarationDumps)
{
    fDict.fDictPrint = CSSCapturePrint;
    TCSSDecl reset;
    // Nothing but the initial state, so the shorthand mark is still set and the list dump has to
    // print its line.
    TCSSDecl_Init(&reset, Property(1));
    const tova_pix second = New(reset);
    // Linked to the second declaration, which the dump of a single declaration must not follow.
    const tova_pix first = Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, 0x123456), 0x02000001, second);
    TCSSDict_DumpDeclaration(&fDict, first);
    const std::string one = CSSPrinted();
    EXPECT_NE(one.find(Format("---- Rule Declaration  ---- (%x)\n  fPropId      = color", first)), std::string::npos)
        << one;
    EXPECT_NE(one.find("  fColor       = #123456\n"), std::string::npos) << one;
    EXPECT_EQ(one.find("margin-top"), std::string::npos) << "one declaration only";
    CSSPrinted().clear();
    TCSSDict_DumpDeclarationList(&fDict, first);
    // The list dump has to begin with exactly the text of the single dump and then go on to the
    // next declaration.
    EXPECT_EQ(CSSPrinted().substr(0, one.size()), one);
    EXPECT_NE(CSSPrinted().find("  fPropId      = margin-top"), std::string::npos);
    EXPECT_NE(CSSPrinted().find("  CSS SHORTHAND DEFAULT VALUE\n"), std::string::npos);
    // No rule owns this chain, so the test frees it, starting from its head.
    TCSSDict_FreeDecls(&fDict, first);
}

TEST_F(CssDictTest, EqualValuesAreInternedOnce)
{
    const tova_pix a = Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, 0x123456), 0);
    const tova_pix b = Decl(0, Value(TOVA_STYLE_COLOR_HEX6, 207, 0x123456), 0);
    // The same word under another colour flag. The flag is part of the comparison, so this must be
    // a value of its own.
    const tova_pix c = Decl(0, Value(TOVA_STYLE_COLOR_RGB, 207, 0x123456), 0);
    EXPECT_EQ(Get<TCSSDecl>(a).fValue, Get<TCSSDecl>(b).fValue);
    EXPECT_NE(Get<TCSSDecl>(a).fValue, Get<TCSSDecl>(c).fValue);
    // Two entries of three words each, the first word of each being a value's pix. The count
    // passed on is that of entries, not of words.
    const uint32_t words[6] = {Get<TCSSDecl>(a).fValue, 1, 2, Get<TCSSDecl>(c).fValue, 3, 4};
    const tova_pix m = TCSSDict_InternMatchList(&fDict, 0, words, 2);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(TCSSDict_InternMatchList(&fDict, 0, words, 2), m);
    // The first entry alone has the same leading words but is a different list, so the length
    // counts too.
    EXPECT_NE(TCSSDict_InternMatchList(&fDict, 0, words, 1), m);
    TCSSDict_FreeDecls(&fDict, a);
    TCSSDict_FreeDecls(&fDict, b);
    TCSSDict_FreeDecls(&fDict, c);
}

TEST_F(CssDictTest, KeptStringsAreReleasedAtTheEnd)
{
    const TFixedString kept = FixedString_NewCS("section");
    // Keeping a string returns that same string. The test does not release it afterwards, unlike
    // DumpedValueLines with its own string: the dictionary does so when it is finalized.
    EXPECT_EQ(TCSSDict_KeepString(&fDict, kept, 0), kept);
    TCSSDict_Clear(&fDict);  // kept strings survive a new page
    EXPECT_NE(fDict.fKeptStrings, 0u);
    EXPECT_EQ(TFixedString_Length(kept), 7);
}

TEST_F(CssDictTest, OutOfMemoryLeavesTheDictionaryAsItWas)
{
    // A second dictionary, since the fixture's is already set up. The count has to be above 0, or
    // no allocation was ever made to fail.
    TCSSDict other;
    EXPECT_GT(TovaFailEachAllocation([&] { return bool(TCSSDict_Initialize(&other, nullptr, tova_true)); }, [] {}),
              0);
    EXPECT_EQ(other.fDictFlags, TOVA_CSS_DICT_NAMES_AS_STRINGS);
    TCSSDict_Finalize(&other);

    // Chain and selector are made before the failures begin, so that only what TCSSDict_AddRule
    // allocates is put to the test.
    const tova_pix chain = Decl(1, Value(TOVA_STYLE_UNIT_PX, 207, 3), 0x02000001);
    const tova_pix sel = Selector(kTokenH1, {{TOVA_CSS_SEL_ID, "x"}}, 0x02010001);
    const int32_t items = fDict.fBag.fItems;
    tova_pix list = 0;
    // Every attempt passes the same selector and chain. A failed call must therefore neither free
    // nor link them, or the next attempt would work on dead records.
    EXPECT_GT(TovaFailEachAllocation([&] { return bool(TCSSDict_AddRule(&fDict, sel, chain, 0, &list)); },
                                     [&] {
                                         EXPECT_EQ(fDict.fBag.fItems, items);
                                         EXPECT_EQ(SelectorCount(), 0);
                                         // An empty rule table shows that no rule entry was left
                                         // behind without a selector.
                                         for (uint32_t head : fDict.fRuleBuckets) EXPECT_EQ(head, 0u);
                                     }),
              0);
    // The last attempt succeeds, and the rule is there once in spite of the failed ones before it.
    EXPECT_EQ(SelectorCount(), 1);
    EXPECT_EQ(Get<TCSSSelector>(sel).fDeclList, list);
}

}  // namespace

namespace {

// The same check for the smaller stores of the dictionary: values, pool text, match lists and kept
// strings. Each operation reports failure by returning false.
TEST_F(CssDictTest, InterningSurvivesEachFailedAllocation)
{
    TCSSValue value;
    memset(&value, 0, sizeof(value));
    value.fTuple = {TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_TUPLE_INTEGER, 0, TOVA_STYLE_ENUM_ANON, {9}};
    // Far longer than the names in the other tests, so that storing it calls for memory.
    const std::string long_text(700, 'k');
    // Captured by reference in the operations below and set up anew for each row, so what one row
    // stored cannot spare the next its allocation.
    TCSSDict dict;
    struct Row {
        const char* name;
        std::function<bool()> op;
    } rows[] = {
        {"value", [&] { return TCSSDict_InternValue(&dict, &value) != 0; }},
        {"pool text", [&] {
             uint32_t offset;
             return bool(TCSSDict_PoolAppend(&dict, long_text.data(), int32_t(long_text.size()), &offset));
         }},
        {"match list", [&] {
             const uint32_t words[3] = {12, 0, 0};
             return TCSSDict_InternMatchList(&dict, 0, words, 1) != 0;
         }},
        {"kept string", [&] {
             const TFixedString s = FixedString_NewCS("kept");
             return s && TCSSDict_KeepString(&dict, s, 0);
         }},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(TCSSDict_Initialize(&dict, nullptr, tova_false));
        // Fill the first page, so that the record made next needs a new one.
        ASSERT_NE(TCSSDict_NewRecord(&dict, 1004), 0u);
        // Counted with the filler in place; after a failure the bag must be back at this number.
        const int32_t items = dict.fBag.fItems;
        EXPECT_GT(TovaFailEachAllocation(row.op,
                                         [&] {
                                             EXPECT_EQ(dict.fBag.fItems, items) << row.name;
                                             // Pool length and kept strings are checked besides
                                             // the items, because a half-done step could show
                                             // there alone.
                                             EXPECT_EQ(dict.fStringPoolLength, 0) << row.name;
                                             EXPECT_EQ(dict.fKeptStrings, 0u) << row.name;
                                         }),
                  0)
            << row.name;
        TCSSDict_Finalize(&dict);
    }
}

}  // namespace
