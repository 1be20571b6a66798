// Layout drawing through the host's real display procedures into a headless surface, against a committed picture.
//
// No program path loads a page into a layout tree yet, so the page is a small
// hand-built tree laid out by the line wrapper: a bordered root box, a clipped
// block, an underlined paragraph with a selected word and a box of a context
// above them. The pane's display words call the host's display procedures
// with a drawing context over an in-memory surface.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <unistd.h>

#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/tests/display/sk3atx_font_test_support.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/tests/reference_picture_support.h"
#include "tova/libwww/layout/tests/editor_draw_support.h"
#include "tova/libwww/layout/tova_editor_selection.h"

namespace {

namespace gfx = plat::gfx;

constexpr int32_t kWidth = 160, kHeight = 80;

// The host procedures over one drawing context; the pane's first word is not needed.
struct HostDisplay {
    static HostDisplay*& Current()
    {
        static HostDisplay* current = nullptr;
        return current;
    }
    HostDisplay()
        : fSurface(gfx::Surface::Create(kWidth, kHeight, 32)),
          fContext(fSurface.get(), {0, 0}, fSurface->bounds())
    {
        Current() = this;
        TAWSInterface_Init(&fInterface);
        void** w = fInterface.fWords;
        w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(+[](void*, const TRect*) -> void* {
            return &Current()->fContext;
        });
        w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(+[](void*, void*) -> int32_t { return 1; });
        w[kAWSSlot_DrawText] = reinterpret_cast<void*>(+[](void*, void* dc, void* font, const char* text,
                                                            int32_t length, int32_t charset, int32_t x, int32_t y,
                                                            int32_t width, int32_t height, uint32_t color,
                                                            int32_t flags) {
            Win32GUI_DrawText(nullptr, static_cast<gfx::DrawContext*>(dc), static_cast<CSK3Font*>(font), text, length,
                              charset, x, y, width, height, color, flags);
        });
        w[kAWSSlot_FillRect] = reinterpret_cast<void*>(+[](void*, void* dc, const TRect* r, uint32_t color) {
            Win32GUI_FillRect(nullptr, static_cast<gfx::DrawContext*>(dc), r, color);
        });
        w[kAWSSlot_DrawBorder] = reinterpret_cast<void*>(+[](void*, void* dc, const TRect* outer, const TRect* inner,
                                                              const uint32_t colors[4], const int32_t styles[4]) {
            Win32GUI_DrawBorder(nullptr, static_cast<gfx::DrawContext*>(dc), outer, inner, colors, styles);
        });
        w[kAWSSlot_GetClip] = reinterpret_cast<void*>(+[](void*, void* dc, TRect* out) {
            Win32GUI_GetClipRect(nullptr, static_cast<gfx::DrawContext*>(dc), out);
        });
        w[kAWSSlot_SetClip] = reinterpret_cast<void*>(+[](void*, void* dc, const TRect* r) {
            Win32GUI_SetClipRect(nullptr, static_cast<gfx::DrawContext*>(dc), r);
        });
    }
    ~HostDisplay() { Current() = nullptr; }

    std::unique_ptr<gfx::Surface> fSurface;
    gfx::DrawContext fContext;
    TAWSInterface fInterface{};
};

class EditorDrawDisplayTest : public EditorDrawTest {
protected:
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        fBrowser->fAWSDisplay[0] = &fHost.fInterface;
        const TRect view{0, 0, kWidth, kHeight};
        TBrowserPane_SetViewRect(&fPane, &view);
        fLayout.fViewWidth = kWidth;
        fLayout.fViewHeight = kHeight;
        fLayout.fCanvasColor = 0xFFFFFF;
        fFont = GothicFont(-12);
        // Widths and heights in the font the text is drawn in.
        fSource.fTextWidth = [](void*, tova_pix, const char* text, int32_t length) {
            return Win32GUI_GetTextWidth(nullptr, Current()->fFont, text, length, 1);
        };
        fSource.fTextHeight = [](void*, tova_pix) {
            int32_t metrics[5] = {};
            Win32GUI_GetFontMetrics(nullptr, Current()->fFont, metrics);
            return metrics[0] > 0 ? metrics[0] : 12;
        };
        fSource.fFont = [](void*, tova_pix) -> void* { return Current()->fFont; };
        Current() = this;
    }
    void TearDown() override
    {
        if (fFont) Win32GUI_DisposeFont(fFont);
        Current() = nullptr;
        EditorDrawTest::TearDown();
    }
    static EditorDrawDisplayTest*& Current()
    {
        static EditorDrawDisplayTest* current = nullptr;
        return current;
    }
    void Border(tova_pix block, int32_t width, uint32_t color)
    {
        TEditorBlockBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(block).fBoxStyle, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
        for (int32_t& w : box.fBorderWidth) w = width;
        tova_pix field = Get<TEditorBlock>(block).fBoxStyle;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
        Change<TEditorBlock>(block, [&](TEditorBlock* b) { b->fBoxStyle = field; });
        StyleBlock(block, [&](TEditorBlockExStyle* ex) {
            for (uint32_t& c : ex->fBack.fBorderColor) c = color;
            for (int32_t& s : ex->fBack.fBorderStyle) s = TOVA_STYLE_ENUM_SOLID;
        });
    }

