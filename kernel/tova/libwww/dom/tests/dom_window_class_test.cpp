// The interface classes a window offers by name, the level-0 name table,
// the level-1 interface ids, and the box objects that tell where an element
// lies.
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tests/browser_test_plugin.h"
#include "tova/libwww/dom/tests/dom_event_log_support.h"
#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom2_module.h"
#include "tova/libwww/dom/tova_dom_box.h"
#include "tova/libwww/dom/tova_dom_list.h"
#include "tova/libwww/dom/tova_dom_redirect.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "script/tjs_builtin.h"
#include "script/tjs_object.h"

namespace {

using DOMWindowClassTest = DOMScriptPageTest;

// The lookup takes the name's length apart from its bytes, so this helper measures it. It returns
// nullptr for a name the table lacks, and callers that read a column straight from the result rely
// on the name being present.
const TDOM0AttrToken* Attr(const char* name) { return DOM0_FindAttrToken(name, int32_t(std::strlen(name))); }

TEST(DOM0NameTableTest, NamesAreFoundExactlyInByteOrderWithTheirColumns)
{
    // This check is an ASSERT because the next line reads through the pointer, and a missing row
    // would otherwise crash the run instead of failing it.
    ASSERT_NE(Attr("Attr"), nullptr);
    // Ids 0 and 183 pin both ends of the table. They agree with the 184 level-0 attribute rows
    // that EachTableKeepsItsRowsAndDropsTheOthers counts for the full table, so adding a row means
    // changing both tests.
    EXPECT_EQ(Attr("Attr")->fToken.fID, 0);
    EXPECT_EQ(Attr("window")->fToken.fID, 183);
    // The match is by exact bytes and full length. `attr` differs from `Attr` in case alone and is
    // not found, and `Windows` is not taken for the shorter `Window`.
    EXPECT_EQ(Attr("attr"), nullptr);
    EXPECT_EQ(Attr("Windows"), nullptr);
    // Capitals sort first: every class name comes before `appCodeName`.
    EXPECT_LT(Attr("XMLSerializer")->fToken.fID, Attr("appCodeName")->fToken.fID);
    // The expected columns of one row. The interface set is compared as a whole number, so a row
    // that gains or loses one interface fails even when the rest of the set is right.
    struct Row {
        const char* fName;
        uint32_t fFlags;
        int32_t fValueInterface;
        uint32_t fInterfaces;
    };
    // Among these rows fValueInterface is -1 where the attribute gives a plain value, such as
    // `closed` or `platform`, and an interface id where it gives an object. `location`, for
    // instance, has 2 and `document` 275.
    const Row rows[] = {
        {"Node", 0x21, 259, 0x2000},          {"CSS2Properties", 0x21, 512, 0x2000},
        {"Event", 0x21, 14, 0x2000},          {"length", 0x12, -1, 0x258a},
        {"name", 0x0C, -1, 0x2100},           {"closed", 0x02, -1, 0x2000},
        {"location", 0x09, 2, 0x2000},        {"platform", 0x0A, -1, 0x20},
        {"description", 0x0A, -1, 0x110},     {"innerWidth", 0x11, -1, 0x2000},
        {"visible", 0x02, -1, 0x1},           {"document", 0x02, 275, 0x2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const TDOM0AttrToken* token = Attr(row.fName);
        // A missing row ends the whole test here, because the three comparisons below read through
        // the token.
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(token->fFlags, row.fFlags);
        EXPECT_EQ(token->fValueInterface, row.fValueInterface);
        EXPECT_EQ(token->fInterfaces, row.fInterfaces);
    }
}

TEST(DOM0NameTableTest, EveryClassAttributeNamesTheInterfaceOfItsName)
{
    // The braces zero the class, so it carries no flags and gets the full tables. The modules have
    // to be installed before DOMIF_Name is asked about an id further down.
    TDOMBindClass klass{};
    TDOM1_InstallModules(&klass);
    int32_t classes = 0;
    TDOMAttrHandler handler = nullptr;
    // The loop has no bound of its own. With a null name the third argument is taken as a row
    // index, and the lookup answers null for the first index past the end, which stops the walk.
    for (int32_t id = 0;; ++id) {
        const TDOMAttrRecord* record = kTDOM0Module.fAttrLookup(&kTDOM0Module, nullptr, id, &handler);
        if (!record)
            break;
        // The record from the walk gives the name, and the token found under that name gives the
        // flags and the value interface. This relies on each name the module lists being in the
        // token table as well.
        const TDOM0AttrToken* token = Attr(record->fName);
        // 0x21 is the flag value that the test above expects for the class rows `Node`,
        // `CSS2Properties` and `Event`. Rows with other flags are passed over and not counted.
        if (token->fFlags != 0x21)
            continue;
        ++classes;
        const char* name = DOMIF_Name(&klass, token->fValueInterface);
        // An id without a name is compared as an empty text, so it fails against the record's name
        // and the message shows which class was meant.
        EXPECT_STREQ(name ? name : "", record->fName);
    }
    // The count keeps the loop from passing by doing nothing: if no row had the class flags, no
    // name would be compared and only this line would fail. A class added to or taken from the
    // table changes the number.
    EXPECT_EQ(classes, 99);
}

// The level-1 ids the bindings test by name: each is its interface's.
TEST(DOM1InterfaceIdTest, EachNamedIdIsThatOfItsInterface)
{
    TDOMBindClass klass{};
    TDOM1_InstallModules(&klass);
    struct Row {
        int32_t fId;
        const char* fName;
    };
    // Each constant is paired with the interface name it has to resolve to. A new named id needs a
    // row here, since the test cannot discover constants by itself.
    const Row rows[] = {
        {TOVA_DOM1_IF_DOMIMPLEMENTATION, "DOMImplementation"},
        {TOVA_DOM1_IF_DOCUMENTFRAGMENT, "DocumentFragment"},
        {TOVA_DOM1_IF_DOCUMENT, "Document"},
        {TOVA_DOM1_IF_NODE, "Node"},
        {TOVA_DOM1_IF_NODELIST, "NodeList"},
        {TOVA_DOM1_IF_NAMEDNODEMAP, "NamedNodeMap"},
        {TOVA_DOM1_IF_CHARACTERDATA, "CharacterData"},
        {TOVA_DOM1_IF_ATTR, "Attr"},
        {TOVA_DOM1_IF_ELEMENT, "Element"},
        {TOVA_DOM1_IF_TEXT, "Text"},
        {TOVA_DOM1_IF_COMMENT, "Comment"},
        {TOVA_DOM1_IF_CDATASECTION, "CDATASection"},
        {TOVA_DOM1_IF_DOCUMENTTYPE, "DocumentType"},
        {TOVA_DOM1_IF_PROCESSINGINSTRUCTION, "ProcessingInstruction"},
        {TOVA_DOM1_IF_HTMLCOLLECTION, "HTMLCollection"},
        {TOVA_DOM1_IF_HTMLOPTIONSCOLLECTION, "HTMLOptionsCollection"},
        {TOVA_DOM1_IF_HTMLDOCUMENT, "HTMLDocument"},
        {TOVA_DOM1_IF_HTMLELEMENT, "HTMLElement"},
        {TOVA_DOM1_IF_HTMLLINKELEMENT, "HTMLLinkElement"},
        {TOVA_DOM1_IF_HTMLTITLEELEMENT, "HTMLTitleElement"},
        {TOVA_DOM1_IF_HTMLISINDEXELEMENT, "HTMLIsIndexElement"},
        {TOVA_DOM1_IF_HTMLSTYLEELEMENT, "HTMLStyleElement"},
        {TOVA_DOM1_IF_HTMLBODYELEMENT, "HTMLBodyElement"},
        {TOVA_DOM1_IF_HTMLFORMELEMENT, "HTMLFormElement"},
        {TOVA_DOM1_IF_HTMLSELECTELEMENT, "HTMLSelectElement"},
        {TOVA_DOM1_IF_HTMLOPTGROUPELEMENT, "HTMLOptGroupElement"},
        {TOVA_DOM1_IF_HTMLOPTIONELEMENT, "HTMLOptionElement"},
        {TOVA_DOM1_IF_HTMLINPUTELEMENT, "HTMLInputElement"},
        {TOVA_DOM1_IF_HTMLTEXTAREAELEMENT, "HTMLTextAreaElement"},
        {TOVA_DOM1_IF_HTMLBUTTONELEMENT, "HTMLButtonElement"},
        {TOVA_DOM1_IF_HTMLLABELELEMENT, "HTMLLabelElement"},
        {TOVA_DOM1_IF_HTMLFIELDSETELEMENT, "HTMLFieldSetElement"},
        {TOVA_DOM1_IF_HTMLLEGENDELEMENT, "HTMLLegendElement"},
        {TOVA_DOM1_IF_HTMLULISTELEMENT, "HTMLUListElement"},
        {TOVA_DOM1_IF_HTMLOLISTELEMENT, "HTMLOListElement"},
        {TOVA_DOM1_IF_HTMLLIELEMENT, "HTMLLIElement"},
        {TOVA_DOM1_IF_HTMLANCHORELEMENT, "HTMLAnchorElement"},
        {TOVA_DOM1_IF_HTMLIMAGEELEMENT, "HTMLImageElement"},
        {TOVA_DOM1_IF_HTMLOBJECTELEMENT, "HTMLObjectElement"},
        {TOVA_DOM1_IF_HTMLPARAMELEMENT, "HTMLParamElement"},
        {TOVA_DOM1_IF_HTMLAPPLETELEMENT, "HTMLAppletElement"},
        {TOVA_DOM1_IF_HTMLEMBEDELEMENT, "HTMLEmbedElement"},
        {TOVA_DOM1_IF_HTMLAREAELEMENT, "HTMLAreaElement"},
        {TOVA_DOM1_IF_HTMLSCRIPTELEMENT, "HTMLScriptElement"},
        {TOVA_DOM1_IF_HTMLTABLEELEMENT, "HTMLTableElement"},
        {TOVA_DOM1_IF_HTMLTABLESECTIONELEMENT, "HTMLTableSectionElement"},
        {TOVA_DOM1_IF_HTMLTABLEROWELEMENT, "HTMLTableRowElement"},
        {TOVA_DOM1_IF_HTMLFRAMESETELEMENT, "HTMLFrameSetElement"},
        {TOVA_DOM1_IF_HTMLIFRAMEELEMENT, "HTMLIFrameElement"},
    };
    // The check goes from id to name. A constant that slipped to a neighbouring interface
    // therefore shows up as that neighbour's name, with the expected name in the trace.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const char* name = DOMIF_Name(&klass, row.fId);
        EXPECT_STREQ(name ? name : "", row.fName);
    }
}

// The six tables of a class with and without the BREK08-2nd flags, each
// walked by index to its last row and one past it, and asked by name for a
// row both carry and one only the full table has.
TEST(DOMShortTablesTest, EachTableKeepsItsRowsAndDropsTheOthers)
{
    TDOMBindClass full{};
    TDOMBindClass handset{};
    // The flags are set before the install so that the two classes can end up with different
    // modules. The loop below reads nothing but the fModule slots that the install filled.
    handset.fFlags = TOVA_DOM_CLASS_SHORT_TABLES | TOVA_DOM_CLASS_OLDER_STYLES;
    TDOM1_InstallModules(&full);
    TDOM1_InstallModules(&handset);
    // The row counts are lengths, so valid indexes run from 0 to the count less one. For the first
    // row index 52 must be found and 53 must not be in the full table, and 41 and 42 do the same
    // for the short one.
    struct Row {
        int32_t fModule;
        bool fMethods;
        int32_t fFullRows;
        int32_t fShortRows;
        const char* fKept;
        const char* fDropped;
    };
    // The methods of module 2 number five in both classes, so no name is dropped there. That row
    // borrows `createElementNS`, which belongs to module 1 and which neither class finds in module
    // 2.
    const Row rows[] = {
        {0, true, 53, 42, "setTimeout", "serializeToString"},
        {0, false, 184, 68, "appName", "HTMLElement"},
        {1, true, 93, 69, "getElementById", "createElementNS"},
        {1, false, 218, 206, "nodeName", "textContent"},
        {2, true, 5, 5, "item", "createElementNS"},
        {2, false, 133, 132, "color", "cssText"},
    };
    // One probe for both kinds of lookup. With a null name the index travels in the length
    // argument; with a name the index is ignored and callers pass 0. The routine or handler that
    // comes back is discarded, since only the presence of a row matters.
    auto found = [](const TDOMIfModule* module, bool methods, const char* name, int32_t index) {
        const int32_t length = name ? int32_t(std::strlen(name)) : index;
        TJSNative routine = nullptr;
        TDOMAttrHandler handler = nullptr;
        return methods ? module->fMethodLookup(module, name, length, &routine) != nullptr
                       : module->fAttrLookup(module, name, length, &handler) != nullptr;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.fModule) + (row.fMethods ? " methods" : " attributes"));
        const TDOMIfModule* a = full.fModule[row.fModule];
        const TDOMIfModule* b = handset.fModule[row.fModule];
        EXPECT_TRUE(found(a, row.fMethods, nullptr, row.fFullRows - 1));
        EXPECT_FALSE(found(a, row.fMethods, nullptr, row.fFullRows));
        EXPECT_TRUE(found(b, row.fMethods, nullptr, row.fShortRows - 1));
        EXPECT_FALSE(found(b, row.fMethods, nullptr, row.fShortRows));
        EXPECT_TRUE(found(a, row.fMethods, row.fKept, 0));
        EXPECT_TRUE(found(b, row.fMethods, row.fKept, 0));
        // The full table has the dropped name except in the row for the methods of module 2, where
        // the expression gives false. For the attributes of the same module the second half is
        // true, so `cssText` has to be found.
        EXPECT_EQ(found(a, row.fMethods, row.fDropped, 0), row.fModule != 2 || !row.fMethods);
        EXPECT_FALSE(found(b, row.fMethods, row.fDropped, 0));
    }
}

