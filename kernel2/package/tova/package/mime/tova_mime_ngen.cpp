// The standard MIME generator classes: the scriptor, the reciter's part
// steps and the generator class that forwards to the scriptor.
#include "package/tova/package/mime/tova_mime_codec.h"
#include "package/tova/package/mime/tova_mime_gen.h"
#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

// The largest int32_t, used as the free space when there is no stream, so a measuring Sink has no
// buffer limit to run into.
constexpr int32_t kMaxRoom = 2147483647;

// The write buffer of the output stream for one piece; without a stream the
// piece is only measured. What it writes comes off the scriptor's room, so
// that a second piece in the same step sees what is left.
class Sink {
public:
    // The lock hands out the stream's own buffer, so pieces are put straight into it. When the
    // lock fails, the stream is dropped and the free space set to 0; the destructor then has no
    // buffer to unlock, and callers learn of it from Failed().
    explicit Sink(TMIMEScriptorRecord* scriptor) : fScriptor(scriptor), fOut(scriptor->fOut)
    {
        fFree = kMaxRoom;
        if (fOut) {
            tova_bool final = tova_false;
            void* p = nullptr;
            if (THStream_LockWriteBuf(fOut, &p, &fFree, &final) == THSTREAM_ERROR) {
                fFree = 0;
                fOut = tova_handle_nil;
                fFailed = true;
            }
            fBuffer = static_cast<char*>(p);
        }
    }
    // The room is charged for a measured piece as well as for a written one, so a measuring run
    // and a writing run use it up alike. The buffer is unlocked with a count of 0 first; the write
    // that follows passes no source pointer, because the bytes already lie in the buffer, and
    // tells the stream how many there are.
    ~Sink()
    {
        fScriptor->fRoom -= fWritten;
        if (!fOut) return;
        THStream_UnlockWriteBuf(fOut, fBuffer, 0, tova_false);
        int32_t count = 0;
        if (fWritten > 0) THStream_Write(fOut, nullptr, fWritten, tova_false, &count);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    // Free space of the stream's buffer, which is a different limit from the scriptor's fRoom;
    // callers compare their need with fRoom before they open a Sink.
    int32_t Free() const { return fFree - fWritten; }
    bool Failed() const { return fFailed; }
    // Where the next bytes go, nil when measuring.
    char* At() { return fBuffer ? fBuffer + fWritten : nullptr; }
    // Counts bytes that an encoder has put at At() itself. Nothing is checked here, so the caller
    // has to know beforehand that n bytes fit.
    void Advance(int32_t n) { fWritten += n; }
    void Put(const char* bytes, int32_t n)
    {
        // An empty piece can come with a null pointer, as the prefix of a bare header does, and
        // must not reach the copy.
        if (n <= 0) return;
        TOVA_ASSERT(n <= Free());
        // Where the assertion is compiled out, a piece that is too long is left out whole, so the
        // copy can't run past the buffer.
        if (n > Free()) return;
        if (fBuffer) tova_mem_copy(fBuffer + fWritten, bytes, n);
        fWritten += n;
    }

private:
    TMIMEScriptorRecord* fScriptor;
    THStream fOut;
    char* fBuffer = nullptr;
    int32_t fFree = 0;
    int32_t fWritten = 0;
    bool fFailed = false;
};

// Null counts as empty, so ReciteHeaderSS can add up and put the prefix and separator of a bare
// header like those of the other kinds.
int32_t Length(const char* text) { return text ? tova_strlen(text) : 0; }

}  // namespace

// ---- Scriptor -----------------------------------------------------------------------

int32_t iTNmlScriptor_ReciteVersion(TMIMEScriptorRecord* self)
{
    static constexpr char kVersion[] = "MIME-Version: 1.0";
    // The text is 17 characters and gets no line break, because the first header brings one in its
    // prefix. The room is checked before a Sink exists, so -2 leaves room and stream as they were
    // and the call can be repeated.
    if (self->fRoom < 17) return -2;
    Sink out(self);
    if (out.Failed()) return -1;
    out.Put(kVersion, 17);
    return 0;
}

