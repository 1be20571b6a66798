// The depot's images: requests and their sharing, the standing inclusions,
// the loading step from the content's type to decoded frames, decode sizes
// and limits, animation steps with their delays and loops, release and
// decoding again.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "kernel2/tova/libcodec/tests/gif_writer.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tests/page_depot_layout_fake.h"
#include "tova/libwww/browser/tova_depot_image.h"

using namespace browser_pane_test;

namespace {

// Builds a GIF in memory whose frames each fill the whole canvas with one colour: even frames use
// index 0 (black) and odd frames index 1 (white). The delay is in GIF ticks of a hundredth of a
// second, so 5 means 50 ms.
std::vector<uint8_t> Gif(int32_t width, int32_t height, int32_t frames = 1, int32_t delay = 0, int32_t loops = -1)
{
    std::vector<GifFrame> list;
    for (int32_t i = 0; i < frames; ++i) {
        GifFrame frame;
        frame.width = width;
        frame.height = height;
        frame.indices.assign(size_t(width) * size_t(height), uint8_t(i & 1));
        frame.control = true;
        frame.delay = delay;
        list.push_back(frame);
    }
    return MakeGif(width, height, {0x000000, 0xFFFFFF}, list, loops);
}

// Each test drives one page depot by hand: Request makes an inclusion, Feed plays the part of the
// network, Run plays the part of the stepping loop, and Image reads back the record to check.
// Nothing advances by itself, neither the download, the decoding nor the clock.
class DepotImageTest : public PaneTest {
protected:
    void SetUp() override
    {
        PaneTest::SetUp();
        // Animation times are compared with the tick count, so every test starts from tick 0 and
        // moves the clock only through TovaTestClock.
        TovaTestClock::Set(0);
        fDepot = &fRoot->fPageDepot;
        GIFDecoder_Initialize(&fGif);
        // This is the one decoder the fixture registers. A type other than GIF therefore finds
        // none, which several tests use to make an image fail.
        ASSERT_TRUE(TPageDepotClass_AddDecoder(&fBrowser.fDepotClass, TOVA_MIME_IMAGE_GIF, &fGif));
        fRoot->fSettings.fImageLoadBound = -1;
        const TFixedString url = FixedString_NewCS("http://p.example/");
        // The page gets its own content and URL before the depot is set up.
        // AnImageOfThePagesOwnURLNeverLoads requests this same address.
        fRoot->fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        TFixedString_Delete(url);
        ASSERT_TRUE(TPageDepot_Setup(fDepot, tova_false));
    }
    void TearDown() override
    {
        // The depot goes first, while the page's content is still there, and the content is
        // released after it. Setting the decoder count to zero empties the list that SetUp added
        // fGif to.
        TPageDepot_Tidy(fDepot, tova_false);
        TContent_Release(fRoot->fContent);
        fRoot->fContent = nullptr;
        fBrowser.fDepotClass.fDecoderCount = 0;
        PaneTest::TearDown();
    }
    // Null text passes a nil handle, which is a different request from an empty string. The URL
    // string belongs to this helper and is freed after the request, whether or not that succeeded.
    tova_pix Request(const char* text, uint32_t flags = 0, int32_t* out_result = nullptr)
    {
        const TFixedString url = text ? FixedString_NewCS(text) : tova_handle_nil;
        tova_pix pix = tova_pix_nil;
        const int32_t result = TPageDepot_RequestImage(fDepot, url, -1, flags, &pix);
        if (out_result)
            *out_result = result;
        if (url)
            TFixedString_Delete(url);
        return pix;
    }
    // The inclusion's content now holds the first `count` bytes, of the type, complete when `done`.
    void Feed(tova_pix pix, const std::vector<uint8_t>& bytes, size_t count, bool done, int32_t type = TOVA_MIME_IMAGE_GIF)
    {
        TPageInclusion base;
        ASSERT_TRUE(TPageDepot_ReadInclusion(fDepot, pix, &base));
        TContent* content = base.fContent;
        ASSERT_NE(content, nullptr);
        TContentCoreSpec* core = content->fSpec->fCore;
        if (core->fBody)
            tova2::tova_std_vhandle_free(core->fBody);
        core->fBody = tova2::tova_std_vhandle_alloc(int32_t(bytes.size()) + 1);
        ASSERT_TRUE(core->fBody);
        std::memcpy(tova2::tova_std_vhandle_lock(core->fBody), bytes.data(), bytes.size());
        tova2::tova_std_vhandle_unlock(core->fBody);
        core->fCurrentLength = int32_t(count);
        TContent_StoreContentType(content, type, tova_false);
        TContent_StoreContentType(content, type, tova_true);
        // The done bit is set apart from the length. A short count with `done` true stands for a
        // download that ended early, and with `done` false for one still on its way.
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, done ? tova_true : tova_false);
    }
    // Steps until the inclusion waits; the last delay.
    int32_t Run(tova_pix pix, int32_t most = 200)
    {
        int32_t wait = 0;
        for (int32_t i = 0; i < most && wait == 0; ++i)
            wait = TPageImageInclusion_Step(fDepot, pix);
        return wait;
    }
    // Gives a copy of the record as it is now. Read it again after each step, and write a changed
    // copy back with TPageImageInclusion_Write, or the depot won't see the change.
    TPageImageInclusion Image(tova_pix pix)
    {
        TPageImageInclusion record{};
        EXPECT_TRUE(TPageImageInclusion_Read(fDepot, pix, &record));
        return record;
    }
    // The limits sit in the browser's depot class and not in one depot or image, so the tests that
    // change them put the earlier values back at the end.
    TPageDepotImageLimits& Limits() { return fBrowser.fDepotClass.fImageLimits; }

