// Browser core: the command makers.
#include "tova/libwww/browser/tova_browser_cmdmake.h"

#include <cstdio>
#include <cstring>

#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_progress.h"

namespace {

// Handed to TovaMemoryFromScope around the allocations made directly here: URL copies, the target
// name of a new window, the URL of a failed virus check and the data block of a data command.
constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The makers below start from this record, so a field that a maker does not set keeps the default
// given by TBrowserCommand_Initialize.
TBrowserCommand Begin(int32_t code)
{
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = code;
    return command;
}

// Shared by the two user command makers, which differ in the flag they pass: kBrowserCommand_User
// for a pointer that stays the caller's, kBrowserCommand_UserReply for a block copied for the
// command. The data pointer is stored as it stands.
TBrowserCommand UserCommand(int32_t code, int32_t value, uint32_t flags, TBrowserCommandCancelProc cancel,
                            TBrowserUserReplyProc reply, TBrowserUserTidyProc tidy, TBrowserUserMatchProc match,
                            void* data)
{
    TBrowserCommand command = Begin(code);
    command.fValue = value;
    command.fFlags = flags;
    command.fCancelProc = cancel;
    command.u.fUser.fData = data;
    command.u.fUser.fReply = reply;
    command.u.fUser.fTidy = tidy;
    command.u.fUser.fMatch = match;
    return command;
}

// Cancel procedure of a load command. It takes back the count that TBrowser_PostLoadRequest adds
// once the command is queued. Tidying alone does not run it, so a load that never reached the
// queue is never counted down.
void CountLoadDown(TBrowserCommand* command)
{
    TBrowserPane* pane = command->fPane;
    if (!pane)
        return;
    TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    // A history move whose load went away waits for nothing: the next move may start.
    const tova_pix entry = command->u.fLoad.fHistoryEntry;
    // Only the move this load belongs to is released. If entry 7 is pending and a load for entry 5
    // is cancelled, 7 stays pending. A load without an entry changes nothing here.
    if (pane->fWindow && entry && pane->fWindow->fHistory.fPendingEntry == entry)
        pane->fWindow->fHistory.fPendingEntry = tova_pix_nil;
}

// Cancel procedure of an inclusion command. It must pass the same kCountProgress_Inclusion flag as
// the count up in TBrowser_PostInclusionRequest, or the two would not balance.
void CountInclusionDown(TBrowserCommand* command)
{
    if (TBrowserPane* pane = command->fPane)
        TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, kCountProgress_Inclusion);
}

// Moves the request into the command with a copy of its URL and the
// origin; false (the request released, the command tidied) when the URL
// cannot be copied.
bool CarryRequest(TBrowserCommand* command, TContentRequest* request, const TRequestOrigin* origin,
                  TContentRequest* into, tova_bool* carried)
{
    // The URL and its shown text are taken while the request still holds them, so both copies must
    // come before TContentRequest_Move. A request without a URL is no failure:
    // TBrowserCommand_CopyURL then succeeds with an empty handle.
    if (!TBrowserCommand_CopyURL(TContentRequest_URL(request), &command->fURL)) {
        // At this point the request is still outside the command, so each is released separately.
        // Callers just return 0 afterwards and must not tidy either one again.
        TContentRequest_Tidy(request);
        TBrowserCommand_Tidy(command);
        return false;
    }
    TBrowserCommand_CopyURLText(TContentRequest_URL(request), command->fMessage);
    TRequestOrigin_Copy(&command->fOrigin, origin);
    // From here the command owns the request, and the carried mark set next records that. A later
    // failure needs only the command to be tidied.
    TContentRequest_Move(into, request);
    *carried = tova_true;
    return true;
}

// Charset for checking a URL when no requesting pane is known or that pane reports a negative
// charset.
constexpr int32_t kCharset_URLCheck = 4;

// The memory-cache entry of what the request asks for, kept while the
// command waits; the tidy gives it back through the pane's window.
const void* PinCacheEntry(TBrowser* browser, const TBrowserCommand& command, const TContentRequest* request)
{
    // The entry is given back through the window, so without one nothing is pinned.
    if (!command.fWindow)
        return nullptr;
    // The look-up reads the URL, method, post data and id from the request, so callers must pin
    // before CarryRequest moves the request away.
    return TBrowser_AcquireCacheEntry(browser, TContentRequest_URL(request), request->fMethod, request->fPostData,
                                      request->fRequestID);
}

}  // namespace

