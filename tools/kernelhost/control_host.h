// kernelhost's road through the control: create it by class id, drive it, print its events.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ControlHostOptions {
    std::string kernel;                   // kernel library name or path
    std::optional<int32_t> id;            // version id; the kernel's own answer when empty
    std::string url;                      // opened after the start when not empty
    int runMs = 0;                        // how long the loop runs after the start
    std::optional<int> untilSlot;         // stop running at the event of this callback slot
    std::string keys;                     // handset key codes, comma-separated
    std::string size;                     // WxH of the browser window, 240x320 when empty
    std::vector<std::string> prefs;       // NAME=VALUE preference puts
};

// Creates the control through the class registry (registering the control
// library beside the program when the class is not registered yet), connects
// a sink that prints "event DISPID NAME ARGS..." for every event, and runs
// LoadKernel, the preference puts, StartBrowser, the URL and keys, the loop
// and EndBrowser, printing "result NAME CODE" for each. Returns 0 when the
// browser started and ended, 1 when it did not, 2 for a bad option.
int RunThroughControl(const ControlHostOptions& options);
