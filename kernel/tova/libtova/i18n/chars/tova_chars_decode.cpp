// The measuring rules of the byte decoders and the ISO-2022 parser.
#include <cstring>

#include "tova/libtova/i18n/tova_charset_chars.h"
#include "tova/libtova/tova_charset_ids.h"

namespace i18n {

namespace {

inline bool In(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

inline int32_t AsciiKind(uint8_t b) { return (b < 0x20 || b == 0x7F) ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII; }

}  // namespace

// Like the other measuring functions here, returns the byte length of the character at p, 0 when n
// bytes are too few to tell, or a negative number whose size is the count of bytes that do not
// form a character.
int32_t MeasureSingleByte(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    *kind = p[0] < 0x80 ? AsciiKind(p[0]) : TOVA_CHARKIND_OTHER;
    return 1;
}

// From 0x80 up, bytes below 0xA0 are C1 controls and the rest are upper characters.
int32_t MeasureLatin1(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    *kind = b < 0x80 ? AsciiKind(b) : (b < 0xA0 ? TOVA_CHARKIND_C1 : TOVA_CHARKIND_UPPER);
    return 1;
}

int32_t MeasureSJIS(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    if (b < 0x80) {
        *kind = AsciiKind(b);
        return 1;
    }
    if (In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC)) {
        if (n < 2) return 0;
        // Only the lead is rejected, so the second byte can be read again by itself: 0x81 0x20
        // gives -1, and the space survives.
        if (!In(p[1], 0x40, 0xFC) || p[1] == 0x7F) return -1;
        *kind = b < 0xF0 ? TOVA_CHARKIND_JIS_X0208 : TOVA_CHARKIND_SJIS_USER;
        return 2;
    }
    if (In(b, 0xA1, 0xDF)) {
        *kind = TOVA_CHARKIND_JIS_KANA;
        return 1;
    }
    // Reached by 0x80, 0xA0 and 0xFD to 0xFF.
    return -1;
}

int32_t MeasureEUCJP(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    if (b < 0x80) {
        *kind = AsciiKind(b);
        return 1;
    }
    if (In(b, 0xA1, 0xFE)) {
        if (n < 2) return 0;
        if (!In(p[1], 0xA1, 0xFE)) return -1;
        *kind = TOVA_CHARKIND_JIS_X0208;
        return 2;
    }
    if (b == 0x8E) {
        if (n < 2) return 0;
        if (!In(p[1], 0xA1, 0xDF)) return -1;
        *kind = TOVA_CHARKIND_JIS_KANA;
        return 2;
    }
    if (b == 0x8F) {
        if (n < 2) return 0;
        // The second byte is checked before a third is asked for, so a bad pair is reported at
        // once instead of waiting for more input. 8F A1 41 gives -2 and keeps the 41.
        if (!In(p[1], 0xA1, 0xFE)) return -1;
        if (n < 3) return 0;
        if (!In(p[2], 0xA1, 0xFE)) return -2;
        *kind = TOVA_CHARKIND_JIS_X0212;
        return 3;
    }
    return -1;
}

int32_t MeasureUTF8(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 1) return 0;
    const uint8_t b = p[0];
    if (b < 0x80) {
        *kind = AsciiKind(b);
        return 1;
    }
    if (In(b, 0xC0, 0xDF)) {
        if (n < 2) return 0;
        if (!In(p[1], 0x80, 0xBF)) return -1;
        // C0 and C1 could only encode values that fit in one byte, so the pair is refused whole.
        if (b <= 0xC1) return -2;
        *kind = TOVA_CHARKIND_UTF8;
        return 2;
    }
    if (In(b, 0xE0, 0xEF)) {
        if (n < 2) return 0;
        if (!In(p[1], 0x80, 0xBF)) return -1;
        if (n < 3) return 0;
        if (!In(p[2], 0x80, 0xBF)) return -2;
        // After E0, a second byte below 0xA0 encodes a value under 0x800, which belongs in two
        // bytes.
        if (b == 0xE0 && p[1] < 0xA0) return -3;
        // The byte order mark is reported as bytes to pass over, but with its kind set, so that it
        // can be told from bad input.
        if (b == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
            *kind = TOVA_CHARKIND_UTF8_BOM;
            return -3;
        }
        *kind = TOVA_CHARKIND_UTF8;
        return 3;
    }
    // Lengths four to six share one path; least_second is the smallest second byte that makes the
    // shortest lead of that length necessary.
    int32_t len = 0;
    uint8_t least_second = 0;
    if (In(b, 0xF0, 0xF7)) len = 4, least_second = 0x90;
    else if (In(b, 0xF8, 0xFB)) len = 5, least_second = 0x88;
    else if (In(b, 0xFC, 0xFD)) len = 6, least_second = 0x84;
    else return -1;
    for (int32_t i = 1; i < len; ++i) {
        if (i >= n) return 0;
        // Covers just the bytes that were good so far: F0 90 41 fails at i = 2 and gives -2.
        if (!In(p[i], 0x80, 0xBF)) return -i;
    }
    const uint8_t lead_of_len = len == 4 ? 0xF0 : (len == 5 ? 0xF8 : 0xFC);
    // F0 8F 80 80 is overlong and gives -4, while F0 90 80 80 is U+10000 and passes.
    if (b == lead_of_len && p[1] < least_second) return -len;
    *kind = TOVA_CHARKIND_UTF8;
    return len;
}

