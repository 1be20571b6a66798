/*
 * Tests the saved-page archive itself: collecting contents into an info, writing the info out and
 * reading it back in pieces of different sizes. An archive is a 12-byte header of magic and item
 * count, then for each item a fixed record followed by the bytes whose lengths it gives. The
 * fixture makes contents with fixed times and flags, writes and reads through two loops that stand
 * in for a caller's, and turns items into text for comparison. Other tests cover damaged archives,
 * duplicate records, windows with frames, the scan checker, the item-done procedure and failing
 * allocations.
 */
#include "tova/libwww/browser/tova_page_save.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/page_save_test_support.h"

namespace tova2 {
namespace {

using Bytes = std::string;

Bytes Word(int32_t value) { return PageSaveWord(value); }

Bytes Words(std::initializer_list<int32_t> values)
{
    Bytes out;
    for (int32_t v : values)
        out += Word(v);
    return out;
}

// The text is copied out while the handle is locked, and \"(nil)\" keeps a missing string apart
// from an empty one. The overloads below do the same for plain memory, whose length the caller
// must give.
std::string Text(TFixedString fixed)
{
    if (!fixed)
        return "(nil)";
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
    std::string text(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(fixed);
    return text;
}

std::string Text(tova_vhandle handle, int32_t length)
{
    if (!handle)
        return "(nil)";
    std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(handle)), size_t(length));
    tova2::tova_std_vhandle_unlock(handle);
    return text;
}

std::string Text(tova_handle handle, int32_t length)
{
    if (!handle)
        return "(nil)";
    std::string text(static_cast<const char*>(tova2::tova_std_handle_lock(handle)), size_t(length));
    tova2::tova_std_handle_unlock(handle);
    return text;
}

// What a test compares of an item.
std::string Describe(TBrowserPageSaveInfo* info, int32_t index)
{
    // The fields are joined with bars in this order: kind, URL, alias, header, content, declared
    // length, certificates, visit time, flags, expiry. The header's length is measured from its
    // text, so a wrong fHeaderLength would not show here.
    const TPageSaveItem& item = info->fItemArray[index];
    return std::to_string(item.fKind) + "|" + Text(item.fURL) + "|" +
           Text(TURLAliasTable_FindAlias(&info->fAliases, item.fURL, TOVA_ALIAS_URL_TYPE_ALL)) + "|" +
           (item.fHeader ? Text(item.fHeader, TString_Length(item.fHeader)) : "(nil)") + "|" +
           Text(item.fContent, item.fContentLength) + "|" + std::to_string(item.fDeclaredLength) + "|" +
           Text(item.fCerts, item.fCertLength) + "|" + std::to_string(item.fVisitTime.day) + "," +
           std::to_string(item.fVisitTime.msec) + "|" + std::to_string(item.fCoreFlags) + "|" +
           std::to_string(item.fExpiryKind) + "," + std::to_string(item.fExpiryTime.day) + "," +
           std::to_string(item.fExpiryTime.msec);
}

class PageSaveTest : public Tova2MemoryTest {
protected:
    // The alias tree belongs to the fixture and reaches the infos through fProcs. An info set up
    // without these procs is given no such tree.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TTree_Init(&fTree));
        fProcs.fAliasTree = &fTree;
    }

    // The contents go before the tree and the memory fixture, so that their memory is returned
    // while both still stand.
    void TearDown() override
    {
        for (TContent* c : fContents)
            TContent_Release(c);
        TSpecArray_Release(&fTree.fBag.fNode);
        Tova2MemoryTest::TearDown();
    }

    // Makes a content with a visit time, expiry and flags that the expected archives repeat word
    // for word. The fixture keeps its reference until TearDown. The reference returned stays good
    // as more contents are added, since the vector holds pointers and not the contents themselves.
    TContent& Content(const char* url, const std::string& data, const char* header = nullptr,
                      const char* requested = nullptr)
    {
        TContent* made = TContent_New();
        EXPECT_NE(made, nullptr);
        TContent& c = *made;
        TContent_StoreContentType(&c, 3, tova_false);
        const TFixedString location = FixedString_NewCS(url);
        TContentSpec_StoreURL(c.fSpec, location);
        // The spec does not take over the handle passed to TContentSpec_StoreURL, so it is deleted
        // here. The one assigned straight to fStartURL below is left to the spec.
        TFixedString_Delete(location);
        c.fSpec->fStartURL = requested ? FixedString_NewCS(requested) : tova_handle_nil;
        TContentCoreSpec* core = c.fSpec->fCore;
        core->fContentLength = int32_t(data.size());
        core->fExpectedLength = -1;
        // Empty data leaves the content without a body, which the tests use for a resource that
        // has nothing to save.
        if (!data.empty()) {
            const tova_vhandle body = tova2::tova_std_vhandle_alloc(int32_t(data.size()));
            std::memcpy(tova2::tova_std_vhandle_lock(body), data.data(), data.size());
            tova2::tova_std_vhandle_unlock(body);
            TContentCoreSpec_StoreBody(core, body, int32_t(data.size()));
        }
        TContentCoreSpec_StoreHeader(core, header ? String_NewCS(header) : tova_vhandle_nil);
        const TTimeStamp visit{TTime{20000, 3600000}};
        const TTimeStamp expires{TTime{20001, 7}};
        TContentCoreSpec_StoreTime(core, &visit);
        // All eight low flags are set, but the archive stores 0x16 (22 in the described items), so
        // the remaining bits are seen not to be written.
        TContentCoreSpec_ChangeFlag(core, 0xFF, tova_true);
        TContentCoreSpec_StoreExpires(core, TOVA_CONTENT_EXPIRE_TIME, &expires);
        fContents.push_back(made);
        return c;
    }

