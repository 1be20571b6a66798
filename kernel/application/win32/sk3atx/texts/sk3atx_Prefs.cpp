// Host layer: the SetPref* exports, the preference block and its application.
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"

#include "common/kernel_exports.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/startup/sk3atx_ModuleState.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/netdoc/tova_html_parser.h"

#include <cstring>

SK3ATX_KERNEL_EXPORTS(SK3ATX_KERNEL_EXPORT_DECLARATION)

namespace {

constexpr TZoomFraction kZoomFractions[] = {{8, 1}, {4, 1}, {2, 1}, {1, 1}, {3, 4}, {1, 2}, {1, 4}};

// A set value with its flag; a text the core cannot copy is left out of the
// set (the core keeps what it had).
void PutInteger(TBrowserPrefSet* set, int32_t index, int32_t value)
{
    (void)TBrowserPrefSet_SetInteger(set, index, value);
}

void PutText(TBrowserPrefSet* set, int32_t index, const TGlueFixedText& text)
{
    (void)TBrowserPrefSet_SetText(set, index, text.fText);
}

void PutText(TBrowserPrefSet* set, int32_t index, const THostText& text)
{
    (void)TBrowserPrefSet_SetText(set, index, HostText_Get(&text));
}

// Fills the set from the block and the host settings, in index order.
void FillPreferenceSet(const CBrowserGlue* glue, TBrowserPrefSet* set)
{
    const TGluePrefs& p = glue->fPrefs;
    const THostSettings& h = glue->fSettings;
    const TZoomFraction zoom = Glue_ZoomFraction(h.fZoomRate);
    PutInteger(set, 2, p.fAnimateImage);
    PutInteger(set, 7, p.fBlinkOffPeriod);
    PutInteger(set, 8, p.fBlinkOnPeriod);
    PutInteger(set, 14, 0);
    PutInteger(set, 16, p.fUnsetWord);
    PutInteger(set, 19, p.fCanvasMarginHeight);
    PutInteger(set, 20, p.fCanvasMarginWidth);
    PutInteger(set, 22, UseCookie_CookieMode(h.fUseCookie));
    PutText(set, 26, p.fPrimaryDNS);
    PutText(set, 28, p.fSecondaryDNS);
    PutInteger(set, 30, p.fDaysToExpireVisits);
    PutText(set, 31, p.fDefaultStyleSheet);
    PutInteger(set, 35, p.fDisplayTable);
    PutInteger(set, 45, 1);
    PutInteger(set, 47, 1);
    PutInteger(set, 49, p.fEnableTabIndex);
    PutInteger(set, 50, h.fUseScript != 0 ? 1 : 0);
    PutInteger(set, 66, LangSetToCoreCode(p.fLangset));
    PutInteger(set, 67, h.fDefaultCharset);
    PutInteger(set, 68, h.fCharcodeSet);
    PutInteger(set, 70, p.fDisplayImage != 0 ? 0 : 7);
    PutInteger(set, 73, 1);
    PutInteger(set, 79, p.fL1CacheContentSize);
    PutInteger(set, 80, p.fL1CacheEntries);
    PutInteger(set, 81, p.fL1CacheTotalSize);
    PutInteger(set, 82, p.fL2CacheContentSize);
    PutInteger(set, 83, p.fL2CacheEntries);
    PutInteger(set, 84, p.fL2CacheTotalSize);
    PutInteger(set, kBrowserPref_Magnification, zoom.fNumerator * 256 / zoom.fDenominator);
    PutInteger(set, 90, p.fMaxCookiesPerDomain);
    PutInteger(set, 91, p.fMaxHistories);
    PutInteger(set, 95, p.fMaxLengthPerCookie);
    PutInteger(set, 97, -1);
    // The only road by which the host's total-cookie limit reaches the core:
    // it is sent as the host set it, not replaced by a constant.
    PutInteger(set, 105, p.fMaxTotalCookies);
    PutInteger(set, 106, 4096);
    PutInteger(set, 107, p.fMaxVisits);
    PutText(set, 125, p.fUserAgent);
    PutText(set, 129, p.fNoProxyFor);
    PutInteger(set, 140, p.fProxyHTTPPort);
    PutInteger(set, 141, p.fProxyHTTPSPort);
    PutText(set, kBrowserPref_ProxyHost, p.fProxyHost);
    PutInteger(set, 146, h.fUseScript != 0 ? 1 : 0);
    PutInteger(set, 148, 0);
    PutInteger(set, 150, UseCookie_SendsCookies(h.fUseCookie));
    PutInteger(set, 152, h.fUseReferer != 0 ? 1 : 0);
    PutInteger(set, 160, p.fTextAreaDefaultCols);
    PutInteger(set, 161, p.fTextAreaDefaultRows);
    PutInteger(set, 163, p.fUseHTTP11OverProxy);
    PutInteger(set, 166, p.fUseProxy);
    PutInteger(set, 173, 0x3FFFFFF);
    PutInteger(set, 175, p.fEnableWordwrap);
}

CBrowserGlue* Glue() { return GetBrowserGlue(); }
TGluePrefs& Prefs() { return GetBrowserGlue()->fPrefs; }

void SetInteger(int32_t* field, const int32_t* value)
{
    if (!value)
        return;
    *field = *value;
    CBrowserGlue_ApplyPreferences(Glue());
}

void SetText(TGlueFixedText* field, const char* const* text)
{
    if (!text)
        return;
    GlueFixedText_Set(field, *text);
    CBrowserGlue_ApplyPreferences(Glue());
}

// Without memory for the copy the text set before stays.
void SetText(THostText* field, const char* const* text)
{
    if (!text)
        return;
    (void)HostText_Set(field, *text);
    CBrowserGlue_ApplyPreferences(Glue());
}

void SetFontSize(int32_t index, const int32_t* value)
{
    if (!value)
        return;
    Prefs().fFontSize[index] = FontSize_InRange(int64_t(*value) * 2);
    CBrowserGlue_ApplyPreferences(Glue());
}

}  // namespace

