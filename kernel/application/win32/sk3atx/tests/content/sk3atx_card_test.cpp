// A downloaded snippet card: its fields through the GetClipaSnip exports,
// and the card rendered again inside the host's capture window.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/content/sk3atx_Capture.h"
#include "application/win32/sk3atx/content/sk3atx_CardRender.h"
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"
#include "package/brek/brek_clipa.h"
#include "package/brek/brek_mailbox.h"
#include "platform/loop/window.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Data1 "line one", Data2 "ab\ncd\nef", Data3 "Head".
constexpr char kSnip[] = "Clipa\r\nVersion: 1.1\r\nType: SNIP\r\n\r\nURL: HTTP://cards.test/d\r\n"
                         "Data1: bGluZSBvbmU=\r\nData2: YWIKY2QKZWY=\r\nData3: SGVhZA==\r\nCat: 0001\r\n"
                         "Color-ID: 3\r\n\r\n";
constexpr char kCard[] = "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://cards.test/c\r\nCat: \r\n\r\n"
                         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
                         "Content-Type: text/plain\r\n\r\nhi\r\n--B\r\nContent-Type: image/gif\r\n"
                         "Content-ID: <img1>\r\nContent-Disposition: inline; filename=a.gif\r\n\r\nGIF\r\n--B--\r\n";

class CardTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        char name[64];
        std::snprintf(name, sizeof name, "sk3atx_card_%d", static_cast<int>(::getpid()));
        fDir = fs::temp_directory_path() / name;
        fs::create_directories(fDir);
    }
    void TearDown() override
    {
        TAbiVariant none{};
        (void)StartCapture(&none);
        if (fHost)
            (void)plat::WindowDestroy(fHost);
        std::error_code ignored;
        fs::remove_all(fDir, ignored);
        BrowserTest::TearDown();
    }
    void Show(const char* text)
    {
        const std::string path = (fDir / "card.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        (void)HostSettings_ShowDownloadedContent(GetBrowserGlue(), "http://cards.test/x", path.c_str(), 10015,
                                                 nullptr);
    }
    int32_t Capture()
    {
        plat::CreateInfo info;
        info.className = "Sk3AtxTestHost";
        info.rect = plat::Rect{0, 0, 240, 320};
        fHost = plat::WindowCreate(info);
        GetGlueBrowserWindow()->fPaneKind = 1;
        TAbiVariant request{};
        request.fVt = TABI_VT_I4;
        request.fLong = static_cast<int32_t>(fHost);
        return StartCapture(&request);
    }
    fs::path fDir;
    THostWindow fHost = 0;
};

TEST_F(CardTest, FieldsOfTheHeldCard)
{
    TAbiVariant text{};
    EXPECT_EQ(GetClipaSnipURL(&text), 28);
    EXPECT_EQ(VariantText(text), "") << "no card: 28 and an empty text";
    Show("not a card at all\r\n");
    EXPECT_FALSE(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer));
    Show(kSnip);
    ASSERT_TRUE(ClipaViewer_HoldsCard(&GetBrowserGlue()->fClipaViewer));
    struct Row {
        const char* name;
        int32_t (*get)(TAbiVariant*);
        int32_t result;
        const char* value;
    };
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
        EXPECT_EQ(v.fVt == TABI_VT_BSTR ? VariantText(v) : std::string("(none)"), row.value) << row.name;
    }
}

std::string LocalMinute()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
}

// The footer page of a snip as the viewer is given it, with or without the details form.
std::string SnipFooter(bool details)
{
    std::string form;
    if (details) {
        TKernelText label{};
        GetGlueText(133, &label);
        form = std::string("<form method=\"GET\" action=\"substantiate:\"><input type=\"submit\" value=\"") +
               KernelText_Get(&label) + "\"></form>";
        KernelText_Free(&label);
    }
    return "<html><head><title></title></head><body background=\"clipa-image:snip_footer.bmp\">"
           "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">" +
           form + "</td></tr></table></body></html>";
}

