// The Options sheet's number pages and its theme page.
#include "app/dialogs/setup_pages.h"

#include <string>
#include <vector>

#include "app/dialogs/dialog_controls.h"
#include "app/shell/containers.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int32_t kPageWidth = kSetupPageWidth;
constexpr int32_t kPageHeight = 270;
constexpr int32_t kBoxLeft = 250;

std::vector<ui::DialogControl> NumberControls(std::span<const NumberRow> rows, std::vector<ui::DialogControl> more)
{
    std::vector<ui::DialogControl> controls = std::move(more);
    int32_t top = 10;
    for (const NumberRow& row : rows) {
        controls.push_back(dlg::Label(row.label, 10, top, kBoxLeft - 6));
        controls.push_back(dlg::Edit(row.id, kBoxLeft, top, kPageWidth - 40));
        top += 30;
    }
    return controls;
}

constexpr NumberRow kFlashRows[] = {
    {ids::kFlashFontMin, IDC_FLASH_FONT_MIN, 1, 999, SK3_DLG_KEY_ACCESS(FlashScalableFontSizeMin)},
    {ids::kFlashFontMax, IDC_FLASH_FONT_MAX, 1, 999, SK3_DLG_KEY_ACCESS(FlashScalableFontSizeMax)},
    {ids::kWorkMemory, IDC_FLASH_WORK_MEMORY, 256, 65536, SK3_DLG_KEY_ACCESS(WorkMemorySize)},
};

constexpr NumberRow kPDFRows[] = {
    {ids::kPDFScrollbar, IDC_PDF_SCROLLBAR, 1, 99, SK3_DLG_KEY_ACCESS(PDFScrollbarSize)},
};

}  // namespace

// ---- Number pages ----

CNumberPage::CNumberPage(uint32_t captionId, std::span<const NumberRow> rows, CSK3StdSettings& settings,
                         std::vector<ui::DialogControl> more)
    : PropertyPage(dlg::PageTemplate(0, captionId, kPageWidth, kPageHeight, NumberControls(rows, std::move(more)))),
      m_settings(settings),
      m_rows(rows)
{
}

bool CNumberPage::OnInitDialog()
{
    for (const NumberRow& row : m_rows)
        SetItemText(row.id, std::to_string(row.get(m_settings)));
    return true;
}

bool CNumberPage::Check(std::span<const int32_t>) { return true; }

bool CNumberPage::ReadRows(std::vector<int32_t>& values)
{
    values.clear();
    for (const NumberRow& row : m_rows) {
        int32_t value = 0;
        if (!dlg::ParseNumber(GetItemText(row.id), row.low, row.high, value)) {
            (void)SK3WarningBox(this, ids::kBadNumber);
            ui::FocusSet(GetItem(row.id));
            return false;
        }
        values.push_back(value);
    }
    return Check(values);
}

bool CNumberPage::OnKillActive()
{
    std::vector<int32_t> values;
    return ReadRows(values);
}

bool CNumberPage::OnApply()
{
    std::vector<int32_t> values;
    if (!ReadRows(values))
        return false;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get(m_settings) != values[i])
            (void)m_rows[i].set(m_settings, values[i]);
    return true;
}

CPageFlash::CPageFlash(CSK3StdSettings& settings)
    : CNumberPage(ids::kPageFlash, kFlashRows, settings,
                  {dlg::Push(ids::kFlashClearShared, IDC_FLASH_CLEAR_SHARED, 10, 10 + 30 * 3 + 10, 240)})
{
}

const ui::MessageMap* CPageFlash::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CPageFlash, &CPageFlash::OnClearShared>(IDC_FLASH_CLEAR_SHARED),
    };
    static const ui::MessageMap map{CNumberPage::ThisMap(), kEntries};
    return &map;
}

