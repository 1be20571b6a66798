// Browser preferences: the set, the copy and the application; see the header.
#include "tova/libwww/browser/tova_browser_pref.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/layout/tova_pmaker_html.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

namespace {

// Preferences travel from a caller's set, where each index has a value and a mark, into the
// browser's own copy, and from there into the stream, channel, depot, page maker and other
// targets. A set is initialized or filled with the defaults, changed through the setters, handed
// to TBrowser_SetPref and finalized by its owner. TakeValues decides which marks count and copies
// their values; the rest of TBrowser_SetPref then reads the copy and not the set. A setting built
// from several preferences can therefore be rebuilt when just one of them is marked. Texts are
// duplicated at each step, so the set and the copy are released separately.
constexpr int32_t kNotSet = 0x80000000;  // in the defaults: left out of the default set

// The defaults by index; texts have none.
constexpr int32_t kDefaults[TBROWSER_PREF_COUNT] = {
    0,      0,      1,       -1,     -1,     0,      -1,     800,    1500,   0,       // 0-9
    0,      0,      0,       0,      128,    -1,     4096,   0,      15,     10,      // 10-19
    100,    0,      10,      2,      53,     0,      5000,   0,      -1,     kNotSet, // 20-29
    -1,     0,      0,       1,      1,      10,     100,    100,    1,      1,       // 30-39
    1,      0,      1,       0,      0,      1,      1,      1,      1,      0,       // 40-49
    20000,  -1,     -1,      80,     20000,  20000,  443,    1,      1,      -1,      // 50-59
    256,    0,      0,       0,      0,      1,      0,      1,      kNotSet, kNotSet, // 60-69
    kNotSet, kNotSet, kNotSet, kNotSet, 10,  0,      256,    -1,     10,     10,      // 70-79
    -1,     0,      0,       4096,   -1,     -1,     -1,     -1,     30,     -1,      // 80-89
    -1,     4,      -1,      1000,   100,    -1,     -1,     4,      kNotSet, kNotSet, // 90-99
    kNotSet, 0,     0,       0,      0,      0,      0,      100,    1,      0,       // 100-109
    0,      1,      8080,    8080,   0,      0,      1,      0,      7,      0,       // 110-119
    1,      1,      1,       1,      0x7FFFFFFF, 0,  0,      1,      0,      256,     // 120-129
    20,     4,      0,       0,      0,      0,      kNotSet, 0,     0,      60,      // 130-139
    82,     100,    0,       0,      1,                                              // 140-144
};

bool IsIndex(int32_t index) { return index >= 0 && index < TBROWSER_PREF_COUNT; }

// Resetting the handle to nil makes a second call harmless, which lets the finalizers and the
// replacing code call this without tracking what was released.
void FreeText(TString* text)
{
    if (*text)
        tova_std_vhandle_free(*text);
    *text = tova_vhandle_nil;
}

void DropShared(TFixedString* text)
{
    if (*text)
        (void)TFixedString_Delete(*text);
    *text = tova_handle_nil;
}

void SetBit(uint32_t* word, uint32_t bit, bool on) { *word = on ? *word | bit : *word & ~bit; }

// Steps 1 and 2: the marks that are taken, and the copy of their values.
void TakeValues(TBrowserPref* pref, const TBrowserPrefSet* set, bool* marked)
{
    // The marks go into a separate array because the set is const and because the range checks
    // below withdraw some of them.
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i)
        marked[i] = set->fSet[i] != 0;
    // A value below 1 counts as unmarked: 0 leaves both the copy and the targets as they were, 1
    // is taken. The test also runs on unmarked entries, where it changes nothing.
    for (const int32_t i : {TBROWSER_PREF_MAGNIFICATION, 129, 60})
        if (set->fValue[i].fInteger < 1)
            marked[i] = false;
    // Zero is allowed here, negatives are not. The asserts on 37 and 36 in TBrowser_SetPref rely
    // on this check.
    for (const int32_t i : {37, 36})
        if (set->fValue[i].fInteger < 0)
            marked[i] = false;
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i) {
        if (!marked[i])
            continue;
        switch (TBrowserPref_Kind(i)) {
        case TBROWSER_PREF_INTEGER: pref->fValue[i] = set->fValue[i].fInteger; break;
        case TBROWSER_PREF_TEXT:
            // A marked but null text keeps the text already in the copy. The mark survives, so the
            // targets are given that earlier text again.
            if (set->fValue[i].fText) {
                const TString copy = String_NewTS(set->fValue[i].fText);
                // Without memory for the copy the text before stays.
                if (copy) {
                    // The old text is released only once its replacement exists, so a failed copy
                    // loses nothing.
                    FreeText(&pref->fText[i]);
                    pref->fText[i] = copy;
                }
            }
            break;
        case TBROWSER_PREF_SHARED_TEXT: {
            const TFixedString shared = set->fValue[i].fShared;
            // Unlike the plain texts above, a marked null clears the copy here, because the old
            // handle is dropped before the new one is looked at.
            DropShared(&pref->fShared[i]);
            pref->fShared[i] = shared ? FixedString_NewFS(shared) : tova_handle_nil;
            break;
        }
        }
    }
}

