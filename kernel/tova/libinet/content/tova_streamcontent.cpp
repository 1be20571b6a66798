// Stream contents and content inputs: consuming from the front of a body,
// and the raw and converting feeds of a consumer.
#include "tova/libinet/content/tova_streamcontent.h"

#include <cstring>
#include <string_view>

#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/netdoc/tova_sniffer.h"

namespace {

// The body, its lengths and its header sit in the core spec, while flags, reference count and
// fConsumedLength sit in the content spec around it.
const TContentCoreSpec* Core(const TStreamContent* self) { return self->fContentSpec->fCoreSpec; }

// Whether no one but this stream reads the body, so that what it consumed may
// leave the body.
bool Alone(const TStreamContent* self) { return self->fContentSpec->fRefCount <= self->fAloneCount; }

// Both halves are needed: the content has to be done and its spec closed for writing before a
// consumer may be told that no more bytes follow.
bool IsLast(const TContentInput* self)
{
    return TContent_CheckDone(self->fContent) && !TContentSpec_IsWriteOpen(self->fContent->fContentSpec);
}

// Leaves fReadPosition and fConvSrcLength alone, so a later feed goes on behind the bytes already
// converted. Callers that want to begin again clear those two themselves.
void FreeText(TContentInput* self)
{
    String_Release(&self->fTextBuf);
    self->fTextBufLength = 0;
    self->fWrittenLength = 0;
}

// The flags stay in fStatus, so TContentInput_CheckDone does not feed this input again.
int32_t Fail(TContentInput* self)
{
    self->fStatus |= TOVA_CONTENTINPUT_DONE | TOVA_CONTENTINPUT_ERROR;
    return TOVA_CONTENTINPUT_DONE | TOVA_CONTENTINPUT_ERROR;
}

// ---- The raw feed ------------------------------------------------------------------------------
int32_t RawFeed(TContentInput* self)
{
    // Offers the consumer the unread part of the body in place. With 100 bytes and a read position
    // of 40 it offers 60; if 50 are taken, the position becomes 90 and the last 10 are offered
    // again next time.
    const int32_t current = TContent_CurrentLength(self->fContent);
    int32_t available = current - self->fReadPosition;
    TOVA_ASSERT(available >= 0);
    // The body can have become shorter than what was read, and a negative count must not reach the
    // consumer.
    if (available < 0)
        available = 0;
    const bool last = IsLast(self);
    // An empty last call does go through, because it is how the consumer learns that the body has
    // ended.
    if (available == 0 && !last)
        return 0;
    const tova_vhandle body = TContent_Content(self->fContent);
    int32_t result;
    {
        // The lock spans the consumer's call, since the pointer handed over leads straight into
        // the body.
        TovaLocked<const char, tova_vhandle> data(body);
        const char* at = data.get() ? data.get() + self->fReadPosition : nullptr;
        // available goes in as the bytes offered and comes back as the bytes taken. The -1 stands
        // where the converting feed passes a charset, as these bytes are not converted.
        result = self->fConsumer(self->fContent, at, &available, self->fReadPosition, -1, last ? tova_true : tova_false,
                                 self->fConsumerData);
    }
    self->fReadPosition += available;
    // Only the done and error bits are remembered; the caller still gets the result in full.
    self->fStatus |= uint32_t(result) & (TOVA_CONTENTINPUT_DONE | TOVA_CONTENTINPUT_ERROR);
    return result;
}

// ---- The converting feed -----------------------------------------------------------------------
std::string_view ByteOrderMark(int32_t charset)
{
    // Charsets other than these three have no mark to skip, and the empty view makes the caller
    // leave its check out.
    switch (charset) {
    case TOVA_CHARSET_UTF_8:
        return "\xEF\xBB\xBF";
    case TOVA_CHARSET_UTF_16BE:
        return "\xFE\xFF";
    case TOVA_CHARSET_UTF_16LE:
        return "\xFF\xFE";
    default:
        return {};
    }
}

// Converts the body bytes from fConvSrcLength on and appends them to the text
// buffer; 0, or 3 when there is no body or the buffer cannot grow.
int32_t ConvertNew(TContentInput* self)
{
    const tova_vhandle body = TContent_Content(self->fContent);
    if (!body)
        return Fail(self);
    const int32_t current = TContent_CurrentLength(self->fContent);
    int32_t skipped = 0;
    int32_t needed;
    {
        TovaLocked<const uint8_t, tova_vhandle> data(body);
        const uint8_t* b = data.get();
        const int32_t available = current - self->fConvSrcLength;
        // A mark counts only at the very start of the body, so it is looked for only while nothing
        // has been converted.
        const std::string_view mark = self->fConvSrcLength == 0 ? ByteOrderMark(self->fCharSetState->fCharSet)
                                                                : std::string_view();
        const int32_t mark_length = int32_t(mark.size());
        // Only as many bytes as have arrived are compared, so the first byte of a UTF-8 mark
        // already matches. Up to three such bytes are held back until text follows or the body
        // ends.
        if (mark_length > 0 && memcmp(b, mark.data(), size_t(available < mark_length ? available : mark_length)) == 0) {
            if (available > mark_length)
                skipped = mark_length;
            else if (!IsLast(self))
                return 0;  // the mark may have come alone: whether text follows is not known yet
        }
        TTextSlice span{reinterpret_cast<const char*>(b + self->fConvSrcLength + skipped), available - skipped};
        // The first pass has no output buffer and yields only the size needed, so the text handle
        // can be grown before anything is written.
        needed = TCharSetState_ConvertToArch(self->fCharSetState, nullptr, &span);
    }
    if (needed < 0)
        return Fail(self);
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
        const int32_t want = self->fTextBufLength + needed;
        // Done while neither handle is locked by this function: growing may move the text, so its
        // address is taken afterwards.
        if (tova_std_vhandle_size(self->fTextBuf) < want && !tova_std_vhandle_realloc(self->fTextBuf, want))
            return Fail(self);
    }
    TovaLocked<const char, tova_vhandle> data(body);
    TovaLocked<char, tova_vhandle> text(self->fTextBuf);
    TTextSlice span{data.get() + self->fConvSrcLength + skipped, current - self->fConvSrcLength - skipped};
    const int32_t written = TCharSetState_ConvertToArch(self->fCharSetState, text.get() + self->fTextBufLength, &span);
    if (written < 0)
        return Fail(self);
    self->fTextBufLength += written;
    // span.len is read back after the call as the number of source bytes the converter used. With
    // 10 new bytes, a 3-byte mark and 6 of the other 7 used, the count becomes 9 and the last byte
    // is converted again together with what arrives next.
    self->fConvSrcLength += span.len + skipped;
    return 0;
}

