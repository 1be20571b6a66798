// Fuzz target: the PDF glue library opening, drawing, searching and walking damaged PDF documents.
//
// The document arrives through the sparse content store of a small host. Each
// input is read twice: once with every byte held (the whole-file reader), once
// as a download that holds the first block and receives each other block only
// when the progressive reader asks for it.
#include "common/docjoin_interface.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One input cut into 4096-byte blocks. fBlocks and fHeld share the index offset / 4096, and
// fHeldBytes is the summed length of the blocks whose fHeld entry is 1. fAsked queues the offsets
// the reader missed until Deliver empties it.
struct Content {
    const uint8_t* fData;
    int32_t fLength;
    std::vector<TScatterBlock> fBlocks;
    std::vector<uint8_t> fHeld;
    int32_t fHeldBytes;
    std::vector<int32_t> fAsked;
};

// The content callbacks ignore their first argument and read this instead, so it must be set
// before the glue first touches the document.
Content* gContent = nullptr;
uint32_t gClock = 0;
std::vector<uint32_t> gPixels;
int32_t gPixelsW = 0;

// Room for a four-byte length, n bytes of text and two bytes more: n = 10 takes 16 bytes.
// CountedDup copies the same n + 6 and reads n from the first four bytes, so the two sizes must
// change together.
void* CountedNew(int32_t n) { return malloc(static_cast<size_t>(n) + 6); }
void CountedFree(void* s) { free(s); }
void* CountedDup(const void* s) {
    if (s == nullptr) return nullptr;
    int32_t n = 0;
    memcpy(&n, s, 4);
    void* c = malloc(static_cast<size_t>(n) + 6);
    memcpy(c, s, static_cast<size_t>(n) + 6);
    return c;
}
int32_t ScLength(void*) { return gContent->fLength; }
int32_t ScCurrent(void*) { return gContent->fHeldBytes; }
// Only notes the offset. The block arrives later, in Deliver, so the reader has to cope with the
// miss and come back.
int32_t ScNoBlock(void*, int32_t offset) {
    gContent->fAsked.push_back(offset);
    return 0;
}
void* ScFind(void*, int32_t offset) {
    // The range is tested first because the offset comes from a damaged document and would
    // otherwise index fHeld out of bounds. Offset 5000 falls in block 1, which is found only once
    // it is held.
    if (offset < 0 || offset >= gContent->fLength || gContent->fHeld[static_cast<size_t>(offset / 4096)] == 0) return nullptr;
    return &gContent->fBlocks[static_cast<size_t>(offset / 4096)];
}
// Lends a pointer into the fuzz input itself, without a copy, so the block's bytes are for reading
// only.
TScatterBlock* ScLock(void*, void* b, uint8_t** data) {
    auto* block = static_cast<TScatterBlock*>(b);
    block->fLockCount++;
    *data = const_cast<uint8_t*>(gContent->fData) + block->fRange.off;
    return block;
}
void ScUnlock(void*, void* b) { static_cast<TScatterBlock*>(b)->fLockCount--; }
// Range lists: the fuzz host keeps none; adding always succeeds.
int32_t RangeAdd(TScatterRangeList*, const TScatterRange*) { return 1; }
int32_t RangeTotal(TScatterRangeList*) { return 0; }
int32_t Subtract(void*, TScatterRangeList*) { return 0; }
int32_t Idle(void*) { return 1; }
int32_t SpecInit(void*, int32_t) { return 1; }
void BagFinalize(void*) {}
void* ListNext(void*, void*) { return nullptr; }
void ListDelete(void*, void*) {}
void RectXYWH(TDocJoinRect* r, int32_t x, int32_t y, int32_t w, int32_t h) { *r = {x, y, w, h}; }
// Turns edges into a size: left 10 and right 30 give a width of 20.
void RectXYXY(TDocJoinRect* r, int32_t l, int32_t t, int32_t rr, int32_t b) { *r = {l, t, rr - l, b - t}; }
// Expects x and y inside the pixel map that SideEffect made last; the pointer is good until the
// next one is made, as that may move the storage.
uint8_t* LockPixel(void*, int32_t x, int32_t y) {
    return reinterpret_cast<uint8_t*>(gPixels.data() + static_cast<size_t>(y) * static_cast<size_t>(gPixelsW) + x);
}
void UnlockPixel(void*) {}
int32_t StrCmp(const char* a, const char* b) { return strcmp(a, b); }
int32_t StrICmp(const char* a, const char* b) { return strcasecmp(a, b); }
void MemSet(void* t, int32_t v, int32_t c) { memset(t, v, static_cast<size_t>(c)); }
// Time passes only by being asked for, 5 a call, so the slicing does not depend on the machine's
// speed.
uint32_t Tick() { return gClock += 5; }
int32_t CIDCheck(const char*, const char*, int32_t, int32_t, int32_t* a, int32_t* b) {
    if (a) *a = 0;
    if (b) *b = 0;
    return -5;
}
const uint8_t* FontData(const char*, int32_t* length) {
    *length = 0;
    return nullptr;
}
int32_t MemQuery(const char*) { return 0; }
// The PDF engine and the font library it calls are not instrumented, so the
// sanitizer sees their writes past a block only later, if at all: every block
// carries guard words before and after it, checked when it is given back.
constexpr uint64_t kGuard = 0x9e3779b97f4a7c15ull;
constexpr size_t kGuardAfter = 4;
// Layout: size (8 bytes), one guard word (8), the block, four guard words (32). A block of 100
// bytes takes 148 and its trailing guards start at raw + 116. The 16 bytes in front keep malloc's
// alignment for the caller, and memcpy writes the guards because an odd size leaves them
// unaligned.
void* Alloc(size_t size) {
    auto* raw = static_cast<uint8_t*>(malloc(16 + size + 8 * kGuardAfter));
    if (raw == nullptr) return nullptr;
    memcpy(raw, &size, 8);
    memcpy(raw + 8, &kGuard, 8);
    for (size_t i = 0; i < kGuardAfter; i++) memcpy(raw + 16 + size + 8 * i, &kGuard, 8);
    return raw + 16;
}
// Takes only pointers from Alloc, since it steps back 16 bytes to find the size and the first
// guard. A block that is not given back is not checked.
void Free(void* block) {
    if (block == nullptr) return;
    auto* raw = static_cast<uint8_t*>(block) - 16;
    size_t size = 0;
    memcpy(&size, raw, 8);
    bool whole = memcmp(raw + 8, &kGuard, 8) == 0;
    for (size_t i = 0; i < kGuardAfter && whole; i++) whole = memcmp(raw + 16 + size + 8 * i, &kGuard, 8) == 0;
    if (!whole) {
        fprintf(stderr, "a block of %zu bytes was written outside its bounds\n", size);
        abort();
    }
    free(raw);
}
int32_t Print(const char*, const char*) { return 0; }
// A failed assertion is ignored and the run goes on, so damaged input also reaches the code behind
// it.
void AssertFail(const char*, const char*, int32_t, int32_t, int32_t) {}

