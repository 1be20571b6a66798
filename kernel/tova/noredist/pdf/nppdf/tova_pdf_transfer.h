// The four ways a viewer moves a document between its sparse store and a
// local file (download, save, load, fill-up), each run in time slices
// through one 1024-byte buffer.
#pragma once

#include "common/docjoin_interface.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_download.h"

enum : uint32_t {
    TOVA_PDFUTIL_MODEFLAG_SAVE = 0x1,
    TOVA_PDFUTIL_MODEFLAG_LOAD = 0x2,
    TOVA_PDFUTIL_MODEFLAG_DOWNLOAD = 0x4,
    TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR = 0x8,
    TOVA_PDFUTIL_MODEFLAG_NO_RANGE = 0x10,
    TOVA_PDFUTIL_MODEFLAG_RESUMED = 0x2000,
    TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY = 0x4000,
    TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED = 0x8000,
    TOVA_PDFUTIL_MODEFLAG_FILE_CONTENT = 0x10000,
    TOVA_PDFUTIL_MODEFLAG_LOCAL_FILE = 0x20000,
    TOVA_PDFUTIL_MODEFLAG_FILLUP = 0x40000,
    TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR = 0x80000,
};

// Host notifications of the transfers: (notification, result, percentage).
enum : int32_t {
    TOVA_PDFNOTIFY_NO_RANGE = 7,      // the server ignored the ranges
    TOVA_PDFNOTIFY_HTTP_ERROR = 13,   // (13, error code, status)
    TOVA_PDFNOTIFY_DOWNLOAD = 19,
    TOVA_PDFNOTIFY_SAVE = 20,
    TOVA_PDFNOTIFY_LOAD = 21,
    TOVA_PDFNOTIFY_FILLUP = 23,
};

inline constexpr int32_t TOVA_PDFTRANSFER_BUFFER = 1024;
inline constexpr int32_t TOVA_PDFSAVE_HEADER = 8;

struct TPDFDownloader {
    TScatterContent* fStore;
    int32_t fRequestedOffset;  // the next byte to deliver
    int32_t fRequestSize;
};

struct TPDFSaveWriter {
    int32_t fStep;  // 0 header, 1 store, 2 done
    tova_bool fBare;
    TScatterContent* fStore;
    TScatterSerializer fSerializer;
};

struct TPDFLoadReader {
    int32_t fStep;  // 0 header, 1 store, 2 done
    TScatterContent* fStore;
    TScatterDeserializer fDeserializer;
    int32_t fFileSize;
    int32_t fReadLength;
};

using TPDFTransferNotifyProc = void (*)(void* client, int32_t notification, int32_t result, int32_t percent);
// Non-zero stops the transfer's own look at a response.
using TPDFTransferCheckContentProc = int32_t (*)(void* client, TContent* content);

// What a viewer instance keeps for its transfers; the viewer is one (its
// mode bits, store, glue handle and limits are these).
struct TPDFTransfer {
    uint32_t fModeFlag;
    TScatterContent* fScatterContent;
    // The document the viewer shows: closed when a download takes over the
    // view, refreshed when a fill-up has brought every byte. None for a
    // transfer without a viewer.
    TDocJoin* fHandle;
    TContentClass* fContentClass;  // what a new store's requests go through
    void* fPane;
    int32_t fNMax;  // 0: no-range documents are not read beyond their first page
    int32_t fRMax;  // the most asked for at once: the size of each request
    int32_t fTimeSlice;  // milliseconds per step
    tova_file fFile;
    tova_handle fBuffer;
    int32_t fValidLen;
    TPDFDownloader fDownloader;
    TPDFSaveWriter fSaveWriter;
    TPDFLoadReader fDeserializer;
    int32_t fLastPercent;
    void* fClient;
    TPDFTransferNotifyProc fNotifyProc;
    TPDFTransferCheckContentProc fCheckProc;
};

void TPDFTransfer_Initialize(TPDFTransfer* self);

