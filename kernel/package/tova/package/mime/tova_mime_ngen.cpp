// MIME generator, standard classes: the writer of version line, headers,
// header ends, bodies and boundary lines, the reciter's step over one part,
// and the generator class that joins them.
//
// Room: every writer tests what it writes against the stream's free space
// and lowers the room by it, so that several items written in one run never
// overrun the stream.
#include "package/tova/package/mime/tova_mime_gen.h"
#include "package/tova/package/mime/tova_mime_nparser.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

void Write(TMIMEScriptorRecord* self, const char* data, int32_t length)
{
    if (!self->fStream || length <= 0) return;
    int32_t written = 0;
    const int32_t ans = THStream_Write(self->fStream, data, length, tova_false, &written);
    TOVA_ASSERT(ans == TOVA_STREAM_E_OK);
    TOVA_ASSERT(written == length);
}

bool NeedsQuotes(const char* value, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(value[i]);
        if (c <= 0x20 || c == 0x7F || c == ';' || c == '"' || c == '\\') return true;
    }
    return false;
}

bool HasLineBreak(const char* value, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (value[i] == '\r' || value[i] == '\n') return true;
    return false;
}

int32_t CountEscapes(const char* value, int32_t length)
{
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) n += value[i] == '"' || value[i] == '\\';
    return n;
}

void Spend(TMIMEScriptorRecord* self, int32_t n)
{
    self->fCount += n;
    if (self->fRoom != TOVA_INT_MAX) self->fRoom -= n;
}

}  // namespace

// ---- Scriptor procedures ----------------------------------------------------------

namespace {

// The length encoded lines are folded at unless one was set.
constexpr int32_t kDefaultLineLength = 76;

// Off in builds whose generator instance sets no line length of its own.
bool gInstanceSetsLineLength = true;

// A scriptor whose instance set no length folds at the default, as one that
// did: a length of 0 would encode nothing and never finish.
int32_t LineLength(const TMIMEScriptorRecord* self)
{
    return self->fLineLength > 0 ? self->fLineLength : kDefaultLineLength;
}

}  // namespace

tova_bool TMIMENGen_InitInstance(TMIMEScriptorRecord* self)
{
    TOVA_ASSERT(self);
    return tova_true;
}

tova_bool iTNmlScriptor_Initialize(TMIMEScriptorRecord* self)
{
    if (!gInstanceSetsLineLength) return TMIMENGen_InitInstance(self);
    self->fLineLength = kDefaultLineLength;
    return tova_true;
}

void TNmlScriptor_SetInstanceSetsLineLength(tova_bool sets) { gInstanceSetsLineLength = sets; }

void iTNmlScriptor_Finalize(TMIMEScriptorRecord* self)
{
    if (self->fBoundary) tova_std_vhandle_free(self->fBoundary);
    self->fBoundary = tova_vhandle_nil;
}

int32_t iTNmlScriptor_ReciteVersion(TMIMEScriptorRecord* self, int32_t)
{
    static constexpr char kVersion[] = "MIME-Version: 1.0";
    constexpr int32_t size = 17;
    if (size > self->fRoom) return TOVA_E_WOULDBLOCK;
    Write(self, kVersion, size);
    Spend(self, size);
    return TOVA_E_OK;
}

int32_t iTNmlScriptor_ReciteHeaderII(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index,
                                     int32_t value_registry, int32_t value_index)
{
    int32_t nlen = 0, vlen = 0;
    const char* name = TMIMESpecID_String(TOVA_MIMEREG_NAME, name_index, &nlen);
    const char* value = TMIMESpecID_String(value_registry, value_index, &vlen);
    if (!name || !value) return -1;
    return self->fClass->fReciteHeaderSS(self, kind, name, nlen, value, vlen, 0);
}

