// The host core's communication log.
#include "application/win32/sk3atx/traffic/sk3atx_HTTPLog.h"

#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/services/sk3atx_SSLLog.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstdio>

namespace tova2 {
namespace {

constexpr char kCRLF[] = "\r\n";
constexpr char kEqualsRule[] = "============================================================";
constexpr char kDashRule[] = "------------------------------------------------------------";

char* CopyText(const char* text, int32_t length)
{
    if (!text)
        text = "";
    if (length < 0)
        length = tova_strlen(text);
    auto* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!copy)
        return nullptr;
    tova_mem_copy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void FreeText(char** text)
{
    if (*text)
        tova_std_memory_free(*text);
    *text = nullptr;
}

const char* Shown(const char* text) { return text ? text : ""; }

// Room for one more element; false (nothing changed) when memory is short.
template <typename T>
bool Grow(T** items, int32_t count)
{
    auto* grown = static_cast<T*>(tova_std_memory_realloc(*items, int32_t(sizeof(T)) * (count + 1)));
    if (!grown)
        return false;
    *items = grown;
    grown[count] = T{};
    return true;
}

void FreePairs(CHTTPLogPair** pairs, int32_t* count)
{
    for (int32_t i = 0; i < *count; ++i) {
        FreeText(&(*pairs)[i].fName);
        FreeText(&(*pairs)[i].fValue);
    }
    if (*pairs)
        tova_std_memory_free(*pairs);
    *pairs = nullptr;
    *count = 0;
}

bool AppendPair(CHTTPLogPair** pairs, int32_t* count, const char* name, int32_t nameLength, const char* value,
                int32_t valueLength)
{
    char* n = CopyText(name, nameLength);
    char* v = CopyText(value, valueLength);
    if (!n || !v || !Grow(pairs, *count)) {
        FreeText(&n);
        FreeText(&v);
        return false;
    }
    (*pairs)[(*count)++] = {n, v};
    return true;
}

int32_t FindPair(const CHTTPLogPair* pairs, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i)
        if (tova_ss_iequal_ss(Shown(pairs[i].fName), tova_strlen(Shown(pairs[i].fName)), name, tova_strlen(name)))
            return i;
    return -1;
}

// The text grows in one block; after a failure it stays failed.
struct TLogWriter {
    char* fText = nullptr;
    int32_t fLength = 0;
    int32_t fCapacity = 0;
    bool fFailed = false;

