// The message-service viewer: its texts shown in order, its data flags and
// resolved URLs, "cid:" parts matched on their first characters, the
// contents it fetches counted, measured, aborted and released, its modes,
// and failing allocations.
#include <cstring>
#include <string>
#include <vector>

#include "package/brek2/package/tova_nuvoviewer.h"
#include "package/brek2/package/tests/viewer_slot_test_support.h"

namespace {

using namespace viewer_slot_test;

// Tests a message viewer that gathers header, middle and body texts plus image data into one
// viewer content, and keeps a second list of the contents being fetched for it. One visiting
// function serves that second list and finds, measures, aborts or budgets its entries according to
// the operation passed. In clear mode the loading step uses those operations to decide whether to
// wait or to finish; finishing posts the results, releases the fetched contents and returns the
// viewer to normal mode. The slot supplies the window, base URL and browser callbacks, which the
// tests replace with recorders.
TBrowserWindow* gShownWindow = nullptr;
TViewerContent* gShownViewer = nullptr;

// Keeps the pointers without following them, which is what lets a test pass in an address that is
// no real window.
tova_bool RecordShow(TBrowser*, TBrowserWindow* window, TViewerContent* viewer)
{
    gShownWindow = window;
    gShownViewer = viewer;
    return tova_true;
}

class NuvoViewerTest : public ViewerSlotTest {
protected:
    void SetUp() override
    {
        ViewerSlotTest::SetUp();
        ASSERT_TRUE(TNuvoViewer_Initialize(&fViewer, &fSlot));
    }
    // The viewer goes first and lets go of its references to the fetched contents. The test then
    // releases its own, and the base URL is freed before the slot's fixture is torn down.
    void TearDown() override
    {
        TNuvoViewer_Finalize(&fViewer);
        for (TContent* content : fWritten)
            if (content)
                TContent_Release(content);
        if (fSlot.fBaseURL)
            TFixedString_Delete(fSlot.fBaseURL);
        ViewerSlotTest::TearDown();
    }
    TViewerContent* Content() { return fViewer.fViewerContent; }
    tova_bool Text(int32_t kind, const std::string& text)
    {
        return TNuvoViewer_AddTextItem(&fViewer, kind, TOVA_MIME_TEXT_HTML, text.data(), int32_t(text.size()));
    }
    // The default bytes are 6 long, and length tells how many of them count; -1 means no data has
    // come. The result is the item's index, above 0 on success.
    int32_t Data(int32_t kind, const std::string& url, int32_t length, int32_t total, tova_bool final,
                 const char* bytes = "GIF89a")
    {
        const TNuvoAddDataRequest request{&fViewer, kind, url.data(), int32_t(url.size()), TOVA_MIME_IMAGE_GIF,
                                          bytes, length, total, final};
        return TNuvoViewer_AddData(&request);
    }
    // A content the test writes itself, handed to the viewer under the keys.
    TContent* Fetch(const char* url, int32_t type, const std::string& bytes, bool finish, int32_t key1 = 1,
                    int32_t key2 = 2)
    {
        const TURLString fixed = URL(url);
        TContent* content = nullptr;
        EXPECT_EQ(Content_CreateForWriting(&fHub, fixed, type, -1, 0, &content), TOVA_E_OK);
        // The content no longer needs this URL once it is created, so it is freed on the failing
        // path as well.
        TFixedString_Delete(fixed);
        if (!content)
            return nullptr;
        EXPECT_TRUE(TContent_AppendData(content, bytes.data(), int32_t(bytes.size())));
        // Without this the content stays unfinished, which is how the tests make a part that is
        // still being fetched.
        if (finish)
            TContent_FinishWrite(content);
        EXPECT_TRUE(TNuvoViewer_AddContent(&fViewer, key1, key2, content));
        // The test holds a reference apart from the viewer's, so the pointer stays usable after
        // the viewer has released its entry.
        fWritten.push_back(content);
        return content;
    }