// Keeps at least one byte, so that empty text still has a handle and the next feed need not
// allocate a new one.
bool ShrinkText(TContentInput* self)
{
    const int32_t size = self->fTextBufLength > 0 ? self->fTextBufLength : 1;
    return tova_std_vhandle_realloc(self->fTextBuf, size) != 0;
}

// Converts what is new in the body, offers the consumer all text not yet taken, and keeps the rest
// for the next feed. fConvSrcLength counts body bytes, while fReadPosition and fTextBufLength
// count converted text; the two scales must not be mixed.
int32_t ConvertingFeed(TContentInput* self)
{
    // Nothing is converted until the charset is settled; the sniffer's progress is handed back as
    // the result until it is 1.
    if (self->fCharSetState->fCharSet < 0 && self->fSniffer) {
        const int32_t progress = TContentSniffer_Progress(self->fSniffer);
        if (progress != 1)
            return progress;
        TContentSniffer_Charset(self->fSniffer, self->fCharSetState);
    }
    const int32_t source = TContent_CurrentLength(self->fContent);
    // A body that has become shorter than the part converted would otherwise make the count of new
    // bytes negative.
    if (source < self->fConvSrcLength)
        self->fConvSrcLength = source;
    if (!self->fTextBuf) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
        // The size of the body is only a first guess; ConvertNew grows the buffer when the text
        // comes out longer.
        self->fTextBuf = tova_std_vhandle_alloc(source > 0 ? source : 1);
        if (!self->fTextBuf)
            return Fail(self);
    }
    if (source > self->fConvSrcLength) {
        const int32_t result = ConvertNew(self);
        if (result != 0)
            return result;
    }
    const bool last = IsLast(self);
    // Bytes left over at the end, such as half a character, are reported and dropped, while the
    // text before them is still delivered.
    if (last && TContent_ContentLength(self->fContent) != self->fConvSrcLength) {
        TOVA_ASSERT_MSG(TContent_ContentLength(self->fContent) == self->fConvSrcLength,
                        "TContent_ContentLength(base->fContent) == self->fConvSrcLength");
        tovaDebugPrintfPeer("%d characters are skipped", TContent_ContentLength(self->fContent) - self->fConvSrcLength);
    }
    if (self->fTextBufLength == 0 && !last)
        return 0;
    int32_t taken = self->fTextBufLength;
    int32_t result;
    {
        TovaLocked<const char, tova_vhandle> text(self->fTextBuf);
        // taken goes in as the length offered and comes back as the length used. Text left untaken
        // is offered again, with newer text behind it.
        result = self->fConsumer(self->fContent, text.get(), &taken, self->fReadPosition,
                                 TCharSetState_ArchCharSet(self->fCharSetState), last ? tova_true : tova_false,
                                 self->fConsumerData);
    }
    // The consumer wants the text from the start, for instance after it changed the charset.
    // Everything converted is dropped and the next feed begins at body byte 0. The test comes
    // before the status is stored, so a restart never marks the input as done.
    if (result & TOVA_CONTENTINPUT_RESTART) {
        FreeText(self);
        self->fConvSrcLength = 0;
        self->fReadPosition = 0;
        return 0;
    }
    self->fStatus |= uint32_t(result) & (TOVA_CONTENTINPUT_DONE | TOVA_CONTENTINPUT_ERROR);
    if (result & TOVA_CONTENTINPUT_DONE) {
        FreeText(self);
    } else if (taken > 0) {
        TOVA_ASSERT(taken <= self->fTextBufLength);
        if (taken > self->fTextBufLength)
            taken = self->fTextBufLength;
        // fWrittenLength is the pushed-back text at the front of the buffer, which is not part of
        // the body. What is taken counts against it first, and only the excess moves the read
        // position: with 5 pushed back and 12 taken the position grows by 7, with 3 taken it stays
        // and 2 remain.
        self->fWrittenLength -= taken;
        if (self->fWrittenLength < 0) {
            self->fReadPosition -= self->fWrittenLength;
            self->fWrittenLength = 0;
        }
        {
            TovaLocked<char, tova_vhandle> text(self->fTextBuf);
            memmove(text.get(), text.get() + taken, size_t(self->fTextBufLength - taken));
        }
        self->fTextBufLength -= taken;
        (void)ShrinkText(self);
    }
    TOVA_ASSERT(self->fWrittenLength >= 0 && self->fWrittenLength <= self->fTextBufLength);
    return result;
}