int32_t iTNmlScriptor_ReciteHeaderIS(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                     int32_t value_length, int32_t charset)
{
    int32_t nlen = 0;
    const char* name = TMIMESpecID_String(TOVA_MIMEREG_NAME, name_index, &nlen);
    if (!name) return -1;
    return self->fClass->fReciteHeaderSS(self, kind, name, nlen, value, value_length, charset);
}

int32_t iTNmlScriptor_ReciteHeaderSS(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                     const char* value, int32_t value_length, int32_t charset)
{
    const char* prefix = "";
    const char* separator = "";
    bool quoted = false;
    switch (kind) {
    case TOVA_MIMEHEADER_LINE:
        prefix = "\r\n";
        separator = self->fClass->fNameSeparator;
        break;
    case TOVA_MIMEHEADER_PARAM:
        prefix = self->fClass->fParamSeparator;
        separator = self->fClass->fValueSeparator;
        // A value that would not read back whole without quotes gets them
        // whatever the class prefers.
        quoted = !self->fClass->fQuoteParam || NeedsQuotes(value, value_length) ||
                 self->fClass->fQuoteParam(name, name_length, value, value_length, charset);
        break;
    case TOVA_MIMEHEADER_BARE: break;
    default: return -1;
    }
    const int32_t prefix_len = tova_strlen(prefix);
    const int32_t sep_len = tova_strlen(separator);
    // A line break written raw would end the line and let the rest of the
    // value read as a header of its own; as a word it reads back unchanged.
    const bool as_word =
        value_length > 0 && ((charset != 0 && charset != -1) || HasLineBreak(value, value_length));
    // A word holds no quote or backslash of its own to escape.
    const int32_t escapes = quoted && !as_word ? CountEscapes(value, value_length) : 0;
    // The room test keeps two bytes in hand beyond what the line takes.
    int32_t written = name_length + value_length + escapes + prefix_len + sep_len + (quoted ? 2 : 0);
    int32_t word_encoding = 0;
    int32_t word_len = 0;
    if (as_word && charset == -1) charset = 0;
    if (as_word) {
        const int32_t line = self->fRoom - (written + 2) + value_length;
        int32_t used_b = 0, used_q = 0;
        const int32_t b = MIME_EncodeEncodedWord(nullptr, line, value, value_length, TOVA_MIMECODEC_BASE64, charset,
                                                 nullptr, &used_b);
        const int32_t q = MIME_EncodeEncodedWord(nullptr, line, value, value_length, TOVA_MIMECODEC_QP, charset,
                                                 nullptr, &used_q);
        const bool b_whole = b >= 0 && used_b == value_length;
        const bool q_whole = q >= 0 && used_q == value_length;
        if (b_whole && q_whole) word_encoding = q <= b ? TOVA_MIMECODEC_QP : TOVA_MIMECODEC_BASE64;
        else if (q_whole) word_encoding = TOVA_MIMECODEC_QP;
        else if (b_whole) word_encoding = TOVA_MIMECODEC_BASE64;
        else return TOVA_E_WOULDBLOCK;
        word_len = word_encoding == TOVA_MIMECODEC_QP ? q : b;
        written += word_len - value_length;
    }
    if (written + 2 > self->fRoom) return TOVA_E_WOULDBLOCK;
    if (self->fStream) {
        Write(self, prefix, prefix_len);
        Write(self, name, name_length);
        Write(self, separator, sep_len);
        if (quoted) Write(self, "\"", 1);
        if (word_encoding) {
            void* address = nullptr;
            int32_t free = 0;
            tova_bool complete = tova_false;
            const int32_t ans = THStream_LockWriteBuffer(self->fStream, &address, &free, &complete);
            if (ans == TOVA_STREAM_E_OK || ans == TOVA_STREAM_E_PARTIAL) {
                const int32_t n = free >= word_len ? MIME_EncodeEncodedWord(static_cast<char*>(address), free, value,
                                                                            value_length, word_encoding, charset,
                                                                            nullptr, nullptr)
                                                   : 0;
                TOVA_ASSERT(n == word_len);
                THStream_UnlockWriteBuffer(self->fStream, tova_true, 0, n > 0 ? n : 0);
                int32_t position = 0;
                if (n > 0) THStream_SeekWrite(self->fStream, n, 1, &position);
            }
        } else if (escapes) {
            for (int32_t i = 0; i < value_length; ++i) {
                if (value[i] == '"' || value[i] == '\\') Write(self, "\\", 1);
                Write(self, value + i, 1);
            }
        } else {
            Write(self, value, value_length);
        }
        if (quoted) Write(self, "\"", 1);
    }
    Spend(self, written);
    return TOVA_E_OK;
}

