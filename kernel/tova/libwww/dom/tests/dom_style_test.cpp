// An element's style objects as scripts use them, and the level-2 name
// tables they are found by.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_visit.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom_attrval.h"

namespace {

using DOMStyleTest = DOMScriptPageTest;

const TDOM2AttrToken* Attr(const char* name) { return DOM2_FindAttrToken(name, int32_t(std::strlen(name))); }
const TDOM2MethodToken* Method(const char* name) { return DOM2_FindMethodToken(name, int32_t(std::strlen(name))); }

TEST(DOM2NameTableTest, NamesAreFoundExactlyWithTheirColumns)
{
    ASSERT_NE(Attr("color"), nullptr);
    EXPECT_EQ(Attr("color")->fToken.fID, 33);
    EXPECT_EQ(Attr("Color"), nullptr);
    EXPECT_EQ(Attr("colo"), nullptr);
    EXPECT_EQ(Attr("colors"), nullptr);
    EXPECT_EQ(Attr("zIndex")->fToken.fID, 132);
    EXPECT_EQ(Attr("azimuth")->fToken.fID, 0);
    // A style name and the sheet names that differ from it in every column.
    EXPECT_EQ(Attr("color")->fFlags, 0x09u);
    EXPECT_EQ(Attr("color")->fInterfaces, 0x3u);
    EXPECT_EQ(Attr("color")->fValueInterface, -1);
    EXPECT_EQ(Attr("media")->fValueInterface, TOVA_DOM2_IF_MEDIALIST);
    EXPECT_EQ(Attr("ownerNode")->fValueInterface, TOVA_DOM1_IF_NODE);
    EXPECT_EQ(Attr("length")->fFlags, 0x12u);
    EXPECT_EQ(Attr("length")->fInterfaces, (1u << 2) | (1u << 4));
    EXPECT_EQ(Attr("disabled")->fInterfaces, 1u << 3);

    ASSERT_NE(Method("item"), nullptr);
    EXPECT_EQ(Method("item")->fToken.fID, 2);
    EXPECT_EQ(Method("item")->fInterfaces, (1u << 2) | (1u << 4));
    EXPECT_EQ(Method("append")->fInterfaces, 1u << 4);
    EXPECT_EQ(Method("delete")->fArgCount, 1);
    EXPECT_EQ(Method("valueOf")->fInterfaces, 0x3Fu);
    EXPECT_EQ(Method("valueOf")->fArgCount, 0);
    EXPECT_EQ(Method("ToString"), nullptr);
}

TEST(DOM2NameTableTest, FeaturesAreFoundInAnyCase)
{
    for (const char* name : {"Core", "core", "cORE", "CORE"}) {
        SCOPED_TRACE(name);
        const TDOMFeatureToken* core = DOM_FindFeature(name, 4);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->fToken.fID, 0);
        EXPECT_EQ(core->fVersions, 2u);
    }
    EXPECT_EQ(DOM_FindFeature("xpath", 5)->fToken.fID, 20);
    EXPECT_EQ(DOM_FindFeature("ls-async", 8)->fToken.fID, 18);
    EXPECT_EQ(DOM_FindFeature("Cor", 3), nullptr);
}

TEST(DOM2NameTableTest, TheModuleGivesEveryRecordByIndexAndNoneBeyond)
{
    TJSNative routine = nullptr;
    TDOMAttrHandler handler = nullptr;
    for (int32_t i = 0; i < 133; ++i) {
        const TDOMAttrRecord* record = kTDOM2Module.fAttrLookup(&kTDOM2Module, nullptr, i, &handler);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->fToken, i);
        EXPECT_EQ(kTDOM2Module.fAttrLookup(&kTDOM2Module, record->fName, int32_t(std::strlen(record->fName)),
                                           &handler),
                  record);
        EXPECT_NE(handler, nullptr);
    }
    EXPECT_EQ(kTDOM2Module.fAttrLookup(&kTDOM2Module, nullptr, 133, &handler), nullptr);
    EXPECT_EQ(kTDOM2Module.fMethodLookup(&kTDOM2Module, nullptr, 5, &routine), nullptr);
    EXPECT_EQ(kTDOM2Module.fMethodLookup(&kTDOM2Module, nullptr, -1, &routine), nullptr);
    EXPECT_STREQ(kTDOM2Module.fMethodLookup(&kTDOM2Module, nullptr, 4, &routine)->fName, "valueOf");
    EXPECT_STREQ(kTDOM2Module.fNames[1], "CurrentStyle");
    EXPECT_EQ(kTDOM2Module.fInfo[1].fParent, TOVA_DOM2_IF_CSS2PROPERTIES);
}

