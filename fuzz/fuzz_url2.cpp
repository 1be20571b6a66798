// Fuzz target of the second line's URL strings.
//
// Input: one byte of options, then the base URL, a zero byte, and the text.
// Options: bits 0-1 the document's character set, bit 2 the scheme class's
// UTF-8 flag, bit 3 a registered hierarchical scheme, bits 4-7 the mailto:
// flags. A span outside its text or out of order, a result without its
// scheme, a URL that is not equal to itself, an unexpected result code, a
// leak or a failed check aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz_input.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/i18n/tova_i18n.h"

namespace {

alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];

[[noreturn]] void Fail(const char* what, int32_t a, int32_t b)
{
    fprintf(stderr, "%s (%d, %d)\n", what, a, b);
    abort();
}

void CheckSpans(const char* text, int32_t length)
{
    using namespace tova2;
    URLStringSpans s;
    URLString_SplitParts(text, length, &s);
    const char* at = text;
    // Scheme, path and query, fragment: one after the other, covering the text.
    for (int32_t i : {TOVA_URLSPAN_SCHEME, TOVA_URLSPAN_AUTHORITY, TOVA_URLSPAN_PORT, TOVA_URLSPAN_PATH_QUERY,
                      TOVA_URLSPAN_FRAGMENT}) {
        const URLStringSpan& span = s.fSpan[i];
        if (span.fLength < 0 || span.fText < text || span.fText + span.fLength > text + length)
            Fail("span outside the text", i, span.fLength);
        if (span.fText < at)
            Fail("span out of order", i, int32_t(span.fText - text));
        at = span.fText + span.fLength;
    }
    if (at != text + length)
        Fail("spans leave the end uncovered", int32_t(at - text), length);
    const URLStringSpan& pq = s.fSpan[TOVA_URLSPAN_PATH_QUERY];
    const URLStringSpan& path = s.fSpan[TOVA_URLSPAN_PATH];
    const URLStringSpan& query = s.fSpan[TOVA_URLSPAN_QUERY];
    if (path.fText != pq.fText || query.fText != path.fText + path.fLength ||
        path.fLength + query.fLength != pq.fLength)
        Fail("path and query do not make span 3", path.fLength, query.fLength);
}

void CheckURL(tova2::TURLString url, const tova2::URLSchemeInfo* schemes)
{
    using namespace tova2;
    const TURLStringText text(url);
    CheckSpans(text.Text(), text.Length());
    URLStringSpans s;
    URLString_SplitParts(text.Text(), text.Length(), &s);
    const URLStringSpan& scheme = s.fSpan[TOVA_URLSPAN_SCHEME];
    // A resolver may answer anything; the general resolution keeps a scheme in lower case.
    if (URLSchemeInfo_IDByName(schemes, scheme.fText, scheme.fLength) < TOVA_TOKEN_SCHEME_ENUMS) {
        if (scheme.fLength == 0)
            Fail("a result without a scheme", text.Length(), 0);
        for (int32_t i = 0; i < scheme.fLength; ++i)
            if (scheme.fText[i] >= 'A' && scheme.fText[i] <= 'Z')
                Fail("a scheme not in lower case", i, 0);
    }
    const URLStringSpan& port = s.fSpan[TOVA_URLSPAN_PORT];
    bool decimal = true;
    for (int32_t i = 0; i < port.fLength; ++i)
        decimal = decimal && port.fText[i] >= '0' && port.fText[i] <= '9';
    if (decimal && !TURLString_CompareUS(url, url, TOVA_URLMASK_ALL))
        Fail("a URL differs from itself", text.Length(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tova2;
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started || size < 1 || size > 1024)
        return 0;
    FuzzInput input{data, size};
    const uint8_t options = input.Byte();
    const char* base_text = nullptr;
    const char* text = nullptr;
    int32_t base_length = 0, length = 0;
    input.TwoTexts(&base_text, &base_length, &text, &length);
    const int32_t charsets[4] = {TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP,
                                 TOVA_CHARSET_ISO_2022_JP};
    const int32_t charset = charsets[options & 3];

    const int32_t free_before = tova_memory_state().fRemainingBlocks;
    TTree tree;
    URLSchemeInfo schemes;
    if (!TTree_Init(&tree) || !URLSchemeInfo_Init(&schemes, &tree))
        Fail("no scheme class", 0, 0);
    if (options & 4)
        schemes.fFlags |= TOVA_URLSCHEMEINFO_UTF8;
    if ((options & 8) && URLSchemeInfo_Register(&schemes, "ftp:", TOVA_URLSCHEME_HIERARCHICAL, nullptr) < 0)
        Fail("no registered scheme", 0, 0);

    CheckSpans(base_text, base_length);
    CheckSpans(text, length);
    TURLString base = tova_handle_nil;
    const int32_t base_result =
        URLString_MakeAbsoluteURL(tova_handle_nil, base_text, base_length, &schemes, &base, nullptr);
    if (base_result != TOVA_E_OK && base_result != TOVA_E_INVAL && base_result != TOVA_E_NOMEM)
        Fail("base: unexpected result", base_result, 0);
    if (base)
        CheckURL(base, &schemes);
    TURLString url = tova_handle_nil;
    const int32_t result =
        URLString_MakeEscapedAbsoluteURL(base, text, length, charset, TOVA_CHARSET_UTF_8, &schemes, &url);
    if (result != TOVA_E_OK && result != TOVA_E_INVAL && result != TOVA_E_NOMEM)
        Fail("unexpected result", result, 0);
    if ((result == TOVA_E_OK) != bool(url))
        Fail("a result and its code disagree", result, 0);
    if (url) {
        CheckURL(url, &schemes);
        TURLString without = tova_handle_nil;
        if (TURLString_WithoutFragment(url, &without) == TOVA_E_OK) {
            CheckURL(without, &schemes);
            TFixedString_Delete(without);
        }
        const TURLString queried = URLString_MakeURLWithQuery(url, text, length);
        if (queried)
            TFixedString_Delete(queried);
        TFixedString_Delete(url);
    }
    if (base)
        TFixedString_Delete(base);

    TMailToInfo info;
    TMailToInfo_Initialize(&info, 0xFF | (uint32_t(options >> 4) << 16));
    TMailToInfo_MakeInfo(&info, text, length, (options & 0x80) ? tova_true : tova_false);
    TMailToInfo_Finalize(&info);

    URLSchemeInfo_Finalize(&schemes);
    if (tree.fBag.fItems != 0)
        Fail("scheme entries leaked", tree.fBag.fItems, 0);
    TSpecArray_Release(&tree.fBag.fNode);
    if (tova_memory_state().fRemainingBlocks != free_before)
        Fail("memory not given back", free_before, tova_memory_state().fRemainingBlocks);
    return 0;
}

// The other peers are the shared ones of fuzz_peers.cpp; nothing here reads the clock.
extern "C" uint32_t tovaGetTickCountPeer() { return 5000; }
