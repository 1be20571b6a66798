// The browser window's own scroll bars: small hidden dialog bars of one scroll bar each that scroll the page by the change of their position.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdView;

inline constexpr uint32_t IDC_SCROLL_BAR = 1499;

class CScrollDialogBar : public plat::ui::Dialog {
public:
    static constexpr int kThickness = 12;

    // Made hidden as a child of the parent; false when the window cannot be made.
    bool CreateBar();
    // The step of a page move, and the range 0 to the maximum.
    void SetPageSize(int page) { m_nPage = page; }
    [[nodiscard]] int GetPageSize() const { return m_nPage; }
    void SetMaxPos(int maximum);
    [[nodiscard]] int GetMaxPos() const { return m_nMax; }
    void SetPos(int position);
    [[nodiscard]] int GetPos() const;
    plat::LResult WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam) override;

protected:
    CScrollDialogBar(uint32_t resourceId, bool vertical, plat::ui::Window* parent);

private:
    // Moves the position as the user asked and scrolls the page by the change.
    void OnScroll(uint16_t code, int reported);

    bool m_bVertical;
    int m_nPage = 1;
    int m_nMax = 0;
};

class CHScrollDialogBar : public CScrollDialogBar {
public:
    explicit CHScrollDialogBar(plat::ui::Window* parent) : CScrollDialogBar(340, false, parent) {}
};

class CVScrollDialogBar : public CScrollDialogBar {
public:
    explicit CVScrollDialogBar(plat::ui::Window* parent) : CScrollDialogBar(345, true, parent) {}
};

}  // namespace sk3
