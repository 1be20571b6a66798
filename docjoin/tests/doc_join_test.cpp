// The glue library's interface, document glue and data stores, over the fake host.
#include "docjoin/doc_join_private.h"
#include "docjoin/tests/docjoin_document.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

TEST(DocJoinInterface, AllocatesOnlyThroughTheMemoryPeerAndFreesEverything) {
    FakeHost host;
    host.NullUnusedSlots();
    host.Install();
    ASSERT_EQ(DocJoin_Initialize(), 1);
    TDocJoin* h = host.NewHandle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(TDocJoin_Flag(h) & 0x80000000u, 0x80000000u);
    FakeScatter content;
    content.Hold(ReadFile(Fixture("basic.pdf")));
    TDocJoin_SetDeviceSize(h, 240, 320);
    ASSERT_EQ(TDocJoin_NewDocFilename(h, &content, Fixture("basic.pdf").c_str(), 1 << 20), 0);
    host.Pump(&content);
    EXPECT_EQ(TDocJoin_DocIsValid(h), 1);
    // Work became pending, then none was left: flag bit 2 followed, told as 11/0 and 11/1.
    ASSERT_GE(host.Kind(11).size(), 2u);
    EXPECT_EQ(host.Kind(11).front(), (std::vector<TDocJoinWord>{11, 0}));
    EXPECT_EQ(host.CountOf(11, 0), host.CountOf(11, 1));
    EXPECT_EQ(TDocJoin_Flag(h) & 4, 0u);
    const char16_t needle[] = u"needle";
    EXPECT_EQ(TDocJoin_StartSearch(h, reinterpret_cast<const uint16_t*>(needle), 6, 0, 0, 2), 0);
    host.Pump(&content);
    TDocJoin_Delete(h);
    EXPECT_GT(host.fCalls[83], 10);
    EXPECT_EQ(host.fCalls[52], 0);
    EXPECT_TRUE(host.fLive83.empty());
    EXPECT_TRUE(host.fLiveStrings.empty());
}

TEST(DocJoinInterface, NewFailsCleanlyAtEveryAllocation) {
    FakeHost host;
    host.Install();
    // Fail the first, second, ... allocation until one run succeeds: each failure leaves nothing behind.
    for (int32_t n = 1; n < 400; n++) {
        host.fAllocs83 = 0;
        host.fFailAt83 = n;
        TDocJoin* h = DocJoin_New();
        if (h != nullptr) {
            TDocJoin_Delete(h);
            EXPECT_TRUE(host.fLive83.empty());
            return;
        }
        ASSERT_TRUE(host.fLive83.empty()) << "allocation " << n;
    }
    FAIL() << "DocJoin_New never succeeded";
}

TEST(DocJoinInterface, InitializeAndSideEffectWords) {
    FakeHost host;
    EXPECT_EQ(TPDFStub_Initialize(&host.fProcs), 1);
    std::string long_text(2000, 'x');
    TPDFStub_Print("%s", long_text.c_str());
    EXPECT_EQ(host.fPrints.back(), long_text.substr(0, 1023));
    host.fMemoryInitResult = 0;
    EXPECT_EQ(DocJoin_Initialize(), 0);
    TDocJoin* h = host.NewHandle();
    EXPECT_EQ(TDocJoin_SideEffectSetPosition(h, 1, 2, 3, 4, 5), 0);
    ASSERT_EQ(host.Kind(0).size(), 1u);
    EXPECT_EQ(host.Kind(0)[0], (std::vector<TDocJoinWord>{0, 1, 3, 5, 2, 4}));
    int32_t out = 7;
    EXPECT_EQ(DocJoin_IsValidPDF(nullptr, nullptr, 0, &out), -1);
    EXPECT_EQ(out, 7);
    void* user = &out;
    TDocJoinNotifyProc proc = nullptr;
    TDocJoin_NotifyProc(h, &user, &proc);
    EXPECT_EQ(user, nullptr);
    TDocJoin_NotifyProc(h, nullptr, nullptr);
    EXPECT_EQ(TDocJoin_Progress(h, 0), 0);
    EXPECT_EQ(TDocJoin_IsMainThread(h), 0);
    TDocJoin_Delete(h);
}

