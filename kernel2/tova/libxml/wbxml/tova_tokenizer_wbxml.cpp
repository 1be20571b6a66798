// The WBXML tokenizer. Every scan starts from the reader's position and
// changes no state until its token is whole, so that a scan that runs out of
// bytes can simply be made again with more.
#include "tova/libxml/wbxml/tova_tokenizer_wbxml.h"

#include "kernel/tova/libtova/wbxml/tova_wbxml_codes.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Longer multi-byte integers than five bytes hold more than 32 bits.
constexpr int32_t kMaxIntegerBytes = 5;

// kShort means that more bytes could still complete the token, and kInvalid that none could.
// WBXMLScan turns kShort into an invalid token once the input has its end.
enum Status { kDone, kShort, kInvalid, kNoMem };

// A working position over bytes it does not own. fAt and fLeft move together, and since callers
// use a local Cursor, giving up halfway leaves the reader's input where it was.
struct Cursor {
    const uint8_t* fAt;
    int32_t fLeft;

    bool Byte(uint8_t* out)
    {
        if (fLeft <= 0)
            return false;
        *out = *fAt++;
        --fLeft;
        return true;
    }
    // Seven bits are taken from a byte, and its high bit says that another follows: 0x81 0x20 is 1
    // * 128 + 32 = 160. When decoding fails with five or more bytes left, more input cannot help,
    // so that is invalid, not short.
    Status Integer(uint32_t* out)
    {
        const uint8_t* start = fAt;
        if (!tova_mbuint32_decode(&fAt, &fLeft, out))
            return fLeft >= kMaxIntegerBytes ? kInvalid : kShort;
        // A number that decodes but is padded beyond five bytes is refused as well.
        return fAt - start > kMaxIntegerBytes ? kInvalid : kDone;
    }
    // Indexes and lengths are kept signed, so values above 0x7FFFFFFF are refused: 0x80000000
    // would turn negative and slip past the later bounds checks. *out means something only after
    // kDone.
    Status Index(int32_t* out)
    {
        uint32_t value = 0;
        const Status s = Integer(&value);
        if (s == kDone && value > 0x7FFFFFFF)
            return kInvalid;
        *out = int32_t(value);
        return s;
    }
    // An inline string up to its terminator of `width` bytes, passed.
    Status Inline(int32_t width, const char** out_text, int32_t* out_length)
    {
        // Moves in whole units, so zeros that straddle two units do not end the string: with width
        // 2, the bytes 01 00 00 02 are two nonzero characters. The length leaves the terminator
        // out but the cursor passes it: "hi" and a zero give length 2 and move 3 bytes.
        for (int32_t at = 0; at + width <= fLeft; at += width) {
            bool zero = true;
            for (int32_t i = 0; i < width && zero; ++i)
                zero = fAt[at + i] == 0;
            if (zero) {
                *out_text = reinterpret_cast<const char*>(fAt);
                *out_length = at;
                fAt += at + width;
                fLeft -= at + width;
                return kDone;
            }
        }
        return kShort;
    }
    // The next byte after any SWITCH_PAGEs, which set *io_page.
    bool Lead(uint8_t* out, int32_t* io_page)
    {
        // Several switches in a row are allowed, and the last one counts. The page byte is read
        // directly, so a page number is not mistaken for a token. *io_page may already have
        // changed when false is returned, which is why callers pass a copy and store it only after
        // success.
        for (;;) {
            if (!Byte(out))
                return false;
            if (*out != TOVA_WBXML_SWITCH_PAGE)
                return true;
            uint8_t page = 0;
            if (!Byte(&page))
                return false;
            *io_page = page;
        }
    }
    // Expects n not to be negative, which Index ensures. When too few bytes are left, the cursor
    // stays where it was.
    Status Skip(int32_t n)
    {
        if (n > fLeft)
            return kShort;
        fAt += n;
        fLeft -= n;
        return kDone;
    }
};

