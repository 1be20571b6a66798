// The standard MIME parser, maker and tokenizer classes.
#include "package/tova/package/mime/tova_mime_nparser.h"

#include "package/tova/package/mime/tova_mime_codec.h"
#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

constexpr int32_t kDone = 0;
// The positive codes tell how a line ended, but ChangeState handles them like kDone. They lie
// above 16 bits and so stay apart from 0 and from the negative codes.
constexpr int32_t kConsumed = 0x10000;
constexpr int32_t kHeaderEnd = 0x10001;
constexpr int32_t kParams = 0x10002;
// Asks for another call with more bytes. iTNmlMIMEParser_Progress hands the same value to its own
// caller.
constexpr int32_t kMore = -2;

// Bit 16 of a decoded quoted-printable body's coding word: its last chunk
// ended in "=", whose line break comes with the next chunk.
constexpr uint32_t kSoftBreakPending = 0x10000u;

// Counts control characters and DEL as blank along with space and tab. The unsigned parameter
// matters: a byte of 128 or more must not turn negative and pass as blank.
bool IsBlank(uint8_t c) { return c <= 32 || c == 127; }
bool IsAlnum(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// A line of the input: [start, start + length), then its break.
struct Line {
    int32_t start;
    int32_t length;
    int32_t breakLength;  // 0: no break before the end of the input
    // Offset of the next line's first byte, and so the number of bytes used up when the line began
    // at 0.
    int32_t End() const { return start + length + breakLength; }
};

// CR LF counts as one break of 2, a lone CR or LF as a break of 1. For "ab", CR LF, "cd" read from
// 0 the line has length 2 and break 2, and End() is 4.
Line LineAt(const char* bytes, int32_t length, int32_t at)
{
    Line line{at, 0, 0};
    int32_t i = at;
    while (i < length && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    line.length = i - at;
    if (i < length) line.breakLength = bytes[i] == '\r' && i + 1 < length && bytes[i + 1] == '\n' ? 2 : 1;
    return line;
}

// Whether the line may be handled: its break is there and, unless the data
// has ended, a byte follows it (a CR may be the first half of CR LF, and the
// next line's first byte decides how this one is read). The older reader
// reads a line ended by CR LF at once.
bool Usable(const Line& line, int32_t length, tova_bool end_of_data, bool older = false)
{
    // With "ab" and a CR at the end of the input, End() equals length, so the line waits: if an LF
    // arrives next, the break is 2 bytes long and not 1.
    return line.breakLength > 0 && (line.End() < length || end_of_data || (older && line.breakLength == 2));
}

// The next line begins a new header or is an empty line.
bool NextEndsHeader(const char* bytes, int32_t length, int32_t at, tova_bool end_of_data)
{
    // With no byte to look at, just the end of the data counts as the header's end. The older
    // reader can get here with data still to come, and SubHeader then decides when the next line
    // is there.
    if (at >= length) return end_of_data != 0;
    const uint8_t c = uint8_t(bytes[at]);
    // Another first byte, such as a space or tab, makes the next line a continuation of this
    // header.
    return IsAlnum(c) || c == '\r' || c == '\n';
}

// 1 delimiter line, 2 close-delimiter line, 0 none.
int32_t DelimiterKind(TString boundary, const char* line, int32_t length)
{
    // Without a boundary no line is a delimiter, so a message with a single part is read to the
    // end of its data.
    if (!boundary) return 0;
    const int32_t n = TString_Length(boundary);
    // The length test protects the two dashes read here and the comparison of n bytes below.
    if (length < n + 2 || line[0] != '-' || line[1] != '-') return 0;
    const char* b = static_cast<const char*>(tova_std_vhandle_lock(boundary));
    const bool same = tova_mem_compare(line + 2, b, n) == 0;
    tova_std_vhandle_unlock(boundary);
    if (!same) return 0;
    // The closing form must be exactly the boundary and two more dashes: with "abc" as boundary,
    // "--abc" gives 1 and "--abc--" gives 2.
    return length == n + 4 && line[n + 2] == '-' && line[n + 3] == '-' ? 2 : 1;
}

tova_slice Slice(const char* p, int32_t n) { return tova_slice{p, n}; }

// Adds a header (or parameter) by what is registered of its name and value:
// a name whose id is below `least_id` counts as unregistered.
int32_t AddHeader(TMIMEParserRecord* p, const char* name, int32_t name_length, const char* value,
                  int32_t value_length, int32_t value_registry, int32_t least_id)
{
    const TToken* token = TMIMEToken_FindHeaderName(name, name_length);
    const int32_t id = token ? token->fID : -1;
    // An unknown name has id -1 and falls below both limits in use, 0 for headers and 1 for
    // parameters. Name and value are then stored as text.
    if (id < least_id) return TMIMEParser_NewHeaderSS(p, name, name_length, value, value_length);
    int32_t value_id = -1;
    if (value_registry == TOVA_MIMEREG_TYPE) {
        value_id = TMIMEToken_FindType(value, value_length);
    } else if (value_registry == TOVA_MIMEREG_ENCODING) {
        const TToken* e = TMIMEToken_FindTransferEncoding(value, value_length);
        value_id = e ? e->fID : -1;
    } else if (value_registry == TOVA_MIMEREG_CHARSET) {
        value_id = TMIMEToken_FindCharset(value, value_length);
    }
    // A known name with a value that is not registered, or for which no registry was given, keeps
    // its id and stores the value as text. When both are known, as with a registered type in
    // Content-Type, two ids are stored and no text.
    if (value_id < 0) return TMIMEParser_NewHeaderIS(p, TOVA_MIMEREG_NAME, id, value, value_length);
    return TMIMEParser_NewHeaderII(p, TOVA_MIMEREG_NAME, id, value_registry, value_id);
}

}  // namespace

// Splits the rest at the first `byte` outside quotes and drops that byte. Cutting a="x;y"; b=1 at
// ';' gives the token a="x;y" and leaves b=1 with the space before it. Both slices keep pointing
// into the input, which Header relies on to work out how far it has read.
tova_bool TMIMEToken_CutUnquoted(tova_slice* cut, uint8_t byte)
{
    tova_slice& rest = cut[TOVA_CUT_REST];
    const char* p = rest.s;
    const int32_t n = rest.len > 0 ? rest.len : 0;
    bool quoted = false;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(p[i]);
        // A backslash inside quotes takes the next character with it, so an escaped quotation mark
        // does not end the quoted part.
        if (quoted && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == byte) {
            cut[TOVA_CUT_TOKEN] = Slice(p, i);
            rest = Slice(p + i + 1, n - i - 1);
            return tova_true;
        }
    }
    // Nothing to cut at: the token takes everything, and the rest is empty but still points at the
    // end of the text.
    cut[TOVA_CUT_TOKEN] = Slice(p, n);
    rest = Slice(p + n, 0);
    return tova_false;
}

// ---- Tokenizer ----------------------------------------------------------------------

