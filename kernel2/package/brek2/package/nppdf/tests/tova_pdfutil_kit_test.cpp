// The viewer over the kit glue and documents made here: what the kit reads
// and misses drives the requests, the opening waits for the bytes it asked
// for, and structures are ready once their objects' blocks are in.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tova_docjoin_test_support.h"
#include "tova_scatter_test_support.h"

#include "../tova_docjoin.h"
#include "../tova_pdfutil_range.h"
#include "../tova_pdfutil_run.h"

namespace tova2 {
namespace {

constexpr int32_t kPad = 6000;

// A linearised two-page document, objects in file order: the linearisation
// dictionary and the first page's cross-reference (which lists every
// object), padding, the catalogue, page tree, first page, padding (where "E"
// ends the first page), second page, padding, named destinations, padding,
// structure root, and at the end the main cross-reference, the trailer's
// "Prev".
struct KitDoc {
    std::string fBytes;
    size_t fOffsets[13] = {};  // by object number; [12] the main cross-reference
    size_t fFirstPageEnd = 0;
};

// The offsets of the pass before are written into this one; every number
// is ten digits wide, so that they stay where they are.
KitDoc BuildKitDocument(const KitDoc& before)
{
    const std::string pad = "<</Pad(" + std::string(kPad, 'p') + ")>>";
    const std::vector<std::pair<int, std::string>> objects = {
        {9, pad},
        {2, "<</Type/Catalog/Pages 3 0 R/Dests 8 0 R/StructTreeRoot 10 0 R>>"},
        {3, "<</Type/Pages/Kids[4 0 R 5 0 R]/Count 2>>"},
        {4, "<</Type/Page/Parent 3 0 R/MediaBox[0 0 200 300]>>"},
        {6, pad},
        {5, "<</Type/Page/Parent 3 0 R/MediaBox[0 0 612 792]>>"},
        {7, pad},
        {8, "<</A[4 0 R/Fit]>>"},
        {11, pad},
        {10, "<</Type/StructTreeRoot>>"},
    };
    KitDoc doc;
    doc.fBytes = "%PDF-1.4\n";
    doc.fOffsets[1] = doc.fBytes.size();
    doc.fBytes += "1 0 obj\n<</Linearized 1/L " + TenDigits(before.fBytes.size()) + "/H[" + TenDigits(before.fOffsets[1]) +
                  " 40]/O 4/E " + TenDigits(before.fFirstPageEnd) + "/N 2/T " + TenDigits(before.fOffsets[12]) +
                  "/P 0>>\nendobj\n";
    const size_t first_xref = doc.fBytes.size();
    doc.fBytes += "xref\n0 12\n0000000000 65535 f \n";
    for (int num = 1; num < 12; ++num) doc.fBytes += TenDigits(before.fOffsets[num]) + " 00000 n \n";
    doc.fBytes += "trailer\n<</Size 12/Root 2 0 R/Prev " + TenDigits(before.fOffsets[12]) + ">>\nstartxref\n0\n%%EOF\n";
    for (const auto& [num, body] : objects) {
        doc.fOffsets[num] = doc.fBytes.size();
        doc.fBytes += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    doc.fOffsets[12] = doc.fBytes.size();
    doc.fBytes += "xref\n0 1\n0000000000 65535 f \ntrailer\n<</Size 12>>\nstartxref\n" + TenDigits(first_xref) + "\n%%EOF\n";
    doc.fFirstPageEnd = doc.fOffsets[6];
    return doc;
}

KitDoc MakeKitDocument() { return BuildKitDocument(BuildKitDocument(KitDoc{})); }

class PDFUtilKitTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_EQ(DocJoin_Initialize(), 1);
        fNet = new ScriptedNet;
        fDoc = MakeKitDocument();
        fViewer = TPDFUtil_New();
        ASSERT_NE(fViewer, nullptr);
        fViewer->fDoc = DocJoin_New();
        ASSERT_NE(fViewer->fDoc, nullptr);
        fCache = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fCache, nullptr);
        TScatterContent_SetURL(fCache, FixedString_NewCS("http://example.test/kit.pdf"));
        TScatterContent_SetContentLength(fCache, int32_t(fDoc.fBytes.size()));
        fViewer->fScatterContent = fCache;
        fViewer->fRmax = TOVA_INT_MAX;
        fViewer->fDmax = 500000;
        fViewer->fNmax = 1;
        fViewer->fPendingPage = -1;
        TPDFUtil_EnterRangeMode(fViewer);
    }
    void TearDown() override
    {
        Forget();
        TDocJoin_Delete(fViewer->fDoc);
        fViewer->fDoc = nullptr;
        fViewer->fScatterContent = nullptr;
        TPDFUtil_Delete(fViewer);
        TScatterContent_Delete(fCache);
        delete fNet;
        DocJoin_Finalize();
        Tova2MemoryTest::TearDown();
    }
    void Put(size_t from, size_t to)
    {
        for (size_t at = from / 4096 * 4096; at < to && at < fDoc.fBytes.size(); at += 4096) {
            if (TScatterContent_FindBlock(fCache, int32_t(at))) continue;
            const size_t n = std::min<size_t>(4096, fDoc.fBytes.size() - at);
            ASSERT_TRUE(TScatterContent_AddBlock(fCache, int32_t(at), int32_t(n), fDoc.fBytes.data() + at, tova_false));
        }
    }
    void Forget()
    {
        TScatterContent_FinishAll(fCache);
        for (ScriptedRequest& r : ScriptedNet::sOpened) TContent_Release(r.content);
        ScriptedNet::sOpened.clear();
    }
    // Every range asked so far arrives; what was asked is kept.
    void Arrive()
    {
        for (const ScriptedRequest& r : ScriptedNet::sOpened) fAsked.push_back(r.range);
        for (const auto& [first, last] : AskedRanges()) Put(size_t(first), size_t(last) + 1);
        Forget();
    }
    // Runs the opening, handing over what it asks for, until it no longer waits.
    int32_t RunToTheEnd()
    {
        int32_t result = -3;
        for (int round = 0; round < 32 && result == -3; ++round) {
            result = TPDFUtil_Run(fViewer);
            if (result == -3) {
                EXPECT_FALSE(ScriptedNet::sOpened.empty() && TScatterContent_IsIdle(fCache))
                    << "waits for nothing in state " << fViewer->fState;
                Arrive();
            }
        }
        return result;
    }
    bool Present(size_t offset) { return TScatterContent_FindBlock(fCache, int32_t(offset)) != tova_pix_nil; }

