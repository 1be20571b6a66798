// Drawn controls: the open-file dialog.
#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/sys/codepage.h"
#include "platform/ui/ui.h"

namespace plat::ui {

namespace {

constexpr std::string_view kDialogClass = kOpenFileDialogClass;
constexpr uint32_t kIdList = 1120, kIdName = 1152, kIdFilter = 1136, kIdOk = 1, kIdCancel = 2;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The controls show and take texts of the system's code page; the desktop
// names its files in its own. A name the code page cannot spell is shown as
// the desktop spells it.
std::string Shown(const std::string& native) { return Utf8ToAnsi(native).value_or(native); }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Whole characters are stepped over: the second byte of a double-byte
// character can be the separator's byte.
std::vector<std::string_view> Split(std::string_view s, char at)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i < s.size();) {
        if (s[i] == at) {
            parts.push_back(s.substr(start, i - start));
            start = ++i;
        } else {
            i = CharNext(s, i);
        }
    }
    parts.push_back(s.substr(start));
    return parts;
}

}  // namespace

std::vector<FileFilter> ParseFileFilter(std::string_view filter)
{
    std::vector<FileFilter> out;
    const auto parts = Split(filter, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty())
            break;  // an empty label ("||") ends the list
        FileFilter entry;
        entry.label.assign(parts[i]);
        for (std::string_view p : Split(parts[i + 1], ';'))
            if (!Trim(p).empty())
                entry.patterns.emplace_back(Trim(p));
        if (!entry.patterns.empty())
            out.push_back(std::move(entry));
    }
    return out;
}

bool PatternMatches(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*")
        return true;
    // Iterative glob with one back-tracking point for the last '*'.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

OpenFileDialog::OpenFileDialog(OpenFileRequest request) : request_(std::move(request))
{
    filters_ = ParseFileFilter(request_.filter);
    std::error_code ec;
    directory_ = request_.directory.empty() ? std::filesystem::current_path(ec).string() : request_.directory;
}

OpenFileDialog::~OpenFileDialog()
{
    if (window_ != kNoWindow && WindowExists(window_)) {
        WindowSetUserData(window_, 0);
        WindowDestroy(window_);
    }
}

bool OpenFileDialog::open()
{
    RegisterControlClasses();
    static const bool registered = WindowClassAdd(kDialogClass, &OpenFileDialog::Procedure);
    (void)registered;
    CreateInfo info;
    info.className = kDialogClass;
    info.text = request_.title;
    info.rect = Rect{40, 40, 460, 340};
    window_ = WindowCreate(info);
    if (window_ == kNoWindow)
        return false;
    WindowSetUserData(window_, reinterpret_cast<uintptr_t>(this));
    const auto make = [&](std::string_view cls, std::string_view text, uint32_t style, uint32_t ex, Rect r,
                          uint32_t id) {
        ControlParams params;
        params.className = cls;
        params.text = text;
        params.style = ws::Child | ws::Visible | ws::TabStop | style;
        params.exStyle = ex;
        params.parent = window_;
        params.rect = r;
        params.id = id;
        return ControlCreate(params);
    };
    list_ = make(kListBoxClass, "", lbs::Notify | lbs::HasStrings | ws::VScroll, wsex::ClientEdge,
                 Rect{8, 8, 412, 200}, kIdList);
    name_ = make(kEditClass, "", es::AutoHScroll, wsex::ClientEdge, Rect{8, 208, 412, 230}, kIdName);
    filterBox_ = make(kComboBoxClass, "", cbs::DropDownList | cbs::HasStrings | ws::VScroll, 0,
                      Rect{8, 238, 412, 338}, kIdFilter);
    ok_ = make(kButtonClass, "OK", bs::DefPushButton, 0, Rect{252, 266, 328, 290}, kIdOk);
    cancel_ = make(kButtonClass, "Cancel", bs::PushButton, 0, Rect{336, 266, 412, 290}, kIdCancel);
    if (!list_ || !name_ || !filterBox_ || !ok_ || !cancel_)
        return false;
    for (const FileFilter& f : filters_)
        MessageSend(filterBox_, msg::CbAddString, 0, reinterpret_cast<LParam>(f.label.c_str()));
    if (!filters_.empty()) {
        const int index = std::clamp(request_.filterIndex, 1, static_cast<int>(filters_.size())) - 1;
        MessageSend(filterBox_, msg::CbSetCurSel, static_cast<WParam>(index), 0);
    }
    refill();
    WindowShow(window_, true);
    Invalidate(window_);  // nothing else paints a window that has just come up
    FocusSet(name_);
    return true;
}

std::optional<std::string> OpenFileDialog::run()
{
    if (window_ == kNoWindow && !open())
        return std::nullopt;
    const bool ownerWasEnabled = request_.owner != kNoWindow && WindowIsEnabled(request_.owner);
    if (ownerWasEnabled)
        WindowEnable(request_.owner, false);
    ModalLoop loop;
    loop.run([this] { return finished_; });
    if (ownerWasEnabled)
        WindowEnable(request_.owner, true);
    return result_;
}

std::vector<std::string> OpenFileDialog::listed() const { return shown_; }

void OpenFileDialog::refill()
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders{"[..]"}, files;
    const LResult current = filterBox_ ? MessageSend(filterBox_, msg::CbGetCurSel, 0, 0) : -1;
    const FileFilter* filter =
        current >= 0 && current < static_cast<LResult>(filters_.size()) ? &filters_[static_cast<size_t>(current)] : nullptr;
    std::error_code ec;
    for (fs::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Shown(it->path().filename().string());
        std::error_code typeEc;
        if (it->is_directory(typeEc)) {
            folders.push_back("[" + name + "]");
            continue;
        }
        const bool matches = !filter || std::any_of(filter->patterns.begin(), filter->patterns.end(),
                                                    [&](const std::string& p) { return PatternMatches(p, name); });
        if (matches)
            files.push_back(name);
    }
    std::sort(folders.begin() + 1, folders.end());
    std::sort(files.begin(), files.end());
    shown_ = folders;
    shown_.insert(shown_.end(), files.begin(), files.end());
    if (list_) {
        MessageSend(list_, msg::LbResetContent, 0, 0);
        for (const std::string& entry : shown_)
            MessageSend(list_, msg::LbAddString, 0, reinterpret_cast<LParam>(entry.c_str()));
    }
    WindowSetText(window_, request_.title + " - " + Shown(directory_));
}

