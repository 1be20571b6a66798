// Host layer: what each area of the host layer keeps during one run of the
// core, in one record that the browser glue holds.
//
// The areas keep their run's state here rather than in variables of their
// own files: the glue resets the whole record when the core starts and once
// it has ended, so that a restart never sees what a previous run left. The
// network area's record belongs to the network library (its peers also build
// without the glue) and is reset along with this one.
#pragma once

#include "application/win32/sk3atx/content/sk3atx_ContentArea.h"
#include "application/win32/sk3atx/controls/sk3atx_ControlsArea.h"
#include "application/win32/sk3atx/display/sk3atx_DisplayArea.h"
#include "application/win32/sk3atx/input/sk3atx_InputArea.h"
#include "application/win32/sk3atx/net/sk3atx_NetArea.h"
#include "application/win32/sk3atx/services/sk3atx_ServicesArea.h"
#include "application/win32/sk3atx/startup/sk3atx_StartupArea.h"

struct THostAreas {
    TContentArea fContent;
    TControlsArea fControls;
    TDisplayArea fDisplay;
    TInputArea fInput;
    TServicesArea fServices;
    TStartupArea fStartup;
};

// The record of the browser glue (which exists from the library's load).
THostAreas& HostAreas();
// Every area as it is before a run (the network area's record included),
// after what the areas own is given back. A display mode that a test chose
// is kept.
void HostAreas_Reset(THostAreas* areas);
