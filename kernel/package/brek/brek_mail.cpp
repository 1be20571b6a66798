// Operator mail: the mail parser over the internet-message tokenizer and codecs.
#include "package/brek/brek_mail.h"

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/reader/tova_inetmsg.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

#include <strings.h>

namespace {

// Parses a fed internet message into headers, one body text and a list of decoded parts. A source
// appends its bytes to a tree, and BREKMailUtil_ParseMail runs the tokenizer over them.
// HandleToken gathers fields and body pieces in the current entity, and FlushEntity passes each
// finished leaf to AddLeaf, which decodes it. During the parse the entity points into the tree's
// bytes, but the mail keeps its own copies, so the tree may be released afterwards. A mail must be
// initialized before its first parse, because parsing first frees the old contents.
constexpr uint32_t kMemoryFrom_Mail = TOVA_MEMFROM_ANONYMOUS;

// A size of 0 is raised to 1, so a null result can be read as lack of memory.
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

// A null slice becomes an empty string, so later memory and string calls get a valid pointer. A
// span that was set this way never has a null start, which NoteField relies on.
TSpan Span(TTextSlice s) { return TSpan{s.s ? s.s : "", s.s ? s.len : 0}; }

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

// `room` includes the end zero: "inline" into 4 bytes gives "inl". With no room nothing is
// written, not even the zero.
void CopyCut(char* out, int32_t room, TSpan s)
{
    if (room <= 0)
        return;
    const int32_t n = s.fLength < room - 1 ? s.fLength : room - 1;
    if (n > 0)
        std::memcpy(out, s.fAt, static_cast<size_t>(n));
    out[n > 0 ? n : 0] = 0;
}

// Spans are not zero-ended, so the lengths are compared before any byte is.
bool NameIs(TSpan name, const char* expected)
{
    const int32_t length = static_cast<int32_t>(std::strlen(expected));
    return name.fLength == length && strncasecmp(name.fAt, expected, static_cast<size_t>(length)) == 0;
}

bool StartsWithNoCase(TSpan s, const char* prefix)
{
    const int32_t n = static_cast<int32_t>(std::strlen(prefix));
    return s.fLength >= n && strncasecmp(s.fAt, prefix, static_cast<size_t>(n)) == 0;
}

// The unfolded, trimmed value of a field into tank memory; nil without memory.
char* Unfold(TSpan value, int32_t* length)
{
    value = Trim(value);
    char* text = Alloc(value.fLength + 1);
    if (!text)
        return nullptr;
    int32_t n = 0;
    // Only the line breaks are dropped; the white space that starts a folded line stays and
    // separates the words. "a", CR LF, " b" becomes "a b".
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

// The value before its first ';' (the media type of a Content-Type).
TSpan MainValue(TSpan value)
{
    // "text/html; charset=x" gives "text/html"; a value without ';' is returned whole.
    value = Trim(value);
    const char* semi = static_cast<const char*>(std::memchr(value.fAt, ';', static_cast<size_t>(value.fLength)));
    return semi ? Trim(TSpan{value.fAt, static_cast<int32_t>(semi - value.fAt)}) : value;
}

// A parameter of a field value ("; name=value" or quoted), through the
// internet header scanner; false when absent.
bool Parameter(TSpan value, const char* name, char* out, int32_t room)
{
    // The first parameter of the name wins. When there is none `out` is not touched, so callers
    // that ignore the result need it set beforehand.
    TInetHeaderScan scan{};
    scan.fRest = TTextSlice{value.fAt, value.fLength};
    while (tova_inet_next_header_param(&scan)) {
        if (NameIs(Span(scan.fName), name)) {
            CopyCut(out, room, Span(scan.fValue));
            return true;
        }
    }
    return false;
}

// ---- Decoding ---------------------------------------------------------------------------

// Base64 contents through the internet codec, measured first. Trailing
// white space would read as digits there, so it is cut.
char* DecodeBase64(TSpan content, int32_t* length)
{
    content = Trim(content);
    int32_t size = 0;
    (void)tova_base64_decode_text(content.fAt, content.fLength, nullptr, &size);
    // One byte more than measured, for an end zero that the returned length does not count.
    char* out = Alloc(size + 1);
    if (!out)
        return nullptr;
    if (size > 0)
        (void)tova_base64_decode_text(content.fAt, content.fLength, out, &size);
    out[size] = 0;
    *length = size;
    return out;
}

// Quoted-printable contents through the codec's line decoder, which reads
// CR LF lines: every line is handed to it so, and a break added to a last
// line that had none is taken off again.
char* DecodeQuotedPrintable(TSpan content, int32_t* length)
{
    // Starts at 1 for a last line without a break. CR LF counts twice, which only makes the buffer
    // larger than needed.
    int32_t lines = 1;
    for (int32_t i = 0; i < content.fLength; ++i)
        lines += content.fAt[i] == '\n' || content.fAt[i] == '\r';
    char* crlf = Alloc(content.fLength + 2 * lines + 1);
    if (!crlf)
        return nullptr;
    int32_t n = 0;
    bool ended = true;  // the contents end with a line break
    bool softEnd = false;
    // Each turn copies one line and ends it with CR LF. "ab", LF, "cd" becomes "ab", CR LF, "cd",
    // CR LF, with `ended` false. Empty contents skip the loop and leave `ended` true.
    for (int32_t i = 0; i < content.fLength;) {
        int32_t j = i;
        while (j < content.fLength && content.fAt[j] != '\r' && content.fAt[j] != '\n')
            ++j;
        std::memcpy(crlf + n, content.fAt + i, static_cast<size_t>(j - i));
        n += j - i;
        // A last line ending in '=' is a soft break, which decodes to no line end, so there is
        // none to take off later.
        softEnd = j > i && content.fAt[j - 1] == '=';
        crlf[n++] = '\r';
        crlf[n++] = '\n';
        ended = j < content.fLength;
        // CR LF is one break; a CR or LF alone also ends a line.
        if (j < content.fLength && content.fAt[j] == '\r' && j + 1 < content.fLength && content.fAt[j + 1] == '\n')
            ++j;
        i = j < content.fLength ? j + 1 : j;
    }
    char* out = Alloc(n + 1);
    if (!out) {
        Free(crlf);
        return nullptr;
    }
    int32_t produced = 0;
    for (int32_t at = 0; at < n;) {
        int32_t line = 0;
        // The decoder reports the bytes it used. Zero or less would keep the loop at the same
        // place, so decoding stops and what was produced so far is kept.
        const int32_t used = tova_qp_decode_line(crlf + at, n - at, out + produced, &line);
        if (used <= 0)
            break;
        produced += line;
        at += used;
    }
    Free(crlf);
    // Contents "ab" were fed as "ab" and CR LF and came out as 4 bytes; the two added ones go.
    // Contents with a break of their own keep it.
    if (!ended && !softEnd && produced >= 2 && out[produced - 2] == '\r' && out[produced - 1] == '\n')
        produced -= 2;
    out[produced] = 0;
    *length = produced;
    return out;
}

enum : int32_t { kEncoding_None = 0, kEncoding_Base64 = 1, kEncoding_QuotedPrintable = 2 };

// The result is a new block in every case, even for contents that need no decoding, and the caller
// frees it. The end zero is not counted in `length`.
char* Decode(TSpan content, int32_t encoding, int32_t* length)
{
    if (encoding == kEncoding_Base64)
        return DecodeBase64(content, length);
    if (encoding == kEncoding_QuotedPrintable)
        return DecodeQuotedPrintable(content, length);
    char* out = Alloc(content.fLength + 1);
    if (!out)
        return nullptr;
    if (content.fLength > 0)
        std::memcpy(out, content.fAt, static_cast<size_t>(content.fLength));
    out[content.fLength] = 0;
    *length = content.fLength;
    return out;
}

// Line ends of the body text become LF.
char* NormaliseLineEnds(const char* text, int32_t length, int32_t* outLength)
{
    // The result is never longer than the text. "a", CR LF, "b", CR, "c" becomes "a", LF, "b", LF,
    // "c".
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

// ---- Reading the tokens -----------------------------------------------------------------

// The entity being read: the header fields the reader needs (the first of
// each name, raw values pointing into the fed message) and its body, whose
// pieces lie one after the other in the message.
struct TEntity {
    TSpan fContentType;
    TSpan fEncoding;
    TSpan fDisposition;
    TSpan fContentId;
    bool fHasType;
    bool fHasDisposition;
    bool fHasContentId;
    // Set by any field, also one not kept here; it tells a part with only a header from no part at
    // all.
    bool fHasFields;
    // Both are null until the first body piece arrives. The start then stays and the end moves
    // with each piece.
    const char* fBodyStart;
    const char* fBodyEnd;
};

// The state that lasts from token to token, passed to HandleToken as its user data. `fResult`
// keeps the exact error, as the handler's return value only tells the reader how to stop.
struct TMailReader {
    TReaderHandler fBase;
    TBREKMail* fMail;
    TEntity fEntity;
    bool fInParts;  // a delimiter line has been read
    int32_t fResult;
};

// A missing field or any other name, such as "7bit" or "8bit", means the contents are copied as
// they are.
int32_t EncodingOf(const TEntity& entity)
{
    const TSpan v = Trim(entity.fEncoding);
    if (NameIs(v, "base64"))
        return kEncoding_Base64;
    if (NameIs(v, "quoted-printable"))
        return kEncoding_QuotedPrintable;
    return kEncoding_None;
}

// Makes the decoded contents the mail's body or its next part. `data` belongs to this function
// until a part takes it; the other paths free it.
int32_t AddLeaf(TBREKMail* mail, const TEntity& entity, TSpan content)
{
    const TSpan type = entity.fHasType ? MainValue(entity.fContentType) : TSpan{"", 0};
    const int32_t encoding = EncodingOf(entity);
    int32_t length = 0;
    char* data = Decode(content, encoding, &length);
    if (!data)
        return TOVA_E_NOMEM;
    // A leaf without a type counts as text. Once there is a body, further text leaves are kept as
    // parts.
    if (!mail->fBody && (type.fLength == 0 || StartsWithNoCase(type, "text/"))) {
        // The first text part is the body.
        mail->fBody = NormaliseLineEnds(data, length, &mail->fBodyLength);
        Free(data);
        if (!mail->fBody)
            return TOVA_E_NOMEM;
        CopyCut(mail->fBodyType, sizeof mail->fBodyType, type.fLength ? type : TSpan{"text/plain", 10});
        if (entity.fHasType)
            (void)Parameter(entity.fContentType, "charset", mail->fBodyCharSet, sizeof mail->fBodyCharSet);
        return TOVA_E_OK;
    }
    if (mail->fPartCount >= kBREKMail_MaxParts) {
        // A message of more parts is still read: those past the ones kept
        // are left, as a mail of many pictures shows the first of them.
        Free(data);
        return TOVA_E_OK;
    }
    // The part gets its data at once and is counted, so BREKMail_Finalize frees it from here on.
    TBREKMailPart& part = mail->fParts[mail->fPartCount++];
    part = TBREKMailPart{};
    part.fData = data;
    part.fLength = length;
    part.fValue = encoding;
    CopyCut(part.fType, sizeof part.fType, type);
    // The "filename" of the disposition goes first; the "name" of the content type is used only
    // when that is absent.
    if (!(entity.fHasDisposition && Parameter(entity.fDisposition, "filename", part.fFileName, sizeof part.fFileName)) &&
        entity.fHasType)
        (void)Parameter(entity.fContentType, "name", part.fFileName, sizeof part.fFileName);
    if (entity.fHasContentId)
        CopyCut(part.fContentId, sizeof part.fContentId, Trim(entity.fContentId));
    // Without a disposition the part is not marked inline.
    part.fInline = entity.fHasDisposition && NameIs(MainValue(entity.fDisposition), "inline") ? 1 : 0;
    return TOVA_E_OK;
}

// The entity ends: a leaf becomes the body or a part; a multipart's own
// parts were read by the tokenizer, which knew its boundary.
int32_t FlushEntity(TMailReader* reader, bool top)
{
    // The entity is copied and cleared before anything can return, so the next part starts empty
    // on every path.
    const TEntity entity = reader->fEntity;
    reader->fEntity = TEntity{};
    // Nothing was read since the last delimiter, as when a message ends with its closing line; no
    // empty part is made.
    if (!entity.fHasFields && !entity.fBodyStart)
        return TOVA_E_OK;
    // A multipart makes no leaf of its own. Without a boundary parameter its parts could not be
    // told apart, so the message fails.
    if (entity.fHasType && StartsWithNoCase(MainValue(entity.fContentType), "multipart/")) {
        char boundary[128];
        return Parameter(entity.fContentType, "boundary", boundary, sizeof boundary) ? TOVA_E_OK : TOVA_E_GENERIC;
    }
    TSpan content{entity.fBodyStart ? entity.fBodyStart : "",
                  entity.fBodyStart ? static_cast<int32_t>(entity.fBodyEnd - entity.fBodyStart) : 0};
    // At most one line break is removed: a body that begins with further empty lines keeps them.
    // Parts below the top are passed on unchanged.
    if (top) {
        // The body of a message without parts starts at the empty line
        // that ends its header.
        if (content.fLength > 0 && content.fAt[0] == '\r') {
            ++content.fAt;
            --content.fLength;
        }
        if (content.fLength > 0 && content.fAt[0] == '\n') {
            ++content.fAt;
            --content.fLength;
        }
    }
    return AddLeaf(reader->fMail, entity, content);
}

// Fields past the limit are dropped without an error, so a message with a long header is still
// read.
int32_t KeepHeader(TBREKMail* mail, TSpan name, TSpan value)
{
    if (mail->fHeaderCount >= kBREKMail_MaxHeaders)
        return TOVA_E_OK;
    // The slot is counted only once both texts exist. On failure the name is freed here, because
    // BREKMail_Finalize goes by the count and would not reach it.
    TBREKMailField& field = mail->fHeaders[mail->fHeaderCount];
    field.fName = Unfold(name, &field.fNameLength);
    field.fValue = field.fName ? Unfold(value, &field.fValueLength) : nullptr;
    if (!field.fValue) {
        Free(field.fName);
        field.fName = nullptr;
        return TOVA_E_NOMEM;
    }
    ++mail->fHeaderCount;
    return TOVA_E_OK;
}

void NoteField(TEntity* entity, TSpan name, TSpan value)
{
    entity->fHasFields = true;
    const struct {
        const char* fName;
        TSpan* fValue;
        bool* fSeen;
    } wanted[] = {{"Content-Type", &entity->fContentType, &entity->fHasType},
                  {"Content-Transfer-Encoding", &entity->fEncoding, nullptr},
                  {"Content-Disposition", &entity->fDisposition, &entity->fHasDisposition},
                  {"Content-ID", &entity->fContentId, &entity->fHasContentId}};
    for (const auto& w : wanted) {
        // A start that is no longer null means the field was seen, so a repeated field does not
        // replace the first one, even if that was empty.
        if (!NameIs(name, w.fName) || w.fValue->fAt)
            continue;
        *w.fValue = value;
        if (w.fSeen)
            *w.fSeen = true;
    }
}

// Called by the reader for each token. Fields and body pieces build up the current entity, and a
// delimiter finishes it.
int32_t HandleToken(TReaderHandler* handler, TReaderToken* base, void* userData)
{
    (void)handler;
    auto* reader = static_cast<TMailReader*>(userData);
    const auto* token = reinterpret_cast<const TInetMsgToken*>(base);
    int32_t result = TOVA_E_OK;
    switch (token->fBase.fType) {
    case TOVA_INETMSG_TOKEN_FIELD:
    case TOVA_INETMSG_TOKEN_LAST_FIELD: {
        const TSpan name = Trim(Span(token->fName));
        const TSpan value = Span(token->fValue);
        // Only the message's own header is kept for BREKMail_GetHeader. Fields of the parts serve
        // just to describe their entity.
        if (!reader->fInParts)
            result = KeepHeader(reader->fMail, name, value);
        NoteField(&reader->fEntity, name, value);
        break;
    }
    case TOVA_INETMSG_TOKEN_BODY:
        if (token->fValue.s && token->fValue.len > 0) {
            if (!reader->fEntity.fBodyStart)
                reader->fEntity.fBodyStart = token->fValue.s;
            reader->fEntity.fBodyEnd = token->fValue.s + token->fValue.len;
        }
        break;
    case TOVA_INETMSG_TOKEN_DELIMITER:
    case TOVA_INETMSG_TOKEN_CLOSE:
        // The delimiter ends what came before it. The first one ends the message's own header, so
        // the flush must see the old `fInParts`; after that the fields belong to parts.
        result = FlushEntity(reader, !reader->fInParts);
        reader->fInParts = true;
        break;
    default:
        break;  // preambles, epilogues and lines that are no field
    }
    if (result == TOVA_E_OK)
        return TOVA_HANDLER_OK;
    reader->fResult = result;
    return result == TOVA_E_NOMEM ? TOVA_HANDLER_NOMEM : TOVA_HANDLER_ERROR;
}

// Runs the internet-message tokenizer over the whole fed message.
int32_t ReadMessage(TBREKMail* mail, const char* data, int32_t length)
{
    TInetMsgTokenizerClass cls{};
    InetMsgTokenizer_Initialize(&cls);
    TInetMsgTokenizer tokenizer{};
    if (!TTokenizer_Init(&tokenizer.fBase, &cls.fBase)) {
        InetMsgTokenizer_Finalize(&cls);
        return TOVA_E_NOMEM;
    }
    TReaderHandlerClass handlerClass{};
    TReaderHandlerClass_Init(&handlerClass, HandleToken);
    TMailReader reader{};
    TReaderHandler_Init(&reader.fBase, &handlerClass);
    reader.fMail = mail;
    TReader parser;
    TReader_Init(&parser, &tokenizer.fBase, &reader.fBase, &reader);
    TReaderInput input;
    TReaderInput_Initialize(&input, data, length, -1, tova_true);
    int32_t parsed = TOVA_READER_CONTINUE;
    while (parsed == TOVA_READER_CONTINUE)
        parsed = TReader_Parse(&parser, &input, -1);
    // An error of the handler takes precedence over the state in which the reader stopped.
    int32_t result = reader.fResult;
    if (result == TOVA_E_OK && parsed == TOVA_READER_NOMEM)
        result = TOVA_E_NOMEM;
    else if (result == TOVA_E_OK && parsed != TOVA_READER_DONE && parsed != TOVA_READER_NEEDMORE)
        result = TOVA_E_GENERIC;
    if (result == TOVA_E_OK && mail->fHeaderCount == 0)
        result = TOVA_E_GENERIC;  // no header: no message
    // No delimiter follows the last entity, and a message without parts has none at all, so what
    // is still held is flushed here.
    if (result == TOVA_E_OK)
        result = FlushEntity(&reader, !reader.fInParts);
    // Taken down in the reverse order of the set-up, since each object was initialized with the
    // ones made before it.
    TReaderInput_Finalize(&input);
    TReader_Tidy(&parser);
    TReaderHandler_Tidy(&reader.fBase);
    TReaderHandlerClass_Finalize(&handlerClass);
    TTokenizer_Tidy(&tokenizer.fBase);
    InetMsgTokenizer_Finalize(&cls);
    return result;
}

}  // namespace

// Needed before the first parse or finalize, since both free whatever pointers the mail holds.
int32_t BREKMail_Initialize(TBREKMail* mail)
{
    std::memset(mail, 0, sizeof *mail);
    return 0;
}

// Frees all that the parse allocated. The mail is zeroed afterwards, so it can be parsed into
// again, and a second call finds nothing to free.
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

// Only forgets the tree; its memory is given back by BREKMailParser_ReleaseTree.
void BREKMailParser_Finalize(TBREKMailParser* parser) { *parser = TBREKMailParser{}; }

int32_t BREKMailParser_NewTree(TBREKMailParser* parser, TBREKMailTree** handle)
{
    TBREKMailTree* tree = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Mail);
        // Zeroed memory gives the tree a length of 0 and no data, which the first feed needs.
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
    // The parser remembers the newest tree only, so releasing an older one leaves that pointer
    // alone.
    if (parser->fTree == handle)
        parser->fTree = nullptr;
}

int32_t BREKMailSource_Initialize(TBREKMailSource* source)
{
    *source = TBREKMailSource{};
    return 0;
}

// The bytes are not copied here and must stay valid until they have been fed. Null data or a
// negative length counts as empty.
void BREKMailSource_Set(TBREKMailSource* source, const void* data, int32_t length)
{
    source->fData = static_cast<const char*>(data);
    source->fLength = data && length > 0 ? length : 0;
}

// Appends the source to the tree: feeds of 100 and 50 bytes leave a length of 150 in a block of
// 151. The old block is freed only after the copy, so without memory the tree stays as it was.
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
    // Checked before the mail is cleared: a tree that was never fed leaves an earlier result in
    // place.
    if (!handle || !handle->fData)
        return TOVA_E_GENERIC;
    BREKMail_Finalize(mail);
    const int32_t read = ReadMessage(mail, handle->fData, handle->fLength);
    // What was read before the failure is freed, so the caller never sees half a mail. Errors
    // other than lack of memory are reported as the general one.
    if (read != TOVA_E_OK) {
        BREKMail_Finalize(mail);
        return read == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
    }
    mail->fParsed = 1;
    return 0;
}

// `index` counts from 0 among the fields of the same name, so 1 asks for the second "Received".
// `where` must be 0. The name is compared without regard to case, and -1 means no such field.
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
        // The parameters of a content type are left out: the caller gets "text/html" without its
        // charset.
        if (nameLength == 12 && strncasecmp(name, "Content-Type", 12) == 0)
            value = MainValue(value);
        // `length` brings the room and returns the full length. A value of 20 bytes with room for
        // 8 copies 8 and reports 20, so the caller can see the cut. No end zero is added.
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

// The text still belongs to the mail and is valid until the next parse or finalize. `kind` is 1
// for HTML and 0 otherwise. A parsed mail without a text part gives an empty string, not an error.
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

// A null buffer only asks for the length. The data is already decoded; `value` reports the
// encoding it arrived in. As with headers, `length` returns the full size even when less was
// copied.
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
    // The reported length is what was written, without the end zero: a name of 10 bytes with room
    // for 8 gives 7. A cut therefore does not show the full length, unlike in
    // BREKMail_GetPartData.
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
