// The snippet-card pages over the stand-in card record and viewer: the
// built-in pictures and icons, opening cards, their parts, details links
// and the size check of downloaded card data.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application/win32/pages/hostpages_ClipaPage.h"
#include "kernel/tova/libtova/clib/tova_clib_base64.h"
#include "kernel/tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// One message box the code under test asked for, as RecordBox saw it. The caption is not kept, so
// no test here can check it.
struct TBox {
    std::string fText;
    int32_t fFlags;
    // The download timer's kill count at the moment the box came up. Reading it later could not
    // tell a timer stopped before the message from one stopped after it.
    int32_t fTimerKillsBefore;
};
// Global because the services table takes a plain function pointer, which cannot reach the
// fixture. SetUp empties it, and tests that go through several cases clear it between them.
std::vector<TBox> gBoxes;
// The result RecordBox hands back for each box. SetUp puts it back to 1, so a test that needs
// another answer sets it just before the call.
int32_t gAnswer = 1;

int32_t RecordBox(void*, const char* text, const char*, int32_t flags)
{
    gBoxes.push_back({text, flags, KernelHostWnd_DownloadTimerKills()});
    return gAnswer;
}

std::string Base64(const std::string& text)
{
    // The first call passes no buffer and only asks for the room needed. The second call writes,
    // and its return value trims the string, so any slack from the estimate does not end up in the
    // card.
    std::string out(static_cast<size_t>(tova_format_base64(nullptr, text.data(), int32_t(text.size()), nullptr, 0, nullptr)), 0);
    out.resize(size_t(tova_format_base64(out.data(), text.data(), int32_t(text.size()), nullptr, 0, nullptr)));
    return out;
}

std::string Snip(const std::string& url, const std::string& body, const std::string& cat = "00fc",
                 const std::string& version = "1.0")
{
    // Builds a whole snippet card: a header block, a blank line, then the record lines. The body
    // travels as Base64, so a CR or LF inside it cannot end the Data2 line early.
    return "Clipa\r\nVersion: " + version + "\r\nType: SNIP\r\n\r\nURL: " + url + "\r\nData2: " + Base64(body) +
           "\r\nCat: " + cat + "\r\n\r\n";
}

std::string Part(const TClipaViewer* viewer, int32_t part)
{
    // The length is stored beside the pointer and is what counts, so a part may hold zero bytes. A
    // part that was never set reads as an empty string, the same as a part set to nothing.
    return viewer->fParts[part] ? std::string(viewer->fParts[part], size_t(viewer->fPartLengths[part])) : std::string();
}

// Reads four bytes, lowest first: 78 19 01 00 gives 0x11978, which is 72056. The top byte is cast
// before the shift because a byte of 0x80 or more would otherwise be shifted into the sign bit of
// an int.
uint32_t U32(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24; }

// Gives each test a temporary folder of its own, recorded message boxes, a fixed clock and started
// card pages. The base class is set up first and torn down last, so all of this happens between
// its two steps.
class ClipaPageTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/k2cardXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
        // Has to come before ClipaPage_Initialize, which writes the button bitmap into this folder
        // and fails when it cannot.
        KernelHostCore_SetTemporaryPath(fFolder.c_str());
        // Static, since only its address is handed over and the table must still exist after SetUp
        // returns.
        static const TKernelHostWndServices services{nullptr, RecordBox, nullptr};
        KernelHostWnd_SetServices(&services);
        gBoxes.clear();
        gAnswer = 1;
        // The month argument counts from 0: the 4 here comes out as month 05 in the date field of
        // an opened card.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        ASSERT_EQ(ClipaPage_Initialize(), 1);
    }
    void TearDown() override
    {
        // The pages are finalized while their folder and the base class are still there. The test
        // of failed starts reaches this with nothing started, so finalizing has to cope with that
        // too.
        ClipaPage_Finalize();
        KernelHostWnd_SetServices(nullptr);
        std::system(("rm -rf " + fFolder).c_str());
        Tova2MemoryTest::TearDown();
    }
    std::string Write(const std::string& text)
    {
        // One fixed name, so each call replaces the card before it. A path returned earlier then
        // leads to the newest text.
        const std::string path = fFolder + "/card.txt";
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        return path;
    }
    std::string Field(int32_t field)
    {
        char out[512];
        // Any result other than 0 becomes the marker "<28>", so a test that compares with it
        // learns that the field was refused, not which code came back.
        return ClipaPage_GetField(field, out, sizeof out) == 0 ? std::string(out) : std::string("<28>");
    }
    std::string fFolder;
};

