// Style changes of a page made by the real parser and page maker: which
// change redraws a rectangle and which formats the whole page again, the
// view rectangles redrawn, the style steps run again for every kind of
// element, and the style dump.
#include "tova/libwww/layout/tova_editor_dynamic.h"

#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_format.h"

namespace tova2 {
namespace {

// The display procs and the depot's printer are plain function pointers and cannot carry a test
// object, so what they are told lands in these globals. The page editor calls the procs of
// MakeDisplay() during a style change, a test then reads the globals, and Forget() empties them
// before the next step. gInvalidated keeps the order of the calls, which the tests of moved
// elements rely on.
std::vector<TRect> gInvalidated;
int32_t gRepaints = 0;
std::vector<std::string> gDump;

// The value initialisation leaves the slots other than the two filled here null, so a test that
// leads the editor to another display call has to fill that slot as well.
TAWSDisplayProcs MakeDisplay()
{
    TAWSDisplayProcs d{};
    // The unary plus turns the lambda into a function pointer, which can be cast to the slot's
    // void*; the closure object itself could not. The rectangle is copied, so the record does not
    // depend on how long the caller keeps its own.
    d.fSlots[kDisplay_Invalidate] =
        reinterpret_cast<void*>(+[](CDisplayPane*, const TRect* r) { gInvalidated.push_back(*r); });
    d.fSlots[kDisplay_RepaintNow] = reinterpret_cast<void*>(+[](CDisplayPane*) { ++gRepaints; });
    return d;
}
// Fresh() stores the address of this object in the window, so it has to outlive the pages and must
// not become a local of a test.
const TAWSDisplayProcs kDisplay = MakeDisplay();

void Record(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    // A line longer than 255 characters is cut here, and a search for text beyond that point would
    // not find it.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    gDump.emplace_back(line);
}

// A pixel length. The number travels in uObject while fEnum says it is no keyword; a keyword such
// as auto goes the other way, in fEnum with the number left at zero.
TStyleTuple Integer(uint8_t name, int32_t value)
{
    TStyleTuple t{};
    t.fName = name;
    t.fType = TOVA_STYLE_TUPLE_INTEGER;
    t.fFlag = TOVA_STYLE_UNIT_PX;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.uObject.fInteger = value;
    return t;
}

// Takes the colour as 0xRRGGBB, so 0x0000FF is blue. No unit flag is set, as a colour has none.
TStyleTuple Colour(uint32_t colour)
{
    TStyleTuple t{};
    t.fName = TOVA_STYLE_NAME_COLOR;
    t.fType = TOVA_STYLE_TUPLE_COLOR;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.uObject.fColor = colour;
    return t;
}

// Holds one made and formatted page for a test. SetUp() opens it, Make() fills it, and a test that
// needs a second document calls Fresh() before the next Make().
class DynamicStyleTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(Fresh());
    }
    void TearDown() override
    {
        // The page has to give back what it holds before the base class finishes the test, so this
        // order must stay.
        fPage.Close();
        Tova2MemoryTest::TearDown();
    }
    // Replaces the page in place, so that fPage keeps its address and its members start from their
    // initial state. The first call comes from SetUp(), on a page that was never opened, so
    // Close() has to accept that. When Open() fails a constructed page still stands there, and
    // TearDown() can close it as usual.
    bool Fresh()
    {
        fPage.Close();
        fPage.~Page();
        new (&fPage) Page();
        if (!fPage.Open()) return false;
        // These settings went with the old page. The view size of 240 by 320 is what the page
        // root's rectangle is compared with later.
        fPage.fWindow->fAWSDisplay = &kDisplay;
        fPage.fPane->fPageLayout.fPane = fPage.fPane.get();
        fPage.fPane->fPageLayout.fViewWidth = 240;
        fPage.fPane->fPageLayout.fViewHeight = 320;
        return true;
    }
    // The page made, then what the host and the debug output were told
    // forgotten.
    void Make(const std::string& body)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on with
        // an unfinished page.
        ASSERT_EQ(fPage.Make("<html><head></head><body>" + body + "</body></html>"), TOVA_PAGEMAKER_DONE);
        TEditorFormatRequest request{};
        request.fTimeLeft = -1;
        // The page is formatted here so that its boxes have places before a test takes the
        // rectangles it compares with.
        ASSERT_TRUE(TPageEditor_FormatAll(E(), &request));
        Forget();
    }
    // The debug text has to go too: Reformatted() searches everything collected so far, so a
    // message from an earlier step would answer for a later one.
    void Forget()
    {
        gInvalidated.clear();
        gRepaints = 0;
        gDump.clear();
        TovaClearDebugText();
    }
    TPageEditor* E() { return &fPage.fEditor; }
    // Gives a copy taken under the tree's lock. It does not follow later changes, so a test reads
    // again after changing a style.
    TEditorElementItem Read(tova_pix element)
    {
        TEditorElementItem item;
        std::memcpy(&item, TTree_LockItem(&E()->fTree, element), sizeof item);
        TTree_UnlockItem(&E()->fTree, element);
        return item;
    }
    // Goes from the parser's n-th element of that name, counted from 0, to the element item the
    // page maker made for it in the editor's tree.
    tova_pix Element(const char* name, int32_t n = 0)
    {
        return THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element(name, n));
    }
    // The message in the debug text is the sign that the whole page was formatted. If its wording
    // changes, the EXPECT_FALSE checks built on this would still pass without proving anything, so
    // both have to change together.
    bool Reformatted(const char* why)
    {
        return TovaDebugText().find(std::string("ReFormatAll by ") + why) != std::string::npos;
    }
    // The rectangle is in view coordinates, with the scroll position already taken off. It is not
    // initialised here and relies on the editor filling it.
    TRect ViewRect(tova_pix element)
    {
        TRect rect;
        TPageEditor_ElementViewRect(E(), element, &rect);
        return rect;
    }

    Page fPage;
};

