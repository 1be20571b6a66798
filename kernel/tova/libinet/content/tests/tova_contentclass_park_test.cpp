// Specs waiting for a file slot are parked out of the progress passes: a
// page of many files costs each pass only the files being read, and every
// parked load record still loads.
#include <gtest/gtest.h>

#include <vector>

#include "tova/libinet/content/tests/tova_content_test_peers.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"

namespace {

int32_t gFileProgressCalls = 0;
int32_t (*gFileProgress)(void*, TContentSpec*, int32_t*) = nullptr;

int32_t CountedFileProgress(void* channel, TContentSpec* spec, int32_t* out_sleep)
{
    ++gFileProgressCalls;
    return gFileProgress(channel, spec, out_sleep);
}

void SilentClose(TFilepChannel* channel, TContentSpec*)
{
    if (channel->fFile == tova_file_nil) return;
    channel->fClass->fFileClose(channel->fFile);
    channel->fFile = tova_file_nil;
    --channel->fClass->fOpens;
}

class ContentClassParkTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        gFileProgressCalls = 0;
        gFileProgress = fFile.fBase.fProgress;
        fFile.fBase.fProgress = CountedFileProgress;
    }

    std::vector<TContent*> OpenFiles(const TestTempFile& file, int n)
    {
        std::vector<TContent*> contents;
        for (int i = 0; i < n; ++i) contents.push_back(Open("file://" + file.Path() + "?" + std::to_string(i)));
        return contents;
    }

    void ExpectAllRead(std::vector<TContent*>& contents, const std::string& body)
    {
        for (TContent* content : contents) {
            EXPECT_TRUE(TContent_IsComplete(content));
            EXPECT_EQ(Body(content), body);
            TContent_Delete(content);
        }
        EXPECT_EQ(TestPeers_OpenFiles(), 0);
        EXPECT_EQ(fClass.fContentSpecList.fParkedItems, 0);
    }
};

TEST_F(ContentClassParkTest, FilesWaitingForASlotCostNoProgressCalls)
{
    TestTempFile file("data");
    constexpr int kFiles = 60;
    std::vector<TContent*> contents = OpenFiles(file, kFiles);
    int32_t count;
    TContentClass_Progress(&fClass, &count);
    EXPECT_EQ(fFile.fOpens, TOVA_FILEP_MAX_OPEN);
    EXPECT_EQ(fClass.fContentSpecList.fParkedItems, kFiles - TOVA_FILEP_MAX_OPEN);
    RunUntilIdle(1000);
    // A file is opened, read, found ended and closed: four calls, and one
    // more each time it found no slot. Retried on every pass, the waiting
    // files made this grow with the square of their number.
    EXPECT_LE(gFileProgressCalls, 6 * kFiles);
    ExpectAllRead(contents, "data");
}

TEST_F(ContentClassParkTest, ParkedSpecsLoadWhatEverFreesTheSlots)
{
    TestTempFile file("abc");
    const struct {
        const char* name;
        bool progress_directly;  // the first parked content is progressed outside the passes
        bool silent_close;       // closes free their slots without waking anyone
    } cases[] = {
        {"slots freed by closes", false, false},
        {"a parked content progressed by its owner", true, false},
        {"closes that wake no one", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fFile.fCloseStep = c.silent_close ? SilentClose : nullptr;
        std::vector<TContent*> contents = OpenFiles(file, 8);
        int32_t count;
        TContentClass_Progress(&fClass, &count);
        ASSERT_EQ(fClass.fContentSpecList.fParkedItems, 3);
        if (c.progress_directly) {
            int32_t sleep = 0;
            // Parked, it answers like any load record still loading, and stays parked.
            EXPECT_EQ(TContent_Progress(contents.back(), &sleep), 0);
            EXPECT_EQ(fClass.fContentSpecList.fParkedItems, 3);
        }
        RunUntilIdle(1000);
        ExpectAllRead(contents, "abc");
    }
}

TEST_F(ContentClassParkTest, AParkedContentThatTakesAFreedSlotRejoinsThePasses)
{
    TestTempFile file("abc");
    fFile.fCloseStep = SilentClose;
    std::vector<TContent*> contents = OpenFiles(file, 8);
    int32_t count;
    // Opened, read, found ended and closed: the five first files are done
    // and their slots free, the parked three not told.
    for (int i = 0; i < 4; ++i) TContentClass_Progress(&fClass, &count);
    ASSERT_EQ(fFile.fOpens, 0);
    ASSERT_EQ(fClass.fContentSpecList.fParkedItems, 3);
    int32_t sleep = 0;
    EXPECT_EQ(TContent_Progress(contents.back(), &sleep), 0);
    EXPECT_EQ(fFile.fOpens, 1);
    EXPECT_EQ(fClass.fContentSpecList.fParkedItems, 2);
    RunUntilIdle(1000);
    ExpectAllRead(contents, "abc");
}

}  // namespace
