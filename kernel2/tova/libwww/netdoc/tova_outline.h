// The document tree: the parsed form of one page, items in a tree plus one
// growing text buffer that holds every text run and every attribute value.
//
// Items refer to the buffer by offset and length, so it may move between
// calls; it only ever grows at its end until the parser trims it once. White
// space is settled when text is stored: collapsed text never holds two
// white-space bytes in a row, preformatted text keeps its white space with
// tabs expanded, attribute values keep everything but the line-break forms.
//
// Every element and attribute name is qualified by one of ten constant
// markup-language records; the language says whether its names are entries
// of a built-in name table or fixed strings of their text.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/token/tova_token.h"

namespace tova2 {

// ---- Markup languages ------------------------------------------------------------------
enum : uint32_t {
    TOVA_XXML_LANG_NOCASE = 0x1,  // names compare without regard to ASCII case
    TOVA_XXML_LANG_TEXT = 0x2,    // names are fixed strings of their text
    TOVA_XXML_LANG_TABLE = 0x8,   // names are entries of a built-in name table
};

struct TXXMLLanguage {
    const char* fName;
    uint32_t fFlags;
};

// In their fixed order: unknown, anonymous (every name no table knows), HTML,
// XHTML, WML, SMIL, SVG, VXML, XML events, XHTML with voice.
inline constexpr int32_t TOVA_XXML_LANGUAGE_COUNT = 10;
extern const TXXMLLanguage cTova_XXMLLanguages[TOVA_XXML_LANGUAGE_COUNT];
inline const TXXMLLanguage* const cTova_LangUnknown = &cTova_XXMLLanguages[0];
inline const TXXMLLanguage* const cTova_LangAnonymous = &cTova_XXMLLanguages[1];
inline const TXXMLLanguage* const cTova_LangHTML = &cTova_XXMLLanguages[2];
inline const TXXMLLanguage* const cTova_LangXHTML = &cTova_XXMLLanguages[3];

// The shared entry of attribute names no table knows (">UNKNOWN<", token id
// -1); the element one is the element table's (cTova_UnknownElement).
extern const TToken cTova_UnknownAttrEntry;

// ---- Attribute names -------------------------------------------------------------------
// The language, then the table entry (table languages) or the fixed string
// (text languages); a name whose second word is nil is empty.
struct TAttrName {
    const TXXMLLanguage* fLanguage;
    uintptr_t fWord;
};

tova_bool TAttrName_InitKnown(TAttrName* name, const TXXMLLanguage* language, const TToken* entry);
tova_bool TAttrName_InitText(TAttrName* name, const TXXMLLanguage* language, const char* text, int32_t length);
tova_bool TAttrName_Copy(TAttrName* dst, const TAttrName* src);
void TAttrName_Tidy(TAttrName* name);
tova_bool TAttrName_IsSet(const TAttrName* name);
tova_bool TAttrName_IsText(const TAttrName* name);
const TToken* TAttrName_Entry(const TAttrName* name);  // nil for a text name
TFixedString TAttrName_Text(const TAttrName* name);     // nil for a table name
// The text stays readable until TAttrName_UnlockText.
tova_bool TAttrName_LockText(const TAttrName* name, const char** out_text, int32_t* out_length);
void TAttrName_UnlockText(const TAttrName* name);
// With a text: by text within one language or the anonymous one; without a
// text (nil): a table entry of exactly `language` with that token id.
tova_bool TAttrName_Matches(const TAttrName* name, const char* text, int32_t length, int32_t token,
                            const TXXMLLanguage* language);
tova_bool TAttrName_Equals(const TAttrName* a, const TAttrName* b);

// ---- Items -----------------------------------------------------------------------------
enum : int32_t {
    TOVA_OUTLINE_TYPEID_ROOT = 0,
    TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT = 1,
    TOVA_OUTLINE_TYPEID_ELEMENT = 2,
    TOVA_OUTLINE_TYPEID_TEXT = 3,
};
// Variants of a text item.
enum : int32_t {
    TOVA_OUTLINE_TEXT_PLAIN = 0,
    TOVA_OUTLINE_TEXT_LITERAL = 1,  // from a character reference, kept as it is when texts are collected
    TOVA_OUTLINE_TEXT_SOFT_HYPHEN = 2,
};

struct TOutlineItemType {
    int32_t fID;
    int32_t fVariant;
};

struct TOutlineItem {
    const TOutlineItemType* fType;
};
struct TOutlineElement {
    const TOutlineItemType* fType;
    TAttrName fName;
    tova_pix fAttrList;       // nil without attributes
    int32_t fPosition;        // source position of the start tag, -1 unknown
    tova_pix fEditorElement;  // the element's box, written by the page maker's layout pass
    tova_pix fStyleResult;    // the cascade's lookup result once asked for, nil before
};
struct TOutlineText {
    const TOutlineItemType* fType;
    int32_t fOffset;
    int32_t fLength;
};

// Base sizes the item-size procedure is asked about.
inline constexpr int32_t TOVA_OUTLINE_ROOT_SIZE = int32_t(sizeof(TOutlineItem));
inline constexpr int32_t TOVA_OUTLINE_ELEMENT_SIZE = int32_t(sizeof(TOutlineElement));
inline constexpr int32_t TOVA_OUTLINE_TEXT_SIZE = int32_t(sizeof(TOutlineText));

// ---- Attribute lists -------------------------------------------------------------------
struct TAttrEntry {
    TAttrName fName;  // empty: a removed attribute, which keeps its slot
    int32_t fOffset;  // of the value in the text buffer, -1 written without a value
    int32_t fLength;
};
struct TAttrListData {
    int32_t fCount;
    int32_t fRoom;  // entries the item has space for
    TAttrEntry fEntries[1];
};
inline constexpr int32_t TAttrList_Size(int32_t n)
{
    return int32_t(offsetof(TAttrListData, fEntries)) + n * int32_t(sizeof(TAttrEntry));
}

// ---- The tree --------------------------------------------------------------------------
// Kind (0 root, 2 element, 3 text), name (elements) and base size in, the
// size to allocate out: the owner may keep its own data behind the fields.
using TOutlineItemSizeProc = int32_t (*)(int32_t kind, const TAttrName* name, int32_t base);

enum : uint32_t {
    TOVA_OUTLINE_DOCTREEREADY = 0x1,  // the head part is complete
    TOVA_OUTLINE_BODY_MERGED = 0x8,   // a repeated body start tag was merged into the body
    TOVA_OUTLINE_TEXT_NAMES = 0x10,   // some name is a fixed string, released at tear-down
};

inline constexpr int32_t TOVA_OUTLINE_TEXT_STEP = 4096;

struct TPageOutline {
    TTree fTree;
    const int32_t* fTabWidth;  // the owner's columns between tab stops; nil: 8
    TOutlineItemSizeProc fItemSize;
    uint32_t fFlag;
    int32_t fWrite;
    tova_vhandle fText;
    int32_t fConsumed;  // content bytes parsers consumed, the base of tag positions
    int32_t fUsed;      // of fText
    int32_t fCharSet;          // used to decode the content, -1 until ready
    int32_t fDeclaredCharSet;  // -1 until ready
    tova_pix fReadable;        // the item last opened, added or closed by a parser
    int32_t fReadableOpen;     // 1 opened or added, 0 closed
};

tova_bool TPageOutline_Setup(TPageOutline* outline, TOutlineItemSizeProc item_size);
void TPageOutline_Teardown(TPageOutline* outline);
tova_bool TPageOutline_Restart(TPageOutline* outline);
tova_pix TPageOutline_MakeRoot(TPageOutline* outline);
tova_pix TPageOutline_RootForWriting(TPageOutline* outline, int32_t value);
void TPageOutline_FitText(TPageOutline* outline);

// The buffer's bytes (locked until TPageOutline_UnlockText).
const char* TPageOutline_LockText(TPageOutline* outline);
void TPageOutline_UnlockText(TPageOutline* outline);

// Appends in one of three modes: convert 0 collapses white space; convert 1
// with expand 1 is preformatted (line breaks to LF, TABs to the next stop
// unless `tab_flag`); convert 1 with expand 0 normalises line breaks only.
// Outputs may be nil. 0 only when the buffer cannot grow.
tova_bool TPageOutline_StoreText(TPageOutline* outline, const char* text, int32_t length, tova_bool convert,
                                 tova_bool tab_flag, tova_bool expand, int32_t* out_offset, int32_t* out_length);
tova_bool TPageOutline_CopyPreformatted(TPageOutline* outline, const char* text, int32_t length, tova_bool tab_flag,
                                        int32_t* out_offset, int32_t* out_length);

// Unlinked text items, nil on failure (the buffer's space given back).
tova_pix TPageOutline_MakeText(TPageOutline* outline, const char* text, int32_t length, tova_bool preformatted,
                               tova_bool tab_flag);
tova_pix TPageOutline_MakeLiteral(TPageOutline* outline, const char* text, int32_t length);
tova_pix TPageOutline_MakeSoftHyphen(TPageOutline* outline);
tova_pix TPageOutline_MakeTextItem(TPageOutline* outline, int32_t offset, int32_t length);
tova_pix TPageOutline_MakeLiteralItem(TPageOutline* outline, int32_t offset, int32_t length);
tova_pix TPageOutline_MakeSoftHyphenItem(TPageOutline* outline, int32_t offset, int32_t length);
// The same chained as the last child of `parent`.
tova_pix TPageOutline_AddText(TPageOutline* outline, tova_pix parent, const char* text, int32_t length,
                              tova_bool preformatted, tova_bool tab_flag);
tova_pix TPageOutline_AddLiteral(TPageOutline* outline, tova_pix parent, const char* text, int32_t length);
tova_pix TPageOutline_AddSoftHyphen(TPageOutline* outline, tova_pix parent);

void TPageOutline_JoinTexts(TPageOutline* outline, tova_pix item);
enum : int32_t {
    TOVA_OUTLINE_COLLECT_TRIM = 0x1,      // drop leading and trailing white space of the run
    TOVA_OUTLINE_COLLECT_COLLAPSE = 0x2,  // collapse white space of plain texts
};
// One plain text of a run: with TRIM, leading white space goes while the
// string is empty and trailing white space from the run's `last` text; with
// COLLAPSE white-space runs become one space. 0 when memory runs out.
tova_bool TPageOutline_AppendTrimmed(TString string, TStringEditor* editor, const char* text, int32_t length,
                                     int32_t flags, tova_bool last);
// The first run of text children as a new string: TOVA_E_OK, TOVA_E_NOTFOUND
// without a text child, TOVA_E_NOMEM.
int32_t TPageOutline_CollectText(TPageOutline* outline, tova_pix item, TString* out_string, int32_t flags);

tova_pix TPageOutline_MakeElement(TPageOutline* outline, const TAttrName* name, tova_pix attr_list,
                                  int32_t position);
int32_t TPageOutline_KindOf(TPageOutline* outline, tova_pix item);
tova_pix TPageOutline_AttrListOf(TPageOutline* outline, tova_pix item);
// The first element after `start` in its subtree (ancestors 0) or among its
// ancestors below the root (ancestors 1) whose name matches.
tova_bool TPageOutline_FindElementNamed(TPageOutline* outline, tova_pix start, const char* text, int32_t length,
                                        int32_t token, const TXXMLLanguage* language, tova_pix* out_item,
                                        tova_bool ancestors);

// ---- Attribute lists -------------------------------------------------------------------
inline constexpr int32_t TOVA_ATTRLIST_MAX = (TOVA_VARBAG_MAX_HOLDER - int32_t(sizeof(TTreeLinks)) -
                                              int32_t(offsetof(TAttrListData, fEntries))) /
                                             int32_t(sizeof(TAttrEntry));

tova_pix TAttrList_New(TPageOutline* outline, int32_t n);
int32_t TAttrList_Count(TPageOutline* outline, tova_pix list);
// `index` >= 0 replaces that entry's value, < 0 appends. With `raw` the value
// is an offset and length already in the buffer; a nil value has none.
tova_bool TAttrList_SetAt(tova_pix list, TPageOutline* outline, const TAttrName* name, const char* value,
                          int32_t length, tova_bool raw, int32_t index);
int32_t TAttrList_IndexOf(TPageOutline* outline, tova_pix list, const char* text, int32_t length, int32_t token,
                          const TXXMLLanguage* language);
tova_bool TAttrList_Find(TPageOutline* outline, tova_pix list, const char* text, int32_t length, int32_t token,
                         const TXXMLLanguage* language, int32_t* out_offset, int32_t* out_length);
void TAttrList_Remove(TPageOutline* outline, tova_pix list, const char* text, int32_t length, int32_t token,
                      const TXXMLLanguage* language);
void TAttrList_Tidy(TPageOutline* outline, tova_pix list);
// name = "value" pairs, each followed by a space; nil on failure.
TString TAttrList_ToText(tova_pix list, TPageOutline* outline);

tova_bool TOutlineItem_FindAttr(TPageOutline* outline, tova_pix item, const char* text, int32_t length,
                                int32_t token, const TXXMLLanguage* language, int32_t* out_offset,
                                int32_t* out_length);
tova_bool TOutlineItem_SetAttr(TPageOutline* outline, tova_pix item, const TAttrName* name, const char* value,
                               int32_t length, tova_bool raw);
tova_bool TOutlineItem_MergeAttrs(TPageOutline* outline, tova_pix item, tova_pix new_list);
TString TOutlineItem_AttrText(TPageOutline* outline, tova_pix list);
void TOutlineItem_TidyNames(TOutlineItem* item, TPageOutline* outline);

struct TAttrListReader {
    int32_t fIndex;
    TAttrName fName;
    const char* fValue;
    int32_t fLength;
    TAttrListData* fList;
    const char* fText;
    tova_pix fListPix;
    TPageOutline* fOutline;
};
tova_bool TAttrListReader_Begin(TAttrListReader* reader, TPageOutline* outline, tova_pix list);
// 0 after the last entry; a value written without one is nil with length 0.
tova_bool TAttrListReader_Next(TAttrListReader* reader, const TAttrName** out_name, const char** out_value,
                               int32_t* out_length);
void TAttrListReader_End(TAttrListReader* reader);

// ---- Outline node lists ----------------------------------------------------------------
struct TOutlineNodeList {
    int32_t fCount;
    tova_pix fHead;
    TPageOutline* fOutline;
};
TOutlineNodeList* TOutlineNodeList_New(TPageOutline* outline);
tova_bool TOutlineNodeList_Init(TOutlineNodeList* list, TPageOutline* outline);
tova_bool TOutlineNodeList_Append(TOutlineNodeList* list, tova_pix item);
tova_pix TOutlineNodeList_NthNode(TOutlineNodeList* list, int32_t n);
void TOutlineNodeList_Clear(TOutlineNodeList* list);
void TOutlineNodeList_Delete(TOutlineNodeList* list);

// ---- Markup-language schema registry ---------------------------------------------------
// Element lookup: a name, or a nil text and a token id. Attribute lookup:
// user word, element token, name. Detection: a namespace name.
using TXXMLElementLookup = const TToken* (*)(const char* text, int32_t length);
using TXXMLAttrLookup = const TToken* (*)(void* user, int32_t element, const char* text, int32_t length);
using TXXMLDetect = tova_bool (*)(const char* text, int32_t length);

struct TXXMLSchemaEntry {
    const TXXMLLanguage* fLanguage;
    TXXMLElementLookup fElementLookup;
    TXXMLAttrLookup fAttrLookup;
    TXXMLDetect fDetect;
    TXXMLDetect fWord;  // asked by find mode 2 when set
};

inline constexpr int32_t TOVA_XXMLSCHEMA_SLOTS = 32;
struct TXXMLSchema {
    TXXMLSchemaEntry fDefault;
    int32_t fCount;
    TXXMLSchemaEntry fSlots[TOVA_XXMLSCHEMA_SLOTS];
};

enum : int32_t {
    TOVA_XXMLSCHEMA_FIND_LANGUAGE = 0,
    TOVA_XXMLSCHEMA_FIND_DETECT = 1,
    TOVA_XXMLSCHEMA_FIND_WORD = 2,
    TOVA_XXMLSCHEMA_FIND_EMPTY = 3,
    TOVA_XXMLSCHEMA_FIND_ELEMENT = 4,
    TOVA_XXMLSCHEMA_FIND_ATTR = 5,
};

void TXXMLSchema_Init(TXXMLSchema* schema);
void TXXMLSchema_InitEntry(TXXMLSchemaEntry* entry, const TXXMLLanguage* language, TXXMLElementLookup element,
                           TXXMLAttrLookup attr, TXXMLDetect detect, TXXMLDetect word);
// Modes 0-3 answer 1 when found; modes 4 and 5 the entry found (cast to an
// integer, nil when none). Not found: the default entry and 0.
intptr_t TXXMLSchema_Find(TXXMLSchema* schema, int32_t mode, const void* key, intptr_t key2,
                          TXXMLSchemaEntry** out_entry);
tova_bool TXXMLSchema_AddName(TXXMLSchema* schema, const TXXMLSchemaEntry* entry);

// The HTML and XHTML entries (names of the built-in HTML tables, ASCII case
// ignored; a nil text looks a token id up).
const TToken* HTMLSchema_ElementLookup(const char* text, int32_t length);
const TToken* HTMLSchema_AttrLookup(void* user, int32_t element, const char* text, int32_t length);
tova_bool XHTMLSchema_Detect(const char* text, int32_t length);
void TXXMLSchema_InitHTMLEntry(TXXMLSchemaEntry* entry);
void TXXMLSchema_InitXHTMLEntry(TXXMLSchemaEntry* entry);

}  // namespace tova2
