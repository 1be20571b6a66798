// The operator package's network hooks: the proxy's clock, client-key
// signing by the host, transitions between sites, and two header readers.
#include "package/brek2/package/tova_brek2_network.h"

#include "tova/libinet/http/tova_http_stream.h"

#include "package/brek2/package/tova_brek2_neighbours.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "package/brek2/package/tova_package_util.h"
#include "tova/libssl/ssl/tova_ssl.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

constexpr int32_t kDateFlags = TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC;
// The older handsets read a two-digit year as 19yy and a date without zone as local time.
constexpr int32_t kOlderDateFlags = TOVA_TIME_YEAR_CORRECT_1900;

bool OlderRules(const TBrowser* browser)
{
    return browser != nullptr && browser->fBrek2 != nullptr && browser->fBrek2->fOlderRules;
}
constexpr int32_t kClientKeyData = TOVA_BREK2_CLIENT_KEY_BLOCK - 2;  // below it

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first occurrence of the text in the line, ASCII case ignored.
bool ContainsNoCase(const char* line, int32_t length, const char* text)
{
    const int32_t n = tova_strlen(text);
    for (int32_t at = 0; at + n <= length; ++at)
        if (tova_ss_iprefix_cs(line + at, length - at, text)) return true;
    return false;
}

// The command, when it runs, makes the date it carried the clock.
int32_t ProxyDateArrived(TBrowser* browser, TBrowserCommand* command, const TBrowserReply*)
{
    TBrek2ProxyDate* proxy = TBrowser_BREK2_ProxyDate(browser);
    const auto* date = static_cast<const TTimeStamp*>(command->fUser.fData);
    if (proxy != nullptr && date != nullptr) {
        proxy->fDate = *date;
        proxy->fValid = tova_true;
    }
    return 1;
}

// The host's answer: the signed bytes, their length and an error.
int32_t SignatureArrived(void* ssl, intptr_t data, intptr_t length, intptr_t error)
{
    TSSL_PrivateKeyEncrypt(static_cast<TSSL*>(ssl), reinterpret_cast<const uint8_t*>(data), int32_t(length),
                           int32_t(error));
    return 1;
}

// Pending signatures of one secure connection.
tova_bool SameConnection(const TBrowserCommand* command, const TBrowserCommandFilter* filter)
{
    if (command->fCode != TOVA_BROWSER_CMD_PACKAGE_REQUEST || filter->fKind != TOVA_BROWSER_FILTER_SSL)
        return tova_false;
    const auto* request = static_cast<const TPackageRequest*>(command->fUser.fData);
    return request != nullptr && reinterpret_cast<uintptr_t>(request->fUser) == filter->fKey ? tova_true : tova_false;
}

// One range: first-last, first- or -suffix; false for anything else.
bool IsRange(const char* text, int32_t length)
{
    int32_t at = 0;
    while (at < length && IsDigit(text[at])) ++at;
    const bool first = at > 0;
    if (at >= length || text[at] != '-') return false;
    const int32_t last_start = ++at;
    while (at < length && IsDigit(text[at])) ++at;
    return at == length && (first || at > last_start);
}

}  // namespace

int32_t TBrowser_BREK2_ConnectResponse(TBrowser* browser, const char* data, int32_t length)
{
    TBrek2ProxyDate* proxy = TBrowser_BREK2_ProxyDate(browser);
    if (proxy == nullptr) return TOVA_BREK2_E_CONNECT_LINE;
    int32_t line = 0;
    while (data != nullptr && line < length && data[line] != '\n') ++line;
    const int32_t blank = line;
    int32_t at = 0;
    while (data != nullptr && at < line && data[at] != ' ') ++at;
    if (data == nullptr || line >= length || at >= blank) {
        proxy->fValid = tova_false;
        return TOVA_BREK2_E_CONNECT_LINE;
    }
    while (at < line && IsBlank(data[at])) ++at;
    TInetHeaderCursor cursor{data + line + 1, length - line - 1, nullptr, 0, nullptr, 0};
    TTimeStamp date{};
    if (tova_ss_prefix_cs(data + at, line - at, "200") && ContainsNoCase(data, line, "Connection Established") &&
        tova_inet_find_http_headerX(&cursor, nullptr, TOVA_HPHDR_DATE) &&
        tova_time_from_text(cursor.fValue, cursor.fValueLength, OlderRules(browser) ? kOlderDateFlags : kDateFlags,
                            &date)) {
        proxy->fDate = date;
        (void)TBrowser_PostUserCommandCopy(browser, TOVA_BREK2_CMD_PROXY_DATE, 0, nullptr, ProxyDateArrived, nullptr,
                                           nullptr, &date, int32_t(sizeof(date)));
        return TOVA_E_OK;
    }
    proxy->fValid = tova_false;
    return TOVA_E_OK;
}

