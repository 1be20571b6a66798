// The settings object: kept values and their ranges, keyed accessors, mode lists, macros, desktop network values.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/dialogs/folders.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "common/version_record.h"
#include "platform/com/ansi.h"
#include "platform/sys/files.h"
#include "platform/ui/resources.h"
#include "shell_fixture.h"

namespace {

// This test program's own version: the "&ver" macros read it.
constexpr TNxVersionString kStrings[] = {{"CompanyName", "QarTalvex"}, {"OriginalFilename", "nexasim.exe"}};
constexpr TNxVersionDescription kVersion = {{10, 2, 3, 4}, {10, 2, 0, 0}, true, 0x0411, 932, kStrings, 2};
NX_VERSION_RECORD(kVersion);

using sk3::CSK3SettingsFile;

// Steers where the settings object believes it is installed. A field left empty keeps the ordinary
// answer, so a test sets just the one it needs.
class TestSettings : public sk3::CSK3CNTSettings {
public:
    std::string programPath;
    std::string installSection;
    std::string GetProgramFilePath() override
    {
        // The base method is called by its qualified name, because a plain call would come back to
        // this override and never end.
        return programPath.empty() ? sk3::CSK3CNTSettings::GetProgramFilePath() : programPath;
    }
    std::string GetDefault(std::string_view name, std::string_view builtin) override
    {
        // One name is redirected, and only while a section is set. For other names the built-in
        // value is returned without asking the base class, so defaults do not depend on the
        // machine the tests run on.
        if (name == "defBascRegistryInstallSection" && !installSection.empty())
            return installSection;
        return std::string(builtin);
    }
    std::string ProgramFolder() { return GetProgramFolder(); }
};

class SettingsTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        // The fixture's set-up runs first because it points the config folder at the scratch
        // folder. Settings created before that would use the real user's store.
        ShellTest::SetUp();
        // False selects English. The tests rely on it for the "_En.dat" list names and for the
        // message texts they compare literally.
        plat::ui::UiLanguageSet(false);
        sk3::RegisterStringTable();
    }
    // The installation's folder, as its set-up would register it.
    void InstallIn(TestSettings& s, const std::string& folder) const
    {
        // The section is given relative to SOFTWARE. Together with the root and section written
        // below it names the key SOFTWARE\QarTalvex\KobiII, whose "Path" value GetInstallFolder
        // then returns. Call this before loading the mode lists, since their folder is found
        // through it.
        s.installSection = "QarTalvex\\KobiII";
        CSK3SettingsFile machine;
        machine.OpenRegistry(sk3::HKEY_LOCAL_MACHINE);
        machine.SelectRoot("SOFTWARE\\QarTalvex");
        machine.SetString("KobiII", "Path", SystemPath(folder));
    }
    // The program's own key, as another process would write it.
    static CSK3SettingsFile& Store()
    {
        // Each call deletes the object of the call before and opens the key anew, so a check sees
        // what a settings object has written meanwhile. A reference kept from an earlier call is
        // dangling after the next one, so keep one only while nothing else calls Store.
        static CSK3SettingsFile* f = nullptr;
        delete f;
        f = new CSK3SettingsFile;
        f->OpenRegistry(sk3::HKEY_CURRENT_USER);
        f->SelectRoot("Software\\QarTalvex\\KobiII");
        return *f;
    }
};

