// Saved pages read back into a window: which first items the window refuses.
#include <cstring>
#include <string>
#include <vector>

#include "served_page_support.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/depot/tova_page_save_multi.h"

namespace {

// Pages are saved into a TBrowserPageSaveInfo and read back into the same window, and the tests
// check what is refused and what survives the trip. Most tests show a page from a test server, let
// TBrowser_PaneMakePageSaveInfo fill the info from the pane, alter or inspect item 0, then hand
// the info to TBrowser_WindowReadPageSaveInfo. The new page appears only after several Run turns,
// so results are checked after those. One test builds the archive bytes by hand and deserializes
// them, and another turns a single item into a content record with no window involved.
class PageSaveReadTest : public ServedPageTest {};

// An archive whose page is a deck of cards is refused and the window keeps
// what it shows; the same archive with a markup page opens.
TEST_F(PageSaveReadTest, AnArchiveWhosePageIsADeckOfCardsIsRefused)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    // The order of the rows matters. A refused row expects saved page type 0, which holds only
    // while the served page is still shown. The markup row replaces it with a page of type 2, so
    // it has to come last.
    const struct {
        int32_t type;
        int32_t read;
    } cases[] = {{TOVA_MIMEID_WML, -1}, {TOVA_MIMEID_WMLC, -1}, {TOVA_MIMEID_TEXT_HTML, TOVA_E_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
        // An info made from a pane has its cursor set by hand to the item count before the window
        // reads it. The info deserialized from bytes in a later test goes to the window without
        // this step.
        info.fCtx.fCurItem = info.fItems;
        info.fItem[0].fType = c.type;
        // Taken anew in each round, so the check is on the change: a refusal adds 0 steps to the
        // history, an opened page adds 1.
        const int32_t length = fWindow->fHistory.fLength;
        EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), c.read);
        // Finalized before the turns below run, so the page being opened cannot depend on the
        // caller's info once the read has returned.
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
        // The turns are run after a refusal too. A page that started to open in spite of the -1
        // would then show up in the type and history checks.
        for (int i = 0; i < 20; ++i)
            Run();
        EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), c.read == TOVA_E_OK ? 2 : 0);
        EXPECT_EQ(fWindow->fHistory.fLength, length + (c.read == TOVA_E_OK ? 1 : 0));
    }
}

// An archive whose page item has no body shows nothing: the window keeps its page.
TEST_F(PageSaveReadTest, AnArchiveWhosePageHasNoBodyIsRefused)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    // Kept as a pointer and compared by identity at the end: loading the same address again into a
    // new content would not count as keeping the page.
    TContent* shown = fRoot->fPageContent;
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
    info.fCtx.fCurItem = info.fItems;
    info.fItem[0].fContent = tova_vhandle_nil;  // borrowed: the page keeps its own
    EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), -1);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    for (int i = 0; i < 20; ++i)
        Run();
    EXPECT_EQ(fRoot->fPageContent, shown);
    EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 0);
}

// An archive names each item's first address itself: one that names the
// item's own address, alone or after another, is no other address, and the
// page opens once under its own.
TEST_F(PageSaveReadTest, AnItemThatNamesItsOwnAddressAsItsFirstOpensOnce)
{
    // Appends a 32-bit value lowest byte first. The cast to unsigned makes the shifts well defined
    // for negative values: 14 becomes 0E 00 00 00 and -1 becomes FF FF FF FF.
    auto word = [](std::string& to, int32_t value) {
        for (int i = 0; i < 4; ++i)
            to.push_back(char(uint32_t(value) >> (8 * i)));
    };
    const std::string url = "http://h/saved", body = "<html><body>saved</body></html>";
    // The first row makes an archive of one item, the second an archive of two items that share
    // URL and body and differ only in the alias. With a URL and alias of 14 bytes each and a body
    // of 31, an item takes 52 + 59 = 111 bytes, so the archives are 123 and 234 bytes long.
    const struct {
        const char* name;
        std::vector<std::string> aliases;  // an item each, its URL the same
    } rows[] = {
        {"its own address", {url}},
        {"another, then its own", {"http://h/asked", url}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Layout: an eight-character tag, one word with the item count, then the items. An item is
        // 13 words followed by URL, alias and body with nothing between them, so the lengths in
        // its words are all that separates the three. Changing a string without its length word
        // would shift everything after it.
        std::string archive = "SK32PS00";
        word(archive, int32_t(row.aliases.size()));
        for (const std::string& alias : row.aliases) {
            for (const int32_t w : {int32_t(TOVA_MIMEID_TEXT_HTML), int32_t(url.size()), int32_t(alias.size()), 0,
                                    int32_t(body.size()), -1, 0, 1, 0, 0, 0, 0, 0})
                word(archive, w);
            archive += url + alias + body;
        }
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        // The result is the number of bytes consumed. The archive is handed over whole, so one
        // call must take all of it.
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, archive.data(), int32_t(archive.size())),
                  int32_t(archive.size()));
        // A call with no bytes marks the end of the input, and 0 is the answer for a finished
        // archive. It comes before the window reads the info.
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&info, kPageSave_Part, nullptr, 0), 0);
        EXPECT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
        for (int i = 0; i < 20; ++i)
            Run();
        ASSERT_NE(fRoot->fPageContent, nullptr);
        EXPECT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2);
        TURLStringText shown(TContent_URL(fRoot->fPageContent));
        EXPECT_EQ(std::string(shown.Text(), size_t(shown.Length())), url);
    }
}

