// Media-address tokenizer of plain text, and the prefix scan it shares.
#include "package/brek/tova_tokenizer_ptext_dtv.h"

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset_decode.h"

namespace {

enum : int32_t { kToken = 0, kMore = 1, kPlain = 2 };

constexpr TPTextPrefixScan kMediaScan = {'m', "media:", 6, tova_true};

int32_t Answer(TTokenizer* tokenizer, const char* from, int32_t length, int32_t result)
{
    TReaderToken* token = TTokenizer_CurrentToken(tokenizer);
    token->fWhole.s = from;
    token->fWhole.len = length;
    return result;
}

// A byte a span may hold: one-byte ASCII that is no separator.
bool IsSpanByte(uint8_t b, bool quote_ends) { return b > 0x20 && b < 0x7F && !(quote_ends && b == '"'); }

}  // namespace

int32_t TPTextPrefix_Tokenize(TTokenizer* tokenizer, TReaderInput* input, const TPTextPrefixScan* scan,
                              int32_t max_length)
{
    const char* text = TReaderInput_Unread(input);
    const int32_t length = TReaderInput_UnreadLength(input);
    const bool eof = TReaderInput_HasEOF(input) != 0;
    int32_t searched = 0;  // the text before it holds no span
    while (searched < length) {
        // Step by characters, so that the trail byte of a double-byte
        // character is never taken for the letter.
        int32_t at = searched;
        while (at < length && (uint8_t(text[at]) | 0x20) != uint8_t(scan->fLetter)) {
            const int32_t bytes = CharSet_CharByteLength(text + at, length - at, input->fCharSet);
            if (bytes == 0 && !eof)
                break;  // a character cut by the end of the data
            at += bytes > 0 ? bytes : (bytes < 0 ? -bytes : 1);
        }
        if (at >= length || (uint8_t(text[at]) | 0x20) != uint8_t(scan->fLetter)) {
            searched = at < length ? at : length;
            break;
        }
        if (length - at < scan->fPrefixLength) {
            if (at == 0)
                return eof ? Answer(tokenizer, text, length, kPlain) : kMore;
            searched = at;
            break;
        }
        if (tova_ss_istreq_cs(text + at, scan->fPrefixLength, scan->fPrefix)) {
            int32_t end = at + scan->fPrefixLength;
            while (end < length && IsSpanByte(uint8_t(text[end]), scan->fQuoteEnds))
                ++end;
            if (end >= length && !eof)
                return kMore;
            if (max_length > 0 && end - at > max_length)
                return Answer(tokenizer, text, end, kPlain);
            return Answer(tokenizer, text + at, end - at, kToken);
        }
        searched = at + 1;
    }
    if (searched == 0)
        return eof ? Answer(tokenizer, text, length, kPlain) : kMore;
    return Answer(tokenizer, text, searched, kPlain);
}

tova_bool TPTextTokenizer_NoInit(TTokenizer*, const TTokenizerClass*) { return tova_true; }
void TPTextTokenizer_NoTidy(TTokenizer*) {}

void TPTextTokenizer_InstallHooks(TTokenizerClass* cls, TTokenizerNextTokenProc tokenize)
{
    cls->fNextToken = tokenize;
    cls->fInitialize = TPTextTokenizer_NoInit;
    cls->fTidy = TPTextTokenizer_NoTidy;
}

int32_t TPTextDTVTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input)
{
    const auto* cls = reinterpret_cast<const TURLRecognizerClass*>(tokenizer->fClass);
    return TPTextPrefix_Tokenize(tokenizer, input, &kMediaScan, cls->fMaxLength);
}

void TPTextDTVTokenizer_Install(TURLRecognizerClass* cls)
{
    URLRecognizerClass_Initialize(cls);
    TPTextTokenizer_InstallHooks(&cls->fBase, TPTextDTVTokenizer_Tokenize);
    cls->fMaxLength = -1;
}

void TPTextDTVTokenizer_Tidy(TURLRecognizerClass* cls) { URLRecognizerClass_Finalize(cls); }
