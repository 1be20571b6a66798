// Host layer: the communication log.
#include "application/win32/sk3atx/net/sk3atx_CommLog.h"
#include "application/win32/sk3atx/net/sk3atx_HeaderLines.h"

#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/texts/sk3atx_NetNames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "application/win32/sk3atx/texts/sk3atx_UITextTable.h"
#include "platform/sys/codepage.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr char kCRLF[] = "\r\n";

// ---- texts and arrays ------------------------------------------------------------------

bool LogText_SetBytes(TLogText* text, const char* bytes, int32_t length)
{
    if (length < 0)
        length = 0;
    auto* block = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!block)
        return false;
    if (length > 0)
        std::memcpy(block, bytes, static_cast<size_t>(length));
    block[length] = 0;
    LogText_Free(text);
    text->fText = block;
    text->fLength = length;
    return true;
}

bool LogText_Set(TLogText* text, const char* value)
{
    return LogText_SetBytes(text, value ? value : "", value ? static_cast<int32_t>(std::strlen(value)) : 0);
}

bool LogText_Append(TLogText* text, const char* bytes, int32_t length)
{
    if (length <= 0)
        return true;
    auto* block = static_cast<char*>(tova_std_memory_realloc(text->fText, text->fLength + length + 1));
    if (!block)
        return false;
    std::memcpy(block + text->fLength, bytes, static_cast<size_t>(length));
    text->fLength += length;
    block[text->fLength] = 0;
    text->fText = block;
    return true;
}

// One more zeroed item at the end; nil when there is no memory.
template <typename T>
T* Array_Append(T** items, int32_t* count, int32_t* capacity)
{
    if (*count == *capacity) {
        const int32_t grown = *capacity ? *capacity * 2 : 4;
        void* block = tova_std_memory_realloc(*items, grown * static_cast<int32_t>(sizeof(T)));
        if (!block)
            return nullptr;
        *items = static_cast<T*>(block);
        *capacity = grown;
    }
    T* item = &(*items)[(*count)++];
    std::memset(static_cast<void*>(item), 0, sizeof(T));
    return item;
}

void Pairs_Free(TLogPair** items, int32_t* count, int32_t* capacity)
{
    for (int32_t i = 0; i < *count; ++i) {
        LogText_Free(&(*items)[i].fName);
        LogText_Free(&(*items)[i].fValue);
    }
    if (*items)
        tova_std_memory_free(*items);
    *items = nullptr;
    *count = *capacity = 0;
}

bool AppendPair(TLogPair** items, int32_t* count, int32_t* capacity, const char* name, int32_t nameLength,
                const char* value, int32_t valueLength)
{
    TLogPair* pair = Array_Append(items, count, capacity);
    if (!pair)
        return false;
    if (!LogText_SetBytes(&pair->fName, name, nameLength) || !LogText_SetBytes(&pair->fValue, value, valueLength)) {
        LogText_Free(&pair->fName);
        LogText_Free(&pair->fValue);
        --*count;
        return false;
    }
    return true;
}

// A hash that agrees with NetName_Same: A-Z folded, a double-byte
// character taken whole.
uint32_t NameHash(const char* name)
{
    const auto* p = reinterpret_cast<const uint8_t*>(name);
    uint32_t hash = 2166136261u;
    while (*p) {
        if (p[1] && plat::IsShiftJisPair(p[0], p[1])) {
            hash = (hash ^ p[0]) * 16777619u;
            hash = (hash ^ p[1]) * 16777619u;
            p += 2;
            continue;
        }
        hash = (hash ^ NetName_Fold(*p)) * 16777619u;
        ++p;
    }
    return hash;
}

bool SameNameIgnoringCasePrefix(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (*text == 0 || NetName_Fold(static_cast<uint8_t>(*text)) != NetName_Fold(static_cast<uint8_t>(*prefix)))
            return false;
    return true;
}

CPageLogRequest* CurrentRequest(CPageLog* log)
{
    return log && log->fRequestCount > 0 ? &log->fRequests[log->fRequestCount - 1] : nullptr;
}

