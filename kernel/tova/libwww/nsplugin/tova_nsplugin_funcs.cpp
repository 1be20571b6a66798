// The browser functions offered to plug-ins.
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_npapi_post.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include <cstdio>
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlstring.h"
#include <strings.h>

namespace {

// The plug-in holds only the NPP, and its ndata word leads back to the host's instance record. A
// null npp, or one whose ndata is null, gives null, so callers test the result before using it.
TNSPlugin_Instance* InstanceOf(NPP npp) { return npp ? static_cast<TNSPlugin_Instance*>(npp->ndata) : nullptr; }
TBrowserPane* PaneOf(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    return instance ? instance->fPane : nullptr;
}
TPageDepot* DepotOf(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    return instance ? instance->fPageDepot : nullptr;
}

// Texts handed to a plug-in come from its own allocations: it frees them.
char* PluginCopy(const char* text, int32_t length)
{
    // A negative length means there is no text and gives null. Length zero is still a text: it
    // gives a one-byte block holding just the terminator.
    if (!text || length < 0)
        return nullptr;
    // The scope has to be open while the block is allocated, so that the block counts as the
    // plug-in's memory, under the same tag NPN_MemAlloc uses.
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_PLUGIN);
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy) {
        std::memcpy(copy, text, size_t(length));
        // The source is copied by length and need not be terminated. The extra byte allocated
        // above is for this terminator.
        copy[length] = 0;
    }
    return copy;
}
// A fixed string is reached through a handle, so its text is locked for as long as the copy takes.
// The characters begin TOVA_FIXEDSTRING_TEXT bytes past the locked pointer.
char* PluginCopy(TFixedString fixed)
{
    if (!fixed)
        return nullptr;
    TovaLocked<const char, TFixedString> text(fixed);
    return text.get() ? PluginCopy(text.get() + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(fixed)) : nullptr;
}

// The extension table hands out plain char blocks the plug-in owns, while TNPNFunc_DocumentURL
// returns the host's string handle. This wrapper and the next turn one into the other.
char* TNPNFunc_DocumentURLText(NPP npp) { return PluginCopy(TNPNFunc_DocumentURL(npp)); }
char* TNPNFunc_BaseURLText(NPP npp) { return PluginCopy(TNPNFunc_BaseURL(npp)); }

// The preference is asked for twice: once without a buffer to learn its length, then again to fill
// a block of exactly that length plus a terminator.
char* PrefText(NPP npp, int32_t index)
{
    const TBrowser* browser = TNPNFunc_InstanceBrowser(npp);
    // The -1 for a missing browser lets the single test below cover both that case and a
    // preference that reports no text.
    const int32_t length = browser ? TBrowser_PrefText(browser, index, nullptr, 0) : -1;
    if (length < 0)
        return nullptr;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_PLUGIN);
    char* copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (copy)
        (void)TBrowser_PrefText(browser, index, copy, length + 1);
    return copy;
}
char* TNPNFunc_PrefText142(NPP npp) { return PrefText(npp, 142); }
char* TNPNFunc_PrefText129(NPP npp) { return PrefText(npp, 129); }

// Zero is also the answer when the instance has no browser, so a caller cannot tell that apart
// from a preference that holds 0.
int32_t PrefValue(NPP npp, int32_t index)
{
    const TBrowser* browser = TNPNFunc_InstanceBrowser(npp);
    return browser ? TBrowser_PrefInteger(browser, index) : 0;
}
uint8_t TNPNFunc_PrefByte166(NPP npp) { return uint8_t(PrefValue(npp, 166)); }
int32_t TNPNFunc_PrefValue140(NPP npp) { return PrefValue(npp, 140); }
int32_t TNPNFunc_PrefValue141(NPP npp) { return PrefValue(npp, 141); }
uint8_t TNPNFunc_PrefByte163(NPP npp) { return uint8_t(PrefValue(npp, 163)); }

// The pointer is returned untyped because the extension table offers it to plug-ins. Callers in
// this file cast it back to TAWSEmbedInterface before they pick a slot.
const void* TNPNFunc_EmbedInterface(NPP npp)
{
    return TBrowserWindow_EmbedInterface(TBrowserPane_Window(PaneOf(npp)));
}

// The stream record a plug-in's NPStream stands for, by its two host words.
bool StreamRecord(const NPStream* stream, TPageDepot** outDepot, TPageInclusion_NPStream* out)
{
    // Both words are needed: the depot, and the stream's place in that depot's tree. On false the
    // outputs are left untouched. On true the caller has a copy of the record, so changing it does
    // not change the tree.
    auto* depot = stream ? static_cast<TPageDepot*>(stream->fDepot) : nullptr;
    if (!depot || !stream->fStreamPix)
        return false;
    *out = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, stream->fStreamPix);
    *outDepot = depot;
    return true;
}

// Goes from the stream to its record, to the record's content, to the content's data handle, and
// locks that. A successful lock is to be paired with one TNPNFunc_UnlockStreamData on the same
// stream.
void* TNPNFunc_LockStreamData(NPP, NPStream* stream, int32_t* outLength)
{
    // Cleared first so that each failing return below leaves a length of 0 beside the null
    // pointer.
    if (outLength)
        *outLength = 0;
    TPageDepot* depot = nullptr;
    TPageInclusion_NPStream record{};
    if (!StreamRecord(stream, &depot, &record) || !record.fBase.fContent)
        return nullptr;
    const tova_vhandle data = TContent_Content(record.fBase.fContent);
    void* locked = data ? tova_std_vhandle_lock(data) : nullptr;
    if (locked && outLength)
        *outLength = TContent_CurrentLength(record.fBase.fContent);
    return locked;
}