TEST_F(DynamicStyleTest, AColourChangeRedrawsTheElementsRectangleOnly)
{
    Make("<p style='color:red'>text</p><p>more</p>");
    const tova_pix p = Element("p");
    const TRect rect = ViewRect(p);
    ASSERT_GT(rect.fWidth, 0);
    const TStyleTuple blue = Colour(0x0000FF);
    ASSERT_TRUE(TPageEditor_ChangeStyle(E(), p, &blue));
    EXPECT_FALSE(Reformatted("ChangeStyle"));
    // One rectangle is enough because a new colour leaves the box where it was.
    ASSERT_EQ(gInvalidated.size(), 1u);
    EXPECT_EQ(gInvalidated[0].fY, rect.fY);
    EXPECT_EQ(gInvalidated[0].fHeight, rect.fHeight);
    EXPECT_EQ(gRepaints, 1);
    TStyleTuple read{};
    read.fName = TOVA_STYLE_NAME_COLOR;
    ASSERT_TRUE(TPageEditor_ReadStyle(E(), p, &read));
    // The top byte is masked off, so the check holds whatever the depot keeps beside the three
    // colour components.
    EXPECT_EQ(read.uObject.fColor & 0xFFFFFF, 0x0000FFu);
}

TEST_F(DynamicStyleTest, AWidthChangeFormatsTheWholePage)
{
    Make("<div style='width:100px'>text</div>");
    const TStyleTuple width = Integer(TOVA_STYLE_NAME_WIDTH, 50);
    ASSERT_TRUE(TPageEditor_ChangeStyle(E(), Element("div"), &width));
    EXPECT_TRUE(Reformatted("ChangeStyle"));
    // The formatting path does not go through the invalidate slot, so an empty list shows that the
    // page was not redrawn piecemeal as well.
    EXPECT_TRUE(gInvalidated.empty());
    EXPECT_EQ(ViewRect(Element("div")).fWidth, 50);
}

TEST_F(DynamicStyleTest, MovingAnOffsetElementRedrawsItsOldAndNewPlace)
{
    Make("<div style='position:relative;top:10px'>moved</div>");
    const tova_pix div = Element("div");
    const TRect before = ViewRect(div);
    const TStyleTuple top = Integer(TOVA_STYLE_NAME_TOP, 20);
    ASSERT_TRUE(TPageEditor_ChangeStyle(E(), div, &top));
    EXPECT_FALSE(Reformatted("ChangeStyle"));
    // The old place comes first, then the new one. With top going from 10px to 20px the second
    // rectangle lies 10 pixels below the first; without the old one the moved text would stay on
    // the screen twice.
    ASSERT_EQ(gInvalidated.size(), 2u);
    EXPECT_EQ(gInvalidated[0].fY, before.fY);
    EXPECT_EQ(gInvalidated[1].fY, before.fY + 10);
    EXPECT_EQ(ViewRect(div).fY, before.fY + 10);

    // From auto, or without a top, the element's place is not known yet:
    // the page is formatted; so is a move to auto.
    for (const char* style : {"position:relative;top:auto", "position:relative"}) {
        // The tuple in top can be used again on the new page, as it holds plain numbers and
        // nothing that belongs to the old depot.
        ASSERT_TRUE(Fresh());
        Make(std::string("<div style='") + style + "'>moved</div>");
        ASSERT_TRUE(TPageEditor_ChangeStyle(E(), Element("div"), &top));
        EXPECT_TRUE(Reformatted("ChangeStyle")) << style;
    }
    ASSERT_TRUE(Fresh());
    Make("<div style='position:relative;top:10px'>moved</div>");
    TStyleTuple to_auto{};
    to_auto.fName = TOVA_STYLE_NAME_TOP;
    to_auto.fType = TOVA_STYLE_TUPLE_INTEGER;
    to_auto.fEnum = 12;
    ASSERT_TRUE(TPageEditor_ChangeStyle(E(), Element("div"), &to_auto));
    EXPECT_TRUE(Reformatted("ChangeStyle"));
}