    TNuvoViewer fViewer{};
    std::vector<TContent*> fWritten;
};

TEST_F(NuvoViewerTest, ShowPutsHeaderAndMiddleBeforeTheBody)
{
    // The digits are kinds in the order they are added: 0 header, 1 body, 2 middle. "120" adds the
    // body first, yet it is shown last.
    struct Case {
        const char* kinds;
        const char* shown;
    } cases[] = {
        {"1", "body"},
        {"120", "header|middle|body"},
        {"21", "middle|body"},
    };
    for (const Case& c : cases) {
        TNuvoViewer_Reset(&fViewer);
        for (const char* k = c.kinds; *k; ++k) {
            const int32_t kind = *k - '0';
            ASSERT_TRUE(Text(kind, kind == 0 ? "header" : kind == 1 ? "body" : "middle"));
        }
        // Show returns false without a window, but it has arranged the items by then, as the next
        // check relies on.
        EXPECT_FALSE(TNuvoViewer_Show(&fViewer)) << "no window to show in";
        EXPECT_EQ(Shown(Content()), c.shown) << c.kinds;
    }
    EXPECT_FALSE(Text(5, "x"));
    // With a window the viewer content goes to it.
    auto* window = reinterpret_cast<TBrowserWindow*>(&fSlot);
    fSlot.fWindow = window;
    fSlot.fShow = RecordShow;
    EXPECT_TRUE(TNuvoViewer_Show(&fViewer));
    EXPECT_EQ(gShownWindow, window);
    EXPECT_EQ(gShownViewer, Content());
}

TEST_F(NuvoViewerTest, MiddleItemsTakeTheirFlagFromTheMiddleFlagAndTextsReplaceInPlace)
{
    ASSERT_TRUE(Text(TOVA_NUVO_KIND_MIDDLE, "m  "));
    EXPECT_EQ(Flags(Content(), fViewer.fMiddleItem), 96u);
    EXPECT_EQ(Bytes(Content(), fViewer.fMiddleItem), "m  ") << "no trimming here";
    const int32_t middle = fViewer.fMiddleItem;
    // The middle flag takes effect on the next middle text, which replaces the old one at the same
    // index. The item flags go from 96 to 224, a difference of 128, while a header added
    // afterwards is not affected.
    TNuvoViewer_SetMiddleFlag(&fViewer, tova_true);
    ASSERT_TRUE(Text(TOVA_NUVO_KIND_MIDDLE, "n"));
    EXPECT_EQ(fViewer.fMiddleItem, middle);
    EXPECT_EQ(Flags(Content(), middle), 224u);
    ASSERT_TRUE(Text(TOVA_NUVO_KIND_HEADER, "h"));
    EXPECT_EQ(Flags(Content(), fViewer.fHeaderItem), 1u);
}

TEST_F(NuvoViewerTest, DataFlagsTellTheKindTheEndMissingBytesAndAPartialLength)
{
    struct Case {
        int32_t kind;
        const char* url;
        int32_t length, total;
        tova_bool final;
        uint32_t flags;
        const char* bytes;
    } cases[] = {
        {0, "cid:a", 6, 6, tova_true, 4 | 2, "GIF89a"},
        {1, "cid:b", 3, 6, tova_false, 2 | 16, "GIF"},
        {2, "cid:c", 6, 6, tova_false, 0, "GIF89a"},
        {2, "cid:d", -1, 100, tova_false, 8 | 16, ""},
        {2, "cid:e", -1, -1, tova_true, 4 | 8, ""},
    };
    for (const Case& c : cases) {
        const int32_t index = Data(c.kind, c.url, c.length, c.total, c.final);
        ASSERT_GT(index, 0) << c.url;
        EXPECT_EQ(Flags(Content(), index), c.flags) << c.url;
        EXPECT_EQ(Bytes(Content(), index), c.bytes) << c.url;
    }
}

TEST_F(NuvoViewerTest, DataURLsAreResolvedAgainstTheWindowsBaseOrKeptWhenTheyCannotBe)
{
    // The last path segment, msg, is replaced by the relative URL. An address with a scheme of its
    // own, such as cid:part1, ignores the base.
    fSlot.fBaseURL = URL("http://svc.example/inbox/msg");
    EXPECT_EQ(URLOf(Content(), Data(1, "img/a.gif", 6, 6, tova_true)), "http://svc.example/inbox/img/a.gif");
    EXPECT_EQ(URLOf(Content(), Data(1, "cid:part1", 6, 6, tova_true)), "cid:part1");
    TFixedString_Delete(fSlot.fBaseURL);
    // Cleared after the delete, because both the viewer and TearDown look at this handle.
    fSlot.fBaseURL = tova_handle_nil;
    EXPECT_EQ(URLOf(Content(), Data(1, "rel.gif", 6, 6, tova_true)), "rel.gif") << "no scheme to resolve to";
}

TEST_F(NuvoViewerTest, OnlyLongCidReferencesMatchOnTheirFirstCharacters)
{
    // Both URLs are 300 characters long: 4 + 296 here and 9 + 291 below.
    const std::string cid = "cid:" + std::string(296, 'p');
    const std::string web = "http://a/" + std::string(291, 'p');
    ASSERT_GT(Data(1, cid, 6, 6, tova_true), 0);
    ASSERT_GT(Data(1, web, 6, 6, tova_true), 0);
    struct Case {
        std::string reference;
        // For the long cid reference 260 equal characters are enough, so a different tail still
        // matches, while a difference from character 260 on the count of one, after 259 equal
        // ones, does not. The web address has to agree in full.
        bool found;
    } cases[] = {
        {cid, true},
        {cid.substr(0, 260) + std::string(40, 'z'), true},
        {cid.substr(0, 259) + std::string(41, 'z'), false},
        {web, true},
        {web.substr(0, 260) + std::string(31, 'z'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TViewerContent_GetIndex(Content(), c.reference.data(), int32_t(c.reference.size())) > 0, c.found)
            << c.reference.substr(0, 12) << " " << c.reference.size();
}

TEST_F(NuvoViewerTest, ContentsAreFoundCountedMeasuredAndAborted)
{
    // Five contents: the first, third and fourth are left unfinished, and the fourth is text,
    // which some operations pass over.
    TContent* gif = Fetch("http://s/a.gif", TOVA_MIME_IMAGE_GIF, "GIF8", false, 1, 2);
    TContent* jpeg = Fetch("http://s/b.jpg", TOVA_MIME_IMAGE_JPEG, "JFIF-JFIF", true, 1, 3);
    TContent* ifm = Fetch("http://s/c.ifm", TOVA_NUVO_MIME_OPERATOR_IMAGE, "ifm", false, 4, 2);
    Fetch("http://s/d.txt", TOVA_MIME_TEXT_PLAIN, "text!", false, 5, 5);
    TContent* last = Fetch("http://s/e.gif", TOVA_MIME_IMAGE_GIF, "GIF89a..", true, 6, 6);
    ASSERT_TRUE(gif && jpeg && ifm && last);
    ASSERT_EQ(fViewer.fContentCount, 5) << "the list grows";
    TNuvoContentArgument last_one{6, 6, TContent_URL(last), 0, 0, -1};
    EXPECT_EQ(TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_FIND, &last_one), &fViewer.fContents[4]);

    TNuvoContentArgument find{1, 3, TContent_URL(jpeg), 0, 0, -1};
    TNuvoContentEntry* found = TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_FIND, &find);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->fKey2, 3);
    // The keys 1 and 2 do exist, on the first content, but the URL is that of the second, so no
    // entry agrees in all three.
    find.fKey2 = 2;
    EXPECT_EQ(TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_FIND, &find), nullptr) << "the URL must agree too";

    TNuvoContentArgument progress{0, 0, tova_handle_nil, 0, 0, -1};
    EXPECT_EQ(TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_PROGRESS, &progress), nullptr);
    // The text content counts among the unfinished ones although its 5 bytes are left out of the
    // sum, which is 24.
    EXPECT_EQ(progress.fUnfinished, 3);
    EXPECT_EQ(progress.fBytes, 4 + 9 + 3 + 8) << "text is not measured";

    TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_ABORT, &progress);
    // Aborting touches the unfinished contents, text included, and leaves the two finished images
    // alone.
    const bool aborted[] = {true, false, true, true, false};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ((fViewer.fContents[i].fContent->fFlags & TOVA_CONTENT_FLAG_ABORTED) != 0, aborted[i]) << i;
}

