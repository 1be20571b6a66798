// POST data readers: the chunked encoders for URL-encoded, plain-text,
// multipart and raw bodies, their total length, and whole bodies at once.
#include "tova/libinet/content/tova_postdata.h"

#include <cstring>

#include "tova/libinet/util/tova_inet_util.h"

namespace {

// Produce sets the writing state whenever it has work to do and the done state after the closing
// part. From then on a fill adds nothing until TPostDataReader_Rewind puts the start state back.
constexpr int32_t kStateStart = 0;
constexpr int32_t kStateWriting = 1;
constexpr int32_t kStateDone = 26;

// Lengths and tokens lie in the block high byte first and at any alignment, so they are put
// together byte by byte: 00 00 01 02 gives 258.
uint32_t GetBE32(const uint8_t* at)
{
    // The casts come before the shifts, so that a first byte of 0x80 or more is not shifted into
    // the sign bit of an int.
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// A stretch of bytes inside the locked block, neither copied nor NUL-terminated. It is valid only
// while the block stays locked, which Produce sees to for its whole run.
struct Span {
    const char* fText;
    int32_t fLength;
};

// One item of on-demand data as it lies in the block.
struct ItemView {
    uint8_t fKind;
    Span fName;
    Span fValue;        // the value, or the file name of a file item
    Span fContentType;
    Span fContents;     // the bytes of a file item that holds them
    const char* fPath;  // NUL-terminated inside the block; nil for a special file
    int32_t fPathLength;
    uint32_t fToken;
    int32_t fNext;      // offset of the next item
};

// Reads a four-byte length and the bytes after it, and moves *at past both. With 00 00 00 03 'a'
// 'b' 'c' and a length of 7, *at goes from 0 to 7; with a length of 6 the read fails and *at stays
// where it was.
bool ReadSpan(const uint8_t* block, int32_t length, int32_t* at, Span* out)
{
    if (length - *at < 4)
        return false;
    const uint32_t n = GetBE32(block + *at);
    // The comparison is unsigned, so a length with its top bit set is refused here and does not
    // turn negative in the cast below. The check above keeps the right-hand side from going below
    // zero.
    if (n > uint32_t(length - *at - 4))
        return false;
    out->fText = reinterpret_cast<const char*>(block + *at + 4);
    out->fLength = int32_t(n);
    *at += 4 + int32_t(n);
    return true;
}

// Walks one item: the name, a kind byte, then the fields of that kind in their stored order. The
// offset is a copy, so the caller learns where the item ends only from fNext, which is set on
// success alone.
bool ParseItem(const uint8_t* block, int32_t length, int32_t at, ItemView* out)
{
    *out = ItemView{};
    if (!ReadSpan(block, length, &at, &out->fName) || at >= length)
        return false;
    out->fKind = block[at++];
    switch (out->fKind) {
    case TOVA_POSTDATA_IS_VALUE:
        if (!ReadSpan(block, length, &at, &out->fValue))
            return false;
        break;
    case TOVA_POSTDATA_IS_FILE: {
        Span path;
        if (!ReadSpan(block, length, &at, &out->fValue) || !ReadSpan(block, length, &at, &out->fContentType) ||
            !ReadSpan(block, length, &at, &path) || path.fLength < 1)
            return false;
        out->fPath = path.fText;
        // The stored path length counts the closing NUL, so at least 1 is required above. A length
        // of 1 is an empty path, for which WriteFile sends no content.
        out->fPathLength = path.fLength - 1;
        break;
    }
    case TOVA_POSTDATA_IS_FILECONTENTS:
        if (!ReadSpan(block, length, &at, &out->fValue) || !ReadSpan(block, length, &at, &out->fContentType) ||
            !ReadSpan(block, length, &at, &out->fContents))
            return false;
        break;
    case TOVA_POSTDATA_IS_SPECIALFILE:
        if (!ReadSpan(block, length, &at, &out->fValue) || !ReadSpan(block, length, &at, &out->fContentType) ||
            length - at < 4)
            return false;
        out->fToken = GetBE32(block + at);
        at += 4;
        break;
    default:
        return false;
    }
    out->fNext = at;
    return true;
}

// ---- The encoders ------------------------------------------------------------------------
// Each item (and the closing part after the last one) is a short list of
// pieces. Text pieces are written only whole; raw, form-encoded, file and
// special-file pieces may stop anywhere and go on at the exact byte.
enum class PieceKind { Text, Raw, Form, Quoted, File, Special };

// fToken matters only for a special file, whose fText is nil. For a file piece fText is the path,
// not bytes to send.
struct Piece {
    PieceKind fKind;
    const char* fText;
    int32_t fLength;
    uint32_t fToken;
};

// The longest list is a multipart file item with 16 pieces. Add does not check the bound, so a
// change that lengthens a part has to keep within this number.
constexpr int32_t kMaxPieces = 20;

struct PieceList {
    Piece fPiece[kMaxPieces];
    int32_t fCount = 0;
    bool fLast = false;  // the closing part: the body ends after it
    int32_t fNext = 0;

    void Add(PieceKind kind, const char* text, int32_t length, uint32_t token = 0)
    {
        fPiece[fCount++] = Piece{kind, text, length, token};
    }
    // Only the pointer is kept, so the text has to outlive the list; the callers pass string
    // literals.
    void Text(const char* text) { Add(PieceKind::Text, text, int32_t(strlen(text))); }
};

// Where the pieces go: the chunk, or nowhere while counting.
struct Sink {
    char* fOut;           // nil while counting
    int32_t fRoom;
    int32_t fWritten;
    int64_t fCounted;
    bool fCleanUp;        // counting run that deletes special files
    const TPostData* fData;
};

// Both values are positive because Produce takes a negative result of WritePiece as an error to
// hand on.
enum : int32_t { kPieceDone = 1, kPieceFull = 2 };

// The bytes a form-encoded body carries as they are. The ranges are spelled out in ASCII, so the
// locale has no say; a space is not among them, as FormGroup turns it into '+'.
bool Unchanged(uint8_t b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '*' || b == '-' ||
           b == '.' || b == '_';
}

// What one byte (or a CR LF) of a piece is written as: its group of bytes,
// their count, and how many bytes of the piece it stands for.
using EscapeProc = int32_t (*)(const uint8_t* text, int32_t at, int32_t length, char* group, int32_t* used);

constexpr char kHex[] = "0123456789ABCDEF";

// Always three bytes with upper-case digits, for example 0xE9 becomes "%E9".
int32_t Percent(uint8_t b, char* group)
{
    group[0] = '%';
    group[1] = kHex[b >> 4];
    group[2] = kHex[b & 15];
    return 3;
}

int32_t FormGroup(const uint8_t* text, int32_t at, int32_t length, char* group, int32_t* used)
{
    const uint8_t b = text[at];
    // A lone CR, a lone LF and a CR LF pair all go out as the same six bytes, which is what sets
    // the size of the group buffer in WriteEscaped.
    if (b == '\r' || b == '\n') {
        memcpy(group, "%0D%0A", 6);
        // The look ahead is into the whole piece, not the chunk, so a pair is never counted as two
        // line ends because a chunk was full. For "a\r\nb" at offset 1, both bytes are used up and
        // 'b' comes next.
        if (b == '\r' && at + 1 < length && text[at + 1] == '\n')
            *used = 2;
        return 6;
    }
    if (b == ' ' || Unchanged(b)) {
        group[0] = b == ' ' ? '+' : char(b);
        return 1;
    }
    return Percent(b, group);
}

// A name or file name between the double quotes of a part's header: a quote
// or a line end in it would end the name, or the header, early.
int32_t QuotedGroup(const uint8_t* text, int32_t at, int32_t, char* group, int32_t*)
{
    // The used count stays at the caller's 1, so a CR LF takes two steps and still comes out as
    // "%0D%0A". Bytes other than these three pass unchanged.
    const uint8_t b = text[at];
    if (b == '"' || b == '\r' || b == '\n')
        return Percent(b, group);
    group[0] = char(b);
    return 1;
}

// Escapes a piece group by group. Despite its name, fRemaining counts the bytes of the piece
// already dealt with, and it is where the next fill goes on.
int32_t WriteEscaped(TPostDataReader* r, const Piece& piece, Sink* sink, EscapeProc escape)
{
    const auto* text = reinterpret_cast<const uint8_t*>(piece.fText);
    while (r->fRemaining < piece.fLength) {
        char group[6];
        int32_t used = 1;
        const int32_t size = escape(text, r->fRemaining, piece.fLength, group, &used);
        if (sink->fOut == nullptr) {
            sink->fCounted += size;
        } else {
            // A group is never split: with room for 2 bytes and "%E9" to write, nothing is written
            // and fRemaining stays, so the same byte is escaped again into the next chunk.
            if (size > sink->fRoom)
                return kPieceFull;
            memcpy(sink->fOut + sink->fWritten, group, size_t(size));
            sink->fWritten += size;
            sink->fRoom -= size;
        }
        r->fRemaining += used;
    }
    return kPieceDone;
}

// Sends a file's content over as many fills as it takes. The handle stays open in the reader
// between them, and the file's own position marks the place; fRemaining only notes that the file
// was opened.
int32_t WriteFile(TPostDataReader* r, const Piece& piece, Sink* sink)
{
    if (piece.fLength <= 0)
        return kPieceDone;  // no path: no content bytes
    if (sink->fOut == nullptr) {
        // Files named by path belong to the clean-up no more than values do; only special files
        // are deleted.
        if (sink->fCleanUp)
            return kPieceDone;
        // Counting uses a handle of its own and leaves fOpenFile alone. A file that cannot be
        // opened is an error here, though it only adds nothing while writing, so
        // TPostDataReader_TotalLength can give -1 for a body that a fill would still write.
        const tova_file file = tovaFileOpenPeer(piece.fText, TOVA_FILE_MODE_READ);
        if (file == tova_file_nil)
            return TOVA_E_GENERIC;
        const int32_t size = tovaFileSeekPeer(file, 0, 2);
        tovaFileClosePeer(file);
        if (size < 0)
            return TOVA_E_GENERIC;
        sink->fCounted += size;
        return kPieceDone;
    }
    if (r->fOpenFile == tova_file_nil) {
        if (r->fRemaining != 0)
            return kPieceDone;  // opened before and finished
        // Set before the open, so that a failed open counts as an attempt too. Produce clears it
        // when it moves to the next piece, which lets a later file be opened.
        r->fRemaining = 1;
        r->fOpenFile = tovaFileOpenPeer(piece.fText, TOVA_FILE_MODE_READ);
        if (r->fOpenFile == tova_file_nil)
            return kPieceDone;  // a file that cannot be opened contributes nothing
    }
    for (;;) {
        // Room is tested before the read, since a read into no room could return 0 and pass for
        // the end of the file. A 100-byte file that exactly fills the chunk therefore reports
        // full, and the next fill finds its end.
        if (sink->fRoom <= 0)
            return kPieceFull;
        const int32_t n = tovaFileReadPeer(r->fOpenFile, sink->fOut + sink->fWritten, sink->fRoom);
        if (n <= 0) {
            tovaFileClosePeer(r->fOpenFile);
            r->fOpenFile = tova_file_nil;
            return kPieceDone;
        }
        sink->fWritten += n;
        sink->fRoom -= n;
    }
}

// Fetches the bytes of a special file through the data's callback. No offset is passed or kept, so
// the callback itself has to go on after the bytes it gave last.
int32_t WriteSpecial(TPostDataReader*, const Piece& piece, Sink* sink)
{
    const TPostData* data = sink->fData;
    if (sink->fOut == nullptr) {
        // The clean-up run makes one delete call for the token and never fetches; without a delete
        // callback the item is passed over.
        if (sink->fCleanUp) {
            if (data->fDeleteSpecialFileProc)
                data->fDeleteSpecialFileProc(piece.fToken);
            return kPieceDone;
        }
        // A nil buffer with a last argument of 0 asks for the size alone; the calls that want
        // bytes pass 1.
        int32_t size = 0;
        if (!data->fFetchSpecialFileProc || !data->fFetchSpecialFileProc(piece.fToken, nullptr, 0, &size, 0) ||
            size < 0)
            return TOVA_E_GENERIC;
        sink->fCounted += size;
        return kPieceDone;
    }
    for (;;) {
        if (sink->fRoom <= 0)
            return kPieceFull;
        int32_t n = 0;
        if (!data->fFetchSpecialFileProc ||
            !data->fFetchSpecialFileProc(piece.fToken, sink->fOut + sink->fWritten, sink->fRoom, &n, 1))
            return TOVA_E_GENERIC;
        if (n <= 0)
            return kPieceDone;
        // The count comes from the callback, so it is held to the room offered; a larger one would
        // push fRoom below zero and fWritten past the chunk.
        if (n > sink->fRoom)
            n = sink->fRoom;
        sink->fWritten += n;
        sink->fRoom -= n;
    }
}

// Handles one piece from the reader's position: done when nothing of it is left, full when the
// chunk has to be emptied first, or an error. While counting, fOut is nil and no piece reports
// full.
int32_t WritePiece(TPostDataReader* r, const Piece& piece, Sink* sink)
{
    switch (piece.fKind) {
    case PieceKind::Text:
        if (sink->fOut == nullptr) {
            sink->fCounted += piece.fLength;
            return kPieceDone;
        }
        // Text keeps no position within itself, so it waits for a chunk with room for all of it.
        // PostDataReader_New refuses chunks too small for that.
        if (piece.fLength > sink->fRoom)
            return kPieceFull;
        memcpy(sink->fOut + sink->fWritten, piece.fText, size_t(piece.fLength));
        sink->fWritten += piece.fLength;
        sink->fRoom -= piece.fLength;
        return kPieceDone;
    case PieceKind::Raw: {
        // Raw bytes are cut wherever the chunk ends: 5000 bytes with room for 4096 leave
        // fRemaining at 4096, and the next fill writes the other 904. An empty piece is done even
        // with no room.
        const int32_t left = piece.fLength - r->fRemaining;
        if (sink->fOut == nullptr) {
            sink->fCounted += left;
            return kPieceDone;
        }
        const int32_t n = left < sink->fRoom ? left : sink->fRoom;
        memcpy(sink->fOut + sink->fWritten, piece.fText + r->fRemaining, size_t(n));
        sink->fWritten += n;
        sink->fRoom -= n;
        r->fRemaining += n;
        return r->fRemaining < piece.fLength ? kPieceFull : kPieceDone;
    }
    case PieceKind::Form:
        return WriteEscaped(r, piece, sink, FormGroup);
    case PieceKind::Quoted:
        return WriteEscaped(r, piece, sink, QuotedGroup);
    case PieceKind::File:
        return WriteFile(r, piece, sink);
    case PieceKind::Special:
        return WriteSpecial(r, piece, sink);
    }
    return TOVA_E_GENERIC;
}

// The pieces of the item at the reader's offset in the encoding; false for a
// malformed block or an item the encoding cannot carry (with the error in
// *out_error).
bool MakePieces(const TPostDataReader* r, int32_t encoding, const uint8_t* block, const char* boundary,
                int32_t boundary_length, PieceList* out, int32_t* out_error)
{
    const TPostData* data = r->fPostData;
    const int32_t length = data->fDataLength;
    *out_error = TOVA_E_GENERIC;
    // Ready-made data is sent as it stands, as one raw piece that is also the last; items and
    // encoding play no part.
    if (TPostData_Type(data) == TOVA_POSTDATA_TYPE_ACTUAL) {
        out->Add(PieceKind::Raw, reinterpret_cast<const char*>(block), length);
        out->fLast = true;
        return true;
    }
    const bool first = r->fReadOffset == 0;
    // A raw body is the first item alone, so the second round gets an empty closing list and ends
    // there.
    if (r->fReadOffset >= length || (encoding == TOVA_CONTENT_POST_RAW && !first)) {
        out->fLast = true;
        // Data without items gives an empty multipart body, with no closing delimiter either.
        if (encoding == TOVA_CONTENT_POST_MULTIPART && length > 0) {
            out->Text("--");
            out->Add(PieceKind::Text, boundary, boundary_length);
            out->Text("--\r\n");
        }
        return true;
    }
    ItemView item;
    if (!ParseItem(block, length, r->fReadOffset, &item)) {
        TOVA_ASSERT(tova_false);
        return false;
    }
    out->fNext = item.fNext;
    switch (encoding) {
    case TOVA_CONTENT_POST_URLENCODED:
        // Form encoding has no way to carry a file, so a single file item fails the whole body.
        if (item.fKind != TOVA_POSTDATA_IS_VALUE) {
            TOVA_ASSERT_MSG(item.fKind == TOVA_POSTDATA_IS_VALUE, "self->fType == TOVA_POSTDATA_IS_VALUE");
            return false;
        }
        if (!first)
            out->Text("&");
        // Names and values are escaped but the separators are not: the items q = "a b" and r = "1"
        // give "q=a+b&r=1".
        out->Add(PieceKind::Form, item.fName.fText, item.fName.fLength);
        out->Text("=");
        out->Add(PieceKind::Form, item.fValue.fText, item.fValue.fLength);
        return true;
    case TOVA_CONTENT_POST_PLAINTEXT:
        // Nothing is escaped in plain text, and the kind is not looked at: a file item goes out as
        // its file name, because that is what fValue holds for it.
        out->Add(PieceKind::Raw, item.fName.fText, item.fName.fLength);
        out->Text("=");
        out->Add(PieceKind::Raw, item.fValue.fText, item.fValue.fLength);
        out->Text("\r\n");
        return true;
    case TOVA_CONTENT_POST_MULTIPART:
        out->Text("--");
        out->Add(PieceKind::Text, boundary, boundary_length);
        out->Text("\r\n");
        out->Text("Content-Disposition:");
        out->Text(" form-data; name=\"");
        out->Add(PieceKind::Quoted, item.fName.fText, item.fName.fLength);
        out->Text("\"");
        if (item.fKind == TOVA_POSTDATA_IS_VALUE) {
            out->Text("\r\n\r\n");
            out->Add(PieceKind::Raw, item.fValue.fText, item.fValue.fLength);
        } else {
            out->Text("; filename=\"");
            out->Add(PieceKind::Quoted, item.fValue.fText, item.fValue.fLength);
            out->Text("\"\r\n");
            out->Text("Content-Type:");
            out->Text(" ");
            if (item.fContentType.fLength > 0)
                out->Add(PieceKind::Raw, item.fContentType.fText, item.fContentType.fLength);
            else
                out->Text("application/octet-stream");
            out->Text("\r\n\r\n");
            // The three file kinds share the header above and differ only in where their bytes
            // come from: disk, the block itself, or the callback.
            if (item.fKind == TOVA_POSTDATA_IS_FILE)
                out->Add(PieceKind::File, item.fPath, item.fPathLength);
            else if (item.fKind == TOVA_POSTDATA_IS_FILECONTENTS)
                out->Add(PieceKind::Raw, item.fContents.fText, item.fContents.fLength);
            else
                out->Add(PieceKind::Special, nullptr, 0, item.fToken);
        }
        out->Text("\r\n");
        return true;
    case TOVA_CONTENT_POST_RAW:
        if (item.fKind == TOVA_POSTDATA_IS_VALUE)
            out->Add(PieceKind::Raw, item.fValue.fText, item.fValue.fLength);
        else if (item.fKind == TOVA_POSTDATA_IS_FILE)
            out->Add(PieceKind::File, item.fPath, item.fPathLength);
        else if (item.fKind == TOVA_POSTDATA_IS_FILECONTENTS)
            out->Add(PieceKind::Raw, item.fContents.fText, item.fContents.fLength);
        else {
            *out_error = TOVA_E_INVAL;
            return false;
        }
        return true;
    default:
        TOVA_ASSERT(tova_false);
        return false;
    }
}

// Writes from the reader's position into the sink: 0 when the body is
// complete, -2 when the sink ran out of room, or an error.
int32_t Produce(TPostDataReader* r, Sink* sink)
{
    // Filling again after the end is harmless and adds nothing.
    if (r->fState == kStateDone)
        return TOVA_E_OK;
    TPostData* data = r->fPostData;
    // Both locks are held for the whole run, because the pieces point straight into the block and
    // the boundary.
    TovaLocked<uint8_t, tova_vhandle> block(data->fData);
    TovaLocked<char, TString> boundary(r->fBoundary);
    const int32_t boundary_length = r->fBoundary ? TString_Length(r->fBoundary) : 0;
    // The clean-up visits every item, whatever part of them the body sends.
    const int32_t encoding = sink->fCleanUp ? int32_t(TOVA_CONTENT_POST_MULTIPART) : data->fEncoding;
    r->fState = kStateWriting;
    for (;;) {
        // The list is built anew on each run and fPiece is an index into it, so the same item has
        // to give the same list every time. The data, encoding and boundary must not change
        // between fills.
        PieceList pieces;
        int32_t error;
        if (!MakePieces(r, encoding, block.get(), boundary.get(), boundary_length, &pieces, &error))
            return error;
        for (; r->fPiece < pieces.fCount; ++r->fPiece, r->fRemaining = 0) {
            const int32_t result = WritePiece(r, pieces.fPiece[r->fPiece], sink);
            // fPiece and fRemaining are left as they are, which is all the next call needs to go
            // on at the exact byte.
            if (result == kPieceFull)
                return TOVA_E_WOULDBLOCK;
            if (result < 0)
                return result;
        }
        // Cleared before the offset moves on, since the next item's list starts again at piece 0.
        r->fPiece = 0;
        r->fRemaining = 0;
        if (pieces.fLast) {
            r->fState = kStateDone;
            return TOVA_E_OK;
        }
        // The walk always moves forward, as even the shortest item takes four bytes of name length
        // and a kind byte.
        r->fReadOffset = pieces.fNext;
    }
}

}  // namespace

// Builds the whole body by filling and emptying a reader of its own until the end. The caller owns
// the handle on success; on failure the outputs stay nil and 0. Deleting the reader runs its
// clean-up, so special files of the data are deleted as well.
int32_t TPostData_MakeData(TPostData* self, tova_vhandle* out_data, int32_t* out_length)
{
    *out_data = tova_vhandle_nil;
    *out_length = 0;
    TPostDataReader* reader = PostDataReader_New(self, TOVA_POSTDATA_CHUNK_SIZE);
    if (reader == nullptr)
        return TOVA_E_NOMEM;
    tova_vhandle body = tova_std_vhandle_alloc(0);
    int32_t length = 0;
    int32_t result = body ? TOVA_E_WOULDBLOCK : TOVA_E_NOMEM;
    while (result == TOVA_E_WOULDBLOCK) {
        result = TPostDataReader_Fill(reader);
        if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK)
            break;
        // The last fill returns TOVA_E_OK and may still have left bytes, so they are copied before
        // the loop condition is looked at.
        const int32_t n = TPostDataReader_WaitingLength(reader);
        if (n > 0) {
            if (!tova_std_vhandle_realloc(body, length + n)) {
                result = TOVA_E_NOMEM;
                break;
            }
            TovaLocked<char, tova_vhandle> out(body);
            memcpy(out.get() + length, TPostDataReader_Waiting(reader), size_t(n));
            length += n;
            TPostDataReader_Consume(reader, n);
        }
    }
    TPostDataReader_Delete(reader);
    if (result != TOVA_E_OK) {
        if (body)
            tova_std_vhandle_free(body);
        return result;
    }
    *out_data = body;
    *out_length = length;
    return TOVA_E_OK;
}

