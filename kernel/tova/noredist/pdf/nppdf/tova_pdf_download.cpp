/*
 * Turns a sparse store into a byte stream and back, in pieces of whatever size the caller offers.
 * The stream holds a length and a flag word, then three strings behind their length words, then
 * the blocks with offset, length and bytes. Writer and reader are state machines over the same
 * step numbers: what must survive between calls sits in their structs, and the caller's pointer
 * and count move along with the work. Initialize comes before the first call, and the reader needs
 * Finalize after its last.
 */
#include "tova/noredist/pdf/nppdf/tova_pdf_download.h"

#include <cstring>
#include <optional>

#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

// The string steps must stay consecutive and lead into kStepBlockHeader, because both machines
// leave a string with fStep += 1. The two block steps then alternate.
enum : int32_t {
    kStepHeader = 0,
    kStepURL = 1,
    kStepRedirectURL = 2,
    kStepValidator = 3,
    kStepBlockHeader = 4,
    kStepBlockData = 5,
};

void Advance(uint8_t** buffer, int32_t* room, int32_t count)
{
    *buffer += count;
    *room -= count;
}

// Copies the next bytes of a block out of it or into it, as far as `room`
// allows: the count, or -1 when the block has no data to give.
int32_t CopyBlockBytes(TScatterContent* store, tova_pix pix, int32_t done, uint8_t* other, int32_t room,
                       bool into_block, int32_t* out_len)
{
    uint8_t* data = nullptr;
    const TScatterBlock* block = TScatterContent_LockBlock(store, pix, &data);
    const int32_t len = block ? block->fRange.len : 0;
    *out_len = len;
    // With len 100, done 60 and room 25 the count is 25; the callers then stand at 85, below len,
    // and ask for more. Another 25 bytes of room give a count of 15 and end the block.
    int32_t count = len - done;
    if (count > room) count = room;
    // Tested after the room limit, so a block without data fails even when room is 0. An empty
    // block needs no data and gives 0.
    if (!data && len > 0) count = -1;
    if (count > 0) {
        if (into_block)
            memcpy(data + done, other, size_t(count));
        else
            memcpy(other, data + done, size_t(count));
    }
    TScatterContent_UnlockBlock(store, pix);
    return count;
}

// The text of the string a serializer step writes; absent gives a nil text.
struct StepText {
    StepText(TScatterContent* store, int32_t step)
    {
        const TURLString url = step == kStepURL ? store->fURL : step == kStepRedirectURL ? store->fRedirectURL
                                                                                           : tova_handle_nil;
        if (url) {
            fURLText.emplace(url);
            fText = fURLText->Text();
            fLength = fURLText->Length();
        } else if (step == kStepValidator && store->fLastModified) {
            fStringText.emplace(store->fLastModified);
            fText = fStringText->Text();
            fLength = fStringText->Length();
        }
    }

    // fText comes from one of these objects, so it is good for as long as the StepText lives; the
    // writer builds a new one on each pass.
    std::optional<TURLStringText> fURLText;
    std::optional<TStringText> fStringText;
    const char* fText = nullptr;
    int32_t fLength = -1;
};

}  // namespace

void TScatterSerializer_Initialize(TScatterSerializer* self, TScatterContent* store, uint32_t flags)
{
    *self = TScatterSerializer{};
    self->fStore = store;
    self->fFlag = flags;
    self->fStep = (flags & TOVA_SCTSER_FLAG_BARE) ? kStepBlockHeader : kStepHeader;
    // -1 rather than the 0 left by the clearing: 0 would mean that the length word is already out.
    self->fStringDone = -1;
    self->fCurrentLength = TScatterContent_CurrentLength(store);
}

