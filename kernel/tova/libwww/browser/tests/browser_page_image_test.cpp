// Browser pages and their pictures: requested, decoded, laid out and drawn
// through the depot, deferred until in view and given back when far from it.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tests/virus_checker_support.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_format.h"

#include <map>

namespace {

// The pictures learnt at once answer each element as a walk of them does:
// by the document element first, else by the layout element, nothing for an
// element that shows none; and the same for a picture shown twice.
TEST_F(BrowserPageTest, PicturesLearntAtOnceAnswerAsAWalkOfThemDoes)
{
    ASSERT_TRUE(LoadFilePage("learnt.gif", Gif(4, 4, 1, 0), "learnt.html",
                             "<html><body><p>a<img src=learnt.gif><img src=learnt.gif>"
                             "<img src=learnt_missing.gif width=4 height=4>b</p></body></html>"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    ASSERT_TRUE(depot && layout);
    TPageEditor* editor = &layout->fEditor;
    std::vector<std::pair<uintptr_t, uintptr_t>> asked = {{0, 0}, {1, 0}, {0, 1}};
    for (tova_pix image : ItemsOf(TOVA_HTML_TAG_IMG)) {
        const uintptr_t doc = TPageEditor_CopyOf<TEditorElement>(editor, image).fDocNode;
        asked.insert(asked.end(), {{doc, image}, {doc, 0}, {0, image}, {doc, 1}, {1, image}});
    }
    ASSERT_EQ(asked.size(), 18u);
    const LearntImagesProbe probe = ProbeLearntImages(depot, asked);
    EXPECT_TRUE(probe.fLearnt);
    EXPECT_EQ(probe.fDiffering, 0);
    EXPECT_EQ(probe.fDifferingUnlearnt, 0);
    EXPECT_EQ(probe.fShown, 15);  // every pair that names a picture by one of its elements
    EXPECT_TRUE(probe.fForgotten);
}

// Each image of a page loaded from a file is requested as the element is
// seen, loaded and decoded by the depot, laid out at its natural size and
// drawn by the depot when the pane paints; an img without a source still
// becomes an image item.
TEST_F(BrowserPageTest, TheImagesOfAFilePageAreLoadedDecodedAndLaidOutAtTheirSize)
{
    ASSERT_TRUE(LoadFilePage("road_image.gif", Gif(8, 4, 2, 0), "road_images.html",
                             "<html><body><p>a<img src=road_image.gif alt=\"pic &amp; &#65;\">b<img alt=none></p>"
                             "</body></html>"));
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    ASSERT_NE(editor->fContextRoot, tova_pix_nil);
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 2u) << Dump(editor, editor->fContextRoot);
    // Laid out at the size its header gave, and the page image knows the item.
    EXPECT_EQ(images[0].fItem.fRect.fWidth, 8);
    EXPECT_EQ(images[0].fItem.fRect.fHeight, 4);
    EXPECT_NE(images[0].fPageImage, images[1].fPageImage);
    // The alternative text is kept with its character references decoded.
    EXPECT_TRUE(TFixedString_IsEqualSS(TPageDepot_PageImageAltText(depot, images[0].fPageImage), "pic & A", 7));
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_HAS_IMAGES);
    // The made page lets its images send their load events.
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_IMAGE_EVENTS);

    // Painted, the decoded frame is blitted whole into the item's place.
    static std::vector<TRect> blits;
    blits.clear();
    TAWSInterface display{};
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(
        +[](void*, void*, const void* pixels, const TRect* rect, int32_t sx, int32_t sy) {
            const auto* map = static_cast<const TWWWPixelMap*>(pixels);
            if (map->fWidth == 8 && map->fHeight == 4 && sx == 0 && sy == 0) blits.push_back(*rect);
        });
    fBrowser.fAWSDisplay[0] = &display;
    int32_t dc = 0;
    const TRect all{0, 0, 240, 320};
    TBrowser_PanePaint(&fBrowser, fRoot, &dc, &all);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].fWidth, 8);
    EXPECT_EQ(blits[0].fHeight, 4);
    EXPECT_GT(blits[0].fX, 0) << "after the text before it";

    // The page's inclusions give their URLs once each.
    TBrowserPaneURLs urls;
    ASSERT_EQ(TBrowserPane_CollectURLs(fRoot, &urls), 1);
    int32_t charset = 0;
    const TFixedString first = TBrowserPane_URLAt(&urls, 0, &charset);
    ASSERT_TRUE(first);
    const std::string text(static_cast<const char*>(tova_std_handle_lock(first)) + TOVA_FIXEDSTRING_TEXT,
                           size_t(TFixedString_Length(first)));
    tova_std_handle_unlock(first);
    EXPECT_EQ(text, "file://" + BrowserTestDir() + "road_image.gif");
    EXPECT_FALSE(TBrowserPane_URLAt(&urls, 1, &charset));
    TBrowserPane_FreeURLs(&urls);
    EXPECT_EQ(urls.fCount, 0);

    // A new frame of the image redraws its own place, not the whole view.
    TRect place{};
    ASSERT_TRUE(TPageDepot_ImageEntryRect(depot, images[0].fPageImage, &place));
    EXPECT_TRUE(TRect_IsEqual(&place, &blits[0]));
    static std::vector<TRect> invalidated;
    invalidated.clear();
    display.fWords[kAWSSlot_InvalidateRect] =
        reinterpret_cast<void*>(+[](void*, const TRect* rect) { invalidated.push_back(*rect); });
    depot->fRedrawWanted = 0;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, images[0].fPageImage);
    TPageDepot_RefreshImageEntries(depot, inclusion, images[0].fPageImage, TOVA_IMAGEREFRESH_WHOLE);
    fBrowser.fAWSDisplay[0] = nullptr;
    ASSERT_EQ(invalidated.size(), 1u);
    EXPECT_TRUE(TRect_IsEqual(&invalidated[0], &place));
    EXPECT_EQ(depot->fRedrawWanted, 0);
    std::remove((BrowserTestDir() + "road_images.html").c_str());
    std::remove((BrowserTestDir() + "road_image.gif").c_str());
}

int32_t gPictureURLLevel = 0;
// The virus level of a URL: pictures have the one set, the page itself none.
int32_t PictureURLLevel(TVirusChecker*, const char* url, int32_t length, int32_t)
{
    return length > 4 && std::string(url + length - 4, 4) == ".gif" ? gPictureURLLevel : 0;
}
// The page's own data is clean: all of it is cleared.
int32_t CleanData(TVirusChecker*, const void*, int32_t length, tova_bool, int32_t* cleared)
{
    *cleared = length;
    return 0;
}

// A picture that the page's URL check holds back is named to the user, and
// the user's answer (to load the one named) lets it load.
TEST_F(BrowserPageTest, APictureHeldForItsURLsVirusLevelIsNamedToTheUserAndLoadsOnceAnswered)
{
    VirusCheckers checkers;
    checkers.fURL.fCheckURLProc = PictureURLLevel;
    checkers.fData.fCheckProc = CleanData;
    TBrowser_SetVirusCheckerFactory(&fBrowser, checkers.Factory(true, true));
    gPictureURLLevel = 3;
    fVirusAnswer = 0;
    const bool loaded = LoadFilePage("held_image.gif", Gif(8, 4, 1, 0), "held_images.html",
                                     "<html><body><p>a<img src=held_image.gif>b</p></body></html>");
    ASSERT_TRUE(loaded);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    const std::vector<TEditorImage> images = ImageRecords(&parts->fLayout.fEditor);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix inclusion = TTree_Parent(&depot->fTree, images[0].fPageImage);
    const uint32_t virus = TTree_ReadItem<TPageInclusion>(&depot->fTree, inclusion).fVirusFlag;
    EXPECT_EQ(virus & TOVA_PAGEINCL_VIRUS_LEVEL, 3u);
    EXPECT_NE(virus & TOVA_PAGEINCL_POSTED_DETECTVIRUS, 0u) << "the user was told";
    EXPECT_NE(virus & TOVA_PAGEINCL_VIRUS_ANSWERED, 0u);
    EXPECT_EQ(images[0].fItem.fRect.fWidth, 8) << "the answer let the picture load";
    EXPECT_NE(depot->fVirusCheckFlag & TOVA_DEPOT_VIRUS_CHECK_ENDED, 0u) << "the page's check ended";
    TBrowserPane_EndPage(fRoot);
    TBrowser_SetVirusCheckerFactory(&fBrowser, nullptr);
    std::remove((BrowserTestDir() + "held_images.html").c_str());
    std::remove((BrowserTestDir() + "held_image.gif").c_str());
}

