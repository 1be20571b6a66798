// Preferences, user-interface texts, the handset clock, the display depth,
// the text utilities and the timed message window.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/startup/sk3atx_TimedMessage.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "platform/loop/mmtimer.h"
#include "platform/sys/codepage.h"
#include "tova/libwww/browser/tova_browser_page.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Reads a text back from the core, not from the glue's stored copy, so a match shows that the
// value arrived. A negative length becomes "(none)", which keeps a missing text apart from an
// empty one. Texts longer than the buffer need one of their own, as the test of long texts has.
std::string CoreText(int32_t index)
{
    char buffer[1100] = {};
    const int32_t length = TBrowser_PrefText(GetGlueBrowser(), index, buffer, sizeof(buffer));
    return length < 0 ? "(none)" : std::string(buffer);
}

int32_t CoreInteger(int32_t index) { return TBrowser_PrefInteger(GetGlueBrowser(), index); }

// The default sheet every page of the core reads first ("(none)" without one).
std::string PageDefaultSheet()
{
    const TString sheet = GetGlueBrowser()->fPageClasses->fCSSClass.fDefaultSheet;
    if (!sheet)
        return "(none)";
    // The bytes are reachable only between lock and unlock, so they are copied out with their
    // explicit length before the handle is unlocked.
    std::string out(static_cast<const char*>(tova_std_vhandle_lock(sheet)), size_t(TString_Length(sheet)));
    tova_std_vhandle_unlock(sheet);
    return out;
}

// The result is a copy, made before the kernel text is freed, so callers own nothing that needs
// releasing.
std::string Text(int32_t number)
{
    TKernelText text{};
    GetGlueText(number, &text);
    std::string out = KernelText_Get(&text);
    KernelText_Free(&text);
    return out;
}

// The preference exports take a pointer to the value; this lets the tests pass a plain number.
void SetLocale(int32_t value) { SetPrefOSLocale(&value); }

// ---- Preferences ---------------------------------------------------------------------------

class PrefsTest : public BrowserTest {};

TEST_F(PrefsTest, EveryValueExportReachesItsCoreValue)
{
    struct Row {
        const char* name;
        void (*set)(const int32_t*);
        int32_t index;
    };
    const Row rows[] = {
        {"UseProxy", SetPrefUseProxy, 166},
        {"ProxyHTTPPort", SetPrefProxyHTTPPort, 140},
        {"ProxyHTTPSPort", SetPrefProxyHTTPSPort, 141},
        {"UseHTTP11OverProxy", SetPrefUseHTTP11OverProxy, 163},
        {"MaxTotalCookies", SetPrefMaxTotalCookies, 105},
        {"MaxCookiesPerDomain", SetPrefMaxCookiesPerDomain, 90},
        {"MaxLengthPerCookie", SetPrefMaxLengthPerCookie, 95},
        {"MaxHistories", SetPrefMaxHistories, 91},
        {"MaxVisits", SetPrefMaxVisits, 107},
        {"DaysToExpireVisits", SetPrefDaysToExpireVisits, 30},
        {"L1CacheEntries", SetPrefL1CacheEntries, 80},
        {"L1CacheTotalSize", SetPrefL1CacheTotalSize, 81},
        {"L1CacheContentSize", SetPrefL1CacheContentSize, 79},
        {"L2CacheEntries", SetPrefL2CacheEntries, 83},
        {"L2CacheTotalSize", SetPrefL2CacheTotalSize, 84},
        {"L2CacheContentSize", SetPrefL2CacheContentSize, 82},
        {"DisplayTable", SetPrefDisplayTable, 35},
        {"AnimateImage", SetPrefAnimateImage, 2},
        {"CanvasMarginWidth", SetPrefCanvasMarginWidth, 20},
        {"CanvasMarginHeight", SetPrefCanvasMarginHeight, 19},
        {"TextAreaDefaultRows", SetPrefTextAreaDefaultRows, 161},
        {"TextAreaDefaultCols", SetPrefTextAreaDefaultCols, 160},
        {"BlinkOffPeriod", SetPrefBlinkOffPeriod, 7},
        {"BlinkOnPeriod", SetPrefBlinkOnPeriod, 8},
        {"EnableTabIndex", SetPrefEnableTabIndex, 49},
        {"EnableWordwrap", SetPrefEnableWordwrap, 175},
    };
    int32_t value = 300;
    // Each row gets a number of its own, 301 for the first and 326 for the last, so a setter that
    // wrote to another row's index would be seen.
    for (const Row& row : rows) {
        ++value;
        row.set(&value);
        EXPECT_EQ(CoreInteger(row.index), value) << row.name;
    }
    // The fixed values travel with every application.
    const std::pair<int32_t, int32_t> fixed[] = {{14, 0}, {16, 0}, {45, 1}, {47, 1}, {73, 1},
                                                 {97, -1}, {106, 4096}, {148, 0}, {173, 0x3FFFFFF}};
    for (const auto& [index, expected] : fixed)
        EXPECT_EQ(CoreInteger(index), expected) << index;
}

// The set has no place for it: the page-size limit goes to the windows, and
// none was given (0) is no limit.
TEST_F(PrefsTest, ThePageSizeLimitReachesTheWindowsAndNoneGivenIsNoLimit)
{
    TBrowser* browser = GetGlueBrowser();
    ASSERT_NE(browser->fWindows, nullptr);
    // The glue's preferences outlive a single browser, so the value found here is put back at the
    // end for the tests that follow.
    const int32_t before = GetBrowserGlue()->fPrefs.fMaxPageSize;
    const std::pair<int32_t, int32_t> rows[] = {{1024, 1024}, {9216000, 9216000}, {0, -1}, {-3, -1}};
    for (const auto& [given, limit] : rows) {
        SetPrefMaxPageSize(&given);
        // The class and a window that is already open are checked apart: a new limit has to reach
        // both. Zero and -3 both arrive as -1, the mark for no limit.
        EXPECT_EQ(browser->fBrowserWindowClass.fMaxPageSize, limit) << given;
        EXPECT_EQ(browser->fWindows->fMaxPageSize, limit) << given;
    }
    SetPrefMaxPageSize(&before);
}

