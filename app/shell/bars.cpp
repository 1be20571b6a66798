// The main frame's tool bar and URL bar.
#include "app/shell/bars.h"

#include <algorithm>
#include <cstdint>

#include "app/dialogs/mode_bars.h"
#include "app/shell/application.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/loop/loop.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Builds and runs the bars around the browser view: a tool bar with a terminal box, a URL bar with
// an address box, a status bar with a mark pane, and a band holding three mode bars. CreateBar
// comes first for a bar: it makes the window and then what sits in it. User actions leave as
// messages or commands for the frame, the view or a mode bar's list, while list contents come from
// the view. The address box keeps its last taken text in m_strCurrent, shared by its change
// handlers. A mode bar that could not be created stays null, and the band's methods test for that.
constexpr int kBoxLeft = 4;
// Key state that ForwardMouse gives to button messages in place of the one received.
constexpr plat::WParam kLeftButtonKey = 0x0001;
constexpr int kBoxGap = 2;
constexpr int kBarLeft = 4;
// Counted in bytes, not characters; the box's own limit, FitAddress and OnEditChange share it, so
// they have to change together.
constexpr size_t kAddressLimit = 2048;
// The pictures of the bars' strips: the main tool bar's, and the URL bar's go button.
constexpr int32_t kToolImageWidth = 16, kGoImageWidth = 24, kToolImageHeight = 15;

// Null as long as no browser view exists, so callers test the result before using it.
CSK3StdView* AppView() { return GetBrowserView(); }

}  // namespace

// ---- the tool bar ----------------------------------------------------------------------------------

bool CSK3StdToolBar::CreateBar(ui::Window& parent, uint32_t resourceId)
{
    if (!Create(parent.GetSafeHandle()))
        return false;
    SetButtons({ID_HISTORY_BACK, ID_HISTORY_FORWARD, ID_STOP, ID_RELOAD, ID_HOME, 32799});
    // An installation without the pictures still has working (blank) buttons.
    if (std::unique_ptr<plat::gfx::Surface> strip = ui::LoadBitmapResource(resourceId))
        SetBitmap(std::move(strip), kToolImageWidth, kToolImageHeight);
    // Created without a visible style, which agrees with m_nBoxWidth starting at 0: the box
    // appears once SetTerminalBoxWidth gets a width above 0.
    m_hBox = ui::ControlCreate({ui::kComboBoxClass, "", ui::ws::Child | ui::ws::VScroll | ui::cbs::DropDownList,
                                0, GetSafeHandle(), {kBoxLeft, 1, 100, 200}, IDC_COMBO_TELEPHONE});
    return m_hBox != plat::kNoWindow;
}

// Shows, resizes or hides the box and moves the buttons to match. The width is really the box's
// right edge: 100 puts the box from 4 to 100 and starts the buttons at 106. A width equal to the
// stored one changes nothing.
void CSK3StdToolBar::SetTerminalBoxWidth(int width)
{
    if (width == m_nBoxWidth)
        return;
    m_nBoxWidth = width;
    if (width > 0) {
        // A key file's width may lie at the end of the number range: summed wide, it does not wrap.
        const auto edge = [width](int add) {
            return static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{width} + add));
        };
        plat::WindowSetRect(m_hBox, {kBoxLeft, 0, edge(kBoxLeft - 4), 200});
        plat::WindowShow(m_hBox, true);
        SetIndent(edge(kBoxGap + kBoxLeft));
    } else {
        // The box is hidden, not destroyed, so its entries and selection are still there when a
        // width is set again.
        plat::WindowShow(m_hBox, false);
        SetIndent(0);
    }
}