TEST_F(DynamicStyleTest, ReplacingAStyleRedrawsWhenAskedAndFormatsWhenTheLayoutDiffers)
{
    Make("<p style='color:red'>a</p><p style='margin-left:30px'>b</p>");
    const tova_pix first = Element("p", 0);
    const tova_pix second = Element("p", 1);
    // Replacing a style by itself cannot change the layout, so the next two calls differ just in
    // their last argument, which asks for the redraw.
    const tova_pix same = Read(first).fStyle;
    ASSERT_TRUE(TPageEditor_ReplaceStyle(E(), first, same, tova_true));
    EXPECT_FALSE(Reformatted("ReplaceStyle"));
    EXPECT_EQ(gInvalidated.size(), 1u);
    EXPECT_EQ(gRepaints, 1);
    Forget();
    ASSERT_TRUE(TPageEditor_ReplaceStyle(E(), first, same, tova_false));
    EXPECT_TRUE(gInvalidated.empty());
    EXPECT_EQ(gRepaints, 0);
    // The second paragraph's margin moves the first's box: formatted again.
    ASSERT_TRUE(TPageEditor_ReplaceStyle(E(), first, Read(second).fStyle, tova_true));
    EXPECT_TRUE(Reformatted("ReplaceStyle"));
    // Both paragraphs now share the style with the 30px margin, so their left edges meet.
    EXPECT_EQ(ViewRect(first).fX, ViewRect(second).fX);
}

TEST_F(DynamicStyleTest, AnElementWithoutABoxChangesNothing)
{
    Make("<p>x<span style='display:none'>hidden</span></p>");
    const tova_pix span = Element("span");
    // The element item exists although display:none gave it no box; this is what separates the
    // case from an element that was not found.
    ASSERT_TRUE(span);
    const TStyleTuple width = Integer(TOVA_STYLE_NAME_WIDTH, 5);
    // True means that nothing failed, not that something changed. Even a width, which formats the
    // page for an element with a box, has no effect here.
    EXPECT_TRUE(TPageEditor_ChangeStyle(E(), span, &width));
    EXPECT_TRUE(TPageEditor_ReplaceStyle(E(), span, tova_pix_nil, tova_true));
    EXPECT_FALSE(Reformatted("ChangeStyle"));
    EXPECT_TRUE(gInvalidated.empty());
}

TEST_F(DynamicStyleTest, EveryKindOfElementIsRestyledToTheLayoutItHad)
{
    Make("<div>block</div><ul><li>item</li></ul><div style='float:left'>float</div>"
         "<div style='position:absolute;top:5px'>abs</div><span style='display:inline-block'>ib</span>"
         "<span>inline</span><img src='a.gif' width=10 height=10>"
         "<img src='b.gif' width=10 height=10 style='float:right'>"
         "<img src='c.gif' width=10 height=10 style='display:block'>"
         "<table><caption>c</caption><tr><td>cell</td></tr></table>"
         "<table style='float:left'><tr><td>t</td></tr></table>"
         "<marquee>m</marquee><form><input type=text name=q><input type=text style='float:left'></form>"
         "<iframe src='f.html' width=20 height=20></iframe>");
    // The layout's text names the kinds of boxes and their nesting, so a style step that puts an
    // element into another kind of box shows as a difference. A new kind of element belongs in the
    // markup above to be covered.
    const std::string before = fPage.Layout();
    ASSERT_TRUE(TPageEditor_RestyleElements(E(), fPage.fEditor.fElementRoot));
    EXPECT_EQ(fPage.Layout(), before);
    const TRect div = ViewRect(Element("div"));
    EXPECT_GT(div.fWidth, 0);
}

