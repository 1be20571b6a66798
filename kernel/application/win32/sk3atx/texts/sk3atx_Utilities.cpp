// Host layer: the Shift_JIS character and token helpers, path splitting,
// decimal parsing, the telephone-link test, URLs and header dates.
#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"

#include "platform/sys/codepage.h"
#include "tova/libinet/util/tova_inet_header_date.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/util/tova_telurl.h"

#include <cstring>

namespace {

constexpr TMBChar kDefaultDelimiters[] = {0x0020, 0x00A0, 0x0009, 0x8140, 0x000A, 0x000D, 0x001A, 0};

int32_t Length(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }
bool IsLead(char byte) { return plat::IsAnsiLeadByte(static_cast<unsigned char>(byte)); }

// The byte length of the character at `p`; a lead byte before the end
// makes a pair only when a trail byte follows.
int32_t CharLength(const char* p) { return IsLead(p[0]) && p[1] != 0 ? 2 : 1; }

TMBChar CodeAt(const char* p)
{
    if (CharLength(p) == 2)
        return static_cast<TMBChar>(static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1]));
    return static_cast<unsigned char>(p[0]);
}

bool SetSpan(TKernelText* out, const char* start, int32_t length)
{
    KernelText_Free(out);
    return KernelText_Set(out, start, length);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The last separator ("/" or "\") and the last ":" of a path, found on
// character boundaries: a "\" can be the trail byte of a pair.
struct TPathMarks {
    int32_t fSeparator;
    int32_t fColon;
    int32_t fDot;  // the last "." after the last separator or colon
};

TPathMarks FindMarks(const char* path)
{
    TPathMarks marks = {-1, -1, -1};
    for (int32_t i = 0; path[i] != 0;) {
        const int32_t n = CharLength(path + i);
        if (n == 1) {
            if (IsSeparator(path[i])) {
                marks.fSeparator = i;
                marks.fDot = -1;
            } else if (path[i] == ':') {
                marks.fColon = i;
                marks.fDot = -1;
            } else if (path[i] == '.') {
                marks.fDot = i;
            }
        }
        i += n;
    }
    return marks;
}

bool ParseUnsigned64(const char* text, uint64_t* out, bool* digits)
{
    uint64_t value = 0;
    *digits = false;
    for (const char* p = text; *p; ++p) {
        if (*p == ',')
            continue;
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > 0xFFFFFFFFull)
            return false;
        *digits = true;
    }
    *out = value;
    return true;
}

}  // namespace

int32_t MBChar_InList(TMBChar code, const TMBChar* list)
{
    for (; list && *list; ++list) {
        if (*list == code)
            return 1;
    }
    return 0;
}

int32_t MBChar_IsDoubleByte(TMBChar code) { return code >= 256 ? 1 : 0; }

int32_t MBText_IsTrailByteAt(const char* text, int32_t index)
{
    if (!text)
        return 0;
    return IsTrailByteAt(text, Length(text), index) ? 1 : 0;
}

int32_t MBText_IsDoubleByteAt(const char* text, int32_t index)
{
    if (!text || !text[0])
        return 0;
    return MBText_IsTrailByteAt(text, index + 1);
}

TMBChar MBText_FirstChar(const char* text) { return MBText_CharAt(text, 0); }

TMBChar MBText_CharAt(const char* text, int32_t index)
{
    if (!text || index < 0 || index >= Length(text))
        return 0;
    return CodeAt(text + index);
}

int32_t MBText_AppendChar(char* buffer, TMBChar code)
{
    if (!buffer || code == 0)
        return 0;
    char* end = buffer + std::strlen(buffer);
    int32_t n = 0;
    if (code >= 256)
        end[n++] = static_cast<char>(code >> 8);
    end[n++] = static_cast<char>(code & 0xFF);
    end[n] = 0;
    return n;
}

const char* MBText_SkipSet(const char* text, const TMBChar* set)
{
    if (!text)
        return text;
    const TMBChar* delimiters = set ? set : kDefaultDelimiters;
    while (*text && MBChar_InList(CodeAt(text), delimiters))
        text += CharLength(text);
    return text;
}

