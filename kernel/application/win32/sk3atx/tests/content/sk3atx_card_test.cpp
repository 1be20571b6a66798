// A downloaded snippet card: its fields through the GetClipaSnip exports,
// and the card rendered again inside the host's capture window.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/content/sk3atx_CardRender.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "package/brek/brek_clipa.h"
#include "package/brek/brek_clipaviewer.h"
#include "package/brek/package/tova_nuvoviewer.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "package/brek/brek_mailbox.h"
#include "platform/loop/window.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Data1 "line one", Data2 "ab\ncd\nef", Data3 "Head".
constexpr char kSnip[] = "Clipa\r\nVersion: 1.1\r\nType: SNIP\r\n\r\nURL: HTTP://cards.test/d\r\n"
                         "Data1: bGluZSBvbmU=\r\nData2: YWIKY2QKZWY=\r\nData3: SGVhZA==\r\nCat: 0001\r\n"
                         "Color-ID: 3\r\n\r\n";
// A lower-case URL and an empty Cat line. The text part's body "hi" and the picture part's body
// "GIF" are 2 and 3 bytes long, the lengths ACardShowsItsMailParts finds again. The picture isn't
// a decodable GIF, which doesn't stop it from being passed on.
constexpr char kCard[] = "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://cards.test/c\r\nCat: \r\n\r\n"
                         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
                         "Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit\r\n\r\nhi\r\n--B\r\n"
                         "Content-Type: image/gif\r\nContent-Transfer-Encoding: 8bit\r\n"
                         "Content-ID: <img1>\r\nContent-Disposition: inline; filename=a.gif\r\n\r\nGIF\r\n--B--\r\n";

// Show() feeds a card file to the browser's viewer and Capture() then renders the card it holds. A
// test must show a card before it captures, or StartCapture answers 20.
class CardTest : public FolderBrowserTest {
protected:
    CardTest() : FolderBrowserTest("sk3atx_card_") {}
    void TearDown() override
    {
        // An empty variant ends a running capture. That comes before the window is destroyed,
        // because the capture was started inside that window, and a test that broke off at an
        // ASSERT relies on this to leave no capture behind.
        TAbiVariant none{};
        (void)StartCapture(&none);
        // Zero means that no window was made, or that the test destroyed it itself and cleared the
        // handle.
        if (fHost)
            (void)plat::WindowDestroy(fHost);
        FolderBrowserTest::TearDown();
    }
    void Show(const char* text) { ShowDownloadedCard(fDir.string(), text); }
    // Makes a 240 x 320 host window, passes its handle to StartCapture and returns StartCapture's
    // result: 0 when the card is being rendered, 20 when no card is held.
    int32_t Capture()
    {
        plat::CreateInfo info;
        info.className = "Sk3AtxTestHost";
        info.rect = plat::Rect{0, 0, 240, 320};
        fHost = plat::WindowCreate(info);
        // A card's viewer window has pane kind 1. With no card shown the current window is the
        // page's, and it gets the same kind here, so NoCardNoCapture runs with the kind a card
        // would have.
        GetGlueBrowserWindow()->fPaneKind = 1;
        TAbiVariant request{};
        // The handle travels as a 32-bit integer variant. The empty variant used elsewhere in
        // these tests is the opposite request and stops the capture.
        request.fVt = TABI_VT_I4;
        request.fLong = static_cast<int32_t>(fHost);
        return StartCapture(&request);
    }
    THostWindow fHost = 0;
};

