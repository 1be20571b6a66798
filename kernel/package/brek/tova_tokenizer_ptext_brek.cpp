// Operator tokenizers of plain text: position links, mail links, mailboxes.
#include "package/brek/tova_tokenizer_ptext_brek.h"

#include "package/brek/tova_tokenizer_ptext_dtv.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset_decode.h"

namespace {

enum : int32_t { kToken = 0, kMore = 1, kPlain = 2 };

constexpr TPTextPrefixScan kPosScan = {'p', "pos:", 4, tova_false};

uint32_t ScanFlags(uint32_t flags)
{
    // A word of the text ends at the first byte that is not one-byte ASCII.
    uint32_t scan = TOVA_INETMSG_F_HIGH_ENDS;
    if (!(flags & TOVA_PTEXT_MAILBOX_URL_CHARS))
        scan |= TOVA_INETMSG_F_URL_ENDS;
    if (flags & TOVA_PTEXT_MAILBOX_ADDR_ONLY)
        scan |= TOVA_INETMSG_F_NEED_AT;
    return scan;
}

int32_t Refused(TInetMsgScan* scan, const TInetMsgScan& entry, uint32_t flags, int32_t result)
{
    if (result == TOVA_PTEXT_MAILBOX_MORE || !(flags & TOVA_PTEXT_MAILBOX_RESET_WORD))
        *scan = entry;
    return result;
}

bool IsSeparatorByte(uint8_t b) { return b <= 0x20 || b >= 0x7F; }
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

constexpr uint32_t kMailtoFlags = TOVA_PTEXT_MAILBOX_ADDR_ONLY | TOVA_PTEXT_MAILBOX_RESET_WORD;

// One complete word of the text (no separator inside) as the mail-link
// states read it.
struct MailWord {
    const char* fText;
    int32_t fLength;

    // The end of a mailbox list at `at`, -1 when none is there; `resume`
    // receives where the parser stopped.
    int32_t ListEnd(int32_t at, int32_t* resume)
    {
        TInetMsgScan scan{{fText + at, fLength - at}, {}, {}};
        const int32_t r = TPTextMailbox_ParseList(&scan, tova_true, kMailtoFlags);
        if (resume)
            *resume = int32_t(scan.fCursor.s - fText);
        if (r != TOVA_PTEXT_MAILBOX_FOUND || scan.fToken.len <= 0)
            return -1;
        return int32_t(scan.fCursor.s - fText);
    }

    // The headers after a "?" at `at - 1`: the end of the last one taken,
    // or `at - 1` when none is.
    int32_t HeadersEnd(int32_t at, uint32_t options)
    {
        int32_t done = at - 1;
        for (;;) {
            int32_t name_end = at;
            while (name_end < fLength && fText[name_end] != '=' && fText[name_end] != '&')
                ++name_end;
            if (name_end >= fLength || fText[name_end] == '&')
                return done;
            const int32_t kind = TPTextMailTokenizer_HeaderKind(fText + at, name_end - at);
            if (kind == TOVA_MAILTO_OTHER && !(options & TOVA_MAIL_ANY_FIELD))
                return done;
            int32_t value_end = name_end + 1;
            if (kind <= TOVA_MAILTO_BCC) {
                value_end = ListEnd(name_end + 1, nullptr);
                if (value_end < 0)
                    return done;
            } else {
                while (value_end < fLength && fText[value_end] != '&')
                    ++value_end;
            }
            done = value_end;
            if (value_end >= fLength || fText[value_end] != '&')
                return done;
            at = value_end + 1;
        }
    }

    // The mail link in the word: its start and end, false without one.
    bool FindLink(int32_t bound, uint32_t options, int32_t* out_start, int32_t* out_end)
    {
        int32_t from = 0;
        while (from < bound) {
            int32_t found = from;
            while (found < bound && fText[found] != ':' && fText[found] != '@')
                ++found;
            if (found >= bound)
                return false;
            int32_t start = from, list = from;
            if (fText[found] == ':') {
                if (found - from < 6 || !tova_ss_istreq_cs(fText + found - 6, 6, "mailto")) {
                    from = found + 1;
                    continue;
                }
                start = found - 6;
                list = found + 1;
                if (list < fLength && fText[list] == '?') {
                    *out_start = start;
                    *out_end = HeadersEnd(list + 1, options);
                    return true;
                }
            }
            int32_t resume = list;
            const int32_t end = ListEnd(list, &resume);
            if (end >= 0) {
                *out_start = start;
                *out_end = end < fLength && fText[end] == '?' ? HeadersEnd(end + 1, options) : end;
                if (*out_end < end)
                    *out_end = end;
                return true;
            }
            from = Resume(from, found, list, resume);
        }
        return false;
    }

