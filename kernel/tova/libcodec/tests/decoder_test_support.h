// Test support of the decoder tests: a tank with the image modules, a driver
// that feeds content whole or a few bytes at a time, and readers of frames.
#pragma once

#include "pixmap_test_support.h"
#include "tova/libcodec/tova_decoder.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline std::string CorpusDir() { return TOVA_TEST_CORPUS_DIR; }

inline bool ReadFile(const std::string& path, Bytes* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// One decoded frame, pixel words row by row (for 16-bit types the words are
// widened; for index frames the bytes).
struct Frame {
    int32_t type = 0, width = 0, height = 0, delay = 0;
    int32_t validRows = 0, updateTop = 0, updateRows = 0;
    uint32_t flag = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

struct Decoded {
    int32_t code = -100;    // the last progress code
    int32_t calls = 0;
    int32_t loops = 0;
    std::vector<Frame> frames;
};

class DecoderTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        WWWPixelMap_Initialize(&fPixmaps);
        WWWImage_Initialize(&fImages, &fPixmaps);
    }

    Frame ReadFrame(TWWWImage image, int32_t index)
    {
        Frame f;
        TWWWPixelMap* map = TWWWImage_LockPixelMap(image, index);
        f.type = map->fPixelMapType;
        f.width = map->fWidth;
        f.height = map->fHeight;
        f.delay = map->fDelay;
        f.validRows = map->fValidRows;
        f.updateTop = map->fUpdateTop;
        f.updateRows = map->fUpdateRows;
        f.flag = map->fPixelMapFlag;
        if ((map->fPixelMapFlag & TOVA_WWWPIXMAP_FLAG_DATAMASK) != TOVA_WWWPIXMAP_FLAG_NODATA) {
            const uint8_t* p = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
            const int32_t bpp = TWWWPixelMap_Class(map)->fBytesPerPixel;
            for (int32_t y = 0; y < f.height; ++y)
                for (int32_t x = 0; x < f.width; ++x) {
                    const uint8_t* q = p + static_cast<size_t>(y) * map->fRowBytes + static_cast<size_t>(x) * bpp;
                    uint32_t v = 0;
                    std::memcpy(&v, q, static_cast<size_t>(bpp > 4 ? 4 : bpp));
                    f.pixels.push_back(v);
                }
            TWWWPixelMap_UnlockPixel(map);
        }
        TWWWImage_UnlockPixelMap(image, index);
        return f;
    }

    // Feeds `data` growing by `step` bytes whenever the decoder waits (0: all
    // at once), moving the content to another buffer between calls. With
    // `total` -2 the total is the data length; the decoder stops at done, or
    // when the whole data is given and it still waits. `onCall` sees the
    // image after every call.
    Decoded Run(TImageDecoderClass* cls, const Bytes& data, int32_t step, int32_t outW = -1, int32_t outH = -1,
                int32_t total = -2, const std::function<void(TWWWImage, int32_t)>& onCall = nullptr,
                const std::function<void(TImageDecoder)>& setUp = nullptr)
    {
        Decoded out;
        const TWWWImage image = WWWImage_New(&fImages);
        EXPECT_TRUE(image);
        const TImageDecoder decoder = ImageDecoder_New(cls);
        EXPECT_TRUE(decoder);
        if (!image || !decoder)
            return out;
        if (setUp)
            setUp(decoder);
        const int32_t size = static_cast<int32_t>(data.size());
        const int32_t tot = total == -2 ? size : total;
        int32_t avail = step == 0 ? size : (step < size ? step : size);
        int32_t atWait = 0;
        const Bytes copies[2] = {data, data};
        for (int guard = 0; guard < 4 * size + 10000; ++guard) {
            // The content moves between calls (two copies in turn); now and
            // then it comes in a block of exactly the given length, so that a
            // read past its end is caught.
            std::unique_ptr<uint8_t[]> exact;
            const uint8_t* at = copies[out.calls & 1].data();
            if (out.calls % 64 == 0) {
                exact.reset(new uint8_t[static_cast<size_t>(avail > 0 ? avail : 1)]);
                std::memcpy(exact.get(), data.data(), static_cast<size_t>(avail));
                at = exact.get();
            }
            out.code = TImageDecoder_Progress(decoder, image, at, avail, tot, outW, outH);
            out.calls++;
            if (onCall)
                onCall(image, out.code);
            if (out.code & TOVA_POLL_DONE)
                break;
            if (out.code == TOVA_POLL_WAIT) {
                if (avail == size && ++atWait > 2)
                    break;
                avail = avail + (step == 0 ? size : step) < size ? avail + (step == 0 ? size : step) : size;
            }
        }
        if (out.code & TOVA_POLL_DONE) {
            // Later calls read nothing and keep the answer's done bit.
            const int32_t again = TImageDecoder_Progress(decoder, image, nullptr, 0, 0, outW, outH);
            EXPECT_TRUE(again & TOVA_POLL_DONE);
            fAgain = again;
        }
        TImageDecoder_Delete(decoder);
        out.loops = TWWWImage_Loops(image);
        for (int32_t i = 0; i < TWWWImage_Frames(image); ++i)
            out.frames.push_back(ReadFrame(image, i));
        TWWWImage_Delete(image);
        return out;
    }

    // A consumer that checks the update band after every call: it lies inside
    // the frame and holds every row whose pixels changed since the last look.
    // With `take` it empties the band as a painting consumer does; without,
    // the band only grows. Valid rows stay inside the frame too. Counts faults.
    std::function<void(TWWWImage, int32_t)> BandWatcher(int32_t* faults, bool take)
    {
        auto last = std::make_shared<std::vector<Frame>>();
        return [this, faults, take, last](TWWWImage image, int32_t) {
            for (int32_t i = 0; i < TWWWImage_Frames(image); ++i) {
                Frame now = ReadFrame(image, i);
                const int32_t top = now.updateTop, bottom = now.updateTop + now.updateRows;
                if (now.updateRows < 0 || (now.updateRows > 0 && (top < 0 || bottom > now.height)))
                    ++*faults;
                if (now.validRows < 0 || now.validRows > now.height)
                    ++*faults;
                if (static_cast<size_t>(i) < last->size() && (*last)[i].pixels.size() == now.pixels.size())
                    for (int32_t y = 0; y < now.height; ++y)
                        for (int32_t x = 0; x < now.width; ++x)
                            if (now.At(x, y) != (*last)[i].At(x, y) && (now.updateRows == 0 || y < top || y >= bottom)) {
                                ++*faults;
                                x = now.width;
                            }
                if (take) {
                    TWWWImage_LockPixelMap(image, i)->fUpdateRows = 0;
                    TWWWImage_UnlockPixelMap(image, i);
                }
                if (last->size() <= static_cast<size_t>(i))
                    last->resize(static_cast<size_t>(i) + 1);
                (*last)[i] = std::move(now);
            }
        };
    }

    TWWWPixelMapModule fPixmaps{};
    TWWWImageModule fImages{};
    int32_t fAgain = -100;  // what the decoder answered after it was done
};

inline void ExpectSamePixels(const Frame& a, const Frame& b, const std::string& what)
{
    ASSERT_EQ(a.width, b.width) << what;
    ASSERT_EQ(a.height, b.height) << what;
    int32_t bad = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        if (a.pixels[i] != b.pixels[i] && bad++ < 3)
            ADD_FAILURE() << what << ": pixel " << i % a.width << "," << i / a.width << " is " << std::hex
                          << a.pixels[i] << " against " << b.pixels[i];
    EXPECT_EQ(a.pixels.size(), b.pixels.size()) << what;
}
