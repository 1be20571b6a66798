// Serializer and deserializer: the resumable state machines over unit sources,
// unit sinks and the packed-data writer and reader.
//
// Every state change is complete before the time limit is looked at, so a run
// cut short by the limit or by a would-block answer continues exactly there.
#include "tova/libtova/coll/tova_coll_packeddata.h"
#include "tova/libtova/coll/tova_coll_page.h"

// The platform's millisecond clock. A test program without the peers runs
// without time limits.
extern "C" uint32_t tovaGetTickCountPeer() __attribute__((weak));

namespace {

// With no clock linked in the weak symbol is null and this answers 0. TimeIsUp tests the same
// symbol, so such a run never stops on time.
uint32_t NowMs() { return tovaGetTickCountPeer ? tovaGetTickCountPeer() : 0; }

// A negative limit means no limit. The unsigned difference survives the clock's wrap: start
// 0xFFFFFFF0 and now 0x10 give 0x20, 32 ms. The comparison is strict, so a limit of 10 ends the
// run at 11 ms elapsed.
bool TimeIsUp(int32_t limit_ms, uint32_t start)
{
    return limit_ms >= 0 && tovaGetTickCountPeer && uint32_t(NowMs() - start) > uint32_t(limit_ms);
}

// Both answers mean "call again later", not failure. A run returns them with its state kept.
bool IsRetry(int32_t err) { return err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP; }

// Replaces the state bits alone, so TOVA_SERIALIZER_HAS_EOF in the same word survives a state
// change.
void S_SetState(TSerializer* self, uint32_t state) { self->fFlag = (self->fFlag & ~TOVA_SERIALIZER_ST_MASK) | state; }

// Ends the run for good and folds every error but out of memory into TOVA_E_GENERIC. As the state
// becomes DONE, a later TSerializer_Run answers TOVA_E_OK, so the caller learns of the error from
// this one return value.
int32_t S_Fail(TSerializer* self, int32_t err)
{
    // The writer is told to abandon the unit before the source frees it. Without a current unit,
    // as when fNextUnit fails, neither is called.
    if (self->fUnit != nullptr) {
        self->fWriter->fUnitControl(self->fWriter, TOVA_SRLZ_UNIT_ABANDON);
        self->fSource->fFreeUnit(self->fSource, self->fUnit);
        self->fUnit = nullptr;
    }
    S_SetState(self, TOVA_SERIALIZER_ST_DONE);
    return err == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
}

void D_SetState(TDeserializer* self, uint32_t state)
{
    self->fFlag = (self->fFlag & ~TOVA_DESERIALIZER_ST_MASK) | state;
}

// Ends the run like S_Fail, but it is the sink that is told of the abandoned unit, and only when
// it supplies fEndUnit.
int32_t D_Fail(TDeserializer* self, int32_t err)
{
    if (self->fUnit != nullptr) {
        if (self->fSink->fEndUnit) self->fSink->fEndUnit(self->fSink, self->fUnit, TOVA_DESERIALIZER_END_ABANDONED);
        self->fUnit = nullptr;
    }
    D_SetState(self, TOVA_DESERIALIZER_ST_DONE);
    return err == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
}

}  // namespace

// ---- Serializer ----------------------------------------------------------------------------

tova_bool TSerializer_Initialize(TSerializer* self, TSerializerSource* in_source, TPackedDataWriterOps* in_writer)
{
    self->fFlag = TOVA_SERIALIZER_ST_NEXT_UNIT;
    self->fSource = in_source;
    self->fWriter = in_writer;
    self->fUnit = nullptr;
    // Lives on this stack frame, and fModuleName points into it, so the writer must take what it
    // needs before fSetVerInfo returns.
    TSrlzVerInfo info;
    memset(&info, 0, sizeof(info));
    info.fModuleName = info.fNameBuf;
    // The callback is optional: without it the writer gets a zeroed record with an empty name
    // buffer.
    if (in_source->fGetVerInfo && !in_source->fGetVerInfo(in_source, &info)) return tova_false;
    // Any answer but TOVA_E_OK, a would-block one included, makes initialization fail.
    return in_writer->fSetVerInfo(in_writer, &info) == TOVA_E_OK;
}

