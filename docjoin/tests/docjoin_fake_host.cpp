// A fake host for the PDF glue library's tests.
#include "docjoin/tests/docjoin_fake_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Stands in for the PDF library's host during tests. The procedures in the unnamed namespace are
// entered in a table by the FakeHost constructor and handed over by Install, after which NewHandle
// makes a document handle that reports to SideEffect. Most procedures get no host argument and
// reach the fake through this pointer, so one host is current at a time and it must outlive the
// library's calls. Pump drives a document: it lets the library work, serves the offsets ScNoBlock
// noted down and repeats until the library is at rest. What happened is left in the host's
// counters and logs for the test to read.
FakeHost* gHost = nullptr;

void Count(int32_t slot) {
    gHost->fCalls[slot]++;
}

using RangeVector = std::vector<TScatterRange>;

// A list's space holds the address of its vector.
RangeVector* Ranges(void* list) {
    RangeVector* v = nullptr;
    // The address is copied as bytes because the space is not declared as a pointer, so reading it
    // through a cast could break alignment or aliasing rules.
    memcpy(&v, static_cast<TScatterRangeList*>(list)->fSpace, sizeof(v));
    return v;
}

void SetRanges(void* list, RangeVector* v) {
    memcpy(static_cast<TScatterRangeList*>(list)->fSpace, &v, sizeof(v));
}

FakeScatter* Scatter(void* s) {
    return static_cast<FakeScatter*>(s);
}

// A counted string is 4 bytes of length, n bytes of text and 2 more, so n = 10 takes 16 bytes.
// Nothing is written here: the caller must fill in the length before CountedDup or CountedBytes
// reads it.
void* CountedNew(int32_t n) {
    Count(0);
    void* s = malloc(static_cast<size_t>(n) + 6);
    gHost->fLiveStrings.insert(s);
    return s;
}

void CountedFree(void* s) {
    Count(1);
    gHost->fLiveStrings.erase(s);
    free(s);
}

// The size comes from the length stored in the string itself, and the 2 bytes after the text are
// copied too. Null gives null, though the call is still counted.
void* CountedDup(const void* s) {
    Count(3);
    if (s == nullptr) {
        return nullptr;
    }
    int32_t n = 0;
    memcpy(&n, s, 4);
    void* copy = malloc(static_cast<size_t>(n) + 6);
    memcpy(copy, s, static_cast<size_t>(n) + 6);
    gHost->fLiveStrings.insert(copy);
    return copy;
}

// Keeps the list sorted and its ranges apart by folding everything the new range overlaps or
// touches into one. With {0, 100} and {200, 50} held, adding {100, 100} first grows to 0..200,
// then takes in the second range as well and leaves {0, 250}.
int32_t RangeAdd(TScatterRangeList* list, const TScatterRange* r) {
    Count(8);
    RangeVector& v = *Ranges(list);
    int32_t start = r->off, end = r->off + r->len;
    RangeVector out;
    for (const TScatterRange& x : v) {
        // The comparisons are strict, so ranges that merely touch are merged. A range passed over
        // earlier cannot be reached by a later growth of start, because the held ranges are
        // already apart.
        if (x.off + x.len < start || x.off > end) {
            out.push_back(x);
        } else {
            start = std::min(start, x.off);
            end = std::max(end, x.off + x.len);
        }
    }
    out.push_back({start, end - start});
    std::sort(out.begin(), out.end(), [](const TScatterRange& a, const TScatterRange& b) { return a.off < b.off; });
    v = out;
    return 1;
}

int32_t ScLength(void* s) {
    Count(9);
    return Scatter(s)->fLength;
}

int32_t ScCurrent(void* s) {
    Count(10);
    return Scatter(s)->Held();
}

// Only notes the request. The bytes arrive later, when Pump passes the offset to Receive, so the
// library has to cope with data that is not there yet.
int32_t ScNoBlock(void* s, int32_t offset) {
    Count(11);
    Scatter(s)->fNoBlockRequests.push_back(offset);
    return 0;
}

