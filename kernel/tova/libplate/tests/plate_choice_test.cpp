// Tests of the choice and the file select: opening and closing, keys, placing the drop-down list, drawing; hooks and layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "plate_test_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/plskin.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

using Picture = std::vector<std::string>;

void* DC() { return reinterpret_cast<void*>(uintptr_t{0xDC}); }
void* Font() { return reinterpret_cast<void*>(uintptr_t{0x90010}); }

constexpr int32_t kRow = 16;
constexpr int32_t kSelect = 0x1000A, kEscape = 0x1001B, kDown = 0x10028;

class ChoiceTest : public PlateTest {
protected:
    TPLPlate Make(int32_t kind, const TRect& bounds)
    {
        TPWSControlDesc desc{};
        desc.fKind = kind;
        desc.fOwnerPane = fRoot;
        desc.fPix = 0x400;
        desc.fSize = 1;
        desc.fFont = Font();
        desc.fCharset = 1;
        desc.fForeColor = desc.fBackColor = kPL_NoColor;
        return PlaceControl(desc, bounds);
    }
    // An option through the control interface's slot, at a place (-1: the end).
    void Add(TPLPlate control, const char* text, bool selected = false, int32_t position = -1, bool disabled = false,
             tova_pix group = tova_pix_nil)
    {
        const TPWSHostOption option = {text, selected ? tova_true : tova_false, fNextPix++,
                                       disabled ? tova_true : tova_false, group};
        auto add = Slot<intptr_t (*)(void*, intptr_t, intptr_t, intptr_t)>(kAWSSlot_Option46);
        EXPECT_EQ(add(PWS_PlateWord(control), reinterpret_cast<intptr_t>(&option), position, 0), 1);
    }
    // A skin of the choice class for a part in state 0 that owns `picture`;
    // nil when there is none to register or it cannot be.
    TPLSkin* ChoiceSkin(int32_t part, int32_t type, TWWWPixelMap* picture)
    {
        TPLSkin* skin =
            picture ? TPLToolkit_RegisterSkin(fGlobal, TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHOICE), 0, part, 0, 0,
                                              picture)
                    : nullptr;
        if (skin) {
            TPLSkin_SetPixelMapReleaseProc(skin, PLPixelMap_Delete);
            TPLSkin_SetType(skin, type);
        }
        return skin;
    }
    uintptr_t fNextPix = 0x500;
};

// ---- Choice ------------------------------------------------------------------------------------------------

// The pane's own repaint draws its page over an open list's place (the
// host's paint then draws the list on top): each update has the host paint
// the open list again, and a closed one no more.
TEST_F(ChoiceTest, AnUpdateOfItsPaneHasTheHostPaintAnOpenListAgain)
{
    const TPLPlate choice = Make(11, {10, 10, 60, 20});
    const TPLPlate list = TPLChoice_GetDropDownList(choice);
    for (const char* text : {"one", "two", "three"})
        Add(choice, text);
    (void)TPLPlate_Focus(choice);
    fWindow.fRootPane.fPage.fFlags |= TOVA_PANE_NETDOCCHAIN_DONE;  // a loaded page
    for (const bool open : {true, false}) {
        TPLChoice_SetEditing(choice, open ? tova_true : tova_false);
        ASSERT_EQ(TPLChoice_IsEditing(choice) != 0, open);
        TRect place;
        TPLPlate_GetBounds(list, &place);
        gRecorder.Clear();
        Slot<void (*)(void*)>(kAWSSlot_Update)(PWS_PlateWord(fRoot));
        int32_t invalidated = -1, updated = -1, at = 0;
        for (const HostCall& call : gRecorder.fHost) {
            if (call.fSlot == kAWSSlot_InvalidateRect && invalidated < 0 && call.fRect.fX == place.fX &&
                call.fRect.fY == place.fY && call.fRect.fWidth == place.fWidth && call.fRect.fHeight == place.fHeight)
                invalidated = at;
            if (call.fSlot == kAWSSlot_Update && updated < 0)
                updated = at;
            ++at;
        }
        EXPECT_GE(updated, 0) << open;
        if (open)
            EXPECT_TRUE(invalidated >= 0 && invalidated < updated) << "the list's place, before the host's update";
        else
            EXPECT_LT(invalidated, 0) << "a closed list is not painted again";
    }
    fWindow.fRootPane.fPage.fFlags = 0;
}

