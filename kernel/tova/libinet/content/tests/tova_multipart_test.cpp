// Multipart-MIME contents: the parts a complete body holds and opening them.
#include <string>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_multipart.h"

namespace {

// Builds messages in memory as complete contents, makes a multipart container over each, and
// compares the contents it opens with the expected address, type and decoded bytes. Written
// supplies the message, the container's open calls hand out part contents, and Body copies a
// part's bytes out for comparison. The tests delete the parts, containers and messages they
// obtain, the message last because the container was made from it. Cases sit in tables, so one
// loop checks successful and failing opens alike.
class MultipartTest : public ContentTest {
protected:
    // A complete written content of the URL, type and body.
    TContent* Written(const char* url, int32_t type, const std::string& body)
    {
        const TURLString u = URL(url);
        TContent* content = nullptr;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a pointer. The null check below does the stopping, and callers must check
        // for null in turn.
        EXPECT_EQ(Content_NewForWriting(&fClass, u, type, -1, 0, &content), TOVA_E_OK);
        TFixedString_Delete(u);
        if (!content)
            return nullptr;
        // The length is passed beside the pointer, so the write does not depend on a terminating
        // NUL. Writing must come before TContent_EndWrite, which closes the content for the
        // callers that go on to parse it.
        EXPECT_TRUE(TContent_WriteData(content, body.data(), int32_t(body.size())));
        TContent_EndWrite(content);
        return content;
    }
    static std::string Body(TContent* content)
    {
        // The lock is held until the returned string has been built, since locals are destroyed
        // after the return value. The length comes from the content, so decoded bytes may include
        // NULs.
        TovaLocked<const char, tova_vhandle> text(TContent_Content(content));
        return std::string(text.get(), size_t(TContent_CurrentLength(content)));
    }
};

// A saved page: the message's header names the boundary and the start part.
const std::string kSavedPage =
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"=b=\"; start=\"<root@x>\"\r\n"
    "\r\n"
    "preamble\r\n"
    "--=b=\r\n"
    "Content-Type: image/gif\r\n"
    "Content-ID: <img@x>\r\n"
    "Content-Location: http://x.test/pic.gif\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "R0lGODlh\r\n"
    "--=b=\r\n"
    "Content-Type: text/html; charset=Shift_JIS\r\n"
    "Content-ID: <root@x>\r\n"
    "Content-Location: http://x.test/page.html\r\n"
    "\r\n"
    "<p>page</p>\r\n"
    "--=b=\r\n"
    "\r\n"
    "no type: plain text\r\n"
    "--=b=--\r\n"
    "epilogue\r\n";

TEST_F(MultipartTest, ASavedPagesPartsOpenByRootIdentifierLocationAndType)
{
    TContent* page = Written("file:///C|/saved.mht", TOVA_MIMEID_RFC822, kSavedPage);
    ASSERT_NE(page, nullptr);
    TMultipartMIME* container = nullptr;
    ASSERT_EQ(TMultipartMIME_New(&fMIME, page, &container), TOVA_E_OK);
    // The three are the gif, the html and the part with no headers. The preamble and epilogue lie
    // outside the delimiters and do not count.
    EXPECT_EQ(container->fCount, 3);
    // Indexes start at 0, so the html part, second in the message, is 1. Its Content-ID equals the
    // start parameter, brackets included, which puts it ahead of the gif that comes first.
    EXPECT_EQ(container->fRoot, 1) << "the start parameter names the root";
    EXPECT_STREQ(container->fStart, "<root@x>");

    // The lambdas capture nothing and so convert to plain function pointers, which lets three
    // different open calls share one loop. Rows that expect a failure leave url null, as the loop
    // never reaches it for them.
    const struct {
        const char* name;
        int32_t (*open)(TMultipartMIME*, TContent**);
        int32_t result;
        const char* url;
        int32_t type;
        std::string body;
    } cases[] = {
        {"root", [](TMultipartMIME* m, TContent** c) { return TMultipartMIME_OpenRootPart(m, 0x1000, c); },
         TOVA_E_OK, "http://x.test/page.html", TOVA_MIMEID_TEXT_HTML, "<p>page</p>"},
        {"by identifier",
         [](TMultipartMIME* m, TContent** c) { return TMultipartMIME_OpenPartByID(m, "img@x", 5, 0, c); },
         TOVA_E_OK, "http://x.test/pic.gif", TOVA_MIMEID_GIF, "GIF89a"},
        {"by location",
         [](TMultipartMIME* m, TContent** c) {
             return TMultipartMIME_OpenPartByID(m, "http://x.test/pic.gif", 21, 0, c);
         },
         TOVA_E_OK, "http://x.test/pic.gif", TOVA_MIMEID_GIF, "GIF89a"},
        {"untyped is plain text, at the page's URL",
         [](TMultipartMIME* m, TContent** c) { return TMultipartMIME_OpenPartOfType(m, TOVA_MIMEID_TEXT_PLAIN, 0, c); },
         TOVA_E_OK, "file:///C|/saved.mht", TOVA_MIMEID_TEXT_PLAIN, "no type: plain text"},
        {"no such type",
         [](TMultipartMIME* m, TContent** c) { return TMultipartMIME_OpenPartOfType(m, TOVA_MIMEID_PNG, 0, c); },
         TOVA_E_NOTFOUND, nullptr, 0, ""},
        {"no such identifier",
         [](TMultipartMIME* m, TContent** c) { return TMultipartMIME_OpenPartByID(m, "<none@x>", 8, 0, c); },
         TOVA_E_NOTFOUND, nullptr, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TContent* part = nullptr;
        ASSERT_EQ(c.open(container, &part), c.result);
        if (c.result != TOVA_E_OK) {
            EXPECT_EQ(part, nullptr);
            continue;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(Text(TContent_URL(part)), c.url);
        EXPECT_EQ(TContent_ContentType(part), c.type);
        // An opened part can be read at once, with no further writing to wait for, because the
        // message was complete when the container was made.
        EXPECT_TRUE(TContent_IsComplete(part));
        EXPECT_EQ(Body(part), c.body);
        TContent_Delete(part);
    }
    TMultipartMIME_Delete(container);

    // Without memory nothing is made and nothing is left behind.
    TovaFailEachAllocation(
        [&] {
            // The lambda reports true only if both the container and its root part were made. Each
            // way out first deletes what was made before it, so a failure at either step leaves
            // nothing allocated by the test.
            TMultipartMIME* made = nullptr;
            if (TMultipartMIME_New(&fMIME, page, &made) != TOVA_E_OK)
                return false;
            TContent* part = nullptr;
            const int32_t opened = TMultipartMIME_OpenRootPart(made, 0, &part);
            // The container goes before the opened part is used or deleted, so the part must be
            // able to outlive it.
            TMultipartMIME_Delete(made);
            if (opened != TOVA_E_OK) {
                EXPECT_EQ(part, nullptr);
                return false;
            }
            TContent_Delete(part);
            return true;
        },
        [] {});
    TContent_Delete(page);
}

TEST_F(MultipartTest, AQuotedPrintablePartIsDecodedAndACidURLNamesItsPart)
{
    // In the first row =3D gives "=", the "=" before the line end joins two lines, and the last
    // three escapes give three bytes. In the last row neither "=%" nor "=G1" has two hex digits
    // after the mark, so both stay as written.
    const struct {
        const char* name;
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"bytes and a soft break", "a=3Db=\r\nc=E3=81=82", "a=bc\xE3\x81\x82"},
        {"line feeds alone", "one=\ntwo\nthree", "onetwo\nthree"},
        {"padding at a line's end goes, inner spaces stay", "a b  \r\nc\t\n d  ", "a b\r\nc\n d"},
        {"a stray mark stands for itself", "50=% =G1 end=", "50=% =G1 end="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Line feeds alone end the header lines here, and the encoding's name is in mixed case, so
        // both must be accepted. The line feed added after the encoded text belongs to the
        // delimiter, not the part, so the last row's final "=" has nothing after it and is kept.
        const std::string message = std::string("Content-Type: multipart/related; boundary=\"b\"\n\n--b\n"
                                                "Content-Type: text/html\nContent-ID: <qp@x>\n"
                                                "Content-Transfer-Encoding: Quoted-Printable\n\n") +
                                    c.encoded + "\n--b--\n";
        TContent* page = Written("file:///C|/qp.mht", TOVA_MIMEID_RFC822, message);
        ASSERT_NE(page, nullptr);
        TMultipartMIME* container = nullptr;
        ASSERT_EQ(TMultipartMIME_New(&fMIME, page, &container), TOVA_E_OK);
        TContentRequest request;
        // The URL carries the identifier without the brackets that the Content-ID header puts
        // round it.
        const TURLString cid = URL("cid:qp@x");
        ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0x1000, TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                              cid, 1, nullptr),
                  TOVA_E_OK);
        TContent* part = nullptr;
        ASSERT_EQ(TMultipartMIME_OpenRequestPart(container, &request, &part), TOVA_E_OK);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(Body(part), c.decoded);
        TContent_Delete(part);
        // The request is tidied before its URL is deleted, and before the same object is
        // initialised again below.
        TContentRequest_Tidy(&request);
        TFixedString_Delete(cid);

        const TURLString other = URL("cid:other@x");
        ASSERT_EQ(TContentRequest_InitWithURL(&request, &fClass, 0x1000, TOVA_CONTENT_METHOD_GET, tova_handle_nil,
                                              other, 1, nullptr),
                  TOVA_E_OK);
        EXPECT_EQ(TMultipartMIME_OpenRequestPart(container, &request, &part), TOVA_E_NOTFOUND);
        // The pointer still held the address of the part deleted above, so null here shows that
        // the failing call itself clears its output.
        EXPECT_EQ(part, nullptr);
        TContentRequest_Tidy(&request);
        TFixedString_Delete(other);
        TMultipartMIME_Delete(container);
        TContent_Delete(page);
    }
}

TEST_F(MultipartTest, AMessageWithoutPartsIsItsBodyAndAMultipartWithoutDelimitersHasNone)
{
    TContent* single =
        Written("file:///C|/one.eml", TOVA_MIMEID_RFC822, "Subject: hi\r\nContent-Type: text/html\r\n\r\n<p>x</p>");
    TMultipartMIME* container = nullptr;
    ASSERT_EQ(TMultipartMIME_New(&fMIME, single, &container), TOVA_E_OK);
    // The message's own header names no multipart type, so everything after its blank line becomes
    // the single part, typed by that same header.
    EXPECT_EQ(container->fCount, 1);
    TContent* part = nullptr;
    ASSERT_EQ(TMultipartMIME_OpenRootPart(container, 0, &part), TOVA_E_OK);
    EXPECT_EQ(TContent_ContentType(part), TOVA_MIMEID_TEXT_HTML);
    EXPECT_EQ(Body(part), "<p>x</p>");
    TContent_Delete(part);
    TMultipartMIME_Delete(container);
    TContent_Delete(single);

    TContent* empty = Written("file:///C|/none.eml", TOVA_MIMEID_RFC822,
                              "Content-Type: multipart/mixed; boundary=zz\r\n\r\nno delimiter here\r\n");
    // The old address is cleared, so the null check below does not see the container deleted
    // above. The header promises the boundary zz but no line "--zz" follows, and the message is
    // refused instead of giving an empty container.
    container = nullptr;
    EXPECT_EQ(TMultipartMIME_New(&fMIME, empty, &container), TOVA_E_INVAL);
    EXPECT_EQ(container, nullptr);
    TContent_Delete(empty);
}

}  // namespace
