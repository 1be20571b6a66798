// Content requests: set-up, bodies, extra header lines, comparison and the
// network need.
#include <cstring>

#include "tova/libinet/content/tova_content_private.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

tova_bool IsUsableCharset(int32_t charset)
{
    return charset >= 0 &&
           (charset == TOVA_CHARSET_UTF_8 || CharSetInfo_GetLangSet(charset) != TOVA_I18N_LANGSET_UNIVERSAL);
}

void StoreSpans(TContentRequest* request, const char* text, int32_t length)
{
    URLStringSpans spans;
    URLString_SplitParts(text, length, &spans);
    for (int32_t i = 0; i < TOVA_URLSPAN_COUNT; ++i) {
        request->fSpans[i][0] = int32_t(spans.fSpan[i].fText - text);
        request->fSpans[i][1] = spans.fSpan[i].fLength;
    }
}

tova_bool SameOptionalURL(TURLString a, TURLString b)
{
    if (!a || !b)
        return !a && !b;
    return TURLString_CompareUS(a, b, TOVA_URLMASK_ALL);
}

tova_bool SameOptionalString(TString a, TString b)
{
    if (!a || !b)
        return !a && !b;
    return TString_EqualsTS(a, b);
}

tova_bool IsTrimmed(uint8_t byte) { return byte <= 0x20 || byte == 0x7F; }

}  // namespace

uint32_t ContentRequest_EffectiveCacheMode(const TContentRequest* request)
{
    uint32_t mode = TContentRequest_CacheMode(request);
    if (mode == TOVA_CONTENT_CACHE_ORIGIN)
        mode = request->fOrigin ? request->fOrigin->fBy & TOVA_CONTENT_CACHE_MASK : 0;
    if (mode == 0 || request->fHub->fDefaultCacheMode == TOVA_CONTENT_CACHE_FORCED)
        mode = request->fHub->fDefaultCacheMode;
    return mode;
}

int32_t TContentRequest_Setup(TContentRequest* request, TContentHub* hub, uint32_t flags, int32_t method,
                              TURLString referer, TURLString url, int32_t url_charset, TContent* origin)
{
    *request = TContentRequest{};
    request->fHub = hub;
    request->fMethod = method;
    request->fBodyEncoding = 4;
    request->fBodyLength = -1;
    request->fScheme = -1;
    flags = (hub->fOptions & 1) ? flags | TOVA_REQUEST_HUB_OPTION0 : flags & ~TOVA_REQUEST_HUB_OPTION0;
    flags = (hub->fOptions & 2) ? flags | TOVA_REQUEST_HUB_OPTION1 : flags & ~TOVA_REQUEST_HUB_OPTION1;
    request->fFlags = flags;
    TOVA_ASSERT(IsUsableCharset(url_charset));
    request->fURLCharset = url_charset;
    if (!url)
        return TOVA_E_INVAL;
    if (origin && !(request->fOrigin = TContent_Duplicate(origin)))
        return TOVA_E_NOMEM;
    {
        TURLStringText text(url);
        StoreSpans(request, text.Text(), text.Length());
        const int32_t* scheme = request->fSpans[TOVA_URLSPAN_SCHEME];
        request->fScheme = scheme[1] ? URLSchemeInfo_IDByName(hub->fSchemes, text.Text() + scheme[0], scheme[1]) : -1;
        const int32_t* fragment = request->fSpans[TOVA_URLSPAN_FRAGMENT];
        if (request->fScheme >= TOVA_URLSCHEME_HTTP && request->fScheme <= TOVA_URLSCHEME_FILE && fragment[1] > 0) {
            request->fURL = FixedString_NewSS(text.Text(), fragment[0]);
            request->fFragment = String_NewSS(text.Text() + fragment[0], fragment[1]);
            if (!request->fURL || !request->fFragment) {
                TContentRequest_Clear(request);
                return TOVA_E_NOMEM;
            }
            request->fSpans[TOVA_URLSPAN_FRAGMENT][1] = 0;
        } else {
            request->fURL = FixedString_NewFS(url);
        }
    }
    if (referer)
        request->fReferer = FixedString_NewFS(referer);
    return TOVA_E_OK;
}