// Writes prefix, name, separator and value as one piece, or nothing at all when the room is short.
// The line break belongs to the prefix, not to the end: a header "Subject" with "Hi" becomes CR LF
// "Subject: Hi", and a parameter follows it after the class's parameter prefix. So a line stays
// open until the next header, or EndHeader, closes it.
int32_t iTNmlScriptor_ReciteHeaderSS(TMIMEScriptorRecord* self, int32_t kind, const char* name, int32_t name_length,
                                     const char* value, int32_t value_length, int32_t tag)
{
    const TMIMEScriptorClass* cls = self->fClass;
    const char* prefix = nullptr;
    const char* separator = nullptr;
    bool quoted = false;
    switch (kind) {
    case TOVA_MIME_HEADER_KIND_HEADER:
        prefix = "\r\n";
        separator = cls->fHeaderSeparator;
        break;
    case TOVA_MIME_HEADER_KIND_PARAM:
        prefix = cls->fParamPrefix;
        separator = cls->fParamSeparator;
        // Without a callback in the class, parameter values are put in quotes.
        quoted = cls->fQuote == nullptr || cls->fQuote(self, name, name_length, value, value_length, tag) != 0;
        break;
    case TOVA_MIME_HEADER_KIND_BARE:
        break;
    default:
        return -1;
    }
    const int32_t prefix_length = Length(prefix);
    const int32_t separator_length = Length(separator);
    // The sum holds two bytes more than are written. With this file's class, the parameter charset
    // with value us-ascii needs 7 + 8 + 4 + 1 + 2 + 2 = 24 and writes 22.
    int32_t need = name_length + value_length + prefix_length + separator_length + 2 + (quoted ? 2 : 0);
    int32_t encoding = -1;
    int32_t word_length = 0;
    // What is left for the value once everything around it is counted. In the charset example a
    // room of 100 leaves 100 - (24 - 8) = 84.
    const int32_t budget = self->fRoom - (need - value_length);
    // Tags 0 and -1 mean that the value goes out as it is; another tag makes it an encoded word in
    // that character set.
    if (tag != 0 && tag != -1) {
        int32_t used_b = 0, used_q = 0;
        // Both codings are tried without an output buffer, just for their lengths. One qualifies
        // if it took in the whole value within the budget; a value that was cut short would lose
        // its end.
        const int32_t b = TMIMEWord_Encode(nullptr, budget, value, value_length, TOVA_MIMECODING_BASE64, tag,
                                           nullptr, &used_b);
        const int32_t q = TMIMEWord_Encode(nullptr, budget, value, value_length, TOVA_MIMECODING_QP, tag, nullptr,
                                           &used_q);
        const bool whole_b = b >= 0 && used_b == value_length;
        const bool whole_q = q >= 0 && used_q == value_length;
        // The shorter form wins, and quoted-printable on a tie. If b is 30 and q is 24, the word
        // is written as quoted-printable.
        if (whole_b && whole_q) encoding = q <= b ? TOVA_MIMECODING_QP : TOVA_MIMECODING_BASE64;
        else if (whole_q) encoding = TOVA_MIMECODING_QP;
        else if (whole_b) encoding = TOVA_MIMECODING_BASE64;
        else return -2;
        word_length = encoding == TOVA_MIMECODING_QP ? q : b;
        // The raw length was counted above and is exchanged for the encoded one.
        need += word_length - value_length;
    }
    if (self->fRoom < need) return -2;
    Sink out(self);
    if (out.Failed()) return -1;
    out.Put(prefix, prefix_length);
    out.Put(name, name_length);
    out.Put(separator, separator_length);
    if (quoted) out.Put("\"", 1);
    if (encoding < 0) {
        out.Put(value, value_length);
    } else {
        int32_t used = 0;
        // Encodes again with the same budget and coding as in the measuring call, so the length is
        // the one already counted in need.
        out.Advance(TMIMEWord_Encode(out.At(), budget, value, value_length, encoding, tag, nullptr, &used));
    }
    if (quoted) out.Put("\"", 1);
    return 0;
}

