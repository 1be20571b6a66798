// HTML tables: the element, attribute and named-entity token tables of the HTML
// language, the lookups the markup-language schema registers for HTML and XHTML,
// and the finders over the document tree that depend on element tokens.
//
// A token is the index of its record; the tree holds an HTML name as the address
// of the record (a name holder's value), so records never move: they are
// constant tables built at compile time.
#pragma once

#include <initializer_list>
#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libwww/netdoc/tova_outline.h"

// ---- Records -------------------------------------------------------------------------------
struct THTMLElementInfo {
    TToken fToken;
    uint32_t fGroup;   // parser group, TOVA_HTELEM_GROUP_*
    uint32_t fFlag;    // TOVA_HTELEM_PARSER_*
    uint32_t fIfType;  // DOM interface type of the element's script object
};
static_assert(sizeof(THTMLElementInfo) == 24);

struct THTMLAttrInfo {
    TToken fToken;
};
static_assert(sizeof(THTMLAttrInfo) == 12);

struct THTMLEntityInfo {
    TToken fToken;
    uint32_t fCode;
    uint32_t fFlag;  // TOVA_HTMLENTITY_NOSEMICOLON
};
static_assert(sizeof(THTMLEntityInfo) == 20);

enum : uint32_t { TOVA_HTMLENTITY_NOSEMICOLON = 0x1 };

inline constexpr int32_t TOVA_HTML_ELEMENT_COUNT = 106;
inline constexpr int32_t TOVA_HTML_ATTR_COUNT = 147;
inline constexpr int32_t TOVA_HTML_ENTITY_COUNT = 260;
inline constexpr int32_t TOVA_HTML_TABLE_BUCKETS = 128;

// ---- Element flags -------------------------------------------------------------------------
enum : uint32_t {
    TOVA_HTELEM_PARSER_HEADOK = 0x1,
    TOVA_HTELEM_PARSER_CLOSEP = 0x2,
    TOVA_HTELEM_PARSER_TABLEPART = 0x4,
    TOVA_HTELEM_PARSER_TSECTION = 0x8,
    TOVA_HTELEM_PARSER_TROW = 0x10,
    TOVA_HTELEM_PARSER_TRGROUP = 0x20,
    TOVA_HTELEM_PARSER_TCELL = 0x40,
    TOVA_HTELEM_PARSER_VISUAL = 0x80,
    TOVA_HTELEM_PARSER_FRAMESET = 0x100,
    TOVA_HTELEM_PARSER_LISTSCOPE = 0x200,
    TOVA_HTELEM_PARSER_DLSCOPE = 0x400,
    TOVA_HTELEM_PARSER_FIELDSETSCOPE = 0x800,
    TOVA_HTELEM_PARSER_INSELECT = 0x1000,
    TOVA_HTELEM_PARSER_SKIPSPACE_START = 0x2000,
    TOVA_HTELEM_PARSER_SKIPSPACE_END = 0x4000,
    TOVA_HTELEM_PARSER_PARAM = 0x8000,
    TOVA_HTELEM_PARSER_SKIPNEWLINE = 0x10000,
    TOVA_HTELEM_PARSER_ANCHORSCOPE = 0x20000,
    TOVA_HTELEM_PARSER_ROOT = 0x40000,
    TOVA_HTELEM_PARSER_NOHEAD = 0x80000,
    TOVA_HTELEM_PARSER_DOCEVENTS = 0x100000,
};