    void Put(const char* text, int32_t length = -1)
    {
        if (fFailed)
            return;
        text = Shown(text);
        if (length < 0)
            length = tova_strlen(text);
        if (!Reserve(fLength + length + 1))
            return;
        tova_mem_copy(fText + fLength, text, length);
        fLength += length;
        // Through the copy: the compiler cannot see that Reserve made room.
        static constexpr char kEnd = 0;
        tova_mem_copy(fText + fLength, &kEnd, 1);
    }
    bool Reserve(int32_t size)
    {
        if (size <= fCapacity)
            return true;
        int32_t capacity = fCapacity ? fCapacity : 512;
        while (size > capacity)
            capacity *= 2;
        auto* grown = static_cast<char*>(tova_std_memory_realloc(fText, capacity));
        if (!grown) {
            fFailed = true;
            return false;
        }
        fText = grown;
        fCapacity = capacity;
        return true;
    }
    void Line(const char* text = "")
    {
        Put(text);
        Put(kCRLF);
    }
    void Number(int32_t value)
    {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", int(value));
        Put(digits);
    }
    // A label, the colon label and a blank: "URL: ".
    void Caption(const char* label, int32_t language)
    {
        Put(label);
        Put(GetLabelTextIn(0, language));
        Put(" ");
    }
    // The label's format with its arguments, as the table's texts take them.
    void Formatted(const char* format, const char* a, const char* b, const char* c)
    {
        const int n = std::snprintf(nullptr, 0, format, Shown(a), Shown(b), Shown(c));
        if (n < 0) {
            fFailed = true;
            return;
        }
        auto* text = static_cast<char*>(tova_std_memory_alloc(n + 1));
        if (!text) {
            fFailed = true;
            return;
        }
        std::snprintf(text, size_t(n) + 1, format, Shown(a), Shown(b), Shown(c));
        Line(text);
        tova_std_memory_free(text);
    }
};

void WriteRequest(TLogWriter* w, const CHTTPLogRequest& request, bool full, int32_t language)
{
    w->Caption(GetLabelTextIn(7, language), language);
    w->Line(request.fURL);
    if (request.fParameterCount > 0) {
        w->Line(GetLabelTextIn(8, language));
        for (int32_t i = 0; i < request.fParameterCount; ++i) {
            w->Put("  [");
            w->Put(request.fParameters[i].fName);
            w->Put("=");
            w->Put(request.fParameters[i].fValue);
            w->Line("]");
        }
    }
    w->Caption("Status code", language);
    w->Number(request.fStatusCode);
    w->Line();
    // These three are listed in their own lines, and never again below.
    static constexpr const char* kTaken[] = {"Content-Type", "Content-Length", "X-Tvx-Pdtf"};
    int32_t taken[3];
    for (int32_t k = 0; k < 3; ++k)
        taken[k] = FindPair(request.fHeaders, request.fHeaderCount, kTaken[k]);
    const auto value = [&](int32_t k) { return taken[k] >= 0 ? Shown(request.fHeaders[taken[k]].fValue) : ""; };
    w->Caption(kTaken[0], language);
    w->Line(value(0));
    w->Caption(kTaken[1], language);
    w->Line(value(1)[0] ? value(1) : "-");
    if (taken[2] >= 0) {
        w->Caption(kTaken[2], language);
        w->Line(value(2));
    }
    if (full) {
        for (int32_t i = 0; i < request.fHeaderCount; ++i) {
            if (i == taken[0] || i == taken[1] || i == taken[2])
                continue;
            w->Put(request.fHeaders[i].fName);
            if (request.fHeaders[i].fValue && request.fHeaders[i].fValue[0]) {
                w->Put(GetLabelTextIn(0, language));
                w->Put(" ");
                w->Put(request.fHeaders[i].fValue);
            }
            w->Line();
        }
    }
    w->Line("--- --- ---");
}

void WriteNote(TLogWriter* w, const CHTTPLogNote& note, int32_t language)
{
    switch (note.fKind) {
    case kHTTPLogNote_Tag:
        w->Formatted(GetLabelTextIn(16, language), note.fTag, nullptr, nullptr);
        break;
    case kHTTPLogNote_Attribute:
        w->Formatted(GetLabelTextIn(17, language), note.fAttribute, note.fTag, nullptr);
        break;
    default:
        // The two languages' texts place the three the other way round.
        if (language == 0)
            w->Formatted(GetLabelTextIn(18, language), note.fTag, note.fAttribute, note.fValue);
        else
            w->Formatted(GetLabelTextIn(18, language), note.fValue, note.fAttribute, note.fTag);
        break;
    }
}

}  // namespace

void DeleteHTTPLogRecord(CHTTPLogRecord* record)
{
    if (!record)
        return;
    FreeText(&record->fURL);
    FreeText(&record->fSimulateText);
    for (int32_t i = 0; i < record->fRequestCount; ++i) {
        CHTTPLogRequest& request = record->fRequests[i];
        FreeText(&request.fURL);
        FreeText(&request.fPostData);
        FreePairs(&request.fHeaders, &request.fHeaderCount);
        FreePairs(&request.fParameters, &request.fParameterCount);
    }
    if (record->fRequests)
        tova_std_memory_free(record->fRequests);
    for (int32_t i = 0; i < record->fNoteCount; ++i) {
        FreeText(&record->fNotes[i].fTag);
        FreeText(&record->fNotes[i].fAttribute);
        FreeText(&record->fNotes[i].fValue);
    }
    if (record->fNotes)
        tova_std_memory_free(record->fNotes);
    for (int32_t i = 0; i < record->fLineCount; ++i)
        FreeText(&record->fLines[i]);
    if (record->fLines)
        tova_std_memory_free(record->fLines);
    tova_std_memory_free(record);
}

void SplitHTTPLogPostData(CHTTPLogRecord* record)
{
    for (int32_t r = 0; r < record->fRequestCount; ++r) {
        CHTTPLogRequest& request = record->fRequests[r];
        FreePairs(&request.fParameters, &request.fParameterCount);
        const char* data = Shown(request.fPostData);
        const int32_t length = request.fPostLength;
        for (int32_t at = 0; at < length;) {
            const auto* amp = static_cast<const char*>(tova_mem_find(data + at, '&', length - at));
            const int32_t end = amp ? int32_t(amp - data) : length;
            const char* token = data + at;
            const int32_t size = end - at;
            at = end + 1;
            if (size == 0)
                continue;
            const auto* eq = static_cast<const char*>(tova_mem_find(token, '=', size));
            const int32_t split = eq ? int32_t(eq - token) : -1;
            // No "=": all value; a leading "=": all name.
            if (split > 0)
                (void)AppendPair(&request.fParameters, &request.fParameterCount, token, split, eq + 1,
                                 size - split - 1);
            else if (split < 0)
                (void)AppendPair(&request.fParameters, &request.fParameterCount, "", 0, token, size);
            else
                (void)AppendPair(&request.fParameters, &request.fParameterCount, token, size, "", 0);
        }
    }
}

