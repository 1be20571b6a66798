// The server certificate's confirmation: the kernel asks through the view,
// the dialog shows the certificate's path, and only Accept accepts.
#include "app/views/tests/view_fixture.h"

#include "app/dialogs/kernel_dialogs.h"
#include "app/shell/strings.h"
#include "common/kernel_exports.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace viewtest {
namespace {

// The fake handlers answer for this number alone, so passing any other handle on gets 16 instead
// of a path.
constexpr int32_t kHandle = 41;

class CertDialogTest : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        Start({});
        // The path of handle kHandle: the server's own certificate, then its issuer.
        FakeKernel().handlers["GetCertAuthenticationPathNumber"] = [](FakeKernelCall& call) {
            if (call.args[0].Int() != kHandle)
                return 16;
            *call.args[1].As<int32_t>() = 2;
            return 0;
        };
        // The second argument is the index in the path: 0 gives the localhost name, any other the
        // issuer's. Keep the names in step with the count of 2 above.
        FakeKernel().handlers["GetCertAuthenticationName"] = [](FakeKernelCall& call) {
            if (call.args[0].Int() != kHandle)
                return 16;
            auto* v = call.args[2].As<TAbiVariant>();
            v->fVt = TABI_VT_BSTR;
            v->fBstr = plat::BstrAlloc(call.args[1].Int() == 0 ? u"localhost " : u"\u30c6\u30b9\u30c8\u8a8d\u8a3c\u5c40 ");
            return 0;
        };
    }
    void TearDown() override
    {
        // The language test ends on Japanese, and a failed ASSERT leaves it early, so the reset
        // belongs here rather than in the test body.
        plat::ui::UiLanguageSet(false);
        ViewTest::TearDown();
    }
};

// Accept answers 2; Refuse, Escape and Enter (Refuse is the default) answer 3.
TEST_F(CertDialogTest, OnlyAcceptAccepts)
{
    struct Case {
        const char* name;
        uint32_t button;
        int32_t answer;
    };
    const FakeKernelState& k = FakeKernel();
    const std::string caption = sk3::LoadResString(sk3::ids::kCertConfirmCaption);
    for (const Case& c : {Case{"accept", plat::ui::IDOK, 2}, Case{"refuse", plat::ui::IDCANCEL, 3}}) {
        SCOPED_TRACE(c.name);
        DialogAnswer answer(caption, {}, c.button);
        EXPECT_EQ(k.procs.NotifyServerCertificationConfirm(k.user, kHandle), c.answer);
    }
    for (const uint32_t key : {plat::ui::vk::Return, plat::ui::vk::Escape}) {
        SCOPED_TRACE(key);
        // The notification below returns only with the answer and holds this thread until then, so
        // the key has to come from another one.
        std::thread press([&caption, key] {
            plat::WindowHandle dialog = plat::kNoWindow;
            // At most 500 rounds of 10 ms, about five seconds, so a dialog that never shows cannot
            // keep the loop going forever.
            for (int i = 0; i < 500 && (dialog == plat::kNoWindow || !plat::WindowIsVisible(dialog)); ++i) {
                dialog = plat::WindowFind("", caption);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The focus counts only if it is on a control with a nonzero id; otherwise the key
            // goes to the dialog itself.
            const plat::WindowHandle focus = plat::ui::WindowControlId(plat::WindowFocusGet()) != 0
                                                 ? plat::WindowFocusGet()
                                                 : dialog;
            plat::MessageSend(focus, plat::msg::KeyDown, key, 0);
        });
        EXPECT_EQ(k.procs.NotifyServerCertificationConfirm(k.user, kHandle), 3);
        // The thread holds a reference to the caption and must be joined before it is destroyed;
        // the check above is an EXPECT so that a failure still gets here.
        press.join();
    }
    EXPECT_TRUE(View().IsIdle());
}

// The path is listed in both languages with the texts of the interface
// language; the pictures are kept for a look.
TEST_F(CertDialogTest, ShowsThePathInEitherLanguage)
{
    for (const bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        plat::ui::UiLanguageSet(japanese);
        // Built anew in each pass, after the language is set, so that its texts come from that
        // language.
        sk3::CDlgServerCert dialog(kHandle, &View());
        ASSERT_TRUE(dialog.Create(&View()));
        (void)plat::LoopRunFor(50);
        EXPECT_EQ(plat::WindowGetText(dialog.GetSafeHandle()), sk3::LoadResString(sk3::ids::kCertConfirmCaption));
        EXPECT_EQ(dialog.GetItemText(plat::ui::IDOK), sk3::LoadResString(sk3::ids::kCertConfirmAccept));
        const plat::WindowHandle list = dialog.GetItem(sk3::IDC_DIALOG_CHAIN);
        ASSERT_EQ(plat::MessageSend(list, plat::ui::msg::LbGetCount, 0, 0), 2);
        std::string first;
        // The message takes the address of a std::string here, not of a character buffer.
        plat::MessageSend(list, plat::ui::msg::LbGetText, 0, reinterpret_cast<plat::LParam>(&first));
        // The trailing space comes from the fake's name and must survive into the list.
        EXPECT_EQ(first, "localhost ");
        EXPECT_EQ(plat::WindowFocusGet(), dialog.GetItem(plat::ui::IDCANCEL)) << "Refuse is not where the focus starts";
        // A window without a surface just leaves no picture, and the result of writing is dropped,
        // so neither fails the test.
        if (plat::gfx::Surface* surface = plat::gfx::WindowSurface(dialog.GetSafeHandle()))
            (void)plat::gfx::WritePng(*surface, plat::gfx::WindowSurfaceRect(dialog.GetSafeHandle()),
                                      std::string(NEXASIM_TEST_BIN) + "/../tests/cert-dialog-" + (japanese ? "ja" : "en") +
                                          ".png");
        plat::WindowDestroy(dialog.GetSafeHandle());
    }
}

}  // namespace
}  // namespace viewtest
