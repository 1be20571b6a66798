// Fuzz target of a page's pos: links: the query read into a position
// request, the operator URL it names made the target, and every form the
// request is sent in (parameter arrays, post data of both encodings, the
// query URL).
//
// Input: one option byte (bit 0: the target charset differs from the
// source's, so the operator URL is converted before it is escaped), then
// the link. Results must be among the documented ones, the parameters within
// the record's eight fields, the link's result code one of the three, and
// every run must leave the tank as it was; a failed check aborts.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "package/brek/tova_posrequest.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tova_urlstring.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

bool Documented(int32_t result) { return result == TOVA_E_OK || result == TOVA_E_INVAL || result == TOVA_E_NOMEM; }

void Forms(const TPosRequest& request)
{
    TPosParams params;
    const int32_t made = PosRequest_MakeParams(&request, &params);
    if (!Documented(made) || (made == TOVA_E_OK && (params.fCount < 0 || params.fCount > kPosKey_Count)))
        abort();
    for (int32_t i = 0; made == TOVA_E_OK && i < params.fCount; ++i)
        if (!params.fNames[i] || !params.fValues[i] || params.fFlags[i] != 0)
            abort();
    PosParams_Release(&params);
    for (int32_t encoding : {TOVA_CONTENT_POST_URLENCODED, TOVA_CONTENT_POST_MULTIPART}) {
        TPostData* data = nullptr;
        const int32_t posted = PosRequest_MakePostData(&request, &data, encoding);
        if (posted != TOVA_E_OK && data)
            abort();
        if (data) {
            tova_vhandle body = tova_vhandle_nil;
            int32_t length = -1;
            if (TPostData_MakeData(data, &body, &length) == TOVA_E_OK && (!body || length < 0))
                abort();
            if (body)
                tova_std_vhandle_free(body);
            TPostData_Delete(data);
        }
    }
    TURLString url = tova_handle_nil;
    const int32_t built = PosRequest_MakeURL(&request, nullptr, &url);
    if (!Documented(built) || (built == TOVA_E_OK) != (url != tova_handle_nil))
        abort();
    if (url)
        TFixedString_Delete(url);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string text;
    if (!FuzzOptionByteAndBody(data, size, 1 << 16, gArea, int32_t(sizeof gArea), &bits, &text))
        return 0;
    const TTankUsage before = FuzzTankUsage();
    {
        TPosRequest request;
        PosRequest_Init(&request);
        if (bits & 1)
            PosRequest_SetCharsets(&request, 2, 1);
        int32_t given = -1;
        const int32_t parsed = PosRequest_ParsePosURL(&request, text.data(), int32_t(text.size()), &given);
        if (!Documented(parsed) || (parsed == TOVA_E_OK && given != kPosLink_Neither && given != kPosLink_Address &&
                                    given != kPosLink_Position))
            abort();
        if (parsed == TOVA_E_OK && request.fOperatorURL) {
            const TURLStringText target(request.fOperatorURL);
            if (!Documented(PosRequest_SetTargetURL(&request, target.Text(), target.Length())))
                abort();
        }
        if (parsed == TOVA_E_OK)
            Forms(request);
        PosRequest_Clear(&request);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