// With the certificates flag a page keeps its server's chain in the
// archive, and the page read back from it has that chain again.
TEST_F(PageSaveReadTest, APageSavedWithItsCertificatesComesBackWithThem)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    TCertList* chain = CertList_New(1);
    ASSERT_NE(chain, nullptr);
    // An empty chain is none: the page is saved without one.
    TContentCoreSpec_SetCertList(TContent_Spec(fRoot->fPageContent)->fCoreSpec, chain);
    {
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        EXPECT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0x200000), 0);
        EXPECT_EQ(info.fItem[0].fCerts, tova_handle_nil);
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    }
    const uint8_t der[] = {0x30, 0x03, 0x02, 0x01, 0x07};
    // The certificate is added after the list was given to the content, and the flagged save below
    // still finds it: the content holds this very list, not a copy. The 0x5 passed here is the
    // verification result expected from the page read back.
    ASSERT_EQ(TCertList_AddDER(chain, der, int32_t(sizeof der), 0x5u), TOVA_E_OK);
    // The round without the flag only inspects the info, and shows that a filled chain is left out
    // unless asked for. The flagged round replaces the page in the window, so it runs second,
    // while the first still sees the content that was given the chain.
    for (const uint32_t flags : {0u, 0x200000u}) {
        SCOPED_TRACE(flags);
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, int32_t(flags)), 0);
        EXPECT_EQ(info.fItem[0].fCertLength, flags ? TCertList_SerializedSize(chain) : 0);
        EXPECT_EQ(info.fItem[0].fCerts != tova_handle_nil, flags != 0);
        if (flags) {
            info.fCtx.fCurItem = info.fItems;
            ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
            for (int i = 0; i < 20; ++i)
                Run();
            ASSERT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2) << "the page read back is shown";
            const TCertList* back = TContent_CertList(fRoot->fPageContent);
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(TCertList_Length(back), 1);
            EXPECT_EQ(TCertList_VerificationResult(back, 0), 0x5u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(back->fCerts[0]->fDer),
                                  size_t(back->fCerts[0]->fDerLength)),
                      std::string(reinterpret_cast<const char*>(der), sizeof der));
        }
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    }
}

// An item keeps when its response came, its cache flags and its expiry;
// the page read back has them again.
TEST_F(PageSaveReadTest, APageReadBackKeepsItsTimeCacheFlagsAndExpiry)
{
    TovaTestPageServer server({{"/p", "<html><body>p</body></html>"}, {"/q", "<html><body>q</body></html>"}});
    ASSERT_TRUE(Show(server, "/p"));
    TContentCoreSpec* live = TContent_Spec(fRoot->fPageContent)->fCoreSpec;
    // A content that never said when it came is saved as of now.
    const TTime never{0, 0};
    TContentCoreSpec_SetTime(live, &never);
    {
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
        // Only a lower bound can be checked, as the time filled in is the moment of saving. A day
        // of 0 would mean the unset time had been copied as it was.
        EXPECT_GT(info.fItem[0].fTime.day, 0);
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    }
    // The two times differ in both day and millisecond, so an item that mixed up arrival and
    // expiry would fail the checks.
    const TTime sent{20000, 1234}, fresh{20001, 99};
    TContentCoreSpec_SetTime(live, &sent);
    // Both flags are set so that the exact comparison on the item proves a filter: the first must
    // come through and the second must not.
    TContentCoreSpec_SetFlag(live, TOVA_CORESPEC_FLAG_NOCACHE | TOVA_CORESPEC_FLAG_PERSIST_PENDING, tova_true);
    TContentCoreSpec_SetExpires(live, TOVA_CONTENT_EXPIRE_TIME, &fresh);
    TBrowserPageSaveInfo info;
    TBrowser_InitializePageSaveInfo(&fBrowser, &info);
    ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, 0), 0);
    EXPECT_EQ(info.fItem[0].fTime.day, sent.day);
    EXPECT_EQ(info.fItem[0].fTime.msec, sent.msec);
    EXPECT_EQ(info.fItem[0].fContentFlags, uint32_t(TOVA_CORESPEC_FLAG_NOCACHE)) << "a pending write is no item's";
    EXPECT_EQ(info.fItem[0].fExpiryKind, TOVA_CONTENT_EXPIRE_TIME);
    info.fCtx.fCurItem = info.fItems;
    ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
    TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
    for (int i = 0; i < 20; ++i)
        Run();
    ASSERT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2) << "the page read back is shown";
    // Fetched again from the pane, because the earlier pointer belongs to the content that was
    // shown before the read.
    const TContentCoreSpec* back = TContent_Spec(fRoot->fPageContent)->fCoreSpec;
    EXPECT_EQ(back->fTime.day, sent.day);
    EXPECT_EQ(back->fTime.msec, sent.msec);
    // Tested as a single bit, unlike the exact match on the item, so other flags on the opened
    // content do not matter.
    EXPECT_NE(back->fFlag & TOVA_CORESPEC_FLAG_NOCACHE, 0u);
    EXPECT_EQ(back->fExpiresType, TOVA_CONTENT_EXPIRE_TIME);
    EXPECT_EQ(back->fExpires.day, fresh.day);
}