TEST_F(DOMStyleTest, AStyleObjectReadsAndChangesTheElementsOwnDeclarations)
{
    Open("http://a.example/t.html", "<p id=p style='margin-top: 2px; COLOR :  blue '>p</p><div id=d>d</div>");
    Run("var p = document.getElementById('p'), d = document.getElementById('d');");
    const ScriptRow rows[] = {
        {"(p.style === p.style) + ',' + (p.currentStyle === p.currentStyle) + ',' + (p.style === p.currentStyle)",
         "true,true,false"},
        {"p.style.color + ',' + p.style.marginTop + ',' + p.style.fontSize.length", "blue,2px,0"},
        {"p.style.color = 'red'; p.getAttribute('style')", "margin-top: 2px; color: red"},
        {"p.style.color + ',' + p.style.cssText", "red,margin-top: 2px; color: red"},
        // Both float names are one property.
        {"d.style.cssFloat = 'left'; d.style.styleFloat + ',' + d.getAttribute('style')", "left,float: left"},
        {"d.style.cssText = 'width: 3px'; d.style.width + ',' + d.style.cssFloat.length", "3px,0"},
        // A property no sheet declares changes nothing and raises nothing.
        {"d.style.azimuth = 'left'; d.getAttribute('style') + ',' + d.style.azimuth.length", "width: 3px,0"},
        {"d.currentStyle.cssText = 'color: red'; d.getAttribute('style') + ',' + d.currentStyle.cssText.length",
         "width: 3px,0"},
        {"String(p.style) + ',' + p.currentStyle.valueOf()", "[object CSS2Properties],[object CurrentStyle]"},
        {"typeof p.style.item + ',' + typeof p.style.append + ',' + typeof p.style.toString", "undefined,undefined,function"},
        {"p.style = null; p.style === p.style && typeof p.style", "object"},
    };
    ExpectScripts(rows);
}

// Once a script has the element's attributes as nodes, a property set
// through the style object still changes what the style attribute reads.
TEST_F(DOMStyleTest, APropertySetReachesTheStyleAttributeOfAnElementsAttributeNodes)
{
    Open("http://a.example/t.html", "<p id=p style='color: blue' title=t>p</p><p id=q>q</p>");
    Run("var p = document.getElementById('p'), q = document.getElementById('q'); p.attributes.length;"
        "var node = p.getAttributeNode('style'); q.getAttributeNode('title');");
    const ScriptRow rows[] = {
        {"p.style.color = 'red'; p.getAttribute('style') + ',' + p.style.cssText + ',' + node.value",
         "color: red,color: red,color: red"},
        {"p.outerHTML", "<p id=\"p\" style=\"color: red\" title=\"t\">p</p>"},
        // An element without a style attribute gets one, in its map too.
        {"q.style.width = '3px'; q.getAttribute('style') + ',' + q.attributes.length + ',' + q.attributes[1].name",
         "width: 3px,2,style"},
    };
    ExpectScripts(rows);
}

// A style attribute that ends inside a string, a comment, brackets or an
// escape, as a page may cut it: a property the script sets after it is still
// the element's, not taken into what was left open.
TEST_F(DOMStyleTest, APropertySetAfterADeclarationLeftOpenIsStillSet)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    Run("var p = document.getElementById('p');");
    const char* kept[] = {"color: \"abc", "color: 'a\\", "color: red; /* open", "color: rgb(1, 2",
                          "color: red \\", "background: url(x.png", "color: red"};
    for (const char* style : kept) {
        SCOPED_TRACE(style);
        std::string literal;
        for (const char* c = style; *c; ++c)
            literal += *c == '\\' || *c == '\'' ? std::string("\\") + *c : std::string(1, *c);
        const std::string set = "p.setAttribute('style', '" + literal +
                                "'); p.style.width = '12px'; p.style.width + ',' + p.currentStyle.width";
        EXPECT_EQ(Run(set.c_str()), "12px,12px");
        RunWindow();
    }
    EXPECT_EQ(Run("p.style.color"), "red");
}

