// Link recognisers: web addresses and telephone numbers in plain text.
#include "tova/libtova/reader/tova_recognizers.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/reader/tova_inetmsg.h"

namespace {

enum : int32_t { kToken = 0, kMore = 1, kSkip = 2 };

TRecognizerTokenizer* Self(TTokenizer* t) { return reinterpret_cast<TRecognizerTokenizer*>(t); }
TReaderToken* CurrentToken(TTokenizer* t) { return &Self(t)->fToken; }
void Reset(TTokenizer* t, int32_t charset)
{
    TReaderToken_Initialize(&Self(t)->fToken);
    Self(t)->fToken.fCharSet = charset;
}

// The unread text as the recognisers go through it, character by character.
struct Text {
    const char* fText;
    int32_t fLength;
    int32_t fCharSet;
    bool fEOF;

    // The ASCII code of the character at `at` (-1 none) and its bytes: only
    // an ASCII character is one (an address ends before a full-width one).
    int32_t Code(int32_t at, int32_t* out_bytes) const
    {
        const int32_t code = PhoneRecognizer_CharCode(fText + at, fLength - at, fCharSet, out_bytes);
        return *out_bytes == 1 ? code : -1;
    }
    // Whether the character at `at` runs past the text: more of it is to come.
    bool Cut(int32_t at) const
    {
        if (fEOF || at >= fLength)
            return false;
        // A character the text ends inside of has no length yet.
        return CharSet_CharByteLength(fText + at, fLength - at, fCharSet) == 0;
    }
    // The same with a full-width character counting as the ASCII one it narrows to.
    int32_t Narrow(int32_t at, int32_t* out_bytes) const
    {
        return PhoneRecognizer_CharCode(fText + at, fLength - at, fCharSet, out_bytes);
    }
    int32_t Next(int32_t at) const
    {
        int32_t bytes = 1;
        Code(at, &bytes);
        return at + bytes;
    }
};

Text Unread(TReaderInput* input)
{
    return {TReaderInput_Unread(input), TReaderInput_UnreadLength(input), input->fCharSet,
            TReaderInput_HasEOF(input) != 0};
}

int32_t Answer(TTokenizer* t, const Text& text, int32_t from, int32_t to, int32_t result)
{
    TReaderToken* token = CurrentToken(t);
    token->fWhole.s = text.fText + from;
    token->fWhole.len = to - from;
    return result;
}

// Everything before `at` is no token's.
int32_t Skip(TTokenizer* t, const Text& text, int32_t at) { return Answer(t, text, 0, at, kSkip); }

bool IsAddressChar(int32_t code) { return code > 0x20 && code < 0x7F; }

// ---- Web addresses -------------------------------------------------------------------------
int32_t URLNext(TTokenizer* t, TReaderInput* input)
{
    const auto* cls = reinterpret_cast<const TURLRecognizerClass*>(t->fClass);
    const Text text = Unread(input);
    for (int32_t at = 0; at < text.fLength; at = text.Next(at)) {
        int32_t bytes = 1;
        const int32_t code = text.Code(at, &bytes);
        if (code != 'h' && code != 'H')
            continue;
        if (text.fLength - at < 8) {
            if (at > 0)
                return Skip(t, text, at);
            return text.fEOF ? Skip(t, text, text.fLength) : kMore;
        }
        const char* here = text.fText + at;
        const int32_t scheme = tova_ss_iprefix_cs(here, text.fLength - at, "http://")    ? 7
                               : tova_ss_iprefix_cs(here, text.fLength - at, "https://") ? 8
                                                                                         : 0;
        if (scheme == 0)
            continue;
        int32_t end = at + scheme;
        while (end < text.fLength && IsAddressChar(text.Code(end, &bytes)))
            end += bytes;
        if (end >= text.fLength && !text.fEOF)
            return at > 0 ? Skip(t, text, at) : kMore;
        if (cls->fMaxLength >= 0 && end - at > cls->fMaxLength)
            continue;
        return Answer(t, text, at, end, kToken);
    }
    return text.fLength > 0 ? Skip(t, text, text.fLength) : kMore;
}

// ---- Telephone numbers ---------------------------------------------------------------------
bool IsDigit(int32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }
bool IsSeparator(int32_t c) { return c == '(' || c == ')' || c == '-' || c == '.'; }
bool IsPrefix(int32_t c) { return c == '#' || c == '*' || c == '+' || c == '0'; }

bool IsJapanese(int32_t charset) { return charset == TOVA_CHARSET_SHIFT_JIS || charset == TOVA_CHARSET_EUC_JP; }

// The registered scheme whose ':' ends within 17 bytes of `at`: the position
// after the ':', 0 when there is none, -1 when the bytes end before it can be
// told. With the full-width option a Japanese text may write the scheme and
// its ':' in full-width characters.
int32_t SchemeEnd(const TPhoneRecognizerClass* cls, const Text& text, int32_t at)
{
    constexpr int32_t kWindow = 17, kNameBytes = 32;
    const int32_t window = text.fLength - at < kWindow ? text.fLength - at : kWindow;
    const bool wide = (cls->fOptions & TOVA_PHONE_FULL_WIDTH_SCHEMES) && IsJapanese(text.fCharSet);
    char name[kNameBytes];
    int32_t length = 0;
    int32_t colon = -1, bytes = 1;
    for (int32_t i = at; i < at + window; i += bytes) {
        const int32_t code = wide ? text.Narrow(i, &bytes) : (bytes = 1, uint8_t(text.fText[i]));
        if (code == ':') {
            colon = i;
            break;
        }
        if (length < kNameBytes)
            name[length++] = code > 0 ? char(code) : '\0';
    }
    if (colon < 0)
        return window < kWindow && !text.fEOF ? -1 : 0;
    for (int32_t i = 0; i < cls->fSchemeCount; ++i)
        if (tova_ss_istreq_cs(name, length, cls->fSchemes[i]))
            return colon + bytes;
    return 0;
}

int32_t PhoneNext(TTokenizer* t, TReaderInput* input)
{
    const auto* cls = reinterpret_cast<const TPhoneRecognizerClass*>(t->fClass);
    const Text text = Unread(input);
    int32_t bytes = 1;
    for (int32_t start = 0; start < text.fLength; start = text.Next(start)) {
        if (text.Cut(start))
            return start > 0 ? Skip(t, text, start) : kMore;
        const int32_t first = text.Narrow(start, &bytes);
        const bool scheme_start = first > 0 && std::strchr(cls->fStarts, first) != nullptr;
        if (first <= 0 || (!IsPrefix(first) && !scheme_start))
            continue;
        int32_t kind = 0;
        int32_t at = start;
        if (first == '+') {
            kind = 1;
            at += bytes;
        } else if (first == '*' || first == '#') {
            kind = 2;
        } else if (scheme_start) {
            const int32_t end = SchemeEnd(cls, text, start);
            if (end < 0)
                return start > 0 ? Skip(t, text, start) : kMore;
            if (end == 0)
                continue;
            kind = 3;
            at = end;
            if (at < text.fLength && IsPrefix(text.Narrow(at, &bytes)))
                at += bytes;
        }
        // Digits, and separators with a digit after them.
        bool cut = false;
        for (;;) {
            if (at >= text.fLength || text.Cut(at)) {
                cut = !text.fEOF;
                break;
            }
            const int32_t c = text.Narrow(at, &bytes);
            if (IsDigit(c)) {
                at += bytes;
                continue;
            }
            if (!IsSeparator(c))
                break;
            if (at + bytes >= text.fLength || text.Cut(at + bytes)) {
                cut = !text.fEOF;
                break;
            }
            int32_t after = 1;
            if (!IsDigit(text.Narrow(at + bytes, &after)))
                break;
            at += bytes;
        }
        if (cut)
            return start > 0 ? Skip(t, text, start) : kMore;
        int32_t digits = first == '+' ? 1 : 0;
        for (int32_t i = start; i < at; i = text.Next(i))
            digits += IsDigit(text.Narrow(i, &bytes)) ? 1 : 0;
        if (digits > cls->fMaxDigits[kind] || digits < cls->fMinDigits[kind])
            return Skip(t, text, at);
        return Answer(t, text, start, at, kToken);
    }
    return text.fLength > 0 ? Skip(t, text, text.fLength) : kMore;
}

// ---- Mail addresses --------------------------------------------------------------------------
constexpr uint32_t kMailScan = TOVA_INETMSG_F_NO_CFWS | TOVA_INETMSG_F_NEED_AT | TOVA_INETMSG_F_HIGH_ENDS;

int32_t ScanListEnd(const char* word, int32_t at, int32_t end)
{
    TInetMsgScan scan{{word + at, end - at}, {}, {}};
    if (InetMsg_ScanAddressList(&scan, tova_true, kMailScan) != TOVA_INETMSG_FOUND || scan.fToken.len <= 0)
        return -1;
    return int32_t(scan.fCursor.s - word);
}

// The end of an address list at `at` inside the word, -1 when none is there.
// Prose puts a full stop or comma straight after an address, which the list
// grammar reads as an unfinished domain or list: such marks at the word's end
// are given back to the text when the list holds without them. No list ends
// in one, so the whole run of them goes at once.
int32_t AddressListEnd(const char* word, int32_t at, int32_t end)
{
    const int32_t whole = ScanListEnd(word, at, end);
    if (whole >= 0)
        return whole;
    int32_t cut = end;
    while (cut > at && (word[cut - 1] == '.' || word[cut - 1] == ','))
        --cut;
    return cut < end && cut > at ? ScanListEnd(word, at, cut) : -1;
}

bool IsFieldEnd(char c) { return c == '=' || c == '&' || uint8_t(c) <= 0x20 || uint8_t(c) >= 0x7F; }

// The header fields after a "mailto:" address's '?': the end of the last complete field.
int32_t FieldsEnd(const TMailRecognizerClass* cls, const char* word, int32_t at, int32_t end)
{
    int32_t done = at - 1;  // before the '?'
    while (at < end) {
        int32_t name_end = at;
        while (name_end < end && !IsFieldEnd(word[name_end]))
            ++name_end;
        if (name_end >= end || word[name_end] != '=')
            break;
        const char* name = word + at;
        const int32_t name_length = name_end - at;
        const bool addresses = tova_ss_istreq_cs(name, name_length, "to") || tova_ss_istreq_cs(name, name_length, "from") ||
                               tova_ss_istreq_cs(name, name_length, "cc") || tova_ss_istreq_cs(name, name_length, "bcc");
        const bool known = addresses || tova_ss_istreq_cs(name, name_length, "body") ||
                           tova_ss_istreq_cs(name, name_length, "subject");
        if (!known && !(cls->fOptions & TOVA_MAIL_ANY_FIELD))
            break;
        int32_t value_end = name_end + 1;
        if (addresses) {
            value_end = AddressListEnd(word, name_end + 1, end);
            if (value_end < 0)
                break;
        } else {
            while (value_end < end && word[value_end] != '&')
                ++value_end;
        }
        done = value_end;
        if (value_end >= end || word[value_end] != '&')
            break;
        at = value_end + 1;
    }
    return done;
}

// Where the next bare address that can hold starts, once the one at `from`
// failed with its "@" at `at_sign`; -1 when that cannot be told so soon.
//
// Before the "@" lie only atoms and dots: a start makes a local part only
// where atoms joined by single dots run from it to the "@", and all such
// starts meet the same "@" and what follows it, so they hold or fail alike.
// The first of them is the one to try, and once it has failed none holds.
// Trying every start a byte at a time read a long word before a lone "@"
// once for each of its bytes.
int32_t NextBareStart(const char* word, int32_t from, int32_t at_sign)
{
    for (int32_t i = from; i < at_sign; ++i)
        if (word[i] != '.' && !InetMsg_IsAtomByte(uint8_t(word[i]), kMailScan))
            return -1;
    int32_t first = at_sign;  // the first start of atoms joined by single dots up to the "@"
    if (at_sign > from && word[at_sign - 1] != '.') {
        first = at_sign - 1;
        while (first > from && (word[first - 1] != '.' || (first - 1 > from && word[first - 2] != '.')))
            first -= word[first - 1] != '.' ? 1 : 2;
    }
    const int32_t next = first == from ? at_sign : first;
    return next > from ? next : from + 1;
}

// The mail address in the word: its start and end, false without one.
bool FindAddress(const TMailRecognizerClass* cls, const char* word, int32_t length, int32_t* out_start,
                 int32_t* out_end)
{
    // Where the last search met the "@" or "mailto:" it started from: no "@"
    // or ":" lies between the next start and it, so the next search goes on
    // there rather than reading the same bytes again for every start.
    int32_t mark = -1;
    for (int32_t from = 0; from < length;) {
        int32_t start = -1, list = -1, at_sign = -1;
        bool mailto = false;
        for (int32_t i = mark >= from ? mark : from; i < length && start < 0; ++i) {
            if (word[i] == '@') {
                start = list = from;
                at_sign = mark = i;
            } else if (word[i] == ':') {
                if (i - from >= 6 && tova_ss_istreq_cs(word + i - 6, 6, "mailto")) {
                    start = i - 6;
                    list = i + 1;
                    mailto = true;
                    mark = i;
                } else {
                    from = i + 1;
                }
            }
        }
        if (start < 0)
            return false;
        const int32_t end = AddressListEnd(word, list, length);
        if (end < 0) {
            const int32_t next = mailto ? -1 : NextBareStart(word, start, at_sign);
            from = next > start ? next : start + 1;
            continue;
        }
        *out_start = start;
        *out_end = mailto && end < length && word[end] == '?' ? FieldsEnd(cls, word, end + 1, length) : end;
        if (*out_end < end)
            *out_end = end;
        return true;
    }
    return false;
}

// The end of the word the last call read, when `at` lies inside it past its
// first byte (a token was taken from it); -1 otherwise. The text and the
// stream must both place the word there: a text that moved, or another one,
// is read again.
int32_t KnownWordEnd(const TRecognizerTokenizer* self, const Text& text, int32_t stream, int32_t at)
{
    const int32_t into = stream + at - self->fWordOffset;
    if (self->fWordLength <= 0 || into <= 0 || into >= self->fWordLength ||
        uintptr_t(text.fText + at) - uintptr_t(self->fWordText) != uintptr_t(into))
        return -1;
    const int32_t end = at + self->fWordLength - into;
    return end < text.fLength || (end == text.fLength && text.fEOF) ? end : -1;
}

int32_t MailNext(TTokenizer* t, TReaderInput* input)
{
    const auto* cls = reinterpret_cast<const TMailRecognizerClass*>(t->fClass);
    TRecognizerTokenizer* self = Self(t);
    const Text text = Unread(input);
    const int32_t stream = input->fBaseOffset + TReaderInput_Ring(input)->fReadOff;
    int32_t at = 0;
    while (at < text.fLength) {
        int32_t bytes = 1;
        while (at < text.fLength && !IsAddressChar(text.Code(at, &bytes)))
            at += bytes;
        int32_t end = KnownWordEnd(self, text, stream, at);
        if (end < 0) {
            end = at;
            while (end < text.fLength && IsAddressChar(text.Code(end, &bytes)))
                end += bytes;
            // A word that ends inside the text, or with a text that has
            // ended, ends there whatever comes later.
            if (end < text.fLength || text.fEOF) {
                self->fWordText = text.fText + at;
                self->fWordOffset = stream + at;
                self->fWordLength = end - at;
            }
        }
        if (end >= text.fLength && !text.fEOF)
            return at > 0 ? Skip(t, text, at) : kMore;
        int32_t start = 0, stop = 0;
        if (end > at && FindAddress(cls, text.fText + at, end - at, &start, &stop) &&
            (cls->fMaxLength < 0 || stop - start <= cls->fMaxLength))
            return Answer(t, text, at + start, at + stop, kToken);
        at = end;
    }
    return text.fLength > 0 ? Skip(t, text, text.fLength) : kMore;
}

}  // namespace

