// Form controls' live state as a page's scripts read and change it: what
// the user typed, checked or chose, and the option lists of selects.
#include <algorithm>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_words.h"

namespace {

class DOMControlsTest : public DOMScriptPageTest {
protected:
    THTMLPageMaker* Maker() { return &TBrowserPane_PageParts(fRoot)->fPageMaker; }
    tova_pix ItemOf(const char* id)
    {
        TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
        const tova_pix root = TPageOutline_Root(outline);
        for (tova_pix at = root; at; at = THTMLPageMaker_NextInDocument(&outline->fTree, at, root))
            if (TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                TDOMList_AttributeIs(outline, at, "id", id, int32_t(std::strlen(id))))
                return at;
        return tova_pix_nil;
    }
    static constexpr int32_t kPageInputWord = TOVA_HTML_WORD(uControlElement.fPageInput);
    TPageInput InputOf(const char* id)
    {
        const auto input = tova_pix(THTMLPageMaker_ElementWord(Maker(), ItemOf(id), kPageInputWord));
        return TPageDepot_ReadInput(TBrowserPane_PageDepot(fRoot), input);
    }
    // The host's display with its controls, whose requests the test reads;
    // the test takes it away again.
    void ShowHostControls()
    {
        TAWSInterface_Init(&fHostDisplay);
        host_controls::Install(&fHostDisplay);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, &fHostDisplay, nullptr);
    }
    TAWSInterface fHostDisplay;
};

constexpr const char kForm[] =
    "<form id=f name=f><input id=t name=t value=first maxlength=8><input id=c type=checkbox checked>"
    "<input type=radio name=r id=r1 checked><input type=radio name=r id=r2>"
    "<select id=s><option value=a>A<option selected>B<option value=c>C<option value=c>D</select>"
    "<select id=n><option>x<option>y</select>"
    "<textarea id=ta>old</textarea><select id=m multiple><option>x</select><button id=b>b</button></form>"
    "<input id=out>";

