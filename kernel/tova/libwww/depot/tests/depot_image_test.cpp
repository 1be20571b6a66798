// Image inclusions: header and decode-size limits, decoding with the shared
// decoder counts, animation loops, and the load and error events of images.
#include <cstring>
#include <functional>
#include "tova/libwww/browser/tests/document_charset_support.h"
#include "tova/libwww/depot/tests/depot_image_support.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"

namespace {

struct HeaderCase {
    const char* name;
    int32_t width, height, header_limit;
    bool fails;
};

TEST_F(DepotImageTest, HeaderOutsideTheLimitsFailsBeforeAnyPixelIsTaken)
{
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

struct SentTypeCase {
    const char* name;
    int32_t type;
    bool picture;  // the bytes are a GIF's
};

// A type no decoder reads is taken from the bytes; bytes that name no
// picture still fail it, and too few of them to tell wait for the rest.
TEST_F(DepotImageTest, APictureSentUnderATypeNoDecoderReadsIsKnownByItsBytes)
{
    ASSERT_EQ(TPageDepotClass_RegisterDecoder(&fClass, TOVA_MIMEID_GIF, &fGif.fBase), 1);
    const SentTypeCase cases[] = {
        {"a GIF sent as plain text", TOVA_MIMEID_TEXT_PLAIN, true},
        {"a GIF sent as any binary", TOVA_MIMEID_OCTET_STREAM, true},
        {"text sent as plain text", TOVA_MIMEID_TEXT_PLAIN, false},
    };
    int n = 0;
    for (const SentTypeCase& c : cases) {
        const std::string url = "http://example.test/sent" + std::to_string(n++);
        const Bytes whole = c.picture ? GifHeader(12, 7) : Bytes(40, 'x');
        const tova_pix pix = Image(url.c_str(), Bytes(whole.begin(), whole.begin() + 4), false);
        TContent* content = Inclusion(pix).fContent;
        TContent_SetContentType(content, c.type, tova_true);
        EXPECT_EQ(TPageDepot_ImageHeaderStep(&fDepot, pix), 0) << c.name;
        EXPECT_EQ(Part(pix).fState, TOVA_IMAGEINC_OPEN) << c.name << ": four bytes tell nothing yet";
        EXPECT_TRUE(TContent_WriteData(content, whole.data() + 4, int32_t(whole.size()) - 4));
        Steps(3);
        const TPageInclusionImagePart p = Part(pix);
        EXPECT_EQ((p.fFlag & TOVA_IMAGEINC_FAILED) != 0, !c.picture) << c.name;
        if (c.picture) {
            EXPECT_EQ(TContent_ContentType(content), TOVA_MIMEID_GIF) << c.name;
            EXPECT_EQ(p.fNaturalWidth, 12) << c.name;
            EXPECT_EQ(p.fNaturalHeight, 7) << c.name;
        }
    }
}

// A view whose limits grow lets a picture cut down to the old ones find its
// size again; the same or a smaller limit, or a depot not started, keeps what
// is known.
TEST_F(DepotImageTest, GrownImageLimitsFindTheDecodeSizeAgain)
{
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXWIDTH] = -1;  // the pane's limits
    fDepot.fImageSettings.fPaneMaxWidth = 100;
    const tova_pix pix = Image("http://example.test/wide.gif", GifHeader(400, 300), false);
    Steps(2);
    ASSERT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN);
    EXPECT_EQ(Part(pix).fWidth, 100);
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXDECODERS] = 1;
    const tova_pix waiting = Image("http://example.test/waiting.gif", GifHeader(400, 300), false);
    Steps(2);
    ASSERT_EQ(Part(waiting).fState, TOVA_IMAGEINC_READY);
    int32_t w = 0, h = 0;
    TPageDepot_LayoutImageLimits(&fDepot, &w, &h);

    TPageDepot_ImageLimitsChanged(&fDepot, w, h);
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN) << "the same limits";
    fDepot.fImageSettings.fPaneMaxWidth = 50;
    TPageDepot_ImageLimitsChanged(&fDepot, w, h);
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN) << "a smaller limit";
    fDepot.fImageSettings.fPaneMaxWidth = 200;
    fDepot.fFlag &= ~TOVA_DEPOT_STARTED;
    TPageDepot_ImageLimitsChanged(&fDepot, w, h);
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN) << "a depot not started";
    fDepot.fFlag |= TOVA_DEPOT_STARTED;
    TPageDepot_ImageLimitsChanged(&fDepot, w, h);
    EXPECT_FALSE(Part(pix).fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN);
    // Decoding, the larger size starts the picture over: the browser runs
    // again for it. One waiting for a decoder takes the size as it waits.
    fBrowser.fBrowserFlag &= ~TOVA_BROWSER_RUN_AGAIN;
    (void)TPageDepot_ImageDecodeStep(&fDepot, waiting, nullptr);
    EXPECT_EQ(Part(waiting).fState, TOVA_IMAGEINC_READY);
    EXPECT_EQ(Part(waiting).fWidth, 200);
    EXPECT_FALSE(fBrowser.fBrowserFlag & TOVA_BROWSER_RUN_AGAIN);
    (void)TPageDepot_ImageDecodeStep(&fDepot, pix, nullptr);
    EXPECT_EQ(Part(pix).fState, TOVA_IMAGEINC_OPEN);
    EXPECT_TRUE(fBrowser.fBrowserFlag & TOVA_BROWSER_RUN_AGAIN);
    Steps(2);
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_DECODESIZEKNOWN);
    EXPECT_EQ(Part(pix).fWidth, 200);
}

class DepotAnimationTest : public DepotImageTest {
protected:
    // The frames a laid-out animation of three frames and two loops shows,
    // one step each 50 ms until it ends; its inclusion into `out_pix`.
    std::vector<int32_t> FramesShown(const std::function<void()>& step, tova_pix* out_pix)
    {
        const tova_pix pix = Image("http://example.test/anim.gif", Gif(4, 2, 3, 1));
        *out_pix = pix;
        const tova_pix page_image = TPageDepot_AddPageImage(&fDepot, pix, 0, 0, tova_false);
        EXPECT_NE(page_image, tova_pix_nil);
        TPageDepot_MarkImageLaidOut(&fDepot, page_image);
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < 200 && !(Part(pix).fFlag & TOVA_IMAGEINC_ENDED); ++i) {
            step();
            const TWWWImageRecord* r = TWWWImage_Lock(Part(pix).fImage);
            const int32_t current = r->fCurrentFrame;
            TWWWImage_Unlock(Part(pix).fImage);
            if (current >= 0 && (shown.empty() || shown.back() != current)) shown.push_back(current);
            Advance(50);
        }
        return shown;
    }
};

