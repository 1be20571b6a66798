// The texts of the stores' strings, for the visit and stored-data tests.
#pragma once

#include <string>

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

inline std::string StoreText(tova2::TFixedString fixed)
{
    const auto* block = static_cast<const tova2::TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
    std::string text(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(fixed);
    return text;
}

// "<none>" for a missing string.
inline std::string StoreText(tova2::TString string)
{
    if (!string)
        return "<none>";
    std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)));
    tova2::tova_std_vhandle_unlock(string);
    return text;
}
