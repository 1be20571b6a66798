// Tests of the list of options: entries, selection, caret and scrolling, keys, pointer, attributes and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plevent.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

using Picture = std::vector<std::string>;

void* DC() { return reinterpret_cast<void*>(uintptr_t{0xDC}); }
void* Font() { return reinterpret_cast<void*>(uintptr_t{0x90010}); }

constexpr int32_t kSelected = 1, kDisabled = 2;
constexpr int32_t kRow = 16;  // the host font's 12 pixels and the entry margins
constexpr int32_t kSelect = 0x1000A, kEscape = 0x1001B, kPageUp = 0x10021, kPageDown = 0x10022, kEnd = 0x10023,
                  kHome = 0x10024, kLeft = 0x10025, kUp = 0x10026, kRight = 0x10027, kDown = 0x10028;

class ListTest : public PlateTest {
protected:
    TPLPlate MakeList(const TRect& bounds, int32_t rows, bool multiple = false)
    {
        const TPLPlate list = TPLPlate_New(fPL, PLATE_CLASSID_LIST);
        EXPECT_TRUE(list);
        fMade.push_back(list);
        TPWSControlDesc desc{};
        desc.fKind = 11;
        desc.fOwnerPane = fRoot;
        desc.fPix = 0x400;
        desc.fSize = rows;
        desc.fMultiple = multiple ? 1 : 0;
        desc.fFont = Font();
        desc.fCharset = 1;
        desc.fForeColor = desc.fBackColor = kPL_NoColor;
        EXPECT_EQ(TPLPlate_SetAttributes(list, &desc), 1);
        TPLPlate_SetParent(list, fRoot);
        TAWSEventListener listener;
        EXPECT_TRUE(TAWSPageInputEventListener_Initialize(&listener, &fWindow.fRootPane, 0x400));
        TPLPlate_SetListener(list, &listener);
        TPLPlate_Move(list, bounds.fX, bounds.fY);
        TPLPlate_Resize(list, bounds.fWidth, bounds.fHeight);
        TPLPlate_Show(list, tova_true);
        return list;
    }
    tova_pix Add(TPLPlate list, const char* text, int32_t flags = 0, tova_pix group = tova_pix_nil,
                 tova_pix before = tova_pix_nil)
    {
        TPWSControlInfo info{};
        info.fKind = 12;
        info.fValue = text;
        info.fValueLength = -1;
        info.fSelected = (flags & kSelected) ? 1 : 0;
        info.fDisabled = (flags & kDisabled) ? 1 : 0;
        info.fPix = fNextPix++;
        info.fOptGroup = group;
        TPWSOptionPlace place{};
        place.fNextPix = before;
        EXPECT_TRUE(TPLList_AddOption(list, &info, &place));
        return info.fPix;
    }
    tova_pix AddGroup(TPLPlate list, const char* label, bool disabled = false, tova_pix* outPix = nullptr)
    {
        TPWSControlInfo info{};
        info.fKind = 13;
        info.fLabel = label;
        info.fLabelLength = -1;
        info.fDisabled = disabled ? 1 : 0;
        info.fPix = fNextPix++;
        if (outPix)
            *outPix = info.fPix;
        TPWSOptionPlace place{};
        tova_pix group = tova_pix_nil;
        EXPECT_TRUE(TPLList_AddOptGroup(list, &info, &place, &group));
        return group;
    }
    // Entries from a pattern: o an option, l a group label, d a disabled option.
    void Fill(TPLPlate list, const char* pattern)
    {
        for (const char* p = pattern; *p; ++p) {
            if (*p == 'l')
                (void)AddGroup(list, "g");
            else
                (void)Add(list, "x", *p == 'd' ? kDisabled : 0);
        }
    }
    static tova_bool Down(TPLPlate target, int32_t x, int32_t y)
    {
        TPLEvent e;
        TPLEvent_InitMouseDown(&e, target, x, y, 0, 0, 1, 0);
        return TPLEvent_Dispatch(&e);
    }
    void SetConfig(void (*setter)(TPLConfig*, int32_t), int32_t value)
    {
        TPLConfig config;
        TPLConfig_Initialize(&config);
        setter(&config, value);
        TPLToolkit_ApplyConfig(fGlobal, &config);
        TPLConfig_Finalize(&config);
    }
    std::string TextAt(TPLPlate list, int32_t position)
    {
        const TString text = TPLList_Common_ItemTextAt(list, position);
        if (!text)
            return "<none>";
        const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
        std::string s(bytes, static_cast<size_t>(TString_Length(text)));
        tova_std_vhandle_unlock(text);
        return s;
    }
    tova_pix fNextPix = 0x500;
};

// ---- Entries and selection --------------------------------------------------------------------------------

