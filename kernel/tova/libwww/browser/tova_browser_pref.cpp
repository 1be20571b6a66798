// Browser preferences: the 176 numbered tunables, their defaults, and how a set reaches the browser.
#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// A default: `kUnset` leaves the preference unmarked, `kNone` marks a text
// preference with no string.
constexpr int32_t kUnset = INT32_MIN;
constexpr int32_t kNone = INT32_MIN + 1;

// Pages run scripts (146) until a host turns them off: a browser that no host
// configured shows pages as authors wrote them.
constexpr int32_t kDefaults[kBrowserPrefSet_Count] = {
    0,      0,      1,      -1,     -1,     0,      -1,     800,    1500,   0,       // 0
    -1,     -1,     -1,     -1,     0,      128,    -1,     1024,   0,      15,      // 10
    10,     100,    0,      10,     2,      53,     kNone,  5000,   kNone,  0,       // 20
    -1,     kUnset, -1,     0,      0,      1,      0,      10,     300,    150,     // 30
    150,    1,      1,      1,      1,      1,      0,      1,      1,      0,       // 40
    0,      -2,     0,      1,      1,      1,      1,      0,      20000,  -1,      // 50
    4,      -1,     80,     20000,  20000,  443,    1,      1,      -1,     150,     // 60
    0,      256,    0,      0,      0,      1,      0,      0,      1,      kUnset,  // 70
    kUnset, kUnset, kUnset, kUnset, kUnset, 0,      10,     0,      256,    3,       // 80
    20,     10,     -1,     0,      0,      4096,   -1,     -1,     -1,     -1,      // 90
    30,     -1,     -1,     4,      -1,     1000,   -1,     100,    -1,     -1,      // 100
    0,      4,      kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset,  // 110
    1,      kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kUnset, kNone,   // 120
    0,      0,      0,      0,      0,      100,    1,      0,      0,      1,       // 130
    8080,   8080,   kNone,  0,      0,      1,      1,      6,      0,      200,     // 140
    1,      1,      1,      1,      0x7FFFFFFF, kNone, 0,   8,      0,      256,     // 150
    20,     4,      0,      0,      0,      0,      0,      kUnset, 2,      0,       // 160
    60,     82,     100,    0,      0,      1,                                       // 170
};

bool PrefIndexValid(int32_t index) { return index >= 0 && index < kBrowserPrefSet_Count; }

void ReleasePrefValue(TBrowserPrefKind kind, int32_t value)
{
    if (value == 0)
        return;
    if (kind == TBrowserPrefKind::kString)
        tova_std_vhandle_free(tova_vhandle{static_cast<uint32_t>(value)});
    else if (kind == TBrowserPrefKind::kFixedString)
        (void)TFixedString_Delete(tova_handle{static_cast<uint32_t>(value)});
}

// A copy of a set's string for the browser's own values; 0 without memory.
int32_t CopyPrefValue(TBrowserPrefKind kind, int32_t value)
{
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    if (kind == TBrowserPrefKind::kString)
        return static_cast<int32_t>(String_NewTS(tova_vhandle{static_cast<uint32_t>(value)}).fId);
    return static_cast<int32_t>(FixedString_NewFS(tova_handle{static_cast<uint32_t>(value)}).fId);
}

// The range checks of a set: below the least a value is ignored.
bool Accepted(int32_t index, int32_t value)
{
    switch (index) {
    case kBrowserPref_Magnification:
    case kBrowserPref_ImageMag:
    case kBrowserPref_MagValue:
        return value >= 1;
    case 39:
    case 40:
        return value >= 0;
    default:
        return true;
    }
}

void SetBit(uint32_t* word, uint32_t bit, bool on) { *word = on ? (*word | bit) : (*word & ~bit); }

// The text of a string preference the browser holds (none: nil), locked
// while the view lives.
TStringText PrefString(const TBrowser* browser, int32_t index)
{
    return TStringText(tova_vhandle{browser->fPrefSet[index] ? static_cast<uint32_t>(browser->fPrefs[index]) : 0u},
                       nullptr);
}