// Goes from no card, through a file that is refused, to a held snip, so the getters are tried both
// with nothing to read and with real fields.
TEST_F(CardTest, FieldsOfTheHeldCard)
{
    TAbiVariant text{};
    // With no card the getter still writes a string, an empty one, besides returning 28. The LM
    // row below shows the other case: a card is held, its field is absent, and the variant isn't
    // made a string at all.
    EXPECT_EQ(GetClipaSnipURL(&text), 28);
    EXPECT_EQ(VariantText(text), "") << "no card: 28 and an empty text";
    Show("not a card at all\r\n");
    EXPECT_FALSE(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer));
    Show(kSnip);
    ASSERT_TRUE(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer));
    // The getters share one signature, so a row can hold a plain function pointer and the loop
    // needs no case per field.
    struct Row {
        const char* name;
        int32_t (*get)(TAbiVariant*);
        int32_t result;
        const char* value;
    };
    // The URL comes back with the capitals it was written in, the Data fields come back decoded
    // from base64, and the colour comes back as text rather than as a number. kSnip has no LM
    // line.
    const Row rows[] = {
        {"URL", GetClipaSnipURL, 0, "HTTP://cards.test/d"},
        {"version", GetClipaSnipVer, 0, "1.1"},
        {"data 1", GetClipaSnipData1, 0, "line one"},
        {"data 3", GetClipaSnipData3, 0, "Head"},
        {"colour", GetClipaSnipColorId, 0, "3"},
        {"LM of a 1.1 snip", GetClipaSnipLM, 28, "(none)"},
    };
    for (const Row& row : rows) {
        TAbiVariant v{};
        EXPECT_EQ(row.get(&v), row.result) << row.name;
        // "(none)" stands in for a variant that holds no string, so a getter that writes an empty
        // string can't pass for one that writes nothing.
        EXPECT_EQ(v.fVt == TABI_VT_BSTR ? VariantText(v) : std::string("(none)"), row.value) << row.name;
    }
}

// Formats the current local time the way a card's record does, so the two can be compared as
// strings.
std::string LocalMinute()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0: March 2024 is 124 and 2, which gives 124 % 100 =
    // 24 and 2 + 1 = 3, printed as "24/03".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

// The footer page of a snip as the viewer is given it, with or without the details form.
std::string SnipFooter(bool details)
{
    std::string form;
    if (details) {
        // The label is filled by GetGlueText and belongs to this function. It may be freed only
        // after its characters were copied into the form string.
        TKernelText label{};
        GetGlueText(133, &label);
        form = std::string("<form method=\"GET\" action=\"substantiate:\"><input type=\"submit\" value=\"") +
               KernelText_Get(&label) + "\"></form>";
        KernelText_Free(&label);
    }
    // The tests compare just the length of this page with the rendered footer. A change to the
    // footer's markup in the viewer must be repeated here, byte for byte in length.
    return "<html><head><title></title></head><body background=\"clipa-image:snip_footer.bmp\">"
           "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">" +
           form + "</td></tr></table></body></html>";
}