    TPageDepot* fDepot = nullptr;
    TImageDecoderClass fGif{};
};

TEST_F(DepotImageTest, RequestsWithoutAUsableURLGetTheStandingInclusions)
{
    EXPECT_EQ(Request(nullptr), fDepot->fImageInclusions[TOVA_DEPOT_IMAGE_NOSOURCE]);
    EXPECT_EQ(Request(""), fDepot->fImageInclusions[TOVA_DEPOT_IMAGE_EMPTYSOURCE]);
    EXPECT_EQ(Image(fDepot->fImageInclusions[TOVA_DEPOT_IMAGE_NOSOURCE]).fFlag,
              TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE);
    EXPECT_EQ(Image(fDepot->fImageInclusions[TOVA_DEPOT_IMAGE_EMPTYSOURCE]).fFlag, TOVA_IMAGEINC_ERROR);
    // Requests that end at a standing inclusion still mark the depot as one that uses images.
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_USES_IMAGE);
    fRoot->fSettings.fFlagA |= TOVA_SETTINGS_NO_IMAGES;
    // The same request gave the empty-source inclusion above. With images switched off it gives
    // the deferred one, so the setting takes precedence over the kind of failure.
    EXPECT_EQ(Request(""), fDepot->fImageInclusions[TOVA_DEPOT_IMAGE_DEFERRED]);
    fRoot->fSettings.fFlagA &= ~TOVA_SETTINGS_NO_IMAGES;
}

TEST_F(DepotImageTest, TheSharingFlagGivesOneInclusionWithItsOwnUses)
{
    const tova_pix first = Request("http://p.example/a.gif", TOVA_DEPOT_REQIMG_SHARE);
    ASSERT_TRUE(first);
    EXPECT_EQ(Request("http://p.example/a.gif", TOVA_DEPOT_REQIMG_SHARE), first);
    EXPECT_NE(Request("http://p.example/a.gif", TOVA_DEPOT_REQIMG_NO_SHARE), first);
    // A use is found by its inclusion together with the two numbers that follow. Item 12 gets a
    // use of its own, while asking again with 11 and 1 returns the existing one instead of adding
    // a duplicate.
    const tova_pix one = TPageDepot_NewPageImage(fDepot, first, 11, 1);
    const tova_pix two = TPageDepot_NewPageImage(fDepot, first, 12, 2);
    EXPECT_NE(one, two);
    EXPECT_EQ(TPageDepot_NewPageImage(fDepot, first, 11, 1), one);
    // Asking for sharing and for no sharing at once raises an assert, which this object catches so
    // that the test can go on to check the nil inclusion and the error code.
    TovaExpectAsserts asserts;
    int32_t result = 0;
    EXPECT_EQ(Request("http://p.example/a.gif", TOVA_DEPOT_REQIMG_SHARE | TOVA_DEPOT_REQIMG_NO_SHARE, &result),
              tova_pix_nil);
    EXPECT_EQ(result, TOVA_E_INVAL);
    EXPECT_TRUE(asserts.Saw("do not support yet"));
}