// Turns both registry entries into text and lets ReciteHeaderSS do the writing. An index without a
// text gives -1 before anything is written.
int32_t iTNmlScriptor_ReciteHeaderII(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index,
                                     int32_t value_registry, int32_t value_index, int32_t tag)
{
    int32_t n = 0, v = 0;
    const char* name = TMIMEToken_Text(TOVA_MIMEREG_NAME, name_index, &n);
    const char* value = TMIMEToken_Text(value_registry, value_index, &v);
    if (name == nullptr || value == nullptr) return -1;
    return iTNmlScriptor_ReciteHeaderSS(self, kind, name, n, value, v, tag);
}

int32_t iTNmlScriptor_ReciteHeaderIS(TMIMEScriptorRecord* self, int32_t kind, int32_t name_index, const char* value,
                                     int32_t value_length, int32_t tag)
{
    int32_t n = 0;
    const char* name = TMIMEToken_Text(TOVA_MIMEREG_NAME, name_index, &n);
    if (name == nullptr) return -1;
    return iTNmlScriptor_ReciteHeaderSS(self, kind, name, n, value, value_length, tag);
}

// On success the boundary moves from info to the scriptor and info's handle is cleared. On -1 or
// -2 it stays in info, and the caller still has to free it; that is why room and Sink are checked
// before anything is changed.
int32_t iTNmlScriptor_EndHeader(TMIMEScriptorRecord* self, TMIMEEndHeaderInfo* info)
{
    if (self->fRoom < 4) return -2;
    Sink out(self);
    if (out.Failed()) return -1;
    if (self->fBoundary) tova_std_vhandle_free(self->fBoundary);
    self->fBoundary = info->fBoundary;
    info->fBoundary = tova_vhandle_nil;
    // Body picks its way from these two values, so EndHeader has to run before the part's body is
    // written.
    self->fTargetEncoding = info->fTargetEncoding;
    self->fStoredEncoding = info->fStoredEncoding;
    // The first break ends the last header line, which was left open; the second makes the empty
    // line that separates headers from body.
    out.Put("\r\n\r\n", 4);
    return 0;
}

namespace {

enum class BodyWay { kCopy, kQP, kBase64, kUnknown, kIllegal, kDecodeQP, kDecodeBase64, kUnknownStored };

// Rows are the coding the body is stored in, columns the one it is to be sent in. Stored 1 with
// target 4 gives kBase64, stored 4 with target 4 gives kCopy since it is encoded already, and
// stored 3 with target 4 gives kIllegal. The range checks come first because both numbers index
// the table.
BodyWay WayOf(int32_t stored, int32_t target)
{
    if (stored < 0 || stored > 4) return BodyWay::kUnknownStored;
    if (target < 0 || target > 4) return stored == 0 ? BodyWay::kUnknown : BodyWay::kIllegal;
    static constexpr BodyWay kTable[5][5] = {
        {BodyWay::kCopy, BodyWay::kCopy, BodyWay::kUnknown, BodyWay::kQP, BodyWay::kBase64},
        {BodyWay::kIllegal, BodyWay::kCopy, BodyWay::kCopy, BodyWay::kQP, BodyWay::kBase64},
        {BodyWay::kIllegal, BodyWay::kCopy, BodyWay::kCopy, BodyWay::kQP, BodyWay::kBase64},
        {BodyWay::kIllegal, BodyWay::kDecodeQP, BodyWay::kIllegal, BodyWay::kCopy, BodyWay::kIllegal},
        {BodyWay::kIllegal, BodyWay::kDecodeBase64, BodyWay::kDecodeBase64, BodyWay::kIllegal, BodyWay::kCopy},
    };
    return kTable[stored][target];
}

}  // namespace