// A DNS server's address from the copy's text; false when there is none or
// it does not parse.
bool ParseServer(const TBrowserPref* pref, int32_t index, TInetAddress* out)
{
    // The handle still belongs to the copy; it is locked only while its characters are parsed, and
    // unlocked on success and failure alike.
    const TString text = pref->fText[index];
    if (!text)
        return false;
    const char* address = static_cast<const char*>(tova_std_vhandle_lock(text));
    // An address that parses but has a kind other than 4 is refused too. The out value counts only
    // when the result is true.
    const bool parsed = tova_inet_parse_address(address, tova_strlen(address), out) && out->fKind == 4;
    tova_std_vhandle_unlock(text);
    return parsed;
}

void ApplyDNSServers(THTTPStreamClass* streams, const TBrowserPref* pref)
{
    // Both servers go out in one call, so both are read from the copy even if just one was marked.
    // A server without a usable address is passed as null, independently of the other.
    TInetAddress primary{}, secondary{};
    const bool has_primary = ParseServer(pref, 25, &primary);
    const bool has_secondary = ParseServer(pref, 27, &secondary);
    HTTPStream_SetDNSServers(streams, has_primary ? &primary : nullptr, has_secondary ? &secondary : nullptr);
}

// Mode 0 puts every cookie to the host; any other value switches that off.
void ApplyCookieMode(TBrowser* browser, int32_t mode)
{
    // The browser is handed over as the callback's context only together with the callback; in
    // other modes both are null.
    const bool confirms = mode == THTTPSTREAM_COOKIE_CONFIRM;
    HTTPStream_SetCookieMode(&browser->fPrefTargets.fStreams, mode, confirms ? TBrowser_PostCookieConfirm : nullptr,
                             confirms ? browser : nullptr);
}

void ApplyFileChannel(TBrowser* browser, int32_t off)
{
    // The channel is registered only if the lookup finds none under this id, so applying 0 twice
    // does not register it twice.
    if (off)
        TBrowser_UnregisterChannel(browser, TBROWSER_FILE_CHANNEL_ID);
    else if (!TContentHub_ChannelByScheme(&browser->fContentHub, tova_handle_nil, TBROWSER_FILE_CHANNEL_ID))
        (void)TBrowser_RegisterChannel(browser, TBROWSER_FILE_CHANNEL_ID, &browser->fPrefTargets.fFileChannel);
}

bool AnyMarked(const bool* marked, std::initializer_list<int32_t> indexes)
{
    for (const int32_t i : indexes)
        if (marked[i])
            return true;
    return false;
}

}  // namespace