void SetResponseHeader(CPageLogRequest* request, const char* name, const char* value);
// The status line and every header line of a received header.
void ReadResponseHeader(CPageLogRequest* request, const char* header, int32_t length);

void Request_Free(CPageLogRequest* request)
{
    if (request->fHeaderSlots)
        tova_std_memory_free(request->fHeaderSlots);
    request->fHeaderSlots = nullptr;
    request->fHeaderSlotCount = 0;
    LogText_Free(&request->fURL);
    LogText_Free(&request->fBody);
    Pairs_Free(&request->fHeaders, &request->fHeaderCount, &request->fHeaderCapacity);
    Pairs_Free(&request->fParameters, &request->fParameterCount, &request->fParameterCapacity);
}

// ---- the text being formatted ------------------------------------------------------------

struct TLogWriter {
    TLogText fText;
    int32_t fCapacity;  // bytes of fText's block, its terminator included
    bool fFailed;
    bool fFixed;  // fText is the caller's buffer, which never grows
};

// The block grows by halves, so that a long log is not copied at every line.
void Put(TLogWriter* w, const char* bytes, int32_t length)
{
    if (w->fFailed || length <= 0)
        return;
    const int32_t needed = w->fText.fLength + length + 1;
    if (needed > w->fCapacity) {
        if (w->fFixed) {
            w->fFailed = true;
            return;
        }
        const int32_t grown = needed + needed / 2 + 256;
        auto* block = static_cast<char*>(tova_std_memory_realloc(w->fText.fText, grown));
        if (!block) {
            w->fFailed = true;
            return;
        }
        w->fText.fText = block;
        w->fCapacity = grown;
    }
    std::memcpy(w->fText.fText + w->fText.fLength, bytes, static_cast<size_t>(length));
    w->fText.fLength += length;
    w->fText.fText[w->fText.fLength] = 0;
}
void Put(TLogWriter* w, const char* text) { Put(w, text, static_cast<int32_t>(std::strlen(text))); }
void PutNumber(TLogWriter* w, int32_t n)
{
    char digits[16];
    const int length = std::snprintf(digits, sizeof digits, "%d", n);
    Put(w, digits, length);
}
void EndLine(TLogWriter* w) { Put(w, kCRLF, 2); }
void PutRule(TLogWriter* w, char c)
{
    char rule[60];
    std::memset(rule, c, sizeof rule);
    Put(w, rule, sizeof rule);
    EndLine(w);
}

// A format text of the table with each "%s" replaced by the next argument;
// the texts come from the page, so they are never used as formats.
void PutFilled(TLogWriter* w, const char* format, const char* const* arguments, int32_t count)
{
    int32_t used = 0;
    const char* p = format;
    while (*p) {
        if (p[0] == '%' && p[1] == 's') {
            Put(w, used < count && arguments[used] ? arguments[used] : "");
            ++used;
            p += 2;
            continue;
        }
        const char* run = p;
        while (*p && !(p[0] == '%' && p[1] == 's'))
            ++p;
        Put(w, run, static_cast<int32_t>(p - run));
    }
}

void PutLabel(TLogWriter* w, int32_t language, const char* label)
{
    Put(w, label);
    Put(w, CommLog_Text(language, 0));
    Put(w, " ");
}

const TLogPair* FindPair(const TLogPair* pairs, int32_t count, const char* name)
{
    for (int32_t i = 0; i < count; ++i)
        if (NetName_Same(LogText_Get(&pairs[i].fName), name))
            return &pairs[i];
    return nullptr;
}

