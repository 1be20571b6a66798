// The operator's element rules over pages the real parser and page maker make.
#include "package/brek2/package/tova_brek2_pmaker.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_elements.h"
#include "package/brek2/package/tova_brek2_link.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_depot_form.h"
#include "tova/libwww/css/tova_csslookup.h"
#include "tova/libwww/layout/tests/pmaker/tova_pmaker_page_fixture.h"
#include "outside/flashlite3/tests/swf_writer.h"

#include "kernel/generation.h"

namespace tova2 {
namespace {

// The document tree as text: elements by name with their children in
// parentheses, texts quoted, attributes named in `show` in brackets.
std::string Outline(Page& page, tova_pix pix, const std::string& show)
{
    // A node is either a text, an element or some other kind. Another kind adds no name of its
    // own, but its children are still walked, so the function can start from a node such as the
    // document root.
    TPageOutline* outline = &page.fOutline;
    TTree* tree = &outline->fTree;
    std::string out;
    if (TPageOutline_KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_TEXT) {
        TOutlineText text;
        // The text record is copied out so that the tree item can be unlocked before the text
        // buffer is locked. The record holds only an offset and a length into that shared buffer,
        // and the string is cut by both rather than read up to a terminator.
        std::memcpy(&text, TTree_LockItem(tree, pix), sizeof text);
        TTree_UnlockItem(tree, pix);
        const char* bytes = TPageOutline_LockText(outline);
        out = "'" + std::string(bytes + text.fOffset, size_t(text.fLength)) + "'";
        TPageOutline_UnlockText(outline);
        return out;
    }
    if (TPageOutline_KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_ELEMENT) {
        out = TOutlineItem_GetHTMLElementInfo(outline, pix)->fToken.fName;
        if (!show.empty()) {
            // An attribute that is found but has no text leaves the offset negative and prints as
            // "[]", while a missing attribute prints no brackets. Tests that compare outlines rely
            // on that difference.
            int32_t offset = -1, length = 0;
            if (TOutlineItem_FindAttr(outline, pix, show.c_str(), int32_t(show.size()), -1, cTova_LangAnonymous, &offset,
                                      &length)) {
                // The bytes are copied into a std::string while the buffer is locked, since the
                // pointer is only used between the lock and the unlock.
                const char* bytes = TPageOutline_LockText(outline);
                out += "[" + std::string(offset >= 0 ? bytes + offset : "", size_t(offset >= 0 ? length : 0)) + "]";
                TPageOutline_UnlockText(outline);
            }
        }
    }
    // A leaf returns its bare name. An empty object therefore reads "object", and one holding a
    // text t reads "object('t')".
    tova_pix child = TTree_FirstChild(tree, pix);
    if (!child) return out;
    out += "(";
    // Children are joined by one space with none after the last, so an expected string must match
    // the spacing exactly. The recursion passes `show` down, which puts the same attribute in
    // brackets at all depths.
    for (; child; child = TTree_Next(tree, child))
        out += Outline(page, child, show) + (TTree_Next(tree, child) ? " " : "");
    return out + ")";
}

// Fixture whose page runs with the operator's procedures wrapped around the standard page maker
// class. Tests that need a new page go through Unhook, Fresh and Hook in that order. Hooking a
// class that is already wrapped fails, and there is room for only two wrapped classes, so an old
// page must give up its place first. TearDown unhooks once more, which means a test has to end
// with fPage hooked.
class Brek2PageMakerTest : public PageMakerTest {
protected:
    void SetUp() override
    {
        // The base class opens the page first, because Hook needs its page maker class and its
        // browser.
        PageMakerTest::SetUp();
        Hook(fPage);
    }
    void TearDown() override
    {
        // This is the reverse order of SetUp: the unhook reads the page's class and browser, which
        // must still be there.
        Unhook(fPage);
        PageMakerTest::TearDown();
    }
    // The ASSERT macros return from this function only. After a failure here the calling test goes
    // on, marked as failed, unless it checks for that itself.
    static void Hook(Page& page)
    {
        ASSERT_TRUE(TBrowser_BREK2_HookPageMaker(&page.fClass));
        // The operator's types the object rules read.
        ASSERT_TRUE(TTree_Init(&page.fBrowser->fMIMETree));
        // The type table is built over the tree initialised just above, so the tree must come
        // first here and be released last in Unhook.
        ASSERT_TRUE(MIMEInfo_Init(&page.fBrowser->fMIMEInfo, &page.fBrowser->fMIMETree));
        // Registration returns the number the type was given. Comparing it with the requested one
        // makes sure that application/x-jam is known under the constant the object rules compare
        // with.
        ASSERT_EQ(MIMEInfo_RegisterWithFlag(&page.fBrowser->fMIMEInfo, "application/x-jam", "jam",
                                            TOVA_BREK2_MIME_JAM, 0),
                  TOVA_BREK2_MIME_JAM);
    }
    static void Unhook(Page& page)
    {
        // Undoes Hook: first the wrapped procedures, then the type table, then the node array of
        // the tree the table was built over.
        TBrowser_BREK2_UnhookPageMaker(&page.fClass);
        MIMEInfo_Finalize(&page.fBrowser->fMIMEInfo);
        TSpecArray_Release(&page.fBrowser->fMIMETree.fBag.fNode);
        // The table is put back to its blank state so that a later Hook on the same browser does
        // not start from finalised contents.
        page.fBrowser->fMIMEInfo = MIMEInfo{};
    }
    // The body of the page once made.
    std::string Body(const std::string& html, const std::string& show = "")
    {
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed
        // make still goes on to the outline, and a page without a body gives an empty string, so
        // the caller's comparison fails too.
        EXPECT_EQ(fPage.Make(html), TOVA_PAGEMAKER_DONE) << html;
        const tova_pix body = fPage.Element("body");
        return body ? Outline(fPage, body, show) : "";
    }
    // The body of a fresh page whose first `a` has "cti" (the operator's
    // dialect gives the parser the attribute; the plain HTML one drops it).
    std::string CallLink(const std::string& html, const char* cti)
    {
        // The steps of a make are taken apart here: parse, change the tree, then start. The
        // attribute has to be in the tree before the maker walks it, because the rule that turns
        // it into a link runs during the make.
        Unhook(fPage);
        EXPECT_TRUE(Fresh());
        Hook(fPage);
        EXPECT_TRUE(fPage.Parse(html));
        TAttrName name{};
        EXPECT_TRUE(TAttrName_InitText(&name, cTova_LangAnonymous, "cti", 3));
        EXPECT_TRUE(TOutlineItem_SetAttr(&fPage.fOutline, fPage.Element("a"), &name, cti, int32_t(std::strlen(cti)),
                                         tova_false));
        // The name was initialised here and is tidied here, after the attribute has been set from
        // it.
        TAttrName_Tidy(&name);
        EXPECT_TRUE(fPage.Start());
        // The result starts as MORE so that the loop runs at least once. Eight steps is the limit:
        // a maker that keeps asking for more ends the loop and fails the check below instead of
        // hanging the test.
        int32_t result = TOVA_PAGEMAKER_MORE;
        for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
            result = TPageMaker_Progress(&fPage.fMaker);
        EXPECT_EQ(result, TOVA_PAGEMAKER_DONE);
        const tova_pix body = fPage.Element("body");
        return body ? Outline(fPage, body, "href") : "";
    }
    // The colour the page's rules give the element in the pseudo-class.
    uint32_t PseudoColour(tova_pix element, int32_t pseudo)
    {
        // The caller gets this "no colour" value when the look-up gives no result, and also when
        // the rules that match set no colour.
        uint32_t colour = TOVA_STYLE_NO_COLOR;
        const tova_pix result = TCSSParser_LookUp(&fPage.fCSS, &fPage.fOutline, TURLString{}, element, 0);
        if (!result) return colour;
        TCSSLookUpReader reader;
        // The pseudo-class is passed as a bit mask with one bit set, so the reader is opened for
        // that one state. For a pseudo-class numbered 2 the mask is 4.
        TCSSLookUpReader_Open(&fPage.fCSS, result, 1u << pseudo, &reader);
        // The walk does not stop at the first colour. A later one overwrites an earlier one, so
        // the last value read wins. Each value is given back with Unlocate before the next is
        // asked for, and the reader is closed after the loop.
        while (const TStyleTuple* t = TCSSLookUpReader_NextValue(&reader, tova_false, -1)) {
            if (t->fName == TOVA_STYLE_NAME_COLOR) colour = t->uObject.fColor;
            TCSSLookUpReader_Unlocate(&reader);
        }
        TCSSLookUpReader_Close(&reader);
        return colour;
    }
    // Makes the page of the parsed tree (and what a test added to it).
    int32_t StartParsed()
    {
        // A start that fails is reported as ERROR, so a caller needs only one comparison with
        // DONE. As in CallLink, the steps are limited to eight, and MORE comes back if the maker
        // is still not done.
        if (!fPage.Start()) return TOVA_PAGEMAKER_ERROR;
        int32_t result = TOVA_PAGEMAKER_MORE;
        for (int32_t step = 0; step < 8 && result == TOVA_PAGEMAKER_MORE; ++step)
            result = TPageMaker_Progress(&fPage.fMaker);
        return result;
    }
    // A fresh page whose browser has the package record (nil: none).
    void FreshFor(TBrowserBrek2* package)
    {
        Unhook(fPage);
        ASSERT_TRUE(Fresh());
        Hook(fPage);
        // The browser only points at the record, which belongs to the test. The tests that pass
        // one set the pointer back to nil at the end of a row, before the record goes out of
        // scope.
        fPage.fBrowser->fBrek2 = package;
    }
    // The pane shows viewer content whose one part is of the type; nil without memory.
    TContent* ShowViewer(TViewerContent* viewer, int32_t type)
    {
        // The viewer record stays the caller's, usually a local variable, and the content only
        // points at it. A successful call must therefore be matched by EndViewer before that
        // variable goes away.
        TContent* shown = TContent_New();
        if (!shown) return nullptr;
        // Only item 0 is filled in, so a part of the tree has to carry VwrContentIdx "0" to be
        // tied to this type.
        viewer->fCount = 1;
        viewer->fItems[0].fMIMEType = type;
        TViewerContent_Attach(shown, viewer);
        fPage.fPane->fContent = shown;
        return shown;
    }
    void EndViewer(TContent* shown)
    {
        // The viewer record is detached and the pane is cleared before the release. Otherwise the
        // content would still point at a record it does not own, and the pane at a content that
        // may be gone.
        TViewerContent_Attach(shown, nullptr);
        fPage.fPane->fContent = nullptr;
        TContent_Release(shown);
    }
    // The body of a fresh page.
    std::string FreshBody(const std::string& html, const std::string& show = "")
    {
        // A new page for one document, so that nothing a former row left in the tree, the styles
        // or the maker can affect the next row.
        Unhook(fPage);
        EXPECT_TRUE(Fresh());
        Hook(fPage);
        return Body(html, show);
    }
};

TEST_F(Brek2PageMakerTest, NestingRulesUnwrapOrDropWhatTheHandsetRefuses)
{
    struct Row {
        const char* html;
        const char* body;
    };
    // The outline shows three outcomes. An unwrapped element hands its children to its parent and
    // stays behind them as an empty >IGNORED<: marquee(p('x')) becomes marquee('x' >IGNORED<). A
    // dropped element becomes >REMOVED< and its contents go with it, as the option text "o" does.
    // A kept one stays as it was. A form also gets an _end-form child, which moves up with the
    // others when the form is unwrapped. The rule alone in the body gains a div around it, while
    // the one in a marquee is ignored.
    const Row rows[] = {
        // A paragraph in a marquee scrolls with it, without its break.
        {"<body><marquee><p>x</p></marquee>", "body(marquee('x' >IGNORED<))"},
        {"<body><marquee><a href=u>l</a></marquee>", "body(marquee('l' >IGNORED<))"},
        {"<body><a href=u><marquee>m</marquee></a>", "body(a('m' >IGNORED<))"},
        {"<body><marquee>a<marquee>b</marquee></marquee>", "body(marquee('a' 'b' >IGNORED<))"},
        {"<body><blink>a<blink>b</blink></blink>", "body(blink('a' 'b' >IGNORED<))"},
        // Outside a marquee the same elements stay.
        {"<body><p>x</p><a href=u>l</a>", "body(p('x') a('l'))"},
        {"<body><input><textarea>t</textarea>", "body(>REMOVED< >REMOVED<)"},
        {"<body><select><option>o</select>", "body(>REMOVED<)"},
        {"<body><form>f</form>", "body('f' _end-form >IGNORED<)"},
        {"<body><marquee><form action=x><input></form></marquee>", "body(marquee(form(>IGNORED< _end-form)))"},
        {"<body><marquee><form action=x>f</form></marquee>", "body(marquee('f' _end-form >IGNORED<))"},
        {"<body><object declare type=application/x-jam data=http://h/a.jam><img src=b.gif>t</object>",
         "body(object(>REMOVED< 't'))"},
        {"<body><hr>", "body(div(hr))"},
        {"<body><marquee><hr></marquee>", "body(marquee(>IGNORED<))"},
    };
    for (const Row& row : rows) EXPECT_EQ(FreshBody(row.html), row.body) << row.html;
}

TEST_F(Brek2PageMakerTest, AMarqueeScrollsOneLineOfSixtyFourCharacters)
{
    // The limit counts across elements: 60 x's leave room for 4 of the 10 y's, which gives 'yyyy'.
    // The text "zz" that follows is cut to nothing, but its node stays and prints as ''.
    const std::string x60(60, 'x'), y10(10, 'y');
    struct Row {
        std::string html;
        std::string body;
    };
    // Spaces also collapse across elements in a marquee. "  a  " becomes 'a ', the space before b
    // is dropped because one has just been written, and the space after c is dropped because the
    // line ends there. The last two rows show that a div scrolled by its style is trimmed at its
    // end, 'd', whereas a plain div keeps the space, 'd '.
    const Row rows[] = {
        {"<body><marquee>  a  <b> b </b>  c </marquee>", "body(marquee('a ' b('b ') 'c'))"},
        {"<body><marquee><p> p </p> q</marquee>", "body(marquee('p ' >IGNORED< 'q'))"},
        {"<body><marquee>" + x60 + "<b>" + y10 + "</b>zz</marquee>", "body(marquee('" + x60 + "' b('yyyy') ''))"},
        {"<body><div style='display:-wap-marquee'> d </div>", "body(div('d'))"},
        {"<body><div> d </div>", "body(div('d '))"},
    };
    for (const Row& row : rows) EXPECT_EQ(FreshBody(row.html), row.body) << row.html;
}

TEST_F(Brek2PageMakerTest, AParagraphInAMarqueeScrollsWithoutABreak)
{
    // The returned outline is not needed, only the layout of the page just made. The paragraph
    // appears as an opened and closed inline in one PARAGRAPH with 'y', so it causes no line
    // break.
    FreshBody("<body><marquee><p> x </p>y</marquee>");
    EXPECT_NE(fPage.Layout().find("BLOCK[marquee](PARAGRAPH('x ' OPENINLINE CLOSEINLINE 'y'))"), std::string::npos)
        << fPage.Layout();
}

TEST_F(Brek2PageMakerTest, ATableInsideALinkIsUnwrappedIntoTheLink)
{
    // Only the start of the outline is pinned: rfind with position 0 tests for a prefix. What the
    // unwrapped table elements leave behind is open, as long as neither "table" nor "td" is still
    // in the string.
    const std::string body = Body("<body><a href=u><table><tr><td>t</td></tr></table></a>");
    EXPECT_EQ(body.rfind("body(a('t' ", 0), 0u) << body;
    EXPECT_EQ(body.find("table"), std::string::npos) << body;
    EXPECT_EQ(body.find("td"), std::string::npos) << body;
}

TEST_F(Brek2PageMakerTest, ObjectsAreKeptByTheirTypeDeclarationAndData)
{
    struct Row {
        const char* html;
        const char* body;
    };
    // The jam type needs three things together: the declare attribute, data, and a scheme that is
    // not refused, so the relative a.jam passes and ftp does not. Spaces around the type are
    // ignored. The Flash row is kept with relative data. An object without a type, with an empty
    // one or with a type that is not accepted is dropped whatever its data is.
    const Row rows[] = {
        {"<body><object type=application/x-jam data=http://h/a.jam>", "body(>REMOVED<)"},
        {"<body><object declare type=application/x-jam data=http://h/a.jam>", "body(object)"},
        {"<body><object declare type=' application/x-jam ' data=a.jam>", "body(object)"},
        {"<body><object declare type=application/x-jam data=ftp://h/a.jam>", "body(>REMOVED<)"},
        {"<body><object declare type=application/x-jam>", "body(>REMOVED<)"},
        {"<body><object data=a.swf type=application/x-shockwave-flash declare>", "body(object)"},
        {"<body><object data=a.pdf type=application/pdf>", "body(>REMOVED<)"},
        {"<body><object data=a.gif>", "body(>REMOVED<)"},
        {"<body><object data=a.gif type=''>", "body(>REMOVED<)"},
        {"<body><object type=text/x-unknown data=a>", "body(>REMOVED<)"},
    };
    for (const Row& row : rows) EXPECT_EQ(FreshBody(row.html), row.body) << row.html;
}

TEST_F(Brek2PageMakerTest, ACallAttributeBecomesATelephoneLink)
{
    struct Row {
        const char* html;
        const char* cti;
        const char* body;
    };
    // A valid number replaces the href, or creates one where there was none. "tel:" is put in
    // front only when the value has no such scheme yet, and an existing one keeps its spelling, as
    // in TEL:. Surrounding spaces are cut. "12" and the tel-av scheme are refused, and then the
    // old href x stays.
    const Row rows[] = {
        {"<body><a>c</a>", "0312345678", "body(a[tel:0312345678]('c'))"},
        {"<body><a href=x>c</a>", " 0312345678 ", "body(a[tel:0312345678]('c'))"},
        {"<body><a href=x>c</a>", "tel:0312345678/123", "body(a[tel:0312345678/123]('c'))"},
        {"<body><a href=x>c</a>", "TEL:0312345678", "body(a[TEL:0312345678]('c'))"},
        {"<body><a href=x>c</a>", "12", "body(a[x]('c'))"},
        {"<body><a href=x>c</a>", "tel-av:0312345678", "body(a[x]('c'))"},
    };
    for (const Row& row : rows) EXPECT_EQ(CallLink(row.html, row.cti), row.body) << row.cti;
    // This page is made again because the last row left the page of another value behind, and the
    // check below looks into the tree of the refused "12".
    CallLink("<body><a href=x>c</a>", "12");
    int32_t offset = 0, length = 0;
    EXPECT_FALSE(TOutlineItem_FindAttr(&fPage.fOutline, fPage.Element("a"), "cti", 3, -1, cTova_LangAnonymous,
                                       &offset, &length))
        << "an invalid number loses the attribute";
}

TEST_F(Brek2PageMakerTest, ALinkAroundAFormControlIsNoLink)
{
    // The first link stays in the tree as an element but prints no brackets, so it has lost its
    // href. The link around plain text in the same form keeps its own, y.
    EXPECT_EQ(FreshBody("<body><form action=f><a href=x><input></a><a href=y>t</a></form>", "href"),
              "body(form(a(input) a[y]('t') _end-form))");
}

// A property of an element's computed style as "value unit", "enum N",
// "colour N" or "-" when absent.
std::string Property(const std::map<int32_t, TStyleTuple>& tuples, int32_t id)
{
    // The order of the tests matters. An "auto" value is not of the enum type but carries AUTO in
    // its enum field, so it is recognised after real enums and before the field is read as a
    // colour or a number.
    const auto found = tuples.find(id);
    if (found == tuples.end()) return "-";
    const TStyleTuple& t = found->second;
    if (t.fType == TOVA_STYLE_TUPLE_ENUM) return "enum " + std::to_string(t.fEnum);
    if (t.fEnum == TOVA_STYLE_ENUM_AUTO) return "auto";
    if (t.fType == TOVA_STYLE_TUPLE_COLOR) return "colour " + std::to_string(t.uObject.fColor);
    // The index in this array is the unit code taken from the tuple's flag, so the order must
    // match those codes. A code outside the array prints no unit.
    const char* units[] = {"px", "em", "ex", "pt", "%", ""};
    const int32_t unit = t.fFlag & TOVA_STYLE_UNITMASK;
    // Fractional values are kept as whole numbers in steps of 1/256 and are printed that way to
    // avoid rounding: 1em reads "256/256em" and 1.5em reads "384/256em".
    return std::to_string(t.uObject.fInteger) + (t.fType == TOVA_STYLE_TUPLE_FLOAT ? "/256" : "") +
           units[unit < 6 ? unit : 5];
}

TEST_F(Brek2PageMakerTest, TheHandsetsGeometryOverridesTheComputedStyle)
{
    constexpr int32_t kHeight = TOVA_STYLE_NAME_HEIGHT, kWidth = TOVA_STYLE_NAME_WIDTH;
    constexpr int32_t kPadTop = TOVA_STYLE_NAME_PADDING_TOP, kMarginLeft = TOVA_STYLE_NAME_MARGIN_LEFT;
    const std::string no_color = "colour " + std::to_string(TOVA_STYLE_NO_COLOR);
    const std::string autoWidth = "auto";
    // One property of one element, with the document repeated where two properties are checked.
    // Fields without size or cols get the full width, while a given size or a checkbox leaves the
    // width unset ("-"). A list item takes a 1em left margin, or 1.5em for lower-roman. A marker
    // style that does not suit the list falls back to decimal in an ol and to disc in a ul.
    // Marquee loop counts up to 15 are kept; 0, 16 and a missing count give 16.
    struct Row {
        const char* html;
        const char* element;
        int32_t property;
        std::string value;
    };
    // For the height of a rule, 4px plus borders of 2 and 2 makes 8, so half of the remaining 4
    // becomes top padding (2) and the height is 12 - 2 = 10. With 20px nothing remains: padding 0,
    // height 12. A height in em counts as none, hence 6 and 6. Among the pixel widths, 236 still
    // fits and becomes 238, 239 turns into 100%, and so does 0. A width in percent is left alone.
    const Row rows[] = {
        {"<p style='margin-left:-5px;margin-top:3px'>x", "p", kMarginLeft, "0px"},
        {"<p style='margin-left:-5px;margin-top:3px'>x", "p", TOVA_STYLE_NAME_MARGIN_TOP, "3px"},
        // A rule fits 12 pixels, borders included, centred by its top padding.
        {"<hr style='height:4px;border-top-width:2px;border-bottom-width:2px'>", "hr", kPadTop, "2px"},
        {"<hr style='height:4px;border-top-width:2px;border-bottom-width:2px'>", "hr", kHeight, "10px"},
        {"<hr style='height:20px;border-top-width:3px;border-bottom-width:3px'>", "hr", kPadTop, "0px"},
        {"<hr style='height:20px;border-top-width:3px;border-bottom-width:3px'>", "hr", kHeight, "12px"},
        {"<hr style='height:2em;border-top-width:0;border-bottom-width:0'>", "hr", kPadTop, "6px"},
        {"<hr style='height:2em;border-top-width:0;border-bottom-width:0'>", "hr", kHeight, "6px"},
        {"<hr style='height:9px;border-top-width:8px;border-bottom-width:8px'>", "hr", kHeight, "12px"},
        {"<hr style='border-top-width:4px'>", "hr", TOVA_STYLE_NAME_BORDER_TOP_WIDTH, "0px"},
        {"<hr>", "hr", TOVA_STYLE_NAME_MARGIN_TOP, "0px"},
        {"<hr>", "hr", TOVA_STYLE_NAME_MARGIN_BOTTOM, "0px"},
        {"<hr style='margin-top:5px'>", "hr", TOVA_STYLE_NAME_MARGIN_TOP, "5px"},
        {"<hr style='border-top-color:red'>", "hr", TOVA_STYLE_NAME_BORDER_TOP_COLOR, no_color},
        {"<hr style='background-color:red'>", "hr", TOVA_STYLE_NAME_BACKGROUND_COLOR, no_color},
        {"<hr style='width:100px;border-left-width:2px;border-bottom-width:3px'>", "hr", kWidth, "105px"},
        {"<hr style='width:100px;border-left-width:1em'>", "hr", kWidth, "102px"},
        {"<hr style='width:239px'>", "hr", kWidth, "100%"},
        {"<hr style='width:0px'>", "hr", kWidth, "100%"},
        {"<hr style='width:236px'>", "hr", kWidth, "238px"},
        {"<hr style='width:50%'>", "hr", kWidth, "50%"},
        {"<form action=f><input></form>", "input", kWidth, "100%"},
        {"<form action=f><input type=password></form>", "input", kWidth, "100%"},
        {"<form action=f><input size=4></form>", "input", kWidth, "-"},
        {"<form action=f><input type=checkbox></form>", "input", kWidth, "-"},
        {"<form action=f><textarea>t</textarea></form>", "textarea", kWidth, "100%"},
        {"<form action=f><textarea cols=4>t</textarea></form>", "textarea", kWidth, "-"},
        {"<li>x", "li", kMarginLeft, "256/256em"},
        {"<li style='list-style-type:square'>x", "li", kMarginLeft, "256/256em"},
        {"<li style='list-style-type:lower-roman'>x", "li", kMarginLeft, "384/256em"},
        {"<ol><li style='list-style-type:disc'>x</ol>", "li", TOVA_STYLE_NAME_LIST_STYLE_TYPE,
         "enum " + std::to_string(TOVA_STYLE_ENUM_DECIMAL)},
        {"<ul><li style='list-style-type:upper-alpha'>x</ul>", "li", TOVA_STYLE_NAME_LIST_STYLE_TYPE,
         "enum " + std::to_string(TOVA_STYLE_ENUM_DISC)},
        {"<ol><li style='list-style-type:lower-alpha'>x</ol>", "li", TOVA_STYLE_NAME_LIST_STYLE_TYPE,
         "enum " + std::to_string(TOVA_STYLE_ENUM_LOWER_ALPHA)},
        {"<table width=100 height=20><tr><td width=5>x</table>", "table", kWidth, autoWidth},
        {"<table width=100 height=20><tr><td width=5>x</table>", "table", kHeight, autoWidth},
        {"<table><tr><td width=5>x</table>", "td", kWidth, autoWidth},
        {"<marquee loop=3>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, "3px"},
        {"<marquee loop=15>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, "15px"},
        {"<marquee loop=16>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, "16px"},
        {"<marquee loop=0>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, "16px"},
        {"<marquee>x</marquee>", "marquee", TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, "16px"},
    };
    // A new page for each row, because the style can only be read after a complete make, and the
    // rules change both the tree and the computed values.
    for (const Row& row : rows) {
        Unhook(fPage);
        ASSERT_TRUE(Fresh());
        Hook(fPage);
        const auto tuples = StyleOf(std::string("<html><body>") + row.html + "</body></html>", row.element);
        EXPECT_EQ(Property(tuples, row.property), row.value) << row.html << " " << row.property;
    }
}

TEST_F(Brek2PageMakerTest, TheDivAroundARuleSpansTheLine)
{
    // The document has no div of its own, so the one looked up is the div added around the rule.
    // It spans the whole line although the rule is 50% wide, so that nothing else is laid out
    // beside it.
    Body("<body><hr style='width:50%'>");
    const auto div = Style(fPage.Element("div"));
    EXPECT_EQ(Property(div, TOVA_STYLE_NAME_WIDTH), "100%");
    EXPECT_EQ(Property(div, TOVA_STYLE_NAME_MARGIN_LEFT), "0px");
    EXPECT_EQ(Property(div, TOVA_STYLE_NAME_MARGIN_RIGHT), "0px");
    EXPECT_EQ(Property(div, TOVA_STYLE_NAME_FLOAT), "enum " + std::to_string(TOVA_STYLE_ENUM_NONE));
    // The counterpart needs its own page: a div written in the document must not get the width of
    // an added one.
    Unhook(fPage);
    ASSERT_TRUE(Fresh());
    Hook(fPage);
    const auto plain = StyleOf("<body><div>x</div>", "div");
    EXPECT_EQ(Property(plain, TOVA_STYLE_NAME_WIDTH), "-") << "an author's div is left alone";
}

// Sets an attribute on an element of the fixture's tree (the operator's
// dialect attributes the plain HTML parser does not keep among them).
void SetAttr(Page& page, tova_pix element, const char* name, const char* value)
{
    TAttrName attr{};
    // A name found in the HTML attribute table is stored by its known token, and other names are
    // stored by their text. Both kinds of name are tidied at the end, once the attribute is set.
    const TToken* known = HTMLAttributeInfo_Find(name, int32_t(std::strlen(name)));
    ASSERT_TRUE(known ? TAttrName_InitKnown(&attr, cTova_LangHTML, known)
                      : TAttrName_InitText(&attr, cTova_LangAnonymous, name, int32_t(std::strlen(name))));
    ASSERT_TRUE(TOutlineItem_SetAttr(&page.fOutline, element, &attr, value, int32_t(std::strlen(value)), tova_false));
    TAttrName_Tidy(&attr);
}

bool Check(Page& page, tova_pix element, const char* url, bool video)
{
    // The string belongs to this helper: it is made, lent to the check for the one call and
    // deleted again. The result is kept in a variable so that the delete comes before the return.
    const TFixedString fixed = FixedString_NewCS(url);
    EXPECT_TRUE(fixed);
    const bool ok = TBrowser_BREK2_CheckLink(&page.fMaker, element, nullptr, fixed, video ? tova_true : tova_false);
    TFixedString_Delete(fixed);
    return ok;
}

TEST_F(Brek2PageMakerTest, LinksAreCheckedByTheirSchemeAndNumber)
{
    struct Row {
        const char* url;
        bool cti, video, link;
    };
    // tel-av is accepted only when the caller allows video, and a number with "/123" only when the
    // link has the cti attribute, whose value may be empty. "tel:12" is too short. Schemes are
    // compared without regard to case, as HTTPS shows.
    const Row rows[] = {
        {"tel:12", false, false, false},
        {"tel:0312345678", false, false, true},
        {"tel-av:0312345678", false, false, false},
        {"tel-av:0312345678", false, true, true},
        {"tel:0312345678/123", false, false, false},
        {"tel:0312345678/123", true, false, true},
        {"javascript:alert(1)", false, false, false},
        {"ftp://h/f", false, false, false},
        {"http://h/", false, false, true},
        {"HTTPS://h/", false, false, true},
        {"mailto:a@h", false, false, true},
        {"file:///x", false, false, true},
    };
    ASSERT_TRUE(fPage.Parse("<body><a href=x>c</a><a href=y>d</a>"));
    // The check takes the page maker, so the maker is started, but no step is run: the tree stays
    // exactly as parsed.
    ASSERT_TRUE(fPage.Start());
    // The second link is the one with cti. A row picks its element by index, 1 for cti and 0 for
    // the plain link.
    SetAttr(fPage, fPage.Element("a", 1), "cti", "");
    for (const Row& row : rows)
        EXPECT_EQ(Check(fPage, fPage.Element("a", row.cti ? 1 : 0), row.url, row.video), row.link)
            << row.url << (row.cti ? " cti" : "") << (row.video ? " video" : "");
    // At 409 characters this URL takes the path for long strings, and it must be judged like a
    // short one.
    const std::string long_url = "http://h/" + std::string(400, 'a');
    EXPECT_TRUE(Check(fPage, fPage.Element("a"), long_url.c_str(), false)) << "past the stack buffer";
    // The procedure installed as the class's link filter refuses an empty URL.
    EXPECT_EQ(TBrowser_BREK2_CheckLinkNoVideo(&fPage.fMaker, fPage.Element("a"), nullptr, TURLString{}), tova_false);
}

TEST_F(Brek2PageMakerTest, ViewerContentLinksFollowTheirPart)
{
    ASSERT_TRUE(fPage.Parse("<body>"));
    ASSERT_TRUE(fPage.Start());
    TPageOutline* outline = &fPage.fOutline;
    const tova_pix body = fPage.Element("body");
    // The parts are added by hand below the body, after the start, and no step follows. The checks
    // therefore see the tree just as it is built here.
    const tova_pix system = TPageOutline_AddHTMLElement(outline, &cTova_ViewerSystemInfo, body, -1);
    const tova_pix user = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, body, -1);
    const tova_pix based = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, body, -1);
    ASSERT_TRUE(system && user && based);
    // This part has a base URL of its own, which is what lets a link without any href pass in the
    // last rows.
    SetAttr(fPage, based, "DUMMY_BASE_URL", "http://h/");
    // The pane shows viewer content whose item 1 is a card page, item 0 not.
    const tova_pix card = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, body, -1);
    const tova_pix page = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, body, -1);
    ASSERT_TRUE(card && page);
    // The index ties a part to an item of the viewer record: card leads to item 1, the card page,
    // and page to item 0, the HTML page.
    SetAttr(fPage, card, "VwrContentIdx", "1");
    SetAttr(fPage, page, "VwrContentIdx", "0");
    TContent* shown = TContent_New();
    ASSERT_TRUE(shown);
    // A local record, so it has to be detached from the content at the end of the test, before the
    // content is released.
    TViewerContent viewer{};
    viewer.fCount = 2;
    viewer.fItems[0].fMIMEType = TOVA_MIME_TEXT_HTML;
    viewer.fItems[1].fMIMEType = TOVA_BREK2_MIME_CARD_PAGE;
    TViewerContent_Attach(shown, &viewer);
    fPage.fPane->fContent = shown;
    const TElementInfo* a = HTMLElementInfo_Find("a", 1);
    struct Row {
        tova_pix part;
        const char* href;  // nil: none
        const char* url;
        bool link;
    };
    // In the system part even ftp passes. In a user part the href as written decides together with
    // the resolved URL: "#top" and http pass, "rel.html" is refused although it resolves to http.
    // A card page also takes relative and empty hrefs, but not ftp. A missing href is refused
    // there, though it passes for http in the part with its own base URL.
    const Row rows[] = {
        {system, "ftp://h/", "ftp://h/", true},
        {user, "#top", "http://h/p#top", true},
        {user, "ftp://h/", "ftp://h/", false},
        {user, "http://h/", "http://h/", true},
        {user, "rel.html", "http://h/rel.html", false},
        {page, "rel.html", "http://h/rel.html", false},
        {card, "rel.html", "http://h/rel.html", true},
        {card, "", "http://h/", true},
        {page, "", "http://h/", false},
        {card, "ftp://h/", "ftp://h/", false},
        {user, nullptr, "http://h/", false},
        {card, nullptr, "http://h/", false},
        {user, "http://h/", "tel:12", false},
        {based, nullptr, "http://h/", true},
        {based, nullptr, "ftp://h/", false},
    };
    for (const Row& row : rows) {
        // A new link is appended for each row, so attributes from an earlier row cannot be
        // mistaken for its own.
        const tova_pix link = TPageOutline_AddHTMLElement(outline, a, row.part, -1);
        ASSERT_TRUE(link);
        // Nil leaves the attribute out and an empty string sets it to nothing. The two are
        // different cases: in the card page "" passes and nil does not.
        if (row.href) SetAttr(fPage, link, "href", row.href);
        EXPECT_EQ(Check(fPage, link, row.url, false), row.link) << (row.href ? row.href : "-") << " " << row.url;
    }
    TViewerContent_Attach(shown, nullptr);
    fPage.fPane->fContent = nullptr;
    TContent_Release(shown);
}

TEST_F(Brek2PageMakerTest, FormControlsAreTidiedBeforeTheirLayout)
{
    FreshBody("<body><form action=f><input type=radio name=a checked><input type=radio name=a checked>"
              "<input type=radio name=b checked><input type=submit value=''><input type=checkbox value=''>"
              "<input type=text value=''><select><option selected>a<option>b<option selected>c</select>"
              "<select multiple><option selected>d<option selected>e</select></form>");
    // Tells whether the n-th element of that name still has the attribute; its value does not
    // count. Numbering follows the document: inputs 0 and 1 are the radio buttons named a, 2 is b,
    // 3 the submit button, 4 the checkbox and 5 the text field. Options 0 to 2 are in the single
    // choice, 3 and 4 in the multiple one.
    auto has = [&](const char* name, int32_t n, const char* attr) {
        int32_t offset = 0, length = 0;
        return TOutlineItem_FindAttr(&fPage.fOutline, fPage.Element(name, n), attr, int32_t(std::strlen(attr)), -1,
                                     cTova_LangAnonymous, &offset, &length) != 0;
    };
    EXPECT_TRUE(has("input", 0, "checked"));
    EXPECT_FALSE(has("input", 1, "checked")) << "the first checked button of a name wins";
    EXPECT_TRUE(has("input", 2, "checked")) << "another name";
    EXPECT_FALSE(has("input", 3, "value"));
    EXPECT_FALSE(has("input", 4, "value"));
    EXPECT_TRUE(has("input", 5, "value")) << "a text field keeps its empty value";
    EXPECT_TRUE(has("option", 0, "selected"));
    // Among the selected options of a single choice the first one wins, as with the radio buttons.
    // Option 1 was never selected, so option 2 is the one that loses its mark.
    EXPECT_FALSE(has("option", 2, "selected"));
    EXPECT_TRUE(has("option", 3, "selected"));
    EXPECT_TRUE(has("option", 4, "selected")) << "a multiple choice keeps them all";
}

TEST_F(Brek2PageMakerTest, AStyleSheetWithoutTypeIsNotRead)
{
    const int32_t color = TOVA_STYLE_NAME_COLOR;
    // Both documents differ only in the type attribute, so the paragraph's missing colour can come
    // from nothing else. "-" means that the computed style has no colour value at all.
    FreshBody("<head><style>p{color:#ff0000}</style></head><body><p>x</p>");
    EXPECT_EQ(Property(Style(fPage.Element("p")), color), "-");
    FreshBody("<head><style type=text/css>p{color:#ff0000}</style></head><body><p>x</p>");
    EXPECT_NE(Property(Style(fPage.Element("p")), color), "-");
}

TEST_F(Brek2PageMakerTest, AnElementTheHandsetKeepsStillLoadsAsBefore)
{
    FreshBody("<body><img src=a.gif><a href=x><img src=b.gif></a><hr>");
    // Two images, one bare and one in a link, must both have a non-zero object word after the
    // make, although the operator's rules run on the same elements.
    EXPECT_NE(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("img", 0), TOVA_PMAKER_WORD_OBJECT), 0);
    EXPECT_NE(THTMLPageMaker_ElementWord(&fPage.fMaker, fPage.Element("img", 1), TOVA_PMAKER_WORD_OBJECT), 0);
}

TEST_F(Brek2PageMakerTest, StyledDivisionsAreMarqueeAndBlinkRegions)
{
    struct Row {
        const char* html;
        const char* body;
    };
    // A region counts by its computed style as well as by its tag, in both directions: a styled
    // span inside a marquee is unwrapped, and so is a blink tag inside a span that blinks by
    // style. Underline is no blink, so the last row keeps its blink element.
    const Row rows[] = {
        {"<body><div style='display:-wap-marquee'><p>x</p></div>", "body(div('x' >IGNORED<))"},
        {"<body><a href=u><span style='display:-wap-marquee'>m</span></a>", "body(a('m' >IGNORED<))"},
        {"<body><marquee><span style='display:-wap-marquee'>m</span></marquee>", "body(marquee('m' >IGNORED<))"},
        {"<body><blink><span style='text-decoration:blink'>b</span></blink>", "body(blink('b' >IGNORED<))"},
        {"<body><span style='text-decoration:blink'><blink>b</blink></span>", "body(span('b' >IGNORED<))"},
        // A blinking div may scroll; a plain one may not.
        {"<body><marquee><div style='text-decoration:blink'>d</div></marquee>", "body(marquee(div('d')))"},
        {"<body><marquee><div>d</div></marquee>", "body(marquee('d' >IGNORED<))"},
        {"<body><div style='text-decoration:underline'><blink>b</blink></div>", "body(div(blink('b')))"},
    };
    for (const Row& row : rows) EXPECT_EQ(FreshBody(row.html), row.body) << row.html;

    // A blinking span that stays in a marquee is turned into a block. The same span in the plain
    // body below is the control case.
    FreshBody("<body><marquee><span style='text-decoration:blink'>d</span></marquee>");
    EXPECT_EQ(Property(Style(fPage.Element("span")), TOVA_STYLE_NAME_DISPLAY),
              "enum " + std::to_string(TOVA_STYLE_ENUM_BLOCK));
    FreshBody("<body><span style='text-decoration:blink'>d</span>");
    EXPECT_NE(Property(Style(fPage.Element("span")), TOVA_STYLE_NAME_DISPLAY),
              "enum " + std::to_string(TOVA_STYLE_ENUM_BLOCK)) << "outside a marquee it stays inline";
    // The loop count given by style meets the same upper limit as the attribute: 20 is cut to 16.
    FreshBody("<body><div style='display:-wap-marquee;-wap-marquee-loop:20'>d</div>");
    EXPECT_EQ(Property(Style(fPage.Element("div")), TOVA_STYLE_NAME_WAP_MARQUEE_LOOP), "16px");
}

TEST_F(Brek2PageMakerTest, InclusionsAreReadyWhenWholeAndOfTheirKind)
{
    // The content's kind, bytes, type and state, and the inclusion's flag, followed by the answers
    // expected from the image check and the animation check. Both checks run on every row, so a
    // row also shows which of them must refuse.
    struct Row {
        int16_t kind;
        const char* bytes;
        int32_t length;
        int32_t type;
        bool done, failed;
        uint32_t flag;
        bool image, animation;
    };
    // Whole animation headers the player reads, plain and compressed.
    swf_writer::Movie movie;
    movie.fTags = {swf_writer::ShowFrame(), swf_writer::End()};
    // These strings must stay alive while the rows are used, since the rows hold bare pointers
    // into them. They contain zero bytes, which is why each row has an explicit length.
    const std::string plain = swf_writer::Write(movie, false);
    const std::string packed = swf_writer::Write(movie, true);
    std::string foreign = plain;
    // Only the first byte differs from the good movie, so a refusal is due to the signature alone.
    foreign[0] = 'X';
    // An image is ready when it is finished without error, has bytes and carries the flag 0x40.
    // Its type is not asked, as the last row shows with Flash bytes. An animation needs the Flash
    // type and a header that can be read whole: the four bytes of "FWS\x04" are finished without
    // error and are still not enough.
    const Row rows[] = {
        {0, "GIF89a..", 8, 1, true, false, 0x40, true, false},
        {0, "GIF89a..", 8, 1, true, false, 0, false, false},
        {0, "", 0, 1, true, false, 0x40, false, false},
        {0, "GIF89a..", 8, 1, false, false, 0x40, false, false},
        {0, "GIF89a..", 8, 1, true, true, 0x40, false, false},
        {1, plain.c_str(), int32_t(plain.size()), TOVA_BREK2_MIME_FLASH, true, false, 0, false, true},
        {1, packed.c_str(), int32_t(packed.size()), TOVA_BREK2_MIME_FLASH, true, false, 0, false, true},
        {1, foreign.c_str(), int32_t(foreign.size()), TOVA_BREK2_MIME_FLASH, true, false, 0, false, false},
        {1, plain.c_str(), int32_t(plain.size()), 1, true, false, 0, false, false},
        {1, "FWS\x04", 4, TOVA_BREK2_MIME_FLASH, true, false, 0, false, false},
        {0, "FWS\x04\x10\0\0\0", 8, TOVA_BREK2_MIME_FLASH, true, false, 0x40, true, false},
    };
    for (const Row& row : rows) {
        TContent* content = TContent_New();
        ASSERT_NE(content, nullptr);
        const int32_t length = row.length;
        ASSERT_TRUE(content_bytes_test::Receive(content, row.bytes, length));
        // The announced length is set equal to what was received, so no row here fails for being
        // incomplete by its length.
        content->fSpec->fCore->fContentLength = length;
        TContent_StoreContentType(content, row.type, tova_false);
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, row.done ? tova_true : tova_false);
        if (row.failed) TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_ERROR, tova_true);
        TPageInclusion inclusion{};
        inclusion.fInclusionType = row.kind;
        inclusion.fContent = content;
        inclusion.fFlag = row.flag;
        // The answers are compared as bool, since the procedures return a number in which any
        // non-zero value means ready.
        EXPECT_EQ(TBrowser_BREK2_ImageInclusionReady(tova_pix_nil, &inclusion, nullptr) != 0, row.image)
            << row.kind << " " << row.bytes;
        EXPECT_EQ(TBrowser_BREK2_AnimationInclusionReady(tova_pix_nil, &inclusion, nullptr) != 0, row.animation)
            << row.kind << " " << row.bytes;
        // The inclusion only borrowed the content, so it is released after both checks are done.
        TContent_Release(content);
    }
    // An inclusion without content must be refused, not read through. Both kinds are tried, as
    // each is handled by its own procedure.
    TPageInclusion empty{};
    EXPECT_FALSE(TBrowser_BREK2_ImageInclusionReady(tova_pix_nil, &empty, nullptr));
    empty.fInclusionType = 1;
    EXPECT_FALSE(TBrowser_BREK2_AnimationInclusionReady(tova_pix_nil, &empty, nullptr));
}

