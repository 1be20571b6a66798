// The size steps of replaced items on a laid-out page: an image's sizes go
// through the host's scale and adjust hooks (the pane's image magnification
// and the page's largest image size by default), and fit-to-width shrinks a
// picture to the room that the floats leave at its line.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/editor_walk_support.h"
#include "tova/libwww/browser/tests/laid_out_support.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

class BrowserReplacedStepsTest : public BrowserWithDrawnPageTest {
protected:
    void TearDown() override
    {
        if (Editor()) {
            auto* klass = const_cast<TPageEditorClass*>(Editor()->fClass);
            klass->fScaleImageSize = klass->fAdjustImageSize = nullptr;
        }
        BrowserWithDrawnPageTest::TearDown();
    }
    // The IMAGE items of the page's image elements in tree order.
    std::vector<tova_pix> Images()
    {
        std::vector<tova_pix> found;
        TPageEditor* e = Editor();
        for (tova_pix p = TTree_Root(&e->fTree); p; p = NextItemInTree(e, p)) {
            if (TPageEditor_ItemTypeID(e, p) != TOVA_EDITOR_TYPEID_ELEMENT ||
                TPageEditor_ElementBindType(e, p) != TOVA_EDITOR_BIND_IMAGE)
                continue;
            const tova_pix item = TPageEditor_Read(e, TPageEditor_ElementBoxPix(e, p), &TEditorInline::fContent);
            if (TPageEditor_ItemTypeID(e, item) == TOVA_EDITOR_TYPEID_IMAGE) found.push_back(item);
        }
        return found;
    }
    TEditorInlineStyle StyleOf(tova_pix image)
    {
        const tova_pix inline_item = TPageEditor_Read(Editor(), image, &TEditorReplaced::fInline);
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(Editor(), TPageEditor_Read(Editor(), inline_item, &TEditorInline::fInlineStyle), &s,
                                TOVA_EDITOR_STYLEEX_INLINE);
        return s;
    }
};

TEST_F(BrowserReplacedStepsTest, AnImagesSizesTakeThePanesImageMagnification)
{
    ASSERT_TRUE(Load("<img width=10 height=4><img width=1 height=1><img width=10 height=4 style='max-width:50%'>"));
    const std::vector<tova_pix> images = Images();
    ASSERT_EQ(images.size(), 3u);
    TPageDepot* depot = Editor()->fPageDepot;
    const int32_t kept = depot->fImageSettings.fMagnification;
    depot->fImageSettings.fMagnification = 384;
    struct Row {
        int32_t fWidth, fHeight;
    } rows[] = {{15, 6}, {2, 2}, {15, 6}};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[i], 240));
        EXPECT_EQ(StyleOf(images[i]).fAtomicWidth, rows[i].fWidth);
        EXPECT_EQ(StyleOf(images[i]).fAtomicHeight, rows[i].fHeight);
    }
    TPageEditorReplacedSize size{};
    size.fWidth = {1, TOVA_STYLE_UNIT_PX};
    size.fMaxWidth = {INT_MAX, TOVA_STYLE_UNIT_PX};
    size.fMinWidth = {50000, TOVA_STYLE_UNIT_PERCENT};
    size.fIntrinsicWidth = 3;
    TPageEditor_MagnifyReplacedSize(Editor(), &size);
    EXPECT_EQ(size.fWidth.fValue, 2) << "a side is never magnified to nothing";
    EXPECT_EQ(size.fMaxWidth.fValue, INT_MAX);
    EXPECT_EQ(size.fMinWidth.fValue, 50000) << "a percentage waits for its base";
    EXPECT_EQ(size.fIntrinsicWidth, 5);
    // Shrunk below a pixel, a side keeps one.
    depot->fImageSettings.fMagnification = 100;
    size.fWidth = {1, TOVA_STYLE_UNIT_PX};
    size.fIntrinsicWidth = size.fIntrinsicHeight = 1;
    TPageEditor_MagnifyReplacedSize(Editor(), &size);
    EXPECT_EQ(size.fWidth.fValue, 1);
    EXPECT_EQ(size.fIntrinsicWidth, 1);
    EXPECT_EQ(size.fIntrinsicHeight, 1);
    depot->fImageSettings.fMagnification = kept;
}