TEST_F(ListTest, ASingleListSelectsItsFirstEnabledOptionUntilThePageMarksAnother)
{
    const TPLPlate list = MakeList({0, 0, 60, 36}, 2);
    int32_t w = 0, h = 0;
    TPLList_Common_GetPreferredSize(list, &w, &h);
    EXPECT_EQ(w, 30 + 4);  // the empty item width and the borders
    EXPECT_EQ(h, 2 * 17 + 4);
    // A page can ask for any number of rows: the height stops at the largest length.
    for (const int32_t rows : {INT32_MAX / 17, INT32_MAX}) {
        SCOPED_TRACE(rows);
        TPLList_Common_GetPreferredSize(MakeList({0, 0, 60, 36}, rows), &w, &h);
        EXPECT_EQ(h, rows == INT32_MAX ? INT32_MAX : 17 * rows + 4);
    }

    Add(list, "a", kDisabled);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), -1);
    const tova_pix bb = Add(list, "bb");
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 1);
    Add(list, "ccc", kSelected);
    Add(list, "d");
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    EXPECT_FALSE(TPLList_Common_ItemFlagsAt(list, 1) & PLLIST_ITEMFLAG_SELECTED);
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 2);
    EXPECT_TRUE(Picks().empty());  // selections the page makes are not told back to it

    TPLList_Common_GetPreferredSize(list, &w, &h);
    EXPECT_EQ(w, 3 * 6 + 4 + 4);  // the widest text with its margins, and the borders
    EXPECT_EQ(h, 2 * kRow + 4);

    Add(list, "x", 0, tova_pix_nil, bb);
    EXPECT_EQ(TextAt(list, 1), "x");
    EXPECT_EQ(TextAt(list, 2), "bb");

    // Group labels take a position but no option index; their options are indented.
    const TPLPlate grouped = MakeList({0, 40, 60, 36}, 2);
    tova_pix labelPix = tova_pix_nil;
    const tova_pix g = AddGroup(grouped, "grp", true, &labelPix);
    Add(grouped, "in", 0, g);
    EXPECT_EQ(TPLList_Common_ItemFlagsAt(grouped, 1),
              PLLIST_ITEMFLAG_OPTGROUP_ITEM | PLLIST_ITEMFLAG_DISABLED);  // its group was disabled
    EXPECT_EQ(TPLList_Common_GetSelectedPos(grouped), -1);
    TPWSControlInfo info{};
    info.fKind = 12;
    info.fValue = "top";
    info.fValueLength = -1;
    info.fPix = fNextPix++;
    const TPWSOptionPlace beforeGroup = {labelPix, g, tova_pix_nil};
    ASSERT_TRUE(TPLList_AddOption(grouped, &info, &beforeGroup));
    EXPECT_EQ(TextAt(grouped, 0), "top");
    EXPECT_EQ(TPLList_Common_FindOption(grouped, 1, nullptr), 2);
    EXPECT_EQ(TPLList_Common_OptionIndexOf(grouped, 1), -1);
    EXPECT_EQ(TPLList_Common_OptionIndexOf(grouped, 2), 1);
    EXPECT_EQ(TPLList_Common_ItemFlagsAt(grouped, 1), PLLIST_ITEMFLAG_OPTGROUP_LABEL | PLLIST_ITEMFLAG_DISABLED);
    TPLList_Common_GetPreferredSize(grouped, &w, &h);
    EXPECT_EQ(w, 2 * 6 + 10 + 4 + 4);  // "in" and its indent is wider than the label's 3 * 6 + 4 + 1

    // In a multiple list every marked option stays selected.
    const TPLPlate multiple = MakeList({0, 80, 60, 36}, 2, true);
    Add(multiple, "a");
    Add(multiple, "b", kSelected);
    Add(multiple, "c", kSelected);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(multiple), 1);
    EXPECT_TRUE(TPLList_Common_ItemFlagsAt(multiple, 2) & PLLIST_ITEMFLAG_SELECTED);
    EXPECT_FALSE(TPLList_Common_ItemFlagsAt(multiple, 0) & PLLIST_ITEMFLAG_SELECTED);
}

TEST_F(ListTest, AnEntryThatCannotBeBuiltLeavesTheListAsItWas)
{
    const TPLPlate list = MakeList({0, 0, 60, 36}, 2);
    Add(list, "a");
    auto add = [&] {
        TPWSControlInfo info{};
        info.fKind = 12;
        info.fValue = "bb";
        info.fValueLength = -1;
        info.fPix = 0x600;
        TPWSOptionPlace place{};
        return TPLList_AddOption(list, &info, &place) != 0;
    };
    TovaFailEachAllocation(add, [&] {
        EXPECT_EQ(TPLList_Common_GetItemNum(list), 1);
        EXPECT_EQ(TPLList_Common_GetItemHeight(list), kRow);
    });
    EXPECT_EQ(TPLList_Common_GetItemNum(list), 2);
}

TEST_F(ListTest, RemovingEntriesMovesTheCaretUpAndMeasuresTheListAgain)
{
    const TPLPlate list = MakeList({0, 0, 60, 52}, 3);
    const tova_pix wide = Add(list, "aaaa");
    Add(list, "b");
    const tova_pix last = Add(list, "cc");
    TPLList_SetActive(list, tova_true);
    (void)TPLList_Common_SetCaret(list, 2, 1);
    ASSERT_TRUE(TPLList_RemoveOption(list, wide, 0));
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 1);
    EXPECT_EQ(TextAt(list, 1), "cc");
    int32_t w = 0, h = 0;
    TPLList_Common_GetPreferredSize(list, &w, &h);
    EXPECT_EQ(w, 2 * 6 + 4 + 4);
    EXPECT_FALSE(TPLList_RemoveOption(list, 0x999, 0));  // no such option: nothing changes
    EXPECT_EQ(TPLList_Common_GetItemNum(list), 2);
    ASSERT_TRUE(TPLList_RemoveOption(list, last, 1));
    ASSERT_TRUE(TPLList_RemoveOption(list, 0x501, 0));
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), -1);
    TPLList_Common_GetPreferredSize(list, &w, &h);
    EXPECT_EQ(w, 30 + 4);
    EXPECT_EQ(h, 3 * 17 + 4);

    // A group goes with its label only; its options stay.
    tova_pix labelPix = tova_pix_nil;
    const tova_pix g = AddGroup(list, "grp", false, &labelPix);
    Add(list, "in", 0, g);
    EXPECT_FALSE(TPLList_RemoveOptGroup(list, 0x999, g));
    ASSERT_TRUE(TPLList_RemoveOptGroup(list, labelPix, g));
    EXPECT_EQ(TPLList_Common_GetItemNum(list), 1);
    EXPECT_EQ(TextAt(list, 0), "in");
}

