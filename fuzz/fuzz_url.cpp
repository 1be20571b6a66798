// Fuzz target of URL parsing, making absolute and host-name conversion.
//
// Input: one byte of options, then the base URL, a zero byte, and the URL
// text. Options: bits 0-5 the mode word of the builder, bit 6 the registry's
// UTF-8 flag, bit 7 a Shift_JIS source in place of UTF-8.
// Any part outside its text, unexpected result, failed check or leak aborts.
// The text is also made in ISO-2022-JP (whose writer escapes by scanning)
// and from UTF-16, and escaped and normalized into buffers of exactly the
// size their counting answered.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libinet/tova_idn.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

void CheckParts(const TURLStringParts& parts, const char* text, int32_t length)
{
    for (const TURLRange& r : parts.fPart) {
        if (r.fLength < 0 || r.fText < text || r.fText + r.fLength > text + length)
            abort();
    }
}

void Release(TString s)
{
    if (s)
        tova_std_vhandle_free(s);
}

// A URL made from text without controls, spaces or high bytes is stable:
// made again from itself, with no base, it is the same URL. (A control
// becomes a space, and a space an escape only the next time, by design.)
void CheckStable(const URLSchemeInfo* registry, TURLString base, const char* text, int32_t length, int32_t charset,
                 uint32_t mode)
{
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c <= 0x20 || c >= 0x7F)
            return;
    }
    TURLString url = tova_handle_nil;
    if (URLString_MakeAbsoluteURLX(registry, base, text, length, charset, charset, 0x0E, mode, &url, nullptr,
                                   nullptr) != TOVA_E_OK)
        return;
    TURLString again = tova_handle_nil;
    {
        TURLStringText t(url);
        URLString_MakeAbsoluteURLX(registry, tova_handle_nil, t.Text(), t.Length(), charset, charset, 0x0E, mode,
                                   &again, nullptr, nullptr);
        if (again && again != url) {
            TURLStringText a(again);
            fprintf(stderr, "made again: [%.*s] -> [%.*s]\n", int(t.Length()), t.Text(), int(a.Length()), a.Text());
            abort();
        }
    }
    if (again)
        TFixedString_AddRefCount(again, -1);
    TFixedString_AddRefCount(url, -1);
}

// The Unicode form of a host, made ASCII again, is the same host (escapes
// aside: the ASCII conversion decodes them, so a second one would again).
void CheckHostRoundTrip(TString ascii)
{
    TovaLocked<char, TString> a(ascii);
    const int32_t n = TString_Length(ascii);
    TString unicode = tova_vhandle_nil;
    if (memchr(a.get(), '%', size_t(n)) || tova_idn_host_to_unicode(a.get(), n, TOVA_CHARSET_UTF_8, &unicode) <= 0)
        return;
    TString back = tova_vhandle_nil;
    int32_t m;
    {
        TovaLocked<char, TString> u(unicode);
        m = tova_idn_host_to_ascii(u.get(), TString_Length(unicode), TOVA_CHARSET_UTF_8, &back);
    }
    bool same = m == TOVA_E_NOMEM;
    if (back) {
        TovaLocked<char, TString> b(back);
        same = m == n && memcmp(b.get(), a.get(), size_t(n)) == 0;
    }
    if (!same) {
        fprintf(stderr, "host [%.*s] shown in Unicode is not the same host (%d)\n", int(n), a.get(), int(m));
        abort();
    }
    Release(back);
    Release(unicode);
}

// A made URL and the result code agree; the URL is released.
void MakeOnce(const URLSchemeInfo* registry, TURLString base, const char* text, int32_t length, int32_t source,
              int32_t dest, uint32_t mode)
{
    TURLString url = tova_handle_nil;
    const int32_t r =
        URLString_MakeAbsoluteURLX(registry, base, text, length, source, dest, 0x0E, mode, &url, nullptr, nullptr);
    if ((r != TOVA_E_OK && r != TOVA_E_INVAL && r != TOVA_E_NOMEM) || (r == TOVA_E_OK) != bool(url))
        abort();
    if (url)
        TFixedString_AddRefCount(url, -1);
}

// Escaping and normalizing write no more than their counts; the buffers are
// exactly that large, so the sanitizer sees any byte beyond.
void CheckWritersStayInTheirCount(const char* text, int32_t length, uint32_t flags)
{
    for (const int32_t charset : {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP}) {
        const int32_t room = tova_url_format_escape_ss(nullptr, text, length, charset);
        char* out = static_cast<char*>(malloc(size_t(room > 0 ? room : 1)));
        const int32_t n = tova_url_format_escape_ss(out, text, length, charset);
        free(out);
        if (n < 0 || n > room)
            abort();
    }
    const int32_t need = tova_url_format_normalize_ss(nullptr, text, length, flags);
    char* out = static_cast<char*>(malloc(size_t(need > 0 ? need : 1)));
    const int32_t n = tova_url_format_normalize_ss(out, text, length, flags);
    free(out);
    if (n != need)
        abort();
}

}  // namespace