int32_t PhoneRecognizer_CharCode(const char* text, int32_t length, int32_t charset, int32_t* out_bytes)
{
    *out_bytes = 1;
    if (length <= 0)
        return -1;
    int32_t bytes = CharSet_CharByteLength(text, length, charset);
    if (bytes < 0)
        bytes = -bytes;
    *out_bytes = bytes > 0 && bytes <= length ? bytes : 1;
    const auto printable = [](uint8_t b) { return b >= 0x20 && b < 0x7F; };
    if (*out_bytes == 1)
        return printable(uint8_t(text[0])) ? uint8_t(text[0]) : -1;
    // A full-width character of a Japanese or Unicode text counts as the
    // ASCII character it narrows to.
    if (!IsJapanese(charset) && charset != TOVA_CHARSET_UTF_8)
        return -1;
    TTextSlice one = {text, *out_bytes};
    char narrow[8];
    const int32_t n =
        charset == TOVA_CHARSET_UTF_8 ? UTF8_NarrowSS(narrow, &one, charset) : Japanese_NarrowSS(narrow, &one, charset);
    return n == 1 && printable(uint8_t(narrow[0])) ? uint8_t(narrow[0]) : -1;
}

void URLRecognizerClass_Initialize(TURLRecognizerClass* cls)
{
    TokenizerClass_Initialize(&cls->fBase, int32_t(sizeof(TRecognizerTokenizer)), CurrentToken, URLNext, Reset,
                              nullptr, nullptr);
    cls->fMaxLength = -1;
}

