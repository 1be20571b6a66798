// A real page's script engine: its global object is the pane's window, bound
// to the browser's binding class with the document's origin, and the window
// entry goes with the page.
#include "tova/libwww/browser/tests/browser_page_support.h"

#include "script/tjs_engine.h"
#include "script/tjs_object.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/dom/tova_dom_bind.h"

namespace {

int32_t WindowEntries(const TDOMBindClass* klass)
{
    int32_t n = 0;
    for (const TDOMWindowEntry* w = klass->fWindowList; w; w = w->fNext)
        ++n;
    return n;
}

TEST_F(BrowserPageTest, APagesGlobalIsItsPanesWindowWithTheDocumentsOrigin)
{
    TDOMBindClass* klass = &fBrowser.fScriptEngineClass.fBind;
    for (const char* address : {"http://a.example/page.html", "http://b.example:81/next.html"}) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(Load("<html><body><script>var n = 1;</script><p>p</p></body></html>", nullptr, address));
        RunWindow();
        TPageScriptContext* scripts = fRoot->fScriptContext;
        ASSERT_NE(scripts, nullptr);
        TDOMBind* bind = scripts->fDOMBind;
        ASSERT_NE(bind, nullptr);
        EXPECT_EQ(bind->fClass, klass);
        EXPECT_EQ(TDOMBindClass_OfEngine(scripts->fEngine), klass);
        EXPECT_EQ(bind->fSelfPane, fRoot);
        ASSERT_NE(bind->fSelfWindowPix, nullptr);
        EXPECT_EQ(bind->fSelfWindowPix->fBind, bind);
        const TJSObject global = TJSContext_GObj(scripts->fJSContext);
        EXPECT_TRUE(TDOMObj_IsDOMObjX(scripts->fEngine, global));
        EXPECT_EQ(TDOMObj_GetInterface(scripts->fEngine, global), TOVA_DOM0_IF_WINDOW);
        const std::string url(address);
        const std::string origin = url.substr(0, url.find('/', 7));
        ASSERT_TRUE(bind->fOrigin);
        EXPECT_TRUE(TFixedString_IsEqualSS(bind->fOrigin, origin.c_str(), int32_t(origin.size())));
        EXPECT_EQ(WindowEntries(klass), 1) << "the last page's window went with its engine";
    }
}

}  // namespace