namespace {

// High bytes E0 to E8, units E000 to E8FF, count as pictograms.
inline int32_t UnitKind(uint8_t high)
{
    return In(high, 0xE0, 0xE8) ? TOVA_CHARKIND_UCS2_PICTOGRAM : TOVA_CHARKIND_UCS2;
}

}  // namespace

// Hi and Lo are the offsets of the high and low byte within a unit: 0, 1 reads big-endian and 1, 0
// little-endian.
template <int32_t Hi, int32_t Lo>
int32_t MeasureUTF16(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 2) return 0;
    if (In(p[Hi], 0xD8, 0xDB)) {
        if (n < 4) return 0;
        // Only the unpaired high surrogate is given up; the unit after it is measured afresh.
        if (!In(p[2 + Hi], 0xDC, 0xDF)) return -2;
        *kind = TOVA_CHARKIND_UTF16_PAIR;
        return 4;
    }
    if (p[Hi] == 0xFE && p[Lo] == 0xFF) {
        *kind = TOVA_CHARKIND_UCS2_BOM;
        return -2;
    }
    *kind = UnitKind(p[Hi]);
    return 2;
}

// Knows no surrogate pairs: D800 to DFFF are measured as single units.
template <int32_t Hi, int32_t Lo>
int32_t MeasureUCS2(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 2) return 0;
    if (p[Hi] == 0xFE && p[Lo] == 0xFF) {
        *kind = TOVA_CHARKIND_UCS2_BOM;
        return -2;
    }
    *kind = UnitKind(p[Hi]);
    return 2;
}

template <bool BigEndian>
int32_t MeasureUCS4(const uint8_t* p, int32_t n, int32_t* kind)
{
    if (n < 4) return 0;
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    const uint32_t v = BigEndian ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                                 : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    if (v == 0xFEFF) {
        *kind = TOVA_CHARKIND_UCS4_BOM;
        return -4;
    }
    *kind = (v >= 0xE000 && v <= 0xE8FF) ? TOVA_CHARKIND_UCS4_PICTOGRAM : TOVA_CHARKIND_UCS4;
    return 4;
}

