// Buttons, list boxes and combo boxes: clicks, keys, selections, owner-draw and its reflection.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;
namespace vk = ui::vk;
namespace bs = ui::bs;

// What is done to the button; the switch in the test turns each value into messages.
enum class Act { Click, ClickTwice, Space, BmClick, PressAndLeave, Disabled };

// check is the mark read back after the action, and clicks is the number of notifications the
// parent must have logged.
struct ButtonCase {
    const char* name;
    uint32_t style;
    Act act;
    plat::LResult check;
    size_t clicks;
};

// The automatic styles change their own mark, while the plain ones only notify and leave the mark
// as it was. Clicking an automatic check box twice ends unchecked but still counts two clicks.
const ButtonCase kButtonCases[] = {
    {"PushClicks", bs::PushButton, Act::Click, ui::kUnchecked, 1},
    {"PushSpaceClicks", bs::PushButton, Act::Space, ui::kUnchecked, 1},
    {"PushLeftBeforeReleaseDoesNotClick", bs::PushButton, Act::PressAndLeave, ui::kUnchecked, 0},
    {"AutoCheckToggles", bs::AutoCheckBox, Act::Click, ui::kChecked, 1},
    {"AutoCheckTwiceClears", bs::AutoCheckBox, Act::ClickTwice, ui::kUnchecked, 2},
    {"AutoCheckBySpace", bs::AutoCheckBox, Act::Space, ui::kChecked, 1},
    {"PlainCheckLeavesMarkToOwner", bs::CheckBox, Act::Click, ui::kUnchecked, 1},
    {"AutoRadioChecks", bs::AutoRadioButton, Act::BmClick, ui::kChecked, 1},
    {"PlainRadioLeavesMarkToOwner", bs::RadioButton, Act::Click, ui::kUnchecked, 1},
    {"DisabledTakesNoClick", bs::AutoCheckBox, Act::Disabled, ui::kUnchecked, 0},
    {"BitmapClicks", bs::PushButton | bs::Bitmap, Act::Click, ui::kUnchecked, 1},
};

class ButtonTest : public UiTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, ActionGivesCheckAndClicks)
{
    const ButtonCase& c = GetParam();
    const auto button = make(ui::kButtonClass, c.style, {10, 10, 110, 34}, "Go", 5);
    switch (c.act) {
    case Act::Click: click(button, 5, 5); break;
    case Act::ClickTwice: click(button, 5, 5); click(button, 5, 5); break;
    case Act::Space: ui::FocusSet(button); key(button, vk::Space); break;
    case Act::BmClick: send(button, ui::msg::BmClick); break;
    // The button is 100 wide, so x = 300 lies outside it. The pushed state must drop as soon as
    // the mouse leaves, and the release out there must not count as a click.
    case Act::PressAndLeave:
        send(button, plat::msg::LButtonDown, 1, plat::MakeLParam(5, 5));
        EXPECT_EQ(send(button, ui::msg::BmGetState) & ui::kPushed, ui::kPushed);
        send(button, plat::msg::MouseMove, 1, plat::MakeLParam(300, 5));
        EXPECT_EQ(send(button, ui::msg::BmGetState) & ui::kPushed, 0);
        send(button, plat::msg::LButtonUp, 0, plat::MakeLParam(300, 5));
        break;
    // Both ways in are tried, the mouse and the BmClick message, and neither may set the mark or
    // notify.
    case Act::Disabled:
        ui::WindowEnable(button, false);
        click(button, 5, 5);
        send(button, ui::msg::BmClick);
        break;
    }
    EXPECT_EQ(send(button, ui::msg::BmGetCheck), c.check);
    EXPECT_EQ(Log().notes.size(), c.clicks);
    // The count is checked first, because this loop passes without a look when nothing was logged.
    // The 5 is the control id given at creation.
    for (const Note& n : Log().notes)
        EXPECT_EQ(n, (Note{5, ui::bn::Clicked}));
    // Holds after each action, also when the release came outside: a capture left behind would
    // keep taking the mouse from other windows.
    EXPECT_EQ(ui::CaptureGet(), plat::kNoWindow);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, ButtonTest, ::testing::ValuesIn(kButtonCases),
                         [](const auto& row) { return std::string(row.param.name); });

class ControlTest : public UiTest {};