// The oldest handsets take an animation as ready once it is whole by its
// announced length and finished without error; its bytes are not read.
TEST_F(Brek2PageMakerTest, TheOldestBuildTakesAnAnimationByItsLength)
{
    TKernelGeneration oldest{};
    oldest.fPackageOldest = true;
    // The object has a name so that it lasts to the end of the test. A temporary would be gone at
    // the end of this line, before the first row.
    TKernelGenerationStandIn as_oldest(oldest);
    // Received and announced lengths must agree: 4 of 4 is ready, and so is 0 of 0, but 4 of 9 is
    // not. An announced length of -1 stands for none given and never matches. The type must still
    // be Flash.
    const struct {
        const char* name;
        int32_t type, received, announced;
        bool done, failed, ready;
    } rows[] = {
        {"whole", TOVA_BREK2_MIME_FLASH, 4, 4, true, false, true},
        {"whole and empty", TOVA_BREK2_MIME_FLASH, 0, 0, true, false, true},
        {"not finished", TOVA_BREK2_MIME_FLASH, 4, 4, false, false, false},
        {"failed", TOVA_BREK2_MIME_FLASH, 4, 4, true, true, false},
        {"announced longer", TOVA_BREK2_MIME_FLASH, 4, 9, true, false, false},
        {"not announced", TOVA_BREK2_MIME_FLASH, 4, -1, true, false, false},
        {"no animation", 1, 4, 4, true, false, false},
    };
    for (const auto& row : rows) {
        TContent* content = TContent_New();
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(content_bytes_test::Receive(content, "XYZW", row.received)) << "bytes no player would take";
        content->fSpec->fCore->fContentLength = row.announced;
        TContent_StoreContentType(content, row.type, tova_false);
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, row.done ? tova_true : tova_false);
        if (row.failed) TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_ERROR, tova_true);
        TPageInclusion inclusion{};
        inclusion.fInclusionType = 1;
        inclusion.fContent = content;
        EXPECT_EQ(TBrowser_BREK2_AnimationInclusionReady(tova_pix_nil, &inclusion, nullptr) != 0, row.ready)
            << row.name;
        TContent_Release(content);
    }
}

