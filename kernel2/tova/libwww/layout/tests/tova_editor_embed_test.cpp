// Embedded objects and form controls in the layout: their sizes, their
// items, their boxes and the depot controls made for them.
#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tests/tova_editor_table_fixture.h"
#include "tova/libwww/layout/tova_editor_append.h"

#include "tova/libwww/layout/tova_editor_inline_neighbours.h"
#include "tova/libwww/nsplugin/tests/tova_nsplugin_test_support.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

using namespace tova2;

namespace {

// The table tests' page: a body 300 pixels wide on a canvas of 300 by 400.
class EditorEmbedTest : public table_testing::EditorTableTest {
protected:
    void SetUp() override
    {
        TFormNeighbours_StandInReset();
        table_testing::EditorTableTest::SetUp();
    }
    tova_pix Body() { return fBody; }
};

TEST_F(EditorEmbedTest, AnEmbedTakesItsSizeFromItsStyle)
{
    // A width of -1 leaves the style without one and gives the default of 50 by 50. Half of the
    // 300 pixel canvas is 150. Hidden wins over a given width, so 70 pixels still comes out as 0
    // by 0.
    struct Case {
        int32_t width, width_unit;  // width -1 none
        tova_bool hidden;
        int32_t want_w, want_h;
    } cases[] = {
        {-1, 0, tova_false, 50, 50},
        {50, TOVA_STYLE_UNIT_PERCENT, tova_false, 150, 50},  // half the canvas
        {70, TOVA_STYLE_UNIT_PX, tova_false, 70, 50},
        {70, TOVA_STYLE_UNIT_PX, tova_true, 0, 0},
    };
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    for (const Case& c : cases) {
        const tova_pix style = Style([&](TElementStyleEdit* e) {
            if (c.width >= 0)
                TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, c.width_unit, TOVA_STYLE_ENUM_ANON, c.width);
        });
        // The call writes the computed size back into this structure, so each case starts from a
        // zeroed one.
        TNSPluginEmbedParams info{};
        info.fHidden = c.hidden;
        tova_pix element = tova_pix_nil;
        ASSERT_NE(TPageEditor_AppendEmbedElement(&fEditor, body, style, &element, &info), tova_pix_nil);
        EXPECT_EQ(info.fWidth, c.want_w);
        EXPECT_EQ(info.fHeight, c.want_h);
        const auto el = Read<TEditorElementItem>(element);
        EXPECT_EQ(el.fBindType, 21);
        // The way from element to object is element, box inline, embed item, and the embed item's
        // parent is the paragraph that lays it out.
        const auto inl = Read<TEditorInlineItem>(el.fBox);
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, inl.fParaItem), uint32_t(TOVA_EDITOR_TYPEID_EMBED));
        // No plug-in registry is set in this test, so the instance stays 0, yet the embed item is
        // still made and sized.
        EXPECT_EQ(Read<TEditorEmbedItem>(inl.fParaItem).fPageEmbed, 0u) << "no plug-in takes it";
        EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, TTree_Parent(&fEditor.fTree, inl.fParaItem)),
                  uint32_t(TOVA_EDITOR_TYPEID_PARAGRAPH));
    }
}

