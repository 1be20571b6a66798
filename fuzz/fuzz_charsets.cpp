// Fuzz target of the character sets: decoding, measuring, copying, case,
// comparing, conversion between any two sets, narrowing, guessing and
// splitting, over any bytes a page or a form may bring.
//
// Input: a byte choosing the text's set, a byte choosing the other set, a byte
// of options, then the text. Every operation must stay inside the text and
// inside the buffer its own size query asked for, report a consumed length
// inside the text, give the same answer to a guess fed piece by piece as to
// the whole text, make the same text of pieces as of the whole, and leave
// the tank as it found it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_guess.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/i18n/tova_i18n_split.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, int(a), int(b));
    abort();
}

// Ids -1 to 39: the 39 sets and one on each side of them.
int32_t IdOf(uint8_t b) { return int32_t(b % 41) - 1; }

bool IsISO2022(int32_t id) { return TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id)); }

// A write of `size` bytes into a buffer of exactly that size, so that the
// sanitizer sees any byte past it.
struct Exact {
    explicit Exact(int32_t size) : fBytes(size > 0 ? size_t(size) : 1) {}
    char* data() { return fBytes.data(); }
    std::vector<char> fBytes;
};

struct Result {
    std::vector<char> fBytes;
    int32_t fConsumed;
};

// A size query and the conversion it sizes: the write stays inside the size.
Result ConvertOnce(const char* text, int32_t length, int32_t target, int32_t source)
{
    TTextSlice probe = {text, length};
    const int32_t size = CharSet_ConvertSS(nullptr, &probe, target, source);
    if (size < 0)
        return {{}, -1};
    if (probe.len < 0 || probe.len > length)
        Fail("a size query's consumed length outside the text", probe.len, length);
    Exact out(size);
    TTextSlice span = {text, length};
    const int32_t written = CharSet_ConvertSS(out.data(), &span, target, source);
    if (written > size)
        Fail("a conversion wrote past its size query", written, size);
    if (span.len < 0 || span.len > length)
        Fail("a conversion's consumed length outside the text", span.len, length);
    out.fBytes.resize(written > 0 ? size_t(written) : 0);
    return {out.fBytes, span.len};
}

// A text that arrives in two pieces, the first piece's untaken tail put
// before the second, converts as the whole text does. (ISO-2022-JP is left
// out: a piece read cannot know the designations before it, and a piece
// written returns to ASCII at its end.)
void ConvertInPieces(const char* text, int32_t length, int32_t target, int32_t source, int32_t cut,
                     const Result& whole)
{
    if (whole.fConsumed < 0 || IsISO2022(source) || IsISO2022(target) || cut > length)
        return;
    const Result first = ConvertOnce(text, cut, target, source);
    if (first.fConsumed < 0)
        return;
    const Result second = ConvertOnce(text + first.fConsumed, length - first.fConsumed, target, source);
    if (second.fConsumed < 0)
        return;
    std::vector<char> joined = first.fBytes;
    joined.insert(joined.end(), second.fBytes.begin(), second.fBytes.end());
    if (joined != whole.fBytes || first.fConsumed + second.fConsumed != whole.fConsumed)
        Fail("a text converted in two pieces differs from the whole", cut, first.fConsumed);
}

// The text a piece converter makes of pieces of `piece` bytes after a first
// of `cut` (0: the text whole), the content ending after the last.
std::vector<char> ReadPieces(const char* text, int32_t length, int32_t target, int32_t source, int32_t cut,
                             int32_t piece)
{
    TCharSetPieces reader;
    CharSetPieces_Initialize(&reader, target, source);
    std::vector<char> made;
    const char* out = nullptr;
    const auto add = [&](int32_t n) {
        if (n < 0)
            Fail("a piece converter failed with memory to spare", n, 0);
        made.insert(made.end(), out, out + n);
    };
    for (int32_t at = 0; at < length;) {
        const int32_t n = piece == 0 ? length : at == 0 && cut > 0 ? cut : std::min(piece, length - at);
        add(CharSetPieces_Take(&reader, text + at, n, &out));
        at += n;
    }
    add(CharSetPieces_End(&reader, &out));
    CharSetPieces_Finalize(&reader);
    return made;
}

