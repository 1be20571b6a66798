// Character-data formatter: character data of a document made into bytes of an
// output character set (single characters, named references, runs of text that
// hold references), with the text rules of one of eleven contexts.
//
// The formatter allocates nothing; with a nil output every call answers the
// bytes to reserve, never fewer than the same call then writes.
#pragma once

#include "tova/libtova/tova_base.h"

struct TCDataFormatter;

inline constexpr int32_t TOVA_CDATA_CONTEXT_COUNT = 11;

// Context flag bits.
enum : uint32_t {
    TOVA_CDATA_CP1252 = 0x1,             // 0x80-0x9F read as windows-1252
    TOVA_CDATA_ALLOW_NUL = 0x2,          // a reference to character 0 is accepted
    TOVA_CDATA_NEED_SEMICOLON = 0x4,     // references without ';' are refused
    TOVA_CDATA_NEWLINE_TO_SPACE = 0x8,   // CR, LF (and TAB unless KEEP_TAB) become a space
    TOVA_CDATA_CONTROL_TO_SPACE = 0x10,  // other control characters become a space
    TOVA_CDATA_NBSP_TO_SPACE = 0x20,     // the no-break space always becomes a space
    TOVA_CDATA_FOLD_SPACE = 0x40,        // white space after output white space is dropped
    TOVA_CDATA_KEEP_TAB = 0x80,
    TOVA_CDATA_NBSP_BYTE = 0x100,        // a no-break space the output cannot hold is the byte 0xA0
    TOVA_CDATA_RESOLVE = 0x200,          // references in runs resolved, names strictly
    TOVA_CDATA_HTML = 0x400,             // references scanned in HTML mode
    TOVA_CDATA_LENIENT = 0x800,          // with RESOLVE: an unresolved reference is output as text
    TOVA_CDATA_REPLACE = 0x2000,         // unusable characters become U+FFFD, U+FEFF becomes U+2060
};

// Contexts callers format in.
enum : int32_t {
    TOVA_CDATA_CONTEXT_TEXT = 0,
    TOVA_CDATA_CONTEXT_REFERENCE = 1,
    TOVA_CDATA_CONTEXT_URL = 7,
};

// Supplies the bytes of a character itself: true with the bytes (valid until the
// next call) and their count.
using TCDataCharHookProc = tova_bool (*)(uint32_t code, int32_t charset, const char** out_bytes,
                                         int32_t* out_length);
// Resolves a reference name that the XML resolution did not know.
using TCDataResolveHookProc = tova_bool (*)(TCDataFormatter* formatter, const char* name, int32_t length,
                                            tova_bool terminated, uint32_t* out_code, uint32_t flags);
// Formats a whole reference (resolution and output); -1 when it cannot be resolved.
using TCDataFormatHookProc = int32_t (*)(TCDataFormatter* formatter, char* out, const char* name, int32_t length,
                                         tova_bool terminated, int32_t charset, uint32_t flags);

struct TCDataFormatterClass {
    void* fUserData;
    uint32_t fFlags[TOVA_CDATA_CONTEXT_COUNT];
    TCDataCharHookProc fCharHook;
    // The BREK08-2nd handsets read the five predefined names in any case,
    // strict references too ("&AMP;" is an ampersand).
    bool fNamesAnyCase;
};

struct TCDataFormatter {
    const TCDataFormatterClass* fClass;
    uint32_t fFlags[TOVA_CDATA_CONTEXT_COUNT];
    TCDataResolveHookProc fResolveHook;
    TCDataFormatHookProc fFormatHook;
    int32_t fWhiteSpace;  // 1 while the last output was one white-space byte
    void* fUserData;
};

void CDataFormatterClass_Initialize(TCDataFormatterClass* cls, void* user_data);
void CDataFormatterClass_Finalize(TCDataFormatterClass* cls);

void TCDataFormatter_Init(TCDataFormatter* self, const TCDataFormatterClass* cls, void* user_data);
void TCDataFormatter_Tidy(TCDataFormatter* self);
// The flag word of a context, 0 outside 0 to 10.
uint32_t TCDataFormatter_ContextFlags(const TCDataFormatter* self, int32_t context);

// Bytes written (or needed with a nil output); 0 when the character is dropped;
// -1 for character 0 without TOVA_CDATA_ALLOW_NUL.
int32_t TCDataFormatter_FormatChar(TCDataFormatter* self, char* out, uint32_t code, int32_t charset, uint32_t flags);
tova_bool TCDataFormatter_ResolveReference(TCDataFormatter* self, const char* name, int32_t length,
                                           tova_bool terminated, uint32_t* out_code, uint32_t flags);
// Bytes, or -1 when the name cannot be resolved.
int32_t TCDataFormatter_FormatReference(TCDataFormatter* self, char* out, const char* name, int32_t length,
                                        tova_bool terminated, int32_t charset, uint32_t flags);
// Bytes, or TOVA_E_INVAL when a reference fails in strict mode (RESOLVE without LENIENT).
int32_t TCDataFormatter_FormatText(TCDataFormatter* self, char* out, const char* text, int32_t length,
                                   int32_t text_charset, int32_t charset, uint32_t flags);

// The HTML named-entity lookup as a reference-resolve hook (names found exactly;
// without ';' only the records usable without it).
tova_bool TCDataFormatter_HTMLEntityHook(TCDataFormatter* self, const char* name, int32_t length,
                                         tova_bool terminated, uint32_t* out_code, uint32_t flags);
