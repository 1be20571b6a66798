// Collections: page access shared by every collection of the library.
//
// Every collection keeps its items in the 1 KB relocatable pages of a memory
// node. A page may move whenever the tank allocates while the page is not
// locked, so an item address is only good between a page lock and its unlock.
#pragma once

#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/tank/tova_memnode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_base.h"

inline constexpr int32_t TOVA_COLL_PAGE_SIZE = 1024;

// Reports a nil pix with the operation's own message, as every collection does.
#define TOVA_COLL_CHECK_PIX(pix, name)                                                               \
    ((pix) != tova_pix_nil ? true                                                                    \
                           : (tovaDebugAssertFailPeer("in_pix != tova_pix_nil", __FILE__, __LINE__, \
                                                      nullptr, name "(): Invalid pix."),            \
                              false))

// The page handle holding a node offset, nil when the page does not exist.
inline tova_handle TovaColl_PageHandle(const TMemNode* node, uint32_t offset)
{
    return TMemNode_PageHandle(node, offset);
}

// Locks the page holding a node offset; answers the address of that offset,
// nil (nothing locked) when there is no such page.
inline uint8_t* TovaColl_LockAt(const TMemNode* node, uint32_t offset, tova_handle* out_page = nullptr)
{
    const tova_handle page = TovaColl_PageHandle(node, offset);
    if (out_page) *out_page = page;
    if (!page) return nullptr;
    uint8_t* base = static_cast<uint8_t*>(tova_std_handle_lock(page));
    return base ? base + (offset & 0x3FFu) : nullptr;
}

inline void TovaColl_UnlockAt(const TMemNode* node, uint32_t offset)
{
    const tova_handle page = TovaColl_PageHandle(node, offset);
    if (page) tova_std_handle_unlock(page);
}

// Little-endian access to 16- and 32-bit fields of a page.
inline int16_t TovaColl_Get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
inline void TovaColl_Put16(uint8_t* p, int32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(uint32_t(v) >> 8);
}
inline uint32_t TovaColl_Get32(const uint8_t* p) { return tova_get_le32(p); }
inline void TovaColl_Put32(uint8_t* p, uint32_t v) { tova_put_le32(p, v); }

// Node events the collections send (the node itself sends 0, 3, 4 on its own
// locate, and 6). Amounts are +1 for a lock and -1 for its release.
enum : int32_t {
    TOVA_COLL_EV_ALLOC = 1,      // pix (nil: refused), needed bytes
    TOVA_COLL_EV_FREE = 2,       // pix, 0
    TOVA_COLL_EV_ITEM_LOCK = 4,  // data access and visits
    TOVA_COLL_EV_LOCATE = 5,     // holder access and allocation
};
inline void TovaColl_Notify(int32_t event, const TMemNode* node, tova_pix pix, int32_t amount)
{
    TMemNode_Notify(event, const_cast<TMemNode*>(node), pix, amount);
}

// Moves a visit of a node's items to the item at `pix`: within one page the
// holder address moves with the offset; across pages the new page is locked
// before the old one is let go, so the visit never holds nothing. Returns the
// new holder, nil when the visit holds nothing or the new page cannot be had
// (the visit is then unchanged).
template <typename Visit>
uint8_t* TovaColl_VisitMove(const TMemNode* node, tova_pix in_pix, Visit* io_visit)
{
    if (!(io_visit->fIndex && io_visit->fHandle && io_visit->fItemHolder)) {
        TOVA_ASSERT(io_visit->fIndex && io_visit->fHandle && io_visit->fItemHolder);
        return nullptr;
    }
    if ((in_pix >> 10) == (io_visit->fIndex >> 10)) {
        io_visit->fItemHolder += int32_t(in_pix) - int32_t(io_visit->fIndex);
    } else {
        tova_handle page;
        uint8_t* holder = TovaColl_LockAt(node, in_pix, &page);
        if (!holder)
            return nullptr;
        tova_std_handle_unlock(io_visit->fHandle);
        io_visit->fHandle = page;
        io_visit->fItemHolder = holder;
    }
    // A move leaves one item and holds another: the instrument sees both.
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, node, io_visit->fIndex, -1);
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, node, in_pix, +1);
    io_visit->fIndex = in_pix;
    return io_visit->fItemHolder;
}