TEST_F(SettingsTest, KeptValuesComeBackInRange)
{
    // This reference is good up to the toolbar flag below. The Store calls in the last two
    // expectations delete the object behind it.
    CSK3SettingsFile& f = Store();
    f.SetFlag("System", "SystemProxy", 0);  // the desktop's proxy would set the ports
    // Values out of range go to the nearer end: font sizes to 1 to 99, so 150 loads as 99 and -5
    // as 1, and ports to 1 to 65535, so 70000 loads as 65535.
    struct Row {
        const char* key;
        int32_t stored;
        int32_t loaded;
    } fonts[] = {{"PrefFontSize3", 0, 1}, {"PrefFontSize3", 150, 99}, {"PrefFontSize3", -5, 1}},
      ports[] = {{"PrefProxyHTTPSPort", 70000, 65535}, {"PrefProxyHTTPSPort", 0, 1}};
    for (const Row& row : fonts) {
        SCOPED_TRACE(row.stored);
        f.SetInt("Property", row.key, row.stored);
        TestSettings s;
        s.LoadSettings();
        EXPECT_EQ(s.GetFontSize(3), row.loaded);
    }
    for (const Row& row : ports) {
        SCOPED_TRACE(row.stored);
        f.SetInt("Property", row.key, row.stored);
        TestSettings s;
        s.LoadSettings();
        EXPECT_EQ(s.proxyHTTPSPort, row.loaded);
    }
    // A flag is brought to 0 or 1, not kept as a number: 7 loads as 1. The inner block matters, as
    // the settings object writes its kept values when it is destroyed, and the checks after the
    // block read that result.
    f.SetFlag("Arrangement", "ArngToolbarVisible", 7);
    {
        TestSettings s;
        s.LoadSettings();
        EXPECT_EQ(s.toolBarVisible, 1);
        // The setter applies the same range as loading does, so 100 is already 99 before anything
        // is stored.
        s.SetFontSize(5, 100);
        EXPECT_EQ(s.GetFontSize(5), 99);
    }
    EXPECT_EQ(Store().GetFlag("Arrangement", "ArngToolbarVisible", 0), 1) << "written back as 1 at the end";
    EXPECT_EQ(Store().GetInt("Property", "PrefFontSize5", 0), 99);
}

TEST_F(SettingsTest, ADamagedStoreStartsWithDefaultsAndSaysSo)
{
    const std::string store = native_ + "/config/nexasim/registry/HKEY_CURRENT_USER.reg";
    // The smallest store that counts as whole: the heading line, one section and one value. The
    // damaged rows lack the heading or the end of the value.
    const std::string good = "NEXASIM REGISTRY 1\n[Software\\QarTalvex\\KobiII\\System]\n\"SkinName\"=\"NX702\"\n";
    struct Row {
        const char* name;
        std::string bytes;
        bool damaged;
    } rows[] = {
        {"whole", good, false},
        {"empty", "", false},
        {"cut inside a value", good.substr(0, good.size() - 5), true},
        {"another program's file", "[Software]\n", true},
        {"binary", std::string("\x00\xff\x1a\n\x00", 5), true},
    };
    // An empty file counts as a fresh store, not a damaged one: it gives the defaults but neither
    // a message nor a copy. Cutting five bytes off the good text leaves the value as "NX without
    // its closing quote, which does count as damage.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Write("config/nexasim/registry/HKEY_CURRENT_USER.reg", row.bytes);
        boxes_.clear();
        {
            TestSettings s;
            s.LoadSettings();
            // Nothing is rescued from a damaged store, not even the part before the cut: the skin
            // name is empty instead of "NX".
            EXPECT_EQ(s.skinName, row.damaged || row.bytes.empty() ? "" : "NX702");
            EXPECT_EQ(s.GetFontSize(4), 20);
        }
        EXPECT_EQ(boxes_, row.damaged ? std::vector<std::string>{sk3::LoadResString(sk3::ids::kSettingsUnreadable)}
                                      : std::vector<std::string>{});
        // The damaged bytes are kept unchanged beside the store under the added ending, so the
        // user's data is not lost when a new store is written. For the other rows that file must
        // not exist.
        EXPECT_EQ(plat::ReadWholeFile(*plat::SystemPathFromNative(store + ".damaged")),
                  row.damaged ? std::optional(row.bytes) : std::nullopt);
        // The next start reads the new file without a word.
        boxes_.clear();
        // The temporary object is destroyed at the end of this statement, so the whole start and
        // end of a run lie between the two looks at the boxes.
        TestSettings().LoadSettings();
        EXPECT_TRUE(boxes_.empty());
        // Without this a later row could pass on a copy left by an earlier one.
        std::filesystem::remove(store + ".damaged");
    }
}

