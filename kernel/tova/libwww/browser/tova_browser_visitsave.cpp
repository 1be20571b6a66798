// Visited-link store as packed data: one unit per record, newest first; and
// the flat block of little-endian records that older hosts kept.
#include "tova/libwww/browser/tova_browser_visitsave.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/string/tova_string_charset.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"
#include "tova/libwww/browser/tova_visit_form.h"

namespace {

// The name goes out with a block's version and is compared when the block is read, so blocks saved
// under another name are refused.
constexpr char kModule[] = "BrowserVisit";
// These are the values of the store's fSerializationMode. Only an idle store may start a run, so a
// run left in another mode blocks both TBrowser_VisitSerialize and TBrowser_VisitDeserialize.
constexpr uint32_t kIdle = 0, kWriting = 1, kReading = 2;
// Reading: before and after the version information.
const uintptr_t kBeforeVersion = 1, kAfterVersion = 2;

TBrowserVisit* StoreOf(void* at) { return static_cast<TBrowserVisit*>(at); }

// A failed group: retries and memory are passed on, anything else is refused.
int32_t GroupFailure(int32_t err)
{
    // WriteUnit relies on this split: TOVA_E_GENERIC makes it try again without the title, while a
    // wait or a lack of memory goes straight to the serialiser.
    return err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP || err == TOVA_E_NOMEM ? err : TOVA_E_GENERIC;
}

tova_bool DescribeWriter(TSerializerSource*, TSrlzVerInfo* out)
{
    out->fModuleName = kModule;
    out->fMajor = TOVA_BRVISIT_VERSION_MAJOR;
    out->fMinor = TOVA_BRVISIT_VERSION_MINOR;
    out->fPatch = TOVA_BRVISIT_VERSION_PATCH;
    return tova_true;
}

int32_t NextWriteUnit(TSerializerSource* source, void** out_unit)
{
    TBrowserVisit* store = StoreOf(source->fSource);
    TBrowserVisitRecord* record = nullptr;
    // The first call finds the store idle and starts at the newest record; later calls go on from
    // the record kept in fSerializationCtx.
    if (store->fSerializationMode == kIdle) {
        store->fSerializationMode = kWriting;
        record = store->fFirst;
    } else if (store->fSerializationMode == kWriting) {
        record = static_cast<TBrowserVisitRecord*>(store->fSerializationCtx);
    } else {
        return TOVA_E_GENERIC;
    }
    // An empty store comes here on the first call and any other after its last record. The store
    // is idle again before the end is reported.
    if (!record) {
        TBrowserVisit_EndSerialization(store);
        return TOVA_E_EOF;
    }
    // The next record is held as a bare pointer between calls, so the store must keep its records
    // in place until the run ends.
    store->fSerializationCtx = record->fNext;
    *out_unit = record;
    return TOVA_E_OK;
}

// The units are the store's own records, so there is nothing to let go.
void FreeWriteUnit(TSerializerSource*, void*) {}

// A mark is set first and rolled back to on failure, so that a half-written record does not stay
// and WriteUnit can write the same record afresh.
int32_t WriteRecord(TPackedDataWriterOps* w, const TBrowserVisitRecord* record, bool with_title)
{
    (void)w->fMark(w, TOVA_SRLZ_MARK_SAVE);
    // The bool written next tells the reader whether a title text follows, so it must be false for
    // a record without one, whatever the caller asked.
    with_title = with_title && record->fTitle;
    int32_t err = TSerializer_WriteBool(w, with_title ? tova_true : tova_false);
    if (err == TOVA_E_OK && with_title) {
        TovaLocked<const char, TString> title(record->fTitle);
        // A title whose charset is unknown (-1) is written as UTF-8.
        const int32_t charset = record->fTitleCharset < 0 ? int32_t(TOVA_CHARSET_UTF_8) : record->fTitleCharset;
        err = TSerializer_WriteText(w, title.get(), TString_Length(record->fTitle), charset);
    }
    // From here each part is written only while the ones before it went well. The order of title
    // flag, title, URL, day, milliseconds and flag is the format itself: ReadUnit reads the same
    // sequence.
    if (err == TOVA_E_OK) {
        TovaLocked<const char, TFixedString> url(record->fURL);
        err = TSerializer_WriteBytes(w, url.get() + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(record->fURL));
    }
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, record->fTime.day);
    if (err == TOVA_E_OK)
        err = TSerializer_WriteInt(w, record->fTime.msec);
    // The flag shrinks to a bool here: a record with fFlag 5 is read back with tova_true.
    if (err == TOVA_E_OK)
        err = TSerializer_WriteBool(w, record->fFlag ? tova_true : tova_false);
    if (err == TOVA_E_OK)
        return TOVA_E_OK;
    (void)w->fMark(w, TOVA_SRLZ_MARK_ROLLBACK);
    return GroupFailure(err);
}

