// The page model, browser core and layout of the BREK05-1st handsets (no
// script engine, DOM or browsing modes), which the oldest build shares.
#pragma once

#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

inline constexpr uint32_t kBrek051BrowserCoreRules =
    tova2::TOVA_BROWSER_RULE_NO_SCRIPTS | tova2::TOVA_BROWSER_RULE_NO_MODES | tova2::TOVA_BROWSER_RULE_SHARED_IFRAMES |
    tova2::TOVA_BROWSER_RULE_STYLE_BASE_PANE;
inline constexpr uint32_t kBrek051HTMLParserFlags = tova2::TOVA_HTML_CLASS_NO_SCRIPTS;
inline constexpr uint32_t kBrek051PageMakerFlags = tova2::TOVA_PAGEMAKER_CLASS_NO_SCRIPTS;
inline constexpr uint32_t kBrek051StyleSheetFlags = tova2::TOVA_CSS_SETTINGS_LITERAL_URL;
inline constexpr uint32_t kBrek051EditorRules = tova2::TOVA_EDITOR_RULE_IMAGE_SIZE_NOW |
                                                tova2::TOVA_EDITOR_RULE_REQUEST_BITS |
                                                tova2::TOVA_EDITOR_RULE_AREA_ACTIVATION;
