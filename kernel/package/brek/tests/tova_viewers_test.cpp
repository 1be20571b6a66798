// The message-service and HTML-mail viewers on a started kernel: their
// items, the order a viewer window shows the texts in, their URL matching,
// the pictures the message viewer waits for and the stored request record.
#include "sk3atx_host_test.h"

#include "brek_test_content.h"

#include "brek_older_generation.h"
#include "package/brek/libbrek/brek_mail_agent.h"
#include "package/brek/libbrek/brek_mail_parser.h"
#include "package/brek/package/mail/tova_brek_mail.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_mailbox.h"
#include "package/brek/package/mail/tests/mail_gateway.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "package/brek/package/tova_nxmailviewer.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_viewer.h"
#include "tova/libwww/depot/tova_depot_event.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Drives the message viewer and the mail viewer on one browser window: tests hand them texts and
// parts, then read the resulting items back from the viewer content through the static helpers. A
// viewer shows its texts only once fItems.fWindow is set, and a reset clears that again. The
// fixtures derived from this one put real mails in front, composed in memory or fetched from a
// loopback gateway, and pass them on through a TClipaViewerSink. The request tests write a
// TViewerRequest in two passes, first counting and then storing, and read it back.
class ViewersTest : public BrowserTest {
protected:
    // A failed assertion here skips the test body, but TearDown still runs. That is why fWindow is
    // tested there and the viewers start out zeroed.
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        fBrowser = GetGlueBrowser();
        fWindow = CBrowserGlue_CreateViewerWindow(GetBrowserGlue(), &fCore);
        ASSERT_NE(fWindow, nullptr);
        ASSERT_EQ(TNuvoViewer_Initialize(&fNuvo, fBrowser), 1);
        ASSERT_EQ(TNxMailViewer_Initialize(&fMail, fBrowser), 1);
    }
    void TearDown() override
    {
        // The window's page reads the viewers' contents: it goes first.
        if (fWindow) {
            TBrowser_WindowDelete(fBrowser, fCore);
            // The browser's window is gone after the line above, so the glue window must not keep
            // a pointer to it when it is deleted itself.
            fWindow->fCoreWindow = nullptr;
            CGlueWindow_Delete(GetBrowserGlue(), fWindow);
        }
        TNuvoViewer_Finalize(&fNuvo);
        TNxMailViewer_Finalize(&fMail);
        BrowserTest::TearDown();
    }
    // The viewer content's text items in the order the window shows them, as
    // the kinds that were given.
    static std::vector<int32_t> Shown(TViewerItems* items)
    {
        // Goes from the position on the page to the item index, and from that back to the kind
        // whose fText entry holds the index. In these tests kind 0 is the head, 1 the foot and 2
        // the body, so a full mail reads {0, 2, 1}. A kind without a text has -1 and matches no
        // item.
        std::vector<int32_t> kinds;
        for (int32_t i = 0; i < TViewerContent_TextDataItems(items->fContent); ++i) {
            const int32_t index = TViewerContent_TextItemIndex(items->fContent, i);
            for (int32_t kind = 0; kind < kViewer_TextKinds; ++kind)
                if (items->fText[kind] == index)
                    kinds.push_back(kind);
        }
        return kinds;
    }
    static uint32_t Flags(TViewerItems* items, int32_t index)
    {
        // A pure read: no flags are passed and the operation is the get.
        return TViewerContent_SetGetClearFlag(items->fContent, index, 0, TOVA_VIEWERFLAG_GET);
    }
    static int32_t Length(TViewerItems* items, int32_t index)
    {
        // Stays -1 if the item can't be locked, which keeps a missing item apart from an empty one
        // of length 0.
        int32_t length = -1;
        // The same call locks with tova_true and unlocks with tova_false. The unlock is made only
        // after a successful lock, so the two stay paired.
        if (TViewerContent_LockUnlockDataByIndex(items->fContent, index, &length, nullptr, nullptr, tova_true))
            (void)TViewerContent_LockUnlockDataByIndex(items->fContent, index, nullptr, nullptr, nullptr, tova_false);
        return length;
    }
    static int32_t Find(TViewerItems* items, const std::string& url)
    {
        // A negative index means that no item matches the URL.
        return TViewerContent_GetIndex(items->fContent, url.data(), int32_t(url.size()));
    }
    TBrowser* fBrowser = nullptr;
    // The browser's own window, filled in when the glue window is created. The viewers and the
    // request calls take this one.
    TBrowserWindow* fCore = nullptr;
    CGlueWindow* fWindow = nullptr;
    TNuvoViewer fNuvo{};
    TNxMailViewer fMail{};
};

TEST_F(ViewersTest, TextsShowHeadBodyFootAndTheMailBodyTakesTheMailTypes)
{
    fMail.fItems.fWindow = fCore;
    // The foot comes first on purpose: the order on the page has to follow from the kinds and not
    // from the order of the calls.
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 1, 10, "<p>foot", 7), 1);
    fMail.fItems.fWindow = fCore;
    ASSERT_TRUE(TNxMailViewer_Show(&fMail));
    EXPECT_EQ(Shown(&fMail.fItems), std::vector<int32_t>{1}) << "only the foot there is";

    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 2, 10, "<p>body", 7), 1);
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 0, 10, "<p>head", 7), 1);
    // A text given again replaces the kind's item.
    const int32_t foot = fMail.fItems.fText[1];
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 1, 10, "<p>foot 2", 9), 1);
    EXPECT_EQ(fMail.fItems.fText[1], foot);
    ASSERT_TRUE(TNxMailViewer_Show(&fMail));
    // Given as foot, body, head and foot again, shown as head, body, foot.
    EXPECT_EQ(Shown(&fMail.fItems), (std::vector<int32_t>{0, 2, 1}));
    // The body was given as type 10 and comes back as the mail's own HTML type, while the head
    // keeps its 10. The 0 and tova_false make this a read that changes nothing.
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fMail.fItems.fContent, fMail.fItems.fText[2], 0, tova_false),
              kBrekMIME_MailHTMLPart);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fMail.fItems.fContent, fMail.fItems.fText[0], 0, tova_false), 10)
        << "only the body is the mail's own";
    // Both texts of the mail viewer carry 0x10000000. The low bits, 1 for the head and 0x60 for
    // the body, are the same ones the message viewer gives with its options at 0.
    EXPECT_EQ(Flags(&fMail.fItems, fMail.fItems.fText[0]), 0x10000001u);
    EXPECT_EQ(Flags(&fMail.fItems, fMail.fItems.fText[2]), 0x10000060u);

    // A reset drops the texts, the items and the window together, so the window has to be set
    // again before the next show.
    TNxMailViewer_Reset(&fMail);
    EXPECT_EQ(fMail.fItems.fText[0], -1);
    EXPECT_EQ(fMail.fItems.fWindow, nullptr);
    EXPECT_EQ(TUserContent_ListLength(&fMail.fItems.fContent->fBase), 0);
    EXPECT_FALSE(TNxMailViewer_Show(&fMail)) << "no window after a reset";
}