void CPageFlash::OnClearShared()
{
    auto* view = dynamic_cast<CSK3CNTView*>(GetBrowserView());
    if (view && view->IsBrowserRunning() && view->ClearFlashSharedObjects() == 0)
        (void)SK3InfoBox(this, ids::kFlashSharedCleared);
    else
        (void)SK3WarningBox(this, ids::kFlashSharedNotCleared);
}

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
    : PropertyPage(dlg::PageTemplate(0, ids::kPageTheme, kPageWidth, kPageHeight,
                    {dlg::Label(ids::kThemeLabel, 10, 10, 140),
                     {ui::kComboBoxClass, "", IDC_THEME_LIST, {144, 10, kPageWidth - 40, 160},
                      ui::ws::VScroll | ui::ws::TabStop | ui::cbs::DropDownList},
                     dlg::Label(ids::kThemePreview, 10, 44, 140),
                     {ui::kStaticClass, "", IDC_THEME_PREVIEW, {144, 44, 144 + 132, 44 + 200},
                      ui::ss::Bitmap | ui::ss::Sunken}})),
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
    OnSelChange();
    return true;
}

const ui::MessageMap* CPageTheme::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapNotify<CPageTheme, &CPageTheme::OnSelChange>(ui::cbn::SelChange, IDC_THEME_LIST),
    };
    static const ui::MessageMap map{PropertyPage::ThisMap(), kEntries};
    return &map;
}

void CPageTheme::OnSelChange()
{
    const auto index = static_cast<int32_t>(plat::MessageSend(GetItem(IDC_THEME_LIST), ui::msg::CbGetCurSel, 0, 0));
    // The control borrows the picture: it is told of the new one before the old one goes.
    std::unique_ptr<plat::gfx::Surface> preview =
        ui::LoadBitmapResource(GetThemePreviewBitmapId(index >= 0 ? index : 0, true));
    plat::MessageSend(GetItem(IDC_THEME_PREVIEW), ui::msg::StmSetImage, 0,
                      reinterpret_cast<plat::LParam>(preview.get()));
    m_pPreview = std::move(preview);
}

bool CPageTheme::OnApply()
{
    const auto index = static_cast<int32_t>(plat::MessageSend(GetItem(IDC_THEME_LIST), ui::msg::CbGetCurSel, 0, 0));
    if (index >= 0 && index < kThemeCount && index != m_nShown)
        (void)m_settings.SetSkinID(index);
    return true;
}

}  // namespace sk3

// ---- Size page ----

namespace sk3 {

namespace {

constexpr int32_t kFontSizes[] = {16, 20, 24, 30};
constexpr uint32_t kFontNames[] = {ids::kSizeFontSmall, ids::kSizeFontMedium, ids::kSizeFontLarge,
                                   ids::kSizeFontExtraLarge};
constexpr int32_t kFieldLeft = 290;

// The sizes a display may have: characters each way, or the dots the
// browser window can be given on the command line.
bool SizeInRange(const CSK3StdDispTemplate& t)
{
    if (t.byCharacter != 0)
        return t.width >= 1 && t.width <= 99 && t.height >= 1 && t.height <= 99;
    return t.width >= 220 && t.width <= 1000 && t.height >= 240 && t.height <= 920;
}

}  // namespace

CPageSize::CPageSize(CSK3StdSettings& settings)
    : PropertyPage(dlg::PageTemplate(503, ids::kPageSize, kPageWidth, kPageHeight,
                    {dlg::Label(ids::kSizeTemplates, 10, 6, 170),
                     {ui::kListBoxClass, "", IDC_SIZE_LIST, {10, 30, 170, 250},
                      ui::ws::Border | ui::ws::VScroll | ui::lbs::Notify | ui::lbs::NoIntegralHeight | ui::ws::TabStop},
                     dlg::Label(ids::kSizeName, 180, 30, kFieldLeft - 4),
                     dlg::Edit(IDC_SIZE_NAME, kFieldLeft, 30, kPageWidth - 10),
                     dlg::Check(ids::kSizeByChar, IDC_SIZE_BY_CHAR, 180, 60, kPageWidth - 10),
                     dlg::Label(ids::kSizeWidth, 180, 88, kFieldLeft - 4),
                     dlg::Edit(IDC_SIZE_WIDTH, kFieldLeft, 88, kFieldLeft + 60),
                     dlg::Label(ids::kSizeHeight, 180, 116, kFieldLeft - 4),
                     dlg::Edit(IDC_SIZE_HEIGHT, kFieldLeft, 116, kFieldLeft + 60),
                     dlg::Label(ids::kSizeFont, 180, 144, kFieldLeft - 4),
                     {ui::kComboBoxClass, "", IDC_SIZE_FONT, {kFieldLeft, 144, kPageWidth - 10, 260},
                      ui::ws::VScroll | ui::ws::TabStop | ui::cbs::DropDownList},
                     dlg::Push(ids::kSizeAdd, IDC_SIZE_ADD, 180, 186, 240),
                     dlg::Push(ids::kSizeChange, IDC_SIZE_CHANGE, 246, 186, 306),
                     dlg::Push(ids::kSizeRemove, IDC_SIZE_REMOVE, 312, 186, kPageWidth - 10)})),
      m_settings(settings)
{
}

const ui::MessageMap* CPageSize::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapNotify<CPageSize, &CPageSize::OnSelect>(ui::lbn::SelChange, IDC_SIZE_LIST),
        ui::MapCommand<CPageSize, &CPageSize::OnAdd>(IDC_SIZE_ADD),
        ui::MapCommand<CPageSize, &CPageSize::OnChange>(IDC_SIZE_CHANGE),
        ui::MapCommand<CPageSize, &CPageSize::OnRemove>(IDC_SIZE_REMOVE),
    };
    static const ui::MessageMap map{PropertyPage::ThisMap(), kEntries};
    return &map;
}

