// The edit: typing, deleting, caret and selection over double-byte text, limits, modes, the mouse.
#include <gtest/gtest.h>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

using namespace uitest;
namespace vk = ui::vk;
namespace es = ui::es;

// "あ" and "漢" in CP932: two-byte characters.
constexpr char kA[] = "\x82\xA0";
constexpr char kKan[] = "\x8A\xBF";

// One piece of input. Key sends a virtual key with its modifiers, and Type sends characters, among
// them control characters such as backspace or Enter. A step uses only the fields of its kind.
struct Step {
    enum Kind { Key, Type } kind;
    uint32_t vk = 0;
    bool shift = false;
    bool ctrl = false;
    std::string text;
};
Step K(uint32_t v, bool shift = false, bool ctrl = false) { return {Step::Key, v, shift, ctrl, {}}; }
Step T(std::string text) { return {Step::Type, 0, false, false, std::move(text)}; }

// The limit and the selection count bytes, not characters: "x", one double-byte character and "y"
// put the caret at 4.
struct EditCase {
    const char* name;
    uint32_t style;
    size_t limit;  // 0: the default
    std::string initial;
    std::vector<Step> steps;
    std::string text;
    size_t selStart;
    size_t selEnd;
};

// Joins the parts at run time, because kA and kKan are arrays and cannot stand next to a literal
// to be merged with it.
std::string Cat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (auto p : parts)
        out += p;
    return out;
}

// With a limit of 2 and "a" typed, one byte is left, so a double-byte character is refused whole.
// Enter in a multiline edit stores two bytes, so "ab", the break and "cd" end at 6. For Up, the
// caret starts at the end of "xy", column 2, and lands at offset 2 of "abcd".
const EditCase kEditCases[] = {
    {"TypesAscii", 0, 0, "", {T("abc")}, "abc", 3, 3},
    {"TypesDoubleByteFromTwoChars", 0, 0, "", {T(Cat({"x", kA, "y"}))}, Cat({"x", kA, "y"}), 4, 4},
    {"LeftStepsOverDoubleByte", 0, 0, Cat({"a", kA, "b"}), {K(vk::End), K(vk::Left), K(vk::Left)}, Cat({"a", kA, "b"}), 1, 1},
    {"RightStepsOverDoubleByte", 0, 0, Cat({kA, kKan}), {K(vk::Right)}, Cat({kA, kKan}), 2, 2},
    {"BackspaceTakesWholeCharacter", 0, 0, Cat({"a", kA}), {K(vk::End), T("\b")}, "a", 1, 1},
    {"DeleteTakesWholeCharacter", 0, 0, Cat({kA, "b"}), {K(vk::Home), K(vk::Delete)}, "b", 0, 0},
    {"ShiftSelectsAndTypingReplaces", 0, 0, Cat({"ab", kA}), {K(vk::End), K(vk::Left, true), K(vk::Left, true), T("Z")}, "aZ", 2, 2},
    {"ShiftHomeSelectsToStart", 0, 0, "hello", {K(vk::End), K(vk::Left), K(vk::Home, true)}, "hello", 0, 4},
    {"LeftCollapsesSelection", 0, 0, "hello", {K(vk::End), K(vk::Left, true), K(vk::Left, true), K(vk::Left)}, "hello", 3, 3},
    {"SelectAllAndDelete", 0, 0, "hello", {T("\x01"), K(vk::Delete)}, "", 0, 0},
    {"LimitStopsTyping", 0, 3, "", {T("abcd")}, "abc", 3, 3},
    {"LimitNeverSplitsDoubleByte", 0, 2, "", {T("a"), T(kA)}, "a", 1, 1},
    {"LimitStillAllowsBackspaceAndArrows", 0, 3, "abc", {K(vk::End), T("x"), K(vk::Left), T("\b")}, "ac", 1, 1},
    {"ReadOnlyIgnoresTypingButMoves", es::ReadOnly, 0, "abc", {T("x"), K(vk::End), T("\b"), K(vk::Delete), K(vk::Left)}, "abc", 2, 2},
    {"MultilineEnterBreaksLine", es::Multiline, 0, "", {T("ab\r"), T("cd")}, "ab\r\ncd", 6, 6},
    {"MultilineUpKeepsColumn", es::Multiline, 0, "abcd\r\nxy", {K(vk::End, false, true), K(vk::Up)}, "abcd\r\nxy", 2, 2},
    {"MultilineBackspaceJoinsLines", es::Multiline, 0, "ab\r\ncd", {K(vk::End, false, true), K(vk::Home), T("\b")}, "abcd", 2, 2},
    {"SingleLineDropsLineBreakOfPaste", 0, 0, "", {T("ab\r")}, "ab", 2, 2},
};

