// Fuzz target of the host layer's text utilities, which take texts a page
// or a server chose: link texts tested as telephone numbers, download URLs
// cut into file names, locations encoded and decoded, header blocks searched
// for their date, relative URLs resolved into a caller's buffer, texts cut
// into pieces and split into Shift_JIS characters and tokens.
//
// Input: one byte choosing the reader, one byte of its options, then the
// text (a zero-terminated copy of exactly that many bytes, so a read past
// it trips the address sanitizer). A piece outside its text, a result longer
// than its input allows, a token loop that does not advance, a buffer
// written past its size or a leak aborts.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"
#include "fuzz/fuzz_peers.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

// A piece must lie inside [text, text + length].
void Inside(const char* s, int32_t n, const char* text, size_t length)
{
    if (n < 0 || (n > 0 && (!s || s < text || s + n > text + length)))
        FuzzFail("piece outside its text");
}

// The text splits at its first NUL into two parts (a pattern and a text, a
// base and a relative URL); without one the second part is empty.
struct Halves {
    const char* first;
    const char* second;
    size_t secondLength;
};
Halves Split(const char* text, size_t length)
{
    const size_t first = std::strlen(text);
    if (first >= length)
        return Halves{text, text + length, 0};
    return Halves{text, text + first + 1, length - first - 1};
}

void Cuts(const char* text, size_t length, uint8_t options)
{
    const Halves h = Split(text, length);
    const char* body = h.second;
    const size_t bodyLength = std::strlen(body);
    TextCut cursor{body, static_cast<int32_t>(options & 0x80 ? bodyLength / 2 : bodyLength), nullptr, 0};
    const int32_t kind = options & 3;
    const int32_t exact = options >> 2 & 1;
    for (size_t steps = 0; steps <= bodyLength + 1; ++steps) {
        const char* before = cursor.Text;
        int32_t found = 0;
        switch (options >> 3 & 3) {
        case 0: found = TextCut_AtString(&cursor, h.first, kind, exact); break;
        case 1: found = TextCut_AtChar(&cursor, h.first[0], kind, exact); break;
        default: found = TextCut_AtLastChar(&cursor, h.first[0], kind == 2 ? 3 : kind, exact); break;
        }
        Inside(cursor.Piece, cursor.PieceLength, body, bodyLength);
        Inside(cursor.Text, cursor.Length, body, bodyLength);
        if (!found || cursor.Length == 0 || cursor.Text == before)
            break;
    }
    const int32_t any = FindNoCase(body, h.first);
    if (any < -1 || any > static_cast<int32_t>(bodyLength))
        FuzzFail("match outside the text");
    const int32_t first = FindCharNoCase(body, h.first[0]);
    const int32_t last = FindLastCharNoCase(body, h.first[0]);
    if (first > last || last >= static_cast<int32_t>(bodyLength) + (h.first[0] == 0))
        FuzzFail("character matches out of order");
}

void Codings(const char* text, size_t length)
{
    const size_t n = std::strlen(text);
    (void)length;
    TKernelText out{};
    const char* decoded = DecodePercentText(text, &out);
    if (decoded != text && std::strlen(decoded) > n)
        FuzzFail("decoding lengthened the text");
    KernelText_Free(&out);
    if (EncodeDoubleByteURL(text, &out) && static_cast<size_t>(out.fLength) > 3 * n)
        FuzzFail("encoding beyond three bytes a byte");
    KernelText_Free(&out);
    if (RemoveCarriageReturns(text, static_cast<int32_t>(n), &out) && std::memchr(out.fText, '\r', size_t(out.fLength)))
        FuzzFail("a carriage return left");
    KernelText_Free(&out);
}

