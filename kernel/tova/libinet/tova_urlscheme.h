// URL schemes and absolute URLs: the registry of schemes with their property
// words, defaults and make-absolute procedures, and the builder that turns
// document URL text into an absolute URL string against a base.
#pragma once

#include "kernel/tova/libinet/tova_url_scheme_ids.h"
#include "tova/libinet/tova_urlstring.h"

inline constexpr int32_t kURLScheme_RegisteredCapacity = 32;

// Registry flag word.
enum : uint32_t {
    TOVA_URLSCHEMEINFO_FLAG_UTF8 = 0x1,
    TOVA_URLSCHEMEINFO_FLAG_IDN = 0x2,
    // The older URL-string form of the BREK08-2nd handsets: a query goes on
    // by the scheme's text, not by its table row.
    TOVA_URLSCHEMEINFO_FLAG_OLDER = 0x4,
};

// Mode word of the builder.
enum : uint32_t {
    TOVA_URLMAKE_KEEP_CHARSET = 0x01,
    TOVA_URLMAKE_KEEP_CRLF = 0x02,
    TOVA_URLMAKE_KEEP_DEFAULTS = 0x04,
    TOVA_URLMAKE_KEEP_CASE = 0x08,
    TOVA_URLMAKE_IDN = 0x10,
    TOVA_URLMAKE_ALLOW_RELATIVE = 0x20,
};

using TURLMakeAbsoluteProc = int32_t (*)(TURLString base, const char* text, int32_t length, TURLString* out_url);

struct URLSchemeEntry {
    const char* fName;  // the caller's static text, with its ":"
    int16_t fID;
    int16_t fNameLength;
    uint32_t fProperties;
    const char* fDefaultHost;
    int32_t fDefaultPort;
    int32_t fCharSet;
    TURLMakeAbsoluteProc fProc;
};

struct URLSchemeInfo {
    void* fNodeStore;
    // Registered entries in registration order; lookups walk them newest first.
    URLSchemeEntry fEntries[kURLScheme_RegisteredCapacity];
    int32_t fCount;
    int32_t fNextID;
    uint32_t fFlags;
    int32_t fHTTPPort;
    int32_t fHTTPSPort;
    int32_t fFileCharSet;
};

tova_bool URLSchemeInfo_Initialize(URLSchemeInfo* registry, void* node_store);
void URLSchemeInfo_Finalize(URLSchemeInfo* registry);
// The new id, or -1 when no entry can be made.
int32_t URLSchemeInfo_Register(URLSchemeInfo* registry, const char* name, uint32_t properties);
tova_bool URLSchemeInfo_SetDefaultHost(URLSchemeInfo* registry, int32_t id, const char* host);
tova_bool URLSchemeInfo_SetDefaultPort(URLSchemeInfo* registry, int32_t id, int32_t port);
tova_bool URLSchemeInfo_SetCharSet(URLSchemeInfo* registry, int32_t id, int32_t charset);
tova_bool URLSchemeInfo_SetMakeAbsoluteURLProc(URLSchemeInfo* registry, int32_t id, TURLMakeAbsoluteProc proc);
int32_t URLSchemeInfo_FindID(const URLSchemeInfo* registry, const char* scheme, int32_t length);
int32_t URLSchemeInfo_FindIDOfURL(const URLSchemeInfo* registry, TURLString url);
tova_bool URLSchemeInfo_GetProperties(const URLSchemeInfo* registry, int32_t id, uint32_t* out_properties,
                                      const char** out_default_host, int32_t* out_default_port,
                                      int32_t* out_charset, TURLMakeAbsoluteProc* out_proc);
void URLSchemeInfo_ParseURL(const URLSchemeInfo* registry, const char* text, int32_t length,
                            TURLStringParts* out_parts, int32_t* out_id, uint32_t* out_properties,
                            const char** out_default_host, int32_t* out_default_port);

// The built-in row of a scheme text (with ":"), ignoring case, pict: included;
// -1 when it is not one of them.
int32_t URLScheme_FindBuiltIn(const char* scheme, int32_t length);
// The fixed default host and port of a built-in row, as plain comparisons see them.
void URLScheme_BuiltInDefaults(int32_t id, const char** out_host, int32_t* out_port);

int32_t URLString_MakeAbsoluteURLX(const URLSchemeInfo* registry, TURLString base, const char* text, int32_t length,
                                   int32_t source_charset, int32_t dest_charset, uint32_t escape_flags,
                                   uint32_t mode, TURLString* out_url, int32_t* out_scheme_id,
                                   int32_t* out_charset);
int32_t URLString_MakeAbsoluteURL(TURLString base, const char* text, int32_t length, const URLSchemeInfo* registry,
                                  TURLString* out_url, int32_t* out_scheme_id);
int32_t URLString_MakeI18NAbsoluteURL(TURLString base, const char* text, int32_t length, int32_t source_charset,
                                      int32_t dest_charset, const URLSchemeInfo* registry, TURLString* out_url,
                                      int32_t* out_charset);
int32_t URLString_MakeCharSetAbsoluteURL(const URLSchemeInfo* registry, TURLString base, const char* text,
                                         int32_t length, int32_t source_charset, int32_t dest_charset,
                                         tova_bool idn, TURLString* out_url, int32_t* out_scheme_id);
int32_t URLString_MakeCharSetURL(const URLSchemeInfo* registry, const char* text, int32_t length,
                                 int32_t source_charset, int32_t dest_charset, tova_bool idn, TURLString* out_url);