// A row the handsets carry differently: its flags, interfaces or count.
TEST(DOMShortTablesTest, ChangedRowsCarryTheirOwnFlagsInterfacesAndCounts)
{
    TDOMBindClass handset{};
    handset.fFlags = TOVA_DOM_CLASS_SHORT_TABLES;
    TDOM1_InstallModules(&handset);
    const TDOMIfModule* level0 = handset.fModule[0];
    const TDOMIfModule* level1 = handset.fModule[1];
    TDOMAttrHandler handler = nullptr;
    TJSNative routine = nullptr;
    // Looks in the level-1 attributes alone and gives nullptr for an absent name, so a name has to
    // be known to exist before its record is read.
    auto attr = [&](const char* name) { return level1->fAttrLookup(level1, name, int32_t(std::strlen(name)), &handler); };
    // The module is a parameter here because `signText` is a level-0 method while the others asked
    // for are level-1 methods.
    auto method = [&](const TDOMIfModule* m, const char* name) {
        return m->fMethodLookup(m, name, int32_t(std::strlen(name)), &routine);
    };
    // An interface set is tested by an index and not by an interface id, so the id is converted
    // with DOMIF_GetIndex first. The test uses level 1's own fIsMember, so the sets passed in have
    // to come from level-1 rows.
    auto on = [&](const uint32_t* set, int32_t interface_id) {
        return level1->fIsMember(set, DOMIF_GetIndex(interface_id)) != 0;
    };
    ASSERT_NE(attr("domain"), nullptr);
    // Two rows whose flags matter to scripts: in TheShortTablesServeTheHandsetsRows a write to
    // `document.domain` changes nothing and `hspace` reads as a string.
    EXPECT_EQ(attr("domain")->fFlags, 0x0Au);
    EXPECT_EQ(attr("hspace")->fFlags, 0x09u);
    // Names are matched by case in this table too. The short table spells the attribute `lowSrc`,
    // so the lower-case spelling must find nothing.
    EXPECT_EQ(attr("lowsrc"), nullptr);
    ASSERT_NE(attr("lowSrc"), nullptr);
    EXPECT_TRUE(on(attr("lowSrc")->fInterfaces, TOVA_DOM1_IF_HTMLIMAGEELEMENT));
    EXPECT_TRUE(on(attr("clientWidth")->fInterfaces, TOVA_DOM1_IF_HTMLBODYELEMENT));
    // Membership is listed per interface. `clientWidth` counts for the body element and not for
    // HTMLElement, so an ordinary element does not receive it from the general interface.
    EXPECT_FALSE(on(attr("clientWidth")->fInterfaces, TOVA_DOM1_IF_HTMLELEMENT));
    EXPECT_TRUE(on(attr("onload")->fInterfaces, TOVA_DOM1_IF_HTMLBODYELEMENT));
    EXPECT_FALSE(on(attr("onload")->fInterfaces, TOVA_DOM1_IF_HTMLIFRAMEELEMENT));
    EXPECT_FALSE(on(attr("publicId")->fInterfaces, TOVA_DOM1_IF_DOCUMENTTYPE));
    EXPECT_TRUE(on(method(level1, "getElementById")->fInterfaces, TOVA_DOM1_IF_HTMLDOCUMENT));
    // The method sits on HTMLDocument and not on Document, so a document that is not an HTML one
    // has no such method under the short tables.
    EXPECT_FALSE(on(method(level1, "getElementById")->fInterfaces, TOVA_DOM1_IF_DOCUMENT));
    // Both methods must be listed for the same six element interfaces. The image element stands
    // for those left out.
    for (const char* name : {"focus", "blur"}) {
        SCOPED_TRACE(name);
        for (const int32_t id : {TOVA_DOM1_IF_HTMLSELECTELEMENT, TOVA_DOM1_IF_HTMLINPUTELEMENT,
                                 TOVA_DOM1_IF_HTMLTEXTAREAELEMENT, TOVA_DOM1_IF_HTMLBUTTONELEMENT,
                                 TOVA_DOM1_IF_HTMLANCHORELEMENT, TOVA_DOM1_IF_HTMLAREAELEMENT})
            EXPECT_TRUE(on(method(level1, name)->fInterfaces, id)) << id;
        EXPECT_FALSE(on(method(level1, name)->fInterfaces, TOVA_DOM1_IF_HTMLIMAGEELEMENT));
    }
    // Were HTMLElement itself in the set, the list of six above would say nothing about which
    // elements take the focus.
    EXPECT_FALSE(on(method(level1, "focus")->fInterfaces, TOVA_DOM1_IF_HTMLELEMENT));
    EXPECT_TRUE(on(method(level1, "click")->fInterfaces, TOVA_DOM1_IF_HTMLAREAELEMENT));
    EXPECT_TRUE(on(method(level1, "click")->fInterfaces, TOVA_DOM1_IF_HTMLINPUTELEMENT));
    // The same method declares four arguments in the short table and two in the full one. The full
    // module is read directly through kTDOM0Module, and 8 is the length of `signText`.
    EXPECT_EQ(method(level0, "signText")->fArgCount, 4);
    EXPECT_EQ(kTDOM0Module.fMethodLookup(&kTDOM0Module, "signText", 8, &routine)->fArgCount, 2);
}

