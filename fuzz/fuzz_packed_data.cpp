// Fuzz target of the packed-data reader and the deserializer: stored bytes
// of any shape read by a sink that asks for any sequence of values and
// streams, the bytes arriving a few at a time.
//
// Input: a piece size byte (1-256 bytes arrive per run; 0: all at once),
// a schema byte pair (eight 2-bit value kinds: int, bool, bytes or text,
// stream; the high bit of the second byte makes the last kind a stream),
// then the stored bytes. Every value handed out must lie inside what the
// reader holds; the run must end (no endless would-block) and the tank must
// be left as it was. Else the target aborts.
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/coll/tova_coll_packeddata.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

struct Input {
    const uint8_t* fData;
    size_t fSize;
    size_t fPos = 0;
    size_t fArrived;
};

int32_t ReadInput(void* user, void* buf, int32_t room, int32_t* read)
{
    Input* in = static_cast<Input*>(user);
    *read = 0;
    if (in->fPos >= in->fSize)
        return TOVA_E_EOF;
    const size_t limit = in->fArrived < in->fSize ? in->fArrived : in->fSize;
    if (in->fPos >= limit)
        return TOVA_E_WOULDBLOCK;
    size_t n = limit - in->fPos;
    if (n > size_t(room))
        n = size_t(room);
    memcpy(buf, in->fData + in->fPos, n);
    in->fPos += n;
    *read = int32_t(n);
    return TOVA_E_OK;
}

struct Sink {
    TDeserializerSink fOps{};
    uint8_t fKinds[8];
    int32_t fStep = 0;
    bool fBegun = false;
    uint32_t fSum = 0;  // every byte handed out is read, so that a bad pointer shows

    void Touch(const void* p, int32_t n)
    {
        if (n < 0 || (n > 0 && p == nullptr))
            FuzzFail("a value outside the reader's bytes");
        const uint8_t* b = static_cast<const uint8_t*>(p);
        for (int32_t i = 0; i < n; ++i)
            fSum += b[i];
    }

    int32_t Abandon(TPackedDataReaderOps* r, int32_t err)
    {
        // A stream read that waits for input resumes where it stopped.
        if (err == TOVA_E_WOULDBLOCK && fKinds[fStep] == 3)
            return err;
        r->fUnitControl(r, TOVA_SRLZ_UNIT_ABANDON);
        fBegun = false;
        fStep = 0;
        return err;
    }

    int32_t Read(TPackedDataReaderOps* r)
    {
        if (!fBegun) {
            r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
            fBegun = true;
        }
        for (; fStep < 8; ++fStep) {
            int32_t err = TOVA_E_OK;
            TSerializerValue v;
            switch (fKinds[fStep]) {
            case 0:
            case 1: err = r->fReadValue(r, fKinds[fStep], &v); break;
            case 2:
                err = r->fReadValue(r, (fStep & 1) ? TOVA_SRLZ_TYPE_TEXT : TOVA_SRLZ_TYPE_BYTES, &v);
                if (err == TOVA_E_OK)
                    Touch(v.fPointer, v.fLength);
                break;
            default:
                for (;;) {
                    uint8_t chunk[300];
                    int32_t n = -1;
                    err = r->fReadStream(r, chunk, int32_t(sizeof chunk), &n);
                    if (n < 0 || n > int32_t(sizeof chunk))
                        FuzzFail("a stream read out of its buffer");
                    Touch(chunk, n);
                    if (err != TOVA_E_OK)
                        break;
                }
                if (err == TOVA_E_EOF)
                    err = TOVA_E_OK;
                break;
            }
            if (err != TOVA_E_OK)
                return Abandon(r, err);
        }
        r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
        fBegun = false;
        fStep = 0;
        return TOVA_E_OK;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 64 * 1024 || !FuzzStartTankAndStrings(gArea, sizeof gArea))
        return 0;
    const TTankUsage before = FuzzTankUsage();
    {
        const size_t piece = data[0];
        const uint32_t schema = uint32_t(data[1]) | uint32_t(data[2]) << 8;
        Sink sink;
        for (int32_t i = 0; i < 8; ++i)
            sink.fKinds[i] = uint8_t((schema >> (2 * i)) & 3);
        sink.fOps.fSink = &sink;
        sink.fOps.fNewUnit = [](TDeserializerSink*, void** out) -> tova_bool {
            *out = reinterpret_cast<void*>(1);
            return tova_true;
        };
        sink.fOps.fReadUnit = [](TDeserializerSink* s, void*, TPackedDataReaderOps* r) -> int32_t {
            return static_cast<Sink*>(s->fSink)->Read(r);
        };
        Input in{data + 3, size - 3, 0, piece ? 0 : SIZE_MAX};
        PackedDataReader reader;
        if (!PackedDataReader_Initialize(&reader, ReadInput, &in))
            FuzzFail("no reader");
        TPackedDataReaderOps ops;
        PackedDataReader_GetOps(&reader, &ops);
        TDeserializer des;
        TDeserializer_Initialize(&des, &sink.fOps, &ops);
        int32_t err;
        // Each run takes at least one piece, so the input is used up in that many runs.
        const size_t most = piece ? in.fSize / piece + 4 : 4;
        size_t runs = 0;
        do {
            if (piece)
                in.fArrived += piece;
            err = TDeserializer_Run(&des, -1);
        } while (err == TOVA_E_WOULDBLOCK && ++runs <= most);
        if (err == TOVA_E_WOULDBLOCK)
            FuzzFail("the reader still waits after all input arrived");
        if (err != TOVA_E_OK && err != TOVA_E_GENERIC && err != TOVA_E_NOMEM && err != TOVA_E_INVAL)
            FuzzFail("an unexpected result");
        TSrlzVerInfo info;
        ops.fGetVerInfo(&ops, &info);
        if (strlen(info.fModuleName) > TOVA_SRLZVERINFO_MAX_MODULE_LEN)
            FuzzFail("a module name longer than its buffer");
        TDeserializer_Finalize(&des);
        PackedDataReader_Finalize(&reader);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