TEST_F(DepotAnimationTest, AnimationWithTwoLoopsStopsOnItsLastFrame)
{
    tova_pix pix = tova_pix_nil;
    EXPECT_EQ(FramesShown([&] { Steps(1); }, &pix), (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
    const TPageInclusionImagePart p = Part(pix);
    ASSERT_TRUE(p.fFlag & TOVA_IMAGEINC_ENDED);
    EXPECT_EQ(TWWWImage_Loops(p.fImage), 2);
    EXPECT_EQ(fClass.fActiveDecoders, 0);
    EXPECT_EQ(fClass.fActiveAnimeDecoders, 0);
    EXPECT_EQ(TPageDepot_ImageAnimationStep(&fDepot, pix), INT_MAX);  // stays on frame 2
}

// A quick progress step, which leaves the page's own work for later,
// still decodes and animates its pictures.
TEST_F(DepotAnimationTest, AQuickProgressStepDecodesAndAnimatesPictures)
{
    tova_pix pix = tova_pix_nil;
    EXPECT_EQ(FramesShown([&] { (void)TPageDepot_Progress(&fDepot, 1); }, &pix), (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_ENDED);
}

TEST_F(DepotImageTest, RestartingAnimationsPlaysAnEndedOneAgainAndLeavesStillImages)
{
    const tova_pix anim = Image("http://example.test/anim.gif", Gif(4, 2, 2, 1));
    const tova_pix still = Image("http://example.test/still.gif", Gif(4, 2, 1, 1));
    for (tova_pix pix : {anim, still}) {
        const tova_pix page_image = TPageDepot_AddPageImage(&fDepot, pix, 0, 0, tova_false);
        ASSERT_NE(page_image, tova_pix_nil);
        TPageDepot_MarkImageLaidOut(&fDepot, page_image);
    }
    auto current = [this](tova_pix pix) {
        const TWWWImageRecord* r = TWWWImage_Lock(Part(pix).fImage);
        const int32_t frame = r ? r->fCurrentFrame : -1;
        TWWWImage_Unlock(Part(pix).fImage);
        return frame;
    };
    for (int32_t i = 0; i < 200 && !(Part(anim).fFlag & TOVA_IMAGEINC_ENDED); ++i) {
        Steps(1);
        Advance(50);
    }
    ASSERT_TRUE(Part(anim).fFlag & TOVA_IMAGEINC_ENDED);
    ASSERT_EQ(current(anim), 1);
    const TPageInclusionImagePart stillBefore = Part(still);

    EXPECT_EQ(TPageDepot_RestartAnimations(&fDepot), 1);
    EXPECT_EQ(Part(still).fFlag, stillBefore.fFlag) << "a still image is left as it is";
    EXPECT_EQ(Part(still).fState, stillBefore.fState);
    (void)TPageDepot_DecodeRemainingImages(&fDepot);  // the page is shown: nothing waits for display
    std::vector<int32_t> shown;
    for (int32_t i = 0; i < 200 && !(Part(anim).fFlag & TOVA_IMAGEINC_ENDED); ++i) {
        Steps(1);
        const int32_t frame = Part(anim).fImage ? current(anim) : -1;
        if (frame >= 0 && (shown.empty() || shown.back() != frame)) shown.push_back(frame);
        Advance(50);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 1, 0, 1})) << "played from the start again";
}

TEST_F(DepotImageTest, ANewPageTakesTheKindsOfPicturesOffFromItsPane)
{
    // The user's image switches reach a page through its pane's settings;
    // backgrounds stay on, which the card viewer's face is drawn from.
    struct Case {
        const char* name;
        uint32_t options;
        uint32_t switches;
        uint32_t images_off;
    };
    const Case cases[] = {
        {"all shown", 0, 0, 0},
        {"every kind switched off", 0, 0x7, 0x5},
        {"inline pictures switched off", 0, 0x1, 0x1},
        {"list markers switched off", 0, 0x4, 0x4},
        {"backgrounds switched off", 0, 0x2, 0},
        {"the pane's own options", 0x2, 0, 0x2},
        {"both together", 0x2, 0x1, 0x3},
    };
    for (const Case& c : cases) {
        fPane->fPage.fOptions = c.options;
        fPane->fSettings.fStyleFlags = c.switches | 0x8000;
        TPageDepot other{};
        TPageDepot_BindClass(&other, &fClass, fPane);
        EXPECT_EQ(other.fImageSettings.fImagesOff, c.images_off) << c.name;
    }
    fPane->fPage.fOptions = 0;
    fPane->fSettings.fStyleFlags = 0;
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
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXDECODERS] = 1;
    // The limit holds the other depot's image back while this one decodes.
    std::swap(fDepot, other);
    const tova_pix theirs = Image("http://example.test/b.gif", GifHeader(8, 8), false);
    Steps(3);
    EXPECT_EQ(Part(theirs).fState, TOVA_IMAGEINC_READY);
    std::swap(fDepot, other);
    EXPECT_EQ(fClass.fActiveDecoders, 1);
    EXPECT_TRUE(TPageDepot_ResetImageDecode(&fDepot, mine, tova_true));
    EXPECT_FALSE(TPageDepot_ResetImageDecode(&fDepot, mine, tova_true));  // nothing left to give back
    EXPECT_EQ(fClass.fActiveDecoders, 0);
    TPageDepot_Tidy(&fDepot, 0);
    TPageDepot_Tidy(&other, 0);
    EXPECT_EQ(fClass.fActiveDecoders, 0);
    EXPECT_EQ(fClass.fActiveAnimeDecoders, 0);
}