// A link's text replaced takes the place of the old item with its type and
// flags; the link stays inside the new text. Refused, the record is as it was.
TEST_F(ViewersTest, AnUpdatedLinkKeepsItsItemWithItsPositionInTheNewText)
{
    // With this option a body's flags hold 0x80 besides 0x60. The 0xE0 read further down therefore
    // proves that the update carried the old item's flags over.
    TNuvoViewer_SetOptionA(&fNuvo, 1);
    ASSERT_EQ(TNuvoViewer_SetText(&fNuvo, 2, 12, "call 0312345678 now", 19), 1);
    const int32_t body = fNuvo.fItems.fText[2];
    // Position 16 is where "now" starts in the 19-byte text. The replacement has only 7 bytes, so
    // the position is cut back to 7.
    TNuvoLinkRecord link{&fNuvo, body, 16};
    ASSERT_EQ(TNuvoViewer_UpdateLink(&link, "call 03", 7), 1);
    EXPECT_EQ(link.fItem, body);
    EXPECT_EQ(link.fPosition, 7) << "cut to the new text";
    EXPECT_EQ(Length(&fNuvo.fItems, body), 7);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fNuvo.fItems.fContent, body, 0, tova_false), 12);
    EXPECT_EQ(Flags(&fNuvo.fItems, body), 0xE0u);
    // 2 lies within the 11 bytes of the next text, so nothing has to be cut this time.
    link.fPosition = 2;
    ASSERT_EQ(TNuvoViewer_UpdateLink(&link, "see 03-1234", 11), 1);
    EXPECT_EQ(link.fPosition, 2) << "a position inside the text stays";

    // Each row breaks one condition of the update and leaves the others in order, so a refusal can
    // be traced to that condition.
    const struct {
        const char* name;
        TNuvoLinkRecord link;
        const char* text;
        int32_t length;
    } refused[] = {
        {"no item", {&fNuvo, -1, 0}, "x", 1},
        {"an item beyond the content", {&fNuvo, 9, 0}, "x", 1},
        {"no text", {&fNuvo, body, 0}, nullptr, 1},
        {"a negative length", {&fNuvo, body, 0}, "x", -1},
        {"no viewer", {nullptr, body, 0}, "x", 1},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.name);
        // The update writes to the record it is given, so it gets a copy and the row stays as the
        // value to compare with.
        TNuvoLinkRecord kept = row.link;
        EXPECT_EQ(TNuvoViewer_UpdateLink(&kept, row.text, row.length), 0);
        EXPECT_EQ(kept.fItem, row.link.fItem);
    }
    // 11 is the length of "see 03-1234", the last text that was accepted.
    EXPECT_EQ(Length(&fNuvo.fItems, body), 11) << "a refused text leaves the item";
}

TEST_F(ViewersTest, APlainMailBodyLosesItsTrailingBlanks)
{
    // 0x81 0x40 is the ideographic space in Shift_JIS. The first row has 7 bytes of words and 9 of
    // blanks, so 7 of 16 remain. In "\x82\x41  " the two blanks go, but 0x41 is the second byte of
    // a character and must stay with its lead byte, which leaves 2.
    const struct {
        const char* name;
        std::string text;
        std::string kept;
    } rows[] = {
        {"blanks, controls and an ideographic space", "one two \t\r\n\x81\x40 \x81\x40", "one two"},
        {"an ideographic space inside stays",
         "a\x81\x40"
         "b",
         "a\x81\x40"
         "b"},
        {"a double-byte character whose trail byte is a letter", "\x82\x41  ", "\x82\x41"},
        {"only blanks", " \x81\x40\t", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(TNxMailViewer_SetText(&fMail, 2, 12, row.text.data(), int32_t(row.text.size())), 1);
        EXPECT_EQ(Length(&fMail.fItems, fMail.fItems.fText[2]), int32_t(row.kept.size()));
        // The helper must give the same length as the item stored by SetText, down to 0 for a body
        // of blanks only.
        EXPECT_EQ(TNxMailViewer_TrimmedLength(row.text.data(), int32_t(row.text.size())), int32_t(row.kept.size()));
    }
    // An HTML body is shown as it came.
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 2, 10, "x  ", 3), 1);
    EXPECT_EQ(Length(&fMail.fItems, fMail.fItems.fText[2]), 3);
}

TEST_F(ViewersTest, MessageTextAndDataFlagsFollowTheOptions)
{
    // Option A adds 0x80 to the body and leaves the head alone. Option B chooses the top bit: 1
    // sets 0x80000000 and 2 sets 0x40000000 on both texts, while 0 sets 0x20000000 on the head
    // only.
    const struct {
        int32_t optionA, optionB;
        uint32_t head, body;
    } rows[] = {
        {0, 0, 0x20000001u, 0x60u},
        {1, 1, 0x80000001u, 0x800000E0u},
        {0, 2, 0x40000001u, 0x40000060u},
    };
    for (const auto& row : rows) {
        // Options first, then both texts again: the flags read below then belong to this row and
        // not to the texts of the row before.
        TNuvoViewer_SetOptionA(&fNuvo, row.optionA);
        TNuvoViewer_SetOptionB(&fNuvo, row.optionB);
        ASSERT_EQ(TNuvoViewer_SetText(&fNuvo, 0, 10, "h", 1), 1);
        ASSERT_EQ(TNuvoViewer_SetText(&fNuvo, 2, 10, "b", 1), 1);
        EXPECT_EQ(Flags(&fNuvo.fItems, fNuvo.fItems.fText[0]), row.head) << row.optionB;
        EXPECT_EQ(Flags(&fNuvo.fItems, fNuvo.fItems.fText[2]), row.body) << row.optionB;
    }
    // Clears the texts of the rows, so that only the three data items below are in the content.
    TNuvoViewer_Reset(&fNuvo);
    const char data[] = "GIF89a";
    // The two numbers after the data are the bytes at hand and the full size. 6 of 6 is complete,
    // 3 of 6 is marked partial, and nil data with -1 is marked as having none. The last argument
    // makes an item the main one, and kind 0 adds the text flag to the second.
    const int32_t main = TNuvoViewer_AddData(&fNuvo, 2, "cid:a", 5, 14, data, 6, 6, tova_true);
    const int32_t partial = TNuvoViewer_AddData(&fNuvo, 0, "cid:b", 5, 14, data, 3, 6, tova_false);
    const int32_t missing = TNuvoViewer_AddData(&fNuvo, 2, "cid:c", 5, 14, nullptr, -1, 6, tova_false);
    ASSERT_GE(missing, 0);
    EXPECT_EQ(Flags(&fNuvo.fItems, main), kViewerItem_Main);
    EXPECT_EQ(Flags(&fNuvo.fItems, partial), kViewerItem_Text | kViewerItem_Partial);
    EXPECT_EQ(Flags(&fNuvo.fItems, missing), kViewerItem_NoData);
    // Three items were added but one is counted, so this number can't stand in for the length of
    // the content's list.
    EXPECT_EQ(TNuvoViewer_CountDataItems(&fNuvo), 1);
}