    // The reference page: a bordered root box, a clipped block, a box of a
    // context above them and an underlined line; the text of that line.
    tova_pix Scene()
    {
        Change<TEditorBlock>(fRoot, [](TEditorBlock* b) {
            b->fWidth = kWidth;
            b->fHeight = kHeight;
        });
        Background(fRoot, 0xF0F0F0);
        Border(fRoot, 2, 0x3366CC);

        // A block with hidden overflow: its text stops at its edge.
        const tova_pix clipped =
            Block(fRoot, {6, 28, 56, 20}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
        Background(clipped, 0xFFCC00);
        SetTextColor(clipped, 0x000000);
        Paragraph(clipped, "clipped text", nullptr, 0, 200);

        // A box of a context above the page, over the clipped block's corner.
        const tova_pix upper =
            Block(fRoot, {50, 40, 70, 30}, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_HASCONTEXT);
        Background(upper, 0x3366CC);
        SetTextColor(upper, 0xFFFFFF);
        Paragraph(upper, "above");
        EXPECT_NE(TPageEditor_NewBlockContext(&fEditor, fContext, 1, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true,
                                              upper),
                  tova_pix_nil);

        const tova_pix line = Block(fRoot, {6, 6, 148, 18});
        SetTextColor(line, 0x000000, TOVA_STYLE_TEXTDECOR_UNDERLINE, 0x000000);
        tova_pix text = tova_pix_nil;
        Paragraph(line, "Hello page", &text);
        return text;
    }
    // The pixels of the drawn surface that differ from the committed picture.
    int32_t DifferingFromReference()
    {
        const gfx::Surface& drawn = *fHost.fSurface;
        return gfxtest::DifferingFromReference(
            drawn, drawn.bounds(),
            std::string(NX_SOURCE_DIR) + "/kernel/tova/libwww/layout/tests/display/editor_draw_reference.png",
            "editor_draw_drawn");
    }

    HostDisplay fHost;
    CSK3Font* fFont = nullptr;
};

TEST_F(EditorDrawDisplayTest, ASmallPageMatchesTheReferencePicture)
{
    ASSERT_NE(fFont, nullptr);
    // The line's "page" selected.
    const tova_pix text = Scene();
    const int32_t start = Get<TEditorText>(text).fStart;
    fEditor.fSelection[0] = TPageEditorSelectionEnd{text, {TOVA_DOWN, start + 6}};
    fEditor.fSelection[1] = TPageEditorSelectionEnd{text, {TOVA_DOWN, start + 10}};

    ASSERT_NE(Draw(), 0);
    const gfx::Surface& drawn = *fHost.fSurface;
    EXPECT_EQ(drawn.pixel(1, 1), 0x3366CCu) << "the root's border";
    EXPECT_EQ(drawn.pixel(55, 62), 0x3366CCu) << "the upper context's box lies over the clipped block";
    EXPECT_EQ(drawn.pixel(64, 34), 0xF0F0F0u) << "the clipped block's text stops at its edge";
    EXPECT_EQ(DifferingFromReference(), 0);
}

// What a search finds is drawn selected, as a selection set by hand is.
TEST_F(EditorDrawDisplayTest, AFoundWordIsDrawnSelected)
{
    ASSERT_NE(fFont, nullptr);
    (void)Scene();
    ASSERT_TRUE(TPageEditor_Find(&fEditor, "PAGE", -1, -1, TOVA_EDITOR_FIND_IGNORECASE));
    ASSERT_NE(Draw(), 0);
    EXPECT_EQ(DifferingFromReference(), 0);
    TPageEditor_ClearSelection(&fEditor, tova_false);
    ASSERT_NE(Draw(), 0);
    EXPECT_GT(DifferingFromReference(), 0) << "without the selection the picture differs";
}

}  // namespace

// The host layer names its build; this program is none of the kernel builds.
#include "generation.h"
const TKernelGeneration gKernel_Generation = {
    .fVersionId = 0,
    .fName = "layout drawing test",
    .fFileTitle = "kernel_libwww_layout_display_tests",
};

// The test kit reports the kernel's debug texts and failed checks itself: the
// host layer's hook for them has nothing to set here.
#include "application/win32/sk3atx/startup/sk3atx_Peer.h"
void tovaDebugLogDebugProc(TTovaDebugTextProc, TTovaDebugTextProc, TTovaDebugTextProc) {}
