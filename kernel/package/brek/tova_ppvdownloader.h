// The pay-per-view downloader: a paid content fetched with the values of its
// charge-confirmation page echoed as request headers, its answer checked,
// and each step told to the host as a browser command it answers later.
#pragma once

#include "package/brek/tova_bk2downloader.h"
#include "package/brek/tova_ppvxhdrvals.h"
#include "package/brek/tova_rangedownloader.h"

enum : int32_t {
    TOVA_PPVSESSION_ST_NONE = 0,
    TOVA_PPVSESSION_ST_SENDING = 1,
    TOVA_PPVSESSION_ST_DOWNLOADED = 2,
    TOVA_PPVSESSION_ST_COLLECTING = 3,
    TOVA_PPVSESSION_ST_COLLECTED = 4,
    TOVA_PPVSESSION_ST_CONFIRMING = 5,
    TOVA_PPVSESSION_ST_SENDING_RANGEDL = 6,
    TOVA_PPVSESSION_ST_DONE = 7,
    TOVA_PPVSESSION_ST_NOTIFYFAILED = 8,
};

// Results of the checks of an answer.
enum : int32_t {
    TOVA_PPV_E_NOHEADER = -9999,
    TOVA_PPV_E_STATUS = -9998,
    TOVA_PPV_E_UNAVAILABLE = -9997,
    TOVA_PPV_E_FAILED = -9996,
    TOVA_PPV_E_CANCELLED = -9995,
    TOVA_PPV_E_RANGE = -9994,
    TOVA_PPV_E_CHARGE = -9993,
    TOVA_PPV_E_RANGECHECK = -9992,
};

// Commands to the host.
enum : int32_t {
    TOVA_PPV_CMD_NOTIFY = 't',
    TOVA_PPV_CMD_PROGRESS = 'u',
    TOVA_PPV_CMD_STOP = 's',
};

enum : uint32_t {
    TOVA_PPVSESSION_FLAG_CANCELLED = 0x1,
    TOVA_PPVSESSION_FLAG_UNCHARGED = 0x2,
    TOVA_PPVSESSION_FLAG_FAILED = 0x4,
};

// The request flag of a request the host answered for.
inline constexpr uint32_t TOVA_PPV_REQUEST_CONTINUED = 0x10000000;
inline constexpr int32_t TOVA_PPV_E_TOOLARGE = -600;
inline constexpr int32_t TOVA_PPV_PDF_MAX = 512000;

struct TPPVDownloader;
struct TBK2DLWindow;
struct TBrowserPane;
struct TBrowserCommand;

struct TPPVSession {
    TBrowser* fBrowser;
    TPPVDownloader* fDownloader;
    int32_t fState;
    TBK2DLWindow* fDLWindow;  // collects the inclusions of the downloaded page; none
    int32_t fResult;
    int32_t fFinalResult;
    TBK2DLCont* fPaymentContent;
    TBK2PPVXHdrVals fValues;
    int32_t fTotal;
    uint32_t fFlags;
    int32_t fRangeStart;
    void* fWindow;
    TObjectParamLists fParams;
    int32_t fLastWord;
};

struct TBK2MultiContentClass;
struct TBK2MultiContent;

struct TPPVDownloader {
    TBrowser* fBrowser;
    TBK2Downloader* fDownloader;
    TPPVSession* fSession;
    void* fReservedMemory;
    TBK2MultiContentClass* fUserContentClass;  // the class of the contents handed to the host; none
};

struct TPPVStartInfo {
    TBrowser* fBrowser;
    TContentRequest fRequest;
    tova_bool fRequestInitialized;
    int32_t fContentTypeId;
    TRangeInfo fRangeInfo;
    TObjectParamLists fParams;
    TBK2PPVXHdrVals* fValues;  // tank memory of the record's, or nil
    void* fWindow;
};

struct TPPVNextRequest {
    TURLString fURL;
    tova_bool fLast;
};

// The host's notice: words a kind does not use are 0.
struct TPPVNotice {
    int32_t fKind;
    TPPVSession* fSession;
    TBK2DLCont* fFirst;
    int32_t fInclusions;
    TBK2DLCont* fLast;
    TBK2DLCont* fPayment;
    int32_t fResult;
    int32_t fUnused;
};

struct TPPVProgress {
    TPPVSession* fSession;
    TURLString fURL;  // the progress command's own reference
    int32_t fReceived;
    int32_t fExpected;
    TBK2DLCont* fLast;
    int32_t fNumOfContents;
    int32_t fNumOfTotalContents;
};

int32_t TPPVDownloader_Initialize(TPPVDownloader* self, TBrowser* browser, TBK2Downloader* downloader);
void TPPVDownloader_Finalize(TPPVDownloader* self);

void TPPVStartInfo_Initialize(TPPVStartInfo* self, TBrowser* browser);
void TPPVStartInfo_Finalize(TPPVStartInfo* self);