TEST_F(ClipaPageTest, BuiltInPicturesHaveTheirNamesSizesAndFormats)
{
    struct TRow {
        int32_t index;
        const char* name;
        int32_t size;
        int32_t width;
        int32_t height;
    };
    // The bitmap sizes follow from 24-bit rows padded to a multiple of four bytes. The button has
    // 70 * 3 = 210 bytes a row, padded to 212, times 20 rows is 4240. With 54 bytes of headers and
    // 2 more bytes that makes 4296. The footer has no such extra bytes: 720 * 77 + 54 = 55494.
    static constexpr TRow kRows[] = {{0, "card_body.gif", 4240, 240, 101},
                                     {1, "snip_body.bmp", 72056, 240, 100},
                                     {2, "snip_header.bmp", 72776, 240, 101},
                                     {3, "snip_footer.bmp", 55494, 240, 77},
                                     {4, "snip_button.bmp", 4296, 70, 20}};
    for (const TRow& row : kRows) {
        const TClipaImage* image = ClipaPage_Image(row.index);
        ASSERT_NE(image, nullptr) << row.name;
        EXPECT_STREQ(image->fName, row.name);
        EXPECT_EQ(image->fSize, row.size) << row.name;
        if (row.index == 0) {
            EXPECT_EQ(std::memcmp(image->fData, "GIF89a", 6), 0);
            // A GIF keeps its width and height as 16-bit numbers, low byte first, right after the
            // six signature bytes.
            EXPECT_EQ(image->fData[6] | image->fData[7] << 8, row.width);
            EXPECT_EQ(image->fData[8] | image->fData[9] << 8, row.height);
            EXPECT_EQ(image->fData[row.size - 1], 0x3B) << "the trailer ends the file";
        } else {
            EXPECT_EQ(std::memcmp(image->fData, "BM", 2), 0);
            // In a bitmap the file size stands at offset 2, the width at 18, the height at 22 and
            // the bits per pixel at 28. The stored size must agree with the table, so a picture
            // cut short would fail here.
            EXPECT_EQ(U32(image->fData + 2), uint32_t(row.size));
            EXPECT_EQ(U32(image->fData + 18), uint32_t(row.width));
            EXPECT_EQ(U32(image->fData + 22), uint32_t(row.height));
            EXPECT_EQ(image->fData[28], 24);
        }
    }
    // The button went to the temporary folder and came back as the bitmap.
    FILE* file = std::fopen((fFolder + "/snip_button.bmp").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // Larger than the 4296 bytes expected, so a file that is too long shows up as a wrong count
    // instead of being cut to the right one.
    std::vector<uint8_t> written(5000);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    std::fclose(file);
    ASSERT_EQ(written.size(), 4296u);
    EXPECT_EQ(std::memcmp(written.data(), ClipaPage_Image(4)->fData, 4296), 0);
    ASSERT_EQ(ClipaPage_State()->fButtonSize, 4296);
}

TEST_F(ClipaPageTest, StartFailsWithoutATemporaryFolder)
{
    // SetUp has already started the pages, so they are shut down first. Otherwise the pictures of
    // that good start could hide what a failed one leaves.
    ClipaPage_Finalize();
    KernelHostCore_SetTemporaryPath("");
    EXPECT_EQ(ClipaPage_Initialize(), 0);
    KernelHostCore_SetTemporaryPath((fFolder + "/missing").c_str());
    EXPECT_EQ(ClipaPage_Initialize(), 0);
    EXPECT_EQ(ClipaPage_Image(0), nullptr) << "a failed start keeps nothing";
}

TEST_F(ClipaPageTest, ACatOfFourHexadecimalDigitsNamesItsIcon)
{
    struct TRow {
        const char* cat;
        const char* icon;  // none: no icon
    };
    // The cat is read as hexadecimal and the icon is named in decimal with four digits: 00fc is
    // 252, so 0252.gif, and 000a is 10, so 0010.gif. Letter case does not matter. Exactly four
    // digits are required, so 0fc and 000fc find nothing although their value would be 252.
    static constexpr TRow kRows[] = {{"00fc", "0252.gif"}, {"00FC", "0252.gif"}, {"0001", "0001.gif"},
                                     {"000a", "0010.gif"}, {"0000", nullptr},    {"00fd", nullptr},
                                     {"0fc", nullptr},     {"000fc", nullptr},   {"00g1", nullptr}};
    for (const TRow& row : kRows) {
        const TClipaImage* icon = ClipaPage_Icon(row.cat, int32_t(std::strlen(row.cat)));
        if (!row.icon) {
            EXPECT_EQ(icon, nullptr) << row.cat;
            continue;
        }
        ASSERT_NE(icon, nullptr) << row.cat;
        EXPECT_STREQ(icon->fName, row.icon);
        EXPECT_EQ(std::memcmp(icon->fData, "GIF89a", 6), 0);
        EXPECT_EQ(icon->fData[6], 30) << "icons are 30 pixels wide";
    }
}

TEST_F(ClipaPageTest, SnipBodyCellsCountLinesOfTwenty)
{
    struct TRow {
        const char* name;
        std::string text;
        int32_t cells;
    };
    // A line break fills up the rest of its line: 5 characters and a CR make 20. After 20
    // characters the CR stands on a new, empty line and fills that too, making 40. A two-byte
    // character does not split across lines: with 19 cells used, one blank is counted and the
    // character starts the next line, so 19 + 1 + 2 = 22. The last literal is in two pieces
    // because a following "a" would be read as part of the hex escape.
    const TRow kRows[] = {
        {"20 and CR", std::string(20, 'a') + "\r", 40},
        {"5 and CR", "abcde\r", 20},
        {"CR LF once", "abcde\r\n", 20},
        {"LF", "abcde\n", 20},
        {"plain", "abc", 3},
        {"double-byte at the line's end", std::string(19, 'a') + "\x88\xEA", 22},
        {"pictogram at the line's end", std::string(19, 'a') + "\xF8\x9F", 22},
        {"double-byte inside", "\x88\xEA" "a", 3},
    };
    for (const TRow& row : kRows)
        EXPECT_EQ(ClipaPage_CountCells(row.text.data(), int32_t(row.text.size())), row.cells) << row.name;
}

TEST_F(ClipaPageTest, OpeningASnipShowsItsPartsPicturesAndDate)
{
    const std::string path = Write(Snip("http://clipa.example/more", "hello"));
    // The second argument is the address the page is shown under, not where the file is read. It
    // becomes the current URL checked below.
    TClipaViewer* viewer = ClipaPage_Open(path.c_str(), "file:///card");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_TRUE(ClipaPage_State()->fShown);
    EXPECT_TRUE(viewer->fShown);
    EXPECT_STREQ(viewer->fRootURL, "http:///");
    EXPECT_STREQ(KernelHostWnd_CurrentURL(), "file:///card");
    EXPECT_EQ(Field(8), "09/05/01 12:00") << "two-digit year, month from 1";
    EXPECT_EQ(Field(3), "http://clipa.example/more") << "an empty title takes the URL";
    // The body is padded to 100 cells: 5 characters and 95 blanks.
    EXPECT_EQ(Field(4), "hello" + std::string(95, ' '));
    // The card is shown in three parts: 0 is the header, 1 the footer and 2 the body. The body
    // holds the padded text, so its blanks are part of what is rendered.
    EXPECT_EQ(Part(viewer, 2), Field(4)) << "the rendered body is part 2";
    EXPECT_NE(Part(viewer, 0).find("clipa-image:0252.gif"), std::string::npos) << "the resolver named the icon";
    // A picture is found by part and name together. The same name can therefore be present in one
    // part and absent in another, as the two lookups of this icon show.
    const TClipaViewerItem* icon = ClipaViewer_FindData(viewer, 0, "clipa-image:0252.gif");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->fIcon, 1);
    EXPECT_EQ(ClipaViewer_FindData(viewer, 2, "clipa-image:0252.gif"), nullptr) << "a snip's icon is the header's";
    EXPECT_NE(ClipaViewer_FindData(viewer, 0, "clipa-image:snip_header.bmp"), nullptr);
    EXPECT_NE(ClipaViewer_FindData(viewer, 2, "clipa-image:snip_body.bmp"), nullptr);
    EXPECT_NE(ClipaViewer_FindData(viewer, 1, "clipa-image:snip_footer.bmp"), nullptr);
    // The button is a form whose action is the link "substantiate:". Pressing it leads to
    // ClipaPage_OnLink, which knows that exact text, so the two must change together.
    EXPECT_EQ(Part(viewer, 1),
              "<html><head><title></title></head><body background=\"clipa-image:snip_footer.bmp\">"
              "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">"
              "<form method=\"GET\" action=\"substantiate:\"><input type=\"submit\" value=\"Details\"></form>"
              "</td></tr></table></body></html>");
}

