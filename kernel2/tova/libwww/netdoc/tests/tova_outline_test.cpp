/*
 * Exercises the page outline, a tree of elements, texts and attribute lists whose characters lie
 * in one growing buffer, and the schema table that finds names by language. Items refer to their
 * characters by offset and length, so the fixture's helpers lock the buffer and copy the bytes out
 * before comparing. New items start outside the tree; a test chains them in where tree order or
 * the release of text names matters. Several tests repeat an operation with failing allocations,
 * so their bodies undo what they did before the next round.
 */
#include "tova/libwww/netdoc/tova_outline.h"

#include <string>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_token_tables.h"

namespace tova2 {
namespace {

class OutlineTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The outline keeps a pointer to the width and not the number, so both are fixture members
        // and live equally long.
        fOutline.fTabWidth = &fTabWidth;
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
    }
    void TearDown() override
    {
        TPageOutline_Teardown(&fOutline);
        Tova2MemoryTest::TearDown();
    }

    // The result is a copy, so it stays good when the buffer later grows.
    std::string Bytes(int32_t offset, int32_t length)
    {
        const char* text = TPageOutline_LockText(&fOutline);
        std::string s(text + offset, size_t(length));
        TPageOutline_UnlockText(&fOutline);
        return s;
    }
    // Each call adds to the same buffer, so the text is found by the offset that comes back and
    // not at the buffer's start.
    std::string Stored(const std::string& in, bool convert, bool tab_flag, bool expand)
    {
        int32_t offset = -1;
        int32_t length = -1;
        EXPECT_TRUE(TPageOutline_StoreText(&fOutline, in.data(), int32_t(in.size()), convert, tab_flag, expand,
                                           &offset, &length));
        return Bytes(offset, length);
    }
    // Reads up to the terminating zero and leaves the string with the caller, who still has to
    // free it.
    std::string TextOf(TString string)
    {
        std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)));
        tova2::tova_std_vhandle_unlock(string);
        return s;
    }
    // A known name refers to an entry of the HTML tables and holds no string, so the tests never
    // tidy it; names made from text do need tidying.
    TAttrName HTMLAttr(const char* name)
    {
        TAttrName n;
        EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, HTMLAttr_LookupName(name, int32_t(strlen(name)))));
        return n;
    }
    // The element is not in the tree yet; a test that needs it there chains it in itself.
    tova_pix Element(const char* name)
    {
        TAttrName n;
        EXPECT_TRUE(TAttrName_InitKnown(&n, cTova_LangHTML, HTMLElement_LookupName(name, int32_t(strlen(name)))));
        return TPageOutline_MakeElement(&fOutline, &n, tova_pix_nil, -1);
    }
    // Each attribute comes out as its name, an equals sign and the quoted value, followed by a
    // blank, so expected strings end in a blank. Slots of removed attributes are printed too.
    std::string AttrText(tova_pix item)
    {
        TString s = TOutlineItem_AttrText(&fOutline, TPageOutline_AttrListOf(&fOutline, item));
        std::string out = TextOf(s);
        tova2::tova_std_vhandle_free(s);
        return out;
    }

    int32_t fTabWidth = 8;
    TPageOutline fOutline{};
};

