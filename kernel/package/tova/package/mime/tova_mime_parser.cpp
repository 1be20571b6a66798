// MIME parser classes: instances, dispatch through the class records, the
// locked step, and the quoted-printable codec the makers and writers share.
#include "package/tova/package/mime/tova_mime_parser.h"

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_memory.h"

namespace {

// Makers, tokenizers and parsers live in handle memory, and their records are used only while the
// handle is locked. Creation takes a zeroed block of the size the class asks for, lets the class
// set it up, and only then fills in the class pointer; a new parser also hands its own handle to
// its maker and tokenizer. A step locks all three records, links them by plain pointers, runs one
// callback and undoes the links. Calls on a locked record are forwarded to the procedure in its
// class table. Once a parser is in the error state, its events and steps are turned away with a
// failure value. The quoted-printable functions at the end keep no state between calls.
template <typename R>
R* Lock(tova_handle h)
{
    return h ? static_cast<R*>(tova_std_handle_lock(h)) : nullptr;
}

// Refuses every event once the parser has failed; the failure stays.
bool Refused(TMIMEParserRecord* self)
{
    // Tests the state and not the code, so an error code of 0 still counts as a failure once the
    // state is set.
    if (self->fState != TOVA_MIMEParser_STATE_ERROR) return false;
    TOVA_ASSERT(tova_false);
    tovaDebugPrintfPeer("TMIMEParser 0x%08x has encounted an error %d\n", unsigned(uintptr_t(self)), self->fError);
    return true;
}

// Frees an instance after its class's finalizer; makers, tokenizers and parsers
// share the record head this reads.
template <typename R>
void DeleteInstance(tova_handle self)
{
    // A nil handle locks to nullptr, so deleting nil does nothing.
    auto* r = Lock<R>(self);
    if (!r) return;
    TOVA_ASSERT_MSG(r->fClass, "classe");
    // The finalizer runs while the record is still locked and intact. What the instance owns has
    // to be released here, because the record is zeroed next.
    if (r->fClass && r->fClass->fFinalize) r->fClass->fFinalize(r);
    tova_memset(r, 0, int32_t(sizeof(R)));
    tova_std_handle_unlock(self);
    tova_std_handle_free(self);
}

// A zeroed instance of the class's size that the class has set up (after
// `prepare` on the record), its record locked; nullptr, nothing kept, when
// the class is unusable, refuses or memory runs out.
template <typename R, typename C, typename Prepare>
R* NewInstance(const C* cls, tova_handle* out, Prepare prepare)
{
    *out = tova_handle_nil;
    TOVA_ASSERT_MSG(cls->fSize > 0, "size > 0");
    if (cls->fSize <= 0) return nullptr;
    const tova_handle h = tova_std_handle_zeroalloc(cls->fSize);
    if (!h) return nullptr;
    auto* r = Lock<R>(h);
    // A class that refuses gets no finalizer call, so an initializer that returns false must first
    // release whatever it had already acquired.
    if (!prepare(r)) {
        tova_std_handle_unlock(h);
        tova_std_handle_free(h);
        return nullptr;
    }
    // Set only after the setup has succeeded. During its initializer a record has no class yet, so
    // an initializer can't go through the dispatch functions on its own record.
    r->fClass = cls;
    *out = h;
    // The record is returned locked. The caller fills in its fields and must then unlock the
    // handle.
    return r;
}

template <typename R>
void SetParserOf(tova_handle self, TMIMEParser parser)
{
    TOVA_ASSERT_MSG(parser, "in_parser");
    if (auto* r = Lock<R>(self)) {
        // Only the handle is stored, not a pointer, because the parser's record may move while it
        // is unlocked. Deleting the maker or tokenizer doesn't free the parser through it.
        r->fParser = parser;
        tova_std_handle_unlock(self);
    }
}

}  // namespace

// Puts the parser in the error state. The first error wins: a later failure, often a consequence
// of the first, doesn't replace the code that is reported.
void iTMIMEParser_Fail(TMIMEParserRecord* self, int32_t code)
{
    if (self->fState == TOVA_MIMEParser_STATE_ERROR) return;
    self->fState = TOVA_MIMEParser_STATE_ERROR;
    self->fError = code;
}