// A DNS server's address text; false when there is none or it does not parse.
bool ParseServer(const TBrowser* browser, int32_t index, TInetAddress* out)
{
    const TStringText text = PrefString(browser, index);
    const char* address = text.Text();
    return address && *address &&
           tova_inet_parse_address(address, static_cast<int32_t>(std::strlen(address)), out);
}

// Hands both DNS servers over together; one that is missing or does not parse goes as none.
void ApplyDNSServers(TBrowser* browser, HTTPStreamClass* streams)
{
    TInetAddress primary{}, secondary{};
    const bool hasPrimary = ParseServer(browser, 26, &primary);
    const bool hasSecondary = ParseServer(browser, 28, &secondary);
    HTTPStream_SetDNSServer(streams, hasPrimary ? &primary : nullptr, hasSecondary ? &secondary : nullptr);
}

// Hands the proxy preferences to the stream class together: the proxy is
// used only while it is switched on and has a host and ports it can be
// reached at, so that a half-set proxy never takes the requests.
void ApplyProxy(TBrowser* browser, HTTPStreamClass* streams)
{
    const int32_t httpPort = browser->fPrefs[140], httpsPort = browser->fPrefs[141];
    const TFixedString host{browser->fPrefSet[kBrowserPref_ProxyHost]
                                ? static_cast<uint32_t>(browser->fPrefs[kBrowserPref_ProxyHost])
                                : 0u};
    TString noProxy = tova_vhandle_nil;
    {
        const TStringText text = PrefString(browser, 129);
        const char* list = text.Text() ? text.Text() : "";
        noProxy = String_NewSS(list, static_cast<int32_t>(std::strlen(list)));
    }
    const bool hasHost = host && TFixedString_Length(host) > 0;
    TFixedString none = hasHost ? tova_handle_nil : FixedString_NewSS("", 0);
    const bool set = HTTPStream_SetProxy(streams, hasHost ? host : none, httpPort, httpsPort, noProxy) != 0;
    HTTPStream_ReleaseTS(&noProxy);
    HTTPStream_ReleaseFS(&none);
    const bool use = browser->fPrefs[166] != 0 && hasHost && set;
    SetBit(&streams->fFlags, TOVA_HTTP_CLASS_USE_PROXY, use);
    SetBit(&streams->fFlags, TOVA_HTTP_CLASS_PROXY_HTTP11, browser->fPrefs[163] != 0);
}

// A cookie the store may not take by itself: the host is asked, and its
// yes stores it (the reply goes to this store). False when the question
// could not be posted; the cookie is then dropped.
tova_bool ConfirmCookie(THTTPCookieStore* store, const char* url, const char* value, int32_t length, void* user)
{
    if (!url || !value)
        return tova_false;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    TFixedString address = FixedString_NewCS(url);
    if (!address)
        return tova_false;
    const int32_t posted = TBrowser_PostCookieDialog(static_cast<TBrowser*>(user), store, address, value, length);
    (void)TFixedString_Delete(address);
    return posted ? tova_true : tova_false;
}

// Mode 0 asks the host about every cookie, 1 takes them, any other drops
// them; a store that hands every cookie over asks in every mode.
void ApplyCookieMode(TBrowser* browser, HTTPStreamClass* streams, int32_t mode)
{
    const bool asks = mode == TOVA_HTTP_COOKIE_MODE_CONFIRM ||
                      (streams->fCookieStore.fOptions & TOVA_HTTPCOOKIE_OPT_ALL_TO_PROC);
    HTTPStream_SetCookieMode(streams, mode, asks ? ConfirmCookie : nullptr, asks ? browser : nullptr);
}