// Writes as much of the body as fits, starting at offset `written`, and reports the source bytes
// used in *out_consumed. The result is 0 when the body is finished and -2 when some of it is left;
// the caller then adds the count to its offset and calls again.
int32_t iTNmlScriptor_Body(TMIMEScriptorRecord* self, THStream body, int32_t written, int32_t* out_consumed)
{
    *out_consumed = 0;
    const int32_t stored = self->fStoredEncoding;
    const int32_t target = self->fTargetEncoding;
    const BodyWay way = WayOf(stored, target);
    switch (way) {
    case BodyWay::kUnknownStored:
        tovaDebugPrintfPeer("iTNmlScriptor_Body : unknown Entity Coding %d\n", int(stored));
        return -1;
    case BodyWay::kUnknown:
        tovaDebugPrintfPeer("iTNmlScriptor_Body : unknown TransferEncoding %d\n", int(target));
        return -1;
    case BodyWay::kIllegal:
        tovaDebugPrintfPeer("iTNmlScriptor_Body : illegal TransferEncoding %d\n", int(target));
        return -1;
    case BodyWay::kDecodeQP:
        tovaDebugPrintfPeer("body_decode_QP(0x%08x, 0x%08x, %d, 0x%08x) : not implemented yet.\n",
                            unsigned(uintptr_t(self)), unsigned(body.fId), int(written), unsigned(uintptr_t(out_consumed)));
        return -1;
    case BodyWay::kDecodeBase64:
        tovaDebugPrintfPeer("body_decode_Base64(0x%08x, 0x%08x, %d, 0x%08x) : not implemented yet.\n",
                            unsigned(uintptr_t(self)), unsigned(body.fId), int(written), unsigned(uintptr_t(out_consumed)));
        return -1;
    default:
        break;
    }
    void* base = nullptr;
    int32_t whole = 0;
    tova_bool final = tova_false;
    if (THStream_LockReadBuf(body, &base, &whole, &final) == THSTREAM_ERROR) return -1;
    // The buffer starts at the beginning of the body on each call, so what earlier calls used is
    // skipped here. `written` must not exceed the body's length.
    const char* src = static_cast<const char*>(base) + written;
    const int32_t left = whole - written;
    int32_t used = 0;
    int32_t result = 0;
    if (way == BodyWay::kCopy) {
        const int32_t n = left < self->fRoom ? left : self->fRoom;
        Sink out(self);
        if (out.Failed()) result = -1;
        else out.Put(src, n);
        used = n;
    } else if (self->fRoom < self->fLineLength) {
        result = -2;
    } else {
        Sink out(self);
        if (out.Failed()) result = -1;
        // One output line per turn. When the loop stops early it stops between two lines, and
        // `used` is a point at which encoding can be resumed.
        while (result == 0 && used < left) {
            if (way == BodyWay::kQP) {
                int32_t taken = 0;
                // The first call measures the line; it is encoded into the buffer only once its
                // length is known to fit.
                const int32_t n = TMIMEQP_Encode(src + used, left - used, nullptr, self->fLineLength, "\r\n", &taken);
                if (n > out.Free()) break;
                out.Advance(TMIMEQP_Encode(src + used, left - used, out.At(), self->fLineLength, "\r\n", &taken));
                used += taken;
            } else {
                if (out.Free() <= self->fLineLength + 2) break;
                // Four output characters stand for three bytes, so a line of 76 characters takes
                // 57 bytes. Lines made of whole groups of three keep padding out of the middle of
                // the body, where a decoder could take it for the end.
                const int32_t per_line = self->fLineLength / 4 * 3;
                const int32_t n = left - used < per_line ? left - used : per_line;
                out.Advance(tova_format_base64(out.At(), src + used, n, nullptr, self->fLineLength, "\r\n"));
                used += n;
            }
        }
    }
    // Errors after the lock are carried in `result` instead of returned at once, so that this
    // unlock is reached on those paths too.
    THStream_UnlockReadBuf(body);
    *out_consumed = used;
    if (result != 0) return result;
    return used < left ? -2 : 0;
}

// Kinds 4 to 8 write a delimiter, other kinds write nothing and succeed. With the boundary "abc"
// and no body before it, kind 5 gives "--abc" without a break, since the next header brings its
// own. Kind 8 gives CR LF "--abc--" CR LF, 2 + 2 + 3 + 4 = 11 bytes. The boundary is read here and
// stays the caller's.
int32_t iTNmlScriptor_Boundary(TMIMEScriptorRecord* self, TMIMEBoundaryInfo* info)
{
    if (info->fKind < 4 || info->fKind > 8) return 0;
    TOVA_ASSERT(info->fBoundary && *info->fBoundary);
    if (info->fBoundary == nullptr || !*info->fBoundary) return -1;
    const TString b = *info->fBoundary;
    const int32_t n = TString_Length(b);
    const bool before = info->fKind == 8 || (info->fAfterBody && info->fKind != 8);
    const bool closing = info->fKind >= 6;
    int32_t need = n + 2 + (closing ? 4 : 0) + (before ? 2 : 0) + (info->fKind == 7 ? 2 : 0);
    if (self->fRoom < need) return -2;
    Sink out(self);
    if (out.Failed()) return -1;
    if (before) out.Put("\r\n", 2);
    out.Put("--", 2);
    out.Put(static_cast<const char*>(tova_std_vhandle_lock(b)), n);
    tova_std_vhandle_unlock(b);
    if (closing) out.Put("--\r\n", 4);
    if (info->fKind == 7) out.Put("\r\n", 2);
    return 0;
}

