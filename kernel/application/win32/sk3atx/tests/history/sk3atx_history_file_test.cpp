// History and visited links across a restart of the program: with a browser
// data folder set, what the host layer keeps at the end also goes to a file
// there, which the first browser of the next run reads; a damaged file is
// refused whole with a line in the debug output.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/win32/sk3atx/startup/sk3atx_BrowserData.h"
#include "history/history_store_support.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace {

class HistoryFileTest : public HistoryStoreTest {
protected:
    void SetUp() override
    {
        HistoryStoreTest::SetUp();
        fFolder = testing::TempDir() + "historyfile." + std::to_string(::getpid());
        ASSERT_TRUE(plat::CreateFolder(fFolder) || std::filesystem::is_directory(fFolder));
        fFile = fFolder + "/" + kBrowserData_FileName;
        std::remove(fFile.c_str());
        const std::optional<std::string> system = plat::SystemPathFromNative(fFolder);
        ASSERT_TRUE(system.has_value());
        SetBrowserDataSaveDirectory(system->c_str());
        fOldSink = plat::SetDebugSink([this](std::string_view text) { fLog += std::string(text); });
    }
    void TearDown() override
    {
        plat::SetDebugSink(fOldSink);
        SetBrowserDataSaveDirectory("");
        std::remove(fFile.c_str());
        BrowserTest::TearDown();
    }
    // A new run of the program: the browser ends, and what it kept in memory is gone with the run.
    bool NewRun()
    {
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
        fStarted = StartRecordedBrowser() == 0;
        return fStarted && Settle();
    }
    static std::string Counts()
    {
        int32_t back = 0, forward = 0;
        GetHistoryCount(&back, &forward);
        return std::to_string(back) + "/" + std::to_string(forward);
    }
    std::vector<char> FileBytes() const
    {
        std::ifstream in(fFile, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The step word and the history block of the file (the visits carry the
    // time of the last visit, which a shown page renews).
    static std::vector<char> HistoryPart(const std::vector<char>& file)
    {
        auto word = [&](size_t at) {
            uint32_t w = 0;
            for (int i = 3; i >= 0; --i)
                w = w << 8 | uint8_t(file[at + size_t(i)]);
            return w;
        };
        if (file.size() < 12)
            return {};
        const size_t step = 12 + word(8);
        if (file.size() < step + 8)
            return {};
        const size_t end = step + 8 + word(step + 4);
        return end <= file.size() ? std::vector<char>(file.begin() + std::ptrdiff_t(step), file.begin() + std::ptrdiff_t(end))
                                  : std::vector<char>();
    }
    void PutFileBytes(const std::vector<char>& bytes) const
    {
        std::ofstream out(fFile, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string fFolder, fFile, fLog;
    plat::DebugSink fOldSink;
};

TEST_F(HistoryFileTest, TheNextRunOfTheProgramFindsHistoryAndVisitsInTheFile)
{
    VisitThreeAndStepBack();
    ASSERT_TRUE(NewRun());
    EXPECT_EQ(Counts(), "1/1") << "the history is back, on the step it was on";
    for (const char* path : {"/p1", "/p2", "/p3"})
        EXPECT_TRUE(Visited(path)) << path;
    EXPECT_EQ(fLog.find("damaged"), std::string::npos) << fLog;

    // Written again at the next end, the history is the same byte for byte.
    const std::vector<char> first = HistoryPart(FileBytes());
    ASSERT_GT(first.size(), 8u);
    ASSERT_TRUE(NewRun());
    EXPECT_EQ(HistoryPart(FileBytes()), first);
    EXPECT_EQ(Counts(), "1/1");
}

TEST_F(HistoryFileTest, ACutOrChangedFileIsRefusedWithALogLineAndNothingOfItIsRead)
{
    VisitThreeAndStepBack();
    EndBrowser();
    BrowserData_Forget(GetBrowserGlue());
    const std::vector<char> good = FileBytes();
    ASSERT_GT(good.size(), 24u);
    const struct {
        const char* fName;
        size_t fKeep;   // bytes kept of the file
        size_t fFlip;   // a byte changed, npos none
    } cases[] = {
        {"cut in half", good.size() / 2, std::string::npos},
        {"missing its last byte", good.size() - 1, std::string::npos},
        {"a byte of the visits changed", good.size(), 12},
        {"a byte of the history changed", good.size(), good.size() - 10},
        {"another version", good.size(), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        std::vector<char> bytes(good.begin(), good.begin() + std::ptrdiff_t(c.fKeep));
        if (c.fFlip != std::string::npos)
            bytes[c.fFlip] = char(bytes[c.fFlip] ^ 0x5A);
        PutFileBytes(bytes);
        fLog.clear();
        fStarted = StartRecordedBrowser() == 0;
        ASSERT_TRUE(fStarted && Settle());
        EXPECT_EQ(Counts(), "0/0");
        EXPECT_FALSE(Visited("/p1") || Visited("/p2") || Visited("/p3"));
        EXPECT_NE(fLog.find("history file"), std::string::npos) << fLog;
        EndBrowser();
        BrowserData_Forget(GetBrowserGlue());
    }
    // The good file still reads.
    PutFileBytes(good);
    fStarted = StartRecordedBrowser() == 0;
    ASSERT_TRUE(fStarted && Settle());
    EXPECT_EQ(Counts(), "1/1");
}

}  // namespace