TEST_F(NuvoViewerTest, TheBudgetStepClearsTheMarkOfIncompleteImagesAndLowersTheBudget)
{
    const TNuvoAddDataRequest whole{&fViewer, 1, "http://s/a.gif", 14, TOVA_MIME_IMAGE_GIF, "GIF8", 4, 4, tova_true};
    const int32_t item = TNuvoViewer_AddData(&whole);
    // The mark is set by hand on both items, so the step below has one to clear and one to leave.
    TViewerContent_SetGetClearFlag(Content(), item, TOVA_NUVO_ITEM_INCOMPLETE, TOVA_VIEWERCONTENT_FLAG_SET);
    const TNuvoAddDataRequest done{&fViewer, 1, "http://s/b.gif", 14, TOVA_MIME_IMAGE_GIF, "GIF8", 4, 4, tova_true};
    const int32_t other = TNuvoViewer_AddData(&done);
    TViewerContent_SetGetClearFlag(Content(), other, TOVA_NUVO_ITEM_INCOMPLETE, TOVA_VIEWERCONTENT_FLAG_SET);
    // The fetched contents meet the viewer's items through their URLs: a.gif is still unfinished
    // and b.gif is done with 6 bytes.
    Fetch("http://s/a.gif", TOVA_MIME_IMAGE_GIF, "GIF8", false);
    Fetch("http://s/b.gif", TOVA_MIME_IMAGE_GIF, "GIF89a", true);
    Fetch("http://s/t.txt", TOVA_MIME_TEXT_PLAIN, "text", false);
    fViewer.fBudget = 5;
    // The last field, the item count, starts at -1, which means not counted yet.
    TNuvoContentArgument argument{0, 0, tova_handle_nil, 0, 0, -1};
    TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_BUDGET, &argument);
    // The viewer's own text item and the two images.
    EXPECT_EQ(argument.fItemCount, 3);
    EXPECT_EQ(Flags(Content(), item) & TOVA_NUVO_ITEM_INCOMPLETE, 0u);
    EXPECT_EQ(Flags(Content(), other) & TOVA_NUVO_ITEM_INCOMPLETE, TOVA_NUVO_ITEM_INCOMPLETE);
    EXPECT_EQ(fViewer.fBudget, 0) << "lowered by the done image's 6 bytes, not below 0";
    fViewer.fBudget = 10;
    TNuvoViewer_ForEachContent(&fViewer, TOVA_NUVO_BUDGET, &argument);
    // 10 less the 6 bytes of the finished image. The unfinished image and the text take nothing
    // from the budget.
    EXPECT_EQ(fViewer.fBudget, 4);
}