TEST_F(ChoiceTest, AChoiceOpensOnlyWithItemsAndClosingTellsThePageItsValue)
{
    const TPLPlate choice = Make(11, {10, 10, 60, 20});
    const TPLPlate list = TPLChoice_GetDropDownList(choice);
    (void)TPLPlate_Focus(choice);
    TPLPlate_Activate(choice);
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
    EXPECT_EQ(fPL->fDropDownList, kPLPlate_Nil);
    EXPECT_TRUE(gRecorder.fCore.empty());

    Add(choice, "one");
    Add(choice, "two", true);
    Add(choice, "zero", false, 0);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 2);
    TPLPlate_Activate(choice);
    ASSERT_TRUE(TPLChoice_IsEditing(choice));
    EXPECT_EQ(fPL->fDropDownList, list);
    EXPECT_EQ(fPL->fCapturing, list);
    EXPECT_TRUE(TPLPlate_IsShow(list));
    EXPECT_TRUE(TPLList_Common_IsEditing(list));
    EXPECT_EQ(TPLList_Common_GetCaretPos(list), 2);
    EXPECT_EQ(TPLPlate_GetInputFlags(choice), 16 | 1 | 4);  // the open list's: nothing below the last option

    // Select chooses the caret item; its release closes the list and tells the page.
    EXPECT_TRUE(Key(choice, 0x10026));  // up
    EXPECT_FALSE(TPLList_Common_IsCloseRequested(list));  // moving is no choice
    gRecorder.Clear();
    EXPECT_TRUE(Key(choice, kSelect));
    EXPECT_TRUE(Key(choice, kSelect, true));
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 1);
    EXPECT_FALSE(Picks().empty());
    EXPECT_EQ(Picks().back(), 1u);
    EXPECT_FALSE(TPLPlate_IsVisible(list));
    EXPECT_EQ(fPL->fDropDownList, kPLPlate_Nil);
    EXPECT_EQ(fPL->fCapturing, kPLPlate_Nil);
    EXPECT_EQ(TPLPlate_GetInputFlags(choice), 16);

    // Escape closes without choosing: the page hears the selection it had.
    TPLPlate_Activate(choice);
    EXPECT_TRUE(Key(choice, kDown));
    gRecorder.Clear();
    EXPECT_TRUE(Key(choice, kEscape));
    EXPECT_TRUE(Key(choice, kEscape, true));
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
    EXPECT_EQ(Picks(), (std::vector<uintptr_t>{1}));

    // Unfocusing and disabling close an open choice too.
    TPLPlate_Activate(choice);
    (void)TPLPlate_Unfocus(choice);
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
    TPLPlate_Activate(choice);
    TPWSAttribute disabled{PWS_ATTR_DISABLED, {1}};
    EXPECT_EQ(TPLPlate_SetProperty(choice, &disabled), 1);
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
    EXPECT_EQ(TPLPlate_GetInputFlags(choice), 0);

    // A choice deleted while open takes its list off the context first.
    const TPLPlate doomed = Make(11, {10, 100, 60, 20});
    Add(doomed, "x");
    TPLPlate_Activate(doomed);
    ASSERT_EQ(fPL->fDropDownList, TPLChoice_GetDropDownList(doomed));
    fMade.pop_back();
    TPLPane_RemoveChild(fRoot, doomed);
    TPLPlate_Delete(doomed);
    EXPECT_EQ(fPL->fDropDownList, kPLPlate_Nil);
    EXPECT_EQ(fPL->fCapturing, kPLPlate_Nil);

    auto remove = Slot<intptr_t (*)(void*, intptr_t, intptr_t, intptr_t)>(kAWSSlot_Option47);
    EXPECT_EQ(remove(PWS_PlateWord(choice), 0x502, 0, 0), 1);
    EXPECT_EQ(TPLList_Common_GetItemNum(list), 2);
}

TEST_F(ChoiceTest, APressInTheOpenListChoosesAndThePointerComingBackClosesIt)
{
    const TPLPlate choice = Make(11, {10, 10, 60, 20});
    const TPLPlate list = TPLChoice_GetDropDownList(choice);
    Add(choice, "one");
    Add(choice, "two");
    TPLEvent down;
    TPLEvent_InitMouseDown(&down, choice, 2, 2, 0, 0, 1, 0);
    EXPECT_TRUE(TPLEvent_Dispatch(&down));
    ASSERT_TRUE(TPLChoice_IsEditing(choice));
    TPLEvent_InitMouseDown(&down, list, 5, kRow + 4, 0, 0, 1, 0);
    gRecorder.Clear();
    EXPECT_TRUE(TPLEvent_Dispatch(&down));
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 1);
    EXPECT_TRUE(TPLList_Common_IsCloseRequested(list));
    TPLEvent enter;
    TPLEvent_InitEnter(&enter, choice);
    EXPECT_TRUE(TPLEvent_Dispatch(&enter));
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
    EXPECT_FALSE(TPLList_Common_IsCloseRequested(list));
    EXPECT_EQ(Picks().back(), 1u);

    // A wheel turn closes an open choice.
    TPLChoice_SetEditing(choice, tova_true);
    TPLEvent wheel;
    TPLEvent_InitHostKind6(&wheel, list, 0, 0, 0, 0, 0, 0);
    wheel.fTarget = choice;
    ASSERT_TRUE(TPLChoice_IsEditing(choice));
    {
        TovaExpectAsserts reported;  // the open choice's own events are the list's
        EXPECT_TRUE(TPLEvent_Dispatch(&wheel));
    }
    EXPECT_FALSE(TPLChoice_IsEditing(choice));
}

TEST_F(ChoiceTest, ADisabledOptionCannotBeChosen)
{
    const TPLPlate choice = Make(11, {10, 10, 60, 20});
    const TPLPlate list = TPLChoice_GetDropDownList(choice);
    Add(choice, "off", false, -1, true);
    Add(choice, "on");
    EXPECT_TRUE(TPLList_Common_ItemFlagsAt(list, 0) & PLLIST_ITEMFLAG_DISABLED);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 1);  // the first option that may be chosen
    TPLEvent down;
    TPLEvent_InitMouseDown(&down, choice, 2, 2, 0, 0, 1, 0);
    EXPECT_TRUE(TPLEvent_Dispatch(&down));
    ASSERT_TRUE(TPLChoice_IsEditing(choice));
    gRecorder.Clear();
    TPLEvent_InitMouseDown(&down, list, 5, 4, 0, 0, 1, 0);
    (void)TPLEvent_Dispatch(&down);
    EXPECT_EQ(TPLList_Common_GetSelectedPos(list), 1);
    EXPECT_TRUE(Picks().empty());
}

