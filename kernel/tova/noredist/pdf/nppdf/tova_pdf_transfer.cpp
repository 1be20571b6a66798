/*
 * Moves a document between the network, the sparse store and a local file in short steps, so that
 * no call waits for bytes. A transfer is begun by a Start function or by Resume, which set a mode
 * flag, and is then driven by calling the matching Step until it returns neither TOVA_E_WOULDBLOCK
 * nor TOVA_E_IOSLEEP; the Step itself then calls the matching End. Download, save and load share
 * one file and one buffer, while download and fill-up share one downloader, so the mode flags
 * decide what may start. Responses reach TPDFDownload_ResponseProc between steps, and it leaves
 * its verdict in the flags for the next download step to find.
 */
#include "tova/noredist/pdf/nppdf/tova_pdf_transfer.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

constexpr int32_t kModeCreate = 14;  // write, created or truncated
constexpr int32_t kModeAppend = 6;   // write, created when missing
constexpr int32_t kModeRead = 1;

// While one of these modes is set, neither a download nor a fill-up may start. Saving uses the
// same set without the first-page mode.
constexpr uint32_t kBusyModes = TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY | TOVA_PDFUTIL_MODEFLAG_FILE_CONTENT |
                                TOVA_PDFUTIL_MODEFLAG_SAVE | TOVA_PDFUTIL_MODEFLAG_LOAD |
                                TOVA_PDFUTIL_MODEFLAG_DOWNLOAD | TOVA_PDFUTIL_MODEFLAG_FILLUP;
// The three modes that own fFile and fBuffer. TPDFDownload_OpenFile refuses while one is set,
// since a second transfer would overwrite the handles of the first.
constexpr uint32_t kFileModes = TOVA_PDFUTIL_MODEFLAG_SAVE | TOVA_PDFUTIL_MODEFLAG_LOAD | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD;

// A transfer without a notify procedure runs silently.
void Notify(TPDFTransfer* self, int32_t notification, int32_t result, int32_t percent)
{
    if (self->fNotifyProc) self->fNotifyProc(self->fClient, notification, result, percent);
}

// The subtraction is unsigned, so it survives the tick counter wrapping: a start of 0xFFFFFFF0 and
// a present tick of 0x10 give 32 elapsed ticks.
bool SliceLeft(uint32_t start, int32_t slice) { return int32_t(tovaGetTickCountPeer() - start) < slice; }

// The progress figure of the open requests: how many of them announce a length.
int32_t OpenRequestFigure(TScatterContent* store)
{
    int32_t open = 0, counted = 0, total = 0, received = 0;
    TScatterContent_GetProgress(store, &open, &counted, &total, &received);
    return counted;
}

// Bytes that requests still running have brought in. Progress adds them to the offset so that the
// figure moves before a request is complete.
int32_t ReceivedByOpenRequests(TScatterContent* store)
{
    int32_t open = 0, counted = 0, total = 0, received = 0;
    TScatterContent_GetProgress(store, &open, &counted, &total, &received);
    return received;
}

// What became of the buffer: emptied, partly written with the rest kept, or a write error. Only
// Whole lets a step go round its loop again.
enum class Flush { Whole, Short, Failed };

// Writes what the buffer holds; a short write keeps the rest at its front.
Flush FlushBuffer(TPDFTransfer* self, uint8_t* buffer)
{
    if (self->fValidLen == 0) return Flush::Whole;
    // With 10 bytes held and 4 written, fValidLen becomes 6 and those 6 move to the front, where
    // the next step appends behind them. The order of the file is therefore kept across short
    // writes.
    const int32_t written = tovaFileWritePeer(self->fFile, buffer, self->fValidLen);
    if (written < 0) return Flush::Failed;
    self->fValidLen -= written;
    if (self->fValidLen == 0) return Flush::Whole;
    memmove(buffer, buffer + written, size_t(self->fValidLen));
    return Flush::Short;
}

// The viewer shows the download's progress in place of the document.
void CloseDocument(TPDFTransfer* self)
{
    // fHandle itself is left set; the end of a fill-up still refreshes through it.
    if (self->fHandle) TDocJoin_DeleteDoc(self->fHandle);
}

}  // namespace

// Gives -1 when the file cannot be opened. Resume takes that as nothing fetched yet, while
// StartLoad takes it as an error.
int32_t TPDFUtil_FileSize(const char* name)
{
    const tova_file file = tovaFileOpenPeer(name, kModeRead);
    if (file == tova_file_nil) return -1;
    // The position after seeking to the end is the size.
    const int32_t size = tovaFileSeekPeer(file, 0, 2);
    tovaFileClosePeer(file);
    return size;
}