TEST_F(SettingsTest, HomePageDefaultsToTheInstallationsTopMenu)
{
    TestSettings s;
    s.LoadSettings();
    EXPECT_EQ(s.homePageURL, "file:///" + s.ProgramFolder() + "\\TopMenu\\index.html");
    // The two bytes and the blank in front, and the blank and tab behind, are all trimmed by the
    // setter.
    s.SetHomePageURL("\x81\x40 http://a/ \t");
    EXPECT_EQ(s.GetHomePageURL(), "http://a/");
}

TEST_F(SettingsTest, TheInstallationsHomePageIsKeptForWhicheverInstallationReadsIt)
{
    TestSettings first;
    first.LoadSettings();
    // An explicit save is needed here, because the object lives to the end of the test and its own
    // write at destruction would come too late for the check.
    first.SaveSettings();
    EXPECT_EQ(Store().GetString("Arrangement", "ArngHomePageURL", ""), "file:///&Install&\\TopMenu\\index.html");
    TestSettings other;
    // The folder part of this path, C:\elsewhere, takes the place of "&Install&" when the stored
    // address is read. That is how one store serves two installations.
    other.programPath = "C:\\elsewhere\\nexasim";
    other.LoadSettings();
    EXPECT_EQ(other.GetHomePageURL(), "file:///C:\\elsewhere\\TopMenu\\index.html");
    other.SetHomePageURL("http://a/");
    other.SaveSettings();
    EXPECT_EQ(Store().GetString("Arrangement", "ArngHomePageURL", ""), "http://a/") << "a page of the user's own stays";
}

TEST_F(SettingsTest, KeyedAccessorsApplyTheirRules)
{
    TestSettings s;
    plat::ui::StringList typed;
    // Twelve addresses, numbered 0 to 11, go in. The first ten are kept, so the last one read back
    // is number 9, and 10 and 11 are dropped.
    for (int i = 0; i < 12; ++i)
        typed.push_back("http://a/" + std::to_string(i));
    s.WriteInputURLs(typed);
    EXPECT_EQ(Store().GetInt("InputURL", "Count", 0), 10);
    EXPECT_FALSE(Store().HasString("InputURL", "Address10"));
    plat::ui::StringList back;
    s.ReadInputURLs(back);
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back.back(), "http://a/9");
    // A damaged count reads no more than the list could ever have held.
    Store().SetInt("InputURL", "Count", 2000000000);
    // Emptied first, so that the ten entries counted next all come from this read.
    back.clear();
    s.ReadInputURLs(back);
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back.front(), "http://a/0");

    // One negative coordinate resets the whole position: 10 is not kept beside a corrected -3. A
    // name that was never stored gives -1, -1 instead, so the two cases can be told apart.
    s.SetBrowserPos("any", {10, -3});
    EXPECT_EQ(s.GetBrowserPos("any"), (sk3::CPoint{0, 0}));
    EXPECT_EQ(s.GetBrowserPos("never"), (sk3::CPoint{-1, -1}));
    // Index 1 is the bare name without a number. Numbers are added from 2 on.
    EXPECT_EQ(sk3::CSK3StdSettings::MakeIndexedKey("LogNewLine", 1), "LogNewLine");
    EXPECT_EQ(sk3::CSK3StdSettings::MakeIndexedKey("LogNewLine", 2), "LogNewLine2");

    // In mode 3 the stored values are hidden and both getters answer 1. In mode 4 the stored 5 and
    // 0 show through again, which proves that mode 3 did not overwrite them.
    Store().SetInt("System", "FlashNum", 5);
    Store().SetFlag("System", "FlashFont", 0);
    s.SetSimulationMode(3);
    EXPECT_EQ(s.GetFlashNum(), 1);
    EXPECT_EQ(s.GetFlashFont(), 1);
    s.SetSimulationMode(4);
    EXPECT_EQ(s.GetFlashNum(), 5);
    EXPECT_EQ(s.GetFlashFont(), 0);
    s.SetFlashDispMode(2);
    EXPECT_EQ(s.GetStandByFlash(), 1);
    s.SetFlashDispMode(1);
    EXPECT_EQ(s.GetStandByFlash(), 0);

    EXPECT_EQ(s.GetDispDotSize(), (sk3::CSize{480, 640}));
    // Both sizes come back as 20, not as the nearest usable size, so here a bad value is replaced
    // and not clamped.
    for (int32_t stored : {0, 1}) {
        s.SetDispFontSize(stored);
        EXPECT_EQ(s.GetDispFontSize(), 20) << "no size the character layout would divide by zero with";
    }
    EXPECT_EQ(s.GetBitRate(), 384000);
    EXPECT_EQ(s.GetSelectDispTemplateIndex(), -1);
    EXPECT_EQ(s.GetDownloadPath(), sk3::GetMyDocumentsFolder());
    EXPECT_FALSE(s.HasSkinName());
    s.skinName = "N900";
    s.SaveSettings();
    EXPECT_TRUE(s.HasSkinName());
}

