// The mail information box, the location and profile texts and the terminal information settings.
#include "app/dialogs/info_dialogs.h"

#include "app/dialogs/dialog_controls.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/control_wrapper.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Lets the dialogs hold a reference: a null argument selects the program-wide settings, and any
// other settings object passed in must outlive the dialog.
CSK3StdSettings& SettingsOr(CSK3StdSettings* settings) { return settings ? *settings : *GetSettings(); }

// The handset keeps at most this many steps of a level.
constexpr int32_t kMaxSteps = 99;

using IntGetter = int32_t (*)(CSK3StdSettings&);
using IntSetter = bool (*)(CSK3StdSettings&, int32_t);

// Ties the two edit boxes of a level to the settings keys behind them. TerminalControls, Reload
// and OnOK all walk the same table, so layout, loading and storing cannot disagree about which box
// belongs to which key.
struct LevelRow {
    uint32_t label;
    uint32_t level;
    uint32_t maximum;
    IntGetter getLevel;
    IntSetter setLevel;
    IntGetter getMaximum;
    IntSetter setMaximum;
};

// The order here is the order on screen from top to bottom. A row added here also needs the row
// count in kFlagTop raised, or the check boxes would overlap the last level.
constexpr LevelRow kLevels[] = {
    {ids::kTerminalBattery, IDC_TERM_BATTERY, IDC_TERM_BATTERY_MAX, SK3_DLG_KEY_ACCESS(TermBatteryValue),
     SK3_DLG_KEY_ACCESS(TermBatteryMax)},
    {ids::kTerminalSignal, IDC_TERM_SIGNAL, IDC_TERM_SIGNAL_MAX, SK3_DLG_KEY_ACCESS(TermElectricWaveValue),
     SK3_DLG_KEY_ACCESS(TermElectricWaveMax)},
    {ids::kTerminalVolume, IDC_TERM_VOLUME, IDC_TERM_VOLUME_MAX, SK3_DLG_KEY_ACCESS(TermVolumeValue),
     SK3_DLG_KEY_ACCESS(TermVolumeMax)},
};

// A check box and its integer key, where zero is unchecked and anything else is checked.
struct FlagRow {
    uint32_t text;
    uint32_t id;
    IntGetter get;
    IntSetter set;
};
// The first entry stands alone above the levels and the others go below them, so moving another
// flag to the front changes the layout.
constexpr FlagRow kFlags[] = {
    {ids::kTerminalUse, IDC_TERM_USE, SK3_DLG_KEY_ACCESS(TermUseRegist)},
    {ids::kTerminalPowerBattery, IDC_TERM_POWER_BATTERY, SK3_DLG_KEY_ACCESS(PowerBattery)},
    {ids::kTerminalJapanese, IDC_TERM_JAPANESE, SK3_DLG_KEY_ACCESS(LanguageJapan)},
    {ids::kTerminalClockOwn, IDC_TERM_CLOCK_OWN, SK3_DLG_KEY_ACCESS(TimeSetup)},
};

constexpr int32_t kTermWidth = 400;
constexpr int32_t kRowTop = 40;
constexpr int32_t kRowStep = 30;
// The 3 is the number of rows in kLevels: 40 + 3 * 30 + 6 puts the first lower check box at 136.
constexpr int32_t kFlagTop = kRowTop + 3 * kRowStep + 6;
// The 3 is the number of flags after the first: 136 + 3 * 26 + 12 puts the buttons at 226, and the
// dialog adds 36 below that for a height of 262.
constexpr int32_t kButtonTop = kFlagTop + 3 * 26 + 12;

