// The operator's pictograms: which characters they are, their colours, and
// the cuts of a text into pictograms and the runs between them.
#include "package/brek2/package/tova_brek2_emoji.h"

#include "kernel/package/brek/escape/brek_escape.h"
#include "package/brek2/package/tova_custom_i18nguess_brek.h"
#include "tova/libtova/i18n/tova_charset_japanese.h"

namespace tova2 {

namespace {

// Recognises the operator's pictograms in Shift_JIS and UTF-8 text, gives each its colour and cuts
// a text at them. The cursor is an array of two slices: the first is the text still to be read,
// the second the piece just cut off. A caller alternates TBrowser_BREK2_SkipToEmoji and
// TBrowser_BREK2_TakeEmoji until the first slice is empty. BREK2_IsEmoji is the one test behind
// both steps and the colour lookup, so they agree on what a pictogram is. Pieces are views into
// the caller's text, which must outlive them.
constexpr uint32_t kRed = 0xFF0000, kOrange = 0xFF9900, kBlue = 0x0000FF, kGreen = 0x00FF00, kBlack = 0x000000,
                   kMagenta = 0xFF00FF, kNavy = 0x000080, kMaroon = 0x800000, kPurple = 0x800080;

// A stretch of code points with one colour, both ends included. The runs must stay ascending and
// must not overlap, since the colour lookup halves the table.
struct TEmojiRun {
    uint16_t fFirst;
    uint16_t fLast;
    // Red, green and blue from the high byte down: 0xFF9900 is 255, 153, 0.
    uint32_t fColor;
};

// In code-point order; the pictograms between the three coloured ranges
// (U+E6A8-U+E6D0, U+E6DF-U+E6EB, from U+E758) have none.
constexpr TEmojiRun kEmojiRuns[] = {
    {0xE63E, 0xE63E, kRed}, {0xE63F, 0xE641, kBlue}, {0xE642, 0xE642, kOrange}, {0xE643, 0xE643, kRed},
    {0xE644, 0xE645, kBlue}, {0xE646, 0xE646, kRed}, {0xE647, 0xE647, kOrange}, {0xE648, 0xE648, kGreen},
    {0xE649, 0xE649, kBlue}, {0xE64A, 0xE64A, kRed}, {0xE64B, 0xE64B, kOrange}, {0xE64C, 0xE64C, kGreen},
    {0xE64D, 0xE64D, kBlue}, {0xE64E, 0xE64E, kRed}, {0xE64F, 0xE64F, kOrange}, {0xE650, 0xE650, kGreen},
    {0xE651, 0xE651, kBlue}, {0xE652, 0xE652, kMagenta}, {0xE653, 0xE653, kBlack}, {0xE654, 0xE654, kBlue},
    {0xE655, 0xE655, kGreen}, {0xE656, 0xE656, kBlack}, {0xE657, 0xE657, kBlue}, {0xE658, 0xE658, kOrange},
    {0xE659, 0xE659, kBlack}, {0xE65A, 0xE65A, kMagenta}, {0xE65B, 0xE65B, kGreen}, {0xE65C, 0xE65C, kOrange},
    {0xE65D, 0xE65D, kBlue}, {0xE65E, 0xE65E, kBlack}, {0xE65F, 0xE65F, kGreen}, {0xE660, 0xE660, kRed},
    {0xE661, 0xE662, kBlue}, {0xE663, 0xE663, kRed}, {0xE664, 0xE664, kBlue}, {0xE665, 0xE665, kRed},
    {0xE666, 0xE666, kBlack}, {0xE667, 0xE667, kMagenta}, {0xE668, 0xE668, kRed}, {0xE669, 0xE669, kGreen},
    {0xE66A, 0xE66A, kBlue}, {0xE66B, 0xE66B, kMagenta}, {0xE66C, 0xE66C, kBlue}, {0xE66D, 0xE66F, kBlack},
    {0xE670, 0xE670, kGreen}, {0xE671, 0xE671, kMagenta}, {0xE672, 0xE673, kOrange}, {0xE674, 0xE674, kRed},
    {0xE675, 0xE675, kBlue}, {0xE676, 0xE678, kBlack}, {0xE679, 0xE679, kOrange}, {0xE67A, 0xE67A, kBlue},
    {0xE67B, 0xE67B, kMagenta}, {0xE67C, 0xE67C, kBlack}, {0xE67D, 0xE67D, kRed}, {0xE67E, 0xE67E, kOrange},
    {0xE67F, 0xE67F, kBlack}, {0xE680, 0xE680, kRed}, {0xE681, 0xE681, kBlack}, {0xE682, 0xE682, kRed},
    {0xE683, 0xE683, kOrange}, {0xE684, 0xE686, kRed}, {0xE687, 0xE688, kBlack}, {0xE689, 0xE689, kOrange},
    {0xE68A, 0xE68A, kBlue}, {0xE68B, 0xE68B, kBlack}, {0xE68C, 0xE68C, kBlue}, {0xE68D, 0xE68D, kRed},
    {0xE68E, 0xE68E, kBlack}, {0xE68F, 0xE68F, kRed}, {0xE690, 0xE691, kBlack}, {0xE692, 0xE695, kOrange},
    {0xE696, 0xE697, kBlack}, {0xE698, 0xE698, kOrange}, {0xE699, 0xE69A, kBlack}, {0xE69B, 0xE69B, kBlue},
    {0xE69C, 0xE6A0, kBlack}, {0xE6A1, 0xE6A2, kOrange}, {0xE6A3, 0xE6A3, kBlue}, {0xE6A4, 0xE6A4, kGreen},
    {0xE6A5, 0xE6A5, kBlack}, {0xE6A6, 0xE6A7, kBlue}, {0xE6D1, 0xE6D2, kOrange}, {0xE6D3, 0xE6D5, kBlack},
    {0xE6D6, 0xE6DB, kRed}, {0xE6DC, 0xE6DC, kBlue}, {0xE6DD, 0xE6DE, kRed}, {0xE6EC, 0xE6EF, kRed},
    {0xE6F0, 0xE6F0, kMagenta}, {0xE6F1, 0xE6F1, kRed}, {0xE6F2, 0xE6F2, kBlue}, {0xE6F3, 0xE6F3, kGreen},
    {0xE6F4, 0xE6F4, kBlue}, {0xE6F5, 0xE6F7, kRed}, {0xE6F8, 0xE6F8, kMagenta}, {0xE6F9, 0xE6F9, kRed},
    {0xE6FA, 0xE6FB, kOrange}, {0xE6FC, 0xE6FC, kBlack}, {0xE6FD, 0xE6FD, kRed}, {0xE6FE, 0xE6FE, kBlack},
    {0xE6FF, 0xE6FF, kRed}, {0xE700, 0xE701, kBlue}, {0xE702, 0xE702, kRed}, {0xE703, 0xE703, kMagenta},
    {0xE704, 0xE705, kRed}, {0xE706, 0xE70A, kBlack}, {0xE70B, 0xE70B, kRed}, {0xE70C, 0xE70D, kOrange},
    {0xE70E, 0xE70E, kBlue}, {0xE70F, 0xE70F, kBlack}, {0xE710, 0xE710, kRed}, {0xE711, 0xE711, kNavy},
    {0xE712, 0xE712, kBlue}, {0xE713, 0xE713, kOrange}, {0xE714, 0xE715, kMaroon}, {0xE716, 0xE716, kBlack},
    {0xE717, 0xE717, kRed}, {0xE718, 0xE718, kBlack}, {0xE719, 0xE719, kGreen}, {0xE71A, 0xE71A, kOrange},
    {0xE71B, 0xE71B, kMagenta}, {0xE71C, 0xE71D, kBlack}, {0xE71E, 0xE71E, kGreen}, {0xE71F, 0xE71F, kBlack},
    {0xE720, 0xE720, kGreen}, {0xE721, 0xE721, kMagenta}, {0xE722, 0xE723, kBlue}, {0xE724, 0xE724, kRed},
    {0xE725, 0xE725, kPurple}, {0xE726, 0xE726, kMagenta}, {0xE727, 0xE727, kOrange}, {0xE728, 0xE728, kRed},
    {0xE729, 0xE72A, kMagenta}, {0xE72B, 0xE72B, kNavy}, {0xE72C, 0xE72C, kOrange}, {0xE72D, 0xE72E, kBlue},
    {0xE72F, 0xE72F, kRed}, {0xE730, 0xE730, kBlue}, {0xE731, 0xE733, kBlack}, {0xE734, 0xE734, kRed},
    {0xE735, 0xE735, kGreen}, {0xE736, 0xE736, kBlack}, {0xE737, 0xE737, kOrange}, {0xE738, 0xE738, kRed},
    {0xE739, 0xE739, kBlue}, {0xE73A, 0xE73B, kRed}, {0xE73C, 0xE73D, kBlack}, {0xE73E, 0xE73E, kGreen},
    {0xE73F, 0xE740, kBlue}, {0xE741, 0xE741, kGreen}, {0xE742, 0xE743, kRed}, {0xE744, 0xE744, kOrange},
    {0xE745, 0xE745, kRed}, {0xE746, 0xE746, kGreen}, {0xE747, 0xE747, kRed}, {0xE748, 0xE748, kMagenta},
    {0xE749, 0xE749, kBlack}, {0xE74A, 0xE74A, kRed}, {0xE74B, 0xE74B, kMaroon}, {0xE74C, 0xE74C, kOrange},
    {0xE74D, 0xE74E, kMaroon}, {0xE74F, 0xE74F, kOrange}, {0xE750, 0xE750, kNavy}, {0xE751, 0xE751, kBlue},
    {0xE752, 0xE753, kOrange}, {0xE754, 0xE754, kMaroon}, {0xE755, 0xE755, kOrange}, {0xE756, 0xE757, kPurple},
};

constexpr bool In(uint32_t v, uint32_t first, uint32_t last) { return v >= first && v <= last; }

// Compares the decoder and not the id, so each character set decoded by SJIS_Decode counts. The id
// must be in range, which BREK2_IsEmoji checks first.
bool IsShiftJISKind(int32_t charset) { return CharSet_IDToCodec(charset)->fDecode == SJIS_Decode; }

// The code point of a three-byte UTF-8 character, -1 for any other.
int32_t UTF8CodePoint(const TI18NChar* ch)
{
    // The pictograms lie between U+E63E and U+F7FF, where UTF-8 takes three bytes, so other
    // lengths need no decoding.
    if (ch->fBytes != 3) return -1;
    const uint8_t* b = ch->fData;
    if ((b[0] & 0xF0) != 0xE0 || (b[1] & 0xC0) != 0x80 || (b[2] & 0xC0) != 0x80) return -1;
    // Four bits of the first byte and six of each other one: EE 98 BE gives 0xE000 + 0x600 + 0x3E
    // = U+E63E.
    return int32_t(b[0] & 0x0F) << 12 | int32_t(b[1] & 0x3F) << 6 | int32_t(b[2] & 0x3F);
}

// The character at the cursor, decoded; false at the end of the text or
// inside a character the text ends in.
bool PeekChar(const tova_slice* cursor, int32_t charset, TI18NChar* out)
{
    *out = {};
    if (cursor[0].s == nullptr || cursor[0].len <= 0) return false;
    CharSet_NextChar(out, cursor[0].s, cursor[0].len, charset);
    // A negative count passes here; BREK2_IsEmoji then refuses it.
    return out->fBytes != 0;
}

// Moves length bytes from the front of the rest into the second slice: with 10 left, a cut of 4
// leaves 6. The length must lie between 0 and what is left, as it is not checked here. The old
// start has to be saved before the first slice moves on.
void Cut(tova_slice* cursor, int32_t length)
{
    cursor[1].s = cursor[0].s;
    cursor[1].len = length;
    cursor[0].s += length;
    cursor[0].len -= length;
}

}  // namespace

tova_bool BREK2_IsEmoji(const TI18NChar* ch)
{
    // Zero and negative counts stand for no whole character, so the bytes are not looked at.
    if (ch == nullptr || ch->fBytes <= 0) return tova_false;
    if (ch->fCharSet >= 0 && ch->fCharSet < TOVA_CHARSET_COUNT && IsShiftJISKind(ch->fCharSet)) {
        if (ch->fBytes != 2) return tova_false;
        const uint8_t lead = ch->fData[0], trail = ch->fData[1];
        // The two-byte codes run from F8 9F to F9 FC.
        if (lead == 0xF8) return In(trail, 0x9F, 0xFC) ? tova_true : tova_false;
        // 7F is left out because it is not a valid second byte in Shift_JIS.
        if (lead == 0xF9) return In(trail, 0x40, 0x7E) || In(trail, 0x80, 0xFC) ? tova_true : tova_false;
        return tova_false;
    }
    // The -1 of a character that is not three bytes long becomes 0xFFFFFFFF as unsigned and so
    // falls above the range. The range reaches past the last coloured run, U+E757; what lies
    // beyond is still a pictogram, but black.
    if (ch->fCharSet == TOVA_CHARSET_UTF_8) return In(uint32_t(UTF8CodePoint(ch)), 0xE63E, 0xF7FF) ? tova_true : tova_false;
    return tova_false;
}

uint32_t TBrowser_BREK2_EmojiColor(const TI18NChar* ch)
{
    TOVA_ASSERT(BREK2_IsEmoji(ch));
    if (!BREK2_IsEmoji(ch)) return kBlack;
    // The table is keyed by code point, so Shift_JIS bytes are converted first, under the plain
    // Shift_JIS id whichever set of that kind the character came from.
    const int32_t code = ch->fCharSet == TOVA_CHARSET_UTF_8
                             ? UTF8CodePoint(ch)
                             : TBrek2Pictogram_SJISToUnicode(ch->fData, ch->fBytes, TOVA_CHARSET_SHIFT_JIS);
    int32_t low = 0, high = int32_t(sizeof(kEmojiRuns) / sizeof(kEmojiRuns[0])) - 1;
    // Halves the range until a run holds the code: U+E640 falls in the run U+E63F to U+E641 and is
    // blue.
    while (low <= high) {
        const int32_t mid = (low + high) / 2;
        if (code < kEmojiRuns[mid].fFirst) high = mid - 1;
        else if (code > kEmojiRuns[mid].fLast) low = mid + 1;
        else return kEmojiRuns[mid].fColor;
    }
    // Reached for codes between the runs, such as U+E6B0, which have no colour of their own.
    return kBlack;
}

int32_t TBrowser_BREK2_SkipToEmoji(tova_slice* cursor, int32_t charset)
{
    TOVA_ASSERT(cursor != nullptr);
    if (cursor == nullptr) return 0;
    // A nil text or a negative length becomes an empty one, so the loop is skipped and the cut has
    // length 0.
    if (cursor[0].s == nullptr || cursor[0].len < 0) cursor[0].len = 0;
    int32_t at = 0;
    // Text in an ISO-2022 set is not searched: the whole of it becomes one run, and
    // TBrowser_BREK2_TakeEmoji refuses such sets as well.
    if (TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(charset))) at = cursor[0].len;
    while (at < cursor[0].len) {
        TI18NChar ch;
        CharSet_NextChar(&ch, cursor[0].s + at, cursor[0].len - at, charset);
        // A character the text ends inside belongs to the run: the next
        // piece of text completes it.
        if (ch.fBytes == 0) {
            at = cursor[0].len;
            break;
        }
        if (BREK2_IsEmoji(&ch)) break;
        // The decoder can answer a negative count; its size is still the step. Adding it as it is
        // would move backwards and the loop might never end.
        at += ch.fBytes < 0 ? -ch.fBytes : ch.fBytes;
    }
    // The run is empty and the answer 0 when the text begins with a pictogram, so callers must
    // expect a second slice of length 0.
    Cut(cursor, at);
    return at;
}

tova_bool TBrowser_BREK2_TakeEmoji(tova_slice* cursor, int32_t charset, uint32_t* out_color)
{
    TOVA_ASSERT(cursor != nullptr);
    TI18NChar ch;
    // The nil test has to come first, as PeekChar reads the cursor. On a false answer neither
    // slice has changed, so the caller can go on with TBrowser_BREK2_SkipToEmoji from the same
    // place.
    if (cursor == nullptr || TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(charset)) ||
        !PeekChar(cursor, charset, &ch) || !BREK2_IsEmoji(&ch))
        return tova_false;
    // Takes exactly one pictogram; two in a row need two calls, with an empty run between them if
    // the caller alternates.
    Cut(cursor, ch.fBytes);
    if (out_color != nullptr) *out_color = TBrowser_BREK2_EmojiColor(&ch);
    return tova_true;
}

// Hands over to the kernel's escape and answers its result. No capacity is passed, so the caller
// has to provide enough room in out.
int32_t TBrowser_BREK2_EscapeHTML(char* out, const char* text, int32_t length)
{
    return ::BREKUtil_EscapeHTMLText(out, text, length);
}

}  // namespace tova2