// False means only that the copy could not be allocated. A missing URL gives true and an empty
// handle, which lets callers tell "no URL" from "no memory".
bool TBrowserCommand_CopyURL(TFixedString url, TFixedString* out)
{
    *out = tova_handle_nil;
    if (!url)
        return true;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    *out = FixedString_NewFS(url);
    return *out != tova_handle_nil;
}

// Ends the caller's ownership either way: on 1 the queue has the command and the local record must
// be left alone, on 0 it has been tidied here. The cancel procedure does not run on failure, so
// anything it would undo, such as a progress count, may be done only after a result of 1.
int32_t TBrowserCommand_Post(TBrowser* browser, TBrowserCommand* command)
{
    if (browser && TBrowser_PostCommand(browser, command))
        return 1;
    TBrowserCommand_Tidy(command);
    return 0;
}

// Fills a fixed buffer with text for the host, always ending it with a zero; no text or a length
// of 0 or less gives an empty string. The charset matters only when the text is too long and must
// be cut.
void TBrowserCommand_CopyShownText(const char* text, int32_t length, int32_t charset,
                                   char (&to)[kBrowserCommand_TextCapacity])
{
    to[0] = 0;
    if (!text || length <= 0)
        return;
    // One byte is kept back for the closing zero.
    constexpr int32_t kRoom = kBrowserCommand_TextCapacity - 1;
    int32_t fit = length;
    if (length > kRoom) {
        // A cut inside a character would show the host a broken last one.
        TCharSetScan scan;
        TCharSetScan_Initialize(&scan, text, length, charset);
        TCharSetIterator it;
        TCharSetIterator_Initialize(&scan, &it);
        fit = 0;
        // Steps one character at a time and remembers the last boundary that still fits. With room
        // for 10 bytes and characters of three bytes each, the boundaries are 3, 6, 9 and 12, so
        // fit ends as 9 and the fourth character is left out whole.
        while (it.fByteOffset < length) {
            (void)TCharSetIterator_Advance(&it, 1, nullptr, tova_true, tova_false);
            // The first test also ends the loop when the iterator does not move forward, which
            // would otherwise repeat for ever.
            if (it.fByteOffset <= fit || it.fByteOffset > kRoom)
                break;
            fit = it.fByteOffset;
        }
    }
    std::memcpy(to, text, size_t(fit));
    to[fit] = 0;
}

// The pointer into the string is valid only under the lock, so the text is copied out before the
// unlock. A missing URL, or a lock that gives no block, leaves the text empty.
void TBrowserCommand_CopyURLText(TFixedString url, char (&text)[kBrowserCommand_TextCapacity])
{
    text[0] = 0;
    if (!url)
        return;
    if (const auto* block = static_cast<const char*>(tova_std_handle_lock(url)))
        TBrowserCommand_CopyShownText(block + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(url), TOVA_CHARSET_UTF_8,
                                      text);
    tova_std_handle_unlock(url);
}

namespace {

// Runs one check by a new checker of the kind, the log made where the verdict
// is positive and the caller wants it. False where no factory is set, nothing
// being checked then; *code is the first failure, or OK.
template <typename Check>
bool RunVirusCheck(TBrowser* browser, int32_t kind, TVirusCheckLog** outLog, int32_t* code, Check check)
{
    // Cleared before anything can return, so the caller may read the log pointer on every path,
    // also when no factory is set.
    if (outLog)
        *outLog = nullptr;
    const auto* factory = static_cast<const TVirusCheckerFactory*>(TBrowser_VirusCheckerFactory(browser));
    if (!factory)
        return false;
    TVirusChecker* checker = nullptr;
    *code = TVirusCheckerFactory_NewChecker(factory, kind, &checker);
    if (*code == TOVA_E_OK) {
        // A negative verdict becomes the failure code. A positive one leaves the code OK unless
        // making the log fails, and then the caller sees a failure instead of the finding.
        const int32_t verdict = check(checker);
        if (verdict < 0)
            *code = verdict;
        else if (verdict > 0 && outLog)
            *code = TVirusChecker_MakeLog(checker, outLog);
        // The log is made from the checker, so the checker goes only after that. When no checker
        // could be made, this block is skipped and there is nothing to delete.
        TVirusChecker_Delete(checker);
    }
    return true;
}

}  // namespace

