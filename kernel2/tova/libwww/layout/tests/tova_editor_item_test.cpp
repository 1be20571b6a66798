// Layout tree items: initial values, counters and their dump, the element's
// box, overflow extents and the style-extension store.
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include "tova/libtova/testing/tova2_testing.h"

#include <climits>
#include <cstring>

using namespace tova2;

namespace {

// Exercises the layout tree's item constructors, per-type counters and style-extension store on an
// editor that has only an item tree and a style store behind it. Creation calls return tova_pix
// handles, and the tests look behind a handle by copying the record out with Read, by reading
// fItemStats, or by asking for share counts. The editor points at the fixture's style store and
// does not own it, so the order of setup and teardown matters. Misuse, such as passing a block
// where an element is expected, is checked through the assert text it raises.
class EditorItemTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        ASSERT_TRUE(TPageEditor_InitItems(&fEditor));
        fEditor.fElementStyles = &fStyles;
    }
    void TearDown() override
    {
        // Runs SetUp backwards: item records hold references into fStyles, so the items go before
        // the store they refer to, and the base fixture comes last.
        TPageEditor_TidyItems(&fEditor);
        TElementStyleStore_Finalize(&fStyles);
        Tova2MemoryTest::TearDown();
    }

    // Copies the record out between lock and unlock, so that no pointer into the tree outlives the
    // lock. Record must be the type the item was created as: sizeof(Record) bytes are copied
    // without a check. The result is a snapshot, and a later change to the item needs another
    // Read.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }

    TElementStyleStore fStyles{};
    TPageEditor fEditor{};
};

TEST_F(EditorItemTest, NewItemsCarryTheirInitialValues)
{
    const auto band = Read<TEditorFloatBandItem>(TPageEditor_CreateFloatBandItem(&fEditor));
    // A new band is bounded on neither side: its left edge is the smallest int and its right edge
    // the largest.
    EXPECT_EQ(band.fLeft, INT_MIN);
    EXPECT_EQ(band.fRight, INT_MAX);
    EXPECT_EQ(band.fTop, 0);
    EXPECT_EQ(band.fHeight, -1);
    EXPECT_STREQ(TEditorItem_Name(&band.fHeader), "");
    const auto cell = Read<TEditorCellItem>(TPageEditor_CreateCellItem(&fEditor));
    EXPECT_EQ(cell.fRowSpan, 1);
    EXPECT_EQ(cell.fColSpan, 1);
    EXPECT_EQ(Read<TEditorBodyItem>(TPageEditor_CreateBodyItem(&fEditor)).fRowGroupKind, 3);
    const auto fragment = Read<TEditorFragmentItem>(TPageEditor_CreateFragmentItem(&fEditor, 4, 9));
    EXPECT_EQ(fragment.fY, INT_MIN);
    EXPECT_EQ(fragment.fLength, 9);
    // 77 and 5 name no existing items. They are merely stored, and the checks below show that the
    // inline and the page image land in their own fields.
    const auto image = Read<TEditorImageItem>(TPageEditor_CreateImageItem(&fEditor, 77, 5));
    EXPECT_EQ(image.fReplaced.fInline, 77u);
    EXPECT_EQ(image.fReplaced.fRect[1], INT_MIN);
    EXPECT_EQ(image.fPageImage, 5u);
    // The two edges start at opposite extremes, which are neutral for a maximum and a minimum: the
    // larger of INT_MIN and x is x, and so is the smaller of INT_MAX and x.
    EXPECT_EQ(Read<TEditorOpenInlineItem>(TPageEditor_CreateOpenInlineItem(&fEditor, 1)).fBoxEndX, INT_MIN);
    EXPECT_EQ(Read<TEditorCloseInlineItem>(TPageEditor_CreateCloseInlineItem(&fEditor, 1)).fBoxStartX, INT_MAX);
    TEditorColGroupItem group{};
    // The constructor copies the template but sets its own order key, so the 9 must come back as 1
    // while the span of 8 survives.
    group.fOrderKey = 9;
    group.fSpan = 8;
    const auto made = Read<TEditorColGroupItem>(TPageEditor_CreateColGroupItem(&fEditor, &group));
    EXPECT_EQ(made.fOrderKey, 1);
    EXPECT_EQ(made.fSpan, 8);  // the rest of the template stays
    EXPECT_EQ(TEditorItem_TypeRecord(made.fHeader.fType)->fID, TOVA_EDITOR_TYPEID_TCOLGROUP);
}

