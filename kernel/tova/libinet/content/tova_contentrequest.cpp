// Content requests: initialisation from a URL, a relative URL or a content,
// the setters, header lines, comparison, referer and the network question.
#include "tova/libinet/content/tova_contentrequest.h"

#include <cstring>

#include "tova/libinet/content/tova_content_refs.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

bool HasLineBreak(const char* text, int32_t length)
{
    return text && length > 0 && (memchr(text, '\r', size_t(length)) || memchr(text, '\n', size_t(length)));
}

// The length of the header line's name at `at` (up to its colon), or -1.
int32_t LineNameLength(const char* line, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (line[i] == ':')
            return i;
    return -1;
}

}  // namespace

int32_t TContentRequest_InitWithURL(TContentRequest* self, TContentClass* klass, uint32_t flags, int32_t method,
                                    TURLString referer, TURLString url, int32_t url_charset, TContent* source)
{
    memset(self, 0, sizeof(*self));
    self->fClass = klass;
    self->fMethod = method;
    self->fFlag = flags;
    self->fRequestID = -1;
    if (klass && (klass->fOption & 1))
        self->fFlag |= TOVA_CONTENT_FLAG_CLASSOPT1;
    else
        self->fFlag &= ~TOVA_CONTENT_FLAG_CLASSOPT1;
    if (klass && (klass->fOption & 2))
        self->fFlag |= TOVA_CONTENT_FLAG_CLASSOPT2;
    else
        self->fFlag &= ~TOVA_CONTENT_FLAG_CLASSOPT2;
    ContentRefs_CheckURLCharSet(url_charset);
    self->fURLCharSet = url_charset;
    self->fFragmentCharSet = url_charset;
    auto fail = [&] {
        TContentRequest_Tidy(self);
        memset(self, 0, sizeof(*self));
        self->fRequestID = -1;
        return TOVA_E_NOMEM;
    };
    if (source) {
        self->fSrcContent = TContent_Clone(source);
        if (!self->fSrcContent)
            return fail();
    }
    {
        TURLStringText text(url);
        TURLStringParts parts;
        int32_t id = -1;
        URLSchemeInfo_ParseURL(klass ? klass->fURLSchemeInfo : nullptr, text.Text(), text.Length(), &parts, &id,
                               nullptr, nullptr, nullptr);
        self->fScheme = id;
        for (int32_t i = 0; i < TOVA_URLPART_COUNT; ++i) {
            self->fParts[i][0] = int32_t(parts.fPart[i].fText - text.Text());
            self->fParts[i][1] = parts.fPart[i].fLength;
        }
        const TURLRange fragment = parts.fPart[TOVA_URLPART_FRAGMENT];
        if (fragment.fLength == 0) {
            self->fURL = FixedString_NewFS(url);
        } else {
            // The text may move while the new strings are made: copy the spans first.
            const int32_t before = int32_t(fragment.fText - text.Text());
            self->fURL = FixedString_NewSS(text.Text(), before);
            if (self->fURL)
                self->fFragment = String_NewSS(fragment.fText, fragment.fLength);
            if (!self->fURL || !self->fFragment)
                return fail();
        }
    }
    if (referer) {
        if (TURLString_StripUserInfo(referer, &self->fReferer) != TOVA_E_OK || !self->fReferer)
            return fail();
    }
    if (klass && klass->fRequestIDProc)
        self->fRequestID = klass->fRequestIDProc(klass->fRequestIDData);
    return TOVA_E_OK;
}

int32_t TContentRequest_InitWithRelativeURL(TContentRequest* self, TContentClass* klass, uint32_t flags,
                                            int32_t method, TURLString referer, TURLString base, const char* text,
                                            int32_t length, int32_t charset, TContent* source)
{
    TOVA_ASSERT(charset >= 0);
    const int32_t target =
        CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_UNIVERSAL ? int32_t(TOVA_CHARSET_UTF_8) : charset;
    TURLString url = tova_handle_nil;
    int32_t url_charset = target;
    const int32_t result = URLString_MakeI18NAbsoluteURL(base, text, length, charset, target,
                                                         klass ? klass->fURLSchemeInfo : nullptr, &url, &url_charset);
    if (result != TOVA_E_OK)
        return result;
    const int32_t init =
        TContentRequest_InitWithURL(self, klass, flags, method, referer, url, url_charset < 0 ? target : url_charset,
                                    source);
    TFixedString_Delete(url);
    return init;
}

