/*
 * Tests saved pages that are opened as contents, either read by id through a reader or built at
 * once from an info already in memory. A hand-written archive of two items goes through the
 * parser; the items become contents, which TPageSaveContent_OpenRequest hands out by URL. For a
 * page read by id, repeated calls of TPageSaveContent_Poll drive the reader, and items appear as
 * their bytes arrive. The fixture shares one class and a few fixed strings among the tests, and
 * URLs are compared by handle. Later tests cover windows that show a saved page, history keys,
 * failing allocations and the references of a plain content.
 */
#include "tova/libwww/browser/tova_page_save_content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/page_save_test_support.h"

namespace tova2 {
namespace {

std::string Word(int32_t value) { return PageSaveWord(value); }

// Builds the 13 words (52 bytes) that stand before an item's bytes, with the alias and certificate
// lengths fixed at 0, visit time 9/10 and expiry 11/12. The lengths passed in must match the text
// that follows, or the parser takes the next item from the wrong place. The page takes 52 + 8 + 19
// + 4 = 83 bytes and the picture 52 + 10 + 3 = 65, so with the 12-byte file header the archive has
// 160.
std::string Record(int32_t kind, int32_t url, int32_t header, int32_t content, int32_t declared)
{
    std::string r;
    for (int32_t w : {kind, url, 0, header, content, declared, 0, 9, 10, 0x4, 1, 11, 12})
        r += Word(w);
    return r;
}

// A page and its picture.
const std::string kArchive = "SK32PS00" + Word(2) + Record(3, 8, 19, 4, -1) + "http://p" +
                             "HTTP/1.0 404 No\r\n\r\n" + "page" + Record(7, 10, 0, 3, 3) + "http://p/i" + "GIF";

// Feeds the archive a few bytes a poll, answering -2 until it is read.
struct Feeder {
    // Must stay the first member: Feed receives a pointer to this base and casts it back to the
    // whole Feeder.
    TPageSaveDataIDReader fBase;
    // Offset of the first archive byte the parser has not taken yet; it moves by the count taken,
    // which can be less than the count offered.
    size_t fAt;
    size_t fStep;
    int32_t fFailAt;  // a poll number that fails with -9, -1 none
    int32_t fPolls;
};

// One poll's worth of reading. Progress is reported as TOVA_E_WOULDBLOCK, since bytes taken do not
// mean the archive is complete; a result of 0 or an error from the parser goes back unchanged.
int32_t Feed(TPageSaveDataIDReader* reader, TFixedString, TBrowserPageSaveInfo* info)
{
    auto* f = reinterpret_cast<Feeder*>(reader);
    // The count is compared before it is raised, so poll numbers start at 0: fFailAt 2 lets two
    // polls through and fails the third. With -1 the test never matches.
    if (f->fPolls++ == f->fFailAt)
        return -9;
    // Once all bytes are taken this gives 0, and the empty call is what lets the parser answer 0
    // for a complete archive.
    const int32_t n = int32_t(std::min(f->fStep, kArchive.size() - f->fAt));
    const int32_t r = TBrowserPageSaveInfo_Deserialize(info, TOVA_PAGESAVE_FORMAT, kArchive.data() + f->fAt, n);
    if (r > 0) {
        f->fAt += size_t(r);
        return TOVA_E_WOULDBLOCK;
    }
    // Here the parser took nothing because the window was too small, so the same bytes are offered
    // again with 16 more. A step of 40 cannot hold a 52-byte record; the next step, 56, can.
    // Without the growth the polls would repeat forever.
    if (r == TOVA_E_WOULDBLOCK)
        f->fStep += 16;
    return r;
}

class PageSaveContentTest : public Tova2MemoryTest {
protected:
    // The class starts without a reader. Tests either pass one to TPageSaveContent_NewByID or set
    // fClass.fReader themselves.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TPageSaveContentClass_Initialize(&fClass, nullptr);
        fID = FixedString_NewCS("saved-1");
        fPage = FixedString_NewCS("http://p");
        fImage = FixedString_NewCS("http://p/i");
        fOther = FixedString_NewCS("http://p/x.css");
    }
    void TearDown() override
    {
        for (TFixedString s : {fID, fPage, fImage, fOther})
            TFixedString_Delete(s);
        // The opener is a global, so it is cleared here as well: a failed ASSERT leaves the test
        // body early and would otherwise carry the opener into the next test.
        gTova2ContentNetworkOpener = nullptr;
        Tova2MemoryTest::TearDown();
    }

