// The interface classes a window offers by name, the level-0 name table,
// and the box objects that tell where an element lies.
#include <cstring>

#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom_box.h"
#include "script/tjs_builtin.h"
#include "script/tjs_object.h"

namespace {

using DOMWindowClassTest = DOMScriptPageTest;

const TDOM0AttrToken* Attr(const char* name) { return DOM0_FindAttrToken(name, int32_t(std::strlen(name))); }

TEST(DOM0NameTableTest, NamesAreFoundExactlyInByteOrderWithTheirColumns)
{
    ASSERT_NE(Attr("Attr"), nullptr);
    EXPECT_EQ(Attr("Attr")->fToken.fID, 0);
    EXPECT_EQ(Attr("window")->fToken.fID, 183);
    EXPECT_EQ(Attr("attr"), nullptr);
    EXPECT_EQ(Attr("Windows"), nullptr);
    // Capitals sort first: every class name comes before `appCodeName`.
    EXPECT_LT(Attr("XMLSerializer")->fToken.fID, Attr("appCodeName")->fToken.fID);
    struct Row {
        const char* fName;
        uint32_t fFlags;
        int32_t fValueInterface;
        uint32_t fInterfaces;
    };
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
        ASSERT_NE(token, nullptr);
        EXPECT_EQ(token->fFlags, row.fFlags);
        EXPECT_EQ(token->fValueInterface, row.fValueInterface);
        EXPECT_EQ(token->fInterfaces, row.fInterfaces);
    }
}

TEST(DOM0NameTableTest, EveryClassAttributeNamesTheInterfaceOfItsName)
{
    TDOMBindClass klass{};
    TDOM1_InstallModules(&klass);
    int32_t classes = 0;
    TDOMAttrHandler handler = nullptr;
    for (int32_t id = 0;; ++id) {
        const TDOMAttrRecord* record = kTDOM0Module.fAttrLookup(&kTDOM0Module, nullptr, id, &handler);
        if (!record)
            break;
        const TDOM0AttrToken* token = Attr(record->fName);
        if (token->fFlags != 0x21)
            continue;
        ++classes;
        const char* name = DOMIF_Name(&klass, token->fValueInterface);
        EXPECT_STREQ(name ? name : "", record->fName);
    }
    EXPECT_EQ(classes, 99);
}

TEST_F(DOMWindowClassTest, TheWindowGivesItsClassObjectsUntilAScriptHidesOne)
{
    Open("http://a.example/t.html", "<p id=p>p</p>");
    struct Row {
        const char* fSource;
        const char* fResult;
    };
    const Row rows[] = {
        {"[typeof Node, typeof Element, typeof HTMLElement, typeof Event, typeof CSS2Properties].join()",
         "object,object,object,object,object"},
        {"(Node === window.Node) + ',' + (Node === Element) + ',' + ('Node' in window)", "true,false,true"},
        {"(typeof Element.prototype) + ',' + (Element.prototype === Node.prototype)", "object,false"},
        {"typeof Element.prototype.getAttribute + ',' + typeof Node.prototype.getAttribute", "function,undefined"},
        // The parser is a constructor of its own, not a class object; no
        // serializer is made yet, and no class stands in for it.
        {"typeof DOMParser + ',' + typeof XMLSerializer", "function,undefined"},
        {"closed + ',' + window.closed", "false,false"},
        {"Node = 5; Node + ',' + window.Node + ',' + typeof Element", "5,5,object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
    }
}

}  // namespace

namespace {

using DOMBoxTest = DOMScriptPageTest;

TEST_F(DOMBoxTest, ABoxObjectHoldsItsSixNumbersReadOnly)
{
    Open("http://a.example/t.html");
    TJSThread* thr = TJSThread_Create(fScripts->fEngine, fScripts->fJSContext);
    ASSERT_NE(thr, nullptr);
    const TJSObject global = TDOMBind_GlobalObject(fScripts->fDOMBind);
    const TJSObject box = DOM_NewBoxObject(thr, global, 1, 2, 3, 4, 50, -6);
    ASSERT_NE(box, 0u);
    TJSValue v;
    TJSValue_SetObject(&v, thr->fClass, box);
    ASSERT_TRUE(TJSBuiltin_PutMember(thr, global, "box", &v, 0));
    EXPECT_EQ(TJSObject_AdjustGCLock(thr->fClass, box, -1), 0) << "the box came with one lock";
    TJSThread_Destroy(thr);
    EXPECT_EQ(Run("var a = []; for (var k in box) a.push(k + '=' + box[k]); a.join()"),
              "x=1,y=2,screenX=3,screenY=4,width=50,height=-6");
    EXPECT_EQ(Run("box.x = 9; box.width++; box.x + ',' + box.width + ',' + box.hasOwnProperty('y')"), "1,50,true");
}

}  // namespace
