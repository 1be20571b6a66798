// URL strings of the network layer: interned URL texts, their seven spans,
// comparing and resolving them, the scheme registry and mailto: texts.
//
// Splitting reads the caller's bytes and allocates nothing; the spans point
// into those bytes and live as long as they do. A URL string's own bytes
// are read with its handle locked (TURLStringText), never kept unlocked.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

#include "kernel/tova/libinet/tova_url_scheme_ids.h"

namespace tova2 {

// Equal texts are one handle, so equal URL strings compare by handle. A
// copy is one more reference; a release drops one.
using TURLString = TFixedString;

// ---- Spans ------------------------------------------------------------------------------

struct URLStringSpan {
    const char* fText;
    int32_t fLength;
};

enum : int32_t {
    TOVA_URLSPAN_SCHEME = 0,      // with its ":"
    TOVA_URLSPAN_AUTHORITY = 1,   // user information included, port excluded; IPv6 keeps its brackets
    TOVA_URLSPAN_PORT = 2,        // what follows the port colon
    TOVA_URLSPAN_PATH_QUERY = 3,  // after the authority, up to the fragment
    TOVA_URLSPAN_PATH = 4,        // span 3 up to its first "?"
    TOVA_URLSPAN_QUERY = 5,       // from that "?"
    TOVA_URLSPAN_FRAGMENT = 6,    // from the first "#"
    TOVA_URLSPAN_COUNT = 7,
};

// A missing part has length 0 and points where it would stand.
struct URLStringSpans {
    URLStringSpan fSpan[TOVA_URLSPAN_COUNT];
};

// Component mask of the compare operations.
enum : uint32_t {
    TOVA_URLMASK_SCHEME = 1,
    TOVA_URLMASK_AUTHORITY = 2,
    TOVA_URLMASK_PORT = 4,
    TOVA_URLMASK_PATH = 8,
    TOVA_URLMASK_QUERY = 16,
    TOVA_URLMASK_FRAGMENT = 32,
    TOVA_URLMASK_ALL = 63,
};

// ---- Schemes ----------------------------------------------------------------------------

inline constexpr int32_t TOVA_URLSCHEME_NONE = -1;
using ::TOVA_TOKEN_SCHEME_ENUMS;
using ::TOVA_URLSCHEME_ABOUT;
using ::TOVA_URLSCHEME_DATA;
using ::TOVA_URLSCHEME_FILE;
using ::TOVA_URLSCHEME_HTTP;
using ::TOVA_URLSCHEME_HTTPS;
using ::TOVA_URLSCHEME_JAVASCRIPT;
using ::TOVA_URLSCHEME_PICT;

// Entry flags.
inline constexpr uint32_t TOVA_URLSCHEME_HIERARCHICAL = 0x1;  // references resolve against a base

// A scheme that makes its absolute URLs itself: the result goes back to the
// caller of URLString_MakeAbsoluteURL unchanged.
using URLSchemeResolveProc = int32_t (*)(TURLString base, const char* text, int32_t length, TURLString* out_url);

struct URLSchemeEntry {
    const char* fName;  // with its ":"
    int16_t fID;
    int16_t fNameLength;
    uint32_t fFlags;
    URLSchemeResolveProc fResolve;  // nil: the general resolution
};

// Flags of the scheme class.
inline constexpr uint32_t TOVA_URLSCHEMEINFO_UTF8 = 0x1;  // hierarchical URLs are made in UTF-8

// The scheme class: the registered entries under one root item of the tree,
// the next id to give and the class's flags.
struct URLSchemeInfo {
    TTree* fTree;
    tova_pix fRoot;
    int32_t fNextID;
    uint32_t fFlags;
};

// Makes the root in the tree; next id 7, flags 0. 0 when memory runs out.
[[nodiscard]] tova_bool URLSchemeInfo_Init(URLSchemeInfo* info, TTree* tree);
// Removes the root and the registered entries.
void URLSchemeInfo_Finalize(URLSchemeInfo* info);
// The new id, or -1 when no item could be made. The name (with its ":") is
// referenced, not copied: it must outlive the class, and be shorter than
// 32767 bytes.
int32_t URLSchemeInfo_Register(URLSchemeInfo* info, const char* name, uint32_t flags, URLSchemeResolveProc resolve);
// Built-in names first, then the registered entries in order, ASCII case
// ignored; -1 when none. A nil class knows the built-in names only.
int32_t URLSchemeInfo_IDByName(const URLSchemeInfo* info, const char* name, int32_t length);
// A copy of the entry of an id (built-in below 7, else registered); 0 when
// no scheme has the id. The tree's items hold no aligned pointers, so the
// entry is copied out instead of being read in place under a lock.
tova_bool URLSchemeInfo_Entry(const URLSchemeInfo* info, int32_t id, URLSchemeEntry* out_entry);
// The item of a registered id, nil when none.
tova_pix URLSchemeInfo_FindRegistered(const URLSchemeInfo* info, int32_t id);

// ---- Splitting and comparing ------------------------------------------------------------

// Fills the seven spans; answers the empty-authority flag ("//" followed at
// once by "/", "?" or the end).
tova_bool URLString_SplitParts(const char* text, int32_t length, URLStringSpans* out_spans);

// 1 when the parts named in the mask are equal, else 0.
tova_bool TURLString_CompareSS(TURLString url, const char* text, int32_t length, uint32_t mask);
tova_bool TURLString_CompareUS(TURLString url, TURLString other, uint32_t mask);
// Prefix tests ignoring ASCII case.
tova_bool TURLString_StartsWith(TURLString url, const char* text, int32_t length);
tova_bool TURLString_IsHTTP(TURLString url);
tova_bool TURLString_IsHTTPS(TURLString url);

// ---- Making URLs ------------------------------------------------------------------------

// Resolves a reference against the base (nil: none) into a new URL string.
// TOVA_E_OK, TOVA_E_NOMEM, or TOVA_E_INVAL when the result would have no
// scheme; a scheme's resolver answers for its own URLs. The scheme id found
// (-1 when none) goes to *out_scheme when given.
int32_t URLString_MakeAbsoluteURL(TURLString base, const char* text, int32_t length, const URLSchemeInfo* schemes,
                                  TURLString* out_url, int32_t* out_scheme);
// The same for raw text of a document: converted from the document's set to
// the target set and percent-escaped for hierarchical schemes first. The
// target set must not be a universal set other than UTF-8.
int32_t URLString_MakeEscapedAbsoluteURL(TURLString base, const char* text, int32_t length, int32_t document_charset,
                                         int32_t target_charset, const URLSchemeInfo* schemes, TURLString* out_url);
// The URL with its query replaced by "?" and the query text (a javascript:
// URL stays as it is); nil when memory runs out.
[[nodiscard]] TURLString URLString_MakeURLWithQuery(TURLString url, const char* query, int32_t length);
// A new string of the fragment with its "#": TOVA_E_OK, TOVA_E_NOTFOUND
// without one, TOVA_E_NOMEM.
int32_t TURLString_FragmentText(TURLString url, TString* out_fragment);
// The URL without its fragment (one more reference to it when it has none):
// TOVA_E_OK or TOVA_E_NOMEM.
int32_t TURLString_WithoutFragment(TURLString url, TURLString* out_url);
// The reference path joined to the path (cut after its last "/") with dot
// segments removed, in a new block (tova_std_memory_free) that *io_path
// then spans; an absolute reference replaces the path. Nil when memory runs
// out, with *io_path unchanged.
char* URLString_MergePaths(URLStringSpan* io_path, const URLStringSpan* reference);

// ---- mailto: ------------------------------------------------------------------------------

enum : int32_t {
    TOVA_MAILTO_TO = 0,
    TOVA_MAILTO_CC = 1,
    TOVA_MAILTO_BCC = 2,
    TOVA_MAILTO_FROM = 3,
    TOVA_MAILTO_KEYWORDS = 4,
    TOVA_MAILTO_SUBJECT = 5,
    TOVA_MAILTO_COMMENTS = 6,
    TOVA_MAILTO_BODY = 7,
    TOVA_MAILTO_FIELDS = 8,
};
// Flags: bit i collects field i; these two steer the parse.
inline constexpr uint32_t TOVA_MAILTO_NEED_PREFIX = 0x10000;   // "mailto:" must begin the text
inline constexpr uint32_t TOVA_MAILTO_NO_PARAMS = 0x20000;     // what follows "?" is ignored

struct TMailToInfo {
    TString fField[TOVA_MAILTO_FIELDS];  // nil: not collected
    TString fSeparator;                  // nil: ","
    uint32_t fFlags;
};

void TMailToInfo_Initialize(TMailToInfo* info, uint32_t flags);
void TMailToInfo_Finalize(TMailToInfo* info);
// 1, or 0 when memory runs out (the old separator is kept). Nil bytes: ",".
tova_bool TMailToInfo_SetSeparator(TMailToInfo* info, const char* text, int32_t length);
// 1, or 0 with every field cleared for a text without the prefix asked for
// or when memory runs out. `decode` turns "%hh" into bytes.
tova_bool TMailToInfo_MakeInfo(TMailToInfo* info, const char* text, int32_t length, tova_bool decode);
void TMailToInfo_ClearFields(TMailToInfo* info);

// ---- Reading a URL string's text ---------------------------------------------------------

// Locks the string for its lifetime; nil strings read as empty.
class TURLStringText {
public:
    explicit TURLStringText(TURLString url);
    ~TURLStringText();
    TURLStringText(const TURLStringText&) = delete;
    TURLStringText& operator=(const TURLStringText&) = delete;
    const char* Text() const { return fText; }
    int32_t Length() const { return fLength; }

private:
    TURLString fURL;
    const char* fText;
    int32_t fLength;
};

}  // namespace tova2
