// Multipart-MIME contents: reading a complete body into parts and opening them.
#include "tova/libinet/content/tova_multipart.h"

#include <cstring>

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr uint32_t kMemoryFrom = TOVA_MEMFROM_TCONTENT;

// Where the body after a header block starts: past the first empty line
// (an empty block is that line alone), or 0 when the text does not open with
// a header field.
int32_t HeaderBlockEnd(const char* text, int32_t length)
{
    if (length >= 2 && text[0] == '\r' && text[1] == '\n')
        return 2;
    if (length >= 1 && text[0] == '\n')
        return 1;
    TInetHeaderScan scan{{text, length}, {}, {}};
    if (!tova_inet_next_header_field(&scan))
        return 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != '\n')
            continue;
        if (i + 1 < length && text[i + 1] == '\n')
            return i + 2;
        if (i + 2 < length && text[i + 1] == '\r' && text[i + 2] == '\n')
            return i + 3;
    }
    return length;  // headers to the end: an empty body
}

TTextSlice FieldOf(const char* header, int32_t length, const char* name)
{
    TInetHeaderScan scan{{header, length}, {}, {}};
    if (!tova_inet_find_header_field(&scan, name, int32_t(std::strlen(name))))
        return TTextSlice{header, 0};
    return scan.fValue;
}

// A delimiter line "--boundary" at the start of a line at or after `from`; -1 none.
int32_t FindDelimiter(const char* text, int32_t length, int32_t from, const TTextSlice& boundary)
{
    for (int32_t i = from; i + 2 + boundary.len <= length; ++i) {
        if ((i == 0 || text[i - 1] == '\n') && text[i] == '-' && text[i + 1] == '-' &&
            std::memcmp(text + i + 2, boundary.s, size_t(boundary.len)) == 0)
            return i;
    }
    return -1;
}

void AddPart(TMultipartMIME* self, const char* text, int32_t start, int32_t end, tova_bool headed)
{
    if (self->fCount >= kMultipartMIME_MaxParts)
        return;
    TMultipartMIMEPart& part = self->fParts[self->fCount++];
    const int32_t body = headed ? start + HeaderBlockEnd(text + start, end - start) : start;
    part = {start, body - start, body, end - body, TOVA_MIMEID_TEXT_PLAIN, -1};
    const TTextSlice type = FieldOf(text + start, body - start, "Content-Type");
    if (type.len > 0)
        (void)MIMEInfo_ParseContentType(self->fMIME, type.s, type.len, &part.fType, &part.fCharset);
}

// The parts between the delimiters of the boundary; the line break before a
// delimiter belongs to it.
void SplitParts(TMultipartMIME* self, const char* text, int32_t length, int32_t from, const TTextSlice& boundary)
{
    int32_t at = FindDelimiter(text, length, from, boundary);
    while (at >= 0) {
        int32_t start = at + 2 + boundary.len;
        if (start + 1 < length && text[start] == '-' && text[start + 1] == '-')
            return;  // the closing delimiter
        while (start < length && text[start] != '\n')
            ++start;
        if (start < length)
            ++start;
        const int32_t next = FindDelimiter(text, length, start, boundary);
        int32_t end = next >= 0 ? next : length;
        if (end > start && text[end - 1] == '\n')
            --end;
        if (end > start && text[end - 1] == '\r')
            --end;
        AddPart(self, text, start, end, tova_true);
        at = next;
    }
}

bool SameID(TTextSlice a, const char* b, int32_t b_length)
{
    auto strip = [](const char*& s, int32_t& n) {
        tova_ss_trim(&s, &n);
        if (n >= 2 && s[0] == '<' && s[n - 1] == '>') {
            ++s;
            n -= 2;
        }
    };
    strip(a.s, a.len);
    strip(b, b_length);
    return a.len > 0 && tova_ss_streq_ss(a.s, a.len, b, b_length);
}

// A URL of its own: the text has a scheme before any path.
bool IsAbsolute(TTextSlice url)
{
    for (int32_t i = 0; i < url.len; ++i) {
        if (url.s[i] == ':')
            return i > 0;
        if (url.s[i] == '/' || url.s[i] == '?' || url.s[i] == '#')
            return false;
    }
    return false;
}

