// Second-line host layer: stand-ins for the host core, its host window and
// the operator package (see the header).
#include "hostop_Neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Holds the host, package and page state that the link commands read and change, in a few
// process-wide variables. A caller prepares it with calls such as KernelHostCore_SetUserAgent,
// OperatorPackage_Initialize and KernelHostCore_SetPagesShown; when a command then runs, effects
// such as an opened URL, a new-pane notice or an indicator change are recorded for the getters and
// not carried out. Anchor lookups and link classification use only the data passed in. Of all
// this, only OperatorLinkCommand_Reply calls into the browser.
struct THostState {
    const char* fUserAgentMain = "";
    const char* fUserAgentItem = nullptr;
};
THostState gTova2_OperatorHost;

}  // namespace

// Only the pointers are stored, so both strings must outlive their use. A null item is kept as
// null, since OperatorClient_TerminalInfoText tells it apart from an empty one.
void KernelHostCore_SetUserAgent(const char* main, const char* item)
{
    gTova2_OperatorHost.fUserAgentMain = main ? main : "";
    gTova2_OperatorHost.fUserAgentItem = item;
}
const char* KernelHostCore_UserAgentMain() { return gTova2_OperatorHost.fUserAgentMain; }
const char* KernelHostCore_UserAgentItem() { return gTova2_OperatorHost.fUserAgentItem; }

// The first attribute with the name wins. Null comes back for a null anchor, a missing name and an
// attribute whose value is null alike.
const char* OperatorAnchor_Attribute(const TOperatorAnchor* anchor, const char* name)
{
    for (int32_t i = 0; anchor && i < anchor->fAttributeCount; ++i)
        if (tova_ss_equal_cs(anchor->fAttributes[i].fName, tova_strlen(anchor->fAttributes[i].fName), name))
            return anchor->fAttributes[i].fValue;
    return nullptr;
}

// An attribute can be present without an object; the answer is then null as well, so callers that
// need to know whether the name is there ask OperatorAnchor_Attribute.
const TOperatorObject* OperatorAnchor_Object(const TOperatorAnchor* anchor, const char* name)
{
    for (int32_t i = 0; anchor && i < anchor->fAttributeCount; ++i)
        if (tova_ss_equal_cs(anchor->fAttributes[i].fName, tova_strlen(anchor->fAttributes[i].fName), name))
            return anchor->fAttributes[i].fObject;
    return nullptr;
}

namespace {
// What OperatorPackage_DecideType answers, whatever its arguments, until
// OperatorPackage_SetTypeDecision replaces it.
int32_t gTova2_TypeDecision = -2;

// The package's state of the one browser it was set up for.
struct TPackageState {
    const TBrowser* fBrowser;
    tova_bool fReady;
    int32_t fSwitch;
    void* fPlugin;
};
TPackageState gTova2_Package;

TPackageState* PackageOf(const TBrowser* browser)
{
    // The null test is needed: before OperatorPackage_Initialize the stored browser is null too,
    // and a null argument would match it.
    return browser && gTova2_Package.fBrowser == browser ? &gTova2_Package : nullptr;
}
}  // namespace

tova_bool OperatorPackage_Initialize(TBrowser* browser)
{
    // The whole record is replaced, so setting up a second browser makes the first one unknown,
    // and a registered plugin pointer is forgotten without being freed here.
    gTova2_Package = TPackageState{browser, tova_true, 0, nullptr};
    return tova_true;
}

void OperatorPackage_Finalize(TBrowser* browser)
{
    // Only the ready flag goes. The browser still matches, so the switch and the plugin can be
    // read and set after this.
    if (TPackageState* package = PackageOf(browser))
        package->fReady = tova_false;
}

void OperatorPackage_SetSwitch(TBrowser* browser, int32_t value)
{
    if (TPackageState* package = PackageOf(browser))
        package->fSwitch = value;
}

tova_bool OperatorPackage_Ready(const TBrowser* browser)
{
    const TPackageState* package = PackageOf(browser);
    return package && package->fReady;
}

int32_t OperatorPackage_Switch(const TBrowser* browser)
{
    const TPackageState* package = PackageOf(browser);
    return package ? package->fSwitch : 0;
}