TEST_F(EditorEmbedTest, AnEmbedsDisplayChoosesItsBox)
{
    // A block display or a float gets a paragraph that is closed at once. A plain inline embed
    // joins a paragraph that stays open for the content after it. The bind type tells the three
    // apart: 24, 22 and 21.
    struct Case {
        int32_t display, float_side;  // float 0: none
        int32_t want_bind;  // 0: no box
        bool want_closed;
    } cases[] = {
        {TOVA_STYLE_ENUM_BLOCK, 0, 24, true},
        {TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_LEFT, 22, true},
        {TOVA_STYLE_ENUM_INLINE, 0, 21, false},
        {TOVA_STYLE_ENUM_NONE, 0, 0, false},
    };
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    for (const Case& c : cases) {
        const tova_pix style = Style([&](TElementStyleEdit* e) {
            TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, c.display);
            if (c.float_side != 0)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FLOAT, 0, c.float_side);
        });
        TNSPluginEmbedParams info{};
        tova_pix element = tova_pix_nil;
        ASSERT_NE(TPageEditor_AppendEmbedElement(&fEditor, body, style, &element, &info), tova_pix_nil);
        const auto el = Read<TEditorElementItem>(element);
        // With display none the append still succeeds and gives an element; only the box is
        // absent, so there is no inline to read.
        if (c.want_bind == 0) {
            EXPECT_EQ(el.fBox, tova_pix_nil);
            continue;
        }
        EXPECT_EQ(el.fBindType, c.want_bind);
        const auto inl = Read<TEditorInlineItem>(el.fBox);
        const tova_pix para = TTree_Parent(&fEditor.fTree, inl.fParaItem);
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, para), uint32_t(TOVA_EDITOR_TYPEID_PARAGRAPH));
        EXPECT_EQ((Read<TEditorParagraphItem>(para).fParaFlag & TOVA_EDITOR_PARA_CLOSED) != 0, c.want_closed);
        // The object style gives the font and leaves the size to the line.
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(&fEditor, inl.fStyle, &s, TOVA_EDITOR_STYLEEX_INLINE);
        EXPECT_NE(s.fFont, 0u);
        EXPECT_EQ(s.fWidth, -1);
    }
}

TEST_F(EditorEmbedTest, AnEmbedThatRunsOutOfMemoryLeavesNothingBehind)
{
    // The fixture's editor is tidied first because the body below starts and tidies the same
    // editor on its own for every run.
    TPageEditor_Tidy(&fEditor);
    // Both styles are made outside the repeated body, so their own allocations are not among those
    // made to fail.
    const tova_pix block = Style([](TElementStyleEdit* e) {
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
    });
    const tova_pix plain = Style([](TElementStyleEdit*) {});
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      bool ok = TPageEditor_Init(&fEditor);
                      // When the start fails there is no editor to tidy, so the body returns at
                      // once. After that point every path goes through the tidy.
                      if (!ok)
                          return false;
                      const tova_pix body = TPageEditor_AppendBody(&fEditor, tova_pix_nil, block);
                      TNSPluginEmbedParams a{}, b{};
                      tova_pix element = tova_pix_nil;
                      // The chain stops at the first append that fails. The plain style and the
                      // block style take the embed through different box paths.
                      ok = body != tova_pix_nil &&
                           TPageEditor_AppendEmbedElement(&fEditor, body, plain, &element, &a) != tova_pix_nil &&
                           TPageEditor_AppendEmbedElement(&fEditor, body, block, &element, &b) != tova_pix_nil;
                      TPageEditor_Tidy(&fEditor);
                      return ok;
                  },
                  [] {}),
              5);
    // The fixture's teardown expects a started editor, so one is put back after the last run.
    ASSERT_TRUE(TPageEditor_Init(&fEditor));
}