    // A server's chain of one certificate, the caller's.
    static TCertList* Certs(const std::string& der)
    {
        TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
        EXPECT_EQ(TCertList_AddDER(list, reinterpret_cast<const uint8_t*>(der.data()), int32_t(der.size()), 0), 0);
        return list;
    }

    // Gives the info a zeroed item array, as a window's make procedure would be bypassed here. The
    // same capacity must be passed to iTBrowserPageSaveInfo_AddContent, which is told it
    // separately.
    void Start(TBrowserPageSaveInfo* info, int32_t capacity)
    {
        TBrowserPageSaveInfo_InitializeWithProcs(info, &fProcs);
        info->fItemArray =
            static_cast<TPageSaveItem*>(tova2::tova_std_memory_zeroalloc(capacity * int32_t(sizeof(TPageSaveItem))));
    }

    // The whole archive written in pieces of `piece` bytes.
    Bytes Write(TBrowserPageSaveInfo* info, int32_t piece)
    {
        Bytes out;
        std::vector<char> buffer(static_cast<size_t>(piece));
        int32_t n;
        // A positive result is a count of bytes written, and 0 is the end. Anything negative also
        // leaves the loop and fails the check below.
        while ((n = TBrowserPageSaveInfo_Serialize(info, TOVA_PAGESAVE_FORMAT, buffer.data(), piece)) > 0)
            out.append(buffer.data(), size_t(n));
        EXPECT_EQ(n, 0);
        return out;
    }

    // Feeds the archive in windows of `piece` bytes, offering what was not
    // taken again with one more byte; the last result.
    int32_t Read(TBrowserPageSaveInfo* info, const Bytes& archive, int32_t piece)
    {
        // Acts as a caller with a small buffer. When the parser takes some bytes the window falls
        // back to its first size; when it takes none and more of the archive exists, the window
        // grows by one. With pieces of 1, the 12-byte header is taken on the twelfth try, after 11
        // refusals.
        size_t at = 0;
        int32_t window = piece;
        for (;;) {
            const int32_t avail = int32_t(std::min(archive.size() - at, size_t(window)));
            const int32_t r = TBrowserPageSaveInfo_Deserialize(info, TOVA_PAGESAVE_FORMAT, archive.data() + at, avail);
            if (r > 0) {
                at += size_t(r);
                window = piece;
            } else if (r == TOVA_E_WOULDBLOCK && at + size_t(avail) < archive.size()) {
                // Growing only while unread bytes lie beyond the window ends the loop for a cut
                // archive, whose last TOVA_E_WOULDBLOCK is then returned.
                ++window;
            } else {
                return r;
            }
        }
    }

    // A page of two items: a document with header, alias and certificates, and an image.
    void MakePage(TBrowserPageSaveInfo* info)
    {
        // The page is added as the root, so its final URL names the item and the URL asked for
        // becomes the alias. It has all the optional parts; the image has none, so both shapes of
        // record are covered.
        Start(info, 2);
        TContent& page = Content("http://b/final", "<html>page</html>",
                                 "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nETag: \"e\"\r\n\r\n", "http://b/asked");
        TContentCoreSpec_SetCertList(page.fSpec->fCore, Certs("CERTBYTES"), 0);
        // Set to the true length of 17, so that the declared length differs from the -1 that the
        // image keeps.
        page.fSpec->fCore->fExpectedLength = 17;
        ASSERT_EQ(iTBrowserPageSaveInfo_AddContent(info, 2, &page, tova_true, tova_true, 0x100,
                                                   TOVA_PAGESAVE_WHOLE_HEADER | TOVA_PAGESAVE_CERTIFICATES),
                  TOVA_E_OK);
        TContent& image = Content("http://b/i.gif", "GIF89a");
        ASSERT_EQ(iTBrowserPageSaveInfo_AddContent(info, 2, &image, tova_false, tova_false, 0x11,
                                                   TOVA_PAGESAVE_CERTIFICATES),
                  TOVA_E_OK);
    }

    TTree fTree{};
    TPageSaveProcs fProcs{};
    std::vector<TContent*> fContents;
};

TEST_F(PageSaveTest, OnePageIsHeaderRecordURLAndContent)
{
    TBrowserPageSaveInfo info;
    Start(&info, 1);
    TContent& page = Content("http://a/", "hello");
    ASSERT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 1, &page, tova_true, tova_true, 0, TOVA_PAGESAVE_WHOLE_HEADER),
              TOVA_E_OK);
    // The record says kind 3, a URL of 9 bytes, no alias, no header, 5 bytes of content, no
    // declared length and no certificates, then the two times around the flags 0x16. The bytes
    // follow in the same order.
    const Bytes expected = Bytes("SK32PS00") + Word(1) +
                           Words({3, 9, 0, 0, 5, -1, 0, 20000, 3600000, 0x16, 1, 20001, 7}) + "http://a/" + "hello";
    // Without a buffer the call answers the size of the whole archive, 12 + 52 + 9 + 5 = 78, and
    // writes nothing: the full write below still starts at the first byte.
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, nullptr, 0), 12 + 52 + 9 + 5);
    // Cleared so that the messages looked for come from this write alone.
    TovaClearDebugText();
    EXPECT_EQ(Write(&info, 4096), expected);
    EXPECT_EQ(TBrowserPageSaveInfo_CurrentOffset(&info), 78);
    // Day 20000 counted from 1 January 1970 is 4 October 2024, and 3600000 milliseconds are one
    // hour. The offsets in the message are inclusive: the item starts at 12 and its last byte is
    // 77.
    EXPECT_NE(TovaDebugText().find("URL: http://a/, len: 5, visit time: Fri, 04 Oct 2024 01:00:00"),
              std::string::npos)
        << TovaDebugText();
    EXPECT_NE(TovaDebugText().find("file offset: 12 - 77"), std::string::npos);
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveTest, BufferSizesAtTheStart)
{
    TBrowserPageSaveInfo info;
    Start(&info, 1);
    TContent& page = Content("http://a/page", "hello");
    ASSERT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 1, &page, tova_true, tova_true, 0, 0), TOVA_E_OK);
    char buffer[60];
    // Ten bytes cannot hold the 12-byte header. That ends the info for good, so a larger buffer on
    // the next call is refused as well.
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 10), -1);
    EXPECT_TRUE(info.fEnded);
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 60), -1);
    TBrowserPageSaveInfo_Finalize(&info);

    Start(&info, 1);
    ASSERT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 1, &page, tova_true, tova_true, 0, 0), TOVA_E_OK);
    // Only the header fits: the 48 bytes left are too few for the 52-byte record, which is not
    // split.
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 60), 12);
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 60), 60);
    EXPECT_EQ(Bytes(buffer + 52, 8), "http://a");
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 60), 5 + 5);
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 60), 0);
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 60), 0);
    // Another archive type is refused.
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, 1, buffer, 60), -1);
    TBrowserPageSaveInfo_Finalize(&info);

    // A buffer of just the header's size takes the header.
    Start(&info, 1);
    ASSERT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 1, &page, tova_true, tova_true, 0, 0), TOVA_E_OK);
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 12), 12);
    // One byte short of a record and with nothing else left to write, the call fails instead of
    // returning 0, which would look like the end.
    EXPECT_EQ(TBrowserPageSaveInfo_Serialize(&info, TOVA_PAGESAVE_FORMAT, buffer, 51), -1);
    TBrowserPageSaveInfo_Finalize(&info);
}

