// Multipart-MIME multi-contents: parts cut out of a source while it arrives,
// found by index, location, Content-ID and type, pending load records fed as the
// parts come, nesting and the documents that never close.
#include <string>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_multicontent_mimemp.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/string/tova_string.h"

namespace {

class MIMEMPTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        MultiContentChannelClass_Initialize(&fChannel, &fMIME, &fSchemes);
        MIMEMPContentClass_Initialize(&fKind, &fClass, &fStore, &fChannel);
    }
    void TearDown() override
    {
        MIMEMPContentClass_Finalize(&fKind);
        ContentTest::TearDown();
    }

    // A content being written, with the response header given (none for an empty text).
    TContent* Source(const std::string& header, const std::string& url = "http://x.test/doc.mht")
    {
        const TURLString u = URL(url);
        TContent* content = nullptr;
        EXPECT_EQ(Content_NewForWriting(&fClass, u, -1, -1, 0, &content), TOVA_E_OK);
        TFixedString_Delete(u);
        if (content && !header.empty())
            TContentCoreSpec_SetHeader(content->fContentSpec->fCoreSpec,
                                       String_NewSS(header.data(), int32_t(header.size())));
        return content;
    }
    TContent* Complete(const std::string& header, const std::string& body)
    {
        TContent* content = Source(header);
        Write(content, body);
        TContent_EndWrite(content);
        return content;
    }
    static void Write(TContent* content, const std::string& bytes)
    {
        EXPECT_TRUE(TContent_WriteData(content, bytes.data(), int32_t(bytes.size())));
    }

    TMultiContent* New(TContent* source)
    {
        TMultiContent* multi = MIMEMPContent_New(&fKind, source);
        EXPECT_NE(multi, nullptr);
        return multi;
    }
    // Opens a part; the body read so far, or "<code N>" when opening failed.
    std::string PartBody(TMultiContent* multi, TContent* from, int32_t index, int32_t type, const char* url,
                         TContent** out_part = nullptr)
    {
        const TFixedString u = url ? FixedString_NewCS(url) : tova_handle_nil;
        TContent* part = nullptr;
        const int32_t result = TMIMEMPContent_OpenPart(multi, from, index, type, u, &part);
        if (u)
            TFixedString_Delete(u);
        if (result != TOVA_E_OK)
            return "<code " + std::to_string(result) + ">";
        std::string body = Body(part);
        if (out_part)
            *out_part = part;
        else
            TContent_Delete(part);
        return body;
    }
    // Opened and its load run, the code a part fails with (TOVA_E_OK for
    // none); kNoPart when no part came to be opened. The part is deleted.
    static constexpr int32_t kNoPart = 1;
    int32_t PartError(TMultiContent* multi, TContent* from, int32_t index, int32_t type, const char* url = nullptr)
    {
        TContent* part = nullptr;
        (void)PartBody(multi, from, index, type, url, &part);
        if (!part)
            return kNoPart;
        RunUntilIdle();
        const int32_t code = TContent_ErrorCode(part);
        TContent_Delete(part);
        return code;
    }
    TContent* OpenRequest(TContent* within, const std::string& url)
    {
        const TURLString u = URL(url);
        TContentRequest request;
        EXPECT_EQ(TContentRequest_InitWithURL(&request, &fClass, TOVA_CONTENT_BY_INCLUSION, TOVA_CONTENT_METHOD_GET,
                                              tova_handle_nil, u, TOVA_CHARSET_UTF_8, within),
                  TOVA_E_OK);
        TFixedString_Delete(u);
        TContent* content = nullptr;
        fLastResult = TContent_OpenRequest(&fClass, &request, &content);
        TContentRequest_Tidy(&request);
        return content;
    }
    std::vector<TMIMEMPContentItem> Items(TMultiContent* multi)
    {
        std::vector<TMIMEMPContentItem> items;
        for (int32_t i = 0;; ++i) {
            const tova_pix item = TMultiContent_NthItem(multi, i);
            if (!item)
                return items;
            items.push_back(TMIMEMPContent_ReadItem(multi, item));
        }
    }

    TContentChannelClass fChannel;
    TMIMEMPContentClass fKind;
};

const std::string kRelatedHeader =
    "Content-Type: multipart/related; boundary=\"=b=\"; start=\"<root@x>\"\r\n"
    "Content-Location: http://x.test/saved/\r\n";

