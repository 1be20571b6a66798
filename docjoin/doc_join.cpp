// PDF glue library: the handle, its context holder, run control and the library's set-up exports.
#include "docjoin/doc_join_private.h"

#include <cstring>

namespace {

// The kit reaches this and the next three functions through the KitHost record filled in
// NewContextHolder. The first parameter is that record's user word, which only HostPending needs.
void* HostAlloc(void*, size_t size) {
    return TPDFStub_MemoryAllocate(size);
}

void HostFree(void*, void* block) {
    TPDFStub_MemoryFree(block);
}

uint32_t HostTick(void*) {
    return TPDFStub_GetTickCount();
}

// Engine work appeared or ran out: flag bit 2 follows it and the host hears of each change.
void HostPending(void* user, int32_t pending) {
    auto* h = static_cast<TDocJoin*>(user);
    if (pending) {
        h->fFlags |= TDOCJOIN_FLAG_PENDING;
    } else {
        h->fFlags &= ~TDOCJOIN_FLAG_PENDING;
    }
    // The second word is the reverse of pending: 0 while work remains, 1 when it has run out. The
    // flag is changed first, so a host that reads TDocJoin_Flag inside the side effect sees the
    // new state.
    TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_PROGRESS, pending ? 0 : 1};
    DocJoin_SendSideEffect(h, record);
}

// Null means the holder itself could not be allocated. When only the kit context fails, the holder
// still comes back with a null m_context, so the caller must test both.
CDocJoinContext* NewContextHolder(TDocJoin* h) {
    auto* holder = static_cast<CDocJoinContext*>(TPDFStub_MemoryAllocate(sizeof(CDocJoinContext)));
    if (holder == nullptr) {
        return nullptr;
    }
    holder->m_context = nullptr;
    holder->fHandle = nullptr;
    KitHost host = {h, HostAlloc, HostFree, HostTick, HostPending, DocJoinFont_DrawDevice};
    holder->m_context = Kit_NewContext(&host);
    if (holder->m_context == nullptr) {
        TPDFStub_Print("!!!");
    } else {
        DocJoinFont_Install(holder->m_context);
    }
    return holder;
}

void DeleteContextHolder(CDocJoinContext* holder) {
    if (holder != nullptr) {
        Kit_DeleteContext(holder->m_context);
        TPDFStub_MemoryFree(holder);
    }
}

}  // namespace

// Returns null after reporting the failed assertion, so callers that may run without a context
// test the result.
KitContext* DocJoin_Context(TDocJoin* h) {
    KitContext* context = h->fContext != nullptr ? h->fContext->m_context : nullptr;
    if (context == nullptr) {
        TPDFStub_AssertFail("m_context", "verso_gluep.h", __LINE__);
    }
    return context;
}

// The record is writable because some side effects are questions: the document's Opened reads the
// host's answer from record[1] after this returns.
int32_t DocJoin_SendSideEffect(TDocJoin* h, TDocJoinWord* record) {
    // A host that registered no procedure hears nothing.
    if (h->fSideEffectProc == nullptr) {
        return 0;
    }
    return h->fSideEffectProc(h->fSideEffectUser, record);
}

// The page hints are loaded before the run, so fetch checks made during it can match byte offsets
// to pages.
void DocJoin_RunFor(TDocJoin* h, uint32_t ms) {
    KitContext* kit = DocJoin_Context(h);
    if (kit != nullptr) {
        if (h->fDoc != nullptr) {
            CDocJoinDoc_LoadPageHints(h->fDoc);
        }
        Kit_Run(kit, ms);
    }
}