bool MBText_Token(TKernelText* out, const char* text, const TMBChar* set, const char** rest)
{
    const TMBChar* delimiters = set ? set : kDefaultDelimiters;
    const char* start = MBText_SkipSet(text ? text : "", delimiters);
    const char* end = start;
    while (*end && !MBChar_InList(CodeAt(end), delimiters))
        end += CharLength(end);
    if (rest)
        *rest = end;
    return SetSpan(out, start, static_cast<int32_t>(end - start));
}

int32_t MBString_IsTrailByteAt(const TKernelText* string, int32_t index)
{
    return MBText_IsTrailByteAt(KernelText_Get(string), index);
}

int32_t MBString_IsDoubleByteAt(const TKernelText* string, int32_t index)
{
    return MBText_IsDoubleByteAt(KernelText_Get(string), index);
}

TMBChar MBString_CharAt(const TKernelText* string, int32_t index) { return MBText_CharAt(KernelText_Get(string), index); }

TMBChar MBString_PopChar(TKernelText* string)
{
    const char* text = KernelText_Get(string);
    if (!text[0])
        return 0;
    const TMBChar code = CodeAt(text);
    const int32_t n = CharLength(text);
    std::memmove(string->fText, string->fText + n, static_cast<size_t>(string->fLength - n + 1));
    string->fLength -= n;
    return code;
}

bool MBString_Token(TKernelText* out, TKernelText* string, const TMBChar* set)
{
    const char* rest = nullptr;
    if (!MBText_Token(out, KernelText_Get(string), set, &rest))
        return false;
    if (string->fText) {
        const int32_t skipped = static_cast<int32_t>(rest - string->fText);
        std::memmove(string->fText, rest, static_cast<size_t>(string->fLength - skipped + 1));
        string->fLength -= skipped;
    }
    return true;
}

const char* URL_StripScheme(const char* url)
{
    const char* mark = url ? std::strstr(url, "://") : nullptr;
    if (!mark)
        return url;
    mark += 3;
    return *mark == '/' ? mark + 1 : mark;
}

bool PathDirectory(const char* path, TKernelText* out)
{
    const char* p = path ? path : "";
    const TPathMarks marks = FindMarks(p);
    if (marks.fSeparator >= 0) {
        const int32_t at = marks.fSeparator;
        const bool keep = at == 0 || p[at - 1] == ':';
        return SetSpan(out, p, keep ? at + 1 : at);
    }
    return SetSpan(out, p, marks.fColon + 1);
}

int32_t PathFileNameAt(const char* path)
{
    const TPathMarks marks = FindMarks(path ? path : "");
    return (marks.fSeparator >= 0 ? marks.fSeparator : marks.fColon) + 1;
}

int32_t PathExtensionAt(const char* path)
{
    const char* p = path ? path : "";
    const TPathMarks marks = FindMarks(p);
    return marks.fDot >= 0 ? marks.fDot : Length(p);
}

bool PathTitle(const char* path, TKernelText* out)
{
    const char* p = path ? path : "";
    const int32_t start = PathFileNameAt(p);
    return SetSpan(out, p + start, PathExtensionAt(p) - start);
}

bool PathExtension(const char* path, TKernelText* out)
{
    const char* p = path ? path : "";
    const TPathMarks marks = FindMarks(p);
    if (marks.fDot < 0)
        return SetSpan(out, "", 0);
    return SetSpan(out, p + marks.fDot + 1, Length(p) - marks.fDot - 1);
}

bool PathFileName(const char* path, TKernelText* out)
{
    const char* p = path ? path : "";
    const TPathMarks marks = FindMarks(p);
    const int32_t start = PathFileNameAt(p);
    int32_t end = Length(p);
    // A "." that ends the name gives no extension, and goes with it.
    if (marks.fDot >= 0 && marks.fDot == end - 1)
        end = marks.fDot;
    return SetSpan(out, p + start, end - start);
}

