// The PDF viewer commands over a stand-in viewer that keeps pages, view,
// bookmarks and marks, search and extension data, with a document file in
// a scratch folder: a table of commands against the states that refuse
// them, the bookmark and mark lists, zoom, rotation, layout, search, the
// redistribution flag and the saving that reaches the extension file.
#include "application/win32/hostlayer_PDFCommands.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sys/tests/scratch_folder.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// The bookmark holds its title as a bare pointer, so the text is kept here beside it. A title
// handed out by fGetBookmark points into this string and may be lost once the list changes; a
// command that takes an entry out and puts it in again must copy the title first.
struct Entry {
    TPDFBookmark bookmark;
    std::string title;
};

// The state behind the viewer's procedures, which a test sets before a command and looks at after
// it. page counts from 0, while bookmarks, marks and the page commands count from 1.
struct Fake {
    bool ready = true;
    int readyRequests = 0;
    int pages = 5;
    int page = 0;
    int layout = 0;  // 0x1 continuous, 0x2 two pages
    bool atTop = false;
    bool atBottom = false;
    bool twoPageSticky = false;  // a step inside a spread keeps the page
    TPDFViewPlace view{0, 11, 22, 100, 0};
    std::vector<Entry> bookmarks;
    std::vector<TPDFMark> marks;
    int refuseInsert = 0;  // the number of the next insert refused once
    int scrollbar = 0;
    int scale = 100;
    int rotation = 0;
    int zoomType = 0;
    int canSearch = 1;
    int prepared = 0;
    bool complete = true;
    bool startOK = true;
    std::string searched;
    int searchFlags = -1;
    int cleared = 0;
    std::map<int32_t, std::string> texts;
    std::string contentType = "application/pdf";
    int marker = 0;
    int extensionSize = 500;
    std::string url;
    std::vector<std::string> calls;
};
// The viewer's procedures capture nothing and reach the test's state through this pointer, which
// is set in SetUp and valid until TearDown.
Fake* gFake = nullptr;

void Call(const std::string& text) { gFake->calls.push_back(text); }