// Text not yet taken is given up, while the positions stay as they are.
void ConvertingTidy(TContentInput* self) { FreeText(self); }

// Puts text in front of what is waiting, so the consumer sees it first: "ab" pushed before "cd" is
// offered as "abcd". The data must not lie inside the text buffer, which may move and is shifted
// before the copy.
tova_bool ConvertingPushBack(TContentInput* self, const char* data, int32_t length)
{
    if (length <= 0)
        return tova_true;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
    if (!self->fTextBuf) {
        self->fTextBuf = tova_std_vhandle_alloc(length);
        if (!self->fTextBuf) {
            Fail(self);
            return tova_false;
        }
    } else if (tova_std_vhandle_size(self->fTextBuf) < self->fTextBufLength + length &&
               !tova_std_vhandle_realloc(self->fTextBuf, self->fTextBufLength + length)) {
        Fail(self);
        return tova_false;
    }
    TovaLocked<char, tova_vhandle> text(self->fTextBuf);
    memmove(text.get() + length, text.get(), size_t(self->fTextBufLength));
    memcpy(text.get(), data, size_t(length));
    self->fTextBufLength += length;
    // Counted apart from the body's text, so that taking it again does not advance fReadPosition a
    // second time.
    self->fWrittenLength += length;
    return tova_true;
}