// The rows share one page and run in order, so what one leaves behind is seen by the next. The row
// that assigns 5 to `Node` comes last because it replaces the class object the earlier rows
// compare.
TEST_F(DOMWindowClassTest, TheWindowGivesItsClassObjectsUntilAScriptHidesOne)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    // `getAttribute` is found on the prototype of Element and not on that of Node, which shows
    // that each method lives on the interface that declares it. After `Node = 5` both `Node` and
    // `window.Node` read 5, while `Element` is still an object.
    const ScriptRow rows[] = {
        {"[typeof Node, typeof Element, typeof HTMLElement, typeof Event, typeof CSS2Properties].join()",
         "object,object,object,object,object"},
        {"(Node === window.Node) + ',' + (Node === Element) + ',' + ('Node' in window)", "true,false,true"},
        {"(typeof Element.prototype) + ',' + (Element.prototype === Node.prototype)", "object,false"},
        {"typeof Element.prototype.getAttribute + ',' + typeof Node.prototype.getAttribute", "function,undefined"},
        // The parser and the serializer are constructors, not class objects.
        {"typeof DOMParser + ',' + typeof XMLSerializer", "function,function"},
        {"var dp = new DOMParser(); [dp, dp.parseFromString === DOMParser.prototype.parseFromString,"
         " DOMParser === window.DOMParser, new DOMParser() === dp].join()",
         "[object DOMParser],true,true,false"},
        {"try { DOMParser.prototype.parseFromString.call({}, '<r/>', 'text/xml') } catch (e) { e.name }",
         "TypeError"},
        {"closed + ',' + window.closed", "false,false"},
        {"Node = 5; Node + ',' + window.Node + ',' + typeof Element", "5,5,object"},
    };
    ExpectScripts(rows, Between::kNothing);
}

}  // namespace

namespace {

using DOMBoxTest = DOMScriptPageTest;

// The six numbers go in as x, y, screenX, screenY, width and height, and the script enumerates
// them in that order. The height of -6 shows that a negative number is kept as it is.
TEST_F(DOMBoxTest, ABoxObjectHoldsItsSixNumbersReadOnly)
{
    Open("http://a.example/t.html");
    // The object is built through the native interface outside a script run, so the test makes a
    // thread of its own and finalizes it before Run executes scripts.
    TJSThread* thr = TJSThread_New(fScripts->fEngine, fScripts->fJSContext);
    ASSERT_NE(thr, nullptr);
    const TJSObject global = TDOMBind_GlobalObject(fScripts->fDOMBind);
    const TJSObject box = DOM_NewBoxObject(thr, global, 1, 2, 3, 4, 50, -6);
    ASSERT_NE(box, 0u);
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, box);
    // The box is made a member of the global object before its lock is given up. From then on the
    // global keeps it reachable; with the order reversed, a collection in between could take the
    // object.
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, global, "box", &v, 0));
    EXPECT_EQ(TJSObject_AddGCLock(thr->fClass, box, -1), 0) << "the box came with one lock";
    TJSThread_Finalize(thr);
    EXPECT_EQ(Run("var a = []; for (var k in box) a.push(k + '=' + box[k]); a.join()"),
              "x=1,y=2,screenX=3,screenY=4,width=50,height=-6");
    // Writing to a member raises no error and has no effect: x stays 1 after the assignment and
    // width stays 50 after the increment. The members are the object's own and do not come from a
    // prototype.
    EXPECT_EQ(Run("box.x = 9; box.width++; box.x + ',' + box.width + ',' + box.hasOwnProperty('y')"), "1,50,true");
}

}  // namespace

