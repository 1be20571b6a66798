// The glue's view: zoom, rotation, layout, paging, links, search, outline and drawing, over the fake host.
#include "docjoin/doc_join_private.h"
#include "docjoin/tests/docjoin_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {


TEST(DocJoinView, WithoutDocumentSettingsAreKeptAndOperationsAnswerNothingShown) {
    FakeDocument view(nullptr);
    TDocJoin* h = view.h;
    // Without a document the setter answers 0, yet the scale is still stored, clamped and as a
    // factor: -5 % becomes the minimum of 0.02 and 150 % becomes 1.5. The answer tells whether a
    // view was there to change, not whether the value was kept.
    EXPECT_EQ(TDocJoin_SetScale(h, -5), 0);
    // The minimum is a float widened to double, so the expected value must take the same path. The
    // double literal 0.02 differs from 0.02f beyond the precision that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(h->fView->m_scale, static_cast<double>(0.02f));
    EXPECT_EQ(TDocJoin_SetScale(h, 150), 0);
    EXPECT_DOUBLE_EQ(h->fView->m_scale, 1.5);
    EXPECT_EQ(TDocJoin_ZoomType(h), 0);
    EXPECT_EQ(TDocJoin_Scale(h), 1);
    TDocJoin_ZoomIn(h);
    // A zoom step with nothing shown does not step from the stored 1.5; it puts the factor back to
    // 1.0.
    EXPECT_DOUBLE_EQ(h->fView->m_scale, 1.0);
    // The answers for "nothing shown" differ from call to call: -2 for the page count, -1 for the
    // current page, 0 for the questions of what can be done. A caller can't test them all against
    // one value.
    EXPECT_EQ(TDocJoin_NumPages(h), -2);
    EXPECT_EQ(TDocJoin_CurrentPage(h), -1);
    EXPECT_EQ(TDocJoin_CanNextPage(h), 0);
    // The scroll answers 1 but moves nothing, as the position read next is still 0. SetPosition is
    // the other way round: it answers -2 and does keep 5, 5. The position has to be read back to
    // know what happened.
    EXPECT_EQ(TDocJoin_HScroll(h, 10), 1);
    int32_t x = -1, y = -1;
    TDocJoin_GetPosition(h, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(TDocJoin_SetPosition(h, 5, 5), -2);
    TDocJoin_GetPosition(h, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(TDocJoin_TextSelectClear(h), -1);
    EXPECT_EQ(TDocJoin_TextSelectCurrentScreen(h), -1);
    EXPECT_EQ(TDocJoin_IsTextSelectionValid(h), 0);
    const uint16_t text[] = {'a'};
    EXPECT_EQ(TDocJoin_StartSearch(h, text, 1, 0, 0, 0), -1);
    EXPECT_EQ(TDocJoin_ActivateOutline(h, 0), -1);
    EXPECT_EQ(TDocJoin_SelectNextLink(h), 0);
    EXPECT_EQ(TDocJoin_SelectPrevLink(h), 0);
    // Unlike the scale, the layout mode does not read back without a document: mode 2 is asked for
    // and 0 is answered.
    EXPECT_EQ(TDocJoin_SetLayoutMode(h, 2), 0);
    EXPECT_EQ(TDocJoin_LayoutMode(h), 0);
    int32_t w = -1, ht = -1;
    TDocJoin_DevicePageSize(h, &w, &ht);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(ht, 0);
    TDocJoinPageViewState state{};
    // A save with no document answers 0 even with a null state, while a restore refuses a null
    // state with -1. A state whose flags are zero is accepted and names nothing to restore.
    EXPECT_EQ(TDocJoin_SavePageViewState(h, 1, 0, 0, nullptr), 0);
    EXPECT_EQ(TDocJoin_RestorePageViewState(h, nullptr, 1), -1);
    EXPECT_EQ(TDocJoin_RestorePageViewState(h, &state, 0), 0);
}

TEST(DocJoinView, ScaleAndZoomTypes) {
    FakeDocument view("basic.pdf");
    TDocJoin* h = view.h;
    EXPECT_EQ(TDocJoin_SetScale(h, -5), 1);
    EXPECT_EQ(TDocJoin_ZoomType(h), 0);
    EXPECT_EQ(TDocJoin_Scale(h), 8);  // the engine's own floor under the glue's minimum
    // 5000 % is a factor of 50, held at the glue's default ceiling of 10.0, which is 1000 %.
    EXPECT_EQ(TDocJoin_SetScale(h, 5000), 1);
    EXPECT_DOUBLE_EQ(h->fView->m_scale, 10.0);
    // The limits are given in percent and replace the defaults, so 20 is now raised to 50 and
    // stored as 0.5. Here the engine's scale agrees with the glue's, as 50 lies above the engine's
    // own floor of 8.
    TDocJoin_SetMinMaxFixedScale(h, 50, 400);
    TDocJoin_SetScale(h, 20);
    EXPECT_DOUBLE_EQ(h->fView->m_scale, 0.5);
    EXPECT_EQ(TDocJoin_Scale(h), 50);
    struct Row {
        int32_t type, engine;
    };
    // Types 4 and 5 and those outside the table (-1 and 7) all read back as 0. The row for -1
    // follows one that left the type at 2, so its 0 shows that an unknown type resets the zoom
    // type and does not leave the earlier one standing.
    for (Row row : {Row{6, 3}, Row{4, 0}, Row{5, 0}, Row{1, 1}, Row{2, 2}, Row{-1, 0}, Row{7, 0}}) {
        SCOPED_TRACE(row.type);
        TDocJoin_SetZoomType(h, row.type);
        EXPECT_EQ(TDocJoin_ZoomType(h), row.engine);
    }
    TDocJoin_SetZoomType(h, 1);
    // Type 1 fits the page's width: 612 points into 240 pixels is 39.2 %, and adding 0.5 before
    // the cut rounds it to 39.
    EXPECT_EQ(TDocJoin_Scale(h), static_cast<int32_t>(240.0 / 612 * 100 + 0.5));
    TDocJoin_SetScale(h, 100);
    // A step in multiplies by 1.25 and a step out undoes it, so 100 goes to 125 and comes back to
    // exactly 100.
    TDocJoin_ZoomIn(h);
    EXPECT_EQ(TDocJoin_Scale(h), 125);
    TDocJoin_ZoomOut(h);
    EXPECT_EQ(TDocJoin_Scale(h), 100);
    // The zoom notice carries the scale in percent.
    std::vector<TDocJoinWord> zoom;
    // Each scale change above has sent its own records, so the loop keeps the last one whose
    // second word is 4. The size is asserted before word 3 is read, since the vector stays empty
    // if no such notice came.
    for (const auto& r : view.host.Kind(15)) {
        if (r[1] == 4) {
            zoom = r;
        }
    }
    ASSERT_EQ(zoom.size(), 4u);
    EXPECT_EQ(zoom[3], 100);
    // At 100 % the aperture at the top of the page covers its upper part, in PDF space.
    TDocJoin_SetPosition(h, 0, 0);
    TDocJoinRect rect{};
    ASSERT_EQ(TDocJoin_GetApertureInPageSpace(h, 0, &rect), 1);
    EXPECT_EQ(rect.x, 0);
    // The rectangle's y is its lower edge, because PDF space grows upwards: the page is 792 high
    // and the view shows its top 320, so the edge lies at 472.
    EXPECT_EQ(rect.y, 792 - 320);
    EXPECT_EQ(rect.width, 240);
    EXPECT_EQ(rect.height, 320);
}

TEST(DocJoinView, AZoomStepKeepsThePointAtTheCentreOfTheView) {
    // One step in from 200 % and one held at the engine's ceiling.
    struct Row {
        // The second row shows the clamp: 900 times 1.25 would be 1125, so the step stops at 1000.
        // The centre must then be kept for the real ratio of 1000 to 900 and not for the nominal
        // 1.25.
        int32_t fScale, fStepped, fX, fY;
    } rows[] = {{200, 250, 400, 500}, {900, 1000, 2500, 3000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fScale);
        FakeDocument view("basic.pdf");
        TDocJoin* h = view.h;
        TDocJoin_SetScale(h, row.fScale);
        TDocJoin_SetPosition(h, row.fX, row.fY);
        // Finds the page point under the middle of the 240 by 320 view. It uses the offscreen
        // origin, which is where the view really lies, and not the stored position, which may be
        // out of range. A failed ASSERT leaves only this lambda, so the outputs are set to 0
        // beforehand.
        auto centre = [&](double* px, double* py) {
            int32_t x = 0, y = 0, page = -1;
            TDocJoin_GetOffscreenOrigin(h, &x, &y);
            ASSERT_EQ(TDocJoin_MapPageViewPointToPagePoint(h, x + 120, y + 160, &page, px, py), 1);
            EXPECT_EQ(page, 0);
        };
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        centre(&x0, &y0);
        TDocJoin_ZoomIn(h);
        ASSERT_EQ(TDocJoin_Scale(h), row.fStepped);
        centre(&x1, &y1);
        // Were the origin kept instead of the centre, the point would wander far more than this.
        // With the page's corner at the origin, 400 + 120 at 200 % is page point 260; the same
        // origin at 250 % would give 208. One point of slack covers an origin in whole pixels.
        EXPECT_NEAR(x1, x0, 1.0);
        EXPECT_NEAR(y1, y0, 1.0);
    }
}

TEST(DocJoinView, RotationIsKeptInDegreesAndTurnsWholeQuarters) {
    struct Row {
        int32_t from, to, stored;
        bool swapped;
    };
    // Degrees are stored modulo 360, so -90 reads 270 and 450 reads 90. The page turns by the
    // whole quarters between the old and the new value: 0 to 45 and 45 to 90 are each less than a
    // quarter and turn nothing, so a rotation stored as 90 may belong to an unturned page. From 90
    // to 180 is a full quarter and swaps the sides.
    for (Row row : {Row{0, -90, 270, true}, Row{0, 450, 90, true}, Row{0, 45, 45, false}, Row{45, 90, 90, false},
                    Row{90, 180, 180, true}}) {
        SCOPED_TRACE(row.to);
        FakeDocument view("basic.pdf");
        TDocJoin* h = view.h;
        TDocJoin_SetScale(h, 100);
        TDocJoin_SetRotation(h, row.from);
        int32_t w0 = 0, h0 = 0;
        // The size is measured after the starting rotation is set, so that the comparison sees the
        // second change alone. Swapped sides show that the page turned by an odd number of
        // quarters, not in which direction.
        TDocJoin_PageSize(h, 0, &w0, &h0);
        TDocJoin_SetRotation(h, row.to);
        EXPECT_EQ(TDocJoin_Rotation(h), row.stored);
        int32_t w1 = 0, h1 = 0;
        TDocJoin_PageSize(h, 0, &w1, &h1);
        EXPECT_EQ(w1, row.swapped ? h0 : w0);
        EXPECT_EQ(h1, row.swapped ? w0 : h0);
    }
}

TEST(DocJoinView, LayoutModesAndPaging) {
    FakeDocument view("basic.pdf");
    TDocJoin* h = view.h;
    EXPECT_EQ(TDocJoin_NumPages(h), 3);
    EXPECT_EQ(TDocJoin_SetLayoutMode(h, 5), 1);
    EXPECT_EQ(TDocJoin_LayoutMode(h), 5);
    EXPECT_EQ(TDocJoin_GetFirstVisiblePage(h), 0);
    EXPECT_EQ(TDocJoin_SetLayoutMode(h, 9), 1);
    EXPECT_EQ(TDocJoin_LayoutMode(h), 9);
    // Pages count from 0, so 3 is just past the end of a three-page document. Both bad numbers are
    // refused with 0 and the current page stays as it was.
    EXPECT_EQ(TDocJoin_SetCurrentPage(h, 3), 0);
    EXPECT_EQ(TDocJoin_SetCurrentPage(h, -1), 0);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 0);
    EXPECT_EQ(TDocJoin_CanPrevPage(h), 0);
    EXPECT_EQ(TDocJoin_CanNextPage(h), 1);
    EXPECT_EQ(TDocJoin_GotoNextPage(h), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 1);
    EXPECT_EQ(TDocJoin_GotoLastPage(h), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 2);
    EXPECT_EQ(TDocJoin_CanLastPage(h), 0);
    // Paging on from the last page still answers 1 and stays on page 2. Use CanNextPage or
    // CurrentPage to learn whether there is anywhere to go.
    EXPECT_EQ(TDocJoin_GotoNextPage(h), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 2);
    TDocJoin_GotoFirstPage(h);
    // In the single-page layout a scroll down at the page's bottom shows the next page's top.
    TDocJoin_SetZoomType(h, 1);
    // The stored position is not clamped to the page, so 10000 simply puts the view at the page's
    // bottom. The scroll by 20 then has no room left and turns to page 1.
    TDocJoin_SetPosition(h, 0, 10000);
    int32_t x = 0, y = 0;
    TDocJoin_GetPosition(h, &x, &y);
    TDocJoin_VScroll(h, 20);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 1);
    int32_t ox = -1, oy = -1;
    TDocJoin_GetOffscreenOrigin(h, &ox, &oy);
    EXPECT_EQ(oy, 0);
    TDocJoin_GetPosition(h, &x, &y);
    // The position adds up what was asked for, 10000 + 20, even though the page turned and the
    // view's real origin is 0. In the same way, a scroll of -30 from x 0 is kept as -30.
    EXPECT_EQ(y, 10020);
    TDocJoin_HScroll(h, -30);
    TDocJoin_GetPosition(h, &x, &y);
    EXPECT_EQ(x, -30);
    // Two pages side by side: pages turn by pairs.
    TDocJoin_SetScale(h, 10);
    // At 10 % a 612-point page is about 61 pixels wide, so a pair fits in the 240-pixel view and
    // the first and last visible pages tell how the pages are paired.
    TDocJoin_SetLayoutMode(h, 1);
    TDocJoin_GotoFirstPage(h);
    EXPECT_EQ(TDocJoin_GetFirstVisiblePage(h), 0);
    EXPECT_EQ(TDocJoin_GetLastVisiblePage(h), 1);
    EXPECT_EQ(TDocJoin_CanNextPage(h), 1);
    TDocJoin_GotoNextPage(h);
    EXPECT_EQ(TDocJoin_GetFirstVisiblePage(h), 2);
    // The three pages make the rows 0 and 1, then 2 alone. Paging moves by row, so from page 2
    // nothing follows, and one step back lands on page 0, not on page 1.
    EXPECT_EQ(TDocJoin_CanNextPage(h), 0);
    TDocJoin_GotoPrevPage(h);
    EXPECT_EQ(TDocJoin_GetFirstVisiblePage(h), 0);
    EXPECT_EQ(TDocJoin_CanPrevPage(h), 0);
    // The first page alone, then pairs 1 and 2.
    TDocJoin_SetLayoutMode(h, 2);
    TDocJoin_GotoFirstPage(h);
    EXPECT_EQ(TDocJoin_GetLastVisiblePage(h), 0);
    TDocJoin_GotoNextPage(h);
    EXPECT_EQ(TDocJoin_GetFirstVisiblePage(h), 1);
    EXPECT_EQ(TDocJoin_GetLastVisiblePage(h), 2);
}

