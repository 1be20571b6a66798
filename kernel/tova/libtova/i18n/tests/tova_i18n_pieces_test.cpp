// Text converted in pieces: however a text is cut, the pieces make what the
// text whole makes, damaged escapes and cut units included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

constexpr char kESC = '\x1B';

// The text the pieces make, the content ending after the last.
std::string ReadPieces(const std::vector<std::string>& pieces, int32_t target, int32_t source)
{
    TCharSetPieces reader;
    CharSetPieces_Initialize(&reader, target, source);
    std::string made;
    const char* text = nullptr;
    for (const std::string& piece : pieces) {
        const int32_t n = CharSetPieces_Take(&reader, piece.data(), int32_t(piece.size()), &text);
        // The pointer is set by the reader and not freed here; each output is appended at once,
        // before the next call can replace it. A negative result is reported but kept out of the
        // append, where it would turn into a huge size.
        EXPECT_GE(n, 0);
        if (n > 0) made.append(text, size_t(n));
    }
    const int32_t n = CharSetPieces_End(&reader, &text);
    EXPECT_GE(n, 0);
    if (n > 0) made.append(text, size_t(n));
    CharSetPieces_Finalize(&reader);
    return made;
}

std::string ReadWhole(const std::string& in, int32_t target, int32_t source)
{
    // The whole text goes through the same reader as one piece, so comparing pieces with it shows
    // that cuts do not matter, not that the text is right. The test against the converter covers
    // that.
    return ReadPieces({in}, target, source);
}

struct PiecesCase {
    const char* name;
    std::string in;
    // The cases name the source before the target, while the reading functions take the target
    // first. Both are plain integers, so swapping them compiles.
    int32_t source;
    int32_t target;
};

// The conversion from a C string ends at the first zero byte. That suits the ISO-2022-JP texts,
// which have none here, but the UTF-16 case has to give its length of 8 itself.
std::string Jis(const char* s) { return std::string(s); }