void TPDFTransfer_Initialize(TPDFTransfer* self)
{
    *self = TPDFTransfer{};
    // CloseFile compares against the nil file, so the field must hold it before the first
    // transfer.
    self->fFile = tova_file_nil;
    // No real progress figure is -1, so the first percent counts as a change and is reported, even
    // when it is 0.
    self->fLastPercent = -1;
}

// ---- Sequential reading ----

void TPDFDownloader_Initialize(TPDFDownloader* self, TScatterContent* store, int32_t offset, int32_t request_size)
{
    *self = TPDFDownloader{store, offset, request_size};
}

// Leaves the downloader without a store, so it must be initialized again before it is used, and
// any progress figure must be taken beforehand.
void TPDFDownloader_Clear(TPDFDownloader* self) { *self = TPDFDownloader{}; }

// Finds the block that holds the current offset, or sees to it that one is on its way.
// TOVA_E_IOSLEEP means to call again once more bytes have arrived; the offset is not moved here.
int32_t TPDFDownloader_FetchBlock(TPDFDownloader* self, tova_pix* out_block)
{
    TScatterContent* store = self->fStore;
    *out_block = TScatterContent_FindBlock(store, self->fRequestedOffset);
    if (*out_block) return TOVA_E_OK;
    // A request already covers the offset. Without this test each retry would ask for the same
    // bytes again.
    if (TScatterContent_FindRequested(store, self->fRequestedOffset)) return TOVA_E_IOSLEEP;
    // When the server does not serve ranges, the only way to the offset is to read the body as a
    // whole.
    if (TScatterContent_IsNoRange(store))
        return TScatterContent_OpenNoRangeRequest(store) ? TOVA_E_IOSLEEP : TOVA_E_NOMEM;
    // Asks only for what is missing, and for no more than one request's worth: a gap of 5000 bytes
    // with a request size of 2000 gives a request for 2000.
    int32_t len = TScatterContent_GapLength(store, self->fRequestedOffset);
    if (len > self->fRequestSize) len = self->fRequestSize;
    if (!TScatterContent_AddRange(store, self->fRequestedOffset, len, tova_false) || !TScatterContent_OpenRequests(store))
        return TOVA_E_NOMEM;
    return TOVA_E_IOSLEEP;
}

// Copies consecutive bytes from the current offset, across as many blocks as the room takes.
// out_count can be above zero with any result, so the caller must take the bytes before it looks
// at the result. TOVA_E_OK comes only once the offset has reached the length: with 1000 bytes and
// room for 1000, the first call gives 1000 bytes and TOVA_E_WOULDBLOCK, the next gives none and
// TOVA_E_OK.
int32_t TPDFDownloader_Read(TPDFDownloader* self, uint8_t* buffer, int32_t room, int32_t* out_count)
{
    *out_count = 0;
    const int32_t length = TScatterContent_ContentLength(self->fStore);
    // Until the length is known there is no telling where the document ends.
    if (length < 0) return TOVA_E_IOSLEEP;
    while (*out_count < room) {
        if (self->fRequestedOffset >= length) return TOVA_E_OK;
        tova_pix block = tova_pix_nil;
        const int32_t fetched = TPDFDownloader_FetchBlock(self, &block);
        if (fetched != TOVA_E_OK) return fetched;
        uint8_t* data = nullptr;
        const TScatterBlock* record = TScatterContent_LockBlock(self->fStore, block, &data);
        int32_t count = 0;
        if (record && data) {
            // The offset may lie inside the block: for a block of 100 bytes at 400 and an offset
            // of 450, 50 bytes remain, copied from position 50 of its data.
            const int32_t in_block = iTScatterRange_End(record->fRange) - self->fRequestedOffset;
            count = in_block < room - *out_count ? in_block : room - *out_count;
            if (count > 0) memcpy(buffer + *out_count, data + (self->fRequestedOffset - record->fRange.off), size_t(count));
        }
        // Unlocked before the count is judged, so that the error return does not leave the block
        // locked.
        TScatterContent_UnlockBlock(self->fStore, block);
        // A block that yields nothing would leave the offset where it is and the loop would never
        // end.
        if (count <= 0) return TOVA_E_GENERIC;
        self->fRequestedOffset += count;
        *out_count += count;
    }
    return TOVA_E_WOULDBLOCK;
}

// Walks the store from block to block and requests each gap it meets, without copying a byte. It
// goes on until a block is missing or the end is reached, so there is no time slice here.
int32_t TPDFDownloader_FillUp(TPDFDownloader* self)
{
    const int32_t length = TScatterContent_ContentLength(self->fStore);
    if (length < 0) return TOVA_E_IOSLEEP;
    while (self->fRequestedOffset < length) {
        tova_pix block = tova_pix_nil;
        const int32_t fetched = TPDFDownloader_FetchBlock(self, &block);
        if (fetched != TOVA_E_OK) return fetched;
        const TScatterRange range = iTScatterContent_ReadBlock(self->fStore, block).fBlock.fRange;
        const int32_t end = iTScatterRange_End(range);
        // The offset must grow on each round, or the loop would not end.
        if (end <= self->fRequestedOffset) return TOVA_E_GENERIC;
        self->fRequestedOffset = end;
    }
    return TOVA_E_OK;
}