namespace {

// Another name for the list shared with the event log support, so what HearEvent adds here is what
// DOMHeardCodes later puts into text.
std::vector<DOMHeardEvent>& gHeard = gDOMHeardEvents;
// Keeps three kinds of event and ignores the others. The last argument is read as a C string for
// these codes alone, since the cast would be wrong for an event that passes something else there.
void HearEvent(TDOMBind*, int32_t code, uintptr_t, uintptr_t second)
{
    if (code == TOVA_DOM_EVENT_NO_ATTRIBUTE || code == TOVA_DOM_EVENT_NO_METHOD ||
        code == TOVA_DOM_EVENT_TOO_FEW_ARGUMENTS)
        gHeard.push_back({code, reinterpret_cast<const char*>(second)});
}

// The fixture compares scripts with what they return, what the host hears and what the debug print
// writes. Expect and Printed each install their own hook and clear the other one, so a test may
// alternate between them. The hooks stay installed until TearDown.
class DOMWindowAttrTest : public DOMScriptPageTest {
protected:
    void SetUp() override
    {
        DOMScriptPageTest::SetUp();
        // The list is global and outlives a single test, so entries from an earlier test are
        // dropped before this one starts.
        gHeard.clear();
    }
    void TearDown() override
    {
        // The hooks come off before the base class takes the page down, so nothing that runs
        // during that step reports to them. fKlass is null when a test used neither Expect nor
        // Printed, and then there is nothing to remove.
        if (fKlass)
            TDOMBindClass_InstallDebugHooks(fKlass, nullptr, nullptr);
        DOMScriptPageTest::TearDown();
    }
    // An inline frame for the element the page's global holds, showing the
    // page at "http://a.example/in.html" with its scripts ready; the element's
    // item in `out_item`. nullptr when a step fails.
    TBrowserPane* ShowInFrameOf(const char* global, const char* html, tova_pix* out_item)
    {
        // The element is handed over through a script global, so the caller has to have run
        // something like `var f = ...` first. Its item is written to out_item before the frame is
        // made and is set even if a later step fails.
        TJSValue v;
        if (!Global(global, &v))
            return nullptr;
        *out_item = TDOMObj_GetItem(fScripts->fSetupThread->fClass, TJSObject(v.fWord1));
        TBrowserPane* frame = TBrowserPane_NewInlineFrame(fRoot, *out_item, tova_handle_nil);
        if (!frame)
            return nullptr;
        const bool shown = Load(html, frame, "http://a.example/in.html");
        if (shown)
            RunWindow();
        // A page that loaded but left the frame without a script context counts as a failure too.
        // The frame is removed here in that case; when the call succeeds, the caller has to remove
        // it.
        if (!shown || !frame->fScriptContext) {
            TBrowserPane_Remove(frame);
            return nullptr;
        }
        return frame;
    }
    // The rows' sources, each with what it gives and what the host heard.
    struct Row {
        const char* fSource;
        const char* fResult;
        // Leaving this out means the host must hear nothing; it does not mean the check is
        // skipped. Entries read as code and name, such as `3 outerWidth`, joined by commas.
        const char* fHeard = "";
    };
    // The array length is deduced, so a test passes its table as it is, whatever the number of
    // rows.
    template <size_t N>
    void Expect(const Row (&rows)[N])
    {
        fKlass = &fBrowser.fScriptEngineClass.fBind;
        TDOMBindClass_InstallDebugHooks(fKlass, nullptr, HearEvent);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.fSource);
            // Heard events are cleared for each row, but the state of the page is not. Variables
            // and assignments carry over, so the order of rows within a table matters.
            gHeard.clear();
            EXPECT_EQ(Run(row.fSource), row.fResult);
            EXPECT_EQ(DOMHeardCodes(), row.fHeard);
        }
    }
    // What running the source printed through the debug print.
    std::string Printed(const char* source)
    {
        // Installing the print takes HearEvent away, so events raised by this source are not
        // recorded. The script's own result is dropped, and the return value is the printed text
        // alone.
        fKlass = &fBrowser.fScriptEngineClass.fBind;
        TDOMBindClass_InstallDebugHooks(fKlass, DOMTestPrint, nullptr);
        gDOMPrinted.clear();
        Run(source);
        return DOMPrintedText();
    }
    TDOMBindClass* fKlass = nullptr;
};

TEST_F(DOMWindowAttrTest, TheWindowTellsItsPlaceNameStatusAndView)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    // An undefined value joins as an empty text, so four of them give `,,,`. The host hears of
    // `outerWidth`, `screenX` and `external` but not of `crypto`. Writing `innerWidth` leaves 240
    // and is heard, whereas writing `top` or `parent` is ignored without an event.
    const Row rows[] = {
        {"self === window && window.window === window && frames === window && window.frames.window === self",
         "true"},
        {"(top === window) + ',' + (parent === window) + ',' + opener + ',' + length", "true,true,null,0"},
        {"[typeof status, status, defaultStatus].join()", "string,,"},
        {"status = 'busy'; defaultStatus = 12; status + ',' + typeof defaultStatus + ',' + defaultStatus",
         "busy,string,12"},
        {"top = 1; parent = 2; (top === window) + ',' + (parent === window)", "true,true"},
        {"[innerWidth, innerHeight, pageXOffset, pageYOffset, scrollX, scrollY].join()", "240,320,0,0,0,0"},
        {"[window.outerWidth, window.screenX, window.external, window.crypto].join()", ",,,",
         "3 outerWidth,3 screenX,3 external"},
        {"window.crypto = 5; window.innerWidth = 7; typeof crypto + ',' + innerWidth", "undefined,240",
         "3 innerWidth"},
        {"window.locationbar.visible", "undefined", "3 visible"},
        {"onload = function () { return 1; }; typeof onload + ',' + onload()", "function,1"},
    };
    Expect(rows);
    // The text a script assigned has to reach the host's side of the window as well, not only read
    // back in the script.
    EXPECT_EQ(std::string(TFixedStringNilText(fRoot->fWindow->fScriptStatus[0]).Text()), "busy");
}

// With the debug print installed, an attribute read tells its interface,
// its name and the family that serves it, once: the window's document and
// location and the location's parts are the level-0 families'; the
// families of classes, constructors, handlers, the frame element, the
// configured flags, crypto and external name only themselves.
TEST_F(DOMWindowAttrTest, AnAttributeReadTellsItsFamilyOnce)
{
    Open("http://a.example/t.html");
    struct Trace {
        const char* fSource;
        const char* fPrinted;
    };
    // The whole printed text is compared, so a line printed twice fails just as a missing one
    // does. `location.hash` takes two reads and gives two lines, one for the window's location and
    // one for the location's hash.
    const Trace rows[] = {
        {"scrollX", "Window.scrollX, DOMBind::attribute DOM0_RWAttr_long\r\n"},
        {"pageYOffset", "Window.pageYOffset, DOMBind::attribute DOM0_ROAttr_long\r\n"},
        {"document", "Window.document, DOMBind::attribute DOM0_ROAttr_SimpleObj\r\n"},
        {"location.hash",
         "Window.location, DOMBind::attribute DOM0_RWAttr_SimpleObj\r\n"
         "Location.hash, DOMBind::attribute DOM0_RWAttr_DOMString_url\r\n"},
        // These families tell only themselves.
        {"frameElement", "DOMBind::attribute DOM0_ROAttr_HTMLElement\r\n"},
        {"window.crypto", "DOMBind::attribute DOM0_RWAttr_Crypto\r\n"},
        {"window.external", "DOMBind::attribute DOM0_RWAttr_External\r\n"},
        {"Node", "DOMBind::attribute DOM0_RWAttr_DOMClass\r\n"},
        {"XMLSerializer", "DOMBind::attribute DOM0_RWAttr_DOMConstructor\r\n"},
        {"onload", "DOMBind::attribute DOM0_RWAttr_DOMFunction_script\r\n"},
        {"navigator.onLine",
         "Window.navigator, DOMBind::attribute DOM0_ROAttr_SimpleObj\r\n"
         "DOMBind::attribute DOM0_ROAttr_boolean_cfg\r\n"},
    };
    for (const Trace& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Printed(row.fSource), row.fPrinted);
    }
}