void* ScAddBlock(void* s, int32_t offset, int32_t length, const void* data, int32_t) {
    Count(12);
    auto* block = new FakeBlock;
    block->fRecord.fRange = {offset, length};
    // New bytes are zero, which is what the block holds when data is null.
    block->fData.resize(static_cast<size_t>(length));
    if (data != nullptr) {
        memcpy(block->fData.data(), data, static_cast<size_t>(length));
    }
    block->fRecord.fBlockPix = block;
    block->fRecord.fOwner = s;
    // A block already at this offset is replaced. Where there was none, the lookup makes a null
    // entry, and deleting null does nothing.
    delete Scatter(s)->fBlocks[offset];
    Scatter(s)->fBlocks[offset] = block;
    return block;
}

void* ScFind(void* s, int32_t offset) {
    Count(13);
    for (auto& [off, block] : Scatter(s)->fBlocks) {
        // The end is exclusive: a block at 4096 of length 4096 answers for 4096 to 8191.
        if (offset >= off && offset < off + block->fRecord.fRange.len) {
            return block;
        }
    }
    return nullptr;
}

TScatterBlock* ScLock(void*, void* b, uint8_t** data) {
    Count(14);
    auto* block = static_cast<FakeBlock*>(b);
    // Locks are counted, so each needs its own ScUnlock before ScPurge may drop the block.
    block->fRecord.fLockCount++;
    *data = block->fData.data();
    return &block->fRecord;
}

void ScUnlock(void*, void* b) {
    Count(15);
    static_cast<FakeBlock*>(b)->fRecord.fLockCount--;
}

int32_t ScPurge(void* s) {
    Count(16);
    auto& blocks = Scatter(s)->fBlocks;
    for (auto it = blocks.begin(); it != blocks.end();) {
        if (it->second->fRecord.fLockCount == 0) {
            delete it->second;
            // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
            it = blocks.erase(it);
        } else {
            ++it;
        }
    }
    return Scatter(s)->Held();
}

int32_t RangeTotal(TScatterRangeList* list) {
    Count(17);
    int32_t total = 0;
    for (const TScatterRange& r : *Ranges(list)) {
        total += r.len;
    }
    return total;
}