int32_t TContentRequest_InitFromContent(TContentRequest* self, uint32_t flags, TContent* content)
{
    TContentSpec* spec = content->fContentSpec;
    const int32_t result = TContentRequest_InitWithURL(self, spec->fClass, flags, spec->fMethod, content->fReferer,
                                                       spec->fURL, content->fURLCharSet, content);
    if (result != TOVA_E_OK)
        return result;
    if (content->fFragment) {
        ContentRefs_Release(&self->fFragment);
        self->fFragment = String_NewTS(content->fFragment);
        if (!self->fFragment) {
            TContentRequest_Tidy(self);
            memset(self, 0, sizeof(*self));
            return TOVA_E_NOMEM;
        }
        self->fFragmentCharSet = content->fFragmentCharSet;
    }
    if (spec->fPostData)
        TContentRequest_AttachPostData(self, spec->fPostData);
    return TOVA_E_OK;
}

tova_bool TContentRequest_SetQuery(TContentRequest* self, TString text, tova_bool keep)
{
    TURLString url;
    {
        TovaLocked<const char, TString> query(text);
        url = URLString_MakeURLWithQueryX(self->fClass ? self->fClass->fURLSchemeInfo : nullptr, self->fURL,
                                          query.get(), text ? TString_Length(text) : 0, keep);
    }
    if (!url)
        return tova_false;
    ContentRefs_Release(&self->fURL);
    self->fURL = url;
    return tova_true;
}

tova_bool TContentRequest_SetFragment(TContentRequest* self, const char* text, int32_t length, int32_t charset)
{
    if (!ContentRefs_SetText(&self->fFragment, text, length, text != nullptr))
        return tova_false;
    self->fFragmentCharSet = charset;
    return tova_true;
}

tova_bool TContentRequest_AttachPostData(TContentRequest* self, TPostData* data)
{
    if (data == nullptr)
        return tova_false;
    TPostData_Delete(self->fPostData);
    self->fPostData = TPostData_Ref(data);
    return tova_true;
}

tova_bool TContentRequest_SetPostData(TContentRequest* self, int32_t encoding, const char* bytes, int32_t length)
{
    TOVA_ASSERT(self->fPostData == nullptr);
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, encoding);
    if (data == nullptr)
        return tova_false;
    if (TPostData_SetActualData(data, bytes, length) != TOVA_E_OK) {
        TPostData_Delete(data);
        return tova_false;
    }
    TPostData_Delete(self->fPostData);
    self->fPostData = data;
    return tova_true;
}

void TContentRequest_SetServerAuth(TContentRequest* self, TCredentialRecord* record)
{
    if (self->fServerAuth != record)
        TCredentialRecord_Delete(self->fServerAuth);
    self->fServerAuth = record;
}

void TContentRequest_SetProxyAuth(TContentRequest* self, TCredentialRecord* record)
{
    if (self->fProxyAuth != record)
        TCredentialRecord_Delete(self->fProxyAuth);
    self->fProxyAuth = record;
}

