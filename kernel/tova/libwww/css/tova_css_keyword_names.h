// The value keywords of style sheets in id order: the one list that the lexer's
// table and the property table (which names its keywords) are both built from.
#pragma once

#include <cstdint>

// Gives each value keyword a number, its position in this array, and turns a name back into that
// number by a linear search. The position is the id, so "inherit" is 0, "block" is 1 and "compact"
// is 2, and inserting or moving a name renumbers what follows it. The keyword table relies on the
// order as well: it treats the names from "bold" to "900" as one run of ids. Because the search is
// constexpr, other code can take ids by name at compile time instead of writing numbers down.
inline constexpr const char* cTova_CSSValueKeywordNames[248] = {
    "inherit", "block", "compact", "inline", "marker", "run-in", "table", "close-quote", "inline-block",
    "inline-table", "list-item", "no-close-quote", "no-open-quote", "open-quote", "table-caption", "table-cell",
    "table-column", "table-row", "table-column-group", "table-footer-group", "table-header-group",
    "table-row-group", "blink", "bolder", "both", "bottom", "caption", "circle", "decimal", "disc", "embed",
    "fixed", "hebrew", "hide", "icon", "inside", "justify", "large", "larger", "lighter", "ltr", "menu", "middle",
    "nowrap", "outside", "pre", "pre-line", "pre-wrap", "repeat-x", "repeat-y", "rtl", "scroll", "show", "small",
    "smaller", "square", "static", "sub", "super", "text-top", "top", "visible", "wider", "x-large", "x-small",
    "xx-large", "xx-small", "absolute", "armenian", "baseline", "bidi-override", "capitalize", "cjk-ideographic",
    "collapse", "decimal-leading-zero", "georgian", "hiragana", "hiragana-iroha", "katakana", "katakana-iroha",
    "line-through", "lower-alpha", "lower-greek", "lower-latin", "lower-roman", "lowercase", "message-box",
    "narrower", "no-repeat", "overline", "relative", "separate", "small-caption", "status-bar", "text-bottom",
    "transparent", "underline", "upper-alpha", "upper-latin", "upper-roman", "uppercase", "none", "center",
    "repeat", "dashed", "dotted", "double", "groove", "hidden", "inset", "outset", "ridge", "solid", "thick",
    "thin", "medium", "auto", "left", "right", "default", "e-resize", "help", "invert", "move", "n-resize",
    "pointer", "progress", "s-resize", "text", "w-resize", "wait", "crosshair", "ne-resize", "nw-resize",
    "se-resize", "sw-resize", "landscape", "portrait", "avoid", "crop", "cross", "always", "above", "behind",
    "below", "child", "code", "digits", "far-left", "fast", "faster", "female", "high", "higher", "level", "loud",
    "low", "lower", "male", "mix", "once", "silent", "slow", "slower", "soft", "x-fast", "x-high", "x-loud",
    "x-low", "x-slow", "x-soft", "center-left", "center-right", "continuous", "far-right", "left-side", "leftwards",
    "right-side", "rightwards", "spell-out", "all", "bold", "condensed", "expanded", "extra-condensed",
    "extra-expanded", "italic", "normal", "oblique", "semi-condensed", "semi-expanded", "small-caps",
    "ultra-condensed", "ultra-expanded", "100", "200", "300", "400", "500", "600", "700", "800", "900", "alias",
    "all-scroll", "border-box", "cell", "col-resize", "content-box", "context-menu", "copy", "ew-resize",
    "nesw-resize", "no-drop", "not-allowed", "ns-resize", "nwse-resize", "row-resize", "vertical-text",
    "-wap-marquee", "slide", "alternate", "infinite", "true", "false", "hand", "grab", "grabbing", "zoom-in",
    "zoom-out", "basic", "data-button", "numeric-tuning", "other-tuning", "special-1", "special-2", "special-3",
    "special-4", "misc", "240x160", "240x320", "240x480", "240x640", "240x800", "960x540", "720x480", "160x120",
    "160x240",
};

// The id of a value keyword (compared ignoring ASCII case), -1 for none.
constexpr int32_t CSSKeyword_ValueId(const char* name, int32_t length)
{
    // The search folds the letters of the given name but not those of the table, so an entry with
    // a capital letter could not be found. An empty name runs through the whole table and gives
    // -1, as no entry is empty.
    for (int32_t id = 0; id < 248; ++id) {
        const char* k = cTova_CSSValueKeywordNames[id];
        int32_t i = 0;
        for (; i < length && k[i]; ++i) {
            char x = name[i], y = k[i];
            if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
            if (x != y) break;
        }
        // Both texts must end together. Without the test for the terminator "in" would match
        // "inline", and without the length test "table-cell" would match "table", whose comparison
        // stops at the end of the shorter keyword.
        if (i == length && k[i] == 0) return id;
    }
    return -1;
}