// The root page, then its image in Base64 (lines of 8), a quoted-printable
// text with a line ending in LF alone and a last line holding an escape
// (neither ends in CR LF), and a part without header.
const std::string kRelated =
    "preamble\r\n"
    "--=b=\r\n"
    "Content-Type: text/html; charset=Shift_JIS\r\n"
    "Content-ID: <root@x>\r\n"
    "\r\n"
    "<p>page</p><img src=\"cid:img@x\">\r\n"
    "--=b=\r\n"
    "Content-Type: image/gif\r\n"
    "Content-ID: <img@x>\r\n"
    "Content-Location: pic.gif\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "R0lGODlh\r\n"
    "AQABAA==\r\n"
    "--=b=\r\n"
    "Content-Type: text/plain\r\n"
    "Content-Transfer-Encoding: Quoted-Printable\r\n"
    "Content-Location: note.txt\r\n"
    "\r\n"
    "a=3Db soft=\r\n"
    "break\r\n"
    "lf=3Dalone\n"
    "last=3Dline\r\n"
    "--=b=\r\n"
    "\r\n"
    "no header\r\n"
    "--=b=--\r\n"
    "epilogue\r\n";

TEST_F(MIMEMPTest, PartsOpenByIndexLocationContentIDAndType)
{
    TContent* source = Complete(kRelatedHeader, kRelated);
    TMultiContent* multi = New(source);
    EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    const std::string gif = std::string("GIF89a") + '\x01' + '\0' + '\x01' + '\0';
    struct Row {
        const char* name;
        int32_t index;
        int32_t type;
        const char* url;
        std::string body;
    };
    const Row rows[] = {
        {"index 0 is the root page", 0, -1, nullptr, "<p>page</p><img src=\"cid:img@x\">"},
        {"cid without brackets", -1, -1, "cid:img@x", gif},
        {"cid is case-sensitive", -1, -1, "cid:IMG@x", "<pending>"},
        {"location made absolute against the source's URL", -1, -1, "http://x.test/pic.gif", gif},
        {"quoted-printable to its last line", -1, -1, "http://x.test/note.txt", "a=b softbreak\r\nlf=alone\nlast=line"},
        {"type among the direct parts", -1, TOVA_MIMEID_TEXT_PLAIN, nullptr, "a=b softbreak\r\nlf=alone\nlast=line"},
        {"index 3 is the part without header", 3, -1, nullptr, "no header"},
        {"past the last part", 4, -1, nullptr, "<pending>"},
        {"none of the three", -1, -1, nullptr, "<code -8>"},
        {"all three", 0, TOVA_MIMEID_GIF, "cid:img@x", "<code -8>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TContent* part = nullptr;
        const std::string body = PartBody(multi, source, row.index, row.type, row.url, &part);
        if (row.body == "<pending>") {
            // Not a part of a finished document: the pending load record fails on its first poll.
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(TContent_ContentType(part), TOVA_MULTICONTENT_PLACEHOLDER_TYPE);
            RunUntilIdle();
            EXPECT_EQ(TContent_ErrorCode(part), TOVA_E_NOTFOUND);
        } else {
            EXPECT_EQ(body, row.body);
        }
        if (part) {
            EXPECT_EQ(TContent_MultiContent(part), multi);
            TContent_Delete(part);
        }
    }
    // The part's own header is its load record's header: its type and charset come from there.
    TContent* page = nullptr;
    ASSERT_EQ(PartBody(multi, source, 0, -1, nullptr, &page).substr(0, 3), "<p>");
    EXPECT_EQ(TContent_ContentType(page), TOVA_MIMEID_TEXT_HTML);
    EXPECT_EQ(TContent_HeaderCharSet(page), TOVA_CHARSET_SHIFT_JIS);
    EXPECT_EQ(Text(TContent_URL(page)), "http://x.test/saved/");
    // From a part, index 0 is the part after it.
    EXPECT_EQ(PartBody(multi, page, 0, -1, nullptr), gif);
    TContent_Delete(page);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

// A part's URL is its page's origin: a location that takes a document from
// the network onto file: would let that page include and read local files.
TEST_F(MIMEMPTest, ALocationNeverMovesADocumentFromTheNetworkOntoFile)
{
    struct Row {
        const char* name;
        const char* source_url;
        std::string source_location;  // the source's own Content-Location, if any
        std::string part_location;    // the part's Content-Location, if any
        const char* url;              // the part's URL
    } rows[] = {
        {"the part's own location", "http://x.test/doc.mht", "", "file:///tmp/p.html", "http://x.test/doc.mht"},
        {"the source's location", "http://x.test/doc.mht", "file:///tmp/", "", "http://x.test/doc.mht"},
        {"both", "http://x.test/doc.mht", "file:///tmp/", "file:///tmp/p.html", "http://x.test/doc.mht"},
        {"a relative location stays on the network", "http://x.test/doc.mht", "", "p.html", "http://x.test/p.html"},
        {"a saved document names its own files", "file:///tmp/doc.mht", "", "file:///tmp/p.html",
         "file:///tmp/p.html"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string header = "Content-Type: multipart/mixed; boundary=b\r\n";
        if (!r.source_location.empty())
            header += "Content-Location: " + r.source_location + "\r\n";
        std::string body = "--b\r\nContent-Type: text/html\r\n";
        if (!r.part_location.empty())
            body += "Content-Location: " + r.part_location + "\r\n";
        body += "\r\n<p>page</p>\r\n--b--\r\n";
        TContent* source = Source(header, r.source_url);
        Write(source, body);
        TContent_EndWrite(source);
        TMultiContent* multi = New(source);
        TContent* page = nullptr;
        EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr, &page), "<p>page</p>");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(TContent_URL(page)), r.url);
        TContent_Delete(page);
        TMultiContent_Delete(multi);
        TContent_Delete(source);
    }
}

