// Fixture of the layout drawing tests: a recording display interface behind a
// pane of a browser window, an editor over a fixed-width text source (10 px a
// byte), and builders of small formatted trees.
#pragma once

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

// What reached the display, in order.
struct DrawCall {
    // The recorders fill this struct by position, so a new field belongs at the end, with a
    // default. Calls other than text stop at the charset and leave the last two fields at their
    // defaults.
    std::string fWhat;  // "fill", "text", "border", "bullet", "clip", "after"
    TRect fRect;
    uint32_t fColor;
    std::string fText;
    TRect fClip;   // the display's clip when the call came
    TRect fInner;  // a border's inner rectangle
    int32_t fCharset;
    bool fPictograms = false;  // text asked to show its pictograms in their own colours
    int32_t fFlags = 0;        // a text's direction flags
};

// The interface's slots are plain functions, so they can't capture the object that records. They
// find it through Current() instead, which means one display may live at a time.
class RecordingDisplay {
public:
    // The static inside the function gives all sources that include this header the same pointer.
    // It is returned by reference so that the constructor and destructor can assign it.
    static RecordingDisplay*& Current()
    {
        static RecordingDisplay* current = nullptr;
        return current;
    }
    RecordingDisplay()
    {
        // This runs before the slots are filled, so nothing it writes can replace a recording
        // function.
        TAWSInterface_Init(&fInterface);
        void** w = fInterface.fWords;
        // The casts to void* hide the signatures from the compiler. A recorder's parameters must
        // be kept in step by hand with the type its slot is called through.
        w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(BeginPaint);
        w[kAWSSlot_EndPaint] = reinterpret_cast<void*>(EndPaint);
        w[kAWSSlot_DrawText] = reinterpret_cast<void*>(DrawText);
        w[kAWSSlot_FillRect] = reinterpret_cast<void*>(FillRect);
        w[kAWSSlot_DrawBorder] = reinterpret_cast<void*>(DrawBorder);
        w[kAWSSlot_GetClip] = reinterpret_cast<void*>(GetClip);
        w[kAWSSlot_SetClip] = reinterpret_cast<void*>(SetClip);
        w[kAWSSlot_DrawGlyph] = reinterpret_cast<void*>(DrawBullet);
        w[kAWSSlot_PaneDraw] = reinterpret_cast<void*>(AfterDraw);
        Current() = this;
    }
    ~RecordingDisplay() { Current() = nullptr; }

    std::vector<std::string> What() const
    {
        std::vector<std::string> out;
        for (const DrawCall& c : fCalls) out.push_back(c.fWhat);
        return out;
    }
    // Returns copies, so a test can keep one pass's calls and compare them after the next Draw()
    // has emptied the log.
    std::vector<DrawCall> Of(const std::string& what) const
    {
        std::vector<DrawCall> out;
        for (const DrawCall& c : fCalls)
            if (c.fWhat == what) out.push_back(c);
        return out;
    }

    TAWSInterface fInterface{};
    std::vector<DrawCall> fCalls;
    // Much larger than the 240 x 320 view, so a clip set by the drawing code is easy to tell from
    // the one a pass starts with.
    TRect fClip{0, 0, 1000, 1000};
    int32_t fOpen = 0;  // handles not given back

private:
    static RecordingDisplay& D() { return *Current(); }
    // Each pass starts from the wide clip, whatever the last one left. The rectangle asked for is
    // ignored, and the handle is just a non-null pointer that the other recorders don't read.
    static void* BeginPaint(void*, const TRect*)
    {
        ++D().fOpen;
        D().fClip = TRect{0, 0, 1000, 1000};
        return &D();
    }
    static int32_t EndPaint(void*, void*)
    {
        --D().fOpen;
        return 1;
    }
    static void DrawText(void*, void*, void*, const char* text, int32_t length, int32_t charset, int32_t x,
                         int32_t y, int32_t w, int32_t h, uint32_t color, int32_t flags)
    {
        // The text is copied by its length, since a fragment is a piece of a longer string and has
        // no terminator of its own. The pictogram bit is taken out of the colour, so tests compare
        // plain RGB values and read the bit from fPictograms.
        D().fCalls.push_back({"text", {x, y, w, h}, color & ~kAWSColor_Pictograms, std::string(text, size_t(length)),
                              D().fClip, {}, charset, (color & kAWSColor_Pictograms) != 0, flags});
    }
    // The rectangle is stored as it was passed, not cut by the clip recorded beside it. A smaller
    // rectangle in a test was therefore cut by the drawing code.
    static void FillRect(void*, void*, const TRect* r, uint32_t color) { D().fCalls.push_back({"fill", *r, color, "", D().fClip, {}, 0}); }
    static void DrawBorder(void*, void*, const TRect* outer, const TRect* inner, const uint32_t colors[4],
                           const int32_t*)
    {
        // Of the four side colours the first is kept, so a test can't see a difference between the
        // sides here.
        D().fCalls.push_back({"border", *outer, colors[0], "", D().fClip, *inner, 0});
    }
    static void GetClip(void*, void*, TRect* out) { *out = D().fClip; }
    static void SetClip(void*, void*, const TRect* r)
    {
        // The clip is replaced, not intersected with the old one. Setting the same rectangle again
        // is logged again, so tests can count each push and pop.
        D().fClip = *r;
        D().fCalls.push_back({"clip", *r, 0, "", *r, {}, 0});
    }
    static void DrawBullet(void*, void*, void*, intptr_t token, const TRect* r, intptr_t color)
    {
        // The bullet's token is kept as decimal text in fText.
        D().fCalls.push_back({"bullet", *r, uint32_t(color), std::to_string(token), D().fClip, {}, 0});
    }
    static void AfterDraw(void*, void*, const TRect* r) { D().fCalls.push_back({"after", *r, 0, "", D().fClip, {}, 0}); }
};

class EditorDrawTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        fBrowser = new TBrowser{};
        fBrowser->fAWSDisplay[0] = &fDisplay.fInterface;
        fWindow.fBrowser = fBrowser;
        fPane.fWindow = &fWindow;
        // The pane and the layout each hold the view's size, and the two must agree.
        const TRect view{0, 0, 240, 320};
        TBrowserPane_SetViewRect(&fPane, &view);
        fLayout.fViewWidth = 240;
        fLayout.fViewHeight = 320;
        // With no canvas colour, a pass has no canvas fill in its log unless the test sets one.
        fLayout.fCanvasColor = TOVA_STYLE_COLOR_TRANSPARENT;
        fEditor.fPageLayout = &fLayout;
        // The callbacks read the fixture when they are called: appending may move the string's
        // buffer, and a test may change fTextHeight before it wraps a paragraph. Width counts
        // bytes, so "abc" is 30 px and a two-byte character 20.
        fSource = {[](void* user) { return static_cast<EditorDrawTest*>(user)->fText.c_str(); }, [](void*) {},
                   [](void*, tova_pix, const char*, int32_t length) { return 10 * length; },
                   [](void* user, tova_pix) { return static_cast<EditorDrawTest*>(user)->fTextHeight; }, this,
                   TOVA_CHARSET_SHIFT_JIS, nullptr};
        Build();
    }
    // The root context, its float base and the root block of an empty page.
    void Build()
    {
        // Set here and not in SetUp, because Rebuild() initializes the editor afresh and then
        // comes through here too.
        TPageEditor_SetTextSource(&fEditor, &fSource);
        fContext = TPageEditor_NewContext(&fEditor, tova_pix_nil, 0, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true);
        fEditor.fContextRoot = fContext;
        fBase = TPageEditor_NewFloatBase(&fEditor, fContext, TOVA_EDITOR_FLOATBASE_ISNORMALFLOW);
        // The root block ends at y 200 while the view goes on to 320, which leaves room for points
        // and boxes outside the flow.
        fRoot = Block(fBase, {0, 0, 240, 200}, TOVA_EDITOR_BOX_DISPLAY_ROOT);
    }
    // A new empty page for the next row of a table.
    void Rebuild()
    {
        // Handles taken before this call belong to the old page and must not be used again.
        // Build() replaces the fixture's own three.
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
        fText.clear();
        fTextHeight = 10;
        Build();
    }
    void TearDown() override
    {
        EXPECT_EQ(fDisplay.fOpen, 0) << "every drawing handle is given back";
        delete fBrowser;
        EditorTest::TearDown();
    }

    // A formatted block under the parent at the rectangle, with its own inline.
    tova_pix Block(tova_pix parent, TRect r, int32_t type = TOVA_EDITOR_BOX_DISPLAY_BLOCK, uint32_t flags = 0)
    {
        const tova_pix block = TPageEditor_NewBlock(&fEditor, parent, tova_pix_nil, type);
        const tova_pix inline_item = TEditorItem_NewInline(&fEditor);
        // No layout runs here: the block is given its geometry and marked formatted by hand. Its
        // place is relative to the parent, so 300 nested blocks at y 1 put the innermost at y 300.
        Change<TEditorBlock>(block, [&](TEditorBlock* b) {
            b->fX = r.fX;
            b->fY = r.fY;
            b->fWidth = r.fWidth;
            b->fHeight = r.fHeight;
            b->fInline = inline_item;
            b->fBlockFlag |= TOVA_EDITOR_BLOCK_FORMATTED | flags;
        });
        return block;
    }
    // The block's background colour and the other extended style fields.
    template <typename Edit>
    void StyleBlock(tova_pix block, Edit edit)
    {
        // Editing starts from a copy of the block's present record, so a clip set after a
        // background keeps the colour.
        TEditorBlockExStyle ex;
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorBlock>(block).fExStyle, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
        edit(&ex);
        tova_pix field = Get<TEditorBlock>(block).fExStyle;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &ex));
        // Storing may give the record another handle through field, so it has to be written back
        // to the block.
        Change<TEditorBlock>(block, [&](TEditorBlock* b) { b->fExStyle = field; });
    }
    void Background(tova_pix block, uint32_t color)
    {
        StyleBlock(block, [&](TEditorBlockExStyle* ex) { ex->fBack.fColor = color; });
    }
    // A block of its own context at z under the root, painted in its colour.
    tova_pix ContextBlock(int32_t z, TRect r, uint32_t color)
    {
        // The block hangs under the root, which gives its position, while its context hangs under
        // fContext, which gives its turn in the stacking order. The flag and the context go
        // together.
        const tova_pix block = Block(fRoot, r, TOVA_EDITOR_BOX_DISPLAY_BLOCK, TOVA_EDITOR_BLOCK_HASCONTEXT);
        Background(block, color);
        EXPECT_NE(TPageEditor_NewBlockContext(&fEditor, fContext, z, TOVA_EDITOR_ZKIND_INDEX, tova_pix_nil, tova_true,
                                              block),
                  tova_pix_nil);
        return block;
    }
    template <typename Edit>
    void StyleInlineBox(tova_pix inline_item, Edit edit)
    {
        TEditorInlineBoxStyle box;
        TPageEditor_CopyStyleEx(&fEditor, Get<TEditorInline>(inline_item).fInlineBoxStyle, &box,
                                TOVA_EDITOR_STYLEEX_INLINEBOX);
        edit(&box);
        tova_pix field = Get<TEditorInline>(inline_item).fInlineBoxStyle;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &box));
        Change<TEditorInline>(inline_item, [&](TEditorInline* i) { i->fInlineBoxStyle = field; });
    }
    // A wrapped paragraph of one text in the block's inline, as wide as the block unless told.
    tova_pix Paragraph(tova_pix block, const std::string& text, tova_pix* out_text = nullptr, int32_t y = 0,
                       int32_t width = -1)
    {
        // A local copy, so another width changes the paragraph and not the block. In a block 40
        // wide, ten bytes wrapped at 200 stay on one line of 100 px and overflow.
        TEditorBlock b = Get<TEditorBlock>(block);
        if (width >= 0) b.fWidth = width;
        const tova_pix paragraph = TPageEditor_NewParagraph(&fEditor, block, tova_pix_nil);
        Change<TEditorParagraph>(paragraph, [&](TEditorParagraph* p) {
            p->fX = 0;
            p->fY = y;
            p->fWidth = b.fWidth;
            p->fParaFlag |= TOVA_EDITOR_PARA_CLOSED;
        });
        // A text item names its bytes by offset and length in the shared string: "ab" and then
        // "cd" start at 0 and 2. The bytes are appended before wrapping, which measures them.
        const int32_t start = int32_t(fText.size());
        fText += text;
        const tova_pix t = TPageEditor_NewText(&fEditor, paragraph, tova_pix_nil, b.fInline, start, int32_t(text.size()));
        if (out_text) *out_text = t;
        TPageEditorWrapRequest request{0, 0, -1, tova_false};
        EXPECT_TRUE(TPageEditor_WrapParagraph(&fEditor, paragraph, &request));
        // Keeps the height that wrapping gave, or falls back to one line's height if there is
        // none.
        Change<TEditorParagraph>(paragraph, [&](TEditorParagraph* p) { p->fHeight = p->fHeight > 0 ? p->fHeight : fTextHeight; });
        return paragraph;
    }
    // Sets all three fields, so a call with a colour alone also clears earlier decorations. It
    // reaches all text that shares the block's inline.
    void SetTextColor(tova_pix block, uint32_t color, uint32_t decor = 0, uint32_t underline = TOVA_STYLE_COLOR_TRANSPARENT)
    {
        Change<TEditorInline>(Get<TEditorBlock>(block).fInline, [&](TEditorInline* i) {
            i->fTextColor = color;
            i->fTextDecor = decor;
            i->fUnderlineColor = underline;
        });
    }
    int32_t Draw(const TRect* rect = nullptr)
    {
        // Emptied first, so the log holds one pass. A null rectangle draws the whole view.
        fDisplay.fCalls.clear();
        return TPageEditor_Draw(&fEditor, rect);
    }

    RecordingDisplay fDisplay;
    TBrowser* fBrowser = nullptr;
    TBrowserWindow fWindow{};
    TPageLayout fLayout{};
    TPageEditorTextSource fSource{};
    std::string fText;
    int32_t fTextHeight = 10;
    tova_pix fContext = tova_pix_nil, fBase = tova_pix_nil, fRoot = tova_pix_nil;
};
