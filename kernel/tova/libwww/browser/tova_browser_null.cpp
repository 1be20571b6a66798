// Null browser: the display that shows nothing, its windows, the user-less answers and the auto-crawler.
#include "tova/libwww/browser/tova_browser_null.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;
// The size the null device answers for every pane: pages lay out as on a
// screen of that size.
constexpr int32_t kNullWidth = 640, kNullHeight = 480;
constexpr uint32_t kStop_NullWindow = 0xE0000u;
constexpr int32_t kNullDevice_InfoWord = 7;
// A requested-by value a crawler leaves the browser's default alone with (besides 0 and the source's mode).
constexpr uint32_t kRequestBy_Unset = 0x800u;

void NullPaneSize(void*, int32_t* width, int32_t* height)
{
    *width = kNullWidth;
    *height = kNullHeight;
}

// The null device's answers: a font of one pixel each way, every text one
// pixel wide, a save handle that is never a real area and a clip of the
// whole screen.
void NullFontInfo(void*, void*, int32_t out[5])
{
    const int32_t info[5] = {1, 0, 1, 1, 1};
    for (int32_t i = 0; i < 5; ++i)
        out[i] = info[i];
}

int32_t NullTextWidth(void*, void*, const char*, int32_t, int32_t) { return 1; }

// A device that never draws makes no fonts and has no glyph tables: a call
// here is a fault of its caller, reported and answered as empty.
void* NullCreateFont(void*, const void*, int32_t, const char*, const void*, intptr_t)
{
    TOVA_ASSERT_MSG(false, "tova_false");
    return nullptr;
}

int32_t NullFontTable(void*, void*, int32_t, int16_t*)
{
    TOVA_ASSERT_MSG(false, "tova_false");
    return 1;
}

void NullTextMetrics(void*, void*, int32_t, int32_t* out1, int32_t* out2, int32_t* out3)
{
    *out1 = 1;
    *out2 = 1;
    *out3 = 0;
}

void* NullSaveArea(void*, const TRect*)
{
    static int32_t area;
    return &area;
}

void NullClip(void*, void*, TRect* rect)
{
    if (rect)
        *rect = TRect{0, 0, kNullWidth, kNullHeight};
}


// The host record of the null device; a slot left empty does nothing.
void FillNullHostDisplay(TAWSInterface* host, void* info)
{
    void** w = host->fWords;
    w[kNullDevice_InfoWord] = info;
    w[kAWSSlot_CreateFont] = reinterpret_cast<void*>(NullCreateFont);
    w[kAWSSlot_GetFontTable] = reinterpret_cast<void*>(NullFontTable);
    w[kAWSSlot_GetTextMetrics] = reinterpret_cast<void*>(NullTextMetrics);
    w[kAWSSlot_GetFontInfo] = reinterpret_cast<void*>(NullFontInfo);
    w[kAWSSlot_GetTextWidth] = reinterpret_cast<void*>(NullTextWidth);
    w[kAWSSlot_BeginPaint] = reinterpret_cast<void*>(NullSaveArea);
    w[kAWSSlot_GetContentSize] = reinterpret_cast<void*>(NullPaneSize);
    w[kAWSSlot_GetViewSize] = reinterpret_cast<void*>(NullPaneSize);
    w[kAWSSlot_GetClip] = reinterpret_cast<void*>(NullClip);
}

// ---- The crawler's handler ------------------------------------------------------------------------

int32_t CrawlerHandleCommand(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer* answer)
{
    auto* crawler = static_cast<TWWWAutoCrawler*>(handler->fParam);
    TBrowserPane* root = crawler->fWindow ? &crawler->fWindow->fRootPane : nullptr;
    if (command->fType == TOVA_BROWSER_CMD_CONTENTCHANGED || command->fType == TOVA_BROWSER_CMD_DOCPROGRESS) {
        if (command->fType == TOVA_BROWSER_CMD_CONTENTCHANGED && command->fState == 1 && command->fPane == root)
            crawler->fChanged = tova_true;
        if (command->fType == TOVA_BROWSER_CMD_DOCPROGRESS && command->fState == 2 &&
            command->fWindow == crawler->fWindow)
            crawler->fDone = tova_true;
        (void)TBrowser_ReplyToCommand(handler->fBrowser, command, answer);
        return 0;
    }
    return TBrowser_NullAnswerCommand(handler, command, answer);
}

