// PDF glue library: the stub layer over the host-service table.
#define DOCJOIN_API __attribute__((visibility("default")))
#include "docjoin/pdf_stub.h"

#include <cstdarg>
#include <cstdio>

namespace {
// One table per process, written only by TPDFStub_Initialize; the kernel owns it.
const TPDFStubProcs* gStubProcs = nullptr;
}  // namespace

// Each expansion makes a file-local helper that reads gStubProcs at call time, so a table
// installed later takes effect on the next call. For the name StrLen it yields CallStrLen, which
// calls gStubProcs->fStrLen. The slot and params arguments go unused here because the template
// deduces the parameter types from the call. A null table is not checked, so TPDFStub_Initialize
// has to run before any stub.
#define TPDFSTUB_DEFINE(slot, name, result, params)                               \
    template <typename... A>                                                      \
    static result Call##name(A... args) {                                         \
        return gStubProcs->f##name(args...);                                      \
    }
// The header expands the same list into the public declarations, while the definitions below are
// written by hand. A new entry therefore needs its own definition here. If its parameter types
// differ from the list, it becomes a separate overload and callers of the declared one fail to
// link.
TPDFSTUB_SLOTS(TPDFSTUB_DEFINE)
#undef TPDFSTUB_DEFINE

// The stubs forward their arguments unchanged.
void* TPDFStub_CountedStringNew(int32_t count) { return CallCountedStringNew(count); }
void TPDFStub_CountedStringFree(void* s) { CallCountedStringFree(s); }
void* TPDFStub_CountedToString(const void* s, int32_t from, int32_t to, int32_t* cs) { return CallCountedToString(s, from, to, cs); }
void* TPDFStub_CountedStringDup(const void* s) { return CallCountedStringDup(s); }
int32_t TPDFStub_ContentLength(void* c) { return CallContentLength(c); }
int32_t TPDFStub_ContentCurrentLength(void* c) { return CallContentCurrentLength(c); }
// This layer neither counts nor checks locks, so pairing each lock with its unlock is left to the
// caller. The same holds for the scatter block and pixel map pairs below.
uint8_t* TPDFStub_ContentLock(void* c) { return CallContentLock(c); }
void TPDFStub_ContentUnlock(void* c) { CallContentUnlock(c); }
int32_t TPDFStub_RangeListAdd(TScatterRangeList* l, const TScatterRange* r) { return CallRangeListAdd(l, r); }
int32_t TPDFStub_ScatterContentLength(void* s) { return CallScatterContentLength(s); }
int32_t TPDFStub_ScatterCurrentLength(void* s) { return CallScatterCurrentLength(s); }
int32_t TPDFStub_ScatterCallNoBlockProc(void* s, int32_t o) { return CallScatterCallNoBlockProc(s, o); }
void* TPDFStub_ScatterAddBlock(void* s, int32_t o, int32_t l, const void* d, int32_t f) { return CallScatterAddBlock(s, o, l, d, f); }
void* TPDFStub_ScatterFindBlock(void* s, int32_t o) { return CallScatterFindBlock(s, o); }
TScatterBlock* TPDFStub_ScatterLockBlock(void* s, void* b, uint8_t** d) { return CallScatterLockBlock(s, b, d); }
void TPDFStub_ScatterUnlockBlock(void* s, void* b) { CallScatterUnlockBlock(s, b); }
int32_t TPDFStub_ScatterPurge(void* s) { return CallScatterPurge(s); }
int32_t TPDFStub_RangeListTotalLength(TScatterRangeList* l) { return CallRangeListTotalLength(l); }
int32_t TPDFStub_ScatterSubtractStored(void* s, TScatterRangeList* l) { return CallScatterSubtractStored(s, l); }
int32_t TPDFStub_ScatterIsIdle(void* s) { return CallScatterIsIdle(s); }
void TPDFStub_RectSetRect(TDocJoinRect* t, const TDocJoinRect* f) { CallRectSetRect(t, f); }
// The writable rectangle comes last here and in the union, but first in TPDFStub_RectSetRect.
int32_t TPDFStub_RectIntersectRect(const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* o) { return CallRectIntersectRect(a, b, o); }
// This takes a width and a height where TPDFStub_RectSetXYXY takes a second corner. Both accept
// four int32_t values, so the compiler cannot catch a mix-up.
void TPDFStub_RectSetXYWH(TDocJoinRect* r, int32_t x, int32_t y, int32_t w, int32_t h) { CallRectSetXYWH(r, x, y, w, h); }
void TPDFStub_RectSetXYXY(TDocJoinRect* r, int32_t l, int32_t t, int32_t rr, int32_t b) { CallRectSetXYXY(r, l, t, rr, b); }
void TPDFStub_RectOffset(TDocJoinRect* r, int32_t dx, int32_t dy) { CallRectOffset(r, dx, dy); }
void TPDFStub_RectUnionRect(const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* o) { CallRectUnionRect(a, b, o); }
void* TPDFStub_RegionNew() { return CallRegionNew(); }
void TPDFStub_RegionDelete(void* r) { CallRegionDelete(r); }
void TPDFStub_RegionMakeEmpty(void* r) { CallRegionMakeEmpty(r); }
int32_t TPDFStub_RegionIsEmpty(void* r) { return CallRegionIsEmpty(r); }
int32_t TPDFStub_RegionLength(void* r) { return CallRegionLength(r); }
void* TPDFStub_RegionDuplicate(void* r) { return CallRegionDuplicate(r); }
void TPDFStub_RegionOffset(void* r, int32_t dx, int32_t dy) { CallRegionOffset(r, dx, dy); }
int32_t TPDFStub_RegionAddRect(void* r, const TDocJoinRect* x) { return CallRegionAddRect(r, x); }
int32_t TPDFStub_RegionSubRect(void* r, const TDocJoinRect* x) { return CallRegionSubRect(r, x); }
int32_t TPDFStub_RegionIntersectRect(void* r, const TDocJoinRect* x) { return CallRegionIntersectRect(r, x); }
int32_t TPDFStub_RegionIntersectRegion(void* r, void* o) { return CallRegionIntersectRegion(r, o); }
int32_t TPDFStub_RegionIsIntersectRect(void* r, const TDocJoinRect* x) { return CallRegionIsIntersectRect(r, x); }
void TPDFStub_RegionSort(void* r, int32_t o) { CallRegionSort(r, o); }
// The stubs keep no cursor between the visit calls, so the caller has to hand the same r and v to
// each step from begin to end.
int32_t TPDFStub_RegionBeginVisit(void* r, void* v) { return CallRegionBeginVisit(r, v); }
void TPDFStub_RegionEndVisit(void* r, void* v) { CallRegionEndVisit(r, v); }
TDocJoinRect* TPDFStub_RegionVisitFirst(void* r, void* v) { return CallRegionVisitFirst(r, v); }
TDocJoinRect* TPDFStub_RegionVisitLast(void* r, void* v) { return CallRegionVisitLast(r, v); }
TDocJoinRect* TPDFStub_RegionVisitNext(void* r, void* v) { return CallRegionVisitNext(r, v); }
TDocJoinRect* TPDFStub_RegionVisitPrev(void* r, void* v) { return CallRegionVisitPrev(r, v); }
uint8_t* TPDFStub_PixelMapLockPixel(void* m, int32_t x, int32_t y) { return CallPixelMapLockPixel(m, x, y); }
void TPDFStub_PixelMapUnlockPixel(void* m) { CallPixelMapUnlockPixel(m); }
void TPDFStub_BagFinalize(void* b) { CallBagFinalize(b); }
int32_t TPDFStub_BagGetSpec(void* b, int32_t x, int32_t y) { return CallBagGetSpec(b, x, y); }
void* TPDFStub_ListNext(void* l, void* i) { return CallListNext(l, i); }
void TPDFStub_ListDeleteItem(void* l, void* i) { CallListDeleteItem(l, i); }
int32_t TPDFStub_SpecListInitialize(void* l, int32_t s) { return CallSpecListInitialize(l, s); }
// The size is an int32_t, so a request above 2147483647 bytes does not fit;
// TPDFStub_MemoryAllocate takes a size_t. The two allocators use separate slots, so a block should
// go back through the free of its own pair. The result is passed on without a null check.
void* TPDFStub_MemAlloc(int32_t s) { return CallMemAlloc(s); }
void TPDFStub_MemFree(void* b) { CallMemFree(b); }
int32_t TPDFStub_StrEqCS(const char* b, int32_t l, const char* t) { return CallStrEqCS(b, l, t); }
int32_t TPDFStub_StrLen(const char* t) { return CallStrLen(t); }
int32_t TPDFStub_StrCmp(const char* a, const char* b) { return CallStrCmp(a, b); }
int32_t TPDFStub_StrICmp(const char* a, const char* b) { return CallStrICmp(a, b); }
int32_t TPDFStub_StrCompareSS(const char* a, int32_t al, const char* b, int32_t bl, int32_t f) { return CallStrCompareSS(a, al, b, bl, f); }
void TPDFStub_MemSet(void* t, int32_t v, int32_t c) { CallMemSet(t, v, c); }
void TPDFStub_MemCpy(void* t, const void* f, int32_t c) { CallMemCpy(t, f, c); }
// An elapsed time taken as the unsigned difference of two results stays right across one wrap of
// the 32-bit value: 4 - 4294967290 gives 10.
uint32_t TPDFStub_GetTickCount() { return CallGetTickCount(); }
TPDFFile TPDFStub_FileOpen(const char* p, int32_t m) { return CallFileOpen(p, m); }
int32_t TPDFStub_FileRead(TPDFFile f, void* b, int32_t c) { return CallFileRead(f, b, c); }
int32_t TPDFStub_FileWrite(TPDFFile f, const void* b, int32_t c) { return CallFileWrite(f, b, c); }
int32_t TPDFStub_FileClose(TPDFFile f) { return CallFileClose(f); }
// The offset is a signed 32-bit value, so a single seek cannot name a position beyond 2147483647.
int32_t TPDFStub_FileSeek(TPDFFile f, int32_t o, int32_t w) { return CallFileSeek(f, o, w); }
int32_t TPDFStub_FontCIDCheck(const char* r, const char* o, int32_t s, int32_t st, int32_t* f, int32_t* ol) { return CallFontCIDCheck(r, o, s, st, f, ol); }
int32_t TPDFStub_FontRelease(int32_t f) { return CallFontRelease(f); }
int32_t TPDFStub_FontOutlineBox(int32_t f, int32_t g, const int32_t* m, TDocJoinRect* b) { return CallFontOutlineBox(f, g, m, b); }
int32_t TPDFStub_FontOutlineDraw(int32_t f, int32_t g, const int32_t* m, const TDocJoinRect* c, uint8_t* p, int32_t s, int32_t b, int32_t z) { return CallFontOutlineDraw(f, g, m, c, p, s, b, z); }
int32_t TPDFStub_FontGlyphBox(int32_t f, int32_t g, int32_t sx, int32_t sy, TDocJoinRect* b) { return CallFontGlyphBox(f, g, sx, sy, b); }
// Nine of the ten arguments are int32_t, so two swapped values still compile; check the order
// against the slot list when changing a call.
int32_t TPDFStub_FontGlyphBitmap(int32_t f, int32_t g, int32_t sx, int32_t sy, int32_t w, int32_t h, uint8_t* b, int32_t s, int32_t bits, int32_t z) { return CallFontGlyphBitmap(f, g, sx, sy, w, h, b, s, bits, z); }
int32_t TPDFStub_FontZero(int32_t w) { return CallFontZero(w); }
const uint8_t* TPDFStub_FontResourceData(const char* n, int32_t* l) { return CallFontResourceData(n, l); }
// The Forward calls have slots of their own, apart from TPDFStub_FileOpen and its companions, so a
// handle should stay within the family that opened it.
TPDFFile TPDFStub_FileOpenForward(const char* p, int32_t m) { return CallFileOpenForward(p, m); }
int32_t TPDFStub_FileCloseForward(TPDFFile f) { return CallFileCloseForward(f); }
int32_t TPDFStub_FileReadForward(TPDFFile f, void* b, int32_t c) { return CallFileReadForward(f, b, c); }
int32_t TPDFStub_FileWriteForward(TPDFFile f, const void* b, int32_t c) { return CallFileWriteForward(f, b, c); }
int32_t TPDFStub_FileSeekForward(TPDFFile f, int32_t o, int32_t w) { return CallFileSeekForward(f, o, w); }
int32_t TPDFStub_MemoryQuery(const char* n) { return CallMemoryQuery(n); }
int32_t TPDFStub_MemoryInitialize() { return CallMemoryInitialize(); }
int32_t TPDFStub_MemoryFinalize() { return CallMemoryFinalize(); }
void* TPDFStub_MemoryAllocate(size_t s) { return CallMemoryAllocate(s); }
void TPDFStub_MemoryFree(void* b) { CallMemoryFree(b); }
// The slot takes a format and exactly one text, not a variable list, so a message with more values
// has to be formatted first, as TPDFStub_Print does.
int32_t TPDFStub_DebugPrintf(const char* f, const char* t) { return CallDebugPrintf(f, t); }
int32_t TPDFStub_DebugPrintfW(const char* f, const char* t) { return CallDebugPrintfW(f, t); }
void TPDFStub_DebugAssertFail(const char* e, const char* p, int32_t l, int32_t a, int32_t b) { CallDebugAssertFail(e, p, l, a, b); }

