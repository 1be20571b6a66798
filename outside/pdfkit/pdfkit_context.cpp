// PDF kit: the application context, its memory budget, its tasks and its data-store stream.
#include "outside/pdfkit/pdfkit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

const char kKitRuntime[] = "tetraphilia_runtime";
const char kKitTooLargeOffset[] = "too large offset";

// ---- Memory budget -----------------------------------------------------------------------------

size_t Kit_BudgetSize(size_t n) {
    if (n > 4096) {
        return (n + 4095) & ~static_cast<size_t>(4095);
    }
    size_t size = 1;
    while (size < n) {
        size <<= 1;
    }
    return size;
}

struct KitBlockHeader {
    size_t fCounted;
    size_t fSize;
    KitBlockHeader* fPrev;
    KitBlockHeader* fNext;
};
static_assert(sizeof(KitBlockHeader) <= KIT_BLOCK_HEADER, "the header fits its room");

namespace {

// Whether in use + n + 8 passes the limit, for any n (a damaged file can ask
// for sizes near the top of the range, where the sum would wrap around).
bool Exceeds(size_t in_use, size_t n, size_t limit) {
    return n > limit || in_use + 8 > limit - n;
}

void* KitAlloc(void* opaque, size_t n) {
    auto* kit = static_cast<KitContext*>(opaque);
    KitBudget& budget = kit->fBudget;
    if (Exceeds(budget.fInUse, n, budget.fHard)) {
        // MuPDF answers a null block by emptying its caches and asking again.
        return nullptr;
    }
    if (Exceeds(budget.fInUse, n, budget.fSoft) && kit->fFz != nullptr) {
        int phase = 0;
        size_t want = n > budget.fQuantum ? n : budget.fQuantum;
        (void)fz_store_scavenge_external(kit->fFz, want, &phase);
        if (Exceeds(budget.fInUse, n, budget.fHard)) {
            return nullptr;
        }
    }
    auto* raw = static_cast<uint8_t*>(kit->fHost.fAlloc(kit->fHost.fUser, n + KIT_BLOCK_HEADER));
    if (raw == nullptr) {
        return nullptr;
    }
    auto* header = reinterpret_cast<KitBlockHeader*>(raw);
    header->fCounted = Kit_BudgetSize(n);
    header->fSize = n;
    header->fPrev = nullptr;
    header->fNext = kit->fLive;
    if (kit->fLive != nullptr) {
        kit->fLive->fPrev = header;
    }
    kit->fLive = header;
    budget.fInUse += header->fCounted;
    if (budget.fInUse > budget.fPeak) {
        budget.fPeak = budget.fInUse;
    }
    return raw + KIT_BLOCK_HEADER;
}

void KitFree(void* opaque, void* block) {
    if (block == nullptr) {
        return;
    }
    auto* kit = static_cast<KitContext*>(opaque);
    uint8_t* raw = static_cast<uint8_t*>(block) - KIT_BLOCK_HEADER;
    auto* header = reinterpret_cast<KitBlockHeader*>(raw);
    kit->fBudget.fInUse -= header->fCounted;
    if (header->fPrev != nullptr) {
        header->fPrev->fNext = header->fNext;
    } else {
        kit->fLive = header->fNext;
    }
    if (header->fNext != nullptr) {
        header->fNext->fPrev = header->fPrev;
    }
    kit->fHost.fFree(kit->fHost.fUser, raw);
}

void* KitRealloc(void* opaque, void* old, size_t n) {
    if (old == nullptr) {
        return KitAlloc(opaque, n);
    }
    if (n == 0) {
        KitFree(opaque, old);
        return nullptr;
    }
    size_t had = reinterpret_cast<KitBlockHeader*>(static_cast<uint8_t*>(old) - KIT_BLOCK_HEADER)->fSize;
    void* block = KitAlloc(opaque, n);
    if (block == nullptr) {
        return nullptr;
    }
    memcpy(block, old, had < n ? had : n);
    KitFree(opaque, old);
    return block;
}

// MuPDF's warnings about damaged files are many; the glue reports what matters.
void KitQuiet(void*, const char*) {}

// ---- Tasks -------------------------------------------------------------------------------------

void KitReportPending(KitContext* kit) {
    int32_t pending = Kit_Runnable(kit) > 0 ? 1 : 0;
    if (pending != kit->fPending) {
        kit->fPending = pending;
        if (kit->fHost.fPending != nullptr) {
            kit->fHost.fPending(kit->fHost.fUser, pending);
        }
    }
}

void FreeLive(KitContext* kit) {
    while (KitBlockHeader* header = kit->fLive) {
        kit->fLive = header->fNext;
        kit->fHost.fFree(kit->fHost.fUser, header);
    }
}

}  // namespace