// The cast relies on the TTokenizer part lying at the very start of TWBXMLTokenizer.
TWBXMLTokenizer* Self(TTokenizer* tokenizer) { return reinterpret_cast<TWBXMLTokenizer*>(tokenizer); }

// The width must be at least 1: with 0, Inline would find a terminator at once and return every
// string as empty.
int32_t TerminatorOf(const TWBXMLTokenizer* self) { return self->fTerminator > 0 ? self->fTerminator : 1; }

// The tokens every level shares: ENTITY, STR_I, STR_T, OPAQUE and the extensions.
Status ReadShared(const TWBXMLTokenizer* self, Cursor* c, uint8_t b, int32_t page, TWBXMLToken* token, bool* out_known)
{
    *out_known = true;
    // *out_known says whether b belongs to this group, independently of the status: a shared token
    // that is cut short is known and kShort. When it is false, nothing after b has been read, and
    // the caller may interpret b itself.
    switch (b) {
    case TOVA_WBXML_ENTITY: {
        uint32_t code = 0;
        const Status s = c->Integer(&code);
        token->fBase.fID = TOVA_WBXML_TOKEN_ENTITY;
        token->fValue1 = int32_t(code);
        return s;
    }
    case TOVA_WBXML_STR_I: {
        token->fBase.fID = TOVA_WBXML_TOKEN_STR_I;
        const Status s = c->Inline(TerminatorOf(self), &token->fData, &token->fDataLength);
        token->fValue2 = token->fDataLength;
        return s;
    }
    case TOVA_WBXML_STR_T:
        token->fBase.fID = TOVA_WBXML_TOKEN_STR_T;
        return c->Index(&token->fValue1);
    case TOVA_WBXML_OPAQUE: {
        int32_t length = 0;
        // The length comes first and the data follows. fData points into the input instead of a
        // copy, so the token is good only as long as those bytes are.
        const Status s = c->Index(&length);
        if (s != kDone)
            return s;
        token->fBase.fID = TOVA_WBXML_TOKEN_OPAQUE;
        token->fData = reinterpret_cast<const char*>(c->fAt);
        token->fDataLength = length;
        return c->Skip(length);
    }
    default:
        break;
    }
    // Accepts 0x40 to 0x42, 0x80 to 0x82 and 0xC0 to 0xC2. The top two bits choose the form and
    // the low bits give the extension number. STR_T and OPAQUE have been handled by the switch
    // above.
    if (b >= 0x40 && (b & 0x3F) <= 2) {
        token->fValue1 = page;
        token->fValue2 = b & 0x3F;
        switch (b & 0xC0) {
        case 0x40:
            token->fBase.fID = TOVA_WBXML_TOKEN_EXT_I;
            return c->Inline(TerminatorOf(self), &token->fData, &token->fDataLength);
        case 0x80:
            token->fBase.fID = TOVA_WBXML_TOKEN_EXT_T;
            return c->Index(&token->fIndex);
        default:
            token->fBase.fID = TOVA_WBXML_TOKEN_EXT;
            // This form has no data of its own, so the token byte serves as its data: 0xC2 gives
            // number 2 and the single byte 0xC2.
            token->fData = reinterpret_cast<const char*>(c->fAt - 1);
            token->fDataLength = 1;
            return kDone;
        }
    }
    *out_known = false;
    return kDone;
}

Status ReadAttr(const TWBXMLTokenizer* self, Cursor* c, int32_t* io_page, TWBXMLToken* token)
{
    // Clears the token itself once a lead byte is there, unlike ReadContent, which relies on
    // WBXMLScan having done so.
    uint8_t b = 0;
    if (!c->Lead(&b, io_page))
        return kShort;
    *token = TWBXMLToken{};
    if (b == TOVA_WBXML_END) {
        token->fBase.fID = TOVA_WBXML_TOKEN_END;
        return kDone;
    }
    if (b == TOVA_WBXML_LITERAL) {
        token->fBase.fID = TOVA_WBXML_TOKEN_LITERAL_ATTR;
        token->fValue1 = *io_page;
        return c->Index(&token->fValue2);
    }
    // A processing instruction cannot stand among attributes, and without this test its code would
    // be taken for an attribute start.
    if (b == TOVA_WBXML_PI)
        return kInvalid;
    bool known = false;
    const Status s = ReadShared(self, c, b, *io_page, token, &known);
    if (known)
        return s;
    // What is left is split by the high bit: 0x05 starts an attribute, 0x85 continues its value.
    token->fBase.fID = b < 0x80 ? TOVA_WBXML_TOKEN_ATTR_START : TOVA_WBXML_TOKEN_ATTR_VALUE;
    token->fValue1 = *io_page;
    token->fValue2 = b;
    return kDone;
}