TEST_F(Brek2PageMakerTest, TheHookWrapsAClassOnceAndGivesItsProceduresBack)
{
    // A class separate from the fixture's page. That page already holds one of the two places,
    // this class takes the second, and so the third class below must be refused.
    THTMLPageMakerClass cls;
    THTMLPageMaker_InitClass(&cls, nullptr);
    // The standard procedure is remembered before hooking, to prove that unhooking restores that
    // very pointer and not merely some default.
    const TPageMakerPassProc start = cls.fLoadPass.fElementEnter;
    EXPECT_EQ(TBrowser_BREK2_HookPageMaker(&cls), tova_true);
    EXPECT_EQ(TBrowser_BREK2_HookPageMaker(&cls), tova_false) << "wrapped twice, the standard would be lost";
    EXPECT_EQ(cls.fLoadPass.fElementEnter, &TBrowser_BREK2_ElementStart);
    EXPECT_EQ(cls.fLinkFilterProc, &TBrowser_BREK2_CheckLinkNoVideo);
    THTMLPageMakerClass third;
    THTMLPageMaker_InitClass(&third, nullptr);
    EXPECT_EQ(TBrowser_BREK2_HookPageMaker(&third), tova_false) << "room for the HTML and viewer classes only";
    // The place has to be given up before cls goes out of scope, or the record of wrapped classes
    // would keep a class that no longer exists. The third class was refused and needs no unhook.
    TBrowser_BREK2_UnhookPageMaker(&cls);
    EXPECT_EQ(cls.fLoadPass.fElementEnter, start);
    EXPECT_EQ(cls.fLoadPass.fElementLeave, nullptr);
    EXPECT_EQ(cls.fLinkFilterProc, nullptr);
}