TEST_F(DOMControlsTest, ScriptsReadAndChangeTheControlsState)
{
    Open("http://a.example/f.html", kForm);
    const ScriptRow rows[] = {
        {"var t = document.getElementById('t'); [t.value, t.defaultValue, t.type, t.maxLength].join()",
         "first,first,text,8"},
        // The live value changes; the page's attribute stays the default.
        {"t.value = 'typed'; [t.value, t.defaultValue, t.getAttribute('value')].join()", "typed,first,first"},
        {"t.defaultValue = 'second'; [t.value, t.defaultValue, t.getAttribute('value')].join()",
         "typed,second,second"},
        {"var c = document.getElementById('c'); c.checked = false; [c.checked, c.defaultChecked, c.type].join()",
         "false,true,checkbox"},
        {"c.defaultChecked = false; c.checked = true; [c.checked, c.hasAttribute('checked')].join()", "true,false"},
        // One radio button of a group checked clears the others.
        {"var r1 = document.getElementById('r1'), r2 = document.getElementById('r2'); r2.checked = true;"
         "[r1.checked, r2.checked, r1.defaultChecked].join()",
         "false,true,true"},
        // An option without a value gives its text as the select's value.
        {"var s = document.getElementById('s'); [s.selectedIndex, s.value, s.type, s.length].join()",
         "1,B,select-one,4"},
        // Of two options of one value, only the first is chosen.
        {"s.value = 'c'; [s.selectedIndex, s.options[2].selected, s.options[3].selected, s.options[1].selected].join()",
         "2,true,false,false"},
        {"s.selectedIndex = 0; [s.value, s.options[2].selected, s.options[1].defaultSelected].join()", "a,false,true"},
        {"s.options[3].selected = true; s.options[3].defaultSelected = true;"
         "[s.options[3].selected, s.options[3].getAttribute('selected')].join()",
         "true,"},
        // An option knows its place in its select; a new one, in none, has none.
        {"[s.options[0].index, s.options[3].index, document.getElementById('n').options[1].index,"
         "document.createElement('option').index].join()",
         "0,3,1,-1"},
        // Nothing chosen: no index and no value.
        {"var n = document.getElementById('n'); n.selectedIndex = 5; n.selectedIndex + '[' + n.value + ']'", "-1[]"},
        {"[document.getElementById('m').type, document.getElementById('b').type, document.getElementById('ta').type,"
         "document.createElement('input').type, document.createElement('select').selectedIndex].join()",
         "select-multiple,submit,textarea,text,-1"},
        // An input's type is its attribute's; a select's is not written.
        {"var i = document.createElement('input'); i.type = 'radio'; s.type = 'x'; i.getAttribute('type') + s.type",
         "radioselect-one"},
        // A link's or list's type is its attribute's text, an anchor's found by name.
        {"var an = document.createElement('a'), ul = document.createElement('ul'); an.setAttribute('TYPE', 'text/html');"
         "ul.type = 'disc'; an.type + ',' + ul.getAttribute('type') + ',' + typeof document.createElement('div').type",
         "text/html,disc,undefined"},
        {"var ta = document.getElementById('ta'); ta.value = 'new'; ta.value + ',' + ta.defaultValue", "new,old"},
        {"ta.defaultValue = 'dflt'; ta.value + ',' + ta.defaultValue", "new,dflt"},
        {"[t.form.id, document.getElementById('out').form, s.options[0].form.id, document.createElement('input').form]"
         ".join()",
         "f,,f,"},
        {"typeof document.createElement('input').form + typeof document.getElementById('out').form", "undefinedobject"},
        // A button's form is the form around it.
        {"document.getElementById('b').form.id + document.createElement('label').form", "fnull"},
        {"document.forms[0].length + ',' + document.f.elements.length", "9,9"},
        {"var x = document.createElement('input'); x.maxLength + ',' + (x.maxLength = 3, x.getAttribute('maxlength'))",
         "-1,3"},
        {"t.maxLength = 5; t.maxLength", "5"},
        // Enumerated with the element's other attributes, each once, in the vocabulary's order.
        {"var seen = ''; for (var k in t) if (/^(maxLength|checked|type|value|form|border)$/.test(k)) seen += k + ' ';"
         "seen",
         "checked form maxLength type value "},
        {"document.createTextNode('abc').length + ',' + t.getAttributeNode('name').specified", "3,true"},
        // A character of several bytes counts once.
        {"document.createTextNode('\\u3042\\u3044z').length", "3"},
        {"s.options.selectedIndex = 2; s.options.selectedIndex + ',' + s.value", "2,c"},
        {"var ta2 = document.createElement('textarea'); ta2.rows = 4; ta2.rows + 1 + ',' + ta2.getAttribute('rows')",
         "5,4"},
        {"var fs = document.createElement('frameset'); fs.rows = '50%,*'; fs.rows", "50%,*"},
        {"document.createElement('img').complete", "false"},
        // A script's value is the text itself: no reference in it is read,
        // and only a text area keeps a line break (as one LF).
        {"t.value = 'a&amp;b&#65;\\nc'; ta.value = 'x&lt;\\r\\ny'; t.value + '|' + ta.value.replace('\\n', '/')",
         "a&amp;b&#65;c|x&lt;/y"},
    };
    ExpectScripts(rows, Between::kNothing);
}

