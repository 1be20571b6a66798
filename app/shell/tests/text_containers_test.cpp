// The main program's text and path functions, numbers, theme bitmaps, arrays and the 24-bit picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <string>

#include "app/shell/containers.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"
#include "platform/ui/archive.h"
#include "platform/ui/resources.h"
#include "shell_fixture.h"

namespace {

using namespace mbtext;
using namespace sk3;

// "ソ" is 0x83 0x5C: its trail byte has the value of a backslash.
const std::string kSo = "\x83\x5C";

std::string AddBackslash(std::string p) { return StrAddBackslash(p); }
std::string Trim(std::string p) { return StrTrim(p); }

// The expected values fix the backslash rule at drive boundaries: "C:\file.txt" keeps the root's
// backslash in its folder, while "C:file" gives the bare "C:", and AddBackslash leaves "C:" alone
// because "C:\" would name the root and not the drive's current folder.
TEST(MainProgramText, PathsAndTrimmingWalkCharacters)
{
    const struct Row {
        const char* name;
        std::string got;
        std::string expected;
    } rows[] = {
        {"folder after a trail byte", GetFolderPart("dir" + kSo + "\\file.txt"), "dir" + kSo},
        {"folder", GetFolderPart("dir\\file.txt"), "dir"},
        {"folder of a drive root", GetFolderPart("C:\\file.txt"), "C:\\"},
        {"folder of a drive", GetFolderPart("C:file"), "C:"},
        {"folder of the root", GetFolderPart("\\file"), "\\"},
        {"no folder", GetFolderPart("file"), ""},
        {"drive gets no backslash", AddBackslash("C:"), "C:"},
        {"folder gets a backslash", AddBackslash("dir"), "dir\\"},
        {"after a trail byte too", AddBackslash("dir" + kSo), "dir" + kSo + "\\"},
        {"a root keeps its backslash", StrRemoveBackslash("C:\\"), "C:\\"},
        {"a slash root stays", StrRemoveBackslash("/"), "/"},
        {"a folder loses it", StrRemoveBackslash("C:\\dir\\"), "C:\\dir"},
        {"or its slash", StrRemoveBackslash("C:\\dir/"), "C:\\dir"},
        {"a trail byte is no backslash", StrRemoveBackslash("dir" + kSo), "dir" + kSo},
        {"no extension in a folder's name", GetExtension("dir.old\\file"), ""},
        {"the whole file name", GetFileName("dir\\archive.tar.gz"), "archive.tar.gz"},
        {"ideographic space and end of file", Trim("\x81\x40" "abc\x1A"), "abc"},
        {"a lead byte at the very end is a character of its own", Trim("\tabc\x83"), "abc\x83"},
        {"join", JoinPath("C:\\a\\", "/b/c.txt"), "C:\\a\\b\\c.txt"},
        {"make", MakePath("C:\\a", "x", "txt"), "C:\\a\\x.txt"},
        {"make with a dot", MakePath("C:\\a", "x", ".txt"), "C:\\a\\x.txt"},
        {"make without a folder", MakePath("", "x", ""), "x"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got, row.expected) << row.name;
}

// The run holds 2^20 / 2 = 524288 characters. Rescanning from the start at each one would read
// about 2.7 * 10^11 bytes. No time is asserted, so such a walk would show as a test that hardly
// ends and not as a failed comparison.
TEST(MainProgramText, AMegabyteOfLeadClassBytesIsWalkedOnce)
{
    // 0x88 0x88 is one character; a run of such bytes must not be rescanned
    // from its start at every character.
    const std::string even(size_t{1} << 20, '\x88');
    const std::string odd = even + '\x88';  // the run's last byte takes the "\" that follows
    const struct Row {
        const char* name;
        std::string got;
        std::string expected;
    } rows[] = {
        {"folder of an even run", GetFolderPart(even + "\\name.txt"), even},
        {"no folder when the run eats the backslash", GetFolderPart(odd + "\\name.txt"), ""},
        {"file name after an even run", GetFileName(even + "\\name.txt"), "name.txt"},
        {"join", JoinPath(even, "x/y"), even + "\\x\\y"},
        {"trim", Trim("\x81\x40" + even + " \x1A"), even},
    };
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabyte strings; the row's name
    // and the size of the result are reported instead.
    for (const Row& row : rows)
        EXPECT_TRUE(row.got == row.expected) << row.name << ": " << row.got.size() << " bytes";
    std::string tokens = even + "\t" + even;
    EXPECT_TRUE(StrNextToken(tokens, "\t") == even);
    // StrNextToken cuts the token off the front of its argument but leaves the tab that ended it:
    // 2^21 + 1 bytes less the 2^20 of the token leave 2^20 + 1.
    EXPECT_EQ(tokens.size(), even.size() + 1);
}

TEST(MainProgramText, PrefixesIgnoreTheCaseOfLettersOnly)
{
    // "ア" is 0x83 0x41 and "ッ" is 0x83 0x61: a trail byte is no letter.
    EXPECT_FALSE(StartsWithNoCase("\x83\x41.url", "\x83\x61"));
    // Letters fold in the single-byte part while the double-byte character after the colon has to
    // match byte for byte.
    EXPECT_TRUE(StartsWithNoCase("FILE:\x83\x41", "file:\x83\x41"));
    EXPECT_TRUE(StartsWithNoCase("\x83\x41URL", "\x83\x41url")) << "letters after a double-byte character";
    // The text is shorter than the prefix, so it fails although every character it has agrees.
    EXPECT_FALSE(StartsWithNoCase("fil", "file"));
}

TEST(MainProgramText, Numbers)
{
    struct Unsigned {
        const char* text;
        bool ok;
        uint32_t value;
    } unsignedRows[] = {{"1,024", true, 1024}, {"4294967295", true, 4294967295u}, {"4294967296", false, 0},
                        {"12a", false, 0},     {"", false, 0},                    {",,", false, 0},
                        {"\x82\x4F", false, 0}};
    for (const auto& row : unsignedRows) {
        SCOPED_TRACE(row.text);
        // Starting from 77 shows that a failed parse also writes its output: the failing rows
        // expect 0, which an untouched variable would not give.
        uint32_t out = 77;
        EXPECT_EQ(ParseUnsigned(row.text, out), row.ok);
        EXPECT_EQ(out, row.value);
    }
    // The limits lie unevenly around zero: -2147483648 is still in range, while 2147483648 is one
    // more than INT32_MAX. A sign with no digit after it is no number.
    struct Signed {
        const char* text;
        bool ok;
        int32_t value;
    } signedRows[] = {{"-2147483648", true, INT32_MIN}, {"2147483648", false, 0}, {"+12", true, 12}, {"-", false, 0}};
    for (const auto& row : signedRows) {
        SCOPED_TRACE(row.text);
        int32_t out = 77;
        EXPECT_EQ(ParseSigned(row.text, out), row.ok);
        EXPECT_EQ(out, row.value);
    }
    // The control's variant wraps instead of failing.
    uint32_t wrapped = 7;
    EXPECT_TRUE(ParseUnsignedWrap("4294967296", wrapped));
    // 4294967296 is 2^32, which leaves 0 in 32 bits; the 7 set before shows that this 0 was really
    // written.
    EXPECT_EQ(wrapped, 0u);
    // The tick counter may pass zero between the two readings: 256 ticks up to the wrap and 256
    // after it make 512, which unsigned subtraction gives without a special case.
    EXPECT_EQ(ElapsedTicks(0xFFFFFF00u, 256), 512u);
}

TEST(Containers, ThemeBitmapsAndRectArray)
{
    EXPECT_EQ(GetThemeBitmapId(9), 293u);
    EXPECT_EQ(GetThemeBitmapId(-1), 293u);
    EXPECT_EQ(GetThemePreviewBitmapId(7, true), 514u);
    EXPECT_EQ(GetThemePreviewBitmapId(1, false), 354u);
    CSK3RectArray ranges;
    // Setting index 9 of an empty array makes ten elements. The nine skipped ones must read as
    // zero rectangles, which the check of ranges[0] samples.
    ranges.SetAtGrow(9, 1, 2, 3, 4);
    ASSERT_EQ(ranges.GetSize(), 10);
    EXPECT_EQ(ranges[0], (CRect{0, 0, 0, 0}));
    EXPECT_EQ(ranges[9], (CRect{1, 2, 3, 4}));
}

TEST(Containers, FilterStringsKeepADoubleByteCharacterWhole)
{
    // "ポ" is 0x83 0x7C: its trail byte has the value of "|".
    static const plat::ui::StringResource kTable[] = {{61000, "Pictures\xE3\x83\x9D|*.bmp||", nullptr}};
    plat::ui::StringResourcesAdd(kTable);
    char buffer[64];
    LoadFilterString(61000, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), "Pictures\x83\x7C");
    // The name takes 8 + 2 = 10 bytes and its separator, now a zero, is byte 10, so the pattern
    // starts at 11. It is five bytes long, which puts its own terminator at 16.
    EXPECT_EQ(std::string(buffer + 11), "*.bmp");
    EXPECT_EQ(buffer[16], '\0');
    // Five bytes hold four characters and the terminator: a longer string is cut and still ends in
    // a zero.
    char small[5];
    LoadStringToBuffer(61000, small, sizeof small);
    EXPECT_EQ(std::string(small), "Pict");
}

// A 4 x 4 surface and what it shows as text, one letter a pixel: "." black,
// else the letter the colour was given.
struct Screen {
    // The surface has to stay declared before dc: members are initialised in order, and dc takes
    // both its pointer and its bounds from surface.
    std::unique_ptr<plat::gfx::Surface> surface = plat::gfx::Surface::Create(4, 4, 32);
    plat::gfx::DrawContext dc{surface.get(), {0, 0}, surface->bounds()};
    // Rows come from the top down, each closed by "/". A colour missing from letters also shows as
    // ".", so a test has to list every colour it wants to tell from black.
    std::string Rows(const std::vector<std::pair<plat::gfx::Rgb, char>>& letters) const
    {
        std::string out;
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                char c = '.';
                for (const auto& [rgb, letter] : letters)
                    if (surface->pixel(x, y) == rgb)
                        c = letter;
                out += c;
            }
            out += '/';
        }
        return out;
    }
};

