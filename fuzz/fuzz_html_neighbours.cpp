// The pane's page machinery in its least form for the HTML parser's fuzz
// target: the parser is driven through the network document alone, so no
// pane ever starts a page and the browser makes no page classes.
#include "tova/libwww/browser/tova_browser_page.h"

#include <cstring>

#include "tova/libcodec/tova_decoder.h"
#include "tova/libinet/http/tova_dns_peer.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libssl/tova_tcp_peer.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_cssprops.h"
#include "tova/libwww/css/tova_csstext.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_loadevent.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_submit.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_elementbox.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_input.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_scrollbox.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_viewerpmaker.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

struct TPageInclusion;  // the depot's inclusion record, only named here

tova_bool TBrowser_InitPageClasses(TBrowser*) { return tova_true; }
void TBrowser_FinalizePageClasses(TBrowser*) {}
TPageDepotClass* TBrowser_PageDepotClass(TBrowser*) { return nullptr; }
tova_bool TBrowser_SetStyleSheetText(TBrowser*, int32_t, const char*, int32_t) { return tova_false; }
// Nor are its pages' focus targets taken, so no focus event has an element.
tova_bool TPageDepot_SendFocusTargetEvent(TBrowserPane*, const TPageFocusTarget*, int32_t) { return tova_false; }
tova_bool TPageDepot_SendDocumentEvent(TBrowserPane*, int32_t) { return tova_false; }
void TPageDepot_SaveFocusIndex(TBrowserPane*) {}
tova_pix TPageDepot_FocusTargetElement(TBrowserPane*, const TPageFocusTarget*) { return tova_pix_nil; }
tova_pix TPageDepot_FocusTargetOwner(TBrowserPane*, const TPageFocusTarget*) { return tova_pix_nil; }
void TPageDepot_DropFocusTargets(TBrowserPane*) {}
tova_pix TPageDepot_NextFocusTargetInView(TPageDepot*, tova_pix, int32_t, int32_t, int32_t, tova_bool*, TRect*)
{
    return tova_pix_nil;
}
void WWWImage_SetNativePixelMapType(TWWWImageModule*, int32_t, int32_t) {}
int32_t TBrowserPane_StartPage(TBrowserPane*) { return 0; }
tova_bool TBrowserPane_BuildsPageOf(TBrowserPane*, uintptr_t, int32_t) { return tova_false; }
uint32_t TBrowserPane_StepPage(TBrowserPane*, int32_t* outWait)
{
    *outWait = 0;
    return 1;
}
void TBrowserPane_EndPage(TBrowserPane*) {}
void TBrowserPane_ResetPage(TBrowserPane*) {}
TBrowserPageParts* TBrowserPane_PageParts(const TBrowserPane*) { return nullptr; }
void TPageEditor_FinishPage(TPageEditor*) {}
void TPageEditor_CutPage(TPageEditor*) {}
TElementStyleStore* TPageEditor_StyleStore(TPageEditor*) { return nullptr; }
int32_t TPageEditor_AccessKey(TPageEditor*, int32_t) { return 0; }
tova_bool TPageEditor_ClicksOnRelease(TPageEditor*) { return tova_false; }
void TPageLayout_SetPaneScrolling(TPageLayout*, int32_t) {}
int32_t TPageLayout_KeepPosition(TPageLayout*, tova_bool) { return 0; }
int32_t TPageLayout_Resize(TPageLayout*, int32_t, int32_t) { return 0; }
uint32_t TBrowser_FrameOptions(const TBrowser*) { return 0; }
tova_bool TNSPlugin_ShowsDocuments(TBrowser*, int32_t) { return tova_false; }
// No plug-in handles a MIME type a script asks about.
tova_pix TNSPlugin_FindMIMEEntryInAll(TNSPlugin*, const char*, int32_t) { return tova_pix_nil; }
tova_bool TNSPlugin_IsEntryEnabled(TNSPlugin*, tova_pix) { return tova_false; }
// A script's plug-in lists count none.
int32_t TNSPlugin_CountClasses(TNSPlugin*) { return 0; }
int32_t TNSPlugin_CountAllMIMEEntries(TNSPlugin*) { return 0; }
tova_pix TNSPlugin_ClassAt(TNSPlugin*, int32_t) { return tova_pix_nil; }
tova_pix TNSPlugin_FindClassByName(TNSPlugin*, const char*, int32_t) { return tova_pix_nil; }
int32_t TNSPlugin_CountMIMEEntries(TNSPlugin*, tova_pix) { return 0; }
tova_pix TNSPlugin_MIMEEntryAt(TNSPlugin*, tova_pix, int32_t) { return tova_pix_nil; }
tova_pix TNSPlugin_FindMIMEEntry(TNSPlugin*, tova_pix, const char*, int32_t) { return tova_pix_nil; }
tova_pix TNSPlugin_AllMIMEEntryAt(TNSPlugin*, int32_t) { return tova_pix_nil; }
tova_pix TNSPlugin_EnabledClassOfMIMEEntry(TNSPlugin*, tova_pix) { return tova_pix_nil; }
TNSPlugin_Class TNSPlugin_ReadClass(TNSPlugin*, tova_pix) { return TNSPlugin_Class{}; }
TNSPlugin_MIMEEntry TNSPlugin_ReadMIMEEntry(TNSPlugin*, tova_pix) { return TNSPlugin_MIMEEntry{}; }
// Without a depot class nobody keeps lists to reset.
void TPageDepotClass_OutlineWillChange(TPageDepotClass*, TNetDoc*, tova_pix, tova_pix) {}
// The style sheets stand in here unless a target brings their own sources.
#ifndef FUZZ_WITH_STYLE_SHEETS
// Page styles are read on the strict scale.
tova_bool TCSSParser_LenientFontScale(const TCSSParser*) { return tova_false; }
#endif

