// Fuzz target of the operator's plain-text tokenizers: text in, spans out.
//
// Input: one byte of options, then the text. Options: bits 0-1 the tokenizer
// (media, position, mail), bit 2 UTF-8 in place of Shift_JIS, bit 3 the
// mail option for any header, bit 4 a maximum length of 12, bits 5-7 the
// size of the pieces the text arrives in (0: whole).
// A span outside the unread text, "more input" at the end of the input, a
// plain-text answer of no byte, or a text read to its end differently whole
// and in pieces aborts.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "package/brek/tova_tokenizer_ptext_brek.h"
#include "package/brek/tova_tokenizer_ptext_dtv.h"
#include "tova/libtova/tova_charset_ids.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

namespace {

// The tokens of the text, read as the reader does: the piece grows while the
// tokenizer asks for more.
std::string Read(const TTokenizerClass* cls, const char* text, int32_t length, int32_t charset, int32_t piece)
{
    TRecognizerTokenizer tokenizer{};
    if (!TTokenizer_Init(&tokenizer.fBase, cls))
        abort();
    TTokenizer_Reset(&tokenizer.fBase, charset);
    std::string tokens;
    int32_t at = 0;
    int32_t have = piece > 0 ? (piece < length ? piece : length) : length;
    while (at < length) {
        const bool eof = have >= length;
        TReaderInput input;
        TReaderInput_Initialize(&input, text + at, have - at, charset, eof);
        const int32_t r = TTokenizer_NextToken(&tokenizer.fBase, &input);
        TReaderInput_Finalize(&input);
        if (r == 1) {
            if (eof)
                abort();
            have = have + piece < length ? have + piece : length;
            continue;
        }
        const TTextSlice whole = TTokenizer_CurrentToken(&tokenizer.fBase)->fWhole;
        if ((r != 0 && r != 2) || whole.len <= 0 || whole.s < text + at || whole.s + whole.len > text + have)
            abort();
        if (r == 0)
            tokens.append(whole.s, size_t(whole.len)).push_back('\n');
        at = int32_t(whole.s + whole.len - text);
        if (have < at)
            have = at;
    }
    TTokenizer_Tidy(&tokenizer.fBase);
    return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t options = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);
    TURLRecognizerClass media, pos;
    TMailRecognizerClass mail;
    TPTextDTVTokenizer_Install(&media);
    TPTextPosTokenizer_Install(&pos);
    TPTextMailTokenizer_Install(&mail);
    if (options & 0x08)
        mail.fOptions = TOVA_MAIL_ANY_FIELD;
    if (options & 0x10)
        media.fMaxLength = mail.fMaxLength = 12;
    const TTokenizerClass* classes[] = {&media.fBase, &pos.fBase, &mail.fBase, &mail.fBase};
    const TTokenizerClass* cls = classes[options & 3];
    const int32_t charset = (options & 0x04) ? TOVA_CHARSET_UTF_8 : TOVA_CHARSET_SHIFT_JIS;
    const int32_t piece = (options >> 5) & 7;
    const std::string whole = Read(cls, text, length, charset, 0);
    if (piece > 0 && Read(cls, text, length, charset, piece) != whole)
        abort();
    TPTextDTVTokenizer_Tidy(&media);
    TPTextPosTokenizer_Tidy(&pos);
    TPTextMailTokenizer_Tidy(&mail);
    return 0;
}
