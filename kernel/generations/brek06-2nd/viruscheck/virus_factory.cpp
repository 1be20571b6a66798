// The BREK06-2nd build's virus-checker factory over the pattern-scan adapter.
#include "kernel/generations/brek06-2nd/viruscheck/virus_factory.h"

#include <cstring>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// A content checker's state.
struct TContentCheck {
    TZynVirusChecker* fScan;
    int32_t fConsumed;  // bytes of the data as it came already taken in
    int32_t fPassing;   // bytes of it that may pass
    int32_t fLevel;
    int32_t fMode;      // -1 after the kernel's answer -1: pass everything
    int32_t fKind;
    int32_t fCharSet;   // -1 unknown
    char* fBuffer;      // the data converted to Shift_JIS
    int32_t fBufferUsed;
    int32_t fBufferSize;
};

constexpr int32_t kPassAll = -1;

TZynVirusFactoryContext* ContextOf(const TVirusChecker* checker)
{
    return reinterpret_cast<const TZynCheckerClass*>(checker->fClass)->fContext;
}

TContentCheck* StateOf(const TVirusChecker* checker) { return reinterpret_cast<TContentCheck*>(checker->fData); }

// The adapter's checker behind a kernel checker of either kind.
TZynVirusChecker* ScanOf(const TVirusChecker* checker)
{
    if (checker->fClass->fKind == TOVA_VIRUSCHECKER_DATA)
        return StateOf(checker)->fScan;
    return reinterpret_cast<TZynVirusChecker*>(checker->fData);
}

int32_t ContentNew(TVirusChecker* checker)
{
    auto* state = static_cast<TContentCheck*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContentCheck))));
    if (!state)
        return kZynAdapter_NoMemory;
    state->fPassing = -1;
    state->fMode = -2;
    state->fKind = -1;
    state->fCharSet = -1;
    if (const int32_t code = TZynVirusChecker_New(ContextOf(checker), &state->fScan)) {
        tova_std_memory_free(state);
        return code;
    }
    checker->fData = reinterpret_cast<uintptr_t>(state);
    return 0;
}

void ContentDelete(TVirusChecker* checker)
{
    TContentCheck* state = StateOf(checker);
    if (!state)
        return;
    (void)TZynVirusChecker_Delete(state->fScan);
    if (state->fBuffer)
        tova_std_memory_free(state->fBuffer);  // the tank takes no null block back
    tova_std_memory_free(state);
    checker->fData = 0;
}

void ContentNotify(TVirusChecker* checker, int32_t code)
{
    if (code != -1)
        return;
    TContentCheck* state = StateOf(checker);
    state->fPassing = state->fConsumed;
    state->fLevel = 0;
    state->fMode = kPassAll;
}

void ContentSetType(TVirusChecker* checker, int32_t kind)
{
    StateOf(checker)->fKind = kind;
    (void)TZynVirusChecker_SetType(StateOf(checker)->fScan, kind);
}

void ContentSetCharSet(TVirusChecker* checker, int32_t charset) { StateOf(checker)->fCharSet = charset; }

// Appends the data from what was taken in so far, converted to Shift_JIS.
// Only whole characters are converted: the bytes of one the data ends inside
// stay for the next call, which sees them again with the rest.
bool Convert(TContentCheck* state, const char* data, int32_t length)
{
    if (state->fConsumed >= length)
        return true;
    TTextSlice span{data + state->fConsumed, length - state->fConsumed};
    TTextSlice measure = span;
    const int32_t needed = CharSet_ConvertSS(nullptr, &measure, TOVA_CHARSET_SHIFT_JIS, state->fCharSet);
    if (needed < 0)
        return false;
    if (state->fBufferUsed + needed > state->fBufferSize) {
        const int32_t size = state->fBufferUsed + needed;
        char* grown = static_cast<char*>(tova_std_memory_realloc(state->fBuffer, size));
        if (!grown)
            return false;
        state->fBuffer = grown;
        state->fBufferSize = size;
    }
    const int32_t made = CharSet_ConvertSS(state->fBuffer + state->fBufferUsed, &span, TOVA_CHARSET_SHIFT_JIS,
                                           state->fCharSet);
    if (made < 0)
        return false;
    state->fBufferUsed += made;
    state->fConsumed += span.len;
    return true;
}