// One command handled by the handler, a command it left answered by the drop.
int32_t HandleOne(TBrowser* browser, TBrowserCommandHandler* handler)
{
    TBrowserCommand* command = TBrowser_CommandFetch(browser, nullptr);
    if (!command)
        return 0;
    TOVA_ASSERT_MSG(handler != nullptr, "in_handler != tova_nil");
    const int32_t result = handler ? TBrowserCommandHandler_HandleCommand(handler, command) : 0;
    TBrowser_CommandDrop(browser, command);
    return result;
}

// The slot of the URL: its own when collected, else the empty one where it would go.
// Equal texts share one fixed string, so the handle stands for the text.
int32_t* SlotOf(const TWWWAutoCrawler* crawler, TFixedString url)
{
    const uint32_t mask = uint32_t(crawler->fURLCapacity) * 2 - 1;
    for (uint32_t at = (uint32_t(url.fId) * 2654435761u) & mask;; at = (at + 1) & mask) {
        int32_t* slot = &crawler->fURLSlots[at];
        if (*slot == 0 || crawler->fURLs[*slot - 1].fId == url.fId)
            return slot;
    }
}

// Doubles the list and its slots; false without memory (nothing changed).
bool Grow(TWWWAutoCrawler* crawler)
{
    const int32_t capacity = crawler->fURLCapacity ? crawler->fURLCapacity * 2 : 16;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* slots = static_cast<int32_t*>(tova_std_memory_zeroalloc(int32_t(sizeof(int32_t)) * capacity * 2));
    if (!slots)
        return false;
    auto* grown =
        static_cast<TFixedString*>(tova_std_memory_realloc(crawler->fURLs, int32_t(sizeof(TFixedString)) * capacity));
    if (!grown) {
        tova_std_memory_free(slots);
        return false;
    }
    if (crawler->fURLSlots)
        tova_std_memory_free(crawler->fURLSlots);
    crawler->fURLs = grown;
    crawler->fURLCapacity = capacity;
    crawler->fURLSlots = slots;
    for (int32_t i = 0; i < crawler->fURLCount; ++i)
        *SlotOf(crawler, crawler->fURLs[i]) = i + 1;
    return true;
}

// Keeps the URL (taking the caller's reference) unless it is there already; false without memory.
bool Collect(TWWWAutoCrawler* crawler, TFixedString url)
{
    if (crawler->fURLCapacity > 0 && *SlotOf(crawler, url) != 0) {
        (void)TFixedString_Delete(url);
        return true;
    }
    if (crawler->fURLCount == crawler->fURLCapacity && !Grow(crawler)) {
        (void)TFixedString_Delete(url);
        return false;
    }
    int32_t* slot = SlotOf(crawler, url);
    crawler->fURLs[crawler->fURLCount++] = url;
    *slot = crawler->fURLCount;
    return true;
}

// The links of the pane's page, their fragments cut, into the crawler's list.
void CollectPaneLinks(TWWWAutoCrawler* crawler, TBrowserPane* pane)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    if (!depot)
        return;
    TBrowserPane_UpdateFocusTargets(pane);
    for (int32_t index = 0;; ++index) {
        const tova_pix pix = TPageDepot_FocusTargetAt(depot, index);
        if (!pix)
            return;
        const TFixedString link =
            TPageDepot_FocusTargetLinkURL(pane, TPageDepot_TakenTargetOf(pane, pix, tova_false));
        TURLString stripped = tova_handle_nil;
        if (!link || TURLString_StripFragment(link, &crawler->fBrowser->fURLSchemeInfo, &stripped) != TOVA_E_OK ||
            !stripped)
            continue;
        if (!Collect(crawler, stripped))
            return;
    }
}

}  // namespace

// ---- The null display and its windows ---------------------------------------------------------------