// What the loading step posted: "error <code>", "loaded <count>", "wake".
std::vector<std::string> gPosted;

// Adds recorders for the three browser services to the slot. They are lambdas without captures, so
// they write to the global list, which is emptied before each test; the order of its entries is
// part of what is checked.
class NuvoLoadStepTest : public NuvoViewerTest {
protected:
    void SetUp() override
    {
        NuvoViewerTest::SetUp();
        gPosted.clear();
        fSlot.fPostLoadError = [](TBrowser*, TBrowserWindow*, int32_t code) -> tova_bool {
            gPosted.push_back("error " + std::to_string(code));
            return tova_true;
        };
        fSlot.fPostLoaded = [](TBrowser*, TNuvoViewer*, int32_t count) -> tova_bool {
            gPosted.push_back("loaded " + std::to_string(count));
            return tova_true;
        };
        fSlot.fWakeUp = [](TBrowser*) { gPosted.push_back("wake"); };
    }
    // The viewer's own record of an image part, and the part being fetched.
    TContent* Part(const char* url, const std::string& bytes, bool finish)
    {
        // The part is entered twice: as an item of the viewer content, and below as a fetched
        // content with the same URL, which the budget step needs to bring them together.
        const TNuvoAddDataRequest data{&fViewer, 1, url, int32_t(std::strlen(url)), TOVA_MIME_IMAGE_GIF, "GIF8", 4,
                                       4, tova_true};
        (void)TNuvoViewer_AddData(&data);
        return Fetch(url, TOVA_MIME_IMAGE_GIF, bytes, finish);
    }
};