std::vector<ui::DialogControl> TerminalControls()
{
    std::vector<ui::DialogControl> controls;
    controls.push_back(dlg::Check(kFlags[0].text, kFlags[0].id, 10, 10, kTermWidth - 10));
    int32_t top = kRowTop;
    for (const LevelRow& row : kLevels) {
        controls.push_back(dlg::Label(row.label, 10, top, 110));
        controls.push_back(dlg::Label(ids::kTerminalLevel, 114, top, 184));
        controls.push_back(dlg::Edit(row.level, 188, top, 238));
        controls.push_back(dlg::Label(ids::kTerminalOf, 250, top, 320));
        controls.push_back(dlg::Edit(row.maximum, 324, top, 374));
        top += kRowStep;
    }
    top = kFlagTop;
    // Starts at 1 because flag 0 was already placed at the top of the dialog.
    for (size_t i = 1; i < std::size(kFlags); ++i, top += 26)
        controls.push_back(dlg::Check(kFlags[i].text, kFlags[i].id, 10, top, kTermWidth - 10));
    controls.push_back(dlg::OkButton(kTermWidth / 2, kButtonTop));
    controls.push_back(dlg::CancelButton(kTermWidth / 2, kButtonTop));
    return controls;
}

}  // namespace

// ---- Mail information ----

CDlgMailInfo::CDlgMailInfo(const std::string& title, const std::string& text, ui::Window* parent)
    : Dialog({283,
              LoadResString(ids::kMailInfoCaption),
              360,
              200,
              {{ui::kStaticClass, "", IDC_MAIL_TITLE, {10, 10, 350, 28}, ui::ss::NoPrefix},
               {ui::kEditClass, "", IDC_MAIL_TEXT, {10, 34, 350, 150},
                ui::ws::VScroll | ui::es::Multiline | ui::es::ReadOnly | ui::es::AutoVScroll, ui::wsex::ClientEdge},
               dlg::Push(ids::kDialogOK, ui::IDOK, 140, 162, 220)}},
             parent),
      m_strTitle(title),
      m_strText(text)
{
}

bool CDlgMailInfo::OnInitDialog()
{
    // The template creates both controls empty, so the texts kept by the constructor are filled in
    // here, once the controls exist.
    SetItemText(IDC_MAIL_TITLE, m_strTitle);
    SetItemText(IDC_MAIL_TEXT, m_strText);
    return true;
}

// ---- Snippet card ----

namespace {

// A caption and the control call that fetches the field's value into a variant.
struct ClipaField {
    uint32_t label;
    long (*get)(CSK3ATXCtrl_NXHTML&, plat::Variant*);
};
// Plain functions, as for the settings keys.
#define SK3_CLIPA_FIELD(name) [](CSK3ATXCtrl_NXHTML& c, plat::Variant* v) { return c.NXHTMLExt_GetClipaSnip##name(v); }
// A row's index is also its offset from IDC_CLIPA_FIRST, so row 0 is control 1080 and row 10 is
// control 1090. The fixed size makes an extra row a compile error, but a missing one would leave a
// null getter that OnInitDialog calls; change kClipaFieldCount together with the table.
constexpr ClipaField kClipaFields[kClipaFieldCount] = {
    {ids::kClipaURL, SK3_CLIPA_FIELD(URL)},
    {ids::kClipaVersion, SK3_CLIPA_FIELD(Ver)},
    {ids::kClipaData1, SK3_CLIPA_FIELD(Data1)},
    {ids::kClipaData2, SK3_CLIPA_FIELD(Data2)},
    {ids::kClipaData3, SK3_CLIPA_FIELD(Data3)},
    {ids::kClipaIpId, SK3_CLIPA_FIELD(IpId)},
    {ids::kClipaKanaId, SK3_CLIPA_FIELD(KanaId)},
    {ids::kClipaColorId, SK3_CLIPA_FIELD(ColorId)},
    {ids::kClipaExpiration, SK3_CLIPA_FIELD(Expiration)},
    {ids::kClipaDistinction, SK3_CLIPA_FIELD(Distinction)},
    {ids::kClipaLastModified, SK3_CLIPA_FIELD(LM)},
};
#undef SK3_CLIPA_FIELD
constexpr int32_t kClipaWidth = 420;
constexpr int32_t kClipaStep = 28;
// Follows the field count: 10 + 11 * 28 + 8 gives 326, and the dialog is 36 higher than that.
constexpr int32_t kClipaButtonTop = 10 + static_cast<int32_t>(kClipaFieldCount) * kClipaStep + 8;

std::vector<ui::DialogControl> ClipaControls()
{
    std::vector<ui::DialogControl> controls;
    int32_t top = 10;
    for (size_t i = 0; i < kClipaFieldCount; ++i, top += kClipaStep) {
        controls.push_back(dlg::Label(kClipaFields[i].label, 10, top, 126));
        controls.push_back(dlg::Edit(IDC_CLIPA_FIRST + static_cast<uint32_t>(i), 130, top, kClipaWidth - 10,
                                     ui::es::ReadOnly));
    }
    controls.push_back(dlg::Push(ids::kDialogOK, ui::IDOK, kClipaWidth / 2 - 40, kClipaButtonTop, kClipaWidth / 2 + 40));
    return controls;
}

}  // namespace

