// Writer: items through a formatter into an output, in slices, resumed after
// blocking outputs, full buffers and failures, and under memory failure.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tova/libtova/reader/tests/writer_test_support.h"
#include "tova/libtova/reader/tova_writer.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Writes string items. In pieces: at most up to the buffer's threshold a call,
// answering -2 until the item is done; whole: the item in one go, whatever its
// size. A code set for an item index is answered once, before writing it.
struct TestFormatter {
    // First member, because Format casts the TWriterFormatter pointer it is given straight back to
    // a TestFormatter.
    TWriterFormatter fBase{};
    TWriterFormatterClass fClass{};
    bool fWhole = false;
    // Bytes of the current item already in the buffer. It outlives a call, so a call after -2 goes
    // on where the last one stopped.
    size_t fOffset = 0;
    const std::string* fLastItem = nullptr;
    std::vector<const std::string*> fCalls;  // the item of every call
    int32_t fFailAt = -1;                   // index into fCalls
    int32_t fFailCode = 0;

    TestFormatter()
    {
        TWriterFormatterClass_Init(&fClass, Format, nullptr);
        TWriterFormatter_Init(&fBase, &fClass);
    }

    static int32_t Format(TWriterFormatter* formatter, void* item, TWriterBuffer* buffer)
    {
        auto* self = reinterpret_cast<TestFormatter*>(formatter);
        const auto* text = static_cast<const std::string*>(item);
        self->fCalls.push_back(text);
        // The call was recorded just above, so its index is the list's size less one: fFailAt 1
        // hits the second call. Leaving before the buffer or fOffset is touched lets the same item
        // be formatted in full later.
        if (self->fFailAt >= 0 && size_t(self->fFailAt) + 1 == self->fCalls.size()) return self->fFailCode;
        if (self->fWhole) {
            return TWriterBuffer_Write(buffer, text->data(), int32_t(text->size())) ? TOVA_E_OK : TOVA_E_NOMEM;
        }
        while (self->fOffset < text->size()) {
            // With a threshold of 16 and the 4 bytes of "head" buffered, 12 of the 50 bytes that
            // follow go in first. A buffer already beyond its threshold gives a negative room,
            // which counts as full.
            const int32_t room = TWriterBuffer_Threshold(buffer) - TWriterBuffer_Buffered(buffer);
            if (room <= 0) return TOVA_E_WOULDBLOCK;
            const size_t n = std::min(size_t(room), text->size() - self->fOffset);
            if (!TWriterBuffer_Write(buffer, text->data() + self->fOffset, int32_t(n))) return TOVA_E_NOMEM;
            self->fOffset += n;
        }
        // Without this the next item would start at the length of this one. An empty item skips
        // the loop and is done at once with nothing written.
        self->fOffset = 0;
        return TOVA_E_OK;
    }
};
static_assert(offsetof(TestFormatter, fBase) == 0);

std::string Joined(const std::vector<std::string>& items)
{
    std::string all;
    for (const std::string& s : items) all += s;
    return all;
}

class WriterTest : public TovaTankTest {
protected:
    void TearDown() override
    {
        TovaTestClock::Set(0);
        TovaTankTest::TearDown();
    }
};

