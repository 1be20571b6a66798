// kernelhost --choose-file: the kernel's file choosers answered as a user would.
#include "chooser.h"

#include <cstdio>

#include "platform/loop/keys.h"
#include "platform/loop/loop.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/ui.h"

namespace kernelhost {

namespace {

std::string gFile;
constexpr uintptr_t kChooserTimer = 0x4B48;

// A chooser waits for a user this run has not: the file goes into its name
// field and the Enter key takes it, or the chooser is closed.
void AnswerOpenChoosers()
{
    for (plat::WindowHandle w : plat::WindowChildren(plat::kNoWindow)) {
        if (plat::WindowClassOf(w) != plat::ui::kOpenFileDialogClass || !plat::WindowIsVisible(w))
            continue;
        plat::WindowHandle name = plat::kNoWindow;
        for (plat::WindowHandle child : plat::WindowChildren(w))
            if (plat::WindowClassOf(child) == plat::ui::kEditClass)
                name = child;
        const bool choose = !gFile.empty() && name != plat::kNoWindow;
        std::printf("chooser %s\n", choose ? gFile.c_str() : "cancelled");
        std::fflush(stdout);
        if (choose) {
            (void)plat::WindowSetText(name, gFile);
            (void)plat::MessagePost(w, plat::msg::KeyDown, plat::vk::Return, 0);
        } else {
            (void)plat::MessagePost(w, plat::msg::Close, 0, 0);
        }
    }
}

}  // namespace

void AnswerFileChoosers(plat::WindowHandle hostWindow, const std::string& file)
{
    gFile = file;
    (void)plat::WindowTimerSet(hostWindow, kChooserTimer, 50);
}

bool TakeChooserMessage(plat::MessageId message, plat::WParam wParam)
{
    if (message != plat::msg::Timer || wParam != kChooserTimer)
        return false;
    AnswerOpenChoosers();
    return true;
}

}  // namespace kernelhost
