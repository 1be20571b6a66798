// Position requests: pos: links, measured positions and the forms they are sent in.
#include "package/brek/tova_posrequest.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "generation.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/clib/tova_clib_slice.h"

// Turns a position, taken from a measured fix or from the query of a pos: link, into form data, a
// target URL or name and value arrays. Everything passes through one TPosRequest, whose text
// handles the record owns and where nil means that a field is absent and gets skipped on output. A
// fix or a link is accepted only while the record holds no latitude or longitude, so
// PosRequest_Init or PosRequest_Clear comes first. The parser sets fPosLink, which
// PosRequest_MakePostData reads to choose the fields, and both URL builders work from that post
// data. The generation flag fPosRequestOlder switches to the _BREK07 functions and to decoded
// outgoing values. The names here are matched by index, so their order must stay that of
// kPosKey_*.
const char* const PosURLKeys[kPosKey_Count] = {"lat", "lon", "geo", "x-acc", "alt", "opurl", "address", "title"};

namespace {

// Resets the handle to nil after freeing it, so a second call on the same field does nothing.
// Cleanup code relies on this to walk whole arrays in which some entries were never made.
void FreeText(TString* text)
{
    if (*text)
        tova_std_vhandle_free(*text);
    *text = tova_vhandle_nil;
}

// URL handles are released by TFixedString_Delete and text handles by tova_std_vhandle_free, so
// the two helpers are not interchangeable.
void FreeURL(TURLString* url)
{
    if (*url)
        TFixedString_Delete(*url);
    *url = tova_handle_nil;
}

// The text must end in a zero, since its length comes from strlen. Nil comes back when no string
// could be made.
TString NewText(const char* text)
{
    return String_NewSS(text, int32_t(std::strlen(text)));
}

TString FormatAngle(const TPosAngle& a)
{
    char text[48];
    std::snprintf(text, sizeof(text), "%c%d.%02d.%02d.%03d", a.fSouthOrWest ? '-' : '+', int(a.fDegrees),
                  int(a.fMinutes), int(a.fSeconds), int(a.fThousandths));
    return NewText(text);
}

// The sign travels in fSouthOrWest, so a negative degree count is refused. A null angle also fails
// here, which is how the two fix functions reject a missing latitude or longitude before they
// dereference it.
bool AngleInRange(const TPosAngle* a, int32_t maxDegrees)
{
    return a && a->fDegrees >= 0 && a->fDegrees <= maxDegrees && a->fMinutes >= 0 && a->fMinutes <= 59 &&
           a->fSeconds >= 0 && a->fSeconds <= 59 && a->fThousandths >= 0 && a->fThousandths <= 999;
}

// A percent-decoded copy of a value.
TString Unescaped(const char* text, int32_t length)
{
    // Decoding can only shorten the text ("%41" is three characters in and one out), so the source
    // length is enough room.
    TString s = String_NewSS(nullptr, length);
    if (!s)
        return s;
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    const bool made = TStringCookie_AppendUnescapedSS(s, &cookie, text, length);
    // The cookie is closed whether or not the append worked, before the string is freed or handed
    // out.
    TStringCookie_Close(s, &cookie);
    if (!made) {
        tova_std_vhandle_free(s);
        return tova_vhandle_nil;
    }
    return s;
}

// The URL escaped for its character set, which at most triples it.
TURLString EscapedURL(const char* text, int32_t length, int32_t charset)
{
    // Three bytes for each source byte and one more: 10 characters get a buffer of 31.
    char* escaped = static_cast<char*>(tova_std_memory_alloc(3 * length + 1));
    if (!escaped)
        return tova_handle_nil;
    // The escape call returns the number of bytes it wrote, which becomes the length of the new
    // URL. The work buffer is freed on success and failure alike.
    const TURLString url = FixedString_NewSS(escaped, tova_url_format_escape_ss(escaped, text, length, charset));
    tova_std_memory_free(escaped);
    return url;
}

// Pairs the name that goes out with a value borrowed from the record. Nothing frees a value
// through this struct.
struct TField {
    const char* fName;
    TString fValue;
};

// A field's value as it goes out: the older handsets send the decoded text.
TString OutgoingValue(TString value)
{
    // Both branches return a new handle that the caller frees, so the record's own value stays
    // where it is. Nil means failure, as absent values are filtered out before the call.
    if (!Kernel_Generation().fPosRequestOlder)
        return String_NewTS(value);
    TovaLocked<const char, TString> text(value);
    return Unescaped(text.get(), TString_Length(value));
}

// The record's fields in the order of one of the request forms.
int32_t AppendFields(TPostData* data, const TField* fields, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // An absent field is left out altogether, not sent with an empty value.
        if (!fields[i].fValue)
            continue;
        TString out = OutgoingValue(fields[i].fValue);
        if (!out)
            return TOVA_E_NOMEM;
        int32_t result;
        {
            // The lock lives in its own block because it must be gone before the string it points
            // into is freed below.
            TovaLocked<const char, TString> value(out);
            result = TPostData_AppendData(data, fields[i].fName, int32_t(std::strlen(fields[i].fName)), value.get(),
                                          TString_Length(out));
        }
        // Freed before the result is looked at, so a refused append leaks nothing. The half-filled
        // post data is left to the caller to delete.
        tova_std_vhandle_free(out);
        if (result != TOVA_E_OK)
            return result;
    }
    return TOVA_E_OK;
}

}  // namespace

