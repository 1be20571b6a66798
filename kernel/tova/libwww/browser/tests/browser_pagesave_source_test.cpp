// Saved pages kept by their owner and read by data id through its source,
// the archive arriving in pieces while the page already waits for it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gif_writer_support.h"
#include "served_page_support.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/depot/tova_page_save_multi.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libwww/browser/tova_browser_history.h"

namespace {

// Keeps one archive under its data id and hands it over in small pieces,
// one per read, each answered "more at once" or "more later".
struct PieceSource {
  TPageSaveSource fBase{};
  int32_t fID = 0;
  std::string fArchive;
  size_t fAt = 0;
  int32_t fReads = 0;
  int32_t fGoOn = TOVA_E_WOULDBLOCK;

  PieceSource() {
    fBase.fExists = [](TPageSaveSource *source, int32_t id) -> tova_bool {
      return reinterpret_cast<PieceSource *>(source)->fID == id ? tova_true
                                                                : tova_false;
    };
    fBase.fRead = [](TPageSaveSource *source, int32_t id,
                     TBrowserPageSaveInfo *info) -> int32_t {
      auto *self = reinterpret_cast<PieceSource *>(source);
      ++self->fReads;
      if (id != self->fID)
        return TOVA_E_NOTFOUND;
      for (size_t piece = 64;; piece *= 2) {
        const size_t length =
            std::min(piece, self->fArchive.size() - self->fAt);
        const int32_t taken = TBrowserPageSaveInfo_Deserialize(
            info, kPageSave_Part, self->fArchive.data() + self->fAt,
            int32_t(length));
        if (taken == 0)
          return TOVA_E_OK;
        if (taken > 0) {
          self->fAt += size_t(taken);
          return self->fGoOn;
        }
        if (taken != TOVA_E_WOULDBLOCK ||
            length == self->fArchive.size() - self->fAt)
          return taken;
      }
    };
  }
};

class PageSaveSourceTest : public ServedPageTest {
protected:
  void TearDown() override {
    fBrowser.fPageSaveContentClass.fSource = nullptr;
    ServedPageTest::TearDown();
  }
  // The archive of the page shown now.
  std::string Archive(uint32_t flags) {
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    std::string archive;
    if (TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info,
                                      int32_t(flags)) == 0) {
      char piece[1024];
      for (int32_t n; (n = TBrowserPageSaveInfo_Serialize(
                           &info, kPageSave_Part, piece, sizeof piece)) > 0;)
        archive.append(piece, size_t(n));
    }
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    return archive;
  }
  // A page with a sized picture (and what `more` adds), and another page to leave it for.
  static TovaTestPageServer::Pages PageWithPicture(const std::string &more = "") {
    return {{"/p", "<html><body><p>kept</p><img src=/i.gif "
                   "width=20 height=10>" + more + "</body></html>"},
            {"/i.gif", GifText(20, 10)},
            {"/asked.gif", GifText(20, 10)},
            {"/q", "<html><body>q</body></html>"}};
  }
  // Shows /p until its pictures are in (`items` with the page): a sized
  // picture may still be on its way when the page is done, and the archive
  // must hold it, or the page read back asks the network for it.
  void ShowWithPicture(TovaTestPageServer &server, int32_t items = 2) {
    ASSERT_TRUE(Show(server, "/p"));
    for (int i = 0; i < 500 && SavedItems() < items; ++i) {
      Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(SavedItems(), items) << "the pictures arrived before the page is saved";
  }
  // The items a save of the page shown now would hold.
  int32_t SavedItems() {
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    const int32_t items =
        TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0) == 0
            ? info.fItems
            : -1;
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    return items;
  }
};

