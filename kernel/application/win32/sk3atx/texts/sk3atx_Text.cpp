// Host layer: texts that cross the boundary and the export layer's utilities.
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

#include "platform/com/ansi.h"
#include "platform/com/bstr.h"
#include "platform/sys/codepage.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/tank/tova_memory.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"

#include <climits>
#include <cstring>

namespace {

// Allocation category of the host layer's own texts.
constexpr uint32_t kMemoryFrom_HostLayer = TOVA_MEMFROM_ANONYMOUS;

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

namespace {

// A copy of the bytes with a zero after them in the text's memory; the old
// text goes only once the copy is made.
template <typename Text>
bool SetCopy(Text* text, const char* bytes, int32_t length, void* (*allocate)(int32_t), void (*release)(void*))
{
    char* copy = length >= 0 && length < INT32_MAX ? static_cast<char*>(allocate(length + 1)) : nullptr;
    if (!copy)
        return false;
    if (length > 0)
        std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = 0;
    if (text->fText)
        release(text->fText);
    text->fText = copy;
    text->fLength = length;
    return true;
}

void* TankAllocate(int32_t size)
{
    TovaMemoryFromScope from(kMemoryFrom_HostLayer);
    return tova_std_memory_alloc(size);
}
void TankRelease(void* block) { tova_std_memory_free(block); }

}  // namespace

bool KernelText_Set(TKernelText* text, const char* bytes, int32_t length)
{
    return SetCopy(text, bytes, length, TankAllocate, TankRelease);
}

void KernelText_Free(TKernelText* text)
{
    if (text->fText)
        tova_std_memory_free(text->fText);
    text->fText = nullptr;
    text->fLength = 0;
}

bool HostText_Set(THostText* text, const char* value)
{
    const size_t length = value ? std::strlen(value) : 0;
    if (length >= size_t(INT32_MAX))
        return false;
    return SetCopy(text, value ? value : "", static_cast<int32_t>(length), HostMem_Alloc, HostMem_Free);
}

void HostText_Free(THostText* text)
{
    HostMem_Free(text->fText);
    text->fText = nullptr;
    text->fLength = 0;
}

// ---- BSTRs ----------------------------------------------------------------------------
// BSTRs are owned across the boundary (the host frees the kernel's, the
// kernel frees the host's), so they come from the platform's text allocator
// that every library of the process shares, never from the tank.

TAbiBstr KernelBstr_Alloc(const char16_t* units, int32_t count)
{
    if (count < 0)
        return nullptr;
    return plat::BstrAllocLen(units, static_cast<uint32_t>(count));
}

void KernelBstr_Free(TAbiBstr bstr)
{
    plat::BstrFree(bstr);
}

int32_t KernelBstr_Length(TAbiBstr bstr)
{
    return static_cast<int32_t>(plat::BstrLen(bstr));
}

TAbiBstr KernelBstr_FromAnsi(const char* text)
{
    return plat::AnsiToBstr(text ? text : "");
}

void KernelText_TakeBstr(TKernelText* out, TAbiBstr* bstr)
{
    if (!*bstr)
        return;
    // Characters without a CP932 form become the code page's default
    // character, as the system's own conversion does.
    const std::string ansi = plat::BstrToAnsi(*bstr);
    if (!KernelText_Set(out, ansi.data(), static_cast<int32_t>(ansi.size())))
        (void)KernelText_Set(out, "", 0);
    plat::BstrFree(*bstr);
    *bstr = nullptr;
}

void KernelVariant_SetText(TAbiVariant* variant, const char* text)
{
    if (!variant)
        return;
    variant->fVt = TABI_VT_BSTR;
    variant->fBstr = KernelBstr_FromAnsi(text);
}

// ---- Text utilities ------------------------------------------------------------------

bool IsTrailByteAt(const char* text, int32_t length, int32_t index)
{
    return text && length > 0 && plat::IsAnsiTrailByteAt(std::string_view(text, static_cast<size_t>(length)), index);
}

bool IsLeadByteAt(const char* text, int32_t length, int32_t index)
{
    return length > 0 && IsTrailByteAt(text, length, index + 1);
}

bool EncodeDoubleByteURL(const char* text, TKernelText* out)
{
    return EncodeDoubleByteURL(text, std::strlen(text), out);
}

bool EncodeDoubleByteURL(const char* text, size_t length, TKernelText* out)
{
    // Each encoded pair grows from two bytes to six: at most three times,
    // which a kernel text's 32-bit length must hold. A longer text is
    // refused before any byte of it is read (in 32 bits its size came round
    // to a small buffer that the encoding then overran).
    if (length > (size_t(INT32_MAX) - 1) / 3)
        return false;
    TovaMemoryFromScope from(kMemoryFrom_HostLayer);
    char* buffer = static_cast<char*>(tova_std_memory_alloc(length * 3 + 1));
    if (!buffer)
        return false;
    const auto n = static_cast<int32_t>(plat::EscapeAnsiDoubleBytes(text, length, buffer));
    const bool ok = KernelText_Set(out, buffer, n);
    tova_std_memory_free(buffer);
    return ok;
}

bool RemoveCarriageReturns(const char* text, int32_t length, TKernelText* out)
{
    TovaMemoryFromScope from(kMemoryFrom_HostLayer);
    char* buffer = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!buffer)
        return false;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != '\r')
            buffer[n++] = text[i];
    }
    const bool ok = KernelText_Set(out, buffer, n);
    tova_std_memory_free(buffer);
    return ok;
}