TEST_F(ClipaPageTest, OnlyPlainHTTPCardsGetTheDetailsButton)
{
    struct TRow {
        const char* url;
        bool button;
    };
    // The scheme is compared without regard to case. A card with no URL at all still opens and
    // only lacks the button.
    static constexpr TRow kRows[] = {
        {"http://a/", true}, {"HTTP://a/", true}, {"https://a/", false}, {"ftp://a/", false}, {"", false}};
    for (const TRow& row : kRows) {
        // The path is a temporary string, which lives until the end of this full expression and so
        // outlasts the call. Each round opens over the card of the round before, with no close in
        // between.
        TClipaViewer* viewer = ClipaPage_Open(Write(Snip(row.url, "x")).c_str(), "loc");
        ASSERT_NE(viewer, nullptr) << row.url;
        EXPECT_EQ(Part(viewer, 1).find("<form") != std::string::npos, row.button) << row.url;
        // The table around the button is closed in either case, so leaving out the form must not
        // leave out the end of the page.
        EXPECT_NE(Part(viewer, 1).find("</td></tr></table></body></html>"), std::string::npos);
    }
}

TEST_F(ClipaPageTest, AnEmptyTitleAndURLIsUntitled)
{
    ASSERT_NE(ClipaPage_Open(Write(Snip("", "x")).c_str(), "loc"), nullptr);
    // With no title and no URL to take its place, the title field falls back to this fixed
    // double-byte text.
    EXPECT_EQ(Field(3), "\x96\xB3\x91\xE8");
    EXPECT_EQ(Field(2), "<28>") << "an empty field gives result 28";
    EXPECT_EQ(Field(42), "<28>");
}