    TPageSaveContentClass fClass{};
    TFixedString fID, fPage, fImage, fOther;
};

// Follows one saved page from its first poll to its deletion, checking what can be opened at each
// stage and what a window says about the contents it shows.
TEST_F(PageSaveContentTest, ByIDContentGrowsItemByItemAndDropsItsInfo)
{
    Feeder feeder{{nullptr, Feed}, 0, 40, -1, 0};
    TPageSaveContent* saved = TPageSaveContent_NewByID(&fClass, fID, &feeder.fBase);
    ASSERT_TRUE(saved);
    TContent* got = nullptr;
    const TContentRequest image{.fFlags = TOVA_CONTENT_LOAD_INCLUSION | 0x20000, .fURL = fImage};
    int32_t polls = 0;
    // Polls only until the first item is made, so that the picture is still unread when it is
    // asked for below. The count of 100 is shared with the second loop and keeps a stuck reader
    // from hanging the test.
    while (saved->fMade < 1 && polls++ < 100)
        ASSERT_EQ(TPageSaveContent_Poll(saved), TOVA_E_OK);
    ASSERT_EQ(saved->fMade, 1);
    EXPECT_EQ(TPageSaveContent_OpenRequest(saved, &image, &got), TOVA_E_WOULDBLOCK);  // not read yet

    // Without a request the first item answers: the page, with its stored status.
    ASSERT_EQ(TPageSaveContent_OpenRequest(saved, nullptr, &got), TOVA_E_OK);
    EXPECT_EQ(TContent_URL(got), fPage);
    // The status comes from the stored header line, \"HTTP/1.0 404 No\". The picture has no header
    // and answers -1 further down.
    EXPECT_EQ(TContent_StatusCode(got), 404);
    EXPECT_TRUE(TContent_CheckDone(got));
    EXPECT_TRUE(TContent_IsSavedPage(got));
    TContent_Release(got);

    while (saved->fInfo && polls++ < 100)
        ASSERT_EQ(TPageSaveContent_Poll(saved), TOVA_E_OK);
    EXPECT_FALSE(saved->fInfo);  // ended: the info is gone, its contents stay
    ASSERT_EQ(saved->fMade, 2);
    // A window showing the page knows it as a saved page read by id.
    TContent* page = nullptr;
    ASSERT_EQ(TPageSaveContent_OpenRequest(saved, nullptr, &page), TOVA_E_OK);
    // The pane holds a bare pointer to the content, so the content's reference must be kept for as
    // long as the window is asked about it.
    TBrowserPane root{};
    root.fContent = page;
    TBrowserWindow window = PageSaveWindow(&root, tova_false, 0, 0);
    EXPECT_EQ(TBrowser_WindowSavedPageType(nullptr, &window), 2);
    EXPECT_EQ(TBrowser_WindowSavedPageDataID(nullptr, &window), fID);
    // The same item is opened once more, now as a move back. The answer differs from the first
    // opening in its own bits while both share one fSpec.
    const TContentRequest back{.fFlags = TOVA_CONTENT_LOAD_BACK, .fURL = fPage};
    ASSERT_EQ(TPageSaveContent_OpenRequest(saved, &back, &got), TOVA_E_OK);
    // A content of the mover's own over the page's item, which a window
    // showing it knows as reached by a history move.
    EXPECT_NE(got, page);
    EXPECT_EQ(got->fSpec, page->fSpec);
    EXPECT_TRUE(TContent_IsSavedPage(got));
    root.fContent = got;
    EXPECT_EQ(TBrowser_WindowSavedPageType(nullptr, &window), 1);
    root.fContent = page;
    EXPECT_EQ(TBrowser_WindowSavedPageType(nullptr, &window), 2) << "the first opening's content keeps its bits";
    TContent_Release(got);

    ASSERT_EQ(TPageSaveContent_OpenRequest(saved, &image, &got), TOVA_E_OK);
    EXPECT_EQ(TContent_ContentLength(got), 3);
    // This is the declared length from the record, 3 for the picture; the page was stored with -1.
    EXPECT_EQ(got->fSpec->fCore->fExpectedLength, 3);
    // The load flags of the request, 0x20000 included, come back from the content that was opened.
    EXPECT_EQ(TContent_By(got), TOVA_CONTENT_LOAD_INCLUSION | 0x20000u);
    TTimeStamp visit{};
    TContent_Time(got, &visit);
    EXPECT_EQ(visit.day, 9);
    TTimeStamp expires{};
    TContentCoreSpec_GetExpires(got->fSpec->fCore, &expires);
    EXPECT_EQ(expires.msec, 12);
    EXPECT_EQ(TContent_StatusCode(got), -1);
    TContent_Release(got);
    // Deleted while the test still holds a reference to the page. The window checks after this
    // need that reference, so the page is released last.
    TPageSaveContent_Delete(saved);
    // The page outlives the saved page as a plain content.
    EXPECT_FALSE(TContent_IsSavedPage(page));
    EXPECT_EQ(TBrowser_WindowSavedPageType(nullptr, &window), 0);
    EXPECT_FALSE(TBrowser_WindowSavedPageDataID(nullptr, &window));
    TContent_Release(page);
}

// Opens URLs against a page held in memory and checks when a missing one may go to the network:
// the class flag must be set, the load must be an inclusion, and the URL must not be a data URL.
TEST_F(PageSaveContentTest, RequestsThePageDoesNotHold)
{
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, TOVA_PAGESAVE_FORMAT, kArchive.data(), int32_t(kArchive.size())),
              int32_t(kArchive.size()));
    // The call before returns the number of bytes taken, not that the archive is whole. An empty
    // call settles it: 0 means complete, where a cut archive would give TOVA_E_WOULDBLOCK.
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, TOVA_PAGESAVE_FORMAT, nullptr, 0), 0);
    TPageSaveContent* saved = TPageSaveContent_NewInMemory(&fClass, &info);
    ASSERT_TRUE(saved);
    // Both items are there without a single poll, because the info was already complete.
    EXPECT_EQ(saved->fMade, 2);
    TBrowserPane root{};
    root.fContent = saved->fContents[0];
    TBrowserWindow window = PageSaveWindow(&root, tova_false, 0, 0);
    EXPECT_EQ(TBrowser_WindowSavedPageType(nullptr, &window), 2);
    EXPECT_FALSE(TBrowser_WindowSavedPageDataID(nullptr, &window));
    TFixedString data = FixedString_NewCS("data:text/plain,x");
    // Static so that the opener below can use it without a capture; a lambda that captures does
    // not convert to a plain function pointer.
    static TContent* sNetwork;
    sNetwork = TContent_New();
    // The network answers with a content of the caller's own over its load.
    gTova2ContentNetworkOpener = [](const TContentRequest*, TContent** out) {
        *out = TContent_Duplicate(sNetwork);
        return *out ? int32_t(TOVA_E_OK) : int32_t(TOVA_E_NOMEM);
    };
    struct Case {
        const char* name;
        uint32_t class_flags;
        TFixedString url;
        uint32_t load_flags;
        int32_t result;
    };
    // The rows change one condition at a time. The second lacks the class flag, the third lacks
    // the inclusion flag, and the fourth has both and reaches the network. The last shows that a
    // held URL needs neither.
    const Case cases[] = {
        {"a data URL", TOVA_PAGESAVE_CLASS_FETCH_MISSING, data, TOVA_CONTENT_LOAD_INCLUSION, TOVA_E_NOTFOUND},
        {"missing, the class keeps to the archive", 0, fOther, TOVA_CONTENT_LOAD_INCLUSION, TOVA_E_NOTFOUND},
        {"missing, not an inclusion", TOVA_PAGESAVE_CLASS_FETCH_MISSING, fOther, 0, TOVA_E_NOTFOUND},
        {"missing inclusion to the network", TOVA_PAGESAVE_CLASS_FETCH_MISSING, fOther, TOVA_CONTENT_LOAD_INCLUSION,
         TOVA_E_OK},
        {"held", 0, fImage, 0, TOVA_E_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fClass.fFlags = c.class_flags;
        const TContentRequest request{.fFlags = c.load_flags, .fURL = c.url};
        TContent* got = nullptr;
        EXPECT_EQ(TPageSaveContent_OpenRequest(saved, &request, &got), c.result);
        EXPECT_EQ(got != nullptr, c.result == TOVA_E_OK);
        if (got) {
            // Sharing fSpec with sNetwork tells where the answer came from: it must hold for
            // fOther and must not hold for the picture from the archive.
            EXPECT_EQ(got->fSpec == sNetwork->fSpec, c.url == fOther);
        }
        TContent_Release(got);
    }
    // With no opener installed, a request that is allowed to use the network ends in TOVA_E_NOMEM
    // rather than TOVA_E_NOTFOUND.
    gTova2ContentNetworkOpener = nullptr;
    fClass.fFlags = TOVA_PAGESAVE_CLASS_FETCH_MISSING;
    const TContentRequest missing{.fFlags = TOVA_CONTENT_LOAD_INCLUSION, .fURL = fOther};
    TContent* got = nullptr;
    EXPECT_EQ(TPageSaveContent_OpenRequest(saved, &missing, &got), TOVA_E_NOMEM);
    // The caller's info keeps its items.
    EXPECT_TRUE(info.fItemArray[0].fContent);
    TContent_Release(sNetwork);
    TFixedString_Delete(data);
    TPageSaveContent_Delete(saved);
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveContentTest, AFailingReaderEndsTheContent)
{
    // Polls 0 and 1 feed bytes and the third answers -9, which TPageSaveContent_Poll must pass on
    // while it ends the content and drops the info.
    Feeder feeder{{nullptr, Feed}, 0, 60, 2, 0};
    TPageSaveContent* saved = TPageSaveContent_NewByID(&fClass, fID, &feeder.fBase);
    EXPECT_EQ(TPageSaveContent_Poll(saved), TOVA_E_OK);
    EXPECT_EQ(TPageSaveContent_Poll(saved), TOVA_E_OK);
    EXPECT_EQ(TPageSaveContent_Poll(saved), -9);
    EXPECT_TRUE(saved->fEnded);
    EXPECT_FALSE(saved->fInfo);
    EXPECT_EQ(saved->fMade, 1);  // the item read before stays
    TContent* got = nullptr;
    const TContentRequest image{.fFlags = 0, .fURL = fImage};
    // After the end a missing item is TOVA_E_NOTFOUND; while reading went on, the same kind of
    // request gave TOVA_E_WOULDBLOCK.
    EXPECT_EQ(TPageSaveContent_OpenRequest(saved, &image, &got), TOVA_E_NOTFOUND);
    TPageSaveContent_Delete(saved);
}

