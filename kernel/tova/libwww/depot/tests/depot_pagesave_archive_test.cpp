// Saved-page archive: the bytes the writer gives piece by piece and the
// reader takes back in any pieces, the older form, reference records and bad data.
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "pagesave_archive_support.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// The exact bytes are spelled out, so a change of word order, width or block order fails here even
// if writer and reader still agree with each other.
TEST_F(PageSaveArchiveTest, TheArchiveIsTheHeaderThenEachRecordWithItsBlocks)
{
    Add("http://h/p", 10, "<img src=a.png>", "Content-Type: text/html\r\n");
    // The length is given because the data holds a zero byte, at which a plain C string would end
    // after 4 of the 6 bytes.
    Add("http://h/a.png", 17, std::string("\x89PNG\0\1", 6));
    const Bytes archive = Write(1024);
    const Bytes expected = Bytes("SK32PS00") + Word(2) +
                           // the page: type, URL, alias, header, body, entity, certificates, time, flags masked, expiry
                           Word(10) + Word(10) + Word(0) + Word(25) + Word(15) + Word(15) + Word(0) + Word(20000) +
                           Word(1234) + Word(0x216) + Word(0) + Word(0) + Word(0) + "http://h/p" +
                           "Content-Type: text/html\r\n" + "<img src=a.png>" +
                           // the image, without a header
                           Word(17) + Word(14) + Word(0) + Word(0) + Word(6) + Word(6) + Word(0) + Word(20000) +
                           Word(1234) + Word(0x216) + Word(0) + Word(0) + Word(0) + "http://h/a.png" +
                           std::string("\x89PNG\0\1", 6);
    EXPECT_EQ(archive, expected);
    TBrowserPageSaveInfo info;
    Borrow(&info);
    // The size is 186 here: 12 for the header, 52 + 10 + 25 + 15 for the page and 52 + 14 + 6 for
    // the image.
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, kPageSave_Part, nullptr, 0), int32_t(expected.size()))
        << "a nil buffer gives the size";
    // The items belong to the fixture, so they are taken out of the info again before it goes.
    Unborrow(&info);
}

