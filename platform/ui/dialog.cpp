// Dialogs of the application framework: modal loops, controls from templates, keyboard, property sheets.
#include "platform/ui/dialog.h"

#include <algorithm>
#include <utility>

#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui {

// ---- Dialog -----------------------------------------------------------------------------------

Dialog::Dialog(DialogTemplate dialogTemplate, Window* parent) : template_(std::move(dialogTemplate)), parent_(parent)
{
}

Dialog::~Dialog() = default;

// The map is built once and linked to the base class's map, so commands without an entry here can
// still be looked up in Window's.
const MessageMap* Dialog::ThisMap()
{
    static constexpr MessageEntry kEntries[] = {
        MapCommand<Dialog, &Dialog::OnIdOk>(IDOK),
        MapCommand<Dialog, &Dialog::OnIdCancel>(IDCANCEL),
    };
    static const MessageMap map{Window::ThisMap(), kEntries};
    return &map;
}

namespace {

// Looks at direct children only, in the order WindowChildren gives them. When none is a shown,
// enabled tab stop, the focus stays where it was.
void FocusFirstTabStop(WindowHandle dialog)
{
    for (WindowHandle child : WindowChildren(dialog)) {
        if ((WindowStyle(child) & ws::TabStop) && WindowIsShown(child) && WindowIsEnabled(child)) {
            FocusTabStop(child);
            return;
        }
    }
}

// A window counts as within itself. kNoWindow is within nothing, so having no focus at all gives
// false.
bool Within(WindowHandle window, WindowHandle ancestor)
{
    for (; window != kNoWindow; window = WindowParent(window))
        if (window == ancestor)
            return true;
    return false;
}

}  // namespace

// Shared by DoModal and Create. The window is made first, then its controls, then OnInitDialog
// runs, and only after that is it shown, so the user never sees it half filled.
bool Dialog::CreateDialogWindow(bool visible)
{
    Rect rect{0, 0, template_.width, template_.height};
    uint32_t style = ws::Child;
    WindowHandle parentHandle = OwnerHandle();
    if (!template_.child) {
        // A top-level dialog, centred over its owner's window (or placed near the origin).
        style = ws::Popup | ws::Caption | ws::SysMenu;
        Rect over{0, 0, 1024, 768};
        if (parentHandle != kNoWindow)
            over = WindowScreenRect(parentHandle);
        // Centres over the owner: a 200 by 100 dialog over the default 1024 by 768 area lands at
        // 412, 334. Negative positions are raised to 0, and the far edges are computed from the
        // raised values so the size does not change.
        const int32_t x = over.left + (over.width() - template_.width) / 2;
        const int32_t y = over.top + (over.height() - template_.height) / 2;
        rect = {std::max(0, x), std::max(0, y), std::max(0, x) + template_.width, std::max(0, y) + template_.height};
        // A top-level dialog is created without a parent window; the owner served only to place
        // it.
        parentHandle = kNoWindow;
    }
    if (!CreateWindowed({kFrameworkClass, template_.caption, style, 0, rect, parentHandle, template_.resourceId}))
        return false;
    for (const DialogControl& c : template_.controls) {
        ControlParams params;
        params.className = c.className;
        params.text = c.text;
        params.style = c.style | ws::Child | (c.hidden ? 0u : ws::Visible);
        params.exStyle = c.exStyle;
        params.parent = GetSafeHandle();
        params.rect = c.rect;
        params.id = c.id;
        (void)ControlCreate(params);
    }
    // OnInitDialog returns false when it has set the focus itself, and the focus is then left
    // alone.
    if (OnInitDialog())
        FocusFirstTabStop(GetSafeHandle());
    // OnInitDialog may have destroyed the window, so the handle is checked again here and for the
    // result.
    if (visible && GetSafeHandle() != kNoWindow) {
        Show(true);
        Invalidate();
    }
    return GetSafeHandle() != kNoWindow;
}

namespace {
// One hook for the whole program; DoModal calls it, modeless dialogs do not.
DialogShownHook gShownHook;
}  // namespace

DialogShownHook DialogSetShownHook(DialogShownHook hook) { return std::exchange(gShownHook, std::move(hook)); }