// An item keeps its response's head as the flags chose it, and the name of
// the set it names; the page read back has that head again, its status
// line read as its status, and the set the server gave.
TEST_F(PageSaveReadTest, APageReadBackHasItsResponseHeadAndSetAgain)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{{"/p", "<html><body>caf\xe9</body></html>"}});
    auto headOf = [](const std::string& set) {
        return "HTTP/1.1 203 Kept\r\nContent-Type: text/html; charset=" + set + "\r\nETag: \"e1\"\r\nX-Other: dropped\r\n\r\n";
    };
    // The same kind of head is saved three ways. Flags 0 keep just the Content-Type line, and with
    // no status line the status reads back as -1. 0x400000 also keeps the status line and ETag but
    // drops X-Other, and 0x100000 keeps the head whole; both give 203. The closing blank line
    // stays in all three.
    const struct {
        uint32_t flags;
        std::string set;
        std::string kept;
        int32_t status;
    } rows[] = {
        {0, "iso-8859-1", "Content-Type: text/html; charset=iso-8859-1\r\n\r\n", -1},
        {0x400000, "iso-8859-1",
         "HTTP/1.1 203 Kept\r\nContent-Type: text/html; charset=iso-8859-1\r\nETag: \"e1\"\r\n\r\n", 203},
        {0x100000, "us-ascii", headOf("us-ascii"), 203},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.flags);
        const std::string head = headOf(row.set);
        // Shown again in each round, since the round before left its read-back page in the window.
        ASSERT_TRUE(Show(server, "/p"));
        TContentCoreSpec* live = TContent_Spec(fRoot->fPageContent)->fCoreSpec;
        // The record owns its header handle, so the old one is freed before the new head takes its
        // place. The character set is asked for only after the swap, so that it is the one this
        // row's head names.
        tova_std_vhandle_free(live->fHeader);
        live->fHeader = String_NewSS(head.data(), int32_t(head.size()));
        const int32_t set = TContent_HeaderCharSet(fRoot->fPageContent);
        ASSERT_GE(set, 0);
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        ASSERT_EQ(TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, int32_t(row.flags)), 0);
        ASSERT_NE(info.fItem[0].fCharsetName, nullptr);
        EXPECT_STREQ(info.fItem[0].fCharsetName, TCharSetInfo_Name(CharSetInfo_IDToInfo(set)));
        info.fCtx.fCurItem = info.fItems;
        ASSERT_EQ(TBrowser_WindowReadPageSaveInfo(&fBrowser, fWindow, &info), TOVA_E_OK);
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
        for (int i = 0; i < 20; ++i)
            Run();
        ASSERT_EQ(TBrowser_WindowSavedPageType(&fBrowser, fWindow), 2);
        const TContentSpec* back = TContent_Spec(fRoot->fPageContent);
        ASSERT_NE(back->fCoreSpec->fHeader, tova_vhandle_nil);
        TovaLocked<const char, TString> text(back->fCoreSpec->fHeader);
        EXPECT_EQ(std::string(text.get(), size_t(TString_Length(back->fCoreSpec->fHeader))), row.kept);
        EXPECT_EQ(back->fStatusCode, row.status);
        EXPECT_EQ(TContent_HeaderCharSet(fRoot->fPageContent), set);
    }
}