// An animation holding its decoder for the frames to come counts as one: the
// limit on still-image decoders lets a still picture decode beside it.
TEST_F(DepotImageTest, ARunningAnimationLeavesTheStillPicturesDecoderFree)
{
    fClass.fImageValues[TOVA_DEPOTCLASS_IMAGE_MAXDECODERS] = 1;
    const tova_pix anim = Image("http://example.test/anim.gif", Gif(4, 2, 3, 1));
    Steps();
    ASSERT_EQ(Part(anim).fState, TOVA_IMAGEINC_DECODING);
    const tova_pix still = Image("http://example.test/still.gif", Gif(2, 2, 1, -1));
    Steps();
    EXPECT_EQ(Part(still).fState, TOVA_IMAGEINC_NONE);
    EXPECT_TRUE(Part(still).fFlag & TOVA_IMAGEINC_HASFRAME);
    EXPECT_EQ(fClass.fActiveAnimeDecoders, 1);
    EXPECT_EQ(fClass.fActiveDecoders, 0);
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
    const tova_pix moved = TPageDepot_MovePageImage(&fDepot, other, first, 3, 0x30);
    ASSERT_NE(moved, tova_pix_nil);
    EXPECT_NE(moved, image);
    EXPECT_EQ(fEvents, (std::vector<int32_t>{312}));
    EXPECT_TRUE(TPageDepot_ReadPageImage(&fDepot, other).fPageImageFlag & TOVA_PAGEIMAGE_DROPPED);
    EXPECT_TRUE(Part(broken).fFlag & TOVA_IMAGEINC_PRUNE);

    // Pruning removes the dropped page image; its inclusion, left with none,
    // is held for the page's next use of the URL.
    TPageDepot_PruneImages(&fDepot);
    EXPECT_EQ(TTree_FirstChild(&fDepot.fTree, broken), tova_pix_nil);
    EXPECT_TRUE(Part(broken).fFlag & TOVA_IMAGEINC_HELD);
    EXPECT_EQ(Part(broken).fState, TOVA_IMAGEINC_OPEN);
    EXPECT_FALSE(Part(broken).fFlag & TOVA_IMAGEINC_EVENTBITS);
}

// Many elements showing one source: a key finds its own page image under
// that inclusion again (not one of another inclusion, nor one made for no
// element that held it first), and each element hears the load once.
TEST_F(DepotImageTest, PageImagesOfOneSourceAreFoundByKeyAndEachHearsTheLoad)
{
    gEvents = &fEvents;
    fTree.Add(1, 0);
    const tova_pix one = Image("http://example.test/one.gif", Gif(2, 2, 1, -1));
    const tova_pix two = Image("http://example.test/two.gif", Gif(2, 2, 1, -1));
    std::vector<tova_pix> made;
    for (uintptr_t n = 2; n <= 6; ++n) {
        ElementWithListener(n);
        made.push_back(TPageDepot_AddPageImage(&fDepot, one, n, n * 0x10, tova_false));
        ASSERT_NE(made.back(), tova_pix_nil);
    }
    const tova_pix unbound = TPageDepot_AddPageImage(&fDepot, one, 0, 0x90, tova_false);
    ASSERT_NE(unbound, tova_pix_nil);
    const struct {
        const char* fName;
        tova_pix fInclusion;
        uintptr_t fElement, fKey;
        tova_pix fFound;  // nil: a page image of its own
    } rows[] = {
        {"a key of the inclusion", one, 4, 0x40, made[2]},
        {"the first key", one, 2, 0x20, made[0]},
        {"a key made for no element", one, 6, 0x90, unbound},
        {"a key of another inclusion", two, 3, 0x30, tova_pix_nil},
        {"a key none holds", one, 5, 0xA0, tova_pix_nil},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const tova_pix found = TPageDepot_AddPageImage(&fDepot, row.fInclusion, row.fElement, row.fKey, tova_false);
        ASSERT_NE(found, tova_pix_nil);
        EXPECT_EQ(TTree_Parent(&fDepot.fTree, found), row.fInclusion);
        EXPECT_EQ(TPageDepot_ReadPageImage(&fDepot, found).fElement, row.fElement);
        if (row.fFound) EXPECT_EQ(found, row.fFound);
        else EXPECT_TRUE(std::find(made.begin(), made.end(), found) == made.end() && found != unbound);
    }
    // A key shown under both sources, its first page image removed: the other
    // is the key's own again, found without a walk.
    const tova_pix first = TPageDepot_AddPageImage(&fDepot, one, 7, 0xB0, tova_false);
    const tova_pix second = TPageDepot_AddPageImage(&fDepot, two, 7, 0xB0, tova_false);
    ASSERT_NE(first, tova_pix_nil);
    ASSERT_NE(second, tova_pix_nil);
    TPageDepot_RemovePageImage(&fDepot, first);
    EXPECT_EQ(TPageDepot_AddPageImage(&fDepot, two, 7, 0xB0, tova_false), second);
    // Each page image with an element hears its inclusion's load: element 3
    // shows both sources, 5 and 6 have a second page image of the first.
    Steps();
    TPageDepot_SendPendingImageEvents(&fDepot);
    std::vector<int32_t> heard = fEvents;
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<int32_t>{212, 312, 312, 412, 512, 512, 612, 612}));
}

TEST_F(DepotImageTest, RemainingImagesDecodeOnceThePageHasLoaded)
{
    fDepot.fImageSettings.fDecodeMode = 2;
    const tova_pix pix = Image("http://example.test/later.gif", Gif(2, 2, 1, -1));
    Steps();
    EXPECT_EQ(Part(pix).fState, TOVA_IMAGEINC_READY);  // waits to be displayed
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_LOADRECORDED);  // its content is all there
    EXPECT_EQ(TPageDepot_DecodeRemainingImages(&fDepot), 1);
    Steps();
    EXPECT_EQ(Part(pix).fState, TOVA_IMAGEINC_NONE);
    EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_HASFRAME);
    EXPECT_EQ(TPageDepot_DecodeRemainingImages(&fDepot), 0);
}

// Pictures whose bytes all came at once (the parts of one saved page) each
// end their decoder before the next one starts: a decoder for every one of
// them at once ran the tank out and left the last pictures broken.
class DepotSmallTankImageTest : public DepotImageTest {
protected:
    int32_t TankBytes() const override { return 2 * 1024 * 1024; }
};

