// CSS property and pseudo-class tables: per property where its value goes,
// what it accepts and where it may be used; the pseudo-classes and -elements.
//
// A record is named in dictionary records by its 16-bit id (the token id).
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libwww/css/tova_css_ids.h"
#include "tova/libwww/css/tova_css_property_ids.h"

// What a property accepts besides keywords: bit (1 << kind) for the number
// kinds of the lexer, then the other value forms.
enum : uint32_t {
    TOVA_CSSV_ANGLE = 1u << 0,
    TOVA_CSSV_FREQUENCY = 1u << 1,
    TOVA_CSSV_INTEGER = 1u << 2,
    TOVA_CSSV_LENGTH = 1u << 3,
    TOVA_CSSV_NUMBER = 1u << 4,
    TOVA_CSSV_PERCENT = 1u << 5,
    TOVA_CSSV_TIME = 1u << 6,
    TOVA_CSSV_COLOR = 1u << 7,
    TOVA_CSSV_STRING = 1u << 8,
    TOVA_CSSV_IDENT = 1u << 9,
    TOVA_CSSV_URL = 1u << 10,
    TOVA_CSSV_RGB = 1u << 11,
    TOVA_CSSV_RECT = 1u << 12,
    TOVA_CSSV_COUNTER = 1u << 13,
    TOVA_CSSV_ATTR = 1u << 14,
};

enum : uint8_t {
    TOVA_CSSP_NO_NEGATIVE = 0x1,
    TOVA_CSSP_FIRST_LINE = 0x2,
    TOVA_CSSP_FIRST_LETTER = 0x4,
};

// Property ids: the shared ones, then the first line's own.
enum : int32_t {
    TOVA_TKID_CSSP_box_sizing = 109,
};

struct TCSSPropertyEntry {
    TToken fToken;  // fID: the property id 0 to 109
    uint16_t fMediaGroups;
    uint8_t fStyleName;  // TOVA_STYLE_NAME_ANON: no style of its own
    uint8_t fTupleType;  // 0 for the shorthands without a type
    uint8_t fFlags;      // TOVA_CSSP_*
    uint32_t fValues;    // TOVA_CSSV_*
    uint32_t fKeywords[8];  // bit per value keyword id
};

enum : uint8_t {
    TOVA_CSS_PSEUDO_CLASS = 0,
    TOVA_CSS_PSEUDO_ELEMENT = 1,
    TOVA_CSS_PSEUDO_ELEMENT_ONLY = 2,  // only after "::"; no entry has it
    TOVA_CSS_PSEUDO_PAGE = 3,
};
struct TCSSPseudoEntry {
    TToken fToken;
    uint8_t fKind;
};


const TCSSPropertyEntry* CSSToken_FindProperty(const char* name, int32_t length);
const TCSSPropertyEntry* CSSToken_PropertyById(int32_t id);
const TCSSPseudoEntry* CSSToken_FindPseudo(const char* name, int32_t length);
const TCSSPseudoEntry* CSSToken_PseudoById(int32_t id);
const char* CSSToken_PropertyName(const TCSSPropertyEntry* entry);
const char* CSSToken_PseudoName(const TCSSPseudoEntry* entry);

inline bool TCSSPropertyEntry_AcceptsKeyword(const TCSSPropertyEntry* p, int32_t id)
{
    return id >= 0 && id < 256 && (p->fKeywords[id >> 5] & (1u << (id & 31))) != 0;
}
