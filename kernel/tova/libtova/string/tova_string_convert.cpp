// Strings converted between character sets, through the services the
// character-set library registers.
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/string/tova_string_charset.h"

namespace {

TStringCharSetHooks gHooks = {};

// A conversion through Unicode may take several bytes per character: a long
// text is converted in chunks that each yield at most this much.
constexpr int32_t kConvertedChunkBytes = 102400;

// Measure, reserve, convert one chunk. False when the reserve or the
// converter fails. The measure is a bound: a real write may produce fewer
// bytes. The bytes the converter took go to *out_consumed (when given): a
// shifted text may leave its tail for the next chunk.
bool AppendConvertedChunk(TString string, TStringCookie* cookie, const char* text, int32_t length, int32_t target,
                          int32_t source, int32_t* out_consumed = nullptr)
{
    if (out_consumed)
        *out_consumed = 0;
    TTextSlice measure{text, length};
    const int32_t n = gHooks.fConvert(nullptr, &measure, target, source);
    if (n == 0)
        return true;
    if (n < 0 || !TStringCookie_Reserve(string, cookie, n))
        return false;
    TTextSlice span{text, length};
    const int32_t written = gHooks.fConvert(cookie->fText + cookie->fOffset, &span, target, source);
    if (written < 0)
        return false;
    TOVA_ASSERT(written <= n);
    cookie->fOffset += written < n ? written : n;
    if (out_consumed)
        *out_consumed = span.len;
    return true;
}

}  // namespace

void String_SetCharSetHooks(TStringCharSetHooks hooks) { gHooks = hooks; }

tova_bool String_HasCharSetHooks()
{
    return gHooks.fLangSet && gHooks.fLangSetArchetype && gHooks.fMaxBytes && gHooks.fBoundaryLength &&
           gHooks.fConvert;
}

const TStringCharSetHooks* String_CharSetHooks() { return String_HasCharSetHooks() ? &gHooks : nullptr; }

tova_bool TStringCookie_AppendConvertedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                          int32_t target, int32_t source, int32_t* out_appended)
{
    if (out_appended)
        *out_appended = 0;
    TOVA_ASSERT(length >= 0);
    if (length < 0 || (length > 0 && !text) || !cookie->fText || !String_HasCharSetHooks())
        return tova_false;
    const int32_t start = cookie->fOffset;
    bool ok = true;
    const int32_t most = gHooks.fMaxBytes(target);
    if (gHooks.fLangSet(source) >= 0 && gHooks.fLangSet(target) >= 0 && target != source && most > 0) {
        const int32_t chunk = kConvertedChunkBytes / most;
        while (ok && length > chunk) {
            const int32_t whole = gHooks.fBoundaryLength(text, chunk, nullptr, source);
            if (whole <= 0 || whole > chunk)
                break;
            int32_t taken = 0;
            ok = AppendConvertedChunk(string, cookie, text, whole, target, source, &taken);
            // The next chunk starts where the converter stopped, which an
            // ISO-2022-JP chunk ending in a shifted run puts at its last
            // designation; taking nothing leaves the rest to one last piece.
            if (ok && taken <= 0)
                break;
            if (ok) {
                text += taken;
                length -= taken;
            }
        }
    }
    if (ok)
        ok = AppendConvertedChunk(string, cookie, text, length, target, source);
    if (out_appended)
        *out_appended = cookie->fOffset - start;
    return ok ? tova_true : tova_false;
}

TString String_NewConvertedSS(const char* text, int32_t length, int32_t charset, int32_t* out_archetype)
{
    if (out_archetype)
        *out_archetype = -1;
    TOVA_ASSERT(length >= 0);
    if (length < 0 || !String_HasCharSetHooks())
        return tova_vhandle_nil;
    const int32_t langset = gHooks.fLangSet(charset);
    const int32_t arch_chset = langset >= 0 ? gHooks.fLangSetArchetype(langset) : -1;
    TOVA_ASSERT(arch_chset >= 0);
    if (arch_chset < 0)
        return tova_vhandle_nil;
    const TString string = String_NewSSCase(nullptr, length, tova_false);
    if (!string)
        return tova_vhandle_nil;
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    const tova_bool ok = TStringCookie_AppendConvertedSS(string, &cookie, text, length, arch_chset, charset, nullptr);
    TStringCookie_Close(string, &cookie);
    if (!ok) {
        tova_std_vhandle_free(string);
        return tova_vhandle_nil;
    }
    if (out_archetype)
        *out_archetype = arch_chset;
    return string;
}