// Only a reference to the control is kept, and it is first used in OnInitDialog, so the control
// must still exist when the dialog is shown.
CDlgClipaInfo::CDlgClipaInfo(CSK3ATXCtrl_NXHTML& control, ui::Window* parent)
    : Dialog({319, LoadResString(ids::kClipaCaption), kClipaWidth, kClipaButtonTop + 36, ClipaControls()}, parent),
      m_control(control)
{
}

bool CDlgClipaInfo::OnInitDialog()
{
    for (size_t i = 0; i < kClipaFieldCount; ++i) {
        // A fresh variant for each field keeps one that the control does not supply from showing
        // the value of the field before it. The call's result is ignored for the same reason: a
        // missing field is no error and the remaining ones are still shown.
        plat::Variant value;
        (void)kClipaFields[i].get(m_control, &value);
        SetItemText(IDC_CLIPA_FIRST + static_cast<uint32_t>(i), TakeText(value));
    }
    return true;
}

// ---- Location and profile ----

CDlgHandsetText::CDlgHandsetText(uint32_t resourceId, uint32_t captionId, uint32_t promptId, Getter get, Setter set,
                                 ui::Window* parent, CSK3StdSettings* settings)
    : Dialog({resourceId,
              LoadResString(captionId),
              400,
              110,
              {dlg::Label(promptId, 10, 10, 390), dlg::Edit(IDC_HANDSET_TEXT, 10, 36, 390),
               dlg::OkButton(200, 72), dlg::CancelButton(200, 72)}},
             parent),
      m_settings(SettingsOr(settings)),
      m_get(get),
      m_set(set)
{
}

// Returns false after placing the focus in the edit box itself; the other dialogs here leave the
// focus alone and return true.
bool CDlgHandsetText::OnInitDialog()
{
    SetItemText(IDC_HANDSET_TEXT, m_get(m_settings));
    ui::FocusSet(GetItem(IDC_HANDSET_TEXT));
    return false;
}

// Works for every derived dialog, since the key being written is decided solely by the setter
// passed to the constructor. The text is read before the base class ends the dialog.
void CDlgHandsetText::OnOK()
{
    (void)m_set(m_settings, GetItemText(IDC_HANDSET_TEXT));
    Dialog::OnOK();
}

// The derived class supplies only the resource id, the texts and the key. Its lambdas must stay
// without captures, because Getter and Setter are plain function pointers.
CDlgGpsLocation::CDlgGpsLocation(ui::Window* parent, CSK3StdSettings* settings)
    : CDlgHandsetText(
          320, ids::kGpsCaption, ids::kGpsPrompt, [](CSK3StdSettings& s) { return s.GetGpsLocationData(); },
          [](CSK3StdSettings& s, std::string_view v) { return s.SetGpsLocationData(v); }, parent, settings)
{
}

CDlgMyProfile::CDlgMyProfile(ui::Window* parent, CSK3StdSettings* settings)
    : CDlgHandsetText(
          321, ids::kProfileCaption, ids::kProfilePrompt, [](CSK3StdSettings& s) { return s.GetMyProfileData(); },
          [](CSK3StdSettings& s, std::string_view v) { return s.SetMyProfileData(v); }, parent, settings)
{
}

