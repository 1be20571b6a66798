// Level-1 attributes and methods over a small page: scripts run through the
// engine read and write node, document and element attributes, call the
// methods with their errors for bad arguments, and reach the page's layout,
// pane and depot through the page procedures; failed allocations leave
// nothing behind.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "script/tjs_core.h"
#include "script/tjs_engine_global.h"
#include "script/tjs_func.h"
#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_mime.h"
#include "script/tests/tjs_line_scripts.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/dom/tests/tova_dom_test_support.h"
#include "tova/libwww/dom/tova_dom1_attr.h"
#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom1_neighbours.h"
#include "tova/libwww/dom/tova_dom1_private.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/dom/tova_dom_event.h"
#include "tova/libwww/dom/tova_dom_values.h"

namespace tova2 {
namespace {

constexpr auto Text = TJSTest_Text;
// Run passes a script's completion value through this to get the text that the cases compare.
constexpr auto Show = TJSTest_Show;

// What the page procedures were asked, and what they answer.
struct Fake {
    // Level and text of each message in the order they came in. Nothing empties the list during a
    // test unless the test does so, so Saw can match a message from an earlier script.
    std::vector<std::pair<int32_t, std::string>> messages;
    std::vector<std::string> writes;
    // Keyed by layout item, not by document item. An item missing here has no box, and fGetItemBox
    // answers false for it.
    std::map<tova_pix, TDOMRect> boxes;
    std::map<tova_pix, tova_pix> parents;
    // Together with the fixed root 200 this gives the walk 200, 201, 202, and 202 is the item
    // whose text colour the layout answers for.
    std::map<tova_pix, tova_pix> firstChildren;
    uint32_t background = 0xFFFFFF, textColour = 0x000000;
    // opens and focusMode start at -1 because 0 is a real answer: document.open() without a type
    // is recorded as 0, which has to differ from never having been opened.
    int32_t formats = 0, repaints = 0, clears = 0, opens = -1, closes = 0, focusMode = -1, blurs = 0, clicks = 0;
    int32_t textEntries = 0, submits = 0, resets = 0, events = 0, reformats = 0;
    // A width of -5 makes fImageSize fail, so an image has no known size until a test sets one.
    int32_t imageWidth = -5, imageHeight = 0;
    uint32_t options = 0, running = 0, layoutState = 0;
    std::string title = "T", cookie = "a=1", setCookie, imageSource, linkURL = "http://a.example/dir/next.html#top";
    std::string lastEvent;
    tova_pix spanItem = 0;
    tova_pix readable = 0;  // nil: the page is read whole
    std::string changedStyle;
    // -9 stays until a submit or an image source change passes an origin, so a call that never
    // came cannot look like one that passed the expected origin.
    int32_t origin = -9;
    int32_t spanOffset = -1, spanLength = -1;
    // Points at the running fixture's fInputs. SetUp fills it in after the reset of gFake, and
    // fNewOption uses it without a null test.
    std::vector<TDOMPageInput>* inputs = nullptr;
};
// The page procedures are plain function pointers and cannot capture, so what they record and
// answer has to live in a global. SetUp replaces it with a new one for each test.
Fake gFake;

void RecordMessage(TDOMBind*, int32_t level, TJSObject, const char* text) { gFake.messages.emplace_back(level, text); }

// Built once by a lambda called on the spot. The value initialisation leaves each procedure that
// is not assigned below null.
const TDOM1PageProcs kPage = [] {
    TDOM1PageProcs p{};
    // Leaves *out untouched when the item has no box, so the caller has to look at the answer
    // before it uses the rectangle.
    p.fGetItemBox = [](TDOMPane*, tova_pix item, TDOMRect* out) -> tova_bool {
        const auto found = gFake.boxes.find(item);
        if (found == gFake.boxes.end())
            return tova_false;
        *out = found->second;
        return tova_true;
    };
    p.fLayoutRoot = [](TDOMPane*) { return tova_pix(200); };
    // count() is asked first because operator[] would insert a zero entry for an item that is not
    // in the map.
    p.fLayoutFirstChild = [](TDOMPane*, tova_pix item) {
        return gFake.firstChildren.count(item) ? gFake.firstChildren[item] : 0u;
    };
    p.fLayoutNext = [](TDOMPane*, tova_pix) { return tova_pix(0); };
    // Item 110 is the one item with a type of its own. SetUp hangs it below the div's layout item
    // 100, where it stands for the div's text.
    p.fItemTypeID = [](TDOMPane*, tova_pix item) { return item == 110 ? 2u : 1u; };
    // Keeps the last call only, so a test sees the span of the latest text change that reached the
    // layout.
    p.fSetTextSpan = [](TDOMPane*, tova_pix item, int32_t offset, int32_t length) {
        gFake.spanItem = item;
        gFake.spanOffset = offset;
        gFake.spanLength = length;
    };
    p.fBackground = [](TDOMPane*) { return gFake.background; };
    // Counts a repaint for each colour it is given. A refused colour shows up as a count that did
    // not move.
    p.fSetBackground = [](TDOMPane*, uint32_t colour) {
        gFake.background = colour;
        ++gFake.repaints;
    };
    p.fFormatPage = [](TDOMPane*) { ++gFake.formats; };
    // Both sizes are stored even when the answer is -5. Only item 102, the page's image, can
    // succeed, and only once imageWidth has left its starting value. A width of -1 therefore
    // succeeds, as a size that is not known yet.
    p.fImageSize = [](TDOMPane*, tova_pix item, int32_t* w, int32_t* h) {
        *w = gFake.imageWidth;
        *h = gFake.imageHeight;
        return item == 102 && gFake.imageWidth != -5 ? 0 : -5;
    };
    p.fMarkReformat = [](TDOMPane*) { ++gFake.reformats; };
    // The length is used rather than a terminating zero, as in the other procedures that take text
    // with a length.
    p.fSetImageSource = [](TDOMPane*, tova_pix, const char* url, int32_t length, uint32_t origin) {
        gFake.imageSource.assign(url, size_t(length));
        gFake.origin = int32_t(origin);
    };
    p.fDocumentWidth = [](TDOMPane*) { return 240; };
    p.fDocumentHeight = [](TDOMPane*) { return 900; };
    p.fFocus = [](TDOMPane*, tova_pix, int32_t mode) {
        gFake.focusMode = mode;
        return 0;
    };
    p.fBlur = [](TDOMPane*, tova_pix) { ++gFake.blurs; };
    p.fStartTextEntry = [](TDOMPane*, tova_pix) { ++gFake.textEntries; };
    // Keeps only the name of the latest event. The type pointer may be null and is then recorded
    // as "?".
    p.fRunEvent = [](TDOMPane*, tova_pix, const TDOMPageEvent* event) {
        ++gFake.events;
        gFake.lastEvent = event->fType ? event->fType->fName : "?";
    };
    p.fLayoutStateFlags = [](TDOMPane*) { return gFake.layoutState; };
    p.fRunningEvents = [](TDOMPane*) { return gFake.running; };
    p.fTitle = [](TDOMPane*) { return gFake.title.c_str(); };
    p.fSetTitle = [](TDOMPane*, const char* text, int32_t length, int32_t) { gFake.title.assign(text, size_t(length)); };
    p.fOptions = [](TDOMPane*) { return gFake.options; };
    p.fReferrer = [](TDOMPane*) { return "http://r.example/"; };
    // Answers true for any token. A header the page lacks shows as a null value with length 0, not
    // as a failure.
    p.fHeader = [](TDOMPane*, int32_t token, const char** value, int32_t* length) -> tova_bool {
        *value = token == TOVA_DOM1_HEADER_LAST_MODIFIED ? "Mon, 01 Jan 2001 00:00:00 GMT" : nullptr;
        *length = *value ? int32_t(std::strlen(*value)) : 0;
        return tova_true;
    };
    // Returns the full length of the cookie text whatever the buffer holds, so a caller can ask
    // for the size with a null buffer first. For "a=1" the answer is 3 without the terminating
    // zero, so the copy needs 4 bytes.
    p.fCookies = [](TDOMPane*, const char*, tova_bool, char* buffer, int32_t size) {
        if (buffer && size > 0)
            std::snprintf(buffer, size_t(size), "%s", gFake.cookie.c_str());
        return int32_t(gFake.cookie.size());
    };
    p.fSetCookie = [](TDOMPane*, const char*, const char* text, int32_t length) {
        gFake.setCookie.assign(text, size_t(length));
        return 0;
    };
    // Adds 1 only when the flags are exactly TOVA_DOM1_CLEAR_DOCUMENT. A clear with further flags
    // set is not counted.
    p.fClear = [](TDOMPane*, uint32_t flags) {
        gFake.clears += flags == TOVA_DOM1_CLEAR_DOCUMENT;
        return 0;
    };
    // The target goes into lastEvent, the same field fRunEvent writes, so a test has to check an
    // event's name before it submits a form.
    p.fSubmit = [](TDOMPane*, TDOMPageForm*, const char* target, uint32_t origin) {
        gFake.origin = int32_t(origin);
        ++gFake.submits;
        gFake.lastEvent = target ? target : "";
    };
    p.fReset = [](TDOMPane*, TDOMPageForm*) { ++gFake.resets; };
    p.fHasNetDoc = [](TDOMPane*) -> tova_bool { return tova_true; };
    // One entry per call. document.write('a', 'b') showing up as the single entry "ab" therefore
    // proves that the arguments were joined before they reached the page.
    p.fWrite = [](TDOMPane*, const char* text, int32_t length, int32_t, const char*, TJSThread*) {
        gFake.writes.emplace_back(text, size_t(length));
        return 0;
    };
    p.fOpen = [](TDOMPane*, int32_t mime) { gFake.opens = mime; };
    p.fClose = [](TDOMPane*) { ++gFake.closes; };
    // The pointer refers to the text inside gFake and holds until fSetLinkURL assigns a new one.
    p.fLinkURL = [](TDOMPane*, tova_pix) { return gFake.linkURL.c_str(); };
    p.fSetLinkURL = [](TDOMPane*, tova_pix, const char* url, int32_t length) -> tova_bool {
        gFake.linkURL.assign(url, size_t(length));
        return tova_true;
    };
    p.fImageFlags = [](TDOMPane*, tova_pix) { return 0x800; };
    // Adds the record to the fixture's inputs and links it at the end of the select's options. The
    // options are chained by pointers into that vector, so this relies on push_back not moving its
    // elements, which the reserve in SetUp provides up to 32 inputs.
    p.fNewOption = [](TDOMPane*, TDOMPageInput* select, tova_pix item) -> TDOMPageInput* {
        TDOMPageInput option{};
        option.fType = TOVA_PAGEINPUT_OPTION;
        option.fItem = item;
        gFake.inputs->push_back(option);
        // Walks the links rather than the options, so an empty list needs no case of its own: tail
        // then still points at the select's fNextOption.
        TDOMPageInput** tail = &select->fNextOption;
        while (*tail)
            tail = &(*tail)->fNextOption;
        *tail = &gFake.inputs->back();
        return *tail;
    };
    // Takes the option out of the chain but leaves its record in the vector, because erasing it
    // would shift the records other pointers refer to.
    p.fRemoveOption = [](TDOMPane*, TDOMPageInput* select, TDOMPageInput* option) {
        // link is the address of the pointer that leads to the option, so removing the first
        // option works the same way as removing a later one.
        for (TDOMPageInput** link = &select->fNextOption; *link; link = &(*link)->fNextOption)
            if (*link == option) {
                *link = option->fNextOption;
                // InputOf skips records with item 0, so the removed option can no longer be found
                // through its old document item.
                option->fItem = 0;
                return;
            }
    };
    p.fRefreshSelect = [](TDOMPane*, TDOMPageInput*) -> tova_bool { return tova_true; };
    // Lets a test stop the reading of the page at a chosen node. ColoursReachTheLayout sets it to
    // the head and later to the div.
    p.fReadablePosition = [](TDOMPane*) { return gFake.readable; };
    return p;
}();

// The page layout's style reads and changes, as the browser pane holds it.
const TDOMPageLayout kLayout{
    nullptr,
    [](void*, tova_pix item, TStyleTuple* inout) -> tova_bool {
        // Only item 202, the end of the walk from the root, has a text colour. A read that stops
        // at 200 or 201 gets false.
        if (item != 202 || inout->fName != 23)
            return tova_false;
        inout->fType = TOVA_STYLE_TUPLE_COLOR;
        inout->uObject.fColor = gFake.textColour;
        return tova_true;
    },
    [](void*, tova_pix item) { return gFake.parents.count(item) ? gFake.parents[item] : 0u; },
    [](void*, tova_pix item, int32_t property, int32_t name, const char* text, int32_t length, const char*, int32_t) {
        // Stays 0, which is black, if the text does not parse, and the expectation below then
        // fails too.
        uint32_t colour = 0;
        EXPECT_EQ(property, 18);
        EXPECT_EQ(name, 23);
        gFake.changedStyle.assign(text, size_t(length));
        EXPECT_TRUE(dom1::ParseColour(text, length, &colour));
        // A change aimed at another item stores a colour that no test expects, so a wrong target
        // fails the later colour checks instead of passing unseen.
        gFake.textColour = item == 202 ? colour : 0x123456;
        // Shares its counter with fFormatPage, so formats is the sum of style changes and page
        // formats.
        ++gFake.formats;
    },
};

// Builds a small page, its input records, a fake layout and a script engine bound to the pane for
// each test. The tests then either run scripts with Run and RunCases or call attribute routines
// directly. The exact content of the page matters, since many expected values count its nodes.
class Dom1Test : public Tova2MemoryTest {
protected:
    TPageOutline fOutline{};
    // The outline keeps a pointer to this, so it has to live as long as fOutline.
    int32_t fTabWidth = 8;
    TDOMPane fPane{};
    TDOMPaneBrowser fBrowser{};
    TJSClass* fEngine = nullptr;
    TDOMBindClass fClass{};
    TJSContext* fContext = nullptr;
    // A bare thread record for binding calls made outside a script. SetUp gives it the class and
    // the context by hand, and it never runs anything itself.
    TJSThread fSetup{};
    TDOMBind fBind{};
    // True only after the page binding was made. TearDown needs it to know whether there is a
    // binding to finalize.
    bool fBound = false;
    // Holds the select and its options, which point at each other inside this vector, so it must
    // not grow past the capacity reserved in SetUp.
    std::vector<TDOMPageInput> fInputs;
    TDOMPageForm fForm{};
    tova_pix fDiv = 0, fSelect = 0, fTable = 0, fAnchor = 0, fImage = 0, fHead = 0;