    // Where the scheme search goes on after a candidate without an address;
    // always past `from`, so that every word is read to its end.
    int32_t Resume(int32_t from, int32_t found, int32_t list, int32_t resume) const
    {
        for (int32_t q = list; q < fLength; ++q)
            if (fText[q] == '"' && q > from)
                return q;
        int32_t next = resume;
        if (next < fLength && !IsAlnum(fText[next]) && fText[next] != '"')
            ++next;
        if (next - 7 > from && tova_ss_istreq_cs(fText + next - 7, 7, "mailto:"))
            next -= 7;
        return next > from ? next : found + 1;
    }
};

}  // namespace

int32_t TPTextMailbox_Parse(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const TInetMsgScan entry = *scan;
    const int32_t r = InetMsg_ScanMailbox(scan, eof, ScanFlags(flags));
    return r == TOVA_PTEXT_MAILBOX_FOUND ? r : Refused(scan, entry, flags, r);
}

int32_t TPTextMailbox_ParseList(TInetMsgScan* scan, tova_bool eof, uint32_t flags)
{
    const TInetMsgScan entry = *scan;
    const int32_t r = InetMsg_ScanAddressList(scan, eof, ScanFlags(flags));
    return r == TOVA_PTEXT_MAILBOX_FOUND ? r : Refused(scan, entry, flags, r);
}

int32_t TPTextMailTokenizer_HeaderKind(const char* name, int32_t length)
{
    static constexpr const char* kNames[] = {"to", "from", "cc", "bcc", "body", "subject"};
    for (int32_t kind = 0; kind < int32_t(sizeof kNames / sizeof kNames[0]); ++kind)
        if (tova_ss_istreq_cs(name, length, kNames[kind]))
            return kind;
    return TOVA_MAILTO_OTHER;
}

int32_t TPTextPosTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input)
{
    return TPTextPrefix_Tokenize(tokenizer, input, &kPosScan, -1);
}

void TPTextPosTokenizer_Install(TURLRecognizerClass* cls)
{
    URLRecognizerClass_Initialize(cls);
    TPTextTokenizer_InstallHooks(&cls->fBase, TPTextPosTokenizer_Tokenize);
    cls->fMaxLength = -1;
}

void TPTextPosTokenizer_Tidy(TURLRecognizerClass* cls) { URLRecognizerClass_Finalize(cls); }

int32_t TPTextMailTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input)
{
    const auto* cls = reinterpret_cast<const TMailRecognizerClass*>(tokenizer->fClass);
    TReaderToken* token = TTokenizer_CurrentToken(tokenizer);
    const char* text = TReaderInput_Unread(input);
    const int32_t length = TReaderInput_UnreadLength(input);
    const bool eof = TReaderInput_HasEOF(input) != 0;
    if (length <= 0)
        return eof ? kPlain : kMore;
    // Leading separators, stepped over by characters so that a double-byte
    // character is never split.
    int32_t at = 0;
    while (at < length) {
        if (!IsSeparatorByte(uint8_t(text[at])))
            break;
        const int32_t bytes = CharSet_CharByteLength(text + at, length - at, input->fCharSet);
        if (bytes == 0 && !eof)
            break;
        at += bytes > 0 ? bytes : (bytes < 0 ? -bytes : 1);
    }
    if (at > length)
        at = length;
    if (at > 0) {
        token->fWhole = {text, at};
        return kPlain;
    }
    if (IsSeparatorByte(uint8_t(text[0])))
        return kMore;  // a character cut by the end of the data
    int32_t word_end = 0;
    while (word_end < length && !IsSeparatorByte(uint8_t(text[word_end])))
        ++word_end;
    // A decision may hang on any byte of the word (a double quote further on
    // moves the search), so a word is read only once it is complete; the
    // rest of a word cut short would also be read as a word of its own.
    if (word_end >= length && !eof)
        return kMore;
    MailWord word{text, word_end};
    const int32_t bound = cls->fMaxLength > 0 && cls->fMaxLength < word_end ? cls->fMaxLength : word_end;
    int32_t start = 0, end = 0;
    const bool link = word.FindLink(bound, cls->fOptions, &start, &end);
    if (link && end > start) {
        token->fWhole = {text + start, end - start};
        return kToken;
    }
    token->fWhole = {text, word_end};
    return kPlain;
}

void TPTextMailTokenizer_Install(TMailRecognizerClass* cls)
{
    MailRecognizerClass_Initialize(cls);
    TPTextTokenizer_InstallHooks(&cls->fBase, TPTextMailTokenizer_Tokenize);
    cls->fMaxLength = -1;
    cls->fOptions = 0;
}

void TPTextMailTokenizer_Tidy(TMailRecognizerClass* cls) { MailRecognizerClass_Finalize(cls); }
