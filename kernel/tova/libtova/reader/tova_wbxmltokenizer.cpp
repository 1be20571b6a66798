// WBXML tokenizer: binary XML bytes made into tokens, waiting for more input
// wherever a token does not end yet.
#include "tova/libtova/reader/tova_wbxmltokenizer.h"

#include <cstring>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// How far a read got: done, the bytes ended inside it, or a failure of its own.
enum Status { kDone, kShort, kNoMem, kGeneric };

// The unread bytes as the readers below go through them.
struct Cursor {
    // Moves in step with fLength: every read that takes bytes advances one and lowers the other,
    // so fAt + fLength stays at the end of the unread input.
    const uint8_t* fAt;
    int32_t fLength;

    bool Byte(uint8_t* out)
    {
        if (fLength < 1)
            return false;
        *out = *fAt++;
        --fLength;
        return true;
    }
    bool Peek(int32_t index, uint8_t* out) const
    {
        if (index >= fLength)
            return false;
        *out = fAt[index];
        return true;
    }
    // A multi-byte integer holds seven bits per byte, with the high bit set on each byte but the
    // last: 0x81 0x20 gives 160.
    bool Int(uint32_t* out) { return tova_mbuint32_decode(&fAt, &fLength, out); }
    bool Skip(int32_t n)
    {
        // Taking exactly what is left is allowed and leaves an empty cursor; a refused skip moves
        // nothing.
        if (n < 0 || n > fLength)
            return false;
        fAt += n;
        fLength -= n;
        return true;
    }
    const char* Text() const { return reinterpret_cast<const char*>(fAt); }
};

bool IsExtension(uint8_t b)
{
    // Matches 0x40 to 0x42, 0x80 to 0x82 and 0xC0 to 0xC2. The test of the top two bits keeps out
    // 0x00 to 0x02, which are global tokens of their own, and 0x43, 0x83 and 0xC3 fail because
    // their low bits give 3.
    const uint8_t kind = b & 0x3F;
    return kind <= 2 && (b & 0xC0) != 0;
}

void ClearToken(TWBXMLToken* token)
{
    std::memset(token, 0, sizeof(*token));
    // Zero would read as a real value in these two fields, so "none" is -1; Next gives the same
    // type to a rest it can't read.
    token->fBase.fType = -1;
    token->fBase.fCharSet = -1;
}

// An inline string after its code: the text, terminator left out, the cursor after the terminator.
bool ReadInline(Cursor* c, TWBXMLTerminator terminator, TWBXMLToken* token)
{
    const int32_t end = TWBXMLTerminator_Find(terminator, c->Text(), c->fLength, 0);
    if (end < 0)
        return false;
    // The text points into the caller's bytes and is not copied. With a two-byte terminator, 00 41
    // 00 00 gives length 2 and moves the cursor by 4.
    token->fText = c->Text();
    token->fLength = end;
    return c->Skip(end + terminator.fWidth);
}

bool ReadOffset(Cursor* c, TWBXMLToken* token)
{
    uint32_t offset = 0;
    if (!c->Int(&offset))
        return false;
    // The offset isn't checked against the string table here. TWBXMLStringTable_Lookup does that,
    // and also refuses a value that turned negative in this cast.
    token->fOffset = int32_t(offset);
    return true;
}

// An extension byte (after any SWITCH_PAGE) of the page in force.
bool ReadExtension(Cursor* c, TWBXMLTerminator terminator, int32_t page, TWBXMLToken* token)
{
    uint8_t b = 0;
    if (!c->Byte(&b))
        return false;
    token->fPage = page;
    // Both callers have passed the byte through IsExtension, so this is 0, 1 or 2: 0x82 gives
    // extension 2 with a table offset after it, 0xC1 gives extension 1 with nothing after it.
    token->fExtension = b & 0x0F;
    switch (b & 0xC0) {
    case 0x40: token->fBase.fType = WBXML_TOKEN_EXT_I; return ReadInline(c, terminator, token);
    case 0x80: token->fBase.fType = WBXML_TOKEN_EXT_T; return ReadOffset(c, token);
    default: token->fBase.fType = WBXML_TOKEN_EXT; token->fCode = b; return true;
    }
}

