// Saving, loading and downloading through the viewer's one file and its
// 1024-byte transfer buffer.
#include "tova_pdf_download.h"

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include "tova_byterange.h"
#include "tova_pdfutil_range.h"
#include "tova_scatter_content_neighbours.h"
#include "tova_scatter_state.h"

namespace tova2 {

namespace {

// The three operations share fFile and fTransfer, so at most one may run; OpenFile refuses while
// one of these bits is set.
constexpr uint32_t kFileOperations =
    TOVA_PDFUTIL_MODEFLAG_SAVING | TOVA_PDFUTIL_MODEFLAG_LOADING | TOVA_PDFUTIL_MODEFLAG_DOWNLOADING;
constexpr int32_t kOpenCreate = 14;
constexpr int32_t kOpenRead = 1;
constexpr int32_t kOpenAppend = 6;
// Two 4-byte words: the state version, then 1 when cache content follows.
constexpr int32_t kHeaderSize = 8;
constexpr int32_t kStateVersion = 0;
// A loaded cache smaller than this cannot hold a document's first page.
constexpr int32_t kLoadedMinimum = 4096;

uint32_t Now() { return tovaGetTickCountPeer(); }
// The signed difference keeps working when the tick counter wraps: with a deadline of 0xFFFFFFF0
// and a time of 0x10 it is 32, so the deadline has passed.
tova_bool Passed(uint32_t deadline) { return int32_t(Now() - deadline) > 0; }

// Takes the buffer first and then the file, and gives the buffer back if the file cannot be
// opened, so a failure leaves nothing to close. The mode bit is not set here; the caller sets it
// once the operation is ready to run.
int32_t OpenFile(TPDFUtil* self, const char* path, int32_t flags)
{
    if (self->fModeFlag & kFileOperations) return TOVA_E_GENERIC;
    self->fTransfer = static_cast<uint8_t*>(tova_std_memory_alloc(TOVA_PDFUTIL_TRANSFER_SIZE));
    if (!self->fTransfer) return TOVA_E_NOMEM;
    self->fValidLen = 0;
    // A null path ends like a failed open.
    self->fFile = path ? TPDFPeer_FileOpen(path, flags) : tova_file_nil;
    if (self->fFile == tova_file_nil) {
        tova_std_memory_free(self->fTransfer);
        self->fTransfer = nullptr;
        return TOVA_E_GENERIC;
    }
    return TOVA_E_OK;
}

void CloseFile(TPDFUtil* self)
{
    // The file may be closed already, since the response procedure closes it on a content error;
    // the buffer is then still held and is freed here. Bytes not yet flushed are dropped.
    if (self->fFile != tova_file_nil) TPDFPeer_FileClose(self->fFile);
    self->fFile = tova_file_nil;
    if (self->fTransfer) tova_std_memory_free(self->fTransfer);
    self->fTransfer = nullptr;
    self->fValidLen = 0;
}

// Writes the buffer's valid bytes: 0 all written, 1 a short write (the rest
// kept at the start), -1 a failed write.
int32_t Flush(TPDFUtil* self)
{
    if (self->fValidLen == 0) return 0;
    const int32_t written = TPDFPeer_FileWrite(self->fFile, self->fTransfer, self->fValidLen);
    if (written < 0) return -1;
    if (written < self->fValidLen) {
        self->fValidLen -= written;
        // Source and target can overlap, hence a move: of 1000 valid bytes with 600 written, the
        // last 400 go to the front and are written first next time.
        tova_mem_move(self->fTransfer, self->fTransfer + written, self->fValidLen);
        return 1;
    }
    self->fValidLen = 0;
    return 0;
}

// ---- Saving --------------------------------------------------------------------------------

int32_t FillFromWriter(TPDFUtil* self)
{
    // The header state is 0 while the header is due, 1 while the cache's content is being written
    // and 2 when nothing is left to produce. Each call continues where the last one stopped for
    // lack of room.
    TPDFUtilSaveRecord* save = &self->fSave;
    uint8_t* dst = self->fTransfer + self->fValidLen;
    int32_t free = TOVA_PDFUTIL_TRANSFER_SIZE - self->fValidLen;
    int32_t result = TOVA_E_OK;
    if (save->fHeaderState == 0) {
        if (free < kHeaderSize) return TOVA_E_WOULDBLOCK;
        TScatterContent_PutWord(dst, kStateVersion);
        TScatterContent_PutWord(dst + 4, self->fScatterContent ? 1 : 0);
        dst += kHeaderSize;
        free -= kHeaderSize;
        // Without a cache the header's second word is 0 and the saved state ends there.
        if (self->fScatterContent) {
            TScatterContent_BeginWrite(&save->fWriter, self->fScatterContent, 0);
            save->fHeaderState = 1;
        } else {
            save->fHeaderState = 2;
        }
    }
    if (save->fHeaderState == 1) {
        // The writer is not called with less than 8 bytes of room; the caller has to flush first.
        if (free < kHeaderSize) {
            result = TOVA_E_WOULDBLOCK;
        } else {
            result = TScatterContent_Write(&save->fWriter, &dst, &free);
            if (result == TOVA_E_OK) save->fHeaderState = 2;
        }
    }
    // The writer lowers free as it fills the buffer, so the valid length follows from what is
    // left, also when it stopped midway.
    self->fValidLen = TOVA_PDFUTIL_TRANSFER_SIZE - free;
    return result;
}

// ---- Loading -------------------------------------------------------------------------------

int32_t FeedReader(TPDFUtil* self, const uint8_t** src, int32_t* length)
{
    // Takes what it can from the bytes at src and moves src and length past them; WOULDBLOCK asks
    // for more bytes, and the caller keeps the unused ones for the next call.
    TPDFUtilDeserializer* d = &self->fDeserializer;
    if (d->fHeaderState == 0) {
        if (*length < kHeaderSize) return TOVA_E_WOULDBLOCK;
        const int32_t version = TScatterContent_GetWord(*src);
        const int32_t present = TScatterContent_GetWord(*src + 4);
        TOVA_ASSERT_MSG(version == kStateVersion, "version == 0");
        *src += kHeaderSize;
        *length -= kHeaderSize;
        // No content follows, so the load ends here with OK; EndLoad turns a missing cache into
        // INVAL.
        if (present != 1) {
            d->fHeaderState = 2;
            return TOVA_E_OK;
        }
        // The viewer holds the cache from here on, before it is filled, which is why EndLoad has
        // to delete it when it turns out unusable.
        self->fScatterContent = TScatterContent_New(self->fBrowser, self->fPane);
        if (!self->fScatterContent) return TOVA_E_NOMEM;
        TScatterContent_BeginRead(&d->fReader, self->fScatterContent);
        d->fHeaderState = 1;
    }
    if (d->fHeaderState == 1) return TScatterContent_Read(&d->fReader, src, length);
    return TOVA_E_OK;
}

int32_t ReadPercent(const TPDFUtilDeserializer* d)
{
    // An empty file gives -1 instead of a division by zero.
    return d->fFileSize > 0 ? int32_t(int64_t(d->fReadLength) * 100 / d->fFileSize) : -1;
}

int32_t EndLoad(TPDFUtil* self, int32_t result)
{
    TPDFUtilDeserializer* d = &self->fDeserializer;
    // State 1 is set only after TScatterContent_BeginRead, so the reader is ended just when it was
    // begun.
    if (d->fHeaderState == 1) TScatterContent_EndRead(&d->fReader);
    d->fHeaderState = 2;
    CloseFile(self);
    // The file is closed and the bit cleared before the notification below, so a receiver already
    // finds the viewer free for another file operation.
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_LOADING;
    if (result == TOVA_E_OK) {
        TScatterContent* cache = self->fScatterContent;
        if (!cache) {
            result = TOVA_E_INVAL;
        } else if (!TScatterContent_URL(cache) || TScatterContent_CurrentLength(cache) <= 0) {
            // A cache without an address or without bytes gives the viewer nothing to show, even
            // though the file itself was read without an error.
            TScatterContent_Delete(cache);
            self->fScatterContent = nullptr;
            self->fState = TOVA_PDFSTATE_DONE;
            result = TOVA_E_INVAL;
        } else {
            TOVA_ASSERT_MSG(TScatterContent_CurrentLength(cache) >= kLoadedMinimum,
                            "TScatterContent_CurrentLength(self->fScatterContent) >= 4096");
            // The loaded cache remembers whether its content came without ranges, and the viewer
            // continues in the matching mode and state.
            if (TScatterContent_IsNoRange(cache)) {
                TPDFUtil_EnterNoRangeMode(self);
                self->fState = TOVA_PDFSTATE_NORANGE_CHECK_LENGTH;
            } else {
                TPDFUtil_EnterRangeMode(self);
                self->fState = TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE;
            }
        }
    }
    TPDFUtil_NotifyProgress(self, TOVA_PDFMES_LOAD_PROGRESS, result, ReadPercent(d));
    return result;
}

// ---- Downloading ---------------------------------------------------------------------------

void HookCache(TPDFUtil* self, TScatterContent* cache, int32_t offset)
{
    // The next offset and the last reported offset start out equal, so no progress is reported
    // until bytes have been copied. The viewer's fRmax becomes the largest single request.
    self->fDownload = TPDFUtilDownloadRecord{cache, offset, self->fRmax, offset};
    TScatterContent_SetOwner(cache, self->fBrowser, self->fPane);
    // Answers for this cache now go to the download's procedure, with the viewer as its user
    // pointer; the viewer must therefore outlive the requests.
    TScatterContent_SetNotifyProcs(cache, self, nullptr, TPDFUtil_DownloadResponseProc);
    TPDFUtil_CloseDocument(self);
}

void StartDownload(TPDFUtil* self)
{
    // An error bit left from an earlier download would make the first TPDFUtil_DownloadStep end
    // this one at once.
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOADING;
    TPDFUtil_Schedule(self);
}

int32_t DownloadPercent(const TPDFUtilDownloadRecord* d)
{
    const int32_t length = d->fCache ? TScatterContent_ContentLength(d->fCache) : -1;
    if (length <= 0) return 1;
    if (d->fRequestedOffset >= length) return 100;
    // A running download stays between 1 and 98, and 100 appears only when the last byte has been
    // copied: of 1000 bytes, offset 500 gives 50 and offset 999 gives 98. An unknown length gives
    // 1.
    return int32_t(int64_t(d->fRequestedOffset) * 98 / length) + 1;
}

// 0 a block holds the offset, -3 its bytes are on the way, -6 no request.
int32_t FindData(TPDFUtilDownloadRecord* d, tova_pix* out_block)
{
    *out_block = TScatterContent_FindBlock(d->fCache, d->fRequestedOffset);
    if (*out_block) return TOVA_E_OK;
    // Asked before a new request is made, so that steps taken while waiting do not request the
    // same bytes again.
    if (TScatterContent_IsRequested(d->fCache, d->fRequestedOffset)) return TOVA_E_IOSLEEP;
    if (TScatterContent_IsNoRange(d->fCache))
        return TScatterContent_RequestWhole(d->fCache) ? TOVA_E_IOSLEEP : TOVA_E_NOMEM;
    const int32_t gap = TScatterContent_GapLength(d->fCache, d->fRequestedOffset);
    // The request stops at the next byte the cache already holds and at the chunk size: with
    // chunks of 65536, a gap of 1000 asks for 1000 and a gap of 300000 for 65536.
    const int32_t length = gap < d->fChunkSize ? gap : d->fChunkSize;
    if (!TScatterContent_AddRange(d->fCache, d->fRequestedOffset, length, tova_false) ||
        !TScatterContent_SendRequests(d->fCache))
        return TOVA_E_NOMEM;
    return TOVA_E_IOSLEEP;
}

// Document bytes from the next offset into the buffer's free part.
int32_t CopyDocument(TPDFUtil* self)
{
    // OK means the whole document has been copied, WOULDBLOCK that the buffer is full and must be
    // flushed, and IOSLEEP that bytes or the length are still awaited. The offset moves with each
    // copy, so the next call continues there.
    TPDFUtilDownloadRecord* d = &self->fDownload;
    const int32_t length = TScatterContent_ContentLength(d->fCache);
    if (length < 0) return TOVA_E_IOSLEEP;
    while (d->fRequestedOffset < length) {
        tova_pix block = tova_pix_nil;
        const int32_t found = FindData(d, &block);
        if (found != TOVA_E_OK) return found;
        uint8_t* address = nullptr;
        const TScatterBlock* info = TScatterContent_LockBlock(d->fCache, block, &address);
        if (!info || !address) {
            // Each lock is paired with an unlock, on this error path as well as after the copy.
            TScatterContent_UnlockBlock(d->fCache, block);
            return TOVA_E_GENERIC;
        }
        TOVA_ASSERT_MSG(info->fRange.off <= d->fRequestedOffset,
                        "scatter_block->fRange.off <= in_block->fRequestedOffset");
        TOVA_ASSERT_MSG(d->fRequestedOffset < info->fRange.off + info->fRange.len,
                        "in_block->fRequestedOffset < scatter_block->fRange.off + scatter_block->fRange.len");
        const int32_t in_block = info->fRange.off + info->fRange.len - d->fRequestedOffset;
        const int32_t free = TOVA_PDFUTIL_TRANSFER_SIZE - self->fValidLen;
        // For a block at 4096 of 2048 bytes and a next offset of 5000, 1144 bytes are left in the
        // block; with 1000 bytes already in the buffer only 24 of them are taken now.
        const int32_t take = in_block < free ? in_block : free;
        if (take > 0) {
            tova_mem_copy(self->fTransfer + self->fValidLen, address + (d->fRequestedOffset - info->fRange.off), take);
            self->fValidLen += take;
            d->fRequestedOffset += take;
        }
        TScatterContent_UnlockBlock(d->fCache, block);
        // Without this exit the loop would come back to the same offset for ever.
        if (take <= 0) return TOVA_E_GENERIC;
        if (self->fValidLen == TOVA_PDFUTIL_TRANSFER_SIZE) return TOVA_E_WOULDBLOCK;
    }
    return TOVA_E_OK;
}

int32_t EndDownload(TPDFUtil* self, int32_t result)
{
    CloseFile(self);
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP)
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    // Reported before the record is reset, because the percentage needs its cache and offset.
    TPDFUtil_NotifyProgress(self, TOVA_PDFMES_DOWNLOAD_PROGRESS, result, DownloadPercent(&self->fDownload));
    self->fDownload = TPDFUtilDownloadRecord{};
    // Only a viewer with fNmax 0 that was refused ranges and has a content error is left without
    // the downloaded bit; other endings set it, failed ones included.
    const tova_bool failed_whole = self->fNmax == 0 && (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) &&
                                   (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR);
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_DOWNLOADING;
    if (!failed_whole) self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOADED;
    self->fDisplayFlags |= TOVA_PDFUTIL_DISPLAY_REDRAW;
    return result;
}

// Only marks the error. The next TPDFUtil_DownloadStep sees the bit and ends the download, so the
// operation is not torn down inside a response.
void SetContentError(TPDFUtil* self) { self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR; }

// A 200 or 416 of a viewer that cannot view the whole content.
void RefuseWholeAnswer(TPDFUtil* self)
{
    // The no-range bit shows that an earlier answer was refused already, so the host is notified
    // only once.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) {
        TOVA_ASSERT_MSG(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR,
                        "self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR");
        return;
    }
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_NO_RANGE | TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
    TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_NO_RANGE);
}

}  // namespace

