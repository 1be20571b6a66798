// Browser tests of pointer events on a made page: the element under the
// pointer is found by its boxes, a click is the host's press, release and
// click there, and the clicks a listener heard are counted.
#pragma once

#include <string>
#include <vector>

#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/focus_listen_support.h"
#include "tova/libwww/browser/tests/host_control_support.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"

class PageEventsTest : public PageMutationTest {
protected:
    static constexpr int32_t kClick = TOVA_PAGEEVENT_TYPEID_CLICK;

    void SetUp() override
    {
        PageMutationTest::SetUp();
        host_controls::Install(&fDisplay);
    }
    tova_pix LayoutOf(const char* id) { return THTMLPageMaker_LayoutItemOf(Maker(fRoot), ById(id)); }
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
    tova_pix TargetOf(const char* id) { return TPageEditor_ElementEventTarget(Editor(), LayoutOf(id), ById(id)); }
    // Sets a flag on the element's target, as a page whose depot marks it so would.
    void MarkTarget(const char* id, uint32_t flag)
    {
        TPageEventTarget t = TPageDepot_ReadEventTarget(Depot(), TargetOf(id));
        t.fFlag |= flag;
        TPageDepot_WriteEventTarget(Depot(), TargetOf(id), t);
    }
    // The page input a control element is bound to.
    tova_pix InputOf(const char* id)
    {
        return tova_pix(THTMLPageMaker_ElementWord(Maker(fRoot), ById(id), TOVA_HTML_WORD(uControlElement.fPageInput)));
    }
    // The middle of the element's boxes, in view coordinates.
    bool Middle(const char* id, int32_t* x, int32_t* y)
    {
        TRect r{};
        if (!TPageEditor_ElementArea(Editor(), LayoutOf(id), &r) || r.fWidth <= 0 || r.fHeight <= 0) return false;
        *x = r.fX + r.fWidth / 2;
        *y = r.fY + r.fHeight / 2;
        return true;
    }
    void Click(int32_t x, int32_t y)
    {
        TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
        TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
        TBrowser_PaneNotifyMouseClick(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
        Proceed();
    }
    // The window goes on while the host says yes to every load the page asks for.
    void Proceed()
    {
        for (int32_t i = 0; i < 20; ++i) {
            (void)TBrowser_WindowProgress(&fBrowser, fWindow);
            const std::vector<std::string> asked = AnsweredLoadURLs(&fBrowser);
            fLoadsAsked.insert(fLoadsAsked.end(), asked.begin(), asked.end());
        }
    }
    int32_t Clicks(tova_pix target)
    {
        int32_t n = 0;
        for (const auto& heard : TakeFocusEvents()) n += heard.first == target && heard.second == kClick;
        return n;
    }
    // The URLs the page asked its host to load since the last call, oldest first.
    std::vector<std::string> TakeLoadsAsked()
    {
        std::vector<std::string> asked;
        asked.swap(fLoadsAsked);
        return asked;
    }
    bool Checked(tova_pix input)
    {
        tova_bool checked = tova_false;
        return TPageDepot_GetInputChecked(Depot(), input, &checked, 0) == 0 && checked;
    }

    std::vector<std::string> fLoadsAsked;
};
