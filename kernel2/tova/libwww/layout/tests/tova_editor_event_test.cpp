// The element an event on a hit item is for, and where replaced objects and
// focus outlines lie, over the drawing tests' page.
#include "tova/libwww/layout/tova_editor_event.h"

#include "tova/libwww/browser/tova_page_depot_event.h"

#include "tova/libwww/layout/tests/tova_editor_draw_fixture.h"

namespace {

// A block inside the root, then a paragraph at (10, 20) of "abc" and a 10x10 image.
class EditorEventTest : public EditorDrawTest {
protected:
    // Builds two links for later lookups: each box's inline or block record names its element
    // through fElement, and the image's inline names the image item through fParaItem. The
    // elements start without a parent and without a box of their own, so a test that walks the
    // element tree must chain them first.
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        fTextInline = NewInline(fRootInline, 0x000010);
        fBlock = Block(fRoot, TRect{0, 100, 50, 50});
        fPara = Paragraph(fRoot, 10, 20, 200);
        fText_ = Text(fPara, "abc", fTextInline);
        fImage = Image(fPara, 3);
        // Wrapping comes after both the text and the image are in the paragraph, since it gives
        // them their places; the hit tests below need the fragment it makes.
        Wrap(fPara);
        for (int i = 0; i < 3; ++i)
            fElements[i] = TPageEditor_CreateElementItem(E(), tova_pix_nil, tova_pix_nil);
        Edit<TEditorInlineItem>(fTextInline, [&](TEditorInlineItem* r) { r->fElement = fElements[0]; });
        // The image item names its inline and the inline names the item back. Calls that are given
        // only the inline or the element reach the picture through fParaItem.
        Edit<TEditorInlineItem>(ImageInline(), [&](TEditorInlineItem* r) {
            r->fElement = fElements[1];
            r->fParaItem = fImage;
        });
        Edit<TEditorBlockItem>(fBlock, [&](TEditorBlockItem* r) { r->fElement = fElements[2]; });
    }
    void TearDown() override
    {
        // The elements hang outside the box tree, so they are removed here while the editor still
        // exists. A nil entry is skipped, which lets a derived fixture clear a slot whose element
        // it has already removed.
        for (tova_pix e : fElements)
            if (e)
                TTree_Remove(&E()->fTree, e);
        EditorDrawTest::TearDown();
    }
    tova_pix ImageInline() { return Read<TEditorImageItem>(fImage).fReplaced.fInline; }
    tova_pix fTextInline = tova_pix_nil, fPara = tova_pix_nil, fText_ = tova_pix_nil, fImage = tova_pix_nil;
    tova_pix fBlock = tova_pix_nil;
    tova_pix fElements[3] = {};
};