// Leaves in the list only what still has to be fetched. Each range starts as one piece, and every
// held block in turn cuts the pieces that remain.
int32_t ScSubtract(void* s, TScatterRangeList* list) {
    Count(18);
    RangeVector out;
    for (TScatterRange r : *Ranges(list)) {
        // Remove every held block from the range, keeping what is left.
        std::vector<TScatterRange> pieces = {r};
        for (auto& [off, block] : Scatter(s)->fBlocks) {
            int32_t bs = off, be = off + block->fRecord.fRange.len;
            std::vector<TScatterRange> next;
            for (TScatterRange p : pieces) {
                int32_t ps = p.off, pe = p.off + p.len;
                // A block that only touches a piece takes nothing from it, so the piece is kept
                // whole.
                if (be <= ps || bs >= pe) {
                    next.push_back(p);
                    continue;
                }
                // A block inside a piece leaves both sides: {0, 10000} less a block at 4096 of
                // length 4096 becomes {0, 4096} and {8192, 1808}. A block that covers the piece
                // leaves neither.
                if (ps < bs) next.push_back({ps, bs - ps});
                if (be < pe) next.push_back({be, pe - be});
            }
            pieces = next;
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    *Ranges(list) = out;
    return 0;
}

int32_t ScIdle(void* s) {
    Count(19);
    return Scatter(s)->fIdle ? 1 : 0;
}

int32_t RectIntersect(const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* o) {
    Count(21);
    // All four edges are worked out before the output is written, so o may be the same rectangle
    // as a or b.
    int32_t x0 = std::max(a->x, b->x), y0 = std::max(a->y, b->y);
    int32_t x1 = std::min(a->x + a->width, b->x + b->width), y1 = std::min(a->y + a->height, b->y + b->height);
    *o = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Rectangles that only share an edge do not intersect: 0..10 and 10..20 give a width of 0 and
    // the answer 0.
    return x1 > x0 && y1 > y0;
}

void RectXYWH(TDocJoinRect* r, int32_t x, int32_t y, int32_t w, int32_t h) {
    Count(22);
    *r = {x, y, w, h};
}

void RectXYXY(TDocJoinRect* r, int32_t l, int32_t t, int32_t rr, int32_t b) {
    Count(23);
    *r = {l, t, rr - l, b - t};
}

uint8_t* LockPixel(void* map, int32_t x, int32_t y) {
    Count(45);
    (void)map;
    // There is one pixel buffer whatever map is passed. A row is fPixelsW pixels of 4 bytes, so in
    // a map 240 wide the pixel at x 5, y 2 is number 485, at byte 1940. The address holds until
    // the next pixel map request refills the buffer.
    return reinterpret_cast<uint8_t*>(gHost->fPixels.data() + static_cast<size_t>(y) * gHost->fPixelsW + x);
}

void UnlockPixel(void*) {
    Count(46);
}

void BagFinalize(void* list) {
    Count(47);
    delete Ranges(list);
    // With the pointer cleared, a second finalize or a later FakeRangeList_Delete deletes null
    // rather than the same vector again.
    SetRanges(list, nullptr);
}

// A null item asks for the first one, and null comes back after the last. Items are addresses
// inside the vector, so a change to the list can make them stale.
void* ListNext(void* list, void* item) {
    Count(49);
    RangeVector& v = *Ranges(list);
    if (v.empty()) {
        return nullptr;
    }
    if (item == nullptr) {
        return v.data();
    }
    auto* next = static_cast<TScatterRange*>(item) + 1;
    return next < v.data() + v.size() ? next : nullptr;
}

void ListDelete(void* list, void* item) {
    Count(50);
    RangeVector& v = *Ranges(list);
    // Later items move down one place, so the same address then names the item that followed the
    // deleted one.
    v.erase(v.begin() + (static_cast<TScatterRange*>(item) - v.data()));
}

int32_t SpecListInit(void* list, int32_t size) {
    Count(51);
    // These procedures handle lists of TScatterRange alone. Any other item size is refused and the
    // space is left untouched.
    if (size != 8) {
        return 0;
    }
    SetRanges(list, new RangeVector);
    return 1;
}

int32_t StrCmp(const char* a, const char* b) {
    Count(56);
    return strcmp(a, b);
}

int32_t StrICmp(const char* a, const char* b) {
    Count(57);
    return strcasecmp(a, b);
}

void MemSet(void* t, int32_t v, int32_t c) {
    Count(59);
    memset(t, v, static_cast<size_t>(c));
}

uint32_t Tick() {
    Count(61);
    // The clock counts calls, not time, so a run gives the same ticks on every machine.
    return ++gHost->fClock;
}

TPDFFile FileOpen(const char* path, int32_t) {
    Count(75);
    FILE* f = fopen(path, "rb");
    // The FILE pointer itself serves as the file number, and -1 stands for failure.
    return f != nullptr ? reinterpret_cast<TPDFFile>(f) : -1;
}

int32_t FileClose(TPDFFile f) {
    Count(76);
    return fclose(reinterpret_cast<FILE*>(f));
}

int32_t FileRead(TPDFFile f, void* b, int32_t c) {
    Count(77);
    return static_cast<int32_t>(fread(b, 1, static_cast<size_t>(c), reinterpret_cast<FILE*>(f)));
}

int32_t FileSeek(TPDFFile f, int32_t o, int32_t w) {
    Count(79);
    if (fseek(reinterpret_cast<FILE*>(f), o, w) != 0) {
        return -1;
    }
    // Answers the new position from the start of the file, so a seek to the end gives the file's
    // length.
    return static_cast<int32_t>(ftell(reinterpret_cast<FILE*>(f)));
}

int32_t FontCIDCheck(const char* registry, const char* ordering, int32_t supplement, int32_t style, int32_t* a, int32_t* b) {
    Count(67);
    // Both outputs are written even when the collection is then refused with -5.
    if (a != nullptr) *a = 7;
    if (b != nullptr) *b = gHost->fOutlineMode;
    // Only the first 5 and 6 characters are compared, so longer names with these beginnings pass
    // as well.
    return FakeHost::sRendersCID && strncmp(registry, "Adobe", 5) == 0 && strncmp(ordering, "Japan1", 6) == 0 &&
                   supplement >= 0 && (style == 0 || style == 1)
               ? 0
               : -5;
}

int32_t FontRelease(int32_t font) {
    Count(68);
    gHost->fReleasedFonts.push_back(font);
    return 0;
}

// Outline mode: a square glyph of the matrix's scale standing on the baseline.
int32_t FontOutlineBox(int32_t, int32_t, const int32_t* m, TDocJoinRect* box) {
    Count(69);
    // The scale is in 256ths: m[0] = 5120 gives a box of 20 by 20 from y -20 down to the baseline.
    // Anything under 256 gives an empty box.
    int32_t size = std::abs(m[0]) / 256;
    *box = {0, -size, size, size};
    return 0;
}

int32_t FontOutlineDraw(int32_t, int32_t, const int32_t*, const TDocJoinRect* clip, uint8_t* pixels, int32_t stride, int32_t, int32_t) {
    Count(70);
    // Fills the whole clip with full coverage. The clip's x and y are not used, so pixels must
    // already point at its top left corner.
    for (int32_t y = 0; y < clip->height; y++) {
        memset(pixels + static_cast<ptrdiff_t>(y) * stride, 255, static_cast<size_t>(clip->width));
    }
    return 0;
}

int32_t FontGlyphBox(int32_t, int32_t glyph, int32_t w, int32_t h, TDocJoinRect* box) {
    Count(71);
    // The ids are a set and show which glyphs were used, while the sizes keep one entry for each
    // call.
    gHost->fGlyphIds.insert(glyph);
    gHost->fGlyphSizes.emplace_back(w, h);
    int32_t width = gHost->fGlyphBoxWidth > 0 ? gHost->fGlyphBoxWidth : w;
    *box = {0, -(8 * h) / 9, width, h};
    return 0;
}

int32_t FontGlyphBitmap(int32_t, int32_t, int32_t, int32_t, int32_t w, int32_t h, uint8_t* buffer, int32_t stride, int32_t, int32_t) {
    Count(72);
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            // The pattern depends on the cell position and not on the glyph, so a test can work
            // out the expected pixel: x 2, y 1 gives 1 + 23 = 24. No cell inside the glyph is 0.
            buffer[static_cast<ptrdiff_t>(y) * stride + x] = FakeHost::Coverage(x, y);
        }
    }
    return 0;
}

