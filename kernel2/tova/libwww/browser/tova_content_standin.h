// Stand-ins for the network's content operations (tova_content.h), which
// the browser does not take yet: one form of each operation that the windows
// and panes, the page depot, the saved pages and the HTML parser share, over
// the network's content record. Each is the simplest form that does its job:
// a content is complete once written.
//
// A content keeps its state, bytes as they arrive or are written, response,
// URLs, type, method and error in a load of the hub of its own (fSpec), as
// the network's contents do; what only the browser keeps of a content is in
// its words (tova_browser_content.h, fBrowserWords, always there on the
// browser's contents). The inclusion and saved-page bits are its request
// flags.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/content/tova_content_record.h"
#include "tova/libwww/browser/tova_browser_content.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

struct TBrowserPane;
struct TCertList;
struct TMultiContent;
struct TPageForm;

// ---- Contents --------------------------------------------------------------------------
inline constexpr uint32_t TOVA_CONTENT_READING = 0x1;           // counted as reading in the window
inline constexpr uint32_t TOVA_CONTENT_NOT_COUNTED = 0x400000;  // not counted in the window progress
inline constexpr uint32_t TOVA_CONTENT_KEEP_NOSCRIPT = 0x100000;
inline constexpr uint32_t TOVA_CONTENT_KEEP_POSITION = 0x80000;
inline constexpr int32_t TOVA_CONTENT_FRAGMENT_MAX = 64;
inline constexpr int32_t TOVA_CONTENT_TYPE_FAILED = -2;
inline constexpr uint32_t TOVA_CONTENT_CORE_FLAGS_SAVED = 0x16;

// The network's progress step (tova_content_progress.cpp): the load's
// progress bits (1 once finished), the wait in ms before the next step in
// `out_sleep`.
int32_t TContent_Progress(TContent* content, int32_t* out_sleep);
// What the content guess reads and writes: the by-flags and 0xFFC000, the
// final URL, the stored response header (nil none), the bytes so far (in
// fData) and the type decided for the content, stored with the type-known
// flag unless `content_only`.
uint32_t TContent_By(const TContent* content);
uint32_t TContent_ByFlags(const TContent* content);  // the whole word
// The content's own type when set, else the core's.
int32_t TContent_ContentType(const TContent* content);
TFixedString TContent_URL(const TContent* content);
TString TContent_HTTPHeader(const TContent* content);
int32_t TContent_CurrentLength(const TContent* content);
tova_vhandle TContent_Content(const TContent* content);
// What the readers take of the record through the content's own operations,
// so that they read a real content the same way.
int32_t TContent_ContentLength(const TContent* content);
int32_t TContent_StatusCode(const TContent* content);
int32_t TContent_ErrorCode(const TContent* content);
tova_bool TContent_IsAbort(const TContent* content);
tova_bool TContent_IsError(const TContent* content);
TFixedString TContent_Referer(const TContent* content);
void TContent_Time(const TContent* content, TTimeStamp* out_time);
void TContent_StoreContentType(TContent* content, int32_t type, tova_bool content_only);
// The content's fragment as the network's contents keep it (tova_content_fragment.h).
tova_bool TContent_StoreFragmentSS(TContent* content, const char* bytes, int32_t length, int32_t charset);
TString TContent_FragmentText(const TContent* content);
int32_t TContent_FragmentCharSetID(const TContent* content);
[[nodiscard]] TString TContent_UnescapedFragment(const TContent* content);
[[nodiscard]] TURLString TContent_MakeURLWithFragment(const TContent* content, int32_t* out_charset);

// A new content of the browser's own, one reference; nil without memory.
[[nodiscard]] TContent* TContent_New();
// The network's contents the engine fills itself: open for writing over a
// load of their own, their origin bits forced to the generated ones (cache
// reload), without the browser's words (the taker gives them, see
// TBrowserContent_NewForURL). TOVA_E_NOMEM, nothing made, without memory.
int32_t Content_CreateForWriting(TContentHub* hub, TURLString url, int32_t mime_type, int32_t charset,
                                 uint32_t flags, TContent** out_content);
// The above of a charset not decided; nil without memory.
[[nodiscard]] TContent* Content_NewForURL(TContentHub* hub, TURLString url, int32_t mime_type, uint32_t flags);
void TContent_AddRef(TContent* content);
// The network's duplicate: a content of its own (fragment, referer, type,
// by-flags) over the same load, which it holds a reference of; its browser
// words start afresh. Nil without memory.
[[nodiscard]] TContent* TContent_Duplicate(const TContent* content);
// Drops a reference; the last frees the content (and what it owns).
void TContent_Release(TContent* content);
// Whether the content arrived whole; the content is never nil, as on the network.
tova_bool TContent_CheckDone(const TContent* content);

}  // namespace tova2
