// Text positions at points of a laid-out page: points over the glyphs that
// the page's drawing puts on the screen give the character boundary beside
// them (a Shift_JIS character whole), a drag of the pointer selects and
// copies the text between its ends, and a match found across inline
// boundaries is drawn selected in each of its pieces.
#include <string>
#include <vector>

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/browser/tests/page_draw_support.h"
#include "tova/libwww/browser/tests/sample_page_support.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

constexpr int32_t kCharWidth = 7;  // every byte of the test fonts
constexpr uint32_t kSelectionBackground = 0x800000;

// A glyph drawn on the screen: its box and the bytes it shows.
struct Glyph {
    TRect fBox;
    std::string fBytes;
};

// The bytes of one character of a run as the test reads Shift_JIS: a lead
// byte and its trail byte together, anything else alone.
int32_t CharBytes(const std::string& run, size_t at, int32_t charset)
{
    const uint8_t b = uint8_t(run[at]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return charset == TOVA_CHARSET_SHIFT_JIS && lead && at + 1 < run.size() ? 2 : 1;
}

class BrowserTextPointTest : public BrowserWithDrawnPageTest {
protected:
    // The glyphs of the drawn texts, each run cut character by character at the fonts' widths.
    std::vector<Glyph> DrawnGlyphs()
    {
        DrawView();
        std::vector<Glyph> glyphs;
        for (const DrawnItem& d : Drawn()) {
            // A numbered list's markers ("2.") are drawn but are no text of the page.
            const bool marker = !d.fText.empty() && d.fText.back() == '.' &&
                                d.fText.find_first_not_of("0123456789.") == std::string::npos;
            if (d.fWhat != "text" || marker) continue;
            int32_t x = d.fRect.fX;
            for (size_t at = 0; at < d.fText.size();) {
                const int32_t n = CharBytes(d.fText, at, d.fCharset);
                glyphs.push_back({{x, d.fRect.fY, n * kCharWidth, d.fRect.fHeight}, d.fText.substr(at, size_t(n))});
                x += n * kCharWidth;
                at += size_t(n);
            }
        }
        return glyphs;
    }
    std::string StoreBytes(int32_t from, int32_t to)
    {
        const TPageEditorTextSource* source = Editor()->fTextSource;
        const char* store = source->fLockText(source->fUser);
        std::string out = from >= 0 && to >= from ? std::string(store + from, size_t(to - from)) : "";
        source->fUnlockText(source->fUser);
        return out;
    }
    std::string Selected()
    {
        const TString text = TBrowser_WindowMakeSelectedTextString(&fBrowser, fWindow, -1);
        return TakeStringText(text, "<none>");
    }
    // The first drawn glyph of a drawn run that holds the word, with its index in the run's glyphs.
    TRect GlyphOf(const std::string& word, int32_t index)
    {
        for (const DrawnItem& d : Drawn()) {
            const size_t at = d.fWhat == "text" ? d.fText.find(word) : std::string::npos;
            if (at == std::string::npos) continue;
            return {d.fRect.fX + int32_t(at + size_t(index)) * kCharWidth, d.fRect.fY, kCharWidth, d.fRect.fHeight};
        }
        return {};
    }
};

// Points at a quarter and at three quarters of each glyph's width, spread
// over pages of tests/pages, give the boundary before and after the glyph:
// the text there holds the very bytes drawn, a Shift_JIS character whole.
TEST_F(BrowserTextPointTest, PointsOverDrawnGlyphsGiveTheBoundaryBesideThem)
{
    struct Point {
        std::string fPage;
        int32_t fX, fY;
        bool fAfter;
        std::string fBytes;
    };
    std::vector<Point> points;
    for (const char* page : {"headings.html", "sjis.html", "lists.html", "links.html", "bodytext.html", "table.html"}) {
        ASSERT_TRUE(Load(ReadTestPage(page))) << page;
        for (const Glyph& g : DrawnGlyphs()) {
            if (g.fBytes == " " || g.fBox.fY + g.fBox.fHeight > 320) continue;
            const int32_t y = g.fBox.fY + g.fBox.fHeight / 2;
            points.push_back({page, g.fBox.fX + g.fBox.fWidth / 4, y, false, g.fBytes});
            points.push_back({page, g.fBox.fX + g.fBox.fWidth * 3 / 4, y, true, g.fBytes});
        }
    }
    ASSERT_GE(points.size(), 200u);
    // 200 of them, spread evenly over the pages.
    std::vector<Point> chosen;
    for (size_t i = 0; i < 200; ++i) chosen.push_back(points[i * points.size() / 200]);
    int32_t multibyte = 0;
    std::string loaded;
    for (const Point& p : chosen) {
        if (p.fPage != loaded) {
            ASSERT_TRUE(Load(ReadTestPage(p.fPage)));
            loaded = p.fPage;
        }
        SCOPED_TRACE(p.fPage + " at " + std::to_string(p.fX) + "," + std::to_string(p.fY));
        TPageEditorSelectionEnd at{};
        TPageEditor_PositionAt(Editor(), p.fX, p.fY, &at);
        ASSERT_NE(at.fItem, tova_pix_nil);
        EXPECT_EQ(TPageEditor_ItemTypeID(Editor(), at.fItem), TOVA_EDITOR_TYPEID_TEXT);
        const int32_t n = int32_t(p.fBytes.size());
        const int32_t offset = at.fOffsets[1];
        EXPECT_EQ(p.fAfter ? StoreBytes(offset - n, offset) : StoreBytes(offset, offset + n), p.fBytes);
        multibyte += n == 2;
    }
    EXPECT_GT(multibyte, 20) << "the Shift_JIS page's characters are among the points";
}

// Points off the text: left of a line its first character, right of it its
// end, below everything the end of the text nearest above.
TEST_F(BrowserTextPointTest, PointsBesideAndBelowTheTextGiveTheNearestEnd)
{
    ASSERT_TRUE(Load("<html><body><p>First line</p><p>Second</p></body></html>"));
    DrawView();
    const TRect first = GlyphOf("First", 0), second = GlyphOf("Second", 0);
    ASSERT_GT(second.fY, first.fY);
    struct Row {
        const char* fName;
        int32_t fX, fY;
        const char* fBefore;  // the page's text from its start to the position
    } rows[] = {
        {"left of the first line", 0, first.fY + 2, "<none>"},
        {"right of the first line", 230, first.fY + 2, "First line"},
        {"right of the second line", 230, second.fY + 2, "First line\nSecond"},
        {"below all text", 10, 300, "First line\nSecond"},
        {"at 40 % of a character", first.fX + kCharWidth * 2 / 5, first.fY + 2, "<none>"},
        {"at 60 % of a character", first.fX + kCharWidth * 3 / 5 + 1, first.fY + 2, "F"},
    };
    TPageEditorSelectionEnd start{};
    TPageEditor_PositionAt(Editor(), 0, first.fY + 2, &start);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        TPageEditorSelectionEnd at{};
        TPageEditor_PositionAt(Editor(), row.fX, row.fY, &at);
        ASSERT_NE(at.fItem, tova_pix_nil);
        TPageEditor_SetSelection(Editor(), &start, &at, tova_false);
        EXPECT_EQ(Selected(), row.fBefore);
    }
}

