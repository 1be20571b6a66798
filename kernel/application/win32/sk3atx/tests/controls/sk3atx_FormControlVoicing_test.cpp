// The star after a kana typed by the keypad gives it its voicing marks in
// turn, as the handset's keypad does.
#include <string>
#include <vector>

#include "controls_test_support.h"

namespace {

class FormControlVoicing : public controls::ControlsTest {};

// Keys typed into a field of input style 1 (hiragana) or 2 (half-width
// katakana), and the Shift_JIS text they leave. A k, s or t row kana
// alternates with its voiced form, an h row kana goes voiced, half-voiced and
// back; a half-width kana carries its mark as a byte after it; a kana with
// no mark, an empty field, or a mark that is not a kana's keeps the star as typed.
TEST_F(FormControlVoicing, TheStarTurnsTheKanaBeforeTheCaretThroughItsMarks)
{
    constexpr int32_t kStar = 10, kRight = 17;
    struct Row {
        const char* name;
        int32_t mode;
        std::vector<int32_t> keys;
        std::string typed;
    } rows[] = {
        {"ka, ga", 1, {2, kStar}, "\x82\xAA"},
        {"ga back to ka", 1, {2, kStar, kStar}, "\x82\xA9"},
        {"ko (the fifth), go", 1, {2, 2, 2, 2, 2, kStar}, "\x82\xB2"},
        {"so, zo", 1, {3, 3, 3, 3, 3, kStar}, "\x82\xBC"},
        {"chi, dji", 1, {4, 4, kStar}, "\x82\xC0"},
        {"tsu, dzu: past the small tsu", 1, {4, 4, 4, kStar}, "\x82\xC3"},
        {"to, do", 1, {4, 4, 4, 4, 4, kStar}, "\x82\xC7"},
        {"small tsu takes no mark", 1, {4, 4, 4, 4, 4, 4, kStar}, "\x82\xC1*"},
        {"ha, ba, pa, ha", 1, {6, kStar}, "\x82\xCE"},
        {"ha, pa", 1, {6, kStar, kStar}, "\x82\xCF"},
        {"pa back to ha", 1, {6, kStar, kStar, kStar}, "\x82\xCD"},
        {"ho, bo, po", 1, {6, 6, 6, 6, 6, kStar, kStar}, "\x82\xDB"},
        {"a takes no mark", 1, {1, kStar}, "\x82\xA0*"},
        {"na takes no mark", 1, {5, kStar}, "\x82\xC8*"},
        {"an empty field", 1, {kStar}, "*"},
        {"the same key after the star starts a kana", 1, {2, kStar, 2}, "\x82\xAA\x82\xA9"},
        {"the kana before the last one stays", 1, {6, kRight, 2, kStar}, "\x82\xCD\x82\xAA"},
        {"half-width ka, ga", 2, {2, kStar}, "\xB6\xDE"},
        {"half-width ga back to ka", 2, {2, kStar, kStar}, "\xB6"},
        {"half-width ha, ba, pa, ha", 2, {6, kStar, kStar, kStar}, "\xCA"},
        {"half-width ho, po", 2, {6, 6, 6, 6, 6, kStar, kStar}, "\xCE\xDF"},
        {"half-width u, vu", 2, {1, 1, 1, kStar}, "\xB3\xDE"},
        {"half-width a takes no mark", 2, {1, kStar}, "\xB1*"},
        {"half-width ra takes no mark", 2, {9, kStar}, "\xD7*"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TNativeControl* c = Make(NativeControlType::Text, nullptr, 10, false, row.mode);
        ASSERT_NE(c, nullptr);
        for (const int32_t key : row.keys) EXPECT_TRUE(NativeText_TypeHandsetKey(c->window, key));
        EXPECT_EQ(Value(c), row.typed);
    }
    // A letter field keeps its star as before.
    TNativeControl* letters = Make(NativeControlType::Text);
    EXPECT_TRUE(NativeText_TypeHandsetKey(letters->window, 2));
    EXPECT_TRUE(NativeText_TypeHandsetKey(letters->window, kStar));
    EXPECT_EQ(Value(letters), "a*");
}

// The kana is read from the start of the text: a two-byte character whose
// second byte looks like a half-width kana is not taken for one, a letter
// before a kana is a character of its own; a kana in the middle of the text
// turns where the caret stands after it.
TEST_F(FormControlVoicing, TheCharacterBeforeTheCaretIsReadWhole)
{
    TNativeControl* c = Make(NativeControlType::Text, "\x83\xB6", 10, false, 2);  // a full-width small ke
    ASSERT_NE(c, nullptr);
    plat::MessageSend(c->window, controls::ui::msg::EmSetSel, 2, 2);
    EXPECT_TRUE(NativeText_TypeHandsetKey(c->window, 10));
    EXPECT_EQ(Value(c), "\x83\xB6*");
    TNativeControl* after = Make(NativeControlType::Text, "a\xB6", 10, false, 2);  // a letter, then ka
    plat::MessageSend(after->window, controls::ui::msg::EmSetSel, 2, 2);
    EXPECT_TRUE(NativeText_TypeHandsetKey(after->window, 10));
    EXPECT_EQ(Value(after), "a\xB6\xDE") << "a one-byte letter is no lead byte";
    TNativeControl* middle = Make(NativeControlType::Text, "\xB6\xBB", 10, false, 2);
    plat::MessageSend(middle->window, controls::ui::msg::EmSetSel, 1, 1);
    EXPECT_TRUE(NativeText_TypeHandsetKey(middle->window, 10));
    EXPECT_EQ(Value(middle), "\xB6\xDE\xBB");
}

}  // namespace