TEST_F(NuvoLoadStepTest, OnlyALoadingViewerIsSteppedAndItAlwaysAnswersTheLargestWait)
{
    TContent* part = Part("http://s/a.gif", "GIF8", false);
    ASSERT_TRUE(part);
    // Large enough that the budget has no say here; the mode alone and then the pending part hold
    // the step back.
    fViewer.fBudget = 100;
    // 0x7FFFFFFF is the largest signed 32-bit value. It is returned whether the step did nothing,
    // waited or finished, so the result does not tell which.
    EXPECT_EQ(TNuvoViewer_LoadStep(&fViewer), 0x7FFFFFFF);
    EXPECT_TRUE(gPosted.empty());
    EXPECT_EQ(fViewer.fContentCount, 1);
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    EXPECT_EQ(TNuvoViewer_LoadStep(&fViewer), 0x7FFFFFFF);
    EXPECT_TRUE(gPosted.empty()) << "a part is still pending";
    EXPECT_EQ(fViewer.fMode, TOVA_NUVO_MODE_CLEAR);
    // With the last pending part finished, the next step can complete the load.
    TContent_FinishWrite(part);
    EXPECT_EQ(TNuvoViewer_LoadStep(&fViewer), 0x7FFFFFFF);
    EXPECT_EQ(gPosted, (std::vector<std::string>{"loaded 2", "wake"})) << "the part and the viewer's own text";
    EXPECT_EQ(fViewer.fMode, TOVA_NUVO_MODE_NORMAL);
    EXPECT_EQ(fViewer.fContentCount, 0);
    // 100 less 4. The earlier step that found the part pending must not have taken anything off.
    EXPECT_EQ(fViewer.fBudget, 96) << "lowered by the part's length";
}

TEST_F(NuvoLoadStepTest, NoBudgetFinishesAtOnce)
{
    TContent* part = Part("http://s/a.gif", "GIF8", false);
    ASSERT_TRUE(part);
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    // A budget of 0 means there is nothing to wait for, so the step ends the load with a part
    // still pending. Neither an error nor a wake-up is posted on this path.
    fViewer.fBudget = 0;
    (void)TNuvoViewer_LoadStep(&fViewer);
    EXPECT_EQ(gPosted, std::vector<std::string>{"loaded 2"});
    EXPECT_EQ(fViewer.fContentCount, 0) << "the pending part is let go";
}

// A message whose parts exceed the viewer's budget ends with load error 3
// and every unfinished part aborted.
TEST_F(NuvoLoadStepTest, PartsPastTheBudgetAreAbortedWithLoadError3)
{
    TContent* done = Part("http://s/a.gif", "GIF89a..", true);
    TContent* pending = Part("http://s/b.gif", "GIF8", false);
    ASSERT_TRUE(done && pending);
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    // The parts hold 8 and 4 bytes, 12 together, which is one more than the budget.
    fViewer.fBudget = 11;
    (void)TNuvoViewer_LoadStep(&fViewer);
    // The two threes are unrelated: the first counts the items, one text and two images, and the
    // second is the error code. The count goes out before the error.
    EXPECT_EQ(gPosted, (std::vector<std::string>{"loaded 3", "error 3", "wake"}));
    EXPECT_EQ(fViewer.fContentCount, 0);
    EXPECT_EQ(fViewer.fBudget, 3) << "the done part's 8 bytes";
    EXPECT_EQ(fViewer.fMode, TOVA_NUVO_MODE_NORMAL);
}

// A budget the parts meet exactly is not exceeded; parts with no image
// leave the item count uncounted.
TEST_F(NuvoLoadStepTest, ABudgetMetExactlyFinishesAndTextPartsAreNotCounted)
{
    ASSERT_TRUE(Part("http://s/a.gif", "GIF89a..", true));
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    // Equal to the part's 8 bytes, so no error is posted.
    fViewer.fBudget = 8;
    (void)TNuvoViewer_LoadStep(&fViewer);
    EXPECT_EQ(gPosted, (std::vector<std::string>{"loaded 2", "wake"}));
    gPosted.clear();
    ASSERT_TRUE(Fetch("http://s/t.txt", TOVA_MIME_TEXT_PLAIN, "text", true));
    // Mode and budget have to be set again, since the first load put the mode back to normal and
    // used up the budget.
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    fViewer.fBudget = 8;
    (void)TNuvoViewer_LoadStep(&fViewer);
    // With no image among the fetched contents the item count is never taken, and its starting
    // value of -1 is what gets posted.
    EXPECT_EQ(gPosted, (std::vector<std::string>{"loaded -1", "wake"}));
}