TEST_F(OutlineTest, StoreTextSettlesWhiteSpaceByMode)
{
    // In the third row the CR LF pair becomes one LF, the TAB at column 0 becomes 8 spaces and the
    // lone CR another LF. Columns are counted from the start of the stored text, although earlier
    // cases already lie in the buffer. In the first row the byte 7f counts as white space.
    struct Case {
        const char* in;
        bool convert, tab_flag, expand;
        const char* out;
    } const cases[] = {
        {" \t\r\n  \x7f", false, false, false, " "},          // all white: one space
        {"a \t b\r\n\nc", false, false, false, "a b c"},        // collapsing
        {" \r\n\t\r", true, false, true, " \n        \n"},     // preformatted keeps its breaks as LF
        {"abc\tx", true, false, true, "abc     x"},            // TAB at column 3, width 8: 5 spaces
        {"a\r\nabc\tx", true, false, true, "a\nabc     x"},    // the column restarts after a break
        {"abc\tx", true, true, true, "abc\tx"},                // tab-flag keeps it
        {"a\r\nb\rc\nd\r", true, false, false, "a\nb\nc\nd\n"},  // attribute values: line breaks only
        {"a\tb  c", true, false, false, "a\tb  c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Stored(c.in, c.convert, c.tab_flag, c.expand), c.out) << c.in;
}

TEST_F(OutlineTest, StoreTextGrowsTheBufferForTabsAndGivesBackFailedItems)
{
    // A long run of tabs needs eight times its length.
    const std::string tabs(3000, '\t');
    // Every tab starts at a multiple of 8 and so takes the full width: 3000 tabs become 24000
    // spaces. Room for the input length alone would not be enough.
    EXPECT_EQ(Stored(tabs, true, false, true), std::string(24000, ' '));
    const int32_t used = fOutline.fUsed;
    Tova2FailEachAllocation(
        [&] {
            const tova_pix pix = TPageOutline_MakeText(&fOutline, "x y", 3, tova_false, tova_false);
            if (pix)
                TTree_Remove(&fOutline.fTree, pix);
            fOutline.fUsed = used;
            return pix != tova_pix_nil;
        },
        [&] { EXPECT_EQ(fOutline.fUsed, used); });
}

TEST_F(OutlineTest, JoinAndCollectTexts)
{
    const tova_pix root = fOutline.fTree.fRootPix;
    const tova_pix p = Element("p");
    TTree_ChainChildBefore(&fOutline.fTree, root, tova_pix_nil, p);
    // Stored by collapsing, this becomes " one ", with one blank kept at each end, because a
    // neighbouring text may need it as a word break.
    TPageOutline_AddText(&fOutline, p, "  one ", 6, tova_false, tova_false);
    TPageOutline_AddText(&fOutline, p, "two", 3, tova_false, tova_false);
    // The literal keeps both blanks and is not merged by the join, so the first text ends up as "
    // one two" and stops before it.
    TPageOutline_AddLiteral(&fOutline, p, "  ", 2);
    TPageOutline_AddText(&fOutline, p, " three  ", 8, tova_false, tova_false);
    TTree_ChainChildBefore(&fOutline.fTree, p, tova_pix_nil, Element("br"));
    TPageOutline_AddText(&fOutline, p, "after", 5, tova_false, tova_false);

    TPageOutline_JoinTexts(&fOutline, p);
    const tova_pix first = TTree_FirstChild(&fOutline.fTree, p);
    // The pointer is good only while the item is locked, so the bytes are compared before the
    // unlock.
    const auto* text = static_cast<const TOutlineText*>(TTree_LockItem(&fOutline.fTree, first));
    EXPECT_EQ(Bytes(text->fOffset, text->fLength), " one two");
    TTree_UnlockItem(&fOutline.fTree, first);

    // Collecting stops at the br, so "after" appears in no result. The two literal blanks and the
    // blank before "three" come out as two blanks together. Trimming cuts only the outer ends, and
    // collapsing is what reduces the two inner blanks to one.
    struct Case {
        int32_t flags;
        const char* out;
    } const cases[] = {
        {0, " one two  three "},
        {TOVA_OUTLINE_COLLECT_TRIM, "one two  three"},
        {TOVA_OUTLINE_COLLECT_TRIM | TOVA_OUTLINE_COLLECT_COLLAPSE, "one two three"},
    };
    for (const Case& c : cases) {
        TString s;
        ASSERT_EQ(TPageOutline_CollectText(&fOutline, p, &s, c.flags), TOVA_E_OK);
        EXPECT_EQ(TextOf(s), c.out) << c.flags;
        tova2::tova_std_vhandle_free(s);
    }
    TString none;
    // The root's child is an element, and text further down does not count, so there is nothing to
    // collect and no string to free.
    EXPECT_EQ(TPageOutline_CollectText(&fOutline, root, &none, 0), TOVA_E_NOTFOUND);
}

TEST_F(OutlineTest, AttributesSetFindRemoveAndRead)
{
    const tova_pix img = Element("img");
    const TAttrName src = HTMLAttr("src");
    const TAttrName ismap = HTMLAttr("ismap");
    const TAttrName alt = HTMLAttr("alt");
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, img, &src, "a.gif", 5, tova_false));
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, img, &ismap, nullptr, 0, tova_false));
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, img, &alt, "x\r\ny", 4, tova_false));
    // Setting a name that is already present replaces its value in place: the count stays 3 and
    // src stays first.
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, img, &src, "b.gif", 5, tova_false));
    const tova_pix list = TPageOutline_AttrListOf(&fOutline, img);
    EXPECT_EQ(TAttrList_Count(&fOutline, list), 3);
    EXPECT_EQ(AttrText(img), "src = \"b.gif\" ismap = \"\" alt = \"x\ny\" ");

    int32_t offset = 0;
    int32_t length = 0;
    ASSERT_TRUE(TOutlineItem_FindAttr(&fOutline, img, "ISMAP", 5, 0, cTova_LangHTML, &offset, &length));
    // An attribute set without a value has offset -1, which tells it apart from an empty string in
    // the buffer. The upper-case name still finds it because HTML names ignore case.
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(length, 0);
    // A null name makes the lookup go by id, and the out pointers may be null when only presence
    // matters. The id alone is not enough: the same id under XHTML finds nothing.
    EXPECT_TRUE(TOutlineItem_FindAttr(&fOutline, img, nullptr, 0, TAttrName_Entry(&alt)->fID, cTova_LangHTML,
                                      nullptr, nullptr));
    EXPECT_FALSE(TOutlineItem_FindAttr(&fOutline, img, nullptr, 0, TAttrName_Entry(&alt)->fID, cTova_LangXHTML,
                                       nullptr, nullptr));

    // Removing clears the slot but does not close the gap, so the reader below still takes 3
    // steps, one of them with an unset name. Whoever walks a list has to expect that.
    TAttrList_Remove(&fOutline, list, "src", 3, 0, cTova_LangHTML);
    EXPECT_EQ(TAttrList_IndexOf(&fOutline, list, "src", 3, 0, cTova_LangHTML), -1);
    TAttrListReader reader;
    ASSERT_TRUE(TAttrListReader_Begin(&reader, &fOutline, list));
    const TAttrName* name = nullptr;
    const char* value = nullptr;
    int32_t steps = 0;
    bool removed_seen = false;
    while (TAttrListReader_Next(&reader, &name, &value, &length)) {
        ++steps;
        removed_seen |= !TAttrName_IsSet(name);
    }
    TAttrListReader_End(&reader);
    // A second end must do nothing, so callers may end a reader on every way out.
    TAttrListReader_End(&reader);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(removed_seen);

    // A text name among the attributes is released at tear-down (the fixture checks leaks).
    EXPECT_FALSE(fOutline.fFlag & TOVA_OUTLINE_TEXT_NAMES);
    TAttrName custom;
    ASSERT_TRUE(TAttrName_InitText(&custom, cTova_LangAnonymous, "data-x", 6));
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, img, &custom, "1", 1, tova_false));
    // The list holds its own hold on the string, so the test can let go of its name right after
    // setting it. The element is then chained in so that tear-down reaches the name.
    TAttrName_Tidy(&custom);
    TTree_ChainChildBefore(&fOutline.fTree, fOutline.fTree.fRootPix, tova_pix_nil, img);
    EXPECT_TRUE(fOutline.fFlag & TOVA_OUTLINE_TEXT_NAMES);
}