void CSK3StdToolBar::FillTerminalBox()
{
    CSK3StdView* view = AppView();
    if (!view || m_hBox == plat::kNoWindow)
        return;
    // Emptying the box first lets this run again after the terminals change without doubling the
    // entries.
    plat::MessageSend(m_hBox, ui::msg::CbResetContent, 0, 0);
    CSK3CNTTerminalList& list = view->GetTerminalList();
    const CSK3StdSkin* current = list.GetCurrentSkin();
    // Entry 0 stays selected when there is no current skin or no name matches it.
    int selected = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const std::string name = list.GetTerminal(i)->GetSkinName();
        const auto at = plat::MessageSend(m_hBox, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(name.c_str()));
        // The entry carries its index in the terminal list, set at the position the box reported,
        // so the link does not depend on the two orders being equal.
        plat::MessageSend(m_hBox, ui::msg::CbSetItemData, static_cast<plat::WParam>(at), i);
        if (current && name == current->GetSkinName() && selected == 0)
            selected = static_cast<int>(at);
    }
    plat::MessageSend(m_hBox, ui::msg::CbSetCurSel, static_cast<plat::WParam>(selected), 0);
}

// With nothing selected this answers false and leaves the name as the caller passed it.
bool CSK3StdToolBar::GetSelectedTerminal(std::string& name) const
{
    const auto index = plat::MessageSend(m_hBox, ui::msg::CbGetCurSel, 0, 0);
    if (index < 0)
        return false;
    // The text message is given a std::string to fill, not a character buffer, so no length has to
    // be asked for first.
    plat::MessageSend(m_hBox, ui::msg::CbGetLbText, static_cast<plat::WParam>(index), reinterpret_cast<plat::LParam>(&name));
    return true;
}

plat::LResult CSK3StdToolBar::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    // The low word of wParam is the control's id. The message goes on unchanged, so the frame
    // still finds the notification code and the box's handle in it; without a parent the base
    // class handles it.
    if (message == plat::msg::Command && (wParam & 0xFFFF) == IDC_COMBO_TELEPHONE)
        if (ui::Window* frame = GetParent())
            return frame->Send(message, wParam, lParam);
    return ui::ToolBar::WindowProc(message, wParam, lParam);
}

// ---- the URL bar -----------------------------------------------------------------------------------

CSK3StdURLDialog::CSK3StdURLDialog(ui::Window* parent)
    : Dialog({266,
              "",
              200,
              24,
              {{ui::kComboBoxClass, "", IDC_COMBO_URLBAR, {0, 0, 200, 200},
                ui::ws::TabStop | ui::ws::VScroll | ui::cbs::DropDown | ui::cbs::HasStrings}},
              true},
             parent)
{
}

const ui::MessageMap* CSK3StdURLDialog::ThisMap()
{
    // Both the entries and the map are static because the caller gets a pointer that must outlive
    // this call. The base dialog's map is chained in, so messages not listed here still find its
    // handlers.
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapNotify<CSK3StdURLDialog, &CSK3StdURLDialog::OnEditChange>(ui::cbn::EditChange, IDC_COMBO_URLBAR),
        ui::MapNotify<CSK3StdURLDialog, &CSK3StdURLDialog::OnSelChange>(ui::cbn::SelChange, IDC_COMBO_URLBAR),
    };
    static const ui::MessageMap map{ui::Dialog::ThisMap(), kEntries};
    return &map;
}

// Reads the box afresh, so m_strCurrent follows the box even when the address is refused. An empty
// result can mean no view, a refused address or an empty box.
std::string CSK3StdURLDialog::GetURL()
{
    m_strCurrent = GetItemText(IDC_COMBO_URLBAR);
    CSK3StdView* view = AppView();
    return view && view->GetTerminalList().IsAcceptedURL(m_strCurrent) ? m_strCurrent : std::string();
}

namespace {

// An address as the box holds it: at most its limit, and no double-byte
// character cut in two there.
std::string FitAddress(std::string_view text)
{
    std::string rest(text);
    // The cut may fall short of the limit: if byte 2048 is the first half of a double-byte
    // character, that character is left out whole.
    return mbtext::StrLeftN(rest, static_cast<ptrdiff_t>(kAddressLimit));
}

}  // namespace

bool CSK3StdURLDialog::OnInitDialog()
{
    // The box itself refuses what goes past the limit, typed or pasted.
    (void)plat::MessageSend(GetItem(IDC_COMBO_URLBAR), ui::msg::CbLimitText, kAddressLimit, 0);
    return Dialog::OnInitDialog();
}

