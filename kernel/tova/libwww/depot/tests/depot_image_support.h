// Shared fixture of the image tests: a started depot whose class decodes GIF,
// image inclusions made from bytes and a recording layout tree.
#pragma once

#include <algorithm>

#include "tova/libcodec/tova_decoder_gif.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/depot/tests/depot_event_support.h"
#include "tova/libwww/depot/tests/depot_test_support.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"


class DepotImageTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        Start();
        SetDocURL("http://example.test/page.html");
        GIFDecoder_Initialize(&fGif);
        ASSERT_EQ(TPageDepotClass_RegisterDecoder(&fClass, kGifType, &fGif.fBase), 1);
        TPageDepot_SetEventTree(&fDepot, &fTree.fProcs);
    }

    // A new inclusion of the type for the URL, its content requested.
    tova_pix Requested(const char* url, int32_t type)
    {
        TContentRequest request;
        const TURLString u = FixedString_NewCS(url);
        EXPECT_EQ(TContentRequest_InitWithURL(&request, nullptr, 0x120, TOVA_CONTENT_METHOD_GET, tova_handle_nil, u, 1,
                                              nullptr),
                  TOVA_E_OK);
        TFixedString_AddRefCount(u, -1);
        tova_pix pix = tova_pix_nil;
        EXPECT_GE(TPageDepot_RequestInclusion(&fDepot, &request, type, -1, TOVA_DEPOT_REQINCL_SHARE_NONE, &pix), 0);
        TContentRequest_Tidy(&request);
        return pix;
    }

    // An image inclusion of the URL whose content holds the bytes.
    tova_pix Image(const char* url, const Bytes& data, bool finished = true)
    {
        const tova_pix pix = Requested(url, TOVA_PAGEINCL_TYPE_IMAGE);
        EXPECT_EQ(TPageDepot_InitImageInclusion(&fDepot, pix, 0, TOVA_IMAGEINC_OPEN), 1);
        TContent* content = Inclusion(pix).fContent;
        TContent_SetContentType(content, kGifType, tova_true);
        EXPECT_TRUE(TContent_WriteData(content, data.data(), int32_t(data.size())));
        if (finished) TContent_EndWrite(content);
        return pix;
    }

    // Steps the depot's images until they rest (or n steps have run).
    void Steps(int32_t n = 20)
    {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t headers = TPageDepot_StepInclusions(&fDepot, 1);
            if (TPageDepot_StepImages(&fDepot) == INT_MAX && headers == INT_MAX) break;
        }
    }

    TPageInclusionImagePart Part(tova_pix pix) { return TPageDepot_ImagePart(&fDepot, pix); }

    // An element node with an event target that records the image events it gets.
    tova_pix ElementWithListener(uintptr_t node)
    {
        fTree.Add(node, fTree.fRoot ? fTree.fRoot : 0);
        const tova_pix target = TPageDepot_NewEventTarget(&fDepot, node, 0, 0);
        fTree.fNodes[node].fTarget = target;
        for (int32_t type : {TOVA_IMAGEEVENT_LOAD, TOVA_IMAGEEVENT_ERROR}) {
            const tova_pix l = TPageDepot_NewCallbackListener(
                &fDepot, type, 0,
                [](TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* e) {
                    gEvents->push_back(int32_t(e->fTarget) * 100 + e->fEventType->fID);
                },
                nullptr, 0);
            TPageDepot_AddListener(&fDepot, target, l);
        }
        return target;
    }

    static inline std::vector<int32_t>* gEvents = nullptr;
    std::vector<int32_t> fEvents;
    FakeLayoutTree fTree;
    TGIFDecoderClass fGif{};

    void TearDown() override
    {
        gEvents = nullptr;
        DepotTest::TearDown();
    }
};
