// The functions a plug-in calls the browser through: the published table
// and this host's extension table (NPN_GetValue variable 101). Each finds
// its instance through the NPP's `ndata`.
#pragma once

#include "tova/libwww/nsplugin/tova_npapi.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

struct TBrowser;
struct TBrowserPane;
struct TContent;

struct TNSPlugin_ExtensionFuncs {
    uint16_t size;
    uint16_t version;
    char* (*documentURLText)(NPP instance);
    char* (*baseURLText)(NPP instance);
    char* (*prefText142)(NPP instance);
    char* (*prefText129)(NPP instance);
    uint8_t (*prefByte166)(NPP instance);
    int32_t (*prefValue140)(NPP instance);
    int32_t (*prefValue141)(NPP instance);
    uint8_t (*prefByte163)(NPP instance);
    const void* (*embedInterface)(NPP instance);
    void* (*lockStreamData)(NPP instance, NPStream* stream, int32_t* outLength);
    void (*unlockStreamData)(NPP instance, NPStream* stream);
    void (*setTimer)(NPP instance, int32_t interval, void (*proc)(NPP instance));
    void (*clearTimer)(NPP instance);
    uintptr_t (*classData)(NPP instance);
    uintptr_t (*findFont)(NPP instance, const char* faces, const void* spec, uint32_t style);
};

const NPNetscapeFuncs* TNSPlugin_BrowserFuncs();
const TNSPlugin_ExtensionFuncs* TNSPlugin_ExtensionTable();

void TNPNFunc_SetTimer(NPP instance, int32_t interval, void (*proc)(NPP instance));
void TNPNFunc_ClearTimer(NPP instance);
uintptr_t TNPNFunc_ClassData(NPP instance);

// What the kernel's own plug-in glue asks directly, with an NPP the host
// has pointed at its instance.
TBrowserPane* TNPNFunc_InstancePane(NPP instance);
TBrowser* TNPNFunc_InstanceBrowser(NPP instance);
// The pane's document URL and base (the document's base, else its URL): not copies.
TFixedString TNPNFunc_DocumentURL(NPP instance);
TFixedString TNPNFunc_BaseURL(NPP instance);
// The character set of the pane's document as received; -1 without a page.
int32_t TNPNFunc_DocumentCharset(NPP instance);
// The browser's preference values, by preference number.
const int32_t* TNPNFunc_BrowserPrefs(NPP instance);
TNSPlugin_Class* TNPNFunc_LockClass(NPP instance);
void TNPNFunc_UnlockClass(NPP instance);
void* TNPNFunc_EmbedWindow(NPP instance);
TContent* TNPNFunc_StreamContent(NPP instance, NPStream* stream);
// A stream's stream content: this host makes none, so always nil.
void* TNPNFunc_StreamStreamContent(NPP instance, NPStream* stream);
// The instance's rectangle on its page, in document coordinates; 0 while it has no box.
tova_bool TNPNFunc_InstanceDocRect(NPP instance, TRect* outRect);
// The CSS width and height of the embed's element: kind (1 auto, 2 pixels,
// 3 percent, 0 none readable), value, and where the value came from
// (3 none given).
void TNPNFunc_GetEmbedStyleSize(NPP instance, int32_t* outWidthKind, int32_t* outWidth, int32_t* outWidthOrigin,
                                int32_t* outHeightKind, int32_t* outHeight, int32_t* outHeightOrigin);
// Writes the element's CSS width and height as "auto" (kind 1), pixels (2)
// or a percentage (3); kind 0 leaves the side alone. The style attribute
// writer's result: TOVA_E_NOTFOUND for an instance without its element.
int32_t TNPNFunc_SetEmbedStyleSize(NPP instance, int32_t widthKind, int32_t width, int32_t heightKind, int32_t height);
// The content of the embed's own data; nil while it has none.
TContent* TNPNFunc_SourceContent(NPP instance);
// A new fixed string with the URL of the embed's own data: its content's,
// else the one asked for. TOVA_E_NOTFOUND without such a stream.
int32_t TNPNFunc_SourceURL(NPP instance, TFixedString* outURL, uint32_t* outWord);
// The scroll position and the view's size.
void TNPNFunc_ViewRect(NPP instance, TRect* outRect);
// The embed interface's procedures 9 to 14 with the NPP dropped; the drawing
// forwards answer 1 when the procedure ran, 0 without an embed window.
uintptr_t TNPNFunc_HostProc9(NPP instance, uintptr_t word);
int32_t TNPNFunc_DrawText(NPP instance, void* window, void* dc, void* font, const char* text, int32_t length,
                          int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color);
int32_t TNPNFunc_FillRect(NPP instance, void* window, void* dc, const TRect* rect, uint32_t color);
int32_t TNPNFunc_DrawPixelMap(NPP instance, void* window, void* dc, const void* map, const TRect* rect,
                              int32_t sourceX, int32_t sourceY);
int32_t TNPNFunc_InvalidateRect(NPP instance, void* window, const TRect* rect);
int32_t TNPNFunc_UpdateWindow(NPP instance, void* window);
// A URL request of the kernel's own plug-in glue, sent as the plug-in API's
// requests are (the URL resolved against the pane's document, which is the
// referrer; with a target loaded into that pane, else a stream of the
// instance, told of its end when `fNotify` is set) with the glue's content
// request flags and request headers. A POST's buffer is the body, or with
// `fBodyHasHeaders` header lines, an empty line and the body. A header
// holding a line end is refused (NPERR_GENERIC_ERROR).
struct TNPNFunc_Header {
    const char* fName;
    const char* fValue;
};
struct TNPNFunc_Request {
    const char* fURL;
    const char* fTarget;
    uint32_t fFlags;
    tova_bool fPost;
    tova_bool fBodyHasHeaders;
    const char* fBuffer;
    uint32_t fLength;
    tova_bool fNotify;
    void* fNotifyData;
    const TNPNFunc_Header* fHeaders;
    int32_t fHeaderCount;
};
NPError TNPNFunc_SendRequest(NPP instance, const TNPNFunc_Request* request);
void TNPNFunc_Version(int32_t* pluginMajor, int32_t* pluginMinor, int32_t* browserMajor, int32_t* browserMinor);