// A picture not requested while the page was made is fetched once it lies in
// the view; its size comes after its line was wrapped, and the line is
// formatted again at that size without the layout waiting for it.
TEST_F(BrowserPageTest, ADeferredPictureIsFetchedInViewAndItsLateSizeLaysItsLineOutAgain)
{
    ASSERT_TRUE(LoadFilePage("late_image.gif", Gif(8, 4, 1, 0), "late_images.html",
                             "<html><body><p>a<img src=late_image.gif>b</p></body></html>"));
    const std::string later = BrowserTestDir() + "late_image2.gif";
    FILE* file = std::fopen(later.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const Bytes bigger = Gif(16, 10, 1, 0);
    std::fwrite(bigger.data(), 1, bigger.size(), file);
    std::fclose(file);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    const std::vector<tova_pix> items = ImageItems(editor);
    ASSERT_FALSE(items.empty());
    const tova_pix item = items[0];
    auto shown = [&] { return TTree_ReadItem<TEditorImage>(&editor->fTree, item); };
    ASSERT_EQ(shown().fItem.fRect.fWidth, 8);

    // The page now defers its pictures to the view; the img's source changes
    // (as a script would change it) and the page maker points its box at the
    // new page image.
    depot->fImageSettings.fRequestMargin = 0;
    fWindow->fSettings.fImageLoadMargin = 0;
    tova_pix page_image = shown().fPageImage;
    const tova_pix element = TTree_ReadItem<TEditorInline>(&editor->fTree, shown().fItem.fInline).fElement;
    const tova_pix key = TTree_ReadItem<TEditorElement>(&editor->fTree, element).fDocNode;
    ASSERT_EQ(TPageDepot_RebindPageImage(depot, uintptr_t(element), uintptr_t(key), "late_image2.gif", 15, &page_image),
              TOVA_E_OK);
    TPageEditor_EditAs<TEditorImage>(editor, item, [&](TEditorImage* i) { i->fPageImage = page_image; });
    const tova_pix waiting = TTree_Parent(&depot->fTree, page_image);
    EXPECT_EQ(TPageDepot_ImageLoadState(depot, waiting), kImageNotRequested);

    // Outside the rectangle nothing is asked for; the depot's progress asks
    // for what lies in the view, and its page image (the one the box knows)
    // moves to the inclusion that loads it.
    const TRect away{0, 5000, 240, 320};
    TPageDepot_RequestAllImagesInRect(depot, &away);
    EXPECT_EQ(TTree_Parent(&depot->fTree, page_image), waiting);
    EXPECT_EQ(shown().fItem.fRect.fWidth, 8);
    (void)RunBrowser();
    EXPECT_NE(TTree_Parent(&depot->fTree, page_image), waiting);
    EXPECT_EQ(shown().fItem.fRect.fWidth, 16);
    EXPECT_EQ(shown().fItem.fRect.fHeight, 10);
    EXPECT_EQ(shown().fPageImage, page_image);
    // A second request finds nothing left to fetch.
    EXPECT_EQ(TPageDepot_LoadDeferredImage(depot, page_image, tova_true), 0);
    std::remove((BrowserTestDir() + "late_images.html").c_str());
    std::remove((BrowserTestDir() + "late_image.gif").c_str());
    std::remove(later.c_str());
}

// An 8 by 4 still GIF written as such a file; its path.
std::string WriteGifFile(const std::string& name)
{
    const Bytes gif = Gif(8, 4, 1, 0);
    return WriteTempFile(name, std::string(gif.begin(), gif.end()));
}

// A page image's load state once its picture is decoded.
constexpr int32_t kDecoded = 0;

// A page with one picture at its top and one 3000 pixels below, both loaded
// with the view by the lower one (the image-load margin at the view); the
// pictures' page images in document order, none when the load failed.
class FarPicturesTest : public BrowserPageTest {
protected:
    std::vector<tova_pix> LoadFarPictures(const std::string& stem)
    {
        fStem = stem;
        TBrowser_WindowSetTableLayout(&fBrowser, fWindow, 0);
        (void)WriteGifFile(stem + "_far.gif");
        const std::string html = "<html><body><img src=" + stem + "_near.gif width=8 height=4>"
                                 "<div style=\"height:3000px\"></div><img src=" + stem +
                                 "_far.gif width=8 height=4></body></html>";
        if (!LoadFilePage((stem + "_near.gif").c_str(), Gif(8, 4, 1, 0), (stem + "_images.html").c_str(),
                          html.c_str()))
            return {};
        TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
        if (!parts) return {};
        fDepot = &parts->fDepot;
        TPageEditor* editor = &parts->fLayout.fEditor;
        std::vector<tova_pix> images;
        for (tova_pix item : ImageItems(editor)) images.push_back(TTree_ReadItem<TEditorImage>(&editor->fTree, item).fPageImage);
        fImages = images;
        return images;
    }
    // The same page with the view moved down by the lower picture once both
    // were loaded; none when a step failed.
    std::vector<tova_pix> LoadFarPicturesViewedFromBelow(const std::string& stem)
    {
        const std::vector<tova_pix> images = LoadFarPictures(stem);
        TRect far{};
        if (images.size() != 2 || !TPageDepot_ImageEntryRect(fDepot, images[1], &far)) return {};
        (void)TBrowserPane_ScrollTo(fRoot, 0, far.fY - 100);
        (void)RunBrowser();
        return images;
    }
    void TearDown() override
    {
        for (const char* name : {"_near.gif", "_far.gif", "_images.html"})
            std::remove((BrowserTestDir() + fStem + name).c_str());
        BrowserPageTest::TearDown();
    }
    int32_t State(tova_pix image) { return TPageDepot_ImageLoadState(fDepot, TTree_Parent(&fDepot->fTree, image)); }
    // The load state of the loaded page's picture `i`, in document order.
    int32_t StateOf(size_t i) { return State(fImages.at(i)); }

    std::string fStem;
    TPageDepot* fDepot = nullptr;
    std::vector<tova_pix> fImages;
};

// An img whose page gives both sides is laid out at them whether or not its
// picture ever tells its own size; one without them takes the picture's.
TEST_F(BrowserPageTest, AnImgWithBothSizesGivenIsLaidOutAtThemWithoutItsPicturesSize)
{
    const std::string broken = WriteTempFile("sized_broken.gif", "not a picture at all");
    ASSERT_TRUE(LoadFilePage("sized_good.gif", Gif(8, 4, 1, 0), "sized_images.html",
                             "<html><body><p><img src=sized_broken.gif width=80 height=40>"
                             "<img src=sized_good.gif width=80 height=40><img src=sized_good.gif></p></body></html>"));
    RunWindow();
    TPageEditor* editor = RootEditor();
    ASSERT_NE(editor, nullptr);
    std::vector<TRect> boxes;
    for (tova_pix item : ImageItems(editor)) boxes.push_back(TTree_ReadItem<TEditorImage>(&editor->fTree, item).fItem.fRect);
    struct Case {
        const char* name;
        int32_t width, height;
    } cases[] = {{"both given, no size of its own", 80, 40}, {"both given", 80, 40}, {"none given", 8, 4}};
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(boxes[i].fWidth, cases[i].width);
        EXPECT_EQ(boxes[i].fHeight, cases[i].height);
    }
    std::remove(broken.c_str());
    std::remove((BrowserTestDir() + "sized_good.gif").c_str());
    std::remove((BrowserTestDir() + "sized_images.html").c_str());
}