// A document's bytes may take a part of the tank that leaves room to make
// its page, and more than any handset's page-size limit lets through.
TEST_F(PrefsTest, ADocumentMayTakeAPartOfTheTankAboveTheHandsetsLimits)
{
    const int32_t limit = GetGlueBrowser()->fContentClass.fStoreLimit;
    // The first check ties the limit to its formula. The two after it bound the result, so a
    // change of either constant that leaves too little for a document, or too little of the tank
    // for its page, fails here.
    EXPECT_EQ(limit, kCoreHeapBytes / kDocumentShareOfTank);
    EXPECT_GT(limit, 1024 * 1024);
    EXPECT_LE(limit, kCoreHeapBytes / 4);
}

// The main loop's recovery after a memory shortage leaves the page shown and
// has the next load give its memory back.
TEST_F(PrefsTest, AMemoryShortageIsRecoveredAtTheNextLoad)
{
    TBrowserMain* main = &GetBrowserGlue()->fMain;
    ASSERT_NE(main->fRecoverMemoryProc, nullptr);
    // The procedure is called directly, with no real shortage. What counts is that it only sets
    // the flag for the next load.
    main->fRecoverMemoryProc(main, 0x4);
    EXPECT_EQ(GetGlueBrowser()->fClearAtNextLoad, 1);
    // Cleared again so that no later load in this browser acts on a shortage that never was.
    GetGlueBrowser()->fClearAtNextLoad = 0;
}

// These settings reach the core in another form than the host gives them. The unused parameter of
// the setters lets lambdas without captures share one pointer type, with the value written inside
// each.
TEST_F(PrefsTest, ConvertedValues)
{
    struct Row {
        const char* name;
        void (*set)(int32_t);
        int32_t index;
        int32_t expected;
    };
    // The order of the rows matters: rate 7 keeps 128 only because the row before it set rate 5. A
    // magnification is the zoom fraction times 256, so 1/2 gives 128, 3/4 gives 192 and 8/1 gives
    // 2048. One cookie setting feeds two core values, 22 and 150, and showing images is turned
    // round: shown is 0 and hidden is 7.
    const Row rows[] = {
        {"image shown", [](int32_t) { const int32_t v = 1; SetPrefDisplayImage(&v); }, 70, 0},
        {"image hidden", [](int32_t) { const int32_t v = 0; SetPrefDisplayImage(&v); }, 70, 7},
        {"langset 0", [](int32_t) { const int32_t v = 0; SetPrefLangset(&v); }, 66, 1},
        {"langset 2", [](int32_t) { const int32_t v = 2; SetPrefLangset(&v); }, 66, 3},
        {"langset 3", [](int32_t) { const int32_t v = 3; SetPrefLangset(&v); }, 66, 4},
        {"langset 9", [](int32_t) { const int32_t v = 9; SetPrefLangset(&v); }, 66, 9},
        {"cookies accepted", [](int32_t) { (void)SetUseCookie(0); }, 22, 1},
        {"cookies asked", [](int32_t) { (void)SetUseCookie(1); }, 22, 0},
        {"cookies refused", [](int32_t) { (void)SetUseCookie(2); }, 22, 2},
        {"cookies refused: off", [](int32_t) { (void)SetUseCookie(2); }, 150, 0},
        {"cookies asked: on", [](int32_t) { (void)SetUseCookie(1); }, 150, 1},
        {"script", [](int32_t) { (void)SetUseScript(5); }, 146, 1},
        {"referer off", [](int32_t) { (void)SetUseReferer(0); }, 152, 0},
        {"zoom half", [](int32_t) { (void)SetZoomRate(5); }, 88, 128},
        {"zoom outside the table keeps half", [](int32_t) { (void)SetZoomRate(7); }, 88, 128},
        {"zoom 800%", [](int32_t) { (void)SetZoomRate(0); }, 88, 2048},
        {"zoom 75%", [](int32_t) { (void)SetZoomRate(4); }, 88, 192},
        {"forced charset", [](int32_t) { (void)SetCharcode(2); }, 68, 1},
        {"automatic charset", [](int32_t) { (void)SetCharcode(0); }, 68, -1},
        {"default from the language set", [](int32_t) { const int32_t v = 2; SetPrefLangset(&v); (void)SetCharcode(0); },
         67, 3},
    };
    // Before the host picks an encoding the pages follow the browser's language
    // set: no default language set of the host's (0 would be Western).
    EXPECT_EQ(CoreInteger(68), -1);
    EXPECT_EQ(CoreInteger(67), -1);
    for (const Row& row : rows) {
        row.set(0);
        // Settings of other exports reach the core with the next application.
        const int32_t any = 1;
        SetPrefCacheMode(&any);
        EXPECT_EQ(CoreInteger(row.index), row.expected) << row.name;
    }
    (void)SetZoomRate(3);
}