// However a text is cut into pieces, the pieces make what the whole makes.
void ConvertAsItArrives(const char* text, int32_t length, int32_t target, int32_t source, int32_t cut,
                        int32_t piece)
{
    if (!CharSet_HasRoute(target, source))
        return;
    if (ReadPieces(text, length, target, source, 0, 0) != ReadPieces(text, length, target, source, cut, piece))
        Fail("a text read in pieces differs from the text read whole", cut, piece);
}

// The runs of plain characters are a shortcut: with them and without them
// a conversion gives the same bytes and takes the same input.
void Convert(const char* text, int32_t length, int32_t target, int32_t source, int32_t cut)
{
    const Result fast = ConvertOnce(text, length, target, source);
    ConvertInPieces(text, length, target, source, cut, fast);
    UCSConv_SetPlainRuns(tova_false);
    const Result plain = ConvertOnce(text, length, target, source);
    UCSConv_SetPlainRuns(tova_true);
    if (fast.fBytes != plain.fBytes || fast.fConsumed != plain.fConsumed)
        Fail("the plain runs convert otherwise than the characters one by one", fast.fConsumed, plain.fConsumed);
}

std::vector<char> Japanese(const char* text, int32_t length, int32_t target, int32_t source)
{
    TTextSlice probe = {text, length};
    Exact out(Japanese_ConvertSS(nullptr, &probe, target, source));
    TTextSlice span = {text, length};
    out.fBytes.resize(size_t(Japanese_ConvertSS(out.data(), &span, target, source)));
    return out.fBytes;
}

// Shift_JIS through ISO-2022-JP and back is Shift_JIS through EUC-JP and
// back, but for the shift controls, which never reach ISO-2022-JP: the
// escapes written must read back as the characters they were written for.
void JapaneseRoundTrip(const char* text, int32_t length)
{
    const std::vector<char> jis = Japanese(text, length, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS);
    const std::vector<char> via_jis = Japanese(jis.data(), int32_t(jis.size()), TOVA_CHARSET_SHIFT_JIS,
                                               TOVA_CHARSET_ISO_2022_JP);
    const std::vector<char> euc = Japanese(text, length, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_SHIFT_JIS);
    std::vector<char> via_euc = Japanese(euc.data(), int32_t(euc.size()), TOVA_CHARSET_SHIFT_JIS,
                                         TOVA_CHARSET_EUC_JP);
    std::erase_if(via_euc, [](char c) { return c == 0x1B || c == 0x0E || c == 0x0F; });
    if (via_jis != via_euc)
        Fail("Shift_JIS through ISO-2022-JP differs from Shift_JIS through EUC-JP", int32_t(via_jis.size()),
             int32_t(via_euc.size()));
}

void CopyAndCase(const char* text, int32_t length, int32_t id, bool upper)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, id);
    const int32_t chars = TCharSetScan_CharCount(&scan);
    if (chars < 0 || chars > length)
        Fail("a character count outside the text", chars, length);
    int32_t valid_chars = 0;
    const int32_t valid = TCharSetScan_ValidLength(&scan, &valid_chars);
    if (valid < 0 || valid > length || valid_chars > chars)
        Fail("a valid prefix outside the text", valid, length);

    TTextSlice probe = {text, length};
    const int32_t size = CharSet_CopyValid(nullptr, &probe, id);
    if (size >= 0) {
        Exact out(size);
        TTextSlice span = {text, length};
        const int32_t written = CharSet_CopyValid(out.data(), &span, id);
        if (written > size)
            Fail("a copy wrote past its size query", written, size);
    }

    int32_t consumed = 0;
    const int32_t need = TCharSetScan_CopyChangeCase(&scan, &consumed, nullptr, upper);
    Exact cased(need);
    const int32_t written = TCharSetScan_CopyChangeCase(&scan, &consumed, cased.data(), upper);
    if (written != need)
        Fail("a case change wrote other than it measured", written, need);
    if (consumed < 0 || consumed > length)
        Fail("a case change's consumed length outside the text", consumed, length);
    char first[16];
    CharSet_ChangeCaseFirst(text, length, first, id, upper);

    int32_t passed_chars = 0, passed_bytes = 0;
    TCharSetScan_Measure(&scan, length / 2 + 1, &passed_chars, &passed_bytes, tova_true);
    if (passed_bytes < 0 || passed_bytes > length)
        Fail("a measure outside the text", passed_bytes, length);
}