// Attribute tokens up to the END that closes them: *out_length their bytes.
Status SkipAttributes(const TWBXMLTokenizer* self, Cursor* c, int32_t* io_page, int32_t* out_length)
{
    // Walks the tokens only to find where they end, so a tag is not reported until its attributes
    // are complete. The END is passed but not counted: 05 03 61 00 85 01 gives length 5 and moves
    // 6 bytes. The loop ends because a successful ReadAttr uses up at least one byte.
    const uint8_t* start = c->fAt;
    for (;;) {
        const uint8_t* before = c->fAt;
        TWBXMLToken t;
        const Status s = ReadAttr(self, c, io_page, &t);
        if (s != kDone)
            return s;
        if (t.fBase.fID == TOVA_WBXML_TOKEN_END) {
            *out_length = int32_t(before - start);
            return kDone;
        }
    }
}

// Tests END, PI and the shared tokens first, since any byte left over is taken as a tag. Pages are
// changed through the pointers even when the token turns out short, so they must be copies of the
// tokenizer's own.
Status ReadContent(TWBXMLTokenizer* self, Cursor* c, int32_t* io_tag_page, int32_t* io_attr_page, TWBXMLToken* token)
{
    uint8_t b = 0;
    if (!c->Lead(&b, io_tag_page))
        return kShort;
    if (b == TOVA_WBXML_END) {
        token->fBase.fID = TOVA_WBXML_TOKEN_END;
        return kDone;
    }
    if (b == TOVA_WBXML_PI) {
        token->fBase.fID = TOVA_WBXML_TOKEN_PI;
        // The attribute page is noted before SkipAttributes moves it on, because a second pass
        // over the attributes has to start from the same page.
        token->fValue1 = *io_attr_page;
        token->fData = reinterpret_cast<const char*>(c->fAt);
        return SkipAttributes(self, c, io_attr_page, &token->fDataLength);
    }
    bool known = false;
    const Status s = ReadShared(self, c, b, *io_tag_page, token, &known);
    if (known)
        return s;
    // A tag.
    token->fValue2 = (*io_tag_page & 0xFFFF) | (*io_attr_page << 16);
    // Bit 0x40 means content, bit 0x80 attributes, and the low six bits are the code: 0xC6 is tag
    // 6 with both. The pages were packed before the attributes are passed, tag page low and
    // attribute page high: pages 1 and 2 give 0x20001.
    token->fHasContent = (b & 0x40) ? tova_true : tova_false;
    if ((b & 0x3F) == TOVA_WBXML_LITERAL) {
        token->fBase.fID = TOVA_WBXML_TOKEN_LITERAL_TAG;
        const Status i = c->Index(&token->fValue1);
        if (i != kDone)
            return i;
        token->fIndex = token->fValue1;
    } else {
        token->fBase.fID = TOVA_WBXML_TOKEN_TAG;
        token->fValue1 = b & 0x3F;
    }
    if (b & 0x80) {
        token->fData = reinterpret_cast<const char*>(c->fAt);
        return SkipAttributes(self, c, io_attr_page, &token->fDataLength);
    }
    return kDone;
}

