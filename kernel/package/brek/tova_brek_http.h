// The operator's HTTP profile: the answers of a proxy's tunnel, the URLs the
// operator's requests take, and the length a content's HTTP stream counted.
#pragma once

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_time.h"

struct TContent;

// 1 when the text answers a tunnel request with "200" and "Connection
// Established" and carries a Date header, read into the time; else 0.
int32_t TBrekHTTP_ParseConnectAnswer(const char* text, int32_t length, TTime* out_time);
// 1 when the text, past leading white space, is an http:, https: or file:
// URL (any case), split into its parts; else 0.
int32_t TBrekHTTP_ParseURL(const char* text, int32_t length, TURLStringParts* out_parts);
// The response length the content's HTTP stream counted, -1 when it counts none.
int32_t TBrekHTTP_EntityLength(const TContent* content);