// The two constructors make items with different type records but the same fID. Counters are
// indexed by that id, so both items add to one slot and the dump prints one TEXT line for them.
TEST_F(EditorItemTest, TextVariantsShareOneIdAndTheDumpCountsThemOnOneLine)
{
    const tova_pix a = TPageEditor_CreateTextItem(&fEditor, 0, 0, 3);
    const tova_pix b = TPageEditor_CreateTextItem2(&fEditor, 0, 3, 4);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, a), TOVA_EDITOR_TYPEID_TEXT);
    EXPECT_EQ(TPageEditor_ItemTypeID(&fEditor, b), TOVA_EDITOR_TYPEID_TEXT);
    // The id cannot tell the variants apart; the type record's fVariantFlag can, and is 2 for the
    // item made by TPageEditor_CreateTextItem2.
    EXPECT_EQ(TEditorItem_TypeRecord(Read<TEditorTextItem>(b).fHeader.fType)->fVariantFlag, 2u);
    TPageEditor_CreateRootItem(&fEditor);
    // Cleared after the items are made, because the whole debug text is compared below and has to
    // hold the dump alone.
    TovaClearDebugText();
    TPageEditor_DumpItemStats(&fEditor);
    // Types without items get no line, and ROOT comes first although it was created last. Names
    // are padded to 20 columns. The record sizes are taken with sizeof, so a changed record does
    // not break the text as long as the sums stay below 1024 bytes.
    const std::string expected = "Editor Items\n"
                                 "  ROOT                , 1 * (" + std::to_string(sizeof(TEditorRootItem)) +
                                 " + 16) = (0 KB)\n"
                                 "  TEXT                , 2 * (" + std::to_string(sizeof(TEditorTextItem)) +
                                 " + 16) = (0 KB)\n"
                                 "  Total 0 KB\n";
    EXPECT_EQ(TovaDebugText(), expected);
    // Counting down through one variant lowers the shared slot from 2 to 1.
    TPageEditor_ReleaseItemStats(&fEditor, a);
    EXPECT_EQ(fEditor.fItemStats[TOVA_EDITOR_TYPEID_TEXT], 1);
}

TEST_F(EditorItemTest, TheDumpSumsWholeKilobytesPerLine)
{
    // The 16 bytes added per item make 1600 for a hundred items, so the total is at least 1 KB
    // whatever the record's size.
    for (int i = 0; i < 100; ++i)
        TPageEditor_CreateBlockItem(&fEditor, 0x10);
    TovaClearDebugText();
    TPageEditor_DumpItemStats(&fEditor);
    // Integer division drops the remainder, as the dump does: a record of 112 bytes, for example,
    // would give 100 * 128 / 1024 = 12.5, printed as 12.
    const int kb = int(100 * (sizeof(TEditorBlockItem) + 16) / 1024);
    EXPECT_NE(TovaDebugText().find("  BLOCK               , 100 * ("), std::string::npos);
    EXPECT_NE(TovaDebugText().find("  Total " + std::to_string(kb) + " KB\n"), std::string::npos);
}

TEST_F(EditorItemTest, ElementBoxOfATextNodeIsItsTextAndABlockIsNoElement)
{
    const tova_pix node = TPageEditor_CreateTextNodeItem(&fEditor);
    const tova_pix text = TPageEditor_CreateTextItem(&fEditor, 0, 0, 1);
    auto* record = static_cast<TEditorTextNodeItem*>(TTree_LockItem(&fEditor.fTree, node));
    // No layout has run, so the box is bound by writing the field under the lock.
    record->fBox = text;
    TTree_UnlockItem(&fEditor.fTree, node);
    EXPECT_EQ(TPageEditor_ElementBoxPix(&fEditor, node), text);
    const tova_pix element = TPageEditor_CreateElementItem(&fEditor, tova_pix_nil, tova_pix_nil);
    auto* bound = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
    bound->fBox = text;
    // 5 is an arbitrary mark: TPageEditor_ElementKind has to return it unchanged.
    bound->fBindType = 5;
    TTree_UnlockItem(&fEditor.fTree, element);
    EXPECT_EQ(TPageEditor_ElementKind(&fEditor, element), 5);
    EXPECT_EQ(TPageEditor_ElementBoxTypeID(&fEditor, element), TOVA_EDITOR_TYPEID_TEXT);
    // The checks on kName below compare addresses and not characters: the items keep the pointer
    // they are given. The array is therefore static and outlives them.
    static const char kName[] = "P";
    // Naming the element also names the box it is bound to. The text node shares that box but was
    // not named itself, so its own name stays empty.
    TPageEditor_SetElementName(&fEditor, element, kName);
    const auto named_element = Read<TEditorElementItem>(element);
    const auto named_box = Read<TEditorTextItem>(text);
    const auto unnamed = Read<TEditorTextNodeItem>(node);
    EXPECT_EQ(TEditorItem_Name(&named_element.fHeader), kName);
    EXPECT_EQ(TEditorItem_Name(&named_box.fHeader), kName);
    EXPECT_STREQ(TEditorItem_Name(&unnamed.fHeader), "");
    const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
    TovaExpectAsserts asserts;
    // The return value is ignored: what matters is the assert raised for an item that is neither
    // an element nor a text node.
    TPageEditor_ElementBoxPix(&fEditor, block);
    EXPECT_TRUE(asserts.Saw("TPageEditor_ElementBoxPix(): Not an element."));
    asserts.Clear();
    // TPageEditor_ElementKind is stricter than TPageEditor_ElementBoxPix: the text node accepted
    // above raises an assert here.
    TPageEditor_ElementKind(&fEditor, node);
    EXPECT_TRUE(asserts.Saw("element->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT"));
}

