// What the animation parameter tests share: a host parameter list made of
// name and value pairs, and a record's slice as text.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "package/brek2/package/tova_brek2_animparams.h"

namespace brek2_anim_test {

struct List {
    std::vector<std::string> fNames, fValues;
    std::vector<char*> fNamePointers, fValuePointers;
    tova2::TBrek2ParamList fList{};
    List(std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        for (const auto& p : pairs)
            fNames.emplace_back(p.first), fValues.emplace_back(p.second);
        for (size_t i = 0; i < fNames.size(); ++i) {
            fNamePointers.push_back(fNames[i].data());
            fValuePointers.push_back(fValues[i].data());
        }
        fList = {int32_t(fNames.size()), fNamePointers.data(), fValuePointers.data(), nullptr};
    }
};

inline std::string Slice(const tova2::TBrek2AnimParams& r, int32_t which)
{
    const tova2::TBrek2ParamSlice& s = r.fSlice[which];
    return s.fOffset < 0 ? "(absent)" : std::string(r.fText + s.fOffset, size_t(s.fLength));
}

}  // namespace brek2_anim_test
