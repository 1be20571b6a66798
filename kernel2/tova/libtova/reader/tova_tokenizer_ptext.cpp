// The plain-text recognisers and tokenizer. A recogniser answers a token
// (which may start after the position), a skip of the bytes up to the end of
// its current token, or "more input" when the bytes there do not decide yet.
#include "tova/libtova/reader/tova_tokenizer_ptext.h"

#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/reader/tova_tokenizer_inetmsg.h"

namespace tova2 {

// ---- Characters ------------------------------------------------------------------------

TPTextChar PText_NextChar(const char* data, int32_t length, int32_t charset)
{
    // The three results go on into every scan here: fBytes above 0 is the size of a whole
    // character, 0 makes the scans stop and wait for more bytes, and below 0 tells Step how far to
    // pass over bytes that form no character. In the last two cases fClass is 0 and fASCII stays
    // -1.
    TI18NChar ch;
    CharSet_NextChar(&ch, data, length, charset);
    TPTextChar out = {ch.fBytes, ch.fBytes > 0 ? ch.fKind : 0, -1};
    if (ch.fBytes <= 0)
        return out;
    if (ch.fKind == TOVA_CHARKIND_ASCII) {
        out.fASCII = ch.fData[0];
    } else if ((charset == TOVA_CHARSET_SHIFT_JIS || charset == TOVA_CHARSET_EUC_JP) && ch.fKind > 2) {
        char narrow[8];
        int32_t used = ch.fBytes;
        const int32_t n = CharSet_ToHalfWidth(narrow, data, &used, charset);
        if (n == 1 && uint8_t(narrow[0]) >= 0x20 && uint8_t(narrow[0]) <= 0x7E)
            out.fASCII = uint8_t(narrow[0]);
    }
    return out;
}

// These tests take fASCII, so the -1 of a character without an ASCII form must fail each of them.
// "#" and "*" pass as digits and count towards the limits: "*123#" counts as five.
tova_bool PText_IsDigit(int32_t a) { return (a >= '0' && a <= '9') || a == '#' || a == '*'; }
tova_bool PText_IsSeparator(int32_t a) { return a == '(' || a == ')' || a == '-' || a == '.'; }
tova_bool PText_IsLead(int32_t a) { return a == '#' || a == '*' || a == '+' || a == '0'; }
// "+" passes this test too, as it is neither digit nor separator. PhoneNumberScan therefore has to
// look for "+" before it asks for a scheme.
tova_bool PText_IsSchemeStart(int32_t a) { return a >= 0 && !PText_IsDigit(a) && !PText_IsSeparator(a); }
tova_bool PText_IsColon(int32_t a) { return a == ':'; }

namespace {

// Folds ASCII letters alone, without regard to locale, so bytes from 0x80 up compare as they
// stand. Callers pass bytes as uint8_t to keep them from going negative.
inline int32_t Lower(int32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Bytes are compared as 0 to 255, so a b of -1 matches nothing.
tova_bool HasByte(const char* bytes, int32_t n, int32_t b)
{
    for (int32_t i = 0; i < n; ++i) {
        if (uint8_t(bytes[i]) == b)
            return tova_true;
    }
    return tova_false;
}

// Reads n bytes from both sides without looking for a terminator. The callers compare or check the
// lengths first.
tova_bool EqualsIgnoreCase(const char* a, const char* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (Lower(uint8_t(a[i])) != Lower(uint8_t(b[i])))
            return tova_false;
    }
    return tova_true;
}

// The cast holds as long as TTokenizer stands at the very start of TRecogniser. The phone
// recogniser uses the same token and reset procedures, so its struct has to begin with a
// TRecogniser.
TRecogniser* Rec(TTokenizer* tokenizer) { return reinterpret_cast<TRecogniser*>(tokenizer); }

TReaderToken* RecogniserCurrentToken(TTokenizer* tokenizer) { return &Rec(tokenizer)->fToken; }

void RecogniserReset(TTokenizer* tokenizer, int32_t charset)
{
    // The character set is written after the init, so that the init cannot overwrite it.
    TReaderToken_Init(&Rec(tokenizer)->fToken);
    Rec(tokenizer)->fToken.fCharSet = charset;
}

// The scan of one recogniser over the input's available bytes.
struct Scan {
    // The values are copied from the input at the start of a scan, and positions are offsets from
    // fData, not from fPosition. The token's slice points into these bytes, so it is good only
    // while the input's buffer stays in place.
    const char* fData;
    int32_t fPosition;
    int32_t fLength;
    int32_t fCharSet;
    tova_bool fEOF;
    TReaderToken* fToken;