TEST_F(PageSaveTest, AnyPiecesWriteAndReadTheSameArchive)
{
    TBrowserPageSaveInfo made;
    MakePage(&made);
    const Bytes whole = Write(&made, 1 << 16);
    // Page: record 52, URL 14, alias 14, header 55, content 17, certificates 25. Image: record 52,
    // URL 14, content 6. With the file header that makes 261 bytes.
    EXPECT_EQ(int32_t(whole.size()), 12 + 52 + 14 + 14 + 55 + 17 + 25 + 52 + 14 + 6);
    TBrowserPageSaveInfo_Finalize(&made);

    // The chain in its stored form: count, flag word with its marker, result, length, DER.
    const std::string kStoredCerts = std::string("\x01\0\0\0\x00\x01\xF0\xF0\0\0\0\0\x09\0\0\0", 16) + "CERTBYTES";
    const std::string expected[] = {
        "3|http://b/final|http://b/asked|HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nETag: \"e\"\r\n\r\n|"
        "<html>page</html>|17|" + kStoredCerts + "|20000,3600000|22|1,20001,7",
        "3|http://b/i.gif|(nil)|(nil)|GIF89a|-1|(nil)|20000,3600000|22|1,20001,7",
    };
    // Pieces of 1 and 7 break the archive inside its parts, 53 is a record and one byte, 65 is the
    // file header, a record and one byte, and the last size takes everything in one call.
    for (int32_t piece : {1, 7, 53, 65, 1 << 16}) {
        SCOPED_TRACE(piece);
        MakePage(&made);
        // The writer needs room for a whole record in each call.
        EXPECT_EQ(Write(&made, std::max(piece, TOVA_PAGESAVE_RECORD_BYTES)), whole);
        TBrowserPageSaveInfo_Finalize(&made);

        TBrowserPageSaveInfo read;
        TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
        EXPECT_EQ(Read(&read, whole, piece), 0);
        EXPECT_EQ(TBrowserPageSaveInfo_CurrentOffset(&read), int32_t(whole.size()));
        ASSERT_EQ(read.fItems, 2);
        EXPECT_EQ(Describe(&read, 0), expected[0]);
        EXPECT_EQ(Describe(&read, 1), expected[1]);
        // Bytes offered after the end are not taken and are no error.
        EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&read, TOVA_PAGESAVE_FORMAT, "x", 1), 0);
        TBrowserPageSaveInfo_Finalize(&read);
    }
}

TEST_F(PageSaveTest, SkippingContentKeepsTheRest)
{
    TBrowserPageSaveInfo made;
    MakePage(&made);
    const Bytes whole = Write(&made, 1 << 16);
    TBrowserPageSaveInfo_Finalize(&made);
    TBrowserPageSaveInfo read;
    TBrowserPageSaveInfo_Initialize(&read);
    // The content, alias and certificates come back missing, while the header, declared length and
    // times are kept. The skipped bytes must still be counted off, here across pieces of 5, or the
    // second item would be read from the wrong place.
    read.fSkipContent = tova_true;
    EXPECT_EQ(Read(&read, whole, 5), 0);
    EXPECT_EQ(Describe(&read, 0),
              "3|http://b/final|(nil)|HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nETag: \"e\"\r\n\r\n|(nil)|17|"
              "(nil)|20000,3600000|22|1,20001,7");
    TBrowserPageSaveInfo_Finalize(&read);
}

TEST_F(PageSaveTest, OlderArchivesHaveNoAliasFlagsOrExpiry)
{
    // A record in this older form has 8 words: kind, URL, header, content, declared and
    // certificate lengths, then the visit time. The alias, the flags and the three expiry words
    // are absent and must read back as nil or 0.
    const Bytes old = Bytes("SK30PS00") + Word(2) + Words({5, 4, 2, 3, 3, 3, 100, 200}) + "u://" + "H:" + "abc" +
                      "cer" + Words({6, 3, 0, 1, -1, 0, 7, 8}) + "v:/" + "x";
    for (int32_t piece : {1, 1 << 10}) {
        TBrowserPageSaveInfo read;
        TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
        EXPECT_EQ(Read(&read, old, piece), 0);
        ASSERT_EQ(read.fItems, 2);
        EXPECT_EQ(Describe(&read, 0), "5|u://|(nil)|H:|abc|3|cer|100,200|0|0,0,0");
        EXPECT_EQ(Describe(&read, 1), "6|v:/|(nil)|(nil)|x|-1|(nil)|7,8|0|0,0,0");
        EXPECT_EQ(read.fCtx.fFormat, TOVA_PAGESAVE_VERSION_SK30);
        TBrowserPageSaveInfo_Finalize(&read);
    }
}