// The global tokens an attribute value and content share: entity, strings, opaque.
bool ReadShared(Cursor* c, uint8_t b, TWBXMLTerminator terminator, TWBXMLToken* token)
{
    c->Skip(1);
    uint32_t value = 0;
    switch (b) {
    case WBXML_ENTITY:
        token->fBase.fType = WBXML_TOKEN_ENTITY;
        if (!c->Int(&value))
            return false;
        token->fCode = int32_t(value);
        return true;
    case WBXML_STR_I: token->fBase.fType = WBXML_TOKEN_STR_I; return ReadInline(c, terminator, token);
    case WBXML_STR_T: token->fBase.fType = WBXML_TOKEN_STR_T; return ReadOffset(c, token);
    default:  // OPAQUE
        token->fBase.fType = WBXML_TOKEN_OPAQUE;
        // Compared unsigned, so a huge length can't turn negative and pass. Data that has not all
        // arrived counts as short, and the whole token is read again later.
        if (!c->Int(&value) || value > uint32_t(c->fLength))
            return false;
        token->fText = c->Text();
        token->fLength = int32_t(value);
        return c->Skip(int32_t(value));
    }
}

bool IsShared(uint8_t b) { return b == WBXML_ENTITY || b == WBXML_STR_I || b == WBXML_STR_T || b == WBXML_OPAQUE; }

// An attribute list up to its END: the list's bytes (END left out), the
// cursor after the END, `*io_page` the attribute page after it.
bool ScanAttributes(Cursor* c, int32_t charset, TWBXMLTerminator terminator, int32_t tag_page, int32_t* io_page,
                    TWBXMLToken* list)
{
    // The scan runs on a copy, so the caller's cursor moves only once the END has been found.
    TTextSlice cursor{c->Text(), c->fLength};
    const char* start = cursor.s;
    tova_bool first = tova_true;
    for (;;) {
        TWBXMLToken scratch;
        if (WBXML_ReadAttrToken(&cursor, first, charset, terminator, tag_page, io_page, &scratch) != WBXML_ATTR_READ)
            return false;
        first = tova_false;
        if (cursor.len < 1)
            return false;
        // END is looked for only between tokens. A byte of value 1 inside a string, an offset or
        // opaque data is consumed by the token it belongs to and can't close the list early.
        if (uint8_t(cursor.s[0]) == WBXML_END)
            break;
    }
    list->fText = start;
    list->fLength = int32_t(cursor.s - start);
    // The extra one steps over the END, which the list's length leaves out.
    return c->Skip(list->fLength + 1);
}

// A tag, an optional SWITCH_PAGE in front.
bool ReadTag(TWBXMLTokenizer* self, Cursor* c, int32_t* io_attr_page, TWBXMLToken* token)
{
    uint8_t b = 0;
    if (!c->Byte(&b))
        return false;
    if (b == WBXML_SWITCH_PAGE) {
        uint8_t page = 0;
        if (!c->Byte(&page) || !c->Byte(&b))
            return false;
        // Written straight into the tokenizer; if the rest of the tag is short, Next puts the old
        // page back.
        self->fTagPage = page;
    }
    token->fHasContent = (b & WBXML_TAG_CONTENT) ? 1 : 0;
    token->fPage = self->fTagPage;
    // Stored before the list is scanned, because the scan moves *io_attr_page on. Whoever reads
    // the list again with WBXML_ReadAttrToken has to start from this page.
    token->fAttrPage = *io_attr_page;
    if ((b & 0x3F) == WBXML_LITERAL) {
        token->fBase.fType = WBXML_TOKEN_LITERAL_TAG;
        if (!ReadOffset(c, token))
            return false;
    } else {
        token->fBase.fType = WBXML_TOKEN_TAG;
        // The low six bits are the tag's identity and the top two are flags: 0xC5 is tag 5 with
        // both attributes and content, 0x45 is the same tag with content only.
        token->fCode = b & 0x3F;
    }
    // A tag without attributes gets an empty list at this spot; ScanAttributes overwrites both
    // fields otherwise.
    token->fText = c->Text();
    token->fLength = 0;
    if (!(b & WBXML_TAG_ATTRS))
        return true;
    return ScanAttributes(c, self->fCharSet, self->fTerminator, self->fTagPage, io_attr_page, token);
}