// The page and its picture come from the source's archive, read piece by
// piece after the window asked for the page; the network is not asked.
TEST_F(PageSaveSourceTest, ASavedPageIsReadByItsDataIDWhileItsArchiveArrives) {
  TovaTestPageServer server(PageWithPicture());
  ASSERT_NO_FATAL_FAILURE(ShowWithPicture(server));
  PieceSource source;
  source.fID = 7;
  source.fArchive = Archive(0);
  ASSERT_FALSE(source.fArchive.empty());
  ASSERT_TRUE(Show(server, "/q"));

  EXPECT_FALSE(TBrowser_WindowReadSavedPageByID(&fBrowser, fWindow, 7))
      << "no source installed";
  fBrowser.fPageSaveContentClass.fSource = &source.fBase;
  EXPECT_FALSE(TBrowser_WindowReadSavedPageByID(&fBrowser, fWindow, 8))
      << "the source has none of that id";
  EXPECT_EQ(source.fReads, 0);
  const size_t asked = server.Requests().size();
  const int32_t steps = fWindow->fHistory.fLength;
  ASSERT_TRUE(TBrowser_WindowReadSavedPageByID(&fBrowser, fWindow, 7));
  for (int i = 0; i < 40; ++i)
    Run();
  EXPECT_EQ(fWindow->fHistory.fLength, steps + 1)
      << "the page is a step of its own";
  EXPECT_GT(source.fReads, 2) << "the archive came in pieces";
  {
    const std::vector<std::string> requests = server.Requests();
    std::string seen;
    for (const std::string &r : requests) seen += r.substr(0, r.find('\r')) + "; ";
    EXPECT_EQ(requests.size(), asked) << "nothing asked of the network: " << seen;
  }
  EXPECT_EQ(Text(TContent_URL(fRoot->fPageContent)), server.URL("/p"));
  EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2);
  EXPECT_EQ(TBrowser_WindowSavedPageDataID(&fBrowser, fWindow), 7);
  EXPECT_EQ(SavedItems(), 2) << "the picture came with the page";

  // The owner drops the saved page: the window's step that shows it goes when
  // the window leaves it.
  TBrowser_WindowHistoryClearBySavedPageDataID(&fBrowser, fWindow, 8);
  EXPECT_EQ(fWindow->fHistory.fFlag & kBrowserHistory_DropCurrentWhenLeft, 0u);
  TBrowser_WindowHistoryClearBySavedPageDataID(&fBrowser, fWindow, 7);
  EXPECT_NE(fWindow->fHistory.fFlag & kBrowserHistory_DropCurrentWhenLeft, 0u);
}

// A resource the network sent from elsewhere is found by data id under the
// URL the page asks for too: the archive read for the source keeps its
// aliases, and one item serves every content waiting for it by any of them.
TEST_F(PageSaveSourceTest, APageReadByDataIDFindsItsResourcesByTheirAliases) {
  TovaTestPageServer server(PageWithPicture("<img src=/asked.gif width=20 height=10>"));
  ASSERT_NO_FATAL_FAILURE(ShowWithPicture(server, 3));
  TPageDepot *depot = Depot();
  TContent *image = nullptr;
  for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot);
       pix && !image; pix = TTree_Next(&depot->fTree, pix))
    if (TContent *c = TPageDepot_InclusionContent(depot, pix); c && Text(TContent_URL(c)) == server.URL("/i.gif"))
      image = c;
  ASSERT_NE(image, nullptr);
  // As if the picture had been asked for as /asked.gif and sent from /i.gif:
  // saved under the first, with the URL the page names as its alias.
  TContentSpec *spec = TContent_Spec(image);
  ASSERT_EQ(spec->fInitialURL, tova_handle_nil);
  spec->fInitialURL = FixedString_NewCS(server.URL("/asked.gif").c_str());
  PieceSource source;
  source.fID = 5;
  source.fArchive = Archive(0);
  ASSERT_NE(source.fArchive.find("/asked.gif"), std::string::npos);
  ASSERT_TRUE(Show(server, "/q"));
  fBrowser.fPageSaveContentClass.fSource = &source.fBase;
  const size_t asked = server.Requests().size();
  ASSERT_TRUE(TBrowser_WindowReadSavedPageByID(&fBrowser, fWindow, 5));
  for (int i = 0; i < 40; ++i)
    Run();
  EXPECT_EQ(Text(TContent_URL(fRoot->fPageContent)), server.URL("/p"));
  EXPECT_EQ(server.Requests().size(), asked) << "the pictures came from the archive";
  int32_t pictures = 0;
  depot = Depot();
  for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = TTree_Next(&depot->fTree, pix))
    if (TContent *c = TPageDepot_InclusionContent(depot, pix)) {
      SCOPED_TRACE(Text(TContent_URL(c)));
      EXPECT_TRUE(TContent_IsComplete(c));
      EXPECT_GT(TContent_CurrentLength(c), 0);
      ++pictures;
    }
  EXPECT_EQ(pictures, 2) << "both names of the one saved picture";
}