// Gives the level found, 0 when nothing was found or no factory is set, and an error code when the
// check itself failed. A failure is also posted to the host as a notice.
int32_t TBrowser_VirusCheckURL(TBrowser* browser, const char* url, int32_t length, int32_t charset,
                               TVirusCheckLog** outLog)
{
    int32_t code = TOVA_E_OK;
    int32_t level = 0;
    if (!RunVirusCheck(browser, TOVA_VIRUSCHECKER_URL, outLog, &code, [&](TVirusChecker* checker) {
            // RunVirusCheck hands back only a code, so the level leaves the lambda through the
            // captured variable.
            return level = TVirusChecker_CheckURL(checker, url, length, charset);
        }))
        return 0;
    if (code == TOVA_E_OK)
        return level;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    // The notice takes a string handle while the caller gave plain text, so a temporary string is
    // made for it and deleted right after the post.
    const TFixedString copy = FixedString_NewSS(url, length);
    (void)TBrowser_PostVirusCheckError(browser, 1, nullptr, nullptr, copy.fId, code);
    if (copy)
        (void)TFixedString_Delete(copy);
    // A failure code that is not negative is replaced, since the caller would otherwise read it as
    // a level.
    return code < 0 ? code : TOVA_E_GENERIC;
}

// Unlike the URL check, this keeps verdict and level apart: the verdict is returned and the level
// goes to outLevel. The level is written only after a check without failure and is 0 otherwise.
// The size is told to the checker as the content's length, while length counts the bytes handed
// over in this call.
int32_t TBrowser_VirusCheckData(TBrowser* browser, const void* data, int32_t length, int32_t mimeType, int32_t size,
                                TVirusCheckLog** outLog, int32_t* outLevel)
{
    if (outLevel)
        *outLevel = 0;
    int32_t code = TOVA_E_OK;
    int32_t verdict = 0;
    int32_t level = 0;
    if (!RunVirusCheck(browser, TOVA_VIRUSCHECKER_DATA, outLog, &code, [&](TVirusChecker* checker) {
            // Type and length are set first, so that the checker has them when it looks at the
            // data.
            TVirusChecker_SetType(checker, mimeType);
            TVirusChecker_SetLength(checker, size);
            return verdict = TVirusChecker_Check(checker, data, length, tova_true, &level);
        }))
        return 0;
    if (code == TOVA_E_OK) {
        if (outLevel)
            *outLevel = level;
        return verdict;
    }
    (void)TBrowser_PostVirusCheckError(browser, 1, nullptr, nullptr, 0, code);
    return code < 0 ? code : TOVA_E_GENERIC;
}

// The result says whether the command may be posted, not whether something was found: false means
// only that the check failed. A level of 3 gives true with the command's virus word set to 1, for
// the host to act on; a level of -5 gives false, and the callers here then tidy the command. Other
// command types pass untouched.
tova_bool TBrowserCommand_CheckURLVirus(TBrowser* browser, TBrowserCommand* command)
{
    TFixedString url = tova_handle_nil;
    int32_t charset = kCharset_URLCheck;
    int32_t* virus = nullptr;
    TVirusCheckLog** log = nullptr;
    if (command->fType == TOVA_BROWSER_CMD_LOAD) {
        // Reads the request inside the command, so for a load this must run after CarryRequest.
        url = TContentRequest_URL(&command->u.fLoad.fRequest);
        // The URL is read as the page that asked for it was written.
        if (command->fRequester) {
            const int32_t requested = TBrowserPane_Charset(command->fRequester, 0);
            if (requested >= 0)
                charset = requested;
        }
        virus = &command->u.fLoad.fVirus;
        log = &command->u.fLoad.fVirusLog;
    } else if (command->fType == TOVA_BROWSER_CMD_REDIRECTDIALOG) {
        // The address being redirected to is checked, not the current one, so fURL2 must be filled
        // before the call.
        url = command->fURL2;
        virus = &command->u.fRedirect.fVirus;
        log = &command->u.fRedirect.fVirusLog;
    } else {
        return tova_true;
    }
    *virus = 0;
    *log = nullptr;
    if (!url)
        return tova_true;
    TURLStringText text(url);
    const int32_t level = TBrowser_VirusCheckURL(browser, text.Text(), text.Length(), charset, log);
    if (level < 0)
        return tova_false;
    *virus = level > 0 ? 1 : 0;
    return tova_true;
}