void* OperatorPackage_Plugin(const TBrowser* browser)
{
    const TPackageState* package = PackageOf(browser);
    return package ? package->fPlugin : nullptr;
}

int32_t OperatorPackage_DecideType(TBrowser*, const char*, int32_t) { return gTova2_TypeDecision; }

void OperatorPackage_SetTypeDecision(int32_t type) { gTova2_TypeDecision = type; }

// The caller owns the record and gives it back with PlayerHost_FreeRegistration;
// OperatorPackage_RegisterPlugin merely keeps the pointer, so the record must stay alive while it
// is registered.
void* PlayerHost_MakeRegistration() { return tova_std_memory_zeroalloc(48); }

void PlayerHost_FreeRegistration(void* record)
{
    if (record)
        tova_std_memory_free(record);
}

tova_bool OperatorPackage_RegisterPlugin(TBrowser* browser, void* record)
{
    TPackageState* package = PackageOf(browser);
    if (!package || !record)
        return tova_false;
    package->fPlugin = record;
    return tova_true;
}

namespace {

// What the commands have done since the last KernelHostCore_SetPagesShown. An indicator of -1
// means that none has been set since then.
struct TCommandState {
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
    // The null test must come before the measuring, so that a null text with length -1 ends as an
    // empty string. `out` needs kAnswerText_Capacity bytes, and longer texts are cut to one byte
    // less.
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

void OperatorLinkCommand_Reply(TOperatorLinkCommand* command)
{
    // Set even when there is no browser command behind this one, so fAnswered shows that the
    // handler replied in both cases.
    command->fAnswered = tova_true;
    if (!command->fCommand)
        return;
    TBrowserReply reply;
    TBrowserReply_Initialize(&reply, command->fCommand);
    reply.fR[0] = command->fAnswer;
    // The reply carries addresses inside the command, not copies, so the command must stay alive
    // and unchanged while the browser reads them.
    reply.fR[1] = reinterpret_cast<intptr_t>(command->fAnswerTexts[0]);
    reply.fR[2] = reinterpret_cast<intptr_t>(command->fAnswerTexts[1]);
    reply.fR[3] = reinterpret_cast<intptr_t>(command->fAnswerURL);
    (void)TBrowser_ReplyToCommand(command->fBrowser, command->fCommand, &reply);
    // Clearing the pointer makes a second call harmless: it finds no command and sends nothing.
    command->fCommand = nullptr;
}

int32_t OperatorPackage_ClassifyLink(const TOperatorLinkCommand* command, int32_t excluded)
{
    // `excluded` is a mask of kinds to leave out; 0 leaves all of them in.
    int32_t kinds = command->fLinkKinds & ~excluded;
    if (!kinds)
        return kLinkKind_None;
    // Each pass clears the lowest set bit until one is left, so the highest kind wins: 6 & 5 gives
    // 4, then 4 & 3 is 0 and the loop ends with 4.
    while (kinds & (kinds - 1))
        kinds &= kinds - 1;
    return kinds;
}

const char* OperatorPackage_AnchorTarget(const TOperatorLinkCommand* command, int32_t) { return command->fTargetURL; }

// The arguments are ignored and the call is only counted, so a test of the count shows how often
// an update was asked for, not for which URL.
void OperatorClient_UpdateSecurity(const TOperatorLinkCommand*, const char*, int32_t)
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
    // Everything is reset along with the two flags: counters, indicator, page URL and opened URL.
    // Call it before the command whose effects are to be read.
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
    // Prefixes match ignoring case, and a null URL is never the card's.
    return url && (tova_ss_iprefix_cs(url, length, "substantiate:") || tova_ss_iprefix_cs(url, length, "clipa-image:"));
}

void KernelHostWnd_OpenURL(const char* url, int32_t length, const char* terminalInfo)
{
    CopyCut(gTova2_CommandState.fOpenedURL, url, length);
    // A null identification and an empty one are both stored as "", so the getter cannot tell a
    // link that was never asked about from one answered with no.
    CopyCut(gTova2_CommandState.fOpenedInfo, terminalInfo, -1);
}

const char* KernelHostWnd_OpenedURL() { return gTova2_CommandState.fOpenedURL; }
const char* KernelHostWnd_OpenedTerminalInfo() { return gTova2_CommandState.fOpenedInfo; }

}  // namespace tova2
