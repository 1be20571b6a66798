// Visited-link store: the URLs the browser's windows visited and when, newest first.
//
// One store lives in the browser window class and is set up with the
// browser's visit class, whose limits the preferences set: the most records
// kept and the days after which a record expires. Records are found by URL;
// URLs are fixed strings, so that equal texts are the same handle.
#pragma once

#include "tova/libtova/clib/tova_clib_time.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"

struct TBrowserVisit;

struct TBrowserVisitClass {
    int32_t fMaxRecords;    // 100; 0 or less records nothing
    int32_t fDaysToExpire;  // -1 never, 0 every record is expired, n: after n whole days
    tova_bool fRecordingOff;
    void (*fChangedProc)(TBrowserVisit* store);  // after every addition, update or deletion
};

struct TBrowserVisitRecord {
    TBrowserVisitRecord* fNext;  // the next older record
    TFixedString fURL;           // one reference of the record's
    TString fTitle;              // none
    int32_t fTitleCharset;       // -1 none
    TTime fTime;
    int32_t fFlag;
};

// What a caller gives of a visit. Flags: 0x1 a page was shown, 0x2 in a
// window's root pane (it sets the record's flag), 0x4 the address asked for
// that led to another one.
struct TBrowserVisitInfo {
    uint32_t fFlags;
    TFixedString fURL;
    const char* fTitle;  // nil: none
    int32_t fTitleLength;
    int32_t fTitleCharset;
    TTime fTime;
    uint32_t fContentFlags;  // the flag word of the content shown
};

struct TBrowserVisit {
    TBrowserVisitClass* fClass;
    TBrowserVisitRecord* fFirst;  // newest
    int32_t fCount;
    // While written: the next record to write (none past the last); while
    // read: 1 before the version information, 2 after it. Nil otherwise.
    void* fSerializationCtx;
    uint32_t fSerializationMode;  // 0 idle, 1 writing, 2 reading
};

void BrowserVisitClass_Initialize(TBrowserVisitClass* klass);
void BrowserVisitClass_SetChangedProc(TBrowserVisitClass* klass, void (*proc)(TBrowserVisit* store));

tova_bool TBrowserVisit_Initialize(TBrowserVisit* store, TBrowserVisitClass* klass);
void TBrowserVisit_Finalize(TBrowserVisit* store);
// Records a visit: a URL seen before takes the new title and time and moves
// to the front, a new one is added there (the oldest record goes when the
// store is full). 0, also when nothing is recorded; -6 without memory (the
// store unchanged).
int32_t TBrowserVisit_Add(TBrowserVisit* store, const TBrowserVisitInfo* info);
// The same at the current time (the info's time is not read).
int32_t TBrowserVisit_Record(TBrowserVisit* store, const TBrowserVisitInfo* info);
// The record of the URL, none; expired records are dropped first.
TBrowserVisitRecord* TBrowserVisit_Find(TBrowserVisit* store, TFixedString url);
void TBrowserVisit_DropExpired(TBrowserVisit* store);
void TBrowserVisit_TrimToMax(TBrowserVisit* store);
void TBrowserVisit_ClearAll(TBrowserVisit* store);
// A record read back from a saved block goes at the end (the block is newest
// first), unless recording is off, the store is full, the URL is already
// there or the record has expired; nothing is told to the changed procedure
// beyond the class's one. 0, or -6 without memory.
// The title (none) becomes the record's, or is freed when nothing is restored.
int32_t iTBrowserVisit_Restore(TBrowserVisit* store, TFixedString url, TString title, int32_t title_charset,
                               const TTime* time, int32_t flag);
// Whether a record of that time has expired under the class's days to expire, today being `now`.
tova_bool TBrowserVisit_IsExpired(const TBrowserVisitClass* klass, const TTime* recorded, const TTime* now);