// Reads the word that TBrowserCommand_CheckURLVirus wrote. The type is tested first because the
// payload is a union, and for another type the same bytes mean something else.
int32_t TBrowserCommand_IsVirusDetected(const TBrowserCommand* command)
{
    if (!command)
        return 0;
    if (command->fType == TOVA_BROWSER_CMD_LOAD)
        return command->u.fLoad.fVirus;
    if (command->fType == TOVA_BROWSER_CMD_REDIRECTDIALOG)
        return command->u.fRedirect.fVirus;
    return 0;
}

// Moves the log out to the caller, who owns it from then on. The command's word is cleared, so its
// tidy no longer finds the log and a second call returns none.
TVirusCheckLog* TBrowserCommand_TakeVirusCheckLog(TBrowserCommand* command)
{
    TVirusCheckLog** word = nullptr;
    if (command && command->fType == TOVA_BROWSER_CMD_LOAD)
        word = &command->u.fLoad.fVirusLog;
    else if (command && command->fType == TOVA_BROWSER_CMD_REDIRECTDIALOG)
        word = &command->u.fRedirect.fVirusLog;
    else if (command && command->fType == TOVA_BROWSER_CMD_VIRUSCHECK)
        word = reinterpret_cast<TVirusCheckLog**>(&command->fNoticeObject);
    if (!word)
        return nullptr;
    TVirusCheckLog* log = *word;
    *word = nullptr;
    return log;
}

// With a missing browser, pane or request it returns 0 and the request stays the caller's. After
// that check the request is used up whatever the result: moved into the command, or released on
// failure.
int32_t TBrowser_PostLoadRequest(TBrowser* browser, TBrowserPane* pane, TBrowserPane* requester,
                                 TContentRequest* request, void* item, tova_pix historyEntry,
                                 const TRequestOrigin* origin)
{
    if (!browser || !pane || !request)
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_LOAD);
    command.fValue = int32_t(request->fFlag & 0x1u);
    command.fCancelProc = CountLoadDown;
    command.fPane = pane;
    command.fWindow = pane->fWindow;
    command.fRequester = requester;
    command.fByFlags = TContentRequest_By(request);
    command.u.fLoad.fHistoryEntry = historyEntry;
    command.u.fLoad.fItem = item;
    // A one-time mark: the next load posted takes it and it is cleared at once, even if this post
    // fails later, so it cannot stick to an unrelated load.
    command.u.fLoad.fHistoryStep = browser->fLoadIsHistoryStep;
    browser->fLoadIsHistoryStep = tova_false;
    command.u.fLoad.fCacheEntry = PinCacheEntry(browser, command, request);
    // The host is asked either way; its yes then moves within the shown document or fetches a new one.
    request->fFlag = TBrowserPane_IsSameDocument(pane, request) ? request->fFlag | 0x2u : request->fFlag & ~0x2u;
    if (!CarryRequest(&command, request, origin, &command.u.fLoad.fRequest, &command.u.fLoad.fCarried))
        return 0;
    if (!TBrowserCommand_CheckURLVirus(browser, &command)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    if (!TBrowserCommand_Post(browser, &command))
        return 0;
    // Counted only once the command is queued, because from then on CountLoadDown can take the
    // count back. Counting earlier would leave the window loading for ever after a failed post.
    TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, nullptr, 0);
    return 1;
}

// Follows the same ownership rules as TBrowser_PostLoadRequest, but without a virus check or
// history entry. The kind is stored both as the command's value and as its content type.
int32_t TBrowser_PostInclusionRequest(TBrowser* browser, TBrowserPane* pane, TContentRequest* request,
                                      uintptr_t inclusion, int32_t kind, int32_t extra, const TRequestOrigin* origin)
{
    if (!browser || !pane || !request)
        return 0;
    // The request's class prepares its inclusions before they are asked about.
    if (request->fClass && request->fClass->fInclusionProc)
        request->fClass->fInclusionProc(request->fClass, request);
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_INCLUSION);
    command.fValue = kind;
    command.fCancelProc = CountInclusionDown;
    command.fPane = pane;
    command.fWindow = pane->fWindow;
    command.fContentType = kind;
    command.fByFlags = TContentRequest_By(request);
    command.u.fInclusion.fInclusion = inclusion;
    command.u.fInclusion.fExtra = extra;
    command.u.fInclusion.fCacheEntry = PinCacheEntry(browser, command, request);
    if (!CarryRequest(&command, request, origin, &command.u.fInclusion.fRequest, &command.u.fInclusion.fCarried))
        return 0;
    if (!TBrowserCommand_Post(browser, &command))
        return 0;
    // The counterpart of CountInclusionDown, again only after the post succeeded.
    TBrowserWindow_CountDocumentProgress(pane->fWindow, 1, pane, nullptr, kCountProgress_Inclusion);
    return 1;
}