TEST_F(EditorItemTest, AnElementTakesAShareOfEachStyle)
{
    // Starting from a zero reference makes a new style. TElementStyle_EndEdit leaves its reference
    // here, and this test owns that share.
    tova_pix style = 0;
    TElementStyleEdit edit{};
    ASSERT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &style, tova_pix_nil));
    TElementStyle_SetEnum(&edit, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
    ASSERT_TRUE(TElementStyle_EndEdit(&edit));
    const tova_pix element = TPageEditor_CreateElementItem(&fEditor, style, tova_pix_nil);
    auto record = Read<TEditorElementItem>(element);
    EXPECT_EQ(record.fStyle, style);
    EXPECT_EQ(record.fComputedStyle, tova_pix_nil);
    // One share belongs to the test and one was taken by the new element, which makes 2.
    EXPECT_EQ(TElementStyle_RefCount(style, &fStyles), 2);
    // Both shares go back before TearDown finalizes the store. The first release works on the
    // copied record, so the item in the tree still names the style and must not be used for it
    // afterwards.
    TElementStyle_Release(&record.fStyle, &fStyles);
    TElementStyle_Release(&style, &fStyles);
}

TEST_F(EditorItemTest, OverflowOnlyGrowsAndTheWidthLimitIsMadeOnlyWhenNeeded)
{
    const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
    EXPECT_EQ(TPageEditor_BlockWidthLimit(&fEditor, block), INT_MAX);
    // INT_MAX means no limit, which a block without an info record already reports. Setting it
    // succeeds without making a record, so the reference stays nil and the counter 0.
    EXPECT_TRUE(TPageEditor_SetBlockWidthLimit(&fEditor, block, INT_MAX));
    EXPECT_EQ(Read<TEditorBlockItem>(block).fInfoEx, tova_pix_nil);
    EXPECT_EQ(fEditor.fItemStats[TOVA_EDITOR_TYPEID_BLOCKINFOEX], 0);
    EXPECT_TRUE(TPageEditor_ExtendOverflowRight(&fEditor, block, 5));
    // The first extension made the record with 5; the smaller 3 leaves it alone, because an extent
    // is a running maximum.
    EXPECT_TRUE(TPageEditor_ExtendOverflowRight(&fEditor, block, 3));
    const tova_pix info = Read<TEditorBlockItem>(block).fInfoEx;
    const auto extents = Read<TEditorBlockInfoEx>(info);
    EXPECT_EQ(extents.fOverflowRight, 5);
    EXPECT_EQ(extents.fOverflowLeft, 0);
    // A record made for the overflow has to start with the unlimited width, or extending the
    // overflow would narrow the block as a side effect.
    EXPECT_EQ(extents.fWidthLimit, INT_MAX);
    EXPECT_EQ(fEditor.fItemStats[TOVA_EDITOR_TYPEID_BLOCKINFOEX], 1);
    EXPECT_TRUE(TPageEditor_SetBlockWidthLimit(&fEditor, block, 200));
    EXPECT_EQ(TPageEditor_BlockWidthLimit(&fEditor, block), 200);
}

TEST_F(EditorItemTest, AConstructorWithoutMemoryReturnsNilAndCountsNothing)
{
    // The helper repeats the creation with one allocation after another failing and runs the
    // second callable after each failed try. The run that gets through makes one block, hence the
    // 1 below.
    Tova2FailEachAllocation([&] { return TPageEditor_CreateBlockItem(&fEditor, 0x10) != tova_pix_nil; },
                            [&] { EXPECT_EQ(fEditor.fItemStats[TOVA_EDITOR_TYPEID_BLOCK], 0); });
    EXPECT_EQ(fEditor.fItemStats[TOVA_EDITOR_TYPEID_BLOCK], 1);
}

