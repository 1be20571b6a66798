// Operator extensions: the operator glue, its browser client and key listener.
//
// The glue the kernel window creates at load. It supplies the glue's Start
// and Stop (the background thread), answers every browser command its client
// owns, and turns keys into page scrolls and handset keys.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_TimedMessage.h"
#include "package/brek/brek_multicontent.h"
#include "package/brek/brek_pdf.h"
#include "package/brek/tova_ppvdownloader.h"
#include "package/brek/tova_rangedownloader.h"

struct COperatorKeyListener {
    CGlueKeyListener fBase;
    int32_t fLastHandsetKey;  // the last handset key typed (0 to 11), -1 none
};

// What the operator's services keep between calls while the glue runs;
// OperatorGlue_ResetState clears it all, when the glue stops.
struct COperatorState {
    TBrowserPane* fFocusPane;  // the pane of the last focus notice (brek_focus_keys)
    int32_t fFocusNotices;
    TBrowserPane* fSelectedPane;  // the pane the last selection notice selected (brek_upload)
    int32_t fFormFilesTotal = -1;  // a total the tests give in place of the form's; negative none
    char fRestrictedPrefix[32];
    bool fUploadError;
    TPDFViewer* fPDFViewer;  // the PDF viewer shown, none (brek_viewers)
    TOperatorPDFState fPDF;  // brek_pdfviewer
    CTimedMessageDlg fTimedMessage;  // made on first show (brek_timed_message)
    bool fTimedMessageMade;
    // Server certificates the user accepted while the glue runs, by their
    // whole DER bytes and the host and port they were accepted for: one
    // longer than the record is asked for again, and so is the same one
    // another server presents.
    struct {
        int32_t fLength;
        uint8_t fDer[4096];
        char fHost[256];
        int32_t fPort;
    } fAcceptedCerts[4];
    int32_t fAcceptedNext;  // the record the next acceptance replaces
    // The window whose error page loads without the host hearing of it
    // (brek_errorpages): its failed load's end was told already.
    TBrowserWindow* fSilentLoad;
};

struct COperatorGlue {
    CBrowserGlue fBase;
    TBrowser fBrowser;
    CBrowserClient fClient;
    COperatorKeyListener fKeyListener;
    int32_t fBackgroundThread;
    COperatorState fState;
    // Made at start while the browser lives; the pages end with the glue.
    TBK2MultiContentClass fMultiContentClass;
    TBK2ErrorPages fErrorPages;
    bool fErrorPagesMade;
    // The browser's operator downloader and its ranged downloader, made at
    // start with the browser and ended with it.
    TBK2Downloader fDownloader;
    TRangeDownloader fRangeDownloader;
    bool fDownloaderMade;
    // The paid downloader, and the handler through which the download
    // windows, not the host, answer their windows' commands.
    TPPVDownloader fPaidDownloader;
    TBrowserCommandHandler fDLWindowHandler;
    // The certificate-authority viewer while one runs (at most one), none
    // otherwise, in a viewer window of its own; made on the host's asking
    // (OperatorGlue_OpenCDFViewer) and ended when its operation ends.
    struct TCDFViewer* fCDFViewer;
    CGlueWindow* fCDFWindow;
    bool fCDFEnded;  // its operation ended: closed on the next step
};

// The certificate-authority viewer opened on a start URL in a new active
// viewer window: 0, -1003 while one runs, -8 for no URL, -6, or the start's
// error (nothing kept then). It runs on the glue's core timer and closes
// with its window when its operation ends, the user leaves it or the glue
// stops.
int32_t OperatorGlue_OpenCDFViewer(COperatorGlue* glue, const char* url, int32_t length);
void OperatorGlue_CloseCDFViewer(COperatorGlue* glue);
void OperatorGlue_StepCDFViewer(COperatorGlue* glue);
void OperatorGlue_CDFWindowClosing(COperatorGlue* glue, CGlueWindow* window);
// A command the viewer takes: the navigations of its window (1 when it loads
// them) and the end of its operation; 0 for any other.
int32_t OperatorGlue_CDFViewerCommand(COperatorGlue* glue, TBrowserCommand* command, TBrowserAnswer* answer);

// A followed link that is a charge link starts a paid download in place of
// a load (whether or not one could start): true; false for any other link.
tova_bool OperatorGlue_StartPaidDownload(COperatorGlue* glue, const TBrowserCommand* command);
// A notice of the paid downloader (its type, its kind and session, read
// before the command was answered) taken by the host.
void OperatorGlue_PaidNotice(COperatorGlue* glue, int32_t type, int32_t kind, struct TPPVSession* told);