// Each shown pixel takes its colour from its place in the whole destination, not in the visible
// part. With {-2, -2, 2, 2}, x = 0 lies 2 of 4 pixels in, so it falls in source column 1, and the
// corner shows white. For the same reason a clip cuts the doubled picture without rescaling it,
// and a destination with its edges swapped draws nothing instead of a mirror image.
TEST(Drawing, APictureStretchesOntoWhatShowsOfItsDestination)
{
    // Red, green / blue, white.
    CSK3DibSection dib;
    ASSERT_TRUE(dib.CreateDib(2, 2));
    dib.SetPixel(0, 0, 0xFF0000);
    dib.SetPixel(1, 0, 0x00FF00);
    dib.SetPixel(0, 1, 0x0000FF);
    dib.SetPixel(1, 1, 0xFFFFFF);
    const std::vector<std::pair<plat::gfx::Rgb, char>> letters = {
        {0xFF0000, 'r'}, {0x00FF00, 'g'}, {0x0000FF, 'b'}, {0xFFFFFF, 'w'}};
    const struct Row {
        const char* name;
        CRect to;
        std::optional<CRect> clip;
        const char* shown;
    } rows[] = {
        {"doubled", {0, 0, 4, 4}, std::nullopt, "rrgg/rrgg/bbww/bbww/"},
        {"inside a clip", {0, 0, 4, 4}, CRect{1, 1, 3, 3}, "..../.rg./.bw./..../"},
        {"zero wide", {0, 0, 0, 4}, std::nullopt, "..../..../..../..../"},
        {"turned over", {4, 0, 0, 4}, std::nullopt, "..../..../..../..../"},
        {"half off the top left", {-2, -2, 2, 2}, std::nullopt, "ww../ww../..../..../"},
        // A billion pixels each way: only the few that show are walked.
        {"huge, centred", {-(1 << 30), -(1 << 30), 1 << 30, 1 << 30}, std::nullopt, "wwww/wwww/wwww/wwww/"},
        // Its width does not fit 32 bits.
        {"the whole range across", {INT32_MIN, 0, INT32_MAX, 4}, std::nullopt, "gggg/gggg/wwww/wwww/"},
    };
    for (const Row& row : rows) {
        // A new screen for each row keeps pixels of an earlier picture from passing as this row's
        // result.
        Screen screen;
        screen.dc.setClip(row.clip);
        dib.DrawDib(screen.dc, row.to, {0, 0, 2, 2});
        EXPECT_EQ(screen.Rows(letters), row.shown) << row.name;
    }
    // The first source has no width and the second no height, each with a destination of full
    // size, so only the source can be what stops the drawing.
    for (const CRect from : {CRect{1, 0, 1, 2}, CRect{0, 1, 2, 1}}) {
        Screen screen;
        dib.DrawDib(screen.dc, {0, 0, 4, 4}, from);
        EXPECT_EQ(screen.Rows(letters), "..../..../..../..../") << "an empty source draws nothing";
    }
}