namespace {

// What a reading procedure returns: a code, and how many of the bytes passed to it are used up.
// ChangeState turns the pair into the parser's state and the result of the read.
struct Step {
    int32_t code;
    int32_t consumed;
};

using Variant = TMIMETokenizerVariant;

// A failed step uses up nothing. The older reader fails without a message.
Step Fail(const Variant* v, const char* message, int32_t code)
{
    if (!v->fOlderRules) tovaDebugPrintfPeer("%s%s\n", v->fName, message);
    return Step{code, 0};
}

// A header value's or parameter's end: the first `byte` outside quotes, or
// for the older reader the first one at all.
tova_bool CutValue(tova_slice* cut, uint8_t byte, const Variant* v)
{
    return v->fOlderRules ? tova_cut_at_char(cut, char(byte), TOVA_CUT_DROP) : TMIMEToken_CutUnquoted(cut, byte);
}

// Looks for the version header line by line and hands the other lines to the parser's callback.
// The lines passed count as consumed even when more data is needed, so the callback does not see
// them twice.
Step FindVersion(TMIMETokenizerRecord*, TMIMEParserRecord* p, const char* bytes, int32_t length, tova_bool eod, const Variant* v)
{
    int32_t at = 0;
    while (true) {
        const Line line = LineAt(bytes, length, at);
        if (!Usable(line, length, eod, v->fOlderRules)) {
            if (eod) return Fail(v, "_FindVersion(): encount eod. invalid data.", TOVA_E_INVAL);
            return Step{kMore, at};
        }
        const char* text = bytes + line.start;
        tova_slice cut[2] = {Slice(text, line.length), {}};
        // A line that starts with a blank continues the one before and can't be the version
        // header, whatever stands before its colon.
        if (line.length > 0 && !IsBlank(uint8_t(text[0])) && tova_cut_at_char(cut, ':', TOVA_CUT_DROP)) {
            const TToken* t = TMIMEToken_FindHeaderName(cut[TOVA_CUT_TOKEN].s, cut[TOVA_CUT_TOKEN].len);
            if (t && t->fID == TOVA_MIMENAME_MIME_VERSION) {
                const char* vs = cut[TOVA_CUT_REST].s;
                int32_t vn = cut[TOVA_CUT_REST].len;
                tova_ss_strip(&vs, &vn);
                // An accepted version has already moved the parser to the next state. A refused
                // one drops to the callback below, like any other line.
                if (TMIMEParser_NotifyVersion(p, vs, vn)) return Step{kDone, line.End()};
            }
        }
        // The callback ends the search by returning 0; the parser's default returns 1 and so skips
        // the line.
        if (!TMIMEParser_NotMIMEData(p, text, line.length))
            return Fail(v, "_FindVersion(): invalid data.", TOVA_E_INVAL);
        at = line.End();
    }
}

// Skips empty lines up to the first line of a part's headers. A delimiter on the way ends the
// current part instead.
Step FindHeader(TMIMETokenizerRecord* t, TMIMEParserRecord* p, const char* bytes, int32_t length, tova_bool eod, const Variant* v)
{
    int32_t at = 0;
    while (true) {
        const Line line = LineAt(bytes, length, at);
        // At the end of the data a last line without a break is accepted too, so that a delimiter
        // there is still recognised.
        const bool usable =
            Usable(line, length, eod, v->fOlderRules) || (eod && line.length > 0 && line.End() == length);
        if (!usable) return eod ? Step{kConsumed, length} : Step{kMore, at};
        const int32_t kind = DelimiterKind(t->fBoundary, bytes + line.start, line.length);
        if (kind != 0) {
            TMIMEDelimiterInfo info{kind, &t->fBoundary};
            if (!TMIMEParser_EndCurrentPart(p, &info))
                return Fail(v, "_FindHeader(): nomem.", TOVA_E_NOMEM);
            return eod ? Step{kConsumed, length} : Step{kMore, line.End()};
        }
        if (line.length == 0) {
            at = line.End();
            continue;
        }
        if (!TMIMEParser_FoundHeader(p)) return Fail(v, "_FindHeader(): nomem.", TOVA_E_NOMEM);
        // The line that starts the headers is not counted as consumed, because Header has to read
        // it again.
        return Step{kDone, at};
    }
}

Step EndHeaderOrKeep(TMIMEParserRecord* p, const char* bytes, int32_t length, const Line& line, tova_bool eod,
                     const char* message, const Variant* v)
{
    // If the next line continues this header, the state stays as it is, and the next call appends
    // that line. The current line is used up either way.
    if (NextEndsHeader(bytes, length, line.End(), eod) && !TMIMEParser_EndCurrentHeader(p))
        return Fail(v, message, TOVA_E_INVAL);
    return Step{kDone, line.End()};
}

// Reads one line of the header block per call. A line is a new header, a continuation of the last
// one, or the empty line that ends the block. Where parameters follow the value, it stops right
// behind the ';' and leaves them to SubHeader.
Step Header(TMIMETokenizerRecord* t, TMIMEParserRecord* p, const char* bytes, int32_t length, tova_bool eod, const Variant* v)
{
    const Line line = LineAt(bytes, length, 0);
    if (!Usable(line, length, eod, v->fOlderRules))
        return eod ? Fail(v, "_Header(): invalid data.", TOVA_E_INVAL) : Step{kMore, 0};
    const char* text = bytes + line.start;
    if (line.length == 0) {
        // The parser gets the address of the tokenizer's boundary, so a multipart can replace it
        // before its body is searched for delimiters.
        if (!TMIMEParser_EndHeader(p, &t->fBoundary))
            return Fail(v, "_Header(): nomem.", TOVA_E_NOMEM);
        return Step{kHeaderEnd, line.End()};
    }
    tova_slice cut[2] = {Slice(text, line.length), {}};
    bool params = false;
    if (IsBlank(uint8_t(text[0]))) {
        tova_ss_skip_white(&cut[TOVA_CUT_REST].s, &cut[TOVA_CUT_REST].len);
        // These readers append the continuation whole. Otherwise it is cut at an unquoted ';', and
        // parameters can begin on a continuation line as well.
        if (v->fWholeXValues || v->fOlderRules)
            cut[TOVA_CUT_TOKEN] = cut[TOVA_CUT_REST];
        else
            params = TMIMEToken_CutUnquoted(cut, ';');
        if (!TMIMEParser_AppendHeaderValue(p, cut[TOVA_CUT_TOKEN].s, cut[TOVA_CUT_TOKEN].len))
            return Fail(v, "_Header(): nomem.", TOVA_E_NOMEM);
    } else {
        // A line without a colon is no header and is skipped, without an error.
        if (!tova_cut_at_char(cut, ':', TOVA_CUT_DROP)) return Step{kDone, line.End()};
        const tova_slice name = cut[TOVA_CUT_TOKEN];
        // Setting bit 0x20 makes an upper-case X equal to x, so both "X-" and "x-" match.
        if (v->fWholeXValues && name.len >= 2 && (name.s[0] | 0x20) == 'x' && name.s[1] == '-') {
            // The operator's own headers: no parameters, one space dropped, nothing trimmed.
            tova_slice value = cut[TOVA_CUT_REST];
            if (value.len > 0 && value.s[0] == ' ') {
                ++value.s;
                --value.len;
            }
            if (!AddHeader(p, name.s, name.len, value.s, value.len, -1, 0))
                return Fail(v, "_Header(): nomem.", TOVA_E_NOMEM);
            return EndHeaderOrKeep(p, bytes, length, line, eod, "_Header(): invalid data.", v);
        }
        tova_ss_skip_white(&cut[TOVA_CUT_REST].s, &cut[TOVA_CUT_REST].len);
        params = CutValue(cut, ';', v);
        const char* value = cut[TOVA_CUT_TOKEN].s;
        int32_t value_length = cut[TOVA_CUT_TOKEN].len;
        tova_ss_strip(&value, &value_length);
        const TToken* token = TMIMEToken_FindHeaderName(name.s, name.len);
        const int32_t id = token ? token->fID : -1;
        // Two headers have a registry for their values; in the others the value stays text.
        const int32_t registry = id == TOVA_MIMENAME_CONTENT_TYPE                ? TOVA_MIMEREG_TYPE
                                 : id == TOVA_MIMENAME_CONTENT_TRANSFER_ENCODING ? TOVA_MIMEREG_ENCODING
                                                                                 : -1;
        if (!AddHeader(p, name.s, name.len, value, value_length, registry, 0)) return Fail(v, "_Header(): nomem.", TOVA_E_NOMEM);
    }
    if (params) {
        // The state has to change before SubHeader runs, because NewHeader then attaches what it
        // gets to the current header as parameters.
        p->fState = TOVA_MIMEParser_STATE_HEADER_SUB;
        t->fParamsMidLine = tova_true;
        t->fValueContinues = tova_false;
        // The rest still points into `bytes`, so the difference is the count used. For
        // "Content-Type: text/plain; charset=utf-8" it is 25, and SubHeader starts at the space
        // before charset.
        return Step{kParams, int32_t(cut[TOVA_CUT_REST].s - bytes)};
    }
    return EndHeaderOrKeep(p, bytes, length, line, eod, "_Header(): invalid data.", v);
}

// One parameter piece "name=value" added to the current header: 1 added, 0
// skipped (no '=' or no name), -1 out of memory. *out_open: the value lost
// exactly one quotation mark to the trimming (an opening one not closed).
int32_t AddParam(TMIMEParserRecord* p, tova_slice text, bool* out_open)
{
    tova_slice piece[2] = {text, {}};
    // A piece without '=' is skipped. That covers the empty piece between two semicolons as well.
    if (!tova_cut_at_char(piece, '=', TOVA_CUT_DROP)) return 0;
    const char* name = piece[TOVA_CUT_TOKEN].s;
    int32_t name_length = piece[TOVA_CUT_TOKEN].len;
    const char* value = piece[TOVA_CUT_REST].s;
    int32_t value_length = piece[TOVA_CUT_REST].len;
    tova_ss_strip(&name, &name_length);
    tova_ss_strip(&value, &value_length);
    const int32_t quoted_length = value_length;
    // Blanks are stripped first so that the quotation marks lie at the ends. A value "abc" in both
    // marks loses 2 and is closed; with just the opening mark it loses 1 and is reported as open.
    tova_ss_strip_quotes(&value, &value_length);
    if (name_length <= 0) return 0;
    *out_open = quoted_length - value_length == 1;
    const TToken* token = TMIMEToken_FindHeaderName(name, name_length);
    const int32_t id = token ? token->fID : -1;
    const int32_t registry = id == TOVA_MIMENAME_CHARSET ? TOVA_MIMEREG_CHARSET
                             : id == TOVA_MIMENAME_TYPE  ? TOVA_MIMEREG_TYPE
                                                         : -1;
    return AddHeader(p, name, name_length, value, value_length, registry, 1) ? 1 : -1;
}

// Reads the parameters on one line, either the rest of the line Header stopped in or a whole
// continuation line. It stays in its state until the next line shows that the header is over.
Step SubHeader(TMIMETokenizerRecord* t, TMIMEParserRecord* p, const char* bytes, int32_t length, tova_bool eod,
               const Variant* v)
{
    const Line line = LineAt(bytes, length, 0);
    if (!Usable(line, length, eod, v->fOlderRules))
        return eod ? Fail(v, "_SubHeader(): invalid data.", TOVA_E_INVAL) : Step{kMore, 0};
    const bool midLine = t->fParamsMidLine != 0;
    // The flag holds for a single usable line, so it is cleared as soon as it has been read; the
    // next call starts at the beginning of a line.
    t->fParamsMidLine = tova_false;
    // Nothing is left on the line and the next one starts a header, as after "text/plain;" with
    // the line ending there. The break is used up and the header closed.
    if (line.length == 0 && line.End() < length && IsAlnum(uint8_t(bytes[line.End()])) && !t->fValueContinues) {
        if (!TMIMEParser_EndCurrentHeader(p)) return Fail(v, "_SubHeader(): invalid data.", TOVA_E_INVAL);
        return Step{kDone, line.End()};
    }
    if (v->fOlderRules && !midLine) {
        // A whole line: the header's end was not known when the line before
        // it ended (with the data, or inside a quoted value). A new header or
        // the empty line closing the block ends this header, an open quoted
        // value too: it would otherwise take in the next header or the rest
        // of the message.
        if (line.length == 0 || IsAlnum(uint8_t(bytes[0]))) {
            t->fValueContinues = tova_false;
            if (!TMIMEParser_EndCurrentHeader(p)) return Fail(v, "_SubHeader(): invalid data.", TOVA_E_INVAL);
            // Nothing is consumed: Header must see this line itself, as a new header or as the end
            // of the block.
            return Step{kDone, 0};
        }
    }
    tova_slice cut[2] = {Slice(bytes + line.start, line.length), {}};
    bool open = false;
    if (t->fValueContinues) {
        // The rest of an open quoted value, up to the next ';'.
        const bool more = tova_cut_at_char(cut, ';', TOVA_CUT_DROP) != 0;
        const char* text = cut[TOVA_CUT_TOKEN].s;
        int32_t text_length = cut[TOVA_CUT_TOKEN].len;
        tova_ss_strip(&text, &text_length);
        const int32_t quoted_length = text_length;
        tova_ss_strip_quotes(&text, &text_length);
        if (!TMIMEParser_AppendHeaderValue(p, text, text_length))
            return Fail(v, "_SubHeader(): nomem.", TOVA_E_NOMEM);
        // Still open if the text lost no quotation mark and no ';' ended it. A piece def" loses
        // one mark and closes the value.
        open = quoted_length == text_length && !more;
    }
    // One parameter per turn. A skipped piece leaves `open` as it was; an added one sets it anew,
    // so the last parameter on the line decides.
    while (cut[TOVA_CUT_REST].len > 0) {
        CutValue(cut, ';', v);
        bool quoteOpen = false;
        const int32_t added = AddParam(p, cut[TOVA_CUT_TOKEN], &quoteOpen);
        if (added < 0) return Fail(v, "_SubHeader(): failed new header. nomem.", TOVA_E_NOMEM);
        // Only under the older rules can a value stay open at the end of a line, to be continued
        // by the next one.
        if (added > 0) open = v->fOlderRules && quoteOpen;
    }
    t->fValueContinues = open ? tova_true : tova_false;
    // An open value takes the next line in, whatever that line begins with, so the test for the
    // header's end is passed over.
    if (open) return Step{kParams, line.End()};
    if (NextEndsHeader(bytes, length, line.End(), eod)) {
        if (!TMIMEParser_EndCurrentHeader(p)) return Fail(v, "_SubHeader(): invalid data.", TOVA_E_INVAL);
        return Step{kDone, line.End()};
    }
    return Step{kParams, line.End()};
}

// Passes body text on up to a delimiter line. The break before a delimiter belongs to the
// delimiter, so it is held back until the next line is known. With boundary "b", the input "abc",
// CR LF, "--b", CR LF appends the 3 bytes of "abc" and consumes 10.
Step Body(TMIMETokenizerRecord* t, TMIMEParserRecord* p, const char* bytes, int32_t length, tova_bool eod, const Variant* v)
{
    int32_t at = 0;
    int32_t kept = 0;  // the body text ends here: the break before the line at `at` is held back
    while (true) {
        const Line line = LineAt(bytes, length, at);
        const bool last = line.breakLength == 0;
        if (last && line.length == 0 && eod) {
            // Nothing after the last break: the body is whole.
            kept = length;
        }
        const bool usable = Usable(line, length, eod, v->fOlderRules) || (eod && last && line.length > 0);
        if (!usable) {
            // The text so far is delivered and the held-back break is not consumed. It comes back
            // as the first bytes of the next call, which reads it as an empty line and decides
            // then. With nothing kept, nothing is consumed and more data is needed.
            if (kept > 0 && TMIMEParser_AppendBody(p, bytes, kept) < 0)
                return Fail(v, "_Body(): failed appending body.", TOVA_E_NOMEM);
            if (eod && kept == length) return Step{kMore, length};
            return Step{kMore, kept};
        }
        const int32_t kind = DelimiterKind(t->fBoundary, bytes + line.start, line.length);
        if (kind != 0) {
            if (kept > 0 && TMIMEParser_AppendBody(p, bytes, kept) < 0)
                return Fail(v, "_Body(): failed appending body.", TOVA_E_NOMEM);
            // The text before the delimiter has to be appended first, because ending the part
            // changes the current part and perhaps the boundary.
            TMIMEDelimiterInfo info{kind, &t->fBoundary};
            if (!TMIMEParser_EndCurrentPart(p, &info))
                return Fail(v, "_Body(): failed ending current part.", TOVA_E_NOMEM);
            return Step{kDone, line.End()};
        }
        if (last && v->fUnbrokenEnd) {
            // The last line ends with the data: it is the body's last.
            if (TMIMEParser_AppendBody(p, bytes, length) < 0)
                return Fail(v, "_Body(): failed appending body.", TOVA_E_NOMEM);
            return Step{kMore, length};
        }
        if (last) return Fail(v, "_Body(): no line break at the end of data.", TOVA_E_INVAL);
        kept = line.start + line.length;
        at = line.End();
        // The data ends with this break, so no delimiter can follow and the break belongs to the
        // body. The next turn finds an empty last line and appends the lot.
        if (eod && at == length) kept = length;
    }
}

// Returns the bytes used, 0 or more, or a negative error. The caller tells the two apart by the
// sign.
int32_t ChangeState(TMIMEParserRecord* p, Step step, int32_t result, const Variant* v)
{
    switch (step.code) {
    case kDone:
    case kConsumed:
    case kHeaderEnd:
    case kParams:
    case kMore:
        // Progress looks at this flag at the end of the data, where an unmet request for more
        // means that the input broke off.
        p->fNeedMore = step.code == kMore ? tova_true : tova_false;
        return result + step.consumed;
    case TOVA_E_NOMEM:
    case TOVA_E_INVAL:
        // A procedure that failed may have told why: its code is kept.
        p->fState = TOVA_MIMEParser_STATE_ERROR;
        // The first error wins. AppendContent, for one, sets TOVA_E_INVAL for bytes it can't
        // decode, and Body then reports TOVA_E_NOMEM, which must not cover it.
        if (p->fError == 0) p->fError = step.code;
        return p->fError;
    default:
        if (!v->fOlderRules) tovaDebugPrintfPeer("%s_ChangeState : unsupported input %d\n", v->fName, int(step.code));
        return result;
    }
}

}  // namespace