TEST_F(SettingsTest, ModeListsLoadFromTheInstallationAndFallBack)
{
    TestSettings s;
    InstallIn(s, "install");
    EXPECT_EQ(s.GetInstallFolder(), SystemPath("install"));
    // Fields are parted by tabs: number, name, kernel file, kernel version and agent template. The
    // line for 2 has empty fields and is dropped, while the second 7 is kept as an entry, which
    // makes the count three.
    Write("install/SimulatMode_En.dat",
          "  1\tOld\tnexasim_0401.dll\t161\tUA-%d\r\n"
          "2\t\t\tbroken line\n"
          "7\tNew\tnexasim_0802.dll\t171\tUA7\n"
          "7\tShadow\tx.dll\t1\tUA\n");
    // The line "2" has no name and is dropped, so index 1 belongs to number 3. An index into the
    // list is not a mode number.
    Write("install/FlashDispMode_En.dat", "  1\tNormal \n2\n3\tThird\n");
    s.LoadSimulationModes();
    s.LoadFlashModes();
    ASSERT_EQ(s.GetSimulationModeCount(), 3);
    EXPECT_EQ(s.GetSimulationModeNumber(99), 7) << "an index past the end is the last";
    s.SetSimulationMode(7);
    EXPECT_EQ(s.GetCurrentKernelName(), "nexasim_0802.dll") << "the first of two entries counts";
    EXPECT_EQ(s.GetCurrentKernelVersion(), 171);
    // An unlisted mode falls back in two different ways. The kernel name, version and agent
    // template come from built-in values, but the mode's number and name come from the list's
    // first entry.
    s.SetSimulationMode(5);
    EXPECT_EQ(s.GetCurrentKernelName(), "nexasim_0101.dll");
    EXPECT_EQ(s.GetCurrentKernelVersion(), 130);
    EXPECT_EQ(s.GetCurrentUserAgentTemplate(), sk3::kBuiltinUserAgentTemplate);
    EXPECT_EQ(s.GetCurrentSimulationModeNumber(), 1) << "no entry: the first one";
    EXPECT_EQ(s.GetCurrentSimulationModeName(), "Old");
    ASSERT_EQ(s.GetFlashModeCount(), 2);
    EXPECT_EQ(s.GetFlashModeName(0), "Normal ") << "only the left is trimmed";
    EXPECT_EQ(s.GetFlashModeId(1), 3);

    TestSettings empty;  // no installation section: the test's own folder has no list
    empty.LoadSimulationModes();
    empty.LoadFlashModes();
    ASSERT_EQ(empty.GetSimulationModeCount(), 1);
    EXPECT_EQ(empty.GetSimulationModeName(0), "nxHTML5.0/Flash Lite1.1");
    // The literal is split before "Flash" because F is a hex digit: written in one piece, the
    // escape before it would take it in.
    EXPECT_EQ(empty.GetFlashModeName(0), "\x92\xCA\x8F\xED" "Flash\x95\x5C\x8E\xA6");
}

