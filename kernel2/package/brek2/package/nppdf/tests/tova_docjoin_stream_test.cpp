// The PDF kit's data sources: documents opened over the content cache and
// over local files, missing bytes, holds, block sizes and the progress map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kernel/tova/libtova/testing/tova_test_files.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin_stream.h"
#include "tova_docjoin_test_support.h"

using namespace tova2;

namespace {

std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    // The letter moves on by 7 with each byte and by one more with each 4096 bytes. Bytes 4096
    // apart therefore differ by 28673 mod 26 = 21 letters ('A' at 0, 'V' at 4096), and a read from
    // the wrong block cannot pass for the right one.
    for (size_t i = 0; i < length; ++i) bytes[i] = char('A' + (i * 7 + i / 4096) % 26);
    return bytes;
}


class PDFStreamTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fKit = Kit_NewContext(TestKitHost());
        ASSERT_NE(fKit, nullptr);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        // With this the cache reports each offset it is asked for and does not hold, and the tests
        // compare the list in fNeeded.
        TScatterContent_SetNotifyProcs(fCache, this, DataNeeded, nullptr);
        char name[] = "/tmp/k2pdfkit_XXXXXX";
        // mkstemp creates the file, and only its name is kept; tests that need content write it
        // through WriteFile.
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        fPath = name;
    }
    void TearDown() override
    {
        // Each test deletes its own source before this point, because the sources work over both
        // the cache and the kit.
        TScatterContent_Delete(fCache);
        Kit_DeleteContext(fKit);
        std::remove(fPath.c_str());
        // A file stream that was not deleted, or did not close its file, shows up here.
        EXPECT_EQ(TovaTestFiles::OpenFiles(), 0);
        Tova2MemoryTest::TearDown();
    }
    static void DataNeeded(void* user, int32_t offset) { static_cast<PDFStreamTest*>(user)->fNeeded.push_back(offset); }

    // The temporary stream is destroyed at the end of the statement, so the bytes are written and
    // the file closed before a source opens it.
    void WriteFile(const std::string& bytes) { std::ofstream(fPath, std::ios::binary) << bytes; }

    // The bytes at offset as the source answers them, or the kit error's text.
    std::string Read(KitDataStore* source, int64_t offset)
    {
        fz_context* ctx = fKit->fFz;
        std::string out;
        KitDataBlock* block = nullptr;
        fz_var(block);
        // The block comes with a hold for the caller, and its data starts at the offset asked for,
        // not at the start of the cached block.
        fz_try(ctx) { block = source->fClass->fGetBlock(fKit, source, offset); }
        fz_catch(ctx)
        {
            // "later" marks bytes that are not there yet and may be tried again, "error" a read
            // that failed for good; the tests compare the prefix together with the text.
            return Kit_CaughtTryLater(ctx) ? std::string("later: ") + fz_caught_message(ctx)
                                           : std::string("error: ") + fz_caught_message(ctx);
        }
        out.assign(reinterpret_cast<const char*>(block->fData), size_t(block->fCount));
        // Given back only after the copy above, since the data belongs to the block.
        block->fClass->fRelease(fKit, block);
        return out;
    }

    // The page count and the second page's width, through a document read over source.
    std::pair<int, int> OpenAndMeasure(KitDataStore* source)
    {
        fz_context* ctx = fKit->fFz;
        fz_stream* stm = nullptr;
        fz_document* doc = nullptr;
        fz_page* page = nullptr;
        int count = -1, width = -1;
        fz_var(stm);
        fz_var(doc);
        fz_var(page);
        fz_var(count);
        fz_var(width);
        fz_try(ctx)
        {
            stm = Kit_OpenStoreStream(fKit, source);
            // The PDF call returns its own document type; super is the general document inside it,
            // which the calls below take.
            doc = &pdf_open_document_with_stream(ctx, stm)->super;
            count = fz_count_pages(ctx, doc);
            // Pages count from 0, so this is the second page.
            page = fz_load_page(ctx, doc, 1);
            const fz_rect box = fz_bound_page(ctx, page);
            width = int(box.x1 - box.x0);
        }
        // Runs after success and failure alike. Whatever was not reached is still null, which the
        // drop calls accept.
        fz_always(ctx)
        {
            fz_drop_page(ctx, page);
            fz_drop_document(ctx, doc);
            fz_drop_stream(ctx, stm);
        }
        // A failure also leaves -1 in the values not reached, so the caller's comparison fails
        // too.
        fz_catch(ctx) { ADD_FAILURE() << fz_caught_message(ctx); }
        return {count, width};
    }

    KitContext* fKit = nullptr;
    TScatterContent* fCache = nullptr;
    std::vector<int32_t> fNeeded;
    std::string fPath;
};