// No pointer is taken: the data handle is looked up again from the stream. The stream must
// therefore still lead to the same content as when it was locked, or the unlock does not reach
// that data.
void TNPNFunc_UnlockStreamData(NPP, NPStream* stream)
{
    TPageDepot* depot = nullptr;
    TPageInclusion_NPStream record{};
    if (!StreamRecord(stream, &depot, &record) || !record.fBase.fContent)
        return;
    if (const tova_vhandle data = TContent_Content(record.fBase.fContent))
        tova_std_vhandle_unlock(data);
}

// The host makes a font for the embed window from the page's font record
// when the page's font carries none.
using MakeEmbedFontProc = void* (*)(void* window, const void* font, int32_t size, const char* faces,
                                    const void* spec, intptr_t style);

// Looks up, or adds, a font record in the page depot and returns its handle. Only if the record
// has no handle is the embed interface asked to make a font. Zero means no font, and an instance
// without an embed window gets zero even when the page has a suitable font.
uintptr_t TNPNFunc_FindFont(NPP npp, const char* faces, const void* spec, uint32_t style)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    TPageDepot* depot = DepotOf(npp);
    if (!instance || !instance->fAWSEmbedWindow || !depot || !spec)
        return 0;
    // The same spec serves twice: here as the depot's font request, and below, unchanged, as an
    // argument to the embed interface's font maker.
    const auto* request = static_cast<const TPageFontRequest*>(spec);
    // The page's font keeps its family list as long as the page: the depot holds the copy.
    const TFixedString family = faces && *faces ? TPageDepot_KeepString(depot, faces, int32_t(std::strlen(faces)))
                                                : TFixedString{tova_handle_nil};
    const tova_pix font =
        TPageDepot_FindOrMakeFont(depot, family, request, 0, TPageDepot_DocumentCharset(depot, 1));
    TOVA_ASSERT_MSG(font != tova_pix_nil, "db_font != tova_nil");
    if (!font)
        return 0;
    const TPageFont record = TTree_ReadItem<TPageFont>(&depot->fTree, font);
    // A handle the page's font already has is returned as it is. The style argument plays no part
    // on this path; it reaches only the maker below.
    if (record.fFontHandle)
        return record.fFontHandle;
    // What the maker returns is not stored in the page's font record here, so a later call that
    // finds the record still without a handle asks the maker again.
    const auto make = TAWSEmbedInterface_Slot<MakeEmbedFontProc>(
        static_cast<const TAWSEmbedInterface*>(TNPNFunc_EmbedInterface(npp)), kAWSEmbed_CreateFont);
    return make ? uintptr_t(make(instance->fAWSEmbedWindow, &record, record.fSize, faces, spec, intptr_t(style))) : 0;
}

// Host results shrink to three NPAPI codes. Anything other than success or lack of memory, such as
// TOVA_E_INVAL for a bad header, reaches the plug-in as the generic error.
NPError ErrorOf(int32_t result)
{
    return result == TOVA_E_OK      ? NPError(NPERR_NO_ERROR)
           : result == TOVA_E_NOMEM ? NPError(NPERR_OUT_OF_MEMORY_ERROR)
                                    : NPError(NPERR_GENERIC_ERROR);
}

// Compares the first 11 characters, the length of "javascript:", without regard to case, so
// "JavaScript:go()" matches too.
bool IsScriptURL(const char* url) { return strncasecmp(url, "javascript:", 11) == 0; }

// A header of the plug-in's: one the request refuses as no header (no name,
// or a line break that would begin a header line of its own) is the
// plug-in's error; otherwise only memory can have failed.
int32_t AddHeader(TContentRequest* request, const char* name, int32_t nameLength, const char* value,
                  int32_t valueLength)
{
    // A refusal comes back as plain false without a cause, so the cause is worked out afterwards
    // from the arguments.
    if (TContentRequest_AddHTTPHeaderX(request, name, 0, nameLength, value, valueLength))
        return TOVA_E_OK;
    // Searches by length, not up to a terminator, because names and values cut from a POST buffer
    // lie in the middle of it.
    const auto breaks = [](const char* text, int32_t length) {
        return text && (std::memchr(text, '\r', size_t(length)) || std::memchr(text, '\n', size_t(length)));
    };
    // For example, a refused name "X-A" with the value "1\r\nB: 2" gives TOVA_E_INVAL because of
    // the line break, while the same name refused with the value "1" gives TOVA_E_NOMEM.
    return nameLength <= 0 || breaks(name, nameLength) || breaks(value, valueLength) ? TOVA_E_INVAL : TOVA_E_NOMEM;
}