// The lists are written with CR LF line ends: the CR ends the line, it is
// no part of the last field, also of a list that keeps trailing blanks.
TEST_F(SettingsTest, ModeListLinesEndAtCrLf)
{
    TestSettings s;
    InstallIn(s, "install");
    Write("install/SimulatMode_En.dat", "1\tOld\tnexasim_0401.dll\t161\tUA-%d\r\n");
    Write("install/FlashDispMode_En.dat", "1\tNormal Flash display\r\n2\tBlank at the end \r\n3\tTwo CRs\r\r\n");
    s.LoadSimulationModes();
    s.LoadFlashModes();
    // No mode is set here, so this relies on the starting mode being found in the list. An
    // unlisted one would give the built-in template.
    EXPECT_EQ(s.GetCurrentUserAgentTemplate(), "UA-%d");
    ASSERT_EQ(s.GetFlashModeCount(), 3);
    EXPECT_EQ(s.GetFlashModeName(0), "Normal Flash display");
    EXPECT_EQ(s.GetFlashModeName(1), "Blank at the end ");
    EXPECT_EQ(s.GetFlashModeName(2), "Two CRs\r") << "one CR belongs to the line end";
}

TEST_F(SettingsTest, MissingInstallationIsReportedOnceAndOnlyWhenConfigured)
{
    TestSettings s;
    EXPECT_EQ(s.GetInstallFolder(), s.ProgramFolder());
    EXPECT_TRUE(boxes_.empty()) << "the built-in section is empty";
    // From here a section is named that nobody registered. The folder is still the program's own,
    // but the first call reports it and the second stays silent.
    s.installSection = "QarTalvex\\Nowhere";
    EXPECT_EQ(s.GetInstallFolder(), s.ProgramFolder());
    EXPECT_EQ(s.GetInstallFolder(), s.ProgramFolder());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "There is no installation information.");

    TestSettings quiet;
    quiet.installSection = "QarTalvex\\Nowhere";
    quiet.reportMissingInstallation = 0;  // the command line's "noinstall"
    EXPECT_EQ(quiet.GetInstallFolder(), quiet.ProgramFolder());
    // The one box is still that of the first object; the quiet one added none.
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(SettingsTest, MacrosExpandVersionsFoldersAndPageTexts)
{
    TestSettings s;
    const std::string folder = s.ProgramFolder();
    // This form ends with a dot after the second number, unlike "&ver2&", so that a text can go on
    // directly with the next part.
    EXPECT_EQ(s.ExpandText("&ver3&"), "10.2.");
    EXPECT_EQ(s.ExpandText("v&ver2& (&ver4&) &company& &filetitle& &unknown&"), "v10.2 (10.2.3.4) QarTalvex nexasim &unknown&");
    EXPECT_EQ(s.GetWhoAreYouEntry(), "QarTalvex nx-HTML Simulator v10.2");
    EXPECT_EQ(s.GetApplicationTitle(), "Nexa HTML Simulator II");
    // Pointing the program path at another file shows that versions are read from that file, not
    // from this program's own record.
    s.programPath = *plat::SystemPathFromNative(NEXASIM_TEST_VERSION_FIXTURE);
    EXPECT_EQ(s.ExpandText("&ver1&"), "2");
    EXPECT_EQ(s.ExpandText("&ver3&"), "2.10.");
    // Back to the real program: the folder taken at the start of the test is compared again below.
    s.programPath.clear();

    EXPECT_EQ(s.ExpandPath("&Install&"), folder + "\\");
    EXPECT_EQ(s.ExpandPath("&Exe&a/b/c.txt"), folder + "\\a\\b\\c.txt");
    // Here "&Install&" is replaced although "&System&" stands before it. Which macro comes first
    // is decided by the order they are tried in, not by their place in the text.
    EXPECT_EQ(s.ExpandPath("&System&&Install&"), "&System&" + folder + "\\") << "only the first path macro";
    EXPECT_EQ(s.GetHostsFilePath(), s.ExpandPath("&System&\\drivers\\etc\\hosts"));

    s.SetCurrentPageURL("http://u/");
    EXPECT_EQ(s.ExpandText("&pageurl-&"), "http://u/");
    s.SetCurrentPageTitle("T");
    // The dash form puts " - " between the title and the text around it: behind it at the start,
    // before it at the end, on both sides in the middle. An empty title adds no dash.
    EXPECT_EQ(s.ExpandText("&pagetitle-&Nexa"), "T - Nexa");
    EXPECT_EQ(s.ExpandText("Nexa&pagetitle-&"), "Nexa - T");
    EXPECT_EQ(s.ExpandText("A&pagetitle-&B"), "A - T - B");
    s.SetCurrentPageTitle("");
    EXPECT_EQ(s.ExpandText("&pagetitle-&Nexa"), "Nexa");

    // A page whose title holds its own macro: the expansion ends and shows the title as it is.
    s.SetCurrentPageTitle("x&pagetitle&y");
    EXPECT_EQ(s.ExpandText("[&pagetitle&|&ver2&]"), "[x&pagetitle&y|10.2]");
    s.SetCurrentPageURL("&pageurl-&");
    // The first macro is at the start, so " - " follows it, and the blank of the text itself comes
    // after that, hence two blanks. The inserted addresses are not expanded again.
    EXPECT_EQ(s.ExpandText("&pageurl-& &pageurl&"), "&pageurl-& -  &pageurl-&");
}

