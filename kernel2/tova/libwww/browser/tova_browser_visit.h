// Visited links: the URLs the browser has shown, newest first, so that links
// to them are drawn visited and the host can list or keep them.
//
// A store is bounded by a number of records and an age in days, both the
// class's (the preferences set them). Records are found by URL through a hash
// table over the URL's fixed string: equal texts are one fixed string, so a
// record matches by handle. The store is written as the packed-data object
// "BrowserVisit" and read back from it or from the flat form older hosts kept.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_chainhash.h"
#include "tova/libtova/util/tova_packeddata.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

struct TBrowserVisit;

inline constexpr int32_t TOVA_BRVISIT_VERSION_MAJOR = 1;
inline constexpr int32_t TOVA_BRVISIT_VERSION_MINOR = 0;
inline constexpr int32_t TOVA_BRVISIT_VERSION_PATCH = 0;
inline constexpr int32_t TOVA_BRVISIT_HASH_BUCKETS = 16;
inline constexpr char TOVA_BRVISIT_OBJECT_NAME[] = "BrowserVisit";

struct TBrowserVisitClass {
    int32_t fMaxVisits;     // 100; 0 or less records nothing
    int32_t fDaysToExpire;  // -1: never; 0: every record counts as expired
    int32_t fNoAdd;         // set: calls that would add or move a record do nothing
    void (*fChangedProc)(TBrowserVisit* store);  // after every change; may be nil
};

struct TBrowserVisitRecord {
    TChainHashEntry fHashLink;
    TFixedString fURL;  // one reference of the record's
    TString fTitle;     // nil: none
    int32_t fTitleCharset;  // -1: not set
    TTimeStamp fTime;
    tova_bool fTopLevel;  // shown in a window's root pane
};

struct TBrowserVisit {
    TBrowserVisitClass* fClass;
    TSpecList fList;  // of TBrowserVisitRecord, newest first
    int32_t fCount;
    TChainHash fHash;
    TChainHashEntry fBuckets[TOVA_BRVISIT_HASH_BUCKETS];
    // Nil while idle; while written the iterator below; while read 1 before
    // and 2 after the object information was accepted.
    void* fSerializationCtx;
    TObjectIterator fIterator;
};

// How TBrowserVisit_Add records: `add` lets a new record in and moves a found
// one to the front; `append` puts a new record at the end (readers keep the
// stored order so).
enum : int32_t { TOVA_BRVISIT_UPDATE = 0, TOVA_BRVISIT_ADD = 1, TOVA_BRVISIT_APPEND = 3 };

TBrowserVisitClass* TBrowserVisitClass_SetDefaults(TBrowserVisitClass* klass);

[[nodiscard]] tova_bool TBrowserVisit_Initialize(TBrowserVisit* store, TBrowserVisitClass* klass);
void TBrowserVisit_Finalize(TBrowserVisit* store);
int32_t TBrowserVisit_ClearAll(TBrowserVisit* store);
// Whether the URL has a record, expired records dropped first; a copy of it
// goes to `out_record` (may be nil), its strings still the store's.
tova_bool TBrowserVisit_Lookup(TBrowserVisit* store, TFixedString url, TBrowserVisitRecord* out_record);
// Records a visit now. The title (nil: none) is copied; a shortage of memory
// drops the visit.
void TBrowserVisit_Add(TBrowserVisit* store, TFixedString url, const char* title, int32_t title_length,
                       int32_t title_charset, tova_bool top_level, int32_t add);
void TBrowserVisit_ClearExpired(TBrowserVisit* store);
void TBrowserVisit_Trim(TBrowserVisit* store);
// Over the records newest first; the current record's data through
// TObjectIterator_Lock. The store must not change meanwhile.
void TBrowserVisit_GetIterator(TBrowserVisit* store, TObjectIterator* out_iterator);
// Reads the flat form; the bytes consumed (whole records only).
int32_t TBrowserVisit_ReadRaw(TBrowserVisit* store, const void* bytes, int32_t length);
// Whether a record of that time has expired under the class, `now` being the current time.
tova_bool TBrowserVisit_IsExpired(const TBrowserVisitClass* klass, const TTimeStamp* recorded,
                                  const TTimeStamp* now);

// ---- Packed form -----------------------------------------------------------------------
// One unit per record, newest first. A store being written or read refuses a
// second run (-1) until TBrowserVisit_EndUnits.
void TBrowserVisit_SerializerSource(TBrowserVisit* store, TSerializerSource* out_source);
void TBrowserVisit_DeserializerSink(TBrowserVisit* store, TDeserializerSink* out_sink);
void TBrowserVisit_EndUnits(TBrowserVisit* store);

}  // namespace tova2
