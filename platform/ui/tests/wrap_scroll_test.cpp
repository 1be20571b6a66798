// Multi-line edits wrap their words; the scroll bars of edits and lists page when clicked; thumbs travel their track.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;
using WrapScrollTest = UiTest;

// Checks line wrapping, scroll bars, thumb dragging and the wheel on real controls, plus the
// arithmetic that maps a thumb's offset to a value. Most tests find a bar from the client
// rectangle, send mouse messages to points on it, and then ask how far the rows have moved: by top
// index for a list, by the first character's y for an edit, by picking the top row for an open
// drop-down list. Steps within a test depend on the scroll position the earlier ones left. This
// first test sizes each edit to a text that just fits and checks where the second line begins.
TEST_F(WrapScrollTest, AMultiLineEditWrapsAtTheLastBlankThatFits)
{
    struct Row {
        const char* name;
        uint32_t style;
        std::string text;
        std::string fits;  // the widest text that fits on one line
        int32_t lines;
        size_t secondLineStart;  // the byte the second line starts with (0: no second line)
    };
    // In "hello world" the last blank that fits is byte 5, so the next line starts at 6.
    // "abcdefghij" has no blank and breaks after the five characters that fit. In the double-byte
    // row, "a" is byte 0 and the characters start at 1 and 3; in "a\r\nb" the "b" is byte 3,
    // behind the two bytes of the line break.
    const Row rows[] = {
        {"wraps after the blank", ui::es::Multiline, "hello world", "hello wor", 2, 6},
        {"does not wrap while it scrolls sideways", ui::es::Multiline | ui::es::AutoHScroll, "hello world",
         "hello wor", 1, 0},
        {"a word wider than the line breaks between characters", ui::es::Multiline, "abcdefghij", "abcde", 2, 5},
        {"a double-byte character is never split", ui::es::Multiline, "a\x82\xA0\x82\xA0", "a\x82\xA0", 2, 3},
        {"hard line breaks stay", ui::es::Multiline, "a\r\nb", "abc", 2, 3},
        {"a single-line edit never wraps", 0, "hello world", "hello", 1, 0},
    };
    for (const Row& row : rows) {
        // The width is measured in the controls' font instead of being a fixed number of dots, so
        // the expected breaks do not depend on how wide that font's letters are.
        const int32_t width = ui::TextWidth(ui::ControlFont(plat::kNoWindow), row.fits) + 2;
        auto w = make(ui::kEditClass, row.style, {0, 0, width, 80});
        ASSERT_NE(w, plat::kNoWindow) << row.name;
        ui::ControlSetText(w, row.text);
        EXPECT_EQ(send(w, ui::msg::EmGetLineCount), row.lines) << row.name;
        if (row.secondLineStart) {
            // The position comes packed with y in the high 16 bits. Only y is compared, as a new
            // line starts further down whatever its x. Nothing is scrolled here, so neither value
            // is negative.
            const auto first = static_cast<uint32_t>(send(w, ui::msg::EmPosFromChar, 0));
            const auto second = static_cast<uint32_t>(send(w, ui::msg::EmPosFromChar, row.secondLineStart));
            EXPECT_GT(second >> 16, first >> 16) << row.name << ": the byte begins the next line";
        }
        plat::WindowDestroy(w);
    }
}

// With the rows at the start, the thumb is at the top of its bar, so a click near the bottom falls
// below it and pages down. The thumb then no longer covers the top dot, and a click there pages
// back up.
TEST_F(WrapScrollTest, ClicksOnTheBarPageTheListAndTheEdit)
{
    auto list = make(ui::kListBoxClass, ui::lbs::HasStrings | ui::ws::VScroll, {0, 0, 100, 84});
    // The temporary string lives until the end of this statement, which covers the send; its
    // pointer must not be used later.
    for (int i = 0; i < 20; ++i)
        send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(std::to_string(i).c_str()));
    const plat::Rect client = plat::WindowClientRect(list);
    // The middle column of the bar, which lies along the right edge inside the client area.
    const int32_t barX = client.right - ui::kVScrollWidth / 2;
    EXPECT_EQ(send(list, ui::msg::LbGetTopIndex), 0);
    click(list, barX, client.bottom - 2);
    const auto page = send(list, ui::msg::LbGetTopIndex);
    EXPECT_GT(page, 0) << "below the thumb: a page down";
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), ui::kListError) << "a bar click picks nothing";
    click(list, barX, client.top + 1);
    EXPECT_EQ(send(list, ui::msg::LbGetTopIndex), 0) << "above the thumb: a page up";

    auto edit = make(ui::kEditClass, ui::es::Multiline | ui::ws::VScroll, {0, 0, 120, 60});
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += std::to_string(i) + "\r\n";
    ui::ControlSetText(edit, text);
    // Scrolled text has a negative y, so the high 16 bits are read as signed: -30 comes as 0xFFE2,
    // which unsigned would be 65506 and make the comparisons below fail.
    const auto top = [&] { return static_cast<int16_t>(static_cast<uint32_t>(send(edit, ui::msg::EmPosFromChar, 0)) >> 16); };
    const int16_t before = top();
    const plat::Rect ec = plat::WindowClientRect(edit);
    click(edit, ec.right - ui::kVScrollWidth / 2, ec.bottom - 2);
    EXPECT_LT(top(), before) << "the first line moved up out of sight";
    click(edit, ec.right - ui::kVScrollWidth / 2, ec.top + 1);
    EXPECT_EQ(top(), before);
}

