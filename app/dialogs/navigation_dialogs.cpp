// The dialogs of the view's navigation commands.
#include "app/dialogs/navigation_dialogs.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/bookmarks.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

ui::DialogControl List()
{
    return {ui::kListBoxClass, "", IDC_NAVIGATION_LIST, {10, 10, 290, 200},
            ui::ws::Border | ui::ws::VScroll | ui::lbs::Notify | ui::lbs::NoIntegralHeight | ui::ws::TabStop};
}
ui::DialogControl Button(uint32_t id, int32_t left, int32_t top)
{
    return {ui::kButtonClass, LoadResString(id == ui::IDOK ? ids::kDialogOK : ids::kDialogCancel), id,
            {left, top, left + 80, top + 24},
            ui::ws::TabStop | (id == ui::IDOK ? ui::bs::DefPushButton : ui::bs::PushButton)};
}

}  // namespace

CDlgInputURL::CDlgInputURL(CSK3StdView* view)
    : Dialog({130,
              LoadResString(ids::kInputURLCaption),
              300,
              90,
              {{ui::kEditClass, "", IDC_INPUT_URL, {10, 14, 290, 36}, ui::ws::Border | ui::ws::TabStop | ui::es::AutoHScroll},
               Button(ui::IDOK, 60, 52), Button(ui::IDCANCEL, 160, 52)}},
             view),
      m_pView(view)
{
}

bool CDlgInputURL::OnInitDialog()
{
    dlg::FocusWholeText(*this, IDC_INPUT_URL, m_pView ? m_pView->GetTypedURL(0) : std::string());
    return false;
}

void CDlgInputURL::OnOK()
{
    m_strURL = GetItemText(IDC_INPUT_URL);
    Dialog::OnOK();
}

CDlgBookmarks::CDlgBookmarks(CSK3StdBookmarkList& list, CSK3StdView* view)
    : Dialog({203, LoadResString(ids::kBookmarksCaption), 300, 250,
              {List(), Button(ui::IDOK, 60, 214), Button(ui::IDCANCEL, 160, 214)}},
             view),
      m_List(list)
{
}

bool CDlgBookmarks::OnInitDialog()
{
    std::vector<std::string> rows;
    for (int32_t i = 0; i < m_List.GetCount(); ++i) {
        std::string title, url;
        m_List.GetBookmark(i, title, url);
        rows.push_back(title.empty() ? url : title);
    }
    dlg::ShowRows(*this, IDC_NAVIGATION_LIST, rows);
    return true;
}

void CDlgBookmarks::OnOK()
{
    const auto index = plat::MessageSend(GetItem(IDC_NAVIGATION_LIST), ui::msg::LbGetCurSel, 0, 0);
    std::string title;
    if (index < 0 || !m_List.GetBookmark(static_cast<int32_t>(index), title, m_strURL)) {
        Dialog::OnCancel();
        return;
    }
    Dialog::OnOK();
}

CDlgHistory::CDlgHistory(CSK3StdBookmarkList&, CSK3StdView* view)
    : Dialog({208, LoadResString(ids::kHistoryCaption), 300, 250,
              {List(), Button(ui::IDOK, 60, 214), Button(ui::IDCANCEL, 160, 214)}},
             view),
      m_pView(view)
{
}

bool CDlgHistory::OnInitDialog()
{
    int back = 0, forward = 0;
    if (!m_pView || !m_pView->GetHistoryCounts(back, forward))
        return true;
    // The newest first: the pages forward, the current one, then the pages back.
    std::vector<std::string> rows;
    for (int offset = forward; offset >= -back; --offset) {
        std::string url, title;
        if (!m_pView->GetHistoryEntry(offset, url, title))
            continue;
        rows.push_back((offset == 0 ? "* " : "  ") + (title.empty() ? url : title));
        m_Offsets.push_back(offset);
    }
    dlg::ShowRows(*this, IDC_NAVIGATION_LIST, rows);
    return true;
}

void CDlgHistory::OnOK()
{
    const int row = dlg::ChosenRow(*this, IDC_NAVIGATION_LIST, m_Offsets.size());
    if (row < 0) {
        Dialog::OnCancel();
        return;
    }
    m_nOffset = m_Offsets[static_cast<size_t>(row)];
    Dialog::OnOK();
}

}  // namespace sk3