// A drop-down list always shows a choice: losing its selected option, it
// chooses its first entry the user may choose, without telling the page.
TEST_F(ListTest, ADropDownListThatLosesItsSelectionChoosesItsFirstSelectableEntry)
{
    struct Row {
        const char* fName;
        const char* fEntries;
        int32_t fSelected, fRemoved, fExpected;
    };
    const Row rows[] = {
        {"the selection removed", "ooo", 2, 2, 0},
        {"past a disabled option and a label", "dloo", 3, 3, 2},
        {"nothing left to choose", "do", 1, 1, -1},
        {"another option removed", "ooo", 2, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const TPLPlate list = MakeList({0, 0, 60, 3 * kRow + 4}, 3);
        TPLList_Common_SetDropDownList(list, tova_true);
        const tova_pix first = fNextPix;
        Fill(list, r.fEntries);
        TPLList_Common_SelectAt(list, r.fSelected, tova_true, tova_false);
        (void)TPLList_Common_SetCaret(list, r.fSelected, 1);
        gRecorder.Clear();
        ASSERT_TRUE(TPLList_RemoveOption(list, first + r.fRemoved, r.fRemoved));
        EXPECT_EQ(TPLList_Common_GetSelectedPos(list), r.fExpected);
        EXPECT_EQ(TPLList_Common_GetCaretPos(list), r.fExpected);
        EXPECT_TRUE(Picks().empty());
    }
}

// An option is found by its index whatever was asked before and however the
// entries changed since: the last one found is where a search goes on from.
TEST_F(ListTest, OptionsAreFoundByTheirIndexAcrossEveryChange)
{
    const TPLPlate list = MakeList({0, 0, 60, 52}, 3);
    const tova_pix first = Add(list, "a");
    Add(list, "b");
    tova_pix labelPix = tova_pix_nil;
    const tova_pix g = AddGroup(list, "grp", false, &labelPix);
    Add(list, "c", 0, g);
    Add(list, "d", 0, g);
    Add(list, "e");
    // The positions of the options, counted apart from the search.
    auto positions = [&] {
        std::vector<int32_t> out;
        for (int32_t p = 0; p < TPLList_Common_GetItemNum(list); ++p)
            if (TPLList_Common_OptionIndexOf(list, p) >= 0)
                out.push_back(p);
        return out;
    };
    auto check = [&](const char* step) {
        const std::vector<int32_t> expected = positions();
        const int32_t n = int32_t(expected.size());
        for (const int32_t i : {0, n - 1, 1, n - 2, 2, 2, n - 1, 0})
            EXPECT_EQ(TPLList_Common_FindOption(list, i, nullptr), expected[size_t(i)]) << step << ": " << i;
        EXPECT_EQ(TPLList_Common_FindOption(list, n, nullptr), -1) << step;
    };
    check("made");
    // After each change the first question is one the last answer would
    // have answered wrongly had it been kept.
    EXPECT_EQ(TPLList_Common_FindOption(list, 2, nullptr), 3);
    Add(list, "x", 0, tova_pix_nil, first);
    EXPECT_EQ(TPLList_Common_FindOption(list, 2, nullptr), 2) << "one put in first";
    check("one put in first");
    EXPECT_EQ(TPLList_Common_FindOption(list, 3, nullptr), 4);
    ASSERT_TRUE(TPLList_RemoveOptGroup(list, labelPix, g));
    EXPECT_EQ(TPLList_Common_FindOption(list, 3, nullptr), 3) << "the group label taken out";
    check("the group label taken out");
    // One added at the end leaves what was found before it in place.
    EXPECT_EQ(TPLList_Common_FindOption(list, 4, nullptr), 4);
    Add(list, "f");
    EXPECT_EQ(TPLList_Common_FindOption(list, 6, nullptr), 6);
    EXPECT_EQ(TextAt(list, 6), "f");
    check("one added at the end");
}

// ---- Caret, keys and scrolling ---------------------------------------------------------------------------

TEST_F(ListTest, KeysMoveTheCaretOverItsStopsAndScrollTheViewToIt)
{
    struct Row {
        const char* fName;
        const char* fEntries;
        int32_t fStart, fKey;
        bool fUsed;
        int32_t fCaret, fTopLine, fMask;
    };
    const Row rows[] = {
        {"down", "oooooooooo", 0, kDown, true, 1, 0, 31},
        {"down to below the view", "oooooooooo", 2, kDown, true, 3, 1, 31},
        {"down at the end", "oooooooooo", 9, kDown, false, 9, 7, 21},
        {"up at the top", "oooooooooo", 0, kUp, false, 0, 0, 26},
        {"page down", "oooooooooo", 0, kPageDown, true, 3, 1, 31},
        {"page up", "oooooooooo", 5, kPageUp, true, 2, 2, 31},
        {"end", "oooooooooo", 3, kEnd, true, 9, 7, 21},
        {"home", "oooooooooo", 6, kHome, true, 0, 0, 26},
        {"down over a label", "oooloooooo", 2, kDown, true, 4, 2, 31},
        {"down onto a last label", "ooooool", 5, kDown, true, 5, 4, 21},
        {"down over a disabled option", "oodoo", 1, kDown, true, 3, 1, 31},
        {"left", "ooo", 1, kLeft, true, 0, 0, 26},
        {"right", "ooo", 1, kRight, true, 2, 0, 21},
        {"down in an empty list", "", -1, kDown, false, -1, 0, 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const TPLPlate list = MakeList({0, 0, 60, 3 * kRow + 4}, 3);
        Fill(list, r.fEntries);
        TPLList_SetActive(list, tova_true);
        if (r.fStart >= 0)
            (void)TPLList_Common_MoveCaret(list, r.fStart, tova_true, tova_false, 1, tova_true);
        EXPECT_EQ(Key(list, r.fKey) != 0, r.fUsed);
        EXPECT_EQ(TPLList_Common_GetCaretPos(list), r.fCaret);
        EXPECT_EQ(TPLList_Common_GetTopLine(list), r.fTopLine);
        EXPECT_EQ(TPLPlate_GetInputFlags(list), r.fMask);
    }
}

TEST_F(ListTest, SelectPicksTheCaretEntryAndItsReleaseEndsEditing)
{
    const TPLPlate list = MakeList({0, 0, 60, 52}, 3);
    Fill(list, "ooo");
    EXPECT_EQ(TPLPlate_GetInputFlags(list), 16);  // idle: only the focus moves
    TPLList_SetActive(list, tova_true);
    (void)TPLList_Common_SetCaret(list, 2, 1);
    gRecorder.Clear();
    EXPECT_TRUE(Key(list, kSelect));
    ASSERT_FALSE(gRecorder.fCore.empty());
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "option");  // the key reaches the page with the caret's option first
    EXPECT_EQ(gRecorder.fCore[0].fOption, 2u);
    EXPECT_EQ(Picks(), (std::vector<uintptr_t>{2}));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    EXPECT_TRUE(TPLList_Common_IsCloseRequested(list));
    EXPECT_FALSE(Key(list, 0x41, true));  // another key's release leaves it editing
    EXPECT_TRUE(TPLList_IsActive(list));
    EXPECT_TRUE(Key(list, kSelect, true));
    EXPECT_FALSE(TPLList_IsActive(list));
    EXPECT_FALSE(TPLList_Common_IsCloseRequested(list));

    TPLList_SetActive(list, tova_true);
    EXPECT_TRUE(Key(list, kEscape));
    EXPECT_TRUE(Key(list, kEscape, true));
    EXPECT_FALSE(TPLList_IsActive(list));

    // Activation starts editing once; blur ends it and drops a pending close.
    TPLPlate_Activate(list);
    EXPECT_TRUE(TPLList_IsActive(list));
    TPLPlate_Activate(list);
    EXPECT_TRUE(TPLList_IsActive(list));
    EXPECT_TRUE(Key(list, kEscape));
    (void)TPLPlate_Focus(list);
    EXPECT_EQ(TPLPlate_Unfocus(list), 1);
    EXPECT_FALSE(TPLList_IsActive(list));
    EXPECT_FALSE(TPLList_Common_IsCloseRequested(list));
    (void)TPLPlate_Focus(list);
    EXPECT_EQ(TPLPlate_Unfocus(list), 1);  // idle: nothing to end, still used

    // A key not in the table is not used and asks for no redraw.
    TPLList_SetActive(list, tova_true);
    gRecorder.Clear();
    EXPECT_FALSE(Key(list, 0x41));
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_InvalidateRect).empty());

    // A disabled caret entry takes the key and changes nothing.
    SetConfig(TPLConfig_SetListSkipDisabled, 0);
    const TPLPlate guarded = MakeList({0, 60, 60, 52}, 3);
    Fill(guarded, "od");
    TPLList_SetActive(guarded, tova_true);
    (void)TPLList_Common_SetCaret(guarded, 1, 1);
    gRecorder.Clear();
    EXPECT_TRUE(Key(guarded, kSelect));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(guarded), 0);
    EXPECT_TRUE(Picks().empty());
    EXPECT_FALSE(TPLList_Common_IsCloseRequested(guarded));

    // A multiple list toggles, tells the page and stays open.
    const TPLPlate multiple = MakeList({0, 120, 60, 52}, 3, true);
    Fill(multiple, "oo");
    TPLList_SetActive(multiple, tova_true);
    (void)TPLList_Common_SetCaret(multiple, 1, 1);
    gRecorder.Clear();
    EXPECT_TRUE(Key(multiple, kSelect));
    EXPECT_TRUE(TPLList_Common_ItemFlagsAt(multiple, 1) & PLLIST_ITEMFLAG_SELECTED);
    EXPECT_TRUE(Key(multiple, kSelect));
    EXPECT_FALSE(TPLList_Common_ItemFlagsAt(multiple, 1) & PLLIST_ITEMFLAG_SELECTED);
    EXPECT_EQ(Picks(), (std::vector<uintptr_t>{1, 1}));
    EXPECT_FALSE(TPLList_Common_IsCloseRequested(multiple));
}