// A quick second click on a bar comes as a double click: it pages again, as
// the first did, and selects no word of the text or item of the list.
TEST_F(WrapScrollTest, ADoubleClickOnTheBarPagesTwice)
{
    // The Notify style lets the list report a double click on an item, which gives the last check
    // of this test something to catch. Forty rows leave room for two full pages; if the second
    // page were cut short at the end, the doubled distance would not match.
    auto list = make(ui::kListBoxClass, ui::lbs::HasStrings | ui::lbs::Notify | ui::ws::VScroll, {0, 0, 100, 84});
    for (int i = 0; i < 40; ++i)
        send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(std::to_string(i).c_str()));
    auto edit = make(ui::kEditClass, ui::es::Multiline | ui::ws::VScroll, {0, 0, 120, 60});
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "word" + std::to_string(i) + "\r\n";
    ui::ControlSetText(edit, text);
    const auto firstLineY = [&] { return static_cast<int16_t>(static_cast<uint32_t>(send(edit, ui::msg::EmPosFromChar, 0)) >> 16); };
    struct Row {
        const char* name;
        plat::WindowHandle w;
        // The list answers in rows and the edit in dots. The test only compares one page with two,
        // so the units need not agree.
        std::function<int32_t()> scrolled;
    };
    const int32_t unscrolled = firstLineY();
    for (const Row& row : {Row{"list", list, [&] { return static_cast<int32_t>(send(list, ui::msg::LbGetTopIndex)); }},
                           Row{"edit", edit, [&] { return unscrolled - firstLineY(); }}}) {
        const plat::Rect c = plat::WindowClientRect(row.w);
        // After the first page the thumb is still above this point, so the same spot pages down
        // again.
        const int32_t x = c.right - ui::kVScrollWidth / 2, y = c.bottom - 2;
        click(row.w, x, y);
        const int32_t page = row.scrolled();
        ASSERT_GT(page, 0) << row.name;
        click(row.w, x, y, plat::msg::LButtonDoubleClick);
        EXPECT_EQ(row.scrolled(), 2 * page) << row.name;
    }
    // Start and end of the selection are packed into one value, so 0 means that both are at the
    // first byte.
    EXPECT_EQ(send(edit, ui::msg::EmGetSel), 0) << "nothing selected";
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), ui::kListError);
    EXPECT_TRUE(Log().notes.empty() || Log().notes.back().code != ui::lbn::DoubleClick) << "no double click of an item";
}

