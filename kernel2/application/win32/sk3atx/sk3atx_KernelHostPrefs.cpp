// The host core's preference block and its application to the browser.
#include "application/win32/sk3atx/sk3atx_KernelHostPrefs.h"

#include "application/win32/sk3atx/services/sk3atx_LabelText.h"
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"
#include "kernel/application/win32/sk3atx/texts/sk3atx_PrefTexts.h"
#include "tova/libwww/browser/tova_browser_pref.h"

#include <cstring>

namespace tova2 {

namespace {

// Index by index these pair with the denominators below, so both tables must keep the same order
// and HOSTCORE_ZOOM_COUNT entries. The default index, HOSTCORE_ZOOM_NORMAL (3), is 1/1; lower
// indices enlarge up to 8/1 and higher ones shrink down to 1/4.
constexpr int32_t kZoomNumerators[HOSTCORE_ZOOM_COUNT] = {8, 4, 2, 1, 3, 1, 1};
constexpr int32_t kZoomDenominators[HOSTCORE_ZOOM_COUNT] = {1, 1, 1, 1, 4, 2, 4};
constexpr int32_t kScriptsOff = 0x600;

void PutInteger(TBrowserPrefSet* set, int32_t index, int32_t value) { TBrowserPrefSet_SetInteger(set, index, value); }

// A text that cannot be copied stays out of the set: the browser keeps the
// one it had.
void PutText(TBrowserPrefSet* set, int32_t index, const THostPrefText& text)
{
    (void)TBrowserPrefSet_SetText(set, index, text.fText);
}

}  // namespace

// The result is NUL-terminated whatever comes in: a null value or a negative length gives an empty
// text, and a length of 1024 or more is cut to 1023 bytes so that the 0 still fits.
void HostPrefText_Set(THostPrefText* text, const char* value, int32_t length)
{
    if (!value || length < 0)
        length = 0;
    if (length >= HOSTPREF_TEXT_BYTES)
        length = HOSTPREF_TEXT_BYTES - 1;
    // memmove rather than memcpy, so a value that points into the same field is still copied
    // correctly.
    if (length > 0)
        std::memmove(text->fText, value, size_t(length));
    text->fText[length] = 0;
}

int32_t LangsetToPref(int32_t value) { return LangSetToCoreCode(value); }

// With a serial found, the base is the first split.fHead bytes plus a closing parenthesis and the
// serial goes to its own field. Without one, the whole text becomes the base and the serial is
// emptied, so no serial from an earlier call remains.
void SplitUserAgent(const char* text, THostPrefText* base, THostPrefText* serial)
{
    TUserAgentSplit split;
    if (!UserAgent_FindSerial(text, &split)) {
        HostPrefText_Set(base, text, text ? int32_t(std::strlen(text)) : 0);
        HostPrefText_Set(serial, nullptr, 0);
        return;
    }
    // Room for the closing parenthesis.
    const int32_t head = split.fHead < size_t(HOSTPREF_TEXT_BYTES - 2) ? int32_t(split.fHead) : HOSTPREF_TEXT_BYTES - 2;
    HostPrefText_Set(base, text, head);
    // Overwrites the 0 that HostPrefText_Set just wrote, hence the second store. At the largest
    // head, 1022, the parenthesis lands at 1022 and the 0 at 1023, the last byte of the field.
    base->fText[head] = ')';
    base->fText[head + 1] = 0;
    HostPrefText_Set(serial, text + split.fSerialFrom,
                     split.fSerialLength < size_t(HOSTPREF_TEXT_BYTES) ? int32_t(split.fSerialLength)
                                                                       : HOSTPREF_TEXT_BYTES);
}

// The value is stored before the apply, so a result of 0 for a non-null value means only that no
// browser took it yet; the block keeps it for a later apply.
int32_t CKernelHostCore::SetPrefInteger(int32_t* field, const int32_t* value)
{
    if (!value)
        return 0;
    *field = *value;
    return ApplyPreferences();
}

int32_t CKernelHostCore::SetPrefText(THostPrefText* field, const char* const* text)
{
    if (!text)
        return 0;
    // A null string behind a valid pointer empties the field, whereas a null `text` leaves it as
    // it was.
    HostPrefText_Set(field, *text, *text ? int32_t(std::strlen(*text)) : 0);
    return ApplyPreferences();
}

int32_t CKernelHostCore::SetPrefSwitch(int32_t* field, int32_t value)
{
    *field = value;
    (void)ApplyPreferences();
    return value;
}

int32_t CKernelHostCore::SetPrefLangset(const int32_t* value)
{
    if (!value)
        return 0;
    // Checked and stored here first because SetPrefInteger knows only one field; its apply then
    // serves both.
    fPrefs.fLangset2 = *value;
    return SetPrefInteger(&fPrefs.fLangset, value);
}

void CKernelHostCore::SetPrefUserAgent(const char* const* text)
{
    if (!text)
        return;
    SplitUserAgent(*text, &fPrefs.fUserAgent, &fPrefs.fUserAgentSerial);
    (void)ApplyPreferences();
}

int32_t CKernelHostCore::SetPrefOSLocale(const int32_t* value)
{
    if (!value)
        return 0;
    // Neither word goes into the preference set, so nothing is applied here and the call works
    // without a running browser.
    fOSLocale = fLabelLanguage = *value;
    SetLabelLanguage(*value);
    return *value;
}

void CKernelHostCore::SetPrefFlashHeapSize(const int32_t* value)
{
    if (value)
        fPlayerHeapSize = *value;
}

int32_t CKernelHostCore::Magnification() const
{
    // Multiplying first keeps the fraction in integer arithmetic: index 4 gives 3 * 256 / 4 = 192,
    // where 3 / 4 taken first would give 0. fZoom must be a valid table index; SetZoomRate stores
    // only 0 to 6.
    return kZoomNumerators[fZoom] * 256 / kZoomDenominators[fZoom];
}

// Each call sends the complete set built from the current block and switches, so values stored
// before the start need no tracking of what changed.
int32_t CKernelHostCore::ApplyPreferences()
{
    // A start that failed half-way has no browser to apply to.
    if (!fRunning || !fBrowserUp)
        return 0;
    const THostPrefBlock& p = fPrefs;
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    PutText(&set, 25, p.fPrimaryDNS);
    PutText(&set, 27, p.fSecondaryDNS);
    PutText(&set, TBROWSER_PREF_PROXY_HOST, p.fProxyHost);
    PutText(&set, 101, p.fNoProxyFor);
    PutInteger(&set, 135, p.fUseProxy);
    PutInteger(&set, 112, p.fProxyHTTPPort);
    PutInteger(&set, 113, p.fProxyHTTPSPort);
    PutInteger(&set, 133, p.fUseHTTP11OverProxy);
    PutInteger(&set, 93, p.fMaxTotalCookies);
    PutInteger(&set, 78, p.fMaxCookiesPerDomain);
    PutInteger(&set, 83, p.fMaxLengthPerCookie);
    PutInteger(&set, 69, p.fL1CacheEntries);
    PutInteger(&set, 70, p.fL1CacheTotalSize);
    PutInteger(&set, 68, p.fL1CacheContentSize);
    PutInteger(&set, 72, p.fL2CacheEntries);
    PutInteger(&set, 73, p.fL2CacheTotalSize);
    PutInteger(&set, 71, p.fL2CacheContentSize);
    PutInteger(&set, 15, p.fWord15);
    PutText(&set, TBROWSER_PREF_USER_AGENT, p.fUserAgent);
    PutInteger(&set, 34, p.fDisplayTable);
    PutInteger(&set, 33, p.fDisplayImage);
    PutInteger(&set, 2, p.fAnimateImage);
    PutInteger(&set, 131, p.fTextAreaDefaultRows);
    PutInteger(&set, 130, p.fTextAreaDefaultCols);
    PutInteger(&set, 7, p.fBlinkOffPeriod);
    PutInteger(&set, 8, p.fBlinkOnPeriod);
    PutInteger(&set, 40, p.fEnableFrameSet);
    PutInteger(&set, 42, p.fEnableIFrame);
    PutInteger(&set, 57, LangsetToPref(p.fLangset));
    PutInteger(&set, 58, ForcedCharset());
    PutInteger(&set, 59, DefaultCharset());
    PutInteger(&set, 19, p.fCanvasMarginWidth);
    PutInteger(&set, 18, p.fCanvasMarginHeight);
    PutInteger(&set, 79, p.fMaxHistories);
    PutInteger(&set, 94, p.fMaxVisits);
    PutInteger(&set, 28, p.fDaysToExpireVisits);
    PutInteger(&set, 43, p.fEnableTabIndex);
    PutInteger(&set, 144, p.fEnableWordwrap);
    // The control's cookie and script switches count: cookies are confirmed
    // or refused, and scripts stay off, as the user chose.
    PutInteger(&set, TBROWSER_PREF_COOKIE_MODE, UseCookie_CookieMode(fSwitches.fUseCookie));
    PutInteger(&set, TBROWSER_PREF_SEND_COOKIES, UseCookie_SendsCookies(fSwitches.fUseCookie));
    PutInteger(&set, TBROWSER_PREF_SEND_REFERER, fSwitches.fUseReferer != 0 ? 1 : 0);
    // Scripts run only when both the control's switch and the block's preference are non-zero;
    // either one at 0 sends 0x600.
    PutInteger(&set, TBROWSER_PREF_SCRIPT_OFF_BITS,
               fSwitches.fUseScript != 0 && p.fEnableJavaScript != 0 ? 0 : kScriptsOff);
    int32_t width = 0, height = 0;
    KernelWindowSize(&width, &height);
    PutInteger(&set, 82, width);
    // Converted the same way as entry 57, so LanguageSet() agrees with what the browser was given.
    // This and the scrollbar word change only on an apply, not when the block is written.
    fLanguageSet = LangsetToPref(p.fLangset);
    fDrawScrollbars = p.fEnableScrollbar;
    PutInteger(&set, TBROWSER_PREF_MAGNIFICATION, Magnification());
    TBrowser_SetPref(fBrowser, &set);
    // The set is local to this call and is finalized only after the browser has been given it.
    TBrowserPrefSet_Finalize(&set);
    return 1;
}

// Unlike ApplyPreferences, this does not test for a running browser, so the caller must have
// brought it up first. It overwrites the mouse-event preference in the block whatever the host had
// stored, and sends a small set of three zero entries.
void CKernelHostCore::ApplyStartPreferences()
{
    fPrefs.fEnableMouseEvent = 1;
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, tova_false);
    for (const int32_t index : {TBROWSER_PREF_FILE_CHANNEL_OFF, 63, 106})
        PutInteger(&set, index, 0);
    TBrowser_SetPref(fBrowser, &set);
    TBrowserPrefSet_Finalize(&set);
}

}  // namespace tova2