int32_t TSerializer_Run(TSerializer* self, int32_t in_time_limit_ms)
{
    if (TSerializer_State(self) == TOVA_SERIALIZER_ST_DONE) return TOVA_E_OK;
    const uint32_t start = NowMs();
    TPackedDataWriterOps* w = self->fWriter;
    for (;;) {
        int32_t err;
        switch (TSerializer_State(self)) {
        case TOVA_SERIALIZER_ST_NEXT_UNIT: {
            void* unit = nullptr;
            // The source cannot ask to wait here: any answer besides TOVA_E_OK and TOVA_E_EOF
            // fails the run.
            err = self->fSource->fNextUnit(self->fSource, &unit);
            if (err == TOVA_E_EOF) {
                w->fSetEnd(w);
                self->fFlag |= TOVA_SERIALIZER_HAS_EOF;
                // The end shares the flush state of unit data. It relies on the writer answering
                // TOVA_E_EOF once drained after fSetEnd; TOVA_E_OK would lead back to WRITE_UNIT,
                // where there is no unit any more.
                S_SetState(self, TOVA_SERIALIZER_ST_FLUSH_WRITE);
            } else if (err == TOVA_E_OK) {
                self->fUnit = unit;
                S_SetState(self, TOVA_SERIALIZER_ST_BEGIN_UNIT);
            } else {
                return S_Fail(self, err);
            }
            break;
        }
        case TOVA_SERIALIZER_ST_BEGIN_UNIT:
            err = w->fUnitControl(w, TOVA_SRLZ_UNIT_BEGIN);
            if (err == TOVA_E_OK) S_SetState(self, TOVA_SERIALIZER_ST_WRITE_UNIT);
            else if (IsRetry(err)) S_SetState(self, TOVA_SERIALIZER_ST_FLUSH_BEGIN);
            else return S_Fail(self, err);
            break;
        case TOVA_SERIALIZER_ST_WRITE_UNIT:
            // After a would-block answer and a flush this is called again with the same unit, so
            // the source has to remember how far it got in it. Unlike the unit controls, only
            // TOVA_E_WOULDBLOCK leads to a flush here; TOVA_E_IOSLEEP fails the run.
            err = self->fSource->fWriteUnit(self->fSource, self->fUnit, w);
            if (err == TOVA_E_OK) S_SetState(self, TOVA_SERIALIZER_ST_END_UNIT);
            else if (err == TOVA_E_WOULDBLOCK) S_SetState(self, TOVA_SERIALIZER_ST_FLUSH_WRITE);
            else return S_Fail(self, err);
            break;
        case TOVA_SERIALIZER_ST_END_UNIT:
            err = w->fUnitControl(w, TOVA_SRLZ_UNIT_END);
            if (err == TOVA_E_OK) {
                // The unit is freed only once the writer has accepted its end, since a refused end
                // is repeated after a flush and a failure still has to abandon it.
                self->fSource->fFreeUnit(self->fSource, self->fUnit);
                self->fUnit = nullptr;
                S_SetState(self, TOVA_SERIALIZER_ST_NEXT_UNIT);
            } else if (IsRetry(err)) {
                S_SetState(self, TOVA_SERIALIZER_ST_FLUSH_END);
            } else {
                return S_Fail(self, err);
            }
            break;
        case TOVA_SERIALIZER_ST_FLUSH_WRITE:
        case TOVA_SERIALIZER_ST_FLUSH_BEGIN:
        case TOVA_SERIALIZER_ST_FLUSH_END: {
            const uint32_t state = TSerializer_State(self);
            err = w->fFlush(w);
            if (err == TOVA_E_OK) {
                // Each flush state stands for the step that was refused and leads back to it: a
                // refused BEGIN is flushed in FLUSH_BEGIN and then tried again.
                S_SetState(self, state == TOVA_SERIALIZER_ST_FLUSH_WRITE   ? TOVA_SERIALIZER_ST_WRITE_UNIT
                                 : state == TOVA_SERIALIZER_ST_FLUSH_BEGIN ? TOVA_SERIALIZER_ST_BEGIN_UNIT
                                                                           : TOVA_SERIALIZER_ST_END_UNIT);
            } else if (err == TOVA_E_EOF) {
                S_SetState(self, TOVA_SERIALIZER_ST_DONE);
                return TOVA_E_OK;
            } else if (IsRetry(err)) {
                // The state stays a flush state, so the next run starts with fFlush rather than
                // with the refused step.
                return err;
            } else {
                return S_Fail(self, err);
            }
            break;
        }
        default: return S_Fail(self, TOVA_E_GENERIC);
        }
        // Looked at after a step, so every call makes at least one step even with a limit of 0.
        if (TimeIsUp(in_time_limit_ms, start)) return TOVA_E_WOULDBLOCK;
    }
}