// ---- Instances --------------------------------------------------------------------

TMIMEMaker TMIMEMaker_New(const TMIMEMakerClass* cls, MIMEData* tree)
{
    TOVA_ASSERT_MSG(cls, "classe");
    TOVA_ASSERT_MSG(tree, "in_tree");
    if (!cls || !tree) return tova_handle_nil;
    TMIMEMaker h;
    // The initializer receives the tree as an argument because the record's own tree field is
    // filled in only after it returns. A class without an initializer accepts the zeroed record as
    // it is.
    auto* r = NewInstance<TMIMEMakerRecord>(
        cls, &h, [&](TMIMEMakerRecord* made) { return !cls->fInitialize || cls->fInitialize(made, tree); });
    if (!r) return tova_handle_nil;
    r->fTree = tree;
    tova_std_handle_unlock(h);
    return h;
}

void TMIMEMaker_Delete(TMIMEMaker self) { DeleteInstance<TMIMEMakerRecord>(self); }

void TMIMEMaker_SetParser(TMIMEMaker self, TMIMEParser parser) { SetParserOf<TMIMEMakerRecord>(self, parser); }

TMIMETokenizer TMIMETokenizer_New(const TMIMETokenizerClass* cls)
{
    TOVA_ASSERT_MSG(cls, "classe");
    if (!cls) return tova_handle_nil;
    TMIMETokenizer h;
    // A tokenizer gets no tree; it is set up from its zeroed record alone.
    auto* r = NewInstance<TMIMETokenizerRecord>(
        cls, &h, [&](TMIMETokenizerRecord* made) { return !cls->fInitialize || cls->fInitialize(made); });
    if (!r) return tova_handle_nil;
    tova_std_handle_unlock(h);
    return h;
}

void TMIMETokenizer_Delete(TMIMETokenizer self) { DeleteInstance<TMIMETokenizerRecord>(self); }

void TMIMETokenizer_SetParser(TMIMETokenizer self, TMIMEParser parser) { SetParserOf<TMIMETokenizerRecord>(self, parser); }

TMIMEParser TMIMEParser_New(const TMIMEParserClass* cls, MIMEData* tree, uint32_t flags)
{
    TOVA_ASSERT_MSG(cls, "classe");
    TOVA_ASSERT_MSG(tree, "in_mimeclass");
    if (!cls || !tree) return tova_handle_nil;
    TMIMEParser h;
    auto* r = NewInstance<TMIMEParserRecord>(cls, &h, [&](TMIMEParserRecord* made) {
        // The subclass reads its flags while it sets up.
        made->fFlags = flags;
        return !cls->fInitialize || cls->fInitialize(made, tree);
    });
    if (!r) return tova_handle_nil;
    r->fTree = tree;
    // Written again after the setup, so the flags passed by the caller hold whatever the
    // initializer left there.
    r->fFlags = flags;
    r->fSourcePosition = 0;
    // Copied out while the record is locked, since the record can't be read after the unlock
    // below.
    const TMIMEMaker maker = r->fMaker;
    const TMIMETokenizer tokenizer = r->fTokenizer;
    tova_std_handle_unlock(h);
    // The back links are made here because the initializer sees only the record, not the handle.
    // Without them the director would stay null during steps.
    if (maker) TMIMEMaker_SetParser(maker, h);
    if (tokenizer) TMIMETokenizer_SetParser(tokenizer, h);
    return h;
}

void TMIMEParser_Delete(TMIMEParser self) { DeleteInstance<TMIMEParserRecord>(self); }

// ---- Dispatch ---------------------------------------------------------------------