TEST_F(MIMEMPTest, RequestsFromAPartAreServedByTheMultiContent)
{
    TContent* source = Complete(kRelatedHeader, kRelated);
    TMultiContent* multi = New(source);
    TContent* page = nullptr;
    (void)PartBody(multi, source, 0, -1, nullptr, &page);
    ASSERT_NE(page, nullptr);
    TContent* image = OpenRequest(page, "cid:img@x");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Body(image).substr(0, 6), "GIF89a");
    EXPECT_EQ(TContent_ContentType(image), TOVA_MIMEID_GIF);
    EXPECT_TRUE(TContent_IsComplete(image));
    // A URL that is no part goes the ordinary way.
    TContent* other = OpenRequest(page, "about:blank");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TContent_MultiContent(other), nullptr);
    TContent_Delete(other);
    TContent_Delete(image);
    TContent_Delete(page);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

TEST_F(MIMEMPTest, ImagesAskedForBeforeTheirPartsArriveCompleteAsTheyCome)
{
    TContent* source = Source(kRelatedHeader);
    TMultiContent* multi = New(source);
    const size_t image_start = kRelated.find("R0lG");
    Write(source, kRelated.substr(0, image_start + 4));  // the image's first line is cut short
    EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_WAITING);
    TContent* page = nullptr;
    EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr, &page).substr(0, 3), "<p>");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(TContent_IsComplete(page));
    TContent* image = OpenRequest(page, "cid:img@x");
    TContent* again = OpenRequest(page, "cid:img@x");
    TContent* unknown = OpenRequest(page, "http://x.test/saved/none.png");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(again, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(TContent_ContentSpec(image), TContent_ContentSpec(again));  // one pending load record for both
    RunUntilIdle(5);
    EXPECT_EQ(Body(image), "");  // no whole Base64 line yet
    EXPECT_FALSE(TContent_CheckDone(image));
    EXPECT_FALSE(TContent_CheckDone(unknown));  // the document may still hold it
    // The rest of the first line, and a little of the second: a line break
    // is body only once the next bytes show that no delimiter follows it.
    Write(source, kRelated.substr(image_start + 4, 10));
    RunUntilIdle(5);
    EXPECT_EQ(Body(image), "GIF89a");
    EXPECT_FALSE(TContent_CheckDone(image));
    Write(source, kRelated.substr(image_start + 14));
    TContent_EndWrite(source);
    RunUntilIdle();
    EXPECT_TRUE(TContent_IsComplete(image));
    EXPECT_EQ(Body(image).size(), 10u);
    EXPECT_EQ(TContent_ContentType(image), TOVA_MIMEID_GIF);
    EXPECT_EQ(TContent_ErrorCode(unknown), TOVA_E_NOTFOUND);
    TContent_Delete(unknown);
    TContent_Delete(again);
    TContent_Delete(image);
    TContent_Delete(page);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

// A mixed document holding an alternative one.
const std::string kMixed =
    "--out\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "first\r\n"
    "--out\r\n"
    "Content-Type: multipart/alternative; boundary=in\r\n"
    "\r\n"
    "--in\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "plain\r\n"
    "--in\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<b>html</b>\r\n"
    "--in--\r\n"
    "--out\r\n"
    "Content-Type: image/png\r\n"
    "\r\n"
    "png\r\n"
    "--out--\r\n";

TEST_F(MIMEMPTest, NestedPartsKeepTheirLevelsAndTheContainerSpansThem)
{
    TContent* source = Complete("Content-Type: multipart/mixed; boundary=out\r\n", kMixed);
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    const std::vector<TMIMEMPContentItem> items = Items(multi);
    ASSERT_EQ(items.size(), 5u);
    const int32_t levels[] = {1, 1, 2, 2, 1};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].fLevel, levels[i]);
        EXPECT_TRUE(items[i].fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE);
    }
    // The container's body: from its first inner delimiter line (with the
    // line break before it) to the end of the inner closing one.
    const size_t inner = kMixed.find("\r\n--in\r\n");
    EXPECT_EQ(PartBody(multi, source, 1, -1, nullptr), kMixed.substr(inner, kMixed.find("--in--") + 6 - inner));
    TContent* alternative = nullptr;
    (void)PartBody(multi, source, 1, -1, nullptr, &alternative);
    ASSERT_NE(alternative, nullptr);
    // By type: only the alternative's own parts, and only the document's top parts without anchor.
    EXPECT_EQ(PartBody(multi, alternative, -1, TOVA_MIMEID_TEXT_HTML, nullptr), "<b>html</b>");
    EXPECT_EQ(PartBody(multi, source, -1, TOVA_MIMEID_TEXT_HTML, nullptr), "<none>");
    EXPECT_EQ(PartBody(multi, source, -1, TOVA_MIMEID_PNG, nullptr), "png");
    EXPECT_EQ(PartError(multi, alternative, -1, TOVA_MIMEID_PNG), TOVA_E_NOTFOUND);
    TContent_Delete(alternative);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

