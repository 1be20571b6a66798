// The PDF glue library's boundary: its host-service table, its records and its exports.
//
// One table for both sides: the glue library declares its definitions and its
// host stubs from these rows, the kernel's PDF viewer fills the host table and
// resolves the exports from them, and the tests make their fakes from them.
//
// Pointer width: the words that cross this boundary carry pointers (strings,
// lists, pixel maps, answer addresses), so a side-effect word and a handle's
// user datum are pointer-sized; every count and coordinate stays 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Records shared with the host --------------------------------------------------------
using TDocJoinWord = intptr_t;  // one word of a side-effect record
using TPDFFile = intptr_t;      // a host file; -1 (or 0) is no file

// Four 32-bit words with no padding, 16 bytes at either pointer width. Both sides read the same
// memory through the pointers passed to the Rect and Region slots, so the layout has to stay that
// of the host's rectangle.
struct TDocJoinRect {  // the kernel's TRect: x, y, width, height
    // The order within this one declaration is the order in memory. Width and height are extents,
    // not far edges: a rectangle that starts at x 10 and is 100 wide holds 10 and 100, not 10 and
    // 110. Slot 22 takes its numbers in this form, while slot 23 takes left, top, right and
    // bottom, so arguments for one cannot be handed to the other.
    int32_t x, y, width, height;
};

// A stretch of the content given by start and length, so the end has to be computed. It is the
// item type of the range lists as well as a part of each block record, and a change here would
// alter the layout of both.
struct TScatterRange {
    // A signed 32-bit offset, so the last position a range can start at is 2147483647, even where
    // pointers are 64 bits wide.
    int32_t off;
    // The range covers off up to but not including off + len: off 4096 with len 1024 ends before
    // 5120. The sum of two int32_t values can overflow, so widen to 64 bits before adding when the
    // numbers come from a document.
    int32_t len;
};

// The host's block record of its sparse content store; the glue reads these
// fields and writes only fDataBlock.
struct TScatterBlock {
    // At offset 0. With fRange it takes 12 bytes, so where pointers are 8 bytes the compiler
    // leaves a 4-byte gap and fRequestPix starts at 16; with 4-byte pointers it starts at 12. The
    // record is therefore 56 bytes on a 64-bit build and 36 on a 32-bit one, and host and glue
    // must be built for the same width.
    int32_t fFlag;
    // Embedded by value, not pointed to, so the block's offset and length can be read straight
    // from the record without a further host call. The glue treats both as read-only, since the
    // host's store keeps them.
    TScatterRange fRange;
    // Untyped on this side: the glue can carry or compare the pointer, but the header gives it no
    // layout to look inside.
    void* fRequestPix;
    // A second 32-bit position beside fRange.off. The two are separate fields, so code that needs
    // one must not take the other in its place.
    int32_t fContentOffset;
    // The glue reads this but does not write it. It holds and lets go of a block through slots 14
    // and 15, ScatterLockBlock and ScatterUnlockBlock; changing the number directly would bypass
    // the host's own accounting.
    int32_t fLockCount;
    // A host pointer the glue leaves as it finds it. It also has to stay in the struct when
    // nothing on the glue side reads it, because removing it would move the two pointers that
    // follow.
    void* fOwner;
    // Sits between two other void pointers, so swapping it with a neighbour would still compile on
    // both sides and pass unnoticed until the wrong pointer was followed.
    void* fBlockPix;
    // The one field that is written from the glue side, and the last in the record, at offset 48
    // on a 64-bit build. A write through a wrong layout would land in one of the host's own
    // fields, so the fields above must keep their types and order.
    void* fDataBlock;
};

// Space for a host range list (a list of TScatterRange items), set up by the
// host's list initialisation; the glue walks it with the list services, each
// item's data being a TScatterRange at the item's address.
struct TScatterRangeList {
    // Eight pointer-sized words, 64 bytes on a 64-bit build and 32 on a 32-bit one, with pointer
    // alignment. The host constructs its own list type in here, so that type must fit: a larger
    // one would write past the end into whatever the caller keeps next to it. The words mean
    // nothing until the list is initialised, so do that before handing the list to slots 8, 17 and
    // 18 or to the ByteRangeFor exports.
    uintptr_t fSpace[8];
};

// Space for a host pixel map that the host sets up on a new-pixel-map side effect.
struct TDocJoinPixelMapSpace {
    // Thirty-two pointer-sized words, 256 bytes on a 64-bit build and 128 on a 32-bit one. The
    // host's pixel map has to fit in them, since the host builds it in place. Slots 45 and 46 take
    // a map as a plain void pointer, so the compiler cannot tell whether the space passed to them
    // has been set up.
    uintptr_t fSpace[32];
};

