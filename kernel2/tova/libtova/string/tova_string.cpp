// Strings and the string editor.
#include "tova/libtova/string/tova_string.h"

#include <climits>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"

namespace tova2 {

namespace {

// Creates, compares, cuts down and edits NUL-terminated texts held in movable handles. Each
// operation locks the handle for the address of its bytes and unlocks it before resizing, because
// a resize may move the block. Editing goes through TStringEditor: open leaves the string locked,
// every insert passes a writer to Insert, which measures, lets MakeRoom grow the block and then
// writes, and close unlocks and shrinks. Each successful open therefore needs its close, also
// after a failed insert. Outside the editor no length is stored, so the first NUL decides where a
// text ends.
char* Lock(TString string) { return static_cast<char*>(tova_std_vhandle_lock(string)); }

// Room for n more bytes and the NUL, the tail moved out of the way.
bool MakeRoom(TString string, TStringEditor* editor, int32_t n)
{
    // Summed in 64 bits, so that a total beyond INT32_MAX is refused here rather than wrapping to
    // a small or negative size.
    const int64_t needed = int64_t(n) + editor->fOffset + editor->fTailLen + 1;
    if (needed > INT32_MAX)
        return false;
    // With capacity 100, offset 99, no tail and n = 10, 110 bytes are needed and 2140 are asked
    // for. The step spares a resize on each small insert; a larger need overrides it.
    if (editor->fCapacity < needed) {
        int64_t size = int64_t(editor->fCapacity) + editor->fStep;
        if (size > INT32_MAX)
            size = INT32_MAX;
        if (size < needed)
            size = needed;
        tova_std_vhandle_unlock(string);
        const tova_bool grown = tova_std_vhandle_realloc(string, int32_t(size));
        // Asks the handle for its real size, which may differ from the size requested.
        if (grown)
            editor->fCapacity = tova_std_vhandle_size(string);
        // Locked again whether or not it grew: the old address is no longer valid, and the editor
        // must hold a lock for later inserts and for close.
        editor->fBuffer = Lock(string);
        if (!grown)
            return false;
    }
    // Opens a gap of n bytes at the write offset. Source and destination overlap when the tail is
    // longer than n, so this has to be a move. The NUL is not moved along; Insert writes a new
    // one.
    if (editor->fTailLen > 0)
        tova_mem_move(editor->fBuffer + editor->fOffset + n, editor->fBuffer + editor->fOffset, editor->fTailLen);
    return true;
}

// Every insert: measure (`write` with nil), make room, write. A writer may
// write less than it measured (the collapsed insert only bounds its room, a
// conversion's measure may be an estimate): the tail then closes up behind
// what was written, so that no gap is left in the text.
template <typename Write>
tova_bool Insert(TString string, TStringEditor* editor, Write write, int32_t* out_written = nullptr)
{
    if (out_written)
        *out_written = 0;
    const int32_t n = write(nullptr);
    // Nothing to write, or a measure that failed with a negative result, counts as success with
    // the text unchanged; 0 from Insert means only that there was no room.
    if (n <= 0)
        return tova_true;
    if (!MakeRoom(string, editor, n))
        return tova_false;
    int32_t written = write(editor->fBuffer + editor->fOffset);
    // A writer that fails only now is treated as having written nothing, so the whole gap closes
    // again.
    if (written < 0)
        written = 0;
    // With offset 5, a tail of 3 and n = 10, the tail was moved to 15; if only 7 bytes were
    // written it goes back to 12.
    if (written < n && editor->fTailLen > 0)
        tova_mem_move(editor->fBuffer + editor->fOffset + written, editor->fBuffer + editor->fOffset + n,
                      editor->fTailLen);
    editor->fOffset += written;
    // The text stays terminated while the editor is open, so that the string
    // can be read (or inserted into itself) between inserts.
    editor->fBuffer[editor->fOffset + editor->fTailLen] = 0;
    if (out_written)
        *out_written = written;
    return tova_true;
}

// The text's bytes (zeros for a nil text) and the NUL.
void Fill(TString string, const char* text, int32_t length)
{
    // The block must already have room for length + 1 bytes.
    char* block = Lock(string);
    if (text)
        tova_mem_copy(block, text, length);
    else
        tova_mem_fill(block, 0, length);
    block[length] = 0;
    tova_std_vhandle_unlock(string);
}

// Callers that shrink ignore the answer: if the resize fails the block merely keeps its slack, as
// the NUL marks the end of the text.
bool Resize(TString string, int32_t size) { return tova_std_vhandle_realloc(string, size) != tova_false; }

tova_bool CompareText(TString string, const char* text, int32_t length, bool fold)
{
    // The string's own side is read up to its NUL, while the other side is given by length.
    const char* own = Lock(string);
    const tova_bool equal = fold ? tova_ss_istreq_cs(text, length, own) : tova_ss_equal_cs(text, length, own);
    tova_std_vhandle_unlock(string);
    return equal;
}

tova_bool CompareStrings(TString string, TString other, bool fold)
{
    const char* text = Lock(other);
    const tova_bool equal = CompareText(string, text, tova_strlen(text), fold);
    tova_std_vhandle_unlock(other);
    return equal;
}

}  // namespace

TString String_NewSS(const char* text, int32_t length)
{
    if (length < 0)
        length = 0;
    tova_memory_push_from(TOVA_MEMFROM_TSTRING);
    const TString string = tova_std_vhandle_alloc(length + 1);
    tova_memory_pop_from();
    if (!string)
        return tova_vhandle_nil;
    Fill(string, text, length);
    return string;
}

TString String_NewCS(const char* text) { return String_NewSS(text, tova_strlen(text)); }

TString String_NewTS(TString other)
{
    // Copies up to the NUL only, so slack in the source block is not carried over.
    const char* text = Lock(other);
    const TString string = String_NewSS(text, tova_strlen(text));
    tova_std_vhandle_unlock(other);
    return string;
}

TString String_NewConvertedSS(const char* text, int32_t length, int32_t charset, int32_t* out_archetype)
{
    const int32_t arch_chset = CharSet_LangSetDefault(CharSetInfo_GetLangSet(charset));
    TOVA_ASSERT(arch_chset >= 0);
    // An empty text with room for as many bytes as the source has; a conversion that does not
    // lengthen the text then fits without growing the block.
    const TString string = String_NewSS(nullptr, length);
    if (!string)
        return tova_vhandle_nil;
    TStringEditor editor;
    TStringEditor_Open(string, &editor);
    const tova_bool inserted = TStringEditor_InsertConvertedSS(string, &editor, text, length, charset, arch_chset, nullptr);
    // Closed before the result is looked at, because the string has to be unlocked before it can
    // be freed, and on success this also returns the unused room.
    TStringEditor_Close(string, &editor);
    // Only a lack of memory leads here. A conversion that fails inserts nothing and still reports
    // success, so the caller then gets an empty string.
    if (!inserted) {
        tova_std_vhandle_free(string);
        return tova_vhandle_nil;
    }
    // Written on success only; when nil is returned the caller's variable is untouched.
    if (out_archetype)
        *out_archetype = arch_chset;
    return string;
}

TString TString_SetSS(TString string, const char* text, int32_t length)
{
    if (length < 0)
        length = 0;
    // Resized before anything is written, which is what keeps the old text on failure. As the
    // block may move here, `text` must not point into this same string.
    if (!Resize(string, length + 1))
        return tova_vhandle_nil;
    Fill(string, text, length);
    return string;
}

int32_t TString_Length(TString string)
{
    const int32_t length = tova_strlen(Lock(string));
    tova_std_vhandle_unlock(string);
    return length;
}

tova_bool TString_EqualsSS(TString string, const char* text, int32_t length)
{
    return CompareText(string, text, length, false);
}

tova_bool TString_EqualsCS(TString string, const char* text)
{
    return CompareText(string, text, tova_strlen(text), false);
}

tova_bool TString_EqualsTS(TString string, TString other) { return CompareStrings(string, other, false); }

tova_bool TString_IEqualsSS(TString string, const char* text, int32_t length)
{
    return CompareText(string, text, length, true);
}

tova_bool TString_IEqualsCS(TString string, const char* text)
{
    return CompareText(string, text, tova_strlen(text), true);
}

tova_bool TString_IEqualsTS(TString string, TString other) { return CompareStrings(string, other, true); }

int32_t TString_RemoveRange(TString string, int32_t position, int32_t count)
{
    char* text = Lock(string);
    const int32_t length = tova_strlen(text);
    // A negative position or count would move bytes from outside the text.
    if (position >= length || position < 0 || count < 0) {
        tova_std_vhandle_unlock(string);
        return 0;
    }
    int32_t remaining = position;
    // Added in 64 bits, so a count such as INT32_MAX, meaning everything from the position on,
    // does not overflow.
    if (int64_t(position) + count < length) {
        // The extra byte brings the NUL along: removing 2 at position 1 from "abcdef" moves the 4
        // bytes of "def" and its NUL, leaving "adef".
        tova_mem_move(text + position, text + position + count, length - position - count + 1);
        remaining = length - count;
    } else {
        // The range reaches the end, so cutting is enough: position 4 and count 10 on "abcdef"
        // leave "abcd" and answer 2.
        text[position] = 0;
    }
    tova_std_vhandle_unlock(string);
    Resize(string, remaining + 1);
    return length - remaining;
}

int32_t TString_RemoveChar(TString string, uint8_t byte)
{
    char* text = Lock(string);
    int32_t kept = 0;
    int32_t i = 0;
    // Compacts in place, which works because `kept` never passes `i`. Removing '-' from "a-b-c"
    // ends with kept = 3 and i = 5, so 2 is answered. The cast matters where char is signed: a
    // byte of 0x80 or more would otherwise never match. A byte of 0 removes nothing, as the scan
    // stops at the first NUL.
    for (; text[i]; ++i)
        if (static_cast<uint8_t>(text[i]) != byte)
            text[kept++] = text[i];
    text[kept] = 0;
    tova_std_vhandle_unlock(string);
    Resize(string, kept + 1);
    return i - kept;
}

tova_bool TString_AppendTS(TString string, TString other)
{
    TStringEditor editor;
    TStringEditor_Open(string, &editor);
    const tova_bool inserted = TStringEditor_InsertTS(string, &editor, other);
    // Runs after a failed insert too, since the string would otherwise stay locked.
    TStringEditor_Close(string, &editor);
    return inserted;
}

int32_t tova_format_string(char* buffer, TString string)
{
    const char* text = Lock(string);
    const int32_t n = tova_format_bytes(buffer, text, tova_strlen(text));
    tova_std_vhandle_unlock(string);
    return n;
}

void TStringEditor_Open(TString string, TStringEditor* editor)
{
    editor->fBuffer = Lock(string);
    editor->fCapacity = tova_std_vhandle_size(string);
    editor->fStep = TOVA_STRING_EDITOR_STEP;
    // Found by scanning, so bytes behind a NUL inside the text are not part of what the editor
    // opens, and later inserts overwrite them.
    editor->fOffset = tova_strlen(editor->fBuffer);
    editor->fTailLen = 0;
}

int32_t TStringEditor_Close(TString string, TStringEditor* editor)
{
    const int32_t length = editor->fOffset + editor->fTailLen;
    // There is room for this byte because MakeRoom counts the NUL in every size it asks for.
    editor->fBuffer[length] = 0;
    tova_std_vhandle_unlock(string);
    editor->fBuffer = nullptr;
    Resize(string, length + 1);
    // The editor's own count, which includes zero bytes that were inserted; TString_Length would
    // stop at the first of them.
    return length;
}

int32_t TStringEditor_Seek(TString /*string*/, TStringEditor* editor, int32_t mode, int32_t n)
{
    // No bytes move on a seek: the text is contiguous and only the split between offset and tail
    // changes. In a text of 10, SEEK_END with 3 gives offset 7 and tail 3, and SEEK_CUR with -4
    // from the end gives 6 and 4. The 64-bit sums keep an extreme n from wrapping into the valid
    // range.
    const int64_t len = int64_t(editor->fOffset) + editor->fTailLen;
    struct {
        int64_t fOffset;
        int64_t fTailLen;
    } new_cookie;
    switch (mode) {
    case TOVA_STRING_SEEK_SET:
        new_cookie = {n, len - n};
        break;
    case TOVA_STRING_SEEK_CUR:
        new_cookie = {int64_t(editor->fOffset) + n, int64_t(editor->fTailLen) - n};
        break;
    case TOVA_STRING_SEEK_END:
        new_cookie = {len - n, n};
        break;
    default:
        return -1;
    }
    TOVA_ASSERT((new_cookie.fOffset + new_cookie.fTailLen) == len);
    if (new_cookie.fOffset < 0 || new_cookie.fOffset > len || new_cookie.fTailLen < 0 || new_cookie.fTailLen > len)
        return -1;
    // Stored only after the range check, so a refused seek leaves the editor as it was.
    editor->fOffset = int32_t(new_cookie.fOffset);
    editor->fTailLen = int32_t(new_cookie.fTailLen);
    return 0;
}

tova_bool TStringEditor_InsertChar(TString string, TStringEditor* editor, uint8_t byte)
{
    return Insert(string, editor, [=](char* out) { return tova_format_byte(out, byte); });
}

tova_bool TStringEditor_InsertSS(TString string, TStringEditor* editor, const char* text, int32_t length)
{
    // The pointer is used again after MakeRoom may have moved the block, so `text` must not point
    // into the string being edited.
    return Insert(string, editor, [=](char* out) { return tova_format_bytes(out, text, length); });
}

tova_bool TStringEditor_InsertCS(TString string, TStringEditor* editor, const char* text)
{
    return TStringEditor_InsertSS(string, editor, text, tova_strlen(text));
}

tova_bool TStringEditor_InsertTS(TString string, TStringEditor* editor, TString other)
{
    // Captures the handle, not an address: `other` is locked anew for the measure and for the
    // write, so its text is found even if the block has moved in between.
    return Insert(string, editor, [=](char* out) { return tova_format_string(out, other); });
}

tova_bool TStringEditor_InsertFS(TString string, TStringEditor* editor, TFixedString fixed)
{
    return Insert(string, editor, [=](char* out) { return tova_format_fixed_string(out, fixed); });
}

tova_bool TStringEditor_InsertInt(TString string, TStringEditor* editor, int32_t value)
{
    return Insert(string, editor, [=](char* out) { return tova_format_dec(out, value); });
}

tova_bool TStringEditor_InsertNumber(TString string, TStringEditor* editor, uint32_t value, int32_t base, uint8_t pad,
                                     int32_t width, tova_bool upper)
{
    return Insert(string, editor,
                  [=](char* out) { return tova_format_uint_padded(out, value, base, pad, width, upper); });
}

tova_bool TStringEditor_InsertLength(TString string, TStringEditor* editor, int32_t n)
{
    // A length of 300 goes in as the bytes 0x01 0x2C. Lengths such as 0 or 256 put a zero byte
    // into the text, so such a string has to be read by the length that close answers.
    return Insert(string, editor, [=](char* out) { return tova_format_length(out, n); });
}

tova_bool TStringEditor_InsertCollapsedSS(TString string, TStringEditor* editor, const char* text, int32_t length,
                                          tova_bool trim)
{
    // Collapsing never lengthens a text: the room is the source's length.
    return Insert(string, editor,
                  [=](char* out) { return out ? tova_format_collapse_space(out, text, length, trim) : length; });
}

tova_bool TStringEditor_InsertURLEscapedSS(TString string, TStringEditor* editor, const char* text, int32_t length,
                                           tova_bool upper)
{
    return Insert(string, editor, [=](char* out) { return tova_format_escape(out, text, length, upper); });
}

tova_bool TStringEditor_InsertURLUnescapedSS(TString string, TStringEditor* editor, const char* text, int32_t length)
{
    return Insert(string, editor, [=](char* out) { return tova_format_unescape(out, text, length); });
}

tova_bool TStringEditor_InsertConvertedSS(TString string, TStringEditor* editor, const char* text, int32_t length,
                                          int32_t source, int32_t target, int32_t* out_written)
{
    return Insert(
        string, editor,
        [=](char* out) {
            // A fresh copy for each pass, because the transcoder overwrites it with the number of
            // bytes consumed; the writing pass must again start from the full length. The consumed
            // count itself is not passed on to the caller.
            int32_t consumed = length;
            return CharSet_TranscodeSS(out, text, &consumed, target, source);
        },
        out_written);
}

}  // namespace tova2