int Dialog::DoModal()
{
    // The owner is the parent's top-level window; it takes no input meanwhile.
    WindowHandle owner = OwnerHandle();
    // Climbs to the top-level window, since disabling only a page or a panel would leave the rest
    // of the owner usable.
    while (owner != kNoWindow && WindowParent(owner) != kNoWindow)
        owner = WindowParent(owner);
    // Remembered so that nested dialogs unwind properly: an owner already disabled by an outer
    // dialog is not enabled when the inner one closes.
    const bool ownerWasEnabled = owner != kNoWindow && WindowIsEnabled(owner);
    const WindowHandle oldFocus = FocusGet();
    // A template marked as a child is run as a top-level window for this call, and the mark is put
    // back on both ways out.
    const bool childTemplate = std::exchange(template_.child, false);
    modal_ = true;
    // Reset before the window is created, because OnInitDialog may already call EndDialog. If the
    // window vanishes without EndDialog, -1 remains as the result.
    result_ = -1;
    ended_ = false;
    ModalLoop loop(-1);
    loop_ = &loop;
    // The owner takes no input from before the dialog's first message on.
    if (ownerWasEnabled)
        WindowEnable(owner, false);
    if (!CreateDialogWindow(true)) {
        if (ownerWasEnabled)
            WindowEnable(owner, true);
        template_.child = childTemplate;
        modal_ = false;
        loop_ = nullptr;
        return -1;
    }
    if (gShownHook)
        gShownHook(*this);
    // An end asked for in the set-up or by the hook stands: the loop would
    // otherwise wait for a second one that never comes.
    const int quit = ended_ ? result_ : loop.run([this] { return GetSafeHandle() == kNoWindow; });
    // When the program is quitting, the loop's own value replaces whatever result was stored.
    if (loop.quitSeen())
        result_ = quit;
    loop_ = nullptr;
    // The owner takes input again before the dialog's window goes, so an enabled window is there
    // to receive the focus.
    if (ownerWasEnabled)
        WindowEnable(owner, true);
    DestroyWindow();
    modal_ = false;
    template_.child = childTemplate;
    // Handlers run during the loop may have destroyed the window that had the focus, hence the
    // check.
    if (oldFocus != kNoWindow && WindowExists(oldFocus))
        FocusSet(oldFocus);
    return result_;
}

bool Dialog::Create(Window* parent, bool visible)
{
    if (parent)
        parent_ = parent;
    modal_ = false;
    return CreateDialogWindow(visible);
}

// In a modal dialog this only asks the loop to end. DoModal destroys the window afterwards, so the
// handler that called this can go on using it and its controls.
void Dialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    if (loop_)
        loop_->end(result);
    else if (GetSafeHandle() != kNoWindow)
        Show(false);
}

// Searches direct children only and returns the first match, or kNoWindow. Controls on a property
// page are therefore found through the page, not through the sheet.
WindowHandle Dialog::GetItem(uint32_t id) const
{
    for (WindowHandle child : WindowChildren(GetSafeHandle()))
        if (WindowControlId(child) == id)
            return child;
    return kNoWindow;
}

std::string Dialog::GetItemText(uint32_t id) const { return WindowGetText(GetItem(id)); }
void Dialog::SetItemText(uint32_t id, std::string_view text) const { ControlSetText(GetItem(id), text); }
// Sets this one button only: BmSetCheck does not clear the other radio buttons of a group.
void Dialog::CheckButton(uint32_t id, bool checked) const
{
    MessageSend(GetItem(id), msg::BmSetCheck, checked ? kChecked : kUnchecked, 0);
}
bool Dialog::IsButtonChecked(uint32_t id) const
{
    return MessageSend(GetItem(id), msg::BmGetCheck, 0, 0) == kChecked;
}

// If several buttons have the default style, the last one counts. A disabled button blocks the
// command, but a missing one does not, so Enter still sends IDOK in a dialog that has no OK
// button.
void Dialog::PressDefaultButton()
{
    uint32_t id = IDOK;
    for (WindowHandle child : WindowChildren(GetSafeHandle()))
        if (WindowClassOf(child) == kButtonClass && (WindowStyle(child) & bs::TypeMask) == bs::DefPushButton)
            id = WindowControlId(child);
    const WindowHandle button = GetItem(id);
    if (button == kNoWindow || WindowIsEnabled(button))
        SendCommand(id);
}

