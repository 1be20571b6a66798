// Reading computed styles and keeping finished blinking finished, over the
// drawing tests' page.
#include "tova/libwww/layout/tova_editor_dynamic.h"

#include "tova/libwww/layout/tests/tova_editor_draw_fixture.h"

namespace {

// A block element holding an inline element, each with its own inline.
class EditorDynamicTest : public EditorDrawTest {
protected:
    // The tree is fOuter holding fInner and then fNode. fOuter is bound to a block, whose inline
    // is fBlockInline, while fInner is bound straight to fInline. The tests can therefore reach an
    // inline both through a block and directly.
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        fBlockInline = NewInline(fRootInline, 0);
        fInline = NewInline(fBlockInline, 0);
        fBlock = Block(fRoot, TRect{0, 0, 10, 10});
        Edit<TEditorBlockItem>(fBlock, [&](TEditorBlockItem* r) { r->fInline = fBlockInline; });
        fOuter = TPageEditor_CreateElementItem(E(), tova_pix_nil, tova_pix_nil);
        fInner = TPageEditor_CreateElementItem(E(), tova_pix_nil, tova_pix_nil);
        fNode = TPageEditor_CreateTextNodeItem(E());
        TTree_ChainChildAfter(&E()->fTree, fOuter, tova_pix_nil, fInner);
        TTree_ChainChildAfter(&E()->fTree, fOuter, fInner, fNode);
        Edit<TEditorElementItem>(fOuter, [&](TEditorElementItem* r) { r->fBox = fBlock; });
        Edit<TEditorElementItem>(fInner, [&](TEditorElementItem* r) { r->fBox = fInline; });
    }
    void TearDown() override
    {
        // The setup never chains fOuter under another item, so it is taken out by hand, while the
        // editor that the base teardown deals with is still there.
        TTree_Remove(&E()->fTree, fOuter);
        EditorDrawTest::TearDown();
    }
    // The decoration flags are the third display style word. It is stored signed, so the cast lets
    // it compare with the unsigned flag constants.
    uint32_t Word(tova_pix inline_pix) { return uint32_t(Read<TEditorInlineItem>(inline_pix).fDisplayStyle[2]); }
    tova_pix fBlockInline = tova_pix_nil, fInline = tova_pix_nil, fBlock = tova_pix_nil;
    tova_pix fOuter = tova_pix_nil, fInner = tova_pix_nil, fNode = tova_pix_nil;
};

TEST_F(EditorDynamicTest, DecorationWordsAreThoseOfTheElementsInline)
{
    EXPECT_EQ(TPageEditor_DecorFlags(E(), fInner, TOVA_EDITOR_DECOR_BLINK, 1), TOVA_EDITOR_DECOR_BLINK);
    EXPECT_EQ(Word(fInline), TOVA_EDITOR_DECOR_BLINK);
    EXPECT_EQ(TPageEditor_DecorFlags(E(), fOuter, 0x01, 1), 0x01u) << "a block's own inline";
    EXPECT_EQ(Word(fBlockInline), 0x01u);
    // Clearing gives back 0 because blink was this inline's only flag; the 0x01 set above went to
    // the block's inline.
    EXPECT_EQ(TPageEditor_DecorFlags(E(), fInner, TOVA_EDITOR_DECOR_BLINK, 0), 0u);
    EXPECT_EQ(TPageEditor_DecorFlags(E(), fNode, 0x01, 1), 0u) << "no element";
}

// The done flag is carried over only when the old word had both blink and done and the new word
// still blinks. Done without blink before, or no blink after, leaves the new word as it is.
TEST_F(EditorDynamicTest, FinishedBlinkingStaysFinishedAfterARestyle)
{
    struct Case {
        uint32_t fBefore, fAfter;  // the word before and after the restyle
        uint32_t fKept;
    };
    const uint32_t blink = TOVA_EDITOR_DECOR_BLINK, done = TOVA_EDITOR_DECOR_BLINK_DONE;
    const std::vector<Case> cases = {
        {blink | done, blink, blink | done},
        {blink, blink, blink},
        {done, blink, blink},
        {blink | done, 0, 0},
        {blink | done, blink | done | 1, blink | done | 1},
    };
    for (const Case& c : cases) {
        // Only the new word is written to the inline; the old one reaches the call as an argument.
        Edit<TEditorInlineItem>(fInline, [&](TEditorInlineItem* r) { r->fDisplayStyle[2] = int32_t(c.fAfter); });
        TPageEditor_KeepBlinkDone(E(), fInner, c.fBefore);
        EXPECT_EQ(Word(fInline), c.fKept) << c.fBefore << " then " << c.fAfter;
    }
}

TEST_F(EditorDynamicTest, BlinkDoneIsSetAndClearedOverTheSubtree)
{
    TPageEditor_SetBlinkDone(E(), fOuter, 0x20);
    EXPECT_EQ(Word(fBlockInline), TOVA_EDITOR_DECOR_BLINK_DONE);
    EXPECT_EQ(Word(fInline), TOVA_EDITOR_DECOR_BLINK_DONE);
    // A zero argument clears the flag, here from fInner downwards only.
    TPageEditor_SetBlinkDone(E(), fInner, 0);
    EXPECT_EQ(Word(fBlockInline), TOVA_EDITOR_DECOR_BLINK_DONE) << "outside the subtree";
    EXPECT_EQ(Word(fInline), 0u);
}

TEST_F(EditorDynamicTest, ReadingTheStyleOfANonElementEmptiesTheBuffer)
{
    TStyleTuple tuple{};
    // Starting from 12 shows that the 159 below was written by the call.
    tuple.fEnum = 12;
    EXPECT_EQ(TPageEditor_ReadStyle(E(), fNode, &tuple), 0);
    EXPECT_EQ(tuple.fEnum, 159);
    EXPECT_NE(TovaDebugText().find("TPageEditor_ReadStyle: Not an editor-element."), std::string::npos);
}

}  // namespace
