// The simplest working forms of the contents, virus checker, page maker,
// pane and script-engine services the network document calls.
#include "tova/libwww/netdoc/tova_netdoc_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"

namespace tova2 {

namespace {

// Answers the services the network document calls, with the contents passed on to the content
// functions and the checker, browser, pane and script calls answered from one record, gServices. A
// caller fills the record through TNetDocServices_Get, runs the code that uses it, then reads back
// the counters and last values noted there. The record is shared by the whole process and nothing
// here guards it, so TNetDocServices_Reset belongs before each separate use.
TNetDocServices gServices;

}  // namespace

TNetDocServices* TNetDocServices_Get() { return &gServices; }

// Clears the counters, hooks and pointers first, then sets the four fields whose resting value is
// not zero. The order matters, because the assignment of the empty record would wipe them. With
// fLoadContent nil afterwards, TBrowserPane_LoadWritten returns 0 until a caller supplies a
// content.
void TNetDocServices_Reset()
{
    gServices = TNetDocServices{};
    gServices.fTakesVerdict = tova_true;
    gServices.fTakesLog = tova_true;
    gServices.fCharSetTold = -1;
    gServices.fLoadCharSet = -1;
}

// ---- Contents --------------------------------------------------------------------------

const char* TContent_LockBytes(TContent* content, int32_t* out_length)
{
    const char* bytes = nullptr;
    (void)TContentCoreSpec_LockBody(content->fSpec->fCore, &bytes, out_length);
    return bytes;
}

void TContent_UnlockBytes(TContent* content) { TContentCoreSpec_UnlockBody(content->fSpec->fCore); }

tova_bool TContent_IsComplete(const TContent* content) { return TContent_CheckDone(content); }

tova_bool TContent_IsOpenForWriting(const TContent* content)
{
    // A content loaded with the written-content flag takes text until it is complete.
    return (TContent_ByFlags(content) & TOVA_LOAD_WRITTEN_CONTENT) && !TContent_CheckDone(content) ? tova_true
                                                                                                  : tova_false;
}

int32_t TContent_AppendWrite(TContent* content, const char* text, int32_t length)
{
    return TContent_WriteText(content, text, length) ? 1 : 0;
}

void TContent_EndWrite(TContent* content) { TContent_FinishWrite(content); }

void TContent_SetScannedLength(TContent* content, int32_t length, tova_bool final)
{
    // A final call also fixes the declared length, so the two lengths agree from then on; earlier
    // calls move the scanned length alone.
    content->fBrowserWords->fScannedLength = length;
    if (final)
        content->fBrowserWords->fScannedDeclared = length;
}

// The network's form, until its module is linked.
void TContentReader_Finalize(TContentReader* reader)
{
    // The reader's own hook runs before the content is cleared, so it can still reach fContent.
    if (reader->fFinalize)
        reader->fFinalize(reader);
    reader->fContent = nullptr;
    reader->fState = 0;
}

// ---- Virus checker ---------------------------------------------------------------------

namespace {

// fBase must stay the first member: the procedures get a TScanChecker pointer and cast it back to
// this type.
struct TStreamChecker {
    TScanChecker fBase;
    int32_t fLength;
};

void StreamSetCharSet(TScanChecker*, int32_t charset) { gServices.fCharSetTold = charset; }

int32_t StreamWriteData(TScanChecker* checker, const void*, int32_t length, tova_bool, void*)
{
    // The call number picks the answer: calls 0 to 3 read fScanAnswers, and a fifth call or later
    // gives 0. The length is replaced, not added up, so TScanChecker_Length reports what the last
    // write passed.
    const int32_t call = gServices.fScanCalls++;
    reinterpret_cast<TStreamChecker*>(checker)->fLength = length;
    return call < 4 ? gServices.fScanAnswers[call] : 0;
}

void StreamDelete(TScanChecker* checker) { tova_std_memory_free(checker); }

// The log is the checker's own record: it stands for what the checker noted.
int32_t StreamGetLog(TScanChecker* checker, TVirusCheckLog** out)
{
    // On an error *out is left untouched. Otherwise the log is the checker's own memory under
    // another type, so StreamDelete ends both.
    if (gServices.fLogError)
        return gServices.fLogError;
    *out = reinterpret_cast<TVirusCheckLog*>(checker);
    return TOVA_E_OK;
}

constexpr TScanCheckerOps kStreamCheckerOps = {nullptr, StreamSetCharSet, StreamWriteData, StreamDelete, nullptr,
                                               StreamGetLog};

}  // namespace

TScanChecker* TScanChecker_NewStream(TBrowserPane*, TContent*, int32_t* out_error)
{
    *out_error = gServices.fScanCreateError;
    if (*out_error)
        return nullptr;
    // Zeroed memory makes the length 0 before the first write. The block is released by
    // StreamDelete through the procedure table.
    auto* checker = static_cast<TStreamChecker*>(tova_std_memory_zeroalloc(int32_t(sizeof(TStreamChecker))));
    if (!checker) {
        *out_error = TOVA_E_NOMEM;
        return nullptr;
    }
    checker->fBase.fOps = &kStreamCheckerOps;
    return &checker->fBase;
}

int32_t TScanChecker_Length(const TScanChecker* checker)
{
    return reinterpret_cast<const TStreamChecker*>(checker)->fLength;
}

void TScanChecker_SetResult(TScanChecker*, int32_t) { gServices.fResultsToChecker++; }

tova_bool TBrowser_HasScanFactory(TBrowserPane*) { return gServices.fScanFactory; }

tova_bool TBrowser_TakeScanVerdict(TBrowserPane*, TNetDoc*, int32_t) { return gServices.fTakesVerdict; }

tova_bool TBrowser_TakeScanLog(TBrowserPane*, TVirusCheckLog*) { return gServices.fTakesLog; }

void TBrowser_ReportContentError(TBrowserPane*, TContent*, int32_t error) { gServices.fReportedError = error; }

tova_bool TBrowserPane_ExemptsScan(TBrowserPane*, TContent*) { return tova_false; }

// ---- Pane ------------------------------------------------------------------------------

int32_t TBrowserPane_LoadWritten(TBrowserPane*, TFixedString, int32_t mode, const char* text, int32_t length,
                                 int32_t charset, uint32_t flags, TContent** out_content)
{
    gServices.fLoads++;
    // One byte is kept for the terminator: of a 300-byte text, 255 bytes are kept and the zero
    // goes to index 255.
    const int32_t room = int32_t(sizeof gServices.fLoadText) - 1;
    const int32_t copied = length < room ? length : room;
    tova_mem_copy(gServices.fLoadText, text, copied);
    gServices.fLoadText[copied] = 0;
    gServices.fLoadCharSet = charset;
    gServices.fLoadMode = mode;
    gServices.fLoadFlags = flags;
    *out_content = gServices.fLoadContent;
    return gServices.fLoadContent ? 1 : 0;
}

// ---- Script engines --------------------------------------------------------------------

struct TScriptEngine {
    int32_t fUnused;
};

namespace {

// Only the address of this object matters, as a non-nil answer; the running state is in gServices.
TScriptEngine gEngine;

}  // namespace

TScriptEngine* TPageDepot_ScriptEngine(TBrowserPane*, int32_t) { return gServices.fScriptEngine ? &gEngine : nullptr; }

tova_bool TScriptEngine_IsRunning(const TScriptEngine*) { return gServices.fRunning != 0; }

intptr_t TScriptEngine_Run(TScriptEngine*, const char*, int32_t, int32_t, int32_t)
{
    // The text is not looked at: the run leaves whatever fRunLeaves holds, and 0 there means the
    // script finished at once.
    gServices.fScriptRuns++;
    gServices.fRunning = gServices.fRunLeaves;
    return gServices.fRunLeaves;
}

intptr_t TPageDepot_RunningScript(TBrowserPane*) { return gServices.fRunning; }

void TPageDepot_ReleaseRunningScript(TBrowserPane*)
{
    gServices.fReleased++;
    gServices.fRunning = 0;
}

void TPageDepot_RunScriptEngines(TBrowserPane*)
{
    // The hook decides what a step does; fRunning stays as it is unless the hook changes it, for
    // instance through TPageDepot_ReleaseRunningScript.
    if (gServices.fEngineStep)
        gServices.fEngineStep(gServices.fEngineUser);
}

}  // namespace tova2
