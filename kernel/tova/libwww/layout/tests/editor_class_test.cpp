// Layout class defaults, the handset's display fix-up and visibility, and the editor's life per page.
#include "tova/libwww/layout/tests/editor_test_support.h"

namespace {

using EditorClassTest = EditorTest;

TEST_F(EditorClassTest, ClassStartsWithItsDefaults)
{
    EXPECT_EQ(fClass.fFlags, 0u);
    EXPECT_EQ(fClass.fFixDisplay, &TPageEditor_FixDisplay);
    EXPECT_EQ(fClass.fVisibilityOf, &TPageEditor_VisibilityOf);
    EXPECT_EQ(fClass.fEditorMaxStayTimeFG, 100);
    EXPECT_EQ(fClass.fEditorMaxStayTimeBG, 100);
    EXPECT_EQ(fClass.fMarqueeDefault, 6);
    EXPECT_EQ(fClass.fReplacedWidth, 300);
    EXPECT_EQ(fClass.fReplacedHeight, 150);
    EXPECT_EQ(fClass.fOperatorSizes[0], 192);
    EXPECT_EQ(fClass.fOperatorSizes[1], 192);
    EXPECT_EQ(fClass.fImageGridPercent, 70);
    EXPECT_EQ(fClass.fOperatorProc, nullptr);
    EXPECT_EQ(fClass.fPointerProc, nullptr);
    for (int32_t kind = 0; kind < TOVA_EDITOR_STYLEEX_KINDS; ++kind)
        EXPECT_EQ(fClass.fDefaultStyleEx[kind]->fKind, kind);
}

TEST_F(EditorClassTest, DisplayFixUp)
{
    constexpr int32_t kInline = TOVA_STYLE_ENUM_INLINE, kBlock = TOVA_STYLE_ENUM_BLOCK, kNone = TOVA_STYLE_ENUM_NONE,
                      kListItem = TOVA_STYLE_ENUM_LIST_ITEM, kTable = TOVA_STYLE_ENUM_TABLE,
                      kInlineTable = TOVA_STYLE_ENUM_INLINE_TABLE, kMarquee = TOVA_STYLE_ENUM_WAP_MARQUEE,
                      kRow = TOVA_STYLE_ENUM_TABLE_ROW, kCell = TOVA_STYLE_ENUM_TABLE_CELL,
                      kScroll = TOVA_STYLE_ENUM_SCROLL, kStatic = TOVA_STYLE_ENUM_STATIC,
                      kRelative = TOVA_STYLE_ENUM_RELATIVE, kAbsolute = TOVA_STYLE_ENUM_ABSOLUTE,
                      kFixed = TOVA_STYLE_ENUM_FIXED, kLeft = TOVA_STYLE_ENUM_LEFT, kRight = TOVA_STYLE_ENUM_RIGHT,
                      kVisible = TOVA_STYLE_ENUM_VISIBLE, kHidden = TOVA_STYLE_ENUM_HIDDEN;
    struct Case {
        const char* name;
        int32_t display, position, floating, overflow;
        int32_t want_display, want_position, want_float;
    };
    const Case cases[] = {
        {"absolute span", kInline, kAbsolute, kLeft, kVisible, kBlock, kAbsolute, kNone},
        {"absolute list item", kListItem, kAbsolute, kNone, kVisible, kListItem, kAbsolute, kNone},
        {"fixed inline table", kInlineTable, kFixed, kRight, kVisible, kTable, kFixed, kNone},
        {"absolute marquee", kMarquee, kAbsolute, kNone, kVisible, kMarquee, kAbsolute, kNone},
        {"floated inline table", kInlineTable, kStatic, kLeft, kVisible, kTable, kStatic, kLeft},
        {"floated marquee", kMarquee, kStatic, kRight, kVisible, kBlock, kStatic, kRight},
        {"floated table", kTable, kStatic, kLeft, kVisible, kTable, kStatic, kLeft},
        {"overflow block", kBlock, kStatic, kNone, kHidden, kScroll, kStatic, kNone},
        {"floated overflow block", kBlock, kStatic, kLeft, kHidden, kBlock, kStatic, kLeft},
        {"relative row", kRow, kRelative, kNone, kVisible, kRow, kStatic, kNone},
        {"relative cell", kCell, kRelative, kNone, kVisible, kCell, kStatic, kNone},
        {"relative table", kTable, kRelative, kNone, kVisible, kTable, kRelative, kNone},
        {"none", kNone, kAbsolute, kLeft, kHidden, kNone, kAbsolute, kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t display = c.display, position = c.position, floating = c.floating;
        fClass.fFixDisplay(&fEditor, &display, &position, &floating, c.overflow);
        EXPECT_EQ(display, c.want_display);
        EXPECT_EQ(position, c.want_position);
        EXPECT_EQ(floating, c.want_float);
    }
}

TEST_F(EditorClassTest, EmptyStyleHookKeepsPositionsStaticAndItemsVisible)
{
    int32_t display = TOVA_STYLE_ENUM_INLINE, position = TOVA_STYLE_ENUM_ABSOLUTE, floating = TOVA_STYLE_ENUM_NONE;
    fPane.fPage.fLayoutOptions = 0x20 | 0x40;
    fPane.fPage.fStyleHook = 2;  // a hook that has procedures changes nothing
    TPageEditor_FixDisplay(&fEditor, &display, &position, &floating, TOVA_STYLE_ENUM_VISIBLE);
    EXPECT_EQ(position, TOVA_STYLE_ENUM_ABSOLUTE);

    fPane.fPage.fStyleHook = 1;
    display = TOVA_STYLE_ENUM_INLINE;
    TPageEditor_FixDisplay(&fEditor, &display, &position, &floating, TOVA_STYLE_ENUM_VISIBLE);
    EXPECT_EQ(position, TOVA_STYLE_ENUM_STATIC);
    EXPECT_EQ(display, TOVA_STYLE_ENUM_INLINE);

    // A hidden style: visible for an item without the low type flags, hidden otherwise.
    TElementStyleRef hidden = 0;
    TStyleWriter w;
    const TElementStyleRef no_parent = 0;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fDepot.fElementStyle, &hidden, &no_parent, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_VISIBILITY, 0, TOVA_STYLE_ENUM_HIDDEN);
    ASSERT_TRUE(TStyleWriter_End(&w));
    TStyleReader reader;
    TStyleReader_Open(&reader, &hidden, &fDepot.fElementStyle);
    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    const tova_pix text = TEditorItem_NewTextVariant1(&fEditor, 0, 0, 1);
    EXPECT_EQ(TPageEditor_VisibilityOf(&fEditor, block, &reader), TOVA_STYLE_ENUM_VISIBLE);
    EXPECT_EQ(TPageEditor_VisibilityOf(&fEditor, text, &reader), TOVA_STYLE_ENUM_HIDDEN);
    fPane.fPage.fLayoutOptions = 0;
    EXPECT_EQ(TPageEditor_VisibilityOf(&fEditor, block, &reader), TOVA_STYLE_ENUM_HIDDEN);
    TStyleReader_Close(&reader);
    TElementStyleRef_Release(&hidden, &fDepot.fElementStyle);
}

TEST_F(EditorClassTest, EveryPageStartsWithAFreshRootAndCounters)
{
    const tova_pix root = TTree_Root(&fEditor.fTree);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, root), TOVA_EDITOR_TYPEID_ROOT);
    EXPECT_EQ(fEditor.fItemCounts[TOVA_EDITOR_TYPEID_ROOT], 1u);
    EXPECT_EQ(fEditor.fContextRoot, tova_pix_nil);
    EXPECT_EQ(fEditor.fCursorPosition, -2);
    EXPECT_EQ(fEditor.fFitWidth, -1);
    EXPECT_EQ(fEditor.fFormatCtx.fDirtyFromY, INT_MAX);
    EXPECT_EQ(fEditor.fPageDepot, &fDepot);
    EXPECT_EQ(fEditor.fEditorFlag, 0u);

    (void)TEditorItem_NewBlock(&fEditor, 0x10, 0);
    fEditor.fEditorFlag = TOVA_EDITOR_PAGEFINISHED;
    fEditor.fDirtyContexts = 3;
    TPageEditor_Finalize(&fEditor);
    EXPECT_EQ(fEditor.fDirtyContexts, 0);
    EXPECT_EQ(fEditor.fEditorFlag, uint32_t(TOVA_EDITOR_PAGEFINISHED));  // left for the next start
    fClass.fFlags = TOVA_EDITORCLASS_FLAG_FULL_RELAYOUT;
    ASSERT_TRUE(TPageEditor_Initialize(&fEditor));
    EXPECT_EQ(fEditor.fItemCounts[TOVA_EDITOR_TYPEID_BLOCK], 0u);
    EXPECT_EQ(fEditor.fItemCounts[TOVA_EDITOR_TYPEID_ROOT], 1u);
    EXPECT_EQ(fEditor.fEditorFlag, uint32_t(TOVA_EDITOR_FULL_RELAYOUT));
    TPageEditor_SetLayoutModeA(&fEditor, tova_true);
    TPageEditor_SetLayoutModeB(&fEditor, tova_true);
    TPageEditor_SetLayoutModeA(&fEditor, tova_false);
    EXPECT_EQ(fEditor.fEditorFlag, uint32_t(TOVA_EDITOR_FULL_RELAYOUT | TOVA_EDITOR_LAYOUTMODE_B));
}

TEST_F(EditorClassTest, StartWithoutMemorySetsUpNothing)
{
    TPageEditor_Finalize(&fEditor);
    TovaFailEachAllocation([&] { return TPageEditor_Initialize(&fEditor) != 0; }, [] {});
}

}  // namespace
