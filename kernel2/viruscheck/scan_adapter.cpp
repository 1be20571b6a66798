/*
 * Turns calls on contexts, checkers and logs into scans by the pattern library and keeps what they
 * find. A scan hands the library a borrowed byte range through two read callbacks; a result with
 * hits becomes an entry of the checker's list and its highest level the return value, while an
 * empty result is freed at once. ScanAdapter_NewLog then moves that list into a log record of its
 * own. The context links the checkers and logs, deletion first looks for the record there, and
 * ScanAdapter_Close frees whatever is still linked, so no checker or log may be used after it.
 */
#include "scan_adapter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"

namespace tova2 {

namespace {

constexpr int32_t kGeneric = -1;
constexpr int32_t kNoMemory = -6;
// What a log's length reports: its raw data's count, first entry and context.
constexpr int32_t kLogRawLength = 12;

// The texts are written here in UTF-8 and reach the debugger in the
// system's code page, as the handset's traces do.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...)
{
    // One static buffer serves all calls. vsnprintf cuts a text at 255 bytes and ends it with a
    // null, and if the conversion yields nothing the UTF-8 bytes go out unconverted.
    static char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    const auto text = plat::Utf8ToAnsi(buffer);
    plat::DebugOutput(text ? std::string_view(*text) : std::string_view(buffer));
}

template <typename T>
T* Alloc()
{
    return static_cast<T*>(ScanLib_Alloc(sizeof(T)));
}

// Stores the library's code in the context and maps it to the adapter's.
int32_t LibraryFailure(ScanAdapterContext* context, const char* call)
{
    context->fLastError = ScanLib_LastError(context->fLibrary);
    Trace("%s error 0x%08X\n", call, unsigned(context->fLastError));
    // The top byte picks the class: 0x02000007 masks to 0x02000000 and gives -11, while 0x03000007
    // gives -1. The full code stays readable in fLastError.
    return (context->fLastError & 0xFF000000u) == 0x02000000u ? SCANADAPTER_E_LIBRARY : kGeneric;
}

// ScanLib_ScanData sets fFree, which frees the hits but not the record, so the record is freed
// here after it. A result that was not scanned has a null fFree and no hits.
void FreeResult(ScanLibResult* result)
{
    if (!result)
        return;
    if (result->fFree)
        result->fFree(result);
    ScanLib_Free(result);
}

// Leaves an empty list with its fContext intact, so the checker can go on collecting into it. fURL
// is null for data scans, which ScanLib_Free accepts.
void FreeLogList(ScanAdapterLogList* list)
{
    for (ScanAdapterLogEntry* entry = list->fFirst; entry;) {
        ScanAdapterLogEntry* next = entry->fNext;
        FreeResult(entry->fResult);
        ScanLib_Free(entry->fURL);
        ScanLib_Free(entry);
        entry = next;
    }
    list->fCount = 0;
    list->fFirst = nullptr;
}

void AppendLogEntry(ScanAdapterLogList* list, ScanAdapterLogEntry* entry)
{
    // Walks the links themselves, not the entries, so an empty list needs no case of its own. The
    // new entry's fNext must be null, as it ends the list.
    ScanAdapterLogEntry** tail = &list->fFirst;
    while (*tail)
        tail = &(*tail)->fNext;
    *tail = entry;
    ++list->fCount;
}

// A checker of a context's list; the trace tells which test failed.
bool IsListed(const ScanAdapterChecker* checker)
{
    const ScanAdapterContext* context = checker->fContext;
    if (!context || context->fCheckerCount == 0) {
        Trace("チェッカーリストが無い\n");
        return false;
    }
    if (!context->fFirstChecker) {
        Trace("チェッカーが無い\n");
        return false;
    }
    for (const ScanAdapterChecker* c = context->fFirstChecker; c; c = c->fNext)
        if (c == checker)
            return true;
    Trace("チェッカーが見付からない\n");
    return false;
}

bool IsListedLog(const ScanAdapterLog* log, const char* missing)
{
    const ScanAdapterContext* context = log->fList.fContext;
    if (!context || context->fLogCount == 0) {
        Trace("ログ情報リストが無い\n");
        return false;
    }
    if (!context->fFirstLog) {
        Trace("%s", missing);
        return false;
    }
    for (const ScanAdapterLog* l = context->fFirstLog; l; l = l->fNext)
        if (l == log)
            return true;
    Trace("ログが見付からない\n");
    return false;
}

void FreeChecker(ScanAdapterChecker* checker)
{
    ScanLib_ScanClose(checker->fScan);
    FreeLogList(&checker->fLog);
    ScanLib_Free(checker);
}

void UnlinkChecker(ScanAdapterChecker* checker)
{
    // Each neighbour's link, or the context's end pointer where there is no neighbour, is set past
    // the record. For a sole checker both end pointers become null.
    ScanAdapterContext* context = checker->fContext;
    (checker->fPrev ? checker->fPrev->fNext : context->fFirstChecker) = checker->fNext;
    (checker->fNext ? checker->fNext->fPrev : context->fLastChecker) = checker->fPrev;
    --context->fCheckerCount;
}

void UnlinkLog(ScanAdapterLog* log)
{
    ScanAdapterContext* context = log->fList.fContext;
    (log->fPrev ? log->fPrev->fNext : context->fFirstLog) = log->fNext;
    (log->fNext ? log->fNext->fPrev : context->fLastLog) = log->fPrev;
    --context->fLogCount;
}

struct Source {
    const uint8_t* fData;
    uint32_t fLength;
};

int32_t SourceSize(void* user) { return int32_t(static_cast<Source*>(user)->fLength); }

int32_t SourceRead(void* user, uint32_t offset, void* buffer, uint32_t length)
{
    const Source* source = static_cast<Source*>(user);
    if (offset >= source->fLength)
        return 0;
    // The offset is below the length here, so the subtraction cannot wrap. With 10 bytes, a read
    // of 4 at offset 8 gives 2.
    const uint32_t n = length < source->fLength - offset ? length : source->fLength - offset;
    std::memcpy(buffer, source->fData + offset, n);
    return int32_t(n);
}

int32_t Level(const ScanLibResult* result)
{
    int32_t level = 0;
    for (const ScanLibHit* hit = result->fFirst; hit; hit = hit->fNext)
        if (ScanAdapter_HitLevel(hit) > level)
            level = ScanAdapter_HitLevel(hit);
    return level;
}

// Scans the bytes as data of the kind: 0 with the result object, or the
// adapter's failure code (the result object then freed).
int32_t Scan(ScanAdapterChecker* checker, uint32_t kind, const uint8_t* bytes, uint32_t length,
             ScanLibResult* result)
{
    Source source{bytes, length};
    const ScanLibDataDesc desc{1, kind, &source, SourceSize, SourceRead, nullptr};
    if (ScanLib_ScanData(checker->fScan, &desc, result) != 0) {
        const int32_t code = LibraryFailure(checker->fContext, "ScanLib_ScanData");
        FreeResult(result);
        return code;
    }
    return 0;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The character must have passed IsHex. Setting bit 0x20 folds capitals: 'B' becomes 'b' and gives
// 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace

int32_t ScanAdapter_HitLevel(const ScanLibHit* hit)
{
    // Severities 0 to 4 give 1 to 5 and 5 stays 5, so 4 and 5 share a level. A value of 0x0300 has
    // severity 3 and gives 4. As no hit counts 0, a level of 0 is left to mean no detection.
    const auto s = int32_t((hit->fValueB >> 8) & 0xFF);
    return s < 5 ? s + 1 : s;
}

uint32_t ScanAdapter_DecodeURL(const char* text, uint32_t length, char* out)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (text[i] == '+') {
            out[n++] = ' ';
        } else if (text[i] == '%') {
            // "ab%4" thus decodes to "ab".
            if (length - i - 1 < 2)
                break;
            // Digits are read up to the first that is not hex, but both characters are used up:
            // "%41" gives 0x41, "%4G" gives 0x04 and "%zz" a zero byte. As the output can hold
            // zeros, its length is returned and not left to a terminator.
            int value = 0;
            for (uint32_t k = i + 1; k < i + 3 && IsHex(text[k]); ++k)
                value = value * 16 + HexValue(text[k]);
            out[n++] = char(value);
            i += 2;
        } else {
            out[n++] = text[i];
        }
    }
    return n;
}

int32_t ScanAdapter_Open(ScanAdapterContext** out_context)
{
    *out_context = nullptr;
    auto* context = Alloc<ScanAdapterContext>();
    if (!context) {
        Trace("ファクトリー生成失敗\n");
        return kNoMemory;
    }
    std::memset(context, 0, sizeof *context);
    context->fLibrary = ScanLib_Open();
    if (!context->fLibrary) {
        Trace("ScanLib_Open error\n");
        ScanLib_Free(context);
        return SCANADAPTER_E_LIBRARY;
    }
    *out_context = context;
    return 0;
}

void ScanAdapter_Close(ScanAdapterContext* context)
{
    if (!context) {
        Trace("未処理\n\n");
        return;
    }
    // Checkers go before the library because their scan handles point to its record; the next link
    // is read before each record is freed.
    for (ScanAdapterChecker* c = context->fFirstChecker; c;) {
        ScanAdapterChecker* next = c->fNext;
        FreeChecker(c);
        c = next;
    }
    for (ScanAdapterLog* l = context->fFirstLog; l;) {
        ScanAdapterLog* next = l->fNext;
        FreeLogList(&l->fList);
        ScanLib_Free(l);
        l = next;
    }
    ScanLib_Close(context->fLibrary);
    ScanLib_Free(context);
}

int32_t ScanAdapter_NewChecker(ScanAdapterContext* context, ScanAdapterChecker** out_checker)
{
    if (!context || !out_checker) {
        Trace("未処理\n");
        return kGeneric;
    }
    *out_checker = nullptr;
    auto* checker = Alloc<ScanAdapterChecker>();
    if (!checker) {
        Trace("チェッカー生成失敗\n");
        return kNoMemory;
    }
    // Leaves fScanFlag false, so until ScanAdapter_SetType names a scanned type,
    // ScanAdapter_ScanData passes data through unscanned.
    std::memset(checker, 0, sizeof *checker);
    checker->fContext = context;
    // ScanAdapter_NewLog copies the list with this pointer, and IsListedLog later finds a log's
    // context by it.
    checker->fLog.fContext = context;
    checker->fScan = ScanLib_ScanOpen(context->fLibrary);
    if (!checker->fScan) {
        const int32_t code = LibraryFailure(context, "ScanLib_ScanOpen");
        ScanLib_Free(checker);
        return code;
    }
    checker->fPrev = context->fLastChecker;
    (context->fLastChecker ? context->fLastChecker->fNext : context->fFirstChecker) = checker;
    context->fLastChecker = checker;
    ++context->fCheckerCount;
    *out_checker = checker;
    return 0;
}

void ScanAdapter_DeleteChecker(ScanAdapterChecker* checker)
{
    if (!checker) {
        Trace("未処理\n");
        return;
    }
    if (!IsListed(checker))
        return;
    UnlinkChecker(checker);
    FreeChecker(checker);
}

void ScanAdapter_SetType(ScanAdapterChecker* checker, int32_t type_id)
{
    if (!checker)
        return;
    switch (type_id) {
    case 0: case 6: case 7: case 8: case 9: case 11:
        checker->fScanFlag = true;
        break;
    default:
        checker->fScanFlag = false;
        break;
    }
}

int32_t ScanAdapter_ScanData(ScanAdapterChecker* checker, const void* bytes, int32_t length, bool,
                             int32_t* out_clean_length)
{
    // The bool argument has no name and is not read: each call scans its bytes as a whole document
    // on its own.
    if (!checker || !bytes || !out_clean_length || length < 0) {
        Trace("未処理\n");
        return kGeneric;
    }
    if (!IsListed(checker))
        return kGeneric;
    auto* result = Alloc<ScanLibResult>();
    if (!result) {
        Trace("Result生成失敗\n");
        return kNoMemory;
    }
    *result = {0, nullptr, nullptr};
    // Data of other types passes in full: the clean length is the whole length and the result 0,
    // as after a scan with no hits. The record holds no hits yet, so freeing the block suffices.
    if (!checker->fScanFlag) {
        Trace("MIMEタイプが設定されていない\n");
        ScanLib_Free(result);
        *out_clean_length = length;
        return 0;
    }
    checker->fData = static_cast<const uint8_t*>(bytes);
    checker->fLength = uint32_t(length);
    if (const int32_t code = Scan(checker, SCANLIB_KIND_DATA, checker->fData, checker->fLength, result); code != 0)
        return code;
    if (result->fCount == 0) {
        FreeResult(result);
        *out_clean_length = length;
        return 0;
    }
    const int32_t level = Level(result);
    *out_clean_length = 0;
    // A data detection replaces what the list held, URL entries included, whereas
    // ScanAdapter_CheckURL adds to it. Take a log between scans to keep earlier entries.
    FreeLogList(&checker->fLog);
    auto* entry = Alloc<ScanAdapterLogEntry>();
    if (!entry) {
        Trace("ログ生成失敗\n");
        FreeResult(result);
        return kNoMemory;
    }
    *entry = {nullptr, nullptr, result};
    AppendLogEntry(&checker->fLog, entry);
    return level;
}

int32_t ScanAdapter_CheckURL(ScanAdapterChecker* checker, const char* url, int32_t length)
{
    if (!checker || !url || length <= 0) {
        Trace("未処理\n");
        return kGeneric;
    }
    if (!IsListed(checker))
        return kGeneric;
    // One byte more than the text, as decoding does not lengthen it and a terminator follows. The
    // terminator is not part of the scanned length.
    auto* decoded = static_cast<char*>(ScanLib_Alloc(uint32_t(length) + 1));
    if (!decoded) {
        Trace("URLデコード失敗(1)\n");
        return kNoMemory;
    }
    const uint32_t decoded_length = ScanAdapter_DecodeURL(url, uint32_t(length), decoded);
    decoded[decoded_length] = '\0';
    auto* result = Alloc<ScanLibResult>();
    if (!result) {
        Trace("URLデコード失敗(2)\n");
        ScanLib_Free(decoded);
        return kNoMemory;
    }
    *result = {0, nullptr, nullptr};
    const int32_t code =
        Scan(checker, SCANLIB_KIND_URL, reinterpret_cast<const uint8_t*>(decoded), decoded_length, result);
    // Scan has freed the result if it failed, so it is freed here just for a scan with no hits;
    // the decoded text goes in both cases.
    if (code != 0 || result->fCount == 0) {
        if (code == 0)
            FreeResult(result);
        ScanLib_Free(decoded);
        return code;
    }
    const int32_t level = Level(result);
    auto* entry = Alloc<ScanAdapterLogEntry>();
    if (!entry) {
        Trace("ログ生成失敗\n");
        FreeResult(result);
        ScanLib_Free(decoded);
        return kNoMemory;
    }
    *entry = {nullptr, decoded, result};
    AppendLogEntry(&checker->fLog, entry);
    return level;
}

int32_t ScanAdapter_NewLog(ScanAdapterChecker* checker, ScanAdapterLog** out_log)
{
    if (!checker || !out_log) {
        Trace("未処理\n");
        return kGeneric;
    }
    *out_log = nullptr;
    if (!IsListed(checker))
        return kGeneric;
    if (checker->fLog.fCount == 0 || !checker->fLog.fFirst)
        return kGeneric;
    // Allocated before the list is moved, so that on failure the checker still has its detections.
    auto* log = Alloc<ScanAdapterLog>();
    if (!log) {
        Trace("ログ情報生成失敗\n");
        return kNoMemory;
    }
    ScanAdapterContext* context = checker->fContext;
    *log = {nullptr, context->fLastLog, checker->fLog};
    // The log now holds the entries; clearing the checker's copy leaves one owner and keeps them
    // from being freed twice.
    checker->fLog.fCount = 0;
    checker->fLog.fFirst = nullptr;
    (context->fLastLog ? context->fLastLog->fNext : context->fFirstLog) = log;
    context->fLastLog = log;
    ++context->fLogCount;
    *out_log = log;
    return 0;
}

void ScanAdapter_DeleteLog(ScanAdapterLog* log)
{
    if (!log) {
        Trace("ログが無い\n");
        return;
    }
    if (!IsListedLog(log, "ログが無い\n"))
        return;
    UnlinkLog(log);
    FreeLogList(&log->fList);
    ScanLib_Free(log);
}

int32_t ScanAdapter_LogLength(ScanAdapterLog* log)
{
    if (!log) {
        Trace("ログ情報が無い\n");
        return 0;
    }
    return IsListedLog(log, "ログ情報が無い\n") ? kLogRawLength : 0;
}

}  // namespace tova2