TEST(DocJoinView, PageViewStateSavedAndRestoredOnAttach) {
    TDocJoinPageViewState state{};
    {
        FakeDocument view("basic.pdf");
        TDocJoin* h = view.h;
        TDocJoin_SetScale(h, 100);
        TDocJoin_SetCurrentPage(h, 2);
        TDocJoinRect rect{};
        // The point to save is given in page view coordinates, where page 2 need not start at 0,
        // so it is built from the page's own rectangle. At 100 % one pixel is one point, so
        // offsets of 10 and 20 come back as page coordinates 10 and 792 - 20.
        ASSERT_EQ(TDocJoin_GetPageViewRectangleForPage(h, 2, &rect), 1);
        EXPECT_EQ(TDocJoin_SavePageViewState(h, 5, rect.x + 10, rect.y + 20, &state), 0);
        // 127 sets all seven low bits: a save fills every part of the state, and the restore later
        // picks parts by these same flags.
        EXPECT_EQ(state.fFlags, 127);
        EXPECT_EQ(state.fPlacement, 5);
        EXPECT_EQ(state.fPage, 2);
        EXPECT_EQ(state.fScale, 100);
        // Page points are in the page's PDF space: y grows upwards from the bottom.
        EXPECT_NEAR(state.fX, 10, 0.01);
        EXPECT_NEAR(state.fY, 792 - 20, 0.01);
    }
    FakeDocument view(nullptr);
    state.fPlacement = 1;  // the point at the aperture's top-left corner
    // The state is restored before a document is there. It is accepted with 0, kept, and applied
    // once the document opens, which is why page and scale are checked only after the pump.
    EXPECT_EQ(TDocJoin_RestorePageViewState(view.h, &state, 1), 0);
    view.content.Hold(ReadFile(Fixture("basic.pdf")));
    ASSERT_EQ(TDocJoin_NewDocFilename(view.h, &view.content, Fixture("basic.pdf").c_str(), 1 << 20), 0);
    view.Pump();
    EXPECT_EQ(TDocJoin_CurrentPage(view.h), 2);
    EXPECT_EQ(TDocJoin_Scale(view.h), 100);
    int32_t page = -1;
    double px = 0, py = 0;
    int32_t ox = 0, oy = 0;
    TDocJoin_GetOffscreenOrigin(view.h, &ox, &oy);
    ASSERT_EQ(TDocJoin_MapPageViewPointToPagePoint(view.h, ox, oy, &page, &px, &py), 1);
    EXPECT_EQ(page, 2);
    // The tolerance is wider than at the save because the view can only be placed at whole pixels.
    EXPECT_NEAR(px, 10, 1.5);
    EXPECT_NEAR(py, 792 - 20, 1.5);

    // Only the parts the flags name are restored.
    struct Row {
        int32_t flags, layout, page, want_layout, want_page;
    };
    // The rows share one view and build on each other. Flag 0x01 takes layout 3 and ignores page
    // 0, so page 2 stays; 0x10 takes page 1 and ignores layout 0; 0x70 names page -1, which is no
    // page, so 1 stays; with no flags nothing changes. Reordering the rows changes the expected
    // values.
    for (Row row : {Row{0x01, 3, 0, 3, 2}, Row{0x10, 0, 1, 3, 1}, Row{0x70, 0, -1, 3, 1}, Row{0x00, 1, 0, 3, 1}}) {
        SCOPED_TRACE(row.flags);
        TDocJoinPageViewState partial{};
        partial.fFlags = row.flags;
        partial.fLayout = row.layout;
        partial.fPage = row.page;
        EXPECT_EQ(TDocJoin_RestorePageViewState(view.h, &partial, 0), 0);
        EXPECT_EQ(TDocJoin_LayoutMode(view.h), row.want_layout);
        EXPECT_EQ(TDocJoin_CurrentPage(view.h), row.want_page);
    }
}

