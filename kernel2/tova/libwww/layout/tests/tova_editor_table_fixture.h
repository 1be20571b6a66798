// The page the table tests build their tables on: a body block 300 pixels
// wide in a pane of 300 by 400, with the style readers' helpers.
#pragma once

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace tova2::table_testing {

using Body = std::function<void(TElementStyleEdit*)>;

inline void Px(TElementStyleEdit* e, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(e, id, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, value);
}
inline void Percent(TElementStyleEdit* e, int32_t id, int32_t value)
{
    TElementStyle_SetInteger(e, id, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, value);
}
inline void Enum(TElementStyleEdit* e, int32_t id, int32_t value) { TElementStyle_SetEnum(e, id, 0, value); }
// The solid style goes with the width because in CSS a border whose style is none has no width.
// The loop relies on the ids of the four sides following one another from the top one, for styles
// and for widths.
inline void Borders(TElementStyleEdit* e, int32_t width)
{
    for (int32_t side = 0; side < 4; ++side) {
        Enum(e, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, TOVA_STYLE_ENUM_SOLID);
        Px(e, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, width);
    }
}
inline void Paddings(TElementStyleEdit* e, int32_t width)
{
    for (int32_t side = 0; side < 4; ++side)
        Px(e, TOVA_STYLE_NAME_PADDING_TOP + side, width);
}

// Goes in as the first table parameter when a test gives the table no alignment.
constexpr int32_t kNoAlign = TOVA_STYLE_ENUM_ANON;

// Sets up one editor on a hand-made pane and gives the tests short ways to build styles and to
// read or change items of the layout tree. Elements and layout items live in the same tree under
// tova_pix ids: Box leads from an element to its layout box, and Up and TableItem move on from
// there.
class EditorTableTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The style store comes first because the body appended further down already needs a style
        // from it.
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        fPane = std::make_unique<TBrowserPane>();
        // Settings that are not given below therefore start at zero, for example fTableLayout and
        // fFlagA, which some table tests switch on for themselves.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        fPane->fSettings.fMag = TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = TOVA_MAG_ONE;
        fPane->fPageLayout.fCanvasWidth = 300;
        fPane->fPageLayout.fCanvasHeight = 400;
        TPageEditor_Setup(&fEditor, nullptr, fPane.get());
        fEditor.fElementStyles = &fStyles;
        fEditor.fNetDoc = &fNetDoc;
        ASSERT_TRUE(TPageEditor_Init(&fEditor));
        TPageDepotClass_Initialize(&fDepotClass, 128, 0, 0);
        TPageDepot_Bind(fEditor.fPageDepot, &fDepotClass, fPane.get());
        ASSERT_TRUE(TPageDepot_Setup(fEditor.fPageDepot, tova_false));
        fBody = TPageEditor_AppendBody(&fEditor, tova_pix_nil,
                                       Style([](TElementStyleEdit* e) {
                                           Enum(e, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK);
                                           Enum(e, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
                                       }));
        ASSERT_NE(fBody, tova_pix_nil);
        fRootBlock = TTree_Parent(&fEditor.fTree, Box(fBody));
        // No page layout runs here, so the two outer blocks get their width by hand. Table widths
        // are worked out against this 300: a left margin of 8, for instance, leaves 292.
        for (const tova_pix block : {fRootBlock, Box(fBody)})
            Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) {
                r->fContentWidth = 300;
                r->fWidth = 300;
            });
    }
    void TearDown() override
    {
        TPageDepot_Tidy(fEditor.fPageDepot, tova_false);
        TPageDepotClass_Finalize(&fDepotClass);
        TPageEditor_Tidy(&fEditor);
        TPageEditor_FreeItemStats(&fEditor);
        // The references that Style handed out go back while the store still exists; finalizing
        // the store has to stay after this loop.
        for (tova_pix& ref : fRefs)
            TElementStyle_Release(&ref, &fStyles);
        TElementStyleStore_Finalize(&fStyles);
        Tova2MemoryTest::TearDown();
    }

    // The reference is kept in fRefs and released by TearDown, so a caller must not release it. It
    // is read only after the edit has ended.
    tova_pix Style(const Body& body)
    {
        tova_pix ref = 0;
        TElementStyleEdit edit{};
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &ref, tova_pix_nil));
        body(&edit);
        EXPECT_TRUE(TElementStyle_EndEdit(&edit));
        fRefs.push_back(ref);
        return ref;
    }
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }
    template <typename Record, typename Change>
    void Edit(tova_pix pix, Change edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&fEditor.fTree, pix)));
        TTree_UnlockItem(&fEditor.fTree, pix);
    }
    template <typename Record>
    Record Ex(tova_pix ref, uint32_t kind)
    {
        Record record;
        TPageEditor_CopyStyleEx(&fEditor, ref, &record, kind);
        return record;
    }
    TEditorBlockBoxStyle BoxStyle(tova_pix block)
    {
        return Ex<TEditorBlockBoxStyle>(Read<TEditorBlockItem>(block).fBoxStyle, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    }
    tova_pix Box(tova_pix element) { return Read<TEditorElementItem>(element).fBox; }
    // With 0 levels the item itself comes back. Two levels lead from the content block of a cell
    // or caption to its own item.
    tova_pix Up(tova_pix pix, int32_t levels)
    {
        for (int32_t i = 0; i < levels; ++i)
            pix = TTree_Parent(&fEditor.fTree, pix);
        return pix;
    }
    tova_pix Table(const Body& body, int32_t align = kNoAlign)
    {
        const int32_t params[3] = {align, 0, 0};
        const tova_pix table = TPageEditor_BuildTable(&fEditor, fBody, Style(body), params);
        EXPECT_NE(table, tova_pix_nil);
        return table;
    }
    tova_pix TableItem(tova_pix table_element) { return TTree_FirstChild(&fEditor.fTree, Box(table_element)); }
    // A cell of a one-row table; its element.
    tova_pix Cell(const Body& body)
    {
        const tova_pix table = Table([](TElementStyleEdit*) {});
        const tova_pix group = TPageEditor_BuildRowGroup(&fEditor, table, tova_pix_nil, 3);
        const tova_pix row = TPageEditor_BuildRow(&fEditor, group, tova_pix_nil);
        // Row span, column span and nowrap, in that order.
        const int32_t params[3] = {1, 1, 0};
        const tova_pix cell = TPageEditor_BuildCell(&fEditor, row, Style(body), params);
        EXPECT_NE(cell, tova_pix_nil);
        return cell;
    }

    TPageDepotClass fDepotClass{};
    TElementStyleStore fStyles{};
    TPageEditor fEditor{};
    TNetDoc fNetDoc{};
    std::unique_ptr<TBrowserPane> fPane;
    std::vector<tova_pix> fRefs;
    tova_pix fBody = tova_pix_nil;
    tova_pix fRootBlock = tova_pix_nil;
};

}  // namespace tova2::table_testing