int32_t iTNmlScriptor_EndHeader(TMIMEScriptorRecord* self, TMIMEHeaderEndRecord* record)
{
    if (self->fRoom < 4) {
        if (record->fBoundary) tova_std_vhandle_free(record->fBoundary);
        record->fBoundary = tova_vhandle_nil;
        return TOVA_E_WOULDBLOCK;
    }
    if (record->fBoundary) {
        if (self->fBoundary) tova_std_vhandle_free(self->fBoundary);
        self->fBoundary = record->fBoundary;
        record->fBoundary = tova_vhandle_nil;
    }
    self->fCodec = record->fCodec;
    self->fStoredCodec = record->fStoredCodec;
    Write(self, "\r\n\r\n", 4);
    Spend(self, 4);
    return TOVA_E_OK;
}

namespace {

enum Writer { kNone, kCopy, kQP, kBase64, kDecodeQP, kDecodeBase64 };

Writer ChooseWriter(int32_t stored, int32_t transfer)
{
    const char* illegal = "iTNmlScriptor_Body : illegal TransferEncoding %d\n";
    switch (stored) {
    case TOVA_MIMECODEC_7BIT:
        if (transfer == 0 || transfer == 1) return kCopy;
        if (transfer == 3) return kQP;
        if (transfer == 4) return kBase64;
        tovaDebugPrintfPeer("iTNmlScriptor_Body : unknown TransferEncoding %d\n", transfer);
        return kNone;
    case TOVA_MIMECODEC_8BIT:
    case TOVA_MIMECODEC_BINARY:
        if (transfer == 1 || transfer == 2) return kCopy;
        if (transfer == 3) return kQP;
        if (transfer == 4) return kBase64;
        tovaDebugPrintfPeer(illegal, transfer);
        return kNone;
    case TOVA_MIMECODEC_QP:
        if (transfer == 3) return kCopy;
        if (transfer == 1) return kDecodeQP;
        tovaDebugPrintfPeer(illegal, transfer);
        return kNone;
    case TOVA_MIMECODEC_BASE64:
        if (transfer == 4) return kCopy;
        if (transfer == 1 || transfer == 2) return kDecodeBase64;
        tovaDebugPrintfPeer(illegal, transfer);
        return kNone;
    default:
        tovaDebugPrintfPeer("iTNmlScriptor_Body : unknown Entity Coding %d\n", stored);
        return kNone;
    }
}

int32_t body_decode_QP(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed)
{
    tovaDebugPrintfPeer("body_decode_QP(0x%08x, 0x%08x, %d, 0x%08x) : not implemented yet.\n",
                        unsigned(uintptr_t(self)), unsigned(body.fId), offset, unsigned(uintptr_t(out_consumed)));
    return -1;
}

int32_t body_decode_Base64(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed)
{
    tovaDebugPrintfPeer("body_decode_Base64(0x%08x, 0x%08x, %d, 0x%08x) : not implemented yet.\n",
                        unsigned(uintptr_t(self)), unsigned(body.fId), offset, unsigned(uintptr_t(out_consumed)));
    return -1;
}

// Encoded lines go straight into the stream's write buffer, each sized first
// so that no line is split across runs.
int32_t EncodeLines(TMIMEScriptorRecord* self, bool base64, const char* bytes, int32_t remaining, int32_t* io_offset,
                    int32_t* out_consumed)
{
    const int32_t lineLength = LineLength(self);
    if (self->fRoom < lineLength) return TOVA_E_WOULDBLOCK;
    char* out = nullptr;
    int32_t free = TOVA_INT_MAX;
    bool locked = false;
    if (self->fStream) {
        void* address = nullptr;
        tova_bool complete = tova_false;
        const int32_t ans = THStream_LockWriteBuffer(self->fStream, &address, &free, &complete);
        if (ans != TOVA_STREAM_E_OK && ans != TOVA_STREAM_E_PARTIAL) return -1;
        out = static_cast<char*>(address);
        locked = true;
    }
    if (free > self->fRoom) free = self->fRoom;
    int32_t produced = 0;
    const int32_t chunk = (lineLength / 4) * 3;
    while (remaining > 0) {
        const char* src = bytes + *io_offset;
        int32_t used = 0;
        int32_t e = 0;
        if (base64) {
            if (lineLength + 2 >= free) break;
            used = chunk < remaining ? chunk : remaining;
            e = tova_format_base64(out ? out + produced : nullptr, src, used, nullptr, lineLength, "\r\n");
            if (e <= 0) break;
        } else {
            e = MIME_EncodeQuotedPrintableLine(src, remaining, nullptr, lineLength, "\r\n", &used);
            if (e > free) break;
            if (out) MIME_EncodeQuotedPrintableLine(src, remaining, out + produced, lineLength, "\r\n", &used);
        }
        *io_offset += used;
        *out_consumed += used;
        remaining -= used;
        free -= e;
        produced += e;
    }
    // The body's last line break is the boundary line's to write.
    if (base64 && remaining == 0 && produced > 2) produced -= 2;
    if (locked) {
        THStream_UnlockWriteBuffer(self->fStream, tova_true, 0, produced);
        int32_t position = 0;
        if (produced > 0) THStream_SeekWrite(self->fStream, produced, 1, &position);
    }
    Spend(self, produced);
    return remaining == 0 ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

}  // namespace

int32_t iTNmlScriptor_Body(TMIMEScriptorRecord* self, THStream body, int32_t offset, int32_t* out_consumed)
{
    *out_consumed = 0;
    const Writer writer = ChooseWriter(self->fStoredCodec, self->fCodec);
    if (writer == kNone) return -1;
    if (writer == kDecodeQP) return body_decode_QP(self, body, offset, out_consumed);
    if (writer == kDecodeBase64) return body_decode_Base64(self, body, offset, out_consumed);
    void* address = nullptr;
    int32_t length = 0;
    tova_bool complete = tova_false;
    if (THStream_LockReadBuffer(body, &address, &length, &complete) != TOVA_STREAM_E_OK) return TOVA_E_WOULDBLOCK;
    const char* bytes = static_cast<const char*>(address);
    const int32_t remaining = length - offset;
    int32_t result = TOVA_E_OK;
    if (remaining <= 0) {
        result = TOVA_E_OK;
    } else if (writer == kCopy) {
        const int32_t n = self->fRoom < remaining ? self->fRoom : remaining;
        Write(self, bytes + offset, n);
        Spend(self, n);
        *out_consumed = n;
        result = n == remaining ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
    } else {
        int32_t at = offset;
        result = EncodeLines(self, writer == kBase64, bytes, remaining, &at, out_consumed);
    }
    THStream_UnlockReadBuffer(body);
    return result;
}

int32_t iTNmlScriptor_ReciteBoundary(TMIMEScriptorRecord* self, TMIMEBoundaryRecord* record)
{
    bool closing = false, extra = false, leading = record->fLeadingBreak != 0;
    switch (record->fKind) {
    case TOVA_MIMEBOUNDARY_DELIMITER:
    case TOVA_MIMEBOUNDARY_DELIMITER_ALONE: break;
    case TOVA_MIMEBOUNDARY_CLOSE: closing = true; break;
    case TOVA_MIMEBOUNDARY_CLOSE_NESTED: closing = extra = true; break;
    case TOVA_MIMEBOUNDARY_CLOSE_AFTER_BREAK: closing = leading = true; break;
    default: return TOVA_E_OK;
    }
    if (!record->fBoundary || !*record->fBoundary) {
        TOVA_ASSERT(0);
        return -1;
    }
    const TString b = *record->fBoundary;
    const int32_t blen = TString_Length(b);
    const int32_t size = (leading ? 2 : 0) + 2 + blen + (closing ? 4 : 0) + (extra ? 2 : 0);
    if (size > self->fRoom) return TOVA_E_WOULDBLOCK;
    if (leading) Write(self, "\r\n", 2);
    Write(self, "--", 2);
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(b));
    Write(self, text, blen);
    tova_std_vhandle_unlock(b);
    if (closing) Write(self, "--\r\n", 4);
    if (extra) Write(self, "\r\n", 2);
    Spend(self, size);
    return TOVA_E_OK;
}