namespace {

// The line length has to be set before Body runs, which sizes its encoded lines by it.
tova_bool ScriptorInitialize(TMIMEScriptorRecord* self)
{
    self->fLineLength = TOVA_MIME_LINE_LENGTH;
    return tova_true;
}

// Frees the boundary that EndHeader took over for the last part.
void ScriptorFinalize(TMIMEScriptorRecord* self)
{
    if (self->fBoundary) tova_std_vhandle_free(self->fBoundary);
    self->fBoundary = tova_vhandle_nil;
}

}  // namespace

// The entries are positional and must follow the order of the class's declaration. The strings are
// the parameter prefix, the header separator and the parameter separator; the closing null is the
// absent quote callback, so parameter values are quoted.
const TMIMEScriptorClass iTNmlScriptor = {
    int32_t(sizeof(TMIMEScriptorRecord)),
    ScriptorInitialize,
    ScriptorFinalize,
    iTNmlScriptor_ReciteVersion,
    iTNmlScriptor_ReciteHeaderII,
    iTNmlScriptor_ReciteHeaderIS,
    iTNmlScriptor_ReciteHeaderSS,
    iTNmlScriptor_EndHeader,
    iTNmlScriptor_Body,
    iTNmlScriptor_Boundary,
    ";\r\n\t",
    ": ",
    "=",
    nullptr,
};

// ---- Reciter part steps ---------------------------------------------------------------