// ---- Parser groups -------------------------------------------------------------------------
enum : uint32_t {
    TOVA_HTELEM_GROUP_EMPTY = 1,
    TOVA_HTELEM_GROUP_INLINE = 2,
    TOVA_HTELEM_GROUP_BLOCK = 3,
    TOVA_HTELEM_GROUP_TITLE = 4,
    TOVA_HTELEM_GROUP_SCRIPT = 5,
    TOVA_HTELEM_GROUP_STYLE = 6,
    TOVA_HTELEM_GROUP_HTML = 7,
    TOVA_HTELEM_GROUP_HEAD = 8,
    TOVA_HTELEM_GROUP_BASE = 9,
    TOVA_HTELEM_GROUP_BODY = 10,
    TOVA_HTELEM_GROUP_ANCHOR = 11,
    TOVA_HTELEM_GROUP_TABLE = 12,
    TOVA_HTELEM_GROUP_CAPTION = 13,
    TOVA_HTELEM_GROUP_COLGROUP = 14,
    TOVA_HTELEM_GROUP_COL = 15,
    TOVA_HTELEM_GROUP_TSECTION = 16,
    TOVA_HTELEM_GROUP_ROW = 17,
    TOVA_HTELEM_GROUP_CELL = 18,
    TOVA_HTELEM_GROUP_FRAMESET = 19,
    TOVA_HTELEM_GROUP_FRAME = 20,
    TOVA_HTELEM_GROUP_IFRAME = 21,
    TOVA_HTELEM_GROUP_LISTITEM = 22,
    TOVA_HTELEM_GROUP_LIST = 23,
    TOVA_HTELEM_GROUP_DEFINITION = 24,
    TOVA_HTELEM_GROUP_FORM = 25,
    TOVA_HTELEM_GROUP_INPUT = 26,
    TOVA_HTELEM_GROUP_BUTTON = 27,
    TOVA_HTELEM_GROUP_LEGEND = 28,
    TOVA_HTELEM_GROUP_OPTGROUP = 29,
    TOVA_HTELEM_GROUP_OPTION = 30,
    TOVA_HTELEM_GROUP_SELECT = 31,
    TOVA_HTELEM_GROUP_TEXTAREA = 32,
    TOVA_HTELEM_GROUP_PLAINTEXT = 33,
    TOVA_HTELEM_GROUP_XMP = 34,
    TOVA_HTELEM_GROUP_PRE = 35,
    TOVA_HTELEM_GROUP_APPLET = 36,
    TOVA_HTELEM_GROUP_MAP = 37,
    TOVA_HTELEM_GROUP_AREA = 38,
    TOVA_HTELEM_GROUP_META = 39,
    TOVA_HTELEM_GROUP_LINK = 40,
    TOVA_HTELEM_GROUP_NOEMBED = 41,
    TOVA_HTELEM_GROUP_NOFRAMES = 42,
    TOVA_HTELEM_GROUP_NOSCRIPT = 43,
    TOVA_HTELEM_GROUP_XML = 44,
    TOVA_HTELEM_GROUP_UNKNOWN = 46,
};