// The one operator glue, constructed on first use.
CBrowserGlue* OperatorGlue_Create();
COperatorGlue* OperatorGlue_Get();
// The services' state back to none; a timed message window shown goes.
void OperatorGlue_ResetState(COperatorGlue* glue);
// Gives the animations the content size the terminal's display mode allows
// them (at the start and on every change of mode); 0.
int32_t OperatorGlue_ApplyFlashDispMode(CBrowserGlue* glue);
// Whether a window opening (command 15) counts as automatic; 0 for other codes.
int32_t TBrowserCommand_IsAutoOpen(const TBrowserCommand* command);
int32_t OperatorGlue_ClearSharedObjects(CBrowserGlue* glue);
// The BREK07-2nd build's clearing (its shared-object export): every SaveData
// entry kept under the shared-object key of a player in the player list
// goes. 1, or 0 when there is no player list.
int32_t OperatorGlue_ClearPlayersSaveData();
struct TFlashLitePlugin;
// The BREK07-2nd build's player list: a word per animation the browser allows
// (SetFlashNum), nil for a free one; made and freed with the host services.
struct TFlashPlayerList {
    bool fMade;
    int32_t fCount;
    TFlashLitePlugin** fWords;
};
// Nil when there is none (another build, or before the start).
const TFlashPlayerList* BREK2Glue_PlayerList();
// The host's notify in that build: notify 17 puts the instance in the
// first free word (nothing when none is free) with its record; 24 clears its
// word and then every player's record; 23 lets the sound the player owns go.
// Other codes are left alone.
int32_t BREK2Glue_PlayerListEvent(TFlashLitePlugin* instance, int32_t code);
// The host start-up of the animation plug-in: the host-service table made
// and filled, the operator class registered with it and the kept shared
// objects read; false (nothing made) when it cannot be. The free undoes it
// at the browser's end.
struct FLHostServiceTable;
tova_bool BREK2Glue_MakeFlashHostServices(TBrowser* browser);
void BREK2Glue_FreeFlashHostServices(TBrowser* browser);
// The table (the player library's layout), nil before the start-up made it.
FLHostServiceTable* BREK2Glue_FlashHostServices();
// The handset key a typed character stands for (digits 0 to 9, A the
// asterisk 10, S the hash 11), -1 for any other character.
int32_t OperatorKey_HandsetKeyFor(int32_t character);
// The access key of a page that a handset key (0 to 11) presses: the digit's
// character, '*' for the asterisk, '#' for the hash; -1 for any other key.
int32_t OperatorKey_AccessKeyFor(int32_t handsetKey);
// The control's id (SK3ATX_INTERNAL_ERR_*) of a load's error code, and
// whether the host hears of such a failed load: the network's errors (as
// the unknown one where the list has no name) and the load limits' do, a
// local file's and the generic ones stay in the log.
int32_t BrekOperator_HostErrorId(int32_t code);
// The client's load request (code 0): a mail or phone link, and a link
// that launches an application, go to the host as an anchor event and load
// nothing; a link with "ruv" asks whether the terminal's identification
// goes with its request.
int32_t OperatorClient_OnLoadRequest(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
// The host's text of an anchor that launches an application (its nxjam,
// nxlet or nxsta object's id, data and parameters) and its anchor event
// type; -1 when the anchor names no such object with data.
struct TPageOutline;
int32_t OperatorLink_LaunchText(TPageOutline* outline, tova_pix anchor, int32_t language, char* out, int32_t capacity);
bool BrekOperator_HostHearsLoadError(int32_t code);
// A pos: link answered: the URL of its operator page ("opurl") with the
// link's own place or address, or, for a link that asks for the handset's
// position, the one the location setting holds ("lat=+35.39.29.157&lon=...",
// degrees also as decimals, with "geo", "alt" and "x-acc"). 0 with the URL;
// -8 when the link or the setting gives no usable position; -6.
struct TPosRequest;
int32_t OperatorPos_ReadLocationSetting(const char* setting, TPosRequest* out);
int32_t OperatorPos_MakeURL(const char* link, int32_t length, const char* setting, const URLSchemeInfo* registry,
                            TURLString* out_url);
// The client's load request of a pos: link: it loads that URL in place of
// the link; without a usable position the host shows text 141 and nothing loads.
int32_t OperatorClient_OnPosLink(CBrowserClient* client, TBrowserCommand* command, TBrowserAnswer* answer);
