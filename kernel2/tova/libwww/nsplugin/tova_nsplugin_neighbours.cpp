/*
 * Keeps one embed-window table and one start-request callback for the whole program, whichever
 * pane is asked about; both start nil, and until a callback is set a start request just answers
 * false.
 */
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {

namespace {
const TNSPluginEmbedProcs* gEmbedProcs = nullptr;
TNSPluginStartRequestProc gStartRequest = nullptr;
}  // namespace

const TNSPluginEmbedProcs* TNSPlugin_PaneEmbedProcs(TBrowserPane*) { return gEmbedProcs; }
void TNSPlugin_SetEmbedProcs(const TNSPluginEmbedProcs* procs) { gEmbedProcs = procs; }

tova_bool TNSPlugin_PostStartRequest(TNSPlugin* registry, tova_pix class_pix, tova_pix instance, TBrowserPane* pane,
                                     int32_t mime_id)
{
    return gStartRequest ? gStartRequest(registry, class_pix, instance, pane, mime_id) : tova_false;
}
void TNSPlugin_SetStartRequestProc(TNSPluginStartRequestProc proc) { gStartRequest = proc; }

}  // namespace tova2