TEST_F(DOMStyleTest, NodesSupportTheFeaturesOfTheTableInAnyCase)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    EXPECT_EQ(Run("var p = document.getElementById('p');"
                  "[p.isSupported('html', null), p.isSupported('Core', '1.0'), p.isSupported('cORE', '2.0'),"
                  " p.isSupported('HTML', '1.0'), p.isSupported('xml', ''), p.isSupported('Cor', '2.0'),"
                  " p.isSupported('Core', '2.0.1')].join()"),
              "true,false,true,true,false,false,false");
}

TEST_F(DOMStyleTest, TheLevel2MethodsRefuseAnotherObject)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    EXPECT_EQ(Run("var p = document.getElementById('p'), s = p.style.toString;"
                  "try { s.call(p); 'called' } catch (e) { e instanceof TypeError }"),
              "true");
    EXPECT_EQ(Run("s.call(p.style)"), "[object CSS2Properties]");
}

// A style-sheet list gives its sheets by index and null past them; another
// level-2 object does not serve item and tells the host so. Neither
// misses an argument it was not given.
TEST_F(DOMStyleTest, AStyleSheetListGivesItsSheetsByIndex)
{
    Open("http://a.example/t.html", "<style>p { color: red }</style><style>b { color: blue }</style><p id=p>p</p>");
    static std::string heard;
    heard.clear();
    TDOMBindClass_InstallDebugHooks(&fBrowser.fScriptEngineClass.fBind, nullptr,
                                    [](TDOMBind*, int32_t code, uintptr_t, uintptr_t text) {
                                        if (code == TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS ||
                                            code == TOVA_DOM_EVENT_NO_METHOD)
                                            heard += std::to_string(code) + " " +
                                                     reinterpret_cast<const char*>(text) + ";";
                                    });
    const ScriptRow rows[] = {
        {"var l = document.styleSheets; [l.item(0) === l[0], l.item(1) === l[1], l.item(2), l.item(-1)].join()",
         "true,true,,"},
        {"document.styleSheets.item() === document.styleSheets[0]", "true"},
        {"typeof document.styleSheets.item.call(document.getElementById('p').style, 0)", "undefined"},
    };
    ExpectScripts(rows);
    TDOMBindClass_InstallDebugHooks(&fBrowser.fScriptEngineClass.fBind, nullptr, nullptr);
    EXPECT_EQ(heard, "4 item();");
}

}  // namespace