void FormatRequest(TLogWriter* w, CPageLog* log, int32_t language, const CPageLogRequest* request)
{
    PutLabel(w, language, CommLog_Text(language, 7));
    Put(w, LogText_Get(&request->fURL));
    EndLine(w);
    if (request->fParameterCount > 0) {
        Put(w, CommLog_Text(language, 8));
        EndLine(w);
        for (int32_t i = 0; i < request->fParameterCount; ++i) {
            Put(w, "  [");
            Put(w, LogText_Get(&request->fParameters[i].fName));
            Put(w, "=");
            Put(w, LogText_Get(&request->fParameters[i].fValue));
            Put(w, "]");
            EndLine(w);
        }
    }
    PutLabel(w, language, "Status code");
    PutNumber(w, request->fStatus);
    EndLine(w);

    const TLogPair* type = FindPair(request->fHeaders, request->fHeaderCount, "Content-Type");
    const TLogPair* length = FindPair(request->fHeaders, request->fHeaderCount, "Content-Length");
    const TLogPair* pdtf = FindPair(request->fHeaders, request->fHeaderCount, "X-Tvx-Pdtf");
    PutLabel(w, language, "Content-Type");
    if (type)
        Put(w, LogText_Get(&type->fValue));
    EndLine(w);
    PutLabel(w, language, "Content-Length");
    Put(w, length && length->fValue.fLength > 0 ? LogText_Get(&length->fValue) : "-");
    EndLine(w);
    if (pdtf) {
        PutLabel(w, language, "X-Tvx-Pdtf");
        Put(w, LogText_Get(&pdtf->fValue));
        EndLine(w);
    }
    if (!log->fSimple) {
        for (int32_t i = 0; i < request->fHeaderCount; ++i) {
            const TLogPair* pair = &request->fHeaders[i];
            if (pair == type || pair == length || pair == pdtf)
                continue;
            if (pair->fValue.fLength == 0) {
                Put(w, LogText_Get(&pair->fName));
            } else {
                PutLabel(w, language, LogText_Get(&pair->fName));
                Put(w, LogText_Get(&pair->fValue));
            }
            EndLine(w);
        }
    }
    Put(w, "--- --- ---");
    EndLine(w);
}

void FormatCheck(TLogWriter* w, int32_t language, const CPageLogCheck* check)
{
    const char* tag = LogText_Get(&check->fTag);
    const char* attribute = LogText_Get(&check->fAttribute);
    const char* value = LogText_Get(&check->fValue);
    switch (check->fKind) {
    case kPageLogCheck_UnknownTag: {
        const char* arguments[] = {tag};
        PutFilled(w, CommLog_Text(language, 16), arguments, 1);
        break;
    }
    case kPageLogCheck_UnknownAttribute: {
        const char* arguments[] = {attribute, tag};
        PutFilled(w, CommLog_Text(language, 17), arguments, 2);
        break;
    }
    case kPageLogCheck_BadAttributeValue: {
        const char* english[] = {value, attribute, tag};
        const char* japanese[] = {tag, attribute, value};
        PutFilled(w, CommLog_Text(language, 18), language == 0 ? japanese : english, 3);
        break;
    }
    case kPageLogCheck_ImageProtection: Put(w, CommLog_Text(language, 160)); break;
    case kPageLogCheck_TextProtection: Put(w, CommLog_Text(language, 161)); break;
    case kPageLogCheck_QVGA: Put(w, CommLog_Text(language, 181)); break;
    case kPageLogCheck_VGA: Put(w, CommLog_Text(language, 182)); break;
    default: return;
    }
    EndLine(w);
}

TCommLogHooks& Hooks() { return NetArea().fLogHooks; }

CPageLog* PeerLog(void* window)
{
    if (!window || !Hooks().fPaneLogOf)
        return nullptr;
    CPageLog** slot = Hooks().fPaneLogOf(window);
    return slot ? *slot : nullptr;
}

// A copy of a slice in a block of the tank; nil when absent or out of memory.
char* CopySlice(const TTextSlice* slice)
{
    if (!slice || !slice->s || slice->len < 0)
        return nullptr;
    auto* block = static_cast<char*>(tova_std_memory_alloc(slice->len + 1));
    if (!block)
        return nullptr;
    std::memcpy(block, slice->s, static_cast<size_t>(slice->len));
    block[slice->len] = 0;
    return block;
}

}  // namespace

void LogText_Free(TLogText* text)
{
    if (text->fText)
        tova_std_memory_free(text->fText);
    text->fText = nullptr;
    text->fLength = 0;
}

const char* CommLog_Text(int32_t language, int32_t n)
{
    for (const TUITextEntry& entry : kUITexts)
        if (entry.fNumber == n)
            return language == 0 ? entry.fJapanese : entry.fEnglish;
    return "";
}

