// The Options sheet's number pages and its theme page.
#include "app/dialogs/setup_pages.h"

#include <string>
#include <vector>

#include "app/dialogs/dialog_controls.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int32_t kPageWidth = 380;
constexpr int32_t kPageHeight = 270;
constexpr int32_t kBoxLeft = 250;

std::vector<ui::DialogControl> NumberControls(std::span<const NumberRow> rows)
{
    std::vector<ui::DialogControl> controls;
    int32_t top = 10;
    for (const NumberRow& row : rows) {
        controls.push_back(dlg::Label(row.label, 10, top, kBoxLeft - 6));
        controls.push_back(dlg::Edit(row.id, kBoxLeft, top, kPageWidth - 40));
        top += 30;
    }
    return controls;
}

constexpr NumberRow kFlashRows[] = {
    {ids::kFlashFontMin, IDC_FLASH_FONT_MIN, 1, 999, &CSK3StdSettings::GetFlashScalableFontSizeMin,
     &CSK3StdSettings::SetFlashScalableFontSizeMin},
    {ids::kFlashFontMax, IDC_FLASH_FONT_MAX, 1, 999, &CSK3StdSettings::GetFlashScalableFontSizeMax,
     &CSK3StdSettings::SetFlashScalableFontSizeMax},
    {ids::kWorkMemory, IDC_FLASH_WORK_MEMORY, 256, 65536, &CSK3StdSettings::GetWorkMemorySize,
     &CSK3StdSettings::SetWorkMemorySize},
};

constexpr NumberRow kPDFRows[] = {
    {ids::kPDFScrollbar, IDC_PDF_SCROLLBAR, 1, 99, &CSK3StdSettings::GetPDFScrollbarSize,
     &CSK3StdSettings::SetPDFScrollbarSize},
};

}  // namespace

// ---- Number pages ----

CNumberPage::CNumberPage(uint32_t captionId, std::span<const NumberRow> rows, CSK3StdSettings& settings)
    : PropertyPage({0, LoadResString(captionId), kPageWidth, kPageHeight, NumberControls(rows), true}),
      m_settings(settings),
      m_rows(rows)
{
}

bool CNumberPage::OnInitDialog()
{
    for (const NumberRow& row : m_rows)
        SetItemText(row.id, std::to_string((m_settings.*row.get)()));
    return true;
}

bool CNumberPage::Check(std::span<const int32_t>) { return true; }

bool CNumberPage::OnApply()
{
    std::vector<int32_t> values;
    for (const NumberRow& row : m_rows) {
        int32_t value = 0;
        if (!dlg::ParseNumber(GetItemText(row.id), row.low, row.high, value)) {
            (void)SK3WarningBox(this, ids::kBadNumber);
            ui::FocusSet(GetItem(row.id));
            return false;
        }
        values.push_back(value);
    }
    if (!Check(values))
        return false;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if ((m_settings.*m_rows[i].get)() != values[i])
            (void)(m_settings.*m_rows[i].set)(values[i]);
    return true;
}

CPageFlash::CPageFlash(CSK3StdSettings& settings) : CNumberPage(ids::kPageFlash, kFlashRows, settings) {}

// The player is handed a range: an empty one would leave it no size to scale to.
bool CPageFlash::Check(std::span<const int32_t> values)
{
    if (values[0] <= values[1])
        return true;
    (void)SK3WarningBox(this, ids::kFontMinAboveMax);
    ui::FocusSet(GetItem(IDC_FLASH_FONT_MIN));
    return false;
}

CPageSetupPDF::CPageSetupPDF(CSK3StdSettings& settings) : CNumberPage(ids::kPagePDF, kPDFRows, settings) {}

// ---- Theme page ----

CPageTheme::CPageTheme(CSK3StdSettings& settings)
    : PropertyPage({0,
                    LoadResString(ids::kPageTheme),
                    kPageWidth,
                    kPageHeight,
                    {dlg::Label(ids::kThemeLabel, 10, 10, 140),
                     {ui::kComboBoxClass, "", IDC_THEME_LIST, {144, 10, kPageWidth - 40, 160},
                      ui::ws::VScroll | ui::ws::TabStop | ui::cbs::DropDownList}},
                    true}),
      m_settings(settings)
{
}

bool CPageTheme::OnInitDialog()
{
    const plat::WindowHandle list = GetItem(IDC_THEME_LIST);
    const std::string name = LoadResString(ids::kThemeName);
    for (int32_t i = 0; i < kThemeCount; ++i) {
        const std::string text = name + std::to_string(i + 1);
        plat::MessageSend(list, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(text.c_str()));
    }
    // A kept value outside the themes shows the first, as the handset picture does.
    const int32_t kept = m_settings.GetSkinID();
    m_nShown = kept >= 0 && kept < kThemeCount ? kept : 0;
    plat::MessageSend(list, ui::msg::CbSetCurSel, static_cast<plat::WParam>(m_nShown), 0);
    return true;
}

bool CPageTheme::OnApply()
{
    const auto index = static_cast<int32_t>(plat::MessageSend(GetItem(IDC_THEME_LIST), ui::msg::CbGetCurSel, 0, 0));
    if (index >= 0 && index < kThemeCount && index != m_nShown)
        (void)m_settings.SetSkinID(index);
    return true;
}

}  // namespace sk3