TEST_F(DepotSmallTankImageTest, WholePicturesAllDecodeWithoutADecoderEachAtOnce)
{
    const Bytes still = Gif(1, 1, 1, -1);
    std::vector<tova_pix> pictures;
    for (int i = 0; i < 150; ++i)
        pictures.push_back(Image(("http://example.test/p" + std::to_string(i) + ".gif").c_str(), still));
    for (int i = 0; i < 5 && TPageDepot_StepInclusions(&fDepot, 1) != INT_MAX; ++i) {}  // every header read
    (void)TPageDepot_StepImages(&fDepot);
    EXPECT_EQ(fClass.fActiveDecoders, 0) << "one decoding pass ends every whole picture";
    Steps();
    int broken = 0;
    for (tova_pix pix : pictures) {
        const TPageInclusionImagePart p = Part(pix);
        if ((p.fFlag & TOVA_IMAGEINC_FAILED) || !(p.fFlag & TOVA_IMAGEINC_HASFRAME) || p.fState != TOVA_IMAGEINC_NONE)
            ++broken;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(fClass.fActiveDecoders, 0);
}

class DepotImageRequestTest : public DepotImageTest {
protected:
    tova_pix Request(const char* url, uint32_t flags)
    {
        TURLString u{};
        if (url) u = FixedString_NewCS(url);
        tova_pix pix = tova_pix_nil;
        EXPECT_EQ(TPageDepot_RequestImage(&fDepot, u, 1, flags, &pix), TOVA_E_OK) << (url ? url : "(none)");
        if (u) TFixedString_AddRefCount(u, -1);
        return pix;
    }
};

TEST_F(DepotImageRequestTest, ImagesTurnedOffWaitAsOneInclusionPerURL)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    fDepot.fImageSettings.fImagesOff = 0x1;
    const tova_pix first = Request("http://example.test/a.gif", TOVA_DEPOT_REQIMG_SHARE);
    EXPECT_EQ(Part(first).fState, TOVA_IMAGEINC_NEEDOPEN);
    EXPECT_EQ(Request("http://example.test/a.gif", TOVA_DEPOT_REQIMG_SHARE), first);
    EXPECT_TRUE(fOpenLog.fURLs.empty());
    // Backgrounds are not turned off, and a forced request fetches anyway.
    const tova_pix background = Request("http://example.test/bg.gif", TOVA_DEPOT_REQIMG_BACKGROUND);
    EXPECT_EQ(Part(background).fState, TOVA_IMAGEINC_OPEN);
    const tova_pix forced = Request("http://example.test/b.gif", TOVA_DEPOT_REQIMG_FORCE);
    EXPECT_EQ(Part(forced).fState, TOVA_IMAGEINC_NEEDOPEN);  // fetched, decoded once asked for
    EXPECT_EQ(fOpenLog.fURLs, (std::vector<std::string>{"http://example.test/bg.gif", "http://example.test/b.gif"}));
    // The view reaching a picture of a kind turned off asks for nothing, and
    // the walk over the view's pictures ends all the same.
    fDepot.fImageSettings.fRequestMargin = 0;
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, first, 70, 0x70, tova_false), tova_pix_nil);
    fTree.fImageRects[70] = {0, 0, 10, 10};
    const TRect view{0, 0, 100, 100};
    TPageDepot_RequestAllImagesInRect(&fDepot, &view);
    EXPECT_EQ(Part(first).fState, TOVA_IMAGEINC_NEEDOPEN);
    EXPECT_EQ(fOpenLog.fURLs.size(), 2u);
    fDepot.fImageSettings.fRequestMargin = -1;
    // Requested while the page is made: a shared URL is fetched once.
    fDepot.fImageSettings.fImagesOff = 0;
    const tova_pix shared = Request("http://example.test/c.gif", TOVA_DEPOT_REQIMG_SHARE);
    EXPECT_EQ(Request("http://example.test/c.gif", TOVA_DEPOT_REQIMG_SHARE), shared);
    EXPECT_NE(Request("http://example.test/c.gif", TOVA_DEPOT_REQIMG_NO_SHARE), shared);
    EXPECT_EQ(fOpenLog.fURLs.size(), 4u);
}

TEST_F(DepotImageRequestTest, AnAttributeURLHasItsCharacterReferencesDecoded)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const TURLString base{fPane->fPage.fDocURL};
    const struct {
        const char* text;
        uint32_t flags;
        const char* fetched;
    } rows[] = {
        {"a.gif?x=1&amp;y=2", TOVA_DEPOT_REQIMG_NO_SHARE, "http://example.test/a.gif?x=1&y=2"},
        {"b.gif?x=&#49;", TOVA_DEPOT_REQIMG_NO_SHARE, "http://example.test/b.gif?x=1"},
        // A URL already resolved elsewhere is taken as it stands.
        {"c.gif?x=1&amp;y=2", TOVA_DEPOT_REQIMG_NO_SHARE | TOVA_DEPOT_REQIMG_RESOLVED,
         "http://example.test/c.gif?x=1&amp;y=2"},
    };
    for (const auto& r : rows) {
        ASSERT_NE(TPageDepot_RequestImageText(&fDepot, base, r.text, int32_t(std::strlen(r.text)), r.flags),
                  tova_pix_nil)
            << r.text;
        EXPECT_EQ(fOpenLog.fURLs.back(), r.fetched) << r.text;
    }
}

TEST_F(DepotImageRequestTest, AnAttributeURLIsReadInTheCharsetThePageArrivedIn)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const TURLString base{fPane->fPage.fDocURL};
    const struct {
        int32_t arrived;
        const char* text;  // the picture's name in the page's own bytes
        const char* fetched;
    } rows[] = {
        {TOVA_CHARSET_SHIFT_JIS, "\x89\xE6.gif", "http://example.test/%89%E6.gif"},
        {TOVA_CHARSET_EUC_JP, "\xB2\xE8.gif", "http://example.test/%B2%E8.gif"},
        {TOVA_CHARSET_UTF_8, "\xE7\x94\xBB.gif", "http://example.test/%E7%94%BB.gif"},
    };
    for (const auto& r : rows) {
        const DocumentCharsets charsets(fPane, r.arrived, TOVA_CHARSET_SHIFT_JIS);
        ASSERT_NE(TPageDepot_RequestImageText(&fDepot, base, r.text, int32_t(std::strlen(r.text)),
                                              TOVA_DEPOT_REQIMG_NO_SHARE),
                  tova_pix_nil)
            << r.fetched;
        EXPECT_EQ(fOpenLog.fURLs.back(), r.fetched);
    }
}

TEST_F(DepotImageRequestTest, URLTextsResolveAgainstTheBaseAndASourceChangeMovesThePageImage)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const TURLString base{fPane->fPage.fDocURL};
    const tova_pix a = TPageDepot_RequestImageText(&fDepot, base, "  img/a.gif\n", 12, TOVA_DEPOT_REQIMG_SHARE);
    ASSERT_NE(a, tova_pix_nil);
    EXPECT_EQ(fOpenLog.fURLs, (std::vector<std::string>{"http://example.test/img/a.gif"}));
    EXPECT_EQ(TPageDepot_RequestImageText(&fDepot, base, " \t ", 3, 0),
              fDepot.fStockImages[TOVA_DEPOT_STOCK_EMPTY]);
    EXPECT_EQ(TPageDepot_RequestImageText(&fDepot, base, nullptr, -1, 0),
              fDepot.fStockImages[TOVA_DEPOT_STOCK_NOSOURCE]);

    tova_pix image = TPageDepot_AddPageImage(&fDepot, a, 5, 0x50, tova_false);
    TPageDepot_SetImageAltText(&fDepot, image, "cat", 3);
    const tova_pix old = image;
    ASSERT_EQ(TPageDepot_RebindPageImage(&fDepot, 5, 0x50, "img/b.gif", 9, &image), TOVA_E_OK);
    EXPECT_NE(image, old);
    EXPECT_EQ(fOpenLog.fURLs.back(), "http://example.test/img/b.gif");
    EXPECT_TRUE(TPageDepot_ReadPageImage(&fDepot, old).fPageImageFlag & TOVA_PAGEIMAGE_DROPPED);
    EXPECT_TRUE(TFixedString_IsEqualSS(TPageDepot_ReadPageImage(&fDepot, image).fAltText, "cat", 3));
    EXPECT_TRUE(fDepot.fFlag & TOVA_DEPOT_PRUNE_IMAGES);
}

