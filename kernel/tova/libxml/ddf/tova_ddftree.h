// Download descriptors: the element vocabulary and the tree that holds a
// descriptor (the operator downloaders' and the document viewer's extension
// files alike), its elements and texts in document order.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"

#define TOVA_TOKEN_PDEELEM_ENUMS(E)                                                                               \
    E(MEDIA, "media")                                                                                             \
    E(TYPE, "type")                                                                                               \
    E(SIZE, "size")                                                                                               \
    E(OBJECTURI, "objectURI")                                                                                     \
    E(DDVERSION, "DDVersion")                                                                                     \
    E(NAME, "Name")                                                                                               \
    E(DESCRIPTION, "description")                                                                                 \
    E(VENDOR, "vendor")                                                                                           \
    E(INFOURL, "infoURL")                                                                                         \
    E(ICONURL, "iconURL")                                                                                         \
    E(EXTENSION, "extension")                                                                                     \
    E(COMPLETE, "complete")                                                                                       \
    E(CHECKSUM, "checksum")                                                                                       \
    E(LASTPAGE, "lastpage")                                                                                       \
    E(LASTMODIFIED, "last-modified")                                                                              \
    E(BOOKMARKS, "bookmarks")                                                                                     \
    E(BOOKMARK, "bookmark")                                                                                       \
    E(NUMBER, "number")                                                                                           \
    E(TITLE, "title")                                                                                             \
    E(PAGE, "page")                                                                                               \
    E(X, "x")                                                                                                     \
    E(Y, "y")                                                                                                     \
    E(RATE, "rate")                                                                                               \
    E(ROTATION, "rotation")                                                                                       \
    E(ORIGIN, "origin")                                                                                           \
    E(MARKS, "marks")                                                                                             \
    E(MARK, "mark")                                                                                               \
    E(CLASS, "class")                                                                                             \
    E(LASTX, "lastx")                                                                                             \
    E(LASTY, "lasty")                                                                                             \
    E(LASTRATE, "lastrate")                                                                                       \
    E(LASTROTATION, "lastrotation")                                                                               \
    E(LASTDISP, "lastdisp")                                                                                       \
    E(ETAG, "etag")                                                                                               \
    E(OFFSET, "offset")                                                                                           \
    E(OBJECTPARAMINFOS, "objectparaminfos")                                                                       \
    E(OBJECTPARAMINFO, "objectparaminfo")                                                                         \
    E(PARAMNAME, "paramname")                                                                                     \
    E(VALUE, "value")                                                                                             \
    E(VALUETYPE, "valuetype")                                                                                     \
    E(XHEADERS, "xheaders")                                                                                       \
    E(XHEADER, "xheader")                                                                                         \
    E(DATE, "date")                                                                                               \
    E(RESPONSEMIMETYPE, "responsemimetype")                                                                       \
    E(IF_UNMODIFIED_SINCE, "if_unmodified_since")

enum : int32_t {
#define TOVA_PDEELEM_ENUM(id, name) TOVA_PDEELEM_##id,
    TOVA_TOKEN_PDEELEM_ENUMS(TOVA_PDEELEM_ENUM)
#undef TOVA_PDEELEM_ENUM
    TOVA_PDEELEM_COUNT
};

inline constexpr int32_t TOVA_DDEXT_NUMBER_MAXVALUE = 10;

enum : int32_t {
    TOVA_DDEXT_ITEM_ELEMENT = 1,
    TOVA_DDEXT_ITEM_TEXT = 2,
    TOVA_DDEXT_ITEM_ROOT = 4,
};

// One item of the tree; a text item owns its string.
struct TDDFItem {
    int32_t fKind;
    int32_t fElement;  // element items
    TString fText;     // text items
};

// The four numbered record lists.
enum : int32_t {
    TOVA_DDF_LIST_MARKS = 0,
    TOVA_DDF_LIST_BOOKMARKS = 1,
    TOVA_DDF_LIST_PARAMS = 2,
    TOVA_DDF_LIST_XHEADERS = 3,
    TOVA_DDF_LIST_COUNT = 4,
};

struct TDDFTree {
    TTree fTree;
    // Numbers 1 to 10 of bookmarks and marks dropped as invalid while reading,
    // one bit per number (bit n for number n).
    uint32_t fDroppedMarks;
    uint32_t fDroppedBookmarks;
    // Per record list, the numbers of records dropped while reading, one byte
    // each in reading order; they grow with the text read, never past it.
    TString fDropped[TOVA_DDF_LIST_COUNT];
};

// An entry of the vocabulary: the name and its token.
struct TDDFElement {
    const char* fName;
    int32_t fToken;
};
extern const TDDFElement kDDFElements[TOVA_PDEELEM_COUNT];

// The token of a tag name matched exactly, -1 for none.
int32_t TDDFTree_ElementId(const char* name, int32_t length);

// A bare root and four empty dropped-number lists; false when memory runs out.
[[nodiscard]] tova_bool TDDFTree_Initialize(TDDFTree* self);
// Frees every item and its text.
void TDDFTree_Finalize(TDDFTree* self);

TDDFItem TDDFTree_ReadItem(TDDFTree* self, tova_pix pix);
tova_bool TDDFTree_IsElement(TDDFTree* self, tova_pix pix, int32_t element);
// An item outside the tree (nil when memory runs out), and its placing as the
// parent's last child.
tova_pix TDDFTree_NewItem(TDDFTree* self, const TDDFItem& item);
void TDDFTree_AppendChild(TDDFTree* self, tova_pix parent, tova_pix pix);
// An element item of the entry, made the parent's last child; nil when
// memory runs out.
tova_pix TDDFTree_NewElement(TDDFTree* self, tova_pix parent, const TDDFElement* entry);
// A text item of the bytes made the parent's last child; nil when memory
// runs out.
tova_pix TDDFTree_AppendText(TDDFTree* self, tova_pix parent, const char* text, int32_t length);
// The parent's first child element of that token, nil for none.
tova_pix TDDFTree_FindChildElement(TDDFTree* self, tova_pix parent, int32_t element);
// The root's first child when it is the media element, else nil.
tova_pix TDDFTree_FindMediaElement(TDDFTree* self);
// The element's joined texts in a new string (nil when memory runs out).
[[nodiscard]] TString TDDFTree_ElementText(TDDFTree* self, tova_pix element);
// Removes the item with its subtree and their texts.
void TDDFTree_RemoveElement(TDDFTree* self, tova_pix element);
// The descriptor's media element, and the extension element under it, each
// made when the tree lacks it; nil when memory runs out.
tova_pix TDDFTree_MediaElement(TDDFTree* tree);
tova_pix TDDFTree_ExtensionElement(TDDFTree* tree);

// Where a written descriptor goes: each piece as it is made; nonzero stops
// the writing with that result.
using TDDFSink = int32_t (*)(void* user, const void* data, int32_t length, int32_t* out_written);
// The tree in document order as plain tags and escaped texts, with no
// declaration, attributes or white space: TOVA_E_OK, or the sink's result.
int32_t TDDFTree_Write(TDDFTree* self, TDDFSink sink, void* user);
// Whether the writer leaves the byte out of a text: a control byte that is
// no XML character, which the reader refuses even as a reference.
tova_bool TDDF_WriterDropsByte(char c);
// The descriptor checksum: the size plus every byte of the name and of the
// object URI (unsigned, summed in 32 bits); -1 for a negative size or a
// missing text.
int32_t TDDF_Checksum(const char* name, int32_t name_length, const char* uri, int32_t uri_length, int32_t size);