// After a shortage the whole header is read again from its first byte, so what an earlier attempt
// has already created must be recognised and kept.
Status ReadHeader(TWBXMLTokenizer* self, Cursor* c)
{
    uint8_t version = 0;
    if (!c->Byte(&version))
        return kShort;
    uint32_t public_id = 0;
    Status s = c->Integer(&public_id);
    if (s != kDone)
        return s;
    // The index precedes the table it refers to, so it is only noted here and looked up at the
    // end. -1 means that the identifier was given as a number.
    int32_t public_index = -1;
    if (public_id == 0) {
        s = c->Index(&public_index);
        if (s != kDone)
            return s;
    }
    // The nil test keeps a repeated scan from creating a second string over the first. A number
    // without a known text still gets a string, which leaves nil to mean that a table index found
    // nothing.
    if (self->fPublicID == tova_handle_nil && public_id != 0) {
        const char* known = WBXML_KnownPublicID(public_id);
        self->fPublicID = FixedString_NewCS(known ? known : "");
        if (self->fPublicID == tova_handle_nil)
            return kNoMem;
    }
    uint32_t mib = 0;
    s = c->Integer(&mib);
    if (s != kDone)
        return s;
    int32_t length = 0;
    s = c->Index(&length);
    if (s != kDone)
        return s;
    if (length > c->fLeft)
        return kShort;
    // Whole: from here on the header is taken.
    // A charset number the table lacks comes from the document, not from a
    // fault of ours: it leaves the set unknown (-1) and the text unconverted.
    if (self->fCharSet == TOVA_WBXML_CHARSET_UNSET)
        self->fCharSet = WBXML_CharSetOfMIB(mib);
    // Follows the charset in force, not the number just read, because a charset set beforehand is
    // kept. It has to be set before the table lookup below, which needs the width.
    self->fTerminator = WBXML_TerminatorOf(self->fCharSet);
    // The high half holds the major version less one: 0x03 gives 1 and 3.
    self->fVersionMajor = (version >> 4) + 1;
    self->fVersionMinor = version & 0x0F;
    TWBXMLStringTable* table = &self->fStringTable;
    // The table is copied because strings are looked up in it long after the header's input has
    // been passed. An empty table stays nil, and lookups in it fail.
    if (table->fData == tova_handle_nil && length > 0) {
        table->fData = tova_std_handle_alloc(length);
        if (table->fData == tova_handle_nil)
            return kNoMem;
        tova_mem_copy(tova_std_handle_lock(table->fData), c->fAt, length);
        tova_std_handle_unlock(table->fData);
        table->fLength = length;
    }
    table->fCharSet = self->fCharSet;
    table->fTerminator = self->fTerminator;
    c->Skip(length);
    // An index outside the table leaves the identifier nil and the header still counts as read, so
    // it is the caller that has to notice. The string is made while the table is locked.
    if (public_index >= 0 && self->fPublicID == tova_handle_nil) {
        const char* text = nullptr;
        int32_t n = 0;
        if (TWBXMLTokenizer_LookupString(self, public_index, &text, &n)) {
            self->fPublicID = FixedString_NewSS(text, n);
            TWBXMLTokenizer_UnlockString(self);
            if (self->fPublicID == tova_handle_nil)
                return kNoMem;
        }
    }
    return kDone;
}

TReaderToken* WBXMLCurrentToken(TTokenizer* tokenizer) { return &Self(tokenizer)->fToken.fBase; }

// Touches only the token. Pages, charset, string table and the header flag stay, so scanning can
// go on in the same document.
void WBXMLReset(TTokenizer* tokenizer, int32_t charset)
{
    TWBXMLToken* token = &Self(tokenizer)->fToken;
    *token = TWBXMLToken{};
    TReaderToken_Init(&token->fBase);
    token->fBase.fCharSet = charset;
}

// The header flag makes the first scan read a header. Nothing is allocated, and the nil handles
// let WBXMLTidy run even if no scan took place.
tova_bool WBXMLInitialize(TTokenizer* tokenizer, const TTokenizerClass*)
{
    TWBXMLTokenizer* self = Self(tokenizer);
    self->fFlags = TOVA_WBXML_F_HEADER;
    self->fTagPage = self->fAttrPage = 0;
    self->fVersionMajor = self->fVersionMinor = -1;
    self->fCharSet = TOVA_WBXML_CHARSET_UNSET;
    self->fTerminator = 1;
    self->fPublicID = tova_handle_nil;
    self->fStringTable = TWBXMLStringTable{tova_handle_nil, 0, -1, 1};
    return tova_true;
}