    int32_t Token(int32_t from, int32_t to) const
    {
        fToken->fWhole = tova_slice{fData + from, to - from};
        return TOVA_TKNZ_OK;
    }
    int32_t Skip(int32_t to) const
    {
        // The slice starts at the scan position, so the reader can pass exactly these bytes.
        // TOVA_TKNZ_E_INVAL means "no token here", not a failure of the scan.
        fToken->fWhole = tova_slice{fData + fPosition, to - fPosition};
        return TOVA_TKNZ_E_INVAL;
    }
    // Skips up to `to`; with nothing to skip more input decides, or at the
    // end of input the rest goes.
    int32_t SkipOrWait(int32_t to) const
    {
        if (to > fPosition)
            return Skip(to);
        return fEOF ? Skip(fLength) : TOVA_TKNZ_E_TOOSHORT;
    }
    // Gives the character at an offset the bytes that remain, so one cut off by the end of the
    // buffer is seen as incomplete instead of being read past the end.
    TPTextChar At(int32_t at) const { return PText_NextChar(fData + at, fLength - at, fCharSet); }
    // Bytes to step over the character at `at`, never 0 while bytes remain.
    int32_t Step(const TPTextChar& ch) const { return ch.fBytes < 0 ? -ch.fBytes : (ch.fBytes == 0 ? 1 : ch.fBytes); }
};

Scan MakeScan(TTokenizer* tokenizer, const TReaderInput* input)
{
    return Scan{input->fData, input->fPosition, input->fLength, input->fCharSet, TReaderInput_HasEOF(input),
                &Rec(tokenizer)->fToken};
}

// ---- Web addresses ---------------------------------------------------------------------

tova_bool StartsWithScheme(const char* p, int32_t n)
{
    return (n >= 7 && EqualsIgnoreCase(p, "http://", 7)) || (n >= 8 && EqualsIgnoreCase(p, "https://", 8));
}

int32_t WebAddressScan(TTokenizer* tokenizer, TReaderInput* input)
{
    const Scan s = MakeScan(tokenizer, input);
    const auto* cls = reinterpret_cast<const TWebAddressRecogniser*>(tokenizer->fClass);
    int32_t at = s.fPosition;
    for (;;) {
        // The next "h" in characters, so that no trail byte is taken for one.
        int32_t h = -1;
        // An incomplete character stops the walk with `at` in front of it. SkipOrWait then drops
        // what lies before, and the next scan starts at that character with more bytes.
        while (at < s.fLength) {
            const TPTextChar ch = s.At(at);
            if (ch.fBytes == 0)
                break;
            if (ch.fClass == TOVA_CHARKIND_ASCII && Lower(uint8_t(s.fData[at])) == 'h') {
                h = at;
                break;
            }
            at += s.Step(ch);
        }
        if (h < 0)
            return s.SkipOrWait(at);
        if (s.fLength - h < 8) {
            if (h > s.fPosition)
                return s.Skip(h);
            return s.fEOF ? s.Skip(s.fLength) : TOVA_TKNZ_E_TOOSHORT;
        }
        if (!StartsWithScheme(s.fData + h, s.fLength - h)) {
            at = h + 1;
            continue;
        }
        int32_t end = h;
        while (end < s.fLength) {
            const TPTextChar ch = s.At(end);
            if (ch.fBytes == 0)
                break;
            if (ch.fClass != TOVA_CHARKIND_ASCII || s.fData[end] == ' ')
                break;
            end += ch.fBytes;
        }
        // The address has ended only if a whole character that does not belong to it follows.
        // Without one, more input could still lengthen the address, so the scan waits unless the
        // input is at its end.
        const tova_bool ended = end < s.fLength && s.At(end).fBytes != 0;
        if (!ended) {
            if (!s.fEOF)
                return TOVA_TKNZ_E_TOOSHORT;
            end = s.fLength;
        }
        // An address over the limit is skipped whole together with the text before it, not cut
        // short. With a limit of 20, one of 21 bytes gives no token. The -1 set by the class
        // set-up means no limit.
        if (cls->fMaxLength > 0 && end - h > cls->fMaxLength)
            return s.Skip(end);
        return s.Token(h, end);
    }
}

// ---- Phone numbers ---------------------------------------------------------------------

TPhoneRecogniser* Phone(TTokenizer* tokenizer) { return reinterpret_cast<TPhoneRecogniser*>(tokenizer); }

tova_bool PhoneInitialize(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    TPhoneRecogniser* self = Phone(tokenizer);
    // Set to nil before anything can fail, so that PhoneTidy finds a valid state on every path.
    // The flag is read once, when the tokenizer is made: if the class gets it later, the buffer is
    // absent and TestScheme asserts and answers kNoScheme.
    self->fSchemeConvBuf = tova_handle_nil;
    if (reinterpret_cast<const TPhoneNumberRecogniser*>(cls)->fFlags & TOVA_PHONE_F_HALF_WIDTH_SCHEMES) {
        self->fSchemeConvBuf = tova_std_handle_alloc(TOVA_PHONE_CONV_BYTES);
        if (self->fSchemeConvBuf == tova_handle_nil)
            return tova_false;
    }
    return tova_true;
}

void PhoneTidy(TTokenizer* tokenizer)
{
    TPhoneRecogniser* self = Phone(tokenizer);
    if (self->fSchemeConvBuf != tova_handle_nil)
        tova_std_handle_free(self->fSchemeConvBuf);
    // Back to nil, so a second tidy does not free the handle again.
    self->fSchemeConvBuf = tova_handle_nil;
}

tova_bool IsJapanese(int32_t charset)
{
    return CharSetInfo_GetLangSet(charset) == TOVA_I18N_LANGSET_JAPANESE ? tova_true : tova_false;
}

tova_bool MatchesScheme(const TPhoneNumberRecogniser* cls, const char* name, int32_t length)
{
    // The name comes without its ":", just as AddScheme stores it. The lengths must be equal, so a
    // registered "tel" matches neither "te" nor "tels".
    for (int32_t i = 0; i < cls->fSchemeCount; ++i) {
        const tova_slice& scheme = cls->fSchemes[i];
        if (scheme.len <= TOVA_PHONE_MAX_SCHEME_BYTES && scheme.len == length &&
            EqualsIgnoreCase(scheme.s, name, length))
            return tova_true;
    }
    return tova_false;
}

// kUndecided differs from kNoScheme in that more bytes may still bring the ":"; PhoneNumberScan
// waits on the first and moves on after the second.
enum SchemeTest { kNoScheme, kScheme, kUndecided };

// At a scheme-start character at `at`: *io_end moves past the ":" when a
// registered scheme stands there.
SchemeTest TestScheme(TPhoneRecogniser* self, const TPhoneNumberRecogniser* cls, const Scan& s, int32_t at,
                      int32_t* out_end)
{
    // The search for ":" is bounded by the window, so a stray initial letter cannot make the scan
    // run through, or wait for, a long text.
    const int32_t window_end = at + TOVA_PHONE_SCHEME_WINDOW < s.fLength ? at + TOVA_PHONE_SCHEME_WINDOW : s.fLength;
    const tova_bool converted = (cls->fFlags & TOVA_PHONE_F_HALF_WIDTH_SCHEMES) && IsJapanese(s.fCharSet);
    int32_t colon = -1;
    int32_t colon_bytes = 1;
    // The ":" may itself be full width here, so the search goes by characters and colon_bytes
    // keeps its real size. *out_end would otherwise land inside a two-byte colon.
    if (converted) {
        for (int32_t p = at; p < window_end;) {
            const TPTextChar ch = s.At(p);
            if (ch.fBytes == 0)
                break;
            if (PText_IsColon(ch.fASCII)) {
                colon = p;
                colon_bytes = ch.fBytes;
                break;
            }
            p += s.Step(ch);
        }
    } else {
        for (int32_t p = at; p < window_end; ++p) {
            if (s.fData[p] == ':') {
                colon = p;
                break;
            }
        }
    }
    if (colon < 0) {
        // A full window without ":" holds no scheme; only a short one may still get one.
        if (s.fEOF || s.fLength - at >= TOVA_PHONE_SCHEME_WINDOW)
            return kNoScheme;
        return kUndecided;
    }
    tova_bool matched = tova_false;
    if (converted) {
        TOVA_ASSERT_MSG(self->fSchemeConvBuf != tova_handle_nil, "self->fSchemeConvBuf != tova_nil");
        if (self->fSchemeConvBuf == tova_handle_nil)
            return kNoScheme;
        // The conversion takes the source length through a pointer and may change it, so `used` is
        // set again before the second call. The first call, without a buffer, only measures: a
        // result above TOVA_PHONE_CONV_BYTES has to be turned away before anything is written.
        int32_t used = colon - at;
        const int32_t needed = CharSet_ToHalfWidth(nullptr, s.fData + at, &used, s.fCharSet);
        if (needed > TOVA_PHONE_CONV_BYTES)
            return kNoScheme;
        // The handle is locked just for the conversion and the comparison. The buffer must not be
        // used after the unlock, and there is no return between the two.
        char* buffer = static_cast<char*>(tova_std_handle_lock(self->fSchemeConvBuf));
        used = colon - at;
        const int32_t n = CharSet_ToHalfWidth(buffer, s.fData + at, &used, s.fCharSet);
        matched = MatchesScheme(cls, buffer, n);
        tova_std_handle_unlock(self->fSchemeConvBuf);
    } else {
        matched = MatchesScheme(cls, s.fData + at, colon - at);
    }
    if (!matched)
        return kNoScheme;
    *out_end = colon + colon_bytes;
    return kScheme;
}

int32_t PhoneNumberScan(TTokenizer* tokenizer, TReaderInput* input)
{
    const Scan s = MakeScan(tokenizer, input);
    TPhoneRecogniser* self = Phone(tokenizer);
    const auto* cls = reinterpret_cast<const TPhoneNumberRecogniser*>(tokenizer->fClass);
    // 1. The first scheme initial or lead character.
    const tova_bool half_width = (cls->fFlags & TOVA_PHONE_F_HALF_WIDTH_SCHEMES) && IsJapanese(s.fCharSet);
    // Looks for a character that could start a number. What stands before it is skipped by the
    // returns here, or left out of the token, whose range begins at c.
    int32_t c = s.fPosition;
    TPTextChar first{};
    for (;;) {
        if (c >= s.fLength)
            return s.SkipOrWait(c);
        first = s.At(c);
        if (first.fBytes == 0)
            return s.SkipOrWait(c);
        if (cls->fIsLead(first.fASCII))
            break;
        // Where schemes may be written in full width, so may their initials.
        const int32_t initial = half_width ? first.fASCII : (first.fClass == TOVA_CHARKIND_ASCII ? first.fASCII : -1);
        // The initials hold the first letter of each scheme in both cases, which is a cheap test
        // before TestScheme looks for the whole name.
        if (initial >= 0 && HasByte(cls->fInitials, cls->fInitialCount, initial))
            break;
        c += s.Step(first);
    }
    // 2. The kind.
    int32_t kind = TOVA_PHONE_KIND_ZERO;
    // `run` is the end of the number so far. A leading "0", "#" or "*" is left for the loop below,
    // where it counts as a digit; "+" is no digit and must be passed here, or the loop would stop
    // at once.
    int32_t run = c;
    if (first.fASCII == '#' || first.fASCII == '*') {
        kind = TOVA_PHONE_KIND_SIGN;
    } else if (first.fASCII == '+') {
        kind = TOVA_PHONE_KIND_PLUS;
        run += first.fBytes;
    } else if (cls->fIsSchemeStart(first.fASCII)) {
        int32_t end = c;
        switch (TestScheme(self, cls, s, c, &end)) {
        case kScheme: {
            kind = TOVA_PHONE_KIND_SCHEME;
            run = end;
            // One lead character after the scheme is taken here because "+" would end the run: in
            // "tel:+81" the digits start after it.
            if (run < s.fLength) {
                const TPTextChar lead = s.At(run);
                if (lead.fBytes > 0 && cls->fIsLead(lead.fASCII))
                    run += lead.fBytes;
            }
            break;
        }
        case kUndecided:
            // The text before is skipped first, so that the possible scheme stands at the scan
            // position when the scan waits.
            return c > s.fPosition ? s.Skip(c) : TOVA_TKNZ_E_TOOSHORT;
        default:
            // Only this one character is dropped with the text before it, as a number or scheme
            // may begin at the very next one: in "ttel:" the first "t" fails and the second
            // matches.
            return s.Skip(c + s.Step(first));
        }
    }
    // 3. The run of digits and single separators between them.
    tova_bool ended = tova_false;
    // A separator is taken only when a digit follows directly. "03-1234-5678 x" gives
    // "03-1234-5678", "03-1234- x" gives "03-1234", and "03--12" stops after "03". A separator at
    // the end of the bytes leaves `ended` false, since the next byte decides about it.
    while (!ended && run < s.fLength) {
        const TPTextChar ch = s.At(run);
        if (ch.fBytes == 0)
            break;
        if (cls->fIsDigit(ch.fASCII)) {
            run += ch.fBytes;
            continue;
        }
        if (!cls->fIsSeparator(ch.fASCII)) {
            ended = tova_true;
            break;
        }
        const int32_t next = run + ch.fBytes;
        if (next >= s.fLength)
            break;
        const TPTextChar after = s.At(next);
        if (after.fBytes == 0)
            break;
        if (cls->fIsDigit(after.fASCII))
            run = next;
        else
            ended = tova_true;
    }
    // The bytes ran out before the number ended.
    if (!ended && !s.fEOF)
        return c > s.fPosition ? s.Skip(c) : TOVA_TKNZ_E_TOOSHORT;
    // An empty token would keep the reader in place. The digit and lead tests are pointers in the
    // class, so a lead that is not a digit could get here with nothing in the run; the return
    // below then moves past that character.
    TOVA_ASSERT_MSG(run > c, "token->fWhole.len > 0");
    if (run <= c)
        return s.Skip(c + s.Step(first));
    // 5. The counted digits against the kind's limits.
    const int32_t maximum = cls->fDigitLimits[kind][0];
    const int32_t minimum = cls->fDigitLimits[kind][1];
    int32_t count = 0;
    for (int32_t p = c; p < run;) {
        const TPTextChar ch = s.At(p);
        if (ch.fBytes <= 0)
            return s.Skip(run);
        // Scheme letters and separators are not counted, but a "+" before the first digit is.
        // "+81-3-1234-5678" counts 12: the sign and 11 digits.
        if (cls->fIsDigit(ch.fASCII) || (ch.fASCII == '+' && count == 0))
            ++count;
        if (maximum > 0 && count > maximum)
            return s.Skip(run);
        p += ch.fBytes;
    }
    if (count < minimum)
        return s.Skip(run);
    return s.Token(c, run);
}

// ---- Mail addresses --------------------------------------------------------------------

inline tova_bool IsAddressByte(uint8_t b) { return b >= 0x21 && b <= 0x7E; }
// Ends a parameter's name or free-text value. White space, control bytes and bytes from 0x7F up
// stop it as well as "&", so a subject with raw 8-bit text ends at its first such byte.
inline tova_bool EndsFreeText(uint8_t b) { return b == '&' || b <= 0x20 || b >= 0x7F; }

constexpr int32_t kMailFlags = TOVA_INETMSG_F_NEED_AT | TOVA_INETMSG_F_NO_CFWS;

enum ParamName { kAddressParam, kTextParam, kOtherParam };

ParamName ClassifyParam(const char* name, int32_t n)
{
    struct Known {
        const char* fName;
        int32_t fLength;
        ParamName fKind;
    };
    // Address parameters must hold an address list, and text parameters run to the next "&" or
    // other ending byte. The names match in whole and in any case, so "Subject" is known and
    // "subj" is not.
    static const Known kKnown[] = {{"to", 2, kAddressParam},   {"from", 4, kAddressParam}, {"cc", 2, kAddressParam},
                                   {"bcc", 3, kAddressParam},  {"body", 4, kTextParam},    {"subject", 7, kTextParam}};
    for (const Known& k : kKnown) {
        if (k.fLength == n && EqualsIgnoreCase(k.fName, name, n))
            return k.fKind;
    }
    return kOtherParam;
}

// Parameters from `at` (just after "?") up to `limit`; moves *io_end past each
// complete one. False when the text ends inside them before the word does.
tova_bool ScanMailParameters(const char* data, int32_t at, int32_t limit, tova_bool complete, int32_t flags,
                             int32_t* io_end)
{
    for (;;) {
        // With "subject=hi&foo=1" the first round moves the end to 10, just after "hi". "foo" is
        // then no known name, so without TOVA_MAIL_F_ANY_PARAMETER the scan stops and "&foo=1"
        // stays outside the token.
        int32_t p = at;
        while (p < limit && data[p] != '=' && !EndsFreeText(uint8_t(data[p])))
            ++p;
        // The name reaches the limit without "=". If more text may come the caller has to wait;
        // otherwise this piece is left out and the end stays after the last complete parameter.
        if (p >= limit)
            return complete;
        if (data[p] != '=')
            return tova_true;
        const ParamName name = ClassifyParam(data + at, p - at);
        int32_t value_end = p + 1;
        if (name == kAddressParam) {
            tova_slice ss[3] = {{data + p + 1, limit - p - 1}, {nullptr, 0}, {nullptr, 0}};
            // `complete` is passed as the end-of-input flag, so the list scanner asks for more
            // only when the word can still grow.
            const int32_t r = TInetMsgTokenizer_ScanAddressList(ss, complete, kMailFlags);
            if (r == TOVA_INETMSG_MORE)
                return tova_false;
            if (r != TOVA_INETMSG_FOUND)
                return tova_true;
            // The value ends with the last complete mailbox, which may lie before the limit.
            // Anything but "&" there ends the parameters.
            value_end = int32_t(ss[1].s + ss[1].len - data);
        } else if (name == kTextParam || (flags & TOVA_MAIL_F_ANY_PARAMETER)) {
            while (value_end < limit && !EndsFreeText(uint8_t(data[value_end])))
                ++value_end;
            if (value_end >= limit && !complete)
                return tova_false;
        } else {
            return tova_true;
        }
        *io_end = value_end;
        if (value_end >= limit || data[value_end] != '&')
            return tova_true;
        at = value_end + 1;
    }
}

int32_t MailAddressScan(TTokenizer* tokenizer, TReaderInput* input)
{
    const Scan s = MakeScan(tokenizer, input);
    const auto* cls = reinterpret_cast<const TMailAddressRecogniser*>(tokenizer->fClass);
    // 1. What no address holds goes first.
    int32_t p = s.fPosition;
    // Goes by characters, because the second byte of a double-byte character can look like an
    // address byte; Shift_JIS uses 0x40 to 0x7E there.
    while (p < s.fLength && !IsAddressByte(uint8_t(s.fData[p]))) {
        const TPTextChar ch = s.At(p);
        if (ch.fBytes == 0)
            break;
        p += s.Step(ch);
    }
    if (p > s.fPosition)
        return s.Skip(p);
    int32_t word_end = p;
    while (word_end < s.fLength && IsAddressByte(uint8_t(s.fData[word_end])))
        ++word_end;
    // True when the word's end has been seen or no more input comes. It serves as the end-of-input
    // flag of the scanners below, so they do not wait for bytes that cannot belong to this word.
    const tova_bool complete = word_end < s.fLength || s.fEOF;
    if (word_end == s.fPosition)
        return s.SkipOrWait(s.fLength);
    // 2. The search for ":" and "@".
    int32_t search = s.fPosition;
    for (;;) {
        int32_t hit = search;
        while (hit < word_end && s.fData[hit] != ':' && s.fData[hit] != '@')
            ++hit;
        if (hit >= word_end)
            break;
        int32_t start = -1;
        int32_t list_from = search;
        tova_bool params_now = tova_false;
        if (s.fData[hit] == '@') {
            list_from = search;
        } else if (hit - s.fPosition >= 6 && EqualsIgnoreCase(s.fData + hit - 6, "mailto", 6)) {
            start = hit - 6;
            list_from = hit + 1;
            params_now = list_from < word_end && s.fData[list_from] == '?';
        } else {
            search = hit + 1;
            continue;
        }
        const int32_t cut_from = start >= 0 ? start : list_from;
        int32_t limit = word_end;
        tova_bool final_text = complete;
        // The limit is measured from "mailto" when it is there, else from the start of the list.
        // Text cut at the limit counts as final: more input could not lengthen it, and waiting
        // would gain nothing.
        if (cls->fMaxLength > 0 && limit - cut_from > cls->fMaxLength) {
            limit = cut_from + cls->fMaxLength;
            final_text = tova_true;
        }
        int32_t end = -1;
        if (!params_now) {
            // 3. The address list.
            tova_slice ss[3] = {{s.fData + list_from, limit - list_from}, {nullptr, 0}, {nullptr, 0}};
            const int32_t r = TInetMsgTokenizer_ScanAddressList(ss, final_text, kMailFlags);
            if (r == TOVA_INETMSG_MORE)
                return TOVA_TKNZ_E_TOOSHORT;
            if (r != TOVA_INETMSG_FOUND) {
                // Goes on from where the list scanner stopped, but at least one byte further, so
                // the loop comes to an end. The same "@" may be tried again with a later start.
                const int32_t stopped = int32_t(ss[0].s - s.fData);
                search = stopped > list_from ? stopped : list_from + 1;
                if (search < hit + 1 && s.fData[hit] == ':')
                    search = hit + 1;
                continue;
            }
            if (start < 0)
                start = int32_t(ss[1].s - s.fData);
            end = int32_t(ss[1].s + ss[1].len - s.fData);
        } else {
            // "mailto:?to=..." has no address before its parameters. If none of them is complete
            // the end stays here and the token is "mailto:" alone.
            end = list_from;
        }
        // 4. Parameters.
        if (end < limit && s.fData[end] == '?') {
            if (!ScanMailParameters(s.fData, end + 1, limit, final_text, cls->fFlags, &end))
                return TOVA_TKNZ_E_TOOSHORT;
        }
        // 5. The token.
        return s.Token(start, end);
    }
    // 6. No token in the word.
    if (complete)
        return s.Skip(word_end);
    // The word may still grow, so only the part before the last search start is given up: of
    // "foo:mail" the "foo:" is skipped and "mail" stays, as "to:" may follow. With nothing to give
    // up the scan waits.
    return s.SkipOrWait(search);
}

}  // namespace

// ---- Class set-up ----------------------------------------------------------------------

void WebAddressRecogniser_Initialize(TWebAddressRecogniser* cls)
{
    // No initialize or tidy procedure is given, since the recogniser holds nothing beyond its
    // token.
    TTokenizerClass_Setup(&cls->fBase, sizeof(TRecogniser), RecogniserCurrentToken, WebAddressScan, RecogniserReset,
                          nullptr, nullptr);
    cls->fMaxLength = -1;
}

void PhoneNumberRecogniser_Initialize(TPhoneNumberRecogniser* cls)
{
    TTokenizerClass_Setup(&cls->fBase, sizeof(TPhoneRecogniser), RecogniserCurrentToken, PhoneNumberScan,
                          RecogniserReset, PhoneInitialize, PhoneTidy);
    // These are defaults, which the owner may replace before tokenizers are made. The two counts
    // must be 0 before AddScheme runs below, because it searches and appends by them.
    cls->fFlags = 0;
    cls->fIsDigit = PText_IsDigit;
    cls->fIsSeparator = PText_IsSeparator;
    cls->fIsLead = PText_IsLead;
    cls->fIsSchemeStart = PText_IsSchemeStart;
    cls->fSchemeCount = 0;
    for (tova_slice& scheme : cls->fSchemes)
        scheme = tova_slice{nullptr, 0};
    static const uint8_t kLimits[4][2] = {{26, 10}, {26, 10}, {26, 5}, {26, 3}};
    for (int32_t k = 0; k < 4; ++k) {
        cls->fDigitLimits[k][0] = kLimits[k][0];
        cls->fDigitLimits[k][1] = kLimits[k][1];
    }
    cls->fInitialCount = 0;
    (void)TPhoneNumberRecogniser_AddScheme(cls, "tel:");
}

tova_bool TPhoneNumberRecogniser_AddScheme(TPhoneNumberRecogniser* cls, const char* text)
{
    // The name ends at ":" or at the terminator, so "tel:" and "tel" register the same scheme.
    int32_t n = 0;
    while (text[n] != '\0' && text[n] != ':')
        ++n;
    if (n == 0 || n > TOVA_PHONE_MAX_SCHEME_BYTES)
        return tova_false;
    for (int32_t i = 0; i < cls->fSchemeCount; ++i) {
        // A scheme that is already there, in any case of letters, is a success and takes no second
        // place.
        if (cls->fSchemes[i].len == n && EqualsIgnoreCase(cls->fSchemes[i].s, text, n))
            return tova_true;
    }
    if (cls->fSchemeCount >= TOVA_PHONE_MAX_SCHEMES)
        return tova_false;
    // Only the pointer is kept, so the text must live as long as the class. A string literal does.
    cls->fSchemes[cls->fSchemeCount++] = tova_slice{text, n};
    const int32_t letter = uint8_t(text[0]);
    // Both cases of the first letter go in: "tel:" adds "t" and "T". For a character that is no
    // letter the two are equal, and HasByte drops the second.
    const int32_t both[2] = {Lower(letter), (letter >= 'a' && letter <= 'z') ? letter - 32 : letter};
    for (int32_t initial : both) {
        if (!HasByte(cls->fInitials, cls->fInitialCount, initial) &&
            cls->fInitialCount < int32_t(sizeof cls->fInitials))
            cls->fInitials[cls->fInitialCount++] = char(initial);
    }
    return tova_true;
}

void MailAddressRecogniser_Initialize(TMailAddressRecogniser* cls)
{
    TTokenizerClass_Setup(&cls->fBase, sizeof(TRecogniser), RecogniserCurrentToken, MailAddressScan,
                          RecogniserReset, nullptr, nullptr);
    cls->fMaxLength = -1;
    cls->fFlags = 0;
}

// ---- Plain-text tokenizer --------------------------------------------------------------

namespace {

TPlainTextTokenizer* PlainText(TTokenizer* tokenizer) { return reinterpret_cast<TPlainTextTokenizer*>(tokenizer); }

TReaderToken* PlainTextCurrentToken(TTokenizer* tokenizer) { return &PlainText(tokenizer)->fToken; }

void PlainTextReset(TTokenizer* tokenizer, int32_t charset)
{
    TReaderToken_Init(&PlainText(tokenizer)->fToken);
    PlainText(tokenizer)->fToken.fCharSet = charset;
}

tova_bool PlainTextInitialize(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    // The base has to be ready before recognisers can be added to it. The entries are read here,
    // so one set on the class later reaches only tokenizers made after that.
    if (!ParallelTokenizer_InitializeProc(tokenizer, cls))
        return tova_false;
    const auto* own = reinterpret_cast<const TPlainTextTokenizerClass*>(cls);
    for (int32_t i = 0; i < own->fEntryCount; ++i) {
        const TPlainTextRecogniserEntry& entry = own->fRecogniserEntries[i];
        if (!TParallelTokenizer_AddRecogniser(&PlainText(tokenizer)->fBase, entry.fID, entry.fClass,
                                              entry.fPriority)) {
            // Undoes the base and the recognisers added so far, as the tokenizer is reported as
            // not made.
            ParallelTokenizer_TidyProc(tokenizer);
            return tova_false;
        }
    }
    return tova_true;
}

void PlainTextTidy(TTokenizer* tokenizer) { ParallelTokenizer_TidyProc(tokenizer); }

}  // namespace

tova_bool PlainTextTokenizer_Initialize(TPlainTextTokenizerClass* cls)
{
    // Must come first: it fills in the parallel scan procedure, which the set-up below reads from
    // base->fScan and hands back while the other procedures are replaced by those of this class.
    ParallelTokenizer_Initialize(&cls->fBase, 0);
    TTokenizerClass* base = &cls->fBase.fBase;
    TTokenizerClass_Setup(base, sizeof(TPlainTextTokenizer), PlainTextCurrentToken, base->fScan, PlainTextReset,
                          PlainTextInitialize, PlainTextTidy);
    cls->fRecogniserEntries = nullptr;
    cls->fEntryCount = 0;
    return tova_true;
}

tova_bool TPlainTextTokenizer_SetRecogniser(TPlainTextTokenizerClass* cls, int32_t id,
                                            TTokenizerClass* recogniser_class, int32_t priority)
{
    // fOwned is 0, so the class given here is not freed by this tokenizer class. The caller must
    // keep it alive while tokenizers are made from it.
    const TPlainTextRecogniserEntry entry = {id, recogniser_class, priority, 0};
    for (int32_t i = 0; i < cls->fEntryCount; ++i) {
        TPlainTextRecogniserEntry& old = cls->fRecogniserEntries[i];
        if (old.fID == id) {
            // A known id is replaced in its place and the count stays the same. An owned class is
            // freed before the entry that points to it is overwritten.
            if (old.fOwned)
                tova_std_memory_free(old.fClass);
            old = entry;
            return tova_true;
        }
    }
    auto* grown = static_cast<TPlainTextRecogniserEntry*>(tova_std_memory_realloc(
        cls->fRecogniserEntries, int32_t(sizeof(TPlainTextRecogniserEntry)) * (cls->fEntryCount + 1)));
    // On failure the old array and the count are untouched, so the entries set before remain
    // usable.
    if (grown == nullptr)
        return tova_false;
    cls->fRecogniserEntries = grown;
    cls->fRecogniserEntries[cls->fEntryCount++] = entry;
    return tova_true;
}

void PlainTextTokenizer_Finalize(TPlainTextTokenizerClass* cls)
{
    // Owned classes go before the array that holds their pointers. With pointer and count cleared,
    // a second call finds no entries and SetRecogniser can start a new array.
    for (int32_t i = 0; i < cls->fEntryCount; ++i) {
        if (cls->fRecogniserEntries[i].fOwned)
            tova_std_memory_free(cls->fRecogniserEntries[i].fClass);
    }
    tova_std_memory_free(cls->fRecogniserEntries);
    cls->fRecogniserEntries = nullptr;
    cls->fEntryCount = 0;
}

}  // namespace tova2
