// MIME stream parser: its buffer, its parser, tokenizer and maker classes, the
// line and boundary rules, and the encoded-word codec.
//
// Resumable work: every step leaves the parser at a line it has fully
// reported, so a step that stops for more bytes is simply run again.
#include "package/tova/package/mime/tova_mime_nparser.h"

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset.h"

namespace {

// Control characters, NUL, CR and LF count as white space here along with the blank, so a caller
// that must tell a line end from a blank tests for it first. The unsigned parameter keeps bytes
// from 0x80 up as text.
inline bool IsSpace(uint8_t c) { return c <= 0x20 || c == 0x7F; }

// ---- Lines ------------------------------------------------------------------------

enum LineScan { kLineDecided, kLineUndecided, kLineNoEnd };

// Offsets into the bytes handed to the scan, not into the whole message, so they hold for one
// read. Where a line end was found, fStart + fLength + fBreak is fEnd: "ab\r\n" at 0 gives length
// 2, break 2, end 4.
struct TMIMELine {
    int32_t fStart;
    int32_t fLength;  // without the line end
    int32_t fEnd;     // after the line end
    int32_t fBreak;   // bytes of the line end
};

// A line is decided once a byte follows its end or no more bytes come: a
// line end at the very end could still be followed by a continuation, or be
// a CR whose LF is on its way. The tokenizer's record keeps how far an
// undecided line was scanned, so that its next read goes on from there.
LineScan ScanLine(TNmlMIMETokenizerRecord* t, const char* d, int32_t n, int32_t pos, tova_bool eod, TMIMELine* out)
{
    int32_t i = pos;
    // The kept position is used for the same line start and when it still lies inside the data;
    // otherwise the scan begins at pos again. It relies on the caller presenting the unconsumed
    // bytes unchanged at the front of the next read.
    if (t->fLineStart == pos && t->fLineScanned > pos && t->fLineScanned <= n) i = t->fLineScanned;
    while (i < n && d[i] != '\r' && d[i] != '\n') ++i;
    out->fStart = pos;
    out->fLength = i - pos;
    LineScan scan = kLineDecided;
    if (i >= n) {
        out->fEnd = n;
        out->fBreak = 0;
        scan = kLineNoEnd;
    } else {
        // A CR alone is a line end of one byte, as is LF; CR LF is one end of two. With "a\r" and
        // more to come, the break of 1 is provisional, which is why the line is left undecided.
        int32_t brk = 1;
        if (d[i] == '\r') {
            if (i + 1 < n) brk = d[i + 1] == '\n' ? 2 : 1;
            else if (!eod) scan = kLineUndecided;
        }
        out->fBreak = brk;
        out->fEnd = i + brk;
        // "a\r\n" with nothing behind it is undecided while more may come; one further byte, or
        // the end of the data, decides it.
        if (out->fEnd >= n && !eod) scan = kLineUndecided;
    }
    // The scan stops on the CR or LF and not behind it, so the next read looks at that byte again
    // together with whatever has arrived after it.
    if (scan != kLineDecided) {
        t->fLineStart = pos;
        t->fLineScanned = i;
    }
    return scan;
}

// The same, taking a last line without a line end as a line once no more
// bytes come, so that a message ending inside its header keeps that header.
LineScan ScanHeaderLine(TNmlMIMETokenizerRecord* t, const char* d, int32_t n, int32_t pos, tova_bool eod,
                        TMIMELine* out)
{
    const LineScan scan = ScanLine(t, d, n, pos, eod, out);
    // An empty rest is not made a line. At the very end of the data it would be a decided line of
    // no bytes, and the loop in iTMIMEGrammar_FindHeader would take it for one more blank line
    // without moving on.
    if (scan == kLineNoEnd && eod && out->fLength > 0) return kLineDecided;
    return scan;
}

// The scan kept for the next read, its offsets moved past the bytes this
// read consumed; a read that consumed into the line forgets it.
void KeepLineScan(TNmlMIMETokenizerRecord* t, int32_t consumed)
{
    // A line begun at 40 and scanned to 55, with 40 bytes consumed, is kept as 0 and 15. Two zeros
    // mean that nothing is kept, since ScanLine resumes when the scanned offset lies beyond the
    // line start.
    if (consumed > t->fLineStart) {
        t->fLineStart = 0;
        t->fLineScanned = 0;
        return;
    }
    t->fLineStart -= consumed;
    t->fLineScanned -= consumed;
}

// Whether the next line ends the current header: any line but a
// continuation, which begins with white space, does, so that a header line
// that begins with another byte is never read as parameters.
bool NextLineEndsHeader(const char* d, int32_t n, int32_t at)
{
    // With no byte to judge, the answer is no, and the caller must decide by the end of data
    // instead. CR and LF are tested apart because IsSpace counts them too, and an empty line does
    // end the header.
    if (at >= n) return false;
    const uint8_t c = uint8_t(d[at]);
    return c == '\r' || c == '\n' || !IsSpace(c);
}

// Leaves the boundary locked, so each call is paired with SlotRelease once the text has been
// compared. Without a boundary it gives null and length 0, for which MIME_BoundaryLineKind answers
// that the line is no delimiter.
const char* SlotText(TNmlMIMETokenizerRecord* t, int32_t* out_length)
{
    *out_length = 0;
    if (!t->fBoundary) return nullptr;
    *out_length = TString_Length(t->fBoundary);
    return static_cast<const char*>(tova_std_vhandle_lock(t->fBoundary));
}
void SlotRelease(TNmlMIMETokenizerRecord* t)
{
    if (t->fBoundary) tova_std_vhandle_unlock(t->fBoundary);
}

}  // namespace

// ---- Buffer -----------------------------------------------------------------------

tova_bool TMIMEBuffer_Initialize(TMIMEBuffer* self)
{
    tova_memset(self, 0, int32_t(sizeof(*self)));
    // The block starts with no room and fCapacity stays 0, so the first push goes through the
    // enlarging branch.
    self->fHandle = tova_std_vhandle_alloc(0);
    return self->fHandle ? tova_true : tova_false;
}

// The unread bytes lie at fHead for fLength bytes within fCapacity. A push of length 0 marks the
// end of data whatever end_of_data says, and after that mark any push is refused.
tova_bool TMIMEBuffer_PushData(TMIMEBuffer* self, const void* data, int32_t length, tova_bool end_of_data)
{
    if (self->fEndOfData) {
        tovaDebugPrintfPeer("TMIMEBuffer_PushData : i was already notified EOD...\n");
        return tova_false;
    }
    if (length == 0) {
        self->fEndOfData = tova_true;
        return tova_true;
    }
    // Room is sought behind the data first, then by sliding the data to the front, then by
    // enlarging. With capacity 100, head 60 and length 20, a push of 50 finds 20 free behind,
    // slides, finds 80 and needs no new memory; a push of 90 enlarges to 190.
    if (self->fCapacity - (self->fHead + self->fLength) < length) {
        if (self->fHead > 0 && self->fLength > 0) {
            char* p = static_cast<char*>(tova_std_vhandle_lock(self->fHandle));
            tova_memmove(p, p + self->fHead, self->fLength);
            tova_std_vhandle_unlock(self->fHandle);
        }
        // The head may be reset even where nothing was moved: then it was 0 already or there were
        // no bytes to keep.
        self->fHead = 0;
        if (self->fCapacity - self->fLength < length) {
            if (!tova_std_vhandle_realloc(self->fHandle, self->fCapacity + length)) {
                tovaDebugPrintfPeer("TMIMEBuffer_PushData : can't enlarge buffer...\n");
                return tova_false;
            }
            // Raised after the realloc has succeeded, so that a failed push leaves the old
            // capacity and length, takes none of the new bytes and does not mark the end of data.
            self->fCapacity += length;
        }
    }
    // Locked anew because the block may have moved in the realloc; the pointer used for the slide
    // is no longer good.
    char* p = static_cast<char*>(tova_std_vhandle_lock(self->fHandle));
    tova_memcpy(p + self->fHead + self->fLength, data, length);
    tova_std_vhandle_unlock(self->fHandle);
    self->fLength += length;
    self->fEndOfData = end_of_data;
    return tova_true;
}

// Returns with the block still locked and the pointer at the first unread byte.
// TMIMEBuffer_Consume gives the lock back, so it has to follow even when nothing was consumed, and
// no push may come between the two.
const char* TMIMEBuffer_Lock(TMIMEBuffer* self, int32_t* out_length)
{
    const char* p = static_cast<const char*>(tova_std_vhandle_lock(self->fHandle));
    if (out_length) *out_length = self->fLength;
    return p ? p + self->fHead : nullptr;
}

void TMIMEBuffer_Consume(TMIMEBuffer* self, int32_t count)
{
    TOVA_ASSERT(count >= 0 && count <= self->fLength);
    // The clamp keeps head and length within the block where the assertion does not stop the
    // program.
    if (count < 0) count = 0;
    if (count > self->fLength) count = self->fLength;
    self->fHead += count;
    self->fLength -= count;
    // An emptied buffer starts at the front again, so the next push has the full capacity without
    // a move.
    if (self->fLength == 0) self->fHead = 0;
    tova_std_vhandle_unlock(self->fHandle);
}

void TMIMEBuffer_Finalize(TMIMEBuffer* self)
{
    if (self->fHandle) tova_std_vhandle_free(self->fHandle);
    // Clearing the record means that a second call finds no handle to free.
    tova_memset(self, 0, int32_t(sizeof(*self)));
}

// ---- Boundaries and splitting -------------------------------------------------------

int32_t MIME_BoundaryLineKind(const char* line, int32_t length, const char* boundary, int32_t boundary_length)
{
    // Answers 1 for a delimiter, 2 for a closing delimiter and 0 for any other line. With the
    // boundary "abc", "--abc" is 1, "--abc--" followed by blanks is 2, and "--abcd" is 0. The
    // length test comes first because the comparison reads boundary_length + 2 bytes.
    if (!boundary || length < boundary_length + 2) return 0;
    if (line[0] != '-' || line[1] != '-' || tova_memcmp(line + 2, boundary, boundary_length) != 0) return 0;
    int32_t kind = 1;
    int32_t at = boundary_length + 2;
    if (length - at >= 2 && line[at] == '-' && line[at + 1] == '-') {
        kind = 2;
        at += 2;
    }
    // Blanks may trail the delimiter, but any other byte makes it ordinary text; this is what
    // keeps a boundary from matching a longer one that begins with it.
    for (; at < length; ++at)
        if (!IsSpace(uint8_t(line[at]))) return 0;
    return kind;
}