    static Dom1Test* Of(TDOMPane*) { return sTest; }
    // The lookups given to the pane are static functions without a context argument, so they find
    // the fixture here. Each SetUp points it at the running test.
    static inline Dom1Test* sTest = nullptr;
    static TDOMPageInput* InputOf(TDOMPane* pane, tova_pix item)
    {
        // Item 0 never matches. Removed options carry it, and so would a lookup that found no
        // node.
        for (TDOMPageInput& input : Of(pane)->fInputs)
            if (item && input.fItem == item)
                return &input;
        return nullptr;
    }
    static TDOMPageForm* FormOf(TDOMPane* pane, tova_pix item)
    {
        // fForm.fItem is 0 until the form element exists, and the test for a nonzero item keeps a
        // nil lookup from matching it.
        return item && item == Of(pane)->fForm.fItem ? &Of(pane)->fForm : nullptr;
    }

    tova_pix Element(tova_pix parent, const char* kind, DOMTestAttrs attrs)
    {
        return DOMTest_Element(&fOutline, parent, kind, attrs);
    }
    // Gives a document item its number in the layout. A node without such a call has no layout
    // item, which the geometry test relies on.
    void Layout(tova_pix item, tova_pix layout) { DOMTest_SetLayoutItem(&fOutline, item, layout); }
    // Returns a reference into fInputs that SetUp keeps and links, so it is valid only while the
    // vector does not reallocate.
    TDOMPageInput& Input(tova_pix item, int32_t type, const char* text = "")
    {
        TDOMPageInput input{};
        input.fType = type;
        input.fItem = item;
        // Text too long for fText is cut and still ends in a zero.
        std::snprintf(input.fText, sizeof input.fText, "%s", text);
        fInputs.push_back(input);
        return fInputs.back();
    }
    // The length is counted in bytes with strlen, so the text cannot contain a zero byte.
    void Text(tova_pix parent, const char* text)
    {
        TPageOutline_AddText(&fOutline, parent, text, int32_t(strlen(text)), tova_false, tova_false);
    }

    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TFixedString_ResetTable());
        // Clears what the previous test recorded. The inputs pointer is null after this and has to
        // be set again on the next line.
        gFake = Fake{};
        gFake.inputs = &fInputs;
        gTova2DOM1Page = &kPage;
        sTest = this;
        fEngine = TJSClass_New();
        ASSERT_NE(fEngine, nullptr);
        TDOMBind_ClassInitialize(&fClass, fEngine);
        fClass.fMessage = RecordMessage;
        fOutline.fTabWidth = &fTabWidth;
        ASSERT_TRUE(TPageOutline_Setup(&fOutline, nullptr));
        const tova_pix root = TPageOutline_MakeRoot(&fOutline);
        const tova_pix html = Element(root, "html", {});
        const tova_pix head = fHead = Element(html, "head", {});
        Text(Element(head, "title", {}), "T");
        const tova_pix body = Element(html, "body", {{"id", "b"}, {"link", "blue"}});
        fDiv = Element(body, "div", {{"id", "d"}, {"align", "left"}, {"class", "c"}});
        Text(fDiv, "hello");
        Text(Element(body, "b", {{"id", "bold"}}), "x");
        const tova_pix two = Element(body, "p", {{"id", "two"}});
        Text(two, "a");
        Text(Element(two, "i", {}), "b");
        // Must come before the first Input call. The references select, first and second, and the
        // option chain built from them, point into the vector and would dangle if it moved. The
        // page uses 7 records, which leaves 25 for options that scripts add.
        fInputs.reserve(32);
        fForm.fItem = Element(body, "form", {{"name", "f"}, {"method", "get"}, {"accept-charset", "utf-8"}});
        // The markup says "v" while the record holds "typed". The two differ so that a read of
        // value shows which one it came from.
        Input(Element(fForm.fItem, "input", {{"name", "x"}, {"value", "v"}}), TOVA_PAGEINPUT_TEXT, "typed");
        Input(Element(fForm.fItem, "input", {{"name", "r"}, {"type", "reset"}}), 5);
        // The multiple attribute is what makes the control's type read select-multiple.
        fSelect = Element(fForm.fItem, "select", {{"name", "s"}, {"multiple", ""}});
        TDOMPageInput& select = Input(fSelect, TOVA_PAGEINPUT_SELECT);
        const tova_pix a = Element(fSelect, "option", {});
        Text(a, "A");
        const tova_pix b = Element(fSelect, "option", {});
        Text(b, "B");
        TDOMPageInput& first = Input(a, TOVA_PAGEINPUT_OPTION, "A");
        TDOMPageInput& second = Input(b, TOVA_PAGEINPUT_OPTION, "B");
        // Chains the options in document order, select to A to B, because an option's place in the
        // chain has to agree with its place among the select's children.
        select.fNextOption = &first;
        first.fNextOption = &second;
        Input(Element(fForm.fItem, "textarea", {{"name", "t"}, {"rows", "4"}, {"cols", "20"}}), TOVA_PAGEINPUT_TEXTAREA);
        Element(fForm.fItem, "label", {{"for", "x"}});
        fAnchor = Element(body, "a", {{"id", "a"}, {"href", "next.html#top"}});
        Text(fAnchor, "go");
        fImage = Element(body, "img", {{"id", "i"}, {"width", "50%"}, {"src", "p.gif"}});
        fTable = Element(body, "table", {{"id", "t"}, {"frame", "box"}});
        Text(Element(fTable, "caption", {}), "C");
        const tova_pix tbody = Element(fTable, "tbody", {});
        const tova_pix r0 = Element(tbody, "tr", {{"id", "r0"}});
        // The colspan of 2 lets a test tell a count of cells from a count of columns.
        Text(Element(r0, "td", {{"id", "c0"}, {"colspan", "2"}}), "1");
        Text(Element(r0, "td", {{"id", "c1"}}), "2");
        Text(Element(Element(tbody, "tr", {{"id", "r1"}}), "th", {{"id", "c2"}}), "3");
        const tova_pix list = Element(body, "ul", {{"compact", ""}});
        Text(Element(list, "li", {{"value", "3"}}), "l");
        Element(body, "meta", {{"http-equiv", "refresh"}});
        // Stands outside the form, so its form reads null. It is also the body's last child, which
        // the test of tree positions names.
        Input(Element(body, "input", {{"name", "alone"}}), TOVA_PAGEINPUT_TEXT);
        // The div, the body, the image, the form and some controls get layout numbers. The b
        // element and the title get none.
        Layout(body, 101);
        Layout(fDiv, 100);
        Layout(fImage, 102);
        Layout(fForm.fItem, 103);
        Layout(fInputs[0].fItem, 104);
        Layout(fAnchor, 105);
        // Inputs 3 and 4 are the options A and B. The indexes follow the order of the Input calls
        // above, so a control inserted before them shifts these numbers.
        Layout(fInputs[3].fItem, 106);
        Layout(fInputs[4].fItem, 107);
        // Each box is left, top, width, height. The div at 10, 20 with size 200 by 30 lies in the
        // body's box, which starts at 0, 0, so its offsets read as the same numbers.
        gFake.boxes = {{101, {0, 0, 240, 320}}, {100, {10, 20, 200, 30}}};
        gFake.parents = {{100, 101}};
        gFake.firstChildren = {{200, 201}, {201, 202}, {100, 110}};
        fPane.fOutline = &fOutline;
        // The user name and the port are there to be dropped: document.domain has to give
        // a.example alone, while document.URL keeps the whole text and adds the fragment.
        fPane.fURL = "http://user@a.example:8080/dir/page.html";
        fPane.fFragment = "#part";
        fPane.fHasScriptEngine = tova_true;
        fPane.fHasPageTarget = tova_true;
        fPane.fInputOf = InputOf;
        fBrowser.fVisibleWidth = 240;
        fBrowser.fVisibleHeight = 300;
        fBrowser.fLayout = &kLayout;
        fPane.fBrowser = &fBrowser;
        fPane.fFormOf = FormOf;
        fContext = TJSContext_New(fEngine, kTJSCharSet_UTF8);
        fSetup.fClass = fEngine;
        fSetup.fContext = fContext;
        // The context is tested first, so the binding is not attempted on a null one, and fBound
        // stays false in that case.
        fBound = fContext && TDOMBind_PageEngineNew(&fBind, &fClass, fContext, &fPane, &fSetup);
        ASSERT_TRUE(fBound);
    }
    // The test framework calls this even after an assertion in SetUp has failed, hence the tests
    // for what was really made. The binding is finalized first, while the context, the class and
    // the outline it works on still exist.
    void TearDown() override
    {
        if (fBound)
            TDOMBind_Finalize(&fBind);
        TDOMPane_ReleaseListeners(&fPane, fEngine);
        TJSThread_ClearResults(&fSetup);
        TJSThread_ClearError(&fSetup);
        if (fContext)
            TJSContext_Release(fContext);
        if (fEngine)
            TJSClass_Release(fEngine);
        TPageOutline_Teardown(&fOutline);
        // Cleared only after the binding and the listeners are gone, as their release may still
        // look at the page procedures.
        gTova2DOM1Page = nullptr;
        Tova2MemoryTest::TearDown();
    }