TEST(DocJoinInterface, PendingWorkIsReportedOnlyWhenItChanges) {
    FakeDocument view("basic.pdf");
    ASSERT_EQ(TDocJoin_Flag(view.h) & 4, 0u);
    view.host.fSideEffects.clear();
    TDocJoin_Refresh(view.h);
    EXPECT_NE(TDocJoin_Flag(view.h) & 4, 0u);
    view.Pump();
    EXPECT_EQ(TDocJoin_Flag(view.h) & 4, 0u);
    // One burst of work: pending once, its drawing, then nothing pending once.
    std::vector<TDocJoinWord> details;
    for (const auto& r : view.host.Kind(11)) {
        details.push_back(r[1]);
    }
    EXPECT_EQ(details, (std::vector<TDocJoinWord>{0, 2, 3, 1}));
}

TEST(PdfKitBudget, RoundsAndRefusesPastTheHardLimit) {
    struct Row {
        size_t n, counted;
    };
    for (Row row : {Row{1, 1}, Row{3, 4}, Row{4096, 4096}, Row{4097, 8192}, Row{12289, 16384}}) {
        SCOPED_TRACE(row.n);
        EXPECT_EQ(Kit_BudgetSize(row.n), row.counted);
    }
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    KitContext* kit = DocJoin_Context(h);
    size_t before = kit->fBudget.fInUse;
    void* small = fz_malloc_no_throw(kit->fFz, 3000);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(kit->fBudget.fInUse, before + 4096);
    // The host would give it, the budget does not; nor a size whose sum with the header wraps.
    EXPECT_EQ(fz_malloc_no_throw(kit->fFz, 4000000), nullptr);
    EXPECT_EQ(fz_malloc_no_throw(kit->fFz, SIZE_MAX - 4), nullptr);
    fz_free(kit->fFz, small);
    EXPECT_EQ(kit->fBudget.fInUse, before);
    // Past the soft limit the caches give way, and the block is still given below the hard one.
    TDocJoin_SetMemoryThresholds(h, 100000, 1000000, 4000000);
    void* middle = fz_malloc_no_throw(kit->fFz, 200000);
    EXPECT_NE(middle, nullptr);
    fz_free(kit->fFz, middle);
    TDocJoin_SetMemoryThresholds(h, 9000000, 1000000, 9000000);
    void* big = fz_malloc_no_throw(kit->fFz, 4000000);
    EXPECT_NE(big, nullptr);
    fz_free(kit->fFz, big);
    TDocJoin_Delete(h);
}

TEST(DocJoinDocument, LinearisedOverRangesReportsItsStatesAndValues) {
    if (!HaveFixture("linear.pdf")) {
        FAIL() << "qpdf is not installed (scripts/setup.sh installs it): no linearised fixture";
    }
    FakeDocument doc(FakeDocument::Progressive{}, "linear.pdf");
    FakeHost& host = doc.host;
    FakeScatter& content = doc.content;
    TDocJoin* h = doc.h;
    std::vector<std::vector<TDocJoinWord>> states;
    for (const auto& r : host.fSideEffects) {
        if (r[0] == 13 || r[0] == 19) {
            states.push_back(r);
        }
    }
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], (std::vector<TDocJoinWord>{13, 3, 1, 0}));
    EXPECT_EQ(states[1][0], 19);
    EXPECT_EQ(states[2], (std::vector<TDocJoinWord>{13, 0, 1, 0}));
    // The bytes came by request: each wait was announced and ended.
    EXPECT_GT(host.fCalls[11], 0);
    EXPECT_GT(host.CountOf(11, 4), 0);
    EXPECT_EQ(host.CountOf(11, 4), host.CountOf(11, 5));
    std::string text(content.fSource.begin(), content.fSource.begin() + 200);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(/L (\d+))")));
    int32_t l = 0, e = 0, t = 0;
    ASSERT_EQ(TDocJoin_Proto_GetPDFLinearizedInfo(h, &l, &e, &t), 1);
    EXPECT_EQ(l, std::stoi(m[1]));
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(/E (\d+))")));
    EXPECT_EQ(e, std::stoi(m[1]));
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(/T (\d+))")));
    EXPECT_EQ(t, std::stoi(m[1]));
    EXPECT_EQ(TDocJoin_FirstPageSize(h), e);
    EXPECT_EQ(TDocJoin_NumPages(h), 3);
    // On the way to a later page the glue reads the page hints itself: the
    // page's bytes come from them, and the engine never loads its own.
    TDocJoin_GotoNextPage(h);
    host.Pump(&content);
    TDocJoin_GotoNextPage(h);
    host.Pump(&content);
    pdf_document* pdf = h->fDoc->fPdf;
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(h->fDoc->fHintsReady, 1);
    EXPECT_EQ(pdf->hint_obj_offsets, nullptr);
    EXPECT_EQ(pdf->hints_loaded, 0);
    TScatterRangeList* list = FakeRangeList_New();
    ASSERT_TRUE(CDocJoinDoc_AddPageRanges(h->fDoc, 2, list));
    std::vector<TScatterRange> ranges = FakeRangeList_Items(list);
    ASSERT_EQ(ranges.size(), 1u);
    // Widened to whole 4096-byte pages around the hinted offsets.
    // The first page's bytes start at the hint stream; page 1 is objects 1
    // and 2, page 2 objects 3 and 4, the objects the pages share follow.
    ASSERT_EQ(h->fDoc->fPageOffsetCount, 3);
    std::string bytes(content.fSource.begin(), content.fSource.end());
    EXPECT_EQ(h->fDoc->fPageOffsets[0], std::stoi(std::regex_search(text, m, std::regex(R"(/H \[ (\d+))")) ? m[1].str() : "-1"));
    EXPECT_EQ(h->fDoc->fPageOffsets[1], static_cast<int64_t>(bytes.find("\n1 0 obj") + 1));
    EXPECT_EQ(h->fDoc->fPageOffsets[2], static_cast<int64_t>(bytes.find("\n3 0 obj") + 1));
    EXPECT_EQ(h->fDoc->fPageOffsets[3], static_cast<int64_t>(bytes.find("\n5 0 obj") + 1));
    EXPECT_EQ(ranges[0].off, static_cast<int32_t>(h->fDoc->fPageOffsets[2]) & ~4095);
    EXPECT_GE(ranges[0].off + ranges[0].len, static_cast<int32_t>(h->fDoc->fPageOffsets[3]));
    FakeRangeList_Delete(list);
    // The hint stream's outline table gives the outline's bytes; the fixture has no named destinations.
    list = FakeRangeList_New();
    EXPECT_EQ(TDocJoin_ByteRangeForOutlines(h, list), 0);
    ranges = FakeRangeList_Items(list);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].off, h->fDoc->fHintSets[0].off & ~4095);
    EXPECT_GT(h->fDoc->fHintSets[0].len, 0);
    std::string outline(content.fSource.begin() + h->fDoc->fHintSets[0].off, content.fSource.begin() + h->fDoc->fHintSets[0].off + 40);
    EXPECT_NE(outline.find(" obj"), std::string::npos) << outline;
    FakeRangeList_Delete(list);
    list = FakeRangeList_New();
    EXPECT_EQ(TDocJoin_ByteRangeForNamedDests(h, list), 0);
    EXPECT_TRUE(FakeRangeList_Items(list).empty());
    FakeRangeList_Delete(list);
}