// The bytes of the data as it came that make as many characters as the
// scanner let pass of the converted buffer: the passing length ends on a
// character of the data.
int32_t PassingOfData(const TContentCheck* state, const char* data, int32_t length, int32_t passed)
{
    const int32_t characters = CharSet_CountChars(state->fBuffer, passed, TOVA_CHARSET_SHIFT_JIS);
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, data, length, state->fCharSet);
    return TCharSetScan_Measure(&scan, characters, nullptr, nullptr, tova_true);
}

int32_t ContentCheck(TVirusChecker* checker, const void* data, int32_t length, tova_bool last, int32_t* out_passing)
{
    TContentCheck* state = StateOf(checker);
    int32_t ignored = 0;
    int32_t& passing_out = out_passing ? *out_passing : ignored;
    if (state->fMode == kPassAll) {
        state->fConsumed = state->fPassing = length;
        state->fLevel = 0;
        passing_out = length;
        return 0;
    }
    if (state->fCharSet == -1 && !last)
        return -2;  // the kernel calls again with more data
    // The kernel hands an empty body over as no data, which the adapter
    // refuses as a bad argument: an empty page would fail its check.
    if (!data && length == 0)
        data = "";
    if (state->fCharSet == TOVA_CHARSET_SHIFT_JIS || state->fCharSet == -1) {
        int32_t passed = 0;
        const int32_t verdict = TZynVirusChecker_Check(state->fScan, data, length, last, &passed);
        state->fConsumed = length;
        state->fPassing = passing_out = passed;
        if (verdict >= 0)
            state->fLevel = verdict;
        return verdict;
    }
    if (!state->fBuffer) {
        state->fBuffer = static_cast<char*>(tova_std_memory_alloc(1));
        if (!state->fBuffer)
            return -1;
        state->fBufferSize = 1;
    }
    if (!Convert(state, static_cast<const char*>(data), length))
        return -1;
    int32_t passed = 0;
    const int32_t verdict = TZynVirusChecker_Check(state->fScan, state->fBuffer, state->fBufferUsed, last, &passed);
    if (last && passed == state->fBufferUsed)
        state->fPassing = length;
    else
        state->fPassing = PassingOfData(state, static_cast<const char*>(data), length, passed);
    passing_out = state->fPassing;
    if (verdict >= 0)
        state->fLevel = verdict;
    return verdict;
}

int32_t ContentPassing(TVirusChecker* checker) { return StateOf(checker)->fPassing; }

int32_t URLNew(TVirusChecker* checker)
{
    TZynVirusChecker* scan = nullptr;
    const int32_t code = TZynVirusChecker_New(ContextOf(checker), &scan);
    checker->fData = reinterpret_cast<uintptr_t>(scan);
    return code;
}

void URLDelete(TVirusChecker* checker)
{
    if (checker->fData)
        (void)TZynVirusChecker_Delete(ScanOf(checker));
    checker->fData = 0;
}

// The adapter's flag is the word after the text, which the kernel's callers
// fill with the text's length: an empty URL is refused. The adapter reads a
// text to its NUL, and the kernel's texts need not end there: it is handed
// the given length only.
int32_t URLCheck(TVirusChecker* checker, const char* url, int32_t length, int32_t /*charset*/)
{
    if (!url || length <= 0)
        return TZynVirusChecker_CheckURL(ScanOf(checker), url, 0);
    char* text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!text)
        return TOVA_E_NOMEM;
    std::memcpy(text, url, size_t(length));
    text[length] = '\0';
    const int32_t level = TZynVirusChecker_CheckURL(ScanOf(checker), text, length);
    tova_std_memory_free(text);
    return level;
}

TZynVirusLog* AdapterLog(TVirusCheckLog* log) { return reinterpret_cast<TZynVirusLog*>(log->fData); }

int32_t LogLength(TVirusCheckLog* log) { return TZynVirusLog_Length(AdapterLog(log)); }

const void* LogGet(TVirusCheckLog* log, int32_t /*index*/)
{
    return TZynVirusLog_Length(AdapterLog(log)) >= 1 ? AdapterLog(log) : nullptr;
}

int32_t LogTake(TVirusCheckLog* log, TVirusChecker* checker)
{
    TZynVirusLog* taken = nullptr;
    const int32_t code = TZynVirusChecker_MakeLog(ScanOf(checker), &taken);
    log->fData = reinterpret_cast<uintptr_t>(taken);
    return code;
}

void LogDelete(TVirusCheckLog* log)
{
    if (log->fData)
        (void)TZynVirusLog_Delete(AdapterLog(log));
    log->fData = 0;
}

