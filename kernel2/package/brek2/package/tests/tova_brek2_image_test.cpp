// Whether a GIF or JPEG has arrived whole, from its own structure; whether a
// content is complete; the PDF embedding page.
#include <string>

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_image.h"
#include "package/brek2/package/tova_brek2_pdfpage.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

using namespace tova2;

// Checks when received bytes count as whole, and the page that embeds a PDF. Small handmade
// images, one GIF and one JPEG, feed TBrowser_BREK2_ImageEnd directly through End, and are then
// stored as bodies of contents for TBrowser_BREK2_ContentComplete, which also weighs the announced
// length and the type. The PDF tests wire a bare browser, window and root pane together, open the
// page and read it back from the pane's next content. The strings with zero bytes are built with
// explicit lengths, which must be kept in step with their bytes.
const std::string kGIFBody =
    std::string("\x02\x00\x02\x00\x81\x00\x00", 7) +                 // screen: 2x2, a global table of 4 colours
    std::string(12, '\x7F') +                                         // the table
    std::string("!\xF9\x04\x01\x00\x00\x00\x00", 8) +                 // a control extension
    std::string(",\x00\x00\x00\x00\x02\x00\x02\x00\x80", 10) +        // an image with a local table of 2
    std::string(6, '\x11') + std::string("\x02\x02\x44\x01\x00", 5);  // code size, one sub-block, its end
// 55 bytes: 6 of signature, 48 of body and the trailer ";". Table sizes come from the low three
// bits of the flag bytes: 0x81 means 4 colours, so 12 bytes follow, and 0x80 means 2 colours, so 6
// follow.
const std::string kGIF = "GIF89a" + kGIFBody + ";";

// A segment's length counts its own two bytes, so 00 06 covers itself and "JFIF". The scan data
// holds a stuffed FF 00 and the restart markers FF D0 and FF D7, none of which may be taken for
// the end; only FF D9 ends the image.
const std::string kJPEG = std::string("\xFF\xD8", 2) + std::string("\xFF\xE0\x00\x06JFIF", 8) +
                          std::string("\xFF\xFE\x00\x04hi", 6) + std::string("\xFF\xDA\x00\x04\x01\x02", 6) +
                          std::string("\x12\xFF\x00\x34\xFF\xD0\x56\xFF\xD7", 9) + std::string("\xFF\xD9", 2);

int32_t End(const std::string& bytes) { return TBrowser_BREK2_ImageEnd(bytes.data(), int32_t(bytes.size())); }

TEST(Tova2Brek2ImageEnd, AWholeImageEndsAndEveryCutOneWantsMore)
{
    for (const std::string* image : {&kGIF, &kJPEG}) {
        EXPECT_EQ(End(*image), TOVA_BREK2_IMAGE_COMPLETE);
        // Each shorter prefix must ask for more, even one that stops inside the signature, a
        // table, a length or the two bytes of a marker. Calling a prefix complete or no image
        // would fail here.
        for (size_t n = 1; n < image->size(); ++n)
            EXPECT_EQ(End(image->substr(0, n)), TOVA_BREK2_IMAGE_MORE) << "cut at " << n << " of " << image->size();
    }
}

