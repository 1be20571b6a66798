// Pages that nest boxes far deeper than any real page does: they are laid
// out, hit-tested, selected and searched in a time that grows with the
// depth, not with a power of it, and without running the stack out.
#include <string>

#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

class DeepNestingTest : public BrowserPageTest {
protected:
    static std::string Nested(const char* open, const char* close, int32_t depth, const char* inner)
    {
        std::string html = "<html><body>";
        for (int32_t i = 0; i < depth; ++i) html += open;
        html += inner;
        for (int32_t i = 0; i < depth; ++i) html += close;
        return html + "</body></html>";
    }
};

// Each inline block shrinks to what it holds, so its width is measured from
// its content, which holds the next one: a measure that measured the inner
// one again for every pass of the outer one doubled with each level (thirty
// levels never finished).
TEST_F(DeepNestingTest, InlineBlocksInsideInlineBlocksShrinkToTheirContentOnce)
{
    constexpr int32_t kDepth = 30;
    TPageEditor* e = LaidOut(Nested("<span style=\"display:inline-block\">x", "</span>", kDepth, "").c_str());
    ASSERT_NE(e, nullptr);
    std::vector<int32_t> widths;
    (void)TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_FLOATBASE) return 0;
        const tova_pix block = TTree_FirstChild(&e->fTree, pix);
        if (TPageEditor_ItemTypeID(e, block) == TOVA_EDITOR_TYPEID_BLOCK &&
            (TPageEditor_Read(e, pix, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK)
            widths.push_back(TPageEditor_CopyOf<TEditorBlock>(e, block).fWidth);
        return 0;
    });
    ASSERT_EQ(widths.size(), size_t(kDepth));
    // Outermost first: every level is its letter wider than the one it holds.
    for (size_t i = 1; i < widths.size(); ++i) EXPECT_EQ(widths[i - 1], widths[i] + 7) << "level " << i;
    EXPECT_EQ(widths.back(), 7);
}

// The measure of an inline block recurses into the ones it holds: ten
// thousand levels ran the stack out. The outer levels measure what they
// hold; the deeper ones count by their boxes, and the page is laid out.
TEST_F(DeepNestingTest, TenThousandInlineBlocksEachInTheOneBeforeAreLaidOut)
{
    constexpr int32_t kDepth = 10000;
    TPageEditor* e = LaidOut(Nested("<span style=\"display:inline-block\">x", "</span>", kDepth, "").c_str());
    ASSERT_NE(e, nullptr);
    int32_t blocks = 0, outermost = -1;
    (void)TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_FLOATBASE) return 0;
        const tova_pix block = TTree_FirstChild(&e->fTree, pix);
        if (TPageEditor_ItemTypeID(e, block) != TOVA_EDITOR_TYPEID_BLOCK ||
            (TPageEditor_Read(e, pix, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) != TOVA_EDITOR_FLOATBASE_ISINLINEBLOCK)
            return 0;
        if (outermost < 0) outermost = TPageEditor_CopyOf<TEditorBlock>(e, block).fWidth;
        ++blocks;
        return 0;
    });
    EXPECT_EQ(blocks, kDepth);
    EXPECT_GE(outermost, 7) << "the outermost level did not hold its letter";
}

}  // namespace
