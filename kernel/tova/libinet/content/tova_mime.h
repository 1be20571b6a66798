// MIME information: the built-in type table, its names and flag words, and the
// sniffing of types from leading bytes and markup.
//
// The least form that the content sniffer and the parsers read; run-time
// registration of further types is not here yet (ids above 106 are then unknown).
#pragma once

#include "tova/libtova/tova_base.h"

// Type ids the markup code tells apart.
enum : int32_t {
    TOVA_MIMEID_UNKNOWN = -1,
    TOVA_MIMEID_TEXT_HTML = 10,
    TOVA_MIMEID_XHTML = 11,
    TOVA_MIMEID_TEXT_PLAIN = 12,
    TOVA_MIMEID_TEXT_XML = 13,
    TOVA_MIMEID_SMIL = 23,
    TOVA_MIMEID_RFC822 = 24,
    TOVA_MIMEID_RDF = 29,
    TOVA_MIMEID_RSS = 30,
    TOVA_MIMEID_ATOM = 31,
    TOVA_MIMEID_WML = 36,
    TOVA_MIMEID_WBMP = 37,
    TOVA_MIMEID_WAP_XHTML = 39,
    TOVA_MIMEID_WBXML = 40,
    TOVA_MIMEID_WMLC = 41,
    TOVA_MIMEID_SVG = 43,
    TOVA_MIMEID_PDF = 44,
    TOVA_MIMEID_OCTET_STREAM = 62,
    TOVA_MIMEID_GZIP = 63,
    TOVA_MIMEID_WMV = 72,
    TOVA_MIMEID_ASF = 73,
    TOVA_MIMEID_WM = 76,
    TOVA_MIMEID_WMA = 77,
    TOVA_MIMEID_BUILTIN_COUNT = 107,  // ids from here on are registered at run time
};

// Type flag word.
enum : uint32_t {
    TOVA_MIMEFLAG_TEXT = 0x01,
    TOVA_MIMEFLAG_IMAGE = 0x02,
    TOVA_MIMEFLAG_XML = 0x04,
    TOVA_MIMEFLAG_HTML = 0x08,
    TOVA_MIMEFLAG_WML = 0x10,
    TOVA_MIMEFLAG_DRM = 0x20,
    TOVA_MIMEFLAG_MULTIPART = 0x40,
    TOVA_MIMEFLAG_WILDCARD = 0x80,
};

// Find modes of MIMEInfo_IDFindByX.
enum : uint32_t {
    TOVA_MIMEFIND_NAME = 1,
    TOVA_MIMEFIND_EXTENSION = 2,
    TOVA_MIMEFIND_ID = 4,
    TOVA_MIMEFIND_FALLBACK = 0x10,
};

struct TMIMEInfo {
    int32_t fNextAllocID;
};

void MIMEInfo_Initialize(TMIMEInfo* info);
int32_t MIMEInfo_IDFindByX(const TMIMEInfo* info, const char* text, int32_t length, uint32_t mode);
// The type's name; "*/*" for an id that is not registered.
const char* MIMEInfo_IDToCS(const TMIMEInfo* info, int32_t id);
uint32_t MIMEInfo_IDTestFlags(const TMIMEInfo* info, int32_t id, uint32_t mask);
// True when the text names a MIME type (-1 in *out_id for one not registered).
tova_bool MIMEInfo_ParseContentType(const TMIMEInfo* info, const char* text, int32_t length, int32_t* out_id,
                                    int32_t* out_charset);
// From binary signatures: the id, -1 none, -2 for 8 bytes or fewer.
int32_t MIMEInfo_GuessIDByData(const TMIMEInfo* info, const char* data, int32_t length);
// From the first root element or DOCTYPE: the id, -1 a document type that gives
// none, -2 nothing found.
int32_t MIMEInfo_GuessIDByDoctype(const char* text, int32_t length);
