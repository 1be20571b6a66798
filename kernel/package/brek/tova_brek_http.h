// The operator's HTTP profile: the answers of a proxy's tunnel, the URLs the
// operator's requests take, and the length a content's HTTP stream counted.
#pragma once

#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/clib/tova_clib_time.h"

struct TContent;
struct TClientCertList;
struct THTTPStream;
struct HTTPStreamClass;

// 1 when the text answers a tunnel request with "200" and "Connection
// Established" and carries a Date header, read into the time; else 0.
int32_t TBrekHTTP_ParseConnectAnswer(const char* text, int32_t length, TTime* out_time);
// 1 when the text, past leading white space, is an http:, https: or file:
// URL (any case), split into its parts; else 0.
int32_t TBrekHTTP_ParseURL(const char* text, int32_t length, TURLStringParts* out_parts);
// The response length the content's HTTP stream counted, -1 when it counts none.
int32_t TBrekHTTP_EntityLength(const TContent* content);
// How the certificate viewer shows a client chain of the list (Algorithms of
// the operator profile): 0 to 6 from the chain's verification bits and its
// certificates'; -8 outside the list.
int32_t TBrekHTTP_ClientCertStatus(const TClientCertList* list, int32_t index);
// The stream's connection serves no further request.
void TBrekHTTP_EndKeepAlive(THTTPStream* stream);
// Holds (1) or lets run again (0) the time-outs of the HTTP stream serving
// the content, while a dialog waits; nothing for a content no stream serves.
void TBrekHTTP_SuspendContentTimer(TContent* content, int32_t suspend);
// The operator's header profiles of the HTTP class: which request headers go
// out and which response headers are read, no default lines, and the first
// profile's time-outs. The second lets Accept-Encoding out and reads
// Content-Encoding in place of Expires.
void TBrekHTTP_InstallProfile(HTTPStreamClass* klass);
void TBrekHTTP_InstallProfileEx(HTTPStreamClass* klass);

// ---- The secure connections of the operator's network ----------------------------------------
struct TSSLHandshake;
// Two limits of the SSL set-up: the most certificates of a server's chain,
// and a second limit of the library's (the most bytes of such a chain).
struct TBrekSSLOptions {
    int32_t fCertChainLimit;
    int32_t fSecondLimit;
};
// Sets up the class for the operator's network: its flags, time limits and
// cipher order, the chain limit (4 without options), the handshake hook and
// the certificate filter. 1, or 0 when the class cannot be set up.
int32_t TBrekHTTP_InitializeSSL(TSSLClass* klass, const TBrekSSLOptions* options);
void TBrekHTTP_FinalizeSSL(TSSLClass* klass);
// Hand the procedure and its context on: the class's stream-state procedure,
// and the clock the secure connections judge certificates by.
void TBrekHTTP_SetStreamProc(HTTPStreamClass* klass, THTTPStreamNotifyProc proc, void* context);
void TBrekHTTP_SetSSLTimeProc(TSSLClass* klass, TSSLCurrentTimeProc proc, void* context);
// The client's handshake steps: a server's request for a client
// certificate is answered with the chain the host chose.
int32_t TBrekHTTP_HandshakeHook(TSSLHandshake* handshake);
// Builds the Certificate message into the handshake's write buffer: -2 when
// built (to be sent), -1 after an alert or for a protocol it does not know.
int32_t iTSSL3_BREK2_ClientCertificate_Pack(TSSLHandshake* handshake);
// 0x40000 when the first certificate of the list was issued under the
// operator's authority, else (also when it does not decode) 0.
uint32_t TBrekHTTP_CertificateFilter(TCertList* list);
// Completes a prepared form post's Content-Type and Content-Length lines and
// closes its head: 0, -1 without a stream or when a line cannot be added, -8
// for a stream past its prepared state.
int32_t TBrekHTTP_CompletePostHeaders(THTTPStream* stream);
