// The main program's message boxes.
#include "app/shell/message_boxes.h"

#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/ui/document.h"
#include "platform/ui/message_box.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Brings every message box of the program through one function, which first tells the main window
// to hide the splash and then opens the box. The other functions only choose the text, the caption
// and the style: a text id is loaded from the string table, and the caption is the settings' title
// unless the caller gives one. The button chosen is passed back unchanged.
int Show(ui::Window* owner, std::string_view text, std::string_view caption, uint32_t style)
{
    // A box can be needed before the main window exists or after it is gone, so each step is
    // checked before the command is sent.
    if (ui::Application* app = ui::Application::Get(); app && app->mainWindow && app->mainWindow->GetSafeHandle())
        app->mainWindow->SendCommand(IDC_HIDE_SPLASH);
    return ui::MessageBox(owner ? owner->GetSafeHandle() : plat::kNoWindow, text, caption, style);
}

}  // namespace

std::string SK3MessageBoxTitle()
{
    // Null while no settings object is registered; the fixed title lets a box appear even then.
    CSK3CNTSettings* settings = GetSettings();
    return settings ? settings->GetMessageBoxTitle() : "SK3 Viewer";
}

int SK3MessageBox(ui::Window* owner, uint32_t textId, uint32_t style)
{
    return Show(owner, LoadResString(textId), SK3MessageBoxTitle(), style);
}
int SK3MessageBox(ui::Window* owner, std::string_view text, uint32_t style)
{
    return Show(owner, text, SK3MessageBoxTitle(), style);
}
// 0x24 joins the Yes and No buttons (0x04) with the question icon (0x20).
int SK3QuestionBox(ui::Window* owner, uint32_t textId) { return SK3MessageBox(owner, textId, 0x24); }
int SK3QuestionBox(ui::Window* owner, std::string_view text) { return SK3MessageBox(owner, text, 0x24); }
// The added 0x100 makes the second button, No, the default, so that Enter alone does not agree.
int SK3QuestionBoxDefNo(ui::Window* owner, uint32_t textId) { return SK3MessageBox(owner, textId, 0x124); }
int SK3WarningBox(ui::Window* owner, uint32_t textId) { return SK3MessageBox(owner, textId, 0x30); }
int SK3WarningBox(ui::Window* owner, std::string_view text) { return SK3MessageBox(owner, text, 0x30); }
int SK3InfoBox(ui::Window* owner, uint32_t textId) { return SK3MessageBox(owner, textId, 0x40); }
int SK3InfoBox(ui::Window* owner, std::string_view text) { return SK3MessageBox(owner, text, 0x40); }

// Does not ask the settings object for a title, so the settings code can use it with a title of
// its own.
int SK3CaptionBox(ui::Window* owner, std::string_view text, std::string_view caption, uint32_t style)
{
    return Show(owner, text, caption, style);
}
int SK3CaptionBox(ui::Window* owner, uint32_t textId, uint32_t captionId, uint32_t style)
{
    return Show(owner, LoadResString(textId), LoadResString(captionId), style);
}

}  // namespace sk3
