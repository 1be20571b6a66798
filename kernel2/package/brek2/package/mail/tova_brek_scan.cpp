// The mail package's virus checkers over the scan adapter.
#include "package/brek2/package/mail/tova_brek_scan.h"

#include <cstddef>

#include "kernel2/viruscheck/scan_adapter.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// StreamNotify moves a checker from the first mode to the second and nothing here moves it back:
// from then on StreamWrite takes all data without asking the engine.
constexpr int32_t kModeNormal = -2;
constexpr int32_t kModePassThrough = -1;

// One record per stream checker, kept in the checker's fState and owned by it. A URL checker keeps
// its bare engine checker there instead, so Of must not be used on one.
struct StreamState {
    ScanAdapterChecker* fEngine;
    int32_t fHanded;    // bytes of the current data already converted and handed on
    int32_t fConsumed;  // reported back, -1 none yet
    int32_t fLast;      // the engine's last answer
    int32_t fMode;
    int32_t fKind;
    int32_t fCharSet;  // -1 none given
    char* fBuffer;     // the converted text, made on first use
    // The used part of fBuffer, with fSize as its room; the whole used part goes to the engine
    // again at each scan.
    int32_t fFilled;
    int32_t fSize;
};

// The class records are embedded in the factory, so taking the member's offset from the class
// address gives the factory. This holds only for a class pointer into a living factory, and the
// flag must name the member it points to.
TBREKScanCheckerFactory* FactoryOf(const TScanCheckerClass* cls, bool stream)
{
    const size_t at = stream ? offsetof(TBREKScanCheckerFactory, fStreamClass)
                             : offsetof(TBREKScanCheckerFactory, fURLClass);
    return reinterpret_cast<TBREKScanCheckerFactory*>(
        const_cast<char*>(reinterpret_cast<const char*>(cls) - at));
}

StreamState* Of(TScanChecker* checker) { return reinterpret_cast<StreamState*>(checker->fState); }

int32_t StreamInit(TScanChecker* checker)
{
    auto* s = static_cast<StreamState*>(tova_std_memory_alloc(int32_t(sizeof(StreamState))));
    if (!s)
        return TOVA_E_NOMEM;
    *s = StreamState{nullptr, 0, -1, 0, kModeNormal, 0, -1, nullptr, 0, 0};
    // The checker gets the state only once the engine checker exists; on failure the state is
    // freed here and fState is left as it was.
    const int32_t opened = ScanAdapter_NewChecker(FactoryOf(checker->fClass, true)->fEngine, &s->fEngine);
    if (opened != 0) {
        tova_std_memory_free(s);
        return opened;
    }
    checker->fState = reinterpret_cast<intptr_t>(s);
    return 0;
}

void StreamFinalize(TScanChecker* checker)
{
    StreamState* s = Of(checker);
    if (!s)
        return;
    ScanAdapter_DeleteChecker(s->fEngine);
    if (s->fBuffer)
        tova_std_memory_free(s->fBuffer);
    tova_std_memory_free(s);
    checker->fState = 0;
}

void StreamNotify(TScanChecker* checker, int32_t code)
{
    StreamState* s = Of(checker);
    // Code -1 ends the scanning: the data handed over so far counts as consumed, and later writes
    // are taken whole.
    if (code != -1 || !s)
        return;
    s->fMode = kModePassThrough;
    s->fConsumed = s->fHanded;
    s->fLast = 0;
}

void StreamSetKind(TScanChecker* checker, int32_t kind)
{
    StreamState* s = Of(checker);
    s->fKind = kind;
    ScanAdapter_SetType(s->fEngine, kind);
}

void StreamSetCharSet(TScanChecker* checker, int32_t charset) { Of(checker)->fCharSet = charset; }

