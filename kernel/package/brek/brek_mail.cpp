// Operator mail: a small internet-message reader behind the mail parser.
#include "package/brek/brek_mail.h"

#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

#include <strings.h>

namespace {

constexpr uint32_t kMemoryFrom_Mail = TOVA_MEMFROM_ANONYMOUS;
constexpr int32_t kMaxDepth = 4;

char* Alloc(int32_t size)
{
    TovaMemoryFromScope from(kMemoryFrom_Mail);
    return static_cast<char*>(tova_std_memory_alloc(size > 0 ? size : 1));
}

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A run of bytes.
struct TSpan {
    const char* fAt;
    int32_t fLength;
};

TSpan Trim(TSpan s)
{
    while (s.fLength > 0 && IsSpace(s.fAt[0])) {
        ++s.fAt;
        --s.fLength;
    }
    while (s.fLength > 0 && IsSpace(s.fAt[s.fLength - 1]))
        --s.fLength;
    return s;
}

void CopyCut(char* out, int32_t room, TSpan s)
{
    if (room <= 0)
        return;
    const int32_t n = s.fLength < room - 1 ? s.fLength : room - 1;
    if (n > 0)
        std::memcpy(out, s.fAt, static_cast<size_t>(n));
    out[n > 0 ? n : 0] = 0;
}

// One header field as read: name and the value's raw run (folded lines
// included).
struct TRawField {
    TSpan fName;
    TSpan fValue;
};

// The end of the line at `p` (after its LF), and the line without its break.
const char* LineEnd(const char* p, const char* end, TSpan* line)
{
    const char* q = p;
    while (q < end && *q != '\n')
        ++q;
    int32_t length = static_cast<int32_t>(q - p);
    if (length > 0 && p[length - 1] == '\r')
        --length;
    *line = TSpan{p, length};
    return q < end ? q + 1 : end;
}

// Reads the header block at `p`: its fields (up to `capacity`) and where the
// body starts. A block without blank line is all header.
int32_t ReadHeader(const char* p, const char* end, TRawField* fields, int32_t capacity, const char** body)
{
    int32_t count = 0;
    while (p < end) {
        TSpan line{};
        const char* next = LineEnd(p, end, &line);
        if (line.fLength == 0) {
            *body = next;
            return count;
        }
        if ((line.fAt[0] == ' ' || line.fAt[0] == '\t') && count > 0) {
            // A folded line continues the field before it.
            TRawField& last = fields[count - 1];
            last.fValue.fLength = static_cast<int32_t>(line.fAt + line.fLength - last.fValue.fAt);
        } else if (const char* colon = static_cast<const char*>(std::memchr(line.fAt, ':', static_cast<size_t>(line.fLength)));
                   colon && count < capacity) {
            fields[count++] = TRawField{Trim(TSpan{line.fAt, static_cast<int32_t>(colon - line.fAt)}),
                                        TSpan{colon + 1, static_cast<int32_t>(line.fAt + line.fLength - colon - 1)}};
        }
        p = next;
    }
    *body = end;
    return count;
}

// The unfolded, trimmed value of a field into tank memory; nil without memory.
char* Unfold(TSpan value, int32_t* length)
{
    value = Trim(value);
    char* text = Alloc(value.fLength + 1);
    if (!text)
        return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < value.fLength; ++i) {
        const char c = value.fAt[i];
        if (c == '\r' || c == '\n')
            continue;
        text[n++] = c;
    }
    text[n] = 0;
    *length = n;
    return text;
}

const TRawField* FindField(const TRawField* fields, int32_t count, const char* name)
{
    const int32_t length = static_cast<int32_t>(std::strlen(name));
    for (int32_t i = 0; i < count; ++i) {
        if (fields[i].fName.fLength == length && strncasecmp(fields[i].fName.fAt, name, static_cast<size_t>(length)) == 0)
            return &fields[i];
    }
    return nullptr;
}