// Gives 100 only when the offset has reached the end; before that the figure starts at 1. With a
// length of 1000, an offset of 250 and 250 bytes received by open requests, it is 500 * 98 / 1000
// + 1 = 50.
int32_t TPDFDownloader_Progress(TPDFDownloader* self)
{
    const int32_t length = TScatterContent_ContentLength(self->fStore);
    if (length <= 0) return 1;
    if (self->fRequestedOffset >= length) return 100;
    // Widened to 64 bits because the product with 98 overflows 32 bits from about 22 million bytes
    // on.
    const int64_t done = int64_t(self->fRequestedOffset) + ReceivedByOpenRequests(self->fStore);
    return int32_t(done * 98 / length) + 1;
}

// ---- The saved-store file ----

void TPDFSaveWriter_Initialize(TPDFSaveWriter* self, TScatterContent* store, tova_bool bare)
{
    *self = TPDFSaveWriter{};
    self->fStore = store;
    self->fBare = bare;
    // Step 0 writes the header, step 1 the store, step 2 has nothing left. The bare form has no
    // header and so starts at 1.
    self->fStep = bare ? 1 : 0;
    if (store) TScatterSerializer_Initialize(&self->fSerializer, store, bare ? uint32_t(TOVA_SCTSER_FLAG_BARE) : 0u);
}

// Advances io_buffer and lowers io_room by what it wrote, and picks up where it stopped on the
// next call. Once finished it keeps returning TOVA_E_OK and writes nothing, which lets SaveStep
// call it again just to flush the remainder.
int32_t TPDFSaveWriter_Write(TPDFSaveWriter* self, uint8_t** io_buffer, int32_t* io_room)
{
    if (self->fStep == 0) {
        // The header is written in one piece; with too little room nothing is touched and the
        // caller comes back with an emptier buffer.
        if (*io_room < TOVA_PDFSAVE_HEADER) return TOVA_E_WOULDBLOCK;
        iTScatterContent_PutWord(*io_buffer, 0);
        // The second word tells the reader whether a store follows; TPDFLoadReader_Read tests it
        // for 1.
        iTScatterContent_PutWord(*io_buffer + 4, self->fStore ? 1 : 0);
        *io_buffer += TOVA_PDFSAVE_HEADER;
        *io_room -= TOVA_PDFSAVE_HEADER;
        self->fStep = self->fStore ? 1 : 2;
    }
    if (self->fStep == 1) {
        const int32_t result = TScatterSerializer_Write(&self->fSerializer, io_buffer, io_room);
        if (result != TOVA_E_OK) return result;
        self->fStep = 2;
    }
    return TOVA_E_OK;
}

void TPDFLoadReader_Initialize(TPDFLoadReader* self, int32_t file_size)
{
    *self = TPDFLoadReader{};
    self->fFileSize = file_size;
}

// Advances io_data and lowers io_length by what it consumed. Bytes it could not use yet, such as
// part of a header, stay with the caller, who must offer them again in front of the new ones.
int32_t TPDFLoadReader_Read(TPDFLoadReader* self, const uint8_t** io_data, int32_t* io_length)
{
    const int32_t before = *io_length;
    int32_t result = TOVA_E_WOULDBLOCK;
    if (self->fStep == 0 && *io_length >= TOVA_PDFSAVE_HEADER) {
        // The version word is expected to be 0 and not acted on.
        const int32_t kind = iTScatterContent_GetWord(*io_data + 4);
        *io_data += TOVA_PDFSAVE_HEADER;
        *io_length -= TOVA_PDFSAVE_HEADER;
        if (kind == 1) {
            // The reader holds this store until TPDFDownload_EndLoad takes it over.
            self->fStore = TScatterContent_New(nullptr, nullptr);
            if (!self->fStore) return TOVA_E_NOMEM;
            TScatterDeserializer_Initialize(&self->fDeserializer, self->fStore);
            self->fStep = 1;
        } else {
            // The file says that it holds no store. The reading succeeds, but fStore stays null
            // and TPDFDownload_EndLoad turns that into TOVA_E_INVAL.
            self->fStep = 2;
            result = TOVA_E_OK;
        }
    }
    if (self->fStep == 1) result = TScatterDeserializer_Read(&self->fDeserializer, io_data, io_length);
    self->fReadLength += before - *io_length;
    // Keeps the progress at 100 or below if the file has grown since its size was taken.
    if (self->fReadLength > self->fFileSize) self->fReadLength = self->fFileSize;
    return result;
}