// The bytes from fHanded on converted to Shift_JIS at the end of the buffer.
bool Convert(StreamState* s, const char* data, int32_t length)
{
    // The data is expected to begin at the same place in each call, with more at the end; the
    // bytes before fHanded are skipped as already converted. The first call has no target and only
    // measures.
    int32_t rest = length - s->fHanded;
    const int32_t needed = CharSet_TranscodeSS(nullptr, data + s->fHanded, &rest, TOVA_CHARSET_SHIFT_JIS, s->fCharSet);
    if (needed < 0)
        return false;
    if (s->fFilled + needed > s->fSize) {
        // With 100 bytes filled, room for 120 and 50 more needed, the new buffer gets 100 + 50 +
        // 256 = 406 bytes; the spare 256 save a copy on small additions.
        const int32_t size = s->fFilled + needed + 256;
        char* grown = static_cast<char*>(tova_std_memory_alloc(size));
        if (!grown)
            return false;
        if (s->fBuffer) {
            tova_mem_copy(grown, s->fBuffer, s->fFilled);
            tova_std_memory_free(s->fBuffer);
        }
        s->fBuffer = grown;
        s->fSize = size;
    }
    // The count goes in as bytes on offer and comes back as bytes used, so it is set again after
    // measuring. Bytes not used stay beyond fHanded for the next call.
    rest = length - s->fHanded;
    const int32_t written =
        CharSet_TranscodeSS(s->fBuffer + s->fFilled, data + s->fHanded, &rest, TOVA_CHARSET_SHIFT_JIS, s->fCharSet);
    if (written < 0)
        return false;
    s->fFilled += written;
    s->fHanded += rest;
    return true;
}

int32_t StreamWrite(TScanChecker* checker, const void* bytes, int32_t length, tova_bool last, int32_t* out_consumed)
{
    StreamState* s = Of(checker);
    const char* data = static_cast<const char*>(bytes);
    if (s->fMode == kModePassThrough) {
        s->fConsumed = length;
        *out_consumed = length;
        return 0;
    }
    // Without a character set the text cannot be converted yet, so the caller has to wait; a last
    // write goes to the engine as it is.
    if (s->fCharSet < 0 && !last)
        return TOVA_E_WOULDBLOCK;
    int32_t consumed = 0;
    int32_t answer = 0;
    if (s->fCharSet >= 0 && s->fCharSet != TOVA_CHARSET_SHIFT_JIS) {
        if (!Convert(s, data, length))
            return TOVA_E_NOMEM;
        int32_t clean = 0;
        answer = ScanAdapter_ScanData(s->fEngine, s->fBuffer, s->fFilled, last != 0, &clean);
        // On the last write a fully accepted buffer counts as all of the caller's bytes, including
        // any the conversion did not use.
        if (clean >= s->fFilled && last) {
            consumed = length;
        } else {
            // As many of the caller's characters as the engine took of the converted ones.
            const int32_t chars = CharSet_CharCount(s->fBuffer, clean > 0 ? clean : 0, TOVA_CHARSET_SHIFT_JIS);
            // Lengths differ between the character sets, so the count is carried over in
            // characters: 10 clean bytes of five double-byte Shift_JIS kana are 15 bytes in UTF-8
            // data, and 15 is reported.
            TCharSetText text;
            TCharSetText_Initialize(&text, data, length, s->fCharSet);
            int32_t skipped = 0;
            CharSet_SkipChars(&text, chars, &skipped, &consumed, tova_true);
        }
    } else {
        answer = ScanAdapter_ScanData(s->fEngine, data, length, last != 0, &consumed);
        s->fHanded = length;
    }
    s->fLast = answer;
    // On an engine error neither fConsumed nor the caller's count is changed.
    if (answer < 0)
        return answer;
    s->fConsumed = consumed;
    *out_consumed = consumed;
    return answer;
}

int32_t StreamResult(TScanChecker* checker) { return Of(checker)->fConsumed; }

int32_t URLInit(TScanChecker* checker)
{
    ScanAdapterChecker* engine = nullptr;
    const int32_t opened = ScanAdapter_NewChecker(FactoryOf(checker->fClass, false)->fEngine, &engine);
    checker->fState = reinterpret_cast<intptr_t>(engine);
    return opened;
}

void URLFinalize(TScanChecker* checker)
{
    ScanAdapter_DeleteChecker(reinterpret_cast<ScanAdapterChecker*>(checker->fState));
    checker->fState = 0;
}

