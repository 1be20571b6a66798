// The bars of the application status bar.
#include "app/dialogs/mode_bars.h"

#include "app/shell/bars.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int32_t kBarHeight = 26;

// Flash display modes beyond the plain one need a kernel that plays stand-by
// screens, which the simulation modes from 4 on have.
constexpr int32_t kFlashModesFrom = 4;
constexpr int32_t kPlainFlashMode = 1;

}  // namespace

CDlgModeBarBase::CDlgModeBarBase(uint32_t resourceId, const char* label, int labelWidth, int listWidth,
                                 uint32_t listId, CIsmStatusBar* parent)
    : Dialog({resourceId,
              "",
              labelWidth + listWidth + 4,
              kBarHeight,
              {{ui::kStaticClass, label, 0, {2, 5, labelWidth, kBarHeight - 3}, ui::ss::Right},
               {ui::kComboBoxClass, "", listId, {labelWidth + 2, 2, labelWidth + 2 + listWidth, 200},
                ui::ws::VScroll | ui::ws::TabStop | ui::cbs::DropDownList}},
              true},
             parent),
      m_pBar(parent),
      m_nListId(listId)
{
}

bool CDlgModeBarBase::CreateBar() { return Create(Owner(), false); }

int CDlgModeBarBase::GetCount() const { return static_cast<int>(plat::MessageSend(GetList(), ui::msg::CbGetCount, 0, 0)); }

int CDlgModeBarBase::GetCurSel() const { return static_cast<int>(plat::MessageSend(GetList(), ui::msg::CbGetCurSel, 0, 0)); }

int CDlgModeBarBase::GetEntryData(int index) const
{
    if (index < 0 || index >= GetCount())
        return -1;
    return static_cast<int>(plat::MessageSend(GetList(), ui::msg::CbGetItemData, static_cast<plat::WParam>(index), 0));
}

std::string CDlgModeBarBase::GetEntryText(int index) const
{
    std::string text;
    if (index >= 0 && index < GetCount())
        plat::MessageSend(GetList(), ui::msg::CbGetLbText, static_cast<plat::WParam>(index),
                          reinterpret_cast<plat::LParam>(&text));
    return text;
}

void CDlgModeBarBase::ResetList() { plat::MessageSend(GetList(), ui::msg::CbResetContent, 0, 0); }

void CDlgModeBarBase::AddEntry(const std::string& text, int data)
{
    const plat::LResult at = plat::MessageSend(GetList(), ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(text.c_str()));
    if (at >= 0)
        plat::MessageSend(GetList(), ui::msg::CbSetItemData, static_cast<plat::WParam>(at), data);
}

void CDlgModeBarBase::SetCurSel(int index)
{
    plat::MessageSend(GetList(), ui::msg::CbSetCurSel, static_cast<plat::WParam>(index), 0);
}

// ---- simulation mode ----------------------------------------------------------------------------

CDlgSimulateModeBar::CDlgSimulateModeBar(CIsmStatusBar* parent)
    : CDlgModeBarBase(310, "Simulate mode:", 90, 36, IDC_SIMULATE_MODE_LIST, parent)
{
}

const ui::MessageMap* CDlgSimulateModeBar::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapNotify<CDlgSimulateModeBar, &CDlgSimulateModeBar::OnSelChange>(ui::cbn::SelChange, IDC_SIMULATE_MODE_LIST),
    };
    static const ui::MessageMap map{Dialog::ThisMap(), kEntries};
    return &map;
}

void CDlgSimulateModeBar::Refill()
{
    ResetList();
    CSK3CNTSettings* settings = GetSettings();
    if (!settings)
        return;
    const int32_t current = settings->GetSimulationMode();
    int selected = 0;
    for (int32_t i = 0; i < settings->GetSimulationModeCount(); ++i) {
        const int32_t number = settings->GetSimulationModeNumber(i);
        AddEntry(std::to_string(number), number);
        if (number == current)
            selected = i;
    }
    SetCurSel(selected);
    SetToolTip(settings->GetSimulationModeName(selected));
}

void CDlgSimulateModeBar::Select(int mode)
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings || mode < 1 || mode > GetCount())
        return;
    SetCurSel(mode - 1);
    SetToolTip(settings->GetSimulationModeName(mode - 1));
    settings->SetSimulationMode(mode);
    if (Bar())
        Bar()->RefreshFlashModeBar();
}

void CDlgSimulateModeBar::OnSelChange() { Select(GetEntryData(GetCurSel())); }

// ---- Flash display mode ---------------------------------------------------------------------------

CDlgFlashModeBar::CDlgFlashModeBar(CIsmStatusBar* parent)
    : CDlgModeBarBase(314, "Flash mode:", 72, 48, IDC_FLASH_MODE_LIST, parent)
{
}

const ui::MessageMap* CDlgFlashModeBar::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapNotify<CDlgFlashModeBar, &CDlgFlashModeBar::OnSelChange>(ui::cbn::SelChange, IDC_FLASH_MODE_LIST),
    };
    static const ui::MessageMap map{Dialog::ThisMap(), kEntries};
    return &map;
}

void CDlgFlashModeBar::Refill()
{
    ResetList();
    CSK3CNTSettings* settings = GetSettings();
    if (!settings)
        return;
    const bool all = settings->GetSimulationMode() >= kFlashModesFrom;
    const int32_t current = settings->GetFlashDispMode();
    int selected = 0;
    std::string tip;
    for (int32_t i = 0; i < settings->GetFlashModeCount(); ++i) {
        const int32_t id = settings->GetFlashModeId(i);
        if (!all && id != kPlainFlashMode)
            continue;
        if (id == current || GetCount() == 0) {
            selected = GetCount();
            tip = settings->GetFlashModeName(i);
        }
        AddEntry(std::to_string(id), id);
    }
    SetCurSel(selected);
    SetToolTip(tip);
}

void CDlgFlashModeBar::OnSelChange()
{
    CSK3CNTSettings* settings = GetSettings();
    const int id = GetEntryData(GetCurSel());
    if (!settings || id < 0)
        return;
    settings->SetFlashDispMode(id);
    for (int32_t i = 0; i < settings->GetFlashModeCount(); ++i)
        if (settings->GetFlashModeId(i) == id)
            SetToolTip(settings->GetFlashModeName(i));
}

// ---- zoom -----------------------------------------------------------------------------------------

CDlgZoomBar::CDlgZoomBar(CIsmStatusBar* parent) : CDlgModeBarBase(330, "Zoom:", 36, 60, IDC_ZOOM_LIST, parent) {}

const ui::MessageMap* CDlgZoomBar::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapNotify<CDlgZoomBar, &CDlgZoomBar::OnSelChange>(ui::cbn::SelChange, IDC_ZOOM_LIST),
    };
    static const ui::MessageMap map{Dialog::ThisMap(), kEntries};
    return &map;
}

void CDlgZoomBar::Fill(int index)
{
    ResetList();
    for (int i = 0; i < kZoomEntries; ++i)
        AddEntry(LoadResString(kZoomTextFirst + static_cast<uint32_t>(i)), i);
    SelectZoom(index);
}

void CDlgZoomBar::SelectZoom(int index)
{
    SetCurSel(index);
    SetToolTip(LoadResString(kZoomTipFirst + static_cast<uint32_t>(index)));
    m_nIndex = index;
}

int CDlgZoomBar::Current() const { return GetEntryData(GetCurSel()); }

void CDlgZoomBar::OnSelChange()
{
    if (const int index = Current(); index >= 0)
        SelectZoom(index);
}

}  // namespace sk3