TEST_F(ClipaPageTest, RefusedFilesShowTheirTextAndNothing)
{
    struct TRow {
        const char* name;
        std::string text;
        bool detailsRequested;
        const char* message;
    };
    // The message depends on the type line, the version and whether details were asked for. A card
    // whose first line is not "Clipa" counts as broken, and a broken CARD is reported differently
    // once details were requested. A broken SNIP gives the same message as a file without a type
    // line.
    const TRow kRows[] = {
        {"no type line", "hello\r\n", false, "Unable to download Clipa."},
        {"a version that cannot be saved", Snip("http://a/", "x", "00fc", "2.0"), false, "This Clipa can not be saved."},
        {"a broken card", "Clipx\r\nVersion: 1.0\r\nType: CARD\r\n\r\n", false, "Error in Clipa data. Unable to download.."},
        {"a broken card after details", "Clipx\r\nType: CARD\r\n\r\n", true, "Data error. Unable to download."},
        {"a broken snip", "Clipx\r\nType: SNIP\r\n\r\n", false, "Unable to download Clipa."},
    };
    for (const TRow& row : kRows) {
        gBoxes.clear();
        // Set by hand so that a row can choose its case without a details link being followed
        // first. It is written for every row, so no row inherits the flag of the one before.
        ClipaPage_State()->fDetailsRequested = row.detailsRequested;
        EXPECT_EQ(ClipaPage_Open(Write(row.text).c_str(), "loc"), nullptr) << row.name;
        ASSERT_EQ(gBoxes.size(), 1u) << row.name;
        EXPECT_EQ(gBoxes[0].fText, row.message) << row.name;
        EXPECT_EQ(gBoxes[0].fFlags, 257);
        EXPECT_FALSE(ClipaPage_State()->fShown);
        EXPECT_EQ(ClipaPage_State()->fViewer, nullptr);
    }
    gBoxes.clear();
    EXPECT_EQ(ClipaPage_Open((fFolder + "/none.txt").c_str(), "loc"), nullptr);
    EXPECT_TRUE(gBoxes.empty()) << "a file that cannot be read shows no message";
}

