// The PDF kit's data sources. A block handed to the kit holds one lock of
// the cache (or one hold of a file block) per reference, so the bytes stay
// where the kit reads them until it gives the block back.
#include "tova_docjoin_stream.h"

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

#include <climits>

namespace tova2 {

void TDocJoin_AddProgress(TDocJoinProgressMap* map, int32_t a, int32_t b, int32_t total, int32_t delta)
{
    // An unknown or zero length has no cells to map to and would divide by zero below.
    if (!map || total <= 0) return;
    // The product is taken in 64 bits, since an offset of 2 MiB times 1024 already exceeds
    // int32_t. For a total of 8192, bytes 4096 to 8192 give cells 512 to 1023. A range that starts
    // and ends within one cell changes nothing.
    const int64_t from = int64_t(a) * TOVA_DOCJOIN_PROGRESS_CELLS / total;
    const int64_t to = int64_t(b) * TOVA_DOCJOIN_PROGRESS_CELLS / total;
    for (int64_t i = from; i < to; ++i) {
        int8_t& cell = map->fCounters[i % TOVA_DOCJOIN_PROGRESS_CELLS];
        // Adding as unsigned bytes makes the wrap well defined: a delta of -1 becomes 255 and
        // takes one off, and 127 plus 1 comes out as -128.
        cell = static_cast<int8_t>(static_cast<uint8_t>(cell) + static_cast<uint8_t>(delta));
    }
}

namespace {

// The end of the data: the kit's stream reads an empty block there as the end.
void NoHold(KitContext*, KitDataBlock*) {}
// One static block serves every reader at the end, so taking and releasing references must neither
// count nor free.
constexpr KitDataBlockClass kEndBlockClass = {NoHold, NoHold};
KitDataBlock gEndBlock = {&kEndBlockClass, nullptr, 0};

// The throw leaves the calling function for good and runs no cleanup there, so callers give back
// locks, files and memory before they call this. The "%s" keeps a percent sign in the message from
// being read as a format.
[[noreturn]] void Raise(KitContext* kit, const char* message) { fz_throw(kit->fFz, FZ_ERROR_GENERIC, "%s", message); }
// The separate error code tells absent bytes, which may still arrive, from a real failure.
[[noreturn]] void RaiseMissing(KitContext* kit) { fz_throw(kit->fFz, FZ_ERROR_TRYLATER, "no block"); }

// ---- A held block of a content cache ---------------------------------------------------------

struct TPDFScatterHold {
    // Has to stay the first member: the class procedures get a KitDataBlock pointer and cast it
    // back to the whole hold.
    KitDataBlock fBase;
    TScatterContent* fCache;
    tova_pix fBlock;
    // Equals the number of cache locks this hold owns, one per reference.
    int32_t fRefs;
};

// The release procedure: flag 1 takes one more hold, flag 0 gives one back.
void TPDFScatterStream_Release(KitContext* kit, TPDFScatterHold* hold, int32_t flag)
{
    if (flag == 1) {
        // The address is not needed here: the kit goes on reading through fData, which HoldBlock
        // set under the first lock.
        uint8_t* address = nullptr;
        (void)TScatterContent_LockBlock(hold->fCache, hold->fBlock, &address);
        ++hold->fRefs;
        return;
    }
    // The unlock reads the cache and block from the hold, so it comes before the hold can be
    // freed. After HoldBlock and one added reference there are two locks; the first release leaves
    // one, the second unlocks again and frees the hold.
    TScatterContent_UnlockBlock(hold->fCache, hold->fBlock);
    if (--hold->fRefs <= 0) fz_free(kit->fFz, hold);
}

void HoldAddRef(KitContext* kit, KitDataBlock* base)
{
    TPDFScatterStream_Release(kit, reinterpret_cast<TPDFScatterHold*>(base), 1);
}
void HoldRelease(KitContext* kit, KitDataBlock* base)
{
    TPDFScatterStream_Release(kit, reinterpret_cast<TPDFScatterHold*>(base), 0);
}
constexpr KitDataBlockClass kScatterHoldClass = {HoldAddRef, HoldRelease};

// The block holding offset, locked for the kit; nil when the lock yields no
// data (its request was released), the block then unlocked again.
KitDataBlock* HoldBlock(KitContext* kit, TScatterContent* cache, tova_pix block, int32_t offset)
{
    // Allocated before the lock is taken, because fz_malloc raises when memory runs out and would
    // otherwise leave the block locked.
    auto* hold = static_cast<TPDFScatterHold*>(fz_malloc(kit->fFz, sizeof(TPDFScatterHold)));
    uint8_t* address = nullptr;
    TScatterBlock* record = TScatterContent_LockBlock(cache, block, &address);
    if (!record || !address) {
        TScatterContent_UnlockBlock(cache, block);
        fz_free(kit->fFz, hold);
        return nullptr;
    }
    hold->fBase.fClass = &kScatterHoldClass;
    // The kit gets the bytes from the offset to the block's end, not the whole block. For a block
    // at 4096 of length 4096 and offset 5000, the data starts 904 bytes in and the count is 3192.
    hold->fBase.fData = address + (offset - record->fRange.off);
    hold->fBase.fCount = record->fRange.off + record->fRange.len - offset;
    hold->fCache = cache;
    hold->fBlock = block;
    hold->fRefs = 1;
    return &hold->fBase;
}

// Shared by the three sources: the ranges the kit announces are ignored, and blocks are fetched
// when they are read.
void NoPrefetch(KitContext*, KitDataStore*, const KitRange*, int32_t) {}

// ---- Cache stream ------------------------------------------------------------------------------

void ScatterStreamDelete(KitContext* kit, KitDataStore* source) { fz_free(kit->fFz, source); }

// Deleting through this class frees the stream's own struct only. The cache and the progress map
// are borrowed and stay with whoever made them.
constexpr KitDataStoreClass kScatterStreamClass = {ScatterStreamDelete, TPDFScatterStream_ReadAt,
                                                   TPDFScatterStream_Length, NoPrefetch};

// ---- Cached file stream ------------------------------------------------------------------------

void CachedFileStreamDelete(KitContext* kit, KitDataStore* source)
{
    auto* self = reinterpret_cast<TPDFCachedFileStream*>(source);
    // The file belongs to the stream and is closed with it; the cache does not and is left as it
    // is.
    if (self->fFile != tova_file_nil) TPDFPeer_FileClose(self->fFile);
    fz_free(kit->fFz, self);
}

constexpr KitDataStoreClass kCachedFileStreamClass = {CachedFileStreamDelete, TPDFCachedFileStream_ReadAt,
                                                      TPDFCachedFileStream_Length, NoPrefetch};

// Reads the block of the file at e into the cache; a failed seek or read
// forgets the file position, so the next read seeks again.
void FillCachedBlock(KitContext* kit, TPDFCachedFileStream* self, int32_t e, int32_t length)
{
    // No bytes are passed in: the block is added first, and the file is then read straight into
    // its memory under a lock.
    const tova_pix block = TScatterContent_AddBlock(self->fCache, e, length, nullptr, tova_false);
    if (!block) Raise(kit, "no block");
    uint8_t* address = nullptr;
    TScatterBlock* record = TScatterContent_LockBlock(self->fCache, block, &address);
    // Every failure from here on unlocks the block and then removes it. If it stayed in the cache,
    // the next FindBlock would find it and its unfilled bytes would pass for file data.
    if (!record || !address) {
        TScatterContent_UnlockBlock(self->fCache, block);
        TScatterContent_RemoveBlock(self->fCache, block);
        Raise(kit, "no block");
    }
    // Reading on in order needs no seek: after the block at 0 the position is 4096, which is where
    // the next block starts. The initial -1 matches no offset, so the first read seeks.
    if (e != self->fPosition && TPDFPeer_FileSeek(self->fFile, e, 0) != e) {
        self->fPosition = -1;
        TScatterContent_UnlockBlock(self->fCache, block);
        TScatterContent_RemoveBlock(self->fCache, block);
        Raise(kit, "bad file position");
    }
    const int32_t read = TPDFPeer_FileRead(self->fFile, address, length);
    // The caller has already cut the length at the end of the content, so a short read is an error
    // here and not the end of the file.
    if (read != length) {
        self->fPosition = -1;
        TScatterContent_UnlockBlock(self->fCache, block);
        TScatterContent_RemoveBlock(self->fCache, block);
        Raise(kit, "stream read error");
    }
    self->fPosition = e + read;
    TScatterContent_UnlockBlock(self->fCache, block);
}

// ---- File stream -------------------------------------------------------------------------------

// Unheld blocks beyond this many are let go at their last release.
constexpr int32_t kFileBlocksKept = 64;

}  // namespace

struct TPDFFileBlock {
    // Has to stay first, as the class procedures cast the kit's pointer back to the whole block.
    KitDataBlock fBase;  // the address and count of the latest read
    int64_t fOffset;
    uint8_t fData[TOVA_PDFSTREAM_FILE_BLOCK];
    // The number of bytes the file gave: less than a full block at the file's end, 0 beyond it.
    int32_t fValid;
    // Set to nil when the stream is deleted while the kit still holds the block; the last release
    // then frees it.
    TPDFFileStream* fOwner;
    int32_t fHolds;
    TPDFFileBlock* fNext;
};

namespace {

// Held and unheld blocks count alike, so held ones use up room under the limit too.
int32_t CountFileBlocks(const TPDFFileStream* self)
{
    int32_t n = 0;
    for (const TPDFFileBlock* b = self->fBlocks; b; b = b->fNext) ++n;
    return n;
}

void FileBlockAddRef(KitContext*, KitDataBlock* base) { ++reinterpret_cast<TPDFFileBlock*>(base)->fHolds; }

void FileBlockRelease(KitContext* kit, KitDataBlock* base)
{
    auto* block = reinterpret_cast<TPDFFileBlock*>(base);
    // A block without holds is not freed at once. It stays in the list as a cache entry for later
    // reads until the list is longer than the limit.
    if (--block->fHolds > 0) return;
    TPDFFileStream* owner = block->fOwner;
    if (!owner) {  // its stream is gone
        fz_free(kit->fFz, block);
        return;
    }
    if (CountFileBlocks(owner) <= kFileBlocksKept) return;
    // Walking the links instead of the blocks lets the first block be unhooked in the same way as
    // a later one. With 65 blocks in the list, this release brings it down to 64.
    for (TPDFFileBlock** link = &owner->fBlocks; *link; link = &(*link)->fNext) {
        if (*link == block) {
            *link = block->fNext;
            fz_free(kit->fFz, block);
            return;
        }
    }
}
constexpr KitDataBlockClass kFileBlockClass = {FileBlockAddRef, FileBlockRelease};

void FileStreamDelete(KitContext* kit, KitDataStore* source)
{
    auto* self = reinterpret_cast<TPDFFileStream*>(source);
    if (self->fFile != tova_file_nil) TPDFPeer_FileClose(self->fFile);
    TPDFFileBlock* next = nullptr;
    for (TPDFFileBlock* b = self->fBlocks; b; b = next) {
        // Fetched before the block may be freed. A block left to the kit keeps its old fNext, but
        // nothing follows it, since a release without owner frees the block directly.
        next = b->fNext;
        if (b->fHolds > 0) {
            b->fOwner = nullptr;  // the kit still holds it: freed at its last release
            continue;
        }
        fz_free(kit->fFz, b);
    }
    fz_free(kit->fFz, self);
}

constexpr KitDataStoreClass kFileStreamClass = {FileStreamDelete, TPDFFileStream_ReadAt, TPDFFileStream_Length,
                                                NoPrefetch};

TPDFFileBlock* FindFileBlock(TPDFFileStream* self, int64_t offset)
{
    // Expects the start offset of a block. The list is in ascending order, so the first larger
    // offset ends the search with a miss.
    for (TPDFFileBlock* b = self->fBlocks; b && b->fOffset <= offset; b = b->fNext) {
        if (b->fOffset == offset) return b;
    }
    return nullptr;
}

TPDFFileBlock* MakeFileBlock(KitContext* kit, TPDFFileStream* self, int64_t b)
{
    if (b > INT32_MAX) Raise(kit, "file too large");
    // Zeroed memory leaves the block with no holds; ReadAt adds the first one.
    auto* block = static_cast<TPDFFileBlock*>(fz_calloc(kit->fFz, 1, sizeof(TPDFFileBlock)));
    block->fBase.fClass = &kFileBlockClass;
    block->fOffset = b;
    block->fOwner = self;
    // Seeks for every new block, so no file position has to be remembered between reads. The block
    // is not in the list yet, and a failure only has to free it.
    if (TPDFPeer_FileSeek(self->fFile, static_cast<int32_t>(b), 0) != b) {
        fz_free(kit->fFz, block);
        Raise(kit, "bad file position");
    }
    const int32_t read = TPDFPeer_FileRead(self->fFile, block->fData, TOVA_PDFSTREAM_FILE_BLOCK);
    // Only a negative result is an error. A short or empty read is kept, and ReadAt turns the
    // missing part into an empty block.
    if (read < 0) {
        fz_free(kit->fFz, block);
        Raise(kit, "stream read error");
    }
    block->fValid = read;
    // Inserts before the first larger offset, which keeps the order FindFileBlock relies on. The
    // caller has searched before, so no offset gets in twice.
    TPDFFileBlock** link = &self->fBlocks;
    while (*link && (*link)->fOffset < b) link = &(*link)->fNext;
    block->fNext = *link;
    *link = block;
    return block;
}

}  // namespace

// ---- Cache stream ------------------------------------------------------------------------------

TPDFScatterStream* TPDFScatterStream_New(KitContext* kit, TScatterContent* cache, TDocJoinProgressMap* progress)
{
    auto* self = static_cast<TPDFScatterStream*>(fz_calloc(kit->fFz, 1, sizeof(TPDFScatterStream)));
    self->fBase.fClass = &kScatterStreamClass;
    // The two local file streams leave this at the 0 of their zeroed memory.
    self->fBase.fProgressive = 1;
    self->fCache = cache;
    self->fProgress = progress;
    return self;
}

KitDataBlock* TPDFScatterStream_ReadAt(KitContext* kit, KitDataStore* source, int64_t offset)
{
    auto* self = reinterpret_cast<TPDFScatterStream*>(source);
    // The cache works with 32-bit offsets. This source raises an error for an offset out of range,
    // where the file streams answer with the empty end block.
    if (offset < 0 || offset > INT32_MAX) Kit_Throw(kit->fFz, kKitRuntime, 1);
    const auto x = static_cast<int32_t>(offset);
    const tova_pix block = TScatterContent_FindBlock(self->fCache, x);
    if (!block) {
        const int32_t length = TScatterContent_ContentLength(self->fCache);
        // The end is tested only when the length is known, that is, not negative. With length
        // 1000, offset 1000 raises this error, while 999 is requested below.
        if (length >= 0 && x >= length) Kit_Throw(kit->fFz, kKitRuntime, 3);
        // Has to come before the raise, which does not return; otherwise nobody would be asked for
        // the bytes.
        TScatterContent_NotifyDataNeeded(self->fCache, x);
        RaiseMissing(kit);
    }
    KitDataBlock* held = HoldBlock(kit, self->fCache, block, x);
    if (!held) RaiseMissing(kit);
    return held;
}

int64_t TPDFScatterStream_Length(KitContext*, KitDataStore* source)
{
    return TScatterContent_ContentLength(reinterpret_cast<TPDFScatterStream*>(source)->fCache);
}

// ---- Cached file stream ------------------------------------------------------------------------

TPDFCachedFileStream* TPDFCachedFileStream_New(KitContext* kit, TScatterContent* cache, const char* file_name,
                                               TDocJoinProgressMap* progress, int32_t cache_limit)
{
    const tova_file file = TPDFPeer_FileOpen(file_name, 1);
    if (file == tova_file_nil) Raise(kit, "file does not exist");
    // The variant that returns nil is used so that the open file can be closed before the error is
    // raised.
    auto* self = static_cast<TPDFCachedFileStream*>(fz_calloc_no_throw(kit->fFz, 1, sizeof(TPDFCachedFileStream)));
    if (!self) {
        TPDFPeer_FileClose(file);
        fz_throw(kit->fFz, FZ_ERROR_MEMORY, "out of memory");
    }
    self->fBase.fClass = &kCachedFileStreamClass;
    self->fFile = file;
    self->fProgress = progress;
    self->fCache = cache;
    self->fPosition = -1;
    self->fCacheLimit = cache_limit;
    return self;
}

KitDataBlock* TPDFCachedFileStream_ReadAt(KitContext* kit, KitDataStore* source, int64_t offset)
{
    auto* self = reinterpret_cast<TPDFCachedFileStream*>(source);
    if (offset < 0 || offset > INT32_MAX) return &gEndBlock;
    const auto x = static_cast<int32_t>(offset);
    // The length comes from the cache and the file is not measured, so the cache must know it
    // before the first read. A negative length makes every uncached offset read as the end.
    const int32_t length = TScatterContent_ContentLength(self->fCache);
    if (!TScatterContent_FindBlock(self->fCache, x)) {
        // Room is made before a block is added. With a limit of 65536, a current length of 61440
        // still fits one more block exactly; 61441 purges first. The result is ignored, so the
        // read goes on even if little was let go.
        if (int64_t(self->fCacheLimit) < int64_t(TScatterContent_CurrentLength(self->fCache)) + TOVA_PDFSTREAM_CACHED_BLOCK)
            (void)TScatterContent_Purge(self->fCache);
        if (x >= length) return &gEndBlock;
        // The mask needs a block size that is a power of two. For length 10000 and offset 9000 the
        // block starts at 8192 and is cut to 1808 bytes.
        const int32_t e = x & ~(TOVA_PDFSTREAM_CACHED_BLOCK - 1);
        FillCachedBlock(kit, self, e, length - e < TOVA_PDFSTREAM_CACHED_BLOCK ? length - e : TOVA_PDFSTREAM_CACHED_BLOCK);
    }
    // Looked up again, because the block may only just have been added above.
    const tova_pix block = TScatterContent_FindBlock(self->fCache, x);
    KitDataBlock* held = block ? HoldBlock(kit, self->fCache, block, x) : nullptr;
    if (!held) RaiseMissing(kit);
    if (self->fProgress) {
        // The whole block is counted, whichever offset was asked for, and again at each read, even
        // when it came from the cache.
        const TScatterBlock info = TScatterContent_BlockInfo(self->fCache, block);
        TDocJoin_AddProgress(self->fProgress, info.fRange.off, info.fRange.off + info.fRange.len, length, 1);
    }
    return held;
}

int64_t TPDFCachedFileStream_Length(KitContext*, KitDataStore* source)
{
    return TScatterContent_ContentLength(reinterpret_cast<TPDFCachedFileStream*>(source)->fCache);
}

// ---- File stream -------------------------------------------------------------------------------

TPDFFileStream* TPDFFileStream_New(KitContext* kit, const char* file_name, TDocJoinProgressMap* progress)
{
    const tova_file file = TPDFPeer_FileOpen(file_name, 1);
    if (file == tova_file_nil) Raise(kit, "file does not exist");
    // Seeking to the end gives the size. The position left there does no harm, as MakeFileBlock
    // seeks before it reads.
    const int32_t size = TPDFPeer_FileSeek(file, 0, 2);
    if (size < 0) {
        TPDFPeer_FileClose(file);
        Raise(kit, "could not seek file");
    }
    auto* self = static_cast<TPDFFileStream*>(fz_calloc_no_throw(kit->fFz, 1, sizeof(TPDFFileStream)));
    if (!self) {
        TPDFPeer_FileClose(file);
        fz_throw(kit->fFz, FZ_ERROR_MEMORY, "out of memory");
    }
    self->fBase.fClass = &kFileStreamClass;
    self->fFile = file;
    self->fFileSize = size;
    self->fProgress = progress;
    return self;
}

KitDataBlock* TPDFFileStream_ReadAt(KitContext* kit, KitDataStore* source, int64_t offset)
{
    auto* self = reinterpret_cast<TPDFFileStream*>(source);
    if (offset < 0 || offset > INT32_MAX) return &gEndBlock;
    // Rounds down to the block's start: offset 2500 gives 2048, and the read begins 452 bytes into
    // the block.
    const int64_t b = offset & ~int64_t(TOVA_PDFSTREAM_FILE_BLOCK - 1);
    TPDFFileBlock* block = FindFileBlock(self, b);
    if (!block) block = MakeFileBlock(kit, self, b);
    // With 1024 valid bytes those 452 leave 572. In a last block of 300 valid bytes the result is
    // -152, which becomes a count of 0 and reads as the end.
    const int64_t available = block->fValid - (offset - b);
    block->fBase.fData = block->fData + (offset - b);
    block->fBase.fCount = available > 0 ? static_cast<int32_t>(available) : 0;
    // This hold belongs to the returned block and is given back through its class's release. It
    // also keeps the block from being freed when others are let go.
    ++block->fHolds;
    if (self->fProgress)
        TDocJoin_AddProgress(self->fProgress, static_cast<int32_t>(b), static_cast<int32_t>(b) + block->fValid,
                             static_cast<int32_t>(self->fFileSize), 1);
    return &block->fBase;
}

int64_t TPDFFileStream_Length(KitContext*, KitDataStore* source)
{
    return reinterpret_cast<TPDFFileStream*>(source)->fFileSize;
}

void TPDFStream_Delete(KitContext* kit, KitDataStore* source)
{
    // Goes through the class, so each kind of source does its own cleanup; nil is accepted and
    // does nothing.
    if (source) source->fClass->fDestroy(kit, source);
}

}  // namespace tova2
