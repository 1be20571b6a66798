// The HTML-mail filter.
#include "package/brek2/package/tova_nxmailfilter.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Turns a mail's HTML into plain text, slice by slice. The fed body is copied, then tokenized from
// fOffset; each good token is dispatched to writers that append text, breaks or image markers,
// while "cid:" URLs gather in a list. The writers share fText, fTextLength and fWhite, and a
// writer's false fails the whole filter. The order of calls is initialize, feed once, step until
// the result is no longer -2, take the text, finalize.
bool Is(const tova_slice& name, const char* text) { return tova_ss_iequal_ss(name.s, name.len, text, tova_strlen(text)); }

// Empty text counts as a line start, so leading blanks and breaks are dropped. Testing for '\n' is
// enough, since the breaks end in it and WriteText turns any other line end into a blank.
bool AtLineStart(const TNxMailFilter* self)
{
    if (self->fTextLength == 0)
        return true;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(self->fText));
    const bool start = text[self->fTextLength - 1] == '\n';
    tova_std_vhandle_unlock(self->fText);
    return start;
}

// Room for `count` more bytes at the end of the text, nil without memory;
// the text stays locked until Commit.
char* Extend(TNxMailFilter* self, int32_t count)
{
    if (!self->fText) {
        self->fText = tova_std_vhandle_alloc(count);
        if (!self->fText)
            return nullptr;
    } else if (!tova_std_vhandle_realloc(self->fText, self->fTextLength + count)) {
        // Nothing is locked on this path, so a caller that gets nil must not call Commit.
        return nullptr;
    }
    // The address holds only until Commit, as the next Extend may move the block.
    return static_cast<char*>(tova_std_vhandle_lock(self->fText)) + self->fTextLength;
}

void Commit(TNxMailFilter* self, int32_t written)
{
    // Fewer bytes than Extend was asked for may be committed; the next Extend starts at
    // fTextLength and overwrites the rest.
    self->fTextLength += written;
    tova_std_vhandle_unlock(self->fText);
}

// The length must be at least 1, because the last byte is read before any test. At a line start CR
// LF shrinks to length 0 and nothing is written, while the image marker has no line end and goes
// out whole.
bool WriteLiteral(TNxMailFilter* self, const char* bytes, int32_t length)
{
    // A line end written at the start of a line would make an empty line.
    if ((bytes[length - 1] == '\n' || bytes[length - 1] == '\r') && AtLineStart(self))
        length -= length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n' ? 2 : 1;
    if (length <= 0)
        return true;
    char* out = Extend(self, length);
    if (!out)
        return false;
    __builtin_memcpy(out, bytes, size_t(length));
    Commit(self, length);
    // A blank after an image marker is therefore kept. After a CR LF it is AtLineStart that drops
    // it.
    self->fWhite = tova_false;
    return true;
}

// Also true when no break was needed: "a", two br elements and "b" give "a", one CR LF and "b".
bool LineBreak(TNxMailFilter* self) { return AtLineStart(self) || WriteLiteral(self, "\r\n", 2); }

// Testing single bytes can't split a Shift_JIS character, whose second byte is 0x40 or above.
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Text with the writer's white-space handling: each run of white space one
// blank, none at the start of a line.
bool WriteText(TNxMailFilter* self, const char* bytes, int32_t length)
{
    if (length <= 0)
        return true;
    // The run of white space carries over between calls: "a " followed by " b" gives "a b".
    bool white = self->fWhite || AtLineStart(self);
    // Each input byte yields at most one output byte, so length is always enough room.
    char* out = Extend(self, length);
    if (!out)
        return false;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (!IsWhite(bytes[i]))
            out[n++] = bytes[i];
        else if (!white)
            out[n++] = ' ';
        white = IsWhite(bytes[i]);
    }
    Commit(self, n);
    self->fWhite = white ? tova_true : tova_false;
    return true;
}

bool WriteReference(TNxMailFilter* self, const TXXMLToken& token)
{
    const tova_bool terminated = token.fWhole.len > 0 && token.fWhole.s[token.fWhole.len - 1] == ';';
    // The call without a buffer only measures; the second one below writes.
    const int32_t need = TRefExpander_Expand(&self->fExpander, nullptr, token.fName.s, token.fName.len, terminated,
                                             TOVA_CHARSET_SHIFT_JIS, TOVA_REF_HTML_SYNTAX);
    // A reference that has no expansion stays in the text as the mail wrote it.
    if (need <= 0)
        return WriteText(self, token.fWhole.s, token.fWhole.len);
    char bytes[16];
    // An expansion longer than the buffer is treated the same way, never cut.
    if (need > int32_t(sizeof bytes))
        return WriteText(self, token.fWhole.s, token.fWhole.len);
    const int32_t n = TRefExpander_Expand(&self->fExpander, bytes, token.fName.s, token.fName.len, terminated,
                                          TOVA_CHARSET_SHIFT_JIS, TOVA_REF_HTML_SYNTAX);
    return WriteText(self, bytes, n);
}

