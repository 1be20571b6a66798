// Mail-link utilities: "mailto:" URLs read and rebuilt for the host's
// handset mail.
#include "package/brek2/package/util/brek2util.h"

#include <initializer_list>

#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"
#include "tova/libinet/url/tova_url_string.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

constexpr int32_t kMaxAddress = 50;
constexpr int32_t kMethodPost = 3;


// The length test comes first, and it also lets callers step past the seven bytes of the prefix
// without leaving the text.
bool HasScheme(const char* text, int32_t length) { return length >= 7 && tova_ss_iprefix_cs(text, length, "mailto:"); }

// "+" as "%20", then the escapes decoded: a new string, nil without memory.
TString Decode(const char* text, int32_t length)
{
    // Each "+" grows from one byte to three, so counting them first gives the exact size.
    // "Hi+there" has 8 bytes and one plus: 10 bytes are written as "Hi%20there", and decoding
    // brings them back to the 8 of "Hi there". The extra byte keeps the request above zero for an
    // empty text.
    int32_t pluses = 0;
    for (int32_t i = 0; i < length; ++i)
        pluses += text[i] == '+';
    char* expanded = static_cast<char*>(tova_std_memory_alloc(length + 2 * pluses + 1));
    if (expanded == nullptr) return tova_vhandle_nil;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != '+') {
            expanded[n++] = text[i];
            continue;
        }
        tova_mem_copy(expanded + n, "%20", 3);
        n += 3;
    }
    // Decoding in place works because an escape shrinks from three bytes to one. It must follow
    // the plus expansion: an escaped "%2B" turns into "+" only here, so it survives as a real
    // plus.
    const int32_t decoded = tova_format_unescape(expanded, expanded, n);
    const TString s = String_NewSS(expanded, decoded);
    tova_std_memory_free(expanded);
    return s;
}

// Names, recipient lists and values all go through here, so the reader's one flag decides for the
// whole URL what a "+" means.
TString DecodeField(const TBrek2MailtoReader* reader, const char* text, int32_t length)
{
    return reader->fKeepPlus ? BREK2Util_DecodeMailToText(text, length) : Decode(text, length);
}

// The index in kNames is the answer itself, so the order of the names must stay that of
// TOVA_MAILTO_FIELD_TO (0) to TOVA_MAILTO_FIELD_BODY (4).
int32_t FieldType(TString name)
{
    static constexpr const char* kNames[] = {"to", "cc", "bcc", "subject", "body"};
    for (int32_t i = 0; i < 5; ++i)
        if (TString_IEqualsCS(name, kNames[i])) return i;
    return TOVA_MAILTO_FIELD_OTHER;
}

// A growing text in a memory block.
struct TBuilder {
    char* fBytes = nullptr;
    int32_t fLength = 0;
    int32_t fCapacity = 0;
    // Once set it stays set: later appends do nothing and Take answers nil, so callers can append
    // freely and check only the final string.
    bool fFailed = false;

    void Append(const char* text, int32_t n)
    {
        if (fFailed || n <= 0) return;
        if (fLength + n > fCapacity) {
            // Room for twice the needed length plus 16 keeps reallocations rare. The first append
            // of the 7 bytes of "mailto:" reserves 30.
            const int32_t capacity = (fLength + n) * 2 + 16;
            void* grown = tova_std_memory_realloc(fBytes, capacity);
            if (grown == nullptr) {
                // The old block is still held in fBytes after a failed realloc; Take frees it.
                fFailed = true;
                return;
            }
            fBytes = static_cast<char*>(grown), fCapacity = capacity;
        }
        tova_mem_copy(fBytes + fLength, text, n);
        fLength += n;
    }
    void AppendEscaped(const char* text, int32_t n)
    {
        if (fFailed || n <= 0) return;
        // The worst case is every byte turning into a three-byte escape.
        char* escaped = static_cast<char*>(tova_std_memory_alloc(3 * n));
        if (escaped == nullptr) {
            fFailed = true;
            return;
        }
        Append(escaped, tova_format_escape(escaped, text, n, tova_true));
        tova_std_memory_free(escaped);
    }
    // The text as a new string; the block goes either way.
    TString Take()
    {
        // Call this once, as the last step: the builder has no destructor, so this is where its
        // block is freed. An empty builder gives an empty string, not nil.
        TString s = fFailed ? tova_vhandle_nil : String_NewSS(fBytes != nullptr ? fBytes : "", fLength);
        if (fBytes != nullptr) tova_std_memory_free(fBytes);
        fBytes = nullptr;
        return s;
    }
};

