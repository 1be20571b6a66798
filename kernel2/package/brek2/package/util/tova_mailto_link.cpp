// The oldest handsets' "mailto:" links.
#include "tova_mailto_link.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Builds the full address of a link, form or page request, escapes it, and reads such an address
// back field by field. TMailToLink_MakeAddress joins target and query, percent-decodes them unless
// the page code says to keep escapes, and hands the text to TMailToLink_Escape. The reader then
// relies on that escaping: it splits at the literal separators first and decodes each piece
// afterwards. Results are gathered in TBytes, which remembers a failed allocation, so lack of
// memory comes out as a nil string at the end.
constexpr char kScheme[] = "mailto:";
constexpr int32_t kSchemeLength = 7;

// The header names that a kept "?" or "&" must lead into, with their kinds.
constexpr struct {
    const char* fName;
    int32_t fLength;
    int32_t fKind;
} kFieldNames[] = {
    {"subject=", 8, TOVA_MAILTOLINK_SUBJECT}, {"body=", 5, TOVA_MAILTOLINK_BODY}, {"to=", 3, TOVA_MAILTOLINK_TO},
    {"cc=", 3, TOVA_MAILTOLINK_CC},           {"bcc=", 4, TOVA_MAILTOLINK_BCC},
};

// The entry codes that name a link's page.
constexpr int32_t kPageEntryCodes[] = {0, 7, 10005, 10006};

// The index into kFieldNames of the name at `at`, -1 for none.
int32_t FieldNameAt(const char* text, int32_t length, int32_t at)
{
    // None of these names is a prefix of another, so the order of the table does not affect the
    // match. The length passed on is what remains after `at`; the reader passes the field's end as
    // the length, so a name cannot run into the next field.
    for (int32_t i = 0; i < int32_t(sizeof kFieldNames / sizeof kFieldNames[0]); ++i)
        if (tova_ss_iprefix_cs(text + at, length - at, kFieldNames[i].fName))
            return i;
    return -1;
}

// Bytes gathered in one block of the kernel's memory, then made a string.
class TBytes {
public:
    TBytes() = default;
    ~TBytes()
    {
        if (fBytes)
            tova_std_memory_free(fBytes);
    }
    TBytes(const TBytes&) = delete;
    TBytes& operator=(const TBytes&) = delete;

    void Put(const char* bytes, int32_t length)
    {
        // A failure sticks: later bytes are dropped, so a string with a gap can't come out. A null
        // pointer with length 0 also returns here, before it is used.
        if (fFailed || length <= 0)
            return;
        if (fLength + length > fCapacity) {
            int32_t capacity = fCapacity ? fCapacity : 64;
            // Doubling keeps the number of reallocations low: the first block has 64 bytes, and a
            // first piece of 150 bytes gets 256.
            while (capacity < fLength + length)
                capacity *= 2;
            // The result goes to a separate pointer because a failed reallocation leaves the old
            // block allocated, and the destructor must still free it.
            auto* grown = static_cast<char*>(tova_std_memory_realloc(fBytes, capacity));
            if (!grown) {
                fFailed = true;
                return;
            }
            fBytes = grown;
            fCapacity = capacity;
        }
        tova_mem_copy(fBytes + fLength, bytes, length);
        fLength += length;
    }
    void Put(char c) { Put(&c, 1); }
    void Put(const char* text) { Put(text, tova_strlen(text)); }
    // With nothing put in there is no block, so the empty literal stands in and the result is an
    // empty string, which differs from the nil of a failure.
    TString Take() const { return fFailed ? tova_vhandle_nil : String_NewSS(fBytes ? fBytes : "", fLength); }

private:
    char* fBytes = nullptr;
    int32_t fLength = 0;
    int32_t fCapacity = 0;
    bool fFailed = false;
};

// "%" and two hexadecimal digits as the byte; with `plus_is_space` a "+"
// as a space too.
TString Decoded(const char* text, int32_t length, bool plus_is_space)
{
    TBytes out;
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so a trailing "%2" is copied as it stands, and so
        // is a "%" before other characters.
        if (c == '%' && i + 2 < length && tova_hex_value(uint8_t(text[i + 1])) >= 0 &&
            tova_hex_value(uint8_t(text[i + 2])) >= 0) {
            // The decoded byte goes straight to the output and is not looked at again. Therefore
            // "%2b" gives a real plus sign even where a literal "+" turns into a space.
            out.Put(char(tova_hex_value(uint8_t(text[i + 1])) * 16 + tova_hex_value(uint8_t(text[i + 2]))));
            i += 2;
        } else {
            out.Put(plus_is_space && c == '+' ? ' ' : c);
        }
    }
    return out.Take();
}