TEST_F(ClipaPageTest, ACardShowsItsMIMETextAndAttachments)
{
    // One HTML part and three pictures. The first two share the name a.gif but have different
    // content ids, so the test shows that a repeat is judged by the name and not by the id.
    const std::string mime =
        "Content-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<p>card</p>\r\n"
        "--b\r\nContent-Type: image/gif; name=\"a.gif\"\r\nContent-ID: <pic1>\r\n\r\nGIF89a-1\r\n"
        "--b\r\nContent-Type: image/gif; name=\"a.gif\"\r\nContent-ID: <pic2>\r\n\r\nGIF89a-2\r\n"
        "--b\r\nContent-Type: image/bmp; name=\"b.bmp\"\r\nContent-ID: <pic3>\r\n\r\nBM\r\n--b--\r\n";
    // A CARD carries its MIME text after the blank line that ends the record, where a SNIP has its
    // body in a Data2 line.
    const std::string card = "Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nURL: http://a/\r\nCat: 0001\r\n\r\n" + mime;
    TClipaViewer* viewer = ClipaPage_Open(Write(card).c_str(), "loc");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(Part(viewer, 2), "<p>card</p>");
    EXPECT_NE(ClipaViewer_FindData(viewer, 0, "clipa-image:0001.gif"), nullptr) << "header icon";
    EXPECT_NE(ClipaViewer_FindData(viewer, 2, "clipa-image:0001.gif"), nullptr) << "body icon";
    EXPECT_NE(ClipaViewer_FindData(viewer, 0, "clipa-image:card_body.gif"), nullptr);
    const TClipaViewerItem* first = ClipaViewer_FindData(viewer, 2, "cid:pic1");
    ASSERT_NE(first, nullptr);
    // The length is 8: the line break before the next boundary belongs to the boundary, not to the
    // picture.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first->fData), size_t(first->fLength)), "GIF89a-1");
    EXPECT_EQ(ClipaViewer_FindData(viewer, 2, "cid:pic2"), nullptr) << "a name taken already is skipped";
    const TClipaViewerItem* bmp = ClipaViewer_FindData(viewer, 2, "cid:pic3");
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->fKind, 5);
    EXPECT_EQ(Part(viewer, 1), "") << "a card is built without footer";
}

TEST_F(ClipaPageTest, DownloadsAreCheckedForStatusAndSize)
{
    struct TRow {
        int32_t status;
        const char* type;
        int32_t length;
        int32_t accepted;
        const char* message;
    };
    // Both limits include their last value: 1024 bytes for a snippet in either letter case, 102400
    // for a card. The status is judged before the size, since 5000 bytes of SNIP with status 500
    // get the status message. The statuses 302 and 304 pass like 200.
    static constexpr TRow kRows[] = {
        {200, "SNIP", 1024, 1, nullptr},
        {200, "SNIP", 1025, 0, "Size of this page is not supported."},
        {200, "snip", 1025, 0, "Size of this page is not supported."},
        {200, "CARD", 100000, 1, nullptr},
        {304, "CARD", 102400, 1, nullptr},
        {200, "CARD", 102401, 0, "Size of this page is not supported."},
        {302, "SNIP", 10, 1, nullptr},
        {404, "CARD", 10, 0, "Unable to download data."},
        {500, "SNIP", 5000, 0, "Unable to download data."},
    };
    for (const TRow& row : kRows) {
        std::string data = std::string("Clipa\r\nVersion: 1.0\r\nType: ") + row.type + "\r\n\r\n";
        // Pads or cuts the header to the exact length of the row. At 10 bytes only "Clipa", its
        // line end and "Ver" remain, so those rows have no type line, and status 302 is still
        // accepted.
        data.resize(size_t(row.length), 'x');
        gBoxes.clear();
        const int32_t kills = KernelHostWnd_DownloadTimerKills();
        EXPECT_EQ(ClipaPage_CheckDownload(row.status, data.data(), row.length), row.accepted) << row.status << row.length;
        if (!row.message) {
            EXPECT_TRUE(gBoxes.empty());
            continue;
        }
        ASSERT_EQ(gBoxes.size(), 1u);
        EXPECT_EQ(gBoxes[0].fText, row.message);
        // RecordBox noted the counter while the box was up. Exactly one more than before the call
        // means the timer had been stopped once by then.
        EXPECT_EQ(gBoxes[0].fTimerKillsBefore, kills + 1) << "the timer stops before the message";
    }
}