// A saved page's key names its data id and source: equal keys find the
// multi-content the history keeps, a key makes the page's multi-content
// again, and the window's steps that show a dropped page go.
TEST_F(PageSaveSourceTest, KeysNameASavedPageByItsDataIDAndSource) {
  TovaTestPageServer server({{"/p", "<html><body><p>kept</p></body></html>"},
                             {"/q", "<html><body>q</body></html>"}});
  ASSERT_TRUE(Show(server, "/p"));
  PieceSource source, other;
  source.fID = 7;
  source.fArchive = Archive(0);
  TPageSaveMultiContentClass *klass = &fBrowser.fPageSaveContentClass;
  EXPECT_EQ(PageSaveReviver_New(&fBrowser, 7), nullptr) << "no source";
  klass->fSource = &source.fBase;
  TMultiContentReviver *key = nullptr;
  EXPECT_EQ(PageSaveMultiContentKey_New(klass, 2, 7, &source.fBase, &key),
            TOVA_E_INVAL);
  EXPECT_EQ(key, nullptr);
  TMultiContentReviver *seven = PageSaveReviver_New(&fBrowser, 7);
  ASSERT_NE(seven, nullptr);
  const struct {
    int32_t id;
    TPageSaveSource *from;
    bool equal;
  } rows[] = {{7, &source.fBase, true},
              {8, &source.fBase, false},
              {7, &other.fBase, false}};
  for (const auto &row : rows) {
    ASSERT_EQ(PageSaveMultiContentKey_New(klass, 4, row.id, row.from, &key),
              TOVA_E_OK);
    EXPECT_EQ(TMultiContentReviver_Equals(key, seven) != 0, row.equal)
        << row.id;
    TMultiContentReviver_Delete(key);
  }
  // The key of a multi-content of the source's page, and the page made again from it.
  TPageSaveMultiContent *multi = PageSaveMultiContent_New(
      klass, TOVA_PAGESAVEMC_MODE_SOURCE, nullptr, 7);
  ASSERT_NE(multi, nullptr);
  ASSERT_EQ(TMultiContent_NewReviver(&multi->fBase.fBase, &key), TOVA_E_OK);
  EXPECT_TRUE(TMultiContentReviver_Equals(key, seven));
  TMultiContent_Delete(&multi->fBase.fBase);
  klass->fSource = &other.fBase;
  TMultiContent *revived = nullptr;
  ASSERT_EQ(TMultiContentReviver_Revive(key, &revived), TOVA_E_OK);
  EXPECT_EQ(reinterpret_cast<TPageSaveMultiContent *>(revived)->fSource,
            &source.fBase)
      << "the key's own source, not the one installed now";
  EXPECT_EQ(reinterpret_cast<TPageSaveMultiContent *>(revived)->fDataID, 7);
  TMultiContent_Delete(revived);
  TMultiContentReviver_Delete(key);
  klass->fSource = &source.fBase;
  // A page that reads a caller's info has no key.
  TBrowserPageSaveInfo info;
  TBrowser_InitializePageSaveInfo(&fBrowser, &info);
  ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
  multi = PageSaveMultiContent_New(klass, TOVA_PAGESAVEMC_MODE_INFO, &info, 0);
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(TMultiContent_NewReviver(&multi->fBase.fBase, &key), TOVA_E_INVAL);
  // A step shows it, then: no reviver, and the step is not kept.
  TMultiContentReviver *recorded = nullptr;
  uint32_t marks = 0;
  EXPECT_TRUE(iTBrowserHistory_RecordReviver(&fWindow->fHistory, &multi->fBase.fBase, &recorded, &marks));
  EXPECT_EQ(recorded, nullptr);
  EXPECT_EQ(marks, uint32_t(kBrowserHistoryNode_NotToKeep));
  TMultiContent_Delete(&multi->fBase.fBase);
  // One of the source's pages gets its key, and is kept until one not to keep comes.
  multi = PageSaveMultiContent_New(klass, TOVA_PAGESAVEMC_MODE_SOURCE, nullptr, 7);
  ASSERT_NE(multi, nullptr);
  marks = 0;
  EXPECT_TRUE(iTBrowserHistory_RecordReviver(&fWindow->fHistory, &multi->fBase.fBase, &recorded, &marks));
  EXPECT_TRUE(TMultiContentReviver_Equals(recorded, seven));
  EXPECT_EQ(marks, 0u);
  EXPECT_EQ(fWindow->fHistory.fNumOfMultiContents, 1);
  marks = kBrowserHistoryNode_NotToKeep;
  TMultiContentReviver *before = recorded;
  EXPECT_TRUE(iTBrowserHistory_RecordReviver(&fWindow->fHistory, &multi->fBase.fBase, &recorded, &marks));
  EXPECT_EQ(recorded, before) << "a step not to keep keeps what it had";
  TMultiContentReviver_Delete(recorded);
  TMultiContent_Delete(&multi->fBase.fBase);
  TBrowserHistory_ReleaseKeptMultiContents(&fWindow->fHistory);
  TBrowser_FinalizePageSaveInfo(&fBrowser, &info);

  // An older step that shows the page goes when the page is dropped.
  ASSERT_TRUE(Show(server, "/q"));
  const tova_pix older = iTBrowserHistory_PrevEntry(&fWindow->fHistory, fWindow->fHistory.fCurrentEntry);
  ASSERT_NE(older, tova_pix_nil);
  Entry(fWindow->fHistory, older)->fReviver = TMultiContentReviver_AddRef(seven);
  const int32_t steps = fWindow->fHistory.fLength;
  TBrowser_WindowHistoryClearBySavedPageDataID(&fBrowser, fWindow, 8);
  EXPECT_EQ(fWindow->fHistory.fLength, steps);
  TBrowser_WindowHistoryClearBySavedPageDataID(&fBrowser, fWindow, 7);
  EXPECT_EQ(fWindow->fHistory.fLength, steps - 1);
  EXPECT_EQ(fWindow->fHistory.fFlag & kBrowserHistory_DropCurrentWhenLeft, 0u)
      << "the current step shows another page";
  TMultiContentReviver_Delete(seven);
}

