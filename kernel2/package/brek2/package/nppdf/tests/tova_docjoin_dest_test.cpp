// The glue's destinations, actions, open action, outline walk and
// information entries, on documents made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin.h"
#include "../tova_docjoin_dest.h"
#include "../tova_pdfplugin.h"
#include "tova_docjoin_test_support.h"

namespace tova2 {
namespace {

// Object 1 the catalogue with its extra entries, 2 the page tree, 3 and 4
// the pages, then the extra objects in order; the trailer's extra entries.
std::string Document(const std::string& catalog, const std::vector<std::string>& extra = {},
                     const std::string& trailer = "")
{
    // Objects are numbered by their place in this list, starting at 1, so the first extra object
    // is 5. Adding one before the extras would shift the references written in the tests.
    std::vector<std::string> objects{"<</Type/Catalog/Pages 2 0 R" + catalog + ">>",
                                     "<</Type/Pages/Kids[3 0 R 4 0 R]/Count 2>>",
                                     "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 300]>>",
                                     "<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 300]>>"};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return WithObjects("%PDF-1.4\n", objects, trailer);
}

// Tests open a document made from text and start a jump, action or walk through the glue. Record
// turns each request that comes back into words in `fRequests` and answers it from `fAnswers`, so
// one string shows what was asked and in which order.
class DocJoinDestTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_EQ(DocJoin_Initialize(), 1);
        fHandle = DocJoin_New();
        ASSERT_NE(fHandle, nullptr);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        TDocJoin_SetSideEffectProc(fHandle, this, Record);
        // The device size is needed for FitR, where the scale comes from fitting a rectangle into
        // these 400 x 400 pixels.
        fHandle->fDeviceWidth = 400;
        fHandle->fDeviceHeight = 400;
    }
    void TearDown() override
    {
        // The handle goes first because its document was opened over the store, and the kit goes
        // last because both were made after it.
        TDocJoin_Delete(fHandle);
        TScatterContent_Delete(fCache);
        DocJoin_Finalize();
        Tova2MemoryTest::TearDown();
    }
    void Open(const std::string& doc)
    {
        fDocument = doc;
        // The old document has to go before the store it was opened over is deleted. A test can
        // therefore call Open several times on one handle.
        TDocJoin_DeleteDoc(fHandle);
        TScatterContent_Delete(fCache);  // a store of the new document's bytes alone
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        ASSERT_TRUE(FillStore(fCache, doc));
        ASSERT_EQ(TDocJoin_NewDocScatterContent(fHandle, fCache, nullptr, tova_false), 0);
    }
    static int32_t Record(void* user, int32_t* request)
    {
        auto* self = static_cast<DocJoinDestTest*>(user);
        std::string& out = self->fRequests;
        if (!out.empty()) out += "; ";
        // Each request adds its name and its numbers, with "; " between requests. A go-to adds
        // five numbers: the page index, then a kind and a value for left, then the same for top.
        switch (request[0]) {
        case TOVA_DOCJOIN_REQUEST_GOTO:
            out += "goto";
            for (int i = 1; i < 6; ++i) out += " " + std::to_string(request[i]);
            break;
        case TOVA_DOCJOIN_REQUEST_URI: {
            const auto* uri = reinterpret_cast<TDocJoinURIRequest*>(request);
            uint32_t length = 0;
            std::memcpy(&length, uri->fText, 4);
            out += "uri " + std::string(static_cast<const char*>(uri->fText) + 4, length);
            break;
        }
        case TOVA_DOCJOIN_REQUEST_DEST:
            out += "dest";
            break;
        case TOVA_DOCJOIN_REQUEST_PAGE:
            out += "page " + std::to_string(request[1]);
            break;
        default:
            out += "?";
        }
        // The kind of request is the index into the answers, so kinds have to stay below the
        // array's size of 5. The request is already in the text at this point, even when the
        // answer refuses it.
        return self->fAnswers[request[0]];
    }
    fz_context* Ctx() { return DocJoin_Kit()->fFz; }
    // Returns a new reference that the caller has to drop or hand over.
    pdf_obj* Object(int num) { return pdf_new_indirect(Ctx(), pdf_document_from_fz_document(Ctx(), fHandle->fDocument), num, 0); }
    // A destination given as a name is looked up in the catalogue's "Dests" dictionary; GoToString
    // takes the other way, through the name tree.
    int32_t GoToName(const char* name)
    {
        pdf_obj* n = pdf_new_name(Ctx(), name);
        const int32_t result = TDocJoin_GoToDest(fHandle, n);
        pdf_drop_obj(Ctx(), n);
        return result;
    }
    int32_t GoToString(const char* text)
    {
        pdf_obj* s = pdf_new_string(Ctx(), text, std::strlen(text));
        const int32_t result = TDocJoin_GoToDest(fHandle, s);
        pdf_drop_obj(Ctx(), s);
        return result;
    }
    int32_t RunAction(int num)
    {
        pdf_obj* action = Object(num);
        const int32_t result = TDocJoin_RunActionChain(fHandle, action);
        pdf_drop_obj(Ctx(), action);
        return result;
    }