// The handles go back to nil after being freed, so a second call frees nothing twice.
void WBXMLTidy(TTokenizer* tokenizer)
{
    TWBXMLTokenizer* self = Self(tokenizer);
    if (self->fPublicID != tova_handle_nil)
        TFixedString_Delete(self->fPublicID);
    self->fPublicID = tova_handle_nil;
    if (self->fStringTable.fData != tova_handle_nil)
        tova_std_handle_free(self->fStringTable.fData);
    self->fStringTable = TWBXMLStringTable{tova_handle_nil, 0, -1, 1};
}

// Reads one token at the input's position without moving that position: the bytes used are
// reported in fWhole. The first successful scan gives the header, later ones give content.
int32_t WBXMLScan(TTokenizer* tokenizer, TReaderInput* input)
{
    TWBXMLTokenizer* self = Self(tokenizer);
    TWBXMLToken* token = &self->fToken;
    const char* start = input->fData + input->fPosition;
    const int32_t available = input->fLength - input->fPosition;
    Cursor c = {reinterpret_cast<const uint8_t*>(start), available};
    // Saved across the clearing of the token, because WBXMLReset sets it once for the scans that
    // follow.
    const int32_t charset = token->fBase.fCharSet;
    *token = TWBXMLToken{};
    TReaderToken_Init(&token->fBase);
    token->fBase.fCharSet = charset;
    Status s = kDone;
    // Page switches work on these copies, so a scan that has to be repeated starts from the old
    // pages again.
    int32_t tag_page = self->fTagPage;
    int32_t attr_page = self->fAttrPage;
    if (self->fFlags & TOVA_WBXML_F_HEADER) {
        s = ReadHeader(self, &c);
        if (s == kDone) {
            token->fBase.fID = TOVA_WBXML_TOKEN_HEADER;
            // Cleared only when the header is whole. After a shortage or a failed allocation, the
            // next scan reads the header again.
            self->fFlags &= ~TOVA_WBXML_F_HEADER;
        }
    } else {
        s = ReadContent(self, &c, &tag_page, &attr_page, token);
    }
    switch (s) {
    case kDone:
        self->fTagPage = tag_page;
        self->fAttrPage = attr_page;
        token->fBase.fWhole = tova_slice{start, int32_t(reinterpret_cast<const char*>(c.fAt) - start)};
        return TOVA_TKNZ_OK;
    case kNoMem:
        return TOVA_TKNZ_E_NOMEM;
    case kShort:
        // Short input is an error only when no more can come. Otherwise the caller is asked for
        // more bytes and the scan is made again.
        if (!TReaderInput_HasEOF(input))
            return TOVA_TKNZ_E_TOOSHORT;
        [[fallthrough]];
    default:
        // What cannot be a token goes whole.
        token->fBase.fID = -1;
        // Covers all the remaining input, as there is no telling where the next token would begin.
        token->fBase.fWhole = tova_slice{start, available};
        return TOVA_TKNZ_E_INVAL;
    }
}

}  // namespace

// Goes from number to name and from there to the library's own identifier: 106 gives "UTF-8" and
// then its fID. -1 is returned both for a number not listed and for a name that the library does
// not know.
int32_t WBXML_CharSetOfMIB(uint32_t mib)
{
    struct Entry {
        uint32_t fMIB;
        const char* fName;
    };
    static const Entry kSets[] = {
        {106, "UTF-8"},       {3, "US-ASCII"},      {4, "ISO-8859-1"},      {1013, "UTF-16BE"},
        {1014, "UTF-16LE"},   {2252, "windows-1252"}, {16, "ISO-2022-JP"},  {39, "ISO-2022-JP"},
        {17, "Shift_JIS"},    {18, "EUC-JP"},       {38, "EUC-KR"},         {1000, "ISO-10646-UCS-2"},
        {1001, "ISO-10646-UCS-4"}, {2025, "GB2312"}, {2026, "Big5"},        {2084, "koi8-r"},
    };
    for (const Entry& e : kSets) {
        if (e.fMIB == mib) {
            const TCharSetInfo* info = CharSetInfo_Lookup(e.fName, int32_t(tova_strlen(e.fName)));
            return info ? info->fBase.fID : -1;
        }
    }
    return -1;
}