// Once the archive ended, a request for what it lacks fails at once while
// the saved-page preference (87) is on, rather than going to the network;
// otherwise it goes there.
TEST_F(PageSaveSourceTest, AnItemTheEndedArchiveLacksFailsWhileThePreferenceIsOn) {
  for (const int32_t on : {1, 0}) {
    SCOPED_TRACE(on);
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 87, on));
    TBrowser_SetPref(&fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(fBrowser.fPageSaveContentClass.fFlags,
              on ? uint32_t(TOVA_PAGESAVEMC_FLAG_FAIL_MISSING) : 0u);
    TovaTestPageServer server(
        {{"/p",
          "<html><body><img src=/i.gif width=20 height=10></body></html>"},
         {"/i.gif", GifText(20, 10)},
         {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    PieceSource source;
    source.fID = 3;
    source.fArchive = Archive(0x800000); // no pictures
    source.fGoOn = TOVA_E_IOSLEEP;       // the page waits for every piece
    ASSERT_TRUE(Show(server, "/q"));
    fBrowser.fPageSaveContentClass.fSource = &source.fBase;
    const size_t asked = server.Requests().size();
    ASSERT_TRUE(TBrowser_WindowReadSavedPageByID(&fBrowser, fWindow, 3));
    for (int i = 0; i < 200 && server.Requests().size() == asked; ++i) {
      Run();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Run();
    EXPECT_GT(source.fReads, 2);
    EXPECT_EQ(Text(TContent_URL(fRoot->fPageContent)), server.URL("/p"))
        << "the waiting page got its item";
    EXPECT_EQ(server.Requests().size(), asked + (on ? 0 : 1))
        << "the missing picture fetched or not";
    fBrowser.fPageSaveContentClass.fSource = nullptr;
  }
}

} // namespace
