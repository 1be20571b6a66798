// The kernel's virus-check adapter over the pattern-scan library.
#include "kernel/generations/brek06-2nd/viruscheck/zyn_adapter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "kernel/generations/brek06-2nd/zyn/zyn_system.h"
#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"
#include "platform/sys/hex.h"
#include "tova/libtova/tank/tova_memory.h"

// Entries are doubly linked and appended at the end.
template <typename Entry>
struct TZynChain {
    // Find reads this to tell an empty list from a filled one that lacks the object.
    int32_t fCount;
    Entry* fFirst;
    Entry* fLast;
};

// Owned by its context's list. It owns its scan session and the log it is still filling. The two
// link fields must keep these names, since Append and Unlink use them for every entry type.
struct TZynVirusChecker {
    TZynVirusChecker* fNext;
    TZynVirusChecker* fPrevious;
    ZynScanSession* fSession;
    // False until SetType names a scanned kind. URL checks do not look at it.
    bool fScannable;
    // The bytes SourceRead serves during a scan. They are borrowed: from the caller for content,
    // from CheckURL's decoded text for a URL.
    const uint8_t* fData;
    int32_t fLength;
    // Null until a check finds something, and again after MakeLog has handed the log out.
    TZynVirusLog* fLogs;
    TZynVirusFactoryContext* fContext;
};

// Stands for one log that was handed out and not yet deleted. Through it the context can free the
// logs the kernel never gave back.
struct TZynLogInformation {
    TZynLogInformation* fNext;
    TZynLogInformation* fPrevious;
    TZynVirusLog* fLog;
};

// The root of ownership: the library, the checkers and the handed-out logs all go with it.
struct TZynVirusFactoryContext {
    uint32_t fReserved;
    ZynLibrary* fLibrary;
    uint32_t fLastError;
    // Made with the first checker and kept when it runs empty. Find has one trace for a missing
    // list and another for an empty one.
    TZynChain<TZynVirusChecker>* fCheckers;
    TZynChain<TZynLogInformation>* fLogInformation;
    TZynVirusFactoryContext* fNextContext;  // the live contexts, see Listed
};