// The input mode each control's host window is made with.
int32_t gMadeMode = -1;
// An input host with only its first procedure filled in, the one that makes a window. The lambda
// must become a plain function pointer and so cannot capture, which is why the mode it sees goes
// into a global variable.
const TPageInputHostProcs kModeHost = {
    [](const TAWSPageInputSpec* spec, int32_t* out_width, int32_t* out_height) -> intptr_t {
        gMadeMode = spec->fInputMode;
        *out_width = 60;
        *out_height = 20;
        return 3;
    },
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

TEST_F(Brek2PageMakerTest, TheInputModeOfAFieldReachesItsControl)
{
    struct Row {
        const char* control;
        const char* nxstyle;  // nil: none
        int32_t mode;
    };
    // The attribute knows the digits 2, 3 and 4; "5", "0", "12", an empty value and no attribute
    // give hiragana. When the style names a format, the attribute is not asked: "*<ja:n>" gives
    // numeric in spite of "2". The unknown "NNNN" gives hiragana and does not fall back to the "3"
    // of the attribute.
    const Row rows[] = {
        {"<input type=text>", nullptr, TOVA_BREK2_INPUT_HIRAGANA},
        {"<input type=text>", "2", TOVA_BREK2_INPUT_HALF_KATAKANA},
        {"<input type=password>", "4", TOVA_BREK2_INPUT_NUMERIC},
        {"<textarea>t</textarea>", "3", TOVA_BREK2_INPUT_ALPHANUMERIC},
        {"<input type=text>", "5", TOVA_BREK2_INPUT_HIRAGANA},
        {"<input type=text>", "0", TOVA_BREK2_INPUT_HIRAGANA},
        {"<input type=text>", "12", TOVA_BREK2_INPUT_HIRAGANA},
        {"<input type=text>", "", TOVA_BREK2_INPUT_HIRAGANA},
        // The style wins over the attribute, an unknown format included.
        {"<input type=text style='-wap-input-format:\"*<ja:n>\"'>", "2", TOVA_BREK2_INPUT_NUMERIC},
        {"<input type=text style='-wap-input-format:\"*<ja:hk>\"'>", nullptr, TOVA_BREK2_INPUT_HALF_KATAKANA},
        {"<textarea style='-wap-input-format:\"*<ja:en>\"'>t</textarea>", "4", TOVA_BREK2_INPUT_ALPHANUMERIC},
        {"<input type=text style='-wap-input-format:\"*<ja:h>\"'>", "3", TOVA_BREK2_INPUT_HIRAGANA},
        {"<input type=text style='-wap-input-format:\"NNNN\"'>", "3", TOVA_BREK2_INPUT_HIRAGANA},
    };
    // The host is set for the page depot as a whole, not for one page, so it must be taken back at
    // the end of the test.
    TPageDepot_SetInputHost(&kModeHost);
    for (const Row& row : rows) {
        const std::string html = std::string("<body><form action=f>") + row.control + "</form>";
        const bool area = std::strncmp(row.control, "<textarea", 9) == 0;
        Unhook(fPage);
        ASSERT_TRUE(Fresh());
        Hook(fPage);
        ASSERT_TRUE(fPage.Parse(html));
        // The attribute is added between parsing and making, on the element the row's control
        // produced, so that it is there when the control is made.
        if (row.nxstyle) {
            TAttrName name{};
            ASSERT_TRUE(TAttrName_InitText(&name, cTova_LangAnonymous, "nxstyle", 7));
            EXPECT_TRUE(TOutlineItem_SetAttr(&fPage.fOutline, fPage.Element(area ? "textarea" : "input"), &name,
                                             row.nxstyle, int32_t(std::strlen(row.nxstyle)), tova_false));
            TAttrName_Tidy(&name);
        }
        // Reset before each make, so that a row whose control is never made shows -1 and not the
        // mode of the row before.
        gMadeMode = -1;
        EXPECT_EQ(StartParsed(), TOVA_PAGEMAKER_DONE) << html;
        EXPECT_EQ(gMadeMode, row.mode) << html << " nxstyle " << (row.nxstyle ? row.nxstyle : "none");
    }
    // Without the package a control has no input mode.
    Unhook(fPage);
    // This page is left unhooked on purpose, which shows that the mode comes from the operator's
    // procedures. It is hooked again below because TearDown unhooks it.
    ASSERT_TRUE(Fresh());
    gMadeMode = -1;
    EXPECT_EQ(fPage.Make("<body><form action=f><input type=text></form>"), TOVA_PAGEMAKER_DONE);
    EXPECT_EQ(gMadeMode, 0);
    Hook(fPage);
    TPageDepot_SetInputHost(nullptr);
}

TEST_F(Brek2PageMakerTest, AnObjectsFallbackIsNotLaidOutButWhatFollowsIs)
{
    const std::string html = "<body><object declare type=application/x-shockwave-flash data=a.swf><span>f</span></object>"
                             "<p>after</p><object declare type=application/x-jam data=http://h/b.jam></object><b>b</b>";
    // The span inside the object is still in the tree. Only its box is missing, so the rule acts
    // on the layout and not on the outline.
    EXPECT_EQ(FreshBody(html), "body(object(span('f')) p('after') object b('b'))");
    EXPECT_TRUE(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("object")));
    EXPECT_FALSE(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("span")));
    EXPECT_TRUE(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("p")));
    EXPECT_TRUE(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("b")));
    // The plain page maker, which knows the type the same, shows it.
    Unhook(fPage);
    ASSERT_TRUE(Fresh());
    Hook(fPage);
    // Hook is called first for the types it registers, and then only the procedures are taken off
    // again. The two makes thus differ in the wrapped class alone, and the span now gets its box.
    TBrowser_BREK2_UnhookPageMaker(&fPage.fClass);
    ASSERT_EQ(fPage.Make(html), TOVA_PAGEMAKER_DONE);
    EXPECT_TRUE(THTMLPageMaker_ElementBox(&fPage.fMaker, fPage.Element("span")));
    // Wrapped again so that TearDown finds the page as Hook left it.
    ASSERT_TRUE(TBrowser_BREK2_HookPageMaker(&fPage.fClass));
}