// ---- CPageLog -----------------------------------------------------------------------------

CPageLog* CPageLog_Create(const char* url, const char* simulateMode, int32_t full)
{
    auto* log = static_cast<CPageLog*>(tova_std_memory_zeroalloc(sizeof(CPageLog)));
    if (!log)
        return nullptr;
    log->fSimple = full ? 0 : 1;
    if (!LogText_Set(&log->fURL, url) || !LogText_Set(&log->fSimulateMode, simulateMode)) {
        CPageLog_Delete(log);
        return nullptr;
    }
    return log;
}

bool CPageLog_SetURL(CPageLog* log, const char* url)
{
    TLogText name = {nullptr, 0};
    if (!log || !LogText_Set(&name, url ? url : ""))
        return false;
    LogText_Free(&log->fURL);
    log->fURL = name;
    return true;
}

void CPageLog_Delete(CPageLog* log)
{
    if (!log)
        return;
    LogText_Free(&log->fURL);
    LogText_Free(&log->fSimulateMode);
    for (int32_t i = 0; i < log->fRequestCount; ++i)
        Request_Free(&log->fRequests[i]);
    for (int32_t i = 0; i < log->fCheckCount; ++i) {
        LogText_Free(&log->fChecks[i].fTag);
        LogText_Free(&log->fChecks[i].fAttribute);
        LogText_Free(&log->fChecks[i].fValue);
    }
    for (int32_t i = 0; i < log->fLineCount; ++i)
        LogText_Free(&log->fLines[i]);
    void* const blocks[] = {log->fRequests, log->fChecks, log->fLines};
    for (void* block : blocks)
        if (block)
            tova_std_memory_free(block);
    tova_std_memory_free(log);
}

bool CPageLog_AddRequest(CPageLog* log)
{
    return log && Array_Append(&log->fRequests, &log->fRequestCount, &log->fRequestCapacity) != nullptr;
}

void CPageLog_SetRequestURL(CPageLog* log, const char* url, int32_t length)
{
    if (CPageLogRequest* request = CurrentRequest(log))
        (void)LogText_SetBytes(&request->fURL, url, url ? length : 0);
}

void CPageLog_SetRequestStatus(CPageLog* log, int32_t status)
{
    if (CPageLogRequest* request = CurrentRequest(log))
        request->fStatus = status;
}

void CPageLog_SetResponseHeader(CPageLog* log, const char* name, const char* value)
{
    if (CPageLogRequest* request = CurrentRequest(log))
        SetResponseHeader(request, name, value);
}

namespace {

// The slot of the name in the request's table: the one holding its header,
// or the free one where it would go.
int32_t* HeaderSlot(CPageLogRequest* request, const char* name)
{
    const uint32_t mask = static_cast<uint32_t>(request->fHeaderSlotCount - 1);
    for (uint32_t at = NameHash(name) & mask;; at = (at + 1) & mask) {
        int32_t* slot = &request->fHeaderSlots[at];
        if (*slot == 0 || NetName_Same(LogText_Get(&request->fHeaders[*slot - 1].fName), name))
            return slot;
    }
}

// Room in the table for one more name, kept at most half full; false when
// there is no memory.
bool ReserveHeaderSlot(CPageLogRequest* request)
{
    if ((request->fHeaderCount + 1) * 2 <= request->fHeaderSlotCount)
        return true;
    const int32_t count = request->fHeaderSlotCount ? request->fHeaderSlotCount * 2 : 16;
    auto* slots = static_cast<int32_t*>(tova_std_memory_zeroalloc(count * static_cast<int32_t>(sizeof(int32_t))));
    if (!slots)
        return false;
    if (request->fHeaderSlots)
        tova_std_memory_free(request->fHeaderSlots);
    request->fHeaderSlots = slots;
    request->fHeaderSlotCount = count;
    for (int32_t i = 0; i < request->fHeaderCount; ++i)
        *HeaderSlot(request, LogText_Get(&request->fHeaders[i].fName)) = i + 1;
    return true;
}

void SetResponseHeader(CPageLogRequest* request, const char* name, const char* value)
{
    if (!ReserveHeaderSlot(request))
        return;
    int32_t* slot = HeaderSlot(request, name);
    if (*slot != 0) {
        (void)LogText_Set(&request->fHeaders[*slot - 1].fValue, value);
        return;
    }
    if (AppendPair(&request->fHeaders, &request->fHeaderCount, &request->fHeaderCapacity, name,
                   static_cast<int32_t>(std::strlen(name)), value, static_cast<int32_t>(std::strlen(value))))
        *slot = request->fHeaderCount;
}

}  // namespace