TEST_F(EditorEventTest, AHitItemsEventGoesToTheElementOfItsBox)
{
    // The paragraph starts at (10, 20), so (12, 25) is 2 pixels across and 5 down, inside the
    // first 8-pixel character.
    const tova_pix fragment = TPageEditor_HitTest(E(), 12, 25, nullptr);
    ASSERT_EQ(TPageEditor_ItemTypeID(E(), fragment), TOVA_EDITOR_TYPEID_TEXTFRAGMENT);
    struct Case {
        tova_pix fHit;
        tova_pix fElement;
    };
    // Three ways to an element: a fragment goes through the inline of its text, an image through
    // its own inline, and a block through its own record.
    const std::vector<Case> cases = {{fragment, fElements[0]}, {fImage, fElements[1]}, {fBlock, fElements[2]}};
    for (const Case& c : cases)
        for (tova_bool areas : {0, 1})
            EXPECT_EQ(TPageEditor_HitTargetElement(E(), c.fHit, 1, 1, areas), c.fElement) << c.fHit;
    // Declared only now, so that it covers just the paragraph call. A paragraph is not a valid hit
    // for this lookup: it asserts and gives nil.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TPageEditor_HitTargetElement(E(), fPara, 1, 1, 0), tova_pix_nil);
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

// A press on an image of a client-side map inside a link: an area with a
// target of its own takes the activation; one without it looks up from the
// image element (newer handsets, finding the link) or from the area element
// (older handsets, finding the map's focusable ancestors only).
TEST_F(EditorEventTest, AnAreaPressActivatesByItsOwnTargetOrItsAncestors)
{
    TTree* tree = &E()->fTree;
    TPageDepot* depot = E()->fPageDepot;
    ASSERT_NE(depot, nullptr);
    // Chains the new element after the current last child, so siblings keep the order in which
    // they are made. With no child yet the predecessor is nil, which puts it first.
    const auto element = [&](tova_pix parent) {
        const tova_pix e = TPageEditor_CreateElementItem(E(), tova_pix_nil, tova_pix_nil);
        TTree_ChainChildAfter(tree, parent, TTree_LastChild(tree, parent), e);
        return e;
    };
    // Ties both ways: the depot's target is made for the element, and the element's record gets
    // the target's number in fEventTarget.
    const auto target = [&](tova_pix e, uint32_t flags) {
        const tova_pix t = TPageDepot_NewEventTarget(depot, e, 0, flags);
        Edit<TEditorElementItem>(e, [&](TEditorElementItem* r) { r->fEventTarget = int32_t(t); });
        return t;
    };
    const tova_pix body = element(tree->fRootPix);
    const tova_pix link = element(body);
    // The image element belongs to the fixture and is only lent to this tree, under the link, so
    // that a walk up from it meets the link's target.
    TTree_ChainChildAfter(tree, link, tova_pix_nil, fElements[1]);
    const tova_pix map = element(body);
    const tova_pix own = element(map), bare = element(map);
    const tova_pix link_target = target(link, TOVA_EVENTTARGET_FOCUSABLE | TOVA_EVENTTARGET_LINK);
    // Made without the helper, so the fEventTarget of this element is not written here; the first
    // case still expects the target to be found from the area.
    const tova_pix area_target = TPageDepot_NewEventTarget(depot, own, 0, TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE);
    // The image gets a target too, but not a focusable one. The walk up must pass it by and go on
    // to the link, as the third case shows.
    target(fElements[1], TOVA_EVENTTARGET_HAS_MAP);
    ASSERT_TRUE(link_target && area_target);
    // resolved is the element the press came down to and box is the item that was hit. For the
    // bare area, newer starts at the image element and climbs to the link; older starts at the
    // area and climbs through map and body, which have no targets yet, so it ends with nil.
    struct Case {
        const char* name;
        tova_pix resolved, box;
        tova_pix newer, older;
    } cases[] = {
        {"area with its own target", own, fImage, area_target, area_target},
        {"area without one", bare, fImage, link_target, tova_pix_nil},
        {"image without a map", fElements[1], fImage, link_target, link_target},
        {"no box", bare, tova_pix_nil, tova_pix_nil, tova_pix_nil},
        {"box with no element", tova_pix_nil, fImage, tova_pix_nil, tova_pix_nil},
    };
    for (const bool older : {false, true}) {
        // The rule bit alone switches between the two lookups; the tree and the targets stay the
        // same for both passes.
        E()->fRules = older ? TOVA_EDITOR_RULE_AREA_ACTIVATION : 0u;
        for (const Case& c : cases)
            EXPECT_EQ(TPageEditor_FindActivationTarget(E(), c.resolved, c.box, 1, 1), older ? c.older : c.newer)
                << c.name << (older ? " older" : " newer");
    }
    // A focusable map above the area is found from the area on older handsets.
    const tova_pix map_target = target(map, TOVA_EVENTTARGET_FOCUSABLE);
    // fRules still holds the older rule from the last pass of the loop, so the walk starts at the
    // bare area and meets the map one step up.
    EXPECT_EQ(TPageEditor_FindActivationTarget(E(), bare, fImage, 1, 1), map_target);
    // Targets that cannot take an activation are passed by.
    TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, map_target);
    t.fEventTargetFlag |= TOVA_EVENTTARGET_NO_EVENTS;
    TPageDepot_WriteEventTarget(depot, map_target, &t);
    EXPECT_EQ(TPageEditor_FindActivationTarget(E(), bare, fImage, 1, 1), tova_pix_nil);
    E()->fRules = 0;
    // The image element must leave the link before the body is removed with everything under it;
    // otherwise TearDown would remove the same element a second time.
    TTree_Unchain(tree, fElements[1]);
    TTree_Remove(tree, body);
}

