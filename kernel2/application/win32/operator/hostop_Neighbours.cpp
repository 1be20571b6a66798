// Second-line host layer: stand-ins for the host core, its host window and
// the operator package (see the header).
#include "hostop_Neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

struct THostState {
    const char* fUserAgentMain = "";
    const char* fUserAgentItem = nullptr;
    TAnchorEventProc fAnchor = nullptr;
    TMessageBoxProc fBox = nullptr;
    void* fUser = nullptr;
};
THostState gTova2_OperatorHost;

}  // namespace

void KernelHostCore_SetUserAgent(const char* main, const char* item)
{
    gTova2_OperatorHost.fUserAgentMain = main ? main : "";
    gTova2_OperatorHost.fUserAgentItem = item;
}
const char* KernelHostCore_UserAgentMain() { return gTova2_OperatorHost.fUserAgentMain; }
const char* KernelHostCore_UserAgentItem() { return gTova2_OperatorHost.fUserAgentItem; }

void KernelHostWnd_SetCallbacks(TAnchorEventProc anchor, TMessageBoxProc box, void* user)
{
    gTova2_OperatorHost.fAnchor = anchor;
    gTova2_OperatorHost.fBox = box;
    gTova2_OperatorHost.fUser = user;
}

void KernelHostWnd_NotifyAnchorEvent(int32_t type, const char* text)
{
    if (gTova2_OperatorHost.fAnchor)
        gTova2_OperatorHost.fAnchor(gTova2_OperatorHost.fUser, type, text);
}

int32_t KernelHostWnd_MessageBox(const char* text, const char* caption, int32_t flags)
{
    return gTova2_OperatorHost.fBox ? gTova2_OperatorHost.fBox(gTova2_OperatorHost.fUser, text, caption, flags) : 1;
}

const char* OperatorAnchor_Attribute(const TOperatorAnchor* anchor, const char* name)
{
    for (int32_t i = 0; anchor && i < anchor->fAttributeCount; ++i)
        if (tova_ss_equal_cs(anchor->fAttributes[i].fName, tova_strlen(anchor->fAttributes[i].fName), name))
            return anchor->fAttributes[i].fValue;
    return nullptr;
}

const TOperatorObject* OperatorAnchor_Object(const TOperatorAnchor* anchor, const char* name)
{
    for (int32_t i = 0; anchor && i < anchor->fAttributeCount; ++i)
        if (tova_ss_equal_cs(anchor->fAttributes[i].fName, tova_strlen(anchor->fAttributes[i].fName), name))
            return anchor->fAttributes[i].fObject;
    return nullptr;
}

void TBrowserPrefSet_Initialize(TBrowserPrefSet* set) { tova_mem_fill(set, 0, int32_t(sizeof(*set))); }

void TBrowserPrefSet_Set(TBrowserPrefSet* set, int32_t number, int32_t value)
{
    if (number < 0 || number >= kBrowserPref_Count)
        return;
    set->fValues[number] = value;
    set->fSet[number] = tova_true;
}

void TBrowserPrefSet_Finalize(TBrowserPrefSet* set) { TBrowserPrefSet_Initialize(set); }

void TBrowser_SetPref(TBrowser* browser, const TBrowserPrefSet* set)
{
    for (int32_t i = 0; i < kBrowserPref_Count; ++i)
        if (set->fSet[i]) {
            browser->fPrefs[i] = set->fValues[i];
            browser->fPrefSet[i] = tova_true;
        }
}

void TBrowser_SetContentSizeLimit(TBrowser* browser, int32_t type, int32_t bytes)
{
    int32_t i = 0;
    while (i < browser->fSizeLimitCount && browser->fSizeLimits[i].fType != type)
        ++i;
    if (i == browser->fSizeLimitCount) {
        if (i == int32_t(sizeof(browser->fSizeLimits) / sizeof(browser->fSizeLimits[0])))
            return;
        ++browser->fSizeLimitCount;
    }
    browser->fSizeLimits[i].fType = type;
    browser->fSizeLimits[i].fBytes = bytes;
}

int32_t TBrowser_ContentSizeLimit(const TBrowser* browser, int32_t type)
{
    for (int32_t i = 0; i < browser->fSizeLimitCount; ++i)
        if (browser->fSizeLimits[i].fType == type)
            return browser->fSizeLimits[i].fBytes;
    return -1;
}

void TBrowser_SetAWSInterface(TBrowser* browser, TAWSDisplayProcs* procs) { browser->fDisplay = procs; }

void TBrowser_NotifyActionEvent(TBrowser* browser, void* pane, const TBrowserActionEvent* event)
{
    browser->fLastAction = *event;
    browser->fLastActionPane = pane;
}

void TBrowser_WindowNotifyAccessKey(TBrowser* browser, int32_t key) { browser->fLastAccessKey = key; }

void TBrowserMain_WakeUp(TBrowser* browser) { ++browser->fWakeUps; }

namespace {
int32_t gTova2_TypeDecision = -2;
}

tova_bool OperatorPackage_Initialize(TBrowser* browser)
{
    browser->fOperatorReady = tova_true;
    return tova_true;
}

void OperatorPackage_Finalize(TBrowser* browser) { browser->fOperatorReady = tova_false; }

void OperatorPackage_SetSwitch(TBrowser* browser, int32_t value) { browser->fOperatorSwitch = value; }

