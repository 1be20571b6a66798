// Native form-control windows: creation, properties, options, show/move/dispose, keys, file choice.
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "generation.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"
#include "tova/libtova/tank/tova_memory.h"
#include "controls_test_support.h"
#include "sk3atx_FormControl_test_tank.h"

namespace ui = plat::ui;

namespace {

// Drives native form controls in windows of the platform layer and checks what they leave in their
// windows and what they report to their host. The fixture makes a pane for the controls and a
// second window as the main one, then installs a host table whose callbacks write into the log
// that Log() returns or read their answers from it. A typical test sets an answer in the log,
// creates a control, sends it a call or a window message, and reads the window or the log back.
// Controls are disposed before the host and the panes go.
struct HostLog {
    std::vector<std::pair<int32_t, int32_t>> keys;
    std::vector<int32_t> styles;
    std::vector<int32_t> pageInputs;
    std::vector<int32_t> scrolls;
    std::vector<std::pair<int32_t, int32_t>> focusPoints;
    std::vector<std::string> messages;
    int32_t browserFocus = 0;
    int32_t uploadErrors = 0;
    int32_t budget = 0;
    bool snippet = false;
    std::string chosen;  // empty: the dialog is cancelled
    int32_t check = 1;
    bool mainEnabledInDialog = true;
    THostWindow main = 0;
};

// The host's callbacks capture nothing, so this one static object is how they and the tests share
// state. It outlives each fixture, which is why SetUp has to overwrite it.
HostLog& Log()
{
    static HostLog log;
    return log;
}

// Builds the table from lambdas that ignore their user pointer and go to Log() at the time of the
// call, so a test can change an answer between two calls on the same control.
TNativeControlHost MakeHost()
{
    TNativeControlHost h{};
    h.user = &Log();
    h.language = 1;
    h.progressingWindows = [](void*) { return 0; };
    h.focusBrowser = [](void*) { ++Log().browserFocus; };
    h.mainWindow = [](void*) { return Log().main; };
    h.snippetMode = [](void*) -> tova_bool { return Log().snippet; };
    h.setUploadError = [](void*) { ++Log().uploadErrors; };
    h.feedbackKey = [](void*, int32_t key, int32_t down) { Log().keys.emplace_back(key, down); };
    h.styleState = [](void*, int32_t mode) { Log().styles.push_back(mode); };
    h.focusedControl = [](void*, THostWindow) {};
    // Only the event number is kept, so a test can compare the order of events but not the window
    // they came from.
    h.pageInput = [](void*, THostWindow, int32_t, int32_t event) { Log().pageInputs.push_back(event); };
    h.scrollPane = [](void*, THostWindow, int32_t amount) { Log().scrolls.push_back(amount); };
    h.focusAt = [](void*, THostWindow, int32_t x, int32_t y) { Log().focusPoints.emplace_back(x, y); };
    h.hasBrowser = [](void*) -> tova_bool { return 1; };
    h.limitedProcess = [](void*, tova_bool) {};
    h.budget = [](void*) { return Log().budget; };
    h.accept = [](void*) -> const char* { return nullptr; };
    // The answer comes from the log and not from the file's bytes: 1 lets the file through, 0
    // makes the choice Restricted.
    h.readAndCheck = [](void*, const char*, int64_t) { return Log().check; };
    h.message = [](void*, const char* text, const char*, int32_t) { Log().messages.emplace_back(text); };
    h.runDialog = [](void*, THostWindow owner, const char*, char* path, int32_t size) -> tova_bool {
        // Taken while the dialog would be open, the only moment the owner should be disabled. The
        // field starts true, so a test whose dialog never ran fails its check.
        Log().mainEnabledInDialog = ui::WindowIsEnabled(owner);
        // The path needs one byte more than its length for the terminator. A path that does not
        // fit is answered like a cancelled dialog, so it is never cut by the copy below.
        if (Log().chosen.empty() || Log().chosen.size() + 1 > static_cast<size_t>(size))
            return 0;
        std::snprintf(path, static_cast<size_t>(size), "%s", Log().chosen.c_str());
        return 1;
    };
    return h;
}

class FormControlWnd : public ::testing::Test {
protected:
    // Declared first, so it is built before the other members and destroyed after them.
    FormControlTestTank tank_;
    // A failed ASSERT here makes the framework skip the test's body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(tank_.Started());
        ui::RegisterControlClasses();
        // The reset must come before the main window is stored, because a fresh HostLog has main
        // set to 0.
        Log() = HostLog{};
        // The pane's 240 by 100 is repeated in the TNativeCreate that Make and the handset test
        // pass; the scroll test counts on the height of 100.
        pane_ = controls::TestPane("FormControlWndPane", 240, 100);
        Log().main = controls::TestPane("FormControlWndPane", 320, 240);
        host_ = MakeHost();
        NativeControl_SetHost(&host_);
    }
    // Controls are disposed while their host and parent pane still exist. The host pointer is
    // cleared next, since it points at a member of this fixture, and the windows go last.
    void TearDown() override
    {
        for (TNativeControl* c : made_)
            NativeControl_Dispose(c);
        NativeControl_SetHost(nullptr);
        (void)plat::WindowDestroy(pane_);
        (void)plat::WindowDestroy(Log().main);
    }
    // Creates a control with ten columns, the id 77 and a 12-pixel font in the pane. A refused
    // creation returns null and is not kept, so made_ holds only controls that TearDown can
    // dispose.
    TNativeControl* Make(NativeControlType type, const char* value = nullptr, int32_t size = 10, bool multiple = false)
    {
        NativeControlRecord r = controls::ControlRecord(type, value, size);
        r.columns = 10;
        r.multiple = multiple;
        r.controlId = 77;
        const TNativeCreate k{pane_, 12, nullptr, 240, 100};
        TNativeControl* c = NativeControl_Create(&r, &k);
        if (c)
            made_.push_back(c);
        return c;
    }
    // Reads a property as text. The tests use 0 for the value, 3 for the option named by
    // secondIndex, 5 for a file control's path and 6 for its MIME type.
    std::string Get(TNativeControl* c, int32_t property, int32_t secondIndex = 0)
    {
        TNativeValue v{};
        v.property = property;
        v.secondIndex = secondIndex;
        return controls::ValueText(c, v);
    }
    // Puts index into both index fields, so one helper serves items and sizes alike: property 2
    // with number 1 and index 1 selects the second item, and property 17 with 200 and 24 sets a
    // width and a height. A null text is passed with length 0.
    int32_t Set(TNativeControl* c, int32_t property, const char* text, int32_t number = 0, int32_t index = 0)
    {
        TNativeValue v{};
        v.property = property;
        v.text = text;
        v.textLength = text ? static_cast<int32_t>(std::strlen(text)) : 0;
        v.number = number;
        v.index = index;
        v.secondIndex = index;
        return NativeControl_SetValue(c, &v);
    }
    // Only the length matters to the tests, as the check of the content is answered by
    // Log().check.
    std::string TempFile(size_t bytes)
    {
        return files_.Make(std::string(bytes, 'x'));
    }
    THostWindow pane_ = 0;
    // A member and not a local of SetUp, because NativeControl_SetHost is given its address and
    // the controls call through it during the whole test.
    TNativeControlHost host_{};
    // Controls that TearDown still has to dispose. A test that disposes one itself must take it
    // out first, or it would be disposed twice.
    std::vector<TNativeControl*> made_;
    controls::TempFiles files_;
};