bool TextStartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (!*text || LowerAscii(*text) != LowerAscii(*prefix))
            return false;
    }
    return true;
}

bool TextEndsWithNoCase(const char* text, const char* suffix)
{
    const size_t a = std::strlen(text);
    const size_t b = std::strlen(suffix);
    return a >= b && TextStartsWithNoCase(text + (a - b), suffix);
}

// ---- Cutting texts into pieces -------------------------------------------------------

namespace {

char LowerSingle(char c) { return LowerAscii(c); }

bool IsLead(const char* text, int32_t i)
{
    return plat::IsAnsiLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != 0;
}

// Whether the pattern matches at `text` (a character boundary), case
// ignored for single-byte characters.
bool MatchesNoCase(const char* text, const char* pattern)
{
    int32_t i = 0;
    while (pattern[i]) {
        if (!text[i])
            return false;
        if (IsLead(text, i)) {
            if (text[i] != pattern[i] || text[i + 1] != pattern[i + 1])
                return false;
            i += 2;
            continue;
        }
        if (LowerSingle(text[i]) != LowerSingle(pattern[i]))
            return false;
        ++i;
    }
    return true;
}

void NotFound(TextCut* cursor)
{
    cursor->Piece = cursor->Text;
    cursor->PieceLength = cursor->Length;
    cursor->Length = 0;
}

int32_t CutFront(TextCut* cursor, int32_t offset, int32_t patternLength, int32_t kind)
{
    if (offset < 0 || offset > cursor->Length) {
        NotFound(cursor);
        return 0;
    }
    const char* text = cursor->Text;
    const int32_t length = cursor->Length;
    cursor->Piece = text;
    if (kind == 1 || kind == 2) {
        cursor->PieceLength = kind == 1 ? offset : offset + patternLength;
        cursor->Text = text + offset + patternLength;
        // A pattern that runs past the searchable part leaves nothing.
        cursor->Length = length - offset - patternLength > 0 ? length - offset - patternLength : 0;
    } else {
        cursor->PieceLength = offset;
        cursor->Text = text + offset;
        cursor->Length = length - offset;
    }
    return 1;
}


}  // namespace

int32_t FindNoCase(const char* text, const char* pattern)
{
    for (int32_t i = 0;; i += IsLead(text, i) ? 2 : 1) {
        if (MatchesNoCase(text + i, pattern))
            return i;
        if (!text[i])
            return -1;
    }
}

