// Browser core: the dialogs and requests that page scripts cause.
#include "tova/libwww/browser/tova_browser_script.h"

#include <climits>
#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// A text for the command; false when one was given and could not be copied.
bool CopyText(const char* text, int32_t length, TString* out)
{
    *out = tova_vhandle_nil;
    if (!text)
        return true;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    *out = String_NewSS(text, length);
    return *out != tova_vhandle_nil;
}

// What the host layer shows of a script's text (UTF-8), cut to fit.
void ShowText(const char* text, int32_t length, char (&to)[kBrowserCommand_TextCapacity])
{
    TBrowserCommand_CopyShownText(text, length, TOVA_CHARSET_UTF_8, to);
}

TBrowserCommand Begin(int32_t code, TDOMBind* binding, const TRequestOrigin* origin, TBrowserCommandCancelProc cancel)
{
    TBrowserCommand command;
    TBrowserCommand_Initialize(&command);
    command.fType = code;
    command.fCancelProc = cancel;
    command.u.fScript.fBinding = binding;
    command.fPane = binding ? binding->fPane : nullptr;
    command.fWindow = command.fPane ? command.fPane->fWindow : nullptr;
    TRequestOrigin_Copy(&command.fOrigin, origin);
    return command;
}

struct Text {
    const char* fText;
    int32_t fLength;
};

// Copies the texts (the first required, the others when given) and posts.
int32_t PostDialog(TBrowser* browser, TBrowserCommand* command, const Text (&texts)[3])
{
    if (!browser || !command->u.fScript.fBinding || !texts[0].fText) {
        TBrowserCommand_Tidy(command);
        return 0;
    }
    for (int32_t i = 0; i < 3; ++i) {
        if (!CopyText(texts[i].fText, texts[i].fLength, &command->u.fScript.fTexts[i])) {
            TBrowserCommand_Tidy(command);
            return 0;
        }
    }
    ShowText(texts[0].fText, texts[0].fLength, command->fMessage);
    ShowText(texts[1].fText, texts[1].fLength, command->fDefault);
    if (TBrowser_PostCommand(browser, command))
        return 1;
    TBrowserCommand_Tidy(command);
    return 0;
}

void AbortRequestObject(TBrowserCommand* command)
{
    TBrowserJSObject* object = command->u.fScript.fObject;
    if (object && object->fAbortProc)
        object->fAbortProc(object);
}

}  // namespace

tova_bool TBrowserJSObject_AddGCLock(TBrowserJSContext* context, TBrowserJSObject* object)
{
    if (!context || !object)
        return tova_false;
    ++object->fGCLocks;
    ++context->fGCLocks;
    return tova_true;
}

void TBrowserJSObject_RemoveGCLock(TBrowserJSContext* context, TBrowserJSObject* object)
{
    if (!context || !object || object->fGCLocks <= 0)
        return;
    --object->fGCLocks;
    --context->fGCLocks;
}

void TDOMBind_SwapWindowParam(TDOMBind* binding, int32_t code, const void* value)
{
    if (binding && binding->fSwapProc)
        binding->fSwapProc(binding, code, value);
}

void TDOMBind_ResumeAfterDialog(TDOMBind* binding)
{
    if (!binding || !binding->fResumeProc)
        return;
    binding->fResumeProc(binding, 1, 0);
    binding->fResumeProc(binding, 2, 1);
}

int32_t TBrowser_PostAlert(TBrowser* browser, TDOMBind* binding, const char* message, int32_t length,
                           const TRequestOrigin* origin, TBrowserCommandCancelProc cancel)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_ALERT, binding, origin, cancel);
    return PostDialog(browser, &command, {{message, length}, {nullptr, 0}, {nullptr, 0}});
}