// ---- Host-service table ---------------------------------------------------------------------
// X(slot, name, result, parameters): 88 slots in the host's order.
#define TPDFSTUB_SLOTS(X)                                                                              \
    X(0, CountedStringNew, void*, (int32_t count))                                                     \
    X(1, CountedStringFree, void, (void* string))                                                      \
    X(2, CountedToString, void*, (const void* string, int32_t from, int32_t to, int32_t* charset))     \
    X(3, CountedStringDup, void*, (const void* string))                                                \
    X(4, ContentLength, int32_t, (void* content))                                                      \
    X(5, ContentCurrentLength, int32_t, (void* content))                                               \
    X(6, ContentLock, uint8_t*, (void* content))                                                       \
    X(7, ContentUnlock, void, (void* content))                                                         \
    X(8, RangeListAdd, int32_t, (TScatterRangeList* list, const TScatterRange* range))                 \
    X(9, ScatterContentLength, int32_t, (void* scatter))                                               \
    X(10, ScatterCurrentLength, int32_t, (void* scatter))                                              \
    X(11, ScatterCallNoBlockProc, int32_t, (void* scatter, int32_t offset))                            \
    X(12, ScatterAddBlock, void*, (void* scatter, int32_t offset, int32_t length, const void* data, int32_t flag)) \
    X(13, ScatterFindBlock, void*, (void* scatter, int32_t offset))                                    \
    X(14, ScatterLockBlock, TScatterBlock*, (void* scatter, void* block, uint8_t** data))              \
    X(15, ScatterUnlockBlock, void, (void* scatter, void* block))                                      \
    X(16, ScatterPurge, int32_t, (void* scatter))                                                      \
    X(17, RangeListTotalLength, int32_t, (TScatterRangeList* list))                                    \
    X(18, ScatterSubtractStored, int32_t, (void* scatter, TScatterRangeList* list))                    \
    X(19, ScatterIsIdle, int32_t, (void* scatter))                                                     \
    X(20, RectSetRect, void, (TDocJoinRect* to, const TDocJoinRect* from))                             \
    X(21, RectIntersectRect, int32_t, (const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* out)) \
    X(22, RectSetXYWH, void, (TDocJoinRect* rect, int32_t x, int32_t y, int32_t w, int32_t h))          \
    X(23, RectSetXYXY, void, (TDocJoinRect* rect, int32_t l, int32_t t, int32_t r, int32_t b))          \
    X(24, RectOffset, void, (TDocJoinRect* rect, int32_t dx, int32_t dy))                              \
    X(25, RectUnionRect, void, (const TDocJoinRect* a, const TDocJoinRect* b, TDocJoinRect* out))       \
    X(26, RegionNew, void*, ())                                                                        \
    X(27, RegionDelete, void, (void* region))                                                          \
    X(28, RegionMakeEmpty, void, (void* region))                                                       \
    X(29, RegionIsEmpty, int32_t, (void* region))                                                      \
    X(30, RegionLength, int32_t, (void* region))                                                       \
    X(31, RegionDuplicate, void*, (void* region))                                                      \
    X(32, RegionOffset, void, (void* region, int32_t dx, int32_t dy))                                  \
    X(33, RegionAddRect, int32_t, (void* region, const TDocJoinRect* rect))                            \
    X(34, RegionSubRect, int32_t, (void* region, const TDocJoinRect* rect))                            \
    X(35, RegionIntersectRect, int32_t, (void* region, const TDocJoinRect* rect))                      \
    X(36, RegionIntersectRegion, int32_t, (void* region, void* other))                                 \
    X(37, RegionIsIntersectRect, int32_t, (void* region, const TDocJoinRect* rect))                    \
    X(38, RegionSort, void, (void* region, int32_t order))                                             \
    X(39, RegionBeginVisit, int32_t, (void* region, void* visit))                                      \
    X(40, RegionEndVisit, void, (void* region, void* visit))                                           \
    X(41, RegionVisitFirst, TDocJoinRect*, (void* region, void* visit))                                \
    X(42, RegionVisitLast, TDocJoinRect*, (void* region, void* visit))                                 \
    X(43, RegionVisitNext, TDocJoinRect*, (void* region, void* visit))                                 \
    X(44, RegionVisitPrev, TDocJoinRect*, (void* region, void* visit))                                 \
    X(45, PixelMapLockPixel, uint8_t*, (void* map, int32_t x, int32_t y))                              \
    X(46, PixelMapUnlockPixel, void, (void* map))                                                      \
    X(47, BagFinalize, void, (void* bag))                                                              \
    X(48, BagGetSpec, int32_t, (void* bag, int32_t a, int32_t b))                                      \
    X(49, ListNext, void*, (void* list, void* item))                                                   \
    X(50, ListDeleteItem, void, (void* list, void* item))                                              \
    X(51, SpecListInitialize, int32_t, (void* list, int32_t item_size))                                \
    X(52, MemAlloc, void*, (int32_t size))                                                             \
    X(53, MemFree, void, (void* block))                                                                \
    X(54, StrEqCS, int32_t, (const char* bytes, int32_t length, const char* text))                     \
    X(55, StrLen, int32_t, (const char* text))                                                         \
    X(56, StrCmp, int32_t, (const char* a, const char* b))                                             \
    X(57, StrICmp, int32_t, (const char* a, const char* b))                                            \
    X(58, StrCompareSS, int32_t, (const char* a, int32_t alen, const char* b, int32_t blen, int32_t flags)) \
    X(59, MemSet, void, (void* to, int32_t value, int32_t count))                                      \
    X(60, MemCpy, void, (void* to, const void* from, int32_t count))                                   \
    X(61, GetTickCount, uint32_t, ())                                                                  \
    X(62, FileOpen, TPDFFile, (const char* path, int32_t mode))                                        \
    X(63, FileRead, int32_t, (TPDFFile file, void* buffer, int32_t count))                             \
    X(64, FileWrite, int32_t, (TPDFFile file, const void* buffer, int32_t count))                      \
    X(65, FileClose, int32_t, (TPDFFile file))                                                         \
    X(66, FileSeek, int32_t, (TPDFFile file, int32_t offset, int32_t origin))                          \
    X(67, FontCIDCheck, int32_t, (const char* registry, const char* ordering, int32_t supplement, int32_t style, int32_t* font, int32_t* outline)) \
    X(68, FontRelease, int32_t, (int32_t font))                                                        \
    X(69, FontOutlineBox, int32_t, (int32_t font, int32_t glyph, const int32_t* matrix, TDocJoinRect* box)) \
    X(70, FontOutlineDraw, int32_t, (int32_t font, int32_t glyph, const int32_t* matrix, const TDocJoinRect* clip, uint8_t* pixels, int32_t stride, int32_t bits, int32_t zero)) \
    X(71, FontGlyphBox, int32_t, (int32_t font, int32_t glyph, int32_t size_x, int32_t size_y, TDocJoinRect* box)) \
    X(72, FontGlyphBitmap, int32_t, (int32_t font, int32_t glyph, int32_t size_x, int32_t size_y, int32_t width, int32_t height, uint8_t* buffer, int32_t stride, int32_t bits, int32_t zero)) \
    X(73, FontZero, int32_t, (int32_t word))                                                           \
    X(74, FontResourceData, const uint8_t*, (const char* name, int32_t* length))                       \
    X(75, FileOpenForward, TPDFFile, (const char* path, int32_t mode))                                 \
    X(76, FileCloseForward, int32_t, (TPDFFile file))                                                  \
    X(77, FileReadForward, int32_t, (TPDFFile file, void* buffer, int32_t count))                      \
    X(78, FileWriteForward, int32_t, (TPDFFile file, const void* buffer, int32_t count))               \
    X(79, FileSeekForward, int32_t, (TPDFFile file, int32_t offset, int32_t origin))                   \
    X(80, MemoryQuery, int32_t, (const char* name))                                                    \
    X(81, MemoryInitialize, int32_t, ())                                                               \
    X(82, MemoryFinalize, int32_t, ())                                                                 \
    X(83, MemoryAllocate, void*, (size_t size))                                                        \
    X(84, MemoryFree, void, (void* block))                                                             \
    X(85, DebugPrintf, int32_t, (const char* format, const char* text))                                \
    X(86, DebugPrintfW, int32_t, (const char* format, const char* text))                               \
    X(87, DebugAssertFail, void, (const char* expression, const char* path, int32_t line, int32_t a, int32_t b))

