// Image inclusions: header and decode-size limits, decoding with the shared
// decoder counts, animation loops, and the load and error events of images.
#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libwww/browser/tests/depot_event_support.h"
#include "tova/libwww/browser/tests/depot_test_support.h"
#include "tova/libwww/browser/tova_depot_image.h"

namespace {

// Drives a depot's image inclusions with GIFs built in memory and checks the sizes, decoder
// counts, animation and events that come out. Gif and GifHeader make the bytes, Image puts them
// into a new inclusion's content, Steps lets the depot work on them, and Part reads back the
// resulting state. Limits and active decoder counts live in the depot class, so two depots bound
// to it share them. A test that listens for events must point gEvents at a vector before the first
// one can be sent.
constexpr int32_t kGifType = 50;
using Bytes = std::vector<uint8_t>;

// GIF stores 16-bit fields low byte first: 40000 (0x9C40) goes out as 0x40, 0x9C. Bits above the
// low 16 are dropped.
void Put16(Bytes& b, int32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A GIF of whole frames of one colour each (index 1 to 3), `delay` in 10 ms,
// with a loop block of `repeats` when it is not negative.
Bytes Gif(int32_t w, int32_t h, int32_t frames, int32_t repeats, int32_t delay = 10)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, w);
    Put16(b, h);
    b.insert(b.end(), {0x81, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    // The block says how often to play again, not how often in all: a value of 1 gives two runs.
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
        // Packs codes from the low bit up and keeps fewer than 8 bits waiting between calls. The
        // first frame starts with codes 4, 1, 1: the buffer becomes 4, 12, then 76, and at 9 bits
        // the byte 76 is pushed and one bit stays.
        auto code = [&](uint32_t c) {
            bits |= c << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8) packed.push_back(uint8_t(bits));
        };
        for (int32_t i = 0; i < w * h; ++i) {
            // With 2-bit pixels the clear code is 4 and the end code is 5. The two pixels after a
            // clear add just one table entry, code 6; without the next clear the table would grow
            // past 7 and the codes would need a fourth bit.
            if (i % 2 == 0) code(4);
            code(uint32_t(1 + f % 3));
        }
        code(5);
        // Up to 7 bits can still be waiting after the end code; they go out as a last byte filled
        // up with zero bits.
        if (count > 0) packed.push_back(uint8_t(bits));
        // Each data block starts with a one-byte length, so it holds at most 255 bytes: 300 packed
        // bytes become blocks of 255 and 45. The zero pushed after the loop ends the frame's data.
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
Bytes GifHeader(int32_t w, int32_t h)
{
    // With no frames the pixel loop never runs, so even a 40000-wide header costs only a few
    // bytes. Taking off the trailer byte keeps the stream from reading as complete.
    Bytes b = Gif(w, h, 0, 0);
    b.pop_back();
    return b;
}

// The helpers reach the depot through fDepot, so a test can aim them at a second depot by swapping
// it in.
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
        // The checks in this helper are EXPECT because ASSERT needs a function that returns void;
        // after a failure the helper runs on.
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
        // Content left open acts like a download still under way: a decoder that has accepted the
        // header keeps waiting and stays counted as active.
        if (finished) TContent_EndWrite(content);
        return pix;
    }

    // Steps the depot's images until they rest (or n steps have run).
    void Steps(int32_t n = 20)
    {
        // Reaching n is not a failure, so a test can run two or three steps on unfinished content
        // and look at it midway.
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
            // The callback captures nothing, so it finds the running test's vector through the
            // static gEvents. Target 2 with event ID 12 is recorded as 212.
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
        // The static outlives the fixture but fEvents does not, so the pointer must not be left
        // behind for the next test.
        gEvents = nullptr;
        DepotTest::TearDown();
    }
};

struct HeaderCase {
    const char* name;
    int32_t width, height, header_limit;
    bool fails;
};

