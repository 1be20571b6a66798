// The view's download box and version dialog.
#include "app/dialogs/progress_dialogs.h"

#include "app/views/view.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

CDlgDownload::CDlgDownload(CSK3StdView* view)
    : Dialog({284,
              "Download",
              300,
              100,
              {{ui::kStaticClass, "", IDC_DOWNLOAD_NAME, {10, 10, 290, 28}, ui::ss::NoPrefix},
               {ui::kStaticClass, "", IDC_DOWNLOAD_BYTES, {10, 32, 290, 50}, 0},
               {ui::kButtonClass, "Cancel", ui::IDCANCEL, {110, 64, 190, 88}, ui::ws::TabStop}}},
             view),
      m_pView(view)
{
}

void CDlgDownload::SetProgress(long done, long total)
{
    SetItemText(IDC_DOWNLOAD_BYTES, std::to_string(done) + " / " + std::to_string(total) + " bytes");
}

void CDlgDownload::SetFileName(const std::string& name) { SetItemText(IDC_DOWNLOAD_NAME, name); }

void CDlgDownload::OnCancel()
{
    if (m_pView)
        m_pView->AbortFileDownload();
    Dialog::OnCancel();
}

CDlgVersionInfo::CDlgVersionInfo(CSK3StdView* view, ui::Window* parent)
    : Dialog({194,
              "Version Information",
              360,
              160,
              {{ui::kStaticClass, "", IDC_VERSION_TEXT, {10, 10, 350, 110}, ui::ss::NoPrefix},
               {ui::kButtonClass, "OK", ui::IDOK, {140, 124, 220, 148}, ui::ws::TabStop | ui::bs::DefPushButton}}},
             parent),
      m_pView(view)
{
}

bool CDlgVersionInfo::OnInitDialog()
{
    std::string control, product, version, kernel, kernelVersion;
    if (m_pView)
        m_pView->GetVersionTexts(control, product, version, kernel, kernelVersion);
    SetItemText(IDC_VERSION_TEXT, product + "\n" + control + "\nVersion " + version + "\n\n" + kernel +
                                      (kernelVersion.empty() ? std::string() : "\nVersion " + kernelVersion));
    return true;
}

}  // namespace sk3