TEST_F(PageSaveTest, DuplicateRecordsCopyAnEarlierItemOnly)
{
    const Bytes item0 = Words({1, 2, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0, 0}) + "a:" + "A";
    const Bytes item1 = Words({2, 2, 0, 2, 2, -1, 1, 5, 6, 4, 2, 7, 8}) + "b:" + "hh" + "BB" + "c";
    // A first word of -1000 - n stands for a copy of item n, so -1001 copies item 1. The other 48
    // bytes are still present, as the record keeps its full 52.
    const Bytes copy = Word(-1001) + Bytes(48, '\0');
    TBrowserPageSaveInfo read;
    TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
    EXPECT_EQ(Read(&read, Bytes("SK32PS00") + Word(3) + item0 + item1 + copy, 3), 0);
    ASSERT_EQ(read.fItems, 3);
    EXPECT_EQ(Describe(&read, 2), Describe(&read, 1));
    EXPECT_EQ(Describe(&read, 2), "2|b:|(nil)|hh|BB|-1|c|5,6|4|2,7,8");
    TBrowserPageSaveInfo_Finalize(&read);

    struct Case {
        const char* name;
        int32_t word0;
    };
    // The copy is item 2, so -1002 names itself and -1005 names item 5. INT32_MIN has no positive
    // counterpart in 32 bits, so merely negating it would overflow.
    const Case bad[] = {{"itself", -1002}, {"a later item", -1005}, {"the lowest word", INT32_MIN}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
        EXPECT_EQ(Read(&read, Bytes("SK32PS00") + Word(3) + item0 + item1 + Word(c.word0) + Bytes(48, '\0'), 1 << 10),
                  -1);
        EXPECT_TRUE(read.fEnded);
        TBrowserPageSaveInfo_Finalize(&read);
    }
}

TEST_F(PageSaveTest, InvalidArchivesEndTheRead)
{
    const Bytes good = Words({1, 2, 0, 0, 1, -1, 0, 0, 0, 0, 0, 0, 0}) + "a:" + "A";
    struct Case {
        const char* name;
        Bytes archive;
        uint32_t format;
        int32_t result;
    };
    // Each row spoils one thing in a short archive. For the offsets, 12 + 52 + 2 + INT32_MAX - 60
    // is 6 more than an offset can hold. A day has 86400000 milliseconds, so times run from 0 to
    // 86399999 and that value is already too late. The two rows that ask for too much memory
    // answer TOVA_E_NOMEM instead of -1.
    const Case cases[] = {
        {"bad magic", Bytes("SK31PS00") + Word(1) + good, TOVA_PAGESAVE_FORMAT, -1},
        {"negative count", Bytes("SK32PS00") + Word(-1), TOVA_PAGESAVE_FORMAT, -1},
        {"empty URL", Bytes("SK32PS00") + Word(1) + Words({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0}),
         TOVA_PAGESAVE_FORMAT, -1},
        {"negative alias", Bytes("SK32PS00") + Word(1) + Words({1, 2, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0}),
         TOVA_PAGESAVE_FORMAT, -1},
        {"negative header", Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 0}),
         TOVA_PAGESAVE_FORMAT, -1},
        {"negative content", Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0, 0}),
         TOVA_PAGESAVE_FORMAT, -1},
        {"negative certificates", Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 0, 0, -1, -1, 0, 0, 0, 0, 0, 0}),
         TOVA_PAGESAVE_FORMAT, -1},
        {"past the 32-bit offsets",
         Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 0, INT32_MAX - 60, -1, 0, 0, 0, 0, 0, 0, 0}),
         TOVA_PAGESAVE_FORMAT, -1},
        {"a visit time past the day",
         Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 0, 0, -1, 0, 0, 86400000, 0, 0, 0, 0}) + "a:",
         TOVA_PAGESAVE_FORMAT, -1},
        {"an expiry time before the day",
         Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, -1}) + "a:", TOVA_PAGESAVE_FORMAT,
         -1},
        {"more items than memory", Bytes("SK32PS00") + Word(INT32_MAX), TOVA_PAGESAVE_FORMAT, TOVA_E_NOMEM},
        {"a content larger than memory",
         Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 0, 0x7000000, -1, 0, 0, 0, 0, 0, 0, 0}) + "a:x",
         TOVA_PAGESAVE_FORMAT, TOVA_E_NOMEM},
        {"another archive type", Bytes("SK32PS00") + Word(1) + good, TOVA_PAGESAVE_FORMAT | 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserPageSaveInfo read;
        TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
        EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&read, c.format, c.archive.data(), int32_t(c.archive.size())),
                  c.result);
        EXPECT_TRUE(read.fEnded);
        // The same bytes are offered again to show that the first result sticks, TOVA_E_NOMEM
        // included.
        EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&read, c.format, c.archive.data(), int32_t(c.archive.size())),
                  c.result);
        TBrowserPageSaveInfo_Finalize(&read);
    }

    // A cut archive waits for more and has not ended.
    TBrowserPageSaveInfo read;
    TBrowserPageSaveInfo_Initialize(&read);
    const Bytes cut = Bytes("SK32PS00") + Word(1) + good;
    // Eleven bytes are one short of the header and none are taken, so the next call offers the
    // archive from its start again.
    EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&read, TOVA_PAGESAVE_FORMAT, cut.data(), 11), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&read, TOVA_PAGESAVE_FORMAT, cut.data(), int32_t(cut.size()) - 1),
              int32_t(cut.size()) - 1);
    // The archive has 67 bytes and 66 were taken, so the content's one byte is still due and an
    // empty call says to wait. After a complete archive the same call would give 0.
    EXPECT_EQ(TBrowserPageSaveInfo_Deserialize(&read, TOVA_PAGESAVE_FORMAT, nullptr, 0), TOVA_E_WOULDBLOCK);
    EXPECT_FALSE(read.fEnded);
    TBrowserPageSaveInfo_Finalize(&read);
}

