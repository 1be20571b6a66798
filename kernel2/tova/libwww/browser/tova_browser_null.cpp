/*
 * Runs one browser window with no user present: a URL is loaded into the root pane, the commands
 * the browser queues are answered with fixed replies, and the page's links are gathered once its
 * document is done. After TWWWAutoCrawler_Initialize comes TWWWAutoCrawler_SetLocationX, then
 * TWWWAutoCrawler_Progress again and again until it stops returning TOVA_E_WOULDBLOCK. The two
 * halves meet in fShown and fDone: the command handler sets them while it answers, and the
 * progress call reads them. TWWWAutoCrawler_Finalize gives back the window, the links and the
 * browser's mode. The download step uses the same default replies but needs no crawler.
 */
#include "tova/libwww/browser/tova_browser_null.h"

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_neighbours.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_null_neighbours.h"
#include "tova/libwww/browser/tova_browser_main.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

// ---- The crawler's replies -------------------------------------------------------------

void TWWWAutoCrawler_DefaultReply(const TBrowserCommand* command, TBrowserReply* reply)
{
    // Writes just the reply words named here and leaves the rest as they came, so the reply must
    // already be initialised for this command's code.
    switch (command->fCode) {
    case TOVA_BROWSER_CMD_HISTORY_MOVE:
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
    case TOVA_BROWSER_CMD_SERVER_CERT:
        reply->fR[0] = 0;
        break;
    case TOVA_BROWSER_CMD_AUTH: {
        const TBrowserCmdAuth& auth = command->fAuth;
        // A user name without a password, or the reverse, counts as no credentials and gets the
        // same 0 as a refusal.
        if (auth.fUser && auth.fPassword) {
            // The continuation copies the texts; the command keeps its own.
            reply->fR[0] = 1;
            reply->fR[1] = intptr_t(auth.fUser.fId);
            reply->fR[2] = intptr_t(auth.fPassword.fId);
            reply->fR[3] = auth.fArgs[0];
            reply->fR[4] = auth.fArgs[1];
        } else {
            reply->fR[0] = 0;
        }
        break;
    }
    // fR[0] keeps the value the reply came with; just fR[1] is cleared.
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        reply->fR[1] = 0;
        break;
    default:
        break;
    }
}

namespace {

int32_t AnswerByDefault(TBrowser* browser, TBrowserCommand* command, TBrowserReply* reply)
{
    TWWWAutoCrawler_DefaultReply(command, reply);
    TBrowser_ReplyToCommand(browser, command, reply);
    return 0;
}

// For callers that have no reply at hand. The reply is initialised for the command first, because
// TWWWAutoCrawler_DefaultReply leaves most codes untouched.
int32_t AnswerByDefault(TBrowser* browser, TBrowserCommand* command)
{
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    return AnswerByDefault(browser, command, &reply);
}

// The handler must leave the command answered; what it left is answered here.
void TidyAfterHandler(TBrowserCommand* command)
{
    // Kept in a variable so that the release below still happens when the assertion lets execution
    // go on.
    const tova_bool tidied = TBrowserCommand_IsTidied(command);
    TOVA_ASSERT_MSG(tidied, "TBrowserCommand_IsTidied(command)");
    if (!tidied)
        TBrowserCommand_Release(command);
}

// Does one piece of work and returns the wait before the next. With commands queued, exactly one
// is handled and no loading is driven; with none, contents and window both advance and the shorter
// wait wins, so waits of 50 and 10 give 10 and the more urgent side is not held up.
int32_t DefaultStep(TWWWAutoCrawler* crawler)
{
    TBrowser* browser = crawler->fBrowser;
    if (TBrowser_CommandNum(browser) == 0) {
        int32_t active = 0;
        const int32_t contents = TBrowser_ContentProgress(browser, &active);
        const int32_t window = TBrowser_WindowProgress(browser, crawler->fWindow);
        return contents < window ? contents : window;
    }
    TBrowserCommand* command = TBrowser_CommandFetch(browser, 0);
    if (!command)
        return 0;
    const int32_t handled = TBrowserCommandHandler_Handle(crawler->fHandler, command);
    TidyAfterHandler(command);
    // A handler result of -3 becomes the idle wait, so the caller does not spin on it. Any other
    // result gives 0 and the next step follows at once.
    return handled == -3 ? TBROWSER_WAIT_IDLE : 0;
}

// Compares handle ids, not text, in one pass from the head, so each link found costs a walk over
// the links already held.
tova_bool InList(TOpaqueList* list, TFixedString url)
{
    for (tova_pix pix = list->fHead; pix; pix = TList_Next(list, pix))
        if (TBag_GetOpaque(&list->fBag, pix) == url.fId)
            return 1;
    return 0;
}

// The URL without its fragment; nil when it cannot be copied.
TFixedString WithoutFragment(TFixedString url)
{
    // For "a/b#c" the scan stops at cut 3 and "a/b" becomes a new string. Without a '#' cut
    // reaches length and the whole string is taken. Either way the caller owns the result and must
    // delete it.
    const int32_t length = TFixedString_Length(url);
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    int32_t cut = 0;
    while (cut < length && block->fText[cut] != '#')
        ++cut;
    // Made before the unlock, since fText points into the locked block.
    TFixedString result = cut == length ? FixedString_NewFS(url) : FixedString_NewSS(block->fText, cut);
    tova_std_handle_unlock(url);
    return result;
}

// Listener callback for CollectLinks. The stripped URL's reference passes to fLinks when it is
// added; for a repeat, or when the list cannot grow, it is deleted here, so no path leaves it
// without an owner.
void CollectLink(const TDepotLinkView* listener, void* user)
{
    auto* crawler = static_cast<TWWWAutoCrawler*>(user);
    if (listener->fType != TDEPOT_LISTENER_LINK || !listener->fURL)
        return;
    TFixedString url = WithoutFragment(listener->fURL);
    if (!url)
        return;
    // Fixed strings of equal text are one handle: identity finds the repeat.
    if (InList(&crawler->fLinks, url) ||
        !TOpaqueList_AddAfter(&crawler->fLinks, TList_LastItem(&crawler->fLinks), url.fId))
        TFixedString_Delete(url);
}

// Links of sub-frames go into the same list as those of the root pane. The list is not emptied
// first: a later page, or another call after success, adds to the links already held.
void CollectLinks(TWWWAutoCrawler* crawler)
{
    TBrowserPane* root = crawler->fWindow->fRootPane;
    int32_t left = 0;
    for (TBrowserPane* pane = root; pane; pane = TBrowserPane_WalkNext(root, pane, &left))
        if (pane->fDocument)
            TPageDepot_VisitListeners(&pane->fPageDepot, CollectLink, crawler);
}

}  // namespace

