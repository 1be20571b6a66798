// The operator's pictograms in text (the test and colours the host draws
// them with) and the reference escaping of text the package writes into
// generated markup.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/i18n/tova_i18n.h"

namespace tova2 {

// 1 when the decoded character is one of the operator's pictograms: the
// Shift_JIS codes F89F-F8FC, F940-F97E and F980-F9FC, or U+E63E to U+F7FF
// in UTF-8.
tova_bool BREK2_IsEmoji(const TI18NChar* ch);

// A text cursor the pictogram scan cuts: [0] the text still to read, [1]
// the piece cut last.
using TBrek2EmojiCursor = tova_slice[2];

// Cuts the characters before the next pictogram (or the end) into [1] and
// moves [0] past them; the length cut. ISO-2022 sets, whose shift state a
// cut would lose, are not scanned: the whole rest is cut.
int32_t TBrowser_BREK2_SkipToEmoji(tova_slice* cursor, int32_t charset);
// When the next character is a pictogram, cuts it into [1], moves [0] past
// it and answers 1 with its colour; otherwise 0 with the cursor unchanged.
tova_bool TBrowser_BREK2_TakeEmoji(tova_slice* cursor, int32_t charset, uint32_t* out_color);
// The 24-bit colour of a pictogram (BREK2_IsEmoji must hold); 0, black,
// outside the coloured ranges.
uint32_t TBrowser_BREK2_EmojiColor(const TI18NChar* ch);

// The length of the text with '&' '<' '>' '"' '\'' '=' written as
// references; written into `out` when given (measure first, then write).
int32_t TBrowser_BREK2_EscapeHTML(char* out, const char* text, int32_t length);

}  // namespace tova2
