// Stand-ins for the header reader and the stream's certificate chain.
#include "tova/libinet/http/tova_http_channel_neighbours.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2::http {

namespace {

// Reads an HTTP response header into a load's core: the validators, the expiry, the no-store flag
// and the MIME type. Named fields are looked up from the start of the header with a fresh cursor,
// so their order in the header plays no part. Both validator texts are copied before the core is
// written, so running out of memory leaves the core as it was. The certificate chain call gives
// nil whatever the stream.
bool Find(const char* header, int32_t length, const char* name, int32_t name_length, TInetHeaderCursor* cursor)
{
    *cursor = TInetHeaderCursor{header, length, nullptr, 0, nullptr, 0};
    return tova_inet_find_header_field(cursor, name, name_length) != 0;
}

// A copy of the header's value, nil when absent; false without memory.
bool CopyValue(const char* header, int32_t length, const char* name, int32_t name_length, TString* out)
{
    *out = tova_vhandle_nil;
    TInetHeaderCursor cursor;
    if (!Find(header, length, name, name_length, &cursor) || cursor.fValueLength <= 0)
        return true;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTCORESPEC);
    *out = String_NewSS(cursor.fValue, cursor.fValueLength);
    return *out != tova_vhandle_nil;
}

}  // namespace

int32_t InetUtil_ParseResponseHeader(TContentSpec* spec, const char* header, int32_t length, int32_t)
{
    if (!header || length <= 0)
        return TOVA_E_OK;
    TContentCoreSpec* core = spec->fCore;
    TString modified = tova_vhandle_nil, tag = tova_vhandle_nil;
    // The ETag copy runs only if the first one succeeded, so on failure the Last-Modified string
    // is the only one that can need freeing.
    if (!CopyValue(header, length, "Last-Modified", 13, &modified) || !CopyValue(header, length, "ETag", 4, &tag)) {
        if (modified)
            tova_std_vhandle_free(modified);
        return TOVA_E_NOMEM;
    }
    TContentCoreSpec_StoreValidators(core, modified, tag);

    TInetHeaderCursor cursor;
    // -1 means no max-age was given; 0 is a real value and puts the expiry at the present moment.
    int32_t max_age = -1;
    tova_bool no_cache = tova_false, no_store = tova_false, must_revalidate = tova_false;
    if (Find(header, length, "Cache-Control", 13, &cursor))
        (void)tova_inet_parse_cache_control(cursor.fValue, cursor.fValueLength, &max_age, &no_cache, &no_store,
                                            &must_revalidate);
    if (Find(header, length, "Pragma", 6, &cursor) && cursor.fValueLength == 8 &&
        HTTPText_IEquals(cursor.fValue, "no-cache", 8))
        no_cache = tova_true;
    if (no_store)
        core->fFlags |= TOVA_CORESPEC_FLAG_NO_STORE;
    TTimeStamp expires{};
    // A demand for validation wins over max-age, and max-age over Expires. With max-age=60 and an
    // Expires date, the expiry is now plus 60 seconds; Expires is then read only if the clock
    // fails.
    if (no_cache || must_revalidate) {
        TContentCoreSpec_StoreExpires(core, TOVA_CONTENT_EXPIRE_MUST_REVALIDATE, nullptr);
    } else if (max_age >= 0 && tova_time_current(&expires)) {
        tova_time_add_secs(&expires, max_age);
        TContentCoreSpec_StoreExpires(core, TOVA_CONTENT_EXPIRE_TIME, &expires);
    } else if (Find(header, length, "Expires", 7, &cursor)) {
        // A date that cannot be read has already passed.
        if (!tova_time_from_text(cursor.fValue, cursor.fValueLength, 0, &expires))
            expires = TTimeStamp{};
        TContentCoreSpec_StoreExpires(core, TOVA_CONTENT_EXPIRE_TIME, &expires);
    }
    const int32_t type = TContentSpec_HeaderMIMEType(spec);
    // A negative type leaves both the MIME type and the known flag unchanged.
    if (type >= 0) {
        core->fMIMEType = type;
        spec->fFlags |= TOVA_SPEC_TYPE_KNOWN;
    }
    return TOVA_E_OK;
}

TCertList* THTTPStream_MakeCertList(THTTPStream*) { return nullptr; }

}  // namespace tova2::http