int32_t TPDFLoadReader_Progress(const TPDFLoadReader* self)
{
    // An unknown or empty size gives -1, the same value as the initial fLastPercent, so it is not
    // reported as progress.
    return self->fFileSize <= 0 ? -1 : int32_t(int64_t(self->fReadLength) * 100 / self->fFileSize);
}

// ---- Transfers ----

tova_bool TPDFDownload_CanDownload(const TPDFTransfer* self)
{
    if (self->fModeFlag & kBusyModes) return tova_false;
    const TScatterContent* store = self->fScatterContent;
    // With fNMax at 0 the download depends on ranges, so the length must be known and the server
    // must serve them. Otherwise a missing store passes here, and StartDownload tests for it
    // separately.
    if (self->fNMax == 0 && (!store || store->fContentLength < 0 || TScatterContent_IsNoRange(store))) return tova_false;
    return tova_true;
}

tova_bool TPDFDownload_CanSave(const TPDFTransfer* self)
{
    const TScatterContent* store = self->fScatterContent;
    // The first-page mode is taken out of the mask, so a document being read that way can still be
    // saved.
    return store && store->fContentLength >= 0 && !(self->fModeFlag & kBusyModes & ~TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY)
               ? tova_true
               : tova_false;
}

tova_bool TPDFDownload_CanFillUp(const TPDFTransfer* self)
{
    const TScatterContent* store = self->fScatterContent;
    // Filling gaps needs ranges whatever fNMax is, unlike a download.
    return store && store->fContentLength >= 0 && !TScatterContent_IsNoRange(store) && !(self->fModeFlag & kBusyModes)
               ? tova_true
               : tova_false;
}

// Acquires the buffer and the file together: on failure neither is held, so a caller has nothing
// to undo. The mode flag is left for the caller to set.
int32_t TPDFDownload_OpenFile(TPDFTransfer* self, const char* name, int32_t mode)
{
    if (self->fModeFlag & kFileModes) return TOVA_E_GENERIC;
    {
        const TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
        self->fBuffer = tova_std_handle_alloc(TOVA_PDFTRANSFER_BUFFER);
    }
    if (!self->fBuffer) return TOVA_E_NOMEM;
    self->fValidLen = 0;
    self->fFile = tovaFileOpenPeer(name, mode);
    if (self->fFile == tova_file_nil) {
        tova_std_handle_free(self->fBuffer);
        self->fBuffer = tova_handle_nil;
        return TOVA_E_GENERIC;
    }
    return TOVA_E_OK;
}

// May be called repeatedly, as the error paths do before the End functions close once more. Bytes
// still in the buffer are dropped, so on success it must be empty first.
void TPDFDownload_CloseFile(TPDFTransfer* self)
{
    if (self->fFile != tova_file_nil) tovaFileClosePeer(self->fFile);
    self->fFile = tova_file_nil;
    if (self->fBuffer) tova_std_handle_free(self->fBuffer);
    self->fBuffer = tova_handle_nil;
    self->fValidLen = 0;
}

int32_t TPDFDownload_StartDownload(TPDFTransfer* self, const char* name)
{
    // The range conditions do not prove that there is a store, hence the second test.
    if (!TPDFDownload_CanDownload(self) || !self->fScatterContent) return TOVA_E_GENERIC;
    const int32_t opened = TPDFDownload_OpenFile(self, name, kModeCreate);
    if (opened != TOVA_E_OK) return opened;
    TScatterContent* store = self->fScatterContent;
    TPDFDownloader_Initialize(&self->fDownloader, store, 0, self->fRMax);
    // Attached before a request is opened, so that the response finds its way to
    // TPDFDownload_ResponseProc.
    TPDFDownload_AttachStore(self, store);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_RESUMED);
    // Without a length there is nothing to cut into ranges, so the whole body is requested; if
    // that cannot be opened, the store is switched to reading without ranges and tried once more.
    if (store->fContentLength < 0 && !iTScatterContent_OpenWholeBodyRequest(store)) {
        TScatterContent_SetNoRange(store);
        if (!TScatterContent_OpenNoRangeRequest(store)) {
            TPDFDownload_CloseFile(self);
            return TOVA_E_NOMEM;
        }
    }
    // Set only after the requests are open, so a failed start leaves no download mode behind. An
    // error left by an earlier download is cleared here, or the first step would stop at once.
    self->fModeFlag = (self->fModeFlag | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD) & ~uint32_t(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR);
    self->fLastPercent = -1;
    CloseDocument(self);
    return TOVA_E_OK;
}