// Finds the first separator that is not inside double quotes. For a="x;y"; b=c and ';' the result
// is 7 bytes before and the 4 bytes " b=c" after. Without a separator the whole text is the part
// before and the rest is empty, so a caller can loop on the rest without looking at the return
// value.
tova_bool MIME_SplitOutsideQuotes(const char* text, int32_t length, char separator, int32_t* out_before,
                                  const char** out_rest, int32_t* out_rest_length)
{
    bool quoted = false;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Inside quotes a backslash takes the next byte with it, so an escaped quote does not
        // close the string. Outside quotes a backslash is an ordinary byte.
        if (quoted && c == '\\') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        else if (!quoted && c == separator) {
            *out_before = i;
            *out_rest = text + i + 1;
            *out_rest_length = length - i - 1;
            return tova_true;
        }
    }
    *out_before = length;
    *out_rest = text + length;
    *out_rest_length = 0;
    return tova_false;
}

// ---- Encoded words ------------------------------------------------------------------

int32_t MIME_DecodeEncodedWord(const char* text, int32_t length, char* buffer, int32_t size, int32_t* out_charset)
{
    // Returns the decoded length, or -1 when the text is not exactly one encoded word, which the
    // callers take as a sign to keep it as plain text. With a null buffer it measures, so callers
    // run it twice. The length test guards the four byte reads below.
    if (!text || length < 4) return -1;
    if (text[0] != '=' || text[1] != '?' || text[length - 2] != '?' || text[length - 1] != '=') return -1;
    const char* inside = text + 2;
    const int32_t inside_len = length - 4;
    // For "=?UTF-8?Q?a=20b?=" the inside is 13 bytes, the charset name 5, the rest "Q?a=20b" 7 and
    // the encoded text 5. An unknown charset name makes the whole word plain text.
    int32_t name_len = 0;
    while (name_len < inside_len && inside[name_len] != '?') ++name_len;
    if (name_len >= inside_len) return -1;
    const TCharSetInfo* cs = CharSetInfo_FindByName(inside, name_len);
    if (!cs) return -1;
    const char* rest = inside + name_len + 1;
    const int32_t rest_len = inside_len - name_len - 1;
    if (rest_len < 2 || rest[1] != '?' || (rest[0] != 'B' && rest[0] != 'Q')) return -1;
    const char* encoded = rest + 2;
    const int32_t encoded_len = rest_len - 2;
    // Text between two words, or a second word, is no part of one word.
    for (int32_t i = 0; i < encoded_len; ++i)
        if (encoded[i] == '?' || IsSpace(uint8_t(encoded[i]))) return -1;
    // The base64 decoder reads a byte outside its alphabet as all ones: a
    // damaged word would show as bytes nobody wrote. It stays as it came.
    if (rest[0] == 'B')
        for (int32_t i = 0; i < encoded_len; ++i)
            if (encoded[i] != '=' && !tova_memchr(tova_base64_alphabet, uint8_t(encoded[i]), 64)) return -1;
    int32_t result = 0;
    if (rest[0] == 'B') {
        // The measuring pass differs by decoder: the base64 one is given size 0 with the null
        // buffer, the quoted-printable one below the largest size, so that no limit cuts its count
        // short.
        result = encoded_len > 0 ? tova_base64_decode(encoded, encoded_len, buffer, buffer ? size : 0, "\r\n", nullptr)
                                 : 0;
    } else {
        result = encoded_len > 0
                     ? MIME_DecodeQuotedPrintable(encoded, encoded_len, buffer, buffer ? size : TOVA_INT_MAX)
                     : 0;
    }
    // Set for decoded text alone. Callers start from -1, which thus stays for an empty or refused
    // word.
    if (result > 0 && out_charset) *out_charset = TCharSetInfo_ID(cs);
    return result;
}

// Writes one encoded word that fits in line_length together with its line end, and returns its
// length. As one word may not hold all the text, out_consumed tells the caller where the next one
// has to begin. A null buffer measures without writing.
int32_t MIME_EncodeEncodedWord(char* buffer, int32_t line_length, const char* text, int32_t text_length,
                               int32_t encoding, int32_t charset, const char* line_end, int32_t* out_consumed)
{
    int32_t unit = 0;
    if (encoding == TOVA_MIMECODEC_QP) unit = 1;
    else if (encoding == TOVA_MIMECODEC_BASE64) unit = 4;
    else return -1;
    if (charset < 0 || charset >= TOVA_CHARSET_COUNT) return -1;
    const char* name = TCharSetInfo_Name(CharSetInfo_IDToInfo(charset));
    const int32_t name_len = tova_strlen(name);
    const int32_t eol_len = line_end ? tova_strlen(line_end) : 0;
    // The 7 are the fixed marks: "=?", "?Q?" or "?B?", and "?=". A line of 75 with a 5-byte name
    // and a 2-byte line end leaves 61 for the encoded text.
    const int32_t space = line_length - name_len - eol_len - 7;
    if (space < unit) return -1;
    int32_t at = 0;
    // The position advances with or without a buffer, so a measuring call and a writing call
    // follow the same path and agree on the length.
    auto write = [&](const char* p, int32_t n) {
        if (buffer) tova_memcpy(buffer + at, p, n);
        at += n;
    };
    write("=?", 2);
    write(name, name_len);
    write(encoding == TOVA_MIMECODEC_QP ? "?Q?" : "?B?", 3);
    int32_t consumed = 0;
    int32_t encoded = 0;
    if (text_length > 0) {
        if (encoding == TOVA_MIMECODEC_QP) {
            encoded = iMIME_EncodeQuotedPrintableLine(text, text_length, buffer ? buffer + at : nullptr, space,
                                                      nullptr, &consumed, tova_true);
        } else {
            // Whole groups of three bytes are taken, so that padding can occur only where the text
            // ends. A space of 61 gives 15 groups: 45 bytes are consumed and become 60 characters,
            // for a word of 74 with the name and line end above.
            consumed = (space / 4) * 3;
            if (consumed > text_length) consumed = text_length;
            encoded = tova_format_base64(buffer ? buffer + at : nullptr, text, consumed, nullptr, 0, nullptr);
        }
    }
    at += encoded;
    write("?=", 2);
    if (line_end) write(line_end, eol_len);
    if (out_consumed) *out_consumed = consumed;
    return at;
}

// ---- Maker ------------------------------------------------------------------------