class EditTest : public UiTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditTest, KeysGiveTextAndSelection)
{
    const EditCase& c = GetParam();
    const auto edit = make(ui::kEditClass, c.style | ui::ws::Border, {10, 10, 210, 60}, "");
    // The caret stands at the start after this, which is why rows that work on the end of the text
    // begin with the End key.
    ui::ControlSetText(edit, c.initial);
    // A limit of 0 sends no message, so the edit keeps its default.
    if (c.limit)
        send(edit, ui::msg::EmSetLimitText, c.limit);
    ui::FocusSet(edit);
    for (const Step& s : c.steps) {
        if (s.kind == Step::Key)
            key(edit, s.vk, s.shift, s.ctrl);
        else
            type(edit, s.text);
    }
    EXPECT_EQ(plat::WindowGetText(edit), c.text);
    // The start is in the low 16 bits and the end in the high 16. The unsigned type keeps the
    // shift from carrying a sign into the end.
    const auto sel = static_cast<uint32_t>(send(edit, ui::msg::EmGetSel));
    EXPECT_EQ(sel & 0xFFFF, c.selStart);
    EXPECT_EQ(sel >> 16, c.selEnd);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditTest, ::testing::ValuesIn(kEditCases),
                         [](const auto& row) { return std::string(row.param.name); });

class EditMouseTest : public UiTest {};

TEST_F(EditMouseTest, ClickDragAndDoubleClickSelect)
{
    const auto edit = make(ui::kEditClass, ui::ws::Border, {10, 10, 250, 40}, "");
    // Byte offsets: "one " takes 0 to 3, the double-byte characters start at 4 and 6, the second
    // space is at 8, and "three" runs from 9 to 14.
    ui::ControlSetText(edit, Cat({"one ", kA, kKan, " three"}));
    // Gives a point inside the line of text: the character's left edge, moved two pixels down.
    const auto at = [&](size_t offset) {
        const auto p = send(edit, ui::msg::EmPosFromChar, offset);
        return std::pair<int32_t, int32_t>(plat::LowWord(p), plat::HighWord(p) + 2);
    };
    // A press at a character's cell takes the focus and puts the caret before it.
    auto [x, y] = at(4);
    // One pixel right of the cell's left edge, so the nearest boundary is the one before the
    // character.
    click(edit, x + 1, y);
    EXPECT_EQ(ui::FocusGet(), edit);
    EXPECT_EQ(send(edit, ui::msg::EmGetSel), plat::MakeLParam(4, 4));
    EXPECT_EQ(ui::CaptureGet(), plat::kNoWindow) << "the release ends the capture";

    // Dragging from 4 to 8 selects the two double-byte characters.
    send(edit, plat::msg::LButtonDown, 1, plat::MakeLParam(x + 1, y));
    EXPECT_EQ(ui::CaptureGet(), edit);
    auto [x8, y8] = at(8);
    send(edit, plat::msg::MouseMove, 1, plat::MakeLParam(x8 + 1, y8));
    send(edit, plat::msg::LButtonUp, 0, plat::MakeLParam(x8 + 1, y8));
    EXPECT_EQ(send(edit, ui::msg::EmGetSel), plat::MakeLParam(4, 8));

    // A press in the middle of a double-byte character never splits it.
    auto [x6, y6] = at(6);
    // Two pixels left of offset 6 is in the right half of the character that starts at 4, so the
    // caret goes behind it. Seven pixels left is in the other half, and the caret goes before it.
    // Offset 5 must not come up.
    click(edit, x6 - 2, y6);
    EXPECT_EQ(send(edit, ui::msg::EmGetSel) & 0xFFFF, 6) << "nearest boundary of the pressed cell";
    click(edit, x6 - 7, y6);
    EXPECT_EQ(send(edit, ui::msg::EmGetSel) & 0xFFFF, 4);

    // A double click selects the word under it.
    auto [x10, y10] = at(10);
    // Offset 10 is the "h" of "three", so the selection must reach back to 9 and on to the end at
    // 14, without the space before the word.
    click(edit, x10 + 1, y10, plat::msg::LButtonDoubleClick);
    EXPECT_EQ(send(edit, ui::msg::EmGetSel), plat::MakeLParam(9, 14));
}

