// The scan library's system initialisation: creates the shared store and
// fills it with the configuration, the signature database, its index and
// the module image. It runs once, before any process opens the library.
#pragma once

#include <cstdint>

enum : uint32_t {
    kZynErrorModuleImage = 0x03000008,
};

// The store lock's name: one scan of all attached processes at a time.
inline constexpr char kZynStoreLockName[] = "shmsem";

// 0, or -1 with the reason in the error word.
[[nodiscard]] int ZynSystemInitialize();
