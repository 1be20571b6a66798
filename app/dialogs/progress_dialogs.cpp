// The view's download box and version dialog.
#include "app/dialogs/progress_dialogs.h"

#include <cstdint>
#include <cstdlib>

#include "app/dialogs/dialog_controls.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// The kernel waits each simulated read's time on the program's own thread,
// up to 10,240 bytes at once, and the program answers nothing meanwhile. At
// 9600 bit/s that is under nine seconds; at 1 bit/s it would be a day.
constexpr int32_t kSlowestBitRate = 9600;

}  // namespace

CDlgDownload::CDlgDownload(CSK3StdView* view)
    : Dialog({284,
              LoadResString(ids::kDownloadCaption),
              300,
              100,
              {{ui::kStaticClass, "", IDC_DOWNLOAD_NAME, {10, 10, 290, 28}, ui::ss::NoPrefix},
               {ui::kStaticClass, "", IDC_DOWNLOAD_BYTES, {10, 32, 290, 50}, 0},
               dlg::Push(ids::kDialogCancel, ui::IDCANCEL, 110, 64, 190)}},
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
              LoadResString(ids::kVersionCaption),
              360,
              160,
              {{ui::kStaticClass, "", IDC_VERSION_TEXT, {10, 10, 350, 110}, ui::ss::NoPrefix},
               dlg::Push(ids::kDialogOK, ui::IDOK, 140, 124, 220)}},
             parent),
      m_pView(view)
{
}

bool CDlgVersionInfo::OnInitDialog()
{
    std::string control, product, version, kernel, kernelVersion;
    if (m_pView)
        m_pView->GetVersionTexts(control, product, version, kernel, kernelVersion);
    const std::string versionWord = LoadResString(ids::kVersionLine);
    SetItemText(IDC_VERSION_TEXT, product + "\n" + control + "\n" + versionWord + version + "\n\n" + kernel +
                                      (kernelVersion.empty() ? std::string() : "\n" + versionWord + kernelVersion));
    return true;
}

CDlgAbout::CDlgAbout()
    : Dialog({282,
              LoadResString(ids::kAboutCaption),
              300,
              110,
              {{ui::kStaticClass, "", IDC_ABOUT_TEXT, {10, 10, 290, 60}, ui::ss::NoPrefix},
               dlg::Push(ids::kDialogOK, ui::IDOK, 110, 74, 190)}},
             nullptr)
{
}

bool CDlgAbout::OnInitDialog()
{
    if (CSK3CNTSettings* settings = GetSettings())
        SetItemText(IDC_ABOUT_TEXT, settings->GetApplicationTitle() + "\n" + settings->ExpandText("Version &ver2&"));
    return true;
}

CDlgProgress::CDlgProgress(ui::Window* browserWindow)
    : Dialog({277,
              "",
              240,
              40,
              {{ui::kStaticClass, LoadResString(ids::kCaptureProgress), IDC_PROGRESS_TEXT, {10, 10, 230, 30},
                ui::ss::Center | ui::ss::NoPrefix}}},
             browserWindow)
{
}

CDlgCommSpeed::CDlgCommSpeed(CSK3StdView* view)
    : Dialog({192,
              LoadResString(ids::kSpeedCaption),
              400,
              170,
              {dlg::Label(ids::kSpeedAddress, 10, 9, 136),
               dlg::Edit(IDC_SPEED_URL, 140, 10, 390),
               dlg::Label(ids::kSpeedBitRate, 10, 39, 136),
               dlg::Edit(IDC_SPEED_BITRATE, 140, 40, 250),
               dlg::Push(ids::kSpeedMeasure, IDC_SPEED_START, 260, 39, 390),
               {ui::kStaticClass, "", IDC_SPEED_STATE, {10, 74, 390, 92}, ui::ss::NoPrefix},
               dlg::Check(ids::kSpeedSimulate, IDC_SPEED_OVERLOAD, 10, 100, 390),
               dlg::Push(ids::kSpeedAbort, IDC_SPEED_ABORT, 210, 134, 296),
               dlg::Push(ids::kSpeedClose, ui::IDCANCEL, 304, 134, 390)}},
             view),
      m_pView(view)
{
}