TEST_F(EditMouseTest, RightAlignedTextEndsAtTheRightEdge)
{
    const auto left = make(ui::kEditClass, ui::ws::Border, {10, 10, 210, 40}, "", 1);
    const auto right = make(ui::kEditClass, ui::ws::Border | es::Right, {10, 50, 210, 80}, "", 2);
    ui::ControlSetText(left, "abc");
    ui::ControlSetText(right, "abc");
    const int32_t leftX = plat::LowWord(send(left, ui::msg::EmPosFromChar, 0));
    // Offset 3 lies behind the last character, so this is the right end of the text. In an edit
    // 200 wide it must be within 10 pixels of the edge.
    const int32_t rightX = plat::LowWord(send(right, ui::msg::EmPosFromChar, 3));
    EXPECT_LE(leftX, 3);
    EXPECT_GE(rightX, 190);
}

TEST_F(EditMouseTest, PasswordHidesTextFromClipboardAndDisabledTakesNothing)
{
    const auto pass = make(ui::kEditClass, es::Password, {10, 10, 210, 40}, "", 1);
    ui::ClipboardSet("before");
    ui::FocusSet(pass);
    // After the word come the control characters for select all, copy and cut. The clipboard must
    // still hold "before", and the cut must not remove the text either.
    type(pass, "secret\x01\x03\x18");
    EXPECT_EQ(ui::ClipboardGet(), "before") << "a password is never copied or cut";
    EXPECT_EQ(plat::WindowGetText(pass), "secret");

    const auto off = make(ui::kEditClass, ui::ws::Disabled, {10, 50, 210, 80}, "", 2);
    // The disabled edit is refused the focus, and the password field keeps it. The click and the
    // character sent straight to the disabled edit must change nothing either.
    EXPECT_EQ(ui::FocusSet(off), plat::kNoWindow);
    EXPECT_EQ(ui::FocusGet(), pass);
    click(off, 5, 5);
    type(off, "x");
    EXPECT_EQ(plat::WindowGetText(off), "");
    EXPECT_EQ(ui::FocusGet(), pass);
}

TEST_F(EditMouseTest, NotifiesChangeFocusAndMaxText)
{
    const auto edit = make(ui::kEditClass, 0, {10, 10, 210, 40}, "", 7);
    send(edit, ui::msg::EmSetLimitText, 2);
    ui::FocusSet(edit);
    // The first two characters each report Change. The third goes over the limit and reports
    // MaxText without a Change.
    type(edit, "abc");
    ui::FocusSet(plat::kNoWindow);
    const std::vector<Note> expected = {{7, ui::en::SetFocus}, {7, ui::en::Change}, {7, ui::en::Change},
                                        {7, ui::en::MaxText},  {7, ui::en::KillFocus}};
    EXPECT_EQ(Log().notes, expected);
}

// A field reached with Tab has all its text selected, so that what is typed
// replaces it; a field of an editable combo box likewise. A click places the
// caret instead.
TEST_F(EditMouseTest, TabIntoAFieldSelectsAllOfIt)
{
    const auto first = make(ui::kButtonClass, ui::ws::TabStop, {10, 10, 60, 30}, "b", 1);
    const auto field = make(ui::kEditClass, ui::ws::TabStop, {10, 40, 210, 60}, "384000", 2);
    const auto combo = make(ui::kComboBoxClass, ui::cbs::DropDown | ui::cbs::HasStrings | ui::ws::TabStop,
                            {10, 70, 210, 170}, "", 3);
    plat::WindowSetText(combo, "http://a/");
    ui::FocusSet(first);
    EXPECT_EQ(ui::FocusNextTabStop(first, false), field);
    // The field held "384000". Getting just "9600" back proves that the whole text was selected
    // when Tab arrived.
    type(field, "9600");
    EXPECT_EQ(plat::WindowGetText(field), "9600");
    EXPECT_EQ(ui::FocusNextTabStop(field, false), combo);
    // The focus is in the edit field inside the box, so the character is sent to whatever window
    // has the focus.
    type(ui::FocusGet(), "x");
    EXPECT_EQ(plat::WindowGetText(combo), "x");
    // Going back starts from the box itself, although its inner field has the focus.
    EXPECT_EQ(ui::FocusNextTabStop(combo, true), field) << "backwards too";
    // Start 0 in the low word and end 4 in the high word: the four characters of "9600".
    EXPECT_EQ(send(field, ui::msg::EmGetSel), plat::LResult{4 << 16});
    // The click drops the selection and puts the caret at the start, so "1" goes in front of
    // "9600" and does not replace it.
    click(field, 3, 5);
    type(field, "1");
    EXPECT_EQ(plat::WindowGetText(field), "19600");
}

}  // namespace