    // The completion value of the script as text, "thrown NAME" for an
    // error thrown out of it, "waits" when it never got past a wait.
    std::string Run(const std::string& source)
    {
        // Each script gets a new thread but the same context. A variable or function declared by
        // one script is therefore visible to the scripts run after it in the same test.
        TJSThread* thr = TJSThread_New(fEngine, fContext);
        if (!thr || !TJSThread_Start(thr)) {
            if (thr)
                TJSThread_Finalize(thr);
            return "memory error";
        }
        // Compiled as eval code, so that the value of the last expression statement becomes the
        // completion value.
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_EVAL);
        if (!fobj) {
            TJSThread_Finalize(thr);
            return "syntax";
        }
        const bool invoked = TJSThread_CallFunction(thr, 0, fobj);
        // Gives up the lock on the function once the call has been set up, whether or not that
        // worked, so the early failure and the normal path need no separate release.
        TJSObject_AddGCLock(fEngine, fobj, -1);
        // The starting value steers the loop: "would block" lets it run the first slice, and "no
        // memory" skips it, so a failed call goes straight to the memory error answer.
        int32_t r = invoked ? kTJSSlice_WouldBlock : kTJSSlice_NoMemory;
        // At most five slices. A script whose wait is never satisfied would otherwise keep the
        // test going for ever. It ends as "waits" instead.
        for (int32_t i = 0; i < 5 && (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep); ++i)
            r = TJSThread_RunSlice(thr, 1000);
        TJSValue v;
        TJSThread_CompletionValue(thr, &v);
        // The waiting and memory results are tested before the throw, so that neither is reported
        // as an error of the script. An uncaught error gives only "thrown", and the cases that
        // care about its name catch it in the script and return e.name.
        std::string out;
        if (r == kTJSSlice_WouldBlock)
            out = "waits";
        else if (r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr))
            out = "memory error";
        else if (thr->fCType == JS_C_THROW)
            out = "thrown";
        else
            out = Show(v);
        // Done after Show has turned the value into text, since the value belongs to a run that
        // ends here.
        TJSThread_Finalize(thr);
        return out;
    }
    // Wants an exact text at exactly this level. Order and repeats do not matter.
    bool Saw(int32_t level, const std::string& text)
    {
        for (const auto& [l, t] : gFake.messages)
            if (l == level && t == text)
                return true;
        return false;
    }
    struct Case {
        const char* source;
        const char* outcome;
    };
    // Runs the cases in order in the shared context, so a later case may use the variables, and
    // sees the page changes, of an earlier one. Moving a case can therefore break those below it.
    // The source is printed with a failure.
    void RunCases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.source), c.outcome) << c.source;
    }
};