void TSerializer_Terminate(TSerializer* self)
{
    // Only a finished serializer may be terminated. This puts it back to work: the caller has to
    // run it again to flush the end mark set here.
    TOVA_ASSERT(TSerializer_State(self) == TOVA_SERIALIZER_ST_DONE);
    if (self->fUnit != nullptr) {
        tovaDebugAssertFailPeer("self->fUnit == tova_nil", __FILE__, __LINE__, nullptr, nullptr);
    }
    self->fWriter->fSetEnd(self->fWriter);
    self->fFlag |= TOVA_SERIALIZER_HAS_EOF;
    S_SetState(self, TOVA_SERIALIZER_ST_FLUSH_WRITE);
}

void TSerializer_Finalize(TSerializer* /*self*/) {}

int32_t TSerializer_WriteInt(TPackedDataWriterOps* in_writer, int32_t in_value)
{
    TSerializerValue v{nullptr, in_value, 0, 0};
    return in_writer->fWriteValue(in_writer, TOVA_SRLZ_TYPE_INT, &v);
}

int32_t TSerializer_WriteBool(TPackedDataWriterOps* in_writer, tova_bool in_value)
{
    TSerializerValue v{nullptr, in_value, 0, 0};
    return in_writer->fWriteValue(in_writer, TOVA_SRLZ_TYPE_BOOL, &v);
}

int32_t TSerializer_WriteBytes(TPackedDataWriterOps* in_writer, const void* in_bytes, int32_t in_len)
{
    TSerializerValue v{in_bytes, 0, in_len, 0};
    return in_writer->fWriteValue(in_writer, TOVA_SRLZ_TYPE_BYTES, &v);
}

int32_t TSerializer_WriteText(TPackedDataWriterOps* in_writer, const char* in_text, int32_t in_len,
                              int32_t in_charset)
{
    TSerializerValue v{in_text, 0, in_len, in_charset};
    return in_writer->fWriteValue(in_writer, TOVA_SRLZ_TYPE_TEXT, &v);
}

// ---- Deserializer --------------------------------------------------------------------------

tova_bool TDeserializer_Initialize(TDeserializer* self, TDeserializerSink* in_sink, TPackedDataReaderOps* in_reader)
{
    // Starts with a fill, as the reader has been given no data to look for a unit in yet.
    self->fFlag = TOVA_DESERIALIZER_ST_FILL_NEXT;
    self->fSink = in_sink;
    self->fReader = in_reader;
    self->fUnit = nullptr;
    return tova_true;
}