char* FormatHTTPLog(CHTTPLogRecord* record, int32_t language)
{
    if (!record)
        return nullptr;
    SplitHTTPLogPostData(record);
    TLogWriter w;
    const char* url = Shown(record->fURL);
    w.Line(kEqualsRule);
    w.Caption(GetLabelTextIn(7, language), language);
    w.Line(url);
    w.Put(GetLabelTextIn(kLabel_SimulateMode, language));
    w.Put(" ");
    w.Line(record->fSimulateText);
    w.Put(GetLabelTextIn(kLabel_LogOutputMode, language));
    w.Put(" ");
    w.Line(GetLabelTextIn(record->fSimpleMode ? kLabel_SimpleMode : kLabel_FullMode, language));
    w.Line(kDashRule);
    if (!tova_ss_prefix_cs(url, tova_strlen(url), "http")) {
        w.Caption(GetLabelTextIn(7, language), language);
        w.Line(url);
        w.Caption("Data size", language);
        w.Number(record->fDataSize);
    } else {
        for (int32_t i = 0; i < record->fRequestCount; ++i)
            WriteRequest(&w, record->fRequests[i], record->fSimpleMode == 0, language);
        w.Caption("Data size", language);
        w.Number(record->fDataSize);
        w.Line();
    }
    w.Line();
    w.Line(GetLabelTextIn(14, language));
    for (int32_t i = 0; i < record->fNoteCount; ++i)
        WriteNote(&w, record->fNotes[i], language);
    w.Line(GetLabelTextIn(15, language));
    if (record->fNoteCount == 0 && record->fErrorFlags == 0)
        w.Line(GetLabelTextIn(19, language));
    if (record->fNoteCount > 0 || (record->fErrorFlags & kHTTPLogError_HTML))
        w.Line(GetLabelTextIn(11, language));
    if (record->fErrorFlags & kHTTPLogError_XML)
        w.Line(GetLabelTextIn(12, language));
    if (record->fErrorFlags & kHTTPLogError_ContentLoad)
        w.Line(GetLabelTextIn(13, language));
    w.Put(GetLabelTextIn(20, language));
    w.Put(" ");
    w.Number(record->fLoadedSize);
    w.Line();
    w.Line(GetLabelTextIn(21, language));
    w.Line(kEqualsRule);
    for (int32_t i = 0; i < record->fLineCount; ++i)
        w.Line(record->fLines[i]);
    w.Put("\r\n\r\n\r\n");
    if (w.fFailed) {
        if (w.fText)
            tova_std_memory_free(w.fText);
        return nullptr;
    }
    return w.fText;
}

CHTTPLog::~CHTTPLog() { DropHTTPLog(); }

void CHTTPLog::DropHTTPLog()
{
    DeleteHTTPLogRecord(fRecord);
    fRecord = nullptr;
}

int32_t CHTTPLog::SetHTTPLogSimpleMode(int32_t flag) { return fFullMode = flag != 0 ? 0 : 1; }

void CHTTPLog::SetSimulateText(const char* text)
{
    text = Shown(text);
    int32_t length = tova_strlen(text);
    if (length > int32_t(sizeof fSimulateText) - 1)
        length = int32_t(sizeof fSimulateText) - 1;
    tova_mem_copy(fSimulateText, text, length);
    fSimulateText[length] = 0;
}

void CHTTPLog::BeginHTTPLog(const char* url)
{
    DeleteHTTPLogRecord(fRecord);
    fRecord = static_cast<CHTTPLogRecord*>(tova_std_memory_alloc(int32_t(sizeof(CHTTPLogRecord))));
    if (!fRecord)
        return;
    *fRecord = CHTTPLogRecord{};
    fRecord->fURL = CopyText(url, -1);
    fRecord->fSimulateText = CopyText(fSimulateText, -1);
    fRecord->fSimpleMode = fFullMode ? 0 : 1;
}

