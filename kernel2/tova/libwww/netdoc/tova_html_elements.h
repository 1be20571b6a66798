// The HTML element and attribute tables every second-line parser and page
// maker names its items by, and the element information behind a name.
//
// Each element entry carries the kind that picks the parser's tree-building
// rule, the flags those rules read, and the number of the script binding's
// interface. "_x_caption", "_x_td" and "_x_tr" are the caption, cell and row
// the parser implies; "_end-form" marks where a form ended.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

struct TElementInfo {
    TToken fToken;
    int32_t fKind;
    uint32_t fFlags;
    uint32_t fClass;  // interface number of the script binding
};

inline constexpr int32_t TOVA_HTML_ELEMENT_COUNT = 105;
inline constexpr int32_t TOVA_HTML_ATTR_COUNT = 139;

// Element flags.
enum : uint32_t {
    TOVA_HTEL_FLAG_BEFOREBODY = 0x1,
    TOVA_HTEL_FLAG_BLOCK = 0x2,
    TOVA_HTEL_FLAG_TABLE = 0x4,
    TOVA_HTEL_FLAG_SECTION = 0x8,
    TOVA_HTEL_FLAG_ROW = 0x10,
    TOVA_HTEL_FLAG_ROWGROUP = 0x20,
    TOVA_HTEL_FLAG_CELL = 0x40,
    TOVA_HTEL_FLAG_VISUAL = 0x80,
    TOVA_HTEL_FLAG_FRAME = 0x100,
    TOVA_HTEL_FLAG_LIST = 0x200,
    TOVA_HTEL_FLAG_DEFLIST = 0x400,
    TOVA_HTEL_FLAG_FIELDSET = 0x800,
    TOVA_HTEL_FLAG_INSELECT = 0x1000,
    TOVA_HTEL_FLAG_SKIPSPACE = 0x2000,
    TOVA_HTEL_FLAG_SKIPSPACEAFTEREND = 0x4000,
    TOVA_HTEL_FLAG_SKIPNEWLINE = 0x10000,
};

// Element kinds (the parser's rule groups).
enum : int32_t {
    TOVA_HTEL_KIND_EMPTY = 1, TOVA_HTEL_KIND_INLINE = 2, TOVA_HTEL_KIND_BLOCK = 3, TOVA_HTEL_KIND_TITLE = 4,
    TOVA_HTEL_KIND_SCRIPT = 5, TOVA_HTEL_KIND_STYLE = 6, TOVA_HTEL_KIND_HTML = 7, TOVA_HTEL_KIND_HEAD = 8,
    TOVA_HTEL_KIND_BASE = 9, TOVA_HTEL_KIND_BODY = 10, TOVA_HTEL_KIND_A = 11, TOVA_HTEL_KIND_TABLE = 12,
    TOVA_HTEL_KIND_CAPTION = 13, TOVA_HTEL_KIND_COLGROUP = 14, TOVA_HTEL_KIND_COL = 15,
    TOVA_HTEL_KIND_ROWGROUP = 16, TOVA_HTEL_KIND_TR = 17, TOVA_HTEL_KIND_TD = 18, TOVA_HTEL_KIND_FRAMESET = 19,
    TOVA_HTEL_KIND_FRAME = 20, TOVA_HTEL_KIND_IFRAME = 21, TOVA_HTEL_KIND_LI = 22, TOVA_HTEL_KIND_LIST = 23,
    TOVA_HTEL_KIND_DDDT = 24, TOVA_HTEL_KIND_FORM = 25, TOVA_HTEL_KIND_INPUT = 26, TOVA_HTEL_KIND_BUTTON = 27,
    TOVA_HTEL_KIND_LEGEND = 28, TOVA_HTEL_KIND_OPTGROUP = 29, TOVA_HTEL_KIND_OPTION = 30,
    TOVA_HTEL_KIND_SELECT = 31, TOVA_HTEL_KIND_TEXTAREA = 32, TOVA_HTEL_KIND_PLAINTEXT = 33,
    TOVA_HTEL_KIND_XMP = 34, TOVA_HTEL_KIND_PRE = 35, TOVA_HTEL_KIND_APPLET = 36, TOVA_HTEL_KIND_MAP = 37,
    TOVA_HTEL_KIND_AREA = 38, TOVA_HTEL_KIND_META = 39, TOVA_HTEL_KIND_LINK = 40, TOVA_HTEL_KIND_NOEMBED = 41,
    TOVA_HTEL_KIND_NOFRAMES = 42, TOVA_HTEL_KIND_NOSCRIPT = 43,
};