// One snip is captured twice, first with a web URL and then with an ftp one, and the parts handed
// to the mail viewer are checked in their order. The first capture has to end before the second
// card is shown.
TEST_F(CardTest, ASnipIsRenderedWithItsPaddedTextAndDetailsButton)
{
    Show(kSnip);
    const std::string temp = fDir.string();
    // Key 42 of the host's texts is the folder the button file is written to. The path is widened
    // byte by byte, which suits an ASCII path.
    host.texts[42] = std::u16string(temp.begin(), temp.end());
    // The minute may turn during the capture: either side of it is the time shown.
    std::pair<std::string, std::string> shownAt;
    shownAt.first = LocalMinute();
    ASSERT_EQ(Capture(), 0);
    shownAt.second = LocalMinute();
    ASSERT_EQ(Capture_State()->fKind, kCaptureKind_Card);
    EXPECT_NE(Capture_State()->fOverlay, 0u);
    const TMailViewer* viewer = Capture_MailViewer();
    // The order is the face page, the icon twice, three decorations, the text page and the footer:
    // 1 + 2 + 3 + 1 + 1 = 8. A part's fIndex tells its page: 0 the face, 2 the text, 1 the footer.
    // The count is asserted because the checks below index up to part 7.
    ASSERT_EQ(viewer->fPartCount, 8);
    EXPECT_EQ(viewer->fParts[0].fIndex, 0);
    // The category's icon, on the first page and on the second.
    for (int32_t i : {1, 2})
        EXPECT_STREQ(viewer->fParts[i].fName, "clipa-image:0001.gif") << i;
    EXPECT_EQ(viewer->fParts[1].fIndex, 0);
    EXPECT_EQ(viewer->fParts[2].fIndex, 2);
    const char* decorations[] = {"clipa-image:snip_header.bmp", "clipa-image:snip_body.bmp",
                                 "clipa-image:snip_footer.bmp"};
    // The decorations follow the two icon parts, so i = 0, 1, 2 reads parts 3, 4 and 5.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_STREQ(viewer->fParts[3 + i].fName, decorations[i]);
    EXPECT_EQ(viewer->fParts[3].fLength, 72776) << "the header picture file";
    // Three short lines padded to 100 columns: each break fills its line.
    TClipaText padded;
    ASSERT_EQ(ClipaRecord_GetField(CardRender_Record(), &padded, kClipaField_Data2), 0);
    EXPECT_EQ(padded.fLength, 66);
    EXPECT_EQ(viewer->fParts[6].fIndex, 2);
    EXPECT_EQ(viewer->fParts[6].fLength, CardRender_Record()->fSecondPage.fLength) << "the text's rendered page";
    // The pages name the pictures by the URLs they are registered under.
    const std::string face(CardRender_Record()->fFirstPage.fText, size_t(CardRender_Record()->fFirstPage.fLength));
    EXPECT_NE(face.find("\"clipa-image:0001.gif\""), std::string::npos) << face;
    EXPECT_NE(face.find("\"clipa-image:snip_header.bmp\""), std::string::npos) << face;
    // The button file is a 70 x 22 picture, shown at twice its size.
    std::ifstream button(fDir / "snip_button.bmp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(button)), {});
    // A row of 70 pixels takes 210 bytes, padded to 212. With 22 rows that is 4664, and 4718 with
    // the 54 header bytes; the file is 2 bytes longer than that.
    EXPECT_EQ(bytes.size(), 4720u) << "the button is loaded from the temporary folder";
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_NE(ClipaViewer_ButtonBitmap(&GetBrowserGlue()->fClipaViewer), nullptr);
    EXPECT_EQ(viewer->fParts[7].fIndex, 1) << "the footer page";
    // A page on the web gets the details form, its button labelled with the
    // glue's text; any other URL a footer without it.
    EXPECT_EQ(viewer->fParts[7].fLength, int32_t(SnipFooter(true).size()));
    // The record's date is the moment it was shown, "YY/MM/DD hh:mm".
    const char* date = nullptr;
    int32_t dateLength = 0;
    TClipaText dateField;
    ASSERT_EQ(ClipaRecord_GetField(CardRender_Record(), &dateField, kClipaField_Date), 0);
    date = dateField.fText;
    dateLength = dateField.fLength;
    const std::string shown(date, size_t(dateLength));
    // Two candidates are enough as long as the capture takes less than a minute. With one
    // candidate the test would fail whenever the minute turned in between.
    EXPECT_TRUE(shown == shownAt.first || shown == shownAt.second) << shown;
    TAbiVariant none{};
    // Stopping returns 0 and sets the kind back to none. The viewer pointer taken above belongs to
    // this capture, so the second half asks Capture_MailViewer() again instead of using it.
    EXPECT_EQ(StartCapture(&none), 0);
    EXPECT_EQ(Capture_State()->fKind, kCaptureKind_None);
    std::string ftp = kSnip;
    ftp.replace(ftp.find("HTTP://"), 7, "ftp://");
    Show(ftp.c_str());
    ASSERT_EQ(Capture(), 0);
    // The footer page is still there without its form: the number of parts stays at 8 and just the
    // length of part 7 differs.
    ASSERT_EQ(Capture_MailViewer()->fPartCount, 8);
    EXPECT_EQ(Capture_MailViewer()->fParts[7].fLength, int32_t(SnipFooter(false).size()));
    EXPECT_EQ(StartCapture(&none), 0);
}

TEST_F(CardTest, ACardShowsItsMailParts)
{
    Show(kCard);
    ASSERT_EQ(Capture(), 0);
    const TMailViewer* viewer = Capture_MailViewer();
    // A card has the face, one icon, one decoration, the text and its picture. Compared with a
    // snip it lacks the second icon, the header and footer pictures and the footer page.
    ASSERT_EQ(viewer->fPartCount, 5);
    EXPECT_STREQ(viewer->fParts[1].fName, "clipa-image:zadad") << "no icon part and no Cat: the placeholder";
    // 49 bytes is the placeholder picture. The icon test below tells it from a card's own icon by
    // this length.
    EXPECT_EQ(viewer->fParts[1].fLength, 49);
    EXPECT_STREQ(viewer->fParts[2].fName, "clipa-image:card_body.bmp");
    EXPECT_EQ(viewer->fParts[3].fIndex, 2) << "the mail's text as the second page";
    // The 2 bytes of "hi": the line break before the next boundary isn't part of the body.
    EXPECT_EQ(viewer->fParts[3].fLength, 2);
    // The name is the part's Content-ID without its angle brackets, after "cid:".
    EXPECT_STREQ(viewer->fParts[4].fName, "cid:img1");
    EXPECT_EQ(viewer->fParts[4].fType, 14);
    EXPECT_EQ(viewer->fParts[4].fLength, 3);
}

// The icon: the card's own inline picture when it decodes, else the
// category's table icon, else the placeholder.
TEST_F(CardTest, TheIconFollowsTheCategoryOrTheCardsOwnPicture)
{
    // 48 base64 characters with one pad character make 36 - 1 = 35 bytes, the length the last row
    // expects.
    const std::string gif = "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";  // a 1 x 1 GIF, 35 bytes
    struct Row {
        const char* name;
        std::string card;
        const char* icon;
        int32_t length;  // -1: any
    };
    // A snip with nothing but its category, so the icon can come from nowhere else.
    const auto snip = [](const char* cat) {
        return std::string("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: ") + cat + "\r\n\r\n";
    };
    // The category is hexadecimal in either case of letters, and the icon's name is the same
    // number in four decimal digits: 000A is 10, hence 0010.gif. A card's own icon is registered
    // under the placeholder's name, so the length tells them apart, 35 against 49. The last row
    // also has Cat 0001, whose table icon must give way to the card's own.
    const Row rows[] = {
        {"000A", snip("000A"), "clipa-image:0010.gif", -1},
        {"000a", snip("000a"), "clipa-image:0010.gif", -1},
        {"00FF is past the table", snip("00FF"), "clipa-image:zadad", 49},
        {"0000 is the empty entry", snip("0000"), "clipa-image:zadad", 49},
        {"a decodable own icon part",
         "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nCat: 0001\r\n\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
         "Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit\r\n\r\nhi\r\n--B\r\n"
         "Content-Type: application/x-cicon\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <i>\r\n"
         "Content-Disposition: inline; filename=i.gif\r\n\r\n" + gif + "\r\n--B--\r\n",
         "clipa-image:zadad", 35},
    };
    for (const Row& row : rows) {
        Show(row.card.c_str());
        ASSERT_EQ(Capture(), 0) << row.name;
        const TMailViewer* viewer = Capture_MailViewer();
        // Part 1 is the icon for snips and cards alike. The assertion keeps the next lines from
        // reading past the parts.
        ASSERT_GE(viewer->fPartCount, 2) << row.name;
        EXPECT_STREQ(viewer->fParts[1].fName, row.icon) << row.name;
        if (row.length >= 0) {
            EXPECT_EQ(viewer->fParts[1].fLength, row.length) << row.name;
        }
        // Each row undoes its own work in this order: the capture, then its window, then the
        // card's view. The next row would otherwise start on top of the last one's capture.
        TAbiVariant none{};
        EXPECT_EQ(StartCapture(&none), 0);
        (void)plat::WindowDestroy(fHost);
        // Cleared so that TearDown doesn't destroy the same window a second time.
        fHost = 0;
        HostSettings_CloseViewers(GetBrowserGlue());
    }
}

// A card's own icon shows on its face only when the picture decodes whole:
// one cut short names no picture, rather than an empty box.
TEST_F(CardTest, TheFaceShowsTheOwnIconOnlyWhenItDecodes)
{
    const std::string gif = "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";  // a 1 x 1 GIF
    // The icon is put in as base64 text, so a row can cut it short without touching the boundaries
    // around it.
    const auto card = [](const std::string& icon) {
        return "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nCat: 0001\r\n\r\n"
               "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
               "Content-Type: text/plain\r\nContent-Transfer-Encoding: 8bit\r\n\r\nhi\r\n--B\r\n"
               "Content-Type: application/x-cicon\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <i>\r\n"
               "Content-Disposition: inline; filename=i.gif\r\n\r\n" +
               icon + "\r\n--B--\r\n";
    };
    // 24 characters are six whole base64 groups, so the cut icon still decodes, to 18 of its 35
    // bytes, and it is the picture that fails. Its face gets an empty src although Cat 0001 has an
    // icon in the table.
    const struct {
        const char* name;
        std::string icon;
        const char* img;
    } rows[] = {
        {"whole", gif, "<img src=\"clipa-image:zadad\">"},
        {"cut after its header", gif.substr(0, 24), "<img src=\"\">"},
    };
    const CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Show(card(row.icon).c_str());
        ASSERT_TRUE(ClipaViewer_HoldsCard(viewer));
        // Asserted because the next line builds a std::string from the pointer, which must not be
        // null.
        ASSERT_NE(viewer->fPages[0], nullptr);
        EXPECT_NE(std::string(viewer->fPages[0]).find(row.img), std::string::npos) << viewer->fPages[0];
        HostSettings_CloseViewers(GetBrowserGlue());
    }
}

