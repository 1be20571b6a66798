// The about: and file: channels loading through the hub, over fake file peers.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "content_hub_test_support.h"
#include "tova/libinet/content/tova_channel_local.h"

namespace {

using namespace content_test;

// Files by name; handles are indexes into the open list.
struct FakeFiles {
    std::map<std::string, std::string> fFiles;
    // Each open file has its own copy of the bytes and its read position, so one name can be open
    // twice at different positions.
    std::map<tova_file, std::pair<std::string, size_t>> fOpen;
    std::vector<std::string> fOpenedNames;
    // Counts up and is not reused, so a closed handle finds no entry in fOpen.
    tova_file fNext = 1;
    tova_bool fFailReads = tova_false;
    int32_t fLastMode = -1;
};
// The file procs are plain functions without a context argument, so they reach the current test's
// files through this pointer.
FakeFiles* gFiles = nullptr;

tova_file FakeOpen(const char* path, int32_t mode)
{
    gFiles->fLastMode = mode;
    // Noted before the lookup, so the list shows failed attempts as well.
    gFiles->fOpenedNames.emplace_back(path);
    auto it = gFiles->fFiles.find(path);
    if (it == gFiles->fFiles.end())
        return tova_file_nil;
    gFiles->fOpen[gFiles->fNext] = {it->second, 0};
    return gFiles->fNext++;
}

// Answers 1 for an open handle and 0 for one that is unknown or already closed.
int32_t FakeClose(tova_file file) { return int32_t(gFiles->fOpen.erase(file)); }

int32_t FakeRead(tova_file file, void* buffer, int32_t count)
{
    if (gFiles->fFailReads)
        return -1;
    // A reference into the map, so that raising the position lasts until the next read. An unknown
    // handle makes at() throw.
    auto& [bytes, at] = gFiles->fOpen.at(file);
    // At the end of the file this is 0, which is how the channel learns that nothing is left.
    size_t n = std::min(size_t(count), bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return int32_t(n);
}

class LocalChannelTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        ContentHubTest::SetUp();
        gFiles = &fFiles;
        FileChannel_InitDefault(&fFile, 0, 0);
        // The fakes replace the procs after FileChannel_InitDefault has run and before the channel
        // is registered, so no load reaches real files.
        fFile.fFileOpen = FakeOpen;
        fFile.fFileClose = FakeClose;
        fFile.fFileRead = FakeRead;
        AboutChannel_Init(&fAbout, 0, 0);
        ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_FILE, &fFile.fProcs));
        ASSERT_TRUE(TContentHub_RegisterChannel(fHub.fSlots, TOVA_URLSCHEME_ABOUT, &fAbout.fProcs));
    }
    void TearDown() override
    {
        // No fake may be called from here on, not even while the hub is finalized.
        gFiles = nullptr;
        ContentHubTest::TearDown();
    }
    FakeFiles fFiles;
    TFileChannel fFile;
    TAboutChannel fAbout;
};

TEST_F(LocalChannelTest, AboutBlankIsTheEmptyHtmlDocument)
{
    TContent* content = Open("about:blank");
    ASSERT_TRUE(content);
    RunHub();
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(Body(content->fSpec), "<HTML></HTML>");
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_TEXT_HTML);
    TContent_Release(content);
}

// The argument is the std::string the test put in fProviderArgument; the name in it shows what the
// channel asked for.
int32_t FailingProvider(TAboutState*, TContentSpec*, const char* name, int32_t length, void* argument, int32_t*)
{
    *static_cast<std::string*>(argument) = std::string(name, size_t(length));
    return -42;
}

// The URL has its scheme in capitals, yet the provider is asked for "cache" alone, without the
// scheme.
TEST_F(LocalChannelTest, AProvidersErrorFinishesTheAboutLoadWithIt)
{
    std::string asked;
    fAbout.fProvider = FailingProvider;
    fAbout.fProviderArgument = &asked;
    TContent* content = Open("ABOUT:cache");
    RunHub();
    EXPECT_EQ(asked, "cache");
    EXPECT_TRUE(TContent_IsError(content));
    EXPECT_EQ(TContent_ErrorCode(content), -42);
    TContent_Release(content);
}

