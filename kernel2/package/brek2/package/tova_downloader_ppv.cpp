// Pay-per-view header values and the pay-per-view downloader. The value
// block itself is the one both kernel lines keep.
#include "package/brek2/package/tova_downloader_ppv.h"

#include "package/brek2/package/tova_brekpdfpage.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

// Picks the pay-per-view values out of a header text, keeps them in a fixed record and writes them
// out again as header lines; a small downloader beside them answers which session holds a URL.
// Parse yields spans that point into the caller's header, so SetAll has to run while that text
// still exists. Write reads the record back through Get.
void TPPVHeaderValues_Parse(const char* header, int32_t length, TPPVHeaderSpans* out_spans, tova_bool* out_result)
{
    *out_spans = TPPVHeaderSpans{};
    // A nil header counts as length 0: the loop does not run, all spans stay nil and the result is
    // 0.
    TInetHeaderCursor cursor{header, header ? length : 0, nullptr, 0, nullptr, 0};
    while (cursor.fLength > 0) {
        const int32_t before = cursor.fLength;
        if (tova_inet_read_header_field(&cursor)) {
            if (const TToken* token = TPPVHeaderName_Find(cursor.fName, cursor.fNameLength)) {
                out_spans->fValue[token->fID] = cursor.fValue;
                out_spans->fLength[token->fID] = cursor.fValueLength;
            }
        } else if (cursor.fLength >= before) {
            // A failed read that still shortened the text has passed over something, and the loop
            // goes on. One that consumed nothing would repeat forever, so it ends the parse.
            break;
        }
    }
    // Without the result line its value is nil, and the first test yields 0 before the comparison
    // can touch it.
    if (out_result)
        *out_result = out_spans->fValue[TOVA_PPV_ETRESULT] &&
                      tova_ss_iequal_ss(out_spans->fValue[TOVA_PPV_ETRESULT], out_spans->fLength[TOVA_PPV_ETRESULT],
                                        "OK", 2);
}

tova_bool TPPVHeaderValues_Set(TPPVHeaderValues* self, int32_t index, const char* bytes, int32_t length)
{
    return BREKUtil_PPVValues_Set(self, index, bytes, length);
}

tova_bool TPPVHeaderValues_SetAll(TPPVHeaderValues* self, const TPPVHeaderSpans* spans)
{
    // Absent values are passed on too, as nil with length 0. A refusal at index 5 leaves indexes 0
    // to 4 as just stored; nothing is rolled back.
    for (int32_t i = 0; i < TOVA_PPV_HEADER_COUNT; ++i)
        if (!TPPVHeaderValues_Set(self, i, spans->fValue[i], spans->fValue[i] ? spans->fLength[i] : 0))
            return tova_false;
    return tova_true;
}

tova_bool TPPVHeaderValues_Get(const TPPVHeaderValues* self, int32_t index, const char** out_bytes,
                               int32_t* out_length)
{
    return BREKUtil_PPVValues_Get(self, index, out_bytes, out_length);
}

tova_bool TPPVHeaderValues_Write(const TPPVHeaderValues* self, TString string, TStringEditor* writer)
{
    for (int32_t i = 0; i < TOVA_PPV_HEADER_COUNT; ++i) {
        const char* value = nullptr;
        int32_t length = 0;
        if (!TPPVHeaderValues_Get(self, i, &value, &length) || length <= 0)
            continue;
        // The four pieces are appended one by one, so a failure can leave a partial line, and the
        // lines before it, in the string.
        if (!TStringEditor_InsertCS(string, writer, BREKUtil_PPVHeaderName(i)) ||
            !TStringEditor_InsertSS(string, writer, ": ", 2) || !TStringEditor_InsertSS(string, writer, value, length) ||
            !TStringEditor_InsertSS(string, writer, "\r\n", 2))
            return tova_false;
    }
    return tova_true;
}

void TPPVHeaderValues_Clear(TPPVHeaderValues* self) { tova_mem_fill(self, 0, int32_t(sizeof *self)); }

int32_t TPPVDownloader_Initialize(TPPVDownloader* self, TBrowser* browser, TBrek2Downloader* downloader)
{
    self->fBrowser = browser;
    self->fDownloader = downloader;
    self->fSession = nullptr;
    // A failed allocation does not fail the initialization, which is why Finalize tests the
    // pointer.
    self->fReservedMemory = tova_std_memory_alloc(TOVA_PPV_RESERVE_SIZE);
    return TOVA_E_OK;
}

void TPPVDownloader_Finalize(TPPVDownloader* self)
{
    // The session has to be gone before this call; it is only checked here, not released.
    TOVA_ASSERT_MSG(self->fSession == nullptr, "self->fSession == tova_nil");
    if (self->fReservedMemory)
        tova_std_memory_free(self->fReservedMemory);
    self->fReservedMemory = nullptr;
}

TPPVSession* TPPVDownloader_FindSession(const TPPVDownloader* self, TFixedString url)
{
    TPPVSession* session = self->fSession;
    // A nil session or a nil URL stops the loop before its first comparison, so a nil URL never
    // matches.
    for (int32_t i = 0; session && url && i < session->fDownloadCount; ++i)
        if (session->fDownloadURLs[i] == url)
            return session;
    return nullptr;
}

}  // namespace tova2