TEST_F(ClipaPageTest, DetailsLinksAskAndFetch)
{
    EXPECT_EQ(ClipaPage_OnLink("substantiate:"), 0) << "no card shown";
    ASSERT_NE(ClipaPage_Open(Write(Snip("http://clipa.example/d", "x")).c_str(), "loc"), nullptr);
    // Fetching with an empty URL makes the last details URL empty, so the check after the declined
    // question cannot be met or upset by an earlier fetch.
    ClipaRecord_FetchDetails(nullptr, "");
    // With answer 7 nothing is fetched, with 6 the details are. The link counts as handled both
    // times, so the return value does not tell whether a fetch was started.
    gAnswer = 7;
    EXPECT_EQ(ClipaPage_OnLink("substantiate:"), 1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].fText, "Connect to site to download data?");
    EXPECT_EQ(gBoxes[0].fFlags, 2052);
    EXPECT_STREQ(ClipaRecord_LastDetailsURL(), "");
    EXPECT_FALSE(ClipaPage_State()->fDetailsRequested);
    gAnswer = 6;
    // The fetch takes the URL stored in the open card, as the link itself carries none.
    EXPECT_EQ(ClipaPage_OnLink("substantiate:"), 1);
    EXPECT_STREQ(ClipaRecord_LastDetailsURL(), "http://clipa.example/d");
    EXPECT_TRUE(ClipaPage_State()->fDetailsRequested);
    EXPECT_NE(ClipaPage_State()->fDetailsPane, nullptr);
    gBoxes.clear();
    EXPECT_EQ(ClipaPage_OnLink("substantiate_inval:"), 1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].fText, "Unable to download data.");
    EXPECT_EQ(gBoxes[0].fFlags, 1);
    EXPECT_EQ(ClipaPage_State()->fDetailsPane, nullptr) << "the pane left from before is closed";
    EXPECT_EQ(ClipaPage_OnLink("http://other/"), 0);
}

TEST_F(ClipaPageTest, ARefusedDetailsLinkMayFollowTheServersAddress)
{
    ASSERT_NE(ClipaPage_Open(Write(Snip("http://a/", "x")).c_str(), "loc"), nullptr);
    // The link is recognized even with a server's address in front of it, while an ordinary http
    // address is left to the caller with result 0.
    EXPECT_EQ(ClipaPage_OnLink("http://clipa.example/substantiate_inval:"), 1);
    ASSERT_EQ(gBoxes.size(), 1u);
    EXPECT_EQ(gBoxes[0].fText, "Unable to download data.");
}

TEST_F(ClipaPageTest, CardPagesTakeTheirFontBaseAndJumpInsideTheViewer)
{
    struct TRow {
        int32_t setting;
        int32_t base;
    };
    // The base halves from 96 to 48 to 24 and is 0 from setting 3 on. It is taken when a card
    // opens, so the setting has to be made before the open.
    static constexpr TRow kRows[] = {{0, 96}, {1, 48}, {2, 24}, {3, 0}, {4, 0}};
    for (const TRow& row : kRows) {
        KernelHostCore_SetFontSizeSetting(row.setting);
        ASSERT_NE(ClipaPage_Open(Write(Snip("http://a/", "x")).c_str(), "loc"), nullptr);
        EXPECT_EQ(TBrowser_CardBaseSize(), row.base) << row.setting;
    }
    // The fixture does not reset this setting, so the test puts it back to one with a base of 0
    // and does not pass 4 on to later tests.
    KernelHostCore_SetFontSizeSetting(3);
    EXPECT_EQ(ClipaPage_FragmentJump("part2"), 1);
    EXPECT_STREQ(TViewerWindow_LastFragment(), "part2");
    ClipaPage_Close();
    EXPECT_EQ(ClipaPage_FragmentJump("part3"), 0) << "no card shown";
}