TEST_F(DepotImageTest, HeaderOutsideTheLimitsFailsBeforeAnyPixelIsTaken)
{
    // The header limit counts pixels and allows its own value: 100 x 100 = 10000 is over 5000,
    // while 100 x 50 = 5000 passes. The rows with -1 test the side instead, where 40000 fails and
    // 32767 passes.
    const HeaderCase cases[] = {
        {"40000 px wide", 40000, 10, -1, true},
        {"more pixels than the header limit", 100, 100, 5000, true},
        {"at the header limit", 100, 50, 5000, false},
        {"widest side", 32767, 1, -1, false},
    };
    int n = 0;
    for (const HeaderCase& c : cases) {
        fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_HEADERPIXELS] = c.header_limit;
        const std::string url = "http://example.test/h" + std::to_string(n++) + ".gif";
        // Rows that pass leave their decoder active, since their content stays open. Each row is
        // therefore measured against the count before it: the last one starts at 1 and ends at 2.
        const int32_t decoders = fClass.fActiveDecoders + fClass.fActiveAnimeDecoders;
        const tova_pix pix = Image(url.c_str(), GifHeader(c.width, c.height), false);
        Steps(3);
        const TPageInclusionImagePart p = Part(pix);
        EXPECT_EQ((p.fFlag & TOVA_IMAGEINC_FAILED) != 0, c.fails) << c.name;
        EXPECT_EQ(TWWWImage_Frames(p.fImage), 0) << c.name;
        EXPECT_EQ(fClass.fActiveDecoders + fClass.fActiveAnimeDecoders - decoders, c.fails ? 0 : 1) << c.name;
        if (c.fails) {
            EXPECT_EQ(p.fState, TOVA_IMAGEINC_NONE) << c.name;
            EXPECT_TRUE(TContent_IsAbort(Inclusion(pix).fContent)) << c.name;  // no more of it is fetched
        } else {
            EXPECT_EQ(p.fNaturalWidth, c.width) << c.name;
            EXPECT_EQ(p.fNaturalHeight, c.height) << c.name;
        }
    }
}

TEST_F(DepotImageTest, DecodeSizeHalvesTheLimitsUntilThePixelsFit)
{
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_DECODEPIXELS] = 10000;
    const tova_pix pix = Image("http://example.test/big.gif", GifHeader(400, 300), false);
    Steps(2);
    const TPageInclusionImagePart p = Part(pix);
    // 400 x 300 is 120000 pixels and 200 x 150 is 30000, both over 10000; 100 x 75 is 7500 and
    // fits. The natural size keeps the header's values.
    EXPECT_EQ(p.fNaturalWidth, 400);
    EXPECT_EQ(p.fWidth, 100);
    EXPECT_EQ(p.fHeight, 75);
    EXPECT_TRUE(p.fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN);

    // Limits that halve to nothing fail the image.
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_DECODEPIXELS] = 0;
    const tova_pix tiny = Image("http://example.test/tiny.gif", GifHeader(400, 300), false);
    Steps(2);
    EXPECT_TRUE(Part(tiny).fFlag & TOVA_IMAGEINC_FAILED);
}