const std::vector<PiecesCase>& Cases()
{
    static const std::vector<PiecesCase> cases = {
        {"run", Jis("a\x1B$B0!0\"\x1B(Bz"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"run_to_euc", Jis("a\x1B$B0!0\"\x1B(Bz"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_EUC_JP},
        {"empty_designation", Jis("a\x1B$B\x1B(Bb"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"designation_repeated", Jis("\x1B$B0!\x1B$B0\"\x1B(B"), TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_SHIFT_JIS},
        {"ascii_first", Jis("\x1B(Bx\x1B(B"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"escape_never_ended", Jis("<title>\x1B$B0!\x1B$"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"title_of_an_endless_escape",
         Jis("<title>\x1B$B$\"\x1B(Bx\x1B") + std::string(600, '!') + "</title>", TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_SHIFT_JIS},
        {"escape_of_intermediates", Jis("x\x1B$((((B0!\x1B(B"), TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_SHIFT_JIS},
        {"lone_byte_in_run", Jis("\x1B$B0!0\x1B(Bq"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"lone_byte_at_end", Jis("\x1B$B0!0"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"run_never_ended", Jis("\x1B$B0!0\"0#"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"designation_at_end", Jis("ab\x1B$B"), TOVA_CHARSET_ISO_2022_JP, TOVA_CHARSET_SHIFT_JIS},
        {"kana_and_roman", Jis("\x1B(I12\x1B(J\\~\x1B$@0!\x1B(B"), TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_SHIFT_JIS},
        {"control_in_run", Jis("\x1B$B0\n!\x0E\x0F\x1B" "N0!"), TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_EUC_JP},
        {"run_to_utf8", Jis("a\x1B$B0!\x1B$B0\"\x1B(B\x1B(Bz\x1B$B0"), TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_UTF_8},
        {"run_copied", Jis("a\x1B$B0!\x1B$B0\"\x1B(B\x1B(Bz\x1B$B0"), TOVA_CHARSET_ISO_2022_JP,
         TOVA_CHARSET_ISO_2022_JP},
        {"utf8_to_jis", std::string("a\xE4\xBA\x9C\xE5\x94\x96z\xEF\xBD\xB1" "b\xE4"), TOVA_CHARSET_UTF_8,
         TOVA_CHARSET_ISO_2022_JP},
        {"sjis_to_jis", std::string("a\x88\x9F\x88\xA0z\xB1" "b\x88"), TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP},
        {"utf8_damaged", std::string("\xC4\xB0s\xF0\x9F\x98h\xFD\x83\x83\x83\x83" "AB\x83\xED\xA0\x80\xC0\x80z"),
         TOVA_CHARSET_UTF_8, TOVA_CHARSET_SHIFT_JIS},
        {"shift_jis_cut", std::string("a\x88\xA0\x82\xA0z\x88"), TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_EUC_JP},
        {"euc_cut", std::string("a\xB0\xA1\x8E\xB1\x8F\xB0\xA1z\xB0"), TOVA_CHARSET_EUC_JP,
         TOVA_CHARSET_SHIFT_JIS},
        {"utf16_pair", std::string("a\0=\xD8\0\xDE" "b\0", 8), TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_UTF_8},
    };
    return cases;
}

class CharSetPiecesTest : public TovaTankTest {};

// Every cut into two pieces, and a piece a byte, read as the whole.
TEST_F(CharSetPiecesTest, EveryCutReadsAsTheWhole)
{
    for (const PiecesCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string whole = ReadWhole(c.in, c.target, c.source);
        // The cut runs from 0 to the full length, so an empty first piece and an empty last one
        // are tried too, and so is each place inside an escape or a character.
        for (size_t cut = 0; cut <= c.in.size(); ++cut)
            EXPECT_EQ(ReadPieces({c.in.substr(0, cut), c.in.substr(cut)}, c.target, c.source), whole) << "cut " << cut;
        std::vector<std::string> bytes;
        for (char b : c.in)
            bytes.emplace_back(1, b);
        EXPECT_EQ(ReadPieces(bytes, c.target, c.source), whole);
    }
}

// A text that ends back in ASCII is read in pieces as the converter reads it whole.
TEST_F(CharSetPiecesTest, EndedTextReadsAsTheConverter)
{
    for (const PiecesCase& c : Cases()) {
        // Only ISO-2022-JP cases that end with the escape back to ASCII are compared. The
        // converter leaves an open run untaken to wait for its rest, whereas the end of the pieces
        // closes it, so the two would differ there.
        if (c.source != TOVA_CHARSET_ISO_2022_JP || c.in.size() < 3 || c.in.compare(c.in.size() - 3, 3, "\x1B(B") != 0)
            continue;
        SCOPED_TRACE(c.name);
        TTextSlice span{c.in.data(), int32_t(c.in.size())};
        std::string out(size_t(CharSet_ConvertSS(nullptr, &span, c.target, c.source)), '\0');
        // The first call only measures and may change the span's length, so the span is rebuilt.
        // The string is then cut to what was written, as the measure can be larger.
        span = TTextSlice{c.in.data(), int32_t(c.in.size())};
        out.resize(size_t(CharSet_ConvertSS(out.data(), &span, c.target, c.source)));
        EXPECT_EQ(ReadWhole(c.in, c.target, c.source), out);
    }
}

// What the content's end does: a cut unit is dropped, a run is ended, and an
// empty run before the end is marked as an empty one elsewhere is.
TEST_F(CharSetPiecesTest, EndOfContent)
{
    // The mark is the ideographic space of Shift_JIS. It appears for ab followed by an opening
    // escape with nothing after it, while the lone last byte of 30 21 30 simply disappears and
    // leaves 88 9F.
    const std::string mark = "\x81\x40";
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"escape_never_ended", Jis("<title>\x1B$B0!\x1B$"), std::string("<title>\x88\x9F")},
        {"escape_cut_in_ascii", Jis("ab\x1B$"), "ab"},
        {"lone_byte_at_end", Jis("\x1B$B0!0"), "\x88\x9F"},
        {"run_never_ended", Jis("\x1B$B0!0\""), "\x88\x9F\x88\xA0"},
        {"designation_at_end", Jis("ab\x1B$B"), "ab" + mark},
        {"roman_at_end", Jis("\x1B(Jab"), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadWhole(c.in, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP), c.out) << c.name;
}

// A run far longer than any piece is read once: its characters come out with
// the piece they arrive in, not when the run ends.
TEST_F(CharSetPiecesTest, LongRunComesOutAsItArrives)
{
    TCharSetPieces reader;
    CharSetPieces_Initialize(&reader, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_ISO_2022_JP);
    const char* text = nullptr;
    ASSERT_EQ(CharSetPieces_Take(&reader, "\x1B$B", 3, &text), 0);
    for (int i = 0; i < 1000; ++i) {
        // The bytes 30 21 30 hold one whole kanji, 88 9F, and half of the next, which the reader
        // keeps. The single 21 then completes it, so each call gives exactly 2 bytes and nothing
        // builds up over the thousand rounds.
        ASSERT_EQ(CharSetPieces_Take(&reader, "0!0", 3, &text), 2);
        EXPECT_EQ(std::string(text, 2), "\x88\x9F");
        ASSERT_EQ(CharSetPieces_Take(&reader, "!", 1, &text), 2);
    }
    // Every half was completed, so the end has nothing to deliver.
    EXPECT_EQ(CharSetPieces_End(&reader, &text), 0);
    CharSetPieces_Finalize(&reader);
}

}  // namespace