int32_t TPostData_MakeShownData(TPostData* self, tova_vhandle* out_data, int32_t* out_length)
{
    // Data without secrets needs no separate copy to be shown.
    if (self->fSecretCount == 0)
        return TPostData_MakeData(self, out_data, out_length);
    *out_data = tova_vhandle_nil;
    *out_length = 0;
    TPostData* shown = TPostData_NewShownCopy(self);
    if (!shown)
        return TOVA_E_NOMEM;
    const int32_t result = TPostData_MakeData(shown, out_data, out_length);
    TPostData_Delete(shown);
    return result;
}

// Gives a reader at the start of the data, holding its own reference to it, or nil. Zeroed memory
// already stands for the start state with nothing waiting.
TPostDataReader* PostDataReader_New(TPostData* data, int32_t chunk_size)
{
    // Whole pieces (the 42-byte boundary, header texts, a "%0D%0A") must fit
    // into an empty chunk, or a fill could never move on.
    if (chunk_size < TOVA_POSTDATA_MIN_CHUNK_SIZE)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    auto* self = static_cast<TPostDataReader*>(tova_std_memory_zeroalloc(int32_t(sizeof(TPostDataReader))));
    if (self == nullptr)
        return nullptr;
    self->fBuffer = static_cast<char*>(tova_std_memory_alloc(chunk_size));
    if (self->fBuffer == nullptr) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fBufferSize = chunk_size;
    self->fOpenFile = tova_file_nil;
    if (data->fEncoding == TOVA_CONTENT_POST_MULTIPART) {
        if (TPostData_Type(data) == TOVA_POSTDATA_TYPE_ONDEMAND) {
            self->fBoundary = tova_inet_new_boundary();
        } else if (data->fDataLength > 2) {
            // Ready-made multipart data brings its own boundary in the first line: "--abc\r\n"
            // gives an end of 5 and the boundary "abc".
            TovaLocked<char, tova_vhandle> block(data->fData);
            const char* text = block.get();
            int32_t end = 0;
            while (end < data->fDataLength && text[end] != '\r' && text[end] != '\n')
                ++end;
            // A first line without a line end is not accepted. Two leading dashes mean that end is
            // at least 2, so the length passed below cannot be negative.
            if (end < data->fDataLength && text[0] == '-' && text[1] == '-')
                self->fBoundary = String_NewSS(text + 2, end - 2);
        }
        if (!self->fBoundary) {
            tova_std_memory_free(self->fBuffer);
            tova_std_memory_free(self);
            return nullptr;
        }
    }
    // Taken last, so the failure paths above have no reference to give back.
    self->fPostData = TPostData_Ref(data);
    return self;
}

