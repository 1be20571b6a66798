// The snippet card's capture page over the stand-in card record and
// message viewer: the picture types and ids, the icon, frame and MIME
// images, the parts the card leaves empty with the footer's exact bytes,
// and the whole page of a loaded SNIP and CARD.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "application/win32/pages/hostpages_ClipaCapture.h"
#include "application/win32/pages/hostpages_ClipaPage.h"
#include "kernel/tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Runs the capture page from a card file to the finished viewer, and also calls its steps one by
// one. Load writes a card into the test's folder and opens it with ClipaPage_Open;
// CaptureClipaPage then fills fViewer, fRecord and fImages, which Part, Field and Item read back.
// SetUp puts the temporary path, the host services and a fixed clock in place before
// ClipaPage_Initialize, and TearDown releases the test's objects before it finalizes the page. Two
// tests repeat their work under failing allocations.
int32_t NoBox(void*, const char*, const char*, int32_t) { return 1; }

std::string Base64(const std::string& text)
{
    // The first call has no output buffer and only gives the size to reserve; the answer of the
    // second call sets the final length.
    std::string out(size_t(tova_format_base64(nullptr, text.data(), int32_t(text.size()), nullptr, 0, nullptr)), 0);
    out.resize(size_t(tova_format_base64(out.data(), text.data(), int32_t(text.size()), nullptr, 0, nullptr)));
    return out;
}

// Goes by the stored length and not by a NUL. A part that was never set and an empty part both
// read as an empty string.
std::string Part(const TClipaViewer* viewer, int32_t part)
{
    return viewer->fParts[part] ? std::string(viewer->fParts[part], size_t(viewer->fPartLengths[part])) : std::string();
}

// The expected footer is kFooterStart, then kButton when there is a details URL, then kFooterEnd.
// The tests compare the joined text byte for byte, so a change of markup in the page has to be
// made here too.
constexpr char kFooterStart[] =
    "<html><head><title></title></head><body background=\"clipa-image:snip_footer.bmp\">"
    "<table border=\"0\" width=\"240\"><tr><td width=\"80\"></td><td height=\"34\">";
constexpr char kButton[] =
    "<form method=\"GET\" action=\"substantiate:\"><input type=\"submit\" value=\"Details\"></form>";
constexpr char kFooterEnd[] = "</td></tr></table></body></html>";

// Each test gets its own viewer and record. fImages starts zeroed, so TearDown can free it even
// when the test never filled it.
class ClipaCaptureTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        char pattern[] = "/tmp/k2capXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
        KernelHostCore_SetTemporaryPath(fFolder.c_str());
        // Static, so that the pointer handed over stays valid after SetUp returns.
        static const TKernelHostWndServices services{nullptr, NoBox, nullptr};
        KernelHostWnd_SetServices(&services);
        // The month counts from 0: 4 is May, and a capture at this time is dated "09/05/01 12:30".
        TovaTestDate::Set(2009, 4, 1, 12, 30, 0);
        ASSERT_EQ(ClipaPage_Initialize(), 1);
        fViewer = ClipaViewer_New();
        fRecord = ClipaRecord_New();
        ASSERT_NE(fViewer, nullptr);
        ASSERT_NE(fRecord, nullptr);
    }
    void TearDown() override
    {
        ClipaImageList_Free(&fImages);
        ClipaRecord_Delete(fRecord);
        ClipaViewer_Delete(fViewer);
        ClipaPage_Finalize();
        // The services are global, so they are taken away again and do not carry over into the
        // next test.
        KernelHostWnd_SetServices(nullptr);
        std::system(("rm -rf " + fFolder).c_str());
        Tova2MemoryTest::TearDown();
    }
    // Loads the card into the kernel as a downloaded card would be.
    void Load(const std::string& text)
    {
        // The file stays on disk after loading because CaptureClipaPage needs it again; removing
        // it makes the capture answer -1.
        const std::string path = fFolder + "/card.txt";
        // Binary mode keeps the CR LF line ends and the message bytes exactly as the test wrote
        // them.
        FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        // A failed ASSERT here leaves only Load; the calling test goes on with its next line.
        ASSERT_NE(ClipaPage_Open(path.c_str(), "file:///card"), nullptr);
    }
    std::string Field(int32_t field)
    {
        const char* text = nullptr;
        const int32_t n = ClipaRecord_GetField(fRecord, field, &text);
        // Negative answers, such as -100 for an empty field, also read as an empty string, so
        // Field cannot tell an empty field from an unknown one.
        return n > 0 ? std::string(text, size_t(n)) : std::string();
    }
    const TClipaViewerItem* Item(int32_t part, const char* id) { return ClipaViewer_FindData(fViewer, part, id); }

    std::string fFolder;
    TClipaViewer* fViewer = nullptr;
    TClipaRecord* fRecord = nullptr;
    TClipaImageList fImages{};
};