TEST_F(ViewersTest, LongContentIdsMatchOnTheirFirst260Characters)
{
    // Both ids are 300 characters long. They share the first 260, which are "cid:" and 256 times
    // x, and differ in the last 40, so they match only if the rest is ignored.
    const std::string id = "cid:" + std::string(296, 'x');
    const std::string other = id.substr(0, 260) + std::string(40, 'y');
    ASSERT_GE(TNuvoViewer_AddData(&fNuvo, 2, id.data(), int32_t(id.size()), 14, "G", 1, 1, tova_false), 0);
    EXPECT_GE(Find(&fNuvo.fItems, other), 0) << "a long cid: URL is cut at 260";
    // Short ids are compared to their end, where the one differing digit is enough to miss.
    ASSERT_GE(TNuvoViewer_AddData(&fNuvo, 2, "cid:short1", 10, 14, "G", 1, 1, tova_false), 0);
    EXPECT_LT(Find(&fNuvo.fItems, "cid:short2"), 0);
    // %31 is the digit 1, so the wanted URL equals the stored cid:short1 only after decoding.
    EXPECT_GE(Find(&fNuvo.fItems, "cid:short%31"), 0) << "the wanted URL decoded";
    // The mail viewer cuts every URL.
    const std::string page = "http://mail.test/" + std::string(283, 'p');
    // The stored URL has 17 + 283 = 300 characters. The one looked up below has 261 and differs
    // from it in the last, beyond the cut at 260.
    ASSERT_GE(TNxMailViewer_OpenPart(&fMail, 2, page.data(), int32_t(page.size()), 14, "G", 1, tova_false), 0);
    EXPECT_GE(Find(&fMail.fItems, page.substr(0, 260) + "q"), 0);
}

TEST_F(ViewersTest, AnimationsKeepTheirNumbersPerItem)
{
    // Type 14 is refused with -1, although the data and the numbers are the same kind of input as
    // in the next call.
    EXPECT_EQ(TNxMailViewer_AddAnimation(&fMail, "cid:m", 5, 14, "FWS", 3, 1, 2), -1) << "not an animation";
    const int32_t item = TNxMailViewer_AddAnimation(&fMail, "cid:m", 5, kNxMail_AnimationType, "FWS", 3, 10, -4);
    ASSERT_GE(item, 0);
    // The same URL leads to the same item, whose pair 10 and -4 is replaced by 7 and 8. The count
    // staying at 1 shows that no second record is left for that item.
    EXPECT_EQ(TNxMailViewer_AddAnimation(&fMail, "cid:m", 5, kNxMail_AnimationType, "FWS", 3, 7, 8), item);
    ASSERT_EQ(fMail.fAnimationCount, 1) << "the item's older numbers went";
    const TNxMailAnimation* kept = TNxMailViewer_Animation(&fMail, item);
    ASSERT_NE(kept, nullptr);
    // The numbers are kept as text, ready to be compared as strings.
    EXPECT_STREQ(kept->fTexts[0], "7");
    EXPECT_STREQ(kept->fTexts[1], "8");
    // Without data the item is still made, so a reference can find it, but no numbers are recorded
    // for it.
    const int32_t empty = TNxMailViewer_AddAnimation(&fMail, "cid:n", 5, kNxMail_AnimationType, nullptr, -1, 1, 1);
    ASSERT_GE(empty, 0);
    EXPECT_EQ(TNxMailViewer_Animation(&fMail, empty), nullptr) << "no data, no numbers";
    TNxMailViewer_Reset(&fMail);
    EXPECT_EQ(fMail.fAnimationCount, 0);
}

// The older handsets' mail box hands an animation part to the viewer as
// any other part: an item without the sizes it is shown at.
TEST_F(ViewersTest, AMailsAnimationPartByGeneration)
{
    // A kernel record that differs from the running one in how mail parts are handed on.
    const TKernelGeneration older = OlderWith(&TKernelGeneration::fMailPartsAsData);
    const TKernelGeneration own = Kernel_Generation();
    const struct {
        const TKernelGeneration* record;
        int32_t animations;
    } rows[] = {{&own, 1}, {&older, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record->fVersionId);
        // Lives until the end of the loop body, so making the sink and calling it both happen
        // under this row's generation.
        TKernelGenerationStandIn standIn(*row.record);
        TNxMailViewer_Reset(&fMail);
        const TClipaViewerSink sink = HTMLMailBox_ViewerSink(&fMail);
        // Both generations get the same part with the sizes 10 and 20. Either way it becomes an
        // item that can be found; only the record with the sizes depends on the generation.
        const int32_t item = sink.fData(sink.fTarget, 2, "cid:m", 5, kNxMail_AnimationType, "FWS", 3, 10, 20);
        ASSERT_GE(item, 0);
        EXPECT_GE(Find(&fMail.fItems, "cid:m"), 0);
        EXPECT_EQ(fMail.fAnimationCount, row.animations);
        EXPECT_EQ(TNxMailViewer_Animation(&fMail, item) != nullptr, row.animations == 1);
    }
}