TEST_F(PrefsTest, TextsAndUserAgent)
{
    struct Row {
        const char* given;
        const char* core;    // value 125
        const char* serial;  // kept by the glue
        const char* full;    // rebuilt for the glue's own requests
    };
    // The part from "ser" up to the closing parenthesis is taken out before the text goes to the
    // core. Without a serial the text passes whole and the kept serial is empty, so the rebuilt
    // text equals the given one in each row.
    const Row rows[] = {
        {"Nexa/2.0 (N905i;ser123456789012345;icc8981100000000000000)", "Nexa/2.0 (N905i)",
         "ser123456789012345;icc8981100000000000000", "Nexa/2.0 (N905i;ser123456789012345;icc8981100000000000000)"},
        {"Nexa/2.0 (N905i)", "Nexa/2.0 (N905i)", "", "Nexa/2.0 (N905i)"},
        {"", "", "", ""},
    };
    for (const Row& row : rows) {
        const char* text = row.given;
        SetPrefUserAgent(&text);
        EXPECT_EQ(CoreText(125), row.core) << row.given;
        const TGluePrefs& prefs = GetBrowserGlue()->fPrefs;
        EXPECT_STREQ(prefs.fUserAgentSerial.fText, row.serial) << row.given;
        TGlueFixedText full{};
        // The rebuild works from the stored preferences alone, so it shows that the split lost
        // nothing, the semicolon between the two parts included.
        UserAgent_Rebuild(&prefs, &full);
        EXPECT_STREQ(full.fText, row.full) << row.given;
    }
    struct TextRow {
        void (*set)(const char* const*);
        int32_t index;
    };
    const TextRow texts[] = {{SetPrefPrimaryDNS, 26}, {SetPrefSecondaryDNS, 28}, {SetPrefNoProxyFor, 129},
                             {SetPrefProxyHost, 142}, {SetPrefDefaultStyleSheet, 31}};
    for (const TextRow& row : texts) {
        // The index is part of the value, as in "host26.invalid", so two setters that changed
        // places would be noticed.
        const std::string value = "host" + std::to_string(row.index) + ".invalid";
        const char* text = value.c_str();
        row.set(&text);
        EXPECT_EQ(CoreText(row.index), value) << row.index;
    }
}

// A style sheet or a list of hosts without the proxy longer than a kilobyte
// reaches the core whole, not cut at the length of the glue's short texts.
TEST_F(PrefsTest, LongTextsReachTheCoreWhole)
{
    // Each rule carries the offset at which it starts, so no two are alike and a piece that is
    // lost, repeated or moved changes the comparison.
    std::string sheet;
    while (sheet.size() < 3000)
        sheet += "p.c" + std::to_string(sheet.size()) + " { color: red }\n";
    const char* text = sheet.c_str();
    SetPrefDefaultStyleSheet(&text);
    EXPECT_EQ(PageDefaultSheet(), sheet);
    std::string hosts;
    while (hosts.size() < 2000)
        hosts += "h" + std::to_string(hosts.size()) + ".example.invalid;";
    text = hosts.c_str();
    SetPrefNoProxyFor(&text);
    // The buffer of CoreText would be too short for this list, so the value is read into one sized
    // from the list itself, with 16 bytes to spare.
    std::string core(hosts.size() + 16, '\0');
    const int32_t length = TBrowser_PrefText(GetGlueBrowser(), 129, core.data(), int32_t(core.size()));
    ASSERT_GE(length, 0);
    // Comparing through c_str stops at the terminator and leaves the spare zero bytes out.
    EXPECT_EQ(core.c_str(), hosts);
    // The values stay the host's for the next start.
    EndBrowser();
    // No browser runs from here until the start succeeds. The flag has to say so, because a failed
    // assertion leaves the test at once and the fixture then tears down with whatever the flag
    // holds.
    fStarted = false;
    ASSERT_EQ(StartRecordedBrowser(), 0);
    fStarted = true;
    // No setter was called since the restart, so the sheet can only come from what the glue kept,
    // and that copy has to be whole as well.
    EXPECT_EQ(PageDefaultSheet(), sheet);
}

// The core merges only flagged values of the right kind, drops a
// magnification below 1 and keeps its own copies of the texts.
TEST_F(PrefsTest, PreferenceSetMerging)
{
    TBrowser* browser = GetGlueBrowser();
    TBrowserPrefSet set;
    TBrowserPrefSet_Initialize(&set, 0);
    // The kind of a value belongs to its index: a setter of the wrong kind is refused and leaves
    // the set without that value.
    EXPECT_FALSE(TBrowserPrefSet_SetInteger(&set, 125, 1)) << "125 holds a text";
    EXPECT_FALSE(TBrowserPrefSet_SetText(&set, 90, "x")) << "90 holds an integer";
    EXPECT_FALSE(TBrowserPrefSet_SetInteger(&set, 176, 1));
    // The set itself accepts a magnification of 0. It is the merge into the core that drops it,
    // which the comparison after TBrowser_SetPref shows.
    EXPECT_TRUE(TBrowserPrefSet_SetInteger(&set, kBrowserPref_Magnification, 0));
    EXPECT_TRUE(TBrowserPrefSet_SetText(&set, 129, "first"));
    // A second text for the same index replaces the first, and only the last one may reach the
    // core.
    EXPECT_TRUE(TBrowserPrefSet_SetText(&set, 129, "second"));
    const int32_t magnification = CoreInteger(kBrowserPref_Magnification);
    // Index 90 was only offered as a text and refused, so it has no flag in the set and the merge
    // must pass it over.
    const int32_t perDomain = CoreInteger(90);
    TBrowser_SetPref(browser, &set);
    TBrowserPrefSet_Finalize(&set);
    EXPECT_EQ(CoreInteger(kBrowserPref_Magnification), magnification);
    EXPECT_EQ(CoreInteger(90), perDomain) << "an unflagged value keeps the core's";
    EXPECT_EQ(CoreText(129), "second") << "the core's copy outlives the set";
}