// The ampersand marks a button's access key: it is not drawn, and "&&" draws one.
TEST_F(ControlTest, ButtonCaptionsAreDrawnWithoutTheirAccessKeyMarks)
{
    // Each marked caption is compared with a plain one. "R&&D" must show "R&D", so it has to
    // differ from "RD"; that row also proves that the comparison can see a difference at all.
    const struct {
        const char* marked;
        const char* other;
        bool same;
    } captions[] = {{"&Save", "Save", true}, {"C&lear", "Clear", true}, {"R&&D", "RD", false}};
    for (const uint32_t style : {bs::PushButton, bs::AutoCheckBox}) {
        for (const auto& c : captions) {
            SCOPED_TRACE(std::string(c.marked) + (style == bs::PushButton ? " push" : " check"));
            const auto marked = make(ui::kButtonClass, style, {0, 0, 120, 24}, c.marked, 1);
            const auto shown = make(ui::kButtonClass, style, {0, 30, 120, 54}, c.other, 2);
            // Lets pending painting finish before the pixels are read.
            plat::LoopRunUntilIdle(100);
            const plat::gfx::Surface* a = plat::gfx::WindowSurface(marked);
            const plat::gfx::Surface* b = plat::gfx::WindowSurface(shown);
            ASSERT_TRUE(a && b);
            // Pixels are addressed from each window's own corner on its surface, so the two
            // buttons can be compared although one sits 30 pixels lower.
            const plat::Rect ra = plat::gfx::WindowSurfaceRect(marked), rb = plat::gfx::WindowSurfaceRect(shown);
            int32_t differing = 0;
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 120; ++x)
                    differing += a->pixel(ra.left + x, ra.top + y) != b->pixel(rb.left + x, rb.top + y);
            EXPECT_EQ(differing == 0, c.same) << differing << " pixels differ from " << c.other;
            // The next round puts its buttons at the same places with the same ids, so this pair
            // has to go first.
            plat::WindowDestroy(marked);
            plat::WindowDestroy(shown);
        }
    }
}

TEST_F(ControlTest, AutoRadioTakesTheMarkFromItsSiblings)
{
    const auto a = make(ui::kButtonClass, bs::AutoRadioButton, {10, 10, 110, 30}, "A", 1);
    const auto b = make(ui::kButtonClass, bs::AutoRadioButton, {10, 40, 110, 60}, "B", 2);
    click(a, 3, 3);
    click(b, 3, 3);
    // Clicking B must clear A without any message from the parent, which is what sets the
    // automatic style apart from the plain one.
    EXPECT_EQ(send(a, ui::msg::BmGetCheck), ui::kUnchecked);
    EXPECT_EQ(send(b, ui::msg::BmGetCheck), ui::kChecked);
}

TEST_F(ControlTest, SingleListPicksByMouseAndKeys)
{
    const auto list = make(ui::kListBoxClass, ui::lbs::Notify | ui::lbs::HasStrings, {10, 10, 150, 110}, "", 9);
    for (const char* s : {"zero", "one", "two", "three"})
        send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(s));
    // The row height is asked for, since it is not fixed by the test. 2 * h + 2 is then two pixels
    // into the third row, index 2.
    const int32_t h = static_cast<int32_t>(send(list, ui::msg::LbGetItemHeight));
    click(list, 5, 2 * h + 2);
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), 2);
    EXPECT_EQ(ui::FocusGet(), list);
    key(list, vk::Down);
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), 3);
    // The selection stops at the end and does not wrap to the top.
    key(list, vk::Down);
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), 3) << "the last item stays";
    key(list, vk::Home);
    std::string text;
    // The text is written into the std::string that the last parameter points to, and the result
    // is its length, 4 for "zero".
    EXPECT_EQ(send(list, ui::msg::LbGetText, static_cast<plat::WParam>(send(list, ui::msg::LbGetCurSel)),
                   reinterpret_cast<plat::LParam>(&text)),
              4);
    EXPECT_EQ(text, "zero");
    const size_t changes = std::count(Log().notes.begin(), Log().notes.end(), Note{9, ui::lbn::SelChange});
    EXPECT_EQ(changes, 3u) << "click, Down and Home changed it; the second Down did not";
}