// A break leaves just the switch, so the loop runs on into the next step; a return keeps the step
// for the next call. Words go out whole or not at all, so a buffer of fewer than 8 bytes cannot
// get past a header, however often it is offered.
int32_t TScatterSerializer_Write(TScatterSerializer* self, uint8_t** io_buffer, int32_t* io_room)
{
    TScatterContent* store = self->fStore;
    for (;;) {
        switch (self->fStep) {
        case kStepHeader:
            if (*io_room < 8) return TOVA_E_WOULDBLOCK;
            iTScatterContent_PutWord(*io_buffer, store->fContentLength);
            iTScatterContent_PutWord(*io_buffer + 4, int32_t(store->fFlag & TOVA_SCTCNT_FLAG_NO_RANGE));
            Advance(io_buffer, io_room, 8);
            self->fStep = kStepURL;
            break;
        case kStepURL:
        case kStepRedirectURL:
        case kStepValidator: {
            const StepText text(store, self->fStep);
            // A text of 3 bytes with room for 6: the length word and 2 bytes go out, fStringDone
            // is 2 and the call returns. The next call skips the word and writes the third byte.
            if (self->fStringDone < 0) {
                if (*io_room < 4) return TOVA_E_WOULDBLOCK;
                // -1 tells an absent string from an empty one, whose word is 0.
                iTScatterContent_PutWord(*io_buffer, text.fText ? text.fLength : -1);
                Advance(io_buffer, io_room, 4);
                self->fStringDone = 0;
            }
            if (text.fText && self->fStringDone < text.fLength) {
                int32_t count = text.fLength - self->fStringDone;
                if (count > *io_room) count = *io_room;
                memcpy(*io_buffer, text.fText + self->fStringDone, size_t(count));
                Advance(io_buffer, io_room, count);
                self->fStringDone += count;
                if (self->fStringDone < text.fLength) return TOVA_E_WOULDBLOCK;
            }
            self->fStringDone = -1;
            self->fStep += 1;
            break;
        }
        case kStepBlockHeader: {
            // fBlockPix is the last block begun, nil before the first, so that block must stay in
            // the tree between calls for the walk to go on.
            const tova_pix next = self->fBlockPix ? TTree_Next(&store->fTree, self->fBlockPix)
                                                  : TTree_FirstChild(&store->fTree, store->fBlockRoot);
            if (!next) return TOVA_E_OK;
            if (!(self->fFlag & TOVA_SCTSER_FLAG_BARE)) {
                if (*io_room < 8) return TOVA_E_WOULDBLOCK;
                const TScatterRange range = iTScatterContent_ReadBlock(store, next).fBlock.fRange;
                iTScatterContent_PutWord(*io_buffer, range.off);
                iTScatterContent_PutWord(*io_buffer + 4, range.len);
                Advance(io_buffer, io_room, 8);
            }
            // Set once the header is out: a return for lack of room above finds the same block
            // again.
            self->fBlockPix = next;
            self->fDataDone = 0;
            self->fStep = kStepBlockData;
            break;
        }
        case kStepBlockData: {
            int32_t len = 0;
            const int32_t count = CopyBlockBytes(store, self->fBlockPix, self->fDataDone, *io_buffer, *io_room,
                                                 false, &len);
            if (count < 0) return TOVA_E_GENERIC;
            Advance(io_buffer, io_room, count);
            self->fDataDone += count;
            self->fWrittenLength += count;
            if (self->fDataDone < len) return TOVA_E_WOULDBLOCK;
            self->fStep = kStepBlockHeader;
            break;
        }
        default:
            return TOVA_E_GENERIC;
        }
    }
}

int32_t TScatterSerializer_Progress(const TScatterSerializer* self)
{
    if (self->fCurrentLength <= 0) return -1;
    // 50 of 200 bytes give 25. The product is taken in 64 bits because 100 times 30,000,000 is
    // already beyond an int32_t.
    return int32_t(int64_t(self->fWrittenLength) * 100 / self->fCurrentLength);
}

void TScatterDeserializer_Initialize(TScatterDeserializer* self, TScatterContent* store)
{
    *self = TScatterDeserializer{};
    self->fStore = store;
    self->fStringLength = -1;
}

namespace {

// The finished string goes to its field of the store.
bool StoreString(TScatterDeserializer* self)
{
    TScatterContent* store = self->fStore;
    // The handle leaves self first, so Finalize cannot free it a second time.
    const TString text = self->fString;
    self->fString = tova_vhandle_nil;
    if (self->fStep == kStepValidator) {
        TScatterContent_SetLastModified(store, text);
        return true;
    }
    TURLString url;
    {
        // The inner scope ends the lock before the text is freed.
        TovaLocked<const char, TString> bytes(text);
        url = FixedString_NewSS(bytes.get(), self->fStringLength);
    }
    tova_std_vhandle_free(text);
    if (!url) return false;
    if (self->fStep == kStepURL)
        TScatterContent_SetURL(store, url);
    else
        store->fRedirectURL = url;
    return true;
}

}  // namespace