TEST_F(Brek2PageMakerTest, WhatAnObjectHoldsIsNotPreparedButWhatFollowsIs)
{
    const int32_t color = TOVA_STYLE_NAME_COLOR;
    const char* sheet = "<style type=text/css>p{color:#ff0000}</style>";
    // The rule holds with and without declare. For each, the same sheet is placed once inside the
    // object, where it must not colour the paragraph, and once right after it, where it must.
    for (const char* declare : {"declare", ""}) {
        FreshBody(std::string("<body><object ") + declare + " type=application/x-shockwave-flash data=a.swf>" +
                  sheet + "</object><p>x</p>");
        EXPECT_EQ(Property(Style(fPage.Element("p")), color), "-") << declare;
        FreshBody(std::string("<body><object ") + declare + " type=application/x-shockwave-flash data=a.swf>" +
                  "</object>" + sheet + "<p>x</p>");
        EXPECT_NE(Property(Style(fPage.Element("p")), color), "-") << declare;
    }
}

TEST_F(Brek2PageMakerTest, AMailInViewerContentDrawsItsLinksAsPagesDo)
{
    struct Row {
        int32_t type;
        bool rules;
    };
    // The type of the viewer part decides: both mail types get the rules for links, while an HTML
    // page and a card page do not.
    const Row rows[] = {
        {TOVA_BREK2_MIME_MAIL_HTML, true},
        {TOVA_BREK2_MIME_MAIL_TEXT, true},
        {TOVA_MIME_TEXT_HTML, false},
        {TOVA_BREK2_MIME_CARD_PAGE, false},
    };
    for (const Row& row : rows) {
        Unhook(fPage);
        ASSERT_TRUE(Fresh());
        Hook(fPage);
        ASSERT_TRUE(fPage.Parse("<body>"));
        TPageOutline* outline = &fPage.fOutline;
        const tova_pix user = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, fPage.Element("body"), -1);
        ASSERT_TRUE(user);
        SetAttr(fPage, user, "VwrContentIdx", "0");
        const tova_pix link = TPageOutline_AddHTMLElement(outline, HTMLElementInfo_Find("a", 1), user, -1);
        ASSERT_TRUE(link);
        SetAttr(fPage, link, "href", "http://h/");
        TViewerContent viewer{};
        // The viewer is shown before the make starts, because the rules ask for the type of the
        // part while the page is made.
        TContent* shown = ShowViewer(&viewer, row.type);
        ASSERT_TRUE(shown);
        EXPECT_EQ(StartParsed(), TOVA_PAGEMAKER_DONE);
        // Without the rules a visited link keeps the page maker's own link colour.
        EXPECT_EQ(PseudoColour(link, TOVA_CSS_PSEUDO_LINK), 0x0000FFu) << row.type;
        // The visited state is what tells the two cases apart: red with the rules, the same blue
        // as an unvisited link without them.
        EXPECT_EQ(PseudoColour(link, TOVA_CSS_PSEUDO_VISITED), row.rules ? 0xFF0000u : 0x0000FFu) << row.type;
        EndViewer(shown);
    }
}