// ---- Peers -----------------------------------------------------------------------------
// The rest are in fuzz_peers.cpp.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool started = FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea));
    if (!started || size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    const char* base = reinterpret_cast<const char*>(data + 1);
    const size_t rest = size - 1;
    const char* zero = static_cast<const char*>(memchr(base, 0, rest));
    const int32_t base_length = int32_t(zero ? zero - base : 0);
    const char* text = zero ? zero + 1 : base;
    const int32_t length = int32_t(reinterpret_cast<const char*>(data + size) - text);

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    {
        URLSchemeInfo registry;
        URLSchemeInfo_Initialize(&registry, nullptr);
        URLSchemeInfo_Register(&registry, "mailto:", 0x10);
        URLSchemeInfo_Register(&registry, "tel:", 0);
        registry.fFlags = (options & 0x40) ? TOVA_URLSCHEMEINFO_FLAG_UTF8 | TOVA_URLSCHEMEINFO_FLAG_IDN : 0;

        TURLStringParts parts;
        URLString_Parse(text, length, &parts);
        CheckParts(parts, text, length);
        URLSchemeInfo_ParseURL(&registry, text, length, &parts, nullptr, nullptr, nullptr, nullptr);
        CheckParts(parts, text, length);

        TURLString b = base_length > 0 ? FixedString_NewSS(base, base_length) : tova_handle_nil;
        const int32_t charset = (options & 0x80) ? TOVA_CHARSET_SHIFT_JIS : TOVA_CHARSET_UTF_8;
        TURLString url = tova_handle_nil;
        const int32_t r = URLString_MakeAbsoluteURLX(&registry, b, text, length, charset, charset, 0x0E,
                                                     options & 0x3F, &url, nullptr, nullptr);
        if (r != TOVA_E_OK && r != TOVA_E_INVAL && r != TOVA_E_NOMEM)
            abort();
        if ((r == TOVA_E_OK) != bool(url))
            abort();
        if (url) {
            TString display = tova_vhandle_nil;
            if (TURLString_MakeDisplayString(&registry, url, TOVA_CHARSET_UTF_8, TOVA_CHARSET_UTF_8, tova_true,
                                             &display) == TOVA_E_OK)
                Release(display);
            TURLString stripped = tova_handle_nil;
            if (TURLString_StripUserInfo(url, &stripped) == TOVA_E_OK)
                TFixedString_AddRefCount(stripped, -1);
            TFixedString_AddRefCount(url, -1);
        }

        MakeOnce(&registry, b, text, length, TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_ISO_2022_JP, options & 0x3F);
        MakeOnce(&registry, b, text, length, TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_UTF_16LE, options & 0x3F);
        CheckWritersStayInTheirCount(text, length, (uint32_t(options) << 4) | options);
        if (b)
            TFixedString_AddRefCount(b, -1);

        // Against no base and against the base made into a URL first.
        CheckStable(&registry, tova_handle_nil, text, length, charset, options & 0x3F);
        TURLString made_base = tova_handle_nil;
        if (base_length > 0 && URLString_MakeAbsoluteURLX(&registry, tova_handle_nil, base, base_length, charset,
                                                          charset, 0x0E, 0, &made_base, nullptr,
                                                          nullptr) == TOVA_E_OK) {
            CheckStable(&registry, made_base, text, length, charset, options & 0x3F);
            TFixedString_AddRefCount(made_base, -1);
        }

        // A host is made exactly when the answer is a positive length.
        TString host = tova_vhandle_nil;
        int32_t n = tova_idn_host_to_ascii(text, length, TOVA_CHARSET_UTF_8, &host);
        if ((n > 0) != bool(host) || (n <= 0 && n != TOVA_E_INVAL && n != TOVA_E_NOMEM))
            abort();
        if (host)
            CheckHostRoundTrip(host);
        Release(host);
        host = tova_vhandle_nil;
        n = tova_idn_host_to_unicode(text, length, TOVA_CHARSET_UTF_8, &host);
        if ((n > 0) != bool(host) || (n <= 0 && n != TOVA_E_INVAL && n != TOVA_E_NOMEM))
            abort();
        Release(host);
        Release(tova_idn_convert_to_ascii(text, length, TOVA_CHARSET_UTF_8));

        TMailToInfo info;
        TMailToInfo_Initialize(&info, 0x100FF);
        TMailToInfo_MakeInfo(&info, text, length, tova_true);
        TMailToInfo_Finalize(&info);
    }
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0) {
        fprintf(stderr, "tank usage changed: tanks %d/%d runs %d/%d fragments %d/%d handles %d/%d located %d/%d\n",
                before.fTanks, after.fTanks, before.fRunBlocks, after.fRunBlocks, before.fFragments,
                after.fFragments, before.fHandles, after.fHandles, before.fLocated, after.fLocated);
        abort();
    }
    return 0;
}