// Bytes of an incomplete word stay with the caller, who has to offer them again in front of the
// new data. No result says finished: the stream has no end mark, so a complete one also ends in
// TOVA_E_WOULDBLOCK, with the reader waiting for a block header.
int32_t TScatterDeserializer_Read(TScatterDeserializer* self, const uint8_t** io_data, int32_t* io_length)
{
    TScatterContent* store = self->fStore;
    for (;;) {
        switch (self->fStep) {
        case kStepHeader:
            if (*io_length < 8) return TOVA_E_WOULDBLOCK;
            TScatterContent_SetContentLength(store, iTScatterContent_GetWord(*io_data));
            if (iTScatterContent_GetWord(*io_data + 4) & int32_t(TOVA_SCTCNT_FLAG_NO_RANGE))
                store->fFlag |= TOVA_SCTCNT_FLAG_NO_RANGE;
            else
                store->fFlag &= ~uint32_t(TOVA_SCTCNT_FLAG_NO_RANGE);
            *io_data += 8;
            *io_length -= 8;
            self->fStep = kStepURL;
            break;
        case kStepURL:
        case kStepRedirectURL:
        case kStepValidator:
            // A nil fString means that the length word is still to come.
            if (!self->fString) {
                if (*io_length < 4) return TOVA_E_WOULDBLOCK;
                self->fStringLength = iTScatterContent_GetWord(*io_data);
                *io_data += 4;
                *io_length -= 4;
                if (self->fStringLength < 0) {
                    self->fStep += 1;
                    break;
                }
                self->fString = String_NewSS(nullptr, self->fStringLength);
                // The length word is already consumed, so reading cannot go on after this failure.
                if (!self->fString) return TOVA_E_NOMEM;
                self->fStringDone = 0;
            }
            if (self->fStringDone < self->fStringLength) {
                int32_t count = self->fStringLength - self->fStringDone;
                if (count > *io_length) count = *io_length;
                char* text = static_cast<char*>(tova_std_vhandle_lock(self->fString));
                memcpy(text + self->fStringDone, *io_data, size_t(count));
                tova_std_vhandle_unlock(self->fString);
                *io_data += count;
                *io_length -= count;
                self->fStringDone += count;
                if (self->fStringDone < self->fStringLength) return TOVA_E_WOULDBLOCK;
            }
            if (!StoreString(self)) return TOVA_E_NOMEM;
            self->fStep += 1;
            break;
        case kStepBlockHeader: {
            if (*io_length < 8) return TOVA_E_WOULDBLOCK;
            // The range test below subtracts because off + len could overflow: off 2147483600
            // leaves 47 up to INT32_MAX, so a len of 100 is refused.
            const int32_t off = iTScatterContent_GetWord(*io_data);
            const int32_t len = iTScatterContent_GetWord(*io_data + 4);
            // A damaged file: no document has bytes there.
            if (off < 0 || len < 0 || len > INT32_MAX - off) return TOVA_E_GENERIC;
            // The block enters the store without data, and the next step fills it. Its header is
            // consumed after this has succeeded.
            const tova_pix block = TScatterContent_AddBlock(store, off, len, nullptr, 0);
            if (!block) return TOVA_E_NOMEM;
            *io_data += 8;
            *io_length -= 8;
            self->fBlockPix = block;
            self->fDataDone = 0;
            self->fStep = kStepBlockData;
            break;
        }
        case kStepBlockData: {
            int32_t len = 0;
            // The cast serves the shared signature: with into_block true these bytes are just
            // read.
            const int32_t count = CopyBlockBytes(store, self->fBlockPix, self->fDataDone,
                                                 const_cast<uint8_t*>(*io_data), *io_length, true, &len);
            if (count < 0) return TOVA_E_GENERIC;
            *io_data += count;
            *io_length -= count;
            self->fDataDone += count;
            if (self->fDataDone < len) return TOVA_E_WOULDBLOCK;
            // A full block stays in the store; if its pix were kept here, Finalize would remove
            // it.
            self->fBlockPix = tova_pix_nil;
            self->fStep = kStepBlockHeader;
            break;
        }
        default:
            return TOVA_E_GENERIC;
        }
    }
}

// Completed strings and blocks stay in the store. The fields are cleared, so a second call does
// nothing.
void TScatterDeserializer_Finalize(TScatterDeserializer* self)
{
    if (self->fString) tova_std_vhandle_free(self->fString);
    self->fString = tova_vhandle_nil;
    if (self->fBlockPix) iTScatterContent_RemoveBlock(self->fStore, self->fBlockPix);
    self->fBlockPix = tova_pix_nil;
}