// The value before its first ';' (the media type of a Content-Type).
TSpan MainValue(TSpan value)
{
    value = Trim(value);
    const char* semi = static_cast<const char*>(std::memchr(value.fAt, ';', static_cast<size_t>(value.fLength)));
    return semi ? Trim(TSpan{value.fAt, static_cast<int32_t>(semi - value.fAt)}) : value;
}

// A parameter of a field value ("; name=value" or quoted); false when absent.
bool Parameter(TSpan value, const char* name, char* out, int32_t room)
{
    const int32_t nameLength = static_cast<int32_t>(std::strlen(name));
    const char* p = value.fAt;
    const char* end = value.fAt + value.fLength;
    while (p < end) {
        const char* semi = static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
        if (!semi)
            return false;
        p = semi + 1;
        while (p < end && IsSpace(*p))
            ++p;
        if (end - p > nameLength && strncasecmp(p, name, static_cast<size_t>(nameLength)) == 0) {
            const char* q = p + nameLength;
            while (q < end && IsSpace(*q))
                ++q;
            if (q >= end || *q != '=')
                continue;
            ++q;
            while (q < end && IsSpace(*q))
                ++q;
            const char* stop = q;
            if (q < end && *q == '"') {
                ++q;
                stop = q;
                while (stop < end && *stop != '"')
                    ++stop;
            } else {
                while (stop < end && *stop != ';' && !IsSpace(*stop))
                    ++stop;
            }
            CopyCut(out, room, TSpan{q, static_cast<int32_t>(stop - q)});
            return true;
        }
    }
    return false;
}

int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int32_t Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Decodes a part's contents into tank memory (never longer than the input).
char* Decode(TSpan content, int32_t encoding, int32_t* length)
{
    char* out = Alloc(content.fLength + 1);
    if (!out)
        return nullptr;
    int32_t n = 0;
    if (encoding == 1) {
        uint32_t bits = 0;
        int32_t count = 0;
        for (int32_t i = 0; i < content.fLength && content.fAt[i] != '='; ++i) {
            const int32_t v = Base64Value(content.fAt[i]);
            if (v < 0)
                continue;  // line breaks and stray bytes
            bits = bits << 6 | static_cast<uint32_t>(v);
            count += 6;
            if (count >= 8) {
                count -= 8;
                out[n++] = static_cast<char>(bits >> count);
            }
        }
    } else if (encoding == 2) {
        for (int32_t i = 0; i < content.fLength; ++i) {
            const char c = content.fAt[i];
            if (c == '=' && i + 1 < content.fLength && (content.fAt[i + 1] == '\r' || content.fAt[i + 1] == '\n')) {
                i += content.fAt[i + 1] == '\r' && i + 2 < content.fLength && content.fAt[i + 2] == '\n' ? 2 : 1;
                continue;  // a soft line break
            }
            if (c == '=' && i + 2 < content.fLength && HexValue(content.fAt[i + 1]) >= 0 &&
                HexValue(content.fAt[i + 2]) >= 0) {
                out[n++] = static_cast<char>(HexValue(content.fAt[i + 1]) * 16 + HexValue(content.fAt[i + 2]));
                i += 2;
                continue;
            }
            out[n++] = c;
        }
    } else {
        if (content.fLength > 0)
            std::memcpy(out, content.fAt, static_cast<size_t>(content.fLength));
        n = content.fLength;
    }
    out[n] = 0;
    *length = n;
    return out;
}

int32_t EncodingOf(const TRawField* fields, int32_t count)
{
    const TRawField* f = FindField(fields, count, "Content-Transfer-Encoding");
    if (!f)
        return 0;
    const TSpan v = Trim(f->fValue);
    if (v.fLength == 6 && strncasecmp(v.fAt, "base64", 6) == 0)
        return 1;
    if (v.fLength == 16 && strncasecmp(v.fAt, "quoted-printable", 16) == 0)
        return 2;
    return 0;
}

bool StartsWithNoCase(TSpan s, const char* prefix)
{
    const int32_t n = static_cast<int32_t>(std::strlen(prefix));
    return s.fLength >= n && strncasecmp(s.fAt, prefix, static_cast<size_t>(n)) == 0;
}

