// Host layer: what both code lines' native form controls show and decide alike.
#include "application/win32/sk3atx/controls/sk3atx_FormControlFace.h"

#include <string>

#include "platform/gfx/gfx.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"

namespace ui = plat::ui;

namespace {

bool CheckStyle(uint32_t style) { return (style & 6) != 0; }

void LabelPaint(plat::WindowHandle w)
{
    auto dcOpt = plat::gfx::WindowDrawContext(w);
    if (!dcOpt)
        return;
    plat::gfx::DrawContext& dc = *dcOpt;
    const plat::Rect client = plat::WindowClientRect(w);
    plat::gfx::FillRect(dc, client, ui::SystemColor(ui::SysColor::ButtonFace));
    const int32_t stored = NativeLabel_FontHeight(w);
    const plat::text::Font* font = ui::GothicFont(stored ? stored : -client.height());
    // Captions hold "&&" for each "&" of the value: drawn, it shows once.
    const std::string caption = ui::WithoutMnemonics(plat::WindowGetText(w));
    const plat::WindowHandle button = plat::WindowParent(w);
    const bool push = !CheckStyle(ui::WindowStyle(button));
    const bool pressed = push && (plat::MessageSend(button, ui::msg::BmGetState, 0, 0) & ui::kPushed) != 0;
    const int32_t th = ui::TextHeight(font), tw = ui::TextWidth(font, caption);
    int32_t x = client.left, y = client.top + (client.height() - th) / 2;
    if (push)
        x = client.left + (client.width() - tw) / 2;
    if (pressed) {
        ++x;
        ++y;
    }
    dc.intersectClip(client);
    ui::TextDraw(dc, font, x, y, caption, ui::SystemColor(ui::SysColor::ButtonText));
    dc.removeClip();
}

int32_t MeasureChar(void* user, const char* ch, int32_t bytes)
{
    return ui::TextWidth(static_cast<const plat::text::Font*>(user), std::string_view(ch, static_cast<size_t>(bytes)));
}

int32_t ComboLineWidth(plat::WindowHandle combo) { return plat::WindowClientRect(combo).width() - ui::kVScrollWidth - 2; }

}  // namespace

void NativeSink_Put(NativeTextSink* sink, const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i) {
        if (sink->out && sink->used + 1 < sink->size)
            sink->out[sink->used] = text[i];
        ++sink->used;
    }
}

void NativeSink_PutCS(NativeTextSink* sink, const char* text)
{
    NativeSink_Put(sink, text, static_cast<int32_t>(std::string_view(text).size()));
}

int32_t NativeSink_Finish(NativeTextSink* sink)
{
    if (sink->out && sink->size > 0)
        sink->out[sink->used < sink->size ? sink->used : 0] = 0;
    return sink->used;
}

plat::WindowHandle NativeControl_Make(std::string_view className, std::string_view text, uint32_t style,
                                      uint32_t exStyle, plat::WindowHandle parent, const plat::Rect& rect, uint32_t id)
{
    ui::ControlParams p;
    p.className = className;
    p.text = text;
    p.style = style;
    p.exStyle = exStyle;
    p.parent = parent;
    p.rect = rect;
    p.id = id;
    return ui::ControlCreate(p);
}

int32_t NativeControl_CreateLimit(int32_t maxLength) { return maxLength == -1 ? 0x7FFF : maxLength; }

int32_t NativeControl_PropertyLimit(int32_t value, int32_t current)
{
    if (value == -1)
        return 0x7FFFFFFF;
    return value < 0 ? current : value;
}

int32_t NativeButton_Caption(const char* value, int32_t length, char* out, int32_t outSize)
{
    NativeTextSink sink{out, outSize, 0};
    for (int32_t i = 0; value && i < length; ++i) {
        const char c = value[i];
        if (c == '&')
            NativeSink_Put(&sink, "&&", 2);
        else if (c == '\n' || c == '\t')
            NativeSink_Put(&sink, " ", 1);
        else
            NativeSink_Put(&sink, &c, 1);
    }
    return NativeSink_Finish(&sink);
}

NativeRect NativeLabel_Placement(uint32_t buttonStyle, int32_t width, int32_t height)
{
    if (CheckStyle(buttonStyle))
        return {18, 0, width, height};
    return {3, 4, width - 3, height - 5};
}

void NativeLabel_SetFontHeight(plat::WindowHandle label, int32_t height)
{
    if (!label)
        return;
    (void)plat::WindowSetUserData(label, static_cast<uintptr_t>(static_cast<uint32_t>(height)));
    ui::Invalidate(label);
}