// A control's box follows its display, float and position: bind type 25 for inline, 28 for block,
// 26 for a float and 27 for fixed. All but the plain inline one close their paragraph. The depot
// control is made in every case, even with display none.
TEST_F(EditorEmbedTest, AControlLivesInTheBoxItsDisplayAsks)
{
    // The position comes last with a default of 0, so only the fixed case has to name it.
    struct Case {
        int32_t display, float_side;  // float 0: none
        int32_t tab_index;
        int32_t want_bind;  // 0: no item
        bool want_closed;
        int32_t position = 0;
    } cases[] = {
        {TOVA_STYLE_ENUM_INLINE, 0, 0, 25, false},
        {TOVA_STYLE_ENUM_BLOCK, 0, 3, 28, true},  // a block of its own, closed at once
        {TOVA_STYLE_ENUM_INLINE, TOVA_STYLE_ENUM_RIGHT, 0, 26, true},
        {TOVA_STYLE_ENUM_INLINE, 0, 0, 27, true, TOVA_STYLE_ENUM_FIXED},
        {TOVA_STYLE_ENUM_NONE, 0, 0, 0, false},  // still made in the depot
    };
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    int32_t made = 0;
    for (const Case& c : cases) {
        const tova_pix style = Style([&](TElementStyleEdit* e) {
            TElementStyle_SetEnum(e, TOVA_STYLE_NAME_DISPLAY, 0, c.display);
            TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, 0x123456);
            if (c.float_side != 0)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_FLOAT, 0, c.float_side);
            if (c.position != 0)
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_POSITION, 0, c.position);
        });
        TPageInputInfo info{};
        // The initialiser runs before the fields are set, so that the tab index and access key
        // below are not overwritten.
        TPageInputInfo_Initialize(&info, tova_pix_nil, 0);
        info.fTabIndex = c.tab_index;
        info.fAccessKey = 'k';
        tova_pix element = tova_pix_nil;
        tova_pix input = 0;
        ASSERT_NE(TPageEditor_AppendInputElement(&fEditor, body, style, &element, &info, &input), tova_pix_nil);
        ASSERT_NE(input, tova_pix_nil);
        ++made;
        TPageInput control{};
        // The control is read before the check for a missing box, so the display none case is held
        // to the same colour and element link.
        ASSERT_TRUE(TPageDepot_ReadPageInput(fEditor.fPageDepot, input, &control));
        // The mask compares the low 24 bits, the colour itself, and leaves the top byte out.
        EXPECT_EQ(control.uControl.fTextColor & 0xFFFFFF, 0x123456u) << "the control takes the element's colour";
        EXPECT_EQ(control.uCommon.fEditorItem, element) << "and records its element";
        const auto el = Read<TEditorElementItem>(element);
        if (c.want_bind == 0) {
            EXPECT_EQ(el.fBox, tova_pix_nil);
            continue;
        }
        EXPECT_EQ(el.fBindType, c.want_bind);
        const auto inl = Read<TEditorInlineItem>(el.fBox);
        ASSERT_EQ(TPageEditor_ItemTypeID(&fEditor, inl.fParaItem), uint32_t(TOVA_EDITOR_TYPEID_INPUT));
        // The layout item refers to the control by the same pix the append handed back, so the
        // item and the depot entry must agree.
        EXPECT_EQ(Read<TEditorInputItem>(inl.fParaItem).fPageInput, input);
        const tova_pix para = TTree_Parent(&fEditor.fTree, inl.fParaItem);
        EXPECT_EQ((Read<TEditorParagraphItem>(para).fParaFlag & TOVA_EDITOR_PARA_CLOSED) != 0, c.want_closed);
        EXPECT_EQ(TFormNeighbours_StandIn()->fTargetFlags, 0x8u);
        EXPECT_EQ(TFormNeighbours_StandIn()->fAccessKey, 'k');
    }
    // Only the block case has a tab index other than zero, so five controls give a count of one.
    EXPECT_EQ(TFormNeighbours_StandIn()->fTabIndexCount, 1);
    EXPECT_EQ(made, 5);
}

// A failed append returns nil but still hands out the element it made, so the return value and the
// element have to be looked at separately.
TEST_F(EditorEmbedTest, AControlTheDepotCannotMakeFailsItsElement)
{
    const tova_pix body = Body();
    ASSERT_NE(body, tova_pix_nil);
    // A type out of the depot's range is refused.
    TovaExpectAsserts asserts;
    TPageInputInfo info{};
    TPageInputInfo_Initialize(&info, tova_pix_nil, 0);
    // The count of types is the first value past the valid range.
    info.fInputType = TOVA_PAGEINPUT_TYPES;
    tova_pix element = tova_pix_nil;
    // Starting from 7 shows that the failing call itself sets the control to 0.
    tova_pix input = 7;
    EXPECT_EQ(TPageEditor_AppendInputElement(&fEditor, body, tova_pix_nil, &element, &info, &input), tova_pix_nil);
    EXPECT_NE(element, tova_pix_nil) << "the element stays in the tree";
    EXPECT_EQ(input, 0u);
}