namespace {

// Bits 16-31 of a body's flags word, which the stored record leaves free,
// carry what a copied body's decoding needs between pieces: a soft break cut
// off at a piece's end, and the base64 group in progress.
constexpr uint32_t kBodySoftBreak = 0x00010000u;
// Bits 17 and 18. After the characters "QU" one byte, 'A', has been written, the count is 2 and
// the four bits left over are 0100, so the carried part of the flags is 0x00440000.
constexpr uint32_t kBodyB64Count = 0x00060000u;  // characters of the group seen, 0 to 3
constexpr int32_t kBodyB64CountShift = 17;
constexpr int32_t kBodyB64BitsShift = 20;  // up to 6 bits not yet written

// Gives -1 for '=' as for any other byte outside the alphabet, so DecodeBase64Piece has to test
// for the padding before it asks here.
int8_t Base64Value(uint8_t c)
{
    if (c >= 'A' && c <= 'Z') return int8_t(c - 'A');
    if (c >= 'a' && c <= 'z') return int8_t(c - 'a' + 26);
    if (c >= '0' && c <= '9') return int8_t(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes a piece of a base64 body, ignoring bytes outside the alphabet (line
// ends of any kind among them), carrying an unfinished group in *io_flags.
int32_t DecodeBase64Piece(const char* data, int32_t length, char* out, uint32_t* io_flags)
{
    // The group in progress is unpacked from the flags, advanced and packed back at the end. With
    // a null out the piece is only counted, but the flags still move; a caller that counts first
    // must do so on a copy, or the second pass would start in the wrong place.
    uint32_t count = (*io_flags & kBodyB64Count) >> kBodyB64CountShift;
    uint32_t bits = (*io_flags >> kBodyB64BitsShift) & 0x3F;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(data[i]);
        if (c == '=') {
            count = 0;  // padding ends the group; what it held is written
            bits = 0;
            continue;
        }
        const int8_t v = Base64Value(c);
        if (v < 0) continue;
        // Each character brings 6 bits. The first is held whole; the next three each complete a
        // byte and leave 4, 2 and then 0 bits over, so count also tells how many bits are waiting.
        switch (count) {
        case 0: bits = uint32_t(v); count = 1; break;
        case 1:
            if (out) out[n] = char((bits << 2) | (uint32_t(v) >> 4));
            ++n;
            bits = uint32_t(v) & 0xF;
            count = 2;
            break;
        case 2:
            if (out) out[n] = char(((bits << 4) | (uint32_t(v) >> 2)) & 0xFF);
            ++n;
            bits = uint32_t(v) & 0x3;
            count = 3;
            break;
        default:
            if (out) out[n] = char(((bits << 6) | uint32_t(v)) & 0xFF);
            ++n;
            bits = 0;
            count = 0;
            break;
        }
    }
    *io_flags = (*io_flags & ~(kBodyB64Count | (0x3Fu << kBodyB64BitsShift))) | (count << kBodyB64CountShift) |
                (bits << kBodyB64BitsShift);
    return n;
}

// A quoted-printable piece: the parser cuts pieces at line ends, so a soft
// break's "=" can end one piece and its line end begin the next.
void TrimQPPiece(const char** io_data, int32_t* io_length, uint32_t* io_flags)
{
    // "abc=" followed by a piece "\r\ndef" gives "abc" and "def", joined with no line end. The
    // mark is dropped after the first piece that has bytes, whether or not it began with a line
    // end; an empty piece keeps it.
    if ((*io_flags & kBodySoftBreak) && *io_length > 0) {
        const char* d = *io_data;
        int32_t skip = 0;
        if (d[0] == '\r') skip = *io_length > 1 && d[1] == '\n' ? 2 : 1;
        else if (d[0] == '\n') skip = 1;
        *io_data += skip;
        *io_length -= skip;
        *io_flags &= ~kBodySoftBreak;
    }
    // Tested after the skip above, on what is left, so a piece that was nothing but the awaited
    // line end is not read past its end.
    if (*io_length > 0 && (*io_data)[*io_length - 1] == '=') {
        --*io_length;
        *io_flags |= kBodySoftBreak;
    }
}

// Without a director the message is nil and the flags are 0, so neither copying nor source
// references are chosen.
TMIMEData MakerMessage(TMIMEMakerRecord* self) { return self->fDirector ? self->fDirector->fMessage : tova_handle_nil; }
uint32_t MakerFlags(TMIMEMakerRecord* self) { return self->fDirector ? self->fDirector->fFlags : 0; }

}  // namespace

// Chained before nil, the new part becomes the last child, which keeps the parts in the order of
// the stream. A nil result means no memory and is turned into an error by
// iTMIMEGrammar_FoundHeader.
tova_pix iTMIMEGrammar_NewChildPart(TMIMEMakerRecord* self, tova_pix parent)
{
    const tova_pix part = TMIMETree_NewPart(self->fTree);
    if (!part) return part;
    TTree_ChainChildBefore(&self->fTree->fTree, parent, tova_pix_nil, part);
    return part;
}

tova_pix iTMIMEGrammar_NewHeaderItem(TMIMEMakerRecord* self, tova_pix part)
{
    const tova_pix h = TTree_NewZeroItem(&self->fTree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (h) TMIMETree_AppendHeader(self->fTree, part, h);
    return h;
}

// A parameter is a child of its header, placed last; iTMIMEGrammar_AppendHeaderValue depends on
// that order when it looks for the newest one.
tova_pix iTMIMEGrammar_NewSubHeader(TMIMEMakerRecord* self, tova_pix header)
{
    const tova_pix h = TTree_NewZeroItem(&self->fTree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (h) TTree_ChainChildBefore(&self->fTree->fTree, header, tova_pix_nil, h);
    return h;
}

tova_pix iTMIMEGrammar_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t codec,
                               const TMIMEGrammar* grammar)
{
    if (codec < 0 || codec > 4) {
        tovaDebugPrintfPeer("%s_NewBody : Unsupported codec %d\n", grammar->fMakerName, codec);
        return tova_pix_nil;
    }
    const tova_pix body = TMIMETree_NewBody(self->fTree);
    if (!body) return body;
    // The choice made here has to agree with iTMIMEGrammar_AppendContent, which tests the same
    // flag: a copied body refers to the digest, any other to the source.
    const bool copy = (MakerFlags(self) & TOVA_MIMEParser_FLAG_COPY) != 0;
    TMIMEBody b{};
    TMIMEFragment_Set(&b.fContent, copy ? TOVA_MIMEFRAG_DIGEST : TOVA_MIMEFRAG_SOURCE, MakerMessage(self).fId, 0,
                      tova_true);
    // An offset of -1 marks a body that has no text yet. The first appended piece replaces it, and
    // later lengths are counted from there.
    b.fContent.fOffset = -1;
    // A copied quoted-printable or base64 body is decoded as it arrives, so its record says 8 bit;
    // a reader that trusted the original codec would decode it twice. A referenced body keeps the
    // codec it was sent in.
    const int32_t stored = copy && (codec == TOVA_MIMECODEC_QP || codec == TOVA_MIMECODEC_BASE64) ? TOVA_MIMECODEC_8BIT
                                                                                                : codec;
    // The charset takes the low byte, where an unknown charset of -1 is stored as 0xFF, and the
    // codec starts at bit 8. Both stay below bit 16, where the decoding state of a copied body
    // begins.
    b.fFlags = (uint32_t(charset) & 0xFFu) | (uint32_t(stored) << 8);
    TMIMETree_WriteItem(self->fTree, body, b);
    // A part given a second body (an inner epilogue after its preamble) keeps the last.
    const tova_pix old = TMIMETree_Body(self->fTree, part);
    // The old body goes only now that the new one exists, so running out of memory leaves the part
    // with the body it had.
    if (old) TTree_Remove(&self->fTree->fTree, old);
    TMIMETree_SetBody(self->fTree, part, body);
    return body;
}

// Stores a text as the name (which 0) or the value (which 1) of a header. A name can be a
// reference into the source; a value is put into the digest in either mode, because it may have to
// be decoded and may later grow by continuation lines.
tova_bool iTMIMEGrammar_SetHeaderSrcSS(TMIMEMakerRecord* self, tova_pix header, int32_t which, const char* text,
                                       int32_t length)
{
    const TMIMEData data = MakerMessage(self);
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self->fTree, header);
    if (which == 0) {
        if (MakerFlags(self) & TOVA_MIMEParser_FLAG_REFSRC) {
            int32_t len = 0;
            const char* base = TMIMEData_SourceText(data, &len);
            TOVA_ASSERT_MSG(base && text >= base && text + length <= base + len, "in_data+in_len <= base+len");
            // Repeats the assertion's test as a refusal: a name from outside the source would give
            // an offset that means nothing there.
            if (!base || text < base || text + length > base + len) return tova_false;
            TMIMEFragment_Reset(&h.fName, TOVA_MIMEFRAG_SOURCE, data.fId, length, tova_true);
            h.fName.fOffset = int32_t(text - base);
        } else {
            const int32_t off = TMIMEData_AppendDigest(data, text, length);
            if (off < 0) return tova_false;
            TMIMEFragment_Reset(&h.fName, TOVA_MIMEFRAG_DIGEST, data.fId, length, tova_true);
            h.fName.fOffset = off;
        }
        TMIMETree_WriteItem(self->fTree, header, h);
        return tova_true;
    }
    if (which != 1) return tova_false;
    int32_t charset = -1;
    int32_t off = -1;
    int32_t stored = length;
    // The first pass measures. A result of 0 or less, which is an empty word or no word at all,
    // sends the text to the digest as it stands.
    const int32_t decoded = MIME_DecodeEncodedWord(text, length, nullptr, 0, nullptr);
    if (decoded > 0) {
        char* p = TMIMEData_ReserveDigest(data, 1, decoded, &off);
        if (!p) return tova_false;
        MIME_DecodeEncodedWord(text, length, p, decoded, &charset);
        // The reservation is released once the word is written; from here on the text is known by
        // its offset and not by the pointer.
        TMIMEData_UnrefDigest(data, 1);
        stored = decoded;
    } else if (length > 0) {
        off = TMIMEData_AppendDigest(data, text, length);
        if (off < 0) return tova_false;
    } else {
        // An empty value is an empty range at the digest's end, so that it
        // can be referenced like any other.
        int32_t used = 0;
        if (!TMIMEData_RefDigest(data, 0, &used)) return tova_false;
        TMIMEData_UnrefDigest(data, 0);
        off = used;
    }
    TMIMEFragment_Reset(&h.fValue, TOVA_MIMEFRAG_DIGEST, data.fId, stored, tova_true);
    h.fValue.fOffset = off;
    // Stays -1 for text that was not an encoded word, and overwrites whatever an earlier value had
    // left.
    h.fCharset = charset;
    TMIMETree_WriteItem(self->fTree, header, h);
    return tova_true;
}

tova_bool iTMIMEGrammar_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which,
                                           int16_t registry, int16_t index, const TMIMEGrammar* grammar)
{
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self->fTree, header);
    // This clears the charset for a name as well as for a value. iTMIMEGrammar_NewHeader therefore
    // stores the name before the value; the other way round, the charset of an encoded value would
    // be lost.
    h.fCharset = -1;
    tova_bool ok = tova_true;
    if (which == 0 || which == 1) {
        TMIMEFragment* f = which == 0 ? &h.fName : &h.fValue;
        TMIMEFragment_Finalize(f);
        TMIMEFragment_Set(f, TOVA_MIMEFRAG_SPECID, TMIMEFragment_SpecIDData(registry, index), 0, tova_true);
    } else {
        tovaDebugPrintfPeer("%s_SetHeaderSrcSpecID : no such src-type %d\n", grammar->fMakerName, which);
        ok = tova_false;
    }
    TMIMETree_WriteItem(self->fTree, header, h);
    return ok;
}

// Joins a continuation line to the value of target. The result is a count, with 0 for failure, and
// iTMIMEGrammar_Header takes anything not above 0 as lack of memory; hence a continuation that is
// not stored still reports its length.
int32_t iTMIMEGrammar_MakerAppendHeaderValue(TMIMEMakerRecord* self, tova_pix target, const char* text,
                                             int32_t length)
{
    const TMIMEData data = MakerMessage(self);
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self->fTree, target);
    const int32_t decoded = MIME_DecodeEncodedWord(text, length, nullptr, 0, nullptr);
    const bool word = decoded > 0;
    if (TMIMEFragment_Type(&h.fValue) != TOVA_MIMEFRAG_DIGEST) {
        // A registry-id value keeps its text; the continuation has nowhere to go.
        return word ? decoded : length;
    }
    int32_t used = 0;
    if (!TMIMEData_RefDigest(data, 0, &used)) return 0;
    TMIMEData_UnrefDigest(data, 0);
    const int32_t old_len = TMIMEFragment_Length(&h.fValue);
    // The value can grow in place if it ends where the digest ends. At offset 100 with length 5
    // and 105 bytes used, adding "abc" reserves 4 and makes the length 9. With 120 used, 9 are
    // reserved at 120, the old 5 are copied there and the offset becomes 120.
    const bool contiguous = h.fValue.fOffset + old_len == used;
    // Plain text is joined with one blank in place of the fold. An encoded word is joined
    // directly, so that a text split over several words comes out whole.
    const int32_t space = !word && old_len > 0 ? 1 : 0;
    const int32_t added = (word ? decoded : length) + space;
    // A value that is no longer the digest's last text moves to its end.
    const int32_t moved = contiguous ? 0 : old_len;
    int32_t off = 0;
    char* p = TMIMEData_ReserveDigest(data, 1, moved + added, &off);
    if (!p) return 0;
    // p - off is the start of the digest as it is after the reservation. The old text is addressed
    // from there because the reservation may have moved the digest.
    if (moved) tova_memmove(p, p - off + h.fValue.fOffset, moved);
    char* at = p + moved;
    if (space) *at++ = ' ';
    if (word) {
        int32_t cs = -1;
        MIME_DecodeEncodedWord(text, length, at, decoded, &cs);
        // A value holds one charset: the first word's stays.
        if (h.fCharset < 0) h.fCharset = cs;
    } else {
        tova_memcpy(at, text, length);
    }
    TMIMEData_UnrefDigest(data, 1);
    if (!contiguous) h.fValue.fOffset = off;
    // Just the length bits change, so the fragment keeps its type and its other marks.
    h.fValue.fWord = (h.fValue.fWord & ~TOVA_MIMEFRAG_LENGTH_MASK) | uint32_t(old_len + added);
    TMIMETree_WriteItem(self->fTree, target, h);
    return word ? decoded : length;
}