// Continues a partly downloaded file with a new store that begins at the file's present size. It
// refuses when a store exists already. A negative content_length means unknown, and the first
// response then supplies it.
int32_t TPDFDownload_Resume(TPDFTransfer* self, const char* name, const char* url, int32_t url_length,
                            int32_t content_length, const char* validator, int32_t validator_length)
{
    if (self->fScatterContent || (self->fModeFlag & kBusyModes)) return TOVA_E_GENERIC;
    const int32_t size = TPDFUtil_FileSize(name);
    const int32_t have = size < 0 ? 0 : size;
    int32_t request = self->fRMax;
    // With 8000 of 10000 bytes present and fRMax at 4096, the request is 2000; with all 10000
    // present it is 0 and the call fails, as nothing is left to fetch.
    if (content_length >= 0 && content_length - have < request) request = content_length - have;
    if (request <= 0) return TOVA_E_GENERIC;
    TScatterContent* store = TScatterContent_New(self->fContentClass, self->fPane);
    if (!store) return TOVA_E_NOMEM;
    TScatterContent_SetURL(store, FixedString_NewSS(url, url_length));
    if (validator) TScatterContent_SetLastModified(store, String_NewSS(validator, validator_length));
    TScatterContent_SetContentLength(store, content_length);
    const int32_t opened = TPDFDownload_OpenFile(self, name, kModeAppend);
    if (opened != TOVA_E_OK) {
        // Until it is put into fScatterContent the store belongs to this function, which must
        // delete it on failure.
        TScatterContent_Delete(store);
        return opened;
    }
    // New bytes must follow those already in the file, matching the downloader's start at the same
    // offset.
    tovaFileSeekPeer(self->fFile, 0, 2);
    self->fScatterContent = store;
    TPDFDownloader_Initialize(&self->fDownloader, store, have, self->fRMax);
    TPDFDownload_AttachStore(self, store);
    if (!TScatterContent_AddRange(store, have, request, tova_false) || !TScatterContent_OpenRequests(store)) {
        TPDFDownload_CloseFile(self);
        return TOVA_E_NOMEM;
    }
    // The resumed flag lets TPDFDownload_ResponseProc take the total length from a response and
    // treat status 416 as an error.
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD | TOVA_PDFUTIL_MODEFLAG_RESUMED;
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR);
    self->fLastPercent = -1;
    CloseDocument(self);
    return TOVA_E_OK;
}

int32_t TPDFDownload_StartSave(TPDFTransfer* self, const char* name, tova_bool saved_store_form)
{
    if (!TPDFDownload_CanSave(self)) return TOVA_E_GENERIC;
    const int32_t opened = TPDFDownload_OpenFile(self, name, kModeCreate);
    if (opened != TOVA_E_OK) return opened;
    // The flag is turned round: the saved-store form is the one with a header, the other is bare.
    TPDFSaveWriter_Initialize(&self->fSaveWriter, self->fScatterContent, saved_store_form ? tova_false : tova_true);
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SAVE;
    self->fLastPercent = -1;
    return TOVA_E_OK;
}

int32_t TPDFDownload_StartLoad(TPDFTransfer* self, const char* name)
{
    // The size is needed only for the progress figure, but it also shows a missing file before the
    // buffer is allocated.
    const int32_t size = TPDFUtil_FileSize(name);
    if (size < 0) return TOVA_E_GENERIC;
    const int32_t opened = TPDFDownload_OpenFile(self, name, kModeRead);
    if (opened != TOVA_E_OK) return opened;
    TPDFLoadReader_Initialize(&self->fDeserializer, size);
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_LOAD;
    self->fLastPercent = -1;
    return TOVA_E_OK;
}

// Needs no file or buffer, since the bytes stay in the store.
int32_t TPDFDownload_StartFillUp(TPDFTransfer* self)
{
    if (!TPDFDownload_CanFillUp(self)) return TOVA_E_GENERIC;
    TPDFDownloader_Initialize(&self->fDownloader, self->fScatterContent, 0, self->fRMax);
    self->fModeFlag = (self->fModeFlag | TOVA_PDFUTIL_MODEFLAG_FILLUP) & ~uint32_t(TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR);
    self->fLastPercent = -1;
    return TOVA_E_OK;
}