TEST_F(DepotImageRequestTest, MissingAndForbiddenSourcesGiveInclusionsThatNeverLoad)
{
    struct Case {
        const char* name;
        const char* url;
        uint32_t images_off;
        uint32_t flags;
        int32_t state;
    };
    const Case cases[] = {
        {"no URL", nullptr, 0, TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE, TOVA_IMAGEINC_NONE},
        {"empty URL", "", 0, TOVA_IMAGEINC_FAILED, TOVA_IMAGEINC_NONE},
        {"no URL, images off", nullptr, 0x1, 0, TOVA_IMAGEINC_NEEDOPEN},
        {"another site's image on a page without sub-resources", "http://other.test/x.gif", 0,
         TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE, TOVA_IMAGEINC_NONE},
    };
    for (const Case& c : cases) {
        fDepot.fImageSettings.fImagesOff = c.images_off;
        const tova_pix pix = Request(c.url, TOVA_DEPOT_REQIMG_SHARE);
        EXPECT_EQ(Part(pix).fFlag, c.flags) << c.name;
        EXPECT_EQ(Part(pix).fState, c.state) << c.name;
        EXPECT_EQ(Request(c.url, TOVA_DEPOT_REQIMG_SHARE), pix) << c.name;  // one of each per page
    }
    EXPECT_TRUE(fOpenLog.fURLs.empty());
    // The page's own URL is fetched all the same.
    const tova_pix own = Request("http://example.test/page.html", TOVA_DEPOT_REQIMG_SHARE);
    EXPECT_EQ(Part(own).fState, TOVA_IMAGEINC_OPEN);
    EXPECT_EQ(fOpenLog.fURLs.size(), 1u);
    // The stock inclusions live until the depot goes; a kept depot makes them
    // again, and finds the images the page before it fetched.
    TPageDepot_Tidy(&fDepot, 1);
    ASSERT_EQ(TPageDepot_Initialize(&fDepot, 1), 1);
    EXPECT_EQ(Part(Request(nullptr, 0)).fFlag, TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_NOSOURCE);
    EXPECT_EQ(Request("http://example.test/page.html", TOVA_DEPOT_REQIMG_SHARE), own);
    EXPECT_EQ(Part(own).fState, TOVA_IMAGEINC_OPEN);
    EXPECT_EQ(fOpenLog.fURLs.size(), 1u);  // not fetched again
}

TEST_F(DepotImageTest, ImagesOutOfTheViewGiveBackTheirFramesAndDecodeAgainWhenBack)
{
    const tova_pix seen = Image("http://example.test/seen.gif", Gif(4, 4, 1, -1));
    const tova_pix away = Image("http://example.test/away.gif", Gif(4, 4, 1, -1));
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, seen, 60, 0x60, tova_false), tova_pix_nil);
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, away, 61, 0x61, tova_false), tova_pix_nil);
    fTree.fImageRects[60] = {10, 10, 4, 4};
    fTree.fImageRects[61] = {10, 900, 4, 4};
    Steps();
    ASSERT_EQ(TWWWImage_Frames(Part(away).fImage), 1);
    const TRect view{0, 0, 100, 100};
    EXPECT_FALSE(TPageDepot_DropImagesOutOfRect(&fDepot, &view, tova_false));  // no decoder was running
    EXPECT_EQ(TWWWImage_Frames(Part(seen).fImage), 1);
    EXPECT_FALSE(Part(seen).fFlag & TOVA_IMAGEINC_WAITDISPLAY);
    EXPECT_EQ(TWWWImage_Frames(Part(away).fImage), 0);
    EXPECT_EQ(Part(away).fState, TOVA_IMAGEINC_OPEN);
    Steps();
    EXPECT_EQ(Part(away).fState, TOVA_IMAGEINC_READY);  // waits to be shown again

    const TRect below{0, 850, 100, 100};
    (void)TPageDepot_DropImagesOutOfRect(&fDepot, &below, tova_false);
    Steps();
    EXPECT_EQ(TWWWImage_Frames(Part(away).fImage), 1);
    EXPECT_EQ(TWWWImage_Frames(Part(seen).fImage), 0);
}

TEST_F(DepotImageTest, DecodingRedrawsOnlyTheNewRowsOfItsBoxes)
{
    const tova_pix inclusion = Image("http://example.test/rows.gif", GifHeader(40, 40), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 70, 0x70, tova_false);
    fTree.fImageRects[70] = {0, 0, 80, 80};  // drawn at twice its size
    TPageDepot_MarkImageLaidOut(&fDepot, image);
    Steps(3);
    const TWWWImage decoded = Part(inclusion).fImage;
    ASSERT_TRUE(TWWWImage_AppendFirstFrame(decoded, TOVA_WWWPIXMAP_RGB32, 40, 40));
    auto decode_rows = [&](int32_t top, int32_t rows) {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(decoded, 0);
        map->fUpdateTop = top;
        map->fUpdateRows = rows;
        map->fValidRows = top + rows < 40 ? top + rows : 40;
        TWWWImage_UnlockPixelMap(decoded, 0);
    };
    struct Case {
        const char* name;
        int32_t top, rows;
        std::vector<TRect> redrawn;
    };
    const Case cases[] = {
        {"first rows", 0, 10, {{0, 0, 80, 20}}},
        {"next rows", 10, 5, {{0, 20, 80, 10}}},
        {"nothing new", 15, 0, {}},
    };
    for (const Case& c : cases) {
        fTree.fInvalidated.clear();
        decode_rows(c.top, c.rows);
        (void)TPageDepot_ImageAnimationStep(&fDepot, inclusion);
        ASSERT_EQ(fTree.fInvalidated.size(), c.redrawn.size()) << c.name;
        for (size_t i = 0; i < c.redrawn.size(); ++i) {
            EXPECT_EQ(fTree.fInvalidated[i].fY, c.redrawn[i].fY) << c.name;
            EXPECT_EQ(fTree.fInvalidated[i].fHeight, c.redrawn[i].fHeight) << c.name;
        }
    }
    // A band that runs past the last row goes on at the top: two pieces.
    fTree.fInvalidated.clear();
    decode_rows(35, 10);
    TPageDepot_RefreshImageEntries(&fDepot, inclusion, tova_pix_nil, 0);
    ASSERT_EQ(fTree.fInvalidated.size(), 2u);
    EXPECT_EQ(fTree.fInvalidated[0].fY, 70);
    EXPECT_EQ(fTree.fInvalidated[0].fHeight, 10);
    EXPECT_EQ(fTree.fInvalidated[1].fY, 0);
    EXPECT_EQ(fTree.fInvalidated[1].fHeight, 10);
    // A failed image redraws its whole box as a broken one.
    fTree.fInvalidated.clear();
    TPageDepot_FailImageInclusion(&fDepot, inclusion);
    ASSERT_EQ(fTree.fInvalidated.size(), 1u);
    EXPECT_EQ(fTree.fInvalidated[0].fHeight, 80);
}