TEST_F(DepotImageTest, AnImageOfThePagesOwnURLNeverLoads)
{
    const tova_pix pix = Request("http://p.example/");
    ASSERT_TRUE(pix);
    TPageInclusion base;
    ASSERT_TRUE(TPageDepot_ReadInclusion(fDepot, pix, &base));
    // No content means that no download was begun. The image is already in its final state
    // although no step has been run, so a page can't load itself as its own image.
    EXPECT_EQ(base.fContent, nullptr);
    EXPECT_EQ(Image(pix).fFlag & TOVA_IMAGEINC_UNDRAWABLE, TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_NOSOURCE);
    EXPECT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_DONE);
}

TEST_F(DepotImageTest, AGifIsDecodedAsItArrivesWithItsSizeKnownFromTheHeader)
{
    const tova_pix pix = Request("http://p.example/a.gif");
    const tova_pix use = TPageDepot_NewPageImage(fDepot, pix, 5, 0);
    const std::vector<uint8_t> gif = Gif(20, 10);
    // Ten bytes already hold the GIF's width and height, which lie at offsets 6 to 9, yet the size
    // must stay unknown until the header step has enough bytes to work on.
    Feed(pix, gif, 10, false);
    EXPECT_EQ(Run(pix), TOVA_DEPOT_NO_WAIT);  // fewer than 32 bytes: the header waits
    EXPECT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_HEADER);
    int32_t width = 0, height = 0;
    EXPECT_FALSE(TPageImage_BoxSize(fDepot, use, &width, &height, tova_false));
    // With 40 bytes the header can be read. The size, and with it the box of the use, is known
    // while the image is still unfinished, so layout needn't wait for the pixels.
    Feed(pix, gif, 40, false);
    Run(pix);
    EXPECT_TRUE(Image(pix).fFlag & TOVA_IMAGEINC_SIZEKNOWN);
    EXPECT_EQ(Image(pix).fImageWidth, 20);
    EXPECT_EQ(Image(pix).fImageHeight, 10);
    EXPECT_TRUE(TPageImage_BoxSize(fDepot, use, &width, &height, tova_false));
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 10);
    EXPECT_NE(Image(pix).fState, TOVA_IMAGEINC_STATE_DONE);
    Feed(pix, gif, gif.size(), true);
    EXPECT_EQ(Run(pix), TOVA_DEPOT_NO_WAIT);
    const TPageImageInclusion done = Image(pix);
    EXPECT_EQ(done.fState, TOVA_IMAGEINC_STATE_DONE);
    // The error bit is part of the mask but not of the expected value, so this also proves that it
    // is clear.
    EXPECT_EQ(done.fFlag & (TOVA_IMAGEINC_HASFRAME | TOVA_IMAGEINC_FRAMESDETERMINED | TOVA_IMAGEINC_ERROR),
              TOVA_IMAGEINC_HASFRAME | TOVA_IMAGEINC_FRAMESDETERMINED);
    EXPECT_EQ(TWWWImage_Frames(done.fImage), 1);
    // A finished image gives its decoder back and leaves the count of active ones. If it stayed
    // counted, a limit on decoders would hold up later images.
    EXPECT_EQ(done.fDecoder, tova_handle_nil);
    EXPECT_EQ(fBrowser.fDepotClass.fActiveDecoders, 0);
}

TEST_F(DepotImageTest, HeadersAndTypesThatCannotBeShownFailTheImage)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t type;
        int32_t pixel_limit;
    };
    const Case cases[] = {
        {"too wide", Gif(20, 10), TOVA_MIME_IMAGE_GIF, -1},
        {"no decoder for the type", Gif(20, 10), TOVA_MIME_TEXT_HTML, -1},
        {"not an image", std::vector<uint8_t>(64, 'x'), TOVA_MIME_IMAGE_GIF, -1},
        {"above the pixel limit", Gif(20, 10), TOVA_MIME_IMAGE_GIF, 199},
    };
    // Each row hands over a complete download, so the failure can't come from missing bytes. The
    // last row sets a limit of 199 against 20 x 10 = 200 pixels, one too many.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Limits().fMaxImagePixels = c.pixel_limit;
        std::vector<uint8_t> bytes = c.bytes;
        if (std::strcmp(c.name, "too wide") == 0) {
            // Overwrites the low and high byte of the GIF's screen width: 40000 is 0x9C40, stored
            // as 0x40 and then 0x9C. Patching the header avoids building an image of that size.
            bytes[6] = uint8_t(40000 & 0xFF);
            bytes[7] = uint8_t(40000 >> 8);
        }
        // All rows use the same URL. Without sharing, each gets a fresh inclusion and not the one
        // that failed in the row before.
        const tova_pix pix = Request("http://p.example/a.gif", TOVA_DEPOT_REQIMG_NO_SHARE);
        Feed(pix, bytes, bytes.size(), true, c.type);
        EXPECT_EQ(Run(pix), TOVA_DEPOT_NO_WAIT);
        EXPECT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_DONE);
        EXPECT_TRUE(Image(pix).fFlag & TOVA_IMAGEINC_ERROR);
        }
    Limits().fMaxImagePixels = -1;
}

