// PDF glue library: the data stores over the host's sparse content store, and their data blocks.
//
// The host may move or drop its blocks between calls: a block is read only
// while locked, and a data block holds one lock for itself plus one per
// reference until the host asks for the memory back.
#include "docjoin/doc_join_private.h"

namespace {

// Both strings are the texts handed to TPDFStub_AssertFail by ContentLength; they differ only in
// the field name each store uses.
const char kFileStoreLength[] = "TScatterContent_ContentLength(m_scatterContent) >= 0";
const char kHttpStoreLength[] = "TScatterContent_ContentLength(m_scatter_content) >= 0";

// ---- CPDFDataBlock ---------------------------------------------------------------------------

void BlockAddRef(KitContext*, KitDataBlock* base) {
    // This cast, like the others in the file, needs fBase to sit at the very start of the block,
    // since the callers hand out &result->fBase and get the same address back.
    auto* block = reinterpret_cast<CPDFDataBlock*>(base);
    if (!block->fAborted && block->m_scatterBlock != nullptr && block->m_scatterBlock->fBlockPix != nullptr) {
        uint8_t* data = nullptr;
        (void)TPDFStub_ScatterLockBlock(block->fScatter, block->fBlockId, &data);
    }
    // The count goes up even for an aborted block, so later releases still balance and the last
    // one frees the memory.
    block->fRefs++;
}

// Gives back the block's own lock, the one taken in CPDFDataBlock_New, then frees it. BlockRelease
// has already returned the lock of the last reference. An aborted block has no locks left, so only
// its memory goes.
void BlockDestroy(KitContext* kit, CPDFDataBlock* block) {
    if (block->fAborted) {
        TPDFStub_Print("CPDFDataBlock aborted");
    } else if (block->m_scatterBlock != nullptr && block->fBlockId != nullptr) {
        // The record has room for one data block, and a newer one over the same host block
        // overwrites it in CPDFDataBlock_New. The pointer is cleared only while it still names the
        // block being freed, so a newer block stays reachable.
        if (block->m_scatterBlock->fDataBlock == block) {
            block->m_scatterBlock->fDataBlock = nullptr;
        }
        TPDFStub_ScatterUnlockBlock(block->fScatter, block->fBlockId);
    }
    fz_free(kit->fFz, block);
}

void BlockRelease(KitContext* kit, KitDataBlock* base) {
    auto* block = reinterpret_cast<CPDFDataBlock*>(base);
    if (!block->fAborted && block->m_scatterBlock != nullptr && block->fBlockId != nullptr) {
        TPDFStub_ScatterUnlockBlock(block->fScatter, block->fBlockId);
    }
    // A fresh block starts at zero references and gets its first from the store's GetBlock, so one
    // AddRef and one Release end in BlockDestroy.
    if (--block->fRefs <= 0) {
        BlockDestroy(kit, block);
    }
}

constexpr KitDataBlockClass kDataBlockClass = {
    .fAddRef = BlockAddRef,
    .fRelease = BlockRelease,
};

// ---- CPDFFilePeerDataStore -------------------------------------------------------------------

void FileStoreDestroy(KitContext* kit, KitDataStore* base) {
    auto* store = reinterpret_cast<CPDFFilePeerDataStore*>(base);
    // Both -1 and 0 mean no open file, the same test CPDFFilePeerDataStore_New applies after
    // opening.
    if (store->fFile != -1 && store->fFile != 0) {
        TPDFStub_FileCloseForward(store->fFile);
    }
    fz_free(kit->fFz, store);
}

// A store's length is the content's; one not known yet is a fault of the caller, reported.
int64_t ContentLength(void* content, const char* assertion, const char* header) {
    int32_t length = TPDFStub_ScatterContentLength(content);
    if (length < 0) {
        TPDFStub_AssertFail(assertion, header, __LINE__);
    }
    return length;
}

int64_t FileStoreLength(KitContext*, KitDataStore* base) {
    return ContentLength(reinterpret_cast<CPDFFilePeerDataStore*>(base)->m_scatterContent, kFileStoreLength,
                         "pdf_file_peer_data_store.h");
}

// Returns a data block starting at the given offset and holding one reference for the caller. A
// page missing from the scatter content is read from the file first, synchronously, so this store
// never asks its reader to wait.
KitDataBlock* FileStoreGetBlock(KitContext* kit, KitDataStore* base, int64_t offset64) {
    auto* store = reinterpret_cast<CPDFFilePeerDataStore*>(base);
    fz_context* ctx = kit->fFz;
    // The scatter calls take 32-bit offsets, so anything outside that range must be refused before
    // the narrowing cast.
    if (offset64 < 0 || offset64 > INT32_MAX) {
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    auto offset = static_cast<int32_t>(offset64);
    void* sc = store->m_scatterContent;
    void* block = TPDFStub_ScatterFindBlock(sc, offset);
    if (block == nullptr) {
        // Room for a whole page is checked before adding one. With a limit of 65536 and 61440
        // bytes held, the sum is exactly 65536 and nothing is purged; one byte more held would
        // purge.
        if (TPDFStub_ScatterCurrentLength(sc) + 4096 > store->fCacheLimit) {
            TPDFStub_ScatterPurge(sc);
        }
        // Reads are page aligned and cut at the end of the content. For offset 5000 in 6000 bytes,
        // page_start is 4096 and page_length becomes 1904.
        int32_t page_start = offset & ~4095;
        int32_t page_length = 4096;
        int32_t length = TPDFStub_ScatterContentLength(sc);
        // A negative, still unknown length also ends here, because every accepted offset is at
        // least zero.
        if (offset > length) {
            Kit_Throw(ctx, kKitRuntime, 2);
        }
        if (length - page_start < 4096) {
            page_length = length - page_start;
        }
        block = TPDFStub_ScatterAddBlock(sc, page_start, page_length, nullptr, 0);
        if (block == nullptr) {
            Kit_Throw(ctx, kKitRuntime, 1);
        }
        uint8_t* data = nullptr;
        TScatterBlock* record = TPDFStub_ScatterLockBlock(sc, block, &data);
        if (record == nullptr) {
            store->fPosition = -1;
            TPDFStub_ScatterUnlockBlock(sc, block);
            Kit_Throw(ctx, kKitRuntime, 1);
        }
        // fPosition remembers where the last read ended, so reading page 0 and then page 4096
        // needs no seek. The value -1 means unknown and never equals a page start, which forces a
        // seek; each failure below sets it again.
        if (store->fPosition != page_start && TPDFStub_FileSeekForward(store->fFile, page_start, 0) == -1) {
            store->fPosition = -1;
            TPDFStub_ScatterUnlockBlock(sc, block);
            Kit_Throw(ctx, kKitRuntime, 1);
        }
        int32_t read = TPDFStub_FileReadForward(store->fFile, data, record->fRange.len);
        // A short read counts as a failure. The lock must be returned before Kit_Throw, which does
        // not come back here.
        if (read != record->fRange.len) {
            store->fPosition = -1;
            TPDFStub_ScatterUnlockBlock(sc, block);
            Kit_Throw(ctx, kKitRuntime, 1);
        }
        store->fPosition = page_start + read;
        // This lock only covered filling the page. CPDFDataBlock_New takes its own lock for the
        // data block.
        TPDFStub_ScatterUnlockBlock(sc, block);
    }
    CPDFDataBlock* result = CPDFDataBlock_New(kit, sc, block, offset);
    BlockAddRef(kit, &result->fBase);
    return &result->fBase;
}

// The file store fetches its pages inside FileStoreGetBlock, so there is nothing to ask for ahead
// of time.
void NoPrefetch(KitContext*, KitDataStore*, const KitRange*, int32_t) {}

constexpr KitDataStoreClass kFileStoreClass = {
    .fDestroy = FileStoreDestroy,
    .fGetBlock = FileStoreGetBlock,
    .fGetLength = FileStoreLength,
    .fPrefetch = NoPrefetch,
};

// ---- CPDFHttpDataStore -----------------------------------------------------------------------

void HttpStoreDestroy(KitContext* kit, KitDataStore* base) {
    auto* store = reinterpret_cast<CPDFHttpDataStore*>(base);
    // The document may already point at a newer store, as CPDFHttpDataStore_New overwrites
    // fHttpStore; only a pointer to this store is cleared.
    if (store->fDoc != nullptr && store->fDoc->fHttpStore == store) {
        store->fDoc->fHttpStore = nullptr;
    }
    fz_free(kit->fFz, store);
}

int64_t HttpStoreLength(KitContext*, KitDataStore* base) {
    return ContentLength(reinterpret_cast<CPDFHttpDataStore*>(base)->m_scatter_content, kHttpStoreLength,
                         "pdf_http_data_store.h");
}

void SendProgress(CPDFHttpDataStore* store, int32_t detail) {
    TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_PROGRESS, detail};
    DocJoin_SendSideEffect(store->fHandle, record);
}

void RequestOffset(KitContext* kit, CPDFHttpDataStore* store, int32_t offset) {
    int32_t length = TPDFStub_ScatterContentLength(store->m_scatter_content);
    // The end can be checked only once the length is known; while it is negative the offset is
    // requested anyway.
    if (length >= 0 && offset >= length) {
        Kit_Throw(kit->fFz, kKitTooLargeOffset, 2);
    }
    // Each missing offset is asked for once per wait: a retry of the same read
    // after the host woke the readers for other bytes does not ask again.
    if (store->fRequestedAt == offset) {
        return;
    }
    (void)CDocJoinDoc_LookUpXRefOffset(store->fDoc);
    // Recorded before the callback, so if the callback leads to CPDFHttpDataStore_WakeReaders, the
    // -1 written there is not overwritten.
    store->fRequestedAt = offset;
    TPDFStub_ScatterCallNoBlockProc(store->m_scatter_content, offset);
}

// The bytes are not here: ask for them and let the reading task wait for the
// host's data event; the task runs its read again from the start when woken.
KitDataBlock* HttpStoreGetBlock(KitContext* kit, KitDataStore* base, int64_t offset64) {
    auto* store = reinterpret_cast<CPDFHttpDataStore*>(base);
    fz_context* ctx = kit->fFz;
    if (offset64 < 0 || offset64 > INT32_MAX) {
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    auto offset = static_cast<int32_t>(offset64);
    void* block = TPDFStub_ScatterFindBlock(store->m_scatter_content, offset);
    if (block == nullptr) {
        // After an abort, or when the document forbids the fetch, no request and no progress
        // notice go out, but the read still ends in the try-later error below.
        if (store->fAbortCode == 0 && CDocJoinDoc_MayFetchOffset(store->fDoc, offset)) {
            RequestOffset(kit, store, offset);
            // fWaiting pairs the notices: 4 is sent once when a wait begins, however many offsets
            // are missed, and 5 once when a block is found or the data aborts.
            if (!store->fWaiting) {
                store->fWaiting = 1;
                SendProgress(store, 4);
            }
        }
        fz_throw(ctx, FZ_ERROR_TRYLATER, "waiting for bytes at %d", offset);
    }
    if (store->fWaiting) {
        store->fWaiting = 0;
        SendProgress(store, 5);
    }
    // A successful read forgets the last request, so the same offset can be asked for again if the
    // host drops its block later.
    store->fRequestedAt = -1;
    CPDFDataBlock* result = CPDFDataBlock_New(kit, store->m_scatter_content, block, offset);
    BlockAddRef(kit, &result->fBase);
    return &result->fBase;
}

void HttpStorePrefetch(KitContext* kit, KitDataStore* base, const KitRange* ranges, int32_t count) {
    CPDFHttpDataStore_PrefetchBytesImpl(kit, reinterpret_cast<CPDFHttpDataStore*>(base), ranges, count);
}

constexpr KitDataStoreClass kHttpStoreClass = {
    .fDestroy = HttpStoreDestroy,
    .fGetBlock = HttpStoreGetBlock,
    .fGetLength = HttpStoreLength,
    .fPrefetch = HttpStorePrefetch,
};

}  // namespace

// Locks the host block and returns a data block with that one lock and no references; the caller
// must follow with BlockAddRef. On failure the lock and the memory are given back before the
// throw.
CPDFDataBlock* CPDFDataBlock_New(KitContext* kit, void* scatter, void* block_id, int32_t offset) {
    fz_context* ctx = kit->fFz;
    auto* block = static_cast<CPDFDataBlock*>(fz_calloc(ctx, 1, sizeof(CPDFDataBlock)));
    block->fBase.fClass = &kDataBlockClass;
    block->fScatter = scatter;
    block->fBlockId = block_id;
    uint8_t* data = nullptr;
    block->m_scatterBlock = TPDFStub_ScatterLockBlock(scatter, block_id, &data);
    if (block->m_scatterBlock == nullptr) {
        TPDFStub_ScatterUnlockBlock(scatter, block_id);
        fz_free(ctx, block);
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    const TScatterRange& range = block->m_scatterBlock->fRange;
    if (offset < range.off) {
        TPDFStub_AssertFail("m_scatterBlock->fRange.off <= offset", "pdf_data_block.h", __LINE__);
    }
    // An offset exactly at the end is accepted and gives an empty block. For a range at 4096 of
    // 1904 bytes, 6000 passes with fCount 0 and 6001 throws.
    if (offset > range.off + range.len || offset < range.off) {
        TPDFStub_ScatterUnlockBlock(scatter, block_id);
        fz_free(ctx, block);
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    // The data starts at the offset, not at the block's start: offset 5000 in that same range
    // skips 904 bytes and leaves fCount at 1000.
    block->fBase.fData = data + (offset - range.off);
    block->fBase.fCount = range.off + range.len - offset;
    block->m_scatterBlock->fDataBlock = block;
    return block;
}

// Makes the host's memory free to go while readers may still hold references. The object itself
// survives, emptied, until its last release.
void CPDFDataBlock_NotifyDeleteRequest(CPDFDataBlock* block) {
    TScatterBlock* record = block->m_scatterBlock;
    TPDFStub_Print("NotifyDeleteRequest");
    TPDFStub_Print("\tthis:%08lx m_scatterBlock:%08lx fFlag:%08x fRequestPix:%08lx fContentOffset:%d fLockCount:%d fBlockPix:%08lx",
                   reinterpret_cast<unsigned long>(block), reinterpret_cast<unsigned long>(record),
                   record != nullptr ? static_cast<unsigned>(record->fFlag) : 0u,
                   reinterpret_cast<unsigned long>(record != nullptr ? record->fRequestPix : nullptr),
                   record != nullptr ? record->fContentOffset : 0, record != nullptr ? record->fLockCount : 0,
                   reinterpret_cast<unsigned long>(record != nullptr ? record->fBlockPix : nullptr));
    if (record != nullptr && block->fBlockId != nullptr) {
        // The loop ends only because each unlock lowers the record's own count, so it has to be
        // read afresh on every pass.
        while (record->fLockCount > 0) {
            TPDFStub_ScatterUnlockBlock(block->fScatter, block->fBlockId);
        }
        record->fDataBlock = nullptr;
    }
    block->fBase.fData = nullptr;
    block->fBase.fCount = 0;
    // From here on BlockAddRef, BlockRelease and BlockDestroy leave the host's block alone, so
    // locks already returned are not returned twice.
    block->fAborted = 1;
}

CPDFFilePeerDataStore* CPDFFilePeerDataStore_New(KitContext* kit, void* content, const char* path, int32_t limit) {
    fz_context* ctx = kit->fFz;
    TPDFFile file = TPDFStub_FileOpenForward(path, 1);
    if (file == -1 || file == 0) {
        Kit_Throw(ctx, kKitRuntime, 1);
    }
    // The variant that returns null is needed here: a throwing allocation would leave without
    // closing the file just opened.
    auto* store = static_cast<CPDFFilePeerDataStore*>(fz_calloc_no_throw(ctx, 1, sizeof(CPDFFilePeerDataStore)));
    if (store == nullptr) {
        TPDFStub_FileCloseForward(file);
        Kit_Throw(ctx, kKitRuntime, 0);
    }
    store->fBase.fClass = &kFileStoreClass;
    store->fKit = kit;
    store->fFile = file;
    store->m_scatterContent = content;
    // No position is known yet, so the first read seeks.
    store->fPosition = -1;
    store->fCacheLimit = limit;
    return store;
}

CPDFHttpDataStore* CPDFHttpDataStore_New(KitContext* kit, void* content, TDocJoin* h, CDocJoinDoc* doc) {
    auto* store = static_cast<CPDFHttpDataStore*>(fz_calloc(kit->fFz, 1, sizeof(CPDFHttpDataStore)));
    store->fBase.fClass = &kHttpStoreClass;
    // Only this store sets the flag; the file store leaves it at zero from its cleared allocation.
    store->fBase.fProgressive = 1;
    store->fKit = kit;
    store->fDoc = doc;
    store->m_scatter_content = content;
    store->fHandle = h;
    store->fRequestedAt = -1;
    doc->fHttpStore = store;
    return store;
}

void PDFDataStore_Delete(KitContext* kit, KitDataStore* store) {
    if (store != nullptr) {
        store->fClass->fDestroy(kit, store);
    }
}

// To be called when new bytes have come in. Clearing fRequestedAt first lets a woken reader ask
// again for an offset that is still missing.
void CPDFHttpDataStore_WakeReaders(CPDFHttpDataStore* store) {
    store->fRequestedAt = -1;
    Kit_Pulse(store->fKit, &store->fKit->fDataEvent);
    store->fDoc->fRequestOutstanding = 0;
}

void CPDFHttpDataStore_DataHasAborted(CPDFHttpDataStore* store, int32_t code) {
    TPDFStub_Print("DataHasAborted");
    // Readers keep waiting without asking; nothing wakes them until a resume.
    store->fAbortCode = code;
    store->fDoc->fRequestOutstanding = 0;
    if (store->fWaiting) {
        store->fWaiting = 0;
        SendProgress(store, 5);
    }
}

void CPDFHttpDataStore_ResumeAfterAbort(CPDFHttpDataStore* store) {
    store->fAbortCode = 0;
    // Without this reset, a reader retrying the offset it asked for before the abort would be
    // taken for a repeat and send no request.
    store->fRequestedAt = -1;
    Kit_Pulse(store->fKit, &store->fKit->fDataEvent);
}

// Rounds the wanted ranges out to whole pages, drops what the content already holds and sends the
// rest to the host as one request. It does not wait for the bytes.
void CPDFHttpDataStore_PrefetchBytesImpl(KitContext* kit, CPDFHttpDataStore* store, const KitRange* ranges, int32_t count) {
    if (store->fAbortCode != 0) {
        return;
    }
    TScatterRangeList list;
    if (!TPDFStub_SpecListInitialize(&list, 8)) {
        return;
    }
    int32_t total = 0;
    bool failed = false;
    for (int32_t i = 0; i < count && !failed; i++) {
        // The start rounds down and the end rounds up: 5000 to 9000 becomes 4096 to 12288, a range
        // of 8192 bytes. The 64-bit mask keeps the high bits, so oversized ends are seen by the
        // test below and skipped.
        int64_t start = ranges[i].fStart & ~static_cast<int64_t>(4095);
        int64_t end = (ranges[i].fEnd + 4095) & ~static_cast<int64_t>(4095);
        if (start < 0 || end > INT32_MAX || end <= start) {
            continue;
        }
        TScatterRange range = {static_cast<int32_t>(start), static_cast<int32_t>(end - start)};
        failed = TPDFStub_RangeListAdd(&list, &range) == 0;
    }
    if (failed) {
        TPDFStub_Print("PrefetchBytesImpl exception");
        // The list must be finalized before the throw, which skips the cleanup at the end.
        TPDFStub_BagFinalize(&list);
        Kit_Throw(kit->fFz, kKitRuntime, 0);
    }
    TPDFStub_ScatterSubtractStored(store->m_scatter_content, &list);
    total = TPDFStub_RangeListTotalLength(&list);
    if (total > 0) {
        (void)CDocJoinDoc_RefreshVisibleRanges(store->fDoc);
        // When the content is busy the request is dropped, not queued; a later read of a missing
        // offset asks for it through RequestOffset.
        if (TPDFStub_ScatterIsIdle(store->m_scatter_content)) {
            store->fDoc->fRequestOutstanding = 1;
            // The record carries the address of a local list that is finalized below, so it is
            // valid only during the DocJoin_SendSideEffect call.
            TDocJoinWord record[2] = {TOVA_PDF_SIDEEFFECT_REQUESTBYTERANGE, reinterpret_cast<TDocJoinWord>(&list)};
            DocJoin_SendSideEffect(store->fHandle, record);
        } else {
            TPDFStub_Print("PrefetchBytesImpl wouldblock");
        }
    }
    TPDFStub_BagFinalize(&list);
}
