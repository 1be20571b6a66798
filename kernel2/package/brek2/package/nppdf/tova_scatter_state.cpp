// The cache state file's writer and reader.
#include "tova_scatter_state.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The states run in file order, and both writer and reader step through the three texts with
// ++fState, so URL, redirect, validator and block head must stay consecutive. After them block
// head and block data alternate. Only the writer reaches kStateDone.
enum : int32_t {
    kStateHead = 0,
    kStateURL = 1,
    kStateRedirect = 2,
    kStateValidator = 3,
    kStateBlockHead = 4,
    kStateBlockData = 5,
    kStateDone = 6,
};

void Advance(uint8_t** at, int32_t* length, int32_t n)
{
    *at += n;
    *length -= n;
}

void AdvanceIn(const uint8_t** at, int32_t* length, int32_t n)
{
    *at += n;
    *length -= n;
}

// ---- Writing --------------------------------------------------------------------------

void SetFixedText(TScatterCountedTextWriter* text, TFixedString fixed)
{
    *text = {};
    // The handle is borrowed, with no reference taken here, so the cache must keep the string
    // until the writer has moved past it.
    text->fFixed = fixed;
    // A nil string gives -1 and an empty one 0, which lets the reader tell none from empty.
    text->fLength = fixed ? TFixedString_Length(fixed) : -1;
}

void SetStringText(TScatterCountedTextWriter* text, TString string)
{
    *text = {};
    text->fString = string;
    text->fLength = string ? TString_Length(string) : -1;
}

// 0 when the whole text is out, else -2.
int32_t WriteText(TScatterCountedTextWriter* text, uint8_t** dst, int32_t* room)
{
    // The length word goes out whole or not at all, and fLengthOut keeps a resumed call from
    // writing it twice. With a 10-byte text and 9 bytes of room, the word takes 4, 5 text bytes
    // follow and the answer is -2; the next call copies the other 5.
    if (!text->fLengthOut) {
        if (*room < 4) return TOVA_E_WOULDBLOCK;
        TScatterContent_PutWord(*dst, text->fLength);
        Advance(dst, room, 4);
        text->fLengthOut = tova_true;
    }
    // Covers the absent text too: -1 - 0 is negative, so neither handle is locked for it.
    const int32_t left = text->fLength - text->fPosition;
    if (left <= 0) return TOVA_E_OK;
    const int32_t n = left < *room ? left : *room;
    // The lock below spans just the copy, so nothing stays locked while the caller fetches another
    // buffer.
    if (n > 0) {
        const char* bytes;
        if (text->fFixed) {
            bytes = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(text->fFixed))->fText;
        } else {
            bytes = static_cast<const char*>(tova_std_vhandle_lock(text->fString));
        }
        tova_mem_copy(*dst, bytes + text->fPosition, n);
        if (text->fFixed)
            tova_std_handle_unlock(text->fFixed);
        else
            tova_std_vhandle_unlock(text->fString);
        Advance(dst, room, n);
        text->fPosition += n;
    }
    return text->fPosition == text->fLength ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

// ---- Reading --------------------------------------------------------------------------

// 0 with the text read whole (nil for none), -2 for more input, -6 memory.
int32_t ReadText(TScatterCountedTextReader* text, const uint8_t** src, int32_t* left)
{
    if (!text->fLengthRead) {
        if (*left < 4) return TOVA_E_WOULDBLOCK;
        text->fLength = TScatterContent_GetWord(*src);
        AdvanceIn(src, left, 4);
        text->fLengthRead = tova_true;
        text->fPosition = 0;
        // Every negative length counts as none and is stored as -1, with fText left nil.
        if (text->fLength < 0) {
            text->fLength = -1;
            return TOVA_E_OK;
        }
        TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
        // A length the manager could never hold is refused before its room is counted.
        text->fText = text->fLength < TOVA_MEMORY_AREA_BYTES ? String_NewSS(nullptr, text->fLength) : TString{};
        // A length of 0 also asks for a string, so nil here means a refused length or no memory,
        // not an empty text.
        if (!text->fText) return TOVA_E_NOMEM;
    }
    if (text->fLength < 0) return TOVA_E_OK;
    const int32_t need = text->fLength - text->fPosition;
    const int32_t n = need < *left ? need : *left;
    if (n > 0) {
        auto* bytes = static_cast<uint8_t*>(tova_std_vhandle_lock(text->fText));
        tova_mem_copy(bytes + text->fPosition, *src, n);
        tova_std_vhandle_unlock(text->fText);
        AdvanceIn(src, left, n);
        text->fPosition += n;
    }
    return text->fPosition == text->fLength ? TOVA_E_OK : TOVA_E_WOULDBLOCK;
}