// The body of a POST with header lines: "name: value" lines up to the
// first empty line become request headers, the rest is the body; a buffer
// without any line end is all body.
int32_t AttachHeadersAndBody(TContentRequest* request, const char* buffer, uint32_t length)
{
    // This function sets the request's body itself, so the request must arrive without one.
    TOVA_ASSERT(!request->fPostData);
    uint32_t body = 0;
    // The cutter calls back once for each header and reports where the body starts. For the 8
    // bytes "A: 1\n\nxy" the header A gets the value 1, body becomes 6 and the 2 bytes "xy" are
    // posted.
    const int32_t cut = NPAPI_CutPostBuffer(
        buffer, length,
        [request](const char* name, int32_t nameLength, const char* value, int32_t valueLength) {
            return AddHeader(request, name, nameLength, value, valueLength);
        },
        &body);
    // Stops before a body is attached. Headers already added stay on the request, which the caller
    // tidies after a failure as well.
    if (cut != TOVA_E_OK)
        return cut;
    return TContentRequest_SetPostData(request, TOVA_CONTENT_POST_RAW, buffer + body, int32_t(length - body))
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

// kNone makes a GET and the other two a POST. kRaw posts the buffer untouched, and kWithHeaders
// first splits header lines off its front.
enum class Body { kNone, kRaw, kWithHeaders };

// A URL request of the instance: a navigation of a named pane with a
// target, else a stream of the instance through the page depot.
NPError SendRequest(NPP npp, const char* url, const char* target, uint32_t flags, Body body, uint32_t length,
                    const char* buffer, bool notify, void* notifyData, const TNPNFunc_Header* headers = nullptr,
                    int32_t headerCount = 0)
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    TBrowserPane* pane = PaneOf(npp);
    TBrowser* browser = TBrowserPane_Browser(pane);
    TPageDepot* depot = DepotOf(npp);
    if (!instance || !pane || !browser || !depot || !url)
        return NPERR_GENERIC_ERROR;
    // An empty target counts as none, so "" leads to a stream of the instance while "_blank" leads
    // to a navigation.
    const bool targeted = target && *target;
    // A script URL is refused only where it would have to become a stream. With a target it goes
    // on to the navigation branch below.
    if (!targeted && IsScriptURL(url))
        return NPERR_GENERIC_ERROR;
    // The extra bit must be added before the request is initialised, since the flags are handed
    // over there. Targeted requests do not get it, because they deliver no stream to the instance.
    if (!targeted && (instance->fFlags & TOVA_NSPI_STREAMCONTENT))
        flags |= 0x10000000;
    TContentRequest request;
    // Relative URLs are resolved against the pane's document URL, not against the separate base
    // URL that TNPNFunc_BaseURL may report.
    const TURLString document{TBrowserPane_DocURL(pane)};
    int32_t result = TContentRequest_InitWithRelativeURL(
        &request, TBrowser_ContentClass(browser), flags, body == Body::kNone ? TOVA_CONTENT_METHOD_GET : TOVA_CONTENT_METHOD_POST,
        document, document, url, int32_t(std::strlen(url)), TPageDepot_RequestCharset(depot),
        TBrowser_PaneContent(browser, pane));
    // A request that failed to initialise is not tidied. From here on, failures are carried in
    // result rather than returned, so that control always reaches the tidy at the end.
    if (result != TOVA_E_OK)
        return ErrorOf(result);
    // Stops at the first header that fails. An entry without a name or a value is an error, not
    // skipped. With the default count of 0 the null headers pointer is never read.
    for (int32_t i = 0; result == TOVA_E_OK && i < headerCount; ++i) {
        const TNPNFunc_Header& h = headers[i];
        result = h.fName && h.fValue ? AddHeader(&request, h.fName, int32_t(std::strlen(h.fName)), h.fValue,
                                                 int32_t(std::strlen(h.fValue)))
                                     : TOVA_E_INVAL;
    }
    // A null buffer posts an empty body whatever length says, here and in the branch with headers.
    if (result == TOVA_E_OK && body == Body::kRaw)
        result = TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_RAW, buffer ? buffer : "",
                                             buffer ? int32_t(length) : 0)
                     ? TOVA_E_OK
                     : TOVA_E_NOMEM;
    else if (result == TOVA_E_OK && body == Body::kWithHeaders)
        result = AttachHeadersAndBody(&request, buffer ? buffer : "", buffer ? length : 0);
    const tova_pix self = instance->fNPInstancePix;
    // On this branch notify and notifyData go unused, so a plug-in that asked to be notified gets
    // only the return value.
    if (result == TOVA_E_OK && targeted) {
        // A navigation has no stream: nothing is ever told of it.
        TBrowserPane* named = TBrowserWindow_FindTargetPane(TBrowserPane_Window(pane), pane, target);
        // A pane that already has the target's name takes the request directly. Otherwise the name
        // itself is passed on with the request.
        result = named ? TBrowserPane_RequestLocation(named, pane, &request, nullptr, nullptr)
                       : TBrowserPane_RequestLocationInTarget(pane, target, 4, &request, nullptr);
        // Every navigation failure is flattened to the generic one, lack of memory included. The
        // stream branch keeps its own result, so there ErrorOf can still report
        // NPERR_OUT_OF_MEMORY_ERROR.
        if (result != TOVA_E_OK)
            result = TOVA_E_GENERIC;
    } else if (result == TOVA_E_OK) {
        result = TNSPlugin_RequestStream(depot, self, &request, notify ? tova_true : tova_false, notifyData);
    }
    // Runs once for each initialised request, whether it was sent or not. A return added between
    // the initialisation and this line would skip it.
    TContentRequest_Tidy(&request);
    return ErrorOf(result);
}