// An item read from a file gives its data to the content record it
// becomes; an item of a page still shown lends it, and the record gets a
// copy.
TEST_F(PageSaveReadTest, AnItemBecomesACompleteContentRecordThatTakesOrCopiesItsData)
{
    const std::string body = "<p>saved</p>";
    // The take column decides who owns the data afterwards. When it is true the item's content and
    // header handles must end up nil; when false the item keeps both and the record has its own
    // copy.
    const struct {
        const char* name;
        bool take;
        const char* head;
        int32_t status;
    } rows[] = {
        {"read from a file", true, "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n", 200},
        {"lent by a page", false, "HTTP/1.1 404 Gone\r\n\r\n", 404},
        {"without a status line", true, "Content-Type: text/html\r\n\r\n", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowserPageSaveItem item{};
        item.fType = TOVA_MIMEID_TEXT_HTML;
        item.fURL = FixedString_NewCS("http://h/saved");
        item.fContentLength = int32_t(body.size());
        item.fEntityLength = -1;
        // All twelve low bits are set on purpose. The check further down allows only those in
        // 0x216 to survive, so any bit of 0xDE9 found in the record fails it. It does not require
        // the allowed bits to be present.
        item.fContentFlags = 0xFFFu;
        item.fExpiryKind = 0;
        // Exactly the 12 bytes of the body, with no terminator, so the text is compared by length
        // later on.
        item.fContent = tova_std_vhandle_alloc(item.fContentLength);
        {
            TovaLocked<char, tova_vhandle> bytes(item.fContent);
            std::memcpy(bytes.get(), body.data(), body.size());
        }
        item.fHeader = String_NewCS(row.head);
        item.fHeaderAllocated = tova_true;
        // A value the call is not expected to give, so TOVA_E_OK afterwards proves that the call
        // wrote the result.
        int32_t err = -99;
        TContentSpec* spec =
            TBrowserPageSaveItem_MakeContentSpec(&fBrowser.fContentClass, &item, row.take ? tova_true : tova_false, &err);
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(err, TOVA_E_OK);
        EXPECT_EQ(spec->fCacheType, 7);
        EXPECT_EQ(spec->fFlag & 0x9u, 0x9u) << "complete";
        EXPECT_EQ(spec->fStatusCode, row.status);
        const TContentCoreSpec* core = spec->fCoreSpec;
        EXPECT_EQ(core->fContentType, TOVA_MIMEID_TEXT_HTML);
        EXPECT_EQ(core->fCurrentLength, int32_t(body.size()));
        EXPECT_EQ(core->fContentLength, int32_t(body.size()));
        EXPECT_EQ(core->fFlag & ~0x216u & 0xFFFu, 0u) << "only the kept cache flags";
        EXPECT_EQ(core->fExpiresType, TOVA_CONTENT_EXPIRE_MUST_REVALIDATE) << "no time of its own: asked again";
        EXPECT_TRUE(TFixedString_IsEqualSS(TContentSpec_URL(spec), "http://h/saved", 14));
        {
            TovaLocked<const char, tova_vhandle> bytes(core->fContent);
            EXPECT_EQ(std::string(bytes.get(), body.size()), body);
        }
        EXPECT_EQ(item.fContent == tova_vhandle_nil, row.take) << "taken over, or lent and copied";
        EXPECT_EQ(item.fHeader == tova_vhandle_nil, row.take);
        TContentSpec_Unref(spec, tova_false);
        // Freed only if the item still has it. A taken handle went with the record, and freeing it
        // here as well would release it twice. The URL is deleted in every row, because it stays
        // the item's even when the data is taken.
        if (item.fContent)
            tova_std_vhandle_free(item.fContent);
        if (item.fHeader)
            tova_std_vhandle_free(item.fHeader);
        (void)TFixedString_Delete(item.fURL);
    }
    // A lent item with an empty body makes an empty complete content record.
    TBrowserPageSaveItem empty{};
    empty.fType = TOVA_MIMEID_TEXT_HTML;
    empty.fURL = FixedString_NewCS("http://h/empty");
    // One byte is allocated although the length is 0, so the handle is not nil. That makes the
    // body empty but present, unlike the nil body that the window refuses in the test above.
    empty.fContent = tova_std_vhandle_alloc(1);
    empty.fContentLength = 0;
    int32_t err = -99;
    TContentSpec* spec = TBrowserPageSaveItem_MakeContentSpec(&fBrowser.fContentClass, &empty, tova_false, &err);
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(err, TOVA_E_OK);
    EXPECT_EQ(spec->fCoreSpec->fContentLength, 0);
    TContentSpec_Unref(spec, tova_false);
    tova_std_vhandle_free(empty.fContent);
    (void)TFixedString_Delete(empty.fURL);
}

}  // namespace
