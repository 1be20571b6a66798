// The pictogram font the application view puts in use while its window is
// active, and takes away once the browser has ended; a user's operator font
// stays in use.
#include "app/shell/settings_file.h"
#include "app/views/tests/view_fixture.h"
#include "common/mbtext.h"
#include "platform/sys/path.h"
#include "platform/text/text.h"

namespace {

using namespace viewtest;

class PictogramTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        was = plat::text::PictogramFontFile();
    }
    void TearDown() override
    {
        plat::text::SetPictogramFontFile(was);
        ViewTest::TearDown();
    }
    void Register(const std::string& value)
    {
        sk3::CSK3SettingsFile eudc;
        ASSERT_TRUE(eudc.OpenRegistry(sk3::HKEY_CURRENT_USER));
        eudc.SelectRoot("EUDC");
        eudc.SetString("1252", "SystemDefaultEUDCFont", value);
    }
    void Activate() { app->mainWindow->GetActiveDocument()->UpdateAllViews(nullptr, sk3::kHintActivation, nullptr); }
    std::string was;
};

TEST_F(PictogramTest, TheInstallationsFontWhileActiveAndNoneAfterTheEnd)
{
    Start({});
    // The installation's own font file, where the settings say it is.
    const std::string own = sk3::GetSettings()->GetInstallFolder() + "\\skyloom_ai.tte";
    const std::string file = *plat::NativePath(own);
    std::ofstream(file) << "font";
    plat::text::SetPictogramFontFile("unset");
    Activate();
    EXPECT_EQ(plat::text::PictogramFontFile(), file);
    // Once ended, the program's built-in face again.
    View().ShutDownBrowser();
    EXPECT_NE(plat::text::PictogramFontFile(), file);
    EXPECT_NE(plat::text::PictogramFontFile(), "unset");
    plat::text::SetPictogramFontFile("unset");
    Activate();
    EXPECT_EQ(plat::text::PictogramFontFile(), "unset") << "an ended browser takes no font";
}

TEST_F(PictogramTest, AUsersOperatorFontStaysInUse)
{
    const std::string font = SystemPath("Fonts/TALVEX.TTE");
    std::filesystem::create_directories(native_ + "/Fonts");
    std::ofstream(native_ + "/Fonts/TALVEX.TTE") << "font";
    Register(font);
    Start({});
    Activate();
    EXPECT_EQ(plat::text::PictogramFontFile(), native_ + "/Fonts/TALVEX.TTE");
    View().ShutDownBrowser();
    EXPECT_EQ(plat::text::PictogramFontFile(), native_ + "/Fonts/TALVEX.TTE") << "the end keeps it too";
    sk3::CSK3SettingsFile eudc;
    ASSERT_TRUE(eudc.OpenRegistry(sk3::HKEY_CURRENT_USER));
    eudc.SelectRoot("EUDC");
    EXPECT_EQ(eudc.GetString("1252", "SystemDefaultEUDCFont", ""), font) << "and the registration is the user's";
}

}  // namespace
