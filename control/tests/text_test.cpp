// Text and path functions of the control: double-byte aware paths, tokens and numbers.
#include "common/mbtext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace mbtext {
namespace {

// "ソ" is 0x83 0x5C: its trail byte has the value of a backslash.
const std::string kSo = "\x83\x5C";

// One table row: fn applied to in must give out. The name becomes part of the gtest test name, so
// it must be unique and hold only letters, digits and underscores. GoogleTest finds PrintTo by
// argument lookup and shows that name when a row fails.
struct PathRow {
    const char* name;
    std::string (*fn)(std::string_view);
    std::string in;
    std::string out;
    friend void PrintTo(const PathRow& row, std::ostream* os) { *os << row.name; }
};

// The Str functions work on a std::string, while PathRow::fn takes a view, so this adapter and the
// next one copy the view into a local string first.
std::string TrimSeparator(std::string_view p)
{
    std::string s(p);
    return StrTrimSeparator(s);
}

std::string AddBackslash(std::string_view p)
{
    std::string s(p);
    return StrAddBackslash(s);
}

class PathTable : public testing::TestWithParam<PathRow> {};

TEST_P(PathTable, Gives)
{
    EXPECT_EQ(GetParam().fn(GetParam().in), GetParam().out);
}

// The trail byte rows tell a character-wise search from a byte-wise one. In "a\" + kSo + ".dll"
// the last 0x5C is at index 3, but it belongs to kSo; the separator is at index 1, so the title is
// both bytes of kSo. A plain search for the last backslash would give an empty title.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathTable,
    testing::Values(PathRow{"folder_bare_drive_root", GetFolderPartBare, "C:\\kernel.dll", "C:"},
                    PathRow{"folder_bare_folder", GetFolderPartBare, "D:\\Kernels\\sk3atx.dll", "D:\\Kernels"},
                    PathRow{"folder_bare_no_separator", GetFolderPartBare, "kernel.dll", "kernel.dll"},
                    PathRow{"folder_bare_colon", GetFolderPartBare, "C:file", "C:"},
                    PathRow{"folder_bare_trail_byte", GetFolderPartBare, kSo + "\\file", kSo},
                    PathRow{"title_bare_name", GetFileTitle, "nexasim_0101.dll", "nexasim_0101"},
                    PathRow{"title_dot_in_folder", GetFileTitle, "D:\\a.b\\kernel", "kernel"},
                    PathRow{"title_path", GetFileTitle, "D:\\Kernels\\sk3atx.dll", "sk3atx"},
                    PathRow{"title_slash", GetFileTitle, "dir/sub/k.so", "k"},
                    PathRow{"title_trail_byte", GetFileTitle, "a\\" + kSo + ".dll", kSo},
                    PathRow{"extension_in_folder_only", GetExtension, "dir.old\\file", ""},
                    PathRow{"file_name", GetFileName, "dir\\archive.tar.gz", "archive.tar.gz"},
                    PathRow{"remove_extension", RemoveExtension, "a.b\\c.txt", "a.b\\c"},
                    PathRow{"trim_keeps_drive_root", TrimSeparator, "C:\\", "C:\\"},
                    PathRow{"trim_keeps_root", TrimSeparator, "\\", "\\"},
                    PathRow{"trim_folder", TrimSeparator, "C:\\a\\", "C:\\a"},
                    PathRow{"trim_slash_even_at_root", TrimSeparator, "C:/", "C:"},
                    PathRow{"trim_not_a_trail_byte", TrimSeparator, "a" + kSo, "a" + kSo},
                    PathRow{"add_backslash", AddBackslash, "dir", "dir\\"},
                    PathRow{"add_backslash_not_after_colon", AddBackslash, "C:", "C:"},
                    PathRow{"add_backslash_after_trail_byte", AddBackslash, kSo, kSo + "\\"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Paths, JoinAndMake)
{
    // One separator stands at the joint although both sides bring one, and the forward slashes of
    // the second part become backslashes.
    EXPECT_EQ(JoinPath("C:\\a\\", "/b/c.txt"), "C:\\a\\b\\c.txt");
    EXPECT_EQ(JoinPaths({"C:\\a\\", "/b/", "c", nullptr}), "C:\\a\\b\\c");
    EXPECT_EQ(JoinPaths({"C:\\a\\", "/b/", "c", nullptr}, JoinEnd::Separator), "C:\\a\\b\\c\\");
    // A null part ends the list and is not skipped: skipping it would give "x" here.
    EXPECT_EQ(JoinPaths({nullptr, "x"}), "");
    EXPECT_EQ(JoinSlashPaths({"a\\", kSo.c_str(), "b"}), "a/" + kSo + "/b") << "a trail byte is not a backslash";
    // The dot is added only when the extension lacks one, and an empty extension adds none, so all
    // three forms are checked.
    EXPECT_EQ(MakePath("C:\\a", "x", "txt"), "C:\\a\\x.txt");
    EXPECT_EQ(MakePath("C:\\a", "x", ".txt"), "C:\\a\\x.txt");
    EXPECT_EQ(MakeSlashPath("a", "x", ""), "a/x");
    CSK3PathString path("C:\\k");
    // Append changes the object as well as returning the path: the ReplaceChar check below depends
    // on the appended name.
    EXPECT_EQ(path.Append("/n.dll"), "C:\\k\\n.dll");
    EXPECT_EQ(path.ReplaceChar('\\', '/'), "C:/k/n.dll");
}

TEST(ByteStrings, PositionsFollowTheLeadByteParity)
{
    // The bytes are 83 5C 5C. Indexes 1 and 2 hold the same value, but the first 5C is paired with
    // the lead byte and the second is a real backslash.
    const std::string s = kSo + "\\";
    EXPECT_TRUE(MbsIsTrailByte(s.c_str(), 1));
    EXPECT_FALSE(MbsIsTrailByte(s.c_str(), 2));
    EXPECT_FALSE(MbsIsTrailByte(s.c_str(), 0));
    EXPECT_TRUE(MbsIsLeadByteAt(s.c_str(), 0));
    EXPECT_FALSE(MbsIsLeadByteAt("a\x83", 1)) << "a lead byte in the last position stands alone";
    EXPECT_EQ(MbsLastChar(s.c_str()), static_cast<MbChar>('\\'));
    EXPECT_EQ(MbsFirstChar(s.c_str()), 0x835Cu);
    // A double-byte character is returned as lead byte times 256 plus trail byte, so 83 5C gives
    // 0x835C.
    EXPECT_EQ(MbsLastChar((kSo + kSo).c_str()), 0x835Cu);
    // Blanks here are the ideographic space (81 40), the plain space and 0x1A. The trims edit the
    // string in place, so the right trim starts from what the left trim kept.
    std::string blanks = "\x81\x40x \x1A";
    EXPECT_EQ(StrTrimLeft(blanks), "x \x1A");
    EXPECT_EQ(StrTrimRight(blanks), "x");
}

TEST(ByteStrings, InPlaceEdits)
{
    // The Mbs functions below write into their argument, so each case needs its own array and not
    // a string literal.
    char title[] = "abc.txt";
    EXPECT_STREQ(MbsGetFileTitle(title), "abc");
    char folder[] = "abc.txt";
    // Without a separator the result is empty, unlike GetFolderPartBare, which gives the whole
    // name back.
    EXPECT_STREQ(MbsGetFolderPart(folder), "");
    // A lone quote is both the first and the last character, and must not be removed twice.
    char quote[] = "\"";
    EXPECT_STREQ(MbsUnquote(quote), "");
    char quoted[] = "\"ab\"";
    EXPECT_STREQ(MbsUnquote(quoted), "ab");

    char so[] = "\x83\x5C";
    EXPECT_EQ(MbsSetCharAt(so, 0, 'A'), 1);
    EXPECT_STREQ(so, "A ") << "the cut trail byte becomes a space";
    char two[] = "a\x83\x5C";
    EXPECT_EQ(MbsSetCharAt(two, 2, 'B'), 1);
    EXPECT_STREQ(two, "a B") << "the cut lead byte becomes a space";
    // The string is three bytes long, so a two-byte character at index 2 would overwrite the
    // terminator.
    EXPECT_EQ(MbsSetCharAt(two, 2, 0x835C), 0) << "a write past the end";

    char del[] = "x\x83\x5Cy";
    EXPECT_EQ(MbsDeleteCharAt(del, 1), 0x835Cu);
    EXPECT_STREQ(del, "xy");
    char eol[] = "line\r\n\x1A";
    EXPECT_EQ(MbsTrimEndOfLine(eol), 3);
    EXPECT_STREQ(eol, "line");

    char small[4] = "abc";
    EXPECT_EQ(MbsAppendChar(small, sizeof small, 'd'), 0u) << "no room: nothing written";
    EXPECT_FALSE(PathAddBackslash(small, sizeof small));
    EXPECT_STREQ(small, "abc");
}

TEST(ByteStrings, TokensAndPieces)
{
    char field[32];
    const char* csv = "a b , c";
    const char* rest = MbsNextCsvField(field, sizeof field, csv);
    EXPECT_STREQ(field, "a b");
    // The comma is at index 4, so the rest starts at 5, on the blank before "c". Blanks around a
    // field are dropped, those inside it are kept.
    EXPECT_EQ(rest, csv + 5);
    const char* lead = ",x";
    EXPECT_EQ(MbsNextCsvField(field, sizeof field, lead), lead + 1);
    EXPECT_STREQ(field, "");

    char cut[32];
    // The bytes are a, b, 83, 5C, c, d: index 3 is a trail byte, and the cuts below that start
    // there must not return half a character.
    const std::string s = "ab" + kSo + "cd";
    EXPECT_EQ(MbsRightN(cut, sizeof cut, s.c_str(), 3), s.c_str() + 4) << "a cut on a trail byte moves on";
    EXPECT_STREQ(cut, "cd");
    EXPECT_EQ(MbsMid(cut, sizeof cut, s.c_str(), 3, 3), nullptr);
    EXPECT_STREQ(cut, "cd");
    // The halved character becomes a space, "cd" follows, and one more space fills the count of 4.
    MbsMidPadded(cut, sizeof cut, s.c_str(), 3, 4);
    EXPECT_STREQ(cut, " cd ");
    char padded[6];
    // Five characters and the terminator fill the array. With PTRDIFF_MAX, adding the start
    // position 1 to the count would overflow, so the count has to be limited first.
    for (const ptrdiff_t n : {ptrdiff_t{5}, ptrdiff_t{1} << 40, PTRDIFF_MAX}) {
        EXPECT_EQ(MbsMidPadded(padded, sizeof padded, "abc", 1, n), nullptr) << n;
        EXPECT_STREQ(padded, "bc   ") << "a count past the destination fills it, n = " << n;
    }
    EXPECT_EQ(MbsCopyN(cut, sizeof cut, s.c_str(), 3), s.c_str() + 2) << "a character is never split";
    EXPECT_STREQ(cut, "ab");
    char tiny[3];
    MbsCopyN(tiny, sizeof tiny, "abcdef", 5);
    EXPECT_STREQ(tiny, "ab") << "cut to the destination";

    const std::string spaced = kSo + "\x81\x40x";  // "ソ", the ideographic space, "x"
    EXPECT_EQ(MbsFindInSet(spaced.c_str()), spaced.c_str() + 2) << "the first blank, past a trail byte";
    EXPECT_EQ(MbsFindInSet("abc"), nullptr);

    // The token is removed together with the blanks after it, but the blank before it stays.
    std::string text = "one two  ";
    EXPECT_EQ(StrLastToken(text), "two");
    EXPECT_EQ(text, "one ");
    std::string list = "a,b";
    EXPECT_EQ(StrNextCsvField(list), "a");
    EXPECT_EQ(list, "b");
}

TEST(Numbers, ParseAndFormat)
{
    uint32_t u = 7;
    EXPECT_TRUE(ParseUnsignedWrap("1,024", u));
    EXPECT_EQ(u, 1024u);
    EXPECT_TRUE(ParseUnsignedWrap("4294967296", u));
    EXPECT_EQ(u, 0u) << "modulo 2^32";
    EXPECT_TRUE(ParseUnsignedWrap(",,", u));
    EXPECT_EQ(u, 0u);
    // The value is set to 7 again to show that empty input leaves it untouched, whereas ",," above
    // succeeds and writes 0.
    u = 7;
    EXPECT_FALSE(ParseUnsignedWrap("", u));
    EXPECT_EQ(u, 7u);
    EXPECT_FALSE(ParseUnsignedWrap("12a", u));
    EXPECT_EQ(u, 12u) << "keeps what was built";

    int32_t s = 3;
    EXPECT_TRUE(ParseSignedMasked("-5", s));
    EXPECT_EQ(s, -5);
    EXPECT_FALSE(ParseSignedMasked("+5", s));
    EXPECT_EQ(s, -5);
    EXPECT_TRUE(ParseSignedMasked("4294967295", s));
    EXPECT_EQ(s, 0x7FFFFFFF) << "the top bit is cleared";

    double d = 9;
    EXPECT_TRUE(ParseDecimal("-1.25", d));
    EXPECT_DOUBLE_EQ(d, -1.25);
    // The comma is skipped as a digit but still uses up a decimal place: 2 counts tenths, the
    // comma takes the hundredths and 5 counts thousandths, giving 1.205.
    EXPECT_TRUE(ParseDecimal("1.2,5", d));
    EXPECT_DOUBLE_EQ(d, 1.205);
    EXPECT_FALSE(ParseDecimal("1.x", d));
    EXPECT_FALSE(ParseDecimal("", d));
    // After the refusals the value is 0.0 and not the earlier 1.205, so a caller cannot rely on
    // its old number after false.
    EXPECT_EQ(d, 0.0);

    EXPECT_EQ(IntToStringWidth(42, 5), "   42");
    EXPECT_EQ(IntToStringZero(42, 5), "00042");
    // The sign counts towards the width: 97 spaces and the three characters of "-42" make 100.
    EXPECT_EQ(IntToStringWidth(-42, 100), std::string(97, ' ') + "-42") << "wider than any fixed buffer";
    EXPECT_EQ(IntToStringZero(42, 100), std::string(98, '0') + "42");
    EXPECT_EQ(FindLastChar("abcb", 'b'), 3);
    EXPECT_EQ(FindLastChar("abc", 'z'), -1);
    EXPECT_EQ(FindLast("abab", "ab"), 2);
    EXPECT_TRUE(EndsWithNoCase("Kernel.DLL", ".dll"));
    EXPECT_TRUE(StartsWithNoCase("HTTP://x", "http:"));
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_EQ(LoadResString(100), "SK3ATX");
}

}  // namespace
}  // namespace mbtext
