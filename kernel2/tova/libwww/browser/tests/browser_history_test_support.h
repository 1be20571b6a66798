// A browser window with its root pane (and optionally two frames) over the
// window's own history, pages made on demand, and the pane switches of the
// pane loading.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tova/libwww/browser/tests/browser_pane_test_support.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"

namespace browser_history_test {

using namespace tova2;

inline std::string Text(TFixedString s)
{
    if (!s)
        return "<none>";
    const auto* b = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(s));
    std::string t(b->fText, size_t(b->fLength));
    tova2::tova_std_handle_unlock(s);
    return t;
}
inline std::string Text(TString s)
{
    if (!s)
        return "<none>";
    std::string t(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)));
    tova2::tova_std_vhandle_unlock(s);
    return t;
}

// What the pane class's opener was asked per pane, and what it answers.
struct OpenRecord {
    int32_t fOpened = 0;
    int32_t fResult = 0;
    std::string fBody;  // the POST body of the last request
    std::string fFragment;  // the fragment of the last request, with its "#"
};
inline std::map<const TBrowserPane*, OpenRecord> gOpens;
inline int32_t gTitleValue = -2;  // the value the host was last given with a title

inline const TBrowserDisplayInterface kHistoryDisplay{
    .fSetPane = nullptr,
    .fNewWindow = nullptr,
    .fSetTitle = [](TDisplayHandle, const char*, int32_t value) { gTitleValue = value; },
    .fDestroyPane = nullptr,
    .fSelectPane = nullptr,
    .fDestroyInlineFrame = nullptr,
};