void CSK3StdURLDialog::SetURL(std::string_view text)
{
    // The member is set before the box, so a change handler that has to restore the text finds the
    // new address and not the previous one.
    m_strCurrent = FitAddress(text);
    SetItemText(IDC_COMBO_URLBAR, m_strCurrent);
}

// Appends to what the list already holds; ClearURLList empties it first. The first empty typed URL
// marks the end, so entries must lie without gaps from index 0.
void CSK3StdURLDialog::FillURLList()
{
    CSK3StdView* view = AppView();
    if (!view)
        return;
    const plat::WindowHandle box = GetItem(IDC_COMBO_URLBAR);
    for (int i = 0;; ++i) {
        const std::string url = view->GetTypedURL(i);
        if (url.empty())
            break;
        const std::string shown = FitAddress(url);
        (void)plat::MessageSend(box, ui::msg::CbAddString, 0, reinterpret_cast<plat::LParam>(shown.c_str()));
    }
    // With no typed URLs this is an empty text, which clears the box.
    SetURL(view->GetTypedURL(0));
}

void CSK3StdURLDialog::ClearURLList()
{
    (void)plat::MessageSend(GetItem(IDC_COMBO_URLBAR), ui::msg::CbResetContent, 0, 0);
    FillURLList();
}

// Opens nothing itself: the view gets the same command id that the go button carries.
void CSK3StdURLDialog::OnOK()
{
    if (CSK3StdView* view = AppView())
        view->SendCommand(ID_URLBAR_JUMP);
}

// Replaces the base dialog's cancel, so Escape does not close the address box but hands the
// keyboard back to the browser. Without an active browser nothing happens.
void CSK3StdURLDialog::OnCancel()
{
    CSK3StdView* view = AppView();
    if (view && view->IsBrowserActive()) {
        view->GetBrowserWnd().BringToFront();
        if (view->GetControl().GetSafeHandle() != plat::kNoWindow)
            ui::FocusSet(view->GetControl().GetSafeHandle());
    }
}

namespace {

// A box of the browser window waits for its answer: the user answers it
// before typing or picking a new address.
bool ForeignDialogIsUp()
{
    // An application object of another type yields null here, which counts as no dialog being up.
    auto* app = dynamic_cast<CSK3CNTApp*>(ui::Application::Get());
    return app && app->HasForeignDialogs();
}

}  // namespace

void CSK3StdURLDialog::OnSelChange()
{
    const plat::WindowHandle box = GetItem(IDC_COMBO_URLBAR);
    if (ForeignDialogIsUp()) {
        SK3WarningBox(this, ids::kCloseBrowserDialog);
        // The box already shows the picked entry by now, so the text from before the pick is put
        // back; m_strCurrent itself has not changed yet.
        SetItemText(IDC_COMBO_URLBAR, m_strCurrent);
        return;
    }
    const auto index = plat::MessageSend(box, ui::msg::CbGetCurSel, 0, 0);
    // A negative index means nothing is selected, and the last text is kept.
    if (index >= 0)
        (void)plat::MessageSend(box, ui::msg::CbGetLbText, static_cast<plat::WParam>(index),
                                reinterpret_cast<plat::LParam>(&m_strCurrent));
}

void CSK3StdURLDialog::OnEditChange()
{
    // Tested before the new text is read: m_strCurrent still holds the text from before this edit,
    // which is what the box returns to.
    if (ForeignDialogIsUp()) {
        SK3WarningBox(this, ids::kCloseBrowserDialog);
        SetItemText(IDC_COMBO_URLBAR, m_strCurrent);
        return;
    }
    std::string text = GetItemText(IDC_COMBO_URLBAR);
    // An address longer than the box takes is cut back.
    if (text.size() > kAddressLimit) {
        text = FitAddress(text);
        SetItemText(IDC_COMBO_URLBAR, text);
    }
    // Stored after the cut, so a later restore never brings back more than the limit.
    m_strCurrent = text;
}