TEST_F(DepotImageTest, TheDecodePixelLimitHalvesTheDecodeSize)
{
    // 400 x 400 is 160000 pixels, above this limit. Halving both sides gives 200 x 200 = 40000,
    // which fits. The image's own size must still read 400, since only the decode size shrinks.
    Limits().fMaxDecodePixels = 100000;
    const tova_pix pix = Request("http://p.example/big.gif");
    const std::vector<uint8_t> gif = Gif(400, 400);
    Feed(pix, gif, gif.size(), true);
    // The larger image is given more steps than Run's usual 200.
    Run(pix, 2000);
    const TPageImageInclusion record = Image(pix);
    EXPECT_EQ(record.fImageWidth, 400);
    EXPECT_GT(record.fWidth, 0);
    EXPECT_LE(int64_t(record.fWidth) * record.fHeight, 100000);
    EXPECT_LE(record.fWidth, 200);
    EXPECT_FALSE(record.fFlag & TOVA_IMAGEINC_ERROR);
}

TEST_F(DepotImageTest, ADownloadThatBreaksHalfWayIsTruncatedWithItsRows)
{
    const tova_pix pix = Request("http://p.example/a.gif");
    const std::vector<uint8_t> gif = Gif(16, 16);
    // Cuts the last 20 bytes but marks the content done, so no further bytes can come. The image
    // must finish as truncated and free its decoder, not wait for the rest.
    Feed(pix, gif, gif.size() - 20, true);
    Run(pix);
    const TPageImageInclusion record = Image(pix);
    EXPECT_EQ(record.fState, TOVA_IMAGEINC_STATE_DONE);
    EXPECT_TRUE(record.fFlag & TOVA_IMAGEINC_TRUNCATED);
    EXPECT_EQ(fBrowser.fDepotClass.fActiveDecoders, 0);
}

TEST_F(DepotImageTest, ADecoderLimitMakesTheStartWait)
{
    Limits().fMaxDecoders = 1;
    const std::vector<uint8_t> gif = Gif(8, 8, 3, 10);
    const tova_pix first = Request("http://p.example/a.gif");
    const tova_pix second = Request("http://p.example/b.gif");
    // Half a file leaves the first image in the middle of decoding, where it holds the only
    // decoder allowed. The second has all its bytes and is still kept in the start state, and its
    // step must report a wait, or the caller would spin on it.
    Feed(first, gif, gif.size() / 2, false);
    Feed(second, gif, gif.size(), true);
    Run(first);
    EXPECT_EQ(Image(first).fState, TOVA_IMAGEINC_STATE_DECODE);
    EXPECT_EQ(Run(second), TOVA_DEPOT_NO_WAIT);
    EXPECT_EQ(Image(second).fState, TOVA_IMAGEINC_STATE_START);
    Limits().fMaxDecoders = 0;
}