const uint8_t* FontData(const char* name, int32_t* length) {
    Count(74);
    // Logged before the lookup, so names the host does not hold are seen too.
    gHost->fFontNames.emplace_back(name);
    auto it = gHost->fResources.find(name);
    *length = it != gHost->fResources.end() ? static_cast<int32_t>(it->second.size()) : 0;
    // The address points into the string in fResources, so that entry must stay unchanged while
    // the library uses it.
    return it != gHost->fResources.end() ? reinterpret_cast<const uint8_t*>(it->second.data()) : nullptr;
}

int32_t MemQuery(const char* name) {
    Count(80);
    return gHost->fResourceFiles.count(name) != 0 ? 1 : 0;
}

// Slot 62: the host's resource files by their resource names, other paths as they are.
TPDFFile FileOpenPeer(const char* path, int32_t mode) {
    Count(62);
    gHost->fFileModes.push_back(mode);
    auto it = gHost->fResourceFiles.find(path);
    FILE* f = fopen(it != gHost->fResourceFiles.end() ? it->second.c_str() : path, "rb");
    return f != nullptr ? reinterpret_cast<TPDFFile>(f) : -1;
}

// Does the same as FileSeek but counts under its own slot, so fCalls tells which of the two table
// entries was used.
int32_t FileSeekPeer(TPDFFile f, int32_t o, int32_t w) {
    Count(66);
    if (fseek(reinterpret_cast<FILE*>(f), o, w) != 0) {
        return -1;
    }
    return static_cast<int32_t>(ftell(reinterpret_cast<FILE*>(f)));
}

int32_t MemInit() {
    Count(81);
    return gHost->fMemoryInitResult;
}

int32_t MemFinal() {
    Count(82);
    return 0;
}