bool CSK3StdURLBar::CreateBar(ui::Window& parent, uint32_t resourceId)
{
    if (!Create(parent.GetSafeHandle()))
        return false;
    SetButtons({ID_URLBAR_JUMP});
    // A missing picture is no failure; the go button then has no image.
    if (std::unique_ptr<plat::gfx::Surface> go = ui::LoadBitmapResource(resourceId))
        SetBitmap(std::move(go), kGoImageWidth, kToolImageHeight);
    m_pDialog = std::make_unique<CSK3StdURLDialog>(this);
    if (!m_pDialog->Create(this, false))
        return false;
    m_pDialog->FillURLList();
    return true;
}

plat::LResult CSK3StdURLBar::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    // Keys can arrive while CreateBar is still at work, before the address dialog exists; they
    // then take the base class's path.
    if (message == plat::msg::KeyDown && m_pDialog) {
        if (wParam == ui::vk::Return) {
            m_pDialog->OnOK();
            return 0;
        }
        if (wParam == ui::vk::Escape) {
            m_pDialog->OnCancel();
            return 0;
        }
    }
    return ui::ToolBar::WindowProc(message, wParam, lParam);
}

void CSK3StdURLBar::LayoutURLBar(int frameWidth)
{
    if (!m_pDialog)
        return;
    // What is left of the frame after the margin and the go button, and at least 1 so the box
    // never gets an empty or reversed rectangle. A frame of 400 with a button of 30 gives 366: the
    // dialog spans 4 to 370 and the button fills 370 to 400.
    const int width = std::max(1, frameWidth - kBarLeft - GetItemRect(0).width());
    m_pDialog->Move({kBarLeft, 2, kBarLeft + width, 2 + 22});
    if (const plat::WindowHandle box = m_pDialog->GetItem(IDC_COMBO_URLBAR); box != plat::kNoWindow)
        plat::WindowSetRect(box, {0, 0, width, 22});
    SetIndent(width + kBarLeft);
    m_pDialog->Show(true);
    m_pDialog->Invalidate();
}

// ---- the status bar -------------------------------------------------------------------------------

namespace {

constexpr int kMarkPaneWidth = 32;
constexpr uintptr_t kMarkTimer = 1;
constexpr uint32_t kMarkPeriodMs = 200;

}  // namespace

bool CSK3StdStatusBar::CreateBar(ui::Window& frame)
{
    // Reset before the window is made, so a bar created again starts with two panes and no mark.
    m_nSecondWidth = 0;
    m_bMark = false;
    if (!Create(frame.GetSafeHandle()))
        return false;
    return SetupPanes();
}

bool CSK3StdStatusBar::SetupPanes()
{
    std::vector<ui::StatusPane> panes{{0, ui::sbps::Stretch | ui::sbps::NoBorders, 0, {}}};
    if (m_nSecondWidth > 0)
        panes.push_back({0, ui::sbps::Normal, m_nSecondWidth, {}});
    // The mark pane has to be added last: MarkPane works out its index, 1 or 2, from the same test
    // on m_nSecondWidth.
    panes.push_back({0, ui::sbps::OwnerDraw, kMarkPaneWidth, {}});
    SetPanes(std::move(panes));
    // The old place no longer holds under the new layout. Until DrawPane notes the new one, timer
    // ticks ask for no redraw.
    m_rcMark = {};
    return true;
}

void CSK3StdStatusBar::SetSecondPaneWidth(int width)
{
    if (width == m_nSecondWidth)
        return;
    m_nSecondWidth = width;
    SetupPanes();
}

void CSK3StdStatusBar::SetText(std::string_view text) { SetPaneText(0, text); }

void CSK3StdStatusBar::SetText2(std::string_view text)
{
    // Without a second pane, index 1 is the mark pane, which must not receive this text.
    if (m_nSecondWidth > 0)
        SetPaneText(1, text);
}

void CSK3StdStatusBar::SetMark(bool on)
{
    // The timer changes only when the state does, so repeated calls with the same value neither
    // restart it nor add another.
    if (on != m_bMark) {
        m_bMark = on;
        if (m_bTimer) {
            KillTimer(kMarkTimer);
            m_bTimer = false;
        }
        if (on)
            m_bTimer = SetTimer(kMarkTimer, kMarkPeriodMs);
    }
    InvalidatePane(MarkPane());
}

