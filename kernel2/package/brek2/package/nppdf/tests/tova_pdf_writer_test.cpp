// The package's output pipeline: ring buffer moves, grow policy and the
// writer run over this line's memory manager.
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_pdf_writer.h"

namespace tova2 {
namespace {

class PdfWriterTest : public Tova2MemoryTest {};

TEST_F(PdfWriterTest, SeekMovesAndKeepsOffsetsInOrder)
{
    struct Case {
        int32_t read, write, delta, mode;
        bool on_write;
        int32_t want_read, want_write;
        bool limited;
    };
    const Case cases[] = {
        {2, 6, 3, 0, false, 3, 6, false},   // from the start
        {2, 6, 3, 1, false, 5, 6, false},   // from the current offset
        {2, 6, -1, 2, false, 5, 6, false},  // from the write offset
        {2, 6, 9, 0, false, 6, 6, true},    // the read offset stops at the write offset
        {2, 6, -5, 1, false, 0, 6, true},   // and at 0
        {2, 6, 4, 1, true, 2, 10, false},   // the write offset moves up to the length
        {2, 6, 20, 1, true, 2, 16, true},
        {4, 6, 1, 0, true, 4, 4, true},     // never below the read offset
    };
    uint8_t bytes[16] = {};
    for (const Case& c : cases) {
        TRingBuffer rb;
        TRingBuffer_Clear(&rb);
        ASSERT_TRUE(TRingBuffer_Attach(&rb, bytes, 16, tova_true));
        rb.fWriteOff = c.write;
        rb.fReadOff = c.read;
        TovaExpectAsserts asserts;
        if (c.on_write)
            EXPECT_EQ(TRingBuffer_SeekWrite(&rb, c.delta, c.mode), c.want_write);
        else
            EXPECT_EQ(TRingBuffer_SeekRead(&rb, c.delta, c.mode), c.want_read);
        EXPECT_EQ(rb.fReadOff, c.want_read);
        EXPECT_EQ(rb.fWriteOff, c.want_write);
        EXPECT_EQ(asserts.Count() > 0, c.limited) << c.delta << " " << c.mode;
    }
}

TEST_F(PdfWriterTest, TheCommonMoveAnswersTheOffsetBeforeItIsKept)
{
    int32_t cur = 3;
    EXPECT_EQ(TRingBuffer_Seek(0, 10, &cur, 20, 1), 23);
    EXPECT_EQ(cur, 10);
    EXPECT_EQ(TRingBuffer_Seek(0, 10, &cur, -4, 2), 6);
    EXPECT_EQ(cur, 6);
    {
        TovaExpectAsserts quiet;
        cur = 10;
        EXPECT_EQ(TRingBuffer_Seek(2, 10, &cur, -3, 1), 7);  // cur may stand at the tail
        EXPECT_EQ(quiet.Count(), 0u);
    }
    TovaExpectAsserts asserts;
    EXPECT_EQ(TRingBuffer_Seek(0, 10, &cur, 1, 7), 7);  // an unknown mode keeps cur
    EXPECT_EQ(cur, 7);
    EXPECT_TRUE(asserts.Saw("whence"));
    asserts.Clear();
    cur = 11;
    TRingBuffer_Seek(0, 10, &cur, 0, 1);
    EXPECT_TRUE(asserts.Saw("in_head <= *inout_cur_off && *inout_cur_off <= in_tail"));
}

TEST_F(PdfWriterTest, TheGranularityIsAMultipleOf32AndNeverZero)
{
    const tova_vhandle handle = tova2::tova_std_vhandle_alloc(64);
    ASSERT_TRUE(handle);
    ::TWriterBuffer wb{};
    ASSERT_TRUE(TGrowBuffer_InitHandle(&wb.fGrow, handle, 64));
    TWriterBuffer_SetGranularity(&wb, 500);
    EXPECT_EQ(wb.fGrow.fBlockSize, 512);
    TWriterBuffer_SetGranularity(&wb, 0);
    EXPECT_EQ(wb.fGrow.fBlockSize, 512);
    TWriterBuffer_SetGranularity(&wb, 33);
    EXPECT_EQ(wb.fGrow.fBlockSize, 64);
    tova2::tova_std_vhandle_free(handle);
}

TEST_F(PdfWriterTest, AttachChecksItsMemoryAndCutsOffsetsToTheNewLength)
{
    uint8_t bytes[32] = {};
    TRingBuffer rb;
    TRingBuffer_Clear(&rb);
    {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TRingBuffer_Attach(&rb, nullptr, 8, tova_true));
        EXPECT_FALSE(TRingBuffer_Attach(&rb, bytes, -1, tova_true));
        EXPECT_TRUE(asserts.Saw("in_buf != tova_nil && in_len >= 0"));
    }
    ASSERT_TRUE(TRingBuffer_Attach(&rb, bytes, 32, tova_true));
    rb.fReadOff = 4;
    rb.fWriteOff = 20;
    ASSERT_TRUE(TRingBuffer_Attach(&rb, bytes, 32, tova_false));  // offsets kept
    EXPECT_EQ(TRingBuffer_ReadOffset(&rb), 4);
    EXPECT_EQ(TRingBuffer_ReadRemain(&rb), 16);
    {
        TovaExpectAsserts asserts;
        ASSERT_TRUE(TRingBuffer_Attach(&rb, bytes, 10, tova_false));
        EXPECT_EQ(rb.fWriteOff, 10);
        EXPECT_EQ(rb.fReadOff, 4);
        EXPECT_GT(asserts.Count(), 0u);
    }
}

TEST_F(PdfWriterTest, CompactMovesTheUnreadBytesToTheStart)
{
    uint8_t bytes[8] = {'a', 'b', 'c', 'd', 'e', 'f', 0, 0};
    TRingBuffer rb;
    TRingBuffer_Clear(&rb);
    ASSERT_TRUE(TRingBuffer_Attach(&rb, bytes, 8, tova_true));
    TRingBuffer_SeekWrite(&rb, 6, 0);
    TRingBuffer_SeekRead(&rb, 4, 0);
    TRingBuffer_Compact(&rb);
    EXPECT_EQ(TRingBuffer_ReadOffset(&rb), 0);
    EXPECT_EQ(TRingBuffer_ReadRemain(&rb), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "ef");
}

TEST_F(PdfWriterTest, ReserveGrowsShrinksOrKeepsByTheGranularity)
{
    struct Case {
        int32_t capacity, granularity, need, want;
    };
    const Case cases[] = {
        {4096, 512, 1000, 1536},  // more than twice the need: 1.5 x 1024
        {4096, 512, 3000, 4096},  // within need..2 x need: kept
        {4096, 512, 5000, 5120},  // grows to the need rounded up
        {4096, 500, 5000, 5120},  // the granularity rounds up to 512
        {1024, 100, 1100, 1152},  // and to 128 here
    };
    for (const Case& c : cases) {
        const tova_vhandle handle = tova2::tova_std_vhandle_alloc(c.capacity);
        ASSERT_TRUE(handle);
        TGrowBuffer gb;
        ASSERT_TRUE(TGrowBuffer_InitHandle(&gb, handle, c.granularity));
        gb.fCapacity = c.capacity;
        EXPECT_TRUE(TGrowBuffer_Reserve(&gb, c.need));
        EXPECT_EQ(gb.fCapacity, c.want) << c.need;
        EXPECT_GE(tova2::tova_std_vhandle_size(handle), c.want);
        tova2::tova_std_vhandle_free(handle);
    }
    TGrowBuffer gb;
    EXPECT_FALSE(TGrowBuffer_Init(&gb, &gb, nullptr, nullptr, 0, 32));
    EXPECT_FALSE(TGrowBuffer_InitHandle(&gb, tova_vhandle_nil, 32));
}

// ---- The writer --------------------------------------------------------------------------

struct Source {
    std::vector<std::string> items;
    size_t next = 0;
    std::string* current = nullptr;
};

int32_t Generate(::TWriterGenerator* gen)
{
    auto* src = static_cast<Source*>(gen->fUserData);
    if (src->next >= src->items.size()) {
        src->current = nullptr;
        return TOVA_E_EOF;
    }
    src->current = &src->items[src->next++];
    return TOVA_E_OK;
}

void* LockItem(::TWriterGenerator* gen, tova_bool lock)
{
    auto* src = static_cast<Source*>(gen->fUserData);
    return lock ? src->current : nullptr;
}

int32_t Format(::TWriterFormatter*, void* item, ::TWriterBuffer* wb)
{
    if (!item) return TOVA_E_EOF;
    const std::string& text = *static_cast<std::string*>(item);
    return ::TWriterBuffer_Write(wb, text.data(), int32_t(text.size())) ? TOVA_E_OK : TOVA_E_NOMEM;
}

struct Sink {
    std::string out;
    int32_t most = 1 << 30;  // bytes taken per call
};

int32_t Write(void* user, const void* bytes, int32_t length, int32_t* out_written)
{
    auto* sink = static_cast<Sink*>(user);
    const int32_t n = length < sink->most ? length : sink->most;
    sink->out.append(static_cast<const char*>(bytes), size_t(n));
    *out_written = n;
    return TOVA_E_OK;
}

struct Pipeline {
    Source src;
    Sink sink;
    TWriterGenerator gen{};
    TWriterFormatClass cls{};
    TWriterFormatter fmt{};
    TWriter writer{};
    TWriterSink out{};