// A viewer whose slot reaches no browser finishes all the same.
TEST_F(NuvoLoadStepTest, ASlotWithoutTheBrowsersServicesStillFinishes)
{
    fSlot.fPostLoadError = nullptr;
    fSlot.fPostLoaded = nullptr;
    fSlot.fWakeUp = nullptr;
    ASSERT_TRUE(Part("http://s/a.gif", "GIF89a..", false));
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    // Below the part's 8 bytes, so the step takes the over-budget path, where the error, count and
    // wake-up callbacks would otherwise be called.
    fViewer.fBudget = 2;
    (void)TNuvoViewer_LoadStep(&fViewer);
    EXPECT_EQ(fViewer.fMode, TOVA_NUVO_MODE_NORMAL);
    EXPECT_EQ(fViewer.fContentCount, 0);
    EXPECT_TRUE(gPosted.empty());
}

TEST_F(NuvoViewerTest, ClearingReleasesTheContentsAndAShowInClearModeClearsFirst)
{
    TContent* gif = Fetch("http://s/a.gif", TOVA_MIME_IMAGE_GIF, "GIF8", false);
    ASSERT_TRUE(gif);
    // In clear mode the old contents stay until the next Show, which releases them, returns to
    // normal mode and still shows the body added in between.
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    ASSERT_TRUE(Text(1, "body"));
    TNuvoViewer_Show(&fViewer);
    EXPECT_EQ(fViewer.fContentCount, 0);
    EXPECT_EQ(fViewer.fMode, TOVA_NUVO_MODE_NORMAL);
    EXPECT_EQ(Shown(Content()), "body");
}

TEST_F(NuvoViewerTest, ResetInClearModeIsAProgrammingError)
{
    ASSERT_TRUE(Text(1, "body"));
    Fetch("http://s/a.gif", TOVA_MIME_IMAGE_GIF, "GIF8", true);
    fViewer.fMode = TOVA_NUVO_MODE_CLEAR;
    {
        // Catches the assertion within this block, so it can be counted and does not end the test.
        TovaExpectAsserts asserts;
        TNuvoViewer_Reset(&fViewer);
        EXPECT_EQ(asserts.Count(), 1);
    }
    // The reset is carried out despite the assertion: one item is left in the viewer content, the
    // fetched contents are gone, and the body index is back at -1, meaning none.
    EXPECT_EQ(TUserContent_ListLength(&Content()->fBase), 1);
    EXPECT_EQ(fViewer.fContentCount, 0);
    EXPECT_EQ(fViewer.fBodyItem, -1);
}

TEST_F(NuvoViewerTest, FailingAllocationsLeaveNoLeak)
{
    // The fixture's viewer is taken down so that the rounds work on a viewer of their own. It is
    // initialized again at the end because TearDown finalizes it.
    TNuvoViewer_Finalize(&fViewer);
    Tova2FailEachAllocation(
        [&] {
            TNuvoViewer viewer{};
            if (!TNuvoViewer_Initialize(&viewer, &fSlot)) {
                // A failed Initialize must leave no viewer content behind, as this path returns
                // without calling Finalize.
                EXPECT_EQ(viewer.fViewerContent, nullptr);
                return false;
            }
            tova_bool ok = TNuvoViewer_AddTextItem(&viewer, 1, TOVA_MIME_TEXT_HTML, "b", 1);
            const TNuvoAddDataRequest data{&viewer, 1, "cid:a", 5, TOVA_MIME_IMAGE_GIF, "G", 1, 1, tova_true};
            // The call stands before ok in the condition, so the data is added even when the text
            // failed, and a viewer with one of the two missing is shown and finalized as well.
            ok = TNuvoViewer_AddData(&data) > 0 && ok;
            TNuvoViewer_Show(&viewer);
            TNuvoViewer_Finalize(&viewer);
            return ok != 0;
        },
        [] {}, [] {});
    ASSERT_TRUE(TNuvoViewer_Initialize(&fViewer, &fSlot));
}

}  // namespace