// The bytes asked for a page or a hint set are whole 4096-byte pages, cut
// at the document's end and at the last offset a range can name; a range
// past the end asks nothing.
TEST(DocJoinDocument, AWidenedRangeStaysWithinTheDocumentAndTheOffsets) {
    constexpr int32_t kTop = 2147483647;
    struct Case {
        const char* name;
        TScatterRange range;
        int32_t length;  // 0: not known
        bool asked;
        TScatterRange widened;
    };
    const Case cases[] = {
        {"the first byte", {0, 1}, 10000, true, {0, 4096}},
        {"across a page edge", {4095, 2}, 0, true, {0, 8192}},
        {"to the document's end", {0, 10000}, 10000, true, {0, 10000}},
        {"the last byte", {9999, 1}, 10000, true, {8192, 1808}},
        {"a whole page", {0, 4096}, 0, true, {0, 4096}},
        {"from the document's end", {8192, 100}, 8192, false, {}},
        {"past the end", {12288, 100}, 10000, false, {}},
        {"at the top of the offsets", {kTop - 4095, 4096}, 0, true, {kTop - 4095, 4095}},
        {"the last offset", {kTop - 1, 1}, 0, true, {kTop - 4095, 4095}},
        {"the last offset of a long document", {kTop - 100, 100}, kTop, true, {kTop - 4095, 4095}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScatterRange widened{-1, -1};
        ASSERT_EQ(CDocJoinDoc_WidenRange(c.range, c.length, &widened), c.asked);
        if (c.asked) {
            EXPECT_EQ(widened.off, c.widened.off);
            EXPECT_EQ(widened.len, c.widened.len);
        }
    }
}

TEST(DocJoinDocument, PageHintsOfALongDocumentStartEachPageAtAnObject) {
    if (!HaveFixture("long-linear.pdf")) {
        FAIL() << "qpdf is not installed (scripts/setup.sh installs it): no linearised fixture";
    }
    FakeDocument doc(FakeDocument::Progressive{}, "long-linear.pdf");
    FakeHost& host = doc.host;
    FakeScatter& content = doc.content;
    TDocJoin* h = doc.h;
    TDocJoin_GotoNextPage(h);
    host.Pump(&content);
    ASSERT_EQ(h->fDoc->fHintsReady, 1);
    ASSERT_EQ(h->fDoc->fPageOffsetCount, 40);
    std::string bytes(content.fSource.begin(), content.fSource.end());
    // Past the first page, every page's bytes start where one of its objects
    // does, each after the one before; a column read a bit off lands elsewhere.
    for (int32_t p = 1; p <= 40; p++) {
        SCOPED_TRACE(p);
        int64_t at = h->fDoc->fPageOffsets[p];
        ASSERT_GT(at, h->fDoc->fPageOffsets[p - 1]);
        ASSERT_LT(at, content.fLength);
        EXPECT_EQ(bytes[static_cast<size_t>(at) - 1], '\n');
        EXPECT_TRUE(std::regex_search(bytes.substr(static_cast<size_t>(at), 16), std::regex(R"(^\d+ 0 obj)")));
        if (p < 40) {
            EXPECT_EQ(CDocJoinDoc_PageOfOffset(h->fDoc, static_cast<int32_t>(at)), p);
            EXPECT_EQ(CDocJoinDoc_PageOfOffset(h->fDoc, static_cast<int32_t>(at) - 1), p - 1);
        }
    }
    // A page number past the hints asks for the whole file.
    TScatterRangeList* list = FakeRangeList_New();
    ASSERT_TRUE(CDocJoinDoc_AddPageRanges(h->fDoc, 40, list));
    std::vector<TScatterRange> ranges = FakeRangeList_Items(list);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].off, 0);
    EXPECT_GE(ranges[0].len, content.fLength);
    FakeRangeList_Delete(list);
}

