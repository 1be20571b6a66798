// Operator extensions: the HTML-mail box showing a downloaded mail, and the
// mail viewer that renders the current mail again (content capture).
#pragma once

#include "package/brek/brek_viewers.h"
#include "package/brek/package/mail/tova_mail.h"

struct CGlueWindow;

// The mail folder: "TVXnxHTLMSimTmp" in the user's documents folder.
inline constexpr char kMailBox_FolderName[] = "TVXnxHTLMSimTmp";
// The path of the mail folder (or of a name inside it when `name` is given);
// false without room.
bool HTMLMailBox_FolderPath(const char* name, char* out, int32_t size);

// Shows the mail saved in `file` (from `url`) in a window (none: a window
// of its own): it becomes the current mail, kept in its own folder of the
// mail folder. False when the file is missing.
bool HTMLMailBox_ShowMail(CHTMLMailBox* box, const char* url, const char* file, CGlueWindow* window);
// Shows a mail the mail agent received in the box's viewer window; it does
// not become the current mail, which stays the last one saved. False when it
// cannot be read or shown.
bool HTMLMailBox_ShowReceivedMail(CHTMLMailBox* box, TMail mail);
// A received mail handed to a viewer: its body as the text of kind 2, each
// inline part with a Content-ID under "cid:" and that id. 0, 20 when the mail
// cannot be read, 19 when the viewer takes no body.
struct TClipaViewerSink;
int32_t HTMLMailBox_LoadReceivedMail(TMail mail, const TClipaViewerSink* sink);
// The HTML-mail viewer as such a loader's target.
struct TNxMailViewer;
TClipaViewerSink HTMLMailBox_ViewerSink(TNxMailViewer* viewer);
// A link followed in the mail's window: true with `out` filled for
// HTMLMailBox_LeaveFor when it leads out of the mail; false (and `out`
// empty) for another window's command, or a link to the mail's parts or to
// a place in its page, which the window keeps.
struct TBrowserCommand;
struct TViewerRequest;
bool HTMLMailBox_TakeLocation(const CHTMLMailBox* box, const TBrowserCommand* command, TViewerRequest* out);
// The mail's window closes and the request opens in the window it was shown
// over; false when it cannot be asked for.
bool HTMLMailBox_LeaveFor(CHTMLMailBox* box, TViewerRequest* request);
const char* HTMLMailBox_CurrentFolder(const CHTMLMailBox* box);
// The kernel set the current mail's body part names, -1 for none or one the
// kernel does not know.
int32_t HTMLMailBox_CurrentCharSet(const CHTMLMailBox* box);
int32_t HTMLMailBox_CurrentIndex(const CHTMLMailBox* box);

// The mail viewer: records the parts it is given and lays them out one
// under the other.
inline constexpr int32_t kMailViewer_MaxParts = 16;
struct TMailViewerPart {
    int32_t fIndex;  // 2 the body; -1 an image
    int32_t fType;
    int32_t fLength;
    int32_t fWidth;
    int32_t fHeight;
    char fName[128];
};
struct TMailViewer {
    int32_t fStarted;
    int32_t fLaidOut;
    int32_t fPartCount;
    TMailViewerPart fParts[kMailViewer_MaxParts];
    int32_t fWidth;
    int32_t fHeight;
};
// Nonzero when the viewer is set up for the browser.
int32_t MailViewer_Setup(TMailViewer* viewer);
void MailViewer_Start(TMailViewer* viewer);
// 0, or -1 when no part fits any more.
int32_t MailViewer_AddBody(TMailViewer* viewer, int32_t index, int32_t type, const void* data, int32_t length);
int32_t MailViewer_AddImage(TMailViewer* viewer, const char* name, int32_t nameLength, int32_t type,
                            const void* data, int32_t length, int32_t width, int32_t height);
void MailViewer_Layout(TMailViewer* viewer);
void MailViewer_SetSize(TMailViewer* viewer, int32_t width, int32_t height);
void MailViewer_End(TMailViewer* viewer);
// The recording viewer as the card and mail loaders' target: each part
// keeps the kind of page it was given for.
struct TClipaViewerSink;
TClipaViewerSink MailViewer_Sink(TMailViewer* viewer);