TEST_F(ListTest, TheScrollBarShowsWhenEntriesOutnumberTheRowsAndTakesItsSide)
{
    TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_LIST))[kPLListStyle_Block] = 6;
    const TPLPlate list = MakeList({10, 20, 60, 3 * kRow + 4}, 3);
    const TPLPlate bar = TPLList_Common_GetScrollBar(list);
    Fill(list, "ooo");
    EXPECT_FALSE(TPLPlate_IsVisible(bar));
    TRect client;
    TPLPlate_GetContentRect(list, &client);
    EXPECT_EQ(client.fWidth, 56);
    Fill(list, "ooooooo");
    EXPECT_TRUE(TPLPlate_IsShow(bar));
    TPLPlate_GetContentRect(list, &client);
    EXPECT_EQ(client.fX, 12);
    EXPECT_EQ(client.fWidth, 50);
    TRect b;
    TPLPlate_GetBounds(bar, &b);
    EXPECT_EQ(b.fX, 10 + 60 - 6 - 2);
    EXPECT_EQ(b.fY, 22);
    EXPECT_EQ(b.fHeight, 48);
    const TPLScrollBar range = TPLPlate_ReadExtension<TPLScrollBar>(bar);
    EXPECT_EQ(range.fPageSize, 3);
    EXPECT_EQ(range.fDenom, 10);

    // The bar's callback moves the view, kept within the lines.
    EXPECT_TRUE(TPLList_Common_OnScroll(bar, static_cast<intptr_t>(list.fId), 50));
    EXPECT_EQ(TPLList_Common_GetTopLine(list), 7);
    EXPECT_EQ(TPLList_Common_GetTopPos(list), 7);
    EXPECT_EQ(TPLPlate_ReadExtension<TPLScrollBar>(bar).fPosition, 7);

    // A pointer on the shown bar reaches the page for no option and goes to the bar.
    gRecorder.Clear();
    EXPECT_TRUE(Down(list, 57, 10));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 0);
    ASSERT_FALSE(gRecorder.fCore.empty());
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "input");
    (void)TPLList_Common_OnScroll(bar, static_cast<intptr_t>(list.fId), 0);
    EXPECT_TRUE(Down(list, 57, 49));  // the bar's lower arrow, in the bar's own coordinates
    EXPECT_EQ(TPLList_Common_GetTopLine(list), 1);

    // A disabled list keeps its bar disabled, whatever comes to the list after.
    TPLPlate_SetDisabled(list, tova_true);
    EXPECT_TRUE(TPLPlate_IsDisabled(bar));
    Fill(list, "o");
    TPLPlate_Resize(list, 60, 3 * kRow + 4);
    EXPECT_TRUE(TPLPlate_IsDisabled(bar));
    EXPECT_FALSE(Down(list, 57, 49));
    TPLPlate_SetDisabled(list, tova_false);
    EXPECT_FALSE(TPLPlate_IsDisabled(bar));

    // Right to left the bar is on the left and the rows start after it.
    const TPLPlate mirrored = MakeList({10, 100, 60, 3 * kRow + 4}, 3);
    TPLPlate_SetLayoutFlags(mirrored, PLATE_LAYOUT_MIRRORED);
    Fill(mirrored, "oooooo");
    TPLPlate_Resize(mirrored, 60, 3 * kRow + 4);
    TPLPlate_GetBounds(TPLList_Common_GetScrollBar(mirrored), &b);
    EXPECT_EQ(b.fX, 12);
    TPLPlate_GetContentRect(mirrored, &client);
    EXPECT_EQ(client.fX, 18);
}

