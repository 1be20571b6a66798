// Operator package: the background melody of the shown page. A page's
// bgsound element is fetched with the page; once its data is in, the melody
// sound library plays it, and it stops when the window shows another page.
#include "package/brek/brek_melody.h"

#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// A page's outline is walked at most this far for its bgsound element.
constexpr int32_t kWalkLimit = 4096;
// Core timer rounds a found element's data request is waited for.
constexpr int32_t kRequestRounds = 500;

struct TBrekMelody {
    bool fLoaded = false;
    const TContent* fPage = nullptr;     // the page whose sound was looked for
    const TContent* fPlaying = nullptr;  // the page whose sound plays
    const TContent* fLooking = nullptr;  // the page looked at in the last round
    int32_t fRounds = 0;
};
TBrekMelody gMelody;

TBrowserPane* ShownPane(TBrowser* browser)
{
    TBrowserWindow* window = browser ? browser->fWindows : nullptr;
    return window ? TBrowser_WindowRootPane(browser, window) : nullptr;
}

const TContent* PageOf(TBrowserPane* pane)
{
    TBrowserPageParts* parts = pane ? TBrowserPane_PageParts(pane) : nullptr;
    TNetDoc* doc = parts ? parts->fNetDocs.fCurrent : nullptr;
    return doc ? doc->fContent : nullptr;
}

tova_pix FindSound(TBrowserPane* pane)
{
    TBrowserPageParts* parts = TBrowserPane_PageParts(pane);
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    const tova_pix root = TPageOutline_Root(outline);
    TTreeTraverse walk;
    TTreeTraverse_Initialize(&walk, root, TOVA_DOWN);
    tova_pix item = tova_pix_nil;
    int32_t direction = TOVA_DOWN;
    for (int32_t steps = 0; steps < kWalkLimit; ++steps) {
        (void)TTreeTraverse_Next(&walk, &outline->fTree, &item, &direction);
        if (item == tova_pix_nil || (item == root && direction == TOVA_UP))
            break;
        if (direction == TOVA_DOWN && TPageOutline_HTMLToken(outline, item) == TOVA_HTML_TAG_BGSOUND)
            return item;
    }
    return tova_pix_nil;
}

// 1 when the sound's data was in and handed to the library (whether or not
// it plays), 0 while it is still coming.
int32_t TryPlay(TBrowser* browser, TBrowserPane* pane)
{
    // The element and its request come as the page is parsed and made.
    const TNetDoc* doc = TBrowserPane_PageParts(pane)->fNetDocs.fCurrent;
    const bool parsed = TNetDoc_State(doc) == TOVA_NETDOC_STATE_DONE || TNetDoc_State(doc) == TOVA_NETDOC_STATE_FAILED;
    const tova_pix sound = FindSound(pane);
    if (sound == tova_pix_nil)
        return parsed ? 1 : 0;
    TContent* content = TBrowser_PaneGetBGSoundContent(browser, pane, sound);
    if (!content)
        return ++gMelody.fRounds < kRequestRounds ? 0 : 1;
    if (TContent_IsError(content) || TContent_IsAbort(content))
        return 1;
    if (!TContent_IsComplete(content))
        return 0;
    const tova_vhandle body = TContent_Content(content);
    const int32_t length = TContent_CurrentLength(content);
    if (!body || length <= 0)
        return 1;
    const void* data = tova_std_vhandle_lock(body);
    const int32_t playing = data ? SoundLib_PlayMelody(data, length, 1) : 0;
    if (data)
        tova_std_vhandle_unlock(body);
    gMelody.fPlaying = playing ? gMelody.fPage : nullptr;
    return 1;
}

}  // namespace

void BrekMelody_Start(TBrowser* browser)
{
    gMelody = TBrekMelody{};
    // The animation host loads the library the settings choose; the page's
    // melodies take that one rather than loading another over it.
    gMelody.fLoaded = SoundLib_IsLoaded() || SoundLib_Load(0) || SoundLib_Load(1);
    if (!gMelody.fLoaded) {
        tovaDebugPrintfPeer("operator start-up: no melody sound library; pages play no melodies\n");
        return;
    }
    (void)TBrowser_HTMLEnableBGSound(browser);
}

void BrekMelody_Step(TBrowser* browser)
{
    if (!gMelody.fLoaded)
        return;
    TBrowserPane* pane = ShownPane(browser);
    const TContent* page = PageOf(pane);
    if (gMelody.fPlaying && gMelody.fPlaying != page) {
        SoundLib_StopPlayer();
        gMelody.fPlaying = nullptr;
    }
    if (page && page != gMelody.fPage) {
        if (page != gMelody.fLooking)
            gMelody.fRounds = 0;
        gMelody.fLooking = page;
        gMelody.fPage = page;
        if (!TryPlay(browser, pane))
            gMelody.fPage = nullptr;  // looked for again on the next round
    }
}

void BrekMelody_Stop(TBrowser* browser)
{
    if (!gMelody.fLoaded)
        return;
    (void)TBrowser_HTMLDisableBGSound(browser);
    SoundLib_StopPlayer();
    SoundLib_Unload();
    gMelody = TBrekMelody{};
}
