// The handset key codes a kernel's SendButtonAction takes, and the virtual keys it sends them as.
#pragma once

#include <cstdint>

#include "platform/loop/keys.h"

struct THandsetKey {
    int32_t fCode;
    uint32_t fVirtualKey;
};

// Searched in this order; the first row of a code counts.
inline constexpr THandsetKey kHandsetKeys[] = {
    {0, plat::vk::Digit0}, {1, plat::vk::Digit1},  {2, plat::vk::Digit2},  {3, plat::vk::Digit3},
    {4, plat::vk::Digit4}, {5, plat::vk::Digit5},  {6, plat::vk::Digit6},  {7, plat::vk::Digit7},
    {8, plat::vk::Digit8}, {9, plat::vk::Digit9},  {10, plat::vk::A},      {11, plat::vk::S},
    {12, plat::vk::Return}, {13, plat::vk::Escape}, {14, plat::vk::Up},    {15, plat::vk::Down},
    {16, plat::vk::Left},  {17, plat::vk::Right},  {18, plat::vk::Prior},  {19, plat::vk::Next},
    {20, plat::vk::F6},    {21, plat::vk::F7},     {261, plat::vk::F},     {523, plat::vk::Home},
    {524, plat::vk::End},
};

// The row of a handset key code; nil for a code no key is sent for.
constexpr const THandsetKey* HandsetKeyOf(int32_t code)
{
    for (const THandsetKey& key : kHandsetKeys)
        if (key.fCode == code)
            return &key;
    return nullptr;
}
