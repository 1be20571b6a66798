// The test kernel's shared state: what it was called with, and what it answers.
//
// Every test kernel library links this one state library, and so do the
// tests, so a test sees the calls of whichever test kernel the control loaded
// and decides its answers.
#pragma once

#include "common/kernel_abi.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#define FAKE_KERNEL_API __attribute__((visibility("default")))

struct FakeArg {
    enum class Kind { Int, Text, Pointer };
    Kind kind = Kind::Int;
    int64_t value = 0;
    bool nullText = false;
    std::string text;
    void* pointer = nullptr;

    [[nodiscard]] int32_t Int() const { return static_cast<int32_t>(value); }
    template <typename T>
    [[nodiscard]] T* As() const
    {
        return static_cast<T*>(pointer);
    }
};

struct FakeKernelCall {
    std::string name;
    std::vector<FakeArg> args;
};

struct FAKE_KERNEL_API FakeKernelState {
    std::vector<FakeKernelCall> calls;
    std::optional<int32_t> version;  // the answer of GetActiveXVersion; the build's own id when empty
    int32_t startResult = 0;
    TCallbackProcs procs{};
    TCallbackUser user = 0;
    bool hasProcs = false;
    // Called inside the export (the call lock is held); its result is the
    // export's result.
    std::map<std::string, std::function<int32_t(FakeKernelCall&)>> handlers;

    void Reset();
    [[nodiscard]] int Count(const std::string& name) const;
    // The last call of an export; nullptr when there was none.
    [[nodiscard]] const FakeKernelCall* Last(const std::string& name) const;
};

FAKE_KERNEL_API FakeKernelState& FakeKernel();
