// The operator MIME writer and its collection of a whole text.
#include "package/brek2/libbrek/tova_mime_fgen.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

// Adapts the standard MIME generator to the operator's format and collects a whole message into
// one memory block. The generator and scriptor classes are copies of the standard ones with a few
// entries replaced, and a new generator is pointed at them when it is initialized. GenerateAll
// lets the generator write into a memory stream of this size and moves the bytes to a growing
// handle as the stream fills, so a message may be longer than the stream.
constexpr int32_t kStreamSize = 65536;

int32_t QuoteAllButCharset(TMIMEScriptorRecord*, const char* name, int32_t name_length, const char*, int32_t,
                           int32_t)
{
    // The length is tested first, so a shorter name is not read past its end. The result is
    // type="text/html" but charset=Shift_JIS.
    return name_length == 7 && tova_mem_compare(name, "charset", 7) == 0 ? 0 : 1;
}

TMIMEScriptorClass MakeScriptorClass()
{
    TMIMEScriptorClass cls = iTNmlScriptor;
    cls.fParamPrefix = "; ";
    cls.fQuote = QuoteAllButCharset;
    return cls;
}

tova_bool iTBREKMIMEGenerator_Initialize(TMIMEGeneratorRecord* self)
{
    self->fReciterClass = &iTNmlReciter;
    self->fScriptorClass = &iTBREKMIMEScriptor;
    return tova_true;
}

TMIMEGeneratorClass MakeGeneratorClass()
{
    TMIMEGeneratorClass cls = iTmlGenerator;
    cls.fInitialize = iTBREKMIMEGenerator_Initialize;
    return cls;
}

int32_t Readable(THStream stream)
{
    void* bytes = nullptr;
    int32_t count = 0;
    tova_bool end = tova_false;
    if (THStream_LockReadBuf(stream, &bytes, &count, &end) != THSTREAM_OK)
        return 0;
    // Unlocking without a seek leaves the bytes in the stream, so this only looks at them.
    THStream_UnlockReadBuf(stream);
    return count;
}

// The stream's readable bytes to the end of the text; false without memory.
bool Move(THStream stream, tova_vhandle* text, int32_t* length)
{
    void* bytes = nullptr;
    int32_t count = 0;
    tova_bool end = tova_false;
    if (THStream_LockReadBuf(stream, &bytes, &count, &end) != THSTREAM_OK)
        return true;
    bool kept = true;
    if (count > 0) {
        // The first piece allocates the block and later ones enlarge it. If enlarging fails, the
        // old block stays in *text for GenerateAll to free.
        if (!*text)
            *text = tova_std_vhandle_alloc(count);
        else if (!tova_std_vhandle_realloc(*text, *length + count))
            kept = false;
        if (!*text)
            kept = false;
        if (kept) {
            // The block is locked only after it has its new size, and the piece goes in at the old
            // length, which is raised afterwards.
            tova_mem_copy(static_cast<char*>(tova_std_vhandle_lock(*text)) + *length, bytes, count);
            tova_std_vhandle_unlock(*text);
            *length += count;
        }
    }
    THStream_UnlockReadBuf(stream);
    int32_t position = 0;
    // The seek is what takes the bytes out of the stream and makes room. It comes after the read
    // lock is released and is left out if the copy failed.
    if (kept && count > 0)
        THStream_ReadSeek(stream, count, THSTREAM_SEEK_CUR, &position);
    return kept;
}

}  // namespace

const TMIMEScriptorClass iTBREKMIMEScriptor = MakeScriptorClass();
const TMIMEGeneratorClass iTBREKMIMEGenerator = MakeGeneratorClass();

TMIMEGenerator TBREKMIMEGenerator_New() { return TMIMEGenerator_New(&iTBREKMIMEGenerator); }
void TBREKMIMEGenerator_Delete(TMIMEGenerator generator) { TMIMEGenerator_Delete(generator); }
tova_bool TBREKMIMEGenerator_SetMIMEData(TMIMEGenerator generator, TMIMEData data)
{
    return TMIMEGenerator_SetMIMEData(generator, data);
}
tova_bool TBREKMIMEGenerator_SetStream(TMIMEGenerator generator, THStream out)
{
    return TMIMEGenerator_SetStream(generator, out);
}
int32_t TBREKMIMEGenerator_Progress(TMIMEGenerator generator) { return TMIMEGenerator_Progress(generator); }

// On success the caller owns the text handle and frees it with tova_std_vhandle_free; on failure
// the two outputs are left untouched. If nothing was written, the handle is nil and the length 0.
int32_t TBREKMIMEGenerator_GenerateAll(TMIMEGenerator generator, tova_vhandle* out_text, int32_t* out_length)
{
    const THStream stream = THStream_NewMemory(THMemStream_Ops(), kStreamSize);
    if (!stream)
        return TOVA_E_NOMEM;
    TMIMEGenerator_SetStream(generator, stream);
    tova_vhandle text = tova_vhandle_nil;
    int32_t length = 0;
    bool kept = true;
    int32_t step = TOVA_E_WOULDBLOCK;
    while (kept && step == TOVA_E_WOULDBLOCK) {
        const int32_t before = Readable(stream);
        step = TMIMEGenerator_Progress(generator);
        // Bytes pile up in the stream while steps add to them. A step that adds none, as when the
        // 65536 bytes are full, causes a move, which saves enlarging the block on each step.
        if (Readable(stream) <= before)
            kept = Move(stream, &text, &length);
    }
    // The last step usually ends with bytes still in the stream, and these are fetched here.
    if (kept)
        kept = Move(stream, &text, &length);
    // The generator lets go of the stream before it is deleted, so it keeps no handle to a dead
    // stream. A stream the caller had set earlier is not put back.
    TMIMEGenerator_SetStream(generator, tova_handle_nil);
    THStream_Delete(stream);
    // A generator that failed wrote part of the message at most: that is
    // not handed out as the message.
    if (!kept || step != TOVA_E_OK) {
        if (text)
            tova_std_vhandle_free(text);
        // When memory ran out, the last step may still read TOVA_E_WOULDBLOCK or even TOVA_E_OK,
        // so a fixed error is answered instead.
        return kept ? step : int32_t(TOVA_E_GENERIC);
    }
    *out_text = text;
    *out_length = length;
    return TOVA_E_OK;
}

}  // namespace tova2
