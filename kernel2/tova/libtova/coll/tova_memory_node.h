// Memory nodes: the paged store under every collection of the second line.
//
// A node keeps a growable table of page handles; each page is a relocatable
// block of exactly 4,096 bytes, zero-filled when made. A collection addresses
// its items by byte offsets inside its node (page = offset >> 12), and no item
// straddles two pages, so locking one page gives an address that holds until
// that page is unlocked. Any allocation may compact unlocked pages, so an
// item's address is never kept past its unlock (the visits hold their page
// locked for that reason). Every collection record begins with a TMemNode.
#pragma once

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

inline constexpr int32_t TOVA_MEMNODE_PAGE_SIZE = 4096;

struct TMemNode {
    tova_handle* fHandles;  // entry n: page n or nil
    int32_t fHandleSize;    // entries; grows, never shrinks
    int32_t fUsedPages;     // non-nil entries
    uint32_t fFrom;         // the category word as the collection's initialiser left it: its
                            // pages are recorded as [TMemNode] over it
};

tova_bool TMemNode_Init(TMemNode* self);
void TMemNode_Done(TMemNode* self);
void TMemNode_ReleasePages(TMemNode* self);
// The page holding the offset, made (and the table grown) when missing; nil
// when memory is short.
tova_handle TMemNode_PageAt(TMemNode* self, int32_t in_offset);
// Frees the page holding the offset; the pages still in use.
int32_t TMemNode_DropPage(TMemNode* self, int32_t in_offset);
// The page handle of the offset, nil when the page does not exist.
tova_handle TMemNode_PageOf(const TMemNode* self, int32_t in_offset);
// Lock the page of the offset and answer the byte's address; nil when the
// page does not exist.
void* TMemNode_LocateWithPage(TMemNode* self, int32_t in_offset, tova_handle* out_page);
void* TMemNode_LocateOffset(TMemNode* self, int32_t in_offset);
// Releases one lock taken by either locate.
void TMemNode_UnlocateOffset(TMemNode* self, int32_t in_offset);
// Copy bytes out of or into the node under a lock of their page; the range
// lies on one page. A missing page copies nothing.
void TMemNode_CopyOut(TMemNode* self, int32_t in_offset, void* out_bytes, int32_t in_count);
void TMemNode_CopyIn(TMemNode* self, int32_t in_offset, const void* in_bytes, int32_t in_count);
// Releases the page lock a visit holds, if any, and forgets the page.
void TMemNode_ReleaseLock(tova_handle* io_page);
// Moves a held page lock from the byte at `in_from` (address `in_address`,
// page `*io_page`) to the byte at `in_to`, for the visits: on the same page the
// address moves by the difference and the page is locked again (nothing
// allocates in between, so it cannot move); else the new page is locked and
// `*io_page` names it. Answers the new address.
uint8_t* TMemNode_MoveLock(TMemNode* self, tova_handle* io_page, uint8_t* in_address, int32_t in_from, int32_t in_to);

// The collections' shared finaliser.
inline void TSpecArray_Release(TMemNode* self) { TMemNode_Done(self); }

// A record at the start of a holder, located for the scope, or the caller's
// holder when it holds it located already. A holder that cannot be reached
// (offset 0 is a page header, never an item) reads as zeros and takes no
// writes.
template <typename T>
class TMemNodeRecord {
public:
    TMemNodeRecord(TMemNode* node, int32_t offset, void* located = nullptr)
        : fNode(node), fOffset(offset), fOwn(!located)
    {
        fRecord = static_cast<T*>(located ? located : offset > 0 ? TMemNode_LocateOffset(node, offset) : nullptr);
    }
    ~TMemNodeRecord()
    {
        if (fOwn && fRecord)
            TMemNode_UnlocateOffset(fNode, fOffset);
    }
    TMemNodeRecord(const TMemNodeRecord&) = delete;
    TMemNodeRecord& operator=(const TMemNodeRecord&) = delete;
    T* operator->() { return fRecord ? fRecord : &fNone; }

private:
    TMemNode* fNode;
    int32_t fOffset;
    bool fOwn;
    T* fRecord;
    T fNone{};
};

// ---- Item handles ---------------------------------------------------------------------
// Packed (variable bags, trees): bits 0-21 the holder's node offset / 4, bits
// 22-31 its size / 4. Offset handles (bags, lists) are the node offset itself.
inline constexpr tova_pix TOVA_PACKED_PIX(int32_t in_offset, int32_t in_size)
{
    return (uint32_t(in_size & 0xFFC) << 20) | (uint32_t(in_offset) >> 2);
}
inline constexpr int32_t TOVA_PACKED_PIX_OFFSET(tova_pix in_pix) { return int32_t(in_pix & 0x3FFFFF) * 4; }
inline constexpr int32_t TOVA_PACKED_PIX_SIZE(tova_pix in_pix) { return int32_t(in_pix >> 22) * 4; }
inline constexpr int32_t TOVA_PACKED_PIX_PAGE(tova_pix in_pix) { return int32_t(in_pix >> 10) & 0xFFF; }

// Reports a nil handle ("TOVA_MEMNODE_DEBUG_VALID_PIX(self, <name>)" with the
// operation's message) and answers whether the handle may be used. A nil
// handle is never followed: its offset would be a page header.
bool TMemNode_PixValid(tova_pix in_pix, const char* in_expression, const char* in_message, const char* in_file,
                       int in_line);
#define TOVA_MEMNODE_PIX_OR(pix, message)                                                                     \
    if (!::tova2::TMemNode_PixValid((pix), "TOVA_MEMNODE_DEBUG_VALID_PIX(self, " #pix ")", (message), __FILE__, \
                                    __LINE__))

// The same with the report's own expression text.
#define TOVA_MEMNODE_PIX_AS(pix, expression, message) \
    if (!::tova2::TMemNode_PixValid((pix), (expression), (message), __FILE__, __LINE__))

// Runs the collection's allocation under [TMemNode] over its recorded word.
class TMemNodeFrom {
public:
    explicit TMemNodeFrom(const TMemNode* node);
    ~TMemNodeFrom();
    TMemNodeFrom(const TMemNodeFrom&) = delete;
    TMemNodeFrom& operator=(const TMemNodeFrom&) = delete;

private:
    uint32_t fSaved;
};

}  // namespace tova2