// The record carries the request in slot 0 and takes the answer in slot 1. For a new pixel map,
// slot 2 holds the address of the wanted rectangle, and slots 4 and 5 return the bytes per row and
// the pixel type. A width of 120 gives 480 bytes per row, which must agree with the gPixelsW
// stepping in LockPixel.
int32_t SideEffect(void*, TDocJoinWord* record) {
    if (record[0] == TOVA_PDF_SIDEEFFECT_NEWPIXELMAP) {
        auto* rect = reinterpret_cast<TDocJoinRect*>(record[2]);
        gPixelsW = rect->width;
        gPixels.assign(static_cast<size_t>(rect->width) * static_cast<size_t>(rect->height), 0);
        record[1] = 0;
        record[4] = rect->width * 4;
        record[5] = TDOCJOIN_PIXELTYPE_32;
    } else if (record[0] == TOVA_PDF_SIDEEFFECT_PASSWORD) {
        record[1] = 0;
    }
    return 0;
}

TPDFStubProcs MakeProcs() {
    // Entries not set below stay null, so a procedure added to the structure needs a line here
    // before the glue may call it.
    TPDFStubProcs p{};
    p.fCountedStringNew = CountedNew;
    p.fCountedStringFree = CountedFree;
    p.fCountedStringDup = CountedDup;
    p.fRangeListAdd = RangeAdd;
    p.fScatterContentLength = ScLength;
    p.fScatterCurrentLength = ScCurrent;
    p.fScatterCallNoBlockProc = ScNoBlock;
    p.fScatterFindBlock = ScFind;
    p.fScatterLockBlock = ScLock;
    p.fScatterUnlockBlock = ScUnlock;
    p.fRangeListTotalLength = RangeTotal;
    p.fScatterSubtractStored = Subtract;
    p.fScatterIsIdle = Idle;
    p.fRectSetXYWH = RectXYWH;
    p.fRectSetXYXY = RectXYXY;
    p.fPixelMapLockPixel = LockPixel;
    p.fPixelMapUnlockPixel = UnlockPixel;
    p.fBagFinalize = BagFinalize;
    p.fListNext = ListNext;
    p.fListDeleteItem = ListDelete;
    p.fSpecListInitialize = SpecInit;
    p.fStrCmp = StrCmp;
    p.fStrICmp = StrICmp;
    p.fMemSet = MemSet;
    p.fGetTickCount = Tick;
    p.fFontCIDCheck = CIDCheck;
    p.fFontResourceData = FontData;
    p.fMemoryQuery = MemQuery;
    p.fMemoryAllocate = Alloc;
    p.fMemoryFree = Free;
    p.fDebugPrintf = Print;
    p.fDebugAssertFail = AssertFail;
    return p;
}