    TDocJoin* fHandle = nullptr;
    TScatterContent* fCache = nullptr;
    std::string fDocument;
    std::string fRequests;
    // Zero accepts a request, so every request is accepted until a test sets an answer.
    int32_t fAnswers[5] = {};
};

TEST_F(DocJoinDestTest, ExplicitDestinationsSetTheZoomAndSendThePosition)
{
    // The scale has 16 fraction bits, so a zoom of 1.5 is 0x18000. It is kept between 0.02 (1310)
    // and 10 (0xA0000), while null or 0 leaves zoom and scale alone. Positions lose their
    // fraction, 10.7 to 10 and -20.2 to -20, and stop at -32768 and 32767. An unknown kind fails
    // after the page request but before zoom or scale is changed.
    struct Case {
        const char* fDest;
        int32_t fResult;
        const char* fRequests;
        int32_t fZoomType, fScale;  // the handle starts at type 9, scale 0x8000
    } const cases[] = {
        {"[3 0 R/XYZ null null null]", 0, "dest; page 0; goto 0 0 0 0 0", 9, 0x8000},
        {"[4 0 R/XYZ 10.7 -20.2 2]", 0, "dest; page 1; goto 1 3 10 3 -20", 0, 0x20000},
        {"[3 0 R/XYZ 5 null 1.5]", 0, "dest; page 0; goto 0 3 5 0 0", 0, 0x18000},
        {"[3 0 R/XYZ null null 0]", 0, "dest; page 0; goto 0 0 0 0 0", 9, 0x8000},
        {"[3 0 R/XYZ 99999999999 -99999999999 100]", 0, "dest; page 0; goto 0 3 32767 3 -32768", 0, 0xA0000},
        {"[3 0 R/XYZ null null 0.001]", 0, "dest; page 0; goto 0 0 0 0 0", 0, 1310},
        {"[3 0 R/Fit]", 0, "dest; page 0; goto 0 0 0 0 0", 3, 0x10000},
        {"[4 0 R/FitB]", 0, "dest; page 1; goto 1 0 0 0 0", 3, 0x10000},
        {"[3 0 R/FitH 700]", 0, "dest; page 0; goto 0 0 0 2 700", 1, 0x10000},
        {"[3 0 R/FitBH null]", 0, "dest; page 0; goto 0 0 0 0 0", 1, 0x10000},
        {"[3 0 R/FitV 50]", 0, "dest; page 0; goto 0 2 50 0 0", 2, 0x10000},
        {"[3 0 R/FitBV 50.9]", 0, "dest; page 0; goto 0 2 50 0 0", 2, 0x10000},
        // 400 x 400 pixels over 200 x 100 points: the smaller factor 2.
        {"[3 0 R/FitR 0 0 200 100]", 0, "dest; page 0; goto 0 2 100 2 50", 0, 0x20000},
        {"[3 0 R/FitR 200 100 0 0]", 0, "dest; page 0; goto 0 2 100 2 50", 0, 0x20000},
        {"[3 0 R/Bogus 1 2]", -1, "dest; page 0", 9, 0x8000},
        {"[5 0 R/Fit]", -1, "dest", 9, 0x8000},  // not a page
        {"[0/Fit]", -1, "dest", 9, 0x8000},
    };
    // All the destinations go into one document under the names d0, d1 and so on, so it is opened
    // just once.
    std::string dests;
    for (size_t i = 0; i < std::size(cases); ++i) dests += "/d" + std::to_string(i) + cases[i].fDest;
    Open(Document("/Dests<<" + dests + ">>", {"<</Type/Annot>>"}));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        fRequests.clear();
        // Put back for each row, because a jump changes both and the next row has to start from
        // the same values.
        fHandle->fZoomType = 9;
        fHandle->fScale = 0x8000;
        EXPECT_EQ(GoToName(("d" + std::to_string(i)).c_str()), c.fResult) << c.fDest;
        EXPECT_EQ(fRequests, c.fRequests) << c.fDest;
        EXPECT_EQ(fHandle->fZoomType, c.fZoomType) << c.fDest;
        EXPECT_EQ(fHandle->fScale, c.fScale) << c.fDest;
    }
}

