// Pay-per-view header values and the browser's pay-per-view downloader.
// Pay-per-view servers answer with nine "X-ET..." headers (the charge's
// result, content and purchase ids, date, encryption, download location,
// path, retry and kind); a page keeps them in a small fixed record and
// sends them back as request header lines.
#pragma once

#include "tova/libtova/tova_base.h"

#include "package/brek/ppv/brek_ppv_values.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TBrowser;
struct TBrek2Downloader;

inline constexpr int32_t TOVA_PPV_HEADER_COUNT = kBREKPPV_HeaderCount;
enum : int32_t {
    TOVA_PPV_ETRESULT = 0,
    TOVA_PPV_ETCID = 1,
    TOVA_PPV_ETPID = 2,
    TOVA_PPV_ETDATE = 3,
    TOVA_PPV_ETCRYPT = 4,
    TOVA_PPV_ETLD = 5,
    TOVA_PPV_ETPTH = 6,
    TOVA_PPV_ETRETRY = 7,
    TOVA_PPV_ETKIND = 8,
};

// Nine (offset, length) entries, then the 160-byte buffer; all zero: empty.
using TPPVHeaderValues = ::TBREKPPVValues;

// Spans into a header text by index; a nil value when absent.
struct TPPVHeaderSpans {
    const char* fValue[TOVA_PPV_HEADER_COUNT];
    int32_t fLength[TOVA_PPV_HEADER_COUNT];
};

// The "X-ET" values of a header text, blanks around them removed, a later
// line of a name replacing an earlier one; *out_result (when asked) 1 when
// "X-ETRESULT" is "OK" in any case.
void TPPVHeaderValues_Parse(const char* header, int32_t length, TPPVHeaderSpans* out_spans, tova_bool* out_result);
// 1 stored; 0, with the record unchanged, for an index outside 0..8 or a
// value that does not fit.
tova_bool TPPVHeaderValues_Set(TPPVHeaderValues* self, int32_t index, const char* bytes, int32_t length);
// Indexes 0 to 8 in order, stopping at the first refusal: 1 when all were stored.
tova_bool TPPVHeaderValues_SetAll(TPPVHeaderValues* self, const TPPVHeaderSpans* spans);
// 0 for an index outside 0..8.
tova_bool TPPVHeaderValues_Get(const TPPVHeaderValues* self, int32_t index, const char** out_bytes,
                               int32_t* out_length);
// Appends "Name: value\r\n" for each value not empty, in index order; 0 when appending failed.
tova_bool TPPVHeaderValues_Write(const TPPVHeaderValues* self, TString string, TStringEditor* writer);
void TPPVHeaderValues_Clear(TPPVHeaderValues* self);

// A pay-per-view session's downloads, by URL. This kernel never starts one.
struct TPPVSession {
    const TFixedString* fDownloadURLs;
    int32_t fDownloadCount;
};

inline constexpr int32_t TOVA_PPV_RESERVE_SIZE = 328;

struct TPPVDownloader {
    TBrowser* fBrowser;
    TBrek2Downloader* fDownloader;  // the browser's operator downloader
    TPPVSession* fSession;          // the current one, nil none
    void* fReservedMemory;          // held while no session runs, nil when it could not be had
};

// 0. `downloader` is the browser's operator downloader.
int32_t TPPVDownloader_Initialize(TPPVDownloader* self, TBrowser* browser, TBrek2Downloader* downloader);
void TPPVDownloader_Finalize(TPPVDownloader* self);
// The current session when one of its downloads has that URL; nil otherwise.
TPPVSession* TPPVDownloader_FindSession(const TPPVDownloader* self, TFixedString url);

}  // namespace tova2
