// The built-in card pictures: category icons that decode as GIF pictures of
// their stated size, the placeholder, the Cat lookup and the decoration files.
#include "sk3atx_host_test.h"

#include "package/brek/brek_clipaimages.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A GIF reader of the test's own: the first image's colour indexes.
struct Gif {
    int32_t width = 0;
    int32_t height = 0;
    // Taken from the low bit of the flags byte in a graphic control extension. Which colour index
    // is the transparent one is not kept.
    bool transparent = false;
    std::vector<uint8_t> pixels;
};

// Walks the blocks in file order, joins the first image's data and unpacks its LZW codes. It
// succeeds only when the end code arrives with exactly width times height pixels. It expects an
// image without a colour table of its own.
bool ReadGif(const uint8_t* data, int32_t size, Gif* out)
{
    const std::vector<uint8_t> bytes(data, data + size);
    if (size < 13 || std::memcmp(data, "GIF89a", 6) != 0 || bytes.back() != 0x3B)
        return false;
    out->width = data[6] | data[7] << 8;
    out->height = data[8] | data[9] << 8;
    // The signature and screen descriptor take 13 bytes. A colour table of three-byte entries
    // follows if the top flag bit is set: low bits of 1 mean 3 << 2 = 12 bytes, so blocks start at
    // 25.
    size_t at = 13 + ((data[10] & 0x80) ? 3u << ((data[10] & 7) + 1) : 0);
    while (at < bytes.size() && bytes[at] == 0x21) {  // extensions
        if (bytes[at + 1] == 0xF9)
            out->transparent = bytes[at + 3] & 1;
        // Past the introducer and label, an extension is a chain of length-prefixed blocks closed
        // by a zero length, so unknown kinds can be skipped too.
        at += 2;
        while (at < bytes.size() && bytes[at])
            at += bytes[at] + 1u;
        ++at;
    }
    if (at + 10 >= bytes.size() || bytes[at] != 0x2C)
        return false;
    at += 10;
    const int32_t minSize = bytes[at++];
    std::vector<uint8_t> lzw;
    while (at < bytes.size() && bytes[at]) {
        // The pieces are joined first because a code may begin in one block and end in the next.
        lzw.insert(lzw.end(), bytes.begin() + static_cast<long>(at) + 1,
                   bytes.begin() + static_cast<long>(at) + 1 + bytes[at]);
        at += bytes[at] + 1u;
    }
    // With minSize 2, colours are codes 0 to 3, clear is 4, end is 5, and codes start 3 bits wide.
    const int32_t clear = 1 << minSize, end = clear + 1;
    std::vector<std::vector<uint8_t>> table;
    int32_t width = minSize + 1;
    size_t bit = 0;
    std::vector<uint8_t> previous;
    auto reset = [&] {
        // Clear and end get empty slots, so the table's size is always the next code to be
        // assigned.
        table.assign(static_cast<size_t>(end + 1), {});
        for (int32_t i = 0; i < clear; ++i)
            table[static_cast<size_t>(i)] = {static_cast<uint8_t>(i)};
        width = minSize + 1;
        previous.clear();
    };
    reset();
    while (bit + static_cast<size_t>(width) <= lzw.size() * 8) {
        int32_t code = 0;
        // Codes are packed from the lowest bit up. At width 3 the bytes 0x44 0x01 read as 4, 0, 5:
        // clear, one pixel of colour 0, end.
        for (int32_t i = 0; i < width; ++i, ++bit)
            code |= (lzw[bit / 8] >> (bit % 8) & 1) << i;
        if (code == clear) {
            reset();
            continue;
        }
        if (code == end)
            return static_cast<int32_t>(out->pixels.size()) == out->width * out->height;
        std::vector<uint8_t> entry;
        if (code < static_cast<int32_t>(table.size())) {
            entry = table[static_cast<size_t>(code)];
        } else if (code == static_cast<int32_t>(table.size()) && !previous.empty()) {
            // The code is the one about to be added, so its string must be the previous one plus
            // that string's own first colour: after {1} it means {1, 1}.
            entry = previous;
            entry.push_back(previous[0]);
        } else {
            return false;
        }
        // The first code after a clear has no predecessor and adds nothing.
        if (!previous.empty()) {
            std::vector<uint8_t> added = previous;
            added.push_back(entry[0]);
            table.push_back(added);
            // From minSize 2 the table starts at 6 entries. The third code brings it to 8, so the
            // fourth is read with 4 bits. Twelve bits is the format's widest code.
            if (static_cast<int32_t>(table.size()) == 1 << width && width < 12)
                ++width;
        }
        out->pixels.insert(out->pixels.end(), entry.begin(), entry.end());
        previous = entry;
    }
    // The data ran out before an end code, which counts as a cut picture.
    return false;
}