TEST_F(DepotImageTest, AnAnimationStepsItsFramesWithClampedDelaysAndStopsAfterItsLoops)
{
    struct Case {
        int32_t delay_ticks, min_delay, max_delay, expected;
    };
    // Delays in ticks become milliseconds and are then clamped: 5 ticks are 50 ms and pass
    // unchanged, 1 tick is 10 ms and is raised to 30, 50 ticks are 500 ms and are lowered to 100.
    // A maximum of 0 sets no upper bound, as the first two rows show.
    const Case cases[] = {{5, 0, 0, 50}, {1, 30, 0, 30}, {50, 0, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Limits().fMinDelay = c.min_delay;
        Limits().fMaxDelay = c.max_delay;
        const tova_pix pix = Request("http://p.example/anim.gif", TOVA_DEPOT_REQIMG_NO_SHARE);
        const tova_pix use = TPageDepot_NewPageImage(fDepot, pix, 3, 0);
        TPageImage_MarkShown(fDepot, use);
        const std::vector<uint8_t> gif = Gif(4, 4, 2, c.delay_ticks, 2);
        Feed(pix, gif, gif.size(), true);
        std::vector<int32_t> shown;
        // Each round decodes what it can, then asks the animation for one step and moves the clock
        // by the wait it returns, so the next step is due. The bound of 200 rounds ends the loop
        // if the animation never reports its end.
        for (int32_t step = 0; step < 200 && !(Image(pix).fFlag & TOVA_IMAGEINC_ANIMEDONE); ++step) {
            Run(pix);
            // The frame is read before and after the step, and only a change counts as shown. The
            // expected list opens with 0, so before the first step the current frame must be
            // something other than 0. Each lock is paired with an unlock before the image is
            // stepped again.
            const int32_t before = TWWWImage_Lock(Image(pix).fImage)->fCurrentFrame;
            TWWWImage_Unlock(Image(pix).fImage);
            const int32_t wait = TPageImageInclusion_Animate(fDepot, pix);
            const int32_t after = TWWWImage_Lock(Image(pix).fImage)->fCurrentFrame;
            TWWWImage_Unlock(Image(pix).fImage);
            if (after != before) {
                shown.push_back(after);
                // At the moment a frame changes, the distance from now to the next tick is that
                // frame's clamped delay. The difference is taken on tick counts and then made
                // signed.
                EXPECT_EQ(int32_t(Image(pix).fNextTick - tovaGetTickCountPeer()), c.expected);
                // Decoding may run ahead of the display, but never by more than two frames.
                EXPECT_LE(Image(pix).fPendingFrames, 2);
            }
            // Zero, negative and endless waits must not move the clock; TOVA_DEPOT_NO_WAIT is a
            // marker and not a time.
            if (wait > 0 && wait != TOVA_DEPOT_NO_WAIT)
                TovaTestClock::Advance(uint32_t(wait));
        }
        // Every play shows both frames; the image's loop count is its plays in all.
        const int32_t plays = TWWWImage_Loops(Image(pix).fImage);
        // The count is taken from the image and not assumed to equal the 2 given to the writer.
        // With two plays the frames shown are 0, 1, 0, 1.
        ASSERT_GE(plays, 2);
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < plays; ++i)
            expected.insert(expected.end(), {0, 1});
        EXPECT_EQ(shown, expected);
        EXPECT_TRUE(Image(pix).fFlag & TOVA_IMAGEINC_ANIMEDONE);
        EXPECT_EQ(TPageImageInclusion_Animate(fDepot, pix), TOVA_DEPOT_NO_WAIT);
    }
    Limits().fMinDelay = Limits().fMaxDelay = 0;
}

TEST_F(DepotImageTest, AReleasedImageFreesItsFramesAndDecodesAgainFromFrameZero)
{
    const tova_pix pix = Request("http://p.example/a.gif");
    const tova_pix use = TPageDepot_NewPageImage(fDepot, pix, 3, 0);
    TPageImage_MarkShown(fDepot, use);
    const std::vector<uint8_t> gif = Gif(6, 6);
    Feed(pix, gif, gif.size(), true);
    Run(pix);
    ASSERT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_DONE);
    // Release returns false here, where the image is done and has no decoder running.
    // ReleasingARunningDecoderStopsAndUncountsIt gets true.
    EXPECT_FALSE(TPageImageInclusion_Release(fDepot, pix, tova_false));
    TPageImageInclusion record = Image(pix);
    EXPECT_EQ(record.fState, TOVA_IMAGEINC_STATE_WAITTYPE);
    EXPECT_TRUE(record.fFlag & TOVA_IMAGEINC_RELEASED);
    // The size outlives the frames, so a released image keeps its place in the layout and only its
    // pixels have to be made again.
    EXPECT_TRUE(record.fFlag & TOVA_IMAGEINC_SIZEKNOWN);
    EXPECT_EQ(TWWWImage_Frames(record.fImage), 0);
    EXPECT_EQ(Run(pix), TOVA_DEPOT_NO_WAIT);  // released: the start waits
    EXPECT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_START);
    record = Image(pix);
    // Clears the bit by hand, as the pass over hidden images does when an image comes back into
    // view. Until then the image stays in the start state however often it is stepped.
    record.fFlag &= ~TOVA_IMAGEINC_RELEASED;
    TPageImageInclusion_Write(fDepot, pix, &record);
    Run(pix);
    EXPECT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_DONE);
    EXPECT_EQ(TWWWImage_Frames(Image(pix).fImage), 1);
    EXPECT_NE(TPageImageInclusion_Animate(fDepot, pix), -1);
    EXPECT_EQ(TWWWImage_Lock(Image(pix).fImage)->fCurrentFrame, 0);
    TWWWImage_Unlock(Image(pix).fImage);
}

