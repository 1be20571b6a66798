// The bars of the application status bar: the simulation mode, the Flash display mode and the zoom, each a label and a drop-down list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace sk3 {

class CIsmStatusBar;

inline constexpr uint32_t IDC_SIMULATE_MODE_LIST = 1449;
inline constexpr uint32_t IDC_FLASH_MODE_LIST = 1452;
inline constexpr uint32_t IDC_ZOOM_LIST = 1495;
inline constexpr uint32_t kZoomTextFirst = 61519;  // the seven zoom texts
inline constexpr uint32_t kZoomTipFirst = 61526;   // their tool tips
inline constexpr int kZoomEntries = 7;
inline constexpr int kZoomDefault = 3;

// A hidden child dialog of its bar that holds one drop-down list; each entry carries a number.
class CDlgModeBarBase : public plat::ui::Dialog {
public:
    CDlgModeBarBase(uint32_t resourceId, const char* label, int labelWidth, int listWidth, uint32_t listId,
                    CIsmStatusBar* parent);
    // Creates the window as a child of the parent bar, hidden; false when it cannot be made.
    bool CreateBar();
    // The bars never take the focus from the browser when they are made.
    bool OnInitDialog() override { return false; }
    [[nodiscard]] plat::WindowHandle GetList() const { return GetItem(m_nListId); }
    [[nodiscard]] int GetCount() const;
    [[nodiscard]] int GetCurSel() const;
    // The number the entry carries; -1 outside the list.
    [[nodiscard]] int GetEntryData(int index) const;
    [[nodiscard]] std::string GetEntryText(int index) const;
    // The bar's tool tip.
    [[nodiscard]] const std::string& GetToolTip() const { return m_strToolTip; }

protected:
    void ResetList();
    void AddEntry(const std::string& text, int data);
    void SetCurSel(int index);
    void SetToolTip(std::string text) { m_strToolTip = std::move(text); }
    [[nodiscard]] CIsmStatusBar* Bar() const { return m_pBar; }

private:
    CIsmStatusBar* m_pBar;
    uint32_t m_nListId;
    std::string m_strToolTip;
};

// The simulation modes of the settings' list, by number; choosing one writes "SimulationMode".
class CDlgSimulateModeBar : public CDlgModeBarBase {
public:
    explicit CDlgSimulateModeBar(CIsmStatusBar* parent);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    void Refill();
    // Ignored unless the mode is 1 to the number of entries.
    void Select(int mode);

protected:
    void OnSelChange();
};

// The Flash display modes that the current simulation mode allows; choosing one writes "FlashDispMode".
class CDlgFlashModeBar : public CDlgModeBarBase {
public:
    explicit CDlgFlashModeBar(CIsmStatusBar* parent);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    void Refill();

protected:
    void OnSelChange();
};

// The seven zoom steps; entry 3 is the plain size.
class CDlgZoomBar : public CDlgModeBarBase {
public:
    explicit CDlgZoomBar(CIsmStatusBar* parent);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    void Fill(int index);
    void Reset() { SelectZoom(kZoomDefault); }
    // The selected step, -1 when none.
    [[nodiscard]] int Current() const;

protected:
    void SelectZoom(int index);
    void OnSelChange();

private:
    int m_nIndex = kZoomDefault;
};

}  // namespace sk3
