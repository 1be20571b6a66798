/*
 * Fills the table of functions through which the PDF glue calls the kernel. The greater part are
 * thin adapters: they turn the glue's void* words and look-alike structs into kernel handles and
 * types, pass the call on and turn truth values into 1 or 0. Some slots have no kernel service
 * behind them and answer with a fixed value. Counted strings, file numbers and allocation sizes
 * have rules of their own, kept in the functions here, so both sides must go through the matching
 * pairs.
 */
#include "tova/noredist/pdf/nppdf/tova_pdf_stubprocs.h"

#include <cstring>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/guibase/tova_region.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_winquery.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

// Rectangles are cast and not copied, so the order of the members must agree as well; this checks
// the size alone.
static_assert(sizeof(TDocJoinRect) == sizeof(TRect), "the glue's rectangles are the kernel's");
// The kernel's list is built in place inside the glue's space. It may be smaller than that space,
// but a larger one would write past its end.
static_assert(sizeof(TScatterRangeListK) <= sizeof(TScatterRangeList), "a range list fits the glue's space");
static_assert(sizeof(TWWWPixelMap) <= sizeof(TDocJoinPixelMapSpace), "a pixel map fits the glue's space");

namespace {

// Counted strings and other glue memory come from the plug-in's memory.
void* PluginAlloc(int32_t size)
{
    // Named so that it lives through the allocation below; an unnamed temporary would end before
    // it.
    const TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    return size < 0 ? nullptr : tova_std_memory_alloc(size);
}

void PluginFree(void* block)
{
    // Takes blocks from PluginAlloc and from MemoryAllocate alike, since both come from
    // tova_std_memory_alloc.
    if (block) tova_std_memory_free(block);
}

int32_t CountOf(const void* string)
{
    // The count is the first 4 bytes, in the machine's byte order, and covers the text alone. It
    // is copied out so that the string need not be aligned.
    int32_t count = 0;
    memcpy(&count, string, 4);
    return count;
}

// The glue's void* words carry the kernel's 32-bit handles and pixes.
inline void* Word(uint32_t value) { return reinterpret_cast<void*>(uintptr_t(value)); }
// These words are numbers dressed as pointers and must not be dereferenced. A nil pix becomes a
// null pointer, so the glue can test for no block in the usual way.
inline void* Word(tova_handle value) { return Word(value.fId); }
inline void* Word(tova_vhandle value) { return Word(value.fId); }
// Undoes Word by keeping the low 32 bits; it must not be given a real address.
inline uint32_t Handle(const void* word) { return uint32_t(reinterpret_cast<uintptr_t>(word)); }
inline TRegion Region(const void* word) { return TRegion{Handle(word)}; }

// Unlike the words above, the arguments of these casts are real addresses, and the objects behind
// them are used in place.
auto* Store(void* scatter) { return static_cast<TScatterContent*>(scatter); }
auto* Rect(TDocJoinRect* r) { return reinterpret_cast<TRect*>(r); }
auto* Rect(const TDocJoinRect* r) { return reinterpret_cast<const TRect*>(r); }
// Serves range lists, bags and spec lists alike; the TList and TSpecList calls below take its
// result too.
auto* List(void* list) { return reinterpret_cast<TScatterRangeListK*>(list); }
auto* Visit(void* visit) { return static_cast<TRegionVisit*>(visit); }

void* CountedToStringSlot(const void* string, int32_t from, int32_t to, int32_t* charset)
{
    return Word(TPDFPlugin_CountedToString(string, from, to, charset));
}
int32_t ContentLength(void* content) { return TContent_ContentLength(static_cast<TContent*>(content)); }
int32_t ContentCurrentLength(void* content) { return TContent_CurrentLength(static_cast<TContent*>(content)); }
uint8_t* ContentLock(void* content)
{
    return static_cast<uint8_t*>(tova_std_vhandle_lock(TContent_Content(static_cast<TContent*>(content))));
}
// Lock and unlock each ask the content for its handle, so the content must keep the same one while
// the glue holds the bytes.
void ContentUnlock(void* content) { tova_std_vhandle_unlock(TContent_Content(static_cast<TContent*>(content))); }

int32_t RangeListAdd(TScatterRangeList* list, const TScatterRange* range)
{
    return TScatterRangeList_Add(List(list), range) ? 1 : 0;
}
int32_t ScatterContentLength(void* s) { return TScatterContent_ContentLength(Store(s)); }
int32_t ScatterCurrentLength(void* s) { return TScatterContent_CurrentLength(Store(s)); }
int32_t ScatterCallNoBlockProc(void* s, int32_t offset)
{
    // The 0 returned below tells the glue nothing about how this call went.
    TScatterContent_CallNoBlockProc(Store(s), offset);
    return 0;
}
void* ScatterAddBlock(void* s, int32_t off, int32_t len, const void* data, int32_t flag)
{
    return Word(TScatterContent_AddBlock(Store(s), off, len, data, flag));
}
void* ScatterFindBlock(void* s, int32_t offset) { return Word(TScatterContent_FindBlock(Store(s), offset)); }
TScatterBlock* ScatterLockBlock(void* s, void* block, uint8_t** data)
{
    // The word is the block's pix, while the result is the address of the block itself.
    // ScatterUnlockBlock wants the word again, not that address.
    return TScatterContent_LockBlock(Store(s), Handle(block), data);
}
void ScatterUnlockBlock(void* s, void* block) { TScatterContent_UnlockBlock(Store(s), Handle(block)); }
int32_t ScatterPurge(void* s) { return TScatterContent_Purge(Store(s)); }
int32_t RangeListTotalLength(TScatterRangeList* list) { return TScatterRangeList_TotalLength(List(list)); }
int32_t ScatterSubtractStored(void* s, TScatterRangeList* list)
{
    return TScatterContent_SubtractStored(Store(s), List(list)) ? 1 : 0;
}
int32_t ScatterIsIdle(void* s) { return TScatterContent_IsIdle(Store(s)) ? 1 : 0; }

void RectSetRect(TDocJoinRect* to, const TDocJoinRect* from) { TRect_SetRect(Rect(to), Rect(from)); }
int32_t RectIntersectRect(const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* out)
{
    return TRect_IntersectRect(Rect(a), Rect(b), Rect(out)) ? 1 : 0;
}
void RectSetXYWH(TDocJoinRect* r, int32_t x, int32_t y, int32_t w, int32_t h) { TRect_SetXYWH(Rect(r), x, y, w, h); }
void RectSetXYXY(TDocJoinRect* r, int32_t l, int32_t t, int32_t rr, int32_t b) { TRect_SetXYXY(Rect(r), l, t, rr, b); }
void RectOffset(TDocJoinRect* r, int32_t dx, int32_t dy) { TRect_Offset(Rect(r), dx, dy); }
void RectUnionRect(const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* out)
{
    TRect_UnionRect(Rect(a), Rect(b), Rect(out));
}

// The word stands for a kernel handle, so a region made here or by RegionDuplicate goes back
// through RegionDelete and not through the memory slots.
void* RegionNew() { return Word(Region_New()); }
void RegionDelete(void* r) { TRegion_Delete(Region(r)); }
void RegionMakeEmpty(void* r) { TRegion_MakeEmpty(Region(r)); }
int32_t RegionIsEmpty(void* r) { return TRegion_IsEmpty(Region(r)) ? 1 : 0; }
int32_t RegionLength(void* r) { return TRegion_Length(Region(r)); }
void* RegionDuplicate(void* r) { return Word(TRegion_Duplicate(Region(r))); }
void RegionOffset(void* r, int32_t dx, int32_t dy) { TRegion_Offset(Region(r), dx, dy); }
int32_t RegionAddRect(void* r, const TDocJoinRect* rect) { return TRegion_AddRect(Region(r), Rect(rect)) ? 1 : 0; }
int32_t RegionSubRect(void* r, const TDocJoinRect* rect) { return TRegion_SubRect(Region(r), Rect(rect)) ? 1 : 0; }
int32_t RegionIntersectRect(void* r, const TDocJoinRect* rect)
{
    return TRegion_IntersectRect(Region(r), Rect(rect)) ? 1 : 0;
}
int32_t RegionIntersectRegion(void* r, void* o) { return TRegion_IntersectRegion(Region(r), Region(o)) ? 1 : 0; }
int32_t RegionIsIntersectRect(void* r, const TDocJoinRect* rect)
{
    return TRegion_IsIntersectRect(Region(r), Rect(rect)) ? 1 : 0;
}
// Whatever is not 0 counts as tova_true, so the glue can choose between two orders and no more.
void RegionSort(void* r, int32_t order) { TRegion_Sort(Region(r), order ? tova_true : tova_false); }
// The visit record lives in the glue's memory and carries the position, so the same one goes to
// the begin, the steps and the end.
int32_t RegionBeginVisit(void* r, void* v) { return TRegion_BeginVisit(Region(r), Visit(v)) ? 1 : 0; }
void RegionEndVisit(void* r, void* v) { TRegion_EndVisit(Region(r), Visit(v)); }
// Null stays null through the cast. Otherwise the glue gets the kernel's own rectangle and not a
// copy, so writing to it changes the original.
TDocJoinRect* AsGlue(TRect* r) { return reinterpret_cast<TDocJoinRect*>(r); }
TDocJoinRect* RegionVisitFirst(void* r, void* v) { return AsGlue(TRegion_VisitFirst(Region(r), Visit(v))); }
TDocJoinRect* RegionVisitLast(void* r, void* v) { return AsGlue(TRegion_VisitLast(Region(r), Visit(v))); }
TDocJoinRect* RegionVisitNext(void* r, void* v) { return AsGlue(TRegion_VisitNext(Region(r), Visit(v))); }
TDocJoinRect* RegionVisitPrev(void* r, void* v) { return AsGlue(TRegion_VisitPrev(Region(r), Visit(v))); }

uint8_t* PixelMapLockPixel(void* map, int32_t x, int32_t y)
{
    const auto* pixmap = static_cast<const TWWWPixelMap*>(map);
    auto* pixels = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(pixmap, nullptr, nullptr));
    // Without pixels there is no address to move, and null goes back to the glue.
    if (!pixels) return nullptr;
    // Any type but the 32-bit one counts as 2 bytes a pixel. With 4 bytes and fRowBytes 400, x = 3
    // and y = 2 lie 2 * 400 + 3 * 4 = 812 bytes in. Neither x nor y is held against the map's
    // size, so the caller has to keep them inside it.
    const int32_t bytes = pixmap->fPixelMapType == TDOCJOIN_PIXELTYPE_32 ? 4 : 2;
    return pixels + intptr_t(y) * pixmap->fRowBytes + intptr_t(x) * bytes;
}
void PixelMapUnlockPixel(void* map) { TWWWPixelMap_UnlockPixel(static_cast<const TWWWPixelMap*>(map)); }

