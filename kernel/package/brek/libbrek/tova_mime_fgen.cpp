// Operator MIME generator: its writer and generator classes, the whole-text
// writer over a pipe, and the descriptor element names kept beside them.
#include "package/brek/libbrek/tova_mime_fgen.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/coll/tova_coll_token_gen.h"

#include <iterator>

namespace {

// Sets up the operator generator and uses it to turn a whole message into one memory block, with a
// separate lookup of descriptor element names at the end. The generator class runs this
// initializer, which selects the operator scriptor; that scriptor joins parameters with "; " and
// asks TBREKScriptor_QuoteParam about quotes. TBREKGenerator_MakeText attaches a pipe to a
// generator that already has its data, runs it step by step and moves the bytes from the pipe into
// a growing block.
tova_bool BREKGeneratorInitialize(TMIMEGeneratorRecord* self)
{
    self->fReciterClass = &cTova_NmlReciterClass;
    self->fScriptorClass = &cTova_BREKScriptorClass;
    return tova_true;
}

constexpr int32_t kPipeBytes = 65536;

// A pipe that stays empty after a drain while runs keep writing nothing is
// stuck: an item larger than the whole pipe can never be written.
constexpr int32_t kIdleRunsAllowed = 64;

}  // namespace

tova_bool TBREKScriptor_QuoteParam(const char* name, int32_t name_length, const char*, int32_t, int32_t)
{
    // The length is compared first, so that a shorter name is never read past its end and a longer
    // one such as "charsetx" does not match on its first seven bytes.
    return !(name_length == 7 && tova_memcmp(name, "charset", 7) == 0);
}

const TMIMEScriptorClass cTova_BREKScriptorClass = TNmlScriptorClass_With("; ", TBREKScriptor_QuoteParam);

const TMIMEGeneratorClass cTova_BREKGeneratorClass = TNmlGeneratorClass_With(BREKGeneratorInitialize);

TMIMEGenerator TBREKGenerator_New() { return TMIMEGenerator_New(&cTova_BREKGeneratorClass); }

int32_t TBREKGenerator_MakeText(TMIMEGenerator self, tova_vhandle* out_block, int32_t* out_length)
{
    TStreamClass cls{};
    PipeStreamClass_Initialize(&cls);
    const THStream stream = THStream_New(&cls, int32_t(sizeof(TPipeStream)), TPipeStream_Initialize);
    if (!stream) {
        PipeStreamClass_Finalize(&cls);
        return -1;
    }
    int32_t result = TOVA_E_OK;
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    // Appends what the pipe holds to the block, which is made at the first bytes and then grown by
    // just that amount. It is locked only for the read, after any resize. On false the old block
    // is left for the failure path to free.
    auto drain = [&](int32_t available) -> bool {
        if (available <= 0) return true;
        if (!block) {
            block = tova_std_vhandle_alloc(available);
            if (!block) return false;
        } else if (!tova_std_vhandle_realloc(block, length + available)) {
            return false;
        }
        char* p = static_cast<char*>(tova_std_vhandle_lock(block));
        int32_t read = 0;
        THStream_Read(stream, p + length, available, &read);
        tova_std_vhandle_unlock(block);
        TOVA_ASSERT(read == available);
        length += read;
        return true;
    };
    if (!THStream_PipeAllocate(stream, kPipeBytes)) {
        result = TOVA_E_NOMEM;
    } else {
        TBREKGenerator_SetStream(self, stream);
        int32_t seen = 0;
        int32_t idle = 0;
        int32_t r = TOVA_E_WOULDBLOCK;
        while (r == TOVA_E_WOULDBLOCK) {
            r = TBREKGenerator_Run(self);
            const int32_t available = THStream_Available(stream);
            // While runs still add bytes, the pipe is left to fill. With 40000 bytes after one run
            // and 40000 after the next, the second added nothing, so the pipe is emptied and seen
            // returns to 0.
            if (available > seen) {
                seen = available;
                idle = 0;
                continue;
            }
            // Only runs that leave the pipe empty are counted, from the last time it grew; the
            // 65th gives up with -1.
            if (available == 0 && ++idle > kIdleRunsAllowed) {
                r = -1;
                break;
            }
            if (!drain(available)) {
                r = -1;
                break;
            }
            seen = 0;
        }
        // The last run may end the loop with bytes still in the pipe; a short text comes out
        // entirely here.
        if (r == 0 && !drain(THStream_Available(stream))) r = -1;
        // The generator outlives this call, so it must let go of the stream before the stream is
        // deleted.
        TBREKGenerator_SetStream(self, tova_handle_nil);
        if (r != 0) {
            if (block) tova_std_vhandle_free(block);
            block = tova_vhandle_nil;
            result = r;
        }
    }
    THStream_PipeRelease(stream);
    THStream_Delete(stream);
    // The class is a local that the stream was made from, so it is finalized last.
    PipeStreamClass_Finalize(&cls);
    if (result != TOVA_E_OK) return result;
    if (!block) {
        // An empty text still comes as a block the caller owns.
        block = tova_std_vhandle_alloc(0);
        if (!block) return -1;
    }
    *out_block = block;
    *out_length = length;
    return TOVA_E_OK;
}

// ---- Descriptor element names -----------------------------------------------------

namespace {

// A name's position is its id, as with "Name" at 5, so a new name goes at the end and the header's
// count rises with it.
constexpr const char* kElementNames[] = {
    "media", "type", "size", "objectURI", "DDVersion", "Name", "description", "vendor", "infoURL", "iconURL",
    "extension", "complete", "checksum", "lastpage", "last-modified", "bookmarks", "bookmark", "number", "title",
    "page", "x", "y", "rate", "rotation", "origin", "marks", "mark", "class", "lastx", "lasty", "lastrate",
    "lastrotation", "lastdisp", "etag", "offset", "objectparaminfos", "objectparaminfo", "paramname", "value",
    "valuetype", "xheaders", "xheader", "date", "responsemimetype", "if_unmodified_since",
};
static_assert(std::size(kElementNames) == TOVA_TOKEN_PDEELEM_ENUMS);
constexpr auto kElementTable = TToken_Generate<64, TToken_PoolBytes(kElementNames), false>(kElementNames);

}  // namespace

const TToken* PDEElem_FindToken(const char* name, int32_t length)
{
    if (!name || length <= 0) return nullptr;
    return kElementTable.FindSS(name, length);
}