// ---- Element tokens ------------------------------------------------------------------------
enum : int32_t {
    TOVA_HTML_TAG_UNKNOWN = -1,
    TOVA_HTML_TAG_A = 0,
    TOVA_HTML_TAG_ABBR = 1,
    TOVA_HTML_TAG_ACRONYM = 2,
    TOVA_HTML_TAG_ADDRESS = 3,
    TOVA_HTML_TAG_APPLET = 4,
    TOVA_HTML_TAG_AREA = 5,
    TOVA_HTML_TAG_B = 6,
    TOVA_HTML_TAG_BASE = 7,
    TOVA_HTML_TAG_BASEFONT = 8,
    TOVA_HTML_TAG_BDO = 9,
    TOVA_HTML_TAG_BGSOUND = 10,
    TOVA_HTML_TAG_BIG = 11,
    TOVA_HTML_TAG_BLINK = 12,
    TOVA_HTML_TAG_BLOCKQUOTE = 13,
    TOVA_HTML_TAG_BODY = 14,
    TOVA_HTML_TAG_BR = 15,
    TOVA_HTML_TAG_BUTTON = 16,
    TOVA_HTML_TAG_CAPTION = 17,
    TOVA_HTML_TAG_X_CAPTION = 18,
    TOVA_HTML_TAG_CENTER = 19,
    TOVA_HTML_TAG_CITE = 20,
    TOVA_HTML_TAG_CODE = 21,
    TOVA_HTML_TAG_COL = 22,
    TOVA_HTML_TAG_COLGROUP = 23,
    TOVA_HTML_TAG_DD = 24,
    TOVA_HTML_TAG_DEL = 25,
    TOVA_HTML_TAG_DFN = 26,
    TOVA_HTML_TAG_DIR = 27,
    TOVA_HTML_TAG_DIV = 28,
    TOVA_HTML_TAG_DL = 29,
    TOVA_HTML_TAG_DT = 30,
    TOVA_HTML_TAG_EM = 31,
    TOVA_HTML_TAG_EMBED = 32,
    TOVA_HTML_TAG_FIELDSET = 33,
    TOVA_HTML_TAG_FONT = 34,
    TOVA_HTML_TAG_FORM = 35,
    TOVA_HTML_TAG_END_FORM = 36,
    TOVA_HTML_TAG_FRAME = 37,
    TOVA_HTML_TAG_FRAMESET = 38,
    TOVA_HTML_TAG_H1 = 39,
    TOVA_HTML_TAG_H2 = 40,
    TOVA_HTML_TAG_H3 = 41,
    TOVA_HTML_TAG_H4 = 42,
    TOVA_HTML_TAG_H5 = 43,
    TOVA_HTML_TAG_H6 = 44,
    TOVA_HTML_TAG_HEAD = 45,
    TOVA_HTML_TAG_HR = 46,
    TOVA_HTML_TAG_HTML = 47,
    TOVA_HTML_TAG_I = 48,
    TOVA_HTML_TAG_IFRAME = 49,
    TOVA_HTML_TAG_IMAGE = 50,
    TOVA_HTML_TAG_IMG = 51,
    TOVA_HTML_TAG_INPUT = 52,
    TOVA_HTML_TAG_INS = 53,
    TOVA_HTML_TAG_ISINDEX = 54,
    TOVA_HTML_TAG_KBD = 55,
    TOVA_HTML_TAG_LABEL = 56,
    TOVA_HTML_TAG_LEGEND = 57,
    TOVA_HTML_TAG_LI = 58,
    TOVA_HTML_TAG_LINK = 59,
    TOVA_HTML_TAG_MAP = 60,
    TOVA_HTML_TAG_MARQUEE = 61,
    TOVA_HTML_TAG_MENU = 62,
    TOVA_HTML_TAG_META = 63,
    TOVA_HTML_TAG_NOBR = 64,
    TOVA_HTML_TAG_NOEMBED = 65,
    TOVA_HTML_TAG_NOFRAMES = 66,
    TOVA_HTML_TAG_NOSCRIPT = 67,
    TOVA_HTML_TAG_OBJECT = 68,
    TOVA_HTML_TAG_OL = 69,
    TOVA_HTML_TAG_OPTGROUP = 70,
    TOVA_HTML_TAG_OPTION = 71,
    TOVA_HTML_TAG_P = 72,
    TOVA_HTML_TAG_PARAM = 73,
    TOVA_HTML_TAG_PLAINTEXT = 74,
    TOVA_HTML_TAG_PRE = 75,
    TOVA_HTML_TAG_Q = 76,
    TOVA_HTML_TAG_S = 77,
    TOVA_HTML_TAG_SAMP = 78,
    TOVA_HTML_TAG_SCRIPT = 79,
    TOVA_HTML_TAG_SELECT = 80,
    TOVA_HTML_TAG_SMALL = 81,
    TOVA_HTML_TAG_SPAN = 82,
    TOVA_HTML_TAG_STRIKE = 83,
    TOVA_HTML_TAG_STRONG = 84,
    TOVA_HTML_TAG_STYLE = 85,
    TOVA_HTML_TAG_SUB = 86,
    TOVA_HTML_TAG_SUP = 87,
    TOVA_HTML_TAG_TABLE = 88,
    TOVA_HTML_TAG_TBODY = 89,
    TOVA_HTML_TAG_TD = 90,
    TOVA_HTML_TAG_X_TD = 91,
    TOVA_HTML_TAG_TEXTAREA = 92,
    TOVA_HTML_TAG_TFOOT = 93,
    TOVA_HTML_TAG_TH = 94,
    TOVA_HTML_TAG_THEAD = 95,
    TOVA_HTML_TAG_TITLE = 96,
    TOVA_HTML_TAG_TR = 97,
    TOVA_HTML_TAG_X_TR = 98,
    TOVA_HTML_TAG_TT = 99,
    TOVA_HTML_TAG_U = 100,
    TOVA_HTML_TAG_UL = 101,
    TOVA_HTML_TAG_VAR = 102,
    TOVA_HTML_TAG_WBR = 103,
    TOVA_HTML_TAG_XML = 104,
    TOVA_HTML_TAG_XMP = 105,
    // Tokens outside the table, used by other parsers.
    TOVA_HTML_TAG_REMOVED = 107,
    TOVA_HTML_TAG_IGNORED = 108,
    TOVA_HTML_TAG_VIEWER_ROOT = 109,
    TOVA_HTML_TAG_VIEWER_SYSTEM = 110,
    TOVA_HTML_TAG_VIEWER_USER = 111,
};