TEST_F(PageSaveTest, AStoredHeaderEndsAtANul)
{
    // The record says 3 header bytes, and the Bytes constructor is given that length because the
    // literal contains a NUL. All 3 must be passed over even though the text ends after \"H\", or
    // the content would not start at \"A\".
    const Bytes archive =
        Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 3, 1, -1, 0, 0, 0, 0, 0, 0, 0}) + "a:" + Bytes("H\0x", 3) + "A";
    TBrowserPageSaveInfo read;
    TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
    EXPECT_EQ(Read(&read, archive, 1 << 10), 0);
    ASSERT_EQ(read.fItems, 1);
    // The item's length is the text's, so writing it again makes a sound archive.
    EXPECT_EQ(read.fItemArray[0].fHeaderLength, 1);
    EXPECT_EQ(Text(read.fItemArray[0].fContent, 1), "A");
    TBrowserPageSaveInfo_Finalize(&read);

    const Bytes empty =
        Bytes("SK32PS00") + Word(1) + Words({1, 2, 0, 2, 1, -1, 0, 0, 0, 0, 0, 0, 0}) + "a:" + Bytes("\0x", 2) + "A";
    TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
    EXPECT_EQ(Read(&read, empty, 1 << 10), 0);
    // A header whose first byte is NUL counts as no header at all, so neither a handle nor a
    // length is left.
    EXPECT_FALSE(read.fItemArray[0].fHeader);
    EXPECT_EQ(read.fItemArray[0].fHeaderLength, 0);
    TBrowserPageSaveInfo_Finalize(&read);
}

TEST_F(PageSaveTest, ItemsAreMadeOncePerURL)
{
    TBrowserPageSaveInfo info;
    Start(&info, 6);
    // A data URL is accepted here because this content is the root; as a sub-resource it is passed
    // over, as the upper-case one below shows.
    TContent& root = Content("data:text/html,x", "x");
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &root, tova_true, tova_true, 0, 0), TOVA_E_OK);
    // Two frames showing one image: the second is passed over.
    TContent& image = Content("http://c/i.gif", "GIF");
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &image, tova_false, tova_false, 0x11, 0), TOVA_E_OK);
    // A result of 1 means passed over without an error. It covers a URL already held, a data URL,
    // an empty content and one not fully loaded.
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &image, tova_false, tova_false, 0x11, 0), 1);
    TContent& data = Content("DATA:image/gif,x", "x");
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &data, tova_false, tova_false, 0x11, 0), 1);
    TContent& empty = Content("http://c/none", "");
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &empty, tova_false, tova_false, 0, 0), 1);
    TContent& partial = Content("http://c/cut", "abc");
    // Only 2 of the 3 bytes have arrived, which makes the content incomplete.
    partial.fSpec->fCore->fCurrentLength = 2;
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &partial, tova_false, tova_false, 0, 0), 1);
    // A redirected sub-resource keeps the URL it was asked by; the final one is its alias.
    TContent& moved = Content("http://c/new.css", "p{}", nullptr, "http://c/old.css");
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &moved, tova_false, tova_false, 0x22, 0), TOVA_E_OK);
    TContent& again = Content("http://c/other.css", "p{}", nullptr, "http://c/old.css");
    // The final URL is new, but the URL asked for already names an item. For a sub-resource that
    // is the one compared.
    EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 6, &again, tova_false, tova_false, 0x22, 0), 1);
    ASSERT_EQ(info.fItems, 3);
    EXPECT_EQ(Text(info.fItemArray[2].fURL), "http://c/old.css");
    EXPECT_EQ(Text(TURLAliasTable_FindAlias(&info.fAliases, info.fItemArray[2].fURL, TOVA_ALIAS_URL_TYPE_REDIRECT)),
              "http://c/new.css");
    EXPECT_EQ(info.fItemArray[1].fItemFlags, 0x11u);
    TBrowserPageSaveInfo_Finalize(&info);
}

// A frame set of two frames whose pages show one image; the second frame also holds a script.
struct TwoFrames {
    // The depots in left and right are bound to depotClass, so the destructor tidies both before
    // it finalizes the class.
    TBrowserPane root{}, left{}, right{};
    TPageDepotClass depotClass{};
    TBrowserWindow window{};

    TwoFrames() { TPageDepotClass_Initialize(&depotClass, 128, 0, 0); }
    ~TwoFrames()
    {
        for (TBrowserPane* pane : {&left, &right}) {
            // The contents are the test's own: the depot lets go of them before it is tidied.
            TPageDepot* depot = &pane->fPageDepot;
            // Walks the inclusions below fInclusionRoot and writes each back without its content.
            // It must come before TPageDepot_Tidy, as the fixture releases those contents in
            // TearDown.
            for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
                 pix = TTree_Next(&depot->fTree, pix)) {
                TPageInclusion inclusion;
                TPageDepot_ReadInclusion(depot, pix, &inclusion);
                inclusion.fContent = nullptr;
                TPageDepot_WriteInclusion(depot, pix, &inclusion);
            }
            TPageDepot_Tidy(depot, tova_false);
        }
        TPageDepotClass_Finalize(&depotClass);
    }
    // Binding to the class and pane comes first, then the setup that can fail.
    void Start(TBrowserPane* pane) { TPageDepot_Bind(&pane->fPageDepot, &depotClass, pane); ASSERT_TRUE(TPageDepot_Setup(&pane->fPageDepot, tova_false)); }
    // An inclusion is made as an object and then bound to its real type. The second step is
    // needed, as it sets the depot's kind bits that the test checks afterwards.
    void Include(TBrowserPane* pane, int16_t type, uint32_t flag, TContent* content)
    {
        tova_pix pix = tova_pix_nil;
        ASSERT_EQ(TPageDepot_NewInclusion(&pane->fPageDepot, TOVA_PAGEINCL_TYPE_OBJECT, TContent_URL(content), content,
                                          flag, &pix),
                  TOVA_E_OK);
        ASSERT_TRUE(TPageDepot_BindInclusionType(&pane->fPageDepot, pix, type));
    }
};

