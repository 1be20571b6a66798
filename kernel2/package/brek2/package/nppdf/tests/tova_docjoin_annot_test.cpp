// The glue's annotations over real documents: the walk, the hit test at the
// edges of a "Rect", following links and reading notes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin.h"
#include "../tova_docjoin_dest.h"
#include "../tova_pdfplugin.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

// A chain of n actions of the type along "Next", ending in the last one.
std::string Chain(int32_t n, const std::string& type, const std::string& last)
{
    // The chain is built from the inside out, so `last` stands behind n other actions. Chain(99,
    // ...) makes it the 100th action and Chain(100, ...) the 101st, one on each side of the limit
    // tested below.
    std::string chain = last;
    for (int32_t i = 0; i < n; ++i) chain = "<</S/" + type + "/Next" + chain + ">>";
    return chain;
}

// Object 4 is page 1, so following this has to ask for page 1 with left 5 and top 150.
const char kGoToPage2[] = "<</S/GoTo/D[4 0 R/XYZ 5 150 null]>>";

// Page 0 (200 x 200 points) holds one annotation of each kind; page 1 none.
std::vector<std::string> Pages()
{
    // The order counts: the table in the walk test follows it, and where the first two rectangles
    // overlap the later one has to win.
    const std::vector<std::string> annots = {
        "<</Subtype/Link/Rect[10 10 50 30]/A<</S/URI/URI(http://example.com/a)>>>>",
        "<</Subtype/Link/Rect[40 20 80 60]/Dest[3 0 R/XYZ null null null]/Contents(see page 2)>>",
        "<</Subtype/Text/Rect[100 100 120 120]>>",
        "<</Subtype/Text/Rect[130 100 150 120]/Contents<FEFF00410042>>>",
        "<</Subtype/Link/Rect[190 10 160 30]/Dest[3 0 R/Fit]>>",
        "<</Subtype/Square/Rect[10 150 30 170]/A" + Chain(1, "Launch", kGoToPage2) + ">>",
        "<</Subtype/Link/Rect[40 150 60 170]/A" + Chain(99, "Launch", kGoToPage2) + ">>",
        "<</Subtype/Link/Rect[70 150 90 170]/A" + Chain(100, "Launch", kGoToPage2) + "/Dest[3 0 R/Fit]>>",
        "<</Subtype/Link/Rect[100 150 120 170]/A<</S/Launch>>/Dest[3 0 R/Fit]>>",
        "<</Subtype/Link/Rect[130 150 150 170]/A<</S/Launch>>>>",
    };
    std::string all;
    for (const std::string& a : annots) all += a;
    return {"/MediaBox[0 0 200 200]/Annots[" + all + "]", "/MediaBox[0 0 200 200]"};
}

// One call from the glue, copied so that it can be checked later. A go-to fills five words and a
// page request one, a URI fills the text, and a destination request leaves both empty.
struct Request {
    int32_t fKind;
    std::vector<int32_t> fWords;
    std::string fText;
};

// Tests act on the document through the glue, which calls back into Record. They then read
// `fRequests` to see what the viewer was asked and in which order, and `fDestAnswer` lets one
// refuse a destination.
class DocJoinAnnotTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // One column without gutters: page 0 spans layout rows 0 to 199.
        ASSERT_TRUE(fDoc.OpenContinuous(Pages(), 200, 400, 0));
        TDocJoin_SetSideEffectProc(fDoc.fHandle, this, Record);
    }
    void TearDown() override
    {
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    static int32_t Record(void* user, int32_t* request)
    {
        auto* self = static_cast<DocJoinAnnotTest*>(user);
        Request r{request[0], {}, {}};
        if (r.fKind == TOVA_DOCJOIN_REQUEST_URI) {
            // The text starts with its length in four bytes, followed by that many characters. The
            // length is copied out because the pointer has no integer type to read it through.
            const void* text = reinterpret_cast<TDocJoinURIRequest*>(request)->fText;
            uint32_t n = 0;
            std::memcpy(&n, text, 4);
            r.fText.assign(static_cast<const char*>(text) + 4, n);
        } else if (r.fKind == TOVA_DOCJOIN_REQUEST_GOTO) {
            r.fWords.assign(request + 1, request + 6);
        } else if (r.fKind == TOVA_DOCJOIN_REQUEST_PAGE) {
            r.fWords.assign(request + 1, request + 2);
        }
        // The request is stored before the answer is chosen, so one that is refused shows up in
        // the list too.
        self->fRequests.push_back(r);
        return r.fKind == TOVA_DOCJOIN_REQUEST_DEST ? self->fDestAnswer : 0;
    }
    // The page-space point on page 0 as a layout point.
    int32_t Follow(int32_t px, int32_t py) { return TDocJoin_FollowLinkAt(fDoc.fHandle, 0, px, 200 - py); }

    GlueTestDocument fDoc;
    std::vector<Request> fRequests;
    int32_t fDestAnswer = 0;
};