TEST_F(EditorEventTest, AnImagesFocusRectangleLosesItsBordersAndTheOutline)
{
    tova_pix ref = Read<TEditorInlineItem>(ImageInline()).fStyle;
    // The style reference is passed by address and may come back changed, so it is stored into the
    // inline again afterwards.
    EditStyle<TEditorInlineStyle>(&ref, TOVA_EDITOR_STYLEEX_INLINE, [](TEditorInlineStyle* s) {
        s->fBorderWidth[0] = 1;  // top, right, bottom, left
        s->fBorderWidth[1] = 2;
        s->fBorderWidth[2] = 3;
        s->fBorderWidth[3] = 4;
    });
    Edit<TEditorInlineItem>(ImageInline(), [&](TEditorInlineItem* r) { r->fStyle = ref; });
    struct Case {
        TRect fRect;
        int32_t fWidth;
        TRect fFocus, fOutline;
    };
    // The borders take 4 from the left, 1 from the top, 6 from the width and 4 from the height:
    // 40x30 becomes (4, 1, 34, 26). The focus rectangle is then drawn in by the outline width on
    // each side, and the outline is that rectangle grown by the same width. For 10x8 the inside is
    // (4, 1, 4, 4), so a width of 5 is cut to 2 for the inset, giving (6, 3, 0, 0), but the
    // outline still grows by 5 to (1, -2, 10, 10). A negative width gives no inset and shrinks the
    // outline.
    const std::vector<Case> cases = {
        {{0, 0, 40, 30}, 0, {4, 1, 34, 26}, {4, 1, 34, 26}},
        {{0, 0, 40, 30}, 2, {6, 3, 30, 22}, {4, 1, 34, 26}},
        {{0, 0, 10, 8}, 5, {6, 3, 0, 0}, {1, -2, 10, 10}},  // at most half the picture
        {{0, 0, 40, 30}, -3, {4, 1, 34, 26}, {7, 4, 28, 20}},
    };
    for (const Case& c : cases) {
        // The rectangle is both input and output, so each case works on a copy.
        TRect rect = c.fRect, outline{};
        TPageEditor_ImageFocusRect(E(), fImage, c.fWidth, &rect, &outline);
        EXPECT_TRUE(TRect_IsEqual(&rect, &c.fFocus)) << c.fWidth << ": " << rect.fX << "," << rect.fY << ","
                                                   << rect.fWidth << "," << rect.fHeight;
        EXPECT_TRUE(TRect_IsEqual(&outline, &c.fOutline)) << c.fWidth << ": " << outline.fX << "," << outline.fY
                                                         << "," << outline.fWidth << "," << outline.fHeight;
    }
}

TEST_F(EditorEventTest, AScrolledViewIsHeldInsideThePage)
{
    L().fDocWidth = 240;
    L().fDocHeight = 1000;  // the view is 240 by 320: the last scroll is 680
    struct Case {
        TRect fRect;
        int32_t fDx, fDy;
        tova_bool fIn;
    };
    // The scroll is clamped before the test. By 20 the view covers 20 to 340 and reaches the
    // rectangle at 330. By 5000 it stops at 680, which shows 990 but leaves 600 above the view. By
    // -50 it stays at 0. The page is as wide as the view, so a sideways scroll of 100 becomes 0
    // and x 250 stays outside.
    const std::vector<Case> cases = {
        {{0, 300, 10, 10}, 0, 0, 1},   {{0, 330, 10, 10}, 0, 0, 0},    {{0, 330, 10, 10}, 0, 20, 1},
        {{0, 990, 10, 10}, 0, 5000, 1}, {{0, 600, 10, 10}, 0, 5000, 0}, {{0, 0, 10, 10}, 0, -50, 1},
        {{250, 0, 10, 10}, 100, 0, 0},  // no room to scroll sideways
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPageEditor_IsRectInScrolledView(E(), &c.fRect, c.fDx, c.fDy), c.fIn)
            << c.fRect.fY << " by " << c.fDy;
}