// Adds as much of the body as fits behind the bytes still waiting. TOVA_E_WOULDBLOCK means there
// is more to come once some are consumed, TOVA_E_OK that the body is complete, though bytes may
// still wait.
int32_t TPostDataReader_Fill(TPostDataReader* self)
{
    TOVA_ASSERT(self->fOfflen.off + self->fOfflen.len <= self->fBufferSize);
    // Waiting bytes move to the front so that all free room lies behind them: 96 bytes at offset
    // 1000 of a 4096-byte chunk leave 4000 to fill. The ranges may overlap, hence memmove.
    if (self->fOfflen.off > 0) {
        memmove(self->fBuffer, self->fBuffer + self->fOfflen.off, size_t(self->fOfflen.len));
        self->fOfflen.off = 0;
    }
    // The URL-encoded writer never fills the chunk's last byte.
    const int32_t capacity =
        self->fPostData->fEncoding == TOVA_CONTENT_POST_URLENCODED && TPostData_Type(self->fPostData) ==
                                                                          TOVA_POSTDATA_TYPE_ONDEMAND
            ? self->fBufferSize - 1
            : self->fBufferSize;
    Sink sink{self->fBuffer + self->fOfflen.len, capacity - self->fOfflen.len, 0, 0, false, self->fPostData};
    if (sink.fRoom < 0)
        sink.fRoom = 0;
    const int32_t result = Produce(self, &sink);
    // Counted even when Produce failed, so what was written before the error can still be read.
    self->fOfflen.len += sink.fWritten;
    if (self->fOfflen.len > self->fBufferSize) {
        TOVA_ASSERT(tova_false);
        self->fOfflen.len = self->fBufferSize;
    }
    return result;
}