// Saves a window of two frames and checks the order of the items, what the save flags leave out
// and the flags given to each item. The pages come first, from the root down, and then their
// inclusions.
TEST_F(PageSaveTest, WindowPagesMakeOneItemPerURL)
{
    TwoFrames f;
    TContent& top = Content("http://e/", "<frameset>");
    TContent& one = Content("http://e/1", "<img>");
    TContent& two = Content("http://e/2", "<img><script>");
    TContent& image = Content("http://e/i.gif", "GIF");
    TContent& script = Content("http://e/s.js", "x=1");
    TContent& hidden = Content("http://e/h.gif", "GIF");
    f.root.fContent = &top;
    f.left.fContent = &one;
    f.left.fParent = &f.root;
    f.left.fNext = &f.right;
    f.right.fContent = &two;
    f.right.fParent = &f.root;
    f.root.fFirstChild = &f.left;
    f.Start(&f.left);
    f.Start(&f.right);
    f.Include(&f.left, TOVA_PAGEINCL_TYPE_IMAGE, 0, &image);
    f.Include(&f.right, TOVA_PAGEINCL_TYPE_IMAGE, 0, &image);
    f.Include(&f.right, TOVA_PAGEINCL_TYPE_SCRIPT, 0, &script);
    f.Include(&f.right, TOVA_PAGEINCL_TYPE_IMAGE, TOVA_PAGEINCL_FLAG_NOT_SAVED, &hidden);
    // Binding the inclusions set the depots' kind bits.
    ASSERT_EQ(f.left.fPageDepot.fFlag & 0x1E00u, 0x200u);
    // The left frame shows 0x200 for its image, and the right adds 0x800 for its script.
    ASSERT_EQ(f.right.fPageDepot.fFlag & 0x1E00u, 0xA00u);
    f.window = PageSaveWindow(&f.root, tova_false, 0, 0x1);

    struct Case {
        const char* name;
        uint32_t save_flags;
        const char* urls;
    };
    // The shared image is listed once and the one marked TOVA_PAGEINCL_FLAG_NOT_SAVED is not
    // listed at all. The pages stay whatever the flags leave out.
    const Case cases[] = {
        {"everything", 0, "http://e/ http://e/1 http://e/2 http://e/i.gif http://e/s.js"},
        {"no images", 0x10000, "http://e/ http://e/1 http://e/2 http://e/s.js"},
        {"no scripts", 0x40000, "http://e/ http://e/1 http://e/2 http://e/i.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserPageSaveInfo info;
        TBrowserPageSaveInfo_InitializeWithProcs(&info, &fProcs);
        ASSERT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &f.window, &info, c.save_flags), TOVA_E_OK);
        std::string urls;
        for (int32_t i = 0; i < info.fItems; ++i)
            urls += (i ? " " : "") + Text(info.fItemArray[i].fURL);
        EXPECT_EQ(urls, c.urls);
        TBrowserPageSaveInfo_Finalize(&info);
    }

    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_InitializeWithProcs(&info, &fProcs);
    ASSERT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &f.window, &info, 0x20000), TOVA_E_OK);
    // Images hidden (settings B 0x1) and style sheets left out (0x20000): every item lacks 0x100 and 0x2000.
    const uint32_t common = 0x200 | 0x400 | 0x800 | 0x1000 | 0x4000 | 0x8000 | 0x10000;
    // The first frame has an image alone, 0x11. The second also has a script and gets 0x11 | 0x44,
    // while the image and script items carry just their own kind.
    EXPECT_EQ(info.fItemArray[1].fItemFlags, common | 0x11);
    EXPECT_EQ(info.fItemArray[2].fItemFlags, common | 0x11 | 0x44);
    EXPECT_EQ(info.fItemArray[0].fItemFlags, common | 0x10 | 0x40);  // the frames' kinds, without their low bits
    EXPECT_EQ(info.fItemArray[3].fItemFlags, common | 0x11);
    EXPECT_EQ(info.fItemArray[4].fItemFlags, common | 0x44);
    EXPECT_NE(info.fMadeAt.day, 0);
    TBrowserPageSaveInfo_Finalize(&info);

    // Each allocation failing in turn leaves an info without items.
    Tova2FailEachAllocation(
        [&] {
            // The info is set up and finalized within each run, also after a failure, so no run
            // starts with what another left.
            TBrowserPageSaveInfo_InitializeWithProcs(&info, &fProcs);
            const int32_t r = TBrowser_WindowMakePageSaveInfo(nullptr, &f.window, &info, 0);
            EXPECT_TRUE(r == TOVA_E_OK || (r == TOVA_E_NOMEM && info.fItems == 0 && !info.fItemArray));
            TBrowserPageSaveInfo_Finalize(&info);
            return r == TOVA_E_OK;
        },
        [] {});
}

