// A picture copied to the clipboard is heard, not seen: a copy that worked
// beeps once, one that was refused only says why.
#include "app/views/tests/view_fixture.h"

#include "platform/gfx/bitmap_handles.h"
#include "platform/ui/message_box.h"

namespace {

using namespace viewtest;

class CopyBeepTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        plat::ui::MessageBeepSetHook([this](uint32_t type) { beeps.push_back(type); });
        Start({"http://page.example/"});
        shown.clear();
    }
    void TearDown() override
    {
        plat::ui::MessageBeepSetHook(nullptr);
        ViewTest::TearDown();
    }
    // The Screen Capture dialog's copy of a picture of that size.
    void Copy(int width, int height)
    {
        auto& view = dynamic_cast<sk3::CSK3CNTView&>(View());
        ASSERT_EQ(view.OnCaptureDialogRequest(
                      1, 2, plat::gfx::BitmapHandleAdopt(plat::gfx::Surface::Create(width, height, 32))),
                  1);
        ASSERT_EQ(view.OnCaptureDialogRequest(2, 0, 0), 1);
    }
    std::vector<uint32_t> beeps;
};

TEST_F(CopyBeepTest, ACopyThatWorkedBeepsAndARefusedOneDoesNot)
{
    View().SetPictureSettings({100, 100, 0, 0, 0, 8, 0, 0});
    Copy(40, 20);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(beeps, (std::vector<uint32_t>{plat::ui::mb::IconInformation}));
    beeps.clear();
    View().SetPictureSettings({400, 400, 0, 0, 0, 8, 0, 0});
    Copy(3000, 2);
    ASSERT_EQ(shown.size(), 1u) << "too big";
    EXPECT_TRUE(beeps.empty());
}

}  // namespace