tova_bool TContentRequest_AddHTTPHeaderX(TContentRequest* self, const char* name, int32_t index, int32_t name_length,
                                         const char* value, int32_t value_length)
{
    if (value == nullptr && value_length > 0)
        return tova_true;
    if (value_length < 0)
        value_length = 0;
    if (name_length < 0) {
        const THTTPHeaderToken* row = HTTPHeader_TokenOfID(index);
        if (row == nullptr)
            return tova_false;
        name = HTTPHeader_TokenName(row);
        name_length = row->fToken.fNameLength;
    } else {
        if (name == nullptr)
            return tova_false;
        tova_ss_trim(&name, &name_length);
    }
    // A line break in a name or value would let it add header lines of its own.
    if (HasLineBreak(name, name_length) || HasLineBreak(value, value_length))
        return tova_false;
    const bool has_colon = name_length > 0 && name[name_length - 1] == ':';
    const int32_t bare = has_colon ? name_length - 1 : name_length;
    if (bare <= 0)
        return tova_false;
    if (!self->fHeaders) {
        self->fHeaders = String_NewSS("", 0);
        if (!self->fHeaders)
            return tova_false;
    }
    if (self->fOption & TOVA_CONTENTREQUEST_OPT_XHR) {
        int32_t insert_at = -1;
        {
            TovaLocked<const char, TString> text(self->fHeaders);
            const int32_t length = TString_Length(self->fHeaders);
            for (int32_t line = 0; line < length && insert_at < 0;) {
                const char* end = static_cast<const char*>(memchr(text.get() + line, '\n', size_t(length - line)));
                const int32_t line_end = end ? int32_t(end - text.get()) + 1 : length;
                const int32_t n = LineNameLength(text.get() + line, line_end - line);
                if (n >= 0 && tova_ss_istreq_ss(text.get() + line, n, name, bare))
                    insert_at = line_end >= 2 && text[line_end - 2] == '\r' ? line_end - 2 : line_end;
                line = line_end;
            }
        }
        if (insert_at >= 0) {
            if (!TString_InsertSS(self->fHeaders, insert_at, ", ", 2))
                return tova_false;
            if (TString_InsertSS(self->fHeaders, insert_at + 2, value, value_length))
                return tova_true;
            // Without room for the value the line keeps the value it had.
            TString_Delete(self->fHeaders, insert_at, 2);
            return tova_false;
        }
    }
    TStringCookie cookie;
    TStringCookie_Open(self->fHeaders, &cookie);
    const int32_t before = cookie.fOffset;
    const bool ok = TStringCookie_AppendSS(self->fHeaders, &cookie, name, bare) &&
                    TStringCookie_AppendSS(self->fHeaders, &cookie, ": ", 2) &&
                    TStringCookie_AppendSS(self->fHeaders, &cookie, value, value_length) &&
                    TStringCookie_AppendSS(self->fHeaders, &cookie, "\r\n", 2);
    if (!ok)
        cookie.fOffset = before;  // nothing of a half line stays
    TStringCookie_Close(self->fHeaders, &cookie);
    return ok ? tova_true : tova_false;
}

void TContentRequest_Move(TContentRequest* destination, TContentRequest* source)
{
    memcpy(destination, source, sizeof(*destination));
    memset(source, 0, sizeof(*source));
}

tova_bool TContentRequest_IsEqual(const TContentRequest* a, const TContentRequest* b, uint32_t mask)
{
    const URLSchemeInfo* registry = a->fClass ? a->fClass->fURLSchemeInfo : nullptr;
    if (a->fScheme != b->fScheme || a->fMethod != b->fMethod)
        return tova_false;
    if (!TURLString_CompareUU(registry, a->fURL, b->fURL, 127))
        return tova_false;
    if (a->fMethod == TOVA_CONTENT_METHOD_POST) {
        if ((a->fPostData == nullptr) != (b->fPostData == nullptr))
            return tova_false;
        if (a->fPostData && !TPostData_IsEqual(a->fPostData, b->fPostData))
            return tova_false;
    }
    if (mask & 1) {
        if ((!a->fReferer) != (!b->fReferer))
            return tova_false;
        if (a->fReferer && !TURLString_CompareUU(registry, a->fReferer, b->fReferer, 127))
            return tova_false;
    }
    if (mask & 2) {
        if ((!a->fHeaders) != (!b->fHeaders))
            return tova_false;
        if (a->fHeaders && !TString_IsEqualTS(a->fHeaders, b->fHeaders))
            return tova_false;
    }
    if ((mask & 4) && ((a->fOption ^ b->fOption) & TOVA_CONTENTREQUEST_OPT_COMPARE))
        return tova_false;
    return tova_true;
}

