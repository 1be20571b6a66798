// PDF kit: the engine under the PDF glue library, the least form over MuPDF.
//
// The kit of the original ran cooperative threads that blocked on missing
// bytes. Here a MuPDF call cannot yield in the middle, so every piece of
// engine work is a retryable task: a task that needs bytes the store does not
// hold asks for them, reports that it waits, and is run again from its start
// once the host says that data arrived. A task must therefore leave its state
// consistent at every wait.
//
// Everything here runs on the host's one thread; nothing takes a lock.
#pragma once

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstddef>
#include <cstdint>

struct KitContext;

// What the kit needs of the glue: memory, a clock and the pending-work signal.
struct KitHost {
    void* fUser;
    void* (*fAlloc)(void* user, size_t size);
    void (*fFree)(void* user, void* block);
    uint32_t (*fTick)(void* user);
    // Engine work became runnable (1) or nothing is runnable any more (0).
    void (*fPending)(void* user, int32_t pending);
    // The device a page is drawn through, over the kit's drawing device: the
    // host draws some text itself. Null, or a new reference to target, leaves
    // the drawing to the engine.
    fz_device* (*fDrawDevice)(void* user, fz_context* ctx, fz_page* page, fz_device* target);
};

// ---- Memory budget -----------------------------------------------------------------------------
enum : size_t { KIT_DEFAULT_SOFT = 3900000, KIT_DEFAULT_QUANTUM = 1000000, KIT_DEFAULT_HARD = 4000000 };
// Each block carries a header ahead of the engine's bytes: the size counted
// against the budget, the size asked for and its place in the context's list
// of live blocks. Thirty-two bytes keep the engine's bytes at the host
// allocator's alignment on a 64-bit host.
enum : size_t { KIT_BLOCK_HEADER = 32 };
struct KitBlockHeader;

struct KitBudget {
    size_t fSoft;
    size_t fQuantum;
    size_t fHard;
    size_t fInUse;
    size_t fPeak;
};

// The size a request of n bytes counts against the budget: the next power of
// two up to 4096, whole 4096-byte pages above.
size_t Kit_BudgetSize(size_t n);

// ---- Tasks -------------------------------------------------------------------------------------
struct KitEvent {
    int32_t fWaiters;
};

enum KitStatus : int32_t {
    KIT_DONE = 0,   // finished: the scheduler forgets the task
    KIT_YIELD = 1,  // more to do: run again in this or a later slice
    KIT_WAIT = 2,   // blocked on fWaitOn until that event is pulsed
};

struct KitTask;
using KitTaskProc = KitStatus (*)(KitContext* kit, KitTask* task);

struct KitTask {
    KitTaskProc fRun;
    void* fUser;
    KitEvent* fWaitOn;
    KitTask* fNext;
    int32_t fQueued;
};

struct KitContext {
    fz_context* fFz;
    KitHost fHost;
    KitBudget fBudget;
    KitTask* fTasks;
    int32_t fPending;  // last pending state reported to the host
    KitEvent fDataEvent;
    // Every block the engine holds. MuPDF loses a few objects when a read is
    // retried part-way (a partly built list of page links); the context frees
    // what is left when it ends, so the host gets all its memory back.
    KitBlockHeader* fLive;
};

// A new kit context allocated through the host, or null.
KitContext* Kit_NewContext(const KitHost* host);
void Kit_DeleteContext(KitContext* kit);
void Kit_SetBudget(KitContext* kit, size_t soft, size_t quantum, size_t hard);

// Queues a task as runnable (a queued task is left where it is).
void Kit_TaskStart(KitContext* kit, KitTask* task);
// Forgets a task, runnable or waiting; its owner frees it.
void Kit_TaskStop(KitContext* kit, KitTask* task);
// Makes every task that waits on the event runnable again.
void Kit_Pulse(KitContext* kit, KitEvent* event);
int32_t Kit_Runnable(const KitContext* kit);
// Runs runnable tasks until ms milliseconds have passed or none is runnable;
// with 0 it runs at most one task once.
void Kit_Run(KitContext* kit, uint32_t ms);

// ---- Errors ------------------------------------------------------------------------------------
// Kit errors are pairs (domain, code), raised as MuPDF errors whose message is
// "domain:code"; any other MuPDF error reads as ("tetraphilia_runtime", 1),
// running out of memory as ("tetraphilia_runtime", 0).
extern const char kKitRuntime[];
extern const char kKitTooLargeOffset[];
[[noreturn]] void Kit_Throw(fz_context* ctx, const char* domain, int32_t code);
// The caught error's pair; the domain text is static.
void Kit_CaughtError(fz_context* ctx, const char** domain, int32_t* code);
// True when the caught error says the bytes are not here yet.
bool Kit_CaughtTryLater(fz_context* ctx);

// ---- Pages -------------------------------------------------------------------------------------
// MuPDF's reader of a linearised file, once at its end, takes in the main
// cross-reference and every older one its trailers name; a damaged chain
// leaves an oldest section without entries, which MuPDF's own look-ups then
// read through. Such a section adds nothing, so it is taken away.
void Kit_MendXRef(fz_context* ctx, fz_document* doc);
// A page, with the document mended after the reading it took.
fz_page* Kit_LoadPage(fz_context* ctx, fz_document* doc, int32_t page);

// ---- Data stores and blocks ----------------------------------------------------------------------
struct KitDataBlock;
struct KitDataBlockClass {
    void (*fAddRef)(KitContext* kit, KitDataBlock* block);
    void (*fRelease)(KitContext* kit, KitDataBlock* block);
};
struct KitDataBlock {
    const KitDataBlockClass* fClass;
    const uint8_t* fData;  // the byte at the requested offset
    int32_t fCount;        // bytes from there to the end of the block
};

struct KitRange {
    int64_t fStart;
    int64_t fEnd;
};

struct KitDataStore;
struct KitDataStoreClass {
    void (*fDestroy)(KitContext* kit, KitDataStore* store);
    // A block holding the offset, with one reference for the caller; raises
    // kit errors, and MuPDF's try-later when the bytes have not arrived.
    KitDataBlock* (*fGetBlock)(KitContext* kit, KitDataStore* store, int64_t offset);
    int64_t (*fGetLength)(KitContext* kit, KitDataStore* store);
    void (*fPrefetch)(KitContext* kit, KitDataStore* store, const KitRange* ranges, int32_t count);
};
struct KitDataStore {
    const KitDataStoreClass* fClass;
    int32_t fProgressive;
};

// A MuPDF stream that reads the store. The stream copies each block's bytes
// and releases the block at once, so no host block stays locked between reads.
fz_stream* Kit_OpenStoreStream(KitContext* kit, KitDataStore* store);