#define TOVA_MIME_MAKER_CALL(field, fail, ...)              \
    do {                                                    \
        if (!self || !self->fClass) return fail;            \
        if (!self->fClass->field) {                         \
            TOVA_ASSERT_MSG(tova_false, "classe->" #field); \
            return fail;                                    \
        }                                                   \
        return self->fClass->field(self, __VA_ARGS__);      \
    } while (0)

// Like the other maker calls, it returns the failure value when the record or its class is null,
// and asserts as well when the class lacks the procedure.
tova_pix TMIMEMaker_NewChildPart(TMIMEMakerRecord* self, tova_pix parent)
{
    TOVA_ASSERT(parent != tova_pix_nil);
    TOVA_MIME_MAKER_CALL(fNewChildPart, tova_pix_nil, parent);
}

tova_pix TMIMEMaker_NewHeader(TMIMEMakerRecord* self, tova_pix part)
{
    TOVA_ASSERT(part != tova_pix_nil);
    TOVA_MIME_MAKER_CALL(fNewHeader, tova_pix_nil, part);
}

tova_pix TMIMEMaker_NewSubHeader(TMIMEMakerRecord* self, tova_pix header)
{
    TOVA_ASSERT(header != tova_pix_nil);
    // A class may leave this procedure out: the result is then nil without the assertion the other
    // maker calls raise.
    if (!self || !self->fClass || !self->fClass->fNewSubHeader) return tova_pix_nil;
    return self->fClass->fNewSubHeader(self, header);
}

tova_pix TMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec)
{
    TOVA_ASSERT(part != tova_pix_nil);
    TOVA_MIME_MAKER_CALL(fNewBody, tova_pix_nil, part, charset, codec);
}

tova_bool TMIMEMaker_SetHeaderSrcSS(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                                    int32_t length)
{
    TOVA_ASSERT(header != tova_pix_nil);
    TOVA_ASSERT(text);
    TOVA_ASSERT(length > 0);
    TOVA_MIME_MAKER_CALL(fSetHeaderSrcSS, tova_false, header, which, text, length);
}

tova_bool TMIMEMaker_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which, int16_t registry,
                                        int16_t index)
{
    TOVA_ASSERT(header != tova_pix_nil);
    TOVA_MIME_MAKER_CALL(fSetHeaderSrcSpecID, tova_false, header, which, registry, index);
}

int32_t TMIMEMaker_AppendHeaderValue(TMIMEMakerRecord* self, tova_pix target, const char* text, int32_t length)
{
    TOVA_ASSERT(target != tova_pix_nil);
    TOVA_ASSERT(text);
    TOVA_ASSERT(length > 0);
    TOVA_MIME_MAKER_CALL(fAppendHeaderValue, 0, target, text, length);
}

// An empty piece is accepted here, unlike in the header value call, which asserts a length above
// 0. Failure is -1, not 0.
int32_t TMIMEMaker_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* data, int32_t length,
                                 int32_t codec)
{
    TOVA_ASSERT(body != tova_pix_nil);
    TOVA_ASSERT(length >= 0);
    TOVA_MIME_MAKER_CALL(fAppendContent, -1, body, data, length, codec);
}

int32_t TMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* data, int32_t length,
                            tova_bool end_of_data)
{
    // An empty read makes sense only as the signal that no more data will come.
    TOVA_ASSERT(length > 0 || end_of_data);
    if (!self || !self->fClass) return -1;
    if (!self->fClass->fRead) {
        TOVA_ASSERT_MSG(tova_false, "classe->fRead");
        return -1;
    }
    return self->fClass->fRead(self, state, data, length, end_of_data);
}

// Forwards a parser event to its class. The error check comes first, so a failed parser never
// reaches the class procedure. Unlike the maker calls, it needs a record that is not null and has
// its class set. __VA_OPT__ drops the comma for events that take no arguments.
#define TOVA_MIME_PARSER_CALL(field, fail, ...)             \
    do {                                                    \
        if (Refused(self)) return fail;                     \
        if (!self->fClass->field) {                         \
            TOVA_ASSERT_MSG(tova_false, "classe->" #field); \
            return fail;                                    \
        }                                                   \
        return self->fClass->field(self __VA_OPT__(, ) __VA_ARGS__); \
    } while (0)

int32_t TMIMEParser_NotMIMEData(TMIMEParserRecord* self, const char* text, int32_t length)
{
    TOVA_MIME_PARSER_CALL(fNotMIMEData, 0, text, length);
}

int32_t TMIMEParser_NotifyVersion(TMIMEParserRecord* self, const char* text, int32_t length)
{
    TOVA_ASSERT(text);
    TOVA_ASSERT(length > 0);
    TOVA_MIME_PARSER_CALL(fNotifyVersion, 0, text, length);
}

int32_t TMIMEParser_FoundHeader(TMIMEParserRecord* self) { TOVA_MIME_PARSER_CALL(fFoundHeader, 0); }

// The value must not be null but may be empty, as only the name's length is asserted to be above
// 0.
int32_t TMIMEParser_NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                                int32_t value_length)
{
    TOVA_ASSERT(name);
    TOVA_ASSERT(name_length > 0);
    TOVA_ASSERT(value);
    TOVA_MIME_PARSER_CALL(fNewHeaderSS, 0, name, name_length, value, value_length);
}

