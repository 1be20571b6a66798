// CSS property and pseudo-class tables: per property where its value goes,
// what it accepts and where it may be used; the pseudo-classes and -elements.
//
// A record is named in dictionary records by its 16-bit id (the token id).
#pragma once

#include "tova/libtova/coll/tova_coll_hash.h"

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

// Property ids.
enum : int32_t {
    TOVA_TKID_CSSP_background = 0,
    TOVA_TKID_CSSP_background_attachment = 1,
    TOVA_TKID_CSSP_background_color = 2,
    TOVA_TKID_CSSP_background_image = 3,
    TOVA_TKID_CSSP_background_position = 4,
    TOVA_TKID_CSSP_background_repeat = 5,
    TOVA_TKID_CSSP_border = 6,
    TOVA_TKID_CSSP_border_bottom = 7,
    TOVA_TKID_CSSP_border_bottom_width = 8,
    TOVA_TKID_CSSP_border_color = 9,
    TOVA_TKID_CSSP_border_left = 10,
    TOVA_TKID_CSSP_border_left_width = 11,
    TOVA_TKID_CSSP_border_right = 12,
    TOVA_TKID_CSSP_border_right_width = 13,
    TOVA_TKID_CSSP_border_style = 14,
    TOVA_TKID_CSSP_border_top = 15,
    TOVA_TKID_CSSP_border_top_width = 16,
    TOVA_TKID_CSSP_border_width = 17,
    TOVA_TKID_CSSP_color = 18,
    TOVA_TKID_CSSP_font = 19,
    TOVA_TKID_CSSP_font_family = 20,
    TOVA_TKID_CSSP_font_size = 21,
    TOVA_TKID_CSSP_font_style = 22,
    TOVA_TKID_CSSP_font_variant = 23,
    TOVA_TKID_CSSP_font_weight = 24,
    TOVA_TKID_CSSP_height = 25,
    TOVA_TKID_CSSP_list_style = 26,
    TOVA_TKID_CSSP_list_style_image = 27,
    TOVA_TKID_CSSP_list_style_position = 28,
    TOVA_TKID_CSSP_list_style_type = 29,
    TOVA_TKID_CSSP_margin = 30,
    TOVA_TKID_CSSP_margin_bottom = 31,
    TOVA_TKID_CSSP_margin_left = 32,
    TOVA_TKID_CSSP_margin_right = 33,
    TOVA_TKID_CSSP_margin_top = 34,
    TOVA_TKID_CSSP_padding = 35,
    TOVA_TKID_CSSP_padding_bottom = 36,
    TOVA_TKID_CSSP_padding_left = 37,
    TOVA_TKID_CSSP_padding_right = 38,
    TOVA_TKID_CSSP_padding_top = 39,
    TOVA_TKID_CSSP_text_align = 40,
    TOVA_TKID_CSSP_text_decoration = 41,
    TOVA_TKID_CSSP_text_indent = 42,
    TOVA_TKID_CSSP_text_transform = 43,
    TOVA_TKID_CSSP_vertical_align = 44,
    TOVA_TKID_CSSP_white_space = 45,
    TOVA_TKID_CSSP_width = 46,
    TOVA_TKID_CSSP_display = 47,
    TOVA_TKID_CSSP_clear = 48,
    TOVA_TKID_CSSP_float = 49,
    TOVA_TKID_CSSP_letter_spacing = 50,
    TOVA_TKID_CSSP_line_height = 51,
    TOVA_TKID_CSSP_word_spacing = 52,
    TOVA_TKID_CSSP_border_bottom_color = 53,
    TOVA_TKID_CSSP_border_bottom_style = 54,
    TOVA_TKID_CSSP_border_left_color = 55,
    TOVA_TKID_CSSP_border_left_style = 56,
    TOVA_TKID_CSSP_border_right_color = 57,
    TOVA_TKID_CSSP_border_right_style = 58,
    TOVA_TKID_CSSP_border_top_color = 59,
    TOVA_TKID_CSSP_border_top_style = 60,
    TOVA_TKID_CSSP_font_size_adjust = 61,
    TOVA_TKID_CSSP_font_stretch = 62,
    TOVA_TKID_CSSP__wap_marquee_style = 63,
    TOVA_TKID_CSSP__wap_marquee_loop = 64,
    TOVA_TKID_CSSP__wap_marquee_dir = 65,
    TOVA_TKID_CSSP__wap_marquee_speed = 66,
    TOVA_TKID_CSSP__wap_accesskey = 67,
    TOVA_TKID_CSSP__wap_input_format = 68,
    TOVA_TKID_CSSP__wap_input_required = 69,
    TOVA_TKID_CSSP_bottom = 70,
    TOVA_TKID_CSSP_clip = 71,
    TOVA_TKID_CSSP_left = 72,
    TOVA_TKID_CSSP_overflow = 73,
    TOVA_TKID_CSSP_position = 74,
    TOVA_TKID_CSSP_right = 75,
    TOVA_TKID_CSSP_top = 76,
    TOVA_TKID_CSSP_visibility = 77,
    TOVA_TKID_CSSP_z_index = 78,
    TOVA_TKID_CSSP_border_collapse = 79,
    TOVA_TKID_CSSP_border_spacing = 80,
    TOVA_TKID_CSSP_caption_side = 81,
    TOVA_TKID_CSSP_direction = 82,
    TOVA_TKID_CSSP_empty_cells = 83,
    TOVA_TKID_CSSP_marker_offset = 84,
    TOVA_TKID_CSSP_max_height = 85,
    TOVA_TKID_CSSP_max_width = 86,
    TOVA_TKID_CSSP_min_height = 87,
    TOVA_TKID_CSSP_min_width = 88,
    TOVA_TKID_CSSP_quotes = 89,
    TOVA_TKID_CSSP_table_layout = 90,
    TOVA_TKID_CSSP_text_shadow = 91,
    TOVA_TKID_CSSP_unicode_bidi = 92,
    TOVA_TKID_CSSP_cursor = 93,
    TOVA_TKID_CSSP_outline = 94,
    TOVA_TKID_CSSP_outline_color = 95,
    TOVA_TKID_CSSP_outline_style = 96,
    TOVA_TKID_CSSP_outline_width = 97,
    TOVA_TKID_CSSP_marks = 98,
    TOVA_TKID_CSSP_orphans = 99,
    TOVA_TKID_CSSP_page = 100,
    TOVA_TKID_CSSP_page_break_after = 101,
    TOVA_TKID_CSSP_page_break_before = 102,
    TOVA_TKID_CSSP_page_break_inside = 103,
    TOVA_TKID_CSSP_size = 104,
    TOVA_TKID_CSSP_widows = 105,
    TOVA_TKID_CSSP_content = 106,
    TOVA_TKID_CSSP_counter_increment = 107,
    TOVA_TKID_CSSP_counter_reset = 108,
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

// Pseudo ids; bit (1 << id) is the state bit of a rule that needs it.
enum : int32_t {
    TOVA_CSS_PSEUDO_FIRST_CHILD = 0,
    TOVA_CSS_PSEUDO_LINK = 1,
    TOVA_CSS_PSEUDO_VISITED = 2,
    TOVA_CSS_PSEUDO_HOVER = 3,
    TOVA_CSS_PSEUDO_ACTIVE = 4,
    TOVA_CSS_PSEUDO_FOCUS = 5,
    TOVA_CSS_PSEUDO_LANG = 6,
    TOVA_CSS_PSEUDO_AFTER = 7,
    TOVA_CSS_PSEUDO_BEFORE = 8,
    TOVA_CSS_PSEUDO_FIRST_LETTER = 9,
    TOVA_CSS_PSEUDO_FIRST_LINE = 10,
    TOVA_CSS_PSEUDO_FIRST = 11,
    TOVA_CSS_PSEUDO_RIGHT = 12,
    TOVA_CSS_PSEUDO_LEFT = 13,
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