// Used for the standard NPN calls, which have no flags argument. TNPNFunc_SendRequest passes the
// flags its caller chose instead.
constexpr uint32_t kPluginRequestFlags = 0x80060;

NPError URLRequest(NPP npp, const char* url, const char* target, Body body, uint32_t length, const char* buffer,
                   bool notify, void* notifyData)
{
    return SendRequest(npp, url, target, kPluginRequestFlags, body, length, buffer, notify, notifyData);
}

NPError NPN_GetURL(NPP npp, const char* url, const char* target)
{
    // The log line comes before SendRequest has checked anything, so null strings are replaced
    // here: printing a null through %s is undefined.
    tovaDebugPrintfPeer("NSPlugin_GetURL url = %s, target = %s, notify = %d\n", url ? url : "", target ? target : "", 0);
    return URLRequest(npp, url, target, Body::kNone, 0, nullptr, false, nullptr);
}
NPError NPN_GetURLNotify(NPP npp, const char* url, const char* target, void* data)
{
    tovaDebugPrintfPeer("NSPlugin_GetURL url = %s, target = %s, notify = %d\n", url ? url : "", target ? target : "", 1);
    return URLRequest(npp, url, target, Body::kNone, 0, nullptr, true, data);
}
NPError NPN_PostURL(NPP npp, const char* url, const char* target, uint32_t length, const char* buffer, NPBool file)
{
    tovaDebugPrintfPeer("NPN_PostURL url = %s, target = %s\n", url ? url : "", target ? target : "");
    // In NPAPI a true file flag means the buffer names a local file to post. That form is turned
    // down before any request is built.
    if (file) {
        TOVA_ASSERT_MSG(tova_false, "tova_false");
        return NPERR_GENERIC_ERROR;
    }
    // The buffer is posted whole. "A: 1\n\nxy" goes out as 8 body bytes here, whereas
    // NPN_PostURLNotify would send the header A and a 2-byte body.
    return URLRequest(npp, url, target, Body::kRaw, length, buffer, false, nullptr);
}
NPError NPN_PostURLNotify(NPP npp, const char* url, const char* target, uint32_t length, const char* buffer, NPBool file,
                      void* data)
{
    tovaDebugPrintfPeer("NPN_PostURLNotify url = %s, target = %s\n", url ? url : "", target ? target : "");
    if (file) {
        TOVA_ASSERT_MSG(tova_false, "tova_false");
        return NPERR_GENERIC_ERROR;
    }
    return URLRequest(npp, url, target, Body::kWithHeaders, length, buffer, true, data);
}
// The stream alone says what to close; the instance and the reason are ignored.
NPError NPN_DestroyStream(NPP, NPStream* stream, NPError) { return TNSPlugin_DestroyNPStream(stream); }

// The host does not offer this call, but the function table needs something callable in its slot,
// so it asserts and reports an error. Several functions below do the same.
NPError NPN_RequestRead(NPStream*, void*)
{
    TOVA_ASSERT(tova_false);
    return NPERR_GENERIC_ERROR;
}
NPError NPN_NewStream(NPP, NPMIMEType, const char*, NPStream**)
{
    TOVA_ASSERT(tova_false);
    return NPERR_GENERIC_ERROR;
}
int32_t NPN_Write(NPP, NPStream*, int32_t, void*)
{
    TOVA_ASSERT(tova_false);
    return 1;
}
void NPN_Status(NPP, const char*) {}

// The result is never null, so a plug-in may read it without a test. No copy is made for the
// plug-in, so unlike the extension table's texts it is not to be freed.
const char* NPN_UserAgent(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    const char* agent = instance ? TNSPlugin_UserAgent(instance->fNSPlugin) : nullptr;
    return agent ? agent : "";
}

void* NPN_MemAlloc(uint32_t size)
{
    // The allocator takes a signed 32-bit size. 0x7FFFFFFF still passes, while 0x80000000 would
    // turn negative in the cast below and is refused.
    if (size > uint32_t(INT32_MAX))
        return nullptr;
    TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_PLUGIN);
    return tova_std_memory_alloc(int32_t(size));
}
void NPN_MemFree(void* block)
{
    // This releases blocks from NPN_MemAlloc and also the texts made by PluginCopy and PrefText,
    // as all of them come from the same allocator.
    if (block)
        tova_std_memory_free(block);
}
uint32_t NPN_MemFlush(uint32_t)
{
    TOVA_ASSERT(tova_false);
    return 0;
}
void NPN_ReloadPlugins(NPBool) { TOVA_ASSERT(tova_false); }
void* NPN_GetJavaEnv()
{
    TOVA_ASSERT(tova_false);
    return nullptr;
}
void* NPN_GetJavaPeer(NPP)
{
    TOVA_ASSERT(tova_false);
    return nullptr;
}

NPError NPN_GetValue(NPP, int32_t variable, void* value)
{
    // The extension table is the one variable served, and the instance is not looked at. The
    // assertion tests the variable alone, so a null value with the right variable fails without
    // asserting.
    if (variable != NPNVextensionTable || !value) {
        TOVA_ASSERT(variable == NPNVextensionTable);
        return NPERR_GENERIC_ERROR;
    }
    *static_cast<const TNSPlugin_ExtensionFuncs**>(value) = TNSPlugin_ExtensionTable();
    return NPERR_NO_ERROR;
}