// Counts cells without a browser or a card, since DisplayCells needs just the bytes and their
// number.
TEST(ClipaCells, LinesAreTwentyCellsWide)
{
    // "ab\ncd" is 2 cells, filled up to 20 by the break, then 2 more: 22. After 19 cells a
    // two-cell character leaves the twentieth empty and starts the next line, 20 + 2 = 22, while
    // two single bytes split over the lines, 19 + 2 = 21. An F9 lead with trail 7F counts as two
    // such bytes.
    const struct {
        const char* name;
        // Some rows join their pieces with + instead of writing one literal: "\x9Fa" would be read
        // as a single escape, because "a" is a hexadecimal digit.
        std::string text;
        int32_t cells;
    } rows[] = {
        {"plain", "abc", 3},
        {"a break fills its line", "ab\ncd", 22},
        {"CR LF is one break", "ab\r\ncd", 22},
        {"a break at a line's end", std::string(19, 'x') + "\r\n", 20},
        {"two-byte characters take their two cells", "\x82\xA0\x82\xA2", 4},
        // The twentieth cell cannot take the first half of a pictograph.
        {"a pictograph at the line's end", std::string(19, 'x') + "\xF8\x9F", 22},
        {"a Shift_JIS character at the line's end", std::string(19, 'x') + "\x82\xA0", 22},
        {"a single byte at the line's end", std::string(19, 'x') + "yz", 21},
        // Its trail byte is no character's start, though it reads as a lead.
        {"a Shift_JIS character ending the line", std::string(18, 'x') + "\x88\x9F" + "a", 21},
        {"the line after it starts afresh", std::string(18, 'x') + "\x88\x9F" + std::string(19, 'y') + "\r\n", 40},
        {"an F9 lead with a bad trail is two bytes", std::string(19, 'x') + "\xF9\x7F", 21},
        {"the last trail of the F9 pictographs' first run", std::string(19, 'x') + "\xF9\x7E", 22},
        {"the last trail of the F9 pictographs", std::string(19, 'x') + "\xF9\xFC", 22},
        {"the last trail of the F8 pictographs", std::string(19, 'x') + "\xF8\xFC", 22},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ClipaViewer_DisplayCells(row.text.data(), int32_t(row.text.size())), row.cells) << row.name;
}