// The kind selects which member of a set's value is in use and how it is copied and released. An
// index outside the range also yields the integer kind, so callers with an unchecked index must
// test it first.
TBrowserPrefKind TBrowserPref_Kind(int32_t index)
{
    switch (index) {
    case 25: case 27: case 29: case 98: case 99: case 100: case 101: case 136: return TBROWSER_PREF_TEXT;
    case TBROWSER_PREF_PROXY_HOST: case TBROWSER_PREF_HOME_URL: return TBROWSER_PREF_SHARED_TEXT;
    default: return TBROWSER_PREF_INTEGER;
    }
}

// The memory is overwritten without releasing anything, so a set that already holds texts must be
// finalized first. With mark true every entry is marked with a zero value, and the caller is
// expected to have meant those zeros.
void TBrowserPrefSet_Initialize(TBrowserPrefSet* set, tova_bool mark)
{
    std::memset(set->fValue, 0, sizeof set->fValue);
    for (int32_t& flag : set->fSet)
        flag = mark ? 1 : 0;
}

// Only the texts are released and set to nil; integers and marks stay as they are.
void TBrowserPrefSet_Finalize(TBrowserPrefSet* set)
{
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i)
        switch (TBrowserPref_Kind(i)) {
        case TBROWSER_PREF_TEXT: FreeText(&set->fValue[i].fText); break;
        case TBROWSER_PREF_SHARED_TEXT: DropShared(&set->fValue[i].fShared); break;
        case TBROWSER_PREF_INTEGER: break;
        }
}

void TBrowserPrefSet_SetDefault(TBrowserPrefSet* set)
{
    TBrowserPrefSet_Initialize(set, tova_false);
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i)
        if (kDefaults[i] != kNotSet) {
            // Text entries use the table just for the mark. Index 25 has 0 there, so it is marked
            // with a null text, while 98 has kNotSet and stays unmarked.
            set->fSet[i] = 1;
            if (TBrowserPref_Kind(i) == TBROWSER_PREF_INTEGER)
                set->fValue[i].fInteger = kDefaults[i];
        }
}

void TBrowserPrefSet_SetInteger(TBrowserPrefSet* set, int32_t index, int32_t value)
{
    TOVA_ASSERT_MSG(IsIndex(index) && TBrowserPref_Kind(index) == TBROWSER_PREF_INTEGER, "an integer preference");
    // The assert's condition is tested again so that a bad index or kind writes nothing wherever
    // the assert does not stop the program.
    if (!IsIndex(index) || TBrowserPref_Kind(index) != TBROWSER_PREF_INTEGER)
        return;
    set->fValue[index].fInteger = value;
    set->fSet[index] = 1;
}

// The new text is made before the old one is released, so on failure the value and its mark are
// unchanged. A null text is accepted and marked; what it then does depends on the kind, as
// TakeValues treats the two text kinds differently.
tova_bool TBrowserPrefSet_SetText(TBrowserPrefSet* set, int32_t index, const char* text)
{
    TOVA_ASSERT_MSG(IsIndex(index) && TBrowserPref_Kind(index) != TBROWSER_PREF_INTEGER, "a text preference");
    if (!IsIndex(index) || TBrowserPref_Kind(index) == TBROWSER_PREF_INTEGER)
        return tova_false;
    TBrowserPrefValue& value = set->fValue[index];
    if (TBrowserPref_Kind(index) == TBROWSER_PREF_TEXT) {
        const TString copy = text ? String_NewCS(text) : tova_vhandle_nil;
        if (text && !copy)
            return tova_false;
        FreeText(&value.fText);
        value.fText = copy;
    }
    else {
        const TFixedString shared = text ? FixedString_NewCS(text) : tova_handle_nil;
        if (text && !shared)
            return tova_false;
        DropShared(&value.fShared);
        value.fShared = shared;
    }
    set->fSet[index] = 1;
    return tova_true;
}

// Both arrays are walked over all indexes regardless of kind, since unused slots are nil. Some
// targets hold the same text handles as the copy, so those handles are no longer valid afterwards.
void TBrowserPref_Clear(TBrowserPref* self)
{
    for (int32_t i = 0; i < TBROWSER_PREF_COUNT; ++i) {
        FreeText(&self->fText[i]);
        DropShared(&self->fShared[i]);
    }
    std::memset(self->fValue, 0, sizeof self->fValue);
}