TEST_F(DOMControlsTest, ATextAreasTextEditedReadsAsItsValueAtOnce)
{
    const struct Row {
        const char* fEdit;
        const char* fValues;  // value and defaultValue right after the edit
    } rows[] = {
        {"ta.firstChild.data = 'edited'", "edited,edited"},
        {"ta.firstChild.nodeValue = 'edited'", "edited,edited"},
        {"ta.firstChild.appendData('er')", "older,older"},
        {"ta.firstChild.deleteData(0, 1)", "ld,ld"},
        {"ta.appendChild(document.createTextNode('+'))", "old+,old+"},
        {"ta.removeChild(ta.firstChild)", ","},
        {"ta.value = 'typed'; ta.firstChild.data = 'edited'", "typed,edited"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fEdit);
        Open("http://a.example/f.html", "<form><textarea id=ta>old</textarea></form>");
        const std::string edit = std::string("var ta = document.getElementById('ta'); ") + row.fEdit +
                                 "; ta.value + ',' + ta.defaultValue";
        EXPECT_EQ(Run(edit.c_str()), row.fValues);
        RunWindow();
        EXPECT_EQ(Run("ta.value + ',' + ta.defaultValue"), row.fValues) << "and after the page took the change";
    }
}

// The host shows a text field's control: what the user types there is the
// field's value, and a value a script gives the field is shown there.
TEST_F(DOMControlsTest, ATextFieldsValueIsItsHostControlsText)
{
    ShowHostControls();
    Open("http://a.example/f.html", "<form><input id=t value=first></form>");
    void* control = InputOf("t").fHostWidget;
    ASSERT_NE(control, nullptr);
    host_controls::gTexts[control] = "by the user";
    EXPECT_EQ(Run("var t = document.getElementById('t'); t.value + ',' + t.defaultValue"), "by the user,first");
    EXPECT_EQ(Run("t.value = 'by the page'; t.value"), "by the page");
    EXPECT_EQ(host_controls::gTexts[control], "by the page");
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
}

TEST_F(DOMControlsTest, SelectPicksTheWholeTextOfATextControl)
{
    ShowHostControls();
    Open("http://a.example/f.html", "<form><input id=t value=abc><textarea id=a>x</textarea>"
                                    "<input type=checkbox id=c><input id=h style='display:none'></form>");
    host_controls::gRequests.clear();
    EXPECT_EQ(Run("var ids = ['t', 'a', 'c', 'h']; for (var i = 0; i < ids.length; ++i) document.getElementById(ids[i]).select();"
                  "typeof document.body.select + ',' + typeof document.getElementById('t').select()"),
              "undefined,undefined");
    const std::vector<std::pair<void*, int32_t>> asked = {{InputOf("t").fHostWidget, TOVA_PAGEINPUT_VALUE_SELECTTEXT},
                                                          {InputOf("a").fHostWidget, TOVA_PAGEINPUT_VALUE_SELECTTEXT},
                                                          {InputOf("t").fHostWidget, TOVA_PAGEINPUT_VALUE_SELECTTEXT}};
    EXPECT_EQ(host_controls::gRequests, asked) << "neither the check box nor a control not shown";
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
}

// A script's restyle reaches the host control, which draws its text and
// background itself in its own font: the colours and the font it is given
// follow the element's style.
TEST_F(DOMControlsTest, AControlsColoursAndFontFollowAScriptsRestyle)
{
    const struct {
        const char* fChange;
        bool fColored;
        uint32_t fText, fBack;
        int32_t fFont;  // 0 none handed over, 1 a new one, 2 the one it was made in again
    } rows[] = {
        {"t.style.color = 'red'", true, 0xFF0000, 0xFF000000, 0},
        {"document.getElementById('d').style.color = '#00ff00'", true, 0x00FF00, 0xFF000000, 0},
        {"t.className = 'r'", true, 0xFF0000, 0xFF000000, 0},
        {"t.style.backgroundColor = 'yellow'", true, 0x000000, 0xFFFF00, 0},
        {"t.style.fontSize = '30px'", false, 0, 0, 1},
        {"t.style.fontSize = '30px'; t.style.fontSize = ''", false, 0, 0, 2},
        {"t.style.width = '80px'", false, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fChange);
        ShowHostControls();
        Open("http://a.example/f.html",
             "<style>.r { color: red }</style><div id=d><form><input id=t value=v></form></div>");
        void* control = InputOf("t").fHostWidget;
        ASSERT_NE(control, nullptr);
        void* const made_in = InputOf("t").fFont;
        Run((std::string("var t = document.getElementById('t');") + row.fChange).c_str());
        RunWindow();
        const auto colored = host_controls::gColors.find(control);
        ASSERT_EQ(colored != host_controls::gColors.end(), row.fColored);
        if (row.fColored) {
            EXPECT_EQ(colored->second.first, row.fText);
            EXPECT_EQ(colored->second.second, row.fBack);
            EXPECT_EQ(InputOf("t").fColors[0], row.fText) << "the input keeps what its control took";
        }
        const auto font = host_controls::gFonts.find(control);
        ASSERT_EQ(font != host_controls::gFonts.end(), row.fFont != 0);
        if (row.fFont) {
            EXPECT_EQ(font->second == made_in, row.fFont == 2);
            EXPECT_EQ(InputOf("t").fFont, font->second) << "measured again in it";
        }
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
    }
}