int32_t NativeLabel_FontHeight(plat::WindowHandle label)
{
    return static_cast<int32_t>(static_cast<uint32_t>(plat::WindowGetUserData(label)));
}

plat::WindowHandle NativeLabel_Make(std::string_view labelClass, plat::WindowHandle button, std::string_view caption)
{
    const plat::Rect r = plat::WindowClientRect(button);
    const NativeRect at = NativeLabel_Placement(ui::WindowStyle(button), r.width(), r.height());
    const plat::WindowHandle label = NativeControl_Make(labelClass, kNative_LabelText, ui::ws::Child | ui::ws::Visible,
                                                        0, button, {at.left, at.top, at.right, at.bottom}, 0);
    if (label)
        (void)ui::ControlSetText(label, caption);
    return label;
}

void NativeLabel_FollowButton(plat::WindowHandle button, plat::WindowHandle label, plat::MessageId message)
{
    if (!label)
        return;
    switch (message) {
    case plat::msg::Size: {
        const plat::Rect r = plat::WindowClientRect(button);
        const NativeRect at = NativeLabel_Placement(ui::WindowStyle(button), r.width(), r.height());
        (void)plat::WindowSetRect(label, {at.left, at.top, at.right, at.bottom});
        ui::Invalidate(label);
        break;
    }
    case plat::msg::Char: case plat::msg::KeyDown: case plat::msg::KeyUp: case plat::msg::LButtonDoubleClick:
    case plat::msg::LButtonDown: case plat::msg::LButtonUp: case plat::msg::MouseMove: case plat::msg::Paint:
    case ui::msg::BmSetState: case ui::msg::BmSetCheck: case plat::msg::SetFocus: case plat::msg::KillFocus:
    case plat::msg::Enable:
        // The button's own face was drawn over it.
        ui::Invalidate(label);
        break;
    default:
        break;
    }
}

plat::LResult NativeLabel_Procedure(plat::WindowHandle w, plat::MessageId m, plat::WParam wp, plat::LParam lp)
{
    switch (m) {
    case plat::msg::Paint:
        LabelPaint(w);
        return 0;
    case plat::msg::SetText: {
        const plat::LResult r = plat::WindowDefaultProcedure(w, m, wp, lp);
        ui::Invalidate(w);
        return r;
    }
    // The label is part of the button's face: what it is given, the button gets.
    case plat::msg::Char:
    case plat::msg::KeyDown:
    case plat::msg::KeyUp:
    case plat::msg::LButtonDoubleClick:
    case plat::msg::LButtonDown:
    case plat::msg::LButtonUp:
        if (const plat::WindowHandle button = plat::WindowParent(w))
            return plat::MessageSend(button, m, wp, lp);
        return 0;
    default:
        return plat::WindowDefaultProcedure(w, m, wp, lp);
    }
}

int32_t NativeList_ItemHeight(int32_t fontHeight) { return (fontHeight < 0 ? -fontHeight : fontHeight) + 3; }

int32_t NativeCombo_LayoutLines(const char* text, int32_t length, int32_t width, bool wrap,
                                int32_t (*measure)(void* user, const char* ch, int32_t bytes), void* user,
                                int32_t* starts, int32_t maxLines)
{
    if (maxLines < 1 || !starts)
        return 0;
    int32_t count = 1;
    starts[0] = 0;
    int32_t x = 2;
    const std::string_view all(text ? text : "", text ? static_cast<size_t>(length) : 0);
    for (size_t at = 0; at < all.size();) {
        const size_t next = ui::CharNext(all, at);
        const int32_t w = measure(user, all.data() + at, static_cast<int32_t>(next - at));
        // A line holds at least one character, however narrow the item.
        if (wrap && x + w >= width && static_cast<int32_t>(at) > starts[count - 1]) {
            if (count == maxLines)
                break;
            starts[count++] = static_cast<int32_t>(at);
            x = 2;
        }
        x += w;
        at = next;
    }
    return count;
}

std::string NativeList_ItemText(plat::WindowHandle list, bool combo, int32_t index)
{
    std::string text;
    plat::MessageSend(list, combo ? ui::msg::CbGetLbText : ui::msg::LbGetText, static_cast<plat::WParam>(index),
                      reinterpret_cast<plat::LParam>(&text));
    return text;
}

