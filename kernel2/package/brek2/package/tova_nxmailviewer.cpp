// The HTML-mail viewer's text measure.
#include "package/brek2/package/tova_nxmailviewer.h"

#include "tova/libtova/i18n/tova_charset_japanese.h"

namespace tova2 {

// Measures how many leading bytes of a Shift_JIS text remain once trailing white space is cut.
// White space inside the text stays: "a b  " gives 3.
int32_t TNxMailViewer_TrimmedLength(const char* text, int32_t length)
{
    TOVA_ASSERT_MSG(text != nullptr && length >= 0, "in_s != tova_nil && in_len >= 0");
    if (text == nullptr || length <= 0)
        return 0;
    int32_t white_from = length;  // where the present run of white space began
    for (int32_t i = 0; i < length;) {
        const uint8_t c = uint8_t(text[i]);
        int32_t step = 1;
        bool white = c == ' ' || (c >= 0x09 && c <= 0x0D);
        if (c >= 0x80) {
            int32_t kind = 0;
            step = SJIS_CharLength(text + i, length - i, &kind);
            TOVA_ASSERT_MSG(step > 0, "a character the scanner cannot step over");
            // A step of at least one byte keeps the loop moving.
            if (step <= 0)
                step = 1;
            // The bytes 0x81 0x40 are the full-width space.
            white = step == 2 && c == 0x81 && uint8_t(text[i + 1]) == 0x40;
        }
        // Any other character cancels the run; length stands for no run.
        if (!white)
            white_from = length;
        else if (white_from == length)
            white_from = i;
        i += step;
    }
    return white_from;
}

}  // namespace tova2