namespace {

// The tank takes no null block back.
void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

// The texts are written here in UTF-8 and reach the debugger in the
// system's code page, Shift_JIS, as the handset's traces do.
void Trace(const char* utf8)
{
    const auto text = plat::Utf8ToAnsi(utf8);
    // Passed as an argument to "%s", so a percent sign in a text is not taken for a format. A text
    // that cannot be converted goes out as UTF-8.
    ZynAdapter_Trace("%s", text ? text->c_str() : utf8);
}

// Also used with code 0, where a check is skipped but the data passes.
int32_t Refuse(const char* utf8, int32_t code)
{
    Trace(utf8);
    return code;
}

// The callers rely on the zeroes: null links and logs, a checker that is not scannable, a result
// list without a release procedure.
template <typename T>
T* Allocate()
{
    return static_cast<T*>(tova_std_memory_zeroalloc(int32_t(sizeof(T))));
}

// Takes the entry into the chain whatever its links held before. The old last entry must be linked
// on before fLast moves.
template <typename Entry>
void Append(TZynChain<Entry>* chain, Entry* entry)
{
    entry->fNext = nullptr;
    entry->fPrevious = chain->fLast;
    if (chain->fLast)
        chain->fLast->fNext = entry;
    else
        chain->fFirst = entry;
    chain->fLast = entry;
    ++chain->fCount;
}

// The neighbours, or the chain's ends where there is no neighbour, close the gap. The entry must
// be in this chain, since the count drops unchecked, and freeing it is left to the caller.
template <typename Entry>
void Unlink(TZynChain<Entry>* chain, Entry* entry)
{
    (entry->fPrevious ? entry->fPrevious->fNext : chain->fFirst) = entry->fNext;
    (entry->fNext ? entry->fNext->fPrevious : chain->fLast) = entry->fPrevious;
    --chain->fCount;
}

// A failed scan's word names its family in the top byte; 2 is the stored data.
int32_t ScanFailure(TZynVirusFactoryContext* context)
{
    context->fLastError = ZynGetLastError(context->fLibrary);
    // A word such as 0x02000010 has 2 in its top byte and gives -12, unavailable; one such as
    // 0x03000010 gives -1.
    return (context->fLastError >> 24) == 2 ? kZynAdapter_Unavailable : kZynAdapter_Error;
}

// The results inside belong to the library and go back through its release procedure; the list's
// head came from the tank and is freed after that. A list no scan has filled has no procedure set.
void ReleaseResults(ZynResultList* list)
{
    if (!list)
        return;
    if (list->release)
        list->release(list);
    Free(list);
}

// Leaves the log itself usable and empty, so that a content checker can fill it again.
void FreeEntries(TZynVirusLog* log)
{
    for (TZynVirusLogEntry* entry = log->fFirst; entry;) {
        TZynVirusLogEntry* next = entry->fNext;
        Free(entry->fURL);
        ReleaseResults(entry->fResults);
        Free(entry);
        entry = next;
    }
    log->fFirst = nullptr;
    log->fCount = 0;
}

void FreeLog(TZynVirusLog* log)
{
    if (!log)
        return;
    FreeEntries(log);
    Free(log);
}

// Every live context. A checker or log the kernel hands back may have been
// deleted already, so it is looked for in the lists before anything of it is
// read: the lists, not the object, say which factory it belongs to.
TZynVirusFactoryContext* gContexts = nullptr;

// What the lists of every context say of an object: 0 listed, else the
// trace of the first reason (no list at all, only empty lists, not listed).
template <typename Entry, typename Match>
int32_t Find(TZynChain<Entry>* TZynVirusFactoryContext::* chain, Match match, const char* no_list,
             const char* empty, const char* missing, Entry** out_entry)
{
    // Both flags gather over all contexts, so the trace chosen at the end speaks for every factory
    // and not for the last one visited.
    bool listed = false, filled = false;
    for (TZynVirusFactoryContext* c = gContexts; c; c = c->fNextContext) {
        TZynChain<Entry>* list = c->*chain;
        if (!list)
            continue;
        listed = true;
        filled = filled || list->fCount > 0;
        for (Entry* e = list->fFirst; e; e = e->fNext) {
            // The match compares a listed entry with the address asked for and never follows that
            // address, which may point to freed memory.
            if (match(e)) {
                *out_entry = e;
                return 0;
            }
        }
    }
    return Refuse(!listed ? no_list : !filled ? empty : missing, kZynAdapter_Error);
}

// 0 when the checker is listed in its factory, else the trace and -1.
int32_t Listed(TZynVirusChecker* checker)
{
    if (!checker)
        return Refuse("未処理\n", kZynAdapter_Error);
    TZynVirusChecker* found = nullptr;
    return Find(&TZynVirusFactoryContext::fCheckers, [checker](const TZynVirusChecker* c) { return c == checker; },
                "チェッカーリストが無い\n", "チェッカーが無い\n", "チェッカーが見付からない\n", &found);
}

// The log's information entry, or none with the trace; `empty` is what an
// empty list reads.
TZynLogInformation* Information(TZynVirusLog* log, const char* empty)
{
    if (!log) {
        Trace("未処理\n");
        return nullptr;
    }
    TZynLogInformation* found = nullptr;
    (void)Find(&TZynVirusFactoryContext::fLogInformation, [log](const TZynLogInformation* i) { return i->fLog == log; },
               "ログ情報リストが無い\n", empty, "ログが見付からない\n", &found);
    // Still null when Find refused, and the trace is then already out.
    return found;
}

// The scanner's callback; its user pointer is the checker, as set in Scan.
int32_t SourceLength(void* user) { return static_cast<TZynVirusChecker*>(user)->fLength; }

int32_t SourceRead(void* user, uint32_t offset, void* buffer, uint32_t count)
{
    const auto* checker = static_cast<const TZynVirusChecker*>(user);
    const auto length = static_cast<uint32_t>(checker->fLength);
    // The offset test also keeps the subtraction below from wrapping round.
    if (count == 0 || length == 0 || !buffer || offset >= length)
        return 0;
    // With 10 bytes of data, offset 8 and count 5 this gives the 2 bytes that are left.
    const uint32_t n = count < length - offset ? count : length - offset;
    std::memcpy(buffer, checker->fData + offset, n);
    return static_cast<int32_t>(n);
}

// 0 and the results, or the failure's code with the list freed.
int32_t Scan(TZynVirusChecker* checker, uint32_t type, ZynResultList* results)
{
    // The source reads through the checker, so fData and fLength must be set before Scan is
    // called.
    const ZynDataSource source = {kZynSourceVersion, type, checker, SourceLength, 0, SourceRead, nullptr, nullptr};
    if (ZynScanData(checker->fSession, &source, results) == -1) {
        const int32_t code = ScanFailure(checker->fContext);
        ReleaseResults(results);
        Trace("ZynScanDataでエラー\n");
        return code;
    }
    return 0;
}

// The highest level of the results, or 0 for an empty list.
int32_t Level(const ZynResultList* results)
{
    int32_t level = 0;
    for (const ZynResult* r = results->first; r; r = r->next) {
        const int32_t l = ZynAdapter_ResultLevel(r);
        level = l > level ? l : level;
    }
    return level;
}

// Appends an entry holding the results (and a copy of the URL) to the
// checker's log list, made when missing; the results are released when that
// fails.
int32_t Record(TZynVirusChecker* checker, ZynResultList* results, const char* url)
{
    // Made with the first find, so a checker that found nothing has no log to hand out.
    if (!checker->fLogs) {
        checker->fLogs = Allocate<TZynVirusLog>();
        if (!checker->fLogs) {
            ReleaseResults(results);
            return Refuse("ログリスト生成失敗\n", kZynAdapter_NoMemory);
        }
        // TZynVirusLog_Delete takes from here the context whose list the log's information is in.
        checker->fLogs->fContext = checker->fContext;
    }
    auto* entry = Allocate<TZynVirusLogEntry>();
    if (!entry) {
        ReleaseResults(results);
        return Refuse("ログ生成失敗\n", kZynAdapter_NoMemory);
    }
    if (url) {
        const size_t size = std::strlen(url) + 1;
        entry->fURL = static_cast<char*>(tova_std_memory_alloc(int32_t(size)));
        if (!entry->fURL) {
            // The entry does not hold the results yet, so the two are freed separately.
            Free(entry);
            ReleaseResults(results);
            return Refuse("URL生成失敗\n", kZynAdapter_NoMemory);
        }
        std::memcpy(entry->fURL, url, size);
    }
    // From here on the log owns the results, and FreeEntries releases them.
    entry->fResults = results;
    // Walking the address of the link treats an empty log like a filled one and keeps the entries
    // in the order of the checks.
    TZynVirusLogEntry** end = &checker->fLogs->fFirst;
    while (*end)
        end = &(*end)->fNext;
    *end = entry;
    ++checker->fLogs->fCount;
    return 0;
}

// "+" a blank, "%" and two characters the byte they read as hexadecimal
// (the reading stops at the first that is no digit); a "%" with fewer than
// two characters after it ends the text. Returns the text's length.
int32_t DecodeURL(const char* from, char* to)
{
    char* const start = to;
    const char* end = from + std::strlen(from);
    while (from < end) {
        if (*from == '+') {
            *to++ = ' ';
            ++from;
        } else if (*from == '%') {
            // "%4" at the end leaves 2 characters, so the text stops before the "%".
            if (end - from < 3)
                break;
            // "%2f" gives 2 * 16 + 15 = 47, a slash. If the first character is no digit, the value
            // stays 0.
            int value = 0;
            for (int i = 1; i <= 2 && plat::HexDigitValue(from[i]) >= 0; ++i)
                value = value * 16 + plat::HexDigitValue(from[i]);
            *to++ = static_cast<char>(value);
            // All three characters are consumed, even where the reading stopped early.
            from += 3;
        } else {
            *to++ = *from++;
        }
    }
    *to = 0;
    // Counts every byte written, also a zero byte from "%00", where strlen would stop.
    return static_cast<int32_t>(to - start);
}

}  // namespace