// Converts the body again from its first byte and leaves out the first length characters: of 100
// characters and a length of 30, the last 70 wait and the read position is 30. It needs a body
// whose front has not been consumed.
tova_bool ConvertingRestart(TContentInput* self, int32_t length)
{
    FreeText(self);
    self->fReadPosition = 0;
    self->fConvSrcLength = 0;
    const int32_t source = TContent_CurrentLength(self->fContent);
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTSPEC_FCONTENT);
        self->fTextBuf = tova_std_vhandle_alloc(source > 0 ? source : 1);
    }
    if (!self->fTextBuf || (source > 0 && ConvertNew(self) != 0))
        return tova_false;
    if (length < 0) {
        TOVA_ASSERT_MSG(length == 0, "len == 0");
        length = 0;
    }
    TOVA_ASSERT(length <= self->fTextBufLength);
    // A length beyond the converted text leaves nothing waiting, with the read position at the end
    // of that text.
    if (length > self->fTextBufLength)
        length = self->fTextBufLength;
    {
        TovaLocked<char, tova_vhandle> text(self->fTextBuf);
        memmove(text.get(), text.get() + length, size_t(self->fTextBufLength - length));
    }
    self->fTextBufLength -= length;
    self->fReadPosition = length;
    return tova_true;
}

}  // namespace

// ---- Stream contents ---------------------------------------------------------------------------
int32_t TContent_NewStreamContent(TContentClass*, TContent* content, TStreamContent** out_stream)
{
    *out_stream = nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* self = static_cast<TStreamContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TStreamContent))));
    if (self == nullptr)
        return TOVA_E_NOMEM;
    TContentSpec* spec = content->fContentSpec;
    // Made from a content alone on its load, the stream reads for that
    // content, whose owner goes on through the stream; made from one of
    // several, the others still read the body whole.
    self->fAloneCount = int16_t(spec->fRefCount <= 1 ? 2 : 1);
    // Comes after the count was looked at. A spec with one reference now has 2 and an alone count
    // of 2, so the stream may drop bytes at once; a spec with two now has 3 and a count of 1, so
    // it has to wait until the others are gone.
    TContentSpec_AddRef(spec);
    self->fContentSpec = spec;
    // Positions count from the start of the load. Bytes consumed earlier are no longer in the
    // body, so the first one that can be read is at fConsumedLength.
    self->fPosition = spec->fConsumedLength;
    // A negative size means that the stream asks for no window.
    self->fWindowSize = -1;
    // The stream takes what it reads out of the body: a request that joined
    // the load between now and the first consume would lose those bytes.
    if (spec->fClass)
        TContentSpecList_Unshare(&spec->fClass->fContentSpecList, spec);
    self->fRequestFlag = content->fRequestFlag;
    self->fURLCharSet = content->fURLCharSet;
    self->fRequestedType = content->fRequestedType;
    if (content->fReferer)
        self->fReferer = FixedString_NewFS(content->fReferer);
    if (content->fMultiContent)
        self->fMultiContent = TMultiContent_AddRef(content->fMultiContent);
    *out_stream = self;
    return TOVA_E_OK;
}

// Gives back the references and the referer string taken at creation. Bytes the stream consumed do
// not return to the body.
void TStreamContent_Delete(TStreamContent* self)
{
    if (self == nullptr)
        return;
    TContentSpec_Unref(self->fContentSpec, tova_false);
    if (self->fReferer)
        TFixedString_Delete(self->fReferer);
    TMultiContent_Delete(self->fMultiContent);
    tova_std_memory_free(self);
}