// An img whose picture never tells its size (missing, not a picture) and
// whose page gives none is laid out at its placeholder's size, so its
// alternative text has room; it had no box at all.
TEST_F(BrowserPageTest, AnUnsizedImgWhosePictureNeverComesGetsItsPlaceholdersBox)
{
    const std::string broken = WriteTempFile("unsized_broken.png", "not a picture at all");
    ASSERT_TRUE(LoadFilePage("unsized_good.gif", Gif(8, 4, 1, 0), "unsized_images.html",
                             "<html><body><p><img src=unsized_missing.png alt=\"no picture\">"
                             "<img src=unsized_broken.png alt=\"no picture\"><img src=unsized_missing.png>"
                             "</p></body></html>"));
    RunWindow();
    TPageEditor* editor = RootEditor();
    ASSERT_NE(editor, nullptr);
    const std::vector<tova_pix> items = ImageItems(editor);
    constexpr uint32_t kShowsText = 0x20;
    struct Case {
        const char* name;
        bool text;
    } cases[] = {{"missing, with a text", true}, {"not a picture, with a text", true}, {"missing, without a text", false}};
    ASSERT_EQ(items.size(), std::size(cases));
    std::vector<TRect> boxes;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TEditorImage image = TTree_ReadItem<TEditorImage>(&editor->fTree, items[i]);
        EXPECT_GT(image.fItem.fRect.fWidth, 0);
        EXPECT_GT(image.fItem.fRect.fHeight, 2) << "a line of text and the frame";
        EXPECT_EQ((uint32_t(image.fWord) & kShowsText) != 0, cases[i].text) << "the placeholder's flags";
        boxes.push_back(image.fItem.fRect);
    }
    EXPECT_GT(boxes[0].fWidth, boxes[2].fWidth + 20) << "the text's room";
    EXPECT_EQ(boxes[1].fWidth, boxes[0].fWidth);
    EXPECT_EQ(boxes[1].fHeight, boxes[0].fHeight);
    std::remove(broken.c_str());
    std::remove((BrowserTestDir() + "unsized_good.gif").c_str());
    std::remove((BrowserTestDir() + "unsized_images.html").c_str());
}

// A picture whose header gives its size and whose decode then fails with
// nothing to show ends as a missing one and one that is no picture at all:
// failed, and painted with the built-in broken picture in its box. It kept
// an empty frame of its size with no picture in it.
TEST_F(BrowserPageTest, APictureFailingAfterItsHeaderIsPaintedBrokenAsAMissingOne)
{
    ASSERT_EQ(TBrowser_SetDefaultImage(&fBrowser), 1);
    Bytes header_only = Gif(40, 30, 1, -1);
    header_only.resize(44);  // the screen, its colours and the frame's descriptor: no rows
    const std::string noise = WriteTempFile("after_noise.png", "not a picture at all");
    ASSERT_TRUE(LoadFilePage("after_header.gif", header_only, "after_header.html",
                             "<html><body><p><img src=after_missing.png alt=gone><img src=after_noise.png alt=gone>"
                             "<img src=after_header.gif alt='gone, and far wider than its box'></p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    TPageDepot* depot = &parts->fDepot;
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[2].fItem.fRect.fWidth, 40) << "laid out at its header's size";
    EXPECT_EQ(images[2].fItem.fRect.fHeight, 30);

    static std::vector<TRect> icons;
    icons.clear();
    // The display draws a text whole from its start: the clip must cut a
    // text wider than its box.
    static TRect clip;
    static std::vector<TRect> long_text_clips;
    long_text_clips.clear();
    TAWSInterface display{};
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_DrawPixelMap] = reinterpret_cast<void*>(
        +[](void*, void*, const void* pixels, const TRect* rect, int32_t, int32_t) {
            const auto* map = static_cast<const TWWWPixelMap*>(pixels);
            if (map->fWidth == 16 && map->fHeight == 16) icons.push_back(*rect);
        });
    display.fWords[kAWSSlot_SetClip] =
        reinterpret_cast<void*>(+[](void*, void*, const TRect* rect) { clip = *rect; });
    display.fWords[kAWSSlot_DrawText] = reinterpret_cast<void*>(
        +[](void*, void*, void*, const char* text, int32_t length, int32_t, int32_t, int32_t, int32_t, int32_t,
            uint32_t, int32_t) {
            if (std::string(text, size_t(length)).rfind("gone, and", 0) == 0) long_text_clips.push_back(clip);
        });
    fBrowser.fAWSDisplay[0] = &display;
    int32_t dc = 0;
    const TRect all{0, 0, 240, 320};
    clip = all;
    TBrowser_PanePaint(&fBrowser, fRoot, &dc, &all);
    TRect narrow{};
    ASSERT_TRUE(TPageDepot_ImageEntryRect(depot, images[2].fPageImage, &narrow));
    ASSERT_FALSE(long_text_clips.empty()) << "the long text is drawn";
    for (const TRect& r : long_text_clips) {
        EXPECT_GE(r.fX, narrow.fX);
        EXPECT_LE(r.fX + r.fWidth, narrow.fX + narrow.fWidth) << "cut at its box";
        EXPECT_LE(r.fY + r.fHeight, narrow.fY + narrow.fHeight);
    }
    EXPECT_EQ(clip.fWidth, all.fWidth) << "the clip is the paint's again after the text";
    constexpr uint32_t kFailed = 0x4;
    const char* names[] = {"missing", "not a picture", "failing after its header"};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const uint32_t flags = TPageDepot_ImageFlags(depot, TTree_Parent(&depot->fTree, images[i].fPageImage));
        EXPECT_TRUE(flags & kFailed);
        TRect box{};
        ASSERT_TRUE(TPageDepot_ImageEntryRect(depot, images[i].fPageImage, &box));
        const auto inside = std::count_if(icons.begin(), icons.end(), [&](const TRect& r) {
            return r.fX >= box.fX && r.fY >= box.fY && r.fX + r.fWidth <= box.fX + box.fWidth &&
                   r.fY + r.fHeight <= box.fY + box.fHeight;
        });
        EXPECT_EQ(inside, 1) << "the broken picture in its box";
    }
    std::remove(noise.c_str());
    std::remove((BrowserTestDir() + "after_header.gif").c_str());
    std::remove((BrowserTestDir() + "after_header.html").c_str());
}

