// The printer's documents: call order, pages, placement and the pictures' pixels read back.
#include "platform/gfx/print.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

using namespace plat::gfx;
using plat::Rect;

// The process id in the name keeps test programs that run at the same time from writing to each
// other's file. Each test passes its own `name`, so tests within one process do not collide
// either.
std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name + std::to_string(::getpid()) + ".pdf";
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The body of object `n` as the cross-reference table places it.
std::string ObjectAt(const std::string& pdf, int n)
{
    // The offset stands on the line after the last "startxref", and the 10 added steps over that
    // word and its newline. Searching from the end finds the trailer even if a packed picture
    // happens to hold the same bytes.
    const size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
    EXPECT_EQ(pdf.compare(xref, 5, "xref\n"), 0);
    // Two newlines are passed, the one after "xref" and the one after the line that gives the
    // range of objects, so `table` is the entry of object 0.
    const size_t table = pdf.find('\n', pdf.find('\n', xref) + 1) + 1;
    // Entries are 20 bytes wide and begin with a ten-digit offset, so the entry of object 3 starts
    // 60 bytes into the table.
    const size_t offset = std::stoul(pdf.substr(table + 20 * static_cast<size_t>(n), 10));
    const std::string head = std::to_string(n) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(offset, head.size(), head), 0) << "object " << n;
    return pdf.substr(offset, pdf.find("endobj", offset) - offset);
}

// Takes the text of a stream object, as ObjectAt returns it, and unpacks the `/Length` bytes that
// follow "stream" and its newline.
std::vector<uint8_t> Inflate(const std::string& object)
{
    const size_t length = std::stoul(object.substr(object.find("/Length ") + 8));
    const size_t start = object.find("stream\n") + 7;
    // 65536 bytes is the most a picture may unpack to here; more would make uncompress return an
    // error and fail the test.
    std::vector<uint8_t> out(1 << 16);
    uLongf size = out.size();
    EXPECT_EQ(uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(object.data() + start), length), Z_OK);
    out.resize(size);
    return out;
}

TEST(PrintTarget, RefusesCallsOutOfOrder)
{
    PrintTarget printer(TempPath("order"));
    auto picture = Surface::Create(2, 2, 32);
    EXPECT_FALSE(printer.StartPage());
    EXPECT_FALSE(printer.EndPage());
    EXPECT_FALSE(printer.EndDoc());
    ASSERT_TRUE(printer.StartDoc());
    EXPECT_FALSE(printer.StartDoc());
    EXPECT_FALSE(printer.DrawPicture(*picture, {0, 0, 10, 10}));
    ASSERT_TRUE(printer.StartPage());
    EXPECT_FALSE(printer.StartPage());
    // Left and right are both 10, so the place is 10 dots high but has no width.
    EXPECT_FALSE(printer.DrawPicture(*picture, {10, 10, 10, 20})) << "an empty place";
    std::string error;
    // The refusal must leave the document open, because the EndPage and the second EndDoc below
    // still have to succeed on it.
    EXPECT_FALSE(printer.EndDoc(&error)) << "a page is still open";
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(printer.EndPage());
    EXPECT_TRUE(printer.EndDoc(&error)) << "a blank page is a page: " << error;
    std::remove(printer.path().c_str());
}

TEST(PrintTarget, DocumentWithoutPagesWritesNothing)
{
    const std::string path = TempPath("empty");
    PrintTarget printer(path);
    ASSERT_TRUE(printer.StartDoc());
    std::string error;
    EXPECT_FALSE(printer.EndDoc(&error));
    EXPECT_EQ(error, "the document has no page");
    // access returns 0 for a file that exists, so this checks that neither StartDoc nor the
    // refused EndDoc created one.
    EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

TEST(PrintTarget, WritesEachPageWithItsPicturesInPlace)
{
    const std::string path = TempPath("pages");
    auto picture = Surface::Create(3, 2, 32);
    // 0x123456 has three different bytes, so a swap of any two channels shows up. The pixels go
    // row by row: i = 4 lands at x 1, y 1.
    const Rgb colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
    for (int i = 0; i < 6; ++i)
        picture->setPixel(i % 3, i / 3, colours[i]);
    PrintTarget printer(path);
    ASSERT_TRUE(printer.StartDoc());
    ASSERT_TRUE(printer.StartPage());
    ASSERT_TRUE(printer.DrawPicture(*picture, {150, 200, 450, 400}));
    ASSERT_TRUE(printer.EndPage());
    ASSERT_TRUE(printer.StartPage());
    ASSERT_TRUE(printer.DrawPicture(*picture, {0, 0, 30, 20}));
    ASSERT_TRUE(printer.EndPage());
    EXPECT_EQ(printer.pageCount(), 2u);
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_EQ(printer.pageCount(), 0u);

    const std::string pdf = ReadAll(path);
    ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.4\n"), 0);
    ASSERT_GT(pdf.size(), 6u);
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n") << "the file ends with its trailer";
    EXPECT_NE(ObjectAt(pdf, 1).find("/Type /Catalog /Pages 2 0 R"), std::string::npos);
    // The first page takes objects 3, 4 and 5 for the page, its contents and its picture, so the
    // second page begins at 6 and has its contents in 7.
    EXPECT_NE(ObjectAt(pdf, 2).find("/Kids [3 0 R 6 0 R ] /Count 2"), std::string::npos);
    const std::string page = ObjectAt(pdf, 3);
    // A dot is 0.24 point, 72 points to the inch over 300 dots, so the paper's 3508 dots make
    // 841.92 points.
    EXPECT_NE(page.find("/MediaBox [0 0 595.2 841.92]"), std::string::npos);
    EXPECT_NE(page.find("/Im0 5 0 R"), std::string::npos);
    EXPECT_NE(page.find("/Contents 4 0 R"), std::string::npos);
    // 300 by 200 dots, its bottom edge 3508 - 400 dots above the paper's.
    EXPECT_NE(ObjectAt(pdf, 4).find("q 300 0 0 200 150 3108 cm /Im0 Do Q"), std::string::npos);
    // PDF counts y upwards from the bottom edge, so a picture whose bottom is at dot 20 starts at
    // 3508 - 20 = 3488.
    EXPECT_NE(ObjectAt(pdf, 7).find("q 30 0 0 20 0 3488 cm /Im0 Do Q"), std::string::npos);
    const std::string image = ObjectAt(pdf, 5);
    EXPECT_NE(image.find("/Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8"), std::string::npos);
    const std::vector<uint8_t> rgb = Inflate(image);
    // 3 by 2 pixels of 3 bytes, with no padding between rows. The loop below indexes up to 17, so
    // a shorter result must stop the test here.
    ASSERT_EQ(rgb.size(), 18u);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2], colours[i]);
    }
    std::remove(path.c_str());
}

TEST(PrintTarget, UnwritableFileIsReported)
{
    PrintTarget printer("/nonexistent-folder/print.pdf");
    auto picture = Surface::Create(1, 1, 32);
    // The calls up to EndPage succeed even though the folder does not exist; the bad path is
    // reported only by EndDoc.
    ASSERT_TRUE(printer.StartDoc() && printer.StartPage() && printer.DrawPicture(*picture, {0, 0, 1, 1}) &&
                printer.EndPage());
    std::string error;
    EXPECT_FALSE(printer.EndDoc(&error));
    EXPECT_EQ(error, "cannot open /nonexistent-folder/print.pdf");
}

}  // namespace
