// The font the display tests draw their Japanese text in.
#pragma once

#include <cstdint>
#include <cstring>

#include "application/win32/sk3atx/display/sk3atx_Font.h"

// The Gothic face, named as a Japanese page names it ("ＭＳ ゴシック" in
// Shift_JIS), at the height a font entry gives (negative: the characters'
// height); nullptr when the face cannot be made.
inline CSK3Font* GothicFont(int32_t height)
{
    TAWSFontEntry entry{};
    FontRecord record{};
    std::strcpy(record.fLogFont.fFaceName, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
    record.fLogFont.fCharSet = kWinCharset_ShiftJis;
    entry.fFont = &record;
    return Win32GUI_CreateFont(nullptr, &entry, height, nullptr, nullptr, nullptr);
}
