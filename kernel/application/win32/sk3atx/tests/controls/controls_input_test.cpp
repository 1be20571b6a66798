// Each native control under the keyboard and the mouse on the headless back end.
#include <functional>

#include "controls_test_support.h"

namespace {

using namespace controls;
using ControlsInput = ControlsTest;

// Bytes of two double-byte characters: "あ" and "漢".
constexpr char kA[] = "\x82\xA0";
constexpr char kKan[] = "\x8A\xBF";

// The initial text is a borrowed pointer, so the string behind it must outlive the table.
struct EditRow {
    const char* name;
    const char* initial;
    std::function<void(THostWindow)> act;
    std::string expected;
};

// Each row drives an edit of its own and reads it back through Value, so no row depends on the
// caret or text another one left. The edits stay alive until TearDown disposes them.
TEST_F(ControlsInput, EditsTypeSelectDeleteAndStepOverDoubleByteCharacters)
{
    // In bytes this is 61 82 A0 8A BF 62, six bytes but four characters, which tells a step by
    // character from a step by byte. The rows keep pointers into it, so it must not change while
    // they are in use.
    const std::string mixed = std::string("a") + kA + kKan + "b";
    const EditRow rows[] = {
        {"typing appends at the caret", "", [](THostWindow w) { Type(w, "ab"); }, "ab"},
        {"a double-byte character typed as its two bytes", "x",
         [](THostWindow w) {
             // End puts the caret behind the "x". Type then sends 82 and A0 as two Char messages,
             // so the edit gets the character in halves.
             Key(w, ui::vk::End);
             Type(w, kA);
         },
         std::string("x") + kA},
        {"backspace takes the whole double-byte character", mixed.c_str(),
         [](THostWindow w) {
             // End and Left leave the caret just before the "b". Key follows Back with Char 08,
             // and this one stroke must take both 8A and BF.
             Key(w, ui::vk::End);
             Key(w, ui::vk::Left);
             Key(w, ui::vk::Back);
         },
         std::string("a") + kA + "b"},
        {"delete takes the whole double-byte character", mixed.c_str(),
         [](THostWindow w) {
             // The caret stands at byte 1, with 82 A0 ahead of it. Taking a single byte would
             // leave a stray A0 in the text.
             Key(w, ui::vk::Home);
             Key(w, ui::vk::Right);
             Key(w, ui::vk::Delete);
         },
         std::string("a") + kKan + "b"},
        {"the caret steps over a character, never into it", mixed.c_str(),
         [](THostWindow w) {
             // Two steps from Home cover 1 + 2 bytes and end at byte 3, between the two wide
             // characters. Steps of one byte would end at byte 2, and the dash would split the
             // first of them.
             Key(w, ui::vk::Home);
             Key(w, ui::vk::Right);
             Key(w, ui::vk::Right);
             Type(w, "-");
         },
         std::string("a") + kA + "-" + kKan + "b"},
        {"shift and the arrows select, typing replaces the selection", "abcd",
         [](THostWindow w) {
             // Shift is passed with each arrow because Key releases it after every stroke. The two
             // steps select "ab", which "z" replaces.
             Key(w, ui::vk::Home);
             Key(w, ui::vk::Right, true);
             Key(w, ui::vk::Right, true);
             Type(w, "z");
         },
         "zcd"},
    };
    for (const EditRow& row : rows) {
        TNativeControl* c = Make(NativeControlType::Text, row.initial, 20);
        ASSERT_NE(c, nullptr) << row.name;
        (void)ui::FocusSet(c->window);
        row.act(c->window);
        EXPECT_EQ(Value(c), row.expected) << row.name;
    }
}

TEST_F(ControlsInput, AReadOnlyOrDisabledEditKeepsItsText)
{
    TNativeControl* disabled = Make(NativeControlType::Text, "keep", 10, true);
    EXPECT_EQ(ui::FocusSet(disabled->window), plat::kNoWindow) << "a disabled edit takes no focus";
    TNativeValue readOnly{};
    TNativeControl* c = Make(NativeControlType::Text, "keep");
    // The edit is created as an ordinary one and changed afterwards through
    // NativeControl_SetValue, so the test covers a switch on a living control.
    readOnly.property = 11;
    readOnly.number = 1;
    NativeControl_SetValue(c, &readOnly);
    (void)ui::FocusSet(c->window);
    Type(c->window, "xy");
    Key(c->window, ui::vk::Back);
    EXPECT_EQ(Value(c), "keep");
}

TEST_F(ControlsInput, ButtonsAnswerTheirLabelAndTheRadioOnlyItsOval)
{
    TNativeControl* box = Make(NativeControlType::CheckBox);
    ASSERT_NE(box->label, 0u);
    // A click on the label is a click on the box.
    Click(box->label, 1, 1);
    EXPECT_EQ(Number(box, 1), 1);
    Key(box->window, ui::vk::Space);
    EXPECT_EQ(Number(box, 1), 0) << "space toggles it back";

    TNativeControl* radio = Make(NativeControlType::Radio);
    const plat::Rect r = plat::WindowClientRect(radio->window);
    struct Row {
        const char* name;
        int32_t x, y;
        bool pushed;
    };
    // Both points lie within the window's rectangle, so only the shape of the area that takes the
    // press tells them apart.
    const Row rows[] = {
        {"a corner is outside the oval", 0, 0, false},
        {"the centre is inside", r.width() / 2, r.height() / 2, true},
    };
    for (const Row& row : rows) {
        plat::MessageSend(radio->window, plat::msg::LButtonDown, 1, plat::MakeLParam(row.x, row.y));
        // The state is read between press and release, which is why Click, sending both at once,
        // does not serve here. The release still has to follow, so that the next row starts with
        // no press pending.
        const bool pushed = (plat::MessageSend(radio->window, ui::msg::BmGetState, 0, 0) & ui::kPushed) != 0;
        plat::MessageSend(radio->window, plat::msg::LButtonUp, 0, plat::MakeLParam(row.x, row.y));
        EXPECT_EQ(pushed, row.pushed) << row.name;
    }

    TNativeControl* push = Make(NativeControlType::Push, "Go", 0);
    EXPECT_EQ(plat::WindowGetText(push->label), "Go");
    // The 14 is the height Make passes in its TNativeCreate, so the two must change together.
    EXPECT_EQ(NativeLabel_FontHeight(push->label), 14) << "the core font's height reaches the label";
    EXPECT_EQ(NativeLabel_FontHeight(box->label), 0) << "a check box's label paints at its own height";
    Click(push->label, 2, 2);
    // The log is reset only in SetUp, so this zero also covers the earlier clicks on the check
    // box's label and the radio.
    EXPECT_EQ(Log().browserFocus, 0) << "a click is the button's own business";
    EXPECT_TRUE(ui::FocusGet() == push->window) << "the label hands the press to its button";
}

TEST_F(ControlsInput, ListsAndDropDownsPickByMouseAndKeys)
{
    TNativeControl* list = Make(NativeControlType::Select, nullptr, 4);
    for (const char* option : {"red", "green", "blue"})
        NativeControl_AddOption(list, option, static_cast<int32_t>(std::strlen(option)), 0, 0, -1);
    const auto itemHeight = static_cast<int32_t>(plat::MessageSend(list->window, ui::msg::LbGetItemHeight, 0, 0));
    EXPECT_EQ(itemHeight, NativeList_ItemHeight(14));
    // The point is half way down the third item, index 2. With items 16 pixels high, y would be 2
    // + 32 + 8 = 42.
    Click(list->window, 10, 2 + itemHeight * 2 + itemHeight / 2);
    EXPECT_EQ(Number(list, 2, 2), 1) << "the clicked item is picked";
    EXPECT_EQ(Number(list, 2, 0), 0);
    Key(list->window, ui::vk::Up);
    EXPECT_EQ(Number(list, 2, 1), 1) << "up picks the item above";

    TNativeControl* combo = Make(NativeControlType::Select, nullptr, 1);
    for (const char* option : {"one", "two", "three"})
        NativeControl_AddOption(combo, option, static_cast<int32_t>(std::strlen(option)), 0, 0, -1);
    EXPECT_EQ(Number(combo, 2, 0), 1) << "the first option is selected";
    (void)ui::FocusSet(combo->window);
    // No click comes first: the keys alone move the choice from option 0 to 1 and then 2.
    Key(combo->window, ui::vk::Down);
    Key(combo->window, ui::vk::Down);
    EXPECT_EQ(Number(combo, 2, 2), 1);
    Key(combo->window, ui::vk::Home);
    EXPECT_EQ(Number(combo, 2, 0), 1);
}

TEST(ComboLayout, WrapsBeforeTheRightEdgeAndKeepsDoubleByteCharactersWhole)
{
    // Every byte is 10 pixels wide, so a double-byte character is 20.
    auto measure = [](void*, const char*, int32_t bytes) { return bytes * 10; };
    struct Row {
        const char* name;
        std::string text;
        int32_t width;
        bool wrap;
        std::vector<int32_t> starts;
    };
    // With 40 pixels "abc" ends at 30 and "d" would reach 40, so it starts a new line at byte 3.
    // At 42 it wraps as well, though it would end 2 pixels short of the width. In the double-byte
    // row "ab" takes 20 and the next character would reach 40, so it moves whole to byte 2.
    const Row rows[] = {
        {"fits on one line", "abc", 40, true, {0}},
        {"wraps where the next character reaches the edge", "abcdef", 40, true, {0, 3}},
        {"a character that would end on the edge wraps", "abcdef", 42, true, {0, 3}},
        {"the selection field stays on one line", "abcdef", 40, false, {0}},
        {"a double-byte character moves whole", std::string("ab") + kA + "c", 40, true, {0, 2}},
        {"a narrow item still puts a character on each line", "ab", 5, true, {0, 1}},
        {"empty text is one empty line", "", 40, true, {0}},
    };
    for (const Row& row : rows) {
        // The results are byte offsets of the line starts. The table's rows need two at most; a
        // row with more than 8 lines needs a larger array.
        int32_t starts[8];
        const int32_t n = NativeCombo_LayoutLines(row.text.data(), static_cast<int32_t>(row.text.size()), row.width,
                                                  row.wrap ? 1 : 0, measure, nullptr, starts, 8);
        EXPECT_EQ(std::vector<int32_t>(starts, starts + n), row.starts) << row.name;
    }
}

TEST(ButtonLabel, PlacementAndFontHeight)
{
    struct Row {
        const char* name;
        uint32_t style;
        NativeRect expected;
    };
    // All rows use a button of 60 by 20. A push button's label keeps 3 pixels free at the left and
    // right, 4 above and 5 below.
    const Row rows[] = {
        {"check box", ui::bs::AutoCheckBox, {18, 0, 60, 20}},
        {"radio button", ui::bs::RadioButton, {18, 0, 60, 20}},
        {"push button", ui::bs::PushButton, {3, 4, 57, 15}},
    };
    for (const Row& row : rows) {
        const NativeRect r = NativeLabel_Placement(row.style, 60, 20);
        EXPECT_EQ(r.left, row.expected.left) << row.name;
        EXPECT_EQ(r.top, row.expected.top) << row.name;
        EXPECT_EQ(r.right, row.expected.right) << row.name;
        EXPECT_EQ(r.bottom, row.expected.bottom) << row.name;
    }
}

}  // namespace

