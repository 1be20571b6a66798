/*
 * Checks how a stream record's head is set up and tidied. Each test fills a record with a known
 * pattern, sets it up with a local class table, tidies it and looks at which words changed. Tidy
 * procedures are plain function pointers, so they report through globals that the fixture resets
 * before each test.
 */
#include "tova/libsk/sk_stream_impl.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tova2;

namespace {

// A kind with fields of its own after the head, as every kind has.
struct TestKind {
    // The head must come first, because tidying reads the class from the record's first bytes.
    TStreamImpl fHead;
    uint32_t fOwn[3];
};

int gTidied = 0;
void* gTidiedRecord = nullptr;
const TStreamImplClass* gClassSeenByTidy = nullptr;

// Notes the class word as it stands during the call, to show that it is emptied only after the
// procedure returns.
void CountingTidy(void* impl)
{
    ++gTidied;
    gTidiedRecord = impl;
    gClassSeenByTidy = static_cast<TestKind*>(impl)->fHead.fClass;
    static_cast<TestKind*>(impl)->fOwn[0] = 0;
}

// A tidy that leaves a class of its own behind: tidying must still empty it.
const TStreamImplClass kOtherClass{};
void ResettingTidy(void* impl) { static_cast<TestKind*>(impl)->fHead.fClass = &kOtherClass; }

class StreamImplTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gTidied = 0;
        gTidiedRecord = nullptr;
        gClassSeenByTidy = nullptr;
        // A nonzero pattern tells words that were cleared from words that were left alone.
        std::memset(&fRecord, 0xA5, sizeof fRecord);
    }
    TestKind fRecord;
};

TEST_F(StreamImplTest, InitStoresClassClearsHeadAndKeepsKindFields)
{
    const TStreamImplClass klass{};
    TStreamImpl_Init(&fRecord, &klass);
    EXPECT_EQ(fRecord.fHead.fClass, &klass);
    for (uint32_t word : fRecord.fHead.fWords)
        EXPECT_EQ(word, 0u);
    for (uint32_t word : fRecord.fOwn)
        EXPECT_EQ(word, 0xA5A5A5A5u);
}

TEST_F(StreamImplTest, TidyRunsTheClassProcedureOnTheRecordThenEmptiesTheClass)
{
    TStreamImplClass klass{};
    klass.fTidy = CountingTidy;
    TStreamImpl_Init(&fRecord, &klass);
    // Tidying empties only the class word, so this value must survive.
    fRecord.fHead.fWords[0] = 7;
    TStreamImpl_Tidy(&fRecord);
    EXPECT_EQ(gTidied, 1);
    EXPECT_EQ(gTidiedRecord, &fRecord);
    EXPECT_EQ(gClassSeenByTidy, &klass);
    EXPECT_EQ(fRecord.fOwn[0], 0u);
    EXPECT_EQ(fRecord.fHead.fClass, nullptr);
    EXPECT_EQ(fRecord.fHead.fWords[0], 7u);
}

TEST_F(StreamImplTest, TidyWithoutProcedureOnlyEmptiesTheClassWord)
{
    const TStreamImplClass klass{};
    TStreamImpl_Init(&fRecord, &klass);
    fRecord.fHead.fWords[1] = 3;
    TStreamImpl_Tidy(&fRecord);
    EXPECT_EQ(fRecord.fHead.fClass, nullptr);
    EXPECT_EQ(fRecord.fHead.fWords[1], 3u);
    EXPECT_EQ(fRecord.fOwn[2], 0xA5A5A5A5u);
}

TEST_F(StreamImplTest, ClassWordIsEmptyEvenWhenTidyRefilledIt)
{
    TStreamImplClass klass{};
    klass.fTidy = ResettingTidy;
    TStreamImpl_Init(&fRecord, &klass);
    TStreamImpl_Tidy(&fRecord);
    EXPECT_EQ(fRecord.fHead.fClass, nullptr);
}

TEST_F(StreamImplTest, TidyingTwiceRunsTheProcedureOnce)
{
    TStreamImplClass klass{};
    klass.fTidy = CountingTidy;
    TStreamImpl_Init(&fRecord, &klass);
    TStreamImpl_Tidy(&fRecord);
    // The first call emptied the class word, so the second finds no procedure to run.
    TStreamImpl_Tidy(&fRecord);
    EXPECT_EQ(gTidied, 1);
}

}  // namespace