// While the pointer moves the focus, a focus handler selects no other
// control's text, only its own.
TEST_F(DOMControlsTest, AFocusHandlerSelectsOnlyItsOwnControlInThePointersMode)
{
    ShowHostControls();
    Open("http://a.example/f.html", "<form><input id=t value=abc"
                                    " onfocus=\"document.getElementById('u').select(); this.select()\">"
                                    "<input id=u value=def></form>");
    uint32_t& flags = TBrowserPane_PageParts(fRoot)->fLayout.fEditor.fEditorFlag;
    const std::pair<void*, int32_t> own{InputOf("t").fHostWidget, TOVA_PAGEINPUT_VALUE_SELECTTEXT};
    const std::pair<void*, int32_t> other{InputOf("u").fHostWidget, TOVA_PAGEINPUT_VALUE_SELECTTEXT};
    for (const bool pointer : {false, true}) {
        SCOPED_TRACE(pointer);
        flags = pointer ? flags | TOVA_EDITOR_POINTERFOCUS : flags & ~uint32_t(TOVA_EDITOR_POINTERFOCUS);
        Run("document.getElementById('t').blur(); 1");
        RunWindow();
        host_controls::gRequests.clear();
        Run("document.getElementById('t').focus(); 1");
        RunWindow();
        const auto& asked = host_controls::gRequests;
        EXPECT_NE(std::find(asked.begin(), asked.end(), own), asked.end());
        EXPECT_EQ(std::find(asked.begin(), asked.end(), other) != asked.end(), !pointer);
    }
    flags &= ~uint32_t(TOVA_EDITOR_POINTERFOCUS);
    TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
}

// While the page is still coming in, a control the page maker has not met
// yet has no state to read: the statement waits and runs again once it has.
TEST_F(DOMControlsTest, AControlNotYetMadeWaitsForItsState)
{
    Open("http://a.example/f.html", "<form><input id=t value=first></form>");
    TNetDoc* doc = TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent;
    const uint32_t state = doc->fFlag & TOVA_NETDOC_STATE_MASK;
    const tova_pix item = ItemOf("t");
    const uintptr_t input = THTMLPageMaker_ElementWord(Maker(), item, kPageInputWord);
    TTreeTraverse& layout = Maker()->fPrimaryState.fLayoutWalk;
    const TTreeTraverse laid_out = layout;
    doc->fFlag &= ~TOVA_NETDOC_STATE_MASK;
    THTMLPageMaker_SetElementWord(Maker(), item, kPageInputWord, 0);
    TTreeTraverse_Initialize(&layout, TPageOutline_Root(&doc->fOutline), TOVA_DOWN);
    TovaClearDebugText();
    int32_t slices = 0;
    const std::string got = DOMPageRun(fScripts, "var t = document.getElementById('t'); t.value = 'typed'; t.value + t.getAttribute('value')",
                                       10, 100, [&] {
                                           // The page maker meets the control.
                                           if (++slices == 2) {
                                               THTMLPageMaker_SetElementWord(Maker(), item, kPageInputWord, input);
                                               layout = laid_out;
                                           }
                                       });
    layout = laid_out;
    doc->fFlag |= state;
    EXPECT_EQ(got, "typedfirst") << "the live value written, not the page's";
    EXPECT_EQ(slices, 3);
    EXPECT_NE(TovaDebugText().find("Depot pix of Document tree input element is nil!"), std::string::npos);
}

