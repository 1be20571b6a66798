/*
 * Forwards scanning work to procedures that an embedder supplies through class records, and owns
 * the lifetime of the checkers and logs those procedures work on. A checker is made on the heap or
 * bound into a caller's record, takes its class from the factory by kind, and reaches a procedure
 * only after its kind and the slot have been tested. A log is made from a checker through the log
 * class that the checker's class names, and is deleted separately. Initialisers run once the class
 * is set, and finalizers run before memory is freed.
 */
#include "tova/libinet/content/tova_viruschecker.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The factory holds a class for these two kinds only; another is the
// caller's mistake, reported and refused.
bool IsKnownKind(int32_t kind)
{
    if (kind == TOVA_SCANCHECKER_DATA || kind == TOVA_SCANCHECKER_URL)
        return true;
    // A wrong kind trips the assertion; where that does not stop the program, the false result
    // still makes the callers answer TOVA_E_INVAL.
    TOVA_ASSERT(tova_false);
    return false;
}

void InitCheckerClass(TScanCheckerClass* klass, int32_t kind, const TVirusCheckLogClass* log_class)
{
    // Zeroing leaves each procedure slot null, which the calls below read as nothing to do. It
    // also wipes procedures already filled in, so the embedder must set them after this.
    std::memset(klass, 0, sizeof *klass);
    klass->fKind = kind;
    klass->fLogClass = log_class;
}

void InitLogClass(TVirusCheckLogClass* klass, int32_t kind)
{
    std::memset(klass, 0, sizeof *klass);
    klass->fKind = kind;
}

const TScanCheckerClass* ClassOfKind(const TScanCheckerFactory* factory, int32_t kind)
{
    if (!factory)
        return nullptr;
    // Any kind other than data yields the URL class, so the kind has to be known before the call:
    // TScanChecker_New tests it and TScanChecker_Bind passes a constant. The result is null when
    // the factory lacks that class.
    return kind == TOVA_SCANCHECKER_DATA ? factory->fDataClass : factory->fURLClass;
}

int32_t Initialize(TScanChecker* checker, const TScanCheckerClass* klass, tova_bool bound)
{
    // The fields are set before the class's initialiser runs, so it can read fClass and leave its
    // own value in fState without having it overwritten.
    checker->fClass = klass;
    checker->fState = 0;
    checker->fBound = bound;
    return klass->fInitialize ? klass->fInitialize(checker) : TOVA_E_OK;
}

// The slot past the fifth means different things per kind, so a procedure
// is only reached through the kind it was written for.
const TScanCheckerClass* ClassIfKind(const TScanChecker* checker, int32_t kind)
{
    // Because fSetType and fCheckURL share one slot, setting type 5 on a URL checker without this
    // test would call the URL procedure with 5 in place of a text pointer.
    if (!checker || !checker->fClass || checker->fClass->fKind != kind)
        return nullptr;
    return checker->fClass;
}

}  // namespace

void TScanCheckerClass_InitData(TScanCheckerClass* klass, const TVirusCheckLogClass* log_class)
{
    InitCheckerClass(klass, TOVA_SCANCHECKER_DATA, log_class);
}

void TScanCheckerClass_InitURL(TScanCheckerClass* klass, const TVirusCheckLogClass* log_class)
{
    InitCheckerClass(klass, TOVA_SCANCHECKER_URL, log_class);
}

void TVirusCheckLogClass_InitData(TVirusCheckLogClass* klass) { InitLogClass(klass, TOVA_SCANCHECKER_DATA); }

void TVirusCheckLogClass_InitURL(TVirusCheckLogClass* klass) { InitLogClass(klass, TOVA_SCANCHECKER_URL); }

int32_t TScanChecker_New(const TScanCheckerFactory* factory, int32_t kind, TScanChecker** out_checker)
{
    *out_checker = nullptr;
    if (!IsKnownKind(kind))
        return TOVA_E_INVAL;
    const TScanCheckerClass* klass = ClassOfKind(factory, kind);
    if (!klass)
        return TOVA_E_INVAL;
    auto* checker = static_cast<TScanChecker*>(tova_std_memory_zeroalloc(int32_t(sizeof(TScanChecker))));
    if (!checker)
        return TOVA_E_NOMEM;
    const int32_t code = Initialize(checker, klass, tova_false);
    // The record is freed without calling fFinalize, so an initialiser that fails must itself
    // release what it had already acquired.
    if (code != TOVA_E_OK) {
        tova_std_memory_free(checker);
        return code;
    }
    *out_checker = checker;
    return TOVA_E_OK;
}