TEST_F(BrowserReplacedStepsTest, TheHostsHooksScaleAndAdjustAnImagesSize)
{
    ASSERT_TRUE(Load("<img width=40 height=30>"));
    const std::vector<tova_pix> images = Images();
    ASSERT_EQ(images.size(), 1u);
    auto* klass = const_cast<TPageEditorClass*>(Editor()->fClass);
    klass->fScaleImageSize = [](TPageEditor*, TPageEditorReplacedSize* s) { s->fWidth.fValue *= 10; };
    // The resolved size held at 200 px wide, the height in proportion.
    klass->fAdjustImageSize = [](TPageEditor*, TPageEditorReplacedSize* s) { TPageEditor_LimitImageSize(s, 200, 0); };
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[0], -1));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, 200);
    EXPECT_EQ(StyleOf(images[0]).fAtomicHeight, 15);
    // The measure goes through them too.
    ASSERT_TRUE(TPageEditor_MeasureImageSize(Editor(), images[0]));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, 200);
    klass->fScaleImageSize = klass->fAdjustImageSize = nullptr;
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[0], -1));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, 40);
    EXPECT_EQ(StyleOf(images[0]).fAtomicHeight, 30);
}

// A paint of a small part of a line of pictures draws there what a draw of
// the whole view draws there: a picture it misses still has its outline
// drawn where the ring reaches into the part.
TEST_F(BrowserReplacedStepsTest, APaintOfPartOfALineDrawsThereWhatTheWholeViewDraws)
{
    ASSERT_TRUE(Load("<p><img width=20 height=10 style='background:#0000ff; border:1px solid #ff0000'> "
                     "<img width=20 height=10 style='background:#0000ff; outline:3px solid #00ff00'> "
                     "<img width=20 height=10 style='background:#0000ff'></p>"));
    DrawView();
    const std::vector<DrawnItem> whole = Drawn();
    TRect ring{0, -1, 0, 0};
    std::vector<TRect> pictures;
    for (const DrawnItem& d : whole) {
        if (d.fWhat == "border" && d.fColor == 0x00FF00) ring = d.fRect;
        if (d.fWhat == "fill" && d.fColor == 0x0000FF) pictures.push_back(d.fRect);
    }
    ASSERT_GE(ring.fY, 0);
    ASSERT_EQ(pictures.size(), 3u);
    auto within = [](const std::vector<DrawnItem>& drawn, const TRect& part) {
        std::vector<std::string> lines;
        for (const DrawnItem& d : drawn) {
            if (!TRect_IntersectRect(&d.fRect, &part, nullptr)) continue;
            char line[120];
            std::snprintf(line, sizeof line, "%s %d,%d %dx%d %06X", d.fWhat.c_str(), d.fRect.fX, d.fRect.fY,
                          d.fRect.fWidth, d.fRect.fHeight, unsigned(d.fColor));
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const struct {
        const char* fName;
        TRect fPart;
    } rows[] = {
        {"within the first picture", {pictures[0].fX + 5, pictures[0].fY + 5, 1, 1}},
        {"on the first picture's border alone", {pictures[0].fX, pictures[0].fY + 5, 1, 1}},
        {"the ring left of the second", {ring.fX, pictures[1].fY + 5, 1, 1}},
        {"the ring right of the second", {ring.fX + ring.fWidth - 1, pictures[1].fY + 5, 1, 1}},
        {"the ring and the third picture", {ring.fX + ring.fWidth - 1, pictures[2].fY + 5,
                                            pictures[2].fX + 2 - (ring.fX + ring.fWidth - 1), 1}},
        {"the whole line", {0, ring.fY, 240, ring.fHeight}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::vector<std::string> expected = within(whole, row.fPart);
        EXPECT_FALSE(expected.empty());
        Drawn().clear();
        ASSERT_NE(TPageEditor_Draw(Editor(), &row.fPart), 0);
        EXPECT_EQ(within(Drawn(), row.fPart), expected);
    }
}

TEST_F(BrowserReplacedStepsTest, FittedToTheScreenAPictureBesideAFloatTakesTheRoomItLeaves)
{
    ASSERT_TRUE(Load("<div style='width:200px'><div style='float:left; width:50px; height:100px'>f</div>"
                     "a<img width=100 height=30></div>"));
    const std::vector<tova_pix> images = Images();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(TPageEditor_ParagraphRoomAt(Editor(), tova_pix_nil, images[0]), 150);
    // Under float clearing the float takes no room from the line.
    uint32_t& options = Editor()->fPane->fOptionWords[1];
    options |= TOVA_EDITOR_WRAP_FLOATCLEARING;
    EXPECT_EQ(TPageEditor_ParagraphRoomAt(Editor(), tova_pix_nil, images[0]), 200);
    options &= ~uint32_t(TOVA_EDITOR_WRAP_FLOATCLEARING);
    // Asked to be three times as wide where it stands, it shrinks to that room, not to its paragraph's width.
    auto* klass = const_cast<TPageEditorClass*>(Editor()->fClass);
    klass->fScaleImageSize = [](TPageEditor*, TPageEditorReplacedSize* s) { s->fWidth.fValue *= 3; };
    Editor()->fPane->fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[0], 200));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, 150);
    Editor()->fPane->fOptionWords[0] &= ~TOVA_PANE_FIT_TO_WIDTH;
}

