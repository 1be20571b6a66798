// The operator's HTTP profile: the answers of a proxy's tunnel, the URLs the
// operator's requests take, and the length a content's HTTP stream counted.
#pragma once

#include "tova/libinet/tova_urlstring.h"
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
