// The inline-image addresses of a received HTML mail.
#include "package/brek/package/mail/tova_brek_images.h"

#include <strings.h>

#include <cstring>

#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// Collects the image addresses of an HTML body into a fixed list that owns its strings. Scan walks
// the tokens and hands each start or empty tag to StartTag, which decodes the attribute and either
// adds an image or replaces the base. A relative address needs a base at the moment it is met, so
// SetBase belongs before Scan, and a base element affects only the images after it. Running out of
// memory gives -6, while an unusable address is dropped without an error.
constexpr char kHTTP[] = "http://";
constexpr int32_t kHTTPLength = 7;

bool NameIs(const TTextSlice& name, const char* word)
{
    return name.s && tova_ss_istreq_cs(name.s, name.len, word);
}

bool BeginsWithHTTP(const char* text, int32_t length)
{
    // The length is tested first so the comparison stays inside the slice. Case is ignored, and
    // "https:" fails at its fifth character.
    return length >= kHTTPLength && strncasecmp(text, kHTTP, size_t(kHTTPLength)) == 0;
}

// An attribute value with its known references decoded and its surrounding
// white space trimmed, in tank memory the caller frees; decoding never
// lengthens the text. Nil without memory.
char* Decoded(TTextSlice value, int32_t* out_length)
{
    // The extra byte keeps the request above zero for an empty value. The result carries a length
    // and no terminator.
    char* out = static_cast<char*>(tova_std_memory_alloc(value.len + 1));
    if (!out) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < value.len;) {
        const char c = value.s[i];
        if (c == '&') {
            // The search for the semicolon ends at another ampersand or after a name of 32
            // characters. In "a&amp;b" i is 1 and end is 5, so the name has 3 characters, one "&"
            // is written and i moves to 6.
            int32_t end = i + 1;
            while (end < value.len && end - i <= 32 && value.s[end] != ';' && value.s[end] != '&') ++end;
            uint32_t code = 0;
            if (end < value.len && value.s[end] == ';' && end > i + 1) {
                const char* name = value.s + i + 1;
                const int32_t name_length = end - i - 1;
                const bool known = name[0] == '#' ? XXMLTokenizer_ResolveReference(name, name_length, tova_true, &code)
                                                  : HTMLEntity_Lookup(name, name_length, tova_true, &code);
                // An address holds bytes: a character beyond ASCII stays as written.
                if (known && code > 0 && code < 0x80) {
                    out[n++] = char(code);
                    i = end + 1;
                    continue;
                }
            }
        }
        // A reference that isn't decoded loses nothing: its ampersand is copied and scanning goes
        // on with the next character.
        out[n++] = c;
        ++i;
    }
    // Trimming follows decoding so that white space written as a reference goes too. The uint8_t
    // cast keeps bytes from 0x80 up from counting as negative and being trimmed.
    int32_t start = 0;
    while (start < n && uint8_t(out[start]) <= 0x20) ++start;
    while (n > start && uint8_t(out[n - 1]) <= 0x20) --n;
    std::memmove(out, out + start, size_t(n - start));
    *out_length = n - start;
    return out;
}

bool SameText(TFixedString fixed, const char* text, int32_t length)
{
    HTTPFixedText held(fixed);
    return held.length() == length && std::memcmp(held.text(), text, size_t(length)) == 0;
}

// The address an img element's src names, or nil when it is dropped. A
// relative value is appended to the base as it stands: the handset resolves
// nothing further.
int32_t AddImage(TBREKMailImageList* list, const char* value, int32_t length)
{
    // A full list drops further images but reports success, so the scan goes on.
    if (list->fCount >= BREK_MAIL_IMAGE_CAPACITY) return 0;
    TFixedString url = tova_handle_nil;
    // A colon anywhere marks the value as absolute, so other schemes are dropped, and so is a
    // relative path that contains one.
    if (std::memchr(value, ':', size_t(length))) {
        if (!BeginsWithHTTP(value, length)) return 0;
        url = FixedString_NewSS(value, length);
    } else {
        if (!list->fBase) return 0;
        HTTPFixedText base(list->fBase);
        char* joined = static_cast<char*>(tova_std_memory_alloc(base.length() + length + 1));
        if (!joined) return -6;
        // With a base ending in "a/", "b.gif" gives "a/b.gif" and "../b.gif" gives "a/../b.gif".
        std::memcpy(joined, base.text(), size_t(base.length()));
        std::memcpy(joined + base.length(), value, size_t(length));
        url = FixedString_NewSS(joined, base.length() + length);
        tova_std_memory_free(joined);
    }
    if (!url) return -6;
    HTTPFixedText text(url);
    // A repeated address is released again, so the first occurrence keeps its place and its fetch
    // flag.
    for (int32_t i = 0; i < list->fCount; ++i) {
        if (SameText(list->fURL[i], text.text(), text.length())) {
            TFixedString_Delete(url);
            return 0;
        }
    }
    list->fURL[list->fCount] = url;
    list->fFetch[list->fCount] = 1;
    ++list->fCount;
    return 0;
}