TEST_F(ControlTest, MultiListTogglesByClickAndSpace)
{
    const auto list = make(ui::kListBoxClass, ui::lbs::MultipleSel | ui::lbs::HasStrings, {10, 10, 150, 110});
    for (const char* s : {"a", "b", "c"})
        send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(s));
    const int32_t h = static_cast<int32_t>(send(list, ui::msg::LbGetItemHeight));
    // Item 1 goes on, item 2 goes on, item 1 goes off again and keeps the caret. Up then moves the
    // caret to item 0 without selecting it, and Space switches that item on, which leaves items 0
    // and 2.
    click(list, 5, h + 2);
    click(list, 5, 2 * h + 2);
    click(list, 5, h + 2);
    key(list, vk::Up);
    key(list, vk::Space);
    EXPECT_EQ(send(list, ui::msg::LbGetSel, 0), 1);
    EXPECT_EQ(send(list, ui::msg::LbGetSel, 1), 0);
    EXPECT_EQ(send(list, ui::msg::LbGetSel, 2), 1);
    EXPECT_EQ(send(list, ui::msg::LbGetSelCount), 2);
}

TEST_F(ControlTest, TheAnchorIsSetApartFromTheCaret)
{
    const auto list = make(ui::kListBoxClass, ui::lbs::MultipleSel | ui::lbs::HasStrings, {10, 10, 150, 110});
    for (const char* s : {"a", "b", "c"})
        send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(s));
    // Setting the anchor must leave the caret at 0. With three items, index 3 is one past the end:
    // it is refused and the anchor stays at 2.
    EXPECT_EQ(send(list, ui::msg::LbSetAnchorIndex, 2), 0);
    EXPECT_EQ(send(list, ui::msg::LbGetAnchorIndex), 2);
    EXPECT_EQ(send(list, ui::msg::LbGetCaretIndex), 0);
    EXPECT_EQ(send(list, ui::msg::LbSetAnchorIndex, 3), ui::kListError);
    EXPECT_EQ(send(list, ui::msg::LbGetAnchorIndex), 2);
}

// A derived list box draws its own items: the parent reflects DrawItem back.
std::vector<int32_t> gReflected;
// The list's own procedure, kept while DerivedList stands in for it. DerivedList passes other
// messages on through this pointer.
plat::WindowProcedure gListBase = nullptr;
// Takes only the reflected DrawItem, records which item it was for and returns 1 as handled. The
// rest goes to the list's own procedure, so keys, focus and items keep working.
plat::LResult DerivedList(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    if (m == ui::msg::Reflect + ui::msg::DrawItem) {
        gReflected.push_back(reinterpret_cast<const ui::DrawItemInfo*>(lp)->item);
        return 1;
    }
    return gListBase(w, m, wp, lp);
}

TEST_F(ControlTest, OwnerDrawIsMeasuredAndReflected)
{
    // Set before the list is made, because a list of fixed row height asks for its measure during
    // creation, once and before it has items.
    Log().reflect = true;
    Log().measureHeight = 20;
    const auto list = make(ui::kListBoxClass, ui::lbs::OwnerDrawFixed | ui::lbs::HasStrings, {10, 10, 150, 110}, "", 3);
    ASSERT_EQ(Log().measures.size(), 1u);
    EXPECT_EQ(send(list, ui::msg::LbGetItemHeight), 20);
    // Anything recorded earlier is dropped, so that the next check sees only what taking the focus
    // has drawn.
    gReflected.clear();
    gListBase = plat::WindowSetProcedure(list, DerivedList);
    ui::FocusSet(list);
    EXPECT_EQ(gReflected, (std::vector<int32_t>{-1})) << "an empty focused list draws its focus line";
    send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>("x"));
    send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>("y"));
    // Adding the items may draw as well, so the record is emptied again. Invalidate must then draw
    // both items before it returns, as no message loop runs before the check.
    gReflected.clear();
    ui::Invalidate(list);
    EXPECT_EQ(gReflected, (std::vector<int32_t>{0, 1}));
    // The parent logs the same requests that it reflects, so its log shows the kind and control id
    // that the list filled in.
    EXPECT_EQ(Log().draws.back().kind, ui::ItemKind::ListBox);
    EXPECT_EQ(Log().draws.back().controlId, 3u);
    // Searched from the back to find the latest drawing of item 0, since older entries may carry
    // another state.
    const auto first = std::find_if(Log().draws.rbegin(), Log().draws.rend(), [](const auto& d) { return d.item == 0; });
    ASSERT_NE(first, Log().draws.rend());
    EXPECT_TRUE(first->state & ui::ods::Focus) << "the caret item of a focused list";
}