bool CPageSize::OnInitDialog()
{
    const plat::WindowHandle fonts = GetItem(IDC_SIZE_FONT);
    for (const uint32_t name : kFontNames) {
        const std::string text = LoadResString(name);
        plat::MessageSend(fonts, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(text.c_str()));
    }
    const int32_t index = m_settings.GetSelectDispTemplateIndex();
    FillList(index >= 0 && index <= m_templates.GetTemplateCount() ? index : 0);
    // The display the browser runs with, which may differ from its template.
    CSK3StdDispTemplate current;
    current.name = m_settings.GetDispTemplateName();
    current.byCharacter = m_settings.GetDispMode();
    const CSize size = current.byCharacter ? m_settings.GetDispCharSize() : m_settings.GetDispDotSize();
    current.width = size.cx;
    current.height = size.cy;
    current.fontSize = m_settings.GetDispFontSize();
    Show(current);
    return true;
}

void CPageSize::FillList(int32_t select)
{
    const plat::WindowHandle list = GetItem(IDC_SIZE_LIST);
    plat::MessageSend(list, ui::msg::LbResetContent, 0, 0);
    const std::string def = LoadResString(ids::kSizeDefault);
    plat::MessageSend(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(def.c_str()));
    CSK3StdDispTemplate t;
    for (int32_t i = 0; m_templates.GetTemplate(i, t); ++i)
        plat::MessageSend(list, ui::msg::LbAddString, 0, reinterpret_cast<plat::LParam>(t.name.c_str()));
    plat::MessageSend(list, ui::msg::LbSetCurSel, static_cast<plat::WParam>(select), 0);
}

int32_t CPageSize::Selected() const
{
    return static_cast<int32_t>(plat::MessageSend(GetItem(IDC_SIZE_LIST), ui::msg::LbGetCurSel, 0, 0));
}

void CPageSize::Show(const CSK3StdDispTemplate& shown)
{
    SetItemText(IDC_SIZE_NAME, shown.name);
    CheckButton(IDC_SIZE_BY_CHAR, shown.byCharacter != 0);
    SetItemText(IDC_SIZE_WIDTH, std::to_string(shown.width));
    SetItemText(IDC_SIZE_HEIGHT, std::to_string(shown.height));
    int32_t font = 1;
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kFontSizes)); ++i)
        if (kFontSizes[i] == shown.fontSize)
            font = i;
    plat::MessageSend(GetItem(IDC_SIZE_FONT), ui::msg::CbSetCurSel, static_cast<plat::WParam>(font), 0);
}