TEST_F(BrowserReplacedStepsTest, TheFirstPictureTooWideForTheScreenSetsTheRatio)
{
    ASSERT_TRUE(Load("<p><img width=300 height=60><img width=500 height=100></p>"));
    const std::vector<tova_pix> images = Images();
    ASSERT_EQ(images.size(), 2u);
    const int32_t room = TPageEditor_ParagraphRoomAt(Editor(), tova_pix_nil, images[0]);
    ASSERT_GT(room, 0);
    ASSERT_LT(room, 300);
    auto& fit = Editor()->fImageFit;
    fit.fOn = tova_true;
    fit.fFlag = 0x1;
    fit.fThreshold = 250;
    fit.fRatio[0] = fit.fRatio[1] = -1;
    Editor()->fPane->fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[0], room));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, room);
    EXPECT_EQ(StyleOf(images[0]).fAtomicHeight, WWWUtil_MulDiv(60, room, 300)) << "kept in the ratio it was shrunk by";
    EXPECT_EQ(fit.fRatio[0], room);
    EXPECT_EQ(fit.fRatio[1], 300);
    EXPECT_EQ(fit.fFlag & 0x1, 0u) << "no longer waiting";
    const tova_pix base = TPageEditor_AncestorOfType(Editor(), images[0], TOVA_EDITOR_TYPEID_FLOATBASE);
    EXPECT_TRUE(TPageEditor_Read(Editor(), base, &TEditorFloatBase::fFlag) & 0x400);
    // The next one, whose picture tells no ratio of its own, keeps the
    // proportion of the sides the page gives, not the first one's ratio.
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[1], room));
    EXPECT_EQ(StyleOf(images[1]).fAtomicWidth, room);
    EXPECT_EQ(StyleOf(images[1]).fAtomicHeight, WWWUtil_MulDiv(100, room, 500));
    EXPECT_EQ(fit.fRatio[1], 300);
    Editor()->fPane->fOptionWords[0] &= ~TOVA_PANE_FIT_TO_WIDTH;
    fit.fOn = tova_false;
    fit.fFlag = 0;
}