const TMIMEScriptorClass cTova_NmlScriptorClass = TNmlScriptorClass_With(";\r\n\t", nullptr);

void TNmlScriptor_SetLineLength(TMIMEScriptor self, int32_t length)
{
    TOVA_ASSERT(length > 0);
    if (length <= 0) return;
    auto* r = self ? static_cast<TMIMEScriptorRecord*>(tova_std_handle_lock(self)) : nullptr;
    if (!r) return;
    r->fLineLength = length;
    tova_std_handle_unlock(self);
}

// ---- Reciter step -----------------------------------------------------------------

namespace {

// The current part's body record, zero when it has none.
TMIMEBody CurrentBody(const TMIMEIterator* it)
{
    const tova_pix body = TMIMETree_Body(it->fTree, it->fCurrent);
    return body ? TTree_ReadItem<TMIMEBody>(&it->fTree->fTree, body) : TMIMEBody{};
}

// Writes the name and value of a header or parameter item.
int32_t ReciteHeaderOrParam(TMIMEReciterRecord* self, MIMEData* tree, tova_pix item, int32_t kind)
{
    int32_t nlen = 0, vlen = 0, charset = 0;
    const char* name = item ? TMIMETree_RefHeaderSrc(tree, item, 0, 0, &nlen, nullptr) : nullptr;
    const char* value = name ? TMIMETree_RefHeaderSrc(tree, item, 1, 0, &vlen, &charset) : nullptr;
    int32_t r = -1;
    if (name && value)
        r = TMIMEGenerator_ReciteHeaderSS(self->fGeneratorRecord, kind, name, nlen, value, vlen, charset);
    if (value) TMIMETree_UnrefHeaderSrc(tree, item, 1, 0);
    if (name) TMIMETree_UnrefHeaderSrc(tree, item, 0, 0);
    return r;
}

// Moves on to the header after the current one.
void NextHeader(TMIMEReciterRecord* self, MIMEData* tree)
{
    self->fHeaderItem = TTree_Next(&tree->fTree, self->fHeaderItem);
    ++self->fIndex;
}

int32_t StepHeaders(TMIMEReciterRecord* self)
{
    MIMEData* tree = self->fIterator.fTree;
    const tova_pix part = self->fIterator.fCurrent;
    TOVA_ASSERT(part != tova_pix_nil);
    if (self->fHeaderLevel == 0) {
        if (self->fIndex == 0)
            self->fHeaderItem =
                tree && part ? TTree_FirstChild(&tree->fTree, TMIMETree_HeaderRoot(tree, part)) : tova_pix_nil;
        const tova_pix header = self->fHeaderItem;
        if (!header) {
            self->fState = 4;
            return TOVA_E_WOULDBLOCK;
        }
        // The version line stands for a message's own MIME-Version header;
        // writing both would add one more at every parse and write.
        if (!TMIMEIterator_RelPart(&self->fIterator, TOVA_MIMEITER_PARENT)) {
            int16_t reg = 0, idx = -1;
            if (TMIMETree_GetHeaderSpecID(tree, header, 0, &reg, &idx) && reg == TOVA_MIMEREG_NAME &&
                idx == TOVA_MIMEHDR_MIME_VERSION) {
                NextHeader(self, tree);
                return TOVA_E_WOULDBLOCK;
            }
        }
        const int32_t r = ReciteHeaderOrParam(self, tree, header, TOVA_MIMEHEADER_LINE);
        if (r != 0) return r;
        self->fHeaderLevel = 1;
        self->fParamIndex = 0;
        self->fParamItem = TTree_FirstChild(&tree->fTree, header);
        return TOVA_E_WOULDBLOCK;
    }
    if (const tova_pix param = self->fParamItem) {
        const int32_t r = ReciteHeaderOrParam(self, tree, param, TOVA_MIMEHEADER_PARAM);
        if (r != 0) return r;
        ++self->fParamIndex;
        self->fParamItem = TTree_Next(&tree->fTree, param);
        if (!self->fParamItem) {
            self->fHeaderLevel = 0;
            NextHeader(self, tree);
        }
        return TOVA_E_WOULDBLOCK;
    }
    self->fHeaderLevel = 0;
    NextHeader(self, tree);
    return TOVA_E_WOULDBLOCK;
}

int32_t StepEndHeader(TMIMEReciterRecord* self)
{
    tovaDebugPrintfPeer("here comes #end-header#\n");
    TMIMEIterator* it = &self->fIterator;
    TMIMEHeaders headers{};
    const int32_t n = TMIMEIterator_GetMIMEHeaders(it, &headers);
    if (n <= 0) return -1;
    int32_t codec = 0;
    const int32_t cte =
        TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-transfer-encoding", 25, tova_false, 0);
    int16_t reg = 0, idx = 0;
    if (cte >= 0 && TMIMEHeaders_GetSpecID(&headers, cte, 1, &reg, &idx)) codec = idx;
    const TMIMEBody body = CurrentBody(it);
    const int32_t stored = TMIMEBody_Codec(&body);
    if (TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0) < 0) return -1;
    TString boundary = tova_vhandle_nil;
    if (TMIMEIterator_GetBoundary(it, &boundary) != 0) return -1;
    if (!boundary && TMIMEIterator_GetAncestorBoundary(it, &boundary, 1) != 0) return -1;
    TMIMEHeaderEndRecord record{boundary, codec, stored};
    const int32_t r = TMIMEGenerator_EndHeader(self->fGeneratorRecord, &record);
    if (record.fBoundary) tova_std_vhandle_free(record.fBoundary);
    if (r != 0) return r;
    self->fState = 5;
    self->fIndex = 0;
    self->fParamIndex = 0;
    return TOVA_E_WOULDBLOCK;
}

