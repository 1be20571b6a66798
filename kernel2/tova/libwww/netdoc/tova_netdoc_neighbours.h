// What the network document and the content parsers use of modules that are
// not built for this kernel yet, each in the simplest form that does its
// job, under its owner's names:
//   - contents (their bytes, the content reader, written contents),
//   - the stream virus checker, its log and the browser's verdict hooks,
//   - the page maker's class as the parser binding names it,
//   - the pane's loading of a written document, the browser's error report,
//   - the page depot's script engines.
// The services a test or a later module changes sit in one record,
// TNetDocServices; without changes there is no virus checker, no script
// engine, and a written document loads into nothing.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libinet/content/tova_content_reader.h"

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_save_neighbours.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TNetDoc;
struct TBrowserPane;

// ---- Contents --------------------------------------------------------------------------
// The bytes received so far (locked until TContent_UnlockBytes); their number
// goes to *out_length.
const char* TContent_LockBytes(TContent* content, int32_t* out_length);
void TContent_UnlockBytes(TContent* content);
tova_bool TContent_IsComplete(const TContent* content);
// The content is one the engine writes itself and is still open for writing.
tova_bool TContent_IsOpenForWriting(const TContent* content);
// Appends written text to such a content: 1, or 0 without memory.
int32_t TContent_AppendWrite(TContent* content, const char* text, int32_t length);
void TContent_EndWrite(TContent* content);
void TContent_SetScannedLength(TContent* content, int32_t length, tova_bool final);

// A parser's cursor over its content's bytes is the network's reader
// (tova_content_reader.h), its position the bytes read.

// ---- Virus checker ---------------------------------------------------------------------
// The checker record, its procedures (set type, set character set, write
// data, delete, log) and the log are the browser's stand-ins
// (tova_page_save_neighbours.h, tova_depot_neighbours.h); this adds the
// stream checker of a content.
struct TScanChecker;
struct TVirusCheckLog;

// nil with the error in *out_error when none can be made.
TScanChecker* TScanChecker_NewStream(TBrowserPane* pane, TContent* content, int32_t* out_error);
// The bytes the stream checker has checked.
int32_t TScanChecker_Length(const TScanChecker* checker);
// A result code of the browser for the checker.
void TScanChecker_SetResult(TScanChecker* checker, int32_t code);

// The browser's side: whether it has a checker factory, takes a verdict (1)
// or a log (1; otherwise the log stays the caller's), and reports an error
// for a content.
tova_bool TBrowser_HasScanFactory(TBrowserPane* pane);
tova_bool TBrowser_TakeScanVerdict(TBrowserPane* pane, TNetDoc* netdoc, int32_t verdict);
tova_bool TBrowser_TakeScanLog(TBrowserPane* pane, TVirusCheckLog* log);
void TBrowser_ReportContentError(TBrowserPane* pane, TContent* content, int32_t error);
// The pane's class exempts the content, the window has flag 8, or the
// content is of a kind that needs no check.
tova_bool TBrowserPane_ExemptsScan(TBrowserPane* pane, TContent* content);

// ---- Page maker ------------------------------------------------------------------------
struct TPageMakerBindingClass {
    tova_bool (*fStart)(TNetDoc* netdoc);  // non-zero on success
    TOutlineItemSizeProc fItemSize;
};

// ---- Pane ------------------------------------------------------------------------------
inline constexpr uint32_t TOVA_LOAD_WRITTEN_CONTENT = 0x400000;
// Loads a new document of the pane from the URL with the text as its body:
// 1 on success; the pane's new content is then *out_content.
int32_t TBrowserPane_LoadWritten(TBrowserPane* pane, TFixedString url, int32_t mode, const char* text,
                                 int32_t length, int32_t charset, uint32_t flags, TContent** out_content);

// ---- Script engines of the page depot --------------------------------------------------
struct TScriptEngine;
// The engine of the language number (-1: the first), started when needed;
// nil when the page's scripts are off.
TScriptEngine* TPageDepot_ScriptEngine(TBrowserPane* pane, int32_t language);
tova_bool TScriptEngine_IsRunning(const TScriptEngine* engine);
// The running script the text leaves, 0 when it finished at once.
intptr_t TScriptEngine_Run(TScriptEngine* engine, const char* text, int32_t length, int32_t charset,
                           int32_t position);
intptr_t TPageDepot_RunningScript(TBrowserPane* pane);
// Releases the running script through the depot's script context and
// clears it.
void TPageDepot_ReleaseRunningScript(TBrowserPane* pane);
void TPageDepot_RunScriptEngines(TBrowserPane* pane);

// ---- What the stand-ins answer -----------------------------------------------------------
struct TNetDocServices {
    // Virus checker: a factory; the creation error (0 none); the scan
    // answers by call (past the last: 0) and the final length's decisions.
    tova_bool fScanFactory;
    int32_t fScanCreateError;
    int32_t fScanAnswers[4];
    int32_t fScanCalls;
    tova_bool fTakesVerdict;
    tova_bool fTakesLog;
    int32_t fLogError;
    int32_t fReportedError;  // the last error reported, 0 none
    int32_t fResultsToChecker;
    int32_t fCharSetTold;  // -1 none
    // Scripts: an engine exists; what a run leaves running (0 none); the
    // running script; a depot run finishes it.
    tova_bool fScriptEngine;
    intptr_t fRunLeaves;
    intptr_t fRunning;
    int32_t fScriptRuns;
    int32_t fReleased;
    void (*fEngineStep)(void* user);  // what a depot run does, nil nothing
    void* fEngineUser;
    // Written documents: the loads made, their text and charset, mode and URL
    // length; the content the load gives (nil: the load fails).
    int32_t fLoads;
    char fLoadText[256];
    int32_t fLoadCharSet;
    int32_t fLoadMode;
    uint32_t fLoadFlags;
    TContent* fLoadContent;
};
TNetDocServices* TNetDocServices_Get();
void TNetDocServices_Reset();

}  // namespace tova2
