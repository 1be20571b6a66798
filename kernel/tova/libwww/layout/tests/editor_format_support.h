// What the formatting tests share: a parsed page laid out in the pane's editor,
// and readers of its blocks, paragraphs, lines and float bases.
#pragma once

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libplate/pltypes.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tests/editor_document_support.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"

inline constexpr char kPage[] =
    "<html><body>"
    "<p>The quick brown fox jumps over the lazy dog and runs far away</p>"
    "<div>left<aside>floating words here</aside>and text that flows beside the float and below it</div>"
    "<ul><li>one item<li>two items here</ul>"
    "<p>a last paragraph</p>"
    "</body></html>";

class EditorFormatTest : public EditorDocumentTest {
protected:
    void SetUp() override
    {
        EditorDocumentTest::SetUp();
        StartLayout(&fLayout);
    }
    // Every block's, paragraph's and line's box, in tree order.
    std::string Geometry()
    {
        std::string out;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
            if (id == TOVA_EDITOR_TYPEID_BLOCK) {
                const TEditorBlock b = Get<TEditorBlock>(pix);
                out += "B" + std::to_string(b.fX) + "," + std::to_string(b.fY) + "," + std::to_string(b.fWidth) + "," +
                       std::to_string(b.fHeight) + " ";
            } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
                const TEditorParagraph p = Get<TEditorParagraph>(pix);
                out += "P" + std::to_string(p.fY) + "," + std::to_string(p.fHeight) + "[";
                for (tova_pix l = TTree_FirstChild(&fEditor.fTree, p.fLineRoot); l; l = TTree_Next(&fEditor.fTree, l)) {
                    const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
                    out += std::to_string(r.fX) + ":" + std::to_string(r.fY) + ":" + std::to_string(r.fWidth) + " ";
                }
                out += "] ";
            }
            return 0;
        });
        return out;
    }
    tova_pix RootContext() { return fEditor.fContextRoot; }
    // A page of one paragraph "x" with an embed and a picture after its text,
    // both of the text's inline; nil items when they could not be made.
    struct ParagraphObjects {
        tova_pix fInline, fElement, fEmbed, fImage;
    };
    ParagraphObjects ObjectsInAParagraph()
    {
        Lay("<html><body><p>x</p></body></html>");
        const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
        const tova_pix inline_item = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 0)).fInline;
        ParagraphObjects o{inline_item, Get<TEditorInline>(inline_item).fElement,
                           TEditorItem_NewEmbed(&fEditor, inline_item, tova_pix_nil),
                           TEditorItem_NewImage(&fEditor, inline_item, tova_pix_nil)};
        if (o.fEmbed) TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, o.fEmbed);
        if (o.fImage) TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, o.fImage);
        return o;
    }
    // The first block of a block type.
    tova_pix FirstBlock(int32_t type)
    {
        return TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            return TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_BLOCK && Get<TEditorBlock>(pix).fBlockType == type
                       ? 1
                       : 0;
        });
    }
    // The last float base of a kind in tree order.
    tova_pix LastFloatBase(uint32_t kind)
    {
        tova_pix found = tova_pix_nil;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_FLOATBASE &&
                (Get<TEditorFloatBase>(pix).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == kind)
                found = pix;
            return 0;
        });
        return found;
    }
    // The n-th item of a type in tree order, nil when there are fewer.
    tova_pix Nth(int32_t type, int n)
    {
        tova_pix found = tova_pix_nil;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == type && n-- == 0) {
                found = pix;
                return 1;
            }
            return 0;
        });
        return found;
    }
    // Gives an element a computed style of enums and pixel lengths.
    void Restyle(tova_pix element, std::initializer_list<std::pair<int32_t, int32_t>> enums,
                 std::initializer_list<std::pair<int32_t, int32_t>> lengths)
    {
        SetComputedStyle(element, Written([&](TStyleWriter* w) {
            for (const auto& v : enums) TStyleWriter_SetEnum(w, v.first, 0, v.second);
            for (const auto& l : lengths) TStyleWriter_SetInteger(w, l.first, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, l.second);
        }));
    }
    // A width for a float's block: the formatter takes it from the style whenever it enters the block.
    void StyleWidth(tova_pix block, int32_t width)
    {
        Restyle(Get<TEditorBlock>(block).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
                {{TOVA_STYLE_NAME_WIDTH, width}});
    }
    std::pair<int32_t, int32_t> PagePosition(tova_pix pix)
    {
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPosition(&fEditor, pix, &x, &y);
        return {x, y};
    }
    // Lays the page out and gives the place of its positioned box (a nav
    // without offsets) in the paragraph that holds its mark.
    std::pair<int32_t, int32_t> StaticPlace(const char* html)
    {
        Lay(html);
        Finish();
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));
        const tova_pix nav = FirstBlock(0x18);
        if (!nav) return {-1, -1};
        const tova_pix base = TTree_Parent(&fEditor.fTree, nav);
        const tova_pix paragraph = TTree_Parent(&fEditor.fTree, Get<TEditorFloatBase>(base).fMark);
        EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
        EXPECT_EQ(Get<TEditorFloatBase>(base).fCoordRelativeToX, paragraph);
        EXPECT_EQ(Get<TEditorFloatBase>(base).fCoordRelativeToY, paragraph);
        const auto at = PagePosition(paragraph), place = PagePosition(nav);
        return {place.first - at.first, place.second - at.second};
    }
    // Lays out the page, the block of its last float given the lengths, and
    // formats it whole; the float's base, nil when the page has no float.
    tova_pix LayFloat(const std::string& html, std::initializer_list<std::pair<int32_t, int32_t>> lengths)
    {
        Lay(html);
        const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
        if (!base) return base;
        Restyle(Get<TEditorBlock>(TTree_FirstChild(&fEditor.fTree, base)).fElement,
                {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}}, lengths);
        Finish();
        EXPECT_TRUE(TPageEditor_FormatAll(&fEditor));
        return base;
    }
    // The lines of the paragraph a float's mark stands in.
    std::vector<TEditorLineRecord> LinesAround(tova_pix base)
    {
        std::vector<TEditorLineRecord> lines;
        const tova_pix paragraph = Get<TEditorFloatBase>(base).fCoordRelativeTo;
        EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, paragraph), TOVA_EDITOR_TYPEID_PARAGRAPH);
        if (TPageEditor_ItemTypeID(&fEditor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH) return lines;
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot); l;
             l = TTree_Next(&fEditor.fTree, l))
            lines.push_back(Get<TEditorLine>(l).fLine);
        return lines;
    }
    // Lays out a paragraph of `before`, the mark of a float `width` pixels
    // wide and more words: the float stands at the left edge of line `line`,
    // which stands beside it, the lines above run the whole width.
    void ExpectFloatAtLine(const char* before, int32_t line, int32_t first_width, int32_t width = 40)
    {
        const tova_pix base = LayFloat(std::string("<html><body><div>") + before +
                                           "<aside>f</aside>iiii jjjj kkkk llll mmmm nnnn oooo pppp qqqq rrrr</div></body></html>",
                                       {{TOVA_STYLE_NAME_WIDTH, width}});
        ASSERT_NE(base, tova_pix_nil);
        const std::vector<TEditorLineRecord> lines = LinesAround(base);
        ASSERT_GE(lines.size(), 3u) << Geometry();
        EXPECT_EQ(lines[0].fWidth, first_width) << Geometry();
        EXPECT_EQ(Get<TEditorFloatBase>(base).fY, lines[size_t(line)].fY) << Geometry();
        EXPECT_EQ(Get<TEditorFloatBase>(base).fX, 0) << "at the left edge of its line";
        EXPECT_EQ(lines[size_t(line)].fX, width) << "the line stands beside the float";
        if (line > 0) {
            EXPECT_EQ(lines[0].fX, 0) << "the lines above it run the whole width";
        }
        EXPECT_TRUE(Get<TEditorFloatMark>(Get<TEditorFloatBase>(base).fMark).fWord & TOVA_EDITOR_FLOATMARK_ADDED);
    }
    TPageEditorFormatCtx StateOf(tova_pix context) { return Get<TEditorContext>(context).fFormatCtx; }
    // Slices with the class's time until idle; the number of slices.
    int Slices(int limit = 10000)
    {
        int n = 0;
        while (n < limit && TPageEditor_FormatSlice(&fEditor) == 0) ++n;
        return n + 1;
    }
    void Finish() { fEditor.fEditorFlag |= TOVA_EDITOR_PAGEFINISHED; }
    // Lays out `levels` floated asides, each with a word and the next inside
    // it, the page finished: their float bases, the outer first.
    std::vector<tova_pix> LayNestOfFloats(int32_t levels)
    {
        std::string html = "<html><body><div>";
        for (int32_t i = 0; i < levels; ++i) html += "<aside>level ";
        for (int32_t i = 0; i < levels; ++i) html += "</aside>";
        Lay(html + "</div></body></html>");
        Finish();
        std::vector<tova_pix> floats;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(&fEditor, pix) == TOVA_EDITOR_TYPEID_FLOATBASE &&
                (Get<TEditorFloatBase>(pix).fFlag & TOVA_EDITOR_FLOATBASE_KINDMASK) == TOVA_EDITOR_FLOATBASE_ISFLOAT)
                floats.push_back(pix);
            return 0;
        });
        return floats;
    }
    // An empty page again, for the next row of a table of pages.
    void StartAgain()
    {
        ReleaseElementStyles();
        fPage.Clear();
        TPageEditor_Finalize(&fEditor);
        ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    }
};