TEST(ClipaCaptureNames, PictureTypesGoByTheTextAfterTheLastDot)
{
    struct TRow {
        const char* name;
        int32_t type;
    };
    // Only the start of the extension counts, without regard to case, so "gifx" is still type 1.
    // An unknown extension, a name without a dot and a name ending in a dot all give 2, the same
    // as "jpg".
    static constexpr TRow kRows[] = {{"a.gif", 1},   {"a.GIF", 1},      {"a.gifx", 1}, {"a.png", 3},
                                     {"x.ifm", 10013}, {"a.b.Bmp", 5},  {"a.jpg", 2},  {"noext", 2},
                                     {"gif.", 2},    {"a.png.txt", 2}};
    for (const TRow& row : kRows)
        EXPECT_EQ(ClipaImageType(row.name), row.type) << row.name;
}

TEST_F(ClipaCaptureTest, ContentIdsLoseTheirAngleBracketsAndGetTheScheme)
{
    struct TRow {
        const char* id;
        const char* url;
    };
    // Brackets are stripped from the two ends only, however many there are: "<<a>>" becomes "a",
    // while those inside "a<b>c" stay. "<>" leaves nothing but the scheme.
    static constexpr TRow kRows[] = {{"<a1@x>", "cid:a1@x"}, {"<<a>>", "cid:a"}, {"plain", "cid:plain"},
                                     {"<>", "cid:"},         {"a<b>c", "cid:a<b>c"}};
    for (const TRow& row : kRows) {
        char* url = MakeClipaContentId(row.id);
        ASSERT_NE(url, nullptr);
        EXPECT_STREQ(url, row.url) << row.id;
        // The caller owns the URL that MakeClipaContentId returns.
        tova2::tova_std_memory_free(url);
    }
}

TEST_F(ClipaCaptureTest, OnlyAFourCharacterHexadecimalCategoryAddsAnIcon)
{
    struct TRow {
        const char* category;
        const char* url;  // none: no icon
    };
    // The category is hexadecimal but the picture name is decimal: 00fc is 15 * 16 + 12 = 252,
    // hence 0252.gif. Lengths other than four and any character that is no hexadecimal digit, a
    // space included, give no icon. "0000" is well formed, yet it has no icon either.
    static constexpr TRow kRows[] = {{"00fc", "clipa-image:0252.gif"}, {"00FC", "clipa-image:0252.gif"},
                                     {"0001", "clipa-image:0001.gif"}, {"0fc", nullptr},
                                     {"000fc", nullptr},               {"00g1", nullptr},
                                     {"0000", nullptr},                {"00 1", nullptr}};
    for (const TRow& row : kRows) {
        // Emptied for each row, so that the item count below speaks of this category alone.
        ClipaViewer_Reset(fViewer);
        EXPECT_EQ(AddClipaIcon(fViewer, row.category, int32_t(std::strlen(row.category)), 2), row.url ? 1 : 0)
            << row.category;
        EXPECT_EQ(fViewer->fItemCount, row.url ? 1 : 0) << row.category;
        if (row.url) {
            const TClipaViewerItem* icon = Item(2, row.url);
            ASSERT_NE(icon, nullptr) << row.category;
            EXPECT_EQ(icon->fKind, 1) << "a GIF";
            EXPECT_EQ(icon->fIcon, 1);
        }
    }
}

TEST_F(ClipaCaptureTest, FrameImagesAreTheBuiltInPicturesOfTheCardType)
{
    ASSERT_TRUE(AddClipaFrameImages(fViewer, tova_true));
    struct TRow {
        const char* url;
        int32_t image;
        int32_t type;
    };
    // The viewer gets header, body, footer in that order, while the built-in pictures are numbered
    // 2, 1, 3; the table keeps both, so a mix-up of two pictures shows in the lengths.
    static constexpr TRow kSnip[] = {{"clipa-image:snip_header.bmp", 2, 5},
                                     {"clipa-image:snip_body.bmp", 1, 5},
                                     {"clipa-image:snip_footer.bmp", 3, 5}};
    ASSERT_EQ(fViewer->fItemCount, 3);
    for (int32_t i = 0; i < 3; ++i) {
        const TClipaViewerItem& item = fViewer->fItems[i];
        EXPECT_STREQ(item.fId, kSnip[i].url) << "in order";
        EXPECT_EQ(item.fPart, 0);
        EXPECT_EQ(item.fKind, kSnip[i].type);
        // The stored length must be that of the built-in picture, so a frame image that was cut
        // short would fail here.
        EXPECT_EQ(item.fLength, ClipaPage_Image(kSnip[i].image)->fSize) << "the full length";
    }
    ClipaViewer_Reset(fViewer);
    ASSERT_TRUE(AddClipaFrameImages(fViewer, tova_false));
    ASSERT_EQ(fViewer->fItemCount, 1);
    EXPECT_STREQ(fViewer->fItems[0].fId, "clipa-image:card_body.gif");
    EXPECT_EQ(fViewer->fItems[0].fKind, 1);
    // Fixes the byte size of the card body GIF, so a change to that picture has to be followed
    // here.
    EXPECT_EQ(fViewer->fItems[0].fLength, 4240);
}