// ---- Attribute tokens ----------------------------------------------------------------------
enum : int32_t {
    TOVA_HTML_ATTR_UNKNOWN = -1,
    TOVA_HTML_ATTR_ABBR = 0,
    TOVA_HTML_ATTR_ACCEPT_CHARSET = 1,
    TOVA_HTML_ATTR_ACCEPT = 2,
    TOVA_HTML_ATTR_ACCESSKEY = 3,
    TOVA_HTML_ATTR_ACTION = 4,
    TOVA_HTML_ATTR_ALIGN = 5,
    TOVA_HTML_ATTR_ALINK = 6,
    TOVA_HTML_ATTR_ALT = 7,
    TOVA_HTML_ATTR_ARCHIVE = 8,
    TOVA_HTML_ATTR_AXIS = 9,
    TOVA_HTML_ATTR_BACKGROUND = 10,
    TOVA_HTML_ATTR_BALANCE = 11,
    TOVA_HTML_ATTR_BGCOLOR = 12,
    TOVA_HTML_ATTR_BGPROPERTIES = 13,
    TOVA_HTML_ATTR_BORDER = 14,
    TOVA_HTML_ATTR_BORDERCOLOR = 15,
    TOVA_HTML_ATTR_BOTTOMMARGIN = 16,
    TOVA_HTML_ATTR_CELLPADDING = 17,
    TOVA_HTML_ATTR_CELLSPACING = 18,
    TOVA_HTML_ATTR_CHAR = 19,
    TOVA_HTML_ATTR_CHAROFF = 20,
    TOVA_HTML_ATTR_CHARSET = 21,
    TOVA_HTML_ATTR_CHECKED = 22,
    TOVA_HTML_ATTR_CITE = 23,
    TOVA_HTML_ATTR_CLASS = 24,
    TOVA_HTML_ATTR_CLASSID = 25,
    TOVA_HTML_ATTR_CLEAR = 26,
    TOVA_HTML_ATTR_CODE = 27,
    TOVA_HTML_ATTR_CODEBASE = 28,
    TOVA_HTML_ATTR_CODETYPE = 29,
    TOVA_HTML_ATTR_COLOR = 30,
    TOVA_HTML_ATTR_COLS = 31,
    TOVA_HTML_ATTR_COLSPAN = 32,
    TOVA_HTML_ATTR_COMPACT = 33,
    TOVA_HTML_ATTR_CONTENT = 34,
    TOVA_HTML_ATTR_COORDS = 35,
    TOVA_HTML_ATTR_DATA = 36,
    TOVA_HTML_ATTR_DATETIME = 37,
    TOVA_HTML_ATTR_DECLARE = 38,
    TOVA_HTML_ATTR_DEFER = 39,
    TOVA_HTML_ATTR_DIR = 40,
    TOVA_HTML_ATTR_DISABLED = 41,
    TOVA_HTML_ATTR_ENCTYPE = 42,
    TOVA_HTML_ATTR_FACE = 43,
    TOVA_HTML_ATTR_FOR = 44,
    TOVA_HTML_ATTR_FRAME = 45,
    TOVA_HTML_ATTR_FRAMEBORDER = 46,
    TOVA_HTML_ATTR_HEADERS = 47,
    TOVA_HTML_ATTR_HEIGHT = 48,
    TOVA_HTML_ATTR_HIDDEN = 49,
    TOVA_HTML_ATTR_HREF = 50,
    TOVA_HTML_ATTR_HREFLANG = 51,
    TOVA_HTML_ATTR_HSPACE = 52,
    TOVA_HTML_ATTR_HTTP_EQUIV = 53,
    TOVA_HTML_ATTR_ID = 54,
    TOVA_HTML_ATTR_ISMAP = 55,
    TOVA_HTML_ATTR_LABEL = 56,
    TOVA_HTML_ATTR_LANG = 57,
    TOVA_HTML_ATTR_LANGUAGE = 58,
    TOVA_HTML_ATTR_LEFTMARGIN = 59,
    TOVA_HTML_ATTR_LINK = 60,
    TOVA_HTML_ATTR_LONGDESC = 61,
    TOVA_HTML_ATTR_LOWSRC = 62,
    TOVA_HTML_ATTR_MARGINHEIGHT = 63,
    TOVA_HTML_ATTR_MARGINWIDTH = 64,
    TOVA_HTML_ATTR_MAXLENGTH = 65,
    TOVA_HTML_ATTR_MEDIA = 66,
    TOVA_HTML_ATTR_METHOD = 67,
    TOVA_HTML_ATTR_MULTIPLE = 68,
    TOVA_HTML_ATTR_NAME = 69,
    TOVA_HTML_ATTR_NOHREF = 70,
    TOVA_HTML_ATTR_NORESIZE = 71,
    TOVA_HTML_ATTR_NOSHADE = 72,
    TOVA_HTML_ATTR_NOWRAP = 73,
    TOVA_HTML_ATTR_OBJECT = 74,
    TOVA_HTML_ATTR_ONABORT = 75,
    TOVA_HTML_ATTR_ONBLUR = 76,
    TOVA_HTML_ATTR_ONCHANGE = 77,
    TOVA_HTML_ATTR_ONCLICK = 78,
    TOVA_HTML_ATTR_ONCONTEXTMENU = 79,
    TOVA_HTML_ATTR_ONDBLCLICK = 80,
    TOVA_HTML_ATTR_ONERROR = 81,
    TOVA_HTML_ATTR_ONFOCUS = 82,
    TOVA_HTML_ATTR_ONKEYDOWN = 83,
    TOVA_HTML_ATTR_ONKEYPRESS = 84,
    TOVA_HTML_ATTR_ONKEYUP = 85,
    TOVA_HTML_ATTR_ONLOAD = 86,
    TOVA_HTML_ATTR_ONMOUSEDOWN = 87,
    TOVA_HTML_ATTR_ONMOUSEMOVE = 88,
    TOVA_HTML_ATTR_ONMOUSEOUT = 89,
    TOVA_HTML_ATTR_ONMOUSEOVER = 90,
    TOVA_HTML_ATTR_ONMOUSEUP = 91,
    TOVA_HTML_ATTR_ONMOUSEWHEEL = 92,
    TOVA_HTML_ATTR_ONRESET = 93,
    TOVA_HTML_ATTR_ONSELECT = 94,
    TOVA_HTML_ATTR_ONSUBMIT = 95,
    TOVA_HTML_ATTR_ONUNLOAD = 96,
    TOVA_HTML_ATTR_PROFILE = 97,
    TOVA_HTML_ATTR_PROMPT = 98,
    TOVA_HTML_ATTR_READONLY = 99,
    TOVA_HTML_ATTR_REL = 100,
    TOVA_HTML_ATTR_REV = 101,
    TOVA_HTML_ATTR_RIGHTMARGIN = 102,
    TOVA_HTML_ATTR_ROWS = 103,
    TOVA_HTML_ATTR_ROWSPAN = 104,
    TOVA_HTML_ATTR_RULES = 105,
    TOVA_HTML_ATTR_SCHEME = 106,
    TOVA_HTML_ATTR_SCOPE = 107,
    TOVA_HTML_ATTR_SCROLL = 108,
    TOVA_HTML_ATTR_SCROLLING = 109,
    TOVA_HTML_ATTR_SELECTED = 110,
    TOVA_HTML_ATTR_SHAPE = 111,
    TOVA_HTML_ATTR_SIZE = 112,
    TOVA_HTML_ATTR_SPAN = 113,
    TOVA_HTML_ATTR_SRC = 114,
    TOVA_HTML_ATTR_STANDBY = 115,
    TOVA_HTML_ATTR_START = 116,
    TOVA_HTML_ATTR_STYLE = 117,
    TOVA_HTML_ATTR_SUMMARY = 118,
    TOVA_HTML_ATTR_TABBABLE = 119,
    TOVA_HTML_ATTR_TABINDEX = 120,
    TOVA_HTML_ATTR_TARGET = 121,
    TOVA_HTML_ATTR_TEXT = 122,
    TOVA_HTML_ATTR_TITLE = 123,
    TOVA_HTML_ATTR_TOPMARGIN = 124,
    TOVA_HTML_ATTR_TYPE = 125,
    TOVA_HTML_ATTR_USEMAP = 126,
    TOVA_HTML_ATTR_VALIGN = 127,
    TOVA_HTML_ATTR_VALUE = 128,
    TOVA_HTML_ATTR_VALUETYPE = 129,
    TOVA_HTML_ATTR_VERSION = 130,
    TOVA_HTML_ATTR_VLINK = 131,
    TOVA_HTML_ATTR_VOLUME = 132,
    TOVA_HTML_ATTR_VSPACE = 133,
    TOVA_HTML_ATTR_WIDTH = 134,
    TOVA_HTML_ATTR_WRAP = 135,
    TOVA_HTML_ATTR_BEHAVIOR = 136,
    TOVA_HTML_ATTR_DIRECTION = 137,
    TOVA_HTML_ATTR_LOOP = 138,
    TOVA_HTML_ATTR_SCROLLAMOUNT = 139,
    TOVA_HTML_ATTR_SCROLLDELAY = 140,
    TOVA_HTML_ATTR_XMLNS = 141,
    TOVA_HTML_ATTR_JAD = 142,
    TOVA_HTML_ATTR_DATASRC = 143,
    TOVA_HTML_ATTR_DATAFLD = 144,
    TOVA_HTML_ATTR_DATAFORMATAS = 145,
    TOVA_HTML_ATTR_DATAPAGESIZE = 146,
    TOVA_HTML_ATTR_VWR_CONTENT_IDX = 148,  // the viewer-content parser's own
    TOVA_HTML_ATTR_DIALECT_FIRST = 149,    // 149 to 166: the operator dialect's attributes
    TOVA_HTML_ATTR_DIALECT_LAST = 166,
};