extern "C" {

int32_t DocJoin_Initialize() {
    if (!TPDFStub_Installed()) {
        return 0;
    }
    return TPDFStub_MemoryInitialize() != 0 ? 1 : 0;
}

int32_t DocJoin_Finalize() {
    return TPDFStub_Installed() ? TPDFStub_MemoryFinalize() : 0;
}

// Builds the context, then the document, then the view, and returns a handle only when all three
// exist. Any failure gives null with everything already built released.
TDocJoin* DocJoin_New() {
    if (!TPDFStub_Installed()) {
        return nullptr;
    }
    auto* h = static_cast<TDocJoin*>(TPDFStub_MemoryAllocate(sizeof(TDocJoin)));
    if (h == nullptr) {
        return nullptr;
    }
    // The failure path below and DocJoin_SendSideEffect test members for null, so the block must
    // be zeroed before anything is built.
    TPDFStub_MemSet(h, 0, sizeof(TDocJoin));
    h->fContext = NewContextHolder(h);
    if (h->fContext != nullptr && h->fContext->m_context != nullptr) {
        h->fContext->fHandle = h;
        // The document takes its kit context from the handle, so fContext has to be in place by
        // now.
        h->fDoc = CDocJoinDoc_New(h);
        h->fView = h->fDoc != nullptr ? CDocJoinView_New(h) : nullptr;
        if (h->fView != nullptr) {
            h->fFlags |= TDOCJOIN_FLAG_LIVE;
            return h;
        }
    }
    // This point is reached only with a null fView. The document goes before the context because
    // closing it uses that context.
    CDocJoinDoc_Delete(h->fDoc);
    CDocJoinView_Delete(h->fView);
    DeleteContextHolder(h->fContext);
    TPDFStub_MemoryFree(h);
    return nullptr;
}

void DocJoin_SetCacheLimit(int32_t, int32_t) {}

int32_t DocJoin_IsValidPDF(void*, const void*, int32_t, int32_t*) {
    return -1;
}

void TDocJoin_Delete(TDocJoin* h) {
    if (h == nullptr) {
        return;
    }
    h->fFlags &= ~TDOCJOIN_FLAG_LIVE;
    // The tasks and the side effects they raise end with the view and the document.
    h->fSideEffectProc = nullptr;
    // The view goes first and its pointer is cleared, because closing the document detaches
    // whatever view the handle still names and would otherwise touch freed memory.
    CDocJoinView_Delete(h->fView);
    h->fView = nullptr;
    CDocJoinDoc_Delete(h->fDoc);
    h->fDoc = nullptr;
    // The context must outlast the document, whose paths and MuPDF objects are freed through it.
    DeleteContextHolder(h->fContext);
    TPDFStub_MemSet(h, 0, sizeof(TDocJoin));
    TPDFStub_MemoryFree(h);
}

uint32_t TDocJoin_Flag(TDocJoin* h) {
    return h->fFlags;
}

uint8_t* TDocJoin_DebugBar(TDocJoin* h) {
    return h->fDebugBar;
}

void TDocJoin_SetMemoryThresholds(TDocJoin* h, int32_t soft, int32_t quantum, int32_t hard) {
    KitContext* kit = DocJoin_Context(h);
    if (kit != nullptr) {
        Kit_SetBudget(kit, static_cast<size_t>(soft), static_cast<size_t>(quantum), static_cast<size_t>(hard));
    }
}

void TDocJoin_SetGluePref(TDocJoin* h, const TDocJoinGluePref* pref) {
    // Only the pointer is kept, so the preferences must stay alive as long as the handle may use
    // them.
    h->fGluePref = pref;
}

void TDocJoin_SetNotifyProc(TDocJoin* h, void* user, TDocJoinNotifyProc proc) {
    h->fNotifyUser = user;
    h->fNotifyProc = proc;
}

// Either output may be null when the caller wants only the other one.
void TDocJoin_NotifyProc(TDocJoin* h, void** user, TDocJoinNotifyProc* proc) {
    if (user != nullptr) {
        *user = h->fNotifyUser;
    }
    if (proc != nullptr) {
        *proc = h->fNotifyProc;
    }
}

// A null procedure turns side effects off, since DocJoin_SendSideEffect then returns 0 without
// calling anything.
void TDocJoin_SetSideEffectProc(TDocJoin* h, void* user, TDocJoinSideEffectProc proc) {
    h->fSideEffectUser = user;
    h->fSideEffectProc = proc;
}

int32_t TDocJoin_SideEffectSetPosition(TDocJoin* h, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    // The record's order differs from the parameters': arguments 1, 2, 3, 4, 5 are sent as 1, 3,
    // 5, 2, 4.
    TDocJoinWord record[6] = {TOVA_PDF_SIDEEFFECT_SETPOSITION, a, c, e, b, d};
    return DocJoin_SendSideEffect(h, record);
}

// Does the work of DocJoin_RunFor, but a missing context is passed over without an assertion. A
// negative time runs as 0, because the unsigned cast would make it huge; the return value is still
// the caller's number, so -5 runs for 0 and returns -5.
int32_t TDocJoin_Progress(TDocJoin* h, int32_t ms) {
    if (h->fContext != nullptr && h->fContext->m_context != nullptr) {
        if (h->fDoc != nullptr) {
            CDocJoinDoc_LoadPageHints(h->fDoc);
        }
        Kit_Run(h->fContext->m_context, static_cast<uint32_t>(ms < 0 ? 0 : ms));
    }
    return ms;
}

int32_t TDocJoin_IsMainThread(TDocJoin*) {
    return 0;
}

}  // extern "C"