int32_t NativeList_ItemCount(plat::WindowHandle list, bool combo)
{
    const auto n = plat::MessageSend(list, combo ? ui::msg::CbGetCount : ui::msg::LbGetCount, 0, 0);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t NativeList_WidestItem(plat::WindowHandle list, bool combo)
{
    const plat::text::Font* font = ui::ControlFont(list);
    int32_t widest = 0;
    for (int32_t i = 0, n = NativeList_ItemCount(list, combo); i < n; ++i) {
        const int32_t w = ui::TextWidth(font, NativeList_ItemText(list, combo, i));
        widest = w > widest ? w : widest;
    }
    return widest;
}

void NativeList_DrawItem(const plat::text::Font* font, std::string_view text, const ui::DrawItemInfo* info)
{
    plat::gfx::DrawContext& dc = *info->dc;
    const bool selected = (info->state & ui::ods::Selected) != 0;
    if (info->item >= 0) {
        plat::gfx::FillRect(dc, info->rect, ui::SystemColor(selected ? ui::SysColor::Highlight : ui::SysColor::Window));
        if (!font)
            font = ui::ControlFont(info->window);
        const int32_t y = info->rect.top + (info->rect.height() - ui::TextHeight(font)) / 2;
        dc.intersectClip(info->rect);
        ui::TextDraw(dc, font, info->rect.left + 2, y, text,
                     ui::SystemColor(selected ? ui::SysColor::HighlightText : ui::SysColor::WindowText));
        dc.removeClip();
    }
    if (info->state & ui::ods::Focus)
        plat::gfx::DrawFocusRect(dc, info->rect);
}

void NativeCombo_DrawItem(plat::WindowHandle combo, const plat::text::Font* font, std::string_view text,
                          const ui::DrawItemInfo* info)
{
    plat::gfx::DrawContext& dc = *info->dc;
    const bool selected = (info->state & ui::ods::Selected) != 0;
    plat::gfx::FillRect(dc, info->rect, selected ? kNative_ComboSelectedFill : 0xFFFFFF);
    if (info->item >= 0) {
        const plat::text::Font* measure = ui::ControlFont(combo);
        if (!font)
            font = measure;
        const bool field = (info->state & ui::ods::ComboBoxEdit) != 0;
        int32_t starts[256];
        const int32_t lines = NativeCombo_LayoutLines(text.data(), static_cast<int32_t>(text.size()),
                                                      info->rect.width(), !field, MeasureChar,
                                                      const_cast<plat::text::Font*>(measure), starts, 256);
        const int32_t lineHeight = ui::TextHeight(measure);
        const uint32_t ink = selected ? 0xFFFFFF : 0x000000;
        dc.intersectClip(info->rect);
        for (int32_t i = 0; i < lines; ++i) {
            const int32_t from = starts[i];
            const int32_t to = i + 1 < lines ? starts[i + 1] : static_cast<int32_t>(text.size());
            plat::Rect line{info->rect.left, info->rect.top + i * lineHeight, info->rect.right,
                            info->rect.top + (i + 1) * lineHeight};
            if (field || i + 1 == lines)
                line.bottom = info->rect.bottom;  // the last line takes the rest of the item
            if (field)
                line.top = info->rect.top;
            const int32_t y = line.top + (line.height() - ui::TextHeight(font)) / 2;
            ui::TextDraw(dc, font, line.left + 2, y, text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)),
                         ink);
        }
        dc.removeClip();
    }
    if (info->state & ui::ods::Focus)
        plat::gfx::DrawFocusRect(dc, info->rect);
}

void NativeCombo_MeasureItem(plat::WindowHandle combo, int32_t fieldHeight, std::string_view text,
                             ui::MeasureItemInfo* info)
{
    if (info->item < 0) {
        info->height = fieldHeight > 0 ? fieldHeight : info->height;
        return;
    }
    if (text.empty())
        text = "A";
    const plat::text::Font* measure = ui::ControlFont(combo);
    int32_t starts[256];
    const int32_t lines = NativeCombo_LayoutLines(text.data(), static_cast<int32_t>(text.size()), ComboLineWidth(combo),
                                                  true, MeasureChar, const_cast<plat::text::Font*>(measure), starts, 256);
    info->height = (lines > 0 ? lines : 1) * ui::TextHeight(measure);
}

int32_t Native_ScrollAmount(int32_t lineTop, int32_t lineHeight, int32_t paneHeight)
{
    if (lineTop < 0)
        return lineTop;
    if (lineTop + lineHeight > paneHeight)
        return lineTop + lineHeight - paneHeight + 6;
    return 0;
}