// The type alone does not decide the kind of window: a Select of size 1 is a Combo, but with
// multiple choice it becomes a List.
TEST_F(FormControlWnd, CreatesByTypeHiddenInThePaneWithTheCoreHandleAsUserData)
{
    struct Row {
        NativeControlType type;
        NativeWndKind kind;
        bool multiple;
        int32_t size;
    };
    const Row rows[] = {
        {NativeControlType::Text, NativeWndKind::Edit, false, 10},
        {NativeControlType::TextArea, NativeWndKind::Edit, false, 10},
        {NativeControlType::Radio, NativeWndKind::Button, false, 10},
        {NativeControlType::Push, NativeWndKind::Button, false, 0},
        {NativeControlType::File, NativeWndKind::File, false, 10},
        {NativeControlType::Select, NativeWndKind::Combo, false, 1},
        {NativeControlType::Select, NativeWndKind::List, true, 1},  // size 1 and multiple: a list
    };
    for (const Row& row : rows) {
        TNativeControl* c = Make(row.type, "x", row.size, row.multiple);
        ASSERT_NE(c, nullptr) << static_cast<int>(row.type);
        EXPECT_EQ(c->kind, row.kind) << static_cast<int>(row.type);
        EXPECT_EQ(plat::WindowParent(c->window), pane_);
        EXPECT_FALSE(plat::WindowIsVisible(c->window));
        EXPECT_EQ(NativeControl_FromWindow(c->window), c);
        // The window's user data carries the record's control id, the 77 set in Make, while the
        // control itself is found from the window by NativeControl_FromWindow.
        EXPECT_EQ(plat::WindowGetUserData(c->window), 77u);
        EXPECT_EQ(c->controlId, 77);
    }
    // A type number that makes no control gives null.
    EXPECT_EQ(Make(static_cast<NativeControlType>(7)), nullptr);
}