TEST_F(DOMWindowAttrTest, AScriptNamesItsWindowAndAWindowCountsItsFrames)
{
    Open("http://a.example/t.html", "<iframe src='about:blank'></iframe><iframe></iframe>");
    // Both frames count towards the length, also the one without a `src`. The window has an empty
    // name until the second row gives it one.
    const Row rows[] = {
        {"name + ',' + length + ',' + frames.length", ",2,2"},
        {"name = 'main'; name", "main"},
    };
    Expect(rows);
    // The name set by the script has to arrive in the pane itself. The assertion comes first
    // because the comparison needs a string to look at, and 4 is the length of `main`.
    ASSERT_TRUE(fRoot->fNameStr);
    EXPECT_TRUE(TFixedString_IsEqualSS(fRoot->fNameStr, "main", 4));
}

// A window's frames by index in tree order and, as named properties, by
// the name or id of their element, a frame winning over another element.
TEST_F(DOMWindowAttrTest, AWindowGivesItsFramesByIndexAndByName)
{
    Open("http://a.example/t.html",
         "<iframe src='about:blank'></iframe><img name=inner src=a.gif><iframe name=inner></iframe>"
         "<iframe id=third></iframe><img name=pic src=b.gif>");
    // The image named `inner` comes earlier in the tree, yet the name gives the frame, while `pic`
    // has no rival frame and gives the image. `'010'` is not the plain spelling of an index and
    // finds nothing, but `0x1` is the number 1 and finds the second frame.
    const Row rows[] = {
        {"frames[0] === frames[0] && frames[0] !== window && frames[1] !== frames[0]", "true"},
        {"inner === frames[1] && window.third === frames[2]", "true"},
        {"typeof frames[3] + ',' + typeof frames['010'] + ',' + pic.nodeName", "undefined,undefined,IMG"},
        {"frames[0x1] === inner", "true"},
    };
    Expect(rows);
    // In the order of the window's panes.
    TDOMBind* bind = fRoot->fScriptContext->fDOMBind;
    int32_t i = 0;
    // Each child pane's window object is published as a global named `pane0`, `pane1` and so on,
    // so that a script can compare it by identity with what `frames` hands out.
    for (TBrowserPane* child = fRoot->fFirstChild; child; child = child->fNextSibling, ++i) {
        TJSValue v;
        ASSERT_EQ(TDOMBind_WindowObjectOfPane(bind, fScripts->fSetupThread, child, &v), 1);
        const std::string name = "pane" + std::to_string(i);
        ASSERT_TRUE(TJSBuiltin_PutMember(fScripts->fSetupThread, TJSContext_GlobalObject(fScripts->fJSContext), name.c_str(),
                                         &v, 0));
    }
    // The number of panes is fixed before the comparison, because the script below names `pane2`
    // and would fail on a missing name instead of a wrong order.
    ASSERT_EQ(i, 3);
    EXPECT_EQ(Run("frames[0] === pane0 && frames[1] === pane1 && frames[2] === pane2"), "true");
}

// A frame's window knows the element of the page that holds it; a top
// window knows none.
TEST_F(DOMWindowAttrTest, AFramesWindowNamesItsFrameElement)
{
    Open("http://a.example/t.html", "<p id=p>p</p><iframe id=f></iframe>");
    // The `var` leaves the element in the global `f`, which is where ShowInFrameOf looks for it.
    ASSERT_EQ(Run("var f = document.getElementById('f'); f.id"), "f");
    tova_pix item = tova_pix_nil;
    TBrowserPane* frame = ShowInFrameOf("f", "<html><body><script>var n = 1;</script></body></html>", &item);
    ASSERT_NE(frame, nullptr);
    // Runs the source in the frame's own script context. Run works in the root page, where the
    // same name is expected to give null.
    const auto inFrame = [frame](const char* source) { return DOMPageRun(frame->fScriptContext, source); };
    EXPECT_EQ(Run("frameElement"), "null");
    EXPECT_EQ(inFrame("(frameElement === frameElement) + ',' + frameElement.id + ',' + "
                      "(frameElement === parent.document.getElementById('f'))"),
              "true,f,true");
    // While the page that holds the frame has not started, the frame has no element to name.
    fRoot->fPage.fFlags &= ~TOVA_PANE_STARTED;
    EXPECT_EQ(inFrame("frameElement"), "null");
    // Each condition is put back before the next one is broken, so that every null or exception
    // below has a single cause.
    fRoot->fPage.fFlags |= TOVA_PANE_STARTED;
    // Nor has a frame that no element shows.
    frame->fFrameElementPix = tova_pix_nil;
    EXPECT_EQ(inFrame("frameElement"), "null");
    frame->fFrameElementPix = item;
    // A holder whose page has no tree for scripts cannot hand out its element.
    TPageOutline* outline = &fRoot->fParts->fNetDocs.fCurrent->fOutline;
    // Here the element exists but cannot be handed to a script, and the answer is an exception
    // with code 9 instead of the null of the two cases before.
    outline->fFlag &= ~TOVA_OUTLINE_DOCTREEREADY;
    EXPECT_EQ(inFrame("try { frameElement; 'read' } catch (e) { e.code }"), "9");
    outline->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
    TBrowserPane_Remove(frame);
}

// A page that ran no script of its own still holds its frame's element: the
// frame reading it opens that page's scripts, as reading its document does.
TEST_F(DOMWindowAttrTest, AFramesElementIsFoundInAPageThatRanNoScript)
{
    ASSERT_TRUE(Load("<html><body><p>p</p><iframe id=f></iframe></body></html>", nullptr, "http://a.example/t.html"));
    RunWindow();
    // The test means something only while the root page has no script binding. Either a missing
    // context or a context without a binding will do.
    ASSERT_EQ(fRoot->fScriptContext ? fRoot->fScriptContext->fDOMBind : nullptr, nullptr) << "no script ran";
    TPageOutline* outline = TBrowserPane_Outline(fRoot);
    ASSERT_NE(outline, nullptr);
    const tova_pix root = TPageOutline_Root(outline);
    // The element is found by walking the outline and not by a script, since running one in the
    // root page would open the very binding whose absence is being tested. The walk begins from
    // nil and stops at the first `iframe`.
    tova_pix item = tova_pix_nil;
    for (tova_pix at = TDOMList_NextInSubtree(outline, root, tova_pix_nil); at && !item;
         at = TDOMList_NextInSubtree(outline, root, at))
        if (TDOMList_IsElementNamed(outline, at, "iframe"))
            item = at;
    ASSERT_NE(item, tova_pix_nil);
    TBrowserPane* frame = TBrowserPane_NewInlineFrame(fRoot, item, tova_handle_nil);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Load("<html><body><script>var n = 1;</script></body></html>", frame, "http://a.example/in.html"));
    RunWindow();
    ASSERT_NE(frame->fScriptContext, nullptr);
    // The catch turns an exception into the text `code` and its number, so a failure shows what
    // was thrown. The expected `f,true` also proves that the element is the same object the
    // parent's document gives.
    EXPECT_EQ(DOMPageRun(frame->fScriptContext,
                         "try { var e = frameElement; e.id + ',' + (e === parent.document.getElementById('f')) }"
                         " catch (x) { 'code ' + x.code }"),
              "f,true");
    TBrowserPane_Remove(frame);
}