struct RunCase {
    const char* name;
    std::vector<std::string> items;
    int32_t threshold = 0;   // 0: the writer's own 4096
    int32_t accept = 0;      // the output takes at most this a call (0: all)
    int32_t blockEvery = 0;  // every Nth output call would block
    bool whole = false;      // the formatter writes each item whole, growing the buffer
    int32_t slice = -1;      // with the clock moving 1 ms a read
    std::vector<int32_t> results;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Longer than the default threshold of 4096 and the block size of 2048, so a whole write has to
// grow the buffer. It must stay above kRuns, which copies it while both are initialized in order
// of definition.
const std::string kLong(10000, 'x');

// In OutputBlocksAndResumes 16 bytes go out as four buffers of 4, taken as 3 and 1, which makes
// eight taking calls. Every second call blocks, so seven -2 lie between them before the -9. In
// TimeSlices the output does not block; there the -2 answers come from the slice running out.
const RunCase kRuns[] = {
    {"FirstItemIsLast", {"only"}, 0, 0, 0, false, -1, {-9}},
    {"SeveralItems", {"a", "bc", "", "def"}, 0, 0, 0, false, -1, {-9}},
    {"LongItemInPiecesOfTheThreshold", {"head", std::string(50, 'p'), "tail"}, 16, 0, 0, false, -1, {-9}},
    {"OutputTakesAFewBytesEachCall", {"abcdefghij", "klmnop"}, 4, 3, 0, false, -1, {-9}},
    {"OutputBlocksAndResumes", {"abcdefghij", "klmnop"}, 4, 3, 2, false, -1,
     {-2, -2, -2, -2, -2, -2, -2, -9}},
    {"BufferGrowsForAWholeItem", {"s", kLong, "t", kLong}, 0, 0, 0, true, -1, {-9}},
    {"TimeSlices", {"abcdefghij", "klmnop", "qrstuv"}, 4, 0, 0, false, 3, {-2, -2, -2, -2, -2, -9}},
};

class WriterRunTest : public WriterTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WriterRunTest, WritesEveryItemOnceInOrder)
{
    const RunCase& c = GetParam();
    TestGenerator<std::string> generator(c.items);
    TestFormatter formatter;
    formatter.fWhole = c.whole;
    TestOutput output;
    output.fAccept = c.accept;
    output.fBlockEvery = c.blockEvery;
    TWriter writer;
    ASSERT_TRUE(TWriter_Init(&writer, &generator.fBase, &formatter.fBase));
    if (c.threshold > 0) writer.fBuffer.fThreshold = c.threshold;
    TovaTestClock::Set(c.slice >= 0 ? 1 : 0);

    // Comparing the whole list also fixes how often the run has to be resumed, not just how it
    // ends.
    EXPECT_EQ(RunToEnd(&writer, &output.fBase, c.slice), c.results);
    EXPECT_EQ(output.fText, Joined(c.items));
    EXPECT_EQ(TWriter_GetState(&writer), TWriter_State::TOVA_WRITER_ST_DONE);
    EXPECT_EQ(generator.fLocks, 0);
    // A finished writer stays finished and writes nothing more.
    EXPECT_EQ(TWriter_Run(&writer, &output.fBase, -1), TOVA_E_EOF);
    EXPECT_EQ(output.fText, Joined(c.items));
    // More than the threshold is never buffered before a flush, except by an item
    // written whole.
    const int32_t threshold = c.threshold > 0 ? c.threshold : 4096;
    if (c.whole) {
        EXPECT_EQ(writer.fBuffer.fGrow.fCapacity % writer.fBuffer.fGrow.fBlockSize, 0);
    } else {
        // fWrites holds the lengths offered, not those taken, so it shows how much was buffered at
        // a flush.
        for (int32_t w : output.fWrites) EXPECT_LE(w, threshold);
    }
    TWriter_Tidy(&writer);
}

INSTANTIATE_TEST_SUITE_P(Table, WriterRunTest, ::testing::ValuesIn(kRuns),
                         [](const auto& row) { return std::string(row.param.name); });