namespace {

TMIMEGeneratorRecord* Gen(TMIMEReciterRecord* self) { return self->fGeneratorPtr; }

// Writes the header or parameter the indexes name.
int32_t WriteHeader(TMIMEReciterRecord* self, const TMIMEHeaders* view, int32_t index, int32_t kind)
{
    int32_t n = 0, v = 0, tag = -1;
    // Name and value stay referenced until the generator has written them, and are released in
    // reverse order on the paths that got them.
    const char* name = TMIMEHeaders_RefSrc(view, index, 0, 0, &n, &tag);
    if (name == nullptr) return -1;
    const char* value = TMIMEHeaders_RefSrc(view, index, 1, 0, &v, &tag);
    int32_t r = -1;
    if (value != nullptr) {
        r = Gen(self)->fClass->fReciteHeaderSS(Gen(self), kind, name, n, value, v, tag);
        TMIMEHeaders_UnrefSrc(view, index, 1, 0);
    }
    TMIMEHeaders_UnrefSrc(view, index, 0, 0);
    return r;
}

// Writes one header or one parameter per call and returns -2 after progress, too, so the caller
// calls again. fPhase 0 means that a header is due, 1 that its parameters are. A header with two
// parameters takes three calls; the fourth finds no parameter left and goes on to the next header.
int32_t StepHeaders(TMIMEReciterRecord* self)
{
    TMIMEHeaders headers{};
    // The view is fetched anew on each call; just the indexes are kept in between.
    const int32_t count = TMIMEIterator_GetMIMEHeaders(&self->fIterator, &headers);
    if (self->fPhase == 0) {
        if (self->fHeaderIndex >= count) {
            self->fState = 4;
            return -2;
        }
        const int32_t r = WriteHeader(self, &headers, self->fHeaderIndex, TOVA_MIME_HEADER_KIND_HEADER);
        // The index has not moved yet, so a header that did not fit is tried again by the next
        // call.
        if (r != 0) return r;
        self->fPhase = 1;
        self->fParamIndex = 0;
        return -2;
    }
    TMIMEHeaders params{};
    const int32_t params_count = TMIMEHeaders_GetMIMEParams(&headers, self->fHeaderIndex, &params);
    if (self->fParamIndex >= params_count) {
        self->fPhase = 0;
        ++self->fHeaderIndex;
        // fPhase is 0 again, so this goes one level deep: it writes the next header or finds the
        // end and moves to state 4.
        return StepHeaders(self);
    }
    const int32_t r = WriteHeader(self, &params, self->fParamIndex, TOVA_MIME_HEADER_KIND_PARAM);
    if (r != 0) return r;
    ++self->fParamIndex;
    return -2;
}

// Gathers what the scriptor must know before the body: codings, character sets and boundary. A
// part without a content-type header fails with -1. If the scriptor returns -2 the state stays 4,
// and the information is gathered afresh next time.
int32_t StepEndHeader(TMIMEReciterRecord* self)
{
    TMIMEIterator* it = &self->fIterator;
    MIMEData* tree = it->fTree;
    TMIMEHeaders headers{};
    if (TMIMEIterator_GetMIMEHeaders(it, &headers) <= 0) return -1;
    const int32_t type = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0);
    if (type < 0) return -1;
    TMIMEEndHeaderInfo info{tova_vhandle_nil, 0, 0, -1, 0};
    const int32_t cte =
        TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-transfer-encoding", 25, tova_false, 0);
    int32_t reg = 0, idx = 0;
    if (cte >= 0 && TMIMEHeaders_GetToken(&headers, cte, 1, &reg, &idx)) info.fTargetEncoding = idx;
    // The body is referenced just for its character set and stored coding; the bytes themselves
    // are not needed yet.
    if (TMIMETree_PartBody(tree, it->fCurrent)) {
        int32_t n = 0;
        if (TMIMETree_RefBodyByPart(tree, it->fCurrent, 0, &n, &info.fBodyCharset, &info.fStoredEncoding))
            TMIMETree_UnrefBodyByPart(tree, it->fCurrent, 0);
    }
    TMIMEHeaders params{};
    if (TMIMEHeaders_GetMIMEParams(&headers, type, &params) > 0) {
        const int32_t cs = TMIMEHeaders_FindHeaderIdxWithCaseNth(&params, 0, "charset", 7, tova_false, 0);
        if (cs >= 0 && TMIMEHeaders_GetToken(&params, cs, 1, &reg, &idx) && reg == TOVA_MIMEREG_CHARSET)
            info.fCharset = idx;
    }
    if (TMIMEIterator_GetBoundary(it, &info.fBoundary) != 0) return -1;
    // A part without a boundary of its own gets the one of an enclosing multipart.
    if (!info.fBoundary && TMIMEIterator_GetAncestorBoundary(it, &info.fBoundary, 1) != 0) return -1;
    const int32_t r = Gen(self)->fClass->fEndHeader(Gen(self), &info);
    // A scriptor that took the boundary has cleared the handle; one still set here was left behind
    // by a failed call.
    if (info.fBoundary) tova_std_vhandle_free(info.fBoundary);
    if (r != 0) return r;
    self->fState = 5;
    self->fBodyOffset = 0;
    return -2;
}

// Passes the body to the scriptor as a stream over the tree's bytes. The stream is made anew on
// each call, so the position between calls lives in fBodyOffset.
int32_t StepBody(TMIMEReciterRecord* self)
{
    TMIMEIterator* it = &self->fIterator;
    MIMEData* tree = it->fTree;
    if (!TMIMETree_PartBody(tree, it->fCurrent)) {
        tovaDebugPrintfPeer("no body there.\n");
        self->fState = 6;
        return -2;
    }
    int32_t n = 0;
    const char* bytes = TMIMETree_RefBodyByPart(tree, it->fCurrent, 0, &n, nullptr, nullptr);
    if (bytes == nullptr) return -1;
    static THStreamOps ops;
    // The operation table is filled on first use, and its lock entry shows whether that has
    // happened.
    if (ops.fLockBuf == nullptr) THBufStream_InitOps(&ops);
    const THStream stream = THStream_New(&ops, int32_t(sizeof(THBufStream)), THBufStream_Initialize);
    int32_t r = -1;
    if (stream && THStream_SetBuffer(stream, bytes, n, n)) {
        int32_t consumed = 0;
        r = Gen(self)->fClass->fBody(Gen(self), stream, self->fBodyOffset, &consumed);
        // Counted even when the result is -2, so the next call goes on behind the bytes already
        // written.
        self->fBodyOffset += consumed;
    }
    // The stream has to go before the bytes it reads are released.
    THStream_Delete(stream);
    TMIMETree_UnrefBodyByPart(tree, it->fCurrent, 0);
    if (r != 0) return r;
    self->fState = 6;
    return -2;
}