// In the last row the top band's lower edge would be 1 + INT32_MAX, which does not fit int32_t; a
// wrapped sum would lose the band. The band keeps to columns 1 and 2 but is not held to the
// rectangle's bottom, so row 3 is painted as well.
TEST(Drawing, FrameBandsOfAHugeThicknessStayInTheirPlaces)
{
    const std::vector<std::pair<plat::gfx::Rgb, char>> red = {{0xFF0000, 'r'}};
    const struct Row {
        const char* name;
        CRect r;
        int32_t thickness;
        const char* shown;
    } rows[] = {
        {"one pixel", {0, 0, 4, 4}, 1, "rrrr/r..r/r..r/rrrr/"},
        {"zero", {0, 0, 4, 4}, 0, "..../..../..../..../"},
        // The top band runs from the top on down; the others are empty.
        {"thicker than the range", {1, 1, 3, 3}, INT32_MAX, "..../.rr./.rr./.rr./"},
    };
    for (const Row& row : rows) {
        Screen screen;
        // The colour argument has red in its low byte, while the surface's pixels have it in the
        // high one: 0x0000FF here is read back as 0xFF0000.
        DrawFrameRect(screen.dc, row.r.left, row.r.top, row.r.right, row.r.bottom, row.thickness, 0x0000FF);
        EXPECT_EQ(screen.Rows(red), row.shown) << row.name;
    }
}