TEST_F(CardTest, ASnipIsRenderedWithItsPaddedTextAndDetailsButton)
{
    Show(kSnip);
    const std::string temp = fDir.string();
    host.texts[42] = std::u16string(temp.begin(), temp.end());
    // The minute may turn during the capture: either side of it is the time shown.
    std::pair<std::string, std::string> shownAt;
    shownAt.first = LocalMinute();
    ASSERT_EQ(Capture(), 0);
    shownAt.second = LocalMinute();
    ASSERT_EQ(Capture_State()->fKind, kCaptureKind_Card);
    EXPECT_NE(Capture_State()->fOverlay, 0u);
    const TMailViewer* viewer = Capture_MailViewer();
    ASSERT_EQ(viewer->fPartCount, 9);
    EXPECT_EQ(viewer->fParts[0].fIndex, 0);
    // The category's icon, on the first page and on the second.
    for (int32_t i : {1, 2})
        EXPECT_STREQ(viewer->fParts[i].fName, "clipa-image:0001.gif") << i;
    EXPECT_EQ(viewer->fParts[1].fIndex, 0);
    EXPECT_EQ(viewer->fParts[2].fIndex, 2);
    EXPECT_EQ(viewer->fParts[3].fIndex, 2);
    // Three short lines padded to 100 columns: each break fills its line.
    TClipaText padded;
    ASSERT_EQ(ClipaRecord_GetField(CardRender_Record(), &padded, kClipaField_Data2), 0);
    EXPECT_EQ(padded.fLength, 66);
    EXPECT_EQ(viewer->fParts[3].fLength, CardRender_Record()->fSecondPage.fLength) << "the text's rendered page";
    const char* decorations[] = {"clipa-image:snip_header.bmp", "clipa-image:snip_body.bmp",
                                 "clipa-image:snip_footer.bmp", "clipa-image:snip_button.bmp"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_STREQ(viewer->fParts[4 + i].fName, decorations[i]);
    EXPECT_EQ(viewer->fParts[4].fLength, 72776) << "the header picture file";
    EXPECT_EQ(viewer->fParts[7].fWidth, 140);
    EXPECT_EQ(viewer->fParts[7].fHeight, 44);
    // The button file is a 70 x 22 picture, shown at twice its size.
    std::ifstream button(fDir / "snip_button.bmp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(button)), {});
    EXPECT_EQ(bytes.size(), 4720u) << "the button is loaded from the temporary folder";
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(viewer->fParts[8].fIndex, 1) << "the footer page";
    // A page on the web gets the details form, its button labelled with the
    // glue's text; any other URL a footer without it.
    EXPECT_EQ(viewer->fParts[8].fLength, int32_t(SnipFooter(true).size()));
    // The record's date is the moment it was shown, "YY/MM/DD hh:mm".
    const char* date = nullptr;
    int32_t dateLength = 0;
    TClipaText dateField;
    ASSERT_EQ(ClipaRecord_GetField(CardRender_Record(), &dateField, kClipaField_Date), 0);
    date = dateField.fText;
    dateLength = dateField.fLength;
    const std::string shown(date, size_t(dateLength));
    EXPECT_TRUE(shown == shownAt.first || shown == shownAt.second) << shown;
    TAbiVariant none{};
    EXPECT_EQ(StartCapture(&none), 0);
    EXPECT_EQ(Capture_State()->fKind, kCaptureKind_None);
    std::string ftp = kSnip;
    ftp.replace(ftp.find("HTTP://"), 7, "ftp://");
    Show(ftp.c_str());
    ASSERT_EQ(Capture(), 0);
    ASSERT_EQ(Capture_MailViewer()->fPartCount, 9);
    EXPECT_EQ(Capture_MailViewer()->fParts[8].fLength, int32_t(SnipFooter(false).size()));
    EXPECT_EQ(StartCapture(&none), 0);
}

TEST_F(CardTest, ACardShowsItsMailParts)
{
    Show(kCard);
    ASSERT_EQ(Capture(), 0);
    const TMailViewer* viewer = Capture_MailViewer();
    ASSERT_EQ(viewer->fPartCount, 5);
    EXPECT_STREQ(viewer->fParts[1].fName, "clipa-image:zadad") << "its own picture does not decode: the placeholder";
    EXPECT_EQ(viewer->fParts[1].fLength, 49);
    EXPECT_EQ(viewer->fParts[2].fType, 12) << "no text: an empty text part";
    EXPECT_STREQ(viewer->fParts[3].fName, "clipa-image:card_body.bmp");
    EXPECT_STREQ(viewer->fParts[4].fName, "cid:img1");
    EXPECT_EQ(viewer->fParts[4].fType, 14);
    EXPECT_EQ(viewer->fParts[4].fLength, 3);
}

// The icon: the card's own inline picture when it decodes, else the
// category's table icon, else the placeholder.
TEST_F(CardTest, TheIconFollowsTheCategoryOrTheCardsOwnPicture)
{
    const std::string gif = "R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=";  // a 1 x 1 GIF, 35 bytes
    struct Row {
        const char* name;
        std::string card;
        const char* icon;
        int32_t length;  // -1: any
    };
    const auto snip = [](const char* cat) {
        return std::string("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: ") + cat + "\r\n\r\n";
    };
    const Row rows[] = {
        {"000A", snip("000A"), "clipa-image:0010.gif", -1},
        {"000a", snip("000a"), "clipa-image:0010.gif", -1},
        {"00FF is past the table", snip("00FF"), "clipa-image:zadad", 49},
        {"0000 is the empty entry", snip("0000"), "clipa-image:zadad", 49},
        {"a decodable own picture",
         "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nCat: 0001\r\n\r\n"
         "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\n"
         "Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <i>\r\n"
         "Content-Disposition: inline; filename=i.gif\r\n\r\n" + gif + "\r\n--B--\r\n",
         "clipa-image:zadad", 35},
    };
    for (const Row& row : rows) {
        Show(row.card.c_str());
        ASSERT_EQ(Capture(), 0) << row.name;
        const TMailViewer* viewer = Capture_MailViewer();
        ASSERT_GE(viewer->fPartCount, 2) << row.name;
        EXPECT_STREQ(viewer->fParts[1].fName, row.icon) << row.name;
        if (row.length >= 0) {
            EXPECT_EQ(viewer->fParts[1].fLength, row.length) << row.name;
        }
        TAbiVariant none{};
        EXPECT_EQ(StartCapture(&none), 0);
        (void)plat::WindowDestroy(fHost);
        fHost = 0;
        HostSettings_CloseViewers(GetBrowserGlue());
    }
}

TEST_F(CardTest, NoCardNoCapture)
{
    EXPECT_EQ(Capture(), 20);
    EXPECT_EQ(Capture_State()->fKind, kCaptureKind_None);
}

}  // namespace
