// Listeners that record the load and unload events reaching elements of a
// page depot under the names a test gives them, for tests whose headers
// cannot hold the depot's listener types.
#pragma once

#include <string>
#include <vector>

#include "tova/libtova/tova_base.h"

struct TPageDepot;
struct TPageEditor;

// A load and an unload listener on the layout element (an event target is
// made for it when it has none); once per element, later calls do nothing.
bool ListenForLoads(TPageDepot* depot, TPageEditor* editor, tova_pix element, const std::string& name);
// What was heard since the last call, as "load NAME" or "unload NAME", oldest first.
std::vector<std::string> TakeLoadEvents();
// Forgets every element listened to (a test's end).
void ForgetLoadListeners();