// Watches two state commands on the way to the default answer. fShown needs state 1 of the root
// pane itself, so a sub-frame's document does not count; fDone needs state 2 of the crawler's own
// window. handler->fParameter must be the crawler.
int32_t TWWWAutoCrawler_HandleCommand(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                      TBrowserReply* reply)
{
    auto* crawler = static_cast<TWWWAutoCrawler*>(handler->fParameter);
    if (command->fCode == TOVA_BROWSER_CMD_PANE_DOC_STATE && command->fPaneState.fState == 1 &&
        crawler->fWindow && command->fPaneState.fTarget.fPane == crawler->fWindow->fRootPane)
        crawler->fShown = 1;
    else if (command->fCode == TOVA_BROWSER_CMD_WINDOW_DOC_STATE && command->fWindow.fState == 2 &&
             command->fWindow.fWindow == crawler->fWindow)
        crawler->fDone = 1;
    return AnswerByDefault(handler->fBrowser, command, reply);
}

// ---- The crawler -------------------------------------------------------------------------

tova_bool TWWWAutoCrawler_Initialize(TWWWAutoCrawler* crawler, TBrowser* browser, uint32_t mode)
{
    *crawler = TWWWAutoCrawler{};
    crawler->fBrowser = browser;
    crawler->fCollectLinks = 1;
    static const int32_t kOne = 1;
    crawler->fWindow = TBrowser_WindowNewWithInherit(browser, const_cast<int32_t*>(&kOne), 1, 1, nullptr);
    if (!crawler->fWindow)
        return 0;
    // When the list cannot be made the window is deleted and fWindow cleared;
    // TWWWAutoCrawler_Finalize takes a null fWindow as nothing to undo.
    if (!TOpaqueList_Init(&crawler->fLinks)) {
        TBrowser_WindowDelete(browser, crawler->fWindow);
        crawler->fWindow = nullptr;
        return 0;
    }
    TBrowserCommandHandler_Initialize(&crawler->fOwnHandler, browser, TWWWAutoCrawler_HandleCommand, crawler);
    crawler->fHandler = &crawler->fOwnHandler;
    // Saved even when no override follows, so TWWWAutoCrawler_Finalize can restore without a test.
    // The mode belongs to the browser, not to this window: two crawlers on one browser must be
    // finalised in reverse order to get the first mode back.
    crawler->fSavedMode = browser->fMode;
    if (mode != 0 && mode != 0x400 && mode != 0x1c00)
        browser->fMode = mode;
    return 1;
}