// ---- Terminal information ----

CDlgTerminalInfo::CDlgTerminalInfo(ui::Window* parent, CSK3StdSettings* settings)
    : Dialog({278, LoadResString(ids::kTerminalCaption), kTermWidth, kButtonTop + 36, TerminalControls()}, parent),
      m_settings(SettingsOr(settings))
{
}

bool CDlgTerminalInfo::OnInitDialog()
{
    Reload();
    return true;
}

// Kept apart from OnInitDialog because this dialog is hidden and shown again: after Cancel the
// controls still hold the abandoned edits, and calling this puts the stored values back over them.
void CDlgTerminalInfo::Reload()
{
    // Any non-zero value shows as checked, while OnOK writes back only 0 or 1, so a stored 2
    // becomes 1 after OK.
    for (const FlagRow& row : kFlags)
        CheckButton(row.id, row.get(m_settings) != 0);
    for (const LevelRow& row : kLevels) {
        SetItemText(row.level, std::to_string(row.getLevel(m_settings)));
        SetItemText(row.maximum, std::to_string(row.getMaximum(m_settings)));
    }
}

// Nothing is stored unless every level fits its maximum: a half-stored set
// would hand the kernel a level above its scale.
void CDlgTerminalInfo::OnOK()
{
    // The numbers are collected here first, and the settings are touched only once all rows have
    // passed.
    int32_t levels[std::size(kLevels)] = {};
    int32_t maxima[std::size(kLevels)] = {};
    for (size_t i = 0; i < std::size(kLevels); ++i) {
        // The maximum is parsed first because it is the upper bound for its level. With a maximum
        // of "5" the levels 0 to 5 pass and "6" is refused; a maximum of "0" or "100" is refused
        // before the level is looked at. An empty box or trailing characters fail as well, since
        // ParseNumber wants the whole text to be a number.
        if (!dlg::ParseNumber(GetItemText(kLevels[i].maximum), 1, kMaxSteps, maxima[i]) ||
            !dlg::ParseNumber(GetItemText(kLevels[i].level), 0, maxima[i], levels[i])) {
            (void)SK3WarningBox(this, ids::kTerminalBadLevel);
            ui::FocusSet(GetItem(kLevels[i].level));
            return;
        }
    }
    // Reached only when every row was valid, so the return above leaves both the levels and the
    // flags as they were stored.
    for (size_t i = 0; i < std::size(kLevels); ++i) {
        (void)kLevels[i].setMaximum(m_settings, maxima[i]);
        (void)kLevels[i].setLevel(m_settings, levels[i]);
    }
    // A check box has no invalid state, so the flags need no checking pass of their own.
    for (const FlagRow& row : kFlags)
        (void)row.set(m_settings, IsButtonChecked(row.id) ? 1 : 0);
    Dialog::OnOK();
}

// ---- Screen capture ----

CDlgCapture::CDlgCapture(ui::Window* browserWindow, Request request)
    : Dialog({326,
              LoadResString(ids::kCaptureCaption),
              260,
              190,
              {dlg::Push(ids::kCaptureSettings, IDC_CAPTURE_SETTINGS, 10, 10, 250),
               dlg::Push(ids::kCapturePrint, IDC_CAPTURE_PRINT, 10, 44, 250),
               dlg::Push(ids::kCaptureCopyWhole, IDC_CAPTURE_COPY_WHOLE, 10, 78, 250),
               dlg::Push(ids::kCaptureCopyScreen, IDC_CAPTURE_COPY_SCREEN, 10, 112, 250),
               dlg::Push(ids::kCaptureClose, ui::IDCANCEL, 90, 154, 170)}},
             browserWindow),
      m_pBrowserWindow(browserWindow),
      m_request(std::move(request))
{
}

