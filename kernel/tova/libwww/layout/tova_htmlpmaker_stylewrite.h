// HTML page maker: what its two style writers share: the element names,
// the pane's page flags, and the small writes of one style value or one
// border that both the default styles and the presentational attributes use.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_style_enum_texts.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace htmlstyle {

// A style enum by its name in the store's list.
constexpr int32_t E(const char* name)
{
    for (int32_t i = 0; i <= TOVA_STYLE_ENUM_UNDEFINED; ++i) {
        const char* text = cTova_StyleEnumTexts[i];
        int32_t k = 0;
        while (text[k] != '\0' && text[k] == name[k])
            ++k;
        if (text[k] == '\0' && name[k] == '\0')
            return i;
    }
    return -1;
}

constexpr uint8_t kLock = TOVA_STYLE_FLAG_FINAL;
constexpr uint32_t kBorderGrey = 0xC0C0C0;

// Page flags of the pane the styles read: its second option word, where the
// layout finds its margin limits (0x2, 0x4) and frames shown inline (0x400).
// The pane's state flags are another word (0x2 started, 0x10 an inline
// frame's pane), which says nothing of how its page looks.
enum : uint32_t {
    kPageMaxSides = 0x2,
    kPageMaxTopBottom = 0x4,
    kPageShowNoembed = 0x10,
    kPageShowNoframes = 0x20,
};

inline const TBrowserPane* Pane(THTMLPageMaker* self) { return static_cast<const TBrowserPane*>(self->fBase.fPane); }
inline uint32_t PageFlags(THTMLPageMaker* self) { return Pane(self) ? Pane(self)->fOptionWords[1] : 0; }
inline bool ModeA(THTMLPageMaker* self) { return (self->fFlag & TOVA_HTMLPMAKER_LAYOUT_MODE_A) != 0; }
inline TPageOutline* Outline(THTMLPageMaker* self) { return THTMLPageMaker_Outline(self); }
inline const THTMLPageMakerClass* Cls(THTMLPageMaker* self) { return THTMLPageMaker_Class(self); }

inline void Enum(TStyleWriter* w, int32_t name, int32_t value, uint8_t flag = 0) { TStyleWriter_SetEnum(w, name, flag, value); }
inline void Px(TStyleWriter* w, int32_t name, int32_t value, uint8_t flag = 0)
{
    TStyleWriter_SetInteger(w, name, TOVA_STYLE_UNIT_PX | flag, TOVA_STYLE_ENUM_ANON, value);
}
inline void Em(TStyleWriter* w, int32_t name, int32_t thousandths)
{
    TStyleWriter_SetFloat(w, name, TOVA_STYLE_UNIT_EM, TOVA_STYLE_ENUM_ANON, thousandths);
}
inline void Color(TStyleWriter* w, int32_t name, uint32_t rgb) { TStyleWriter_SetColor(w, name, 0, TOVA_STYLE_ENUM_ANON, rgb); }
// Keyword values of sizes are written as integers carrying the keyword.
inline void Keyword(TStyleWriter* w, int32_t name, int32_t value, uint8_t flag = 0)
{
    TStyleWriter_SetInteger(w, name, flag, value, 0);
}
inline void Block(TStyleWriter* w) { Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK); }
inline void Hide(TStyleWriter* w) { Enum(w, TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_NONE, kLock); }
inline void Decoration(TStyleWriter* w, uint32_t bit)
{
    TStyleWriter_SetBitFlags(w, TOVA_STYLE_NAME_TEXT_DECORATION, 0, bit, tova_true);
}
inline void Inherit(TStyleWriter* w, int32_t name) { Enum(w, name, TOVA_STYLE_ENUM_INHERIT); }

constexpr int32_t kSides[4][3] = {
    {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_NAME_BORDER_TOP_COLOR},
    {TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE, TOVA_STYLE_NAME_BORDER_RIGHT_COLOR},
    {TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_NAME_BORDER_BOTTOM_COLOR},
    {TOVA_STYLE_NAME_BORDER_LEFT_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_STYLE, TOVA_STYLE_NAME_BORDER_LEFT_COLOR},
};

inline void BorderWidthsAndStyle(TStyleWriter* w, int32_t style, int32_t width)
{
    for (const auto& side : kSides) {
        Px(w, side[0], width);
        Enum(w, side[1], style);
    }
}

inline void AllBorders(TStyleWriter* w, int32_t style, int32_t width)
{
    BorderWidthsAndStyle(w, style, width);
    for (const auto& side : kSides)
        Color(w, side[2], kBorderGrey);
}

inline void BorderColors(TStyleWriter* w, uint32_t rgb)
{
    for (const auto& side : kSides)
        Color(w, side[2], rgb);
}

// Every side not kept loses its border.
inline void TableFrameSides(TStyleWriter* w, bool top, bool right, bool bottom, bool left)
{
    const bool keep[4] = {top, right, bottom, left};
    for (int32_t i = 0; i < 4; ++i) {
        if (keep[i])
            continue;
        Px(w, kSides[i][0], 0);
        Enum(w, kSides[i][1], TOVA_STYLE_ENUM_NONE);
    }
}

template <typename Proc, typename Make, size_t... I>
constexpr auto MakeTable(Make make, std::index_sequence<I...>)
{
    return std::array<Proc, sizeof...(I)>{make(int32_t(I))...};
}

}  // namespace htmlstyle
