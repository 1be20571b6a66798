// Extension files of a downloaded document: the XML download descriptor that
// names the document and keeps its last display state, bookmarks and marks.
//
// The file is held as a tree of elements and texts in document order. Reading
// validates the structure and the checksum, repairs values that have a
// default and renumbers bookmarks and marks without gaps; writing gives the
// tree back as plain tags and escaped texts.
#pragma once

#include "tova/libxml/ddf/tova_ddftree.h"

using TDDExtItem = TDDFItem;
using TDDExtTree = TDDFTree;

enum : int32_t {
    TOVA_DDEXT_DISP_SINGLE = 0,
    TOVA_DDEXT_DISP_FACING = 1,
    TOVA_DDEXT_DISP_CONTINUOUS = 2,
};

// The media information of a file.
struct TDDExtFile {
    TString fName;
    TString fObjectURI;
    int32_t fSize;
    TString fType;
    int32_t fComplete;
    int32_t fChecksum;
    int32_t fLastPage;
    int32_t fLastX;
    int32_t fLastY;
    int32_t fLastRate;
    int32_t fLastRotation;
    int32_t fLastDisp;
    TString fLastModified;  // nil when absent or empty
};

[[nodiscard]] inline tova_bool TDDExtTree_Initialize(TDDExtTree* self) { return TDDFTree_Initialize(self); }
inline void TDDExtTree_Finalize(TDDExtTree* self) { TDDFTree_Finalize(self); }
// Empties the tree to a bare root.
void TDDExtTree_Clear(TDDExtTree* self);

// The element's id for a tag name matched exactly, -1 for none.
inline int32_t TDDExtTree_ElementId(const char* name, int32_t length) { return TDDFTree_ElementId(name, length); }

// The reading rules of an older handset's files (the generation's
// fExtensionFileRules; none: the newest build's).
enum : uint32_t {
    // Each element's text is checked as the element closes, against that
    // handset's limits (TDDExtTree_ClosedTextFits); one that does not fit is
    // left out of the tree.
    TOVA_DDEXT_RULE_CHECK_AT_CLOSE = 0x1,
    // A bookmark's x and y are read one at a time, each repaired to 0 on its
    // own (TDDExtTree_ReadBookmarkCoordinate), where the newest build drops a
    // bookmark whose pair does not hold.
    TOVA_DDEXT_RULE_COORDINATES_APART = 0x2,
};

// Reads a whole file into the emptied tree: 0, -1 (not a valid extension file), -2 (the reader
// would block), -6 (no memory). `ext_allowed` admits an "ext:" object URI.
// A missing or invalid last position sets *io_last_position_invalid.
int32_t TDDExtTree_ParseFile(TDDExtTree* self, const char* text, int32_t length, tova_bool ext_allowed,
                             tova_bool* io_last_position_invalid);

// Reads a file whole and parses it: as TDDExtTree_ParseFile, or -1 when the
// file cannot be sized or read.
int32_t TDDExtTree_LoadFile(TDDExtTree* self, const char* file_name, tova_bool ext_allowed,
                            tova_bool* io_last_position_invalid);
// Takes in another file of the same document (equal object URI and
// checksum): its last display state, then the marks and bookmarks we lack.
// 0, -1 (another document, or a file that cannot be read), -5, -8, -6.
int32_t TDDExtTree_MergeFile(TDDExtTree* self, const char* file_name);

// Makes the tree describe the document shown, adding what it lacks: the
// media and extension elements, Name (the response's file name, else the
// URL's last segment, else "PDFDC.PDF"), objectURI ("ext:" and the Name for a
// document opened by file name, else the URL), size (the content length, 1
// when not known), checksum, type, and `complete` as the document is. Names
// and URLs go in as URL text with percent escapes. `redirect_url`, given for
// a document moved permanently or found elsewhere (301, 302), replaces an
// object URI that differs from it, with the size and checksum made anew.
// 0, -1 (no URL known and none in the tree), -6.
int32_t TDDExtTree_Supplement(TDDExtTree* self, const char* file_name, const char* url, const char* redirect_url,
                              tova_bool opened_by_file_name, int32_t content_length, tova_bool complete);

// Writes the display shown into the extension element: the page from 0,
// the view position, the zoom, rotation and layout (TOVA_DDEXT_DISP_*), each
// kept within what a file may hold. With `position_invalid` the last page
// and position are taken out instead. 0, -5 (no extension element), -6.
int32_t TDDExtTree_SaveLastVisible(TDDExtTree* self, int32_t page, int32_t x, int32_t y, int32_t rate,
                                   int32_t rotation, int32_t disp, tova_bool position_invalid);

// The first position shown, written unless the file has its last page and
// position already: 0, -5 (no extension element), -6.
int32_t TDDExtTree_SaveLastPosition(TDDExtTree* self, int32_t page, int32_t x, int32_t y);

// Takes lastpage, lastx and lasty out of the extension element.
void TDDExtTree_RemoveLastPosition(TDDExtTree* self);

// Serialises the tree: with `to_file` 0 or -1; without it the byte count the
// text would have, and nothing is written.
int32_t TDDExtTree_Write(TDDExtTree* self, const char* file_name, tova_bool to_file);

