// The test kernel's shared state.
#include "control/tests/fake_kernel_state.h"

void FakeKernelState::Reset() { *this = FakeKernelState(); }

int FakeKernelState::Count(const std::string& name) const
{
    int n = 0;
    for (const auto& c : calls)
        n += c.name == name;
    return n;
}

const FakeKernelCall* FakeKernelState::Last(const std::string& name) const
{
    // The pointer goes into the calls vector, so a later recorded call or a Reset can leave it
    // dangling. Copy out what must outlive either.
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

FakeKernelState& FakeKernel()
{
    static FakeKernelState state;
    return state;
}