class DibSectionTest : public shelltest::ShellTest {};

TEST_F(DibSectionTest, A24BitPictureSavesAsABitmapFileThatOthersRead)
{
    CSK3DibSection dib;
    ASSERT_TRUE(dib.CreateDib(101, 7));
    // 101 pixels of 3 bytes make 303, padded to 304 because the rows of a bitmap are a multiple of
    // four bytes long. The odd width is what makes the padding show.
    EXPECT_EQ(dib.BytesPerRow(), 304);
    // Two different colours in opposite corners reveal a picture saved upside down or mirrored,
    // and one with red and blue exchanged.
    dib.SetPixel(0, 0, 0xFF0000);      // top-left red
    dib.SetPixel(100, 6, 0x0000FF);    // bottom-right blue
    const std::string path = SystemPath("pic.bmp");
    ASSERT_TRUE(dib.SaveBMP(path));
    const std::string bytes = plat::ReadWholeFile(path).value_or("");
    // 14 bytes of file header, 40 of info header and 304 * 7 = 2128 of pixels make 2182.
    ASSERT_EQ(bytes.size(), 54u + 304u * 7u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The global copy has no file header, so it is 14 bytes shorter than the file.
    EXPECT_EQ(dib.CopyToGlobal().size(), 40u + 304u * 7u);

    // Another reader sees the same picture the same way up.
    // The system interpreter, where the Debian package put the imaging library.
    const std::string command = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + native_ +
                                "/pic.bmp'); assert im.size == (101, 7); assert im.getpixel((0, 0)) == (255, 0, 0);"
                                " assert im.getpixel((100, 6)) == (0, 0, 255)\"";
    // A failed assert ends the interpreter with a non-zero status, so 0 means that the size and
    // both corners were right. The command opens the file by its native path, not by the one
    // SaveBMP was given.
    EXPECT_EQ(std::system(command.c_str()), 0);

    // A double-byte name whose trail byte is a backslash's value is one name.
    ASSERT_TRUE(dib.SaveBMP(JoinPath(SystemPath(""), kSo + ".bmp")));
    // Looking the file up under its native Unicode name shows that the name was converted whole
    // and not split into a folder and ".bmp".
    EXPECT_EQ(std::filesystem::file_size(native_ + "/\u30BD.bmp"), 54u + 304u * 7u);
    EXPECT_FALSE(dib.SaveBMP(JoinPath(SystemPath(""), "missing/pic.bmp"))) << "no folder";

    // A failed CreateDib also drops the picture made before. That is why the next save fails,
    // although the same path worked above.
    EXPECT_FALSE(dib.CreateDib(0, 10));
    EXPECT_FALSE(dib.SaveBMP(path)) << "nothing made";
}

class RectArrayFileTest : public shelltest::ShellTest {};

TEST_F(RectArrayFileTest, HitRangesGoToAnArchiveAsACountAndSixteenBytesEach)
{
    const std::string path = SystemPath("ranges.bin");
    // The archive is declared after the file and so is destroyed before it, also when an exception
    // leaves the lambda. An ASSERT in here ends only the lambda, not the test that called it.
    const auto store = [&](const std::function<void(plat::ui::Archive&)>& write) {
        plat::File file;
        ASSERT_TRUE(file.open(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways));
        plat::ui::Archive ar(file, plat::ui::Archive::Mode::Store);
        write(ar);
        ar.Close();
    };
    const auto load = [&](CSK3RectArray& into) {
        plat::File file;
        ASSERT_TRUE(file.open(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting));
        plat::ui::Archive ar(file, plat::ui::Archive::Mode::Load);
        into.Serialize(ar);
    };
    CSK3RectArray ranges;
    // Index 1 of an empty array leaves element 0 as zeros, which are the 16 zero bytes in the
    // expected file. The extreme and negative values check all 32 bits and the sign of each field.
    ranges.SetAtGrow(1, INT32_MIN, -2, 3, INT32_MAX);
    store([&](plat::ui::Archive& ar) { ranges.Serialize(ar); });
    // The count 2 is a 16-bit word with its low byte first, and each rectangle is four such 32-bit
    // values: 2 + 16 + 16 = 34 bytes. The lengths are passed explicitly because a literal with
    // zero bytes would otherwise end at the first one.
    const std::string expected = std::string("\x02\x00", 2) + std::string(16, '\0') +
                                 std::string("\x00\x00\x00\x80\xFE\xFF\xFF\xFF\x03\x00\x00\x00\xFF\xFF\xFF\x7F", 16);
    EXPECT_EQ(plat::ReadWholeFile(path).value_or(""), expected);
    CSK3RectArray back;
    // Five elements beforehand, more than the file's two, so that a load which only overwrote or
    // appended would leave the wrong size.
    back.SetAtGrow(4, 9, 9, 9, 9);
    load(back);
    ASSERT_EQ(back.GetSize(), 2) << "what the array held before is gone";
    EXPECT_EQ(back[1], (CRect{INT32_MIN, -2, 3, INT32_MAX}));

    // A count in its long form that the file cannot hold ends at the file's end.
    store([](plat::ui::Archive& ar) {
        ar.WriteCount(4000000000u);
        // One whole rectangle follows a count that promises 64 billion bytes, so reading runs out
        // at the second element.
        ar << int32_t{1} << int32_t{2} << int32_t{3} << int32_t{4};
    });
    CSK3RectArray damaged;
    // The exception has to pass through load to get here; unwinding destroys the archive and the
    // file on the way.
    EXPECT_THROW(load(damaged), plat::ui::ArchiveException);
}

}  // namespace
