// An embedded object whose box is floated, positioned or a block stands in
// a block of its own, as a picture of that box would; any other is an
// atomic inline of its paragraph.
#include <string>

#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

class BrowserEmbedBlockTest : public BrowserWithDrawnPageTest {
protected:
    // The bind type of the page's embed's element and the type of its box's parent block's own parent.
    int32_t EmbedBind()
    {
        int32_t bind = -1;
        (void)TPageEditor_WalkDown(Editor(), TTree_Root(&Editor()->fTree), [&](tova_pix item) {
            if (TPageEditor_ItemTypeID(Editor(), item) != TOVA_EDITOR_TYPEID_ELEMENT) return 0;
            const TEditorElement e = TPageEditor_CopyOf<TEditorElement>(Editor(), item);
            if (e.fBindType >= TOVA_EDITOR_BIND_EMBED && e.fBindType <= TOVA_EDITOR_BIND_EMBED + 3) bind = e.fBindType;
            return 0;
        });
        return bind;
    }
};

TEST_F(BrowserEmbedBlockTest, AFloatedPositionedOrBlockEmbedHasABlockOfItsOwn)
{
    struct Row {
        const char* fStyle;
        int32_t fBind;
    } rows[] = {
        {"", TOVA_EDITOR_BIND_EMBED},
        {"float:left", TOVA_EDITOR_BIND_EMBED + 1},
        {"position:absolute;left:10px;top:10px", TOVA_EDITOR_BIND_EMBED + 2},
        {"display:block", TOVA_EDITOR_BIND_EMBED + 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        ASSERT_TRUE(Load(std::string("<html><body><p>before<embed src=a.swf type=application/x-shockwave-flash "
                                     "width=40 height=30 style='") +
                         row.fStyle + "'>after</p></body></html>"));
        EXPECT_EQ(EmbedBind(), row.fBind);
    }
}

// An embedded object's box shows the page's background and border around
// its content, as a form control's does, where it is larger than the content.
TEST_F(BrowserEmbedBlockTest, AnEmbedsBoxPaintsItsBackgroundAndBorder)
{
    const struct {
        const char* fStyle;
        bool fFramed;
    } rows[] = {
        {"background-color:#00FF00; border:2px solid #FF0000; padding:3px", true},
        {"background-color:#00FF00", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fStyle);
        ASSERT_TRUE(Load(std::string("<html><body><p>before<embed src=a.swf type=application/x-shockwave-flash "
                                     "width=40 height=30 style='") +
                         row.fStyle + "'>after</p></body></html>"));
        DrawView();
        EXPECT_EQ(FillsOf(0x00FF00) > 0, row.fFramed);
        int32_t borders = 0;
        for (const DrawnItem& d : Drawn()) borders += d.fWhat == "border" && d.fColor == 0xFF0000;
        EXPECT_EQ(borders > 0, row.fFramed);
    }
}

}  // namespace