TEST_F(DocJoinDestTest, TheViewersAnswersStopAJumpOrBecomeItsResult)
{
    Open(Document("/Dests<</a[4 0 R/Fit]>>"));
    // The three answers are given in the order the requests are made. A negative one for the
    // destination or page ends the jump there, so nothing later is asked; the answer to the go-to
    // becomes the result even when it is positive, as 7 shows.
    struct Case {
        int32_t fDest, fPage, fGoTo;
        int32_t fResult;
        const char* fRequests;
    } const cases[] = {
        {-2, 0, 0, -2, "dest"},
        {0, -3, 0, -3, "dest; page 1"},
        {0, 0, 7, 7, "dest; page 1; goto 1 0 0 0 0"},
    };
    for (const Case& c : cases) {
        fRequests.clear();
        fAnswers[TOVA_DOCJOIN_REQUEST_DEST] = c.fDest;
        fAnswers[TOVA_DOCJOIN_REQUEST_PAGE] = c.fPage;
        fAnswers[TOVA_DOCJOIN_REQUEST_GOTO] = c.fGoTo;
        EXPECT_EQ(GoToName("a"), c.fResult);
        EXPECT_EQ(fRequests, c.fRequests);
    }
}

TEST_F(DocJoinDestTest, ALinearisedFilesLaterPageIsAskedForBeforeItsIndexIsKnown)
{
    // "O" 4: page 0 is object 4, page 1 object 5.
    Open(LinearizedDocument(100, 0, 0));
    // For object 5 the viewer is first asked with -2 in place of an index, and with 1 once the
    // page has been found. Both are page requests and get the same answer, so the row that refuses
    // has to end at the first.
    struct Case {
        int32_t fPageObject;
        int32_t fUnknownAnswer;
        int32_t fResult;
        const char* fRequests;
    } const cases[] = {
        {4, 0, 0, "page 0; goto 0 0 0 0 0"},  // the first page: its index is known
        {5, 0, 0, "page -2; page 1; goto 1 0 0 0 0"},
        {5, -2, -2, "page -2"},  // refused: the jump stops
    };
    for (const Case& c : cases) {
        fRequests.clear();
        fAnswers[TOVA_DOCJOIN_REQUEST_PAGE] = c.fUnknownAnswer;
        pdf_obj* dest = pdf_new_array(Ctx(), pdf_document_from_fz_document(Ctx(), fHandle->fDocument), 2);
        // The array takes over the new reference here, so dropping the array later releases it as
        // well. The name is pushed without giving one up, since PDF_NAME is a constant.
        pdf_array_push_drop(Ctx(), dest, Object(c.fPageObject));
        pdf_array_push(Ctx(), dest, PDF_NAME(Fit));
        EXPECT_EQ(TDocJoin_GoToDest(fHandle, dest), c.fResult) << c.fPageObject;
        pdf_drop_obj(Ctx(), dest);
        EXPECT_EQ(fRequests, std::string("dest; ") + c.fRequests) << c.fPageObject;
    }
}

TEST_F(DocJoinDestTest, NamedDestinationsComeFromTheDestsDictionaryAndTheNameTree)
{
    // 5: the name tree's root, 6 its leaf; 7 a node whose kid is itself.
    Open(Document("/Dests<</a[3 0 R/Fit]/b<</D[4 0 R/Fit]>>/c 5>>/Names<</Dests 5 0 R>>",
                  {"<</Kids[7 0 R 6 0 R]>>", "<</Names[(one)[3 0 R/FitH 9](two)<</D[4 0 R/Fit]>>(three)12]>>",
                   "<</Kids[7 0 R 7 0 R]>>"}));
    // A key marked true is sent as a name and looked up in "Dests", the others as strings and
    // looked up in the name tree. Entries "c" and "three" exist but are neither an array nor a
    // dictionary with "D", so they fail like a missing key. Node 7 comes before leaf 6, so a
    // search has to leave its loop and still find "one" and "two".
    struct Case {
        bool fName;
        const char* fKey;
        int32_t fResult;
        const char* fRequests;
    } const cases[] = {
        {true, "a", 0, "dest; page 0; goto 0 0 0 0 0"},
        {true, "b", 0, "dest; page 1; goto 1 0 0 0 0"},
        {true, "c", -1, "dest"},
        {true, "none", -1, "dest"},
        {false, "one", 0, "dest; page 0; goto 0 0 0 2 9"},
        {false, "two", 0, "dest; page 1; goto 1 0 0 0 0"},
        {false, "three", -1, "dest"},
        {false, "four", -1, "dest"},
    };
    for (const Case& c : cases) {
        fRequests.clear();
        EXPECT_EQ(c.fName ? GoToName(c.fKey) : GoToString(c.fKey), c.fResult) << c.fKey;
        EXPECT_EQ(fRequests, c.fRequests) << c.fKey;
    }
    fRequests.clear();
    // A number is no form of destination. The viewer is asked before the value is looked at, so
    // "dest" still appears.
    pdf_obj* number = pdf_new_int(Ctx(), 3);
    EXPECT_EQ(TDocJoin_GoToDest(fHandle, number), -1);
    pdf_drop_obj(Ctx(), number);
    EXPECT_EQ(fRequests, "dest");
}

