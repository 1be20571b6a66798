// The page fixture of the drawing and point-query tests: a pane whose host
// display records what it was asked, over an editor with a page-root block.
// Paragraphs are wrapped by the line code: the stand-in depot gives every
// byte 8 pixels of the 16-pixel font used here.
#pragma once

#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_draw_neighbours.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace tova2;

namespace {

// One call the host was asked: its name, rectangle, colour or kind, text.
struct Call {
    std::string fName;
    TRect fRect;
    // Shapes keep their marker kind here instead of a colour. Image, tile, polygon, clip and focus
    // calls store 0, and Show leaves the number out for those.
    uint32_t fColor = 0;
    std::string fText;
};
// Global because the display procs are plain function pointers with no captures, so they cannot
// reach the fixture. SetUp and Draw empty it, so a test sees the calls of its latest Draw.
std::vector<Call> gCalls;
// The clip the recorded host currently has: GetClip hands it out and SetClip overwrites it. It
// starts as the whole 240 by 320 view, the same size SetUp gives the pane.
TRect gClip{0, 0, 240, 320};

// Turns a call into the string the tests compare. Coordinates are decimal and the colour is
// hexadecimal without leading zeros, so a fill of 0x00FF00 at 10,20 sized 100 by 80 reads "fill
// 10,20,100,80 #ff00".
[[maybe_unused]] std::string Show(const Call& c)
{
    std::ostringstream os;
    os << c.fName << " " << c.fRect.fX << "," << c.fRect.fY << "," << c.fRect.fWidth << "," << c.fRect.fHeight;
    if (c.fName != "polygon" && c.fName != "clip" && c.fName != "image" && c.fName != "tile" && c.fName != "focus")
        os << " #" << std::hex << c.fColor;
    if (!c.fText.empty())
        os << " '" << c.fText << "'";
    return os.str();
}

// Clips are left out unless asked for, so an index such as Drawn()[1] counts painted things: entry
// 0 is the canvas fill and entry 1 the first thing on it.
[[maybe_unused]] std::vector<std::string> Drawn(bool with_clips = false)
{
    std::vector<std::string> out;
    for (const Call& c : gCalls)
        if (with_clips || c.fName != "clip")
            out.push_back(Show(c));
    return out;
}

// Fills a table of untyped slots. The table is value-initialised, so a slot that is not put here
// stays null, and the unary plus turns each lambda into a function pointer that can be cast to
// void*.
TAWSDisplayProcs MakeDisplay()
{
    TAWSDisplayProcs d{};
    auto put = [&](int32_t slot, auto proc) { d.fSlots[slot] = reinterpret_cast<void*>(proc); };
    // Its address serves as a display context that is not null; the procs here do not read through
    // it.
    static int context;
    put(kDisplay_GetContext, +[](CDisplayPane*) { return reinterpret_cast<TDisplayContext*>(&context); });
    put(kDisplay_ReleaseContext, +[](CDisplayPane*, TDisplayContext*) {});
    put(kDisplay_DrawText, +[](CDisplayPane*, TDisplayContext*, CSK3Font*, const char* text, int32_t length,
                               int32_t, int32_t x, int32_t y, int32_t w, int32_t h, TColor color) {
        // The text is copied by its length, so the record needs no terminator and stays valid
        // after the drawing code is done with the buffer.
        gCalls.push_back({"text", TRect{x, y, w, h}, color, std::string(text, size_t(length))});
    });
    put(kDisplay_FillRect, +[](CDisplayPane*, TDisplayContext*, const TRect* r, TColor color) {
        gCalls.push_back({"fill", *r, color, {}});
    });
    put(kDisplay_DrawPixelMap, +[](CDisplayPane*, TDisplayContext*, const TWWWPixelMap*, const TRect* r, int32_t,
                                   int32_t) { gCalls.push_back({"image", *r, 0, {}}); });
    put(kDisplay_TilePixelMap, +[](CDisplayPane*, TDisplayContext*, tova_handle, const TRect* r, int32_t, int32_t,
                                   tova_bool, tova_bool) { gCalls.push_back({"tile", *r, 0, {}}); });
    // The rectangle is recorded while widths and colours are dropped, so a "polygon" entry shows
    // where a border was drawn, not how it looked.
    put(kDisplay_DrawBorders, +[](CDisplayPane*, TDisplayContext*, const TRect* r, const TRect*, const TColor*,
                                  const int32_t*) { gCalls.push_back({"polygon", *r, 0, {}}); });
    put(kDisplay_GetClip, +[](void*, TDisplayContext*, TRect* out) { *out = gClip; });
    // Setting a clip both records the call and changes what the next GetClip returns, so code that
    // saves a clip and puts it back works as on a real host.
    put(kDisplay_SetClip, +[](void*, TDisplayContext*, const TRect* r) {
        gClip = *r;
        gCalls.push_back({"clip", *r, 0, {}});
    });
    put(kDisplay_FocusRect, +[](void*, TDisplayContext*, const TRect* r) { gCalls.push_back({"focus", *r, 0, {}}); });
    put(kDisplay_DrawListMarker, +[](CDisplayPane*, TDisplayContext*, int32_t kind, const TRect* r, TColor) {
        gCalls.push_back({"shape", *r, uint32_t(kind), {}});
    });
    return d;
}
const TAWSDisplayProcs kDisplay = MakeDisplay();

// SetUp builds the chain of root context, float base and root block. A test hangs blocks and
// paragraphs below it, calls Wrap on each paragraph with content, then calls Draw and reads
// gCalls, or asks the point queries.
class EditorDrawTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gCalls.clear();
        gClip = TRect{0, 0, 240, 320};
        fPane = std::make_unique<TBrowserPane>();
        // Zeroes every byte of the pane, so it has to come before the window and the visible size
        // are assigned below.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fWindow.fAWSDisplay = &kDisplay;
        fPane->fWindow = &fWindow;
        fPane->fDisplay.fVisibleWidth = 240;
        fPane->fDisplay.fVisibleHeight = 320;
        TPageLayout_Setup(&L(), &fOwner, fPane.get());
        ASSERT_TRUE(TPageLayout_Start(&L()));
        // NewInline asks the pane's depot for a font, so the fonts are started before the first
        // inline is made.
        fFonts.Start(fPane.get());
        // With no frame margins and no scrolling, page and view coordinates agree, and the tests
        // can write expected positions as sums of item offsets.
        TPageLayout_SetFrameMargins(&L(), 0, 0, TOVA_LAYOUT_SCROLL_NO);
        TPageLayout_UpdateMetrics(&L());
        E()->fDocument = &fDocument;
        fDocument.fCharSet = tova2::TOVA_CHARSET_US_ASCII;
        // An anchor of -1 means that nothing is selected, whatever the focus holds.
        E()->fSelectAnchor = -1;
        fContext = TPageEditor_AppendContext(E(), tova_pix_nil, 0, 0);
        E()->fTopItem = fContext;
        fBase = TPageEditor_AppendFloatBase(E(), fContext);
        // Made before the root block, because Block writes this inline into each block it appends.
        fRootInline = NewInline(tova_pix_nil, 0x000000);
        // The root block is 200 high in a view of 320, which leaves an empty strip below the
        // document for the point queries.
        fRoot = Block(fBase, TRect{0, 0, 240, 200});
        Edit<TEditorBlockItem>(fRoot, [](TEditorBlockItem* r) { r->fBlockType = TOVA_EDITOR_BLOCK_PAGEROOT; });
    }
    void TearDown() override
    {
        if (fDocument.fText)
            tova2::tova_std_vhandle_free(fDocument.fText);
        TPageLayout_Teardown(&L());
        // The editor lies inside the pane, which the fixture still owns here, so E() can be used
        // after the layout is torn down.
        TPageEditor_FreeItemStats(E());
        fFonts.Stop();
        Tova2MemoryTest::TearDown();
    }
    TPageLayout& L() { return fPane->fPageLayout; }
    TPageEditor* E() { return &L().fEditor; }

    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&E()->fTree, pix), sizeof(Record));
        TTree_UnlockItem(&E()->fTree, pix);
        return record;
    }
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&E()->fTree, pix)));
        TTree_UnlockItem(&E()->fTree, pix);
    }
    template <typename Style, typename Change>
    void EditStyle(tova_pix* inout_ref, uint32_t kind, Change change)
    {
        Style style;
        TPageEditor_CopyStyleEx(E(), *inout_ref, &style, kind);
        change(&style);
        TPageEditor_StoreStyleEx(E(), inout_ref, &style);
    }
    // An inline of the colour in the 16-pixel font.
    tova_pix NewInline(tova_pix parent, uint32_t color, uint32_t underline = TOVA_STYLE_NO_COLOR, uint32_t decor = 0)
    {
        const tova_pix pix = TPageEditor_NewChildInline(E(), parent, tova_pix_nil);
        TElementFontStyle request{};
        request.fFontSize = 16;
        const uint32_t font = TPageDepot_GetFont(&fPane->fPageDepot, tova_handle_nil, &request, 0);
        tova_pix ref = Read<TEditorInlineItem>(pix).fStyle;
        EditStyle<TEditorInlineStyle>(&ref, TOVA_EDITOR_STYLEEX_INLINE, [&](TEditorInlineStyle* s) {
            s->fFontHandle = font;
            // Ascent 13 and descent 3 fill the line height of 16, so a line with its top at 22 has
            // its baseline at 35.
            s->fLineHeight = 16;
            s->fAscent = 13;
            s->fDescent = 3;
            s->fVerticalAlignEnum = TOVA_STYLE_ENUM_BASELINE;
        });
        Edit<TEditorInlineItem>(pix, [&](TEditorInlineItem* r) {
            r->fStyle = ref;
            // The three slots hold the text colour, the underline colour and the decoration flags.
            // An underline colour needs the underline flag with it, or drawing reports an assert.
            r->fDisplayStyle[0] = int32_t(color);
            r->fDisplayStyle[1] = int32_t(underline);
            r->fDisplayStyle[2] = int32_t(decor);
        });
        return pix;
    }
    template <typename Change>
    void EditInlineBox(tova_pix inline_pix, Change change)
    {
        tova_pix ref = Read<TEditorInlineItem>(inline_pix).fBoxStyle;
        EditStyle<TEditorInlineBoxStyle>(&ref, TOVA_EDITOR_STYLEEX_INLINEBOX, change);
        Edit<TEditorInlineItem>(inline_pix, [&](TEditorInlineItem* r) { r->fBoxStyle = ref; });
    }
    // A formatted block at the rectangle of its parent.
    tova_pix Block(tova_pix parent, TRect r, uint32_t box_type = 0x10)
    {
        const tova_pix pix = TPageEditor_AppendBlock(E(), parent, tova_pix_nil, box_type);
        Edit<TEditorBlockItem>(pix, [&](TEditorBlockItem* b) {
            b->fX = r.fX;
            b->fY = r.fY;
            b->fWidth = r.fWidth;
            b->fHeight = r.fHeight;
            b->fContentWidth = r.fWidth;
            // The tests run no formatting pass over blocks, so the flag is set by hand; drawing
            // skips a block without it, along with all it holds.
            b->fBlockFlag |= TOVA_EDITOR_BLOCK_FORMATTED;
            b->fInline = fRootInline;
        });
        return pix;
    }
    template <typename Change>
    void EditBlockEx(tova_pix block, Change change)
    {
        tova_pix ref = Read<TEditorBlockItem>(block).fExStyle;
        EditStyle<TEditorBlockExStyle>(&ref, TOVA_EDITOR_STYLEEX_BLOCKEX, change);
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) { r->fExStyle = ref; });
    }
    // Changes the widths in the style and moves nothing. A child that should clear the border has
    // to be placed past it, as the paragraph at (2, 2) under a border of 2 is.
    void SetBorder(tova_pix block, int32_t width)
    {
        tova_pix ref = Read<TEditorBlockItem>(block).fBoxStyle;
        EditStyle<TEditorBlockBoxStyle>(&ref, TOVA_EDITOR_STYLEEX_BLOCKBOX, [&](TEditorBlockBoxStyle* s) {
            for (int32_t& w : s->fBorderWidth)
                w = width;
        });
        Edit<TEditorBlockItem>(block, [&](TEditorBlockItem* r) { r->fBoxStyle = ref; });
    }
    // A paragraph at (x, y) of the block.
    tova_pix Paragraph(tova_pix block, int32_t x, int32_t y, int32_t width)
    {
        // The height is left alone here, since it is known once Wrap has made the lines.
        const tova_pix para = TPageEditor_AppendParagraph(E(), block, tova_pix_nil);
        Edit<TEditorParagraphItem>(para, [&](TEditorParagraphItem* r) {
            r->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
            r->fX = x;
            r->fY = y;
            r->fWidth = width;
        });
        return para;
    }
    tova_pix Text(tova_pix para, const std::string& text, tova_pix inline_pix = tova_pix_nil)
    {
        // The item refers to its text by byte offset: the length of what was collected before it.
        // The document sees the new text at the next StoreText.
        const int32_t offset = int32_t(fText.size());
        fText += text;
        return TPageEditor_AppendText(E(), para, tova_pix_nil, 0, inline_pix ? inline_pix : fRootInline, offset,
                                      int32_t(text.size()));
    }
    tova_pix Image(tova_pix para, uint32_t page_image)
    {
        const tova_pix image_inline = NewInline(fRootInline, 0);
        tova_pix ref = Read<TEditorInlineItem>(image_inline).fStyle;
        EditStyle<TEditorInlineStyle>(&ref, TOVA_EDITOR_STYLEEX_INLINE, [&](TEditorInlineStyle* s) {
            // The picture's size comes from the style, so it takes 10 by 10 pixels on its line
            // whatever image the number names.
            s->fWidth = 10;
            s->fHeight = 10;
        });
        Edit<TEditorInlineItem>(image_inline, [&](TEditorInlineItem* r) { r->fStyle = ref; });
        return TPageEditor_AppendImage(E(), para, tova_pix_nil, image_inline, page_image);
    }
    // Replaces the whole document text with what Text has collected, plus a terminating zero.
    // Items hold offsets, so they stay right when the handle changes.
    void StoreText()
    {
        if (fDocument.fText)
            tova2::tova_std_vhandle_free(fDocument.fText);
        fDocument.fText = tova2::tova_std_vhandle_alloc(int32_t(fText.size()) + 1);
        ASSERT_TRUE(fDocument.fText);
        std::memcpy(tova2::tova_std_vhandle_lock(fDocument.fText), fText.c_str(), fText.size() + 1);
        tova2::tova_std_vhandle_unlock(fDocument.fText);
    }
    void Wrap(tova_pix para)
    {
        // The line code measures the document's text, so that text is brought up to date before
        // wrapping.
        StoreText();
        TEditorFormatRequest request{};
        request.fTimeLeft = -1;
        ASSERT_EQ(TPageEditor_WrapParagraph(E(), para, &request), 1);
        // The wrapped paragraph's height, as the formatting pass would set it.
        int32_t bottom = 0;
        const tova_pix root = Read<TEditorParagraphItem>(para).fLineRoot;
        // The height is the lowest bottom edge among the lines: two lines of 16 at 0 and 16 give
        // 32, and no lines give 0.
        for (tova_pix l = TTree_FirstChild(&E()->fTree, root); l; l = TTree_Next(&E()->fTree, l)) {
            const TEditorLine line = TPageEditor_ReadLine(E(), l);
            bottom = std::max(bottom, line.fRect[1] + line.fRect[3]);
        }
        Edit<TEditorParagraphItem>(para, [&](TEditorParagraphItem* r) { r->fHeight = bottom; });
    }
    void Draw(const TRect* rect = nullptr)
    {
        // Pages of plain blocks never call Wrap, so the text is stored here if there is none yet.
        // Text added after the last Wrap is not picked up.
        if (!fDocument.fText)
            StoreText();
        gCalls.clear();
        TPageEditor_Draw(E(), rect);
    }

    uint32_t fOwner = 0;
    TBrowserWindow fWindow{};
    layout_depot_fonts::DepotFonts fFonts;
    std::unique_ptr<TBrowserPane> fPane;
    TEditorDocument fDocument{};
    std::string fText;
    tova_pix fContext = tova_pix_nil;
    tova_pix fBase = tova_pix_nil;
    tova_pix fRootInline = tova_pix_nil;
    tova_pix fRoot = tova_pix_nil;
};

}  // namespace