TEST_F(SettingsTest, DesktopNetworkFillsThePreferenceKeys)
{
    Resolver("nameserver 192.0.2.1\nnameserver 192.0.2.2\n");
    // Environment changes outlive the test, as TearDown does not undo them. The next fixture's
    // SetUp clears the proxy variables before its own test begins.
    setenv("http_proxy", "http://proxy.invalid:3128/", 1);
    setenv("no_proxy", "a.invalid, b.invalid", 1);
    {
        TestSettings first;
        first.LoadSettings();
        EXPECT_EQ(first.useProxy, 1);
        EXPECT_EQ(first.proxyHost, "proxy.invalid");
        // One http_proxy variable fills both ports. The blank after the comma in no_proxy is
        // dropped on the way.
        EXPECT_EQ(first.proxyHTTPPort, 3128);
        EXPECT_EQ(first.proxyHTTPSPort, 3128);
        EXPECT_EQ(first.noProxyFor, "a.invalid,b.invalid");
        EXPECT_EQ(first.primaryDNS, "192.0.2.1");
        // Both switches are turned off before the block ends, so they are stored with the values
        // and the second run finds them off.
        first.SetUseSystemProxy(false);
        first.SetUseSystemDNS(false);
        first.SetProxyHost("mine.invalid");
    }
    // With the copying switched off, a changed desktop leaves the stored values alone.
    setenv("http_proxy", "http://other.invalid:8000/", 1);
    Resolver("nameserver 192.0.2.9\n");
    TestSettings second;
    second.LoadSettings();
    EXPECT_EQ(second.proxyHost, "mine.invalid");
    EXPECT_EQ(second.proxyHTTPPort, 3128);
    EXPECT_EQ(second.primaryDNS, "192.0.2.1");
}

