// Host layer: the glue's preference block and its application to the core.
//
// The host sets the block before the core (and its tank) exists, so short
// texts (names, addresses) are kept in the block itself and longer ones cut
// to fit; the two that can run long (a style sheet, a list of hosts) live in
// the platform's memory and are kept whole. While the core runs, every
// applying setter sends the whole block as one preference set.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/texts/sk3atx_PrefTexts.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"

struct CBrowserGlue;

inline constexpr int32_t kGlueText_Capacity = 1024;
struct TGlueFixedText {
    char fText[kGlueText_Capacity];
};
void GlueFixedText_Set(TGlueFixedText* text, const char* value);

inline constexpr int32_t kGluePref_FontSizeCount = 7;

// In the order the glue declares them; every field starts at zero or empty.
struct TGluePrefs {
    TGlueFixedText fPrimaryDNS;
    TGlueFixedText fSecondaryDNS;
    TGlueFixedText fProxyHost;
    THostText fNoProxyFor;
    int32_t fUseProxy;
    int32_t fProxyHTTPPort;
    int32_t fProxyHTTPSPort;
    int32_t fUseHTTP11OverProxy;
    int32_t fHTTPConnectTimeout;
    int32_t fCookieMode;
    int32_t fMaxTotalCookies;
    int32_t fMaxCookiesPerDomain;
    int32_t fMaxLengthPerCookie;
    int32_t fHeapSize;
    int32_t fL1CacheEntries;
    int32_t fL1CacheTotalSize;
    int32_t fL1CacheContentSize;
    int32_t fL2CacheEntries;
    int32_t fL2CacheTotalSize;
    int32_t fL2CacheContentSize;
    int32_t fCacheMode;
    int32_t fUnsetWord;  // no setter; always 0
    int32_t fCSSMode;
    TGlueFixedText fUserAgent;
    TGlueFixedText fUserAgentSerial;
    int32_t fEnableJavaScript;
    int32_t fDisplayTable;
    int32_t fDisplayImage;
    int32_t fAnimateImage;
    THostText fDefaultStyleSheet;
    int32_t fSingleSelectDefaultSize;
    int32_t fMultipleSelectDefaultSize;
    int32_t fTextAreaDefaultRows;
    int32_t fTextAreaDefaultCols;
    int32_t fBlinkOnPeriod;
    int32_t fBlinkOffPeriod;
    int32_t fMaxPageSize;
    int32_t fFitIntoPane;
    int32_t fEnableFrameSet;
    int32_t fEnableIFrame;
    int32_t fLangset;
    int32_t fLangset2;  // the same value again
    int32_t fCanvasMarginWidth;
    int32_t fCanvasMarginHeight;
    int32_t fMaxHistories;
    int32_t fMaxVisits;
    int32_t fDaysToExpireVisits;
    int32_t fEnableTabIndex;
    int32_t fEnableScrollbar;
    int32_t fEnableMouseEvent;
    int32_t fEnableWordwrap;
    int32_t fEnableKinsoku;
    int32_t fColorMode;
    int32_t fGrayScaleTransparency;
    TGlueFixedText fFontFaceFixed;
    TGlueFixedText fFontFaceProportional;
    int32_t fFontSize[kGluePref_FontSizeCount];  // twice the given sizes
    int32_t fBaseLineGap;
    int32_t fProgressiveDisplayContent;
    int32_t fUseItalicFont;
    int32_t fUseBoldFont;
    int32_t fUseUnderlinedFont;
    int32_t fUseStrikedFont;
    int32_t fEnableBlink;
    int32_t fEnableMarquee;
    int32_t fEnableSup;
    int32_t fEnableSub;
    // Host settings kept with the block.
    int32_t fOSLocale;
    int32_t fFlashHeapSize;
};

// The zoom step of a ZoomRate 0 to 6 (8/1 ... 1/4); 1/1 for other rates.
struct TZoomFraction {
    int32_t fNumerator;
    int32_t fDenominator;
};
TZoomFraction Glue_ZoomFraction(int32_t zoomRate);

// Splits a user agent at its first ";ser": the prefix is the text before it
// followed by ")", the serial the text after the ";" without the text's last
// character. 0 (outputs untouched) when there is no ";ser".
int32_t UserAgent_SplitSerial(const char* userAgent, TGlueFixedText* prefix, TGlueFixedText* serial);
// The full user agent for the glue's own requests: the prefix without its
// final ")", then ";", the serial and ")"; the prefix alone without a serial.
void UserAgent_Rebuild(const TGluePrefs* prefs, TGlueFixedText* out);

// Nothing before the start; otherwise the start-up set (values 33, 74, 134)
// or the whole block, each sent as one set.
void CBrowserGlue_ApplyStartupPreferences(CBrowserGlue* glue);
void CBrowserGlue_ApplyPreferences(CBrowserGlue* glue);
// Frees the block's texts in the platform's memory (the library's end).
void GluePrefs_ReleaseTexts(TGluePrefs* prefs);