LResult Dialog::WindowProc(MessageId message, WParam wParam, LParam lParam)
{
    switch (message) {
    case plat::msg::KeyDown:
        // Keys the focused control passes on; a child dialog (a page) passes
        // Enter and Escape on to the dialog it lies in.
        if (template_.child && (wParam == vk::Return || wParam == vk::Escape))
            if (Window* outer = GetParent())
                return outer->Send(message, wParam, lParam);
        switch (static_cast<uint32_t>(wParam)) {
        case vk::Return:
            PressDefaultButton();
            return 0;
        case vk::Escape:
            SendCommand(IDCANCEL);
            return 0;
        case vk::Tab:
            // Only a direct child's focus is moved. For a field on a property page, the page
            // itself gets the key and cycles within its own controls.
            if (WindowHandle focus = FocusGet(); focus != kNoWindow && WindowParent(focus) == GetSafeHandle())
                FocusNextTabStop(focus, KeyIsDown(vk::Shift));
            return 0;
        default:
            break;
        }
        break;
    case plat::msg::Close:
        // Closing takes the same path as Escape, so OnCancel decides whether the dialog really
        // ends.
        SendCommand(IDCANCEL);
        return 0;
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

// ---- PropertyPage ------------------------------------------------------------------------------

PropertyPage::PropertyPage(DialogTemplate dialogTemplate) : Dialog(std::move(dialogTemplate), nullptr)
{
    // Whatever the template said, a page is a child window. Its parent is not known yet; the sheet
    // passes itself to Create when the page is first shown.
    MutableTemplate().child = true;
}

void PropertyPage::SetModified(bool modified)
{
    modified_ = modified;
    if (sheet_)
        sheet_->ShowApplyState();
}

namespace {

// Whether a control's notification says that the user changed its value.
bool ValueChanged(WindowHandle control, uint16_t code)
{
    const std::string kind = WindowClassOf(control);
    if (kind == kEditClass)
        return code == en::Change;
    if (kind == kComboBoxClass)
        return code == cbn::SelChange || code == cbn::EditChange;
    if (kind == kListBoxClass)
        return code == lbn::SelChange;
    if (kind == kButtonClass) {
        // A push button is an action, not a value: what it changes shows in the fields.
        const uint32_t type = WindowStyle(control) & bs::TypeMask;
        return code == bn::Clicked && type != bs::PushButton && type != bs::DefPushButton;
    }
    return false;
}

}  // namespace

LResult PropertyPage::WindowProc(MessageId message, WParam wParam, LParam lParam)
{
    // For a control's notification, `lParam` is its handle and the upper 16 bits of `wParam` are
    // the code. The page is marked before the command is handled, so a handler can still clear the
    // mark with SetModified(false).
    if (message == plat::msg::Command && lParam != 0 && !filling_) {
        const auto control = static_cast<WindowHandle>(lParam);
        if (WindowParent(control) == GetSafeHandle() && ValueChanged(control, static_cast<uint16_t>(wParam >> 16)))
            SetModified(true);
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

// ---- PropertySheet ------------------------------------------------------------------------------

namespace {
constexpr int32_t kTabHeight = 22;
constexpr int32_t kButtonRow = 34;
constexpr int32_t kMargin = 6;
}  // namespace

PropertySheet::PropertySheet(std::string caption, Window* parent, size_t startPage)
    : Dialog(DialogTemplate{0, std::move(caption), 200, 100, {}, false}, parent), active_(startPage)
{
}

const MessageMap* PropertySheet::ThisMap()
{
    static constexpr MessageEntry kEntries[] = {
        MapCommand<PropertySheet, &PropertySheet::OnApplyNow>(kApplyId),
    };
    static const MessageMap map{Dialog::ThisMap(), kEntries};
    return &map;
}

// Recomputes size and buttons from all pages so far and replaces the template's control list. The
// template is read when the window is created, so pages must be added before that to count in its
// layout.
void PropertySheet::AddPage(PropertyPage* page)
{
    page->sheet_ = this;
    pages_.push_back(page);
    // The sheet is as large as its largest page, with the tabs above and the buttons below.
    int32_t w = 0, h = 0;
    for (const PropertyPage* p : pages_) {
        w = std::max(w, p->Template().width);
        h = std::max(h, p->Template().height);
    }
    DialogTemplate& t = MutableTemplate();
    // The second value is a minimum that leaves room for the three buttons: 3 * 80 + 4 * 6 = 264.
    // A single page of 300 by 200 gives a sheet of 312 by 268, with the buttons starting at 240.
    t.width = std::max(w + 2 * kMargin, 3 * 80 + 4 * kMargin);
    t.height = h + kTabHeight + kButtonRow + 2 * kMargin;
    const int32_t by = t.height - kButtonRow + 6;
    t.controls = {
        {kButtonClass, "OK", IDOK, {t.width - 3 * (76 + kMargin), by, t.width - 2 * (76 + kMargin) - 0, by + 23},
         bs::DefPushButton | ws::TabStop},
        {kButtonClass, "Cancel", IDCANCEL, {t.width - 2 * (76 + kMargin), by, t.width - (76 + kMargin) - 0, by + 23},
         ws::TabStop},
        {kButtonClass, "&Apply", kApplyId, {t.width - (76 + kMargin), by, t.width - kMargin, by + 23},
         ws::TabStop | ws::Disabled},
    };
}

// Painting and mouse hits both use this, so they agree. Each tab is its caption plus 8 pixels on
// either side: captions 40 and 50 wide give tabs from 6 to 62 and 62 to 128. An index past the
// last page gives an empty rectangle.
Rect PropertySheet::GetTabRect(size_t index) const
{
    int32_t x = kMargin;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const int32_t w = TextWidth(DefaultFont(), pages_[i]->Template().caption) + 16;
        if (i == index)
            return {x, kMargin, x + w, kMargin + kTabHeight};
        x += w;
    }
    return {};
}

bool PropertySheet::OnInitDialog()
{
    if (active_ >= pages_.size())
        active_ = 0;
    const size_t start = active_;
    // An index equal to the page count means no page is active. Otherwise SetActivePage would take
    // the start page for already shown and return without creating it.
    active_ = pages_.size();  // nothing shown yet
    SetActivePage(start);
    return true;
}

void PropertySheet::Layout()
{
    for (PropertyPage* page : pages_)
        if (page->GetSafeHandle() != kNoWindow)
            page->Move({kMargin, kMargin + kTabHeight, kMargin + page->Template().width,
                        kMargin + kTabHeight + page->Template().height});
}

// Page windows are created on first use, so a page never visited has no window. The page being
// left can refuse through OnKillActive, and the switch then does not happen.
bool PropertySheet::SetActivePage(size_t index)
{
    if (index >= pages_.size())
        return false;
    if (active_ < pages_.size()) {
        if (index == active_)
            return true;
        if (!pages_[active_]->OnKillActive())
            return false;
        pages_[active_]->Show(false);
    }
    PropertyPage* page = pages_[index];
    // Covers creation and OnSetActive, where a page usually writes to its fields; those
    // notifications must not mark it as modified. It is cleared before the user can reach the
    // page.
    page->filling_ = true;
    if (page->GetSafeHandle() == kNoWindow && !page->Create(this, false)) {
        page->filling_ = false;
        return false;
    }
    active_ = index;
    Layout();
    page->OnSetActive();
    page->filling_ = false;
    page->Show(true);
    // The keys go to the page shown, never to a field of one hidden.
    if (!Within(FocusGet(), page->GetSafeHandle()))
        FocusFirstTabStop(page->GetSafeHandle());
    Invalidate();
    return true;
}

// The active page is asked first whether its input is acceptable. Then each page that has a window
// gets OnOK and OnApply in turn. The first refusal stops the run: pages before it are already
// applied and unmarked, those after it are untouched.
bool PropertySheet::ApplyAll()
{
    if (active_ < pages_.size() && !pages_[active_]->OnKillActive())
        return false;
    for (PropertyPage* page : pages_) {
        if (page->GetSafeHandle() == kNoWindow)
            continue;
        page->OnOK();
        if (!page->OnApply())
            return false;
        page->SetModified(false);
    }
    return true;
}

void PropertySheet::OnOK()
{
    // A refused apply keeps the sheet open with the page still there to be corrected.
    if (ApplyAll())
        EndDialog(static_cast<int>(IDOK));
}

void PropertySheet::OnCancel()
{
    for (PropertyPage* page : pages_)
        if (page->GetSafeHandle() != kNoWindow)
            page->OnCancel();
    EndDialog(static_cast<int>(IDCANCEL));
}

void PropertySheet::OnApplyNow() { ApplyAll(); }

void PropertySheet::ShowApplyState()
{
    bool modified = false;
    // Looks at all pages each time, since clearing one page's mark must not disable Apply while
    // another still has changes.
    for (const PropertyPage* page : pages_)
        modified = modified || page->IsModified();
    WindowEnable(GetItem(kApplyId), modified);
}

void PropertySheet::OnPaint(gfx::DrawContext& dc)
{
    Dialog::OnPaint(dc);
    const text::Font* font = DefaultFont();
    for (size_t i = 0; i < pages_.size(); ++i) {
        Rect r = GetTabRect(i);
        // Tabs other than the active one start 2 pixels lower, which makes the active tab stand
        // out. Their hit area still has the full height.
        if (i != active_)
            r.top += 2;
        detail::DrawRaisedEdge(dc, r, false);
        TextDraw(dc, font, r.left + 8, r.top + (r.height() - TextHeight(font)) / 2, pages_[i]->Template().caption,
                 SystemColor(SysColor::ButtonText));
    }
}

LResult PropertySheet::WindowProc(MessageId message, WParam wParam, LParam lParam)
{
    if (message == plat::msg::LButtonDown) {
        const int32_t x = LowWord(lParam), y = HighWord(lParam);
        for (size_t i = 0; i < pages_.size(); ++i) {
            const Rect r = GetTabRect(i);
            // The right edge is excluded, so a click on the border between two tabs belongs to
            // exactly one. The click counts as handled even if the current page refuses to be
            // left.
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                SetActivePage(i);
                return 0;
            }
        }
    }
    return Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace plat::ui