int32_t TMIMEParser_NewHeaderIS(TMIMEParserRecord* self, int16_t registry, int16_t index, const char* value,
                                int32_t value_length)
{
    TOVA_MIME_PARSER_CALL(fNewHeaderIS, 0, registry, index, value, value_length);
}

int32_t TMIMEParser_NewHeaderII(TMIMEParserRecord* self, int16_t registry, int16_t index, int16_t value_registry,
                                int16_t value_index)
{
    TOVA_MIME_PARSER_CALL(fNewHeaderII, 0, registry, index, value_registry, value_index);
}

int32_t TMIMEParser_AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length)
{
    TOVA_MIME_PARSER_CALL(fAppendHeaderValue, 0, text, length);
}

int32_t TMIMEParser_EndCurrentHeader(TMIMEParserRecord* self) { TOVA_MIME_PARSER_CALL(fEndCurrentHeader, 0); }

int32_t TMIMEParser_EndHeader(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info)
{
    TOVA_MIME_PARSER_CALL(fEndHeader, 0, info);
}

// The one parser event that fails with -1; the others return 0 when they are refused or the class
// lacks the procedure.
int32_t TMIMEParser_AppendBody(TMIMEParserRecord* self, const char* data, int32_t length)
{
    TOVA_ASSERT(data);
    TOVA_ASSERT(length >= 0);
    TOVA_MIME_PARSER_CALL(fAppendBody, -1, data, length);
}

int32_t TMIMEParser_EndCurrentPart(TMIMEParserRecord* self, TMIMEBoundaryInfo* info)
{
    TOVA_MIME_PARSER_CALL(fEndCurrentPart, 0, info);
}

// ---- Steps ------------------------------------------------------------------------

int32_t TMIMEParser_RunLocked(TMIMEParser self, int32_t (*step)(TMIMEParserRecord* self, void* user), void* user)
{
    auto* r = Lock<TMIMEParserRecord>(self);
    if (!r) return -1;
    if (Refused(r)) {
        tova_std_handle_unlock(self);
        return -1;
    }
    // Maker and tokenizer reach the parser through their director for the
    // step; between steps the tank may move all three.
    TMIMEMakerRecord* m = Lock<TMIMEMakerRecord>(r->fMaker);
    r->fMakerRecord = m;
    // The parser handle is locked once more for the maker, and again for the tokenizer below, on
    // top of the lock taken at the start. Each of these locks has its own unlock after the step.
    if (m) m->fDirector = Lock<TMIMEParserRecord>(m->fParser);
    TMIMETokenizerRecord* t = Lock<TMIMETokenizerRecord>(r->fTokenizer);
    r->fTokenizerRecord = t;
    if (t) t->fDirector = Lock<TMIMEParserRecord>(t->fParser);
    const int32_t result = step(r, user);
    if (t) {
        // The parser handle is read from the tokenizer's record, so this has to come before that
        // record is unlocked. The links are cleared too, as the pointers mean nothing once the
        // records can move.
        if (t->fDirector) tova_std_handle_unlock(t->fParser);
        t->fDirector = nullptr;
        r->fTokenizerRecord = nullptr;
        tova_std_handle_unlock(r->fTokenizer);
    }
    if (m) {
        if (m->fDirector) tova_std_handle_unlock(m->fParser);
        m->fDirector = nullptr;
        r->fMakerRecord = nullptr;
        tova_std_handle_unlock(r->fMaker);
    }
    // Last of all, since the cleanup above still reads the handles from the parser's record.
    tova_std_handle_unlock(self);
    return result;
}

