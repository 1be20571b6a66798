// Host layer: the library's module state, entered by every export and tick.
//
// A host may call exports from inside a callback, so entries nest: the state
// counts them and is left only when the outermost one returns.
#pragma once

#include <cstdint>

struct TModuleState {
    int32_t fDepth;
};

TModuleState* ModuleState_Get();

// Enters the library's module state for the life of a scope, on every path.
class ModuleStateScope {
public:
    ModuleStateScope() { ++ModuleState_Get()->fDepth; }
    ~ModuleStateScope() { --ModuleState_Get()->fDepth; }
    ModuleStateScope(const ModuleStateScope&) = delete;
    ModuleStateScope& operator=(const ModuleStateScope&) = delete;
};