TEST_F(ViewersTest, TheMessageViewerWaitsForItsPicturesWithinTheBudget)
{
    // The largest value is the poll's answer when it has no time to name for the next call.
    constexpr uint32_t kForever = std::numeric_limits<uint32_t>::max();
    EXPECT_EQ(TNuvoViewer_Poll(&fNuvo), kForever) << "nothing loading";
    fNuvo.fItems.fWindow = fCore;
    // An item without data for a picture of 100 bytes; the pending contents below are tied to it.
    const int32_t item = TNuvoViewer_AddData(&fNuvo, 2, "cid:p", 5, 14, nullptr, -1, 100, tova_false);
    ASSERT_GE(item, 0);

    TNuvoViewer_StartLoading(&fNuvo, -1);
    // 40 bytes have been written but the content is still open, so the picture counts as arriving
    // until TContent_EndWrite.
    ASSERT_TRUE(TNuvoViewer_AddPending(&fNuvo, item, WrittenContent(fBrowser, "http://pic.test/p.gif", 14, 40, false)));
    // The queue may already hold commands, so the checks below count from this number.
    const int32_t queued = TBrowser_CommandNum(fBrowser);
    EXPECT_EQ(TNuvoViewer_Poll(&fNuvo), kForever);
    EXPECT_EQ(fNuvo.fMode, TOVA_NUVO_MODE_LOADING) << "a picture still arrives";
    EXPECT_EQ(TBrowser_CommandNum(fBrowser), queued);

    // Over the budget: the host hears of it and the viewer keeps waiting.
    fNuvo.fBudget = 30;
    (void)TNuvoViewer_Poll(&fNuvo);
    // 40 bytes exceed the budget of 30. That alone doesn't end the loading, so raising the budget
    // afterwards can still let the picture through.
    EXPECT_EQ(fNuvo.fMode, TOVA_NUVO_MODE_LOADING);
    EXPECT_EQ(TBrowser_CommandNum(fBrowser), queued + 1) << "the error notice";

    // Within it and done: the picture is accounted and the host told.
    fNuvo.fBudget = 100;
    // Closing the content is what lets the next poll finish: the picture is complete and its 40
    // bytes fit into 100.
    TContent_EndWrite(fNuvo.fPending[0].fContent);
    (void)TNuvoViewer_Poll(&fNuvo);
    EXPECT_EQ(fNuvo.fMode, TOVA_NUVO_MODE_NORMAL);
    EXPECT_EQ(fNuvo.fPendingCount, 0);
    // 100 - 40 = 60: a finished picture is taken off the budget, so what remains is for later
    // ones.
    EXPECT_EQ(fNuvo.fBudget, 60);
    // Two commands since the start: the notice about the budget and now the one that says the
    // viewer is done.
    EXPECT_EQ(TBrowser_CommandNum(fBrowser), queued + 2) << "the viewer's done command";

    // Showing while loading gives the pictures up.
    TNuvoViewer_StartLoading(&fNuvo, -1);
    // Left open as well. No end of writing and no poll follows, so it is the show itself that has
    // to end the loading.
    ASSERT_TRUE(TNuvoViewer_AddPending(&fNuvo, item, WrittenContent(fBrowser, "http://pic.test/q.gif", 14, 5, false)));
    ASSERT_EQ(TNuvoViewer_SetText(&fNuvo, 0, 10, "<p>m", 4), 1);
    EXPECT_TRUE(TNuvoViewer_Show(&fNuvo));
    EXPECT_EQ(fNuvo.fMode, TOVA_NUVO_MODE_NORMAL);
    EXPECT_EQ(fNuvo.fPendingCount, 0);
}

TEST_F(ViewersTest, AnItemsFileNameIsTheDispositionsAndNoneWithoutIt)
{
    // A name counts quoted or bare, and whether the disposition is attachment or inline. A
    // disposition without a file name gives the same answer as having no disposition or no headers
    // at all.
    struct Row {
        const char* fHeader;  // nil: the answer has no headers
        int32_t fResult;
        const char* fName;
    } rows[] = {
        {"Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"guide.pdf\"\r\n", 0,
         "guide.pdf"},
        {"Content-Disposition: inline; filename=map.gif\r\n", 0, "map.gif"},
        {"Content-Disposition: attachment\r\n", TOVA_E_NOTFOUND, nullptr},  // no file name
        {"Content-Type: application/pdf\r\n", TOVA_E_NOTFOUND, nullptr},
        {nullptr, TOVA_E_NOTFOUND, nullptr},
    };
    ASSERT_NE(fNuvo.fItems.fContent, nullptr);
    int32_t n = 0;
    for (const Row& row : rows) {
        // The URL names a file too: only the answer's own name counts.
        const std::string url = "http://dl.test/from-url" + std::to_string(n++) + ".pdf";
        // A different URL for each row, so the rows don't share a content in the browser.
        TContent* content = WrittenContent(fBrowser, url.c_str(), 44, 8, true);
        ASSERT_NE(content, nullptr);
        TContentSpec* spec = TContent_ContentSpec(content);
        // The row without headers leaves the field as it was made, which is a different case from
        // headers that lack the disposition.
        if (row.fHeader) spec->fCoreSpec->fHeader = String_NewCS(row.fHeader);
        // The length before adding is also the index the new item gets, and the name is asked for
        // by that index.
        const int32_t before = TUserContent_ListLength(&fNuvo.fItems.fContent->fBase);
        ASSERT_GE(TViewerContent_AddContent(fNuvo.fItems.fContent, content), 0);
        // Drops the test's hold on the content. The item is read after this, so the viewer content
        // has to keep its own.
        TContent_Delete(content);
        // Starts as nil so that a call that finds nothing and leaves it untouched shows as "-"
        // below.
        TString name = tova_vhandle_nil;
        EXPECT_EQ(TNuvoViewer_GetFileName(&fNuvo, before, &name), row.fResult) << (row.fHeader ? row.fHeader : "-");
        EXPECT_EQ(name ? std::string(static_cast<const char*>(tova_std_vhandle_lock(name))) : std::string("-"),
                  row.fName ? row.fName : "-");
        if (name) {
            // The comparison above locked the handle to read the name; it is unlocked before it is
            // freed, and a nil handle is passed over.
            tova_std_vhandle_unlock(name);
            tova_std_vhandle_free(name);
        }
    }
    TString name = tova_vhandle_nil;
    // Far beyond the list and below zero: both indexes are answered as not found, and the name
    // stays nil.
    EXPECT_EQ(TNuvoViewer_GetFileName(&fNuvo, 999, &name), TOVA_E_NOTFOUND);
    EXPECT_EQ(TNuvoViewer_GetFileName(&fNuvo, -1, &name), TOVA_E_NOTFOUND);
    EXPECT_EQ(name, tova_vhandle_nil);
}