// Adds one piece to a body, by decoding or copying it into the digest or by widening a range of
// the source. The count returned differs between the two, the bytes written against the whole
// length so far; what callers may rely on is that a negative number is a failure.
int32_t iTMIMEGrammar_AppendContent(TMIMEMakerRecord* self, tova_pix body, const char* data, int32_t length,
                                    int32_t codec)
{
    const TMIMEData message = MakerMessage(self);
    TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self->fTree, body);
    if (MakerFlags(self) & TOVA_MIMEParser_FLAG_COPY) {
        // Worked on as a local copy and stored with the body, so a piece that fails halfway leaves
        // the carried decoding state as it was before.
        uint32_t flags = b.fFlags;
        const char* piece = data;
        int32_t piece_len = length;
        int32_t need = length;
        if (codec == TOVA_MIMECODEC_QP) {
            TrimQPPiece(&piece, &piece_len, &flags);
            need = piece_len > 0 ? MIME_DecodeQuotedPrintable(piece, piece_len, nullptr, TOVA_INT_MAX) : 0;
        } else if (codec == TOVA_MIMECODEC_BASE64) {
            // Counting moves the group in progress too: a piece that makes no
            // byte still hands its characters on.
            uint32_t probe = flags;
            need = DecodeBase64Piece(piece, piece_len, nullptr, &probe);
            // A piece holding just "Q" completes no byte, yet its 6 bits must reach the next
            // piece. If bytes are due, the flags are left alone here, because the decoding pass
            // below starts from them and moves them itself.
            if (need == 0) flags = probe;
        }
        if (need <= 0) {
            if (need == 0) {
                // An empty body is still a range, at the digest's end.
                if (b.fContent.fOffset < 0) {
                    int32_t used = 0;
                    if (!TMIMEData_RefDigest(message, 0, &used)) return -1;
                    TMIMEData_UnrefDigest(message, 0);
                    b.fContent.fOffset = used;
                }
                // The flags are stored although no text was added; a piece consisting of a soft
                // break alone changes nothing else.
                b.fFlags = flags;
                TMIMETree_WriteItem(self->fTree, body, b);
            }
            return need;
        }
        int32_t off = 0;
        char* p = TMIMEData_ReserveDigest(message, 1, need, &off);
        if (!p) return -1;
        if (b.fContent.fOffset < 0) b.fContent.fOffset = off;
        if (codec == TOVA_MIMECODEC_QP) MIME_DecodeQuotedPrintable(piece, piece_len, p, need);
        else if (codec == TOVA_MIMECODEC_BASE64) DecodeBase64Piece(piece, piece_len, p, &flags);
        else tova_memcpy(p, data, length);
        TMIMEData_UnrefDigest(message, 1);
        // Counts from the body's first byte to the end of this piece. It is right as long as
        // nothing else is put into the digest between two pieces of one body, since a body is a
        // single range.
        const int32_t total = off + need - b.fContent.fOffset;
        b.fFlags = flags;
        b.fContent.fWord =
            (b.fContent.fWord & ~TOVA_MIMEFRAG_LENGTH_MASK) | (uint32_t(total) & TOVA_MIMEFRAG_LENGTH_MASK);
        TMIMETree_WriteItem(self->fTree, body, b);
        return need;
    }
    int32_t len = 0;
    const char* base = TMIMEData_SourceText(message, &len);
    TOVA_ASSERT_MSG(base && data >= base && data + length <= base + len, "in_data+in_len <= base+len");
    // Checked before the subtraction, as the body is kept as an offset: data has to point into the
    // source text that the message holds now.
    if (!base || data < base || data + length > base + len) return -1;
    const int32_t off = int32_t(data - base);
    if (b.fContent.fOffset < 0) b.fContent.fOffset = off;
    TOVA_ASSERT_MSG(b.fContent.fOffset >= 0, "off >= 0");
    // The range runs from the first piece to the end of this one and so takes in whatever lies
    // between. A piece of 50 bytes at 200 and one of 30 at 250 give a length of 80.
    const int32_t total = off + length - b.fContent.fOffset;
    b.fContent.fWord = (b.fContent.fWord & ~TOVA_MIMEFRAG_LENGTH_MASK) | (uint32_t(total) & TOVA_MIMEFRAG_LENGTH_MASK);
    TMIMETree_WriteItem(self->fTree, body, b);
    return total;
}

// The names serve the debug messages. The last member is fOperator: being false, it makes 7 bit
// the default codec and has every header value split at its semicolon.
const TMIMEGrammar kTova_NmlMIMEGrammar = {"iTNmlMIMEParser", "iTNmlMIMETokenizer", "iTNmlMIMEMaker", tova_false};

const TMIMEMakerClass cTova_NmlMIMEMakerClass = TMIMEGrammar_MakerClass<kTova_NmlMIMEGrammar>();

// ---- Parser procedures ------------------------------------------------------------

namespace {

// Ends the parse with TOVA_E_NOMEM. iTMIMEGrammar_NewHeader comes here for an illegal state too,
// and iTMIMEGrammar_EndHeader for a multipart whose boundary could not be taken, so the code alone
// does not prove that memory ran out.
void NoMemory(TMIMEParserRecord* self)
{
    if (self->fState != TOVA_MIMEParser_STATE_ERROR) TOVA_ASSERT(tova_false);
    iTMIMEParser_Fail(self, TOVA_E_NOMEM);
}

// Replaces the tokenizer's boundary by a copy of the part's boundary parameter.
bool TakeBoundary(TMIMEParserRecord* self, tova_pix part, TString* slot)
{
    int32_t n = 0;
    const char* text = TMIMETree_RefBoundary(self->fTree, part, 0, &n);
    if (!text) return false;
    // The text belongs to the tree and is held until the unref, so it is copied before that. The
    // old boundary is freed last: a failure on the way leaves the tokenizer with the one it had.
    TString copy = String_NewSS(text, n);
    TMIMETree_UnrefBoundary(self->fTree, part, 0);
    if (!copy) return false;
    if (*slot) tova_std_vhandle_free(*slot);
    *slot = copy;
    return true;
}

}  // namespace

int32_t iTMIMEGrammar_NotMIMEData(TMIMEParserRecord* self, const char* text, int32_t length)
{
    auto* p = reinterpret_cast<TNmlMIMEParserRecord*>(self);
    // The callback is asked when both the procedure and its user pointer are set; otherwise the
    // answer is 1. An answer of 0 makes iTMIMEGrammar_FindVersion give up with TOVA_E_INVAL.
    if (p->fNotify && p->fNotifyUser) return p->fNotify(p->fNotifyUser, text, length);
    return 1;
}

int32_t iTMIMEGrammar_NotifyVersion(TMIMEParserRecord* self, const char* text, int32_t length)
{
    // Only the beginning is compared, so a comment after "1.0" does no harm. Any other version
    // leaves the state alone, and the line is then handed on as data that is not MIME.
    if (length >= 3 && tova_memcmp(text, "1.0", 3) == 0) {
        self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
        return 1;
    }
    return 0;
}

int32_t iTMIMEGrammar_FoundHeader(TMIMEParserRecord* self)
{
    // The new part is hung under the current one, which must therefore be the root or an open
    // multipart at this point; iTMIMEGrammar_EndCurrentPart sees to that by stepping back from a
    // finished leaf to its parent.
    const tova_pix part = TMIMEMaker_NewChildPart(self->fMakerRecord, self->fCurrentPart);
    if (!part) {
        NoMemory(self);
        return 0;
    }
    self->fCurrentPart = part;
    // No header is open yet. The cleared item keeps a continuation line from being joined to
    // something of the previous part.
    self->fCurrent = tova_pix_nil;
    self->fState = TOVA_MIMEParser_STATE_HEADER;
    return 1;
}

// Makes a header, or a parameter of the current header, depending on the state. A null name or
// value selects the registry pair beside it, which is how one procedure serves text and registry
// ids in both places.
int32_t iTMIMEGrammar_NewHeader(TMIMEParserRecord* self, const TMIMEGrammar* grammar, const char* name,
                                int32_t name_length, int16_t registry, int16_t index, const char* value,
                                int32_t value_length, int16_t value_registry, int16_t value_index)
{
    const int32_t state = self->fState;
    tova_pix h = tova_pix_nil;
    if (state == TOVA_MIMEParser_STATE_HEADER) {
        h = TMIMEMaker_NewHeader(self->fMakerRecord, self->fCurrentPart);
    } else if (state == TOVA_MIMEParser_STATE_HEADER_SUB && self->fCurrent) {
        h = TMIMEMaker_NewSubHeader(self->fMakerRecord, self->fCurrent);
    } else {
        tovaDebugPrintfPeer("%s_NewHeader : illegal state %d\n", grammar->fParserName, state);
        NoMemory(self);
        return 0;
    }
    bool ok = h != tova_pix_nil;
    if (ok) {
        ok = name ? TMIMEMaker_SetHeaderSrcSS(self->fMakerRecord, h, 0, name, name_length)
                  : TMIMEMaker_SetHeaderSrcSpecID(self->fMakerRecord, h, 0, registry, index);
    }
    if (ok) {
        // The value's own fragment stays empty until set; an empty text is still a value.
        ok = value ? (value_length > 0 ? TMIMEMaker_SetHeaderSrcSS(self->fMakerRecord, h, 1, value, value_length)
                                       : iTMIMEGrammar_SetHeaderSrcSS(self->fMakerRecord, h, 1, value, 0))
                   : TMIMEMaker_SetHeaderSrcSpecID(self->fMakerRecord, h, 1, value_registry, value_index);
    }
    if (!ok) {
        NoMemory(self);
        return 0;
    }
    // A new header becomes the current one once name and value are both stored. A parameter does
    // not, so that the parameters after it go to the same header.
    if (state == TOVA_MIMEParser_STATE_HEADER) self->fCurrent = h;
    return 1;
}