// Line ends of the body text become LF.
char* NormaliseLineEnds(const char* text, int32_t length, int32_t* outLength)
{
    char* out = Alloc(length + 1);
    if (!out)
        return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] == '\r') {
            out[n++] = '\n';
            if (i + 1 < length && text[i + 1] == '\n')
                ++i;
            continue;
        }
        out[n++] = text[i];
    }
    out[n] = 0;
    *outLength = n;
    return out;
}

int32_t AddLeaf(TBREKMail* mail, const TRawField* fields, int32_t count, TSpan content, TSpan type)
{
    const int32_t encoding = EncodingOf(fields, count);
    int32_t length = 0;
    char* data = Decode(content, encoding, &length);
    if (!data)
        return TOVA_E_NOMEM;
    if (!mail->fBody && (type.fLength == 0 || StartsWithNoCase(type, "text/"))) {
        // The first text part is the body.
        mail->fBody = NormaliseLineEnds(data, length, &mail->fBodyLength);
        Free(data);
        if (!mail->fBody)
            return TOVA_E_NOMEM;
        CopyCut(mail->fBodyType, sizeof mail->fBodyType, type.fLength ? type : TSpan{"text/plain", 10});
        return TOVA_E_OK;
    }
    if (mail->fPartCount >= kBREKMail_MaxParts) {
        Free(data);
        return TOVA_E_GENERIC;
    }
    TBREKMailPart& part = mail->fParts[mail->fPartCount++];
    part = TBREKMailPart{};
    part.fData = data;
    part.fLength = length;
    part.fValue = encoding;
    CopyCut(part.fType, sizeof part.fType, type);
    const TRawField* disposition = FindField(fields, count, "Content-Disposition");
    const TRawField* contentType = FindField(fields, count, "Content-Type");
    if (!(disposition && Parameter(disposition->fValue, "filename", part.fFileName, sizeof part.fFileName)) &&
        contentType)
        (void)Parameter(contentType->fValue, "name", part.fFileName, sizeof part.fFileName);
    if (const TRawField* id = FindField(fields, count, "Content-ID"))
        CopyCut(part.fContentId, sizeof part.fContentId, Trim(id->fValue));
    return TOVA_E_OK;
}

int32_t ReadEntity(TBREKMail* mail, const TRawField* fields, int32_t count, TSpan content, int32_t depth);

// The start of the next delimiter line "--boundary" at or after `p`, nil
// when there is none.
const char* FindDelimiter(const char* start, const char* p, const char* end, const char* boundary, int32_t length)
{
    for (; end - p >= length + 2; ++p) {
        if ((p == start || p[-1] == '\n') && p[0] == '-' && p[1] == '-' &&
            std::memcmp(p + 2, boundary, static_cast<size_t>(length)) == 0)
            return p;
    }
    return nullptr;
}

int32_t ReadMultipart(TBREKMail* mail, TSpan body, const char* boundary, int32_t depth)
{
    const int32_t blen = static_cast<int32_t>(std::strlen(boundary));
    const char* start = body.fAt;
    const char* end = body.fAt + body.fLength;
    const char* at = blen > 0 ? FindDelimiter(start, start, end, boundary, blen) : nullptr;
    while (at) {
        const char* after = at + 2 + blen;
        if (end - after >= 2 && after[0] == '-' && after[1] == '-')
            break;  // the closing delimiter
        TSpan line{};
        const char* partStart = LineEnd(after, end, &line);
        const char* next = FindDelimiter(start, partStart, end, boundary, blen);
        const char* partEnd = next ? next : end;
        if (partEnd > partStart && partEnd[-1] == '\n')
            --partEnd;
        if (partEnd > partStart && partEnd[-1] == '\r')
            --partEnd;
        TRawField fields[16];
        const char* content = partEnd;
        const int32_t count = ReadHeader(partStart, partEnd, fields, 16, &content);
        const int32_t read =
            ReadEntity(mail, fields, count, TSpan{content, static_cast<int32_t>(partEnd - content)}, depth + 1);
        if (read != TOVA_E_OK)
            return read;
        at = next;
    }
    return TOVA_E_OK;
}