    ScriptedNet* fNet = nullptr;
    KitDoc fDoc;
    TPDFUtil* fViewer = nullptr;
    TScatterContent* fCache = nullptr;
    std::vector<std::string> fAsked;
};

TEST_F(PDFUtilKitTest, ALinearisedDocumentOpensInRangeModeOnTheBytesTheKitAskedFor)
{
    Put(0, 4096);  // what the probe brought
    fViewer->fState = TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE;
    EXPECT_EQ(RunToTheEnd(), -2);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_DONE);
    EXPECT_EQ(fViewer->fLastNotify, 0);
    EXPECT_FALSE(fViewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS);
    ASSERT_TRUE(TDocJoin_DocIsValid(fViewer->fDoc));
    EXPECT_EQ(TDocJoin_NumPages(fViewer->fDoc), 2);
    EXPECT_TRUE(TDocJoin_Flag(fViewer->fDoc) & TOVA_DOCJOIN_FLAG_PAGETABLE);
    EXPECT_FALSE(fAsked.empty());
    // The first page was asked for whole; the main cross-reference and the
    // padding before the structure root, which nothing reads, were not.
    EXPECT_TRUE(Present(fDoc.fFirstPageEnd - 1));
    EXPECT_FALSE(Present(fDoc.fOffsets[12]));
    EXPECT_FALSE(Present(fDoc.fOffsets[11] + 2048));
}

TEST_F(PDFUtilKitTest, AWholeDocumentWithoutLinearisationOpensOnceComplete)
{
    const std::string plain = TwoPageDocument();
    fDoc.fBytes = plain;
    TScatterContent_SetContentLength(fCache, int32_t(plain.size()));
    TPDFUtil_EnterNoRangeMode(fViewer);
    Put(0, 4096);
    fViewer->fState = TOVA_PDFSTATE_NORANGE_WAIT_FIRSTPAGE;
    // The kit reads the table at the end first: the state waits for it.
    fViewer->fFlag = 0;
    EXPECT_EQ(TPDFUtil_Run(fViewer), -3);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_NORANGE_WAIT_FIRSTPAGE);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_REQUEST_SENT);
    EXPECT_TRUE(ScriptedNet::sOpened.empty());  // on its way in the one response
    // Then it cannot tell a first page apart, and the whole file is read.
    Put(0, plain.size());
    EXPECT_EQ(TPDFUtil_Run(fViewer), -2);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_DONE);
    ASSERT_TRUE(TDocJoin_DocIsValid(fViewer->fDoc));
    EXPECT_EQ(TDocJoin_NumPages(fViewer->fDoc), 2);
    int32_t width = 0, height = 0;
    TDocJoin_PageSize(fViewer->fDoc, 1, &width, &height);
    EXPECT_EQ(width, 200);  // the first page's size until the second is read
}

