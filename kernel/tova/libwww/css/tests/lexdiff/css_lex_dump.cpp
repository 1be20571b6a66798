// Test host of the style-sheet lexer: reads a style sheet and prints the
// tokens the lexer finds in it, one per line, for the comparison with an
// outside tokenizer (lexdiff.py).
//
//   css_lex_dump FILE.css
//
// The lexer has no token stream, so the host walks the text the way the
// grammar would ask: white space, strings, URLs, hashes, at-keywords, numbers
// with their units, names and functions, and any other byte as a delimiter.
#include <cstdio>
#include <cstring>
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_css_lex.h"

namespace {

// Loads one style sheet into memory and prints a line per token, with the parser cursor as the one
// state the steps share. The main function sets up the tank, the fixed strings and the dictionary
// before it points the parser at the text, and Dump then loops over the first byte at the cursor
// to choose which lexer call to try. The calls move the cursor themselves, so a branch that gets
// nothing back has to know whether it moved. Names, numbers and unescaped texts go to small print
// helpers.
void Print(const char* kind, const char* text, int32_t length)
{
    std::printf("%s ", kind);
    std::fwrite(text, 1, size_t(length), stdout);
    std::printf("\n");
}

// Texts are printed unescaped, as the value makers would store them.
void PrintUnescaped(TCSSParser* p, const char* kind, const TCSSToken& t)
{
    char* text = nullptr;
    int32_t length = 0;
    if (CSSLex_Unescape(t.fText, t.fLength, p->fCharset, &text, &length) < 0) {
        std::printf("%s (no memory)\n", kind);
        return;
    }
    Print(kind, text, length);
    if (text != t.fText) tova_std_memory_free(text);
}

// Percentages and plain numbers are sorted out by kind first, because a plain number also carries
// the px unit and would otherwise print as a dimension. A true px value prints fInteger, since the
// lexer zeroes its thousandths: "12px" gives "DIMENSION px 12", while "1.5em" gives "DIMENSION em
// 1500".
void PrintNumber(const TCSSNumber& n)
{
    static constexpr const char* kUnits[] = {"em", "ex", "px", "in", "cm", "mm", "pt", "pc",
                                             "deg", "rad", "grad", "ms", "s", "hz", "khz"};
    if (n.fKind == TOVA_CSS_KIND_PERCENT)
        std::printf("PERCENT %d\n", n.fThousandths);
    else if (n.fKind == TOVA_CSS_KIND_INTEGER || n.fKind == TOVA_CSS_KIND_REAL)
        std::printf("NUMBER %s %d\n", n.fKind == TOVA_CSS_KIND_INTEGER ? "int" : "real", n.fThousandths);
    else if (n.fUnit == TOVA_CSS_UNIT_PX)
        std::printf("DIMENSION px %d\n", n.fInteger);
    else
        std::printf("DIMENSION %s %d\n", kUnits[n.fUnit], n.fThousandths);
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool StartsNumber(const TCSSParser* p)
{
    // Reading past the end yields 0, which is no digit, so "+" or "." as the last byte falls
    // through to the delimiter branch.
    auto at = [&](int32_t i) { return i < p->fRest ? uint8_t(p->fCursor[i]) : uint8_t(0); };
    int32_t i = (at(0) == '+' || at(0) == '-') ? 1 : 0;
    return IsDigit(at(i)) || (at(i) == '.' && IsDigit(at(i + 1)));
}

void Dump(TCSSParser* p)
{
    bool space = false;
    while (TCSSParser_ParseChar(p, TOVA_CSS_SCAN_MORE, nullptr, 0, 0)) {
        const uint8_t c = uint8_t(p->fCursor[0]);
        if (tova_ctype_table[c] & TOVA_CTYPE_SPACE) {
            TCSSParser_Advance(p, 1);
            space = true;
            continue;
        }
        // White space is held back until the next token, so a run of any length prints one WS; the
        // check after the loop covers a run at the end.
        if (space) std::printf("WS\n");
        space = false;
        TCSSToken t{};
        const char* start = p->fCursor;
        const int32_t rest = p->fRest;
        if (c == '"' || c == '\'') {
            if (TCSSParser_LexTokenString(p, &t))
                PrintUnescaped(p, "STRING", t);
            else
                std::printf("ERROR string\n");
        } else if ((c == 'u' || c == 'U') && TCSSParser_LexTokenURL(p, &t)) {
            PrintUnescaped(p, "URL", t);
        } else if (p->fCursor != start) {
            // The URL lexer leaves the cursor alone when "url(" is missing, so a moved cursor
            // means that an opened URL was broken.
            std::printf("ERROR url\n");
        } else if (c == '#') {
            if (TCSSParser_LexTokenHash(p, &t))
                PrintUnescaped(p, "HASH", t);
            else
                std::printf("DELIM #\n");
        } else if (c == '@') {
            TCSSParser_Advance(p, 1);
            if (TCSSParser_LexTokenIdent(p, &t))
                Print("ATKEYWORD", t.fText, t.fLength);
            else
                std::printf("DELIM @\n");
        } else if (StartsNumber(p)) {
            TCSSNumber n{};
            if (!TCSSParser_LexDimension(p, &n)) {
                // A failed dimension has already consumed its number. Going back and reading the
                // number alone leaves the letters for the next round: "1foo" prints NUMBER int
                // 1000, then IDENT foo.
                p->fCursor = start;
                p->fRest = rest;
                TCSSParser_LexNumber(p, &n);
            }
            PrintNumber(n);
        } else if (TCSSParser_LexTokenIdent(p, &t)) {
            if (TCSSParser_LexChar(p, '('))
                Print("FUNCTION", t.fText, t.fLength);
            else
                Print("IDENT", t.fText, t.fLength);
        } else {
            const int32_t n = TCSSParser_CharLength(p);
            Print("DELIM", p->fCursor, n);
            TCSSParser_Advance(p, n);
        }
    }
    if (space) std::printf("WS\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: css_lex_dump FILE.css\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "css_lex_dump: cannot read %s\n", argv[1]);
        return 2;
    }
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);

    ScopedTovaTank tank;
    if (!tank.Started()) return 3;
    FixedString_Initialize();
    TCSSParser parser;
    // Zeroed fields matter to the lexer: a null fIdentBuf means no scratch block yet, and a null
    // fClass denies no unit.
    std::memset(&parser, 0, sizeof parser);
    if (!TCSSDict_Initialize(&parser.fDict, &parser, tova_false)) return 3;
    parser.fCharset = TOVA_CHARSET_US_ASCII;
    parser.fTextStart = parser.fCursor = text.data();
    parser.fRest = int32_t(text.size());
    Dump(&parser);
    if (parser.fIdentBuf) tova_std_memory_free(parser.fIdentBuf);
    TCSSDict_Finalize(&parser.fDict);
    return 0;
}