TEST_F(ChoiceTest, ClosingTellsThePageTheSelectedOptionOrTheFirstOneTheUserMayChoose)
{
    struct Row {
        const char* fName;
        const char* fOptions;  // d a disabled option, o another
        int32_t fPageSelects;  // the option the page then selects, -1 none
        int32_t fPageDeselects;
        int32_t fSelected;
        std::vector<uintptr_t> fPicks;
    };
    const Row rows[] = {
        {"the first option selected", "oo", -1, -1, 0, {0}},
        {"a disabled option the page selected", "do", 0, -1, 0, {0}},
        {"the page took its selection back", "do", -1, 1, 1, {1}},
        {"no option the user may choose", "d", -1, -1, -1, {}},
    };
    int32_t y = 10;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const TPLPlate choice = Make(11, {10, y, 60, 20});
        y += 30;
        const TPLPlate list = TPLChoice_GetDropDownList(choice);
        for (const char* o = r.fOptions; *o; ++o)
            Add(choice, "x", false, -1, *o == 'd');
        for (const auto& [option, on] : {std::pair{r.fPageSelects, 1}, std::pair{r.fPageDeselects, 0}}) {
            TPWSAttribute change{PWS_ATTR_OPTION_SELECTED, {on, option}};
            if (option >= 0) {
                ASSERT_EQ(TPLPlate_SetProperty(choice, &change), 1);
            }
        }
        (void)TPLPlate_Focus(choice);
        TPLPlate_Activate(choice);
        ASSERT_TRUE(TPLChoice_IsEditing(choice));
        gRecorder.Clear();
        EXPECT_TRUE(Key(choice, kEscape));
        EXPECT_TRUE(Key(choice, kEscape, true));
        EXPECT_FALSE(TPLChoice_IsEditing(choice));
        EXPECT_EQ(TPLList_Common_GetSelectedPos(list), r.fSelected);
        EXPECT_EQ(Picks(), r.fPicks);
    }
}

TEST_F(ChoiceTest, AGroupAndTheOptionsInItComeThroughTheirSlots)
{
    const TPLPlate choice = Make(11, {10, 10, 60, 20});
    const TPLPlate list = TPLChoice_GetDropDownList(choice);
    Add(choice, "out");
    TPWSControlInfo label{};
    label.fKind = 13;
    label.fLabel = "grp";
    label.fLabelLength = 3;
    label.fPix = fNextPix++;
    TPWSOptionPlace end{};
    tova_pix group = tova_pix_nil;
    auto addGroup = Slot<intptr_t (*)(void*, intptr_t, intptr_t, intptr_t)>(kAWSSlot_Option48);
    ASSERT_EQ(addGroup(PWS_PlateWord(choice), reinterpret_cast<intptr_t>(&label), reinterpret_cast<intptr_t>(&end),
                       reinterpret_cast<intptr_t>(&group)),
              1);
    ASSERT_NE(group, tova_pix_nil);
    Add(choice, "in", false, -1, false, group);
    EXPECT_EQ(TPLList_Common_ItemFlagsAt(list, 1), PLLIST_ITEMFLAG_OPTGROUP_LABEL);
    EXPECT_EQ(TPLList_Common_ItemFlagsAt(list, 2), PLLIST_ITEMFLAG_OPTGROUP_ITEM);

    // Options the page puts before the group's first option: one outside the
    // group stands before its label, one in the group after it.
    Add(choice, "first", false, 1, false, group);
    Add(choice, "before", false, 1);
    std::string order;
    for (int32_t at = 0; at < TPLList_Common_GetItemNum(list); ++at) {
        const TString text = TPLList_Common_ItemTextAt(list, at);
        order += std::string(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text))) + ",";
        tova_std_vhandle_unlock(text);
    }
    EXPECT_EQ(order, "out,before,grp,first,in,");
}