// Builds the table of procedures over gFake, which must already be set, since its address is
// stored as the viewer. Many of the procedures that act on the view log themselves, so the tests
// can check which were called and in what order.
TPDFFilesViewer MakeViewer()
{
    TPDFFilesViewer v{};
    v.fViewer = gFake;
    v.fIsReady = [](void*) -> tova_bool { return gFake->ready; };
    v.fRequestReady = [](void*) { ++gFake->readyRequests; };
    v.fPageCount = [](void*) { return gFake->pages; };
    v.fCurrentPage = [](void*) { return gFake->page; };
    // The call is logged even when the page does not change. With twoPageSticky and the two-page
    // flag the step has no effect, which plays a spread that swallows it.
    v.fGoToPage = [](void*, int32_t page) {
        Call("go " + std::to_string(page));
        if (!(gFake->twoPageSticky && (gFake->layout & 2)))
            gFake->page = page;
    };
    v.fScrollBy = [](void*, int32_t dx, int32_t dy) { Call("scroll " + std::to_string(dx) + "," + std::to_string(dy)); };
    v.fAtPageTop = [](void*) -> tova_bool { return gFake->atTop; };
    v.fAtPageBottom = [](void*) -> tova_bool { return gFake->atBottom; };
    v.fLayoutFlags = [](void*) { return gFake->layout; };
    v.fSetLayoutMode = [](void*, int32_t mode) -> tova_bool {
        Call("layout " + std::to_string(mode));
        gFake->layout = mode == 1 ? 1 : mode == 2 ? 2 : 0;
        return 1;
    };
    v.fLayOut = [](void*) { Call("lay out"); };
    v.fCurrentView = [](void*, TPDFViewPlace* out) { *out = gFake->view; };
    v.fShowView = [](void*, const TPDFViewPlace* p) {
        Call("show " + std::to_string(p->fPage) + " " + std::to_string(p->fX) + "," + std::to_string(p->fY) + " " +
             std::to_string(p->fScale) + " " + std::to_string(p->fRotation));
    };
    v.fBookmarkCount = [](void*) { return int32_t(gFake->bookmarks.size()); };
    // Numbers run from 1 to the count; one outside that range is refused and out is left alone.
    v.fGetBookmark = [](void*, int32_t n, TPDFBookmark* out) -> tova_bool {
        if (n < 1 || n > int32_t(gFake->bookmarks.size()))
            return 0;
        *out = gFake->bookmarks[size_t(n - 1)].bookmark;
        // The stored record still has the pointer its inserter passed, which may be gone by now,
        // so the title is pointed at the entry's own text.
        out->fTitle = gFake->bookmarks[size_t(n - 1)].title.c_str();
        return 1;
    };
    v.fInsertBookmark = [](void*, const TPDFBookmark* b) -> tova_bool {
        // One past the count is allowed and appends: with three entries the numbers 1 to 4 are
        // taken. A higher one would leave a gap.
        if (b->fNumber < 1 || b->fNumber > int32_t(gFake->bookmarks.size()) + 1)
            return 0;
        Entry e{*b, b->fTitle ? b->fTitle : ""};
        gFake->bookmarks.insert(gFake->bookmarks.begin() + (b->fNumber - 1), e);
        // Numbers are given anew after a change so that they stay equal to the position: after an
        // insert at 2 the old 2 and 3 become 3 and 4.
        for (size_t i = 0; i < gFake->bookmarks.size(); ++i)
            gFake->bookmarks[i].bookmark.fNumber = int32_t(i + 1);
        return 1;
    };
    v.fDeleteBookmark = [](void*, int32_t n) -> tova_bool {
        if (n < 1 || n > int32_t(gFake->bookmarks.size()))
            return 0;
        gFake->bookmarks.erase(gFake->bookmarks.begin() + (n - 1));
        for (size_t i = 0; i < gFake->bookmarks.size(); ++i)
            gFake->bookmarks[i].bookmark.fNumber = int32_t(i + 1);
        return 1;
    };
    v.fMarkCount = [](void*) { return int32_t(gFake->marks.size()); };
    v.fGetMark = [](void*, int32_t n, TPDFMark* out) -> tova_bool {
        if (n < 1 || n > int32_t(gFake->marks.size()))
            return 0;
        *out = gFake->marks[size_t(n - 1)];
        return 1;
    };
    v.fInsertMark = [](void*, const TPDFMark* m) -> tova_bool {
        // The refusal is used up by the first hit, so a second insert of the same number is
        // accepted, such as one that puts the old mark back.
        if (m->fNumber == gFake->refuseInsert) {
            gFake->refuseInsert = 0;
            return 0;
        }
        if (m->fNumber < 1 || m->fNumber > int32_t(gFake->marks.size()) + 1)
            return 0;
        gFake->marks.insert(gFake->marks.begin() + (m->fNumber - 1), *m);
        for (size_t i = 0; i < gFake->marks.size(); ++i)
            gFake->marks[i].fNumber = int32_t(i + 1);
        return 1;
    };
    v.fDeleteMark = [](void*, int32_t n) -> tova_bool {
        if (n < 1 || n > int32_t(gFake->marks.size()))
            return 0;
        gFake->marks.erase(gFake->marks.begin() + (n - 1));
        for (size_t i = 0; i < gFake->marks.size(); ++i)
            gFake->marks[i].fNumber = int32_t(i + 1);
        return 1;
    };
    v.fSetScrollbarSize = [](void*, int32_t size) { gFake->scrollbar = size; };
    v.fScrollbarSize = [](void*) { return gFake->scrollbar; };
    v.fScale = [](void*) { return gFake->scale; };
    v.fSetScale = [](void*, int32_t scale) {
        Call("scale " + std::to_string(scale));
        gFake->scale = scale;
    };
    v.fSetZoomType = [](void*, int32_t type) { gFake->zoomType = type; };
    v.fRotation = [](void*) { return gFake->rotation; };
    v.fSetRotation = [](void*, int32_t rotation) { gFake->rotation = rotation; };
    v.fCanSearch = [](void*) { return gFake->canSearch; };
    v.fPrepareSearch = [](void*) { ++gFake->prepared; };
    v.fDocumentComplete = [](void*) -> tova_bool { return gFake->complete; };
    v.fStartSearch = [](void*, const char* text, int32_t flags) -> tova_bool {
        gFake->searched = text;
        gFake->searchFlags = flags;
        return gFake->startOK;
    };
    v.fClearSearch = [](void*) { ++gFake->cleared; };
    v.fExtensionText = [](void*, int32_t field) -> const char* {
        auto it = gFake->texts.find(field);
        // A field never set gives null, not an empty text, and GetMediaText answers
        // kPDFCmd_NotShown for it.
        return it == gFake->texts.end() ? nullptr : it->second.c_str();
    };
    v.fSetExtensionText = [](void*, int32_t field, const char* text) -> tova_bool {
        gFake->texts[field] = text;
        return 1;
    };
    v.fExtensionSize = [](void*) { return gFake->extensionSize; };
    v.fContentType = [](void*) -> const char* { return gFake->contentType.c_str(); };
    v.fRedistributionMarker = [](void*) {
        // Logged so that a test can count how often the document is asked for its marker.
        Call("marker?");
        return gFake->marker;
    };
    v.fChecksum = [](void*, const char* name, const char* uri, int32_t size) {
        // The sum is a fixed number; what the tests look at is the logged line, which shows the
        // name, URI and size the command chose.
        Call(std::string("sum ") + name + "|" + uri + "|" + std::to_string(size));
        return 4242;
    };
    v.fReset = [](void*) -> tova_bool {
        Call("reset");
        return 1;
    };
    v.fDocumentURL = [](void*) -> const char* { return gFake->url.c_str(); };
    v.fSaveExtensionFile = [](void*, const char* path) {
        Call(std::string("save ") + path);
        return 0;
    };
    return v;
}

// What the host answers about the main window and the splash, and the boxes it was asked to show,
// as label and flags.
struct HostAnswers {
    bool showsPDF = true;
    bool splash = false;
    std::vector<std::pair<int32_t, int32_t>> boxes;
};
HostAnswers* gHost = nullptr;