// The image's word tells the sides its style gives: a placeholder is drawn
// only in a box whose given sides have room for one, and a picture given
// both sides keeps their proportion before its own size is known.
TEST_F(BrowserReplacedStepsTest, TheSidesAnImagesStyleGivesAreInItsWord)
{
    ASSERT_TRUE(Load("<p><img width=400 height=100><img width=40><img height=30><img>"
                     "<img style='width:40px; height:30px'></p>"));
    const std::vector<tova_pix> images = Images();
    ASSERT_EQ(images.size(), 5u);
    const uint32_t given[] = {0x7, 0x2, 0x4, 0x0, 0x7};
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uint32_t(TPageEditor_Read(Editor(), images[i], &TEditorImage::fWord)) & 0x7u, given[i]);
    }
    // Restyled without its sides, the word forgets them and keeps the placeholder's flags.
    TPageEditor_EditAs<TEditorImage>(Editor(), images[3], [](TEditorImage* i) { i->fWord |= 0x7 | 0x10; });
    const tova_pix inline_item = TPageEditor_Read(Editor(), images[3], &TEditorReplaced::fInline);
    ASSERT_TRUE(TPageEditor_ApplyImageStyle(Editor(), TPageEditor_Read(Editor(), inline_item, &TEditorInline::fElement)));
    EXPECT_EQ(uint32_t(TPageEditor_Read(Editor(), images[3], &TEditorImage::fWord)) & 0x17u, 0x10u);
    // No picture has come: fitted to a narrower screen, the given sides shrink together.
    const int32_t room = TPageEditor_ParagraphRoomAt(Editor(), tova_pix_nil, images[0]);
    ASSERT_GT(room, 0);
    ASSERT_LT(room, 400);
    Editor()->fPane->fOptionWords[0] |= TOVA_PANE_FIT_TO_WIDTH;
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[0], room));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, room);
    EXPECT_EQ(StyleOf(images[0]).fAtomicHeight, WWWUtil_MulDiv(100, room, 400));
    Editor()->fPane->fOptionWords[0] &= ~TOVA_PANE_FIT_TO_WIDTH;
    ASSERT_TRUE(TPageEditor_ApplyImageSize(Editor(), images[0], room));
    EXPECT_EQ(StyleOf(images[0]).fAtomicWidth, 400);
    EXPECT_EQ(StyleOf(images[0]).fAtomicHeight, 100);
}

// A picture in an underlined link sets no text: it keeps no descent and no
// spacing of the font, draws no lines of its own, and carries the link's.
TEST_F(BrowserReplacedStepsTest, AnObjectsStyleKeepsNoTextMetricsAndCarriesTheLinesAroundIt)
{
    ASSERT_TRUE(Load("<p style='letter-spacing:3px'><a href='x' style='text-decoration:underline'>"
                     "<img width=20 height=10 style='text-decoration:overline line-through'></a></p>"));
    const std::vector<tova_pix> images = Images();
    ASSERT_EQ(images.size(), 1u);
    TPageEditor* e = Editor();
    const tova_pix inline_item = TPageEditor_Read(e, images[0], &TEditorReplaced::fInline);
    ASSERT_TRUE(TPageEditor_ApplyImageStyle(e, TPageEditor_Read(e, inline_item, &TEditorInline::fElement)));
    const TEditorInlineStyle s = StyleOf(images[0]);
    EXPECT_EQ(s.fDescent, 0);
    EXPECT_EQ(s.fLetterSpacing, 0);
    const TEditorInline i = TPageEditor_CopyOf<TEditorInline>(e, inline_item);
    EXPECT_EQ(i.fTextDecor & 0x7u, uint32_t(TOVA_STYLE_TEXTDECOR_UNDERLINE));
    EXPECT_EQ(i.fUnderlineColor, uint32_t(TOVA_STYLE_COLOR_TRANSPARENT));
    TEditorInlineBoxStyle b;
    TPageEditor_CopyStyleEx(e, i.fInlineBoxStyle, &b, TOVA_EDITOR_STYLEEX_INLINEBOX);
    EXPECT_EQ(b.fOverlineColor, uint32_t(TOVA_STYLE_COLOR_TRANSPARENT));
    EXPECT_EQ(b.fLineThroughColor, uint32_t(TOVA_STYLE_COLOR_TRANSPARENT));
}