TEST_F(DepotImageTest, ReleasingARunningDecoderStopsAndUncountsIt)
{
    const tova_pix pix = Request("http://p.example/a.gif");
    const std::vector<uint8_t> gif = Gif(8, 8, 3, 10);
    // Half a file keeps the decoder alive at the time of the release. The count must drop at once,
    // since the image won't reach the done state that would otherwise free its place.
    Feed(pix, gif, gif.size() / 2, false);
    Run(pix);
    ASSERT_EQ(Image(pix).fState, TOVA_IMAGEINC_STATE_DECODE);
    EXPECT_EQ(fBrowser.fDepotClass.fActiveDecoders, 1);
    EXPECT_TRUE(TPageImageInclusion_Release(fDepot, pix, tova_false));
    EXPECT_EQ(fBrowser.fDepotClass.fActiveDecoders, 0);
}

TEST_F(DepotImageTest, LoadAndErrorNoticesAreRecordedUntilDeliveredAndSentOnce)
{
    const tova_pix pix = Request("http://p.example/a.gif");
    const std::vector<uint8_t> gif = Gif(6, 6);
    // The content is complete but has a type without a decoder, so the image fails and an error
    // notice is recorded.
    Feed(pix, gif, gif.size(), true, TOVA_MIME_TEXT_HTML);
    Run(pix);
    EXPECT_EQ(Image(pix).fFlag & (TOVA_IMAGEINC_ERRORNOTICE | TOVA_IMAGEINC_ERRORNOTICESENT),
              TOVA_IMAGEINC_ERRORNOTICE);
    TPageDepot_DeliverImageNotices(fDepot);
    // Delivery adds the sent bit and leaves the notice bit in place. The pair tells a notice still
    // to be sent from one already delivered.
    EXPECT_EQ(Image(pix).fFlag & (TOVA_IMAGEINC_ERRORNOTICE | TOVA_IMAGEINC_ERRORNOTICESENT),
              TOVA_IMAGEINC_ERRORNOTICE | TOVA_IMAGEINC_ERRORNOTICESENT);
}

TEST_F(DepotImageTest, WithImagesOffEveryImageWaitsAndLoadingOneLoadsAllItsUses)
{
    fRoot->fSettings.fFlagA |= TOVA_SETTINGS_NO_IMAGES;
    const tova_pix first = Request("http://p.example/a.gif");
    ASSERT_TRUE(first);
    EXPECT_EQ(Image(first).fState, TOVA_IMAGEINC_STATE_DEFERRED);
    // While images are off, a second request for the URL gets the same deferred inclusion even
    // without the sharing flag.
    EXPECT_EQ(Request("http://p.example/a.gif"), first);
    const tova_pix use = TPageDepot_NewPageImage(fDepot, first, 3, 0);
    ASSERT_TRUE(TPageDepot_LoadImage(fDepot, use, tova_true));
    // Loading doesn't turn the deferred inclusion into a loading one. The use moves in the depot's
    // tree to another inclusion that has a content, so its parent must be looked up again and
    // `first` no longer stands for it.
    const tova_pix loaded = TTree_Parent(&fDepot->fTree, use);
    EXPECT_NE(loaded, first);
    TPageInclusion base;
    ASSERT_TRUE(TPageDepot_ReadInclusion(fDepot, loaded, &base));
    EXPECT_NE(base.fContent, nullptr);
    EXPECT_TRUE(Image(loaded).fFlag & TOVA_IMAGEINC_USED);
    EXPECT_EQ(TPageDepot_FindImageInclusion(fDepot, base.fURL, tova_false, tova_true), tova_pix_nil);
    fRoot->fSettings.fFlagA &= ~TOVA_SETTINGS_NO_IMAGES;
}