// Attribute kind bits of the tree's indexes and of the parser.
enum : uint32_t {
    TOVA_HTML_ATTRKIND_ID = 1,
    TOVA_HTML_ATTRKIND_NAME = 2,
    TOVA_HTML_ATTRKIND_CLASS = 4,
    TOVA_HTML_ATTRKIND_STYLE = 8,
    TOVA_HTML_ATTRKIND_LANG = 16,
    TOVA_HTML_ATTRKIND_TITLE = 32,
};

// Attribute value kinds for matching values.
enum : int32_t {
    TOVA_HTML_VALUE_TEXT = 0,     // compared exactly
    TOVA_HTML_VALUE_KEYWORD = 1,  // compared ignoring ASCII case
    TOVA_HTML_VALUE_IDREF = 2,    // names of ids or classes
};

// ---- Lookups -------------------------------------------------------------------------------
// By name (ignoring ASCII case), or with a nil name by token (`length` is the
// token): nil for an unknown name or a token outside the table.
const THTMLElementInfo* HTMLElement_Find(const char* name, int32_t length);
const THTMLAttrInfo* HTMLAttribute_Find(const char* name, int32_t length);
// The same, never nil: the shared unknown record stands for what is not found.
const THTMLElementInfo* HTMLElementInfo_GetAny(const char* name, int32_t length);
const THTMLAttrInfo* HTMLAttrInfo_GetAny(const char* name, int32_t length);
const THTMLElementInfo* HTMLElementInfo_Unknown();
const THTMLAttrInfo* HTMLAttrInfo_Unknown();
// The records of the tokens outside the tables (elements 107 to 111, attribute
// 148), for parsers that name items with them; nil for other tokens.
const THTMLElementInfo* HTMLElementInfo_Special(int32_t token);
const THTMLAttrInfo* HTMLAttrInfo_Special(int32_t token);
// True when the address is one of this module's element (attribute) records:
// only those may be read as such from a name holder.
tova_bool HTMLElementInfo_IsRecord(const void* record);
// The element table's record at the address, nil when it is not one.
const THTMLElementInfo* HTMLElementInfo_TableRecord(const void* record);
tova_bool HTMLAttrInfo_IsRecord(const void* record);

