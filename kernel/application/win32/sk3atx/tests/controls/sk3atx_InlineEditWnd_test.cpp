// The inline editor's windows and the snippet-button windows.
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "tova/libtova/tank/tova_memory.h"
#include "controls_test_support.h"
#include "sk3atx_FormControl_test_tank.h"

namespace ui = plat::ui;

namespace {

// What the editor's host hooks were asked to do. The hook lambdas capture nothing, so they write
// to the global gLog, which SetUp replaces by an empty one before each test.
struct Log {
    std::vector<std::string> values;
    int32_t browserFocus = 0;
    int32_t retargets = 0;
    int32_t enters = 0;
    std::vector<std::pair<int32_t, int32_t>> focusPoints;
};
Log gLog;

// Gives each test a started tank, a host pane and the hooks, and takes them down in the opposite
// order. The tests describe an edit with Component(), start it with InlineEdit_Begin, drive the
// editor by window messages or keypad keys, and read the outcome from the editor's text and gLog.
class InlineEditWnd : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them: its leak
    // check runs when TearDown has already disposed of the editor.
    FormControlTestTank tank_;
    void SetUp() override
    {
        ASSERT_TRUE(tank_.Started());
        gLog = Log{};
        host_ = controls::TestPane("InlineEditWndHost", 240, 200);
        hooks_.focusBrowser = [](void*) { ++gLog.browserFocus; };
        // The copy takes exactly length bytes and does not look for a terminating zero.
        hooks_.setValue = [](void*, const void*, const char* text, int32_t length) {
            gLog.values.emplace_back(text, static_cast<size_t>(length));
        };
        hooks_.retargetFocus = [](void*) { ++gLog.retargets; };
        InlineEdit_SetHost(&hooks_);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves its test with the edit still running, so the editor is disposed
        // of here, while the hooks and the host window still exist. After an edit that ended, the
        // component passed is null.
        InlineEdit_Dispose(InlineEdit_Component());
        InlineEdit_SetHost(nullptr);
        (void)plat::WindowDestroy(host_);
    }
    // Describes an edit of component_, whose address alone tells it from other components. The
    // value is kept as a pointer, so the string has to outlive the description. A maxLength of -1
    // sets no limit, and an inputMode of -1 leaves the mode unset.
    TInlineComponent Component(int32_t type, const char* value, int32_t maxLength = -1)
    {
        TInlineComponent c{};
        c.component = &component_;
        c.type = type;
        c.maxLength = maxLength;
        c.inputMode = -1;
        c.value = value;
        c.valueLength = static_cast<int32_t>(std::strlen(value));
        c.hostWindow = host_;
        // Only 10 high, less than the ascent 10 + descent 2 + 6 = 18 an editor needs, so Begin has
        // to make the container taller: its bottom comes to 20 + 18 = 38.
        c.rect = {10, 20, 110, 30};
        c.fontAscent = 10;
        c.fontDescent = 2;
        return c;
    }
    // Sends text byte by byte, so a double-byte character arrives as two Char messages, its lead
    // byte before its trail byte. The cast to unsigned char keeps a byte such as 0x88 from being
    // sign-extended into a large negative key value.
    void Type(const char* text)
    {
        for (const char* p = text; *p; ++p) {
            plat::MessageSend(InlineEdit_Editor(), plat::msg::KeyDown, static_cast<unsigned char>(*p), 0);
            plat::MessageSend(InlineEdit_Editor(), plat::msg::Char, static_cast<unsigned char>(*p), 0);
        }
    }
    THostWindow host_ = 0;
    int component_ = 0;
    TInlineHost hooks_{};
};

TEST_F(InlineEditWnd, BeginShowsAnEditorOverTheComponentAndASecondBeginOnlyMovesIt)
{
    const TInlineComponent c = Component(10, "a\tb\nc");
    TInlineOut out{};
    ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
    EXPECT_EQ(out.handled, 1);
    EXPECT_EQ(out.window, InlineEdit_Editor());
    EXPECT_EQ(ui::FocusGet(), InlineEdit_Editor());
    EXPECT_TRUE(plat::WindowIsVisible(InlineEdit_Container()));
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "a b\r\nc") << "tabs as spaces, CR LF lines";
    EXPECT_EQ(plat::WindowGetRect(InlineEdit_Container()), (plat::Rect{10, 20, 110, 38}))
        << "at least ascent + descent + 6 high";
    TInlineComponent moved = c;
    // This one is 20 high, over the least height of 18, so the container takes it unchanged.
    moved.rect = {40, 50, 100, 70};
    const THostWindow editor = InlineEdit_Editor();
    // 0 says that no new edit began: the handle saved above must still be the editor's, or the
    // text typed so far would be lost with the old window.
    EXPECT_EQ(InlineEdit_Begin(&moved, &out), 0);
    EXPECT_EQ(InlineEdit_Editor(), editor);
    EXPECT_EQ(plat::WindowGetRect(InlineEdit_Container()), (plat::Rect{40, 50, 100, 70}));
}