TEST_F(DocJoinDestTest, ActionChainsRunGoToAndURIActionsAlongNext)
{
    // The comments give the object numbers, which the "Next" entries and the table below rely on.
    // A new object in the middle would change both.
    std::vector<std::string> objects{
        "<</S/Launch/F(x.exe)/Next 6 0 R>>",                   // 5
        "<</S/GoTo/D[4 0 R/Fit]>>",                            // 6
        "<</S/Launch/Next 8 0 R>>",                            // 7
        "<</S/Named/N/NextPage>>",                             // 8
        "<</S/URI/URI(http://example.test/a)/Next 6 0 R>>",    // 9
        "<</S/GoTo/D[3 0 R/Fit]/Next 9 0 R>>",                 // 10
        "<</S/Launch/Next 11 0 R>>",                           // 11: itself
    };
    // 12 to 112: 101 go-to actions, each the next of the one before.
    for (int i = 0; i < 101; ++i)
        objects.push_back("<</S/GoTo/D[3 0 R/Fit]" + (i < 100 ? "/Next " + std::to_string(13 + i) + " 0 R" : "") +
                          ">>");
    Open(Document("", objects));
    // Other kinds of action are passed over: 5 reaches the go-to behind its launch. A chain that
    // holds neither a go-to nor a URI gives -1, and so does 11, which has to end although it leads
    // to itself. Action 9 runs both of its parts, while in 10 the answer 4 stops the chain and
    // becomes the result.
    struct Case {
        int fAction;
        int32_t fGoToAnswer;
        int32_t fResult;
        const char* fRequests;
    } const cases[] = {
        {5, 0, 0, "dest; page 1; goto 1 0 0 0 0"},
        {7, 0, -1, ""},
        {11, 0, -1, ""},
        {9, 0, 0, "uri http://example.test/a; dest; page 1; goto 1 0 0 0 0"},
        {10, 4, 4, "dest; page 0; goto 0 0 0 0 0"},  // refused: the URI after it is not opened
    };
    for (const Case& c : cases) {
        fRequests.clear();
        fAnswers[TOVA_DOCJOIN_REQUEST_GOTO] = c.fGoToAnswer;
        EXPECT_EQ(RunAction(c.fAction), c.fResult) << c.fAction;
        EXPECT_EQ(fRequests, c.fRequests) << c.fAction;
    }
    fRequests.clear();
    fAnswers[TOVA_DOCJOIN_REQUEST_GOTO] = 0;
    // The chain has 101 go-to actions but only 100 are run. Reaching that limit is no error when
    // the actions before it succeeded.
    EXPECT_EQ(RunAction(12), 0);
    size_t jumps = 0;
    for (size_t at = fRequests.find("goto"); at != std::string::npos; at = fRequests.find("goto", at + 1)) ++jumps;
    EXPECT_EQ(jumps, 100u);
}