TEST_F(DynamicStyleTest, ViewRectanglesFollowTheScrollAndTheTargetsOutline)
{
    Make("<div style='margin-top:40px'>text</div><a href='x.html'><img src='a.gif' width=12 height=12></a>");
    const tova_pix div = Element("div");
    const TRect at_top = ViewRect(div);
    // The scroll position is set directly, without formatting. Scrolled by 15, the element's
    // rectangle moves up by 15 and keeps its height.
    fPage.fPane->fPageLayout.fScrollY = 15;
    EXPECT_EQ(ViewRect(div).fY, at_top.fY - 15);
    EXPECT_EQ(ViewRect(div).fHeight, at_top.fHeight);
    fPage.fPane->fPageLayout.fScrollY = 0;
    const TRect image = ViewRect(Element("img"));
    EXPECT_EQ(image.fWidth, 12);
    EXPECT_EQ(image.fHeight, 12);
    // The page root stands for the whole view, scrolled or not.
    fPage.fPane->fPageLayout.fScrollY = 15;
    const TRect root = ViewRect(Element("html"));
    EXPECT_EQ(root.fY, 0);
    EXPECT_EQ(root.fWidth, fPage.fPane->fPageLayout.fViewWidth);
    EXPECT_EQ(root.fHeight, fPage.fPane->fPageLayout.fViewHeight);
    fPage.fPane->fPageLayout.fScrollY = 0;
    // Left uninitialised on purpose of the check below: the editor has to make it empty even when
    // it refuses the item.
    TRect nothing;
    {
        // Collects failed asserts while it lives, hence the narrow scope. Saw() looks for the text
        // of the condition, so a reworded assert in the editor has to be changed here too. The top
        // item is a layout item and not an element, which sets the assert off.
        TovaExpectAsserts asserts;
        TPageEditor_ElementViewRect(E(), fPage.fEditor.fTopItem, &nothing);
        EXPECT_TRUE(asserts.Saw("element->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT"));
    }
    EXPECT_TRUE(TRect_IsEmpty(&nothing));
}

TEST_F(DynamicStyleTest, CellsAndOpenInlinesAreMeasuredByTheirBoxes)
{
    Make("<p><span>words</span></p><table><tr><td style='height:30px'>cell</td></tr></table>");
    const TRect span = ViewRect(Element("span"));
    const TRect p = ViewRect(Element("p"));
    // The span is the one thing on the paragraph's single line, so both have the same top and
    // height.
    EXPECT_EQ(span.fY, p.fY);
    EXPECT_EQ(span.fHeight, p.fHeight);
    EXPECT_GT(span.fWidth, 0);
    const TRect cell = ViewRect(Element("td"));
    // At least 30 and not exactly 30, since a cell may be taller than its style asks.
    EXPECT_GE(cell.fHeight, 30);
    EXPECT_GT(cell.fY, p.fY);
    // The paragraph's block of an inline element is its block's box.
    EXPECT_EQ(TPageEditor_ParagraphBlockOf(E(), Element("span")), Read(Element("p")).fBox);
    TovaExpectAsserts asserts;
    EXPECT_EQ(TPageEditor_ParagraphBlockOf(E(), Element("p")), tova_pix_nil);
    EXPECT_TRUE(asserts.Saw("inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE"));
}

TEST_F(DynamicStyleTest, AReplacedStyleIsDumpedThroughTheDepotsPrinter)
{
    Make("<p style='color:#102030'>x</p>");
    const tova_pix p = Element("p");
    const tova_pix style = Read(p).fStyle;
    ASSERT_TRUE(TPageEditor_ReplaceStyle(E(), p, style, tova_false));
    // The style is replaced once without a printer first, which proves that the lines checked
    // below come from the fDebugProc set next.
    EXPECT_TRUE(gDump.empty()) << "no printer, no dump";
    fPage.fEditor.fPageDepot->fDebugProc = Record;
    ASSERT_TRUE(TPageEditor_ReplaceStyle(E(), p, style, tova_false));
    ASSERT_FALSE(gDump.empty());
    // A search backwards from position 0 can match just at the start, so this asks whether the
    // first line begins with the heading.
    EXPECT_EQ(gDump[0].rfind("--ReplaceStyle--, ", 0), 0u);
    // Record() stores a line per call, while the texts looked for run over several lines, so the
    // lines are joined first.
    std::string all;
    for (const std::string& line : gDump)
        all += line + "\n";
    EXPECT_NE(all.find(" ** COLOR\n  fColor       = 0x102030 (COLOR)"), std::string::npos) << all;
    // The markup sets no display, so this entry shows that the dump covers the element's whole
    // style and not just its style attribute.
    EXPECT_NE(all.find(" ** DISPLAY\n  fType        = ENUM (1)\n  fEnum        = BLOCK(15)"), std::string::npos)
        << all;
}

TEST_F(DynamicStyleTest, OutOfMemoryFailsTheChangeWithoutLeaks)
{
    Make("<p style='color:red'>text</p>");
    const tova_pix p = Element("p");
    // A width is used because it takes the longer way through formatting the whole page, so the
    // allocations made there are failed too, not just those of the style itself.
    const TStyleTuple width = Integer(TOVA_STYLE_NAME_WIDTH, 60);
    Tova2FailEachAllocation([&] { return TPageEditor_ChangeStyle(E(), p, &width) != 0; }, [] {});
}

}  // namespace
}  // namespace tova2