TEST_F(EditorEventTest, AReplacedObjectsBoundsWaitForItsPlace)
{
    TRect rect{};
    ASSERT_EQ(TPageEditor_ObjectBounds(E(), fImage, &rect), 1);
    // fRect is relative to the paragraph, so the page place is the paragraph's (10, 20) plus these
    // words.
    const auto words = Read<TEditorImageItem>(fImage).fReplaced;
    EXPECT_EQ(rect.fX, 10 + words.fRect[0]) << "at the paragraph's page place";
    EXPECT_EQ(rect.fY, 20 + words.fRect[1]);
    EXPECT_EQ(rect.fWidth, 10);
    // The image is 10 wide, so a rectangle starting 20 to the right of its left edge cannot touch
    // it.
    const TRect over{rect.fX, rect.fY, 1, 1}, beside{rect.fX + 20, rect.fY, 5, 5};
    EXPECT_TRUE(TPageEditor_IsObjectInRect(E(), ImageInline(), &over));
    EXPECT_FALSE(TPageEditor_IsObjectInRect(E(), ImageInline(), &beside));
    EditInlineBox(ImageInline(), [](TEditorInlineBoxStyle* s) { s->fVisibility = TOVA_STYLE_ENUM_HIDDEN; });
    EXPECT_FALSE(TPageEditor_IsObjectInRect(E(), ImageInline(), &over)) << "a hidden image is not seen";
    // INT_MIN as the vertical place marks an object that has not been laid out. The call reports 0
    // and also empties the rectangle, which still held the earlier bounds.
    Edit<TEditorImageItem>(fImage, [](TEditorImageItem* r) { r->fReplaced.fRect[1] = INT_MIN; });
    EXPECT_EQ(TPageEditor_ObjectBounds(E(), fImage, &rect), 0);
    EXPECT_TRUE(TRect_IsEmpty(&rect));
    TovaExpectAsserts asserts;
    // A paragraph is not a replaced object: the answer is again 0, but here with exactly one
    // assert.
    EXPECT_EQ(TPageEditor_ObjectBounds(E(), fPara, &rect), 0);
    EXPECT_EQ(asserts.Count(), 1u);
}

// An element over the text node of "abc" and an element over the image.
class EditorBoundsTest : public EditorEventTest {
protected:
    // Adds the links from element to box that the base fixture leaves out. The top element has no
    // box and holds the text node first and the image element second; that order decides which box
    // is collected first.
    void SetUp() override
    {
        EditorEventTest::SetUp();
        TTree* tree = &E()->fTree;
        fTop = TPageEditor_CreateElementItem(E(), tova_pix_nil, tova_pix_nil);
        fNode = TPageEditor_CreateTextNodeItem(E());
        Edit<TEditorTextNodeItem>(fNode, [&](TEditorTextNodeItem* r) { r->fBox = fText_; });
        TTree_ChainChildAfter(tree, fTop, tova_pix_nil, fNode);
        TTree_ChainChildAfter(tree, fTop, fNode, fElements[1]);
        Edit<TEditorElementItem>(fElements[1], [&](TEditorElementItem* r) { r->fBox = ImageInline(); });
    }
    void TearDown() override
    {
        // Removing the top element takes the image element with it, so its slot is cleared to keep
        // the base TearDown from removing it again.
        TTree_Remove(&E()->fTree, fTop);
        fElements[1] = tova_pix_nil;
        EditorEventTest::TearDown();
    }
    tova_pix fTop = tova_pix_nil, fNode = tova_pix_nil;
};