void GiveUp(FakeHost* host, int32_t) {
    // An answer inside the request is not the awaited one: the glue asks again later.
    TDocJoin_SetPassword(host->fHandle, "user", 4);
}

TEST(DocJoinDocument, PasswordGivenUpThenGiven) {
    if (!HaveFixture("password.pdf")) {
        FAIL() << "qpdf is not installed (scripts/setup.sh installs it): no password fixture";
    }
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    host.fOnPassword = GiveUp;
    FakeScatter content;
    content.Hold(ReadFile(Fixture("password.pdf")));
    ASSERT_EQ(TDocJoin_NewDocFilename(h, &content, Fixture("password.pdf").c_str(), 1 << 20), 0);
    host.Pump(&content);
    ASSERT_EQ(host.Kind(12).size(), 1u);
    EXPECT_EQ(host.Kind(12)[0][1], 0);
    EXPECT_EQ(TDocJoin_DocIsValid(h), 0);
    TDocJoin_GiveUpPassword(h);
    host.Pump(&content);
    ASSERT_EQ(host.CountOf(13, 2), 1);
    EXPECT_EQ(host.Kind(13).back(), (std::vector<TDocJoinWord>{13, 2, 0, 1}));
    EXPECT_EQ(h->fDoc->fOpenState, 2);
    EXPECT_EQ(TDocJoin_DocIsValid(h), 0);

    // Opened again, a wrong password counts an attempt and the right one opens.
    host.fOnPassword = nullptr;
    ASSERT_EQ(TDocJoin_NewDocFilename(h, &content, Fixture("password.pdf").c_str(), 1 << 20), 0);
    host.Pump(&content);
    TDocJoin_SetPassword(h, "wrong", 5);
    host.Pump(&content);
    EXPECT_EQ(host.Kind(12).back()[1], 1);
    TDocJoin_SetPassword(h, "user", 4);
    host.Pump(&content);
    EXPECT_EQ(TDocJoin_DocIsValid(h), 1);
    EXPECT_EQ(h->fDoc->fOpenState, 1);
    EXPECT_EQ(host.Kind(13).back()[1], 0);
    EXPECT_EQ(TDocJoin_NumPages(h), 3);
    TDocJoin_Delete(h);
    EXPECT_TRUE(host.fLive83.empty());
}