TEST(DocJoinView, LinksGoToPagesWebAddressesAndOtherFiles) {
    FakeDocument view("basic.pdf");
    TDocJoin* h = view.h;
    TDocJoin_SetZoomType(h, 1);
    view.Pump();
    // Without link navigation a navigation key scrolls.
    TDocJoin_SetScale(h, 100);
    // At 100 % the 792-point page is higher than the 320-pixel view, so there is room to scroll.
    // The origin is read only after a pump, since a navigation key is carried out by the view's
    // task.
    EXPECT_EQ(TDocJoin_NavigateDown(h, 20), 1);
    view.Pump();
    int32_t ox = -1, oy = -1;
    TDocJoin_GetOffscreenOrigin(h, &ox, &oy);
    EXPECT_EQ(oy, 20);
    EXPECT_EQ(TDocJoin_NavigateUp(h, 20), 1);
    view.Pump();
    TDocJoin_GetOffscreenOrigin(h, &ox, &oy);
    EXPECT_EQ(oy, 0);
    TDocJoin_SetZoomType(h, 1);
    // With a document open this answers 1 even while link navigation is off; without one it
    // answers 0. It does not tell whether a link was selected.
    EXPECT_EQ(TDocJoin_SelectNextLink(h), 1);
    TDocJoin_SetLinkMode(h, 1);
    EXPECT_EQ(TDocJoin_LinkMode(h), 1);
    TDocJoin_SetLinkMode(h, 1);  // already on: nothing changes
    view.Pump();
    EXPECT_EQ(TDocJoin_LinkMode(h), 1);
    EXPECT_EQ(TDocJoin_LinkExistsInAperture(h), 1);
    int32_t a = 0, b = 0;
    TDocJoin_SelectableLinksExist(h, &a, &b);
    // The first output follows link navigation and not the page's content: it is 1 here and 0 once
    // the mode is off, although the links are still on the page and can be followed by pointer.
    EXPECT_EQ(a, 1);
    TDocJoin_SetLinkMode(h, 0);
    view.Pump();
    EXPECT_EQ(TDocJoin_LinkMode(h), 0);
    TDocJoin_SelectableLinksExist(h, &a, &b);
    EXPECT_EQ(a, 0) << "no link is selectable without link navigation";
    EXPECT_EQ(b, 0);

    int32_t x = 0, y = 0;
    // At turns a point of page 0 in PDF space into view coordinates for the current scale and
    // origin. It has to be called again after anything that moves the view, so the link is looked
    // up just before it is followed.
    view.At(0, 100, 600, &x, &y);
    EXPECT_EQ(TDocJoin_FollowLinkAt(h, x, y), 1);
    view.Pump();
    EXPECT_EQ(TDocJoin_CurrentPage(h), 2);
    EXPECT_EQ(view.host.Kind(17).back()[1], 0);

    // The internal link left the view on page 2, so page 0 is brought back before another of its
    // points is looked up.
    TDocJoin_SetCurrentPage(h, 0);
    view.At(0, 100, 560, &x, &y);
    TDocJoin_FollowLinkAt(h, x, y);
    view.Pump();
    ASSERT_EQ(view.host.fURIs.size(), 1u);
    EXPECT_EQ(view.host.fURIs[0], "http://example.com/next");

    view.At(0, 100, 520, &x, &y);
    TDocJoin_FollowLinkAt(h, x, y);
    view.Pump();
    // This link's target is not opened by the glue: it ends in the result -8 and the page stays
    // where it was.
    EXPECT_EQ(view.host.Kind(17).back()[1], -8);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 0);
}