// Runs the procedure of the current state once on the bytes given. A state without a procedure,
// such as ready, finished or error, consumes nothing and returns 0.
int32_t TMIMETokenizer_ReadVariant(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                                   tova_bool end_of_data, const TMIMETokenizerVariant* v)
{
    TMIMEParserRecord* p = self->fParserPtr;
    using Handler = Step (*)(TMIMETokenizerRecord*, TMIMEParserRecord*, const char*, int32_t, tova_bool, const Variant*);
    Handler handler = nullptr;
    switch (state) {
    case TOVA_MIMEParser_STATE_FINDVERSION: handler = FindVersion; break;
    case TOVA_MIMEParser_STATE_FINDHEADER: handler = FindHeader; break;
    case TOVA_MIMEParser_STATE_HEADER: handler = Header; break;
    case TOVA_MIMEParser_STATE_HEADER_SUB: handler = SubHeader; break;
    case TOVA_MIMEParser_STATE_BODY: handler = Body; break;
    case TOVA_MIMEParser_STATE_UNREADY:
        if (!v->fOlderRules)
            tovaDebugPrintfPeer("%s_Read : current state was %d(TOVA_MIMEParser_STATE_UNREADY)\n", v->fName, int(state));
        return 0;
    case TOVA_MIMEParser_STATE_READY:
        if (!v->fOlderRules)
            tovaDebugPrintfPeer("%s_Read : current state was %d(TOVA_MIMEParser_STATE_READY)\n", v->fName, int(state));
        return 0;
    case TOVA_MIMEParser_STATE_FINISHED:
        if (!v->fOlderRules)
            tovaDebugPrintfPeer("%s_Read : current state was %d(TOVA_MIMEParser_STATE_FINISHED)\n", v->fName, int(state));
        return 0;
    case TOVA_MIMEParser_STATE_ERROR:
        if (!v->fOlderRules)
            tovaDebugPrintfPeer("%s_Read : current state was %d(TOVA_MIMEParser_STATE_ERROR)\n", v->fName, int(state));
        return 0;
    default:
        if (!v->fOlderRules) tovaDebugPrintfPeer("%s_Read : unsupported state... %d\n", v->fName, int(state));
        return 0;
    }
    return ChangeState(p, handler(self, p, bytes, length, end_of_data, v), 0, v);
}