TURLString TContentRequest_Referer(TContentRequest* self)
{
    if (self->fClass == nullptr || self->fClass->fRefererProc == nullptr)
        return tova_handle_nil;
    return self->fClass->fRefererProc(self->fClass, self->fURL, self->fReferer, TContentRequest_By(self));
}

int32_t TContentRequest_MakeDisplayString(const TContentRequest* self, int32_t target_charset, tova_bool idn,
                                          TString* out_string)
{
    ContentRefs_CheckURLCharSet(self->fFragmentCharSet);
    TovaLocked<const char, TString> fragment(self->fFragment);
    return TURLString_MakeDisplayStringX(self->fClass ? self->fClass->fURLSchemeInfo : nullptr, self->fURL,
                                         self->fURLCharSet, fragment.get(),
                                         self->fFragment ? TString_Length(self->fFragment) : -1,
                                         self->fFragmentCharSet, target_charset, idn, out_string);
}

tova_bool TContentRequest_IsNetworkConnectionRequired(const TContentRequest* self)
{
    if (self->fOption & TOVA_CONTENTREQUEST_OPT_LOCAL)
        return tova_false;
    TMultiContent* multi = self->fSrcContent ? self->fSrcContent->fMultiContent : nullptr;
    if (multi) {
        if (TMultiContent_FindItemByURL(multi, tova_pix_nil, self->fURL, tova_false) ||
            TMultiContent_FindItemByURL(multi, tova_pix_nil, self->fURL, tova_true))
            return tova_false;
        if (multi->fClass->fExcludeProc && !multi->fClass->fExcludeProc(multi, self))
            return tova_false;
    }
    if (self->fScheme != TOVA_URLSCHEME_HTTP && self->fScheme != TOVA_URLSCHEME_HTTPS)
        return tova_false;
    if (self->fClass == nullptr)
        return tova_false;
    const uint32_t mode = TContentClass_EffectiveCacheMode(self->fClass, self);
    TContentChannelClass* channel = TContentClass_FindChannel(self->fClass, self->fURL, self->fScheme);
    if (channel == nullptr)
        return tova_false;
    uint32_t bits = mode == TOVA_CONTENT_CACHEMODE_CACHEONLY ? 2 : 0;
    if (TContentRequest_By(self) & TOVA_CONTENT_BY_HISTORY)
        bits += 3;
    int32_t out = 0;
    const int32_t answer = channel->fCheckCache(channel, self->fURL, self->fMethod, self->fPostData, self->fRequestID,
                                                mode, bits, &out);
    return (answer == 0 || answer == 1) ? tova_true : tova_false;
}

tova_bool TContentRequest_ReadsFileForOtherPage(const TContentRequest* self, const URLSchemeInfo* registry,
                                                tova_bool unasked)
{
    if (self->fScheme != TOVA_URLSCHEME_FILE)
        return tova_false;
    if (!self->fSrcContent)
        return unasked;
    return URLSchemeInfo_FindIDOfURL(registry, TContent_URL(self->fSrcContent)) != TOVA_URLSCHEME_FILE;
}

void TContentRequest_Tidy(TContentRequest* self)
{
    ContentRefs_Release(&self->fURL);
    ContentRefs_Release(&self->fFragment);
    ContentRefs_Release(&self->fReferer);
    TPostData_Delete(self->fPostData);
    self->fPostData = nullptr;
    ContentRefs_Release(&self->fHeaders);
    if (self->fSrcContent)
        TContent_Delete(self->fSrcContent);
    self->fSrcContent = nullptr;
    TCredentialRecord_Delete(self->fServerAuth);
    TCredentialRecord_Delete(self->fProxyAuth);
    self->fServerAuth = nullptr;
    self->fProxyAuth = nullptr;
    ContentRefs_Release(&self->fSOPURL);
}
