// Stand-in of the PDF viewer (TPDFUtil) and its operator data as far as the
// extension records read and change them: the viewer, its state machine,
// navigation and layout are another Part's. Each field and operation here is
// the simplest form of the viewer's own of that name.
#pragma once

#include "kernel/tova/libwww/nsplugin/tova_npapi.h"
#include "tova/libtova/tova_base.h"
#include "tova_pdfutil_notice.h"

#include "tova_ddext.h"
#include "tova_docjoin.h"
#include "tova_pdf_compo_records.h"
#include "tova_pdf_download_records.h"
#include "tova_pdf_link_records.h"
#include "tova_scatter_content.h"
#include "tova/libcodec/tova_wwwpixmap.h"

namespace tova2 {

// The operator layer's data of a viewer.
struct TPDFUtilBREKData {
    TDDExtTree fTree;
    char fSeparator;          // of the URL's last part, '/' unless the host set another
    tova_bool fExtMode;       // the object URI is "ext:" and the name
    TString fDispositionName;  // from the responses, nil none
    uint32_t fFlags;           // TOVA_PDFBREK_FLAG_*
    int32_t fBindID;           // -1 until a response gave one
    tova_handle fMarkIcon;     // nil: a plain square marks the spot
};

// Pending position kinds of the view (center 2 ... rightbottom 6).
enum : int32_t {
    TOVA_PDFUTIL_PENDING_CENTER = 2,
    TOVA_PDFUTIL_PENDING_LEFTTOP = 3,
    TOVA_PDFUTIL_PENDING_RIGHTTOP = 4,
    TOVA_PDFUTIL_PENDING_LEFTBOTTOM = 5,
    TOVA_PDFUTIL_PENDING_RIGHTBOTTOM = 6,
};

inline constexpr uint32_t TOVA_PDFUTIL_OPTION_ABORT = 0x2;

struct TPDFUtil {
    TPDFUtilBREKData fBREK;
    TScatterContent* fScatterContent;  // nil without a content store
    uint32_t fOption;
    uint32_t fAbortPending;
    tova_bool fDocumentValid;
    int32_t fPageCount;
    int32_t fCurrentPage;  // 0-based, -1 when no page is visible
    int32_t fPendingPage;
    int32_t fPendingKind;
    int32_t fPendingX;
    int32_t fPendingY;
    int32_t fScale;     // percent
    int32_t fRotation;  // degrees
    tova_bool fComplete;
    int32_t fRedraws;         // redraws scheduled
    int32_t fLastNotify;      // the last notification code, 0 none
    int32_t fLayoutResult;    // what applying the layout answers
    tova_bool fPageBytesPresent;
    // The page point under the centre of the plug-in window.
    int32_t fCenterPage;
    int32_t fCenterX;
    int32_t fCenterY;
    // What the plug-in entry and the operator layer drive.
    ::NPP fNPP;
    ::NPStream* fNPStream;
    ::NPWindow* fWindow;
    uint32_t fRenderFlags;     // the flag word of the render preferences
    int32_t (*fGlueNotifyProc)(TPDFUtil* self, int32_t status, intptr_t argument, int32_t type);
    int32_t fNotifyAnswer;     // what a notification answers
    int32_t fNotifyCount;
    int32_t fSchedules;
    tova_bool fStopped;
    int32_t fStartResult;      // what starting with a stream answers
    int32_t fOpenResult;       // what opening a file or URL answers
    int32_t fRestartResult;    // 1 restarted, 0 failed
    int32_t fPaints;
    // The file operations' fields.
    uint32_t fModeFlag;
    tova_file fFile;       // -1 none
    uint8_t* fTransfer;    // TOVA_PDFUTIL_TRANSFER_SIZE bytes while a file is open
    int32_t fValidLen;
    TPDFUtilSaveRecord fSave;
    TPDFUtilDeserializer fDeserializer;
    TPDFUtilDownloadRecord fDownload;
    int32_t fNmax;
    int32_t fRmax;
    int32_t fState;
    uint32_t fDisplayFlags;
    struct TBrowserPane* fPane;
    struct TBrowser* fBrowser;
    void (*fResponseProc)(TPDFUtil* self, struct TContent* content);
    // Paints an overlay over what painting took from the buffer (pane coordinates).
    void (*fPaintProc)(TPDFUtil* self, void* context, const TRect* rect);
    // The last progress notice: code, result, percentage.
    int32_t fProgressCode;
    int32_t fProgressResult;
    int32_t fProgressPercent;
    int32_t fProgressNotices;
    tova_bool fDocumentOpen;
    int32_t fNotifyArgument1;  // of the last notification record
    int32_t fNotifyArgument2;
    // Links and pointer gestures.
    TPDFLinks fLinks;
    TPDFPointer fPointer;
    int32_t fLinkMode;  // 0 pan, 1 link selection, 2 text selection, 3 zoom by dragging
    int32_t fLinkDestPage;
    int32_t fLinkDestX;
    int32_t fLinkDestY;
    int32_t fPosX;
    int32_t fPosY;
    TRect fEmbedRect;
    TDocJoin* fDoc;
    uint32_t fFlag;
    int32_t fDeviceWidth;   // of the glue's view
    int32_t fDeviceHeight;
    int32_t fAborts;      // page drawings stopped
    TRect fInvalid;       // the last rectangle invalidated
    int32_t fUpdates;
    tova_bool fReadyForSearch;
    int32_t fNavigationRequests;
    TFixedString fFirstStreamURL;  // of the first stream, nil none
    TFixedString fOpenedURL;       // the last URL opened, the viewer's own reference
    tova_bool fExternalBuffer;     // the pages are drawn into the host's buffer
    int32_t fDmax;             // most document bytes kept in the content store
    int32_t fWaitPage;         // whose bytes the viewer waits for, -1 none
    int32_t fProgressMapSize;  // 0: no download progress map
    uint32_t fVisitedStates;   // bit n: state n was entered
    int32_t fConfirmSize;      // longer documents need the user's yes
    TString fPassword;         // at most 32 bytes, nil none
    int32_t fPmax;
    int32_t fCacheLimit;       // of the kit, in bytes
    // The on-screen components.
    uint32_t fCompoFlags;      // the component word, TOVA_PDFCOMPO_*
    int32_t fBarWidth;
    int32_t fSideWidth;        // below 1: no side strip is drawn
    TPDFCompo fCompo;
    int32_t fMode;             // 1 keeps the scroll bars disabled
    int32_t fLayoutInvalidations;
    // Drawing: the off-screen buffer round the view, what is left to draw,
    // the window-sized snapshot shown meanwhile, and the drawing settings.
    TWWWPixelMap fOffScreen;
    TWWWPixelMap* fExtOffScreen;  // the caller's, with TOVA_PDFUTIL_EXTERNAL_OFFSCREEN
    TRect fOffScreenRect;         // layout coordinates, empty until placed
    TRect fOffScreenPageRect;     // the reference page rectangle it was drawn at
    TRect fDirtyRect;
    TRect fDrawRect;
    int32_t fDrawPage;            // -1 none
    TWWWPixelMap fPreview;
    TRect fPreviewViewRect;
    TRect fPreviewPageRect;
    TRect fPreviewRect;           // its valid area, empty when none
    int32_t fPreviewSerial;
    int32_t fDrawSerial;
    uint32_t fSettleTick;
    int32_t fPixelType;
    uint32_t fBackground;
    int32_t fMargin;
    int32_t fTimeSlice;
    int32_t fSettleDelay;         // negative: no settling
    int32_t fRenderPref[8];
    // The view and the text selection's anchor (page -1 none, page point).
    int32_t fMaxScale;  // percent
    int32_t fSelPage;
    int32_t fSelX;
    int32_t fSelY;
};

inline constexpr uint32_t TOVA_PDFUTIL_MODEFLAG_POINTER_PENDING = 0x80;
inline constexpr uint32_t TOVA_PDFUTIL_PENDING_DESTINATION = 0x800;
inline constexpr uint32_t TOVA_PDFUTIL_ABORT_ACTION = 0x2000;
inline constexpr uint32_t TOVA_PDFUTIL_REQUEST_SENT = 0x40000;

inline constexpr int32_t TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE = 3;
inline constexpr int32_t TOVA_PDFSTATE_NORANGE_CHECK_LENGTH = 7;
inline constexpr int32_t TOVA_PDFSTATE_DONE = 16;
inline constexpr uint32_t TOVA_PDFUTIL_DISPLAY_REDRAW = 0x400;

tova_bool TPDFUtil_StandinInit(TPDFUtil* self);
void TPDFUtil_StandinTidy(TPDFUtil* self);

// A viewer in its own memory, nil when there is none; Delete takes nil.
TPDFUtil* TPDFUtil_New();
void TPDFUtil_Delete(TPDFUtil* self);
// What every viewer answers to its creation notice (the host's refusal
// is not modelled per viewer until the viewer's notifications are built).
extern int32_t gTPDFUtilStandinCreatedAnswer;
// Notices go to the notice procedure the host registered for the viewer's
// browser and answer what it answers (0 goes on); without one the stand-in
// answers below hold.
// The viewer's answer to a notification (0 goes on).
int32_t TPDFUtil_NotifyCode(TPDFUtil* self, int32_t code);
void TPDFUtil_Schedule(TPDFUtil* self);
void TPDFUtil_Stop(TPDFUtil* self);
void TPDFUtil_Resume(TPDFUtil* self);
// Closes the first network stream, if still open.
void TPDFUtil_CloseStream(TPDFUtil* self);
// 0 when the request is on its way, or an error.
int32_t TPDFUtil_OpenURL(TPDFUtil* self, TFixedString url);
// 1 restarted over no document, 0 failed.
int32_t TPDFUtil_Restart(TPDFUtil* self);
// 0, -2, -3 or another code.
int32_t TPDFUtil_StartStream(TPDFUtil* self, ::NPStream* stream);
int32_t TPDFUtil_OpenLocalFile(TPDFUtil* self, const char* path);
// A progress notice {code, result, percentage}.
void TPDFUtil_NotifyProgress(TPDFUtil* self, int32_t code, int32_t result, int32_t percent);
void TPDFUtil_CallResponseProc(TPDFUtil* self, TContent* content);
// 1 ready, 0 not yet, or an error.
int32_t TPDFUtil_IsReadyForSearch(TPDFUtil* self);
int32_t TPDFUtil_RequestNavigation(TPDFUtil* self);
// Closes the document open in the kit.
void TPDFUtil_CloseDocument(TPDFUtil* self);

tova_bool TPDFUtil_IsComplete(TPDFUtil* self);
// The browser the viewer works for: the one it was given, else its plug-in
// instance's; nil without either.
struct TBrowser* TPDFUtil_Browser(TPDFUtil* self);
void TPDFUtil_Notify(TPDFUtil* self, int32_t code);
// The notification {code, argument 1, argument 2}; the host's answer.
int32_t TPDFUtil_NotifyRecord(TPDFUtil* self, int32_t code, int32_t argument1, int32_t argument2);
void TPDFUtil_ScheduleRedraw(TPDFUtil* self);
void TPDFUtil_PresetScaleRotation(TPDFUtil* self, int32_t scale, int32_t rotation);
// Whether the bytes of a page (0-based) are in the content store.
tova_bool TPDFUtil_PagePresent(TPDFUtil* self, int32_t page);
// The page point under the centre of the plug-in window (0-based page).
void TPDFUtil_CenterPagePoint(TPDFUtil* self, int32_t* out_page, int32_t* out_x, int32_t* out_y);

}  // namespace tova2

#include "tova_pdfutil_draw.h"