// Pages whose pictures are missing, painted whole through a display whose
// words each test sets.
class AltTextDrawTest : public BrowserPageTest {
protected:
    TAWSInterface* Display()
    {
        TAWSInterface_Init(&fDisplay);
        return &fDisplay;
    }
    // What each text was last drawn with, by its text.
    struct DrawnText {
        uintptr_t fFont;
        TRect fRect;
        uint32_t fColour;
        int32_t fFlags;
    };
    static inline std::map<std::string, DrawnText> sTexts;
    // A display that keeps each drawn text in sTexts (emptied here).
    TAWSInterface* TextCapture()
    {
        sTexts.clear();
        TAWSInterface* display = Display();
        display->fWords[kAWSSlot_DrawText] = reinterpret_cast<void*>(
            +[](void*, void*, void* font, const char* text, int32_t length, int32_t, int32_t x, int32_t y, int32_t w,
                int32_t h, uint32_t colour, int32_t flags) {
                sTexts[std::string(text, size_t(length))] = {reinterpret_cast<uintptr_t>(font), {x, y, w, h}, colour,
                                                             flags};
            });
        return display;
    }
    void Paint()
    {
        fBrowser.fAWSDisplay[0] = &fDisplay;
        int32_t dc = 0;
        const TRect all{0, 0, 240, 320};
        TBrowser_PanePaint(&fBrowser, fRoot, &dc, &all);
    }
    // The page, beside a picture of the stem's name, shown; its parts (nil when it did not load).
    TBrowserPageParts* ShowPage(const std::string& stem, const char* html)
    {
        if (!LoadFilePage((stem + ".gif").c_str(), Gif(4, 4, 1, 0), (stem + ".html").c_str(), html)) return nullptr;
        RunWindow();
        return TBrowserPane_PageParts(fRoot);
    }
    void RemovePage(const std::string& stem)
    {
        std::remove((BrowserTestDir() + stem + ".gif").c_str());
        std::remove((BrowserTestDir() + stem + ".html").c_str());
    }
    TAWSInterface fDisplay{};
};

// A missing picture's alternative text is drawn in the page's default font,
// the font its placeholder was measured in, wherever the picture stands: in
// a heading it was drawn in the heading's larger font and cut at its box.
TEST_F(AltTextDrawTest, AlternativeTextsAreDrawnInTheFontTheirPlaceholdersWereMeasuredIn)
{
    TBrowserPageParts* parts = ShowPage("alt_font", "<html><body><h1>a<img src=alt_font_missing.png alt=heading>b</h1>"
                                                    "<p style='font-size:8px'>c<img src=alt_font_missing.png alt=small>d</p>"
                                                    "<p>e<img src=alt_font_missing.png alt=plain>f</p></body></html>");
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    ASSERT_NE(depot->fDefaultFontPix, tova_pix_nil);
    const uintptr_t default_font = TTree_ReadItem<TPageFont>(&depot->fTree, depot->fDefaultFontPix).fFontHandle;
    TextCapture();
    Paint();
    ASSERT_TRUE(sTexts.count("a"));
    ASSERT_NE(sTexts["a"].fFont, default_font) << "the heading's own text has a font of its own";
    for (const char* alt : {"heading", "small", "plain"}) {
        SCOPED_TRACE(alt);
        ASSERT_TRUE(sTexts.count(alt)) << "the text is drawn";
        EXPECT_EQ(sTexts[alt].fFont, default_font);
    }
    RemovePage("alt_font");
}