TEST_F(OutlineTest, TextBufferGrowsInWholeSteps)
{
    // One byte more than a step needs a second whole step. Conversion is on and the text has no
    // white space, so it is stored at its full length.
    const std::string text(TOVA_OUTLINE_TEXT_STEP + 1, 'x');
    EXPECT_EQ(Stored(text, true, false, false), text);
    EXPECT_EQ(tova2::tova_std_vhandle_size(fOutline.fText), 2 * TOVA_OUTLINE_TEXT_STEP);
}

TEST_F(OutlineTest, SetAttrFailureKeepsTheOldList)
{
    const tova_pix a = Element("a");
    const TAttrName href = HTMLAttr("href");
    const TAttrName target = HTMLAttr("target");
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, a, &href, "u", 1, tova_false));
    Tova2FailEachAllocation(
        [&] {
            // A successful round takes the attribute away again, because the body can run more
            // than once. After a failed round the list must read exactly as before, with no
            // half-made entry.
            const bool ok = TOutlineItem_SetAttr(&fOutline, a, &target, "_top", 4, tova_false);
            if (ok)
                TAttrList_Remove(&fOutline, TPageOutline_AttrListOf(&fOutline, a), "target", 6, 0, cTova_LangHTML);
            return ok;
        },
        [&] { EXPECT_EQ(AttrText(a), "href = \"u\" "); });
}