void Narrow(const char* text, int32_t length, int32_t id)
{
    using TNarrow = int32_t (*)(char*, TTextSlice*, int32_t);
    for (TNarrow narrow : {Japanese_NarrowSS, UTF8_NarrowSS}) {
        TTextSlice probe = {text, length};
        const int32_t need = narrow(nullptr, &probe, id);
        Exact out(need);
        TTextSlice span = {text, length};
        const int32_t written = narrow(out.data(), &span, id);
        if (written != need || span.len < 0 || span.len > length)
            Fail("a narrowing wrote other than it measured", written, need);
    }
    for (int32_t at = 0; at < length && at < 64; ++at)
        SJIS_LineBreakClass(text + at, length - at >= 2 ? 2 : 1);
}

void Guess(const char* text, int32_t length, bool weak, int32_t piece)
{
    for (int32_t langset : {-1, 0, 1, 3, 4, 15}) {
        int32_t confidence = -1;
        CharSet_Guess(langset, text, length, weak, &confidence);
    }
    for (auto guess : {CharSet_GuessJapanese, CharSet_GuessUnicode}) {
        int32_t confidence = -1;
        const int32_t id = guess(text, length, weak, &confidence);
        if (id >= 0 && (confidence < 0 || confidence > 100))
            Fail("a guess's confidence outside 0-100", id, confidence);
    }
    int32_t whole_confidence = -1;
    const int32_t whole = OpGuess_Japanese(text, length, weak, &whole_confidence);
    TCharSetGuesser guesser;
    TCharSetGuesser_Initialize(&guesser);
    for (int32_t at = 0; at < length; at += piece)
        TCharSetGuesser_Feed(&guesser, text + at, length - at < piece ? length - at : piece);
    int32_t fed_confidence = -1;
    const int32_t fed = TCharSetGuesser_Finish(&guesser, weak, &fed_confidence);
    if (fed != whole || (whole >= 0 && fed_confidence != whole_confidence))
        Fail("a guess fed piece by piece differs from the whole text's", fed, whole);
}

void CheckCursor(const TSplitCursor& c, const char* text, int32_t length)
{
    const char* end = text + length;
    if (c.fRest.len < 0 || c.fToken.len < 0 || c.fRest.s < text || c.fRest.s + c.fRest.len > end ||
        (c.fToken.len > 0 && (c.fToken.s < text || c.fToken.s + c.fToken.len > end)))
        Fail("a split outside the text", c.fToken.len, c.fRest.len);
}

int32_t IsLetterOrDigit(const TCharSetChar* ch)
{
    return ch->fKind == TOVA_CHARKIND_ASCII && ((ch->fData[0] | 0x20) >= 'a' && (ch->fData[0] | 0x20) <= 'z');
}

// Splits the second half of the input by pieces of the first half, given in
// the other set; the pattern ends with a zero byte as the byte paths need.
void Split(const char* text, int32_t length, int32_t id, int32_t other, uint8_t options)
{
    if (IsISO2022(id) || IsISO2022(other))
        return;
    const int32_t half = length / 2;
    std::vector<char> pattern(text, text + (half < 8 ? half : 8));
    const int32_t pattern_length = int32_t(pattern.size());
    pattern.push_back(0);
    const char* subject = text + half;
    const int32_t subject_length = length - half;
    const int32_t flags = options & 0x3F;
    for (int32_t op = 0; op < 7; ++op) {
        TSplitCursor c = {};
        c.fRest = {subject, subject_length};
        int32_t count = 0;
        switch (op) {
        case 0: CharSet_SplitAtChar(&c, id, pattern.data(), pattern_length, other, &count, flags); break;
        case 1: CharSet_SplitAtString(&c, id, pattern.data(), pattern_length, other, &count, flags); break;
        case 2:
            CharSet_SplitAtCharSet(&c, id, pattern.data(), pattern_length, other,
                                   (options & 0x40) ? IsLetterOrDigit : nullptr, &count, flags);
            break;
        case 3: CharSet_SplitAtClass(&c, id, IsLetterOrDigit, &count, flags); break;
        case 4: CharSet_SplitNChars(&c, pattern_length + 1, id); break;
        case 5: CharSet_SplitBytes(&c, pattern_length + 1, id); break;
        default:
            if (pattern_length > 0)
                CharSet_SplitAtStringCS(&c, pattern.data(), id, 1 + options % 3, (options & 0x10) != 0);
            break;
        }
        CheckCursor(c, subject, subject_length);
    }
}

