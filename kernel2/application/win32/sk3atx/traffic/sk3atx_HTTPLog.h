// The host core's communication log: one record per page load (the URL, the
// HTTP exchanges made for it, the HTML check's notes, error flags and sizes),
// turned into one block of text for the container's log window when the
// load ends. A new load drops the previous record unsent.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Texts are NUL-terminated blocks of the kernel's memory; nil is empty.
struct CHTTPLogPair {
    char* fName;
    char* fValue;
};

struct CHTTPLogRequest {
    char* fURL;
    int32_t fStatusCode;  // 0 until a status line arrives
    // Unique by name (case ignored), in the order of earliest arrival.
    CHTTPLogPair* fHeaders;
    int32_t fHeaderCount;
    char* fPostData;
    int32_t fPostLength;
    // Filled from the post data when the record is formatted.
    CHTTPLogPair* fParameters;
    int32_t fParameterCount;
};

enum : int32_t { kHTTPLogNote_Tag = 0, kHTTPLogNote_Attribute = 1, kHTTPLogNote_Value = 2 };
struct CHTTPLogNote {
    int32_t fKind;
    char* fTag;
    char* fAttribute;
    char* fValue;
};

enum : int32_t { kHTTPLogError_HTML = 1, kHTTPLogError_XML = 2, kHTTPLogError_ContentLoad = 4 };

struct CHTTPLogRecord {
    char* fURL;
    char* fSimulateText;
    int32_t fSimpleMode;
    CHTTPLogRequest* fRequests;
    int32_t fRequestCount;
    int32_t fLoadedSize;
    int32_t fDataSize;
    CHTTPLogNote* fNotes;
    int32_t fNoteCount;
    char** fLines;
    int32_t fLineCount;
    int32_t fDiscard;
    int32_t fErrorFlags;
};

// Where a finished record's text goes: callback slot 26 (URL, text).
using THTTPLogAddLogProc = void (*)(void* user, const char* url, const char* text);

// The log keeper of the host core: at most one record. Every operation but
// the mode, the begin and the format does nothing without a record, and the
// operations on the last request nothing while it has none. Allocation
// failures are not reported: what did not fit is missing from the text.
class CHTTPLog {
public:
    CHTTPLog() = default;
    ~CHTTPLog();
    CHTTPLog(const CHTTPLog&) = delete;
    CHTTPLog& operator=(const CHTTPLog&) = delete;

    // The kernel export SetLogOutputMode: keeps and answers the inverse of
    // the flag as the full-mode word; later records are simple for a
    // non-zero flag.
    int32_t SetHTTPLogSimpleMode(int32_t flag);
    int32_t FullModeWord() const { return fFullMode; }
    // The simulate-mode text that records started later carry
    // (SetSimulateMode, also before the kernel's memory is up); cut to fit.
    void SetSimulateText(const char* text);
    // Deletes the record unsent (before the kernel's memory goes).
    void DropHTTPLog();

    void BeginHTTPLog(const char* url);
    void AddHTTPLogRequest();
    void SetHTTPLogRequestURL(const char* url, int32_t length);
    void SetHTTPLogStatusCode(int32_t code);
    void AddHTTPLogResponseHeader(const char* name, const char* value);
    void AddHTTPLogPostData(const char* data, int32_t length);
    void AddHTTPLogNote(const char* tag);
    void AddHTTPLogNote(const char* tag, const char* attribute);
    void AddHTTPLogNote(const char* tag, const char* attribute, const char* value);
    void AddHTTPLogLine(const char* line);
    void AddHTTPLogErrorFlags(int32_t bits);
    void SetHTTPLogLoadedSize(int32_t size);
    void SetHTTPLogDataSize(int32_t size);
    void DiscardHTTPLog();
    // Formats the record and hands it on, unless it was discarded or the SSL
    // log switch is on; the record is gone afterwards either way.
    void EndHTTPLog(THTTPLogAddLogProc addLog, void* user);

    const CHTTPLogRecord* Record() const { return fRecord; }

private:
    CHTTPLogRequest* LastRequest();
    void AddNote(int32_t kind, const char* tag, const char* attribute, const char* value);

    CHTTPLogRecord* fRecord = nullptr;
    int32_t fFullMode = 1;
    char fSimulateText[256] = {};
};

// The oldest handsets' record of one response, which the control's HTTP log
// shows (callback slot 8). An HTML page that is not a redirection is logged
// without its text and body: the record stops at its response text.
struct CResponseLogRecord {
    int32_t fStatusCode;
    char* fResponseText;
    int32_t fResponseLength;
    char* fContentType;
    // Unique by name (case ignored), in the order of earliest arrival.
    CHTTPLogPair* fHeaders;
    int32_t fHeaderCount;
    char* fBody;
    int32_t fBodyLength;
    bool fStopped;
};

// Where a finished response goes: slot 8 (text, type 1 for a response).
using TResponseLogProc = void (*)(void* user, const char* text, int32_t type);

// The keeper of the one response record. A status code begins a fresh
// record, handing the one before on; allocation failures leave out what did
// not fit.
class CResponseLog {
public:
    CResponseLog() = default;
    ~CResponseLog();
    CResponseLog(const CResponseLog&) = delete;
    CResponseLog& operator=(const CResponseLog&) = delete;

    void SetReport(TResponseLogProc report, void* user);
    void SetResponseStatusCode(int32_t code);
    // Replaces the value of a header of the same name; "Content-Type" is
    // also the record's content type.
    void AddResponseHeader(const char* name, const char* value);
    void AddResponseText(const char* text, int32_t length);
    void AddResponseBody(const char* data, int32_t length);
    // The status, the headers (name, ": ", value and CR LF each), an empty
    // line, the response text and the body go to the report; the record is
    // gone afterwards.
    void EndResponseLog();
    // Deletes the record unsent (before the kernel's memory goes).
    void DropResponseLog();

    const CResponseLogRecord* Record() const { return fRecord; }

private:
    CResponseLogRecord* fRecord = nullptr;
    TResponseLogProc fReport = nullptr;
    void* fUser = nullptr;
};

// Cuts each request's post data into its name=value parameters.
void SplitHTTPLogPostData(CHTTPLogRecord* record);
// The record's text in the language (0 Japanese, else English): a new block
// of the kernel's memory the caller frees, nil when memory is short.
char* FormatHTTPLog(CHTTPLogRecord* record, int32_t language);
void DeleteHTTPLogRecord(CHTTPLogRecord* record);

}  // namespace tova2