// Pushes a value into the HTTP channel and its stream class; false for the
// values that go elsewhere.
bool ApplyToHTTP(TBrowser* browser, int32_t index, int32_t value)
{
    THTTPChannelClass* http = browser->fHTTPChannel;
    if (!http)
        return false;
    HTTPStreamClass* streams = &http->fStreamClass;
    switch (index) {
    case 25: (void)TDNS_SetDNSPort(streams, value); return true;
    case 24: (void)TDNS_SetMaxRetry(streams, value); return true;
    case 27: (void)TDNS_SetRetryInterval(streams, value); return true;
    case 26:
    case 28: ApplyDNSServers(browser, streams); return true;
    case 62:
        streams->fHTTPPort = value;
        browser->fURLSchemeInfo.fHTTPPort = value;
        return true;
    case 65:
        streams->fHTTPSPort = value;
        browser->fURLSchemeInfo.fHTTPSPort = value;
        return true;
    case 61: http->fStreamLimit = value; return true;
    // The streams' three waits (connect, response, request) in the order of
    // their preferences; each stream takes them when it is made.
    case 58: streams->fTimeout[0] = value; return true;
    case 63: streams->fTimeout[1] = value; return true;
    case 64: streams->fTimeout[2] = value; return true;
    case 129:
    case 140:
    case 141:
    case kBrowserPref_ProxyHost: ApplyProxy(browser, streams); return true;
    case 163:
    case 166:
        // The browser's channel word keeps the switches as well.
        ApplyProxy(browser, streams);
        return false;
    case 22: ApplyCookieMode(browser, streams, value); return true;
    case kBrowserPref_MaxStreams:
        // The pool has room for no more; the browser's word keeps the count as well.
        if (value >= 1 && value <= TOVA_HTTP_STREAM_MAX_STREAMS)
            streams->fPool.fMaxStreams = value;
        return false;
    case 106: HTTPStream_SetMaxTotalCookiesLen(streams, value); return true;
    case 105:
    case 90:
    case 95: {
        // The three go together; the store takes only positive limits and keeps its own otherwise.
        const int32_t total = browser->fPrefs[105], perDomain = browser->fPrefs[90], perCookie = browser->fPrefs[95];
        if (total > 0 && perDomain > 0 && perCookie > 0)
            THTTPCookieStore_SetLimits(&streams->fCookieStore, total, perDomain, perCookie);
        return true;
    }
    case 80:
    case 83:
    case 81:
    case 84:
    case 79:
    case 82: {
        // The six go together; one never set keeps the cache's own (-1).
        int32_t limits[6];
        const int32_t ids[6] = {80, 81, 79, 83, 84, 82};
        for (int32_t i = 0; i < 6; ++i)
            limits[i] = browser->fPrefSet[ids[i]] ? browser->fPrefs[ids[i]] : -1;
        THTTPCache_SetLimitSize(&http->fCache, &limits[0], &limits[1], &limits[2], &limits[3], &limits[4],
                                &limits[5]);
        return true;
    }
    case kBrowserPref_UserAgent: {
        // None keeps the agent in force.
        const TStringText text = PrefString(browser, index);
        if (text.Text())
            (void)TBrowser_SetUserAgent(browser, text.Text());
        return true;
    }
    default: return false;
    }
}

// The navigator attribute (1 to 15) that a preference names, 0 for none.
int32_t NavigatorAttributeOf(int32_t index)
{
    constexpr int16_t kIds[] = {112, 114, 115, 113, 119, 117, 121, 118, 116, 124, 126, 127, 128, 122, 123};
    for (int32_t i = 0; i < int32_t(sizeof(kIds) / sizeof(kIds[0])); ++i)
        if (kIds[i] == index)
            return i + 1;
    return 0;
}

// A sending switch: the stream class's flag stops what goes with every
// request at once, the windows open now included; the content module's
// option marks the requests made from now on.
void SetSendSwitch(TBrowser* browser, uint32_t streamFlag, uint32_t contentOption, bool on)
{
    SetBit(&browser->fNet.fChannelFlags, streamFlag, on);
    SetBit(&browser->fNet.fContentFlags, contentOption, !on);
    SetBit(&browser->fContentClass.fOption, contentOption, !on);
    if (browser->fHTTPChannel)
        SetBit(&browser->fHTTPChannel->fStreamClass.fFlags, streamFlag, on);
}