void CPageLog_AddPostData(CPageLog* log, const char* data, int32_t length)
{
    CPageLogRequest* request = CurrentRequest(log);
    if (!request || !data || length <= 0)
        return;
    if (!request->fBody.fText)
        (void)LogText_SetBytes(&request->fBody, data, length);
    else
        (void)LogText_Append(&request->fBody, data, length);
}

void CPageLog_AddCheck(CPageLog* log, int32_t kind, const char* tag, const char* attribute, const char* value)
{
    if (!log)
        return;
    CPageLogCheck* check = Array_Append(&log->fChecks, &log->fCheckCount, &log->fCheckCapacity);
    if (!check)
        return;
    check->fKind = kind;
    if (!LogText_Set(&check->fTag, tag) || !LogText_Set(&check->fAttribute, attribute) ||
        !LogText_Set(&check->fValue, value)) {
        LogText_Free(&check->fTag);
        LogText_Free(&check->fAttribute);
        LogText_Free(&check->fValue);
        --log->fCheckCount;
    }
}

void CPageLog_AddLine(CPageLog* log, const char* text)
{
    if (!log)
        return;
    TLogText* line = Array_Append(&log->fLines, &log->fLineCount, &log->fLineCapacity);
    if (line && !LogText_Set(line, text))
        --log->fLineCount;
}

void CPageLog_ReadResponseHeader(CPageLog* log, const char* header, int32_t length)
{
    if (CPageLogRequest* request = CurrentRequest(log))
        ReadResponseHeader(request, header, length);
}

void CPageLog_AnswerRequest(CPageLog* log, const char* url, int32_t urlLength, const char* header, int32_t length)
{
    if (!log || !url)
        return;
    // The latest request for the URL that has no answer yet: several may be
    // on their way at once, and their answers need not come in their order.
    CPageLogRequest* request = nullptr;
    for (int32_t i = log->fRequestCount - 1; i >= 0 && !request; --i) {
        CPageLogRequest* candidate = &log->fRequests[i];
        if (candidate->fStatus == 0 && candidate->fURL.fLength == urlLength &&
            std::memcmp(LogText_Get(&candidate->fURL), url, static_cast<size_t>(urlLength)) == 0)
            request = candidate;
    }
    if (!request) {
        if (!CPageLog_AddRequest(log))
            return;
        CPageLog_SetRequestURL(log, url, urlLength);
        request = CurrentRequest(log);
    }
    ReadResponseHeader(request, header, length);
}

namespace {

void ReadResponseHeader(CPageLogRequest* request, const char* header, int32_t length)
{
    HeaderLines_ForEach(header, length, [request](const char* line, int32_t lineLength) {
        TLogText copy = {nullptr, 0};
        if (!LogText_SetBytes(&copy, line, lineLength))
            return false;
        char* text = copy.fText;
        if (lineLength >= 5 && SameNameIgnoringCasePrefix(text, "HTTP/")) {
            // The code is the three characters after the first space as a whole: "2x0" or a
            // code cut short is no number, so the log shows 0 rather than a piece of it.
            int32_t status = 0;
            if (const char* space = std::strchr(text, ' ')) {
                for (int k = 1; k <= 3; ++k) {
                    if (space[k] < '0' || space[k] > '9') {
                        status = 0;
                        break;
                    }
                    status = status * 10 + (space[k] - '0');
                }
            }
            request->fStatus = status;
        } else {
            const char* value = "";
            if (char* colon = std::strchr(text, ':')) {
                *colon = 0;
                value = colon + 1;
                if (*value == ' ')
                    ++value;
            }
            SetResponseHeader(request, text, value);
        }
        LogText_Free(&copy);
        return true;
    });
}

}  // namespace