TEST_F(ControlTest, ComboDropsPicksAndCancels)
{
    const auto combo = make(ui::kComboBoxClass, ui::cbs::DropDownList | ui::cbs::HasStrings, {10, 10, 150, 200}, "", 4);
    for (const char* s : {"red", "green", "blue"})
        send(combo, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(s));
    // An index of -1 asks for the height of the selection field, while 0 and up ask for that of an
    // item in the list.
    const int32_t field = static_cast<int32_t>(send(combo, ui::msg::CbGetItemHeight, static_cast<plat::WParam>(-1)));
    // The 190 pixels asked for at creation are not the height of the closed window; it follows the
    // field's height.
    EXPECT_EQ(plat::WindowGetRect(combo).height(), field + 6) << "the window is the selection field";

    // Keys: Down picks the next item at once while closed.
    ui::FocusSet(combo);
    // Nothing was selected before, so the first Down lands on item 0.
    key(combo, vk::Down);
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 0);

    // Open by a click, move by keys, accept by Enter.
    click(combo, 5, 5);
    ASSERT_EQ(send(combo, ui::msg::CbGetDroppedState), 1);
    // Two steps from item 0 reach item 2, but CbGetCurSel stays at 0 until Enter accepts the move.
    key(combo, vk::Down);
    key(combo, vk::Down);
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 0) << "moving in the open list does not select yet";
    key(combo, vk::Return);
    EXPECT_EQ(send(combo, ui::msg::CbGetDroppedState), 0);
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 2);

    // Escape closes without a change.
    key(combo, vk::F4);
    key(combo, vk::Up);
    key(combo, vk::Escape);
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 2);

    // A click on an item of the open list picks it.
    click(combo, 5, 5);
    // The open list is a window of its own, found by its class, and it is gone again once an item
    // is picked.
    const auto items = plat::WindowFind(ui::kComboListClass, "");
    ASSERT_NE(items, plat::kNoWindow);
    const int32_t h = static_cast<int32_t>(send(combo, ui::msg::CbGetItemHeight, 0));
    // The height 1 + h + 2 falls in the second row, index 1. The move and the release alone pick
    // the item, without a press on the list.
    send(items, plat::msg::MouseMove, 0, plat::MakeLParam(5, 1 + h + 2));
    send(items, plat::msg::LButtonUp, 0, plat::MakeLParam(5, 1 + h + 2));
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 1);
    EXPECT_FALSE(plat::WindowExists(items));

    // The press that opens the list is released over the field, which the
    // list's capture sees above it: the list stays open for a pick.
    send(combo, plat::msg::LButtonDown, 1, plat::MakeLParam(5, 5));
    const auto opened = plat::WindowFind(ui::kComboListClass, "");
    ASSERT_NE(opened, plat::kNoWindow);
    send(opened, plat::msg::LButtonUp, 0, plat::MakeLParam(5, -10));
    EXPECT_EQ(send(combo, ui::msg::CbGetDroppedState), 1) << "released off the list";
    send(opened, plat::msg::LButtonDown, 1, plat::MakeLParam(5, -10));
    EXPECT_EQ(send(combo, ui::msg::CbGetDroppedState), 0) << "a second press off the list closes it";
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 1);

    // A pick from the open list reports CloseUp before SelChange, both for Enter and for the
    // mouse. Closing by Escape or by a press off the list reports CloseUp alone, and the Down on
    // the closed box gives SelChange alone.
    const std::vector<Note> expected = {
        {4, ui::cbn::SetFocus}, {4, ui::cbn::SelChange}, {4, ui::cbn::DropDown}, {4, ui::cbn::CloseUp},
        {4, ui::cbn::SelChange}, {4, ui::cbn::DropDown}, {4, ui::cbn::CloseUp},  {4, ui::cbn::DropDown},
        {4, ui::cbn::CloseUp},  {4, ui::cbn::SelChange}, {4, ui::cbn::DropDown}, {4, ui::cbn::CloseUp},
    };
    EXPECT_EQ(Log().notes, expected);
}