class CardImagesTest : public BrowserTest {
protected:
    void TearDown() override
    {
        // This runs for tests that never build the table as well, which is why fTable starts
        // zeroed.
        ClipaImageTable_Clear(&fTable);
        BrowserTest::TearDown();
    }
    TClipaImageTable fTable{};
};

TEST_F(CardImagesTest, IconsAreNamedGifPicturesOfThirtyPixels)
{
    ASSERT_EQ(ClipaImageTable_Build(&fTable), 1);
    const char* name = nullptr;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(ClipaImageTable_GetName(&fTable, 0, &name), 0) << "entry 0 is empty";
    EXPECT_EQ(ClipaImageTable_GetData(&fTable, 253, &data, &size), 0);
    EXPECT_EQ(ClipaImageTable_GetData(&fTable, -1, &data, &size), 0);
    std::vector<uint8_t> first;
    // 1 comes first because its pixels are the reference the other icons are compared with. 252
    // still answers while 253 above does not.
    for (int32_t index : {1, 10, 170, 252}) {
        ASSERT_EQ(ClipaImageTable_GetName(&fTable, index, &name), 1) << index;
        char expected[16];
        // The number in the name is decimal, so index 10 is 0010.gif, although a Cat writes the
        // same index in hex as 000A.
        std::snprintf(expected, sizeof expected, "%04d.gif", index);
        EXPECT_STREQ(name, expected);
        ASSERT_EQ(ClipaImageTable_GetData(&fTable, index, &data, &size), 1);
        Gif gif;
        ASSERT_TRUE(ReadGif(data, size, &gif)) << index;
        EXPECT_EQ(gif.width, kClipaIcon_Size);
        EXPECT_EQ(gif.height, kClipaIcon_Size);
        EXPECT_TRUE(ClipaImage_IsDecodable(data, size));
        if (index == 1) {
            first = gif.pixels;
        } else {
            EXPECT_NE(gif.pixels, first) << "icon " << index << " differs from icon 1";
        }
    }
}

TEST_F(CardImagesTest, PlaceholderAndCategories)
{
    uint8_t placeholder[kClipaPlaceholder_Size];
    ClipaPlaceholder_Get(placeholder);
    Gif gif;
    ASSERT_TRUE(ReadGif(placeholder, kClipaPlaceholder_Size, &gif));
    EXPECT_EQ(gif.width, 10);
    EXPECT_EQ(gif.height, 10);
    EXPECT_TRUE(gif.transparent);
    // 10 by 10 pixels, each of colour index 0.
    EXPECT_EQ(gif.pixels, std::vector<uint8_t>(100, 0)) << "all transparent";

    struct Row {
        const char* cat;
        int32_t index;
    };
    // A Cat is exactly four hex digits in either case. The lookup does not stop at the last icon:
    // 00FF gives 255. Since 0 is a real answer for 0000, a bad digit or length gives -1.
    for (const Row& row : {Row{"000A", 10}, Row{"000a", 10}, Row{"00FF", 255}, Row{"0000", 0}, Row{"00g0", -1},
                           Row{"001", -1}, Row{"00010", -1}})
        EXPECT_EQ(ClipaCat_Index(row.cat, static_cast<int32_t>(std::strlen(row.cat))), row.index) << row.cat;
    EXPECT_FALSE(ClipaImage_IsDecodable("GIF", 3));
    EXPECT_FALSE(ClipaImage_IsDecodable("GIF89a\x01", 7));
}

// A card's own icon is shown only when it decodes to its end: a picture
// cut short after its header would be an empty box on the card face.
TEST_F(CardImagesTest, CutIconsAreNotDecodable)
{
    ASSERT_EQ(ClipaImageTable_Build(&fTable), 1);
    const uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(ClipaImageTable_GetData(&fTable, 10, &data, &size), 1);
    // Every rendering asks again: the question keeps nothing of the picture.
    TTankUsage before{};
    // Taken after the table is built, so the table's own memory is in both counts and only the
    // decoding can make them differ.
    tova_std_memory_debug_usage(&before);
    ASSERT_TRUE(ClipaImage_IsDecodable(data, size));
    // The cut at size - 2 loses just the trailer and the byte before it, so nearly whole data must
    // fail too.
    for (int32_t cut : {size / 2, size - 2, 40})
        EXPECT_FALSE(ClipaImage_IsDecodable(data, cut)) << "icon cut to " << cut << " of " << size << " bytes";
    // The first segment states a length of 16 bytes and ten of them are here.
    const uint8_t jpegHead[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0x01, 0x01, 0x00};
    EXPECT_FALSE(ClipaImage_IsDecodable(jpegHead, int32_t(sizeof jpegHead)));
    // A small animated icon of many frames decodes whole however many steps
    // its frames take.
    std::vector<uint8_t> animated = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    for (int32_t frame = 0; frame < 200; ++frame) {
        // One frame is 23 bytes: a control block with delay 10, a 1 by 1 image descriptor, and the
        // codes clear, 0, end. With 200 frames the file is 19 + 4600 + 1 = 4620 bytes.
        const uint8_t part[] = {0x21, 0xF9, 4, 0, 10, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0};
        animated.insert(animated.end(), part, part + sizeof part);
    }
    animated.push_back(0x3B);
    EXPECT_TRUE(ClipaImage_IsDecodable(animated.data(), int32_t(animated.size())));
    TTankUsage after{};
    tova_std_memory_debug_usage(&after);
    EXPECT_EQ(after.fHandles, before.fHandles);
    EXPECT_EQ(after.fFragments, before.fFragments);
    EXPECT_EQ(after.fRunBlocks, before.fRunBlocks);
}