// Drops bytes from the front of those waiting without moving the rest; the next fill does that. A
// negative count is ignored and one too large takes all there is.
void TPostDataReader_Consume(TPostDataReader* self, int32_t count)
{
    TOVA_ASSERT(self->fOfflen.off + self->fOfflen.len <= self->fBufferSize);
    if (count < 0) {
        TOVA_ASSERT(count >= 0);
        return;
    }
    if (count > self->fOfflen.len) {
        TOVA_ASSERT(count <= self->fOfflen.len);
        count = self->fOfflen.len;
    }
    self->fOfflen.off += count;
    self->fOfflen.len -= count;
    if (self->fOfflen.len == 0)
        self->fOfflen.off = 0;
}

// Goes back to the first byte of the body and throws away whatever was waiting. The piece position
// is cleared too, so that a file is opened afresh.
void TPostDataReader_Rewind(TPostDataReader* self)
{
    if (self->fOpenFile != tova_file_nil) {
        TOVA_ASSERT(tova_false);
        tovaFileClosePeer(self->fOpenFile);
        self->fOpenFile = tova_file_nil;
    }
    self->fState = kStateStart;
    self->fReadOffset = 0;
    self->fOfflen = TPostDataOfflen{0, 0};
    self->fExtraLength = 0;
    self->fType = 0;
    self->fPiece = 0;
    self->fRemaining = 0;
}

