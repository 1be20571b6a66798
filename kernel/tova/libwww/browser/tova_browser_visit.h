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
struct TSerializerSource;
struct TDeserializerSink;

struct TBrowserVisitClass {
    int32_t fMaxRecords;    // 100; 0 or less records nothing
    int32_t fDaysToExpire;  // -1 never, 0 every record is expired, n: after n whole days
    tova_bool fRecordingOff;
    void (*fChangedProc)(TBrowserVisit* store);  // after every addition, update or deletion
    // The older handsets' store: the change procedure is told of changes
    // but vetoes none, and a full store drops its oldest record before it
    // makes a new one.
    tova_bool fOlderRules;
};

struct TBrowserVisitRecord {
    TBrowserVisitRecord* fNext;  // the next older record
    TBrowserVisitRecord* fPrev;  // the next newer record, so the oldest end is reached at once
    TBrowserVisitRecord* fIndexNext;  // the next record of its bucket of the URL index
    TBrowserVisitRecord** fIndexLink;  // what points to it in its bucket, so it leaves without a walk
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

// Asked before a record is added (kind 0) or updated (kind 1), told after it
// was deleted (kind 2, no info; its answer is not heard): 0 accepts.
enum : int32_t { TOVA_BRVISIT_CHANGE_ADD = 0, TOVA_BRVISIT_CHANGE_UPDATE = 1, TOVA_BRVISIT_CHANGE_DELETE = 2 };
using TBrowserVisitChangeProc = int32_t (*)(TBrowserVisit* store, int32_t kind, const TBrowserVisitRecord* record,
                                            const TBrowserVisitInfo* info, void* user);
// Fill the serialiser's writer or reader record for the store.
using TBrowserVisitWriterMaker = void (*)(TBrowserVisit* store, TSerializerSource* out_source);
using TBrowserVisitReaderMaker = void (*)(TBrowserVisit* store, TDeserializerSink* out_sink);

// The buckets of the URL index: 16 of its own, then a power of two of them
// doubled as the store grows, so that a bucket holds about one record however
// many the store keeps (the preferences set no upper limit). When memory for
// more buckets runs out the records share the ones there are. Walked as an
// array of buckets.
struct TBrowserVisitIndex {
    TBrowserVisitRecord** fBuckets;  // none: the 16 below
    int32_t fSize;                   // of fBuckets
    TBrowserVisitRecord* fFew[16];
    TBrowserVisitRecord* const* begin() const { return fBuckets ? fBuckets : fFew; }
    TBrowserVisitRecord* const* end() const { return fBuckets ? fBuckets + fSize : fFew + 16; }
};

struct TBrowserVisit {
    TBrowserVisitClass* fClass;
    TBrowserVisitRecord* fFirst;  // newest
    TBrowserVisitRecord* fLast;   // oldest: lookups drop expired records from here, full stores trim here
    int32_t fCount;
    // While written: the next record to write (none past the last); while
    // read: 1 before the version information, 2 after it. Nil otherwise.
    void* fSerializationCtx;
    uint32_t fSerializationMode;  // 0 idle, 1 writing, 2 reading
    TBrowserVisitChangeProc fChangeProc;  // none: every change accepted
    void* fChangeUser;
    TBrowserVisitWriterMaker fWriterMaker;  // the "BrowserVisit" ones by default
    TBrowserVisitReaderMaker fReaderMaker;
    // The records by URL: a bucket by the fixed string's stored hash, and the
    // same fixed string within it (equal texts share one).
    TBrowserVisitIndex fIndex;
};

// The records newest first, one at a time; the store must not change meanwhile.
struct TBrowserVisitIterator {
    const TBrowserVisitRecord* fNext;
};

void BrowserVisitClass_Initialize(TBrowserVisitClass* klass);
void BrowserVisitClass_SetChangedProc(TBrowserVisitClass* klass, void (*proc)(TBrowserVisit* store));
// The class holds nothing of its own to let go; the stores hold the records.
void BrowserVisitClass_Finalize(TBrowserVisitClass* klass);

tova_bool TBrowserVisit_Initialize(TBrowserVisit* store, TBrowserVisitClass* klass);
// Empties the store and sets it up again with the change procedure and the
// serialisation makers: 0, -8 for a record size under 28 or a missing maker
// (the store is left as it was).
int32_t TBrowserVisit_Reset(TBrowserVisit* store, int32_t record_size, TBrowserVisitChangeProc proc, void* user,
                            TBrowserVisitWriterMaker writer, TBrowserVisitReaderMaker reader);
// Gives the URL's record the title (none clears it), its charset and the
// time now, without asking the change procedure and without moving it: 0
// (also when the store keeps nothing), -5 for a URL without a record, -6
// without memory.
int32_t TBrowserVisit_SetTitle(TBrowserVisit* store, TFixedString url, const char* title, int32_t length,
                               int32_t charset);
// Deletes the nth record, newest first (a negative n counts from the oldest,
// -1 the oldest); nothing outside the store.
void TBrowserVisit_DeleteNth(TBrowserVisit* store, int32_t n);
void TBrowserVisit_NewIterator(TBrowserVisit* store, TBrowserVisitIterator* out_iterator);
// The next record, none after the last.
const TBrowserVisitRecord* TBrowserVisitIterator_Next(TBrowserVisitIterator* iterator);
void TBrowserVisit_Finalize(TBrowserVisit* store);
// Records a visit: a URL seen before takes the new title and time and moves
// to the front, a new one is added there (the oldest record goes when the
// store is full). 0, also when nothing is recorded; -6 without memory (the
// store unchanged); the change procedure's refusal (the store as before,
// except that an updated record keeps the new time).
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