namespace {

// A computed style answers what the layout made of the element's style.
TEST_F(DOMStyleTest, AComputedStyleAnswersTheLayoutsValues)
{
    Open("http://a.example/c.html",
         "<style>#m { margin: 1px 2px; color: #00ff00; background: blue } .w { padding: 3px 4px 5px }"
         " #m:hover { color: red } div { color: red }</style>"
         "<div id=m class=w style='padding-left: 4px'>m</div><div id=e>e</div><span id=s style='margin: 7px'>s</span>"
         "<div id=x class=w style='padding-top: 9px'>x</div><span id=k style='font-size: small'>k</span>");
    const ScriptRow rows[] = {
        {"var m = document.getElementById('m').currentStyle; m.margin + '|' + m.marginLeft", "1px 2px|2px"},
        {"m.padding + '|' + document.getElementById('e').currentStyle.margin", "3px 4px 5px|0px"},
        {"document.getElementById('s').currentStyle.margin", "7px"},
        // A shorthand the layout keeps no value of, and a name no sheet has.
        {"typeof m.background + ',' + typeof m.azimuth", "undefined,undefined"},
        {"typeof document.createElement('p').currentStyle.color", "undefined"},
        // The style object reads what the sheets and the element's own style
        // declare, the later and more specific first; not what a state it is
        // not in would add.
        {"var ms = document.getElementById('m').style; ms.color + '|' + ms.paddingLeft + '|' + ms.paddingTop",
         "#00ff00|4px|3px"},
        {"ms.background + '|' + document.getElementById('e').style.color", "blue none repeat scroll 0% 0%|red"},
        {"document.styleSheets.length", "1"},
        // A size keyword reads back on the scale the page's styles were read on.
        {"document.getElementById('k').currentStyle.fontSize", "small"},
        // The element's own declaration outweighs the sheet's rule.
        {"document.getElementById('x').style.paddingTop + ',' + document.getElementById('x').style.paddingRight",
         "9px,4px"},
    };
    ExpectScripts(rows);
}

// A script of the page reading the computed style of an element just above
// it waits for the element's layout rather than reading nothing, also for
// one the page does not show; one outside the page still reads nothing.
TEST_F(DOMStyleTest, APagesOwnScriptReadsTheComputedStyleOfWhatItFollows)
{
    Open("http://a.example/c.html",
         "<style>.r { color: #ff0000 }</style><p id=p class=r style='margin: 1px 2px'>p</p>"
         "<div id=h style='display: none'>h</div>"
         "<script>var p = document.getElementById('p').currentStyle;"
         " var read = [p.color, p.margin, document.getElementById('h').currentStyle.display,"
         " typeof document.createElement('p').currentStyle.color].join();</script>");
    EXPECT_EQ(Run("read"), "#ff0000,1px 2px,none,undefined");
}

// A page's sheets and style attributes are read in its document's mode: the
// forms only quirks mode takes (a bare hex colour, a unitless length, class
// names in any case) are refused in standards mode.
TEST_F(DOMStyleTest, ThePagesStylesAreReadInItsDocumentMode)
{
    const char* body = "<style>#d { color: ff0000 } .Big { margin-left: 3px }</style>"
                       "<div id=d class=big style='width: 10'>d</div>";
    const struct {
        const char* doctype;
        const char* styles;
    } rows[] = {
        {"", "#ff0000|3px|10px"},
        {"<!DOCTYPE html>", "||"},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", "#ff0000|3px|10px"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.doctype);
        Open("http://a.example/m.html", body, row.doctype);
        EXPECT_EQ(Run("var s = document.getElementById('d').style; s.color + '|' + s.marginLeft + '|' + s.width"),
                  row.styles);
    }
}

// A style attribute's URL reads back resolved as the page draws it: against
// the document's base when it has one, else against the document itself.
TEST_F(DOMStyleTest, AStyleURLReadsBackAgainstTheDocumentsBase)
{
    const struct {
        const char* head;
        const char* url;
    } rows[] = {
        {"<base href='http://b.example/img/'>", "url(http://b.example/img/a.gif)"},
        {"", "url(http://a.example/d/a.gif)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.head);
        const std::string body = std::string(row.head) + "<div id=d style='background-image: url(a.gif)'>d</div>";
        Open("http://a.example/d/u.html", body.c_str());
        EXPECT_EQ(Run("document.getElementById('d').style.backgroundImage"), row.url);
    }
}

// A size keyword reads back as it was written, whichever scale the page's
// sheets read sizes on: the element's own style as well as its computed one.
TEST_F(DOMStyleTest, FontSizeKeywordsReadBackOnThePagesScale)
{
    uint32_t& flags = fBrowser.fPageClasses->fCSSClass.fClassFlags;
    const uint32_t kept = flags;
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict);
        flags = strict ? kept | TOVA_CSS_CLASS_STRICT_FONT_SCALE : kept & ~uint32_t(TOVA_CSS_CLASS_STRICT_FONT_SCALE);
        Open("http://a.example/f.html", "<span id=s style='font-size: small'>s</span>"
                                        "<span id=x style='font-size: x-large'>x</span>"
                                        "<span id=p style='font-size: 12px'>p</span>");
        ASSERT_EQ(TCSSParser_LenientFontScale(&TBrowserPane_PageParts(fRoot)->fCSS), !strict);
        EXPECT_EQ(Run("var r = [], ids = ['s', 'x', 'p']; for (var i = 0; i < 3; i++) {"
                      " var e = document.getElementById(ids[i]);"
                      " r.push(e.style.fontSize + '/' + e.currentStyle.fontSize); } r.join(',')"),
                  "small/small,x-large/x-large,12px/12px");
    }
    flags = kept;
}

}  // namespace

