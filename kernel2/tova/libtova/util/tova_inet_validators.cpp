// Second-line header utilities: the cache validators of a response.
#include "tova/libtova/util/tova_inet_validators.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

// Gathers from a response header what a cache needs to judge freshness, and puts Base64 text into
// strings. tova_inet_read_validators clears the old record, locks the header and lets Read look up
// the fields by id; each lookup starts at the top of the block, so the order of the fields in the
// header does not matter. The order inside Read does: Cache-Control comes last so that its max-age
// replaces an expiry set earlier. The record owns its two strings, and a failure releases both.
// The Base64 inserts all go through String_NewBase64, which finishes the encoding before the
// edited string changes.
constexpr int32_t kDateFlags = TOVA_TIME_YEAR_CORRECT_DYNAMIC | TOVA_TIME_ASSUME_UTC;

// Both parts zero stands for "no time given" in the whole of Read.
bool IsZero(const TTimeStamp& t) { return t.day == 0 && t.msec == 0; }

// tova_time_add_secs changes its argument, so a copy is moved and the caller's stamp stays.
TTimeStamp Plus(const TTimeStamp& t, int32_t seconds)
{
    TTimeStamp r = t;
    tova_time_add_secs(&r, seconds);
    return r;
}

// The value of the first field with that id, or false.
bool FindValue(const char* text, int32_t length, int32_t id, tova_slice* out)
{
    // The slice found points into text and is valid only while the header stays locked.
    TInetHeaderCursor c{text, length, nullptr, 0, nullptr, 0};
    if (!tova_inet_find_http_headerX(&c, nullptr, id))
        return false;
    *out = {c.fValue, c.fValueLength};
    return true;
}

// False for a missing field and for an unreadable date alike; Read handles Expires itself because
// there the two cases differ.
bool FindDate(const char* text, int32_t length, int32_t id, TTimeStamp* out)
{
    tova_slice value;
    return FindValue(text, length, id, &value) && tova_time_from_text(value.s, value.len, kDateFlags, out);
}

// A string of the network's category; false when it cannot be made.
bool Keep(const char* text, int32_t length, TString* out)
{
    // Must stay a named object: the category holds until the scope ends, and the string has to be
    // made before that.
    TovaMemoryFromScope from(TOVA_MEMFROM_THTTPCHANNEL);
    *out = String_NewSS(text, length);
    return bool(*out);
}

// Expects a cleared record, since it only sets what it finds. On TOVA_E_NOMEM it may leave one
// string behind, which the caller releases.
int32_t Read(const char* text, int32_t length, const TTimeStamp& request, int32_t default_max_age,
             TContentValidators* v)
{
    const bool has_request = !IsZero(request);
    TTimeStamp date{};
    const bool has_date = FindDate(text, length, TOVA_HPHDR_DATE, &date);

    tova_slice value;
    if (FindValue(text, length, TOVA_HPHDR_ETAG, &value) && !Keep(value.s, value.len, &v->fETag))
        return TOVA_E_NOMEM;

    // Falls back from Last-Modified to Date, both kept as the server wrote them, and then to the
    // request time.
    if (FindValue(text, length, TOVA_HPHDR_LAST_MODIFIED, &value) ||
        FindValue(text, length, TOVA_HPHDR_DATE, &value)) {
        if (!Keep(value.s, value.len, &v->fLastModified))
            return TOVA_E_NOMEM;
    } else if (has_request) {
        TTimeFields fields;
        // The text ends in a literal GMT, so the fields must be those of UTC.
        tova_time_utcdate(&request, &fields);
        char formatted[64];
        const int32_t n = tova_time_format(formatted, int32_t(sizeof formatted), "%a, %d %b %Y %H:%M:%S GMT", &fields);
        if (!Keep(formatted, n, &v->fLastModified))
            return TOVA_E_NOMEM;
    }

    TTimeStamp expires{};
    if (FindValue(text, length, TOVA_HPHDR_EXPIRES, &value)) {
        // An Expires that cannot be read leaves the expiry at zero. default_max_age is not used
        // then, as it applies only when the field is absent.
        if (tova_time_from_text(value.s, value.len, kDateFlags, &expires)) {
            if (has_request && has_date) {
                // The server's clock may differ from ours: keep its span, not its stamp.
                const TTimeStamp moved = Plus(request, tova_time_diff_secs(&expires, &date));
                // With Date 12:00, Expires 12:10 and a request at 12:03 on our clock the result is
                // 12:13. An Expires before Date gives a time before the request and is raised to
                // the request time, which means expired at once.
                v->fExpires = tova_time_test(&moved, &request, TOVA_TIME_LT) ? request : moved;
            } else {
                v->fExpires = expires;
            }
        }
    } else if (default_max_age >= 0) {
        v->fExpires = has_request ? Plus(request, default_max_age) : TTimeStamp{};
    }

    if (FindValue(text, length, TOVA_HPHDR_PRAGMA, &value) && tova_ss_iequal_ss(value.s, value.len, "no-cache", 8))
        v->fNoCache = tova_true;

    if (FindValue(text, length, TOVA_HPHDR_CACHE_CONTROL, &value)) {
        int32_t max_age = -1;
        tova_bool no_cache = tova_false, no_store = tova_false, must_revalidate = tova_false;
        tova_inet_parse_cache_control(value.s, value.len, &max_age, &no_cache, &no_store, &must_revalidate);
        if (no_cache)
            v->fNoCache = tova_true;
        if (no_store)
            v->fNoStore = tova_true;
        if (must_revalidate)
            v->fMustRevalidate = tova_true;
        // max-age=0 counts and gives the request time itself. With neither a request time nor a
        // Date there is nothing to add to, and the expiry becomes zero even if Expires had set it.
        if (max_age >= 0)
            v->fExpires = has_request ? Plus(request, max_age) : has_date ? Plus(date, max_age) : TTimeStamp{};
    }
    return TOVA_E_OK;
}

}  // namespace