// The older handsets' record holds a body's bytes only: read back, the
// body is sent as plain text, where the master's goes as a form's fields.
TEST_F(ViewersTest, AStoredRequestsBodyComesBackByGeneration)
{
    // A kernel record whose parameter blocks differ from the running kernel's, which is what
    // decides how the body is stored.
    const TKernelGeneration older = OlderWith(&TKernelGeneration::fParamBlocksUnpadded);
    const TKernelGeneration own = Kernel_Generation();
    const struct {
        const TKernelGeneration* record;
        int32_t encoding;
    } rows[] = {{&own, TOVA_CONTENT_POST_URLENCODED}, {&older, TOVA_CONTENT_POST_PLAINTEXT}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.record->fVersionId);
        TKernelGenerationStandIn standIn(*row.record);
        TViewerRequest request;
        TViewerRequest_Initialize(&request);
        // On-demand data is a list of fields that is encoded when it is needed. The record stores
        // the encoded bytes, so after reading it back the type is the actual one.
        request.fPost = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
        ASSERT_EQ(TPostData_AppendData(request.fPost, "k", 1, "a b", 3), TOVA_E_OK);
        TBrekParamWriter counter;
        // With no buffer and size 0 the writer only adds up fLength. That gives the exact size for
        // the second pass, which must write the same request under the same generation.
        TBrekParamWriter_Begin(&counter, nullptr, 0);
        ASSERT_EQ(TViewerRequest_Write(&request, &counter), 0);
        std::vector<uint8_t> stored(size_t(counter.fLength));
        TBrekParamWriter writer;
        TBrekParamWriter_Begin(&writer, stored.data(), int32_t(stored.size()));
        ASSERT_EQ(TViewerRequest_Write(&request, &writer), 0);
        TViewerRequest read;
        int32_t at = 0;
        ASSERT_EQ(TViewerRequest_Read(&read, stored.data(), int32_t(stored.size()), &at), 0);
        ASSERT_NE(read.fPost, nullptr);
        EXPECT_EQ(TPostData_Type(read.fPost), TOVA_POSTDATA_TYPE_ACTUAL);
        // The one thing that differs between the two rows: the bytes are equal, but the older
        // record has no place for the encoding and it falls back to plain text.
        EXPECT_EQ(TPostData_Encoding(read.fPost), row.encoding);
        tova_vhandle body = tova_vhandle_nil;
        int32_t length = 0;
        ASSERT_EQ(TPostData_MakeData(read.fPost, &body, &length), TOVA_E_OK);
        // The blank in "a b" is encoded as a plus sign, which makes 5 bytes. The length is passed
        // on rather than looking for a terminating zero in the data.
        EXPECT_EQ(std::string(static_cast<const char*>(tova_std_vhandle_lock(body)), size_t(length)), "k=a+b");
        tova_std_vhandle_unlock(body);
        tova_std_vhandle_free(body);
        // Two separate records, each with its own post data, so each is deleted.
        TViewerRequest_Delete(&read);
        TViewerRequest_Delete(&request);
    }
}

TEST_F(ViewersTest, ARequestRecordIsStoredAndReadBack)
{
    TViewerRequest request;
    TViewerRequest_Initialize(&request);
    request.fURL = FixedString_NewSS("http://site.test/a", 18);
    request.fWindow = 3;
    request.fMethod = 3;
    request.fPost = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_EQ(TPostData_SetActualData(request.fPost, "k=v", 3), TOVA_E_OK);
    const char* first = "first";
    const char* third = "third";
    // Five letters and the terminating zero. The memory comes from the kernel's allocator because
    // the record is handed to TViewerRequest_Delete in the end. Text 1 is left empty on purpose,
    // to see a gap survive the round trip.
    request.fTexts[0] = static_cast<char*>(tova_std_memory_alloc(6));
    std::memcpy(request.fTexts[0], first, 6);
    request.fTexts[2] = static_cast<char*>(tova_std_memory_alloc(6));
    std::memcpy(request.fTexts[2], third, 6);
    // Counts groups of three strings: a count of 1 goes with the three pointers allocated below,
    // "a", "b" and "c".
    request.fListCount = 1;
    request.fList = static_cast<char**>(tova_std_memory_zeroalloc(int32_t(3 * sizeof(char*))));
    for (int32_t i = 0; i < 3; ++i) {
        request.fList[i] = static_cast<char*>(tova_std_memory_alloc(2));
        request.fList[i][0] = char('a' + i);
        request.fList[i][1] = 0;
    }
    TBrekParamWriter counter;
    // The counting pass without a buffer; its length sizes the vector for the real one.
    TBrekParamWriter_Begin(&counter, nullptr, 0);
    ASSERT_EQ(TViewerRequest_Write(&request, &counter), 0);
    std::vector<uint8_t> stored(size_t(counter.fLength));
    TBrekParamWriter writer;
    TBrekParamWriter_Begin(&writer, stored.data(), int32_t(stored.size()));
    ASSERT_EQ(TViewerRequest_Write(&request, &writer), 0);
    // The second pass must stay within what the first one counted, or the stored record would be
    // cut.
    ASSERT_TRUE(TBrekParamWriter_Fits(&writer));
    // The first byte has one bit for each part that is present. All six would give 63; the second
    // text is missing, so 8 is left out and 55 remains.
    EXPECT_EQ(stored[0], 1 | 2 | 4 | 16 | 32) << "no second text";

    TViewerRequest read;
    int32_t at = 0;
    ASSERT_EQ(TViewerRequest_Read(&read, stored.data(), int32_t(stored.size()), &at), 0);
    // The read moves the position exactly to the end of the record, so data behind it could be
    // read on from there.
    EXPECT_EQ(at, int32_t(stored.size()));
    EXPECT_TRUE(TFixedString_IsEqualSS(read.fURL, "http://site.test/a", 18));
    EXPECT_EQ(read.fWindow, 3);
    EXPECT_EQ(read.fMethod, 3);
    ASSERT_NE(read.fPost, nullptr);
    // Compared by content: the data read back is a new object, not the request's own.
    EXPECT_TRUE(TPostData_IsEqual(read.fPost, request.fPost));
    EXPECT_STREQ(read.fTexts[0], "first");
    EXPECT_EQ(read.fTexts[1], nullptr);
    EXPECT_STREQ(read.fTexts[2], "third");
    ASSERT_EQ(read.fListCount, 1);
    // The third string of the only group, so the whole group came back and not only its first
    // entry.
    EXPECT_STREQ(read.fList[2], "c");
    TViewerRequest_Delete(&read);

    // A record cut anywhere is refused and leaves nothing behind.
    for (size_t cut = 0; cut < stored.size(); ++cut) {
        at = 0;
        EXPECT_NE(TViewerRequest_Read(&read, stored.data(), int32_t(cut), &at), 0) << cut;
        EXPECT_EQ(read.fURL, tova_handle_nil);
        EXPECT_EQ(read.fList, nullptr);
    }

    // A set-location command gives its URL, window, method and data.
    TBrowserCommand command{};
    command.fType = TOVA_BROWSER_CMD_SETLOCATION;
    command.fURL = request.fURL;
    command.fValue = 5;
    command.u.fNotice.fWords[0] = 3;
    command.u.fNotice.fPost = request.fPost;
    TViewerRequest_FromCommand(&read, &command);
    // The record has the same URL and post handles as the request, not copies. Both records are
    // deleted separately, so each must hold its own reference.
    EXPECT_EQ(read.fURL, request.fURL);
    EXPECT_EQ(read.fWindow, 5);
    EXPECT_EQ(read.fPost, request.fPost);
    TViewerRequest_Delete(&read);
    // The command still has its URL and data, but only the set-location type is turned into a
    // request. Other fields of a load are ignored, and the record comes out empty with the GET
    // method.
    command.fType = TOVA_BROWSER_CMD_LOAD;
    TViewerRequest_FromCommand(&read, &command);
    EXPECT_EQ(read.fURL, tova_handle_nil);
    EXPECT_EQ(read.fMethod, TOVA_CONTENT_METHOD_GET);
    TViewerRequest_Delete(&request);
}