tova_bool IsMultipart(TMIMEIterator* it)
{
    TMIMEHeaders headers{};
    if (TMIMEIterator_GetMIMEHeaders(it, &headers) <= 0) return tova_false;
    const int32_t type = TMIMEHeaders_FindHeaderIdxWithCaseNth(&headers, 0, "content-type", 12, tova_false, 0);
    int32_t n = 0;
    const char* value = type >= 0 ? TMIMEHeaders_RefSrc(&headers, type, 1, 0, &n, nullptr) : nullptr;
    if (value == nullptr) return tova_false;
    // The length test keeps the comparison inside the value: "multipart/mixed" passes, while
    // "multipart" has 9 characters and is refused.
    const tova_bool yes = n >= 10 && tova_ss_iequal_ss(value, 10, "multipart/", 10) ? tova_true : tova_false;
    TMIMEHeaders_UnrefSrc(&headers, type, 1, 0);
    return yes;
}

int32_t StepTail(TMIMEReciterRecord* self)
{
    TMIMEIterator* it = &self->fIterator;
    if (IsMultipart(it) && !TMIMEIterator_RelPart(it, TOVA_MIMEREL_FIRST_CHILD)) {
        // A multipart without children still gets an opening and a closing delimiter, kinds 5 and
        // 8. fTailPhase remembers which of them is written, so a -2 on the second does not repeat
        // the first.
        while (self->fTailPhase < 2) {
            TString boundary = tova_vhandle_nil;
            if (TMIMEIterator_GetBoundary(it, &boundary) != 0) return TOVA_E_NOMEM;
            if (!boundary) return TOVA_E_INVAL;
            TMIMEBoundaryInfo info{self->fTailPhase == 0 ? 5 : 8,
                                   TMIMETree_PartBody(it->fTree, it->fCurrent) ? tova_true : tova_false, &boundary};
            const int32_t r = Gen(self)->fClass->fBoundary(Gen(self), &info);
            tova_std_vhandle_free(boundary);
            if (r != 0) return r;
            ++self->fTailPhase;
        }
    } else if (!TMIMEIterator_RelPart(it, TOVA_MIMEREL_NEXT)) {
        const tova_pix parent = TMIMEIterator_RelPart(it, TOVA_MIMEREL_PARENT);
        TMIMEIterator up = *it;
        if (parent && (up.fCurrent = parent, TMIMEIterator_RelPart(&up, TOVA_MIMEREL_NEXT))) {
            TString boundary = tova_vhandle_nil;
            if (TMIMEIterator_GetAncestorBoundary(it, &boundary, 2) != 0) return TOVA_E_NOMEM;
            if (!boundary) return TOVA_E_INVAL;
            tova_std_vhandle_free(boundary);
        }
    }
    self->fTailPhase = 0;
    // Back to the header state with the indexes at 0, so that a further part starts with its first
    // header and without a second version line. The 0 returned marks the part as complete, where
    // the steps before it return -2.
    self->fState = 3;
    self->fPhase = 0;
    self->fHeaderIndex = 0;
    self->fParamIndex = 0;
    return 0;
}