void* Alloc83(size_t size) {
    Count(83);
    gHost->fAllocs83++;
    // The count starts at 1 and includes the failing call: with fFailAt83 = 3 the third allocation
    // returns null and the fourth succeeds again.
    if (gHost->fFailAt83 != 0 && gHost->fAllocs83 == gHost->fFailAt83) {
        return nullptr;
    }
    void* block = malloc(size);
    gHost->fLive83.insert(block);
    return block;
}

void Free84(void* block) {
    Count(84);
    if (block != nullptr) {
        // Taken out of the set so that the host's destructor does not free it again. FakeDocument
        // expects the set to be empty once its handle is deleted.
        gHost->fLive83.erase(block);
        free(block);
    }
}

int32_t Print(const char*, const char* text) {
    Count(85);
    gHost->fPrints.emplace_back(text);
    return 0;
}

void AssertFail(const char* expression, const char*, int32_t, int32_t, int32_t) {
    Count(87);
    // The failure is only recorded and the library runs on, so a test has to look at fAsserts
    // itself.
    gHost->fAsserts.emplace_back(expression);
}

// The number of words in a record, which carries no length of its own. The kind in word 0, and for
// some kinds the detail in word 1, decide it: kind 15 has 16 words with detail 3 and 4 with detail
// 4. A number too large here would make SideEffect read past the record.
size_t RecordLength(const TDocJoinWord* r) {
    switch (r[0]) {
    case 0: return 6;
    case 6: return 6;
    case 7: return 4;
    case 11: return r[1] == 3 ? 5 : 2;
    case 13: return 4;
    case 15: return r[1] == 3 ? 16 : (r[1] == 4 ? 4 : 2);
    default: return 2;
    }
}

