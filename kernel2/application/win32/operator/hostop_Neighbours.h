// Second-line host layer: what the operator client's links and the operator
// glue use of the host core object (CKernelHostCore), its host window
// (CKernelHostWnd) and the operator package, until the host core serves them
// and the package is built. Each is
// the simplest form that keeps the callers' contract; the tests drive them.
// The browser's own records and operations are the browser's.
#pragma once

#include "tova/libtova/tova_base.h"
#include "application/win32/sk3atx/services/sk3atx_HostWndServices.h"
#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/hostlayer_PDFHost.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

// ---- Host core ------------------------------------------------------------------------------

// The configured user agent, split into its main text and the terminal
// identification item (nil: none). The texts live until the next set.
void KernelHostCore_SetUserAgent(const char* main, const char* item);
const char* KernelHostCore_UserAgentMain();
const char* KernelHostCore_UserAgentItem();

// ---- Operator package -------------------------------------------------------------------------

// An operator anchor as the package reads it from the document: its
// attributes, and for those naming "#id" the `object` element with that id.
struct TOperatorParam {
    const char* fName;   // "" for a param without a name
    const char* fValue;  // "" for a param without a value
};
struct TOperatorObject {
    const char* fData;  // the "data" attribute; nil when it has none
    const TOperatorParam* fParams;
    int32_t fParamCount;
};
struct TOperatorAttribute {
    const char* fName;
    const char* fValue;
    const TOperatorObject* fObject;  // the element the value refers to; nil none
};
struct TOperatorAnchor {
    const TOperatorAttribute* fAttributes;
    int32_t fAttributeCount;
};
// The attribute's value, nil when the anchor has none.
const char* OperatorAnchor_Attribute(const TOperatorAnchor* anchor, const char* name);
// The element the attribute refers to, nil when there is none.
const TOperatorObject* OperatorAnchor_Object(const TOperatorAnchor* anchor, const char* name);

// ---- Operator package and vector-animation player ---------------------------------------------

// Set-up of the package for a browser (false when it cannot be) and its end.
tova_bool OperatorPackage_Initialize(TBrowser* browser);
void OperatorPackage_Finalize(TBrowser* browser);
void OperatorPackage_SetSwitch(TBrowser* browser, int32_t value);
// What the stand-in keeps of the browser it was set up for: whether it is
// set up, its switch and the plug-in registered.
tova_bool OperatorPackage_Ready(const TBrowser* browser);
int32_t OperatorPackage_Switch(const TBrowser* browser);
void* OperatorPackage_Plugin(const TBrowser* browser);
// The package's type decision for a content; -2 when it has none. The
// stand-in answers the decision last given (-2 at first).
int32_t OperatorPackage_DecideType(TBrowser* browser, const char* url, int32_t length);
void OperatorPackage_SetTypeDecision(int32_t type);
// The player's registration record with its service and key tables, made
// from the kernel's memory (nil when short), and its registration.
void* PlayerHost_MakeRegistration();
void PlayerHost_FreeRegistration(void* record);
tova_bool OperatorPackage_RegisterPlugin(TBrowser* browser, void* record);

// ---- Browser commands the operator client answers ----------------------------------------------

// Link kinds of the operator package's classifier, as bits.
enum : int32_t {
    kLinkKind_Sta = 1,
    kLinkKind_Jam = 2,
    kLinkKind_Let = 4,
    kLinkKind_Reset = 8,
    kLinkKind_Animation = 16,
    kLinkKind_Video = 32,
    kLinkKind_Movie = 64,
    kLinkKind_Mail = 128,
    kLinkKind_Tel = 256,
    kLinkKind_None = 512,
    kLinkKind_PDFExtension = 1024,
};
inline constexpr int32_t kCommand_LinkActivated = 31;
inline constexpr int32_t kUserCommand_OperatorAnchor = 102;
inline constexpr int32_t kAnswerText_Capacity = 128;

// A link command of the core (31 or user command 102) as the operator
// package gives it to the operator client: the command to answer, and what
// the package read of it and of the anchor behind it.
struct TOperatorLinkCommand {
    TBrowser* fBrowser;
    TBrowserCommand* fCommand;  // answered with the reply; none: only the answer below is kept
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
    const char* fURL;  // the link's target
    int32_t fURLLength;
    int32_t fValue;
    tova_bool fOpensPane;  // the link opens a new pane
    // The operator anchor behind the link and what the package knows of it:
    // its handling word (0: no operator handling) with the two texts of its
    // record, the kinds it classifies as, and the target it resolves to.
    const TOperatorAnchor* fAnchor;
    int32_t fHandling;
    const char* fAnchorTexts[2];
    int32_t fLinkKinds;
    const char* fTargetURL;
    tova_bool fFragmentJump;  // a jump to a fragment of the page shown
    // The answer: whether one was given, the value, the texts that go with
    // it (copies), and the target the answer names.
    tova_bool fAnswered;
    int32_t fAnswer;
    char fAnswerTexts[2][kAnswerText_Capacity];
    char fAnswerURL[kAnswerText_Capacity];
};
// Keeps the answer and replies to the core's command with it (r0 the
// answer, r1 and r2 the texts, r3 the target).
void OperatorLinkCommand_Reply(TOperatorLinkCommand* command);
// The package's kind of the link, leaving out the kinds in `excluded`:
// the highest kind bit the link has, kLinkKind_None for none.
int32_t OperatorPackage_ClassifyLink(const TOperatorLinkCommand* command, int32_t excluded);
// The operator anchor's target URL; nil when it has none.
const char* OperatorPackage_AnchorTarget(const TOperatorLinkCommand* command, int32_t kind);

// The operator client's security update for a URL about to load (it always
// allows the load), and the host's indicator (0 secure, 1 not secure; -1
// before any was set).
void OperatorClient_UpdateSecurity(const TOperatorLinkCommand* command, const char* url, int32_t length);
int32_t OperatorClient_SecurityUpdates();
void KernelHostWnd_SetSecurityIndicator(int32_t state);
int32_t KernelHostWnd_SecurityIndicator();

// Host core and host window: the page report's URL, the new-pane notice, the
// host's own mail box and snippet-card pages, and opening a URL in the main
// pane (the last URL opened is kept).
void KernelHostCore_RecordPageURL(const char* url, int32_t length);
const char* KernelHostCore_PageURL();
void KernelHostCore_NotifyNewPane();
int32_t KernelHostCore_NewPaneNotices();
void KernelHostCore_SetPagesShown(tova_bool mailBox, tova_bool snippetCard);
tova_bool KernelHostCore_MailBoxShown();
tova_bool KernelHostCore_SnippetCardShown();
void KernelHostCore_CloseMailBox();
void KernelHostCore_CloseSnippetCard();
// Whether the snippet-card page takes the link itself (its own schemes).
tova_bool SnippetCard_HandlesLink(const char* url, int32_t length);
void KernelHostWnd_OpenURL(const char* url, int32_t length, const char* terminalInfo);
const char* KernelHostWnd_OpenedURL();
const char* KernelHostWnd_OpenedTerminalInfo();

}  // namespace tova2