int32_t iTMIMEGrammar_AppendHeaderValue(TMIMEParserRecord* self, const char* text, int32_t length)
{
    // A continuation with no header before it is dropped. The answer is 1 and not 0, which the
    // tokenizer would take for lack of memory.
    if (!self->fCurrent) return 1;
    tova_pix target = self->fCurrent;
    if (self->fState == TOVA_MIMEParser_STATE_HEADER_SUB) {
        const tova_pix last = TTree_LastChild(&self->fTree->fTree, self->fCurrent);
        if (last) target = last;
    }
    return TMIMEMaker_AppendHeaderValue(self->fMakerRecord, target, text, length);
}

int32_t iTMIMEGrammar_EndCurrentHeader(TMIMEParserRecord* self)
{
    TOVA_ASSERT_MSG(iTMIMEParser_State(self) == TOVA_MIMEParser_STATE_HEADER ||
                        iTMIMEParser_State(self) == TOVA_MIMEParser_STATE_HEADER_SUB,
                    "iTMIMEParser_State(self) == TOVA_MIMEParser_STATE_HEADER || iTMIMEParser_State(self) == "
                    "TOVA_MIMEParser_STATE_HEADER_SUB");
    // Only the state goes back. The header stays current until another header, the end of the
    // header block or a new part replaces it.
    self->fState = TOVA_MIMEParser_STATE_HEADER;
    return 1;
}

int32_t iTMIMEGrammar_EndHeader(TMIMEParserRecord* self, TMIMEHeaderEndInfo* info, const TMIMEGrammar* grammar)
{
    const int16_t media = TMIMETree_GetContentTypeID(self->fTree, self->fCurrentPart);
    if (media != -1) self->fMediaType = media;
    self->fCharset = TMIMETree_GetCharsetID(self->fTree, self->fCurrentPart);
    const int16_t codec = TMIMETree_GetTransferEncodingID(self->fTree, self->fCurrentPart);
    // A missing or unknown transfer encoding falls back to the grammar's default, so AppendBody
    // has a codec to pass on.
    self->fCodec = codec >= 0 ? codec : int16_t(grammar->fOperator ? TOVA_MIMECODEC_8BIT : TOVA_MIMECODEC_7BIT);
    // The hook runs when charset and codec are set and before the multipart test, so it sees the
    // finished values and what it changes still counts.
    if (self->fClass->fHookEndHeader) self->fClass->fHookEndHeader(self);
    if (TMIMEParser_IsMultipart(self)) {
        // A multipart cannot be split without its boundary, so a missing boundary parameter ends
        // the parse here instead of letting the parts run together as one body.
        if (!info || !info->fBoundary || !TakeBoundary(self, self->fCurrentPart, info->fBoundary)) {
            NoMemory(self);
            return 0;
        }
    }
    self->fState = TOVA_MIMEParser_STATE_BODY;
    // Up to here this was a header. It has to be cleared, since iTMIMEGrammar_AppendBody takes a
    // current item for the body it already made and would append to the header.
    self->fCurrent = tova_pix_nil;
    return 1;
}

int32_t iTMIMEGrammar_AppendBody(TMIMEParserRecord* self, const char* data, int32_t length)
{
    // Reports the bytes as taken, so the tokenizer goes on consuming them and still finds the
    // delimiter behind a skipped body.
    if (self->fSkipBody) return length;
    // An empty epilogue leaves the body a part already has (its preamble).
    if (!self->fCurrent && length == 0 && TMIMETree_Body(self->fTree, self->fCurrentPart)) return 0;
    if (!self->fCurrent) {
        // The body is made with its first piece, so a part whose delimiter follows at once has
        // none.
        self->fCurrent = TMIMEMaker_NewBody(self->fMakerRecord, self->fCurrentPart, self->fCharset, self->fCodec);
        if (!self->fCurrent) {
            NoMemory(self);
            return -1;
        }
    }
    return TMIMEMaker_AppendContent(self->fMakerRecord, self->fCurrent, data, length, self->fCodec);
}

// Moves the parser on at a delimiter. Kind 1 opens the next part of a multipart, kind 2 closes the
// multipart and returns to the one around it, and the slot in info always belongs to the multipart
// whose delimiter is looked for next.
int32_t iTMIMEGrammar_EndCurrentPart(TMIMEParserRecord* self, TMIMEBoundaryInfo* info)
{
    if (self->fClass->fHookEndPart) self->fClass->fHookEndPart(self);
    TTree* tree = &self->fTree->fTree;
    const tova_pix root = TMIMEData_Root(self->fMessage);
    const tova_pix current = self->fCurrentPart;
    const bool multi = TMIMEParser_IsMultipart(self);
    const bool childless = multi && !TTree_FirstChild(tree, current);
    // A multipart still in its preamble has not been opened by a delimiter.
    const bool in_preamble = childless && self->fState == TOVA_MIMEParser_STATE_BODY;
    if (info->fKind == 1 && multi) {
        // The depth counts each open multipart once, also one whose first part is empty.
        if (in_preamble) ++self->fCounter;
        self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
        return 1;
    }
    if (info->fKind == 2) {
        // The current part is the multipart itself when no part is open in it, for instance in its
        // epilogue or right after a delimiter; otherwise it is a leaf and the multipart is its
        // parent.
        const tova_pix closed = multi ? current : TTree_Parent(tree, current);
        // A in which B is nested gives 1 at the first delimiter of A, 2 at that of B, 1 when B
        // closes and 0 when A closes. A multipart closed in its preamble was never counted, so it
        // is not taken off.
        if (!in_preamble) --self->fCounter;
        const tova_pix outer = closed && closed != root ? TTree_Parent(tree, closed) : root;
        self->fCurrentPart = outer;
        self->fCurrent = tova_pix_nil;
        if (!outer || outer == root) {
            // Closing the outermost multipart leaves no delimiter to look for. The slot is set to
            // nil along with the free, because iTMIMEGrammar_FinalizeTokenizer frees whatever it
            // still finds there.
            if (info->fBoundary && *info->fBoundary) {
                tova_std_vhandle_free(*info->fBoundary);
                *info->fBoundary = tova_vhandle_nil;
            }
            self->fCurrentPart = root;
            self->fState = TOVA_MIMEParser_STATE_FINISHED;
            return 1;
        }
        // Back in the outer multipart its own boundary has to be in the slot again, or its next
        // delimiter would be read as text. What follows the inner close is body text of the outer
        // part until then.
        if (!info->fBoundary || !TakeBoundary(self, outer, info->fBoundary)) {
            NoMemory(self);
            return 0;
        }
        self->fState = TOVA_MIMEParser_STATE_BODY;
        return 1;
    }
    self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
    // A delimiter after a leaf makes its parent current, so the next part becomes a sibling. If
    // that parent is the root there is no multipart to go on with, and the message is finished.
    if (!multi) {
        const tova_pix parent = TTree_Parent(tree, current);
        self->fCurrentPart = parent;
        if (!parent || parent == root) {
            self->fCurrentPart = root;
            self->fState = TOVA_MIMEParser_STATE_FINISHED;
        }
    }
    return 1;
}

int32_t iTMIMEGrammar_Hook(TMIMEParserRecord* self)
{
    TOVA_ASSERT(self);
    return 0;
}

// ---- Tokenizer --------------------------------------------------------------------

namespace {

// What one step of the tokenizer did: a result code, and how many bytes from the start of its data
// it is done with. Bytes not counted are presented again, so a step must not count a line it has
// yet to report.
struct StepResult {
    int32_t fCode;
    int32_t fConsumed;
};

// Asked for the four states in which nothing is read, so the default stands for the error state.
const char* StateName(int32_t state)
{
    switch (state) {
    case TOVA_MIMEParser_STATE_UNREADY: return "TOVA_MIMEParser_STATE_UNREADY";
    case TOVA_MIMEParser_STATE_READY: return "TOVA_MIMEParser_STATE_READY";
    case TOVA_MIMEParser_STATE_FINISHED: return "TOVA_MIMEParser_STATE_FINISHED";
    default: return "TOVA_MIMEParser_STATE_ERROR";
    }
}

TMIMEParserRecord* Director(TMIMETokenizerRecord* self) { return self->fDirector; }

StepResult iTMIMEGrammar_FindVersion(TMIMETokenizerRecord* self, const TMIMEGrammar* g, const char* d, int32_t n,
                                     tova_bool eod)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    TMIMEParserRecord* parser = Director(self);
    int32_t pos = 0;
    TMIMELine line{};
    // Lines are taken until one is a version header that the parser accepts. That line is consumed
    // whole and not stored as a header; every other line goes to TMIMEParser_NotMIMEData.
    while (ScanLine(t, d, n, pos, eod, &line) == kLineDecided) {
        const char* text = d + line.fStart;
        int32_t before = 0;
        const char* rest = nullptr;
        int32_t rest_len = 0;
        if (line.fLength > 0 && !IsSpace(uint8_t(text[0])) &&
            MIME_SplitOutsideQuotes(text, line.fLength, ':', &before, &rest, &rest_len) &&
            MIME_FindHeaderNameToken(text, before) == TOVA_MIMEHDR_MIME_VERSION) {
            tova_ss_trim(&rest, &rest_len);
            if (rest_len > 0 && TMIMEParser_NotifyVersion(parser, rest, rest_len)) return {TOVA_E_OK, line.fEnd};
        }
        if (!TMIMEParser_NotMIMEData(parser, text, line.fLength)) {
            tovaDebugPrintfPeer("%s_FindVersion(): invalid data.\n", g->fTokenizerName);
            return {TOVA_E_INVAL, 0};
        }
        pos = line.fEnd;
    }
    if (eod) {
        tovaDebugPrintfPeer("%s_FindVersion(): encount eod. invalid data.\n", g->fTokenizerName);
        return {TOVA_E_INVAL, pos};
    }
    // Whole lines reported so far are consumed and the undecided one is left, so no line is
    // reported twice.
    return {TOVA_E_WOULDBLOCK, pos};
}