// A missing picture's alternative text runs in its element's direction, as
// the text round it does; it was always drawn left to right.
TEST_F(AltTextDrawTest, AnAlternativeTextRunsInItsElementsDirection)
{
    ASSERT_NE(ShowPage("alt_dir", "<html><body><p>a<img src=alt_dir_missing.png alt=ltr>b</p>"
                                  "<p style='direction:rtl'>c<img src=alt_dir_missing.png alt=rtl>d</p>"
                                  "<p style='direction:rtl'>e<img src=alt_dir_missing.png alt=override"
                                  " style='unicode-bidi:bidi-override'>f</p></body></html>"),
              nullptr);
    TextCapture();
    Paint();
    const struct {
        const char* text;
        int32_t flags;
    } cases[] = {{"ltr", 0}, {"rtl", 1}, {"override", 1 | 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(sTexts.count(c.text)) << "the text is drawn";
        EXPECT_EQ(sTexts[c.text].fFlags, c.flags);
    }
    ASSERT_TRUE(sTexts.count("c"));
    EXPECT_EQ(sTexts["c"].fFlags, 1) << "as the text beside it";
    RemovePage("alt_dir");
}

// A missing picture's alternative text in a blinking run hides with the
// run's text in the hidden blink phase and shows with it again; the text
// of a picture that does not blink stays. It was drawn in both phases.
TEST_F(AltTextDrawTest, AnAlternativeTextBlinksWithItsElementsText)
{
    TBrowserPageParts* parts = ShowPage("alt_blink", "<html><body><p><span style='text-decoration:blink'>a"
                                                     "<img src=alt_blink_missing.png alt=blinking>b</span></p>"
                                                     "<p>c<img src=alt_blink_missing.png alt=steady>d</p></body></html>");
    ASSERT_NE(parts, nullptr);
    for (const bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden phase" : "shown phase");
        if (hidden)
            parts->fDepot.fFlag |= TOVA_DEPOT_BLINK_PHASE;
        else
            parts->fDepot.fFlag &= ~uint32_t(TOVA_DEPOT_BLINK_PHASE);
        TextCapture();
        Paint();
        EXPECT_EQ(sTexts.count("a"), hidden ? 0u : 1u) << "the blinking run's own text";
        EXPECT_EQ(sTexts.count("blinking"), hidden ? 0u : 1u);
        EXPECT_EQ(sTexts.count("steady"), 1u);
    }
    RemovePage("alt_blink");
}

// A missing picture's alternative text carries the lines its element's text
// would have: underlined in an underlined run, struck through in a struck
// one. It never had any.
TEST_F(AltTextDrawTest, AnAlternativeTextCarriesItsElementsTextLines)
{
    ASSERT_NE(ShowPage("alt_lines", "<html><body><p>a<img src=alt_lines_missing.png alt=plain>b</p>"
                                    "<p><u>c<img src=alt_lines_missing.png alt=underlined>d</u></p>"
                                    "<p><span style='text-decoration:line-through'>e"
                                    "<img src=alt_lines_missing.png alt=struck>f</span></p></body></html>"),
              nullptr);
    struct Fill {
        TRect fRect;
        uint32_t fColour;
    };
    static std::vector<Fill> fills;
    fills.clear();
    TAWSInterface* display = TextCapture();
    display->fWords[kAWSSlot_FillRect] = reinterpret_cast<void*>(
        +[](void*, void*, const TRect* rect, uint32_t colour) { fills.push_back({*rect, colour}); });
    Paint();
    // The lines drawn in a text's colour from its start, within its height.
    auto lines_of = [&](const char* text) {
        const DrawnText t = sTexts[text];
        std::vector<TRect> lines;
        for (const Fill& f : fills)
            if ((f.fColour & 0xFFFFFF) == (t.fColour & 0xFFFFFF) && f.fRect.fX == t.fRect.fX &&
                f.fRect.fY >= t.fRect.fY && f.fRect.fY < t.fRect.fY + t.fRect.fHeight)
                lines.push_back({f.fRect.fX, f.fRect.fY - t.fRect.fY, f.fRect.fWidth, f.fRect.fHeight});
        return lines;
    };
    const struct {
        const char* text;
        const char* beside;  // the page's text before the picture, nil: none with lines
    } cases[] = {{"plain", nullptr}, {"underlined", "c"}, {"struck", "e"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(sTexts.count(c.text)) << "the text is drawn";
        const std::vector<TRect> lines = lines_of(c.text);
        if (!c.beside) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_TRUE(sTexts.count(c.beside));
        const std::vector<TRect> beside = lines_of(c.beside);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(beside.size(), 1u);
        EXPECT_GT(lines[0].fWidth, 0);
        EXPECT_LE(lines[0].fWidth, sTexts[c.text].fRect.fWidth) << "within the text's room";
        EXPECT_EQ(lines[0].fY, beside[0].fY) << "placed as the page's text places it";
        EXPECT_EQ(lines[0].fHeight, beside[0].fHeight) << "as thick";
    }
    RemovePage("alt_lines");
}

// A picture whose page gives both sides is never laid out again once its own
// size comes; the line that placed it marks it laid out, so its decoded frame
// is shown (the single frame of a still picture shown ends its animation). A
// picture that only such an img shows stayed an empty frame.
TEST_F(BrowserPageTest, APictureOnlyASizedImgShowsHasItsFrameShownOnceDecoded)
{
    constexpr uint32_t kLaidOut = 0x10, kEnded = 0x2;
    ASSERT_TRUE(LoadFilePage("sized_only.gif", Gif(8, 4, 1, 0), "sized_only.html",
                             "<html><body><p>a<img src=sized_only.gif width=32 height=16>b</p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> items = ImageItems(editor);
    ASSERT_EQ(items.size(), 1u);
    const TEditorImage image = TTree_ReadItem<TEditorImage>(&editor->fTree, items[0]);
    EXPECT_EQ(image.fItem.fRect.fWidth, 32);
    EXPECT_EQ(image.fItem.fRect.fHeight, 16);
    TPageDepot* depot = &parts->fDepot;
    const uint32_t flags = TPageDepot_ImageFlags(depot, TTree_Parent(&depot->fTree, image.fPageImage));
    EXPECT_EQ(flags & (kLaidOut | kEnded), kLaidOut | kEnded);
    std::remove((BrowserTestDir() + "sized_only.gif").c_str());
    std::remove((BrowserTestDir() + "sized_only.html").c_str());
}

// Where the class holds animations back until they are seen, an animated img
// plays once the pane has drawn it. Only backgrounds were let go when drawn:
// an img's animation stood still on its first frame.
TEST_F(BrowserPageTest, AnAnimationHeldBackUntilSeenPlaysOnceItsImgIsDrawn)
{
    constexpr uint32_t kAnimationsWaitForDisplay = 0x1000, kWaitsForDisplay = 0x200000;
    TBrowser_PageDepotClass(&fBrowser)->fFlag |= kAnimationsWaitForDisplay;
    ASSERT_TRUE(LoadFilePage("held_anim.gif", Gif(8, 4, 2, 0), "held_anim.html",
                             "<html><body><p>a<img src=held_anim.gif>b</p></body></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    const std::vector<TEditorImage> images = ImageRecords(&parts->fLayout.fEditor);
    ASSERT_EQ(images.size(), 1u);
    TPageDepot* depot = &parts->fDepot;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, images[0].fPageImage);
    auto shown = [&] {
        const TWWWImage decoded = TPageDepot_ImagePart(depot, inclusion).fImage;
        const int32_t frame = TWWWImage_Lock(decoded)->fCurrentFrame;
        TWWWImage_Unlock(decoded);
        return frame;
    };
    EXPECT_TRUE(TPageDepot_ImageFlags(depot, inclusion) & kWaitsForDisplay);
    EXPECT_EQ(shown(), -1) << "not seen yet";

    TAWSInterface display{};
    TAWSInterface_Init(&display);
    fBrowser.fAWSDisplay[0] = &display;
    int32_t dc = 0;
    const TRect all{0, 0, 240, 320};
    TBrowser_PanePaint(&fBrowser, fRoot, &dc, &all);
    fBrowser.fAWSDisplay[0] = nullptr;
    EXPECT_FALSE(TPageDepot_ImageFlags(depot, inclusion) & kWaitsForDisplay);
    RunWindow();
    EXPECT_GE(shown(), 0) << "its frames play";
    TBrowser_PageDepotClass(&fBrowser)->fFlag &= ~kAnimationsWaitForDisplay;
    std::remove((BrowserTestDir() + "held_anim.gif").c_str());
    std::remove((BrowserTestDir() + "held_anim.html").c_str());
}

// With the window's image-load margin the pane loads a page's pictures as its
// view comes near them; with a dispensable-image bound it has those far from
// the view give back their frames. A bound not set, or negative, drops none.
TEST_F(FarPicturesTest, ThePaneLoadsPicturesNearItsViewAndGivesBackTheFramesOfThoseFarFromIt)
{
    const std::vector<tova_pix> images = LoadFarPictures("view");
    ASSERT_EQ(images.size(), 2u);
    TRect far{};
    ASSERT_TRUE(TPageDepot_ImageEntryRect(fDepot, images[1], &far));
    ASSERT_GT(far.fY, 1000);
    EXPECT_EQ(StateOf(0), kDecoded) << "the picture in view was fetched and decoded";
    EXPECT_EQ(StateOf(1), kImageNotRequested) << "the one far below waits";
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, far.fY - 100), 1);
    (void)RunBrowser();
    EXPECT_EQ(StateOf(1), kDecoded) << "once the view is near it";

    // The view stays down there; the first picture lies far above it.
    struct Case {
        const char* name;
        int32_t bound;
        tova_bool whole_page;
        int32_t third_value;
        bool dropped;
    } cases[] = {
        {"a bound not set has no edge", INT_MIN, tova_false, 2, false},
        {"a negative bound", -1, tova_false, 2, false},
        {"the whole page when the third value is 0", -1, tova_true, 0, false},
        {"a bound at the view", 0, tova_false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fWindow->fSettings.fDispensableImageBound = c.bound;
        TBrowser_WindowSetValueC(&fBrowser, fWindow, c.third_value);
        TBrowserPane_RefreshImagesInView(fRoot, tova_pix_nil, c.whole_page);
        EXPECT_EQ(StateOf(0) != kDecoded, c.dropped);
        EXPECT_EQ(StateOf(1), kDecoded) << "the picture in view keeps its frames";
    }
}

// A scroll asks for the pictures it brings near the view at once, before the
// pane's next step, and holds those it leaves against the window's
// dispensable bound: the window's own negative bound keeps their frames; a
// bound at the view has them give the frames back, and a picture scrolled
// back into view is decoded again.
TEST_F(FarPicturesTest, AScrollAsksForThePicturesItBringsNearAndHoldsThoseItLeavesAgainstTheBound)
{
    const std::vector<tova_pix> images = LoadFarPictures("scroll");
    ASSERT_EQ(images.size(), 2u);
    TRect far{};
    ASSERT_TRUE(TPageDepot_ImageEntryRect(fDepot, images[1], &far));
    ASSERT_EQ(StateOf(0), kDecoded);
    ASSERT_EQ(StateOf(1), kImageNotRequested);
    ASSERT_LT(fWindow->fSettings.fDispensableImageBound, 0);
    ASSERT_NE(fWindow->fSettings.fDispensableImageBound, INT_MIN);

    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, far.fY - 100), 1);
    EXPECT_NE(StateOf(1), kImageNotRequested) << "asked for by the scroll itself";
    (void)RunBrowser();
    ASSERT_EQ(StateOf(1), kDecoded);
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 0), 1);
    EXPECT_EQ(StateOf(1), kDecoded) << "a negative bound keeps the pictures out of view";

    fWindow->fSettings.fDispensableImageBound = 0;
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, far.fY - 100), 1);
    EXPECT_NE(StateOf(0), kDecoded) << "the picture the view left gave back its frames";
    EXPECT_EQ(StateOf(1), kDecoded) << "the one in view keeps them";
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 0), 1);
    (void)RunBrowser();
    EXPECT_EQ(StateOf(0), kDecoded) << "back in view, it is decoded again";
    EXPECT_NE(StateOf(1), kDecoded);
}