// A decode that ends with an error keeps the rows it made and has its boxes
// redrawn, their missing part now broken; one that made none (it failed at
// or right after the header) ends as a failed picture: its error comes, its
// empty frame goes and its boxes are redrawn broken. It stayed a picture
// that had never failed.
TEST_F(DepotImageTest, ADecodeErrorKeepsItsRowsOrFailsThePictureWhenItMadeNone)
{
    const Bytes gif = Gif(40, 40, 1, -1);
    struct Case {
        const char* name;
        size_t cut;
        bool failed;
    };
    const Case cases[] = {
        {"the frame's descriptor, no rows", 44, true},
        {"half of its rows", gif.size() / 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string url = "http://example.test/cut" + std::to_string(n) + ".gif";
        const tova_pix inclusion = Image(url.c_str(), Bytes(gif.begin(), gif.begin() + long(c.cut)));
        const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 80 + n, uintptr_t(0x80 + n), tova_false);
        fTree.fImageRects[80 + n] = {0, 100 * n, 40, 40};
        TPageDepot_MarkImageLaidOut(&fDepot, image);
        fTree.fInvalidated.clear();
        Steps();
        ++n;
        const TPageInclusionImagePart p = Part(inclusion);
        EXPECT_EQ(p.fState, TOVA_IMAGEINC_NONE);
        EXPECT_TRUE(p.fFlag & TOVA_IMAGEINC_DECODEERROR);
        EXPECT_EQ((p.fFlag & TOVA_IMAGEINC_FAILED) != 0, c.failed);
        EXPECT_EQ((p.fFlag & TOVA_IMAGEINC_ERRORRECORDED) != 0, c.failed);
        EXPECT_EQ((p.fFlag & TOVA_IMAGEINC_HASFRAME) != 0, !c.failed);
        EXPECT_EQ(TWWWImage_Frames(p.fImage) == 0, c.failed);
        const bool whole_box = std::any_of(fTree.fInvalidated.begin(), fTree.fInvalidated.end(),
                                           [](const TRect& r) { return r.fHeight == 40; });
        EXPECT_TRUE(whole_box) << "its box drawn again";
    }
}

// The image-select mode may choose a picture that shows a frame; the class's
// procedures have the last word, for pictures and for plug-in streams alike,
// but a picture marked as not to be chosen is never asked about.
TEST_F(DepotImageTest, TheClassDecidesWhichInclusionsTheImageSelectModeMayChoose)
{
    const tova_pix shown = Image("http://example.test/shown.gif", Gif(4, 2, 1, 1));
    const tova_pix marked = Image("http://example.test/marked.gif", Gif(4, 2, 1, 1));
    const tova_pix waiting = Image("http://example.test/waiting.gif", GifHeader(4, 2), false);
    Steps();
    auto* record = static_cast<TPageInclusionImage*>(TTree_LockItem(&fDepot.fTree, marked));
    record->fImage.fFlag |= TOVA_IMAGEINC_NOTSELECTABLE;
    TTree_UnlockItem(&fDepot.fTree, marked);
    const tova_pix stream = Requested("http://example.test/clip.swf", TOVA_PAGEINCL_TYPE_NPSTREAM);
    ASSERT_EQ(TPageDepot_SetInclusionType(&fDepot, stream, TOVA_PAGEINCL_TYPE_NPSTREAM), 1);

    static std::vector<tova_pix> asked;
    asked.clear();
    const TPageDepotSelectProc refuse = [](TPageDepot*, tova_pix inclusion) -> tova_bool {
        asked.push_back(inclusion);
        return tova_false;
    };
    const TPageDepotSelectProc allow = [](TPageDepot*, tova_pix inclusion) -> tova_bool {
        asked.push_back(inclusion);
        return tova_true;
    };
    struct Case {
        const char* name;
        TPageDepotSelectProc image_proc, plugin_proc;
        tova_bool shown, marked, waiting, stream;
    } cases[] = {
        {"built in", nullptr, nullptr, tova_true, tova_false, tova_false, tova_false},
        {"the class refuses pictures", refuse, nullptr, tova_false, tova_false, tova_false, tova_false},
        {"the class allows plug-ins", nullptr, allow, tova_true, tova_false, tova_false, tova_true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fClass.fImageSelectProc = c.image_proc;
        fClass.fPluginSelectProc = c.plugin_proc;
        asked.clear();
        EXPECT_EQ(TPageDepot_CanSelectImage(&fDepot, shown), c.shown);
        EXPECT_EQ(TPageDepot_CanSelectImage(&fDepot, marked), c.marked);
        EXPECT_EQ(TPageDepot_CanSelectImage(&fDepot, waiting), c.waiting);
        EXPECT_EQ(TPageDepot_CanSelectImage(&fDepot, stream), c.stream);
        EXPECT_EQ(std::count(asked.begin(), asked.end(), marked), 0);
    }
    fClass.fImageSelectProc = fClass.fPluginSelectProc = nullptr;
}

}  // namespace

class DepotStepListTest : public DepotImageTest {
protected:
    bool Listed(tova_pix pix)
    {
        return Entries(pix) == 1 && (Inclusion(pix).fInclusionFlag & TOVA_PAGEINCL_FLAG_STEPPING);
    }
    int32_t Entries(tova_pix pix)
    {
        const TPageDepotStepList& list = fDepot.fStepList;
        return int32_t(std::count_if(list.fItems, list.fItems + list.fCount,
                                     [pix](const TPageDepotStepEntry& e) { return e.fPix == pix; }));
    }
    tova_pix LaidOut(const char* url, const Bytes& gif)
    {
        const tova_pix pix = Image(url, gif);
        TPageDepot_MarkImageLaidOut(&fDepot, TPageDepot_AddPageImage(&fDepot, pix, 0, 0, tova_false));
        return pix;
    }
};