TEST_F(PDFStreamTest, DocumentOpensOverTheContentCache)
{
    const std::string doc = TwoPageDocument();
    TScatterContent_SetContentLength(fCache, int32_t(doc.size()));
    ASSERT_TRUE(TScatterContent_AddBlock(fCache, 0, 3000, doc.data(), tova_false));
    // The document is split at 3000, so that opening it has to read on from one cache block into
    // the next.
    ASSERT_TRUE(TScatterContent_AddBlock(fCache, 3000, int32_t(doc.size()) - 3000, doc.data() + 3000, tova_false));
    KitDataStore* source = &TPDFScatterStream_New(fKit, fCache, nullptr)->fBase;
    EXPECT_EQ(source->fClass->fGetLength(fKit, source), int64_t(doc.size()));
    EXPECT_EQ(OpenAndMeasure(source), std::make_pair(2, 612));
    EXPECT_TRUE(fNeeded.empty());
    TPDFStream_Delete(fKit, source);
}

TEST_F(PDFStreamTest, MissingBytesAreAskedForOncePerReadAndThenRead)
{
    const std::string doc = Pattern(9000);
    TScatterContent_SetContentLength(fCache, 9000);
    ASSERT_TRUE(TScatterContent_AddBlock(fCache, 0, 4096, doc.data(), tova_false));
    KitDataStore* source = &TPDFScatterStream_New(fKit, fCache, nullptr)->fBase;

    // The request names the exact offset of the read, 5000, and not the start of a block.
    EXPECT_EQ(Read(source, 5000), "later: no block");
    EXPECT_EQ(fNeeded, std::vector<int32_t>{5000});
    // Nothing remembers the first request: a second read of the same missing bytes asks for them
    // again.
    EXPECT_EQ(Read(source, 5000), "later: no block");
    EXPECT_EQ(fNeeded, (std::vector<int32_t>{5000, 5000}));

    ASSERT_TRUE(TScatterContent_AddBlock(fCache, 4096, 4904, doc.data() + 4096, tova_false));
    EXPECT_EQ(Read(source, 5000), doc.substr(5000));
    // A read stops at the end of its cache block: from 100 it yields 3996 bytes, although the next
    // block is present.
    EXPECT_EQ(Read(source, 100), doc.substr(100, 4096 - 100));
    // Beyond the end the kit's error with code 3, and nothing is asked for.
    EXPECT_EQ(Read(source, 9000), "error: tetraphilia_runtime:3");
    // The offset does not fit 32 bits. Cut to them it would be 0 and the first block would be
    // returned, so it has to be refused with an error of its own.
    EXPECT_EQ(Read(source, int64_t(1) << 33), "error: tetraphilia_runtime:1");
    EXPECT_EQ(fNeeded.size(), 2u);
    TPDFStream_Delete(fKit, source);
}

TEST_F(PDFStreamTest, UnknownLengthAsksForAnyMissingOffset)
{
    KitDataStore* source = &TPDFScatterStream_New(fKit, fCache, nullptr)->fBase;
    // With a length of -1 no offset can be ruled out as past the end, so a read far out is asked
    // for and not refused.
    EXPECT_EQ(source->fClass->fGetLength(fKit, source), -1);
    EXPECT_EQ(Read(source, 123456), "later: no block");
    EXPECT_EQ(fNeeded, std::vector<int32_t>{123456});
    TPDFStream_Delete(fKit, source);
}

