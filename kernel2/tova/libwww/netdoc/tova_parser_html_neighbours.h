// What the HTML parser uses of the network document, the content and the
// pane, which are not built for this kernel yet: each service in the
// simplest form that does its job, for the parser and its tests. The records
// hold only the fields the parser reads or writes. The page depot is the
// pane's (tova_page_depot.h).
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

// ---- Contents (tova_content_standin.h) ----------------------------------------------------
inline constexpr uint32_t TOVA_MIME_FLAG_XHTML = 0x4;  // the type is an XHTML type

// ---- The pane and the browser ------------------------------------------------------------
enum : uint32_t {
    TOVA_SCRIPT_DISABLE_OFF = 0x200,       // scripts are switched off for the pane
    TOVA_SCRIPT_DISABLE_FILES = 0x400,     // script files are not loaded
    TOVA_SCRIPT_DISABLE_NOSCRIPT = 0x1000, // noscript content counts as hidden
};
enum : uint32_t {
    TOVA_FRAMEPREF_ASTABLE = 0x1,     // frame sets become tables of links
    TOVA_FRAMEPREF_IFRAMES = 0x2,     // ... of inline frames
    TOVA_FRAMEPREF_COLUMNS = 0x4,     // frames of a row share one table row
};

struct THTMLPane {
    tova_bool fShowFrames;
    tova_bool fShowTables;
    tova_bool fShowIFrames;
    tova_bool fShowEmbeds;
    tova_bool fHasScriptEngine;
    uint32_t fScriptDisables;
    uint32_t fFramePrefs;
    int32_t fFrameLoadState;
    int32_t fFrameLoadWord;
    uint32_t fWindowFlags;
    TString fTitle;      // nil until a title was set
    int32_t fFrameSet;   // 0 not told, 1 a frame set, 2 no frame set
    int32_t fRestarts;   // page-maker restarts
    tova_bool fLoadImages;
    tova_bool fLoadObjects;
};
tova_bool TBrowserPane_SetTitle(THTMLPane* pane, const char* text, int32_t length, int32_t charset);
void TBrowserPane_ClearTitle(THTMLPane* pane);
void TPageMaker_Restart(THTMLPane* pane);

// ---- Network document --------------------------------------------------------------------
struct TNetworkDocument;
// Runs script text from `line`: 1 when it succeeded.
using TNetDocScriptProc = tova_bool (*)(TNetworkDocument* doc, const char* text, int32_t length, int32_t line,
                                        int32_t charset);
// Queues a deferred script's text (the depot's deferred-script list).
using TNetDocDeferProc = void (*)(TNetworkDocument* doc, const char* text, int32_t length, int32_t charset);

struct TNetworkDocument {
    TPageOutline* fOutline;
    THTMLPane* fPane;
    TPageDepot* fDepot;  // the pane's, nil none
    TString fPageURL;    // the page's own address, nil none
    TString fBaseURL;    // nil: the page's own address
    TString fBaseTarget;
    int32_t fCharSet;        // the content is decoded in it
    int32_t fForcedCharSet;  // the user's, -1 none
    int32_t fRunningScript;  // non-zero while a script runs
    TNetDocScriptProc fRunScript;
    TNetDocDeferProc fDefer;  // none: deferred scripts run at once
    void* fUser;
    TXXMLSchema* fSchemas;  // the markup-language registry, nil: HTML only
    int32_t fLoopTime;      // milliseconds one step may read, 0 no limit
};
// Whether the base takes a declared character set: not forced, another one,
// and known.
tova_bool TNetworkDocument_AcceptCharSet(TNetworkDocument* doc, int32_t charset);
tova_bool TNetworkDocument_RunScript(TNetworkDocument* doc, const char* text, int32_t length, int32_t line,
                                     int32_t charset);
// The text made absolute against the document's base: a new string, nil on failure.
TString TNetworkDocument_ResolveURL(TNetworkDocument* doc, const char* text, int32_t length);

}  // namespace tova2