int32_t OperatorPackage_DecideType(TBrowser*, const char*, int32_t) { return gTova2_TypeDecision; }

void OperatorPackage_SetTypeDecision(int32_t type) { gTova2_TypeDecision = type; }

void* PlayerHost_MakeRegistration() { return tova_std_memory_zeroalloc(48); }

void PlayerHost_FreeRegistration(void* record)
{
    if (record)
        tova_std_memory_free(record);
}

tova_bool OperatorPackage_RegisterPlugin(TBrowser* browser, void* record)
{
    browser->fPluginRecord = record;
    return record != nullptr;
}

void PDFViewerPackage_SetHostProcs(TBrowser* browser, TPDFWakeUpProc wake, TPDFNoticeProc notice)
{
    browser->fPDFWakeUp = wake;
    browser->fPDFNotice = notice;
}

namespace {

struct TCommandState {
    const char* fRequestedURL = nullptr;
    int32_t fSecurityUpdates = 0;
    int32_t fIndicator = -1;
    char fPageURL[kAnswerText_Capacity] = {};
    int32_t fNewPaneNotices = 0;
    tova_bool fMailBoxShown = tova_false;
    tova_bool fSnippetCardShown = tova_false;
    char fOpenedURL[kAnswerText_Capacity] = {};
    char fOpenedInfo[kAnswerText_Capacity] = {};
};
TCommandState gTova2_CommandState;

void CopyCut(char* out, const char* text, int32_t length)
{
    if (!text)
        length = 0;
    if (length < 0)
        length = tova_strlen(text);
    if (length >= kAnswerText_Capacity)
        length = kAnswerText_Capacity - 1;
    tova_mem_copy(out, text, length);
    out[length] = 0;
}

}  // namespace

void TBrowser_ReplyToCommand(TBrowserCommand* command) { command->fAnswered = tova_true; }

void TBrowser_WindowAbort(TBrowserCommand*) {}

tova_bool TBrowser_IsURLAlreadyRequestedX(const TBrowserCommand* command)
{
    const char* requested = gTova2_CommandState.fRequestedURL;
    return requested && command->fURL &&
           tova_ss_equal_ss(command->fURL, command->fURLLength, requested, tova_strlen(requested));
}

void TBrowser_SetRequestedURL(const char* url) { gTova2_CommandState.fRequestedURL = url; }

int32_t OperatorPackage_ClassifyLink(const TBrowserCommand* command, int32_t excluded)
{
    int32_t kinds = command->fLinkKinds & ~excluded;
    if (!kinds)
        return kLinkKind_None;
    while (kinds & (kinds - 1))
        kinds &= kinds - 1;
    return kinds;
}

const char* OperatorPackage_AnchorTarget(const TBrowserCommand* command, int32_t) { return command->fTargetURL; }

void OperatorClient_UpdateSecurity(const TBrowserCommand*, const char*, int32_t)
{
    ++gTova2_CommandState.fSecurityUpdates;
}

int32_t OperatorClient_SecurityUpdates() { return gTova2_CommandState.fSecurityUpdates; }
void KernelHostWnd_SetSecurityIndicator(int32_t state) { gTova2_CommandState.fIndicator = state; }
int32_t KernelHostWnd_SecurityIndicator() { return gTova2_CommandState.fIndicator; }

void KernelHostCore_RecordPageURL(const char* url, int32_t length) { CopyCut(gTova2_CommandState.fPageURL, url, length); }
const char* KernelHostCore_PageURL() { return gTova2_CommandState.fPageURL; }
void KernelHostCore_NotifyNewPane() { ++gTova2_CommandState.fNewPaneNotices; }
int32_t KernelHostCore_NewPaneNotices() { return gTova2_CommandState.fNewPaneNotices; }

void KernelHostCore_SetPagesShown(tova_bool mailBox, tova_bool snippetCard)
{
    gTova2_CommandState = TCommandState{};
    gTova2_CommandState.fMailBoxShown = mailBox;
    gTova2_CommandState.fSnippetCardShown = snippetCard;
}

tova_bool KernelHostCore_MailBoxShown() { return gTova2_CommandState.fMailBoxShown; }
tova_bool KernelHostCore_SnippetCardShown() { return gTova2_CommandState.fSnippetCardShown; }
void KernelHostCore_CloseMailBox() { gTova2_CommandState.fMailBoxShown = tova_false; }
void KernelHostCore_CloseSnippetCard() { gTova2_CommandState.fSnippetCardShown = tova_false; }

tova_bool SnippetCard_HandlesLink(const char* url, int32_t length)
{
    return url && (tova_ss_iprefix_cs(url, length, "substantiate:") || tova_ss_iprefix_cs(url, length, "clipa-image:"));
}

void KernelHostWnd_OpenURL(const char* url, int32_t length, const char* terminalInfo)
{
    CopyCut(gTova2_CommandState.fOpenedURL, url, length);
    CopyCut(gTova2_CommandState.fOpenedInfo, terminalInfo, -1);
}

const char* KernelHostWnd_OpenedURL() { return gTova2_CommandState.fOpenedURL; }
const char* KernelHostWnd_OpenedTerminalInfo() { return gTova2_CommandState.fOpenedInfo; }

}  // namespace tova2