TEST_F(Dom1Test, TheTableHoldsEveryNameInOrderAndTheHandlerMap)
{
    // A null name makes the lookup go by id. With a name given, as in the loop below, the id
    // argument of 0 does not matter.
    const TDOMAttrRecord* first = DOM1_LookupAttr(nullptr, 0, 0);
    const TDOMAttrRecord* last = DOM1_LookupAttr(nullptr, 0, TOVA_DOM1_ATTR_COUNT - 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // In ASCII order capitals come before small letters, which puts URL ahead of the names that
    // start in lower case.
    EXPECT_STREQ(first->fToken.fName, "URL");
    EXPECT_STREQ(last->fToken.fName, "width");
    // The ids run from 0 to the count less one, and the first id past the end gives null rather
    // than a neighbouring record.
    EXPECT_EQ(DOM1_LookupAttr(nullptr, 0, TOVA_DOM1_ATTR_COUNT), nullptr);
    for (int32_t id = 0; id < TOVA_DOM1_ATTR_COUNT; ++id) {
        const TDOMAttrRecord* record = DOM1_LookupAttr(nullptr, 0, id);
        // Compares pointers, so looking a record up by its own name has to lead back to the same
        // record. Two entries with one name would fail for at least one of them.
        EXPECT_EQ(DOM1_LookupAttr(record->fToken.fName, record->fToken.fLength, 0), record) << id;
        EXPECT_EQ(record->fToken.fID, id);
    }
    // Names are matched with their case: URL is in the table, Url is not.
    EXPECT_EQ(DOM1_LookupAttr("Url", 3, 0), nullptr);
    EXPECT_STREQ(DOM1_LookupMethod(nullptr, 0, 64)->fToken.fName, "writeln");
    // The methods have ids 0 to 64, so 65 is the first one refused.
    EXPECT_EQ(DOM1_LookupMethod(nullptr, 0, 65), nullptr);
    EXPECT_EQ(DOM1_LookupMethod("substringData", 13, 0)->fToken.fID, 60);
    // -1 is the answer for an attribute without an event. It covers ondblclick, which looks like a
    // handler, as well as title, which is none.
    static constexpr std::pair<const char*, int32_t> kEvents[] = {
        {"onblur", 18}, {"onchange", 14}, {"onclick", 3},  {"ondblclick", -1}, {"onkeyup", 25},
        {"onload", 9},  {"onreset", 16},  {"onsubmit", 15}, {"onunload", 10},   {"onmouseout", 8},
    };
    for (const auto& [name, event] : kEvents)
        EXPECT_EQ(DOM1_EventOfAttr(DOM1_LookupAttr(name, int32_t(strlen(name)), 0)), event) << name;
    EXPECT_EQ(DOM1_EventOfAttr(DOM1_LookupAttr("title", 5, 0)), -1);
}

TEST_F(Dom1Test, TraceLinesNameTheFamilyRoutines)
{
    // Static because the trace hook is a plain function pointer and its lambda cannot capture a
    // local. It outlives the test body, hence the clear before use.
    static std::vector<std::string> traces;
    traces.clear();
    fClass.fTrace = [](const char* text) {
        // Line ends reach the hook as calls of their own and are dropped, so that each entry is
        // one trace text.
        if (std::strcmp(text, "\r\n") != 0)
            traces.emplace_back(text);
    };
    // The reads give d, Left, 20 and null in this order, and the expected trace lines follow the
    // same order. The markup's "left" is read as "Left".
    EXPECT_EQ(Run("var d = document.getElementById('d'); d.id + d.align + d.offsetTop + d.onclick"), "dLeft20null");
    // Taken off before the results are compared, so that no later script adds to the list.
    fClass.fTrace = nullptr;
    const std::vector<std::string> expected = {
        "Window.document, DOMBind::attribute DOM0_ROAttr_SimpleObj",  // the window's, of level 0
        "DOMBind::method getElementById()",
        "HTMLDivElement.id, DOMBind::attribute DOM1_RWAttr_DOMString_attr",
        "DOMBind::attribute DOM1_RWAttr_DOMString_attr_vl",
        "DOMBind::attribute DOM1_ROAttr_long_offset",
        "DOMBind::attribute DOM1_RWAttr_SimpleObj_script",
    };
    std::vector<std::string> members;
    // Other routines trace through the same hook. Only lines that name a binding member are kept.
    for (const std::string& line : traces)
        if (line.find("DOMBind::") != std::string::npos)
            members.push_back(line);
    EXPECT_EQ(members, expected);
    // A write on what is no DOM object is refused before its trace.
    traces.clear();
    fClass.fTrace = [](const char* text) { traces.emplace_back(text); };
    // The method is taken off the document and called on an ordinary object, which has to raise a
    // TypeError.
    EXPECT_EQ(Run("var w = document.write; try { w.call({}, 'x') } catch (e) { e.name }"), "TypeError");
    fClass.fTrace = nullptr;
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "DOMBind::method write()"), 0);
}

// Handlers set on the body and the document read back as the same function object. The title
// element takes none, so its onclick stays undefined after the write.
TEST_F(Dom1Test, HandlersAndLocationsOfTheDocument)
{
    static std::string navigated;
    // Writing document.location must end here with the URL as given. The hook cannot capture, so
    // the URL goes into a static.
    fPane.fNavigate = [](TDOMPane*, const char* url, int32_t length) { navigated.assign(url, size_t(length)); };
    RunCases({
        {"function f() {} document.body.onload = f; document.body.onload === f", "true"},
        {"document.onclick = f; document.onclick === f", "true"},
        {"var t = document.getElementsByTagName('title')[0]; t.onclick = f; typeof t.onclick", "undefined"},
        {"document.location = 'http://b.example/x.html'; 1", "1"},
    });
    EXPECT_EQ(navigated, "http://b.example/x.html");
}

