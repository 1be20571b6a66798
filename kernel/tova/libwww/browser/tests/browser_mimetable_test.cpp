// The MIME handler table: entries by type, handlers by kind, and where a
// content goes when its type has no handler of its own.
#include "tova/libwww/browser/tova_browser_mimetable.h"

#include <gtest/gtest.h>

#include <vector>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

constexpr int32_t kHTML = 10;
constexpr int32_t kPlain = 12;
constexpr int32_t kGIF = 14;
constexpr int32_t kMixed = 25;
constexpr int32_t kUnregistered = 20500;

// Stand-ins for panes and contents: the fakes below only compare them.
TBrowserPane* const kPane = reinterpret_cast<TBrowserPane*>(0x1000);
TContent* const kLoading = reinterpret_cast<TContent*>(0x2000);

struct Calls {
    std::vector<const char*> fSeen;
    int32_t fHelperAnswer = TOVA_E_OK;
    int32_t fProcAnswer = 7;
    uintptr_t fWord1 = 0, fWord2 = 0;
    int32_t fTidied = 0;
};
Calls* gCalls = nullptr;

int32_t Accept(TBrowserPane*, TContent*, uintptr_t w1, uintptr_t w2)
{
    gCalls->fSeen.push_back("accept");
    gCalls->fWord1 = w1;
    gCalls->fWord2 = w2;
    return 3;
}
int32_t HandedOver(TBrowserPane*, TContent*)
{
    gCalls->fSeen.push_back("handed-over");
    return TOVA_E_OK;
}
void Unsupported(TBrowserPane*, TContent*) { gCalls->fSeen.push_back("unsupported"); }
TContent* Loading(TBrowserPane* pane) { return pane == kPane ? kLoading : nullptr; }
int32_t Helper(TBrowser*, TContent*)
{
    gCalls->fSeen.push_back("helper");
    return gCalls->fHelperAnswer;
}
int32_t Handle(TMIMEHandlerTable*, tova_pix, TContent*, TBrowserPane*)
{
    gCalls->fSeen.push_back("proc");
    return gCalls->fProcAnswer;
}
void Tidy(TMIMEHandlerTable*, tova_pix) { ++gCalls->fTidied; }

class MIMEHandlerTableTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TTree_Initialize(&fTree));
        ASSERT_TRUE(MIMEInfo_Initialize(&fMIME));
        ASSERT_TRUE(TMIMEHandlerTable_Initialize(&fTable, &fTree, &fMIME, nullptr));
        fTable.fPane = TMIMEHandlerPaneProcs{Accept, HandedOver, Unsupported, Loading, Helper};
        gCalls = &fCalls;
    }
    void TearDown() override
    {
        TMIMEHandlerTable_Finalize(&fTable);
        MIMEInfo_Finalize(&fMIME);
        TTree_Finalize(&fTree);
        gCalls = nullptr;
        TovaTankTest::TearDown();
    }
    int32_t EntriesUnder(tova_pix list)
    {
        int32_t n = 0;
        for (tova_pix i = TTree_FirstChild(&fTree, list); i; i = TTree_Next(&fTree, i))
            ++n;
        return n;
    }

    TTree fTree{};
    TMIMEInfo fMIME{};
    TMIMEHandlerTable fTable{};
    Calls fCalls;
};

TEST_F(MIMEHandlerTableTest, StartsWithAKindOneHandlerOnTheDefaultEntryOnly)
{
    const tova_pix fallback = TMIMEHandlerTable_Handler(&fTable, -1);
    ASSERT_NE(fallback, tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_Read(&fTable, fallback).fKind, TOVA_MIMEHANDLER_DEFAULT);
    EXPECT_EQ(TMIMEHandlerTable_FindDefaultHandler(&fTable), fallback);
    EXPECT_EQ(TMIMEHandlerTable_DefaultHandler(&fTable), fallback) << "an existing kind-1 handler is reused";
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kHTML), tova_pix_nil);
    EXPECT_EQ(EntriesUnder(fTable.fTextList) + EntriesUnder(fTable.fOtherList), 0)
        << "looking a type up makes no entry";
}

TEST_F(MIMEHandlerTableTest, SettingTwiceReturnsTheFirstHandlerAsThePrevious)
{
    const tova_pix first = TMIMEHandlerTable_NewDataHandler(&fTable, 1, 2);
    const tova_pix second = TMIMEHandlerTable_NewDataHandler(&fTable, 3, 4);
    tova_pix previous = 99;
    ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kGIF, first, &previous));
    EXPECT_EQ(previous, tova_pix_nil);
    ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kGIF, second, &previous));
    EXPECT_EQ(previous, first);
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kGIF), second);
    EXPECT_EQ(EntriesUnder(fTable.fOtherList), 1) << "the second set reuses the entry";
}

