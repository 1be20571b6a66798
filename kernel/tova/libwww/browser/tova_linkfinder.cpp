// Text link finder: scanners, the span list and the single-text checks.
#include "tova/libwww/browser/tova_linkfinder.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/i18n/tova_charset_decode.h"

namespace {

// Finds links in running text (web addresses, phone numbers, mail addresses and two operator
// kinds) and checks whether a single text is wholly one link. A set-up finder holds the scanners,
// phone schemes and check procedures; a reader borrows it and keeps the place in one text.
// ResetReader must come before ReadSpan, which calls Step until a span is listed or the text ends.
// Step tries the scanners at each word start and hands the longest match to HandleSpan. The IsURL,
// IsMail and IsPhone checks reset the same reader, so any reading in progress on it is lost.
constexpr int32_t kDefaultLimits[kLinkLimit_Count] = {2048, 32, 256, 4096};
constexpr int32_t kKindBits[5] = {kLinkKind_URL, kLinkKind_Phone, kLinkKind_Mail, kLinkKind_OperatorA,
                                  kLinkKind_OperatorB};

struct TLinkPrefix {
    const char* fText;
    int32_t fLength;
};
// Kept in lower case, since StartsWith folds the text and not the prefix. No entry is the
// beginning of another, so their order does not matter.
constexpr TLinkPrefix kURLSchemes[] = {
    {"http://", 7}, {"https://", 8}, {"ftp://", 6}, {"rtsp://", 7}, {"www.", 4},
};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Setting bit 0x20 folds upper case onto lower. The neighbours stay out: '@' becomes 0x60, below
// 'a', and '[' becomes 0x7B, above 'z'. Bytes from 0x80 up stay above 'z' as well.
bool IsAlpha(uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool IsAlnum(uint8_t c) { return IsDigit(c) || IsAlpha(c); }
// Step uses this set too, to tell whether the reader stands inside a word, so a change here also
// moves where spans may start.
bool IsMailLocal(uint8_t c) { return IsAlnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-'; }
uint8_t Lower(uint8_t c) { return IsAlpha(c) ? uint8_t(c | 0x20) : c; }

// Case-blind comparison of `length` bytes; the text may end before.
bool StartsWith(const char* at, const char* end, const char* prefix, int32_t length)
{
    if (end - at < length)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        if (Lower(uint8_t(at[i])) != uint8_t(prefix[i]))
            return false;
    }
    return true;
}

// Drops the punctuation that ends a sentence rather than the address, and a
// closing bracket whose opening one is not in the span. The balances are
// counted once, so a run of brackets costs no more than the span.
int32_t TrimTrailing(const char* start, int32_t length)
{
    int32_t round = 0;
    int32_t square = 0;
    for (int32_t i = 0; i < length; ++i) {
        round += start[i] == '(' ? 1 : start[i] == ')' ? -1 : 0;
        square += start[i] == '[' ? 1 : start[i] == ']' ? -1 : 0;
    }
    while (length > 0) {
        const char c = start[length - 1];
        if (c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == '\'') {
            --length;
        } else if (c == ')' && round < 0) {
            // Each dropped bracket is taken out of the balance, so only the surplus ones go.
            ++round;
            --length;
        } else if (c == ']' && square < 0) {
            ++square;
            --length;
        } else {
            break;
        }
    }
    return length;
}

int32_t ScanURL(const TLinkReader* reader, const char* at, const char* end)
{
    (void)reader;
    int32_t scheme = 0;
    for (const TLinkPrefix& p : kURLSchemes) {
        if (StartsWith(at, end, p.fText, p.fLength)) {
            scheme = p.fLength;
            break;
        }
    }
    // The host must start with a letter or digit: "http://." is no link.
    if (!scheme || at + scheme >= end || !IsAlnum(uint8_t(at[scheme])))
        return 0;
    int32_t n = scheme;
    // URLCheck refuses bytes from 0x7F up, so an address ends where Japanese text follows it
    // without a space.
    while (at + n < end && TLinkFinder_URLCheck(uint8_t(at[n])))
        ++n;
    // Trimming stops at the latest at the host's first letter or digit, so the result is longer
    // than the scheme.
    return TrimTrailing(at, n);
}

int32_t ScanMail(const TLinkReader* reader, const char* at, const char* end)
{
    (void)reader;
    // The scheme is optional, but when present it is part of the span. The local part is measured
    // from behind it, so "mailto:@b.jp" has an empty one and is refused.
    int32_t n = StartsWith(at, end, "mailto:", 7) ? 7 : 0;
    const int32_t local = n;
    while (at + n < end && IsMailLocal(uint8_t(at[n])))
        ++n;
    if (n == local || at[local] == '.' || at + n >= end || at[n] != '@')
        return 0;
    ++n;
    // Labels of letters, digits and hyphens joined by single dots; at least two.
    int32_t labels = 0;
    int32_t good = 0;
    for (;;) {
        const int32_t label = n;
        while (at + n < end && (IsAlnum(uint8_t(at[n])) || at[n] == '-'))
            ++n;
        if (n == label)
            break;
        ++labels;
        good = n;
        if (at + n >= end || at[n] != '.')
            break;
        ++n;
    }
    return labels >= 2 ? good : 0;
}

bool IsDialChar(uint8_t c) { return IsDigit(c) || c == '*' || c == '#' || c == '+' || c == '-'; }
bool IsDialCode(uint8_t c) { return c == '*' || c == '#'; }

// The service code that starts with "*" or "#": digits, stars and hashes.
int32_t DialRunLength(const char* at, const char* end)
{
    int32_t n = 0;
    while (at + n < end && (IsDigit(uint8_t(at[n])) || IsDialCode(uint8_t(at[n]))))
        ++n;
    return n;
}

// Digits with single hyphens between them, after an optional "+".
int32_t ScanNumber(const char* at, const char* end, int32_t* digits)
{
    // The plus counts in the returned length but not in *digits. "03-1234-5678" gives length 12
    // and 10 digits; "03--1234" stops at length 2, because a hyphen needs a digit on both sides.
    int32_t n = at < end && *at == '+' ? 1 : 0;
    *digits = 0;
    while (at + n < end) {
        const uint8_t c = uint8_t(at[n]);
        if (IsDigit(c)) {
            ++*digits;
            ++n;
        } else if (c == '-' && n > 0 && IsDigit(uint8_t(at[n - 1])) && at + n + 1 < end && IsDigit(uint8_t(at[n + 1]))) {
            ++n;
        } else {
            break;
        }
    }
    return n;
}

// The length of the phone-link scheme with its colon at `at` ("tel:" or one
// the finder was given), 0 for none.
int32_t PhoneSchemeLength(const TLinkFinder* finder, const char* at, const char* end)
{
    if (StartsWith(at, end, "tel:", 4))
        return 4;
    // Added schemes are stored without their colon, so it is checked apart and counted in the
    // result: "tel-av:" gives 7.
    for (int32_t i = 0; i < finder->fPhoneSchemeCount; ++i) {
        const TLinkPhoneScheme& s = finder->fPhoneSchemes[i];
        if (StartsWith(at, end, s.fText, s.fLength) && at + s.fLength < end && at[s.fLength] == ':')
            return s.fLength + 1;
    }
    return 0;
}

// Reads *at without a check, so it must be called with at least one byte left; Step sees to that.
// The three forms differ in strictness: behind a scheme one dial character is enough, a service
// code needs five characters, and a plain number is judged by its digits.
int32_t ScanPhone(const TLinkReader* reader, const char* at, const char* end)
{
    const int32_t scheme = PhoneSchemeLength(reader->fFinder, at, end);
    int32_t n = 0;
    if (scheme) {
        n = scheme;
        while (at + n < end && IsDialChar(uint8_t(at[n])))
            ++n;
        if (n == scheme)
            return 0;
    } else if (IsDialCode(uint8_t(*at))) {
        n = DialRunLength(at, end);
        // "*#06#" has exactly five characters and passes; "#123" has four and does not.
        if (n < 5)
            return 0;
    } else if (*at == '0' || *at == '+') {
        int32_t digits = 0;
        n = ScanNumber(at, end, &digits);
        // Digits are counted here, not characters, so hyphens neither help a short number nor
        // spoil a long one.
        if (digits < 10 || digits > 15)
            return 0;
    } else {
        return 0;
    }
    // A number that runs on into a word is part of something else.
    return at + n < end && IsAlnum(uint8_t(at[n])) ? 0 : n;
}

// Same order as kKindBits: Step and KindIndex use one index for both arrays, so they must change
// together. The operator slots stay null, and are skipped, until a scanner is set.
constexpr TLinkScanProc kBuiltInScanners[5] = {ScanURL, ScanPhone, ScanMail, nullptr, nullptr};

// Matches one single kind; a combination of kinds gives -1.
int32_t KindIndex(int32_t kind)
{
    for (int32_t i = 0; i < 5; ++i) {
        if (kKindBits[i] == kind)
            return i;
    }
    return -1;
}

// The operator kinds have no limit of their own and get INT32_MAX.
int32_t LimitOf(const TLinkReader* reader, int32_t kind)
{
    return kind == kLinkKind_URL     ? reader->fLimits[kLinkLimit_URL]
           : kind == kLinkKind_Phone ? reader->fLimits[kLinkLimit_Phone]
           : kind == kLinkKind_Mail  ? reader->fLimits[kLinkLimit_Mail]
                                     : INT32_MAX;
}

// Moves the reader one span or one character on; false once the text is done.
// Returns the handler's code through *code.
bool Step(TLinkReader* reader, int32_t* code)
{
    *code = 0;
    if (reader->fAt >= reader->fLength) {
        // ReadSpan looks at this flag before it steps again, so later calls end at once.
        reader->fState |= kLinkReaderState_Finished;
        return false;
    }
    const char* at = reader->fText + reader->fAt;
    const char* end = reader->fText + reader->fLength;
    int32_t best = 0;
    int32_t best_kind = 0;
    if (!reader->fAfterWord) {
        // A service code that gave no phone span gives none from any later
        // character of its run either; scanning each again is quadratic.
        // Where a scheme starts the phone scanner reads that instead.
        const bool dial = IsDialCode(uint8_t(*at)) && !PhoneSchemeLength(reader->fFinder, at, end);
        // For "*#*# " the scan at offset 0 finds a run of four, too short, and sets fDialRunEnd to
        // 4. The codes at offsets 1 to 3 then skip the phone scanner; other kinds are still tried
        // there.
        const bool dial_failed = dial && reader->fAt < reader->fDialRunEnd;
        for (int32_t i = 0; i < 5; ++i) {
            const TLinkScanProc scan = reader->fFinder->fScanners[i];
            if (!scan || !(reader->fKinds & kKindBits[i]))
                continue;
            if (kKindBits[i] == kLinkKind_Phone && dial_failed)
                continue;
            const int32_t n = scan(reader, at, end);
            if (kKindBits[i] == kLinkKind_Phone && dial && n == 0)
                reader->fDialRunEnd = reader->fAt + DialRunLength(at, end);
            // Strictly longer wins, so on equal lengths the kind earlier in kKindBits is kept.
            if (n > best) {
                best = n;
                best_kind = kKindBits[i];
            }
        }
    }
    if (best > 0) {
        // A span over its limit is stepped over whole: its tail is no link either.
        if (best <= LimitOf(reader, best_kind))
            *code = TLinkFinder_HandleSpan(reader, best_kind, at, best, reader->fAt);
        // The whole match is passed over even when it was too long or HandleSpan dropped it, so no
        // second link is looked for inside it.
        reader->fAt += best;
        reader->fAfterWord = IsMailLocal(uint8_t(at[best - 1])) || at[best - 1] == '@';
        return true;
    }
    // A malformed sequence counts as one byte, so that the reader always moves on.
    const int32_t n = CharSet_StepLength(at, int32_t(end - at), reader->fCharset);
    // Spans start only where a word does, which also keeps a scanner from
    // reading the same run again at each of its characters.
    reader->fAfterWord = n == 1 && (IsMailLocal(uint8_t(*at)) || *at == '@');
    reader->fAt += n;
    return true;
}

// Splits a leading scheme ("name:") off; 0 when there is none.
int32_t SchemeLength(const char* text, int32_t length)
{
    // The result includes the colon: "tel:0123" gives 4, while a text that starts with a digit
    // gives 0.
    if (length == 0 || !IsAlpha(uint8_t(text[0])))
        return 0;
    for (int32_t i = 1; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c == ':')
            return i + 1;
        if (!IsAlnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

// The number rule of a phone text the scanner did not take whole.
bool IsBareNumber(const char* text, int32_t length)
{
    // Lengths here count characters, not digits, with spaces and round brackets included. "03 1234
    // 5678" has 12 characters and passes, although ScanPhone stops at its first space.
    if (length == 0 || length > 26)
        return false;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (!IsDialChar(c) && c != ' ' && c != '(' && c != ')')
            return false;
    }
    if (text[0] == '+' || text[0] == '0')
        return length > 9;
    if (text[0] == '*' || text[0] == '#')
        return length > 4;
    return false;
}

int32_t CheckWhole(TLinkReader* reader, int32_t kind, const char* text, int32_t length)
{
    if (!reader || TLinkFinder_ResetReader(reader, text, length, reader->fCharset, kind) != 0)
        return -1;
    TLinkSpan span;
    const int32_t r = TLinkFinder_ReadSpan(reader, &span);
    if (r < 0)
        return r == -6 ? -6 : -1;
    return r == 1 && span.fKind == kind && span.fOffset == 0 && span.fLength == length ? 0 : -8;
}

}  // namespace

// Overwrites the whole finder, so schemes, operator scanners and checks must be set after this
// call.
void TLinkFinder_Setup(TLinkFinder* finder)
{
    *finder = TLinkFinder{};
    for (int32_t i = 0; i < 5; ++i)
        finder->fScanners[i] = kBuiltInScanners[i];
    finder->fState = kLinkFinderState_SetUp;
}

// Readers keep a plain pointer to the finder, so they should be done with before it is cleared.
void TLinkFinder_Tidy(TLinkFinder* finder) { *finder = TLinkFinder{}; }

void TLinkFinder_SetOperatorScanner(TLinkFinder* finder, int32_t kind, TLinkScanProc scan,
                                    TLinkOperatorCheckProc check, void* user)
{
    if (kind != kLinkKind_OperatorA && kind != kLinkKind_OperatorB)
        return;
    finder->fScanners[KindIndex(kind)] = scan;
    // The check and its user pointer belong to the first operator kind alone; for the other they
    // are ignored. HandleSpan drops every span of the first kind while no check is set.
    if (kind == kLinkKind_OperatorA) {
        finder->fOperatorCheck = check;
        finder->fOperatorUser = user;
    }
}

void TLinkFinder_SetTelCheck(TLinkFinder* finder, TLinkTelCheckProc check) { finder->fTelCheck = check; }

int32_t TLinkFinder_AddPhoneScheme(TLinkFinder* finder, const char* scheme)
{
    if (!scheme)
        return 0;
    int32_t length = 0;
    // Stops one character past the longest allowed name, so an overlong text is refused without
    // being read to its end.
    while (scheme[length] && scheme[length] != ':' && length <= kLinkFinder_PhoneSchemeLongest)
        ++length;
    if (length < 1 || length > kLinkFinder_PhoneSchemeLongest || scheme[length] != ':')
        return 0;
    // A scheme already known counts as success and takes no second slot, whatever its case:
    // "TEL-AV:" after "tel-av:" returns 1.
    for (int32_t i = 0; i < finder->fPhoneSchemeCount; ++i) {
        const TLinkPhoneScheme& s = finder->fPhoneSchemes[i];
        if (s.fLength == length && StartsWith(scheme, scheme + length, s.fText, length))
            return 1;
    }
    if (finder->fPhoneSchemeCount >= kLinkFinder_PhoneSchemeCapacity)
        return 0;
    TLinkPhoneScheme& s = finder->fPhoneSchemes[finder->fPhoneSchemeCount++];
    // Stored in lower case because PhoneSchemeLength passes it to StartsWith as the prefix. The
    // colon is not stored, and fLength alone marks the end.
    for (int32_t i = 0; i < length; ++i)
        s.fText[i] = char(Lower(uint8_t(scheme[i])));
    s.fLength = length;
    return 1;
}

// Takes 0x21 to 0x7E except nine characters. Brackets and sentence punctuation pass here and are
// left to TrimTrailing.
tova_bool TLinkFinder_URLCheck(uint8_t c)
{
    if (c <= 0x20 || c >= 0x7F)
        return tova_false;
    return c != '"' && c != '<' && c != '>' && c != '{' && c != '}' && c != '|' && c != '\\' && c != '^' &&
           c != '`';
}

int32_t TLinkFinder_NewReader(TLinkReader** out, TLinkFinder* finder)
{
    *out = nullptr;
    if (!finder || !(finder->fState & kLinkFinderState_SetUp))
        return 0;
    // Zeroed memory means not started, with no span list: ReadSpan returns 0 until ResetReader has
    // been called.
    auto* reader = static_cast<TLinkReader*>(tova_std_memory_zeroalloc(sizeof(TLinkReader)));
    if (!reader)
        return 0;
    reader->fFinder = finder;
    reader->fCharset = TOVA_CHARSET_SHIFT_JIS;
    for (int32_t i = 0; i < kLinkLimit_Count; ++i)
        reader->fLimits[i] = kDefaultLimits[i];
    *out = reader;
    return 1;
}

void TLinkFinder_DeleteReader(TLinkReader* reader)
{
    if (!reader)
        return;
    // The reader owns only its span list; the finder and the text belong to the caller.
    if (reader->fSpans)
        tova_std_memory_free(reader->fSpans);
    tova_std_memory_free(reader);
}

void TLinkFinder_SetLimits(TLinkReader* reader, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t values[kLinkLimit_Count] = {a, b, c, d};
    // Zero keeps the current limit. ResetReader leaves limits alone, so they hold for every later
    // text of this reader.
    for (int32_t i = 0; i < kLinkLimit_Count; ++i) {
        if (values[i] != 0)
            reader->fLimits[i] = values[i];
    }
}

void TLinkFinder_SetPair(TLinkReader* reader, int32_t index, uint8_t high, uint8_t low)
{
    if (index < 0 || index >= kLinkFinder_PairCount)
        return;
    reader->fPairs[index][0] = high;
    reader->fPairs[index][1] = low;
}

int32_t TLinkFinder_ResetReader(TLinkReader* reader, const char* text, int32_t length, int32_t charset,
                                int32_t kinds)
{
    if (!reader || !text || length < 0)
        return -1;
    // Assigned rather than added, which also clears the finished flag of the previous text. The
    // span list's memory is kept for reuse.
    reader->fState = kLinkReaderState_Started;
    reader->fSpanCount = 0;
    reader->fSpanNext = 0;
    reader->fSpansRead = 0;
    // The text is not copied, and spans point into it, so it must stay in place while the reader
    // or its spans are used.
    reader->fText = text;
    reader->fLength = length;
    reader->fAt = 0;
    reader->fCharset = charset;
    reader->fKinds = kinds & kLinkKind_All;
    reader->fAfterWord = tova_false;
    // An end left over from an earlier text would suppress service codes at the start of this one.
    reader->fDialRunEnd = 0;
    return 0;
}

// Returns 0 for a dropped span as well as a stored one; only 3, for no memory, stops the reading.
int32_t TLinkFinder_HandleSpan(TLinkReader* reader, int32_t kind, const char* start, int32_t length,
                               int32_t offset)
{
    if (KindIndex(kind) < 0)
        return 0;
    if (kind == kLinkKind_OperatorA) {
        const TLinkFinder* f = reader->fFinder;
        if (!f->fOperatorCheck || !f->fOperatorCheck(f->fOperatorUser, start, length))
            return 0;
    }
    if (reader->fSpanCount == reader->fSpanRoom) {
        // Room grows 8, 16, 32 and so on. The reader's list and room change only after the new
        // block is there, so DeleteReader still has a valid pointer after a failure.
        const int32_t room = reader->fSpanRoom ? reader->fSpanRoom * 2 : 8;
        void* grown = tova_std_memory_realloc(reader->fSpans, room * int32_t(sizeof(TLinkSpan)));
        if (!grown)
            return 3;
        reader->fSpans = static_cast<TLinkSpan*>(grown);
        reader->fSpanRoom = room;
    }
    reader->fSpans[reader->fSpanCount++] = TLinkSpan{kind, start, length, offset};
    return 0;
}

int32_t TLinkFinder_ReadSpan(TLinkReader* reader, TLinkSpan* out)
{
    if (!(reader->fState & kLinkReaderState_Started))
        return 0;
    for (;;) {
        // Listed spans are handed out before the finished flag is looked at, so none already found
        // is lost.
        if (reader->fSpanNext < reader->fSpanCount) {
            // A limit of n lets n spans out; the next one found ends the reading instead of being
            // returned.
            if (reader->fSpansRead >= reader->fLimits[kLinkLimit_Spans]) {
                reader->fState |= kLinkReaderState_Finished;
                return 0;
            }
            *out = reader->fSpans[reader->fSpanNext++];
            ++reader->fSpansRead;
            // Every span found has been read: the list starts again, so a long
            // text keeps no more than a step's spans.
            if (reader->fSpanNext == reader->fSpanCount)
                reader->fSpanNext = reader->fSpanCount = 0;
            return 1;
        }
        if (reader->fState & kLinkReaderState_Finished)
            return 0;
        int32_t code = 0;
        if (!Step(reader, &code))
            return 0;
        // Marked finished as well, so the failure is reported once and later calls return 0.
        if (code == 3) {
            reader->fState |= kLinkReaderState_Finished;
            return -6;
        }
    }
}

int32_t TLinkFinder_MakeURL(const TLinkSpan* span, char* out, int32_t room)
{
    const char* prefix = "";
    const char* end = span->fStart + span->fLength;
    if (span->fKind == kLinkKind_URL && StartsWith(span->fStart, end, "www.", 4))
        prefix = "http://";
    else if (span->fKind == kLinkKind_Mail && !StartsWith(span->fStart, end, "mailto:", 7))
        prefix = "mailto:";
    else if (span->fKind == kLinkKind_Phone && !SchemeLength(span->fStart, span->fLength))
        prefix = "tel:";
    int32_t n = 0;
    for (const char* p = prefix; *p; ++p, ++n) {
        if (n < room)
            out[n] = *p;
    }
    for (int32_t i = 0; i < span->fLength; ++i, ++n) {
        if (n < room)
            out[n] = span->fStart[i];
    }
    return n;
}

int32_t TLinkFinder_IsURL(TLinkReader* reader, const char* text, int32_t length)
{
    return CheckWhole(reader, kLinkKind_URL, text, length);
}

int32_t TLinkFinder_IsMail(TLinkReader* reader, const char* text, int32_t length)
{
    return CheckWhole(reader, kLinkKind_Mail, text, length);
}

int32_t TLinkFinder_IsPhone(TLinkReader* reader, const char* text, int32_t length)
{
    // The scanner's answer stands when it takes the whole text. The looser rules below, fTelCheck
    // among them, are asked only when it does not.
    const int32_t first = CheckWhole(reader, kLinkKind_Phone, text, length);
    // Without a reader there are no accepted schemes to look at either.
    if (first == 0 || first == -6 || !reader)
        return first;
    const TLinkFinder* finder = reader->fFinder;
    tova_bool allow_av = tova_false;
    // The "tel-av:" form counts only if a scheme beginning with "tel-av" was added to the finder.
    for (int32_t i = 0; i < finder->fPhoneSchemeCount; ++i) {
        const TLinkPhoneScheme& s = finder->fPhoneSchemes[i];
        if (s.fLength >= 6 && StartsWith(s.fText, s.fText + s.fLength, "tel-av", 6))
            allow_av = tova_true;
    }
    // No text has no URL parts to split.
    if (!text || length <= 0)
        return -8;
    const int32_t scheme = SchemeLength(text, length);
    if (!scheme)
        return IsBareNumber(text, length) ? 0 : -8;
    const bool tel = scheme == 4 && StartsWith(text, text + length, "tel:", 4);
    const bool av = allow_av && scheme == 7 && StartsWith(text, text + length, "tel-av:", 7);
    // Any other scheme, even an added one, has just the scanner's verdict.
    if (!tel && !av)
        return first;
    // The check procedure gets the text with its scheme, the built-in rule only what follows it.
    // "tel:03 1234 5678" fails the scanner at the space, but without a check procedure its 12
    // remaining characters pass IsBareNumber and the result is 0.
    const bool link = finder->fTelCheck ? finder->fTelCheck(text, length, allow_av) != 0
                                        : IsBareNumber(text + scheme, length - scheme);
    return link ? 0 : -8;
}