TEST_F(ListTest, APointerPicksTheRowUnderItAndForwardsItsOption)
{
    const TPLPlate list = MakeList({10, 20, 60, 3 * kRow + 4}, 3);
    Fill(list, "odo");
    struct Row {
        int32_t fX, fY, fEntry;
    };
    // Points come from the plate's corner; the rows lie where they are drawn,
    // inside the 2-pixel frame, so a row's last pixel is still that row.
    for (const Row& r : {Row{2, 1, -1}, Row{2, 2, 0}, Row{2, 17, 0}, Row{2, 18, 1}, Row{56, 47, 2}, Row{58, 49, 2},
                         Row{59, 5, -1}, Row{2, 50, -1}, Row{-1, 5, -1}, Row{1, 5, -1}}) {
        SCOPED_TRACE(testing::Message() << r.fX << "," << r.fY);
        EXPECT_EQ(TPLList_Common_ItemAtPoint(list, r.fX, r.fY), r.fEntry);
    }
    EXPECT_EQ(TPLList_Common_PickAtPoint(list, 2, 40), -1);  // not editing
    gRecorder.Clear();
    EXPECT_TRUE(Down(list, 5, 40));
    EXPECT_TRUE(TPLList_IsActive(list));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 2);
    EXPECT_EQ(Picks(), (std::vector<uintptr_t>{2}));
    gRecorder.Clear();
    EXPECT_TRUE(Down(list, 5, 20));  // a disabled entry reaches the page as the whole control
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    ASSERT_FALSE(gRecorder.fCore.empty());
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "input");
    EXPECT_FALSE(Down(list, 5, 50));
    TPLPlate_SetDisabledFlag(list, tova_true);
    EXPECT_FALSE(Down(list, 5, 2));
    EXPECT_EQ(TPLPlate_GetInputFlags(list), 0);
    TPLPlate_SetDisabledFlag(list, tova_false);
    EXPECT_EQ(TPLList_Common_PickAtPoint(list, 2, 2), 0);
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 0);
}

// A long list is walked entry after entry, never by counting each entry's
// place from an end: a page that marks every option of a long list box
// selected took a time that grew with the cube of the options (4,000 of
// them, over a minute).
TEST_F(ListTest, ALongListIsFilledAndPointedAtWithoutCountingEachEntryAgain)
{
    constexpr int32_t kEntries = 3000;
    const TPLPlate list = MakeList({0, 0, 60, 3 * kRow + 4}, 3);
    for (int32_t i = 0; i < kEntries; ++i)
        Add(list, "x", kSelected);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), kEntries - 1);
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), kEntries - 1);
    EXPECT_EQ(TPLList_Common_GetTopLine(list), kEntries - 3);
    ASSERT_TRUE(TPLList_Common_OnScroll(TPLList_Common_GetScrollBar(list), static_cast<intptr_t>(list.fId), 0));
    for (const int32_t y : {2, 2 + kRow - 1, 2 + kRow, 2 + 3 * kRow - 1})
        EXPECT_EQ(TPLList_Common_ItemAtPoint(list, 5, y), (y - 2) / kRow) << y;

    // The caret passes a long run of disabled options in one step.
    const TPLPlate sparse = MakeList({0, 60, 60, 3 * kRow + 4}, 3);
    Add(sparse, "x");
    for (int32_t i = 0; i < kEntries; ++i)
        Add(sparse, "x", kDisabled);
    Add(sparse, "x");
    TPLList_SetActive(sparse, tova_true);
    EXPECT_TRUE(Key(sparse, kDown));
    EXPECT_EQ(TPLList_Common_GetCaretPos(sparse), kEntries + 1);
    EXPECT_TRUE(Key(sparse, kPageUp));
    EXPECT_EQ(TPLList_Common_GetCaretPos(sparse), 0);
}