// At most 1023 characters and the terminator fit, so a 1500-character message loses its last 477.
// The result of vsnprintf is ignored and the caller is not told of the cut. The buffer is on the
// stack, so concurrent calls do not overwrite each other's text.
void TPDFStub_Print(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // A longer text is cut at the buffer's end.
    vsnprintf(buffer, sizeof(buffer), format, args);
    // va_end has to run in the function that called va_start, and args cannot be reused once
    // vsnprintf has consumed it.
    va_end(args);
    // The finished text goes as an argument, not as the format, so a percent sign in it is not
    // interpreted again: Print("%d%%", 50) passes "50%" on intact. The pointer is valid just for
    // the duration of this call.
    TPDFStub_DebugPrintf("%s", buffer);
}

// DOCJOIN_ASSERT comes here with the condition's source text when it is false. The two trailing
// values of the host slot are sent as zero. Since this can return, code after an assertion must
// still cope with the failed condition. Reporting needs an installed table like any other stub.
void TPDFStub_AssertFail(const char* expression, const char* path, int32_t line) {
    TPDFStub_DebugAssertFail(expression, path, line, 0, 0);
}

// This tests the table pointer alone, not its slots, and it stays true after TPDFStub_Finalize.
bool TPDFStub_Installed() {
    return gStubProcs != nullptr;
}

extern "C" {

// The pointer is stored, not the table's contents, so the table must outlive every stub call. A
// second call replaces the first table, and a null argument makes TPDFStub_Installed false while
// still returning 1. The write is not synchronised, so it should finish before other threads use
// the stubs.
int32_t TPDFStub_Initialize(const TPDFStubProcs* procs) {
    gStubProcs = procs;
    return 1;
}

// The argument is ignored and gStubProcs keeps its value, so stubs called afterwards, for instance
// from late cleanup, still reach the table, which must remain valid for them.
void TPDFStub_Finalize(const TPDFStubProcs*) {}

}  // extern "C"
