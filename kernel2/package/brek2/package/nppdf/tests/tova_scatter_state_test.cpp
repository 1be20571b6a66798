// The cache state file: its bytes, round trips through buffers of any size,
// cut files, raw export and bad input.
#include "tova_scatter_test_support.h"

#include "../tova_scatter_state.h"

namespace tova2 {
namespace {

// Keeps the caches a test makes and deletes them at the end. The members are public because
// Filled, a free function, calls NewCache.
class ScatterStateTest : public Tova2MemoryTest {
public:
    void TearDown() override
    {
        for (TScatterContent* c : fCaches) TScatterContent_Delete(c);
        Tova2MemoryTest::TearDown();
    }
    TScatterContent* NewCache()
    {
        TScatterContent* cache = TScatterContent_New(nullptr, nullptr);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_NE(cache, nullptr);
        fCaches.push_back(cache);
        return cache;
    }
    // Owns its entries. A test that deletes a cache itself must take it out of here, or TearDown
    // would delete it again.
    std::vector<TScatterContent*> fCaches;
};

// Four bytes as the cache's own encoder writes them. The length is passed explicitly because small
// numbers contain zero bytes, which would otherwise end the string.
std::string Word(int32_t v)
{
    uint8_t b[4];
    TScatterContent_PutWord(b, v);
    return std::string(reinterpret_cast<char*>(b), 4);
}

std::string Counted(const std::string& text) { return Word(int32_t(text.size())) + text; }

// Writes in chunks of `room` bytes; the last result in *out_result.
std::string WriteAll(TScatterContent* cache, uint32_t mode, int32_t room, int32_t* out_result = nullptr)
{
    TScatterContentWriter writer;
    TScatterContent_BeginWrite(&writer, cache, mode);
    std::string out;
    std::vector<uint8_t> buffer(static_cast<size_t>(room), 0);
    int32_t result = TOVA_E_WOULDBLOCK;
    // The guard ends the loop if a writer keeps asking for room without ever finishing.
    for (int guard = 0; result == TOVA_E_WOULDBLOCK && guard < 100000; ++guard) {
        uint8_t* at = buffer.data();
        int32_t free_length = room;
        result = TScatterContent_Write(&writer, &at, &free_length);
        // Write lowers free_length by what it used, so the difference is what this call produced.
        out.append(reinterpret_cast<char*>(buffer.data()), size_t(room - free_length));
    }
    if (out_result) *out_result = result;
    return out;
}

// Feeds the bytes in chunks of `chunk`; the reader's last answer.
int32_t ReadAll(TScatterContent* cache, const std::string& bytes, size_t chunk, bool end = true)
{
    TScatterContentReader reader;
    TScatterContent_BeginRead(&reader, cache);
    int32_t result = TOVA_E_WOULDBLOCK;
    // Holds what the reader has not taken yet. A word split over two chunks is thus offered again
    // together with the bytes that follow.
    std::string pending;
    for (size_t at = 0; at < bytes.size() && result == TOVA_E_WOULDBLOCK; at += chunk) {
        pending += bytes.substr(at, chunk);
        const auto* src = reinterpret_cast<const uint8_t*>(pending.data());
        int32_t left = int32_t(pending.size());
        result = TScatterContent_Read(&reader, &src, &left);
        // Drops the consumed front part and keeps the last `left` bytes.
        pending.erase(0, pending.size() - size_t(left));
    }
    // Ending the read is what removes a block that was not filled.
    if (end) TScatterContent_EndRead(&reader);
    return result;
}

// Blocks are added out of offset order, one of them pinned, 1008 bytes in all. With `texts` false
// the redirect address and the date stay unset.
TScatterContent* Filled(ScatterStateTest* test, bool texts)
{
    TScatterContent* cache = test->NewCache();
    TScatterContent_SetURL(cache, FixedString_NewCS("http://example.test/a.pdf"));
    if (texts) {
        cache->fRedirectURL = FixedString_NewCS("http://cdn.test/a.pdf");
        TScatterContent_SetLastModified(cache, String_NewCS("Sun, 03 Jan 2027 09:00:00 GMT"));
    }
    TScatterContent_SetContentLength(cache, 5000);
    TScatterContent_AddBlock(cache, 100, 5, "hello", tova_false);
    TScatterContent_AddBlock(cache, 0, 3, "abc", tova_true);
    TScatterContent_AddBlock(cache, 4000, 1000, std::string(1000, 'z').data(), tova_false);
    return cache;
}

TEST_F(ScatterStateTest, TheFileHoldsTheCacheBigEndianInOffsetOrder)
{
    TScatterContent* cache = Filled(this, true);
    TScatterContent_SetNoRange(cache);
    // The layout is length, mode word (1 after SetNoRange), URL, redirect address and date as
    // counted texts, then offset, length and bytes for each block. The pinned block at 0 looks
    // like any other: the pin is not stored.
    const std::string want = Word(5000) + Word(1) + Counted("http://example.test/a.pdf") +
                             Counted("http://cdn.test/a.pdf") + Counted("Sun, 03 Jan 2027 09:00:00 GMT") + Word(0) +
                             Word(3) + "abc" + Word(100) + Word(5) + "hello" + Word(4000) + Word(1000) +
                             std::string(1000, 'z');
    int32_t result = 0;
    EXPECT_EQ(WriteAll(cache, 0, 4096, &result), want);
    EXPECT_EQ(result, 0);
    // Eight-byte buffers give the same file.
    EXPECT_EQ(WriteAll(cache, 0, 8, &result), want);
    EXPECT_EQ(result, 0);
    // A writer that is done stays done.
    TScatterContentWriter writer;
    TScatterContent_BeginWrite(&writer, cache, 0);
    std::vector<uint8_t> room(4096);
    for (int i = 0; i < 2; ++i) {
        uint8_t* at = room.data();
        int32_t free_length = 4096;
        EXPECT_EQ(TScatterContent_Write(&writer, &at, &free_length), 0);
        // The whole file fits in the first call. The second reports 0 again and leaves the room
        // untouched, so nothing is written twice.
        EXPECT_EQ(free_length, i == 0 ? 4096 - int32_t(want.size()) : 4096);
    }
    // The mode word comes back.
    TScatterContent* copy = NewCache();
    ReadAll(copy, want, 16);
    EXPECT_TRUE(TScatterContent_IsNoRange(copy));
}

TEST_F(ScatterStateTest, AFileReadsBackIntoTheSameCacheWhateverTheChunks)
{
    TScatterContent* cache = Filled(this, true);
    const std::string file = WriteAll(cache, 0, 4096);
    // One byte splits every word, seven shifts against the word size, and 4096 holds the entire
    // file.
    for (const size_t chunk : {size_t(1), size_t(7), size_t(4096)}) {
        TScatterContent* copy = NewCache();
        // Would-block is the good result here. The file has no end mark, so after the last block
        // the reader is simply ready for another.
        EXPECT_EQ(ReadAll(copy, file, chunk), TOVA_E_WOULDBLOCK);
        EXPECT_EQ(Blocks(copy), "0+3 100+5 4000+1000");
        EXPECT_EQ(TScatterContent_ContentLength(copy), 5000);
        EXPECT_FALSE(TScatterContent_IsNoRange(copy));
        EXPECT_TRUE(TFixedString_EqualsSS(TScatterContent_URL(copy), "http://example.test/a.pdf", 25));
        EXPECT_TRUE(TFixedString_EqualsSS(TScatterContent_RedirectURL(copy), "http://cdn.test/a.pdf", 21));
        EXPECT_TRUE(TString_EqualsCS(TScatterContent_LastModified(copy), "Sun, 03 Jan 2027 09:00:00 GMT"));
        EXPECT_EQ(BlockBytes(copy, TScatterContent_FindBlock(copy, 102)), "hello");
        EXPECT_EQ(WriteAll(copy, 0, 4096), file);
    }
}

TEST_F(ScatterStateTest, NoRedirectAndNoValidatorAreWrittenAsMinusOne)
{
    TScatterContent* cache = Filled(this, false);
    const std::string file = WriteAll(cache, 0, 64);
    // Skips two header words, the URL's count and its 25 characters: 8 + 4 + 25 = 37. The two
    // words there are the missing redirect address and date.
    EXPECT_EQ(file.substr(8 + 4 + 25, 8), Word(-1) + Word(-1));
    TScatterContent* copy = NewCache();
    ReadAll(copy, file, 5);
    EXPECT_EQ(TScatterContent_RedirectURL(copy), tova_handle_nil);
    EXPECT_EQ(TScatterContent_LastModified(copy), tova_vhandle_nil);
    EXPECT_EQ(Blocks(copy), "0+3 100+5 4000+1000");
}

TEST_F(ScatterStateTest, ACutLastBlockIsRemovedWhenTheReadEnds)
{
    TScatterContent* cache = Filled(this, true);
    const std::string file = WriteAll(cache, 0, 4096);
    TScatterContent* copy = NewCache();
    // Leaves the last block 990 of its 1000 bytes. It is removed as a whole, and the current
    // length falls back to 3 + 5 = 8.
    ReadAll(copy, file.substr(0, file.size() - 10), 100);
    EXPECT_EQ(Blocks(copy), "0+3 100+5");
    EXPECT_EQ(TScatterContent_CurrentLength(copy), 8);
    // A text cut short is freed too.
    TScatterContent* cut_text = NewCache();
    // Twenty bytes end inside the URL: 8 of header, 4 of count and 8 of its 25 characters.
    ReadAll(cut_text, file.substr(0, 20), 100);
    EXPECT_EQ(Blocks(cut_text), "");
}

// Raw mode leaves out header, offsets and lengths, so holes between blocks vanish and the
// positions cannot be recovered from the output.
TEST_F(ScatterStateTest, TheRawExportIsTheBlocksBackToBack)
{
    TScatterContent* cache = Filled(this, true);
    TScatterContentWriter writer;
    TScatterContent_BeginWrite(&writer, cache, TOVA_SCTCNT_WRITE_RAW);
    uint8_t buffer[600];
    uint8_t* at = buffer;
    // 600 bytes take the two small blocks, 8 bytes, and 592 of the big one. The remaining 408 fit
    // in the second call.
    int32_t room = int32_t(sizeof buffer);
    EXPECT_EQ(TScatterContent_Write(&writer, &at, &room), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TScatterContent_WritePercent(&writer), 0);  // the big block is half out
    at = buffer;
    room = int32_t(sizeof buffer);
    EXPECT_EQ(TScatterContent_Write(&writer, &at, &room), 0);
    EXPECT_EQ(TScatterContent_WritePercent(&writer), 100);
    EXPECT_EQ(WriteAll(cache, TOVA_SCTCNT_WRITE_RAW, 8), "abchello" + std::string(1000, 'z'));
    TScatterContentWriter empty;
    TScatterContent_BeginWrite(&empty, NewCache(), TOVA_SCTCNT_WRITE_RAW);
    // An empty cache has no total to take a percentage of, so the answer is -1 rather than 0 or
    // 100.
    EXPECT_EQ(TScatterContent_WritePercent(&empty), -1);
}

// A received block points into its response and has no bytes of its own. Once that response is
// released the writer must fail instead of reading through it.
TEST_F(ScatterStateTest, ABlockWhoseResponseIsGoneCannotBeWritten)
{
    ScriptedNet net;
    TScatterContent* cache = NewCache();
    TScatterContent_SetURL(cache, FixedString_NewCS("http://example.test/a.pdf"));
    ASSERT_TRUE(TScatterContent_AddRange(cache, 0, 4, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(cache));
    ScriptedNet::Answer(ScriptedNet::sOpened[0].content, 206, "Content-Range: bytes 0-3/10\r\n", "ABCD", true);
    ASSERT_EQ(TScatterContent_WriteReceivedData(cache), 0);
    ASSERT_TRUE(TScatterContent_AddRange(cache, 5, 4, tova_false));
    ASSERT_TRUE(TScatterContent_SendRequests(cache));
    // Answering the second request with 416 makes the cache drop its range requests, including the
    // finished one that the block reads from.
    ScriptedNet::Answer(ScriptedNet::sOpened[1].content, 416, "", "", true);
    TScatterContent_WriteReceivedData(cache);  // releases the first response; its block stays
    int32_t result = 0;
    WriteAll(cache, 0, 64, &result);
    EXPECT_EQ(result, TOVA_E_GENERIC);
    // Deleted here because `net` is a local and is gone by the time TearDown runs. The list is
    // then cleared to avoid a second delete.
    TScatterContent_Delete(cache);
    fCaches.clear();
}

TEST_F(ScatterStateTest, BadFilesFailWithoutHarm)
{
    // A valid start shared by the cases: length 100, mode 0 and a URL. Each body goes on with the
    // redirect address, the date and the blocks.
    const std::string head = Word(100) + Word(0) + Counted("http://x.test/");
    struct Case {
        std::string body;
        int32_t want;
        std::string blocks;
    };
    // The first two cases are good files; the second shows that a block of length 0 is kept. In
    // the third, 0x7FFFFFF0 + 0x20 is 17 more than an int32_t can hold.
    const Case cases[] = {
        {Word(-1) + Word(-1) + Word(0) + Word(2) + "ab", TOVA_E_WOULDBLOCK, "0+2"},
        {Word(-1) + Word(-1) + Word(0) + Word(0) + Word(5) + Word(1) + "x", TOVA_E_WOULDBLOCK, "0+0 5+1"},
        {Word(-1) + Word(-1) + Word(0x7FFFFFF0) + Word(0x20), TOVA_E_NOMEM, ""},  // past the largest offset
        {Word(-7) + Word(-1) + Word(0) + Word(-5), TOVA_E_NOMEM, ""},        // a negative block length
        {Word(-1) + Word(-1) + Word(-3) + Word(2), TOVA_E_NOMEM, ""},        // a negative offset
        {Word(0x7FFFFFF0) + "abc", TOVA_E_NOMEM, ""},                          // a text no memory holds
        {Word(-1) + Word(-1) + Word(0x7FFFFFF0) + Word(0x7FFFFFF0), TOVA_E_NOMEM, ""},
    };
    for (const Case& c : cases) {
        TScatterContent* cache = NewCache();
        // Chunks of three bytes cut through the words, so the bad values arrive in pieces.
        EXPECT_EQ(ReadAll(cache, head + c.body, 3), c.want);
        EXPECT_EQ(Blocks(cache), c.blocks);
        // The running total must agree with DebugCurrentLength after a failed read too.
        EXPECT_EQ(TScatterContent_CurrentLength(cache), TScatterContent_DebugCurrentLength(cache));
    }
    // No URL at all is refused too.
    TScatterContent* cache = NewCache();
    // A count of -1 means "none" for the redirect address and the date, but the URL may not be
    // absent.
    EXPECT_EQ(ReadAll(cache, Word(0) + Word(0) + Word(-1), 64), TOVA_E_NOMEM);
}

// The file is written outside the failing part, so only making the copy and reading into it meet
// failed allocations.
TEST_F(ScatterStateTest, OutOfMemoryWhileReadingKeepsWhatWasRead)
{
    TScatterContent* cache = Filled(this, true);
    const std::string file = WriteAll(cache, 0, 4096);
    Tova2FailEachAllocation(
        [&] {
            TScatterContent* copy = TScatterContent_New(nullptr, nullptr);
            if (!copy) return false;
            const int32_t result = ReadAll(copy, file, 64);
            const bool ok = result == TOVA_E_WOULDBLOCK && Blocks(copy) == "0+3 100+5 4000+1000";
            if (!ok) {
                // A read that falls short must say it ran out of memory; would-block with blocks
                // missing would pass for success.
                EXPECT_EQ(result, TOVA_E_NOMEM);
            }
            TScatterContent_Delete(copy);
            return ok;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
