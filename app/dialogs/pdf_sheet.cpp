// The PDF property sheet over the control's document calls.
#include "app/dialogs/pdf_sheet.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/message_boxes.h"
#include "app/shell/strings.h"
#include "app/views/control_wrapper.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

constexpr int32_t kPageWidth = 380;
constexpr int32_t kPageHeight = 170;
constexpr int32_t kScaleLow = 10;
constexpr int32_t kScaleHigh = 999;

using Getter = long (*)(CSK3ATXCtrl_NXHTML&, plat::Variant*);

// A number the control hands out; nothing when its call fails.
std::optional<int32_t> Number(CSK3ATXCtrl_NXHTML& control, Getter get)
{
    plat::Variant value;
    const long result = get(control, &value);
    const std::optional<int32_t> number =
        result == 0 && value.vt == plat::VT_I4 ? std::optional<int32_t>(value.lVal) : std::nullopt;
    plat::VariantClear(value);
    return number;
}

std::string Text(CSK3ATXCtrl_NXHTML& control, Getter get, bool& ok)
{
    plat::Variant value;
    ok = get(control, &value) == 0 && ok;
    return TakeText(value);
}

ui::DialogControl State(int32_t top)
{
    return {ui::kStaticClass, "", IDC_PDF_STATE, {10, top, kPageWidth - 10, top + 36}, ui::ss::NoPrefix};
}

}  // namespace

// ---- Properties ----

CMyPropertyPDFPage1::CMyPropertyPDFPage1(CSK3ATXCtrl_NXHTML& control)
    : PropertyPage(dlg::PageTemplate(302, ids::kPDFPageProperties, kPageWidth, kPageHeight,
                    {dlg::Label(ids::kPDFFile, 10, 10, 126),
                     dlg::Edit(IDC_PDF_FILE, 130, 10, kPageWidth - 10, ui::es::ReadOnly),
                     dlg::Label(ids::kPDFTitle, 10, 40, 126),
                     dlg::Edit(IDC_PDF_TITLE, 130, 40, kPageWidth - 10, ui::es::ReadOnly),
                     dlg::Label(ids::kPDFType, 10, 70, 126),
                     dlg::Edit(IDC_PDF_TYPE, 130, 70, kPageWidth - 10, ui::es::ReadOnly), State(106)})),
      m_control(control)
{
}

bool CMyPropertyPDFPage1::OnInitDialog()
{
    Refresh();
    return true;
}

void CMyPropertyPDFPage1::Refresh()
{
    // A document from a server has no file: its field stays empty, and the
    // title and type alone tell whether a document is shown.
    bool local = true;
    SetItemText(IDC_PDF_FILE,
                Text(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetDocumentFilePath(v); },
                     local));
    bool ok = true;
    SetItemText(IDC_PDF_TITLE,
                Text(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetMediaTitle(v); }, ok));
    SetItemText(IDC_PDF_TYPE,
                Text(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetContentType(v); }, ok));
    SetItemText(IDC_PDF_STATE, ok ? std::string() : LoadResString(ids::kPDFNoDocument));
}

// ---- PDF Tasks ----

CMyPropertyPDFPage2::CMyPropertyPDFPage2(CSK3ATXCtrl_NXHTML& control)
    : PropertyPage(dlg::PageTemplate(107, ids::kPDFPageTasks, kPageWidth, kPageHeight,
                    {dlg::Label(ids::kPDFPage, 10, 10, 90),
                     dlg::Edit(IDC_PDF_CURRENT, 94, 10, 154, ui::es::ReadOnly),
                     dlg::Label(ids::kPDFOf, 160, 10, 190),
                     dlg::Edit(IDC_PDF_COUNT, 194, 10, 254, ui::es::ReadOnly),
                     dlg::Push(ids::kPDFFirst, IDC_PDF_FIRST, 10, 42, 92),
                     dlg::Push(ids::kPDFPrev, IDC_PDF_PREV, 100, 42, 182),
                     dlg::Push(ids::kPDFNext, IDC_PDF_NEXT, 190, 42, 272),
                     dlg::Push(ids::kPDFLast, IDC_PDF_LAST, 280, 42, 362),
                     dlg::Label(ids::kPDFZoom, 10, 80, 200),
                     dlg::Edit(IDC_PDF_SCALE, 204, 80, 264),
                     dlg::Push(ids::kPDFZoomSet, IDC_PDF_SCALE_SET, 272, 79, 362), State(116)})),
      m_control(control)
{
}

