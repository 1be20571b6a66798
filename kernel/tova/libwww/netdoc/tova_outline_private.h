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

inline constexpr TOutlineTypeRecord kRoot = {TOVA_OUTLINE_TYPEID_ROOT, 0};
inline constexpr TOutlineTypeRecord kSimpleElement = {TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT, 0};
inline constexpr TOutlineTypeRecord kElement = {TOVA_OUTLINE_TYPEID_ELEMENT, 0};
inline constexpr TOutlineTypeRecord kElementImplicit = {TOVA_OUTLINE_TYPEID_ELEMENT, TOVA_OUTLINE_VARIANT_IMPLICIT};
inline constexpr TOutlineTypeRecord kElementLeaf = {TOVA_OUTLINE_TYPEID_ELEMENT,
                                             TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_IMPLICIT};
inline constexpr TOutlineTypeRecord kText = {TOVA_OUTLINE_TYPEID_TEXT, TOVA_OUTLINE_VARIANT_LEAF};
inline constexpr TOutlineTypeRecord kTextNbsp = {TOVA_OUTLINE_TYPEID_TEXT,
                                          TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_NBSP};
inline constexpr TOutlineTypeRecord kTextShy = {TOVA_OUTLINE_TYPEID_TEXT,
                                         TOVA_OUTLINE_VARIANT_LEAF | TOVA_OUTLINE_VARIANT_SHY};
inline constexpr TOutlineTypeRecord kComment = {TOVA_OUTLINE_TYPEID_COMMENT, TOVA_OUTLINE_VARIANT_LEAF};
inline constexpr TOutlineTypeRecord kCDATA = {TOVA_OUTLINE_TYPEID_CDATASECTION, TOVA_OUTLINE_VARIANT_LEAF};
inline constexpr TOutlineTypeRecord kPI = {TOVA_OUTLINE_TYPEID_PI, TOVA_OUTLINE_VARIANT_LEAF};

inline bool IsSpaceOrControl(uint8_t c) { return c <= 0x20 || c == 0x7F; }

bool IsTextID(int32_t id);
tova_pix NewItem(TPageOutline* self, int32_t type_id, const TMarkupName* name, int32_t base,
                 const TOutlineTypeRecord* type, int32_t serial);
TOutlineObject ReadObject(TPageOutline* self, tova_pix pix);
tova_pix RemakeNamespace(TPageOutline* dest, TPageOutline* source, tova_pix ns);
int32_t WriteText(char* out, const char* text, int32_t n, uint32_t flags, int32_t tab_width, bool after_space = false);
tova_pix NewRanged(TPageOutline* self, int32_t type_id, const TOutlineTypeRecord* type, int32_t offset,
                   int32_t length, int32_t serial);

}  // namespace outline_detail