// A value given to the edited component shows in its editor; one given to
// another component leaves the editor as it is.
TEST_F(InlineEditWnd, AValueGivenToTheEditedComponentShowsInItsEditor)
{
    const TInlineComponent c = Component(10, "old");
    TInlineOut out{};
    ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
    int other = 0;
    EXPECT_FALSE(InlineEdit_SetValue(&other, "no", 2));
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "old");
    // Three bytes go in and four are shown, as the line feed becomes CR LF here just as it does in
    // Begin.
    EXPECT_TRUE(InlineEdit_SetValue(&component_, "p\nq", 3));
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "p\r\nq");
    EXPECT_EQ(InlineEdit_End(&component_, &out), 1);
    EXPECT_FALSE(InlineEdit_SetValue(&component_, "late", 4)) << "no edit runs";
}

TEST_F(InlineEditWnd, TypingStopsAtTheLimitButEditingKeysWorkAndEndSetsTheValue)
{
    const TInlineComponent c = Component(0, "ab", 3);
    TInlineOut out{};
    ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
    // With the caret behind "ab" and a limit of 3, one more byte fits: x is taken, y and z are
    // dropped.
    plat::MessageSend(InlineEdit_Editor(), ui::msg::EmSetSel, 2, 2);
    Type("xyz");
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "abx");
    plat::MessageSend(InlineEdit_Editor(), plat::msg::KeyDown, ui::vk::Back, 0);
    plat::MessageSend(InlineEdit_Editor(), plat::msg::Char, ui::vk::Back, 0);
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "ab") << "Backspace works at the limit";
    // Escape only asks the host to move the focus on. The edit goes on, which is why its value can
    // still be copied below.
    plat::MessageSend(InlineEdit_Editor(), plat::msg::KeyDown, ui::vk::Escape, 0);
    EXPECT_EQ(gLog.retargets, 1);
    int32_t length = 0;
    // The copy comes from the tank and belongs to the caller; without the free below, the leak
    // check at the end of the test would count it.
    char* copy = InlineEdit_ValueCopy(&component_, &length);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy, static_cast<size_t>(length)), "ab");
    tova_std_memory_free(copy);
    // End destroys the container, so its handle is saved first to ask afterwards whether the
    // window is gone.
    const THostWindow container = InlineEdit_Container();
    EXPECT_EQ(InlineEdit_End(&component_, &out), 1);
    EXPECT_EQ(gLog.values, (std::vector<std::string>{"ab"}));
    EXPECT_EQ(gLog.browserFocus, 1);
    EXPECT_EQ(out.handled, 0);
    EXPECT_FALSE(plat::WindowExists(container));
    EXPECT_EQ(InlineEdit_Component(), nullptr);
    // The edit is over and its component forgotten, so a second End finds nothing to do and
    // answers 0.
    EXPECT_EQ(InlineEdit_End(&component_, &out), 0);
}

// A full field's text is replaced by what is typed over it: the selection
// typed over leaves room for the character it gives way to.
TEST_F(InlineEditWnd, TypingOverASelectionInAFullFieldReplacesIt)
{
    struct Row {
        const char* name;
        const char* value;
        int32_t from, to;  // the selection, -1 for select all by Ctrl+A
        const char* typed;
        const char* shown;
    };
    // Each value fills its limit of 3 bytes, so only what the selection frees can be typed. Bytes
    // 1 to 3 of "abc" free two, just enough for one double-byte character: 1 + 2 = 3. With the
    // empty selection at 3 nothing is freed and the x is refused.
    const Row rows[] = {
        {"select all, then retype", "abc", -1, -1, "z", "z"},
        {"one letter typed over", "abc", 1, 2, "x", "axc"},
        {"a kanji over two letters", "abc", 1, 3, "\x88\xA0", "a\x88\xA0"},
        {"no selection: nothing typed", "abc", 3, 3, "x", "abc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TInlineComponent c = Component(0, row.value, 3);
        TInlineOut out{};
        ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
        // The character 0x01 is what Ctrl+A sends, so this row also tests the editor's own select
        // all, where the others set the selection by message.
        if (row.from < 0)
            plat::MessageSend(InlineEdit_Editor(), plat::msg::Char, 0x01, 0);
        else
            plat::MessageSend(InlineEdit_Editor(), ui::msg::EmSetSel, row.from, row.to);
        Type(row.typed);
        EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), row.shown);
        ASSERT_EQ(InlineEdit_End(&component_, &out), 1);
    }
}