TEST_F(OutlineTest, MergeKeepsExistingValuesAndAppendsNewNames)
{
    const tova_pix body = Element("body");
    const TAttrName bg = HTMLAttr("bgcolor");
    const TAttrName text = HTMLAttr("text");
    const TAttrName link = HTMLAttr("link");
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, body, &bg, "red", 3, tova_false));
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, body, &text, "blue", 4, tova_false));
    // The number is the list's fixed room: link and bgcolor fill it, and the third name is refused
    // where SetAttr on an item would have made room.
    const tova_pix later = TAttrList_New(&fOutline, 2);
    ASSERT_TRUE(TAttrList_SetAt(later, &fOutline, &link, "green", 5, tova_false, -1));
    ASSERT_TRUE(TAttrList_SetAt(later, &fOutline, &bg, "white", 5, tova_false, -1));
    EXPECT_FALSE(TAttrList_SetAt(later, &fOutline, &text, "x", 1, tova_false, -1));  // no room left
    // The body's own value wins, so bgcolor stays red, and link is new and goes to the end. The
    // merge also takes over the later list, which must not be used afterwards.
    ASSERT_TRUE(TOutlineItem_MergeAttrs(&fOutline, body, later));
    EXPECT_EQ(AttrText(body), "bgcolor = \"red\" text = \"blue\" link = \"green\" ");

    // Failing allocations leave the body's list as it was (the new list is gone).
    const TAttrName vlink = HTMLAttr("vlink");
    Tova2FailEachAllocation(
        [&] {
            const tova_pix more = TAttrList_New(&fOutline, 1);
            if (!more)
                return false;
            if (!TAttrList_SetAt(more, &fOutline, &vlink, "navy", 4, tova_false, -1)) {
                // A list that never reached the merge still belongs to this body and is removed
                // here. After the merge call no removal follows, whether it worked or not.
                TTree_Remove(&fOutline.fTree, more);
                return false;
            }
            const bool ok = TOutlineItem_MergeAttrs(&fOutline, body, more);
            if (ok)
                TAttrList_Remove(&fOutline, TPageOutline_AttrListOf(&fOutline, body), "vlink", 5, 0, cTova_LangHTML);
            return ok;
        },
        [&] {
            // Position 2 for link, behind bgcolor and text, shows that the old order survived the
            // failure.
            const tova_pix list = TPageOutline_AttrListOf(&fOutline, body);
            EXPECT_EQ(TAttrList_IndexOf(&fOutline, list, "vlink", 5, 0, cTova_LangHTML), -1);
            EXPECT_EQ(TAttrList_IndexOf(&fOutline, list, "link", 4, 0, cTova_LangHTML), 2);
        });

    // A later list that only repeats names changes nothing (the removed vlink keeps its slot).
    const tova_pix again = TAttrList_New(&fOutline, 1);
    ASSERT_TRUE(TAttrList_SetAt(again, &fOutline, &text, "black", 5, tova_false, -1));
    ASSERT_TRUE(TOutlineItem_MergeAttrs(&fOutline, body, again));
    // The removed vlink prints as an empty name with an empty value, which gives the two blanks
    // and the empty quotes at the end.
    EXPECT_EQ(AttrText(body), "bgcolor = \"red\" text = \"blue\" link = \"green\"  = \"\" ");
}