int32_t TBrowser_PostConfirm(TBrowser* browser, TDOMBind* binding, const char* message, int32_t length,
                             const char* second, int32_t secondLength, const char* third, int32_t thirdLength,
                             const TRequestOrigin* origin, TBrowserCommandCancelProc cancel)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_CONFIRM, binding, origin, cancel);
    return PostDialog(browser, &command, {{message, length}, {second, secondLength}, {third, thirdLength}});
}

int32_t TBrowser_PostPrompt(TBrowser* browser, TDOMBind* binding, const char* message, int32_t length,
                            const char* defaultText, int32_t defaultLength, const TRequestOrigin* origin,
                            TBrowserCommandCancelProc cancel)
{
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_PROMPT, binding, origin, cancel);
    // A prompt always has a default, if only an empty one.
    if (!defaultText) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    return PostDialog(browser, &command, {{message, length}, {defaultText, defaultLength}, {nullptr, 0}});
}

int32_t TBrowser_PostXMLHttpRequest(TBrowser* browser, TBrowserJSContext* context, TBrowserJSObject* object,
                                    TBrowserPane* pane, TContentRequest* request, const TRequestOrigin* origin)
{
    if (!browser || !request || !TBrowserJSObject_AddGCLock(context, object))
        return 0;
    TBrowserCommand command = Begin(TOVA_BROWSER_CMD_XMLHTTPREQUEST, nullptr, origin, AbortRequestObject);
    command.fPane = pane;
    command.fWindow = pane ? pane->fWindow : nullptr;
    command.fByFlags = TContentRequest_By(request);
    command.u.fScript.fContext = context;
    command.u.fScript.fObject = object;
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if (TContentRequest_URL(request))
            command.fURL = FixedString_NewFS(TContentRequest_URL(request));
    }
    if (TContentRequest_URL(request) && !command.fURL) {
        TBrowserCommand_Tidy(&command);
        return 0;
    }
    TBrowserCommand_CopyURLText(command.fURL, command.fMessage);
    TContentRequest_Move(&command.u.fScript.fRequest, request);
    command.u.fScript.fCarried = tova_true;
    if (TBrowser_PostCommand(browser, &command))
        return 1;
    TBrowserCommand_Tidy(&command);
    return 0;
}

int32_t TBrowser_AnswerScriptCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    (void)browser;
    TDOMBind* binding = command->u.fScript.fBinding;
    int32_t result = 1;
    switch (command->fType) {
    case TOVA_BROWSER_CMD_CONFIRM:
        TDOMBind_SwapWindowParam(binding, TOVA_BROWSER_CMD_CONFIRM, reply);
        break;
    case TOVA_BROWSER_CMD_PROMPT:
        if (reply->fAnswer != 0) {
            const char* text = static_cast<const char*>(reply->fWord2);
            TString entered = tova_vhandle_nil;
            if (!CopyText(text ? text : "", text ? int32_t(std::strlen(text)) : 0, &entered)) {
                result = 0;
            } else if (binding && binding->fSwapProc) {
                TDOMBind_SwapWindowParam(binding, TOVA_BROWSER_CMD_PROMPT, &entered);
            } else {
                tova_std_vhandle_free(entered);
            }
        }
        break;
    case TOVA_BROWSER_CMD_XMLHTTPREQUEST: {
        TBrowserJSObject* object = command->u.fScript.fObject;
        if (reply->fAnswer != 0 && object && object->fSendProc)
            object->fSendProc(object, &command->u.fScript.fRequest);
        else if (reply->fAnswer == 0)
            AbortRequestObject(command);
        return 1;
    }
    default:
        break;
    }
    // The script goes on whatever was answered.
    TDOMBind_ResumeAfterDialog(binding);
    return result;
}

void TBrowserCommand_TidyScript(TBrowserCommand* command)
{
    for (TString& text : command->u.fScript.fTexts) {
        if (text)
            tova_std_vhandle_free(text);
        text = tova_vhandle_nil;
    }
    if (command->fType == TOVA_BROWSER_CMD_XMLHTTPREQUEST) {
        TBrowserJSObject_RemoveGCLock(command->u.fScript.fContext, command->u.fScript.fObject);
        if (command->u.fScript.fCarried)
            TContentRequest_Tidy(&command->u.fScript.fRequest);
        command->u.fScript.fCarried = tova_false;
    }
}