TEST(Tova2Brek2ImageEnd, WhatIsNeitherAGIFNorAJPEG)
{
    struct Row {
        const char* fName;
        std::string fBytes;
        int32_t fEnd;
    };
    // A mismatch is reported as soon as it is certain: "GIF88" is refused at five bytes, while an
    // empty text still waits. Bytes after the GIF trailer don't matter. A JPEG length of FF FF
    // reaches past the data and so wants more, whereas 00 02 is an empty segment, after which "zz"
    // stands where a marker must be.
    const Row rows[] = {
        {"an older GIF", "GIF87a" + kGIFBody + ";", TOVA_BREK2_IMAGE_COMPLETE},
        {"an unknown GIF version", "GIF88a" + kGIFBody + ";", TOVA_BREK2_IMAGE_NOT_IMAGE},
        {"a short unknown version", "GIF88", TOVA_BREK2_IMAGE_NOT_IMAGE},
        {"a GIF ending in another block", "GIF89a" + kGIFBody + "x", TOVA_BREK2_IMAGE_NOT_IMAGE},
        {"a GIF with its trailer and more", "GIF89a" + kGIFBody + ";junk", TOVA_BREK2_IMAGE_COMPLETE},
        {"a GIF whose screen has no table", "GIF89a" + std::string("\x01\x00\x01\x00\x00\x00\x00;", 8),
         TOVA_BREK2_IMAGE_COMPLETE},
        {"a PNG", "\x89PNG\r\n\x1A\n", TOVA_BREK2_IMAGE_NOT_IMAGE},
        {"nothing yet", "", TOVA_BREK2_IMAGE_MORE},
        {"a JPEG without markers", std::string("\xFF\xD8" "ABCD", 6), TOVA_BREK2_IMAGE_NOT_IMAGE},
        {"a JPEG segment past the bytes", std::string("\xFF\xD8\xFF\xE0\xFF\xFF\x00\x00", 8), TOVA_BREK2_IMAGE_MORE},
        {"a JPEG ending right after its start", std::string("\xFF\xD8\xFF\xD9", 4), TOVA_BREK2_IMAGE_COMPLETE},
        {"a JPEG with text after its segments", std::string("\xFF\xD8\xFF\xFE\x00\x02zz", 8),
         TOVA_BREK2_IMAGE_NOT_IMAGE},
    };
    for (const Row& r : rows)
        EXPECT_EQ(End(r.fBytes), r.fEnd) << r.fName;
}

class Tova2Brek2ContentCompleteTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        // Only the content made last is still held here; the test's loop has released the ones
        // before it.
        if (fContent) TContent_Release(fContent);
        Tova2MemoryTest::TearDown();
    }
    TContent* Content(int32_t type, const std::string& body, int32_t announced)
    {
        const TFixedString url = FixedString_NewCS("http://a/x");
        fContent = TBrowserContent_NewForURL(nullptr, url, type, 0);
        TFixedString_Delete(url);
        const int32_t n = int32_t(body.size());
        TContentCoreSpec_StoreBody(fContent->fSpec->fCore, String_NewSS(body.data(), n), n);
        // Set separately from the stored body, so a row can announce 4 bytes and hold 3; -1 stands
        // for no announced length.
        fContent->fSpec->fCore->fContentLength = announced;
        return fContent;
    }
    TContent* fContent = nullptr;
};

TEST_F(Tova2Brek2ContentCompleteTest, AllAnnouncedBytesOrAWholeImage)
{
    struct Row {
        const char* fName;
        int32_t fType;
        std::string fBody;
        int32_t fAnnounced;
        bool fComplete;
    };
    // The JPEG has 33 bytes of 9999 announced and is still complete, because its own structure
    // says so. That route depends on the content's type: the same GIF bytes typed as PNG are not
    // complete. The cut GIF stops at 20 bytes, 7 into its 12-byte colour table.
    const Row rows[] = {
        {"all announced bytes", TOVA_MIME_TEXT_HTML, "<p>", 3, true},
        {"fewer than announced", TOVA_MIME_TEXT_HTML, "<p>", 4, false},
        {"no length announced", TOVA_MIME_TEXT_HTML, "<p>", -1, false},
        {"a whole GIF without a length", TOVA_MIME_IMAGE_GIF, kGIF, -1, true},
        {"a whole JPEG short of its length", TOVA_MIME_IMAGE_JPEG, kJPEG, 9999, true},
        {"a cut GIF", TOVA_MIME_IMAGE_GIF, kGIF.substr(0, 20), -1, false},
        {"GIF bytes of another type", TOVA_MIME_IMAGE_PNG, kGIF, -1, false},
    };
    for (const Row& r : rows) {
        // After the release fContent points at a dead object until Content() replaces it, so
        // nothing may use it between these two lines.
        if (fContent) TContent_Release(fContent);
        Content(r.fType, r.fBody, r.fAnnounced);
        EXPECT_EQ(TBrowser_BREK2_ContentComplete(fContent), r.fComplete ? tova_true : tova_false) << r.fName;
    }
}