tova_bool TPDFUtil_CanSaveState(TPDFUtil* self)
{
    constexpr uint32_t kBusy = kFileOperations | TOVA_PDFUTIL_MODEFLAG_FILE_SOURCE | TOVA_PDFUTIL_MODEFLAG_LOCAL_DOCUMENT;
    // The content's length must be known, and no file operation may be running.
    return self->fScatterContent && TScatterContent_ContentLength(self->fScatterContent) >= 0 &&
           !(self->fModeFlag & kBusy);
}

int32_t TPDFUtil_SaveState(TPDFUtil* self, const char* path, tova_bool state)
{
    if (!TPDFUtil_CanSaveState(self)) return TOVA_E_GENERIC;
    const int32_t opened = OpenFile(self, path, kOpenCreate);
    if (opened != TOVA_E_OK) return opened;
    self->fSave = TPDFUtilSaveRecord{};
    self->fSave.fPercent = -1;
    // With state set, the file gets the header that TPDFUtil_LoadState expects. Otherwise the save
    // starts in header state 1, past the header, and the writer is begun in raw mode.
    if (state) {
        self->fSave.fHeaderState = 0;
    } else {
        TScatterContent_BeginWrite(&self->fSave.fWriter, self->fScatterContent, TOVA_SCTCNT_WRITE_RAW);
        self->fSave.fHeaderState = 1;
    }
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SAVING;
    // Nothing has been written yet; the scheduled calls of TPDFUtil_SaveStep do the work.
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_SaveStep(TPDFUtil* self, uint32_t budget)
{
    if (!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SAVING)) return TOVA_E_GENERIC;
    const uint32_t deadline = Now() + budget;
    int32_t result;
    // Fills and flushes in turns until the budget is used up. The deadline is tested after a full
    // turn, so even a budget of 0 makes some progress.
    for (;;) {
        result = FillFromWriter(self);
        if (result == TOVA_E_GENERIC) break;
        const int32_t flushed = Flush(self);
        if (flushed < 0) {
            result = TOVA_E_GENERIC;
            break;
        }
        // A short write ends the step instead of trying again at once; the rest waits at the start
        // of the buffer.
        if (flushed > 0 || result != TOVA_E_WOULDBLOCK || Passed(deadline)) break;
    }
    // The writer's OK is not the end while bytes remain in the buffer. The next step calls the
    // filler again, which adds nothing in state 2, and flushes the rest.
    if (result == TOVA_E_GENERIC || (result == TOVA_E_OK && self->fValidLen == 0)) {
        TPDFUtil_NotifyProgress(self, TOVA_PDFMES_SAVE_PROGRESS, result, TScatterContent_WritePercent(&self->fSave.fWriter));
        CloseFile(self);
        self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_SAVING;
        return result;
    }
    const int32_t percent = TScatterContent_WritePercent(&self->fSave.fWriter);
    // The host hears of a percentage only when it changes, not at each step.
    if (percent != self->fSave.fPercent) {
        self->fSave.fPercent = percent;
        TPDFUtil_NotifyProgress(self, TOVA_PDFMES_SAVE_PROGRESS, TOVA_E_WOULDBLOCK, percent);
    }
    return TOVA_E_WOULDBLOCK;
}