namespace {

using namespace controls;
using ControlsEnd = ControlsTest;

// A disposed control's class gets its own end messages, so that nothing of
// it stays behind under a handle the loop may give out again.
TEST_F(ControlsEnd, TheControlClassesForgetADisposedControl)
{
    const NativeControlType types[] = {NativeControlType::Text, NativeControlType::Push, NativeControlType::Radio,
                                       NativeControlType::Select, NativeControlType::File};
    for (const NativeControlType type : types) {
        TNativeControl* c = Make(type, "v", type == NativeControlType::Select ? 1 : 10);
        ASSERT_NE(c, nullptr);
        // Make has just added this control at the end of the list. It must come off, or TearDown
        // would dispose it a second time.
        made_.pop_back();
        const THostWindow window = c->window, label = c->label;
        // For a file control the style is asked of its button, a window of its own inside the
        // control. The handles are copied here because c must not be read after the disposal.
        const THostWindow inner = c->kind == NativeWndKind::File ? c->button : window;
        // A style other than 0 beforehand gives the 0 expected after the disposal its meaning.
        ASSERT_NE(ui::WindowStyle(inner), 0u);
        NativeControl_Dispose(c);
        EXPECT_EQ(ui::WindowStyle(inner), 0u) << static_cast<int>(type);
        EXPECT_FALSE(plat::WindowExists(window)) << static_cast<int>(type);
        if (label) {
            EXPECT_FALSE(plat::WindowExists(label)) << static_cast<int>(type);
        }
    }
}

}  // namespace