// The window's operation holds the root page's pictures against the new
// bound; only the move from no bound to a negative one judges against the
// whole page, which the third value word then narrows to the view alone.
TEST_F(FarPicturesTest, AWindowsDispensableBoundHoldsItsPagesPicturesAgainstTheView)
{
    const std::vector<tova_pix> images = LoadFarPicturesViewedFromBelow("bound");
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(StateOf(0), kDecoded);
    ASSERT_EQ(StateOf(1), kDecoded);

    // The view stays by the second picture; the first lies far above it.
    // The one dropping row comes last: a dropped picture stays dropped.
    struct Case {
        const char* name;
        int32_t before;
        int32_t bound;
        int32_t third_value;
        bool dropped;
    } cases[] = {
        {"a negative bound after a set one leaves the pictures", 0, -1, 2, false},
        {"no bound has no edge", INT_MIN, INT_MIN, 2, false},
        {"from none to negative: the whole page when the third value is 0", INT_MIN, -1, 0, false},
        {"from none to negative: the view alone otherwise", INT_MIN, -1, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fWindow->fSettings.fDispensableImageBound = c.before;
        TBrowser_WindowSetValueC(&fBrowser, fWindow, c.third_value);
        TBrowser_WindowDeleteDispensableImage(&fBrowser, fWindow, c.bound);
        EXPECT_EQ(fWindow->fSettings.fDispensableImageBound, c.bound);
        EXPECT_EQ(StateOf(0) != kDecoded, c.dropped);
        EXPECT_EQ(StateOf(1), kDecoded) << "the picture in view keeps its frames";
    }
}

// A memory shortage the cache cannot meet has the pictures out of view give
// back their decoded frames, unless the preference keeps them or a picture
// is being decoded or drawn; the one in view keeps its frames.
TEST_F(FarPicturesTest, AMemoryShortageFreesThePicturesOutOfViewUnlessThePreferenceOrAnImageInUseSaysNo)
{
    const std::vector<tova_pix> images = LoadFarPicturesViewedFromBelow("shortage");
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(StateOf(0), kDecoded);
    ASSERT_EQ(StateOf(1), kDecoded);
    fBrowser.fPrefs[18] = 0;  // the memory cache gives nothing back
    struct Case {
        const char* name;
        int32_t keep, guard;
        bool dropped;
    } cases[] = {
        {"the preference keeps decoded pictures", 1, 0, false},
        {"a picture is in use", 0, 1, false},
        {"neither", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fBrowser.fPrefs[136] = c.keep;
        const int32_t saved = TBrowser_SetImageUseGuard(&fBrowser, c.guard);
        EXPECT_EQ(tova_std_handle_alloc(0x40000000), tova_handle_nil);
        (void)TBrowser_SetImageUseGuard(&fBrowser, saved);
        EXPECT_EQ(StateOf(0) != kDecoded, c.dropped);
        EXPECT_EQ(StateOf(1), kDecoded) << "the picture in view keeps its frames";
        TakeNotices();
    }
}

// A pane whose options turn inline pictures off asks for none while its page
// is made: each waits, not requested, until it is asked for.
TEST_F(BrowserPageTest, APaneWithInlinePicturesOffLeavesThemNotRequested)
{
    fRoot->fPage.fOptions |= 0x1;
    ASSERT_TRUE(LoadFilePage("off.gif", Gif(8, 4, 1, 0), "off.html",
                             "<html><body><p><img src=off.gif width=8 height=4></p></body></html>"));
    fRoot->fPage.fOptions &= ~0x1u;
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    const std::vector<tova_pix> items = ImageItems(&parts->fLayout.fEditor);
    ASSERT_EQ(items.size(), 1u);
    const tova_pix page_image = TTree_ReadItem<TEditorImage>(&parts->fLayout.fEditor.fTree, items[0]).fPageImage;
    TPageDepot* depot = &parts->fDepot;
    EXPECT_EQ(TPageDepot_ImageLoadState(depot, TTree_Parent(&depot->fTree, page_image)), kImageNotRequested);
    EXPECT_EQ(TPageDepot_LoadDeferredImage(depot, page_image, tova_false), 1) << "the load-image command fetches it";
    for (const char* name : {"off.gif", "off.html"}) std::remove((BrowserTestDir() + name).c_str());
}

// A picture one of whose places took another source is held against the
// view again once the dropped place is pruned: with a dispensable-image
// bound at the view, what stays of it far from the view gives back its frames.
TEST_F(BrowserPageTest, APrunedPictureIsHeldAgainstTheViewAgain)
{
    const std::string other = WriteGifFile("pruned_other.gif");
    ASSERT_TRUE(LoadFilePage("pruned.gif", Gif(8, 4, 1, 0), "pruned.html",
                             "<html><body><p><img src=pruned.gif width=8 height=4><img src=pruned.gif width=8 height=4>"
                             "</p><div style=\"height:3000px\"></div><p>end</p></body></html>"));
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    TPageDepot* depot = &parts->fDepot;
    TPageEditor* editor = &parts->fLayout.fEditor;
    const std::vector<tova_pix> items = ImageItems(editor);
    ASSERT_EQ(items.size(), 2u);
    auto page_image = [&](size_t i) { return TTree_ReadItem<TEditorImage>(&editor->fTree, items[i]).fPageImage; };
    const tova_pix shared = TTree_Parent(&depot->fTree, page_image(1));
    ASSERT_EQ(TTree_Parent(&depot->fTree, page_image(0)), shared);
    ASSERT_EQ(TPageDepot_ImageLoadState(depot, shared), kDecoded);
    // Far below the pictures, the first img takes another source.
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 2000), 1);
    fWindow->fSettings.fDispensableImageBound = 0;
    depot->fImageSettings.fDecodeMargin = 0;
    tova_pix moved = page_image(0);
    const tova_pix element = TTree_ReadItem<TEditorInline>(&editor->fTree, TTree_ReadItem<TEditorImage>(&editor->fTree, items[0]).fItem.fInline).fElement;
    const tova_pix key = TTree_ReadItem<TEditorElement>(&editor->fTree, element).fDocNode;
    ASSERT_EQ(TPageDepot_RebindPageImage(depot, uintptr_t(element), uintptr_t(key), "pruned_other.gif", 16, &moved),
              TOVA_E_OK);
    TPageEditor_EditAs<TEditorImage>(editor, items[0], [&](TEditorImage* i) { i->fPageImage = moved; });
    EXPECT_EQ(TPageDepot_ImageLoadState(depot, shared), kDecoded) << "until the pruning";
    TPageDepot_PruneImages(depot);
    EXPECT_EQ(TTree_Parent(&depot->fTree, page_image(1)), shared);
    EXPECT_NE(TPageDepot_ImageLoadState(depot, shared), kDecoded);
    for (const char* name : {"pruned.gif", "pruned.html"}) std::remove((BrowserTestDir() + name).c_str());
    std::remove(other.c_str());
}

// A picture not requested while its page was made, whose URL is the page's
// own, is read from what the pane already holds once it is asked for: its
// inclusion takes a clone of the pane's content, no second fetch.
TEST_F(BrowserPageTest, ADeferredPictureOfThePagesOwnURLTakesTheContentThePaneHolds)
{
    fWindow->fSettings.fImageLoadMargin = 0;
    ASSERT_TRUE(Load("<html><body><p>a<img src=\"about:page\" width=8 height=4>b</p></body></html>"));
    (void)RunBrowser();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    const std::vector<tova_pix> items = ImageItems(&parts->fLayout.fEditor);
    ASSERT_EQ(items.size(), 1u);
    TPageDepot* depot = &parts->fDepot;
    const tova_pix page_image = TTree_ReadItem<TEditorImage>(&parts->fLayout.fEditor.fTree, items[0]).fPageImage;
    const tova_pix inclusion = TTree_Parent(&depot->fTree, page_image);
    ASSERT_NE(inclusion, tova_pix_nil);
    TContent* const content = TPageDepot_InclusionContent(depot, inclusion);
    ASSERT_NE(content, nullptr) << "asked for once the view reached it";
    TContent* shown = TBrowser_PaneContent(&fBrowser, fRoot);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(content, shown);
    EXPECT_EQ(TContent_Spec(content), TContent_Spec(shown)) << "a clone of what the pane holds";
    EXPECT_NE(TPageDepot_ImageLoadState(depot, inclusion), kImageNotRequested);
}