int32_t TPDFUtil_LoadState(TPDFUtil* self, const char* path)
{
    if (self->fModeFlag & kFileOperations) return TOVA_E_GENERIC;
    // Measured before the file is opened; the percentages and the check on the bytes read both
    // depend on it.
    const int32_t size = path ? TPDFUtil_FileSize(path) : -1;
    if (size < 0) return TOVA_E_GENERIC;
    const int32_t opened = OpenFile(self, path, kOpenRead);
    if (opened != TOVA_E_OK) return opened;
    self->fDeserializer = TPDFUtilDeserializer{};
    self->fDeserializer.fFileSize = size;
    // Differs from every value ReadPercent gives, its -1 included, so the first percentage counts
    // as a change.
    self->fDeserializer.fPercent = -2;
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_LOADING;
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_LoadStep(TPDFUtil* self, uint32_t budget)
{
    if (!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_LOADING)) return TOVA_E_GENERIC;
    TPDFUtilDeserializer* d = &self->fDeserializer;
    const uint32_t deadline = Now() + budget;
    // Known for this step only; a later step finds the end again by reading 0 bytes.
    tova_bool at_end = tova_false;
    int32_t result = TOVA_E_WOULDBLOCK;
    for (;;) {
        // New bytes go behind those the reader left over. With the buffer full, the reader gets
        // another turn without a read.
        if (!at_end && self->fValidLen < TOVA_PDFUTIL_TRANSFER_SIZE) {
            const int32_t read = TPDFPeer_FileRead(self->fFile, self->fTransfer + self->fValidLen,
                                                   TOVA_PDFUTIL_TRANSFER_SIZE - self->fValidLen);
            if (read < 0) {
                result = TOVA_E_GENERIC;
                break;
            }
            if (read == 0) at_end = tova_true;
            self->fValidLen += read;
        }
        const uint8_t* src = self->fTransfer;
        int32_t left = self->fValidLen;
        const int32_t fed = FeedReader(self, &src, &left);
        const int32_t consumed = self->fValidLen - left;
        d->fReadLength += consumed;
        TOVA_ASSERT_MSG(d->fReadLength <= d->fFileSize, "self->fReadLength <= self->fFileSize");
        // Of 1024 bytes with 20 unused, the 20 move to the front and the next read has room for
        // 1004.
        if (left > 0 && consumed > 0) tova_mem_move(self->fTransfer, src, left);
        self->fValidLen = left;
        if (fed != TOVA_E_WOULDBLOCK) {
            result = fed;
            break;
        }
        // The end of the file counts as OK here, since the reader itself just keeps asking for
        // more; EndLoad then decides from the cache's address and length whether the load
        // succeeded.
        if (at_end && consumed == 0) {
            // The reader wants more after the end of the file.
            TOVA_ASSERT_MSG(self->fValidLen == 0, "self->fValidLen == 0");
            result = TOVA_E_OK;
            break;
        }
        if (Passed(deadline)) break;
    }
    if (result == TOVA_E_WOULDBLOCK) {
        const int32_t percent = ReadPercent(d);
        if (percent != d->fPercent) {
            d->fPercent = percent;
            TPDFUtil_NotifyProgress(self, TOVA_PDFMES_LOAD_PROGRESS, TOVA_E_WOULDBLOCK, percent);
        }
        return result;
    }
    return EndLoad(self, result);
}