// A box with an edit field: typed text and picks from the list are both its
// text, the arrows and F4 in the field work the list, the field's news are
// the box's.
TEST_F(ControlTest, EditableComboTakesTypedTextAndPicks)
{
    const auto combo = make(ui::kComboBoxClass, ui::cbs::DropDown | ui::cbs::HasStrings, {10, 10, 150, 200}, "", 4);
    for (const char* s : {"http://a.test/", "http://b.test/"})
        send(combo, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(s));
    const auto field = plat::WindowFind(ui::kEditClass, "");
    ASSERT_NE(field, plat::kNoWindow);
    EXPECT_EQ(plat::WindowParent(field), combo);
    EXPECT_EQ(send(combo, ui::msg::CbLimitText, 12), 1);

    ui::FocusSet(combo);
    EXPECT_EQ(ui::FocusGet(), field) << "the field takes the keys";
    // Of the 18 characters typed, the first 12 are kept. The result matches no item, so the box
    // has no selection.
    type(combo, "http://c.test/long");  // keys given to the box reach its field
    EXPECT_EQ(plat::WindowGetText(combo), "http://c.tes") << "typed, within the limit";
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), -1);

    key(field, vk::Down);  // closed: the next item at once
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 0);
    EXPECT_EQ(plat::WindowGetText(combo), "http://a.test/");
    EXPECT_EQ(plat::WindowGetText(field), "http://a.test/");
    // F4 and Down go to the field but must work the list: from item 0 Down moves to item 1, and
    // Enter takes its text into the field.
    key(field, vk::F4);
    ASSERT_EQ(send(combo, ui::msg::CbGetDroppedState), 1);
    key(field, vk::Down);
    key(field, vk::Return);
    EXPECT_EQ(send(combo, ui::msg::CbGetDroppedState), 0);
    EXPECT_EQ(plat::WindowGetText(combo), "http://b.test/");
    key(field, vk::Up);
    EXPECT_EQ(plat::WindowGetText(combo), "http://a.test/");

    // The box is 140 wide, so x = 130 is on the arrow at its right end.
    click(combo, 130, 5);  // the arrow: the field keeps the focus
    EXPECT_EQ(send(combo, ui::msg::CbGetDroppedState), 1);
    EXPECT_EQ(ui::FocusGet(), field);
    key(field, vk::Escape);
    EXPECT_EQ(send(combo, ui::msg::CbGetDroppedState), 0);
    // Keys the list does not take edit the field.
    key(combo, vk::Home);
    // Home puts the caret before the text and clears any selection, so Delete takes just the first
    // "h".
    key(combo, vk::Delete);
    EXPECT_EQ(plat::WindowGetText(combo), "ttp://a.test/");

    ui::ControlSetText(combo, "http://d.test/");
    EXPECT_EQ(plat::WindowGetText(field), "http://d.test/") << "the box's text is shown in its field";
    // Drawn again, the box leaves its field's text on top.
    ui::Invalidate(combo);
    {
        const plat::gfx::Surface* shown = plat::gfx::WindowSurface(field);
        const plat::Rect at = plat::gfx::WindowSurfaceRect(field);
        const auto ground = plat::gfx::RgbFromColorRef(ui::SystemColor(ui::SysColor::Window));
        bool inked = false;
        // A missing surface ends the loop at once and leaves inked false, so the check fails
        // without a null pointer being used. One pixel that differs from the window colour is
        // enough to show that the field was not painted over.
        for (int32_t y = at.top; shown && y < at.bottom; ++y)
            for (int32_t x = at.left; x < at.right; ++x)
                inked = inked || shown->pixel(x, y) != ground;
        EXPECT_TRUE(inked) << "the field's text shows over the box";
    }
    // Clearing the box drops its items and also the text in its field.
    send(combo, ui::msg::CbResetContent);
    EXPECT_EQ(send(combo, ui::msg::CbGetCount), 0);
    EXPECT_EQ(plat::WindowGetText(combo), "");
    // The focus is taken away before the box is disabled, so the KillFocus expected at the end
    // comes from this call.
    ui::FocusSet(plat::kNoWindow);
    ui::WindowEnable(combo, false);
    EXPECT_FALSE(ui::WindowIsEnabled(field)) << "a disabled box takes no typing";
    ui::WindowEnable(combo, true);
    EXPECT_TRUE(ui::WindowIsEnabled(field));

    std::vector<Note> expected = {{4, ui::cbn::SetFocus}};
    // One EditChange for each of the 12 characters accepted; the 6 refused by the limit give none.
    for (int i = 0; i < 12; ++i)
        expected.push_back({4, ui::cbn::EditChange});
    // A pick changes the field's text but reports SelChange, not EditChange. The one late
    // EditChange comes from Delete. ControlSetText and CbResetContent add nothing to the log.
    for (const Note& n : std::vector<Note>{{4, ui::cbn::SelChange}, {4, ui::cbn::DropDown}, {4, ui::cbn::CloseUp},
                                           {4, ui::cbn::SelChange}, {4, ui::cbn::SelChange}, {4, ui::cbn::DropDown},
                                           {4, ui::cbn::CloseUp}, {4, ui::cbn::EditChange}, {4, ui::cbn::KillFocus}})
        expected.push_back(n);
    EXPECT_EQ(Log().notes, expected);
}

