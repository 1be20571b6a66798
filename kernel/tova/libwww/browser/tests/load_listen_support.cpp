/*
 * Records load and unload events as text lines. ListenForLoads names an element and hangs two
 * listeners on its event target; both call Hear, which looks the name up in gNames and appends to
 * gHeard. TakeLoadEvents empties only gHeard, while ForgetLoadListeners clears both globals, which
 * otherwise carry over into the next test.
 */
#include "tova/libwww/browser/tests/load_listen_support.h"

#include <initializer_list>
#include <map>
#include <utility>

#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

std::vector<std::string> gHeard;
// Keyed by the layout element, which Hear expects in fTarget, not by the event target the
// listeners hang on.
std::map<std::pair<TPageDepot*, uintptr_t>, std::string> gNames;

void Hear(TPageDepot* depot, tova_pix, TPageListener*, TPageEventRecord* event)
{
    const uintptr_t target = event->fTarget;
    const auto name = gNames.find({depot, target});
    // An element without a name is still recorded, as "load ?" or "unload ?".
    gHeard.push_back((event->fEventType->fID == TOVA_PAGEEVENT_TYPEID_LOAD ? "load " : "unload ") +
                     (name != gNames.end() ? name->second : std::string("?")));
}

}  // namespace

bool ListenForLoads(TPageDepot* depot, TPageEditor* editor, tova_pix element, const std::string& name)
{
    // A repeated call keeps the first name and adds no second pair of listeners, which would
    // record each event twice.
    if (!gNames.emplace(std::make_pair(depot, uintptr_t(element)), name).second)
        return true;
    tova_pix target = TPageEditor_Read(editor, element, &TEditorElement::fEventTarget);
    if (!target) {
        target = TPageDepot_NewEventTarget(depot, element, TPageEditor_Read(editor, element, &TEditorElement::fDocNode), 0);
        if (!target)
            return false;
        TPageEditor_EditAs<TEditorElement>(editor, element, [&](TEditorElement* e) { e->fEventTarget = target; });
    }
    for (int32_t type : {TOVA_PAGEEVENT_TYPEID_LOAD, TOVA_PAGEEVENT_TYPEID_UNLOAD}) {
        const tova_pix listener = TPageDepot_NewCallbackListener(depot, type, 0, Hear, nullptr, 0);
        if (!listener)
            return false;
        TPageDepot_AddListener(depot, target, listener);
    }
    return true;
}

std::vector<std::string> TakeLoadEvents()
{
    std::vector<std::string> heard;
    heard.swap(gHeard);
    return heard;
}

void ForgetLoadListeners()
{
    gHeard.clear();
    gNames.clear();
}
