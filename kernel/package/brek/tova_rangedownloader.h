// The ranged downloader: one large entity fetched so that it can be
// interrupted and resumed, every answer checked to be the continuation asked
// for, and the host told about the transfer through the command queue.
#pragma once

#include "package/brek/tova_bk2downloader.h"
#include "package/brek/tova_rangerecord.h"

struct TRangeSession;

enum : int32_t {
    TOVA_RANGESESSION_ST_NONE = 0,
    TOVA_RANGESESSION_ST_DOWNLOADING = 1,
    TOVA_RANGESESSION_ST_DOWNLOADED = 2,
    TOVA_RANGESESSION_ST_NOTICE_LOST = 3,
};

// Results of an ended transfer.
enum : int32_t {
    TOVA_RANGESESSION_E_RANGE = -9994,
    TOVA_RANGESESSION_E_NORANGE = -9995,
    TOVA_RANGESESSION_E_STOPPED = -9996,
    TOVA_RANGESESSION_E_FAILED = -9997,
    TOVA_RANGESESSION_E_STATUS = -9998,
    TOVA_RANGESESSION_E_NOHEADER = -9999,
};

// Notices to the host (user commands with copied data).
enum : int32_t {
    TOVA_RANGESESSION_CMD_LOST = 118,
    TOVA_RANGESESSION_CMD_STATE = 119,
    TOVA_RANGESESSION_CMD_DATA = 120,
};

struct TRangeStateNotice {
    int32_t fKind;  // 0 started, 1 ended
    TRangeSession* fSession;
    TBK2DLCont* fContainer;
    int32_t fResult;
};

// The URL is a reference of the notice's own, released with it: the host
// may read the notice after the session has let its container go.
struct TRangeDataNotice {
    TRangeSession* fSession;
    TURLString fURL;
    int32_t fOffset;
    int32_t fSize;
    TBK2DLCont* fContainer;
};

struct TRangeStartInfo {
    uint32_t fOwner;
    TRangeInfo fRangeInfo;
    TObjectParamLists fParams;
    TContentRequest fRequest;
    uint32_t fRequestFlags;  // TOVA_RANGEINFO_REQUEST_*
};

struct TRangeDownloader;

struct TRangeSession {
    TRangeDownloader* fDownloader;
    uint32_t fOwner;
    int32_t fState;
    int32_t fResult;
    uint32_t fFlags;  // 0x1: the caller asked it to stop
    TObjectParamLists fParams;
    TContentRequest fRequest;
    uint32_t fRequestFlags;
};

struct TRangeSessionInfo {
    TObjectParamLists fParams;
    TRangeInfo fRangeInfo;
};

struct TRangeDownloader {
    TBrowser* fBrowser;
    TBK2Downloader* fDownloader;
    TRangeSession* fSession;
    void* fReservedMemory;
};

int32_t TRangeDownloader_Initialize(TRangeDownloader* self, TBrowser* browser, TBK2Downloader* downloader);
void TRangeDownloader_Finalize(TRangeDownloader* self);

void TRangeStartInfo_Initialize(TRangeStartInfo* self);
void TRangeStartInfo_Finalize(TRangeStartInfo* self);
int32_t TRangeStartInfo_InitWithURL(uint32_t owner, const char* url, int32_t url_length, const char* validator,
                                    int32_t validator_length, int32_t size, const TObjectParamLists* params,
                                    TRangeStartInfo* out_start);
struct TBrowserCommand;
struct THelperApp;
struct THTTPStream;
// From the stream of a download-to-file command (code 19): its range
// record, with the stream type's MIME text as the type.
int32_t TRangeStartInfo_InitFromHelperApp(TBrowser* browser, const TBrowserCommand* command, void* unused,
                                          const TObjectParamLists* params, TRangeStartInfo* out_start);
int32_t TRangeStartInfo_InitFromSessionInfo(uint32_t owner, const TRangeSessionInfo* info, TRangeStartInfo* out_start);
int32_t TRangeStartInfo_SetSize(void* unused, TRangeInfo* range, int32_t size);

void TRangeSessionInfo_Finalize(TRangeSessionInfo* self);
int32_t TRangeSessionInfo_ContentType(TBrowser* browser, const TRangeSessionInfo* info, int32_t* out_id);

int32_t TRangeDownloader_AddHeader(TRangeDownloader* self, TRangeStartInfo* start, TRangeSession* session,
                                   const char* name, int32_t name_length, const char* value, int32_t value_length);
int32_t TRangeDownloader_Start(TRangeDownloader* self, TRangeStartInfo* start, TRangeSession** out_session);
int32_t TRangeDownloader_Cancel(TRangeDownloader* self, TRangeSession* session);
void TRangeDownloader_End(TRangeDownloader* self, TRangeSession* session);
void TRangeDownloader_CancelAndEnd(TRangeDownloader* self, TRangeSession* session);
int32_t TRangeDownloader_Restart(TRangeDownloader* self, TRangeSession* session, int32_t offset);
int32_t TRangeDownloader_SessionInfo(TRangeDownloader* self, TRangeSession* session, TRangeSessionInfo* out_info);
// The session's container whose content that HTTP stream carries, or nil.
TBK2DLCont* TRangeDownloader_FindContainer(TRangeDownloader* self, const THTTPStream* stream);
// How a helper application's download may go: 0 with ranges, -1 not at all,
// 1 a 3GPP file of unknown length, 2 larger than its type allows, 3 no
// ranged download needed.
int32_t TRangeDownloader_CheckDownload(const TBrowserCommand* command, THelperApp* helpers);
// The same decision over a transfer's figures: its type, declared length
// (-1 none), the bytes still counted on (-1 none) and received; the size
// rules apply only to an unfinished transfer.
int32_t TRangeDownloader_ResumeDecision(const TBrowser* browser, int32_t type, int32_t length, int32_t expected,
                                        int32_t received, tova_bool unfinished, TString header);
int32_t TRangeDownloader_SetContentType(TRangeDownloader* self, TRangeSession* session, int32_t id);
