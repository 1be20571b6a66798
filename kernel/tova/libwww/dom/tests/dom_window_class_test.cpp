// The interface classes a window offers by name and the level-0 name table.
#include <cstring>

#include "tova/libwww/dom/tests/dom_script_page_support.h"
#include "tova/libwww/dom/tova_dom0_module.h"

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
        // The constructors are not made yet: no class stands in for them.
        {"typeof DOMParser + ',' + typeof XMLSerializer", "undefined,undefined"},
        {"closed + ',' + window.closed", "false,false"},
        {"Node = 5; Node + ',' + window.Node + ',' + typeof Element", "5,5,object"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fSource);
        EXPECT_EQ(Run(row.fSource), row.fResult);
    }
}

}  // namespace