// A flat record of function pointers with no defaults. An entry left out when the table is filled
// with an initialiser list is null, and calling it is undefined, so a host or a test fake has to
// provide each service that will be reached. TPDFStub_Initialize and TPDFStub_Finalize both take
// the table by const pointer, so the glue gets it as read-only.
struct TPDFStubProcs {
// Turns a row into one member. Row 4 becomes int32_t (*fContentLength)(void* content). The
// parameter list keeps its own parentheses in the row, which lets its commas pass through the
// macro as one argument and also supplies the parentheses of the function type. The slot number is
// dropped here: it labels the row but does not place the member.
#define TPDFSTUB_FIELD(slot, name, result, params) result(*f##name) params;
    // Members are laid out in row order, so the order of the list is the binary contract. A row
    // inserted in the middle moves each later entry by one pointer, and a side built from the
    // older list would then call the wrong function with the wrong arguments. The numbers in the
    // rows have to be kept in step with their positions by hand.
    TPDFSTUB_SLOTS(TPDFSTUB_FIELD)
#undef TPDFSTUB_FIELD
};
// 88 pointers are 704 bytes on a 64-bit build and 352 on a 32-bit one. This stops the build when a
// row is added or lost, but it sees only the total: two swapped rows or a changed parameter list
// still pass, so compare those with the host's order yourself.
static_assert(sizeof(TPDFStubProcs) == 88 * sizeof(void*), "the host table has 88 slots");