// Reads the header in one go or reports it short, and then starts over from the version byte on
// the next call. Fields filled by an earlier attempt, or set beforehand, are kept: each is written
// only while it still has its "unset" value from Init.
Status ReadHeader(TWBXMLTokenizer* self, Cursor* c)
{
    uint8_t version = 0;
    if (!c->Byte(&version))
        return kShort;
    if (self->fVersionMajor < 0) {
        // The high half holds the major version less one, so 0x03 is version 1.3.
        self->fVersionMajor = (version >> 4) + 1;
        self->fVersionMinor = version & 0x0F;
    }
    uint32_t public_number = 0, public_offset = 0;
    if (!c->Int(&public_number))
        return kShort;
    // A public number of 0 means that the identifier is a string in the table, whose offset comes
    // next.
    if (public_number == 0 && !c->Int(&public_offset))
        return kShort;
    const bool from_table = self->fPublicID == tova_handle_nil && public_number == 0;
    if (self->fPublicID == tova_handle_nil && public_number != 0) {
        const char* known = WBXML_KnownPublicID(public_number);
        self->fPublicID = FixedString_NewSS(known ? known : "", known ? int32_t(std::strlen(known)) : 0);
        if (self->fPublicID == tova_handle_nil)
            return kNoMem;
    }
    uint32_t mib = 0, table_length = 0;
    if (!c->Int(&mib))
        return kShort;
    // -2 means not yet chosen, unlike -1. The terminator changes only together with the charset
    // taken from the header.
    if (self->fCharSet == -2) {
        self->fCharSet = CharSet_FromMIBEnum(int32_t(mib));
        self->fTerminator = WBXMLTerminator_ForCharSet(self->fCharSet);
    }
    if (!c->Int(&table_length))
        return kShort;
    // Nothing is allocated until the whole table is there, so a short table costs only a new read.
    if (table_length > uint32_t(c->fLength))
        return kShort;
    TWBXMLStringTable* table = &self->fStringTable;
    // An attempt that failed after this point may have left a table behind. It is freed and the
    // length set to 0 first, so a failure below leaves a table in which every lookup fails.
    if (table->fHandle)
        tova_std_vhandle_free(table->fHandle);
    table->fHandle = tova_vhandle_nil;
    table->fLength = 0;
    if (table_length > 0) {
        table->fHandle = tova_std_vhandle_zeroalloc(int32_t(table_length));
        if (!table->fHandle)
            return kNoMem;
        void* bytes = tova_std_vhandle_lock(table->fHandle);
        if (!bytes)
            return kGeneric;
        // Copied because later tokens refer to the table by offset, long after these input bytes
        // have been passed.
        std::memcpy(bytes, c->fAt, table_length);
        tova_std_vhandle_unlock(table->fHandle);
        table->fLength = int32_t(table_length);
    }
    table->fCharSet = self->fCharSet;
    table->fTerminator = self->fTerminator;
    c->Skip(int32_t(table_length));
    // The identifier can be looked up only now that the table is loaded. If the offset lies
    // outside it, fPublicID stays nil and the header still counts as read.
    if (from_table) {
        const char* text = nullptr;
        int32_t length = 0;
        if (TWBXMLStringTable_Lookup(table, int32_t(public_offset), &text, &length)) {
            self->fPublicID = FixedString_NewSS(text, length);
            // The text points into the locked table, so the lock is held until the string has been
            // made.
            TWBXMLStringTable_Unlock(table);
            if (self->fPublicID == tova_handle_nil)
                return kNoMem;
        }
    }
    return kDone;
}