// A plug-in that starts and the host window its embed gets.
NPError StartPlugin(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*) { return NPERR_NO_ERROR; }
NPError StopPlugin(NPP, NPSavedData**) { return NPERR_NO_ERROR; }
NPError SetPluginWindow(NPP, NPWindow*) { return NPERR_NO_ERROR; }
NPError NewPluginStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*) { return NPERR_NO_ERROR; }
NPError DestroyPluginStream(NPP, NPStream*, NPError) { return NPERR_NO_ERROR; }
void PluginAsFile(NPP, NPStream*, const char*) {}
int32_t PluginWriteReady(NPP, NPStream*) { return 0; }
int32_t PluginWrite(NPP, NPStream*, int32_t, int32_t, void*) { return 0; }
tova_bool InitClass(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return tova_true; }
void FinishClass(TNSPlugin*, tova_pix, TNSPlugin_Class*) {}
// The fixed handle 0x77 stands for a host window; the test looks for the same value in the embed's
// description.
intptr_t MakeEmbedWindow(intptr_t, intptr_t, int32_t, int32_t, tova_pix, TNSPluginEmbedExchange*) { return 0x77; }
void ReleaseEmbedWindow(intptr_t) {}
// The table is filled by position: the window maker is first and the release is fourth. The other
// entries stay null.
const TNSPluginEmbedProcs kEmbedWindows{MakeEmbedWindow, nullptr, nullptr, ReleaseEmbedWindow, nullptr};

// The append finds a class by the embed's type, starts an instance through it, and asks the embed
// procs for a window. So the registry, the class and the procs must all be in place before the
// append.
TEST_F(EditorEmbedTest, AnEmbedsDescriptionGetsItsInstancesHostWindow)
{
    auto browser = std::make_unique<TBrowser>();
    // The whole browser is set to zero bytes, so the registry starts from a browser with no state.
    // The cast to void pointer keeps the compiler from warning about a type that is not trivial.
    std::memset(static_cast<void*>(browser.get()), 0, sizeof(TBrowser));
    TNSPlugin registry{};
    ASSERT_TRUE(TNSPlugin_Initialize(&registry, browser.get()));
    NPPluginFuncs funcs{};
    funcs.newp = StartPlugin;
    funcs.destroy = StopPlugin;
    funcs.setwindow = SetPluginWindow;
    funcs.newstream = NewPluginStream;
    funcs.destroystream = DestroyPluginStream;
    funcs.asfile = PluginAsFile;
    funcs.writeready = PluginWriteReady;
    funcs.write = PluginWrite;
    const TNSPlugin_Class cls =
        nsplugin_test::FakeClass("test", "application/x-test", "tst", "Test", funcs, InitClass, FinishClass);
    ASSERT_TRUE(TNSPlugin_RegisterClass(&registry, &cls));
    TNSPlugin_SetEmbedProcs(&kEmbedWindows);
    TNSPlugin_SetStartRequestProc(nsplugin_test::ConfirmStart);
    TBrowserPane_StandInSetPluginRegistry(&registry);
    TNSPluginEmbedParams info{};
    // This is the type the test class was registered with above, which is what lets the append
    // pick that class.
    info.fType = "application/x-test";
    tova_pix element = tova_pix_nil;
    EXPECT_NE(TPageEditor_AppendEmbedElement(&fEditor, Body(), tova_pix_nil, &element, &info), tova_pix_nil);
    // The handle travels from the window maker into the description the caller passed in.
    EXPECT_EQ(info.fWindow, 0x77);
    const tova_pix embed = Read<TEditorInlineItem>(Read<TEditorElementItem>(element).fBox).fParaItem;
    const tova_pix instance = Read<TEditorEmbedItem>(embed).fPageEmbed;
    EXPECT_NE(instance, 0u);
    // The instance goes while its registry and the window procs are still set, since ending it may
    // need both.
    TNSPlugin_DestroyInstance(&registry, instance);
    TBrowserPane_StandInSetPluginRegistry(nullptr);
    TNSPlugin_SetStartRequestProc(nullptr);
    TNSPlugin_Finalize(&registry);
    // The procs are global to the plug-in code and are unset last, so that later tests start
    // without them.
    TNSPlugin_SetEmbedProcs(nullptr);
}

}  // namespace
