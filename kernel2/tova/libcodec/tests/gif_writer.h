// Makes GIF files for the tests: literal LZW codes (a clear code before the
// table would widen the codes), optional interlacing, extensions as asked.
#pragma once

#include <cstdint>
#include <vector>

// Builds a complete GIF as a byte vector from colour tables and frames of palette indices. MakeGif
// writes the header, the loop blocks and then each frame; a frame's indices are put in stored
// order, turned into fixed-width codes by LiteralCodes through BitWriter, and cut into sub-blocks.
// Colours are 0xRRGGBB words. The index values are not checked, so they have to fit the table in
// use.
struct GifFrame {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // row by row as shown
    bool interlaced = false;
    int32_t disposal = 0;
    int32_t delay = 0;
    // Any index from 0 up marks that colour as transparent and also causes a control block to be
    // written; -1 means none.
    int32_t transparent = -1;
    bool control = false;  // write a graphic control block
    // If this is empty the frame uses the global table, which then also sets its code size.
    std::vector<uint32_t> local;
};

class BitWriter {
public:
    void Put(uint32_t code, int32_t width)
    {
        // Codes are packed from the lowest bit up: 4 and then 1 at three bits each give 4 | 1 << 3
        // = 12. The code is not masked, so it must fit its width or it would spill into the next
        // one.
        fBuffer |= code << fCount;
        fCount += width;
        while (fCount >= 8) {
            fBytes.push_back(static_cast<uint8_t>(fBuffer));
            fBuffer >>= 8;
            fCount -= 8;
        }
    }
    std::vector<uint8_t> Finish()
    {
        // The last partial byte goes out with zeros in its unused high bits.
        if (fCount > 0)
            fBytes.push_back(static_cast<uint8_t>(fBuffer));
        return fBytes;
    }

private:
    uint32_t fBuffer = 0;
    int32_t fCount = 0;
    std::vector<uint8_t> fBytes;
};

inline void PutU16(std::vector<uint8_t>& v, int32_t x)
{
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

// Data sub-blocks of at most `most` bytes and the terminator.
inline void PutSubBlocks(std::vector<uint8_t>& v, const std::vector<uint8_t>& data, size_t most = 255)
{
    // The length is stored in one byte, so most must lie between 1 and 255; with 0 the loop would
    // not advance. Empty data gives only the terminator.
    for (size_t i = 0; i < data.size(); i += most) {
        const size_t n = data.size() - i < most ? data.size() - i : most;
        v.push_back(static_cast<uint8_t>(n));
        v.insert(v.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
    }
    v.push_back(0);
}

inline std::vector<uint8_t> LiteralCodes(const std::vector<uint8_t>& pixels, int32_t root)
{
    const uint32_t clear = 1u << root;
    // A reader adds a table entry for each code after the first one since a clear, and needs wider
    // codes once the table fills. Clearing every clear - 2 pixels stays below that: for root 2 the
    // clear code is 4, and two literals follow each one. A root of 1 would make this zero, which
    // is why MakeGif never passes less than 2.
    const size_t perClear = clear - 2;
    BitWriter w;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i % perClear == 0)
            w.Put(clear, root + 1);
        w.Put(pixels[i], root + 1);
    }
    // The code after the clear code ends the image data.
    w.Put(clear + 1, root + 1);
    return w.Finish();
}

inline void PutTable(std::vector<uint8_t>& v, const std::vector<uint32_t>& table)
{
    // Entries are written as given, without padding, while the header can only state powers of
    // two. Tables therefore need 2, 4, 8 and so on up to 256 colours.
    for (uint32_t c : table) {
        v.push_back(static_cast<uint8_t>(c >> 16));
        v.push_back(static_cast<uint8_t>(c >> 8));
        v.push_back(static_cast<uint8_t>(c));
    }
}

inline int32_t TableBits(size_t size)
{
    // This finds the smallest power of two that holds the size, starting at two entries: 1 and 2
    // give 1, 3 and 4 give 2, and 5 gives 3.
    int32_t bits = 1;
    while ((size_t{1} << bits) < size)
        ++bits;
    return bits;
}

// `loops` below 0 writes no loop block; `loopBlocks` writes it that often;
// the image data goes in sub-blocks of `blockBytes`.
inline std::vector<uint8_t> MakeGif(int32_t W, int32_t H, const std::vector<uint32_t>& global,
                                    const std::vector<GifFrame>& frames, int32_t loops = -1, int32_t loopBlocks = 1,
                                    size_t blockBytes = 7)
{
    std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a'};
    PutU16(v, W);
    PutU16(v, H);
    // The top bit announces a global table and the low three bits hold its bit count less one, so
    // four colours give 0x81.
    v.push_back(global.empty() ? 0 : static_cast<uint8_t>(0x80 | (TableBits(global.size()) - 1)));
    v.push_back(0);
    v.push_back(0);
    PutTable(v, global);
    for (int32_t k = 0; loops >= 0 && k < loopBlocks; ++k) {
        const uint8_t app[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1};
        v.insert(v.end(), std::begin(app), std::end(app));
        // Repeated loop blocks carry a count 7 higher than the first, so a test can tell which of
        // them a reader obeyed.
        PutU16(v, k == 0 ? loops : loops + 7);
        v.push_back(0);
    }
    for (const GifFrame& f : frames) {
        if (f.control || f.transparent >= 0 || f.delay || f.disposal) {
            v.insert(v.end(), {0x21, 0xF9, 4});
            // The disposal starts at bit 2, and bit 0 says whether the transparent index written
            // further down is valid.
            v.push_back(static_cast<uint8_t>(f.disposal << 2 | (f.transparent >= 0 ? 1 : 0)));
            PutU16(v, f.delay);
            v.push_back(static_cast<uint8_t>(f.transparent >= 0 ? f.transparent : 0));
            v.push_back(0);
        }
        v.push_back(0x2C);
        PutU16(v, f.left);
        PutU16(v, f.top);
        PutU16(v, f.width);
        PutU16(v, f.height);
        uint8_t packed = f.interlaced ? 0x40 : 0;
        if (!f.local.empty())
            packed |= static_cast<uint8_t>(0x80 | (TableBits(f.local.size()) - 1));
        v.push_back(packed);
        PutTable(v, f.local);
        std::vector<uint8_t> order;
        if (f.interlaced) {
            // Interlaced rows are stored in four passes. For eight rows the order is 0, 4, 2, 6,
            // 1, 3, 5, 7.
            const int32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int32_t y = start[p]; y < f.height; y += step[p])
                    order.insert(order.end(), f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
        } else {
            order = f.indices;
        }
        const size_t tableSize = f.local.empty() ? global.size() : f.local.size();
        // The format's smallest code size is 2, so a table of two colours still uses 2 here
        // although its table field says one bit.
        const int32_t root = TableBits(tableSize) < 2 ? 2 : TableBits(tableSize);
        v.push_back(static_cast<uint8_t>(root));
        PutSubBlocks(v, LiteralCodes(order, root), blockBytes);
    }
    v.push_back(0x3B);
    return v;
}
