// Pane queries: what the document a pane shows holds (attributes, texts, ids) and its document mode.
//
// Every query reads the pane's current network document; a pane without one
// answers 0 or none.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"

struct TPageOutline;
struct TOutlineNodeList;

// The document tree of the pane's current network document, none without one.
TPageOutline* TBrowserPane_Outline(const TBrowserPane* pane);
// The source position just past the last byte of that document's content
// so far (positions in the document tree are offsets in it); -1 without one.
int32_t TBrowserPane_DocumentEndPosition(const TBrowserPane* pane);
// The value of the element's attribute, decoded (character references by
// `mode`, WWWUtil's decoding modes) into a new string in the charset (-1: the
// document's own) that the caller frees: 1. An attribute without a value
// answers 1 with no string; a missing one, or an item that is no element, 0.
int32_t TBrowserPane_ElementAttrValue(TBrowserPane* pane, tova_pix element, const char* name, int32_t length,
                                      int32_t mode, int32_t charset, TString* out);
// The texts of every text item below the element, in document order, in a
// new string the caller frees: 1, or 0 (nothing made) without memory.
int32_t TBrowserPane_ElementText(TBrowserPane* pane, tova_pix element, TString* out);
// The first element whose "id" attribute is the text, none when there is
// none; with `outName` also its markup name as a new string (none made: the
// result is none too).
tova_pix TBrowserPane_GetElementById(TBrowserPane* pane, const char* id, int32_t length, TString* outName);
// The first element whose attribute `attribute` (NUL-terminated) has the value, none when there is none.
tova_pix TBrowserPane_GetElementByAttribute(TBrowserPane* pane, const char* attribute, const char* value,
                                            int32_t length);
// Every element whose markup name is the name, in document order, in a new
// list the caller deletes (TOutlineNodeList_Delete); none without a
// document or memory.
TOutlineNodeList* TBrowserPane_GetElementsByTagName(TBrowserPane* pane, const char* name, int32_t length);
// 1 quirks mode, 3 standards mode, 2 otherwise (also without a document).
int32_t TBrowserPane_DocMode(TBrowserPane* pane);
// Whether the pane's document may hold sub-frames of its own: never for a
// frameset, a pane without a document or one waiting for reuse; always for a
// document that another parser than the browser's HTML parser reads; for an
// HTML document when the document says so (flag 0x100000).
tova_bool TBrowserPane_HoldsSubFrames(TBrowserPane* pane);

// The source of a started pane's document: with `withDocument` the current
// content's URL, the separator, the text received so far and the separator
// again; then the same for every style sheet and script the page included.
// Only contents that hold data count. The bytes go into the buffer (none:
// only the length is summed) up to its capacity, which cuts the text short
// there but not the length answered; -1 for a pane whose page is not started
// or whose depot holds no document.
int32_t TBrowserPane_SourceText(TBrowserPane* pane, tova_bool withDocument, const char* separator, char* buffer,
                                int32_t capacity);

// The page's selection written as HTML from its first to its last end
// (TOVA_E_OK and a new string): -1 unless the pane is started and its page
// is made, -5 without a selection, for an empty one or for ends that belong
// to no document item; -6 without memory.
int32_t TBrowserPane_SelectionHTML(TBrowserPane* pane, TString* out);

// Editor state bits a pane reads and flips; what they mean is the layout's.
enum : uint32_t {
    TOVA_EDITOR_STATE_MARKED = 0x4,
    TOVA_EDITOR_STATE_TOGGLE = 0x1000,
    TOVA_EDITOR_STYLE_TOGGLE = 0x100,
};
// True for a started pane whose editor carries the mark.
tova_bool TBrowserPane_IsEditorMarked(TBrowserPane* pane);
// 1 when the layout keeps its width and the page was formatted for another
// width than its view has now; else 0.
int32_t TBrowserPane_IsWidthChanged(TBrowserPane* pane);
// Flip the editor's toggle bit or its style's, and format the page again.
void TBrowserPane_ToggleEditorFlag(TBrowserPane* pane);
void TBrowserPane_ToggleStyleFlag(TBrowserPane* pane);


// Whether the pane shows a content of several parts as one: always in a
// window that defers its loads to the host (a viewer), else when its
// current content is a multi-part one. 1 or 0.
int32_t TBrowserPane_ShowsMultiContent(const TBrowserPane* pane);

// The page's base string, and its alternative string (the base string when
// it has none), with the pane's internal character set (-1 none); no new
// reference. The alternative string's answer is the pane's image value.
inline constexpr int32_t kBrowserPane_DefaultImageValue = 195;
TFixedString TBrowserPane_BaseString(const TBrowserPane* pane, int32_t* outCharset);
int32_t TBrowserPane_AltString(const TBrowserPane* pane, TFixedString* outString, int32_t* outCharset);
// Gives back both strings (the page goes) and the image value returns to the default.
void TBrowserPane_ReleasePageStrings(TBrowserPane* pane);
