// The class objects of a real page's interfaces: each carries its own
// interface's constants, which instances and derived classes do not.
#include "tova/libwww/dom/tests/dom_script_page_support.h"

#include "script/tjs_builtin.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_class.h"

namespace {

using DOMClassObjectTest = DOMScriptPageTest;

TEST_F(DOMClassObjectTest, AClassObjectAnswersItsOwnInterfacesConstants)
{
    Open("http://a.example/t.html", "<div>d</div>");
    // An empty script gives a thread to work with: the binding is found through it, and the class
    // objects are made and stored on it. It is finalised before the page's scripts run.
    TJSThread* thr = TJSThread_NewFromSource(fScripts->fEngine, fScripts->fJSContext, "", 0, 1, JS_CODETYPE_EVAL, 0,
                                             false);
    ASSERT_NE(thr, nullptr);
    TDOMBind* bind = TDOMBind_OfThread(thr);
    ASSERT_NE(bind, nullptr);
    struct Class {
        const char* fName;
        int32_t fInterface;
    };
    // Each class object is stored as a global under its interface's name, so that "Node" in the
    // rows below means exactly the object made here, in the binding's own window.
    for (const Class c : {Class{"Node", 259}, Class{"Element", 264}, Class{"Event", 14}}) {
        const TJSObject object =
            TDOMClass_ClassObject(TDOMBindClass_OfEngine(fScripts->fEngine), thr, bind->fSelfWindowPix, c.fInterface);
        ASSERT_NE(object, 0u) << c.fName;
        TJSValue v;
        TJSValue_SetObject(&v, fScripts->fEngine, object);
        ASSERT_TRUE(TJSBuiltin_PutMember(thr, TJSContext_GlobalObject(fScripts->fJSContext), c.fName, &v, 0));
    }
    TJSThread_Finalize(thr);
    // Reading a constant and asking for it with "in" are both tried, because a missing property
    // reads as undefined and so does one that exists with that value. Element and the div instance
    // are asked for ELEMENT_NODE to show that it is not inherited from Node, and the last row
    // checks that Node and Event do not answer for each other.
    const ScriptRow rows[] = {
        {"Node.ELEMENT_NODE + ',' + Node.ATTRIBUTE_NODE + ',' + Node.TEXT_NODE + ',' + Node.COMMENT_NODE", "1,2,3,8"},
        {"Node.DOCUMENT_NODE + ',' + Node.DOCUMENT_FRAGMENT_NODE + ',' + Node.NOTATION_NODE", "9,11,12"},
        {"document.getElementsByTagName('div')[0].nodeType == Node.ELEMENT_NODE", "true"},
        {"('TEXT_NODE' in Node) + ',' + ('prototype' in Node) + ',' + ('NO_SUCH_NODE' in Node)", "true,true,false"},
        // A constant is its interface's alone.
        {"typeof Element.ELEMENT_NODE + ',' + ('ELEMENT_NODE' in Element)", "undefined,false"},
        {"typeof document.getElementsByTagName('div')[0].ELEMENT_NODE", "undefined"},
        {"Event.CAPTURING_PHASE + ',' + Event.AT_TARGET + ',' + Event.BUBBLING_PHASE", "1,2,3"},
        {"typeof Node.CAPTURING_PHASE + ',' + typeof Event.ELEMENT_NODE", "undefined,undefined"},
    };
    ExpectScripts(rows, Between::kNothing);
}

}  // namespace