TEST_F(DepotImageTest, RequestsWithoutMemoryLeaveNothingBehind)
{
    int32_t result = 0;
    // The first function is one attempt and returns true only when everything was allocated. It
    // frees the URL before looking at the result, so a failed attempt leaves no string behind, and
    // the second function checks that the failure was reported as lack of memory.
    Tova2FailEachAllocation(
        [&]() {
            const TFixedString url = FixedString_NewCS("http://p.example/m.gif");
            if (!url) {
                result = TOVA_E_NOMEM;
                return false;
            }
            const tova_pix pix = TPageDepot_NewImageInclusion(fDepot, url, -1, TOVA_IMAGEINC_NOSELECT);
            TFixedString_Delete(url);
            result = pix ? TOVA_E_OK : TOVA_E_NOMEM;
            if (!pix)
                return false;
            EXPECT_EQ(Image(pix).fFlag, TOVA_IMAGEINC_NOSELECT);
            // Undoes the creation in order: the image's own part, then the part common to all
            // inclusions, and the tree node last, since both earlier calls still reach the record
            // through it.
            TPageImageInclusion_Tidy(fDepot, pix, tova_false, tova_true);
            TPageDepot_TidyInclusion(fDepot, pix);
            TTree_Remove(&fDepot->fTree, pix);
            return true;
        },
        [&]() { EXPECT_EQ(result, TOVA_E_NOMEM); });
}

}  // namespace

namespace {

TEST_F(DepotImageTest, AOnePixelImageIsShownLikeAnyOther)
{
    const tova_pix pix = Request("http://p.example/dot.gif");
    const std::vector<uint8_t> gif = Gif(1, 1);
    // A single pixel is the smallest image there is, and it must get a frame without being taken
    // for an error.
    Feed(pix, gif, gif.size(), true);
    Run(pix);
    EXPECT_EQ(Image(pix).fFlag & (TOVA_IMAGEINC_ERROR | TOVA_IMAGEINC_HASFRAME), TOVA_IMAGEINC_HASFRAME);
    EXPECT_EQ(Image(pix).fImageWidth, 1);
}

// The older handsets format again the blocks of the items a late image
// sizes: one request for the inclusion, none for items of fixed size.
std::vector<std::pair<tova_pix, int32_t>> gArrivals;
// The layout callback below captures nothing, so it reaches its answers and its record of calls
// through these globals. Each row of the test resets both.
std::vector<tova_pix> gOpenItems;

TEST_F(DepotImageTest, OlderHandsetsAskOneFormattingForALateImageOfOpenSize)
{
    TDepotLayoutProcs layout = page_depot_fake::kFakeLayout;
    // Answers whether the item's size is open and so depends on the image. The depot asks this for
    // each use, and a true answer is what leads to a formatting request.
    layout.fImageArrived = [](TBrowserPane*, tova_pix item, int32_t type) -> tova_bool {
        gArrivals.emplace_back(item, type);
        return std::find(gOpenItems.begin(), gOpenItems.end(), item) != gOpenItems.end() ? tova_true : tova_false;
    };
    struct Row {
        bool older;
        std::vector<tova_pix> uses;  // the layout items of the page images
        // Those of `uses` whose size the image decides; the callback answers true for these only.
        std::vector<tova_pix> open;
        int32_t requests;
        size_t asked;
    };
    // With the older rules every use is asked about, but the requests don't add up: items 21 and
    // 23 are both open and still give one request. Item 22 alone is asked and gives none. Without
    // the older rules nobody is asked.
    const Row rows[] = {
        {true, {21}, {21}, 1, 1},       {true, {22}, {}, 0, 1},   {true, {21, 23}, {21, 23}, 1, 2},
        {true, {22, 23}, {23}, 1, 2},   {false, {21}, {21}, 0, 0},
    };
    gTova2DepotLayout = &layout;
    int32_t n = 0;
    for (const Row& row : rows) {
        fBrowser.fDepotClass.fOlderRules = row.older ? tova_true : tova_false;
        gArrivals.clear();
        gOpenItems = row.open;
        fDepot->fFormatRequests = 0;
        // A new URL for each row gives a new inclusion, so uses from earlier rows can't add to the
        // counts. As `n` is raised here, a failure in the first row is reported as 1.
        const tova_pix pix = Request(("http://p.example/late" + std::to_string(n++) + ".gif").c_str());
        for (const tova_pix item : row.uses)
            ASSERT_NE(TPageDepot_NewPageImage(fDepot, pix, item, 0), tova_pix_nil);
        const std::vector<uint8_t> gif = Gif(8, 8);
        Feed(pix, gif, gif.size(), true);
        Run(pix);
        EXPECT_EQ(fDepot->fFormatRequests, row.requests) << n;
        EXPECT_EQ(gArrivals.size(), row.asked) << n;
        if (!gArrivals.empty()) {
            EXPECT_EQ(gArrivals[0], std::make_pair(row.uses[0], int32_t(TOVA_PAGEIMAGE_NORMAL))) << n;
        }
    }
    fBrowser.fDepotClass.fOlderRules = tova_false;
    // `layout` lives on this function's stack, so the global pointer must be cleared before it
    // goes.
    gTova2DepotLayout = nullptr;
}

TEST_F(DepotImageTest, MarkingAShownImageAgainKeepsItsNextStep)
{
    const tova_pix pix = Request("http://p.example/a.gif");
    const tova_pix use = TPageDepot_NewPageImage(fDepot, pix, 3, 0);
    TovaTestClock::Advance(40);
    TPageImage_MarkShown(fDepot, use);
    // The first mark, at tick 40, makes the image due at once. The second comes at tick 80 and
    // must leave 40 in place; otherwise an image marked on every paint would have its next step
    // pushed back each time.
    const uint32_t first = Image(pix).fNextTick;
    EXPECT_EQ(first, tovaGetTickCountPeer());
    TovaTestClock::Advance(40);
    TPageImage_MarkShown(fDepot, use);
    EXPECT_EQ(Image(pix).fNextTick, first);
}

}  // namespace