TEST_F(ChoiceTest, TheDropDownListOpensWhereItFitsWithinTheArea)
{
    struct Row {
        const char* fName;
        TRect fChoice;
        int32_t fItems;
        TRect fList;
    };
    const Row rows[] = {
        {"below, over the choice", {10, 10, 60, 20}, 5, {10, 10, 68, 5 * kRow + 4}},
        {"upward from a low choice", {10, 250, 60, 20}, 10, {10, 270 - (10 * kRow + 4), 68, 10 * kRow + 4}},
        {"pinned to the bottom", {10, 100, 60, 20}, 15, {10, 320 - (15 * kRow + 4), 68, 15 * kRow + 4}},
        {"narrow choice near the right edge", {200, 10, 30, 20}, 2, {240 - 68, 10, 68, 2 * kRow + 4}},
        {"wider choice", {10, 10, 100, 20}, 2, {10, 10, 100, 2 * kRow + 4}},
        {"wider than the area", {0, 10, 300, 20}, 2, {0, 10, 240, 2 * kRow + 4}},
        {"just too low to open below", {10, 320 - 84, 60, 20}, 5, {10, 320 - 84 + 20 - 84, 68, 84}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const TPLPlate choice = Make(11, r.fChoice);
        for (int32_t i = 0; i < r.fItems; ++i)
            Add(choice, "xxxxxxxxxx");  // 68 pixels with its margins and the list's borders
        TPLPlate_Activate(choice);
        TRect at;
        TPLPlate_GetBounds(TPLChoice_GetDropDownList(choice), &at);
        EXPECT_EQ(std::vector<int32_t>({at.fX, at.fY, at.fWidth, at.fHeight}),
                  std::vector<int32_t>({r.fList.fX, r.fList.fY, r.fList.fWidth, r.fList.fHeight}));

        // Moving the choice moves its open list by as much.
        TPLPlate_Move(choice, r.fChoice.fX + 3, r.fChoice.fY + 5);
        TRect moved;
        TPLPlate_GetBounds(TPLChoice_GetDropDownList(choice), &moved);
        EXPECT_EQ(moved.fX, at.fX + 3);
        EXPECT_EQ(moved.fY, at.fY + 5);
        TPLChoice_SetEditing(choice, tova_false);
    }

    // The place an open list leaves is painted again, as the pane's content
    // while the list lies within the pane.
    const TPLPlate moving = Make(11, {10, 250, 60, 20});
    for (int32_t i = 0; i < 3; ++i)
        Add(moving, "x");
    TPLPlate_Activate(moving);
    TRect before;
    TPLPlate_GetBounds(TPLChoice_GetDropDownList(moving), &before);
    TBrowserPane_ChangeFlags(&fWindow.fRootPane, kPLBrowserPane_DeferredPaint, 0);
    TPLPane_Update(fRoot);
    ASSERT_EQ(TPLPane_GetInvalRectNum(fRoot), 0);
    TPLPlate_Move(moving, 10, 200);
    bool queued = false;
    for (int32_t i = 0; i < TPLPane_GetInvalRectNum(fRoot); ++i) {
        TPLInvalRecord record;
        TPLPane_GetInvalRecord(fRoot, i, &record);
        queued = queued || (record.fInvalKind == PLATE_INVAL_CONTENT && record.fRect.fY == before.fY &&
                            record.fRect.fHeight == before.fHeight);
    }
    EXPECT_TRUE(queued);
    TBrowserPane_ChangeFlags(&fWindow.fRootPane, 0, kPLBrowserPane_DeferredPaint);
    TPLChoice_SetEditing(moving, tova_false);

    // At most a hundred rows, fewer when the area is lower.
    const TPLPlate many = Make(11, {0, 0, 60, 20});
    for (int32_t i = 0; i < 150; ++i)
        Add(many, "x");
    EXPECT_EQ(TPLChoice_DropDownHeight(many, -1), 100 * kRow + 4);
    EXPECT_EQ(TPLChoice_DropDownHeight(many, 100), 6 * kRow + 4);

    // The list's own top and bottom margins and borders come on top of its rows.
    TPLClass_GetStyle(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHOICE))[kPLChoiceStyle_ListMargin + 2] = 3;
    const TPLPlate spaced = Make(11, {0, 0, 60, 20});
    Add(spaced, "x");
    EXPECT_EQ(TPLChoice_DropDownHeight(spaced, -1), kRow + 4 + 3);
}

TEST_F(ChoiceTest, TheDrawStateGivesTheBoxAndButtonColours)
{
    const TPLPlate choice = Make(11, {0, 0, 60, 20});
    struct Row {
        const char* fName;
        int32_t fState;
        uint32_t fText, fBack;  // overrides
        uint32_t fWantText, fWantBack, fWantButton;
    };
    const Row rows[] = {
        {"normal", 0, kPL_NoColor, kPL_NoColor, 0x000000, 0xFFFFFF, 0xDDDFE9},
        {"normal, page colours", 0, 0x445566, 0x112233, 0x445566, 0x112233, 0xDDDFE9},
        {"disabled", 1, kPL_NoColor, kPL_NoColor, 0x7F7F7F, 0xF9F9FB, 0xF9F9FB},
        {"disabled, page background", 1, kPL_NoColor, 0x808080, 0x585858, 0x808080, 0xF9F9FB},
        {"focused", 2, kPL_NoColor, kPL_NoColor, 0xFFFFFD, 0x3C3CFF, 0x99A5FE},
        {"open and focused on white", 6, kPL_NoColor, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x99A5FE},
        {"focused on dark blue", 2, kPL_NoColor, 0x000080, 0xFFFFFF, 0x000080, 0x99A5FE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fName);
        const uint32_t colors[6] = {r.fText, r.fBack, 0, 0, 0, 0};
        const TPLDrawInfo info = {PWS_CONTROLTYPE_CHOICE, r.fState, 1, colors, kPL_NoColor};
        TPWSControlColors out{};
        TPLChoice_GetDrawInfo(choice, &out, &info);
        EXPECT_EQ(out.fText, r.fWantText);
        EXPECT_EQ(out.fBack, r.fWantBack);
        EXPECT_EQ(out.fButtonBorder, r.fWantButton);
        EXPECT_EQ(out.fBorder[0], 0xAAAAAAu);
    }
    (void)TPLPlate_Focus(choice);
    EXPECT_EQ(TPLChoice_BodyState(choice), PWS_STATEFLAG_FOCUSED);
    EXPECT_EQ(TPLChoice_ButtonState(choice), PWS_STATEFLAG_FOCUSED);
    TPLPlate_SetDisabledFlag(choice, tova_true);
    EXPECT_EQ(TPLChoice_BodyState(choice), PWS_STATEFLAG_DISABLED);
    EXPECT_EQ(TPLChoice_MarginState(choice), PWS_STATEFLAG_DISABLED);
}