// The field's limit counts bytes, as the value the edit ends with is cut:
// a double-byte character that does not fit is not typed, by whichever way
// it comes, so what the editor shows is the value the field keeps.
TEST_F(InlineEditWnd, WhatTheEditorShowsAtTheLimitIsTheValueKept)
{
    const int32_t right = static_cast<int32_t>(ui::vk::Right);
    struct Row {
        const char* name;
        int32_t maxLength;
        int32_t mode;
        const char* typed;            // through key and character messages
        std::vector<int32_t> keypad;  // then through the handset's keypad
        const char* pasted;           // then Ctrl+V, nil for none
        const char* shown;
    };
    // In five bytes two kanji take four; the third needs two, finds one and is refused whole,
    // while a single "a" still fits there. In the paste, "a" and one kanji make 3, so the second
    // kanji is left out. The literals are split before "ab" because a and b are hex digits and
    // would be read as part of the \x9F escape.
    const Row rows[] = {
        {"five kanji into five bytes", 5, -1, "\x88\x9F\x88\x9F\x88\x9F\x88\x9F\x88\x9F", {}, nullptr,
         "\x88\x9F\x88\x9F"},
        {"a single byte fills the last one", 5, -1, "\x88\x9F\x88\x9F" "ab", {}, nullptr, "\x88\x9F\x88\x9F" "a"},
        {"hiragana by the keypad", 3, 1, "", {'1', right, '1'}, nullptr, "\x82\xA0"},
        {"a paste", 3, -1, "a", {}, "\x88\x9F\x88\x9F", "a\x88\x9F"},
        {"a limit of 0 is none, as the toolkit keeps it", 0, -1, "\x88\x9F" "ab", {}, nullptr, "\x88\x9F" "ab"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TInlineComponent c = Component(0, "", row.maxLength);
        c.inputMode = row.mode;
        TInlineOut out{};
        ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
        Type(row.typed);
        // Keys go to the host window, not to the editor, as the browser would pass them on. The
        // result is dropped because the last key of the row may not fit: the first '1' takes two
        // bytes of three and the second would need two more.
        for (const int32_t key : row.keypad) (void)NativeText_TypeWindowKey(host_, key);
        if (row.pasted) {
            ui::ClipboardSet(row.pasted);
            // The character 0x16 is what Ctrl+V sends; the clipboard has to be filled before it.
            plat::MessageSend(InlineEdit_Editor(), plat::msg::Char, 0x16, 0);
        }
        EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), row.shown);
        ASSERT_EQ(InlineEdit_End(&component_, &out), 1);
        // The log grows with each row, so only its last value belongs to this one. Shown and kept
        // text can be compared directly because no row has a line break.
        EXPECT_EQ(gLog.values.back(), row.shown);
    }
}

// A text area shows its line feeds as CR LF, one byte more each than the
// value holds: an untouched value at its limit comes back whole.
TEST_F(InlineEditWnd, ATextAreaAtItsLimitKeepsItsValueThroughAnEdit)
{
    // The value is 5 bytes at a limit of 5, but the editor holds "ab\r\ncd", which is 6. Were the
    // limit applied before CR LF is turned back into a line feed, the d would be lost.
    const TInlineComponent c = Component(10, "ab\ncd", 5);
    TInlineOut out{};
    ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
    ASSERT_EQ(InlineEdit_End(&component_, &out), 1);
    EXPECT_EQ(gLog.values, (std::vector<std::string>{"ab\ncd"}));
}