TEST(UserAgentSplit, WithoutSerialLeavesTheOutputs)
{
    TGlueFixedText prefix{};
    TGlueFixedText serial{};
    GlueFixedText_Set(&prefix, "kept");
    GlueFixedText_Set(&serial, "kept too");
    // A result of 0 means that no serial was found and nothing was written. A caller that needs
    // defined outputs has to set them beforehand.
    EXPECT_EQ(UserAgent_SplitSerial("Nexa/2.0 (N905i)", &prefix, &serial), 0);
    EXPECT_STREQ(prefix.fText, "kept");
    EXPECT_STREQ(serial.fText, "kept too");
    // The prefix gets its closing parenthesis back, and the serial runs up to that parenthesis, so
    // the semicolon inside "ser1;c" stays and does not end it.
    EXPECT_EQ(UserAgent_SplitSerial("A (B;ser1;c)", &prefix, &serial), 1);
    EXPECT_STREQ(prefix.fText, "A (B)");
    EXPECT_STREQ(serial.fText, "ser1;c");
}

// Values set before the start reach the core at the start.
TEST(PrefsBeforeStart, ReachTheCoreAtTheStart)
{
    // There is no fixture here because the setters have to work with no browser running: they
    // store in the glue, and the start hands the values on.
    const char* proxy = "proxy.invalid";
    SetPrefProxyHost(&proxy);
    const int32_t total = 321;
    SetPrefMaxTotalCookies(&total);
    const int32_t three = 7;
    SetPrefFontSize3(&three);
    // The host's size is doubled when it is stored, 7 to 14. The sizes are numbered from 1 and the
    // array from 0, so size 3 is entry 2.
    EXPECT_EQ(GetBrowserGlue()->fPrefs.fFontSize[2], 14);
    // Even a heap size as small as 1 must not keep the browser from starting, as the assertion on
    // the start below requires.
    const int32_t heap = 1;
    SetPrefHeapSize(&heap);
    const char* sheet = "a:link { text-decoration: underline }";
    SetPrefDefaultStyleSheet(&sheet);
    ASSERT_EQ(StartRecordedBrowser(), 0);
    EXPECT_EQ(CoreText(142), "proxy.invalid");
    EXPECT_EQ(CoreInteger(105), 321);
    EXPECT_EQ(PageDefaultSheet(), sheet) << "the pages' parser class holds the handset's sheet";
    // With the browser running, the same setter reaches the pages' class at once, without a
    // restart.
    const char* changed = "p { color: red }";
    SetPrefDefaultStyleSheet(&changed);
    EXPECT_EQ(PageDefaultSheet(), changed);
    EndBrowser();
    // After the end the setters only store again.
    const int32_t later = 55;
    SetPrefMaxTotalCookies(&later);
    EXPECT_EQ(GetBrowserGlue()->fPrefs.fMaxTotalCookies, 55);
}

// A hostile size is doubled and scaled to the end of the range instead of
// past it.
TEST_F(PrefsTest, HugeFontSizesStopAtTheLargestSize)
{
    (void)SetZoomRate(0);
    // Half the largest value plus one is 1,073,741,824. Doubled, that is one past INT32_MAX, so
    // the smallest size that needs the limit is the one tested.
    const int32_t huge = INT32_MAX / 2 + 1;
    SetPrefFontSize1(&huge);
    EXPECT_EQ(GetBrowserGlue()->fPrefs.fFontSize[0], INT32_MAX);
    // The display keeps size 1 in its entry 7, already zoomed. At rate 0 the factor is 8, so the
    // scaling has to stop at the limit as well as the doubling.
    EXPECT_EQ(HostAreas().fDisplay.fFontInfo.fSizes[7], INT32_MAX);
    // The same at the other end: -1,073,741,825 doubled lies two below INT32_MIN.
    const int32_t low = INT32_MIN / 2 - 1;
    SetPrefFontSize1(&low);
    EXPECT_EQ(GetBrowserGlue()->fPrefs.fFontSize[0], INT32_MIN);
    EXPECT_EQ(HostAreas().fDisplay.fFontInfo.fSizes[7], INT32_MIN);
    (void)SetZoomRate(3);
    // An ordinary size follows the extremes: 7 doubled and shown one to one is 14. It also
    // replaces the huge values in the stored preferences.
    const int32_t seven = 7;
    SetPrefFontSize1(&seven);
    EXPECT_EQ(HostAreas().fDisplay.fFontInfo.fSizes[7], 14);
}

// ---- User-interface texts ---------------------------------------------------------------------

TEST_F(PrefsTest, OSLocaleChoosesTheLanguageWithoutTheCore)
{
    // The texts are kept in the code page, so the expected Japanese is converted from UTF-8 first.
    // The comparison is then made byte for byte.
    const auto quitJapanese = plat::Utf8ToAnsi("\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F");
    ASSERT_TRUE(quitJapanese);
    struct Row {
        int32_t locale;
        std::string text84;
    };
    // Locale 0 gives Japanese, and both other values give English. The last row goes back to 0 to
    // show that the switch works in both directions.
    const Row rows[] = {{0, *quitJapanese}, {1, "Quit?"}, {1041, "Quit?"}, {0, *quitJapanese}};
    for (const Row& row : rows) {
        // The counter rises when preferences are applied to the core, so an unchanged count shows
        // that the locale concerns the glue alone.
        const int32_t applications = GetGlueBrowser()->fPrefApplications;
        SetLocale(row.locale);
        EXPECT_EQ(GetGlueBrowser()->fPrefApplications, applications) << "the core is not touched";
        EXPECT_EQ(Text(84), row.text84) << row.locale;
        EXPECT_EQ(Text(0), ":") << row.locale;
    }
}