// A card's MIME body as the viewer accepts it, with one line replaced.
std::string CardWith(const std::string& from, const std::string& to)
{
    // Both pictures have the file name a.gif but different ids.
    // ACardIsShownInAViewerWindowOfItsOwn needs that to see the second one dropped.
    std::string card = std::string("Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://cards.test/c\r\nCat: 0002\r\n\r\n") +
                       "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n"
                       "Content-Type: text/html; charset=Shift_JIS\r\nContent-Transfer-Encoding: 8bit\r\n\r\n<p>hi</p>\r\n"
                       "--B\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <one>\r\n"
                       "Content-Disposition: inline; filename=a.gif\r\n\r\nR0lG\r\n"
                       "--B\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <two>\r\n"
                       "Content-Disposition: inline; filename=a.gif\r\n\r\nR0lG\r\n--B--\r\n";
    // Replaces the first match only, so "Version: 1.0" hits the card's own header and not the
    // MIME-Version line further down. To reach the second picture, the text must run on to
    // "<two>". An empty text leaves the card as it is; one that doesn't occur makes replace()
    // throw.
    if (!from.empty())
        card.replace(card.find(from), from.size(), to);
    return card;
}

// Each row is shown on its own and must end either with a held card and no message, or with one
// message and the page's window in front.
TEST_F(CardTest, ACardThatCannotBeReadIsRefusedWithItsText)
{
    // The text depends on how far the reading got: 140 for the version, 134 for a snip or a file
    // without a type, 139 for a card, and 135 for a card that was asked for by details. Type names
    // compare without regard to case, so the capitals row is accepted.
    const struct {
        const char* name;
        std::string card;
        bool details;  // came from a details request
        int32_t text;  // 0: shown
    } rows[] = {
        {"a card of version 3", CardWith("Version: 1.0", "Version: 3.0"), false, 140},
        {"a malformed snip", "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: 12\r\n\r\n", false, 134},
        {"a malformed card", CardWith("Cat: 0002", "Cat: 2"), false, 139},
        {"a malformed card asked for by details", CardWith("Cat: 0002", "Cat: 2"), true, 135},
        {"no Type line", "Clipa\r\nVersion: 1.0\r\n\r\n", false, 134},
        {"an acceptable card", CardWith("", ""), false, 0},
        {"MIME version 1.1", CardWith("MIME-Version: 1.0", "MIME-Version: 1.1"), false, 139},
        {"a single-part body", CardWith("multipart/mixed", "text/plain"), false, 139},
        {"a related body in capitals", CardWith("multipart/mixed", "MULTIPART/RELATED"), false, 0},
        {"a first part of another text type", CardWith("text/html; charset", "text/xml; charset"), false, 139},
        {"a first part in 7bit", CardWith("Encoding: 8bit", "Encoding: 7bit"), false, 139},
        {"a picture without its id", CardWith("Content-ID: <two>\r\n", ""), false, 139},
        {"a picture as quoted-printable",
         CardWith("base64\r\nContent-ID: <two>", "quoted-printable\r\nContent-ID: <two>"), false, 139},
        {"a part of a type the mail package does not know",
         CardWith("image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <two>",
                  "application/x-unknown\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <two>"), false, 139},
        {"an attached text", CardWith("image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <two>",
                                      "text/plain\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <two>"), false, 139},
    };
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Empties the record of host calls, so the counts below belong to this row alone.
        host.Clear();
        // Set by hand in place of a click on a snip's footer. It turns the refusal of the same
        // malformed card from 139 into 135.
        viewer->fDetailsRequested = row.details ? 1 : 0;
        Show(row.card.c_str());
        EXPECT_EQ(viewer->fDetailsRequested, 0) << "the request is over once its card was read";
        if (row.text == 0) {
            EXPECT_TRUE(host.Of(0).empty());
            ASSERT_TRUE(ClipaViewer_HoldsCard(viewer));
            EXPECT_EQ(GetGlueBrowserWindow(), ClipaViewer_Window(viewer));
        } else {
            // Asserted before the first call is indexed. It also shows that one bad card doesn't
            // bring up two messages.
            ASSERT_EQ(host.Of(0).size(), 1u);
            TKernelText text{};
            GetGlueText(row.text, &text);
            EXPECT_EQ(host.Of(0)[0].args, (std::vector<std::string>{KernelText_Get(&text), "", "257"}));
            KernelText_Free(&text);
            EXPECT_FALSE(ClipaViewer_HoldsCard(viewer));
            EXPECT_EQ(ClipaViewer_Window(viewer), nullptr);
            EXPECT_NE(GetGlueBrowserWindow()->fPaneKind, 1) << "the page's window is back";
        }
        HostSettings_CloseViewers(GetBrowserGlue());
    }
}