namespace {

// What a script writes into an element's own style reads back as written,
// also where the element's default look sets the property: the element's
// own declaration, and a page's rule, outweigh it as they do on the screen.
TEST_F(DOMStyleTest, AnElementsOwnStyleOutweighsItsDefaultLook)
{
    Open("http://a.example/d.html",
         "<style>.g { color: green }</style><a id=a href=#>link</a><a id=g class=g href=#>g</a>"
         "<h1 id=h>h</h1><b id=b>b</b><font id=f color=green>f</font><span id=s>s</span>");
    const ScriptRow rows[] = {
        {"var a = document.getElementById('a'); a.style.color = 'red'; a.style.color", "red"},
        {"a.style.textDecoration = 'none'; a.style.textDecoration", "none"},
        {"document.getElementById('g').style.color", "green"},
        {"var h = document.getElementById('h'); h.style.fontSize = '10px'; h.style.fontWeight = 'normal';"
         "h.style.fontSize + ',' + h.style.fontWeight",
         "10px,normal"},
        {"var b = document.getElementById('b'); b.style.fontWeight = 'normal'; b.style.fontWeight", "normal"},
        {"var f = document.getElementById('f'); f.style.color = 'blue'; f.style.color", "blue"},
        {"var s = document.getElementById('s'); s.style.color = 'red'; s.style.color", "red"},
        // What the element's own style leaves alone still reads its default.
        {"document.getElementById('f').style.fontWeight + '|' + h.style.marginLeft", "|"},
    };
    ExpectScripts(rows);
}

}  // namespace
namespace {

// A border colour the styles leave unsaid is the element's colour, as the
// border is drawn; it read as the empty text. A colour said stays itself.
TEST_F(DOMStyleTest, ABorderColourLeftUnsaidIsTheElementsColour)
{
    Open("http://a.example/c.html",
         "<style>#s { color: blue; border: 1px solid } #d { border-color: red blue }</style>"
         "<div id=j style='color: red; border: 1px solid'>j</div><div id=s>s</div>"
         "<div style='color: lime'><p id=p style='border-top: 2px dotted; border-left-color: #123456'>p</p></div>"
         "<div id=d>d</div><span id=n>n</span>");
    const ScriptRow rows[] = {
        {"function cs(id) { return document.getElementById(id).currentStyle; }"
         " cs('j').borderTopColor + '|' + cs('j').borderLeftColor + '|' + cs('j').borderColor",
         "#ff0000|#ff0000|#ff0000"},
        {"cs('s').borderBottomColor + '|' + cs('p').borderTopColor + '|' + cs('p').borderLeftColor",
         "#0000ff|#00ff00|#123456"},
        {"cs('p').borderColor + '|' + cs('d').borderColor", "#00ff00 #00ff00 #00ff00 #123456|red blue"},
        {"cs('n').borderRightColor + '|' + cs('n').color", "#000000|#000000"},
        // The sides' other values are left as they were.
        {"cs('n').borderTopStyle + '|' + cs('j').borderTopStyle", "none|solid"},
    };
    ExpectScripts(rows);
}

}  // namespace
namespace {

// The rules of an element's first line and first letter style only that
// part of it: the element's style does not read their values as its own,
// while its own rules still read.
TEST_F(DOMStyleTest, AFirstLineOrFirstLetterRuleIsNotTheElementsOwnStyle)
{
    Open("http://a.example/l.html",
         "<style>p:first-line { color: green; font-size: 30px } div:first-letter { color: red }"
         " p { margin-left: 3px } div { color: blue }</style><p id=p>p</p><div id=d>d</div>");
    const ScriptRow rows[] = {
        {"var p = document.getElementById('p').style; p.color + '|' + p.fontSize + '|' + p.marginLeft", "||3px"},
        {"document.getElementById('d').style.color", "blue"},
    };
    ExpectScripts(rows);
}

}  // namespace
namespace {

// A link's style reads the rules of the state it is drawn in: :link for a
// link not yet visited, :visited for one visited; an anchor without a link
// is in neither, and reads neither. What the link holds is drawn in its
// link's state, and reads so.
TEST_F(DOMStyleTest, ALinksStyleReadsTheRulesOfItsOwnLinkState)
{
    const TFixedString seen = FixedString_NewCS("http://a.example/seen.html");
    ASSERT_NE(seen, tova_handle_nil);
    const TBrowserVisitInfo visit{1, seen, nullptr, 0, -1, {}, 0};
    ASSERT_EQ(TBrowserVisit_Record(&fBrowser.fBrowserWindowClass.fVisits, &visit), TOVA_E_OK);
    TFixedString_Delete(seen);
    Open("http://a.example/v.html",
         "<style>a:link { color: #00ff00 } a:visited { color: #ff0000; margin-left: 2px } a { margin-top: 1px }"
         " a:link b { margin-left: 4px } a:visited b { margin-right: 5px }</style><a id=u href=new.html>u</a>"
         "<a id=v href=seen.html>v</a><a id=n name=n>n</a><a href=new.html><b id=ub>b</b></a>"
         "<a href=seen.html><b id=vb>b</b></a>");
    const ScriptRow rows[] = {
        {"function s(id) { var t = document.getElementById(id).style; return t.color + ',' + t.marginLeft; }"
         " s('u') + '|' + s('v') + '|' + s('n')",
         "#00ff00,|#ff0000,2px|,"},
        {"document.getElementById('u').currentStyle.color + '|' + document.getElementById('v').currentStyle.color",
         "#00ff00|#ff0000"},
        {"document.getElementById('n').style.marginTop", "1px"},
        {"function m(id) { var t = document.getElementById(id).style; return t.marginLeft + ',' + t.marginRight; }"
         " m('ub') + '|' + m('vb')",
         "4px,|,5px"},
    };
    ExpectScripts(rows);
}

TEST(DOM2ColourTextTest, TheOlderHandsetsWriteUpperCaseDigitsOrTransparent)
{
    const struct {
        uint32_t colour;
        const char* text;
    } rows[] = {
        {0x00FF8000u, "#FF8000"}, {0xFF000000u, "transparent"}, {0x00000000u, "#000000"},
        {0x00ABCDEFu, "#ABCDEF"}, {0x00102030u, "#102030"},
    };
    for (const auto& row : rows) {
        char text[12];
        std::memset(text, '=', sizeof text);
        const int32_t n = TDOMStyle_ColorText(row.colour, text);
        EXPECT_EQ(std::string(text, sizeof text), row.text + std::string(sizeof text - size_t(n), '='))
            << "nothing written past the text";
    }
}

// The class flag of the BREK08-2nd handsets: their level-2 table lacks the
// cssText row, the level-1 colours read in upper case, and the body's
// computed style is the enclosing box's; the master's reads stay.
TEST_F(DOMStyleTest, TheOlderStylesFlagTakesCssTextAndReadsTheBodysEnclosingBox)
{
    const char* const page = "<style>html { color: red; margin-left: 3px } body { color: blue }</style>"
                             "<p id=p style='color: red'>p</p>";
    const char* const reads =
        "var b = document.body; b.bgColor = '#ff8000';"
        "[typeof document.getElementById('p').style.cssText, b.bgColor, b.currentStyle.color,"
        " b.currentStyle.marginLeft].join()";
    Open("http://a.example/s.html", page);
    EXPECT_EQ(DOMPageRun(fScripts, reads), "string,#ff8000,blue,10px");

    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    const uint32_t saved = klass->fFlags;
    klass->fFlags |= TOVA_DOM_CLASS_OLDER_STYLES;
    DOM2_InstallStyleTable(klass);
    Open("http://a.example/s.html", page);
    EXPECT_EQ(DOMPageRun(fScripts, reads), "undefined,#FF8000,red,3px");

    // Every other row is found by name and by index, cssText by neither.
    const TDOMIfModule* older = klass->fModule[2];
    TDOMAttrHandler handler = nullptr;
    std::vector<std::string> names, expected;
    for (int32_t i = 0; const TDOMAttrRecord* record = older->fAttrLookup(older, nullptr, i, &handler); ++i) {
        names.push_back(record->fName);
        EXPECT_EQ(older->fAttrLookup(older, record->fName, int32_t(std::strlen(record->fName)), &handler), record);
    }
    for (int32_t i = 0; const TDOMAttrRecord* record = kTDOM2Module.fAttrLookup(&kTDOM2Module, nullptr, i, &handler); ++i)
        if (std::strcmp(record->fName, "cssText") != 0)
            expected.push_back(record->fName);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(older->fAttrLookup(older, "cssText", 7, &handler), nullptr);
    EXPECT_EQ(older->fAttrLookup(older, nullptr, -1, &handler), nullptr);

    klass->fFlags = saved;
    DOM2_InstallStyleTable(klass);
    EXPECT_EQ(klass->fModule[2], &kTDOM2Module);
}

}  // namespace
namespace {

// The BREK06-2nd handsets read a style object's property as the layout
// holds it for the element and compose eleven shorthands of the longhands
// there; their computed style composes none. The master reads the page's
// declarations and composes only the four-sided ones.
class DOMStyleByTableTest : public DOMScriptPageTest {
protected:
    void OpenStyled(bool by_table)
    {
        fBrowser.fScriptEngineClass.fBind.fStyleReadByTable = by_table ? tova_true : tova_false;
        Open("http://a.example/s.html",
             "<style>#two { margin: 1px 2px 1px 2px; color: #ff8000 }</style>"
             "<div id=two>two</div><div id=one style='margin: 1px'>one</div>"
             "<div id=three style='margin: 1px 2px 3px 2px'>three</div>"
             "<div id=b style='border-width: 1px; border-style: solid; border-top-color: red'>b</div>"
             "<div id=t style='border-top: 2px dotted #0000ff; padding: 0 4px'>t</div>"
             "<span id=f style='font-size: 12px'>f</span><span id=ff style='font: italic bold 12px serif'>ff</span>"
             "<div id=g style='background: blue url(a.gif) no-repeat fixed'>g</div>"
             "<ul><li id=l style='list-style: square inside'>l</li></ul>"
             "<div id=o style='outline: red dotted 2px'>o</div><p id=p>p</p>");
        Run("function s(id) { return document.getElementById(id).style; }"
            "function c(id) { return document.getElementById(id).currentStyle; }");
    }
};

TEST_F(DOMStyleByTableTest, TheHandsetsComposeEveryShorthandFromTheLayoutsLonghands)
{
    OpenStyled(true);
    const ScriptRow rows[] = {
        {"s('two').margin + '|' + s('one').margin + '|' + s('three').margin", "1px 2px|1px|1px 2px 3px"},
        {"s('two').color + '|' + s('two').marginLeft", "#FF8000|2px"},
        {"s('b').border + '|' + s('b').borderColor + '|' + s('b').borderWidth", "1px solid||1px"},
        {"s('t').borderTop + '|' + s('t').padding", "2px dotted #0000FF|0px 4px"},
        {"s('f').font + '|' + s('ff').font", "|italic normal 700 12px serif"},
        {"s('g').background", "#0000FF url(http://a.example/a.gif) no-repeat fixed 0% 0%"},
        {"s('l').listStyle + '|' + s('o').outline", "square inside none|#FF0000 dotted 2px"},
        // What the element's layout does not hold reads as the empty text on
        // its style object, as the page's default on its computed one.
        {"s('o').marginTop + '|' + c('o').marginTop", "|0px"},
        // The computed style composes no shorthand; a name outside the
        // handsets' table reads undefined on both.
        {"typeof c('two').margin + ',' + typeof c('two').font + ',' + typeof s('p').azimuth", "undefined,undefined,undefined"},
    };
    ExpectScripts(rows);
}

// A border said whole reads its three parts; a page's own script reading an
// element just above it waits for the element's layout; size keywords read
// back on the scale the page's sheets are read on.
TEST_F(DOMStyleByTableTest, TheHandsetsReadWholeBordersLaidOutElementsAndSizeKeywords)
{
    uint32_t& flags = fBrowser.fPageClasses->fCSSClass.fClassFlags;
    const uint32_t kept = flags;
    fBrowser.fScriptEngineClass.fBind.fStyleReadByTable = tova_true;
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict);
        flags = strict ? kept | TOVA_CSS_CLASS_STRICT_FONT_SCALE : kept & ~uint32_t(TOVA_CSS_CLASS_STRICT_FONT_SCALE);
        Open("http://a.example/w.html",
             "<div id=w style='border: 1px solid red; font-size: small'>w</div>"
             "<script>var w = document.getElementById('w').style; var read = w.border + '|' + w.fontSize;</script>");
        EXPECT_EQ(Run("read"), "1px solid #FF0000|small");
    }
    flags = kept;
}

TEST_F(DOMStyleByTableTest, TheMasterReadsTheDeclarationsAndComposesOnlyFourSides)
{
    OpenStyled(false);
    const ScriptRow rows[] = {
        {"s('two').margin + '|' + s('two').color + '|' + c('two').margin", "1px 2px|#ff8000|1px 2px"},
        {"typeof c('two').font + '|' + s('p').marginTop", "undefined|"},
    };
    ExpectScripts(rows);
}

}  // namespace
