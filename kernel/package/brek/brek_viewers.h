// Operator extensions: the snippet-card viewer and the HTML-mail box, as the
// glue holds them.
//
// A card the viewer shows is the glue's snippet-card data: its details
// button (a bitmap the viewer owns) and the snippet-button switch, on from
// the card's showing to the end of its view.
#pragma once

#include "tova/libtova/tova_base.h"

#include "package/brek/brek_clipa.h"
#include "package/brek/brek_clipaimages.h"
#include "package/brek/tova_browser_brek.h"

namespace plat::gfx {
class Surface;
}

struct TNuvoViewer;
struct CGlueWindow;

struct CClipaViewer {
    int32_t fStarted;
    int32_t fActive;     // a card is shown in a browser window
    int32_t fHoldsCard;  // a card is loaded
    // The card held: its file, where it came from and its record.
    char fCardPath[1024];
    char fLocation[1024];
    TClipaRecord* fRecord;  // nil: none
    // The card's button while its view lasts; the snippet buttons borrow it.
    plat::gfx::Surface* fCardButton;
    // The viewer window and what it shows.
    int32_t fShown;
    int32_t fSnip;
    TClipaProcs* fProcs;
    TNuvoViewer* fViewer;  // tank memory, from the start
    CGlueWindow* fWindow;
    CGlueWindow* fPrevious;  // current before the viewer's
    CGlueWindow* fDetails;   // opened by a details request
    // The pages of the card loaded last and its attachments: copies of the
    // viewer's (tank memory), the icon one of its own.
    char* fPages[2];
    int32_t fPageLengths[2];
    TAttachmentList fAttachments;
    TAttachment fIcon;  // no data: none
    char fReopenPath[1024];
    char fReopenURL[1024];
    char fFooterURL[1024];
    TClipaImageTable fIconTable;
    int32_t fDetailsRequested;
    intptr_t fOwnerWord;
};
void ClipaViewer_Start(CClipaViewer* viewer);
void ClipaViewer_End(CClipaViewer* viewer);
tova_bool ClipaViewer_IsActive(const CClipaViewer* viewer);
tova_bool ClipaViewer_HoldsCard(const CClipaViewer* viewer);
// Ends the card's view: the switch goes off and the card's button with it.
void ClipaViewer_CloseView(CClipaViewer* viewer);
const char* ClipaViewer_Location(const CClipaViewer* viewer);
// The viewer's check of a card about to be downloaded (0 refuses it), and
// the opening of a saved card.
struct TStreamContent;
int32_t ClipaViewer_CheckDownload(CClipaViewer* viewer, const TStreamContent* content);
const char* ClipaViewer_CardPath(const CClipaViewer* viewer);
const TClipaRecord* ClipaViewer_Record(const CClipaViewer* viewer);
// The card's button (nil: none) with the snippet-button switch.
void ClipaViewer_SetCardButton(CClipaViewer* viewer, plat::gfx::Surface* button);
// The button bitmap of the card shown, nil for none.
const plat::gfx::Surface* ClipaViewer_ButtonBitmap(const CClipaViewer* viewer);
// Writes the details button in the card's colour to "snip_button.bmp" of the
// host's working folder, over any earlier file: 1 with its path in `path`,
// 0 without a folder, room or memory, or when the file cannot be written.
int32_t ClipaViewer_WriteButtonFile(const CClipaViewer* viewer, char* path, int32_t room);

struct TNxMailViewer;

struct CHTMLMailBox {
    int32_t fDefaultsSet;
    int32_t fShowsMail;
    // The mail viewer and its window while a mail is shown.
    TNxMailViewer* fViewer;  // tank memory
    CGlueWindow* fWindow;
    // The current mail: its folder name inside the mail folder, its index
    // and where it came from (brek_mailbox.h).
    char fFolderName[64];
    int32_t fIndex;
    char fLocation[1024];
    // The charset the current mail's body part names, as written; empty for none.
    char fBodyCharSet[64];
};
void HTMLMailBox_SetDefaults(CHTMLMailBox* box);
tova_bool HTMLMailBox_IsShowing(const CHTMLMailBox* box);
// Ends the mail's view and closes its viewer window.
void HTMLMailBox_CloseView(CHTMLMailBox* box);
void HTMLMailBox_CloseViewer(CHTMLMailBox* box);
// Ends a read of a gateway's mail box that a test host started and that has
// not ended yet, its mail agent with it.
void HTMLMailBox_StopReading();
const char* HTMLMailBox_Location(const CHTMLMailBox* box);

// An item of the message-service viewer that an inclusion (command 1) would
// fetch: kind, id (-1 none) and size.
struct TNuvoInclusionItem {
    int32_t fKind;
    int32_t fId;
    int32_t fSize;
};
struct TBrowser;
struct TBrowserCommand;
// 0 when the inclusion is an item of the viewer, -1 otherwise (no viewer
// item exists yet).
int32_t NuvoViewer_GetInclusionItem(TBrowser* browser, const TBrowserCommand* command, TNuvoInclusionItem* item);