TEST_F(CardTest, ACardIsShownInAViewerWindowOfItsOwn)
{
    // Taken before the card is shown, because showing it changes the glue's current window. The
    // end of the test compares against it.
    CGlueWindow* page = GetGlueBrowserWindow();
    // Pictures shown, as the user's setting.
    TBrowserPrefSet shown;
    TBrowserPrefSet_Initialize(&shown, 0);
    // Preference 70 at 0 means pictures are shown. It is set first so that the check further down
    // can tell a setting restored after the viewer's window was made from one left switched off.
    ASSERT_TRUE(TBrowserPrefSet_SetInteger(&shown, 70, 0));
    TBrowser_SetPref(GetBrowserGlue()->fBrowser, &shown);
    TBrowserPrefSet_Finalize(&shown);
    Show(CardWith("", "").c_str());
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    CGlueWindow* window = ClipaViewer_Window(viewer);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->fPaneKind, 1);
    // The viewer's window is made with pictures off, and the user's setting
    // stays for the windows made after it.
    ASSERT_NE(window->fCoreWindow, nullptr);
    // All three low style bits must be set, not just one of them, hence the comparison with the
    // mask itself.
    EXPECT_EQ(window->fCoreWindow->fSettings.fStyleFlags & 0x7u, 0x7u);
    EXPECT_EQ(TBrowser_PrefInteger(GetBrowserGlue()->fBrowser, 70), 0);
    TViewerContent* content = viewer->fViewer->fItems.fContent;
    // The face and the text: only a snip has a foot.
    EXPECT_EQ(TViewerContent_TextDataItems(content), 2);
    EXPECT_EQ(viewer->fAttachments.fCount, 1) << "a second part of the same name is dropped";
    // The last argument is the name's length without a NUL: 7 for "cid:one", 20 and 25 for the two
    // clipa-image names. A negative index means the name isn't registered, as for the dropped
    // "cid:two".
    EXPECT_GE(TViewerContent_GetIndex(content, "cid:one", 7), 0);
    EXPECT_LT(TViewerContent_GetIndex(content, "cid:two", 7), 0);
    EXPECT_GE(TViewerContent_GetIndex(content, "clipa-image:0002.gif", 20), 0);
    EXPECT_GE(TViewerContent_GetIndex(content, "clipa-image:card_body.bmp", 25), 0);
    const char* path = nullptr;
    const char* url = nullptr;
    ClipaViewer_StoredNames(viewer, &path, &url);
    // This is the address the card file was downloaded from. It differs from the URL line inside
    // the card, which ends in /c.
    EXPECT_STREQ(url, "http://cards.test/x");
    EXPECT_EQ(std::string(path), (fDir / "card.txt").string());

    // Reloading opens the same card in a new viewer window.
    ASSERT_NE(ClipaViewer_Reload(viewer, nullptr), nullptr);
    EXPECT_TRUE(ClipaViewer_HoldsCard(viewer));
    EXPECT_STREQ(ClipaViewer_Location(viewer), "http://cards.test/x");
    ClipaViewer_Close(viewer);
    // One close is enough even after the reload: the viewer returns to the page, not to the window
    // the reload replaced.
    EXPECT_EQ(GetGlueBrowserWindow(), page) << "back to the window before the card";
    EXPECT_FALSE(ClipaViewer_HoldsCard(viewer));
    TAbiVariant text{};
    EXPECT_EQ(GetClipaSnipURL(&text), 28);
    (void)VariantText(text);
}