// The template bodies stand in this source file, so other sources can link only to the forms
// instantiated here.
template int32_t MeasureUTF16<0, 1>(const uint8_t*, int32_t, int32_t*);
template int32_t MeasureUTF16<1, 0>(const uint8_t*, int32_t, int32_t*);
template int32_t MeasureUCS2<0, 1>(const uint8_t*, int32_t, int32_t*);
template int32_t MeasureUCS2<1, 0>(const uint8_t*, int32_t, int32_t*);
template int32_t MeasureUCS4<true>(const uint8_t*, int32_t, int32_t*);
template int32_t MeasureUCS4<false>(const uint8_t*, int32_t, int32_t*);

void Fill(TMeasure measure, int32_t record_id, const char* text, int32_t length, TCharSetChar* out)
{
    out->fCharSet = record_id;
    out->fKind = 0;
    out->fBytes = 0;
    out->fExtra = 0;
    if (text == nullptr || length <= 0) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    int32_t kind = 0;
    const int32_t r = measure(p, length, &kind);
    out->fKind = kind;
    out->fBytes = r;
    // Rejected bytes are copied too, so the caller can see what was refused; with a result of 0,
    // fData is left untouched.
    int32_t copy = r < 0 ? -r : r;
    if (copy > length) copy = length;
    if (copy > 8) copy = 8;
    std::memcpy(out->fData, p, size_t(copy));
}

int32_t Length(TMeasure measure, const char* text, int32_t length, int32_t* out_kind)
{
    if (text == nullptr || length <= 0) return 0;
    int32_t kind = 0;
    const int32_t r = measure(reinterpret_cast<const uint8_t*>(text), length, &kind);
    // The kind is handed out only for a whole character, so a byte order mark shows here just as a
    // negative length.
    if (r > 0 && out_kind != nullptr) *out_kind = kind;
    return r;
}

void DecodeUTF8As(const char* text, int32_t length, TCharSetChar* out, int32_t id)
{
    // Must run first, since it clears fExtra. The lead byte then sets the intended length even
    // when the character is cut short: E3 81 alone gives fBytes 0 and fExtra 3.
    Fill(MeasureUTF8, id, text, length, out);
    if (length > 0) {
        const uint8_t b = uint8_t(text[0]);
        if (In(b, 0xC0, 0xDF)) out->fExtra = 2;
        else if (In(b, 0xE0, 0xEF)) out->fExtra = 3;
        else if (In(b, 0xF0, 0xF7)) out->fExtra = 4;
        else if (In(b, 0xF8, 0xFB)) out->fExtra = 5;
        else if (In(b, 0xFC, 0xFD)) out->fExtra = 6;
    }
}

}  // namespace i18n

namespace {

using i18n::In;

inline bool IsISO2022Control(uint8_t b) { return b == 0x1B || b == 0x0E || b == 0x0F || b == 0x8E || b == 0x8F; }

}  // namespace

void TISO2022State_Initialize(TISO2022State* state, int32_t)
{
    state->fInUse = TOVA_ISO2022_ASCII;
    state->fG0 = TOVA_ISO2022_ASCII;
}

// Maps a final byte to the set code kept in TISO2022State; 96-character sets and unlisted finals
// give 0. ISO2022_MakeEscape turns codes 1 to 4 back into their final bytes.
int32_t ISO2022_SetCode(tova_bool two_byte, tova_bool set96, uint8_t final_byte)
{
    if (set96) return 0;
    if (two_byte) return final_byte == 0x40 ? 3 : (final_byte == 0x42 ? 4 : 0);
    return final_byte == 0x49 ? 2 : (final_byte == 0x4A ? 1 : 0);
}