namespace {

// The first (or last) single-byte character equal to `character` but for
// case; the bytes of double-byte characters are never compared.
int32_t FindCharNoCaseIn(const char* text, char character, bool last)
{
    const char lowered = LowerSingle(character);
    int32_t found = -1;
    for (int32_t i = 0; text[i]; i += IsLead(text, i) ? 2 : 1) {
        if (!IsLead(text, i) && LowerSingle(text[i]) == lowered) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

// Where the cut's character stands first (or last): byte for byte when
// `exact` is 1, else as FindCharNoCaseIn finds it; -1 when nowhere.
int32_t FindCutChar(const char* text, char character, int32_t exact, bool last)
{
    if (exact != 1)
        return FindCharNoCaseIn(text, character, last);
    const char* at = !character ? nullptr : last ? std::strrchr(text, character) : std::strchr(text, character);
    return at ? static_cast<int32_t>(at - text) : -1;
}

}  // namespace

int32_t FindCharNoCase(const char* text, char character) { return FindCharNoCaseIn(text, character, false); }

int32_t FindLastCharNoCase(const char* text, char character) { return FindCharNoCaseIn(text, character, true); }

int32_t TextCut_AtString(TextCut* cursor, const char* pattern, int32_t kind, int32_t exact)
{
    int32_t offset = -1;
    if (exact == 1) {
        const char* at = std::strstr(cursor->Text, pattern);
        offset = at ? static_cast<int32_t>(at - cursor->Text) : -1;
    } else {
        offset = FindNoCase(cursor->Text, pattern);
    }
    return CutFront(cursor, offset, static_cast<int32_t>(std::strlen(pattern)), kind);
}

int32_t TextCut_AtChar(TextCut* cursor, char character, int32_t kind, int32_t exact)
{
    return CutFront(cursor, FindCutChar(cursor->Text, character, exact, false), 1, kind);
}

int32_t TextCut_AtLastChar(TextCut* cursor, char character, int32_t kind, int32_t exact)
{
    const int32_t offset = FindCutChar(cursor->Text, character, exact, true);
    // The character itself must lie within the searchable part.
    if (offset < 0 || offset >= cursor->Length) {
        NotFound(cursor);
        return 0;
    }
    const int32_t length = cursor->Length;
    cursor->Piece = kind == 1 || kind == 3 ? cursor->Text + offset + 1 : cursor->Text + offset;
    cursor->PieceLength = kind == 1 || kind == 3 ? length - offset - 1 : length - offset;
    cursor->Length = kind == 3 ? offset + 1 : offset;
    return 1;
}

const char* DecodePercentText(const char* text, TKernelText* out)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    TovaMemoryFromScope from(kMemoryFrom_HostLayer);
    char* buffer = static_cast<char*>(tova_std_memory_zeroalloc(length + 1));
    if (!buffer)
        return text;
    int32_t n = 0;
    for (int32_t i = 0; i < length;) {
        if (text[i] != '%') {
            buffer[n++] = text[i++];
            continue;
        }
        if (i + 1 < length && text[i + 1] == '%') {
            buffer[n++] = '%';
            i += 2;
            continue;
        }
        if (i + 2 >= length) {
            // No complete escape is left: the rest is kept as it is.
            buffer[n++] = text[i++];
            continue;
        }
        const int32_t high = tova_hex_value(uint8_t(text[i + 1]));
        const int32_t low = tova_hex_value(uint8_t(text[i + 2]));
        const int32_t byte = (high < 0 ? 0 : high) * 16 + (low < 0 ? 0 : low);
        if (byte != 0) {
            buffer[n++] = static_cast<char>(byte);
            i += 3;
        } else {
            buffer[n++] = text[i + 1];
            i += 2;
        }
    }
    const bool ok = KernelText_Set(out, buffer, n);
    tova_std_memory_free(buffer);
    return ok ? out->fText : text;
}