TEST_F(ClipaCaptureTest, PartsLeftEmptyAreFilledAndASnipGetsItsFooter)
{
    struct TRow {
        const char* name;
        tova_bool snip;
        const char* url;
        bool button;
    };
    // The button depends on the scheme being exactly http, in either case; https begins with the
    // same letters and still gets none. A card gets no footer at all, even with an http URL.
    static constexpr TRow kRows[] = {{"http snip", 1, "http://clipa.example/more", true},
                                     {"upper case scheme", 1, "HTTP://clipa.example/", true},
                                     {"https is no details URL", 1, "https://clipa.example/", false},
                                     {"ftp snip", 1, "ftp://clipa.example/", false},
                                     {"no URL", 1, nullptr, false},
                                     {"card", 0, "http://clipa.example/more", false}};
    for (const TRow& row : kRows) {
        ClipaViewer_Reset(fViewer);
        ASSERT_TRUE(SetClipaPageParts(fViewer, 0, 0, row.snip, row.url,
                                      row.url ? int32_t(std::strlen(row.url)) : 0))
            << row.name;
        // An unset header becomes a blank page with a rule, whereas an unset part 2 stays empty.
        EXPECT_EQ(Part(fViewer, 0), "<html><head><title></title></head><body><hr></body></html>") << row.name;
        EXPECT_EQ(Part(fViewer, 2), "") << row.name;
        const std::string footer =
            row.snip ? std::string(kFooterStart) + (row.button ? kButton : "") + kFooterEnd : std::string();
        EXPECT_EQ(Part(fViewer, 1), footer) << row.name;
    }
    // Parts the card set stay as they are.
    ClipaViewer_Reset(fViewer);
    ASSERT_TRUE(ClipaViewer_SetPart(fViewer, 0, 0, "<p>head</p>", 11));
    // The first flag is 1 here, which says that part 0 is already set, so the blank header must
    // not replace it.
    ASSERT_TRUE(SetClipaPageParts(fViewer, 1, 0, 0, nullptr, 0));
    EXPECT_EQ(Part(fViewer, 0), "<p>head</p>");
}

TEST_F(ClipaCaptureTest, ASnipWithoutTitleAndURLIsUntitledAndHasNoDetailsButton)
{
    // A card file has a head, a blank line, the fields and another blank line. Data1 and Data2
    // hold base64 and end up decoded in fields 3 and 4. Data1, URL and the date are left out here,
    // so the capture has to supply a title and a date itself.
    Load("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData2: " + Base64("hello") + "\r\nCat: 00fc\r\n\r\n");
    ASSERT_EQ(CaptureClipaPage(fViewer, fRecord, &fImages), 0);
    EXPECT_EQ(Field(3), "\x96\xB3\x91\xE8") << "the title reads untitled";
    EXPECT_EQ(Field(8), "09/05/01 12:30") << "the date of the capture";
    // The 5 letters are followed by 95 spaces.
    EXPECT_EQ(Field(4), "hello" + std::string(95, ' ')) << "the body padded to 100 cells";
    EXPECT_TRUE(fViewer->fShown);
    EXPECT_EQ(Part(fViewer, 1), std::string(kFooterStart) + kFooterEnd);
    EXPECT_NE(Part(fViewer, 0).find("clipa-image:0252.gif"), std::string::npos) << "the icon's URL in the HTML";
    // Part 2 of a SNIP is the same padded text as field 4.
    EXPECT_EQ(Part(fViewer, 2), "hello" + std::string(95, ' ')) << "the second text";
    EXPECT_NE(Item(0, "clipa-image:0252.gif"), nullptr) << "the icon for the header";
    // The icon is added twice, once for part 0 and once for part 2, because items are looked up by
    // part as well as by id.
    EXPECT_NE(Item(2, "clipa-image:0252.gif"), nullptr) << "and for the body of a SNIP";
    EXPECT_NE(Item(0, "clipa-image:snip_header.bmp"), nullptr);
}