// The states run in order: 0 checks the data, 1 sets up the iterator, 2 writes the version, 3 the
// headers, 4 their end, 5 the body and 6 the tail; 7 means finished. The first call falls through
// to 2. If the version does not fit, the state stays 2 and the iterator is not set up again.
int32_t PartStep(TMIMEReciterRecord* self)
{
    switch (self->fState) {
    case 0:
        if (!self->fData) return -1;
        self->fState = 1;
        [[fallthrough]];
    case 1:
        if (!TMIMEIterator_Initialize(&self->fIterator, self->fData)) return -1;
        self->fState = 2;
        [[fallthrough]];
    case 2: {
        const int32_t r = Gen(self)->fClass->fReciteVersion(Gen(self));
        if (r != 0) return r;
        self->fState = 3;
        self->fHeaderIndex = 0;
        self->fPhase = 0;
        return -2;
    }
    case 3: return StepHeaders(self);
    case 4: return StepEndHeader(self);
    case 5: return StepBody(self);
    case 6: return StepTail(self);
    case 7: return 0;
    default:
        tovaDebugPrintfPeer("iTNmlReciter : illegal state %d\n", int(self->fState));
        return -1;
    }
}

}  // namespace

const TMIMEReciterClass iTNmlReciter = {int32_t(sizeof(TMIMEReciterRecord)), PartStep};

// ---- Generator class ----------------------------------------------------------------

namespace {

// Names the classes that work for this generator; no reciter or scriptor is created here.
tova_bool GeneratorInitialize(TMIMEGeneratorRecord* self)
{
    self->fReciterClass = &iTNmlReciter;
    self->fScriptorClass = &iTNmlScriptor;
    return tova_true;
}

// A result of 0 before state 7 means there is more to do, so the loop goes on. Any other result
// ends it and goes to the caller, with the progress kept in the reciter's state.
int32_t GeneratorRun(TMIMEGeneratorRecord* self)
{
    TMIMEReciterRecord* r = self->fReciterPtr;
    int32_t result = 0;
    do {
        result = TMIMEReciter_Iterate(r);
    } while (result == 0 && r->fState != 7);
    return result;
}

TMIMEScriptorRecord* Scr(TMIMEGeneratorRecord* self) { return self->fScriptorPtr; }

int32_t ReciteVersion(TMIMEGeneratorRecord* self) { return Scr(self)->fClass->fVersion(Scr(self)); }

int32_t ReciteHeaderII(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, int32_t value_registry,
                       int32_t value_index, int32_t tag)
{
    tovaDebugPrintfPeer("iTmlGenerator_ReciteHeaderII(0x%08x, %d, %d, %d, %d) : not implemented yet.\n",
                        unsigned(uintptr_t(self)), int(kind), int(name_index), int(value_registry), int(value_index));
    (void)tag;
    return -1;
}

int32_t ReciteHeaderIS(TMIMEGeneratorRecord* self, int32_t kind, int32_t name_index, const char* value,
                       int32_t value_length, int32_t tag)
{
    tovaDebugPrintfPeer("iTmlGenerator_ReciteHeaderIS(0x%08x, %d, %d, 0x%08x, %d, &d) : not implemented yet.\n",
                        unsigned(uintptr_t(self)), int(kind), int(name_index), unsigned(uintptr_t(value)),
                        int(value_length));
    (void)tag;
    return -1;
}

// The way the reciter's headers and parameters take: both reach the scriptor as text, with the tag
// deciding there about encoding.
int32_t ReciteHeaderSS(TMIMEGeneratorRecord* self, int32_t kind, const char* name, int32_t name_length,
                       const char* value, int32_t value_length, int32_t tag)
{
    return Scr(self)->fClass->fHeaderSS(Scr(self), kind, name, name_length, value, value_length, tag);
}

int32_t EndHeader(TMIMEGeneratorRecord* self, TMIMEEndHeaderInfo* info)
{
    return Scr(self)->fClass->fEndHeader(Scr(self), info);
}

int32_t Body(TMIMEGeneratorRecord* self, THStream body, int32_t written, int32_t* out_consumed)
{
    return Scr(self)->fClass->fBody(Scr(self), body, written, out_consumed);
}

int32_t Boundary(TMIMEGeneratorRecord* self, TMIMEBoundaryInfo* info)
{
    return Scr(self)->fClass->fBoundary(Scr(self), info);
}

}  // namespace

const TMIMEGeneratorClass iTmlGenerator = {
    int32_t(sizeof(TMIMEGeneratorRecord)),
    GeneratorInitialize,
    nullptr,
    GeneratorRun,
    ReciteVersion,
    ReciteHeaderII,
    ReciteHeaderIS,
    ReciteHeaderSS,
    EndHeader,
    Body,
    Boundary,
};

}  // namespace tova2