TEST_F(PageSaveContentTest, ABadArchiveEndsTheContentWhateverTheReaderSays)
{
    // This reader ignores the parser's failure and answers TOVA_E_OK, so the error can only be
    // noticed from the info itself. The length 12 is given by hand because the count after the
    // magic contains NUL bytes.
    TPageSaveDataIDReader quiet{nullptr, [](TPageSaveDataIDReader*, TFixedString, TBrowserPageSaveInfo* info) {
                                    TBrowserPageSaveInfo_Deserialize(info, TOVA_PAGESAVE_FORMAT, "SK99PS00\1\0\0\0", 12);
                                    return int32_t(TOVA_E_OK);
                                }};
    TPageSaveContent* saved = TPageSaveContent_NewByID(&fClass, fID, &quiet);
    EXPECT_EQ(TPageSaveContent_Poll(saved), TOVA_E_GENERIC);
    EXPECT_TRUE(saved->fEnded);
    EXPECT_FALSE(saved->fInfo);
    TPageSaveContent_Delete(saved);
}

TEST_F(PageSaveContentTest, WindowsShowASavedPage)
{
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, TOVA_PAGESAVE_FORMAT, kArchive.data(), int32_t(kArchive.size())),
              int32_t(kArchive.size()));
    // The page was stored with kind 3, which is the index of \"text/html\" here. The registry
    // refers to the flags array, so writing flags[3] later changes the answer without building it
    // again.
    const char* const types[] = {"a", "b", "c", "text/html"};
    uint32_t flags[] = {0, 0, 0, 0};
    const TMIMERegistry mime{types, 4, flags};
    TPageSaveProcs procs{};
    procs.fMimeTypes = &mime;
    TBrowser browser{};
    browser.fPageSaveClass = &fClass;
    browser.fPageSaveProcs = &procs;
    TBrowserPane root{};
    TBrowserWindow window = PageSaveWindow(&root, tova_false, 0, 0);
    TBrowserWindow viewer = PageSaveWindow(&root, tova_true, 0, 0);
    TBrowserWindow paneless = PageSaveWindow(nullptr, tova_false, 0, 0);
    TBrowserPageSaveInfo empty;
    TBrowserPageSaveInfo_Initialize(&empty);
    // The refusals come first and answer 0: a viewer window, a window without a pane, an info
    // without items, and a type flagged against saved pages. The pane must still have nothing to
    // show after them.
    EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&browser, &viewer, &info), 0);
    EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&browser, &paneless, &info), 0);
    EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&browser, &window, &empty), 0);
    flags[3] = TOVA_MIMEINFO_FLAG_NO_SAVED_PAGE;
    EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&browser, &window, &info), 0);
    EXPECT_FALSE(root.fNextContent);
    flags[3] = 0;
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&browser, &window, &info), 1);
    ASSERT_TRUE(root.fNextContent);
    EXPECT_EQ(TContent_URL(root.fNextContent), fPage);
    EXPECT_TRUE(TContent_IsSavedPage(root.fNextContent));
    // Drops the pending document, as the pane is a local and nothing else here would let go of it.
    TBrowserPane_SetNextDocument(&root, nullptr, nullptr);
    TBrowserPageSaveInfo_Finalize(&empty);
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveContentTest, WindowsShowASavedPageByID)
{
    // The Feeder comes first and its base is first within it, so one address serves both casts:
    // the accept procedure sees a Reader, Feed sees a Feeder.
    struct Reader {
        Feeder fFeeder;
        TFixedString fAccepted;
    };
    Reader reader{{{[](TPageSaveDataIDReader* r, TFixedString id) -> tova_bool {
                        return id == reinterpret_cast<Reader*>(r)->fAccepted;
                    },
                    Feed},
                   0, 40, -1, 0},
                  fID};
    TBrowser browser{};
    browser.fPageSaveClass = &fClass;
    TBrowserPane root{};
    TBrowserWindow window = PageSaveWindow(&root, tova_false, 0, 0);
    EXPECT_EQ(TBrowser_WindowReadSavedPageByID(&browser, &window, fID), 0);  // no reader yet
    fClass.fReader = &reader.fFeeder.fBase;
    // The accept procedure knows fID alone, so any other fixed string will do as a refused id.
    EXPECT_EQ(TBrowser_WindowReadSavedPageByID(&browser, &window, fPage), 0);  // refused id
    ASSERT_EQ(TBrowser_WindowReadSavedPageByID(&browser, &window, fID), 1);
    ASSERT_TRUE(root.fNextSavedPage);
    EXPECT_FALSE(root.fNextContent);
    // Accepting the id sets fNextSavedPage at once, but the pane gets its content only when
    // polling has produced the first item.
    for (int32_t polls = 0; !root.fNextContent && polls < 100; ++polls)
        ASSERT_EQ(TPageSaveContent_Poll(root.fNextSavedPage), TOVA_E_OK);
    ASSERT_TRUE(root.fNextContent);
    EXPECT_EQ(TContent_URL(root.fNextContent), fPage);
    EXPECT_TRUE(TContent_CheckDone(root.fNextContent));
    TBrowserPane_SetNextDocument(&root, nullptr, nullptr);
}