int32_t TPDFDownload_DownloadStep(TPDFTransfer* self)
{
    // TPDFDownload_ResponseProc has closed the file and freed the buffer when it set this flag, so
    // this must be tested before the buffer is locked.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) {
        TPDFDownload_CloseFile(self);
        // The percent is taken before EndDownload, which clears the downloader.
        Notify(self, TOVA_PDFNOTIFY_DOWNLOAD, TOVA_E_GENERIC, TPDFDownloader_Progress(&self->fDownloader));
        TPDFDownload_EndDownload(self);
        return TOVA_E_GENERIC;
    }
    const int32_t start_offset = self->fDownloader.fRequestedOffset;
    const uint32_t start = tovaGetTickCountPeer();
    auto* buffer = static_cast<uint8_t*>(tova_std_handle_lock(self->fBuffer));
    int32_t result = TOVA_E_WOULDBLOCK;
    Flush flush = Flush::Whole;
    do {
        int32_t count = 0;
        // Reads behind the bytes a short write left over, so old and new bytes go out in order.
        result = TPDFDownloader_Read(&self->fDownloader, buffer + self->fValidLen, TOVA_PDFTRANSFER_BUFFER - self->fValidLen,
                                     &count);
        self->fValidLen += count;
        flush = FlushBuffer(self, buffer);
        if (flush == Flush::Failed) result = TOVA_E_GENERIC;
        // Bytes still buffered at the end are written on the next step.
        if (result == TOVA_E_OK && self->fValidLen > 0) result = TOVA_E_WOULDBLOCK;
    } while (result == TOVA_E_WOULDBLOCK && flush == Flush::Whole && SliceLeft(start, self->fTimeSlice));
    tova_std_handle_unlock(self->fBuffer);
    const int32_t percent = TPDFDownloader_Progress(&self->fDownloader);
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        // Stays quiet when nothing has moved, unless at least two open requests announce a length.
        if (self->fDownloader.fRequestedOffset != start_offset || OpenRequestFigure(self->fScatterContent) >= 2)
            Notify(self, TOVA_PDFNOTIFY_DOWNLOAD, result, percent);
        return result;
    }
    TPDFDownload_CloseFile(self);
    // The flag outlives the transfer: EndDownload and TPDFDownload_HasFailed read it afterwards.
    if (result != TOVA_E_OK) self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    Notify(self, TOVA_PDFNOTIFY_DOWNLOAD, result, percent);
    TPDFDownload_EndDownload(self);
    return result;
}

int32_t TPDFDownload_SaveStep(TPDFTransfer* self)
{
    const uint32_t start = tovaGetTickCountPeer();
    auto* buffer = static_cast<uint8_t*>(tova_std_handle_lock(self->fBuffer));
    int32_t result = TOVA_E_WOULDBLOCK;
    Flush flush = Flush::Whole;
    do {
        uint8_t* at = buffer + self->fValidLen;
        int32_t room = TOVA_PDFTRANSFER_BUFFER - self->fValidLen;
        result = TPDFSaveWriter_Write(&self->fSaveWriter, &at, &room);
        // What is left of the room gives the fill level, leftover bytes included: 100 kept and 500
        // newly written make 600.
        self->fValidLen = TOVA_PDFTRANSFER_BUFFER - room;
        flush = FlushBuffer(self, buffer);
        if (flush == Flush::Failed) result = TOVA_E_GENERIC;
    } while (result == TOVA_E_WOULDBLOCK && flush == Flush::Whole && SliceLeft(start, self->fTimeSlice));
    tova_std_handle_unlock(self->fBuffer);
    const int32_t percent = self->fSaveWriter.fStore ? TScatterSerializer_Progress(&self->fSaveWriter.fSerializer) : 100;
    // The writer may be finished while a short write still holds bytes back. The save then counts
    // as running, and the next step writes the rest.
    if (result == TOVA_E_GENERIC || (result == TOVA_E_OK && self->fValidLen == 0)) {
        Notify(self, TOVA_PDFNOTIFY_SAVE, result, percent);
        TPDFDownload_EndSave(self);
        return result;
    }
    if (percent != self->fLastPercent) Notify(self, TOVA_PDFNOTIFY_SAVE, TOVA_E_WOULDBLOCK, percent);
    self->fLastPercent = percent;
    return TOVA_E_WOULDBLOCK;
}