CHTTPLogRequest* CHTTPLog::LastRequest()
{
    return fRecord && fRecord->fRequestCount > 0 ? &fRecord->fRequests[fRecord->fRequestCount - 1] : nullptr;
}

void CHTTPLog::AddHTTPLogRequest()
{
    if (fRecord && Grow(&fRecord->fRequests, fRecord->fRequestCount))
        ++fRecord->fRequestCount;
}

void CHTTPLog::SetHTTPLogRequestURL(const char* url, int32_t length)
{
    if (CHTTPLogRequest* request = LastRequest()) {
        if (char* copy = CopyText(url, length)) {
            FreeText(&request->fURL);
            request->fURL = copy;
        }
    }
}

void CHTTPLog::SetHTTPLogStatusCode(int32_t code)
{
    if (CHTTPLogRequest* request = LastRequest())
        request->fStatusCode = code;
}

void CHTTPLog::AddHTTPLogResponseHeader(const char* name, const char* value)
{
    CHTTPLogRequest* request = LastRequest();
    if (!request)
        return;
    const int32_t at = FindPair(request->fHeaders, request->fHeaderCount, Shown(name));
    if (at < 0) {
        (void)AppendPair(&request->fHeaders, &request->fHeaderCount, Shown(name), -1, Shown(value), -1);
    } else if (char* copy = CopyText(value, -1)) {
        FreeText(&request->fHeaders[at].fValue);
        request->fHeaders[at].fValue = copy;
    }
}

void CHTTPLog::AddHTTPLogPostData(const char* data, int32_t length)
{
    CHTTPLogRequest* request = LastRequest();
    if (!request || !data || length <= 0)
        return;
    auto* grown = static_cast<char*>(tova_std_memory_realloc(request->fPostData, request->fPostLength + length + 1));
    if (!grown)
        return;
    tova_mem_copy(grown + request->fPostLength, data, length);
    request->fPostLength += length;
    grown[request->fPostLength] = 0;
    request->fPostData = grown;
}

void CHTTPLog::AddNote(int32_t kind, const char* tag, const char* attribute, const char* value)
{
    if (!fRecord)
        return;
    CHTTPLogNote note{kind, CopyText(tag, -1), CopyText(attribute, -1), CopyText(value, -1)};
    if (!note.fTag || !note.fAttribute || !note.fValue || !Grow(&fRecord->fNotes, fRecord->fNoteCount)) {
        FreeText(&note.fTag);
        FreeText(&note.fAttribute);
        FreeText(&note.fValue);
        return;
    }
    fRecord->fNotes[fRecord->fNoteCount++] = note;
}

void CHTTPLog::AddHTTPLogNote(const char* tag) { AddNote(kHTTPLogNote_Tag, tag, nullptr, nullptr); }
void CHTTPLog::AddHTTPLogNote(const char* tag, const char* attribute)
{
    AddNote(kHTTPLogNote_Attribute, tag, attribute, nullptr);
}
void CHTTPLog::AddHTTPLogNote(const char* tag, const char* attribute, const char* value)
{
    AddNote(kHTTPLogNote_Value, tag, attribute, value);
}

void CHTTPLog::AddHTTPLogLine(const char* line)
{
    if (!fRecord)
        return;
    char* copy = CopyText(line, -1);
    if (!copy || !Grow(&fRecord->fLines, fRecord->fLineCount)) {
        FreeText(&copy);
        return;
    }
    fRecord->fLines[fRecord->fLineCount++] = copy;
}

void CHTTPLog::AddHTTPLogErrorFlags(int32_t bits)
{
    if (fRecord)
        fRecord->fErrorFlags |= bits;
}

void CHTTPLog::SetHTTPLogLoadedSize(int32_t size)
{
    if (fRecord)
        fRecord->fLoadedSize = size;
}

void CHTTPLog::SetHTTPLogDataSize(int32_t size)
{
    if (fRecord)
        fRecord->fDataSize = size;
}

void CHTTPLog::DiscardHTTPLog()
{
    if (fRecord)
        fRecord->fDiscard = 1;
}

void CHTTPLog::EndHTTPLog(THTTPLogAddLogProc addLog, void* user)
{
    CHTTPLogRecord* record = fRecord;
    fRecord = nullptr;
    if (!record)
        return;
    if (!record->fDiscard) {
        char* text = FormatHTTPLog(record, LabelLanguage());
        if (text && !SSLLogModeIsOn() && addLog)
            addLog(user, Shown(record->fURL), text);
        if (text)
            tova_std_memory_free(text);
    }
    DeleteHTTPLogRecord(record);
}