void BagFinalize(void* list) { TList_Finalize(List(list)); }
// Answers 0 whatever is asked for, so the glue finds nothing in a bag.
int32_t BagGetSpec(void*, int32_t, int32_t) { return 0; }
// The glue asks for the first item with none.
void* ListNext(void* list, void* item)
{
    // The nil pix at the end of the list becomes null, which ends the glue's loop. Passing that
    // null in again would start over from the first item.
    return Word(item ? TList_Next(List(list), Handle(item)) : TList_First(List(list)));
}
// The word of a deleted item is no longer good for ListNext, so a loop that deletes has to fetch
// the next item first.
void ListDeleteItem(void* list, void* item) { TList_DeleteItem(List(list), Handle(item)); }
int32_t SpecListInitialize(void* list, int32_t size) { return TSpecList_Initialize(List(list), size) ? 1 : 0; }

int32_t StrEqCS(const char* bytes, int32_t length, const char* text) { return tova_ss_streq_cs(bytes, length, text) ? 1 : 0; }
int32_t StrLen(const char* text) { return tova_strlen(text); }
int32_t TPDFPlugin_StrCmp(const char* a, const char* b) { return tova_strcmp(a, b); }
int32_t TPDFPlugin_StrICmp(const char* a, const char* b) { return tova_stricmp(a, b); }
int32_t StrCompareSS(const char* a, int32_t alen, const char* b, int32_t blen, int32_t flags)
{
    return tova_ss_compare(a, alen, b, blen, flags);
}
// The low byte of the value is used, as with memset: 0x1FF fills with 0xFF.
void MemSet(void* to, int32_t value, int32_t count) { tova_memset(to, uint8_t(value), count); }
void MemCpy(void* to, const void* from, int32_t count) { tova_memcpy(to, from, count); }
uint32_t TickCount() { return tovaGetTickCountPeer(); }