// The text handed over (nil for none); the reader holds none after it.
TString TakeText(TScatterCountedTextReader* text)
{
    // Ownership moves to the caller. Clearing the whole record also resets fLengthRead, so the
    // next text starts with its own length word.
    const TString taken = text->fText;
    *text = {};
    return taken;
}

}  // namespace

// Going through unsigned makes the shifts independent of the sign, and the result does not depend
// on the processor's byte order: 258 becomes 00 00 01 02, -1 becomes FF FF FF FF.
void TScatterContent_PutWord(uint8_t* at, int32_t value)
{
    const uint32_t v = uint32_t(value);
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}

// Each byte is widened to unsigned before its shift; promoted to int only, a first byte of 0x80 or
// more would be shifted into the sign bit.
int32_t TScatterContent_GetWord(const uint8_t* at)
{
    return int32_t((uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]));
}

void TScatterContent_BeginWrite(TScatterContentWriter* writer, TScatterContent* cache, uint32_t mode)
{
    *writer = {};
    writer->fCache = cache;
    writer->fMode = mode;
    // Taken once: the percentage divides by it and the asserts compare with it, so the cache's
    // blocks must stay the same from here to the last write.
    writer->fCurrentLength = TScatterContent_CurrentLength(cache);
    writer->fState = (mode & TOVA_SCTCNT_WRITE_RAW) ? kStateBlockHead : kStateHead;
}