void ISO2022_ParseControl(const char* text, int32_t length, TCharSetChar* out)
{
    out->fKind = 0;
    out->fExtra = 0;
    out->fBytes = 0;
    if (text == nullptr || length <= 0) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    const int32_t keep = length < 4 ? length : 4;
    // Up to four bytes are kept even if the sequence proves short or bad. A short one returns with
    // fBytes still 0. Whatever the switch below does not name is taken for ESC, so the caller must
    // pass a control byte.
    std::memcpy(out->fData, p, size_t(keep));
    switch (p[0]) {
    case 0x0E: out->fKind = 1; out->fBytes = 1; return;
    case 0x0F: out->fKind = 0; out->fBytes = 1; return;
    case 0x8E:
    case 0x8F: out->fKind = 8; out->fBytes = 1; return;
    default: break;
    }
    // ESC
    if (length < 2) return;
    const uint8_t c = p[1];
    static constexpr struct {
        uint8_t fByte;
        int32_t fCode;
    } kTwoByteFunctions[] = {{0x22, 4}, {'N', 7}, {'O', 9}, {'n', 2}, {'o', 3}, {'|', 6}, {'}', 5}};
    for (const auto& f : kTwoByteFunctions) {
        if (c == f.fByte) {
            out->fKind = f.fCode;
            out->fBytes = 2;
            return;
        }
    }
    // Without an intermediate byte next, only the ESC is rejected.
    if (!In(c, 0x20, 0x2F)) {
        out->fBytes = -1;
        return;
    }
    if (c == 0x24) {
        if (length < 3) return;
        // Short form, with the final byte straight after the 0x24: 1B 24 42 designates G0, giving
        // kind 6, 3 bytes and set code 4.
        if (!In(p[2], 0x20, 0x2F)) {
            out->fKind = 6;
            out->fBytes = 3;
            out->fExtra = ISO2022_SetCode(tova_true, tova_false, p[2]);
            return;
        }
    }
    const bool long_form = c == 0x24;
    const int32_t need = long_form ? 4 : 3;
    if (length < need) return;
    const uint8_t inter = long_form ? p[2] : c;
    const uint8_t final_byte = p[need - 1];
    if (In(inter, 0x20, 0x27) || inter == 0x2C) {
        out->fBytes = long_form ? -2 : -1;
        return;
    }
    // Kinds 6 to 9 stand for G0 to G3. The mask drops bit 0x04, which marks a 96-character set, so
    // 0x29 and 0x2D both give 0x09 and kind 7; the bit is tested separately below.
    switch (inter & 0x0B) {
    case 0x08: out->fKind = 6; break;
    case 0x09: out->fKind = 7; break;
    case 0x0A: out->fKind = 8; break;
    default: out->fKind = 9; break;
    }
    out->fExtra = ISO2022_SetCode(long_form, (inter & 0x04) ? tova_true : tova_false, final_byte);
    out->fBytes = need;
}

void ISO2022_ClassifyByte(const char* text, int32_t length, TCharSetChar* out)
{
    if (text != nullptr && length > 0 && IsISO2022Control(uint8_t(text[0]))) {
        ISO2022_ParseControl(text, length, out);
        return;
    }
    out->fKind = 0;
    out->fExtra = 0;
    out->fBytes = 0;
    if (text == nullptr || length <= 0) return;
    const uint8_t b = uint8_t(text[0]);
    // These small codes are local to the parser, and ISO2022JP_DecodeChar replaces them with
    // character kinds.
    out->fKind = b < 0x20 ? 1 : (b < 0x80 ? 3 : (b < 0xA0 ? 4 : 5));
    out->fBytes = 1;
    out->fData[0] = b;
}