int32_t URLCheck(TScanChecker* checker, const char* url, int32_t length)
{
    return ScanAdapter_CheckURL(reinterpret_cast<ScanAdapterChecker*>(checker->fState), url, length);
}

ScanAdapterChecker* EngineOf(TScanChecker* checker, bool stream)
{
    return stream ? Of(checker)->fEngine : reinterpret_cast<ScanAdapterChecker*>(checker->fState);
}

ScanAdapterLog* LogOf(TVirusCheckLog* log) { return reinterpret_cast<ScanAdapterLog*>(log->fState); }

// The two checkers keep different things in fState, so each log class gets the instance that knows
// where its engine checker is.
template <bool Stream>
int32_t LogInit(TVirusCheckLog* log, TScanChecker* checker)
{
    ScanAdapterLog* made = nullptr;
    const int32_t code = ScanAdapter_NewLog(EngineOf(checker, Stream), &made);
    log->fState = reinterpret_cast<intptr_t>(made);
    return code;
}

void LogFinalize(TVirusCheckLog* log)
{
    ScanAdapter_DeleteLog(LogOf(log));
    log->fState = 0;
}

int32_t LogLength(TVirusCheckLog* log) { return ScanAdapter_LogLength(LogOf(log)); }

// The pointer given out leads into the log itself and is good only until LogFinalize; an empty log
// leaves the result untouched.
tova_bool LogRaw(TVirusCheckLog* log, void** out)
{
    if (ScanAdapter_LogLength(LogOf(log)) < 1)
        return tova_false;
    *out = &LogOf(log)->fList;
    return tova_true;
}

}  // namespace

TBREKScanCheckerFactory* TBREKScanCheckerFactory_New()
{
    auto* f = static_cast<TBREKScanCheckerFactory*>(tova_std_memory_alloc(int32_t(sizeof(TBREKScanCheckerFactory))));
    if (!f)
        return nullptr;
    *f = TBREKScanCheckerFactory{};
    if (ScanAdapter_Open(&f->fEngine) != 0 || !f->fEngine) {
        tova_std_memory_free(f);
        return nullptr;
    }
    // The record is zero: each class record needs only its kind and log class besides its procedures.
    f->fStreamLog.fKind = TOVA_SCANCHECKER_DATA;
    f->fURLLog.fKind = TOVA_SCANCHECKER_URL;
    f->fStreamLog.fInitialize = LogInit<true>;
    f->fURLLog.fInitialize = LogInit<false>;
    TVirusCheckLogClass* const logs[] = {&f->fStreamLog, &f->fURLLog};
    for (TVirusCheckLogClass* k : logs) {
        k->fFinalize = LogFinalize;
        k->fLength = LogLength;
        k->fGetRawData = LogRaw;
    }
    f->fStreamClass.fKind = TOVA_SCANCHECKER_DATA;
    // The records point at each other inside this one allocation, so the factory must not be
    // copied or moved, and its checkers and logs have to be finalised before it is deleted.
    f->fStreamClass.fLogClass = &f->fStreamLog;
    f->fStreamClass.fInitialize = StreamInit;
    f->fStreamClass.fFinalize = StreamFinalize;
    f->fStreamClass.fNotify = StreamNotify;
    f->fStreamClass.fSetType = StreamSetKind;
    f->fStreamClass.fSetEncoding = StreamSetCharSet;
    f->fStreamClass.fWrite = StreamWrite;
    f->fStreamClass.fCleanLength = StreamResult;
    f->fURLClass.fKind = TOVA_SCANCHECKER_URL;
    f->fURLClass.fLogClass = &f->fURLLog;
    f->fURLClass.fInitialize = URLInit;
    f->fURLClass.fFinalize = URLFinalize;
    f->fURLClass.fCheckURL = URLCheck;
    f->fFactory = TScanCheckerFactory{&f->fStreamClass, &f->fURLClass};
    return f;
}

void TBREKScanCheckerFactory_Delete(TBREKScanCheckerFactory* factory)
{
    if (!factory)
        return;
    ScanAdapter_Close(factory->fEngine);
    tova_std_memory_free(factory);
}

}  // namespace tova2