// 0xAB0477 has 4 in its second byte and gives 5; 0xAB0977 gives 9. The lowest level is 1, which
// keeps a find apart from the 0 of a clean check.
int32_t ZynAdapter_ResultLevel(const ZynResult* result)
{
    const auto l = static_cast<int32_t>((result->valueB >> 8) & 0xFF);
    return l <= 4 ? l + 1 : l;
}

void ZynAdapter_Trace(const char* format, ...)
{
    static char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    // Longer output is cut to 255 characters and the closing NUL.
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    plat::DebugOutput(buffer);
}

// Turns the library's zero for success into 1, and any other answer into 0.
int32_t ZynAdapter_SystemInitialize() { return ZynSystemInitialize() == 0 ? 1 : 0; }

int32_t TZynVirusFactory_New(TZynVirusFactoryContext** out_context)
{
    *out_context = nullptr;
    ZynLibrary* library = ZynLibraryOpen();
    if (!library)
        return Refuse("ZynLibraryOpenエラー\n", kZynAdapter_Unavailable);
    auto* context = Allocate<TZynVirusFactoryContext>();
    if (!context) {
        (void)ZynLibraryClose(library);
        return Refuse("ファクトリー生成失敗\n", kZynAdapter_NoMemory);
    }
    context->fLibrary = library;
    // Linked in at the head only once it holds its library, so Find never meets a half-made
    // context.
    context->fNextContext = gContexts;
    gContexts = context;
    *out_context = context;
    return 0;
}