TEST(DocJoinView, SearchReportsHitsThenTheEnd) {
    FakeDocument view("basic.pdf");
    EXPECT_EQ(view.Search(u"needle"), 0);
    // Searches gives every code reported so far, so the expected lists grow. 0 is a hit, -9 is the
    // end after earlier hits, and -5 means that the text was not found at all.
    EXPECT_EQ(view.Searches(), (std::vector<TDocJoinWord>{0}));
    void* hit = nullptr;
    ASSERT_EQ(TDocJoin_MakeSelectedTextString(view.h, &hit), 0);
    EXPECT_EQ(CountedUTF16(hit), u"needle");
    view.host.fProcs.fCountedStringFree(hit);
    EXPECT_EQ(TDocJoin_IsTextSelectionValid(view.h), 1);
    EXPECT_EQ(TDocJoin_CurrentPage(view.h), 0);
    // Without the match-case flag, capitals find the same text, and the search goes on from the
    // last hit instead of starting over. The fixture's two hits are on pages 0 and 2, so the third
    // search reports the end.
    view.Search(u"NEEDLE");
    EXPECT_EQ(view.Searches(), (std::vector<TDocJoinWord>{0, 0}));
    EXPECT_EQ(TDocJoin_CurrentPage(view.h), 2);
    view.Search(u"needle");
    EXPECT_EQ(view.Searches(), (std::vector<TDocJoinWord>{0, 0, -9}));
    TDocJoin_ClearSearch(view.h);
    EXPECT_EQ(TDocJoin_IsTextSelectionValid(view.h), 0);
    view.Search(u"absent");
    EXPECT_EQ(view.Searches(), (std::vector<TDocJoinWord>{0, 0, -9, -5}));
    // An empty text is refused at the call with -1.
    EXPECT_EQ(TDocJoin_StartSearch(view.h, nullptr, 0, 0, 0, 2), -1);
    // Backwards from the end of the last page, then a new search from the top despite a live task.
    TDocJoin_AbortSearch(view.h);
    view.Search(u"needle", 0x08);
    EXPECT_EQ(TDocJoin_CurrentPage(view.h), 2);
    // Flag 0x20 starts a new search, but from the selection while there is one. The selection is
    // the hit on page 2, so that hit is found again; after ClearSearch the same flags start at the
    // top and find page 0.
    view.Search(u"needle", 0x20);
    EXPECT_EQ(TDocJoin_CurrentPage(view.h), 2);  // from the current selection on
    TDocJoin_ClearSearch(view.h);
    view.Search(u"needle", 0x20);
    EXPECT_EQ(TDocJoin_CurrentPage(view.h), 0);
    EXPECT_EQ(view.Searches().back(), 0);
    // Match case finds nothing in capitals.
    TDocJoin_AbortSearch(view.h);
    view.Search(u"NEEDLE", 1);
    EXPECT_EQ(view.Searches().back(), -5);
}

// A host may answer a search's report at once, inside the report: ask for
// the next hit, start another search or drop this one.
struct ReentrantSearchHost {
    TDocJoin* h;
    std::vector<TDocJoinWord> codes;
    int32_t (*react)(ReentrantSearchHost*, TDocJoinWord);
    static int32_t Proc(void* user, TDocJoinWord* record) {
        auto* self = static_cast<ReentrantSearchHost*>(user);
        if (record[0] == 16) {
            // The code is recorded before the reaction runs. Reactions look at the number of codes
            // to act only once, and a report sent from within the reaction must land after the one
            // that caused it.
            self->codes.push_back(record[1]);
            if (self->react != nullptr) {
                (void)self->react(self, record[1]);
            }
        }
        return 0;
    }
    int32_t Start(const char16_t* text, int32_t flags) {
        auto length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
        // The last two arguments are the first and last page to search, counted from 0; 0 to 2
        // covers all three pages of the fixture.
        return TDocJoin_StartSearch(h, reinterpret_cast<const uint16_t*>(text), length, flags, 0, 2);
    }
};