// The archive is 78 bytes: header 12, record words 52, then URL and body 14. What is never split
// is the header or the 52 words of a record; too small a piece for the next of these gives -1.
TEST_F(PageSaveArchiveTest, TheWriterGivesTheHeaderAndARecordAloneAndNeverSplitsARecord)
{
    Add("http://h/p", 10, "body");
    const struct {
        const char* name;
        int32_t piece;
        // The answer of each write call in turn, with the closing 0 or -1. In the 63-byte case 51
        // bytes are left after the header, one too few for the record, so it waits. The record's
        // own call then has 11 bytes over, yet the blocks still come in the next one.
        std::vector<int32_t> sizes;
    } cases[] = {
        {"64 bytes: the header and the first record", 64, {64, 14, 0}},
        {"63 bytes: the header only at first", 63, {12, 52, 14, 0}},
        {"a piece shorter than a record", 40, {12, -1}},
        {"a piece shorter than the header", 11, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new list for every case, since Write reports its answers into it.
        std::vector<int32_t> sizes;
        (void)Write(c.piece, &sizes);
        EXPECT_EQ(sizes, c.sizes);
    }
}

TEST_F(PageSaveArchiveTest, TheReaderTakesAnyPiecesAndGivesTheSameItems)
{
    Add("http://h/p", 10, "<p>page</p>", "Content-Type: text/html\r\n");
    Add("http://h/a.png", 17, std::string(300, 'x'));
    const Bytes archive = Write(1024);
    // The sizes run from single bytes, where every word and block is cut, through 52, the length
    // of a record's words, and 64, header and words together, to the whole archive at once. The
    // 300-byte body spans several pieces in all but the last.
    for (size_t piece : {size_t(1), size_t(7), size_t(52), size_t(64), archive.size()}) {
        SCOPED_TRACE(piece);
        TBrowserPageSaveInfo info;
        ASSERT_EQ(Read(&info, archive, piece), 0);
        ASSERT_EQ(info.fItems, 2);
        // The reader's items are its own, unlike those lent to a writer, so each round ends with
        // Finalize.
        EXPECT_TRUE(info.fItemsOwned);
        // The current item has moved past the last one, which shows both records were finished and
        // not merely counted in the header.
        EXPECT_EQ(info.fCtx.fCurItem, 2);
        EXPECT_EQ(Text(info.fItem[0].fURL), "http://h/p");
        EXPECT_EQ(info.fItem[0].fType, 10);
        EXPECT_EQ(Body(info.fItem[0]), "<p>page</p>");
        EXPECT_EQ(info.fItem[0].fContentFlags, 0x216u);
        EXPECT_EQ(info.fItem[0].fTime.day, 20000);
        // An item with a header block gets a string for it, while one whose header length is 0
        // keeps nil, as checked for the image below.
        ASSERT_NE(info.fItem[0].fHeader, tova_vhandle_nil);
        EXPECT_EQ(TString_Length(info.fItem[0].fHeader), 25);
        EXPECT_EQ(Text(info.fItem[1].fURL), "http://h/a.png");
        EXPECT_EQ(Body(info.fItem[1]), std::string(300, 'x'));
        EXPECT_EQ(info.fItem[1].fHeader, tova_vhandle_nil);
        TBrowserPageSaveInfo_Finalize(&info);
    }
}

TEST_F(PageSaveArchiveTest, TheOlderFormAndReferenceRecordsAreRead)
{
    // The older form: 8-word records, no alias, flags and expiry read as 0.
    const Bytes old = Bytes("SK30PS00") + Word(2) + Word(10) + Word(3) + Word(0) + Word(2) + Word(2) + Word(0) +
                      Word(5) + Word(6) + "u:a" + "hi" +
                      // a reference record: the first item again, no blocks
                      Word(-1000) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0);
    // The words of the first old record are type 10, URL 3, header 0, body 2, entity 2,
    // certificates 0, day 5 and time 6, followed by "u:a" and "hi".
    TBrowserPageSaveInfo info;
    ASSERT_EQ(Read(&info, old, old.size()), 0);
    ASSERT_EQ(info.fItems, 2);
    EXPECT_EQ(Body(info.fItem[0]), "hi");
    EXPECT_EQ(info.fItem[0].fTime.day, 5);
    EXPECT_EQ(info.fItem[0].fContentFlags, 0u);
    EXPECT_EQ(Text(info.fItem[1].fURL), "u:a") << "a full copy of the item it names";
    EXPECT_EQ(Body(info.fItem[1]), "hi");
    // The two bodies are equal but held in different handles, so each item can be let go without
    // touching the other.
    EXPECT_NE(info.fItem[1].fContent, info.fItem[0].fContent);
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveArchiveTest, BadArchivesAreRefused)
{
    Add("http://h/p", 10, "body");
    const Bytes good = Write(1024);
    Bytes zero_url = good;
    // Byte 16 is the URL length: 12 bytes of header, then the second word of the record.
    zero_url.replace(16, 4, Word(0));
    // The only record refers to the first item, which is itself and not yet read. The type word
    // and 48 zero bytes make up its full 52 bytes.
    Bytes forward_reference = Bytes("SK32PS00") + Word(1) + Word(-1000) + Bytes(48, '\0');
    // A time of day is 0 to 86,399,999 milliseconds: the record's own time
    // (at 32 in the record) and the time it expires at (kind at 40, at 48).
    auto with_words = [&good](std::initializer_list<std::pair<size_t, int32_t>> words) {
        // Changes go into a copy, so the cases do not affect each other. Offsets count from the
        // start of the record: 32 is byte 44 of the archive.
        Bytes changed = good;
        for (const auto& [at, value] : words)
            changed.replace(12 + at, 4, Word(value));
        return changed;
    };
    const struct {
        const char* name;
        Bytes bytes;
        // What Read ends with: 0 for a complete archive, an error, or kPageSave_HeaderBytes when
        // the header was taken and no record follows. The last row's count times the item size
        // just passes 0x80000000, more than an int32_t holds, and still the header alone is no
        // error.
        int32_t result;
    } cases[] = {
        {"another magic", "SK99PS00" + good.substr(8), -1},
        {"no items", Bytes("SK32PS00") + Word(0), TOVA_E_NOTFOUND},
        {"an empty URL", zero_url, -1},
        {"a reference to no earlier item", forward_reference, -1},
        {"a time of day past its last millisecond", with_words({{32, 86400000}}), -1},
        {"a time of day before its first", with_words({{32, -1}}), -1},
        {"an expiry past the day's last millisecond", with_words({{40, 1}, {48, 86400000}}), -1},
        {"an expiry before the day's first", with_words({{40, 1}, {48, -5}}), -1},
        // The day's ends are times of it; an item that does not expire has no expiry time to look at.
        {"a time at the day's first millisecond", with_words({{32, 0}}), 0},
        {"a time at the day's last millisecond", with_words({{32, 86399999}}), 0},
        {"an expiry at the day's first millisecond", with_words({{40, 1}, {48, 0}}), 0},
        {"the expiry words of an item that does not expire", with_words({{40, 0}, {48, -5}}), 0},
        // More records than a 32-bit archive has room for is no archive; a
        // count it could hold takes nothing before its records come, so that
        // a damaged count is not mistaken for a want of memory.
        {"more items than an archive can hold", Bytes("SK32PS00") + Word(0x7FFFFFFF), -1},
        {"items whose array size wraps", Bytes("SK32PS00") + Word(int32_t(0x80000000u / sizeof(TBrowserPageSaveItem) + 1)),
         kPageSave_HeaderBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserPageSaveInfo info;
        EXPECT_EQ(Read(&info, c.bytes, c.bytes.size()), c.result);
        // An info must be finalized after a refused archive as well, since reading may have
        // stopped halfway.
        TBrowserPageSaveInfo_Finalize(&info);
    }
    // Eleven bytes at the start are not taken: they are offered again with more.
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, good.data(), 11), TOVA_E_WOULDBLOCK);
    // The bytes offered but not taken are counted, so the caller knows how many to offer again.
    EXPECT_EQ(TBrowserPageSaveInfo_PendingLength(&info), 11);
    {
        // The wrong type also raises an assertion. The object expects it, and the inner block
        // limits that to this one call.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&info, 0x10001, good.data(), int32_t(good.size())), -1)
            << "another archive type";
        EXPECT_TRUE(asserts.Saw("the archive's type"));
    }
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveArchiveTest, CertificatesGoLastAndComeBackWithACopiedItem)
{
    Add("https://h/p", 10, "body");
    // The item takes over this handle. It is filled while locked and unlocked again before the
    // writer needs it.
    fItems[0].fCerts = tova_std_handle_alloc(5);
    std::memcpy(tova_std_handle_lock(fItems[0].fCerts), "CERTS", 5);
    tova_std_handle_unlock(fItems[0].fCerts);
    fItems[0].fCertLength = 5;
    const Bytes archive = Write(1024);
    // The last 9 bytes are the 4 of the body and the 5 of the certificates, which fixes the order
    // of the two blocks.
    EXPECT_EQ(archive.substr(archive.size() - 9), "bodyCERTS");
    // Offset 24 in the record is the seventh word, after type, URL, alias, header, body and
    // entity.
    EXPECT_EQ(archive.substr(12 + 24, 4), Word(5)) << "the certificate length word";
    // The same item again as a reference record after it.
    const Bytes twice = Bytes("SK32PS00") + Word(2) + archive.substr(12) + Word(-1000) + Bytes(48, '\0');
    // A piece of 3 bytes is shorter than the 5-byte certificate block, so the block arrives in
    // parts.
    for (size_t piece : {size_t(3), twice.size()}) {
        SCOPED_TRACE(piece);
        TBrowserPageSaveInfo info;
        ASSERT_EQ(Read(&info, twice, piece), 0);
        for (int32_t i = 0; i < 2; ++i) {
            ASSERT_NE(info.fItem[i].fCerts, tova_handle_nil) << i;
            EXPECT_EQ(info.fItem[i].fCertLength, 5);
            TovaLocked<const char, tova_handle> certs(info.fItem[i].fCerts);
            // The block has no closing zero, so its length must be given. The lock lasts until the
            // end of each turn of the loop.
            EXPECT_EQ(std::string(certs.get(), 5), "CERTS");
        }
        EXPECT_NE(info.fItem[1].fCerts, info.fItem[0].fCerts);
        TBrowserPageSaveInfo_Finalize(&info);
    }
}