namespace {

TEST_F(DepotImageTest, ScrollingAnImageOutOfViewReleasesItAndBackDecodesItFromFrameZero)
{
    page_depot_fake::gFake = page_depot_fake::FakeLayout{};
    // Rectangles are given as left, top, width and height. Item 21 lies at the top, and item 22
    // covers rows 500 to 508, well below the first view of 100 rows.
    page_depot_fake::gFake.items[21].box.fBox = TRect{0, 0, 8, 8};
    page_depot_fake::gFake.items[22].box.fBox = TRect{0, 500, 8, 8};
    gTova2DepotLayout = &page_depot_fake::kFakeLayout;
    const tova_pix seen = Request("http://p.example/seen.gif");
    const tova_pix hidden = Request("http://p.example/hidden.gif");
    const tova_pix seen_use = TPageDepot_NewPageImage(fDepot, seen, 21, 0);
    const tova_pix hidden_use = TPageDepot_NewPageImage(fDepot, hidden, 22, 0);
    const std::vector<uint8_t> gif = Gif(8, 8);
    Feed(seen, gif, gif.size(), true);
    Feed(hidden, gif, gif.size(), true);
    Run(seen);
    Run(hidden);
    const TRect view{0, 0, 100, 100};
    EXPECT_FALSE(TPageImage_IsOutside(fDepot, seen_use, &view));
    EXPECT_TRUE(TPageImage_IsOutside(fDepot, hidden_use, &view));
    // Both images have finished decoding, so there is no decoder to stop and the pass returns
    // false, although it does release the hidden image.
    EXPECT_FALSE(TPageDepot_ReleaseHiddenImages(fDepot, &view, tova_false));
    EXPECT_EQ(Image(seen).fState, TOVA_IMAGEINC_STATE_DONE);
    EXPECT_EQ(TWWWImage_Frames(Image(seen).fImage), 1);
    EXPECT_EQ(Image(hidden).fState, TOVA_IMAGEINC_STATE_WAITTYPE);
    EXPECT_TRUE(Image(hidden).fFlag & TOVA_IMAGEINC_RELEASED);
    EXPECT_EQ(TWWWImage_Frames(Image(hidden).fImage), 0);
    // Scrolled back: the pass clears the bit and the step decodes the image again.
    const TRect lower{0, 450, 100, 100};
    (void)TPageDepot_ReleaseHiddenImages(fDepot, &lower, tova_false);
    EXPECT_FALSE(Image(hidden).fFlag & TOVA_IMAGEINC_RELEASED);
    // The pass only lifts the hold. The frames come back through the usual steps, from the content
    // that was kept, without another Feed.
    Run(hidden);
    EXPECT_EQ(Image(hidden).fState, TOVA_IMAGEINC_STATE_DONE);
    EXPECT_EQ(TWWWImage_Frames(Image(hidden).fImage), 1);
    gTova2DepotLayout = nullptr;
}

}  // namespace
