// An embed's plug-in instance is made with its box, once, at the size of the
// element's style: 50 px for a side not given, a percentage of the view's
// side, nothing for a hidden one; an embed with no box gets none.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tests/browser_test_plugin.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

namespace {

class BrowserEmbedInstanceTest : public BrowserWithDrawnPageTest {
protected:
    void SetUp() override
    {
        BrowserWithDrawnPageTest::SetUp();
        ASSERT_TRUE(fPlugin.Register(TBrowser_PluginRegistry(&fBrowser), "application/pdf", "pdf"));
        // Each instance made asks the host whether it may start: the
        // questions tell the instances made, in order, as they are made.
        TBrowser_SetWakeUpCallback(&fBrowser, Asked, this);
    }
    static void Asked(void* argument)
    {
        auto* self = static_cast<BrowserEmbedInstanceTest*>(argument);
        TBrowser* browser = &self->fBrowser;
        TBrowserCommand command;
        while (TBrowser_CommandTake(browser, nullptr, &command)) {
            if (command.fType == TOVA_BROWSER_CMD_PLUGINREQUEST)
                self->Made(tova_pix(command.u.fNotice.fItems[0]));
            TBrowserCommand_Tidy(&command);
        }
    }
    void Made(tova_pix instance)
    {
        int32_t width = -1, height = -1;
        TNSPlugin_InstanceSize(TBrowser_PluginRegistry(&fBrowser), instance, &width, &height);
        fSizes.emplace_back(width, height);
        // The source the instance was made for, then the names of its parameters.
        const TNSPlugin_Instance record = TNSPlugin_ReadInstance(TBrowser_PluginRegistry(&fBrowser), instance);
        std::string said, names;
        for (int32_t i = 0; i < record.fAttributeCount; ++i) {
            const char* name = record.fAttributeNames[i] ? record.fAttributeNames[i] : "";
            const char* value = record.fAttributeValues[i] ? record.fAttributeValues[i] : "";
            if (said.empty() && (!std::strcmp(name, "src") || !std::strcmp(name, "data")))
                said = value;
            names += std::string(" ") + name;
        }
        said += names;
        fParams.push_back(said);
        if (fOnNew) fOnNew(said);
    }
    // The page's first embed item and its element, found through its depot record.
    tova_pix FirstEmbedItem()
    {
        TPageDepot* depot = Editor()->fPageDepot;
        const tova_pix record = depot->fEmbedRoot ? TTree_FirstChild(&depot->fTree, depot->fEmbedRoot) : tova_pix_nil;
        return record ? TPageDepot_EmbedLayoutItem(depot, record) : tova_pix_nil;
    }
    tova_pix FirstEmbedElement()
    {
        const tova_pix item = FirstEmbedItem();
        if (!item) return tova_pix_nil;
        const tova_pix inline_item = TPageEditor_CopyOf<TEditorReplaced>(Editor(), item).fInline;
        return TPageEditor_CopyOf<TEditorInline>(Editor(), inline_item).fElement;
    }
    TEditorInlineStyle InlineStyleOf(tova_pix element)
    {
        const tova_pix box = TPageEditor_ElementBoxPix(Editor(), element);
        const tova_pix own = TPageEditor_ItemTypeID(Editor(), box) == TOVA_EDITOR_TYPEID_INLINE
                                 ? box
                                 : TPageEditor_CopyOf<TEditorBlock>(Editor(), box).fInline;
        TEditorInlineStyle style = *TPageEditor_LocateInlineStyle(Editor(), own);
        TPageEditor_UnlocateInlineStyle(Editor(), own);
        return style;
    }
    TestPlugin fPlugin;
    std::vector<std::pair<int32_t, int32_t>> fSizes;
    // Each instance's source and the names of its parameters, in order.
    std::vector<std::string> fParams;
    std::function<void(const std::string&)> fOnNew;
};

TEST_F(BrowserEmbedInstanceTest, TheInstanceIsMadeWithTheBoxAtTheStylesSize)
{
    ASSERT_TRUE(Load("<p>x</p>"));
    const int32_t view_w = Editor()->fPageLayout->fViewWidth, view_h = Editor()->fPageLayout->fViewHeight;
    struct Row {
        const char* fAttributes;
        int32_t fWidth, fHeight;  // -1: no instance
    } rows[] = {
        {"", 50, 50},
        {"width=40 height=30", 40, 30},
        {"hidden", 0, 0},
        {"hidden=TRUE width=40", 0, 0},
        {"style='width:50%; height:10%'", WWWUtil_MulDiv(50000, view_w, 100000), WWWUtil_MulDiv(10000, view_h, 100000)},
        {"width=50% height=10%", WWWUtil_MulDiv(50000, view_w, 100000), WWWUtil_MulDiv(10000, view_h, 100000)},
        {"style='width:1500.5px; height:30.5px'", 1500, 30},
        {"style='display:none'", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fAttributes);
        fSizes.clear();
        ASSERT_TRUE(Load(std::string("<html><body><p>a<embed type=application/pdf src=a.pdf ") + row.fAttributes +
                         ">b</p></body></html>"));
        if (row.fWidth < 0) {
            EXPECT_TRUE(fSizes.empty());
            continue;
        }
        ASSERT_EQ(fSizes.size(), 1u) << "one instance, made once";
        EXPECT_EQ(fSizes[0].first, row.fWidth);
        EXPECT_EQ(fSizes[0].second, row.fHeight);
    }
}

// The instance is made at a share of the view, before the box is laid
// out; the box's final size (a share of its containing block, or what the
// handset's fit leaves of it) is handed on to the instance at once.
TEST_F(BrowserEmbedInstanceTest, TheInstanceTakesTheBoxsFinalSize)
{
    struct Row {
        const char* fStyle;
        int32_t fWidth, fHeight;
    } rows[] = {
        {"width:50%; height:30px", 50, 30},
        {"width:30px; height:50%", 30, 40},
        {"width:10%; height:25%", 10, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        fSizes.clear();
        ASSERT_TRUE(Load(std::string("<div style='width:100px; height:80px'><embed type=application/pdf src=a.pdf "
                                     "style='") +
                         row.fStyle + "'></div>"));
        const tova_pix element = FirstEmbedElement();
        ASSERT_NE(element, tova_pix_nil);
        ASSERT_EQ(fSizes.size(), 1u);
        EXPECT_NE(fSizes[0], std::pair(row.fWidth, row.fHeight)) << "made at a share of the view";
        const TEditorInlineStyle style = InlineStyleOf(element);
        EXPECT_EQ(style.fAtomicWidth, row.fWidth);
        EXPECT_EQ(style.fAtomicHeight, row.fHeight);
        TPageDepot* depot = Editor()->fPageDepot;
        const tova_pix instance = TPageDepot_EmbedInstance(depot, TTree_FirstChild(&depot->fTree, depot->fEmbedRoot));
        ASSERT_NE(instance, tova_pix_nil);
        int32_t width = -1, height = -1;
        TNSPlugin_InstanceSize(TBrowser_PluginRegistry(&fBrowser), instance, &width, &height);
        EXPECT_EQ(width, row.fWidth);
        EXPECT_EQ(height, row.fHeight);
    }
}

// Under a parent that has no box an embed or object gets neither a box nor
// an instance, whatever its own display.
TEST_F(BrowserEmbedInstanceTest, UnderAParentWithoutABoxThereIsNoInstance)
{
    for (const char* inner : {"<embed type=application/pdf src=a.pdf>",
                              "<embed type=application/pdf src=a.pdf style='display:block'>",
                              "<embed type=application/pdf src=a.pdf style='float:left'>",
                              "<object type=application/pdf data=a.pdf><param name=q value=1></object>"}) {
        SCOPED_TRACE(inner);
        fSizes.clear();
        ASSERT_TRUE(Load(std::string("<html><body><p>a</p><div style='display:none'>") + inner +
                         "</div><p>b</p></body></html>"));
        EXPECT_TRUE(fSizes.empty());
        EXPECT_EQ(FirstEmbedItem(), tova_pix_nil);
    }
}

// With plug-ins off for the pane an embed or object is a box like any
// other element's: no embed item, no instance.
TEST_F(BrowserEmbedInstanceTest, WithPlugInsOffThereIsNoInstance)
{
    fRoot->fOptionWords[2] |= 0x10u;
    for (const char* inner : {"<embed type=application/pdf src=a.pdf>",
                              "<object type=application/pdf data=a.pdf><param name=q value=1></object>"}) {
        SCOPED_TRACE(inner);
        fSizes.clear();
        ASSERT_TRUE(Load(std::string("<html><body><p>a") + inner + "b</p></body></html>"));
        EXPECT_TRUE(fSizes.empty());
        EXPECT_EQ(FirstEmbedItem(), tova_pix_nil);
    }
    fRoot->fOptionWords[2] &= ~0x10u;
}

// Its display decides the embed's box; whichever it is, the instance comes with it.
TEST_F(BrowserEmbedInstanceTest, AFloatedPositionedOrBlockEmbedStandsInABlockOfItsOwn)
{
    struct Row {
        const char* fStyle;
        int32_t fBind;
        bool fListItem;
    } const rows[] = {
        {"", TOVA_EDITOR_BIND_EMBED, false},
        {"display:block", 24, false},
        {"display:list-item", 24, true},
        {"float:left", 22, false},
        {"position:absolute", 23, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        fSizes.clear();
        ASSERT_TRUE(Load(std::string("<html><body><p>a<embed type=application/pdf src=a.pdf style='") + row.fStyle +
                         "'>b</p></body></html>"));
        const tova_pix element = FirstEmbedElement();
        ASSERT_NE(element, tova_pix_nil);
        EXPECT_EQ(TPageEditor_ElementBindType(Editor(), element), row.fBind);
        EXPECT_EQ(fSizes.size(), 1u);
        // Whatever its box, the element names the instance of its embed.
        TPageDepot* depot = Editor()->fPageDepot;
        const tova_pix instance = TPageDepot_EmbedInstance(depot, TTree_FirstChild(&depot->fTree, depot->fEmbedRoot));
        ASSERT_NE(instance, tova_pix_nil);
        EXPECT_EQ(TNSPlugin_InstanceOfElement(Editor(), element), instance);
        // The block that carries the embed's paragraph.
        tova_pix block = FirstEmbedItem();
        while (block && TPageEditor_ItemTypeID(Editor(), block) != TOVA_EDITOR_TYPEID_BLOCK)
            block = TTree_Parent(&Editor()->fTree, block);
        ASSERT_NE(block, tova_pix_nil);
        const TEditorBlock carrier = TPageEditor_CopyOf<TEditorBlock>(Editor(), block);
        EXPECT_EQ(carrier.fElement == element, row.fBind != TOVA_EDITOR_BIND_EMBED) << "a block of its own";
        EXPECT_EQ(TNSPlugin_InstanceOfElement(Editor(), carrier.fElement == element ? tova_pix_nil : carrier.fElement),
                  tova_pix_nil) << "the paragraph is no embed";
        EXPECT_EQ((carrier.fBlockFlag & TOVA_EDITOR_BLOCK_LISTITEM) != 0, row.fListItem);
    }
}

// An embed in a line has no descent or letter spacing of its own from the
// start: a later restyle leaves its line as it was.
TEST_F(BrowserEmbedInstanceTest, AnEmbedInALineIsStyledWhenMadeAsARestyleStylesIt)
{
    ASSERT_TRUE(Load("<html><body><p style='letter-spacing:3px; word-spacing:4px'>a<embed type=application/pdf "
                     "src=a.pdf width=20 height=10 style='margin-left:10%; padding-top:2px'>b</p></body></html>"));
    const tova_pix element = FirstEmbedElement();
    ASSERT_NE(element, tova_pix_nil);
    const TEditorInlineStyle made = InlineStyleOf(element);
    EXPECT_EQ(made.fDescent, 0);
    EXPECT_EQ(made.fLetterSpacing, 0);
    EXPECT_EQ(made.fWordSpacing, 0);
    EXPECT_GT(made.fMargin[TOVA_EDITOR_SIDE_LEFT], 0) << "a share of the block's width";
    EXPECT_EQ(made.fPadding[TOVA_EDITOR_SIDE_TOP], 2);
    ASSERT_TRUE(TPageEditor_RestyleElementBox(Editor(), element));
    const TEditorInlineStyle again = InlineStyleOf(element);
    EXPECT_EQ(again.fDescent, made.fDescent);
    EXPECT_EQ(again.fLetterSpacing, made.fLetterSpacing);
    EXPECT_EQ(again.fWordSpacing, made.fWordSpacing);
    EXPECT_EQ(again.fMargin[TOVA_EDITOR_SIDE_LEFT], made.fMargin[TOVA_EDITOR_SIDE_LEFT]);
}

// Laid out again, an embed keeps its instance; only a lack of memory while
// one is made fails the layout.
TEST_F(BrowserEmbedInstanceTest, AnInstanceIsMadeOnceAndOnlyAMemoryFailureFailsTheEmbed)
{
    ASSERT_TRUE(Load("<html><body><p>a<embed type=application/pdf src=a.pdf>b</p></body></html>"));
    const tova_pix element = FirstEmbedElement();
    ASSERT_NE(element, tova_pix_nil);
    ASSERT_EQ(fSizes.size(), 1u);
    TPageDepot* depot = Editor()->fPageDepot;
    const tova_pix laid_out = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot);
    static const char kType[] = "application/pdf";
    TPluginParams params{};
    params.fType = kType;
    params.fTypeLength = int32_t(sizeof kType - 1);
    EXPECT_TRUE(TPageEditor_MakeEmbedInstance(Editor(), element, laid_out, &params));
    EXPECT_EQ(fSizes.size(), 1u) << "the instance it has is kept";

    const tova_pix fresh = TPageDepot_NewEmbed(depot, tova_pix_nil);
    ASSERT_NE(fresh, tova_pix_nil);
    fSizes.clear();
    const int failures = TovaFailEachAllocation(
        [&] { return TPageEditor_MakeEmbedInstance(Editor(), element, fresh, &params) != 0; },
        [&] { EXPECT_EQ(TPageDepot_EmbedInstance(depot, fresh), tova_pix_nil); },
        // A question to the host that cannot be asked refuses the instance: the embed goes without one.
        [&] { EXPECT_EQ(TPageDepot_EmbedInstance(depot, fresh), tova_pix_nil); });
    EXPECT_GE(failures, 1);
    EXPECT_NE(TPageDepot_EmbedInstance(depot, fresh), tova_pix_nil);
    EXPECT_EQ(fSizes.size(), 1u);

    // A type no plug-in shows leaves the embed without an instance, and the page laid out.
    static const char kNone[] = "application/x-none";
    params.fType = kNone;
    params.fTypeLength = int32_t(sizeof kNone - 1);
    const tova_pix unshown = TPageDepot_NewEmbed(depot, tova_pix_nil);
    EXPECT_TRUE(TPageEditor_MakeEmbedInstance(Editor(), element, unshown, &params));
    EXPECT_EQ(TPageDepot_EmbedInstance(depot, unshown), tova_pix_nil);
}

// An object's plug-in is known only at its end, once its param elements are
// read: its box and its instance are made there, where the object stands.
TEST_F(BrowserEmbedInstanceTest, AnObjectGetsItsBoxAndInstanceAtItsEndWithItsParams)
{
    struct Row {
        const char* fStyle;
        int32_t fBind;  // -1: no box
        int32_t fWidth;
    } const rows[] = {
        {"", TOVA_EDITOR_BIND_EMBED, 50},
        {"width:40px", TOVA_EDITOR_BIND_EMBED, 40},
        {"float:left", 22, 50},
        {"display:block", 24, 50},
        {"display:none", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        fSizes.clear();
        fParams.clear();
        ASSERT_TRUE(Load(std::string("<html><body><p>a<object type=application/pdf data=a.pdf style='") + row.fStyle +
                         "'><param name=q value=1>fallback</object>b</p></body></html>"));
        if (row.fBind < 0) {
            EXPECT_TRUE(fSizes.empty());
            EXPECT_EQ(FirstEmbedItem(), tova_pix_nil);
            continue;
        }
        ASSERT_EQ(fSizes.size(), 1u) << "one instance, made once";
        EXPECT_EQ(fSizes[0].first, row.fWidth);
        EXPECT_NE(fParams[0].find("a.pdf"), std::string::npos) << fParams[0];
        EXPECT_NE(fParams[0].find(" q"), std::string::npos) << "the param elements reach it: " << fParams[0];
        const tova_pix element = FirstEmbedElement();
        ASSERT_NE(element, tova_pix_nil);
        EXPECT_EQ(TPageEditor_ElementBindType(Editor(), element), row.fBind);
        if (row.fBind == TOVA_EDITOR_BIND_EMBED) {
            EXPECT_NE(TTree_Next(&Editor()->fTree, FirstEmbedItem()), tova_pix_nil) << "the text after it follows it";
        }
    }
}

// Memory running out while an object's instance is made, at the object's
// end, fails the page's making as it does at an embed's start: nothing
// after the object is laid out as though it were there.
TEST_F(BrowserEmbedInstanceTest, AMemoryFailureAtAnObjectsEndFailsTheMaking)
{
    const std::string page =
        "<html><body><p>a<embed type=application/pdf src=first.pdf><object type=application/pdf "
        "data=second.pdf><param name=q value=1></object>b</p></body></html>";
    // Counted from the embed's instance to the object's, which is made last:
    // the object's instance is made in the attempts just before it asks.
    int attempts = 0;
    fOnNew = [&](const std::string& said) {
        if (said.find("first.pdf") == 0) {
            TovaFailAllocationAt(0);
        } else {
            attempts = TovaAllocationAttempts();
        }
    };
    ASSERT_TRUE(Load(page));
    ASSERT_TRUE(Load(page));
    ASSERT_GT(attempts, 0);
    // The last failure before the object asks that fails the making falls on its instance.
    bool failed = false;
    for (int at = attempts; at > 0 && !failed; --at) {
        fOnNew = [&](const std::string& said) {
            if (said.find("first.pdf") == 0) TovaFailAllocationAt(at);
        };
        fSizes.clear();
        (void)Load(page);
        const bool delivered = TovaAllocationFailureDelivered();
        TovaFailAllocationAt(0);
        DrawView();
        failed = delivered && fSizes.size() == 1 && DrawnText("b").fY < 0;
    }
    ASSERT_TRUE(failed) << "only the embed's instance is made, and the making stops at the object";
    DrawView();
    EXPECT_GE(DrawnText("a").fY, 0);
    EXPECT_LT(DrawnText("b").fY, 0) << "nothing after the object is laid out";
}

}  // namespace