// Multiparts nested level in level, each between parts of its own level,
// all closed: every container spans its inner multipart and every part
// between them keeps its own body, however deep the closing runs.
TEST_F(MIMEMPTest, ClosedMultipartsNestedDeepBetweenPartsKeepTheirBodies)
{
    constexpr int kDepth = 300;
    auto boundary = [](int i) { return "b" + std::to_string(i); };
    std::string inner = "--" + boundary(kDepth) + "\r\nContent-Type: text/plain\r\n\r\ndeep\r\n--" + boundary(kDepth) +
                        "--\r\n";
    for (int i = kDepth - 1; i >= 0; --i)
        inner = "--" + boundary(i) + "\r\nContent-Type: text/plain\r\n\r\nt" + std::to_string(i) + "\r\n--" +
                boundary(i) + "\r\nContent-Type: multipart/mixed; boundary=" + boundary(i + 1) + "\r\n\r\n" + inner +
                "--" + boundary(i) + "\r\nContent-Type: text/plain\r\n\r\nafter" + std::to_string(i) + "\r\n--" +
                boundary(i) + "--\r\n";
    TContent* source = Complete("Content-Type: multipart/mixed; boundary=b0\r\n", inner);
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    const std::vector<TMIMEMPContentItem> items = Items(multi);
    ASSERT_EQ(items.size(), size_t(3 * kDepth + 1));
    auto body = [&](size_t n) {
        const TMIMEMPContentItem& item = items[n];
        EXPECT_TRUE(item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE);
        return inner.substr(size_t(item.fBody.off), size_t(item.fBody.len));
    };
    for (int i = 0; i < kDepth; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(body(size_t(2 * i)), "t" + std::to_string(i));
        const std::string open = "\r\n--" + boundary(i + 1) + "\r\n";
        const std::string close = "--" + boundary(i + 1) + "--";
        const size_t from = inner.find(open);
        EXPECT_EQ(body(size_t(2 * i + 1)), inner.substr(from, inner.find(close) + close.size() - from));
        EXPECT_EQ(items[size_t(2 * i + 1)].fLevel, i + 1);
        EXPECT_EQ(body(size_t(3 * kDepth - i)), "after" + std::to_string(i));
    }
    EXPECT_EQ(body(size_t(2 * kDepth)), "deep");
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

TEST_F(MIMEMPTest, AMessageWithItsOwnHeaderIsItsFirstItem)
{
    const std::string message = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=out\r\n\r\n" + kMixed;
    TContent* source = Complete("Content-Type: message/rfc822\r\n", message);
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    const std::vector<TMIMEMPContentItem> items = Items(multi);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].fLevel, 0);
    EXPECT_EQ(items[0].fMIMEType, TOVA_MIMEID_MULTIPART_MIXED);
    EXPECT_EQ(items[1].fLevel, 1);
    // The message's body runs from its first delimiter to the end of the closing one.
    EXPECT_EQ(items[0].fBody.off + items[0].fBody.len, int32_t(message.size()) - 2);
    EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr).substr(0, 9), "\r\n--out\r\n");
    EXPECT_EQ(PartError(multi, source, -1, TOVA_MIMEID_TEXT_PLAIN), TOVA_E_NOTFOUND);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