// A list given a horizontal extent wider than itself scrolls sideways: a bar
// comes along its bottom, and a click on it beside the thumb moves the items
// by the list's width, never past either end of the extent.
TEST_F(WrapScrollTest, AListWiderThanItselfScrollsSidewaysByItsBar)
{
    // Owner-drawn so that each drawn item sends the parent its rectangle: the log then shows where
    // the items stand and how wide they are, without reading pixels.
    auto list = make(ui::kListBoxClass, ui::lbs::OwnerDrawFixed | ui::lbs::HasStrings | ui::ws::HScroll, {0, 0, 100, 84});
    for (int i = 0; i < 2; ++i)
        send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>("a line wider than the list"));
    const plat::Rect client = plat::WindowClientRect(list);
    // The log is emptied first, so the front entry is the first item of this drawing. It counts on
    // Invalidate drawing before it returns; if nothing was drawn, the empty rectangle fails the
    // comparison.
    const auto firstDrawn = [&] {
        Log().draws.clear();
        ui::Invalidate(list);
        return Log().draws.empty() ? plat::Rect{} : Log().draws.front().rect;
    };
    EXPECT_EQ(send(list, ui::msg::LbGetHorizontalExtent), 0);
    EXPECT_EQ(firstDrawn(), (plat::Rect{client.left, client.top, client.right, client.top + 16})) << "no extent: no bar";

    send(list, ui::msg::LbSetHorizontalExtent, 250);
    EXPECT_EQ(send(list, ui::msg::LbGetHorizontalExtent), 250);
    // The item is now as wide as the extent, 250, and runs past the right edge of the list.
    EXPECT_EQ(firstDrawn(), (plat::Rect{client.left, client.top, client.left + 250, client.top + 16}));
    const int32_t barY = client.bottom - ui::kVScrollWidth / 2;
    struct Step {
        int32_t x;
        int32_t left;  // where the items' left edge is drawn after the click
    };
    // An extent of 250 in a list 100 wide leaves 150 to scroll. The clicks on the right go to 100,
    // then to 150 instead of 200, then nowhere; those on the left go back to 50 and then to 0
    // instead of -50.
    for (const Step step : {Step{client.right - 2, -100}, Step{client.right - 2, -150}, Step{client.right - 2, -150},
                            Step{client.left + 2, -50}, Step{client.left + 2, 0}}) {
        click(list, step.x, barY);
        EXPECT_EQ(firstDrawn().left, step.left) << step.x;
    }
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), ui::kListError) << "a bar click picks nothing";
    click(list, client.left + 2, client.top + 2);
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), 0) << "the items above the bar are picked as before";

    // The extent shrinking below the part scrolled away brings the items back.
    click(list, client.right - 2, barY);
    // The click before this scrolled to 100. An extent of 120 leaves only 20 to scroll, so the
    // offset is pulled back to 20.
    send(list, ui::msg::LbSetHorizontalExtent, 120);
    EXPECT_EQ(firstDrawn().left, -20);
    // 50 is narrower than the list: the offset returns to 0 and the item takes the full client
    // width again.
    send(list, ui::msg::LbSetHorizontalExtent, 50);
    EXPECT_EQ(firstDrawn(), (plat::Rect{client.left, client.top, client.right, client.top + 16})) << "it fits: no bar";

    // The same list without HScroll: the extent is set, but the item still ends at the client's
    // right edge.
    auto plain = make(ui::kListBoxClass, ui::lbs::OwnerDrawFixed | ui::lbs::HasStrings, {0, 0, 100, 84});
    send(plain, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>("a"));
    send(plain, ui::msg::LbSetHorizontalExtent, 250);
    Log().draws.clear();
    ui::Invalidate(plain);
    ASSERT_FALSE(Log().draws.empty());
    EXPECT_EQ(Log().draws.front().rect.right, plat::WindowClientRect(plain).right) << "without the style, no sideways scroll";

    // With both bars, where they meet has their face, not the items' ground.
    auto both = make(ui::kListBoxClass, ui::lbs::HasStrings | ui::ws::HScroll | ui::ws::VScroll, {0, 0, 100, 84});
    send(both, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>("a"));
    send(both, ui::msg::LbSetHorizontalExtent, 250);
    ui::Invalidate(both);
    const plat::gfx::Surface* shown = plat::gfx::WindowSurface(both);
    ASSERT_NE(shown, nullptr);
    // The point is counted from the bottom right corner, 2 dots in, where the ends of both bars
    // meet.
    const plat::Rect at = plat::gfx::WindowSurfaceRect(both);
    EXPECT_EQ(shown->pixel(at.right - 2, at.bottom - 2), plat::gfx::RgbFromColorRef(ui::SystemColor(ui::SysColor::ButtonFace)));
}