// The older handsets put a mail's own image ("cid:") in a `div` of its own.
TEST_F(Brek2PageMakerTest, OlderHandsetsWrapAMailsOwnImageInADiv)
{
    struct Row {
        int32_t type;  // of the viewer part
        const char* src;
        bool older;
        const char* part;
    };
    // Three conditions must hold together: the older rules, a mail part and a src containing
    // "cid:". The text may stand anywhere, so "x-cid:p1@m" and "xcid:" count, while "xcid" without
    // the colon does not. >UNKNOWN< is the name the user part prints in the outline.
    const Row rows[] = {
        {TOVA_BREK2_MIME_MAIL_HTML, "cid:p1@m", true, ">UNKNOWN<(div(img))"},
        {TOVA_BREK2_MIME_MAIL_HTML, "x-cid:p1@m", true, ">UNKNOWN<(div(img))"},
        {TOVA_BREK2_MIME_MAIL_HTML, "xcid:", true, ">UNKNOWN<(div(img))"},
        {TOVA_BREK2_MIME_MAIL_HTML, "xcid", true, ">UNKNOWN<(img)"},
        {TOVA_BREK2_MIME_MAIL_HTML, "cid:p1@m", false, ">UNKNOWN<(img)"},
        {TOVA_BREK2_MIME_MAIL_HTML, "http://h/a.gif", true, ">UNKNOWN<(img)"},
        {TOVA_BREK2_MIME_MAIL_HTML, "", true, ">UNKNOWN<(img)"},
        {TOVA_MIME_TEXT_HTML, "cid:p1@m", true, ">UNKNOWN<(img)"},
    };
    TBrowserBrek2 package{};
    for (const Row& row : rows) {
        package.fOlderRules = row.older ? tova_true : tova_false;
        FreshFor(&package);
        ASSERT_TRUE(fPage.Parse("<body>"));
        TPageOutline* outline = &fPage.fOutline;
        const tova_pix user = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, fPage.Element("body"), -1);
        ASSERT_TRUE(user);
        SetAttr(fPage, user, "VwrContentIdx", "0");
        const tova_pix image = TPageOutline_AddHTMLElement(outline, HTMLElementInfo_Find("img", 3), user, -1);
        ASSERT_TRUE(image);
        // An empty src in a row means that the image gets no such attribute at all.
        if (row.src[0]) SetAttr(fPage, image, "src", row.src);
        TViewerContent viewer{};
        TContent* shown = ShowViewer(&viewer, row.type);
        ASSERT_TRUE(shown);
        EXPECT_EQ(StartParsed(), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(Outline(fPage, user, ""), row.part) << row.src << " " << row.type << (row.older ? " older" : "");
        EndViewer(shown);
        fPage.fBrowser->fBrek2 = nullptr;
    }
}

