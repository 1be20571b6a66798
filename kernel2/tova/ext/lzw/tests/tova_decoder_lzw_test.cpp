// The LZW decompressor: codes, table growth, sub-blocks and resuming.
#include "tova/ext/lzw/tova_decoder_lzw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tova2;

namespace {

// Packs codes least significant bit first, each at the width the decoder
// will be reading, into sub-blocks of at most `most` bytes and a terminator.
struct Codes {
    std::vector<std::pair<uint32_t, int>> codes;
    std::vector<uint8_t> Blocks(size_t most = 255) const
    {
        std::vector<uint8_t> bytes;
        uint32_t buffer = 0;
        int count = 0;
        for (auto [code, width] : codes) {
            buffer |= code << count;
            count += width;
            while (count >= 8) {
                bytes.push_back(static_cast<uint8_t>(buffer));
                buffer >>= 8;
                count -= 8;
            }
        }
        if (count)
            bytes.push_back(static_cast<uint8_t>(buffer));
        std::vector<uint8_t> out;
        for (size_t i = 0; i < bytes.size(); i += most) {
            const size_t n = std::min(most, bytes.size() - i);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + n));
        }
        out.push_back(0);
        return out;
    }
};

// Decodes everything; the pixels as digits, then "|" and the last answer.
std::string DecodeAll(const std::vector<uint8_t>& data, int32_t root, size_t step, bool allAtEnd = true)
{
    TLZWDecoder state;
    if (!LZWDecoder_Initialize(&state, root))
        return "init";
    std::string out;
    uint8_t stack[TOVA_LZW_CODES];
    const uint8_t* pos = data.data();
    size_t have = std::min(step, data.size());
    for (;;) {
        int32_t count = -1;
        const bool all = allAtEnd && have == data.size();
        const int32_t r = LZWDecoder_Decode(&state, &pos, data.data() + have, stack, &count, all);
        EXPECT_LE(pos, data.data() + have);
        if (r == TOVA_LZW_PIXELS) {
            EXPECT_GT(count, 0);
            for (int32_t i = count - 1; i >= 0; --i)
                out += static_cast<char>('0' + stack[i] % 10);
            continue;
        }
        if (r == TOVA_LZW_MOREDATA && have < data.size()) {
            have = std::min(have + step, data.size());
            continue;
        }
        return out + "|" + std::to_string(r);
    }
}

TEST(LZWTest, CodesDecodeInEveryPieceSize)
{
    // Root 2: clear 4, end 5, codes of 3 bits until entry 7 is made.
    Codes kwk{{{4, 3}, {1, 3}, {6, 3}, {6, 3}, {2, 4}, {5, 4}}};
    struct Case {
        const char* name;
        Codes codes;
        std::string want;
    } cases[] = {
        {"string of the next free code", kwk, "111112|1"},
        {"clear inside", {{{4, 3}, {3, 3}, {2, 3}, {4, 3}, {1, 3}, {5, 3}}}, "321|1"},
        // Right after a clear any code is taken as known, the next free one too.
        {"next free code after a clear", {{{4, 3}, {6, 3}, {5, 3}}}, "6|1"},
        {"code beyond the table", {{{4, 3}, {1, 3}, {7, 3}}}, "1|-1"},
        {"no end code: the padding bits read as codes", {{{4, 3}, {1, 3}, {2, 3}}}, "1200|-1"},
    };
    for (const Case& c : cases)
        for (size_t step : {size_t{1}, size_t{2}, size_t{100}})
            for (size_t most : {size_t{1}, size_t{255}})
                EXPECT_EQ(DecodeAll(c.codes.Blocks(most), 2, step), c.want) << c.name << " step " << step;
}

TEST(LZWTest, WidthsGrowToTwelveBitsAndTheTableStopsAt4096)
{
    // Root 8: 256 literals after a clear make entries 258 ... ; the width
    // grows when entry 511, 1023 and 2047 are made; after 4095 no entry.
    Codes c;
    c.codes.push_back({256, 9});
    int32_t next = 258, width = 9;
    std::string want;
    for (int32_t i = 0; i < 4000; ++i) {
        c.codes.push_back({static_cast<uint32_t>(i % 10), width});
        want += static_cast<char>('0' + i % 10);
        if (i > 0 && next < 4096) {
            if (next == (1 << width) - 1 && width < 12)
                ++width;
            ++next;
        }
    }
    c.codes.push_back({257, width});
    EXPECT_EQ(width, 12);
    EXPECT_EQ(DecodeAll(c.Blocks(), 8, 1 << 20), want + "|1");
    EXPECT_EQ(DecodeAll(c.Blocks(), 8, 7), want + "|1");
}

TEST(LZWTest, SubBlocksAreTakenWholeUntilAllDataHasArrived)
{
    const std::vector<uint8_t> data = Codes{{{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}}.Blocks();
    // A cut sub-block waits while more may come, and is used as far as it
    // goes once everything is there.
    EXPECT_EQ(DecodeAll(std::vector<uint8_t>(data.begin(), data.end() - 2), 2, 100, false), "|-2");
    EXPECT_EQ(DecodeAll(std::vector<uint8_t>(data.begin(), data.end() - 2), 2, 100, true), "1|-1");
    EXPECT_EQ(DecodeAll(std::vector<uint8_t>(data.begin(), data.begin() + 0), 2, 100, true), "|-1");
    TLZWDecoder state;
    EXPECT_FALSE(LZWDecoder_Initialize(&state, 12));
    EXPECT_TRUE(LZWDecoder_Initialize(&state, 11));
}

}  // namespace
