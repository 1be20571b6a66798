// The preference properties: puts go to the kernel's setters, gets answer from the control's cache.
#include "control/control.h"
#include "platform/com/ansi.h"

#include <algorithm>
#include <array>

namespace sk3atx {

namespace {

// 1 when the kernel took the value, 0 when the call lock was not obtained,
// -1 when the loaded kernel has no such setter.
using PrefSetter = int32_t (*)(CSK3KernelDll& dll, int32_t value, const std::string& text);

// The export id is a template argument, so each instance is a plain function with the PrefSetter
// signature and can stand in a table row. The text parameter is there for that signature alone.
// The kernel receives the address of the by-value parameter, which stays valid until Forward
// returns.
template <KernelExportId Id>
int32_t PutLong(CSK3KernelDll& dll, int32_t value, const std::string&)
{
    if (!dll.HasExport(Id))
        return -1;
    return dll.Forward<Id>(&value);
}

// The kernel reads the text through the address of the string object's
// character pointer and copies it during the call.
template <KernelExportId Id>
int32_t PutText(CSK3KernelDll& dll, int32_t, const std::string& text)
{
    if (!dll.HasExport(Id))
        return -1;
    const char* chars = text.c_str();
    return dll.Forward<Id>(&chars);
}

// One row per property. The row's position, not its DISPID, is the slot in the cache: PutPref and
// PrefGet use the same index for longs and texts. The text flag decides which of the two arrays
// holds the value and which default applies.
struct PrefProperty {
    int32_t dispid;
    const char* name;
    bool text;
    int32_t effDispid;  // 0: none
    PrefSetter put;
    int32_t defaultLong;
    // Null in the rows that hold a number. A text row needs a string here, if only an empty one,
    // because ApplyDefaultPrefs builds a std::string from it.
    const char* defaultText;
    int putOrder;  // 1 to 70 among the defaults; 0: no default
};

// The rows are sorted by DISPID while the defaults go out by putOrder, and the two differ:
// PrefEnableBlink, DISPID 85, is put 63rd, after DISPIDs 163 and 164 at 61 and 62. A new row with
// a default takes the next free place and also needs the counts of 70 and 72 below raised. The
// last two rows have no default, so ApplyDefaultPrefs leaves their cache slots alone.
constexpr PrefProperty kPrefs[] = {
    {25, "PrefUseProxy", false, 89, PutLong<KX_SetPrefUseProxy>, 0, nullptr, 1},
    {26, "PrefProxyHTTPPort", false, 90, PutLong<KX_SetPrefProxyHTTPPort>, 8080, nullptr, 2},
    {27, "PrefProxyHTTPSPort", false, 91, PutLong<KX_SetPrefProxyHTTPSPort>, 8080, nullptr, 3},
    {28, "PrefUseHTTP11OverProxy", false, 92, PutLong<KX_SetPrefUseHTTP11OverProxy>, 0, nullptr, 4},
    {29, "PrefNoProxyFor", true, 93, PutText<KX_SetPrefNoProxyFor>, 0, "", 5},
    {30, "PrefHTTPConnectTimeout", false, 94, PutLong<KX_SetPrefHTTPConnectTimeout>, 20000, nullptr, 6},
    {31, "PrefCookieMode", false, 95, PutLong<KX_SetPrefCookieMode>, 2, nullptr, 7},
    {32, "PrefMaxTotalCookies", false, 96, PutLong<KX_SetPrefMaxTotalCookies>, 1000, nullptr, 8},
    {33, "PrefMaxCookiesPerDomain", false, 97, PutLong<KX_SetPrefMaxCookiesPerDomain>, 10, nullptr, 9},
    {34, "PrefMaxLengthPerCookie", false, 98, PutLong<KX_SetPrefMaxLengthPerCookie>, 4096, nullptr, 10},
    {35, "PrefMaxHistories", false, 99, PutLong<KX_SetPrefMaxHistories>, 10, nullptr, 11},
    {36, "PrefMaxVisits", false, 100, PutLong<KX_SetPrefMaxVisits>, 100, nullptr, 12},
    {37, "PrefDaysToExpireVisits", false, 101, PutLong<KX_SetPrefDaysToExpireVisits>, -1, nullptr, 13},
    {38, "PrefHeapSize", false, 102, PutLong<KX_SetPrefHeapSize>, 8388608, nullptr, 14},
    {39, "PrefMaxPageSize", false, 103, PutLong<KX_SetPrefMaxPageSize>, 4194304, nullptr, 15},
    {40, "PrefL1CacheEntries", false, 104, PutLong<KX_SetPrefL1CacheEntries>, 0, nullptr, 16},
    {41, "PrefL1CacheTotalSize", false, 105, PutLong<KX_SetPrefL1CacheTotalSize>, 0, nullptr, 17},
    {42, "PrefL1CacheContentSize", false, 106, PutLong<KX_SetPrefL1CacheContentSize>, 0, nullptr, 18},
    {43, "PrefL2CacheEntries", false, 107, PutLong<KX_SetPrefL2CacheEntries>, 0, nullptr, 19},
    {44, "PrefL2CacheTotalSize", false, 108, PutLong<KX_SetPrefL2CacheTotalSize>, 0, nullptr, 20},
    {45, "PrefL2CacheContentSize", false, 109, PutLong<KX_SetPrefL2CacheContentSize>, 0, nullptr, 21},
    {46, "PrefCSSMode", false, 110, PutLong<KX_SetPrefCSSMode>, 2, nullptr, 22},
    {47, "PrefDefaultStyleSheet", true, 111, PutText<KX_SetPrefDefaultStyleSheet>, 0, "", 23},
    {48, "PrefUserAgent", true, 112, PutText<KX_SetPrefUserAgent>, 0, "Mozilla/4.0 (Standard; SK30SW/1.0) Skyloom/3.0", 24},
    {49, "PrefEnableJavaScript", false, 113, PutLong<KX_SetPrefEnableJavaScript>, 1, nullptr, 25},
    {50, "PrefDisplayTable", false, 114, PutLong<KX_SetPrefDisplayTable>, 1, nullptr, 26},
    {51, "PrefDisplayImage", false, 115, PutLong<KX_SetPrefDisplayImage>, 1, nullptr, 27},
    {52, "PrefAnimateImage", false, 116, PutLong<KX_SetPrefAnimateImage>, 1, nullptr, 28},
    {53, "PrefFitIntoPane", false, 117, PutLong<KX_SetPrefFitIntoPane>, 0, nullptr, 29},
    {54, "PrefCanvasMarginWidth", false, 118, PutLong<KX_SetPrefCanvasMarginWidth>, 10, nullptr, 30},
    {55, "PrefCanvasMarginHeight", false, 119, PutLong<KX_SetPrefCanvasMarginHeight>, 15, nullptr, 31},
    {56, "PrefSingleSelectDefaultSize", false, 120, PutLong<KX_SetPrefSingleSelectDefaultSize>, 1, nullptr, 32},
    {57, "PrefMultipleSelectDefaultSize", false, 121, PutLong<KX_SetPrefMultipleSelectDefaultSize>, 4, nullptr, 33},
    {58, "PrefTextAreaDefaultRows", false, 122, PutLong<KX_SetPrefTextAreaDefaultRows>, 4, nullptr, 34},
    {59, "PrefTextAreaDefaultCols", false, 123, PutLong<KX_SetPrefTextAreaDefaultCols>, 20, nullptr, 35},
    {60, "PrefBlinkOffPeriod", false, 124, PutLong<KX_SetPrefBlinkOffPeriod>, 1500, nullptr, 36},
    {61, "PrefBlinkOnPeriod", false, 125, PutLong<KX_SetPrefBlinkOnPeriod>, 800, nullptr, 37},
    {62, "PrefEnableFrameSet", false, 126, PutLong<KX_SetPrefEnableFrameSet>, 1, nullptr, 38},
    {63, "PrefEnableIFrame", false, 127, PutLong<KX_SetPrefEnableIFrame>, 1, nullptr, 39},
    {64, "PrefEnableTabIndex", false, 128, PutLong<KX_SetPrefEnableTabIndex>, 0, nullptr, 40},
    {65, "PrefEnableWordwrap", false, 129, PutLong<KX_SetPrefEnableWordwrap>, 1, nullptr, 41},
    {66, "PrefEnableKinsoku", false, 130, PutLong<KX_SetPrefEnableKinsoku>, 1, nullptr, 42},
    {67, "PrefEnableScrollbar", false, 131, PutLong<KX_SetPrefEnableScrollbar>, 1, nullptr, 43},
    {68, "PrefEnableMouseEvent", false, 132, PutLong<KX_SetPrefEnableMouseEvent>, 1, nullptr, 44},
    {69, "PrefLangset", false, 133, PutLong<KX_SetPrefLangset>, 0, nullptr, 45},
    {70, "PrefColorMode", false, 134, PutLong<KX_SetPrefColorMode>, 5, nullptr, 46},
    {71, "PrefGrayScaleTransparency", false, 135, PutLong<KX_SetPrefGrayScaleTransparency>, 0, nullptr, 47},
    {72, "PrefFontFaceFixed", true, 136, PutText<KX_SetPrefFontFaceFixed>, 0, "", 48},
    {73, "PrefFontFaceProportional", true, 137, PutText<KX_SetPrefFontFaceProportional>, 0, "", 49},
    {74, "PrefFontSize1", false, 138, PutLong<KX_SetPrefFontSize1>, 8, nullptr, 50},
    {75, "PrefFontSize2", false, 139, PutLong<KX_SetPrefFontSize2>, 10, nullptr, 51},
    {76, "PrefFontSize3", false, 140, PutLong<KX_SetPrefFontSize3>, 13, nullptr, 52},
    {77, "PrefFontSize4", false, 141, PutLong<KX_SetPrefFontSize4>, 16, nullptr, 53},
    {78, "PrefFontSize5", false, 142, PutLong<KX_SetPrefFontSize5>, 18, nullptr, 54},
    {79, "PrefFontSize6", false, 143, PutLong<KX_SetPrefFontSize6>, 24, nullptr, 55},
    {80, "PrefFontSize7", false, 144, PutLong<KX_SetPrefFontSize7>, 32, nullptr, 56},
    {81, "PrefBaseLineGap", false, 145, PutLong<KX_SetPrefBaseLineGap>, 1, nullptr, 57},
    {82, "PrefProgressiveDisplayContent", false, 146, PutLong<KX_SetPrefProgressiveDisplayContent>, 1, nullptr, 58},
    {83, "PrefUseItalicFont", false, 147, PutLong<KX_SetPrefUseItalicFont>, 1, nullptr, 59},
    {84, "PrefUseBoldFont", false, 148, PutLong<KX_SetPrefUseBoldFont>, 1, nullptr, 60},
    {85, "PrefEnableBlink", false, 149, PutLong<KX_SetPrefEnableBlink>, 1, nullptr, 63},
    {86, "PrefEnableMarquee", false, 150, PutLong<KX_SetPrefEnableMarquee>, 1, nullptr, 64},
    {87, "PrefEnableSup", false, 151, PutLong<KX_SetPrefEnableSup>, 1, nullptr, 65},
    {88, "PrefEnableSub", false, 152, PutLong<KX_SetPrefEnableSub>, 1, nullptr, 66},
    {153, "PrefCacheMode", false, 156, PutLong<KX_SetPrefCacheMode>, 1, nullptr, 67},
    {154, "PrefPrimaryDNS", true, 157, PutText<KX_SetPrefPrimaryDNS>, 0, "", 68},
    {155, "PrefSecondaryDNS", true, 158, PutText<KX_SetPrefSecondaryDNS>, 0, "", 69},
    {159, "PrefProxyHost", true, 160, PutText<KX_SetPrefProxyHost>, 0, "", 70},
    {163, "PrefUseUnderlinedFont", false, 165, PutLong<KX_SetPrefUseUnderlinedFont>, 1, nullptr, 61},
    {164, "PrefUseStrikedFont", false, 166, PutLong<KX_SetPrefUseStrikedFont>, 1, nullptr, 62},
    {175, "NXHTMLExt_PrefFlashHeapSize", false, 0, PutLong<KX_SetPrefFlashHeapSize>, 0, nullptr, 0},
    {190, "NXHTMLExt_PrefOSLocale", false, 0, PutLong<KX_SetPrefOSLocale>, 0, nullptr, 0},
};

constexpr int kPrefCount = sizeof(kPrefs) / sizeof(kPrefs[0]);
static_assert(kPrefCount == 72, "72 read-write preference properties");
// The cache is indexed by row, so longs needs a slot for each of the 72 rows, the text ones
// included, though their value goes to texts.
static_assert(kPrefCount <= static_cast<int>(sizeof(CSK3ATXControl::Prefs::longs) / sizeof(int32_t)));

// Searches from the front, since the DISPIDs have gaps and cannot be turned into an index by
// subtraction: 88 is row 63, but 153 is row 64 and 190 is row 71. Numbers from the effDispid
// column, such as 89, are not matched and give -1.
int IndexOf(int32_t dispid)
{
    for (int i = 0; i < kPrefCount; ++i)
        if (kPrefs[i].dispid == dispid)
            return i;
    return -1;
}

// The indices of the 70 defaults in their put order.
constexpr std::array<int, 70> DefaultOrder()
{
    std::array<int, 70> order{};
    // Turns the one-based putOrder into a zero-based position holding a row index.
    // PrefUseUnderlinedFont is row 68 with putOrder 61, so order[60] becomes 68; PrefEnableBlink
    // is row 60 with putOrder 63, so order[62] becomes 60.
    for (int i = 0; i < kPrefCount; ++i)
        if (kPrefs[i].putOrder > 0)
            order[static_cast<size_t>(kPrefs[i].putOrder - 1)] = i;
    return order;
}
constexpr std::array<int, 70> kDefaultOrder = DefaultOrder();

// Checks that the non-zero putOrder values are 1 to 70, each used once. Two rows sharing a place
// would otherwise overwrite one another in DefaultOrder, and one default would silently never be
// put.
constexpr bool DefaultOrderIsComplete()
{
    bool seen[70] = {};
    for (const PrefProperty& p : kPrefs) {
        if (p.putOrder == 0)
            continue;
        if (p.putOrder < 1 || p.putOrder > 70 || seen[p.putOrder - 1])
            return false;
        seen[p.putOrder - 1] = true;
    }
    for (bool s : seen)
        if (!s)
            return false;
    return true;
}
static_assert(DefaultOrderIsComplete(), "each of the 70 defaults has its own place");

}  // namespace

// A put: the loaded gate, the setter, then the cache and the last result.
static void PutPref(CSK3ATXControl& control, CSK3ATXControl::Prefs& prefs, int index, int32_t value, const std::string& text)
{
    CSK3KernelDll& dll = control.KernelDll();
    if (!dll.IsLoaded()) {
        control.RecordResult(SK3ATX_ERROR_DLL_NOT_INITIALIZED);
        return;
    }
    const PrefProperty& p = kPrefs[index];
    const int32_t taken = p.put(dll, value, text);
    if (taken < 0) {
        control.RecordResult(SK3ATX_ERROR_FUNCTION_NOT_AVAILABLE);
        return;
    }
    if (taken == 0) {
        control.RecordResult(SK3ATX_ERROR_DLL_MUTEX);
        return;
    }
    // The cache is written last, after both failure returns, so a get reports the value the kernel
    // took. With PrefHeapSize at 1234, a put of 99 that misses the lock leaves 1234 to be read.
    control.RecordResult(SK3ATX_S_OK);
    if (p.text)
        prefs.texts[index] = text;
    else
        prefs.longs[index] = value;
}

// PrefPut drops an unknown DISPID without recording a result, so a caller that must report one
// asks here first.
bool IsPreferenceProperty(int32_t dispid) { return IndexOf(dispid) >= 0; }

// Sends the 70 defaults through the same path as a put from the host, so kernel and cache are set
// together. A failed put does not end the loop; the last result afterwards is that of the final
// one, PrefProxyHost.
void CSK3ATXControl::ApplyDefaultPrefs()
{
    for (int index : kDefaultOrder) {
        const PrefProperty& p = kPrefs[index];
        PutPref(*this, m_Prefs, index, p.defaultLong, p.text ? p.defaultText : std::string());
    }
}

// Answers from m_Prefs without touching the kernel or its call lock, so it also works before a
// kernel is loaded, and it leaves the last result as it was.
plat::HResult CSK3ATXControl::PrefGet(int32_t dispid, plat::Variant* result) const
{
    const int index = IndexOf(dispid);
    if (index < 0)
        return plat::DISP_E_MEMBERNOTFOUND;
    if (!result)
        return plat::S_OK;
    if (kPrefs[index].text) {
        // The cache keeps ANSI text, so each get makes a new BSTR and gives it to the variant to
        // adopt. A null here means the conversion failed, which both the variant and the return
        // value then report as out of memory.
        plat::BSTR text = plat::AnsiToBstr(m_Prefs.texts[index].c_str());
        *result = text ? plat::VariantAdoptText(text) : plat::VariantError(plat::E_OUTOFMEMORY);
        return text ? plat::S_OK : plat::E_OUTOFMEMORY;
    }
    *result = plat::VariantLong(m_Prefs.longs[index]);
    return plat::S_OK;
}

// Returns nothing: the outcome of a put is found in the recorded last result. An unknown DISPID
// leaves that result unchanged.
void CSK3ATXControl::PrefPut(int32_t dispid, const MemberArgs& args)
{
    const int index = IndexOf(dispid);
    if (index < 0)
        return;
    // The row's type, not the argument's, selects the conversion of argument 0. The parameter of
    // the other kind gets 0 or an empty string, which the setter ignores.
    if (kPrefs[index].text)
        PutPref(*this, m_Prefs, index, 0, args.Ansi(0));
    else
        PutPref(*this, m_Prefs, index, args.Long(0), {});
}

}  // namespace sk3atx