int32_t iTNmlMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                                tova_bool end_of_data)
{
    static constexpr TMIMETokenizerVariant kStandard = {"iTNmlMIMETokenizer", tova_false, tova_false};
    return TMIMETokenizer_ReadVariant(self, state, bytes, length, end_of_data, &kStandard);
}

namespace {

void TokenizerFinalize(TMIMETokenizerRecord* self)
{
    // The parser writes this boundary through the pointer it gets from the tokenizer, but the
    // handle belongs to the tokenizer and is freed here.
    if (self->fBoundary) tova_std_vhandle_free(self->fBoundary);
    self->fBoundary = tova_vhandle_nil;
}

}  // namespace

const TMIMETokenizerClass iTNmlMIMETokenizer = {
    int32_t(sizeof(TMIMETokenizerRecord)), nullptr, TokenizerFinalize, iTNmlMIMETokenizer_Read,
};

// ---- Maker --------------------------------------------------------------------------

namespace {

bool Decoding(TMIMEMakerRecord* self) { return (self->fParserPtr->fOptions & TOVA_MIMEParser_OPTION_DECODE) != 0; }
bool Referencing(TMIMEMakerRecord* self)
{
    return (self->fParserPtr->fOptions & TOVA_MIMEParser_OPTION_REFERENCE) != 0;
}
TMIMEData DataOf(TMIMEMakerRecord* self) { return self->fParserPtr->fData; }

// A new part goes behind its parent's existing children, so the parts keep the order of the input.
tova_pix MakerNewChildPart(TMIMEMakerRecord* self, tova_pix parent)
{
    const tova_pix part = TMIMETree_NewPart(self->fTree);
    if (part) TTree_ChainChildBefore(&self->fTree->fTree, parent, tova_pix_nil, part);
    return part;
}

// Headers and parameters use the same record and differ in their parent: a header hangs under the
// part's header list, a parameter under its header.
tova_pix NewHeaderUnder(TMIMEMakerRecord* self, tova_pix parent)
{
    const tova_pix h = TTree_AddZeroNode(&self->fTree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (h) TTree_ChainChildBefore(&self->fTree->fTree, parent, tova_pix_nil, h);
    return h;
}

tova_pix MakerNewHeader(TMIMEMakerRecord* self, tova_pix part)
{
    return NewHeaderUnder(self, TMIMETree_PartHeaderList(self->fTree, part));
}

tova_pix MakerNewParam(TMIMEMakerRecord* self, tova_pix header) { return NewHeaderUnder(self, header); }

// Creates an empty body for the part and replaces one that is there. The content comes later
// through AppendContent, which reads from the record how far it has got.
tova_pix iTNmlMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t encoding)
{
    if (encoding < 0 || encoding > TOVA_MIMECODING_BASE64) {
        if (!(self && MIMEData_IsOlderReader(self->fTree)))
            tovaDebugPrintfPeer("iTNmlMIMEMaker_NewBody : Unsupported codec %d\n", int(encoding));
        return tova_pix_nil;
    }
    const tova_pix body = TMIMETree_NewBody(self->fTree);
    if (!body) return tova_pix_nil;
    const bool decoding = Decoding(self);
    TMIMEBody rec{};
    // A body that is decoded while it is read is recorded as 8-bit, because that is what the
    // digest will hold.
    const int32_t stored =
        decoding && (encoding == TOVA_MIMECODING_QP || encoding == TOVA_MIMECODING_BASE64) ? TOVA_MIMECODING_8BIT
                                                                                         : encoding;
    // Character set in the low 8 bits, coding from bit 8 up: set 3 with coding 4 gives 0x0403. An
    // unknown set of -1 becomes 0xFF and does not run into the coding.
    rec.fCoding = (uint32_t(charset) & 0xFFu) | (uint32_t(stored) << 8);
    // The body refers to the source only when its bytes are used unchanged. AppendContent chooses
    // its way by the same two options, and the two must agree.
    TMIMEFragment_Set(&rec.fBody, decoding || !Referencing(self) ? TOVA_MIMEFRAG_DIGEST : TOVA_MIMEFRAG_SOURCE,
                      DataOf(self).fId, 0, tova_true);
    // Marks that no content has come yet; the first chunk sets the offset.
    rec.fBody.fOffset = -1;
    TMIMETree_Write(self->fTree, body, rec);
    const tova_pix old = TMIMETree_PartBody(self->fTree, part);
    if (old) {
        TMIMEBody o = TMIMETree_Read<TMIMEBody>(self->fTree, old);
        // The old record's fragment is finalized before its node is removed, since the record
        // can't be reached afterwards.
        TMIMEFragment_Finalize(&o.fBody);
        TTree_Remove(&self->fTree->fTree, old);
    }
    TMIMETree_SetBody(self->fTree, part, body);
    return body;
}

// The value of a whole encoded word decoded into the digest: its offset and
// length, or -1 when the text is no word (or memory ran out: *out_failed).
int32_t StoreWord(TMIMEData data, const char* text, int32_t length, int32_t* out_length, int32_t* out_charset,
                  bool* out_failed)
{
    *out_failed = false;
    // The first pass has no output and gives the decoded length. Zero or less means that the text
    // is no encoded word, which is not a failure.
    const int32_t n = TMIMEWord_Decode(text, length, nullptr, 0, out_charset);
    if (n <= 0) return -1;
    int32_t offset = -1;
    char* p = TMIMEData_ExtendDigest(data, 1, n, &offset);
    if (p == nullptr) {
        *out_failed = true;
        return -1;
    }
    TMIMEWord_Decode(text, length, p, n, out_charset);
    // Extending the digest leaves it locked for writing, so it is unlocked after the second pass.
    TMIMEData_UnlockDigest(data, 1);
    *out_length = n;
    return offset;
}

// The digest's current end, which is also where an empty value is placed.
int32_t DigestUsed(TMIMEData data)
{
    int32_t used = 0;
    if (TMIMEData_LockDigest(data, 0, &used)) TMIMEData_UnlockDigest(data, 0);
    return used;
}

// Stores the name (0) or the value (1) of a header. In reference mode a name points into the
// source; a value is copied to the digest in both modes, where continuation lines can still extend
// it.
tova_bool iTNmlMIMEMaker_SetHeaderSrc(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                                      int32_t length)
{
    const TMIMEData data = DataOf(self);
    TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, header);
    TMIMEFragment* f = TMIMEHeader_Fragment(&rec, which);
    if (f == nullptr) return tova_false;
    if (which == 0 && Referencing(self)) {
        int32_t whole = 0;
        const char* src = TMIMEData_RefSrc(data, 0, &whole, nullptr);
        // A name that is to be referenced must lie wholly inside the source, or its offset would
        // have no meaning.
        if (src == nullptr || text < src || text + length > src + whole) return tova_false;
        TMIMEFragment_Reset(f, TOVA_MIMEFRAG_SOURCE, data.fId, length, tova_true);
        f->fOffset = int32_t(text - src);
    } else {
        int32_t offset = -1, n = length, charset = -1;
        bool failed = false;
        if (which == 1) offset = StoreWord(data, text, length, &n, &charset, &failed);
        if (failed) return tova_false;
        // The value was no encoded word, or this is a name: the text is stored as it came, without
        // a character set.
        if (offset < 0) {
            n = length;
            charset = -1;
            // Empty text gets the end of the digest as its offset, so a value can start empty and
            // grow by continuation lines.
            offset = length > 0 ? TMIMEData_AppendDigest(data, text, length) : DigestUsed(data);
            if (offset < 0) return tova_false;
        }
        TMIMEFragment_Reset(f, TOVA_MIMEFRAG_DIGEST, data.fId, n, tova_true);
        f->fOffset = offset;
        // The character set of the decoded word, or -1 for plain text. MakerAppendHeaderValue
        // compares the next word's set with it.
        if (which == 1) rec.fTag = charset;
    }
    // The fragment belongs to a local copy of the record, so the change takes effect with this
    // write.
    TMIMETree_Write(self->fTree, header, rec);
    return tova_true;
}