// Overwrites the record without freeing what it held, so it is for a new record. PosRequest_Clear
// is the one for a record in use.
int32_t PosRequest_Init(TPosRequest* request)
{
    *request = TPosRequest{};
    // Equal charsets make PosRequest_SetTargetURL skip the conversion, so none takes place until
    // PosRequest_SetCharsets sets two different values.
    request->fTargetCharset = 1;
    request->fSourceCharset = 1;
    return TOVA_E_OK;
}

// Frees the texts and both URLs, then zeroes the record, after which it accepts a fix or a link
// again. Both charsets end up 0 here, not the 1 that PosRequest_Init gives.
void PosRequest_Clear(TPosRequest* request)
{
    for (TString* text : {&request->fLatitude, &request->fLongitude, &request->fDatum, &request->fAccuracy,
                          &request->fAltitude, &request->fAddress, &request->fTitle})
        FreeText(text);
    FreeURL(&request->fTargetURL);
    FreeURL(&request->fOperatorURL);
    *request = TPosRequest{};
}

// Takes effect at the next PosRequest_SetTargetURL. A target already stored keeps the form it was
// converted to.
void PosRequest_SetCharsets(TPosRequest* request, int32_t target, int32_t source)
{
    request->fTargetCharset = target;
    request->fSourceCharset = source;
}