TEST(DocJoinDocument, SavedViewStateAnsweredAtOpenGivesTheInitialViewOnce) {
    struct Row {
        int32_t flags, mode, after, kind, viewMode;
    };
    // Kind 3 is the fitted view; modes past 4 fold to 4 (5) or 0; the mode is read only with flag 1.
    for (Row row : {Row{0x11, 2, 0x10, 3, 2}, Row{0x11, 5, 0x10, 3, 4}, Row{0x11, 6, 0x10, 3, 0},
                    Row{0x11, -1, 0x10, 3, 0}, Row{0x10, 3, 0x10, 3, 0}, Row{0x10000011, 2, 0x10000011, 0, 0},
                    Row{0x01, 2, 0x01, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << row.flags << " " << row.mode);
        FakeHost host;
        host.Install();
        TDocJoinPageViewState state{};
        state.fFlags = row.flags;
        state.fLayout = row.mode;
        host.fViewStateAnswer = &state;
        TDocJoin* h = host.NewHandle();
        FakeScatter content;
        content.Hold(ReadFile(Fixture("basic.pdf")));
        ASSERT_EQ(TDocJoin_NewDocFilename(h, &content, Fixture("basic.pdf").c_str(), 1 << 20), 0);
        host.Pump(&content);
        EXPECT_EQ(state.fFlags, row.after);
        EXPECT_EQ(h->fDoc->fInitialView.fKind, row.kind);
        EXPECT_EQ(h->fDoc->fInitialView.fMode, row.viewMode);
        EXPECT_STREQ(h->fDoc->fInitialView.fName, row.kind == 3 ? "Fit" : nullptr);
        TDocJoin_Delete(h);
    }
    FakeDocument without("basic.pdf");  // a host with no saved state
    EXPECT_EQ(without.h->fDoc->fInitialView.fKind, -1);
}

TEST(DocJoinDocument, InformationStringsByKeyIgnoringCase) {
    FakeDocument doc("basic.pdf");
    void* s = nullptr;
    ASSERT_EQ(TDocJoin_MakeDocInfoString(doc.h, "TITLE", &s), 0);
    EXPECT_EQ(CountedUTF16(s), u"Basic fixture");
    doc.host.fProcs.fCountedStringFree(s);
    EXPECT_EQ(TDocJoin_MakeDocInfoString(doc.h, "Unknown", &s), -1);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(TDocJoin_Proto_GetPDFLinearizedInfo(doc.h, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TDocJoin_FileSize(doc.h), static_cast<int32_t>(doc.content.fSource.size()));
}

TEST(DocJoinDocument, InformationStringsComeWholeHoweverLong) {
    FakeDocument doc("long-info.pdf");
    void* s = nullptr;
    ASSERT_EQ(TDocJoin_MakeDocInfoString(doc.h, "Title", &s), 0);
    EXPECT_EQ(CountedUTF16(s), std::u16string(1500, u'\u3042') + u"END");
    doc.host.fProcs.fCountedStringFree(s);
    ASSERT_EQ(TDocJoin_MakeDocInfoString(doc.h, "Author", &s), 0);
    EXPECT_EQ(CountedUTF16(s), std::u16string(3000, u'a'));
    doc.host.fProcs.fCountedStringFree(s);
}

TEST(DocJoinDocument, DamagedFilesOpenRepairedOrFailWithAState) {
    for (const char* name : {"damaged.pdf"}) {
        SCOPED_TRACE(name);
        FakeDocument doc(name);
        bool opened = doc.host.CountOf(13, 0) == 1;
        bool failed = doc.host.CountOf(13, 4) == 1;
        EXPECT_TRUE(opened != failed);
        if (failed) {
            EXPECT_EQ(doc.h->fDoc->fOpenState, 3);
        }
    }
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    FakeScatter content;
    content.fLength = 10;
    EXPECT_EQ(TDocJoin_NewDocFilename(h, &content, "/no/such/file.pdf", 4096), -1);
    TDocJoin_Delete(h);
}

TEST(DocJoinDocument, ProgressiveReadsOfDamagedLinearisedFilesEndAndGiveAllMemoryBack) {
    // MuPDF's progressive reader drops part of a page's links when a read is
    // retried (the kit's context frees them when it ends), and goes back to a
    // damaged object for ever, or circle among a few places around it, or
    // seek for ever to the end of the file in its hinted object search (the
    // stream's reads then fail); a hint stream naming shared objects past
    // the cross-reference (the engine's hint loader wrote past its table: the
    // glue reads the page hints itself); an outline
    // whose entries lead back into themselves ends its walks; a hint table of
    // a size near the top of the range is refused by the budget; a linearised
    // file whose second page lies among objects numbered past its
    // cross-reference is read on without the engine's hinted object search; a
    // linearisation dictionary whose page count reads as none is read whole; a
    // cross-reference chain ending in an empty section loses that section; a
    // hint stream that reads short is not handed to the engine's hint loader.
    for (const char* name : {"retried-links.pdf", "stuck-object.pdf", "outline-cycle.pdf", "huge-hint-table.pdf",
                             "hinted-object-number.pdf", "swinging-object.pdf", "circling-object.pdf", "circling-far-object.pdf",
                             "circling-end.pdf", "hint-shared-number.pdf", "linearised-no-pages.pdf",
                             "empty-oldest-xref.pdf", "short-hint-stream.pdf"}) {
        SCOPED_TRACE(name);
        FakeHost host;
        host.Install();
        TDocJoin* h = host.NewHandle();
        FakeScatter content;
        content.Hold(ReadFile(std::string(DOCJOIN_TEST_DATA) + "/" + name));
        // Nothing held at first: the bytes come as the reader asks for them, progressively.
        TDocJoin_SetDeviceSize(h, 120, 160);
        ASSERT_EQ(TDocJoin_NewDocScatterContent(h, &content), 0);
        host.Pump(&content, 40);
        EXPECT_EQ(TDocJoin_Flag(h) & 4, 0u);
        TDocJoin_GotoNextPage(h);
        host.Pump(&content, 40);
        TDocJoin_MakeReadyForOutlines(h);
        TDocJoin_ActivateOutline(h, 1 << 30);
        host.Pump(&content, 40);
        TDocJoin_Delete(h);
        EXPECT_TRUE(host.fLive83.empty());
    }
}

TEST(DocJoinDataStore, HttpStoreAsksOnlyWhileIdleAndNotForHeldBytes) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    KitContext* kit = DocJoin_Context(h);
    FakeScatter content;
    content.Hold(std::vector<uint8_t>(20000, 'x'));
    content.Receive(0);
    CPDFHttpDataStore* store = CPDFHttpDataStore_New(kit, &content, h, h->fDoc);
    KitRange held = {10, 100};
    CPDFHttpDataStore_PrefetchBytesImpl(kit, store, &held, 1);
    EXPECT_EQ(host.Kind(5).size(), 0u);
    KitRange wanted[] = {{10, 100}, {5000, 9000}};
    content.fIdle = false;
    CPDFHttpDataStore_PrefetchBytesImpl(kit, store, wanted, 2);
    EXPECT_EQ(host.Kind(5).size(), 0u);
    EXPECT_EQ(host.fPrints.back(), "PrefetchBytesImpl wouldblock");
    content.fIdle = true;
    CPDFHttpDataStore_PrefetchBytesImpl(kit, store, wanted, 2);
    EXPECT_EQ(host.Kind(5).size(), 1u);
    PDFDataStore_Delete(kit, &store->fBase);
    TDocJoin_Delete(h);
}

TEST(DocJoinDataStore, HttpStoreAsksOncePerWaitAndNotWhileAborted) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    KitContext* kit = DocJoin_Context(h);
    FakeScatter content;
    content.Hold(std::vector<uint8_t>(20000, 'z'));
    CPDFHttpDataStore* store = CPDFHttpDataStore_New(kit, &content, h, h->fDoc);
    auto get = [&](int64_t offset) {
        fz_context* ctx = kit->fFz;
        bool later = false;
        fz_try(ctx) {
            KitDataBlock* block = store->fBase.fClass->fGetBlock(kit, &store->fBase, offset);
            block->fClass->fRelease(kit, block);
        }
        fz_catch(ctx) {
            later = Kit_CaughtTryLater(ctx);
        }
        return later;
    };
    EXPECT_TRUE(get(5000));
    EXPECT_TRUE(get(5000));
    EXPECT_EQ(content.fNoBlockRequests, (std::vector<int32_t>{5000}));
    EXPECT_EQ(host.CountOf(11, 4), 1);
    CPDFHttpDataStore_DataHasAborted(store, 1);
    EXPECT_EQ(host.CountOf(11, 5), 1);
    EXPECT_TRUE(get(5000));
    EXPECT_EQ(content.fNoBlockRequests.size(), 1u);
    EXPECT_EQ(host.CountOf(11, 4), 1);
    CPDFHttpDataStore_ResumeAfterAbort(store);
    EXPECT_TRUE(get(5000));
    EXPECT_EQ(content.fNoBlockRequests, (std::vector<int32_t>{5000, 5000}));
    content.Receive(5000);
    EXPECT_FALSE(get(5000));
    EXPECT_EQ(host.CountOf(11, 5), 2);
    PDFDataStore_Delete(kit, &store->fBase);
    TDocJoin_Delete(h);
}

