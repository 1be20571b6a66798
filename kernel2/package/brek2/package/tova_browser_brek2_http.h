// The operator's HTTP extensions: the profile every secure connection of the
// kernel's SSL class gets, the operator's own handshake steps, the mark of
// a server chain issued by the operator's authority, the operator gateway's
// settings of the HTTP stream class, and the body length an HTTP stream
// announced.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libssl/ssl/tova_ssl.h"

namespace tova2 {

struct TBrowser;
struct TContent;

// What a caller may bound beyond the profile: the certificate chain's
// length and the certificate limit of the class's certificate lists.
struct TBrek2SSLLimits {
    int32_t fCertChainLimit;
    int32_t fCertLimit;
};

inline constexpr int32_t TOVA_BREK2_SSL_TIME_LIMIT = 60000;
inline constexpr int32_t TOVA_BREK2_SSL_CHAIN_LIMIT = 4;
inline constexpr int32_t TOVA_BREK2_SSL_NAME_LIMIT = 64;
// The flag a server chain issued by the operator's authority gets.
inline constexpr uint32_t TOVA_BREK2_CERT_OPERATOR_CA = 0x40000;
// The operator's authority as a subject alternative name of kind otherName:
// the OID 2.5.4.3, then [0] holding a PrintableString of eight characters.
inline constexpr int32_t TOVA_BREK2_CA_MARKER_LENGTH = 17;
extern const uint8_t kBrek2OperatorCAMarker[TOVA_BREK2_CA_MARKER_LENGTH];

// The gateway the operator's handsets reach the web through.
inline constexpr const char* TOVA_BREK2_GATEWAY_HOST = "opgw";
inline constexpr int32_t TOVA_BREK2_GATEWAY_HTTP_PORT = 5080;
inline constexpr int32_t TOVA_BREK2_GATEWAY_HTTPS_PORT = 5443;
inline constexpr int32_t TOVA_BREK2_MAX_REQUEST_HEADER = 2048;
inline constexpr int32_t TOVA_BREK2_MAX_POST_DATA = 81920;
inline constexpr int32_t TOVA_BREK2_READ_TIMEOUT = 120000;
inline constexpr int32_t TOVA_BREK2_WRITE_TIMEOUT = 60000;
inline constexpr int32_t TOVA_BREK2_KEEP_ALIVE_TIME = 120000;
inline constexpr int32_t TOVA_BREK2_COOKIE_MODE = 2;

// ---- Secure-connection profile and stream length ---------------------------------------
// The operator profile on the SSL class (nothing without one): protocol and
// option bits, time limits, cipher preferences, chain limits, the step hook
// and the authority check. Connections made before it keep the class's own
// step procedure.
void TBrowser_BREK2_SetupSSL(TSSLLibrary* ssl, const TBrek2SSLLimits* limits);
// The handshake step hook: states 9, 16, 45 and 52 take the operator's
// steps, every other state the class's own.
int32_t TBrowser_BREK2_SSLStep(TSSL* ssl);
// The SSL 2.0 server response: a server's bad-certificate or unsupported
// certificate-type error ends the handshake as a fatal alert (-109) where
// the class would go on.
int32_t TBrowser_BREK2_SSLServerResponse(TSSL* ssl);
// The body length the HTTP stream of a live "http:" or "https:" request
// announced; -1 for every other content and before the header came.
int32_t TBrowser_BREK2_StreamLength(const TContent* content);

// ---- Secure-connection steps ----------------------------------------------------------
// State 16: the client's Certificate message, -2 with it queued for state
// 17, -1, or the alert procedure's result.
int32_t iTSSL3_BREK2_ClientCertificate_Pack(TSSL* ssl);
// State 9: the server's chain as received, never one kept from before.
int32_t TBrowser_BREK2_SSLDropServerCerts(TSSL* ssl);
// State 52: the class's own end of the handshake, then the client
// certificates and what the server asked for them are given up. 0, or the
// failure of the class's step (the tidying is done all the same).
int32_t TBrowser_BREK2_SSLTidy(TSSL* ssl);
// The server-chain check: TOVA_BREK2_CERT_OPERATOR_CA when the first
// certificate names the operator's authority, else 0.
uint32_t TBrowser_BREK2_ConfirmServerCert(TCertList* list, void* user);

// ---- HTTP stream settings -------------------------------------------------------------
// The operator gateway's settings of the stream class; 0 with the class
// unchanged when the gateway's name could not be stored.
tova_bool TBrowser_BREK2_SetupHTTPStream(http::HTTPStream* klass);
// The older handsets' settings: the operator's header sets, no connection
// header and no extra lines; the class keeps the stream library's proxy,
// ports, limits, time-outs and cookie mode.
tova_bool TBrowser_BREK2_SetupHTTPClass(http::HTTPStream* klass);
// The set-up's attachment to a stream class the browser uses: the gateway
// settings, and the proxy's answers to a CONNECT read for their date
// (TBrowser_BREK2_ConnectResponse). 0 as TBrowser_BREK2_SetupHTTPStream.
tova_bool TBrowser_BREK2_AttachHTTPStream(TBrowser* browser, http::HTTPStream* klass);
// The stream's connection is not kept alive after its response.
void TBrowser_BREK2_StopKeepAlive(http::THTTPStream* stream);

}  // namespace tova2