TEST_F(ClipaCaptureTest, ASnipWithAnHttpURLGetsTheDetailsButtonAndItsURLAsTitle)
{
    Load("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://clipa.example/more\r\nData2: " + Base64("hi") +
         "\r\n\r\n");
    ASSERT_EQ(CaptureClipaPage(fViewer, fRecord, &fImages), 0);
    // With no Data1 the URL becomes the title; the untitled text is used only when there is no URL
    // either.
    EXPECT_EQ(Field(3), "http://clipa.example/more");
    EXPECT_EQ(Part(fViewer, 1), std::string(kFooterStart) + kButton + kFooterEnd);
}

TEST_F(ClipaCaptureTest, ACardShowsItsMessageRootAndImagesUnderTheirContentIds)
{
    // Both pictures carry the name a.gif but differ in type and Content-ID. The name decides: the
    // first one is kept and the second dropped.
    const std::string message =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<p>card body</p>\r\n"
        "--b\r\nContent-Type: image/gif; name=\"a.gif\"\r\nContent-ID: <p1@x>\r\n\r\n"
        "GIF89a\r\n"
        "--b\r\nContent-Type: image/png; name=\"a.gif\"\r\nContent-ID: <p2@x>\r\n\r\n"
        "twice\r\n"
        "--b--\r\n";
    // The message of a CARD follows the blank line after the fields.
    Load("Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nData1: " + Base64("T") + "\r\nCat: 0001\r\n\r\n" + message);
    ASSERT_EQ(CaptureClipaPage(fViewer, fRecord, &fImages), 0);
    EXPECT_EQ(Part(fViewer, 1), "") << "a card has no footer";
    EXPECT_NE(Item(0, "clipa-image:card_body.gif"), nullptr);
    EXPECT_NE(Item(0, "clipa-image:0001.gif"), nullptr);
    EXPECT_EQ(Item(2, "clipa-image:0001.gif"), nullptr) << "a card's icon is in its header only";
    EXPECT_NE(Part(fViewer, 2).find("card body"), std::string::npos) << "the root part is part 2";
    // The header says <p1@x>, but the item is filed under cid:p1@x, the form in which HTML in the
    // message refers to it.
    const TClipaViewerItem* image = Item(2, "cid:p1@x");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fKind, 1);
    // The line break before a boundary belongs to the boundary in MIME, so the picture is just
    // these six bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->fData), size_t(image->fLength)), "GIF89a");
    EXPECT_EQ(Item(2, "cid:p2@x"), nullptr) << "a file name once";
    // The three are card_body.gif, 0001.gif and cid:p1@x.
    EXPECT_EQ(fViewer->fItemCount, 3) << "frame, icon and the one picture";
}

// The shown card's own page fills a missing header the same way.
TEST_F(ClipaCaptureTest, ACardWithoutMessageShowsTheEmptyHeader)
{
    Load("Clipa\r\nVersion: 1.0\r\nType: CARD\r\n\r\nData1: " + Base64("T") + "\r\n\r\n");
    // Looks at the viewer that ClipaPage_Open filled, not at the fixture's fViewer, which no
    // capture has touched here.
    EXPECT_EQ(Part(ClipaPage_State()->fViewer, 0), "<html><head><title></title></head><body><hr></body></html>");
}

// The root body is the message's first text part wherever it stands.
TEST_F(ClipaCaptureTest, ACardMessageSplitsIntoItsTextRootAndItsPictures)
{
    // The picture stands first and a second text part last, so the test fails if the root is taken
    // by position or if a later text replaces the first.
    const std::string message =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: image/gif; name=\"p.gif\"\r\nContent-ID: <p@x>\r\n\r\nGIF89a\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<p>root</p>\r\n"
        "--b\r\nContent-Type: text/plain\r\n\r\nsecond text\r\n"
        "--b--\r\n";
    // 1 means the message was split; text that is no multipart message gives 0, as the last check
    // shows.
    ASSERT_EQ(SplitCardMessage(&fImages, message.data(), int32_t(message.size())), 1);
    ASSERT_NE(fImages.fSecondText, nullptr);
    EXPECT_EQ(std::string(fImages.fSecondText, size_t(fImages.fSecondLength)), "<p>root</p>");
    ASSERT_GE(fImages.fCount, 1);
    EXPECT_STREQ(fImages.fItems[0].fName, "p.gif");
    // The angle brackets are still there at this stage; MakeClipaContentId takes them off when it
    // builds the URL.
    EXPECT_STREQ(fImages.fItems[0].fContentId, "<p@x>") << "kept as the header gives it";
    EXPECT_EQ(std::string(fImages.fItems[0].fData, size_t(fImages.fItems[0].fSize)), "GIF89a");
    EXPECT_EQ(SplitCardMessage(&fImages, "not mime", 8), 0);
}