const TPDFStubProcs kProcs = MakeProcs();

// Receives the blocks the reader asked for and tells the glue.
void Deliver(TDocJoin* h) {
    if (gContent->fAsked.empty()) {
        return;
    }
    for (int32_t offset : gContent->fAsked) {
        size_t index = static_cast<size_t>(offset / 4096);
        // An offset may be asked for twice, or two may share a block, as 4096 and 5000 do; the
        // fHeld test counts that block's bytes once.
        if (offset >= 0 && offset < gContent->fLength && gContent->fHeld[index] == 0) {
            gContent->fHeld[index] = 1;
            gContent->fHeldBytes += gContent->fBlocks[index].fRange.len;
        }
    }
    // Emptied before the notice, so that blocks asked for during TDocJoin_NotifyContent stay
    // queued for the next Deliver.
    gContent->fAsked.clear();
    TDocJoin_NotifyContent(h);
}

void Settle(TDocJoin* h) {
    // At most 20 rounds, so a document that never clears this flag cannot hang the run.
    for (int32_t i = 0; i < 20 && (TDocJoin_Flag(h) & 4) != 0; i++) {
        TDocJoin_Progress(h, 50);
        Deliver(h);
    }
}

void Exercise(const uint8_t* data, size_t size, bool whole) {
    Content content{data, static_cast<int32_t>(size), {}, {}, 0, {}};
    // A document of 10000 bytes gives blocks of 4096, 4096 and 1808; the download run starts with
    // 4096 bytes held.
    for (int32_t off = 0; off < content.fLength; off += 4096) {
        TScatterBlock block{};
        block.fRange = {off, content.fLength - off < 4096 ? content.fLength - off : 4096};
        content.fBlocks.push_back(block);
        content.fHeld.push_back(whole || off == 0 ? 1 : 0);
        content.fHeldBytes += whole || off == 0 ? block.fRange.len : 0;
    }
    // A second pass, because push_back may move the blocks while the list grows and leave earlier
    // self-pointers dangling.
    for (TScatterBlock& block : content.fBlocks) {
        block.fBlockPix = &block;
    }
    gContent = &content;
    TDocJoin* h = DocJoin_New();
    if (h == nullptr) {
        return;
    }
    TDocJoin_SetSideEffectProc(h, nullptr, SideEffect);
    TDocJoin_SetDeviceSize(h, 120, 160);
    if (TDocJoin_NewDocScatterContent(h, &content) == 0) {
        Settle(h);
        TDocJoin_GiveUpPassword(h);
        TDocJoin_Progress(h, 50);
        Deliver(h);
        if (TDocJoin_DocIsValid(h)) {
            TDocJoin_MakeReadyForOutlines(h);
            TDocJoin_SetRotation(h, 90);
            TDocJoin_GotoNextPage(h);
            TDocJoin_SetLinkMode(h, 1);
            TDocJoin_NavigateDown(h, 20);
            TDocJoin_FollowSelectedLink(h);
            const uint16_t text[] = {'e', 'a'};
            TDocJoin_StartSearch(h, text, 2, 0, 0, 3);
            Settle(h);
            TPDFOutlineTraverseX t;
            TPDFOutlineTraverseX_Initialize(&t, h);
            // The count ends the walk after 100 items, in case a damaged outline links back to
            // itself.
            for (int32_t more = TPDFOutlineTraverseX_First(&t), n = 0; more && n < 100; more = TPDFOutlineTraverseX_Next(&t), n++) {
                void* title = nullptr;
                TPDFOutlineTraverseX_MakeTitleString(&t, &title);
                // Plain free, like CountedFree: the title is taken as malloc memory without guard
                // words, which Free would look for. A title that was not made stays null, and free
                // accepts that.
                free(title);
            }
            TPDFOutlineTraverseX_Finalize(&t);
            TDocJoin_ActivateOutline(h, 1);
            TDocJoin_Progress(h, 50);
            Deliver(h);
        }
    }
    // Deleted while gContent is still set, since closing the document may call the content
    // callbacks once more. Blocks given back here have their guards checked.
    TDocJoin_Delete(h);
    gContent = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The upper limit of 1 MiB also keeps the size within the int32_t that Content stores.
    if (size == 0 || size > (1 << 20)) {
        return 0;
    }
    // The glue slices its work by the clock: each input starts it at 0, so
    // that an input replays as it ran.
    gClock = 0;
    TPDFStub_Initialize(&kProcs);
    Exercise(data, size, true);
    // The clock is not reset between the two readings; this one goes on from where the first
    // stopped, which still replays the same way.
    Exercise(data, size, false);
    return 0;
}