void ISO2022JP_DecodeChar(const char* text, int32_t length, TCharSetChar* out, TISO2022State* state)
{
    out->fCharSet = TOVA_CHARSET_ISO_2022_JP;
    out->fKind = 0;
    out->fBytes = 0;
    out->fExtra = 0;
    ISO2022_ClassifyByte(text, length, out);
    out->fCharSet = TOVA_CHARSET_ISO_2022_JP;
    if (out->fBytes <= 0) return;
    // Parsed controls and plain bytes share kind numbers: ESC o and the letter A both arrive as 3,
    // and only this flag separates them.
    const bool control = IsISO2022Control(uint8_t(text[0]));
    // Handled before the set in use is looked at, so a newline is a control even in two-byte mode.
    if (out->fKind == 1) {  // a control byte, or SO
        out->fKind = TOVA_CHARKIND_CONTROL;
        out->fBytes = 1;
        return;
    }
    if (!control && out->fKind == 3) {
        const int32_t set = state->fInUse;
        if (set == TOVA_ISO2022_JIS_KANA) {
            out->fKind = TOVA_CHARKIND_JIS_KANA;
        } else if (set == TOVA_ISO2022_JISC6226 || set == TOVA_ISO2022_JISX0208) {
            out->fKind = 0;
            // Half a pair asks for more input, with the kind back at 0.
            if (length < 2) {
                out->fBytes = 0;
                return;
            }
            const uint8_t t = uint8_t(text[1]);
            if (!In(t, 0x20, 0x7F)) {
                out->fBytes = -1;
                return;
            }
            out->fKind = TOVA_CHARKIND_JIS_X0208;
            out->fBytes = 2;
            out->fData[1] = t;
        } else {
            out->fKind = TOVA_CHARKIND_ASCII;
        }
        return;
    }
    // The size test matters, because the two-byte function ESC | also has kind 6 but designates
    // nothing. This is the one place that changes the state, so rejected input leaves the set in
    // use alone.
    if (control && out->fKind == 6 && out->fBytes >= 3) {
        state->fG0 = out->fExtra;
        state->fInUse = out->fExtra;
        return;
    }
    // Shift-in, single shifts, bytes from 0x80 up and designations of G1 to G3 end here, each
    // costing one byte.
    out->fBytes = -1;
}

// Writes the bytes into fData from fKind and fExtra and sets fBytes, with 0 when no sequence
// matches.
void ISO2022_MakeEscape(TCharSetChar* io)
{
    uint8_t* d = io->fData;
    if (io->fKind == TOVA_CHARKIND_SHIFT_FUNCTION) {
        static constexpr uint8_t kFunctions[11][2] = {{0x0F, 0},   {0x0E, 0},   {0x1B, 'n'}, {0x1B, 'o'},
                                                      {0x1B, 0x22}, {0x1B, '}'}, {0x1B, '|'}, {0x1B, 'N'},
                                                      {0x8E, 0},   {0x1B, 'O'}, {0x8F, 0}};
        if (io->fExtra < 0 || io->fExtra > 10) {
            io->fBytes = 0;
            return;
        }
        d[0] = kFunctions[io->fExtra][0];
        d[1] = kFunctions[io->fExtra][1];
        // A second byte of 0 in the table marks a one-byte function.
        io->fBytes = d[1] ? 2 : 1;
        return;
    }
    if (io->fKind < 6 || io->fKind > 9) {
        io->fBytes = 0;
        return;
    }
    const int32_t g = io->fKind - 6;
    // Set code 0 and unknown codes keep this single-byte final, so kind 6 with code 0 gives 1B 28
    // 42.
    uint8_t final_byte = 0x42;
    bool two_byte = false;
    switch (io->fExtra) {
    case 1: final_byte = 0x4A; break;
    case 2: final_byte = 0x49; break;
    case 3: final_byte = 0x40; two_byte = true; break;
    case 4: final_byte = 0x42; two_byte = true; break;
    default: break;
    }
    static constexpr uint8_t kIntermediates[4] = {0x28, 0x29, 0x2A, 0x2B};
    int32_t n = 0;
    d[n++] = 0x1B;
    if (two_byte) {
        d[n++] = 0x24;
        // G0 takes the short form that the parser reads: code 4 gives 1B 24 42 for kind 6 and 1B
        // 24 29 42 for kind 7.
        if (g != 0) d[n++] = kIntermediates[g];
    } else {
        d[n++] = kIntermediates[g];
    }
    d[n++] = final_byte;
    io->fBytes = n;
}