// HandleRequest returns 1 when it took the address and 0 when the address is left to be loaded as
// a page. The steps build on each other: a no, a yes that opens the details window, then a failed
// request that closes it.
TEST_F(CardTest, TheSnipsFooterAsksForTheFullCard)
{
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    EXPECT_EQ(ClipaViewer_HandleRequest(viewer, "substantiate:"), 0) << "no viewer window";
    Show(kSnip);
    ASSERT_NE(ClipaViewer_Window(viewer), nullptr);
    const int32_t windows = GetBrowserGlue()->fWindowCount;
    host.Clear();
    host.answers[0] = 3;  // no
    // Capitals and a trailing "?" are accepted. The footer's form uses GET and has no named field,
    // so submitting it adds a bare "?" to the address.
    EXPECT_EQ(ClipaViewer_HandleRequest(viewer, "SUBSTANTIATE:?"), 1);
    ASSERT_EQ(host.Of(0).size(), 1u);
    EXPECT_EQ(host.Of(0)[0].args.at(2), "2052");
    EXPECT_EQ(ClipaViewer_DetailsWindow(viewer), nullptr) << "a no leaves the viewer as it was";
    EXPECT_EQ(GetBrowserGlue()->fWindowCount, windows);
    EXPECT_EQ(viewer->fDetailsRequested, 0);

    host.answers[0] = 2;  // yes
    // Counted before the yes, so the test can see exactly one command added for the card's
    // address.
    const int32_t queued = TBrowser_CommandNum(GetGlueBrowser());
    EXPECT_EQ(ClipaViewer_HandleRequest(viewer, "substantiate:"), 1);
    ASSERT_NE(ClipaViewer_DetailsWindow(viewer), nullptr);
    EXPECT_EQ(GetGlueBrowserWindow(), ClipaViewer_DetailsWindow(viewer))
        << "the details window comes up above the card: the tab row and the keys follow it";
    EXPECT_EQ(viewer->fDetailsRequested, 1);
    EXPECT_EQ(TBrowser_CommandNum(GetGlueBrowser()), queued + 1) << "the card's URL asked for";
    host.answers.erase(0);

    host.Clear();
    // The failure mark is recognised at the end of a full address, while another page of the same
    // host is passed on with 0.
    EXPECT_EQ(ClipaViewer_HandleRequest(viewer, "http://x.test/substantiate_inval:"), 1);
    ASSERT_EQ(host.Of(0).size(), 1u);
    TKernelText text{};
    GetGlueText(136, &text);
    EXPECT_EQ(host.Of(0)[0].args, (std::vector<std::string>{KernelText_Get(&text), "", "1"}));
    KernelText_Free(&text);
    EXPECT_EQ(ClipaViewer_DetailsWindow(viewer), nullptr) << "a new request closes the details window";
    EXPECT_EQ(ClipaViewer_HandleRequest(viewer, "http://x.test/page"), 0);
    // No card arrives in this test to clear the request, so it is cleared by hand.
    viewer->fDetailsRequested = 0;
}

