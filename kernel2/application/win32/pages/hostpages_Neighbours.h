// Second-line host layer: stand-ins for what the card and mail pages use of
// the host core and host window objects (CKernelHostCore, CKernelHostWnd),
// and of the operator package's card record, card viewer and card MIME
// reader, until the host core serves them and the package is built. Each is
// the simplest working form behind the name the pages call.
#pragma once

#include "tova/libtova/tova_base.h"
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace tova2 {

// ---- Host core and host window ---------------------------------------------------------
// The user's documents folder (the shell's special folder 5).
void KernelHostCore_SetDocumentsFolder(const char* path);
tova_bool KernelHostCore_DocumentsFolder(char* out, int32_t size);
// Slot 6 NotifyCurrentURL; the last URL reported.
void KernelHostWnd_NotifyCurrentURL(const char* url);
const char* KernelHostWnd_CurrentURL();
// The host core's page report: a text line added; the last one added.
void KernelHostCore_PageReportAddText(const char* text);
const char* KernelHostCore_PageReportText();
// The host's font-size setting (0 to 4, 3 at start) and font base.
void KernelHostCore_SetFontSizeSetting(int32_t setting);
int32_t KernelHostCore_FontSizeSetting();
int32_t KernelHostCore_FontBase();
// Window timer 7 (the download timer) stopped; how often, for the host.
void KernelHostWnd_KillDownloadTimer();
int32_t KernelHostWnd_DownloadTimerKills();
// The browser preferences of card pages: two options on and, when not 0,
// the base font size; the last base size set.
void TBrowser_SetCardPreferences(int32_t baseSize);
int32_t TBrowser_CardBaseSize();
// The host redraws after its own page went away.
void KernelHostCore_Refresh();

// ---- Card viewer (TClipaViewer) --------------------------------------------------------
// A viewer in a new pane in place of the current one (that pane is
// remembered and restored when the viewer is deleted).
struct TClipaViewerItem {
    int32_t fPart;
    char* fId;
    int32_t fKind;
    uint8_t* fData;
    int32_t fLength;
    int32_t fIcon;
};
struct TClipaViewer {
    char* fParts[3];
    int32_t fPartLengths[3];
    int32_t fPartKinds[3];
    TClipaViewerItem* fItems;
    int32_t fItemCount;
    int32_t fItemCapacity;
    char* fRootURL;
    int32_t fOption;
    tova_bool fProgressive;
    tova_bool fImages;
    tova_bool fShown;
};
TClipaViewer* ClipaViewer_New();
void ClipaViewer_Delete(TClipaViewer* viewer);
// Forgets the parts and pictures; the viewer stays.
void ClipaViewer_Reset(TClipaViewer* viewer);
tova_bool ClipaViewer_SetPart(TClipaViewer* viewer, int32_t part, int32_t kind, const void* data, int32_t length);
// TViewerContent_AddData: the data under an id for a part; -1 when it
// cannot be added, else 0.
int32_t ClipaViewer_AddData(TClipaViewer* viewer, int32_t part, const char* id, int32_t kind, const void* data,
                            int32_t length, int32_t icon);
tova_bool ClipaViewer_SetRootURL(TClipaViewer* viewer, const char* url);
void ClipaViewer_LayOutAndShow(TClipaViewer* viewer);
// The viewer's in-page jump: 1 when the viewer took it; the last fragment.
int32_t TViewerWindow_DoI18NFragmentJump(TClipaViewer* viewer, const char* fragment);
const char* TViewerWindow_LastFragment();
// The item of a part under an id, or none.
const TClipaViewerItem* ClipaViewer_FindData(const TClipaViewer* viewer, int32_t part, const char* id);

// ---- Card record (TClipaRecord) --------------------------------------------------------
// Fields by number: 0 version, 1 kind, 2 URL, 3 Data1, 4 Data2, 5 Data3,
// 6 Cat, 7 card body, 8 date.
inline constexpr int32_t kClipaRecord_Fields = 9;
struct TClipaRecord {
    int32_t fKind;  // -1 not set, 0 SNIP, 1 CARD
    char* fFields[kClipaRecord_Fields];
    int32_t fLengths[kClipaRecord_Fields];
    char* fHeaderPage;
    char* fBodyPage;
};
// The image resolver the renderer calls with a Cat text: fills six words
// (host word, icon URL, header image URL, body image URL, two unused) and
// answers 0, -6 or -8.
struct TClipaStyle {
    void* fHostWord;
    char* fIconURL;
    char* fHeaderImage;
    char* fBodyImage;
    char* fUnused[2];
};
using TClipaResolver = int32_t (*)(const char* cat, int32_t length, TClipaStyle* style);
TClipaRecord* ClipaRecord_New();
void ClipaRecord_Delete(TClipaRecord* record);
void ClipaRecord_Reset(TClipaRecord* record);
// 0, -101 malformed, -105 a version this handset cannot save, -6 memory.
int32_t ClipaRecord_Parse(TClipaRecord* record, const char* text, int32_t length);
// The field's text and length; -100 when it is empty, -8 for no such field.
int32_t ClipaRecord_GetField(const TClipaRecord* record, int32_t field, const char** text);
int32_t ClipaRecord_SetField(TClipaRecord* record, int32_t field, const char* text, int32_t length);
// The header page and the body page, asking the resolver for the Cat.
int32_t ClipaRecord_MakeHTML(TClipaRecord* record, TClipaResolver resolver, const char** header,
                             int32_t* headerLength, const char** body, int32_t* bodyLength);
// The details URL fetched into a pane; the last URL asked for.
void ClipaRecord_FetchDetails(TClipaRecord* record, const char* url);
const char* ClipaRecord_LastDetailsURL();

// ---- Card MIME reader (TClipaMIMEReader) -----------------------------------------------
struct TClipaMIMEPart {
    const char* fData;  // into the read data
    int32_t fLength;
    char fName[128];
    char fContentId[128];
    tova_bool fText;
};
inline constexpr int32_t kClipaMIME_MaxParts = 16;
struct TClipaMIMEReader {
    TClipaMIMEPart fParts[kClipaMIME_MaxParts];
    int32_t fCount;
};
// A multipart body read into its parts (the data is not copied): false
// when it is no multipart message.
tova_bool ClipaMIMEReader_Read(TClipaMIMEReader* reader, const char* data, int32_t length);

}  // namespace tova2