TEST_F(DepotStepListTest, PicturesLeaveTheStepsOnceSettledAndComeBackWhenTheirRecordChanges)
{
    const tova_pix anim = LaidOut("http://example.test/anim.gif", Gif(4, 2, 2, 1));
    const tova_pix still = LaidOut("http://example.test/still.gif", Gif(4, 2, 1, 1));
    const tova_pix loading = Image("http://example.test/loading.gif", Gif(4, 2, 1, 1), false);
    for (int32_t i = 0; i < 200 && !(Part(anim).fFlag & TOVA_IMAGEINC_ENDED); ++i) {
        Steps(1);
        Advance(50);
    }
    Steps(2);
    ASSERT_TRUE(Part(anim).fFlag & TOVA_IMAGEINC_ENDED);
    EXPECT_FALSE(Listed(anim)) << "an ended animation has no step left";
    EXPECT_FALSE(Listed(still));
    EXPECT_TRUE(Listed(loading)) << "its content is still coming";
    for (tova_pix stock : fDepot.fStockImages) EXPECT_FALSE(Listed(stock));

    ASSERT_EQ(TPageDepot_RestartAnimations(&fDepot), 1);
    EXPECT_TRUE(Listed(anim));
    EXPECT_FALSE(Listed(still));
    (void)TPageDepot_DecodeRemainingImages(&fDepot);
    Steps();
    EXPECT_EQ(Part(anim).fState, TOVA_IMAGEINC_DECODING) << "decoding again from the list";
    EXPECT_TRUE(Part(anim).fFlag & TOVA_IMAGEINC_HASFRAME);

    TContent_EndWrite(Inclusion(loading).fContent);
    Steps();
    EXPECT_TRUE(Part(loading).fFlag & TOVA_IMAGEINC_HASFRAME);
}

TEST_F(DepotStepListTest, ARemovedInclusionLeavesTheList)
{
    const tova_pix pix = Image("http://example.test/going.gif", Gif(4, 2, 1, 1), false);
    ASSERT_TRUE(Listed(pix));
    (void)TPageDepot_TidyImageInclusion(&fDepot, pix, 0, 1);
    TPageDepot_TidyInclusionPix(&fDepot, pix);
    TTree_Remove(&fDepot.fTree, pix);
    EXPECT_EQ(Entries(pix), 0);
    Steps();  // walks what is left without the item
    TPageDepot_PruneStepList(&fDepot);
    const TPageDepotStepList& list = fDepot.fStepList;
    for (int32_t i = 0; i < list.fCount; ++i) EXPECT_NE(list.fItems[i].fPix, tova_pix_nil);
}

TEST_F(DepotStepListTest, WithoutRoomForTheListEveryInclusionIsStepped)
{
    const tova_pix before = Image("http://example.test/before.gif", Gif(4, 2, 1, 1));
    TPageDepot_FreeStepList(&fDepot);
    fDepot.fStepList.fLost = tova_true;
    const tova_pix after = Image("http://example.test/after.gif", Gif(4, 2, 1, 1));
    (void)TPageDepot_DecodeRemainingImages(&fDepot);
    Steps();
    for (tova_pix pix : {before, after}) {
        EXPECT_EQ(Part(pix).fState, TOVA_IMAGEINC_NONE);
        EXPECT_TRUE(Part(pix).fFlag & TOVA_IMAGEINC_HASFRAME);
    }
    EXPECT_EQ(fDepot.fStepList.fCount, 0);
}

// The image step asks the waiting pictures itself, whatever step ran before
// it: bytes that came since the last step end the wait there.
TEST_F(DepotStepListTest, AnImageStepEndsTheWaitOfAPictureWhoseBytesCame)
{
    const tova_pix coming = Image("http://example.test/coming.gif", Bytes{}, false);
    const tova_pix still = Image("http://example.test/still.gif", Bytes{}, false);
    Steps();
    const TPageDepotStepList& list = fDepot.fStepList;
    auto waits = [&list](tova_pix pix) {
        return std::any_of(list.fItems, list.fItems + list.fCount,
                           [pix](const TPageDepotStepEntry& e) { return e.fPix == pix && e.fWaitingFor; });
    };
    ASSERT_TRUE(waits(coming) && waits(still));
    const Bytes gif = Gif(4, 2, 1, 1);
    TContent* content = Inclusion(coming).fContent;
    ASSERT_TRUE(TContent_WriteData(content, gif.data(), int32_t(gif.size())));
    (void)TPageDepot_StepImages(&fDepot);
    EXPECT_FALSE(waits(coming));
    EXPECT_FALSE(Inclusion(coming).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING);
    EXPECT_TRUE(waits(still)) << "nothing came for it";
    TContent_EndWrite(content);
    (void)TPageDepot_DecodeRemainingImages(&fDepot);
    Steps();
    EXPECT_TRUE(Part(coming).fFlag & TOVA_IMAGEINC_HASFRAME);
}

// The depot's step asks the waiting pictures once, in its inclusion step: a
// picture whose bytes came since the last step has its header read and is
// decoded within the step, as one whose bytes were there from the start.
TEST_F(DepotStepListTest, ADepotStepTakesAPictureWhoseBytesCameSinceTheLastOne)
{
    const Bytes gif = Gif(4, 2, 1, 1);
    const tova_pix coming = Image("http://example.test/coming.gif", Bytes{}, false);
    const tova_pix still = Image("http://example.test/still.gif", Bytes{}, false);
    const tova_pix there = Image("http://example.test/there.gif", gif, true);
    fDepot.fFlag |= TOVA_DEPOT_STARTED;
    (void)TPageDepot_Progress(&fDepot, 1);
    ASSERT_TRUE(Inclusion(coming).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING);
    TContent* content = Inclusion(coming).fContent;
    ASSERT_TRUE(TContent_WriteData(content, gif.data(), int32_t(gif.size())));
    TContent_EndWrite(content);
    (void)TPageDepot_Progress(&fDepot, 1);
    EXPECT_FALSE(Inclusion(coming).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING);
    const int32_t state = Part(coming).fState;
    EXPECT_TRUE(state == TOVA_IMAGEINC_DECODING || state == TOVA_IMAGEINC_NONE) << "its header read: " << state;
    EXPECT_TRUE(Inclusion(still).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING) << "nothing came for it";
    (void)TPageDepot_Progress(&fDepot, 1);
    EXPECT_EQ(Part(coming).fState, Part(there).fState);
    EXPECT_TRUE(Part(coming).fFlag & Part(there).fFlag & TOVA_IMAGEINC_HASFRAME);
}