// The record of an entity name, compared exactly or ignoring ASCII case; with a
// nil name `length` is the token.
const THTMLEntityInfo* HTMLEntity_Find(const char* name, int32_t length, tova_bool exact);
// The named-reference lookup of HTML text: the code point of a name found
// exactly when a ';' followed it or the record may be used without one; false
// for numeric references (a leading '#') and every other name.
tova_bool HTMLEntity_Lookup(const char* name, int32_t length, tova_bool terminated, uint32_t* out_code);

// The table name of a token, with the names of the special tokens; false (and
// ">UNKNOWN<") for other tokens.
tova_bool HTMLElement_TokenName(int32_t token, const char** out_text, int32_t* out_length);
tova_bool HTMLAttr_TokenName(int32_t token, const char** out_text, int32_t* out_length);

// Kinds of an attribute token (TOVA_HTML_ATTRKIND_*), 0 for others.
uint32_t HTMLAttr_Kind(int32_t attr_token);
// The value kind of an attribute token on an element token (TOVA_HTML_VALUE_*).
int32_t HTMLAttr_ValueKind(int32_t element_token, int32_t attr_token);

// Whether a change of the attribute (by token, -1 for one outside the HTML
// table) matters to an element of the token when a script makes it: the page
// maker applies such a change, and refuses the others on the elements whose
// live objects they would have to remake.
tova_bool TOutlineItem_IsHTMLAttrRelevant(int32_t element_token, int32_t attr_token);