class Tova2Brek2PDFPageTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow.fBrowser = &fBrowser;
        fWindow.fRootPane = &fRoot;
        fPaneClass.fBrowser = &fBrowser;
        // The pane class needs its own way to drop a pending page. Clearing the pointer after the
        // release keeps TearDown from releasing the same content again.
        fPaneClass.fDropNextContent = [](TBrowserPane* pane, int32_t) {
            if (pane->fNextContent) TContent_Release(pane->fNextContent);
            pane->fNextContent = nullptr;
        };
        fRoot.fClass = &fPaneClass;
        fRoot.fWindow = &fWindow;
    }
    void TearDown() override
    {
        // The page still pending is released while the browser exists; finalizing comes after.
        if (fRoot.fNextContent) TContent_Release(fRoot.fNextContent);
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    std::string Body() const
    {
        const char* bytes = nullptr;
        int32_t length = 0;
        TContentCoreSpec* core = fRoot.fNextContent->fSpec->fCore;
        if (!TContentCoreSpec_LockBody(core, &bytes, &length)) return "(none)";
        // Copied before the unlock, since the pointer is only borrowed under the lock.
        std::string body(bytes, size_t(length));
        TContentCoreSpec_UnlockBody(core);
        return body;
    }
    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPaneClass fPaneClass{};
    TBrowserPane fRoot{};
    // Carries the page's text from the attempt to the check that runs after it, when the page
    // itself is already dropped.
    std::string fShownBody;
};

TEST_F(Tova2Brek2PDFPageTest, ThePageIsOneObjectUnderTheGivenURLOrBlank)
{
    // The cast gives both list entries the type const char*; a bare nullptr would leave the list
    // without one common type. The second turn opens a page while the first is still pending.
    for (const char* url : {static_cast<const char*>(nullptr), "http://h/doc.pdf"}) {
        ASSERT_TRUE(TBrowser_BREK2_OpenPDFPage(&fRoot, url));
        TContent* page = fRoot.fNextContent;
        ASSERT_NE(page, nullptr);
        const std::string name = url ? url : "about:blank";
        EXPECT_TRUE(TFixedString_EqualsSS(TContent_URL(page), name.data(), int32_t(name.size()))) << name;
        EXPECT_EQ(TContent_ContentType(page), TOVA_BREK2_MIME_PDF_PAGE);
        EXPECT_TRUE(TContent_CheckDone(page)) << "the page is finished";
        EXPECT_EQ(Body(), "<body scroll=no marginwidth=0 marginheight=0><object width=100% height=100% "
                          "type='application/pdf'></object>");
    }
}

TEST_F(Tova2Brek2PDFPageTest, OutOfMemoryShowsNothingAndLeaksNothing)
{
    // The first function is the attempt, repeated with allocations failing; the second checks a
    // failed attempt and the third one that succeeded.
    Tova2FailEachAllocation(
        [&] {
            const bool shown = TBrowser_BREK2_OpenPDFPage(&fRoot, "http://h/doc.pdf");
            fShownBody = shown ? Body() : "";
            // Each attempt must leave the pane as it found it, or the next would start with a page
            // pending and this one would look like a leak.
            if (shown) fPaneClass.fDropNextContent(&fRoot, 0);
            return shown;
        },
        [&] { EXPECT_EQ(fRoot.fNextContent, nullptr); },
        // What the core may do without still shows the whole page.
        [&] { EXPECT_EQ(fShownBody.size(), 108u); });
}

}  // namespace