void CSK3StdStatusBar::DrawPane(plat::gfx::DrawContext& dc, size_t index, const plat::Rect& rect)
{
    if (index != MarkPane()) {
        ui::StatusBar::DrawPane(dc, index, rect);
        return;
    }
    // Noted even while the mark is off, so the timer handler knows the pane's place as soon as the
    // mark goes on.
    m_rcMark = rect;
    if (!m_bMark)
        return;
    // The installation's picture (the handset tool draws it); without it the pane stays blank.
    static const std::unique_ptr<plat::gfx::Surface> picture = ui::LoadBitmapResource(IDB_LOCK_MARK);
    if (!picture)
        return;
    // Centres the mark in whole pixels: in a pane 32 wide the left margin is (32 - 13) / 2 = 9.
    const int x = rect.left + (rect.width() - kLockMarkSize) / 2, y = rect.top + (rect.height() - kLockMarkSize) / 2;
    plat::gfx::DrawContext from(picture.get(), {}, picture->bounds());
    plat::gfx::BitBlt(dc, x, y, kLockMarkSize, kLockMarkSize, from, 0, 0);
}

plat::LResult CSK3StdStatusBar::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    if (message == plat::msg::Timer && wParam == kMarkTimer) {
        if (m_rcMark.width() > 0)
            InvalidatePane(MarkPane());
        return 0;
    }
    return ui::StatusBar::WindowProc(message, wParam, lParam);
}

}  // namespace sk3


