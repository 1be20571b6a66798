// The viewer's tests: a viewer over a range store that records what it
// tells its host, the byte ranges it asked for, and small documents.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

// The fixture gives each test a viewer whose store fetches through the scripted content class, so
// a test can read which ranges were requested and which messages the host got. Document builds a
// PDF in memory. OpenServed then steps the viewer and copies each wanted range from that PDF
// straight into the store, without waiting for the scripted answers. OpenInWindow first gives the
// viewer a window and a layout. gLastSecond holds the second value of the latest message; it is
// global and SetUp does not reset it, so it carries over between tests.
inline int32_t gLastSecond = 0;

class PDFUtilTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        ASSERT_TRUE(TPDFPlugin_ClassInit());
        // The callback captures nothing, so the fixture travels as the host pointer and is cast
        // back on each message.
        viewer = TPDFUtil_BREK_New(this, [](void* host, TPDFUtil*, const TPDFUtilMessage* message) {
            static_cast<PDFUtilTest*>(host)->messages.push_back(message->fCode);
            static_cast<PDFUtilTest*>(host)->values.push_back(message->fValue);
            gLastSecond = message->fSecondValue;
            return 0;
        });
        ASSERT_NE(viewer, nullptr);
        TScatterContent* store = TScatterContent_New(&fClass, nullptr);
        ASSERT_NE(store, nullptr);
        TScatterContent_SetURL(store, URL("http://pdf.test/doc.pdf"));
        TScatterContent_SetContentLength(store, 1000000);
        TPDFUtil_SetRangeMode(viewer, store);
        ASSERT_TRUE(TScatterRangeList_Initialize(&list));
        fScripted.fRounds = 1000;  // answers stay on their way
    }
    void TearDown() override
    {
        TList_Finalize(&list);
        // A test may delete the viewer itself and set the pointer to null, hence the check before
        // the store is reached.
        if (viewer && viewer->fScatterContent) TScatterContent_StopLoading(viewer->fScatterContent);
        TPDFUtil_Delete(viewer);
        TPDFPlugin_ClassFin();
        ContentTest::TearDown();
    }
    TScatterContent* Store() { return viewer->fScatterContent; }
    void Want(std::initializer_list<TScatterRange> ranges)
    {
        // Adding can merge a range with a neighbour, so the list may end up with fewer entries
        // than were given.
        for (const TScatterRange& r : ranges) ASSERT_NE(TScatterRangeList_Add(&list, &r), tova_pix_nil);
    }
    // The Range header of each request sent.
    std::vector<std::string> RangesSent()
    {
        std::vector<std::string> out;
        TScatterContent* store = Store();
        for (tova_pix r = TTree_FirstChild(&store->fTree, store->fRequestRoot); r; r = TTree_Next(&store->fTree, r)) {
            const TScatterRequest request = TTree_ReadItem<TScatterRequest>(&store->fTree, r);
            // A request without content has only gathered ranges and has not been sent.
            if (!request.fContent) continue;
            const std::string headers = Text(TContent_ContentSpec(request.fContent)->fHeaders);
            const size_t at = headers.find("Range: ");
            // The value starts 7 characters after the match and stops before the carriage return:
            // "Range: bytes=0-9" gives "bytes=0-9". A request without the header adds an empty
            // string, so the result still has one entry per sent request.
            out.push_back(at == std::string::npos ? "" : headers.substr(at + 7, headers.find('\r', at) - at - 7));
        }
        return out;
    }
    void Hold(int32_t off, int32_t len)
    {
        const std::string bytes(size_t(len), 'p');
        ASSERT_NE(TScatterContent_AddBlock(Store(), off, len, bytes.data(), 0), tova_pix_nil);
    }

    TPDFUtil* viewer = nullptr;
    TScatterRangeListK list{};
    // Filled in step with values: entry i of both comes from the same message, so clear them
    // together.
    std::vector<int32_t> messages;
    std::vector<int32_t> values;
};