// Leaves out controls, the space, the double quote, parentheses, comma, colon, semicolon, angle
// and square brackets, the backslash, and everything from 0x7F up. The "@" lies inside the 0x3F to
// 0x5A range and is accepted.
bool IsAddressByte(uint8_t b)
{
    return b == 0x21 || (b >= 0x23 && b <= 0x27) || b == 0x2A || b == 0x2B || (b >= 0x2D && b <= 0x39) ||
           b == 0x3D || (b >= 0x3F && b <= 0x5A) || (b >= 0x5E && b <= 0x7E);
}

}  // namespace

int32_t TMailToLink_PageCode(const TMailToLinkRequest* request)
{
    switch (request->fKind) {
    case TOVA_MAILTOLINK_REQUEST_PAGE:
    case TOVA_MAILTOLINK_REQUEST_FORM:
        return request->fPageCode;
    case TOVA_MAILTOLINK_REQUEST_LINK:
        // The entries form the outer loop, so the earliest matching entry wins whatever its place
        // in kPageEntryCodes. A null table is taken as empty whatever the count says.
        for (int32_t i = 0; request->fEntryCodes && i < request->fEntryCount; ++i)
            for (const int32_t code : kPageEntryCodes)
                if (request->fEntryCodes[i] == code)
                    return code;
        return kMailToLink_PageUnknown;
    default:
        return kMailToLink_PageUnknown;
    }
}

TString TMailToLink_AppendQuery(const TMailToLinkRequest* request)
{
    TBytes out;
    out.Put(request->fAddress, request->fAddressLength);
    // A page request's body follows the address with no "?" added, so the address must already end
    // in one: "mailto:a@x?" and "subject=s" join to "mailto:a@x?subject=s".
    if (request->fKind == TOVA_MAILTOLINK_REQUEST_PAGE) {
        if (request->fMethod == kMailToLink_MethodPost)
            out.Put(request->fData, request->fDataLength);
    } else if (request->fDataLength > 0) {
        out.Put('?');
        out.Put(request->fData, request->fDataLength);
    }
    return out.Take();
}

TString TMailToLink_Escape(const char* address, int32_t length)
{
    TBytes out;
    out.Put(kScheme, kSchemeLength);
    bool headers = false;
    // Starts after the prefix without comparing it. An address shorter than seven bytes skips the
    // loop and gives the bare "mailto:".
    for (int32_t i = kSchemeLength; i < length; ++i) {
        const char c = address[i];
        if (c == ' ') {
            out.Put('+');
        } else if (c == '+') {
            out.Put("%2b");
        } else if (c == '?') {
            if (FieldNameAt(address, length, i + 1) >= 0) {
                // Stays set for the rest of the address. Before the first kept "?", even "&to=" is
                // written as "%26to=", since no header part is open yet.
                headers = true;
                out.Put('?');
            } else {
                out.Put("%3f");
            }
        } else if (c == '&') {
            out.Put(headers && FieldNameAt(address, length, i + 1) >= 0 ? "&" : "%26");
        } else {
            out.Put(c);
        }
    }
    return out.Take();
}

TString TMailToLink_MakeAddress(const TMailToLinkRequest* request)
{
    const bool whole = (request->fKind != TOVA_MAILTOLINK_REQUEST_LINK && request->fKind != TOVA_MAILTOLINK_REQUEST_FORM) ||
                       request->fMethod == kMailToLink_MethodGet;
    const TString full = whole ? TMailToLink_AppendQuery(request)
                               : String_NewSS(request->fAddress ? request->fAddress : "", request->fAddressLength);
    if (!full)
        return tova_vhandle_nil;
    TString plain = full;
    // Decoding leaves "+" alone, because the escape step has to tell it from a space: "a%20b%2Bc"
    // becomes "a b+c" and then "a+b%2bc". On a page that keeps escapes, the "%" passes through the
    // escape step unchanged.
    if (TMailToLink_PageCode(request) != kMailToLink_PageKeepsEscapes) {
        const TLockedString text(full);
        plain = Decoded(text.Text(), text.Length(), false);
    }
    TString escaped = tova_vhandle_nil;
    if (plain) {
        const TLockedString text(plain);
        escaped = TMailToLink_Escape(text.Text(), text.Length());
    }
    // Without decoding, `plain` is the same handle as `full`, and the comparison prevents a second
    // free. The locks above end with their blocks, before either handle is freed.
    if (plain && plain != full)
        tova_std_vhandle_free(plain);
    tova_std_vhandle_free(full);
    return escaped;
}

