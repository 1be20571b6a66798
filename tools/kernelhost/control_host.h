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
    std::vector<int32_t> keys;            // handset key codes
    int width = 240, height = 320;        // the browser window
    int zoom = 3;                         // zoom rate index
    std::vector<std::string> prefs;       // NAME=VALUE preference puts
    std::string chooseFile;               // a file chooser's answer; empty cancels it
    std::string login;                    // USER:PASSWORD a login is answered with; empty: empty fields
    std::optional<int32_t> useScript;     // the Use script setting put before the start; none: the kernel's
};

// Creates the control beside the program through the class registry: when
// the class is not registered it registers that control for the run (and
// removes the registration at the end); when another library is registered
// for it, it refuses, since it would drive another checkout's control. It
// says on stderr which control it loaded, connects a sink that prints
// "event DISPID NAME ARGS..." for every event (answering a login with the
// options' one), and runs LoadKernel, the zoom
// rate, the preference puts, the Use script setting, StartBrowser, the URL and keys, the loop and
// EndBrowser, printing "result NAME CODE" for each; a failure says why on
// stderr. Returns 0 when the browser started and ended, 1 when it did not.
int RunThroughControl(const ControlHostOptions& options);