// A message part's body is bytes to the container: the message's own parts
// are read from it by a multi-content of its own, which no request brings
// back without the container; a nested multipart's parts are the container's.
TEST_F(MIMEMPTest, AMessagePartIsReadAsAMessageOfItsOwn)
{
    const std::string body =
        "--b\r\nContent-Type: message/rfc822\r\n\r\n"
        "Subject: s\r\nContent-Type: multipart/mixed; boundary=in\r\n\r\n"
        "--in\r\nContent-Type: text/html\r\n\r\n<p>inner</p>\r\n--in--\r\n"
        "\r\n--b\r\nContent-Type: text/plain\r\n\r\nafter\r\n--b--\r\n";
    TContent* source = Complete("Content-Type: multipart/mixed; boundary=b\r\n", body);
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    TContent* message = nullptr;
    (void)PartBody(multi, source, 0, -1, nullptr, &message);
    ASSERT_NE(message, nullptr);
    ASSERT_EQ(TContent_ContentType(message), TOVA_MIMEID_RFC822);
    TMultiContent* own = New(message);
    EXPECT_NE(own, multi);
    EXPECT_EQ(TMIMEMPContent_Progress(own), TOVA_MIMEMPCONT_STATE_FINISHED);
    // Item 0 is the message with its header, the parts of its body follow.
    EXPECT_EQ(PartBody(own, message, 1, -1, nullptr), "<p>inner</p>");
    TMultiContentReviver* reviver = nullptr;
    EXPECT_EQ(TMultiContent_NewReviver(own, &reviver), TOVA_E_INVAL);
    EXPECT_EQ(reviver, nullptr);
    TMultiContent_Delete(own);
    TContent_Delete(message);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

TEST_F(MIMEMPTest, ADocumentThatNeverClosesEndsItsPartsAtItsEnd)
{
    const std::string body = "--b\r\nContent-Type: text/plain\r\n\r\nto the end";
    TContent* source = Complete("Content-Type: multipart/mixed; boundary=b\r\n", body);
    TMultiContent* multi = New(source);
    EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr), "to the end");
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

TEST_F(MIMEMPTest, PartsNestedAHundredDeepAreAllServed)
{
    constexpr int kDepth = 100;
    std::string body;
    for (int i = 0; i < kDepth; ++i)
        body += "--b" + std::to_string(i) + "\r\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i + 1) +
                "\r\n\r\n";
    body += "--b" + std::to_string(kDepth) + "\r\nContent-Type: text/plain\r\n\r\ndeep\r\n";
    // Every level but the innermost is left open: the end of the document closes them.
    body += "--b" + std::to_string(kDepth) + "--\r\n";
    TContent* source = Complete("Content-Type: multipart/mixed; boundary=b0\r\n", body);
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    const std::vector<TMIMEMPContentItem> items = Items(multi);
    ASSERT_EQ(items.size(), size_t(kDepth + 1));
    for (int i = 0; i <= kDepth; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[size_t(i)].fLevel, i + 1);
        EXPECT_TRUE(items[size_t(i)].fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE);
    }
    EXPECT_EQ(PartBody(multi, source, kDepth, -1, nullptr), "deep");
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