// One content token; false when the bytes end inside it.
bool ReadContent(TWBXMLTokenizer* self, Cursor* c, int32_t* io_attr_page, TWBXMLToken* token)
{
    uint8_t b = 0;
    // Can't fail: Next calls this only with at least one unread byte.
    c->Peek(0, &b);
    if (b == WBXML_SWITCH_PAGE) {
        uint8_t page = 0, next = 0;
        // The byte after the page decides who handles the switch, so all three must be present. 00
        // 02 05 goes whole to ReadTag, which reads the switch itself; for 00 02 C1 the page is set
        // here and the extension read after it.
        if (!c->Peek(1, &page) || !c->Peek(2, &next))
            return false;
        if (!IsExtension(next))
            return ReadTag(self, c, io_attr_page, token);
        self->fTagPage = page;
        c->Skip(2);
        return ReadExtension(c, self->fTerminator, self->fTagPage, token);
    }
    if (b == WBXML_END) {
        token->fBase.fType = WBXML_TOKEN_END;
        return c->Skip(1);
    }
    if (IsShared(b))
        return ReadShared(c, b, self->fTerminator, token);
    if (b == WBXML_PI) {
        c->Skip(1);
        token->fBase.fType = WBXML_TOKEN_PI;
        // As with a tag, this is the page in force where the list begins.
        token->fAttrPage = *io_attr_page;
        return ScanAttributes(c, self->fCharSet, self->fTerminator, self->fTagPage, io_attr_page, token);
    }
    if (IsExtension(b))
        return ReadExtension(c, self->fTerminator, self->fTagPage, token);
    return ReadTag(self, c, io_attr_page, token);
}

// ---- Class procedures --------------------------------------------------------------------
TWBXMLTokenizer* Self(TTokenizer* tokenizer) { return reinterpret_cast<TWBXMLTokenizer*>(tokenizer); }

// The same object is handed out for every token, so its contents last only until the next Reset or
// read.
TReaderToken* CurrentToken(TTokenizer* tokenizer) { return &Self(tokenizer)->fToken.fBase; }

// Clears the token alone; pages, charset, string table and the header flag carry over. Next does
// not clear it, so a field that a read leaves unwritten keeps its old value unless this has run.
void Reset(TTokenizer* tokenizer, int32_t) { ClearToken(&Self(tokenizer)->fToken); }

tova_bool Init(TTokenizer* tokenizer, const TTokenizerClass*)
{
    TWBXMLTokenizer* self = Self(tokenizer);
    // Makes the first call of Next read the header rather than content.
    self->fFlags = TOVA_WBXML_F_HEADER;
    self->fTagPage = 0;
    self->fAttrPage = 0;
    self->fVersionMajor = -1;
    self->fVersionMinor = -1;
    self->fCharSet = -2;
    self->fTerminator = WBXMLTerminator_ForCharSet(-1);
    self->fPublicID = tova_handle_nil;
    self->fStringTable = {tova_vhandle_nil, 0, -1, self->fTerminator};
    ClearToken(&self->fToken);
    return tova_true;
}

void Tidy(TTokenizer* tokenizer)
{
    TWBXMLTokenizer* self = Self(tokenizer);
    if (self->fPublicID != tova_handle_nil)
        TFixedString_Delete(self->fPublicID);
    // Handles are set to nil once released, so a second call finds nothing to free.
    self->fPublicID = tova_handle_nil;
    if (self->fStringTable.fHandle)
        tova_std_vhandle_free(self->fStringTable.fHandle);
    self->fStringTable.fHandle = tova_vhandle_nil;
    self->fStringTable.fLength = 0;
}