void TWWWAutoCrawler_Finalize(TWWWAutoCrawler* crawler)
{
    if (!crawler->fWindow)
        return;
    if (crawler->fWindow->fRootPane)
        TBrowserPane_Stop(crawler->fWindow->fRootPane, 0xe0000);
    TBrowser_WindowDelete(crawler->fBrowser, crawler->fWindow);
    crawler->fWindow = nullptr;
    TOpaqueList* links = &crawler->fLinks;
    // Each entry holds the reference CollectLink handed over. The ids are read from the list's
    // memory, so they are released before that memory goes.
    for (tova_pix pix = links->fHead; pix; pix = TList_Next(links, pix))
        TFixedString_Delete(TFixedString{TBag_GetOpaque(&links->fBag, pix)});
    TMemNode_Done(&links->fBag.fNode);
    crawler->fBrowser->fMode = crawler->fSavedMode;
}

// A handler set here takes the place of the one that sets fShown and fDone. Unless something else
// sets them, TWWWAutoCrawler_Progress goes on returning TOVA_E_WOULDBLOCK.
TBrowserCommandHandler* TWWWAutoCrawler_SetCommandHandler(TWWWAutoCrawler* crawler, TBrowserCommandHandler* handler)
{
    crawler->fHandler = handler ? handler : &crawler->fOwnHandler;
    return crawler->fHandler;
}

int32_t TWWWAutoCrawler_SetLocationX(TWWWAutoCrawler* crawler, int32_t method, const char* url, int32_t length,
                                     TFixedString referrer, int32_t charset, TString post, uint32_t flags)
{
    // Cleared before anything can fail, so the flags of an earlier page cannot end the wait for
    // this one.
    crawler->fShown = crawler->fDone = 0;
    TBrowser* browser = crawler->fBrowser;
    TBrowserPane* root = crawler->fWindow ? crawler->fWindow->fRootPane : nullptr;
    if (!root)
        return TOVA_E_GENERIC;
    TContentRequest request;
    const int32_t made = TBrowser_MakeLocationRequest(browser, url, length, charset, flags, &request);
    if (made != TOVA_E_OK)
        return made;
    request.fMethod = method;
    // From here on every outcome passes through TContentRequest_Clear, which is why the checks set
    // a result instead of returning.
    int32_t result = TOVA_E_OK;
    if (method == kHTTPMethod_Post && !TContentRequest_AttachPost(&request, post))
        result = TOVA_E_NOMEM;
    else if (TContentRequest_SchemeId(&request) == -1)
        result = TOVA_E_GENERIC;
    else if (!TBrowserPane_LoadRequest(root, &request, referrer))
        result = TOVA_E_NOMEM;
    TContentRequest_Clear(&request);
    return result;
}

// Takes one step, then judges the flags, so a command that sets fDone during this very step
// already counts. A custom fProgress replaces the default step whole and must return a wait of 0
// or more, which is left in fWait for the caller.
int32_t TWWWAutoCrawler_Progress(TWWWAutoCrawler* crawler)
{
    const int32_t wait = crawler->fProgress ? crawler->fProgress(crawler) : DefaultStep(crawler);
    TOVA_ASSERT_MSG(wait >= 0, "crawler->fWait >= 0");
    crawler->fWait = wait;
    if (!crawler->fDone)
        return TOVA_E_WOULDBLOCK;
    if (!crawler->fShown)
        return TOVA_E_GENERIC;
    if (crawler->fCollectLinks)
        CollectLinks(crawler);
    return TOVA_E_OK;
}

TBrowserWindow* TWWWAutoCrawler_BrowserWindow(const TWWWAutoCrawler* crawler) { return crawler->fWindow; }

// ---- Downloads ------------------------------------------------------------------------------

int32_t TBrowser_DownloadProgress(TBrowser* browser, TContent* content, int32_t* out_wait)
{
    // Queued commands go first, one a call, and the content does not move until the queue is
    // empty.
    if (TBrowser_CommandNum(browser) > 0) {
        if (TBrowserCommand* command = TBrowser_CommandFetch(browser, 0)) {
            AnswerByDefault(browser, command);
            TidyAfterHandler(command);
        }
        *out_wait = 0;
        return TOVA_E_WOULDBLOCK;
    }
    if (TContent_CheckDone(content)) {
        *out_wait = TBROWSER_WAIT_IDLE;
        return TOVA_E_OK;
    }
    int32_t wait = 0;
    // The step only reports the load finished (bit 1); the hub marks it done at its next turn.
    const int32_t bits = TContent_Progress(content, &wait);
    *out_wait = wait;
    if ((bits & TOVA_CHANNEL_FINISHED) || TContent_CheckDone(content))
        return TOVA_E_OK;
    // A wait of 20 gives TOVA_E_IOSLEEP and the caller sleeps 20 ms; a wait of 0 gives
    // TOVA_E_WOULDBLOCK and it calls again at once.
    return wait >= 1 ? TOVA_E_IOSLEEP : TOVA_E_WOULDBLOCK;
}

}  // namespace tova2
