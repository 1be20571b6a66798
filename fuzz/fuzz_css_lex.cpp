// Fuzz target of the style-sheet lexer: every token operation and value maker
// over any text, in three character sets and with any lexer flags.
//
// Input: one option byte (lexer flags in bits 0-5, the character set in bits
// 6-7: US-ASCII, Shift_JIS, UTF-8), then the text. The walk asks, at each
// position, what the grammar would ask; each step must consume something and
// stay inside the text, and the tank must be as before when the dictionary is
// gone. A failure or a leak aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tank/tova_memory_debug.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/netdoc/tova_netdoc_decode.h"
#include "tova/libxml/tova_xml_tokenizer.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

void Check(bool ok, const char* what)
{
    if (!ok) {
        fprintf(stderr, "css lexer: %s\n", what);
        abort();
    }
}

// Runs the value makers over a token; what they make belongs to the dictionary.
void Make(TCSSParser* p, const TCSSToken& t)
{
    uint32_t offset = 0, length = 0;
    if (TCSSParser_LexStoreString(p, &t, &offset, &length))
        Check(int64_t(offset) + length < p->fDict.fStringPoolLength + 1, "stored string outside the pool");
    TCSSParser_LexFixedString(p, &t);
    TCSSParser_LexStoreName(p, &t, &offset, &length);
    TCSSParser_LexURLValue(p, &t);
    uint8_t kind = 0;
    uint32_t value = 0;
    if (TCSSParser_LexHashColor(p, &t, &kind, &value)) Check(value <= 0xFFFFFF, "colour beyond 24 bits");
}

void Walk(TCSSParser* p, const char* end)
{
    static constexpr int32_t kKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    int32_t step = 0;
    while (TCSSParser_ParseChar(p, TOVA_CSS_SCAN_MORE, nullptr, 0, 0)) {
        const char* before = p->fCursor;
        const int32_t rest = p->fRest;
        TCSSToken t{};
        TCSSNumber n{};
        uint8_t kind = 0;
        uint32_t value = 0;
        switch (step++ % 9) {
        case 0:
            TCSSParser_LexSkipMarkers(p);
            break;
        case 1:
            if (TCSSParser_LexTokenString(p, &t)) Make(p, t);
            break;
        case 2:
            if (TCSSParser_LexTokenURL(p, &t)) Make(p, t);
            break;
        case 3:
            if (TCSSParser_LexTokenHash(p, &t)) Make(p, t);
            break;
        case 4:
            if (TCSSParser_LexDimension(p, &n)) Check(n.fUnit >= TOVA_CSS_UNIT_NONE && n.fUnit <= 14, "unit");
            break;
        case 5:
            TCSSParser_LexHashColor(p, nullptr, &kind, &value);
            TCSSParser_LexTokenImportant(p, (rest & 1) != 0);
            break;
        case 6:
            if (TCSSParser_LexTokenIdent(p, &t)) Make(p, t);
            break;
        case 7:
            TCSSParser_LexKeyword(p, kKinds[rest % 13]);
            TCSSParser_LexAtKeyword(p, CSSKeyword_AtRuleById(rest % 5));
            break;
        default:
            TCSSParser_NextSignificantChar(p, tova_true, &kind);
            break;
        }
        Check(p->fRest >= 0 && p->fCursor + p->fRest == end, "cursor left the text");
        // Nothing matched: step over one character, as the grammar's recovery does.
        if (p->fCursor == before && step % 9 == 0) TCSSParser_Advance(p, TCSSParser_CharLength(p));
    }
}

}  // namespace

// The value makers resolve URLs through the markup utilities; here a URL is its text.
int32_t WWWUtil_MakeURL(TURLString* out_url, const char* text, int32_t length, int32_t, int32_t, TURLString,
                        const URLSchemeInfo*, int32_t* out_charset)
{
    *out_charset = 0;
    *out_url = FixedString_NewSS(text, length);
    return *out_url ? TOVA_E_OK : TOVA_E_NOMEM;
}

// The attribute scanner and the reference decoder live beside the markup
// utilities that the lexer's multiply-divide comes with; it never reaches them.
int32_t XMLTokenizer_ReadAttr(TXMLAttrCursor*, tova_bool, int32_t, int32_t*, int32_t*) { abort(); }
int32_t TContentParser_DecodeText(void*, char*, const char*, int32_t, int32_t, int32_t, int32_t) { abort(); }

// ---- Peers -----------------------------------------------------------------------------
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea) != 0;
    if (!started || size < 1 || size > 16384) return 0;
    static bool strings = (FixedString_Initialize(), true);
    (void)strings;
    static constexpr int32_t kCharSets[] = {TOVA_CHARSET_US_ASCII, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8,
                                            TOVA_CHARSET_US_ASCII};
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);

    TTankUsage before;
    tova_std_memory_debug_usage(&before);
    {
        TCSSParser parser;
        memset(&parser, 0, sizeof parser);
        Check(TCSSDict_Initialize(&parser.fDict, &parser, tova_false), "dictionary");
        parser.fLeniency = data[0] & 0x3F;
        parser.fCharset = kCharSets[data[0] >> 6];
        parser.fCurSpecificity = uint32_t(data[0] & 3) << 24;
        parser.fTextStart = parser.fCursor = text;
        parser.fRest = length;
        Walk(&parser, text + length);
        if (parser.fIdentBuf) tova_std_memory_free(parser.fIdentBuf);
        TCSSDict_Finalize(&parser.fDict);
    }
    TTankUsage after;
    tova_std_memory_debug_usage(&after);
    if (memcmp(&before, &after, sizeof before) != 0) {
        fprintf(stderr, "tank usage changed\n");
        abort();
    }
    return 0;
}