void Compare(const char* text, int32_t length, int32_t id, int32_t other, uint8_t options)
{
    if (IsISO2022(id) || IsISO2022(other))
        return;
    const int32_t half = length / 2;
    int32_t matched = -1;
    CharSet_CompareSS(text, half, id, text + half, length - half, other, &matched, options & 0x13);
    CharSet_CompareSS(text, length, id, text, length, other, &matched, options & 0x13);
}

void Wide(const char* text, int32_t length, int32_t id)
{
    if (length < 3)
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    const int32_t value = int32_t(p[0] << 16 | p[1] << 8 | p[2]) % 0xFFFF80 + 0x80;
    WChar_ChangeCase(value, (p[0] & 1) != 0, id);
    WChar_ToUnicode(value, id);
    const int32_t unit = int32_t(p[1] << 8 | p[2]);
    if (unit >= 0x80) {
        WChar_FromUnicode(unit, id);
        WChar_ChangeCaseUnicode(unit, (p[0] & 2) != 0);
    }
}

// A wide character whose bytes read as ASCII in its set is reported by design.
bool WideReadAsAscii(const char* expression) { return std::strcmp(expression, "u >= 0x80") == 0; }

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool filtered = (FuzzSetAssertFilter(WideReadAsAscii), true);
    if (size < 3 || size > 4096 || !filtered || !FuzzStartTankAndStrings(gArea, sizeof gArea))
        return 0;
    const int32_t id = IdOf(data[0]);
    const int32_t other = IdOf(data[1]);
    const uint8_t options = data[2];
    // The text lies in a block of its own length, so a read past it is seen.
    std::vector<char> body(reinterpret_cast<const char*>(data + 3), reinterpret_cast<const char*>(data + size));
    const char* text = body.empty() ? nullptr : body.data();
    const int32_t length = int32_t(body.size());
    const TTankUsage before = FuzzTankUsage();

    const int32_t cut = length > 0 ? int32_t(data[size - 1]) % (length + 1) : 0;
    Convert(text, length, other, id, cut);
    Convert(text, length, id, other, cut);
    ConvertAsItArrives(text, length, other, id, cut, 1 + options % 7);
    ConvertAsItArrives(text, length, id == TOVA_CHARSET_EUC_JP ? id : TOVA_CHARSET_SHIFT_JIS,
                       TOVA_CHARSET_ISO_2022_JP, cut, 1 + options % 7);
    CopyAndCase(text, length, id, (options & 0x80) != 0);
    JapaneseRoundTrip(text, length);
    Narrow(text, length, id);
    Guess(text, length, (options & 0x80) != 0, 1 + (options >> 2) % 11);
    Split(text, length, id, other, options);
    Compare(text, length, id, other, options);
    Wide(text, length, id);

    int32_t pref = 1;
    TCharSetState state;
    TCharSetState_Initialize(&pref, &state);
    if (options & 0x20)
        TCharSetState_SetCharSet(&state, id);
    TTextSlice probe = {text, length};
    const int32_t need = TCharSetState_ConvertToArch(&state, nullptr, &probe);
    if (need >= 0) {
        Exact out(need);
        TTextSlice span = {text, length};
        const int32_t written = TCharSetState_ConvertToArch(&state, out.data(), &span);
        if (written > need)
            Fail("a conversion to the archetype wrote past its size query", written, need);
    }

    FuzzAbortUnlessTankUsage(before);
    return 0;
}