namespace {

void RemoveChildren(TPageDepot* depot, tova_pix root)
{
    if (!root)
        return;
    while (const tova_pix child = TTree_FirstChild(&depot->fTree, root))
        TTree_Remove(&depot->fTree, child);
}

// The script's timers go with the scripts; the page's blink and marquee
// timers stay, since their records refer to them.
void RemoveScriptTimers(TPageDepot* depot)
{
    if (!depot->fTimerQueueRoot)
        return;
    tova_pix p = TTree_FirstChild(&depot->fTree, depot->fTimerQueueRoot);
    while (p) {
        const tova_pix next = TTree_Next(&depot->fTree, p);
        int32_t type = 0;
        memcpy(&type, TTree_LockItem(&depot->fTree, p), sizeof(type));
        TTree_UnlockItem(&depot->fTree, p);
        if (type != TOVA_PAGETIMER_TYPE_BLINK && type != TOVA_PAGETIMER_TYPE_MARQUEE)
            TTree_Remove(&depot->fTree, p);
        p = next;
    }
}

}  // namespace

void TPageDepot_ScriptsPageDone(TPageDepot* depot)
{
    TBrowserPane* pane = depot ? depot->fPane : nullptr;
    TPageScriptContext* context = pane ? pane->fScriptContext : nullptr;
    if (context == nullptr || context->fPageComplete)
        return;
    context->fPageComplete = tova_true;
    // The deferred scripts run now, before the page's load.
    (void)TPageDepot_RunDeferredScripts(context, pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr);
    if (TDOMBind* window = pane->fScriptWindow; window && window->fPageDoneProc)
        window->fPageDoneProc(window);
}

int32_t TPageDepot_StepQueuedScripts(TPageDepot* depot)
{
    TPageScriptContext* context = depot->fPane ? depot->fPane->fScriptContext : nullptr;
    while (TPageThread* head = context ? context->fQueue : nullptr) {
        // A script element's thread is its document's to step, one under a
        // queue entry its entry's.
        if (head->fType == TOVA_PAGETHREAD_ELEMENT || head->fEventEntry)
            return INT_MAX;
        int32_t wake = 0;
        TPageDepot_StepPageThread(context, head, &wake);
        if (!TPageDepot_IsPageThreadDone(context, head))
            return 0;
        TPageDepot_FreePageThread(context, head);
    }
    return INT_MAX;
}