// Pushes a merged value into the part that uses it. Values that only new
// windows read stay in the browser's array.
void Apply(TBrowser* browser, int32_t index)
{
    const int32_t value = browser->fPrefs[index];
    if (ApplyToHTTP(browser, index, value))
        return;
    if (const int32_t attribute = NavigatorAttributeOf(index)) {
        // An empty text is none.
        const TStringText text = PrefString(browser, index);
        (void)TBrowser_SetNavigatorString(browser, attribute, text.Text() && *text.Text() ? text.Text() : nullptr);
        return;
    }
    TBrowserNetWords& net = browser->fNet;
    if (TBrowserPageClasses* classes = browser->fPageClasses;
        classes && TPageDepotClass_SetPrefValue(&classes->fDepotClass, index, value))
        return;
    switch (index) {
    case 100: net.fContentValues[0] = value; break;
    case 96: net.fContentValues[1] = value; break;
    case 99: net.fContentValues[2] = value; break;
    case 166: SetBit(&net.fChannelFlags, 0x1, value != 0); break;
    case 163: SetBit(&net.fChannelFlags, 0x4, value != 0); break;
    case 164: SetBit(&net.fDialogSwitch, 0x01, value != 0); break;
    case kBrowserPref_MaxStreams:
        if (value >= 1 && value <= 4)
            net.fStreamCount = value;
        break;
    case 151: SetSendSwitch(browser, 0x10, 0, value != 0); break;
    case 152: SetSendSwitch(browser, 0x08, 0x2, value != 0); break;
    case 150: SetSendSwitch(browser, 0x20, 0x1, value != 0); break;
    case kBrowserPref_FileSchemeOff:
        if (value == 0)
            (void)TBrowser_RegisterChannel(browser, 2, TBrowser_SecondChannel(browser));
        else
            TBrowser_UnregisterChannel(browser, 2);
        break;
    case kBrowserPref_SSLFlags:
        net.fSSLFlags = (net.fSSLFlags & ~0x7) | value;
        if (browser->fHTTPChannel)
            browser->fHTTPChannel->fSSLFlags = uint32_t(value);
        break;
    // How the pages' links are made: http: URLs in UTF-8, host names in their ASCII-compatible form.
    case 162: SetBit(&browser->fURLSchemeInfo.fFlags, TOVA_URLSCHEMEINFO_FLAG_UTF8, value != 0); break;
    case 165: SetBit(&browser->fURLSchemeInfo.fFlags, TOVA_URLSCHEMEINFO_FLAG_IDN, value != 0); break;
    case kBrowserPref_Langset: browser->fLanguageSet = value; break;
    // The encoding the user picked and the language set a page that names none is
    // assumed to be in: the two words of the pages' sniffer.
    case 68:
        if (browser->fPageClasses)
            browser->fPageClasses->fSniffer.fForcedCharSet = value;
        break;
    case 67:
        if (browser->fPageClasses)
            browser->fPageClasses->fSniffer.fDefaultLangSet = value;
        break;
    case kBrowserPref_ScriptTimeSlice: TPageScriptEngineClass_SetTimeSlice(&browser->fScriptEngineClass, value); break;
    case 13:
    case 12:
    case 10:
    case 11:
        // The four go together, each only when 0 or more.
        if (TBrowserPageClasses* classes = browser->fPageClasses) {
            constexpr int32_t kOrder[] = {13, 12, 10, 11};
            for (const int32_t id : kOrder)
                HTMLPageMaker_SetStyleValue(&classes->fPageMaker, id - 10, browser->fPrefs[id]);
        }
        break;
    case 91:
        // Windows over the new limit drop their oldest steps at once.
        browser->fHistoryClass.fMaxEntries = value;
        for (TBrowserWindow* window = browser->fWindows; window; window = window->fBrowserNext)
            TBrowserHistory_TrimToMax(&window->fHistory);
        break;
    case 30:
        browser->fVisitClass.fDaysToExpire = value;
        TBrowserVisit_DropExpired(&browser->fBrowserWindowClass.fVisits);
        break;
    case 107:
        browser->fVisitClass.fMaxRecords = value;
        TBrowserVisit_TrimToMax(&browser->fBrowserWindowClass.fVisits);
        break;
    case 3:
        // Any negative bound is none: the decoders take only -1 as such.
        if (TBrowserPageClasses* classes = browser->fPageClasses)
            classes->fDepotClass.fImageModule.fMaxLoops = value < 0 ? -1 : value;
        break;
    case 39:
        if (TBrowserPageClasses* classes = browser->fPageClasses)
            classes->fEditorClass.fEditorMaxStayTimeBG = value;
        break;
    case 40:
        if (TBrowserPageClasses* classes = browser->fPageClasses)
            classes->fEditorClass.fEditorMaxStayTimeFG = value;
        break;
    // What the pages' scripts see: the low four bits (cookies on, off line)
    // and whether they may make requests of their own.
    case 134: {
        uint32_t& flags = browser->fScriptEngineClass.fBind.fFlags;
        flags = (flags & ~0xFu) | (uint32_t(value) & 0xFu);
        break;
    }
    case 133: SetBit(&browser->fScriptEngineClass.fBind.fFlags, 0x10, value != 0); break;
    case 42:
    case 145:
        // Auto refresh and the recall of form inputs are on while their preference is.
        if (TBrowserPageClasses* classes = browser->fPageClasses)
            SetBit(&classes->fDepotClass.fFlag, index == 42 ? TOVA_DEPOTCLASS_NO_AUTO_REFRESH : TOVA_DEPOTCLASS_NO_INPUT_RECALL,
                   value == 0);
        break;
    case 87:
        // While on, a saved page answers a request for an item it lacks with a failed
        // content; while off it refuses it, and the request looks elsewhere.
        SetBit(&browser->fPageSaveContentClass.fFlags, TOVA_PAGESAVEMC_FLAG_FAIL_MISSING, value != 0);
        break;
    case 31:
    case 167: {
        // None keeps the sheet the pages read now.
        const TStringText text = PrefString(browser, index);
        if (text.Text())
            (void)TBrowser_SetStyleSheetText(browser, index == 31 ? 1 : 2, text.Text(),
                                             static_cast<int32_t>(std::strlen(text.Text())));
        break;
    }
    default: break;
    }
}