TEST_F(Dom1Test, NodesReadTheirPlaceInTheTree)
{
    // The values follow the page made in SetUp. The div has one text child and three attributes,
    // id, align and class, which gives "1,3,null". Cookie and referrer read empty because the
    // pane's options are still 0. Names are looked up without regard to case by getNamedItem,
    // where 'ALIGN' finds align.
    RunCases({
        {"var d = document.getElementById('d'); d.firstChild.nodeName + d.firstChild.nodeType", "#text3"},
        {"document.documentElement.parentNode === document", "true"},
        {"document.documentElement.nodeName + ',' + document.parentNode", "HTML,null"},
        {"d.ownerDocument === document && document.ownerDocument === null", "true"},
        {"d.nextSibling.id + d.nextSibling.previousSibling.id + d.parentNode.lastChild.nodeName", "boldd" "INPUT"},
        {"d.tagName + ',' + d.firstChild.nodeValue + ',' + d.nodeValue", "DIV,hello,null"},
        {"d.childNodes.length + ',' + d.attributes.length + ',' + d.firstChild.attributes", "1,3,null"},
        {"d.attributes[0].specified + ',' + d.attributes[0].nodeName + '=' + d.attributes.getNamedItem('ALIGN').value",
         "true,id=left"},
        {"d.firstChild.length + ',' + d.firstChild.data", "5,hello"},
        {"document.body.id + ',' + document.body.link + ',' + document.linkColor", "b,blue,blue"},
        {"document.URL + ' ' + document.domain", "http://user@a.example:8080/dir/page.html#part a.example"},
        {"document.lastModified", "Mon, 01 Jan 2001 00:00:00 GMT"},
        {"'[' + document.referrer + '][' + document.cookie + ']'", "[][]"},
        {"document.title + document.getElementsByTagName('title')[0].text", "TT"},
        {"document.title = 'New'; document.title", "New"},
        {"document.implementation.hasFeature('html', '') + ',' + document.implementation.hasFeature('XML', '1.0')",
         "true,false"},
        {"document.implementation.hasFeature('HTML', '1.0') + ',' + document.implementation.hasFeature('HTML')",
         "true,false"},
        {"document.images.length + ',' + document.anchors.length + ',' + document.forms.length", "1,1,1"},
        {"document.plugins.toString()", "[object PluginArray]"},
        {"document.width + ',' + document.height + ',' + document.body.clientHeight", "240,900,300"},
        {"document.getElementById('i').complete", "true"},
        {"var st = document.getElementById('d').style; (st === d.style) + ',' + st.toString()",
         "true,[object CSS2Properties]"},
        {"document.location.href + ',' + (document.location === window.location)",
         "http://user@a.example:8080/dir/page.html,true"},
    });
}

TEST_F(Dom1Test, DocumentMembersFollowTheHostSettings)
{
    // Without the class flag document.all reads null and is reported as a missing attribute. With
    // the flag set below, the same name gives the list of elements.
    EXPECT_EQ(Run("document.all"), "null");
    EXPECT_TRUE(Saw(TOVA_DOM_MSG_NO_ATTRIBUTE, "all"));
    fClass.fFlags = 1;
    EXPECT_EQ(Run("document.all.length > 20"), "true");
    // The values were there all along in the fake page. These two options are what lets a script
    // read them.
    gFake.options = TOVA_DOM1_PANE_COOKIES | TOVA_DOM1_PANE_REFERRER;
    RunCases({
        {"document.cookie + ' ' + document.referrer", "a=1 http://r.example/"},
        {"document.cookie = 'b=2; path=/'; 'set'", "set"},
    });
    // The cookie goes to the page as written, with its path part, and is not split on the way.
    EXPECT_EQ(gFake.setCookie, "b=2; path=/");
    // A host's hook decides for itself: -2 waits, -5 is the empty string.
    static int32_t answer = -5;
    // Reads the static at each call, so changing answer between two scripts changes what the hook
    // says without installing it again.
    fClass.fCookieHook = [](TDOMBind*, TJSThread*, TJSObject, TJSString*) { return answer; };
    EXPECT_EQ(Run("'[' + document.cookie + ']'"), "[]");
    answer = -2;
    EXPECT_EQ(Run("document.cookie"), "waits");
    answer = -6;
    EXPECT_EQ(Run("document.cookie"), "memory error");
    // The referrer hook's string is the referrer with answer 0 and is let go with any other.
    static int32_t referrer = 0;
    fClass.fReferrerHook = [](TDOMBind*, TJSThread*, TJSObject, TJSString* out) {
        *out = TJSString_New("http://hook.example/", 20);
        return referrer;
    };
    EXPECT_EQ(Run("document.referrer"), "http://hook.example/");
    referrer = -5;
    EXPECT_EQ(Run("'[' + document.referrer + ']'"), "[]");
    referrer = 7;
    EXPECT_EQ(Run("typeof document.referrer"), "undefined");
}

// Three outcomes for offsetWidth: the number from the box when the item has one, 0 for the title
// in the head, which has no layout, and a wait for the b element inside the laid out body.
TEST_F(Dom1Test, GeometryComesFromTheLayoutBoxes)
{
    RunCases({
        {"var d = document.getElementById('d'); [d.offsetLeft, d.offsetTop, d.offsetWidth, d.offsetHeight].join()",
         "10,20,200,30"},
        {"var b = document.body; [b.offsetLeft, b.offsetWidth].join()", "0,240"},
        {"document.getElementsByTagName('title')[0].offsetWidth", "0"},
        // Laid out around it, but not yet itself.
        {"document.getElementById('bold').offsetWidth", "waits"},
    });
}

TEST_F(Dom1Test, TextChangesReachTheDocumentAndItsLayout)
{
    // innerHTML gives text for an element whose only child is a text node. The paragraph "two"
    // holds a text and an i element, so it reads undefined. A count past the end is cut, so
    // substringData(0, 100) on "bye" gives its 3 bytes.
    RunCases({
        {"var b = document.getElementById('bold'); b.innerHTML", "x"},
        {"typeof document.getElementById('two').innerHTML", "undefined"},
        {"var d = document.getElementById('d'); d.innerHTML = 'bye'; d.firstChild.nodeValue", "bye"},
        {"d.firstChild.substringData(0, 100) + d.firstChild.length", "bye3"},
        {"b.firstChild.nodeValue = 'y'; b.innerHTML", "y"},
    });
    // The last change in the script was to the b element, which has no layout item. The recorded
    // span is therefore still the div's: item 110 with the 3 bytes of "bye".
    EXPECT_EQ(gFake.spanItem, 110u);
    EXPECT_EQ(gFake.spanLength, 3);
    EXPECT_GE(gFake.formats, 2);
    // A text node replaces another of its own parent by text only.
    RunCases({
        {"var t = document.getElementById('d').firstChild; var n = document.getElementById('bold').firstChild;"
         "document.getElementById('d').replaceChild(n, t) === t", "true"},
        {"document.getElementById('d').innerHTML", "y"},
        {"try { document.body.replaceChild(n, t) } catch (e) { e.name + ': ' + e.message }",
         "NOT_FOUND_ERR: an attempt was made to reference a node in a context where it does not exist"},
        {"typeof document.body.replaceChild(document.body, t)", "undefined"},
    });
}

TEST_F(Dom1Test, SubstringDataCountsBytesAndRefusesBadRanges)
{
    // For "hello" the start may run from 0 to 5. Start 5 is allowed and gives an empty string,
    // start 6 is refused. A count that is too large is cut, while a negative start or count is
    // refused.
    RunCases({
        {"var t = document.getElementById('d').firstChild; t.substringData(0, 100)", "hello"},
        {"t.substringData(1, 3) + ',' + t.substringData(5, 1).length", "ell,0"},
        {"try { t.substringData(6, 1) } catch (e) { e.name }", "INDEX_SIZE_ERR"},
        {"try { t.substringData(-1, 1) } catch (e) { e.message }",
         "index or size is negative, or greater than the allowed value"},
        {"try { t.substringData(0, -1) } catch (e) { e.name }", "INDEX_SIZE_ERR"},
    });
}