namespace {

// Queue flags of an event's handler pass: begun, a handler asked to prevent
// the default action, the pass stands at the document (the window's
// listeners) and is done there, a handler runs on (its thread may be
// stopped before it answers), the attribute's handler of the place had its
// turn (its DOM listeners follow, the event's listener cursor on the last
// one run), a handler stopped the event at the place it stands, the place
// is done, the place's listeners are bounded by those it had when its turn
// began.
// (0x4 is the click's toggle note, tova_page_depot_input.h.)
constexpr uint32_t kHandlersBegun = 0x400;
constexpr uint32_t kHandlersPrevent = 0x8;
constexpr uint32_t kHandlersAtDocument = 0x10;
constexpr uint32_t kHandlerRunsOn = 0x20;
constexpr uint32_t kHandlerOfPlaceRan = 0x40;
constexpr uint32_t kHandlersStopped = 0x80;
constexpr uint32_t kHandlersDocumentDone = 0x100;
// The place's last listener is noted (in the event's fLastListener).
constexpr uint32_t kListenersBounded = 0x1000;
constexpr uint32_t kHandlersCapturing = TOVA_PAGEEVENT_QUEUE_CAPTURING;

TPageScriptContext* ContextOf(TPageDepot* depot)
{
    return depot && depot->fPane ? depot->fPane->fScriptContext : nullptr;
}

// The outline element whose handlers a layout node has: an element without
// a target (a form, a plain block) still has them; 0 for any other node.
uint32_t ElementOfNode(TPageDepot* depot, const TPageEventTree* tree, uintptr_t node)
{
    if (!node || tree->fKind(tree->fUser, node) != TOVA_EVENTNODE_ELEMENT)
        return 0;
    return uint32_t(TPageDepot_DocElementOfNode(depot, node));
}

// The document's own place: the outline's root, which the window's listeners share.
uint32_t DocumentElement(TPageDepot* depot)
{
    TPageOutline* outline = TBrowserPane_Outline(depot->fPane);
    return outline ? uint32_t(TPageOutline_Root(outline)) : 0;
}

// The capturing pass moves on from its place, down to the target's parent:
// the target's own capturing listeners never hear an event aimed at it. A
// stopped event goes no further than its place. From the document (node 0)
// the way goes to the top; the target once its place is no longer above it.
void MoveDown(TEventWayDown* way, TPageEventRecord* event)
{
    event->fCurrentListener = tova_pix_nil;
    event->fQueueFlags &= ~kListenersBounded;
    if (event->fQueueFlags & kHandlersStopped) {
        event->fQueueFlags &= ~kHandlersCapturing;
        event->fQueueFlags |= kHandlersAtDocument | kHandlersDocumentDone;
        event->fScriptNode = 0;
        return;
    }
    event->fScriptNode = way->ChildTowards(event->fScriptNode, event->fTarget, event->fTarget);
    if (event->fScriptNode == event->fTarget)
        event->fQueueFlags &= ~kHandlersCapturing;
}

// Where the pass goes after the node's handler: its parent when the event bubbles.
uintptr_t NextNode(const TPageEventTree* tree, const TPageEventRecord& event, uintptr_t node)
{
    return (event.fFlags & TOVA_PAGEEVENT_BUBBLES) ? tree->fParent(tree->fUser, node) : 0;
}

// What a handler that ended told its event.
void TakeAnswer(TPageEventRecord* event, int32_t prevent, const TPageThread* thread)
{
    if (prevent)
        event->fQueueFlags |= kHandlersPrevent;
    if (thread && thread->fStopped)
        event->fQueueFlags |= kHandlersStopped;
}

// The pass moves on from its place: to the next node, else to the document
// once, else it ends; a stopped event goes no further.
void MoveOn(const TPageEventTree* tree, TPageEventRecord* event)
{
    event->fQueueFlags &= ~kHandlerOfPlaceRan;
    event->fCurrentListener = tova_pix_nil;
    event->fQueueFlags &= ~kListenersBounded;
    const bool stopped = (event->fQueueFlags & kHandlersStopped) != 0;
    if (event->fScriptNode) {
        event->fScriptNode = stopped ? 0 : NextNode(tree, *event, event->fScriptNode);
        if (stopped)
            event->fQueueFlags |= kHandlersAtDocument | kHandlersDocumentDone;
    } else {
        event->fQueueFlags |= kHandlersDocumentDone;
    }
}

}  // namespace