void Characters(const char* text, size_t length, uint8_t options)
{
    const size_t n = std::strlen(text);
    (void)length;
    for (int32_t i = -1; i <= static_cast<int32_t>(n) + 1; ++i) {
        (void)MBText_IsTrailByteAt(text, i);
        (void)MBText_IsDoubleByteAt(text, i);
        (void)MBText_CharAt(text, i);
    }
    // A set of the first two characters of the text, or the default set.
    TMBChar set[3] = {MBText_FirstChar(text), 0, 0};
    const char* rest = nullptr;
    TKernelText token{};
    for (const char* at = text; *at;) {
        if (!MBText_Token(&token, at, options & 1 ? set : nullptr, &rest))
            break;
        Inside(token.fText ? rest - token.fLength : nullptr, token.fLength, text, n);
        if (rest < at || rest > text + n || (rest == at && token.fLength == 0 && *rest && !MBText_SkipSet(rest, set)))
            FuzzFail("token outside its text");
        if (rest == at) {
            // A delimiter the token stopped at is stepped over as the caller would.
            rest += MBChar_IsDoubleByte(MBText_CharAt(rest, 0)) && rest[1] ? 2 : 1;
        }
        at = rest;
    }
    KernelText_Free(&token);
    TKernelText string{};
    if (!KernelText_Set(&string, text, static_cast<int32_t>(n)))
        return;
    for (size_t steps = 0; string.fLength > 0; ++steps) {
        const int32_t before = string.fLength;
        if (options & 2) {
            (void)MBString_PopChar(&string);
        } else if (!MBString_Token(&token, &string, nullptr) || (string.fLength == before && token.fLength == 0)) {
            break;
        }
        if (string.fLength >= before || string.fLength < 0 || std::strlen(string.fText) != size_t(string.fLength))
            FuzzFail("string did not shrink");
        if (steps > n)
            FuzzFail("more steps than bytes");
    }
    KernelText_Free(&token);
    KernelText_Free(&string);
    char buffer[8] = {};
    if (MBText_AppendChar(buffer, set[0]) > 2 || std::strlen(buffer) > 2)
        FuzzFail("a character of more than two bytes");
}

void Paths(const char* text, size_t length)
{
    const size_t n = std::strlen(text);
    (void)length;
    bool (*const kParts[])(const char*, TKernelText*) = {PathDirectory, PathTitle, PathExtension, PathFileName};
    for (auto part : kParts) {
        TKernelText out{};
        if (part(text, &out)) {
            if (out.fLength < 0 || size_t(out.fLength) > n || !std::strstr(text, out.fText))
                FuzzFail("path part not taken from the path");
        }
        KernelText_Free(&out);
    }
    const char* stripped = URL_StripScheme(text);
    Inside(stripped, static_cast<int32_t>(std::strlen(stripped)), text, n);
}

void Numbers(const char* text, size_t length, uint8_t options)
{
    uint32_t u = 7;
    int32_t s = 7;
    (void)ParseUnsignedDecimal(text, &u);
    (void)ParseSignedDecimal(text, &s);
    (void)Glue_IsTelLink(text, static_cast<int32_t>(length), options & 1, options >> 1 & 1);
    TDate date{};
    (void)HTTPHeader_FindDate(text, static_cast<int32_t>(length), &date);
}

void Resolving(const char* text, size_t length, uint8_t options)
{
    const Halves h = Split(text, length);
    URLSchemeInfo schemes;
    URLSchemeInfo_Initialize(&schemes, nullptr);
    const int32_t size = options & 0x3F;
    std::vector<char> buffer(size_t(size) + 1, 0x55);
    const int32_t full = URL_ResolveToBuffer(&schemes, h.first, static_cast<int32_t>(std::strlen(h.first)), h.second,
                                             static_cast<int32_t>(h.secondLength), buffer.data(), size);
    if (buffer[size_t(size)] != 0x55)
        FuzzFail("resolved URL written past its buffer");
    if (full >= 0 && size > 0 && std::strlen(buffer.data()) != size_t(full < size - 1 ? full : size - 1))
        FuzzFail("resolved URL cut at the wrong length");
    URLSchemeInfo_Finalize(&schemes);
}

void Run(const uint8_t* data, size_t size)
{
    const uint8_t reader = data[0], options = data[1];
    const size_t length = size - 2;
    std::vector<char> text(data + 2, data + size);
    text.push_back(0);
    switch (reader % 6) {
    case 0: Cuts(text.data(), length, options); break;
    case 1: Codings(text.data(), length); break;
    case 2: Characters(text.data(), length, options); break;
    case 3: Paths(text.data(), length); break;
    case 4: Numbers(text.data(), length, options); break;
    default: Resolving(text.data(), length, options); break;
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool started = FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea));
    if (!started || size < 2 || size > 4096)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    Run(data, size);
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
