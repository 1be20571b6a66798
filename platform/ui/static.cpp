// Drawn controls: static text, one or more lines, left, centred or right; and pictures.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui {

// Paints a static control as either a centred picture or lines of text, and answers the messages
// that change them. The window's style picks between the two and sets the edge, the alignment and
// whether '&' marks are taken out. Pictures are kept per window as bare pointers that the control
// neither copies nor frees, so the owner must keep a surface alive until it is replaced or the
// window is gone. Text is read from the window at each paint, so a change needs only an
// invalidation.
std::string WithoutMnemonics(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Dropping the mark and copying what follows turns "&File" into "File" and "A&&B" into
        // "A&B"; a lone '&' at the end stays.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

}  // namespace plat::ui

namespace plat::ui::detail {

void DrawImage(gfx::DrawContext& dc, const gfx::Surface& image, const Rect& into, int32_t shift)
{
    // An image larger than the area gets a start outside it and loses both sides evenly: 32 pixels
    // in a width of 20 start at -6, so columns 6 to 25 show. The test in the loop does the
    // cutting.
    const int32_t x = into.left + (into.width() - image.width()) / 2 + shift;
    const int32_t y = into.top + (into.height() - image.height()) / 2 + shift;
    for (int32_t iy = 0; iy < image.height(); ++iy)
        for (int32_t ix = 0; ix < image.width(); ++ix)
            if (x + ix >= into.left && x + ix < into.right && y + iy >= into.top && y + iy < into.bottom)
                dc.plot(x + ix, y + iy, image.pixel(ix, iy));
}

namespace {

// The pictures of picture controls, borrowed from their owners.
std::unordered_map<WindowHandle, const gfx::Surface*>& Images()
{
    static std::unordered_map<WindowHandle, const gfx::Surface*> images;
    return images;
}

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
    if ((style & ss::TypeMask) == ss::Bitmap) {
        // Uses find rather than [] so that painting adds no entry for a window without a picture.
        if (const auto found = Images().find(w); found != Images().end() && found->second)
            DrawImage(*dc, *found->second, inside, 0);
        return;
    }
    const text::Font* font = ControlFont(w);
    const gfx::ColorRef ink = SystemColor(WindowIsEnabled(w) ? SysColor::ButtonText : SysColor::GrayText);
    const std::string raw = WindowGetText(w);
    const std::string text = (style & ss::NoPrefix) ? raw : WithoutMnemonics(raw);
    // Keeps long or surplus lines off the sunken edge.
    dc->intersectClip(inside);
    int32_t y = inside.top;
    // The <= gives text ending in a newline a last empty line, and end + 1 passes the size to
    // finish: "a\nb" runs with start 0 and 2, then stops at 4.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        // Drops the rest of a "\r\n" break, which would otherwise count in the width and be drawn.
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
        // Without this, a later window given the same handle would inherit a stale picture.
        Images().erase(w);
        AttributesForget(w);
        return 0;
    case msg::StmSetImage: {
        // The first use creates a null entry, so the old picture reported is then null. Setting
        // null clears the picture but keeps the entry, which is why Paint also tests the pointer.
        const gfx::Surface*& image = Images()[w];
        const gfx::Surface* old = image;
        image = reinterpret_cast<const gfx::Surface*>(lParam);
        Invalidate(w);
        return reinterpret_cast<LResult>(old);
    }
    case msg::StmGetImage: {
        const auto found = Images().find(w);
        return reinterpret_cast<LResult>(found == Images().end() ? nullptr : found->second);
    }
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