TEST_F(DepotImageTest, AnimationWithTwoLoopsStopsOnItsLastFrame)
{
    const tova_pix pix = Image("http://example.test/anim.gif", Gif(4, 2, 3, 1));
    const tova_pix page_image = TPageDepot_AddPageImage(&fDepot, pix, 0, 0, tova_false);
    ASSERT_NE(page_image, tova_pix_nil);
    TPageDepot_MarkImageLaidOut(&fDepot, page_image);
    std::vector<int32_t> shown;
    // The cap of 200 rounds ends the test even if the animation never reports its end.
    for (int32_t i = 0; i < 200 && !(Part(pix).fFlag & TOVA_IMAGEINC_ENDED); ++i) {
        (void)TPageDepot_StepImages(&fDepot);
        const TWWWImageRecord* r = TWWWImage_Lock(Part(pix).fImage);
        const int32_t current = r->fCurrentFrame;
        TWWWImage_Unlock(Part(pix).fImage);
        // A frame stays current over several rounds, so only changes are noted; a negative index
        // means no frame is current yet.
        if (current >= 0 && (shown.empty() || shown.back() != current)) shown.push_back(current);
        Advance(50);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
    const TPageInclusionImagePart p = Part(pix);
    ASSERT_TRUE(p.fFlag & TOVA_IMAGEINC_ENDED);
    EXPECT_EQ(TWWWImage_Loops(p.fImage), 2);
    EXPECT_EQ(fClass.fActiveDecoders, 0);
    EXPECT_EQ(fClass.fActiveAnimeDecoders, 0);
    EXPECT_EQ(TPageDepot_ImageAnimationStep(&fDepot, pix), INT_MAX);  // stays on frame 2
}

TEST_F(DepotImageTest, DecoderCountsSharedByTwoDepotsComeBackToZero)
{
    // A second depot of the same browser class decodes while this one is torn down.
    TPageDepot other{};
    TPageDepot_BindClass(&other, &fClass, fPane);
    ASSERT_EQ(TPageDepot_Initialize(&other, 0), 1);
    const tova_pix mine = Image("http://example.test/a.gif", GifHeader(8, 8), false);
    Steps(3);
    EXPECT_EQ(fClass.fActiveDecoders, 1);
    // Set only after the first image has its decoder, which now fills the single place.
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXDECODERS] = 1;
    // The limit holds the other depot's image back while this one decodes.
    std::swap(fDepot, other);
    const tova_pix theirs = Image("http://example.test/b.gif", GifHeader(8, 8), false);
    Steps(3);
    EXPECT_EQ(Part(theirs).fState, TOVA_IMAGEINC_READY);
    // The handle in mine belongs to the first depot, so that depot must be back in fDepot before
    // it is used.
    std::swap(fDepot, other);
    EXPECT_EQ(fClass.fActiveDecoders, 1);
    // The result tells whether a decoder was given back. The second call returns false and must
    // not lower the shared count again.
    EXPECT_TRUE(TPageDepot_ResetImageDecode(&fDepot, mine, tova_true));
    EXPECT_FALSE(TPageDepot_ResetImageDecode(&fDepot, mine, tova_true));  // nothing left to give back
    EXPECT_EQ(fClass.fActiveDecoders, 0);
    TPageDepot_Tidy(&fDepot, 0);
    TPageDepot_Tidy(&other, 0);
    EXPECT_EQ(fClass.fActiveDecoders, 0);
    EXPECT_EQ(fClass.fActiveAnimeDecoders, 0);
}

TEST_F(DepotImageTest, LoadEventWaitsForThePageAndComesAgainAfterASourceChange)
{
    gEvents = &fEvents;
    fTree.Add(1, 0);
    ElementWithListener(2);
    ElementWithListener(3);
    const tova_pix first = Image("http://example.test/one.gif", Gif(2, 2, 1, -1));
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, first, 2, 0x20, tova_false);
    Steps();
    EXPECT_TRUE(Part(first).fFlag & TOVA_IMAGEINC_LOADRECORDED);
    EXPECT_TRUE(fEvents.empty());  // the page is still being made
    // Events of images that finish early are held until this call; later ones, such as the error
    // below, arrive during Steps without it.
    TPageDepot_SendPendingImageEvents(&fDepot);
    EXPECT_EQ(fEvents, (std::vector<int32_t>{212}));
    TPageDepot_SendPendingImageEvents(&fDepot);
    EXPECT_EQ(fEvents.size(), 1u);  // once per decode

    // Element 3 shows the same image under a new source: it gets its own load.
    const tova_pix broken = Image("http://example.test/bad.gif", Bytes{'n', 'o', 'p', 'e'});
    const tova_pix other = TPageDepot_AddPageImage(&fDepot, broken, 3, 0x30, tova_false);
    Steps();
    EXPECT_EQ(fEvents.back(), 315);
    fEvents.clear();
    // The target inclusion is already decoded, so element 3 gets its load during the move, with no
    // further step. The move returns a new page image, drops the old one and leaves the broken
    // inclusion, now without a user, marked for pruning.
    const tova_pix moved = TPageDepot_MovePageImage(&fDepot, other, first, 3, 0x30);
    ASSERT_NE(moved, tova_pix_nil);
    EXPECT_NE(moved, image);
    EXPECT_EQ(fEvents, (std::vector<int32_t>{312}));
    EXPECT_TRUE(TPageDepot_ReadPageImage(&fDepot, other).fPageImageFlag & TOVA_PAGEIMAGE_DROPPED);
    EXPECT_TRUE(Part(broken).fFlag & TOVA_IMAGEINC_PRUNE);
}

}  // namespace