StepResult iTMIMEGrammar_FindHeader(TMIMETokenizerRecord* self, const TMIMEGrammar* g, const char* d, int32_t n,
                                    tova_bool eod)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    TMIMEParserRecord* parser = Director(self);
    int32_t pos = 0;
    TMIMELine line{};
    while (ScanHeaderLine(t, d, n, pos, eod, &line) == kLineDecided) {
        int32_t blen = 0;
        const char* boundary = SlotText(t, &blen);
        const int32_t kind = MIME_BoundaryLineKind(d + line.fStart, line.fLength, boundary, blen);
        // Released before the part is ended: ending it may free this very boundary or put another
        // in its place.
        SlotRelease(t);
        if (kind) {
            TMIMEBoundaryInfo info{kind, 0, &t->fBoundary};
            if (!TMIMEParser_EndCurrentPart(parser, &info)) {
                tovaDebugPrintfPeer("%s_FindHeader(): nomem.\n", g->fTokenizerName);
                return {TOVA_E_NOMEM, 0};
            }
            // Remembered for the next call: an empty line directly after a delimiter has a meaning
            // of its own.
            t->fAfterDelimiter = kind == 1;
            // Returns at once, as the state and the boundary may both have changed and the lines
            // after this one can belong to another step.
            return {TOVA_E_WOULDBLOCK, line.fEnd};
        }
        // Blank lines before a header are skipped, except right after a delimiter. There the blank
        // line is the end of an empty header: a part is made for it, and iTMIMEGrammar_Header
        // reads the same line and goes straight to the body.
        if (line.fLength == 0 && !t->fAfterDelimiter) {
            pos = line.fEnd;
            continue;
        }
        t->fAfterDelimiter = tova_false;
        if (!TMIMEParser_FoundHeader(parser)) {
            tovaDebugPrintfPeer("%s_FindHeader(): nomem.\n", g->fTokenizerName);
            return {TOVA_E_NOMEM, 0};
        }
        // Consumes up to the line and not through it; it is the first header line, and
        // iTMIMEGrammar_Header has to see it.
        return {TOVA_E_OK, line.fStart};
    }
    if (eod) return {TOVA_MIMETOKEN_CONSUMED, n};
    return {TOVA_E_WOULDBLOCK, pos};
}

// Registry lookups of a header's or parameter's value by its name's index.
bool LookupValue(int32_t name_index, bool parameter, const char* value, int32_t len, int16_t* out_registry,
                 int16_t* out_index)
{
    // Stays -1 for a name whose values have no registry and for a value the registry does not
    // hold. The caller then stores the value as text and ignores the registry reported.
    int32_t idx = -1;
    if (!parameter && name_index == TOVA_MIMEHDR_CONTENT_TYPE) {
        idx = MIME_FindMediaTypeToken(value, len);
        *out_registry = TOVA_MIMEREG_MEDIATYPE;
    } else if (!parameter && name_index == TOVA_MIMEHDR_CONTENT_TRANSFER_ENCODING) {
        idx = MIME_FindEncodingToken(value, len);
        *out_registry = TOVA_MIMEREG_ENCODING;
    } else if (parameter && name_index == TOVA_MIMEHDR_CHARSET) {
        const TCharSetInfo* cs = len > 0 ? CharSetInfo_FindByName(value, len) : nullptr;
        idx = cs ? TCharSetInfo_ID(cs) : -1;
        *out_registry = TOVA_MIMEREG_CHARSET;
    } else if (parameter && name_index == TOVA_MIMEHDR_TYPE) {
        idx = MIME_FindMediaTypeToken(value, len);
        *out_registry = TOVA_MIMEREG_MEDIATYPE;
    }
    *out_index = int16_t(idx);
    return idx >= 0;
}

bool ReportHeader(TMIMEParserRecord* parser, const char* name, int32_t name_len, bool parameter, const char* value,
                  int32_t value_len)
{
    // Three forms are stored. An unknown name keeps name and value as text; a known name becomes
    // an id; and if the value is found as well, as with a Content-Type whose media type is
    // registered, both are ids.
    const int32_t n = MIME_FindHeaderNameToken(name, name_len);
    if (n < 0) return TMIMEParser_NewHeaderSS(parser, name, name_len, value, value_len) != 0;
    int16_t reg = 0, idx = -1;
    if (LookupValue(n, parameter, value, value_len, &reg, &idx))
        return TMIMEParser_NewHeaderII(parser, TOVA_MIMEREG_NAME, int16_t(n), reg, idx) != 0;
    return TMIMEParser_NewHeaderIS(parser, TOVA_MIMEREG_NAME, int16_t(n), value, value_len) != 0;
}

// Handles one header line per call, beginning at the first byte of the data. A line with
// parameters is handled up to its first semicolon, and the rest of it is left to
// iTMIMEGrammar_SubHeader.
StepResult iTMIMEGrammar_Header(TMIMETokenizerRecord* self, const TMIMEGrammar* g, const char* d, int32_t n,
                                tova_bool eod)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    TMIMEParserRecord* parser = Director(self);
    TMIMELine line{};
    if (ScanHeaderLine(t, d, n, 0, eod, &line) != kLineDecided) return {eod ? TOVA_E_INVAL : TOVA_E_WOULDBLOCK, 0};
    // Only a line of no bytes ends the header. One made of blanks begins with white space and
    // counts as a continuation.
    if (line.fLength == 0) {
        TMIMEHeaderEndInfo info{&t->fBoundary};
        if (!TMIMEParser_EndHeader(parser, &info)) {
            tovaDebugPrintfPeer("%s_Header(): nomem.\n", g->fTokenizerName);
            return {TOVA_E_NOMEM, 0};
        }
        return {TOVA_MIMETOKEN_HEADER_END, line.fEnd};
    }
    const char* text = d + line.fStart;
    const bool continuation = IsSpace(uint8_t(text[0]));
    const char* name = nullptr;
    int32_t name_len = 0;
    const char* value = text;
    int32_t value_len = line.fLength;
    bool has_header = true;
    if (!continuation) {
        int32_t colon = 0;
        while (colon < line.fLength && text[colon] != ':') ++colon;
        if (colon >= line.fLength) {
            // A line without a colon is no header. It is consumed without being reported, and the
            // lines after it are read as usual.
            has_header = false;
        } else {
            name = text;
            name_len = colon;
            value = text + colon + 1;
            value_len = line.fLength - colon - 1;
        }
    }
    bool semicolon = false;
    const char* after = nullptr;
    if (has_header) {
        // Under a grammar with fOperator set, continuations and names beginning "X-" in either
        // case keep their text as it is: no split at a semicolon, and after the name at most one
        // blank is dropped.
        const bool raw = g->fOperator && (continuation || (name_len >= 2 && (name[0] | 0x20) == 'x' && name[1] == '-'));
        if (raw) {
            if (continuation) tova_ss_skip_space(&value, &value_len);
            else if (value_len > 0 && value[0] == ' ') {
                ++value;
                --value_len;
            }
        } else {
            tova_ss_skip_space(&value, &value_len);
            int32_t before = 0;
            int32_t rest_len = 0;
            semicolon = MIME_SplitOutsideQuotes(value, value_len, ';', &before, &after, &rest_len);
            value_len = before;
        }
        bool ok = true;
        if (continuation) {
            // A continuation of blanks alone adds nothing, not even the joining blank.
            if (value_len > 0) ok = TMIMEParser_AppendHeaderValue(parser, value, value_len) > 0;
        } else if (name_len > 0) {
            ok = ReportHeader(parser, name, name_len, false, value, value_len);
        }
        if (!ok) {
            tovaDebugPrintfPeer("%s_Header(): nomem.\n", g->fTokenizerName);
            return {TOVA_E_NOMEM, 0};
        }
    }
    if (semicolon && parser->fCurrent && (continuation || name_len > 0)) {
        parser->fState = TOVA_MIMEParser_STATE_HEADER_SUB;
        // The offset is just behind the semicolon. "Content-Type: text/plain; charset=utf-8" has
        // it at 24, so 25 bytes are consumed and the next read begins with " charset=utf-8", in
        // the state set above.
        return {TOVA_MIMETOKEN_SUBHEADER, int32_t(after - d)};
    }
    // If no next byte is there to judge, nothing is ended. The state is still that of a header, so
    // the next line is read by this step either way.
    if (NextLineEndsHeader(d, n, line.fEnd) && parser->fCurrent) {
        if (!TMIMEParser_EndCurrentHeader(parser)) {
            tovaDebugPrintfPeer("%s_Header(): invalid data.\n", g->fTokenizerName);
            return {TOVA_E_INVAL, 0};
        }
    }
    return {TOVA_E_OK, line.fEnd};
}