// The order in which marked values are pushed into their parts.
constexpr int16_t kApplyOrder[] = {
    25,  24,  27,  26,  28,  23,  166, 142, 129, 140, 141, 163, 62,  65,  58,  63,  64,  59,  61,  164, 22,
    106, 103, 60,  102, 101, 105, 90,  95,  100, 96,  99,  151, 152, 150, 33,  51,  162, 165, 80,  83,  81,
    84,  79,  82,  17,  16,  1,   147, 149, 146, 75,  76,  46,  29,  112, 114, 115, 113, 119, 117, 121, 118,
    116, 124, 126, 127, 128, 122, 123, 120, 125, 3,   92,  108, 94,  93,  98,  97,  73,  89,  69,  13,  12,
    10,  11,  31,  167, 104, 157, 68,  66,  67,  91,  30,  107, 145, 42,  87,  134, 37,  53,  56,  54,  55,
    40,  39,  133,
};

}  // namespace

TBrowserPrefKind TBrowserPref_Kind(int32_t index)
{
    if ((index >= 112 && index <= 119) || (index >= 121 && index <= 129))
        return TBrowserPrefKind::kString;
    switch (index) {
    case 26:   // primary DNS server
    case 28:   // secondary DNS server
    case 31:   // style-sheet texts
    case 167:
        return TBrowserPrefKind::kString;
    case kBrowserPref_ProxyHost:
    case 155:  // the level-0 DOM methods' text
        return TBrowserPrefKind::kFixedString;
    default:
        return TBrowserPrefKind::kInteger;
    }
}

void TBrowserPrefSet_Initialize(TBrowserPrefSet* set, int32_t markAll)
{
    std::memset(set, 0, sizeof(*set));
    if (markAll) {
        for (int32_t& flag : set->fFlags)
            flag = 1;
    }
}

void TBrowserPrefSet_SetDefaults(TBrowserPrefSet* set)
{
    for (int32_t i = 0; i < kBrowserPrefSet_Count; ++i) {
        if (kDefaults[i] == kUnset)
            continue;
        if (TBrowserPref_Kind(i) != TBrowserPrefKind::kInteger) {
            if (set->fFlags[i])
                ReleasePrefValue(TBrowserPref_Kind(i), set->fValues[i]);
            set->fValues[i] = 0;  // none
        } else {
            set->fValues[i] = kDefaults[i];
        }
        set->fFlags[i] = 1;
    }
}

