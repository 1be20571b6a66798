// Virus-check hook: factory, checkers and check logs.
#include "tova/libinet/content/tova_viruschecker.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

namespace {

// The factory has a word for these two kinds only; another is the caller's
// mistake, reported and refused rather than read past the factory.
bool IsKnownKind(int32_t kind)
{
    if (kind == TOVA_VIRUSCHECKER_DATA || kind == TOVA_VIRUSCHECKER_URL)
        return true;
    // The return after the assertion still counts wherever execution goes on: the factory calls
    // and TVirusChecker_MakeLog turn it into TOVA_E_INVAL.
    TOVA_ASSERT_MSG(false, "tova_false");
    return false;
}

}  // namespace

void TVirusCheckerClass_Initialize(TVirusCheckerClass* klass, int32_t kind, const TVirusCheckLogClass* log_class)
{
    // Zeroing leaves every procedure null, and the calls below read a null procedure as one the
    // class does not offer. An implementation therefore fills in its procedures after this call;
    // set before it, they would be wiped.
    memset(klass, 0, sizeof(*klass));
    klass->fKind = kind;
    klass->fLogClass = log_class;
}

void TVirusCheckLogClass_Initialize(TVirusCheckLogClass* klass, int32_t kind)
{
    klass->fKind = kind;
    klass->fInitProc = nullptr;
    klass->fTidyProc = nullptr;
}

void TVirusCheckerFactory_Initialize(TVirusCheckerFactory* factory, const TVirusCheckerClass* content_class,
                                     const TVirusCheckerClass* url_class)
{
    // The table keeps the pointers themselves and a checker takes one over into fClass, so both
    // classes must outlive the factory and the checkers made from it. A null entry is accepted and
    // means that no check is offered for that kind.
    factory->fClasses[TOVA_VIRUSCHECKER_DATA] = content_class;
    factory->fClasses[TOVA_VIRUSCHECKER_URL] = url_class;
}

int32_t TVirusCheckerFactory_InitChecker(const TVirusCheckerFactory* factory, int32_t kind, TVirusChecker* checker)
{
    // Both words are set before the kind is looked at, so a refused checker holds no class and can
    // still be passed to TVirusChecker_Tidy.
    checker->fClass = nullptr;
    checker->fData = 0;
    if (!IsKnownKind(kind))
        return TOVA_E_INVAL;
    checker->fClass = factory->fClasses[kind];
    // A kind without a class, or a class without fInitProc, counts as success with code 0. On a
    // checker without a class TVirusChecker_Check then gives 0 and TVirusChecker_CheckedLength
    // gives -1.
    return checker->fClass && checker->fClass->fInitProc ? checker->fClass->fInitProc(checker) : 0;
}

int32_t TVirusCheckerFactory_NewChecker(const TVirusCheckerFactory* factory, int32_t kind, TVirusChecker** out_checker)
{
    *out_checker = nullptr;
    if (!IsKnownKind(kind))
        return TOVA_E_INVAL;
    auto* checker = static_cast<TVirusChecker*>(tova_std_memory_zeroalloc(int32_t(sizeof(TVirusChecker))));
    if (!checker) return TOVA_E_NOMEM;
    const int32_t code = TVirusCheckerFactory_InitChecker(factory, kind, checker);
    // Any code but 0, a positive one too, drops the checker. fTidyProc is not run here, so an init
    // procedure that fails has to release what it had taken before it returns.
    if (code != 0) {
        tova_std_memory_free(checker);
        return code;
    }
    *out_checker = checker;
    return TOVA_E_OK;
}

void TVirusChecker_Tidy(TVirusChecker* checker)
{
    if (checker->fClass && checker->fClass->fTidyProc) checker->fClass->fTidyProc(checker);
}

void TVirusChecker_Delete(TVirusChecker* checker)
{
    if (!checker) return;
    // Tidy comes before the free because fTidyProc is handed the checker itself and may read fData
    // from its block.
    TVirusChecker_Tidy(checker);
    tova_std_memory_free(checker);
}