void CopyParam(TTextSlice value, char (&to)[kMultipartMIME_ParamCapacity])
{
    const int32_t n = value.len < kMultipartMIME_ParamCapacity - 1 ? value.len : kMultipartMIME_ParamCapacity - 1;
    if (n > 0)
        std::memcpy(to, value.s, size_t(n));
    to[n > 0 ? n : 0] = '\0';
}

int32_t OpenPart(TMultipartMIME* self, int32_t index, uint32_t flags, TContent** out_content)
{
    *out_content = nullptr;
    const TMultipartMIMEPart& part = self->fParts[index];
    const tova_vhandle body = TContent_Content(self->fContent);
    // The body stays locked while the part is copied: no allocation below moves it.
    TovaLocked<const char, tova_vhandle> locked(body);
    const char* text = locked.get();
    if (!text)
        return TOVA_E_NOTFOUND;
    const char* header = text + part.fHeader;
    const TTextSlice location = FieldOf(header, part.fHeaderLength, "Content-Location");
    TovaMemoryFromScope from(kMemoryFrom);
    const TURLString url = IsAbsolute(location) ? FixedString_NewSS(location.s, location.len)
                                                : FixedString_NewFS(TContent_URL(self->fContent));
    if (!url)
        return TOVA_E_NOMEM;
    TContent* content = nullptr;
    int32_t result = Content_NewForWriting(nullptr, url, part.fType, part.fCharset, flags, &content);
    (void)TFixedString_Delete(url);
    if (result != TOVA_E_OK)
        return result;
    const TTextSlice encoding = FieldOf(header, part.fHeaderLength, "Content-Transfer-Encoding");
    const char* data = text + part.fBody;
    bool written = true;
    const bool base64 = tova_ss_istreq_cs(encoding.s, encoding.len, "base64");
    if (base64 || tova_ss_istreq_cs(encoding.s, encoding.len, "quoted-printable")) {
        // Either decoding is never longer than its input.
        char* decoded = static_cast<char*>(tova_std_memory_alloc(part.fBodyLength > 0 ? part.fBodyLength : 1));
        int32_t produced = 0;
        if (decoded && base64)
            (void)tova_base64_decode_text(data, part.fBodyLength, decoded, &produced);
        else if (decoded)
            (void)tova_qp_decode_text(data, part.fBodyLength, decoded, &produced);
        written = decoded && TContent_WriteData(content, decoded, produced);
        if (decoded)
            tova_std_memory_free(decoded);
    } else {
        written = TContent_WriteData(content, data, part.fBodyLength);
    }
    if (!written) {
        TContent_Delete(content);
        return TOVA_E_NOMEM;
    }
    TContent_EndWrite(content);
    *out_content = content;
    return TOVA_E_OK;
}

}  // namespace

tova_bool TMultipartMIME_ContentTypeOf(const char* header, int32_t header_length, TTextSlice* out_value)
{
    *out_value = FieldOf(header, header_length, "Content-Type");
    return out_value->len > 0 ? tova_true : tova_false;
}

