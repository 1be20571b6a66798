// Message boxes built as modal dialogs.
#include "platform/ui/message_box.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/sound/system_beep.h"
#include "platform/sys/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/ui.h"

namespace plat::ui {

namespace {

std::mutex gHookMutex;
MessageBoxHook gHook;

constexpr int32_t kButtonWidth = 76;
constexpr int32_t kButtonHeight = 23;
constexpr int32_t kMargin = 12;
constexpr int32_t kIcon = 32;

std::string ButtonText(uint32_t id)
{
    const bool ja = UiLanguageIsJapanese();
    const char* utf8 = "";
    switch (id) {
    case IDOK: utf8 = "OK"; break;
    case IDCANCEL: utf8 = ja ? "キャンセル" : "Cancel"; break;
    case IDABORT: utf8 = ja ? "中止(&A)" : "&Abort"; break;
    case IDRETRY: utf8 = ja ? "再試行(&R)" : "&Retry"; break;
    case IDIGNORE: utf8 = ja ? "無視(&I)" : "&Ignore"; break;
    case IDYES: utf8 = ja ? "はい(&Y)" : "&Yes"; break;
    case IDNO: utf8 = ja ? "いいえ(&N)" : "&No"; break;
    default: break;
    }
    return Utf8ToAnsi(utf8).value_or("");
}

// What Escape and the close box answer.
uint32_t EscapeAnswer(uint32_t style)
{
    const std::vector<uint32_t> buttons = MessageBoxButtons(style);
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end())
        return IDCANCEL;
    if (buttons.size() == 1)
        return buttons.front();
    return std::find(buttons.begin(), buttons.end(), IDNO) != buttons.end() ? IDNO : IDCANCEL;
}

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

class MessageBoxDialog : public Dialog {
public:
    MessageBoxDialog(const MessageBoxRequest& request, Window* owner)
        : Dialog(DialogTemplate{}, owner), style_(request.style)
    {
        const text::Font* font = DefaultFont();
        const bool icon = (style_ & mb::IconMask) != 0;
        int32_t textWidth = 0;
        const std::vector<std::string> lines = Lines(request.text);
        for (const std::string& line : lines)
            textWidth = std::max(textWidth, TextWidth(font, line));
        const int32_t textHeight = static_cast<int32_t>(lines.size()) * TextHeight(font);
        const int32_t textLeft = kMargin + (icon ? kIcon + kMargin : 0);
        const std::vector<uint32_t> buttons = MessageBoxButtons(style_);
        const int32_t row = static_cast<int32_t>(buttons.size()) * (kButtonWidth + 6) - 6;
        const int32_t width = std::max(textLeft + textWidth + kMargin, row + 2 * kMargin);
        const int32_t body = std::max(textHeight, icon ? kIcon : 0);
        const int32_t height = kMargin + body + kMargin + kButtonHeight + kMargin;

        DialogTemplate& t = MutableTemplate();
        t.caption = request.caption;
        t.width = std::max(width, 160);
        t.height = height;
        t.controls.push_back({kStaticClass, request.text, 0xFFFF,
                              {textLeft, kMargin + (body - textHeight) / 2, textLeft + textWidth + 1,
                               kMargin + (body - textHeight) / 2 + textHeight},
                              ss::NoPrefix});
        int32_t x = (t.width - row) / 2;
        const uint32_t defaultId = MessageBoxDefaultButton(style_);
        for (uint32_t id : buttons) {
            t.controls.push_back({kButtonClass, ButtonText(id), id,
                                  {x, height - kMargin - kButtonHeight, x + kButtonWidth, height - kMargin},
                                  ws::TabStop | (id == defaultId ? bs::DefPushButton : bs::PushButton)});
            x += kButtonWidth + 6;
        }
    }

    bool OnInitDialog() override
    {
        FocusSet(GetItem(MessageBoxDefaultButton(style_)));
        return false;
    }

