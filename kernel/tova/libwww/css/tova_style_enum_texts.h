// Texts of the style enums 0 to 208, shared by the store's debug texts and the
// style-sheet keyword tables, which map CSS keywords onto them at compile time.
#pragma once

#include "tova/libwww/css/tova_style.h"

// Turns a style enum number into its text by plain indexing, so each string must sit at the
// position equal to its enum value: "100" is 0, "900" is 8, "absolute" is 9. A string inserted or
// dropped in the middle shifts the meaning of those after it. The array bound rejects surplus
// strings at compile time, but a missing one would leave a null pointer at the end. Spelling is
// mixed: "e_resize" has an underscore where "ew-resize" has a hyphen, so a text is not necessarily
// the CSS spelling. Being inline, the table is one object shared by all sources that include it.
inline constexpr const char* cTova_StyleEnumTexts[TOVA_STYLE_ENUM_UNDEFINED + 1] = {
    "100", "200", "300", "400", "500", "600", "700", "800", "900", "absolute", "alias", "all", "all-scroll",
    "armenian", "auto", "baseline", "bidi_override", "block", "bold", "bolder", "border-box", "both", "bottom",
    "capitalize", "cell", "center", "circle", "cjk_ideographic", "close_quote", "col-resize", "collapse", "cols",
    "compact", "condensed", "content-box", "context-menu", "copy", "crosshair", "dashed", "decimal",
    "decimal_leading_zero", "default", "disc", "dotted", "double", "e_resize", "embed", "ew-resize", "expanded",
    "extra_condensed", "extra_expanded", "fixed", "georgian", "groove", "groups", "hebrew", "help", "hidden", "hide",
    "hiragana", "hiragana_iroha", "inherit", "inline", "inline_block", "inline_table", "inset", "inside", "invert",
    "italic", "justify", "katakana", "katakana_iroha", "large", "larger", "left", "lighter", "list_item",
    "lower_alpha", "lower_greek", "lower_latin", "lower_roman", "lowercase", "ltr", "marker", "medium", "middle",
    "move", "n_resize", "narrower", "ne_resize", "nesw-resize", "no_close_quote", "no-drop", "no_open_quote",
    "no_repeat", "none", "normal", "not-allowed", "nowrap", "ns-resize", "nw_resize", "nwse-resize", "oblique",
    "open_quote", "outset", "outside", "pointer", "pre", "pre_line", "pre_wrap", "progress", "relative", "repeat",
    "repeat_x", "repeat_y", "ridge", "right", "row-resize", "rows", "rtl", "run_in", "s_resize", "scroll",
    "se_resize", "semi_condensed", "semi_expanded", "separate", "show", "small", "small_caps", "smaller", "solid",
    "square", "static", "sub", "super", "sw_resize", "table", "table_caption", "table_cell", "table_column",
    "table_column_group", "table_footer_group", "table_header_group", "table_row", "table_row_group", "text",
    "text_bottom", "text_top", "thick", "thin", "top", "ultra_condensed", "ultra_expanded", "upper_alpha",
    "upper_latin", "upper_roman", "uppercase", "vertical-text", "visible", "w_resize", "wait", "wider", "x_large",
    "x_small", "xx_large", "xx_small", "wap_marquee", "slide", "alternate", "infinite", "true", "false", "up", "down",
    "fast", "slow", "hand", "grab", "grabbing", "zoom-in", "zoom-out", "x_center", "x_larger", "x_left", "x_right",
    "x_smaller", "x_scroll", "x_slide", "basic", "data_button", "numeric_tuning", "other_tuning", "special_1",
    "special_2", "special_3", "special_4", "misc", "240x160", "240x320", "240x480", "240x640", "240x800", "960x540",
    "720x480", "160x120", "160x240", "anonymous", "undefined"};