TEST_F(Brek2PageMakerTest, AViewerTableWritesInTheColourOfItsPart)
{
    struct Row {
        bool user;  // else the table is in the viewer's own part
        bool viewer;  // the parts are there
        const char* colour;
        bool older = false;
    };
    // The nearest part around the table gives the colour. The user part lies inside the system
    // part, so its colour wins when it is there, and the system part's is used otherwise. Under
    // the older rules the parts do not count, and the table takes 0 in both cases.
    const Row rows[] = {
        {true, true, "colour 1193046"},   // #123456, the user part's
        {false, true, "colour 6636321"},  // #654321, the system part's
        {true, false, "colour 0"},        // the page's text colour
        // The older handsets' table writes in the page's colour.
        {true, true, "colour 0", true},
        {false, true, "colour 0", true},
    };
    TBrowserBrek2 package{};
    package.fOlderRules = tova_true;
    for (const Row& row : rows) {
        FreshFor(row.older ? &package : nullptr);
        ASSERT_TRUE(fPage.Parse(row.viewer ? "<body>" : "<body><div><table><tr><td>t</table></div>"));
        if (row.viewer) {
            TPageOutline* outline = &fPage.fOutline;
            const tova_pix body = fPage.Element("body");
            const tova_pix system = TPageOutline_AddHTMLElement(outline, &cTova_ViewerSystemInfo, body, -1);
            ASSERT_TRUE(system);
            SetAttr(fPage, system, "style", "color:#654321");
            tova_pix part = system;
            // The user part is nested in the system part rather than placed beside it, so that the
            // row shows which of two enclosing colours is chosen.
            if (row.user) {
                part = TPageOutline_AddHTMLElement(outline, &cTova_ViewerUserInfo, system, -1);
                ASSERT_TRUE(part);
                SetAttr(fPage, part, "style", "color:#123456");
            }
            const tova_pix div = TPageOutline_AddHTMLElement(outline, HTMLElementInfo_Find("div", 3), part, -1);
            ASSERT_TRUE(div && TPageOutline_AddHTMLElement(outline, HTMLElementInfo_Find("table", 5), div, -1));
        }
        EXPECT_EQ(StartParsed(), TOVA_PAGEMAKER_DONE);
        EXPECT_EQ(Property(Style(fPage.Element("table")), TOVA_STYLE_NAME_COLOR), row.colour) << row.user << row.older;
        fPage.fBrowser->fBrek2 = nullptr;
    }
}