// Element ids.
enum : int32_t {
    TOVA_TOKEN_HTEL_a = 0,
    TOVA_TOKEN_HTEL_abbr = 1,
    TOVA_TOKEN_HTEL_acronym = 2,
    TOVA_TOKEN_HTEL_address = 3,
    TOVA_TOKEN_HTEL_applet = 4,
    TOVA_TOKEN_HTEL_area = 5,
    TOVA_TOKEN_HTEL_b = 6,
    TOVA_TOKEN_HTEL_base = 7,
    TOVA_TOKEN_HTEL_basefont = 8,
    TOVA_TOKEN_HTEL_bdo = 9,
    TOVA_TOKEN_HTEL_bgsound = 10,
    TOVA_TOKEN_HTEL_big = 11,
    TOVA_TOKEN_HTEL_blink = 12,
    TOVA_TOKEN_HTEL_blockquote = 13,
    TOVA_TOKEN_HTEL_body = 14,
    TOVA_TOKEN_HTEL_br = 15,
    TOVA_TOKEN_HTEL_button = 16,
    TOVA_TOKEN_HTEL_caption = 17,
    TOVA_TOKEN_HTEL_x_caption = 18,
    TOVA_TOKEN_HTEL_center = 19,
    TOVA_TOKEN_HTEL_cite = 20,
    TOVA_TOKEN_HTEL_code = 21,
    TOVA_TOKEN_HTEL_col = 22,
    TOVA_TOKEN_HTEL_colgroup = 23,
    TOVA_TOKEN_HTEL_dd = 24,
    TOVA_TOKEN_HTEL_del = 25,
    TOVA_TOKEN_HTEL_dfn = 26,
    TOVA_TOKEN_HTEL_dir = 27,
    TOVA_TOKEN_HTEL_div = 28,
    TOVA_TOKEN_HTEL_dl = 29,
    TOVA_TOKEN_HTEL_dt = 30,
    TOVA_TOKEN_HTEL_em = 31,
    TOVA_TOKEN_HTEL_embed = 32,
    TOVA_TOKEN_HTEL_fieldset = 33,
    TOVA_TOKEN_HTEL_font = 34,
    TOVA_TOKEN_HTEL_form = 35,
    TOVA_TOKEN_HTEL_end_form = 36,
    TOVA_TOKEN_HTEL_frame = 37,
    TOVA_TOKEN_HTEL_frameset = 38,
    TOVA_TOKEN_HTEL_h1 = 39,
    TOVA_TOKEN_HTEL_h2 = 40,
    TOVA_TOKEN_HTEL_h3 = 41,
    TOVA_TOKEN_HTEL_h4 = 42,
    TOVA_TOKEN_HTEL_h5 = 43,
    TOVA_TOKEN_HTEL_h6 = 44,
    TOVA_TOKEN_HTEL_head = 45,
    TOVA_TOKEN_HTEL_hr = 46,
    TOVA_TOKEN_HTEL_html = 47,
    TOVA_TOKEN_HTEL_i = 48,
    TOVA_TOKEN_HTEL_iframe = 49,
    TOVA_TOKEN_HTEL_image = 50,
    TOVA_TOKEN_HTEL_img = 51,
    TOVA_TOKEN_HTEL_input = 52,
    TOVA_TOKEN_HTEL_ins = 53,
    TOVA_TOKEN_HTEL_isindex = 54,
    TOVA_TOKEN_HTEL_kbd = 55,
    TOVA_TOKEN_HTEL_label = 56,
    TOVA_TOKEN_HTEL_legend = 57,
    TOVA_TOKEN_HTEL_li = 58,
    TOVA_TOKEN_HTEL_link = 59,
    TOVA_TOKEN_HTEL_map = 60,
    TOVA_TOKEN_HTEL_marquee = 61,
    TOVA_TOKEN_HTEL_menu = 62,
    TOVA_TOKEN_HTEL_meta = 63,
    TOVA_TOKEN_HTEL_nobr = 64,
    TOVA_TOKEN_HTEL_noembed = 65,
    TOVA_TOKEN_HTEL_noframes = 66,
    TOVA_TOKEN_HTEL_noscript = 67,
    TOVA_TOKEN_HTEL_object = 68,
    TOVA_TOKEN_HTEL_ol = 69,
    TOVA_TOKEN_HTEL_optgroup = 70,
    TOVA_TOKEN_HTEL_option = 71,
    TOVA_TOKEN_HTEL_p = 72,
    TOVA_TOKEN_HTEL_param = 73,
    TOVA_TOKEN_HTEL_plaintext = 74,
    TOVA_TOKEN_HTEL_pre = 75,
    TOVA_TOKEN_HTEL_q = 76,
    TOVA_TOKEN_HTEL_s = 77,
    TOVA_TOKEN_HTEL_samp = 78,
    TOVA_TOKEN_HTEL_script = 79,
    TOVA_TOKEN_HTEL_select = 80,
    TOVA_TOKEN_HTEL_small = 81,
    TOVA_TOKEN_HTEL_span = 82,
    TOVA_TOKEN_HTEL_strike = 83,
    TOVA_TOKEN_HTEL_strong = 84,
    TOVA_TOKEN_HTEL_style = 85,
    TOVA_TOKEN_HTEL_sub = 86,
    TOVA_TOKEN_HTEL_sup = 87,
    TOVA_TOKEN_HTEL_table = 88,
    TOVA_TOKEN_HTEL_tbody = 89,
    TOVA_TOKEN_HTEL_td = 90,
    TOVA_TOKEN_HTEL_x_td = 91,
    TOVA_TOKEN_HTEL_textarea = 92,
    TOVA_TOKEN_HTEL_tfoot = 93,
    TOVA_TOKEN_HTEL_th = 94,
    TOVA_TOKEN_HTEL_thead = 95,
    TOVA_TOKEN_HTEL_title = 96,
    TOVA_TOKEN_HTEL_tr = 97,
    TOVA_TOKEN_HTEL_x_tr = 98,
    TOVA_TOKEN_HTEL_tt = 99,
    TOVA_TOKEN_HTEL_u = 100,
    TOVA_TOKEN_HTEL_ul = 101,
    TOVA_TOKEN_HTEL_var = 102,
    TOVA_TOKEN_HTEL_wbr = 103,
    TOVA_TOKEN_HTEL_xmp = 104,
};