TEST(DocJoinDataStore, DeleteRequestDropsTheHostLocks) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    KitContext* kit = DocJoin_Context(h);
    FakeScatter content;
    content.Hold(std::vector<uint8_t>(5000, 'y'));
    content.Receive(4096);
    void* id = host.fProcs.fScatterFindBlock(&content, 4500);
    CPDFDataBlock* block = CPDFDataBlock_New(kit, &content, id, 4500);
    block->fBase.fClass->fAddRef(kit, &block->fBase);
    block->fBase.fClass->fAddRef(kit, &block->fBase);
    EXPECT_EQ(block->fBase.fCount, 5000 - 4500);
    EXPECT_EQ(block->m_scatterBlock->fLockCount, 3);
    TDocJoin_NotifyDeleteRequest(h, block);  // no HTTP store: ignored
    EXPECT_EQ(block->m_scatterBlock->fLockCount, 3);
    CPDFDataBlock_NotifyDeleteRequest(block);
    EXPECT_EQ(content.fBlocks[4096]->fRecord.fLockCount, 0);
    EXPECT_EQ(block->fBase.fCount, 0);
    block->fBase.fClass->fRelease(kit, &block->fBase);
    block->fBase.fClass->fRelease(kit, &block->fBase);
    EXPECT_EQ(content.fBlocks[4096]->fRecord.fLockCount, 0);
    EXPECT_EQ(host.fPrints.back(), "CPDFDataBlock aborted");
    // An offset exactly at the block's end is a view of no bytes.
    CPDFDataBlock* end = CPDFDataBlock_New(kit, &content, id, 5000);
    EXPECT_EQ(end->fBase.fCount, 0);
    end->fBase.fClass->fAddRef(kit, &end->fBase);
    end->fBase.fClass->fRelease(kit, &end->fBase);
    EXPECT_EQ(content.fBlocks[4096]->fRecord.fLockCount, 0);
    TDocJoin_Delete(h);
}