// Language 0 is Japanese and 1 is English. The conversion to UTF-8 fails on bytes that are not
// valid in the code page, so it finds a damaged Japanese text without a list of the expected ones.
TEST(UITexts, EveryJapaneseTextIsCodePageTextAndFormatsMatch)
{
    for (int32_t number = 0; number < kUIText_Count; ++number) {
        const std::string japanese = UIText_Get(number, 0);
        const std::string english = UIText_Get(number, 1);
        EXPECT_FALSE(english.empty()) << number;
        EXPECT_TRUE(plat::AnsiToUtf8(japanese).has_value()) << number;
        // Both languages take the same values: count the placeholders.
        auto placeholders = [](const std::string& text) {
            int count = 0;
            // Adding 1 on the left keeps the loop right for an empty text, where size() - 1 would
            // wrap round to a huge number. Counted are "%s" and the zero-padded forms such as
            // "%02d"; a placeholder written in another way has to be added to the test below.
            for (size_t i = 0; i + 1 < text.size(); ++i)
                count += text[i] == '%' && (text[i + 1] == 's' || text[i + 1] == '0') ? 1 : 0;
            return count;
        };
        // Callers format either language with the same arguments, so a text with more placeholders
        // than its counterpart would read values that were never passed.
        EXPECT_EQ(placeholders(japanese), placeholders(english)) << number;
    }
    // A number outside the table, one past the end or negative, gives an empty string and not
    // null, so the result can go straight into a formatting call.
    EXPECT_STREQ(UIText_Get(kUIText_Count, 1), "");
    EXPECT_STREQ(UIText_Get(-1, 0), "");

    char english[80];
    // Both languages get the same six numbers in the same order, so a translation may change the
    // words between them but not their sequence.
    std::snprintf(english, sizeof(english), UIText_Get(176, 1), 2009, 12, 31, 23, 59, 50);
    EXPECT_STREQ(english, "2009.12.31 23:59:50 (UTC)");
    char japanese[80];
    std::snprintf(japanese, sizeof(japanese), UIText_Get(176, 0), 2009, 12, 31, 23, 59, 50);
    // The literal is split after each escape that a digit follows. A hexadecimal escape takes in
    // all the digits it can, so "\xB4" and "12" written together would be read as one character
    // out of range.
    EXPECT_EQ(plat::AnsiToUtf8(japanese),
              "2009\xE5\xB9\xB4" "12\xE6\x9C\x88" "31\xE6\x97\xA5 23:59:50 (UTC)");
    // The line ends are part of the texts and differ between them: this one has bare newlines, and
    // the next has a carriage return before its newline.
    EXPECT_STREQ(UIText_Get(54, 1),
                 "Strings in the following fields were truncated\nbecause they exceed the maximum length limit.\n\n");
    EXPECT_STREQ(UIText_Get(61, 1), "Invalid data.\r\nConnection cannot be established.(400)");
    EXPECT_EQ(plat::AnsiToUtf8(UIText_Get(178, 0)),
              "\xEF\xBE\x8F\xEF\xBD\xB2\xEF\xBE\x8C\xEF\xBE\x9F\xEF\xBE\x9B\xEF\xBE\x8C\xEF\xBD\xA8\xEF\xBD\xB0\xEF"
              "\xBE\x99\xE5\xBC\x95\xE7\x94\xA8");
}

// ---- Handset clock and display depth -------------------------------------------------------

uint32_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    // A tm record counts years from 1900 and months from 0, so both are shifted here.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime find out whether daylight saving time applies on that date. The
    // expected seconds then fit whatever time zone the test runs in.
    local.tm_isdst = -1;
    return static_cast<uint32_t>(std::mktime(&local));
}

// A set-up clock with its date and time but the second, which starts it.
void SetClockUpTo(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute)
{
    (void)SetTermTimeSetup(1);
    (void)SetTermTimeYear(year);
    (void)SetTermTimeMonth(month);
    (void)SetTermTimeDay(day);
    (void)SetTermTimeHour(hour);
    (void)SetTermTimeMinute(minute);
}

TEST(TerminalClock, RunsFromTheSetTimeAndStops)
{
    SetClockUpTo(2009, 12, 31, 23, 59);
    // Setting the second starts the clock, so it has to come after the other fields. The result is
    // the number of the clock's timer, the same one the terminal record keeps.
    const int32_t id = SetTermTimeSecond(50);
    EXPECT_NE(id, 0);
    EXPECT_EQ(GetBrowserWnd()->fTerminal.fClockTimerId, static_cast<uint32_t>(id));
    // The timer's own ticks are stopped so that the count below is exact.
    TerminalClock_Stop();
    EXPECT_EQ(GetBrowserWnd()->fTerminal.fClockTimerId, kTerminalClock_NoTimer);
    // Stopping gives up the timer but keeps the time, which can still be read and moved on by
    // hand.
    EXPECT_EQ(TerminalClock_Now(), LocalSeconds(2009, 12, 31, 23, 59, 50));
    for (int i = 0; i < 15; ++i)
        TerminalClock_Tick();
    // Each tick is one second: 15 after 23:59:50 pass midnight and the end of the year, to
    // 00:00:05 on 1 January 2010.
    EXPECT_EQ(TerminalClock_Now(), LocalSeconds(2010, 1, 1, 0, 0, 5));

    // Without a set-up clock a new second stops the running clock and
    // starts none.
    EXPECT_NE(SetTermTimeSecond(51), 0);
    (void)SetTermTimeSetup(0);
    // A result of 0 says that no timer was started, and the stored number is back at the mark for
    // none.
    EXPECT_EQ(SetTermTimeSecond(52), 0);
    EXPECT_EQ(GetBrowserWnd()->fTerminal.fClockTimerId, kTerminalClock_NoTimer);
}