TEST_F(DocJoinDestTest, TheOpenActionIsAnExplicitDestination)
{
    // Unlike a jump through GoToDest, the open action does not ask the viewer for the destination
    // first, so no "dest" appears. A missing entry, or a number in its place, means there is
    // nothing to do and gives 0; an action without "D" gives -1.
    struct Case {
        const char* fCatalog;
        int32_t fResult;
        const char* fRequests;
    } const cases[] = {
        {"", 0, ""},
        {"/OpenAction[4 0 R/FitH 100]", 0, "page 1; goto 1 0 0 2 100"},
        {"/OpenAction<</S/GoTo/D[4 0 R/XYZ 1 2 null]>>", 0, "page 1; goto 1 3 1 3 2"},
        {"/OpenAction<</S/URI/URI(http://example.test/)>>", -1, ""},  // no "D"
        {"/OpenAction 5", 0, ""},
    };
    for (const Case& c : cases) {
        fRequests.clear();
        Open(Document(c.fCatalog));
        EXPECT_EQ(TDocJoin_OpenAction(fHandle), c.fResult) << c.fCatalog;
        EXPECT_EQ(fRequests, c.fRequests) << c.fCatalog;
        TDocJoin_DeleteDoc(fHandle);
    }
    // A handle without a document counts as having no open action, so this is 0 and not an error.
    EXPECT_EQ(TDocJoin_OpenAction(fHandle), 0);  // without document
}

TEST_F(DocJoinDestTest, TheOutlineIsWalkedInPreOrderWithItsDepth)
{
    // 5 the outline; 6 and 10 the top items; 7, 8 children of 6; 9 a child of 7.
    Open(Document("/Outlines 5 0 R",
                  {"<</Type/Outlines/First 6 0 R/Last 10 0 R/Count 2>>",
                   "<</Title(a)/Parent 5 0 R/First 7 0 R/Last 8 0 R/Next 10 0 R/A 11 0 R/Dest[4 0 R/Fit]>>",
                   "<</Title(a1)/Parent 6 0 R/Next 8 0 R/First 9 0 R/Last 9 0 R>>",
                   "<</Title(a2)/Parent 6 0 R/Prev 7 0 R/Dest[3 0 R/FitV 4]>>",
                   "<</Title(a11)/Parent 7 0 R>>",
                   "<</Title(b)/Parent 5 0 R/Prev 6 0 R/Dest/nowhere>>",
                   "<</S/URI/URI(http://example.test/o)>>"}));
    TPDFOutlineTraverseX walk{};
    walk.fHandle = fHandle;
    // First moves to the first top item at depth 0, and each Next goes to a child, else to the
    // next item, else up to the parent's next. The text lists object number and depth, so 9/2 is
    // the child of 7/1, and 8/1 follows on the way back up.
    auto walk_all = [&] {
        EXPECT_EQ(TPDFOutlineTraverseX_First(&walk), 1);
        std::string seen = std::to_string(walk.fCurrent.fNumber) + "/" + std::to_string(walk.fDepth);
        while (TPDFOutlineTraverseX_Next(&walk))
            seen += " " + std::to_string(walk.fCurrent.fNumber) + "/" + std::to_string(walk.fDepth);
        return seen;
    };
    EXPECT_EQ(walk_all(), "6/0 7/1 9/2 8/1 10/0");
    // A walk holds none of the kit's memory once it has moved on.
    const size_t in_use = DocJoin_Kit()->fBudget.fInUse;
    EXPECT_EQ(walk_all(), "6/0 7/1 9/2 8/1 10/0");
    EXPECT_EQ(DocJoin_Kit()->fBudget.fInUse, in_use);

    // Item 6 has both an action and a destination, and both are run, the action first. Item 9 has
    // neither and gives -8 without a request. Item 10 names a destination that does not exist, so
    // the viewer is asked and the jump then fails.
    struct Case {
        int32_t fItem;
        int32_t fResult;
        const char* fRequests;
    } const cases[] = {
        {6, 0, "uri http://example.test/o; dest; page 1; goto 1 0 0 0 0"},  // the action, then the destination
        {8, 0, "dest; page 0; goto 0 2 4 0 0"},
        {9, -8, ""},
        {10, -1, "dest"},
    };
    for (const Case& c : cases) {
        fRequests.clear();
        // Setting the current item directly is enough to activate it; the walk need not have
        // arrived there.
        walk.fCurrent = TDocJoinObjectRef{c.fItem, 0};
        EXPECT_EQ(TDocJoin_ActivateOutline(&walk), c.fResult) << c.fItem;
        EXPECT_EQ(fRequests, c.fRequests) << c.fItem;
    }
    // As with the walk, item 8 has been activated once already, so the second time must leave the
    // memory in use unchanged.
    const size_t activated = DocJoin_Kit()->fBudget.fInUse;
    walk.fCurrent = TDocJoinObjectRef{8, 0};
    EXPECT_EQ(TDocJoin_ActivateOutline(&walk), 0);
    EXPECT_EQ(DocJoin_Kit()->fBudget.fInUse, activated);
    TPDFOutlineTraverseX_Finalize(&walk);
    // Finalising clears the handle, and later calls see that: activating gives -1 and moving on
    // gives 0.
    EXPECT_EQ(walk.fHandle, nullptr);
    EXPECT_EQ(TDocJoin_ActivateOutline(&walk), -1);
    EXPECT_EQ(TPDFOutlineTraverseX_Next(&walk), 0);
}

