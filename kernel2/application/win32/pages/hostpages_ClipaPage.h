// Second-line host layer: the snippet-card pages. A saved card file (a SNIP
// with header, body and footer artwork, or a CARD with one background and
// MIME-packed content) shown in a card viewer of its own in place of the
// current pane, with the built-in pictures under "clipa-image:", the card's
// icon, the date and the "Details" button that fetches more from the
// card's server; and the size check of downloaded card data.
#pragma once

#include "application/win32/pages/hostpages_Neighbours.h"

namespace tova2 {

// ---- Built-in pictures ------------------------------------------------------------------
enum : int32_t {
    kClipaImage_CardBody = 0,    // "card_body.gif"
    kClipaImage_SnipBody = 1,    // "snip_body.bmp"
    kClipaImage_SnipHeader = 2,  // "snip_header.bmp"
    kClipaImage_SnipFooter = 3,  // "snip_footer.bmp"
    kClipaImage_SnipButton = 4,  // "snip_button.bmp"
    kClipaImage_Count = 5,
};
struct TClipaImage {
    char fName[20];
    uint8_t* fData;  // kernel memory; none when not made
    int32_t fSize;
};
inline constexpr int32_t kClipaIcon_Count = 253;
inline constexpr int32_t kClipaPage_BodyLimit = 102400;

struct TClipaAttachment {
    char* fData;
    int32_t fSize;
    char fContentId[136];  // "cid:" and the id
    int32_t fKind;
    char fName[128];
};
inline constexpr int32_t kClipaPage_MaxAttachments = 16;

// The card page state (one in the host core).
struct TClipaPageState {
    TClipaViewer* fViewer;
    TClipaViewer* fDetailsPane;
    TClipaRecord* fRecord;
    tova_bool fShown;
    tova_bool fSnippet;
    tova_bool fDetailsRequested;
    char* fBody;
    int32_t fBodyLength;
    TClipaAttachment fAttachments[kClipaPage_MaxAttachments];
    int32_t fAttachmentCount;
    char fPath[260];
    char fLocation[1024];
    uint8_t* fButtonBitmap;  // the button file as written, read back
    int32_t fButtonSize;
    TClipaImage fImages[kClipaImage_Count];
    TClipaImage fIcons[kClipaIcon_Count];
    char* fPageBuffer;  // 132 bytes
};
TClipaPageState* ClipaPage_State();

// 1, or 0 when a picture, the button file or the icon table cannot be made.
int32_t ClipaPage_Initialize();
void ClipaPage_Finalize();
// Shows a card file; the viewer, or none (the reason was shown).
TClipaViewer* ClipaPage_Open(const char* path, const char* location);
TClipaViewer* ClipaPage_Reopen();
void ClipaPage_Close();
// A link followed on a shown card: 1 when it was a details link.
int32_t ClipaPage_OnLink(const char* url);
int32_t ClipaPage_FragmentJump(const char* fragment);
// Downloaded card data: 1 accepted, 0 refused (with its message).
int32_t ClipaPage_CheckDownload(int32_t httpStatus, const char* data, int32_t length);
// A field of the loaded card copied into `out`: 0, or 28 when it is empty
// or no such field.
int32_t ClipaPage_GetField(int32_t field, char* out, int32_t size);
// The record renderer's image resolver: 0, -6 without memory, -8 without input.
int32_t ClipaPage_ResolveImage(const char* cat, int32_t length, TClipaStyle* style);
// The cells a snip's body takes: lines of 20.
int32_t ClipaPage_CountCells(const char* text, int32_t length);
// The icon a Cat names ("0001" to "00fc"), or none.
const TClipaImage* ClipaPage_Icon(const char* cat, int32_t length);
const TClipaImage* ClipaPage_Image(int32_t index);

// What every card page is built of, the shown card's and the capture's.
inline constexpr char kClipaPage_EmptyHeader[] = "<html><head><title></title></head><body><hr></body></html>";
// Field 8 set to the local time as "yy/mm/dd hh:mm"; false without memory.
tova_bool ClipaRecord_StampDate(TClipaRecord* record);
// An empty title (field 3) becomes the URL (field 2) or "untitled", Base64-encoded.
tova_bool ClipaRecord_FillTitle(TClipaRecord* record);
// A snip's body (field 4) padded with blanks to 100 display cells, Base64-encoded.
tova_bool ClipaRecord_PadSnipBody(TClipaRecord* record);
// The footer page: the footer picture as background and, for a details
// URL beginning "http://" (any case), the details button.
struct TPageText;
void ClipaPage_BuildFooter(TPageText* page, const char* url, int32_t length);
// "clipa-image:" and the name in kernel memory; none without memory.
char* ClipaPage_ImageURL(const char* name);
// The record renderer's answer: the icon's URL (when there is one) and the
// frame pictures' of the card type; 0, or -6 with the answer's texts freed.
int32_t ClipaPage_AnswerStyle(TClipaStyle* style, const TClipaImage* icon, tova_bool snip);

}  // namespace tova2
