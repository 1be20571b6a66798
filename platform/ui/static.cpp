// Drawn controls: static text, one or more lines, left, centred or right.
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui::detail {

std::string WithoutMnemonics(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

namespace {

void Paint(WindowHandle w)
{
    auto dc = gfx::WindowDrawContext(w);
    if (!dc)
        return;
    const Rect client = WindowClientRect(w);
    const uint32_t style = WindowStyle(w);
    gfx::FillRect(*dc, client, SystemColor(SysColor::ButtonFace));
    Rect inside = client;
    if (style & ss::Sunken) {
        DrawSunkenEdge(*dc, client);
        inside = {client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    }
    const text::Font* font = ControlFont(w);
    const gfx::ColorRef ink = SystemColor(WindowIsEnabled(w) ? SysColor::ButtonText : SysColor::GrayText);
    const std::string raw = WindowGetText(w);
    const std::string text = (style & ss::NoPrefix) ? raw : WithoutMnemonics(raw);
    dc->intersectClip(inside);
    int32_t y = inside.top;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const int32_t width = TextWidth(font, line);
        int32_t x = inside.left;
        if ((style & 3) == ss::Center)
            x = inside.left + (inside.width() - width) / 2;
        else if ((style & 3) == ss::Right)
            x = inside.right - width;
        TextDraw(*dc, font, x, y, line, ink);
        y += TextHeight(font);
        start = end + 1;
    }
}

}  // namespace

LResult StaticProcedure(WindowHandle w, MessageId message, WParam wParam, LParam lParam)
{
    namespace m = plat::msg;
    switch (message) {
    case m::Create:
        AttributesFromCreate(w, lParam);
        return 0;
    case m::NcDestroy:
        AttributesForget(w);
        return 0;
    case m::Paint:
        Paint(w);
        return 0;
    case m::SetText:
    case m::Enable:
    case m::Size:
    case m::Show:
        Invalidate(w);
        return message == m::SetText ? 1 : 0;
    default:
        return WindowDefaultProcedure(w, message, wParam, lParam);
    }
}

}  // namespace plat::ui::detail