int32_t TPageDepot_RunScriptHandlers(TPageDepot* depot, tova_pix entry, int32_t* io_wake)
{
    TPageScriptContext* context = ContextOf(depot);
    const TPageEventTree* tree = depot ? depot->fEventTree : nullptr;
    if (context == nullptr || tree == nullptr)
        return 0;
    TPageEventRecord event = TPageDepot_ReadEvent(depot, entry);
    if (!event.fEventType)
        return 0;
    const int32_t type = event.fEventType->fID;
    if (!(event.fQueueFlags & kHandlersBegun)) {
        event.fQueueFlags |= kHandlersBegun;
        event.fQueueFlags &= ~(kHandlerOfPlaceRan | kHandlersStopped | kHandlersDocumentDone | kListenersBounded);
        event.fScriptNode = event.fTarget;
        event.fCurrentListener = tova_pix_nil;
        // Capturing listeners hear it first, from the document down. Without
        // any the way down is not walked: finding each step of it climbs from
        // the target, and a page nested 30,000 deep froze for 46 s.
        if (event.fTarget && (depot->fFlag & TOVA_DEPOT_CAPTURE_LISTENERS)) {
            event.fQueueFlags |= kHandlersCapturing;
            event.fScriptNode = 0;
        }
        TTree_WriteItem(&depot->fTree, entry, event);
    }
    // A handler that ran on from an earlier step answers first; one stopped
    // meanwhile answers nothing.
    if (event.fQueueFlags & kHandlerRunsOn) {
        int32_t prevent = 0;
        TPageThread* thread = TPageDepot_FindEventThread(context, uint32_t(entry));
        if (thread) {
            int32_t wake = INT_MAX;
            TPageDepot_StepPageThread(context, thread, &wake);
            if (!TPageDepot_IsPageThreadDone(context, thread)) {
                if (io_wake && wake < *io_wake)
                    *io_wake = wake;
                return TOVA_E_WOULDBLOCK;
            }
            // It stays, with its event object, for the event's next handler.
            prevent = thread->fPrevent;
        }
        event = TPageDepot_ReadEvent(depot, entry);
        event.fQueueFlags &= ~kHandlerRunsOn;
        TakeAnswer(&event, prevent, thread);
        TTree_WriteItem(&depot->fTree, entry, event);
    }
    TEventWayDown way(tree);
    for (;;) {
        event = TPageDepot_ReadEvent(depot, entry);
        // A handler took the target out of the page: the parent it had is
        // gone, and the document is no longer above it either.
        if (event.fFlags & TOVA_PAGEEVENT_TARGET_REMOVED)
            break;
        const uintptr_t node = event.fScriptNode;
        uint32_t element = 0;
        if (event.fQueueFlags & kHandlersCapturing) {
            element = node ? ElementOfNode(depot, tree, node) : DocumentElement(depot);
        } else if (node) {
            element = ElementOfNode(depot, tree, node);
        } else if (!(event.fQueueFlags & kHandlersAtDocument)) {
            // Of the events that do not bubble, only the page's own (aimed at
            // its element root) reach the document: its load and unload, and
            // the focus and blur its window hears as the focus enters or
            // leaves its pane. A picture's or a frame's load, a link's focus,
            // is its element's alone.
            const bool root = event.fTarget && tree->fElementRoot && event.fTarget == tree->fElementRoot(tree->fUser);
            const bool loads = type == TOVA_PAGEEVENT_TYPEID_LOAD || type == TOVA_PAGEEVENT_TYPEID_UNLOAD;
            const bool focus = type == TOVA_PAGEEVENT_TYPEID_FOCUS || type == TOVA_PAGEEVENT_TYPEID_BLUR;
            const bool page_event = (loads && (root || !event.fTarget || !tree->fElementRoot)) || (focus && root);
            if (!page_event && !(event.fFlags & TOVA_PAGEEVENT_BUBBLES))
                break;
            // The body's handlers are the document's, and so are the window's listeners.
            event.fQueueFlags |= kHandlersAtDocument;
            event.fQueueFlags &= ~(kHandlerOfPlaceRan | kListenersBounded);
            event.fCurrentListener = tova_pix_nil;
            TTree_WriteItem(&depot->fTree, entry, event);
            continue;
        } else if (event.fQueueFlags & kHandlersDocumentDone) {
            break;
        } else {
            element = DocumentElement(depot);
        }
        // The listeners scripts registered are kept by the element's item.
        const tova_pix target = element ? TPageDepot_ItemEventTarget(depot, element, tova_false) : tova_pix_nil;
        if (!(event.fQueueFlags & kListenersBounded)) {
            // A listener added from here on waits for the event's next time:
            // one that added another each time it ran would keep its event
            // going for ever.
            event.fLastListener = target ? TTree_LastChild(&depot->fTree, target) : tova_pix_nil;
            event.fQueueFlags |= kListenersBounded;
            TTree_WriteItem(&depot->fTree, entry, event);
        }
        // A handler may change the page: the context is looked up again.
        TPageScriptContext* now = ContextOf(depot);
        const TPageEventRecord before = event;
        int32_t answer = 0;
        const bool capturing = (event.fQueueFlags & kHandlersCapturing) != 0;
        if (!capturing && !(event.fQueueFlags & kHandlerOfPlaceRan)) {
            event.fQueueFlags |= kHandlerOfPlaceRan;
            TTree_WriteItem(&depot->fTree, entry, event);
            TPageScriptListener* listener = now && element ? TPageDepot_FindListener(now, element, 7, type) : nullptr;
            answer = listener ? TPageDepot_RunScriptListener(now, element, listener, &event, uint32_t(entry), node) : 0;
        } else {
            // A listener that stopped the event still leaves the others of its place their turn.
            const tova_bool handler_hears = type == TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL && now && element &&
                                                    TPageDepot_FindListener(now, element, 7, type)
                                                ? tova_true
                                                : tova_false;
            const tova_pix next = now && element ? TPageDepot_NextDOMListener(depot, target, event.fCurrentListener,
                                                                             event.fLastListener, type,
                                                                             event.fEventTypeName, capturing,
                                                                             handler_hears)
                                                 : tova_pix_nil;
            if (!next) {
                if (capturing)
                    MoveDown(&way, &event);
                else
                    MoveOn(tree, &event);
                TTree_WriteItem(&depot->fTree, entry, event);
                continue;
            }
            event.fCurrentListener = next;
            TTree_WriteItem(&depot->fTree, entry, event);
            const uint32_t function = uint32_t(TPageDepot_ReadListener(depot, next).fValue2);
            answer = TPageDepot_RunDOMListener(now, element, function, &event, uint32_t(entry), node);
        }
        way.Forget();
        event = TPageDepot_ReadEvent(depot, entry);
        // The engine is still starting: the same handler is asked again.
        if (answer == TOVA_E_IOSLEEP) {
            event.fQueueFlags = (event.fQueueFlags & ~kHandlerOfPlaceRan) | (before.fQueueFlags & kHandlerOfPlaceRan);
            event.fCurrentListener = before.fCurrentListener;
            TTree_WriteItem(&depot->fTree, entry, event);
            if (io_wake)
                *io_wake = 0;
            return TOVA_E_WOULDBLOCK;
        }
        if (answer == TOVA_E_WOULDBLOCK) {
            event.fQueueFlags |= kHandlerRunsOn;
            TTree_WriteItem(&depot->fTree, entry, event);
            // A first slice that broke to wait for what comes a while later
            // rests as the thread's later slices do.
            const TPageThread* thread = now ? TPageDepot_FindEventThread(now, uint32_t(entry)) : nullptr;
            const int32_t wake = thread && thread->fRest > 0 ? thread->fRest : 0;
            if (io_wake && wake < *io_wake)
                *io_wake = wake;
            return TOVA_E_WOULDBLOCK;
        }
        TakeAnswer(&event, answer == 1, now ? TPageDepot_FindEventThread(now, uint32_t(entry)) : nullptr);
        TTree_WriteItem(&depot->fTree, entry, event);
    }
    return (event.fQueueFlags & kHandlersPrevent) ? 1 : 0;
}