// Binds the commands to the viewer, the host and the file and core states, which are members of
// the fixture. The commands get their addresses, so a test may change a field or replace a
// procedure after the bind and the next command sees it.
class PDFCommandsTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gFake = &fFake;
        gHost = &fAnswers;
        fViewer = MakeViewer();
        fHost = TPDFCommandHost{nullptr, [](void*) -> tova_bool { return gHost->showsPDF; },
                                [](void*) -> tova_bool { return gHost->splash; },
                                [](void*, int32_t label, int32_t flags) { gHost->boxes.push_back({label, flags}); }};
        // The start state is a shown, unchanged document that may be edited: loaded, mode 1, and a
        // redistribution flag of -1, which means the marker has not been read yet.
        fFiles.fPDFLoaded = tova_true;
        fFiles.fRedistFlag = -1;
        fCore.fPDFMode = 1;
        fCommands.Bind(&fHost, &fViewer, &fFiles, &fCore);
        fDocument = fScratch.native() + "/doc.pdf";
        FILE* file = std::fopen(fDocument.c_str(), "wb");
        // The first line is 9 bytes and the second 5, so the file has 14; the size tests count on
        // that number.
        std::fputs("%PDF-1.4\nbody\n", file);
        std::fclose(file);
        // A local document's URL may come without its scheme.
        fFake.url = fDocument;
        // The same-file rewrite goes through a copy in the temporary folder.
        fSide.fUser = this;
        fSide.fTemporaryPath = [](void* user, char* out, int32_t size) -> tova_bool {
            std::snprintf(out, size_t(size), "%s", static_cast<PDFCommandsTest*>(user)->fScratch.native().c_str());
            return 1;
        };
        PDFHost_SetHost(&fSide, &fCore);
    }
    void TearDown() override
    {
        // The files and host modules may hold addresses of this fixture's members, which are about
        // to go, so both are unbound here, even when the test itself did not bind the files.
        PDFFiles_Bind(nullptr, nullptr);
        PDFHost_SetHost(nullptr, nullptr);
        gFake = nullptr;
        gHost = nullptr;
        Tova2MemoryTest::TearDown();
    }
    // Puts entries straight into the fake's list, past the commands. Entry i has page i, place
    // 10i,20i and scale 100. Numbers start at 1 on each call, so the list must be empty before it.
    void AddBookmarks(int n)
    {
        for (int i = 1; i <= n; ++i)
            fFake.bookmarks.push_back({TPDFBookmark{i, nullptr, i, i * 10, i * 20, 100, 0, 0}, "b" + std::to_string(i)});
    }
    // Number and title together, so one comparison checks order, numbering and text: the second
    // entry gives 2:b2.
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const Entry& e : fFake.bookmarks)
            titles.push_back(std::to_string(e.bookmark.fNumber) + ":" + e.title);
        return titles;
    }

    plat::test::ScratchFolder fScratch{"pdfcommands"};
    Fake fFake;
    HostAnswers fAnswers;
    TPDFFilesViewer fViewer{};
    TPDFCommandHost fHost{};
    TPDFFilesState fFiles{};
    TPDFHostCore fCore{};
    TPDFHostSide fSide{};
    CPDFCommands fCommands;
    std::string fDocument;
};

// Every command that needs a shown document answers 30 in each state that
// is not one; the editing ones answer 31 in mode 0 and change nothing.
TEST_F(PDFCommandsTest, CommandsAreRefusedInStatesThatDoNotAllowThem)
{
    int32_t out = 0;
    char text[64];
    // The state has to be checked before the arguments: there are no bookmarks here, so
    // JumpBookmark(0) would answer kPDFCmd_BadNumber if the number were looked at first.
    const std::vector<std::pair<const char*, std::function<int32_t()>>> kCommands = {
        {"IsLoaded", [&] { return fCommands.IsLoaded(); }},
        {"GetDocumentFilePath", [&] { return fCommands.GetDocumentFilePath(text, sizeof text); }},
        {"IsDataDirty", [&] { return fCommands.IsDataDirty(&out); }},
        {"ScrollUp", [&] { return fCommands.ScrollUp(5); }},
        {"GetPagesNum", [&] { return fCommands.GetPagesNum(&out); }},
        {"GetCurrentPage", [&] { return fCommands.GetCurrentPage(&out); }},
        {"GoNextPage", [&] { return fCommands.GoNextPage(); }},
        {"SetCurrentPage", [&] { return fCommands.SetCurrentPage(1); }},
        {"GetBookmarksNum", [&] { return fCommands.GetBookmarksNum(&out); }},
        {"JumpBookmark", [&] { return fCommands.JumpBookmark(0); }},
        {"GetScrollbarSize", [&] { return fCommands.GetScrollbarSize(&out); }},
        {"SetScale", [&] { return fCommands.SetScale(50); }},
        {"Rotate", [&] { return fCommands.Rotate(0); }},
        {"GetLayoutMode", [&] { return fCommands.GetLayoutMode(&out); }},
        {"Search", [&] { return fCommands.Search("a", 0); }},
        {"ClearSearch", [&] { return fCommands.ClearSearch(); }},
        {"GetMediaTitle", [&] { return fCommands.GetMediaText(kPDFExt_Name, text, sizeof text); }},
        {"GetRedistributionFlag", [&] { return fCommands.GetRedistributionFlag(&out); }},
        {"CalcFileSize", [&] { return fCommands.CalcFileSize(0, &out); }},
        {"AppendBookmark", [&] { return fCommands.AppendBookmark("t"); }},
        {"AppendMark", [&] { return fCommands.AppendMark(); }},
        {"SaveData", [&] { return fCommands.SaveData(0); }},
    };
    struct TState {
        const char* name;
        std::function<void()> set;
    };
    const TState kStates[] = {
        {"no document loaded", [&] { fFiles.fPDFLoaded = tova_false; }},
        {"main window shows no PDF", [&] { fAnswers.showsPDF = false; }},
        {"viewer not ready", [&] { fFake.ready = false; }},
        {"splash up", [&] { fAnswers.splash = true; }},
        {"splash pending", [&] { fCore.fSplashRequested = tova_true; }},
        {"no viewer", [&] { fViewer.fViewer = nullptr; }},
    };
    for (const TState& state : kStates) {
        state.set();
        for (const auto& [name, command] : kCommands)
            EXPECT_EQ(command(), kPDFCmd_NotShown) << state.name << ": " << name;
        // All six states are undone after each round, whichever was set, so that each is tried
        // with the other conditions met and the refusal can have no other cause.
        fFiles.fPDFLoaded = tova_true;
        fAnswers.showsPDF = true;
        fFake.ready = true;
        fAnswers.splash = false;
        fCore.fSplashRequested = tova_false;
        fViewer.fViewer = gFake;
    }
    EXPECT_GT(fFake.readyRequests, 0) << "a viewer not ready is asked to become so";
    EXPECT_EQ(fCommands.IsLoaded(), kPDFCmd_OK);

    // The document gets something to lose before mode 0 is set. The numbers used below are valid,
    // so the mode is the reason for the refusals, and an edit that slipped through would show in
    // the lists.
    AddBookmarks(2);
    fFake.marks.push_back(TPDFMark{1, 1, 5, 5, 1});
    ASSERT_EQ(fCommands.SetPDFMode(0), 0);
    const std::vector<std::pair<const char*, std::function<int32_t()>>> kEdits = {
        {"AppendBookmark", [&] { return fCommands.AppendBookmark(nullptr); }},
        {"DeleteBookmark", [&] { return fCommands.DeleteBookmark(0); }},
        {"ReplaceBookmark", [&] { return fCommands.ReplaceBookmark(0); }},
        {"SetBookmarkTitle", [&] { return fCommands.SetBookmarkTitle(0, "x"); }},
        {"AppendMark", [&] { return fCommands.AppendMark(); }},
        {"DeleteMark", [&] { return fCommands.DeleteMark(0); }},
        {"ReplaceMark", [&] { return fCommands.ReplaceMark(0); }},
        {"SetMediaTitle", [&] { return fCommands.SetMediaText(kPDFExt_Name, "x"); }},
        {"SetObjectURI", [&] { return fCommands.SetMediaText(kPDFExt_ObjectURI, "x"); }},
        {"SetRedistributionFlag", [&] { return fCommands.SetRedistributionFlag(0); }},
        {"CalcChecksum with flags", [&] { return fCommands.CalcChecksum(1, &out); }},
        {"SaveData", [&] { return fCommands.SaveData(0); }},
    };
    for (const auto& [name, command] : kEdits)
        EXPECT_EQ(command(), kPDFCmd_NotEditing) << name;
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1:b1", "2:b2"})) << "nothing changed";
    EXPECT_EQ(fFake.marks.size(), 1u);
    EXPECT_TRUE(fFake.texts.empty());
    EXPECT_FALSE(fFiles.fDataChanged);
    EXPECT_FALSE(fFiles.fRedistChanged);
}