    bool Init()
    {
        return TWriterGenerator_Init(&gen, &src, Generate, LockItem) && TWriterFormatClass_Init(&cls, Format, nullptr) &&
               TWriterFormatter_Init(&fmt, &cls) && TWriterSink_Init(&out, &sink, Write) &&
               TWriter_Init(&writer, &gen, &fmt);
    }
};

TEST_F(PdfWriterTest, ARunWritesEveryItemThroughASinkThatTakesLittleAtATime)
{
    for (const int32_t most : {1 << 30, 3}) {
        Pipeline p;
        p.sink.most = most;
        for (int i = 0; i < 400; ++i) p.src.items.push_back("<item" + std::to_string(i) + ">");
        std::string want;
        for (const std::string& s : p.src.items) want += s;
        ASSERT_TRUE(p.Init());
        TWriterBuffer_SetFlushSize(&p.writer.fBuffer, 1024);
        TWriterBuffer_SetGranularity(&p.writer.fBuffer, 512);
        EXPECT_EQ(TWriter_Run(&p.writer, &p.out, -1), TOVA_E_EOF);
        EXPECT_EQ(p.sink.out, want);
        EXPECT_EQ(::TWriter_GetState(&p.writer), TWriter_State::TOVA_WRITER_ST_DONE);
        EXPECT_EQ(TWriter_Run(&p.writer, &p.out, -1), TOVA_E_EOF);  // done stays done
        TWriter_Tidy(&p.writer);
    }
}

TEST_F(PdfWriterTest, AnElapsedLimitStopsTheRunAndTheNextRunGoesOn)
{
    Pipeline p;
    p.src.items = {"ab", "cd", "ef"};
    ASSERT_TRUE(p.Init());
    int32_t runs = 0;
    int32_t result = TOVA_E_WOULDBLOCK;
    while (result == TOVA_E_WOULDBLOCK && runs < 100) {
        result = TWriter_Run(&p.writer, &p.out, 0);
        ++runs;
    }
    EXPECT_EQ(result, TOVA_E_EOF);
    EXPECT_GT(runs, 1);
    EXPECT_EQ(p.sink.out, "abcdef");
    TWriter_Tidy(&p.writer);
}

TEST_F(PdfWriterTest, NothingToGenerateEndsWithNoBytes)
{
    Pipeline p;
    ASSERT_TRUE(p.Init());
    EXPECT_EQ(TWriter_Run(&p.writer, &p.out, -1), TOVA_E_EOF);
    EXPECT_EQ(p.sink.out, "");
    TWriter_Tidy(&p.writer);
}

TEST_F(PdfWriterTest, MissingPartsAreReportedAndRefused)
{
    TovaExpectAsserts asserts;
    TWriterGenerator gen{};
    EXPECT_FALSE(TWriterGenerator_Init(&gen, nullptr, Generate, nullptr));
    EXPECT_TRUE(asserts.Saw("in_generate && in_lockunlock"));
    TWriterFormatter fmt{};
    EXPECT_FALSE(TWriterFormatter_Init(&fmt, nullptr));
    EXPECT_TRUE(asserts.Saw("in_class"));
    TWriterFormatClass cls{};
    EXPECT_FALSE(TWriterFormatClass_Init(&cls, nullptr, nullptr));
    EXPECT_TRUE(asserts.Saw("in_format"));
    TWriter writer{};
    EXPECT_FALSE(TWriter_Init(&writer, nullptr, &fmt));
    EXPECT_TRUE(asserts.Saw("in_generator && in_formatter"));
    TWriter_Tidy(&writer);
    TWriterSink sink{};
    EXPECT_FALSE(TWriterSink_Init(&sink, nullptr, nullptr));
}

TEST_F(PdfWriterTest, OutOfMemoryEndsTheRunWithItsCodeAndLeavesNothing)
{
    Tova2FailEachAllocation(
        [&] {
            Pipeline p;
            p.src.items.assign(200, std::string(50, 'x'));
            if (!p.Init()) {
                TWriter_Tidy(&p.writer);
                return false;
            }
            const int32_t result = TWriter_Run(&p.writer, &p.out, -1);
            TWriter_Tidy(&p.writer);
            EXPECT_TRUE(result == TOVA_E_EOF || result == TOVA_E_NOMEM) << result;
            return result == TOVA_E_EOF;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