bool CPageLog_SplitParameters(CPageLogRequest* request)
{
    Pairs_Free(&request->fParameters, &request->fParameterCount, &request->fParameterCapacity);
    const char* body = request->fBody.fText;
    const int32_t length = request->fBody.fLength;
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        while (i < length && body[i] != '&')
            ++i;
        const int32_t end = i;
        ++i;
        if (end == start)
            continue;
        int32_t equals = start;
        while (equals < end && body[equals] != '=')
            ++equals;
        const bool hasValue = equals < end;
        if (!AppendPair(&request->fParameters, &request->fParameterCount, &request->fParameterCapacity, body + start,
                        equals - start, hasValue ? body + equals + 1 : "", hasValue ? end - equals - 1 : 0))
            return false;
    }
    return true;
}

namespace {

// The check's end, the errors, the loaded size and the closing rule.
void PutOutcome(TLogWriter* w, const CPageLog* log, int32_t language)
{
    Put(w, CommLog_Text(language, 15));
    EndLine(w);
    if (log->fErrors == 0) {
        Put(w, CommLog_Text(language, 19));
        EndLine(w);
    } else {
        constexpr int32_t kBits[] = {kPageLogError_HTML, kPageLogError_XML, kPageLogError_ContentLoad};
        for (int32_t k = 0; k < 3; ++k) {
            if (log->fErrors & kBits[k]) {
                Put(w, CommLog_Text(language, 11 + k));
                EndLine(w);
            }
        }
    }
    Put(w, CommLog_Text(language, 20));
    Put(w, " ");
    PutNumber(w, log->fLoadedSize);
    EndLine(w);
    Put(w, CommLog_Text(language, 21));
    EndLine(w);
    PutRule(w, '=');
}

}  // namespace

bool CPageLog_FormatOutcome(const CPageLog* log, int32_t language, char* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return false;
    out[0] = 0;
    TLogWriter writer = {{out, 0}, capacity, false, true};
    TLogWriter* w = &writer;
    PutRule(w, '=');
    PutLabel(w, language, CommLog_Text(language, 7));
    // What the outcome needs is kept free of a long URL, which is cut to fit.
    constexpr int32_t kOutcomeRoom = 300;
    const char* url = LogText_Get(&log->fURL);
    const int32_t room = capacity - w->fText.fLength - 2 - kOutcomeRoom;
    Put(w, url, std::min(static_cast<int32_t>(std::strlen(url)), std::max(room, 0)));
    EndLine(w);
    PutOutcome(w, log, language);
    if (w->fFailed)
        out[0] = 0;
    return !w->fFailed;
}

bool CPageLog_Format(CPageLog* log, int32_t language, TLogText* out)
{
    out->fText = nullptr;
    out->fLength = 0;
    TLogWriter writer = {{nullptr, 0}, 0, false, false};
    TLogWriter* w = &writer;
    for (int32_t i = 0; i < log->fRequestCount; ++i)
        if (!CPageLog_SplitParameters(&log->fRequests[i]))
            w->fFailed = true;

    PutRule(w, '=');
    PutLabel(w, language, CommLog_Text(language, 7));
    Put(w, LogText_Get(&log->fURL));
    EndLine(w);
    Put(w, CommLog_Text(language, 5));
    Put(w, " ");
    Put(w, LogText_Get(&log->fSimulateMode));
    EndLine(w);
    Put(w, CommLog_Text(language, 6));
    Put(w, " ");
    Put(w, CommLog_Text(language, log->fSimple ? 9 : 10));
    EndLine(w);
    PutRule(w, '-');
    if (std::strncmp(LogText_Get(&log->fURL), "http", 4) != 0) {
        PutLabel(w, language, CommLog_Text(language, 7));
        Put(w, LogText_Get(&log->fURL));
        EndLine(w);
        PutLabel(w, language, "Data size");
        PutNumber(w, log->fDataSize);
    } else {
        for (int32_t i = 0; i < log->fRequestCount; ++i)
            FormatRequest(w, log, language, &log->fRequests[i]);
        PutLabel(w, language, "Data size");
        PutNumber(w, log->fDataSize);
        EndLine(w);
        EndLine(w);
    }
    // For a page from elsewhere this ends the "Data size" line.
    EndLine(w);
    Put(w, CommLog_Text(language, 14));
    EndLine(w);
    for (int32_t i = 0; i < log->fCheckCount; ++i)
        FormatCheck(w, language, &log->fChecks[i]);
    PutOutcome(w, log, language);
    for (int32_t i = 0; i < log->fLineCount; ++i) {
        Put(w, LogText_Get(&log->fLines[i]));
        EndLine(w);
    }
    EndLine(w);
    EndLine(w);
    EndLine(w);
    if (w->fFailed) {
        LogText_Free(&w->fText);
        return false;
    }
    *out = w->fText;
    return true;
}