// Feeds the file to the reader piece by piece. Whether it succeeds or fails, the load is ended
// before the client is told, so that the client already finds the new store in place.
int32_t TPDFDownload_LoadStep(TPDFTransfer* self)
{
    const uint32_t start = tovaGetTickCountPeer();
    auto* buffer = static_cast<uint8_t*>(tova_std_handle_lock(self->fBuffer));
    int32_t result = TOVA_E_WOULDBLOCK;
    bool at_end = false;
    do {
        const int32_t got = tovaFileReadPeer(self->fFile, buffer + self->fValidLen, TOVA_PDFTRANSFER_BUFFER - self->fValidLen);
        if (got < 0) {
            result = TOVA_E_GENERIC;
            break;
        }
        at_end = got == 0;
        self->fValidLen += got;
        const uint8_t* data = buffer;
        int32_t length = self->fValidLen;
        result = TPDFLoadReader_Read(&self->fDeserializer, &data, &length);
        // The unread tail moves to the front and the next read appends to it, so an item split
        // between two reads becomes whole.
        memmove(buffer, data, size_t(length));
        self->fValidLen = length;
        // The end of the file ends the load even if the reader wanted more; TPDFDownload_EndLoad
        // then judges what was built.
        if (result == TOVA_E_WOULDBLOCK && at_end) result = TOVA_E_OK;
    } while (result == TOVA_E_WOULDBLOCK && SliceLeft(start, self->fTimeSlice));
    tova_std_handle_unlock(self->fBuffer);
    const int32_t percent = TPDFLoadReader_Progress(&self->fDeserializer);
    if (result == TOVA_E_WOULDBLOCK) {
        if (percent != self->fLastPercent) Notify(self, TOVA_PDFNOTIFY_LOAD, result, percent);
        self->fLastPercent = percent;
        return result;
    }
    const int32_t ended = TPDFDownload_EndLoad(self);
    // An error from the reading takes precedence over the result of ending.
    if (result == TOVA_E_OK) result = ended;
    Notify(self, TOVA_PDFNOTIFY_LOAD, result, percent);
    return result;
}

int32_t TPDFDownload_FillUpStep(TPDFTransfer* self)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR) {
        Notify(self, TOVA_PDFNOTIFY_FILLUP, TOVA_E_GENERIC, TPDFDownloader_Progress(&self->fDownloader));
        TPDFDownload_EndFillUp(self);
        return TOVA_E_GENERIC;
    }
    const int32_t start_offset = self->fDownloader.fRequestedOffset;
    const int32_t result = TPDFDownloader_FillUp(&self->fDownloader);
    const int32_t percent = TPDFDownloader_Progress(&self->fDownloader);
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        if (self->fDownloader.fRequestedOffset != start_offset || OpenRequestFigure(self->fScatterContent) >= 2)
            Notify(self, TOVA_PDFNOTIFY_FILLUP, result, percent);
        return result;
    }
    if (result != TOVA_E_OK) self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FILLUP_ERROR;
    Notify(self, TOVA_PDFNOTIFY_FILLUP, result, percent);
    TPDFDownload_EndFillUp(self);
    return result;
}

void TPDFDownload_EndDownload(TPDFTransfer* self)
{
    TPDFDownloader_Clear(&self->fDownloader);
    TPDFDownload_CloseFile(self);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD);
    // With fNMax at 0, a download that failed because ranges are not served is not marked as
    // ended. TPDFDownload_HasFailed likewise does not count it as a failure.
    const bool quiet_fall_back = self->fNMax == 0 && (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) &&
                                 (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR);
    if (!quiet_fall_back) self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED;
}

void TPDFDownload_EndSave(TPDFTransfer* self)
{
    TPDFDownload_CloseFile(self);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_SAVE);
}

// Turns what the reader built into the transfer's store. It also runs after a failed or stopped
// load, so a partly read store can be taken over as well, provided it has an address and some
// bytes.
int32_t TPDFDownload_EndLoad(TPDFTransfer* self)
{
    TPDFLoadReader* reader = &self->fDeserializer;
    // Step 1 means that the deserializer was started and must be finalized; setting step 2
    // afterwards keeps that from happening twice.
    if (reader->fStep == 1) TScatterDeserializer_Finalize(&reader->fDeserializer);
    reader->fStep = 2;
    TPDFDownload_CloseFile(self);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_LOAD);
    TScatterContent* store = reader->fStore;
    // Ownership passes to the local variable, so the reader keeps no pointer to a store that may
    // be deleted below.
    reader->fStore = nullptr;
    if (!store) return TOVA_E_INVAL;
    if (!store->fURL || TScatterContent_CurrentLength(store) == 0) {
        TScatterContent_Delete(store);
        return TOVA_E_INVAL;
    }
    // The loaded store fetches what it lacks as the one it replaces did.
    TContentClass* content_class = self->fContentClass;
    void* pane = self->fPane;
    // Must be read before the old store is deleted further down.
    if (!content_class && self->fScatterContent) {
        content_class = self->fScatterContent->fContentClass;
        pane = self->fScatterContent->fPane;
    }
    TScatterContent_SetOwner(store, content_class, pane);
    // The glue's document reads the store it replaces: it goes first.
    CloseDocument(self);
    if (self->fScatterContent) TScatterContent_Delete(self->fScatterContent);
    self->fScatterContent = store;
    return TOVA_E_OK;
}

void TPDFDownload_EndFillUp(TPDFTransfer* self)
{
    TPDFDownloader_Clear(&self->fDownloader);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_FILLUP);
    // What the view lacked for want of bytes can be drawn now.
    if (self->fHandle) TDocJoin_Refresh(self->fHandle);
}