// Needs a URL and returns 0 without posting when there is none. The pane may be missing, and the
// command then has no window either.
int32_t TBrowser_PostSecureState(TBrowser* browser, TBrowserPane* pane, int32_t state, TFixedString url)
{
    if (!browser || !url)
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_SECURESTATE);
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    command.fState = state;
    if (!TBrowserCommand_CopyURL(url, &command.fURL)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    TBrowserCommand_CopyURLText(url, command.fMessage);
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostRedirectDialog(TBrowser* browser, void* channel, int32_t status, intptr_t channelValue,
                                    int32_t method, TFixedString currentURL, TFixedString newURL)
{
    if (!browser || !currentURL || !newURL)
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_REDIRECTDIALOG);
    command.fCancelProc = TBrowserCommand_RefuseChannelDialog;
    command.u.fRedirect.fChannel = channel;
    command.u.fRedirect.fStatus = status;
    command.u.fRedirect.fChannelValue = channelValue;
    command.u.fRedirect.fMethod = method;
    // If only the second copy fails, the first already belongs to the command and goes with its
    // tidy.
    if (!TBrowserCommand_CopyURL(currentURL, &command.fURL) || !TBrowserCommand_CopyURL(newURL, &command.fURL2)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    TBrowserCommand_CopyURLText(newURL, command.fMessage);
    // A new address that could not be checked is never offered to the host: the command is tidied
    // and the result is 0.
    if (!TBrowserCommand_CheckURLVirus(browser, &command)) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostScriptDialog(TBrowser* browser, TBrowserPane* pane)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_SCRIPTDIALOG);
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_RequestScriptEngine(TBrowser* browser, TBrowserPane* pane)
{
    // TBrowser_PostScriptDialog accepts a missing pane, this entry does not.
    return pane ? TBrowser_PostScriptDialog(browser, pane) : 0;
}

// The request is optional. When one is given it is used up as in TBrowser_PostLoadRequest, and no
// count is raised for it here. The cancel procedure comes from the caller.
int32_t TBrowser_PostOpenWindow(TBrowser* browser, TBrowserPane* pane, const char* target, TFixedString referrer,
                                int32_t kind, TContentRequest* request, void* item, TDOMBind* scriptWindow,
                                const TRequestOrigin* origin, TBrowserCommandCancelProc cancel, const char* features)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_OPENWINDOW);
    // The features a script asked the new window for, as its text (cut to the message's size).
    if (features)
        std::snprintf(command.fDefault, sizeof command.fDefault, "%s", features);
    command.fValue = request && (request->fFlag & 0x1u) ? 1 : 0;
    command.fCancelProc = cancel;
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    command.u.fOpenWindow.fKind = kind;
    command.u.fOpenWindow.fItem = item;
    command.u.fOpenWindow.fScriptWindow = scriptWindow;
    // "_blank" names no window: the host always opens a new one for it.
    if (target && std::strcmp(target, "_blank") != 0) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        command.u.fOpenWindow.fTarget = FixedString_NewCS(target);
    }
    (void)TBrowserCommand_CopyURL(referrer, &command.fURL2);
    if (request) {
        command.fByFlags = TContentRequest_By(request);
        command.u.fOpenWindow.fCacheEntry = PinCacheEntry(browser, command, request);
        if (!CarryRequest(&command, request, origin, &command.u.fOpenWindow.fRequest,
                          &command.u.fOpenWindow.fCarried))
            return 0;
    } else {
        // CarryRequest copies the origin along with the request, so without a request it has to be
        // copied here.
        TRequestOrigin_Copy(&command.fOrigin, origin);
    }
    return TBrowserCommand_Post(browser, &command);
}

// Only a window's root pane has a handle. A pane inside a page, or no pane at all, gives 0, which
// TBrowser_PaneFromReplyHandle never resolves.
int32_t TBrowserPane_ReplyHandle(const TBrowserPane* pane)
{
    const TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    return window && pane == &window->fRootPane ? window->fPaneHandle : 0;
}