const ui::MessageMap* CMyPropertyPDFPage2::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CMyPropertyPDFPage2, &CMyPropertyPDFPage2::OnFirst>(IDC_PDF_FIRST),
        ui::MapCommand<CMyPropertyPDFPage2, &CMyPropertyPDFPage2::OnPrev>(IDC_PDF_PREV),
        ui::MapCommand<CMyPropertyPDFPage2, &CMyPropertyPDFPage2::OnNext>(IDC_PDF_NEXT),
        ui::MapCommand<CMyPropertyPDFPage2, &CMyPropertyPDFPage2::OnLast>(IDC_PDF_LAST),
        ui::MapCommand<CMyPropertyPDFPage2, &CMyPropertyPDFPage2::OnScaleSet>(IDC_PDF_SCALE_SET),
    };
    static const ui::MessageMap map{PropertyPage::ThisMap(), kEntries};
    return &map;
}

bool CMyPropertyPDFPage2::OnInitDialog()
{
    Refresh();
    return true;
}

void CMyPropertyPDFPage2::Refresh()
{
    const std::optional<int32_t> count =
        Number(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetPagesNum(v); });
    const std::optional<int32_t> current =
        Number(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetCurrentPage(v); });
    const std::optional<int32_t> scale =
        Number(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetScale(v); });
    m_bDocument = count && current && scale;
    SetItemText(IDC_PDF_COUNT, count ? std::to_string(*count) : std::string());
    SetItemText(IDC_PDF_CURRENT, current ? std::to_string(*current) : std::string());
    SetItemText(IDC_PDF_SCALE, scale ? std::to_string(*scale) : std::string());
    SetItemText(IDC_PDF_STATE, m_bDocument ? std::string() : LoadResString(ids::kPDFNoDocument));
    const bool back = m_bDocument && *current > 1;
    const bool forward = m_bDocument && *current < *count;
    ui::WindowEnable(GetItem(IDC_PDF_FIRST), back);
    ui::WindowEnable(GetItem(IDC_PDF_PREV), back);
    ui::WindowEnable(GetItem(IDC_PDF_NEXT), forward);
    ui::WindowEnable(GetItem(IDC_PDF_LAST), forward);
    ui::WindowEnable(GetItem(IDC_PDF_SCALE), m_bDocument);
    ui::WindowEnable(GetItem(IDC_PDF_SCALE_SET), m_bDocument);
}

void CMyPropertyPDFPage2::OnFirst()
{
    (void)m_control.PDF_SetCurrentPage(1);
    Refresh();
}

void CMyPropertyPDFPage2::OnPrev()
{
    (void)m_control.PDF_GoPrevPage();
    Refresh();
}

void CMyPropertyPDFPage2::OnNext()
{
    (void)m_control.PDF_GoNextPage();
    Refresh();
}

void CMyPropertyPDFPage2::OnLast()
{
    if (const std::optional<int32_t> count =
            Number(m_control, [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.PDF_GetPagesNum(v); }))
        (void)m_control.PDF_SetCurrentPage(*count);
    Refresh();
}

void CMyPropertyPDFPage2::OnScaleSet()
{
    int32_t scale = 0;
    if (!dlg::ParseNumber(GetItemText(IDC_PDF_SCALE), kScaleLow, kScaleHigh, scale)) {
        (void)SK3WarningBox(this, ids::kBadNumber);
        ui::FocusSet(GetItem(IDC_PDF_SCALE));
        return;
    }
    (void)m_control.PDF_SetScale(scale);
    Refresh();
}

// ---- The sheet ----

CMyPropertyPDFSheet::CMyPropertyPDFSheet(CSK3ATXCtrl_NXHTML& control)
    : PropertySheet(LoadResString(ids::kPDFSheetCaption)), m_properties(control), m_tasks(control)
{
    AddPage(&m_properties);
    AddPage(&m_tasks);
    dlg::SheetButtonTexts(*this);
}

bool CMyPropertyPDFSheet::OnInitDialog()
{
    (void)PropertySheet::OnInitDialog();
    (void)SetActivePage(m_nStartPage);
    return true;
}

}  // namespace sk3