KitContext* Kit_NewContext(const KitHost* host) {
    auto* kit = static_cast<KitContext*>(host->fAlloc(host->fUser, sizeof(KitContext)));
    if (kit == nullptr) {
        return nullptr;
    }
    memset(kit, 0, sizeof(*kit));
    kit->fHost = *host;
    kit->fBudget = KitBudget{KIT_DEFAULT_SOFT, KIT_DEFAULT_QUANTUM, KIT_DEFAULT_HARD, 0, 0};
    fz_alloc_context alloc = {kit, KitAlloc, KitRealloc, KitFree};
    // The resource store stays under the soft limit, so that caches give way
    // before the hard limit refuses anything.
    kit->fFz = fz_new_context(&alloc, nullptr, KIT_DEFAULT_SOFT / 2);
    if (kit->fFz == nullptr) {
        FreeLive(kit);
        host->fFree(host->fUser, kit);
        return nullptr;
    }
    fz_set_warning_callback(kit->fFz, KitQuiet, nullptr);
    fz_set_error_callback(kit->fFz, KitQuiet, nullptr);
    fz_try(kit->fFz) {
        fz_register_document_handlers(kit->fFz);
    }
    fz_catch(kit->fFz) {
        fz_drop_context(kit->fFz);
        FreeLive(kit);
        host->fFree(host->fUser, kit);
        return nullptr;
    }
    return kit;
}

void Kit_DeleteContext(KitContext* kit) {
    if (kit == nullptr) {
        return;
    }
    kit->fTasks = nullptr;
    fz_drop_context(kit->fFz);
    KitHost host = kit->fHost;
    FreeLive(kit);
    host.fFree(host.fUser, kit);
}

void Kit_SetBudget(KitContext* kit, size_t soft, size_t quantum, size_t hard) {
    kit->fBudget.fSoft = soft;
    kit->fBudget.fQuantum = quantum;
    kit->fBudget.fHard = hard;
}

void Kit_TaskStart(KitContext* kit, KitTask* task) {
    if (!task->fQueued) {
        task->fNext = nullptr;
        KitTask** at = &kit->fTasks;
        while (*at != nullptr) {
            at = &(*at)->fNext;
        }
        *at = task;
        task->fQueued = 1;
    }
    task->fWaitOn = nullptr;
    KitReportPending(kit);
}

void Kit_TaskStop(KitContext* kit, KitTask* task) {
    for (KitTask** at = &kit->fTasks; *at != nullptr; at = &(*at)->fNext) {
        if (*at == task) {
            *at = task->fNext;
            break;
        }
    }
    task->fQueued = 0;
    task->fWaitOn = nullptr;
    task->fNext = nullptr;
    KitReportPending(kit);
}

void Kit_Pulse(KitContext* kit, KitEvent* event) {
    for (KitTask* task = kit->fTasks; task != nullptr; task = task->fNext) {
        if (task->fWaitOn == event) {
            task->fWaitOn = nullptr;
        }
    }
    event->fWaiters = 0;
    KitReportPending(kit);
}