// A control the layout has passed without a record (memory ran short making
// it) will not get one: while the page is still coming in, reading it answers
// its attributes at once rather than waiting for ever.
TEST_F(DOMControlsTest, AControlLeftWithoutItsRecordAnswersItsAttributesAtOnce)
{
    const ScriptRow rows[] = {
        {"document.getElementById('t').value", "first"},
        {"document.getElementById('t').defaultValue", "first"},
        {"document.getElementById('c').checked", "true"},
        {"document.getElementById('o').selected", "true"},
        {"document.getElementById('o').index", "-1"},
        // The select's own state: its option left without a record waits for none.
        {"var s = document.getElementById('s'); s.selectedIndex + s.value", "0x"},
        // A text area has no value attribute to fall back on.
        {"document.getElementById('a').value", ""},
    };
    for (const ScriptRow& row : rows) {
        SCOPED_TRACE(row.fSource);
        Open("http://a.example/f.html", "<form><input id=t value=first><input id=c type=checkbox checked>"
                                        "<select id=s><option id=o selected>x</select><textarea id=a>old</textarea></form>");
        TNetDoc* doc = TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent;
        const uint32_t state = doc->fFlag & TOVA_NETDOC_STATE_MASK;
        doc->fFlag &= ~TOVA_NETDOC_STATE_MASK;
        for (const char* id : {"t", "c", "o", "a"})
            THTMLPageMaker_SetElementWord(Maker(), ItemOf(id), kPageInputWord, 0);
        TovaClearDebugText();
        int32_t slices = 0;
        const std::string got = DOMPageRun(fScripts, row.fSource, 3, 100, [&] { ++slices; });
        doc->fFlag |= state;
        EXPECT_EQ(got, row.fResult);
        EXPECT_EQ(slices, 1) << "answered in the first slice";
        EXPECT_EQ(TovaDebugText().find("Depot pix of Document tree input element is nil!"), std::string::npos);
    }
}

