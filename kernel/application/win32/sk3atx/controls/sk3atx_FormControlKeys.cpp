// Host layer: typing into the native form controls with the handset's keypad.
#include "application/win32/sk3atx/controls/sk3atx_FormControlWnd.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEditWnd.h"

#include <cstring>
#include <string>

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

namespace ui = plat::ui;

namespace {

TControlsArea& Area() { return HostAreas().fControls; }

constexpr int32_t kNumericInputMode = 4;
constexpr int32_t kKeyLeft = 16, kKeyRight = 17;
// The letters of the keys 0 to 9, the star and the hash key, the digit last.
constexpr const char* kKeyLetters[] = {" 0", ".@-_/:~1", "abc2", "def3", "ghi4", "jkl5",
                                       "mno6", "pqrs7", "tuv8", "wxyz9", "*", "#"};

// The kana each key gives in turn (Shift_JIS), as the handset's keypad
// shows them: hiragana for input style 1, half-width katakana for style 2;
// the key's digit comes last.
struct TKanaKey {
    const char* fChars[12];
};
constexpr TKanaKey kHiraganaKeys[] = {
    {{"\x82\xED", "\x82\xF0", "\x82\xF1", "\x82\xEC", "\x81[", "0"}},
    {{"\x82\xA0", "\x82\xA2", "\x82\xA4", "\x82\xA6", "\x82\xA8", "\x82\x9F", "\x82\xA1", "\x82\xA3", "\x82\xA5",
      "\x82\xA7", "1"}},
    {{"\x82\xA9", "\x82\xAB", "\x82\xAD", "\x82\xAF", "\x82\xB1", "2"}},
    {{"\x82\xB3", "\x82\xB5", "\x82\xB7", "\x82\xB9", "\x82\xBB", "3"}},
    {{"\x82\xBD", "\x82\xBF", "\x82\xC2", "\x82\xC4", "\x82\xC6", "\x82\xC1", "4"}},
    {{"\x82\xC8", "\x82\xC9", "\x82\xCA", "\x82\xCB", "\x82\xCC", "5"}},
    {{"\x82\xCD", "\x82\xD0", "\x82\xD3", "\x82\xD6", "\x82\xD9", "6"}},
    {{"\x82\xDC", "\x82\xDD", "\x82\xDE", "\x82\xDF", "\x82\xE0", "7"}},
    {{"\x82\xE2", "\x82\xE4", "\x82\xE6", "\x82\xE1", "\x82\xE3", "\x82\xE5", "8"}},
    {{"\x82\xE7", "\x82\xE8", "\x82\xE9", "\x82\xEA", "\x82\xEB", "9"}},
    {{"*"}},
    {{"#"}},
};
constexpr TKanaKey kKatakanaKeys[] = {
    {{"\xDC", "\xA6", "\xDD", "\xB0", "0"}},
    {{"\xB1", "\xB2", "\xB3", "\xB4", "\xB5", "\xA7", "\xA8", "\xA9", "\xAA", "\xAB", "1"}},
    {{"\xB6", "\xB7", "\xB8", "\xB9", "\xBA", "2"}},
    {{"\xBB", "\xBC", "\xBD", "\xBE", "\xBF", "3"}},
    {{"\xC0", "\xC1", "\xC2", "\xC3", "\xC4", "\xAF", "4"}},
    {{"\xC5", "\xC6", "\xC7", "\xC8", "\xC9", "5"}},
    {{"\xCA", "\xCB", "\xCC", "\xCD", "\xCE", "6"}},
    {{"\xCF", "\xD0", "\xD1", "\xD2", "\xD3", "7"}},
    {{"\xD4", "\xD5", "\xD6", "\xAC", "\xAD", "\xAE", "8"}},
    {{"\xD7", "\xD8", "\xD9", "\xDA", "\xDB", "9"}},
    {{"*"}},
    {{"#"}},
};
constexpr int32_t kHiraganaInputMode = 1, kKatakanaInputMode = 2;
static_assert(sizeof(kHiraganaKeys) / sizeof(kHiraganaKeys[0]) == 12 &&
              sizeof(kKatakanaKeys) / sizeof(kKatakanaKeys[0]) == 12);

// How many characters the key gives in turn in the input mode, and (into
// `out`, zero-ended) the one of its n-th press in a row, counted round.
int32_t KeyCharacter(int32_t mode, int32_t code, int32_t n, char (&out)[3])
{
    if (mode != kHiraganaInputMode && mode != kKatakanaInputMode) {
        const char* letters = kKeyLetters[code];
        const auto count = static_cast<int32_t>(std::strlen(letters));
        out[0] = letters[n % count];
        out[1] = 0;
        return count;
    }
    const TKanaKey& key = (mode == kHiraganaInputMode ? kHiraganaKeys : kKatakanaKeys)[code];
    int32_t count = 0;
    while (count < 12 && key.fChars[count]) ++count;
    const char* chosen = key.fChars[n % count];
    const size_t length = std::strlen(chosen);
    std::memcpy(out, chosen, length + 1);
    return count;
}

// Whether the format lets only digits in: each class letter N or n (counts,
// '*' and the class of a "<ja:n>" group included).
bool DigitsOnly(const char* format)
{
    if (!format || !*format)
        return false;
    bool any = false;
    for (const char* at = format; *at; ++at) {
        char letter = *at;
        if (letter == '<') {
            const char* colon = std::strchr(at, ':');
            const char* close = std::strchr(at, '>');
            if (!colon || !close || colon > close)
                return false;
            letter = colon[1];
            at = close;
        } else if (letter == '*' || (letter >= '0' && letter <= '9')) {
            continue;
        }
        if (letter != 'N' && letter != 'n')
            return false;
        any = true;
    }
    return any;
}

void ReplaceSelection(THostWindow edit, const char* text)
{
    plat::MessageSend(edit, ui::msg::EmReplaceSel, 0, reinterpret_cast<intptr_t>(text));
}

constexpr int32_t kKeyStar = 10;
constexpr uint8_t kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;  // half-width, after their kana

bool IsShiftJISLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The kana the star turns the character into, as the handset's keypad turns
// it: voiceless, voiced, then (h row) half-voiced, and round again; empty
// for a character that takes no mark. Hiragana are Shift_JIS pairs; a
// half-width kana carries its mark as a byte of its own after it.
std::string NextVoicing(const std::string& ch)
{
    const auto at = [&](size_t i) { return static_cast<uint8_t>(ch[i]); };
    if (ch.size() == 2 && at(0) == 0x82) {
        const uint8_t c = at(1);
        // The k, s, t rows alternate voiceless and voiced from their first
        // kana (the small tsu between them takes no mark).
        for (const auto& [first, last] : {std::pair<uint8_t, uint8_t>{0xA9, 0xBC}, {0xBD, 0xC0}, {0xC2, 0xC7}}) {
            if (c >= first && c <= last)
                return {static_cast<char>(0x82), static_cast<char>((c - first) % 2 == 0 ? c + 1 : c - 1)};
        }
        if (c >= 0xCD && c <= 0xDB)  // the h row: three forms each
            return {static_cast<char>(0x82), static_cast<char>((c - 0xCD) % 3 == 2 ? c - 2 : c + 1)};
        return {};
    }
    if (ch.empty() || ch.size() > 2)
        return {};
    const uint8_t base = at(0);
    const bool voiced = (base >= 0xB6 && base <= 0xC4) || base == 0xB3;  // k, s, t rows and u
    const bool halves = base >= 0xCA && base <= 0xCE;                    // the h row
    if (!voiced && !halves)
        return {};
    const std::string kana(1, static_cast<char>(base));
    if (ch.size() == 1)
        return kana + static_cast<char>(kVoicedMark);
    if (at(1) == kVoicedMark)
        return halves ? kana + static_cast<char>(kSemiVoicedMark) : kana;
    return at(1) == kSemiVoicedMark && halves ? kana : std::string{};
}

// The star after a kana: the kana before the caret takes its next mark in
// place; false when what lies before the caret takes none.
bool Revoice(THostWindow edit)
{
    const std::string text = plat::WindowGetText(edit);
    const auto sel = static_cast<uint32_t>(plat::MessageSend(edit, ui::msg::EmGetSel, 0, 0));
    const size_t caret = std::min<size_t>(sel & 0xFFFF, text.size());
    // Where the last two characters before the caret begin, read from the start by lead bytes.
    size_t last = std::string::npos, before = std::string::npos;
    for (size_t at = 0; at < caret;) {
        before = last;
        last = at;
        at += IsShiftJISLead(static_cast<uint8_t>(text[at])) && at + 1 < caret ? 2 : 1;
    }
    if (last == std::string::npos)
        return false;
    size_t from = last;
    const auto mark = static_cast<uint8_t>(text[last]);
    if (caret - last == 1 && (mark == kVoicedMark || mark == kSemiVoicedMark) && before != std::string::npos &&
        last - before == 1)
        from = before;
    const std::string next = NextVoicing(text.substr(from, caret - from));
    if (next.empty())
        return false;
    plat::MessageSend(edit, ui::msg::EmSetSel, from, static_cast<intptr_t>(caret));
    ReplaceSelection(edit, next.c_str());
    return true;
}

// The handset key typed into an edit window in the input mode and format
// of the field it edits.
tova_bool TypeHandsetKey(THostWindow focus, int32_t inputMode, const char* format, int32_t code)
{
    TControlsArea& area = Area();
    if (code == kKeyLeft || code == kKeyRight) {
        // The letter stands; the caret moves as the edit moves it, the page's
        // focus stays. With the caret at the text's end (start) and no letter
        // to end, the key is the page's: it moves the focus on, or a button
        // beside a field could never be reached by the keypad.
        const bool tapping = area.fTapWindow == focus;
        area.fTapWindow = 0;
        // The caret already stands after the letter: right only ends it, or
        // the next letter typed before a text would land past its first character.
        if (tapping && code == kKeyRight)
            return tova_true;
        const auto sel = static_cast<uint32_t>(plat::MessageSend(focus, ui::msg::EmGetSel, 0, 0));
        const uint32_t from = sel & 0xFFFF, to = sel >> 16;
        if (!tapping && from == to &&
            (code == kKeyLeft ? from == 0 : to >= plat::WindowGetText(focus).size()))
            return tova_false;
        plat::MessageSend(focus, plat::msg::KeyDown, code == kKeyLeft ? ui::vk::Left : ui::vk::Right, 0);
        return tova_true;
    }
    if (code < 0 || code > 11)
        return tova_false;
    const bool digits = inputMode == kNumericInputMode || DigitsOnly(format);
    if (digits) {
        area.fTapWindow = 0;
        if (code > 9)
            return tova_false;
        const char text[2] = {static_cast<char>('0' + code), 0};
        ReplaceSelection(focus, text);
        return tova_true;
    }
    if (code == kKeyStar && (inputMode == kHiraganaInputMode || inputMode == kKatakanaInputMode)) {
        // The kana stands with its new mark; the next press starts a kana of its own.
        area.fTapWindow = 0;
        if (Revoice(focus))
            return tova_true;
        // Nothing before the caret takes a mark: the star types itself.
    }
    // The same key again chooses the next letter only while nothing else
    // reached the control since: the caret and the text's end stand as it left them.
    const auto caret = static_cast<uint32_t>(plat::MessageSend(focus, ui::msg::EmGetSel, 0, 0)) & 0xFFFF;
    const bool again = area.fTapWindow == focus && area.fTapKey == code && caret == area.fTapCaret &&
                       plat::WindowGetText(focus).size() == area.fTapTextSize;
    char text[3] = {};
    const int32_t count = KeyCharacter(inputMode, code, 0, text);
    area.fTapCount = again ? (area.fTapCount + 1) % count : 0;
    area.fTapWindow = focus;
    area.fTapKey = code;
    if (again) {
        // The character typed by the last press (one or two bytes) is the one replaced.
        const auto last = static_cast<uint32_t>(area.fTapLength);
        if (caret >= last && last > 0)
            plat::MessageSend(focus, ui::msg::EmSetSel, caret - last, static_cast<intptr_t>(caret));
    }
    (void)KeyCharacter(inputMode, code, area.fTapCount, text);
    const auto before = static_cast<uint32_t>(plat::MessageSend(focus, ui::msg::EmGetSel, 0, 0));
    ReplaceSelection(focus, text);
    // What the press typed, not what it meant to: at the field's limit a
    // character that does not fit is not typed, and the next press must not
    // take the one before it.
    const auto after = static_cast<uint32_t>(plat::MessageSend(focus, ui::msg::EmGetSel, 0, 0));
    const uint32_t from = before & 0xFFFF, to = after & 0xFFFF;
    area.fTapLength = to > from ? static_cast<int32_t>(to - from) : 0;
    area.fTapCaret = to;
    area.fTapTextSize = plat::WindowGetText(focus).size();
    return tova_true;
}

}  // namespace