// A load a window's page asked for that still waits in the browser's queue
// makes the window's page one on its way: a frame reading it waits, and
// reads on once the load is gone.
TEST_F(DOMWindowAttrTest, AWindowWhoseLoadIsQueuedIsWaitedFor)
{
    Open("http://a.example/t.html", "<iframe id=f></iframe>");
    ASSERT_EQ(Run("var f = document.getElementById('f'); f.id"), "f");
    tova_pix item = tova_pix_nil;
    TBrowserPane* frame = ShowInFrameOf("f", "<html><body><script>var m = 2;</script></body></html>", &item);
    ASSERT_NE(frame, nullptr);
    // The value of the parent's variable before any load is queued, as the measure for the reads
    // that follow.
    EXPECT_EQ(DOMPageRun(frame->fScriptContext, "'' + parent.n"), "1");
    Run("location.href = 'next.html'; 1");
    // Counts how often the run calls back between slices. The read must still be pending after the
    // third slice; a read that went through would end the run sooner.
    int32_t slices = 0;
    (void)DOMPageRun(frame->fScriptContext, "'' + parent.n", 3, 100, [&] { ++slices; });
    EXPECT_EQ(slices, 3) << "the read waits";
    // Takes the queued commands out one by one and drops them without carrying them out, until the
    // queue gives null. The page therefore stays as it was, and the parent's variable can be read
    // again.
    while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
        TBrowser_CommandDrop(&fBrowser, command);
    EXPECT_EQ(DOMPageRun(frame->fScriptContext, "'' + parent.n"), "1");
    TBrowserPane_Remove(frame);
}

// The screen is what the display's record tells: its sizes, then the
// colour and pixel depths as its seventh word's two low bytes.
TEST_F(DOMWindowAttrTest, TheScreenIsTheDisplaysRecord)
{
    Open("http://a.example/t.html");
    const TAWSInterface* kept = fBrowser.fAWSDisplay[0];
    // Starts from a copy of the present record, or from an empty one when there is none, so the
    // words this test does not set keep their values.
    TAWSInterface display = kept ? *kept : TAWSInterface{};
    // In the last word 0x1810 the low byte 0x10 is a colour depth of 16 and the next byte 0x18 a
    // pixel depth of 24.
    const uintptr_t words[] = {240, 400, 2, 30, 236, 350, 0x1810};
    for (size_t i = 0; i < std::size(words); ++i)
        display.fWords[i] = reinterpret_cast<void*>(words[i]);
    fBrowser.fAWSDisplay[0] = &display;
    const Row rows[] = {
        {"[screen.width, screen.height, screen.availLeft, screen.availTop, screen.availWidth, screen.availHeight]"
         ".join()",
         "240,400,2,30,236,350"},
        {"screen.colorDepth + ',' + screen.pixelDepth + ',' + (screen === window.screen)", "16,24,true"},
        {"screen.width = 5; screen.width", "240"},
    };
    Expect(rows);
    fBrowser.fAWSDisplay[0] = kept;
}

TEST_F(DOMWindowAttrTest, TheNavigatorTellsCookiesAndOnLineFromTheClassFlags)
{
    Open("http://a.example/t.html");
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    const uint32_t flags = klass->fFlags;
    // With neither flag set, cookies read as off and the line as on, because one flag states that
    // something is enabled and the other that something is missing. `appName` is undefined as long
    // as the host has set no text for it.
    const Row fresh[] = {
        {"navigator.cookieEnabled + ',' + navigator.onLine", "false,true"},
        {"[typeof navigator.appName, navigator.appCodeName, navigator.platform, navigator.userAgent].join()",
         "undefined,Mozilla,BREK,"},
        {"[typeof navigator.plugins, navigator.plugins.length, navigator.mimeTypes.length].join()", "object,0,0"},
    };
    Expect(fresh);
    klass->fFlags |= TOVA_DOM_CLASS_COOKIES_ENABLED | TOVA_DOM_CLASS_OFF_LINE;
    // Slot 15 is the text that scripts read as `navigator.productSub`. Passing nullptr at the end
    // of the test takes the text away again.
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 15, "20261230"), 1);
    const Row set[] = {{"navigator.cookieEnabled + ',' + navigator.onLine + ',' + navigator.productSub",
                        "true,false,20261230"}};
    Expect(set);
    klass->fFlags = flags;
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 15, nullptr), 1);
}

// The request's constructor is there unless the host's class flag takes it away.
TEST_F(DOMWindowAttrTest, TheClassFlagWithholdsTheRequestConstructor)
{
    Open("http://a.example/t.html");
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    const uint32_t flags = klass->fFlags;
    const Row offered[] = {{"typeof XMLHttpRequest + ',' + (XMLHttpRequest === window.XMLHttpRequest)", "function,true"}};
    Expect(offered);
    // The flag is changed while the page is open and shows in the very next row, so it is
    // consulted when the name is read and not when the page starts. `Image` stays to show that
    // other constructors are untouched.
    klass->fFlags |= TOVA_DOM_CLASS_NO_XMLHTTPREQUEST;
    const Row withheld[] = {{"typeof window.XMLHttpRequest + ',' + typeof Image", "undefined,function"}};
    Expect(withheld);
    klass->fFlags = flags;
}

// The BREK08-2nd handsets' class builds no script classes of style sheets;
// the others stay, and the master's class has all of them.
TEST_F(DOMWindowAttrTest, TheClassFlagWithholdsTheStyleSheetClasses)
{
    Open("http://a.example/t.html");
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    const uint32_t flags = klass->fFlags;
    // One expression serves both tables, so the flag is the only thing that differs between the
    // two results. `Node` stands at the end as a class the flag leaves alone.
    const char* styles = "[typeof CSS2Properties, typeof CurrentStyle, typeof StyleSheetList, typeof StyleSheet,"
                         " typeof MediaList, typeof window.CSSStyleDeclaration, typeof Node].join()";
    const Row master[] = {{styles, "object,object,object,object,object,object,object"}};
    Expect(master);
    klass->fFlags |= TOVA_DOM_CLASS_NO_STYLE_CLASSES;
    // `typeof` gives `undefined` for a name that does not exist, whereas using the bare name
    // throws a ReferenceError. A withheld name is free for scripts, so the 5 assigned to
    // `StyleSheet` is read back.
    const Row handset[] = {
        {styles, "undefined,undefined,undefined,undefined,undefined,undefined,object"},
        {"try { CSS2Properties; 'found' } catch (e) { e.name }", "ReferenceError"},
        {"window.StyleSheet = 5; StyleSheet", "5"},
    };
    Expect(handset);
    klass->fFlags = flags;
}

// A class that keeps the scroll offsets to itself leaves the four of them
// without a value, and the window's size as it was.
TEST_F(DOMWindowAttrTest, TheClassFlagWithholdsTheScrollOffsets)
{
    Open("http://a.example/t.html");
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    const uint32_t flags = klass->fFlags;
    klass->fFlags |= TOVA_DOM_CLASS_NO_SCROLL_OFFSETS;
    // Each access to a withheld offset is reported. In the second row the write is heard once and
    // the `typeof` read once more, which makes two entries for `scrollX`.
    const Row withheld[] = {
        {"[typeof pageXOffset, typeof pageYOffset, typeof scrollX, typeof scrollY, innerWidth].join()",
         "undefined,undefined,undefined,undefined,240", "3 pageXOffset,3 pageYOffset,3 scrollX,3 scrollY"},
        {"scrollX = 5; typeof scrollX", "undefined", "3 scrollX,3 scrollX"},
    };
    Expect(withheld);
    klass->fFlags = flags;
}