TEST_F(MIMEHandlerTableTest, TextAndOtherTypesWithOneHandlerLieInDifferentLists)
{
    const tova_pix h = TMIMEHandlerTable_NewDataHandler(&fTable, 5, 6);
    ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kPlain, h, nullptr));
    ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kGIF, h, nullptr));
    EXPECT_EQ(TMIMEHandlerTable_ListOf(&fTable, kPlain), fTable.fTextList);
    EXPECT_EQ(TMIMEHandlerTable_ListOf(&fTable, kGIF), fTable.fOtherList);
    EXPECT_EQ(EntriesUnder(fTable.fTextList), 1);
    EXPECT_EQ(EntriesUnder(fTable.fOtherList), 1);
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kPlain), h);
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kGIF), h);
}

TEST_F(MIMEHandlerTableTest, HandlerOrNewMakesAnEmptyEntryOnce)
{
    EXPECT_EQ(TMIMEHandlerTable_HandlerOrNew(&fTable, kMixed), tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_HandlerOrNew(&fTable, kMixed), tova_pix_nil);
    EXPECT_EQ(EntriesUnder(fTable.fOtherList), 1);
    EXPECT_EQ(TMIMEHandlerTable_HandlerOrNew(&fTable, -1), TMIMEHandlerTable_Handler(&fTable, -1));
}

TEST_F(MIMEHandlerTableTest, FindersMatchKindAndData)
{
    const tova_pix data = TMIMEHandlerTable_NewDataHandler(&fTable, 1, 2);
    const tova_pix proc = TMIMEHandlerTable_NewProcHandler(&fTable, Handle, Tidy, 9);
    struct Row {
        const char* fName;
        tova_pix fFound;
        tova_pix fWanted;
    } rows[] = {
        {"data, same words", TMIMEHandlerTable_FindDataHandler(&fTable, 1, 2), data},
        {"data, words swapped", TMIMEHandlerTable_FindDataHandler(&fTable, 2, 1), tova_pix_nil},
        {"proc, same", TMIMEHandlerTable_FindProcHandler(&fTable, Handle, Tidy, 9), proc},
        {"proc, other data", TMIMEHandlerTable_FindProcHandler(&fTable, Handle, Tidy, 8), tova_pix_nil},
        {"proc, no tidy", TMIMEHandlerTable_FindProcHandler(&fTable, Handle, nullptr, 9), tova_pix_nil},
        {"data words of the proc", TMIMEHandlerTable_FindDataHandler(&fTable, reinterpret_cast<uintptr_t>(Handle), 9),
         tova_pix_nil},
        {"get-or-make finds", TMIMEHandlerTable_ProcHandler(&fTable, Handle, Tidy, 9), proc},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.fFound, row.fWanted) << row.fName;
    const tova_pix made = TMIMEHandlerTable_DataHandler(&fTable, 7, 7);
    EXPECT_NE(made, tova_pix_nil);
    EXPECT_NE(made, data);
    EXPECT_EQ(TMIMEHandlerTable_DataHandler(&fTable, 7, 7), made);
}

TEST_F(MIMEHandlerTableTest, RemovingAHandlerLeavesItsEntriesAndTypesFallBack)
{
    const tova_pix proc = TMIMEHandlerTable_NewProcHandler(&fTable, Handle, Tidy, 0);
    ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kPlain, proc, nullptr));
    ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kMixed, proc, nullptr));
    TMIMEHandlerTable_RemoveHandler(&fTable, proc);
    EXPECT_EQ(fCalls.fTidied, 1);
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kPlain), tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kMixed), tova_pix_nil);
    EXPECT_EQ(EntriesUnder(fTable.fTextList) + EntriesUnder(fTable.fOtherList), 2);
    EXPECT_EQ(TMIMEHandlerTable_FindProcHandler(&fTable, Handle, Tidy, 0), tova_pix_nil);
    // Now the default entry's helper takes it, and the pane hands its load over.
    EXPECT_EQ(TMIMEHandlerTable_HandleContent(&fTable, kMixed, kLoading, kPane), TOVA_E_OK);
    EXPECT_EQ(fCalls.fSeen, (std::vector<const char*>{"helper", "handed-over"}));
}

TEST_F(MIMEHandlerTableTest, RemovingTheDefaultHandlerLeavesNothingToDispatchTo)
{
    TMIMEHandlerTable_RemoveHandler(&fTable, TMIMEHandlerTable_Handler(&fTable, -1));
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, -1), tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_HandleContent(&fTable, kUnregistered, kLoading, kPane), TOVA_E_NOTFOUND);
    EXPECT_EQ(fCalls.fSeen, (std::vector<const char*>{"unsupported"}));
}

