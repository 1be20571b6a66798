// Browser preferences: the set the host hands over with only the values it
// changes marked, the browser's copy of every applied value, and the order in
// which applying a set pushes values into the network, the page depot, the
// page maker and the channels. Values no part takes at once stay in the copy
// for the parts that read them later (new windows among them).
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowser;

inline constexpr int32_t TBROWSER_PREF_COUNT = 145;
inline constexpr int32_t TBROWSER_PREF_CACHE_EVICT_MODE = 17;      // 0 never, 1 unless guarded, 2 always
inline constexpr int32_t TBROWSER_PREF_COOKIE_MODE = 21;           // 0 confirms every cookie
inline constexpr int32_t TBROWSER_PREF_FILE_CHANNEL_OFF = 31;      // non-zero: no "file:" channel
inline constexpr int32_t TBROWSER_PREF_MAGNIFICATION = 76;
inline constexpr int32_t TBROWSER_PREF_MIN_LOADING_WAIT = 96;      // -1: none
inline constexpr int32_t TBROWSER_PREF_USER_AGENT = 100;
inline constexpr int32_t TBROWSER_PREF_KEEP_DECODED_IMAGES = 108;  // 0: images may be released
inline constexpr int32_t TBROWSER_PREF_PROXY_HOST = 114;
inline constexpr int32_t TBROWSER_PREF_SCRIPT_OFF_BITS = 119;      // mask 0x600 of new windows
inline constexpr int32_t TBROWSER_PREF_SEND_COOKIES = 120;
inline constexpr int32_t TBROWSER_PREF_SEND_REFERER = 122;
inline constexpr int32_t TBROWSER_PREF_HOME_URL = 125;

enum TBrowserPrefKind : int32_t { TBROWSER_PREF_INTEGER, TBROWSER_PREF_TEXT, TBROWSER_PREF_SHARED_TEXT };
TBrowserPrefKind TBrowserPref_Kind(int32_t index);

// One value of each kind; which one an index holds is its kind. The texts
// belong to the record that holds them.
union TBrowserPrefValue {
    int32_t fInteger;
    TString fText;          // nil: none
    TFixedString fShared;   // nil: none
};

// The host's set: the 145 values, then a set flag for each (0: not set).
struct TBrowserPrefSet {
    TBrowserPrefValue fValue[TBROWSER_PREF_COUNT];
    int32_t fSet[TBROWSER_PREF_COUNT];
};

// Every value cleared; every flag 1 when `mark` is non-zero, else 0.
void TBrowserPrefSet_Initialize(TBrowserPrefSet* set, tova_bool mark);
// Frees the set's texts and drops its shared texts' references.
void TBrowserPrefSet_Finalize(TBrowserPrefSet* set);
// Every index but the unset texts and cache limits marked with its default.
void TBrowserPrefSet_SetDefault(TBrowserPrefSet* set);
// Marks an integer index with the value.
void TBrowserPrefSet_SetInteger(TBrowserPrefSet* set, int32_t index, int32_t value);
// Marks a text or shared-text index with a copy of the text; 0 (nothing
// marked) without memory for it. A nil text marks the index with none.
tova_bool TBrowserPrefSet_SetText(TBrowserPrefSet* set, int32_t index, const char* text);

// The browser's copy (member fPref): the 145 values without flags; its
// texts are its own copies.
struct TBrowserPref {
    int32_t fValue[TBROWSER_PREF_COUNT];  // the integers (0 at text indexes)
    TString fText[TBROWSER_PREF_COUNT];   // the texts (nil elsewhere)
    TFixedString fShared[TBROWSER_PREF_COUNT];
};
// Frees the copy's texts; every value 0.
void TBrowserPref_Clear(TBrowserPref* self);

// Applies the set (the caller keeps it).
void TBrowser_SetPref(TBrowser* browser, const TBrowserPrefSet* set);
// Applies the default set, as set-up does.
void TBrowser_SetDefaultPref(TBrowser* browser);
// The copy's text of a text index (nil when none); the copy owns it.
TString TBrowser_GetPrefText(const TBrowser* browser, int32_t index);
TFixedString TBrowser_GetPrefSharedText(const TBrowser* browser, int32_t index);

}  // namespace tova2