// The glue takes 0 and -1 alike for no file, and a kernel file may be 0: the
// glue's word is the kernel's file plus one.
TPDFFile GlueFile(tova_file f) { return f == tova_file_nil ? -1 : TPDFFile(f) + 1; }
// Undoes GlueFile: 1 becomes kernel file 0, while 0 and below become tova_file_nil. The file slots
// must all convert this way, or they would work on the neighbouring file.
tova_file KernelFile(TPDFFile f) { return f <= 0 ? tova_file_nil : tova_file(f - 1); }
// A failed open reaches the glue as -1.
TPDFFile TPDFPlugin_FileOpen(const char* path, int32_t mode) { return GlueFile(tovaFileOpenPeer(path, mode)); }
int32_t TPDFPlugin_FileRead(TPDFFile f, void* buffer, int32_t count)
{
    return tovaFileReadPeer(KernelFile(f), buffer, count);
}
int32_t TPDFPlugin_FileWrite(TPDFFile f, const void* buffer, int32_t count)
{
    return tovaFileWritePeer(KernelFile(f), buffer, count);
}
int32_t TPDFPlugin_FileClose(TPDFFile f) { return tovaFileClosePeer(KernelFile(f)); }
int32_t TPDFPlugin_FileSeek(TPDFFile f, int32_t offset, int32_t origin)
{
    return tovaFileSeekPeer(KernelFile(f), offset, origin);
}