TEST(TerminalClock, AHostileDateGivesNoTime)
{
    // With such a year and month even the usual steps to a tm record, year - 1900 and month - 1,
    // would leave the range of an int32_t. The clock has to answer 0 instead of a time made from
    // wrapped numbers.
    SetClockUpTo(INT32_MIN, INT32_MIN, 1, 0, 0);
    (void)SetTermTimeSecond(0);
    EXPECT_EQ(TerminalClock_Now(), 0u);
    (void)SetTermTimeSetup(0);
    (void)SetTermTimeSecond(0);
}

// The platform numbers its timers in turn, so in a long run the clock's
// timer once gets the number that otherwise marks "no timer".
TEST(TerminalClock, ATimerNumberedLikeTheNoTimerMarkIsStoppedToo)
{
    SetClockUpTo(2009, 1, 1, 0, 0);
    // This has to come before the second is set, because that call makes the timer and takes the
    // next number.
    plat::MultimediaTimerNumberFrom(kTerminalClock_NoTimer);
    const auto id = static_cast<uint32_t>(SetTermTimeSecond(0));
    // Without this match the test would prove nothing, so it ends here if the timer got another
    // number.
    ASSERT_EQ(id, kTerminalClock_NoTimer);
    (void)SetTermTimeSetup(0);
    EXPECT_EQ(SetTermTimeSecond(0), 0);
    // Killing a timer that is already gone gives false. A true here would mean that the stop had
    // taken the number for the mark and left the timer running.
    EXPECT_FALSE(plat::MultimediaTimerKill(id)) << "the clock's timer still ran";
}

TEST(DisplayDepth, HeadersByColourMode)
{
    struct Row {
        int32_t mode;
        int32_t depth;
        uint16_t bits;  // 0: no header
        uint32_t red;
        uint32_t green;
        uint32_t blue;
    };
    // Up to 8 bits there is no header. The 16-bit masks give red and blue five bits and green six,
    // and mode 6 has the same header although its depth is 15. In the 32-bit modes each colour has
    // a whole byte.
    const Row rows[] = {
        {0, 1, 0, 0, 0, 0},      {1, 2, 0, 0, 0, 0},
        {2, 4, 0, 0, 0, 0},      {3, 8, 0, 0, 0, 0},
        {4, 16, 16, 0xF800, 0x07E0, 0x001F},
        {6, 15, 16, 0xF800, 0x07E0, 0x001F},
        {5, 32, 32, 0xFF0000, 0xFF00, 0xFF},
        {9, 32, 32, 0xFF0000, 0xFF00, 0xFF},
    };
    for (const Row& row : rows) {
        TDisplayDepth depth;
        DisplayDepth_Construct(&depth);
        DisplayDepth_MakeHeader(&depth, row.mode);
        EXPECT_EQ(depth.fDepth, row.depth) << row.mode;
        if (row.bits == 0) {
            EXPECT_EQ(depth.fHeader, nullptr) << row.mode;
            continue;
        }
        ASSERT_NE(depth.fHeader, nullptr) << row.mode;
        EXPECT_EQ(depth.fHeader->fSize, 40u);
        EXPECT_EQ(depth.fHeader->fPlanes, 1);
        // In a Windows bitmap header, compression 3 means that colour masks follow the 40 bytes of
        // fields, which is why the three masks are checked too.
        EXPECT_EQ(depth.fHeader->fCompression, 3u);
        EXPECT_EQ(depth.fHeader->fBitCount, row.bits) << row.mode;
        EXPECT_EQ(depth.fHeader->fMasks[0], row.red) << row.mode;
        EXPECT_EQ(depth.fHeader->fMasks[1], row.green) << row.mode;
        EXPECT_EQ(depth.fHeader->fMasks[2], row.blue) << row.mode;
        DisplayDepth_FreeHeader(&depth);
        // Freeing also clears the pointer, so a header that is gone cannot be taken for a valid
        // one.
        EXPECT_EQ(depth.fHeader, nullptr);
    }
    TDisplayDepth off;
    DisplayDepth_Construct(&off);
    // Mode 5 made a header in the table above; with this field at 0 the same mode makes none. It
    // is set after the construction, which fills in the record.
    off.fDIBMode = 0;
    DisplayDepth_MakeHeader(&off, 5);
    EXPECT_EQ(off.fHeader, nullptr);
}

TEST(HostRecords, Conversions)
{
    // States 1 to 4 become codes 0 to 3, and the neighbours on both sides, 0 and 5, give -1.
    const std::pair<int32_t, int32_t> styles[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, -1}, {5, -1}};
    for (const auto& [state, code] : styles)
        EXPECT_EQ(InputStyleToHostCode(state), code) << state;
    EXPECT_STREQ(URL_StripFileScheme("FILE:///C:/a.pdf"), "C:/a.pdf");
    // Only the form with three slashes is stripped, in either case. With two slashes the text
    // comes back unchanged.
    EXPECT_STREQ(URL_StripFileScheme("file://C:/a.pdf"), "file://C:/a.pdf");
}

// ---- Text utilities -------------------------------------------------------------------------

class TextUtilityTest : public BrowserTest {};