tova_bool iTNmlMIMEMaker_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which,
                                            int32_t registry, int32_t index)
{
    if (which != 0 && which != 1) {
        if (!(self && MIMEData_IsOlderReader(self->fTree)))
            tovaDebugPrintfPeer("iTNmlMIMEMaker_SetHeaderSrcSpecID : no such src-type %d\n", int(which));
        return tova_false;
    }
    TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, header);
    // A registered name or value is kept as registry and index and takes no space in the digest.
    TMIMEFragment_Reset(which == 0 ? &rec.fName : &rec.fValue, TOVA_MIMEFRAG_TOKEN,
                        TMIMEFragment_TokenData(registry, index), 0, tova_true);
    rec.fTag = -1;
    TMIMETree_Write(self->fTree, header, rec);
    return tova_true;
}

// Lengthens a header's value by a continuation line and returns the number of bytes added, or -1.
int32_t MakerAppendHeaderValue(TMIMEMakerRecord* self, tova_pix header, const char* text, int32_t length)
{
    const TMIMEData data = DataOf(self);
    TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(self->fTree, header);
    const int32_t used = DigestUsed(data);
    const int32_t value_length = TMIMEFragment_Length(&rec.fValue);
    // The digest grows at its end, so the value must be the last thing in it: one at offset 10
    // with length 5 needs 15 bytes in use. A value stored as a token can't be extended and gives
    // -1.
    if (TMIMEFragment_Type(&rec.fValue) != TOVA_MIMEFRAG_DIGEST || rec.fValue.fOffset + value_length != used)
        return -1;
    int32_t n = 0, charset = -1;
    bool failed = false;
    int32_t added = 0;
    const int32_t at = StoreWord(data, text, length, &n, &charset, &failed);
    if (failed) return -1;
    // A word of the same character set joins the value directly, because the blank between two
    // encoded words is not part of the text.
    if (at >= 0 && charset == rec.fTag) {
        added = n;
    } else {
        if (at >= 0) return -1;  // a word of another set cannot join this value
        if (used > 0) {
            // Plain text is joined with one space in place of the line break and indent: "a b"
            // continued by "c" becomes "a b c", with 2 bytes added.
            if (TMIMEData_AppendDigest(data, " ", 1) < 0) return -1;
            ++added;
        }
        if (length > 0) {
            if (TMIMEData_AppendDigest(data, text, length) < 0) return -1;
            added += length;
        }
    }
    TMIMEFragment_Set(&rec.fValue, TOVA_MIMEFRAG_DIGEST, data.fId, value_length + added, tova_true);
    TMIMETree_Write(self->fTree, header, rec);
    return added;
}