// ---- Names in the tree ---------------------------------------------------------------------
// The record of an element item's name when it is an HTML token; for other items
// and names held as text, the unknown record and the name ">UNKNOWN<". The name
// output (both may be nil) is the table's name.
const THTMLElementInfo* TOutlineItem_GetHTMLElementInfo(const TOutlineItem* item, const char** out_name,
                                                        int32_t* out_length);
const THTMLAttrInfo* TOutlineAttr_GetHTMLAttrInfo(const TOutlineAttr* entry);
// The element token of an element item (located or by pix), -1 when it has none.
int32_t TOutlineItem_HTMLToken(const TOutlineItem* item);
// The record HTMLElement_Find gives for an element item's token: nil for a
// token outside the table, the unknown record for a name outside it.
const THTMLElementInfo* TOutlineItem_HTMLRecord(const TOutlineItem* item);
int32_t TPageOutline_HTMLToken(TPageOutline* self, tova_pix item);
// Marks the token of an element item just named (none for other items) as
// one the tree has held; every place that names an element calls it.
void TPageOutline_NoteHTMLName(TPageOutline* self, const TOutlineItem* item);
// False only when no element of the tree was ever named by any of the
// tokens, so no ancestor of any item can be one of them.
tova_bool TPageOutline_MayHoldHTML(TPageOutline* self, std::initializer_list<int32_t> tokens);

// The HTML information record of the tree's schema.
const TxxMLInfo* TPageOutline_HTMLInfo(TPageOutline* self);
// A new unchained element item of an element record: the implicit variant when
// `offset` is -1 (an element the parser implied), the implicit leaf for the
// form end marker, else the normal variant; `offset` becomes its serial. The
// unknown record with a name makes an element whose name is held as text.
// Nil when memory runs out.
tova_pix TPageOutline_NewHTMLElement(TPageOutline* self, const THTMLElementInfo* element, const char* name,
                                     int32_t name_length, tova_pix attrs, int32_t offset);