TEST_F(MIMEHandlerTableTest, FinaliseTidiesEveryHandlerAndEmptiesTheTree)
{
    TMIMEHandlerTable_NewProcHandler(&fTable, Handle, Tidy, 1);
    TMIMEHandlerTable_NewProcHandler(&fTable, Handle, Tidy, 2);
    TMIMEHandlerTable_NewProcHandler(&fTable, Handle, nullptr, 3);
    TMIMEHandlerTable_Set(&fTable, kHTML, TMIMEHandlerTable_NewDataHandler(&fTable, 0, 0), nullptr);
    TMIMEHandlerTable_Finalize(&fTable);
    EXPECT_EQ(fCalls.fTidied, 2);
    // Every item gone: a fresh table over the same tree starts from nothing found.
    ASSERT_TRUE(TMIMEHandlerTable_Initialize(&fTable, &fTree, &fMIME, nullptr));
    EXPECT_EQ(TMIMEHandlerTable_Handler(&fTable, kHTML), tova_pix_nil);
    EXPECT_EQ(TMIMEHandlerTable_FindProcHandler(&fTable, Handle, Tidy, 1), tova_pix_nil);
}

// Where a content goes, by the handler of its type and whether it is the pane's load.
TEST_F(MIMEHandlerTableTest, DispatchByKind)
{
    struct Row {
        const char* fName;
        int32_t fKind;  // of the type's handler, -1 none
        TBrowserPane* fPane;
        int32_t fHelperAnswer;
        int32_t fResult;
        std::vector<const char*> fSeen;
    };
    const Row rows[] = {
        {"document in its pane", TOVA_MIMEHANDLER_DATA, kPane, 0, 3, {"accept"}},
        {"document without a pane", TOVA_MIMEHANDLER_DATA, nullptr, 0, TOVA_E_INVAL, {}},
        {"procedure", TOVA_MIMEHANDLER_PROC, kPane, 0, 7, {"proc"}},
        {"helper takes it", TOVA_MIMEHANDLER_DEFAULT, kPane, 0, 0, {"helper", "handed-over"}},
        {"no helper: unsupported", TOVA_MIMEHANDLER_DEFAULT, kPane, TOVA_E_NOTFOUND, TOVA_E_NOTFOUND,
         {"helper", "unsupported"}},
        {"helper out of memory", TOVA_MIMEHANDLER_DEFAULT, kPane, TOVA_E_NOMEM, TOVA_E_NOMEM, {"helper"}},
        {"unregistered type falls back to the default", -1, kPane, TOVA_E_NOTFOUND, TOVA_E_NOTFOUND,
         {"helper", "unsupported"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TMIMEHandlerTable_Finalize(&fTable);
        ASSERT_TRUE(TMIMEHandlerTable_Initialize(&fTable, &fTree, &fMIME, nullptr));
        fTable.fPane = TMIMEHandlerPaneProcs{Accept, HandedOver, Unsupported, Loading, Helper};
        fCalls = Calls{};
        fCalls.fHelperAnswer = row.fHelperAnswer;
        tova_pix h = tova_pix_nil;
        if (row.fKind == TOVA_MIMEHANDLER_DATA)
            h = TMIMEHandlerTable_NewDataHandler(&fTable, 11, 22);
        else if (row.fKind == TOVA_MIMEHANDLER_PROC)
            h = TMIMEHandlerTable_NewProcHandler(&fTable, Handle, nullptr, 0);
        else if (row.fKind == TOVA_MIMEHANDLER_DEFAULT)
            h = TMIMEHandlerTable_DefaultHandler(&fTable);
        if (h != tova_pix_nil) {
            ASSERT_TRUE(TMIMEHandlerTable_Set(&fTable, kGIF, h, nullptr));
        }
        const int32_t type = row.fKind == -1 ? kUnregistered : kGIF;
        // Without a pane no content is given: the table would abort and delete a real one.
        TContent* content = row.fPane ? kLoading : nullptr;
        EXPECT_EQ(TMIMEHandlerTable_HandleContent(&fTable, type, content, row.fPane), row.fResult);
        EXPECT_EQ(fCalls.fSeen, row.fSeen);
        if (row.fKind == TOVA_MIMEHANDLER_DATA && row.fPane) {
            EXPECT_EQ(fCalls.fWord1, 11u);
            EXPECT_EQ(fCalls.fWord2, 22u);
        }
    }
}

TEST_F(MIMEHandlerTableTest, ProcedureAnsweringNotFoundIsUnsupported)
{
    fCalls.fProcAnswer = TOVA_E_NOTFOUND;
    TMIMEHandlerTable_Set(&fTable, kMixed, TMIMEHandlerTable_NewProcHandler(&fTable, Handle, nullptr, 0), nullptr);
    EXPECT_EQ(TMIMEHandlerTable_HandleContent(&fTable, kMixed, kLoading, kPane), TOVA_E_NOTFOUND);
    EXPECT_EQ(fCalls.fSeen, (std::vector<const char*>{"proc", "unsupported"}));
}

TEST_F(MIMEHandlerTableTest, HandleItemOfNilIsMinusOneAndNilProcedureNotFound)
{
    EXPECT_EQ(TMIMEHandler_Handle(&fTable, tova_pix_nil, nullptr, nullptr), -1);
    const tova_pix empty = TMIMEHandlerTable_NewProcHandler(&fTable, nullptr, nullptr, 0);
    EXPECT_EQ(TMIMEHandler_Handle(&fTable, empty, nullptr, nullptr), TOVA_E_NOTFOUND);
}

}  // namespace