// ---- Values and conversions ---------------------------------------------------------------

void GlueFixedText_Set(TGlueFixedText* text, const char* value)
{
    size_t length = value ? std::strlen(value) : 0;
    if (length >= sizeof(text->fText))
        length = sizeof(text->fText) - 1;
    if (length > 0)
        std::memmove(text->fText, value, length);
    text->fText[length] = 0;
}

TZoomFraction Glue_ZoomFraction(int32_t zoomRate)
{
    if (zoomRate < 0 || zoomRate > 6)
        return TZoomFraction{1, 1};
    return kZoomFractions[zoomRate];
}

int32_t UserAgent_SplitSerial(const char* userAgent, TGlueFixedText* prefix, TGlueFixedText* serial)
{
    TUserAgentSplit split;
    if (!UserAgent_FindSerial(userAgent, &split))
        return 0;
    TGlueFixedText built{};
    // Room for the closing parenthesis and the zero byte.
    const size_t keep = split.fHead < sizeof(built.fText) - 2 ? split.fHead : sizeof(built.fText) - 2;
    std::memcpy(built.fText, userAgent, keep);
    built.fText[keep] = ')';
    built.fText[keep + 1] = 0;
    TGlueFixedText tail{};
    const size_t cut = split.fSerialLength < sizeof(tail.fText) - 1 ? split.fSerialLength : sizeof(tail.fText) - 1;
    std::memcpy(tail.fText, userAgent + split.fSerialFrom, cut);
    tail.fText[cut] = 0;
    *prefix = built;
    *serial = tail;
    return 1;
}

void UserAgent_Rebuild(const TGluePrefs* prefs, TGlueFixedText* out)
{
    const char* agent = prefs->fUserAgent.fText;
    const char* serial = prefs->fUserAgentSerial.fText;
    if (serial[0] == 0) {
        GlueFixedText_Set(out, agent);
        return;
    }
    size_t head = std::strlen(agent);
    if (head > 0 && agent[head - 1] == ')')
        --head;
    TGlueFixedText built{};
    size_t n = 0;
    auto append = [&](const char* text, size_t length) {
        for (size_t i = 0; i < length && n + 1 < sizeof(built.fText); ++i)
            built.fText[n++] = text[i];
    };
    append(agent, head);
    append(";", 1);
    append(serial, std::strlen(serial));
    append(")", 1);
    built.fText[n] = 0;
    *out = built;
}