TEST_F(ControlTest, VariableComboMeasuresEachItemAndItsField)
{
    // Has to be set before the box is made, because the field is measured then, and each item when
    // it is added.
    Log().measureHeight = 30;
    const auto combo = make(ui::kComboBoxClass,
                            ui::cbs::DropDownList | ui::cbs::OwnerDrawVariable | ui::cbs::HasStrings,
                            {10, 10, 150, 200}, "", 6);
    send(combo, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>("long item"));
    // The value must turn up as itemData in the drawing below, which shows that the item's data
    // reaches the parent along with the request.
    send(combo, ui::msg::CbSetItemData, 0, 77);
    ASSERT_EQ(Log().measures.size(), 2u);
    EXPECT_EQ(Log().measures[0].item, -1) << "the selection field first";
    EXPECT_EQ(Log().measures[1].item, 0);
    EXPECT_EQ(send(combo, ui::msg::CbGetItemHeight, 0), 30);
    // Selecting the item draws it into the field at once. ComboBoxEdit in the state marks a
    // drawing for the field and not for the list.
    send(combo, ui::msg::CbSetCurSel, 0);
    ASSERT_FALSE(Log().draws.empty());
    EXPECT_EQ(Log().draws.back().kind, ui::ItemKind::ComboBox);
    EXPECT_TRUE(Log().draws.back().state & ui::ods::ComboBoxEdit);
    EXPECT_EQ(Log().draws.back().itemData, 77u);

    // The list draws its items as soon as it is open.
    Log().draws.clear();
    send(combo, ui::msg::CbShowDropDown, 1);
    EXPECT_TRUE(std::any_of(Log().draws.begin(), Log().draws.end(), [](const ui::DrawItemInfo& d) {
        return d.item == 0 && !(d.state & ui::ods::ComboBoxEdit);
    })) << "an item of the open list";
}

}  // namespace

namespace {

// A list box and an edit box with a plain border draw it one pixel wide in
// the window text colour along all four sides, and nothing of it inside.
TEST_F(UiTest, ABorderedListOrEditIsFramedOnePixelWideOnAllFourSides)
{
    for (const std::string_view cls : {ui::kListBoxClass, ui::kEditClass}) {
        SCOPED_TRACE(cls);
        // Made without text or items, so that nothing but the frame should be drawn in the text
        // colour.
        const plat::WindowHandle w = make(cls, ui::ws::Border, {0, 0, 40, 30}, "");
        ASSERT_NE(w, plat::kNoWindow);
        plat::LoopRunUntilIdle(100);
        ASSERT_NE(plat::gfx::WindowSurface(w), nullptr);
        const auto at = [w](int32_t x, int32_t y) { return ShownPixel(w, x, y); };
        const plat::gfx::Rgb ink = plat::gfx::RgbFromColorRef(ui::SystemColor(ui::SysColor::WindowText));
        // The four corners and the middle of each side of the 40 by 30 window, whose last column
        // is 39 and last row 29.
        for (const auto& [x, y] : {std::pair{0, 0}, {20, 0}, {39, 0}, {0, 15}, {39, 15}, {0, 29}, {20, 29}, {39, 29}})
            EXPECT_EQ(at(x, y), ink) << x << "," << y;
        // These points lie one pixel inside the frame, so a border two pixels wide would be caught
        // here.
        for (const auto& [x, y] : {std::pair{1, 1}, {20, 1}, {38, 15}, {20, 28}})
            EXPECT_NE(at(x, y), ink) << x << "," << y;
        plat::WindowDestroy(w);
    }
}

}  // namespace