NPError NPN_SetValue(NPP npp, int32_t variable, void* value)
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    if (variable != NPPVpluginWindowBool || !instance) {
        TOVA_ASSERT(variable == NPPVpluginWindowBool);
        return NPERR_GENERIC_ERROR;
    }
    // The choice between windowed and windowless has to be made before the embed window exists.
    TOVA_ASSERT(!instance->fAWSEmbedWindow);
    // Both bits are cleared first, so exactly one of them is set afterwards however often the
    // plug-in changes its mind.
    instance->fFlags &= ~uint32_t(TOVA_NSPI_WINDOWLESS | TOVA_NSPI_WINDOWED);
    instance->fFlags |= value ? TOVA_NSPI_WINDOWLESS : TOVA_NSPI_WINDOWED;
    return NPERR_NO_ERROR;
}

void NPN_InvalidateRect(NPP, NPRect*) { TOVA_ASSERT(tova_false); }
void NPN_InvalidateRegion(NPP, void*) { TOVA_ASSERT(tova_false); }
void NPN_ForceRedraw(NPP) { TOVA_ASSERT(tova_false); }

// The entries are positional and must follow the member order of NPNetscapeFuncs. NPN_GetValue and
// NPN_SetValue have the same signature, so swapping those two would still compile.
const NPNetscapeFuncs kBrowserFuncs = {
    88,
    9,
    NPN_GetURL,
    NPN_PostURL,
    NPN_RequestRead,
    NPN_NewStream,
    NPN_Write,
    NPN_DestroyStream,
    NPN_Status,
    NPN_UserAgent,
    NPN_MemAlloc,
    NPN_MemFree,
    NPN_MemFlush,
    NPN_ReloadPlugins,
    NPN_GetJavaEnv,
    NPN_GetJavaPeer,
    NPN_GetURLNotify,
    NPN_PostURLNotify,
    NPN_GetValue,
    NPN_SetValue,
    NPN_InvalidateRect,
    NPN_InvalidateRegion,
    NPN_ForceRedraw,
};

// Plug-ins obtain this table through NPN_GetValue. It is positional as well, and several
// neighbours share a signature, the four text functions for instance, so the compiler would not
// notice a wrong order.
const TNSPlugin_ExtensionFuncs kExtensionFuncs = {
    64,
    0,
    TNPNFunc_DocumentURLText,
    TNPNFunc_BaseURLText,
    TNPNFunc_PrefText142,
    TNPNFunc_PrefText129,
    TNPNFunc_PrefByte166,
    TNPNFunc_PrefValue140,
    TNPNFunc_PrefValue141,
    TNPNFunc_PrefByte163,
    TNPNFunc_EmbedInterface,
    TNPNFunc_LockStreamData,
    TNPNFunc_UnlockStreamData,
    TNPNFunc_SetTimer,
    TNPNFunc_ClearTimer,
    TNPNFunc_ClassData,
    TNPNFunc_FindFont,
};

}  // namespace

NPError TNPNFunc_SendRequest(NPP instance, const TNPNFunc_Request* request)
{
    if (!request)
        return NPERR_GENERIC_ERROR;
    // fPost decides first: without it fBodyHasHeaders has no effect and the request is a GET. The
    // headers listed in the request are added in all three cases, before any cut from the body.
    const Body body = !request->fPost ? Body::kNone : request->fBodyHasHeaders ? Body::kWithHeaders : Body::kRaw;
    return SendRequest(instance, request->fURL, request->fTarget, request->fFlags, body, request->fLength,
                       request->fBuffer, request->fNotify != 0, request->fNotifyData, request->fHeaders,
                       request->fHeaderCount);
}

// Both tables are constants that last as long as the program, so a plug-in may keep the pointers.
const NPNetscapeFuncs* TNSPlugin_BrowserFuncs() { return &kBrowserFuncs; }
const TNSPlugin_ExtensionFuncs* TNSPlugin_ExtensionTable() { return &kExtensionFuncs; }

// An instance has a single timer: a second call replaces the procedure and interval of the first.
void TNPNFunc_SetTimer(NPP npp, int32_t interval, void (*proc)(NPP instance))
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    if (!instance)
        return;
    instance->fTimerProc = proc;
    instance->fTimerInterval = interval;
    const bool timed_only = instance->fNSPlugin && (instance->fNSPlugin->fHostFlags & TOVA_NSPLUGIN_HOST_TIMED_ONLY);
    // An interval of INT32_MAX asks for a call on every pass instead of after a delay. For a
    // plug-in marked as timed only it is taken as an ordinary, very long interval.
    if (interval == INT32_MAX && !timed_only) {
        instance->fFlags |= TOVA_NSPI_TIMER_EVERY_PASS;
    } else {
        // The bit must go, or an instance that changes from every pass to a real interval would
        // keep its old mode. The due time is counted from now: at tick 1000 an interval of 50 is
        // due at 1050.
        instance->fFlags &= ~uint32_t(TOVA_NSPI_TIMER_EVERY_PASS);
        instance->fTimerDue = tovaGetTickCountPeer() + uint32_t(interval);
    }
}

// Removing the procedure and the every-pass bit is enough to stop the timer. The interval and due
// time keep their old values until TNPNFunc_SetTimer writes them again.
void TNPNFunc_ClearTimer(NPP npp)
{
    if (TNSPlugin_Instance* instance = InstanceOf(npp)) {
        instance->fTimerProc = nullptr;
        instance->fFlags &= ~uint32_t(TOVA_NSPI_TIMER_EVERY_PASS);
    }
}