TEST(DocJoinDocument, WhichPagesMayBeReadNow) {
    FakeDocument doc("basic.pdf");
    CDocJoinDoc* d = doc.h->fDoc;
    d->fLocalFile = 0;  // as if the document came over the network
    d->fFirstPage = 0;
    struct Row {
        const char* name;
        int32_t inhibited, first_only, abort;
        KitRange range;
        bool answer;
        int32_t unauthorised;
    };
    // The fixture's pages are all held, so only the first-page test can refuse.
    for (Row row : {Row{"plain", 0, 0, 0, {1, 2}, true, 0}, Row{"inhibited", 1, 0, 0, {0, 1}, false, 0},
                    Row{"first page only, with it", 0, 1, 0, {0, 2}, true, 0},
                    Row{"first page only, without it", 0, 1, 0, {1, 3}, false, 1},
                    Row{"abort action, all held", 0, 0, 1, {0, 3}, true, 0}}) {
        SCOPED_TRACE(row.name);
        d->fNetworkInhibited = row.inhibited;
        d->fFirstPageOnly = static_cast<uint8_t>(row.first_only);
        d->fAbortAction = row.abort;
        int32_t before = doc.host.CountOf(18, -1000);
        EXPECT_EQ(CDocJoinDoc_MayReadPages(d, &row.range, 1), row.answer);
        EXPECT_EQ(doc.host.CountOf(18, -1000) - before, row.unauthorised);
    }
    d->fNetworkInhibited = 0;
    EXPECT_EQ(TDocJoin_PermitNetworkConnection(doc.h), 1);
    TScatterRangeList* list = FakeRangeList_New();
    EXPECT_EQ(TDocJoin_ByteRangeForPage(doc.h, 4, list), -1);
    EXPECT_EQ(TDocJoin_ByteRangeForPage(doc.h, 0, nullptr), 0);
    FakeRangeList_Delete(list);
    doc.h->fFlags &= ~0x80000000u;
    EXPECT_EQ(TDocJoin_MakeReadyForOutlines(doc.h), -1);
    doc.h->fFlags |= 0x80000000u;
}

