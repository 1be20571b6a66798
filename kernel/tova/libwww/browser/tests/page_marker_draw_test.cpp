// A list item's outside marker stands left of its text, out of the item's
// box: a repaint of only that strip of the page paints it again.
#include <vector>

#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/layout/tova_editor_draw.h"

namespace {

// Lays out a page of bulleted, numbered, nested and unmarked list items and checks the repaint of
// their markers in two stages. The first walks the layout and expects an underhang on just the
// paragraphs that start with a marker of some width. The second draws the whole view through
// display procedures that record glyph rectangles, then redraws a narrow strip for each recorded
// bullet and looks for it again. The strips are cut from the first drawing, so that one must come
// first.
class PageMarkerDrawTest : public PageEventsTest {};

TEST_F(PageMarkerDrawTest, ARepaintOfTheMarginAloneRedrawsTheMarkersThere)
{
    ASSERT_TRUE(Load("<html><body><p>plain</p><ul><li>one</li><li>two</li></ul>"
                     "<ol><li>three</li></ol><ul><li><ul><li>deeper</li></ul></li></ul>"
                     "<ul style='list-style: none'><li>none</li></ul></body></html>"));
    Settle();
    // Only the paragraphs that start with a marker shown outside reach left of their box.
    TPageEditor* editor = Editor();
    int32_t reaching = 0, flush = 0;
    TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) -> int32_t {
        if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
        const tova_pix first = TPageEditor_NextFlowItem(editor, pix);
        // A marker of zero width counts as none, so its paragraph must not overhang.
        const bool marked = first && TPageEditor_ItemTypeID(editor, first) == TOVA_EDITOR_TYPEID_MARKER &&
                            TPageEditor_CopyOf<TEditorMarker>(editor, first).fRect.fWidth > 0;
        TPageEditorBlockInfoEx hangs;
        TPageEditor_ItemOverhangs(editor, pix, &hangs);
        EXPECT_EQ(hangs.fUnderhangWidth > 0, marked);
        ++(marked ? reaching : flush);
        return 0;
    });
    // One, two, three, deeper and the outer item around deeper.
    EXPECT_EQ(reaching, 5);
    EXPECT_GE(flush, 2) << "the plain paragraph and the item of no marker";
    static TRect clip{0, 0, 240, 320};
    // Static because the procedures below are plain function pointers and can capture nothing.
    static std::vector<TRect> bullets;
    void** w = fDisplay.fWords;
    w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(+[](void*, const TRect* r) -> void* {
        // The clip becomes the area asked for, so a strip's drawing starts confined to that strip.
        clip = *r;
        return &clip;
    });
    w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(+[](void*, void*) -> int32_t { return 1; });
    w[kAWSSlot_GetClip] = reinterpret_cast<void*>(+[](void*, void*, TRect* out) { *out = clip; });
    w[kAWSSlot_SetClip] = reinterpret_cast<void*>(+[](void*, void*, const TRect* r) { clip = *r; });
    w[kAWSSlot_DrawGlyph] = reinterpret_cast<void*>(
        +[](void*, void*, void*, intptr_t, const TRect* r, intptr_t) { bullets.push_back(*r); });
    bullets.clear();
    const TRect view{0, 0, 240, 320};
    (void)TPageEditor_Draw(Editor(), &view);
    // A copy, since the loop empties the recording before each strip.
    const std::vector<TRect> whole = bullets;
    ASSERT_EQ(whole.size(), 4u) << "the two bullets, the outer item's and the nested one";
    for (const TRect& b : whole) {
        SCOPED_TRACE(b.fX);
        bullets.clear();
        // Just the bullet's own columns, over the page's height.
        const TRect strip{b.fX, 0, b.fWidth, 320};
        (void)TPageEditor_Draw(Editor(), &strip);
        bool again = false;
        // Bullets of one list can share their columns, so the height must match too.
        for (const TRect& r : bullets)
            again = again || (r.fX == b.fX && r.fY == b.fY);
        EXPECT_TRUE(again);
    }
    for (int32_t slot : {kAWSSlot_BeginPaint, kAWSSlot_EndPaint, kAWSSlot_GetClip, kAWSSlot_SetClip, kAWSSlot_DrawGlyph})
        w[slot] = nullptr;
}

}  // namespace