TEST_F(PageSaveTest, WindowsWithoutAPage)
{
    TBrowserPane empty{};
    TBrowserWindow bare = PageSaveWindow(&empty, tova_false, 0, 0);
    TBrowserWindow viewer = PageSaveWindow(&empty, tova_true, 0, 0);
    TBrowserWindow none = PageSaveWindow(nullptr, tova_false, 0, 0);
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_InitializeWithProcs(&info, &fProcs);
    // No window and a viewer window give -1, while a window without a pane or without a content
    // gives TOVA_E_NOTFOUND.
    EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, nullptr, &info, 0), -1);
    EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &viewer, &info, 0), -1);
    EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &none, &info, 0), TOVA_E_NOTFOUND);
    EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(nullptr, &bare, &info, 0), TOVA_E_NOTFOUND);
    TBrowserPageSaveInfo_Finalize(&info);

    // The browser's make procedure replaces the default one.
    fProcs.fMake = [](TBrowserPageSaveInfo*, TBrowserWindow*, uint32_t flags) { return int32_t(flags); };
    TBrowser browser{};
    browser.fPageSaveProcs = &fProcs;
    EXPECT_EQ(TBrowser_InitializePageSaveInfo(&browser, &info)->fProcs, &fProcs);
    EXPECT_EQ(info.fCtx.fFormat, TOVA_PAGESAVE_FORMAT_UNKNOWN);
    EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(&browser, &bare, &info, 77), 77);
    TBrowser_FinalizePageSaveInfo(&browser, &info);
}

