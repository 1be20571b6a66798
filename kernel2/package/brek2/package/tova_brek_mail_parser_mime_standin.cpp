// The operator MIME generator's stand-in.
#include "package/brek2/package/tova_brek_mail_parser_mime_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Answers 0 for the seven-byte lower-case name "charset" and 1 for any other; the value and the
// tag play no part.
int32_t QuoteUnlessCharset(TMIMEScriptorRecord* self, const char* name, int32_t name_length, const char* value,
                           int32_t value_length, int32_t tag)
{
    (void)self, (void)value, (void)value_length, (void)tag;
    // The length is tested first, so the compare never reads past a shorter name. Case counts:
    // "Charset" gives 1.
    return name_length == 7 && __builtin_memcmp(name, "charset", 7) == 0 ? 0 : 1;
}

const TMIMEScriptorClass& OperatorScriptor()
{
    // Built once, on the first call, as a copy, so the library's own class keeps its separator and
    // quoting. Being static, it outlives each generator whose record points at it.
    static const TMIMEScriptorClass cls = [] {
        TMIMEScriptorClass c = iTNmlScriptor;
        c.fParamPrefix = "; ";
        c.fQuote = QuoteUnlessCharset;
        return c;
    }();
    return cls;
}

tova_bool OperatorInitialize(TMIMEGeneratorRecord* self)
{
    self->fReciterClass = &iTNmlReciter;
    self->fScriptorClass = &OperatorScriptor();
    return tova_true;
}

const TMIMEGeneratorClass& OperatorGenerator()
{
    static const TMIMEGeneratorClass cls = [] {
        TMIMEGeneratorClass c = iTmlGenerator;
        c.fInitialize = OperatorInitialize;
        return c;
    }();
    return cls;
}

// Moves every readable byte of the stream to the end of the result.
bool Drain(THStream stream, tova_vhandle* result, int32_t* total)
{
    const int32_t n = THStream_Length(stream);
    if (n <= 0)
        return true;
    if (!*result) {
        *result = tova_std_vhandle_alloc(n);
        if (!*result)
            return false;
    } else if (!tova_std_vhandle_realloc(*result, *total + n)) {
        // On failure the bytes gathered so far stay in *result, and the caller frees them.
        return false;
    }
    const tova_vhandle grown = *result;
    char* base = static_cast<char*>(tova_std_vhandle_lock(grown));
    int32_t got = 0;
    // The total grows by what was read, not by n: with total 100, n 50 and got 40 it becomes 140,
    // and the next call writes from there.
    THStream_Read(stream, base + *total, n, &got);
    tova_std_vhandle_unlock(grown);
    *total += got;
    return true;
}

}  // namespace

TMIMEGenerator TBREKMIMEGenerator_New() { return TMIMEGenerator_New(&OperatorGenerator()); }

int32_t TBREKMIMEGenerator_GenerateAll(TMIMEGenerator generator, tova_vhandle* out_handle, int32_t* out_length)
{
    *out_handle = tova_vhandle_nil;
    *out_length = 0;
    static const THStreamOps ops = [] {
        THStreamOps o{};
        THMemStream_InitOps(&o);
        return o;
    }();
    const THStream stream = THStream_NewMemory(&ops, 65536);
    if (!stream)
        return TOVA_E_NOMEM;
    TMIMEGenerator_SetStream(generator, stream);
    tova_vhandle result = tova_vhandle_nil;
    int32_t total = 0;
    bool ok = true;
    int32_t step = TOVA_E_WOULDBLOCK;
    while (ok && step == TOVA_E_WOULDBLOCK) {
        const int32_t before = THStream_Length(stream);
        step = TMIMEGenerator_Progress(generator);
        // The stream is emptied only after a step that added nothing; while steps still add text,
        // it gathers there.
        if (THStream_Length(stream) <= before)
            ok = Drain(stream, &result, &total);
    }
    // A generator that failed wrote a cut text: that is no mail to send.
    ok = ok && step == TOVA_E_OK && Drain(stream, &result, &total);
    // The generator outlives this call, so it must let go of the stream before the stream is
    // deleted.
    TMIMEGenerator_SetStream(generator, tova_handle_nil);
    THStream_Delete(stream);
    // The out parameters were cleared at the start, so a failure leaves the caller nothing to
    // free.
    if (!ok) {
        if (result)
            tova_std_vhandle_free(result);
        return TOVA_E_GENERIC;
    }
    *out_handle = result;
    *out_length = total;
    // The caller now owns the handle. A generator that wrote nothing also ends here, with a nil
    // handle and length 0.
    return TOVA_E_OK;
}

}  // namespace tova2
