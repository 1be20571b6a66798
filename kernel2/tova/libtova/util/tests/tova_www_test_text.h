// The text of a string for the markup utilities' tests ("<nil>" for nil).
#pragma once

#include <string>

#include "tova/libtova/string/tova_string.h"

namespace tova2 {

inline std::string TextOf(TString s)
{
    if (!s)
        return "<nil>";
    std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)), size_t(TString_Length(s)));
    tova2::tova_std_vhandle_unlock(s);
    return text;
}

inline std::string TextOf(TFixedString s)
{
    if (!s)
        return "<nil>";
    std::string text(size_t(TFixedString_Length(s)), '?');
    tova_format_fixed_string(text.data(), s);
    return text;
}

}  // namespace tova2