// The keypad's keys reach the browser window, whose focus is no native
// field while the editor runs: they type into the editor as into a native
// field, in the edited field's input mode and format.
TEST_F(InlineEditWnd, TheKeypadTypesIntoTheEditorByMultiTapInTheFieldsModeAndFormat)
{
    struct Row {
        const char* name;
        int32_t type;
        int32_t mode;
        const char* format;
        std::vector<int32_t> keys;
        const char* typed;
        const char* value = "";  // the field's before the edit, the caret at its start
    };
    const int32_t right = static_cast<int32_t>(ui::vk::Right);
    const int32_t left = static_cast<int32_t>(ui::vk::Left);
    // In letter mode the second '2' turns a into b, and right ends it so that '3' starts a d of
    // its own. In "left ends a letter" the caret steps back in front of the a, so the d lands
    // before it: "daxyz". The digit rows repeat a key to show that there each press types at once:
    // "223" and "55" stay whole.
    const Row rows[] = {
        {"letters, right ends one", 0, -1, nullptr, {'2', '2', right, '3'}, "bd"},
        // The caret already stands after the letter: ending it moves nothing.
        {"right ends a letter before a text", 0, -1, nullptr, {'2', right, '3'}, "adxyz", "xyz"},
        {"right with no letter moves over the text", 0, -1, nullptr, {right, '2'}, "xayz", "xyz"},
        {"left ends a letter and steps back over it", 0, -1, nullptr, {'2', left, '3'}, "daxyz", "xyz"},
        {"the format's digits", 0, -1, "*N", {'2', '2', '3'}, "223"},
        {"the numeric mode's digits", 0, 4, nullptr, {'1', '2'}, "12"},
        {"a password's digits", 1, -1, nullptr, {'5', '5'}, "55"},
        {"hiragana by the mode", 0, 1, nullptr, {'1', '1'}, "\x82\xA2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TInlineComponent c = Component(row.type, row.value);
        c.inputMode = row.mode;
        c.format = row.format;
        TInlineOut out{};
        ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
        for (const int32_t key : row.keys) EXPECT_TRUE(NativeText_TypeWindowKey(host_, key));
        EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), row.typed);
        ASSERT_EQ(InlineEdit_End(&component_, &out), 1);
        EXPECT_EQ(gLog.values.back(), row.typed);
    }
    TInlineComponent fixed = Component(0, "x");
    // A read-only field gets an editor, but the key must be refused and the text left alone.
    fixed.readOnly = tova_true;
    TInlineOut out{};
    ASSERT_EQ(InlineEdit_Begin(&fixed, &out), 1);
    EXPECT_FALSE(NativeText_TypeWindowKey(host_, '2'));
    EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), "x");
    ASSERT_EQ(InlineEdit_End(&component_, &out), 1);
    EXPECT_FALSE(NativeText_TypeWindowKey(host_, '2')) << "no editor runs: the key is the page's";
}