// ---- Side effects -----------------------------------------------------------------------------
enum : int32_t {
    // The code travels as the first word of the record given to the side-effect procedure, as the
    // 6 of a new pixel map record shows. Zero is a real code here, so a record that was merely
    // cleared reads as a set-position request and cannot stand for "nothing to do".
    TOVA_PDF_SIDEEFFECT_SETPOSITION = 0,
    // Values are written out because both sides compare them as numbers. Do not let the compiler
    // count on from here: the next name is 5, and codes 2 to 4 have no name in this enum.
    TOVA_PDF_SIDEEFFECT_LINKURI = 1,
    // Ranges on this interface are 32-bit offset and length pairs, while the record's words are
    // pointer-sized. A list or an answer address therefore has to travel as a whole TDocJoinWord;
    // passing it through an int32_t would cut off its upper half on a 64-bit build.
    TOVA_PDF_SIDEEFFECT_REQUESTBYTERANGE = 5,
    // This request has to be answered before the procedure returns something usable: the host sets
    // up the map in the space supplied and reports row bytes and pixel type. The two answers must
    // describe the same map. A row of 100 pixels needs 400 bytes at type 1 but 200 at type 4 or 6,
    // before any padding, so a wrong pair makes the rows run into each other.
    TOVA_PDF_SIDEEFFECT_NEWPIXELMAP = 6,
    // The counterpart of code 6. The map lives in space that the host did not allocate for itself,
    // so ending the map and releasing the space are two separate matters.
    TOVA_PDF_SIDEEFFECT_DELETEPIXELMAP = 7,
    // Numbering jumps again, from 7 to 10. A table indexed by code needs entries for the unnamed
    // values too, or a switch with a default branch.
    TOVA_PDF_SIDEEFFECT_STRETCHBLTPIXELMAP = 10,
    // Not to be confused with the export TDocJoin_Progress, which is a call in the other
    // direction: this code goes from the glue to the host, the export from the host to the glue.
    TOVA_PDF_SIDEEFFECT_PROGRESS = 11,
    // The exports offer two calls on this subject, TDocJoin_SetPassword with bytes and an explicit
    // length, and TDocJoin_GiveUpPassword. The length is passed separately, so the bytes need not
    // be taken as a terminated string.
    TOVA_PDF_SIDEEFFECT_PASSWORD = 12,
    TOVA_PDF_SIDEEFFECT_DOCSTATE = 13,
    // The host can also ask for this state itself through TDocJoin_IsReadyForOutlines, which has
    // an out parameter next to its int32_t result; the two are separate answers.
    TOVA_PDF_SIDEEFFECT_OUTLINESREADY = 14,
    TOVA_PDF_SIDEEFFECT_VIEW = 15,
    // Search has its own code, apart from the general-sounding 17 that follows, so a handler must
    // test for the two separately.
    TOVA_PDF_SIDEEFFECT_SEARCH = 16,
    TOVA_PDF_SIDEEFFECT_RESULT = 17,
    TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED = 18,
    // The highest code in use. A new one belongs after it with its number written out, since
    // reusing or shifting a value would make one side act on a different request. The enum is 32
    // bits wide and a record word may be 64; comparing them widens the code without changing it.
    TOVA_PDF_SIDEEFFECT_GETVIEWSTATE = 19,
};

// A new pixel map record: {6, answer, rectangle, pixel map space, row bytes out,
// pixel type out (1 32-bit, 4 RGB565, 6 RGB555)}.
enum : int32_t { TDOCJOIN_PIXELTYPE_32 = 1, TDOCJOIN_PIXELTYPE_565 = 4, TDOCJOIN_PIXELTYPE_555 = 6 };

// Declared but given no body, so users of this header can hold and pass the pointer but cannot
// create, copy or measure the object. A handle comes from DocJoin_New and goes back through
// TDocJoin_Delete, not through delete or a free slot of the host table.
struct TDocJoin;
using TDocJoinNotifyProc = int32_t (*)(void* user, int32_t zero, int32_t category, int32_t code);
using TDocJoinSideEffectProc = int32_t (*)(void* user, TDocJoinWord* record);

// Settings passed as a block by const pointer to TDocJoin_SetGluePref. It carries no size or
// version field, so both sides have to agree on the length beforehand.
struct TDocJoinGluePref {
    // Sixteen 32-bit words, 64 bytes at either pointer width, unlike the fSpace arrays above,
    // which grow with the pointer. The words are reached by index, 0 to 15, so a change in the
    // meaning of one has to be made on both sides at once. None of them can carry a pointer on a
    // 64-bit build.
    int32_t fWords[16];
};