// The boundary within one fragment: before a character in its first half,
// after it in its second, -1 right of the fragment and for an item that is
// no fragment.
TEST_F(BrowserTextPointTest, TheOffsetInAFragmentIsTheNearerBoundary)
{
    ASSERT_TRUE(Load("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"
                     "</head><body><p>Ab\x82\xa0"
                     "c</p></body></html>"));
    TPageEditor* e = Editor();
    tova_pix fragment = tova_pix_nil, text = tova_pix_nil;
    (void)TPageEditor_WalkDown(e, e->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(e, pix) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT) return 0;
        fragment = pix;
        text = TTree_Parent(&e->fTree, pix);
        return 1;
    });
    ASSERT_NE(fragment, tova_pix_nil);
    const TEditorText t = TPageEditor_CopyOf<TEditorText>(e, text);
    const int32_t start = TPageEditor_CopyOf<TEditorTextFragment>(e, fragment).fStart;
    constexpr int32_t x0 = 100, c = kCharWidth;
    const struct {
        const char* fName;
        int32_t fX;
        int32_t fOffset;  // from the fragment's start; -1 none
    } rows[] = {
        {"left of the fragment", x0 - 5, 0},
        {"first half of A", x0 + 2, 0},
        {"second half of A", x0 + 5, 1},
        {"first half of the two-byte character", x0 + 2 * c + 3, 2},
        {"second half of it", x0 + 2 * c + 11, 4},
        {"second half of c", x0 + 4 * c + 5, 5},
        {"right of the fragment", x0 + 5 * c + 1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        const int32_t offset = TPageEditor_TextOffsetAt(e, t.fInline, row.fX, fragment, x0);
        EXPECT_EQ(offset, row.fOffset < 0 ? -1 : start + row.fOffset);
    }
    EXPECT_EQ(TPageEditor_TextOffsetAt(e, t.fInline, x0 + 2, text, x0), -1) << "a TEXT is no fragment";
}