int32_t ReadEntity(TBREKMail* mail, const TRawField* fields, int32_t count, TSpan content, int32_t depth)
{
    const TRawField* contentType = FindField(fields, count, "Content-Type");
    const TSpan type = contentType ? MainValue(contentType->fValue) : TSpan{"", 0};
    if (StartsWithNoCase(type, "multipart/")) {
        char boundary[128];
        if (depth >= kMaxDepth || !Parameter(contentType->fValue, "boundary", boundary, sizeof boundary))
            return TOVA_E_GENERIC;
        return ReadMultipart(mail, content, boundary, depth);
    }
    return AddLeaf(mail, fields, count, content, type);
}

}  // namespace

int32_t BREKMail_Initialize(TBREKMail* mail)
{
    std::memset(mail, 0, sizeof *mail);
    return 0;
}

void BREKMail_Finalize(TBREKMail* mail)
{
    for (int32_t i = 0; i < mail->fHeaderCount; ++i) {
        Free(mail->fHeaders[i].fName);
        Free(mail->fHeaders[i].fValue);
    }
    for (int32_t i = 0; i < mail->fPartCount; ++i)
        Free(mail->fParts[i].fData);
    Free(mail->fBody);
    std::memset(mail, 0, sizeof *mail);
}

int32_t BREKMailParser_Initialize(TBREKMailParser* parser, void* work, void* reserved)
{
    (void)work;
    (void)reserved;
    *parser = TBREKMailParser{1, nullptr};
    return 0;
}

void BREKMailParser_Finalize(TBREKMailParser* parser) { *parser = TBREKMailParser{}; }

int32_t BREKMailParser_NewTree(TBREKMailParser* parser, TBREKMailTree** handle)
{
    TBREKMailTree* tree = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Mail);
        tree = static_cast<TBREKMailTree*>(tova_std_memory_zeroalloc(sizeof(TBREKMailTree)));
    }
    if (!tree)
        return TOVA_E_NOMEM;
    parser->fTree = tree;
    *handle = tree;
    return 0;
}

void BREKMailParser_ReleaseTree(TBREKMailParser* parser, TBREKMailTree* handle)
{
    if (!handle)
        return;
    Free(handle->fData);
    Free(handle);
    if (parser->fTree == handle)
        parser->fTree = nullptr;
}

int32_t BREKMailSource_Initialize(TBREKMailSource* source)
{
    *source = TBREKMailSource{};
    return 0;
}

void BREKMailSource_Set(TBREKMailSource* source, const void* data, int32_t length)
{
    source->fData = static_cast<const char*>(data);
    source->fLength = data && length > 0 ? length : 0;
}

int32_t BREKMailSource_Feed(TBREKMailSource* source, TBREKMailTree* handle)
{
    char* data = Alloc(handle->fLength + source->fLength + 1);
    if (!data)
        return TOVA_E_NOMEM;
    if (handle->fLength > 0)
        std::memcpy(data, handle->fData, static_cast<size_t>(handle->fLength));
    if (source->fLength > 0)
        std::memcpy(data + handle->fLength, source->fData, static_cast<size_t>(source->fLength));
    Free(handle->fData);
    handle->fData = data;
    handle->fLength += source->fLength;
    data[handle->fLength] = 0;
    return 0;
}

void BREKMailSource_Finish(TBREKMailSource* source) { source->fFinished = 1; }