// ---- The oldest handsets' response record --------------------------------------------------

namespace {

constexpr char kContentTypeName[] = "Content-Type";
constexpr char kHTMLType[] = "text/html";
constexpr int32_t kHTMLTypeLength = 9;

bool AppendBytes(char** text, int32_t* length, const char* data, int32_t more)
{
    auto* grown = static_cast<char*>(tova_std_memory_realloc(*text, *length + more + 1));
    if (!grown)
        return false;
    tova_mem_copy(grown + *length, data, more);
    *length += more;
    grown[*length] = 0;
    *text = grown;
    return true;
}

void DeleteResponseLogRecord(CResponseLogRecord* record)
{
    if (!record)
        return;
    FreeText(&record->fResponseText);
    FreeText(&record->fContentType);
    FreeText(&record->fBody);
    FreePairs(&record->fHeaders, &record->fHeaderCount);
    tova_std_memory_free(record);
}

// An HTML page that is not a redirection shows in the log by its headers alone.
bool StopsAtItsText(const CResponseLogRecord* record)
{
    const char* type = Shown(record->fContentType);
    return tova_strlen(type) >= kHTMLTypeLength && tova_ss_iequal_ss(type, kHTMLTypeLength, kHTMLType, kHTMLTypeLength) &&
           record->fStatusCode / 100 != 3;
}

}  // namespace

CResponseLog::~CResponseLog() { DropResponseLog(); }

void CResponseLog::SetReport(TResponseLogProc report, void* user)
{
    fReport = report;
    fUser = user;
}

void CResponseLog::SetResponseStatusCode(int32_t code)
{
    EndResponseLog();
    fRecord = static_cast<CResponseLogRecord*>(tova_std_memory_zeroalloc(int32_t(sizeof(CResponseLogRecord))));
    if (fRecord)
        fRecord->fStatusCode = code;
}

void CResponseLog::AddResponseHeader(const char* name, const char* value)
{
    if (!fRecord || fRecord->fStopped)
        return;
    name = Shown(name);
    const int32_t at = FindPair(fRecord->fHeaders, fRecord->fHeaderCount, name);
    if (at < 0) {
        if (!AppendPair(&fRecord->fHeaders, &fRecord->fHeaderCount, name, -1, Shown(value), -1))
            return;
    } else if (char* copy = CopyText(value, -1)) {
        FreeText(&fRecord->fHeaders[at].fValue);
        fRecord->fHeaders[at].fValue = copy;
    } else {
        return;
    }
    if (tova_ss_iequal_ss(name, tova_strlen(name), kContentTypeName, tova_strlen(kContentTypeName))) {
        if (char* copy = CopyText(value, -1)) {
            FreeText(&fRecord->fContentType);
            fRecord->fContentType = copy;
        }
    }
}

void CResponseLog::AddResponseText(const char* text, int32_t length)
{
    if (!fRecord || fRecord->fStopped || !text || length <= 0)
        return;
    if (StopsAtItsText(fRecord)) {
        fRecord->fStopped = true;
        return;
    }
    (void)AppendBytes(&fRecord->fResponseText, &fRecord->fResponseLength, text, length);
}

void CResponseLog::AddResponseBody(const char* data, int32_t length)
{
    if (!fRecord || fRecord->fStopped || !data || length <= 0)
        return;
    (void)AppendBytes(&fRecord->fBody, &fRecord->fBodyLength, data, length);
}

void CResponseLog::EndResponseLog()
{
    CResponseLogRecord* record = fRecord;
    fRecord = nullptr;
    if (!record)
        return;
    if (fReport) {
        TLogWriter text;
        text.Put("Status: ");
        text.Number(record->fStatusCode);
        text.Line();
        for (int32_t i = 0; i < record->fHeaderCount; ++i) {
            text.Put(record->fHeaders[i].fName);
            text.Put(": ");
            text.Line(record->fHeaders[i].fValue);
        }
        text.Line();
        text.Put(record->fResponseText, record->fResponseLength);
        text.Put(record->fBody, record->fBodyLength);
        if (!text.fFailed)
            fReport(fUser, Shown(text.fText), 1);
        if (text.fText)
            tova_std_memory_free(text.fText);
    }
    DeleteResponseLogRecord(record);
}

void CResponseLog::DropResponseLog()
{
    DeleteResponseLogRecord(fRecord);
    fRecord = nullptr;
}

}  // namespace tova2
