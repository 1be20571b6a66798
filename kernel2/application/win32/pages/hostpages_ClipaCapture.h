// Second-line host layer: the snippet card loaded into the kernel shown a
// second time, as a message-viewer page inside the container's capture
// window: the card file read again into a record of its own, its HTML and
// second text, its icon, frame pictures and MIME images under "cid:" URLs,
// and the footer with the details button.
#pragma once

#include "application/win32/pages/hostpages_Neighbours.h"

namespace tova2 {

inline constexpr int32_t kClipaImageList_Max = 16;
inline constexpr int32_t kClipaImageList_NameBytes = 256;

struct TClipaImageItem {
    char* fData;  // kernel memory, owned
    int32_t fSize;
    char fName[kClipaImageList_NameBytes + 1];
    char fContentId[kClipaImageList_NameBytes + 1];  // as in the part's header
    int32_t fKind;  // the MIME reader's kind; 12 the vector-animation kind
};

// The snippet image list: the converted HTML (text), the second text and
// the images of a CARD's MIME message.
struct TClipaImageList {
    char* fText;
    int32_t fTextLength;
    char* fSecondText;
    int32_t fSecondLength;
    TClipaImageItem fItems[kClipaImageList_Max];
    int32_t fCount;
};
void ClipaImageList_Free(TClipaImageList* list);

// The MIME type id of a picture by the text after its last ".": "gif" 1,
// "png" 3, "ifm" 10013, "bmp" 5 (prefixes, any case), anything else 2.
int32_t ClipaImageType(const char* name);
// "cid:" and the Content-ID without its leading "<" and trailing ">"
// characters, in kernel memory; none without memory.
char* MakeClipaContentId(const char* contentId);
// The page's items: `kind` is the page part they belong to. False when the
// viewer refuses the item or memory runs out.
tova_bool AddClipaImageItem(TClipaViewer* viewer, const TClipaImageItem* item, int32_t kind);
// The icon of a 4-character hexadecimal category: 1 added, 0 for any other
// category or an id without file name, -1 when the viewer refuses it.
int32_t AddClipaIcon(TClipaViewer* viewer, const char* category, int32_t length, int32_t kind);
tova_bool AddClipaFrameImages(TClipaViewer* viewer, tova_bool isSnip);
// Fills the parts the card left empty and builds a SNIP's footer (part 1).
tova_bool SetClipaPageParts(TClipaViewer* viewer, tova_bool hasPart0, tova_bool hasPart2, tova_bool isSnip,
                            const char* url, int32_t urlLength);

// The root body of a CARD's MIME message as the second text, every other
// part (once per file name) as an image: 1, or 0 when the reader refuses it
// (what was added stays).
int32_t SplitCardMessage(TClipaImageList* list, const char* text, int32_t length);
// Part 0 the list's text (when not empty), part 2 its second text (at most
// 102400 bytes); 1, or 0 when the viewer refuses a part.
int32_t FeedSnippetViewer(TClipaViewer* viewer, const TClipaImageList* list, int32_t part);

// The record's image procedure during its conversion to HTML: 0, -6
// without memory (the answer's texts freed), -8 without arguments.
int32_t ClipaImageURLProc(const char* name, int32_t length, TClipaStyle* answer);
// The host core's display-enlarged value, which the answers carry.
void ClipaImageURLProc_SetDisplayEnlarged(int32_t value);

// Mode 2 of the capture page: the loaded card's file read into `record`
// (made by the caller with ClipaImageURLProc) and the page fed into the
// viewer, laid out and shown. 0, or -1 when no card is loaded, its file
// does not read or parse, or memory runs out (nothing is shown then).
int32_t CaptureClipaPage(TClipaViewer* viewer, TClipaRecord* record, TClipaImageList* images);

}  // namespace tova2