int32_t StepBody(TMIMEReciterRecord* self)
{
    tovaDebugPrintfPeer("here comes #body#\n");
    TMIMEIterator* it = &self->fIterator;
    const char* address = nullptr;
    int32_t length = 0;
    if (TMIMETree_Body(it->fTree, it->fCurrent))
        address = TMIMETree_RefBodyByPart(it->fTree, it->fCurrent, 1, &length, nullptr, nullptr);
    if (!address) {
        tovaDebugPrintfPeer("no body there.\n");
        self->fState = 6;
        return TOVA_E_WOULDBLOCK;
    }
    TStreamClass cls{};
    MemoryStreamClass_Initialize(&cls);
    const THStream stream = THStream_New(&cls, int32_t(sizeof(TMemoryStream)), TMemoryStream_Initialize);
    if (!stream) {
        MemoryStreamClass_Finalize(&cls);
        TMIMETree_UnrefBodyByPart(it->fTree, it->fCurrent, 1);
        return TOVA_E_NOMEM;
    }
    THStream_AttachMemory(stream, address, length, length);
    int32_t consumed = 0;
    const int32_t r = TMIMEGenerator_ReciteBody(self->fGeneratorRecord, stream, self->fIndex, &consumed);
    THStream_Delete(stream);
    MemoryStreamClass_Finalize(&cls);
    TMIMETree_UnrefBodyByPart(it->fTree, it->fCurrent, 1);
    self->fIndex += consumed;
    if (r != 0) return r;
    self->fState = 6;
    return TOVA_E_WOULDBLOCK;
}