TEST_F(DOMControlsTest, OptionListsGrowShrinkAndTakeOptionsByIndex)
{
    Open("http://a.example/f.html",
         "<form><select id=s><option>a<option>b<option>c</select>"
         "<select id=g><option>1<optgroup label=g><option>2<option>3</optgroup><option>4</select></form>");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'), o = s.options;"
         "try { o.length = 10001; 'kept' } catch (e) { e.code + ',' + o.length }",
         "1,3"},
        // A length past the most is refused however far past, and a negative one changes
        // nothing however far below: neither wraps to a small length.
        {"var codes = [], at = [4294967297, 2147483648, Infinity, -1, -Infinity, -4294967295];"
         " for (var i = 0; i < at.length; ++i)"
         " { try { o.length = at[i]; codes.push(o.length) } catch (e) { codes.push('e' + e.code) } } codes.join()",
         "e1,e1,e1,3,3,3"},
        // The most, on a select the page does not show (not laid out option by option).
        {"var d = document.createElement('select'); d.length = 10000; d.length + ',' + d.options.length",
         "10000,10000"},
        {"d.length = 2; o.length = 5; s.length = 3; d.length + ',' + o.length", "2,3"},
        // Null takes an option out; an option past the end is appended.
        {"o[1] = null; o.length + o[1].firstChild.data", "2c"},
        {"o[7] = new Option('n', 'v'); o.length + ',' + o[2].value", "3,v"},
        {"var e = new Option('e', 'ev'); s[0] = e; s.length + ',' + o[0].value + ',' + o[1].firstChild.data",
         "3,ev,c"},
        {"o[0] = 'no option'; o.foo = 1; o.length + ',' + o[0].value", "3,ev"},
        // Options split by a group are all cut back.
        {"var g = document.getElementById('g'); g.length = 1; g.length + ',' + g.getElementsByTagName('optgroup').length",
         "1,1"},
        {"s.length = 0; s.length + ',' + s.selectedIndex", "0,-1"},
        // A new option chosen by default but not now stays so in its select, and writes so.
        {"var ds = new Option('d', 'dv', true, false); o[0] = new Option('x'); o[1] = ds;"
         "[s.length, ds.defaultSelected, ds.selected, s.selectedIndex, ds.outerHTML].join()",
         "2,true,false,-1,<option selected=\"\">d</option>"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// Options a script takes out of a select, or moves, while the select is out
// of the page are gone from it when it comes back: its indexes, its choice
// and its value name the options it holds.
TEST_F(DOMControlsTest, ASelectEditedOutOfThePageComesBackWithTheOptionsItHolds)
{
    Open("http://a.example/f.html",
         "<form id=f><select id=s><option>a<option>b<option>c</select><select id=t><option>t</select>"
         "<select id=g><optgroup label=x><option>1<option>2</optgroup><option>3</select></form>");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'), t = document.getElementById('t'), f = s.parentNode;"
         " f.removeChild(s); s.remove(0); s.appendChild(new Option('d')); t.appendChild(s.options[0]);"
         " f.appendChild(s); [s.length, s.options[0].text, s.options[1].text].join()",
         "2,c,d"},
        {"s.selectedIndex = 1; [s.options[1].selected, s.value, s.options[1].index].join()", "true,d,1"},
        {"t.selectedIndex = 1; [t.length, t.value, t.options[1].index].join()", "2,b,1"},
        // Moved within the select, and gone with their group.
        {"f.removeChild(s); s.insertBefore(s.options[1], s.options[0]); f.appendChild(s); s.selectedIndex = 0;"
         " [s.value, s.options[0].index].join()",
         "d,0"},
        {"var g = document.getElementById('g'); f.removeChild(g); g.removeChild(g.firstChild); f.appendChild(g);"
         " g.selectedIndex = 0; [g.length, g.value].join()",
         "1,3"},
    };
    ExpectScripts(rows);
}

// An option that loses its value attribute is named by its text again: its
// select's value and the choice by value read the text.
TEST_F(DOMControlsTest, AnOptionWithoutItsValueAttributeIsNamedByItsText)
{
    Open("http://a.example/f.html",
         "<form id=f action=send><select id=s name=s><option value=a>Apple<option value=c selected>Cherry</select>"
         "</form>");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'); s.options[1].removeAttribute('value');"
         " s.options[1].getAttribute('value')",
         "null"},
        {"[s.value, s.selectedIndex].join()", "Cherry,1"},
        {"s.selectedIndex = 0; s.value = 'Cherry'; s.selectedIndex", "1"},
        {"s.options[1].setAttribute('value', 'cv'); s.value", "cv"},
        {"s.options[1].removeAttribute('value'); s.value", "Cherry"},
    };
    ExpectScripts(rows);
}

// An option's text edited as character data is what its select shows and
// is named by, as when its text is written whole.
TEST_F(DOMControlsTest, AnOptionsTextEditedAsCharacterDataNamesIt)
{
    ShowHostControls();
    Open("http://a.example/f.html",
         "<form><select id=s><option>Apple<option>Banana<option>Cherry</select></form>");
    const ScriptRow rows[] = {
        {"var s = document.getElementById('s'), o = s.options; o[0].firstChild.data = 'Zucchini'; o[0].text",
         "Zucchini"},
        {"s.selectedIndex = 0; [s.value, o[0].text].join()", "Zucchini,Zucchini"},
        {"o[1].firstChild.insertData(0, 'Blue'); o[1].firstChild.appendData('s'); s.value = 'BlueBananas';"
         " s.selectedIndex",
         "1"},
        {"o[2].firstChild.replaceData(0, 6, 'Date'); s.value = 'Date'; s.selectedIndex", "2"},
        {"o[0].firstChild.deleteData(0, 100); s.value = ''; s.selectedIndex", "0"},
    };
    ExpectScripts(rows);
}