tova_bool TPDFUtil_CanDownloadToFile(TPDFUtil* self)
{
    constexpr uint32_t kRefused = kFileOperations | TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY |
                                  TOVA_PDFUTIL_MODEFLAG_FILE_SOURCE | TOVA_PDFUTIL_MODEFLAG_LOCAL_DOCUMENT;
    if (self->fModeFlag & kRefused) return tova_false;
    // A nonzero fNmax permits the download at once. With 0, it takes a cache of known length and a
    // viewer that has not been refused ranges.
    if (self->fNmax != 0) return tova_true;
    return self->fScatterContent && TScatterContent_ContentLength(self->fScatterContent) >= 0 &&
           !(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
}

int32_t TPDFUtil_DownloadToFile(TPDFUtil* self, const char* path)
{
    // The cache is asked for again because the test above can say yes without one.
    if (!TPDFUtil_CanDownloadToFile(self) || !self->fScatterContent) return TOVA_E_GENERIC;
    const int32_t opened = OpenFile(self, path, kOpenCreate);
    if (opened != TOVA_E_OK) return opened;
    HookCache(self, self->fScatterContent, 0);
    self->fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_RESUMING;
    // Chunks cannot be planned without a length, so the cache is switched to a single request for
    // the whole content.
    if (TScatterContent_ContentLength(self->fScatterContent) < 0) {
        TScatterContent_SetNoRange(self->fScatterContent);
        if (!TScatterContent_RequestWhole(self->fScatterContent)) {
            // The downloading bit is not set yet, so no step will end this download; the record
            // and the file have to be cleared here.
            self->fDownload = TPDFUtilDownloadRecord{};
            CloseFile(self);
            return TOVA_E_NOMEM;
        }
    }
    StartDownload(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_ResumeDownload(TPDFUtil* self, const char* path, const char* url, int32_t url_length,
                                int32_t length, const char* validator, int32_t validator_length)
{
    TOVA_ASSERT_MSG(self->fScatterContent == nullptr, "self->fScatterContent == tova_nil");
    if (self->fScatterContent || (self->fModeFlag & kFileOperations) || !url) return TOVA_E_GENERIC;
    TScatterContent* cache = TScatterContent_New(self->fBrowser, self->fPane);
    if (!cache) return TOVA_E_NOMEM;
    // Both strings are made before either is handed over, so if one allocation fails, both can
    // still be released here together with the new cache.
    const TFixedString fixed = FixedString_NewSS(url, url_length);
    const TString kept = validator ? String_NewSS(validator, validator_length) : TString{};
    if (!fixed || (validator && !kept)) {
        if (fixed) TFixedString_ChangeRefCount(fixed, -1);
        if (kept) tova_std_vhandle_free(kept);
        TScatterContent_Delete(cache);
        return TOVA_E_NOMEM;
    }
    // The cache takes both.
    TScatterContent_SetURL(cache, fixed);
    if (kept) TScatterContent_SetLastModified(cache, kept);
    TScatterContent_SetContentLength(cache, length);
    // The viewer holds the cache from here on; the failures below close the file but leave the
    // cache in place.
    self->fScatterContent = cache;
    TPDFUtil_LeaveFetchMode(self);
    const int32_t opened = OpenFile(self, path, kOpenAppend);
    if (opened != TOVA_E_OK) return opened;
    // The position at the file's end is the number of bytes already saved, and so the first offset
    // still to fetch.
    const int32_t done = TPDFPeer_FileSeek(self->fFile, 0, 2);
    if (done < 0) {
        CloseFile(self);
        return TOVA_E_GENERIC;
    }
    // For a length of 100000 with 90000 saved and an fRmax of 65536, the first request is for
    // 10000 bytes. An unknown length asks for fRmax, and a file that is already complete leaves 0
    // and is refused below.
    const int32_t left = length < 0 ? self->fRmax : length - done;
    const int32_t first = left < self->fRmax ? left : self->fRmax;
    if (first <= 0) {
        CloseFile(self);
        return TOVA_E_GENERIC;
    }
    HookCache(self, cache, done);
    // Set before the request goes out, because the response procedure reads it to decide whether
    // an answer may supply the missing length.
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RESUMING;
    if (!TScatterContent_AddRange(cache, done, first, tova_false) || !TScatterContent_SendRequests(cache)) {
        self->fDownload = TPDFUtilDownloadRecord{};
        CloseFile(self);
        return TOVA_E_NOMEM;
    }
    StartDownload(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_DownloadStep(TPDFUtil* self, uint32_t budget)
{
    if (!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOADING)) return TOVA_E_GENERIC;
    // The response procedure may have closed the file already, so this test must come before the
    // buffer is flushed.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) return EndDownload(self, TOVA_E_GENERIC);
    const uint32_t deadline = Now() + budget;
    int32_t result;
    for (;;) {
        result = CopyDocument(self);
        // Flushed whatever the copy answered, so bytes copied before a wait for the network reach
        // the file in this step.
        const int32_t flushed = Flush(self);
        if (flushed < 0) {
            result = TOVA_E_GENERIC;
            break;
        }
        if (flushed > 0 || result != TOVA_E_WOULDBLOCK || Passed(deadline)) break;
    }
    // Everything is copied, but a short write left bytes in the buffer; the download goes on until
    // they are written.
    if (result == TOVA_E_OK && self->fValidLen > 0) result = TOVA_E_WOULDBLOCK;
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        TPDFUtilDownloadRecord* d = &self->fDownload;
        // A step that only waited has not moved the offset and stays silent.
        if (d->fRequestedOffset != d->fReportedOffset) {
            d->fReportedOffset = d->fRequestedOffset;
            TPDFUtil_NotifyProgress(self, TOVA_PDFMES_DOWNLOAD_PROGRESS, result, DownloadPercent(d));
        }
        return result;
    }
    return EndDownload(self, result);
}

void TPDFUtil_DownloadResponseProc(void* user, TContent* content)
{
    auto* self = static_cast<TPDFUtil*>(user);
    // The viewer's own response handling comes first, so the bits and the length read below are
    // those it leaves behind.
    TPDFUtil_CallResponseProc(self, content);
    const tova_bool resuming = (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RESUMING) != 0;
    TScatterContent* cache = self->fScatterContent;
    const tova_bool unknown = cache && TScatterContent_ContentLength(cache) < 0;
    if (TScatterNet_HasNetworkError(content)) {
        SetContentError(self);
    } else {
        switch (TScatterNet_StatusCode(content)) {
        case 200:
            // A viewer with fNmax 0 cannot use a whole answer. Another one accepts it and, when
            // resuming without a length, takes the length from the answer's header.
            if (self->fNmax == 0) {
                RefuseWholeAnswer(self);
            } else if (resuming && unknown) {
                const int32_t length = TContentLength_Read(content);
                if (length >= 0) TScatterContent_SetContentLength(cache, length);
            }
            break;
        case 206:
            // The total comes from the range header: "bytes 1000-1999/5000" gives 5000. Without a
            // total the resumed download counts as failed, since CopyDocument would otherwise wait
            // for a length that does not come.
            if (resuming && unknown) {
                int32_t first = 0, last = 0, total = -1;
                if (TContentRange_Read(content, &first, &last, &total) == TOVA_E_OK && total >= 0)
                    TScatterContent_SetContentLength(cache, total);
                else
                    SetContentError(self);
            }
            break;
        case 416:
            // For a viewer with fNmax 0 this is treated like a whole answer; for a resumed
            // download it means the range asked for cannot be had.
            if (self->fNmax == 0)
                RefuseWholeAnswer(self);
            else if (resuming)
                SetContentError(self);
            break;
        case -1:
            break;
        default:
            SetContentError(self);
            break;
        }
    }
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) {
        // The file is closed now; the next step reports the end.
        if (self->fFile != tova_file_nil) TPDFPeer_FileClose(self->fFile);
        // Set to nil so that CloseFile does not close the file a second time; the transfer buffer
        // stays until then.
        self->fFile = tova_file_nil;
        TPDFUtil_FailResponse(self, content);
    }
}

}  // namespace tova2
