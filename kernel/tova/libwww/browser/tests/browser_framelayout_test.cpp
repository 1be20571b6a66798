// Frame layout of a frameset page: the FRAMESET and FRAME items its framesets and frames get in the layout tree.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

class FrameLayoutTest : public BrowserWithShownPageTest {
protected:
    // The items under `item` as "TYPE:bind" for the FRAMESET and FRAME items
    // (bind: the bind type of the element whose box it is), nested in brackets.
    std::string Shape(tova_pix item)
    {
        TPageEditor* e = Editor();
        std::string out;
        for (tova_pix at = TTree_FirstChild(&e->fTree, item); at; at = TTree_Next(&e->fTree, at)) {
            const int32_t type = TPageEditor_ItemTypeID(e, at);
            if (type != TOVA_EDITOR_TYPEID_FRAMESET && type != TOVA_EDITOR_TYPEID_FRAME)
                continue;
            out += type == TOVA_EDITOR_TYPEID_FRAMESET ? "S" : "F";
            const tova_pix record = tova_pix(TPageEditor_Read(e, at, &TEditorRefItem::fRef));
            fRecords.push_back(record);
            if (type == TOVA_EDITOR_TYPEID_FRAMESET)
                out += "[" + Shape(at) + "]";
        }
        return out;
    }
    std::vector<tova_pix> fRecords;
};

// The outermost frameset is a FRAMESET item last in the page's root block;
// each frame is a FRAME and each nested frameset a FRAMESET under its
// frameset's, each referring to its record in the depot's frame tree, in
// document order; the elements are bound as framesets (43) and frames (44).
TEST_F(FrameLayoutTest, FramesetsAndFramesGetTheirItemsUnderTheirFramesets)
{
    ASSERT_TRUE(LoadShown("<html><frameset cols='*,*'><frame src=about:a>"
                          "<frameset rows='*,*'><frame src=about:b><frame src=about:c></frameset></frameset></html>"));
    TPageEditor* e = Editor();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->fElementRoot, tova_pix_nil);
    const tova_pix block = TPageEditor_Read(e, e->fElementRoot, &TEditorElement::fBox);
    ASSERT_NE(block, tova_pix_nil);
    EXPECT_EQ(Shape(block), "S[FS[FF]]");
    TPageDepot* depot = e->fPageDepot;
    ASSERT_NE(depot, nullptr);
    std::vector<tova_pix> records;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at))
        records.push_back(at);
    EXPECT_EQ(fRecords, records) << "each item refers to its record, in document order";
    EXPECT_EQ(TPageEditor_RootFrameSetRecord(e), records.empty() ? tova_pix_nil : records.front());
    std::vector<int32_t> binds;
    TPageEditor_WalkDown(e, e->fElementRoot, [&](tova_pix at) {
        if (TPageEditor_ItemTypeID(e, at) == TOVA_EDITOR_TYPEID_ELEMENT && at != e->fElementRoot)
            binds.push_back(TPageEditor_Read(e, at, &TEditorElement::fBindType));
        return 0;
    });
    EXPECT_EQ(binds, (std::vector<int32_t>{43, 44, 43, 44, 44}));
}

// A page without a frameset has no root frameset.
TEST_F(FrameLayoutTest, APageWithoutAFramesetHasNoRootFrameset)
{
    ASSERT_TRUE(Load("<html><body><p>text</p></body></html>"));
    EXPECT_EQ(TPageEditor_RootFrameSetRecord(Editor()), tova_pix_nil);
}

}  // namespace

namespace {

// How a frame is shown comes from the pane's inline-frame display settings:
// the first gives the width bits (1 may grow, 2 sized by its content), the
// second the height bits (1 may grow and shrink, 2 may grow); a frame of a
// frameset has none of them. With screen-fit lines a frame that does not
// scroll may grow in height but never shrink.
TEST_F(FrameLayoutTest, AnInlineFramesDisplayBitsFollowThePanesSettings)
{
    constexpr uint32_t kBits = TOVA_PAGEFRAME_FLAG_FLATTENED | TOVA_PAGEFRAME_FLAG_CONTENT_SIZED |
                               TOVA_PAGEFRAME_FLAG_GROW_WIDTH | TOVA_PAGEFRAME_FLAG_SHRINK_WIDTH |
                               TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT;
    struct Row {
        const char* name;
        const char* scrolling;
        uint32_t first, second, screenFit;
        uint32_t bits;
    };
    const Row rows[] = {
        {"no settings", "", 0, 0, 0, 0},
        {"width may grow, height grows and shrinks", "", 1, 1, 0,
         TOVA_PAGEFRAME_FLAG_GROW_WIDTH | TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT},
        {"sized by its content, height grows", "", 2, 2, 0,
         TOVA_PAGEFRAME_FLAG_CONTENT_SIZED | TOVA_PAGEFRAME_FLAG_GROW_HEIGHT},
        {"other values give nothing", "", 3, 7, 0, 0},
        {"scrolling no with screen-fit lines grows only", " scrolling=no", 0, 1, TOVA_PANE_OPT1_SCREEN_FIT,
         TOVA_PAGEFRAME_FLAG_GROW_HEIGHT},
        {"scrolling no without screen-fit lines keeps the settings", " scrolling=no", 0, 1, 0,
         TOVA_PAGEFRAME_FLAG_GROW_HEIGHT | TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = row.first;
        fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = row.second;
        fRoot->fOptionWords[1] = row.screenFit;
        ASSERT_TRUE(Load(std::string("<html><body><iframe src=about:x") + row.scrolling + "></iframe></body></html>"));
        TPageDepot* depot = Editor()->fPageDepot;
        const tova_pix frame = TPageDepot_NextFrame(depot, tova_pix_nil);
        ASSERT_NE(frame, tova_pix_nil);
        const uint32_t flags = TPageDepot_ReadFrame(depot, frame).fFrameFlag;
        EXPECT_TRUE(flags & TOVA_PAGEFRAME_FLAG_IFRAME);
        EXPECT_EQ(flags & kBits, row.bits);
    }
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD] = 1;
    fRoot->fOptionWords[TOVA_PANE_IFRAME_SETTING_WORD + 1] = 1;
    fRoot->fOptionWords[1] = 0;
    ASSERT_TRUE(LoadShown("<html><frameset cols='*'><frame src=about:a></frameset></html>"));
    TPageDepot* depot = Editor()->fPageDepot;
    const tova_pix frame = TPageDepot_NextFrame(depot, TPageDepot_NextFrame(depot, tova_pix_nil));
    ASSERT_NE(frame, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ReadFrame(depot, frame).fFrameFlag & (kBits | TOVA_PAGEFRAME_FLAG_IFRAME), 0u)
        << "a frame of a frameset";
}

}  // namespace