TEST_F(PDFUtilKitTest, StructuresAreReadyOnceTheBlocksOfTheirObjectsAreIn)
{
    Put(0, fDoc.fBytes.size());
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fViewer->fDoc, fCache, nullptr, tova_false), 0);
    // The kit keeps the tables it read; the store keeps the first page.
    TScatterContent_Purge(fCache);
    Put(0, fDoc.fFirstPageEnd);

    struct Case {
        uint32_t bits;
        int object, next;  // the next object in the file ends its bytes
    };
    const Case cases[] = {
        {TOVA_PDFUTIL_RECEIVED_NAMEDDESTS, 8, 11},
        {TOVA_PDFUTIL_RECEIVED_LOGSTRUCT, 10, 12},
    };
    for (const Case& c : cases) {
        int32_t ready = -1;
        ASSERT_FALSE(Present(fDoc.fOffsets[c.object]));
        EXPECT_EQ(TPDFUtil_IsStructureReady(fViewer, c.bits, &ready), 0);
        EXPECT_EQ(ready, 0) << c.object;
        EXPECT_FALSE(fViewer->fFlag & c.bits);
        Put(fDoc.fOffsets[c.object], fDoc.fOffsets[c.next]);
        EXPECT_EQ(TPDFUtil_IsStructureReady(fViewer, c.bits, &ready), 0);
        EXPECT_EQ(ready, 1) << c.object;
        EXPECT_EQ(fViewer->fFlag & c.bits, c.bits);
    }
    EXPECT_TRUE(ScriptedNet::sOpened.empty());
}

TEST_F(PDFUtilKitTest, StructureRequestsAskForTheirObjectsBlocks)
{
    Put(0, fDoc.fBytes.size());
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fViewer->fDoc, fCache, nullptr, tova_false), 0);
    TScatterContent_Purge(fCache);
    Put(0, fDoc.fFirstPageEnd);
    ASSERT_EQ(TPDFUtil_RequestNamedDests(fViewer), 0);
    ASSERT_EQ(TPDFUtil_RequestSearchData(fViewer), 0);
    int32_t result = -3;
    for (int round = 0; round < 8 && result == -3; ++round) {
        result = TPDFUtil_RunStructureRequests(fViewer);
        if (result == -3) Arrive();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH);
    EXPECT_EQ(fViewer->fNotifyArgument1, 0);
    EXPECT_EQ(fViewer->fModeFlag, TOVA_PDFUTIL_MODEFLAG_RANGE);
    EXPECT_TRUE(Present(fDoc.fOffsets[8]));
    EXPECT_TRUE(Present(fDoc.fOffsets[10]));
    // The padding between them belongs to no structure asked for.
    EXPECT_FALSE(Present(fDoc.fOffsets[11] + 2048));
}


TEST_F(PDFUtilKitTest, APageTableWaitsForThePageItIsBuiltFrom)
{
    Put(0, fDoc.fBytes.size());
    ASSERT_EQ(TDocJoin_NewDocScatterContent(fViewer->fDoc, fCache, nullptr, tova_false), 0);
    TScatterContent_Purge(fCache);
    Put(0, fDoc.fFirstPageEnd);
    TPDFUtil_EnterNoRangeMode(fViewer);  // nothing asked page by page
    fViewer->fState = TOVA_PDFSTATE_SHOW_PAGE;
    fViewer->fPendingPage = 1;
    EXPECT_EQ(TPDFUtil_Run(fViewer), -3);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_SHOW_PAGE);
    EXPECT_EQ(fViewer->fLastNotify, 0);
    Put(0, fDoc.fBytes.size());
    EXPECT_EQ(TPDFUtil_Run(fViewer), -2);
    EXPECT_EQ(fViewer->fState, TOVA_PDFSTATE_DONE);
    int32_t width = 0, height = 0;
    TDocJoin_PageSize(fViewer->fDoc, 0, &width, &height);
    EXPECT_EQ(width, 612);  // every page takes the geometry of the one built from
}

}  // namespace
}  // namespace tova2
