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