// Runs the states until the output is full or the blocks are used up. Head words need their full
// room, while text and block bytes may be split across buffers; fState and the positions record
// what is out, so a call after -2 resumes exactly there. Once done, further calls answer 0 and
// write nothing.
int32_t TScatterContent_Write(TScatterContentWriter* writer, uint8_t** inout_dst, int32_t* inout_dst_len)
{
    TOVA_ASSERT(*inout_dst_len >= 8);
    TScatterContentWriter* self = writer;
    TScatterContent* cache = writer->fCache;
    const bool raw = (writer->fMode & TOVA_SCTCNT_WRITE_RAW) != 0;
    for (;;) {
        switch (writer->fState) {
        case kStateHead:
            if (*inout_dst_len < 8) return TOVA_E_WOULDBLOCK;
            TScatterContent_PutWord(*inout_dst, TScatterContent_ContentLength(cache));
            TScatterContent_PutWord(*inout_dst + 4, int32_t(cache->fFlag & TOVA_SCTCNT_FLAG_NO_RANGE));
            Advance(inout_dst, inout_dst_len, 8);
            SetFixedText(&writer->fText, TScatterContent_URL(cache));
            writer->fState = kStateURL;
            break;
        case kStateURL:
        case kStateRedirect:
        case kStateValidator:
            if (WriteText(&writer->fText, inout_dst, inout_dst_len) != TOVA_E_OK) return TOVA_E_WOULDBLOCK;
            // The next text is set up before the state moves on; the validator is the last one, so
            // nothing follows it.
            if (writer->fState == kStateURL)
                SetFixedText(&writer->fText, TScatterContent_RedirectURL(cache));
            else if (writer->fState == kStateRedirect)
                SetStringText(&writer->fText, TScatterContent_LastModified(cache));
            ++writer->fState;
            break;
        case kStateBlockHead: {
            // The block written last marks the place in the list, so it must still exist when a
            // later call asks for its successor.
            const tova_pix next = writer->fBlocksBegun ? TScatterContent_NextBlock(cache, writer->fBlockPix)
                                                       : TScatterContent_FirstBlock(cache);
            if (!next) {
                TOVA_ASSERT(self->fWrittenLength == self->fCurrentLength);
                writer->fState = kStateDone;
                return TOVA_E_OK;
            }
            const TScatterBlock block = TScatterContent_BlockInfo(cache, next);
            if (!raw) {
                if (*inout_dst_len < 8) return TOVA_E_WOULDBLOCK;
                TScatterContent_PutWord(*inout_dst, block.fRange.off);
                TScatterContent_PutWord(*inout_dst + 4, block.fRange.len);
                Advance(inout_dst, inout_dst_len, 8);
                tovaDebugPrintfPeer("[%x %x]\n", uint32_t(block.fRange.off), uint32_t(block.fRange.len));
            }
            // Stored only once the head is out: after a -2 above, the next call finds the same
            // block again instead of skipping it.
            writer->fBlocksBegun = tova_true;
            writer->fBlockPix = next;
            writer->fPosition = 0;
            writer->fState = kStateBlockData;
            break;
        }
        case kStateBlockData: {
            uint8_t* data = nullptr;
            const TScatterBlock* block = TScatterContent_LockBlock(cache, writer->fBlockPix, &data);
            if (!block || !data) {
                TScatterContent_UnlockBlock(cache, writer->fBlockPix);
                return TOVA_E_GENERIC;
            }
            // Copied out because the record is valid only until the unlock, while the comparison
            // and the total below need the length after it.
            const int32_t length = block->fRange.len;
            const int32_t left = length - writer->fPosition;
            const int32_t n = left < *inout_dst_len ? left : *inout_dst_len;
            if (n > 0) {
                tova_mem_copy(*inout_dst, data + writer->fPosition, n);
                Advance(inout_dst, inout_dst_len, n);
                writer->fPosition += n;
            }
            TScatterContent_UnlockBlock(cache, writer->fBlockPix);
            if (writer->fPosition < length) return TOVA_E_WOULDBLOCK;
            writer->fWrittenLength += length;
            TOVA_ASSERT(self->fWrittenLength <= self->fCurrentLength);
            writer->fState = kStateBlockHead;
            break;
        }
        default:
            return TOVA_E_OK;
        }
    }
}

int32_t TScatterContent_WritePercent(const TScatterContentWriter* writer)
{
    if (writer->fCurrentLength <= 0) return -1;
    // Moves in whole blocks, as fWrittenLength grows only when a block is finished: blocks of 50
    // and 150 bytes give 0, 25, then 100. The product needs 64 bits, since 30000000 * 100 already
    // exceeds int32_t.
    return int32_t(int64_t(writer->fWrittenLength) * 100 / writer->fCurrentLength);
}

void TScatterContent_BeginRead(TScatterContentReader* reader, TScatterContent* cache)
{
    *reader = {};
    reader->fCache = cache;
}