// The page-view state the kernel keeps and gives back (48 bytes, little-endian).
struct TDocJoinPageViewState {
    // Starts a run of eight 32-bit words. Fixed-width types are used throughout, with no pointer
    // among them, which lets the kernel keep the state and hand it back whatever the pointer width
    // of the build.
    int32_t fFlags;
    // TDocJoin_SavePageViewState takes a placement argument of the same type, beside a
    // whole-number x and y.
    int32_t fPlacement;
    // Layout and zoom type are kept as plain numbers, so the numbers accepted by
    // TDocJoin_SetLayoutMode and TDocJoin_SetZoomType cannot be renumbered without changing what a
    // state saved earlier means.
    int32_t fLayout;
    int32_t fZoomType;
    // Kept apart from fZoomType, just as the exports have separate calls for the two. Restoring
    // only one of them would not bring back the whole zoom setting.
    int32_t fScale;
    // An integer like the argument of TDocJoin_SetRotation, which is given in degrees.
    int32_t fRotation;
    // At offset 24. A kept state may be given back when a different document is open, so the
    // number should be checked against the current page count before it is used as an index.
    int32_t fPage;
    // Fills the eighth word, so the doubles start at offset 32, a multiple of 8, on each platform.
    // Without it there would be 28 bytes before them: a compiler that aligns doubles to 8 would
    // add a hidden gap, and one that aligns them to 4 would make the struct 44 bytes long.
    int32_t fReserved;
    // A double, as are the page-point parameters of TDocJoin_ScrollToPagePoint, whereas the view
    // coordinates passed to TDocJoin_SavePageViewState are 32-bit integers. Storing this as an
    // integer would lose the fraction of the position.
    double fX;
    double fY;
};
// Eight words of 4 bytes and two doubles of 8 give 32 + 16 = 48. The check guards the size of
// states that are already being kept, but not the order of the fields, nor the byte order: copying
// the struct as raw bytes gives the little-endian form only on a little-endian machine.
static_assert(sizeof(TDocJoinPageViewState) == 48, "the page-view state is 48 bytes");

// A cursor over the outline whose storage the caller provides, which is why its fields are visible
// here while the document's are not. TPDFOutlineTraverseX_Initialize ties it to a document and has
// to come before First, Next, Depth or MakeTitleString; Finalize ends its use. It is 32 bytes on a
// 64-bit build, the last 4 of them padding, and both sides must agree on that.
struct TPDFOutlineTraverseX {
    // A plain pointer, which does not by itself keep the document alive. Finish the traversal
    // before passing the same handle to TDocJoin_Delete.
    TDocJoin* fHandle;
    // Untyped, as is fCurrent, so the caller has no way to look into an outline entry except
    // through the traversal exports.
    void* fFirst;
    // Moves on while the cursor is used, so a caller who needs a title has to ask for it with
    // TPDFOutlineTraverseX_MakeTitleString before stepping to another entry.
    void* fCurrent;
    // Callers have TPDFOutlineTraverseX_Depth for this, and reading through the export keeps them
    // independent of the struct's layout.
    int32_t fDepth;
};