// A press on text, a drag and a release select the text between the two
// points, which the window copies out; a move without the button selects
// nothing, a press on a link anchors a drag as any text does, and a new
// press clears it.
TEST_F(BrowserTextPointTest, DraggingThePointerSelectsAndCopiesTheTextBetween)
{
    ASSERT_TRUE(Load("<html><body><p>Hello <b>wor</b>ld again</p><p>Second line</p>"
                     "<p><a href=\"x.html\">link</a> after</p></body></html>"));
    DrawView();
    const TRect e = GlyphOf("Hello", 1), a = GlyphOf("again", 2), c = GlyphOf("Second", 2), link = GlyphOf("link", 1);
    ASSERT_GT(e.fWidth, 0);
    ASSERT_GT(link.fWidth, 0);
    auto mid = [](const TRect& r, int32_t quarter) { return r.fX + r.fWidth * quarter / 4; };
    TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, mid(e, 1), e.fY + 2, 0, nullptr);
    TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, mid(a, 3), a.fY + 2, 0, nullptr);
    EXPECT_EQ(Selected(), "<none>") << "moving without the button only points";

    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, mid(e, 1), e.fY + 2, 0, 0, 1, 0, nullptr);
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, mid(a, 3), a.fY + 2, 0, nullptr);
    EXPECT_EQ(Selected(), "ello world aga") << "across the inline box";
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, mid(c, 1), c.fY + 2, 0, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, mid(c, 1), c.fY + 2, 0, 0, 1, 0, nullptr);
    EXPECT_EQ(Selected(), "ello world again\nSe") << "down into the next paragraph";
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, mid(a, 3), a.fY + 2, 0, nullptr);
    EXPECT_EQ(Selected(), "ello world again\nSe") << "after the release a move selects no more";

    // Backwards, from the end to the start, gives the same text.
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, mid(a, 3), a.fY + 2, 0, 0, 1, 0, nullptr);
    EXPECT_EQ(Selected(), "<none>") << "a new press clears the selection";
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, mid(e, 1), e.fY + 2, 0, nullptr);
    EXPECT_EQ(Selected(), "ello world aga");
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, mid(e, 1), e.fY + 2, 0, 0, 1, 0, nullptr);

    // The tracking answers whether the selection changed (so that the host is woken).
    EXPECT_EQ(TPageEditor_PointerSelection(TBrowserPane_StartedPageEditor(fRoot), TOVA_PAGEEVENT_TYPEID_MOUSEDOWN,
                                           tova_pix_nil, mid(e, 1), e.fY + 2, 0, tova_false),
              1);
    EXPECT_EQ(TPageEditor_PointerSelection(TBrowserPane_StartedPageEditor(fRoot), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE,
                                           tova_pix_nil, mid(a, 3), a.fY + 2, kTovaAWSModifierDrag, tova_false),
              1);
    EXPECT_EQ(TPageEditor_PointerSelection(TBrowserPane_StartedPageEditor(fRoot), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE,
                                           tova_pix_nil, mid(a, 3) + 1, a.fY + 2, kTovaAWSModifierDrag, tova_false),
              0)
        << "a move within the same character half";
    EXPECT_EQ(TPageEditor_PointerSelection(TBrowserPane_StartedPageEditor(fRoot), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE,
                                           tova_pix_nil, mid(c, 1), c.fY + 2, kTovaAWSModifierDrag, tova_false),
              1);
    EXPECT_EQ(TPageEditor_PointerSelection(TBrowserPane_StartedPageEditor(fRoot), TOVA_PAGEEVENT_TYPEID_MOUSEMOVE,
                                           tova_pix_nil, mid(e, 1), e.fY + 2, kTovaAWSModifierDrag, tova_false),
              1)
        << "back to the anchor: the selection collapses";
    EXPECT_EQ(TPageEditor_PointerSelection(TBrowserPane_StartedPageEditor(fRoot), TOVA_PAGEEVENT_TYPEID_MOUSEUP,
                                           tova_pix_nil, mid(e, 1), e.fY + 2, 0, tova_false),
              0);
    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, mid(a, 3), a.fY + 2, 0, 0, 1, 0, nullptr);
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, mid(e, 1), e.fY + 2, 0, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, mid(e, 1), e.fY + 2, 0, 0, 1, 0, nullptr);

    TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, mid(link, 2), link.fY + 2, 0, 0, 1, 0, nullptr);
    TBrowser_PaneNotifyMouseDrag(&fBrowser, fRoot, mid(c, 1), c.fY + 2, 0, nullptr);
    TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, mid(c, 1), c.fY + 2, 0, 0, 1, 0, nullptr);
    EXPECT_EQ(Selected(), "cond line\nli") << "a drag from a link selects back from its text";
    TPageEditor_CollapseSelection(Editor());
    EXPECT_EQ(Selected(), "<none>") << "collapsed to its anchor";
    TPageEditor_ExtendSelectionTo(Editor(), mid(e, 1), e.fY + 2);
    EXPECT_EQ(Selected(), "ello world again\nSecond line\nli")
        << "and extended from it again (the anchor is where the drag began)";
}

