// History and visited links across a restart of the browser: the host layer
// keeps both stores when the browser ends and gives them to the next one; a
// kept block that is cut or damaged is refused without losing the other.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "history/history_store_support.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "package/brek/brek_viewers.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_visit.h"

namespace {

class HistoryRestartTest : public HistoryStoreTest {
protected:
    bool Restart()
    {
        EndBrowser();
        fStarted = StartRecordedBrowser() == 0;
        return fStarted && Settle();
    }
    // Three pages, the window back on the middle one.
    void Visit()
    {
        VisitThreeAndStepBack();
        ASSERT_EQ(Steps(), "1/1: /p1 [/p2] /p3");
    }
    static std::string KeptHistory()
    {
        const TGlueKeptData& kept = GetBrowserGlue()->fKeptData;
        return kept.fHistory ? std::string(reinterpret_cast<const char*>(kept.fHistory), size_t(kept.fHistoryLength))
                             : std::string();
    }
};

TEST_F(HistoryRestartTest, HistoryAndVisitsComeBackAfterARestart)
{
    Visit();
    size_t seen = 0;
    (void)NewPaths(fServer, &seen);
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Steps(), "1/1: /p1 [/p2] /p3") << "at the step it was on";
    EXPECT_EQ(ShownPath(), "/p2");
    EXPECT_EQ(NewPaths(fServer, &seen), (std::vector<std::string>{"/p2"})) << "only the page it was on is asked for";
    for (const char* path : {"/p1", "/p2", "/p3"})
        EXPECT_TRUE(Visited(path)) << path;
    EXPECT_FALSE(Visited("/p4"));

    // Kept again at the next end, the history is the same block byte for byte.
    EndBrowser();
    const std::string first = KeptHistory();
    ASSERT_FALSE(first.empty());
    fStarted = StartRecordedBrowser() == 0;
    ASSERT_TRUE(fStarted && Settle());
    EndBrowser();
    EXPECT_EQ(KeptHistory(), first);
    fStarted = StartRecordedBrowser() == 0;
    ASSERT_TRUE(fStarted && Settle());
    EXPECT_EQ(Steps(), "1/1: /p1 [/p2] /p3");
}

TEST_F(HistoryRestartTest, ACutOrDamagedBlockIsRefusedAndTheOtherStoreComesBack)
{
    enum Damage { kCutHalf, kCutOne, kNameChanged };
    const struct {
        const char* name;
        bool history;  // the history block is damaged, else the visit block
        Damage damage;
    } cases[] = {
        {"history cut in half", true, kCutHalf},
        {"history missing its last byte", true, kCutOne},
        {"history with another module name", true, kNameChanged},
        {"visits cut in half", false, kCutHalf},
        {"visits with another module name", false, kNameChanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Visit();
        EndBrowser();
        TGlueKeptData& kept = GetBrowserGlue()->fKeptData;
        uint8_t* block = c.history ? kept.fHistory : kept.fVisits;
        int32_t& length = c.history ? kept.fHistoryLength : kept.fVisitLength;
        ASSERT_NE(block, nullptr);
        if (c.damage == kCutHalf)
            length /= 2;
        else if (c.damage == kCutOne)
            length -= 1;
        else
            for (int32_t i = 0; i + 7 <= length; ++i)
                if (std::string(reinterpret_cast<const char*>(block + i), 7) == "Browser")
                    block[i] = 'X';
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
        if (c.history) {
            EXPECT_EQ(Steps(), "0/0:") << "nothing of the damaged history";
            EXPECT_TRUE(Visited("/p1") && Visited("/p2") && Visited("/p3")) << "the visits come back";
        } else {
            EXPECT_EQ(Steps(), "1/1: /p1 [/p2] /p3") << "the history comes back";
            EXPECT_FALSE(Visited("/p1") || Visited("/p3")) << "nothing of the damaged visits";
        }
        // The next test case starts afresh.
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
    }
}

}  // namespace

// The path of the page a listed window shows.
std::string WindowShownPath(int index)
{
    const CBrowserGlue* glue = GetBrowserGlue();
    if (index >= glue->fWindowCount || !glue->fWindows[index]->fCoreWindow)
        return "(gone)";
    return ShownPathOf(&glue->fWindows[index]->fCoreWindow->fRootPane);
}