TEST_F(ClipaCaptureTest, NoCardLoadedOrAnUnreadableFileShowsNothing)
{
    EXPECT_EQ(CaptureClipaPage(fViewer, fRecord, &fImages), -1);
    Load("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData2: " + Base64("x") + "\r\n\r\n");
    // The card is already loaded and only its file goes away, so this reaches the failure of the
    // second read and not a failure of Load.
    std::remove((fFolder + "/card.txt").c_str());
    EXPECT_EQ(CaptureClipaPage(fViewer, fRecord, &fImages), -1);
    // A capture that fails must leave the viewer as SetUp made it: not shown and without items.
    EXPECT_FALSE(fViewer->fShown);
    EXPECT_EQ(fViewer->fItemCount, 0);
}

TEST_F(ClipaCaptureTest, ImageProcedureAnswersTheIconAndTheFramePictures)
{
    // A SNIP has to be loaded first, because the resolver names the frame pictures by the kind of
    // the loaded card.
    Load("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData2: " + Base64("x") + "\r\n\r\n");
    ClipaImageURLProc_SetDisplayEnlarged(1);
    TClipaStyle answer{};
    ASSERT_EQ(ClipaImageURLProc("00fc", 4, &answer), 0);
    // The host word carries the display setting as a plain number in a pointer, so it must not be
    // dereferenced.
    EXPECT_EQ(answer.fHostWord, reinterpret_cast<void*>(intptr_t{1}));
    EXPECT_STREQ(answer.fIconURL, "clipa-image:0252.gif");
    EXPECT_STREQ(answer.fHeaderImage, "clipa-image:snip_header.bmp");
    EXPECT_STREQ(answer.fBodyImage, "clipa-image:snip_body.bmp");
    // The three texts belong to the caller and are freed one by one.
    for (char* text : {answer.fIconURL, answer.fHeaderImage, answer.fBodyImage})
        tova2::tova_std_memory_free(text);
    // The setting lives outside the fixture and would otherwise last into later tests.
    ClipaImageURLProc_SetDisplayEnlarged(0);
    EXPECT_EQ(ClipaImageURLProc(nullptr, 0, &answer), -8);
    EXPECT_EQ(ClipaImageURLProc("00fc", 4, nullptr), -8);

    // The body answers false for a run that met a failed allocation and true for one that went
    // through.
    Tova2FailEachAllocation(
        [&] {
            TClipaStyle style{};
            const int32_t result = ClipaImageURLProc("00fc", 4, &style);
            // When memory runs out the answer is -6 and all three texts are null, so the caller
            // has nothing half made to free.
            if (result != 0) {
                EXPECT_EQ(result, -6);
                EXPECT_EQ(style.fIconURL, nullptr);
                EXPECT_EQ(style.fHeaderImage, nullptr);
                EXPECT_EQ(style.fBodyImage, nullptr);
                return false;
            }
            for (char* text : {style.fIconURL, style.fHeaderImage, style.fBodyImage})
                tova2::tova_std_memory_free(text);
            return true;
        },
        [] {});
}

TEST_F(ClipaCaptureTest, AFailedAllocationInThePageLeavesNoLeak)
{
    // The card has both an http URL and a category, so the details button and the icon are among
    // the steps that meet a failing allocation.
    Load("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nURL: http://clipa.example/\r\nData2: " + Base64("x") +
         "\r\nCat: 00fc\r\n\r\n");
    Tova2FailEachAllocation(
        [&] {
            const bool made = CaptureClipaPage(fViewer, fRecord, &fImages) == 0;
            // List and record are emptied after failed and successful runs alike, so memory held
            // from one run is not mistaken for a leak in the next.
            ClipaImageList_Free(&fImages);
            ClipaRecord_Reset(fRecord);
            if (!made) {
                EXPECT_FALSE(fViewer->fShown);
            }
            ClipaViewer_Reset(fViewer);
            // Cleared by hand, so that the check of fShown in a failed run speaks of that run
            // only.
            fViewer->fShown = tova_false;
            return made;
        },
        [] {});
}

}  // namespace