// Appends an attribute of a record (the unknown record with a name keeps the name
// as text) with the kind bits of its token; false when memory runs out.
tova_bool TOutlineAttrBuilder_AddHTML(TOutlineAttrBuilder* builder, const THTMLAttrInfo* attr, const char* name,
                                      int32_t name_length, const char* value, int32_t length);

// ---- Finders -------------------------------------------------------------------------------
tova_pix TPageOutline_HTMLElement(TPageOutline* self);
tova_pix TPageOutline_HeadElement(TPageOutline* self);
tova_pix TPageOutline_AfterHeadItem(TPageOutline* self);
tova_pix TPageOutline_BodyElement(TPageOutline* self);
// The nearest form before the item within its top-level subtree; nil at a form end marker.
tova_pix TPageOutline_PrevElementOfType(TPageOutline* self, tova_pix item);
// The end marker of a form among the script-readable items after it; nil at another form.
tova_pix TPageOutline_FormEndMarker(TPageOutline* self, tova_pix form);
// Where nodes appended to a parent go: into the parent, before the items that
// must stay last in it (a form's own end marker); nil reference item: at its end.
void TPageOutline_AppendPlace(TPageOutline* self, tova_pix parent, tova_pix* out_parent, tova_pix* out_before);
// The range a form covers: for a form with an end marker the marker's parent and
// the marker, else the item's parent and the item itself.
void TPageOutline_FormRange(TPageOutline* self, tova_pix item, tova_pix* out_parent, tova_pix* out_last);
// The last form control (button, input, select, textarea) that belongs to a form:
// the last one before its end marker, or without a marker its last descendant
// control; nil when there is none.
tova_pix TPageOutline_FormLastControl(TPageOutline* self, tova_pix form);
tova_bool HTMLElement_IsControl(int32_t token);
// Whether the parser keeps the element empty (written without an end tag):
// area, base, basefont, bgsound, br, col, embed, frame, hr, image, img,
// input, isindex, link, meta, param, wbr.
tova_bool HTMLElement_HoldsNoContent(int32_t token);

// ---- Schema --------------------------------------------------------------------------------
// Registers the HTML (key and id 0, flags 9) and XHTML (key and id 1, flags 8)
// entries and information records with this module's lookups (a key already
// registered is replaced); false when no slot is left.
tova_bool HTMLSchema_Register(TxxMLSchema* schema);
// The information procedures, for languages that borrow the HTML names.
const void* HTMLInfo_ElementInfo(const TxxMLInfo* info, TxxMLNameValue value);
tova_bool HTMLInfo_ElementText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text,
                               int32_t* out_length);
void HTMLInfo_Release(const TxxMLInfo* info, TxxMLNameValue value);
const void* HTMLInfo_AttrInfo(const TxxMLInfo* info, TxxMLNameValue value);
tova_bool HTMLInfo_AttrText(const TxxMLInfo* info, TxxMLNameValue value, const char** out_text, int32_t* out_length);
uint32_t HTMLInfo_AttrCategory(const TxxMLInfo* elem_info, TxxMLNameValue elem_value, const TxxMLInfo* attr_info,
                               TxxMLNameValue attr_value, int32_t* out_extra);
int32_t HTMLInfo_AttrValueKind(const TxxMLInfo* elem_info, TxxMLNameValue elem_value, const TxxMLInfo* attr_info,
                               TxxMLNameValue attr_value, const char* text, int32_t length);
const void* HTMLSchema_ElementLookup(const char* name, int32_t length);
const void* HTMLSchema_AttrLookup(void* context, int32_t kind, const char* name, int32_t length);
tova_bool HTMLSchema_IsXHTMLNamespace(const char* uri, int32_t length);
// The HTML and XHTML entries' namespaced-attribute procedure: the entry of the
// attribute's namespace is asked first, then the HTML attribute table.
int32_t HTMLSchema_NamespacedAttr(const TxxMLSchemaEntry* elem_entry, const char* elem_ns, int32_t elem_ns_length,
                                  const char* elem_name, int32_t elem_length, const TxxMLSchemaEntry* attr_entry,
                                  const char* ns, int32_t ns_length, const char* name, int32_t length,
                                  const TxxMLSchemaEntry** out_entry, const void** out_token);