TEST(DocJoinView, SearchReportsMayBeAnsweredFromInsideTheReport) {
    struct Case {
        const char* name;
        const char16_t* first;
        int32_t (*react)(ReentrantSearchHost*, TDocJoinWord);
        std::vector<TDocJoinWord> codes;
    };
    // Two reactions check that only one code has come, as otherwise each answer would start yet
    // another search. In the last case "absent" ends with -9, not -5, because its search starts
    // from the hit just reported. After the abort no further code may come, so the list ends at
    // the single 0.
    const Case cases[] = {
        {"next hit asked on each hit", u"needle",
         [](ReentrantSearchHost* s, TDocJoinWord c) { return c == 0 ? s->Start(u"needle", 0) : 0; }, {0, 0, -9}},
        {"another text searched after none was found", u"absent",
         [](ReentrantSearchHost* s, TDocJoinWord c) { return c == -5 && s->codes.size() == 1 ? s->Start(u"needle", 0x20) : 0; },
         {-5, 0}},
        {"the search dropped on its first hit", u"needle",
         [](ReentrantSearchHost* s, TDocJoinWord) { return TDocJoin_AbortSearch(s->h); }, {0}},
        {"a new search started on its first hit", u"needle",
         [](ReentrantSearchHost* s, TDocJoinWord c) { return s->codes.size() == 1 && c == 0 ? s->Start(u"absent", 0x20) : 0; },
         {0, -9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument view("basic.pdf");
        ReentrantSearchHost host{view.h, {}, c.react};
        TDocJoin_SetSideEffectProc(view.h, &host, ReentrantSearchHost::Proc);
        ASSERT_EQ(host.Start(c.first, 0), 0);
        view.Pump();
        EXPECT_EQ(host.codes, c.codes);
    }
}

// A host that leaves the document for the page a link names, inside the
// link's report, as a browser going to that page does.
TEST(DocJoinView, TheDocumentMayBeClosedFromInsideALinksReport) {
    struct Case {
        const char* name;
        const char* fixture;
        void (*follow)(FakeDocument&);
    };
    const Case cases[] = {
        {"a web link on the page", "basic.pdf",
         [](FakeDocument& d) {
             int32_t x = 0, y = 0;
             d.At(0, 100, 560, &x, &y);
             TDocJoin_FollowLinkAt(d.h, x, y);
         }},
        {"an outline entry whose actions go on after the link", "chained-outline.pdf",
         [](FakeDocument& d) { TDocJoin_ActivateOutline(d.h, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument view(c.fixture);
        struct Leaver {
            TDocJoin* h;
            int32_t links = 0;
            static int32_t Proc(void* user, TDocJoinWord* record) {
                auto* self = static_cast<Leaver*>(user);
                // Every link report is counted but only the first one closes the document. The
                // chained outline entry has more links to follow, so a count above 1 would mean
                // that its actions ran on after the close.
                if (record[0] == 1 && self->links++ == 0) {
                    TDocJoin_DeleteDoc(self->h);
                }
                return 0;
            }
        } leaver{view.h};
        TDocJoin_SetSideEffectProc(view.h, &leaver, Leaver::Proc);
        c.follow(view);
        view.Pump();
        EXPECT_EQ(leaver.links, 1);
        EXPECT_EQ(TDocJoin_DocIsValid(view.h), 0);
    }
}

// A host that leaves the document inside any report of the page view, as a
// browser told to go elsewhere in it may: from a call of its own (a zoom, a
// page turn, a rotation) or from the view's task (a link, the drawing). Once
// closed, nothing more of that view is reported.
TEST(DocJoinView, TheDocumentMayBeClosedFromInsideAnyReport) {
    struct Case {
        const char* name;
        TDocJoinWord kind, word1;  // the report that closes; word1 -1: any
        void (*act)(FakeDocument&);
    };
    const Case cases[] = {
        {"a zoom's geometry", TOVA_PDF_SIDEEFFECT_VIEW, 3, [](FakeDocument& d) { TDocJoin_SetScale(d.h, 150); }},
        {"a zoom's new scale", TOVA_PDF_SIDEEFFECT_VIEW, 4, [](FakeDocument& d) { TDocJoin_SetScale(d.h, 200); }},
        {"a zoom step's geometry", TOVA_PDF_SIDEEFFECT_VIEW, 3, [](FakeDocument& d) { TDocJoin_ZoomIn(d.h); }},
        {"a page turn's geometry", TOVA_PDF_SIDEEFFECT_VIEW, 3, [](FakeDocument& d) { TDocJoin_GotoNextPage(d.h); }},
        {"a rotation's geometry", TOVA_PDF_SIDEEFFECT_VIEW, 3, [](FakeDocument& d) { TDocJoin_SetRotation(d.h, 90); }},
        {"an internal link's geometry", TOVA_PDF_SIDEEFFECT_VIEW, 3,
         [](FakeDocument& d) {
             int32_t x = 0, y = 0;
             d.At(0, 100, 600, &x, &y);
             TDocJoin_FollowLinkAt(d.h, x, y);
         }},
        {"an internal link's destination", TOVA_PDF_SIDEEFFECT_RESULT, 0,
         [](FakeDocument& d) {
             int32_t x = 0, y = 0;
             d.At(0, 100, 600, &x, &y);
             TDocJoin_FollowLinkAt(d.h, x, y);
         }},
        {"the drawing's progress", TOVA_PDF_SIDEEFFECT_PROGRESS, -1, [](FakeDocument& d) { TDocJoin_SetScale(d.h, 120); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDocument view("basic.pdf");
        struct Leaver {
            TDocJoin* h;
            const Case* c;
            bool closing = false;
            int32_t closed = 0, after = 0;  // reports after the close's own
            static int32_t Proc(void* user, TDocJoinWord* record) {
                auto* self = static_cast<Leaver*>(user);
                // Closing the document may itself send reports, which arrive here nested inside
                // DeleteDoc. They belong to the close and are let through uncounted; only reports
                // that come once it has returned count as late.
                if (self->closing) {
                    return 0;
                }
                if (self->closed > 0) {
                    self->after++;
                } else if (record[0] == self->c->kind && (self->c->word1 < 0 || record[1] == self->c->word1)) {
                    self->closing = true;
                    TDocJoin_DeleteDoc(self->h);
                    self->closing = false;
                    self->closed++;
                }
                return 0;
            }
        } leaver{view.h, &c};
        // The proc is set after the document has opened and been drawn, so the reports of the
        // opening can't trigger the close; only those caused by the action can.
        TDocJoin_SetSideEffectProc(view.h, &leaver, Leaver::Proc);
        c.act(view);
        view.Pump();
        // This must be checked along with the count of late reports: if the awaited report never
        // came, nothing would be closed and a late count of 0 would prove nothing.
        EXPECT_EQ(leaver.closed, 1);
        EXPECT_EQ(leaver.after, 0);
        EXPECT_EQ(TDocJoin_DocIsValid(view.h), 0);
    }
}

TEST(DocJoinView, SearchWaitsForPagesStillArriving) {
    if (!HaveFixture("long-linear.pdf")) {
        FAIL() << "qpdf is not installed (scripts/setup.sh installs it): no linearised fixture";
    }
    FakeDocument doc(FakeDocument::Progressive{}, "long-linear.pdf");
    // The host gives back the blocks between the first page and the main
    // cross-reference section, as a full store may.
    for (auto it = doc.content.fBlocks.begin(); it != doc.content.fBlocks.end();) {
        // Keys are block offsets. Block 0 is kept, and so is a block that reaches past the
        // cross-reference offset, since part of that section lies in it; only blocks that end at
        // or before it are given back.
        if (it->first > 0 && it->first + 4096 <= TDocJoin_XRefOffset(doc.h)) {
            // The map holds plain pointers, so the block is deleted before its entry goes, and
            // erase hands back the next iterator because the current one is no longer valid.
            delete it->second;
            it = doc.content.fBlocks.erase(it);
        } else {
            ++it;
        }
    }
    // If page 20 were still held, the search could succeed without waiting and the test would show
    // nothing.
    ASSERT_FALSE(CDocJoinDoc_PageHeld(doc.h->fDoc, 20));
    // The text is on page 21 only (a line ends in a blank): the pages before
    // it are read as their bytes come.
    // While the network is inhibited the search waits; allowed again, it goes on.
    const std::u16string needle = u"of page 21 ";
    TDocJoin_InhibitNetworkConnection(doc.h);
    EXPECT_EQ(TDocJoin_StartSearch(doc.h, reinterpret_cast<const uint16_t*>(needle.data()), static_cast<int32_t>(needle.size()), 0, 0, 39), 0);
    doc.host.Pump(&doc.content, 4000);
    EXPECT_TRUE(doc.Searches().empty());
    // While inhibited, the search must neither report a failure nor ask for bytes. It stays
    // pending, and the permit alone lets it go on, with no new StartSearch.
    EXPECT_TRUE(doc.content.fNoBlockRequests.empty());
    TDocJoin_PermitNetworkConnection(doc.h);
    doc.host.Pump(&doc.content, 4000);
    EXPECT_EQ(doc.Searches(), (std::vector<TDocJoinWord>{0}));
    // Pages are counted from 0 here, so the text "page 21" is on page 20.
    EXPECT_EQ(TDocJoin_CurrentPage(doc.h), 20);
}

TEST(DocJoinView, JapaneseTextIsFoundAndCopied) {
    FakeDocument view("japanese.pdf");
    // The font is not embedded: the host is asked for it by name before it is
    // asked to draw it; the engine, which lays the text out, asks by name
    // again, then for the serif and the sans substitute; then the CMap is asked for.
    EXPECT_EQ(view.host.fFontNames, (std::vector<std::string>{"KozMinPro-Regular.otf", "KozMinPro-Regular.otf", "KozMinPro-Regular.otf",
                                                              "KozGoPro-Medium.otf", "UniJIS-UCS2-H"}));
    EXPECT_EQ(view.Search(u"テスト"), 0);
    EXPECT_EQ(view.Searches(), (std::vector<TDocJoinWord>{0}));
    void* s = nullptr;
    ASSERT_EQ(TDocJoin_MakeSelectedTextString(view.h, &s), 0);
    EXPECT_EQ(CountedUTF16(s), u"テスト");
    view.host.fProcs.fCountedStringFree(s);
}

TEST(DocJoinView, TextSelectionFromAnAnchor) {
    FakeDocument view("basic.pdf");
    TDocJoin* h = view.h;
    TDocJoin_SetScale(h, 100);
    int32_t page = -2;
    // The page's corner has no text to anchor to, so the call answers -5, but it still tells which
    // page was hit.
    EXPECT_EQ(TDocJoin_TextSelectStart(h, 2, 2, &page), -5);
    EXPECT_EQ(page, 0);
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    view.At(0, 80, 707, &x0, &y0);   // in "Hello"
    view.At(0, 130, 707, &x1, &y1);  // further along the line
    ASSERT_EQ(TDocJoin_TextSelectStart(h, x0, y0, &page), 0);
    ASSERT_EQ(TDocJoin_TextSelectRect(h, x1, y1), 0);
    void* forward = nullptr;
    ASSERT_EQ(TDocJoin_MakeSelectedTextString(h, &forward), 0);
    // A second start replaces the anchor. The same two points are now taken in the other order,
    // and dragging backwards must select the same text as dragging forwards.
    ASSERT_EQ(TDocJoin_TextSelectStart(h, x1, y1, &page), 0);
    ASSERT_EQ(TDocJoin_TextSelectRect(h, x0, y0), 0);
    void* backward = nullptr;
    ASSERT_EQ(TDocJoin_MakeSelectedTextString(h, &backward), 0);
    EXPECT_EQ(CountedUTF16(forward), CountedUTF16(backward));
    // Two empty strings would also compare equal, so this makes sure that something was really
    // selected.
    EXPECT_GE(CountedUTF16(forward).size(), 3u);
    view.host.fProcs.fCountedStringFree(forward);
    view.host.fProcs.fCountedStringFree(backward);
}

TEST(DocJoinOutline, PreOrderWithDepthsAndActivation) {
    FakeDocument view("basic.pdf");
    TDocJoin* h = view.h;
    int32_t ready = 0;
    TDocJoin_IsReadyForOutlines(h, &ready);
    EXPECT_EQ(ready, 1);
    TPDFOutlineTraverseX t;
    TPDFOutlineTraverseX_Initialize(&t, h);
    std::vector<std::pair<std::u16string, int32_t>> items;
    // First and Next answer 0 when there is no further entry, so a document without an outline
    // never enters the loop. The depth and title belong to the entry the traversal stands on and
    // must be read before Next.
    for (int32_t more = TPDFOutlineTraverseX_First(&t); more; more = TPDFOutlineTraverseX_Next(&t)) {
        void* title = nullptr;
        EXPECT_EQ(TPDFOutlineTraverseX_MakeTitleString(&t, &title), 0);
        items.emplace_back(CountedUTF16(title), TPDFOutlineTraverseX_Depth(&t));
        // The title string belongs to the caller, and it is freed only if one was made.
        if (title != nullptr) {
            view.host.fProcs.fCountedStringFree(title);
        }
    }
    TPDFOutlineTraverseX_Finalize(&t);
    std::u16string emoji = u"Chapter ";
    // The character U+1F600 lies outside the 16-bit range and is stored as the surrogate pair D83D
    // DE00, so the title is two units longer than "Chapter ", not one.
    emoji += static_cast<char16_t>(0xD83D);
    emoji += static_cast<char16_t>(0xDE00);
    EXPECT_EQ(items, (std::vector<std::pair<std::u16string, int32_t>>{
                         {u"Chapter 1", 0}, {u"Section 1.1", 1}, {u"<null>", 1}, {emoji, 0}}));
    // Entries are numbered from 0 in the order of the traversal, children included: 1 is "Section
    // 1.1" and 2 is the entry listed as "<null>", which can be activated all the same.
    EXPECT_EQ(TDocJoin_ActivateOutline(h, 1), 0);
    view.Pump();
    EXPECT_EQ(TDocJoin_CurrentPage(h), 1);
    EXPECT_EQ(TDocJoin_ActivateOutline(h, 2), 0);
    view.Pump();
    EXPECT_EQ(TDocJoin_CurrentPage(h), 2);
}

TEST(DocJoinOutline, DocumentWithoutOutlineIsReadyAndEmpty) {
    FakeDocument plain("japanese.pdf");
    int32_t ready = 0;
    TDocJoin_IsReadyForOutlines(plain.h, &ready);
    // Ready means that the outline can be asked for, not that there is one. It is 1 here while
    // First finds nothing.
    EXPECT_EQ(ready, 1);
    TPDFOutlineTraverseX t;
    TPDFOutlineTraverseX_Initialize(&t, plain.h);
    EXPECT_EQ(TPDFOutlineTraverseX_First(&t), 0);
}

std::vector<std::vector<int32_t>> gNotices;
int32_t RecordNotice(void*, int32_t zero, int32_t category, int32_t code) {
    // The notice proc is a plain function registered with a null user pointer, so the records go
    // to a global. It is cleared before each row so that exactly one notice per call can be
    // checked.
    gNotices.push_back({zero, category, code});
    return 0;
}

TEST(DocJoinView, NoticesAndErrorReportsByTheirTables) {
    FakeDocument view(nullptr);
    struct Notice {
        int32_t flag, type, kind, category, code;
    };
    TDocJoin_SetNotifyProc(view.h, nullptr, RecordNotice);
    // The type and kind together choose the category and code, and neither can be computed from
    // them: type 5 gives category 6, and type 3 gives the codes 8, 9, 11, 12 and 13, with 10 left
    // out. A new kind needs its own entry in the table.
    for (Notice row : {Notice{0, 0, 7, 0, 1}, Notice{0, 1, 0, 1, 3}, Notice{0, 1, 2, 1, 2}, Notice{0, 1, 1, 1, 4},
                       Notice{0, 2, 0, 2, 5}, Notice{0, 2, 1, 2, 6}, Notice{0, 2, 9, 2, 7}, Notice{0, 3, 0, 3, 8},
                       Notice{0, 3, 1, 3, 9}, Notice{0, 3, 2, 3, 11}, Notice{0, 3, 3, 3, 12}, Notice{0, 3, 4, 3, 13},
                       Notice{0, 4, 2, 4, 14}, Notice{0, 4, 3, 4, 15}, Notice{0, 4, 0, 4, 16}, Notice{0, 5, 0, 6, 20}}) {
        SCOPED_TRACE(row.type * 10 + row.kind);
        gNotices.clear();
        CDocJoinView_ForwardNotice(view.h->fView, row.flag, row.type, row.kind);
        EXPECT_EQ(gNotices, (std::vector<std::vector<int32_t>>{{0, row.category, row.code}}));
    }
    gNotices.clear();
    // Type 3 with kind 2 gave a notice in the table above, so the silence here comes from the flag
    // being set and, in the second call, from there being no proc. A null proc is a valid setting.
    CDocJoinView_ForwardNotice(view.h->fView, 1, 3, 2);
    TDocJoin_SetNotifyProc(view.h, nullptr, nullptr);
    CDocJoinView_ForwardNotice(view.h->fView, 0, 3, 2);
    EXPECT_TRUE(gNotices.empty());

    struct Error {
        const char* domain;
        int32_t code, result;
    };
    // The result depends on the domain and the code together: code 2 is -8 in one domain and -1 in
    // another. An unlisted code or domain gives the general -1.
    for (Error row : {Error{"tetraphilia_runtime", 0, -6}, Error{"tetraphilia_runtime", 2, -8},
                      Error{"tetraphilia_runtime", 5, -1}, Error{"PDFViewer", 1, -20}, Error{"PDFViewer", 2, -1},
                      Error{"other", 1, -1}}) {
        SCOPED_TRACE(row.domain);
        CDocJoinView_ReportError(view.h->fView, 1, row.domain, row.code);
        EXPECT_EQ(view.host.Kind(17).back()[1], row.result);
        EXPECT_EQ(view.host.fPrints.back(), std::string("CDocJoinView::ReportError ") + row.domain);
    }
    size_t sent = view.host.Kind(17).size();
    // The first argument works the opposite way to the flag of ForwardNotice: 0 keeps the error
    // back and 1 sends it.
    CDocJoinView_ReportError(view.h->fView, 0, "tetraphilia_runtime", 0);
    EXPECT_EQ(view.host.Kind(17).size(), sent);
}

TEST(DocJoinView, PointerPressesAndMoves) {
    FakeDocument view("basic.pdf");
    TDocJoin* h = view.h;
    struct Row {
        int32_t button, kind;
    };
    // Buttons 1 to 3 become kinds 0 to 2, and an unknown button counts as the first. Each press is
    // aborted before the next row so that the next one starts afresh.
    for (Row row : {Row{1, 0}, Row{2, 1}, Row{3, 2}, Row{7, 0}}) {
        SCOPED_TRACE(row.button);
        EXPECT_EQ(TDocJoin_MouseDown(h, row.button, 5, 5), 1);
        view.Pump();
        EXPECT_EQ(KitPageView_LastPress(h->fView->m_pageView), row.kind);
        EXPECT_EQ(TDocJoin_MouseAbort(h), 1);
        view.Pump();
    }
    EXPECT_EQ(TDocJoin_MouseUp(h, 5, 5), 1);  // no press pending: nothing happens
    EXPECT_EQ(TDocJoin_MouseMoved(h, 6, 6), 1);
    EXPECT_EQ(TDocJoin_HasDepressedLink(h), 0);
    EXPECT_EQ(TDocJoin_CurrentPage(h), 0);
}

// The reference drawing of a page at a width, by the engine's own tool.
bool Reference(const std::string& pdf, int32_t page, int32_t width, std::vector<uint8_t>* rgb, int32_t* w, int32_t* h) {
    std::string out = std::string(DOCJOIN_FIXTURE_DIR) + "/reference.pnm";
    // The tool counts pages from 1 while the glue counts from 0, so the first page is passed as 1.
    std::string command = "mutool draw -q -c rgb -w " + std::to_string(width) + " -o " + out + " " + pdf + " " +
                          std::to_string(page) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return false;
    }
    std::vector<uint8_t> data = ReadFile(out);
    int32_t max = 0, consumed = 0;
    // %n stores how many characters were read but does not count in the answer, so 3 means that
    // the width, height and maximum were all read.
    if (sscanf(reinterpret_cast<const char*>(data.data()), "P6 %d %d %d%n", w, h, &max, &consumed) != 3) {
        return false;
    }
    // A single whitespace byte separates the header from the pixels, hence the + 1. Without it
    // every colour channel would be shifted by one byte.
    rgb->assign(data.begin() + consumed + 1, data.end());
    return static_cast<int32_t>(rgb->size()) == *w * *h * 3;
}

TEST(DocJoinDrawing, PageAtDeviceWidthMatchesTheReferenceDrawing) {
    if (std::system("command -v mutool >/dev/null 2>&1") != 0) {
        FAIL() << "mutool (mupdf-tools, which scripts/setup.sh installs) is not installed: no reference drawing";
    }
    // The engine draws every font here, as the reference tool does.
    struct EngineFontsOnly {
        // The setting is static and shared by all hosts, so it is changed before the view opens
        // its fonts and put back by the destructor, which also runs when an ASSERT leaves the test
        // early.
        EngineFontsOnly() { FakeHost::sRendersCID = false; }
        ~EngineFontsOnly() { FakeHost::sRendersCID = true; }
    } only;
    for (const char* name : {"basic.pdf", "japanese.pdf"}) {
        SCOPED_TRACE(name);
        FakeDocument view(name, 240, 320);
        TDocJoin_SetZoomType(view.h, 1);
        view.Pump();
        std::vector<uint8_t> ref;
        int32_t rw = 0, rh = 0;
        ASSERT_TRUE(Reference(Fixture(name), 1, 240, &ref, &rw, &rh));
        // The widths are asserted because the loops below index both pictures with a fixed row
        // length of 240.
        ASSERT_EQ(rw, 240);
        ASSERT_EQ(view.host.fPixelsW, 240);
        TDocJoinRect rect{};
        ASSERT_NE(TDocJoin_GetBufferPtr(view.h, &rect), nullptr);
        EXPECT_EQ(rect.width, 240);
        // The two heights may differ: a 612 by 792 page at width 240 is about 311 rows high while
        // the view has 320. Only the rows that both have are compared; the others still go into
        // the written picture.
        int32_t rows = std::min(rh, view.host.fPixelsH);
        int64_t total = 0, off = 0;
        std::string ppm = "P6 240 " + std::to_string(view.host.fPixelsH) + " 255\n";
        for (int32_t y = 0; y < view.host.fPixelsH; y++) {
            for (int32_t x = 0; x < 240; x++) {
                uint32_t p = view.host.fPixels[static_cast<size_t>(y) * 240 + x];
                ppm += static_cast<char>((p >> 16) & 255);
                ppm += static_cast<char>((p >> 8) & 255);
                ppm += static_cast<char>(p & 255);
                if (y >= rows) {
                    continue;
                }
                int32_t d = 0;
                for (int32_t c = 0; c < 3; c++) {
                    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
                    // the shifts for c = 0, 1, 2 are 16, 8 and 0, matching the reference's byte
                    // order. The pixel's difference is that of its worst channel.
                    int32_t mine = static_cast<int32_t>((p >> (16 - 8 * c)) & 255);
                    d = std::max(d, std::abs(mine - ref[(static_cast<size_t>(y) * 240 + x) * 3 + c]));
                }
                total += d;
                off += d > 24 ? 1 : 0;
            }
        }
        FILE* f = fopen((std::string(DOCJOIN_FIXTURE_DIR) + "/drawn-" + name + ".ppm").c_str(), "wb");
        fwrite(ppm.data(), 1, ppm.size(), f);
        fclose(f);
        // Two limits work together. The share of pixels off by more than 24 catches missing or
        // misplaced shapes: for 311 rows of 240, fewer than 374 may differ. The mean difference
        // catches a slight change spread over the whole page, which the first limit would let
        // pass.
        EXPECT_LT(static_cast<double>(off) / (rows * 240), 0.005);
        EXPECT_LT(static_cast<double>(total) / (rows * 240), 1.5);
    }
}

TEST(DocJoinView, PageBoxesAndTurnInheritedFromThePageTree) {
    // Boxes and turn given once on the page tree are the common way to write
    // them; a bookmark's jump places the view by this box.
    struct Row {
        int32_t page, x0, y0, x1, y1, rotation, width, height;
    };
    FakeDocument view("inherited.pdf");
    // The box is as the page has it, but the size is given after the turn. Page 0's box is 290 -
    // 10 = 280 wide and 380 - 20 = 360 high, and its 90 degrees make that 360 by 280. Page 1 has
    // no turn, so its size is that of its box.
    for (Row row : {Row{0, 10, 20, 290, 380, 90, 360, 280}, Row{1, 0, 0, 500, 600, 0, 500, 600}}) {
        SCOPED_TRACE(row.page);
        int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1, rotation = -1, width = -1, height = -1;
        ASSERT_EQ(TDocJoin_DocPageCroppedBox(view.h, row.page, &x0, &y0, &x1, &y1), 0);
        EXPECT_EQ(x0, row.x0);
        EXPECT_EQ(y0, row.y0);
        EXPECT_EQ(x1, row.x1);
        EXPECT_EQ(y1, row.y1);
        ASSERT_EQ(TDocJoin_PageOriginalRotation(view.h, row.page, &rotation), 0);
        EXPECT_EQ(rotation, row.rotation);
        ASSERT_EQ(TDocJoin_DocPageSize(view.h, row.page, &width, &height), 0);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST(DocJoinView, InOneColumnThePageScrolledToIsCurrent) {
    // The column of every page scrolls without turning pages: where the
    // user scrolled to is the page the count shows and the next page
    // follows, not the page the column was entered at.
    enum How { kVScroll, kPosition, kNavigate };
    for (How how : {kVScroll, kPosition, kNavigate}) {
        SCOPED_TRACE(how);
        FakeDocument view("basic.pdf");
        TDocJoin* h = view.h;
        TDocJoin_SetLayoutMode(h, 3);
        TDocJoin_SetScale(h, 100);
        // Page 1 lies at 792..1584; the view at 1000 shows it alone.
        if (how == kVScroll) {
            TDocJoin_VScroll(h, 1000);
        } else if (how == kPosition) {
            TDocJoin_SetPosition(h, 0, 1000);
        } else {
            // Navigation is the one of the three that needs a pump before the page is checked.
            TDocJoin_NavigateDown(h, 1000);
            view.Pump();
        }
        EXPECT_EQ(TDocJoin_CurrentPage(h), 1);
        EXPECT_EQ(TDocJoin_GetMostVisiblePage(h), 1);
        // The geometry notice the viewer's page count is drawn from.
        TDocJoinWord shown = -1;
        // The last record with second word 3 wins, as the layout and scale changes before the
        // scroll send their own. Its third word is the page.
        for (const auto& r : view.host.Kind(TOVA_PDF_SIDEEFFECT_VIEW)) {
            shown = r[1] == 3 ? r[2] : shown;
        }
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(TDocJoin_GotoNextPage(h), 1);
        EXPECT_EQ(TDocJoin_CurrentPage(h), 2);
        // In the column CanLastPage still answers 1 on the last page, whereas in layout mode 9 it
        // answers 0 there.
        EXPECT_EQ(TDocJoin_CanLastPage(h), 1);
        EXPECT_EQ(TDocJoin_GotoPrevPage(h), 1);
        EXPECT_EQ(TDocJoin_CurrentPage(h), 1);
    }
}

TEST(DocJoinView, InOneColumnASidewaysScrollKeepsTheCurrentPage) {
    // Both pages of the column fit the view's height and show alike: the
    // page the reader is on stays current while the view moves sideways.
    for (int32_t page : {0, 1}) {
        SCOPED_TRACE(page);
        FakeDocument view("wide.pdf");
        TDocJoin* h = view.h;
        TDocJoin_SetLayoutMode(h, 3);
        TDocJoin_SetScale(h, 100);
        ASSERT_EQ(TDocJoin_SetCurrentPage(h, page), 1);
        TDocJoin_HScroll(h, 100);
        int32_t x = -1, y = -1;
        TDocJoin_GetOffscreenOrigin(h, &x, &y);
        // If the view had not moved sideways, the current page would be kept trivially, so the
        // scroll must have taken effect before the page is checked.
        ASSERT_EQ(x, 100);
        EXPECT_EQ(TDocJoin_CurrentPage(h), page);
    }
}

TEST(DocJoinView, EveryLinkOfALongColumnCanBeFollowed) {
    // The column lays out all thirty pages and their three hundred links.
    FakeDocument view("many-links.pdf");
    TDocJoin* h = view.h;
    TDocJoin_SetLayoutMode(h, 3);
    TDocJoin_SetScale(h, 100);
    // The first and last pages are the ends of the link list. With ten links to a page, page 29's
    // links come after 290 others, so a limit on the number of links kept would show up there.
    for (int32_t page : {0, 29}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(TDocJoin_SetCurrentPage(h, page), 1);
        int32_t x = 0, y = 0;
        view.At(page, 100, 18, &x, &y);
        EXPECT_EQ(TDocJoin_FollowLinkAt(h, x, y), 1);
        view.Pump();
        ASSERT_FALSE(view.host.fURIs.empty());
        EXPECT_EQ(view.host.fURIs.back(), "http://example.com/" + std::to_string(page) + "/0");
    }
}

TEST(DocJoinView, LinksOfAPageWhoseBytesCameLateCanBeFollowed) {
    // The page is laid out before its bytes arrive; its links come with them.
    FakeDocument view(FakeDocument::Progressive{}, "many-links.pdf");
    TDocJoin* h = view.h;
    TDocJoin_SetScale(h, 100);
    ASSERT_EQ(TDocJoin_SetCurrentPage(h, 29), 1);
    view.Pump();
    EXPECT_EQ(TDocJoin_LinkExistsInAperture(h), 1);
    int32_t x = 0, y = 0;
    view.At(29, 100, 18, &x, &y);
    EXPECT_EQ(TDocJoin_FollowLinkAt(h, x, y), 1);
    view.Pump();
    ASSERT_FALSE(view.host.fURIs.empty());
    EXPECT_EQ(view.host.fURIs.back(), "http://example.com/29/0");
}

TEST(DocJoinView, InOneColumnANewScaleKeepsTheCurrentPageInView) {
    // Page 10 of the column at its top; a new scale lays the column out
    // again at another length, and the view follows the page.
    FakeDocument view("many-links.pdf");
    TDocJoin* h = view.h;
    TDocJoin_SetLayoutMode(h, 3);
    TDocJoin_SetScale(h, 100);
    ASSERT_EQ(TDocJoin_SetCurrentPage(h, 10), 1);
    // Each scale starts from the view the previous one left. For pages of equal height, an offset
    // kept in pixels would show page 20 at 50 %, and going from there to 200 % would turn page 10
    // into a page near the start, so the view has to be placed anew from the page.
    for (int32_t scale : {50, 200}) {
        SCOPED_TRACE(scale);
        TDocJoin_SetScale(h, scale);
        EXPECT_EQ(TDocJoin_CurrentPage(h), 10);
        // Only being in view is required, not being at the top: page 10 must lie between the first
        // and the last visible page.
        EXPECT_LE(TDocJoin_GetFirstVisiblePage(h), 10);
        EXPECT_GE(TDocJoin_GetLastVisiblePage(h), 10);
    }
}

TEST(DocJoinOutline, AnEntrysChainedActionsFollowInOrder) {
    FakeDocument view("chained-outline.pdf");
    TDocJoin* h = view.h;
    EXPECT_EQ(TDocJoin_ActivateOutline(h, 0), 0);
    view.Pump();
    EXPECT_EQ(TDocJoin_CurrentPage(h), 1);
    // The page turn is the entry's own action and the three addresses follow from its chain, so
    // the list checks both that none is dropped and that their order is kept.
    EXPECT_EQ(view.host.fURIs, (std::vector<std::string>{"http://example.com/a", "http://example.com/b",
                                                         "http://example.com/c"}));
    // A chain that leads back into itself runs each of its actions once; one
    // that names the same actions over and over is cut short.
    EXPECT_EQ(TDocJoin_ActivateOutline(h, 1), 0);
    view.Pump();
    EXPECT_EQ(view.host.fURIs.back(), "http://example.com/loop");
    // Three addresses came from entry 0, so a fourth and no more means that the looping chain
    // reported its address once.
    EXPECT_EQ(view.host.fURIs.size(), 4u);
}

}  // namespace
