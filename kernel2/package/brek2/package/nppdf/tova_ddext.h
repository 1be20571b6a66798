// Extension files (".ddf", "application/x-dd+ext"): a document's identity and
// the user's bookmarks and marks as an XML-like text of elements without
// attributes, held in memory as a tree of element and text nodes. The reader
// parses a file into the tree, drops elements that break their limits,
// rejects files whose structure or identity is wrong and renumbers bookmarks
// and marks 1, 2, 3 ...
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct URLSchemeInfo;

enum : int32_t {
    TOVA_PDEELEM_MEDIA = 0,
    TOVA_PDEELEM_TYPE = 1,
    TOVA_PDEELEM_SIZE = 2,
    TOVA_PDEELEM_OBJECTURI = 3,
    TOVA_PDEELEM_DDVERSION = 4,
    TOVA_PDEELEM_NAME = 5,
    TOVA_PDEELEM_DESCRIPTION = 6,
    TOVA_PDEELEM_VENDOR = 7,
    TOVA_PDEELEM_INFOURL = 8,
    TOVA_PDEELEM_ICONURL = 9,
    TOVA_PDEELEM_EXTENSION = 10,
    TOVA_PDEELEM_COMPLETE = 11,
    TOVA_PDEELEM_CHECKSUM = 12,
    TOVA_PDEELEM_LASTPAGE = 13,
    TOVA_PDEELEM_LASTMODIFIED = 14,
    TOVA_PDEELEM_BOOKMARKS = 15,
    TOVA_PDEELEM_BOOKMARK = 16,
    TOVA_PDEELEM_NUMBER = 17,
    TOVA_PDEELEM_TITLE = 18,
    TOVA_PDEELEM_PAGE = 19,
    TOVA_PDEELEM_X = 20,
    TOVA_PDEELEM_Y = 21,
    TOVA_PDEELEM_RATE = 22,
    TOVA_PDEELEM_ROTATION = 23,
    TOVA_PDEELEM_ORIGIN = 24,
    TOVA_PDEELEM_MARKS = 25,
    TOVA_PDEELEM_MARK = 26,
    TOVA_PDEELEM_CLASS = 27,
    TOVA_TOKEN_PDEELEM_ENUMS = 28,
};

inline constexpr int32_t TOVA_DDEXT_NUMBER_MAXVALUE = 10;

// Node kinds.
enum : int32_t {
    TOVA_DDEXT_KIND_ROOT = 0,
    TOVA_DDEXT_KIND_ELEMENT = 1,
    TOVA_DDEXT_KIND_TEXT = 2,
};

// An entry of the element table: its name, id and text limit (0: none).
struct TDDExtElement {
    const char* fName;
    int32_t fNameLength;
    int32_t fID;
    int32_t fTextLimit;
};
extern const TDDExtElement kTova2DDExtElements[TOVA_TOKEN_PDEELEM_ENUMS];
// The entry of a name matched exactly, nil for none.
const TDDExtElement* TDDExtElement_Lookup(const char* name, int32_t length);
inline const TDDExtElement* TDDExtElement_Of(int32_t id) { return &kTova2DDExtElements[id]; }

struct TDDExtTree {
    TTree fTree;
    tova_pix fRootPix;
    // Numbers 1 to 10 of marks and bookmarks dropped while reading, in order.
    TOpaqueList fRemovedMarks;
    TOpaqueList fRemovedBookmarks;
};

tova_bool TDDExtTree_Init(TDDExtTree* tree);
void TDDExtTree_Tidy(TDDExtTree* tree);

tova_pix TDDExtTree_AddElement(TDDExtTree* tree, tova_pix parent, const TDDExtElement* entry);
tova_pix TDDExtTree_AddText(TDDExtTree* tree, tova_pix parent, const char* bytes, int32_t length);
// 0, -8 when the text breaks the element's limit, -6 without memory.
int32_t TDDExtTree_AddElementText(TDDExtTree* tree, tova_pix parent, const TDDExtElement* entry, const char* bytes,
                                  int32_t length);
// 0, -8 when the value breaks the element's rule, -6 without memory.
int32_t TDDExtTree_AddElementNumber(TDDExtTree* tree, tova_pix parent, const TDDExtElement* entry, int32_t value);
tova_pix TDDExtTree_FindChild(TDDExtTree* tree, tova_pix node, int32_t id);
const TDDExtElement* TDDExtTree_ElementOf(TDDExtTree* tree, tova_pix node);
int32_t TDDExtTree_KindOf(TDDExtTree* tree, tova_pix node);
// A text node's string (the node's own), nil for other kinds.
TString TDDExtTree_TextOf(TDDExtTree* tree, tova_pix node);
// A new string of the node's text children joined, nil without memory.
[[nodiscard]] TString TDDExtTree_ChildText(TDDExtTree* tree, tova_pix node);
// 0 with the value, -5 empty or not wholly a decimal number, -6 memory.
int32_t TDDExtTree_ChildNumber(TDDExtTree* tree, tova_pix node, int32_t* out_value);
// "true" 1, "false" 0, -5 for anything else, -6 memory.
int32_t TDDExtTree_ChildBool(TDDExtTree* tree, tova_pix node, int32_t* out_value);
void TDDExtTree_Remove(TDDExtTree* tree, tova_pix node);