// Nor does it reach the network: the browser's HTTP channel is made, but no
// connection opens and no name resolves.
struct TDNSPeerService {
    int fUnused;
};
extern "C" {
int32_t tovaTCPOpenPeer() { return -1; }
int32_t tovaTCPConnectPeer(int32_t, const TTCPPeerAddress*, int32_t) { return -1; }
int32_t tovaTCPIsConnectedPeer(int32_t) { return -1; }
int32_t tovaTCPCanReadWritePeer(int32_t, int32_t) { return -1; }
int32_t tovaTCPReadPeer(int32_t, void*, int32_t) { return -1; }
int32_t tovaTCPWritePeer(int32_t, const void*, int32_t) { return -1; }
int32_t tovaTCPClosePeer(int32_t) { return 0; }
int32_t tovaDNSInitializePeer(TDNSPeerNotifyProc, void*, TDNSPeerService** out)
{
    static TDNSPeerService service;
    *out = &service;
    return 0;
}
void tovaDNSFinalizePeer(TDNSPeerService*) {}
TDNSPeerService* tovaDNSSetServerPeer(TDNSPeerService* s, const TTCPPeerAddress*, const TTCPPeerAddress*) { return s; }
int32_t tovaDNSSetModePeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetDNSPortPeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetMaxRetryPeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSSetRetryIntervalPeer(TDNSPeerService*, int32_t) { return 0; }
int32_t tovaDNSRequestResolvePeer(TDNSPeerService*, const char*, int32_t) { return -1; }
int32_t tovaDNSIsResolvedPeer(TDNSPeerService*, int32_t) { return -1; }
int32_t tovaDNSGetAddressPeer(TDNSPeerService*, int32_t, TTCPPeerAddress*, int32_t, uint32_t*) { return -1; }
void tovaDNSRequestCancelPeer(TDNSPeerService*, int32_t) {}
}