TEST_F(ChoiceTest, AClosedChoiceDrawsItsBoxButtonArrowAndSelectedText)
{
    const TPLPlate choice = Make(11, {0, 0, 30, 20});
    Add(choice, "a");
    Add(choice, "bcd", true);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), choice);
    const std::string w16(16, 'w'), b10(10, 'b'), hash(30, '#');
    Picture expected(20, "##" + w16 + b10 + "##");
    expected[0] = expected[1] = expected[18] = expected[19] = hash;
    expected[9] = "##" + w16 + "bbAAAAAAbb##";
    expected[10] = "##" + w16 + "bbsAAAAsbb##";
    expected[11] = "##" + w16 + "bbbsAAsbbb##";
    expected[12] = "##" + w16 + "bbbbssbbbb##";
    EXPECT_EQ(Painted({0, 0, 30, 20},
                      {{0xAAAAAA, '#'}, {0xFFFFFF, 'w'}, {0xDDDFE9, 'b'}, {0x2D3049, 'A'}, {0xFCFCFD, 's'}}),
              expected);
    const auto texts = gRecorder.Slot(kAWSSlot_DrawText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->fRect.fX, 4);
    EXPECT_EQ(texts[0]->fRect.fY, 4);
    EXPECT_EQ(texts[0]->fA, 3);

    // Disabled, the button's face is lighter than its frame.
    TPLPlate_SetDisabledFlag(choice, tova_true);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), choice);
    EXPECT_EQ(Painted({18, 5, 10, 1}, {{0xF9F9FB, 'b'}, {0xF1F2F6, 'f'}}).front(), "bbffffffbb");
    // Its frame is 2 pixels on every side, the face the rest.
    const Picture button = Painted({18, 2, 10, 16}, {{0xF9F9FB, 'b'}, {0xF1F2F6, 'f'}, {0xABABB6, 'A'}, {0xFEFEFE, 's'}});
    for (const int32_t row : {0, 1, 14, 15})
        EXPECT_EQ(button[static_cast<size_t>(row)], "bbbbbbbbbb") << row;
    for (const int32_t row : {2, 3, 12, 13})
        EXPECT_EQ(button[static_cast<size_t>(row)], "bbffffffbb") << row;
    TPLPlate_SetDisabledFlag(choice, tova_false);

    // Skinned, the body and the button come from the built-in resource.
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), choice);
    EXPECT_FALSE(gRecorder.Slot(kAWSSlot_DrawPixelMap).empty());
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_FillRect).empty());
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_DrawText).size(), 1u);

    // With a margin its own skin goes over the whole bounds first.
    ASSERT_NE(ChoiceSkin(3, PLATE_SKIN_TYPE_STRETCH, NewMap(5, 5)), nullptr);
    const int32_t margins[4] = {2, 2, 2, 2}, borders[4] = {2, 2, 2, 2}, none[4] = {};
    TPLPlate_SetEdges(choice, margins, borders, none);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, DC(), choice);
    const auto maps = gRecorder.Slot(kAWSSlot_DrawPixelMap);
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(std::vector<int32_t>({maps[0]->fRect.fX, maps[0]->fRect.fY, maps[0]->fRect.fWidth,
                                    maps[0]->fRect.fHeight}),
              std::vector<int32_t>({0, 0, 30, 20}));
}