TEST_F(Dom1Test, ElementAttributesReadAndWriteTheirMarkup)
{
    // Enumerated values read in capitalised form, Left and Box, while getAttribute still gives the
    // text of the markup. A missing attribute reads as an empty string. Writes to an input's type
    // or an attribute's name are ignored, so they read text and id as before. Option text is cut
    // at 63 characters.
    RunCases({
        {"var d = document.getElementById('d'); d.align + ',' + d.className + ',' + d.id", "Left,c,d"},
        {"d.className = 'e'; d.getAttribute('class') + ',' + d.dir + '.'", "e,."},
        {"var i = document.getElementById('i'); i.width + ',' + i.alt + '.'", "50%,."},
        {"document.getElementById('t').frame + ',' + document.getElementById('c0').colSpan", "Box,2"},
        {"document.getElementsByTagName('meta')[0].httpEquiv", "refresh"},
        {"document.getElementsByTagName('label')[0].htmlFor", "x"},
        {"document.forms[0].acceptCharset + ',' + document.getElementsByTagName('ul')[0].compact", "utf-8,true"},
        {"var u = document.getElementsByTagName('ul')[0]; u.compact = false; u.compact + ',' + u.getAttribute('compact')",
         "false,"},
        {"document.getElementsByTagName('li')[0].value + 1", "4"},
        {"var f = document.forms[0]; f.r.type + ',' + f.x.type + ',' + f.s.type + ',' + f.t.type",
         "reset,text,select-multiple,textarea"},
        {"f.x.type = 'checkbox'; f.x.type", "text"},
        {"f.x.name + f.t.rows + ',' + f.x.value + ',' + f.x.defaultValue + '.'", "x4,typed,."},
        {"f.x.readOnly = true; f.x.readOnly + ',' + f.x.disabled", "true,false"},
        {"f.s.options[1].text + f.s.options[1].index + ',' + f.s.options[0].form.name", "B1,f"},
        {"f.s.options[0].text = 'Z'; f.s.options[0].text", "Z"},
        {"f.x.form === f && document.getElementsByTagName('label')[0].form === f", "true"},
        {"document.getElementsByName('alone')[0].form", "null"},
        {"typeof f.t.cols + typeof f.s.size + typeof document.getElementsByTagName('hr').length", "numbernumbernumber"},
        {"f.x.size = 5; typeof f.x.size", "string"},
        {"f.name = 'g'; var at = document.getElementById('d').attributes[0]; at.name = 'q'; f.name + at.name", "gid"},
        {"var o = f.s.options[1]; o.text = 'wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww'; o.text.length", "63"},
        {"document.getElementsByTagName('title')[0].text = 'Title'; document.title", "Title"},
    });
}

TEST_F(Dom1Test, FormMethodFollowsThePostText)
{
    // The whole word has to match, in any mix of case: "pOsT" is a post, "posts" falls back to
    // get.
    static constexpr std::pair<const char*, int32_t> kMethods[] = {
        {"POST", TOVA_PAGEFORM_METHOD_POST}, {"pOsT", TOVA_PAGEFORM_METHOD_POST}, {"get", TOVA_PAGEFORM_METHOD_GET},
        {"posts", TOVA_PAGEFORM_METHOD_GET},
    };
    for (const auto& [text, code] : kMethods) {
        // The attribute reads back as it was written, even "pOsT" or "posts". Only the code in the
        // form record is reduced to one of the two methods.
        EXPECT_EQ(Run(std::string("document.forms[0].method = '") + text + "'; document.forms[0].method"), text);
        EXPECT_EQ(fForm.fMethod, code) << text;
    }
    RunCases({
        {"document.forms[0].target = 'w'; document.forms[0].target", "w"},
        {"document.forms[0].action = 'go.cgi'; document.forms[0].action", "go.cgi"},
    });
    // The attributes are kept in the form record as well as in the markup, and submitting works
    // from the record, so both have to change together.
    EXPECT_STREQ(fForm.fTarget, "w");
    EXPECT_STREQ(fForm.fAction, "go.cgi");
}

// The parts are read from the link's resolved URL, not from the href in the markup. Setting hash
// to "end" gives a URL ending in #end, with the sign added, and getAttribute still returns
// next.html#top.
TEST_F(Dom1Test, AnchorPartsMoveTheLinkNotItsMarkup)
{
    RunCases({
        {"var a = document.getElementById('a'); a.hash + ',' + a.host + ',' + a.pathname", "#top,a.example,/dir/next.html"},
        {"a.hash = 'end'; a.getAttribute('href')", "next.html#top"},
        {"a.href", "http://a.example/dir/next.html#end"},
    });
    EXPECT_EQ(gFake.linkURL, "http://a.example/dir/next.html#end");
}

TEST_F(Dom1Test, ColoursReachTheLayout)
{
    // Document and body share one background and one text colour, so a write through either is
    // read through the other. The table's bgColor is only markup and reads back as "red" rather
    // than as #FF0000.
    RunCases({
        {"document.bgColor", "#FFFFFF"},
        {"document.bgColor = 'no colour'; document.bgColor", "#FFFFFF"},
        {"document.bgColor = 'red'; document.body.bgColor", "#FF0000"},
        {"document.fgColor = '#0f0'; document.body.text", "#00FF00"},
        {"document.body.text = 'blue'; document.fgColor", "#0000FF"},
        {"document.getElementById('t').bgColor = 'red'; document.getElementById('t').bgColor", "red"},
    });
    // Two writes to the page background were made, but the one that is no colour is refused before
    // it reaches the page.
    EXPECT_EQ(gFake.repaints, 1);
    EXPECT_EQ(gFake.background, 0xFF0000u);
    EXPECT_EQ(gFake.textColour, 0x0000FFu);
    // The style change receives the text as the script wrote it, not the parsed number.
    EXPECT_EQ(gFake.changedStyle, "blue");
    // Blanks around the colour are skipped and the digits read back as capitals.
    EXPECT_EQ(Run("document.bgColor = ' #12ab3C '; document.bgColor"), "#12AB3C");
    // Five digits are no colour, so the value of the line before stays.
    EXPECT_EQ(Run("document.bgColor = '#12ab3'; document.bgColor"), "#12AB3C");
    // While the reading has not reached the body its colours read undefined and take nothing.
    gFake.readable = fHead;
    RunCases({
        {"typeof document.bgColor + typeof document.linkColor", "undefinedundefined"},
        {"document.bgColor = 'red'; document.linkColor = 'red'; 1", "1"},
        {"document.getElementsByTagName('title')[0].text", "waits"},
    });
    // The div comes after both the title and the start of the body, so the waiting reads can now
    // answer. The colours are still the old ones, which shows that the two writes of 'red' were
    // dropped and not merely delayed.
    gFake.readable = fDiv;
    EXPECT_EQ(Run("document.bgColor + document.linkColor + document.getElementsByTagName('title')[0].text"),
              "#12AB3CblueT");
}

TEST_F(Dom1Test, ImagesAndTablesAnswerFromTheirParts)
{
    // Cells are counted, not columns: c0 spans two columns, yet c1 next to it has cellIndex 1. The
    // page has no thead, so tHead reads null, and writes to tHead and rows change nothing.
    RunCases({
        {"var i = document.getElementById('i'); i.width", "50%"},
        {"i.src = 'q.gif'; i.getAttribute('src')", "q.gif"},
        {"var t = document.getElementById('t'); t.caption.firstChild.nodeValue + ',' + t.tHead + ',' + t.tBodies.length",
         "C,null,1"},
        {"t.tHead = document.body; t.tHead", "null"},
        {"t.rows.length + ',' + t.rows[1].cells.length + ',' + t.rows[0].cells[1].id", "2,1,c1"},
        {"t.rows[1].rowIndex + ',' + t.rows[1].sectionRowIndex + ',' + document.getElementById('c1').cellIndex", "1,1,1"},
        {"document.getElementById('c2').cellIndex", "0"},
        {"t.rows = 3; t.rows.length", "2"},
    });
    EXPECT_EQ(gFake.imageSource, "q.gif");
    // A source set by a script carries the page's origin along with the URL.
    EXPECT_EQ(gFake.origin, TOVA_DOM_ORIGIN_PAGE);
    gFake.imageWidth = 64;
    gFake.imageHeight = 32;
    // Once the page knows the image's size, this replaces the markup's "50%" as the answer.
    EXPECT_EQ(Run("i.width + ',' + i.height"), "64,32");
    // 0 is a valid width and must be answered, unlike -1 below, for which the script waits.
    gFake.imageWidth = 0;
    EXPECT_EQ(Run("i.width"), "0");
    gFake.imageWidth = -1;
    EXPECT_EQ(Run("i.width"), "waits");
    // Some read or write above must have asked for a new layout, since a script waiting for a size
    // would otherwise have nothing to wait for.
    EXPECT_GT(gFake.reformats, 0);
}