int32_t TPageDepot_RunScriptEntry(TPageDepot* depot, tova_pix entry, int32_t* io_wake)
{
    TPageScriptContext* context = ContextOf(depot);
    while (TPageThread* thread = TPageDepot_FindEntryThread(context, uint32_t(entry))) {
        if (thread->fThreadFlag & TOVA_PAGETHREAD_FLAG_MANUAL)
            return 0;
        if (!TPageDepot_HasTurn(context, thread)) {
            // A script element of the parse runs first: look again soon.
            if (io_wake && TOVA_PAGESCRIPT_WAIT_MS < *io_wake)
                *io_wake = TOVA_PAGESCRIPT_WAIT_MS;
            return 0;
        }
        // What the script asks for carries its request's origin, not the page's.
        const TRequestOrigin kept = depot->fRequestOrigin;
        TRequestOrigin origin;
        TPageDepot_SetRequestOrigin(depot, TPageDepot_ScriptEntryOrigin(depot, entry, &origin) ? &origin : nullptr);
        int32_t wake = INT_MAX;
        TPageDepot_StepPageThread(context, thread, &wake);
        depot->fRequestOrigin = kept;
        if (!TPageDepot_IsPageThreadDone(context, thread)) {
            if (io_wake && wake < *io_wake)
                *io_wake = wake;
            return 0;
        }
        TPageDepot_FreePageThread(context, thread);
    }
    return 1;
}