// A choice narrower or lower than its button keeps the button, its arrow
// and its skin inside its own bounds: the button is cut to the inner box, at
// the right edge (the left one mirrored), and the arrow to the button.
TEST_F(ChoiceTest, AChoiceSmallerThanItsButtonDrawsNothingOutsideItself)
{
    struct Row {
        int32_t fWidth, fHeight;
        bool fMirrored;
        const char* fArrowRow;  // y 9 from x 20, the arrow's first row in a choice 20 high; nullptr: lower
    };
    const Row rows[] = {
        {1, 20, false, "#"},
        {4, 20, false, "####"},
        {8, 20, false, "##AAAA##"},
        {8, 20, true, "##AAAA##"},
        {12, 20, false, "##bAAAAAAb##"},
        {12, 3, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fWidth);
        SCOPED_TRACE(r.fHeight);
        SCOPED_TRACE(r.fMirrored);
        const TPLPlate choice = Make(11, {20, 0, r.fWidth, r.fHeight});
        if (r.fMirrored)
            TPLPlate_SetLayoutFlags(choice, PLATE_LAYOUT_MIRRORED);
        TPLPlate_Resize(choice, r.fWidth, r.fHeight);
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), choice);
        const Picture painted = Painted({0, 0, 60, 30}, {{0xAAAAAA, '#'}, {0xFFFFFF, 'w'}, {0xDDDFE9, 'b'},
                                                         {0x2D3049, 'A'}, {0xFCFCFD, 's'}});
        for (size_t y = 0; y < painted.size(); ++y) {
            const std::string& line = painted[y];
            if (y >= static_cast<size_t>(r.fHeight)) {
                EXPECT_EQ(line, std::string(60, '.')) << "y " << y;
                continue;
            }
            EXPECT_EQ(line.substr(0, 20), std::string(20, '.'));
            EXPECT_EQ(line.substr(20 + static_cast<size_t>(r.fWidth)), std::string(40 - r.fWidth, '.'));
        }
        if (r.fArrowRow) {
            EXPECT_EQ(painted[9].substr(20, static_cast<size_t>(r.fWidth)), r.fArrowRow);
        }
        // Nor is the host handed a frame with no inside: it fills between
        // the outer and inner corners, which would reach past an empty button.
        for (const HostCall* frame : gRecorder.Slot(kAWSSlot_DrawBorder))
            EXPECT_TRUE(frame->fRect.fWidth > 0 && frame->fRect.fHeight > 0);
    }

    // Skinned, the button's skin goes inside the bounds too, over what is
    // left of the button (nothing of a box with no room).
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    for (const int32_t width : {4, 8}) {
        SCOPED_TRACE(width);
        const TPLPlate choice = Make(11, {20, 0, width, 20});
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), choice);
        const TRect bounds = {20, 0, width, 20}, button = {22, 2, width - 4, 16};
        bool buttonSkin = false;
        for (const HostCall* map : gRecorder.Slot(kAWSSlot_DrawPixelMap)) {
            EXPECT_TRUE(TRect_IsRectIn(&bounds, &map->fRect))
                << map->fRect.fX << "," << map->fRect.fY << " " << map->fRect.fWidth << "x" << map->fRect.fHeight;
            buttonSkin = buttonSkin || TRect_IsEqual(&map->fRect, &button);
        }
        EXPECT_EQ(buttonSkin, width == 8);
    }
}

// A button cut to nothing draws no skin: a nine-part skin with unequal
// sides would still lay a strip of its corners beside it, right of a choice
// 1 pixel wide or below one 3 pixels high.
TEST_F(ChoiceTest, AButtonCutToNothingDrawsNoSkin)
{
    ASSERT_EQ(TPWSGlobalContext_SetDefaultStyle(&fGlobal), 1);
    ASSERT_TRUE(TPLToolkit_ResetSkins(fGlobal));
    TPLSkin* skin = ChoiceSkin(4, PLATE_SKIN_TYPE_SEPARATE, NewMap(12, 12));
    ASSERT_NE(skin, nullptr);
    ASSERT_TRUE(TPLSkin_SetSeparate(skin, 2, 4, 2, 4));
    for (const TRect& bounds : {TRect{20, 0, 1, 20}, TRect{20, 0, 12, 3}}) {
        SCOPED_TRACE(bounds.fWidth);
        const TPLPlate choice = Make(11, bounds);
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), choice);
        EXPECT_TRUE(gRecorder.Slot(kAWSSlot_DrawPixelMap).empty());
    }
}

TEST_F(ChoiceTest, AChoiceMeasuresItsWidestItemWithItsButton)
{
    const TPLPlate choice = Make(11, {0, 0, 30, 20});
    Add(choice, "xxxxxxxxxx");
    TPWSControlDesc request{};
    request.fOwnerPane = fRoot;
    request.fFont = Font();
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
    ASSERT_EQ(TPLPlate_GetProperty(choice, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 68 + 10);  // the list's width, less its bar, with the button
    EXPECT_EQ(measure.fValue[2], 12 + 4 + 4);
    for (int32_t i = 0; i < 5; ++i)
        Add(choice, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");  // wider than the window
    ASSERT_EQ(TPLPlate_GetProperty(choice, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 240);
    // A page whose panes the host draws itself names no pane plate: the
    // choice's own pane holds it within the window all the same.
    request.fOwnerPane = kPLPlate_Nil;
    ASSERT_EQ(TPLPlate_GetProperty(choice, &measure), 1);
    EXPECT_EQ(measure.fValue[1], 240);
}

// Only the choice keeps to the window: the handset's list box and push
// button measure their whole widest caption, and a page that wants them
// narrower has fit-to-width shrink them in its layout.
TEST_F(ChoiceTest, AListBoxAndAButtonMeasureTheirWholeCaptionPastTheWindow)
{
    const char* wide = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    const struct {
        int32_t fKind, fSize;
    } cases[] = {{11, 4}, {9, 1}};
    for (const auto& c : cases) {
        TPWSControlDesc desc{};
        desc.fKind = c.fKind;
        desc.fSize = c.fSize;
        desc.fOwnerPane = fRoot;
        desc.fPix = 0x400;
        desc.fFont = Font();
        desc.fCharset = 1;
        desc.fForeColor = desc.fBackColor = kPL_NoColor;
        desc.fValue = wide;
        desc.fValueLength = int32_t(std::strlen(wide));
        const TPLPlate control = PlaceControl(desc, {0, 0, 30, 20});
        ASSERT_TRUE(control) << c.fKind;
        if (c.fKind == 11)
            Add(control, wide);
        TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&desc)}};
        ASSERT_EQ(TPLPlate_GetProperty(control, &measure), 1) << c.fKind;
        EXPECT_GT(measure.fValue[1], 240) << c.fKind;
    }
}