// The drop-down list is tested from outside: a page down must leave it open and the pick to the
// user. Which row it then shows first is learnt by picking the top one and asking the combo for
// its selection.
TEST_F(WrapScrollTest, AClickOnTheOpenListsBarPagesWithoutPicking)
{
    auto combo = make(ui::kComboBoxClass, ui::cbs::DropDownList | ui::cbs::HasStrings, {10, 10, 120, 90});
    for (int i = 0; i < 30; ++i)
        send(combo, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(std::to_string(i).c_str()));
    send(combo, ui::msg::CbSetCurSel, 0);
    click(combo, 5, 5);
    // The open list is a window of its own, so it is looked up by its class after the click that
    // opens it.
    const auto items = plat::WindowFind(ui::kComboListClass, "");
    ASSERT_NE(items, plat::kNoWindow);
    const plat::Rect client = plat::WindowClientRect(items);
    const int32_t h = static_cast<int32_t>(send(combo, ui::msg::CbGetItemHeight, 0));
    // One dot more than for the other bars, for the border this window draws inside its client
    // area.
    const int32_t barX = client.right - 1 - ui::kVScrollWidth / 2;
    click(items, barX, client.bottom - 3);
    ASSERT_TRUE(plat::WindowExists(items)) << "the list stays open";
    // The first item now shown is a page down: a pick at the top takes it.
    send(items, plat::msg::MouseMove, 0, plat::MakeLParam(5, 1 + h / 2));
    // The move puts the pointer in the middle of the top row, and the release picks it. Item 0 was
    // selected before, so any larger index shows that the list had scrolled.
    send(items, plat::msg::LButtonUp, 0, plat::MakeLParam(5, 1 + h / 2));
    EXPECT_GT(send(combo, ui::msg::CbGetCurSel), 0);
}

// A list of 20 items, an edit of 20 lines and a drop-down list of 30 items,
// each more than it shows; how far the list and the edit are scrolled.
class ScrollingTest : public UiTest {
protected:
    void SetUp() override
    {
        // First, because make() needs the parent window that the base creates.
        UiTest::SetUp();
        list = make(ui::kListBoxClass, ui::lbs::HasStrings | ui::ws::VScroll, {0, 0, 100, 84});
        for (int i = 0; i < 20; ++i)
            send(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(std::to_string(i).c_str()));
        edit = make(ui::kEditClass, ui::es::Multiline | ui::ws::VScroll, {0, 0, 120, 60});
        std::string text;
        for (int i = 0; i < 20; ++i)
            text += std::to_string(i) + "\r\n";
        ui::ControlSetText(edit, text);
        // Taken before anything scrolls: editTop() is the distance from this y, so it is 0 at the
        // start and grows as the text moves up.
        unscrolled_ = firstLineY();
        combo = make(ui::kComboBoxClass, ui::cbs::DropDownList | ui::cbs::HasStrings, {10, 10, 120, 90});
        for (int i = 0; i < 30; ++i)
            send(combo, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(std::to_string(i).c_str()));
        send(combo, ui::msg::CbSetCurSel, 0);
    }
    [[nodiscard]] int32_t listTop() const { return static_cast<int32_t>(send(list, ui::msg::LbGetTopIndex)); }
    // In dots.
    [[nodiscard]] int32_t editTop() const { return unscrolled_ - firstLineY(); }

    plat::WindowHandle list = plat::kNoWindow, edit = plat::kNoWindow, combo = plat::kNoWindow;

private:
    [[nodiscard]] int16_t firstLineY() const
    {
        return static_cast<int16_t>(static_cast<uint32_t>(send(edit, ui::msg::EmPosFromChar, 0)) >> 16);
    }
    int32_t unscrolled_ = 0;
};