// A class with the handsets' five navigator texts reads none of the others,
// even one the host set; a class without a crypto object tells the host of
// both a read and a write of it. Without the flags, as the newest handsets.
TEST_F(DOMWindowAttrTest, TheClassFlagsKeepFiveNavigatorTextsAndNoCrypto)
{
    Open("http://a.example/t.html");
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    const uint32_t flags = klass->fFlags;
    // Slots 2 and 15 are read by scripts as `appName` and `productSub`. The first belongs to the
    // five texts kept under the flag and the second does not, so one stays visible and the other
    // disappears although both are set.
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 2, "Nexa"), 1);
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 15, "20261230"), 1);
    const char* navigator = "[navigator.appCodeName, navigator.appName, navigator.appVersion, navigator.language,"
                            " navigator.platform, typeof navigator.appMinorVersion, typeof navigator.productSub,"
                            " typeof navigator.vendor, navigator.userAgent].join()";
    // The write and the read are both silent without the flag. With it, each is heard, so the same
    // source gives two entries.
    const char* crypto = "window.crypto = 5; typeof window.crypto";
    const Row master[] = {
        {navigator, "Mozilla,Nexa,5.0,ja-JP,BREK,string,string,undefined,"},
        {crypto, "undefined"},
    };
    Expect(master);
    klass->fFlags |= TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS | TOVA_DOM_CLASS_NO_CRYPTO;
    // `appMinorVersion` and `productSub` change from string to undefined, while `vendor` is
    // undefined in both tables. The empty text at the end is the user agent, which is not
    // withheld.
    const Row handset[] = {
        {navigator, "Mozilla,Nexa,5.0,ja-JP,BREK,undefined,undefined,undefined,"},
        {crypto, "undefined", "3 crypto,3 crypto"},
        {"navigator.platform = 'x'; navigator.platform", "BREK"},
    };
    Expect(handset);
    // The window's objects that scripts may set serve the row, as they do location.
    EXPECT_EQ(Printed("window.crypto"), "Window.crypto, DOMBind::attribute DOM0_RWAttr_SimpleObj\r\n");
    klass->fFlags = flags;
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 2, nullptr), 1);
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 15, nullptr), 1);
}

// The BREK08-2nd handsets: the binding's own five navigator texts whatever
// the host set, no interface names on the window, a domain no write
// narrows, string hspace, lowSrc, and one function object per method name.
TEST_F(DOMWindowAttrTest, TheShortTablesServeTheHandsetsRows)
{
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    // The flags are set before the page is opened, unlike in the tests above that switch them on
    // an open page, because the flag for short tables decides which modules the page's binding
    // works with.
    klass->fFlags |= TOVA_DOM_CLASS_SHORT_TABLES | TOVA_DOM_CLASS_FIVE_NAVIGATOR_TEXTS;
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 2, "Nexa"), 1);
    Open("http://www.a.example/t.html", "<img id=i src=a.gif hspace=7 lowsrc=l.gif>");
    // `appName` does not show the text the host has just set. A name missing from the short tables
    // can be used like any other, so `HTMLElement` and `navigator.vendor` keep what the script
    // assigned and join to `3v`. The markup says `lowsrc`, but scripts reach it as `lowSrc` alone.
    const Row rows[] = {
        {"[navigator.appCodeName, navigator.appName, navigator.appVersion, navigator.language,"
         " navigator.platform].join()",
         "Mozilla,Talvex FullBrowser,4.08,ja-JP,BREK"},
        {"[typeof navigator.cookieEnabled, typeof navigator.vendor, typeof scrollX, typeof HTMLElement,"
         " typeof window.Node].join()",
         "undefined,undefined,undefined,undefined,undefined"},
        {"HTMLElement = 3; navigator.vendor = 'v'; HTMLElement + navigator.vendor", "3v"},
        {"[typeof window.routeEvent, typeof window.handleEvent, typeof document.createElementNS,"
         " typeof document.body.insertAdjacentHTML, typeof window.setTimeout].join()",
         "undefined,undefined,undefined,undefined,function"},
        {"document.domain = 'a.example'; document.domain", "www.a.example"},
        {"var i = document.getElementById('i'); typeof i.hspace + ',' + i.hspace", "string,7"},
        {"[typeof i.lowSrc, typeof i.lowsrc].join()", "string,undefined"},
        {"(i.getAttribute === i.getAttribute) + ',' + (document.getElementById === document.getElementById)",
         "true,true"},
    };
    Expect(rows);
    ASSERT_EQ(TDOMBindClass_SetNavigatorString(klass, 2, nullptr), 1);
}

// The plug-in lists hold an object per plug-in and per MIME type, found by
// place or by name, each telling its record's texts.
TEST_F(DOMWindowAttrTest, ThePlugInListsHandOutTheirPlugInsAndMIMETypes)
{
    TestPlugin plugin;
    TNSPlugin* registry = TBrowser_PluginRegistry(&fBrowser);
    // Types, suffixes and descriptions are parallel lists split at the bars and matched by
    // position. The second type, `video/x-b`, therefore has the two suffixes `b,bb` and the
    // description `B films`.
    ASSERT_TRUE(plugin.Register(registry, "video/x-a|video/x-b", "a|b,bb", nullptr, "A films|B films"));
    Open("http://a.example/t.html");
    // A MIME type is found by name without regard to case, as `VIDEO/X-A` shows. The same plug-in
    // object comes back by index and by name, so scripts can compare them. An unknown name or an
    // index past the end gives undefined.
    const Row rows[] = {
        {"navigator.plugins.length + ',' + navigator.mimeTypes.length", "1,2"},
        {"var p = navigator.plugins[0]; [p, p.name, p.description, p.filename, p.length].join('|')",
         "[object Plugin]|Test plug-in|hands its calls to the test||2"},
        {"(navigator.plugins['Test plug-in'] === p) + ',' + (navigator.plugins[0] === p)", "true,true"},
        {"var m = navigator.mimeTypes[1]; [m, m.type, m.suffixes, m.description].join('|')",
         "[object MimeType]|video/x-b|b,bb|B films"},
        {"navigator.mimeTypes['VIDEO/X-A'].type + ',' + p['video/x-b'].suffixes + ',' + p[1].type",
         "video/x-a,b,bb,video/x-b"},
        {"(m.enabledPlugin === m.enabledPlugin) + ',' + m.enabledPlugin.name + ',' + m.enabledPlugin.length",
         "true,Test plug-in,2"},
        {"[typeof navigator.plugins[1], typeof navigator.mimeTypes.x, typeof p[2], typeof p.length].join()",
         "undefined,undefined,undefined,number"},
        {"p.name = 'x'; m.type = 'y'; p.name + ',' + m.type", "Test plug-in,video/x-b"},
        {"p.enabledPlugin + ',' + m.filename", "undefined,undefined"},
    };
    Expect(rows);
    // A MIME type turned off names no plug-in.
    const tova_pix entry = TNSPlugin_AllMIMEEntryAt(registry, 1);
    // The record is a local copy, so setting the flag changes nothing until the copy is written
    // back to the registry's tree. Entry 1 is the second type, and the first must still name its
    // plug-in.
    TNSPlugin_MIMEEntry record = TNSPlugin_ReadMIMEEntry(registry, entry);
    record.fFlags |= TOVA_NSPLUGINENTRY_DISABLED;
    TTree_WriteItem(&registry->fTree, entry, record);
    const Row off[] = {{"navigator.mimeTypes[1].enabledPlugin + ',' + navigator.mimeTypes[0].enabledPlugin.name",
                        "null,Test plug-in"}};
    Expect(off);
}

