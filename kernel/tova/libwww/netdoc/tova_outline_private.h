// Document tree: what the tree's making half shares with its reading and changing half.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_item.h"

// Reports a broken invariant in the words the tree's checks are known by.
#define OUTLINE_CHECK(cond, text)                                                    \
    do {                                                                             \
        if (!(cond))                                                                 \
            tovaDebugAssertFailPeer(text, __FILE__, __LINE__, nullptr, nullptr);     \
    } while (0)

namespace outline_detail {

inline constexpr const TOutlineTypeRecord& kRoot = kOutlineTypeRecords[0];
inline constexpr const TOutlineTypeRecord& kSimpleElement = kOutlineTypeRecords[1];
inline constexpr const TOutlineTypeRecord& kElement = kOutlineTypeRecords[2];
inline constexpr const TOutlineTypeRecord& kElementImplicit = kOutlineTypeRecords[3];
inline constexpr const TOutlineTypeRecord& kElementLeaf = kOutlineTypeRecords[4];
inline constexpr const TOutlineTypeRecord& kText = kOutlineTypeRecords[5];
inline constexpr const TOutlineTypeRecord& kTextNbsp = kOutlineTypeRecords[6];
inline constexpr const TOutlineTypeRecord& kTextShy = kOutlineTypeRecords[7];
inline constexpr const TOutlineTypeRecord& kComment = kOutlineTypeRecords[8];
inline constexpr const TOutlineTypeRecord& kCDATA = kOutlineTypeRecords[9];
inline constexpr const TOutlineTypeRecord& kPI = kOutlineTypeRecords[10];

inline bool IsSpaceOrControl(uint8_t c) { return c <= 0x20 || c == 0x7F; }

bool IsTextID(int32_t id);
tova_pix NewItem(TPageOutline* self, int32_t type_id, const TMarkupName* name, int32_t base,
                 const TOutlineTypeRecord* type, int32_t serial);
TOutlineObject ReadObject(TPageOutline* self, tova_pix pix);
tova_pix RemakeNamespace(TPageOutline* dest, TPageOutline* source, tova_pix ns);
int32_t WriteText(char* out, const char* text, int32_t n, uint32_t flags, int32_t tab_width, bool after_space = false);
tova_pix NewRanged(TPageOutline* self, int32_t type_id, const TOutlineTypeRecord* type, int32_t offset,
                   int32_t length, int32_t serial);
// A processing instruction over its target and data strings, stored already;
// nil out of memory, both strings then freed.
tova_pix NewPIOver(TPageOutline* self, int32_t target_offset, int32_t target_length, int32_t data_offset,
                   int32_t data_length, int32_t serial);

}  // namespace outline_detail