TEST_F(EditorItemTest, ANilStyleReferenceHandsOutTheDefaultWithoutAllocating)
{
    const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0x10);
    // Taken after the block exists, so that the comparison below measures the lock and unlock
    // alone.
    const int32_t used = UsedFragments();
    const auto* box = static_cast<const TEditorBlockBoxStyle*>(TPageEditor_LockBlockBox(&fEditor, block));
    EXPECT_EQ(box->fMaxWidth, INT_MAX);
    EXPECT_EQ(box->fHeight, -1);
    EXPECT_EQ(box->fClear, TOVA_STYLE_ENUM_NONE);
    TPageEditor_UnlockBlockBox(&fEditor, block);
    EXPECT_EQ(UsedFragments(), used);
    // Created after the fragment count was compared, since the new item itself takes memory.
    const tova_pix cell = TPageEditor_CreateCellItem(&fEditor);
    const auto* cellbox = static_cast<const TEditorCellBoxStyle*>(TPageEditor_LocateCellBox(&fEditor, cell));
    EXPECT_EQ(cellbox->fVerticalAlign, TOVA_STYLE_ENUM_MIDDLE);
    TPageEditor_UnlocateCellBox(&fEditor, cell);
    TovaExpectAsserts asserts;
    // A cell is no inline item, so the inline accessor has to raise its assert. The lock is still
    // paired with an unlock.
    TPageEditor_LockInlineStyleEx(&fEditor, cell);
    TPageEditor_UnlockInlineStyleEx(&fEditor, cell);
    EXPECT_TRUE(asserts.Saw("inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE"));
}

TEST_F(EditorItemTest, EqualRecordsAreSharedAndADefaultRecordStoresAsNil)
{
    TEditorBlockBoxStyle box;
    // A nil reference yields the default record of the kind named in the last argument. Until this
    // call box is uninitialized.
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    tova_pix a = 0, b = 0;
    TPageEditor_StoreStyleEx(&fEditor, &a, &box);
    EXPECT_EQ(a, tova_pix_nil);
    box.fPadding[TOVA_STYLE_LEFT] = 4;
    TPageEditor_StoreStyleEx(&fEditor, &a, &box);
    // The second store finds the equal record and takes a share of it, so both references are the
    // same and the count is 2.
    TPageEditor_StoreStyleEx(&fEditor, &b, &box);
    EXPECT_NE(a, tova_pix_nil);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TPageEditor_StyleExShareCount(&fEditor, a), 2);
    // Storing the same record again changes nothing.
    TPageEditor_StoreStyleEx(&fEditor, &a, &box);
    EXPECT_EQ(TPageEditor_StyleExShareCount(&fEditor, a), 2);
    box.fPadding[TOVA_STYLE_LEFT] = 6;
    // Storing through b gives up its share of the old record, which falls from 2 to 1, and makes
    // another for the padding of 6. The record a refers to is not changed in place.
    TPageEditor_StoreStyleEx(&fEditor, &b, &box);
    EXPECT_NE(a, b);
    EXPECT_EQ(TPageEditor_StyleExShareCount(&fEditor, a), 1);
    TEditorBlockBoxStyle back;
    TPageEditor_CopyStyleEx(&fEditor, b, &back, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    EXPECT_EQ(back.fPadding[TOVA_STYLE_LEFT], 6);
    // Back to the default: both records go.
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    TPageEditor_StoreStyleEx(&fEditor, &a, &box);
    TPageEditor_StoreStyleEx(&fEditor, &b, &box);
    EXPECT_EQ(a + b, 0u);
    EXPECT_TRUE(TVarBag_IsEmpty(&fEditor.fStyleEx.fBag));
}

TEST_F(EditorItemTest, ARecordThatCannotBeStoredLeavesTheReference)
{
    TEditorCellExStyle cell;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &cell, TOVA_EDITOR_STYLEEX_CELLEX);
    // The colour makes the record differ from the default. A default record would store as nil
    // without allocating, and the run below could then never report success.
    cell.fBack.fBackgroundColor = 0x0000FF;
    tova_pix ref = 0;
    Tova2FailEachAllocation(
        [&] {
            TPageEditor_StoreStyleEx(&fEditor, &ref, &cell);
            return ref != tova_pix_nil;
        },
        [&] { EXPECT_EQ(ref, tova_pix_nil); });
    // One share proves that the failed tries left none behind.
    EXPECT_EQ(TPageEditor_StyleExShareCount(&fEditor, ref), 1);
}

}  // namespace
