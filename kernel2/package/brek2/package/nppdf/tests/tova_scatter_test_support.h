// A scripted network for the content cache: every request it opens is kept
// with its "Range:" and validator values, and a test answers it by hand.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_content_standin.h"

#include "../tova_scatter_content.h"
#include "../tova_scatter_content_neighbours.h"

namespace tova2 {

struct ScriptedRequest {
    std::string range;  // "(none)" without the header
    std::string validator;
    TContent* content;
    std::string url;
};

struct ScriptedNet {
    static inline std::vector<ScriptedRequest> sOpened;
    static inline int32_t sProgress = 0;
    static inline int32_t sRefuse = 0;  // opens refused before one goes through

    static int32_t Open(TBrowser*, TFixedString url, const char* range, TString validator, TContent** out)
    {
        *out = nullptr;
        if (sRefuse > 0) {
            --sRefuse;
            return TOVA_E_NOMEM;
        }
        TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
        if (!content) return TOVA_E_NOMEM;
        TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE | TOVA_SPEC_HAS_DATA, tova_false);
        TContentSpec_StoreStatus(content->fSpec, -1);
        std::string kept_validator;
        if (validator) {
            const auto* text = static_cast<const char*>(tova2::tova_std_vhandle_lock(validator));
            kept_validator.assign(text, size_t(TString_Length(validator)));
            tova2::tova_std_vhandle_unlock(validator);
        }
        std::string kept_url;
        if (url) {
            const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(url));
            kept_url.assign(block->fText, size_t(block->fLength));
            tova2::tova_std_handle_unlock(url);
        }
        // The script keeps its content; the opener gets one of its own over the load.
        TContent* given = TContent_Duplicate(content);
        if (!given) {
            TContent_Release(content);
            return TOVA_E_NOMEM;
        }
        sOpened.push_back({range ? range : "(none)", kept_validator, content, kept_url});
        *out = given;
        return TOVA_E_OK;
    }
    static void Progress(TBrowserPane*, TContent*, int32_t delta) { sProgress += delta; }
    static void Abort(TContent*) {}
    static TContent* Duplicate(TContent* content) { return TContent_Duplicate(content); }

    static inline const TScatterContentNet kNet{Open, Progress, Abort, Duplicate, TContent_Release};

    ScriptedNet()
    {
        sOpened.clear();
        sProgress = 0;
        sRefuse = 0;
        gTova2ScatterContentNet = &kNet;
    }
    ~ScriptedNet()
    {
        for (ScriptedRequest& r : sOpened) TContent_Release(r.content);
        sOpened.clear();
        gTova2ScatterContentNet = &kTova2ScatterContentNetDefault;
    }

    // Gives the content a response: status, header lines, the body so far.
    static void Answer(TContent* content, int32_t status, const std::string& header, const std::string& body,
                       bool done)
    {
        TContentSpec_StoreStatus(content->fSpec, status);
        TContentCoreSpec_StoreHeader(content->fSpec->fCore, String_NewCS(header.c_str()));
        if (!body.empty()) {
            tova_vhandle data = content->fSpec->fCore->fBody;
            // Under an injected failure the body may not arrive at all.
            if (!data) {
                data = tova2::tova_std_vhandle_alloc(int32_t(body.size()));
                if (!data) return;
            } else if (!tova2::tova_std_vhandle_realloc(data, int32_t(body.size()))) {
                return;
            }
            tova_mem_copy(tova2::tova_std_vhandle_lock(data), body.data(), int32_t(body.size()));
            tova2::tova_std_vhandle_unlock(data);
            TContentCoreSpec_StoreBody(content->fSpec->fCore, data, int32_t(body.size()));
            TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_HAS_DATA, tova_true);
        }
        if (done) TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, tova_true);
    }
};

// The ranges ("bytes=a-b,c-d") of the requests opened so far, as
// {first, last} with the last byte included.
inline std::vector<std::pair<int32_t, int32_t>> AskedRanges()
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (const ScriptedRequest& r : ScriptedNet::sOpened) {
        const char* at = std::strchr(r.range.c_str(), '=');
        int32_t first = 0, last = 0, used = 0;
        while (at && std::sscanf(at + 1, "%d-%d%n", &first, &last, &used) == 2) {
            ranges.push_back({first, last});
            at = std::strchr(at + 1 + used, ',');
        }
    }
    return ranges;
}

// The bytes a block lock hands out.
inline std::string BlockBytes(TScatterContent* cache, tova_pix block)
{
    uint8_t* at = nullptr;
    TScatterBlock* record = TScatterContent_LockBlock(cache, block, &at);
    std::string bytes = record && at ? std::string(reinterpret_cast<char*>(at), size_t(record->fRange.len)) : "(nil)";
    TScatterContent_UnlockBlock(cache, block);
    return bytes;
}

// "off+len" of every available block, in order.
inline std::string Blocks(TScatterContent* cache)
{
    std::string out;
    for (tova_pix b = TScatterContent_FirstBlock(cache); b; b = TScatterContent_NextBlock(cache, b)) {
        const TScatterBlock info = TScatterContent_BlockInfo(cache, b);
        if (!out.empty()) out += " ";
        out += std::to_string(info.fRange.off) + "+" + std::to_string(info.fRange.len);
    }
    return out;
}

}  // namespace tova2