TEST_F(SettingsTest, AMissingKeyIsFilledFromTheDesktopOnce)
{
    // With copying off, a key that is missing is still filled once, here with the first name
    // server of the fixture's file. Once it exists, a changed desktop no longer touches it.
    Store().SetFlag("System", "SystemDNS", 0);
    TestSettings().LoadSettings();
    EXPECT_EQ(Store().GetString("Property", "PrefPrimaryDNS", "none"), "192.0.2.53");
    Resolver("nameserver 192.0.2.9\n");
    TestSettings().LoadSettings();
    EXPECT_EQ(Store().GetString("Property", "PrefPrimaryDNS", "none"), "192.0.2.53");
}

TEST_F(SettingsTest, UnreadableDesktopSettingsKeepTheStoredOnes)
{
    Store().SetString("Property", "PrefPrimaryDNS", "192.0.2.7");
    Store().SetString("Property", "PrefProxyHost", "kept.invalid");
    Store().SetFlag("Property", "PrefUseProxy", 1);
    // Copying is left on here. There is simply nothing to copy, as the resolver file is gone and
    // the fixture has cleared the proxy variables, and that must not empty the stored values.
    NoResolver();
    TestSettings s;
    s.LoadSettings();
    EXPECT_EQ(s.primaryDNS, "192.0.2.7");
    EXPECT_EQ(s.proxyHost, "kept.invalid");
    EXPECT_EQ(s.useProxy, 1);
}

TEST_F(SettingsTest, ProxyTextsAndAddressFields)
{
    TestSettings s;
    s.ParseProxyServerText("http=h1:81;ftp=x:1;https=h2:82");
    EXPECT_EQ(s.systemHTTPProxyHost, "h1");
    EXPECT_EQ(s.systemHTTPProxyPort, 81);
    EXPECT_EQ(s.systemHTTPSProxyHost, "h2");
    EXPECT_EQ(s.systemHTTPSProxyPort, 82);
    // An entry without a scheme serves both protocols and ends the matter: the later https entry
    // does not replace it.
    s.ParseProxyServerText("plain:3128;https=ignored:1");
    EXPECT_EQ(s.systemHTTPSProxyHost, "plain");
    EXPECT_EQ(s.systemHTTPSProxyPort, 3128);
    // 2^32 + 80 must not come out as the web port: it stays at the integer limit.
    s.ParseProxyServerText("big:4294967376");
    EXPECT_EQ(s.systemHTTPProxyPort, INT32_MAX);

    sk3::CSK3StdSettings::IPAddressControl control;
    // Missing parts are filled with 0, but an empty text leaves the whole control blank instead of
    // showing 0.0.0.0.
    sk3::CSK3StdSettings::SetIPAddressText("10.1", control);
    EXPECT_EQ(sk3::CSK3StdSettings::GetIPAddressText(control), "10.1.0.0");
    sk3::CSK3StdSettings::SetIPAddressText("", control);
    EXPECT_EQ(sk3::CSK3StdSettings::GetIPAddressText(control), "");
}