TEST_F(DocJoinAnnotTest, TheWalkGivesEachRectangleInLayoutPixelsAndWhetherItLinks)
{
    struct Expected {
        TRect rect;
        tova_bool link;
    };
    // The first rectangle, [10 10 50 30], has its top edge at y 30, so it starts at row 200 - 30 =
    // 170 and is 40 wide and 20 high.
    const Expected expected[] = {
        {{10, 170, 40, 20}, 1}, {{40, 140, 40, 40}, 1}, {{100, 80, 20, 20}, 0}, {{130, 80, 20, 20}, 0},
        {{160, 170, 30, 20}, 1},  // stored right to left: normalised
        {{10, 30, 20, 20}, 1},    // the subtype is not looked at
        {{40, 30, 20, 20}, 1},    // the go-to is the 100th action
        {{70, 30, 20, 20}, 0},    // after 100 actions: not a link, "Dest" or not
        {{100, 30, 20, 20}, 1},   // the chain ends without one: its "Dest"
        {{130, 30, 20, 20}, 0},
    };
    TDocJoinAnnotIterator* it = nullptr;
    ASSERT_EQ(TDocJoin_AnnotIteratorNew(fDoc.fHandle, 0, &it), 0);
    size_t i = 0;
    for (; !TDocJoin_AnnotIteratorAtEnd(it); ++i) {
        // Stops a walk that gives too many entries before the table is read past its end. Too few
        // are caught by the count after the loop.
        ASSERT_LT(i, std::size(expected));
        TRect r{};
        ASSERT_EQ(TDocJoin_AnnotIteratorRect(it, &r), 0);
        EXPECT_EQ(r.fX, expected[i].rect.fX) << i;
        EXPECT_EQ(r.fY, expected[i].rect.fY) << i;
        EXPECT_EQ(r.fWidth, expected[i].rect.fWidth) << i;
        EXPECT_EQ(r.fHeight, expected[i].rect.fHeight) << i;
        EXPECT_EQ(TDocJoin_AnnotIteratorIsLink(it), expected[i].link) << i;
        ASSERT_EQ(TDocJoin_AnnotIteratorNext(it), 0);
    }
    EXPECT_EQ(i, std::size(expected));
    TRect r{};
    EXPECT_EQ(TDocJoin_AnnotIteratorRect(it, &r), -1);
    // The walk's own reference to "Annots" goes with it.
    fz_context* ctx = DocJoin_Kit()->fFz;
    // The count and the pointer are taken while the iterator still exists. The document holds the
    // array too, so it can be looked at after the iterator has dropped its one reference.
    const int held = pdf_obj_refs(ctx, it->fAnnots);
    pdf_obj* annots = it->fAnnots;
    TDocJoin_AnnotIteratorDelete(it);
    EXPECT_EQ(pdf_obj_refs(ctx, annots), held - 1);
}

TEST_F(DocJoinAnnotTest, AWalkNeedsAnnotationsALaidOutPageAndADocument)
{
    // A pointer that is not null at the start shows that a failed call clears it.
    TDocJoinAnnotIterator* it = reinterpret_cast<TDocJoinAnnotIterator*>(1);
    // Page 1 exists but has no annotations, which gives -5. Page 2 does not exist and gives -1.
    EXPECT_EQ(TDocJoin_AnnotIteratorNew(fDoc.fHandle, 1, &it), -5);
    EXPECT_EQ(it, nullptr);
    EXPECT_EQ(TDocJoin_AnnotIteratorNew(fDoc.fHandle, 2, &it), -1);
    // Laying out page 1 alone takes page 0 out of the layout. Its annotations can then be neither
    // walked nor hit, although the document still has them.
    TDocJoin_SetCurrentPage(fDoc.fHandle, 1);
    TDocJoin_LayoutSinglePage(fDoc.fHandle);
    EXPECT_EQ(TDocJoin_AnnotIteratorNew(fDoc.fHandle, 0, &it), -1);
    EXPECT_EQ(TDocJoin_FollowLinkAt(fDoc.fHandle, 0, 15, 185), -8);
    TDocJoin_DeleteDoc(fDoc.fHandle);
    EXPECT_EQ(TDocJoin_AnnotIteratorNew(fDoc.fHandle, 1, &it), -1);
    EXPECT_EQ(TDocJoin_FollowLinkAt(fDoc.fHandle, 1, 15, 385), -8);
    TDocJoinAnnotInfo info{0, tova_vhandle_nil, 0};
    EXPECT_EQ(TDocJoin_AnnotInfoAt(fDoc.fHandle, 1, 15, 385, 1, &info), -8);
    TDocJoin_AnnotIteratorDelete(nullptr);
}