// The path reaches the open proc with %20 turned into a space and the fragment "#top" removed.
TEST_F(LocalChannelTest, AFileLoadsWithItsEscapesDecoded)
{
    fFiles.fFiles["/dir/my page.html"] = "<p>hi</p>";
    TContent* content = Open("file:///dir/my%20page.html#top");
    RunHub();
    EXPECT_EQ(fFiles.fOpenedNames, std::vector<std::string>{"/dir/my page.html"});
    EXPECT_EQ(fFiles.fLastMode, 1) << "opened for reading";
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(Body(content->fSpec), "<p>hi</p>");
    EXPECT_EQ(content->fSpec->fSource, TOVA_SPEC_SOURCE_FILE);
    // The fake's list and the channel's own count are checked separately: the first shows that the
    // close proc ran, the second that the channel gave back its place.
    EXPECT_TRUE(fFiles.fOpen.empty());
    EXPECT_EQ(fFile.fOpenCount, 0);
    TContent_Release(content);
}

// In the third case "/f" exists. A decoded %00 would end the C string there and open that file
// instead of the one named, so the load has to fail before any open.
TEST_F(LocalChannelTest, FileErrorsFinishTheLoadWithTheirCodes)
{
    struct Case {
        const char* name;
        tova_bool exists;
        tova_bool fail_reads;
        int32_t error;
        const char* url;
    } cases[] = {{"missing", 0, 0, TOVA_FILEP_E_OPEN, "file:///f"},
                 {"unreadable", 1, 1, TOVA_FILEP_E_READ, "file:///f"},
                 {"cut short by an escaped NUL", 1, 0, TOVA_FILEP_E_OPEN, "file:///f%00.html"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fFiles.fFiles.clear();
        fFiles.fOpenedNames.clear();
        if (c.exists)
            fFiles.fFiles["/f"] = "data";
        fFiles.fFailReads = c.fail_reads;
        TContent* content = Open(c.url);
        RunHub();
        EXPECT_TRUE(TContent_CheckDone(content));
        EXPECT_TRUE(TContent_IsError(content));
        EXPECT_EQ(TContent_ErrorCode(content), c.error);
        EXPECT_EQ(fFile.fOpenCount, 0);
        // Holds only for the escaped NUL: the missing file has exists 0, and the unreadable one
        // has to be opened before its read can fail.
        if (!c.fail_reads && c.exists) {
            EXPECT_TRUE(fFiles.fOpenedNames.empty()) << "no file is opened";
        }
        TContent_Release(content);
    }
}

// Files of 40000 bytes are still open after one hub run, so all five places are taken when the
// sixth load gets its turn.
TEST_F(LocalChannelTest, ASixthFileWaitsUntilOneOfFiveIsClosed)
{
    TContent* contents[6];
    for (int i = 0; i < 6; ++i) {
        std::string name = "/f" + std::to_string(i);
        fFiles.fFiles[name] = std::string(size_t(40000), char('a' + i));
        contents[i] = Open(("file://" + name).c_str());
    }
    TContentHub_Progress(&fHub, nullptr);
    EXPECT_EQ(fFile.fOpenCount, 5);
    EXPECT_EQ(fFiles.fOpenedNames.size(), 5u) << "the sixth has not tried to open";
    // Running on closes the first files, which lets the sixth open; all six then end with their
    // full length.
    RunHub();
    EXPECT_EQ(fFiles.fOpenedNames.size(), 6u);
    for (TContent* content : contents) {
        EXPECT_TRUE(TContent_IsComplete(content));
        EXPECT_EQ(TContent_ContentLength(content), 40000);
        TContent_Release(content);
    }
    EXPECT_EQ(fFile.fOpenCount, 0);
}

// Both reads come back full, so neither shows the end by being short; only a third read, answering
// 0, does. That read must count as the end and not as an error.
TEST_F(LocalChannelTest, AFileOfExactlyTwoReadSizesEndsOnTheZeroByteRead)
{
    fFiles.fFiles["/exact"] = std::string(size_t(2 * TOVA_FILEP_READ_SIZE), 'e');
    TContent* content = Open("file:///exact");
    RunHub();
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(TContent_ErrorCode(content), 0);
    EXPECT_EQ(TContent_ContentLength(content), 2 * TOVA_FILEP_READ_SIZE);
    TContent_Release(content);
}

// After a single run the 100000 bytes are not all read, so the abort meets an open file and has to
// close it itself.
TEST_F(LocalChannelTest, AbortingAFileLoadClosesTheFile)
{
    fFiles.fFiles["/slow"] = std::string(size_t(100000), 's');
    TContent* content = Open("file:///slow");
    TContentHub_Progress(&fHub, nullptr);
    ASSERT_EQ(fFile.fOpenCount, 1);
    EXPECT_EQ(TContent_ContentLength(content), -1) << "a file announces no length";
    TContent_Abort(content);
    EXPECT_EQ(fFile.fOpenCount, 0);
    EXPECT_TRUE(fFiles.fOpen.empty());
    TContent_Release(content);
}

// The window of 16 is smaller than one read. The first read is still taken whole, and the
// remaining 100 bytes stay in the file until the reader consumes.
TEST_F(LocalChannelTest, AFullWindowHoldsTheReadUntilTheReaderConsumes)
{
    fFiles.fFiles["/big"] = std::string(size_t(TOVA_FILEP_READ_SIZE + 100), 'b');
    TContent* content = Open("file:///big");
    TStreamContent* stream = nullptr;
    ASSERT_EQ(StreamContent_Create(&fHub, content, &stream), TOVA_E_OK);
    TStreamContent_SetWindowSize(stream, 16);
    for (int i = 0; i < 5; ++i)
        TContentHub_Progress(&fHub, nullptr);
    EXPECT_FALSE(TContent_CheckDone(content)) << "the read waits for room";
    EXPECT_EQ(TStreamContent_AvailLength(stream), TOVA_FILEP_READ_SIZE);
    int32_t received = 0;
    // Consuming before each run makes the room that the next read needs; the limit of 50 ends the
    // loop if the load gets stuck.
    for (int i = 0; i < 50 && !TContent_CheckDone(content); ++i) {
        received += TStreamContent_Consume(stream, TStreamContent_AvailLength(stream));
        TContentHub_Progress(&fHub, nullptr);
    }
    // Takes what the last run delivered, as the loop stops as soon as the load is done.
    received += TStreamContent_Consume(stream, TStreamContent_AvailLength(stream));
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(received, TOVA_FILEP_READ_SIZE + 100);
    TStreamContent_Release(stream);
    TContent_Release(content);
}

TEST_F(LocalChannelTest, ALoadThatRunsOutOfMemoryClosesItsFile)
{
    fFiles.fFiles["/m"] = std::string(size_t(70000), 'm');
    // Made outside the function under test, so its allocation is not among those that fail.
    TURLString url = URL("file:///m");
    Tova2FailEachAllocation(
        [&] {
            TContentRequest request;
            if (TContentRequest_Setup(&request, &fHub, 0, 1, tova_handle_nil, url, 0, nullptr) != TOVA_E_OK)
                return false;
            TContent* content = nullptr;
            int32_t result = TContent_OpenForRequest(&fHub, &request, &content);
            // Cleared before the result is looked at, so the request is released whether or not
            // the open succeeded.
            TContentRequest_Clear(&request);
            if (result != TOVA_E_OK)
                return false;
            RunHub();
            // A load can open well and run out of memory later. It then ends without being whole,
            // and counts as a failed attempt though its content exists.
            tova_bool whole = TContent_IsComplete(content) && TContent_ContentLength(content) == 70000;
            EXPECT_EQ(fFile.fOpenCount, 0) << "closed once the load ended";
            TContent_Release(content);
            return whole != 0;
        },
        [&] { EXPECT_EQ(fFile.fOpenCount, 0); },
        [] {});  // a refused growth may be served after compaction
    TFixedString_Delete(url);
}

// Calls the proc directly, past the hub, as a further step after the end. Sleep starts at -1 so
// that the 0 shows it was written.
TEST_F(LocalChannelTest, AFinishedAboutLoadStaysFinished)
{
    TContent* content = Open("about:blank");
    RunHub();
    int32_t sleep = -1;
    EXPECT_EQ(fAbout.fProcs.fProgress(content->fSpec->fChannelState, content->fSpec, &sleep), TOVA_CHANNEL_FINISHED);
    EXPECT_EQ(sleep, 0);
    TContent_Release(content);
}

TEST_F(LocalChannelTest, LocalChannelsNeverNeedTheNetwork)
{
    TURLString url = URL("file:///x");
    intptr_t word = 0;
    // The answer 0 means that the load can go on without a network.
    EXPECT_EQ(fFile.fProcs.fNetworkCheck(&fFile.fProcs, url, 1, tova_vhandle_nil, 0, 0, &word), 0);
    EXPECT_EQ(fAbout.fProcs.fNetworkCheck(&fAbout.fProcs, url, 1, tova_vhandle_nil, 0, 0, &word), 0);
    TFixedString_Delete(url);
}

}  // namespace
