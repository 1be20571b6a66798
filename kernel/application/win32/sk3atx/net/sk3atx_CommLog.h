// Host layer: the communication log of one page load (requests, response
// headers, request bodies, HTML check messages, sizes) and its text.
#pragma once

#include "common/kernel_abi.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tova_base.h"

// A text in a block of the memory tank, NUL-terminated; nil is empty.
struct TLogText {
    char* fText;
    int32_t fLength;
};
struct TLogPair {
    TLogText fName;
    TLogText fValue;
};

struct CPageLogRequest {
    TLogText fURL;
    int32_t fStatus;
    TLogPair* fHeaders;
    int32_t fHeaderCount;
    int32_t fHeaderCapacity;
    // The headers by name (case ignored): an open-addressed table of header
    // numbers plus one (0 is a free slot), a power of two long, so that a
    // header of many names is read in linear time.
    int32_t* fHeaderSlots;
    int32_t fHeaderSlotCount;
    TLogText fBody;
    TLogPair* fParameters;  // filled when the log is formatted
    int32_t fParameterCount;
    int32_t fParameterCapacity;
};

enum : int32_t {
    kPageLogCheck_UnknownTag = 0,
    kPageLogCheck_UnknownAttribute = 1,
    kPageLogCheck_BadAttributeValue = 2,
    kPageLogCheck_ImageProtection = 3,
    kPageLogCheck_TextProtection = 4,
    kPageLogCheck_QVGA = 5,
    kPageLogCheck_VGA = 6,
};
struct CPageLogCheck {
    int32_t fKind;
    TLogText fTag;
    TLogText fAttribute;
    TLogText fValue;
};

enum : int32_t { kPageLogError_HTML = 1, kPageLogError_XML = 2, kPageLogError_ContentLoad = 4 };

struct CPageLog {
    TLogText fURL;
    TLogText fSimulateMode;
    int32_t fSimple;
    CPageLogRequest* fRequests;
    int32_t fRequestCount;
    int32_t fRequestCapacity;
    int32_t fLoadedSize;
    int32_t fDataSize;
    CPageLogCheck* fChecks;
    int32_t fCheckCount;
    int32_t fCheckCapacity;
    int32_t fCancelled;
    TLogText* fLines;
    int32_t fLineCount;
    int32_t fLineCapacity;
    int32_t fErrors;
};

void LogText_Free(TLogText* text);
inline const char* LogText_Get(const TLogText* text) { return text->fText ? text->fText : ""; }

// Nil when there is no memory.
CPageLog* CPageLog_Create(const char* url, const char* simulateMode, int32_t full);
// Names the log after another page; false (the old name kept) when out of memory.
bool CPageLog_SetURL(CPageLog* log, const char* url);
void CPageLog_Delete(CPageLog* log);
bool CPageLog_AddRequest(CPageLog* log);
// The operations on the current request do nothing while there is none.
void CPageLog_SetRequestURL(CPageLog* log, const char* url, int32_t length);
void CPageLog_SetRequestStatus(CPageLog* log, int32_t status);
void CPageLog_SetResponseHeader(CPageLog* log, const char* name, const char* value);
void CPageLog_AddPostData(CPageLog* log, const char* data, int32_t length);
void CPageLog_AddCheck(CPageLog* log, int32_t kind, const char* tag, const char* attribute, const char* value);
void CPageLog_AddLine(CPageLog* log, const char* text);
// Reads a received response header: the status line and every header line.
void CPageLog_ReadResponseHeader(CPageLog* log, const char* header, int32_t length);
// Reads the response header of a URL into the latest request for it that has
// no answer yet, or into a new request for it when there is none.
void CPageLog_AnswerRequest(CPageLog* log, const char* url, int32_t urlLength, const char* header, int32_t length);
// Cuts a request body into its name=value parameters.
bool CPageLog_SplitParameters(CPageLogRequest* request);
// The log's text in the language (0 Japanese, else English); false when
// there is no memory. The text is the caller's to free (LogText_Free).
bool CPageLog_Format(CPageLog* log, int32_t language, TLogText* out);
// The log's URL (cut to fit) and its outcome (errors, loaded size) in the
// caller's buffer, for when there is no memory for the whole text; false
// when even that does not fit.
bool CPageLog_FormatOutcome(const CPageLog* log, int32_t language, char* out, int32_t capacity);

// Text n of the user-interface text table in the language.
const char* CommLog_Text(int32_t language, int32_t n);

// ---- The log slot of a pane ---------------------------------------------------------
// The pane keeps one log; these are the pane's log operations over its slot.
void PaneLog_Begin(CPageLog** slot, const char* url, const char* simulateMode, int32_t full);
// Formats and hands the text on (unless suppressed), then deletes the log; a
// cancelled log is deleted without output.
using TPaneLogAddLogProc = void (*)(const char* url, const char* text);
void PaneLog_End(CPageLog** slot, int32_t language, bool suppress, TPaneLogAddLogProc addLog);
void PaneLog_Cancel(CPageLog** slot);

// ---- Peers ---------------------------------------------------------------------------
// How the peers reach the log of the pane shown in a core window, the host's
// coordinate notice (callback slot 46) and the language. Until the pane is
// wired in, the lookup answers nil and the peers do nothing.
struct TCommLogHooks {
    CPageLog** (*fPaneLogOf)(void* window);
    void (*fNotifyBrowserCoordinate)(int32_t x, int32_t y, int32_t type);
};
void CommLog_SetHooks(const TCommLogHooks* hooks);

void LogPeer_NotifyRequest(void* window, const void* buffer, int32_t bufferLength, const char* url, int32_t length);
TOVA_PEER void tovaNXHTMLLogNotifyHTTPAddPostDataPeer(void* window, const char* data, int32_t length);
TOVA_PEER void tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(void* window, const char* header, int32_t length);
// Any slice may be nil.
TOVA_PEER void BREK2HTMLDebugDumpPeer(void* window, int32_t type, const TTextSlice* tag, const TTextSlice* attribute,
                                      const TTextSlice* value);