int32_t PosRequest_SetFix_BREK07(TPosRequest* request, const TPosAngle* latitude, const TPosAngle* longitude,
                                 const TPosAltitude* altitude, const char* datum, int32_t datumLength,
                                 int32_t accuracy)
{
    // The accuracy is not part of this first check, unlike in PosRequest_SetFix. It is judged
    // further down, after the texts are in the record.
    if (!request || request->fLatitude || request->fLongitude || !AngleInRange(latitude, 90) ||
        !AngleInRange(longitude, 180) || (datum && datumLength < 0) || (altitude && altitude->fMetres < 0))
        return TOVA_E_INVAL;
    // Each text goes into the record as it is made: an accuracy refused
    // afterwards leaves them there, as the handsets do.
    request->fLatitude = FormatAngle(*latitude);
    request->fLongitude = FormatAngle(*longitude);
    bool ok = request->fLatitude && request->fLongitude;
    // From here on each step runs only while ok holds, so the first failed allocation falls
    // through to the cleanup at the end.
    if (ok && datum)
        ok = (request->fDatum = String_NewSS(datum, datumLength)) != tova_vhandle_nil;
    if (ok && altitude) {
        char text[32];
        // The sign is a flag of its own because whole metres of 0 could not carry it: half a metre
        // below zero has fMetres 0 and fThousandths 500 and gives "-0.500".
        std::snprintf(text, sizeof(text), "%c%d.%03d", altitude->fBelowZero ? '-' : '+', int(altitude->fMetres),
                      int(altitude->fThousandths));
        ok = (request->fAltitude = NewText(text)) != tova_vhandle_nil;
    }
    // Accuracy 0 means that none was given: the field stays nil and the fix is complete.
    if (ok && accuracy == 0)
        return TOVA_E_OK;
    if (ok && (accuracy < 1 || accuracy > 3))
        return TOVA_E_INVAL;
    if (ok) {
        // One digit is enough because the accuracy is 1 to 3 by now: 2 gives "2".
        const char text[2] = {char('0' + accuracy), 0};
        ok = (request->fAccuracy = NewText(text)) != tova_vhandle_nil;
    }
    if (!ok) {
        // Latitude and longitude go too, so the record takes another fix after a memory failure.
        for (TString* text : {&request->fLatitude, &request->fLongitude, &request->fDatum, &request->fAltitude,
                              &request->fAccuracy})
            FreeText(text);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

// Builds every text in a local array and hands them to the record once nothing can fail any more.
// A refusal or a memory failure therefore leaves the record as it was.
int32_t PosRequest_SetFix(TPosRequest* request, const TPosAngle* latitude, const TPosAngle* longitude,
                          const TPosAltitude* altitude, const char* datum, int32_t datumLength, int32_t accuracy)
{
    if (Kernel_Generation().fPosRequestOlder)
        return PosRequest_SetFix_BREK07(request, latitude, longitude, altitude, datum, datumLength, accuracy);
    if (!request || request->fLatitude || request->fLongitude || !AngleInRange(latitude, 90) ||
        !AngleInRange(longitude, 180) || accuracy < 0 || accuracy > 3 || (datum && datumLength < 0) ||
        (altitude && (altitude->fMetres < 0 || altitude->fThousandths < 0 || altitude->fThousandths > 999)))
        return TOVA_E_INVAL;
    // The slots are latitude, longitude, datum, altitude and accuracy, in that order. The last
    // three stay nil when they were not given.
    TString made[5] = {FormatAngle(*latitude), FormatAngle(*longitude), tova_vhandle_nil, tova_vhandle_nil,
                       tova_vhandle_nil};
    bool ok = made[0] && made[1];
    if (ok && datum) {
        made[2] = String_NewSS(datum, datumLength);
        ok = made[2] != tova_vhandle_nil;
    }
    if (ok && altitude) {
        char text[32];
        std::snprintf(text, sizeof(text), "%c%d.%03d", altitude->fBelowZero ? '-' : '+', int(altitude->fMetres),
                      int(altitude->fThousandths));
        ok = (made[3] = NewText(text)) != tova_vhandle_nil;
    }
    if (ok && accuracy > 0) {
        const char text[2] = {char('0' + accuracy), 0};
        ok = (made[4] = NewText(text)) != tova_vhandle_nil;
    }
    if (!ok) {
        // Slots that were never filled are nil, which FreeText passes over.
        for (TString& text : made)
            FreeText(&text);
        return TOVA_E_NOMEM;
    }
    // The handles change owner here, so the local array must not be freed after this point.
    request->fLatitude = made[0];
    request->fLongitude = made[1];
    request->fDatum = made[2];
    request->fAltitude = made[3];
    request->fAccuracy = made[4];
    return TOVA_E_OK;
}

// Converts the text when the charsets differ, escapes it and then swaps it in for the old target.
int32_t PosRequest_SetTargetURL(TPosRequest* request, const char* text, int32_t length)
{
    if (!request || !text || length <= 0)
        return TOVA_E_INVAL;
    TString converted = tova_vhandle_nil;
    // The converted copy exists only in this case. Otherwise converted stays nil and the caller's
    // own text is escaped below.
    if (request->fTargetCharset != request->fSourceCharset) {
        converted = String_NewSS(nullptr, length);
        if (!converted)
            return TOVA_E_NOMEM;
        TStringCookie cookie;
        TStringCookie_Open(converted, &cookie);
        const bool made = TStringCookie_AppendConvertedSS(converted, &cookie, text, length, request->fTargetCharset,
                                                          request->fSourceCharset, nullptr);
        TStringCookie_Close(converted, &cookie);
        if (!made) {
            tova_std_vhandle_free(converted);
            return TOVA_E_NOMEM;
        }
    }
    TURLString url = tova_handle_nil;
    {
        TovaLocked<const char, TString> locked(converted);
        url = EscapedURL(converted ? locked.get() : text, converted ? TString_Length(converted) : length,
                         request->fSourceCharset);
    }
    if (converted)
        tova_std_vhandle_free(converted);
    if (!url)
        return TOVA_E_NOMEM;
    // The old target goes only after the new one exists, so a failure above leaves the earlier
    // target in force.
    FreeURL(&request->fTargetURL);
    request->fTargetURL = url;
    return TOVA_E_OK;
}

// Collects the values in local arrays first and stores them at the end, so a memory failure on the
// way leaves the record untouched. "pos:?address=abc" ends as kPosLink_Address, while
// "pos:?title=abc" is accepted too but answers kPosLink_Neither.
int32_t PosRequest_ParsePosURL(TPosRequest* request, const char* text, int32_t length, int32_t* out_result)
{
    if (!request || !text || length <= 0 || !out_result)
        return TOVA_E_INVAL;
    *out_result = kPosLink_Neither;
    // fPosLink is tested as well, so a link that gave neither a place nor an address still blocks
    // a second one until the record is cleared.
    if (request->fLatitude || request->fLongitude || request->fAddress || request->fPosLink ||
        !tova_ss_iprefix_cs(text, length, "pos:"))
        return TOVA_E_INVAL;
    // The query starts at the first '?', and whatever stands between "pos:" and it is ignored. A
    // link without '?' is refused.
    const void* mark = std::memchr(text, '?', size_t(length));
    if (!mark)
        return TOVA_E_INVAL;
    const char* at = static_cast<const char*>(mark) + 1;
    const char* const end = text + length;

    TString read[kPosKey_Count] = {};
    bool seen[kPosKey_Count] = {};
    // Equality is allowed so that an empty last piece, as in "pos:?", gets one harmless turn: its
    // empty name matches no key and the loop ends.
    while (at <= end) {
        const char* amp = static_cast<const char*>(std::memchr(at, '&', size_t(end - at)));
        const char* stop = amp ? amp : end;
        // The search stops at the end of this piece and takes the first '=', so "title=a=b" has
        // the value "a=b".
        const char* equals = static_cast<const char*>(std::memchr(at, '=', size_t(stop - at)));
        const char* nameEnd = equals ? equals : stop;
        int32_t key = -1;
        for (int32_t k = 0; k < kPosKey_Count; ++k)
            if (tova_ss_istreq_cs(at, int32_t(nameEnd - at), PosURLKeys[k]))
                key = k;
        // Only a name's first occurrence counts; the altitude of a link is not used.
        if (key >= 0 && !seen[key]) {
            // Marked even when no value follows, so "lat&lat=1" leaves the latitude absent.
            seen[key] = true;
            if (equals && key != kPosKey_Alt) {
                read[key] = Unescaped(equals + 1, int32_t(stop - equals - 1));
                // Nil means a failed allocation and not an empty value: "title=" still gives a
                // handle and counts as present.
                if (!read[key]) {
                    for (TString& s : read)
                        FreeText(&s);
                    return TOVA_E_NOMEM;
                }
            }
        }
        if (!amp)
            break;
        at = amp + 1;
    }
    TURLString opurl = tova_handle_nil;
    if (read[kPosKey_OpURL]) {
        // The operator URL is kept as a URL handle, so the decoded text is only a step on the way
        // and is dropped whether or not the URL was made.
        opurl = FixedString_NewTS(read[kPosKey_OpURL]);
        FreeText(&read[kPosKey_OpURL]);
        if (!opurl) {
            for (TString& s : read)
                FreeText(&s);
            return TOVA_E_NOMEM;
        }
    }
    // Altitude has no row, as a link's altitude is not read, and the operator URL is stored
    // separately because of its type.
    const struct {
        TString* fField;
        int32_t fKey;
    } stores[] = {{&request->fLatitude, kPosKey_Lat}, {&request->fLongitude, kPosKey_Lon},
                  {&request->fDatum, kPosKey_Geo},    {&request->fAccuracy, kPosKey_Acc},
                  {&request->fAddress, kPosKey_Address}, {&request->fTitle, kPosKey_Title}};
    for (const auto& store : stores) {
        // Nothing below can fail. Each field gives up its old text and takes over the new handle,
        // or nil where the link had no such name.
        FreeText(store.fField);
        *store.fField = read[store.fKey];
    }
    FreeURL(&request->fOperatorURL);
    request->fOperatorURL = opurl;
    request->fPosLink = tova_true;
    // A place needs its datum here: with latitude and longitude but no "geo" the link counts by
    // its address, if it has one. A complete place wins over an address.
    if (request->fLatitude && request->fLongitude && request->fDatum)
        *out_result = kPosLink_Position;
    else if (request->fAddress)
        *out_result = kPosLink_Address;
    return TOVA_E_OK;
}

// Picks one field list by where the position came from and appends it in the order of the table.
// On failure *out_data stays null.
int32_t PosRequest_MakePostData(const TPosRequest* request, TPostData** out_data, int32_t encoding)
{
    if (!request || !out_data)
        return TOVA_E_INVAL;
    *out_data = nullptr;
    const bool place = request->fLatitude && request->fLongitude;
    const TField positionFields[] = {{"lat", request->fLatitude},
                                     {"lon", request->fLongitude},
                                     {"geo", request->fDatum},
                                     {"x-acc", request->fAccuracy}};
    const TField fixFields[] = {{"lat", request->fLatitude},
                                {"lon", request->fLongitude},
                                {"geo", request->fDatum},
                                {"alt", request->fAltitude},
                                {"x-acc", request->fAccuracy}};
    const TField addressField[] = {{"address", request->fAddress}};
    const TField* fields;
    int32_t count;
    // A link sends either its place or its address, never both, and has no altitude. A measured
    // position needs latitude and longitude, while datum, altitude and accuracy are skipped when
    // nil.
    if (request->fPosLink) {
        if (place && request->fDatum) {
            fields = positionFields;
            count = 4;
        } else if (request->fAddress) {
            fields = addressField;
            count = 1;
        } else {
            return TOVA_E_INVAL;
        }
    } else {
        if (!place)
            return TOVA_E_INVAL;
        fields = fixFields;
        count = 5;
    }
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, encoding);
    if (!data)
        return TOVA_E_NOMEM;
    const int32_t result = AppendFields(data, fields, count);
    if (result != TOVA_E_OK) {
        TPostData_Delete(data);
        return result;
    }
    *out_data = data;
    return TOVA_E_OK;
}

int32_t PosRequest_MakeURL_BREK07(const TPosRequest* request, TURLString* out_url)
{
    if (!request || !out_url)
        return TOVA_E_INVAL;
    *out_url = tova_handle_nil;
    // The scheme is checked before any work is done. The same test in PosRequest_MakeURL has no
    // such limit.
    if (!((request->fLatitude && request->fLongitude) || request->fAddress) || !request->fTargetURL ||
        !(TURLString_IsHTTP(request->fTargetURL) || TURLString_IsHTTPS(request->fTargetURL)))
        return TOVA_E_INVAL;
    TPostData* data = nullptr;
    // Every failure becomes TOVA_E_NOMEM here, even a TOVA_E_INVAL. A link with latitude and
    // longitude but neither datum nor address passes the check above and ends this way.
    if (PosRequest_MakePostData(request, &data, TOVA_CONTENT_POST_URLENCODED) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    tova_vhandle body = tova_vhandle_nil;
    int32_t length = 0;
    const int32_t made = TPostData_MakeData(data, &body, &length);
    TPostData_Delete(data);
    if (made != TOVA_E_OK)
        return TOVA_E_NOMEM;
    // Rebuilt from its parts: a user name in the target does not go with the position.
    TURLString url = tova_handle_nil;
    {
        TURLStringText target(request->fTargetURL);
        TURLStringParts parts;
        URLString_Parse(target.Text(), target.Length(), &parts);
        const TURLRange* p = parts.fPart;
        const TURLRange query = p[TOVA_URLPART_QUERY];
        // The query range includes its '?', so a length of 1 is a bare "?" and counts as no query.
        const bool ownQuery = query.fLength > 1;
        TovaLocked<const char, TString> fields(body);
        const TURLRange ranges[] = {p[TOVA_URLPART_SCHEME],
                                    {"//", 2},
                                    p[TOVA_URLPART_HOST],
                                    {":", p[TOVA_URLPART_PORT].fLength > 0 ? 1 : 0},
                                    p[TOVA_URLPART_PORT],
                                    p[TOVA_URLPART_PATH],
                                    ownQuery ? query : TURLRange{"?", 1},
                                    {"&", ownQuery ? 1 : 0},
                                    {fields.get(), length},
                                    p[TOVA_URLPART_FRAGMENT]};
        url = URLString_Concat(ranges, int32_t(sizeof(ranges) / sizeof(ranges[0])));
    }
    tova_std_vhandle_free(body);
    if (!url)
        return TOVA_E_NOMEM;
    *out_url = url;
    return TOVA_E_OK;
}

int32_t PosRequest_MakeURL(const TPosRequest* request, const URLSchemeInfo* registry, TURLString* out_url)
{
    if (Kernel_Generation().fPosRequestOlder)
        return PosRequest_MakeURL_BREK07(request, out_url);
    if (!request || !out_url)
        return TOVA_E_INVAL;
    *out_url = tova_handle_nil;
    if (!((request->fLatitude && request->fLongitude) || request->fAddress) || !request->fTargetURL)
        return TOVA_E_INVAL;
    TPostData* data = nullptr;
    int32_t result = PosRequest_MakePostData(request, &data, TOVA_CONTENT_POST_URLENCODED);
    // An invalid record keeps its own answer here, where the _BREK07 function reports a memory
    // failure.
    if (result != TOVA_E_OK)
        return result == TOVA_E_INVAL ? result : TOVA_E_NOMEM;
    tova_vhandle body = tova_vhandle_nil;
    int32_t length = 0;
    result = TPostData_MakeData(data, &body, &length);
    TPostData_Delete(data);
    if (result != TOVA_E_OK)
        return TOVA_E_NOMEM;
    TURLString url = tova_handle_nil;
    {
        TovaLocked<const char, TString> query(body);
        // The registry is handed on so that the query is attached according to the target's
        // scheme.
        url = URLString_MakeURLWithQueryX(registry, request->fTargetURL, query.get(), length, tova_true);
    }
    tova_std_vhandle_free(body);
    if (!url)
        return TOVA_E_NOMEM;
    *out_url = url;
    return TOVA_E_OK;
}

// Also takes a half-built list: the arrays may be null and unfilled entries are nil because the
// arrays start zeroed. The counters are reset at the end, so a second call does nothing.
void PosParams_Release(TPosParams* params)
{
    for (int32_t i = 0; i < params->fCount; ++i) {
        if (params->fNames)
            FreeText(&params->fNames[i]);
        if (params->fValues)
            FreeText(&params->fValues[i]);
    }
    for (void* array : {static_cast<void*>(params->fNames), static_cast<void*>(params->fValues),
                        static_cast<void*>(params->fFlags)})
        if (array)
            tova_std_memory_free(array);
    *params = TPosParams{};
}

int32_t PosRequest_MakeParams(const TPosRequest* request, TPosParams* out_params)
{
    if (!request || !out_params)
        return TOVA_E_INVAL;
    *out_params = TPosParams{};
    TString opurl = tova_vhandle_nil;
    if (request->fOperatorURL) {
        // The operator URL is no TString, so it gets a temporary text copy to fit the field table.
        // The other values are borrowed from the record.
        opurl = String_NewSS(nullptr, 0);
        if (!opurl || !TString_AppendFS(opurl, request->fOperatorURL)) {
            FreeText(&opurl);
            return TOVA_E_NOMEM;
        }
    }
    const TField fields[] = {{"lat", request->fLatitude}, {"lon", request->fLongitude}, {"alt", request->fAltitude},
                             {"geo", request->fDatum},    {"title", request->fTitle},   {"x-acc", request->fAccuracy},
                             {"address", request->fAddress}, {"opurl", opurl}};
    int32_t count = 0;
    // Counted first to size the arrays. With no field present the call succeeds with a count of 0
    // and null arrays.
    for (const TField& field : fields)
        count += field.fValue ? 1 : 0;
    int32_t result = TOVA_E_OK;
    if (count > 0) {
        const int32_t bytes = count * int32_t(sizeof(TString));
        out_params->fNames = static_cast<TString*>(tova_std_memory_zeroalloc(bytes));
        out_params->fValues = static_cast<TString*>(tova_std_memory_zeroalloc(bytes));
        out_params->fFlags = static_cast<int32_t*>(tova_std_memory_zeroalloc(count * int32_t(sizeof(int32_t))));
        // Set before the allocations are checked, so that PosParams_Release can clean up whichever
        // of them succeeded.
        out_params->fCount = count;
        if (!out_params->fNames || !out_params->fValues || !out_params->fFlags)
            result = TOVA_E_NOMEM;
    }
    for (int32_t i = 0, at = 0; result == TOVA_E_OK && i < int32_t(sizeof(fields) / sizeof(fields[0])); ++i) {
        if (!fields[i].fValue)
            continue;
        // The output index moves only for fields that are present: with latitude, title and
        // address set, they land in 0, 1 and 2.
        out_params->fNames[at] = NewText(fields[i].fName);
        out_params->fValues[at] = OutgoingValue(fields[i].fValue);
        // Tested after both handles are stored, so if just one was made it is already in the list
        // and gets released with it.
        if (!out_params->fNames[at] || !out_params->fValues[at])
            result = TOVA_E_NOMEM;
        ++at;
    }
    FreeText(&opurl);
    if (result != TOVA_E_OK)
        PosParams_Release(out_params);
    return result;
}