void GluePrefs_ReleaseTexts(TGluePrefs* prefs)
{
    HostText_Free(&prefs->fNoProxyFor);
    HostText_Free(&prefs->fDefaultStyleSheet);
}

// ---- Application ----------------------------------------------------------------------------

void CBrowserGlue_ApplyStartupPreferences(CBrowserGlue* glue)
{
    if (!glue->fStarted)
        return;
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    static constexpr int32_t kStartupValues[] = {33, 74, 134};
    for (const int32_t index : kStartupValues)
        PutInteger(&set, index, 0);
    TBrowser_SetPref(glue->fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    // The frame-set preference: 2 shows a frameset's frames as inline frames
    // in a table of the page (1 and 0 as separate panes, as before).
    const uint32_t frames = TBrowser_FrameOptions(glue->fBrowser) & ~uint32_t(TOVA_BROWSER_FRAMES_INLINE);
    TBrowser_SetFrameOptions(glue->fBrowser,
                             frames | (glue->fPrefs.fEnableFrameSet == 2 ? uint32_t(TOVA_BROWSER_FRAMES_INLINE) : 0u));
}

void CBrowserGlue_ApplyPreferences(CBrowserGlue* glue)
{
    if (!glue->fStarted)
        return;
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    FillPreferenceSet(glue, &set);
    glue->fSettings.fLangsetCore = LangSetToCoreCode(glue->fPrefs.fLangset);
    TBrowser_SetPref(glue->fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
    // The set has no place for the page-size limit: the windows take it
    // themselves. A host that never gave one (0) sets no limit.
    TBrowser_SetMaxPageSize(glue->fBrowser, glue->fPrefs.fMaxPageSize > 0 ? glue->fPrefs.fMaxPageSize : -1);
    // The display's font sizes follow the block's sizes at the zoom step.
    const TZoomFraction zoom = Glue_ZoomFraction(glue->fSettings.fZoomRate);
    TAWSFontInfo_Scale(zoom.fNumerator, zoom.fDenominator);
}

// ---- Exports --------------------------------------------------------------------------------
// Each takes the address of its value; a null address sets nothing.

#define SK3ATX_INT_PREF(name)                              \
    SK3ATX_EXPORT void SetPref##name(const int32_t* value) \
    {                                                      \
        ModuleStateScope state;                            \
        SetInteger(&Prefs().f##name, value);               \
    }
#define SK3ATX_TEXT_PREF(name)                               \
    SK3ATX_EXPORT void SetPref##name(const char* const* text) \
    {                                                        \
        ModuleStateScope state;                              \
        SetText(&Prefs().f##name, text);                     \
    }
#define SK3ATX_FONT_SIZE_PREF(number)                               \
    SK3ATX_EXPORT void SetPrefFontSize##number(const int32_t* value) \
    {                                                               \
        ModuleStateScope state;                                     \
        SetFontSize(number - 1, value);                             \
    }

SK3ATX_INT_PREF(UseProxy)
SK3ATX_INT_PREF(ProxyHTTPPort)
SK3ATX_INT_PREF(ProxyHTTPSPort)
SK3ATX_INT_PREF(UseHTTP11OverProxy)
SK3ATX_TEXT_PREF(NoProxyFor)
SK3ATX_INT_PREF(HTTPConnectTimeout)
SK3ATX_INT_PREF(CookieMode)
SK3ATX_INT_PREF(MaxTotalCookies)
SK3ATX_INT_PREF(MaxCookiesPerDomain)
SK3ATX_INT_PREF(MaxLengthPerCookie)
SK3ATX_INT_PREF(MaxHistories)
SK3ATX_INT_PREF(MaxVisits)
SK3ATX_INT_PREF(DaysToExpireVisits)
SK3ATX_INT_PREF(HeapSize)
SK3ATX_INT_PREF(MaxPageSize)
SK3ATX_INT_PREF(L1CacheEntries)
SK3ATX_INT_PREF(L1CacheTotalSize)
SK3ATX_INT_PREF(L1CacheContentSize)
SK3ATX_INT_PREF(L2CacheEntries)
SK3ATX_INT_PREF(L2CacheTotalSize)
SK3ATX_INT_PREF(L2CacheContentSize)
SK3ATX_INT_PREF(CSSMode)
SK3ATX_TEXT_PREF(DefaultStyleSheet)
SK3ATX_INT_PREF(EnableJavaScript)
SK3ATX_INT_PREF(DisplayTable)
SK3ATX_INT_PREF(DisplayImage)
SK3ATX_INT_PREF(AnimateImage)
SK3ATX_INT_PREF(FitIntoPane)
SK3ATX_INT_PREF(CanvasMarginWidth)
SK3ATX_INT_PREF(CanvasMarginHeight)
SK3ATX_INT_PREF(SingleSelectDefaultSize)
SK3ATX_INT_PREF(MultipleSelectDefaultSize)
SK3ATX_INT_PREF(TextAreaDefaultRows)
SK3ATX_INT_PREF(TextAreaDefaultCols)
SK3ATX_INT_PREF(BlinkOffPeriod)
SK3ATX_INT_PREF(BlinkOnPeriod)
SK3ATX_INT_PREF(EnableFrameSet)
SK3ATX_INT_PREF(EnableIFrame)
SK3ATX_INT_PREF(EnableTabIndex)
SK3ATX_INT_PREF(EnableWordwrap)
SK3ATX_INT_PREF(EnableKinsoku)
SK3ATX_INT_PREF(EnableScrollbar)
SK3ATX_INT_PREF(EnableMouseEvent)
SK3ATX_INT_PREF(ColorMode)
SK3ATX_INT_PREF(GrayScaleTransparency)
SK3ATX_TEXT_PREF(FontFaceFixed)
SK3ATX_TEXT_PREF(FontFaceProportional)
SK3ATX_FONT_SIZE_PREF(1)
SK3ATX_FONT_SIZE_PREF(2)
SK3ATX_FONT_SIZE_PREF(3)
SK3ATX_FONT_SIZE_PREF(4)
SK3ATX_FONT_SIZE_PREF(5)
SK3ATX_FONT_SIZE_PREF(6)
SK3ATX_FONT_SIZE_PREF(7)
SK3ATX_INT_PREF(BaseLineGap)
SK3ATX_INT_PREF(ProgressiveDisplayContent)
SK3ATX_INT_PREF(UseItalicFont)
SK3ATX_INT_PREF(UseBoldFont)
SK3ATX_INT_PREF(UseUnderlinedFont)
SK3ATX_INT_PREF(UseStrikedFont)
SK3ATX_INT_PREF(EnableBlink)
SK3ATX_INT_PREF(EnableMarquee)
SK3ATX_INT_PREF(EnableSup)
SK3ATX_INT_PREF(EnableSub)
SK3ATX_INT_PREF(CacheMode)
SK3ATX_TEXT_PREF(PrimaryDNS)
SK3ATX_TEXT_PREF(SecondaryDNS)
SK3ATX_TEXT_PREF(ProxyHost)
#undef SK3ATX_INT_PREF
#undef SK3ATX_TEXT_PREF
#undef SK3ATX_FONT_SIZE_PREF

SK3ATX_EXPORT void SetPrefLangset(const int32_t* value)
{
    ModuleStateScope state;
    if (!value)
        return;
    Prefs().fLangset2 = *value;
    SetInteger(&Prefs().fLangset, value);
}

SK3ATX_EXPORT void SetPrefUserAgent(const char* const* text)
{
    ModuleStateScope state;
    if (!text)
        return;
    TGluePrefs& prefs = Prefs();
    if (!UserAgent_SplitSerial(*text, &prefs.fUserAgent, &prefs.fUserAgentSerial)) {
        GlueFixedText_Set(&prefs.fUserAgent, *text);
        GlueFixedText_Set(&prefs.fUserAgentSerial, "");
    }
    CBrowserGlue_ApplyPreferences(Glue());
}

SK3ATX_EXPORT void SetPrefFlashHeapSize(const int32_t* value)
{
    ModuleStateScope state;
    if (value)
        Prefs().fFlashHeapSize = *value;
}

SK3ATX_EXPORT void SetPrefOSLocale(const int32_t* value)
{
    ModuleStateScope state;
    if (!value)
        return;
    Prefs().fOSLocale = *value;
    Glue()->fLanguage = *value;
    // The form controls read the language from the host record the start
    // gave them: a locale set while the browser runs counts for them too.
    HostAreas().fStartup.fNativeHost.language = *value;
}