int32_t Kit_Runnable(const KitContext* kit) {
    int32_t count = 0;
    for (const KitTask* task = kit->fTasks; task != nullptr; task = task->fNext) {
        count += task->fWaitOn == nullptr ? 1 : 0;
    }
    return count;
}

void Kit_Run(KitContext* kit, uint32_t ms) {
    uint32_t start = kit->fHost.fTick(kit->fHost.fUser);
    do {
        KitTask* task = kit->fTasks;
        while (task != nullptr && task->fWaitOn != nullptr) {
            task = task->fNext;
        }
        if (task == nullptr) {
            break;
        }
        // A task that yields goes behind the others, so that each gets its
        // turn. It stays runnable while it moves: the host hears of no change.
        KitTask** at = &kit->fTasks;
        while (*at != task) {
            at = &(*at)->fNext;
        }
        *at = task->fNext;
        task->fNext = nullptr;
        while (*at != nullptr) {
            at = &(*at)->fNext;
        }
        *at = task;
        KitStatus status = task->fRun(kit, task);
        // The task may have stopped itself (and been freed) inside its run.
        bool still_queued = false;
        for (KitTask* t = kit->fTasks; t != nullptr; t = t->fNext) {
            still_queued = still_queued || t == task;
        }
        if (still_queued) {
            if (status == KIT_DONE) {
                Kit_TaskStop(kit, task);
            } else if (status == KIT_WAIT && task->fWaitOn != nullptr) {
                task->fWaitOn->fWaiters++;
                KitReportPending(kit);
            }
        }
    } while (kit->fHost.fTick(kit->fHost.fUser) - start < ms);
}

// ---- Errors ------------------------------------------------------------------------------------

void Kit_Throw(fz_context* ctx, const char* domain, int32_t code) {
    fz_throw(ctx, FZ_ERROR_GENERIC, "%s:%d", domain, code);
}

void Kit_CaughtError(fz_context* ctx, const char** domain, int32_t* code) {
    *domain = kKitRuntime;
    *code = 1;
    if (fz_caught(ctx) == FZ_ERROR_MEMORY) {
        *code = 0;
        return;
    }
    const char* message = fz_caught_message(ctx);
    for (const char* known : {kKitRuntime, kKitTooLargeOffset}) {
        size_t length = strlen(known);
        if (strncmp(message, known, length) == 0 && message[length] == ':') {
            *domain = known;
            *code = static_cast<int32_t>(strtol(message + length + 1, nullptr, 10));
            return;
        }
    }
}

bool Kit_CaughtTryLater(fz_context* ctx) {
    return fz_caught(ctx) == FZ_ERROR_TRYLATER;
}

// ---- The store's stream ------------------------------------------------------------------------