int32_t TBrowser_BREK2_CertificateTime(TTimeStamp* out_time, void* browser)
{
    TOVA_ASSERT(out_time != nullptr);
    if (out_time == nullptr) return 0;
    *out_time = {};
    const TBrek2ProxyDate* proxy = TBrowser_BREK2_ProxyDate(static_cast<TBrowser*>(browser));
    if (proxy != nullptr && proxy->fValid) {
        *out_time = proxy->fDate;
        return 1;
    }
    return tova_time_current(out_time);
}

int32_t TBrowser_BREK2_MakeClientKeyBlock(const uint8_t* data, int32_t length, uint8_t* out_block)
{
    TOVA_ASSERT(length >= 0 && length < kClientKeyData);
    if (out_block == nullptr || length < 0 || length >= kClientKeyData || (data == nullptr && length > 0)) return 0;
    const int32_t pad = kClientKeyData - length;
    out_block[0] = 0x01;
    tova_mem_fill(out_block + 1, 0xFF, pad);
    out_block[1 + pad] = 0x00;
    if (length > 0) tova_mem_copy(out_block + 2 + pad, data, length);
    return TOVA_BREK2_CLIENT_KEY_BLOCK;
}

int32_t TBrowser_BREK2_PrivateKeyEncrypt(TSSL* ssl, intptr_t key, int32_t key_length, const uint8_t* data,
                                         int32_t length, void* browser)
{
    (void)key;
    (void)key_length;
    uint8_t block[TOVA_BREK2_CLIENT_KEY_BLOCK];
    if (TBrowser_BREK2_MakeClientKeyBlock(data, length, block) == 0) return 0;
    const tova_bool posted = TPackageRequest_Post(ssl, SignatureArrived, SameConnection, nullptr, 0, block,
                                                  TOVA_BREK2_CLIENT_KEY_BLOCK, static_cast<TBrowser*>(browser));
    tova_mem_fill(block, 0, TOVA_BREK2_CLIENT_KEY_BLOCK);
    return posted;
}

int32_t TBrowser_BREK2_Redirect(TBrowser* browser, THTTPChannel* channel, int32_t status, intptr_t argument,
                                int32_t method, TURLString url, TURLString target_url)
{
    if (status == 303 || status == 307) return TOVA_BREK2_E_REDIRECT_REFUSED;
    int32_t header_length = 0;
    const char* header = TBrowser_BREK2_ChannelRequestHeader(channel, &header_length);
    if (TBrowser_BREK2_IsRangeHeader(header, header_length) || TBrowser_BREK2_IsPPVRequest(browser, url))
        return TOVA_E_NOTFOUND;
    if (!target_url || !(TURLString_StartsWith(target_url, "http:", 5) || TURLString_StartsWith(target_url, "https:", 6)))
        return TOVA_BREK2_E_REDIRECT_REFUSED;
    return TBrowser_RedirectProc(browser, channel, status, argument, method, url, target_url) ? TOVA_E_OK
                                                                                             : TOVA_E_NOMEM;
}

