// Meta document: the neutral form a feed is turned into before it is shown.
// Its top level is a flat list of ITEM elements (the channel or feed head, then
// one per item or entry); each first collects data elements (titles, links,
// dates, contents) and, once complete, is presented: HEADER, BODY, ANCHOR and
// IFRAME elements are added for the meta page maker to lay out.
//
// A meta element is an element item of the meta language followed by data
// words of its kind; its texts are strings held under a text holder outside
// the document. Elements and strings are read by copy: any call that adds to
// the tree may move them.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"

// Element kinds: the meta language's element tokens.
enum : int32_t {
    TOVA_META_ITEM = 0,
    TOVA_META_TEXT = 1,
    TOVA_META_LINK = 2,
    TOVA_META_CONTENT = 3,
    TOVA_META_CATEGORY = 4,
    TOVA_META_PERSON = 5,
    TOVA_META_DATE = 6,
    TOVA_META_INTEGER = 7,
    TOVA_META_HEADER = 8,
    TOVA_META_BODY = 9,
    TOVA_META_FOOTER = 10,
    TOVA_META_BLOCK = 11,
    TOVA_META_ANCHOR = 12,
    TOVA_META_IFRAME = 13,
};

// ITEM kinds.
enum : int32_t { TOVA_META_ITEM_ENTRY = 0, TOVA_META_ITEM_HEAD = 1, TOVA_META_ITEM_HIDDEN = 14 };

// Roles of TEXT, LINK, CONTENT, DATE and INTEGER elements.
enum : int32_t {
    TOVA_META_ROLE_TITLE = 1,
    TOVA_META_ROLE_SUMMARY = 2,
    TOVA_META_ROLE_RIGHTS = 3,
    TOVA_META_ROLE_LANGUAGE = 5,
    TOVA_META_ROLE_IDENTIFIER = 6,
    TOVA_META_LINK_OTHER = 0,
    TOVA_META_LINK_ALTERNATE = 1,
    TOVA_META_LINK_IMAGE = 4,
    TOVA_META_LINK_ENCLOSURE = 9,
    TOVA_META_LINK_PREV = 11,
    TOVA_META_LINK_NEXT = 12,
    TOVA_META_LINK_START = 13,
    TOVA_META_CONTENT_FULL = 1,
    TOVA_META_CONTENT_DESCRIPTION = 3,
    TOVA_META_DATE_UPDATED = 1,
    TOVA_META_DATE_PUBLISHED = 2,
    TOVA_META_DATE_CREATED = 3,
    TOVA_META_INTEGER_LENGTH = 1,
    TOVA_META_INTEGER_MIMETYPE = 4,
};

// LINK kinds.
enum : int32_t { TOVA_META_LINKKIND_ORDINARY = 0, TOVA_META_LINKKIND_IMAGE = 4, TOVA_META_LINKKIND_ENCLOSURE = 8 };

// The media bit of "all".
inline constexpr uint32_t TOVA_META_MEDIA_ALL = 1;

// The data words after the element header, by kind (a kind without
// constructor has none of its own).
struct TOVA_BAG_RECORD TMetaItemData {
    int32_t fKind;
    tova_pix fParentItem;
    tova_pix fSource;
};
struct TOVA_BAG_RECORD TMetaTextData {  // TEXT, DATE and INTEGER (fString the value)
    int32_t fZero;
    int32_t fRole;
    tova_pix fString;
};
struct TOVA_BAG_RECORD TMetaLinkData {  // LINK; CONTENT with fMedia its MIME type id
    int32_t fLinkKind;
    int32_t fRole;
    uint32_t fMedia;
    tova_pix fString;
};
struct TOVA_BAG_RECORD TMetaAnchorData {
    int32_t fZero;
    tova_pix fString;
};
struct TOVA_BAG_RECORD TMetaIFrameData {
    int32_t fZero;
    tova_pix fString;
    int32_t fMIMEType;
    tova_pix fFrame;  // the page depot's frame record, made by the page maker
};

// The item sizes of a meta document's tree: text items keep one word for the
// layout text, meta elements their data words.
int32_t MetaDoc_ItemDataSize(int32_t type_id, const TMarkupName* name, int32_t base_size);

// The meta token of an element, -1 for an item that is no meta element.
int32_t MetaDoc_Kind(TPageOutline* tree, tova_pix element);
// The element's data words, copied (at most `size` bytes); false for no meta element.
tova_bool MetaDoc_ReadData(TPageOutline* tree, tova_pix element, void* out_data, int32_t size);
tova_bool MetaDoc_WriteData(TPageOutline* tree, tova_pix element, const void* data, int32_t size);

// Strings: a nil string stands for an empty text.
tova_pix MetaString_NewHolder(TPageOutline* tree);
tova_pix MetaString_New(TPageOutline* tree, tova_pix holder, const char* bytes, int32_t length);
void MetaString_Delete(TPageOutline* tree, tova_pix string);
// Deletes every string under the holder and the holder itself.
void MetaString_DeleteAll(TPageOutline* tree, tova_pix holder);
int32_t MetaString_Length(TPageOutline* tree, tova_pix string);
// The NUL-terminated text (nil for a nil string), locked until the unlock.
const char* MetaString_Lock(TPageOutline* tree, tova_pix string);
void MetaString_Unlock(TPageOutline* tree, tova_pix string);

// Constructors: each appends the new element as the last child of `parent`
// (an ITEM always to the root) and answers it, nil without memory (a string it
// made is removed again).
tova_pix MetaDoc_NewItem(TPageOutline* tree, tova_pix parent_item, int32_t kind, tova_pix source);
tova_pix MetaDoc_NewText(TPageOutline* tree, tova_pix parent, const char* text, int32_t length, int32_t role,
                         tova_pix holder);
tova_pix MetaDoc_NewDate(TPageOutline* tree, tova_pix parent, const char* text, int32_t length, int32_t role,
                         tova_pix holder);
tova_pix MetaDoc_NewLink(TPageOutline* tree, tova_pix parent, const char* url, int32_t length, int32_t link_kind,
                         int32_t role, uint32_t media, tova_pix holder);
tova_pix MetaDoc_NewContent(TPageOutline* tree, tova_pix parent, const char* text, int32_t length, int32_t mime_type,
                            int32_t role, tova_pix holder);
tova_pix MetaDoc_NewInteger(TPageOutline* tree, tova_pix parent, int32_t value, int32_t role);
tova_pix MetaDoc_NewHeader(TPageOutline* tree, tova_pix parent);
tova_pix MetaDoc_NewBody(TPageOutline* tree, tova_pix parent);
tova_pix MetaDoc_NewBlock(TPageOutline* tree, tova_pix parent);
tova_pix MetaDoc_NewAnchor(TPageOutline* tree, tova_pix parent, tova_pix url_string);
tova_pix MetaDoc_NewIFrame(TPageOutline* tree, tova_pix parent, tova_pix content_string, int32_t mime_type);

// The tree is readable up to and including the element.
void MetaDoc_SetReadable(TPageOutline* tree, tova_pix element);

// Adds the ITEM's HEADER (its title, as an anchor to its main link when it has
// one) and BODY (its content in an inline frame, else its summary). With an
// out title, the title text is given in a new string the caller frees (nil
// when the item has no title). False without memory.
tova_bool MetaDoc_PresentItem(TPageOutline* tree, tova_pix item, uint32_t media, TString* out_title);