// Finds the class by way of the instance and returns the one word from a read of its record.
// TNPNFunc_LockClass is the way to get at the record itself.
uintptr_t TNPNFunc_ClassData(NPP npp)
{
    TNSPlugin_Instance* instance = InstanceOf(npp);
    if (!instance)
        return 0;
    const tova_pix cls = TNSPlugin_InstanceClass(instance->fNSPlugin, instance->fNPInstancePix);
    return TNSPlugin_ReadClass(instance->fNSPlugin, cls).fClassData;
}

TBrowserPane* TNPNFunc_InstancePane(NPP npp) { return PaneOf(npp); }
TBrowser* TNPNFunc_InstanceBrowser(NPP npp) { return TBrowserPane_Browser(PaneOf(npp)); }

// Returns the host's own string handle, not a copy for the plug-in; TNPNFunc_DocumentURLText makes
// that copy.
TFixedString TNPNFunc_DocumentURL(NPP npp) { return TFixedString{TBrowserPane_DocURL(PaneOf(npp))}; }

TFixedString TNPNFunc_BaseURL(NPP npp)
{
    // The current document's base URL is used if it has one. In all other cases, including a pane
    // without a document, the document's URL stands in.
    const TBrowserPane* pane = PaneOf(npp);
    const TNetDoc* doc = pane && pane->fParts ? pane->fParts->fNetDocs.fCurrent : nullptr;
    return doc && doc->fBaseURL ? doc->fBaseURL : TNPNFunc_DocumentURL(npp);
}

int32_t TNPNFunc_DocumentCharset(NPP npp)
{
    const TPageDepot* depot = DepotOf(npp);
    return depot ? TPageDepot_DocumentCharset(depot, 0) : -1;
}

const int32_t* TNPNFunc_BrowserPrefs(NPP npp)
{
    const TBrowser* browser = TNPNFunc_InstanceBrowser(npp);
    // This points into the browser's own preferences, not to a copy, so it must not be used after
    // the browser is gone.
    return browser ? browser->fPrefs : nullptr;
}

// The class record stays locked in the plug-in's tree until TNPNFunc_UnlockClass is called, so
// each non-null result needs one such call. Null means nothing was locked.
TNSPlugin_Class* TNPNFunc_LockClass(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    const tova_pix cls = instance ? TNSPlugin_InstanceClass(instance->fNSPlugin, instance->fNPInstancePix) : 0;
    return cls ? static_cast<TNSPlugin_Class*>(TTree_LockItem(&instance->fNSPlugin->fTree, cls)) : nullptr;
}

// The class is looked up again instead of being passed in, so the instance must still exist and
// belong to the same class as when it was locked.
void TNPNFunc_UnlockClass(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    const tova_pix cls = instance ? TNSPlugin_InstanceClass(instance->fNSPlugin, instance->fNPInstancePix) : 0;
    if (cls)
        TTree_UnlockItem(&instance->fNSPlugin->fTree, cls);
}

// Null covers both a missing instance and one that has no embed window. EmbedProc relies on this
// to decide whether there is anything to draw into.
void* TNPNFunc_EmbedWindow(NPP npp)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    return instance ? instance->fAWSEmbedWindow : nullptr;
}

// Returns the content pointer as the stream's record holds it. No reference is taken here, so the
// caller must not release it on the strength of this call.
TContent* TNPNFunc_StreamContent(NPP, NPStream* stream)
{
    TPageDepot* depot = nullptr;
    TPageInclusion_NPStream record{};
    return StreamRecord(stream, &depot, &record) ? record.fBase.fContent : nullptr;
}

void* TNPNFunc_StreamStreamContent(NPP, NPStream* stream)
{
    TPageDepot* depot = nullptr;
    TPageInclusion_NPStream record{};
    return StreamRecord(stream, &depot, &record) ? record.fStreamContent : nullptr;
}

tova_bool TNPNFunc_InstanceDocRect(NPP npp, TRect* outRect)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    TOVA_ASSERT(outRect && instance && instance->fNSPlugin && instance->fNPInstancePix);
    // Repeats the asserted conditions as an ordinary test, so that the function still answers
    // false where an assertion does not stop the program.
    if (!outRect || !instance || !instance->fNSPlugin || !instance->fNPInstancePix)
        return tova_false;
    return TNSPlugin_InstanceDocRect(instance->fNSPlugin, instance->fNPInstancePix, outRect, nullptr);
}