// A snippet card on disk, and the host's answer that saves its download
// beside it; both gone with it.
class CardFile {
public:
    CardFile() : fPath(std::filesystem::temp_directory_path() / TempName("restart_card_"))
    {
        std::ofstream out(fPath, std::ios::binary);
        out << "Clipa\r\nVersion: 1.1\r\nType: SNIP\r\n\r\nURL: http://cards.test/d\r\n"
               "Data1: bGluZSBvbmU=\r\nCat: 0001\r\n\r\n";
        const std::string saved = Saved();
        RecordingHost::Get().texts[19] = std::u16string(saved.begin(), saved.end());
    }
    ~CardFile()
    {
        std::error_code ignored;
        std::filesystem::remove(fPath, ignored);
        std::filesystem::remove(Saved(), ignored);
        RecordingHost::Get().texts.erase(19);
    }
    CardFile(const CardFile&) = delete;
    CardFile& operator=(const CardFile&) = delete;
    [[nodiscard]] std::string URL() const { return "file://" + fPath.string(); }

private:
    [[nodiscard]] std::string Saved() const { return fPath.string() + ".saved"; }
    const std::filesystem::path fPath;
};

// A card opened from a window shows in the viewer's own window and leaves
// the first one on its page: the page it shows stays as it is, not asked
// for again; after a restart (a second copy's card with start values
// restarts the browser and opens it at once, while the first window is
// still on its way back to its history's page) that page is shown, not a
// blank pane under its name; and so after a second such card, handed over
// while the first is shown in the viewer's window, the active one.
TEST_F(HistoryRestartTest, ACardLeavesTheWindowItWasOpenedFromOnItsPage)
{
    for (const int restarts : {0, 1, 2}) {
        SCOPED_TRACE(restarts == 0 ? "from a shown page" : restarts == 1 ? "at a restart" : "at a second restart");
        const CardFile card;
        ASSERT_TRUE(Open("/p1"));
        size_t seen = 0;
        (void)NewPaths(fServer, &seen);
        for (int i = 0; i < std::max(restarts, 1); ++i) {
            if (restarts) {
                EndBrowser();
                fStarted = StartRecordedBrowser() == 0;
                ASSERT_TRUE(fStarted);
            }
            SetLocation(card.URL().c_str());
            ASSERT_TRUE(Settle());
            ASSERT_TRUE(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer)) << "the card is shown";
        }
        EXPECT_EQ(GetBrowserGlue()->fWindowCount, 2);
        EXPECT_EQ(WindowShownPath(0), "/p1");
        EXPECT_EQ(NewPaths(fServer, &seen), std::vector<std::string>(size_t(restarts), "/p1"));
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
    }
}

// The end keeps the history of the window browsed in: the active page
// window, or while a viewer's own window is active, the first page window
// listed, where the next start gives it back; none when only a viewer's
// window is left.
TEST_F(HistoryRestartTest, TheEndKeepsTheHistoryOfTheWindowBrowsedIn)
{
    CBrowserGlue* glue = GetBrowserGlue();
    const auto openInNewWindow = [&](const char* path) {
        CGlueWindow* window = CBrowserGlue_CreatePageWindow(glue, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(CBrowserGlue_AddWindow(glue, window), 0);
        ASSERT_NE(CBrowserGlue_ActivateWindow(glue, window), 0);
        ASSERT_TRUE(Open(path));
    };
    const auto showCard = [&](const CardFile& card) {
        SetLocation(card.URL().c_str());
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(ClipaViewer_HoldsCard(&glue->fClipaViewer));
    };
    // A card opened from a page, whose window is closed then.
    const auto cardAlone = [&](const CardFile& card) {
        ASSERT_TRUE(Open("/p1"));
        showCard(card);
        CBrowserGlue_CloseWindow(glue, glue->fWindows[0]);
        ASSERT_EQ(glue->fWindowCount, 1);
    };
    const struct {
        const char* name;
        std::function<void(const CardFile&)> browse;
        const char* steps;  // the first window's after the restart
    } rows[] = {
        {"the second page window active",
         [&](const CardFile&) {
             ASSERT_TRUE(Open("/p1"));
             openInNewWindow("/p2");
             ASSERT_TRUE(Open("/p3"));
         },
         "1/0: /p2 [/p3]"},
        {"a card's window active",
         [&](const CardFile& card) {
             ASSERT_TRUE(Open("/p1"));
             ASSERT_TRUE(Open("/p2"));
             showCard(card);
         },
         "1/0: /p1 [/p2]"},
        {"a card's window active, listed before the page window",
         [&](const CardFile& card) {
             cardAlone(card);
             openInNewWindow("/p2");
             ASSERT_NE(CBrowserGlue_ActivateIndex(glue, 0), 0);
         },
         "0/0: [/p2]"},
        {"only a card's window left", cardAlone, "0/0:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            const CardFile card;
            row.browse(card);
            ASSERT_TRUE(Restart());
        }
        EXPECT_EQ(Steps(), row.steps);
        // The next row starts afresh.
        EndBrowser();
        BrowserData_Forget(glue);
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
    }
}

TEST_F(HistoryRestartTest, AShortHistoryKeepsItsLastStepsAndRefusesStepsPastItsEnds)
{
    const int32_t three = 3;
    SetPrefMaxHistories(&three);
    for (const char* path : {"/p1", "/p2", "/p3", "/p1", "/p2"})
        ASSERT_TRUE(Open(path));
    ASSERT_EQ(Steps(), "2/0: /p3 /p1 [/p2]");
    ASSERT_EQ(JumpHistory(-1), 0);
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Steps(), "1/1: /p3 [/p1] /p2");
    for (const int32_t offset : {-2, 2, -3, 3, -1000, 1000, INT32_MIN, INT32_MIN + 1, INT32_MAX}) {
        SCOPED_TRACE(offset);
        EXPECT_NE(JumpHistory(offset), 0);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(Steps(), "1/1: /p3 [/p1] /p2");
    }
    // A new page drops the step ahead; the oldest goes at the limit.
    ASSERT_TRUE(Open("/p3"));
    EXPECT_EQ(Steps(), "2/0: /p3 /p1 [/p3]");
    ASSERT_TRUE(Open("/p2"));
    EXPECT_EQ(Steps(), "2/0: /p1 /p3 [/p2]");

    // Kept across a restart, and cut to a lower limit after it.
    ASSERT_TRUE(Restart());
    EXPECT_EQ(Steps(), "2/0: /p1 /p3 [/p2]");
    const int32_t two = 2;
    SetPrefMaxHistories(&two);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Steps(), "1/0: /p3 [/p2]");
}