tova_bool TStreamContent_CheckDone(const TStreamContent* self)
{
    return (self->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) ? tova_true : tova_false;
}
// The handle's first byte is the one at fConsumedLength, not the start of the load.
// TStreamContent_LockData works out the right place in it.
tova_vhandle TStreamContent_Content(const TStreamContent* self) { return Core(self)->fContent; }
int32_t TStreamContent_ContentLength(const TStreamContent* self) { return Core(self)->fContentLength; }
// Counted from the start of the load, bytes already consumed included; TStreamContent_AvailLength
// gives what is left to read.
int32_t TStreamContent_CurrentLength(const TStreamContent* self) { return Core(self)->fCurrentLength; }
int32_t TStreamContent_EntityLength(const TStreamContent* self) { return Core(self)->fEntityLength; }
int32_t TStreamContent_ErrorCode(const TStreamContent* self) { return self->fContentSpec->fErrorCode; }
int32_t TStreamContent_StatusCode(const TStreamContent* self) { return self->fContentSpec->fStatusCode; }
TString TStreamContent_HTTPHeader(const TStreamContent* self) { return Core(self)->fHeader; }
int32_t TStreamContent_HeaderCharSet(const TStreamContent* self)
{
    return TContentSpec_HeaderCharSet(self->fContentSpec);
}
tova_bool TStreamContent_IsAbort(const TStreamContent* self)
{
    return (self->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_ABORT) ? tova_true : tova_false;
}
tova_bool TStreamContent_IsError(const TStreamContent* self)
{
    return (self->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_ERROR) ? tova_true : tova_false;
}
// Stricter than TStreamContent_CheckDone: the complete flag must be the only one set among the
// three lowest bits.
tova_bool TStreamContent_IsComplete(const TStreamContent* self)
{
    return (self->fContentSpec->fFlag & 7) == TOVA_CONTENTSPEC_FLAG_COMPLETE ? tova_true : tova_false;
}
tova_bool TStreamContent_IsHTTPS(const TStreamContent* self)
{
    return self->fContentSpec->fURL && TURLString_IsHTTPS(self->fContentSpec->fURL);
}
TCertList* TStreamContent_CertList(const TStreamContent* self) { return Core(self)->fServerCertList; }
int32_t TStreamContent_MakeDispositionFileName(const TStreamContent* self, TString* out_string)
{
    return TContentSpec_MakeFileName(self->fContentSpec, out_string, nullptr, TOVA_SPECFILENAME_DISPOSITION);
}
int32_t TStreamContent_MakeFileName(const TStreamContent* self, TString* out_string)
{
    return TContentSpec_MakeFileName(self->fContentSpec, out_string, nullptr,
                                     TOVA_SPECFILENAME_DISPOSITION | TOVA_SPECFILENAME_URL);
}
void TStreamContent_Time(const TStreamContent* self, TTime* out_time) { *out_time = Core(self)->fTime; }
TURLString TStreamContent_URL(const TStreamContent* self) { return self->fContentSpec->fURL; }
TURLString TStreamContent_Referer(TStreamContent* self)
{
    TContentSpec* spec = self->fContentSpec;
    // Without a class or its callback there is nothing to work the referer out, and the answer is
    // nil even if the stream holds a referer string.
    if (spec->fClass == nullptr || spec->fClass->fRefererProc == nullptr)
        return tova_handle_nil;
    return spec->fClass->fRefererProc(spec->fClass, spec->fURL, self->fReferer,
                                      self->fRequestFlag & TOVA_CONTENT_BY_MASK);
}
void TStreamContent_DoNotCache(TStreamContent* self) { TContentSpec_DoNotCache(self->fContentSpec); }