// A page that is never made is never drawn, and its style sheets register
// nowhere.
int32_t TPageEditor_Draw(TPageEditor*, const TRect*) { return 0; }
void TPageStyleSheets_BindDepot(TPageStyleSheets* sheets, TPageDepot*) { sheets->fRegistrar = TPageStyleRegistrar{}; }
int32_t TPageDepot_LanguageSetCharset(int32_t language_set) { return CharSet_LangSetArchetype(language_set); }
void TPageEditor_DrawRect(TPageEditor*, void*, const TRect*) {}
void TPageLayout_Paint(TPageLayout*, void*, const TRect*) {}
// Nor laid out, so a move within the page finds no item to scroll to,
// and a script waiting for what came before it formats nothing.
int32_t TPageEditor_ItemTypeID(TPageEditor*, tova_pix) { return -1; }
tova_bool TPageEditor_FormatAll(TPageEditor*) { return tova_false; }
// Nor does a key reach any of its elements.
tova_bool TPageEditor_SendKeyEvents(TPageEditor*, const TPageEvent*, uintptr_t) { return tova_false; }
int32_t TPageLayout_HandleEditorEvent(TPageLayout*, TPageEvent*, uintptr_t) { return 0; }
int32_t TPageEditor_SendTypedEvent(TPageEditor*, tova_pix, int32_t) { return 0; }
int32_t TPageLayout_ScrollToElement(TPageLayout*, tova_pix, tova_bool) { return 0; }
int32_t TPageLayout_PositionAtFragment(TPageLayout*, tova_bool) { return 0; }
void TPageLayout_CheckFragment(TPageLayout*) {}
int32_t TPageLayout_Reposition(TPageLayout*, tova_bool) { return 0; }
// Nor has it inclusions that wait for the host, streams for plug-ins or sharers.
void TNSPlugin_InclusionAnswered(TPageDepot*, uint32_t, TContent*, int32_t) {}
// Nor embeds that an event could reach, nor plug-in classes to switch.
tova_pix TPageDepot_EmbedInstance(TPageDepot*, tova_pix) { return tova_pix_nil; }
int32_t TNSPlugin_HandleEmbedEvent(TPageDepot*, tova_pix, const TAWSEvent*) { return 0; }
tova_bool TNSPlugin_ShowEmbedWindow(TPageDepot*, tova_pix, int32_t, int32_t, void*) { return tova_false; }
TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser*) { return nullptr; }
void TNSPlugin_SetMIMEHandler(TNSPluginRegistry*, int32_t, tova_bool, tova_bool) {}
void TNSPlugin_EnableClassID(TNSPluginRegistry*, const char*, int32_t, tova_bool) {}
// Nor plug-in instances waiting for the host's confirmation.
int32_t TNSPlugin_AttachInstance(TNSPlugin*, tova_pix, tova_pix, const char*, tova_pix) { return TOVA_E_INVAL; }
void TNSPlugin_SetInstanceFlags(TNSPlugin*, tova_pix, uint32_t) {}
// Nor a scriptable object a plug-in offers: no embed has an instance here.
tova_bool TNSPlugin_LockInstance(TNSPlugin*, tova_pix, tova_pix, TNSPlugin_LockView*) { return tova_false; }
void TNSPlugin_UnlockInstance(TNSPlugin*, tova_pix, tova_pix, TNSPlugin_LockView*) {}
TNSPlugin_Instance TNSPlugin_ReadInstance(TNSPlugin*, tova_pix) { return TNSPlugin_Instance{}; }
const NPNetscapeFuncs* TNSPlugin_BrowserFuncs() { return nullptr; }
int32_t TNSPlugin_GetValue(TNSPlugin*, tova_pix, int32_t, void*) { return -1; }
void TNSPlugin_InvalidateInstance(TNSPlugin*, tova_pix) {}
tova_bool TNSPlugin_Initialize(TNSPlugin*, TBrowser*) { return tova_true; }
void TNSPlugin_Finalize(TNSPlugin*) {}
tova_bool TNSPlugin_SetUserAgent(TNSPlugin*, const char*) { return tova_true; }
int32_t TNSPlugin_Progress(TNSPlugin*) { return INT32_MAX; }
// Without a depot class there are no page timers and no pictures to free.
int32_t TPageDepot_Progress(TPageDepotClass*) { return INT32_MAX; }
int32_t TPageDepot_Progress(TPageDepot*, int32_t) { return INT32_MAX; }
int32_t TPageDepot_SecondProgress(TPageDepotClass*) { return INT32_MAX; }
tova_bool TPageDepot_ReleaseImages(TPageDepot*, const TRect*, tova_bool) { return tova_false; }
int32_t TPageDepot_ShareInclusionContent(TPageDepot*, tova_pix) { return 1; }
void TPageDepot_AbortInclusions(TPageDepot*, uint32_t) {}
void TPageDepot_RemoveListener(TPageDepot*, tova_pix) {}
void TPageDepot_SetRequestOrigin(TPageDepot*, const TRequestOrigin*) {}
void TPageDepot_Stop(TPageDepot*, uint32_t) {}
void TPageDepot_NoteSettingsChanged(TPageDepot*, uint32_t) {}
// The depot class is never made, so it keeps no navigator values.
tova_bool TPageDepotClass_SetNavigatorValue(TPageDepotClass*, int32_t, const char*) { return tova_false; }
// Nor documents or inclusions that wait for the host's answer to a virus.
void TBrowserPane_AnswerDocumentVirus(TBrowserPane*, const TContent*, int32_t) {}
int32_t TPageDepot_NotifyVirusCheckResult(TPageDepot*, TFixedString, int32_t) { return 1; }
// Nor frame records, so no frameset hears of a frame's load.
tova_bool TPageDepot_FrameDone(TPageDepot*, const TBrowserPane*) { return tova_false; }
tova_pix TPageDepot_FindFrameOfElement(TPageDepot*, tova_pix) { return tova_pix_nil; }
// No page is made, so none sends its load or unload, and no layout element stands for a document one.
int32_t TPageDepot_SendLoadEvent(TPageDepot*) { return 0; }
int32_t TPageDepot_SendUnloadEvent(TPageDepot*) { return 0; }
tova_bool TPageDepot_HearsUnload(TPageDepot*) { return tova_false; }
tova_pix TPageEditor_ElementOfDocNode(TPageEditor*, tova_pix) { return tova_pix_nil; }
uintptr_t TPageDepot_DocElementOfNode(TPageDepot*, uintptr_t) { return 0; }
tova_bool TPageDepotClass_SetPrefValue(TPageDepotClass*, int32_t, int32_t) { return tova_false; }
int32_t TPageDepotClass_RegisterEngine(TPageDepotClass*, TPageScriptEngineClass*, TNSPlugin*) { return 0; }
void TPageDepotClass_UnregisterEngine(TPageDepotClass*) {}
TPageInput TPageDepot_ReadInput(TPageDepot*, tova_pix) { return TPageInput{}; }
TPageEventTarget TPageDepot_ReadEventTarget(TPageDepot*, tova_pix) { return TPageEventTarget{}; }
// No page starts, so no event is queued: script threads keep to the page's own queue.
TPageEventRecord TPageDepot_ReadEvent(TPageDepot*, tova_pix) { return TPageEventRecord{}; }
tova_pix TPageDepot_NewScriptQueueEntry(TPageDepot*, const TRequestOrigin*) { return tova_pix_nil; }
tova_bool TPageDepot_ScriptEntryOrigin(TPageDepot*, tova_pix, TRequestOrigin* out_origin)
{
    TRequestOrigin_Clear(out_origin);
    return tova_false;
}
const char* TPageEventType_Name(int32_t) { return ""; }
int32_t TPageEventType_Find(const char*, int32_t) { return -1; }
const TPageEventType* TPageEventType_Of(int32_t) { return nullptr; }
// Nor listeners that scripts register, nor events they send.
tova_pix TPageDepot_FindDOMListener(TPageDepot*, tova_pix, int32_t, const char*, int32_t, uintptr_t, tova_bool)
{
    return tova_pix_nil;
}
TPageListener TPageDepot_ReadListener(TPageDepot*, tova_pix) { return TPageListener{}; }
void TPageDepot_TidyListener(TPageDepot*, tova_pix) {}
void TPageDepot_WriteEventTarget(TPageDepot*, tova_pix, const TPageEventTarget&) {}
int32_t TPageDepot_PostEvent(TPageDepot*, const TPageEventRecord*, tova_pix) { return 0; }
TEventWayDown::~TEventWayDown() {}
uintptr_t TEventWayDown::ChildTowards(uintptr_t, uintptr_t, uintptr_t missing) { return missing; }
tova_pix TPageDepot_NewDOMListener(TPageDepot*, int32_t, const char*, int32_t, uintptr_t, uint16_t)
{
    return tova_pix_nil;
}
void TPageDepot_AddListener(TPageDepot*, tova_pix, tova_pix) {}
void TPageDepot_SetListenerFunction(TPageDepot*, tova_pix, uintptr_t) {}
// Nor inputs whose values the history keeps, nor inclusions to wake.
int32_t TPageDepot_GetInputValue(TPageDepot*, tova_pix, TPageInputValue*, tova_bool) { return 0; }
void TPageInputValue_Reset(TPageInputValue*, tova_bool) {}
tova_pix TPageDepot_NthOption(TPageDepot*, tova_pix, tova_pix, int32_t) { return tova_pix_nil; }
int32_t TPageDepot_OptionIndex(TPageDepot*, tova_pix) { return -1; }
void TPageDepot_WakeInclusion(TPageDepot*, tova_pix, TPageInclusion*) {}
void TPageDepot_WriteInput(TPageDepot*, tova_pix, const TPageInput&) {}
tova_bool TPageDepot_IsPageInput(TPageDepot*, tova_pix) { return tova_false; }
// Nor page inputs: no control has a state to record, reset or click.
void TPageDepot_ClickInput(TPageDepot*, tova_pix) {}
void TPageDepot_SaveInputState(TPageDepot*, tova_pix) {}
tova_bool TPageDepot_IsInputChanged(TPageDepot*, tova_pix) { return tova_false; }
tova_pix TPageDepot_InputEventTarget(TPageDepot*, tova_pix) { return tova_pix_nil; }
void TPageDepot_ResetForm(TPageDepot*, tova_pix) {}
// Nor values, checks, choices or properties a script could read or change.
int32_t TPageDepot_SetInputValueText(TPageDepot*, tova_pix, const char*, int32_t, int32_t) { return -1; }
int32_t TPageDepot_GetInputValueText(TPageDepot*, tova_pix, int32_t, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    return -1;
}
int32_t TPageDepot_SetInputChecked(TPageDepot*, tova_pix, tova_bool, int32_t) { return -1; }
int32_t TPageDepot_GetInputChecked(TPageDepot*, tova_pix, tova_bool*, int32_t) { return -1; }
int32_t TPageDepot_SetOptionSelected(TPageDepot*, tova_pix, tova_bool, int32_t) { return -1; }
int32_t TPageDepot_GetOptionSelected(TPageDepot*, tova_pix, tova_bool*, int32_t) { return -1; }
void TPageDepot_CheckRadio(TPageDepot*, tova_pix) {}
void TPageDepot_SetInputProperty(TPageDepot*, tova_pix, const TPageInputValue*) {}
int32_t TPageDepot_GetInputProperty(TPageDepot*, tova_pix, TPageInputValue*) { return 0; }
TPageForm TPageDepot_ReadForm(TPageDepot*, tova_pix) { return TPageForm{}; }
tova_bool TPageDepot_ImageInclusionLoaded(TPageDepot*, tova_pix) { return tova_false; }
void TPageEditor_NotifyElementInput(TPageEditor*, uintptr_t, const TPageEvent*, tova_bool) {}
// Nor a default page maker to vet loads.
TPageMakerClass* TBrowser_DefaultPageMakerClass(TBrowser*) { return nullptr; }
int32_t TPageLayout_ScrollTo(TPageLayout*, int32_t, int32_t, tova_bool) { return 0; }
// Nor a layout to scroll or to measure a view against, nor frames to read.
int32_t TPageLayout_ScrollBy(TPageLayout*, int32_t, int32_t, tova_bool) { return 0; }
void TPageLayout_FollowPaneScroll(TPageLayout*) {}
void TPageLayout_SetPendingScroll(TPageLayout*, int32_t, int32_t, int32_t, int32_t) {}
void TPageLayout_VisibleArea(const TPageLayout*, const TRect*, int32_t* outX, int32_t* outY)
{
    *outX = 0;
    *outY = 0;
}
TPageFrame TPageDepot_ReadFrame(TPageDepot*, tova_pix) { return TPageFrame{}; }
void TPageDepot_WriteFrame(TPageDepot*, tova_pix, const TPageFrame&) {}
// Nor the HTML page maker's class, whose style values have no one to reach.
void HTMLPageMaker_SetStyleValue(THTMLPageMakerClass*, int32_t, int32_t) {}
// Nor element boxes whose bounds a pane could ask for, nor inclusions or
// frames of its own.
tova_bool TPageEditor_IsAncestorOf(TPageEditor*, tova_pix, tova_pix) { return tova_false; }
tova_pix TPageEditor_ElementBoxPix(TPageEditor*, tova_pix) { return tova_pix_nil; }
int32_t TPageEditor_ItemPosition(TPageEditor*, tova_pix, int32_t*, int32_t*) { return 0; }
tova_pix THTMLPageMaker_LayoutItemOf(THTMLPageMaker*, tova_pix) { return tova_pix_nil; }
// Nor a page maker a script's style object could restyle: its declarations
// read as none, a change changes nothing.
TNetDoc* THTMLPageMaker_NetDoc(const THTMLPageMaker*) { return nullptr; }
tova_bool THTMLPageMaker_FindStyleDeclaration(const char*, int32_t, int32_t, const char*, int32_t, int32_t*, int32_t*)
{
    return tova_false;
}
int32_t THTMLPageMaker_SetStyleProperty(THTMLPageMaker*, tova_pix, const char*, int32_t, const char*, int32_t, tova_bool,
                                        int32_t)
{
    return TOVA_E_NOTSUPPORTED;
}
int32_t TPageMaker_ViewerItemIndex(THTMLPageMaker*, tova_pix) { return -1; }
// Nor a selection whose ends stand for boxes.
void TPageEditor_SelectionBoxPos(TPageEditor*, const TPageEditorSelectionEnd*, TEditorDrawPos* out) { *out = TEditorDrawPos{}; }
int32_t TPageEditor_ElementBoundsRect(TPageEditor*, tova_pix, TRect*, int32_t*, int32_t*, int32_t, uint32_t*) { return 0; }
TContent* TPageDepot_InclusionContent(TPageDepot*, tova_pix) { return nullptr; }
// No external script is fetched: its page thread finds nothing to run.
int32_t TPageDepot_RequestScript(TPageDepot*, TFixedString, tova_pix* out_pix)
{
    *out_pix = tova_pix_nil;
    return TOVA_E_INVAL;
}
int32_t TPageDepot_IsInclusionReady(TPageDepot*, tova_pix) { return 1; }
// A javascript: location's script is read as the pages' usual set.
int32_t TPageDepot_DocumentCharset(const TPageDepot*, int32_t) { return TOVA_CHARSET_SHIFT_JIS; }
int32_t TPageDepot_InclusionType(TPageDepot*, tova_pix) { return -1; }
tova_pix TPageDepot_NextFrame(TPageDepot*, tova_pix) { return tova_pix_nil; }
void TPageDepot_HideFramePane(TPageDepot*, tova_pix) {}
int32_t TPageDepot_RestartAnimations(TPageDepot*) { return 0; }
void TPageEditor_InvalidateContextTree(TPageEditor*, tova_pix) {}
TPageEditor* TBrowserPane_StartedPageEditor(TBrowserPane*) { return nullptr; }
void TBrowserPane_UpdateFocusTargets(TBrowserPane*) {}
tova_pix TPageDepot_FindInclusion(TPageDepot*, tova_pix, TPageInclusionMatchProc, void*) { return tova_pix_nil; }
tova_pix TPageDepot_FocusTargetAt(TPageDepot*, int32_t) { return tova_pix_nil; }
int32_t TPageDepot_FocusTargetIndex(TPageDepot*) { return -1; }
TFixedString TPageDepot_FocusTargetLinkURL(TBrowserPane*, const TPageFocusTarget*) { return tova_handle_nil; }
TPageFocusTarget* TPageDepot_TakenTargetOf(TBrowserPane*, tova_pix, tova_bool) { return nullptr; }
tova_bool TPageEditor_ScrollBoxKey(TPageEditor*, int32_t) { return tova_false; }
tova_bool TPageEditor_ScrollBoxPointer(TPageEditor*, int32_t, int32_t, int32_t, int32_t) { return tova_false; }
// Nor is a pointer event queued: no page is ready for one.
tova_bool TPageEditor_IsPointerEventType(int32_t) { return tova_false; }
tova_bool TPageEditor_InitPageEvent(TPageEventRecord*, const TPageEvent*, int32_t) { return tova_false; }
void TPageEditor_SendOrDefault(TPageEditor*, tova_pix, TPageEventRecord*) {}
void TPageEditor_HitTest(TPageEditor*, const TPageEvent*, uintptr_t, TPageEditorHitTest* out, TPageEventRecord*)
{
    *out = TPageEditorHitTest{};
}
void TPageEditor_Hover(TPageEditor*, tova_pix) {}
int32_t TPageDepot_PostWindowEvent(TPageDepot*, const TPageEventRecord*, const TPageEvent*, uintptr_t) { return 0; }
// No page maker makes controls: a script's new option has no form to join.
void TPageInputInfo_Initialize(TPageInputInfo* info, tova_pix, int32_t) { *info = TPageInputInfo{}; }
tova_pix TPageDepot_DefaultForm(TPageDepot*) { return tova_pix_nil; }
tova_pix TPageDepot_NewPageOption(TPageDepot*, const TPageInputInfo*) { return tova_pix_nil; }
void THTMLPageMaker_SetElementWord(THTMLPageMaker*, tova_pix, int32_t, uintptr_t) {}
// Nor are there forms to send, boxes laid out or views to scroll for a
// script's requests.
uintptr_t THTMLPageMaker_ElementWord(THTMLPageMaker*, tova_pix, int32_t) { return 0; }
int32_t TPageDepot_RequestCharset(const TPageDepot*) { return TOVA_CHARSET_UTF_8; }
void TPageDepot_SubmitFormToPane(TPageDepot*, tova_pix, tova_pix, tova_bool, int32_t, int32_t, tova_bool, void*,
                                 const TRequestOrigin*)
{
}
const TEditorInlineStyle* TPageEditor_LocateInlineStyle(TPageEditor*, tova_pix) { return nullptr; }
void TPageEditor_UnlocateInlineStyle(TPageEditor*, tova_pix) {}
int32_t TPageLayout_ViewWidth(const TPageLayout*) { return 0; }
int32_t TPageLayout_ViewHeight(const TPageLayout*) { return 0; }
// No browser here reads a script's request answers as documents of their own.
TNetDocClass* TBrowser_NetDocClass(TBrowser*) { return nullptr; }
const TContentHandler* TBrowser_DetachedDocumentHandler(TBrowser*) { return nullptr; }
// No element is laid out or styled here: scripts measure nothing, and
// their style reads find no sheet and no computed value.
int32_t TPageEditor_ElementBindType(TPageEditor*, tova_pix) { return 0; }
tova_bool TPageEditor_IsElementFormatted(TPageEditor*, tova_pix) { return tova_false; }
tova_bool TPageEditor_IsElementLaidOut(TPageEditor*, tova_pix) { return tova_false; }
int32_t TPageEditor_ElementBox(TPageEditor*, tova_pix, uint32_t, TRect* out)
{
    *out = TRect{0, 0, 0, 0};
    return 1;
}
tova_pix TPageEditor_OffsetParent(TPageEditor*, tova_pix) { return tova_pix_nil; }
bool THTMLPageMaker_LayoutPassed(const THTMLPageMaker*, tova_pix) { return true; }
TPageEditor* THTMLPageMaker_Editor(const THTMLPageMaker*) { return nullptr; }
int32_t THTMLPageMaker_InterimFormatWait(THTMLPageMaker*) { return 0; }
TPageDepot* THTMLPageMaker_Depot(const THTMLPageMaker*) { return nullptr; }
TPageOutline* THTMLPageMaker_Outline(const THTMLPageMaker*) { return nullptr; }
int32_t TPageDepot_StylePropertyText(TPageDepot*, TPageOutline*, TURLString, tova_pix, int32_t, TString* out)
{
    *out = String_NewSS(nullptr, 0);
    return *out ? TOVA_E_OK : TOVA_E_NOMEM;
}
#ifndef FUZZ_WITH_STYLE_SHEETS
const TCSSPropertyEntry* CSSToken_FindProperty(const char*, int32_t) { return nullptr; }
TString TCSSDict_TupleText(const TStyleTuple*, tova_bool) { return String_NewSS(nullptr, 0); }
tova_bool TElementStyle_InitialValue(TElementStyleStore*, int32_t, TStyleTuple*) { return tova_false; }
void TStyleReader_Open(TStyleReader* reader, const TElementStyleRef*, TElementStyleStore*) { *reader = TStyleReader{}; }
void TStyleReader_Close(TStyleReader*) {}
const TStyleTuple* TStyleReader_FindTuple(const TStyleReader*, int32_t) { return nullptr; }
const uint8_t cTova_Style_TupleSizeTable[TOVA_STYLE_TUPLE_TYPES] = {};
const TStyleNameInfo cTova_Style_NameInfo[TOVA_STYLE_NAME_COUNT] = {};
void TStyleReader_BorderColors(const TStyleReader*, uint32_t out_colors[4]) { out_colors[0] = out_colors[1] = out_colors[2] = out_colors[3] = 0; }
void TStyleTuple_SetWord(TStyleTuple*, int32_t, int32_t) {}
// No tuple is found here, so none is read: the handset colour text of a style object reads 0.
int32_t TStyleTuple_Word(const TStyleTuple*, int32_t) { return 0; }
#endif