int32_t gCaretMoves = 0;
void CaretMoved(TBrowserWindow*, TBrowserPane*, TPLPlate, void*) { ++gCaretMoves; }

TEST_F(ListTest, AGroupLabelReachesThePageAsItsGroupAndAnEditingCaretTellsTheHost)
{
    const TPLPlate list = MakeList({0, 0, 60, 3 * kRow + 4}, 3);
    const tova_pix g = AddGroup(list, "grp");
    Add(list, "a", 0, g);
    gRecorder.Clear();
    EXPECT_TRUE(Down(list, 5, 5));
    ASSERT_FALSE(gRecorder.fCore.empty());
    EXPECT_EQ(gRecorder.fCore[0].fWhat, "group");
    EXPECT_EQ(gRecorder.fCore[0].fOption, static_cast<uintptr_t>(g));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 1);  // a label is not chosen

    gCaretMoves = 0;
    TPLToolkit_SetHook(fGlobal, kPLHook_CaretMoved, reinterpret_cast<void*>(CaretMoved), nullptr);
    TPLList_SetActive(list, tova_false);
    (void)TPLList_Common_MoveCaret(list, 1, tova_true, tova_false, 1, tova_true);
    EXPECT_EQ(gCaretMoves, 0);  // only while editing
    TPLList_SetActive(list, tova_true);
    EXPECT_TRUE(Key(list, kUp));  // onto the label: no stop above, the view stays at the top
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 1);
    EXPECT_EQ(gCaretMoves, 1);
    TPLToolkit_SetHook(fGlobal, kPLHook_CaretMoved, nullptr, nullptr);
}

TEST_F(ListTest, MultiLineEntriesWrapByCharactersUpToTheLineLimit)
{
    SetConfig(TPLConfig_SetListEntryLines, 2);
    const TPLPlate list = MakeList({0, 0, 38, 3 * kRow + 4}, 3);  // 34 pixels of rows: five characters a line
    Add(list, "aaaaaaaaaaaaa");
    const tova_pix item = TPLList_Common_ItemAt(list, 0);
    EXPECT_EQ(TPLList_Common_ItemLineCount(list, item), 2);
    int32_t start = 0, length = 0;
    ASSERT_TRUE(TPLList_Common_ItemLine(list, item, 1, &start, &length));
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(TPLList_Common_GetLineNum(list), 2);

    // Shift_JIS characters are never split: two bytes, twelve pixels each.
    Add(list, "\x82\xa0\x82\xa2\x82\xa4");
    const tova_pix sjis = TPLList_Common_ItemAt(list, 1);
    ASSERT_TRUE(TPLList_Common_ItemLine(list, sjis, 0, &start, &length));
    EXPECT_EQ(length, 4);
    ASSERT_TRUE(TPLList_Common_ItemLine(list, sjis, 1, &start, &length));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(length, 2);

    // Scrolled by a line, the first entry's hidden line goes above the rows.
    TPLPlate_Resize(list, 38, kRow + 4);
    ASSERT_TRUE(TPLList_Common_OnScroll(TPLList_Common_GetScrollBar(list), static_cast<intptr_t>(list.fId), 1));
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), list);
    std::vector<int32_t> ys;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawText))
        ys.push_back(c->fRect.fY);
    EXPECT_EQ(ys, (std::vector<int32_t>{2 - kRow + 2, 2 + 2}));

    // A list narrower than one character shows empty rows of one line.
    TPLPlate_Resize(list, 8, 3 * kRow + 4);
    EXPECT_EQ(TPLList_Common_ItemLineCount(list, item), 1);
    ASSERT_TRUE(TPLList_Common_ItemLine(list, item, 0, &start, &length));
    EXPECT_EQ(length, 0);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), list);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_DrawText).empty());
}

// The host measures an entry in the list's character set, as the row is
// drawn in it (a Shift_JIS font's symbols differ from their single-byte
// reading): the entry's width, the list's and the wrap go by its answer.
TEST_F(ListTest, EntriesAreMeasuredInTheListsCharacterSet)
{
    gRecorder.fWideCharset = 1;  // the list's
    SetConfig(TPLConfig_SetListEntryLines, 2);
    const TPLPlate list = MakeList({0, 0, 38, 3 * kRow + 4}, 3);
    Add(list, "abcd");
    int32_t w = 0, h = 0;
    TPLList_Common_GetPreferredSize(list, &w, &h);
    EXPECT_EQ(w, 4 * 12 + 4 + 4) << "the entry's margins and the list's borders";
    int32_t start = 0, length = 0;
    ASSERT_TRUE(TPLList_Common_ItemLine(list, TPLList_Common_ItemAt(list, 0), 0, &start, &length));
    EXPECT_EQ(length, 2) << "two characters of 12 in the 34 pixels of a line";
}