// Frees whatever handles the record holds, so it must be cleared before its first use. Clearing at
// the end makes a second call harmless.
void TContentValidators_Release(TContentValidators* validators)
{
    if (validators->fETag)
        tova_std_vhandle_free(validators->fETag);
    if (validators->fLastModified)
        tova_std_vhandle_free(validators->fLastModified);
    *validators = TContentValidators{};
}

int32_t tova_inet_read_validators(TString header, const TTimeStamp* request_time, int32_t default_max_age,
                                  TContentValidators* validators)
{
    // Comes before the test for a nil header, so that case also answers with an empty record.
    TContentValidators_Release(validators);
    if (!header)
        return TOVA_E_OK;
    const TTimeStamp request = request_time ? *request_time : TTimeStamp{};
    // The header stays locked while its fields are read: making the strings may move it.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    // The length is that of the zero-terminated text.
    const int32_t result = Read(text, tova_strlen(text), request, default_max_age, validators);
    tova_std_vhandle_unlock(header);
    if (result != TOVA_E_OK)
        TContentValidators_Release(validators);
    return result;
}

TString String_NewBase64(const void* bytes, int32_t count)
{
    // The first pass with a nil buffer only measures; the second writes into a string made to that
    // size.
    const int32_t n = tova_format_base64(nullptr, bytes, count, nullptr, 0, nullptr);
    const TString s = String_NewSS(nullptr, n);
    if (s && n > 0) {
        tova_format_base64(static_cast<char*>(tova_std_vhandle_lock(s)), bytes, count, nullptr, 0, nullptr);
        tova_std_vhandle_unlock(s);
    }
    return s;
}

tova_bool TStringEditor_InsertBase64(TString string, TStringEditor* editor, const void* bytes, int32_t count)
{
    // Encoded first, so that bytes inside the edited string are read before
    // it grows.
    const TString text = String_NewBase64(bytes, count);
    if (!text)
        return tova_false;
    const tova_bool ok = TStringEditor_InsertTS(string, editor, text);
    // Freed whether or not the insert worked, since the editor's string has its own text.
    tova_std_vhandle_free(text);
    return ok;
}

tova_bool TStringEditor_InsertBase64TS(TString string, TStringEditor* editor, TString source)
{
    // No source means nothing to insert, which counts as success.
    if (!source)
        return tova_true;
    // The editor's own text lies whole at the start of its locked block.
    if (source == string)
        return TStringEditor_InsertBase64(string, editor, editor->fBuffer, editor->fOffset + editor->fTailLen);
    // The source must stay locked until its bytes are encoded, as text points into its block.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(source));
    const tova_bool ok = TStringEditor_InsertBase64(string, editor, text, tova_strlen(text));
    tova_std_vhandle_unlock(source);
    return ok;
}

}  // namespace tova2