// The next "name=value" pair of the field part with a name; false at its end.
bool NextPair(const char** fields, int32_t* length, tova_slice* name, tova_slice* value)
{
    while (*length > 0) {
        const char* pair = *fields;
        int32_t n = 0;
        while (n < *length && pair[n] != '&')
            ++n;
        *fields += n < *length ? n + 1 : n;
        *length -= n < *length ? n + 1 : n;
        const auto* eq = static_cast<const char*>(tova_mem_find(pair, '=', n));
        if (eq == nullptr || eq == pair) continue;
        *name = tova_slice{pair, int32_t(eq - pair)};
        *value = tova_slice{eq + 1, int32_t(pair + n - eq - 1)};
        return true;
    }
    return false;
}

// Without a "?" the whole text is the address and the fields are an empty slice at its end, which
// NextPair takes as nothing left.
void Split(const char* text, int32_t length, tova_slice* address, tova_slice* fields)
{
    const auto* q = static_cast<const char*>(tova_mem_find(text, '?', length));
    *address = tova_slice{text, q != nullptr ? int32_t(q - text) : length};
    *fields = q != nullptr ? tova_slice{q + 1, int32_t(text + length - q - 1)} : tova_slice{text + length, 0};
}

// Moves the reader to its end state, so the error code is given once and later calls answer
// TOVA_E_OK with the end type. Setting the freed list to nil keeps TBrek2MailtoReader_End from
// freeing it again.
int32_t Fail(TBrek2MailtoReader* reader, int32_t* out_type, int32_t code)
{
    if (reader->fRecipients) tova_std_vhandle_free(reader->fRecipients);
    reader->fRecipients = tova_vhandle_nil;
    reader->fState = 3;
    *out_type = TOVA_MAILTO_FIELD_END;
    return code;
}

}  // namespace

// Only borrows the URL: the caller must keep it until TBrek2MailtoReader_End unlocks it, and free
// it afterwards. Nothing is parsed yet, so a wrong scheme shows up in the first
// TBrek2MailtoReader_Next.
int32_t TBrek2MailtoReader_Begin(TBrek2MailtoReader* reader, TString url)
{
    TOVA_ASSERT_MSG(url && TString_Length(url) > 0, "in_url");
    *reader = TBrek2MailtoReader{};
    reader->fState = 0;
    reader->fRecipientType = TOVA_MAILTO_FIELD_OTHER;
    reader->fURL = url;
    if (url) {
        reader->fLength = TString_Length(url);
        reader->fText = static_cast<const char*>(tova_std_vhandle_lock(url));
    }
    return reader->fLength;
}

int32_t TBrek2MailtoReader_BeginKeepingPlus(TBrek2MailtoReader* reader, TString url)
{
    const int32_t length = TBrek2MailtoReader_Begin(reader, url);
    // Has to follow Begin, which resets the whole reader, this flag included.
    reader->fKeepPlus = tova_true;
    return length;
}

TString BREK2Util_DecodeMailToText(const char* text, int32_t length)
{
    if (text == nullptr || length < 0) return tova_vhandle_nil;
    // The extra byte keeps the allocation above zero, so an empty text gives an empty string and
    // nil is left for failure.
    char* bytes = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (bytes == nullptr) return tova_vhandle_nil;
    const int32_t decoded = tova_format_unescape(bytes, text, length);
    const TString s = String_NewSS(bytes, decoded);
    tova_std_memory_free(bytes);
    return s;
}