TEST(DocJoinDataStore, FileStoreReadsWholePagesAndKeepsItsCacheUnderTheLimit) {
    FakeHost host;
    host.Install();
    TDocJoin* h = host.NewHandle();
    KitContext* kit = DocJoin_Context(h);
    std::string path = std::string(DOCJOIN_FIXTURE_DIR) + "/pages.bin";
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    FakeScatter content;
    content.fLength = 10000;
    CPDFFilePeerDataStore* store = CPDFFilePeerDataStore_New(kit, &content, path.c_str(), 8192);
    auto read = [&](int64_t offset) {
        KitDataBlock* block = store->fBase.fClass->fGetBlock(kit, &store->fBase, offset);
        int32_t count = block->fCount;
        EXPECT_EQ(block->fData[0], bytes[static_cast<size_t>(offset)]);
        block->fClass->fRelease(kit, block);
        return count;
    };
    EXPECT_EQ(read(5), 4091);
    int32_t reads = host.fCalls[77];
    EXPECT_EQ(read(4000), 96);  // the same page: the file is not touched
    EXPECT_EQ(host.fCalls[77], reads);
    EXPECT_EQ(read(4096), 4096);  // exactly the limit less a page: no purge
    EXPECT_EQ(host.fCalls[16], 0);
    EXPECT_EQ(read(9999), 1);  // the short last page; one page more than the limit purges first
    EXPECT_EQ(host.fCalls[16], 1);
    EXPECT_EQ(host.fCalls[79], 1);  // sequential pages needed one seek only
    fz_context* ctx = kit->fFz;
    bool failed = false;
    const char* domain = nullptr;
    int32_t code = 0;
    fz_try(ctx) {
        (void)store->fBase.fClass->fGetBlock(kit, &store->fBase, 10001);
    }
    fz_catch(ctx) {
        failed = true;
        Kit_CaughtError(ctx, &domain, &code);
    }
    EXPECT_TRUE(failed);
    EXPECT_STREQ(domain, "tetraphilia_runtime");
    EXPECT_EQ(code, 2);
    PDFDataStore_Delete(kit, &store->fBase);
    TDocJoin_Delete(h);
    EXPECT_TRUE(host.fLive83.empty());
}

TEST(DocJoinFont, CountedUTF16AndSubstitutes) {
    FakeHost host;
    host.Install();
    const int32_t points[] = {0x41, 0x1F600, 0x110000, 0x10FFFF, 0xFFFF};
    void* s = DocJoin_NewCountedUTF16(points, 5);
    EXPECT_EQ(CountedUTF16(s), (std::u16string{u'A', 0xD83D, 0xDE00, u'?', 0xDBFF, 0xDFFF, 0xFFFF}));
    host.fProcs.fCountedStringFree(s);
    EXPECT_STREQ(DocJoinFont_SubstituteName(0, true, 0), "KozMinPro-Regular");
    EXPECT_STREQ(DocJoinFont_SubstituteName(0, true, 1), "KozGoPro-Medium");
    EXPECT_STREQ(DocJoinFont_SubstituteName(3, false, 0), "AdobeMyungjoStd-Medium");
    int32_t font = -1, outline = -1;
    EXPECT_TRUE(DocJoinFont_IsHostCIDFont("Adobe", "Japan1", 4, 0, &font, &outline));
    EXPECT_FALSE(DocJoinFont_IsHostCIDFont("Adobe", "Korea1", 1, 0, &font, &outline));
    EXPECT_TRUE(host.fLiveStrings.empty());
}

}  // namespace

// A document the glue cannot show fails its open at once: a page tree
// that claims more pages than the file has objects (no time spent on the
// pages it claims) or fewer than none, a linearised file whose first page object is named
// wrongly (MuPDF waits for it when its reading has ended); nothing is left
// to draw grey for ever.
TEST(DocJoinDocument, ADocumentThatCannotBeShownFailsTheOpen) {
    std::vector<uint8_t> wrong_first = ReadFile(Fixture("long-linear.pdf"));
    const std::string head(wrong_first.begin(), wrong_first.begin() + 300);
    ASSERT_NE(head.find("/O "), std::string::npos);
    wrong_first[head.find("/O ") + 3] = '-';
    const struct {
        const char* name;
        std::vector<uint8_t> source;
        bool held;  // every byte held before the open: read whole
    } cases[] = {{"a page count the file cannot hold", ReadFile(Fixture("claimed-pages.pdf")), true},
                 {"as many pages as the file's objects", ReadFile(Fixture("claimed-four.pdf")), true},
                 {"a page count below zero", ReadFile(Fixture("negative-pages.pdf")), true},
                 {"a negative first page object", wrong_first, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        host.Install();
        TDocJoin* h = host.NewHandle();
        FakeScatter content;
        content.Hold(c.source);
        if (c.held) {
            content.ReceiveAll();
        }
        TDocJoin_SetDeviceSize(h, 120, 160);
        ASSERT_EQ(TDocJoin_NewDocScatterContent(h, &content), 0);
        host.Pump(&content);
        EXPECT_EQ(host.CountOf(13, 0), 0);
        EXPECT_EQ(host.CountOf(13, 4), 1);
        // Data the glue cannot use.
        for (const auto& r : host.Kind(13)) {
            EXPECT_TRUE(r[1] != 4 || r[3] == -12);
        }
        EXPECT_EQ(h->fDoc->fOpenState, 3);
        TDocJoin_Delete(h);
        EXPECT_TRUE(host.fLive83.empty());
    }
}