// A field of an address control holds 0 to 255: a part past its range is
// held at the nearer end, never wrapped round into another address.
TEST(IPAddressControlTest, APartOutsideAFieldsRangeIsHeldAtItsEnd)
{
    // 4294967297 is 2^32 + 1 and would wrap round to 1 in 32 bits. It must end as 255, like 256
    // does.
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {
        {"10.255.0.1", "10.255.0.1"},
        {"10.256.0.0", "10.255.0.0"},
        {"300.1.2.3", "255.1.2.3"},
        {"1.2.3.4294967297", "1.2.3.255"},
        {"-1.2.3.4", "0.2.3.4"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        sk3::CSK3StdSettings::IPAddressControl control;
        sk3::CSK3StdSettings::SetIPAddressText(row.text, control);
        EXPECT_EQ(sk3::CSK3StdSettings::GetIPAddressText(control), row.shown);
    }
}

// The changes of a run whose store could not be written were lost at its
// end, with one line in the log as the only notice.
TEST_F(SettingsTest, AStoreThatCannotKeepChangesIsToldAtStart)
{
    const std::string folder = native_ + "/config/nexasim/registry";
    const std::string store = folder + "/HKEY_CURRENT_USER.reg";
    struct Row {
        const char* name;
        std::function<void()> make;
    } rows[] = {
        {"a folder has the store's name", [&] { std::filesystem::create_directories(store); }},
        {"a file has its folder's name", [&] { Write("config/nexasim/registry", "x"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first row leaves a folder behind where the second has to put a file, so the place is
        // cleared before each row is set up.
        std::filesystem::remove_all(folder);
        row.make();
        boxes_.clear();
        {
            TestSettings s;
            s.LoadSettings();
            // This change adds a write at the object's end on top of those at the start. The
            // expected list holds one box, so a store already reported is not reported again.
            s.SetFontSize(5, 30);
        }
        EXPECT_EQ(boxes_, std::vector<std::string>{sk3::LoadResString(sk3::ids::kSettingsNotWritable) + "\n\n" +
                                                   plat::Utf8ToAnsiLossy(store)});
    }
    std::filesystem::remove_all(folder);
    boxes_.clear();
    {
        TestSettings s;
        s.LoadSettings();
        s.SetFontSize(5, 30);
    }
    {
        TestSettings s;
        s.LoadSettings();
        EXPECT_EQ(s.GetFontSize(5), 30);
    }
    EXPECT_TRUE(boxes_.empty()) << "a store that keeps what is written says nothing";
}

// A store that took the start's writes and then stops taking them (here a
// folder comes in place of its file) lost the run's changes with a log line
// only: the first refused write tells, once, however many follow.
TEST_F(SettingsTest, AStoreThatStopsKeepingChangesDuringTheRunIsToldOnce)
{
    const std::string store = native_ + "/config/nexasim/registry/HKEY_CURRENT_USER.reg";
    struct Row {
        const char* name;
        std::function<void(TestSettings&)> change;
    } rows[] = {
        {"values written at once",
         [](TestSettings& s) {
             EXPECT_FALSE(s.SetDispDotSize({240, 320}));
             EXPECT_FALSE(s.SetDispCharSize({12, 16}));
         }},
        {"the kept values at the end", [](TestSettings& s) { s.SetFontSize(5, 30); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(store);
        boxes_.clear();
        {
            TestSettings s;
            s.LoadSettings();
            // The store must be usable at this point. A box here would mean the failure was met at
            // the start, which is the case of the test before.
            ASSERT_TRUE(boxes_.empty());
            std::filesystem::remove_all(store);
            std::filesystem::create_directories(store);
            row.change(s);
        }
        // Checked after the block, since the kept values of the second row are written only when
        // the object is destroyed. The first row has two refused writes and still gives one box.
        EXPECT_EQ(boxes_, std::vector<std::string>{sk3::LoadResString(sk3::ids::kSettingsNotWritable) + "\n\n" +
                                                   plat::Utf8ToAnsiLossy(store)});
    }
    std::filesystem::remove_all(store);
}

TEST_F(SettingsTest, FoldersOfTheDesktop)
{
    EXPECT_EQ(sk3::GetMyDocumentsFolder(), SystemPath("docs"));
    EXPECT_EQ(sk3::GetAppDataFolder(), SystemPath("config"));
    // Both kinds of slash part the folders, and missing parents are made. A plain file in the way,
    // as below, makes the call fail.
    EXPECT_TRUE(sk3::CreateFolderTree(SystemPath("docs/a/b\\c")));
    EXPECT_TRUE(plat::FolderExists(SystemPath("docs/a/b/c")));
    Write("docs/file", "x");
    EXPECT_FALSE(sk3::CreateFolderTree(SystemPath("docs/file/sub")));
    TestSettings s;
    EXPECT_EQ(s.GetUserDataFolder(), SystemPath("config") + "\\QarTalvex\\KobiVersions");
}

}  // namespace
