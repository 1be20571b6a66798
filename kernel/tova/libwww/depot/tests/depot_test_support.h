// Shared fixture of the page depot tests: a browser with one window and pane,
// the depot class, a handset font database with recording host fonts, and a
// content opener that records requests instead of going to the network.
#pragma once

#include <string>
#include <vector>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

// What the host's font procedures were asked.
struct FontHostLog {
    // Grows in step with fMadeSizes, one entry per FakeMakeFont call, so the same index in both
    // describes one font.
    std::vector<int32_t> fMadeCharsets;
    std::vector<int32_t> fMadeSizes;
    int32_t fReleased = 0;
    int32_t fMeasured = 0;     // measure calls
    int32_t fMeasuredBytes = 0;
    // With the default of 7, a run of 3 bytes measures 21, whatever the font or the characters.
    int32_t fMeasureWidth = 7;  // what a measure answers per byte
    // While this is false FakeWidthTable answers false and leaves fTable unread, so widths have to
    // come from FakeMeasure.
    bool fGiveTable = false;
    int16_t fTable[256] = {};
};

// The fake procedures ignore their user argument and reach the log through this pointer. It is set
// from SetUp to the end of TearDown; outside that span a call would go through null.
inline FontHostLog* gFontHost = nullptr;

inline uintptr_t FakeMakeFont(void*, const TPageFontEntry*, int32_t pixel_size, const char*, int32_t,
                              const TStyleFontKey*, int32_t charset)
{
    gFontHost->fMadeCharsets.push_back(charset);
    gFontHost->fMadeSizes.push_back(pixel_size);
    // The count is taken after the push, so the first font is 0x1001 and the second 0x1002:
    // handles are distinct and not zero.
    return uintptr_t(0x1000 + gFontHost->fMadeCharsets.size());
}
inline void FakeReleaseFont(void*, uintptr_t) { ++gFontHost->fReleased; }
inline void FakeMetrics(void*, uintptr_t, int32_t out[5])
{
    // Every font gets the same five numbers, so a layout under test does not depend on the size or
    // charset that was asked for.
    const int32_t m[5] = {10, 2, 12, 5, 13};
    for (int32_t i = 0; i < 5; ++i) out[i] = m[i];
}
inline tova_bool FakeWidthTable(void*, uintptr_t, int32_t, int16_t out[256])
{
    if (!gFontHost->fGiveTable) return tova_false;
    for (int32_t i = 0; i < 256; ++i) out[i] = gFontHost->fTable[i];
    return tova_true;
}
inline int32_t FakeMeasure(void*, uintptr_t, const char*, int32_t length, int32_t)
{
    ++gFontHost->fMeasured;
    gFontHost->fMeasuredBytes += length;
    return gFontHost->fMeasureWidth * length;
}

// What the fake network was asked to open.
struct OpenLog {
    std::vector<std::string> fURLs;
    std::vector<uint32_t> fFlags;
    // Anything but TOVA_E_OK becomes the answer of each later FakeOpen, until the test sets it
    // back.
    int32_t fFailWith = TOVA_E_OK;
};
// Follows the same rule as gFontHost: valid between SetUp and TearDown.
inline OpenLog* gOpens = nullptr;

inline std::string URLText(uint32_t url)
{
    if (!url) return std::string();
    TURLStringText text(TURLString{url});
    return std::string(text.Text(), size_t(text.Length()));
}

// A string's text, "-" for none.
inline std::string StringText(TString s)
{
    // The dash keeps a nil string apart from an empty one, which comes back as "".
    if (!s) return "-";
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(s));
    std::string text(bytes, size_t(TString_Length(s)));
    tova_std_vhandle_unlock(s);
    return text;
}

// A content of the URL that the test writes itself: the one place that makes
// contents, so that the tests follow the network's contents as they grow.
inline int32_t NewTestContent(TURLString url, TContent** out_content)
{
    return Content_NewForWriting(nullptr, url, 0, -1, 0, out_content);
}

// Logs the request before it looks at fFailWith, so a refused open still counts in the log. On
// such a refusal the caller gets a nil content.
inline int32_t FakeOpen(TPageDepot*, TContentRequest* request, int32_t, tova_pix, int32_t, TContent** out_content)
{
    *out_content = nullptr;
    gOpens->fURLs.push_back(URLText(request->fURL.fId));
    gOpens->fFlags.push_back(request->fFlag);
    if (gOpens->fFailWith != TOVA_E_OK) return gOpens->fFailWith;
    return NewTestContent(request->fURL, out_content);
}