TBrowserPane* TBrowser_PaneFromReplyHandle(TBrowser* browser, int32_t handle)
{
    // Only a pane this browser made, and still has, can be named.
    for (TBrowserWindow* w = browser->fWindows; w && handle != 0; w = w->fBrowserNext)
        if (w->fPaneHandle == handle)
            return &w->fRootPane;
    return nullptr;
}

// The host names the pane by its handle in the reply. The carried request starts there only if the
// handle resolves and fWord2 is set. The result is 0 only when memory ran out; any other failure
// to start still returns 1.
int32_t TBrowser_AnswerOpenWindow(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    TBrowserPane* pane = TBrowser_PaneFromReplyHandle(browser, reply->fAnswer);
    int32_t result = 1;
    if (pane && reply->fWord2 != nullptr && command->u.fOpenWindow.fCarried) {
        tova_bool taken = tova_false;
        TContentRequest* request = &command->u.fOpenWindow.fRequest;
        const int32_t started = TBrowserPane_StartRequest(pane, request, &command->fOrigin, tova_pix_nil, &taken);
        if (started == TOVA_E_NOMEM)
            result = 0;
        // The window's first page is its first step, once it arrives.
        if (started == TOVA_E_OK && taken && pane->fNextContent)
            pane->fHistoryStepContent = pane->fNextContent;
    }
    // Runs whether or not a pane was found or a page started, because the script waits for this
    // answer. The pane, perhaps none, is put in place before the script is resumed, so that the
    // script finds it when it runs on.
    if (command->u.fOpenWindow.fKind == 8) {
        TDOMBind_SwapWindowParam(command->u.fOpenWindow.fScriptWindow, TOVA_BROWSER_CMD_OPENWINDOW, pane);
        TDOMBind_ResumeAfterDialog(command->u.fOpenWindow.fScriptWindow);
    }
    return result;
}

// The window is the one to be closed, and the requester is the pane that asks for it, which may
// belong elsewhere.
int32_t TBrowser_PostCloseWindow(TBrowser* browser, TBrowserPane* asking, TBrowserWindow* window, int32_t value,
                                 const TRequestOrigin* origin)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_CLOSEWINDOW);
    TRequestOrigin_Copy(&command.fOrigin, origin);
    command.fWindow = window;
    command.fRequester = asking;
    command.u.fCloseWindow.fValue = value;
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostCloseNow(TBrowser* browser, TBrowserWindow* window)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_CLOSENOW);
    command.fWindow = window;
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostContentChanged(TBrowser* browser, TBrowserPane* pane, int32_t replaced)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_CONTENTCHANGED);
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    command.fState = replaced;
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostDocProgress(TBrowser* browser, TBrowserWindow* window, int32_t state)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_DOCPROGRESS);
    command.fWindow = window;
    command.fState = state;
    // State 2 is the end of the window's loads. Other states may be lost when memory is short, so
    // they take the ordinary path with no second try.
    if (state != 2)
        return TBrowserCommand_Post(browser, &command);
    // A failure whose own notice found no memory (a page cut as it filled the
    // tank) goes with the end, so that the load is not told as a success.
    if (window && (window->fWindowFlags & kBrowserWindow_LoadErrorUntold)) {
        // TBrowser_PostLoadError sets this flag when its own command could not be posted. It is
        // cleared here so that one lost failure marks one end only.
        window->fWindowFlags &= ~kBrowserWindow_LoadErrorUntold;
        command.fErrorCode = TOVA_E_GENERIC;
    }
    // The end of a window's loads is what stops the host showing one: a page
    // that filled the tank would load for ever without it. Then it takes the
    // second reserve item, which allocates nothing; the memory notice that
    // item is kept for asks the host for nothing. It goes behind what the
    // window posted before, its load errors among them, which would
    // otherwise reach the host after a log that says the page loaded.
    if (browser && (TBrowser_PostCommand(browser, &command) ||
                    TBrowser_PostCommandX(browser, &command, kBrowserPost_Reserve1)))
        return 1;
    // Reached when both the ordinary post and the reserve were refused. TBrowserCommand_Post could
    // not be used above, since it tidies the command after the first refusal and would leave
    // nothing for the second try.
    TBrowserCommand_Tidy(&command);
    return 0;
}