int32_t StepFinishPart(TMIMEReciterRecord* self)
{
    TMIMEIterator* it = &self->fIterator;
    TString boundary = tova_vhandle_nil;
    if (TMIMEIterator_GetBoundary(it, &boundary) != 0) return -1;
    const TMIMEBody body = CurrentBody(it);
    TMIMEBoundaryRecord record{1, TMIMEFragment_Length(&body.fContent) > 0, &boundary};
    int32_t r = 0;
    // A boundary parameter on a part of another type makes no multipart.
    if (boundary && !TMIMETree_IsMultipart(it->fTree, it->fCurrent)) {
        tova_std_vhandle_free(boundary);
        boundary = tova_vhandle_nil;
    }
    if (boundary) {
        if (!TMIMEIterator_RelPart(it, TOVA_MIMEITER_FIRST_CHILD)) {
            // An empty multipart: its delimiter and closing lines, kept together.
            if (!self->fFirstLineWritten) {
                record.fKind = TOVA_MIMEBOUNDARY_DELIMITER_ALONE;
                r = TMIMEGenerator_ReciteBoundary(self->fGeneratorRecord, &record);
                if (r == 0) self->fFirstLineWritten = tova_true;
            }
            if (r == 0) {
                record.fKind = TOVA_MIMEBOUNDARY_CLOSE_AFTER_BREAK;
                r = TMIMEGenerator_ReciteBoundary(self->fGeneratorRecord, &record);
            }
        }
    } else if (TMIMEIterator_RelPart(it, TOVA_MIMEITER_NEXT) || !TMIMEIterator_RelPart(it, TOVA_MIMEITER_PARENT)) {
        record.fKind = 1;
        r = TMIMEGenerator_ReciteBoundary(self->fGeneratorRecord, &record);
    } else {
        const tova_pix parent = TMIMEIterator_RelPart(it, TOVA_MIMEITER_PARENT);
        TMIMEIterator up = *it;
        up.fCurrent = parent;
        if (TMIMEIterator_RelPart(&up, TOVA_MIMEITER_NEXT)) {
            if (TMIMEIterator_GetAncestorBoundary(it, &boundary, 2) != 0 || !boundary) return -8;
            record.fKind = 3;
        } else {
            record.fKind = 2;
        }
        r = TMIMEGenerator_ReciteBoundary(self->fGeneratorRecord, &record);
    }
    if (boundary) tova_std_vhandle_free(boundary);
    if (r != 0) return r;
    self->fFirstLineWritten = tova_false;
    self->fState = 3;
    self->fHeaderLevel = 0;
    self->fIndex = 0;
    self->fParamIndex = 0;
    return TOVA_E_OK;
}

}  // namespace