// ---- Exports ------------------------------------------------------------------------------------
// X(name, result, parameters)
#define DOCJOIN_EXPORTS(X)                                                                             \
    X(TPDFStub_Initialize, int32_t, (const TPDFStubProcs* procs))                                      \
    X(TPDFStub_Finalize, void, (const TPDFStubProcs* procs))                                           \
    X(DocJoin_Initialize, int32_t, ())                                                                 \
    X(DocJoin_Finalize, int32_t, ())                                                                   \
    X(DocJoin_New, TDocJoin*, ())                                                                      \
    X(DocJoin_SetCacheLimit, void, (int32_t limit, int32_t lower))                                     \
    X(DocJoin_IsValidPDF, int32_t, (void* content, const void* data, int32_t limit, int32_t* out))     \
    X(TDocJoin_Delete, void, (TDocJoin* h))                                                            \
    X(TDocJoin_Flag, uint32_t, (TDocJoin* h))                                                          \
    X(TDocJoin_DebugBar, uint8_t*, (TDocJoin* h))                                                      \
    X(TDocJoin_SetMemoryThresholds, void, (TDocJoin* h, int32_t soft, int32_t quantum, int32_t hard))   \
    X(TDocJoin_SetGluePref, void, (TDocJoin* h, const TDocJoinGluePref* pref))                         \
    X(TDocJoin_SetNotifyProc, void, (TDocJoin* h, void* user, TDocJoinNotifyProc proc))                \
    X(TDocJoin_NotifyProc, void, (TDocJoin* h, void** user, TDocJoinNotifyProc* proc))                 \
    X(TDocJoin_SetSideEffectProc, void, (TDocJoin* h, void* user, TDocJoinSideEffectProc proc))        \
    X(TDocJoin_SideEffectSetPosition, int32_t, (TDocJoin* h, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e)) \
    X(TDocJoin_Progress, int32_t, (TDocJoin* h, int32_t ms))                                           \
    X(TDocJoin_IsMainThread, int32_t, (TDocJoin* h))                                                   \
    X(TDocJoin_SetAbortAction, void, (TDocJoin* h, int32_t flag))                                      \
    X(TDocJoin_InhibitNetworkConnection, int32_t, (TDocJoin* h))                                       \
    X(TDocJoin_PermitNetworkConnection, int32_t, (TDocJoin* h))                                        \
    X(TDocJoin_NewDocScatterContent, int32_t, (TDocJoin* h, void* content))                            \
    X(TDocJoin_NewDocFilename, int32_t, (TDocJoin* h, void* content, const char* path, int32_t limit)) \
    X(TDocJoin_DeleteDoc, void, (TDocJoin* h))                                                         \
    X(TDocJoin_DocIsValid, int32_t, (TDocJoin* h))                                                     \
    X(TDocJoin_NotifyContent, void, (TDocJoin* h))                                                     \
    X(TDocJoin_NotifyContentAbort, void, (TDocJoin* h))                                                \
    X(TDocJoin_NotifyDeleteRequest, void, (TDocJoin* h, void* block))                                  \
    X(TDocJoin_SetPassword, int32_t, (TDocJoin* h, const char* bytes, int32_t length))                 \
    X(TDocJoin_GiveUpPassword, void, (TDocJoin* h))                                                    \
    X(TDocJoin_MakeDocInfoString, int32_t, (TDocJoin* h, const char* key, void** out))                 \
    X(TDocJoin_FirstPageOnly, void, (TDocJoin* h))                                                     \
    X(TDocJoin_FirstPageSize0, int32_t, (TDocJoin* h, void* content, int32_t* out))                    \
    X(TDocJoin_FirstPageSize, int32_t, (TDocJoin* h))                                                  \
    X(TDocJoin_FirstPage, int32_t, (TDocJoin* h))                                                      \
    X(TDocJoin_XRefOffset, int32_t, (TDocJoin* h))                                                     \
    X(TDocJoin_FileSize, int32_t, (TDocJoin* h))                                                       \
    X(TDocJoin_Proto_GetPDFLinearizedInfo, int32_t, (TDocJoin* h, int32_t* l, int32_t* e, int32_t* t)) \
    X(TDocJoin_ByteRangeForPage, int32_t, (TDocJoin* h, int32_t page, TScatterRangeList* out))         \
    X(TDocJoin_ByteRangeForOutlines, int32_t, (TDocJoin* h, TScatterRangeList* list))                  \
    X(TDocJoin_ByteRangeForNamedDests, int32_t, (TDocJoin* h, TScatterRangeList* list))                \
    X(TDocJoin_ByteRangeForLogicalStructure, int32_t, (TDocJoin* h, TScatterRangeList* list))          \
    X(TDocJoin_ByteRangeForInfoDict, int32_t, (TDocJoin* h, TScatterRangeList* list))                  \
    X(TDocJoin_ByteRangeForEncryption, int32_t, (TDocJoin* h, int32_t word, TScatterRangeList* list))  \
    X(TDocJoin_ByteRangeForHintTable, int32_t, (TDocJoin* h, int32_t word, TScatterRangeList* list))   \
    X(TDocJoin_MakeSelectedTextString, int32_t, (TDocJoin* h, void** out))                             \
    X(TDocJoin_IsReadyForOutlines, int32_t, (TDocJoin* h, int32_t* out))                               \
    X(TDocJoin_MakeReadyForOutlines, int32_t, (TDocJoin* h))                                           \
    X(TDocJoin_ActivateOutline, int32_t, (TDocJoin* h, int32_t position))                              \
    X(TPDFOutlineTraverseX_Initialize, TPDFOutlineTraverseX*, (TPDFOutlineTraverseX* t, TDocJoin* h))  \
    X(TPDFOutlineTraverseX_Finalize, TPDFOutlineTraverseX*, (TPDFOutlineTraverseX* t))                 \
    X(TPDFOutlineTraverseX_First, int32_t, (TPDFOutlineTraverseX* t))                                  \
    X(TPDFOutlineTraverseX_Next, int32_t, (TPDFOutlineTraverseX* t))                                   \
    X(TPDFOutlineTraverseX_MakeTitleString, int32_t, (TPDFOutlineTraverseX* t, void** out))            \
    X(TPDFOutlineTraverseX_Depth, int32_t, (TPDFOutlineTraverseX* t))                                  \
    X(TDocJoin_SetDeviceSize, void, (TDocJoin* h, int32_t width, int32_t height))                      \
    X(TDocJoin_DeviceSize, void, (TDocJoin* h, int32_t* width, int32_t* height))                       \
    X(TDocJoin_DevicePageSize, void, (TDocJoin* h, int32_t* width, int32_t* height))                   \
    X(TDocJoin_DevicePageRect, int32_t, (TDocJoin* h, TDocJoinRect* out))                              \
    X(TDocJoin_SetGutterSize, void, (TDocJoin* h, int32_t gutter))                                     \
    X(TDocJoin_GutterSize, int32_t, (TDocJoin* h))                                                     \
    X(TDocJoin_GetBufferPtr, void*, (TDocJoin* h, TDocJoinRect* out))                                  \
    X(TDocJoin_SavePageViewState, int32_t, (TDocJoin* h, int32_t placement, int32_t x, int32_t y, TDocJoinPageViewState* out)) \
    X(TDocJoin_RestorePageViewState, int32_t, (TDocJoin* h, const TDocJoinPageViewState* state, int32_t keep)) \
    X(TDocJoin_SavePendingPosition, int32_t, (TDocJoin* h))                                            \
    X(TDocJoin_RestorePendingPosition, int32_t, (TDocJoin* h))                                         \
    X(TDocJoin_SetPosition, int32_t, (TDocJoin* h, int32_t x, int32_t y))                              \
    X(TDocJoin_GetPosition, void, (TDocJoin* h, int32_t* x, int32_t* y))                               \
    X(TDocJoin_DisplayingValidPage, int32_t, (TDocJoin* h))                                            \
    X(TDocJoin_NumPages, int32_t, (TDocJoin* h))                                                       \
    X(TDocJoin_CurrentPage, int32_t, (TDocJoin* h))                                                    \
    X(TDocJoin_GetMostVisiblePage, int32_t, (TDocJoin* h))                                             \
    X(TDocJoin_GetFirstVisiblePage, int32_t, (TDocJoin* h))                                            \
    X(TDocJoin_GetLastVisiblePage, int32_t, (TDocJoin* h))                                             \
    X(TDocJoin_SetCurrentPage, int32_t, (TDocJoin* h, int32_t page))                                   \
    X(TDocJoin_SetLayoutMode, int32_t, (TDocJoin* h, int32_t mode))                                    \
    X(TDocJoin_SetZoomType, int32_t, (TDocJoin* h, int32_t type))                                      \
    X(TDocJoin_SetRotation, void, (TDocJoin* h, int32_t degrees))                                      \
    X(TDocJoin_LayoutMode, int32_t, (TDocJoin* h))                                                     \
    X(TDocJoin_ZoomType, int32_t, (TDocJoin* h))                                                       \
    X(TDocJoin_Rotation, int32_t, (TDocJoin* h))                                                       \
    X(TDocJoin_Scale, int32_t, (TDocJoin* h))                                                          \
    X(TDocJoin_SetScale, int32_t, (TDocJoin* h, int32_t percent))                                      \
    X(TDocJoin_SetMinMaxFixedScale, void, (TDocJoin* h, int32_t minimum, int32_t maximum))             \
    X(TDocJoin_ZoomIn, void, (TDocJoin* h))                                                            \
    X(TDocJoin_ZoomOut, void, (TDocJoin* h))                                                           \
    X(TDocJoin_Refresh, void, (TDocJoin* h))                                                           \
    X(TDocJoin_ScreenDepthChanged, void, (TDocJoin* h))                                                \
    X(TDocJoin_GetApertureInPageSpace, int32_t, (TDocJoin* h, int32_t page, TDocJoinRect* out))        \
    X(TDocJoin_GetMinimumApertureSize, int32_t, (TDocJoin* h, int32_t* width, int32_t* height))        \
    X(TDocJoin_GetOffscreenOrigin, int32_t, (TDocJoin* h, int32_t* x, int32_t* y))                     \
    X(TDocJoin_MapPageViewPointToPagePoint, int32_t, (TDocJoin* h, int32_t x, int32_t y, int32_t* page, double* px, double* py)) \
    X(TDocJoin_MapPagePointToPageViewPoint, int32_t, (TDocJoin* h, int32_t page, double px, double py, int32_t* x, int32_t* y)) \
    X(TDocJoin_MapPageRectToPageViewRect, int32_t, (TDocJoin* h, int32_t page, const TDocJoinRect* in, TDocJoinRect* out)) \
    X(TDocJoin_GetPageViewRectangleForPage, int32_t, (TDocJoin* h, int32_t page, TDocJoinRect* out))   \
    X(TDocJoin_ScrollToPagePoint, void, (TDocJoin* h, int32_t page, double x, double y, int32_t kind)) \
    X(TDocJoin_PageSize, void, (TDocJoin* h, int32_t page, int32_t* width, int32_t* height))           \
    X(TDocJoin_DocPageSize, int32_t, (TDocJoin* h, int32_t page, int32_t* width, int32_t* height))     \
    X(TDocJoin_DocPageCroppedBox, int32_t, (TDocJoin* h, int32_t page, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1)) \
    X(TDocJoin_PageOriginalRotation, int32_t, (TDocJoin* h, int32_t page, int32_t* rotation))          \
    X(TDocJoin_CanFirstPage, int32_t, (TDocJoin* h))                                                   \
    X(TDocJoin_CanPrevPage, int32_t, (TDocJoin* h))                                                    \
    X(TDocJoin_CanNextPage, int32_t, (TDocJoin* h))                                                    \
    X(TDocJoin_CanLastPage, int32_t, (TDocJoin* h))                                                    \
    X(TDocJoin_GotoFirstPage, int32_t, (TDocJoin* h))                                                  \
    X(TDocJoin_GotoPrevPage, int32_t, (TDocJoin* h))                                                   \
    X(TDocJoin_GotoNextPage, int32_t, (TDocJoin* h))                                                   \
    X(TDocJoin_GotoLastPage, int32_t, (TDocJoin* h))                                                   \
    X(TDocJoin_HScroll, int32_t, (TDocJoin* h, int32_t distance))                                      \
    X(TDocJoin_VScroll, int32_t, (TDocJoin* h, int32_t distance))                                      \
    X(TDocJoin_VScrollOnly, int32_t, (TDocJoin* h, int32_t distance))                                  \
    X(TDocJoin_ScrollBy, int32_t, (TDocJoin* h, int32_t dx, int32_t dy))                               \
    X(TDocJoin_NavigateUp, int32_t, (TDocJoin* h, int32_t amount))                                     \
    X(TDocJoin_NavigateDown, int32_t, (TDocJoin* h, int32_t amount))                                   \
    X(TDocJoin_NavigateLeft, int32_t, (TDocJoin* h, int32_t amount))                                   \
    X(TDocJoin_NavigateRight, int32_t, (TDocJoin* h, int32_t amount))                                  \
    X(TDocJoin_FollowLinkAt, int32_t, (TDocJoin* h, int32_t x, int32_t y))                             \
    X(TDocJoin_SelectLinkAt, void, (TDocJoin* h, int32_t x, int32_t y))                                \
    X(TDocJoin_SelectPrevLink, int32_t, (TDocJoin* h))                                                 \
    X(TDocJoin_SelectNextLink, int32_t, (TDocJoin* h))                                                 \
    X(TDocJoin_FollowSelectedLink, int32_t, (TDocJoin* h))                                             \
    X(TDocJoin_LinkMode, int32_t, (TDocJoin* h))                                                       \
    X(TDocJoin_LinkExistsInAperture, int32_t, (TDocJoin* h))                                           \
    X(TDocJoin_HasDepressedLink, int32_t, (TDocJoin* h))                                               \
    X(TDocJoin_SetLinkMode, void, (TDocJoin* h, int32_t on))                                           \
    X(TDocJoin_SelectableLinksExist, void, (TDocJoin* h, int32_t* first, int32_t* second))             \
    X(TDocJoin_SelectableLinksExistEx, int32_t, (TDocJoin* h, int32_t* a, int32_t* b, int32_t* c, int32_t* d)) \
    X(TDocJoin_MouseDown, int32_t, (TDocJoin* h, int32_t button, int32_t x, int32_t y))                \
    X(TDocJoin_MouseMoved, int32_t, (TDocJoin* h, int32_t x, int32_t y))                               \
    X(TDocJoin_MouseUp, int32_t, (TDocJoin* h, int32_t x, int32_t y))                                  \
    X(TDocJoin_MouseAbort, int32_t, (TDocJoin* h))                                                     \
    X(TDocJoin_StartSearch, int32_t, (TDocJoin* h, const uint16_t* text, int32_t length, int32_t flags, int32_t first, int32_t last)) \
    X(TDocJoin_ClearSearch, int32_t, (TDocJoin* h))                                                    \
    X(TDocJoin_AbortSearch, int32_t, (TDocJoin* h))                                                    \
    X(TDocJoin_IsTextSelectionValid, int32_t, (TDocJoin* h))                                           \
    X(TDocJoin_TextSelectClear, int32_t, (TDocJoin* h))                                                \
    X(TDocJoin_TextSelectCurrentScreen, int32_t, (TDocJoin* h))                                        \
    X(TDocJoin_TextSelectStart, int32_t, (TDocJoin* h, int32_t x, int32_t y, int32_t* page))           \
    X(TDocJoin_TextSelectRect, int32_t, (TDocJoin* h, int32_t x, int32_t y))

// The library defines DOCJOIN_API as its export attribute before including this.
#ifndef DOCJOIN_API
#define DOCJOIN_API
#endif
extern "C" {
// Row TDocJoin_Scale becomes DOCJOIN_API int32_t TDocJoin_Scale(TDocJoin* h). DOCJOIN_API is empty
// unless the includer defined it first, so the same line serves as an export in the library and as
// an ordinary declaration elsewhere. A definition in the library whose result type differs from
// its row fails to compile, which keeps the two in step.
#define DOCJOIN_DECLARE(name, result, params) DOCJOIN_API result name params;
// Inside extern "C" the names are not decorated with parameter types, so they can be looked up by
// the plain name in the row, and two rows may not share a name. The price is that a changed
// parameter list still resolves: rebuild both sides after such a change, or arguments will be
// misread. Unlike the host table, the order of these rows does not matter to the declarations.
DOCJOIN_EXPORTS(DOCJOIN_DECLARE)
#undef DOCJOIN_DECLARE
}