    bool OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui) override
    {
        if (code != 0)
            return Dialog::OnCmdMsg(id, code, ui);
        if (id == IDCANCEL && GetItem(IDCANCEL) == kNoWindow)
            id = EscapeAnswer(style_);
        if (id >= IDOK && id <= IDNO) {
            EndDialog(static_cast<int>(id));
            return true;
        }
        return false;
    }

    void OnPaint(gfx::DrawContext& dc) override
    {
        Dialog::OnPaint(dc);
        const uint32_t icon = style_ & mb::IconMask;
        if (!icon)
            return;
        const Rect r{kMargin, kMargin, kMargin + kIcon, kMargin + kIcon};
        const char* mark = icon == mb::IconStop ? "X" : icon == mb::IconQuestion ? "?" : icon == mb::IconExclamation ? "!" : "i";
        const gfx::ColorRef fill = icon == mb::IconStop          ? 0x0000D0
                                   : icon == mb::IconExclamation ? 0x00C8F0
                                                                 : 0xC06010;
        dc.pen = 0x404040;
        dc.brush = fill;
        if (icon == mb::IconExclamation) {
            const gfx::Point points[] = {{r.left + kIcon / 2, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
            gfx::Polygon(dc, points, 3);
        } else {
            gfx::Ellipse(dc, r);
        }
        const text::Font* font = GothicFont(-20);
        const gfx::ColorRef ink = icon == mb::IconExclamation ? 0x000000 : 0xFFFFFF;
        TextDraw(dc, font, r.left + (kIcon - TextWidth(font, mark)) / 2, r.top + (kIcon - TextHeight(font)) / 2 + 1,
                 mark, ink);
    }

private:
    uint32_t style_;
};

}  // namespace

std::vector<uint32_t> MessageBoxButtons(uint32_t style)
{
    switch (style & mb::TypeMask) {
    case mb::OKCancel: return {IDOK, IDCANCEL};
    case mb::AbortRetryIgnore: return {IDABORT, IDRETRY, IDIGNORE};
    case mb::YesNoCancel: return {IDYES, IDNO, IDCANCEL};
    case mb::YesNo: return {IDYES, IDNO};
    case mb::RetryCancel: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

uint32_t MessageBoxDefaultButton(uint32_t style)
{
    const std::vector<uint32_t> buttons = MessageBoxButtons(style);
    const size_t index = (style & mb::DefMask) == mb::DefButton3 ? 2 : (style & mb::DefMask) == mb::DefButton2 ? 1 : 0;
    return buttons[std::min(index, buttons.size() - 1)];
}

MessageBoxHook MessageBoxSetHook(MessageBoxHook hook)
{
    std::lock_guard lock(gHookMutex);
    return std::exchange(gHook, std::move(hook));
}

namespace {
std::mutex gBeepMutex;
MessageBeepHook gBeepHook;
}  // namespace

MessageBeepHook MessageBeepSetHook(MessageBeepHook hook)
{
    std::lock_guard lock(gBeepMutex);
    return std::exchange(gBeepHook, std::move(hook));
}

void MessageBeep(uint32_t type)
{
    MessageBeepHook hook;
    {
        std::lock_guard lock(gBeepMutex);
        hook = gBeepHook;
    }
    if (hook)
        hook(type);
    else
        (void)SystemBeep((type & mb::IconMask) == mb::IconExclamation || (type & mb::IconMask) == mb::IconStop);
}

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t style)
{
    const MessageBoxRequest request{owner, std::string(text), std::string(caption), style};
    MessageBoxHook hook;
    {
        std::lock_guard lock(gHookMutex);
        hook = gHook;
    }
    if (hook)
        if (const std::optional<int> answer = hook(request))
            return *answer;
    MessageBoxDialog box(request, Window::FromHandle(owner));
    box.SetOwnerHandle(owner);
    const int result = box.DoModal();
    return result < 0 ? static_cast<int>(EscapeAnswer(style)) : result;
}

}  // namespace plat::ui