// Attribute ids the parsers read.
enum : int32_t {
    TOVA_TOKEN_HTAT_charset = 20, TOVA_TOKEN_HTAT_cols = 30, TOVA_TOKEN_HTAT_content = 33,
    TOVA_TOKEN_HTAT_data = 35, TOVA_TOKEN_HTAT_defer = 38, TOVA_TOKEN_HTAT_height = 47,
    TOVA_TOKEN_HTAT_href = 49, TOVA_TOKEN_HTAT_http_equiv = 52, TOVA_TOKEN_HTAT_language = 57,
    TOVA_TOKEN_HTAT_name = 68, TOVA_TOKEN_HTAT_src = 111, TOVA_TOKEN_HTAT_target = 118,
    TOVA_TOKEN_HTAT_type = 122, TOVA_TOKEN_HTAT_width = 130, TOVA_TOKEN_HTAT_xmlns = 137,
    TOVA_TOKEN_HTAT_border = 13, TOVA_TOKEN_HTAT_frame = 44, TOVA_TOKEN_HTAT_rules = 102,
    TOVA_TOKEN_HTAT_cellspacing = 17, TOVA_TOKEN_HTAT_style = 114,
};

extern const TTokenTable cTova_HTMLElementInfo;  // 105 entries, 128 buckets
extern const TTokenTable cTova_HTMLAttrInfo;     // 139 entries, 128 buckets
// Names outside the tables and items that are no elements.
extern const TElementInfo cTova_UnknownElementInfo;
// What the HTML parser gives elements it took out of the tree or ignores.
extern const TElementInfo cTova_RemovedElementInfo;  // id 106
extern const TElementInfo cTova_IgnoredElementInfo;  // id 107

// By name ignoring ASCII case, or (nil name) by id; nil when none.
const TElementInfo* HTMLElementInfo_Find(const char* name, int32_t length);
const TToken* HTMLAttributeInfo_Find(const char* name, int32_t length);

// The entry of an element item named in HTML or by text; the unknown entry
// for anything else. Never nil.
const TElementInfo* TOutlineItem_GetHTMLElementInfo(TPageOutline* outline, tova_pix item);
// The attribute entry of a name: its stored entry, the entry of its text, or
// the unknown attribute entry. Never nil.
const TToken* TAttrName_AttributeInfo(const TAttrName* name);
// Appends an attribute named {HTML, entry}; 0 when memory runs out.
tova_bool TAttrList_AppendHTML(tova_pix list, TPageOutline* outline, const TToken* attr, const char* value,
                               int32_t length);
// The form `node` belongs to, walking back in document order: an ancestor
// form, or an earlier form whose contents were walked; nil when an
// "_end-form" marker or the root comes first.
tova_pix TPageOutline_FindOpenForm(TPageOutline* outline, tova_pix node);
// An element item {HTML, entry} chained last under `parent` (nil: unlinked).
tova_pix TPageOutline_AddHTMLElement(TPageOutline* outline, const TElementInfo* info, tova_pix parent,
                                     int32_t position);

}  // namespace tova2