// Runs the states until there is something to answer: 0 checks the scheme and splits the URL, 1
// takes the next field, 2 hands out the mailboxes of one list, 3 is the end. A break leaves only
// the switch, and the loop goes on in the new state. fRecipients is held only in state 2, so state
// 1 can store a new list without freeing an old one.
int32_t TBrek2MailtoReader_Next(TBrek2MailtoReader* reader, TString* out_value, int32_t* out_type)
{
    TOVA_ASSERT_MSG(out_value != nullptr && out_type != nullptr, "out_value && out_type");
    *out_value = tova_vhandle_nil;
    *out_type = TOVA_MAILTO_FIELD_END;
    for (;;) {
        switch (reader->fState) {
        case 0: {
            const char* text = reader->fText;
            int32_t length = reader->fLength;
            // Works on local copies; fText stays as locked.
            tova_ss_strip(&text, &length);
            if (text == nullptr || !HasScheme(text, length)) return Fail(reader, out_type, TOVA_E_INVAL);
            tova_slice address, fields;
            Split(text + 7, length - 7, &address, &fields);
            reader->fAddress = address.s, reader->fAddressLength = address.len;
            reader->fFields = fields.s, reader->fFieldsLength = fields.len;
            reader->fState = 1;
            if (address.len > 0) {
                reader->fRecipients = DecodeField(reader, address.s, address.len);
                if (!reader->fRecipients) return Fail(reader, out_type, TOVA_E_NOMEM);
                reader->fRecipientType = TOVA_MAILTO_FIELD_TO;
                reader->fCursor = 0;
                reader->fState = 2;
            }
            break;
        }
        case 1: {
            tova_slice name, value;
            if (!NextPair(&reader->fFields, &reader->fFieldsLength, &name, &value)) {
                reader->fState = 3;
                break;
            }
            const TString decoded_name = DecodeField(reader, name.s, name.len);
            if (!decoded_name) return Fail(reader, out_type, TOVA_E_NOMEM);
            const int32_t type = FieldType(decoded_name);
            tova_std_vhandle_free(decoded_name);
            // A field of another name is answered without its value. The state remains 1, so the
            // next call goes on with the following pair.
            if (type == TOVA_MAILTO_FIELD_OTHER) return *out_type = type, TOVA_E_OK;
            const TString decoded = DecodeField(reader, value.s, value.len);
            if (!decoded) return Fail(reader, out_type, TOVA_E_NOMEM);
            if (type == TOVA_MAILTO_FIELD_SUBJECT || type == TOVA_MAILTO_FIELD_BODY) {
                *out_value = decoded;
                *out_type = type;
                return TOVA_E_OK;
            }
            reader->fRecipients = decoded;
            reader->fRecipientType = type;
            reader->fCursor = 0;
            reader->fState = 2;
            break;
        }
        case 2: {
            const int32_t n = TString_Length(reader->fRecipients);
            const char* list = static_cast<const char*>(tova_std_vhandle_lock(reader->fRecipients));
            TBrek2MailScan scan{{list + reader->fCursor, n - reader->fCursor}, {}, {}, 0};
            const bool found = reader->fCursor < n && TBrek2Mailbox_Scan(&scan, tova_true, 0) == TOVA_BREK2_MAILBOX_FOUND &&
                               (scan.fRest.len == 0 || scan.fRest.s[0] == ',');
            TString value = tova_vhandle_nil;
            if (found) {
                // Copied before the unlock, because the scan's slices point into the locked list.
                value = String_NewSS(scan.fMailbox.s, scan.fMailbox.len);
                reader->fCursor = int32_t(scan.fRest.s - list) + (scan.fRest.len > 0 ? 1 : 0);
            }
            tova_std_vhandle_unlock(reader->fRecipients);
            if (found) {
                if (!value) return Fail(reader, out_type, TOVA_E_NOMEM);
                *out_value = value;
                *out_type = reader->fRecipientType;
                return TOVA_E_OK;
            }
            tova_std_vhandle_free(reader->fRecipients);
            reader->fRecipients = tova_vhandle_nil;
            reader->fState = 1;
            break;
        }
        case 3: return TOVA_E_OK;
        default: TOVA_ASSERT_MSG(0, "0 <= state <= 3"); return Fail(reader, out_type, TOVA_E_GENERIC);
        }
    }
}

// Needed after errors and early stops too: it unlocks the URL and frees a list left half read.
// Values already handed out stay the caller's.
void TBrek2MailtoReader_End(TBrek2MailtoReader* reader)
{
    if (reader->fURL && reader->fText != nullptr) tova_std_vhandle_unlock(reader->fURL);
    if (reader->fRecipients) tova_std_vhandle_free(reader->fRecipients);
    reader->fRecipients = tova_vhandle_nil;
    reader->fText = nullptr;
}