int32_t SideEffect(void* user, TDocJoinWord* record) {
    auto* host = static_cast<FakeHost*>(user);
    // Copied before the switch writes its answers, so the log shows the record as the library sent
    // it. Addresses in it are copied as they are, not what they point to.
    host->fSideEffects.emplace_back(record, record + RecordLength(record));
    switch (record[0]) {
    case TOVA_PDF_SIDEEFFECT_NEWPIXELMAP: {
        auto* rect = reinterpret_cast<TDocJoinRect*>(record[2]);
        host->fPixelsW = rect->width;
        host->fPixelsH = rect->height;
        host->fPixels.assign(static_cast<size_t>(rect->width) * static_cast<size_t>(rect->height), 0);
        record[1] = 0;
        // The answer goes back in the record itself. The row length is in bytes, so a map 240 wide
        // answers 960.
        record[4] = rect->width * 4;
        record[5] = TDOCJOIN_PIXELTYPE_32;
        break;
    }
    case TOVA_PDF_SIDEEFFECT_LINKURI:
        // The text is copied now because the log keeps only its address, which is useless once the
        // string is freed.
        host->fURIs.push_back(CountedBytes(reinterpret_cast<void*>(record[1])));
        break;
    case TOVA_PDF_SIDEEFFECT_GETVIEWSTATE:
        record[1] = reinterpret_cast<TDocJoinWord>(host->fViewStateAnswer);
        break;
    case TOVA_PDF_SIDEEFFECT_PASSWORD:
        if (host->fOnPassword != nullptr) {
            // The callback runs inside the library's call.
            host->fOnPassword(host, static_cast<int32_t>(record[1]));
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace

FakeScatter::~FakeScatter() {
    for (auto& [off, block] : fBlocks) {
        // The store owns its blocks, locked or not.
        delete block;
    }
}

void FakeScatter::Receive(int32_t offset) {
    // Rounds down to the start of the 4096-byte page: 5000 becomes 4096.
    int32_t start = offset & ~4095;
    auto size = static_cast<int32_t>(fSource.size());
    // An offset in a block already held changes nothing, so repeated requests are harmless. ScFind
    // counts itself under slot 13, so a FakeHost must exist here and its tally includes these
    // lookups.
    if (start >= size || ScFind(this, offset) != nullptr) {
        return;
    }
    // The last block is cut at the end of the document: with 10000 bytes, the page at 8192 holds
    // 1808.
    int32_t length = std::min(4096, size - start);
    auto* block = new FakeBlock;
    block->fRecord.fRange = {start, length};
    block->fData.assign(fSource.begin() + start, fSource.begin() + start + length);
    block->fRecord.fBlockPix = block;
    block->fRecord.fOwner = this;
    fBlocks[start] = block;
}

void FakeScatter::ReceiveAll() {
    for (int32_t off = 0; off < static_cast<int32_t>(fSource.size()); off += 4096) {
        Receive(off);
    }
}

int32_t FakeScatter::Held() const {
    int32_t held = 0;
    for (auto& [off, block] : fBlocks) {
        held += block->fRecord.fRange.len;
    }
    return held;
}

// Shared by all hosts and not reset by the constructor, so a test that clears it must set it back.
bool FakeHost::sRendersCID = true;

FakeHost::FakeHost() {
    gHost = this;
    fProcs.fCountedStringNew = CountedNew;
    fProcs.fCountedStringFree = CountedFree;
    fProcs.fCountedStringDup = CountedDup;
    fProcs.fRangeListAdd = RangeAdd;
    fProcs.fScatterContentLength = ScLength;
    fProcs.fScatterCurrentLength = ScCurrent;
    fProcs.fScatterCallNoBlockProc = ScNoBlock;
    fProcs.fScatterAddBlock = ScAddBlock;
    fProcs.fScatterFindBlock = ScFind;
    fProcs.fScatterLockBlock = ScLock;
    fProcs.fScatterUnlockBlock = ScUnlock;
    fProcs.fScatterPurge = ScPurge;
    fProcs.fRangeListTotalLength = RangeTotal;
    fProcs.fScatterSubtractStored = ScSubtract;
    fProcs.fScatterIsIdle = ScIdle;
    fProcs.fRectIntersectRect = RectIntersect;
    fProcs.fRectSetXYWH = RectXYWH;
    fProcs.fRectSetXYXY = RectXYXY;
    fProcs.fPixelMapLockPixel = LockPixel;
    fProcs.fPixelMapUnlockPixel = UnlockPixel;
    fProcs.fBagFinalize = BagFinalize;
    fProcs.fListNext = ListNext;
    fProcs.fListDeleteItem = ListDelete;
    fProcs.fSpecListInitialize = SpecListInit;
    fProcs.fStrCmp = StrCmp;
    fProcs.fStrICmp = StrICmp;
    fProcs.fMemSet = MemSet;
    fProcs.fGetTickCount = Tick;
    fProcs.fFileOpen = FileOpenPeer;
    // Reading and closing use one procedure for both the plain and the forward entries, so those
    // calls are counted together under slots 77 and 76. Opening and seeking are counted apart.
    fProcs.fFileRead = FileRead;
    fProcs.fFileClose = FileClose;
    fProcs.fFileSeek = FileSeekPeer;
    fProcs.fFontCIDCheck = FontCIDCheck;
    fProcs.fFontRelease = FontRelease;
    fProcs.fFontOutlineBox = FontOutlineBox;
    fProcs.fFontOutlineDraw = FontOutlineDraw;
    fProcs.fFontGlyphBox = FontGlyphBox;
    fProcs.fFontGlyphBitmap = FontGlyphBitmap;
    fProcs.fFontResourceData = FontData;
    fProcs.fFileOpenForward = FileOpen;
    fProcs.fFileCloseForward = FileClose;
    fProcs.fFileReadForward = FileRead;
    fProcs.fFileSeekForward = FileSeek;
    fProcs.fMemoryQuery = MemQuery;
    fProcs.fMemoryInitialize = MemInit;
    fProcs.fMemoryFinalize = MemFinal;
    fProcs.fMemoryAllocate = Alloc83;
    fProcs.fMemoryFree = Free84;
    fProcs.fDebugPrintf = Print;
    fProcs.fDebugAssertFail = AssertFail;
}

// Frees what the library still holds, but does not delete the handle. That has to happen earlier,
// as in FakeDocument, because deleting it calls back into this host.
FakeHost::~FakeHost() {
    for (void* s : fLiveStrings) {
        free(s);
    }
    for (void* b : fLive83) {
        free(b);
    }
    gHost = nullptr;
}

void FakeHost::Install() {
    TPDFStub_Initialize(&fProcs);
}

void FakeHost::NullUnusedSlots() {
    // The slots the library never calls (the fake fills none of the others it may skip).
    fProcs.fCountedToString = nullptr;
    fProcs.fMemAlloc = nullptr;
    fProcs.fMemFree = nullptr;
    fProcs.fFileWrite = nullptr;
    fProcs.fFileWriteForward = nullptr;
    fProcs.fDebugPrintfW = nullptr;
}

TDocJoin* FakeHost::NewHandle() {
    fHandle = DocJoin_New();
    if (fHandle != nullptr) {
        // The host passes itself as the user pointer, which SideEffect casts back.
        TDocJoin_SetSideEffectProc(fHandle, this, SideEffect);
    }
    return fHandle;
}

void FakeHost::Pump(FakeScatter* content, int32_t rounds) {
    for (int32_t i = 0; i < rounds; i++) {
        // The library goes first in each round, since it is its work that raises the requests
        // served below.
        TDocJoin_Progress(fHandle, 50);
        bool served = false;
        if (content != nullptr && !content->fNoBlockRequests.empty()) {
            for (int32_t offset : content->fNoBlockRequests) {
                content->Receive(offset);
            }
            // Cleared before the library is notified, so that requests raised during the
            // notification are kept for the next round.
            content->fNoBlockRequests.clear();
            served = true;
            TDocJoin_NotifyContent(fHandle);
        }
        // Stops only when a round served nothing and the flag's bit 4 is clear. Data just served
        // always earns another round, and the limit on rounds ends a run that never settles.
        if (!served && (TDocJoin_Flag(fHandle) & 4) == 0) {
            return;
        }
    }
}

std::vector<std::vector<TDocJoinWord>> FakeHost::Kind(int32_t kind) const {
    std::vector<std::vector<TDocJoinWord>> out;
    for (const auto& r : fSideEffects) {
        if (r[0] == kind) {
            out.push_back(r);
        }
    }
    return out;
}

int32_t FakeHost::CountOf(int32_t kind, int32_t detail) const {
    int32_t n = 0;
    for (const auto& r : fSideEffects) {
        // A detail below -100 matches any record of the kind, so CountOf(11, -101) counts all of
        // kind 11. From -100 up it must equal word 1, which RecordLength ensures is in every
        // logged record.
        n += r[0] == kind && (detail < -100 || r[1] == detail) ? 1 : 0;
    }
    return n;
}

FakeHost* FakeHost_Current() {
    return gHost;
}

// The list and its vector are separate allocations, and FakeRangeList_Delete frees both.
TScatterRangeList* FakeRangeList_New() {
    auto* list = new TScatterRangeList{};
    SetRanges(list, new RangeVector);
    return list;
}

std::vector<TScatterRange> FakeRangeList_Items(TScatterRangeList* list) {
    return *Ranges(list);
}

void FakeRangeList_Delete(TScatterRangeList* list) {
    delete Ranges(list);
    delete list;
}

std::u16string CountedUTF16(const void* s) {
    if (s == nullptr) {
        // A visible marker, so that a test can tell null from an empty string.
        return u"<null>";
    }
    int32_t n = 0;
    memcpy(&n, s, 4);
    // The stored length is in bytes: 6 gives 3 characters, and an odd last byte is dropped.
    std::u16string out(static_cast<size_t>(n / 2), u'\0');
    memcpy(out.data(), static_cast<const uint8_t*>(s) + 4, static_cast<size_t>(n / 2) * 2);
    return out;
}

// Takes the stored length, so zero bytes within the text are kept. Unlike CountedUTF16 it needs a
// string that is not null.
std::string CountedBytes(const void* s) {
    int32_t n = 0;
    memcpy(&n, s, 4);
    return std::string(static_cast<const char*>(s) + 4, static_cast<size_t>(n));
}

// A file that cannot be opened gives an empty vector, not an error. HaveFixture relies on this,
// and so takes an empty fixture for a missing one.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Fixture(const char* name) {
    return std::string(DOCJOIN_FIXTURE_DIR) + "/" + name;
}

bool HaveFixture(const char* name) {
    return !ReadFile(Fixture(name)).empty();
}
