// Shared fixture of the image tests: a started depot whose class decodes GIF,
// image inclusions made from bytes, a recording layout tree, and a small GIF
// writer for whole one-colour frames.
#pragma once

#include <algorithm>

#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libwww/browser/tests/depot_event_support.h"
#include "tova/libwww/browser/tests/depot_test_support.h"
#include "tova/libwww/browser/tova_depot_image.h"

inline constexpr int32_t kGifType = 50;
using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, int32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A GIF of whole frames of one colour each (index 1 to 3), `delay` in 10 ms,
// with a loop block of `repeats` when it is not negative.
inline Bytes Gif(int32_t w, int32_t h, int32_t frames, int32_t repeats, int32_t delay = 10)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, w);
    Put16(b, h);
    b.insert(b.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    if (repeats >= 0) {
        b.insert(b.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1});
        Put16(b, repeats);
        b.push_back(0);
    }
    for (int32_t f = 0; f < frames; ++f) {
        b.insert(b.end(), {0x21, 0xF9, 4, 1 << 2});
        Put16(b, delay);
        b.insert(b.end(), {0, 0, 0x2C});
        Put16(b, 0);
        Put16(b, 0);
        Put16(b, w);
        Put16(b, h);
        b.insert(b.end(), {0, 2});
        // Three-bit codes that never widen: a clear code before every two pixels.
        Bytes packed;
        uint32_t bits = 0;
        int32_t count = 0;
        auto code = [&](uint32_t c) {
            bits |= c << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
        };
        for (int32_t i = 0; i < w * h; ++i) {
            if (i % 2 == 0) code(4);
            code(uint32_t(1 + f % 3));
        }
        code(5);
        if (count > 0) packed.push_back(uint8_t(bits));
        for (size_t at = 0; at < packed.size(); at += 255) {
            const size_t n = std::min<size_t>(255, packed.size() - at);
            b.push_back(uint8_t(n));
            b.insert(b.end(), packed.begin() + long(at), packed.begin() + long(at + n));
        }
        b.push_back(0);
    }
    b.push_back(0x3B);
    return b;
}

// Only the start of a GIF of that size (its header and loop block): enough
// for the size, and the decoder waits for its frames.
inline Bytes GifHeader(int32_t w, int32_t h)
{
    Bytes b = Gif(w, h, 0, 0);
    b.pop_back();
    return b;
}

class DepotImageTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        SetDocURL("http://example.test/page.html");
        GIFDecoder_Initialize(&fGif);
        ASSERT_EQ(TPageDepotClass_RegisterDecoder(&fClass, kGifType, &fGif.fBase), 1);
        TPageDepot_SetEventTree(&fDepot, &fTree.fProcs);
    }

    // An image inclusion of the URL whose content holds the bytes.
    tova_pix Image(const char* url, const Bytes& data, bool finished = true)
    {
        TContentRequest request;
        const TURLString u = FixedString_NewCS(url);
        EXPECT_EQ(TContentRequest_InitWithURL(&request, nullptr, 0x120, TOVA_CONTENT_METHOD_GET, tova_handle_nil, u, 1,
                                              nullptr),
                  TOVA_E_OK);
        TFixedString_AddRefCount(u, -1);
        tova_pix pix = tova_pix_nil;
        EXPECT_GE(TPageDepot_RequestInclusion(&fDepot, &request, TOVA_PAGEINCL_TYPE_IMAGE, -1,
                                              TOVA_DEPOT_REQINCL_SHARE_NONE, &pix),
                  0);
        TContentRequest_Tidy(&request);
        EXPECT_EQ(TPageDepot_InitImageInclusion(&fDepot, pix, 0, TOVA_IMAGEINC_OPEN), 1);
        TContent* content = Inclusion(pix).fContent;
        TContent_SetContentType(content, kGifType, tova_true);
        EXPECT_TRUE(TContent_WriteData(content, data.data(), int32_t(data.size())));
        if (finished) TContent_EndWrite(content);
        return pix;
    }

    // Steps the depot's images until they rest (or n steps have run).
    void Steps(int32_t n = 20)
    {
        for (int32_t i = 0; i < n; ++i)
            if (TPageDepot_StepImages(&fDepot) == INT_MAX) break;
    }

    TPageInclusionImagePart Part(tova_pix pix) { return TPageDepot_ImagePart(&fDepot, pix); }

    // An element node with an event target that records the image events it gets.
    tova_pix ElementWithListener(uintptr_t node)
    {
        fTree.Add(node, fTree.fRoot ? fTree.fRoot : 0);
        const tova_pix target = TPageDepot_NewEventTarget(&fDepot, node, 0, 0);
        fTree.fNodes[node].fTarget = target;
        for (int32_t type : {TOVA_IMAGEEVENT_LOAD, TOVA_IMAGEEVENT_ERROR}) {
            const tova_pix l = TPageDepot_NewCallbackListener(
                &fDepot, type, 0,
                [](TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* e) {
                    gEvents->push_back(int32_t(e->fTarget) * 100 + e->fEventType->fID);
                },
                nullptr, 0);
            TPageDepot_AddListener(&fDepot, target, l);
        }
        return target;
    }

    static inline std::vector<int32_t>* gEvents = nullptr;
    std::vector<int32_t> fEvents;
    FakeLayoutTree fTree;
    TGIFDecoderClass fGif{};

    void TearDown() override
    {
        gEvents = nullptr;
        DepotTest::TearDown();
    }
};