int32_t TDeserializer_Run(TDeserializer* self, int32_t in_time_limit_ms)
{
    if ((self->fFlag & TOVA_DESERIALIZER_ST_MASK) == TOVA_DESERIALIZER_ST_DONE) return TOVA_E_OK;
    const uint32_t start = NowMs();
    TPackedDataReaderOps* r = self->fReader;
    for (;;) {
        int32_t err;
        const uint32_t state = self->fFlag & TOVA_DESERIALIZER_ST_MASK;
        switch (state) {
        case TOVA_DESERIALIZER_ST_NEXT_UNIT:
            err = r->fBeginUnit(r);
            if (err == TOVA_E_EOF) {
                // fUnit still holds the last unit read, as it is not cleared between units; it is
                // nil when the data held none.
                if (self->fSink->fEndUnit) self->fSink->fEndUnit(self->fSink, self->fUnit, TOVA_DESERIALIZER_END_ALL);
                self->fUnit = nullptr;
                D_SetState(self, TOVA_DESERIALIZER_ST_DONE);
                return TOVA_E_OK;
            }
            if (err == TOVA_E_WOULDBLOCK) {
                // Would-block asks for more data, but the reader has already met its end: the data
                // stops short, and D_Fail reports that as TOVA_E_GENERIC.
                if (self->fFlag & TOVA_DESERIALIZER_FLAG_EOF) return D_Fail(self, TOVA_E_INVAL);
                D_SetState(self, TOVA_DESERIALIZER_ST_FILL_NEXT);
            } else if (err == TOVA_E_OK) {
                void* unit = nullptr;
                if (!self->fSink->fNewUnit(self->fSink, &unit)) return D_Fail(self, TOVA_E_NOMEM);
                self->fUnit = unit;
                D_SetState(self, TOVA_DESERIALIZER_ST_READ_UNIT);
            } else {
                return D_Fail(self, err);
            }
            break;
        case TOVA_DESERIALIZER_ST_READ_UNIT:
            // Called again with the same unit after a fill, so the sink has to be able to take up
            // a partly read unit.
            err = self->fSink->fReadUnit(self->fSink, self->fUnit, r);
            if (err == TOVA_E_OK) {
                D_SetState(self, TOVA_DESERIALIZER_ST_NEXT_UNIT);
            } else if (err == TOVA_E_WOULDBLOCK) {
                if (self->fFlag & TOVA_DESERIALIZER_FLAG_EOF) return D_Fail(self, TOVA_E_INVAL);
                D_SetState(self, TOVA_DESERIALIZER_ST_FILL_READ);
            } else {
                return D_Fail(self, err);
            }
            break;
        case TOVA_DESERIALIZER_ST_FILL_NEXT:
        case TOVA_DESERIALIZER_ST_FILL_READ:
            // Holds because both states that ask for a fill fail first when the end flag is set.
            TOVA_ASSERT(!(self->fFlag & TOVA_DESERIALIZER_FLAG_EOF));
            err = r->fFill(r);
            if (err == TOVA_E_EOF) {
                // The end of input is not yet the end of the run: data already buffered may hold
                // further units, so parsing goes on and fBeginUnit decides when all is read.
                self->fFlag |= TOVA_DESERIALIZER_FLAG_EOF;
                err = TOVA_E_OK;
            }
            if (err == TOVA_E_OK) {
                D_SetState(self, state == TOVA_DESERIALIZER_ST_FILL_NEXT ? TOVA_DESERIALIZER_ST_NEXT_UNIT
                                                                         : TOVA_DESERIALIZER_ST_READ_UNIT);
            } else if (IsRetry(err)) {
                return err;
            } else {
                return D_Fail(self, err);
            }
            break;
        default: return D_Fail(self, TOVA_E_GENERIC);
        }
        if (TimeIsUp(in_time_limit_ms, start)) return TOVA_E_WOULDBLOCK;
    }
}

void TDeserializer_Finalize(TDeserializer* /*self*/) {}

int32_t TDeserializer_ReadInt(TPackedDataReaderOps* in_reader, int32_t* out_value)
{
    TSerializerValue v;
    const int32_t err = in_reader->fReadValue(in_reader, TOVA_SRLZ_TYPE_INT, &v);
    // On an error the caller's variable keeps its old value.
    if (err == TOVA_E_OK) *out_value = v.fInt;
    return err;
}

int32_t TDeserializer_ReadBool(TPackedDataReaderOps* in_reader, tova_bool* out_value)
{
    TSerializerValue v;
    const int32_t err = in_reader->fReadValue(in_reader, TOVA_SRLZ_TYPE_BOOL, &v);
    if (err == TOVA_E_OK) *out_value = v.fInt;
    return err;
}

int32_t TDeserializer_ReadBytes(TPackedDataReaderOps* in_reader, const uint8_t** out_bytes, int32_t* out_len)
{
    // Not initialized: its fields may be used only after fReadValue answers TOVA_E_OK.
    TSerializerValue v;
    const int32_t err = in_reader->fReadValue(in_reader, TOVA_SRLZ_TYPE_BYTES, &v);
    if (err == TOVA_E_OK) {
        *out_bytes = static_cast<const uint8_t*>(v.fPointer);
        *out_len = v.fLength;
    }
    return err;
}

int32_t TDeserializer_ReadText(TPackedDataReaderOps* in_reader, const char** out_text, int32_t* out_len)
{
    // The text is handed on as the reader's pointer and length, without a copy; nothing here adds
    // a terminator, so callers must go by the length.
    TSerializerValue v;
    const int32_t err = in_reader->fReadValue(in_reader, TOVA_SRLZ_TYPE_TEXT, &v);
    if (err == TOVA_E_OK) {
        *out_text = static_cast<const char*>(v.fPointer);
        *out_len = v.fLength;
    }
    return err;
}