void URLRecognizerClass_Finalize(TURLRecognizerClass*) {}

void MailRecognizerClass_Initialize(TMailRecognizerClass* cls)
{
    TokenizerClass_Initialize(&cls->fBase, int32_t(sizeof(TRecognizerTokenizer)), CurrentToken, MailNext, Reset,
                              nullptr, nullptr);
    cls->fMaxLength = -1;
    cls->fOptions = 0;
}

void MailRecognizerClass_Finalize(TMailRecognizerClass*) {}

void PhoneRecognizerClass_Initialize(TPhoneRecognizerClass* cls)
{
    std::memset(cls, 0, sizeof(*cls));
    TokenizerClass_Initialize(&cls->fBase, int32_t(sizeof(TRecognizerTokenizer)), CurrentToken, PhoneNext, Reset,
                              nullptr, nullptr);
    const int32_t max[TOVA_PHONE_KINDS] = {26, 26, 26, 26};
    const int32_t min[TOVA_PHONE_KINDS] = {10, 10, 5, 3};
    std::memcpy(cls->fMaxDigits, max, sizeof(max));
    std::memcpy(cls->fMinDigits, min, sizeof(min));
    (void)PhoneRecognizer_AddScheme(cls, "tel:");
}

void PhoneRecognizerClass_Finalize(TPhoneRecognizerClass*) {}

tova_bool PhoneRecognizer_AddScheme(TPhoneRecognizerClass* cls, const char* scheme)
{
    const char* colon = scheme ? std::strchr(scheme, ':') : nullptr;
    const int32_t length = colon ? int32_t(colon - scheme) : 0;
    if (length < 1 || length > TOVA_PHONE_SCHEME_BYTES)
        return tova_false;
    for (int32_t i = 0; i < cls->fSchemeCount; ++i)
        if (tova_ss_istreq_cs(scheme, length, cls->fSchemes[i]))
            return tova_true;
    if (cls->fSchemeCount >= TOVA_PHONE_MAX_SCHEMES)
        return tova_false;
    std::memcpy(cls->fSchemes[cls->fSchemeCount], scheme, size_t(length));
    cls->fSchemes[cls->fSchemeCount][length] = 0;
    ++cls->fSchemeCount;
    for (const char c : {char(scheme[0] | 0x20), char(scheme[0] & ~0x20)})
        if (!std::strchr(cls->fStarts, c)) {
            const size_t n = std::strlen(cls->fStarts);
            cls->fStarts[n] = c;
            cls->fStarts[n + 1] = 0;
        }
    return tova_true;
}
