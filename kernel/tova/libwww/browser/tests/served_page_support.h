// A browser window showing pages of a test server on the loopback, the host
// answering every command with its defaults; for the tests of what a
// served page makes of its pictures, forms and controls.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"


namespace {

void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}

std::string Text(TFixedString url)
{
    if (!url) return "";
    TURLStringText text(url);
    return std::string(text.Text(), size_t(text.Length()));
}

// The browser's display record with some of its words replaced, for one
// test: the copy stands in until it goes, also when an assertion ends the
// test early, and the record the browser had comes back.
class DisplayWords {
public:
    DisplayWords(TBrowser* browser, std::initializer_list<std::pair<int32_t, void*>> words)
        : fBrowser(browser), fKept(browser->fAWSDisplay[0])
    {
        if (fKept) fDisplay = *fKept;
        else TAWSInterface_Init(&fDisplay);
        for (const auto& [slot, word] : words) fDisplay.fWords[slot] = word;
        fBrowser->fAWSDisplay[0] = &fDisplay;
    }
    ~DisplayWords() { Restore(); }
    void Restore() { fBrowser->fAWSDisplay[0] = fKept; }

private:
    TBrowser* fBrowser;
    const TAWSInterface* fKept;
    TAWSInterface fDisplay;
};

// The display of a host that gives each frame a pane of its own and takes
// every frameset's layout; until it goes.
class FrameHostDisplay : public DisplayWords {
public:
    explicit FrameHostDisplay(TBrowser* browser)
        : DisplayWords(browser, {{kAWSSlot_CreatePane, reinterpret_cast<void*>(MakeHost)},
                                 {kAWSSlot_ApplyFrameSetSchema, reinterpret_cast<void*>(ApplySchema)},
                                 {kAWSSlot_DestroyPane, reinterpret_cast<void*>(DestroyHost)},
                                 {kAWSSlot_SelectPane, reinterpret_cast<void*>(SelectHost)}})
    {
        sMade = 0;
    }

private:
    static int32_t MakeHost(void*, void*, int32_t* out_word, void** out_pane)
    {
        if (out_word) *out_word = 0;
        *out_pane = sMade < 16 ? &sHosts[sMade++] : nullptr;
        return *out_pane ? 1 : 0;
    }
    static int32_t ApplySchema(void*, void*, void*, const TFrameSetSchema*, void*, void* const*) { return 1; }
    static void DestroyHost(void*, void*) {}
    static int32_t SelectHost(void*, void*, void*, int32_t) { return 1; }
    static inline char sHosts[16];
    static inline int32_t sMade = 0;
};

class ServedPageTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        // The kernel's start registers the character-set library's conversions
        // with the strings; without them a form of a page in another set than
        // the internal one (UTF-8, EUC-JP, ISO-2022-JP) could not be converted
        // and sent nothing.
        ASSERT_TRUE(CharSetLib_Initialize());
        ASSERT_TRUE(ShowPagesOverHTTP(&fBrowser, fRoot, this, &fFonts, fDisplay, PaneSize));
        TBrowser_SetWakeUpCallback(&fBrowser, [](void* self) { ++static_cast<ServedPageTest*>(self)->fWakeUps; }, this);
    }
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(fRoot, this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
        CharSetLib_Finalize();
        BrowserWithWindowTest::TearDown();
    }
    // Steps the browser, the host answering every command with its defaults, until it rests.
    void Run()
    {
        for (int32_t step = 0; step < 400; ++step) {
            const int32_t wait = TBrowser_AllProgress(&fBrowser);
            const bool answered = AnswerEveryCommand(&fBrowser) > 0;
            if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0) break;
        }
    }
    // Shows the server's page; the pictures its options turn off stay unloaded.
    bool Show(TovaTestPageServer& server, const std::string& path, uint32_t options_off = 0,
              const std::string& fragment = "")
    {
        fRoot->fPage.fOptions |= options_off;
        const std::string url = server.URL(path) + fragment;
        const bool asked = TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1) == 1;
        const bool shown = asked && WaitShown(server, path);
        fRoot->fPage.fOptions &= ~options_off;
        return shown;
    }
    // Steps until the server's page at `path` is made and no other is on its
    // way to the pane (or a good while has passed); whether it is. The page
    // shown before a reload of the same page is not the one asked for: the
    // browser steps first, so that what was asked has left, and the answer
    // may come late on a loaded machine.
    bool WaitShown(TovaTestPageServer& server, const std::string& path)
    {
        auto shown = [&] {
            return fRoot->fPageContent && !fRoot->fNextContent && (fRoot->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE) &&
                   Text(TContent_URL(fRoot->fPageContent)) == server.URL(path);
        };
        Run();
        for (int i = 0; i < kWaitSteps && !shown(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Run();
        }
        return shown();
    }
    // Steps until the server has read `count` requests (or a while has passed).
    void RunUntilRequests(TovaTestPageServer& server, size_t count)
    {
        for (int i = 0; i < 300 && server.Requests().size() < count; ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; i < 20; ++i) {
            Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Whether the server was asked for the path.
    static bool Asked(TovaTestPageServer& server, const std::string& path)
    {
        for (const std::string& request : server.Requests())
            if (request.rfind("GET " + path + " ", 0) == 0) return true;
        return false;
    }
    TPageDepot* Depot() { return TBrowserPane_PageDepot(fRoot); }
    // The page's first form (the form-less holder comes before it) and its first control.
    tova_pix PageForm()
    {
        TPageDepot* depot = Depot();
        return depot ? TTree_Next(&depot->fTree, TTree_FirstChild(&depot->fTree, depot->fFormRoot)) : tova_pix_nil;
    }
    tova_pix FirstFormInput()
    {
        const tova_pix form = PageForm();
        return form ? TTree_FirstChild(&Depot()->fTree, form) : tova_pix_nil;
    }

    // The waits' bound, some ten seconds of rest between steps: room for a
    // loaded machine, reached only by a test that fails.
    static constexpr int kWaitSteps = 5000;
    PageFonts fFonts;
    void* fDisplay[69] = {};
    int32_t fWakeUps = 0;
};

}  // namespace