// Maps the four action buttons and chains to the base map, which is where the Close button goes,
// as it carries IDCANCEL and has no entry here. The map is static because callers receive a
// pointer to it.
const ui::MessageMap* CDlgCapture::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapCommand<CDlgCapture, &CDlgCapture::OnSettings>(IDC_CAPTURE_SETTINGS),
        ui::MapCommand<CDlgCapture, &CDlgCapture::OnPrint>(IDC_CAPTURE_PRINT),
        ui::MapCommand<CDlgCapture, &CDlgCapture::OnCopyWhole>(IDC_CAPTURE_COPY_WHOLE),
        ui::MapCommand<CDlgCapture, &CDlgCapture::OnCopyScreen>(IDC_CAPTURE_COPY_SCREEN),
    };
    static const ui::MessageMap map{Dialog::ThisMap(), kEntries};
    return &map;
}

// Copies a window's pixels into a new 32-bit surface owned by the caller. The result is null for
// no window, for a window without a surface, and when the new surface cannot be created; Hand
// turns all three into the same warning.
CDlgCapture::Picture CDlgCapture::Grab(plat::WindowHandle window)
{
    plat::gfx::Surface* surface = window != plat::kNoWindow ? plat::gfx::WindowSurface(window) : nullptr;
    if (!surface)
        return nullptr;
    // The rectangle tells where the window lies within its surface, so it gives both the picture's
    // size and the source origin. A rectangle from (100, 50) to (740, 530) makes a 640 by 480
    // picture whose pixel (0, 0) comes from (100, 50).
    const plat::Rect r = plat::gfx::WindowSurfaceRect(window);
    Picture picture = plat::gfx::Surface::Create(r.width(), r.height(), 32);
    if (!picture)
        return nullptr;
    plat::gfx::DrawContext to(picture.get(), {}, picture->bounds());
    const plat::gfx::DrawContext from(surface, {}, surface->bounds());
    plat::gfx::BitBlt(to, 0, 0, r.width(), r.height(), from, r.left, r.top);
    return picture;
}

// Runs one capture from start to finish: grab the pixels, offer them with kRequestBegin, then send
// kRequestProcess. The order matters, because the second request carries no picture and works on
// what the view took during the first.
void CDlgCapture::Hand(int mode, plat::WindowHandle window)
{
    Picture picture = Grab(window);
    if (!picture) {
        (void)SK3WarningBox(m_pBrowserWindow, ids::kCaptureFailed);
        return;
    }
    // An empty callback is allowed; the picture is then simply dropped. The check comes after the
    // grab, so a failed capture is reported either way.
    if (!m_request)
        return;
    // A refused picture stays here and is dropped with `picture`.
    (void)m_request(kRequestBegin, mode, picture);
    // The callback takes its picture by non-const reference, so even a request without one needs
    // an empty variable to pass.
    Picture none;
    (void)m_request(kRequestProcess, 0, none);
}

void CDlgCapture::OnSettings()
{
    Picture none;
    if (m_request)
        (void)m_request(kRequestSettings, 0, none);
}

// Without a browser window this passes kNoWindow, which ends in the capture warning.
void CDlgCapture::OnPrint() { Hand(kModePrint, m_pBrowserWindow ? m_pBrowserWindow->GetSafeHandle() : plat::kNoWindow); }

void CDlgCapture::OnCopyWhole()
{
    Hand(kModeCopy, m_pBrowserWindow ? m_pBrowserWindow->GetSafeHandle() : plat::kNoWindow);
}

// The screen is the browser window's page pane, its first child.
void CDlgCapture::OnCopyScreen()
{
    const plat::WindowHandle browser = m_pBrowserWindow ? m_pBrowserWindow->GetSafeHandle() : plat::kNoWindow;
    // The list is empty when there is no browser window or it has no children.
    const std::vector<plat::WindowHandle> children =
        browser != plat::kNoWindow ? plat::WindowChildren(browser) : std::vector<plat::WindowHandle>{};
    // Falls back to the browser window itself when it has no child, which makes the result the
    // same as copying the whole window.
    Hand(kModeCopy, children.empty() ? browser : children.front());
}

}  // namespace sk3