void CPageSize::OnSelect()
{
    const int32_t index = Selected();
    CSK3StdDispTemplate shown;
    if (index == 0) {
        const CSize size = DefaultDisplaySize(m_settings.GetSimulationMode());
        shown.byCharacter = 0;
        shown.width = size.cx;
        shown.height = size.cy;
        shown.fontSize = kDefaultDisplayFontSize;
    } else if (!m_templates.GetTemplate(index - 1, shown)) {
        return;
    }
    Show(shown);
}

bool CPageSize::ReadFields(CSK3StdDispTemplate& out, bool withName)
{
    CSK3StdDispTemplate t;
    t.name = GetItemText(IDC_SIZE_NAME);
    if (withName && t.name.empty()) {
        (void)SK3WarningBox(this, ids::kSizeNoName);
        return false;
    }
    // The template file and the menu keep names of at most this many bytes.
    if (withName && t.name.size() > kMaxNameBytes) {
        (void)SK3WarningBox(this, ids::kTemplateNameTooLong);
        return false;
    }
    t.byCharacter = IsButtonChecked(IDC_SIZE_BY_CHAR) ? 1 : 0;
    const auto font = plat::MessageSend(GetItem(IDC_SIZE_FONT), ui::msg::CbGetCurSel, 0, 0);
    t.fontSize = font >= 0 && static_cast<size_t>(font) < std::size(kFontSizes) ? kFontSizes[font] : kDefaultDisplayFontSize;
    if (!dlg::ParseNumber(GetItemText(IDC_SIZE_WIDTH), 1, 9999, t.width) ||
        !dlg::ParseNumber(GetItemText(IDC_SIZE_HEIGHT), 1, 9999, t.height) || !SizeInRange(t)) {
        (void)SK3WarningBox(this, ids::kSizeBad);
        return false;
    }
    out = t;
    return true;
}

void CPageSize::OnAdd()
{
    CSK3StdDispTemplate t;
    if (!ReadFields(t, true) || !m_templates.AddTemplate(t))
        return;
    m_bTemplatesChanged = true;
    FillList(m_templates.FindTemplate(t.name) + 1);
}

void CPageSize::OnChange()
{
    const int32_t index = Selected();
    CSK3StdDispTemplate t;
    if (index < 1 || !ReadFields(t, true) || !m_templates.SetTemplate(index - 1, t))
        return;
    m_bTemplatesChanged = true;
    FillList(index);
}

void CPageSize::OnRemove()
{
    const int32_t index = Selected();
    if (index < 1)
        return;
    m_templates.RemoveTemplate(index - 1);
    m_bTemplatesChanged = true;
    FillList(0);
    OnSelect();
}

bool CPageSize::OnKillActive()
{
    CSK3StdDispTemplate t;
    return ReadFields(t, false);
}

bool CPageSize::OnApply()
{
    CSK3StdDispTemplate t;
    if (!ReadFields(t, false))
        return false;
    const int32_t index = std::max(Selected(), 0);
    bool changed = false;
    const auto store = [&changed](auto kept, auto value, auto set) {
        if (kept != value) {
            (void)set(value);
            changed = true;
        }
    };
    store(m_settings.GetSelectDispTemplateIndex(), index,
          [this](int32_t v) { return m_settings.SetSelectDispTemplateIndex(v); });
    store(m_settings.GetDispMode(), t.byCharacter, [this](int32_t v) { return m_settings.SetDispMode(v); });
    const CSize size{t.width, t.height};
    if (t.byCharacter)
        store(m_settings.GetDispCharSize(), size, [this](CSize v) { return m_settings.SetDispCharSize(v); });
    else
        store(m_settings.GetDispDotSize(), size, [this](CSize v) { return m_settings.SetDispDotSize(v); });
    store(m_settings.GetDispFontSize(), t.fontSize, [this](int32_t v) { return m_settings.SetDispFontSize(v); });
    store(m_settings.GetDispTemplateName(), t.name,
          [this](const std::string& v) { return m_settings.SetDispTemplateName(v); });
    if (m_bTemplatesChanged) {
        m_templates.WriteTemplateFile();
        m_bTemplatesChanged = false;
    }
    if (changed)
        m_settings.restartRequest = 1;
    return true;
}

}  // namespace sk3