int32_t TBrowser_BREK2_AuthPrompt(TBrowser* browser, THTTPChannel* channel, intptr_t retry, intptr_t proxy_retry,
                                  const char* realm, const char* challenge, TURLString url, TURLString url2,
                                  intptr_t value)
{
    // The older handsets have no managed downloads to answer for.
    if (!OlderRules(browser) && TBrowser_BREK2_IsPPVRequest(browser, url)) return TOVA_E_NOTFOUND;
    if (retry != 0 || proxy_retry != 0) return TOVA_BREK2_E_AUTH_REPEATED;
    return TBrowser_AuthProc(browser, channel, retry, proxy_retry, realm, challenge, url, url2, value) ? TOVA_E_OK
                                                                                                      : TOVA_E_NOMEM;
}

int32_t TBrowser_BREK2_CheckTransition(TBrowserPane* pane, TURLString target_url, TURLString current_url)
{
    if (!target_url) return -1;
    if (!current_url) return 1;
    const bool one_secure = (TURLString_IsHTTPS(target_url) != 0) != (TURLString_IsHTTPS(current_url) != 0);
    if (!one_secure && TURLString_CompareUS(target_url, current_url, TOVA_URLMASK_AUTHORITY | TOVA_URLMASK_PORT))
        return 1;
    TBrowserWindow* window = pane != nullptr ? pane->fWindow : nullptr;
    TBrowser* browser = window != nullptr ? window->fBrowser : nullptr;
    if (browser == nullptr) return -1;
    return TBrowser_PostLoadError(browser, 1, TOVA_BREK2_LOAD_ERROR_TRANSITION, window, pane, target_url, 0) ? -2
                                                                                                          : -1;
}

tova_bool TBrowser_BREK2_ReadPdtf(const TContent* content, int32_t* out_value)
{
    TOVA_ASSERT(content != nullptr && out_value != nullptr);
    if (content == nullptr || out_value == nullptr) return tova_false;
    const TString header = TContent_HTTPHeader(content);
    if (!header) return tova_false;
    TInetHeaderCursor cursor{static_cast<const char*>(tova_std_vhandle_lock(header)), TString_Length(header), nullptr,
                             0, nullptr, 0};
    tova_bool found = tova_false;
    int64_t value = 0;
    // The reader gives the value without its surrounding white space.
    if (tova_inet_find_header_field(&cursor, "X-Tvx-Pdtf", 10) && cursor.fValueLength > 0) {
        found = tova_true;
        for (int32_t i = 0; found && i < cursor.fValueLength; ++i) {
            const char c = cursor.fValue[i];
            found = IsDigit(c) && (value = value * 10 + (c - '0')) <= INT32_MAX ? tova_true : tova_false;
        }
    }
    tova_std_vhandle_unlock(header);
    if (found) *out_value = int32_t(value);
    return found;
}

tova_bool TBrowser_BREK2_IsRangeHeader(const char* header, int32_t length)
{
    if (header == nullptr || length <= 0) return tova_false;
    TInetHeaderCursor cursor{header, length, nullptr, 0, nullptr, 0};
    if (!tova_inet_find_header_field(&cursor, "Range", 5)) return tova_false;
    const char* text = cursor.fValue;
    const int32_t n = cursor.fValueLength;
    if (!tova_ss_prefix_cs(text, n, "bytes")) return tova_false;
    int32_t at = 5;
    while (at < n && IsBlank(text[at])) ++at;
    if (at >= n || text[at] != '=') return tova_false;
    ++at;
    for (;;) {
        while (at < n && IsBlank(text[at])) ++at;
        int32_t end = at;
        while (end < n && text[end] != ',') ++end;
        int32_t trimmed = end;
        while (trimmed > at && IsBlank(text[trimmed - 1])) --trimmed;
        if (!IsRange(text + at, trimmed - at)) return tova_false;
        if (end >= n) return tova_true;
        at = end + 1;
    }
}

tova_bool TBrowser_BREK2_IsRangeRequest(const http::THTTPStream* request)
{
    if (request == nullptr || request->fRequest.fData == nullptr) return tova_false;
    return TBrowser_BREK2_IsRangeHeader(request->fRequest.fData, request->fRequest.fLength);
}

}  // namespace tova2