void TPageDepot_FreeEventThreads(TPageDepot* depot, tova_pix entry)
{
    TPageScriptContext* context = ContextOf(depot);
    while (TPageThread* thread = TPageDepot_FindEntryThread(context, uint32_t(entry)))
        TPageDepot_FreePageThread(context, thread);
}

namespace {

// Every queued script ends: a script element's thread on its document's
// script stack is the document's to pop, so it only ends here; the others
// go at once.
void StopThreads(TPageScriptContext* context)
{
    TPageThread* next = nullptr;
    for (TPageThread* thread = context ? context->fQueue : nullptr; thread; thread = next) {
        next = thread->fNext;
        if ((thread->fThreadFlag & TOVA_PAGETHREAD_FLAG_MANUAL) && thread->fNetDoc)
            TPageDepot_FinalizePageThread(context, thread);
        else
            TPageDepot_FreePageThread(context, thread);
    }
}

}  // namespace

void TPageDepot_StopScripts(TPageDepot* depot)
{
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED))
        return;
    TPageScriptContext* context = ContextOf(depot);
    // The event being served stops; what waits behind it keeps its turn, and
    // the head's threads stay with it until it is freed.
    const tova_pix head = TTree_FirstChild(&depot->fTree, depot->fEventQueueRoot);
    for (TPageThread* thread = context && head ? context->fQueue : nullptr; thread; thread = thread->fNext)
        if (thread->fEventEntry == uint32_t(head))
            TPageDepot_FinalizePageThread(context, thread);
    // Deferred scripts not run yet never run.
    for (TPageScript* script = context ? context->fScripts : nullptr; script; script = script->fNext)
        if (script->fDeferred)
            script->fState |= TOVA_PAGESCRIPT_DEFERRED | TOVA_PAGESCRIPT_RELEASED;
}

void TBrowserPane_StopScripts(TBrowserPane* pane)
{
    if (!pane)
        return;
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    TPageDepot_StopScripts(depot);
    // A stopped pane runs none of its scripts, queued or not.
    StopThreads(pane->fScriptContext);
    if (depot) {
        RemoveChildren(depot, depot->fScriptRoot);
        RemoveScriptTimers(depot);
    }
}

void TBrowserPane_AbortScriptX(TBrowserPane* pane, tova_bool abort)
{
    if (!pane)
        return;
    TBrowser* browser = TBrowserPane_Browser(pane);
    TPaneTreeVisit_Each(pane, 1, [&](TBrowserPane* at) {
        TBrowserPane_StopScripts(at);
        if (!abort)
            return;
        at->fPage.fFlags |= TOVA_PANE_SCRIPTS_ABORTED;
        if (TPageDepot* depot = TBrowserPane_PageDepot(at))
            depot->fFlag |= TOVA_DEPOT_NO_AUTO_REFRESH;
        TBrowser_CancelScriptCommands(browser, at);
    });
}