// Adds a chunk to the body, either by lengthening the range it covers in the source or by putting
// bytes, decoded if asked for, into the digest. The first way returns the whole length so far, the
// second the bytes added; callers can rely just on a negative value meaning failure.
int32_t iTNmlMIMEMaker_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* bytes, int32_t length,
                                     int32_t encoding)
{
    const TMIMEData data = DataOf(self);
    TMIMEBody rec = TMIMETree_Read<TMIMEBody>(self->fTree, body);
    const int32_t had = TMIMEFragment_Length(&rec.fBody);
    if (!Decoding(self) && Referencing(self)) {
        int32_t whole = 0;
        const char* src = TMIMEData_RefSrc(data, 0, &whole, nullptr);
        if (src == nullptr || bytes < src || bytes + length > src + whole) return -1;
        const int32_t at = int32_t(bytes - src);
        // The first chunk sets the start. A body at 100 with 50 bytes needs its next chunk at 150,
        // which holds because the tokenizer passes a held-back break along with the text that
        // follows it.
        if (rec.fBody.fOffset < 0) rec.fBody.fOffset = at;
        else if (rec.fBody.fOffset + had != at) return -1;  // chunks must follow each other
        TMIMEFragment_Set(&rec.fBody, TOVA_MIMEFRAG_SOURCE, data.fId, at + length - rec.fBody.fOffset, tova_true);
        TMIMETree_Write(self->fTree, body, rec);
        return TMIMEFragment_Length(&rec.fBody);
    }
    const bool decode = Decoding(self) && (encoding == TOVA_MIMECODING_QP || encoding == TOVA_MIMECODING_BASE64);
    if (decode && encoding == TOVA_MIMECODING_QP) {
        // The last chunk ended in a soft break, and its line break opens this one. Both are
        // dropped: "foo=" followed by CR LF "bar" gives "foobar".
        if ((rec.fCoding & kSoftBreakPending) != 0 && length > 0 && (bytes[0] == '\r' || bytes[0] == '\n')) {
            const int32_t skip = bytes[0] == '\r' && length > 1 && bytes[1] == '\n' ? 2 : 1;
            bytes += skip;
            length -= skip;
        }
        rec.fCoding &= ~kSoftBreakPending;
        if (length > 0 && bytes[length - 1] == '=') {
            rec.fCoding |= kSoftBreakPending;
            --length;
        }
        // Written at once, because a chunk that was just "=" has length 0 now and leaves through
        // the return below; the mark would be lost.
        TMIMETree_Write(self->fTree, body, rec);
    }
    // A chunk is whole lines without the last break: an "=" with one byte or
    // none after it at its end is a cut escape before that break (the soft
    // break's "=" is gone already), text to every reader.
    int32_t tail = 0;
    if (decode && encoding == TOVA_MIMECODING_QP) {
        if (length >= 1 && bytes[length - 1] == '=') tail = 1;
        else if (length >= 2 && bytes[length - 2] == '=') tail = 2;
    }
    int32_t size = length;
    if (decode) {
        const int32_t coded = length - tail;
        // The cut escape is kept out of the decoder and counted as it is. For "ab=4" the tail is
        // 2: "ab" is decoded, "=4" is copied, and the size is 4.
        size = coded <= 0                         ? 0
               : encoding == TOVA_MIMECODING_QP ? TMIMEQP_Decode(bytes, coded, nullptr, 0)
                                                : tova_base64_decode(bytes, coded, nullptr, 0, "\r\n", nullptr);
        if (size >= 0) size += tail;
    }
    // Set here so that the failure is reported as bad data; Fails would otherwise enter
    // TOVA_E_NOMEM.
    if (size < 0) self->fParserPtr->fError = TOVA_E_INVAL;
    // An empty chunk adds nothing and is no error, and a negative size goes back to the caller.
    if (size < 1) return size;
    int32_t offset = -1;
    char* p = TMIMEData_ExtendDigest(data, 1, size, &offset);
    if (p == nullptr) return -1;
    if (!decode) {
        tova_mem_copy(p, bytes, size);
    } else if (encoding == TOVA_MIMECODING_QP) {
        if (size > tail) TMIMEQP_Decode(bytes, length - tail, p, size - tail);
        if (tail > 0) tova_mem_copy(p + size - tail, bytes + length - tail, tail);
    } else {
        tova_base64_decode(bytes, length, p, size, "\r\n", nullptr);
    }
    TMIMEData_UnlockDigest(data, 1);
    rec = TMIMETree_Read<TMIMEBody>(self->fTree, body);
    // The offset is set by the first chunk and kept, while the length below grows with each chunk.
    if (rec.fBody.fOffset < 0) rec.fBody.fOffset = offset;
    TMIMEFragment_Set(&rec.fBody, TOVA_MIMEFRAG_DIGEST, data.fId, TMIMEFragment_Length(&rec.fBody) + size, tova_true);
    TMIMETree_Write(self->fTree, body, rec);
    return size;
}

}  // namespace

const TMIMEMakerClass iTNmlMIMEMaker = {
    int32_t(sizeof(TMIMEMakerRecord)), nullptr, nullptr, MakerNewChildPart, MakerNewHeader, MakerNewParam,
    iTNmlMIMEMaker_NewBody, iTNmlMIMEMaker_SetHeaderSrc, iTNmlMIMEMaker_SetHeaderSrcSpecID, MakerAppendHeaderValue,
    iTNmlMIMEMaker_AppendContent,
};

// ---- Parser -------------------------------------------------------------------------