void TBrowserPrefSet_Finalize(TBrowserPrefSet* set)
{
    for (int32_t i = 0; i < kBrowserPrefSet_Count; ++i)
        ReleasePrefValue(TBrowserPref_Kind(i), set->fValues[i]);
    std::memset(set, 0, sizeof(*set));
}

tova_bool TBrowserPrefSet_SetInteger(TBrowserPrefSet* set, int32_t index, int32_t value)
{
    if (!PrefIndexValid(index) || TBrowserPref_Kind(index) != TBrowserPrefKind::kInteger)
        return tova_false;
    set->fValues[index] = value;
    set->fFlags[index] = 1;
    return tova_true;
}

tova_bool TBrowserPrefSet_SetText(TBrowserPrefSet* set, int32_t index, const char* text)
{
    if (!PrefIndexValid(index))
        return tova_false;
    const TBrowserPrefKind kind = TBrowserPref_Kind(index);
    if (kind == TBrowserPrefKind::kInteger)
        return tova_false;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    const int32_t value = kind == TBrowserPrefKind::kString
                              ? static_cast<int32_t>(String_NewCS(text ? text : "").fId)
                              : static_cast<int32_t>(FixedString_NewCS(text ? text : "").fId);
    if (value == 0)
        return tova_false;
    ReleasePrefValue(kind, set->fValues[index]);
    set->fValues[index] = value;
    set->fFlags[index] = 1;
    return tova_true;
}

void TBrowser_SetPref(TBrowser* browser, const TBrowserPrefSet* set)
{
    bool marked[kBrowserPrefSet_Count] = {};
    for (int32_t i = 0; i < kBrowserPrefSet_Count; ++i) {
        if (!set->fFlags[i])
            continue;
        const TBrowserPrefKind kind = TBrowserPref_Kind(i);
        if (kind == TBrowserPrefKind::kInteger) {
            if (!Accepted(i, set->fValues[i]))
                continue;
            browser->fPrefs[i] = set->fValues[i];
            browser->fPrefSet[i] = 1;
            marked[i] = true;
            continue;
        }
        if (set->fValues[i] == 0) {
            // None: the old string goes.
            if (browser->fPrefSet[i])
                ReleasePrefValue(kind, browser->fPrefs[i]);
            browser->fPrefs[i] = 0;
            browser->fPrefSet[i] = 0;
            marked[i] = true;
            continue;
        }
        const int32_t copy = CopyPrefValue(kind, set->fValues[i]);
        if (copy == 0)
            continue;
        if (browser->fPrefSet[i])
            ReleasePrefValue(kind, browser->fPrefs[i]);
        browser->fPrefs[i] = copy;
        browser->fPrefSet[i] = 1;
        marked[i] = true;
    }
    // Values handed over together go once: the DNS servers, the cookie limits.
    if (marked[26] && marked[28])
        marked[28] = false;
    if (marked[105] || marked[90] || marked[95]) {
        marked[105] = true;
        marked[90] = marked[95] = false;
    }
    if (marked[13] || marked[12] || marked[10] || marked[11]) {
        marked[13] = true;
        marked[12] = marked[10] = marked[11] = false;
    }
    if (marked[80] || marked[83] || marked[81] || marked[84] || marked[79] || marked[82]) {
        marked[80] = true;
        marked[83] = marked[81] = marked[84] = marked[79] = marked[82] = false;
    }
    for (const int16_t index : kApplyOrder) {
        if (marked[index])
            Apply(browser, index);
    }
    ++browser->fPrefApplications;
}

void TBrowser_ApplyDefaultPrefs(TBrowser* browser)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    TBrowserPrefSet_SetDefaults(&set);
    TBrowser_SetPref(browser, &set);
    TBrowserPrefSet_Finalize(&set);
}

void TBrowser_ClearPrefValues(TBrowser* browser)
{
    std::memset(browser->fPrefs, 0, sizeof(browser->fPrefs));
    std::memset(browser->fPrefSet, 0, sizeof(browser->fPrefSet));
}