// The list's line count is the sum of its entries' lines through every
// change of an entry: added, its text changed, wrapped again at a new
// width, or taken out.
TEST_F(ListTest, TheLineCountFollowsTheEntriesThroughEveryChange)
{
    SetConfig(TPLConfig_SetListEntryLines, 3);
    const TPLPlate list = MakeList({0, 0, 38, 3 * kRow + 4}, 3);  // five characters a line
    const auto sum = [&] {
        int32_t lines = 0;
        for (int32_t i = 0; i < TPLList_Common_GetItemNum(list); ++i)
            lines += TPLList_Common_ItemLineCount(list, TPLList_Common_ItemAt(list, i));
        return lines;
    };
    const tova_pix first = Add(list, "aaaaaaaaaaaa");
    const tova_pix second = Add(list, "b");
    const tova_pix third = Add(list, "cccccc");
    const struct {
        const char* fName;
        std::function<void()> fChange;
        int32_t fLines;
    } steps[] = {
        {"added", [] {}, 3 + 1 + 2},
        {"a text made shorter", [&] { ASSERT_TRUE(TPLList_Common_SetItemText(list, 0, "aa", -1)); }, 1 + 1 + 2},
        {"a text made longer", [&] { ASSERT_TRUE(TPLList_Common_SetItemText(list, 1, "bbbbbbbbbbb", -1)); }, 1 + 3 + 2},
        {"wrapped wider", [&] { TPLPlate_Resize(list, 68, 3 * kRow + 4); }, 1 + 2 + 1},
        {"wrapped narrower", [&] { TPLPlate_Resize(list, 38, 3 * kRow + 4); }, 1 + 3 + 2},
        {"taken out", [&] { ASSERT_TRUE(TPLList_RemoveOption(list, third, 2)); }, 1 + 3},
        {"all taken out", [&] {
             ASSERT_TRUE(TPLList_RemoveOption(list, first, 0));
             ASSERT_TRUE(TPLList_RemoveOption(list, second, 0));
         }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fName);
        step.fChange();
        EXPECT_EQ(sum(), step.fLines);
        EXPECT_EQ(TPLList_Common_GetLineNum(list), step.fLines);
    }
}

// The scroll bar counts an entry's lines as wrapped, when it comes and when
// its text changes: counted as one line, a new entry's last line could not be
// reached by the bar, and a shortened one left the bar standing.
TEST_F(ListTest, TheScrollBarCountsTheWrappedLinesOfANewOrChangedEntry)
{
    SetConfig(TPLConfig_SetListEntryLines, 2);
    const TPLPlate list = MakeList({0, 0, 38, 3 * kRow + 4}, 3);  // five characters a line
    const TPLPlate bar = TPLList_Common_GetScrollBar(list);
    Add(list, "aaaaaaaaaa");
    Add(list, "bbbbbbbbbb");
    EXPECT_TRUE(TPLPlate_IsShow(bar));
    EXPECT_EQ(TPLPlate_ReadExtension<TPLScrollBar>(bar).fDenom, 4);
    TPWSAttribute shorter{PWS_ATTR_OPTION_TEXT, {reinterpret_cast<intptr_t>("c"), 1, 1}};
    ASSERT_EQ(TPLPlate_SetProperty(list, &shorter), 1);
    EXPECT_FALSE(TPLPlate_IsShow(bar));
    TPWSAttribute longer{PWS_ATTR_OPTION_TEXT, {reinterpret_cast<intptr_t>("dddddddddd"), 1, 1}};
    ASSERT_EQ(TPLPlate_SetProperty(list, &longer), 1);
    EXPECT_TRUE(TPLPlate_IsShow(bar));
    EXPECT_EQ(TPLPlate_ReadExtension<TPLScrollBar>(bar).fDenom, 4);
}

TEST_F(ListTest, AnEntryWhoseLineTableCouldNotGrowWrapsAgainLater)
{
    SetConfig(TPLConfig_SetListEntryLines, 12);
    const TPLPlate list = MakeList({0, 0, 80, 3 * kRow + 4}, 3);
    Add(list, "abcdefghijkl");
    const tova_pix item = TPLList_Common_ItemAt(list, 0);
    // Where a failed growth leaves an entry: no table and no lines.
    const TPLList l = TPLPlate_ReadExtension<TPLList>(list);
    TPLListItem it{};
    TBag_GetSpec(&l.fEntries->fBag, item, &it);
    tova_std_vhandle_free(it.fLineInfo);
    it.fLineInfo = tova_vhandle_nil;
    it.fLineCap = it.fLineNum = 0;
    TBag_SetSpec(&l.fEntries->fBag, item, &it);

    // One character a line: the next wrap takes a fresh table and grows it twice.
    ASSERT_TRUE(TPLList_Common_WrapItem(list, item, 6));
    ASSERT_EQ(TPLList_Common_ItemLineCount(list, item), 12);
    for (int32_t line = 0; line < 12; ++line) {
        SCOPED_TRACE(line);
        int32_t start = -1, length = -1;
        ASSERT_TRUE(TPLList_Common_ItemLine(list, item, line, &start, &length));
        EXPECT_EQ(start, line);
        EXPECT_EQ(length, 1);
    }
}

// ---- Attributes -------------------------------------------------------------------------------------------