// Runs the same code as a fill with a sink that only counts, so the length follows the same
// escaping and separators. It rewinds the reader, so it belongs before the first fill or after the
// last; -1 means the length cannot be told.
int32_t TPostDataReader_TotalLength(TPostDataReader* self)
{
    TPostDataReader_Rewind(self);
    const TPostData* data = self->fPostData;
    if (TPostData_Type(data) == TOVA_POSTDATA_TYPE_ACTUAL)
        return data->fDataLength;
    Sink sink{nullptr, 0, 0, 0, false, data};
    const int32_t result = Produce(self, &sink);
    // Done before the result is looked at, so a failed count leaves the reader at the start as
    // well.
    TPostDataReader_Rewind(self);
    // The sum is kept in 64 bits, so a body beyond INT32_MAX is noticed here and does not wrap.
    if (result != TOVA_E_OK || sink.fCounted > INT32_MAX)
        return -1;
    return int32_t(sink.fCounted);
}

void TPostDataReader_Delete(TPostDataReader* self)
{
    if (self == nullptr)
        return;
    // Closed before the clean-up below, whose rewind asserts that no file is open.
    if (self->fOpenFile != tova_file_nil) {
        tovaFileClosePeer(self->fOpenFile);
        self->fOpenFile = tova_file_nil;
    }
    // Special files go away with the reader, whether the body was read to its end or not. The
    // rewind matters: a reader in the done state would make Produce return at once and delete
    // nothing.
    if (self->fPostData->fType & TOVA_POSTDATA_HAS_SPECIALFILES) {
        TPostDataReader_Rewind(self);
        Sink sink{nullptr, 0, 0, 0, true, self->fPostData};
        if (Produce(self, &sink) != TOVA_E_OK)
            TOVA_ASSERT(tova_false);
    }
    // The reference is given up only now, as the clean-up still needs the items and the callbacks.
    TPostData_Delete(self->fPostData);
    tova_std_memory_free(self->fBuffer);
    if (self->fBoundary)
        tova_std_vhandle_free(self->fBoundary);
    tova_std_memory_free(self);
}
