// The main frame and the document of the main program.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/document.h"

namespace sk3 {

// The document holds nothing; the views keep everything.
class CSK3CNTDoc : public plat::ui::Document {};

class CSK3StdMainFrame : public plat::ui::FrameWindow {
public:
    static const plat::ui::MessageMap* ThisMap();
    const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

    bool PreCreateWindow(CreateParams& params) override;
    virtual void UpdateTitle();
    virtual void SaveWindowPosition();
    virtual void RestoreWindowPosition();
    // Applies the start arguments: the views hear of them, the frame shows itself.
    virtual void OnStartArguments(std::string_view skin, std::string_view url);
    // The work done before the window closes.
    void PrepareClose();
    void OnClose() override;

protected:
    plat::LResult OnCreateMessage(plat::WParam wParam, plat::LParam lParam);
};

class CMainFrame : public CSK3StdMainFrame {};

// Document update hints of the frame.
inline constexpr intptr_t kHintStartURL = 1;
inline constexpr intptr_t kHintClosing = 2;
inline constexpr intptr_t kHintStartSkin = 4;

}  // namespace sk3