tova_bool iTBrowser_RetainNullDisplay(TBrowser* browser)
{
    if (TBrowserNullDisplay* display = browser->fNullDisplay) {
        ++display->fRefCount;
        return tova_true;
    }
    TBrowserNullDisplay* display = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        display = static_cast<TBrowserNullDisplay*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserNullDisplay))));
    }
    if (!display)
        return tova_false;
    display->fRefCount = 1;
    // Every other slot the core calls without a procedure does nothing.
    // Word 7 leads from the device's interface back to its own tables.
    FillNullHostDisplay(&display->fHostDisplay, &display->fDisplay);
    browser->fNullDisplay = display;
    (void)TBrowser_SetDeviceHostRecords(browser, TOVA_AWS_DEVICE_NULL, &display->fHostDisplay, &display->fHostEmbed);
    (void)TBrowser_InstallDeviceInterfaces(browser, TOVA_AWS_DEVICE_NULL, &display->fDisplay, &display->fEmbed);
    return tova_true;
}

void TBrowser_ReleaseNullDisplay(TBrowser* browser)
{
    TBrowserNullDisplay* display = browser ? browser->fNullDisplay : nullptr;
    TOVA_ASSERT_MSG(display != nullptr, "dummy != tova_nil");
    if (!display || --display->fRefCount > 0)
        return;
    TOVA_ASSERT_MSG(display->fRefCount == 0, "dummy->fRefCount == 0");
    (void)TBrowser_SetAWSInterfaceX(browser, TOVA_AWS_DEVICE_NULL, nullptr, nullptr);
    (void)TBrowser_SetDeviceHostRecords(browser, TOVA_AWS_DEVICE_NULL, nullptr, nullptr);
    browser->fNullDisplay = nullptr;
    tova_std_memory_free(display);
}

TBrowserWindow* TBrowser_NewNullWindow(TBrowser* browser)
{
    if (!browser || !iTBrowser_RetainNullDisplay(browser))
        return nullptr;
    TBrowserWindow* window = TBrowserWindow_New(&browser->fBrowserWindowClass, browser, nullptr, nullptr, nullptr,
                                                nullptr, TOVA_AWS_DEVICE_NULL);
    if (!window)
        TBrowser_ReleaseNullDisplay(browser);
    return window;
}

void TBrowser_DeleteNullWindow(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return;
    const bool null_device = window->fDisplayDevice == TOVA_AWS_DEVICE_NULL && browser->fNullDisplay;
    TBrowserPane_StopTree(&window->fRootPane, kStop_NullWindow);
    TBrowserWindow_Delete(window);
    if (null_device)
        TBrowser_ReleaseNullDisplay(browser);
}

// ---- Answers without a user ----------------------------------------------------------------------

void iTBrowser_NullAnswer(const TBrowserCommand* command, TBrowserAnswer* answer)
{
    switch (command->fType) {
    case TOVA_BROWSER_CMD_HISTORYMOVE:
    case TOVA_BROWSER_CMD_CLOSEWINDOW:
    case TOVA_BROWSER_CMD_AUTHDIALOG:
    case TOVA_BROWSER_CMD_SERVERCERTDIALOG:
        answer->fAnswer = 0;
        break;
    case TOVA_BROWSER_CMD_CONNECTDIALOG:
        // Only a connection that names nothing to be confirmed goes ahead.
        answer->fAnswer = command->fMessage[0] == 0 ? 1 : 0;
        break;
    case TOVA_BROWSER_CMD_SCRIPTDIALOG:
        answer->fAnswer = 1;  // the script goes on
        break;
    case TOVA_BROWSER_CMD_OPENWINDOW:
        answer->fWord2 = nullptr;  // no window is named
        break;
    default:
        break;
    }
}