namespace {

enum : int32_t { KIT_STREAM_BUFFER = 4096 };

// MuPDF's progressive reader can go back to one damaged object for ever, or
// circle among many places around it: when this many seeks in a row go to
// one of the places sought last, reading fails.
enum : int32_t { KIT_STREAM_STUCK = 1000, KIT_STREAM_RECENT = 256 };

struct KitStoreStream {
    KitContext* fKit;
    KitDataStore* fStore;
    int64_t fRecentSeeks[KIT_STREAM_RECENT];
    int32_t fNextRecent;
    int32_t fSameSeeks;
    uint8_t fBuffer[KIT_STREAM_BUFFER];
};

int KitStreamNext(fz_context* ctx, fz_stream* stm, size_t) {
    auto* state = static_cast<KitStoreStream*>(stm->state);
    KitDataStore* store = state->fStore;
    int64_t length = store->fClass->fGetLength(state->fKit, store);
    if (state->fSameSeeks > KIT_STREAM_STUCK) {
        // An end read here would not do: the hinted object search takes an
        // object that is not there at the end for "read on" and seeks back.
        fz_throw(ctx, FZ_ERROR_TRYLATER, "reads circle");
    }
    if (length >= 0 && stm->pos >= length) {
        return EOF;
    }
    KitDataBlock* block = nullptr;
    int32_t count = 0;
    // A block the host took back reads as empty: ask the store once more.
    for (int attempt = 0; attempt < 2 && count == 0; attempt++) {
        block = store->fClass->fGetBlock(state->fKit, store, stm->pos);
        count = block->fCount;
        if (count > KIT_STREAM_BUFFER) {
            count = KIT_STREAM_BUFFER;
        }
        if (count > 0) {
            memcpy(state->fBuffer, block->fData, static_cast<size_t>(count));
        }
        block->fClass->fRelease(state->fKit, block);
    }
    if (count == 0) {
        if (length < 0) {
            Kit_Throw(ctx, kKitRuntime, 1);
        }
        return EOF;
    }
    stm->rp = state->fBuffer;
    stm->wp = state->fBuffer + count;
    stm->pos += count;
    return *stm->rp++;
}

void KitStreamSeek(fz_context* ctx, fz_stream* stm, int64_t offset, int whence) {
    auto* state = static_cast<KitStoreStream*>(stm->state);
    int64_t target = offset;
    if (whence == SEEK_CUR) {
        target = stm->pos - (stm->wp - stm->rp) + offset;
    } else if (whence == SEEK_END) {
        int64_t length = state->fStore->fClass->fGetLength(state->fKit, state->fStore);
        if (length < 0) {
            fz_throw(ctx, FZ_ERROR_TRYLATER, "length not known yet");
        }
        target = length + offset;
    }
    if (target < 0) {
        target = 0;
    }
    bool again = false;
    for (int64_t recent : state->fRecentSeeks) {
        again = again || recent == target;
    }
    if (again) {
        state->fSameSeeks++;
    } else {
        state->fSameSeeks = 0;
        state->fRecentSeeks[state->fNextRecent] = target;
        state->fNextRecent = (state->fNextRecent + 1) % KIT_STREAM_RECENT;
    }
    stm->pos = target;
    stm->rp = stm->wp = state->fBuffer;
}

void KitStreamDrop(fz_context* ctx, void* state) {
    fz_free(ctx, state);
}

}  // namespace

fz_stream* Kit_OpenStoreStream(KitContext* kit, KitDataStore* store) {
    fz_context* ctx = kit->fFz;
    auto* state = static_cast<KitStoreStream*>(fz_malloc(ctx, sizeof(KitStoreStream)));
    state->fKit = kit;
    state->fStore = store;
    for (int64_t& recent : state->fRecentSeeks) {
        recent = -1;
    }
    state->fNextRecent = 0;
    state->fSameSeeks = 0;
    fz_stream* stm = fz_new_stream(ctx, state, KitStreamNext, KitStreamDrop);
    stm->seek = KitStreamSeek;
    stm->progressive = store->fProgressive;
    return stm;
}

void Kit_MendXRef(fz_context* ctx, fz_document* doc) {
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    while (pdf != nullptr && pdf->num_xref_sections > 1 && pdf->xref_base < pdf->num_xref_sections - 1) {
        pdf_xref* oldest = &pdf->xref_sections[pdf->num_xref_sections - 1];
        if (oldest->subsec != nullptr || oldest->num_objects != 0 || oldest->unsaved_sigs != nullptr) {
            break;
        }
        pdf_drop_obj(ctx, oldest->trailer);
        pdf_drop_obj(ctx, oldest->pre_repair_trailer);
        oldest->trailer = nullptr;
        oldest->pre_repair_trailer = nullptr;
        pdf->num_xref_sections--;
    }
}

fz_page* Kit_LoadPage(fz_context* ctx, fz_document* doc, int32_t page) {
    fz_page* p = nullptr;
    fz_try(ctx) {
        p = fz_load_page(ctx, doc, page);
    }
    fz_always(ctx) {
        Kit_MendXRef(ctx, doc);
    }
    fz_catch(ctx) {
        fz_rethrow(ctx);
    }
    return p;
}