namespace {

// The procedures past the fifth word exist only in content checkers.
bool IsContentChecker(const TVirusChecker* checker)
{
    return checker->fClass && checker->fClass->fKind == TOVA_VIRUSCHECKER_DATA;
}

}  // namespace

void TVirusChecker_SetType(TVirusChecker* checker, int32_t mime_type)
{
    if (IsContentChecker(checker) && checker->fClass->fSetTypeProc) checker->fClass->fSetTypeProc(checker, mime_type);
}

void TVirusChecker_SetLength(TVirusChecker* checker, int32_t length)
{
    if (IsContentChecker(checker) && checker->fClass->fSetLengthProc)
        checker->fClass->fSetLengthProc(checker, length);
}

void TVirusChecker_Notify(TVirusChecker* checker, int32_t code)
{
    if (IsContentChecker(checker) && checker->fClass->fNotifyProc) checker->fClass->fNotifyProc(checker, code);
}

int32_t TVirusChecker_Check(TVirusChecker* checker, const void* data, int32_t length, tova_bool last,
                            int32_t* out_information)
{
    if (!IsContentChecker(checker) || !checker->fClass->fCheckProc) return 0;
    return checker->fClass->fCheckProc(checker, data, length, last, out_information);
}

int32_t TVirusChecker_CheckURL(TVirusChecker* checker, const char* url, int32_t length, int32_t flags)
{
    if (!checker->fClass || checker->fClass->fKind != TOVA_VIRUSCHECKER_URL || !checker->fClass->fCheckURLProc) return 0;
    return checker->fClass->fCheckURLProc(checker, url, length, flags);
}

int32_t TVirusChecker_CheckedLength(TVirusChecker* checker)
{
    // A length of 0 is a possible answer, so -1 stands for a checker that cannot tell.
    if (!IsContentChecker(checker) || !checker->fClass->fCheckedLengthProc) return -1;
    return checker->fClass->fCheckedLengthProc(checker);
}

int32_t TVirusChecker_InitLog(TVirusChecker* checker, TVirusCheckLog* log)
{
    log->fClass = checker->fClass ? checker->fClass->fLogClass : nullptr;
    log->fData = 0;
    return log->fClass && log->fClass->fInitProc ? log->fClass->fInitProc(log, checker) : 0;
}

int32_t TVirusChecker_MakeLog(TVirusChecker* checker, TVirusCheckLog** out_log)
{
    *out_log = nullptr;
    // A checker without a class is given the kind -1, which is neither 0 nor 1, and so gets
    // TOVA_E_INVAL. TVirusChecker_InitLog called by itself takes such a checker and leaves the log
    // without a class.
    if (!IsKnownKind(checker->fClass ? checker->fClass->fKind : -1))
        return TOVA_E_INVAL;
    auto* log = static_cast<TVirusCheckLog*>(tova_std_memory_zeroalloc(int32_t(sizeof(TVirusCheckLog))));
    if (!log) return TOVA_E_NOMEM;
    const int32_t code = TVirusChecker_InitLog(checker, log);
    if (code != 0) {
        tova_std_memory_free(log);
        return code;
    }
    *out_log = log;
    return TOVA_E_OK;
}

void TVirusCheckLog_Delete(TVirusCheckLog* log)
{
    if (!log) return;
    if (log->fClass && log->fClass->fTidyProc) log->fClass->fTidyProc(log);
    tova_std_memory_free(log);
}

int32_t TVirusCheckLog_Length(TVirusCheckLog* log)
{
    return log->fClass && log->fClass->fLengthProc ? log->fClass->fLengthProc(log) : -1;
}

const void* TVirusCheckLog_GetRawData(TVirusCheckLog* log, int32_t index)
{
    return log->fClass && log->fClass->fRawDataProc ? log->fClass->fRawDataProc(log, index) : nullptr;
}