tova_pix TDDExtTree_Media(TDDExtTree* tree);
tova_pix TDDExtTree_Marks(TDDExtTree* tree);
tova_pix TDDExtTree_Bookmarks(TDDExtTree* tree);
tova_pix TDDExtTree_MediaOrAdd(TDDExtTree* tree);
tova_pix TDDExtTree_ExtensionOrAdd(TDDExtTree* tree);
tova_pix TDDExtTree_MarksOrAdd(TDDExtTree* tree);
tova_pix TDDExtTree_BookmarksOrAdd(TDDExtTree* tree);

// Parses a file into the tree: 0, -1 invalid or rejected, -2 the input ended
// early, -6 memory. `mode` is the tokenizer's mode word; `local` 1 for a
// file from the device (which may use "ext:"); without a registry only the
// built-in schemes count as registered.
int32_t TDDExtTree_Read(TDDExtTree* tree, const char* bytes, int32_t length, uint32_t mode,
                        const URLSchemeInfo* scheme_registry, tova_bool local);

// ---- Records -----------------------------------------------------------------------------

struct TDDExtMediaRecord {
    TString fName;
    TString fObjectURI;
    int32_t fSize;
    TString fType;
    int32_t fComplete;
    int32_t fChecksum;
    int32_t fLastPage;  // 1-based
    TString fLastModified;  // nil none
};

enum : int32_t {
    TOVA_DDEXT_ORIGIN_CENTER = 0,
    TOVA_DDEXT_ORIGIN_LEFTTOP = 1,
    TOVA_DDEXT_ORIGIN_RIGHTTOP = 2,
    TOVA_DDEXT_ORIGIN_LEFTBOTTOM = 3,
    TOVA_DDEXT_ORIGIN_RIGHTBOTTOM = 4,
};

struct TDDExtBookmarkRecord {
    int32_t fNumber;
    TString fTitle;  // nil none
    int32_t fPage;   // 1-based
    int32_t fX;
    int32_t fY;
    int32_t fRate;      // percent
    int32_t fRotation;  // 0, 90, 180, 270
    int32_t fOrigin;
};

struct TDDExtMarkRecord {
    int32_t fNumber;
    int32_t fPage;
    int32_t fX;
    int32_t fY;
    int32_t fClass;
};

void TDDExtMediaRecord_Clear(TDDExtMediaRecord* record);
void TDDExtMediaRecord_Tidy(TDDExtMediaRecord* record);
void TDDExtBookmarkRecord_Clear(TDDExtBookmarkRecord* record);
void TDDExtBookmarkRecord_Tidy(TDDExtBookmarkRecord* record);

// 0 with the record (tidy it), -5 a required element missing or unreadable,
// -6 memory.
int32_t TDDExtTree_ReadMediaRecord(TDDExtTree* tree, TDDExtMediaRecord* out_record);
int32_t TDDExtTree_ReadBookmarkRecord(TDDExtTree* tree, tova_pix bookmark, TDDExtBookmarkRecord* out_record);
int32_t TDDExtTree_ReadMarkRecord(TDDExtTree* tree, tova_pix mark, TDDExtMarkRecord* out_record);
// The number of an entry (bookmark or mark); -5 when it has none that reads.
int32_t TDDExtTree_EntryNumber(TDDExtTree* tree, tova_pix entry, int32_t* out_number);
// The checksum of an identity: size + the byte sums of name and URI; -1 for
// a negative size or a missing string.
int32_t TDDExtTree_Checksum(TString name, TString uri, int32_t size);

// ---- Writing -----------------------------------------------------------------------------

// Where a written tree goes; 0 or an error, *out_written the bytes taken.
using TDDExtSinkProc = int32_t (*)(void* user, const void* bytes, int32_t length, int32_t* out_written);
// The tree in document order through the writer pipeline, run once with no
// time limit: -9 when everything reached the sink, else the run's error.
int32_t TDDExtTree_Write(TDDExtTree* tree, void* user, TDDExtSinkProc sink);

}  // namespace tova2

namespace tova2 {
// The text of an origin value, nil for one outside 0 to 4.
const char* TDDExtTree_OriginName(int32_t origin);
}  // namespace tova2