// A content that is one picture is shown in a page made for it: its one
// image item shows the picture at its size.
TEST_F(BrowserPageTest, APictureOnItsOwnIsShownInAPageMadeForIt)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
    const std::string path = BrowserTestDir() + "alone.gif";
    const Bytes gif = Gif(8, 4, 2, 0);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(gif.data(), 1, gif.size(), file);
    std::fclose(file);
    const std::string url = "file://" + path;
    // The host would be asked about a picture fetched as a page image; the
    // picture of a page made for it is the pane's content, not fetched again.
    TBrowser_WindowSetQueryRequestInclMask(&fBrowser, fWindow, 0x1);
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    const std::vector<int32_t> codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_INCLUSION), 0);
    ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    ASSERT_NE(parts, nullptr);
    EXPECT_NE(parts->fMediaPage, nullptr);
    TPageDepot* depot = &parts->fDepot;
    EXPECT_TRUE(depot->fFlag & TOVA_DEPOT_MEDIA_DOCUMENT);
    EXPECT_FALSE(depot->fFlag & TOVA_DEPOT_SUBRESOURCES_ALLOWED) << "the bits are apart";
    int32_t pictures = 0;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TContent* held = TPageDepot_InclusionContent(depot, pix);
        if (!held)
            continue;
        ++pictures;
        EXPECT_NE(held, fRoot->fPageContent) << "a clone of its own";
        EXPECT_EQ(TContent_CurrentLength(held), int32_t(gif.size()));
    }
    EXPECT_EQ(pictures, 1);
    TPageEditor* editor = &parts->fLayout.fEditor;
    ASSERT_NE(editor->fContextRoot, tova_pix_nil);
    const std::vector<TEditorImage> images = ImageRecords(editor);
    ASSERT_EQ(images.size(), 1u) << Dump(editor, editor->fContextRoot);
    EXPECT_EQ(images[0].fItem.fRect.fWidth, 8);
    EXPECT_EQ(images[0].fItem.fRect.fHeight, 4);
    EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_IMG).size(), 1u);
}

// The question is asked at every step: the pictures found loading nothing
// are not asked about again, yet any of them asked for again, wherever it
// stands, loads once more.
TEST_F(BrowserPageTest, APictureAskedForAgainLoadsWhereverItStands)
{
    ASSERT_TRUE(LoadFilePage("again.gif", Gif(8, 4, 1, 0), "again.html",
                             "<html><body><p><img src=again.gif?1><img src=again.gif?2><img src=again.gif?3>"
                             "</p></body></html>"));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_TRUE(depot);
    std::vector<tova_pix> pictures;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); p; p = TTree_Next(&depot->fTree, p))
        if (TPageDepot_InclusionType(depot, p) == TOVA_PAGEINCL_TYPE_IMAGE &&
            TPageDepot_ImageLoadState(depot, p) == TOVA_IMAGEINC_NONE)
            pictures.push_back(p);
    ASSERT_GE(pictures.size(), 3u);
    pictures = {pictures.front(), pictures[pictures.size() / 2], pictures.back()};
    const struct {
        size_t fPicture;
        int32_t fState;
        bool fLoading;
    } rows[] = {{0, TOVA_IMAGEINC_OPEN, true},      {1, TOVA_IMAGEINC_READY, true},    {2, TOVA_IMAGEINC_HEADER, true},
                {0, TOVA_IMAGEINC_DECODING, false}, {1, TOVA_IMAGEINC_NEEDOPEN, false}, {0, TOVA_IMAGEINC_NONE, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fPicture << " " << row.fState);
        EXPECT_FALSE(TPageDepot_SubresourcesLoading(depot));
        TPageDepot_SetImageLoadState(depot, pictures[row.fPicture], row.fState);
        EXPECT_EQ(TPageDepot_SubresourcesLoading(depot) != 0, row.fLoading);
        EXPECT_EQ(TPageDepot_SubresourcesLoading(depot) != 0, row.fLoading) << "asked again";
        TPageDepot_SetImageLoadState(depot, pictures[row.fPicture], TOVA_IMAGEINC_NONE);
    }
}

// Positioning is not finished while a picture the page asked for is still
// on its way, which may yet move what the view shows; one left to be
// fetched when it comes into view holds nothing back, nor an animation
// whose data has all come and that goes on decoding its frames.
TEST_F(BrowserPageTest, PositioningWaitsForAPictureOnItsWay)
{
    ASSERT_TRUE(LoadFilePage("on_its_way.gif", Gif(8, 4, 2, 0), "on_its_way.html",
                             "<html><body><p>a<img src=on_its_way.gif>b</p></body></html>"));
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_TRUE(layout && depot);
    ASSERT_TRUE(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    EXPECT_FALSE(TPageDepot_SubresourcesLoading(depot));
    EXPECT_TRUE(TPageLayout_FinishPositioning(layout));
    const std::vector<TEditorImage> images = ImageRecords(&layout->fEditor);
    ASSERT_EQ(images.size(), 1u);
    const tova_pix inclusion = TTree_Parent(&depot->fTree, images[0].fPageImage);
    const int32_t state = TPageDepot_ImageLoadState(depot, inclusion);
    EXPECT_EQ(state, TOVA_IMAGEINC_DECODING) << "the animation goes on";
    const struct {
        int32_t fState;
        bool fLoading;
    } rows[] = {{TOVA_IMAGEINC_OPEN, true},      {TOVA_IMAGEINC_HEADER, true}, {TOVA_IMAGEINC_READY, true},
                {TOVA_IMAGEINC_NEEDOPEN, false}, {TOVA_IMAGEINC_NONE, false},  {TOVA_IMAGEINC_DECODING, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fState);
        TPageDepot_SetImageLoadState(depot, inclusion, row.fState);
        EXPECT_EQ(TPageDepot_SubresourcesLoading(depot) != 0, row.fLoading);
        EXPECT_EQ(TPageLayout_FinishPositioning(layout) != 0, !row.fLoading);
    }
    // Focus bounds not yet current hold it as well.
    for (const uint32_t flag : {uint32_t(TOVA_DEPOT_FOCUS_STALE), uint32_t(TOVA_DEPOT_FOCUS_BOUNDS_PENDING)}) {
        depot->fFlag |= flag;
        EXPECT_FALSE(TPageLayout_FinishPositioning(layout));
        depot->fFlag &= ~flag;
    }
    // The layout's own step places the page once nothing holds it, and stays idle meanwhile.
    EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_POSITIONED);
    layout->fFlags &= ~uint32_t(TOVA_LAYOUT_POSITIONED);
    TPageDepot_SetImageLoadState(depot, inclusion, TOVA_IMAGEINC_HEADER);
    EXPECT_EQ(TPageLayout_Step(layout), 1);
    EXPECT_FALSE(layout->fFlags & TOVA_LAYOUT_POSITIONED);
    TPageDepot_SetImageLoadState(depot, inclusion, state);
    EXPECT_EQ(TPageLayout_Step(layout), 1);
    EXPECT_TRUE(layout->fFlags & TOVA_LAYOUT_POSITIONED);
}