// A document of `pages` pages whose cross-reference offsets are right; each
// page has its own content stream, padded to `padding` bytes.
inline std::string Document(int32_t pages, size_t padding = 0, const std::string& text = "")
{
    // Objects are numbered by position: 1 is the catalog, 2 the page tree, page i is 3 + 2i and
    // its content 4 + 2i. Two pages give the kids 3 and 5.
    std::string kids;
    for (int32_t i = 0; i < pages; i++) kids += std::to_string(3 + 2 * i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
    };
    // Each page must be pushed directly before its stream, or the numbers written into the
    // references no longer match.
    for (int32_t i = 0; i < pages; i++) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"
                          " >>");
        std::string stream = "0 0 1 rg 20 20 160 160 re f\n";
        // The text goes into a PDF string literal unescaped, so the caller must escape backslashes
        // and unbalanced parentheses.
        if (!text.empty()) stream += "BT /F1 12 Tf 30 100 Td (" + text + ") Tj ET\n";
        while (stream.size() < padding) stream += "% padding of the page's content stream\n";
        // The length is taken after padding, which adds whole 39-byte lines and so may overshoot:
        // padding 3000 gives 28 + 77 * 39 = 3031 bytes. The newline before endstream is not
        // counted.
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); i++) {
        // Taken before the object is appended, so it points at the object's number; the first is
        // 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The count includes the free entry 0, so six objects give "0 7".
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t at : offsets) {
        char line[32];
        // Cross-reference entries have a fixed width of 20 bytes; offset 9 becomes "0000000009
        // 00000 n " and a newline.
        snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

inline std::string TwoPageDocument() { return Document(2); }

// Opens the document through the viewer, serving each range it asks for.
inline void OpenServed(TPDFUtil* viewer, const std::string& pdf, int32_t pages = 2)
{
    TScatterContent* store = viewer->fScatterContent;
    // Replaces the length set by the fixture, so that ranges are worked out against the real
    // document.
    TScatterContent_SetContentLength(store, int32_t(pdf.size()));
    TDocJoin_SetDeviceSize(viewer->fHandle, 100, 100);
    ASSERT_EQ(TDocJoin_NewDocScatterContent(viewer->fHandle, store), 0);
    // The states move on once the glue rests: the loop runs until a step
    // leaves nothing for the next.
    int32_t delay = 0;
    // Ends when the pages are known and the last step asked for no further one. Running out of the
    // 200 rounds reports no failure here, so callers check the result themselves.
    for (int32_t round = 0; round < 200 && (TDocJoin_NumPages(viewer->fHandle) < pages || delay != INT_MAX); round++) {
        // Reset each round, so that a delay left by an earlier step is not taken for new work.
        delay = INT_MAX;
        TPDFUtil_Step(viewer, &delay);
        for (tova_pix r = TTree_FirstChild(&store->fTree, store->fRequestRoot); r; r = TTree_Next(&store->fTree, r)) {
            for (tova_pix w = TTree_FirstChild(&store->fTree, r); w; w = TTree_Next(&store->fTree, w)) {
                const TScatterRange range = iTScatterContent_ReadWanted(store, w);
                // Cut at the end of the document, so the copy does not read past it: 1024 bytes
                // wanted at 800 of a 1000-byte document become 200.
                const int32_t end = std::min<int32_t>(iTScatterRange_End(range), int32_t(pdf.size()));
                if (!TScatterContent_FindBlock(store, range.off))
                    TScatterContent_AddBlock(store, range.off, end - range.off, pdf.data() + range.off, 0);
            }
        }
        // The bytes are already in the store, so the requests are stopped instead of being left to
        // the scripted answers.
        TScatterContent_StopLoading(store);
        TDocJoin_NotifyContent(viewer->fHandle);
    }
}

// The same in a window of 100 x 100 with no components.
inline void OpenInWindow(TPDFUtil* viewer, const std::string& pdf)
{
    // Both are static because the viewer keeps the window's address, and the window that of
    // platform, after this function returns.
    static int32_t platform = 0;
    static NPWindow window{&platform, 0, 0, 100, 100, {}, 0};
    viewer->fWindow = &window;
    TPDFUtil_LayoutComponents(viewer);
    OpenServed(viewer, pdf);
}