TEST(TextCut, CuttingAtStringsAndCharacters)
{
    static const char kPair[] = "a=1\r\nb=2";
    // The cursor's Piece is what was cut off and its Text is what remains. AtString and AtChar cut
    // from the front; AtLastChar cuts from the end, so its piece is the part behind the separator.
    // Kind 1 drops the separator, 0 leaves it on the side after the cut, 2 puts it at the end of
    // the front piece, and 3 keeps it on the remaining "index.". The last argument is 1 for an
    // exact match and 0 to ignore case.
    struct Row {
        const char* name;
        const char* text;
        int32_t length;
        int32_t (*cut)(TextCut*);
        int32_t result;
        const char* piece;  // PieceLength bytes of it
        const char* rest;   // Length bytes of Text
    };
    const Row rows[] = {
        {"line, kind 1", kPair, 8, [](TextCut* c) { return TextCut_AtString(c, "\r\n", 1, 1); }, 1, "a=1", "b=2"},
        {"line, kind 2", kPair, 8, [](TextCut* c) { return TextCut_AtString(c, "\r\n", 2, 1); }, 1, "a=1\r\n", "b=2"},
        {"line, kind 0", kPair, 8, [](TextCut* c) { return TextCut_AtString(c, "\r\n", 0, 1); }, 1, "a=1", "\r\nb=2"},
        {"beyond the length", kPair, 2, [](TextCut* c) { return TextCut_AtString(c, "\r\n", 1, 1); }, 0, "a=", ""},
        {"no case", "Name=X; path=/", 14, [](TextCut* c) { return TextCut_AtString(c, "PATH=", 1, 0); }, 1,
         "Name=X; ", "/"},
        {"exact misses other case", "Name=X", 6, [](TextCut* c) { return TextCut_AtString(c, "name", 1, 1); }, 0,
         "Name=X", ""},
        {"char", "k=v", 3, [](TextCut* c) { return TextCut_AtChar(c, '=', 1, 1); }, 1, "k", "v"},
        {"char, no case", "kXv", 3, [](TextCut* c) { return TextCut_AtChar(c, 'x', 1, 0); }, 1, "k", "v"},
        {"char, exact misses other case", "kXvx", 4, [](TextCut* c) { return TextCut_AtChar(c, 'x', 1, 1); }, 1,
         "kXv", ""},
        {"last char, no case", "aXbx", 4, [](TextCut* c) { return TextCut_AtLastChar(c, 'X', 1, 0); }, 1, "", "aXb"},
        {"last char, kind 1", "index.html", 10, [](TextCut* c) { return TextCut_AtLastChar(c, '.', 1, 1); }, 1,
         "html", "index"},
        {"last char, kind 3", "index.html", 10, [](TextCut* c) { return TextCut_AtLastChar(c, '.', 3, 1); }, 1,
         "html", "index."},
        {"last char, kind 0", "index.html", 10, [](TextCut* c) { return TextCut_AtLastChar(c, '.', 0, 1); }, 1,
         ".html", "index"},
        {"last char at the length", "ab.", 2, [](TextCut* c) { return TextCut_AtLastChar(c, '.', 1, 1); }, 0, "ab",
         ""},
    };
    for (const Row& row : rows) {
        TextCut cursor{row.text, row.length, nullptr, 0};
        EXPECT_EQ(row.cut(&cursor), row.result) << row.name;
        // A search that finds nothing returns 0 but still gives a piece: the whole text, with
        // nothing remaining. A loop over the pieces thus gets the last one too.
        ASSERT_NE(cursor.Piece, nullptr) << row.name;
        // The pieces lie inside the original text with no terminator of their own, so both strings
        // are built from pointer and length.
        EXPECT_EQ(std::string(cursor.Piece, static_cast<size_t>(cursor.PieceLength)), row.piece) << row.name;
        EXPECT_EQ(std::string(cursor.Text, static_cast<size_t>(cursor.Length)), row.rest) << row.name;
    }
}

TEST(TextCut, CaseIgnoredOnlyForSingleByteCharacters)
{
    // 0x83 0x41 is one double-byte character whose second byte is an "A".
    const char text[] = "\x83\x41" "a";
    // The search steps over both bytes of the pair, so the 0x41 at index 1 is no match and the
    // single "a" at index 2 is.
    EXPECT_EQ(FindCharNoCase(text, 'A'), 2);
    EXPECT_EQ(FindLastCharNoCase(text, 'a'), 2);
    EXPECT_EQ(FindCharNoCase("aXbx", 'x'), 1);
    EXPECT_EQ(FindLastCharNoCase("aXbx", 'X'), 3);
    EXPECT_EQ(FindNoCase(text, "A"), 2);
    // A pair is still found when it is looked for as a whole. An empty search text is found at 0,
    // and a missing one gives -1.
    EXPECT_EQ(FindNoCase(text, "\x83\x41"), 0);
    EXPECT_EQ(FindNoCase("abc", "BC"), 1);
    EXPECT_EQ(FindNoCase("abc", "x"), -1);
    EXPECT_EQ(FindNoCase("abc", ""), 0);
}

TEST_F(TextUtilityTest, DecodePercentText)
{
    struct Row {
        const char* text;
        const char* decoded;
    };
    // A percent sign without a usable code is dropped and what follows it stays: "%zz" gives "zz",
    // and "%00x" gives "00x", so no zero byte can cut the text short. A bad second digit counts as
    // 0, so "%4z" is 0x40, an "@". An escape cut off by the end of the text stays as it is.
    const Row rows[] = {
        {"a%41%%b", "aA%b"},   {"%e3%81%82", "\xE3\x81\x82"}, {"%00x", "00x"}, {"%zz", "zz"},
        {"%4z", "@"},          {"ab%", "ab%"},                 {"ab%4", "ab%4"}, {"", ""},
        {"C%3A%5Cdir", "C:\\dir"},
    };
    for (const Row& row : rows) {
        TKernelText out{};
        EXPECT_STREQ(DecodePercentText(row.text, &out), row.decoded) << row.text;
        KernelText_Free(&out);
    }
}