// A kept history longer than the next browser's limit (kept under a higher
// one) comes back on the page it was on, with the oldest steps dropped
// first, as a history that reaches its limit while browsing drops them.
TEST_F(HistoryRestartTest, AHistoryKeptUnderAHigherLimitComesBackOnItsStepCutFromTheOldest)
{
    const struct {
        int32_t back;  // steps gone back before the end
        const char* steps;
    } cases[] = {
        {0, "9/0: /p3 /p1 /p2 /p3 /p1 /p2 /p3 /p1 /p2 [/p3]"},
        {2, "7/2: /p3 /p1 /p2 /p3 /p1 /p2 /p3 [/p1] /p2 /p3"},
        {11, "0/9: [/p1] /p2 /p3 /p1 /p2 /p3 /p1 /p2 /p3 /p1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const int32_t twenty = 20;
        SetPrefMaxHistories(&twenty);
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(Open(std::string("/p") + char('1' + i % 3)));
        if (c.back) {
            ASSERT_EQ(JumpHistory(-c.back), 0);
            ASSERT_TRUE(Settle());
        }
        int32_t back = 0, forward = 0;
        GetHistoryCount(&back, &forward);
        ASSERT_EQ(back + forward, 11);
        // The next browser starts with the host's default limit of 10.
        ASSERT_TRUE(Restart());
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(ShownPath(), std::string(std::strstr(c.steps, "[") + 1, 3));
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
    }
}

namespace {

// The UTF-16 text of a step's title, as the host reads it out of its BSTR.
std::u16string TitleAt(int32_t offset)
{
    TAbiVariant url{}, title{};
    if (GetHistory(offset, &url, &title) != 0)
        return u"(missing)";
    (void)VariantText(url);
    std::u16string text;
    for (int32_t i = 0; title.fVt == TABI_VT_BSTR && i < KernelBstr_Length(title.fBstr); ++i)
        text += static_cast<char16_t>(title.fBstr[i]);
    (void)VariantText(title);
    return text;
}

// A title the history kept over a restart is the host's text again, as it
// was before, whatever the set of its page: the History box shows it so.
TEST_F(HistoryRestartTest, KeptTitlesComeBackAsTheHostsText)
{
    const std::string meta = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=";
    TovaTestPageServer pages{{{"/utf8", meta + "UTF-8\"><title>\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8</title>"},
                              {"/sjis", meta + "Shift_JIS\"><title>\x83\x79\x81\x5B\x83\x57</title>"},
                              {"/plain", "<html><head><title>plain</title>"},
                              {"/last", "<html><head><title>last</title>"}}};
    for (const char* path : {"/utf8", "/sjis", "/plain", "/last"}) {
        SetLocation(pages.URL(path).c_str());
        ASSERT_TRUE(Settle()) << path;
    }
    const std::vector<std::u16string> shown = {u"\u30DA\u30FC\u30B8", u"\u30DA\u30FC\u30B8", u"plain", u"last"};
    const auto titles = [] { return std::vector<std::u16string>{TitleAt(-3), TitleAt(-2), TitleAt(-1), TitleAt(0)}; };
    ASSERT_EQ(titles(), shown);
    ASSERT_TRUE(Restart());
    EXPECT_EQ(titles(), shown);
    // From the oldest step the kept ones lie ahead.
    ASSERT_EQ(JumpHistory(-3), 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ((std::vector<std::u16string>{TitleAt(0), TitleAt(1), TitleAt(2), TitleAt(3)}), shown);
}

}  // namespace