int32_t TStreamContent_ContentType(const TStreamContent* self)
{
    // -2 says that the type is not known yet. A requested type takes precedence over the core's,
    // but it too is given out only once the flag is set.
    if (!(self->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE))
        return -2;
    return self->fRequestedType >= 0 ? self->fRequestedType : Core(self)->fContentType;
}

int32_t TStreamContent_AvailLength(const TStreamContent* self)
{
    return Core(self)->fCurrentLength - self->fPosition;
}

// Moves the stream past count bytes, at most those that have arrived, and returns how many that
// was. When nobody else reads the body, the bytes are also removed from its front to free the
// memory.
int32_t TStreamContent_Consume(TStreamContent* self, int32_t count)
{
    if (count <= 0)
        return 0;
    TContentSpec* spec = self->fContentSpec;
    // A body that may lose its front must not be served from the cache later.
    TContentSpec_DoNotCache(spec);
    const int32_t available = TStreamContent_AvailLength(self);
    if (count > available)
        count = available;
    self->fPosition += count;
    // Others still need the whole body, so only this stream's position moves; the bytes are
    // dropped by a later call, once the stream is alone.
    if (!Alone(self)) {
        // The window this stream lent would stall the load of those who read the body whole.
        if (self->fWindowSize >= 0 && spec->fWindowSize == self->fWindowSize)
            spec->fWindowSize = -1;
        return count;
    }
    if (self->fWindowSize >= 0)
        spec->fWindowSize = self->fWindowSize;
    // Can be more than count, as it includes bytes passed while others were reading. With 100
    // consumed, 50 taken while shared and 20 now, the position is 170 and 70 bytes are dropped.
    const int32_t dropped = self->fPosition - spec->fConsumedLength;
    spec->fConsumedLength = self->fPosition;
    const tova_vhandle body = spec->fCoreSpec->fContent;
    if (!body)
        return count;
    const int32_t remaining = Core(self)->fCurrentLength - self->fPosition;
    {
        TovaLocked<char, tova_vhandle> data(body);
        // The body held dropped plus remaining bytes, so what is kept ends exactly where the old
        // content did. The ranges may overlap, hence memmove.
        memmove(data.get(), data.get() + dropped, size_t(remaining));
    }
    // The handle is cut down only when no window is set; with one it keeps its size. At least one
    // byte stays, so the handle is not resized to nothing.
    if (spec->fWindowSize < 0 && !tova_std_vhandle_realloc(body, remaining > 0 ? remaining : 1))
        TOVA_ASSERT(tova_false);
    return count;
}

// The size is always remembered, but the spec gets it only while the stream is alone; otherwise
// TStreamContent_Consume passes it on later.
void TStreamContent_SetWindowSize(TStreamContent* self, int32_t size)
{
    TContentSpec_DoNotCache(self->fContentSpec);
    self->fWindowSize = size;
    if (Alone(self))
        self->fContentSpec->fWindowSize = size;
}

// Gives the first byte not yet consumed, with TStreamContent_AvailLength bytes from there on. Each
// call needs its TStreamContent_UnlockData, and before the next consume, which shifts the body and
// may resize it.
const char* TStreamContent_LockData(const TStreamContent* self)
{
    const tova_vhandle body = self->fContentSpec->fCoreSpec->fContent;
    if (!body)
        return nullptr;
    return static_cast<const char*>(tova_std_vhandle_lock(body)) + (self->fPosition - self->fContentSpec->fConsumedLength);
}

void TStreamContent_UnlockData(const TStreamContent* self)
{
    // Without a body the lock call took no lock, so there is none to give back.
    const tova_vhandle body = self->fContentSpec->fCoreSpec->fContent;
    if (body)
        tova_std_vhandle_unlock(body);
}

void TStreamContent_Abort(TStreamContent* self)
{
    // Acts on the spec, which other contents may hold too, and not just on this stream.
    TContentSpec_Fail(self->fContentSpec);
    TMultiContent_Abort(self->fMultiContent);
}