TEST_F(EditorBoundsTest, AnElementsBoundsUniteTheBoxesOfItsSubtree)
{
    EXPECT_EQ(TPageEditor_BoundsItem(E(), fNode), fText_);
    // The element's box is the inline, but the item to measure is the image, reached through the
    // inline's fParaItem.
    EXPECT_EQ(TPageEditor_BoundsItem(E(), fElements[1]), fImage);
    EXPECT_EQ(TPageEditor_BoundsItem(E(), fTop), tova_pix_nil) << "no box";
    TRect text{}, image{}, both{};
    int32_t first_x = 0, min_top = 0;
    // Starts at 1 so that the 0 checked below must have been written by the call.
    tova_bool fixed = 1;
    ASSERT_EQ(TPageEditor_ElementBounds(E(), fNode, &text, &first_x, &min_top, &fixed, 1), 1);
    EXPECT_EQ(text.fX, 10) << "the paragraph's page place";
    EXPECT_EQ(text.fY, 20);
    EXPECT_EQ(text.fWidth, 24) << "three 8-pixel characters";
    EXPECT_EQ(first_x, 10);
    EXPECT_FALSE(fixed);
    ASSERT_EQ(TPageEditor_ElementBounds(E(), fElements[1], &image, nullptr, nullptr, nullptr, 1), 1);
    EXPECT_EQ(image.fWidth, 10);
    // The last argument says whether the element's own box counts. Finding no boxes is still a
    // success with an empty rectangle, unlike a box without a place, which returns 0.
    EXPECT_EQ(TPageEditor_ElementBounds(E(), fElements[1], &image, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_TRUE(TRect_IsEmpty(&image)) << "without itself an element with no children has no boxes";
    ASSERT_EQ(TPageEditor_ElementBounds(E(), fTop, &both, &first_x, nullptr, nullptr, 0), 1);
    TRect expected;
    // The image bounds are taken again because the call without the element itself has emptied
    // them.
    TPageEditor_ElementBounds(E(), fElements[1], &image, nullptr, nullptr, nullptr, 1);
    TRect_UnionRect(&text, &image, &expected);
    EXPECT_TRUE(TRect_IsEqual(&both, &expected));
    EXPECT_EQ(first_x, 10) << "the first box collected";
}

TEST_F(EditorBoundsTest, ABoxNotLaidOutGivesNoBounds)
{
    // One box without a place spoils the whole answer, although the text beside it is laid out; a
    // partial union is not given.
    Edit<TEditorImageItem>(fImage, [](TEditorImageItem* r) { r->fReplaced.fRect[1] = INT_MIN; });
    TRect rect{1, 1, 1, 1};
    EXPECT_EQ(TPageEditor_ElementBounds(E(), fTop, &rect, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(TRect_IsEmpty(&rect));
    TEditorBoundsCollector collector;
    TPageEditor_ResetBounds(&collector, TOVA_EDITOR_BOUNDS_PLAIN);
    // The collecting call tells this case by -2, where a completed collection gives 0; the outer
    // call turns it into 0 and an empty rectangle.
    EXPECT_EQ(TPageEditor_CollectElementBounds(E(), fTop, 0, &collector), -2);
    // The fragment is looked up by its place, so this has to happen before its fY is overwritten.
    const tova_pix fragment = TPageEditor_HitTest(E(), 12, 25, nullptr);
    ASSERT_EQ(TTree_Parent(&E()->fTree, fragment), fText_);
    Edit<TEditorFragmentItem>(fragment, [](TEditorFragmentItem* r) { r->fY = INT_MIN; });
    EXPECT_EQ(TPageEditor_ElementBounds(E(), fNode, &rect, nullptr, nullptr, nullptr, 1), 0);
}

TEST_F(EditorBoundsTest, ABlockThatClipsItsOverflowHidesItsDescendants)
{
    // The block element holds the text node of "abc" and then the top element.
    const tova_pix block_element = fElements[2];
    Edit<TEditorElementItem>(block_element, [&](TEditorElementItem* r) { r->fBox = fBlock; });
    Edit<TEditorBlockItem>(fBlock, [](TEditorBlockItem* r) { r->fBlockFlag |= 0x08; });
    // The text node moves from the top element to the block's element and must be unchained before
    // it is chained again. The base TearDown then removes it together with that element.
    TTree_Unchain(&E()->fTree, fNode);
    TTree_ChainChildAfter(&E()->fTree, block_element, tova_pix_nil, fNode);
    const TRect block_rect{0, 100, 50, 50};
    // The block covers 100 to 150 down the page and the text starts at 20, above it. While
    // overflow is visible the union runs from 20 to 150; once it is hidden only the block's own
    // rectangle is left.
    for (const int32_t overflow : {int32_t(TOVA_STYLE_ENUM_VISIBLE), int32_t(TOVA_STYLE_ENUM_HIDDEN)}) {
        EditBlockEx(fBlock, [&](TEditorBlockExStyle* st) { st->fOverflow = overflow; });
        TRect rect{};
        ASSERT_EQ(TPageEditor_ElementBounds(E(), block_element, &rect, nullptr, nullptr, nullptr, 1), 1);
        if (overflow == TOVA_STYLE_ENUM_HIDDEN) {
            EXPECT_TRUE(TRect_IsEqual(&rect, &block_rect)) << "the text is clipped";
        } else {
            EXPECT_EQ(rect.fY, 20) << "the text counts";
            EXPECT_EQ(rect.fY + rect.fHeight, 150);
        }
    }
}

TEST_F(EditorBoundsTest, BoxesWithoutAreaAreLeftOut)
{
    const tova_pix fragment = TPageEditor_HitTest(E(), 12, 25, nullptr);
    struct Case {
        int32_t fWidth;
        int32_t fCollected;  // the bounds' width
    };
    // A width of 1 is still collected; a width of 0 drops the box, yet the call succeeds with
    // empty bounds.
    for (const Case& c : std::vector<Case>{{1, 1}, {0, 0}}) {
        Edit<TEditorFragmentItem>(fragment, [&](TEditorFragmentItem* r) { r->fWidth = c.fWidth; });
        TRect rect{};
        ASSERT_EQ(TPageEditor_ElementBounds(E(), fNode, &rect, nullptr, nullptr, nullptr, 1), 1);
        EXPECT_EQ(rect.fWidth, c.fCollected) << c.fWidth;
    }
    Edit<TEditorElementItem>(fElements[2], [&](TEditorElementItem* r) { r->fBox = fBlock; });
    // The block keeps its height of 50, so a zero width alone is enough to leave it out.
    Edit<TEditorBlockItem>(fBlock, [](TEditorBlockItem* r) {
        r->fBlockFlag |= 0x08;
        r->fWidth = 0;
    });
    TRect rect{};
    ASSERT_EQ(TPageEditor_ElementBounds(E(), fElements[2], &rect, nullptr, nullptr, nullptr, 1), 1);
    EXPECT_TRUE(TRect_IsEmpty(&rect)) << "a block of no width";
    // The rectangle covers the whole page, so the refusal can only come from the kind of the
    // inline and not from its place.
    const TRect everywhere{-1000, -1000, 5000, 5000};
    EXPECT_FALSE(TPageEditor_IsObjectInRect(E(), fTextInline, &everywhere)) << "a text inline replaces nothing";
}

TEST_F(EditorBoundsTest, OutlinedBoundsGrowImagesAndMarkWhatWasMet)
{
    TEditorBoundsCollector plain, outlined;
    TPageEditor_ResetBounds(&plain, TOVA_EDITOR_BOUNDS_PLAIN);
    TPageEditor_ResetBounds(&outlined, TOVA_EDITOR_BOUNDS_OUTLINED);
    ASSERT_EQ(TPageEditor_CollectItemBounds(E(), fImage, &plain), 0);
    ASSERT_EQ(TPageEditor_CollectItemBounds(E(), fImage, &outlined), 0);
    // Collecting an image adds its own mark to the mode the collector was reset with, so a caller
    // can see afterwards what was met.
    EXPECT_EQ(plain.fFlag, TOVA_EDITOR_BOUNDS_PLAIN | TOVA_EDITOR_BOUNDS_IMAGE);
    EXPECT_TRUE(TRect_IsEqual(&plain.fRect, &outlined.fRect)) << "no depot: no outline width";
    Edit<TEditorImageItem>(fImage, [](TEditorImageItem* r) { r->fReplaced.fContentWidth = 0; });
    // A collector keeps adding to its rectangle, so without this reset the earlier image bounds
    // would still be there.
    TPageEditor_ResetBounds(&plain, TOVA_EDITOR_BOUNDS_PLAIN);
    ASSERT_EQ(TPageEditor_CollectItemBounds(E(), fImage, &plain), 0);
    EXPECT_TRUE(TRect_IsEmpty(&plain.fRect)) << "an image with no content has no box";
}

TEST_F(EditorEventTest, ResetBoundsStartsFromNothing)
{
    // Every field starts with a wrong value, so that one which the reset forgets would show.
    TEditorBoundsCollector collector{0x7F, 1, 2, {1, 2, 3, 4}};
    TPageEditor_ResetBounds(&collector, TOVA_EDITOR_BOUNDS_OUTLINED);
    EXPECT_EQ(collector.fFlag, TOVA_EDITOR_BOUNDS_OUTLINED);
    // INT_MIN stands for no first box yet, and INT_MAX lets the first top that is compared become
    // the smallest.
    EXPECT_EQ(collector.fFirstX, INT_MIN);
    EXPECT_EQ(collector.fMinTop, INT_MAX);
    EXPECT_TRUE(TRect_IsEmpty(&collector.fRect));
    TovaExpectAsserts asserts;
    // A collector needs a mode: resetting it with no flag at all trips the assert.
    TPageEditor_ResetBounds(&collector, 0);
    EXPECT_TRUE(asserts.Saw("self->fFlag != TOVA_FLAG_NONE"));
}

}  // namespace
