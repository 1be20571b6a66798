// The Select Window and PDF Password dialogs.
#include "app/dialogs/window_dialogs.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/message_boxes.h"
#include "app/shell/strings.h"
#include "app/views/control_wrapper.h"
#include "platform/loop/loop.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

// Runs three small modal dialogs: one picks a browser window from a list, one takes a PDF password
// and one searches a PDF. The first two copy the user's choice into members in OnOK, before the
// base class ends the dialog, and the caller reads them afterwards. The search dialog instead
// stays open on OK, passes the text to the viewer control and waits for OnPDFSearchResult, which
// may end it.
CDlgSelectWindow::CDlgSelectWindow(ui::Window* parent)
    : Dialog({339,
              LoadResString(ids::kSelectWindowCaption),
              320,
              214,
              {dlg::Label(ids::kSelectWindowPrompt, 10, 8, 310),
               {ui::kListBoxClass, "", IDC_SELECT_WINDOW_LIST, {10, 34, 310, 164},
                ui::ws::Border | ui::ws::VScroll | ui::lbs::Notify | ui::lbs::NoIntegralHeight | ui::ws::TabStop},
               dlg::OkButton(160, 178), dlg::CancelButton(160, 178)}},
             parent)
{
}

void CDlgSelectWindow::AddEntry(const std::string& text, int32_t windowId) { m_Entries.push_back({text, windowId}); }

bool CDlgSelectWindow::OnInitDialog()
{
    std::vector<std::string> rows;
    // Rows go in the order of m_Entries, because OnOK uses the chosen row as an index into that
    // vector.
    for (const Entry& e : m_Entries)
        rows.push_back(e.text);
    dlg::ShowRows(*this, IDC_SELECT_WINDOW_LIST, rows);
    return true;
}

void CDlgSelectWindow::OnOK()
{
    const int row = dlg::ChosenRow(*this, IDC_SELECT_WINDOW_LIST, m_Entries.size());
    // With no row chosen, OK counts as Cancel, and the index stays -1 and the id 0.
    if (row < 0) {
        Dialog::OnCancel();
        return;
    }
    m_nIndex = row;
    m_nWindowId = m_Entries[static_cast<size_t>(row)].id;
    Dialog::OnOK();
}

CDlgPDFPassword::CDlgPDFPassword(ui::Window* parent)
    : Dialog({306,
              LoadResString(ids::kPDFPasswordCaption),
              400,
              110,
              {dlg::Label(ids::kPDFPasswordPrompt, 10, 8, 390),
               dlg::Edit(IDC_PDF_PASSWORD, 10, 34, 390, ui::es::Password), dlg::OkButton(200, 72),
               dlg::CancelButton(200, 72)}},
             parent)
{
}

bool CDlgPDFPassword::OnInitDialog()
{
    ui::FocusSet(GetItem(IDC_PDF_PASSWORD));
    // False tells the dialog code that the focus has been set here and should not be moved to the
    // first control.
    return false;
}

void CDlgPDFPassword::OnOK()
{
    m_strPassword = GetItemText(IDC_PDF_PASSWORD);
    Dialog::OnOK();
}

namespace {

constexpr uint32_t kNothingFound = 61446;
constexpr uint32_t kEndReached = 61447;

}  // namespace

// The control is held by reference, so it must outlive the dialog.
CDlgSearchPDF::CDlgSearchPDF(CSK3ATXCtrl_NXHTML& control, ui::Window* parent)
    : Dialog({305,
              LoadResString(ids::kSearchPDFCaption),
              400,
              110,
              {dlg::Label(ids::kSearchPDFPrompt, 10, 8, 390), dlg::Edit(IDC_PDF_SEARCH_TEXT, 10, 34, 390),
               dlg::Push(ids::kSearchPDFNext, ui::IDOK, 110, 72, 190),
               dlg::Push(ids::kSearchPDFClose, ui::IDCANCEL, 210, 72, 290)}},
             parent),
      m_control(control)
{
}

bool CDlgSearchPDF::OnInitDialog()
{
    ui::FocusSet(GetItem(IDC_PDF_SEARCH_TEXT));
    return false;
}

// Dialog::OnOK is not called, since that would close the dialog after one search. Empty text is
// not sent; the focus just returns to the field.
void CDlgSearchPDF::OnOK()
{
    const std::string text = GetItemText(IDC_PDF_SEARCH_TEXT);
    if (text.empty()) {
        ui::FocusSet(GetItem(IDC_PDF_SEARCH_TEXT));
        return;
    }
    // A refused search is told by the viewer itself; only an accepted one
    // waits for an answer, which may come before the call returns.
    m_bSearching = true;
    if (m_control.PDF_Search(text.c_str(), 0) != 0)
        m_bSearching = false;
}

// The flag is cleared before a message box opens, so IsSearching is already false while the box is
// up. Results other than 1 and 2 only clear the flag and leave the dialog open for the next
// search.
void CDlgSearchPDF::OnPDFSearchResult(long result)
{
    m_bSearching = false;
    if (result == 1) {
        (void)SK3MessageBox(this, kNothingFound, ui::mb::IconInformation);
    } else if (result == 2) {
        // No is the default button, so pressing Enter again does not start over by accident.
        if (SK3MessageBox(this, kEndReached, ui::mb::YesNo | ui::mb::IconQuestion | ui::mb::DefButton2) == ui::IDYES) {
            (void)m_control.PDF_ClearSearch();
            // EndDialog is called directly because OnOK would start another search. IDOK tells the
            // caller that the user chose to go on, IDCANCEL that they did not.
            EndDialog(static_cast<int>(ui::IDOK));
        } else {
            EndDialog(static_cast<int>(ui::IDCANCEL));
        }
    }
}

}  // namespace sk3