TEST_F(MIMEMPTest, ASourceItCannotReadFailsEveryOpen)
{
    struct Row {
        const char* name;
        std::string header;
        bool asserts;
    };
    const Row rows[] = {
        {"no Content-Type", "Content-Length: 3\r\n", false},
        {"an empty boundary", "Content-Type: multipart/mixed; boundary=\"\"\r\n", false},
        {"a load that ended without response header", "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fScripted.fBody = "--b\r\n\r\nx\r\n--b--\r\n";
        fScripted.fHeader = row.header;
        TContent* source = Open("http://x.test/doc.mht");
        ASSERT_NE(source, nullptr);
        RunUntilIdle();
        TMultiContent* multi = New(source);
        TovaExpectAsserts asserts;
        EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FAILED);
        EXPECT_EQ(asserts.Count() > 0, row.asserts);
        // A part asked for gets a load record that fails, and requests from it go nowhere.
        TContent* part = nullptr;
        (void)PartBody(multi, source, 0, -1, nullptr, &part);
        ASSERT_NE(part, nullptr);
        RunUntilIdle();
        EXPECT_EQ(TContent_ErrorCode(part), TOVA_E_GENERIC);
        EXPECT_EQ(OpenRequest(part, "http://x.test/doc.mht"), nullptr);
        EXPECT_EQ(fLastResult, TOVA_E_GENERIC);
        TContent_Delete(part);
        TMultiContent_Delete(multi);
        TContent_Delete(source);
    }
}

// A message/rfc822 source: the body opens with the message's own header.
TEST_F(MIMEMPTest, AMessageSourceIsReadWithItsOwnHeader)
{
    struct Row {
        const char* name;
        std::string text;
        std::string first;
    };
    const Row rows[] = {
        {"one body", "Subject: x\r\nContent-Type: text/plain\r\n\r\nonly text", "only text"},
        {"no header at all", "\r\nbody", "body"},
        {"parts", "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\none\r\n--b--\r\n",
         "\r\n--b\r\n\r\none\r\n--b--"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TContent* source = Complete("Content-Type: message/rfc822\r\n", row.text);
        TMultiContent* multi = New(source);
        EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
        EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr), row.first);
        TMultiContent_Delete(multi);
        TContent_Delete(source);
    }
}

// A content the program writes has no response header: the parse waits
// while it is written and fails once it is done, as a load without header does.
TEST_F(MIMEMPTest, AContentTheProgramWroteWithoutHeaderFails)
{
    TContent* source = Source("");
    Write(source, "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\none\r\n--b--\r\n");
    TMultiContent* multi = New(source);
    EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_WAITING);
    TContent_EndWrite(source);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FAILED);
        EXPECT_GT(asserts.Count(), 0);
    }
    EXPECT_EQ(PartError(multi, source, 0, -1), TOVA_E_GENERIC);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

// Content-Type parameters named "boundary" more than once: an empty one
// anywhere refuses the document; otherwise the first one cuts the parts,
// and a later one opens no multipart of its own inside them.
TEST_F(MIMEMPTest, ARepeatedBoundaryParameter)
{
    const std::string body = "--a\r\nContent-Type: text/plain\r\n\r\none\r\n--a\r\n\r\ntwo\r\n--a--\r\n";
    struct Row {
        const char* name;
        const char* header;
        int32_t state;
        int32_t parts;
    };
    const Row rows[] = {
        {"the same twice", "Content-Type: multipart/mixed; boundary=a; boundary=a\r\n", TOVA_MIMEMPCONT_STATE_FINISHED,
         2},
        {"another after it", "Content-Type: multipart/mixed; boundary=a; BOUNDARY=\"c\"\r\n",
         TOVA_MIMEMPCONT_STATE_FINISHED, 2},
        {"an empty one after it", "Content-Type: multipart/mixed; boundary=a; boundary=\"\"\r\n",
         TOVA_MIMEMPCONT_STATE_FAILED, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TContent* source = Complete(row.header, body);
        TMultiContent* multi = New(source);
        EXPECT_EQ(TMIMEMPContent_Progress(multi), row.state);
        const std::vector<TMIMEMPContentItem> items = Items(multi);
        ASSERT_EQ(items.size(), size_t(row.parts));
        if (row.parts > 0) {
            EXPECT_EQ(items[0].fLevel, 1);
            EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr), "one");
            EXPECT_EQ(PartBody(multi, source, 1, -1, nullptr), "two");
        }
        TMultiContent_Delete(multi);
        TContent_Delete(source);
    }
}