// ---- Pane slot --------------------------------------------------------------------------

void PaneLog_Begin(CPageLog** slot, const char* url, const char* simulateMode, int32_t full)
{
    CPageLog_Delete(*slot);
    *slot = CPageLog_Create(url, simulateMode, full);
}

void PaneLog_End(CPageLog** slot, int32_t language, bool suppress, TPaneLogAddLogProc addLog)
{
    CPageLog* log = *slot;
    if (!log)
        return;
    *slot = nullptr;
    if (!log->fCancelled) {
        TLogText text = {nullptr, 0};
        if (CPageLog_Format(log, language, &text)) {
            if (!suppress && addLog)
                addLog(LogText_Get(&log->fURL), LogText_Get(&text));
        } else if (!suppress && addLog) {
            // A page that filled the handset's memory leaves none for its whole
            // log; the host still hears how the load ended.
            char outcome[1024];
            if (CPageLog_FormatOutcome(log, language, outcome, sizeof outcome))
                addLog(LogText_Get(&log->fURL), outcome);
        }
        LogText_Free(&text);
    }
    CPageLog_Delete(log);
}

void PaneLog_Cancel(CPageLog** slot)
{
    if (*slot)
        (*slot)->fCancelled = 1;
}

// ---- Peers ------------------------------------------------------------------------------

void CommLog_SetHooks(const TCommLogHooks* hooks) { Hooks() = hooks ? *hooks : TCommLogHooks{nullptr, nullptr}; }

void LogPeer_NotifyRequest(void* window, const void*, int32_t, const char* url, int32_t length)
{
    CPageLog* log = PeerLog(window);
    if (log && CPageLog_AddRequest(log))
        CPageLog_SetRequestURL(log, url, length);
}

void tovaNXHTMLLogNotifyHTTPAddPostDataPeer(void* window, const char* data, int32_t length)
{
    CPageLog_AddPostData(PeerLog(window), data, length);
}

void tovaNXHTMLLogNotifyHTTPResponseHeaderPeer(void* window, const char* header, int32_t length)
{
    CPageLog_ReadResponseHeader(PeerLog(window), header, length);
}

void BREK2HTMLDebugDumpPeer(void* window, int32_t type, const TTextSlice* tag, const TTextSlice* attribute,
                            const TTextSlice* value)
{
    CPageLog* log = PeerLog(window);
    if (!log)
        return;
    int32_t kind = -1;
    bool coordinate = false;
    switch (type) {
    case 0: case 1: case 2: kind = type; break;
    case 4: case 5: kind = type - 1; coordinate = true; break;
    case 6: case 7: kind = type - 1; coordinate = true; break;
    default: return;
    }
    char* texts[3] = {CopySlice(tag), CopySlice(attribute), CopySlice(value)};
    CPageLog_AddCheck(log, kind, texts[0], texts[1], texts[2]);
    for (char* text : texts)
        if (text)
            tova_std_memory_free(text);
    if (coordinate && Hooks().fNotifyBrowserCoordinate)
        Hooks().fNotifyBrowserCoordinate(0, 0, type);
}