// A list item whose rules give its marker a picture waits in the style walk
// until the picture's size is known (or its load ends), unless the pane shows
// no list pictures.
TEST_F(BrowserPageTest, AListItemWithAMarkerPictureWaitsForThePicturesSize)
{
    ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, TBrowser_HTTPChannel(&fBrowser)));
    TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const Bytes gif = Gif(8, 4, 2, 0);
    struct Row {
        const char* fName;
        uint32_t fOption;
        bool fWaits;
    } const rows[] = {{"waits", 0, true}, {"list pictures off", 0x4, false}};
    int32_t n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string picture = "/m" + std::to_string(n) + ".gif", page = "/l" + std::to_string(n++);
        PageServer server({{picture, std::string(gif.begin(), gif.end())},
                           {page, "<html><body><ul><li style='list-style-image: url(" + picture.substr(1) +
                                      ")'>a</li><li>b</li></ul></body></html>"}});
        server.Hold(picture);
        fRoot->fPage.fOptions |= row.fOption;
        ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, server.URL(page).c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
        for (int i = 0; i < 40; ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_LI).empty(), row.fWaits);
        server.Release();
        for (int i = 0; i < 300 && !(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE); ++i) {
            RunBrowser();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_EQ(ItemsOf(TOVA_HTML_TAG_LI).size(), 2u);
        fRoot->fPage.fOptions &= ~row.fOption;
    }
}

}  // namespace

namespace {

// The list markers of the editor's page, in tree order.
std::vector<TEditorMarker> MarkersOf(TPageEditor* editor)
{
    std::vector<TEditorMarker> found;
    TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) -> int32_t {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_MARKER)
            found.push_back(TPageEditor_CopyOf<TEditorMarker>(editor, pix));
        return 0;
    });
    return found;
}

// A list marker shows its picture at the picture's size, standing on the
// line's baseline: the line grows to hold it.
TEST_F(BrowserPageTest, AMarkerPictureTakesItsOwnSize)
{
    ASSERT_TRUE(LoadFilePage("marker_pic.gif", Gif(24, 16, 2, 0), "marker_pic.html",
                             "<html><body><ul style='list-style-image: url(marker_pic.gif)'><li>a</li>"
                             "<li style='list-style-image: none'>b</li>"
                             "<li style='list-style: none; line-height: 40px'>c</li></ul></body></html>"));
    TPageEditor* editor = &TBrowserPane_PageLayout(fRoot)->fEditor;
    const std::vector<TEditorMarker> markers = MarkersOf(editor);
    ASSERT_EQ(markers.size(), 3u) << Dump(editor, editor->fContextRoot);
    EXPECT_EQ(markers[0].fRect.fWidth, 24);
    EXPECT_EQ(markers[0].fRect.fHeight, 16);
    EXPECT_LT(markers[1].fRect.fWidth, 24) << "the glyph of a marker without a picture";
    EXPECT_GT(markers[1].fRect.fWidth, 0);
    EXPECT_EQ(markers[2].fRect.fWidth, 0) << "a marker of no type shows nothing";
    const std::vector<tova_pix> items = ItemsOf(TOVA_HTML_TAG_LI);
    ASSERT_EQ(items.size(), 3u);
    const TEditorBlock first = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_ElementBoxPix(editor, items[0]));
    const TEditorBlock second = TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_ElementBoxPix(editor, items[1]));
    EXPECT_GE(first.fHeight, 16);
    EXPECT_GT(first.fHeight, second.fHeight);
    // The marker's inline stands as tall as its picture, a glyph's as its font.
    const auto metrics = [&](const TEditorMarker& m) {
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(editor, TPageEditor_Read(editor, m.fInline, &TEditorInline::fInlineStyle), &s,
                                TOVA_EDITOR_STYLEEX_INLINE);
        return s;
    };
    const TEditorInlineStyle pictured = metrics(markers[0]), glyph = metrics(markers[1]);
    EXPECT_EQ(pictured.fAscent, 16);
    EXPECT_EQ(pictured.fDescent, glyph.fDescent);
    EXPECT_GE(pictured.fLineHeight, 16 + pictured.fDescent);
    EXPECT_EQ(pictured.fBaselineOffset, -16 - (pictured.fLineHeight - 16 - pictured.fDescent) / 2);
    EXPECT_LT(glyph.fAscent, 16);
    EXPECT_GE(glyph.fLineHeight, glyph.fAscent + glyph.fDescent);
    // In a taller line the marker stands in its middle.
    const TEditorInlineStyle tall = metrics(markers[2]);
    EXPECT_EQ(tall.fLineHeight, 40);
    EXPECT_EQ(tall.fBaselineOffset, -tall.fAscent - (40 - tall.fAscent - tall.fDescent) / 2);

    // Wrapped before the picture told its size, the marker's line is laid out again when it does.
    tova_pix marker = tova_pix_nil;
    TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) -> int32_t {
        if (!marker && TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_MARKER) marker = pix;
        return 0;
    });
    const tova_pix picture = markers[0].fPageImage;
    EXPECT_FALSE(TPageEditor_RelayoutMarkerImage(editor, picture)) << "already at the picture's size";
    TPageEditor_EditAs<TEditorMarker>(editor, marker, [](TEditorMarker* m) { m->fRect.fWidth = m->fRect.fHeight = 6; });
    EXPECT_FALSE(TPageEditor_RelayoutMarkerImage(editor, markers[1].fPageImage));
    ASSERT_TRUE(TPageEditor_RelayoutMarkerImage(editor, picture));
    ASSERT_TRUE(TPageEditor_FormatAll(editor));
    EXPECT_EQ(TPageEditor_CopyOf<TEditorMarker>(editor, marker).fRect.fWidth, 24);
    EXPECT_EQ(TPageEditor_CopyOf<TEditorMarker>(editor, marker).fRect.fHeight, 16);

    // A picture that fails after its size came shows no more: the glyph stands in for it.
    int32_t w = 0, h = 0;
    ASSERT_TRUE(TPageEditor_MarkerImageSize(editor, picture, &w, &h));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageDepot_FailImageInclusion(depot, TTree_Parent(&depot->fTree, picture));
    EXPECT_FALSE(TPageEditor_MarkerImageSize(editor, picture, &w, &h));
    EXPECT_EQ(w, 0);
}

// A marker picture that turns out the size of the glyph standing in for it
// still stands on the baseline as any picture does, not where the glyph stood.
TEST_F(BrowserPageTest, AMarkerPictureOfTheGlyphsSizeStandsOnTheBaseline)
{
    const auto markers = [&] { return MarkersOf(&TBrowserPane_PageLayout(fRoot)->fEditor); };
    ASSERT_TRUE(LoadFilePage("glyph_probe.gif", Gif(2, 2, 1, 0), "glyph_probe.html",
                             "<html><body><ul><li>a</li></ul></body></html>"));
    const std::vector<TEditorMarker> glyphs = markers();
    ASSERT_EQ(glyphs.size(), 1u);
    const int32_t w = glyphs[0].fRect.fWidth, h = glyphs[0].fRect.fHeight;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);

    FILE* taller = std::fopen((BrowserTestDir() + "glyph_taller.gif").c_str(), "wb");
    ASSERT_NE(taller, nullptr);
    const Bytes tall = Gif(w, h + 1, 1, 0);
    std::fwrite(tall.data(), 1, tall.size(), taller);
    std::fclose(taller);
    ASSERT_TRUE(LoadFilePage("glyph_same.gif", Gif(w, h, 1, 0), "glyph_pictures.html",
                             "<html><body><ul style='list-style-image: url(glyph_same.gif)'><li>a</li></ul>"
                             "<ul style='list-style-image: url(glyph_taller.gif)'><li>b</li></ul></body></html>"));
    const std::vector<TEditorMarker> pictures = markers();
    ASSERT_EQ(pictures.size(), 2u);
    ASSERT_EQ(pictures[0].fRect.fHeight, h);
    ASSERT_EQ(pictures[1].fRect.fHeight, h + 1);
    EXPECT_EQ(pictures[0].fRect.fY + pictures[0].fRect.fHeight, pictures[1].fRect.fY + pictures[1].fRect.fHeight)
        << "both pictures end on their line's baseline";
}

}  // namespace