TEST_F(Dom1Test, SelectLengthAddsAndRemovesOptions)
{
    // The length goes from 2 to 0, then to 3, and ends at 2. remove() takes only a whole number
    // inside the list: '1x' and '7' leave it alone, '1' removes one option. Reads through the
    // select and through its options list have to agree at each step.
    RunCases({
        {"var s = document.forms[0].s; s.length + ',' + s.options.length", "2,2"},
        {"s.length = 0; s.length + ',' + s.options.length", "0,0"},
        {"s.options.length = 3; s.length + ',' + s.options[2].nodeName", "3,OPTION"},
        {"s.remove('1x'); s.length", "3"},
        {"s.remove('1'); s.length", "2"},
        {"s.remove('7'); s.length", "2"},
    });
    // Each call so far had its argument, so the message may only appear after the empty call
    // below.
    EXPECT_TRUE(Saw(TOVA_DOM_MSG_FEW_ARGUMENTS, "remove()") == false);
    EXPECT_EQ(Run("s.remove(); s.length"), "2");
    EXPECT_TRUE(Saw(TOVA_DOM_MSG_FEW_ARGUMENTS, "remove()"));
    int32_t children = 0;
    // Counts the children in the document itself, because the length a script reads could be right
    // while stray option elements were left in the tree.
    for (tova_pix p = TTree_FirstChild(&fOutline.fTree, fSelect); p; p = TTree_Next(&fOutline.fTree, p))
        ++children;
    EXPECT_EQ(children, 2);
}

TEST_F(Dom1Test, DocumentWritesGoOutAtOnce)
{
    RunCases({
        {"document.write('a', 'b'); 1", "1"},
        {"document.writeln('c'); 2", "2"},
        {"document.write(); 3", "3"},
        {"var w = document.write; try { w.call({}, 'x') } catch (e) { e.name }", "TypeError"},
    });
    // Three calls but two writes: the call without arguments is reported and sends nothing.
    // writeln adds a line feed to its text.
    EXPECT_EQ(gFake.writes, (std::vector<std::string>{"ab", "c\n"}));
    EXPECT_TRUE(Saw(TOVA_DOM_MSG_FEW_ARGUMENTS, "write()"));
    RunCases({{"document.open(); document.close(); document.clear(); 4", "4"}});
    // Outside extended mode the page is opened with type 0, which differs from the starting -1.
    EXPECT_EQ(gFake.opens, 0);
    EXPECT_EQ(gFake.closes, 1);
    EXPECT_EQ(gFake.clears, 1);
    EXPECT_TRUE(Saw(TOVA_DOM_MSG_METHOD, "clear()"));
    // The page engine's flush hands over what a window still holds.
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fContext));
    // Puts text into the window by hand, as if an earlier write were still held back. The flush
    // has to send it to the page and leave the window empty.
    window->fPending = TJSString_New("late", 4);
    ASSERT_NE(window->fPending, 0u);
    EXPECT_TRUE(TDOMBind_FlushWrites(&fBind, &fSetup));
    EXPECT_EQ(window->fPending, 0u);
    EXPECT_EQ(gFake.writes.back(), "late");
    // Extended mode opens with the MIME type an argument names.
    fContext->fOptions |= kTJSOption_Extended;
    EXPECT_EQ(Run("document.open('text/plain'); 5;"), "5");
    EXPECT_EQ(gFake.opens, MIMEInfo_BuiltinByName("text/plain", 10));
    // An unknown name is opened as 0. Without this check the comparison above could also pass if
    // text/plain itself were not found.
    EXPECT_GT(gFake.opens, 0);
    EXPECT_EQ(Run("document.open('no/such'); 6;"), "6");
    EXPECT_EQ(gFake.opens, 0);
}

// The count of 30 covers each element made in SetUp, from html to the last input, so adding an
// element to the page changes it. The table has 2 td cells because its third cell is a th. item()
// gives null outside the range, namedItem() gives undefined for a name not found.
TEST_F(Dom1Test, SearchesAndCollections)
{
    RunCases({
        {"var all = document.getElementsByTagName('*'); all.toString() + all.length", "[object NodeList]30"},
        {"typeof document.getElementsByTagName('nosuch')", "undefined"},
        {"var d = document.getElementById('d'); d.getElementsByTagName('td').toString()", "[object HTMLCollection]"},
        {"document.getElementById('t').getElementsByTagName('td').length", "2"},
        {"document.getElementsByName('x').length + document.getElementsByName('x').item(0).value", "1typed"},
        {"var rows = document.getElementById('t').rows; rows.namedItem('r1').id + typeof rows.namedItem('zz')",
         "r1undefined"},
        {"rows.item(5) + ',' + rows.item(-1)", "null,null"},
        {"d.hasChildNodes() + ',' + document.getElementsByTagName('meta')[0].hasChildNodes()", "true,false"},
        {"d.getAttributeNode('align').value + ',' + d.getAttributeNode('none')", "left,null"},
        {"d.getAttribute('align') + ',' + d.getAttribute('nothing') + '.'", "left,."},
        {"d.setAttribute('data-x', 'y'); d.getAttribute('data-x')", "y"},
        {"d.setAttribute('id', 'dd'); d.id", "dd"},
        {"d.toString() + ',' + document.toString()", "[object HTMLDivElement],[object HTMLDocument]"},
    });
    // setAttribute both works and is reported, so the message does not mean that the call was
    // refused.
    EXPECT_TRUE(Saw(TOVA_DOM_MSG_METHOD, "setAttribute()"));
}

TEST_F(Dom1Test, StubsReportTheirCall)
{
    // Drops the messages made while the page was set up, since the checks below count entries and
    // go by position.
    gFake.messages.clear();
    EXPECT_EQ(Run("typeof document.body.appendChild()"), "undefined");
    // Takes out the levels below TOVA_DOM_MSG_METHOD, which a script's ordinary property reads can
    // produce as well, and leaves the messages about the call itself.
    std::erase_if(gFake.messages, [](const auto& m) { return m.first < TOVA_DOM_MSG_METHOD; });
    ASSERT_EQ(gFake.messages.size(), 2u);
    // The missing argument is reported first, and the call is still reported after it.
    EXPECT_EQ(gFake.messages[0], (std::pair<int32_t, std::string>{TOVA_DOM_MSG_FEW_ARGUMENTS, "appendChild()"}));
    EXPECT_EQ(gFake.messages[1], (std::pair<int32_t, std::string>{TOVA_DOM_MSG_METHOD, "appendChild()"}));
    gFake.messages.clear();
    EXPECT_EQ(Run("typeof document.createElement('p')"), "undefined");
    std::erase_if(gFake.messages, [](const auto& m) { return m.first < TOVA_DOM_MSG_METHOD; });
    // The argument is present this time, so only the report of the call remains.
    ASSERT_EQ(gFake.messages.size(), 1u);
    EXPECT_EQ(gFake.messages[0].first, TOVA_DOM_MSG_METHOD);
    EXPECT_EQ(DOM2_LookupStyleMethod("item", 4, 0)->fArgCount, 1);
    // The style methods have ids 0 to 4, and 5 is past the end.
    EXPECT_EQ(DOM2_LookupStyleMethod(nullptr, 0, 5), nullptr);
}