int32_t Next(TTokenizer* tokenizer, TReaderInput* input)
{
    TWBXMLTokenizer* self = Self(tokenizer);
    Cursor c{reinterpret_cast<const uint8_t*>(TReaderInput_Unread(input)), TReaderInput_UnreadLength(input)};
    TWBXMLToken* token = &self->fToken;
    token->fBase.fWhole.s = c.Text();
    Status status = kDone;
    // Pages a token switches to count only once the token is whole: a retry
    // with more bytes reads the same SWITCH_PAGEs again from the same start.
    const int32_t tag_page = self->fTagPage;
    // Attribute page changes gather in this local and reach the tokenizer only on success, while
    // the tag page is changed in place and restored on a short read.
    int32_t attr_page = self->fAttrPage;
    if (c.fLength <= 0) {
        status = kShort;
    } else if (self->fFlags & TOVA_WBXML_F_HEADER) {
        status = ReadHeader(self, &c);
        if (status == kDone) {
            token->fBase.fType = WBXML_TOKEN_HEADER;
            // Dropped only after a complete header, so a short one is read again as a header.
            self->fFlags &= ~TOVA_WBXML_F_HEADER;
        }
    } else if (!ReadContent(self, &c, &attr_page, token)) {
        status = kShort;
    }
    token->fBase.fWhole.len = int32_t(c.Text() - token->fBase.fWhole.s);
    switch (status) {
    case kDone: self->fAttrPage = attr_page; return TOVA_TKNZ_E_OK;
    case kNoMem: return TOVA_TKNZ_E_NOMEM;
    case kGeneric: return TOVA_TKNZ_E_GENERIC;
    case kShort: break;
    }
    // Only the short path needs this: the other failures come from ReadHeader, which doesn't touch
    // the pages.
    self->fTagPage = tag_page;
    if (!TReaderInput_HasEOF(input))
        return TOVA_TKNZ_E_TOOSHORT;
    // No more bytes can come, so everything unread becomes one invalid token. An inline string 03
    // 61 62 without its terminator waits while input is open, then gives INVAL with length 3. With
    // nothing unread, even the ended input answers TOOSHORT.
    const int32_t rest = TReaderInput_UnreadLength(input);
    if (rest <= 0)
        return TOVA_TKNZ_E_TOOSHORT;
    token->fBase.fType = -1;
    token->fBase.fWhole.len = rest;
    return TOVA_TKNZ_E_INVAL;
}


}  // namespace

// ---- Exported ------------------------------------------------------------------------------
TWBXMLTerminator WBXMLTerminator_ForCharSet(int32_t charset)
{
    // Wide charsets need a terminator as wide as their unit, since plain letters there contain
    // zero bytes: "A" in UTF-16BE is 00 41. Any other value, -1 included, gets a single zero byte.
    switch (charset) {
    case TOVA_CHARSET_UTF_16BE:
    case TOVA_CHARSET_UTF_16LE:
    case TOVA_CHARSET_UCS_2:
    case TOVA_CHARSET_UCS_2_LE: return {2};
    case TOVA_CHARSET_UCS_4:
    case TOVA_CHARSET_UCS_4_LE: return {4};
    default: return {1};
    }
}

int32_t TWBXMLTerminator_Find(TWBXMLTerminator terminator, const char* text, int32_t length, int32_t from)
{
    // A width of 0 would otherwise match at once, without looking at a byte.
    const int32_t width = terminator.fWidth > 0 ? terminator.fWidth : 1;
    // Steps in whole units counted from `from`, so zeros from two neighbouring characters don't
    // match: 41 00 00 42 has no two-byte terminator. The result counts from the start of text, not
    // from `from`.
    for (int32_t at = from; at + width <= length; at += width) {
        bool zero = true;
        for (int32_t i = 0; i < width && zero; ++i)
            zero = text[at + i] == 0;
        if (zero)
            return at;
    }
    return -1;
}