// With notify false the transfers end without a word to the client.
void TPDFDownload_EndTransfers(TPDFTransfer* self, tova_bool notify)
{
    // Each one running is told as failed, at the progress it reached, then ended.
    auto stop = [&](uint32_t mode, int32_t notification, auto percent, auto end) {
        if (!(self->fModeFlag & mode)) return;
        if (notify) Notify(self, notification, TOVA_E_GENERIC, percent());
        end(self);
    };
    // One progress function serves both download and fill-up, as they share the downloader. It
    // runs before the End function clears it.
    auto fetched = [&] { return TPDFDownloader_Progress(&self->fDownloader); };
    stop(TOVA_PDFUTIL_MODEFLAG_DOWNLOAD, TOVA_PDFNOTIFY_DOWNLOAD, fetched, TPDFDownload_EndDownload);
    stop(TOVA_PDFUTIL_MODEFLAG_FILLUP, TOVA_PDFNOTIFY_FILLUP, fetched, TPDFDownload_EndFillUp);
    stop(TOVA_PDFUTIL_MODEFLAG_SAVE, TOVA_PDFNOTIFY_SAVE,
         [&] { return TScatterSerializer_Progress(&self->fSaveWriter.fSerializer); }, TPDFDownload_EndSave);
    stop(TOVA_PDFUTIL_MODEFLAG_LOAD, TOVA_PDFNOTIFY_LOAD, [&] { return TPDFLoadReader_Progress(&self->fDeserializer); },
         [](TPDFTransfer* transfer) { (void)TPDFDownload_EndLoad(transfer); });
}

tova_bool TPDFDownload_HasFailed(const TPDFTransfer* self)
{
    const uint32_t both = TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    // Here the lack of ranges is a reason to fall back, already reported through its own
    // notification.
    if (self->fNMax == 0 && (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE)) return tova_false;
    return (self->fModeFlag & both) == both ? tova_true : tova_false;
}

void TPDFDownload_AttachStore(TPDFTransfer* self, TScatterContent* store)
{
    // A viewer's store already fetches through its document's content class.
    if (!self->fContentClass) {
        self->fContentClass = store->fContentClass;
        self->fPane = store->fPane;
    }
    TScatterContent_SetOwner(store, self->fContentClass, self->fPane);
    TScatterContent_SetClient(store, self, nullptr, TPDFDownload_ResponseProc);
}

// Judges the response to a request by its error and status. It ends no transfer itself: on an
// error it sets the flag, closes the file and reports, and the next download step does the ending.
void TPDFDownload_ResponseProc(void* client, TContent* content)
{
    auto* self = static_cast<TPDFTransfer*>(client);
    // A nonzero answer from the client's check takes the response out of this function's hands.
    if (self->fCheckProc && self->fCheckProc(self->fClient, content) != 0) return;
    TScatterContent* store = self->fScatterContent;
    const int32_t error = TContent_ErrorCode(content);
    const int32_t status = TContent_StatusCode(content);
    const bool resumed = self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RESUMED;
    const bool unknown_length = store && TScatterContent_ContentLength(store) < 0;
    auto ignored_ranges = [&] {
        // Without first-page reading a whole body cannot stand for the ranges.
        if (store && TScatterContent_IsNoRange(store)) return;
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_NO_RANGE | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
        Notify(self, TOVA_PDFNOTIFY_NO_RANGE, 0, 0);
    };
    if (error != 0) {
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    } else if (status == 200) {
        if (self->fNMax == 0) {
            ignored_ranges();
        } else if (resumed && unknown_length) {
            // Status 200 carries the whole body, so its own length is that of the document.
            const int32_t length = TScatterContent_ReadContentLength(content);
            if (length >= 0) TScatterContent_SetContentLength(store, length);
        }
    } else if (status == 206) {
        if (resumed && unknown_length) {
            int32_t first = -1, last = -1, total = -1;
            // Status 206 carries only a part, so the total comes from the range header: bytes
            // 3000-7095/10000 gives 10000. A total that is missing or zero is an error, as the end
            // could not be found.
            if (TScatterContent_ReadContentRange(content, &first, &last, &total) != 0 || total <= 0)
                self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
            else
                TScatterContent_SetContentLength(store, total);
        }
    } else if (status == 416) {
        if (self->fNMax == 0)
            ignored_ranges();
        else if (resumed)
            self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    } else if (status != -1) {
        // A status of -1 is passed over; any other status not handled above fails the transfer.
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    }
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) {
        TPDFDownload_CloseFile(self);
        Notify(self, TOVA_PDFNOTIFY_HTTP_ERROR, error, status);
    }
}