tova_bool NativeText_TypeHandsetKey(THostWindow focus, int32_t code)
{
    TNativeControl* c = focus ? NativeControl_FromWindow(focus) : nullptr;
    if (!c || c->kind != NativeWndKind::Edit || c->window != focus || (ui::WindowStyle(focus) & ui::es::ReadOnly)) {
        Area().fTapWindow = 0;
        return tova_false;
    }
    return TypeHandsetKey(focus, c->inputMode, c->format, code);
}

tova_bool NativeText_TypeEditorKey(THostWindow editor, int32_t inputMode, const char* format, int32_t code)
{
    if (!editor || (ui::WindowStyle(editor) & ui::es::ReadOnly)) {
        Area().fTapWindow = 0;
        return tova_false;
    }
    return TypeHandsetKey(editor, inputMode, format, code);
}

tova_bool NativeText_TypeWindowKey(THostWindow focus, int32_t virtualKey)
{
    constexpr int32_t kKeyHash = 11;
    int32_t code = -1;
    if (virtualKey >= '0' && virtualKey <= '9')
        code = virtualKey - '0';
    else if (virtualKey == 'A')
        code = kKeyStar;
    else if (virtualKey == 'S')
        code = kKeyHash;
    else if (virtualKey == static_cast<int32_t>(ui::vk::Left))
        code = kKeyLeft;
    else if (virtualKey == static_cast<int32_t>(ui::vk::Right))
        code = kKeyRight;
    if (code < 0)
        return tova_false;
    // The inline editor over a toolkit field types as a native field does.
    if (const THostWindow editor = InlineEdit_Editor(); editor && !NativeControl_FromWindow(focus))
        return NativeText_TypeEditorKey(editor, InlineEdit_InputMode(), InlineEdit_Format(), code);
    return NativeText_TypeHandsetKey(focus, code);
}