namespace {

// A prompt for a realm whose kept user name and password the cache may give
// by itself is answered with them; false when that does not hold (the
// prompt is then refused).
bool AnswerKeptLogin(TBrowser* browser, TBrowserCommand* command, TBrowserAnswer* answer)
{
    const auto& auth = command->u.fRedirect;
    THTTPChannelClass* http = browser ? browser->fHTTPChannel : nullptr;
    if (!http || !auth.fUser || !auth.fPassword || !auth.fRealm || !command->fURL)
        return false;
    bool automatic = false;
    {
        TovaLocked<const char, TString> realm(auth.fRealm);
        automatic = HTTPStream_GetRealmFlag(&http->fStreamClass, command->fURL,
                                            auth.fTarget == TOVA_HTTP_AUTH_TARGET_PROXY ? tova_true : tova_false,
                                            auth.fProxyHost, auth.fProxyPort, realm.get()) != 0;
    }
    if (!automatic)
        return false;
    TString user = tova_vhandle_nil, password = tova_vhandle_nil;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        user = String_NewTS(auth.fUser);
        password = user ? String_NewTS(auth.fPassword) : tova_vhandle_nil;
    }
    if (user && password) {
        TovaLocked<const char, TString> u(user), p(password);
        answer->fAnswer = 1;
        answer->fWord2 = u.get();
        answer->fWord3 = p.get();
        answer->fWords[0] = auth.fKeepUser;
        answer->fWords[1] = auth.fKeepPassword;
        (void)TBrowser_ReplyToCommand(browser, command, answer);
    }
    if (user)
        tova_std_vhandle_free(user);
    if (password)
        tova_std_vhandle_free(password);
    return user && password;
}

}  // namespace

int32_t TBrowser_NullAnswerCommand(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer* answer)
{
    if (command->fType == TOVA_BROWSER_CMD_AUTHDIALOG && AnswerKeptLogin(handler->fBrowser, command, answer))
        return 0;
    iTBrowser_NullAnswer(command, answer);
    (void)TBrowser_ReplyToCommand(handler->fBrowser, command, answer);
    return 0;
}

// ---- The crawler -------------------------------------------------------------------------------

tova_bool TWWWAutoCrawler_Initialize(TWWWAutoCrawler* crawler, TBrowser* browser, uint32_t requested_by)
{
    *crawler = TWWWAutoCrawler{};
    TBrowserWindow* window = TBrowser_NewNullWindow(browser);
    if (!window)
        return tova_false;
    crawler->fBrowser = browser;
    crawler->fWindow = window;
    crawler->fCollectLinks = tova_true;
    if (!TBrowserCommandHandler_Initialize(&crawler->fOwnHandler, browser, CrawlerHandleCommand, crawler)) {
        TBrowser_DeleteNullWindow(browser, window);
        *crawler = TWWWAutoCrawler{};
        return tova_false;
    }
    crawler->fHandler = &crawler->fOwnHandler;
    crawler->fSavedRequestBy = browser->fContentClass.fDefaultCacheMode;
    if (requested_by != 0 && requested_by != TOVA_CONTENT_CACHEMODE_SOURCE && requested_by != kRequestBy_Unset)
        browser->fContentClass.fDefaultCacheMode = requested_by;
    return tova_true;
}

void TWWWAutoCrawler_Finalize(TWWWAutoCrawler* crawler)
{
    if (!crawler->fBrowser)
        return;
    TBrowserCommandHandler_Finalize(&crawler->fOwnHandler);
    // Commands left for the window go with it.
    TBrowser_CancelWindowCommands(crawler->fBrowser, crawler->fWindow);
    TBrowser_DeleteNullWindow(crawler->fBrowser, crawler->fWindow);
    for (int32_t i = 0; i < crawler->fURLCount; ++i)
        (void)TFixedString_Delete(crawler->fURLs[i]);
    if (crawler->fURLs)
        tova_std_memory_free(crawler->fURLs);
    if (crawler->fURLSlots)
        tova_std_memory_free(crawler->fURLSlots);
    crawler->fBrowser->fContentClass.fDefaultCacheMode = crawler->fSavedRequestBy;
    *crawler = TWWWAutoCrawler{};
}

void TWWWAutoCrawler_SetCommandHandler(TWWWAutoCrawler* crawler, TBrowserCommandHandler* handler)
{
    crawler->fHandler = handler ? handler : &crawler->fOwnHandler;
}

TBrowserWindow* TWWWAutoCrawler_BrowserWindow(const TWWWAutoCrawler* crawler) { return crawler->fWindow; }

