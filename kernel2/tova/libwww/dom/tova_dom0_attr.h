// The level-0 ("browser") attributes: window, navigator, screen, history,
// location, the tool bars, the plug-in and MIME-type arrays and their
// entries, and the frame collection. One static table of 68 attribute
// records in name order, the module's lookups, the map from the window's
// handler attributes to event types, and the attribute family routines.
//
// Every family routine reads or changes the browser's state at the moment of
// the call; nothing is cached here.
#pragma once

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/dom/tova_dom_bind.h"

namespace tova2 {

inline constexpr int32_t TOVA_DOM0_ATTR_COUNT = 68;
inline constexpr int32_t TOVA_DOM0_ATTR_BUCKETS = 47;
inline constexpr int32_t TOVA_DOM0_IF_MimeType = TOVA_DOM0_MIMETYPE;
inline constexpr int32_t TOVA_DOM0_IF_Window = TOVA_DOM0_WINDOW;

// The navigator's and screen's settings the browser hands over when the
// binding class is set up.
enum : int32_t {
    TOVA_DOM0_CFG_APPCODENAME = 0,
    TOVA_DOM0_CFG_APPNAME = 1,
    TOVA_DOM0_CFG_APPVERSION = 2,
    TOVA_DOM0_CFG_TEXTS = 3,
};
enum : int32_t {
    TOVA_DOM0_CFG_WIDTH = 0,
    TOVA_DOM0_CFG_HEIGHT,
    TOVA_DOM0_CFG_AVAILTOP,
    TOVA_DOM0_CFG_AVAILLEFT,
    TOVA_DOM0_CFG_AVAILWIDTH,
    TOVA_DOM0_CFG_AVAILHEIGHT,
    TOVA_DOM0_CFG_COLORDEPTH,
    TOVA_DOM0_CFG_PIXELDEPTH,
    TOVA_DOM0_CFG_NUMBERS,
};
struct TDOMNavigatorConfig {
    const char* fText[TOVA_DOM0_CFG_TEXTS];
    int32_t fNumber[TOVA_DOM0_CFG_NUMBERS];
};
// The browser's values: "Mozilla", "Talvex FullBrowser", "4.08", 640 x 400, depth 32.
extern const TDOMNavigatorConfig kTDOMBrowserNavigatorConfig;

// What the binding class keeps for the level-0 members (each text a block of
// the memory manager; the user agent a shared fixed string, nil when none).
struct TDOMClassSettings {
    TDOMNavigatorConfig fConfig;
    char* fConfigText[TOVA_DOM0_CFG_TEXTS];
    TFixedString fUserAgent;
    char* fLanguage;
    char* fPlatform;
    struct TDOMTimer* fTimers;  // nearest first
    int32_t fNextTimerId;
    int32_t fTimerCount;
    uint32_t fLastTick;
    struct TDOMDialogParam* fDialogs;
};
// Copies the configuration's texts and sets the language "ja-JP" and the
// platform "BREK"; 0 with nothing left on memory failure.
tova_bool TDOMClassSettings_Initialize(TDOMClassSettings* settings, const TDOMNavigatorConfig* config);
void TDOMClassSettings_Finalize(TDOMClassSettings* settings);
// Replace a text by a copy; 0 on memory failure (the old one stays).
tova_bool TDOMClassSettings_SetUserAgent(TDOMClassSettings* settings, const char* text);
tova_bool TDOMClassSettings_SetText(char** slot, const char* text);

// Interface masks of the level-0 tables: bit n for interface n of module 0.
constexpr uint32_t DOM0_Mask(int32_t type) { return 1u << (type & 0xFF); }
inline constexpr uint32_t TOVA_DOM0_MASK_WINDOW = DOM0_Mask(TOVA_DOM0_WINDOW);
inline constexpr uint32_t TOVA_DOM0_MASK_LOCATION = DOM0_Mask(TOVA_DOM0_LOCATION);
inline constexpr uint32_t TOVA_DOM0_MASK_HISTORY = DOM0_Mask(TOVA_DOM0_HISTORY);
inline constexpr uint32_t TOVA_DOM0_MASK_NAVIGATOR = DOM0_Mask(TOVA_DOM0_NAVIGATOR);

const TDOMAttrRecord* DOM0_LookupAttr(const char* name, int32_t length, int32_t id);
// A copy of the value's text in a block of the memory manager; nil after the memory error.
char* TDOMUtil_TextCopy(TJSThread* state, const TDOMValue* value);
// The trace line of an attribute family routine of any level: the interface
// and attribute names, then "DOMBind::attribute " and the routine's name.
void TDOMAttr_TraceFamily(TDOMBind* bind, TJSThread* state, TJSObject object, const TDOMAttrRecord* info,
                          const char* routine);
// The event type of a window's handler attribute: onblur 18, onfocus 17,
// onload 9, onunload 10; -1 for any other record.
int32_t DOM0_EventOfAttr(const TDOMAttrRecord* record);

// ---- Family routines ----------------------------------------------------------------------
int32_t DOM0_MixAttr_DOMString(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_DOMString(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_DOMString_cfg(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_DOMString_history(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_Plugin(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_SimpleList(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_SimpleObj(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_Window(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_boolean(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_long(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_long_cfg(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_ROAttr_unsignedlong(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_RWAttr_DOMString(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_RWAttr_DOMString_url(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_RWAttr_SimpleObj(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_RWAttr_Window(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_RWAttr_long(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);
int32_t DOM0_RWAttr_DOMFunction_script(TDOMBind*, TJSThread*, TJSObject, const TDOMAttrRecord*, TDOMValue*, int32_t);

}  // namespace tova2