// ---- Sequential reading out of the store ----
void TPDFDownloader_Initialize(TPDFDownloader* self, TScatterContent* store, int32_t offset, int32_t request_size);
void TPDFDownloader_Clear(TPDFDownloader* self);
// The block holding the next offset, or -3 once the missing bytes are asked for (-6).
int32_t TPDFDownloader_FetchBlock(TPDFDownloader* self, tova_pix* out_block);
// 0 at the end, -2 the buffer is full, -3 waiting for bytes, -1 a block gave none, -6.
int32_t TPDFDownloader_Read(TPDFDownloader* self, uint8_t* buffer, int32_t room, int32_t* out_count);
// 0 once every byte is stored, -3 while waiting, -6.
int32_t TPDFDownloader_FillUp(TPDFDownloader* self);
int32_t TPDFDownloader_Progress(TPDFDownloader* self);

// ---- The saved-store file: an 8-byte header, then the serialised store ----
void TPDFSaveWriter_Initialize(TPDFSaveWriter* self, TScatterContent* store, tova_bool bare);
int32_t TPDFSaveWriter_Write(TPDFSaveWriter* self, uint8_t** io_buffer, int32_t* io_room);
void TPDFLoadReader_Initialize(TPDFLoadReader* self, int32_t file_size);
// -2 once the data is used up, 0 when a header says there is no store, -6, -1.
int32_t TPDFLoadReader_Read(TPDFLoadReader* self, const uint8_t** io_data, int32_t* io_length);
int32_t TPDFLoadReader_Progress(const TPDFLoadReader* self);

// ---- Transfers ----
tova_bool TPDFDownload_CanDownload(const TPDFTransfer* self);
tova_bool TPDFDownload_CanSave(const TPDFTransfer* self);
tova_bool TPDFDownload_CanFillUp(const TPDFTransfer* self);
int32_t TPDFDownload_OpenFile(TPDFTransfer* self, const char* name, int32_t mode);
void TPDFDownload_CloseFile(TPDFTransfer* self);
int32_t TPDFDownload_StartDownload(TPDFTransfer* self, const char* name);
// The store is new and the instance's; -1 when the file holds the whole length already.
int32_t TPDFDownload_Resume(TPDFTransfer* self, const char* name, const char* url, int32_t url_length,
                            int32_t content_length, const char* validator, int32_t validator_length);
int32_t TPDFDownload_StartSave(TPDFTransfer* self, const char* name, tova_bool saved_store_form);
int32_t TPDFDownload_StartLoad(TPDFTransfer* self, const char* name);
int32_t TPDFDownload_StartFillUp(TPDFTransfer* self);
int32_t TPDFDownload_DownloadStep(TPDFTransfer* self);
int32_t TPDFDownload_SaveStep(TPDFTransfer* self);
int32_t TPDFDownload_LoadStep(TPDFTransfer* self);
int32_t TPDFDownload_FillUpStep(TPDFTransfer* self);
void TPDFDownload_EndDownload(TPDFTransfer* self);
void TPDFDownload_EndSave(TPDFTransfer* self);
// 0 with the loaded store made the instance's, or -8 when there is none to use.
int32_t TPDFDownload_EndLoad(TPDFTransfer* self);
void TPDFDownload_EndFillUp(TPDFTransfer* self);
// Ends whichever transfers run (download, fill-up, save, load), each told
// to the host as failed first when `notify`.
void TPDFDownload_EndTransfers(TPDFTransfer* self, tova_bool notify);
tova_bool TPDFDownload_HasFailed(const TPDFTransfer* self);
// The store's requests go through the instance's content class and pane, and
// their responses to the transfer.
void TPDFDownload_AttachStore(TPDFTransfer* self, TScatterContent* store);
void TPDFDownload_ResponseProc(void* client, TContent* content);

// The size of a file, -1 when it cannot be opened.
int32_t TPDFUtil_FileSize(const char* file_name);