int32_t WriteUnit(TSerializerSource*, void* unit, TPackedDataWriterOps* w)
{
    const auto* record = static_cast<const TBrowserVisitRecord*>(unit);
    // The second try is made for a record that has a title, since without one it would write the
    // same parts again. If the URL was at fault the second try's failure is returned.
    const int32_t err = WriteRecord(w, record, true);
    // A title in a set that cannot be converted (a flat block keeps any set
    // id) is left out rather than the record.
    return err == TOVA_E_GENERIC && record->fTitle ? WriteRecord(w, record, false) : err;
}

tova_bool NewReadUnit(TDeserializerSink* sink, void** out_unit)
{
    TBrowserVisit* store = StoreOf(sink->fSink);
    // The first unit puts an idle store into reading mode. A store that is being written keeps its
    // mode, and ReadUnit then refuses it.
    if (store->fSerializationMode == kIdle) {
        store->fSerializationMode = kReading;
        store->fSerializationCtx = reinterpret_cast<void*>(kBeforeVersion);
    }
    *out_unit = store;
    return tova_true;
}

// A title read back is in UTF-8; it is kept in the set its language set uses.
TString TitleFromUTF8(const char* text, int32_t length, int32_t* out_charset)
{
    *out_charset = TOVA_CHARSET_UTF_8;
    // Without conversion hooks the bytes are kept as they came and the charset stays UTF-8; with
    // them the conversion reports the set it chose through out_charset.
    if (String_CharSetHooks())
        return String_NewConvertedSS(text, length, TOVA_CHARSET_UTF_8, out_charset);
    return String_NewSS(text, length);
}

int32_t ReadUnit(TDeserializerSink* sink, void*, TPackedDataReaderOps* r)
{
    TBrowserVisit* store = StoreOf(sink->fSink);
    if (store->fSerializationMode != kReading)
        return TOVA_E_GENERIC;
    // The version is checked once, ahead of the first unit; fSerializationCtx then remembers that
    // it passed.
    if (store->fSerializationCtx == reinterpret_cast<void*>(kBeforeVersion)) {
        TSrlzVerInfo info{};
        (void)r->fGetVerInfo(r, &info);
        // With the version at 1.0.0, a block of 1.0.5 is read, while 1.1.0 and 2.0.0 are refused.
        if (std::strcmp(info.fModuleName, kModule) != 0 || info.fMajor != TOVA_BRVISIT_VERSION_MAJOR ||
            info.fMinor > TOVA_BRVISIT_VERSION_MINOR)
            return TOVA_E_GENERIC;
        // A later patch of the same version is read as this one; it comes
        // from a saved file, so it is not asserted on.
        store->fSerializationCtx = reinterpret_cast<void*>(kAfterVersion);
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
    tova_bool has_title = tova_false, flag = tova_false;
    const char* title = nullptr;
    int32_t title_length = 0;
    const uint8_t* url = nullptr;
    int32_t url_length = 0;
    TTime time{};
    int32_t day = 0, msec = 0;
    int32_t err = TDeserializer_ReadBool(r, &has_title);
    if (err == TOVA_E_OK && has_title)
        err = TDeserializer_ReadText(r, &title, &title_length);
    if (err == TOVA_E_OK)
        err = TDeserializer_ReadBytes(r, &url, &url_length);
    if (err == TOVA_E_OK)
        err = TDeserializer_ReadInt(r, &day);
    if (err == TOVA_E_OK)
        err = TDeserializer_ReadInt(r, &msec);
    if (err == TOVA_E_OK)
        err = TDeserializer_ReadBool(r, &flag);
    if (err == TOVA_E_OK && url_length <= 0)
        err = TOVA_E_INVAL;  // a record is found by its URL: one without is no record
    if (err != TOVA_E_OK) {
        (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_ABANDON);
        // The TOVA_E_INVAL of an empty URL leaves here as TOVA_E_GENERIC.
        return GroupFailure(err);
    }
    time.day = day;
    time.msec = msec;
    // A record without a title keeps charset -1. Both strings are made before the unit is ended,
    // because title and url still point at what the reader returned.
    int32_t charset = -1;
    TString title_string = tova_vhandle_nil;
    TFixedString fixed = tova_handle_nil;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        if (has_title)
            title_string = TitleFromUTF8(title, title_length, &charset);
        fixed = FixedString_NewSS(reinterpret_cast<const char*>(url), url_length);
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
    // A title that was announced but could not be made counts as a lack of memory, and whichever
    // of the two strings exists is released.
    if ((has_title && !title_string) || !fixed) {
        if (title_string)
            tova_std_vhandle_free(title_string);
        if (fixed)
            (void)TFixedString_Delete(fixed);
        return TOVA_E_NOMEM;
    }
    // The title now belongs to the restore call, which keeps or frees it, so it must not be freed
    // here. The URL reference made above is still this function's and is dropped after the call.
    err = iTBrowserVisit_Restore(store, fixed, title_string, charset, &time, flag);
    (void)TFixedString_Delete(fixed);
    return err;
}

// The outcome is ignored: the store goes back to idle after a failed read as well.
void EndRead(TDeserializerSink* sink, void*, int32_t) { TBrowserVisit_EndSerialization(StoreOf(sink->fSink)); }


TBrowserVisit* VisitsOf(TBrowser* browser) { return browser ? &browser->fBrowserWindowClass.fVisits : nullptr; }

}  // namespace