// An empty text is 0; a text of commas only stores 0 and answers 0.
int32_t ParseUnsignedDecimal(const char* text, uint32_t* out)
{
    if (!text || !text[0]) {
        if (out)
            *out = 0;
        return 0;
    }
    uint64_t value = 0;
    bool digits = false;
    if (!ParseUnsigned64(text, &value, &digits))
        return 0;
    if (out)
        *out = static_cast<uint32_t>(value);
    return digits ? 1 : 0;
}

int32_t ParseSignedDecimal(const char* text, int32_t* out)
{
    if (!text || !text[0])
        return 0;
    const bool negative = text[0] == '-';
    const char* digits = (text[0] == '-' || text[0] == '+') ? text + 1 : text;
    uint32_t value = 0;
    if (!ParseUnsignedDecimal(digits, &value))
        return 0;
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    if (value > limit)
        return 0;
    if (out)
        *out = negative ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
    return 1;
}

int32_t Glue_IsTelLink(const char* text, int32_t length, int32_t check, int32_t allowAV)
{
    if (!text || length <= 0)
        return 0;
    const char* p = text;
    int32_t n = length;
    tova_ss_trim(&p, &n);
    TTelURL url{};
    url.fRest = {p, n};
    if (!TelURL_Parse(&url, TOVA_CHARSET_SHIFT_JIS, check) || url.fRest.len != 0)
        return 0;
    const TTextSlice scheme = url.fScheme;
    const bool schemeOK = scheme.len == 0 || tova_ss_istreq_cs(scheme.s, scheme.len, "tel:") ||
                          (allowAV && tova_ss_istreq_cs(scheme.s, scheme.len, "tel-av:"));
    if (!schemeOK)
        return 0;
    if (url.fNumber.len + url.fPostDial.len > 128)
        return 0;
    const int32_t dials = TelURL_CountDialChars(url.fNumber.s, url.fNumber.len);
    return dials >= 3 && dials <= 26 ? 1 : 0;
}

int32_t HTTPHeader_FindDate(const char* headers, int32_t length, TDate* out)
{
    return tova_inet_header_date(headers, length, "date:", 5, out);
}

TURLObject* URL_FromFixedString(const TURLObject* base, TFixedString text)
{
    if (!text)
        return nullptr;
    const bool secure = base && (base->fFlags & TOVA_URLOBJECT_SECURE) != 0;
    const uint32_t flags = TOVA_URLOBJECT_FLAGS_PAGE | (secure ? uint32_t(TOVA_URLOBJECT_SECURE) : 0u);
    TURLObject* object = nullptr;
    const URLSchemeInfo* context = base ? base->fContext : nullptr;
    if (URLString_NewFromURL(text, context, &object) != TOVA_E_OK)
        return nullptr;
    object->fFlags = flags;
    return object;
}

int32_t URL_ResolveToBuffer(const URLSchemeInfo* base, const char* text, int32_t length, const char* relative,
                            int32_t relative_length, char* buffer, int32_t size)
{
    if (!text || length < 0)
        return TOVA_E_INVAL;
    const TFixedString base_url = FixedString_NewSS(text, length);
    if (!base_url)
        return TOVA_E_NOMEM;
    TURLString resolved = tova_handle_nil;
    const int32_t result = URLString_ResolveURL(base_url, relative, relative_length, base, &resolved, 0);
    TFixedString_Delete(base_url);
    if (result != TOVA_E_OK)
        return result;
    int32_t full = 0;
    {
        const TURLStringText absolute(resolved);
        full = absolute.Length();
        if (buffer && size > 0) {
            const int32_t n = full < size - 1 ? full : size - 1;
            std::memcpy(buffer, absolute.Text(), static_cast<size_t>(n));
            buffer[n] = 0;
        }
    }
    TFixedString_Delete(resolved);
    return full;
}

void URLObject_Initialize(TURLObject* object) { TURLObject_Initialize(object); }

void URLObject_Finalize(TURLObject* object) { TURLObject_Finalize(object); }