// A thumb dragged as the display sends it (a press on it, moves that the
// capture holds even off the control, a release) takes the rows along:
// to the end at the bar's end, back to the start past its start.
TEST_F(ScrollingTest, DraggingTheThumbScrollsTheListTheEditAndTheOpenList)
{
    // The class name is needed: inside its own initializer a plain listTop would mean this
    // variable and not the method.
    const auto listTop = [&] { return ScrollingTest::listTop(); };
    const auto editTop = [&] { return ScrollingTest::editTop(); };
    struct Row {
        const char* name;
        plat::WindowHandle w;
        std::function<int32_t()> top;  // how far the rows are scrolled
    };
    // The rows must be at their start, as the press at the bar's top has to hit the thumb. The
    // last move and the release are 40 dots to the side, so the drag goes on only if the control
    // holds the capture. With a top of 0 and a target of 134, the move between goes to 67.
    const auto drag = [&](const Row& row, int32_t to) {
        const plat::Rect c = plat::WindowClientRect(row.w);
        const int32_t x = c.right - ui::kVScrollWidth / 2;
        send(row.w, plat::msg::LButtonDown, 1, plat::MakeLParam(x, c.top));  // the thumb's first dot
        send(row.w, plat::msg::MouseMove, 1, plat::MakeLParam(x, (c.top + to) / 2));
        send(row.w, plat::msg::MouseMove, 1, plat::MakeLParam(x + 40, to));
        send(row.w, plat::msg::LButtonUp, 0, plat::MakeLParam(x + 40, to));
        EXPECT_EQ(ui::CaptureGet(), plat::kNoWindow) << row.name << ": the release lets the pointer go";
    };
    for (const Row& row : {Row{"list", list, listTop}, Row{"edit", edit, editTop}}) {
        const plat::Rect c = plat::WindowClientRect(row.w);
        drag(row, c.bottom + 50);
        const int32_t end = row.top();
        EXPECT_GT(end, 0) << row.name;
        // If the drag had stopped short of the end, this click below the thumb would page further
        // and change the top row.
        click(row.w, c.right - ui::kVScrollWidth / 2, c.bottom - 2);
        EXPECT_EQ(row.top(), end) << row.name << ": dragged to the last page";
    }
    EXPECT_EQ(send(list, ui::msg::LbGetCurSel), ui::kListError) << "a drag of the thumb picks nothing";

    click(combo, 5, 5);
    const auto items = plat::WindowFind(ui::kComboListClass, "");
    ASSERT_NE(items, plat::kNoWindow);
    const plat::Rect ic = plat::WindowClientRect(items);
    const int32_t x = ic.right - 1 - ui::kVScrollWidth / 2;
    send(items, plat::msg::LButtonDown, 1, plat::MakeLParam(x, ic.top + 1));  // inside the border: the thumb's first dot
    send(items, plat::msg::MouseMove, 1, plat::MakeLParam(x + 30, ic.bottom + 200));
    send(items, plat::msg::LButtonUp, 0, plat::MakeLParam(x + 30, ic.bottom + 200));
    ASSERT_TRUE(plat::WindowExists(items)) << "the open list stays open after a drag of its thumb";
    const int32_t h = static_cast<int32_t>(send(combo, ui::msg::CbGetItemHeight, 0));
    send(items, plat::msg::MouseMove, 0, plat::MakeLParam(5, ic.top + 1 + h / 2));
    send(items, plat::msg::LButtonUp, 0, plat::MakeLParam(5, ic.top + 1 + h / 2));
    // The two border dots are taken off before dividing into rows. A list 82 high with rows of 16,
    // for example, shows 5 and then starts at item 25 of 30.
    EXPECT_EQ(send(combo, ui::msg::CbGetCurSel), 30 - (ic.height() - 2) / h) << "dragged to the end: the last page shows";

    // Back up: the thumb dragged past the bar's start shows the first rows.
    for (const Row& row : {Row{"list", list, listTop}, Row{"edit", edit, editTop}}) {
        const plat::Rect c = plat::WindowClientRect(row.w);
        const int32_t x2 = c.right - ui::kVScrollWidth / 2;
        // The first loop left both controls at their end, so the thumb rests at the bottom of the
        // bar and this point hits it. Without that drag the press would land on the bare track.
        const int32_t thumbY = c.bottom - 4;
        send(row.w, plat::msg::LButtonDown, 1, plat::MakeLParam(x2, thumbY));
        send(row.w, plat::msg::MouseMove, 1, plat::MakeLParam(x2, -60));
        send(row.w, plat::msg::LButtonUp, 0, plat::MakeLParam(x2, -60));
        EXPECT_EQ(row.top(), 0) << row.name;
    }
}

