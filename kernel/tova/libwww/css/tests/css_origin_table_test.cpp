// The element style origin each sheet origin of the lookup maps to: the page
// depot stamps applied declarations with it, and the cascade of element styles
// ranks them by it.
#include <gtest/gtest.h>

#include "tova/libwww/css/tova_css_lookup.h"

namespace {

TEST(CSSOriginTable, EachSheetOriginHasItsElementStyleOrigin)
{
    const struct {
        int32_t fSheet;
        uint8_t fElement;
    } cases[] = {
        {TOVA_CSS_STYLE_TYPE_DEFAULT, 32},
        {TOVA_CSS_STYLE_TYPE_USER, 64},
        {TOVA_CSS_STYLE_TYPE_AUTHOR, 128},
        {TOVA_CSS_STYLE_TYPE_STYLEATTR, 160},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cTova_CSSOriginToElementStyleOrigin[c.fSheet], c.fElement) << "sheet origin " << c.fSheet;
    EXPECT_EQ(TOVA_CSS_STYLE_TYPE_DEFAULT, 0);
    EXPECT_EQ(TOVA_CSS_STYLE_TYPE_STYLEATTR, 3);
}

}  // namespace