class BrowserHistoryTest : public browser_pane_test::PaneTest {
protected:
    void SetUp() override
    {
        gOpens.clear();
        gTitleValue = -2;
        PaneTest::SetUp();
        fPaneClass.fOpenContent = Open;
        fWindow->fDisplay = &kHistoryDisplay;
        fHistory = &fWindow->fHistory;
        fHC = &fClass.fHistoryClass;
    }
    void TearDown() override
    {
        for (TContent* c : fPages)
            TContent_Release(c);
        PaneTest::TearDown();
    }
    static int32_t Open(TBrowserPane* pane, const TContentRequest* request, TContent** out, intptr_t[2])
    {
        OpenRecord& r = gOpens[pane];
        ++r.fOpened;
        r.fBody = request->fBody ? Text(request->fBody).substr(0, size_t(request->fBodyLength)) : "";
        r.fFragment.clear();
        if (request->fFragment) {
            r.fFragment.assign(static_cast<const char*>(tova2::tova_std_vhandle_lock(request->fFragment)),
                               size_t(TString_Length(request->fFragment)));
            tova2::tova_std_vhandle_unlock(request->fFragment);
        }
        if (r.fResult < 0)
            return r.fResult;
        *out = TBrowserContent_NewForURL(nullptr, request->fURL, TOVA_MIME_TEXT_HTML, request->fFlags);
        if (!*out)
            return -6;
        TContentSpec_ChangeFlag((*out)->fSpec, TOVA_SPEC_DONE, 1);  // arrived whole
        return 0;
    }
    static int32_t Opened(const TBrowserPane* pane) { return gOpens[pane].fOpened; }
    // Two frames under the root, which becomes a frame set.
    void MakeFrames()
    {
        fRoot->fPaneFlag |= TOVA_PANE_FRAMESET;
        for (int i = 0; i < 2; ++i) {
            fFrame[i] = Child(fRoot, TOVA_PANE_STARTED);
            Name(fFrame[i], i == 0 ? "f1" : "f2");
        }
    }
    // The frame set's page and its two frames' pages shown, the second frame's page given.
    void FrameSetShown(const char* right = "http://a/right1")
    {
        MakeFrames();
        Shows(fRoot, Page("http://a/set"));
        Shows(fFrame[0], Page("http://a/left"));
        Shows(fFrame[1], Page(right));
    }
    TContent* Page(const char* url, uint32_t flags = 0, const char* fragment = nullptr,
                   int32_t type = TOVA_MIME_TEXT_HTML)
    {
        const TFixedString fixed = FixedString_NewCS(url);
        TContent* c = TBrowserContent_NewForURL(nullptr, fixed, type, flags);
        TFixedString_Delete(fixed);
        TContentSpec_ChangeFlag(c->fSpec, TOVA_SPEC_DONE, 1);
        if (fragment) {
            const std::string text = std::string("#") + fragment;
            EXPECT_TRUE(TContent_StoreFragmentSS(c, text.data(), int32_t(text.size()), 0));
        }
        fPages.push_back(c);
        return c;
    }
    // The pane shows the page without a switch (its state before the history
    // knew it), through a content of its own over the page's load.
    static void Shows(TBrowserPane* pane, TContent* page)
    {
        pane->fContent = TBrowserContent_Duplicate(page);
        ASSERT_NE(pane->fContent, nullptr);
        pane->fPaneFlag |= TOVA_PANE_CONTENT_COUNTED;
    }
    static void Blank(TBrowserPane* pane)
    {
        TContent_Release(pane->fContent);
        pane->fContent = nullptr;
    }
    // The pane's switch to the page: the pane loading updates the history,
    // takes the document and restores or adds.
    void Switch(TBrowserPane* pane, TContent* content)
    {
        // The page stands for what the pane opened, so what the history
        // asked for stays asked for.
        const tova_pix entry = pane->fRestoringEntry;
        const tova_pix transition = fHistory->fTransitionEntry;
        TBrowserPane_SetNextContent(pane, content);
        pane->fRestoringEntry = entry;
        fHistory->fTransitionEntry = transition;
        static constexpr intptr_t kHTML[2] = {TOVA_PARSER_HTML, 0};
        ASSERT_EQ(TBrowserPane_SwitchContent(pane, kHTML), 0);
        // The pane shows a content of its own over the page's load.
        ASSERT_NE(pane->fContent, nullptr);
        EXPECT_NE(pane->fContent, content);
        EXPECT_EQ(pane->fContent->fSpec, content->fSpec);
        int32_t out = 0;
        (void)TBrowserPane_Progress(pane, &out);
    }
    void Visit(const char* url, uint32_t flags = 0) { Switch(fRoot, Page(url, flags)); }
    std::string UrlAt(int32_t n)
    {
        TFixedString url;
        TString title;
        int32_t charset;
        if (!TBrowserHistory_EntryInfo(fHistory, n, &url, &title, &charset))
            return "<no entry>";
        std::string t = Text(url);
        if (url)
            TFixedString_Delete(url);
        if (title)
            tova2::tova_std_vhandle_free(title);
        return t;
    }
    // The posted history move, answered as the host answers through the
    // command's continuation.
    tova_bool Answer(tova_bool confirmed)
    {
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
            if (command.fCode == TOVA_BROWSER_CMD_HISTORY_MOVE) {
                TBrowserCommand* taken = TBrowser_CommandFetch(&fBrowser, i);
                TBrowserReply reply{};
                reply.fR[0] = confirmed;
                return TBrowser_ReplyToCommand(&fBrowser, taken, &reply) != 0;
            }
        ADD_FAILURE() << "no history move posted";
        return tova_false;
    }
    // Back or forward with the host confirming, the loaded pane switching to `page`.
    void Move(int32_t n, TBrowserPane* pane, TContent* page)
    {
        ASSERT_TRUE(TBrowserHistory_BackForw(fHistory, n, 1, 0, 0));
        ASSERT_TRUE(Answer(tova_true));
        ASSERT_TRUE(pane->fRestoringEntry);
        Switch(pane, page);
    }
    // The text an input of the type gets back from the history, "<none>" when
    // it gets nothing.
    std::string RestoredText(int32_t type, int32_t form, int32_t input, TBrowserPane* pane = nullptr)
    {
        TPageInputStore info{type, 0, 0, 0, tova_true, nullptr, 0};
        if (!TBrowserHistory_RestoreInput(fHistory, pane ? pane : fRoot, &info, form, input, 0))
            return "<none>";
        const std::string text = Text(info.fValue);
        tova2::tova_std_vhandle_free(info.fValue);
        return text;
    }
    int32_t Notices(int32_t kind, int32_t reason)
    {
        int32_t n = 0;
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
            if (command.fCode == TOVA_BROWSER_CMD_ERROR_NOTICE && command.fErrorNotice.fKind == kind &&
                command.fErrorNotice.fReason == reason)
                ++n;
        return n;
    }

    TBrowserHistory* fHistory = nullptr;
    TBrowserHistoryClass* fHC = nullptr;
    TBrowserPane* fFrame[2]{};
    std::vector<TContent*> fPages;
};

}  // namespace browser_history_test