StepResult iTMIMEGrammar_SubHeader(TMIMETokenizerRecord* self, const TMIMEGrammar* g, const char* d, int32_t n,
                                   tova_bool eod)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    TMIMEParserRecord* parser = Director(self);
    TMIMELine line{};
    if (ScanHeaderLine(t, d, n, 0, eod, &line) != kLineDecided) return {eod ? TOVA_E_INVAL : TOVA_E_WOULDBLOCK, 0};
    const char* text = d + line.fStart;
    int32_t len = line.fLength;
    // The rest of the line is cut at each semicolon outside quotes. It may be empty, as after
    // "text/plain;" at a line end; then nothing is reported here and the parameters are expected
    // on the folded line that follows.
    while (len > 0) {
        int32_t before = 0;
        const char* rest = nullptr;
        int32_t rest_len = 0;
        MIME_SplitOutsideQuotes(text, len, ';', &before, &rest, &rest_len);
        const char* p = text;
        int32_t plen = before;
        int32_t eq = 0;
        while (eq < plen && p[eq] != '=') ++eq;
        // A piece without "=" is passed over. The first "=" divides, so later ones belong to the
        // value.
        if (eq < plen) {
            const char* name = p;
            int32_t name_len = eq;
            const char* value = p + eq + 1;
            int32_t value_len = plen - eq - 1;
            tova_ss_trim(&name, &name_len);
            tova_ss_trim(&value, &value_len);
            // A quoted value is read as the writer puts it: up to its
            // closing quote, a backslash protecting a quote or a backslash.
            char* unescaped = nullptr;
            // Memory is needed only if a quoted value contains a backslash; any other is trimmed
            // of its quotes where it stands. The copy is never longer than the value, so value_len
            // bytes suffice.
            if (value_len > 0 && value[0] == '"' && tova_memchr(value, '\\', value_len)) {
                unescaped = static_cast<char*>(tova_std_memory_alloc(value_len));
                if (!unescaped) return {TOVA_E_NOMEM, 0};
                int32_t k = 0;
                for (int32_t i = 1; i < value_len && value[i] != '"'; ++i) {
                    // A quoted a\"b becomes the three characters a"b. In a quoted C:\dir the
                    // backslash protects neither a quote nor a backslash and is kept.
                    if (value[i] == '\\' && i + 1 < value_len && (value[i + 1] == '"' || value[i + 1] == '\\')) ++i;
                    unescaped[k++] = value[i];
                }
                value = unescaped;
                value_len = k;
            } else {
                while (value_len > 0 && value[0] == '"') {
                    ++value;
                    --value_len;
                }
                while (value_len > 0 && value[value_len - 1] == '"') --value_len;
            }
            const bool ok = name_len <= 0 || ReportHeader(parser, name, name_len, true, value, value_len);
            // Freed after the report, which still reads the text, and before the test below, so
            // that the failing return does not lose the memory.
            if (unescaped) tova_std_memory_free(unescaped);
            if (!ok) {
                tovaDebugPrintfPeer("%s_SubHeader(): failed new header. nomem.\n", g->fTokenizerName);
                return {TOVA_E_NOMEM, 0};
            }
        }
        text = rest;
        len = rest_len;
    }
    // An empty line or a new header after the parameters ends them; the test
    // needs one byte, which a decided line always has unless the data ended.
    if (NextLineEndsHeader(d, n, line.fEnd) || (eod && line.fEnd >= n)) {
        TMIMEParser_EndCurrentHeader(parser);
        return {TOVA_E_OK, line.fEnd};
    }
    // A folded line follows, and the state stays as it is so that the line is read as further
    // parameters.
    return {TOVA_MIMETOKEN_SUBHEADER, line.fEnd};
}

StepResult iTMIMEGrammar_Body(TMIMETokenizerRecord* self, const TMIMEGrammar* g, const char* d, int32_t n,
                              tova_bool eod)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    TMIMEParserRecord* parser = Director(self);
    int32_t blen = 0;
    int32_t pos = 0;
    // The start of the body text seen but not yet appended, or -1 if there is none. Lines are
    // gathered into one run and appended together, not one by one.
    int32_t run = -1;
    // The length of the last line's end, held back because a line end directly before a delimiter
    // belongs to the delimiter and not to the body.
    int32_t last_break = 0;
    TMIMELine line{};
    auto append = [&](int32_t from, int32_t to) -> bool {
        if (TMIMEParser_AppendBody(parser, d + from, to - from) < 0) {
            tovaDebugPrintfPeer("%s_Body(): failed appending body.\n", g->fTokenizerName);
            return false;
        }
        return true;
    };
    auto end_part = [&](int32_t kind) -> bool {
        TMIMEBoundaryInfo info{kind, 0, &t->fBoundary};
        if (!TMIMEParser_EndCurrentPart(parser, &info)) {
            tovaDebugPrintfPeer("%s_Body(): failed ending current part.\n", g->fTokenizerName);
            return false;
        }
        return true;
    };
    LineScan scan;
    while ((scan = ScanLine(t, d, n, pos, eod, &line)) == kLineDecided) {
        const char* boundary = SlotText(t, &blen);
        const int32_t kind = MIME_BoundaryLineKind(d + line.fStart, line.fLength, boundary, blen);
        SlotRelease(t);
        if (kind) {
            // In "ab\r\ncd\r\n--X" the run starts at 0 and the delimiter at 8; with a break of 2,
            // the 6 bytes "ab\r\ncd" are appended.
            if (run >= 0 && !append(run, line.fStart - last_break)) return {TOVA_E_NOMEM, 0};
            if (!end_part(kind)) return {TOVA_E_NOMEM, 0};
            t->fAfterDelimiter = kind == 1;
            return {TOVA_E_OK, line.fEnd};
        }
        if (run < 0) run = line.fStart;
        last_break = line.fBreak;
        pos = line.fEnd;
    }
    if (run >= 0) {
        if (!eod) {
            if (!append(run, pos - last_break)) return {TOVA_E_NOMEM, 0};
            // The line end held back is not consumed, so the next read starts with it and sees an
            // empty line first. If a delimiter comes next, the line end is dropped; if text comes,
            // it is appended with that text.
            return {TOVA_E_WOULDBLOCK, pos - last_break};
        }
        const char* boundary = SlotText(t, &blen);
        // No line end will come for the tail, so it is tested here for a delimiter. If it is one,
        // the line end before it is left out of the body.
        const int32_t kind = MIME_BoundaryLineKind(d + pos, n - pos, boundary, blen);
        SlotRelease(t);
        if (!append(run, kind ? pos - last_break : pos)) return {TOVA_E_NOMEM, 0};
        // Consumes up to the tail, which the next read finds alone and deals with below, as a
        // delimiter or as the last text. With no tail, everything is consumed and the parse ends.
        return {TOVA_E_WOULDBLOCK, pos};
    }
    if (eod) {
        const char* boundary = SlotText(t, &blen);
        const int32_t kind = MIME_BoundaryLineKind(d, n, boundary, blen);
        SlotRelease(t);
        if (kind) {
            if (!end_part(kind)) return {TOVA_E_NOMEM, 0};
            t->fAfterDelimiter = kind == 1;
            return {TOVA_E_OK, n};
        }
        // A last body line without a line end is still body text.
        if (!append(0, n)) return {TOVA_E_NOMEM, 0};
        return {TOVA_MIMETOKEN_CONSUMED, n};
    }
    (void)scan;
    return {TOVA_E_WOULDBLOCK, pos};
}

}  // namespace

// Runs one step for the state and returns the bytes consumed or an error code. A state in which
// nothing is read returns 0, so a caller must not repeat the call on that result alone.
int32_t iTMIMEGrammar_Read(TMIMETokenizerRecord* self, const TMIMEGrammar* g, int32_t state, const char* data,
                           int32_t length, tova_bool end_of_data)
{
    StepResult r{};
    switch (state) {
    case TOVA_MIMEParser_STATE_UNREADY:
    case TOVA_MIMEParser_STATE_READY:
    case TOVA_MIMEParser_STATE_FINISHED:
    case TOVA_MIMEParser_STATE_ERROR:
        tovaDebugPrintfPeer("%s_Read : current state was %d(%s)\n", g->fTokenizerName, state, StateName(state));
        return 0;
    case TOVA_MIMEParser_STATE_FINDVERSION: r = iTMIMEGrammar_FindVersion(self, g, data, length, end_of_data); break;
    case TOVA_MIMEParser_STATE_FINDHEADER: r = iTMIMEGrammar_FindHeader(self, g, data, length, end_of_data); break;
    case TOVA_MIMEParser_STATE_HEADER: r = iTMIMEGrammar_Header(self, g, data, length, end_of_data); break;
    case TOVA_MIMEParser_STATE_HEADER_SUB: r = iTMIMEGrammar_SubHeader(self, g, data, length, end_of_data); break;
    case TOVA_MIMEParser_STATE_BODY: r = iTMIMEGrammar_Body(self, g, data, length, end_of_data); break;
    default:
        tovaDebugPrintfPeer("%s_Read : unsupported state... %d\n", g->fTokenizerName, state);
        return 0;
    }
    // Done for each step that ran, since the kept offsets count from the start of data, which
    // moves by the bytes consumed before the next read.
    KeepLineScan(reinterpret_cast<TNmlMIMETokenizerRecord*>(self), r.fConsumed);
    // ChangeState: the counters move for every code that consumed, and an
    // error code puts the parser into its error state.
    switch (r.fCode) {
    case TOVA_E_OK:
    case TOVA_MIMETOKEN_CONSUMED:
    case TOVA_MIMETOKEN_HEADER_END:
    case TOVA_MIMETOKEN_SUBHEADER:
    case TOVA_E_WOULDBLOCK:
        return r.fConsumed;
    case TOVA_E_NOMEM:
    case TOVA_E_INVAL:
        iTMIMEParser_Fail(Director(self), r.fCode);
        return r.fCode;
    default:
        tovaDebugPrintfPeer("%s_ChangeState : unsupported input %d\n", g->fTokenizerName, r.fCode);
        return r.fConsumed;
    }
}

tova_bool iTMIMEGrammar_InitializeTokenizer(TMIMETokenizerRecord* self)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    t->fBoundary = tova_vhandle_nil;
    t->fAfterDelimiter = tova_false;
    // Two zeros stand for no scan kept, so the first line is scanned from its start.
    t->fLineStart = 0;
    t->fLineScanned = 0;
    return tova_true;
}

void iTMIMEGrammar_FinalizeTokenizer(TMIMETokenizerRecord* self)
{
    auto* t = reinterpret_cast<TNmlMIMETokenizerRecord*>(self);
    if (t->fBoundary) tova_std_vhandle_free(t->fBoundary);
    t->fBoundary = tova_vhandle_nil;
}

const TMIMETokenizerClass cTova_NmlMIMETokenizerClass = TMIMEGrammar_TokenizerClass<kTova_NmlMIMEGrammar>();

// ---- Stream parser ----------------------------------------------------------------