TEST_F(CardTest, NoCardNoCapture)
{
    // The window and the request are the same as in the other tests, so the missing card is what
    // yields 20, and no capture state is left behind.
    EXPECT_EQ(Capture(), 20);
    EXPECT_EQ(Capture_State()->fKind, kCaptureKind_None);
}

}  // namespace

// A card file that broke off at any byte is shown as far as it reads, or
// refused with exactly one text.
TEST_F(CardTest, ACardCutAnywhereIsShownOrRefusedWithOneText)
{
    CClipaViewer* viewer = &GetBrowserGlue()->fClipaViewer;
    // Each length from 0, the empty file, up to the whole card is tried, so the last round is the
    // uncut one.
    for (const std::string& whole : {std::string(kSnip), std::string(kCard)}) {
        for (size_t n = 0; n <= whole.size(); ++n) {
            SCOPED_TRACE(whole.substr(0, n));
            host.Clear();
            Show(whole.substr(0, n).c_str());
            const bool shown = ClipaViewer_HoldsCard(viewer);
            // Ties the two outcomes together: a held card with a message fails, and so does a
            // refusal without one or with two.
            EXPECT_EQ(host.Of(0).size(), shown ? 0u : 1u);
            // Without this a card held from one length could be taken for the result of the next.
            HostSettings_CloseViewers(GetBrowserGlue());
        }
    }
}