TEST_F(MIMEMPTest, ASourceWithoutHeaderWaitsWhileItLoads)
{
    fScripted.fRounds = 1000;
    TContent* source = Open("http://x.test/doc.mht");
    ASSERT_NE(source, nullptr);
    RunUntilIdle(3);
    TMultiContent* multi = New(source);
    EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_WAITING);
    EXPECT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_WAITING);
    TMultiContent_Delete(multi);
    TContent_Abort(source);
    TContent_Delete(source);
    RunUntilIdle();
}

TEST_F(MIMEMPTest, ARevivedMultiContentServesTheSameDocument)
{
    fScripted.fBody = kRelated;
    fScripted.fHeader = kRelatedHeader;
    TContent* source = Open("http://x.test/doc.mht");
    ASSERT_NE(source, nullptr);
    RunUntilIdle();
    TMultiContent* multi = New(source);
    TMultiContentReviver* reviver = nullptr;
    ASSERT_EQ(TMultiContent_NewReviver(multi, &reviver), TOVA_E_OK);
    TMultiContentReviver* other = nullptr;
    ASSERT_EQ(TMultiContent_NewReviver(multi, &other), TOVA_E_OK);
    EXPECT_TRUE(TMultiContentReviver_Equals(reviver, other));
    TMultiContent* revived = nullptr;
    ASSERT_EQ(TMultiContentReviver_Revive(reviver, &revived), TOVA_E_OK);
    ASSERT_NE(revived, nullptr);
    EXPECT_NE(revived, multi);
    RunUntilIdle();
    EXPECT_EQ(TMIMEMPContent_Progress(revived), TOVA_MIMEMPCONT_STATE_FINISHED);
    EXPECT_EQ(Text(TContent_URL(TMIMEMPContent_SourceContent(revived))), "http://x.test/doc.mht");
    TMultiContent_Delete(revived);
    TMultiContentReviver_Delete(other);
    TMultiContentReviver_Delete(reviver);
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

TEST_F(MIMEMPTest, OutOfMemoryLeavesNothingBehind)
{
    TContent* source = Complete(kRelatedHeader, kRelated);
    TovaFailEachAllocation(
        [&] {
            TMultiContent* multi = MIMEMPContent_New(&fKind, source);
            if (!multi)
                return false;
            TContent* part = nullptr;
            const TFixedString url = FixedString_NewCS("cid:img@x");
            const int32_t opened =
                url ? TMIMEMPContent_OpenPart(multi, source, -1, -1, url, &part) : int32_t(TOVA_E_NOMEM);
            if (url)
                TFixedString_Delete(url);
            const bool ok = opened == TOVA_E_OK && TContent_IsComplete(part) && Body(part).size() == 10;
            if (part)
                TContent_Delete(part);
            TMultiContent_Delete(multi);
            // What failed inside the parse leaves the document unread, not broken.
            return ok;
        },
        [&] { EXPECT_EQ(Body(source), kRelated); },
        [] {});  // a failure the sniffer or a cache absorbs still gives the whole part
    TContent_Delete(source);
}

// A part's header read twice over: the first Content-ID, Content-Location
// and Content-Type it gives count, an empty Content-ID too, which names nothing.
TEST_F(MIMEMPTest, ThePartsFirstHeaderFieldsCount)
{
    const std::string body =
        "--b\r\nContent-ID:\r\nContent-ID: <late@x>\r\nContent-Type: text/plain\r\n\r\nempty id\r\n"
        "--b\r\nContent-ID: <one@x>\r\nContent-ID: <two@x>\r\nContent-Location: one.txt\r\n"
        "Content-Location: two.txt\r\nContent-Type: text/plain\r\nContent-Type: image/gif\r\n\r\nfirst\r\n--b--\r\n";
    TContent* source = Complete("Content-Type: multipart/mixed; boundary=b\r\n", body);
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_FINISHED);
    EXPECT_EQ(PartBody(multi, source, -1, -1, "cid:one@x"), "first");
    EXPECT_EQ(PartBody(multi, source, -1, -1, "http://x.test/one.txt"), "first");
    EXPECT_EQ(Items(multi)[1].fMIMEType, TOVA_MIMEID_TEXT_PLAIN);
    for (const char* other : {"cid:two@x", "http://x.test/two.txt", "cid:", "cid:late@x"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(PartError(multi, source, -1, -1, other), TOVA_E_NOTFOUND);
    }
    TMultiContent_Delete(multi);
    TContent_Delete(source);
}

// A part asked for by URL before it is there: without memory for its
// pending load record nothing is left behind.
TEST_F(MIMEMPTest, APendingPartWithoutMemoryLeavesNothingBehind)
{
    TContent* source = Source(kRelatedHeader);
    Write(source, kRelated.substr(0, kRelated.find("--=b=\r\nContent-Type: image/gif")));
    TMultiContent* multi = New(source);
    ASSERT_EQ(TMIMEMPContent_Progress(multi), TOVA_MIMEMPCONT_STATE_WAITING);
    const TFixedString url = FixedString_NewCS("http://x.test/pic.gif");
    TovaFailEachAllocation(
        [&] {
            TContent* part = nullptr;
            const int32_t opened = TMIMEMPContent_OpenPart(multi, source, -1, -1, url, &part);
            if (part)
                TContent_Delete(part);
            return opened == TOVA_E_OK;
        },
        [&] { EXPECT_EQ(multi->fPendingItemListLength, 0); });
    TFixedString_Delete(url);
    TMultiContent_Delete(multi);
    TContent_EndWrite(source);
    TContent_Delete(source);
    RunUntilIdle();
}

// A part larger than a content may keep in the tank, decoded or not: as
// with a channel's load, its load ends with the memory error and keeps what came.
TEST_F(MIMEMPTest, APartPastTheStoreLimitEndsWithTheMemoryError)
{
    std::string plain;
    for (int i = 0; i < 300; ++i)
        plain += char('a' + i % 26);
    std::string base64(size_t(tova_format_base64(nullptr, plain.data(), int32_t(plain.size()), tova_base64_alphabet,
                                                 76, "\r\n")),
                       '\0');
    base64.resize(size_t(tova_format_base64(base64.data(), plain.data(), int32_t(plain.size()), tova_base64_alphabet,
                                            76, "\r\n")));
    std::string qp;
    for (size_t i = 0; i < plain.size(); i += 70)
        qp += plain.substr(i, 70) + "=\r\n";
    struct Row {
        const char* encoding;
        const std::string& body;
        int32_t limit;
    } rows[] = {
        {"base64", base64, 101},
        {"base64", base64, 100},
        {"quoted-printable", qp, 101},
        {"quoted-printable", qp, 30},
        {"7bit", plain, 101},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.encoding) + " " + std::to_string(r.limit));
        const std::string doc = "--b\r\nContent-Transfer-Encoding: " + std::string(r.encoding) +
                                "\r\nContent-Type: text/plain\r\n\r\n" + r.body + "\r\n--b--\r\n";
        // Asked for before it came, the part's load ends with the error.
        TContent* source = Source("Content-Type: multipart/mixed; boundary=b\r\n");
        TMultiContent* multi = New(source);
        TContent* part = nullptr;
        (void)PartBody(multi, source, 0, -1, nullptr, &part);
        ASSERT_NE(part, nullptr);
        Write(source, doc);
        TContent_EndWrite(source);
        TContentClass_SetStoreLimit(&fClass, r.limit);
        RunUntilIdle(50);
        EXPECT_TRUE(TContent_CheckDone(part) & TOVA_CONTENT_DONE) << "a load that never ends";
        EXPECT_EQ(TContent_ErrorCode(part), TOVA_E_NOMEM);
        EXPECT_LE(TContent_CurrentLength(part), r.limit);
        EXPECT_EQ(Body(part), plain.substr(0, Body(part).size()));
        TContent_Delete(part);
        TMultiContent_Delete(multi);
        // Asked for once it is there, opening it answers the error; the
        // whole part opens without the limit.
        for (const int32_t limit : {r.limit, 0}) {
            TContentClass_SetStoreLimit(&fClass, limit);
            multi = New(source);
            EXPECT_EQ(PartBody(multi, source, 0, -1, nullptr), limit ? "<code -6>" : plain);
            TMultiContent_Delete(multi);
        }
        TContent_Delete(source);
    }
}

}  // namespace