// The position of a run lives in the store and not in the source, so two sources made for one
// store would disturb each other.
void TBrowserVisit_WriterProcs(TBrowserVisit* store, TSerializerSource* out_source)
{
    *out_source = TSerializerSource{store, DescribeWriter, NextWriteUnit, FreeWriteUnit, WriteUnit};
}

void TBrowserVisit_ReaderProcs(TBrowserVisit* store, TDeserializerSink* out_sink)
{
    *out_sink = TDeserializerSink{store, NewReadUnit, ReadUnit, EndRead};
}

// Calling this on an idle store changes nothing, which matters because both the end of a run and
// the function that started it call it.
void TBrowserVisit_EndSerialization(TBrowserVisit* store)
{
    store->fSerializationCtx = nullptr;
    store->fSerializationMode = kIdle;
}

// The result counts the bytes of the records dealt with, which TBrowser_VisitDeserialize compares
// with the block's length. If 220 of 300 bytes form whole records and the rest is cut, 220 comes
// back and the load is reported as failed, with those records kept.
int32_t iTBrowserVisit_ImportFlat(TBrowserVisit* store, const void* bytes, int32_t length)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    int32_t used = 0;
    TovaVisitFlatRecord flat;
    while (TovaVisit_ParseFlatRecord(at ? at + used : nullptr, length - used, &flat)) {
        const int32_t url_length = flat.fURLLength;
        const int32_t title_length = flat.fTitleLength;
        const int32_t size = flat.fSize;
        const char* url = flat.fURL;
        const char* title = flat.fTitle;
        const int32_t title_charset = flat.fTitleCharset;
        const TTime time{flat.fDay, flat.fMsec};
        const int32_t flag = flat.fTopLevel ? 1 : 0;
        TString title_string = tova_vhandle_nil;
        TFixedString fixed = tova_handle_nil;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
            // A negative length means no title, while 0 still makes an empty title string.
            if (title_length >= 0)
                title_string = String_NewSS(title, title_length);
            fixed = url_length > 0 ? FixedString_NewSS(url, url_length) : tova_handle_nil;
        }
        if ((title_length >= 0 && !title_string) || (url_length > 0 && !fixed)) {
            if (title_string)
                tova_std_vhandle_free(title_string);
            if (fixed)
                (void)TFixedString_Delete(fixed);
            break;
        }
        // A record without a URL cannot be found again: it is passed over.
        const int32_t err = fixed ? iTBrowserVisit_Restore(store, fixed, title_string, title_charset, &time, flag)
                                  : (title_string ? (tova_std_vhandle_free(title_string), 0) : 0);
        if (fixed)
            (void)TFixedString_Delete(fixed);
        // The record that met the lack of memory is not counted in `used`. One that the store
        // declined for another reason, such as its age, is counted and the walk goes on.
        if (err == TOVA_E_NOMEM)
            break;
        used += int32_t(size);
    }
    return used;
}

int32_t TBrowser_VisitSerialize(TBrowser* browser, tova_vhandle* out_block, int32_t* out_length)
{
    *out_block = tova_vhandle_nil;
    *out_length = 0;
    TBrowserVisit* store = VisitsOf(browser);
    if (!store || store->fSerializationMode != kIdle)
        return TOVA_E_GENERIC;
    TSerializerSource source;
    store->fWriterMaker(store, &source);
    const int32_t result = iTBrowser_SaveBlock(&source, out_block, out_length);
    // The store is released whatever the result, so a failed save does not block the next one.
    TBrowserVisit_EndSerialization(store);
    return result;
}

int32_t TBrowser_VisitDeserialize(TBrowser* browser, const void* bytes, int32_t length)
{
    TBrowserVisit* store = VisitsOf(browser);
    // These checks come before the store is emptied, so a refused call leaves the visits as they
    // were.
    if (!store || store->fSerializationMode != kIdle || !bytes || length <= 0)
        return TOVA_E_GENERIC;
    // The block is the store: a visit made since it was saved goes, and a
    // block that ends early leaves what was read before the fault.
    TBrowserVisit_ClearAll(store);
    // A block without the packed-data form is taken as the flat one, and it must be consumed to
    // its last byte to count as read.
    if (!PackedDataReader_IsPackedData(bytes, length))
        return iTBrowserVisit_ImportFlat(store, bytes, length) == length ? TOVA_E_OK : TOVA_E_GENERIC;
    TDeserializerSink sink;
    store->fReaderMaker(store, &sink);
    const int32_t result = iTBrowser_LoadBlock(&sink, bytes, length);
    TBrowserVisit_EndSerialization(store);
    return result;
}
