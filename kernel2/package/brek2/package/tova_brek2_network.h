// What the operator package changes of the network for the operator's
// network: the proxy's date as the clock of certificate checks, the
// client-key signature the handset makes outside the browser, the pages a
// transition may not leave for, and the readers of the PDF-format header
// and of ranged requests.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TContent;
struct TSSL;
struct THTTPChannel;
namespace http {
struct THTTPStream;
}

// The date a proxy gave with its answer to a CONNECT: valid once the
// command that carries it has run.
struct TBrek2ProxyDate {
    tova_bool fValid;
    TTimeStamp fDate;
};

inline constexpr int32_t TOVA_BREK2_CMD_PROXY_DATE = 103;
inline constexpr int32_t TOVA_BREK2_E_CONNECT_LINE = -192;
inline constexpr int32_t TOVA_BREK2_CLIENT_KEY_BLOCK = 127;
inline constexpr int32_t TOVA_BREK2_LOAD_ERROR_TRANSITION = 7;
inline constexpr int32_t TOVA_BREK2_E_REDIRECT_REFUSED = -181;
inline constexpr int32_t TOVA_BREK2_E_AUTH_REPEATED = -184;

// The raw response-header procedure of the HTTP stream class: reads the
// proxy's date from a CONNECT answer (0), -192 when its first line is not
// complete or has no blank.
int32_t TBrowser_BREK2_ConnectResponse(TBrowser* browser, const char* data, int32_t length);
// The SSL context's clock: 1 with the proxy's date when it is valid, else
// the platform clock's answer.
int32_t TBrowser_BREK2_CertificateTime(TTimeStamp* out_time, void* browser);

// The 127-byte block around the data to sign: 01, (125 - n) bytes FF, 00,
// the data. n must be below 125; 0 with nothing written otherwise.
int32_t TBrowser_BREK2_MakeClientKeyBlock(const uint8_t* data, int32_t length, uint8_t* out_block);
// The SSL private-key procedure: posts the block to the host (command 101)
// for the client certificate's key, the host's answer going to
// TSSL_PrivateKeyEncrypt; the result of posting, 0 without memory. The key
// itself never leaves the certificate store: the host signs with its own.
int32_t TBrowser_BREK2_PrivateKeyEncrypt(TSSL* ssl, intptr_t key, int32_t key_length, const uint8_t* data,
                                         int32_t length, void* browser);

// The HTTP channel's redirect procedure: 303 and 307 are never followed
// (-181), nor is a ranged request or one of the pay-per-view downloader
// (-5), nor a target other than "http:" or "https:" (-181); the rest goes to
// the browser's own procedure: 0, -6 when it could not post.
int32_t TBrowser_BREK2_Redirect(TBrowser* browser, THTTPChannel* channel, int32_t status, intptr_t argument,
                                int32_t method, TURLString url, TURLString target_url);
// The HTTP channel's authentication prompt: -5 for the pay-per-view
// downloader, -184 for a repeated attempt (either retry set), else the
// browser's own prompt: 0, -6 when it could not post.
int32_t TBrowser_BREK2_AuthPrompt(TBrowser* browser, THTTPChannel* channel, intptr_t retry, intptr_t proxy_retry,
                                  const char* realm, const char* challenge, TURLString url, TURLString url2,
                                  intptr_t value);

// The URL-transition check of the HTML page maker: -1 without a target; a
// change between HTTPS and another scheme or to another host or port posts
// load error 7 for the pane (-2, -1 when it could not be posted); else 1.
int32_t TBrowser_BREK2_CheckTransition(TBrowserPane* pane, TURLString target_url, TURLString current_url);

// 1 with the value when the content's "X-Tvx-Pdtf:" header is a
// non-negative decimal number (no more than 2^31 - 1), else 0.
tova_bool TBrowser_BREK2_ReadPdtf(const TContent* content, int32_t* out_value);
// 1 when the raw request header has a "Range:" line of the form "bytes" [white
// space] "=" followed by comma-separated first-last, first- or -suffix ranges.
tova_bool TBrowser_BREK2_IsRangeHeader(const char* header, int32_t length);
// 1 when the request the HTTP stream built is a ranged one (its head as
// above); 0 before it has a head.
tova_bool TBrowser_BREK2_IsRangeRequest(const http::THTTPStream* request);

}  // namespace tova2