namespace {

// Returns true when the step did not succeed, and puts the parser in the error state. An error
// code already set is kept; without one, lack of memory is assumed.
bool Fails(TMIMEParserRecord* self, bool ok)
{
    if (ok) return false;
    if (!MIMEData_IsOlderReader(self->fTree))
        tovaDebugPrintfPeer("iTNmlMIMEParser : a procedure failed in state %d\n", int(self->fState));
    self->fState = TOVA_MIMEParser_STATE_ERROR;
    if (self->fError == 0) self->fError = TOVA_E_NOMEM;
    return true;
}

tova_bool ParserInitialize(TMIMEParserRecord* self, MIMEData* tree)
{
    return iTNmlMIMEParser_InitializeWith(self, tree, &iTNmlMIMEMaker, &iTNmlMIMETokenizer);
}

void ParserFinalize(TMIMEParserRecord* self)
{
    TMIMEData_Delete(self->fData);
    TMIMEMaker_Delete(self->fMaker);
    TMIMETokenizer_Delete(self->fTokenizer);
    TMIMEBuffer_Finalize(&self->fBuffer);
    self->fData = tova_handle_nil;
    self->fMaker = tova_handle_nil;
    self->fTokenizer = tova_handle_nil;
}

// Without a callback the lines before the version header are skipped.
int32_t NotMIMEData(TMIMEParserRecord* self, const char* line, int32_t length)
{
    return self->fNotMIME ? self->fNotMIME(self->fNotMIMEUser, line, length) : 1;
}

int32_t NotifyVersion(TMIMEParserRecord* self, const char* value, int32_t length)
{
    // A value longer than 3 is refused first, so the comparison does not read past the end of
    // "1.0".
    if (length > 3 || tova_mem_compare(value, "1.0", length) != 0) return 0;
    self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
    return 1;
}

// Opens a part under the current one, which is the root at the start and a multipart later. The
// header is cleared so that a stray continuation line can't extend a header of the part before.
int32_t FoundHeader(TMIMEParserRecord* self)
{
    const tova_pix part = TMIMEMaker_NewChildPart(self->fMakerPtr, self->fPart);
    if (Fails(self, part != tova_pix_nil)) return 0;
    self->fPart = part;
    self->fHeader = tova_pix_nil;
    self->fState = TOVA_MIMEParser_STATE_HEADER;
    return 1;
}

// The node that receives a new header or parameter, nil in another state.
tova_pix iTNmlMIMEParser_NewHeader(TMIMEParserRecord* self)
{
    tova_pix h = tova_pix_nil;
    if (self->fState == TOVA_MIMEParser_STATE_HEADER) {
        h = TMIMEMaker_NewHeader(self->fMakerPtr, self->fPart);
        // The header is remembered for its continuation lines and parameters. A new parameter
        // leaves it alone, so the next one goes under the same header.
        if (h) self->fHeader = h;
    } else if (self->fState == TOVA_MIMEParser_STATE_HEADER_SUB && self->fHeader) {
        h = TMIMEMaker_NewParam(self->fMakerPtr, self->fHeader);
    } else {
        if (!MIMEData_IsOlderReader(self->fTree))
            tovaDebugPrintfPeer("iTNmlMIMEParser_NewHeader : illegal state %d\n", int(self->fState));
        return tova_pix_nil;
    }
    Fails(self, h != tova_pix_nil);
    return h;
}

// The name is stored before the value so that the value ends up last in the digest, where
// AppendHeaderValue can extend it.
int32_t NewHeaderSS(TMIMEParserRecord* self, const char* name, int32_t name_length, const char* value,
                    int32_t value_length)
{
    const tova_pix h = iTNmlMIMEParser_NewHeader(self);
    if (!h) return 0;
    TMIMEMakerRecord* m = self->fMakerPtr;
    const bool ok = m->fClass->fSetHeaderSrc(m, h, 0, name, name_length) &&
                    m->fClass->fSetHeaderSrc(m, h, 1, value, value_length);
    return Fails(self, ok) ? 0 : 1;
}

int32_t NewHeaderIS(TMIMEParserRecord* self, int32_t registry, int32_t index, const char* value,
                    int32_t value_length)
{
    const tova_pix h = iTNmlMIMEParser_NewHeader(self);
    if (!h) return 0;
    TMIMEMakerRecord* m = self->fMakerPtr;
    const bool ok = m->fClass->fSetHeaderSrcSpecID(m, h, 0, registry, index) &&
                    m->fClass->fSetHeaderSrc(m, h, 1, value, value_length);
    return Fails(self, ok) ? 0 : 1;
}

// Neither side takes space in the digest, so a value stored here can't be extended by a
// continuation line.
int32_t NewHeaderII(TMIMEParserRecord* self, int32_t registry, int32_t index, int32_t value_registry,
                    int32_t value_index)
{
    const tova_pix h = iTNmlMIMEParser_NewHeader(self);
    if (!h) return 0;
    TMIMEMakerRecord* m = self->fMakerPtr;
    const bool ok = m->fClass->fSetHeaderSrcSpecID(m, h, 0, registry, index) &&
                    m->fClass->fSetHeaderSrcSpecID(m, h, 1, value_registry, value_index);
    return Fails(self, ok) ? 0 : 1;
}

int32_t AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length)
{
    tova_pix target = self->fHeader;
    // Among parameters, the last one added is the one that continues.
    if (target && self->fState == TOVA_MIMEParser_STATE_HEADER_SUB)
        target = TTree_LastChild(&self->fTree->fTree, target);
    if (!target) return 1;  // a continuation before any header adds nothing
    return Fails(self, TMIMEMaker_AppendHeaderValue(self->fMakerPtr, target, text, length) >= 0) ? 0 : 1;
}

int32_t EndCurrentHeader(TMIMEParserRecord* self)
{
    // The current header is kept, because it is the one a continuation line would extend.
    self->fState = TOVA_MIMEParser_STATE_HEADER;
    return 1;
}

// Returns a string the caller owns, or nil when the part has no boundary or an empty one. Both
// callers treat nil as a failure.
TString CopyBoundary(MIMEData* tree, tova_pix part)
{
    int32_t n = 0;
    const char* b = TMIMETree_RefBoundary(tree, part, 0, &n);
    if (b == nullptr) return tova_vhandle_nil;
    const TString s = n > 0 ? String_NewSS(b, n) : tova_vhandle_nil;
    TMIMETree_UnrefBoundary(tree, part, 0);
    return s;
}

// Takes over `boundary` and frees the one it replaces; nil clears the slot.
void SetBoundary(TString* slot, TString boundary)
{
    if (*slot) tova_std_vhandle_free(*slot);
    *slot = boundary;
}

// Works out from the finished headers how the body is to be read. For a multipart it also gives
// the tokenizer the new boundary, which has to be in place before the first body line is looked
// at.
int32_t EndHeader(TMIMEParserRecord* self, TString* boundary)
{
    const int16_t type = TMIMETree_PartContentType(self->fTree, self->fPart);
    if (type >= 0) self->fContentType = type;
    self->fCharset = TMIMETree_PartCharset(self->fTree, self->fPart);
    const int16_t encoding = TMIMETree_PartTransferEncoding(self->fTree, self->fPart);
    // A part that names no coding is read as 7-bit.
    self->fEncoding = encoding < 0 ? int16_t(TOVA_MIMECODING_7BIT) : encoding;
    // The hook runs when type, character set and coding are filled in, and before the test for a
    // multipart.
    if (self->fClass->fEndHeaderHook) self->fClass->fEndHeaderHook(self);
    if (TMIMEParser_IsMultipart(self)) {
        // A multipart without a usable boundary cannot be read on.
        const TString copy = CopyBoundary(self->fTree, self->fPart);
        if (Fails(self, copy != tova_vhandle_nil)) return 0;
        SetBoundary(boundary, copy);
    }
    self->fState = TOVA_MIMEParser_STATE_BODY;
    // While the body is read, fHeader holds the body's node. Cleared, it tells AppendBody to
    // create one for the first text, so a part without text gets none.
    self->fHeader = tova_pix_nil;
    return 1;
}

int32_t AppendBody(TMIMEParserRecord* self, const char* bytes, int32_t length)
{
    // A skipped body is reported as taken in full, so the tokenizer goes on looking for the
    // delimiter.
    if (self->fSkipBody) return length;
    if (!self->fHeader) {
        self->fHeader = TMIMEMaker_NewBody(self->fMakerPtr, self->fPart, self->fCharset, self->fEncoding);
        if (Fails(self, self->fHeader != tova_pix_nil)) return -1;
    }
    const int32_t n = TMIMEMaker_AppendContent(self->fMakerPtr, self->fHeader, bytes, length, self->fEncoding);
    if (Fails(self, n >= 0)) return -1;
    return n;
}

// Moves the parser on after a delimiter. An ordinary one leads to the next part's headers, a
// closing one back to the enclosing multipart. For a leaf in a multipart right under the root, the
// closing delimiter climbs from leaf to multipart and from there to the root, which finishes the
// parse.
int32_t EndCurrentPart(TMIMEParserRecord* self, TMIMEDelimiterInfo* info)
{
    if (self->fClass->fEndPartHook) self->fClass->fEndPartHook(self);
    const bool multipart = TMIMEParser_IsMultipart(self) != 0;
    TTree* tree = &self->fTree->fTree;
    if (info->fKind == 2) {
        self->fPart = TTree_Parent(tree, self->fPart);
        if (self->fDepth > 0) --self->fDepth;
        TString enclosing = tova_vhandle_nil;
        if (self->fDepth > 0) {
            // The multipart that encloses the part now current.
            enclosing = CopyBoundary(self->fTree, TTree_Parent(tree, self->fPart));
            if (Fails(self, enclosing != tova_vhandle_nil)) return 0;
        }
        // The tokenizer must look for the enclosing multipart's delimiter from here on, or for
        // none when the outermost one is closed.
        SetBoundary(info->fBoundary, enclosing);
        self->fState = TOVA_MIMEParser_STATE_BODY;
        self->fHeader = tova_pix_nil;
    } else {
        // The level is counted at a multipart's first delimiter, when it has no child yet; later
        // delimiters of the same multipart must not count again.
        if (multipart && !TTree_FirstChild(tree, self->fPart)) ++self->fDepth;
        self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
    }
    // A leaf can't hold the next part, so its parent becomes current, and FoundHeader then adds a
    // sibling.
    if (!multipart && self->fPart) {
        self->fPart = TTree_Parent(tree, self->fPart);
        self->fHeader = tova_pix_nil;
    }
    if (!self->fPart || self->fPart == TMIMEData_Root(self->fData)) self->fState = TOVA_MIMEParser_STATE_FINISHED;
    return 1;
}