TEST_F(ViewersTest, AnOpenedRequestGoesToTheHostAsTheViewersCommand)
{
    TViewerRequest request;
    TViewerRequest_Initialize(&request);
    // An initialised record without a URL is refused before anything is queued, so the count below
    // starts after it.
    EXPECT_EQ(TViewerRequest_Open(fBrowser, fCore, &request), 0) << "no URL";
    request.fURL = FixedString_NewSS("http://site.test/form", 21);
    request.fPost = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_EQ(TPostData_SetActualData(request.fPost, "q=1", 3), TOVA_E_OK);
    const int32_t queued = TBrowser_CommandNum(fBrowser);
    // Two header lines of 10 bytes each, line ends included, make the 20.
    ASSERT_EQ(TViewerRequest_OpenWithHeaders(fBrowser, fCore, &request, "X-One: 1\r\nX-Two: 2\r\n", 20), 1);
    // URL, data and headers travel in one single command.
    EXPECT_EQ(TBrowser_CommandNum(fBrowser), queued + 1);
    EXPECT_NE(request.fURL, tova_handle_nil) << "the record stays its creator's";
    TViewerRequest_Delete(&request);
}

}  // namespace

namespace {

// A mail box of the loopback gateway read by the mail agent, its first mail
// shown in the HTML-mail viewer.
class GatewayMailTest : public ViewersTest {
protected:
    // No clock is involved: the callback is only noted, and RunQueue calls it at the next turn in
    // which no event waits. The mail agent's delays thus cost no time.
    static int32_t SetTimer(TBREKMailTimerServices* s, int32_t, void (*proc)(void*), void* arg)
    {
        auto* self = static_cast<Timer*>(s);
        self->fProc = proc;
        self->fArg = arg;
        return 1;
    }
    // Clearing the callback is enough, as RunQueue takes a nil one to mean that no timer is set.
    static void CancelTimer(TBREKMailTimerServices* s, int32_t) { static_cast<Timer*>(s)->fProc = nullptr; }
    // Adds the noted callback to the service table. The agent is given the base part, and the
    // static functions cast it back to reach these fields.
    struct Timer : TBREKMailTimerServices {
        void (*fProc)(void*) = nullptr;
        void* fArg = nullptr;
    };
    // Every received mail is read as the viewer would get it; the first one's
    // body and inline parts become the viewer's.
    static void OnEvent(TBREKMailAgent* agent, TBREKMailJob* job, TBREKMailEvent* event)
    {
        // The agent passes no fixture along, so it is fetched from the user word, which must be
        // set before the agent starts.
        auto* self = reinterpret_cast<GatewayMailTest*>(TBREKMailAgent_UserWord(agent));
        if (event->fCode == BREK_MAIL_EVENT_RECEIVED) {
            const TClipaViewerSink viewer = HTMLMailBox_ViewerSink(&self->fMail);
            // Decided once before the mail is loaded. RecordText makes fBodies non-empty halfway
            // through the first mail, and asking again there would keep that mail's pictures from
            // the viewer.
            self->fViewerSink = self->fBodies.empty() ? &viewer : nullptr;
            const TClipaViewerSink recording{self, RecordText, RecordPart};
            self->fLoaded.push_back(HTMLMailBox_LoadReceivedMail(TMail{uint32_t(event->fData[0])}, &recording));
            // The pointer leads to a local sink that ends with this block, so it must not stay
            // behind.
            self->fViewerSink = nullptr;
        }
        // The event is only noted here and answered later from RunQueue, outside the agent's own
        // call.
        self->fJob = job;
        self->fPending = event;
    }
    // Writes down the type and passes the text on if this mail is the viewer's. Without a viewer
    // it answers 1, the value SetText gives for success, so the loading goes on.
    static int32_t RecordText(void* target, int32_t kind, int32_t mime, const char* text, int32_t length)
    {
        auto* self = static_cast<GatewayMailTest*>(target);
        self->fBodies.push_back(mime);
        const TClipaViewerSink* viewer = self->fViewerSink;
        return viewer ? viewer->fText(viewer->fTarget, kind, mime, text, length) : 1;
    }
    // Notes the URL and type of a part. The answer is the viewer's item index, or 0 when the part
    // is only recorded.
    static int32_t RecordPart(void* target, int32_t kind, const char* url, int32_t urlLength, int32_t mime,
                              const void* data, int32_t length, int32_t width, int32_t height)
    {
        auto* self = static_cast<GatewayMailTest*>(target);
        self->fParts.emplace_back(std::string(url, size_t(urlLength)), mime);
        const TClipaViewerSink* viewer = self->fViewerSink;
        return viewer ? viewer->fData(viewer->fTarget, kind, url, urlLength, mime, data, length, width, height) : 0;
    }
    // Plays the host's event loop: a waiting event is answered first, then a timer is fired, and
    // only when there is neither do the kernel and the agent get a turn. It returns after
    // answering the finished event that comes without a job, the one for the whole queue.
    void RunQueue()
    {
        // A bound on the turns, so a queue that gets stuck ends in a failure and not in a hang.
        for (int32_t round = 0; round < 20000; ++round) {
            if (fPending) {
                TBREKMailEvent* event = fPending;
                // Worked out before the answer, since the event goes back to the agent with it and
                // is not looked at afterwards.
                const bool end = event->fCode == BREK_MAIL_EVENT_FINISHED && fJob == nullptr;
                // Cleared first because answering can raise the next event, and OnEvent then fills
                // fPending anew. Clearing it afterwards would lose that event.
                fPending = nullptr;
                TBREKMailAgent_Answer(&fAgent, fJob, 0, event);
                if (end)
                    return;
            } else if (fTimer.fProc) {
                auto* proc = fTimer.fProc;
                // The same order as with events: the callback may set the timer again while it
                // runs.
                fTimer.fProc = nullptr;
                proc(fTimer.fArg);
            } else {
                BrowserTest_RunUntilIdle();
                TBREKMailAgent_Schedule(&fAgent);
            }
        }
        ADD_FAILURE() << "the queue did not end";
    }
    Timer fTimer{};
    TBREKMailAgent fAgent{};
    TBREKMailJob* fJob = nullptr;
    TBREKMailEvent* fPending = nullptr;
    std::vector<int32_t> fLoaded;  // per mail
    std::vector<int32_t> fBodies;  // the body's type per mail
    std::vector<std::pair<std::string, int32_t>> fParts;
    // Set only while the first mail is being loaded; nil means that parts and texts are recorded
    // and go nowhere else.
    const TClipaViewerSink* fViewerSink = nullptr;
};

TEST_F(GatewayMailTest, AReadMessageShowsInTheMailViewer)
{
    ASSERT_EQ(access("/usr/bin/python3", X_OK), 0) << "the mail gateway needs /usr/bin/python3";
    // The process id in the name keeps runs at the same time out of each other's mail box.
    const std::filesystem::path spool =
        std::filesystem::temp_directory_path() / ("viewer-mail-" + std::to_string(getpid()));
    std::filesystem::create_directories(spool);
    // The stream is a temporary that closes at the end of the statement, so the mail is complete
    // on disk before the gateway starts. It has an HTML body, two pictures with a Content-ID and
    // one without, which no reference could name.
    std::ofstream(spool / "box-1", std::ios::binary)
        << "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=R\r\n\r\n--R\r\n"
           "Content-Type: text/html; charset=Shift_JIS\r\n\r\n<p>Meet at <b>7</b></p><img src=\"cid:map\">\r\n--R\r\n"
           "Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <map>\r\n\r\n"
           "R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=\r\n--R\r\n"
           "Content-Type: image/jpeg\r\nContent-ID: <photo>\r\n\r\n\xFF\xD8\xFF\xD9\r\n--R\r\n"
           "Content-Type: image/gif\r\n\r\nno id, so nothing can show it\r\n--R--\r\n";
    std::ofstream(spool / "box-2", std::ios::binary)
        << "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=Shift_JIS\r\n\r\nsee you\r\n";
    {
        // The gateway lives in this block only, so it has ended before the directory it serves is
        // removed.
        mailtest::Gateway gateway(spool);
        fTimer.fSetTimer = SetTimer;
        fTimer.fCancelTimer = CancelTimer;
        ASSERT_EQ(TBREKMailAgent_Initialize(&fAgent, nullptr, &fTimer), 0);
        // User word and handler are in place before the start, as the first event already needs
        // both.
        TBREKMailAgent_SetUserWord(&fAgent, reinterpret_cast<intptr_t>(this));
        TBREKMailAgent_SetEventHandler(&fAgent, OnEvent);
        ASSERT_EQ(TBREKMailAgent_SetVersion(&fAgent, "2.1", 3), 0);
        TBREKMailJob* job = TBREKMailAgent_NewJob(&fAgent, 2, 0);
        const std::string server = "http://127.0.0.1:" + std::to_string(gateway.fPort) + "/";
        ASSERT_EQ(TBREKMailJob_SetServer(job, server.data(), int32_t(server.size())), 0);
        ASSERT_EQ(TBREKMailAgent_AddJob(&fAgent, job), 0);
        ASSERT_EQ(TBREKMailAgent_Start(&fAgent), 0);
        RunQueue();
        TBREKMailAgent_Finalize(&fAgent);
    }
    // The mails were loaded while the queue ran, so the files are no longer needed for the checks
    // that follow.
    std::filesystem::remove_all(spool);
    EXPECT_EQ(fLoaded, (std::vector<int32_t>{0, 0})) << "both mails of the box were read";
    EXPECT_EQ(fBodies, (std::vector<int32_t>{10, 12})) << "an HTML body, then a plain one";
    // Two of the three pictures: the one without a Content-ID is not handed on at all. The mail's
    // <map> becomes the URL cid:map, the form in which the body refers to it.
    const std::vector<std::pair<std::string, int32_t>> parts{{"cid:map", 14}, {"cid:photo", 15}};
    EXPECT_EQ(fParts, parts) << "the pictures with a Content-ID, by their types";
    // Ends the test here if a body is missing, since the rest reads the viewer's body item.
    ASSERT_EQ(fBodies.size(), 2u);
    fMail.fItems.fWindow = fCore;
    ASSERT_TRUE(TNxMailViewer_Show(&fMail));
    int32_t y = -1;
    // The layout runs in the browser's idle turns, so the position is asked for again after each
    // turn, up to 200 times.
    for (int32_t round = 0; round < 200 && !TViewerWindow_GetViewerContentY(fCore, 0, &y); ++round)
        BrowserTest_RunUntilIdle();
    EXPECT_TRUE(TViewerWindow_GetViewerContentY(fCore, 0, &y)) << "the mail's body is laid out in the window";
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fMail.fItems.fContent, fMail.fItems.fText[2], 0, tova_false),
              kBrekMIME_MailHTMLPart);
}

}  // namespace

