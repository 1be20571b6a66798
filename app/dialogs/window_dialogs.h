// The dialogs the browser's windows and PDF pages ask through: choosing a window to close, a PDF's
// password, a text to find in the PDF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

namespace sk3 {

inline constexpr uint32_t IDC_SELECT_WINDOW_LIST = 1012;
inline constexpr uint32_t IDC_PDF_PASSWORD = 1013;
inline constexpr uint32_t IDC_PDF_SEARCH_TEXT = 1014;

class CSK3ATXCtrl_NXHTML;

// The browser windows by address (or title); after IDOK the chosen one's id
// and its place in the list are GetWindowId() and GetIndex().
class CDlgSelectWindow : public plat::ui::Dialog {
public:
    explicit CDlgSelectWindow(plat::ui::Window* parent);
    // Before DoModal: one entry per window, in the tabs' order.
    void AddEntry(const std::string& text, int32_t windowId);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] int32_t GetWindowId() const { return m_nWindowId; }
    [[nodiscard]] int GetIndex() const { return m_nIndex; }

private:
    struct Entry {
        std::string text;
        int32_t id = 0;
    };
    std::vector<Entry> m_Entries;
    int32_t m_nWindowId = 0;
    int m_nIndex = -1;
};

// The password of a protected PDF; after IDOK it is GetPassword().
class CDlgPDFPassword : public plat::ui::Dialog {
public:
    explicit CDlgPDFPassword(plat::ui::Window* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    [[nodiscard]] const std::string& GetPassword() const { return m_strPassword; }

private:
    std::string m_strPassword;
};

// Search PDF: "Find Next" (the OK button, so that Enter searches too) asks
// the viewer for the typed text and keeps the dialog open; the viewer
// answers later through the view, which hands the answer to the open dialog.
class CDlgSearchPDF : public plat::ui::Dialog {
public:
    CDlgSearchPDF(CSK3ATXCtrl_NXHTML& control, plat::ui::Window* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    // The viewer's answer: 1 nothing found, 2 the end of the file reached
    // (the user is asked whether to go on from the beginning).
    void OnPDFSearchResult(long result);
    // A search was asked for and has not been answered yet.
    [[nodiscard]] bool IsSearching() const { return m_bSearching; }

private:
    CSK3ATXCtrl_NXHTML& m_control;
    bool m_bSearching = false;
};

}  // namespace sk3