// A link to paid content: its element is marked nxchrg on a page whose
// answer said "X-ETRESULT: OK". A link within the shown document is one only
// for a caller that names a pending item.
tova_bool TPPVDownloader_HasChargeMarker(TBrowserPane* pane, tova_pix element, const TContentRequest* request);
tova_bool TPPVDownloader_IsChargeLink(TBrowserPane* pane, tova_pix element, const TContentRequest* request);
tova_bool TPPVDownloader_IsChargeCommand(const TBrowserCommand* command, const void* context);
// The start record of a followed charge link: its request and the page's
// values; -8 for any other command or a page not charged.
int32_t TPPVDownloader_PrepareStart(int32_t value, const TBrowserCommand* command, void* window,
                                    TPPVStartInfo* start);
int32_t TPPVDownloader_Start(TPPVDownloader* self, TPPVStartInfo* start, TPPVSession** out_session);
void TPPVDownloader_EndSession(TPPVDownloader* self, TPPVSession* session);
tova_bool TPPVDownloader_Cancel(TPPVDownloader* self, TPPVSession* session);
void TPPVDownloader_Abort(TPPVDownloader* self, TPPVSession* session);
void TPPVDownloader_CancelAndEnd(TPPVDownloader* self, TPPVSession* session);
// The class the finished contents are handed over in (the operator's multi-contents).
inline void TPPVDownloader_SetUserContentClass(TPPVDownloader* self, TBK2MultiContentClass* klass)
{
    self->fUserContentClass = klass;
}
// The finished session's contents as one user content of kind 2, with a copy
// of the object parameters, the raw contents in order: 0; -8 for a session
// not done, failed or without contents (or no class); -6; the content
// layer's error, the user content then closed.
int32_t TPPVDownloader_MakeUserContent(TPPVDownloader* self, TPPVSession* session, TBK2MultiContent** out_content);
int32_t TPPVDownloader_Continue(TPPVDownloader* self, TPPVSession* session, const TPPVNextRequest* next);
// Lays the one downloaded page out in a download window that collects its
// inclusions. The host's yes to the collected notice fetches them in turn.
int32_t TPPVDownloader_CollectIncluded(TPPVDownloader* self, TPPVSession* session);
TBK2DLCont* TPPVDownloader_FindContent(TPPVDownloader* self, const TContentSpec* item);
int32_t TPPVDownloader_NumOfContents(TPPVDownloader* self, TPPVSession* session);
tova_bool TPPVDownloader_IsCharged(const void* any, const TPPVSession* session);
int32_t TPPVDownloader_Idle();
// The virus checks of a session at rest, when the browser has a checker
// factory (0 without one): the first content once three or more were
// downloaded, the collected inclusions' URLs once a download window
// collected them. Something found comes back as a check log; -6 or -1 when
// the checker failed.
struct TVirusCheckLog;
int32_t TPPVDownloader_CheckVirus(TPPVDownloader* self, TPPVSession* session, TVirusCheckLog** out_log);
int32_t TPPVDownloader_CheckIncludedURLs(TBrowser* browser, TPPVSession* session, TVirusCheckLog** out_log);
// A stored copy validated by a 304: the content's header becomes the 304
// answer's, whose pay-per-view values are this answer's. Without memory the
// content gets the error -6.
struct THTTPChannel;
void TPPVDownloader_StoreNotModifiedHeader(THTTPChannel* channel);
tova_bool TPPVDownloader_HasCleanSession(const TPPVSession* session);
int32_t TPPVDownloader_SetXHeaderValue(TPPVDownloader* self, TPPVStartInfo* start, TPPVSession* session,
                                       int32_t index, const char* value, int32_t length);

// How the container's transfer may be resumed, as a helper application's
// download is decided: -1 not at all, 0 by ranges, 1 of unknown length, 2
// larger than its type allows, 3 not needed.
int32_t TPPVDownloader_ResumeCheck(TBK2DLCont* container);

// A session at rest asks again for the rest of its last content, from the
// offset given (a range start handed in before wins); with the confirmation
// flag the session says nothing until the new transfer opens.
int32_t TPPVDownloader_Resume(TPPVDownloader* self, TPPVSession* session, int32_t value, tova_bool confirm);
// A finished session asks for a URL again: by ranges from the position,
// under the validator, when either is given, else whole as a request the
// host answered for.
int32_t TPPVDownloader_Restart(TPPVDownloader* self, TPPVSession* session, const char* url, int32_t length,
                               const char* validator, int32_t validator_length, int32_t position);
int32_t TPPVDownloader_SetRangeStart(TPPVDownloader* self, TPPVSession* session, int32_t position);
int32_t TPPVDownloader_SetContentType(TPPVDownloader* self, TPPVSession* session, int32_t id);
// What a later run needs to resume the session's last content, and the
// start record made again from it (its request asks for the record's URL).
int32_t TPPVDownloader_GetResumeInfo(TPPVDownloader* self, TPPVSession* session, TPPVResumeInfo* out_record);
int32_t TPPVStartInfo_FromResumeInfo(TBrowser* browser, const TPPVResumeInfo* record, TPPVStartInfo* out_start);
