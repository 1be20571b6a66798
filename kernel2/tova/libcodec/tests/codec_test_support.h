// Test support of the second-line codec tests: maps made from pixel values,
// pixels read back, and whole contents fed to a decoder in pieces.
#pragma once

#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/testing/tova2_testing.h"

#include <cstdint>
#include <deque>
#include <vector>

class CodecTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        tova2::WWWPixelMap_Initialize(&fOptions);
        tova2::WWWImage_Initialize(&fSettings, &fOptions);
    }
    void TearDown() override
    {
        for (tova2::TWWWPixelMap& m : fMaps)
            tova2::TWWWPixelMap_Finalize(&m);
        for (tova_handle image : fImages)
            tova2::TWWWImage_Delete(image);
        Tova2MemoryTest::TearDown();
    }

    static int32_t Bpp(int32_t type) { return tova2::WWWPixelMap_GetClass(type)->fBytesPerPixel; }

    // An allocated, decoded map of `type` holding `values` row by row (words
    // in the machine's order) and, for mask types, `mask`.
    tova2::TWWWPixelMap* Make(int32_t type, int32_t width, int32_t height, const std::vector<uint32_t>& values,
                              const std::vector<uint8_t>& mask = {})
    {
        fMaps.emplace_back();
        tova2::TWWWPixelMap* map = &fMaps.back();
        tova2::TWWWPixelMap_Initialize(map, &fOptions);
        tova2::TWWWPixelMap_SetType(map, type);
        tova2::TWWWPixelMap_SetSize(map, width, height);
        EXPECT_TRUE(tova2::TWWWPixelMap_AllocPixels(map));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                SetPixel(map, x, y, values.empty() ? 0 : values[static_cast<size_t>(y * width + x) % values.size()]);
        if (!mask.empty()) {
            void* m = nullptr;
            tova2::TWWWPixelMap_LockPixel(map, &m, nullptr);
            for (int32_t i = 0; i < width * height; ++i)
                static_cast<uint8_t*>(m)[i] = mask[static_cast<size_t>(i) % mask.size()];
            tova2::TWWWPixelMap_UnlockPixel(map);
        }
        map->fPixelMapFlag |= tova2::TOVA_WWWPIXMAP_FLAG_DECODED;
        map->fDecodedLines = height;
        return map;
    }
    // A record the fixture finalises, for a test's outputs.
    tova2::TWWWPixelMap* Out()
    {
        fMaps.emplace_back();
        return tova2::TWWWPixelMap_Initialize(&fMaps.back(), &fOptions);
    }

    static uint32_t GetPixel(const tova2::TWWWPixelMap* map, int32_t x, int32_t y)
    {
        auto* p = static_cast<uint8_t*>(tova2::TWWWPixelMap_LockPixel(map, nullptr, nullptr));
        const int32_t bpp = map->fPixelMapClass->fBytesPerPixel;
        const uint8_t* at = p + y * map->fRowBytes + x * bpp;
        uint32_t v = 0;
        for (int32_t i = bpp - 1; i >= 0; --i)
            v = v << 8 | at[i];
        tova2::TWWWPixelMap_UnlockPixel(map);
        return v;
    }
    static void SetPixel(tova2::TWWWPixelMap* map, int32_t x, int32_t y, uint32_t v)
    {
        auto* p = static_cast<uint8_t*>(tova2::TWWWPixelMap_LockPixel(map, nullptr, nullptr));
        const int32_t bpp = map->fPixelMapClass->fBytesPerPixel;
        for (int32_t i = 0; i < bpp; ++i)
            p[y * map->fRowBytes + x * bpp + i] = static_cast<uint8_t>(v >> (8 * i));
        tova2::TWWWPixelMap_UnlockPixel(map);
    }
    static uint8_t GetMask(const tova2::TWWWPixelMap* map, int32_t x, int32_t y)
    {
        void* m = nullptr;
        tova2::TWWWPixelMap_LockPixel(map, &m, nullptr);
        const uint8_t v = static_cast<uint8_t*>(m)[y * map->fMaskRowBytes + x];
        tova2::TWWWPixelMap_UnlockPixel(map);
        return v;
    }
    static std::vector<uint32_t> Pixels(const tova2::TWWWPixelMap* map)
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < map->fHeight; ++y)
            for (int32_t x = 0; x < map->fWidth; ++x)
                out.push_back(GetPixel(map, x, y));
        return out;
    }

    tova_handle NewImage()
    {
        const tova_handle image = tova2::WWWImage_New(&fSettings);
        EXPECT_TRUE(image);
        fImages.push_back(image);
        return image;
    }
    // An image the fixture deletes.
    void Keep(tova_handle image) { fImages.push_back(image); }
    std::vector<uint32_t> FramePixels(tova_handle image, int32_t frame)
    {
        const tova2::TWWWPixelMap* map = tova2::TWWWImage_LockPixelMap(image, frame);
        std::vector<uint32_t> out = Pixels(map);
        tova2::TWWWImage_UnlockPixelMap(image, frame);
        return out;
    }

    // Feeds `data` to a new decoder of `cls`, `chunk` more bytes per call (the
    // content buffer moved each time), until the decoder ends; returns the
    // last answer and the answers with bit 2 (frames) counted in *frames.
    int32_t Decode(const tova2::TImageDecoderClass* cls, tova_handle image, const std::vector<uint8_t>& data,
                   size_t chunk, int32_t width = -1, int32_t height = -1, const tova2::TRect* clip = nullptr)
    {
        const tova_handle decoder = tova2::ImageDecoder_New(cls);
        EXPECT_TRUE(decoder);
        if (clip)
            tova2::TImageDecoder_SetClipRect(decoder, clip);
        int32_t answer = 0;
        size_t have = 0;
        for (int guard = 0; guard < 1000000; ++guard) {
            have = have + chunk < data.size() ? have + chunk : data.size();
            // A fresh copy each call: the decoder must not keep addresses.
            std::vector<uint8_t> buffer(data.begin(), data.begin() + static_cast<long>(have));
            buffer.push_back(0xEE);
            answer = tova2::TImageDecoder_Progress(decoder, image, buffer.data(), static_cast<int32_t>(have),
                                                   static_cast<int32_t>(data.size()), width, height);
            if (answer & tova2::TOVA_DECODER_ENDED)
                break;
            if (answer == tova2::TOVA_DECODER_NEEDDATA && have == data.size())
                break;
        }
        tova2::TImageDecoder_Delete(decoder);
        return answer;
    }

    tova2::TWWWPixelMapOptions fOptions{};
    tova2::TWWWImageSettings fSettings{};

private:
    std::deque<tova2::TWWWPixelMap> fMaps;  // records stay where they are
    std::vector<tova_handle> fImages;
};