// A match that runs over inline boundaries is selected whole and each of its
// pieces is drawn on the selection's background.
TEST_F(BrowserTextPointTest, AMatchAcrossInlineBoxesIsDrawnSelectedInEachPiece)
{
    ASSERT_TRUE(Load("<html><body><p>one Hel<b>lo <i>wo</i></b>rld two</p></body></html>"));
    ASSERT_EQ(TBrowser_WindowSearchText(&fBrowser, fWindow, "lo world", -1, -1, 0), 1);
    EXPECT_EQ(Selected(), "lo world");
    DrawView();
    std::vector<TRect> fills;
    for (const DrawnItem& d : Drawn())
        if (d.fWhat == "fill" && d.fColor == kSelectionBackground) fills.push_back(d.fRect);
    auto covered = [&](const TRect& glyph) {
        for (const TRect& f : fills)
            if (glyph.fX >= f.fX && glyph.fX + glyph.fWidth <= f.fX + f.fWidth) return true;
        return false;
    };
    const struct {
        const char* fRun;
        int32_t fIndex;
        bool fSelected;
    } rows[] = {{"Hel", 2, false}, {"Hel", 3, true}, {"lo ", 0, true}, {"wo", 1, true},
                {"rld", 0, true},  {"rld", 2, true}, {"two", 0, false}};
    DrawView();
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.fRun) + " " + std::to_string(row.fIndex));
        const TRect glyph = GlyphOf(row.fRun, row.fIndex);
        ASSERT_GT(glyph.fWidth, 0);
        EXPECT_EQ(covered(glyph), row.fSelected);
    }
}

// A select-all holds the page from before its root element to after it: the
// text of every paragraph is drawn selected, from its first glyph to its last.
TEST_F(BrowserTextPointTest, ASelectAllIsDrawnOverTheWholePage)
{
    ASSERT_TRUE(Load("<html><body><p>one two</p><p>three</p></body></html>"));
    ASSERT_EQ(TBrowser_WindowSelectAllText(&fBrowser, fWindow), 1);
    DrawView();
    std::vector<TRect> fills;
    for (const DrawnItem& d : Drawn())
        if (d.fWhat == "fill" && d.fColor == kSelectionBackground) fills.push_back(d.fRect);
    for (const auto& [run, index] : {std::pair{"one two", 0}, std::pair{"one two", 6}, std::pair{"three", 0},
                                     std::pair{"three", 4}}) {
        SCOPED_TRACE(std::string(run) + " " + std::to_string(index));
        const TRect glyph = GlyphOf(run, index);
        ASSERT_GT(glyph.fWidth, 0);
        bool covered = false;
        for (const TRect& f : fills)
            covered = covered || (glyph.fX >= f.fX && glyph.fX + glyph.fWidth <= f.fX + f.fWidth &&
                                  glyph.fY >= f.fY && glyph.fY < f.fY + f.fHeight);
        EXPECT_TRUE(covered);
    }
}

}  // namespace