namespace {

// A received mail read into a recording of what the viewer is handed.
class ReceivedMailTest : public ViewersTest {
protected:
    void SetUp() override
    {
        ViewersTest::SetUp();
        // A failed assertion in the base fixture returns only from the base's SetUp, so it has to
        // be asked for here before building on a browser that may not be there.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TBREKMailClass_Initialize(&fClass));
        fReceived = TMail_New(&fClass);
        ASSERT_TRUE(fReceived);
        ASSERT_EQ(BREKMailUtil_InitComposition(&fComposition), 0);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the composition, the mail, then the class the
        // mail was made from. The mail is tested because SetUp may have stopped before making it.
        BREKMailUtil_FinalizeComposition(&fComposition);
        if (fReceived)
            TBREKMail_Delete(fReceived);
        TBREKMailClass_Finalize(&fClass);
        ViewersTest::TearDown();
    }
    // The text is copied, so the recording doesn't depend on the mail's memory after the call. The
    // answer 1 reports success.
    static int32_t RecordText(void* target, int32_t, int32_t mime, const char* text, int32_t length)
    {
        auto* self = static_cast<ReceivedMailTest*>(target);
        self->fTexts.emplace_back(mime, std::string(text, size_t(length)));
        return 1;
    }
    // The part also goes to the mail viewer, which looks references up.
    static int32_t RecordPart(void* target, int32_t kind, const char* url, int32_t urlLength, int32_t mime,
                              const void* data, int32_t length, int32_t, int32_t)
    {
        auto* self = static_cast<ReceivedMailTest*>(target);
        self->fURLs.emplace_back(url, size_t(urlLength));
        // The mail viewer's item index is the answer, and a part recorded here can be found in
        // fMail as well.
        return TNxMailViewer_OpenPart(&self->fMail, kind, url, urlLength, mime, data, length, tova_false);
    }
    // 0 when the mail was read and handed on (to the recording, or to the
    // given sink).
    int32_t Load(const std::string& raw, const TClipaViewerSink* given = nullptr)
    {
        // The raw text is set first and then composed into the mail. -100 marks a failure in these
        // two steps, so it can be told from a result of the loading itself.
        if (BREKMailUtil_SetRawText(&fComposition, raw.data(), int32_t(raw.size())) != 0 ||
            BREKMailUtil_ComposeMail(&fComposition, fReceived) != 0)
            return -100;
        const TClipaViewerSink sink{this, RecordText, RecordPart, nullptr};
        return HTMLMailBox_LoadReceivedMail(fReceived, given ? given : &sink);
    }
    TMailClass fClass{};
    TMail fReceived{};
    TBREKMailComposition fComposition{};
    std::vector<std::pair<int32_t, std::string>> fTexts;
    std::vector<std::string> fURLs;
};

// However long a part's Content-ID, the part is handed on under its whole id;
// the viewer's own comparison decides how much of it counts. An empty id
// names nothing a reference could find.
TEST_F(ReceivedMailTest, APartWithALongContentIdIsHandedOnWhole)
{
    // Longer than the 260 characters the viewer compares, so a cut on the way to the sink would
    // show in the recorded URL.
    const std::string id(300, 'a');
    const std::string raw = "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=R\r\n\r\n--R\r\n"
                            "Content-Type: text/html\r\n\r\n<img src=\"cid:" + id + "\">\r\n--R\r\n"
                            "Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <" + id +
                            ">\r\n\r\nR0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs=\r\n--R\r\n"
                            "Content-Type: image/gif\r\nContent-ID:\r\n\r\nan empty id names nothing\r\n--R--\r\n";
    ASSERT_EQ(Load(raw), 0);
    // One entry of 304 characters, "cid:" and the full id. The second picture has an empty
    // Content-ID and leaves no entry.
    EXPECT_EQ(fURLs, std::vector<std::string>{"cid:" + id});
    // Here the viewer's cut does apply, to the stored and the wanted URL alike, so the two still
    // meet.
    EXPECT_GE(Find(&fMail.fItems, "cid:" + id), 0) << "the body's reference finds the picture";
}

// The body part's charset names the set its text is read in; without one
// (or with one the kernel does not know) the text itself and the browser
// decide, as for any page.
TEST_F(ReceivedMailTest, TheBodyIsReadInItsPartsCharset)
{
    // Quotes and letter case in the charset name make no difference. A missing name and an unknown
    // one both give -1, which names no set and leaves the choice open.
    const struct {
        const char* fContentType;
        int32_t fCharSet;
    } rows[] = {
        {"text/html; charset=UTF-8", TOVA_CHARSET_UTF_8},
        {"text/html; charset=\"utf-8\"", TOVA_CHARSET_UTF_8},
        {"text/plain; charset=Shift_JIS", TOVA_CHARSET_SHIFT_JIS},
        {"text/plain; charset=us-ascii", TOVA_CHARSET_US_ASCII},
        {"text/html", -1},
        {"text/html; charset=x-no-such-set", -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fContentType);
        // Empties the viewer, so a set named by the row before can't pass for this row's result.
        TNxMailViewer_Reset(&fMail);
        const std::string raw = std::string("Content-Type: ") + row.fContentType +
                                "\r\nMIME-Version: 1.0\r\n\r\n<p>\xE4\xBC\x9A\xE8\xAD\xB0</p>\r\n";
        // The viewer's own sink and not the recording one, because the recording never stores the
        // body in the viewer.
        const TClipaViewerSink viewer = HTMLMailBox_ViewerSink(&fMail);
        ASSERT_EQ(Load(raw, &viewer), 0);
        fMail.fItems.fWindow = fCore;
        ASSERT_TRUE(TNxMailViewer_Show(&fMail));
        // -1 and tova_false make the call a read of the set the body has.
        EXPECT_EQ(TViewerContent_GetSetCharSet(fMail.fItems.fContent, fMail.fItems.fText[2], -1, tova_false),
                  row.fCharSet);
    }
}

// A text given again forgets the set named for the one it replaces.
TEST_F(ViewersTest, ATextGivenAgainForgetsItsPredecessorsCharset)
{
    // A set belongs to a text that is already there, so it can only be named after SetText.
    EXPECT_EQ(TNxMailViewer_SetTextCharSet(&fMail, 2, TOVA_CHARSET_UTF_8), 0) << "no body to name a set for";
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 2, 10, "<p>a", 4), 1);
    ASSERT_EQ(TNxMailViewer_SetTextCharSet(&fMail, 2, TOVA_CHARSET_UTF_8), 1);
    // Replaces the text in the same item. If the set stayed with the item, the new text would be
    // read in UTF-8 although nobody said so.
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 2, 10, "<p>b", 4), 1);
    fMail.fItems.fWindow = fCore;
    ASSERT_TRUE(TNxMailViewer_Show(&fMail));
    EXPECT_EQ(TViewerContent_GetSetCharSet(fMail.fItems.fContent, fMail.fItems.fText[2], -1, tova_false), -1);

    // Only the three kinds there are take a set, the head among them.
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 0, 10, "<p>head", 7), 1);
    EXPECT_EQ(TNxMailViewer_SetTextCharSet(&fMail, 0, TOVA_CHARSET_UTF_8), 1);
    // kViewer_TextKinds is one past the last kind, and -1 is below the first: the two nearest
    // values that must be refused.
    EXPECT_EQ(TNxMailViewer_SetTextCharSet(&fMail, kViewer_TextKinds, TOVA_CHARSET_UTF_8), 0);
    EXPECT_EQ(TNxMailViewer_SetTextCharSet(&fMail, -1, TOVA_CHARSET_UTF_8), 0);
}

}  // namespace