TEST_F(TextUtilityTest, RemoveCarriageReturnsAndPlainURLs)
{
    TKernelText out{};
    // The 5 counts both carriage returns. Each is removed wherever it stands, the one at the very
    // end included, and the newline stays.
    ASSERT_TRUE(RemoveCarriageReturns("a\r\nb\r", 5, &out));
    EXPECT_STREQ(out.fText, "a\nb");
    // A URL without double-byte characters passes unchanged; the percent sign in it is not encoded
    // a second time.
    ASSERT_TRUE(EncodeDoubleByteURL("http://a/b?c=%41", &out));
    EXPECT_STREQ(out.fText, "http://a/b?c=%41");
    KernelText_Free(&out);
}

// ---- Timed message window -------------------------------------------------------------------

class TimedMessageTest : public BrowserTest {
protected:
    // The browser comes first because its frame is the window the dialog is shown over; the
    // teardown goes the other way round.
    void SetUp() override
    {
        BrowserTest::SetUp();
        ASSERT_TRUE(CTimedMessageDlg_Create(&fDialog));
    }
    void TearDown() override
    {
        CTimedMessageDlg_Destroy(&fDialog);
        BrowserTest::TearDown();
    }
    THostWindow Anchor() { return GetGlueBrowserWindow()->fFrame; }
    CTimedMessageDlg fDialog{};
};

TEST_F(TimedMessageTest, ShowsOverTheAnchorUntilTimeOrOK)
{
    // A time of 0 means no limit: the dialog stays until something else closes it, with neither a
    // timer nor a button.
    CTimedMessageDlg_Show(&fDialog, "wait", 0, Anchor());
    EXPECT_TRUE(CTimedMessageDlg_IsVisible(&fDialog));
    EXPECT_FALSE(HostWnd_IsVisible(fDialog.fOK)) << "no time: no OK button";
    EXPECT_EQ(fDialog.fTimerRunning, 0);
    EXPECT_STREQ(fDialog.fMessageText.fText, "wait");

    // Centred on the anchor, 10 pixels inside it; the text in the lower two
    // thirds of the dialog, 5 pixels inside.
    const THostRect anchor = HostWnd_ScreenRect(Anchor());
    const THostRect dialog = HostWnd_ScreenRect(fDialog.fWindow);
    EXPECT_EQ(dialog.fLeft, anchor.fLeft + 10);
    EXPECT_EQ(dialog.fTop, anchor.fTop + 10);
    EXPECT_EQ(dialog.fRight, anchor.fRight - 10);
    EXPECT_EQ(dialog.fBottom, anchor.fBottom - 10);
    // This is the height inside the two margins of 5 pixels. In a dialog 100 pixels high it is 90,
    // so the text begins 5 + 30 = 35 pixels below the top and ends 5 above the bottom.
    const int32_t height = dialog.fBottom - dialog.fTop - 10;
    const THostRect text = HostWnd_ScreenRect(fDialog.fText);
    EXPECT_EQ(text.fLeft, dialog.fLeft + 5);
    EXPECT_EQ(text.fTop, dialog.fTop + 5 + height / 3);
    EXPECT_EQ(text.fBottom, dialog.fBottom - 5);

    // The same text again while shown: nothing changes, the timer stays off.
    CTimedMessageDlg_Show(&fDialog, "wait", 500, Anchor());
    EXPECT_EQ(fDialog.fTimerRunning, 0);
    EXPECT_FALSE(HostWnd_IsVisible(fDialog.fOK));

    // Another text is taken over even while the dialog is visible, and now the time counts: the
    // timer runs and the button appears.
    CTimedMessageDlg_Show(&fDialog, "done", 500, Anchor());
    EXPECT_EQ(fDialog.fTimerRunning, 1);
    EXPECT_TRUE(HostWnd_IsVisible(fDialog.fOK));
    (void)HostWnd_Send(fDialog.fWindow, plat::msg::Timer, kTimedMessage_Timer, 0);
    // The timer's message was sent straight to the window, so the test does not wait out the 500.
    // Hiding also has to stop the timer, or it would fire again for a dialog that is gone.
    EXPECT_FALSE(CTimedMessageDlg_IsVisible(&fDialog));
    EXPECT_EQ(fDialog.fTimerRunning, 0);

    // Shown once more because the timer has hidden it; the button is the second way to close it.
    CTimedMessageDlg_Show(&fDialog, "again", 500, Anchor());
    ASSERT_TRUE(CTimedMessageDlg_IsVisible(&fDialog));
    (void)HostWnd_Send(fDialog.fOK, 0x0202, 0, 0);  // the button released
    EXPECT_FALSE(CTimedMessageDlg_IsVisible(&fDialog));
    EXPECT_EQ(fDialog.fTimerRunning, 0);
}

TEST_F(TimedMessageTest, HiddenAnchorStaysHidden)
{
    // The dialog takes its place from the anchor but must not make it visible: a host that has
    // hidden its frame still gets the message alone.
    HostWnd_Show(Anchor(), false);
    CTimedMessageDlg_Show(&fDialog, "wait", 0, Anchor());
    EXPECT_TRUE(CTimedMessageDlg_IsVisible(&fDialog));
    EXPECT_FALSE(HostWnd_IsVisible(Anchor()));
    // The frame is shown again so that the teardown finds it as the setup left it.
    HostWnd_Show(Anchor(), true);
}

}  // namespace