TEST_F(PDFCommandsTest, BookmarksStayDenseAndTenAtMost)
{
    // The five values are page, x, y, scale and rotation. The view counts pages from 0 and the
    // bookmark from 1, so page 2 becomes 3.
    fFake.view = TPDFViewPlace{2, 7, 8, 150, 90};
    ASSERT_EQ(fCommands.AppendBookmark("first"), 0);
    const TPDFBookmark& made = fFake.bookmarks[0].bookmark;
    EXPECT_EQ(made.fPage, 3) << "the current page + 1";
    EXPECT_EQ(made.fX, 7);
    EXPECT_EQ(made.fY, 8);
    EXPECT_EQ(made.fRate, 150);
    EXPECT_EQ(made.fRotation, 90);
    EXPECT_EQ(made.fOrigin, 0);
    EXPECT_TRUE(fFiles.fDataChanged);
    for (int i = 2; i <= 10; ++i)
        ASSERT_EQ(fCommands.AppendBookmark(nullptr), 0) << i;
    EXPECT_EQ(fFake.bookmarks[9].title, "") << "no title: empty";
    const std::vector<std::string> ten = Titles();
    EXPECT_EQ(fCommands.AppendBookmark("eleventh"), kPDFCmd_ListFull);
    EXPECT_EQ(Titles(), ten) << "the ten unchanged";

    fFake.bookmarks.clear();
    AddBookmarks(3);
    // The commands take an index from 0 where the viewer's numbers start at 1: index 0 is number
    // 1. After the deletion two entries are left, so index 2, valid a moment ago, is now out of
    // range.
    ASSERT_EQ(fCommands.DeleteBookmark(0), 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1:b2", "2:b3"})) << "the later numbers move down";
    EXPECT_EQ(fCommands.DeleteBookmark(2), kPDFCmd_BadNumber);
    EXPECT_EQ(fCommands.DeleteBookmark(-1), kPDFCmd_BadNumber);

    fFake.bookmarks.clear();
    AddBookmarks(3);
    // Index 1 is the entry with number 2. It takes its place from the view, 4 + 1 = 5 for the
    // page, while its title has to be carried over from the old entry.
    fFake.view = TPDFViewPlace{4, 1, 2, 200, 180};
    ASSERT_EQ(fCommands.ReplaceBookmark(1), 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1:b1", "2:b2", "3:b3"})) << "title, number and order kept";
    EXPECT_EQ(fFake.bookmarks[1].bookmark.fPage, 5) << "the current view";
    EXPECT_EQ(fFake.bookmarks[1].bookmark.fRate, 200);
    EXPECT_EQ(fFake.bookmarks[2].bookmark.fPage, 3) << "the ones after keep theirs";
    ASSERT_EQ(fCommands.SetBookmarkTitle(0, "renamed"), 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1:renamed", "2:b2", "3:b3"}));
    EXPECT_EQ(fFake.bookmarks[0].bookmark.fPage, 1) << "the view kept";
    EXPECT_EQ(fCommands.SetBookmarkTitle(3, "x"), kPDFCmd_BadNumber);

    char title[32];
    int32_t v[6] = {};
    // Index 2 is the third entry AddBookmarks made: page 3, place 30,60 and scale 100.
    ASSERT_EQ(fCommands.GetBookmarkData(2, title, sizeof title, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
    EXPECT_STREQ(title, "b3");
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t>{3, 30, 60, 100, 0, 0}));
    EXPECT_EQ(fCommands.GetBookmarkData(3, title, sizeof title, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]),
              kPDFCmd_BadNumber);
}

TEST_F(PDFCommandsTest, AReplaceThatRunsOutOfMemoryChangesNothing)
{
    AddBookmarks(4);
    const std::vector<std::string> before = Titles();
    // The first function tells whether the rename went through, the second looks at the list after
    // a try that did not. The viewer has procedures to insert and delete but none to change an
    // entry, so a title copy made after the deletion could fail and leave three entries; the
    // memory must be there before.
    Tova2FailEachAllocation([&] { return fCommands.SetBookmarkTitle(1, "new") == 0; },
                            [&] { EXPECT_EQ(Titles(), before); });
    EXPECT_EQ(Titles(), (std::vector<std::string>{"1:b1", "2:new", "3:b3", "4:b4"}));
}

TEST_F(PDFCommandsTest, MarksFollowTheBookmarksRules)
{
    fFake.view = TPDFViewPlace{1, 40, 50, 100, 0};
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(fCommands.AppendMark(), 0);
    EXPECT_EQ(fCommands.AppendMark(), kPDFCmd_ListFull);
    int32_t page = 0, x = 0, y = 0, kind = 0;
    ASSERT_EQ(fCommands.GetMarkData(9, &page, &x, &y, &kind), 0);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(kind, 1) << "made from the view";
    EXPECT_EQ(fCommands.GetMarkData(10, &page, &x, &y, &kind), kPDFCmd_BadNumber);
    // The tenth mark gets a page of its own so that it can be followed: after the deletion it is
    // at position 8 with number 9, and the replacement further down must not move it.
    fFake.marks[9].fPage = 4;
    ASSERT_EQ(fCommands.DeleteMark(0), 0);
    EXPECT_EQ(fFake.marks.size(), 9u);
    EXPECT_EQ(fFake.marks[8].fNumber, 9);
    EXPECT_EQ(fFake.marks[8].fPage, 4);
    fFake.view = TPDFViewPlace{0, 1, 1, 100, 0};
    ASSERT_EQ(fCommands.ReplaceMark(3), 0);
    EXPECT_EQ(fFake.marks[3].fPage, 1);
    EXPECT_EQ(fFake.marks[3].fNumber, 4);
    EXPECT_EQ(fFake.marks[8].fPage, 4) << "the later ones in place";
    // ReplaceMark(1) inserts number 2, which is the one refused. The command has to report it, and
    // the document must not count as changed; fDataChanged is cleared first because the earlier
    // edits had set it.
    fFake.refuseInsert = 2;
    fFiles.fDataChanged = tova_false;
    EXPECT_EQ(fCommands.ReplaceMark(1), kPDFCmd_NotShown) << "the viewer refused the entry";
    EXPECT_FALSE(fFiles.fDataChanged);
}

TEST_F(PDFCommandsTest, PagesScrollAndJumps)
{
    struct TRow {
        const char* name;
        int layout;
        bool atTop;
        bool atBottom;
        std::function<int32_t(CPDFCommands&)> command;
        int page;  // after
        std::vector<std::string> calls;
    };
    // All rows start on page 2, counted from 0. Up and down turn the page instead of scrolling at
    // that edge of the page, but not in continuous layout, whose row has both edge marks set to
    // show it. Left and right ignore the edges. SetCurrentPage counts from 1, so 5 goes to 4.
    const TRow kRows[] = {
        {"down inside the page", 0, false, false, [](CPDFCommands& c) { return c.ScrollDown(30); }, 2, {"scroll 0,30"}},
        {"down at the bottom", 0, false, true, [](CPDFCommands& c) { return c.ScrollDown(30); }, 3, {"go 3"}},
        {"up at the top", 0, true, false, [](CPDFCommands& c) { return c.ScrollUp(30); }, 1, {"go 1"}},
        {"continuous scrolls on", 1, true, true, [](CPDFCommands& c) { return c.ScrollUp(30); }, 2, {"scroll 0,-30"}},
        {"left only scrolls", 0, true, true, [](CPDFCommands& c) { return c.ScrollLeft(4); }, 2, {"scroll -4,0"}},
        {"right only scrolls", 0, true, true, [](CPDFCommands& c) { return c.ScrollRight(4); }, 2, {"scroll 4,0"}},
        {"next page", 0, false, false, [](CPDFCommands& c) { return c.GoNextPage(); }, 3, {"go 3"}},
        {"previous page", 0, false, false, [](CPDFCommands& c) { return c.GoPrevPage(); }, 1, {"go 1"}},
        {"set page 5", 0, false, false, [](CPDFCommands& c) { return c.SetCurrentPage(5); }, 4, {"go 4"}},
    };
    for (const TRow& row : kRows) {
        fFake.page = 2;
        fFake.layout = row.layout;
        fFake.atTop = row.atTop;
        fFake.atBottom = row.atBottom;
        fFake.calls.clear();
        EXPECT_EQ(row.command(fCommands), 0) << row.name;
        EXPECT_EQ(fFake.page, row.page) << row.name;
        EXPECT_EQ(fFake.calls, row.calls) << row.name;
    }
    fFake.page = 4;
    fFake.calls.clear();
    // Page 4 is the last of five. Stepping on is no error: the answer is 0 and the viewer is not
    // told to move.
    EXPECT_EQ(fCommands.GoNextPage(), 0);
    EXPECT_TRUE(fFake.calls.empty()) << "no page after the last";
    EXPECT_EQ(fCommands.SetCurrentPage(0), kPDFCmd_BadArgument);
    EXPECT_EQ(fCommands.SetCurrentPage(6), kPDFCmd_BadArgument);
    int32_t n = 0;
    ASSERT_EQ(fCommands.GetCurrentPage(&n), 0);
    EXPECT_EQ(n, 5);
    // A negative count from the viewer is taken as no document shown and is not passed on as a
    // number.
    fFake.pages = -1;
    EXPECT_EQ(fCommands.GetPagesNum(&n), kPDFCmd_NotShown);

    // A spread that keeps the page: one page on its own, and back.
    fFake.pages = 5;
    fFake.page = 1;
    fFake.layout = 2;
    fFake.twoPageSticky = true;
    fFake.calls.clear();
    // The first go 2 leaves the page at 1 because the spread swallows it. The command then
    // switches to single pages, goes to 2 again, which now works, and puts the two-page layout
    // back. Without the last step the reader's layout would be lost.
    ASSERT_EQ(fCommands.GoNextPage(), 0);
    EXPECT_EQ(fFake.calls, (std::vector<std::string>{"go 2", "layout 0", "go 2", "layout 2"}));
    EXPECT_EQ(fFake.page, 2);

    fFake.twoPageSticky = false;
    fFake.layout = 0;
    AddBookmarks(2);
    // There are two kinds of refusal below: index 2 names no entry and gives kPDFCmd_BadNumber,
    // while index 1 is a proper entry whose page 6 is past the five there are. Index 0 has page 1
    // and is shown as page 0.
    fFake.bookmarks[1].bookmark.fPage = 6;
    fFake.calls.clear();
    EXPECT_EQ(fCommands.JumpBookmark(0), 0);
    EXPECT_EQ(fFake.calls, (std::vector<std::string>{"show 0 10,20 100 0"}));
    EXPECT_EQ(fCommands.JumpBookmark(1), kPDFCmd_BadArgument) << "its page is past the last";
    EXPECT_EQ(fCommands.JumpBookmark(2), kPDFCmd_BadNumber);
}

TEST_F(PDFCommandsTest, ZoomRotationAndLayout)
{
    fFake.page = 3;
    // The scale the viewer is left with is brought into the range 10 to 999: 2000 becomes 999 and,
    // further down, 3 becomes 10. State 1 sets zoom type 1 and state 0 sets type 3; the two
    // numbers are not the same thing.
    fFake.scale = 2000;
    ASSERT_EQ(fCommands.SetScaleByState(1), 0);
    EXPECT_EQ(fFake.zoomType, 1);
    EXPECT_EQ(fFake.scale, 999) << "clamped";
    fFake.scale = 3;
    ASSERT_EQ(fCommands.SetScaleByState(0), 0);
    EXPECT_EQ(fFake.zoomType, 3);
    EXPECT_EQ(fFake.scale, 10);
    EXPECT_EQ(fCommands.SetScaleByState(2), kPDFCmd_BadArgument);

    // Rotate(1) takes 90 off and Rotate(0) adds it, so the value goes from 0 to -90, to -180 and
    // back to -90. It keeps its sign and is not turned into 180.
    ASSERT_EQ(fCommands.Rotate(1), 0);
    ASSERT_EQ(fCommands.Rotate(1), 0);
    int32_t value = 0;
    ASSERT_EQ(fCommands.GetRotation(&value), 0);
    EXPECT_EQ(value, -180);
    ASSERT_EQ(fCommands.Rotate(0), 0);
    EXPECT_EQ(fFake.rotation, -90);
    EXPECT_EQ(fCommands.Rotate(-1), kPDFCmd_BadArgument);

    struct TRow {
        int flags;
        int mode;
    };
    // The continuous flag wins when both are set: flags 3 give mode 1, not 2.
    for (const TRow& row : {TRow{0, 0}, TRow{1, 1}, TRow{2, 2}, TRow{3, 1}}) {
        fFake.layout = row.flags;
        ASSERT_EQ(fCommands.GetLayoutMode(&value), 0);
        EXPECT_EQ(value, row.mode) << row.flags;
    }
    fFake.calls.clear();
    fFake.page = 3;
    // The command lays out after the switch and then goes to page 3 again, so a change of layout
    // does not lose the reader's place. Going there before laying out would leave the new layout
    // to decide the page.
    ASSERT_EQ(fCommands.SetLayoutMode(1), 0);
    EXPECT_EQ(fFake.calls, (std::vector<std::string>{"layout 1", "lay out", "go 3"}));
    EXPECT_EQ(fCommands.SetLayoutMode(3), kPDFCmd_BadArgument);
    fViewer.fSetLayoutMode = [](void*, int32_t) -> tova_bool { return 0; };
    EXPECT_EQ(fCommands.SetLayoutMode(0), kPDFCmd_BadArgument) << "a switch that fails";

    fFake.calls.clear();
    // The layout is still continuous from SetLayoutMode(1) above, as the failed switch changed
    // nothing; that is why the page is gone to after the scale is set.
    ASSERT_EQ(fCommands.SetScale(50), 0);
    EXPECT_EQ(fFake.calls, (std::vector<std::string>{"scale 50", "go 3"})) << "continuous keeps the page";
    ASSERT_EQ(fCommands.GetScale(&value), 0);
    EXPECT_EQ(value, 50);

    // Without a document the size is kept in the commands and the viewer is not told, so the
    // viewer's value stays 0. With one loaded again the size goes through to the viewer.
    fFiles.fPDFLoaded = tova_false;
    EXPECT_EQ(fCommands.SetScrollbarSize(14), 0);
    EXPECT_EQ(fCommands.ScrollbarSizeKept(), 14) << "kept without a document";
    EXPECT_EQ(fFake.scrollbar, 0);
    fFiles.fPDFLoaded = tova_true;
    EXPECT_EQ(fCommands.SetScrollbarSize(12), 0);
    ASSERT_EQ(fCommands.GetScrollbarSize(&value), 0);
    EXPECT_EQ(value, 12);
}

TEST_F(PDFCommandsTest, SearchTextsFlagsAndTheCurrentPageNotice)
{
    // 0x31 is 0011 0001 in bits, and the low four leave 1; the upper bits do not reach the viewer.
    ASSERT_EQ(fCommands.Search("abc", 0x31), 0);
    EXPECT_EQ(fFake.searched, "abc");
    EXPECT_EQ(fFake.searchFlags, 0x1) << "the low four bits";
    EXPECT_TRUE(fCommands.Searching());
    EXPECT_TRUE(fAnswers.boxes.empty());
    ASSERT_EQ(fCommands.ClearSearch(), 0);
    // The limit is 16 characters: 17 are refused before the viewer is asked to start. ClearSearch
    // is called twice up to the count below, so the refused search adds no clearing of its own.
    EXPECT_EQ(fCommands.Search(std::string(17, 'x').c_str(), 0), kPDFCmd_NoSearch);
    EXPECT_EQ(fFake.searched, "abc") << "no search started";
    EXPECT_FALSE(fCommands.Searching()) << "a refused text leaves no search running";
    ASSERT_EQ(fCommands.Search(std::string(16, 'x').c_str(), 0), 0);
    ASSERT_EQ(fCommands.ClearSearch(), 0);
    EXPECT_FALSE(fCommands.Searching());
    EXPECT_EQ(fFake.cleared, 2);

    // While the document is not complete the flag 0x10 is added, so 2 becomes 0x12, and a box
    // tells the user. The second search comes without a ClearSearch between, so it gets the same
    // flag but no second box.
    fFake.complete = false;
    fFake.canSearch = 0;
    ASSERT_EQ(fCommands.Search("new", 2), 0);
    EXPECT_EQ(fFake.prepared, 1) << "a viewer not ready to search is prepared";
    EXPECT_EQ(fAnswers.boxes, (std::vector<std::pair<int32_t, int32_t>>{{100, 0x101}}));
    EXPECT_EQ(fFake.searchFlags, 0x12) << "the current page only";
    ASSERT_EQ(fCommands.Search("new", 2), 0);
    EXPECT_EQ(fAnswers.boxes.size(), 1u) << "told once while the search runs";
    EXPECT_EQ(fFake.searchFlags, 0x12) << "still the current page only";
    // The viewer's readiness has three values here: 0 asks for preparation and goes on, as above,
    // 1 is ready, and -1 refuses. A start that the viewer turns down gives the same answer as -1.
    fFake.canSearch = -1;
    EXPECT_EQ(fCommands.Search("x", 0), kPDFCmd_NoSearch);
    fFake.canSearch = 1;
    fFake.startOK = false;
    EXPECT_EQ(fCommands.Search("x", 0), kPDFCmd_NoSearch);
}

TEST_F(PDFCommandsTest, RedistributionFlagIsReadOnceAndMarksTheDocumentDirty)
{
    // Marker and flag run opposite ways: marker 1 is flag 0, and marker 0 is flag 1. fRedistFlag
    // keeps the marker's sense, which is why it is 0 after the flag is set to 5, and why that 5
    // reads back as 1.
    fFake.marker = 1;
    int32_t flag = -1;
    ASSERT_EQ(fCommands.GetRedistributionFlag(&flag), 0);
    EXPECT_EQ(flag, 0) << "marked: not to be redistributed";
    // The fake's marker changes after the first read, so a second answer of 0 must come from the
    // kept value.
    fFake.marker = 0;
    ASSERT_EQ(fCommands.GetRedistributionFlag(&flag), 0);
    EXPECT_EQ(flag, 0) << "cached for the document";
    EXPECT_EQ(std::count(fFake.calls.begin(), fFake.calls.end(), "marker?"), 1);
    ASSERT_EQ(fCommands.SetRedistributionFlag(0), 0);
    EXPECT_FALSE(fFiles.fDataChanged) << "no change";
    ASSERT_EQ(fCommands.SetRedistributionFlag(5), 0);
    EXPECT_EQ(fFiles.fRedistFlag, 0);
    int32_t dirty = 0;
    ASSERT_EQ(fCommands.IsDataDirty(&dirty), 0);
    EXPECT_EQ(dirty, 3);
    ASSERT_EQ(fCommands.GetRedistributionFlag(&flag), 0);
    EXPECT_EQ(flag, 1);

    // Reset puts fRedistFlag back to -1, so that the next document has its marker read afresh and
    // is not answered from this one. The second call finds no document loaded and still succeeds.
    ASSERT_EQ(fCommands.Reset(), 0);
    EXPECT_FALSE(fFiles.fPDFLoaded);
    EXPECT_FALSE(fFiles.fDataChanged);
    EXPECT_FALSE(fFiles.fRedistChanged);
    EXPECT_EQ(fFiles.fRedistFlag, -1);
    EXPECT_EQ(fFake.calls.back(), "reset");
    EXPECT_EQ(fCommands.Reset(), 0) << "always 0";
}

// The flag is compared with the marker the document carries, never with
// "not read yet": setting what the document has already changes nothing.
TEST_F(PDFCommandsTest, SettingTheFlagTheDocumentHasLeavesItClean)
{
    fFake.marker = 0;
    ASSERT_EQ(fFiles.fRedistFlag, -1);
    // Flag 1 means no marker, and the document has none. Compared with -1 it would look like a
    // change, and the document would be marked as needing a save.
    ASSERT_EQ(fCommands.SetRedistributionFlag(1), 0);
    EXPECT_FALSE(fFiles.fDataChanged);
    EXPECT_FALSE(fFiles.fRedistChanged);
    EXPECT_EQ(fFiles.fRedistFlag, 0);
}

TEST_F(PDFCommandsTest, MediaTextsChecksumAndSizes)
{
    char text[64];
    EXPECT_EQ(fCommands.GetMediaText(kPDFExt_Name, text, sizeof text), kPDFCmd_NotShown) << "cannot be read";
    ASSERT_EQ(fCommands.SetMediaText(kPDFExt_Name, "Title"), 0);
    ASSERT_EQ(fCommands.SetMediaText(kPDFExt_ObjectURI, "http://a.example/o"), 0);
    EXPECT_TRUE(fFiles.fDataChanged);
    ASSERT_EQ(fCommands.GetMediaText(kPDFExt_Name, text, sizeof text), 0);
    EXPECT_STREQ(text, "Title");
    ASSERT_EQ(fCommands.GetMediaText(kPDFExt_ObjectURI, text, sizeof text), 0);
    EXPECT_STREQ(text, "http://a.example/o");
    ASSERT_EQ(fCommands.GetMediaText(kPDFCmd_ContentType, text, sizeof text), 0);
    EXPECT_STREQ(text, "application/pdf");

    // Stored and current values differ in all three parts so that the log shows the source. Flag 2
    // takes name, URI and size from the viewer instead of the stored ones; flag 1 measures the
    // document file. With 3 the file's 14 wins over the viewer's 500.
    std::snprintf(fFiles.fStoredName, sizeof fFiles.fStoredName, "stored");
    std::snprintf(fFiles.fStoredURI, sizeof fFiles.fStoredURI, "uri");
    fFiles.fStoredSize = 77;
    int32_t sum = 0;
    const int32_t fileSize = 14;  // "%PDF-1.4\nbody\n"
    struct TRow {
        int32_t flags;
        std::string call;
    };
    const TRow kRows[] = {{0, "sum stored|uri|77"},
                          {2, "sum Title|http://a.example/o|500"},
                          {1, "sum stored|uri|" + std::to_string(fileSize)},
                          {3, "sum Title|http://a.example/o|" + std::to_string(fileSize)}};
    for (const TRow& row : kRows) {
        ASSERT_EQ(fCommands.CalcChecksum(row.flags, &sum), 0) << row.flags;
        EXPECT_EQ(sum, 4242);
        EXPECT_EQ(fFake.calls.back(), row.call) << row.flags;
    }
    int32_t size = 0;
    ASSERT_EQ(fCommands.CalcFileSize(0, &size), 0);
    EXPECT_EQ(size, 77);
    ASSERT_EQ(fCommands.CalcFileSize(1, &size), 0);
    EXPECT_EQ(size, fileSize);
    fFake.marker = 1;
    // Set back to -1 so that the new marker is read; a kept 0 would give the plain 14 again.
    fFiles.fRedistFlag = -1;
    ASSERT_EQ(fCommands.CalcFileSize(1, &size), 0);
    EXPECT_EQ(size, fileSize + kPDFFile_MarkerBytes) << "with the marker the document carries";
    // The size with flag 1 is measured through the document's URL each time, so a path with no
    // file behind it makes the command fail even though a document counts as loaded.
    fFake.url = fScratch.native() + "/missing.pdf";
    EXPECT_EQ(fCommands.CalcFileSize(1, &size), kPDFCmd_NotShown);
}

TEST_F(PDFCommandsTest, FileNameCommandsNeedNoDocument)
{
    fFiles.fPDFLoaded = tova_false;
    int32_t flag = -1;
    ASSERT_EQ(fCommands.GetRedistributionFlagByFileName(fDocument.c_str(), &flag), 0);
    EXPECT_EQ(flag, 1) << "no marker";
    // The marker is written into the file itself under its own name, and the next read by name
    // finds it there: flag 0 puts it in, just as a file without one reads as 1.
    ASSERT_EQ(fCommands.SetRedistributionFlagByFileName(fDocument.c_str(), 0), 0);
    ASSERT_EQ(fCommands.GetRedistributionFlagByFileName(fDocument.c_str(), &flag), 0);
    EXPECT_EQ(flag, 0) << "written with the marker";
    const std::string missing = fScratch.native() + "/none.pdf";
    EXPECT_EQ(fCommands.GetRedistributionFlagByFileName(missing.c_str(), &flag), kPDFCmd_FileFailed);
    EXPECT_EQ(fCommands.SetRedistributionFlagByFileName(missing.c_str(), 1), kPDFCmd_FileFailed);
    char version[32];
    ASSERT_EQ(fCommands.GetPDFVersionByFileName(fDocument.c_str(), version, sizeof version), 0);
    EXPECT_STREQ(version, "1.4");
    EXPECT_EQ(fCommands.GetPDFVersionByFileName(missing.c_str(), version, sizeof version), kPDFCmd_FileFailed);
    // A file that can be opened but does not begin as a PDF gets a different answer from a file
    // that is missing.
    const std::string other = fScratch.native() + "/other.txt";
    FILE* file = std::fopen(other.c_str(), "wb");
    std::fputs("plain text\n", file);
    std::fclose(file);
    EXPECT_EQ(fCommands.GetPDFVersionByFileName(other.c_str(), version, sizeof version), kPDFCmd_FileOther);

    fCommands.SetShowSplashMode();
    EXPECT_TRUE(fCore.fSplashRequested);
    fFiles.fDDFLoaded = tova_true;
    // Here 1 is the answer for a loaded file, not an error, while the other commands give 0 for
    // success.
    EXPECT_EQ(fCommands.IsDDFLoaded(&flag), 1);
    EXPECT_EQ(flag, 1);
    int32_t mode = -1;
    // The mode is kept as given, so 7 comes back as 7; mode 0 is the one the editing commands are
    // shown to refuse.
    ASSERT_EQ(fCommands.SetPDFMode(7), 0);
    ASSERT_EQ(fCommands.GetPDFMode(&mode), 0);
    EXPECT_EQ(mode, 7);
}

TEST_F(PDFCommandsTest, SaveDataReachesTheExtensionFileAndCleansTheDocument)
{
    // Saving goes through the files module, which needs its own binding to the viewer and the
    // state besides the one the commands have; TearDown takes it away again.
    PDFFiles_Bind(&fViewer, &fFiles);
    fFiles.fDataChanged = tova_true;
    fFiles.fRedistChanged = tova_true;
    // The refused save comes first, with changes waiting, and the same call in mode 1 then
    // succeeds, so the mode alone makes the difference.
    fCore.fPDFMode = 0;
    EXPECT_EQ(fCommands.SaveData(2), kPDFCmd_NotEditing);
    fCore.fPDFMode = 1;
    ASSERT_EQ(fCommands.SaveData(2), 0);
    ASSERT_FALSE(fFake.calls.empty());
    // rfind limited to position 0 tests how the text begins. The path that follows has the
    // document's name with its ending changed, doc.pdf giving doc.ddf.
    EXPECT_EQ(fFake.calls.back().rfind("save ", 0), 0u) << fFake.calls.back();
    EXPECT_NE(fFake.calls.back().find("doc.ddf"), std::string::npos) << "beside the document";
    EXPECT_FALSE(fFiles.fDataChanged);
    EXPECT_FALSE(fFiles.fRedistChanged);
    // It was -1 at the start and the fake's marker is 0, so this 0 shows that the document was
    // asked.
    EXPECT_EQ(fFiles.fRedistFlag, 0) << "read before the save";
}

}  // namespace