namespace {

// Shown again (a text added), the mail keeps the link the user had moved
// to, as it keeps its scroll position.
TEST_F(ViewersTest, ShownAgainTheMailKeepsItsFocusedLink)
{
    // Three links, so that the second one is neither the first the page would offer nor the last.
    const std::string body = "<a href=\"http://road.test/a\">A</a><br><a href=\"http://road.test/b\">B</a><br>"
                             "<a href=\"http://road.test/c\">C</a>";
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 2, 10, body.data(), int32_t(body.size())), 1);
    fMail.fItems.fWindow = fCore;
    ASSERT_TRUE(TNxMailViewer_Show(&fMail));
    // The page is laid out in idle turns, and the links can be walked only after that.
    BrowserTest_RunUntilIdle();
    TBrowserPane* pane = TBrowser_WindowRootPane(fBrowser, fCore);
    ASSERT_NE(pane, nullptr);
    TPageFocusState* state = TPageDepot_FocusState(pane);
    ASSERT_TRUE(state && state->fHead[TOVA_EVT_NEXT]);
    // The head of the next-direction chain is the first link, and its neighbour in the same
    // direction is the second, B.
    TPageFocusTarget* second = state->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(second, nullptr);
    (void)TBrowserWindow_ChangeFocus(fCore, pane, second, 0, 0, 0);
    const int32_t index = TPageDepot_FocusTargetIndex(TBrowserPane_PageDepot(pane));
    // Above 0 means the focus really left the first link; otherwise the last check would also hold
    // for a page that simply starts over.
    ASSERT_GT(index, 0);

    // A foot is shown behind the body, so it doesn't shift the numbers of the body's links.
    ASSERT_EQ(TNxMailViewer_SetText(&fMail, 1, 10, "<p>foot", 7), 1);
    ASSERT_TRUE(TNxMailViewer_Show(&fMail));
    BrowserTest_RunUntilIdle();
    // The depot is asked for again through the pane, because showing the mail a second time may
    // have put another one in place of the first.
    EXPECT_EQ(TPageDepot_FocusTargetIndex(TBrowserPane_PageDepot(pane)), index);
}

}  // namespace