// A table's rows are one live collection, which a new row lengthens.
TEST_F(DOMControlsTest, ATablesRowsAreALiveCollection)
{
    Open("http://a.example/f.html", "<table id=t><tbody id=b><tr><td>1</td></tr><tr><td>2</td></tr></tbody></table>");
    const ScriptRow rows[] = {
        {"var t = document.getElementById('t'), rows = t.rows; rows.length + ',' + (t.rows === rows)", "2,true"},
        {"document.getElementById('b').appendChild(document.createElement('tr')); rows.length + ','"
         "+ document.getElementById('b').rows.length",
         "3,3"},
        {"t.rows = null; t.rows === rows", "true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

// The engine's read-only-override mode (0x10) and input-check mode (0x20):
// the attributes the first reports read-only keep their value when written
// (a check box's, radio button's, submit's or reset's name among them, a
// text field's or file field's not), the second ignores negative sizes of
// text fields.
TEST_F(DOMControlsTest, TheEnginesOverrideAndInputCheckModesKeepTheirAttributes)
{
    Open("http://a.example/f.html",
         "<title>t</title><form><input id=t name=n maxlength=5 size=4><input id=c type=checkbox name=n>"
         "<input id=s type=submit name=n><input id=r type=reset name=n><input id=f type=file name=n>"
         "<textarea id=a cols=3 rows=2></textarea>"
         "<select id=l><option id=o>x</select><img id=i name=n width=1></form>");
    fScripts->fJSContext->fOptions |= 0x30;
    const ScriptRow rows[] = {
        {"var t = document.getElementById('t'); t.maxLength = -1; t.size = -2; t.maxLength + ',' + t.size", "5,4"},
        {"t.maxLength = 7; t.maxLength", "7"},
        {"var a = document.getElementById('a'); a.cols = -1; a.rows = -1; a.cols + ',' + a.rows", "3,2"},
        {"t.name = 'm'; t.name", "m"},
        {"var c = document.getElementById('c'); c.name = 'm'; c.name", "n"},
        {"var names = ''; for (var id in {s: 0, r: 0, f: 0}) {"
         " var e = document.getElementById(id); e.name = 'm'; names += e.name; } names", "nnm"},
        {"document.title = 'u'; document.title", "t"},
        {"var i = document.getElementById('i'); i.name = 'm'; i.name", "n"},
    };
    ExpectScripts(rows, Between::kNothing);
    fScripts->fJSContext->fOptions &= ~0x30u;
}

TEST_F(DOMControlsTest, ABorderIsANumberInTheEnginesCompatibilityMode)
{
    Open("http://a.example/f.html", "<table id=t border=2><tr><td>c</td></tr></table>");
    const char* sum = "document.getElementById('t').border + 1";
    EXPECT_EQ(Run(sum), "21");
    // The mode is the running engine's: the script is made before it is set.
    TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, sum, int32_t(std::strlen(sum)),
                                             1, JS_CODETYPE_EVAL, 0, false);
    ASSERT_NE(thr, nullptr);
    fScripts->fJSContext->fOptions |= 0x4;
    while (TJSThread_IsActive(thr))
        (void)TJSThread_RunSlice(thr, 100);
    TJSValue v;
    TJSThread_CompletionValue(thr, &v);
    EXPECT_EQ(v.fKind, JS_PRM_INT);
    EXPECT_EQ(v.fWord1, 3);
    TJSThread_Finalize(thr);
    fScripts->fJSContext->fOptions &= ~0x4u;
}

}  // namespace
