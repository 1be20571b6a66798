// Stand-ins for the browser parts that come later; see the header.
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libtova/clib/tova_clib.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

void TContentClass_Initialize(TContentClass* self)
{
    std::memset(self, 0, sizeof *self);
    for (TContentChannelSlot& slot : self->fChannels)
        slot.fSchemeId = -1;
}

int32_t TContentClass_Progress(TContentClass* self, int32_t* out_active)
{
    *out_active = 0;
    return self->fProgressProc ? self->fProgressProc(self, out_active) : TBROWSER_WAIT_IDLE;
}

tova_bool TContentClass_RegisterChannel(TContentClass* self, int32_t in_id, void* in_channel)
{
    TContentChannelSlot* free_slot = nullptr;
    for (TContentChannelSlot& slot : self->fChannels) {
        if (slot.fSchemeId == in_id) {
            slot.fChannel = in_channel;
            return tova_true;
        }
        if (slot.fSchemeId == -1 && !free_slot)
            free_slot = &slot;
    }
    if (!free_slot)
        return tova_false;
    *free_slot = TContentChannelSlot{in_id, in_channel};
    return tova_true;
}

void TContentClass_UnregisterChannel(TContentClass* self, int32_t in_id)
{
    for (TContentChannelSlot& slot : self->fChannels)
        if (slot.fSchemeId == in_id)
            slot = TContentChannelSlot{-1, nullptr};
}

void* TContentClass_Channel(TContentClass* self, int32_t in_id)
{
    for (TContentChannelSlot& slot : self->fChannels)
        if (slot.fSchemeId == in_id)
            return slot.fChannel;
    return nullptr;
}

tova_bool TContentClass_SetSizeLimit(TContentClass* self, int32_t in_type, int32_t in_bytes)
{
    int32_t i = 0;
    while (i < self->fSizeLimitCount && self->fSizeLimits[i].fType != in_type)
        ++i;
    if (i == TCONTENT_SIZE_LIMIT_SLOTS)
        return tova_false;
    if (i == self->fSizeLimitCount)
        ++self->fSizeLimitCount;
    self->fSizeLimits[i] = TContentSizeLimit{in_type, in_bytes};
    return tova_true;
}

int32_t TContentClass_SizeLimit(const TContentClass* self, int32_t in_type)
{
    for (int32_t i = 0; i < self->fSizeLimitCount; ++i)
        if (self->fSizeLimits[i].fType == in_type)
            return self->fSizeLimits[i].fBytes;
    return -1;
}

int32_t TContentRequest_SchemeId(const TContentRequest* request)
{
    if (!request->fURL)
        return -1;
    const int32_t length = TFixedString_Length(request->fURL);
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(request->fURL));
    int32_t i = 0;
    while (i < length && ((block->fText[i] | 0x20) >= 'a' && (block->fText[i] | 0x20) <= 'z'))
        ++i;
    const int32_t id = i > 0 && i < length && block->fText[i] == ':' ? 0 : -1;
    tova_std_handle_unlock(request->fURL);
    return id;
}

uint32_t THTTPChannel_RequestLoadFlags(const THTTPChannel* channel) { return channel ? channel->fLoadFlags : 0; }


}  // namespace tova2