TEST_F(PDFStreamTest, EveryHoldOfACacheBlockIsGivenBack)
{
    const tova_pix pix = TScatterContent_AddBlock(fCache, 0, 4, "abcd", tova_false);
    TScatterContent_SetContentLength(fCache, 4);
    KitDataStore* source = &TPDFScatterStream_New(fKit, fCache, nullptr)->fBase;
    // Getting a block takes one lock on the cache block, each further reference adds one and each
    // release takes one away. A lock left over would keep the block from being purged.
    KitDataBlock* block = source->fClass->fGetBlock(fKit, source, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->fData), size_t(block->fCount)), "bcd");
    block->fClass->fAddRef(fKit, block);
    EXPECT_EQ(TScatterContent_BlockInfo(fCache, pix).fLockCount, 2);
    block->fClass->fRelease(fKit, block);
    EXPECT_EQ(TScatterContent_BlockInfo(fCache, pix).fLockCount, 1);
    block->fClass->fRelease(fKit, block);
    EXPECT_EQ(TScatterContent_BlockInfo(fCache, pix).fLockCount, 0);
    // An unlocked block may be purged: the purge finds it free.
    EXPECT_EQ(TScatterContent_Purge(fCache), 0);
    TPDFStream_Delete(fKit, source);
}

TEST_F(PDFStreamTest, CachedFileStreamWithoutRoomStillAnswersEveryRead)
{
    const std::string bytes = Pattern(10000);
    WriteFile(bytes);
    TScatterContent_SetContentLength(fCache, 10000);
    TDocJoinProgressMap map{};
    KitDataStore* source = &TPDFCachedFileStream_New(fKit, fCache, fPath.c_str(), &map, 0)->fBase;
    EXPECT_EQ(source->fClass->fGetLength(fKit, source), 10000);
    // The order goes back and forth on purpose: with no room, a block read earlier has to be
    // fetched from the file again, as 100 is after 5000.
    for (int64_t offset : {0, 5000, 100, 9999, 8192}) {
        // The last block holds only the bytes that remain.
        const size_t end = size_t(offset < 8192 ? (offset / 4096 + 1) * 4096 : 10000);
        EXPECT_EQ(Read(source, offset), bytes.substr(size_t(offset), end - size_t(offset))) << offset;
        // Even with a room of 0 the one block in use stays in the cache, but no second one beside
        // it.
        EXPECT_LE(TScatterContent_CurrentLength(fCache), 4096) << offset;
    }
    // At the end and before the start this source answers with no bytes, where the source over the
    // content cache raises an error at the end.
    EXPECT_EQ(Read(source, 10000), "");
    EXPECT_EQ(Read(source, -1), "");
    // Bytes 0 to 4096 of 10000 were read twice: cells 0 to 418.
    EXPECT_EQ(map.fCounters[0], 2);
    EXPECT_EQ(map.fCounters[418], 2);
    // Bytes 4096 to 8192 were read once, for offset 5000. Their first cell is 4096 * 1024 / 10000
    // = 419.
    EXPECT_EQ(map.fCounters[419], 1);
    // The last block was read for 9999 and once more for 8192.
    EXPECT_EQ(map.fCounters[1023], 2);
    TPDFStream_Delete(fKit, source);
}

TEST_F(PDFStreamTest, DocumentOpensOverLocalFiles)
{
    WriteFile(TwoPageDocument());
    KitDataStore* file = &TPDFFileStream_New(fKit, fPath.c_str(), nullptr)->fBase;
    EXPECT_EQ(file->fClass->fGetLength(fKit, file), int64_t(TwoPageDocument().size()));
    EXPECT_EQ(OpenAndMeasure(file), std::make_pair(2, 612));
    TPDFStream_Delete(fKit, file);

    TScatterContent_SetContentLength(fCache, int32_t(TwoPageDocument().size()));
    // The same document again through the cache, now with room for more than one block and without
    // a progress map, which may be null.
    KitDataStore* cached = &TPDFCachedFileStream_New(fKit, fCache, fPath.c_str(), nullptr, 500000)->fBase;
    EXPECT_EQ(OpenAndMeasure(cached), std::make_pair(2, 612));
    TPDFStream_Delete(fKit, cached);
}