namespace sk3 {

// ---- the application status bar ------------------------------------------------------------------

CIsmStatusBar::CIsmStatusBar() = default;

// The mode bars were built with this band as their parent, so they are released while its window
// still exists.
CIsmStatusBar::~CIsmStatusBar()
{
    // The bars' windows go before the band's.
    m_pSimulateMode.reset();
    m_pFlashMode.reset();
    m_pZoom.reset();
    if (GetSafeHandle() != plat::kNoWindow)
        DestroyWindow();
}

bool CIsmStatusBar::CreateBar(ui::Window& parent, uint32_t style, uint32_t id)
{
    (void)style;
    // Taken once from the parent; Layout aligns to this width, not to the band's current one.
    m_nWidth = parent.GetClientRect().width();
    if (!ui::ControlBar::CreateBar(parent.GetSafeHandle(), id, Dock::Bottom, true))
        return false;
    m_pSimulateMode = std::make_unique<CDlgSimulateModeBar>(this);
    m_pFlashMode = std::make_unique<CDlgFlashModeBar>(this);
    m_pZoom = std::make_unique<CDlgZoomBar>(this);
    // A mode bar that fails is dropped and the band goes on without it; the result is still true.
    if (!m_pSimulateMode->CreateBar())
        m_pSimulateMode.reset();
    if (!m_pFlashMode->CreateBar())
        m_pFlashMode.reset();
    if (!m_pZoom->CreateBar())
        m_pZoom.reset();
    if (m_pZoom) {
        m_pZoom->Fill(kZoomDefault);
        m_pZoom->Reset();
    }
    Layout();
    return true;
}

// Two rows of 28 pixels make up the band's height of 56: zoom at the right of the upper row, Flash
// mode at the left and simulation mode at the right of the lower. With a width of 480, a bar 200
// wide starts at 278 and ends 2 pixels short of the edge.
void CIsmStatusBar::Layout()
{
    const auto place = [](ui::Dialog* bar, int x, int y) {
        if (bar)
            bar->Move({x, y, x + bar->Template().width, y + bar->Template().height});
    };
    place(m_pFlashMode.get(), 0, 28);
    if (m_pSimulateMode)
        place(m_pSimulateMode.get(), m_nWidth - 2 - m_pSimulateMode->Template().width, 28);
    if (m_pZoom)
        place(m_pZoom.get(), m_nWidth - 2 - m_pZoom->Template().width, 0);
}

void CIsmStatusBar::ShowBar(bool show)
{
    Show(show);
    for (ui::Dialog* bar : {static_cast<ui::Dialog*>(m_pSimulateMode.get()), static_cast<ui::Dialog*>(m_pFlashMode.get()),
                            static_cast<ui::Dialog*>(m_pZoom.get())})
        if (bar)
            bar->Show(show);
}

void CIsmStatusBar::RefreshSimulateModeBar()
{
    if (m_pSimulateMode)
        m_pSimulateMode->Refill();
}

void CIsmStatusBar::RefreshFlashModeBar()
{
    if (m_pFlashMode)
        m_pFlashMode->Refill();
}

void CIsmStatusBar::SelectSimulateMode(int mode)
{
    if (m_pSimulateMode)
        m_pSimulateMode->Select(mode);
}

// The kind goes to the settings, the mode to the simulation-mode bar. Without settings the kind is
// dropped, but the mode is still selected.
void CIsmStatusBar::SetFlashDispMode(int kind, int mode)
{
    if (CSK3CNTSettings* settings = GetSettings())
        settings->SetFlashDispMode(kind >= 0 && kind <= 3 ? kind + 1 : 0);
    SelectSimulateMode(mode);
}

void CIsmStatusBar::ResetZoom()
{
    if (m_pZoom)
        m_pZoom->Reset();
}

int CIsmStatusBar::GetZoom() const { return m_pZoom ? m_pZoom->Current() : 0; }

void CIsmStatusBar::FillZoom(int index)
{
    if (m_pZoom)
        m_pZoom->Fill(index);
}

void CIsmStatusBar::EnableBars(bool enable)
{
    if (m_pSimulateMode)
        m_pSimulateMode->Enable(enable);
    if (m_pFlashMode)
        m_pFlashMode->Enable(enable);
    if (!m_pZoom)
        return;
    bool zoom = enable;
    CSK3CNTSettings* settings = GetSettings();
    // Up to mode 2, or without settings, the zoom bar simply follows the argument. Above it, the
    // browser control has to answer 0, and a missing view disables zoom.
    if (zoom && settings && settings->GetSimulationMode() > 2) {
        CSK3StdView* view = GetBrowserView();
        zoom = view && view->GetControl().NXHTMLExt_Clipa_IsLoaded() == 0;
    }
    m_pZoom->Enable(zoom);
}

bool CIsmStatusBar::ForwardMouse(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    const int x = plat::LowWord(static_cast<uintptr_t>(lParam)), y = plat::HighWord(static_cast<uintptr_t>(lParam));
    const CDlgModeBarBase* const bars[] = {m_pSimulateMode.get(), m_pFlashMode.get(), m_pZoom.get()};
    for (const CDlgModeBarBase* bar : bars) {
        // A bar that is not there takes the message with it.
        if (!bar)
            return true;
        const plat::Rect r = bar->GetRect();
        // Right and bottom edges lie outside, so a point on the border of two touching bars
        // belongs to one of them.
        if (x < r.left || x >= r.right || y < r.top || y >= r.bottom)
            continue;
        const plat::WParam keys = message == plat::msg::MouseMove ? wParam : kLeftButtonKey;
        // Posted, so the list handles it after this call returns. The point is made relative to
        // the bar's corner: 130, 40 over a bar at 100, 28 arrives as 30, 12.
        plat::MessagePost(bar->GetList(), message, keys, plat::MakeLParam(x - r.left, y - r.top));
        return true;
    }
    return false;
}

plat::LResult CIsmStatusBar::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    switch (message) {
    case plat::msg::LButtonDown:
    case plat::msg::LButtonUp:
    case plat::msg::MouseMove:
        // A message taken by ForwardMouse ends here; one that hit no bar goes on to the base
        // class.
        if (ForwardMouse(message, wParam, lParam))
            return 0;
        break;
    default: break;
    }
    return ui::ControlBar::WindowProc(message, wParam, lParam);
}

void CIsmStatusBar::OnPaint(plat::gfx::DrawContext& dc)
{
    const plat::Rect r = GetClientRect();
    plat::gfx::FillRect(dc, r, ui::SystemColor(ui::SysColor::ButtonFace));
    // Drawn after the face colour, which would otherwise cover this one-pixel line at the top
    // edge.
    plat::gfx::FillRect(dc, {r.left, r.top, r.right, r.top + 1}, ui::SystemColor(ui::SysColor::ButtonShadow));
}

}  // namespace sk3