TEST_F(Brek2PageMakerTest, AnEmbeddedObjectIsNoHigherThanThreeScreens)
{
    struct Row {
        const char* object;
        const char* height;  // of the object after the make
        const char* second;  // of a second animation after it (one plug-in a page)
    };
    // With a view 200 pixels high, three screens are 600: a height of 600 is kept and 601 is
    // replaced by "300%". Percentages are compared with 300 directly. The very long number must
    // come out as too high and not wrap round to a small one. A value with a leading space is left
    // as written. The last column shows whether the second object was treated as the plug-in.
    const Row rows[] = {
        {"type=application/x-shockwave-flash data=a.swf height=600", "600", "900"},
        {"type=application/x-shockwave-flash data=a.swf height=601", "300%", "900"},
        {"type=application/x-shockwave-flash data=a.swf height=300%", "300%", "900"},
        {"type=application/x-shockwave-flash data=a.swf height=301%", "300%", "900"},
        {"type=application/x-shockwave-flash data=a.swf height=99999999999", "300%", "900"},
        {"type=application/x-shockwave-flash data=a.swf height=250%", "250%", "900"},
        {"type=application/x-shockwave-flash data=a.swf height=' 900'", " 900", "900"},
        // Without data it is embedded all the same, its height left.
        {"type=application/x-shockwave-flash height=900", "900", "900"},
        // A declared object is no plug-in's: the next one is.
        {"type=application/x-shockwave-flash data=a.swf height=900 declare", "900", "300%"},
    };
    for (const Row& row : rows) {
        Unhook(fPage);
        ASSERT_TRUE(Fresh());
        Hook(fPage);
        // Set before the make, since the pixel limit is worked out from it.
        fPage.fPane->fPageLayout.fViewHeight = 200;
        const std::string html = std::string("<body><object ") + row.object +
                                 "></object><object type=application/x-shockwave-flash data=b.swf height=900></object>";
        EXPECT_EQ(Body(html, "height"),
                  std::string("body(object[") + row.height + "] object[" + row.second + "])")
            << html;
    }
}

// The older handsets embed an object only by its data and a height that
// fits; the newest cut the height to 300 % instead.
TEST_F(Brek2PageMakerTest, OlderHandsetsEmbedOnlyAnObjectWhoseHeightFits)
{
    // A maker without a pane has no browser and takes the newest rules.
    THTMLPageMaker bare{};
    EXPECT_FALSE(TBrowser_BREK2_OlderRules(&bare));
    EXPECT_FALSE(TBrowser_BREK2_OlderRules(nullptr));
    struct Row {
        const char* object;
        bool older;
        const char* mark;  // the object's embedding mark after the make ("" none)
    };
    // With the same 200 pixel view, 600 and 300% are the last heights the older rules embed. They
    // also refuse a missing or empty data, a missing height and one that is not a number, but
    // accept leading spaces before 600. The newest rules still mark 301% and an object with
    // neither data nor type checks beyond its Flash type.
    const Row rows[] = {
        {"data=a.swf height=300%", true, "e"},
        {"data=a.swf height=301%", true, ""},
        {"data=a.swf height=301%", false, "e"},
        {"data=a.swf height=600", true, "e"},
        {"data=a.swf height=601", true, ""},
        {"data=a.swf height=' 600'", true, "e"},
        {"data=a.swf height=' x'", true, ""},
        {"data=a.swf height='  '", true, ""},
        {"data=a.swf height=99999999999", true, ""},
        {"data=a.swf", true, ""},
        {"data='' height=100", true, ""},
        {"height=100", true, ""},
        {"height=100", false, "e"},
        {"data=a.swf height=100 declare", true, ""},
    };
    TBrowserBrek2 package{};
    for (const Row& row : rows) {
        package.fOlderRules = row.older ? tova_true : tova_false;
        FreshFor(&package);
        fPage.fPane->fPageLayout.fViewHeight = 200;
        const std::string html = std::string("<body><object type=application/x-shockwave-flash ") + row.object + ">";
        // Outline prints no brackets for a missing attribute, so an expected mark of "" must add
        // nothing to the name, not "[]".
        const std::string mark = row.mark[0] ? std::string("[") + row.mark + "]" : "";
        EXPECT_EQ(Body(html, ">mark<"), "body(object" + mark + ")") << html << (row.older ? " older" : "");
        fPage.fBrowser->fBrek2 = nullptr;
    }
}

TEST_F(Brek2PageMakerTest, OutOfMemoryWhileMarkingLeavesNothingBehind)
{
    // The fixture's page gives up its place, as the page inside the loop is opened, hooked and
    // closed anew on each run.
    Unhook(fPage);
    const int32_t failures = Tova2FailEachAllocation(
        [&] {
            Page page;
            bool made = page.Open();
            // Each stage runs only if the one before it succeeded, but the clean-up does not
            // depend on success: the unhook follows even a failed hook or make, and the close even
            // a failed open.
            if (made) {
                made = TBrowser_BREK2_HookPageMaker(&page.fClass) &&
                       page.Make("<body><marquee><p>x</p><form action=f>y</form></marquee><a cti=0312345678>c</a>"
                                 "<hr><select><option>o</select>"
                                 "<object type=application/x-shockwave-flash data=a.swf height=999%></object>") ==
                           TOVA_PAGEMAKER_DONE;
                TBrowser_BREK2_UnhookPageMaker(&page.fClass);
            }
            page.Close();
            return made;
        },
        [] {}, [] {});
    // The number has to be well above zero, which shows that failures were met deep in the work
    // and not only at its first step.
    EXPECT_GT(failures, 20);
    Hook(fPage);
}

}  // namespace
}  // namespace tova2