TEST_F(BrowserReplacedStepsTest, AFormControlsSizesFollowThePanesWidthAndHeightModes)
{
    ASSERT_TRUE(Load("<form><input type=text style='width:20px; height:40px'></form><img width=20 height=40>"));
    TPageEditor* e = Editor();
    tova_pix input = tova_pix_nil, image = tova_pix_nil;
    for (tova_pix p = TTree_Root(&e->fTree); p; p = NextItemInTree(e, p)) {
        if (TPageEditor_ItemTypeID(e, p) != TOVA_EDITOR_TYPEID_ELEMENT) continue;
        if (TPageEditor_ElementBindType(e, p) == TOVA_EDITOR_BIND_INPUT) input = p;
        if (TPageEditor_ElementBindType(e, p) == TOVA_EDITOR_BIND_IMAGE) image = p;
    }
    ASSERT_NE(input, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    auto read = [&](tova_pix element, int32_t type) {
        TPageEditorBoxDesc desc;
        EXPECT_TRUE(TPageEditor_ReadElementBoxDescription(e, element, &desc));
        TPageEditorReplacedSize size{};
        size.fIntrinsicWidth = 100;
        size.fIntrinsicHeight = 30;
        size.fContainingWidth = size.fContainingHeight = -1;
        TPageEditor_ReadReplacedSize(e, &desc, type, &size);
        return size;
    };
    TPageEditorReplacedSize s = read(input, TOVA_EDITOR_TYPEID_INPUT);
    EXPECT_EQ(s.fWidth.fValue, 20);
    EXPECT_EQ(s.fHeight.fValue, 40);
    // Width mode 1: the width becomes a minimum; height mode 1 drops the height.
    uint32_t& word = e->fPane->fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD];
    const uint32_t kept = word;
    word = (word & ~0xF0Fu) | (1u << TOVA_PANE_WIDTH_MODE_SHIFT) | 1u;
    s = read(input, TOVA_EDITOR_TYPEID_INPUT);
    EXPECT_EQ(s.fWidth.fValue, -1);
    EXPECT_EQ(s.fMinWidth.fValue, 20);
    EXPECT_EQ(s.fMaxWidth.fValue, INT_MAX);
    EXPECT_EQ(s.fHeight.fValue, -1);
    EXPECT_EQ(s.fMinHeight.fValue, 0);
    TPageEditor_ResolveReplacedSize(e, &s);
    EXPECT_EQ(s.fWidth.fValue, 100) << "the control's own size, above the minimum";
    EXPECT_EQ(s.fHeight.fValue, 30);
    // A picture keeps its sizes.
    s = read(image, TOVA_EDITOR_TYPEID_IMAGE);
    EXPECT_EQ(s.fWidth.fValue, 20);
    EXPECT_EQ(s.fHeight.fValue, 40);
    word = kept;
}

}  // namespace

// A picture of a block of its own shares what the floats leave of its line
// between its automatic margins, as a block would: it stands beside a float
// the band has room for, centred or at the right of that band, and one too
// wide for the band shares the room below the float.
TEST_F(BrowserReplacedStepsTest, APictureOfItsOwnBlockSharesTheBandBesideAFloat)
{
    const struct {
        const char* fMargins;
        int32_t fWidth, fX, fY;
    } rows[] = {
        {"margin-left:auto;margin-right:auto", 40, 150, 0},
        {"margin-left:auto", 40, 200, 0},
        // Wider than the band: below the float, centred in the room there.
        {"margin-left:auto;margin-right:auto", 200, 20, 50},
        {"margin-left:auto;margin-right:auto", 140, 100, 0},
        {"margin-left:auto;margin-right:auto", 300, 0, 50},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fMargins);
        ASSERT_TRUE(Load(std::string("<body style='margin:0'><div style='float:left;width:100px;height:50px'></div>"
                                     "<img style='display:block;") +
                         row.fMargins + "' width=" + std::to_string(row.fWidth) + " height=10></body>"));
        const std::vector<tova_pix> images = LaidOutElementsOf(fRoot, TOVA_HTML_TAG_IMG);
        ASSERT_EQ(images.size(), 1u);
        const tova_pix element = images[0];
        TRect r{};
        int32_t first_x = 0, top_line = 0;
        ASSERT_EQ(TPageEditor_ElementBoundsRect(Editor(), element, &r, &first_x, &top_line, tova_true), 1);
        EXPECT_EQ(r.fX, row.fX);
        EXPECT_EQ(r.fY, row.fY);
        EXPECT_EQ(r.fWidth, row.fWidth);
    }
}