namespace {

// Fits the class's own step to the callback form RunLocked takes; the user pointer isn't needed. A
// class without a step gives -1.
int32_t ClassProgress(TMIMEParserRecord* self, void*)
{
    return self->fClass && self->fClass->fProgress ? self->fClass->fProgress(self) : -1;
}

}  // namespace

int32_t TMIMEParser_Progress(TMIMEParser self) { return TMIMEParser_RunLocked(self, ClassProgress, nullptr); }

// Skips the error check on purpose of reporting: a failed parser can still be asked for its state.
// A nil handle reads as unready.
int32_t TMIMEParser_State(TMIMEParser self)
{
    auto* r = Lock<TMIMEParserRecord>(self);
    if (!r) return TOVA_MIMEParser_STATE_UNREADY;
    const int32_t state = r->fState;
    tova_std_handle_unlock(self);
    return state;
}

// Returns the message while the parser keeps holding it. After a failure the result is nil.
TMIMEData TMIMEParser_MIMEData(TMIMEParser self)
{
    auto* r = Lock<TMIMEParserRecord>(self);
    if (!r) return tova_handle_nil;
    const TMIMEData data = Refused(r) ? tova_handle_nil : r->fMessage;
    tova_std_handle_unlock(self);
    return data;
}

TMIMEData TMIMEParser_DetachMIMEData(TMIMEParser self)
{
    auto* r = Lock<TMIMEParserRecord>(self);
    if (!r) return tova_handle_nil;
    TMIMEData data = tova_handle_nil;
    if (!Refused(r)) {
        data = r->fMessage;
        // Clearing the field makes the parser let go of the message, so the caller now holds it
        // and a second detach returns nil. A failed parser gives nil and keeps its message.
        r->fMessage = tova_handle_nil;
    }
    tova_std_handle_unlock(self);
    return data;
}

tova_bool TMIMEParser_IsMultipart(TMIMEParserRecord* self)
{
    // Before there is a current part the answer is false, and the tree isn't asked.
    return self->fCurrentPart ? TMIMETree_IsMultipart(self->fTree, self->fCurrentPart) : tova_false;
}

// ---- Quoted-printable --------------------------------------------------------------

namespace {

// Setting bit 0x20 folds upper case onto lower: 'F' (0x46) becomes 'f' (0x66), so one range covers
// both cases.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

}  // namespace

// Decodes src into dst and returns the number of bytes, or -1 when they exceed dst_capacity. A
// null dst only counts, but still against dst_capacity. No branch writes more than it reads, so a
// capacity of src_length is enough. No terminator is added.
int32_t MIME_DecodeQuotedPrintable(const char* src, int32_t src_length, char* dst, int32_t dst_capacity)
{
    TOVA_ASSERT(src);
    TOVA_ASSERT(src_length > 0);
    TOVA_ASSERT(!dst || dst_capacity > 0);
    if (!src || src_length <= 0) return 0;
    int32_t count = 0;
    auto put = [&](char c) -> bool {
        if (count >= dst_capacity) return false;
        if (dst) dst[count] = c;
        ++count;
        return true;
    };
    int32_t i = 0;
    while (i < src_length) {
        const int32_t n = src_length - i;
        const char c = src[i];
        if (c == '\r') {
            // Line ends are copied unchanged, CR LF as a pair; a lone LF goes through the plain
            // text branch.
            const int32_t take = n >= 2 && src[i + 1] == '\n' ? 2 : 1;
            for (int32_t k = 0; k < take; ++k)
                if (!put(src[i + k])) return -1;
            i += take;
        } else if (c == '=' && n >= 2 && (src[i + 1] == '\r' || src[i + 1] == '\n')) {
            // A soft break before any of the line ends the parser reads.
            i += src[i + 1] == '\r' && n >= 3 && src[i + 2] == '\n' ? 3 : 2;
        } else if (c == '=' && n >= 3 && IsHexDigit(src[i + 1]) && IsHexDigit(src[i + 2])) {
            // "=3D" becomes the single byte 0x3D, '='. Both digits were checked above, so
            // something like "=3G" never gets here and stays text.
            const uint8_t byte = uint8_t(tova_ss_to_long(src + i + 1, 2, nullptr, nullptr, 16, nullptr) & 0xFF);
            if (!put(char(byte))) return -1;
            i += 3;
        } else {
            // An equals sign that starts no escape is text, as it would be
            // to any reader: the same whether its line came whole or cut.
            if (!put(c)) return -1;
            ++i;
        }
    }
    return count;
}