// The three functions here do nothing: the outline slots return 0 and leave the box and the buffer
// untouched.
int32_t FontRelease(int32_t) { return 0; }
int32_t FontOutlineBox(int32_t, int32_t, const int32_t*, TDocJoinRect*) { return 0; }
int32_t FontOutlineDraw(int32_t, int32_t, const int32_t*, const TDocJoinRect*, uint8_t*, int32_t, int32_t, int32_t)
{
    return 0;
}
int32_t FontGlyphBox(int32_t font, int32_t glyph, int32_t size_x, int32_t size_y, TDocJoinRect* box)
{
    return TPDFPlugin_FontGlyphBox(font, glyph, size_x, size_y, box);
}
int32_t FontGlyphBitmap(int32_t font, int32_t glyph, int32_t size_x, int32_t size_y, int32_t width, int32_t height,
                        uint8_t* buffer, int32_t, int32_t, int32_t)
{
    // The last three arguments of the slot are dropped; the buffer is filled row after row, width
    // bytes to a row.
    return TPDFPlugin_FontGlyphBitmap(font, glyph, size_x, size_y, width, height, buffer);
}
int32_t FontZero(int32_t) { return 0; }

int32_t MemoryQuery(const char*) { return 0; }
// There is no heap to set up, so this reports 1 at once; the query and the finalizing answer 0.
int32_t MemoryInitialize() { return 1; }
int32_t MemoryFinalize() { return 0; }
// The kernel's allocator takes an int32_t. Without the test a size of 0x100000010 would be cut
// down to 16 and yield a block far too small.
void* MemoryAllocate(size_t size) { return size > size_t(INT32_MAX) ? nullptr : tova_std_memory_alloc(int32_t(size)); }

// The slot carries a single text argument, so a format must not ask for more than one string.
int32_t DebugPrintf(const char* format, const char* text) { return tovaDebugPrintfPeer(format, text); }
int32_t DebugPrintfW(const char* format, const char* text) { return tovaDebugPrintfWPeer(format, text); }
void DebugAssertFail(const char* expression, const char* path, int32_t line, int32_t, int32_t)
{
    // The last two numbers from the glue are dropped, and null goes in the place of the kernel's
    // two further arguments.
    tovaDebugAssertFailPeer(expression, path, line, nullptr, nullptr);
}

}  // namespace

void* TPDFPlugin_MemoryReallocate(void* block, size_t size)
{
    // Follows the C rules: a null block is a plain allocation, and size 0 frees the block and
    // returns null.
    if (!block) return MemoryAllocate(size);
    if (size == 0) {
        tova_std_memory_free(block);
        return nullptr;
    }
    // A size too large returns null before the block is touched, so the caller still owns the old
    // one.
    return size > size_t(INT32_MAX) ? nullptr : tova_std_memory_realloc(block, int32_t(size));
}