TEST_F(PageSaveTest, ReducedHeaders)
{
    // The fields stand in another order than the stored ones, with a lower-case name and extra
    // spaces, so the expected texts show that the reduced header is written anew and not cut from
    // this one.
    const char* header =
        "HTTP/1.1 200 OK\r\nServer: s\r\ncontent-type:  text/html  \r\nLast-Modified: Mon\r\nETag: \"x\"\r\n\r\n";
    struct Case {
        const char* name;
        const char* header;
        uint32_t flags;
        const char* stored;
    };
    // With no flags the status line is left out as well. The full set keeps it and places ETag
    // before Last-Modified. If none of the wanted fields is present, nothing is stored, not even
    // the status line.
    const Case cases[] = {
        {"Content-Type alone", header, 0, "Content-Type: text/html\r\n\r\n"},
        {"the full set", header, TOVA_PAGESAVE_FULL_REDUCED_HEADER,
         "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nETag: \"x\"\r\nLast-Modified: Mon\r\n\r\n"},
        {"the whole header", header, TOVA_PAGESAVE_WHOLE_HEADER, header},
        {"none of the fields", "HTTP/1.0 200 OK\r\nServer: s\r\n\r\n", TOVA_PAGESAVE_FULL_REDUCED_HEADER, "(nil)"},
        {"no header", nullptr, 0, "(nil)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserPageSaveInfo info;
        Start(&info, 1);
        TContent& page = Content("http://d/post", "answer", c.header);
        EXPECT_EQ(iTBrowserPageSaveInfo_AddContent(&info, 1, &page, tova_true, tova_true, 0, c.flags), TOVA_E_OK);
        const TPageSaveItem& item = info.fItemArray[0];
        // Here the length is the stored fHeaderLength, so it is checked together with the text.
        EXPECT_EQ(item.fHeader ? Text(item.fHeader, item.fHeaderLength) : "(nil)", c.stored);
        TBrowserPageSaveInfo_Finalize(&info);
    }
}

// fBase comes first so that the procedures can cast the pointer they are given back to a Checker.
// The flag is reached by pointer, as the test reads it after the info has deleted its checker.
struct Checker {
    TScanChecker fBase;
    int32_t fVerdict;
    int32_t fType;
    int32_t fCharSet;
    std::string fData;
    bool* fDeleted;
};

TEST_F(PageSaveTest, ScanCheckerVerdicts)
{
    static const TScanCheckerOps ops = {
        [](TScanChecker* c, int32_t type) { reinterpret_cast<Checker*>(c)->fType = type; },
        [](TScanChecker* c, int32_t set) { reinterpret_cast<Checker*>(c)->fCharSet = set; },
        [](TScanChecker* c, const void* bytes, int32_t length, tova_bool, void*) {
            reinterpret_cast<Checker*>(c)->fData.assign(static_cast<const char*>(bytes), size_t(length));
            return reinterpret_cast<Checker*>(c)->fVerdict;
        },
        [](TScanChecker* c) { *reinterpret_cast<Checker*>(c)->fDeleted = true; },
    };
    TBrowserPageSaveInfo made;
    MakePage(&made);
    const Bytes whole = Write(&made, 1 << 16);
    TBrowserPageSaveInfo_Finalize(&made);
    // Pairs of the checker's verdict and the result of the read. A positive verdict becomes
    // TOVA_PAGESAVE_E_FOUND, -11 becomes TOVA_PAGESAVE_E_CHECK, and -5 passes through unchanged.
    const int32_t verdicts[][2] = {{0, 0}, {3, TOVA_PAGESAVE_E_FOUND}, {-11, TOVA_PAGESAVE_E_CHECK}, {-5, -5}};
    for (const auto& v : verdicts) {
        SCOPED_TRACE(v[0]);
        bool deleted = false;
        Checker checker{{&ops}, v[0], -1, -1, "", &deleted};
        TBrowserPageSaveInfo read;
        TBrowserPageSaveInfo_Initialize(&read);
        read.fScanChecker = &checker.fBase;
        EXPECT_EQ(Read(&read, whole, 1 << 16), v[1]);
        EXPECT_EQ(checker.fType, 3);
        // The data is overwritten on each call. With verdict 0 the read goes on past the image and
        // this still holds the page, so the image was not given to the checker.
        EXPECT_EQ(checker.fData, "<html>page</html>");
        // Finalizing the info deletes its checker. The checker is a local, so its delete procedure
        // just sets the flag.
        TBrowserPageSaveInfo_Finalize(&read);
        EXPECT_TRUE(deleted);
    }
}

// Globals, because the item-done procedure is a plain function and carries no state of its own.
// gDoneCalls is both the count and the next free row, and must be reset before a run.
int32_t gDone[8][2];
int32_t gDoneCalls;
int32_t RecordDone(TBrowserPageSaveInfo* info, TPageSaveItem* item)
{
    // A missing item marks the end of the archive; -100 cannot be mistaken for an offset.
    gDone[gDoneCalls][0] = item ? info->fItemStart : -100;
    gDone[gDoneCalls][1] = item ? info->fItemEnd : -100;
    ++gDoneCalls;
    return 0;
}

TEST_F(PageSaveTest, ItemDoneProcedureSeesEachItemsOffsets)
{
    // The writer and the reader must report the same offsets, although one works in pieces of 100
    // and the other of 1.
    for (bool writing : {true, false}) {
        SCOPED_TRACE(writing);
        TBrowserPageSaveInfo made;
        MakePage(&made);
        made.fItemDone = writing ? RecordDone : nullptr;
        gDoneCalls = 0;
        const Bytes whole = Write(&made, 100);
        TBrowserPageSaveInfo_Finalize(&made);
        if (!writing) {
            TBrowserPageSaveInfo read;
            TBrowserPageSaveInfo_Initialize(&read);
            read.fItemDone = RecordDone;
            EXPECT_EQ(Read(&read, whole, 1), 0);
            TBrowserPageSaveInfo_Finalize(&read);
        }
        // Two items and the end. The first covers bytes 12 to 188 and the second 189 to 260, with
        // both offsets inclusive.
        ASSERT_EQ(gDoneCalls, 3);
        const int32_t first_end = 12 + 52 + 14 + 14 + 55 + 17 + 25 - 1;
        EXPECT_EQ(gDone[0][0], 12);
        EXPECT_EQ(gDone[0][1], first_end);
        EXPECT_EQ(gDone[1][0], first_end + 1);
        EXPECT_EQ(gDone[1][1], int32_t(whole.size()) - 1);
        EXPECT_EQ(gDone[2][0], -100);
    }
}

TEST_F(PageSaveTest, ItemDoneProcedureCanEndTheWork)
{
    struct Case {
        const char* name;
        TPageSaveItemDoneProc proc;
        int32_t result;
    };
    // A negative answer ends the work and becomes its result, whether it comes after an item or at
    // the end. A positive one is ignored.
    const Case cases[] = {
        {"at the end", [](TBrowserPageSaveInfo*, TPageSaveItem* item) { return item ? 0 : -7; }, -7},
        {"after an item", [](TBrowserPageSaveInfo*, TPageSaveItem* item) { return item ? -8 : 0; }, -8},
        {"not with a positive result", [](TBrowserPageSaveInfo*, TPageSaveItem*) { return 5; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrowserPageSaveInfo made;
        MakePage(&made);
        const Bytes whole = Write(&made, 1 << 16);
        TBrowserPageSaveInfo_Finalize(&made);

        MakePage(&made);
        made.fItemDone = c.proc;
        char buffer[1 << 10];
        int32_t n;
        // Written out because the fixture's Write expects to end with 0.
        while ((n = TBrowserPageSaveInfo_Serialize(&made, TOVA_PAGESAVE_FORMAT, buffer, 100)) > 0) {
        }
        EXPECT_EQ(n, c.result);
        TBrowserPageSaveInfo_Finalize(&made);

        TBrowserPageSaveInfo read;
        TBrowserPageSaveInfo_Initialize(&read);
        read.fItemDone = c.proc;
        EXPECT_EQ(Read(&read, whole, 1 << 16), c.result);
        EXPECT_TRUE(read.fEnded);
        TBrowserPageSaveInfo_Finalize(&read);
    }
}

TEST_F(PageSaveTest, NoMemoryEndsTheReadWithNothingLeft)
{
    TBrowserPageSaveInfo made;
    MakePage(&made);
    const Bytes whole = Write(&made, 1 << 16);
    TBrowserPageSaveInfo_Finalize(&made);
    // The old 12-byte header is cut off, since the count rises from 2 to 3. The added record
    // copies item 0, the one with header, alias and certificates, so copying those is also tried
    // without memory.
    const Bytes duplicated = Bytes("SK32PS00") + Word(3) + whole.substr(12) + Word(-1000) + Bytes(48, '\0');
    TBrowserPageSaveInfo read;
    Tova2FailEachAllocation(
        [&] {
            // Just the read runs under failing allocations, as the archive was built before.
            // Finalizing follows every attempt, so a read that stopped halfway is cleaned up too.
            TBrowserPageSaveInfo_InitializeWithProcs(&read, &fProcs);
            const int32_t r = Read(&read, duplicated, 1 << 16);
            TBrowserPageSaveInfo_Finalize(&read);
            return r == 0;
        },
        [] {});
}

TEST_F(PageSaveTest, DataIDChanges)
{
    TBrowserPageSaveInfo info;
    TBrowserPageSaveInfo_Initialize(&info);
    EXPECT_TRUE(TBrowserPageSaveInfo_SetDataID(&info, "id1", 3));
    EXPECT_EQ(Text(info.fDataID), "id1");
    // This procedure refuses every change. Setting the id already held still succeeds, since
    // nothing changes.
    info.fIDChange = [](TBrowserPageSaveInfo*, TFixedString, TFixedString) -> tova_bool { return tova_false; };
    EXPECT_FALSE(TBrowserPageSaveInfo_SetDataID(&info, "id2", 3));
    EXPECT_TRUE(TBrowserPageSaveInfo_SetDataID(&info, "id1", 3));
    EXPECT_EQ(Text(info.fDataID), "id1");
    info.fIDChange = nullptr;
    // A null id of length 0 removes the id, once the refusing procedure is gone.
    EXPECT_TRUE(TBrowserPageSaveInfo_SetDataID(&info, nullptr, 0));
    EXPECT_FALSE(info.fDataID);
    TBrowserPageSaveInfo_Finalize(&info);
}

}  // namespace
}  // namespace tova2