TEST_F(DocJoinDestTest, OutlinesOfOneItemWithTwoChildrenAndDamagedOnesEnd)
{
    Open(Document("/Outlines 5 0 R", {"<</First 6 0 R/Last 6 0 R>>", "<</Parent 5 0 R/First 7 0 R/Last 8 0 R>>",
                                      "<</Parent 6 0 R/Next 8 0 R>>", "<</Parent 6 0 R>>",
                                      "<</Parent 9 0 R>>"}));  // 9: its own parent
    TPDFOutlineTraverseX walk{fHandle, {}, {}, {}, 0};
    ASSERT_EQ(TPDFOutlineTraverseX_First(&walk), 1);
    std::string seen = std::to_string(walk.fCurrent.fNumber) + "/" + std::to_string(walk.fDepth);
    while (TPDFOutlineTraverseX_Next(&walk))
        seen += " " + std::to_string(walk.fCurrent.fNumber) + "/" + std::to_string(walk.fDepth);
    // After 8 the walk goes up to 6, which has no next item, and then to the outline itself, where
    // it ends.
    EXPECT_EQ(seen, "6/0 7/1 8/1");
    // Item 9 has no child and no next item, so the walk goes up, and its parent is 9 again. It has
    // to notice this and end, or it would climb for ever.
    walk.fCurrent = TDocJoinObjectRef{9, 0};
    EXPECT_EQ(TPDFOutlineTraverseX_Next(&walk), 0);

    TDocJoin_DeleteDoc(fHandle);
    Open(Document(""));
    EXPECT_EQ(TPDFOutlineTraverseX_First(&walk), 0);
}

TEST_F(DocJoinDestTest, InformationEntriesBecomeUTF16Texts)
{
    // The doubled backslash puts the octal escape \351 in the file, which is the byte 0xE9. The
    // author is UTF-16 with its byte order mark; the mark is left out of the result, and D83D DE00
    // stays a surrogate pair of two units.
    Open(Document("", {"<</Title(Caf\\351)/Author<FEFF00480069D83DDE00>/Pages 3>>"}, "/Info 5 0 R"));
    struct Case {
        const char* fKey;
        int32_t fResult;
        std::vector<uint16_t> fUnits;
    } const cases[] = {
        {"Title", 0, {'C', 'a', 'f', 0xE9}},
        {"Author", 0, {'H', 'i', 0xD83D, 0xDE00}},
        {"Subject", -5, {}},
        {"Pages", -5, {}},
    };
    for (const Case& c : cases) {
        // A pointer that is not null at the start shows that a failed call clears it. A missing
        // entry and one that is not a text, like the number in "Pages", both give -5.
        void* text = reinterpret_cast<void*>(1);
        EXPECT_EQ(TDocJoin_MakeDocInfoString(fHandle, c.fKey, &text), c.fResult) << c.fKey;
        if (c.fResult != 0) {
            EXPECT_EQ(text, nullptr);
            continue;
        }
        ASSERT_NE(text, nullptr);
        uint32_t bytes = 0;
        std::memcpy(&bytes, text, 4);
        // The leading length counts bytes and leaves out the terminator, so the four units of
        // "Title" give 8.
        ASSERT_EQ(bytes, c.fUnits.size() * 2) << c.fKey;
        // One unit more than the text is read, to check that a zero unit follows it although the
        // length does not count it.
        std::vector<uint16_t> units(c.fUnits.size() + 1);
        std::memcpy(units.data(), static_cast<const uint8_t*>(text) + 4, units.size() * 2);
        EXPECT_EQ(units.back(), 0);
        units.pop_back();
        EXPECT_EQ(units, c.fUnits) << c.fKey;
        // The text belongs to the caller and is given back through the plugin's own function.
        TPDFPlugin_FreeGlueString(text);
    }
    TDocJoin_DeleteDoc(fHandle);
    void* text = nullptr;
    // Without a document the answer is -1, which a caller can tell from the -5 of an entry that is
    // not there.
    EXPECT_EQ(TDocJoin_MakeDocInfoString(fHandle, "Title", &text), -1);
}

}  // namespace
}  // namespace tova2