// 4 bytes for the count, the text, and 2 closing bytes: a count of 10 takes 16 bytes. Nothing is
// written yet, not even the count, so the caller has to fill in the count, the text and the end
// before the other functions here may read the string.
void* TPDFPlugin_NewCountedString(int32_t count) { return count < 0 ? nullptr : PluginAlloc(count + 6); }

void TPDFPlugin_FreeCountedString(void* string) { PluginFree(string); }

void* TPDFPlugin_DupCountedString(const void* string)
{
    if (!string) return nullptr;
    const int32_t count = CountOf(string);
    void* copy = TPDFPlugin_NewCountedString(count);
    // The 6 extra bytes bring along the count in front and the 2 closing bytes, so the copy ends
    // just as the original does.
    if (copy) memcpy(copy, string, size_t(count) + 6);
    return copy;
}

// Makes a kernel string from a counted one, converting it where it can. A null string gives nil
// and leaves out_charset alone; the same holds for out_charset when the conversion fails, so the
// caller should set it beforehand.
TString TPDFPlugin_CountedToString(const void* string, int32_t from_charset, int32_t to_charset, int32_t* out_charset)
{
    if (!string) return tova_vhandle_nil;
    const int32_t count = CountOf(string);
    const auto* text = static_cast<const char*>(string) + 4;
    // FE FF is the byte order mark of big-endian UTF-16. The bytes FE FF 00 41 with count 4 are
    // marked and go to the converter, mark included.
    const bool marked = count >= 2 && uint8_t(text[0]) == 0xFE && uint8_t(text[1]) == 0xFF;
    if (from_charset == TOVA_CHARSET_UCS_2 && !marked) {
        // Text declared as UCS-2 but without the mark is taken as it stands, up to its terminating
        // zero and not by its count. -1 tells the caller that no conversion took place.
        if (out_charset) *out_charset = -1;
        return String_NewCS(text);
    }
    const TString result = TBrowser_NewConvertedString(text, count, from_charset, to_charset);
    if (result && out_charset) *out_charset = to_charset;
    return result;
}

// The CMap resources are not carried by this kernel: every name answers none
// and the glue keeps its engine's own CMaps.
const uint8_t* TPDFPlugin_FontCMapData(const char*, int32_t* out_length)
{
    if (out_length) *out_length = 0;
    return nullptr;
}