// The handle returned is the copy's own, not a new one: the caller must not free it, and a later
// TBrowser_SetPref may replace it.
TString TBrowser_GetPrefText(const TBrowser* browser, int32_t index)
{
    return IsIndex(index) ? browser->fPref.fText[index] : tova_vhandle_nil;
}

TFixedString TBrowser_GetPrefSharedText(const TBrowser* browser, int32_t index)
{
    return IsIndex(index) ? browser->fPref.fShared[index] : tova_handle_nil;
}

void TBrowser_SetDefaultPref(TBrowser* browser)
{
    TBrowserPrefSet set;
    TBrowserPrefSet_SetDefault(&set);
    TBrowser_SetPref(browser, &set);
    // The local set can be released at once because the copy has taken its own texts.
    TBrowserPrefSet_Finalize(&set);
}

void TBrowser_SetPref(TBrowser* browser, const TBrowserPrefSet* set)
{
    TBrowserPref* pref = &browser->fPref;
    bool m[TBROWSER_PREF_COUNT];
    // This must come first: everything below reads the filtered marks in m and the updated copy
    // through v.
    TakeValues(pref, set, m);
    const int32_t* v = pref->fValue;
    TBrowserPrefTargets* t = &browser->fPrefTargets;
    THTTPStreamClass* streams = &t->fStreams;
    THTTPChannelClass* channel = &t->fChannel;
    TPageDepotWords* depot = &t->fDepot;
    TPageDepotClass* depot_class = &browser->fDepotClass;
    TPageMakerSettings* maker = &t->fPageMaker;

    if (m[24]) HTTPStream_SetDNSPort(streams, v[24]);
    if (m[23]) HTTPStream_SetDNSMaxRetry(streams, v[23]);
    if (m[26]) HTTPStream_SetDNSRetryInterval(streams, v[26]);
    if (m[25] || m[27]) ApplyDNSServers(streams, pref);
    if (m[22]) streams->fWord22 = v[22];
    if (m[135]) SetBit(&streams->fFlags, THTTPSTREAM_USE_PROXY, v[135] != 0);
    // One marked entry resends all four. If a set marks only 112, the host, 113 and 101 come from
    // what the copy already holds.
    if (AnyMarked(m, {TBROWSER_PREF_PROXY_HOST, 101, 112, 113}))
        HTTPStream_SetProxy(streams, pref->fShared[TBROWSER_PREF_PROXY_HOST], v[112], v[113], pref->fText[101]);
    if (m[133]) SetBit(&streams->fFlags, THTTPSTREAM_HTTP11_OVER_PROXY, v[133] != 0);
    if (m[53]) streams->fHTTPPort = v[53];
    if (m[56]) streams->fHTTPSPort = v[56];
    // The slots do not follow the index order: 50 goes to slot 0, 55 to slot 1 and 54 to slot 2.
    if (m[50]) streams->fTimeouts[0] = v[50];
    if (m[54]) streams->fTimeouts[2] = v[54];
    if (m[55]) streams->fTimeouts[1] = v[55];
    if (m[51]) channel->fWord51 = v[51];
    if (m[52]) channel->fWord52 = v[52];
    if (m[134]) channel->fWord134 = v[134];
    if (m[TBROWSER_PREF_COOKIE_MODE]) ApplyCookieMode(browser, v[TBROWSER_PREF_COOKIE_MODE]);
    // The range is checked here and not in TakeValues, so a value of 7 is stored in the copy while
    // the channel keeps its previous one.
    if (m[91] && v[91] >= 1 && v[91] <= 4) channel->fValue91 = v[91];
    if (m[90]) streams->fWord90 = v[90];
    if (m[89]) streams->fWord89 = v[89];
    if (AnyMarked(m, {93, 78, 83})) {
        // The order is 93, 78, 83; with the defaults that gives 1000, 10 and 4096.
        t->fCookies = TCookieLimits{v[93], v[78], v[83]};
        HTTPStream_SetCookieLimits(streams, t->fCookies);
    }
    if (m[88]) t->fContent.fWords[0] = v[88];
    if (m[84]) t->fContent.fWords[1] = v[84];
    if (m[87]) t->fContent.fWords[2] = v[87];
    if (m[121]) SetBit(&streams->fFlags, THTTPSTREAM_FLAG_10, v[121] != 0);
    if (m[TBROWSER_PREF_SEND_REFERER]) {
        SetBit(&streams->fFlags, THTTPSTREAM_SEND_REFERER, v[TBROWSER_PREF_SEND_REFERER] != 0);
        // The two flags have opposite senses: a value of 0 clears the sending bit on the streams
        // and sets the refusing bit on the content class. Both must change together; the cookie
        // pair below works alike.
        SetBit(&t->fContent.fFlags, TCONTENTCLASS_NO_REFERER, v[TBROWSER_PREF_SEND_REFERER] == 0);
    }
    if (m[TBROWSER_PREF_SEND_COOKIES]) {
        SetBit(&streams->fFlags, THTTPSTREAM_SEND_COOKIES, v[TBROWSER_PREF_SEND_COOKIES] != 0);
        SetBit(&t->fContent.fFlags, TCONTENTCLASS_NO_COOKIES, v[TBROWSER_PREF_SEND_COOKIES] == 0);
    }
    if (m[TBROWSER_PREF_FILE_CHANNEL_OFF]) ApplyFileChannel(browser, v[TBROWSER_PREF_FILE_CHANNEL_OFF]);
    if (m[132]) SetBit(&t->fSchemeRegistry, 0x1, v[132] != 0);
    // The defaults leave all six unset, so the default set does not touch these limits. The fields
    // are not in index order.
    if (AnyMarked(m, {68, 69, 70, 71, 72, 73})) t->fCache = THTTPCacheLimits{{v[69], v[70], v[68], v[72], v[73], v[71]}};
    if (m[16]) t->fContent.fWord16 = v[16];
    if (m[15]) channel->fWord15 = v[15];
    if (m[1]) depot->fImageSetting1 = v[1];
    if (m[118]) {
        // All protocol bits are cleared before the chosen ones are set; otherwise a protocol
        // enabled by an earlier value would stay enabled.
        SSL_SetFlag(channel, THTTPCHANNEL_SSL_PROTOCOLS, tova_false);
        SSL_SetFlag(channel, v[118] & THTTPCHANNEL_SSL_PROTOCOLS, tova_true);
        channel->fSSLValue = v[118];
    }
    if (m[14]) depot->fImageRecordFlag = v[14];
    if (m[117]) t->fExtension.fValue = v[117];
    if (m[65]) SetBit(&t->fParserSettings, 0x1, v[65] != 0);
    if (m[41]) SetBit(&t->fExtension.fBits, 0x1, v[41] != 0);
    // The target receives the copy's handle, not a duplicate. Since a text is replaced only when
    // its mark is set, this line renews the handle in the same call; the image texts 29 and 136
    // depend on the same rule.
    if (m[98]) t->fExtension.fTexts[0] = pref->fText[98];
    if (m[99]) t->fExtension.fTexts[1] = pref->fText[99];
    if (m[TBROWSER_PREF_USER_AGENT]) HTTPStream_SetUserAgent(streams, pref->fText[TBROWSER_PREF_USER_AGENT]);
    if (m[3]) depot->fWord3 = v[3];
    int32_t slot = 0;
    for (const int32_t i : {80, 95, 82, 81, 86, 85}) {
        if (m[i])
            depot_class->fImageLoading[slot] = v[i];
        // The slot advances for unmarked entries as well, which ties each index to its place: 80
        // to 0, 95 to 1, 82 to 2, 81 to 3, 86 to 4, 85 to 5. Slot 6 is filled from 77 further
        // down.
        ++slot;
    }
    // Only exactly 1 switches this on; a value of 2 gives 0, unlike the flags that accept any
    // nonzero value.
    if (m[62]) depot_class->fPixelMapOptions.fSmoothResize = v[62] == 1 ? 1 : 0;
    if (m[77]) depot_class->fImageLoading[6] = v[77];
    if (AnyMarked(m, {9, 10, 11, 12})) {
        // The receiver takes the values in the order 12, 11, 9, 10, and all four are sent even if
        // one is marked.
        const int32_t layout[4] = {v[12], v[11], v[9], v[10]};
        THTMLPageMaker_SetPreferenceValues(TBrowser_HTMLPageMakerClass(), layout);
    }
    if (m[29]) depot->fImageTexts[0] = pref->fText[29];
    if (m[136]) depot->fImageTexts[1] = pref->fText[136];
    if (m[92]) t->fWindowClassWord = v[92];
    if (m[127]) t->fWord13 = v[127];
    if (m[64]) SetBit(&maker->fFlags, 0x10, v[64] != 0);
    if (m[59]) t->fConfigId = v[59];
    if (m[57]) browser->fLangSet = v[57];
    if (m[58]) t->fConfigFlags = v[58];
    // The limit is kept in three places, so a change here has to reach the window and viewer
    // history classes too.
    if (m[79]) {
        t->fHistoryMax = v[79];
        browser->fWindowClass.fHistoryClass.fMaxHistories = v[79];
        browser->fViewerClass.fHistoryClass.fMaxHistories = v[79];
    }
    if (m[28]) {
        t->fVisits.fExpiry = v[28];
        // The new expiry is stored before the store is swept, so existing visits are judged by it.
        // Trimming to the maximum in the next block comes after that sweep when both are marked.
        TVisitStore_DropExpired(&t->fVisits);
    }
    if (m[94]) {
        t->fVisits.fMax = v[94];
        TVisitStore_Trim(&t->fVisits);
    }
    // The sense is inverted here and for 38: a value of 0 sets the feature bit, anything else
    // clears it.
    if (m[116]) SetBit(&depot_class->fFeature, 0x2, v[116] == 0);
    if (m[38]) SetBit(&depot_class->fFeature, TPAGEDEPOT_FEATURE_NO_REFRESH, v[38] == 0);
    if (m[75]) SetBit(&t->fMultiContent, 0x1, v[75] != 0);
    // Only the low four bits are replaced: 0x35 stores 5. The bits 0x10 and 0x20 in the same word
    // belong to preferences 64 and 105 and must survive.
    if (m[106]) maker->fFlags = (maker->fFlags & ~0xFu) | (uint32_t(v[106]) & 0xFu);
    if (m[35]) maker->fValue35 = v[35];
    if (m[45]) depot_class->fFocusFrameWidths[0] = v[45];
    if (m[48]) depot_class->fFocusFrameWidths[1] = v[48];
    if (m[46]) depot_class->fFocusFrameWidths[2] = v[46];
    if (m[47]) depot_class->fFocusFrameWidths[3] = v[47];
    if (m[37]) {
        TOVA_ASSERT_MSG(v[37] >= 0, "self->fPref.fEditorMaxStayTimeFG >= 0");
        maker->fStayTimeFG = v[37];
        browser->fEditorPref.fEditorMaxStayTimeFG = v[37];
    }
    if (m[36]) {
        TOVA_ASSERT_MSG(v[36] >= 0, "self->fPref.fEditorMaxStayTimeBG >= 0");
        maker->fStayTimeBG = v[36];
        browser->fEditorPref.fEditorMaxStayTimeBG = v[36];
    }
    if (m[105]) SetBit(&maker->fFlags, 0x20, v[105] != 0);
    // Windows made from now on read their settings from the copy.
    TBrowserWindow_DefaultsFromPref(&browser->fWindowDefaults, v);
}

}  // namespace tova2