void TMailToLinkFields_Initialize(TMailToLinkFields* fields, TString escaped)
{
    *fields = TMailToLinkFields{escaped, 0, TOVA_MAILTOLINK_OTHER, 0, tova_false};
}

TString TMailToLink_NextField(TMailToLinkFields* fields, int32_t* out_kind)
{
    *out_kind = TOVA_MAILTOLINK_END;
    // The lock lasts for this call only. Between calls the state holds an offset and no pointer
    // into the text.
    const TLockedString address(fields->fAddress);
    const char* text = address.Text();
    const int32_t length = address.Length();
    // Offset 0 marks the first call. An address that fails the prefix check moves the offset to
    // its end, so later calls give the end too.
    if (fields->fOffset == 0) {
        if (length < kSchemeLength || !tova_ss_iprefix_cs(text, length, kScheme)) {
            fields->fOffset = length;
            return tova_vhandle_nil;
        }
        // What comes before the question mark is a list of "to" addresses.
        fields->fOffset = kSchemeLength;
        fields->fListKind = TOVA_MAILTOLINK_TO;
        fields->fListTaken = 0;
    }
    while (fields->fOffset < length || fields->fListKind != TOVA_MAILTOLINK_OTHER) {
        int32_t at = fields->fOffset;
        if (fields->fListKind != TOVA_MAILTOLINK_OTHER) {
            // Before the header part the list runs up to "?", inside it up to "&". A comma splits
            // either one.
            const char end = fields->fInHeaders ? '&' : '?';
            int32_t stop = at;
            while (stop < length && text[stop] != ',' && text[stop] != end)
                ++stop;
            const int32_t kind = fields->fListKind;
            if (stop >= length || text[stop] == end) {
                fields->fListKind = TOVA_MAILTOLINK_OTHER;
                if (stop < length && text[stop] == '?')
                    fields->fInHeaders = tova_true;
            }
            fields->fOffset = stop < length ? stop + 1 : stop;
            // An empty piece gives no value, so doubled or trailing commas are passed over. The
            // offset and the list's state were updated above, so the loop still moves on.
            if (stop == at)
                continue;
            ++fields->fListTaken;
            *out_kind = kind;
            // The piece is cut out before it is decoded, so an escaped comma such as "%2c" stays
            // inside its address.
            TString value = Decoded(text + at, stop - at, true);
            if (!value) {
                *out_kind = TOVA_MAILTOLINK_END;
                // Moving to the end and closing the list makes every later call report the end, so
                // reading does not resume after a lost value.
                fields->fOffset = length;
                fields->fListKind = TOVA_MAILTOLINK_OTHER;
            }
            return value;
        }
        // One header field: its kind by the name it begins with.
        int32_t stop = at;
        while (stop < length && text[stop] != '&')
            ++stop;
        fields->fOffset = stop < length ? stop + 1 : stop;
        const int32_t name = FieldNameAt(text, stop, at);
        int32_t kind = TOVA_MAILTOLINK_OTHER;
        int32_t value_at = at;
        if (name >= 0) {
            kind = kFieldNames[name].fKind;
            value_at = at + kFieldNames[name].fLength;
        } else {
            while (value_at < stop && text[value_at] != '=')
                ++value_at;
            // An unknown name is dropped along with its "=", so "other=o" gives "o". Without "="
            // the whole field is the value.
            value_at = value_at < stop ? value_at + 1 : at;
        }
        if (kind == TOVA_MAILTOLINK_TO || kind == TOVA_MAILTOLINK_CC || kind == TOVA_MAILTOLINK_BCC) {
            // The list is read from its first address on, up to the field's end.
            fields->fOffset = value_at;
            fields->fListKind = kind;
            fields->fListTaken = 0;
            continue;
        }
        *out_kind = kind;
        TString value = Decoded(text + value_at, stop - value_at, true);
        if (!value) {
            *out_kind = TOVA_MAILTOLINK_END;
            fields->fOffset = length;
        }
        return value;
    }
    return tova_vhandle_nil;
}

int32_t TMailToLink_CheckAddress(const char* address, int32_t length)
{
    int32_t bits = length > kMailToLink_AddressBytes ? TOVA_MAILTOLINK_TOO_LONG : 0;
    bool at_sign = false;
    // Runs through all bytes even after a bad one, since the "@" may come later and the bits are
    // reported together. One "@" anywhere is enough.
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t b = uint8_t(address[i]);
        if (!IsAddressByte(b))
            bits |= TOVA_MAILTOLINK_BAD_BYTE;
        at_sign = at_sign || b == '@';
    }
    return at_sign ? bits : bits | TOVA_MAILTOLINK_NO_AT;
}

}  // namespace tova2