int32_t TScanChecker_Bind(const TScanCheckerFactory* factory, TScanChecker* checker)
{
    // The record is wiped even when binding then fails, so it must not hold a live checker at this
    // point.
    std::memset(checker, 0, sizeof *checker);
    const TScanCheckerClass* klass = ClassOfKind(factory, TOVA_SCANCHECKER_URL);
    if (!klass)
        return TOVA_E_INVAL;
    return Initialize(checker, klass, tova_true);
}

void TScanChecker_Delete(TScanChecker* checker)
{
    if (!checker)
        return;
    // The finalizer still needs the record and its fState, so it runs before the memory goes.
    if (checker->fClass && checker->fClass->fFinalize)
        checker->fClass->fFinalize(checker);
    if (!checker->fBound)
        tova_std_memory_free(checker);
}

void TScanChecker_Notify(TScanChecker* checker, int32_t code)
{
    if (const TScanCheckerClass* k = ClassIfKind(checker, TOVA_SCANCHECKER_DATA); k && k->fNotify)
        k->fNotify(checker, code);
}

void TScanChecker_SetType(TScanChecker* checker, int32_t type_id)
{
    if (const TScanCheckerClass* k = ClassIfKind(checker, TOVA_SCANCHECKER_DATA); k && k->fSetType)
        k->fSetType(checker, type_id);
}

void TScanChecker_SetEncoding(TScanChecker* checker, int32_t encoding)
{
    if (const TScanCheckerClass* k = ClassIfKind(checker, TOVA_SCANCHECKER_DATA); k && k->fSetEncoding)
        k->fSetEncoding(checker, encoding);
}

int32_t TScanChecker_Write(TScanChecker* checker, const void* bytes, int32_t length, tova_bool last,
                           int32_t* out_clean_length)
{
    const TScanCheckerClass* k = ClassIfKind(checker, TOVA_SCANCHECKER_DATA);
    // When no procedure answers, 0 comes back and out_clean_length is left unwritten, so a caller
    // that reads it must give it a value beforehand.
    return k && k->fWrite ? k->fWrite(checker, bytes, length, last, out_clean_length) : 0;
}

int32_t TScanChecker_CleanLength(TScanChecker* checker)
{
    const TScanCheckerClass* k = ClassIfKind(checker, TOVA_SCANCHECKER_DATA);
    // The -1 keeps "no answer" apart from a checker that reports 0 clean bytes.
    return k && k->fCleanLength ? k->fCleanLength(checker) : -1;
}

int32_t TScanChecker_CheckURL(TScanChecker* checker, const char* url, int32_t length)
{
    const TScanCheckerClass* k = ClassIfKind(checker, TOVA_SCANCHECKER_URL);
    return k && k->fCheckURL ? k->fCheckURL(checker, url, length) : 0;
}

int32_t TVirusCheckLog_New(TScanChecker* checker, TVirusCheckLog** out_log)
{
    *out_log = nullptr;
    const TScanCheckerClass* klass = checker ? checker->fClass : nullptr;
    if (!klass || !IsKnownKind(klass->fKind) || !klass->fLogClass)
        return TOVA_E_INVAL;
    auto* log = static_cast<TVirusCheckLog*>(tova_std_memory_zeroalloc(int32_t(sizeof(TVirusCheckLog))));
    if (!log)
        return TOVA_E_NOMEM;
    log->fClass = klass->fLogClass;
    // The initialiser gets the checker as well, its one chance here to take over what the log
    // needs; the log record itself keeps no pointer to the checker. If it fails, the log is freed
    // without fFinalize.
    const int32_t code = log->fClass->fInitialize ? log->fClass->fInitialize(log, checker) : TOVA_E_OK;
    if (code != TOVA_E_OK) {
        tova_std_memory_free(log);
        return code;
    }
    *out_log = log;
    return TOVA_E_OK;
}

void TVirusCheckLog_Delete(TVirusCheckLog* log)
{
    if (!log)
        return;
    if (log->fClass && log->fClass->fFinalize)
        log->fClass->fFinalize(log);
    tova_std_memory_free(log);
}

int32_t TVirusCheckLog_Length(TVirusCheckLog* log)
{
    // A null log, a log without a class and a class without the procedure all give -1, while 0 is
    // left for a log that has no data.
    return log && log->fClass && log->fClass->fLength ? log->fClass->fLength(log) : -1;
}

tova_bool TVirusCheckLog_GetRawData(TVirusCheckLog* log, void** out)
{
    *out = nullptr;
    return log && log->fClass && log->fClass->fGetRawData ? log->fClass->fGetRawData(log, out) : tova_false;
}

}  // namespace tova2