// ---- File select ---------------------------------------------------------------------------------------------

int32_t gBegins = 0, gEnds = 0, gAnswer = 1;
int32_t Begin(TPLPlate, void*) { return ++gBegins, gAnswer; }
int32_t End(TPLPlate, void*) { return ++gEnds, gAnswer; }
int32_t gActiveChanges = 0;
void ActiveChange(TPLPlate, TPLPlate, void*) { ++gActiveChanges; }
char* ShortName(TPLPlate, const char* path, void*)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    auto* copy = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(std::strlen(name)) + 1));
    std::strcpy(copy, name);
    return copy;
}

TEST_F(ChoiceTest, AFileSelectAsksTheHostToChooseUnlessItIsReadOnly)
{
    gBegins = gEnds = gActiveChanges = 0;
    gAnswer = 1;
    const TPLPlate select = Make(6, {0, 0, 120, 20});
    TPLPlate_Activate(select);
    EXPECT_FALSE(TPLFileSelect_IsActive(select));  // no hook: it stays idle

    TPWSGlobalContext_SetBeginFileSelectProc(&fGlobal, Begin, nullptr);
    TPWSGlobalContext_SetEndFileSelectProc(&fGlobal, End, nullptr);
    TPWSGlobalContext_SetEnterControlNotify(&fGlobal, ActiveChange, nullptr);
    TPLPlate_Activate(select);
    EXPECT_TRUE(TPLFileSelect_IsActive(select));
    EXPECT_EQ(gActiveChanges, 1);
    gAnswer = 0;
    TPLPlate_EndEditing(select);
    EXPECT_TRUE(TPLFileSelect_IsActive(select));  // the host did not end it
    (void)TPLPlate_Focus(select);
    (void)TPLPlate_Unfocus(select);  // blur ends it whatever the host answers
    EXPECT_FALSE(TPLFileSelect_IsActive(select));
    EXPECT_EQ(gEnds, 2);
    EXPECT_EQ(gActiveChanges, 2);

    TPWSAttribute readOnly{PWS_ATTR_READONLY, {1}};
    EXPECT_EQ(TPLPlate_SetProperty(select, &readOnly), 1);
    gAnswer = 1;
    TPLPlate_Activate(select);
    TPLPlate_EndEditing(select);
    EXPECT_FALSE(TPLFileSelect_IsActive(select));
    EXPECT_EQ(gBegins, 1);
    EXPECT_EQ(gEnds, 2);
    TPWSGlobalContext_SetBeginFileSelectProc(&fGlobal, nullptr, nullptr);
    TPWSGlobalContext_SetEndFileSelectProc(&fGlobal, nullptr, nullptr);
    TPWSGlobalContext_SetEnterControlNotify(&fGlobal, nullptr, nullptr);
}

TEST_F(ChoiceTest, AFileSelectLaysItsFieldAndButtonSideBySide)
{
    const TPLPlate select = Make(6, {10, 20, 120, 20});
    const TPLFileSelect f = TPLPlate_ReadExtension<TPLFileSelect>(select);
    int32_t bw = 0, bh = 0;
    TPLButton_GetSize(f.fButton, &bw, &bh);
    EXPECT_EQ(bw, 6 * 6 + 8);  // "select" and the button's insets
    EXPECT_STREQ(static_cast<const char*>(tova_std_vhandle_lock(TPLButton_GetLabel(f.fButton))), "select");
    tova_std_vhandle_unlock(TPLButton_GetLabel(f.fButton));
    TRect field, button, own;
    TPLPlate_GetBounds(f.fText, &field);
    TPLPlate_GetBounds(f.fButton, &button);
    TPLPlate_GetBounds(select, &own);
    EXPECT_EQ(std::vector<int32_t>({field.fX, field.fWidth, button.fX, button.fWidth}),
              std::vector<int32_t>({10, 120 - bw, 10 + 120 - bw, bw}));
    EXPECT_EQ(std::vector<int32_t>({own.fX, own.fY, own.fWidth, own.fHeight}), std::vector<int32_t>({10, 20, 120, 20}));

    // Narrower than the button: only the button, squeezed.
    TPLPlate_Resize(select, 30, 20);
    TPLPlate_GetBounds(f.fText, &field);
    TPLPlate_GetBounds(f.fButton, &button);
    EXPECT_EQ(field.fWidth, 0);
    EXPECT_EQ(button.fWidth, 30);
    EXPECT_EQ(button.fX, 10);

    // Right to left the button comes first.
    TPLPlate_SetLayoutFlags(select, PLATE_LAYOUT_MIRRORED);
    TPLPlate_Resize(select, 120, 20);
    TPLPlate_Move(select, 10, 20);
    TPLPlate_GetBounds(f.fText, &field);
    TPLPlate_GetBounds(f.fButton, &button);
    EXPECT_EQ(button.fX, 10);
    EXPECT_EQ(field.fX, 10 + bw);

    // The measure is the field's and the button's side by side.
    TPWSControlDesc request{};
    request.fOwnerPane = fRoot;
    request.fFont = Font();
    TPWSAttribute measure{PWS_ATTR_MEASURE, {reinterpret_cast<intptr_t>(&request)}};
    TPWSAttribute fieldMeasure = measure;
    ASSERT_EQ(TPLPlate_GetProperty(f.fText, &fieldMeasure), 1);
    ASSERT_EQ(TPLPlate_GetProperty(select, &measure), 1);
    int32_t mw = 0, mh = 0;
    TPLButton_MeasureRequest(f.fButton, &request, &mw, &mh);
    EXPECT_EQ(measure.fValue[1], fieldMeasure.fValue[1] + mw);

    // A page's size at the largest number gives the largest width, not a wrapped one.
    request.fSize = INT32_MAX;
    ASSERT_EQ(TPLPlate_GetProperty(select, &measure), 1);
    EXPECT_EQ(measure.fValue[1], INT32_MAX);
}