// The wheel, which the display sends to the focus, scrolls three rows a
// notch, never past the first or the last page.
TEST_F(ScrollingTest, TheWheelScrollsTheListTheEditAndTheOpenList)
{
    const int32_t h = static_cast<int32_t>(send(combo, ui::msg::CbGetItemHeight, 0));

    const int32_t lineHeight = ui::TextHeight(ui::ControlFont(edit));
    const auto listTop = [&] { return ScrollingTest::listTop(); };
    // Divided by the line height, the edit's dots become rows, so the list and the edit can share
    // the expected numbers.
    const auto editTop = [&] { return ScrollingTest::editTop() / lineHeight; };
    // The open list's first item shown, as a pick at its top takes it.
    const auto pickTop = [&](plat::WindowHandle items) {
        // A pick also ends the open list, so it has to be opened again before the next use.
        send(items, plat::msg::MouseMove, 0, plat::MakeLParam(5, 1 + h / 2));
        send(items, plat::msg::LButtonUp, 0, plat::MakeLParam(5, 1 + h / 2));
        return static_cast<int32_t>(send(combo, ui::msg::CbGetCurSel));
    };
    const auto wheel = [&](plat::WindowHandle w, int32_t notches) {
        // The distance goes in the high 16 bits, 120 to a notch, and a negative one scrolls down.
        // One notch down is -120, or 0xFF88; the cast to 16 bits keeps the sign from filling the
        // bits above them.
        send(w, plat::msg::MouseWheel, static_cast<plat::WParam>(static_cast<uint16_t>(notches * 120)) << 16,
             plat::MakeLParam(5, 5));
    };
    struct Row {
        const char* name;
        plat::WindowHandle w;
        std::function<int32_t()> top;
    };
    for (const Row& row : {Row{"list", list, listTop}, Row{"edit", edit, editTop}}) {
        wheel(row.w, -1);
        EXPECT_EQ(row.top(), 3) << row.name;
        wheel(row.w, -2);
        EXPECT_EQ(row.top(), 9) << row.name;
        // Fifty notches ask for 150 rows, far more than there are, so the control has to stop at
        // its last page.
        wheel(row.w, -50);
        const int32_t last = row.top();
        EXPECT_GT(last, 9) << row.name;
        const plat::Rect c = plat::WindowClientRect(row.w);
        click(row.w, c.right - ui::kVScrollWidth / 2, c.bottom - 2);
        EXPECT_EQ(row.top(), last) << row.name << ": the wheel stopped at the last page";
        wheel(row.w, 1);
        EXPECT_EQ(row.top(), last - 3) << row.name;
        wheel(row.w, 50);
        EXPECT_EQ(row.top(), 0) << row.name;
    }
    const auto open = [&] {
        click(combo, 5, 5);
        return plat::WindowFind(ui::kComboListClass, "");
    };
    auto items = open();
    ASSERT_NE(items, plat::kNoWindow);
    // Measured while the list is open, since the pick below closes it.
    const int32_t shown = (plat::WindowClientRect(items).height() - 2) / h;
    wheel(combo, -2);  // the focus is the box; its open list scrolls
    ASSERT_TRUE(plat::WindowExists(items));
    // Two notches of three rows each.
    EXPECT_EQ(pickTop(items), 6) << "the open list";
    items = open();
    ASSERT_NE(items, plat::kNoWindow);
    wheel(combo, -50);
    EXPECT_EQ(pickTop(items), 30 - shown) << "the open list's last page";
}

// Checks the thumb arithmetic without a window: TrackOffset turns a value into a distance along
// the track and TrackValue turns it back, both held within their ends.
TEST(ThumbTrack, ValuesAndOffsetsMapBothWays)
{
    using plat::ui::detail::TrackOffset;
    using plat::ui::detail::TrackValue;
    struct Row {
        int32_t length, value, first, last, offset;
    };
    // The offset is the value's share of the range times the length: 15 in 10 to 20 is half, so 50
    // of 100. In the last row 60000 times 50000 is 3,000,000,000, more than a signed 32-bit number
    // holds.
    const Row rows[] = {
        {100, 0, 0, 10, 0},    {100, 10, 0, 10, 100}, {100, 5, 0, 10, 50}, {100, 15, 10, 20, 50},
        {100, -3, 0, 10, 0},   {100, 99, 0, 10, 100},  // held to the ends
        {0, 5, 0, 10, 0},      {100, 5, 5, 5, 0},       // no track, or no range
        {60000, 50000, 0, 60000, 50000},                // no overflow on long tracks of long ranges
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TrackOffset(r.length, r.value, r.first, r.last), r.offset)
            << r.length << " " << r.value << " " << r.first << "-" << r.last;
        // The way back gives the held value, not the one put in: -3 returns as 0 and 99 as 10. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        const int32_t held = std::clamp(r.value, r.first, std::max(r.first, r.last));
        if (r.length > 0 && r.last > r.first)
            EXPECT_EQ(TrackValue(r.length, r.offset, r.first, r.last), held) << "back from " << r.offset;
        else
            EXPECT_EQ(TrackValue(r.length, r.offset, r.first, r.last), r.first);
    }
    // Offsets off the track, as when the pointer is dragged past either end of the bar, give the
    // first and the last value.
    EXPECT_EQ(TrackValue(100, -20, 0, 10), 0);
    EXPECT_EQ(TrackValue(100, 250, 0, 10), 10);
}

}  // namespace