// The format has no end mark, so this never answers 0; the caller knows the end by its own input
// running out. A word or pair of words cut off by the end of the buffer is not taken: up to 7
// bytes stay in the length, and the caller must present them again in front of the next input.
int32_t TScatterContent_Read(TScatterContentReader* reader, const uint8_t** inout_src, int32_t* inout_src_len)
{
    TScatterContent* cache = reader->fCache;
    for (;;) {
        switch (reader->fState) {
        case kStateHead: {
            if (*inout_src_len < 8) return TOVA_E_WOULDBLOCK;
            TScatterContent_SetContentLength(cache, TScatterContent_GetWord(*inout_src));
            const uint32_t mode = uint32_t(TScatterContent_GetWord(*inout_src + 4));
            // Only the whole-content bit comes from the file; the cache's other flags stay, and
            // other bits of the word are ignored.
            cache->fFlag = (cache->fFlag & ~TOVA_SCTCNT_FLAG_NO_RANGE) | (mode & TOVA_SCTCNT_FLAG_NO_RANGE);
            AdvanceIn(inout_src, inout_src_len, 8);
            reader->fText = {};
            reader->fState = kStateURL;
            break;
        }
        case kStateURL:
        case kStateRedirect:
        case kStateValidator: {
            const int32_t got = ReadText(&reader->fText, inout_src, inout_src_len);
            if (got != TOVA_E_OK) return got;
            const TString text = TakeText(&reader->fText);
            if (reader->fState == kStateValidator) {
                // The cache takes over this string, so no free follows. The other two texts are
                // turned into fixed strings and their source is freed at once.
                if (text) TScatterContent_SetLastModified(cache, text);
            } else {
                TFixedString fixed = tova_handle_nil;
                if (text) {
                    TovaMemoryFromScope from(TOVA_SCTCNT_MEMFROM);
                    fixed = FixedString_NewTS(text);
                    tova_std_vhandle_free(text);
                }
                if (reader->fState == kStateURL) {
                    // The URL is required: an absent one leaves fixed nil and ends the read with
                    // the same code as a failed conversion. An absent redirect URL is simply
                    // passed over.
                    if (!fixed) return TOVA_E_NOMEM;
                    TScatterContent_SetURL(cache, fixed);
                } else if (text) {
                    if (!fixed) return TOVA_E_NOMEM;
                    // The reference to the previous redirect URL is given back before its handle
                    // is overwritten.
                    if (cache->fRedirectURL) TFixedString_ChangeRefCount(cache->fRedirectURL, -1);
                    cache->fRedirectURL = fixed;
                }
            }
            ++reader->fState;
            break;
        }
        case kStateBlockHead: {
            if (*inout_src_len < 8) return TOVA_E_WOULDBLOCK;
            const int32_t offset = TScatterContent_GetWord(*inout_src);
            const int32_t length = TScatterContent_GetWord(*inout_src + 4);
            AdvanceIn(inout_src, inout_src_len, 8);
            // Added without bytes: the block exists first, and the next state fills it in place
            // over as many calls as the input takes.
            reader->fBlockPix = TScatterContent_AddBlock(cache, offset, length, nullptr, tova_false);
            if (!reader->fBlockPix) return TOVA_E_NOMEM;
            reader->fPosition = 0;
            reader->fState = kStateBlockData;
            break;
        }
        case kStateBlockData: {
            uint8_t* data = nullptr;
            // Locked afresh on each pass, as the address holds only until the unlock; fPosition is
            // what carries over between calls.
            const TScatterBlock* block = TScatterContent_LockBlock(cache, reader->fBlockPix, &data);
            const int32_t length = block ? block->fRange.len : 0;
            const int32_t need = length - reader->fPosition;
            const int32_t n = need < *inout_src_len ? need : *inout_src_len;
            if (n > 0 && data) {
                tova_mem_copy(data + reader->fPosition, *inout_src, n);
                AdvanceIn(inout_src, inout_src_len, n);
                reader->fPosition += n;
            }
            TScatterContent_UnlockBlock(cache, reader->fBlockPix);
            // A block whose head ended the buffer waits here with position 0, while one of length
            // 0 passes straight on to the next head.
            if (reader->fPosition < length) return TOVA_E_WOULDBLOCK;
            reader->fBlockPix = tova_pix_nil;
            reader->fState = kStateBlockHead;
            break;
        }
        default:
            return TOVA_E_WOULDBLOCK;
        }
    }
}

void TScatterContent_EndRead(TScatterContentReader* reader)
{
    TScatterContentReader* self = reader;
    // Only the three text states can hold a pending string, for example when the input ended after
    // 3 of 10 bytes. Texts read whole have already left through TakeText.
    if (reader->fState >= kStateURL && reader->fState <= kStateValidator && reader->fText.fText)
        tova_std_vhandle_free(reader->fText.fText);
    // A filled block has moved the state back to the block head, so input that ends between blocks
    // keeps everything read so far.
    if (reader->fState == kStateBlockData) {
        TOVA_ASSERT(self->fBlockPix != tova_pix_nil);
        // Its partial data would otherwise look valid.
        if (reader->fBlockPix) TScatterContent_RemoveBlock(reader->fCache, reader->fBlockPix);
    }
    *reader = {};
}

}  // namespace tova2