TEST_F(CardImagesTest, DecorationFilesHaveTheirSizes)
{
    struct Row {
        int32_t kind;
        int32_t width;
        int32_t height;
        int32_t fileSize;
    };
    // Rows are three bytes a pixel, padded to a multiple of four, after 54 header bytes. Kind 3 is
    // 54 + 720 * 39 = 28134. The other kinds are two bytes longer than that sum: kind 4 gives 54 +
    // 212 * 22 = 4718 against 4720.
    for (const Row& row : {Row{0, 240, 101, 72776}, Row{1, 240, 100, 72056}, Row{2, 240, 101, 72776},
                           Row{3, 240, 39, 28134}, Row{4, 70, 22, 4720}}) {
        uint8_t* data = nullptr;
        int32_t size = 0;
        ASSERT_EQ(ClipaBitmaps_Get(row.kind, &data, &size, 7), 1) << row.kind;
        // BMP numbers are little-endian. The top byte is widened to unsigned so that its shift
        // cannot reach a sign bit.
        const auto u32 = [data](int at) {
            return static_cast<int32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                        static_cast<uint32_t>(data[at + 3]) << 24);
        };
        EXPECT_EQ(size, row.fileSize) << row.kind;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 2), "BM");
        EXPECT_EQ(u32(2), row.fileSize);
        EXPECT_EQ(u32(18), row.width);
        EXPECT_EQ(u32(22), row.height);
        // Each successful call hands over a buffer that the caller must free.
        tova_std_memory_free(data);
    }
    uint8_t* data = nullptr;
    int32_t size = 0;
    EXPECT_EQ(ClipaBitmaps_Get(5, &data, &size, 1), 0);
}

// The colour inside a picture's frame (the first pixel of its second row).
uint32_t FaceColour(int32_t kind, int32_t colour)
{
    uint8_t* data = nullptr;
    int32_t size = 0;
    // A real colour fills only the low 24 bits, so this value cannot be mistaken for one.
    if (!ClipaBitmaps_Get(kind, &data, &size, colour))
        return 0xFFFFFFFF;
    int32_t w = 0, h = 0;
    ClipaDecoration_Size(kind, &w, &h);
    // Skips the headers, one padded row and one pixel, landing inside a one-pixel frame: offset 54
    // + 720 + 3 = 777 at width 240.
    const uint8_t* p = data + 54 + (w * 3 + 3) / 4 * 4 + 3;
    // Pixels are stored blue, green, red. The value is built before the buffer is freed.
    const uint32_t rgb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    tova_std_memory_free(data);
    return rgb;
}

// Every face picture of a snip or card is in its colour set; a colour
// outside 0-9 is the default set 1; a snip's header and footer stand out
// from its body in a deeper tone of the same colour.
TEST_F(CardImagesTest, FacesAreInTheCardsColour)
{
    for (int32_t kind = kClipaDecoration_CardBody; kind <= kClipaDecoration_SnipFooter; ++kind) {
        SCOPED_TRACE(kind);
        // This also catches a kind that gives no picture, since both calls would then return the
        // same failure value.
        EXPECT_NE(FaceColour(kind, 7), FaceColour(kind, 3));
        for (const int32_t outside : {10, 12})
            EXPECT_EQ(FaceColour(kind, outside), FaceColour(kind, 1)) << outside;
        EXPECT_EQ(FaceColour(kind, -1), FaceColour(kind, 1));
    }
    for (const int32_t colour : {1, 3, 7}) {
        const uint32_t body = FaceColour(kClipaDecoration_SnipBody, colour);
        const uint32_t header = FaceColour(kClipaDecoration_SnipHeader, colour);
        EXPECT_EQ(FaceColour(kClipaDecoration_SnipFooter, colour), header) << colour;
        EXPECT_NE(header, body) << colour;
        // No channel may be brighter than the body's. As the two colours differ, at least one
        // channel is darker.
        for (const int shift : {16, 8, 0})
            EXPECT_LE(header >> shift & 0xFF, body >> shift & 0xFF) << colour;
    }
}

}  // namespace
