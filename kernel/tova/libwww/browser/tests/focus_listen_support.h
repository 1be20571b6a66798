// Listeners that record the focus and blur events reaching an event target
// of a page depot, for tests whose headers cannot hold the depot's listener types.
#pragma once

#include <utility>
#include <vector>

#include "tova/libtova/tova_base.h"

struct TPageDepot;

// Adds a focus and a blur listener to the target; false without memory.
bool ListenForFocusEvents(TPageDepot* depot, tova_pix target);
// Adds a click listener to the target; its clicks are heard with the others.
bool ListenForClicks(TPageDepot* depot, tova_pix target);
// The same, and each click it hears has its default action prevented.
bool ListenForClicksPreventing(TPageDepot* depot, tova_pix target);
// Adds a listener of the event type to the target, preventing each event it hears when asked.
bool ListenFor(TPageDepot* depot, tova_pix target, int32_t type, bool prevent);
// The events heard since the last call, as (target, event type), oldest first.
std::vector<std::pair<tova_pix, int32_t>> TakeFocusEvents();
// Whether the layout element of the event target is in the focus state.
bool HasFocusState(TPageDepot* depot, tova_pix target);