TEST_F(PageSaveArchiveTest, SkippedDataLeavesBodiesOut)
{
    Add("http://h/p", 10, "body");
    const Bytes archive = Write(1024);
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    // Set after Initialize and before the first bytes, so it already holds when the body is
    // reached.
    info.fSkipData = tova_true;
    // The answer is the full length: a skipped body is still consumed, or the reader would lose
    // its place before the next record.
    ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, archive.data(), int32_t(archive.size())),
              int32_t(archive.size()));
    EXPECT_EQ(info.fItem[0].fContent, tova_vhandle_nil);
    EXPECT_EQ(Text(info.fItem[0].fURL), "http://h/p");
    TBrowserPageSaveInfo_Finalize(&info);
}

}  // namespace

namespace {

// The procedure below is a lambda without captures, as a plain function pointer needs, so it has
// to count in a global.
int gFinalized = 0;

TEST_F(PageSaveArchiveTest, FinalizingTellsTheRecordsFinalizeProcedureFirst)
{
    TPageSaveProcs procs{};
    procs.fFinalizeProc = [](TBrowserPageSaveInfo* info) {
        ++gFinalized;
        // The procedures record must still be attached when the procedure runs, because the
        // procedure may look things up through it.
        EXPECT_NE(info->fProcs, nullptr);
    };
    gFinalized = 0;
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_InitializeWithProcs(&info, &procs);
    TBrowserPageSaveInfo_Finalize(&info);
    EXPECT_EQ(gFinalized, 1);
    // The same info is set up again, this time without a record, so the count has to stay at 1.
    TBrowserPageSaveInfo_Initialize(&info);
    TBrowserPageSaveInfo_Finalize(&info);
    EXPECT_EQ(gFinalized, 1) << "an info without a record has none to tell";
}

}  // namespace