int32_t TContentRequest_InitRelative(TContentRequest* request, TContentHub* hub, uint32_t flags, int32_t method,
                                     TURLString referer, TURLString base, const char* bytes, int32_t length,
                                     int32_t url_charset, TContent* origin)
{
    TURLString url = tova_handle_nil;
    int32_t result = URLString_MakeAbsoluteURL(base, bytes, length, hub->fSchemes, &url, nullptr);
    if (result != TOVA_E_OK) {
        *request = TContentRequest{};
        return result;
    }
    result = TContentRequest_Setup(request, hub, flags, method, referer, url, url_charset, origin);
    TFixedString_Delete(url);
    return result;
}

int32_t TContentRequest_InitByContent(TContentRequest* request, uint32_t flags, TContent* content)
{
    TContentSpec* spec = content->fSpec;
    int32_t result = TContentRequest_Setup(request, spec->fHub, flags, spec->fMethod, content->fReferer, spec->fURL,
                                           0, content);
    if (result != TOVA_E_OK) {
        TContentRequest_Clear(request);
        return result;
    }
    if (content->fFragment) {
        if (request->fFragment)
            tova_std_vhandle_free(request->fFragment);
        request->fFragment = String_NewTS(content->fFragment);
        request->fURLCharset = content->fFragmentCharset;
        if (!request->fFragment) {
            TContentRequest_Clear(request);
            return TOVA_E_NOMEM;
        }
    }
    request->fBodyEncoding = spec->fBodyEncoding;
    if (spec->fBody && !TContentRequest_StorePostData(request, spec->fBodyEncoding, spec->fBody, spec->fBodyLength)) {
        TContentRequest_Clear(request);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

tova_bool TContentRequest_ReplaceQuery(TContentRequest* request, const char* query, int32_t length)
{
    TURLString url = URLString_MakeURLWithQuery(request->fURL, query, length);
    if (!url)
        return tova_false;
    TFixedString_Delete(request->fURL);
    request->fURL = url;
    TURLStringText text(url);
    StoreSpans(request, text.Text(), text.Length());
    request->fBodyEncoding = 4;
    return tova_true;
}

tova_bool TContentRequest_StorePostBytes(TContentRequest* request, int32_t encoding, const char* bytes,
                                         int32_t length)
{
    if (request->fBody)
        return tova_false;  // a request takes one body only
    TString body = String_NewSS(bytes, length);
    if (!body)
        return tova_false;
    request->fBody = body;
    request->fBodyLength = length;
    request->fBodyEncoding = encoding;
    return tova_true;
}

tova_bool TContentRequest_StorePostData(TContentRequest* request, int32_t encoding, TString body, int32_t length)
{
    if (request->fBody)
        return tova_false;
    if (length < 0)
        length = TString_Length(body);
    auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(body));
    // String_NewSS copies before the lock is given back.
    TString copy = String_NewSS(bytes, length);
    tova_std_vhandle_unlock(body);
    if (!copy)
        return tova_false;
    request->fBody = copy;
    request->fBodyLength = length;
    request->fBodyEncoding = encoding;
    return tova_true;
}

tova_bool TContentRequest_AddHTTPHeaderX(TContentRequest* request, const char* name, int32_t name_length,
                                         const char* value, int32_t value_length)
{
    if (!value && value_length > 0)
        return tova_true;
    if (value_length < 0)
        value_length = value ? int32_t(std::strlen(value)) : 0;
    const char* head;
    int32_t head_length;
    tova_bool add_colon;
    if (name_length == -1) {
        const THTTPHeaderToken* token = HTTPHeader_TokenOfID(int32_t(reinterpret_cast<intptr_t>(name)));
        if (!token)
            return tova_true;
        head = token->fName;
        head_length = token->fNameLength;
        add_colon = tova_false;
    } else {
        head = name;
        head_length = name_length;
        while (head_length > 0 && IsTrimmed(uint8_t(*head))) {
            ++head;
            --head_length;
        }
        while (head_length > 0 && IsTrimmed(uint8_t(head[head_length - 1])))
            --head_length;
        add_colon = head_length == 0 || head[head_length - 1] != ':';
    }
    tova_bool created = !request->fExtraHeaders;
    if (created && !(request->fExtraHeaders = String_NewSS("", 0)))
        return tova_false;
    TString headers = request->fExtraHeaders;
    TStringEditor editor;
    TStringEditor_Open(headers, &editor);
    int32_t before = editor.fOffset;
    tova_bool ok = TStringEditor_InsertSS(headers, &editor, head, head_length);
    if (ok && add_colon)
        ok = TStringEditor_InsertChar(headers, &editor, ':');
    ok = ok && TStringEditor_InsertChar(headers, &editor, ' ');
    // A line break inside the value would start a header line of its own.
    for (int32_t i = 0; ok && i < value_length; ++i) {
        if (value[i] != '\r' && value[i] != '\n')
            ok = TStringEditor_InsertChar(headers, &editor, uint8_t(value[i]));
    }
    ok = ok && TStringEditor_InsertSS(headers, &editor, "\r\n", 2);
    int32_t after = TStringEditor_Close(headers, &editor);
    if (!ok) {
        // Nothing of a half-made line stays.
        if (created) {
            tova_std_vhandle_free(headers);
            request->fExtraHeaders = tova_vhandle_nil;
        } else {
            TString_RemoveRange(headers, before, after - before);
        }
    }
    return ok;
}

tova_bool TContentRequest_IsSame(const TContentRequest* a, const TContentRequest* b, uint32_t mask)
{
    if (a->fScheme != b->fScheme || !SameOptionalURL(a->fURL, b->fURL) || a->fMethod != b->fMethod)
        return tova_false;
    if (a->fMethod == TOVA_CONTENT_METHOD_POST &&
        (a->fBodyEncoding != b->fBodyEncoding || a->fBodyLength != b->fBodyLength ||
         !ContentBody_Equal(a->fBody, a->fBodyLength, b->fBody, b->fBodyLength)))
        return tova_false;
    if ((mask & TOVA_REQUEST_SAME_REFERER) && !SameOptionalURL(a->fReferer, b->fReferer))
        return tova_false;
    if ((mask & TOVA_REQUEST_SAME_HEADERS) && !SameOptionalString(a->fExtraHeaders, b->fExtraHeaders))
        return tova_false;
    if ((mask & TOVA_REQUEST_SAME_EXTRA) && a->fExtraWord != b->fExtraWord)
        return tova_false;
    return tova_true;
}

TURLString TContentRequest_Referer(const TContentRequest* request)
{
    TContentHub* hub = request->fHub;
    return hub->fRefererProc(hub, request->fURL, request->fReferer, request->fFlags & TOVA_CONTENT_BY_MASK);
}

tova_bool TContentRequest_IsNetworkConnectionRequired(const TContentRequest* request)
{
    if (request->fFragment && request->fReferer == request->fURL)
        return tova_false;  // a jump inside the current document
    if (request->fScheme != TOVA_URLSCHEME_HTTP && request->fScheme != TOVA_URLSCHEME_HTTPS)
        return tova_false;
    uint32_t mode = 0;
    if (Kernel_Generation().fContentsOldest) {
        // Its handsets ask the channel only about a request that names a
        // cache mode, and never take a mode from the content it came from.
        mode = TContentRequest_CacheMode(request);
        if (mode == 0)
            return tova_false;
        if (mode == TOVA_CONTENT_CACHE_ORIGIN || request->fHub->fDefaultCacheMode == TOVA_CONTENT_CACHE_FORCED)
            mode = request->fHub->fDefaultCacheMode;
    } else {
        mode = ContentRequest_EffectiveCacheMode(request);
    }
    TContentChannel* channel = TContentHub_ChannelByScheme(request->fHub, request->fURL, request->fScheme);
    if (!channel || !channel->fNetworkCheck)
        return tova_false;
    int32_t kind = (request->fFlags & TOVA_CONTENT_BY_HISTORY) == TOVA_CONTENT_BY_HISTORY ? 3
                   : mode == TOVA_CONTENT_CACHE_FORCED                                   ? 2
                                                                                         : 0;
    intptr_t word = 0;
    int32_t answer =
        channel->fNetworkCheck(channel, request->fURL, request->fMethod, request->fBody, mode, kind, &word);
    return answer == 0 || answer == 1;
}

void TContentRequest_Transfer(TContentRequest* destination, TContentRequest* source)
{
    *destination = *source;
    *source = TContentRequest{};
}

void TContentRequest_Clear(TContentRequest* request)
{
    if (request->fURL)
        TFixedString_Delete(request->fURL);
    if (request->fReferer)
        TFixedString_Delete(request->fReferer);
    if (request->fFragment)
        tova_std_vhandle_free(request->fFragment);
    if (request->fBody)
        tova_std_vhandle_free(request->fBody);
    if (request->fExtraHeaders)
        tova_std_vhandle_free(request->fExtraHeaders);
    if (request->fOrigin)
        TContent_Release(request->fOrigin);
    TContentHub* hub = request->fHub;
    *request = TContentRequest{};
    request->fHub = hub;
    request->fBodyLength = -1;
}

}  // namespace tova2