namespace {

// Where a CSS side came from, by the top three bits of its value's flag byte.
int32_t StyleOrigin(uint8_t flag)
{
    // The shift leaves a number from 0 to 7. For example 0x20 gives 1 and so origin 3, 0x40 gives
    // 2 and origin 2, 0xA0 gives 5 and origin 1, while 0x00 and 0xE0 both end in origin 0.
    switch (flag >> 5) {
    case 1:
    case 6:
        return 3;
    case 2:
        return 2;
    case 3:
    case 4:
    case 5:
        return 1;
    default:
        return 0;
    }
}

// Reports one side as a kind and a value: kind 1 is auto, 2 an integer length, 3 a percentage and
// 0 anything else. The outputs start as auto, 0 and origin 3, which is what a missing reader or an
// unset property leaves.
void StyleSide(TStyleReader* reader, int32_t name, int32_t* outKind, int32_t* outValue, int32_t* outOrigin)
{
    *outKind = 1;
    *outValue = 0;
    *outOrigin = 3;
    const TStyleTuple* t = reader ? TStyleReader_FindTuple(reader, name) : nullptr;
    if (!t)
        return;
    *outOrigin = StyleOrigin(t->fFlag);
    // An explicit auto keeps the starting kind and value but already has the origin of its own
    // tuple, which sets it apart from a property that is not there.
    if (t->fEnum == TOVA_STYLE_ENUM_AUTO)
        return;
    const int32_t v = TStyleTuple_Word(t, 0);
    // Percentages are stored in thousandths and cut to whole numbers: 50000 is reported as 50 and
    // 12500 as 12.
    if (t->fType == TOVA_STYLE_TUPLE_INTEGER) {
        *outKind = 2;
        *outValue = v;
    } else if (t->fType == TOVA_STYLE_TUPLE_FLOAT && (t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PERCENT) {
        *outKind = 3;
        *outValue = v / 1000;
    } else {
        *outKind = 0;
    }
}

}  // namespace

void TNPNFunc_GetEmbedStyleSize(NPP npp, int32_t* outWidthKind, int32_t* outWidth, int32_t* outWidthOrigin,
                                int32_t* outHeightKind, int32_t* outHeight, int32_t* outHeightOrigin)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    TPageEditor* editor = nullptr;
    const tova_pix element =
        instance ? TNSPlugin_InstanceElement(instance->fNSPlugin, instance->fNPInstancePix, &editor) : tova_pix_nil;
    TElementStyleStore* store = element ? TPageEditor_StyleStore(editor) : nullptr;
    // A null reader makes StyleSide write its defaults, so all six outputs are set even when the
    // instance has no element or style store.
    if (!store) {
        StyleSide(nullptr, TOVA_STYLE_NAME_WIDTH, outWidthKind, outWidth, outWidthOrigin);
        StyleSide(nullptr, TOVA_STYLE_NAME_HEIGHT, outHeightKind, outHeight, outHeightOrigin);
        return;
    }
    // The reader is opened on the address of this local copy, so the copy has to outlive the
    // reader. Both sides are read before the reader is closed.
    const TElementStyleRef computed = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    StyleSide(&reader, TOVA_STYLE_NAME_WIDTH, outWidthKind, outWidth, outWidthOrigin);
    StyleSide(&reader, TOVA_STYLE_NAME_HEIGHT, outHeightKind, outHeight, outHeightOrigin);
    TStyleReader_Close(&reader);
}

// Takes the kinds TNPNFunc_GetEmbedStyleSize reports: 0 leaves a side alone, 1 sets auto, 2 pixels
// and any other a percentage. The sides become style properties of the embed's document node.
int32_t TNPNFunc_SetEmbedStyleSize(NPP npp, int32_t widthKind, int32_t width, int32_t heightKind, int32_t height)
{
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    TPageEditor* editor = nullptr;
    const tova_pix element =
        instance ? TNSPlugin_InstanceElement(instance->fNSPlugin, instance->fNPInstancePix, &editor) : tova_pix_nil;
    // Each lookup runs only if the one before it succeeded, so instance and editor are not touched
    // when null. A break anywhere in the chain ends in TOVA_E_NOTFOUND.
    const tova_pix node = element ? TPageEditor_Read(editor, element, &TEditorElement::fDocNode) : tova_pix_nil;
    TBrowserPageParts* parts = node ? TBrowserPane_PageParts(instance->fPane) : nullptr;
    if (!parts)
        return TOVA_E_NOTFOUND;
    const struct {
        const char* fName;
        int32_t fKind, fValue;
    } sides[] = {{"width", widthKind, width}, {"height", heightKind, height}};
    int32_t result = TOVA_E_OK;
    for (const auto& side : sides) {
        // Width goes first. If it fails, height is not tried and the width's error is returned; if
        // height fails, the new width stays in place.
        if (side.fKind == 0 || result != TOVA_E_OK)
            continue;
        // The longest text possible is "-2147483648px", 13 characters and a terminator, so nothing
        // is cut off. Kind 2 with 300 gives "300px" and kind 3 with 50 gives "50%".
        char text[24];
        const int32_t length = side.fKind == 1   ? std::snprintf(text, sizeof text, "auto")
                               : side.fKind == 2 ? std::snprintf(text, sizeof text, "%dpx", side.fValue)
                                                 : std::snprintf(text, sizeof text, "%d%%", side.fValue);
        result = THTMLPageMaker_SetStyleProperty(&parts->fPageMaker, node, side.fName, int32_t(std::strlen(side.fName)),
                                                 text, length, tova_false, 0);
    }
    return result;
}

namespace {

// The inclusion of the stream that carries the embed's own data.
bool SourceInclusion(NPP npp, TPageInclusion* out)
{
    // The stream is found through the embed's own place in the depot, and only the inclusion part
    // of its record is read. On false the output is not written.
    const TNSPlugin_Instance* instance = InstanceOf(npp);
    TPageDepot* depot = DepotOf(npp);
    const tova_pix stream =
        instance && depot ? TNSPlugin_FindSourceStream(depot, instance->fPageEmbedPix) : tova_pix_nil;
    if (!stream)
        return false;
    *out = TTree_ReadItem<TPageInclusion>(&depot->fTree, stream);
    return true;
}

}  // namespace