TEST_F(PageSaveContentTest, NoMemoryMakesNoInMemoryContent)
{
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, TOVA_PAGESAVE_FORMAT, kArchive.data(), int32_t(kArchive.size())),
              int32_t(kArchive.size()));
    // The info is read beforehand, so just the allocations of TPageSaveContent_NewInMemory are
    // made to fail. A content with fewer than 2 items made does not count as a success.
    Tova2FailEachAllocation(
        [&] {
            TPageSaveContent* saved = TPageSaveContent_NewInMemory(&fClass, &info);
            const bool made = saved && saved->fMade == 2;
            TPageSaveContent_Delete(saved);
            return made;
        },
        [] {});
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveContentTest, OnlyByIDContentsMakeHistoryKeys)
{
    Feeder feeder{{nullptr, Feed}, 0, 40, -1, 0};
    Feeder other{{nullptr, Feed}, 0, 40, -1, 0};
    TPageSaveContent* saved = TPageSaveContent_NewByID(&fClass, fID, &feeder.fBase);
    TPageSaveContentKey key, same, revived_key;
    ASSERT_EQ(TPageSaveContent_MakeKey(saved, &key), TOVA_E_OK);
    ASSERT_EQ(TPageSaveContent_MakeKey(saved, &same), TOVA_E_OK);
    EXPECT_TRUE(TPageSaveContentKey_Equal(&key, &same));
    // Built by hand from handles the fixture and the test own, so it is not cleared like the made
    // keys. It differs from the key in the reader, and then in the id; either is enough to make
    // keys unequal.
    TPageSaveContentKey differs{TOVA_PAGESAVE_CONTENT_BY_ID, fID, &other.fBase};
    EXPECT_FALSE(TPageSaveContentKey_Equal(&key, &differs));
    differs = {TOVA_PAGESAVE_CONTENT_BY_ID, fPage, &feeder.fBase};
    EXPECT_FALSE(TPageSaveContentKey_Equal(&key, &differs));

    // Reviving gives a new content, not the old one, yet its key equals the key it came from. The
    // revived content and the first are deleted separately.
    TPageSaveContent* revived = TPageSaveContentKey_Revive(&fClass, &key);
    ASSERT_TRUE(revived);
    EXPECT_NE(revived, saved);
    ASSERT_EQ(TPageSaveContent_MakeKey(revived, &revived_key), TOVA_E_OK);
    EXPECT_TRUE(TPageSaveContentKey_Equal(&key, &revived_key));
    TPageSaveContentKey_Clear(&key);
    TPageSaveContentKey_Clear(&same);
    TPageSaveContentKey_Clear(&revived_key);
    TPageSaveContent_Delete(revived);
    TPageSaveContent_Delete(saved);

    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    // An info without items still makes a content, but one held in memory has no id to be found by
    // again, so no key is made and there is none to clear.
    TPageSaveContent* in_memory = TPageSaveContent_NewInMemory(&fClass, &info);
    EXPECT_EQ(TPageSaveContent_MakeKey(in_memory, &key), TOVA_E_INVAL);
    TPageSaveContent_Delete(in_memory);
    TBrowserPageSaveInfo_Finalize(&info);
}