TEST_F(PDFStreamTest, FileStreamBlocksAreOfAKilobyte)
{
    const std::string bytes = Pattern(2500);
    WriteFile(bytes);
    TDocJoinProgressMap map{};
    // Taken before the source exists, so the comparison at the end covers the stream itself as
    // well as its blocks.
    const size_t kit_memory = fKit->fBudget.fInUse;
    KitDataStore* source = &TPDFFileStream_New(fKit, fPath.c_str(), &map)->fBase;
    // From 10 to the end of the first kilobyte is 1024 - 10 = 1014 bytes; the last block, from
    // 2048, ends with the file at 2500.
    EXPECT_EQ(Read(source, 10), bytes.substr(10, 1014));
    EXPECT_EQ(Read(source, 2100), bytes.substr(2100));
    EXPECT_EQ(Read(source, 3000), "");
    EXPECT_EQ(Read(source, -1), "");
    // The low 32 bits of this offset are 0, so a cut offset would wrongly return the first
    // kilobyte.
    EXPECT_EQ(Read(source, int64_t(1) << 32), "");
    // Bytes 2048 to 2500 of 2500: cells 838 to 1023, read twice.
    EXPECT_EQ(map.fCounters[837], 0);
    EXPECT_EQ(map.fCounters[838], 2);
    EXPECT_EQ(map.fCounters[0], 1);
    TPDFStream_Delete(fKit, source);
    // The blocks go with their stream.
    EXPECT_EQ(fKit->fBudget.fInUse, kit_memory);
}

TEST_F(PDFStreamTest, OpeningAMissingFileRaisesItsText)
{
    // The file at fPath exists, so a name made longer from it is one that does not.
    const std::string gone = fPath + ".gone";
    for (int kind = 0; kind < 2; ++kind) {
        fz_context* ctx = fKit->fFz;
        std::string message;
        fz_try(ctx)
        {
            if (kind == 0) (void)TPDFFileStream_New(fKit, gone.c_str(), nullptr);
            else (void)TPDFCachedFileStream_New(fKit, fCache, gone.c_str(), nullptr, 0);
        }
        fz_catch(ctx) { message = fz_caught_message(ctx); }
        // The message starts empty, so a constructor that raised nothing fails here as well.
        EXPECT_EQ(message, "file does not exist") << kind;
    }
}

TEST(PDFProgressMapTest, CountersOfTheBytesRead)
{
    struct Case {
        int32_t a, b, total, delta;
        int32_t first, last;  // cells changed, inclusive; first > last none
    };
    // The cells run from a * 1024 / total up to, but not including, b * 1024 / total. For 512 to
    // 1024 of 2048 that is 256 to 511; for 0 to 1 of 4096 both ends are 0 and no cell changes.
    const Case cases[] = {
        {0, 1024, 1024, 1, 0, 1023},
        {0, 10, 1024, 3, 0, 9},
        {512, 1024, 2048, -1, 256, 511},
        {0, 1, 4096, 1, 0, -1},  // under one cell: nothing
        {100, 100, 1000, 1, 0, -1},
    };
    for (const Case& c : cases) {
        TDocJoinProgressMap map{};
        TDocJoin_AddProgress(&map, c.a, c.b, c.total, c.delta);
        // Walks the whole map, so a cell changed outside the expected span fails too.
        for (int32_t i = 0; i < TOVA_DOCJOIN_PROGRESS_CELLS; ++i)
            EXPECT_EQ(map.fCounters[i], (i >= c.first && i <= c.last) ? c.delta : 0) << c.a << " " << i;
    }
    // The counters wrap as signed bytes.
    TDocJoinProgressMap map{};
    map.fCounters[0] = 127;
    TDocJoin_AddProgress(&map, 0, 1, 1024, 1);
    EXPECT_EQ(map.fCounters[0], -128);
    // A total of 0 must be turned away before it is used as a divisor.
    TDocJoin_AddProgress(&map, 0, 10, 0, 1);  // no length: nothing
    EXPECT_EQ(map.fCounters[1], 0);
}

}  // namespace