TContent* TNPNFunc_SourceContent(NPP npp)
{
    TPageInclusion base{};
    return SourceInclusion(npp, &base) ? base.fContent : nullptr;
}

int32_t TNPNFunc_SourceURL(NPP npp, TFixedString* outURL, uint32_t* outWord)
{
    // The outputs are set before the first return, so a failing call leaves a nil URL rather than
    // whatever the caller had there.
    if (outURL)
        *outURL = tova_handle_nil;
    if (outWord)
        *outWord = 0;
    TPageInclusion base{};
    if (!outURL || !SourceInclusion(npp, &base))
        return TOVA_E_NOTFOUND;
    // Once the stream has content, the content's URL is preferred; before that, the URL kept in
    // the inclusion is used.
    const TFixedString url = base.fContent ? TContent_URL(base.fContent) : base.fURL;
    TovaLocked<const char, TFixedString> text(url);
    if (!text.get())
        return TOVA_E_NOTFOUND;
    *outURL = FixedString_NewSS(text.get() + TOVA_FIXEDSTRING_TEXT, TFixedString_Length(url));
    // The caller receives a newly made string, not the stream's own handle, so it stays valid
    // whatever becomes of the stream. A nil string here means the copy could not be made.
    return *outURL ? TOVA_E_OK : TOVA_E_NOMEM;
}

void TNPNFunc_ViewRect(NPP npp, TRect* outRect)
{
    if (!outRect)
        return;
    *outRect = TRect{};
    // The position is the scroll offset, so a view of 800 by 600 scrolled down by 200 gives {0,
    // 200, 800, 600}. Without a layout the rectangle stays all zero.
    if (const TPageLayout* layout = TBrowserPane_PageLayout(PaneOf(npp)))
        *outRect = TRect{layout->fScrollX, layout->fScrollY, layout->fViewWidth, layout->fViewHeight};
}

namespace {

// The embed interface's drawing procedures take the plug-in's arguments as
// they are; without an embed window there is nothing to draw into (nil).
template <typename Proc>
Proc EmbedProc(NPP npp, int32_t slot)
{
    // The window test comes first, so the interface is not fetched for a missing instance. Proc
    // must match the procedure the slot holds, because the compiler cannot check one against the
    // other.
    return TNPNFunc_EmbedWindow(npp)
               ? TAWSEmbedInterface_Slot<Proc>(
                     static_cast<const TAWSEmbedInterface*>(TNPNFunc_EmbedInterface(npp)), slot)
               : nullptr;
}

}  // namespace

uintptr_t TNPNFunc_HostProc9(NPP npp, uintptr_t word)
{
    const auto proc = EmbedProc<uintptr_t (*)(uintptr_t)>(npp, kAWSEmbed_Word9);
    // Zero can mean either that there was no procedure to call or that the procedure itself
    // returned 0.
    return proc ? proc(word) : 0;
}

int32_t TNPNFunc_DrawText(NPP npp, void* window, void* dc, void* font, const char* text, int32_t length,
                          int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color)
{
    using Proc = void (*)(void*, void*, void*, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                          uint32_t);
    const auto proc = EmbedProc<Proc>(npp, kAWSEmbed_DrawText);
    if (proc)
        proc(window, dc, font, text, length, charset, x, y, width, height, color);
    // The result says only whether there was a procedure to call, not whether anything was drawn.
    // The same holds for the four functions that follow.
    return proc ? 1 : 0;
}

int32_t TNPNFunc_FillRect(NPP npp, void* window, void* dc, const TRect* rect, uint32_t color)
{
    const auto proc = EmbedProc<void (*)(void*, void*, const TRect*, uint32_t)>(npp, kAWSEmbed_FillRect);
    if (proc)
        proc(window, dc, rect, color);
    return proc ? 1 : 0;
}

int32_t TNPNFunc_DrawPixelMap(NPP npp, void* window, void* dc, const void* map, const TRect* rect, int32_t sourceX,
                              int32_t sourceY)
{
    using Proc = void (*)(void*, void*, const void*, const TRect*, int32_t, int32_t);
    const auto proc = EmbedProc<Proc>(npp, kAWSEmbed_DrawPixelMap);
    if (proc)
        proc(window, dc, map, rect, sourceX, sourceY);
    return proc ? 1 : 0;
}

int32_t TNPNFunc_InvalidateRect(NPP npp, void* window, const TRect* rect)
{
    // This is the working way for a plug-in to ask for a repaint; NPN_InvalidateRect in the
    // standard table only asserts.
    const auto proc = EmbedProc<void (*)(void*, const TRect*)>(npp, kAWSEmbed_InvalidateRect);
    if (proc)
        proc(window, rect);
    return proc ? 1 : 0;
}

int32_t TNPNFunc_UpdateWindow(NPP npp, void* window)
{
    const auto proc = EmbedProc<void (*)(void*)>(npp, kAWSEmbed_Update);
    if (proc)
        proc(window);
    return proc ? 1 : 0;
}

// All four pointers are written without a test, so the caller must supply every one of them.
void TNPNFunc_Version(int32_t* pluginMajor, int32_t* pluginMinor, int32_t* browserMajor, int32_t* browserMinor)
{
    *pluginMajor = 0;
    *pluginMinor = 11;
    *browserMajor = 0;
    *browserMinor = 9;
}