// The table is cleared first, so a slot that gets no function below is null and not a stray
// address. A new slot needs its line here before the glue may call it.
void TPDFPlugin_FillStubProcs(TPDFStubProcs* p)
{
    *p = TPDFStubProcs{};
    // Strings from the first and the fourth slot go back through the second. The third one yields
    // a kernel string instead, which is a handle and must not be freed there.
    p->fCountedStringNew = TPDFPlugin_NewCountedString;
    p->fCountedStringFree = TPDFPlugin_FreeCountedString;
    p->fCountedToString = CountedToStringSlot;
    p->fCountedStringDup = TPDFPlugin_DupCountedString;
    p->fContentLength = ContentLength;
    p->fContentCurrentLength = ContentCurrentLength;
    p->fContentLock = ContentLock;
    p->fContentUnlock = ContentUnlock;
    p->fRangeListAdd = RangeListAdd;
    p->fScatterContentLength = ScatterContentLength;
    p->fScatterCurrentLength = ScatterCurrentLength;
    p->fScatterCallNoBlockProc = ScatterCallNoBlockProc;
    p->fScatterAddBlock = ScatterAddBlock;
    p->fScatterFindBlock = ScatterFindBlock;
    p->fScatterLockBlock = ScatterLockBlock;
    p->fScatterUnlockBlock = ScatterUnlockBlock;
    p->fScatterPurge = ScatterPurge;
    p->fRangeListTotalLength = RangeListTotalLength;
    p->fScatterSubtractStored = ScatterSubtractStored;
    p->fScatterIsIdle = ScatterIsIdle;
    p->fRectSetRect = RectSetRect;
    p->fRectIntersectRect = RectIntersectRect;
    p->fRectSetXYWH = RectSetXYWH;
    p->fRectSetXYXY = RectSetXYXY;
    p->fRectOffset = RectOffset;
    p->fRectUnionRect = RectUnionRect;
    p->fRegionNew = RegionNew;
    p->fRegionDelete = RegionDelete;
    p->fRegionMakeEmpty = RegionMakeEmpty;
    p->fRegionIsEmpty = RegionIsEmpty;
    p->fRegionLength = RegionLength;
    p->fRegionDuplicate = RegionDuplicate;
    p->fRegionOffset = RegionOffset;
    p->fRegionAddRect = RegionAddRect;
    p->fRegionSubRect = RegionSubRect;
    p->fRegionIntersectRect = RegionIntersectRect;
    p->fRegionIntersectRegion = RegionIntersectRegion;
    p->fRegionIsIntersectRect = RegionIsIntersectRect;
    p->fRegionSort = RegionSort;
    p->fRegionBeginVisit = RegionBeginVisit;
    p->fRegionEndVisit = RegionEndVisit;
    // The visit slots hand out null once there is no further rectangle, which the glue takes as
    // the end.
    p->fRegionVisitFirst = RegionVisitFirst;
    p->fRegionVisitLast = RegionVisitLast;
    p->fRegionVisitNext = RegionVisitNext;
    p->fRegionVisitPrev = RegionVisitPrev;
    p->fPixelMapLockPixel = PixelMapLockPixel;
    p->fPixelMapUnlockPixel = PixelMapUnlockPixel;
    p->fBagFinalize = BagFinalize;
    p->fBagGetSpec = BagGetSpec;
    p->fListNext = ListNext;
    p->fListDeleteItem = ListDeleteItem;
    p->fSpecListInitialize = SpecListInitialize;
    // Unlike fMemoryAllocate further down, this one books the block to the plug-in's memory and
    // takes an int32_t size.
    p->fMemAlloc = PluginAlloc;
    p->fMemFree = PluginFree;
    p->fStrEqCS = StrEqCS;
    p->fStrLen = StrLen;
    p->fStrCmp = TPDFPlugin_StrCmp;
    p->fStrICmp = TPDFPlugin_StrICmp;
    p->fStrCompareSS = StrCompareSS;
    p->fMemSet = MemSet;
    p->fMemCpy = MemCpy;
    p->fGetTickCount = TickCount;
    p->fFileOpen = TPDFPlugin_FileOpen;
    p->fFileRead = TPDFPlugin_FileRead;
    p->fFileWrite = TPDFPlugin_FileWrite;
    p->fFileClose = TPDFPlugin_FileClose;
    p->fFileSeek = TPDFPlugin_FileSeek;
    p->fFontCIDCheck = TPDFPlugin_FontCIDCheck;
    // This slot, the two outline slots and fFontZero do nothing and return 0; measuring and
    // drawing go through the two glyph slots.
    p->fFontRelease = FontRelease;
    p->fFontOutlineBox = FontOutlineBox;
    p->fFontOutlineDraw = FontOutlineDraw;
    p->fFontGlyphBox = FontGlyphBox;
    p->fFontGlyphBitmap = FontGlyphBitmap;
    p->fFontZero = FontZero;
    p->fFontResourceData = TPDFPlugin_FontCMapData;
    // The Forward slots share their functions with the plain file slots, so a file opened through
    // one set can be read or closed through the other.
    p->fFileOpenForward = TPDFPlugin_FileOpen;
    p->fFileCloseForward = TPDFPlugin_FileClose;
    p->fFileReadForward = TPDFPlugin_FileRead;
    p->fFileWriteForward = TPDFPlugin_FileWrite;
    p->fFileSeekForward = TPDFPlugin_FileSeek;
    p->fMemoryQuery = MemoryQuery;
    p->fMemoryInitialize = MemoryInitialize;
    p->fMemoryFinalize = MemoryFinalize;
    p->fMemoryAllocate = MemoryAllocate;
    // The same function as fMemFree, and a null block is accepted.
    p->fMemoryFree = PluginFree;
    p->fDebugPrintf = DebugPrintf;
    p->fDebugPrintfW = DebugPrintfW;
    p->fDebugAssertFail = DebugAssertFail;
}
