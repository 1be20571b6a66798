// Fuzz target of the style-sheet lexer: every token operation and value maker
// over any text, in three character sets and with any lexer flags.
//
// Input: one option byte (lexer flags in bits 0-5, the character set in bits
// 6-7: US-ASCII, Shift_JIS, UTF-8), then the text. The walk asks, at each
// position, what the grammar would ask; each step must consume something and
// stay inside the text, and the tank must be as before when the dictionary is
// gone. A failure or a leak aborts.
#include <cstring>

#include "fuzz/fuzz_css_common.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"

namespace {

void Check(bool ok, const char* what) { CSSFuzz_Check(ok, "css lexer", what); }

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!CSSFuzz_Start() || size < 1 || size > 16384) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int32_t length = int32_t(size - 1);

    const TTankUsage before = CSSFuzz_Usage();
    {
        TCSSParser parser;
        memset(&parser, 0, sizeof parser);
        Check(TCSSDict_Initialize(&parser.fDict, &parser, tova_false), "dictionary");
        parser.fLeniency = data[0] & 0x3F;
        parser.fCharset = CSSFuzz_CharSet(data[0]);
        parser.fCurSpecificity = uint32_t(data[0] & 3) << 24;
        parser.fTextStart = parser.fCursor = text;
        parser.fRest = length;
        Walk(&parser, text + length);
        if (parser.fIdentBuf) tova_std_memory_free(parser.fIdentBuf);
        TCSSDict_Finalize(&parser.fDict);
    }
    CSSFuzz_CheckUsage(before);
    return 0;
}