void TBrowser_ReleasePrefValues(TBrowser* browser)
{
    for (int32_t i = 0; i < kBrowserPrefSet_Count; ++i) {
        if (browser->fPrefSet[i] && TBrowserPref_Kind(i) != TBrowserPrefKind::kInteger)
            ReleasePrefValue(TBrowserPref_Kind(i), browser->fPrefs[i]);
    }
    TBrowser_ClearPrefValues(browser);
}

int32_t TBrowser_PrefInteger(const TBrowser* browser, int32_t index)
{
    if (!PrefIndexValid(index) || TBrowserPref_Kind(index) != TBrowserPrefKind::kInteger)
        return 0;
    return browser->fPrefs[index];
}

int32_t TBrowser_PrefText(const TBrowser* browser, int32_t index, char* buffer, int32_t size)
{
    if (!PrefIndexValid(index) || !browser->fPrefSet[index])
        return -1;
    const TBrowserPrefKind kind = TBrowserPref_Kind(index);
    const int32_t value = browser->fPrefs[index];
    const char* text = nullptr;
    int32_t length = -1;
    if (kind == TBrowserPrefKind::kString) {
        const tova_vhandle string{static_cast<uint32_t>(value)};
        text = static_cast<const char*>(tova_std_vhandle_lock(string));
        length = text ? static_cast<int32_t>(std::strlen(text)) : -1;
        if (text && buffer && size > 0) {
            const int32_t n = length < size - 1 ? length : size - 1;
            std::memcpy(buffer, text, static_cast<size_t>(n));
            buffer[n] = 0;
        }
        tova_std_vhandle_unlock(string);
    } else if (kind == TBrowserPrefKind::kFixedString) {
        const tova_handle fixed{static_cast<uint32_t>(value)};
        auto* block = static_cast<const char*>(tova_std_handle_lock(fixed));
        length = block ? TFixedString_Length(fixed) : -1;
        if (block && buffer && size > 0) {
            const int32_t n = length < size - 1 ? length : size - 1;
            std::memcpy(buffer, block + TOVA_FIXEDSTRING_TEXT, static_cast<size_t>(n));
            buffer[n] = 0;
        }
        tova_std_handle_unlock(fixed);
    }
    return length;
}

tova_bool TBrowser_SetNavigatorString(TBrowser* browser, int32_t attribute, const char* text)
{
    TOVA_ASSERT_MSG(attribute != 0, "the user agent is set as such");
    TBrowserPageClasses* classes = browser ? browser->fPageClasses : nullptr;
    if (!classes || attribute < 1 || attribute > 15)
        return tova_false;
    TString copy{};
    if (text) {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        copy = String_NewCS(text);
        if (!copy)
            return tova_false;
    }
    // The scripts' side keeps a copy of its own; without it nothing changes.
    if (!TPageScriptEngineClass_SetNavigatorValue(&browser->fScriptEngineClass, attribute, copy.fId)) {
        if (copy)
            tova_std_vhandle_free(copy);
        return tova_false;
    }
    tova_vhandle& kept = classes->fDepotClass.fNavigatorValues[attribute];
    if (kept)
        tova_std_vhandle_free(kept);
    kept = copy;
    return TPageDepotClass_SetNavigatorValue(&classes->fDepotClass, attribute, text);
}

tova_bool TBrowser_SetUserAgent(TBrowser* browser, const char* agent)
{
    if (!browser || !browser->fHTTPChannel || !agent)
        return tova_false;
    // The plug-ins hear of it first, whatever happens after.
    (void)TNSPlugin_SetUserAgent(&browser->fPlugins, agent);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    TFixedString fixed = FixedString_NewCS(agent);
    if (!fixed)
        return tova_false;
    tova_bool done = HTTPStream_SetUserAgent(&browser->fHTTPChannel->fStreamClass, fixed);
    if (done)
        done = TPageScriptEngineClass_SetNavigatorValue(&browser->fScriptEngineClass, TOVA_DOM0_NAVIGATOR_USER_AGENT,
                                                        fixed.fId);
    if (done && browser->fPageClasses)
        done = TPageDepotClass_SetNavigatorValue(&browser->fPageClasses->fDepotClass, TOVA_DOM0_NAVIGATOR_USER_AGENT,
                                                 agent);
    (void)TFixedString_Delete(fixed);
    return done;
}