// Fills both hook entries of the class; the callers ignore its result.
int32_t NoHook(TMIMEParserRecord*) { return 0; }

// Does one step of reading and says how many bytes it used. -2 means call again, 0 finished, and
// other negative values failure.
int32_t iTNmlMIMEParser_Progress(TMIMEParserRecord* self, const char* bytes, int32_t length, tova_bool eod,
                                 int32_t* out_consumed)
{
    *out_consumed = 0;
    // An empty input at the end of the data finishes the parse without asking the tokenizer.
    if (length <= 0) {
        if (!eod) return kMore;
        self->fState = TOVA_MIMEParser_STATE_FINISHED;
        return 0;
    }
    switch (self->fState) {
    case TOVA_MIMEParser_STATE_UNREADY:
        if (!MIMEData_IsOlderReader(self->fTree))
            tovaDebugPrintfPeer("iTNmlMIMEParser_Progress : current state was %d(TOVA_MIMEParser_STATE_UNREADY)\n", 0);
        return -1;
    case TOVA_MIMEParser_STATE_FINISHED:
        if (!MIMEData_IsOlderReader(self->fTree))
            tovaDebugPrintfPeer("iTNmlMIMEParser_Progress : current state was %d(TOVA_MIMEParser_STATE_FINISHED)\n", 7);
        return 0;
    case TOVA_MIMEParser_STATE_ERROR:
        if (!MIMEData_IsOlderReader(self->fTree))
            tovaDebugPrintfPeer("iTNmlMIMEParser_Progress : current state was %d(TOVA_MIMEParser_STATE_ERROR)\n", 8);
        return self->fError;
    case TOVA_MIMEParser_STATE_READY:
        // A parser that was just made ready starts at the headers; the search for a version line
        // happens only if that state was set beforehand.
        self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
        break;
    default:
        if (self->fState > TOVA_MIMEParser_STATE_ERROR) {
            if (!MIMEData_IsOlderReader(self->fTree))
                tovaDebugPrintfPeer("iTNmlMIMEParser_Progress : unsupported state...\n");
            return -1;
        }
        break;
    }
    const int32_t result = TMIMETokenizer_Read(self->fTokenizerPtr, self->fState, bytes, length, eod);
    // Tested before the result, because a parser procedure can record an error that the
    // tokenizer's return value does not show.
    if (self->fError != 0) {
        self->fState = TOVA_MIMEParser_STATE_ERROR;
        return self->fError;
    }
    if (result < 0) {
        self->fState = TOVA_MIMEParser_STATE_ERROR;
        self->fError = result;
        return result;
    }
    *out_consumed = result;
    // The data is over while the tokenizer still wants more. Inside an open multipart that means a
    // missing closing delimiter and fails; otherwise the rest is given up and the parse ends
    // normally.
    if (self->fNeedMore && eod && result < length) {
        if (self->fDepth != 0) return -1;
        *out_consumed = length;
        self->fState = TOVA_MIMEParser_STATE_FINISHED;
        return 0;
    }
    if (result == length && eod) {
        self->fState = TOVA_MIMEParser_STATE_FINISHED;
        return 0;
    }
    // A closing delimiter can finish the parse before the input is used up; the bytes behind it
    // are not counted as consumed.
    return self->fState == TOVA_MIMEParser_STATE_FINISHED ? 0 : kMore;
}

// One step per call. In reference mode the bytes are read in place from the source and
// fReadPosition marks the progress; otherwise they come from the buffer, which gives up what was
// used.
int32_t ParserRun(TMIMEParserRecord* self)
{
    int32_t consumed = 0;
    if ((self->fOptions & TOVA_MIMEParser_OPTION_REFERENCE) != 0) {
        int32_t whole = 0;
        tova_bool complete = tova_false;
        const char* src = TMIMEData_RefSrc(self->fData, 0, &whole, &complete);
        // Kept within the source, so the length passed on can't be negative.
        const int32_t from = self->fReadPosition < whole ? self->fReadPosition : whole;
        const int32_t result =
            iTNmlMIMEParser_Progress(self, src ? src + from : nullptr, whole - from, complete, &consumed);
        self->fReadPosition = from + consumed;
        TMIMEData_UnrefSrc(self->fData, 0);
        return result;
    }
    int32_t length = 0;
    const char* bytes = TMIMEBuffer_Buffer(&self->fBuffer, &length);
    const int32_t result = iTNmlMIMEParser_Progress(self, bytes, length, self->fBuffer.fEndOfData, &consumed);
    // The bytes point into the buffer, so they are released after the step has finished with them.
    TMIMEBuffer_Consume(&self->fBuffer, consumed);
    return result;
}

}  // namespace

// Builds data, maker and tokenizer in that order, each one only if the one before succeeded. On
// failure what exists is deleted in reverse order.
tova_bool iTNmlMIMEParser_InitializeWith(TMIMEParserRecord* self, MIMEData* tree, const TMIMEMakerClass* maker,
                                         const TMIMETokenizerClass* tokenizer)
{
    self->fData = MIMEData_New(tree);
    self->fMaker = self->fData ? TMIMEMaker_New(maker, tree) : tova_handle_nil;
    self->fTokenizer = self->fMaker ? TMIMETokenizer_New(tokenizer) : tova_handle_nil;
    if (self->fTokenizer && TMIMEBuffer_Initialize(&self->fBuffer)) {
        // The root is the current part at the start, so the first part found becomes its child.
        self->fPart = TMIMEData_Root(self->fData);
        return tova_true;
    }
    TMIMETokenizer_Delete(self->fTokenizer);
    TMIMEMaker_Delete(self->fMaker);
    TMIMEData_Delete(self->fData);
    return tova_false;
}

// The entries are positional and must follow the class's declaration. The two NoHook entries stand
// for the header and part hooks, which a derived class can replace.
const TMIMEParserClass iTNmlMIMEParser = {
    int32_t(sizeof(TMIMEParserRecord)),
    ParserInitialize,
    ParserFinalize,
    NotMIMEData,
    NotifyVersion,
    FoundHeader,
    NewHeaderSS,
    NewHeaderIS,
    NewHeaderII,
    AppendHeaderValue,
    EndCurrentHeader,
    EndHeader,
    AppendBody,
    EndCurrentPart,
    NoHook,
    NoHook,
    ParserRun,
};

// The callback gets the lines read before the version header; returning 0 makes the parse fail,
// another value goes on. `user` is stored and handed back as it is, so what it points to must live
// as long as the parser can call. A null callback restores skipping.
void iTNmlMIMEParser_SetNotMIME(TMIMEParser parser, TMIMENotMIMEProc proc, void* user)
{
    auto* r = static_cast<TMIMEParserRecord*>(tova_std_handle_lock(parser));
    r->fNotMIME = proc;
    r->fNotMIMEUser = user;
    tova_std_handle_unlock(parser);
}

}  // namespace tova2