int32_t StartTag(TBREKMailImageList* list, const TXXMLToken& token)
{
    const bool image = NameIs(token.fName, "img");
    // Only the first base element with a usable href counts: fBaseTaken is set after the
    // replacement, so an unsuitable one leaves the way open for a later one.
    const bool base = !image && !list->fBaseTaken && NameIs(token.fName, "base");
    TTextSlice raw{};
    if ((!image && !base) || !XXMLTokenizer_FindAttribute(&token, image ? "src" : "href", &raw)) return 0;
    int32_t length = 0;
    char* value = Decoded(raw, &length);
    if (!value) return -6;
    int32_t result = 0;
    if (image) {
        result = AddImage(list, value, length);
    } else if (BeginsWithHTTP(value, length)) {
        // The new string is made before the old base is released, so a failure keeps the old one.
        // The href is stored whole, not cut at its last slash as in SetBase.
        const TFixedString replaced = FixedString_NewSS(value, length);
        if (replaced) {
            if (list->fBase) TFixedString_Delete(list->fBase);
            list->fBase = replaced;
            list->fBaseTaken = 1;
        } else {
            result = -6;
        }
    }
    tova_std_memory_free(value);
    return result;
}

}  // namespace

void TBREKMailImageList_Clear(TBREKMailImageList* list)
{
    for (int32_t i = 0; i < list->fCount; ++i) TFixedString_Delete(list->fURL[i]);
    if (list->fBase) TFixedString_Delete(list->fBase);
    // Zeroing also resets fBaseTaken, so the next mail's base element is honoured, and makes a
    // second Clear harmless.
    std::memset(static_cast<void*>(list), 0, sizeof *list);
}

int32_t TBREKMailImageList_SetBase(TBREKMailImageList* list, const char* url, int32_t length)
{
    int32_t kept = length;
    while (kept > 0 && url[kept - 1] != '/') --kept;
    if (kept == 0) kept = length;
    const TFixedString base = FixedString_NewSS(url, kept);
    if (!base) return -6;
    if (list->fBase) TFixedString_Delete(list->fBase);
    list->fBase = base;
    return 0;
}

int32_t TBREKMailImageList_Scan(TBREKMailImageList* list, const char* html, int32_t length)
{
    TXXMLTokenizerClass klass;
    HTMLTokenizer_Initialize(&klass);
    TXXMLTokenizer tokenizer{};
    if (!TTokenizer_Init(&tokenizer.fBase, &klass.fBase)) {
        HTMLTokenizer_Finalize(&klass);
        return -6;
    }
    tokenizer.fRawDetect = 1;
    TReaderInput input;
    // A null body or a length below 1 becomes an empty input, and the loop doesn't run.
    TReaderInput_Initialize(&input, html ? html : "", html && length > 0 ? length : 0, -1, tova_true);
    TTokenizer_Reset(&tokenizer.fBase, -1);
    int32_t result = 0;
    while (result == 0 && TReaderInput_UnreadLength(&input) > 0) {
        const int32_t scanned = TTokenizer_NextToken(&tokenizer.fBase, &input);
        if (scanned == TOVA_TKNZ_E_NOMEM) {
            result = -6;
            break;
        }
        // An invalid token is stepped over; any other result ends the scan with 0 and what was
        // collected so far.
        if (scanned != TOVA_TKNZ_E_OK && scanned != TOVA_TKNZ_E_INVAL) break;
        const TXXMLToken& token = tokenizer.fToken;
        if (scanned == TOVA_TKNZ_E_OK &&
            (token.fBase.fType == TOVA_XXML_TOKEN_START_TAG || token.fBase.fType == TOVA_XXML_TOKEN_EMPTY_TAG))
            result = StartTag(list, token);
        const int32_t consumed = token.fBase.fWhole.len;
        // NextToken leaves the input where it is and the loop advances it by the token's length,
        // so a token without length would repeat forever.
        if (consumed <= 0) break;
        TRingBuffer_AdvanceRead(TReaderInput_Ring(&input), consumed, TOVA_SEEK_CUR);
    }
    TReaderInput_Finalize(&input);
    TTokenizer_Tidy(&tokenizer.fBase);
    HTMLTokenizer_Finalize(&klass);
    return result;
}

TFixedString TBREKMailImageList_URL(const TBREKMailImageList* list, int32_t index)
{
    // The list still owns the returned string and releases it in Clear.
    return index >= 0 && index < list->fCount ? list->fURL[index] : tova_handle_nil;
}

int32_t TBREKMailImageList_Flag(const TBREKMailImageList* list, int32_t index)
{
    return index >= 0 && index < list->fCount ? list->fFetch[index] : 0;
}

void TBREKMailImageList_Skip(TBREKMailImageList* list, int32_t index)
{
    // Only the flag changes; the address keeps its index and still counts when duplicates are
    // looked for.
    if (index >= 0 && index < list->fCount) list->fFetch[index] = 0;
}