int32_t TBrek2Mailto_CheckAddress(const char* text)
{
    const int32_t length = text != nullptr ? tova_strlen(text) : 0;
    TBrek2MailScan scan{{text != nullptr ? text : "", length}, {}, {}, 0};
    // The bits add up: a text over 50 bytes without a mailbox gives 3. With "@b.jp" behind it, a
    // local part of 45 bytes makes 50 and passes, while 46 makes 51 and gives 2.
    int32_t bits = length > kMaxAddress ? 2 : 0;
    if (TBrek2Mailbox_Scan(&scan, tova_true, 0) != TOVA_BREK2_MAILBOX_FOUND) return bits | 1;
    if (tova_mem_find(scan.fAddrSpec.s, '@', scan.fAddrSpec.len) == nullptr) bits |= 4;
    return bits;
}

TString TBrek2Mailto_Normalize(const char* text, int32_t length)
{
    if (text == nullptr || length < 0) return tova_vhandle_nil;
    tova_ss_strip(&text, &length);
    if (!HasScheme(text, length)) return tova_vhandle_nil;
    tova_slice address, fields;
    Split(text + 7, length - 7, &address, &fields);
    TBuilder out;
    out.Append("mailto:", 7);
    out.Append(address.s, address.len);
    const char* rest = fields.s;
    int32_t rest_length = fields.len;
    tova_slice name, value;
    bool first = true;
    while (NextPair(&rest, &rest_length, &name, &value)) {
        out.Append(first ? "?" : "&", 1);
        first = false;
        for (const tova_slice* part : {&name, &value}) {
            // Decoding before escaping keeps existing escapes from being doubled: "a%26b" becomes
            // "a&b" and then "a%26b" again, not "a%2526b".
            const TString decoded = Decode(part->s, part->len);
            if (!decoded) {
                // The break leaves just this pair; the mark makes the remaining appends do nothing
                // and Take answer nil.
                out.fFailed = true;
                break;
            }
            const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(decoded));
            out.AppendEscaped(bytes, TString_Length(decoded));
            tova_std_vhandle_unlock(decoded);
            tova_std_vhandle_free(decoded);
            if (part == &name) out.Append("=", 1);
        }
    }
    return out.Take();
}

TString TBrek2Mailto_FromCommand(const TBrowserCommand* command)
{
    if (command == nullptr) return tova_vhandle_nil;
    TURLString url = tova_handle_nil;
    const TContentRequest* request = nullptr;
    const TBrowserPane* page = nullptr;
    if (command->fCode == TOVA_BROWSER_CMD_LOAD) {
        request = &command->fLoad.fContentRequest;
        url = request->fURL;
        // The pane that asked for the load comes first, since its content type decides below
        // whether the link is rewritten.
        page = command->fLoad.fRequestingPane != nullptr ? command->fLoad.fRequestingPane : command->fLoad.fPane;
    } else if (command->fCode == TOVA_BROWSER_CMD_DEFERRED_LOCATION) {
        url = command->fDeferredLocation.fURL;
        page = command->fDeferredLocation.fPane;
    } else {
        return tova_vhandle_nil;
    }
    TURLStringText text(url);
    if (!HasScheme(text.Text(), text.Length())) return tova_vhandle_nil;
    if (request != nullptr && request->fMethod == kMethodPost && request->fBody) {
        // A form sent to a "mailto:" action: its fields replace the URL's own.
        tova_slice address, fields;
        Split(text.Text() + 7, text.Length() - 7, &address, &fields);
        TBuilder out;
        out.Append("mailto:", 7);
        out.Append(address.s, address.len);
        out.Append("?", 1);
        const auto* body = static_cast<const char*>(tova_std_vhandle_lock(request->fBody));
        // The body is taken as already encoded, so only "+" changes and other bytes are copied as
        // they are. The request's own length sets the bound.
        for (int32_t i = 0; i < request->fBodyLength; ++i)
            body[i] == '+' ? out.Append("%20", 3) : out.Append(body + i, 1);
        tova_std_vhandle_unlock(request->fBody);
        return out.Take();
    }
    const TContent* content = page != nullptr ? page->fContent : nullptr;
    const int32_t type = content != nullptr ? TContent_ContentType(content) : -1;
    // Links from content of these two types are normalised. With any other type, or no pane or
    // content (-1), the URL is copied as it stands.
    if (type == 7 || type == 10006) return TBrek2Mailto_Normalize(text.Text(), text.Length());
    return String_NewSS(text.Text(), text.Length());
}

}  // namespace tova2
