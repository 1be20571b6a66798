// What the saved-page archive uses of the network layer, the browser windows
// and the page depot, which are not built for this kernel yet: contents (the
// fields an archive item is made of), scan checkers, the status-line parser, windows with their settings, the
// depth-first pane walk and the depots' inclusions, each in the simplest form
// that does its job. The records hold only the fields the archive reads.
#pragma once

#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_time.h"
#include "tova/libwww/browser/tova_browser_netstore_neighbours.h"

namespace tova2 {

// Contents and the page depot are the stand-ins of tova_content_standin.h.

// ---- Content requests ------------------------------------------------------------------
// The request record is the browser commands' (its fBy word holds the load flags).
inline constexpr uint32_t TOVA_CONTENT_LOAD_REQUEST_BITS = 0xFFC000;
inline constexpr uint32_t TOVA_CONTENT_LOAD_INCLUSION = 0x4000;
inline constexpr uint32_t TOVA_CONTENT_LOAD_BACK = 0x10000;
inline constexpr uint32_t TOVA_CONTENT_LOAD_FORWARD = 0x20000;

// Opens the request over the network; TOVA_E_OK with a new reference in *out,
// or a negative code. This form has no network: it opens nothing (-6) unless
// a test sets an opener.
using TContentNetworkOpener = int32_t (*)(const TContentRequest* request, TContent** out);
extern TContentNetworkOpener gTova2ContentNetworkOpener;
int32_t TContentRequest_OpenNetwork(const TContentRequest* request, TContent** out);

// ---- Response header -------------------------------------------------------------------
// The status code of an "HTTP/" first line, -1 when there is none; the span
// of the line (without its line end) in *out_offset and *out_length.
int32_t HTTPStatusLine_Parse(TString header, int32_t* out_offset, int32_t* out_length);

// ---- Scan checkers ---------------------------------------------------------------------
struct TScanChecker;
struct TScanCheckerOps {
    void (*fSetType)(TScanChecker* checker, int32_t type);
    void (*fSetCharSet)(TScanChecker* checker, int32_t charset);
    // Positive: something was found; -11 the check failed.
    int32_t (*fWriteData)(TScanChecker* checker, const void* bytes, int32_t length, tova_bool final, void* arg);
    void (*fDelete)(TScanChecker* checker);
    // A URL checker's: 0 clean, a positive level, a negative failure; its log.
    int32_t (*fCheckURL)(TScanChecker* checker, const char* url, int32_t length, int32_t charset);
    int32_t (*fGetLog)(TScanChecker* checker, TVirusCheckLog** out);
};
struct TScanChecker {
    const TScanCheckerOps* fOps;
};
void TScanChecker_SetType(TScanChecker* checker, int32_t type);
void TScanChecker_SetCharSet(TScanChecker* checker, int32_t charset);
int32_t TScanChecker_WriteData(TScanChecker* checker, const void* bytes, int32_t length, tova_bool final, void* arg);
// The page depots' module keeps this one (tova_depot_neighbours.cpp).
void TScanChecker_Delete(TScanChecker* checker);

// ---- MIME type registry ----------------------------------------------------------------
inline constexpr uint32_t TOVA_MIMEINFO_FLAG_NO_SAVED_PAGE = 0x10;  // also: URLs compare without fragments
// MIMEInfo_IDFlags is the registry's (tova_mimeinfo.h).

// ---- Pane loading ----------------------------------------------------------------------
// Hands the pane the document it loads next (taking the reference) and the
// saved page it comes from (taken; nil when none), dropping what it held.
void TBrowserPane_SetNextDocument(TBrowserPane* pane, TContent* content, TPageSaveContent* saved);

// ---- Panes -----------------------------------------------------------------------------
// Windows and panes are the browser's records (tova_browser_neighbours.h, tova_browser_standin.h).

// The next pane of a depth-first walk below `top` (entering each pane before
// its children); nil after the last. *out_left counts the panes left on the
// way, so a caller keeping a stack pops that many.
TBrowserPane* TBrowserPane_WalkNext(TBrowserPane* top, TBrowserPane* pane, int32_t* out_left);

}  // namespace tova2
