// Controls that live in a window of their container.
//
// The container activates a control in place inside one of its windows; the
// control then makes its own child window there and keeps it until it is
// deactivated. Window handles are the window layer's 32-bit handles.
#pragma once

#include "platform/com/unknown.h"

#include <cstdint>

namespace plat {

class IWindowedControl : public IUnknown {
public:
    // Creates the control's window as a child of `parent` with the given
    // rectangle (parent client coordinates). A second activation moves the
    // existing window.
    virtual HResult ActivateInPlace(uint32_t parent, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Destroys the control's window.
    virtual HResult DeactivateInPlace() = 0;
    // The control's window, 0 while it has none.
    virtual HResult GetControlWindow(uint32_t* window) = 0;
};

}  // namespace plat