void OpenFileDialog::finish(std::optional<std::string> path)
{
    result_ = std::move(path);
    finished_ = true;
    if (window_ != kNoWindow)
        WindowShow(window_, false);
}

void OpenFileDialog::accept()
{
    namespace fs = std::filesystem;
    std::string shown = WindowGetText(name_);
    if (shown.empty())
        return;
    if (shown.size() > 2 && shown.front() == '[' && shown.back() == ']')
        shown = shown.substr(1, shown.size() - 2);
    const auto at = [this](const std::string& name) {
        return fs::path(name).is_absolute() ? fs::path(name) : fs::path(directory_) / name;
    };
    std::error_code ec;
    // A listed name the code page could not spell is the desktop's own.
    const std::optional<std::string> native = AnsiToUtf8(shown);
    const fs::path chosen = !native || (!fs::exists(at(*native), ec) && fs::exists(at(shown), ec)) ? at(shown)
                                                                                                  : at(*native);
    if (fs::is_directory(chosen, ec)) {
        directory_ = fs::weakly_canonical(chosen, ec).string();
        ControlSetText(name_, "");
        refill();
        return;
    }
    if (request_.save) {
        fs::path named = chosen;
        if (!named.has_extension() && !request_.defaultExtension.empty())
            named += request_.defaultExtension;
        if (fs::is_directory(named.parent_path(), ec))
            finish(named.string());
        return;
    }
    if (fs::is_regular_file(chosen, ec))
        finish(chosen.string());
    // A name that is no file keeps the dialog open.
}

void OpenFileDialog::onCommand(WindowHandle control, uint16_t code)
{
    if (control == ok_ && code == bn::Clicked)
        return accept();
    if (control == cancel_ && code == bn::Clicked)
        return finish(std::nullopt);
    if (control == filterBox_ && code == cbn::SelChange)
        return refill();
    if (control == list_ && (code == lbn::SelChange || code == lbn::DoubleClick)) {
        const LResult at = MessageSend(list_, msg::LbGetCurSel, 0, 0);
        if (at < 0 || at >= static_cast<LResult>(shown_.size()))
            return;
        ControlSetText(name_, shown_[static_cast<size_t>(at)]);
        if (code == lbn::DoubleClick)
            accept();
    }
}

LResult OpenFileDialog::Procedure(WindowHandle window, MessageId message, WParam wParam, LParam lParam)
{
    auto* self = reinterpret_cast<OpenFileDialog*>(WindowGetUserData(window));
    switch (message) {
    case plat::msg::Command:
        if (self)
            self->onCommand(static_cast<WindowHandle>(lParam), static_cast<uint16_t>(wParam >> 16));
        return 0;
    case plat::msg::KeyDown:
        // Keys that the focused part does not take reach the dialog through it.
        if (self && wParam == vk::Tab)
            FocusNextTabStop(FocusGet(), KeyIsDown(vk::Shift));
        else if (self && wParam == vk::Return)
            self->accept();
        else if (self && wParam == vk::Escape)
            self->finish(std::nullopt);
        return 0;
    case plat::msg::Paint:
        if (auto dc = gfx::WindowDrawContext(window))
            gfx::FillRect(*dc, WindowClientRect(window), SystemColor(SysColor::ButtonFace));
        // The parts lie in the dialog's pixels: the ground just drawn would hide them.
        return WindowDefaultProcedure(window, message, wParam, lParam);
    case plat::msg::Close:
        if (self)
            self->finish(std::nullopt);
        return 0;
    default:
        return WindowDefaultProcedure(window, message, wParam, lParam);
    }
}

}  // namespace plat::ui