void FillClass(TZynCheckerClass* klass, int32_t kind, TZynVirusFactoryContext* context)
{
    TVirusCheckLogClass_Initialize(&klass->fLogClass, kind);
    klass->fLogClass.fLengthProc = LogLength;
    klass->fLogClass.fRawDataProc = LogGet;
    klass->fLogClass.fInitProc = LogTake;
    klass->fLogClass.fTidyProc = LogDelete;
    TVirusCheckerClass_Initialize(&klass->fClass, kind, &klass->fLogClass);
    klass->fContext = context;
    if (kind == TOVA_VIRUSCHECKER_URL) {
        klass->fClass.fInitProc = URLNew;
        klass->fClass.fTidyProc = URLDelete;
        klass->fClass.fCheckURLProc = URLCheck;
        return;
    }
    klass->fClass.fInitProc = ContentNew;
    klass->fClass.fTidyProc = ContentDelete;
    klass->fClass.fNotifyProc = ContentNotify;
    klass->fClass.fSetTypeProc = ContentSetType;
    klass->fClass.fSetLengthProc = ContentSetCharSet;
    klass->fClass.fCheckProc = ContentCheck;
    klass->fClass.fCheckedLengthProc = ContentPassing;
}

// The level of one check by a new checker of the kind; its log when asked.
template <typename Run>
int32_t CheckOnce(const TVirusCheckerFactory* factory, int32_t kind, TVirusCheckLog** out_log, Run run)
{
    if (out_log)
        *out_log = nullptr;
    TVirusChecker* checker = nullptr;
    if (!factory || TVirusCheckerFactory_NewChecker(factory, kind, &checker) != 0)
        return 0;
    const int32_t level = run(checker);
    if (level > 0 && out_log)
        (void)TVirusChecker_MakeLog(checker, out_log);
    TVirusChecker_Delete(checker);
    return level;
}

const void* CreateForGeneration() { return TVirusCheckerFactory_Create(); }

void DestroyForGeneration(const void* factory)
{
    TVirusCheckerFactory_Destroy(static_cast<TZynVirusCheckerFactory*>(const_cast<void*>(factory)));
}

}  // namespace

TZynVirusCheckerFactory* TVirusCheckerFactory_Create()
{
    auto* factory =
        static_cast<TZynVirusCheckerFactory*>(tova_std_memory_zeroalloc(int32_t(sizeof(TZynVirusCheckerFactory))));
    if (!factory)
        return nullptr;
    TZynVirusFactoryContext* context = nullptr;
    if (TZynVirusFactory_New(&context) != 0) {
        tova_std_memory_free(factory);
        return nullptr;
    }
    FillClass(&factory->fContent, TOVA_VIRUSCHECKER_DATA, context);
    FillClass(&factory->fURL, TOVA_VIRUSCHECKER_URL, context);
    TVirusCheckerFactory_Initialize(&factory->fFactory, &factory->fContent.fClass, &factory->fURL.fClass);
    return factory;
}

void TVirusCheckerFactory_Destroy(TZynVirusCheckerFactory* factory)
{
    if (!factory)
        return;
    TZynVirusFactory_Delete(factory->fContent.fContext);
    tova_std_memory_free(factory);
}

int32_t TVirusChecker_CheckBuffer(const TVirusCheckerFactory* factory, const void* data, int32_t length,
                                  int32_t kind, int32_t charset, TVirusCheckLog** out_log)
{
    return CheckOnce(factory, TOVA_VIRUSCHECKER_DATA, out_log, [&](TVirusChecker* checker) {
        if (checker->fClass->fKind == TOVA_VIRUSCHECKER_DATA) {
            TVirusChecker_SetType(checker, kind);
            TVirusChecker_SetLength(checker, charset);
        }
        int32_t passing = 0;
        return TVirusChecker_Check(checker, data, length, tova_true, &passing);
    });
}

int32_t TVirusChecker_CheckURLText(const TVirusCheckerFactory* factory, const char* url, TVirusCheckLog** out_log)
{
    return CheckOnce(factory, TOVA_VIRUSCHECKER_URL, out_log, [&](TVirusChecker* checker) {
        return TVirusChecker_CheckURL(checker, url, url ? int32_t(std::strlen(url)) : 0, 0);
    });
}

const TKernelVirusCheck gZynVirusCheck = {CreateForGeneration, DestroyForGeneration};