int32_t TBrowser_PostPaneNotice(TBrowser* browser, TBrowserPane* pane, int32_t notice)
{
    // Returns 1 although nothing is posted: a notice nobody wants is not a failure to the caller.
    if (!browser || browser->fPaneNotices == 0)
        return 1;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_PANENOTICE);
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    command.fState = notice;
    TRequestOrigin_Copy(&command.fOrigin, pane ? &pane->fOrigin : nullptr);
    return TBrowserCommand_Post(browser, &command);
}

int32_t TBrowser_PostProgressInfo(TBrowser* browser, TBrowserWindow* window)
{
    // As with pane notices, a host that did not ask for these figures gets none and the caller
    // still sees success.
    if (!browser || !(browser->fBrowserFlag & TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO))
        return 1;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_PROGRESSINFO);
    command.fWindow = window;
    if (window)
        command.u.fProgressInfo.fFigures = window->fProgress;
    return TBrowserCommand_Post(browser, &command);
}

// Codes from -12 to -1 reach the host as -1, so -7 becomes -1 while -13 stays as it is. When the
// notice cannot be posted, the window is marked and TBrowser_PostDocProgress reports the failure
// with the end of the loads.
int32_t TBrowser_PostLoadError(TBrowser* browser, TBrowserPane* pane, int32_t code, int32_t status, TFixedString url,
                               uint32_t byFlags, int32_t value, tova_bool reportHistory)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_LOADERROR);
    // The host tells the network's own failures apart only as one kind.
    command.fErrorCode = code >= -12 && code <= -1 ? -1 : code;
    command.u.fLoadError.fStatus = status;
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    // Keeps bits 12 to 23: 0xC123 becomes 0xC000.
    command.fByFlags = byFlags & 0xFFF000u;
    command.u.fLoadError.fValue = value;
    // Set only when bit 14 or 15 is present, the value is 0 and the caller wants history reported;
    // one of these missing gives 0.
    command.u.fLoadError.fHistoryLoad = (byFlags & 0xC000u) && value == 0 && reportHistory ? 1 : 0;
    // Kept in a local because a failed post tidies the command, which zeroes its fWindow before
    // the mark below is set.
    TBrowserWindow* window = command.fWindow;
    if (TBrowserCommand_CopyURL(url, &command.fURL)) {
        TBrowserCommand_CopyURLText(url, command.fMessage);
        if (TBrowserCommand_Post(browser, &command))
            return 1;
    } else {
        // Needed only here, since TBrowserCommand_Post has already tidied the command when the
        // post itself fails.
        TBrowserCommand_Tidy(&command);
    }
    if (window)
        window->fWindowFlags |= kBrowserWindow_LoadErrorUntold;
    return 0;
}

// Goes straight to TBrowser_PostCommand, so a refused command is not tidied: the caller's tidy
// procedure does not run and the data stays the caller's to release.
int32_t TBrowser_PostUserCommand(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandCancelProc cancel,
                                 TBrowserUserReplyProc reply, TBrowserUserTidyProc tidy,
                                 TBrowserUserMatchProc match, void* data)
{
    const TBrowserCommand command = UserCommand(code, value, kBrowserCommand_User, cancel, reply, tidy, match, data);
    return TBrowser_PostCommand(browser, &command) ? 1 : 0;
}

// Posts a private copy of the data, so the caller may reuse or free its own block as soon as this
// returns, whatever the result.
int32_t TBrowser_PostDataCommand(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandCancelProc cancel,
                                 TBrowserUserReplyProc reply, TBrowserUserTidyProc tidy,
                                 TBrowserUserMatchProc match, const void* data, int32_t size)
{
    // Bytes to copy from nowhere are a caller's fault, answered like a
    // negative size: nothing is allocated or posted.
    if (size < 0 || (size > 0 && !data))
        return 0;
    void* copy = nullptr;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        // A size of 0 still allocates one byte, so a null pointer can only mean that memory ran
        // out and the command always carries a block.
        copy = tova_std_memory_alloc(size > 0 ? size : 1);
    }
    if (!copy)
        return 0;
    if (size > 0)
        std::memcpy(copy, data, size_t(size));
    TBrowserCommand command = UserCommand(code, value, kBrowserCommand_UserReply, cancel, reply, tidy, match, copy);
    if (TBrowser_PostCommand(browser, &command))
        return 1;
    // Only the copy goes: the caller's tidy procedure is not run for a command never queued.
    command.u.fUser.fTidy = nullptr;
    TBrowserCommand_Tidy(&command);
    return 0;
}
