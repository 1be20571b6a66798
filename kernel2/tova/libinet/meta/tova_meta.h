// HTTP semantics a document carries inside itself (the "refresh:" response
// header, "meta" elements with "http-equiv" or name="robots") applied to the
// page's refresh, the content's cache information and the cookie store; and
// the generic page-maker run that ties a maker's procedures to its window.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/util/tova_time.h"

namespace tova2 {

struct THTMLPageMaker;
struct TNetDoc;

// ---- The browser's page-maker switches (the maker's fBrowserFlags) ----------------------
// A "refresh:" response header applies even when the page set a refresh.
inline constexpr uint32_t TOVA_PAGEMAKER_PREF_HEADER_REFRESH = 0x10;
// A response header of a name wins over a meta element of the same name.
inline constexpr uint32_t TOVA_PAGEMAKER_PREF_HEADER_WINS = 0x20;

// Where the content's expiry came from, in its load's flag word (bits the
// load's own flags and the request's leave free).
inline constexpr uint32_t TOVA_SPEC_EXPIRY_FROM_MAX_AGE = 0x1000000;
inline constexpr uint32_t TOVA_SPEC_EXPIRY_FROM_EXPIRES = 0x2000000;

// ---- Refresh ------------------------------------------------------------------------------
// The content's "refresh:" header applied when the header-refresh switch is
// on or no refresh is set yet; false only when memory ran out.
tova_bool MetaRefresh_FromHeader(THTMLPageMaker* maker);
// A refresh value ("seconds; URL=..."): the class's refresh procedure when
// it has one, else the default store; a value without a leading number
// does nothing.
tova_bool MetaRefresh_Apply(THTMLPageMaker* maker, const char* value, int32_t length);
// The default: the URL resolved against the document's base (the
// document's own URL without one, or when it does not resolve) and the
// delay in milliseconds kept with the page, whose refresh then starts (a
// delay of 0 runs at the page's next step).
tova_bool MetaRefresh_Store(THTMLPageMaker* maker, int32_t delay, const char* url, int32_t length);

// ---- Meta elements ------------------------------------------------------------------------
// An element with both "http-equiv" and "content": refresh, expires, pragma,
// cache-control or Set-Cookie; false only when memory ran out.
tova_bool MetaHTTPEquiv_Apply(THTMLPageMaker* maker, tova_pix element);
// The content's cache information from a directive named `name` (the
// response header of that name wins when the header-wins switch is on).
// `expiry` nil: none given.
void MetaHTTPEquiv_SetCacheInfo(THTMLPageMaker* maker, const char* name, int32_t length, const TTimeStamp* expiry,
                                tova_bool from_max_age, tova_bool no_cache, tova_bool no_store);
// name="robots" whose comma-separated content words hold "nofollow" or
// "none" keeps the page's links from being followed.
void MetaRobots_Apply(THTMLPageMaker* maker, tova_pix element);

// ---- Page-maker runs ----------------------------------------------------------------------
struct TPageMakerRun;
// A maker's procedures, each given the run (whose argument is the network
// document it makes the page of).
struct TPageMakerRunProcs {
    void (*fFinish)(TPageMakerRun* run, int32_t reason);
    int32_t (*fStart)(TPageMakerRun* run);
    int32_t (*fProgress)(TPageMakerRun* run);
    void (*fAbort)(TPageMakerRun* run);  // nil: nothing to abort
};

// The window a run builds into: where its layout stands, and the argument
// of the run last started in it.
struct TPageMakerRunWindow {
    int32_t fLayoutPosition[2];
    uint32_t fLayoutState;
    TNetDoc* fMakerArgument;
};

// The document that owns a run: its window and its base.
struct TPageMakerRunOwner {
    TPageMakerRunWindow* fWindow;
    tova_handle fBase;
};

struct TPageMakerRun {
    const TPageMakerRunProcs* fProcs;  // nil: none running
    TNetDoc* fArgument;
    const uint32_t* fArgumentFlags;  // the argument's flag word
    TPageMakerRunOwner* fOwner;
    // Taken from the owner's window and document at the start.
    int32_t fLayoutPosition[2];
    uint32_t fLayoutState;
    tova_handle fBase;
};

// The reason a restart ends the run with.
inline constexpr int32_t TOVA_PAGEMAKER_RUN_RESTART = 2;
// A progress step's answer when the maker is not done but its document
// has ended (both end bits of its flag word).
inline constexpr int32_t TOVA_PAGEMAKER_RUN_ENDED = 3;

// The start procedure's result; the window records the argument.
int32_t PageMakerRun_Start(TPageMakerRun* run, const TPageMakerRunProcs* procs, TNetDoc* argument,
                           TPageMakerRunOwner* owner);
// Ends the run with reason 2, resets the window's layout state and starts
// again with the same procedures and argument; 0 when none was running.
int32_t PageMakerRun_Restart(TPageMakerRun* run);
// The finish procedure with the reason; the procedures are forgotten.
void PageMakerRun_End(TPageMakerRun* run, int32_t reason);
int32_t PageMakerRun_Progress(TPageMakerRun* run);
void PageMakerRun_Abort(TPageMakerRun* run);
void PageMakerRun_Clear(TPageMakerRun* run);

}  // namespace tova2
