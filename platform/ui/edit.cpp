// Drawn controls: the edit (single and multi-line, password, read-only, aligned, limited).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"
#include "platform/loop/loop.h"
#include "platform/sys/codepage.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui::detail {

namespace {

constexpr size_t kNoLimit = 0x7FFFFFFF;

struct EditState {
    size_t caret = 0;   // byte offset, on a character boundary
    size_t anchor = 0;  // the other end of the selection
    size_t limit = 0x7FFF;
    int32_t scrollX = 0;
    size_t topLine = 0;
    int16_t leadByte = -1;  // the first byte of a double-byte character typed in two Char messages
    bool selecting = false;
    bool focused = false;
    int32_t grab = -1;  // where on the bar's thumb, being dragged, the press took it
};

StateTable<EditState>& States()
{
    static StateTable<EditState> table;
    return table;
}

struct Line {
    size_t start;
    size_t end;  // the line break excluded
};

bool IsMultiline(WindowHandle w) { return (WindowStyle(w) & es::Multiline) != 0; }
bool InComboBox(WindowHandle w)
{
    const WindowHandle parent = WindowParent(w);
    return !IsMultiline(w) && parent != kNoWindow && WindowClassOf(parent) == kComboBoxClass;
}
bool IsPassword(WindowHandle w) { return (WindowStyle(w) & es::Password) != 0 && !IsMultiline(w); }
bool IsReadOnly(WindowHandle w) { return (WindowStyle(w) & es::ReadOnly) != 0; }

std::vector<Line> SplitLines(const std::string& text, bool multiline)
{
    std::vector<Line> lines;
    if (!multiline) {
        lines.push_back({0, text.size()});
        return lines;
    }
    size_t start = 0;
    for (;;) {
        const size_t brk = text.find("\r\n", start);
        if (brk == std::string::npos) {
            lines.push_back({start, text.size()});
            return lines;
        }
        lines.push_back({start, brk});
        start = brk + 2;
    }
}

size_t LineOf(const std::vector<Line>& lines, size_t offset)
{
    // At a wrap the next line begins where this one ends: the offset is its start.
    for (size_t i = 0; i < lines.size(); ++i)
        if (offset < lines[i].end ||
            (offset == lines[i].end && (i + 1 == lines.size() || lines[i + 1].start != offset)))
            return i;
    return lines.size() - 1;
}

// Snaps an offset from outside onto a character boundary at or before it.
size_t Snap(const std::string& text, size_t offset)
{
    size_t at = CharFit(text, offset);
    // "\r\n" is one step: never stand between its bytes.
    if (at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n')
        --at;
    return at;
}

// What a line shows: the password character per character, else the bytes.
std::string Shown(WindowHandle w, std::string_view line)
{
    if (!IsPassword(w))
        return std::string(line);
    return std::string(CharCount(line), '*');
}

Rect TextArea(WindowHandle w)
{
    Rect r = WindowClientRect(w);
    const int32_t border = FrameWidth(w);
    r.left += border + 1;
    r.right -= border + 1;
    r.top += border + 1;
    r.bottom -= border;
    if (WindowStyle(w) & ws::VScroll)
        r.right -= kVScrollWidth;
    return r;
}

int32_t PrefixWidth(WindowHandle w, const std::string& text, const Line& line, size_t offset)
{
    const std::string_view part(text.data() + line.start, offset - line.start);
    return TextWidth(ControlFont(w), Shown(w, part));
}

// A multi-line edit that does not scroll sideways wraps its lines at the
// text area's width: after the last blank that fits, or before the
// character that does not fit when a word is wider than the line.
bool Wraps(WindowHandle w) { return IsMultiline(w) && !(WindowStyle(w) & es::AutoHScroll); }

std::vector<Line> VisualLines(WindowHandle w, const std::string& text)
{
    std::vector<Line> hard = SplitLines(text, IsMultiline(w));
    if (!Wraps(w))
        return hard;
    const int32_t width = TextArea(w).width();
    const text::Font* font = ControlFont(w);
    std::vector<Line> lines;
    for (const Line& line : hard) {
        size_t start = line.start;
        while (true) {
            int32_t x = 0;
            size_t at = start, blank = 0;
            bool broke = false;
            while (at < line.end) {
                const size_t next = CharNext(text, at);
                x += TextWidth(font, std::string_view(text).substr(at, next - at));
                if (x > width && at > start) {
                    const size_t cut = blank > start ? blank : at;
                    lines.push_back({start, cut});
                    start = cut;
                    broke = true;
                    break;
                }
                if (text[at] == ' ')
                    blank = next;
                at = next;
            }
            if (!broke) {
                lines.push_back({start, line.end});
                break;
            }
        }
    }
    return lines;
}

// The x of a line's first character in the text area's coordinates (before scrolling).
int32_t LineOrigin(WindowHandle w, const std::string& text, const Line& line)
{
    const Rect area = TextArea(w);
    const int32_t width = PrefixWidth(w, text, line, line.end);
    const uint32_t align = WindowStyle(w) & 0x3;
    if (width >= area.width())
        return 0;
    if (align == es::Right)
        return area.width() - width - 1;
    if (align == es::Center)
        return (area.width() - width) / 2;
    return 0;
}

struct CaretPoint {
    int32_t x;
    int32_t y;
};

CaretPoint PointOf(WindowHandle w, const EditState& s, const std::string& text, size_t offset)
{
    const auto lines = VisualLines(w, text);
    const size_t li = LineOf(lines, offset);
    const Rect area = TextArea(w);
    const int32_t h = TextHeight(ControlFont(w));
    const int32_t x = area.left + LineOrigin(w, text, lines[li]) + PrefixWidth(w, text, lines[li], offset) - s.scrollX;
    const int32_t y = area.top + (static_cast<int32_t>(li) - static_cast<int32_t>(s.topLine)) * h;
    return {x, y};
}

size_t OffsetAt(WindowHandle w, const EditState& s, const std::string& text, int32_t x, int32_t y)
{
    const auto lines = VisualLines(w, text);
    const Rect area = TextArea(w);
    const int32_t h = std::max(1, TextHeight(ControlFont(w)));
    int64_t li = static_cast<int64_t>(s.topLine) + (y < area.top ? -1 : (y - area.top) / h);
    li = std::clamp<int64_t>(li, 0, static_cast<int64_t>(lines.size()) - 1);
    const Line& line = lines[static_cast<size_t>(li)];
    const int32_t localX = x - area.left + s.scrollX - LineOrigin(w, text, line);
    // The boundary nearest to the point: past a character's middle is after it.
    size_t at = line.start;
    while (at < line.end) {
        const size_t next = CharNext(text, at);
        const int32_t left = PrefixWidth(w, text, line, at);
        const int32_t right = PrefixWidth(w, text, line, next);
        if (localX < (left + right + 1) / 2)
            break;
        at = next;
    }
    return at;
}

void ScrollCaretIntoView(WindowHandle w, EditState& s)
{
    const std::string text = WindowGetText(w);
    const auto lines = VisualLines(w, text);
    const Rect area = TextArea(w);
    const size_t li = LineOf(lines, s.caret);
    const int32_t x = LineOrigin(w, text, lines[li]) + PrefixWidth(w, text, lines[li], s.caret);
    if (x < s.scrollX)
        s.scrollX = std::max(0, x - area.width() / 4);
    else if (x >= s.scrollX + area.width())
        s.scrollX = x - area.width() + std::max(1, area.width() / 4);
    if (IsMultiline(w)) {
        const int32_t h = std::max(1, TextHeight(ControlFont(w)));
        const size_t visible = static_cast<size_t>(std::max(1, area.height() / h));
        if (li < s.topLine)
            s.topLine = li;
        else if (li >= s.topLine + visible)
            s.topLine = li - visible + 1;
    }
}

Rect ScrollBar(WindowHandle w)
{
    const Rect area = TextArea(w);
    return Rect{area.right, area.top - 1, area.right + kVScrollWidth, area.bottom};
}

size_t VisibleLines(WindowHandle w)
{
    return static_cast<size_t>(std::max(1, TextArea(w).height() / std::max(1, TextHeight(ControlFont(w)))));
}

// The vertical bar over the lines; a single line never scrolls by it.
VScrollBar LineBar(WindowHandle w, const EditState& s)
{
    const int32_t lines = IsMultiline(w) ? static_cast<int32_t>(VisualLines(w, WindowGetText(w)).size()) : 0;
    return VScrollBar{ScrollBar(w), lines, static_cast<int32_t>(VisibleLines(w)), static_cast<int32_t>(s.topLine)};
}

// A click on the bar above or below the thumb scrolls by a page of lines;
// on the thumb it takes hold of it for a drag.
bool ClickScrollBar(WindowHandle w, EditState& s, int32_t x, int32_t y)
{
    const VScrollBar bar = LineBar(w, s);
    if (!(WindowStyle(w) & ws::VScroll) || !bar.contains(x, y))
        return false;
    if (const std::optional<int32_t> grab = bar.grabAt(y)) {
        s.grab = *grab;
        CaptureSet(w);
        return true;
    }
    s.topLine = static_cast<size_t>(bar.afterPageClick(y, bar.visible));
    Invalidate(w);
    return true;
}

void Changed(WindowHandle w, EditState& s)
{
    ScrollCaretIntoView(w, s);
    Invalidate(w);
}

// Puts `insert` in place of the selection within the limit; true when the text changed.
bool ReplaceSelection(WindowHandle w, EditState& s, std::string_view insert)
{
    std::string text = WindowGetText(w);
    const size_t start = std::min(s.caret, s.anchor);
    const size_t end = std::max(s.caret, s.anchor);
    std::string insertion(insert);
    if (!IsMultiline(w)) {
        const size_t brk = insertion.find_first_of("\r\n");
        if (brk != std::string::npos)
            insertion.resize(brk);
    }
    const size_t kept = text.size() - (end - start);
    const size_t room = s.limit > kept ? s.limit - kept : 0;
    const size_t fit = CharFit(insertion, room);
    const bool cut = fit < insertion.size();
    insertion.resize(fit);
    if (insertion.empty() && start == end) {
        if (cut)
            Notify(w, en::MaxText);
        return false;
    }
    text.replace(start, end - start, insertion);
    WindowSetText(w, text);
    s.caret = s.anchor = start + insertion.size();
    Changed(w, s);
    if (cut)
        Notify(w, en::MaxText);
    Notify(w, en::Change);
    return true;
}

void MoveCaret(WindowHandle w, EditState& s, size_t to, bool extend)
{
    s.caret = to;
    if (!extend)
        s.anchor = to;
    Changed(w, s);
}

void OnKeyDown(WindowHandle w, EditState& s, uint32_t key)
{
    const std::string text = WindowGetText(w);
    const bool shift = KeyIsDown(vk::Shift);
    const bool ctrl = KeyIsDown(vk::Control);
    const auto lines = VisualLines(w, text);
    const size_t li = LineOf(lines, s.caret);
    const size_t selStart = std::min(s.caret, s.anchor), selEnd = std::max(s.caret, s.anchor);
    switch (key) {
    case vk::Left: {
        if (!shift && selStart != selEnd)
            return MoveCaret(w, s, selStart, false);
        size_t to = s.caret;
        if (to > 0)
            to = (to >= 2 && text.compare(to - 2, 2, "\r\n") == 0) ? to - 2 : CharPrev(text, to);
        if (ctrl)
            while (to > 0 && text[to - 1] != ' ' && text[to - 1] != '\n')
                to = CharPrev(text, to);
        return MoveCaret(w, s, to, shift);
    }
    case vk::Right: {
        if (!shift && selStart != selEnd)
            return MoveCaret(w, s, selEnd, false);
        size_t to = s.caret;
        if (to < text.size())
            to = (text.compare(to, 2, "\r\n") == 0) ? to + 2 : CharNext(text, to);
        if (ctrl)
            while (to < text.size() && text[to] != ' ' && text[to] != '\r')
                to = CharNext(text, to);
        return MoveCaret(w, s, to, shift);
    }
    case vk::Home:
        return MoveCaret(w, s, ctrl ? 0 : lines[li].start, shift);
    case vk::End:
        return MoveCaret(w, s, ctrl ? text.size() : lines[li].end, shift);
    case vk::Up:
    case vk::Down: {
        if (!IsMultiline(w))
            return;
        if ((key == vk::Up && li == 0) || (key == vk::Down && li + 1 >= lines.size()))
            return MoveCaret(w, s, key == vk::Up ? 0 : text.size(), shift);
        const CaretPoint p = PointOf(w, s, text, s.caret);
        const int32_t h = TextHeight(ControlFont(w));
        return MoveCaret(w, s, OffsetAt(w, s, text, p.x, p.y + (key == vk::Up ? -h : h) + h / 2), shift);
    }
    case vk::Delete:
        if (IsReadOnly(w))
            return;
        if (shift) {  // cut
            if (selStart != selEnd && !IsPassword(w)) {
                ClipboardSet(std::string_view(text).substr(selStart, selEnd - selStart));
                ReplaceSelection(w, s, "");
            }
            return;
        }
        if (selStart == selEnd) {
            if (s.caret >= text.size())
                return;
            s.anchor = text.compare(s.caret, 2, "\r\n") == 0 ? s.caret + 2 : CharNext(text, s.caret);
        }
        ReplaceSelection(w, s, "");
        return;
    case vk::Insert:
        if (ctrl && selStart != selEnd && !IsPassword(w))
            ClipboardSet(std::string_view(text).substr(selStart, selEnd - selStart));
        else if (shift && !IsReadOnly(w))
            ReplaceSelection(w, s, ClipboardGet());
        return;
    default:
        return;
    }
}

void OnChar(WindowHandle w, EditState& s, uint32_t code)
{
    const std::string text = WindowGetText(w);
    const size_t selStart = std::min(s.caret, s.anchor), selEnd = std::max(s.caret, s.anchor);
    if (s.leadByte >= 0) {
        const char pair[2] = {static_cast<char>(s.leadByte), static_cast<char>(code & 0xFF)};
        s.leadByte = -1;
        if (!IsReadOnly(w))
            ReplaceSelection(w, s, std::string_view(pair, 2));
        return;
    }
    switch (code) {
    case 0x01:  // Ctrl+A
        s.anchor = 0;
        s.caret = text.size();
        Changed(w, s);
        return;
    case 0x03:  // Ctrl+C
        if (selStart != selEnd && !IsPassword(w))
            ClipboardSet(std::string_view(text).substr(selStart, selEnd - selStart));
        return;
    case 0x18:  // Ctrl+X
        if (selStart != selEnd && !IsPassword(w) && !IsReadOnly(w)) {
            ClipboardSet(std::string_view(text).substr(selStart, selEnd - selStart));
            ReplaceSelection(w, s, "");
        }
        return;
    case 0x16:  // Ctrl+V
        if (!IsReadOnly(w))
            ReplaceSelection(w, s, ClipboardGet());
        return;
    case vk::Back:
        if (IsReadOnly(w))
            return;
        if (selStart == selEnd) {
            if (s.caret == 0)
                return;
            s.anchor = (s.caret >= 2 && text.compare(s.caret - 2, 2, "\r\n") == 0) ? s.caret - 2
                                                                                     : CharPrev(text, s.caret);
        }
        ReplaceSelection(w, s, "");
        return;
    case vk::Return:
        if (IsMultiline(w) && !IsReadOnly(w))
            ReplaceSelection(w, s, "\r\n");
        return;
    default:
        break;
    }
    if (code < 0x20 || code > 0xFF || IsReadOnly(w))
        return;
    if (IsAnsiLeadByte(static_cast<unsigned char>(code))) {
        s.leadByte = static_cast<int16_t>(code);
        return;
    }
    const char one = static_cast<char>(code);
    ReplaceSelection(w, s, std::string_view(&one, 1));
}

size_t WordStart(const std::string& text, size_t at)
{
    while (at > 0) {
        const size_t prev = CharPrev(text, at);
        if (text[prev] == ' ' || text[prev] == '\n' || text[prev] == '\r')
            break;
        at = prev;
    }
    return at;
}

size_t WordEnd(const std::string& text, size_t at)
{
    while (at < text.size() && text[at] != ' ' && text[at] != '\r' && text[at] != '\n')
        at = CharNext(text, at);
    return at;
}

void Paint(WindowHandle w, EditState& s)
{
    auto canvas = CanvasOf(w);
    if (!canvas)
        return;
    auto& [dc, client, enabled] = *canvas;
    const bool plain = enabled && !IsReadOnly(w);
    gfx::FillRect(dc, client, SystemColor(plain ? SysColor::Window : SysColor::ButtonFace));
    DrawFrame(w, dc, client);
    const Rect area = TextArea(w);
    if (WindowStyle(w) & ws::VScroll)
        LineBar(w, s).paint(dc);
    dc.intersectClip(area);
    const std::string text = WindowGetText(w);
    const auto lines = VisualLines(w, text);
    const text::Font* font = ControlFont(w);
    const int32_t h = TextHeight(font);
    const gfx::ColorRef ink = SystemColor(enabled ? SysColor::WindowText : SysColor::GrayText);
    const size_t selStart = std::min(s.caret, s.anchor), selEnd = std::max(s.caret, s.anchor);
    const bool showSelection = s.focused && selStart != selEnd;
    for (size_t li = s.topLine; li < lines.size(); ++li) {
        const int32_t y = area.top + static_cast<int32_t>(li - s.topLine) * h;
        if (y >= area.bottom)
            break;
        const Line& line = lines[li];
        const int32_t x0 = area.left + LineOrigin(w, text, line) - s.scrollX;
        // Three runs: before, inside and after the selection.
        const size_t cuts[4] = {line.start, std::clamp(selStart, line.start, line.end),
                                std::clamp(selEnd, line.start, line.end), line.end};
        for (int run = 0; run < 3; ++run) {
            if (cuts[run] >= cuts[run + 1])
                continue;
            const int32_t x = x0 + PrefixWidth(w, text, line, cuts[run]);
            const std::string shown = Shown(w, std::string_view(text).substr(cuts[run], cuts[run + 1] - cuts[run]));
            const bool selected = showSelection && run == 1;
            if (selected)
                gfx::FillRect(dc, Rect{x, y, x + TextWidth(font, shown), y + h}, SystemColor(SysColor::Highlight));
            TextDraw(dc, font, x, y, shown, selected ? SystemColor(SysColor::HighlightText) : ink);
        }
    }
    if (s.focused && enabled) {
        const CaretPoint p = PointOf(w, s, text, s.caret);
        gfx::FillRect(dc, Rect{p.x, p.y, p.x + 1, p.y + h}, SystemColor(SysColor::WindowText));
    }
}

}  // namespace

LResult EditProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    const auto step = ControlPrologue(States(), w, message, wParam, lParam);
    EditState* s = step.state;
    if (!s)
        return step.result;
    switch (message) {
    case m::Paint:
        Paint(w, *s);
        return 0;
    case m::SetText:
        s->caret = s->anchor = 0;
        s->scrollX = 0;
        s->topLine = 0;
        s->leadByte = -1;
        Invalidate(w);
        return 1;
    case m::SetFocus:
        s->focused = true;
        Invalidate(w);
        Notify(w, en::SetFocus);
        return 0;
    case m::KillFocus:
        s->focused = false;
        s->selecting = false;
        Invalidate(w);
        Notify(w, en::KillFocus);
        return 0;
    case m::Enable:
    case m::Size:
    case m::Show:
        Invalidate(w);
        return 0;
    case m::KeyDown:
        if (!WindowIsEnabled(w))
            return 0;
        // Enter of a one-line edit, Escape and Tab are the owner's (its default
        // button, its cancel, the next control).
        // The arrows and F4 in a combo box's field are its list's.
        if ((wParam == vk::Return && !IsMultiline(w)) || wParam == vk::Escape || wParam == vk::Tab ||
            ((wParam == vk::Up || wParam == vk::Down || wParam == vk::F4) && InComboBox(w))) {
            if (const WindowHandle parent = WindowParent(w))
                MessageSend(parent, m::KeyDown, wParam, lParam);
            return 0;
        }
        OnKeyDown(w, *s, static_cast<uint32_t>(wParam));
        return 0;
    case m::Char:
        if (WindowIsEnabled(w))
            OnChar(w, *s, static_cast<uint32_t>(wParam));
        return 0;
    case m::LButtonDown: {
        if (!WindowIsEnabled(w))
            return 0;
        if (FocusGet() != w)
            FocusSet(w);
        if (ClickScrollBar(w, *s, LowWord(lParam), HighWord(lParam)))
            return 0;
        const std::string text = WindowGetText(w);
        const size_t at = OffsetAt(w, *s, text, LowWord(lParam), HighWord(lParam));
        s->selecting = true;
        CaptureSet(w);
        MoveCaret(w, *s, at, KeyIsDown(vk::Shift));
        return 0;
    }
    case m::MouseMove:
        if (s->grab >= 0) {
            s->topLine = static_cast<size_t>(LineBar(w, *s).firstWhileDragged(HighWord(lParam), s->grab));
            Invalidate(w);
        } else if (s->selecting) {
            const std::string text = WindowGetText(w);
            MoveCaret(w, *s, OffsetAt(w, *s, text, LowWord(lParam), HighWord(lParam)), true);
        }
        return 0;
    case m::LButtonUp:
        EndPress(w, s->selecting, s->grab);
        return 0;
    case m::LButtonDoubleClick: {
        if (!WindowIsEnabled(w))
            return 0;
        // On the bar, the second press of a quick pair is a press as the first was.
        if (ClickScrollBar(w, *s, LowWord(lParam), HighWord(lParam)))
            return 0;
        const std::string text = WindowGetText(w);
        const size_t at = OffsetAt(w, *s, text, LowWord(lParam), HighWord(lParam));
        s->anchor = IsPassword(w) ? 0 : WordStart(text, at);
        s->caret = IsPassword(w) ? text.size() : WordEnd(text, at);
        Changed(w, *s);
        return 0;
    }
    case msg::CaptureChanged:
        s->selecting = false;
        s->grab = -1;
        return 0;
    case m::MouseWheel:
        if (!IsMultiline(w))
            return WindowDefaultProcedure(w, message, wParam, lParam);
        s->topLine = static_cast<size_t>(LineBar(w, *s).afterWheel(HighWord(wParam)));
        Invalidate(w);
        return 0;
    case msg::SetFont:
    case msg::GetFont:
        return FontMessage(w, message, wParam, lParam);
    case msg::EmGetSel: {
        const size_t a = std::min(s->caret, s->anchor), b = std::max(s->caret, s->anchor);
        return static_cast<LResult>((a & 0xFFFF) | ((b & 0xFFFF) << 16));
    }
    case msg::EmSetSel: {
        const std::string text = WindowGetText(w);
        const auto start = static_cast<intptr_t>(static_cast<int32_t>(wParam));
        const auto end = static_cast<intptr_t>(static_cast<int32_t>(lParam));
        if (start < 0) {
            s->anchor = s->caret;
        } else {
            s->anchor = Snap(text, static_cast<size_t>(start));
            s->caret = end < 0 ? text.size() : Snap(text, static_cast<size_t>(end));
        }
        Changed(w, *s);
        return 0;
    }
    case msg::EmScrollCaret:
        Changed(w, *s);
        return 1;
    case msg::EmGetLineCount:
        return static_cast<LResult>(VisualLines(w, WindowGetText(w)).size());
    case msg::EmReplaceSel:
        if (lParam)
            ReplaceSelection(w, *s, reinterpret_cast<const char*>(lParam));
        return 0;
    case msg::EmSetLimitText:
        s->limit = wParam == 0 || wParam > kNoLimit ? kNoLimit : static_cast<size_t>(wParam);
        return 0;
    case msg::EmGetLimitText:
        return static_cast<LResult>(s->limit);
    case msg::EmSetReadOnly:
        WindowSetStyle(w, wParam ? (WindowStyle(w) | es::ReadOnly) : (WindowStyle(w) & ~es::ReadOnly));
        Invalidate(w);
        return 1;
    case msg::EmPosFromChar: {
        const std::string text = WindowGetText(w);
        const CaretPoint p = PointOf(w, *s, text, Snap(text, wParam));
        return MakeLParam(p.x, p.y);
    }
    case msg::EmCharFromPos: {
        const std::string text = WindowGetText(w);
        return static_cast<LResult>(OffsetAt(w, *s, text, LowWord(lParam), HighWord(lParam)));
    }
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