int32_t MIME_EncodeQuotedPrintableLine(const char* src, int32_t src_length, char* dst, int32_t line_length,
                                       const char* eol, int32_t* out_consumed)
{
    return iMIME_EncodeQuotedPrintableLine(src, src_length, dst, line_length, eol, out_consumed, tova_false);
}

// Encodes one output line and returns its bytes, with the input used in out_consumed, so a caller
// goes on from there for the next line. A null dst only measures. The line end isn't counted in
// line_length, so dst needs up to line_length plus the length of eol. `word` also escapes the
// characters listed for encoded words, such as space, '?' and '_'.
int32_t iMIME_EncodeQuotedPrintableLine(const char* src, int32_t src_length, char* dst, int32_t line_length,
                                        const char* eol, int32_t* out_consumed, tova_bool word)
{
    TOVA_ASSERT(src);
    TOVA_ASSERT(src_length > 0);
    const int32_t eol_len = eol ? tova_strlen(eol) : 0;
    // An escape needs 3 columns plus one for a soft break's '='. With a shorter line, a byte that
    // must be escaped would consume nothing and the caller would make no progress.
    TOVA_ASSERT(line_length > 3);
    TOVA_ASSERT(line_length > eol_len);
    static constexpr char kHex[] = "0123456789ABCDEF";
    int32_t room = line_length;
    int32_t count = 0;
    int32_t i = 0;
    auto write = [&](const char* p, int32_t n) {
        if (dst) tova_memcpy(dst + count, p, n);
        count += n;
    };
    auto soft_break = [&] {
        write("=", 1);
        if (eol) write(eol, eol_len);
    };
    while (i < src_length) {
        // The last column is kept for the '=' of a soft break. With a line_length of 76 and longer
        // plain input, 75 bytes are written and then '='. The loop ends first when the input runs
        // out, so the final line gets no soft break.
        if (room <= 1) {
            soft_break();
            break;
        }
        const uint8_t b = uint8_t(src[i]);
        // A blank right before a CR is escaped, as trailing blanks may be lost in transport. A
        // lone LF is below 0x20 and becomes "=0A"; only a CR, with or without an LF, ends the
        // line.
        const bool must = ((b == '\t' || b == ' ') && i + 1 < src_length && src[i + 1] == '\r') ||
                          (b < 0x20 && b != '\t') || b > 0x7E || b == '=' ||
                          (word && (b == ' ' || b == '\t' || b == '?' || b == '_' || b == '"' || b == '\\'));
        if (must && b == '\r') {
            // A hard line end: CR or CR LF in the input becomes eol, or nothing when eol is null,
            // and the pair counts as consumed input.
            if (eol) write(eol, eol_len);
            room -= eol_len;
            ++i;
            if (i < src_length && src[i] == '\n') ++i;
            break;
        }
        if (must) {
            // An escape must not be split across lines. With room 3 the line breaks here and the
            // byte stays unconsumed for the next call; with room 4 the escape fits and leaves one
            // column for '='.
            if (room < 4) {
                soft_break();
                break;
            }
            const char esc[3] = {'=', kHex[b >> 4], kHex[b & 15]};
            write(esc, 3);
            room -= 3;
            ++i;
            continue;
        }
        write(reinterpret_cast<const char*>(&b), 1);
        room -= 1;
        ++i;
    }
    if (out_consumed) *out_consumed = i;
    return count;
}
