// Host layer: inline editing of the toolkit's text components: styles, limits and value texts.
#include "application/win32/sk3atx/controls/sk3atx_InlineEdit.h"

#include "platform/loop/keys.h"
#include "platform/sys/codepage.h"

namespace {

// Writes or measures; a text that does not fit leaves an empty buffer.
int32_t Finish(char* out, int32_t outSize, int32_t used)
{
    if (out && outSize > 0)
        out[used < outSize ? used : 0] = 0;
    return used;
}

void Put(char* out, int32_t outSize, int32_t* used, char c)
{
    if (out && *used + 1 < outSize)
        out[*used] = c;
    ++*used;
}

}  // namespace

uint32_t InlineEdit_Style(int32_t type, uint32_t flags, tova_bool disabled, tova_bool readOnly, uint32_t* exStyle)
{
    uint32_t style;
    switch (type) {
    case 10: style = kInline_Multiline | kInline_VScroll | kInline_HScroll; break;
    case 1: style = kInline_Password | kInline_AutoHScroll; break;
    case 0: style = kInline_AutoHScroll; break;
    default: style = kInline_Multiline | kInline_AutoHScroll; break;
    }
    if (disabled)
        style |= kInline_Disabled;
    if (readOnly)
        style |= kInline_ReadOnly;
    *exStyle = kInline_ExClientEdge;
    if (flags & 1) {
        style |= kInline_Right;
        *exStyle |= kInline_ExRight | kInline_ExLeftScrollBar;
    }
    return style;
}

int32_t InlineEdit_MaxLength(int32_t componentMaxLength)
{
    // The toolkit keeps a field of limit 0 unlimited: taken as a limit here,
    // the field refused all typing and lost its value when the edit ended.
    return componentMaxLength <= 0 ? 0x7FFFFFFF : componentMaxLength;
}

int32_t InlineEdit_MinHeight(int32_t ascent, int32_t descent) { return ascent + descent + 6; }

int32_t InlineEdit_WideLength(const char* text, int32_t length)
{
    int32_t count = 0;
    for (int32_t i = 0; i < length; ++count)
        i += (plat::IsAnsiLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length) ? 2 : 1;
    return count;
}

tova_bool InlineEdit_TakesKey(uint32_t virtualKey, int32_t wideLength, int32_t maxLength)
{
    switch (virtualKey) {
    case plat::vk::Tab:
        return 0;
    case plat::vk::Back:
    case plat::vk::End:
    case plat::vk::Home:
    case plat::vk::Left:
    case plat::vk::Up:
    case plat::vk::Right:
    case plat::vk::Down:
    case plat::vk::Insert:
    case plat::vk::Delete:
        return 1;
    default:
        return wideLength < maxLength;
    }
}

tova_bool InlineEdit_TakesChar(uint32_t code, int32_t wideLength, int32_t maxLength)
{
    if (code == plat::vk::Tab)
        return 0;
    // Backspace arrives as a character too and must work at the limit, and
    // so must select all, copy and cut, which add no text: refused, a full
    // field could not be selected to be emptied or retyped.
    constexpr uint32_t kSelectAll = 0x01, kCopy = 0x03, kCut = 0x18;
    if (code == plat::vk::Back || code == kSelectAll || code == kCopy || code == kCut)
        return 1;
    return wideLength < maxLength;
}

int32_t InlineEdit_CutLength(const char* text, int32_t length, int32_t maxLength)
{
    if (maxLength < 0 || length <= maxLength)
        return length;
    int32_t at = 0;
    while (at < maxLength) {
        const int32_t step = plat::IsAnsiLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        if (at + step > maxLength)
            return maxLength - 1;  // the cut would split this character
        at += step;
    }
    return at;
}

int32_t InlineEdit_TextAreaText(const char* value, int32_t length, char* out, int32_t outSize)
{
    int32_t used = 0;
    for (int32_t i = 0; value && i < length; ++i) {
        const char c = value[i];
        if (c == '\n') {
            Put(out, outSize, &used, '\r');
            Put(out, outSize, &used, '\n');
        } else {
            Put(out, outSize, &used, c == '\t' ? ' ' : c);
        }
    }
    return Finish(out, outSize, used);
}

int32_t InlineEdit_ValueText(const char* text, int32_t length, char* out, int32_t outSize)
{
    int32_t used = 0;
    for (int32_t i = 0; text && i < length; ++i) {
        if (text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')
            continue;
        Put(out, outSize, &used, text[i]);
    }
    return Finish(out, outSize, used);
}