TEST_F(ClipaPageTest, TheResolverNamesThePicturesOfTheKind)
{
    EXPECT_EQ(ClipaPage_ResolveImage(nullptr, 0, nullptr), -8);
    TClipaStyle style{};
    // The resolver takes the kind of card from the state, not from its arguments. The flag must be
    // right before each call.
    ClipaPage_State()->fSnippet = tova_true;
    ASSERT_EQ(ClipaPage_ResolveImage("00fc", 4, &style), 0);
    EXPECT_EQ(style.fHostWord, ClipaPage_State());
    EXPECT_STREQ(style.fIconURL, "clipa-image:0252.gif");
    EXPECT_STREQ(style.fHeaderImage, "clipa-image:snip_header.bmp");
    EXPECT_STREQ(style.fBodyImage, "clipa-image:snip_body.bmp");
    // The three names are copies the caller owns and has to free. Those a kind lacks stay null,
    // which is why the card case below frees only its header image.
    for (char* copy : {style.fIconURL, style.fHeaderImage, style.fBodyImage})
        tova2::tova_std_memory_free(copy);
    // Cleared so that the pointers just freed are not taken for results of the next call.
    style = TClipaStyle{};
    ClipaPage_State()->fSnippet = tova_false;
    ASSERT_EQ(ClipaPage_ResolveImage("0000", 4, &style), 0);
    EXPECT_EQ(style.fIconURL, nullptr) << "entry 0 is empty";
    EXPECT_STREQ(style.fHeaderImage, "clipa-image:card_body.gif");
    EXPECT_EQ(style.fBodyImage, nullptr);
    tova2::tova_std_memory_free(style.fHeaderImage);
    ClipaPage_State()->fSnippet = tova_true;
    Tova2FailEachAllocation(
        [&] {
            // Reset in every round, since the lambda works on the outer variable and would
            // otherwise see the pointers of the round before.
            style = TClipaStyle{};
            const int32_t result = ClipaPage_ResolveImage("00fc", 4, &style);
            // Nothing is freed after a failed call, so the resolver itself must give back any copy
            // it had made before running out of memory.
            if (result == 0)
                for (char* copy : {style.fIconURL, style.fHeaderImage, style.fBodyImage})
                    tova2::tova_std_memory_free(copy);
            return result == 0;
        },
        [&] { EXPECT_EQ(style.fIconURL, nullptr); });
}

TEST_F(ClipaPageTest, ClosingForgetsTheCardAndReopeningShowsItAgain)
{
    const std::string path = Write(Snip("http://a/", "x"));
    ASSERT_NE(ClipaPage_Open(path.c_str(), "loc"), nullptr);
    // Reopening takes no arguments: it uses the path and location kept from the last open, which
    // closing discards.
    TClipaViewer* again = ClipaPage_Reopen();
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(ClipaPage_State()->fPath, path.c_str());
    EXPECT_STREQ(ClipaPage_State()->fLocation, "loc");
    ClipaPage_Close();
    EXPECT_FALSE(ClipaPage_State()->fShown);
    EXPECT_EQ(ClipaPage_State()->fViewer, nullptr);
    EXPECT_EQ(Field(2), "<28>");
    EXPECT_EQ(ClipaPage_Reopen(), nullptr) << "path and location are forgotten";
}

TEST_F(ClipaPageTest, OpeningRunsOutOfMemoryCleanly)
{
    // Written once outside the lambda, so the rounds with failing memory cover only opening and
    // closing.
    const std::string path = Write(Snip("http://a/", "x"));
    Tova2FailEachAllocation(
        [&] {
            const bool opened = ClipaPage_Open(path.c_str(), "loc") != nullptr;
            // Closes after a failed open as well as a good one, so every round starts with no card
            // shown.
            ClipaPage_Close();
            return opened;
        },
        [&] { EXPECT_FALSE(ClipaPage_State()->fShown); });
}

}  // namespace