int32_t BREKMailUtil_ParseMail(TBREKMail* mail, TBREKMailTree* handle)
{
    if (!handle || !handle->fData)
        return TOVA_E_GENERIC;
    BREKMail_Finalize(mail);
    const char* end = handle->fData + handle->fLength;
    TRawField fields[kBREKMail_MaxHeaders];
    const char* body = end;
    const int32_t count = ReadHeader(handle->fData, end, fields, kBREKMail_MaxHeaders, &body);
    if (count == 0)
        return TOVA_E_GENERIC;
    for (int32_t i = 0; i < count; ++i) {
        TBREKMailField& field = mail->fHeaders[mail->fHeaderCount];
        field.fName = Unfold(fields[i].fName, &field.fNameLength);
        field.fValue = field.fName ? Unfold(fields[i].fValue, &field.fValueLength) : nullptr;
        if (!field.fValue) {
            Free(field.fName);
            field.fName = nullptr;
            BREKMail_Finalize(mail);
            return TOVA_E_NOMEM;
        }
        ++mail->fHeaderCount;
    }
    const int32_t read = ReadEntity(mail, fields, count, TSpan{body, static_cast<int32_t>(end - body)}, 0);
    if (read != TOVA_E_OK) {
        BREKMail_Finalize(mail);
        return read == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
    }
    mail->fParsed = 1;
    return 0;
}

int32_t BREKMail_GetHeader(TBREKMail* mail, int32_t where, int32_t index, const char* name, int32_t nameLength,
                           char* buffer, int32_t* length, int32_t flag)
{
    (void)flag;
    if (where != 0 || !name)
        return -1;
    int32_t seen = 0;
    for (int32_t i = 0; i < mail->fHeaderCount; ++i) {
        const TBREKMailField& field = mail->fHeaders[i];
        if (field.fNameLength != nameLength || strncasecmp(field.fName, name, static_cast<size_t>(nameLength)) != 0)
            continue;
        if (seen++ != index)
            continue;
        TSpan value{field.fValue, field.fValueLength};
        if (nameLength == 12 && strncasecmp(name, "Content-Type", 12) == 0)
            value = MainValue(value);
        const int32_t room = *length;
        if (buffer && room > 0) {
            const int32_t n = value.fLength < room ? value.fLength : room;
            std::memcpy(buffer, value.fAt, static_cast<size_t>(n));
        }
        *length = value.fLength;
        return 0;
    }
    return -1;
}

int32_t BREKMailUtil_GetBodyText(TBREKMail* mail, int32_t* kind, const char** text, int32_t* length, void* reserved1,
                                 void* reserved2)
{
    (void)reserved1;
    (void)reserved2;
    if (!mail->fParsed)
        return -1;
    if (kind)
        *kind = mail->fBody && strncasecmp(mail->fBodyType, "text/html", 9) == 0 ? 1 : 0;
    *text = mail->fBody ? mail->fBody : "";
    *length = mail->fBodyLength;
    return 0;
}

int32_t BREKMail_PartCount(const TBREKMail* mail) { return mail->fPartCount; }

int32_t BREKMail_GetPartData(const TBREKMail* mail, int32_t index, void* buffer, int32_t* length, int32_t* value)
{
    if (index < 0 || index >= mail->fPartCount)
        return -1;
    const TBREKMailPart& part = mail->fParts[index];
    if (buffer) {
        const int32_t n = part.fLength < *length ? part.fLength : *length;
        if (n > 0)
            std::memcpy(buffer, part.fData, static_cast<size_t>(n));
    }
    *length = part.fLength;
    if (value)
        *value = part.fValue;
    return 0;
}

int32_t BREKMail_GetPartNames(const TBREKMail* mail, int32_t index, TBREKMailPartNames* names)
{
    if (index < 0 || index >= mail->fPartCount)
        return -1;
    const TBREKMailPart& part = mail->fParts[index];
    const auto put = [](char* out, int32_t room, int32_t* outLength, const char* text) {
        const TSpan s{text, static_cast<int32_t>(std::strlen(text))};
        CopyCut(out, room, s);
        *outLength = room > 0 ? (s.fLength < room - 1 ? s.fLength : room - 1) : 0;
    };
    put(names->fType, names->fTypeRoom, &names->fTypeLength, part.fType);
    put(names->fFileName, names->fFileNameRoom, &names->fFileNameLength, part.fFileName);
    put(names->fContentId, names->fContentIdRoom, &names->fContentIdLength, part.fContentId);
    return 0;
}