// ---- Content inputs ----------------------------------------------------------------------------
tova_bool TContentInput_Initialize(TContentInput* self, TContent* content, TContentInputFeedProc feed,
                                   TContentInputTidyProc tidy, TContentInputConsumer consumer,
                                   TContentInputPushBackProc push_back, TContentInputRestartProc restart,
                                   void* consumer_data)
{
    // Wipes the struct without freeing anything, so an input that was in use has to be tidied
    // first.
    memset(self, 0, sizeof(*self));
    // Held without a reference of its own, so the content has to outlive the input.
    self->fContent = content;
    self->fFeedProc = feed;
    self->fTidyProc = tidy;
    self->fConsumer = consumer;
    self->fPushBackProc = push_back;
    self->fRestartProc = restart;
    self->fConsumerData = consumer_data;
    return tova_true;
}

void TContentInput_InitRaw(TContentInput* self, TContent* content, TContentInputConsumer consumer,
                           void* consumer_data)
{
    // A raw input keeps no text, so it has nothing to tidy; bytes the consumer does not take
    // simply stay in the body.
    TContentInput_Initialize(self, content, RawFeed, nullptr, consumer, nullptr, nullptr, consumer_data);
}

tova_bool TContentInput_InitConverting(TContentInput* self, TContent* content, TContentInputConsumer consumer,
                                       void* consumer_data, TCharSetState* charset_state, TContentSniffer* sniffer)
{
    // Has to come before the charset state and the sniffer are stored, as it clears the whole
    // struct.
    TContentInput_Initialize(self, content, ConvertingFeed, ConvertingTidy, consumer, ConvertingPushBack,
                             ConvertingRestart, consumer_data);
    if (sniffer) {
        TContentSniffer_CheckContentType(sniffer);
        // A charset set on the content is handed to the sniffer as the explicit one; a negative
        // value means that none was set.
        if (content->fCharSet >= 0)
            TContentSniffer_SetExplicitCharSet(sniffer, content->fCharSet);
    }
    self->fCharSetState = charset_state;
    self->fSniffer = sniffer;
    return tova_true;
}

// Positions and waiting text stay, so the new consumer goes on exactly where the old one stopped.
void TContentInput_SetConsumer(TContentInput* self, TContentInputConsumer consumer, void* consumer_data)
{
    self->fConsumer = consumer;
    self->fConsumerData = consumer_data;
}

// Drives the input: each call feeds the consumer if data has arrived and returns the resulting
// flags. Once the done flag is set, the consumer is not called again.
int32_t TContentInput_CheckDone(TContentInput* self)
{
    // With nobody to read it, the input counts as done.
    if (self->fConsumer == nullptr)
        return 1;
    if (!(self->fStatus & TOVA_CONTENTINPUT_DONE)) {
        const TContentSpec* spec = self->fContent->fContentSpec;
        if (spec->fFlag & TOVA_CONTENTSPEC_FLAG_DATA)
            return self->fFeedProc(self);
        // A load that ended without data never reaches the consumer. The spec's flags are stored
        // as the input's own, which relies on both sets using the same bits.
        if (TContent_CheckDone(self->fContent))
            self->fStatus |= spec->fFlag & (TOVA_CONTENTSPEC_FLAG_COMPLETE | TOVA_CONTENTSPEC_FLAG_ERROR);
    }
    return int32_t(self->fStatus & 3);
}

void TContentInput_Tidy(TContentInput* self)
{
    if (self->fTidyProc)
        self->fTidyProc(self);
}

tova_bool TContentInput_PushBack(TContentInput* self, const char* data, int32_t length)
{
    // An input without this procedure, such as a raw one, answers true and keeps nothing.
    return self->fPushBackProc ? self->fPushBackProc(self, data, length) : tova_true;
}

tova_bool TContentInput_Restart(TContentInput* self, int32_t length)
{
    // Only an input with a restart procedure, such as a converting one, can be restarted; for
    // others the position stays unchanged.
    if (self->fRestartProc == nullptr) {
        TOVA_ASSERT(tova_false);
        return tova_true;
    }
    return self->fRestartProc(self, length);
}