int32_t iTNmlReciter(TMIMEReciterRecord* self)
{
    switch (self->fState) {
    case 0:
        if (!self->fMessage) return -1;
        self->fState = 1;
        [[fallthrough]];
    case 1:
        if (!TMIMEIterator_Initialize(&self->fIterator, self->fMessage)) return -1;
        self->fState = 2;
        [[fallthrough]];
    case 2: {
        const int32_t r = TMIMEGenerator_ReciteVersion(self->fGeneratorRecord, 0);
        if (r != 0) return r;
        self->fState = 3;
        self->fHeaderLevel = 0;
        self->fIndex = 0;
        self->fParamIndex = -1;
        return TOVA_E_WOULDBLOCK;
    }
    case 3: return StepHeaders(self);
    case 4: return StepEndHeader(self);
    case 5: return StepBody(self);
    case 6: return StepFinishPart(self);
    case 7: return TOVA_E_OK;
    default:
        tovaDebugPrintfPeer("iTNmlReciter : illegal state %d\n", self->fState);
        return -1;
    }
}

namespace {

tova_bool ReciterInitialize(TMIMEReciterRecord*) { return tova_true; }

}  // namespace

const TMIMEReciterClass cTova_NmlReciterClass = {
    .fSize = int32_t(sizeof(TMIMEReciterRecord)),
    .fInitialize = ReciterInitialize,
    .fFinalize = nullptr,
    .fStep = iTNmlReciter,
};