// SetUp binds the depot but does not initialise it; a test calls Start once it has made its own
// changes to the class, pane or fonts.
class DepotTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        TovaTestClock::Set(0);
        // The logs are in place before the browser and depot are set up, so a font or open call
        // made during the setup has somewhere to go.
        gFontHost = &fFontLog;
        gOpens = &fOpenLog;
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow.fBrowser = &fBrowser;
        fWindow.fHostWindowObject = this;
        fPane = &fWindow.fRootPane;
        fPane->fWindow = &fWindow;
        fPane->fPage.fPageDepot = &fDepot;
        fWindow.fDocumentProgress = 1;  // the page's own document is still loading

        // Two entries share the Shift_JIS charset, one with a face name and one without. US-ASCII
        // has no entry of its own and appears just as the fallback.
        fEntries[0] = {TOVA_CHARSET_SHIFT_JIS, "MS Gothic", 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
        fEntries[1] = {TOVA_CHARSET_SHIFT_JIS, nullptr, 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
        fFallback = {TOVA_CHARSET_US_ASCII, nullptr, 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr, nullptr};
        // The sizes run downwards and the first two are equal: indexes 0 and 1 both give 24, index
        // 2 gives 20.
        const int32_t sizes[8] = {24, 24, 20, 16, 14, 12, 10, 8};
        for (int32_t i = 0; i < 8; ++i) fDatabase.fSizes[i] = sizes[i];
        fDatabase.fEntries = fEntries;
        fDatabase.fEntryCount = 2;
        fDatabase.fFallbacks = &fFallback;
        fDatabase.fFallbackCount = 1;
        fFontProcs = {&fDatabase, FakeMakeFont, FakeReleaseFont, FakeMetrics, FakeWidthTable, FakeMeasure, nullptr};
        TBrowser_SetFontProcs(&fBrowser, &fFontProcs);

        TPageDepotClass_Initialize(&fClass, &fBrowser, nullptr);
        // Replaced after the class is initialised and before the depot is bound, so the depot's
        // opens reach FakeOpen from the start.
        fClass.fContentRequestProc = FakeOpen;
        TPageDepot_BindClass(&fDepot, &fClass, fPane);
    }

    void TearDown() override
    {
        // Takes things down in the reverse of SetUp: depot, document URL, class, browser. The log
        // pointers are cleared after these, because fonts released on the way still count in
        // FakeReleaseFont.
        TPageDepot_Tidy(&fDepot, 0);
        SetDocURL(nullptr);
        TPageDepotClass_Finalize(&fClass);
        TBrowser_StandardFinalize(&fBrowser);
        gFontHost = nullptr;
        gOpens = nullptr;
        TovaTankTest::TearDown();
    }

    void Start() { ASSERT_EQ(TPageDepot_Initialize(&fDepot, 0), 1); }

    // The pane's document URL (one reference held by the fixture), nil for none.
    void SetDocURL(const char* url)
    {
        // Gives back the reference to the previous URL; without it each change of URL would leave
        // one string behind.
        if (fPane->fPage.fDocURL) TFixedString_AddRefCount(TFixedString{fPane->fPage.fDocURL}, -1);
        fPane->fPage.fDocURL = url ? FixedString_NewCS(url).fId : 0;
    }

    // Moves the tick on by ms from where it stands, not to ms: after Advance(30) a timer set for
    // 40 has 10 left.
    static void Advance(uint32_t ms)
    {
        // The tick must be read while the clock stands at ms, since that read takes in the time
        // passed; its value is not needed.
        TovaTestClock::Set(ms);
        (void)tovaGetTickCountPeer();
        TovaTestClock::Set(0);
    }

    int32_t CommandCount(int32_t code) const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < TBrowser_CommandNum(const_cast<TBrowser*>(&fBrowser)); ++i)
            n += QueuedAt(i)->fType == code ? 1 : 0;
        return n;
    }
    // The walk goes on after a match, so the latest queued command of the code wins; null means
    // there is none.
    const TBrowserCommand* LastCommand(int32_t code) const
    {
        const TBrowserCommand* found = nullptr;
        for (int32_t i = 0; i < TBrowser_CommandNum(const_cast<TBrowser*>(&fBrowser)); ++i)
            if (QueuedAt(i)->fType == code) found = QueuedAt(i);
        return found;
    }
    // The queued command at a place (the queue's items do not move).
    const TBrowserCommand* QueuedAt(int32_t n) const
    {
        auto* queue = const_cast<TBrowserCommandQueue*>(&fBrowser.fCommandQueue);
        TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(queue, n);
        const TBrowserCommand* command = TBrowserCommandQueue_LockItem(queue, item);
        // The lock is given up before the caller reads the command, which is why the queue's items
        // must stay in place.
        TBrowserCommandQueue_UnlockItem(queue, item);
        return command;
    }

    // A snapshot taken under the lock: changes the depot makes afterwards do not show in it, and
    // the test has nothing to unlock.
    TPageInclusion Inclusion(tova_pix pix)
    {
        TPageInclusion copy;
        const auto* r = static_cast<const TPageInclusion*>(TTree_LockItem(&fDepot.fTree, pix));
        memcpy(&copy, r, sizeof(copy));
        TTree_UnlockItem(&fDepot.fTree, pix);
        return copy;
    }

    TBrowser fBrowser{};
    TBrowserWindow fWindow{};
    TBrowserPane* fPane = nullptr;
    TPageDepotClass fClass{};
    TPageDepot fDepot{};
    TPageFontEntry fEntries[2]{};
    TPageFontEntry fFallback{};
    TPageFontDatabase fDatabase{};
    TBrowserFontProcs fFontProcs{};
    // Each test runs on a fresh fixture object, so both logs start empty.
    FontHostLog fFontLog;
    OpenLog fOpenLog;
};
