// The dialogs the browser view opens on the kernel's behalf: script alert, confirm and prompt, the
// HTTP authentication and the server certificate's confirmation.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdView;

// Control ids of these dialogs.
inline constexpr uint32_t IDC_DIALOG_MESSAGE = 1000;
inline constexpr uint32_t IDC_DIALOG_INPUT = 1001;
inline constexpr uint32_t IDC_DIALOG_USER = 1002;
inline constexpr uint32_t IDC_DIALOG_PASSWORD = 1003;
inline constexpr uint32_t IDC_DIALOG_CHAIN = 1004;
inline constexpr uint32_t IDC_DIALOG_LABEL = 1005;

class CDlgJavaScriptAlert : public plat::ui::Dialog {
public:
    CDlgJavaScriptAlert(const std::string& message, plat::ui::Window* parent);
};

// Ends with IDOK when the user accepts.
class CDlgJavaScriptConfirm : public plat::ui::Dialog {
public:
    CDlgJavaScriptConfirm(const std::string& message, plat::ui::Window* parent);
};

// A vector animation's text input: opened with the player's text and
// length limit, it hands the kernel what is in the edit when it closes (the
// text it was given when cancelled), which lets the players go on. The
// second form is the one of the newer handsets, whose kernels take UTF-8.
class CDlgFlashInputText : public plat::ui::Dialog {
public:
    CDlgFlashInputText(const std::string& initial, long maxLength, long flags, CSK3StdView* view, bool utf8 = false);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Answer(const std::string& text);
    std::string m_strInitial;
    long m_nMaxLength;
    long m_nFlags;
    CSK3StdView* m_pView;
    bool m_bUtf8;
};

class CDlgFlashInputText2 : public CDlgFlashInputText {
public:
    CDlgFlashInputText2(const std::string& initial, long maxLength, long flags, CSK3StdView* view)
        : CDlgFlashInputText(initial, maxLength, flags, view, true)
    {
    }
};

// After IDOK the entered text is GetText().
class CDlgJavaScriptPrompt : public plat::ui::Dialog {
public:
    CDlgJavaScriptPrompt(const std::string& message, const std::string& defaultValue, plat::ui::Window* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] const std::string& GetText() const { return m_strText; }

private:
    std::string m_strDefault;
    std::string m_strText;
};

// After IDOK the user name and the password are there.
class CDlgAuthentication : public plat::ui::Dialog {
public:
    explicit CDlgAuthentication(plat::ui::Window* parent);
    void OnOK() override;
    [[nodiscard]] const std::string& GetUser() const { return m_strUser; }
    [[nodiscard]] const std::string& GetPassword() const { return m_strPassword; }

private:
    std::string m_strUser;
    std::string m_strPassword;
};

// Says that the server's certificate did not verify and lists its path, the
// server's own certificate first; ends with IDOK only when the user presses
// Accept (Enter refuses).
class CDlgServerCert : public plat::ui::Dialog {
public:
    CDlgServerCert(long certificate, CSK3StdView* view);
    // The SSL certificates screen: modeless, it shows the certificate of
    // the secure page the kernel shows, its path and its fields, and
    // follows the page through Refresh.
    explicit CDlgServerCert(CSK3StdView* view);
    bool OnInitDialog() override;
    // The screen closed is only hidden; the keys go back to the view.
    void OnCancel() override;
    // The screen asks the kernel for the page's certificate again and fills
    // its lists anew; a kernel without one leaves them saying so.
    void Refresh();
    [[nodiscard]] long GetCertificate() const { return m_nCertificate; }

private:
    void FillPath();
    long m_nCertificate;
    CSK3StdView* m_pView;
    bool m_bScreen = false;
};

// Control id of the screen's list of certificate fields.
inline constexpr uint32_t IDC_DIALOG_FIELDS = 1006;

}  // namespace sk3