int32_t iTMIMEGrammar_ProgressBytes(TMIMEParserRecord* self, const TMIMEGrammar* g, const char* data,
                                    int32_t length, tova_bool end_of_data, int32_t* out_consumed)
{
    *out_consumed = 0;
    const int32_t state = self->fState;
    // Without bytes there is nothing for a step to do: the parser waits, or finishes if no more
    // are coming, whatever part it was in.
    if (length == 0 && state != TOVA_MIMEParser_STATE_UNREADY && state != TOVA_MIMEParser_STATE_ERROR) {
        if (!end_of_data) return TOVA_E_WOULDBLOCK;
        self->fState = TOVA_MIMEParser_STATE_FINISHED;
        return TOVA_E_OK;
    }
    switch (state) {
    case TOVA_MIMEParser_STATE_UNREADY:
        tovaDebugPrintfPeer("%s_Progress : current state was %d(TOVA_MIMEParser_STATE_UNREADY)\n", g->fParserName,
                            state);
        return -1;
    case TOVA_MIMEParser_STATE_FINISHED:
        tovaDebugPrintfPeer("%s_Progress : current state was %d(TOVA_MIMEParser_STATE_FINISHED)\n", g->fParserName,
                            state);
        return 0;
    case TOVA_MIMEParser_STATE_ERROR:
        tovaDebugPrintfPeer("%s_Progress : current state was %d(TOVA_MIMEParser_STATE_ERROR)\n", g->fParserName,
                            state);
        return self->fError;
    case TOVA_MIMEParser_STATE_READY:
        // The change takes effect in this same call, and the bytes given with it are read for the
        // first header.
        self->fState = TOVA_MIMEParser_STATE_FINDHEADER;
        break;
    default:
        if (state > TOVA_MIMEParser_STATE_ERROR) {
            tovaDebugPrintfPeer("%s_Progress : unsupported state...\n", g->fParserName);
            return -1;
        }
        break;
    }
    const int32_t r = TMIMETokenizer_Read(self->fTokenizerRecord, self->fState, data, length, end_of_data);
    // An error recorded while the step ran outweighs the count it returned. The consumed count is
    // then left at 0.
    if (self->fError != 0) {
        self->fState = TOVA_MIMEParser_STATE_ERROR;
        return self->fError;
    }
    if (r < 0) {
        iTMIMEParser_Fail(self, r);
        return r;
    }
    *out_consumed = r;
    // All bytes used and none to come is the end of the message, even inside a header or an open
    // multipart.
    if (r == length && end_of_data) {
        if (self->fState != TOVA_MIMEParser_STATE_ERROR) self->fState = TOVA_MIMEParser_STATE_FINISHED;
        return TOVA_E_OK;
    }
    // Also returned after a step that made progress. The caller tells the cases apart by the
    // consumed count and calls again for the next step.
    return TOVA_E_WOULDBLOCK;
}

int32_t iTMIMEGrammar_Progress(TMIMEParserRecord* self, const TMIMEGrammar* g)
{
    int32_t consumed = 0;
    if (iTMIMEParser_RefSrc(self)) {
        int32_t length = 0;
        uint32_t eod = 0;
        const char* src = TMIMEData_RefSource(self->fMessage, 0, &length, &eod);
        if (!src) {
            // No source yet is treated as no bytes with more to come, so a parser in good order
            // answers that it is waiting, and one in error still reports its error.
            const int32_t r = iTMIMEGrammar_ProgressBytes(self, g, "", 0, tova_false, &consumed);
            return r;
        }
        // Kept within the source, so that the remaining length passed on cannot be negative.
        const int32_t from = self->fSourcePosition < length ? self->fSourcePosition : length;
        const int32_t r = iTMIMEGrammar_ProgressBytes(self, g, src + from, length - from, eod != 0, &consumed);
        self->fSourcePosition = from + consumed;
        // Held until the step is over, since the step reads the source text through src.
        TMIMEData_UnrefSource(self->fMessage, 0);
        return r;
    }
    TMIMEBuffer* buffer = &reinterpret_cast<TNmlMIMEParserRecord*>(self)->fBuffer;
    int32_t length = 0;
    const char* p = TMIMEBuffer_Lock(buffer, &length);
    const int32_t r = iTMIMEGrammar_ProgressBytes(self, g, p ? p : "", length, buffer->fEndOfData, &consumed);
    // Follows on every path, also with 0 consumed, because it is what releases the lock taken
    // above.
    TMIMEBuffer_Consume(buffer, consumed);
    return r;
}

tova_bool iTMIMEGrammar_InitializeParser(TMIMEParserRecord* self, MIMEData* tree, const TMIMEMakerClass* maker,
                                         const TMIMETokenizerClass* tokenizer)
{
    auto* p = reinterpret_cast<TNmlMIMEParserRecord*>(self);
    // Each object is made only if the one before it was, so a single test at the end covers them
    // all and the cleanup deletes just those that exist.
    self->fMessage = MIMEData_New(tree);
    self->fMaker = self->fMessage ? TMIMEMaker_New(maker, tree) : tova_handle_nil;
    self->fTokenizer = self->fMaker ? TMIMETokenizer_New(tokenizer) : tova_handle_nil;
    const bool ok = self->fTokenizer && TMIMEBuffer_Initialize(&p->fBuffer);
    if (!ok) {
        if (self->fTokenizer) TMIMETokenizer_Delete(self->fTokenizer);
        if (self->fMaker) TMIMEMaker_Delete(self->fMaker);
        if (self->fMessage) TMIMEData_Delete(self->fMessage);
        // Clears the whole derived record, the buffer included, so that no deleted handle stays in
        // it.
        tova_memset(self, 0, int32_t(sizeof(TNmlMIMEParserRecord)));
        return tova_false;
    }
    self->fTree = tree;
    self->fCurrentPart = TMIMEData_Root(self->fMessage);
    self->fCurrent = tova_pix_nil;
    self->fError = 0;
    self->fState = TOVA_MIMEParser_STATE_READY;
    self->fCounter = 0;
    self->fSkipBody = 0;
    p->fNotify = nullptr;
    p->fNotifyUser = nullptr;
    return tova_true;
}

void iTMIMEGrammar_FinalizeParser(TMIMEParserRecord* self)
{
    auto* p = reinterpret_cast<TNmlMIMEParserRecord*>(self);
    // The handles are tested one by one because a record cleared by a failed initialisation has
    // none of them.
    if (self->fMessage) TMIMEData_Delete(self->fMessage);
    if (self->fMaker) TMIMEMaker_Delete(self->fMaker);
    if (self->fTokenizer) TMIMETokenizer_Delete(self->fTokenizer);
    TMIMEBuffer_Finalize(&p->fBuffer);
}

const TMIMEParserClass cTova_NmlMIMEParserClass =
    TMIMEGrammar_ParserClass<kTova_NmlMIMEGrammar, cTova_NmlMIMEMakerClass, cTova_NmlMIMETokenizerClass>();

// ---- Handle operations ------------------------------------------------------------

TMIMEParser TNmlMIMEParser_New(MIMEData* tree, uint32_t flags)
{
    return TMIMEParser_New(&cTova_NmlMIMEParserClass, tree, flags);
}

// Both pointers are stored as given and used in later steps, so whatever user points to has to
// last until it is replaced or the parser is gone.
void TNmlMIMEParser_SetNotify(TMIMEParser self, TNmlMIMENotifyProc proc, void* user)
{
    auto* p = self ? static_cast<TNmlMIMEParserRecord*>(tova_std_handle_lock(self)) : nullptr;
    if (!p) return;
    p->fNotify = proc;
    p->fNotifyUser = user;
    tova_std_handle_unlock(self);
}

tova_bool TNmlMIMEParser_PushData(TMIMEParser self, const void* data, int32_t length, tova_bool end_of_data)
{
    auto* p = self ? static_cast<TNmlMIMEParserRecord*>(tova_std_handle_lock(self)) : nullptr;
    if (!p) return tova_false;
    // Fills the parser's own buffer. A parser that refers to a source does not read it; that one
    // gets its bytes through TNmlMIMEParser_SetSource.
    const tova_bool ok = TMIMEBuffer_PushData(&p->fBuffer, data, length, end_of_data);
    tova_std_handle_unlock(self);
    return ok;
}

tova_bool TNmlMIMEParser_SetSource(TMIMEParser self, const void* bytes, int32_t length, tova_bool end_of_data)
{
    auto* p = self ? static_cast<TMIMEParserRecord*>(tova_std_handle_lock(self)) : nullptr;
    if (!p) return tova_false;
    tova_bool ok = tova_false;
    if (iTMIMEParser_RefSrc(p) && p->fMessage) {
        // The position reached is not reset. A longer source given later must therefore begin with
        // the bytes already consumed, and parsing goes on behind them.
        TMIMEData_SetSource(p->fMessage, bytes, length, end_of_data);
        ok = tova_true;
    }
    tova_std_handle_unlock(self);
    return ok;
}

int32_t TNmlMIMEParser_Step(TMIMEParser self, int32_t* out_room)
{
    const int32_t r = TMIMEParser_Progress(self);
    // The room is what a push can still take without enlarging the buffer, counting space that
    // sliding the data would free. After the end of data it is 0, since a push would be refused.
    if (out_room) {
        auto* p = static_cast<TNmlMIMEParserRecord*>(tova_std_handle_lock(self));
        *out_room = p->fBuffer.fEndOfData ? 0 : p->fBuffer.fCapacity - p->fBuffer.fLength;
        tova_std_handle_unlock(self);
    }
    return r;
}

namespace {

// Carries the arguments through the single user pointer of TMIMEParser_RunLocked. It lives on the
// caller's stack and is valid for that one call.
struct ProgressDataArgs {
    const TMIMEGrammar* fGrammar;
    const char* fData;
    int32_t fLength;
    tova_bool fEndOfData;
    int32_t* fConsumed;
};

int32_t ProgressDataStep(TMIMEParserRecord* self, void* user)
{
    auto* a = static_cast<ProgressDataArgs*>(user);
    return iTMIMEGrammar_ProgressBytes(self, a->fGrammar, a->fData, a->fLength, a->fEndOfData, a->fConsumed);
}

}  // namespace

// Parses the caller's bytes directly, past both the buffer and the source. The caller keeps what
// was not consumed and must pass it again, unchanged and with new bytes behind it, because the
// kept line scan relies on it.
int32_t iTMIMEGrammar_ProgressData(TMIMEParser self, const TMIMEGrammar* grammar, const char* data, int32_t length,
                                   tova_bool end_of_data, int32_t* out_consumed)
{
    // Starts at 0, so the caller gets a defined count even if the step does not run.
    int32_t consumed = 0;
    ProgressDataArgs args{grammar, data, length, end_of_data, &consumed};
    const int32_t r = TMIMEParser_RunLocked(self, ProgressDataStep, &args);
    if (out_consumed) *out_consumed = consumed;
    return r;
}

int32_t TNmlMIMEParser_ProgressData(TMIMEParser self, const char* data, int32_t length, tova_bool end_of_data,
                                    int32_t* out_consumed)
{
    return iTMIMEGrammar_ProgressData(self, &kTova_NmlMIMEGrammar, data, length, end_of_data, out_consumed);
}