// A letter is chosen by pressing its key again only while nothing else
// reached the editor since: a line break (the select key's character in a
// text area) or a character typed another way ends it, and the next press
// starts a letter of its own instead of taking back what came between.
TEST_F(InlineEditWnd, WhatReachesTheEditorBetweenTwoPressesEndsTheLetter)
{
    struct Row {
        const char* name;
        int32_t type;
        uint32_t between;  // the character the editor gets between the presses
        const char* typed;
    };
    // Were the letter still open, the second '2' would change it to b, as '2', '2' does in the
    // keypad test. An a on either side of what came between shows that the first was ended and the
    // second begun anew.
    const Row rows[] = {
        {"a text area's line break", 10, '\r', "a\r\na"},
        {"a character typed on the keyboard", 0, 'x', "axa"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TInlineComponent c = Component(row.type, "");
        c.rect = {10, 20, 110, 100};
        TInlineOut out{};
        ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
        EXPECT_TRUE(NativeText_TypeWindowKey(host_, '2'));
        plat::MessageSend(InlineEdit_Editor(), plat::msg::Char, row.between, 0);
        EXPECT_TRUE(NativeText_TypeWindowKey(host_, '2'));
        EXPECT_EQ(plat::WindowGetText(InlineEdit_Editor()), row.typed);
        ASSERT_EQ(InlineEdit_End(&component_, &out), 1);
    }
}

TEST_F(InlineEditWnd, RepositionShowsOnlyTheVisiblePart)
{
    const TInlineComponent c = Component(0, "");
    TInlineOut out{};
    ASSERT_EQ(InlineEdit_Begin(&c, &out), 1);
    const THostRect visible{0, 0, 200, 100}, view{0, 0, 240, 200};
    struct Row {
        const char* name;
        THostRect rect;
        plat::Rect container;
        plat::Rect editor;
    };
    // Where the visible area cuts the rectangle, the container stops 2 short of the edge: 100 - 2
    // = 98 at the bottom, 0 + 2 = 2 at the top. The editor keeps its full height of 20 and is
    // placed relative to the container, so at the top it starts at -8 - 2 = -10 and its text is
    // clipped, not squeezed.
    const Row rows[] = {
        {"inside", {10, 10, 60, 30}, {10, 10, 60, 30}, {0, 0, 50, 20}},
        {"cut at the bottom", {10, 90, 60, 110}, {10, 90, 60, 98}, {0, 0, 50, 20}},
        {"cut at the top", {10, -8, 60, 12}, {10, 2, 60, 12}, {0, -10, 50, 10}},
    };
    for (const Row& row : rows) {
        InlineEdit_Reposition(&component_, &row.rect, &visible, &view);
        EXPECT_EQ(plat::WindowGetRect(InlineEdit_Container()), row.container) << row.name;
        EXPECT_EQ(plat::WindowGetRect(InlineEdit_Editor()), row.editor) << row.name;
    }
    InlineEdit_Show(&component_, 0);
    EXPECT_FALSE(plat::WindowIsVisible(InlineEdit_Container()));
}

TEST_F(InlineEditWnd, SnippetButtonPressFocusesTheElementAndSendsEnter)
{
    // Static because SnipButton_SetHost gets its address: after a failed ASSERT the reset at the
    // end is skipped, and a local would leave the pointer dangling.
    static TSnipHost snipHost{};
    snipHost.focusAt = [](void*, const void*, int32_t x, int32_t y) { gLog.focusPoints.emplace_back(x, y); };
    snipHost.enterKey = [](void*) { ++gLog.enters; };
    SnipButton_SetHost(&snipHost);
    const auto bitmap = plat::gfx::Surface::Create(4, 4, 32);
    ASSERT_NE(bitmap, nullptr);
    int32_t width = 0, height = 0;
    // The width is 0 here, which must give no window; the same description is used again below
    // with a proper width.
    TSnipCreate create{&component_, 99, host_, 0, 44, bitmap.get()};
    EXPECT_EQ(SnipButton_Create(&create, &width, &height), 0u) << "no size, no button";
    create.width = kSnip_ButtonWidth;
    const THostWindow button = SnipButton_Create(&create, &width, &height);
    ASSERT_NE(button, 0u);
    EXPECT_EQ(width, 140);
    EXPECT_EQ(height, 44);
    EXPECT_FALSE(plat::WindowIsVisible(button));
    EXPECT_EQ(plat::WindowGetUserData(button), 99u);
    TSnipTable* table = SnipButton_Table();
    SnipTable_Clear(table);
    ASSERT_TRUE(SnipTable_Add(table, &component_, button));
    (void)plat::WindowSetRect(button, {30, 40, 170, 84});
    // The point is relative to the button, whose corner is at (30, 40), and the host is given it
    // in the pane's coordinates: 30 + 5 = 35 and 40 + 6 = 46.
    plat::MessageSend(button, plat::msg::LButtonDown, 1, plat::MakeLParam(5, 6));
    EXPECT_EQ(gLog.focusPoints, (std::vector<std::pair<int32_t, int32_t>>{{35, 46}}));
    EXPECT_EQ(gLog.enters, 1);
    EXPECT_EQ(ui::CaptureGet(), button);
    // The press took the mouse capture, and the release has to give it back, or later mouse
    // messages would keep going to the button.
    plat::MessageSend(button, plat::msg::LButtonUp, 0, plat::MakeLParam(5, 6));
    EXPECT_NE(ui::CaptureGet(), button);
    // Other tests use this same table, so the entry is removed before the window it names is
    // destroyed.
    SnipTable_Clear(table);
    SnipButton_SetHost(nullptr);
    (void)plat::WindowDestroy(button);
}

}  // namespace

#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonHooks.h"