TEST_F(OutlineTest, NamesCompareByLanguageCaseAndShape)
{
    TAttrName upper;
    TAttrName lower;
    TAttrName other;
    ASSERT_TRUE(TAttrName_InitText(&upper, cTova_LangAnonymous, "FOO", 3));
    ASSERT_TRUE(TAttrName_InitText(&lower, cTova_LangAnonymous, "foo", 3));
    ASSERT_TRUE(TAttrName_InitText(&other, cTova_LangAnonymous, "foo", 3));
    // The two names were made separately but lead to the same shared string, so they compare
    // equal.
    EXPECT_TRUE(TAttrName_Equals(&lower, &other));  // one shared fixed string
    EXPECT_TRUE(TAttrName_Matches(&upper, "foo", 3, 0, cTova_LangHTML));
    const TAttrName known = HTMLAttr("href");
    TAttrName href_text;
    ASSERT_TRUE(TAttrName_InitText(&href_text, cTova_LangAnonymous, "HREF", 4));
    // A name made from text equals a known one when the spelling matches without regard to case,
    // and the comparison gives the same answer in both directions.
    EXPECT_TRUE(TAttrName_Equals(&href_text, &known));
    EXPECT_TRUE(TAttrName_Equals(&known, &href_text));
    // The third argument is a length and the fourth an id. An id passed as the length, with no
    // text, must not match, while the same number in the id's place does.
    EXPECT_FALSE(TAttrName_Matches(&known, nullptr, TAttrName_Entry(&known)->fID, 0, cTova_LangHTML));
    EXPECT_TRUE(TAttrName_Matches(&known, nullptr, 0, TAttrName_Entry(&known)->fID, cTova_LangHTML));

    TAttrName xhtml_text;
    // These two combinations of language and kind of name are refused. A refused name holds
    // nothing, so xhtml_text is left out of the tidying below.
    EXPECT_FALSE(TAttrName_InitText(&xhtml_text, cTova_LangXHTML, "p", 1));
    EXPECT_FALSE(TAttrName_InitKnown(&xhtml_text, cTova_LangAnonymous, &cTova_UnknownAttrEntry));

    // Text names in the tree are released at tear-down (the fixture checks leaks).
    const tova_pix e = TPageOutline_MakeElement(&fOutline, &upper, tova_pix_nil, 7);
    // The element and its attribute keep the text names for themselves, so tidying the test's own
    // copies at the end does not take them out of the tree.
    ASSERT_TRUE(TOutlineItem_SetAttr(&fOutline, e, &lower, "v", 1, tova_false));
    TTree_ChainChildBefore(&fOutline.fTree, fOutline.fTree.fRootPix, tova_pix_nil, e);
    EXPECT_TRUE(fOutline.fFlag & TOVA_OUTLINE_TEXT_NAMES);
    for (TAttrName* n : {&upper, &lower, &other, &href_text})
        TAttrName_Tidy(n);
}

TEST_F(OutlineTest, FindElementNamedSkipsTheStart)
{
    TTree* tree = &fOutline.fTree;
    const tova_pix div = Element("div");
    const tova_pix inner = Element("div");
    const tova_pix span = Element("span");
    TTree_ChainChildBefore(tree, tree->fRootPix, tova_pix_nil, div);
    TTree_ChainChildBefore(tree, div, tova_pix_nil, inner);
    TTree_ChainChildBefore(tree, inner, tova_pix_nil, span);
    tova_pix found = tova_pix_nil;
    // The nesting is div, inner div, span. Searching below the outer div skips the div itself and
    // finds the inner one. With the last argument true the search goes upwards, and from the span
    // it meets the nearest div first.
    EXPECT_TRUE(TPageOutline_FindElementNamed(&fOutline, div, "DIV", 3, 0, cTova_LangHTML, &found, tova_false));
    EXPECT_EQ(found, inner);
    EXPECT_TRUE(TPageOutline_FindElementNamed(&fOutline, span, "div", 3, 0, cTova_LangHTML, &found, tova_true));
    EXPECT_EQ(found, inner);
    // The span lies below the inner div, so an upward search misses it, and the failed search sets
    // the result to nil and does not leave the old one standing.
    EXPECT_FALSE(TPageOutline_FindElementNamed(&fOutline, inner, "span", 4, 0, cTova_LangHTML, &found, tova_true));
    EXPECT_EQ(found, tova_pix_nil);
    EXPECT_EQ(TPageOutline_KindOf(&fOutline, span), TOVA_OUTLINE_TYPEID_ELEMENT);
}

TEST_F(OutlineTest, NonElementsAreReported)
{
    const tova_pix text = TPageOutline_MakeText(&fOutline, "x", 1, tova_false, tova_false);
    // Stands before the calls whose asserts it has to catch. Each reported call also returns a
    // harmless value: nil, -1 or false.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TPageOutline_AttrListOf(&fOutline, text), tova_pix_nil);
    EXPECT_EQ(TPageOutline_KindOf(&fOutline, tova_pix_nil), -1);
    TOutlineNodeList* nodes = TOutlineNodeList_New(&fOutline);
    ASSERT_NE(nodes, nullptr);
    EXPECT_FALSE(TOutlineNodeList_Append(nodes, tova_pix_nil));
    EXPECT_TRUE(TOutlineNodeList_Append(nodes, text));
    EXPECT_EQ(TOutlineNodeList_NthNode(nodes, 0), text);
    EXPECT_EQ(TOutlineNodeList_NthNode(nodes, 1), tova_pix_nil);
    // The list only refers to its nodes, so the text outlives it. The text was never chained into
    // the tree and is removed by the test itself.
    TOutlineNodeList_Delete(nodes);
    EXPECT_TRUE(asserts.Saw("item->uObject.fType->fID == TOVA_OUTLINE_TYPEID_ELEMENT"));
    EXPECT_TRUE(asserts.Saw("in_pix"));
    EXPECT_TRUE(asserts.Saw("in_node_pix != tova_pix_nil"));
    TTree_Remove(&fOutline.fTree, text);
}