// The width is that of one code unit, since a single zero byte is an ordinary part of UTF-16 or
// UCS-4 text. An unknown charset, -1, falls to 1.
int32_t WBXML_TerminatorOf(int32_t charset)
{
    switch (charset) {
    case TOVA_CHARSET_UTF_16BE:
    case TOVA_CHARSET_UTF_16LE:
    case TOVA_CHARSET_UCS_2:
    case TOVA_CHARSET_UCS_2_LE:
        return 2;
    case TOVA_CHARSET_UCS_4:
    case TOVA_CHARSET_UCS_4_LE:
        return 4;
    default:
        return 1;
    }
}

// Makes the second pass over attributes whose extent the scan has already measured. That slice
// stops before the END, so the caller must stop when the slice is empty: an empty one gives INVAL.
// Too few bytes are invalid here, as no more can follow. The cursor and page move only on success,
// so the page starts from the one saved in the tag or PI token.
int32_t TWBXMLTokenizer_ReadAttrToken(const TWBXMLTokenizer* self, tova_slice* io_cursor, int32_t* io_attr_page,
                                      TWBXMLToken* out_token)
{
    Cursor c = {reinterpret_cast<const uint8_t*>(io_cursor->s), io_cursor->len};
    int32_t page = *io_attr_page;
    const char* start = io_cursor->s;
    if (ReadAttr(self, &c, &page, out_token) != kDone)
        return TOVA_TKNZ_E_INVAL;
    out_token->fBase.fWhole = tova_slice{start, int32_t(reinterpret_cast<const char*>(c.fAt) - start)};
    *io_attr_page = page;
    *io_cursor = tova_slice{reinterpret_cast<const char*>(c.fAt), c.fLeft};
    return TOVA_TKNZ_OK;
}

// On true the table stays locked and *out_text points into it, so the caller must call
// TWBXMLTokenizer_UnlockString after using the text. On false nothing is locked. An index may fall
// inside a string: in "lit" followed by a zero, index 1 gives "it".
tova_bool TWBXMLTokenizer_LookupString(TWBXMLTokenizer* self, int32_t index, const char** out_text,
                                       int32_t* out_length)
{
    TWBXMLStringTable* table = &self->fStringTable;
    if (table->fData == tova_handle_nil || index < 0 || index >= table->fLength)
        return tova_false;
    const char* bytes = static_cast<const char*>(tova_std_handle_lock(table->fData));
    Cursor c = {reinterpret_cast<const uint8_t*>(bytes + index), table->fLength - index};
    const char* text = nullptr;
    int32_t length = 0;
    // A last string without its terminator is accepted and runs to the end of the table.
    if (c.Inline(table->fTerminator > 0 ? table->fTerminator : 1, &text, &length) != kDone) {
        text = bytes + index;
        length = table->fLength - index;
    }
    *out_text = text;
    *out_length = length;
    return tova_true;
}

// Pairs with a lookup that returned true, and ends the use of the text it gave.
void TWBXMLTokenizer_UnlockString(TWBXMLTokenizer* self) { tova_std_handle_unlock(self->fStringTable.fData); }

void WBXMLTokenizer_Initialize(TTokenizerClass* cls)
{
    TTokenizerClass_Setup(cls, sizeof(TWBXMLTokenizer), WBXMLCurrentToken, WBXMLScan, WBXMLReset, WBXMLInitialize,
                          WBXMLTidy);
}

}  // namespace tova2