int32_t TWWWAutoCrawler_SetLocationX(TWWWAutoCrawler* crawler, int32_t method, const char* url, int32_t length,
                                     TFixedString referer, int32_t charset, TPostData* post, uint32_t flags)
{
    crawler->fDone = crawler->fChanged = tova_false;
    if (!url)
        return TOVA_E_INVAL;
    if (length < 0)
        length = int32_t(std::strlen(url));
    TBrowser* browser = crawler->fBrowser;
    if (!crawler->fWindow)
        return TOVA_E_GENERIC;
    TBrowserPane* root = &crawler->fWindow->fRootPane;
    int32_t url_charset = -1;
    charset = TBrowser_LocationCharSets(browser, charset, &url_charset);
    TURLString absolute = tova_handle_nil;
    int32_t made_charset = -1;
    int32_t err = TOVA_E_OK;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        err = URLString_MakeI18NAbsoluteURL(tova_handle_nil, url, length, charset, url_charset,
                                            &browser->fURLSchemeInfo, &absolute, &made_charset);
    }
    if (err != TOVA_E_OK)
        return err;
    TContentRequest request;
    err = TContentRequest_InitWithURL(&request, &browser->fContentClass, flags, method, referer, absolute,
                                      url_charset, nullptr);
    (void)TFixedString_Delete(absolute);
    if (err != TOVA_E_OK)
        return err;
    if (method == TOVA_CONTENT_METHOD_POST && post && !TContentRequest_AttachPostData(&request, post))
        err = TOVA_E_NOMEM;
    else if (request.fScheme == -1)
        err = TOVA_E_GENERIC;
    else if (TBrowserPane_RequestLocation(root, nullptr, &request, nullptr, nullptr) != 0)
        err = TOVA_E_NOMEM;
    TContentRequest_Tidy(&request);
    return err;
}

int32_t TWWWAutoCrawler_Progress(TWWWAutoCrawler* crawler)
{
    TBrowser* browser = crawler->fBrowser;
    int32_t sleep = 0;
    if (crawler->fProgressProc) {
        sleep = crawler->fProgressProc(crawler);
    } else if (TBrowser_CommandNum(browser) > 0) {
        sleep = HandleOne(browser, crawler->fHandler) == TOVA_E_IOSLEEP ? INT_MAX : 0;
    } else {
        const int32_t network = TBrowser_ContentProgress(browser, nullptr);
        const int32_t window = TBrowser_WindowProgress(browser, crawler->fWindow);
        sleep = network < window ? network : window;
    }
    TOVA_ASSERT_MSG(sleep >= 0, "sleep >= 0");
    crawler->fSleep = sleep;
    if (!crawler->fDone)
        return TOVA_E_WOULDBLOCK;
    TBrowserPane* root = &crawler->fWindow->fRootPane;
    TPageDepot* depot = TBrowserPane_PageDepot(root);
    if (!crawler->fChanged || !depot || !(depot->fFlag & TOVA_DEPOT_LOAD_STATE))
        return TOVA_E_GENERIC;
    if (!crawler->fCollectLinks)
        return TOVA_E_OK;
    TBrowserPane_EachDown(root, [crawler](TBrowserPane* pane) {
        if (pane->fPageContent)
            CollectPaneLinks(crawler, pane);
    });
    return TOVA_E_OK;
}

int32_t TBrowser_DownloadProgress(TBrowser* browser, TContent* content, int32_t* out_wait)
{
    if (TBrowser_CommandNum(browser) == 0) {
        const int32_t signal = TContent_Progress(content, out_wait);
        if (signal & TOVA_CONTENT_SIGDONE)
            return TOVA_E_OK;
        return *out_wait <= 0 ? TOVA_E_WOULDBLOCK : TOVA_E_IOSLEEP;
    }
    TBrowserCommandHandler handler;
    (void)TBrowserCommandHandler_Initialize(&handler, browser, TBrowser_NullAnswerCommand, nullptr);
    const int32_t result = HandleOne(browser, &handler);
    TBrowserCommandHandler_Finalize(&handler);
    *out_wait = result == TOVA_E_IOSLEEP ? INT_MAX : 0;
    return result == TOVA_E_IOSLEEP ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK;
}