// ---- Generator class --------------------------------------------------------------

tova_bool iTNmlGenerator_Initialize(TMIMEGeneratorRecord* self)
{
    self->fScriptorClass = &cTova_NmlScriptorClass;
    self->fReciterClass = &cTova_NmlReciterClass;
    return tova_true;
}

void iTNmlGenerator_Finalize(TMIMEGeneratorRecord*) {}

int32_t iTNmlGenerator_Run(TMIMEGeneratorRecord* self)
{
    int32_t r = 0;
    do r = TMIMEReciter_Iterate(self->fReciterRecord);
    while (r == 0 && self->fReciterRecord->fState != 7);
    return r;
}

int32_t iTmlGenerator_ReciteHeaderII(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index,
                                     int32_t value_registry, int32_t value_index)
{
    tovaDebugPrintfPeer("iTmlGenerator_ReciteHeaderII(0x%08x, %d, %d, %d, %d) : not implemented yet.\n",
                        unsigned(uintptr_t(self)), kind, name_index, value_registry, value_index);
    return -1;
}

int32_t iTmlGenerator_ReciteHeaderIS(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char*,
                                     int32_t value_length, int32_t charset)
{
    tovaDebugPrintfPeer("iTmlGenerator_ReciteHeaderIS(0x%08x, %d, %d, %d, %d) : not implemented yet.\n",
                        unsigned(uintptr_t(self)), kind, name_index, value_length, charset);
    return -1;
}

int32_t iTNmlGenerator_ReciteVersion(TMIMEGeneratorRecord* self, int32_t reserved)
{
    return TMIMEScriptor_ReciteVersion(self->fScriptorRecord, reserved);
}
int32_t iTNmlGenerator_ReciteHeaderSS(TMIMEGeneratorRecord* self, int32_t kind, const char* name,
                                      int32_t name_length, const char* value, int32_t value_length, int32_t charset)
{
    return TMIMEScriptor_ReciteHeaderSS(self->fScriptorRecord, kind, name, name_length, value, value_length, charset);
}
int32_t iTNmlGenerator_EndHeader(TMIMEGeneratorRecord* self, TMIMEHeaderEndRecord* record)
{
    return TMIMEScriptor_EndHeader(self->fScriptorRecord, record);
}
int32_t iTNmlGenerator_ReciteBody(TMIMEGeneratorRecord* self, THStream body, int32_t offset, int32_t* out_consumed)
{
    return TMIMEScriptor_ReciteBody(self->fScriptorRecord, body, offset, out_consumed);
}
int32_t iTNmlGenerator_ReciteBoundary(TMIMEGeneratorRecord* self, TMIMEBoundaryRecord* record)
{
    return TMIMEScriptor_ReciteBoundary(self->fScriptorRecord, record);
}

const TMIMEGeneratorClass cTova_NmlGeneratorClass = TNmlGeneratorClass_With(iTNmlGenerator_Initialize);

TMIMEGenerator TNmlGenerator_New() { return TMIMEGenerator_New(&cTova_NmlGeneratorClass); }