TEST_F(DepotStepListTest, APictureWithoutBytesWaitsOnItsEntryUntilTheyComeOrItsRecordChanges)
{
    auto waiting_for = [this](tova_pix pix) {
        const TPageDepotStepList& list = fDepot.fStepList;
        for (int32_t i = 0; i < list.fCount; ++i)
            if (list.fItems[i].fPix == pix) return list.fItems[i].fWaitingFor;
        return static_cast<const TContent*>(nullptr);
    };
    const tova_pix coming = Image("http://example.test/coming.gif", Bytes{}, false);
    const tova_pix dropped = Image("http://example.test/dropped.gif", Bytes{}, false);
    Steps();
    for (tova_pix pix : {coming, dropped}) {
        EXPECT_EQ(waiting_for(pix), Inclusion(pix).fContent);
        EXPECT_TRUE(Inclusion(pix).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING);
        EXPECT_EQ(Part(pix).fState, TOVA_IMAGEINC_OPEN);
    }

    const Bytes gif = Gif(4, 2, 1, 1);
    TContent* content = Inclusion(coming).fContent;
    ASSERT_TRUE(TContent_WriteData(content, gif.data(), int32_t(gif.size())));
    TContent_EndWrite(content);
    (void)TPageDepot_DecodeRemainingImages(&fDepot);
    Steps();
    EXPECT_TRUE(Part(coming).fFlag & TOVA_IMAGEINC_HASFRAME) << "stepped again once its bytes came";

    // The content it waited for goes with a write of its record: it no longer waits on it.
    TPageDepot_ReleaseInclusionContent(&fDepot, dropped);
    EXPECT_EQ(waiting_for(dropped), nullptr);
    EXPECT_FALSE(Inclusion(dropped).fInclusionFlag & TOVA_PAGEINCL_FLAG_WAITING);
    Steps();
}

// Animations cut at every byte and arriving in slices: whatever the loop
// count, each ends shown or broken, and the decoders it ran are given back.
TEST_F(DepotAnimationTest, ACutAnimationArrivingInSlicesEndsShownOrBrokenAndGivesItsDecodersBack)
{
    for (int32_t repeats : {-1, 0, 65535}) {
        const Bytes whole = Gif(6, 3, 3, repeats, 0);
        for (size_t cut = 1; cut <= whole.size(); ++cut) {
            SCOPED_TRACE(std::to_string(repeats) + " cut at " + std::to_string(cut));
            const tova_pix pix = Image("http://example.test/cut.gif", Bytes(), false);
            const tova_pix page_image = TPageDepot_AddPageImage(&fDepot, pix, 0, 0, tova_false);
            TPageDepot_MarkImageLaidOut(&fDepot, page_image);
            TContent* content = Inclusion(pix).fContent;
            for (size_t at = 0; at < cut; at += 5) {
                ASSERT_TRUE(TContent_WriteData(content, whole.data() + at, int32_t(std::min<size_t>(5, cut - at))));
                Steps(3);
                Advance(20);
            }
            TContent_EndWrite(content);
            for (int32_t i = 0; i < 40; ++i) {
                Steps(2);
                Advance(20);
            }
            const TPageInclusionImagePart p = Part(pix);
            EXPECT_TRUE((p.fFlag & TOVA_IMAGEINC_FAILED) || (p.fFlag & TOVA_IMAGEINC_HASFRAME)) << std::hex << p.fFlag;
            if (cut == whole.size()) {
                EXPECT_FALSE(p.fFlag & TOVA_IMAGEINC_FAILED);
                EXPECT_EQ(TWWWImage_Frames(p.fImage), 3);
            }
            const int32_t running = p.fDecoder ? 1 : 0;
            EXPECT_EQ(fClass.fActiveDecoders + fClass.fActiveAnimeDecoders, running);
            EXPECT_TRUE(p.fState == TOVA_IMAGEINC_NONE || p.fState == TOVA_IMAGEINC_DECODING) << p.fState;
            (void)TPageDepot_TidyImageInclusion(&fDepot, pix, 0, 1);
            TPageDepot_TidyInclusionPix(&fDepot, pix);
            TTree_Remove(&fDepot.fTree, pix);
            EXPECT_EQ(fClass.fActiveDecoders + fClass.fActiveAnimeDecoders, 0);
        }
    }
}

// A page image the layout does not place (an img not shown, or one whose
// source changed away) shares the animation of a shown one: each new frame
// redraws the shown one's place, not the whole view.
TEST_F(DepotAnimationTest, AFrameOfAnAnimationRedrawsOnlyThePlacesItIsShownIn)
{
    // Shown only where the layout places it, a picture redraws its place alone.
    fTree.fImageRects[72] = {1, 1, 4, 2};
    const tova_pix placed_only = Image("http://example.test/placed.gif", Gif(4, 2, 1, -1));
    TPageDepot_MarkImageLaidOut(&fDepot, TPageDepot_AddPageImage(&fDepot, placed_only, 72, 0x72, tova_false));
    Steps();
    ASSERT_TRUE(Part(placed_only).fFlag & TOVA_IMAGEINC_ENDED);
    EXPECT_EQ(fDepot.fRedrawWanted, 0);

    const tova_pix pix = Image("http://example.test/shared_anim.gif", Gif(4, 2, 2, 0));
    fTree.fImageRects[70] = {5, 6, 4, 2};
    const tova_pix shown_image = TPageDepot_AddPageImage(&fDepot, pix, 70, 0x70, tova_false);
    ASSERT_NE(TPageDepot_AddPageImage(&fDepot, pix, 0, 0x71, tova_false), tova_pix_nil);
    TPageDepot_MarkImageLaidOut(&fDepot, shown_image);
    auto current = [&] {
        const int32_t frame = TWWWImage_Lock(Part(pix).fImage)->fCurrentFrame;
        TWWWImage_Unlock(Part(pix).fImage);
        return frame;
    };
    for (int32_t i = 0; i < 20 && current() < 0; ++i) {
        Steps(1);
        Advance(50);
    }
    ASSERT_EQ(current(), 0);
    // Its first frame is drawn with the whole view: the layout may yet place the other.
    EXPECT_EQ(fDepot.fRedrawWanted, 1);
    fDepot.fRedrawWanted = 0;
    fTree.fInvalidated.clear();
    for (int32_t i = 0; i < 20 && current() == 0; ++i) {
        Advance(50);
        (void)TPageDepot_ImageAnimationStep(&fDepot, pix);
    }
    ASSERT_EQ(current(), 1);
    EXPECT_EQ(fDepot.fRedrawWanted, 0);
    ASSERT_FALSE(fTree.fInvalidated.empty());
    EXPECT_TRUE(TRect_IsEqual(&fTree.fInvalidated.back(), &fTree.fImageRects[70]));
}
