// Saved pages as files in the host layer: a saved page opens again from its
// file; with a virus checker the browser checks it first and refuses what
// the checker flags or cannot check; a file cut short or with bytes after
// its end is refused, and the window keeps its page.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "application/win32/sk3atx/content/sk3atx_SavedPageFile.h"
#include "history/history_pages.h"
#include "sk3atx_host_test.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// The checker stand-in: clean unless the page holds the marker; failing when told to.
bool gCheckFails = false;
int32_t gChecks = 0;

int32_t Check(TVirusChecker*, const void* data, int32_t length, tova_bool, int32_t*)
{
    ++gChecks;
    if (gCheckFails)
        return -14;
    return std::string(static_cast<const char*>(data), size_t(length)).find("MARKED") != std::string::npos ? 1 : 0;
}

class SavedPageFileTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        fServer.NeverCache();
        gCheckFails = false;
        gChecks = 0;
        TVirusCheckLogClass_Initialize(&fLogClass, 0);
        TVirusCheckerClass_Initialize(&fDataClass, TOVA_VIRUSCHECKER_DATA, &fLogClass);
        TVirusCheckerClass_Initialize(&fURLClass, TOVA_VIRUSCHECKER_URL, &fLogClass);
        fDataClass.fCheckProc = Check;
        TVirusCheckerFactory_Initialize(&fFactory, &fDataClass, &fURLClass);
        fFile = ::testing::TempDir() + TempName("savedfile") + ".sav";
    }
    void TearDown() override
    {
        (void)TBrowser_SetVirusCheckerFactory(GetGlueBrowser(), nullptr);
        std::remove(fFile.c_str());
        BrowserTest::TearDown();
    }
    // Saves the page of the path to the file and goes on to another page.
    void SaveAndLeave(const char* path)
    {
        SetLocation(fServer.URL(path).c_str());
        ASSERT_TRUE(SettleBrowser());
        ASSERT_EQ(SavedPageFile_Write(GetGlueBrowser(), GetGlueBrowserRootPane(), fFile.c_str()), 0);
        SetLocation(fServer.URL("/other").c_str());
        ASSERT_TRUE(SettleBrowser());
        ASSERT_EQ(ShownPath(), "/other");
    }
    // The checker is there for the read of the file only: the loads of the
    // pages themselves would wait for the host's answer on what it finds.
    int32_t Open(const std::string& file)
    {
        if (fChecking)
            (void)TBrowser_SetVirusCheckerFactory(GetGlueBrowser(), &fFactory);
        const int32_t result =
            SavedPageFile_Read(GetGlueBrowser(), GetGlueBrowserRootPane()->fWindow, file.c_str());
        (void)TBrowser_SetVirusCheckerFactory(GetGlueBrowser(), nullptr);
        EXPECT_TRUE(SettleBrowser());
        return result;
    }
    std::string FileBytes() const
    {
        std::ifstream in(fFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TovaTestPageServer fServer{{{"/clean", "<html><body><p>a clean page</p></body></html>"},
                                {"/marked", "<html><body><p>MARKED page</p></body></html>"},
                                {"/other", "<html><body><p>another page</p></body></html>"}}};
    TVirusCheckLogClass fLogClass{};
    TVirusCheckerClass fDataClass{}, fURLClass{};
    TVirusCheckerFactory fFactory{};
    std::string fFile;
    bool fChecking = false;
};

TEST_F(SavedPageFileTest, ASavedPageOpensFromItsFileAndTheCheckerSeesItFirst)
{
    SaveAndLeave("/clean");
    EXPECT_EQ(Open(fFile), 0) << "no checker: opened as it is";
    EXPECT_EQ(ShownPath(), "/clean");
    EXPECT_EQ(gChecks, 0);

    fChecking = true;
    SetLocation(fServer.URL("/other").c_str());
    ASSERT_TRUE(SettleBrowser());
    EXPECT_EQ(Open(fFile), 0) << "a clean page opens";
    EXPECT_EQ(ShownPath(), "/clean");
    EXPECT_EQ(gChecks, 1);
}

TEST_F(SavedPageFileTest, APageTheCheckerFlagsOrCannotCheckIsNotShown)
{
    fChecking = true;
    SaveAndLeave("/marked");
    EXPECT_EQ(Open(fFile), kSavedPageFile_Virus);
    EXPECT_EQ(ShownPath(), "/other") << "the window keeps its page";
    gCheckFails = true;
    EXPECT_EQ(Open(fFile), kSavedPageFile_CheckFailed);
    EXPECT_EQ(ShownPath(), "/other");
}

// The path and whole text of the page a pane shows, "(none)" without one.
std::string PanePage(const TBrowserPane* pane)
{
    const TContent* content = pane ? pane->fPageContent : nullptr;
    if (!content || !TContent_Content(content))
        return "(none)";
    TURLStringText url(TContent_URL(content));
    const std::string text(url.Text(), size_t(url.Length()));
    TovaLocked<const char, tova_vhandle> body(TContent_Content(content));
    return text.substr(text.find('/', text.find("//") + 2)) + " " +
           std::string(body.get(), size_t(TContent_CurrentLength(content)));
}

// The save of the host keeps the window's page whole: a frameset's frames
// come back from the file too, with the network off.
TEST_F(SavedPageFileTest, AFramesetOpensFromItsFileWithItsFramesWithTheNetworkOff)
{
    TovaTestPageServer server({{"/f", "<html><head><title>f</title></head><frameset rows=\"50%,50%\">"
                                      "<frame name=\"L\" src=\"/l\"><frame name=\"R\" src=\"/r\"></frameset></html>"},
                               {"/l", "<html><body><p>left frame</p></body></html>"},
                               {"/r", "<html><body><p>right frame</p></body></html>"},
                               {"/other", "<html><body><p>another page</p></body></html>"}});
    SetLocation(server.URL("/f").c_str());
    ASSERT_TRUE(SettleBrowser());
    const std::string left = PanePage(RootFrame(0)), right = PanePage(RootFrame(1));
    ASSERT_EQ(left.substr(0, 3), "/l ");
    ASSERT_EQ(right.substr(0, 3), "/r ");
    ASSERT_EQ(SavedPageFile_Write(GetGlueBrowser(), GetGlueBrowserRootPane(), fFile.c_str()), 0);
    SetLocation(server.URL("/other").c_str());
    ASSERT_TRUE(SettleBrowser());
    ASSERT_EQ(ShownPath(), "/other");

    server.SetOffline(true);
    const size_t asked = server.Requests().size();
    EXPECT_EQ(Open(fFile), 0);
    EXPECT_EQ(ShownPath(), "/f");
    EXPECT_EQ(PanePage(RootFrame(0)), left);
    EXPECT_EQ(PanePage(RootFrame(1)), right);
    EXPECT_EQ(server.Requests().size(), asked) << "nothing asked of the network";
}

// The bytes with the little-endian word at `at` replaced.
std::string WithWord(std::string bytes, size_t at, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((word >> (8 * i)) & 0xFF);
    return bytes;
}

TEST_F(SavedPageFileTest, AFileCutShortOrLongerThanItsArchiveIsRefused)
{
    SaveAndLeave("/clean");
    const std::string whole = FileBytes();
    ASSERT_GT(whole.size(), 64u);
    const struct {
        const char* fName;
        std::string fBytes;
        int32_t fResult;
    } rows[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), kSavedPageFile_Damaged},
        {"missing its last byte", whole.substr(0, whole.size() - 1), kSavedPageFile_Damaged},
        {"with bytes after its end", whole + "tail", kSavedPageFile_Damaged},
        {"not an archive", "plain text, no saved page", kSavedPageFile_Damaged},
        {"empty", "", kSavedPageFile_Damaged},
        // A length word gone wrong is damage, not a want of memory.
        {"a huge item count", WithWord(whole, 8, 0x7FFFFFF0), kSavedPageFile_Damaged},
        {"a million items", WithWord(whole, 8, 1000000), kSavedPageFile_Damaged},
        {"a huge URL length", WithWord(whole, 16, 0x7FFFFFF0), kSavedPageFile_Damaged},
        {"a huge header length", WithWord(whole, 24, 0x7FFFFFF0), kSavedPageFile_Damaged},
        {"a huge body length", WithWord(whole, 28, 0x7FFFFFF0), kSavedPageFile_Damaged},
        {"a huge certificate length", WithWord(whole, 36, 0x7FFFFFF0), kSavedPageFile_Damaged},
    };
    const std::string other = fFile + ".other";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        {
            std::ofstream out(other, std::ios::binary | std::ios::trunc);
            out << row.fBytes;
        }
        EXPECT_EQ(Open(other), row.fResult);
        EXPECT_EQ(ShownPath(), "/other");
    }
    std::remove(other.c_str());
    EXPECT_EQ(Open(fFile + ".missing"), kSavedPageFile_NoFile);
    EXPECT_EQ(Open(fFile), 0) << "the whole file still opens";
    EXPECT_EQ(ShownPath(), "/clean");
}

}  // namespace