// ---- Primitives ----
inline tova_pix TDDExtTree_Media(TDDExtTree* self) { return TDDFTree_FindMediaElement(self); }
// The first child element of that id, nil for none.
inline tova_pix TDDExtTree_FindChild(TDDExtTree* self, tova_pix parent, int32_t element)
{
    return TDDFTree_FindChildElement(self, parent, element);
}
// The element's joined texts in a new string (nil when memory runs out).
[[nodiscard]] inline TString TDDExtTree_ElementText(TDDExtTree* self, tova_pix element)
{
    return TDDFTree_ElementText(self, element);
}
// The text of the first child of that id: 0, -5 (missing), -8 (over the
// element's limit), -6. The string is the caller's.
int32_t TDDExtTree_ChildText(TDDExtTree* self, tova_pix parent, int32_t element, TString* out_text);
// Whether a text fits the element's limit (and its 7-bit rule when `strict`).
tova_bool TDDExtTree_CheckText(int32_t element, const char* text, int32_t length, tova_bool strict);
// Whether a closed element's text fits the older handsets' limit for its tag
// (and, for objectURI and Name, holds ASCII bytes only); tags without a limit
// take any text.
tova_bool TDDExtTree_ClosedTextFits(int32_t element, const char* text, int32_t length);
// The child read as a decimal: 0, -5 (missing), -8 (not a decimal within
// the limit), -6.
int32_t TDDExtTree_ChildInt(TDDExtTree* self, tova_pix parent, int32_t element, int32_t* out_value);
// A new element appended to the parent: its pix, nil when memory runs out.
inline tova_pix TDDExtTree_AddElement(TDDExtTree* self, tova_pix parent, int32_t element)
{
    return TDDFTree_NewElement(self, parent, &kDDFElements[element]);
}
// A new element holding a text or a number: 0, -8 (refused), -6.
int32_t TDDExtTree_AddText(TDDExtTree* self, tova_pix parent, int32_t element, const char* text, int32_t length);
int32_t TDDExtTree_AddInt(TDDExtTree* self, tova_pix parent, int32_t element, int32_t value);
// Replaces the element's texts by one: 0 or -6.
int32_t TDDExtTree_SetText(TDDExtTree* self, tova_pix element, const char* text, int32_t length);
int32_t TDDExtTree_SetInt(TDDExtTree* self, tova_pix element, int32_t value);
inline void TDDExtTree_RemoveElement(TDDExtTree* self, tova_pix element) { TDDFTree_RemoveElement(self, element); }

// ---- Media information ----
void TDDExtFile_Clear(TDDExtFile* self);
void TDDExtFile_Tidy(TDDExtFile* self);
// Reads the media element with its repairs: 0, -5 (a required element is
// missing), -8 (one is invalid), -6.
int32_t TDDExtFile_RunHandlers(TDDExtFile* self, TDDExtTree* tree, tova_pix media,
                               tova_bool* io_last_position_invalid);

// ---- Bookmarks and marks ----
enum : int32_t {
    TOVA_DDEXT_ORIGIN_CENTER = 0,
    TOVA_DDEXT_ORIGIN_LEFTTOP = 1,
    TOVA_DDEXT_ORIGIN_RIGHTTOP = 2,
    TOVA_DDEXT_ORIGIN_LEFTBOTTOM = 3,
    TOVA_DDEXT_ORIGIN_RIGHTBOTTOM = 4,
};

struct TDDExtBookmark {
    int32_t fNumber;
    TString fTitle;  // nil for none
    int32_t fPage;   // from 1
    int32_t fX;
    int32_t fY;
    int32_t fRate;
    int32_t fRotation;
    int32_t fOrigin;
    int32_t fHasPosition;
};

struct TDDExtMark {
    int32_t fNumber;
    int32_t fPage;  // from 1
    int32_t fX;
    int32_t fY;
    int32_t fClass;
};

void TDDExtBookmark_Clear(TDDExtBookmark* self);
void TDDExtBookmark_Tidy(TDDExtBookmark* self);
void TDDExtMark_Clear(TDDExtMark* self);
void TDDExtMark_Tidy(TDDExtMark* self);

// Reads one `bookmark` or `mark` element, repairing what has a default:
// 0, -5 (a required child is missing), -8 (one is invalid), -6.
int32_t TDDExtTree_ReadBookmark(TDDExtTree* self, tova_pix element, TDDExtBookmark* out);
int32_t TDDExtTree_ReadMark(TDDExtTree* self, tova_pix element, TDDExtMark* out);
// One coordinate of a bookmark read on its own: from -99,999 to 99,999, 0
// when missing or empty; any other value is replaced in the tree by a new
// element holding 0 (the old one removed). 0 or -6.
int32_t TDDExtTree_ReadBookmarkCoordinate(TDDExtTree* self, tova_pix bookmark, int32_t element, int32_t* out);

// The operations on the numbered elements: append (0, -8 when the number
// exists or a value is refused, -6), read by number (0, -5, -8), remove (the
// higher numbers move down by one) and the highest number present.
int32_t TDDExtTree_AppendBookmarkElement(TDDExtTree* self, int32_t number, const TDDExtBookmark* bookmark);
int32_t TDDExtTree_MakeBookmarkElementInfo(TDDExtTree* self, int32_t number, TDDExtBookmark* out);
void TDDExtTree_RemoveBookmarkElement(TDDExtTree* self, int32_t number);
int32_t TDDExtTree_BookmarksElementLength(TDDExtTree* self);
int32_t TDDExtTree_AppendMarkElement(TDDExtTree* self, int32_t number, const TDDExtMark* mark);
int32_t TDDExtTree_MakeMarkElementInfo(TDDExtTree* self, int32_t number, TDDExtMark* out);
void TDDExtTree_RemoveMarkElement(TDDExtTree* self, int32_t number);
int32_t TDDExtTree_MarksElementLength(TDDExtTree* self);

// Merging another file's: each of its marks (bookmarks) equal to none of
// ours is appended with our next number. 0, -1 (a number missing in the
// other tree), -6.
int32_t TDDExtTree_CopyMarkFromTree(TDDExtTree* self, TDDExtTree* other);
int32_t TDDExtTree_CopyBookmarkFromTree(TDDExtTree* self, TDDExtTree* other);
