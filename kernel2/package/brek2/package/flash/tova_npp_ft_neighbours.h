// What the FlashTiny plug-in asks of the plug-in host and the browser that
// they do not give yet, in its simplest working form: the URL requests and
// stream closing of the browser functions, a stream's answer status and
// type, a content's failure bits and the pane's icon images.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace tova2 {

struct TBrowserPane;
struct TContent;
struct TPageDepot;

// The plug-in's URL requests (with no target the answer comes back to the
// instance as a stream): 0 requested, 5 no memory, 1 failure. Until the
// host sends plug-in requests they go to the procedure set below (none:
// failure).
using TNPNFunc_RequestProc = NPError (*)(NPP npp, const char* url, const char* target, uint32_t length,
                                         const char* data);
void TNPNFunc_SetRequestProc(TNPNFunc_RequestProc proc);
NPError TNPNFunc_GetURL(NPP npp, const char* url, const char* target);
NPError NPN_PostURL(NPP npp, const char* url, const char* target, uint32_t length, const char* data, NPBool file);
// Marks a plug-in stream closed (the host ends it at its next step).
void TNPNFunc_CloseNPStream(NPP npp, NPStream* stream, NPError reason);
// The answer status of a stream's response (its headers' status line), 0 none.
int32_t TNPNFunc_StreamStatus(NPP npp, const NPStream* stream);
// The content type id of a stream's content: the host hands a class only
// streams of its own types.
int32_t TNPNFunc_StreamContentType(NPP npp, const NPStream* stream);
// Whether a content's status word has its error bits (values 2 or 4).
tova_bool TContent_HasErrorStatus(const TContent* content);
// Whether the page's depot refuses plug-in animations (no depot flag of
// this line says so yet: its bit 0 marks a started depot).
tova_bool TPageDepot_RefusesPlugins(const TPageDepot* depot);
// The pane's image of an index (121-123: the animation icons), nil none.
const TWWWPixelMap* TBrowserPane_IconImage(TBrowserPane* pane, int32_t index);

}  // namespace tova2