TEST_F(ListTest, AttributesNameOptionsByIndexAndGroupsByHandle)
{
    const TPLPlate list = MakeList({0, 0, 60, 52}, 3);
    const tova_pix g = AddGroup(list, "grp");
    Add(list, "a", 0, g);
    Add(list, "b", 0, g);
    auto set = [&](TPWSAttribute a) { return TPLPlate_SetProperty(list, &a); };
    auto get = [&](TPWSAttribute* a) { return TPLPlate_GetProperty(list, a); };

    EXPECT_EQ(set({PWS_ATTR_OPTION_SELECTED, {1, 1}}), 1);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 2);
    TPWSAttribute selected{PWS_ATTR_OPTION_SELECTED, {0, 0}};
    ASSERT_EQ(get(&selected), 1);
    EXPECT_EQ(selected.fValue[0], 0);
    EXPECT_EQ(set({PWS_ATTR_OPTION_SELECTED, {1, 5}}), 0);  // no such option

    {
        TovaExpectAsserts reported;
        EXPECT_EQ(set({PWS_ATTR_OPTION_TEXT, {reinterpret_cast<intptr_t>("zz"), 3, 0}}), 0);  // not the list's charset
    }
    EXPECT_EQ(set({PWS_ATTR_OPTION_TEXT, {reinterpret_cast<intptr_t>("zzzzzz"), 1, 0}}), 1);
    EXPECT_EQ(TextAt(list, 1), "zzzzzz");
    EXPECT_EQ(set({PWS_ATTR_GROUP_LABEL, {reinterpret_cast<intptr_t>("G"), 1, static_cast<intptr_t>(g)}}), 1);
    EXPECT_EQ(TextAt(list, 0), "G");
    TPWSAttribute text{PWS_ATTR_OPTION_TEXT, {0, 0, 1}};
    ASSERT_EQ(get(&text), 1);
    auto* copy = reinterpret_cast<char*>(text.fValue[0]);
    EXPECT_STREQ(copy, "b");
    EXPECT_EQ(text.fValue[1], 1);
    tova_std_memory_free(copy);

    EXPECT_EQ(set({PWS_ATTR_OPTION_DISABLED, {1, 0}}), 1);
    EXPECT_TRUE(TPLList_Common_ItemFlagsAt(list, 1) & PLLIST_ITEMFLAG_DISABLED);
    EXPECT_EQ(set({PWS_ATTR_GROUP_DISABLED, {1, static_cast<intptr_t>(g)}}), 1);
    EXPECT_TRUE(TPLList_Common_ItemFlagsAt(list, 0) & PLLIST_ITEMFLAG_DISABLED);
    EXPECT_FALSE(TPLList_Common_ItemFlagsAt(list, 2) & PLLIST_ITEMFLAG_DISABLED);  // its options keep theirs
    EXPECT_EQ(set({PWS_ATTR_GROUP_DISABLED, {1, 0x777}}), 0);

    TPWSAttribute measure{PWS_ATTR_MEASURE, {0}};
    ASSERT_EQ(get(&measure), 1);
    EXPECT_EQ(measure.fValue[1], 6 * 6 + 10 + 4 + 4);
    EXPECT_EQ(measure.fValue[2], 3 * kRow + 4);
    EXPECT_EQ(set({PWS_ATTR_READONLY, {1}}), 0);
    TPWSAttribute unknown{PWS_ATTR_PATH, {0}};
    EXPECT_EQ(get(&unknown), 0);
}

// ---- Drawing ------------------------------------------------------------------------------------------------

TEST_F(ListTest, APlainListDrawsItsFrameAndRowsInTheirStateColours)
{
    const TPLPlate list = MakeList({0, 0, 8, 2 * kRow + 4}, 2);
    Fill(list, "oo");
    const std::initializer_list<Legend> legend = {
        {0xAAAAAA, '#'}, {0xFFFFFF, 'w'}, {0x9DADFF, 'S'}, {0x3C3CFF, 'C'}, {0x213183, 'B'}};
    auto draw = [&] {
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), list);
        return Painted({0, 0, 8, 2 * kRow + 4}, legend);
    };
    Picture expected(36, "########");
    for (int32_t y = 2; y < 17; ++y)
        expected[y] = "##SSSS##";
    for (int32_t y = 18; y < 33; ++y)
        expected[y] = "##wwww##";
    EXPECT_EQ(draw(), expected);

    TPLList_SetActive(list, tova_true);
    (void)TPLList_Common_SetCaret(list, 1, 1);
    for (int32_t y = 18; y < 33; ++y)
        expected[y] = "##CCCC##";
    EXPECT_EQ(draw(), expected);
    (void)TPLList_Common_SetCaret(list, 0, 1);
    for (int32_t y = 2; y < 17; ++y)
        expected[y] = "##BBBB##";
    for (int32_t y = 18; y < 33; ++y)
        expected[y] = "##wwww##";
    EXPECT_EQ(draw(), expected);

    // A background override draws plain and stands for the disabled background too.
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    TPLPlate_SetColorOverrides(list, kPL_NoColor, 0x123456);
    TPLPlate_SetDisabled(list, tova_true);
    EXPECT_EQ(TPLList_Common_FrameState(list), PWS_STATEFLAG_DISABLED);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), list);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_DrawPixelMap).empty());
    const auto fills = gRecorder.Slot(kAWSSlot_FillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills.front()->fColor, 0x123456u);
}

TEST_F(ListTest, DisabledRowsDrawInTheDisabledColoursOfTheClassStyle)
{
    const int32_t* style = TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_LIST));
    const std::vector<int32_t> block(style + kPLListStyle_Block, style + kPLListStyle_Block + 16);
    EXPECT_EQ(block, (std::vector<int32_t>{0, 0, 0xFFFFFF, 0x9DADFF, 0x3C3CFF, 0x213183, 0x3C3CFF, 0x9DADFF,
                                           0x213183, 0x7F7F7F, 0, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F}));
    const TPLPlate list = MakeList({0, 0, 80, 2 * kRow + 4}, 2);
    Fill(list, "od");
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), list);
    std::vector<uint32_t> colors;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawText))
        colors.push_back(c->fColor);
    EXPECT_EQ(colors, (std::vector<uint32_t>{kAWSColor_Pictograms | 0x000000, kAWSColor_Pictograms | 0x7F7F7F}));
}

TEST_F(ListTest, GroupLabelsDrawBoldAndTheirOptionsIndented)
{
    const TPLPlate list = MakeList({0, 0, 80, 2 * kRow + 4}, 2);
    const tova_pix g = AddGroup(list, "grp");
    Add(list, "in", 0, g);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), list);
    std::vector<std::vector<int32_t>> texts;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawText))
        texts.push_back({c->fRect.fX, c->fRect.fY, c->fA});
    EXPECT_EQ(texts, (std::vector<std::vector<int32_t>>{{5, 4, 3}, {4, 4, 3}, {14, 4 + kRow, 2}}));
}

TEST_F(ListTest, TheBuiltInStyleDrawsTheListFromItsSkins)
{
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    const TPLPlate list = MakeList({0, 0, 60, 2 * kRow + 4}, 2);
    Fill(list, "ooo");
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), list);
    EXPECT_GE(gRecorder.Slot(kAWSSlot_DrawPixelMap).size(), 3u);  // the frame and a row skin each
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_DrawText).size(), 2u);
}

}  // namespace