TEST(XXMLSchemaTest, AddReplacesALanguageAndHoldsThirtyTwo)
{
    TXXMLSchema schema;
    TXXMLSchema_Init(&schema);
    TXXMLSchemaEntry html;
    TXXMLSchema_InitHTMLEntry(&html);
    ASSERT_TRUE(TXXMLSchema_AddName(&schema, &html));
    TXXMLSchemaEntry xhtml;
    TXXMLSchema_InitXHTMLEntry(&xhtml);
    ASSERT_TRUE(TXXMLSchema_AddName(&schema, &xhtml));
    TXXMLSchema_InitXHTMLEntry(&xhtml);
    // Adding a language that is already there replaces its entry, so the count stays at 2 after
    // three adds.
    ASSERT_TRUE(TXXMLSchema_AddName(&schema, &xhtml));
    EXPECT_EQ(schema.fCount, 2);

    TXXMLSchemaEntry* found = nullptr;
    const char* ns = "http://www.w3.org/1999/xhtml";
    // Detection goes by the namespace address and returns the XHTML entry, while the upper-case
    // TABLE below is found under HTML.
    EXPECT_EQ(TXXMLSchema_Find(&schema, TOVA_XXMLSCHEMA_FIND_DETECT, ns, int32_t(strlen(ns)), &found), 1);
    EXPECT_EQ(found->fLanguage, cTova_LangXHTML);
    const auto* table = reinterpret_cast<const TToken*>(
        TXXMLSchema_Find(&schema, TOVA_XXMLSCHEMA_FIND_ELEMENT, "TABLE", 5, &found));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(found->fLanguage, cTova_LangHTML);
    EXPECT_EQ(HTMLSchema_ElementLookup(nullptr, table->fID), table);
    EXPECT_EQ(HTMLSchema_ElementLookup(nullptr, 105), nullptr);
    EXPECT_EQ(TXXMLSchema_Find(&schema, TOVA_XXMLSCHEMA_FIND_ATTR, "nosuch", 6, &found), 0);
    // A search without a match sets the result to the schema's default entry, so the caller never
    // gets an old or null entry back.
    EXPECT_EQ(found, &schema.fDefault);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TXXMLSchema_Find(&schema, 6, nullptr, 0, &found), 0);
        EXPECT_TRUE(asserts.Saw("tova_false"));
    }

    // 30 further languages of their own records fill the slots; one more fails.
    static TXXMLLanguage languages[31];
    for (int i = 0; i < 31; ++i) {
        languages[i] = {"L", 0};
        TXXMLSchemaEntry e;
        TXXMLSchema_InitEntry(&e, &languages[i], nullptr, nullptr, nullptr, nullptr);
        // HTML and XHTML already hold two slots, so the adds for 0 to 29 bring the count to 32 and
        // the add for 30 fails.
        EXPECT_EQ(TXXMLSchema_AddName(&schema, &e), i < 30 ? tova_true : tova_false) << i;
    }
    // Removing a slot in the middle: the count bounds the search, later slots stay found.
    schema.fSlots[0] = TXXMLSchemaEntry{};
    // With slot 0 empty and the count at 31, languages[29] still sits in the last slot, index 31.
    // The search must pass over empty slots without counting them, or it would stop one slot
    // short.
    schema.fCount--;
    EXPECT_EQ(TXXMLSchema_Find(&schema, TOVA_XXMLSCHEMA_FIND_LANGUAGE, &languages[29], 0, &found), 1);
    TXXMLSchemaEntry none{};
    // An entry without a language is refused even though slot 0 is free again.
    EXPECT_FALSE(TXXMLSchema_AddName(&schema, &none));
}

}  // namespace
}  // namespace tova2