// The methods are the interfaces' own, found on their prototypes, and run
// only for an object of the level-0 interfaces.
TEST_F(DOMWindowAttrTest, TheLevelZeroMethodsComeFromTheInterfacesAndCheckTheirReceiver)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    // An ordinary object or the document as receiver raises a TypeError, but `print` accepts the
    // navigator, because the check asks for a level-0 object and not for a window. Calling
    // `refresh` without an argument is heard twice, first for the missing argument and then for
    // the call.
    const Row rows[] = {
        {"window.hasOwnProperty('alert') + ',' + (alert === Window.prototype.alert) + ',' + setTimeout.length",
         "false,true,6"},
        {"(navigator.javaEnabled === Navigator.prototype.javaEnabled) + ',' + typeof Window.prototype.javaEnabled",
         "true,undefined"},
        {"try { print.call({}) } catch (e) { e instanceof TypeError }", "true"},
        {"try { blur.call(document) } catch (e) { e instanceof TypeError }", "true"},
        {"print.call(navigator)", "undefined", "4 print()"},
        {"navigator.plugins.refresh()", "undefined", "5 refresh(),4 refresh()"},
        {"navigator.plugins.refresh(true) + ',' + navigator.plugins", "undefined,[object PluginArray]",
         "4 refresh()"},
        {"String(screen) + ',' + screen.valueOf() + ',' + locationbar", "[object Screen],[object Screen],[object Bar]"},
        {"[history, history === window.history, history.back === History.prototype.back].join()",
         "[object History],true,true"},
        {"[history.current, history.next].join() + ',' + history.hasOwnProperty('go')", ",,false",
         "3 current,3 next"},
    };
    Expect(rows);
}

// With the debug print installed, a level-0 method traces its own name,
// once a call: a method that another's routine serves (scroll, valueOf,
// clearInterval) under its name, and an alert waiting for its answer
// through every slice it sleeps only once.
TEST_F(DOMWindowAttrTest, ALevelZeroMethodTracesItsOwnNameOnceACall)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    struct Trace {
        const char* fSource;
        const char* fMethod;
    };
    // The sources share one page and their effects stay, so the order counts. A source with two
    // calls gives two names joined by a semicolon, and `dispatchEvent(5)` is traced although 5 is
    // no event.
    const Trace rows[] = {
        {"setTimeout('1', 10)", "setTimeout()"},
        {"setInterval('1', 10)", "setInterval()"},
        {"clearTimeout(1)", "clearTimeout()"},
        {"clearInterval(2)", "clearInterval()"},
        {"addEventListener('click', function () {}, false)", "addEventListener()"},
        {"removeEventListener('click', function () {}, false)", "removeEventListener()"},
        {"attachEvent('onclick', function () {})", "attachEvent()"},
        {"detachEvent('onclick', function () {})", "detachEvent()"},
        {"document.getElementById('p').dispatchEvent(5)", "getElementById();dispatchEvent()"},
        {"new DOMParser().parseFromString('<a/>', 'text/xml')", "parseFromString()"},
        {"history.back(); history.forward()", "back();forward()"},
        {"scrollTo(0, 0); scrollBy(0, 0); scroll(0, 0)", "scrollTo();scrollBy();scroll()"},
        {"navigator.toString(); navigator.valueOf()", "toString();valueOf()"},
        // Last: nobody answers it.
        {"alert('x')", "alert()"},
    };
    for (const Trace& row : rows) {
        SCOPED_TRACE(row.fSource);
        (void)Printed(row.fSource);
        EXPECT_EQ(DOMTracedMethods(), row.fMethod);
    }
}

// refresh with an argument whose number is not zero (a text that is no
// number counts) loads again the windows whose pages show a plug-in; the
// host hears of the call either way.
TEST_F(DOMWindowAttrTest, RefreshReloadsTheWindowsThatShowAPlugIn)
{
    Open("http://a.example/t.html");
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    // Empties the browser's queue and counts the load commands in it, each comparison adding 1 or
    // 0. Because it drains the queue, every call reports what was queued since the one before; the
    // first call just discards what opening the page left.
    const auto loads = [this] {
        int32_t n = 0;
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            n += command->fType == TOVA_BROWSER_CMD_LOAD;
            TBrowser_CommandDrop(&fBrowser, command);
        }
        return n;
    };
    (void)loads();
    // fInstances is tested for zero or not zero, so a larger number would still make a single
    // embed.
    struct Case {
        int32_t fInstances;
        const char* fSource;
        int32_t fLoads;
    };
    // The text `'0'` converts to zero and loads nothing, while `'yes'` converts to no number at
    // all and counts as true. The first case passes a true argument with no plug-in shown, so
    // nothing is loaded there either.
    const Case cases[] = {
        {0, "navigator.plugins.refresh(true)", 0},
        {1, "navigator.plugins.refresh(0)", 0},
        {1, "navigator.plugins.refresh('0')", 0},
        {1, "navigator.plugins.refresh('yes')", 1},
        {1, "navigator.plugins.refresh(1)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSource);
        // An embed the plug-in host shows stands for a shown instance.
        const tova_pix embed = c.fInstances ? TPageDepot_NewEmbed(depot, tova_pix(1)) : tova_pix_nil;
        if (embed)
            TPageDepot_WriteEmbed(depot, embed, TPageEmbed{tova_pix(1), 0, tova_pix(1)});
        const Row rows[] = {{c.fSource, "undefined", "4 refresh()"}};
        Expect(rows);
        if (embed) {
            // The embed is blanked and taken out of the tree so that the next case starts with no
            // plug-in shown. The load has been queued by then, so the count below is not affected.
            TPageDepot_WriteEmbed(depot, embed, TPageEmbed{});
            TTree_Remove(&depot->fTree, embed);
        }
        EXPECT_EQ(loads(), c.fLoads);
    }
}

TEST_F(DOMWindowAttrTest, StopHaltsTheWindowsPanesAndFocusAndHomeAnswerUndefined)
{
    Open("http://a.example/t.html");
    // Without this check the last line would prove nothing, since the flag might have been set
    // before `stop` was called.
    ASSERT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_ABORT);
    // Three undefined results join to two commas, and the `typeof` of a second `stop` call adds
    // the word `undefined`.
    const Row rows[] = {{"[focus(), home(), stop()].join() + typeof stop()", ",,undefined"}};
    Expect(rows);
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_ABORT);
}

TEST_F(DOMWindowAttrTest, ASerializerWritesANodeAsXML)
{
    Open("http://a.example/t.html", "<p id=p title='a<b'>p<b>x</b></p>");
    // Attribute values come out in double quotes with `<` written as `&lt;`, and a text node gives
    // its bare text. An attribute node is refused with a TypeError just like a number. Unlike
    // `Node`, the name `XMLSerializer` cannot be replaced by a script, and the attempt is heard.
    const Row rows[] = {
        {"var s = new XMLSerializer(); s.serializeToString(document.getElementById('p'))",
         "<p id=\"p\" title=\"a&lt;b\">p<b>x</b></p>"},
        {"[s instanceof XMLSerializer, XMLSerializer === window.XMLSerializer, String(s), "
         "new XMLSerializer() === s].join()",
         "true,true,[object XMLSerializer],false"},
        {"s.serializeToString(document.getElementById('p').firstChild)", "p"},
        {"try { s.serializeToString(5) } catch (e) { e.name }", "TypeError"},
        {"try { s.serializeToString(document.getElementById('p').getAttributeNode('id')) } catch (e) { e.name }",
         "TypeError"},
        {"XMLSerializer = 1; typeof XMLSerializer", "function", "3 XMLSerializer"},
    };
    Expect(rows);
}

TEST_F(DOMWindowClassTest, InstanceofAsksForTheClassPrototypeInTheChain)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    // A paragraph has all three element prototypes in its chain, but not that of HTMLDocument. A
    // number has no chain to search, so the answer for 5 is false and not an error.
    const ScriptRow rows[] = {
        {"var p = document.getElementById('p'); [p instanceof Element, p instanceof Node, p instanceof HTMLElement]"
         ".join()",
         "true,true,true"},
        {"[p instanceof HTMLDocument, document instanceof HTMLDocument, document instanceof Element].join()",
         "false,true,false"},
        {"[5 instanceof Node, ({}) instanceof Node, navigator instanceof Navigator].join()", "false,false,true"},
    };
    ExpectScripts(rows, Between::kNothing);
}

}  // namespace
