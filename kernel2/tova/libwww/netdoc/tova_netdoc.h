// Network documents: one drives the parsing of one content of a pane. It
// binds the content to a content parser and a page maker, owns the document
// tree the parser fills, keeps the base URL and target, passes the bytes
// through the virus checker when the browser has one, and takes the text
// scripts write into the document: while the document is parsed the text
// goes in where the script stands; after it has finished the text is
// collected and loaded as a new document of the pane a second later (or at
// document.close), so that consecutive writes make one document.
//
// A pane's document holder keeps its chain of network documents: the first
// embedded in the holder, the later ones from the browser's pool.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_www_feed.h"
#include "tova/libwww/netdoc/tova_content_parser.h"
#include "tova/libwww/netdoc/tova_netdoc_neighbours.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TDocHolder;

// fFlag; bits 0 and 1 are the parse state: 0 running, 1 finished, 3 failed.
enum : uint32_t {
    TOVA_NETDOC_FINISHED = 0x01,
    TOVA_NETDOC_FAILED = 0x02,
    TOVA_NETDOC_STATE = 0x03,
    TOVA_NETDOC_USED = 0x04,
    TOVA_NETDOC_HEAP = 0x08,            // freed on release; otherwise a pool slot
    TOVA_NETDOC_WAIT_SCRIPT = 0x10,
    TOVA_NETDOC_WRITTEN = 0x20,         // script writes go straight into the content
    TOVA_NETDOC_DELAYED_LOAD = 0x40,    // text written after the end waits to be loaded
};
inline constexpr uint32_t TOVA_NETDOC_KEPT = TOVA_NETDOC_USED | TOVA_NETDOC_HEAP;

// fScanFlag.
enum : uint32_t {
    TOVA_NETDOC_SCAN_VERDICT = 0x01,
    TOVA_NETDOC_SCAN_CODE11 = 0x02,  // the browser told result code 11
    TOVA_NETDOC_SCAN_AWAIT = 0x04,   // the browser decides on a verdict
    TOVA_NETDOC_SCAN_DONE = 0x08,
    TOVA_NETDOC_SCAN_PUBLISH = 0x10,
    TOVA_NETDOC_SCAN_CHARSET = 0x20,
};

// The result code that only marks the check.
inline constexpr int32_t TOVA_NETDOC_SCAN_RESULT_MARK = 11;
// What a finished document waits before written text becomes a new document.
inline constexpr uint32_t TOVA_NETDOC_WRITE_DELAY_MS = 1000;
// Step's answer while the check waits for data or a decision.
inline constexpr int32_t TOVA_NETDOC_WAITING = 2;

struct TNetDocBinding {
    const TContentParserClass* fParserClass;
    const TPageMakerBindingClass* fPageMaker;
};

struct TNetDoc {
    TNetDocPool* fPool;
    TDocHolder* fHolder;
    uint32_t fFlag;
    TContent* fContent;  // nil when closed
    const TNetDocBinding* fBinding;
    TFixedString fBaseURL;
    TFixedString fBaseTarget;  // nil none
    TContentParser fParser;
    TPageOutline fOutline;
    TNetDoc* fNext;
    TNetDoc* fPrevious;
    TString fPendingText;  // nil none
    int32_t fPendingCharset;
    uint32_t fLoadTime;     // tick of the delayed load
    TFixedString fLoadURL;  // nil: the base URL
    int32_t fLoadMode;
    uint32_t fScanFlag;
    TScanChecker* fScan;
    int32_t fLoopTime;  // the pool's loop limit
};

// ---- Records ---------------------------------------------------------------------------
[[nodiscard]] TNetDoc* TNetDoc_Allocate(TNetDocPool* pool);
void TNetDoc_Setup(TNetDoc* netdoc, TNetDocPool* pool, TNetDoc* previous);
[[nodiscard]] TNetDoc* TNetDoc_New(TNetDocPool* pool, TNetDoc* previous);
void TNetDoc_Detach(TNetDoc* netdoc);
void TNetDoc_Release(TNetDoc* netdoc);
// A deleted document takes its tree with it.
void TNetDoc_Delete(TNetDoc* netdoc);

// ---- Parsing ---------------------------------------------------------------------------
int32_t TNetDoc_Open(TNetDoc* netdoc, TContent* content, const TNetDocBinding* binding);
int32_t TNetDoc_Reopen(TNetDoc* netdoc);
void TNetDoc_Close(TNetDoc* netdoc);
void TNetDoc_Reset(TNetDoc* netdoc);
void TNetDoc_SetInputSettings(TNetDoc* netdoc, const TCharSetContext* settings);
// The parse state, or TOVA_NETDOC_WAITING; *next is lowered to the ms until
// the document wants to be stepped again.
int32_t TNetDoc_Step(TNetDoc* netdoc, int32_t* inout_next);
void TNetDoc_Abort(TNetDoc* netdoc);
// Feeds the pending text: 0 all of it, -2 some remains, -1 the parser failed.
int32_t TNetDoc_FeedPending(TNetDoc* netdoc, tova_bool one_chunk);

// ---- Scripts ---------------------------------------------------------------------------
int32_t TNetDoc_RunScript(TNetDoc* netdoc, const char* text, int32_t length, int32_t charset, int32_t language);
void TNetDoc_ScriptDone(TNetDoc* netdoc);
int32_t TNetDoc_CreateElement(TNetDoc* netdoc, const char* name, int32_t length, int32_t flags, tova_pix* out_item);
// document.write: 1, or 0 on failure.
int32_t TNetDoc_Write(TNetDoc* netdoc, const char* text, int32_t length, int32_t charset, intptr_t script,
                      TFixedString url);
// document.close.
int32_t TNetDoc_FlushWrite(TNetDoc* netdoc);
int32_t TNetDoc_CloseWrite(TNetDoc* netdoc, intptr_t script, int32_t mode);

// ---- Virus check -----------------------------------------------------------------------
void TNetDoc_StartScan(TNetDoc* netdoc);
void TNetDoc_EndScan(TNetDoc* netdoc);
// 0 go on, 2 wait, 3 failed.
int32_t TNetDoc_PumpScan(TNetDoc* netdoc);
tova_bool TNetDoc_FinishScan(TNetDoc* netdoc);
void TNetDoc_ScanResult(TNetDoc* netdoc, int32_t code);
void TNetDoc_SetScannedLength(TNetDoc* netdoc, int32_t length, tova_bool final);

// ---- Document holder -------------------------------------------------------------------
struct TDocHolder {
    TNetDocPool* fPool;
    TNetDoc fFirst;
    TNetDoc* fCurrent;  // the latest, nil when closed
    TBrowserPane* fPane;
};

void TDocHolder_Init(TDocHolder* holder, TNetDocPool* pool);
tova_bool TDocHolder_Open(TDocHolder* holder, TContent* content, const TNetDocBinding* binding);
tova_bool TDocHolder_Reopen(TDocHolder* holder);
void TDocHolder_SetInputSettings(TDocHolder* holder, const TCharSetContext* settings);
// 1 when every document of the chain has finished or failed.
int32_t TDocHolder_Step(TDocHolder* holder, int32_t* inout_next);
void TDocHolder_Abort(TDocHolder* holder);
void TDocHolder_Close(TDocHolder* holder);
void TDocHolder_Reset(TDocHolder* holder);

}  // namespace tova2