// The value of an attribute in a tag's attribute text, nil when absent.
const char* AttributeValue(const tova_slice& data, const char* name, int32_t* out_length)
{
    const char* p = data.s;
    const char* end = data.s + data.len;
    const int32_t name_length = tova_strlen(name);
    while (p < end) {
        while (p < end && (IsWhite(*p) || *p == '/'))
            ++p;
        const char* n = p;
        while (p < end && !IsWhite(*p) && *p != '=' && *p != '>')
            ++p;
        const int32_t n_length = int32_t(p - n);
        while (p < end && IsWhite(*p))
            ++p;
        const char* value = p;
        int32_t v_length = 0;
        if (p < end && *p == '=') {
            ++p;
            while (p < end && IsWhite(*p))
                ++p;
            if (p < end && (*p == '"' || *p == '\'')) {
                const char quote = *p++;
                value = p;
                while (p < end && *p != quote)
                    ++p;
                v_length = int32_t(p - value);
                if (p < end)
                    ++p;
            } else {
                value = p;
                while (p < end && !IsWhite(*p) && *p != '>')
                    ++p;
                v_length = int32_t(p - value);
            }
        }
        // At a '>' neither the name nor the value scan moves p, so without this step the loop
        // would never end.
        if (n_length == 0) {
            ++p;
            continue;
        }
        if (tova_ss_iequal_ss(n, n_length, name, name_length)) {
            *out_length = v_length;
            return value;
        }
    }
    return nullptr;
}

bool AddCid(TNxMailFilter* self, const char* url, int32_t length)
{
    // Walking the links instead of the entries leaves at on the last nil link, so a new URL is
    // appended and the list keeps the order of first appearance.
    TNxMailCid** at = &self->fCidList;
    for (; *at; at = &(*at)->fNext) {
        const TNxMailCid* cid = *at;
        if (cid->fLength != length)
            continue;
        // The comparison is exact, so URLs that differ only in case are separate entries.
        const bool same = __builtin_memcmp(tova_std_vhandle_lock(cid->fURL), url, size_t(length)) == 0;
        tova_std_vhandle_unlock(cid->fURL);
        if (same)
            return true;
    }
    auto* cid = static_cast<TNxMailCid*>(tova_std_memory_zeroalloc(int32_t(sizeof(TNxMailCid))));
    if (!cid)
        return false;
    cid->fURL = String_NewSS(url, length);
    if (!cid->fURL) {
        tova_std_memory_free(cid);
        return false;
    }
    cid->fLength = length;
    *at = cid;
    return true;
}

// Every image outside the title writes its marker or break, whatever its source; only a "cid:"
// source is also listed.
bool Image(TNxMailFilter* self, const TXXMLToken& token)
{
    const bool written = (self->fFlags & TOVA_NXMAILFILTER_IMAGE_MARKER)
                             ? WriteLiteral(self, kTova_NxMailImageMarker, 4)
                             : LineBreak(self);
    if (!written)
        return false;
    int32_t length = 0;
    const char* src = AttributeValue(token.fData, "src", &length);
    if (!src || !tova_ss_iprefix_ss(src, length, "cid:", 4))
        return true;
    return AddCid(self, src, length);
}

bool Token(TNxMailFilter* self, const TXXMLToken& token)
{
    switch (token.fKind) {
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG:
        // Until the title's end tag, start tags are ignored, so images and breaks in there leave
        // no trace.
        if (self->fInTitle)
            return true;
        if (Is(token.fName, "br") || Is(token.fName, "hr"))
            return LineBreak(self);
        if (Is(token.fName, "img"))
            return Image(self, token);
        if (Is(token.fName, "title"))
            self->fInTitle = tova_true;
        return true;
    case TOVA_XXML_TOKEN_END_TAG:
        if (Is(token.fName, "title")) {
            self->fInTitle = tova_false;
            return true;
        }
        if (!self->fInTitle && (Is(token.fName, "div") || Is(token.fName, "marquee")))
            return WriteLiteral(self, "\r\n", 2);
        return true;
    case TOVA_XXML_TOKEN_TEXT:
    case TOVA_XXML_TOKEN_CDATA:
    case TOVA_XXML_TOKEN_REFERENCE: {
        // Script and style texts are programs, not the mail's words.
        const char* raw = self->fTokenizer.fRawName;
        if (self->fInTitle || (raw && (Is({raw, tova_strlen(raw)}, "script") || Is({raw, tova_strlen(raw)}, "style"))))
            return true;
        if (token.fKind == TOVA_XXML_TOKEN_REFERENCE)
            return WriteReference(self, token);
        return WriteText(self, token.fName.s, token.fName.len);
    }
    default: return true;
    }
}

