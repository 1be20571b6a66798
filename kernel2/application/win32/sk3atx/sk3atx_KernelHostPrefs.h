// The host core's preference block: every value of the SetPref* exports
// and of SetCharcode, kept between starts, and the conversions on the way
// to the browser's preference set.
#pragma once

#include <cstdint>

namespace tova2 {

// The integer preferences with the value each holds until the host sets it
// (the browser's own default where the block feeds one).
#define KERNEL2_INTEGER_PREFS(X)                                                                                    \
    X(UseProxy, 0) X(ProxyHTTPPort, 8080) X(ProxyHTTPSPort, 8080) X(UseHTTP11OverProxy, 0)                          \
    X(HTTPConnectTimeout, 0) X(CookieMode, 0) X(MaxTotalCookies, 1000) X(MaxCookiesPerDomain, 10)                   \
    X(MaxLengthPerCookie, 4096) X(MaxHistories, 10) X(MaxVisits, 100) X(DaysToExpireVisits, -1) X(HeapSize, 0)      \
    X(MaxPageSize, 0) X(L1CacheEntries, 0) X(L1CacheTotalSize, 0) X(L1CacheContentSize, 0) X(L2CacheEntries, 0)     \
    X(L2CacheTotalSize, 0) X(L2CacheContentSize, 0) X(CSSMode, 0) X(EnableJavaScript, 1) X(DisplayTable, 1)         \
    X(DisplayImage, 1) X(AnimateImage, 1) X(FitIntoPane, 0) X(CanvasMarginWidth, 10) X(CanvasMarginHeight, 15)      \
    X(SingleSelectDefaultSize, 0) X(MultipleSelectDefaultSize, 0) X(TextAreaDefaultRows, 4)                         \
    X(TextAreaDefaultCols, 20) X(BlinkOffPeriod, 800) X(BlinkOnPeriod, 1500) X(EnableFrameSet, 1)                   \
    X(EnableIFrame, 1) X(EnableTabIndex, 0) X(EnableWordwrap, 1) X(EnableKinsoku, 1) X(EnableScrollbar, 0)          \
    X(EnableMouseEvent, 0) X(ColorMode, 0) X(GrayScaleTransparency, 0) X(FontSize1, 0) X(FontSize2, 0)              \
    X(FontSize3, 0) X(FontSize4, 0) X(FontSize5, 0) X(FontSize6, 0) X(FontSize7, 0) X(BaseLineGap, 0)               \
    X(ProgressiveDisplayContent, 0) X(UseItalicFont, 0) X(UseBoldFont, 0) X(UseUnderlinedFont, 0)                   \
    X(UseStrikedFont, 0) X(EnableBlink, 0) X(EnableMarquee, 0) X(EnableSup, 0) X(EnableSub, 0) X(CacheMode, 0)
#define KERNEL2_TEXT_PREFS(X)                                                                                       \
    X(NoProxyFor) X(DefaultStyleSheet) X(FontFaceFixed) X(FontFaceProportional) X(PrimaryDNS) X(SecondaryDNS)       \
    X(ProxyHost)

// A text of the block: set before the engine (and its heap) exists, so kept
// in the block itself; a longer text is cut to fit.
inline constexpr int32_t HOSTPREF_TEXT_BYTES = 1024;
struct THostPrefText {
    char fText[HOSTPREF_TEXT_BYTES];
};
void HostPrefText_Set(THostPrefText* text, const char* value, int32_t length);

struct THostPrefBlock {
#define KERNEL2_INTEGER_FIELD(name, initial) int32_t f##name = initial;
    KERNEL2_INTEGER_PREFS(KERNEL2_INTEGER_FIELD)
#undef KERNEL2_INTEGER_FIELD
#define KERNEL2_TEXT_FIELD(name) THostPrefText f##name{};
    KERNEL2_TEXT_PREFS(KERNEL2_TEXT_FIELD)
#undef KERNEL2_TEXT_FIELD
    THostPrefText fUserAgent{};        // the base part
    THostPrefText fUserAgentSerial{};  // the serial part
    int32_t fLangset = 0;              // SetPrefLangset writes both
    int32_t fLangset2 = 0;
    int32_t fWord15 = -1;              // no setter changes it
};

// The language set of SetPrefLangset as the browser's code.
int32_t LangsetToPref(int32_t value);
// The base and serial parts of a user agent (";ser" splits it).
void SplitUserAgent(const char* text, THostPrefText* base, THostPrefText* serial);

}  // namespace tova2