TEST_F(Dom1Test, ControlsTakeFocusClicksAndEvents)
{
    RunCases({
        {"document.forms[0].x.focus(); 1", "1"},
    });
    // Focusing the text input by script uses mode 3 and also starts text entry.
    EXPECT_EQ(gFake.focusMode, 3);
    EXPECT_EQ(gFake.textEntries, 1);
    // With this host setting the input's focus() no longer starts text entry, so the count stays
    // at 1. The mode seen afterwards is that of the link, which was focused last.
    fClass.fHostSettings = 0x4;
    RunCases({{"document.forms[0].x.focus(); document.getElementById('a').focus(); 2", "2"}});
    EXPECT_EQ(gFake.focusMode, 1);
    EXPECT_EQ(gFake.textEntries, 1);
    RunCases({{"document.getElementById('a').click(); 3", "3"}});
    EXPECT_EQ(gFake.lastEvent, "click");
    RunCases({
        {"document.forms[0].x.blur(); 3", "3"},
        {"var e = document.createEvent('MouseEvents'); e.initEvent('mouseup', true, true);"
         "document.getElementById('a').dispatchEvent(e)", "true"},
        {"try { document.getElementById('a').dispatchEvent(1) } catch (x) { x.name }", "TypeError"},
        {"try { document.createEvent('Nope') } catch (x) { x.name }", "NOT_SUPPORTED_ERR"},
        {"document.getElementsByTagName('meta')[0].dispatchEvent(5)", "true"},
    });
    EXPECT_EQ(gFake.blurs, 1);
    // The click and the mouseup are the two events that ran. The bad arguments given to
    // dispatchEvent never reach the page, neither the one that throws on the link nor the one the
    // meta element answers with true.
    EXPECT_EQ(gFake.events, 2);
    EXPECT_EQ(gFake.lastEvent, "mouseup");
    // A click script does not click again.
    gFake.running = 0x8;
    RunCases({{"document.getElementById('a').click(); 4", "4"}});
    // The count has not moved from 2, so a click made while this event was already running was
    // dropped. Without that a click handler calling click() would never end.
    EXPECT_EQ(gFake.events, 2);
    RunCases({{"document.forms[0].submit(); document.forms[0].reset(); 5", "5"}});
    EXPECT_EQ(gFake.submits, 1);
    EXPECT_EQ(gFake.resets, 1);
}

// Calls the attribute routines directly instead of through scripts, so that the allocations made
// to fail are those of the read and not those of compiling and running a script.
TEST_F(Dom1Test, ReadsOfMissingStringsLeaveNothingBehind)
{
    TJSThread* thr = TJSThread_New(fEngine, fContext);
    ASSERT_TRUE(thr && TJSThread_Start(thr));
    TDOMValue made;
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fContext));
    // The object for the document is made from the tree's root item, in the same way as an
    // element's object.
    const TJSObject document = TDOMBind_NewNodeObj(&fBind, thr, window, fOutline.fTree.fRootPix, 0, -1, &made);
    const TJSObject div = TDOMBind_NewNodeObj(&fBind, thr, window, fDiv, 0, -1, &made);
    ASSERT_TRUE(document && div);
    // Made once before, as a script's first read would.
    TDOMValue v;
    TJSValue_SetUndefined(&v);
    for (const char* name : {"align", "className"}) {
        const TDOMAttrRecord* record = DOM1_LookupAttr(name, int32_t(strlen(name)), 0);
        ASSERT_TRUE(record->fRoutine(&fBind, thr, div, record, &v, TOVA_DOM_ATTR_GET));
        TJSValue_Release(&v);
    }
    struct Read {
        const char* name;
        TJSObject object;
    };
    // Each of these reads has to make a string, which is what gives the allocation failures
    // something to hit.
    for (const Read& read : {Read{"URL", document}, Read{"domain", document}, Read{"lastModified", document},
                             Read{"tagName", div}, Read{"align", div}, Read{"bgColor", document},
                             Read{"title", document}}) {
        SCOPED_TRACE(read.name);
        const TDOMAttrRecord* record = DOM1_LookupAttr(read.name, int32_t(strlen(read.name)), 0);
        const int failed = Tova2FailEachAllocation(
            [&] {
                // The lambda is run again after a failure, so each attempt has to start without
                // the old error and with an empty value.
                TJSThread_ClearError(thr);
                TJSValue_SetUndefined(&v);
                const bool ok = record->fRoutine(&fBind, thr, read.object, record, &v, TOVA_DOM_ATTR_GET) == 1;
                // A failed read must leave the memory error on the thread, and a successful one
                // must not. A routine that fails silently is caught here.
                EXPECT_EQ(TJSThread_HasMemoryError(thr), !ok);
                // Released after failed attempts too. The value was set to undefined beforehand,
                // so this is valid when the routine stored nothing.
                TJSValue_Release(&v);
                return ok;
            },
            [] {}, [] {});
        // Shows that at least one attempt really failed. A read that allocated nothing would
        // otherwise pass without having been tested.
        EXPECT_GT(failed, 0);
    }
    TJSThread_ClearError(thr);
    TJSThread_Finalize(thr);
}

TEST_F(Dom1Test, WritesThatRunOutOfMemoryChangeNothing)
{
    TJSThread* thr = TJSThread_New(fEngine, fContext);
    ASSERT_TRUE(thr && TJSThread_Start(thr));
    TDOMValue made;
    TDOMWindowRecord* window = TDOMObj_GetWindowPix(fEngine, TJSContext_GlobalObject(fContext));
    // The div's first child is its text node, the target of the nodeValue write.
    const TJSObject text = TDOMBind_NewNodeObj(&fBind, thr, window, TTree_FirstChild(&fOutline.fTree, fDiv), 0, -1, &made);
    const TJSObject div = TDOMBind_NewNodeObj(&fBind, thr, window, fDiv, 0, -1, &made);
    const TJSObject select = TDOMBind_NewNodeObj(&fBind, thr, window, fSelect, 0, -1, &made);
    ASSERT_TRUE(text && div && select);
    TDOMValue list;
    // Makes the list of the div's attributes beforehand, so the writes to title and className
    // happen on an element whose attributes have already been handed out.
    ASSERT_TRUE(TDOMBind_GetAttributesList(&fBind, thr, div, 0, &list));
    struct Write {
        const char* name;
        TJSObject object;
        const char* text;
    };
    for (const Write& write : {Write{"nodeValue", text, "changed"}, Write{"title", div, "tip"},
                               Write{"className", div, "k"}, Write{"length", select, "4"}}) {
        SCOPED_TRACE(write.name);
        const TDOMAttrRecord* record = DOM1_LookupAttr(write.name, int32_t(strlen(write.name)), 0);
        const int failed = Tova2FailEachAllocation(
            [&] {
                TJSThread_ClearError(thr);
                // The string is made anew for each attempt, because the release at the end of the
                // attempt gives it up together with the value.
                const TJSString s = TJSString_New(write.text, int32_t(strlen(write.text)));
                // Here it was the test's own string that could not be made. The routine was not
                // called, so the thread is not checked for an error.
                if (!s)
                    return false;
                TDOMValue v;
                TJSValue_SetString(&v, s, TJSList_Length(s));
                const bool ok = record->fRoutine(&fBind, thr, write.object, record, &v, TOVA_DOM_ATTR_PUT) == 1;
                TJSValue_Release(&v);
                EXPECT_EQ(TJSThread_HasMemoryError(thr), !ok);
                return ok;
            },
            [] {}, [] {});
        EXPECT_GT(failed, 0);
    }
    TJSThread_ClearError(thr);
    TJSThread_Finalize(thr);
    // After all the failed attempts the one that succeeded has to give exactly the written values,
    // "changed", "tip" and "k", with nothing doubled or left over.
    EXPECT_EQ(Run("var d = document.getElementById('d'); d.firstChild.nodeValue + d.title + d.className"),
              "changedtipk");
    // The select started with 2 options. Options left behind by an attempt that failed halfway
    // would show up as a length other than 4.
    EXPECT_EQ(Run("document.forms[0].s.length"), "4");
}

}  // namespace
}  // namespace tova2