// With a threshold of 4 the ten digits take three calls: 0123 and 4567 fill the buffer and answer
// -2, then 89 completes the item. The fourth call puts ab in the two bytes still free, so the
// output sees three writes of 4.
TEST_F(WriterTest, AFormatterThatFillsTheBufferGetsTheSameItemAfterTheFlush)
{
    TestGenerator<std::string> generator({"0123456789", "ab"});
    TestFormatter formatter;
    TestOutput output;
    TWriter writer;
    ASSERT_TRUE(TWriter_Init(&writer, &generator.fBase, &formatter.fBase));
    writer.fBuffer.fThreshold = 4;
    EXPECT_EQ(TWriter_Run(&writer, &output.fBase, -1), TOVA_E_EOF);
    const std::string* first = &generator.fItems[0];
    const std::string* second = &generator.fItems[1];
    // Calls are compared by address, which shows that the very same item is handed in again after
    // a flush. The addresses hold because the generator does not change its list once built.
    EXPECT_EQ(formatter.fCalls, (std::vector<const std::string*>{first, first, first, second}));
    EXPECT_EQ(output.fWrites, (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(output.fText, "0123456789ab");
    TWriter_Tidy(&writer);
}

// Codes that end a run, what the run answers, and whether a second run then
// completes the same output (resumption after a passing failure).
struct FailureCase {
    const char* name;
    enum Where { Generator, Formatter, Output } where;
    int32_t code;
    int32_t result;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Out of memory and would-block reach the caller unchanged, while the other codes become the
// generic error. An end-of-input code from the output must not pass for a finished run, nor a
// positive code such as 7 for success.
const FailureCase kFailures[] = {
    {"GeneratorOutOfMemory", FailureCase::Generator, TOVA_E_NOMEM, TOVA_E_NOMEM},
    {"GeneratorWouldBlock", FailureCase::Generator, TOVA_E_WOULDBLOCK, TOVA_E_WOULDBLOCK},
    {"GeneratorNotFound", FailureCase::Generator, TOVA_E_NOTFOUND, TOVA_E_GENERIC},
    {"FormatterInvalid", FailureCase::Formatter, TOVA_E_INVAL, TOVA_E_GENERIC},
    {"FormatterOutOfMemory", FailureCase::Formatter, TOVA_E_NOMEM, TOVA_E_NOMEM},
    {"OutputWouldBlock", FailureCase::Output, TOVA_E_WOULDBLOCK, TOVA_E_WOULDBLOCK},
    {"OutputSaysEndOfInput", FailureCase::Output, TOVA_E_EOF, TOVA_E_GENERIC},
    {"OutputOtherCode", FailureCase::Output, 7, TOVA_E_GENERIC},
};

class WriterFailureTest : public WriterTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriterFailureTest, CodeIsPassedOnAndTheNextRunResumes)
{
    const FailureCase& c = GetParam();
    const std::vector<std::string> items{"abc", "defgh", "ij"};
    TestGenerator<std::string> generator(items);
    TestFormatter formatter;
    TestOutput output;
    switch (c.where) {
    // Index 1 is the second item, so abc is already formatted when the generator fails.
    case FailureCase::Generator: generator.fFailAt = 1, generator.fFailCode = c.code; break;
    // Here the index counts calls. The 3 bytes of abc fit below the threshold of 4 in one call, so
    // the second call is the first one for defgh.
    case FailureCase::Formatter: formatter.fFailAt = 1, formatter.fFailCode = c.code; break;
    // The first output call answers the code and takes nothing, so the buffered bytes must still
    // be there for the second run.
    case FailureCase::Output: output.fCodes = {c.code}; break;
    }
    TWriter writer;
    ASSERT_TRUE(TWriter_Init(&writer, &generator.fBase, &formatter.fBase));
    writer.fBuffer.fThreshold = 4;
    EXPECT_EQ(TWriter_Run(&writer, &output.fBase, -1), c.result);
    EXPECT_NE(TWriter_GetState(&writer), TWriter_State::TOVA_WRITER_ST_DONE);
    EXPECT_EQ(generator.fLocks, 0);
    EXPECT_EQ(TWriter_Run(&writer, &output.fBase, -1), TOVA_E_EOF);
    EXPECT_EQ(output.fText, Joined(items));
    TWriter_Tidy(&writer);
}

INSTANTIATE_TEST_SUITE_P(Table, WriterFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(WriterTest, SetUpRefusesMissingParts)
{
    TWriterOutput output;
    // The missing write procedure is the reason for the refusal. Null user data alone is accepted,
    // which the test of an output that takes nothing relies on.
    EXPECT_FALSE(TWriterOutput_Init(&output, nullptr, nullptr));
    TWriterGenerator generator;
    EXPECT_FALSE(TWriterGenerator_Init(&generator, nullptr, TestGenerator<std::string>::Generate, nullptr));
    EXPECT_FALSE(TWriterGenerator_Init(&generator, nullptr, nullptr, TestGenerator<std::string>::Lock));
    TWriterFormatterClass cls;
    EXPECT_FALSE(TWriterFormatterClass_Init(&cls, nullptr, nullptr));
    TWriterFormatter formatter;
    EXPECT_FALSE(TWriterFormatter_Init(&formatter, nullptr));

    TestGenerator<std::string> good_generator({"x"});
    TestFormatter good_formatter;
    TWriter writer;
    EXPECT_FALSE(TWriter_Init(&writer, nullptr, &good_formatter.fBase));
    // Tidy must be allowed on a writer whose Init was refused; the same object is then set up
    // again.
    TWriter_Tidy(&writer);
    EXPECT_FALSE(TWriter_Init(&writer, &good_generator.fBase, nullptr));
    TWriter_Tidy(&writer);
    ASSERT_TRUE(TWriter_Init(&writer, &good_generator.fBase, &good_formatter.fBase));
    EXPECT_EQ(writer.fBuffer.fThreshold, 4096);
    EXPECT_EQ(writer.fBuffer.fGrow.fBlockSize, 2048);
    TWriter_Tidy(&writer);
}

// An output that takes nothing and reports success would spin an unlimited
// run for ever; the run answers "would block" instead.
TEST_F(WriterTest, OutputThatTakesNothingBlocksTheRun)
{
    TestGenerator<std::string> generator({"abc"});
    TestFormatter formatter;
    TWriterOutput output;
    TWriterOutput_Init(&output, nullptr, [](void*, const void*, int32_t, int32_t* written) {
        *written = 0;
        return int32_t(TOVA_E_OK);
    });
    TWriter writer;
    ASSERT_TRUE(TWriter_Init(&writer, &generator.fBase, &formatter.fBase));
    EXPECT_EQ(TWriter_Run(&writer, &output, -1), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TWriter_GetState(&writer), TWriter_State::TOVA_WRITER_ST_FLUSH);
    // The output is given to each run and not to Init, so another one can take over. The item
    // still waits in the buffer, as the flush state shows, and is written from there.
    TestOutput taker;
    EXPECT_EQ(TWriter_Run(&writer, &taker.fBase, -1), TOVA_E_EOF);
    EXPECT_EQ(taker.fText, "abc");
    TWriter_Tidy(&writer);
}

// A buffer that cannot grow: the run answers -6 with nothing written twice
// or lost, and once the formatter asks for less the next run completes.
class SmallTankWriterTest : public WriterTest {
protected:
    int32_t TankBytes() const override { return 64 * 1024; }
};

TEST_F(SmallTankWriterTest, BufferThatCannotGrowIsResumable)
{
    const std::vector<std::string> items{"s", std::string(200 * 1024, 'x'), "t"};
    TestGenerator<std::string> generator(items);
    TestFormatter formatter;
    formatter.fWhole = true;
    TestOutput output;
    TWriter writer;
    ASSERT_TRUE(TWriter_Init(&writer, &generator.fBase, &formatter.fBase));
    EXPECT_EQ(TWriter_Run(&writer, &output.fBase, -1), TOVA_E_NOMEM);
    // Staying in the format state means that the next run formats the same item again instead of
    // asking the generator for another.
    EXPECT_EQ(TWriter_GetState(&writer), TWriter_State::TOVA_WRITER_ST_FORMAT);
    // The mode can change between runs because a whole write leaves fOffset at 0, so the pieces
    // start at the item's first byte.
    formatter.fWhole = false;
    EXPECT_EQ(TWriter_Run(&writer, &output.fBase, -1), TOVA_E_EOF);
    EXPECT_EQ(output.fText, Joined(items));
    TWriter_Tidy(&writer);
}

TEST_F(WriterTest, InitUnderMemoryFailureLeaksNothing)
{
    TestGenerator<std::string> generator({"x"});
    TestFormatter formatter;
    TWriter writer;
    TovaFailEachAllocation(
        [&] {
            // A refused Init is not followed by Tidy here, so it has to give back by itself what
            // it took. The second callback looks for a buffer handle left behind.
            if (!TWriter_Init(&writer, &generator.fBase, &formatter.fBase)) return false;
            TWriter_Tidy(&writer);
            return true;
        },
        [&] { EXPECT_FALSE(writer.fBuffer.fHandle); });
}

}  // namespace
