// The "Property" keys of a handset skin: one table for the skin's values, its key file and its archive.
//
// Rows are in the order the key file is read and written and the skin
// archive stores them. Each row gives the key's form, its built-in value and
// its read rule: Any (as read), a range (clamped), NonNeg (negative
// components raised to 0) or Flag (any non-zero value reads as 1). Texts
// marked Picture name a file in the terminal folder.
#pragma once

#include <cstdint>
#include <string>

#include "app/shell/settings_file.h"

namespace sk3 {

// Holds one table of skin keys and expands it into the code that must agree on them.
// SK3_SKIN_PROPERTIES takes six macros, one per form of row, and each use passes its own set: one
// makes the members of SkinProperties, the others the calls in VisitSkinProperties and
// VisitSkinPropertyPairs. A new row thus reaches the struct and both visits at once, in the same
// place. A SkinRule goes with each integer to the visitor, which has to apply it, as the visits
// themselves do not. ArchiveReader takes values by position and ignores the names, so moving,
// adding or removing a row changes the archive layout.
struct SkinRule {
    // Any is the default, so a SkinRule made with empty braces leaves the value as read.
    enum class Kind { Any, Range, NonNeg, Flag } kind = Kind::Any;
    // Of the rules below, just those made by Range() set the bounds; the constants leave both at
    // 0.
    int32_t low = 0;
    int32_t high = 0;
};
inline constexpr SkinRule kAny{};
// Point and size rows hand no rule to the visitor, so a visitor has to raise negative components
// itself, as ArchiveReader does with std::max.
inline constexpr SkinRule kNonNeg{SkinRule::Kind::NonNeg};
// FLAG rows have no rule column; the visit macros below supply this one.
inline constexpr SkinRule kFlag{SkinRule::Kind::Flag};
// Range(50, 1000) gives {Kind::Range, 50, 1000}. The bounds are stored unchecked, so a row must
// write the lower one first. The name does not clash with Kind::Range, because an enum class keeps
// its names in its own scope.
constexpr SkinRule Range(int32_t low, int32_t high) { return {SkinRule::Kind::Range, low, high}; }

// TEXT(name, default, picture) INT(name, default, rule) FLAG(name, default)
// POINT(name, x, y) SIZE(name, cx, cy) RECT(name, left, top, right, bottom):
// points and sizes are NonNeg; rectangles are NonNeg in the key file and kept
// as stored in the archive.
#define SK3_SKIN_PROPERTIES(TEXT, INT, FLAG, POINT, SIZE, RECT)   \
    TEXT(SkinKernelName, "nexasim_0101.dll", false)               \
    INT(SkinKernelVersion, 130, kAny)                             \
    TEXT(TemplateName, "", false)                                 \
    TEXT(PrefSchemes, "http:// https:// file://", false)          \
    INT(SkinBrowserFrameWidth, 0, Range(0, 9))                    \
    INT(SkinBrowserFrameColorTL, 0xC0C0C0, kAny)                  \
    INT(SkinBrowserFrameColorBR, 0xE0E0E0, kAny)                  \
    INT(SkinScrollTop, -1, kAny)                                  \
    INT(SkinSplitLineColor, 0, kAny)                              \
    INT(SkinMessageStatusWidth, 0, kNonNeg)                       \
    INT(SkinWindowReduction, 0, kNonNeg)                          \
    INT(SkinDisplayUseMemory, 0, kAny)                            \
    RECT(SkinDisplayUseMemoryArea, 240, 635, 260, 735)            \
    INT(SkinDisplayUseMemoryBaseColor, 0xF8E4D8, kAny)            \
    INT(SkinDisplayUseMemoryLevelColor, 0xF88000, kAny)           \
    INT(SkinDisplayUseMemoryPeakColor, 0x3C3CEC, kAny)            \
    FLAG(SkinDisplayUseMemoryFrame, 1)                            \
    INT(SkinLogWindowArrang, 1, kAny)                             \
    SIZE(SkinLogWindowSize, 400, 400)                             \
    INT(SkinSoftkeyLeft, 0, kAny)                                 \
    INT(SkinSoftkeyMiddle, 0, kAny)                               \
    INT(SkinSoftkeyRight, 0, kAny)                                \
    INT(SkinSoftkeyAutoMode, 0, kAny)                             \
    RECT(SkinSoftkeyArea, 41, 361, 281, 381)                      \
    INT(SkinSoftkeyGap, 3, kNonNeg)                               \
    INT(SkinSoftkeyEnaBaseColor, 0xF0E0C0, kAny)                  \
    INT(SkinSoftkeyEnaTextColor, 0, kAny)                         \
    INT(SkinSoftkeyDisBaseColor, 0x808080, kAny)                  \
    INT(SkinSoftkeyDisTextColor, 0, kAny)                         \
    INT(SkinBrowserArrang, 5, kAny)                               \
    SIZE(SkinBrowserWindowSize, 240, 320)                         \
    INT(SkinBrowserBaseColor, 0, kAny)                            \
    INT(SkinBrowserImageID, 0, kAny)                              \
    TEXT(SkinBrowserImageName, "", true)                          \
    RECT(SkinBrowserImageRect, 0, 0, 0, 0)                        \
    POINT(SkinBrowserImageOffset, 0, 0)                           \
    INT(SkinSelectSkinOnBrowserToolbar, 0, kNonNeg)               \
    FLAG(SkinBrowserToolbarVisible, 0)                            \
    FLAG(SkinBrowserURLbarVisible, 0)                             \
    SIZE(SkinSize, 256, 392)                                      \
    RECT(SkinBrowserArea, 0, 0, 240, 320)                         \
    INT(SkinBaseColor, 0xFFFFFF, kAny)                            \
    INT(SkinBaseImageID, 0, kAny)                                 \
    TEXT(SkinBaseImageName, "", true)                             \
    RECT(SkinBaseImageRect, 0, 0, 0, 0)                           \
    POINT(SkinBaseImageOffset, 0, 0)                              \
    INT(SkinTelImageID, 293, kAny)                                \
    TEXT(SkinTelImageName, "", true)                              \
    RECT(SkinTelImageRect, 0, 0, 256, 392)                        \
    POINT(SkinTelImageOffset, 0, 0)                               \
    INT(SkinSelectSkinOnToolbar, 0, kNonNeg)                      \
    INT(SkinRepeatTime1st, 500, Range(50, 1000))                  \
    INT(SkinRepeatTime2nd, 50, Range(50, 1000))                   \
    INT(SkinLongPushTime, 2000, Range(1000, 5000))                \
    FLAG(PrefFitIntoPane, 1)                                      \
    FLAG(PrefEnableWordwrap, 0)                                   \
    FLAG(PrefProgressiveDisplayContent, 0)                        \
    FLAG(PrefEnableTabIndex, 0)                                   \
    FLAG(PrefAnimateImage, 1)                                     \
    FLAG(PrefEnableKinsoku, 0)                                    \
    FLAG(PrefDisplayTable, 1)                                     \
    FLAG(PrefEnableJavaScript, 0)                                 \
    FLAG(PrefEnableScrollbar, 0)                                  \
    INT(PrefBaseLineGap, 0, Range(0, 99))                         \
    INT(PrefCanvasMarginWidth, 0, Range(0, 50))                   \
    INT(PrefCanvasMarginHeight, 0, Range(0, 50))                  \
    INT(PrefBlinkOnPeriod, 500, Range(0, 2000))                   \
    INT(PrefBlinkOffPeriod, 500, Range(0, 2000))                  \
    INT(PrefSingleSelectDefaultSize, 1, Range(1, 5))              \
    INT(PrefMultipleSelectDefaultSize, 1, Range(1, 10))           \
    INT(PrefTextAreaDefaultRows, 2, Range(1, 10))                 \
    INT(PrefTextAreaDefaultCols, 20, Range(10, 255))              \
    FLAG(PrefUseBoldFont, 0)                                      \
    FLAG(PrefUseItalicFont, 0)                                    \
    FLAG(PrefUseUnderlinedFont, 0)                                \
    FLAG(PrefEnableMarquee, 1)                                    \
    FLAG(PrefEnableBlink, 1)                                      \
    FLAG(PrefEnableSup, 0)                                        \
    FLAG(PrefEnableSub, 0)                                        \
    FLAG(PrefUseStrikedFont, 0)                                   \
    FLAG(PrefEnableFrameSet, 0)                                   \
    FLAG(PrefEnableIFrame, 0)                                     \
    INT(PrefCSSMode, 1, kAny)                                     \
    TEXT(PrefDefaultStyleSheet, "", false)                        \
    INT(PrefMaxPageSize, 102400, Range(1024, 9216000))            \
    INT(PrefHeapSize, 2097152, Range(0, 1073741824))              \
    INT(PrefMaxHistories, 20, Range(0, 100))                      \
    INT(PrefCacheMode, 1, kAny)                                   \
    INT(PrefL1CacheEntries, 100, Range(0, 10))                    \
    INT(PrefL1CacheTotalSize, 512000, Range(0, 9216000))          \
    INT(PrefL1CacheContentSize, 102400, Range(0, 9216000))        \
    INT(PrefL2CacheEntries, 0, Range(0, 10))                      \
    INT(PrefL2CacheTotalSize, 0, Range(0, 9216000))               \
    INT(PrefL2CacheContentSize, 0, Range(0, 9216000))             \
    TEXT(PrefFontFaceFixed, "", false)                            \
    TEXT(PrefFontFaceProportional, "", false)                     \
    INT(PrefGrayScaleTransparency, 0, Range(0, 99))               \
    INT(PrefColorMode, 5, kAny)                                   \
    INT(PrefHTTPConnectTimeout, 0, Range(0, 180000))              \
    INT(PrefCookieMode, 0, kAny)                                  \
    INT(PrefMaxTotalCookies, 1000, Range(0, 1000))                \
    INT(PrefMaxCookiesPerDomain, 10, Range(0, 10))                \
    INT(PrefMaxLengthPerCookie, 4096, Range(0, 4096))             \
    INT(PrefMaxVisits, 100, kAny)                                 \
    INT(PrefDaysToExpireVisits, -1, Range(-1, 1))                 \
    FLAG(PrefEnableMouseEvent, 0)                                 \
    INT(PrefLangset, 0, kAny)                                     \
    FLAG(PrefDisplayImage, 1)                                     \
    INT(PrefFontSize1, 16, Range(1, 99))                          \
    INT(PrefFontSize2, 16, Range(1, 99))                          \
    INT(PrefFontSize3, 16, Range(1, 99))                          \
    INT(PrefFontSize4, 20, Range(1, 99))                          \
    INT(PrefFontSize5, 24, Range(1, 99))                          \
    INT(PrefFontSize6, 24, Range(1, 99))                          \
    INT(PrefFontSize7, 24, Range(1, 99))                          \
    TEXT(PrefUserAgent, "", false)

// One member per key, with its built-in value.
struct SkinProperties {
// The table puts no semicolons between its rows, so each macro passed to it has to end its own
// declaration or statement. The picture mark is dropped here, as it matters just to the visitors.
#define SK3_SKIN_TEXT_MEMBER(name, def, picture) std::string name = def;
// The rule is dropped: a built-in value is stored as the row writes it, without passing through a
// read rule. INT(SkinScrollTop, -1, kAny) becomes int32_t SkinScrollTop = -1.
#define SK3_SKIN_INT_MEMBER(name, def, rule) int32_t name = def;
// Flags are held as int32_t and not bool, so a visitor can take them by int32_t reference through
// the same integer call as the other numbers.
#define SK3_SKIN_FLAG_MEMBER(name, def) int32_t name = def;
#define SK3_SKIN_POINT_MEMBER(name, x, y) CPoint name{x, y};
#define SK3_SKIN_SIZE_MEMBER(name, cx, cy) CSize name{cx, cy};
// The four numbers are edges, not a corner and a size: RECT(SkinSoftkeyArea, 41, 361, 281, 381) is
// 240 wide and 20 high.
#define SK3_SKIN_RECT_MEMBER(name, l, t, r, b) CRect name{l, t, r, b};
    // The macros are matched by position, in the order TEXT, INT, FLAG, POINT, SIZE, RECT. Those
    // for points and sizes both take three arguments, so the preprocessor would accept them
    // swapped. The comma inside a rule such as Range(0, 9) does not split the argument, because
    // parentheses enclose it.
    SK3_SKIN_PROPERTIES(SK3_SKIN_TEXT_MEMBER, SK3_SKIN_INT_MEMBER, SK3_SKIN_FLAG_MEMBER, SK3_SKIN_POINT_MEMBER,
                        SK3_SKIN_SIZE_MEMBER, SK3_SKIN_RECT_MEMBER)
#undef SK3_SKIN_TEXT_MEMBER
#undef SK3_SKIN_INT_MEMBER
#undef SK3_SKIN_FLAG_MEMBER
#undef SK3_SKIN_POINT_MEMBER
#undef SK3_SKIN_SIZE_MEMBER
#undef SK3_SKIN_RECT_MEMBER
};

// Visits every key of a (const or changeable) SkinProperties in table
// order: the visitor has text(name, text, bool picture), integer(name, value,
// SkinRule), point(name, value), size(name, value), rect(name, value) (flags
// come as integers with the Flag rule).
template <typename Properties, typename Visitor>
void VisitSkinProperties(Properties& p, Visitor& v)
{
// #name turns the row's name into the key text the visitor receives, so renaming a row renames the
// key along with the member. The member itself is passed, so a visitor taking a reference can
// change it when p is not const.
#define SK3_SKIN_TEXT_VISIT(name, def, picture) v.text(#name, p.name, picture);
// A rule such as Range(0, 9) is a temporary that ends with the call; a visitor that needs it later
// must copy it, not keep a reference.
#define SK3_SKIN_INT_VISIT(name, def, rule) v.integer(#name, p.name, rule);
#define SK3_SKIN_FLAG_VISIT(name, def) v.integer(#name, p.name, kFlag);
// The row's built-in x and y are not passed; a visitor that wants them can take them from a fresh
// SkinProperties.
#define SK3_SKIN_POINT_VISIT(name, x, y) v.point(#name, p.name);
// Sizes need a call of their own because CSize names its parts cx and cy, where CPoint has x and
// y.
#define SK3_SKIN_SIZE_VISIT(name, cx, cy) v.size(#name, p.name);
#define SK3_SKIN_RECT_VISIT(name, l, t, r, b) v.rect(#name, p.name);
    // The calls run one after another in row order, which lets ArchiveReader take each value from
    // the stream at its place. If a call throws, the rows before it are already changed and the
    // later ones are not; ReadSkin visits a copy, which is then dropped.
    SK3_SKIN_PROPERTIES(SK3_SKIN_TEXT_VISIT, SK3_SKIN_INT_VISIT, SK3_SKIN_FLAG_VISIT, SK3_SKIN_POINT_VISIT,
                        SK3_SKIN_SIZE_VISIT, SK3_SKIN_RECT_VISIT)
#undef SK3_SKIN_TEXT_VISIT
#undef SK3_SKIN_INT_VISIT
#undef SK3_SKIN_FLAG_VISIT
#undef SK3_SKIN_POINT_VISIT
#undef SK3_SKIN_SIZE_VISIT
#undef SK3_SKIN_RECT_VISIT
}

// Visits the same key of two property sets together: text(name, a, b,
// picture), integer(name, a, b, rule), point(name, a, b), size(name, a, b),
// rect(name, a, b).
template <typename A, typename B, typename Visitor>
void VisitSkinPropertyPairs(A& a, B& b, Visitor& v)
{
// One key text serves both members, since both come from the same row. A and B are separate
// template types, so one set can be const while the other is changed.
#define SK3_SKIN_TEXT_PAIR(name, def, picture) v.text(#name, a.name, b.name, picture);
// Both values share the row's one rule. The macro neither compares nor copies them; that is left
// to the visitor.
#define SK3_SKIN_INT_PAIR(name, def, rule) v.integer(#name, a.name, b.name, rule);
#define SK3_SKIN_FLAG_PAIR(name, def) v.integer(#name, a.name, b.name, kFlag);
#define SK3_SKIN_POINT_PAIR(name, x, y) v.point(#name, a.name, b.name);
#define SK3_SKIN_SIZE_PAIR(name, cx, cy) v.size(#name, a.name, b.name);
// The last parameter is called bottom because the body uses the function's own b. Were it called
// b, a row ending in 735 would turn b.name into 735 followed by the member name, which does not
// compile.
#define SK3_SKIN_RECT_PAIR(name, l, t, r, bottom) v.rect(#name, a.name, b.name);
    // Each pair is finished before the next row starts, so a visitor that copies from one set to
    // the other and throws midway leaves the target partly updated.
    SK3_SKIN_PROPERTIES(SK3_SKIN_TEXT_PAIR, SK3_SKIN_INT_PAIR, SK3_SKIN_FLAG_PAIR, SK3_SKIN_POINT_PAIR,
                        SK3_SKIN_SIZE_PAIR, SK3_SKIN_RECT_PAIR)
#undef SK3_SKIN_TEXT_PAIR
#undef SK3_SKIN_INT_PAIR
#undef SK3_SKIN_FLAG_PAIR
#undef SK3_SKIN_POINT_PAIR
#undef SK3_SKIN_SIZE_PAIR
#undef SK3_SKIN_RECT_PAIR
}

}  // namespace sk3