TEST_F(DocJoinAnnotTest, TheLastRectangleHoldingThePointIsFollowed)
{
    struct Case {
        const char* name;
        int32_t px, py;
        int32_t result;
        int32_t kind;  // of the last request, -1 none
    };
    // The edges are tested in page space, with the smaller one inside and the larger one outside:
    // x 10 hits and x 50 misses in [10 10 50 30]. Corners are used as stored, so a rectangle from
    // 190 to 160 holds no point, even though the walk puts it in order. Nothing to follow gives
    // -8, and a link whose actions are of other kinds gives -1.
    const Case cases[] = {
        {"smaller corner", 10, 10, 0, TOVA_DOCJOIN_REQUEST_URI},
        {"larger x", 50, 15, -8, -1},
        {"larger y", 20, 30, -8, -1},
        {"overlap: the later one", 45, 25, 0, TOVA_DOCJOIN_REQUEST_GOTO},
        {"stored right to left", 170, 20, -8, -1},
        {"note without action", 110, 110, -8, -1},
        {"launch, then go-to", 15, 155, 0, TOVA_DOCJOIN_REQUEST_GOTO},
        {"only other actions", 135, 155, -1, -1},
    };
    for (const Case& c : cases) {
        fRequests.clear();
        EXPECT_EQ(Follow(c.px, c.py), c.result) << c.name;
        EXPECT_EQ(fRequests.empty() ? -1 : fRequests.back().fKind, c.kind) << c.name;
    }
}

TEST_F(DocJoinAnnotTest, LinksGoThroughTheViewerAsURIsOrDestinations)
{
    ASSERT_EQ(Follow(15, 15), 0);
    ASSERT_EQ(fRequests.size(), 1u);
    EXPECT_EQ(fRequests[0].fText, "http://example.com/a");
    fRequests.clear();
    // "Dest" only: asked, the page made ready, then shown.
    ASSERT_EQ(Follow(60, 50), 0);
    ASSERT_EQ(fRequests.size(), 3u);
    EXPECT_EQ(fRequests[0].fKind, TOVA_DOCJOIN_REQUEST_DEST);
    EXPECT_EQ(fRequests[1].fWords, std::vector<int32_t>{0});
    EXPECT_EQ(fRequests[2].fWords, (std::vector<int32_t>{0, 0, 0, 0, 0}));
    fRequests.clear();
    ASSERT_EQ(Follow(45, 155), 0);
    ASSERT_FALSE(fRequests.empty());
    // The words are the page index followed by a kind and a value for left and then for top, so 3
    // 5 is left 5 and 3 150 is top 150.
    EXPECT_EQ(fRequests.back().fWords, (std::vector<int32_t>{1, 3, 5, 3, 150}));
    // The viewer refusing the destination is the answer.
    fDestAnswer = -2;
    EXPECT_EQ(Follow(60, 50), -2);
}

TEST_F(DocJoinAnnotTest, NotesGiveTheirKindAndText)
{
    struct Case {
        const char* name;
        int32_t px, py;
        int32_t kind;
        const char* text;  // nil: none
        int32_t charset;
    };
    const Case cases[] = {
        {"text note without contents", 110, 110, TOVA_DOCJOIN_ANNOT_TEXT, nullptr, 77},
        {"text note in UTF-16", 140, 110, TOVA_DOCJOIN_ANNOT_TEXT, "AB", 1},
        {"link with bytes", 60, 50, TOVA_DOCJOIN_ANNOT_LINK, "see page 2", -1},
        {"other subtype", 15, 155, 99, nullptr, 77},
    };
    for (const Case& c : cases) {
        // The kind 99 and charset 77 are marks that show which fields were written. A note without
        // contents changes the kind and keeps 77; another subtype changes nothing and still
        // returns 0.
        TDocJoinAnnotInfo info{99, tova_vhandle_nil, 77};
        ASSERT_EQ(TDocJoin_AnnotInfoAt(fDoc.fHandle, 0, c.px, 200 - c.py, 1, &info), 0) << c.name;
        EXPECT_EQ(info.fKind, c.kind) << c.name;
        EXPECT_EQ(info.fCharSet, c.charset) << c.name;
        if (!c.text) {
            EXPECT_FALSE(info.fText) << c.name;
            continue;
        }
        ASSERT_TRUE(info.fText) << c.name;
        EXPECT_TRUE(TString_EqualsCS(info.fText, c.text)) << c.name;
        // The caller owns the text it was given and has to free it.
        tova2::tova_std_vhandle_free(info.fText);
    }
    TDocJoinAnnotInfo info{0, tova_vhandle_nil, 0};
    // No rectangle holds this point, which is an error, unlike hitting an annotation of another
    // subtype.
    EXPECT_EQ(TDocJoin_AnnotInfoAt(fDoc.fHandle, 0, 195, 5, 1, &info), -8);
}

}  // namespace
}  // namespace tova2