void TZynVirusFactory_Delete(TZynVirusFactoryContext* context)
{
    if (!context) {
        Trace("未処理\n\n");
        return;
    }
    // Sessions and results come from the library, so checkers and logs must go before
    // ZynLibraryClose below.
    if (TZynChain<TZynVirusChecker>* list = context->fCheckers) {
        for (TZynVirusChecker* c = list->fFirst; c;) {
            // Read before the checker is freed; the entries need no unlinking, as the whole list
            // goes.
            TZynVirusChecker* next = c->fNext;
            (void)ZynScanClose(c->fSession);
            FreeLog(c->fLogs);
            Free(c);
            c = next;
        }
        Free(list);
    }
    // Logs the kernel still holds are freed here too. Its pointers to them are dead afterwards,
    // and a later call with one finds it in no list.
    if (TZynChain<TZynLogInformation>* list = context->fLogInformation) {
        for (TZynLogInformation* i = list->fFirst; i;) {
            TZynLogInformation* next = i->fNext;
            FreeLog(i->fLog);
            Free(i);
            i = next;
        }
        Free(list);
    }
    // Going by the address of the link removes the newest context, at the head, in the same way as
    // a later one.
    for (TZynVirusFactoryContext** at = &gContexts; *at; at = &(*at)->fNextContext) {
        if (*at == context) {
            *at = context->fNextContext;
            break;
        }
    }
    (void)ZynLibraryClose(context->fLibrary);
    Free(context);
}

int32_t TZynVirusChecker_New(TZynVirusFactoryContext* context, TZynVirusChecker** out_checker)
{
    if (!context || !out_checker)
        return Refuse("未処理\n", kZynAdapter_Error);
    *out_checker = nullptr;
    // The list stays when a step below fails; the next call uses it again.
    if (!context->fCheckers) {
        context->fCheckers = Allocate<TZynChain<TZynVirusChecker>>();
        if (!context->fCheckers)
            return Refuse("チェッカーリスト生成失敗\n", kZynAdapter_NoMemory);
    }
    auto* checker = Allocate<TZynVirusChecker>();
    if (!checker)
        return Refuse("チェッカー生成失敗\n", kZynAdapter_NoMemory);
    checker->fContext = context;
    checker->fSession = ZynScanOpen(context->fLibrary);
    if (!checker->fSession) {
        Trace("ZynScanOpenでエラー\n");
        // The code comes from the library's error word: unavailable when the stored data is at
        // fault, otherwise the general error.
        const int32_t code = ScanFailure(context);
        Free(checker);
        return code;
    }
    // Listed only with an open session, so every checker Listed accepts can scan.
    Append(context->fCheckers, checker);
    *out_checker = checker;
    return 0;
}

int32_t TZynVirusChecker_Delete(TZynVirusChecker* checker)
{
    // Must come before the first read of the checker, which may have been deleted already.
    if (const int32_t code = Listed(checker))
        return code;
    // Taken out of the list before it is freed; otherwise Find would walk over freed memory.
    Unlink(checker->fContext->fCheckers, checker);
    (void)ZynScanClose(checker->fSession);
    FreeLog(checker->fLogs);
    Free(checker);
    return 0;
}

int32_t TZynVirusChecker_SetType(TZynVirusChecker* checker, int32_t kind)
{
    if (const int32_t code = Listed(checker))
        return code;
    // The kernel's content kinds the scanner's signatures are made for.
    checker->fScannable = kind == 10 || kind == 11 || kind == 12 || kind == 13 || kind == 20 || kind == 21;
    return 0;
}

int32_t TZynVirusChecker_Check(TZynVirusChecker* checker, const void* data, int32_t length, int32_t /*spare*/,
                               int32_t* out_passing)
{
    // Set first, so that every refusal and failure below lets nothing pass.
    if (out_passing)
        *out_passing = 0;
    if (!checker || !data || !out_passing)
        return Refuse("未処理\n", kZynAdapter_Error);
    if (const int32_t code = Listed(checker))
        return code;
    auto* results = Allocate<ZynResultList>();
    if (!results)
        return Refuse("Result生成失敗\n", kZynAdapter_NoMemory);
    // An unscanned kind is no error: all of the data passes with level 0, and just the trace tells
    // of it.
    if (!checker->fScannable) {
        Free(results);
        *out_passing = length;
        return Refuse("MIMEタイプが設定されていない\n", 0);
    }
    // Borrowed for the scan below. Each check sets both fields anew.
    checker->fData = static_cast<const uint8_t*>(data);
    checker->fLength = length;
    // Scan has freed the results when it fails, so there is nothing to clean up here.
    if (const int32_t code = Scan(checker, ZYN_TYPE_CONTENT, results))
        return code;
    if (results->count == 0) {
        ReleaseResults(results);
        *out_passing = length;
        return 0;
    }
    // Worked out before Record, which takes the results over and releases them if it fails.
    const int32_t level = Level(results);
    // A content checker's log holds its latest check only.
    if (checker->fLogs)
        FreeEntries(checker->fLogs);
    // When the find cannot be logged, the failure's code replaces the level, and the passing
    // length is still 0.
    if (const int32_t code = Record(checker, results, nullptr))
        return code;
    *out_passing = 0;
    return level;
}