TEST_F(ChoiceTest, AFocusedFileSelectDrawsEachChildFocusedAndKeepsTheFocus)
{
    const TPLPlate select = Make(6, {0, 0, 120, 20});
    const TPLFileSelect f = TPLPlate_ReadExtension<TPLFileSelect>(select);
    auto labelColor = [&] {
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, DC(), select);
        const auto texts = gRecorder.Slot(kAWSSlot_DrawText);
        return texts.empty() ? 0xFF000000u : texts.back()->fColor;
    };
    // Shift_JIS labels ask for their pictograms in their own colours.
    EXPECT_EQ(labelColor(), kAWSColor_Pictograms | 0x000000u);
    (void)TPLPlate_Focus(select);
    EXPECT_EQ(labelColor(), kAWSColor_Pictograms | 0xFFFFFFu);  // the button's focused label
    EXPECT_EQ(fPL->fFocusedCompo, select);
    TPWSAttribute size{PWS_ATTR_SIZE, {90, 24}};
    EXPECT_EQ(TPLPlate_SetProperty(select, &size), 1);
    TRect own;
    TPLPlate_GetBounds(select, &own);
    EXPECT_EQ(own.fWidth, 90);
    EXPECT_EQ(own.fHeight, 24);
    TRect button;
    TPLPlate_GetBounds(f.fButton, &button);
    EXPECT_EQ(button.fHeight, 24);

    // Squeezed to the button alone, the button still draws.
    TPLPlate_Resize(select, 20, 24);
    EXPECT_NE(labelColor(), 0xFF000000u);
}

TEST_F(ChoiceTest, AFileSelectMadeWithAPathShowsTheHostsNameForIt)
{
    TPWSGlobalContext_SetSelectFileProc(&fGlobal, ShortName, nullptr);
    TPWSControlDesc desc{};
    desc.fKind = 6;
    desc.fOwnerPane = fRoot;
    desc.fPix = 0x400;
    desc.fValue = "/data/notes.txt";
    desc.fValueLength = -1;
    desc.fForeColor = desc.fBackColor = kPL_NoColor;
    const TPLPlate select = MadeControl(desc);
    ASSERT_TRUE(select);
    const TString shown = TPLFileSelect_GetDisplayText(select);
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::string(static_cast<const char*>(tova_std_vhandle_lock(shown)), TString_Length(shown)), "notes.txt");
    tova_std_vhandle_unlock(shown);
    TPWSGlobalContext_SetSelectFileProc(&fGlobal, nullptr, nullptr);
}

TEST_F(ChoiceTest, AFileSelectKeepsItsPathAndShowsTheHostsNameForIt)
{
    const TPLPlate select = Make(6, {0, 0, 120, 20});
    TPWSGlobalContext_SetSelectFileProc(&fGlobal, ShortName, nullptr);
    // A text attribute set reads back as a copy the caller frees.
    auto setAndRead = [&](int32_t code, const char* text) {
        SCOPED_TRACE(text);
        TPWSAttribute set{code, {reinterpret_cast<intptr_t>(text)}};
        EXPECT_EQ(TPLPlate_SetProperty(select, &set), 1);
        TPWSAttribute got{code, {0}};
        ASSERT_EQ(TPLPlate_GetProperty(select, &got), 1);
        EXPECT_STREQ(reinterpret_cast<char*>(got.fValue[0]), text);
        tova_std_memory_free(reinterpret_cast<char*>(got.fValue[0]));
    };
    ASSERT_NO_FATAL_FAILURE(setAndRead(PWS_ATTR_PATH, "/data/photo.jpg"));
    TPWSAttribute shown{PWS_ATTR_VALUE, {0}};
    ASSERT_EQ(TPLPlate_GetProperty(select, &shown), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(shown.fValue[0]), "/data/photo.jpg");  // no display text was taken
    tova_std_memory_free(reinterpret_cast<char*>(shown.fValue[0]));

    ASSERT_NO_FATAL_FAILURE(setAndRead(PWS_ATTR_SECOND_TEXT, "image/jpeg"));

    TPWSAttribute colors{PWS_ATTR_COLORS, {0, 0xFFFFFF}};
    EXPECT_EQ(TPLPlate_SetProperty(select, &colors), 0);  // handed to the field, reported as not handled
    {
        TovaExpectAsserts reported;
        TPWSAttribute value{PWS_ATTR_VALUE, {reinterpret_cast<intptr_t>("x")}};
        EXPECT_EQ(TPLPlate_SetProperty(select, &value), 0);
        EXPECT_TRUE(reported.Saw("tova_false"));
    }
    TPWSGlobalContext_SetSelectFileProc(&fGlobal, nullptr, nullptr);
}

}  // namespace