// The handset's keys typed into a focused text control: letters by the
// keypad, the same key again stepping the letter, left or right ending it;
// digits alone in a field whose input mode or format asks for digits; a
// read-only field, a check box or no focus take nothing.
TEST_F(FormControlWnd, HandsetKeysTypeLettersOrDigitsIntoTheFocusedField)
{
    // Keys 0 to 9 are the digits; 10 is the star, 11 the hash key, 15 down, 16 left and 17 right.
    struct Row {
        const char* name;
        NativeControlType type;
        // -1 asks for no mode, 1 types hiragana, 2 half-width katakana and 4 digits only.
        int32_t mode;
        const char* format;
        std::vector<int32_t> keys;
        std::string typed;
        bool taken;  // the last key
        int32_t limit = -1;  // bytes
    };
    // A key steps through its letters and then its own digit: five presses of 2 give a, b, c, 2
    // and a again. Key 17 ends the letter, so {2, 17, 2} gives two letters. With a limit of 3
    // bytes, the first two-byte kana fits, but a second would need 4, so further presses change
    // nothing.
    const Row rows[] = {
        {"one press, the first letter", NativeControlType::Text, -1, nullptr, {2}, "a", true},
        {"pressed again, the next letter", NativeControlType::Text, -1, nullptr, {2, 2}, "b", true},
        {"round the key's letters to its digit and back", NativeControlType::Text, -1, nullptr, {2, 2, 2, 2, 2}, "a",
         true},
        {"another key starts a letter", NativeControlType::Text, -1, nullptr, {2, 3}, "ad", true},
        {"right ends the letter", NativeControlType::Text, -1, nullptr, {2, 17, 2}, "aa", true},
        {"seven has four letters", NativeControlType::Text, -1, nullptr, {7, 7, 7, 7}, "s", true},
        {"the numeric mode takes digits", NativeControlType::Text, 4, nullptr, {2, 2, 0}, "220", true},
        {"so does a format of digits", NativeControlType::Text, -1, "*N", {9, 1}, "91", true},
        {"and the handsets' digit class", NativeControlType::Text, -1, "4<ja:n>", {5}, "5", true},
        {"a format of letters keeps the letters", NativeControlType::Text, -1, "*M", {5}, "j", true},
        {"the star in a numeric field is no digit", NativeControlType::Text, 4, nullptr, {10}, "", false},
        {"the hash key types its mark", NativeControlType::Text, -1, nullptr, {11}, "#", true},
        {"a text area takes them too", NativeControlType::TextArea, -1, nullptr, {4, 4, 4}, "i", true},
        {"down is the page's key", NativeControlType::Text, -1, nullptr, {15}, "", false},
        // At the text's end right, and at its start left, move the page's focus
        // on, but only once no letter is left to end.
        {"right at the end is the page's", NativeControlType::Text, -1, nullptr, {17}, "", false},
        {"left at the start is the page's", NativeControlType::Text, -1, nullptr, {16}, "", false},
        {"right after a letter ends it", NativeControlType::Text, -1, nullptr, {2, 17}, "a", true},
        {"then right is the page's", NativeControlType::Text, -1, nullptr, {2, 17, 17}, "a", false},
        {"left before the end moves the caret", NativeControlType::Text, -1, nullptr, {2, 17, 16}, "a", true},
        {"and left at the start goes on", NativeControlType::Text, -1, nullptr, {2, 17, 16, 16}, "a", false},
        // Input style 1 types hiragana and 2 half-width katakana, in Shift_JIS.
        {"hiragana: two presses of one", NativeControlType::Text, 1, nullptr, {1, 1}, "\x82\xA2", true},
        {"hiragana: the next kana replaces the whole last one", NativeControlType::Text, 1, nullptr, {2, 2, 2, 3},
         "\x82\xAD\x82\xB3", true},
        {"hiragana: round to the key's digit", NativeControlType::Text, 1, nullptr, {4, 4, 4, 4, 4, 4, 4},
         "4", true},
        {"hiragana: zero gives wa, wo, n", NativeControlType::Text, 1, nullptr, {0, 0, 0}, "\x82\xF1", true},
        {"katakana: one byte each", NativeControlType::Text, 2, nullptr, {8, 8, 9}, "\xD5\xD7", true},
        {"katakana: small tsu on four", NativeControlType::Text, 2, nullptr, {4, 4, 4, 4, 4, 4}, "\xAF", true},
        // At the limit a kana that does not fit is not typed, and pressing again keeps what stands before it.
        {"hiragana: a kana past the limit", NativeControlType::Text, 1, nullptr, {1, 17, 1, 1}, "\x82\xA0", true, 3},
        {"letters: the limit reached", NativeControlType::Text, -1, nullptr, {2, 17, 2, 17, 2, 2}, "aa", true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The record is filled here because Make has no parameter for a limit, an input mode or a
        // format.
        NativeControlRecord r{};
        r.type = static_cast<int32_t>(row.type);
        r.maxLength = row.limit;
        r.columns = 10;
        r.rows = 3;
        r.inputMode = row.mode;
        r.format = row.format;
        const TNativeCreate k{pane_, 12, nullptr, 240, 100};
        TNativeControl* c = NativeControl_Create(&r, &k);
        ASSERT_NE(c, nullptr);
        // Made without Make, so it has to be handed to TearDown by hand.
        made_.push_back(c);
        tova_bool taken = tova_false;
        // Each key overwrites the result, so what is checked is whether the last key was taken; a
        // key that is not taken is left for the page.
        for (const int32_t key : row.keys) taken = NativeText_TypeHandsetKey(c->window, key);
        EXPECT_EQ(taken, row.taken ? tova_true : tova_false);
        EXPECT_EQ(Get(c, 0), row.typed);
    }
    TNativeControl* box = Make(NativeControlType::CheckBox);
    EXPECT_FALSE(NativeText_TypeHandsetKey(box->window, 2));
    EXPECT_FALSE(NativeText_TypeHandsetKey(0, 2));
    TNativeControl* fixed = Make(NativeControlType::Text, "x");
    // The field is made read-only only after it has its text, and the refused key must leave that
    // text as it was.
    plat::MessageSend(fixed->window, ui::msg::EmSetReadOnly, 1, 0);
    EXPECT_FALSE(NativeText_TypeHandsetKey(fixed->window, 2));
    EXPECT_EQ(Get(fixed, 0), "x");
}

// Line ends are stored in the window as a carriage return and a line feed and read back as a line
// feed alone, so the page never sees the window's form.
TEST_F(FormControlWnd, ValueTextsRoundTripAndAFileControlCannotBePreset)
{
    TNativeControl* area = Make(NativeControlType::TextArea, "a\nb");
    EXPECT_EQ(plat::WindowGetText(area->window), "a\r\nb");
    EXPECT_EQ(Get(area, 0), "a\nb");
    TNativeControl* text = Make(NativeControlType::Text, "old");
    // Property 12 sets the limit, and later values are cut to it: with 3, "abcdef" becomes "abc".
    // Setting -1 lifts it to the largest 32-bit value.
    Set(text, 12, nullptr, 3);
    Set(text, 0, "abcdef");
    EXPECT_EQ(Get(text, 0), "abc") << "cut to the limit";
    Set(text, 12, nullptr, -1);
    EXPECT_EQ(text->maxLength, 0x7FFFFFFF);
    // The path is put straight into the inner edit, as if the user had chosen it. When the page
    // then sets a value, the path must read empty: neither the page's text nor the earlier choice
    // may stay.
    TNativeControl* file = Make(NativeControlType::File);
    (void)ui::ControlSetText(file->edit, "/chosen");
    Set(file, 0, "/etc/passwd");
    EXPECT_EQ(Get(file, 5), "");
    // A property number the control does not know is answered with 0.
    EXPECT_EQ(Set(text, 99, nullptr), 0);
}

// Options are added with their text, its length, whether they are selected, one further number and
// a position, where -1 appends.
TEST_F(FormControlWnd, OptionsSelectionAndTheWidestCache)
{
    TNativeControl* list = Make(NativeControlType::Select, nullptr, 4, true);
    NativeControl_AddOption(list, "a&b", 3, 0, 0, -1);
    NativeControl_AddOption(list, "longest option", 14, 1, 0, -1);
    NativeControl_AddOption(list, "c", 1, 0, 0, -1);
    // An ampersand in an option's text is kept doubled, and is read back that way.
    EXPECT_EQ(Get(list, 3, 0), "a&&b");
    TNativeValue v{};
    v.property = 2;
    v.index = 1;
    ASSERT_EQ(NativeControl_GetValue(list, &v), 1);
    EXPECT_EQ(v.number, 1);
    Set(list, 3, "renamed", 0, 1);
    // Cleared first, so the 1 from the earlier read cannot pass for a new answer.
    v.number = 0;
    NativeControl_GetValue(list, &v);
    EXPECT_EQ(v.number, 1) << "a renamed selected item stays selected";
    // Measuring fills the cached width. Without this call the -1 checked after the removal would
    // prove nothing, and there would be no width to compare the new one with.
    const int32_t wide = NativeControl_Widest(list);
    NativeControl_RemoveOption(list, 1);
    EXPECT_EQ(list->widest, -1) << "removing the widest item asks for a new measure";
    EXPECT_LT(NativeControl_Widest(list), wide);

    // A drop-down list shows its first item although it was added as not selected, and adding a
    // second one does not move the choice.
    TNativeControl* combo = Make(NativeControlType::Select, nullptr, 1);
    NativeControl_AddOption(combo, "one", 3, 0, 5, -1);
    NativeControl_AddOption(combo, "two", 3, 0, 6, -1);
    EXPECT_EQ(plat::MessageSend(combo->window, ui::msg::CbGetCurSel, 0, 0), 0) << "the only item is selected";
    Set(combo, 2, nullptr, 1, 1);
    EXPECT_EQ(plat::MessageSend(combo->window, ui::msg::CbGetCurSel, 0, 0), 1);
}

// An option the page puts before the others, selected, is the one the
// list selects, whatever its kind, not the list's last.
TEST_F(FormControlWnd, AnOptionInsertedSelectedIsTheOneSelected)
{
    const struct {
        const char* name;
        int32_t rows;
        bool multiple;
    } rows[] = {{"a drop-down list", 1, false}, {"a list", 4, false}, {"a list of many choices", 4, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TNativeControl* select = Make(NativeControlType::Select, nullptr, row.rows, row.multiple);
        ASSERT_NE(select, nullptr);
        NativeControl_AddOption(select, "one", 3, 0, 1, -1);
        NativeControl_AddOption(select, "two", 3, 0, 2, -1);
        // Added last but at position 0, so its place in the list and the order of adding differ.
        // Selecting by the list's last index would give "001" instead of the "100" expected below.
        NativeControl_AddOption(select, "zero", 4, 1, 3, 0);
        std::string selected;
        for (int32_t i = 0; i < 3; ++i) {
            TNativeValue v{};
            v.property = 2;
            v.index = i;
            ASSERT_EQ(NativeControl_GetValue(select, &v), 1);
            selected += v.number ? "1" : "0";
        }
        EXPECT_EQ(selected, "100");
        EXPECT_EQ(Get(select, 3, 0), "zero");
    }
}

// NativeControl_Show returns whether the control is now visible, so hiding one gives false.
TEST_F(FormControlWnd, ShowMoveSizeAndDispose)
{
    TNativeControl* button = Make(NativeControlType::Submit, "Go");
    EXPECT_TRUE(NativeControl_Show(button, 1));
    const plat::Rect r = plat::WindowGetRect(button->window);
    NativeControl_Move(button, 4, 20, 30);
    // Moving changes the place and keeps the width and height.
    EXPECT_EQ(plat::WindowGetRect(button->window), (plat::Rect{20, 30, 20 + r.width(), 30 + r.height()}));
    // The mode is asked for at each move, so the same call now puts the button at 29 instead of
    // 30.
    Log().snippet = true;
    NativeControl_Move(button, 4, 20, 30);
    EXPECT_EQ(plat::WindowGetRect(button->window).top, 29) << "a submit button sits 1 higher in snippet mode";
    // The rectangle is taken while the button is still shown, and the pane is validated after it.
    // Any region left invalid below is then the work of hiding alone.
    const plat::Rect covered = plat::WindowGetRect(button->window);
    (void)plat::WindowValidate(pane_);
    EXPECT_FALSE(NativeControl_Show(button, 0));
    EXPECT_EQ(plat::WindowInvalidRegion(pane_), std::vector<plat::Rect>{covered})
        << "hiding redraws only the page under the control";

    TNativeControl* file = Make(NativeControlType::File);
    Set(file, 17, nullptr, 200, 24);
    // The button is twelve half-characters wide. Half of 12, rounded up, is 6, so it takes 72 of
    // the 200 pixels and the edit gets the first 128.
    const int32_t buttonWidth = ((12 + 1) / 2) * 12;
    EXPECT_EQ(plat::WindowGetRect(file->button), (plat::Rect{200 - buttonWidth, 0, 200, 24}));
    EXPECT_EQ(plat::WindowGetRect(file->edit).right, 200 - buttonWidth);
    // Reading property 17 gives the width in number and the height in index, the same fields that
    // set them.
    TNativeValue v{};
    v.property = 17;
    NativeControl_GetValue(file, &v);
    EXPECT_EQ(v.number, 200);
    EXPECT_EQ(v.index, 24);
    // The handle is copied because the control may not be read once it is disposed. It was made
    // last, so it is the last entry of made_ and is removed from there to keep TearDown from
    // disposing it again.
    const THostWindow window = file->window;
    made_.erase(made_.end() - 1);
    NativeControl_Dispose(file);
    EXPECT_FALSE(plat::WindowExists(window));
}

// 20 columns of a 12-pixel font: the older handsets' control is 6 x 32
// wide with a "select" button on the last 12 half-characters; the master's
// button is as wide as its caption in the host's language.
TEST_F(FormControlWnd, AFileControlsButtonByGeneration)
{
    TKernelGeneration older{};
    older.fVersionId = 165;
    older.fFileControlSelectButton = true;
    const char* const master = UIText_Get(148, 1);
    // The whole control is 6 * 20 + 11 = 131 wide. The button takes the caption's length plus two
    // half-characters and 8 pixels more: a caption of six bytes would need 56 and start at 75.
    const int32_t masterLeft = (6 * 20 + 11) - (static_cast<int32_t>(std::strlen(master)) + 2) * 6 - 8;
    const struct {
        const TKernelGeneration* record;
        plat::Rect window, edit, button;
        std::string caption;
    } rows[] = {
        {&older, {0, 0, 192, 20}, {0, 0, 120, 20}, {120, 0, 192, 20}, "select"},
        {nullptr, {0, 0, 131, 20}, {0, 0, masterLeft, 20}, {masterLeft, 0, 131, 20}, master},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        TKernelGeneration own = Kernel_Generation();
        TKernelGenerationStandIn standIn(row.record ? *row.record : own);
        TNativeControl* file = Make(NativeControlType::File, nullptr, 20);
        ASSERT_TRUE(file);
        const plat::Rect window = plat::WindowGetRect(file->window);
        // Only the size is compared, so the window's own position in the pane does not matter.
        EXPECT_EQ((plat::Rect{0, 0, window.width(), window.height()}), row.window);
        EXPECT_EQ(plat::WindowGetRect(file->edit), row.edit);
        EXPECT_EQ(plat::WindowGetRect(file->button), row.button);
        EXPECT_EQ(plat::WindowGetText(file->button), row.caption);
    }
}

TEST_F(FormControlWnd, TextKeysAndFocusReachTheHost)
{
    TNativeControl* text = Make(NativeControlType::Password);
    NativeControl_Show(text, 1);
    NativeControl_Focus(pane_, text);
    EXPECT_EQ(ui::FocusGet(), text->window);
    EXPECT_EQ(Log().styles, (std::vector<int32_t>{3})) << "a password's mode 4 is style state 3";
    plat::MessageSend(text->window, plat::msg::KeyDown, ui::vk::Return, 0);
    EXPECT_EQ(Log().pageInputs, (std::vector<int32_t>{0}));
    // Escape acts when it is released and gives the focus back to the main window.
    plat::MessageSend(text->window, plat::msg::KeyUp, ui::vk::Escape, 0);
    EXPECT_EQ(ui::FocusGet(), Log().main);
    EXPECT_EQ(Log().keys.front(), (std::pair<int32_t, int32_t>{ui::vk::Return, 1}));
    TNativeControl* button = Make(NativeControlType::CheckBox);
    // A check box does not report a style state; focusing it calls the host's focusBrowser. The
    // count of 1 also shows that the password field did not call it.
    NativeControl_Focus(pane_, button);
    EXPECT_EQ(Log().browserFocus, 1);
}

// A list low in the pane: moving the caret to a line below the pane's
// bottom scrolls the page up by what is hidden and a margin.
TEST_F(FormControlWnd, ListCaretBelowThePaneScrollsThePage)
{
    TNativeControl* list = Make(NativeControlType::Select, nullptr, 3);
    ASSERT_EQ(list->kind, NativeWndKind::List);
    for (const char* item : {"a", "b", "c", "d"})
        NativeControl_AddOption(list, item, 1, 0, 0, -1);
    NativeControl_Show(list, 1);
    // The list starts 80 pixels down a pane 100 high, so only its first 20 pixels are in sight.
    NativeControl_Move(list, 11, 0, 80);
    NativeControl_Focus(pane_, list);
    plat::MessageSend(list->window, plat::msg::KeyDown, ui::vk::Down, 0);
    // The line height and the caret's item are asked of the list, so the expected amount follows
    // what the list really did. A line starting at 92 would give 92 + 12 - 100 + 6 = 10.
    const auto height = static_cast<int32_t>(plat::MessageSend(list->window, ui::msg::LbGetItemHeight, 0, 0));
    const auto anchor = static_cast<int32_t>(plat::MessageSend(list->window, ui::msg::LbGetAnchorIndex, 0, 0));
    const int32_t top = 80 + height * anchor;
    // Makes sure a scroll is due at all before its amount is compared.
    ASSERT_GT(top + 12, 100) << "the caret's line reaches below the pane";
    EXPECT_EQ(Log().scrolls, (std::vector<int32_t>{top + 12 - 100 + 6}));
}

TEST_F(FormControlWnd, BrowseButtonPressFocusesTheElementAndReleaseSendsTheSelectKey)
{
    TNativeControl* file = Make(NativeControlType::File);
    NativeControl_Move(file, 6, 30, 40);
    NativeControl_Show(file, 1);
    // The button's rectangle is relative to the control. A press at (2, 3) on the button is
    // therefore reported to the page with the control's own position, 30 and 40, and the button's
    // left edge added.
    const plat::Rect button = plat::WindowGetRect(file->button);
    plat::MessageSend(file->button, plat::msg::LButtonDown, 1, plat::MakeLParam(2, 3));
    EXPECT_EQ(Log().focusPoints, (std::vector<std::pair<int32_t, int32_t>>{{30 + button.left + 2, 40 + 3}}));
    // The button holds the mouse from press to release, so the release reaches it even if the
    // pointer has left it.
    EXPECT_EQ(ui::CaptureGet(), file->button);
    plat::MessageSend(file->button, plat::msg::LButtonUp, 0, plat::MakeLParam(2, 3));
    EXPECT_NE(ui::CaptureGet(), file->button);
    // The click reaches the container as well: mouse down and up, then key press and release.
    EXPECT_EQ(Log().pageInputs, (std::vector<int32_t>{0, 1, 2, 3}));
}

// The arguments are the line's top, its height and the pane's height. A line above the pane
// scrolls back by its negative top, one fully inside gives 0, and one from 95 to 107 in a pane of
// 100 gives 7 hidden pixels plus a margin of 6, so 13.
TEST(FormControlScroll, BringsTheLineIntoThePane)
{
    EXPECT_EQ(Native_ScrollAmount(-5, 12, 100), -5);
    EXPECT_EQ(Native_ScrollAmount(10, 12, 100), 0);
    EXPECT_EQ(Native_ScrollAmount(95, 12, 100), 95 + 12 - 100 + 6);
    // A line at the top of a pane lower than it is scrolled to its bottom.
    EXPECT_EQ(Native_ScrollAmount(0, 20, 10), 0 + 20 - 10 + 6);
}

TEST_F(FormControlWnd, BrowseChoosesThroughTheDialogWithTheMainWindowDisabled)
{
    TNativeControl* file = Make(NativeControlType::File);
    struct Row {
        const char* name;
        size_t bytes;
        int32_t check;
        FileInputOutcome outcome;
        bool pathSet;
    };
    // 0x200000 bytes is the limit itself and is still accepted. The host's budget is 0 here, so
    // the chosen file is the only one counted.
    const Row rows[] = {
        {"fits exactly", 0x200000, 1, FileInputOutcome::Chosen, true},
        {"one byte too many", 0x200001, 1, FileInputOutcome::TooLarge, false},
        {"restricted", 10, 0, FileInputOutcome::Restricted, false},
    };
    for (const Row& row : rows) {
        (void)ui::ControlSetText(file->edit, "");
        // A real file of the row's length is written, since this path measures the file on disk.
        Log().chosen = TempFile(row.bytes);
        Log().check = row.check;
        // Emptied for each row, so a message belongs to the row that is checked.
        Log().messages.clear();
        EXPECT_EQ(FileInput_Browse(file), row.outcome) << row.name;
        EXPECT_EQ(Get(file, 5) == Log().chosen, row.pathSet) << row.name;
        EXPECT_EQ(Log().messages.empty(), row.pathSet) << row.name;
        EXPECT_FALSE(Log().mainEnabledInDialog) << row.name;
        // The main window must be usable again after every outcome, refusals included.
        EXPECT_TRUE(ui::WindowIsEnabled(Log().main)) << row.name;
    }
    // An empty choice makes the host's dialog answer as cancelled.
    Log().chosen.clear();
    EXPECT_EQ(FileInput_Browse(file), FileInputOutcome::Cancelled);
    (void)ui::ControlSetText(file->edit, "/no/such/file.gif");
    // The MIME type comes from the name's extension, so it is given even for a file that does not
    // exist. The missing file is reported on its own, and the count of 1 shows that the readable
    // files before it raised no error.
    EXPECT_EQ(Get(file, 6), "image/gif");
    EXPECT_EQ(Log().uploadErrors, 1) << "an unreadable chosen file is flagged for the upload";
}

}  // namespace