// Needs no SetType and gives no passing length. A flag of 0 is refused; any other value is the
// same to it.
int32_t TZynVirusChecker_CheckURL(TZynVirusChecker* checker, const char* url, int32_t flag)
{
    if (!url || flag == 0)
        return Refuse("未処理\n", kZynAdapter_Error);
    if (const int32_t code = Listed(checker))
        return code;
    const size_t size = std::strlen(url) + 1;
    char* copy = static_cast<char*>(tova_std_memory_alloc(int32_t(size)));
    if (!copy)
        return Refuse("URLデコード失敗(1)\n", kZynAdapter_NoMemory);
    std::memcpy(copy, url, size);
    // Decoding never lengthens the text.
    char* decoded = static_cast<char*>(tova_std_memory_alloc(int32_t(size)));
    const int32_t length = decoded ? DecodeURL(copy, decoded) : 0;
    Free(copy);
    // An empty text, one that starts with an incomplete "%", and a failed allocation all end here
    // with the same code.
    if (length == 0) {
        Free(decoded);
        return Refuse("URLデコード失敗(2)\n", kZynAdapter_NoMemory);
    }
    auto* results = Allocate<ZynResultList>();
    if (!results) {
        Free(decoded);
        return Refuse("Result生成失敗\n", kZynAdapter_NoMemory);
    }
    checker->fData = reinterpret_cast<const uint8_t*>(decoded);
    checker->fLength = length;
    // On a failure the answer is negative and the results are already freed, so neither branch
    // below touches them.
    int32_t answer = Scan(checker, ZYN_TYPE_URL, results);
    if (answer == 0 && results->count == 0) {
        ReleaseResults(results);
    } else if (answer == 0) {
        answer = Level(results);
        // A URL checker's log collects every URL that gave results.
        if (const int32_t code = Record(checker, results, decoded))
            answer = code;
    }
    // The decoded text is freed next, so the checker must not keep pointing at it. The log has its
    // own copy.
    checker->fData = nullptr;
    checker->fLength = 0;
    Free(decoded);
    return answer;
}

// Moves the checker's log to the caller, who gives it back with TZynVirusLog_Delete. Until then
// the context's list knows it.
int32_t TZynVirusChecker_MakeLog(TZynVirusChecker* checker, TZynVirusLog** out_log)
{
    if (!out_log)
        return Refuse("未処理\n", kZynAdapter_Error);
    *out_log = nullptr;
    if (const int32_t code = Listed(checker))
        return code;
    // The usual case after a clean check, so it is answered without a trace.
    if (!checker->fLogs)
        return kZynAdapter_Error;
    TZynVirusFactoryContext* context = checker->fContext;
    if (!context->fLogInformation) {
        context->fLogInformation = Allocate<TZynChain<TZynLogInformation>>();
        if (!context->fLogInformation)
            return Refuse("ログ情報リスト生成失敗\n", kZynAdapter_NoMemory);
    }
    // Allocated before the log moves: if this fails, the checker still has its log and the call
    // can be repeated.
    auto* information = Allocate<TZynLogInformation>();
    if (!information)
        return Refuse("ログ情報生成失敗\n", kZynAdapter_NoMemory);
    information->fLog = checker->fLogs;
    Append(context->fLogInformation, information);
    *out_log = checker->fLogs;
    // Ends the checker's ownership. Otherwise deleting both the checker and the log would free the
    // log twice.
    checker->fLogs = nullptr;
    return 0;
}

int32_t TZynVirusLog_Delete(TZynVirusLog* log)
{
    TZynLogInformation* information = Information(log, "ログが無い\n");
    if (!information)
        return kZynAdapter_Error;
    // Only now is the log read, since Information has shown that it is still live.
    Unlink(log->fContext->fLogInformation, information);
    Free(information);
    FreeLog(log);
    return 0;
}

// The answer is fixed, 12 for a listed log and 0 for any other, however many entries it has. The
// factory's LogGet uses it to test whether a log may be handed out.
int32_t TZynVirusLog_Length(TZynVirusLog* log) { return Information(log, "ログ情報が無い\n") ? 12 : 0; }