// One slice of the body: 0 done, -2 more, -1 failed.
int32_t Run(TNxMailFilter* self)
{
    const char* body = static_cast<const char*>(tova_std_vhandle_lock(self->fBody));
    // The limit is tested only between tokens, so a step may run past it by the rest of one token.
    const int32_t stop = self->fOffset + TOVA_NXMAILFILTER_SLICE;
    int32_t result = TOVA_E_WOULDBLOCK;
    while (result == TOVA_E_WOULDBLOCK) {
        // The end is tested before the limit, so a step that reaches both reports done and not one
        // more slice.
        if (self->fOffset >= self->fBodyLength) {
            result = TOVA_E_OK;
            break;
        }
        if (self->fOffset >= stop)
            break;
        const TXXMLInput input{body + self->fOffset, self->fBodyLength - self->fOffset, tova_true};
        const int32_t next = TXXMLTokenizer_Next(&self->fTokenizer, &input);
        const TXXMLToken& token = self->fTokenizer.fToken;
        // A token of no length would leave fOffset where it is and loop forever, so it fails the
        // filter.
        if ((next != TOVA_XXML_OK && next != TOVA_XXML_ERROR) || token.fWhole.len <= 0) {
            result = TOVA_E_GENERIC;
            break;
        }
        // A token the tokenizer reports as an error is skipped: nothing is written, but fOffset
        // still moves past it.
        if (next == TOVA_XXML_OK && !Token(self, token))
            result = TOVA_E_GENERIC;
        self->fOffset += token.fWhole.len;
    }
    tova_std_vhandle_unlock(self->fBody);
    return result;
}

}  // namespace

// The old contents are overwritten, not released, so the filter must be new or finalized. fFlags
// is cleared too and has to be set afterwards.
int32_t TNxMailFilter_Initialize(TNxMailFilter* self)
{
    *self = TNxMailFilter{};
    TXXMLTokenizer_Initialize(&self->fTokenizerClass);
    TXXMLTokenizer_Bind(&self->fTokenizer, &self->fTokenizerClass);
    self->fTokenizer.fTracking = tova_true;
    TRefExpander_Init(&self->fExpander, TRefExpander_DefaultTemplate(), self);
    return 1;
}

void TNxMailFilter_Finalize(TNxMailFilter* self)
{
    for (TNxMailCid* cid = self->fCidList; cid;) {
        TNxMailCid* next = cid->fNext;
        tova_std_vhandle_free(cid->fURL);
        tova_std_memory_free(cid);
        cid = next;
    }
    self->fCidList = nullptr;
    if (self->fText)
        tova_std_vhandle_free(self->fText);
    if (self->fBody)
        tova_std_vhandle_free(self->fBody);
    // With the handles and the list nil, a second finalize frees nothing twice.
    self->fText = tova_vhandle_nil;
    self->fBody = tova_vhandle_nil;
    self->fTextLength = 0;
}

int32_t TNxMailFilter_Feed(TNxMailFilter* self, const char* bytes, int32_t length)
{
    // Set first so that each early return leaves the filter failed. A second feed lands here too
    // and fails even a filter that was running or done.
    self->fState = TOVA_NXMAILFILTER_FAILED;
    if (self->fBody || length < 0 || (length > 0 && !bytes))
        return 1;
    self->fBody = tova_std_vhandle_alloc(length);
    if (!self->fBody)
        return 1;
    if (length > 0) {
        __builtin_memcpy(tova_std_vhandle_lock(self->fBody), bytes, size_t(length));
        tova_std_vhandle_unlock(self->fBody);
    }
    self->fBodyLength = length;
    self->fState = TOVA_NXMAILFILTER_RUNNING;
    return 1;
}

int32_t TNxMailFilter_Step(TNxMailFilter* self)
{
    switch (self->fState) {
    case TOVA_NXMAILFILTER_RUNNING: {
        const int32_t result = Run(self);
        // Done and failed are final: later steps repeat the result without touching the body.
        if (result != TOVA_E_WOULDBLOCK)
            self->fState = result == TOVA_E_OK ? TOVA_NXMAILFILTER_DONE : TOVA_NXMAILFILTER_FAILED;
        return result;
    }
    case TOVA_NXMAILFILTER_DONE: return TOVA_E_OK;
    // A filter that was never fed cannot finish: waiting on it would never end.
    default: return TOVA_E_GENERIC;
    }
}

TString TNxMailFilter_Text(const TNxMailFilter* self)
{
    // Text written so far is not given out while the filter runs or after it failed.
    if (self->fState != TOVA_NXMAILFILTER_DONE)
        return tova_vhandle_nil;
    if (!self->fText)
        return String_NewSS("", 0);
    const TString copy =
        String_NewSS(static_cast<const char*>(tova_std_vhandle_lock(self->fText)), self->fTextLength);
    tova_std_vhandle_unlock(self->fText);
    return copy;
}

}  // namespace tova2