namespace {

// What the plate hooks were asked to do. The indicators are kept as one string per call, such as
// "1+" for number 1 on, so that a test can check their order too. snippet is the one input: it is
// the answer the snippetMode hook gives.
struct PlateLog {
    bool snippet = true;
    std::vector<std::string> indicators;
    int32_t browserFocus = 0;
};
PlateLog gPlate;

// Adds the plate hooks and a bitmap for the buttons to the editor's fixture. The base SetUp runs
// first because the buttons need its host pane, and the base TearDown last because it destroys
// that pane.
class SnippetButtonHooks : public InlineEditWnd {
protected:
    void SetUp() override
    {
        InlineEditWnd::SetUp();
        gPlate = PlateLog{};
        plateHost_.snippetMode = [](void*, const void*) -> tova_bool { return gPlate.snippet; };
        plateHost_.setIndicator = [](void*, THostWindow, int32_t which, tova_bool on) {
            gPlate.indicators.push_back(std::to_string(which) + (on ? "+" : "-"));
        };
        plateHost_.recomputeIndicators = [](void*) { gPlate.indicators.push_back("recompute"); };
        plateHost_.focusBrowser = [](void*) { ++gPlate.browserFocus; };
        PlateHook_SetHost(&plateHost_);
        SnipTable_Clear(SnipButton_Table());
        bitmap_ = plat::gfx::Surface::Create(4, 4, 32);
    }
    void TearDown() override
    {
        // Also runs after a test that has already disposed of component_, so a second disposal has
        // to do no harm. It comes before the hooks are taken away.
        PlateHook_AfterDisposeControl(&component_);
        SnipTable_Clear(SnipButton_Table());
        PlateHook_SetHost(nullptr);
        InlineEditWnd::TearDown();
    }
    TPlateHookHost plateHost_{};
    std::unique_ptr<plat::gfx::Surface> bitmap_;
};

TEST_F(SnippetButtonHooks, AComponentWithAButtonShowsOnlyTheButtonAndReports140By44)
{
    TSnipCreate create{&component_, 5, host_, kSnip_ButtonWidth, kSnip_ButtonHeight, bitmap_.get()};
    const THostWindow button = PlateHook_AfterCreateControl(&create);
    ASSERT_NE(button, 0u);
    int32_t value = 0, index = 0, second = 0;
    // The size comes back through index and second, which start at 0 so that an untouched one
    // would show.
    EXPECT_EQ(PlateHook_AfterGetControlValue(&component_, 16, &value, &index, &second, 0), 1);
    EXPECT_EQ(index, 140);
    EXPECT_EQ(second, 44);
    EXPECT_EQ(PlateHook_ShowControl(&component_, 1), 0) << "the toolkit does not show the component";
    EXPECT_TRUE(plat::WindowIsVisible(button));
    // From a y of 20 the call returns 18, while the button's own window stands at 19; the two
    // results are checked apart.
    EXPECT_EQ(PlateHook_MoveControl(&component_, 4, 10, 20), 18);
    EXPECT_EQ(plat::WindowGetRect(button).top, 19) << "a submit button sits 1 higher";
    PlateHook_AfterFocusControl(&component_);
    EXPECT_EQ(gPlate.browserFocus, 1);
    PlateHook_AfterDisposeControl(&component_);
    EXPECT_FALSE(plat::WindowExists(button));
    EXPECT_EQ(SnipTable_Find(SnipButton_Table(), &component_), nullptr);
    // A component without a button goes the usual way: 1 lets the toolkit show it.
    int other = 0;
    EXPECT_EQ(PlateHook_ShowControl(&other, 1), 1);
}

TEST_F(SnippetButtonHooks, ASeventhButtonIsNotKeptAndScrollBarsSetTheIndicators)
{
    int components[7] = {};
    std::vector<THostWindow> buttons;
    // Taken by reference, since the address of each element is what identifies its component; a
    // copy would give the same address again and again.
    for (int& c : components) {
        TSnipCreate create{&c, 5, host_, kSnip_ButtonWidth, kSnip_ButtonHeight, bitmap_.get()};
        buttons.push_back(PlateHook_AfterCreateControl(&create));
    }
    // Six buttons are kept; the seventh creation answers 0 and leaves no window.
    EXPECT_EQ(buttons.back(), 0u);
    for (int& c : components)
        PlateHook_AfterDisposeControl(&c);
    // Stops before the last entry, which is 0 and names no window.
    for (size_t i = 0; i + 1 < buttons.size(); ++i)
        EXPECT_FALSE(plat::WindowExists(buttons[i]));
    PlateHook_AfterSetScrollBar(host_, 0x100, 0, 50, 100);
    PlateHook_AfterShowScrollBar(host_, 0x100, 0);
    // Setting the bar turns number 0 off and 1 on, and hiding it turns both off. A recompute
    // follows each pair, so the order of the six entries is part of the check.
    EXPECT_EQ(gPlate.indicators,
              (std::vector<std::string>{"0-", "1+", "recompute", "0-", "1-", "recompute"}));
}

}  // namespace