const ui::MessageMap* CDlgCommSpeed::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CDlgCommSpeed, &CDlgCommSpeed::OnStart>(IDC_SPEED_START),
        ui::MapCommand<CDlgCommSpeed, &CDlgCommSpeed::OnAbort>(IDC_SPEED_ABORT),
        ui::MapCommand<CDlgCommSpeed, &CDlgCommSpeed::OnOverload>(IDC_SPEED_OVERLOAD),
    };
    static const ui::MessageMap map{Dialog::ThisMap(), kEntries};
    return &map;
}

bool CDlgCommSpeed::OnInitDialog()
{
    if (CSK3CNTSettings* settings = GetSettings()) {
        SetItemText(IDC_SPEED_URL, settings->GetOverloadAddress());
        SetItemText(IDC_SPEED_BITRATE, std::to_string(settings->GetBitRate()));
    }
    CheckButton(IDC_SPEED_OVERLOAD, m_pView && m_pView->GetOverloadMode() != 0);
    UpdateButtons();
    return true;
}

void CDlgCommSpeed::UpdateButtons()
{
    ui::WindowEnable(GetItem(IDC_SPEED_START), !m_bAdjusting);
    ui::WindowEnable(GetItem(IDC_SPEED_ABORT), m_bAdjusting);
    ui::WindowEnable(GetItem(IDC_SPEED_OVERLOAD), !m_bAdjusting && m_pView && m_pView->IsOverloadAdjustable());
}

void CDlgCommSpeed::OnStart()
{
    const std::string url = GetItemText(IDC_SPEED_URL);
    const std::string rateText = GetItemText(IDC_SPEED_BITRATE);
    // The kernel takes a 32-bit rate: a larger one typed would arrive cut to another number.
    int32_t rate = 0;
    if (url.empty() || !dlg::ParseNumber(rateText, 1, INT32_MAX, rate)) {
        SetItemText(IDC_SPEED_STATE, LoadResString(ids::kSpeedGiveValues));
        return;
    }
    if (rate < kSlowestBitRate) {
        SetItemText(IDC_SPEED_STATE, LoadResString(ids::kSpeedTooSlow));
        return;
    }
    if (CSK3CNTSettings* settings = GetSettings()) {
        settings->SetOverloadAddress(url);
        settings->SetBitRate(rate);
    }
    // The end may be told before the start returns (OnAdjustEnd): the
    // dialog measures from before it asks.
    m_bAdjusting = true;
    SetItemText(IDC_SPEED_STATE, LoadResString(ids::kSpeedMeasuring));
    UpdateButtons();
    if (!m_pView || !m_pView->StartCommOverloadAdjust(url, rate)) {
        m_bAdjusting = false;
        SetItemText(IDC_SPEED_STATE, LoadResString(ids::kSpeedNotStarted));
        UpdateButtons();
    }
}

void CDlgCommSpeed::OnAbort()
{
    if (m_pView && m_bAdjusting)
        m_pView->AbortCommOverloadAdjust();
}

void CDlgCommSpeed::OnOverload()
{
    if (m_pView)
        m_pView->SetCommOverload(IsButtonChecked(IDC_SPEED_OVERLOAD) ? 1 : 0);
    CheckButton(IDC_SPEED_OVERLOAD, m_pView && m_pView->GetOverloadMode() != 0);
}

void CDlgCommSpeed::OnAdjustEnd(long status)
{
    m_bAdjusting = false;
    SetItemText(IDC_SPEED_STATE, LoadResString(status == 0 ? ids::kSpeedMeasured : ids::kSpeedNoResult));
    UpdateButtons();
}

void CDlgCommSpeed::OnCancel()
{
    // A measurement does not outlive its dialog.
    OnAbort();
    Dialog::OnCancel();
}

}  // namespace sk3