int32_t TWBXMLStringTable_Lookup(TWBXMLStringTable* table, int32_t offset, const char** out_text,
                                 int32_t* out_length)
{
    // A return of 0 leaves the table unlocked; after a 1 the caller must call
    // TWBXMLStringTable_Unlock once it has finished with the text.
    if (!table->fHandle || offset < 0 || offset >= table->fLength)
        return 0;
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(table->fHandle));
    // An offset may point into the middle of a string, and a last string without terminator runs
    // to the table's end: in "ab", 0, "cd", offset 1 gives "b" and offset 3 gives "cd".
    const int32_t end = TWBXMLTerminator_Find(table->fTerminator, bytes, table->fLength, offset);
    *out_text = bytes + offset;
    *out_length = (end < 0 ? table->fLength : end) - offset;
    return 1;
}

void TWBXMLStringTable_Unlock(TWBXMLStringTable* table)
{
    if (table->fHandle)
        tova_std_vhandle_unlock(table->fHandle);
}

int32_t WBXML_ReadAttrToken(TTextSlice* io_cursor, tova_bool first, int32_t charset, TWBXMLTerminator terminator,
                            int32_t tag_page, int32_t* io_attr_page, TWBXMLToken* token)
{
    (void)charset;
    (void)tag_page;
    // The token is overwritten whatever the result, but io_cursor and *io_attr_page change only on
    // WBXML_ATTR_READ, so a caller can retry a short read with the same arguments and more bytes.
    ClearToken(token);
    Cursor c{reinterpret_cast<const uint8_t*>(io_cursor->s), io_cursor->len};
    token->fBase.fWhole.s = c.Text();
    uint8_t b = 0;
    if (!c.Peek(0, &b))
        return WBXML_ATTR_SHORT;
    int32_t page = *io_attr_page;
    const bool switched = b == WBXML_SWITCH_PAGE;
    if (switched) {
        // The switch belongs to the token after it, which must be there too.
        uint8_t to = 0;
        if (!c.Peek(1, &to) || !c.Peek(2, &b))
            return WBXML_ATTR_SHORT;
        page = to;
        c.Skip(2);
    }
    bool read = true;
    if (!first && IsExtension(b)) {
        read = ReadExtension(&c, terminator, page, token);
    } else if (!first && !switched && IsShared(b)) {
        read = ReadShared(&c, b, terminator, token);
    } else {
        c.Skip(1);
        // A list has to open with an attribute start, and codes from 0x80 up are values.
        if (first && b >= 0x80)
            return WBXML_ATTR_INVALID;
        token->fPage = page;
        if (b == WBXML_LITERAL) {
            token->fBase.fType = WBXML_TOKEN_LITERAL_ATTR_START;
            read = ReadOffset(&c, token);
        } else {
            // Code 0x05 is a start and 0x85 a value; fCode keeps the full byte, high bit included.
            token->fBase.fType = b >= 0x80 ? WBXML_TOKEN_ATTR_VALUE : WBXML_TOKEN_ATTR_START;
            token->fCode = b;
        }
    }
    if (!read)
        return WBXML_ATTR_SHORT;
    *io_attr_page = page;
    // The span includes a SWITCH_PAGE in front, so successive tokens cover the list without gaps.
    token->fBase.fWhole.len = int32_t(c.Text() - token->fBase.fWhole.s);
    io_cursor->s = c.Text();
    io_cursor->len = c.fLength;
    return WBXML_ATTR_READ;
}

void WBXMLTokenizer_Initialize(TTokenizerClass* cls)
{
    // The full object size is passed because Self casts the framework's base pointer to
    // TWBXMLTokenizer.
    TokenizerClass_Initialize(cls, int32_t(sizeof(TWBXMLTokenizer)), CurrentToken, Next, Reset, Init, Tidy);
}

void WBXMLTokenizer_Finalize(TTokenizerClass* cls) { TokenizerClass_Finalize(cls); }