// The one content stand-in: a content made for a URL owns its copies of it,
// one of the browser's own only what it is told it owns.
class ContentStandInTest : public Tova2MemoryTest {};

TEST_F(ContentStandInTest, TheLastReferenceFreesOnlyWhatTheContentOwns)
{
    const TFixedString url = FixedString_NewCS("http://e/");
    ASSERT_TRUE(url);
    // Taken after the URL is made, so the URL's own handle is part of the count that both contents
    // must return to.
    const int32_t handles = UsedMasterPointers();
    TContent* made = TBrowserContent_NewForURL(nullptr, url, 10, 0x3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TContent_ByFlags(made), 0x803u) << "its origin bits are the generated ones";
    EXPECT_FALSE(TContent_CheckDone(made)) << "the flags bring no state to the load";
    EXPECT_EQ(made->fCharset, -2) << "its character set is not decided yet";
    EXPECT_EQ(TContent_ContentType(made), 10);
    EXPECT_EQ(TContent_ContentLength(made), -1);
    TContent_AddRef(made);
    TContent_Release(made);
    // A new content starts with one reference; the added one is gone again, so the next release is
    // the last.
    EXPECT_EQ(made->fBrowserWords->fReferences, 1);
    TContent_Release(made);
    EXPECT_EQ(UsedMasterPointers(), handles);

    TContent* own = TContent_New();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->fSpec->fCore->fExpectedLength, -1);
    // The test still deletes url itself at the end: storing it in the spec does not take over the
    // caller's handle.
    TContentSpec_StoreURL(own->fSpec, url);
    TContent_Release(own);
    EXPECT_EQ(UsedMasterPointers(), handles);
    TFixedString_Delete(url);
}

}  // namespace
}  // namespace tova2