int32_t TMultipartMIME_New(const TMIMEInfo* mime, TContent* content, TMultipartMIME** out_container)
{
    *out_container = nullptr;
    TMultipartMIME* self = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom);
        self = static_cast<TMultipartMIME*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMultipartMIME))));
    }
    if (!self)
        return TOVA_E_NOMEM;
    self->fMIME = mime;
    self->fContent = content;
    const tova_vhandle body = TContent_Content(content);
    const int32_t length = body ? TContent_CurrentLength(content) : 0;
    {
        TovaLocked<const char, tova_vhandle> locked(body);
        const char* text = locked.get();
        // The type the content came as; a message, or a content without
        // response headers, declares its own in a header block of its body.
        TovaLocked<const char, TString> header(TContent_HTTPHeader(content));
        TTextSlice type{nullptr, 0};
        int32_t from = 0;
        const bool declared =
            header.get() && TContent_ContentType(content) != TOVA_MIMEID_RFC822 &&
            TMultipartMIME_ContentTypeOf(header.get(), TString_Length(TContent_HTTPHeader(content)), &type);
        if (!declared && text) {
            from = HeaderBlockEnd(text, length);
            (void)TMultipartMIME_ContentTypeOf(text, from, &type);
        }
        TInetMultipartType multipart{type, {}, {}, {}};
        if (text && type.len > 0 && tova_inet_parse_multipart_type(&multipart) && multipart.fBoundary.len > 0)
            SplitParts(self, text, length, from, multipart.fBoundary);
        else if (text)
            AddPart(self, text, 0, length, from > 0 ? tova_true : tova_false);
        CopyParam(multipart.fStart, self->fStart);
        CopyParam(multipart.fType, self->fType);
        // The root is the part the start parameter names, else the first.
        for (int32_t i = 0; multipart.fStart.len > 0 && i < self->fCount; ++i) {
            const TMultipartMIMEPart& part = self->fParts[i];
            if (SameID(FieldOf(text + part.fHeader, part.fHeaderLength, "Content-ID"), multipart.fStart.s,
                       multipart.fStart.len)) {
                self->fRoot = i;
                break;
            }
        }
    }
    if (self->fCount == 0) {
        tova_std_memory_free(self);
        return TOVA_E_INVAL;
    }
    *out_container = self;
    return TOVA_E_OK;
}

void TMultipartMIME_Delete(TMultipartMIME* self)
{
    if (self)
        tova_std_memory_free(self);
}

int32_t TMultipartMIME_OpenRootPart(TMultipartMIME* self, uint32_t flags, TContent** out_content)
{
    return OpenPart(self, self->fRoot, flags, out_content);
}

int32_t TMultipartMIME_OpenPartOfType(TMultipartMIME* self, int32_t type, uint32_t flags, TContent** out_content)
{
    *out_content = nullptr;
    for (int32_t i = 0; i < self->fCount; ++i)
        if (self->fParts[i].fType == type)
            return OpenPart(self, i, flags, out_content);
    return TOVA_E_NOTFOUND;
}

int32_t TMultipartMIME_OpenPartByID(TMultipartMIME* self, const char* id, int32_t length, uint32_t flags,
                                    TContent** out_content)
{
    *out_content = nullptr;
    int32_t found = -1;
    {
        TovaLocked<const char, tova_vhandle> locked(TContent_Content(self->fContent));
        const char* text = locked.get();
        for (int32_t i = 0; text && found < 0 && i < self->fCount; ++i) {
            const char* header = text + self->fParts[i].fHeader;
            const int32_t n = self->fParts[i].fHeaderLength;
            if (SameID(FieldOf(header, n, "Content-ID"), id, length) ||
                SameID(FieldOf(header, n, "Content-Location"), id, length))
                found = i;
        }
    }
    return found >= 0 ? OpenPart(self, found, flags, out_content) : TOVA_E_NOTFOUND;
}

int32_t TMultipartMIME_OpenRequestPart(TMultipartMIME* self, TContentRequest* request, TContent** out_content)
{
    *out_content = nullptr;
    if (!TContentRequest_URL(request))
        return TOVA_E_NOTFOUND;
    TURLStringText url(TContentRequest_URL(request));
    const char* text = url.Text();
    int32_t length = url.Length();
    // A "cid:" URL names a part by its Content-ID, without the brackets.
    if (length > 4 && tova_ss_istreq_cs(text, 4, "cid:")) {
        text += 4;
        length -= 4;
    }
    return TMultipartMIME_OpenPartByID(self, text, length, request->fFlag, out_content);
}

int32_t TMultipartMIME_OpenRequest(TMultipartMIME* self, TContentRequest* request, TContent** out_content)
{
    const int32_t opened = TMultipartMIME_OpenRequestPart(self, request, out_content);
    if (opened != TOVA_E_NOTFOUND)
        return opened;
    return TContent_OpenRequest(request->fClass, request, out_content);
}
