// Stream contents, content inputs, multi-contents and user contents, and a
// content's type read from its data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_streamcontent.h"
#include "tova/libinet/content/tova_usercontent.h"

namespace {

// Drives contents, streams and inputs over short in-memory bodies and scripted loads, and checks
// which bytes each reader still sees. The stream tests write or open a content, put a stream on
// it, consume from the front and compare what is left with the body. The input tests hand a body
// to Collect, a consumer whose answers are set through a Collected record, one
// TContentInput_CheckDone call at a time. The multi-content tests use a second fixture that builds
// a channel, a settable kind and a user content class over the same base. Objects are released by
// hand, so the order of the deletes is often part of what is tested.
class StreamContentTest : public ContentTest {
protected:
    // A program-written content holding the bytes, complete when `done`.
    TContent* Written(const std::string& bytes, bool done = true)
    {
        // The test owns this URL handle and frees it once the content has been made. The 12 passed
        // below is the content type, which later tests expect back when nothing has replaced it.
        const TURLString url = URL("http://h/w");
        TContent* content = nullptr;
        EXPECT_EQ(Content_NewForWriting(&fClass, url, 12, -2, 0, &content), TOVA_E_OK);
        TFixedString_Delete(url);
        EXPECT_TRUE(TContent_WriteData(content, bytes.data(), int32_t(bytes.size())));
        // Left unfinished, the content can take further TContent_WriteData calls, and the caller
        // decides when the body ends.
        if (done)
            TContent_EndWrite(content);
        return content;
    }
};

TEST_F(StreamContentTest, ConsumingFromTheFront)
{
    TContent* content = Written("0123456789");
    TStreamContent* stream = nullptr;
    ASSERT_EQ(TContent_NewStreamContent(&fClass, content, &stream), TOVA_E_OK);
    EXPECT_EQ(TStreamContent_AvailLength(stream), 10);
    EXPECT_EQ(TStreamContent_Consume(stream, 4), 4);
    EXPECT_EQ(TStreamContent_AvailLength(stream), 6);
    // The locked pointer starts at the first unread byte, so after four consumed bytes it points
    // at '4'. The length is given explicitly, and the copy is made before the unlock.
    EXPECT_EQ(std::string(TStreamContent_LockData(stream), 6), "456789");
    TStreamContent_UnlockData(stream);
    EXPECT_EQ(TStreamContent_Consume(stream, 100), 6);  // cut to what is there
    EXPECT_EQ(TStreamContent_Consume(stream, 1), 0);
    EXPECT_EQ(TStreamContent_ContentType(stream), 12);
    TStreamContent_Delete(stream);
    TContent_Delete(content);

    // Letting the only stream go aborts the load.
    fScripted.fRounds = 5;
    // No rounds are run after this, so the load is still unfinished when its owners go. Deleting
    // the content aborts nothing, because the stream still holds the load; the abort comes with
    // the stream.
    TContent* loading = Open("http://h/stream");
    ASSERT_EQ(TContent_NewStreamContent(&fClass, loading, &stream), TOVA_E_OK);
    TContent_Delete(loading);
    EXPECT_EQ(fScripted.fAborts, 0);
    TStreamContent_Delete(stream);
    EXPECT_EQ(fScripted.fAborts, 1);
}

// A stream takes what it reads out of the body: a load asked for once a
// stream stands on the shared load, even before it read anything, is a load
// of its own.
TEST_F(StreamContentTest, ALoadAskedForAfterAStreamStartedIsItsOwn)
{
    fScripted.fRounds = 2;
    fScripted.fBody = "0123456789";
    TContent* streamed = Open("http://h/media");
    TStreamContent* stream = nullptr;
    // The stream must exist before the second Open, and nothing runs in between, so it has read no
    // byte when the second load is asked for.
    ASSERT_EQ(TContent_NewStreamContent(&fClass, streamed, &stream), TOVA_E_OK);
    TContent* later = Open("http://h/media");
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later->fContentSpec, streamed->fContentSpec);
    RunUntilIdle();
    // Six bytes leave the streamed body, yet the later content still shows all ten, which holds
    // because it has a spec of its own.
    EXPECT_EQ(TStreamContent_Consume(stream, 6), 6);
    EXPECT_EQ(Body(later), "0123456789");
    TStreamContent_Delete(stream);
    TContent_Delete(streamed);
    TContent_Delete(later);
}

// Contents that joined one load before streams were made on them each keep
// the whole body, every stream reads all of the data at its own pace, and a
// window asked for meanwhile stalls no one; the stream left alone on the load
// drops what it read again.
TEST_F(StreamContentTest, EveryReaderOfASharedLoadGetsTheWholeData)
{
    fScripted.fRounds = 2;
    fScripted.fBody = "0123456789";
    // Both opens come before either stream. Once a stream stood on the load, the second Open would
    // get its own spec and nothing would be shared.
    TContent* first = Open("http://h/shared");
    TContent* second = Open("http://h/shared");
    ASSERT_EQ(first->fContentSpec, second->fContentSpec);
    TStreamContent* one = nullptr;
    TStreamContent* two = nullptr;
    ASSERT_EQ(TContent_NewStreamContent(&fClass, first, &one), TOVA_E_OK);
    ASSERT_EQ(TContent_NewStreamContent(&fClass, second, &two), TOVA_E_OK);
    // A window of four is smaller than the ten-byte body. If it bound the shared load, the checks
    // after RunUntilIdle could not find all ten bytes.
    TStreamContent_SetWindowSize(one, 4);
    RunUntilIdle();
    // Copies a stream's unread bytes without consuming them, so it can be called repeatedly. A
    // length below zero counts as zero, and the copy is taken while the data is locked.
    auto unread = [](TStreamContent* stream) {
        const int32_t length = TStreamContent_AvailLength(stream);
        std::string text(TStreamContent_LockData(stream), size_t(length > 0 ? length : 0));
        TStreamContent_UnlockData(stream);
        return text;
    };
    // The streams stand at different positions on one body: after six bytes the first is at '6',
    // after three the second is at '3'. Neither moves the other, and both contents still read all
    // ten bytes.
    EXPECT_EQ(TStreamContent_Consume(one, 6), 6);
    EXPECT_EQ(TStreamContent_Consume(two, 3), 3);
    EXPECT_EQ(unread(one), "6789");
    EXPECT_EQ(unread(two), "3456789");
    EXPECT_EQ(Body(first), "0123456789");
    EXPECT_EQ(Body(second), "0123456789");

    // Every other owner of the load goes here, so that the first stream is alone on it before it
    // consumes again.
    TStreamContent_Delete(two);
    TContent_Delete(second);
    TContent_Delete(first);
    // Two more bytes take the stream from position six to eight. The body then begins at '8', so
    // the six bytes consumed while the load was shared have been dropped as well.
    EXPECT_EQ(TStreamContent_Consume(one, 2), 2);
    EXPECT_EQ(unread(one), "89");
    {
        // The inner block ends the lock before the stream is deleted.
        TovaLocked<const char, tova_vhandle> held(TStreamContent_Content(one));
        EXPECT_EQ(std::string(held.get(), 2), "89");  // what it read left the body
    }
    TStreamContent_Delete(one);
}

// A stream alone on its load bounds the writer by its window at once; while
// another owner reads the body whole the window is lifted, and it binds again
// once the stream is alone.
TEST_F(StreamContentTest, TheWindowBindsTheWriterOnlyWhileTheStreamIsAlone)
{
    // The write is left open because the test goes on asking for write buffers.
    TContent* content = Written("0123456789", false);
    TContentSpec* spec = content->fContentSpec;
    TStreamContent* stream = nullptr;
    ASSERT_EQ(TContent_NewStreamContent(&fClass, content, &stream), TOVA_E_OK);
    // Measures how much the writer may add now: it asks for 100 bytes, keeps the size granted and
    // commits none. The body is unchanged, so measuring does not disturb later results.
    auto room = [&] {
        int32_t size = 0;
        (void)TContentSpec_GetWriteBuffer(spec, 100, &size);
        TContentSpec_CommitWrite(spec, 0);
        return size;
    };
    TStreamContent_SetWindowSize(stream, 12);
    // Twelve allowed less ten held leaves two.
    EXPECT_EQ(room(), 2);
    // The clone is a second owner of the body. Bytes consumed while it lives must stay readable
    // for it, so the window would stall the writer if it still applied; the full 100 are granted
    // instead.
    TContent* other = TContent_Clone(content);
    EXPECT_EQ(TStreamContent_Consume(stream, 4), 4);
    EXPECT_GE(room(), 100);
    TContent_Delete(other);
    // Six bytes are now consumed in all, four with the clone present and two after it, so four of
    // the ten are held and 12 - 4 leaves room for eight.
    EXPECT_EQ(TStreamContent_Consume(stream, 2), 2);
    EXPECT_EQ(room(), 8);  // four bytes held of the twelve
    TContent_EndWrite(content);
    TStreamContent_Delete(stream);
    TContent_Delete(content);
}

TEST_F(StreamContentTest, TheTypeReadFromTheDataBecomesTheContentsOwn)
{
    // Each row starts from type 12, and a guess that fails must leave that type in place. The same
    // four bytes "GIF8" give TOVA_E_WOULDBLOCK while more may arrive and TOVA_E_GENERIC once the
    // body has ended.
    const struct {
        const char* fName;
        const char* fBytes;
        bool fDone;
        int32_t fResult;
        int32_t fType;
    } rows[] = {
        {"a signature, whole", "GIF89a0123", true, TOVA_E_OK, TOVA_MIMEID_GIF},
        {"a signature, still loading", "GIF89a0123", false, TOVA_E_OK, TOVA_MIMEID_GIF},
        {"too short yet", "GIF8", false, TOVA_E_WOULDBLOCK, 12},
        {"nothing yet", "", false, TOVA_E_WOULDBLOCK, 12},
        {"ended too short to tell", "GIF8", true, TOVA_E_GENERIC, 12},
        {"bytes that name nothing", "plain words here", true, TOVA_E_GENERIC, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fName);
        TContent* content = Written(row.fBytes, row.fDone);
        EXPECT_EQ(TContent_GuessTypeFromData(content), row.fResult);
        EXPECT_EQ(TContent_ContentType(content), row.fType);
        TContent_Delete(content);
    }
    EXPECT_EQ(TContent_GuessTypeFromData(nullptr), TOVA_E_GENERIC);
}

// A stream's reader takes the bytes it consumed out of the body: a guess of
// the type reads only the twelve bytes still held, too few to tell a movie by
// its atom, never as many bytes as were received.
TEST_F(StreamContentTest, AGuessAfterConsumingReadsOnlyTheBytesStillHeld)
{
    // Both ways of reading the type are run over the same bytes. The request's sniffing starts
    // from type -1, the content's guess from type 12.
    for (const bool by_the_request : {false, true}) {
        SCOPED_TRACE(by_the_request ? "the request's sniffing" : "the content's guess");
        TContent* content = nullptr;
        ASSERT_EQ(Content_NewForWriting(&fClass, tova_handle_nil, by_the_request ? -1 : 12, -2, 0, &content),
                  TOVA_E_OK);
        // Of these 32 bytes, 20 are consumed below, leaving "abcdmoovefgh" with the atom name at
        // offset four. The write is never ended, which is why the guess can answer
        // TOVA_E_WOULDBLOCK.
        ASSERT_TRUE(TContent_WriteData(content, "01234567890123456789abcdmoovefgh", 32));
        TStreamContent* stream = nullptr;
        ASSERT_EQ(TContent_NewStreamContent(&fClass, content, &stream), TOVA_E_OK);
        ASSERT_EQ(TStreamContent_Consume(stream, 20), 20);
        if (by_the_request) {
            TContentSpec_SniffType(content->fContentSpec);
            EXPECT_FALSE(content->fContentSpec->fFlag & TOVA_CONTENTSPEC_FLAG_TYPE);
        } else {
            EXPECT_EQ(TContent_GuessTypeFromData(content), TOVA_E_WOULDBLOCK);
            EXPECT_EQ(TContent_ContentType(content), 12);
        }
        TStreamContent_Delete(stream);
        TContent_Delete(content);
    }
}

// The text and the body of a content whose stream consumed its front are the
// rest the body still holds, never the bytes received counted from its start.
TEST_F(StreamContentTest, TheTextOfAConsumedBodyIsWhatItStillHolds)
{
    // Covers an untouched body, a partly consumed one and an empty rest. With all ten bytes
    // consumed the text must still be a valid handle, holding an empty string.
    for (const int32_t consumed : {0, 4, 10}) {
        SCOPED_TRACE(consumed);
        TContent* content = Written("0123456789");
        TStreamContent* stream = nullptr;
        ASSERT_EQ(TContent_NewStreamContent(&fClass, content, &stream), TOVA_E_OK);
        ASSERT_EQ(TStreamContent_Consume(stream, consumed), consumed);
        TCharSetState state{};
        state.fCharSet = -1;
        const TString text = TContent_MakeTextString(content, &state, nullptr);
        ASSERT_TRUE(text);
        const std::string rest = std::string("0123456789").substr(size_t(consumed));
        EXPECT_EQ(Text(text), rest);
        // The text belongs to the caller and is freed here on each pass.
        tova_std_vhandle_free(text);
        {
            // The block ends this reader's life before the stream and the content it reads from
            // are deleted.
            const TContentBody body(content);
            EXPECT_EQ(std::string(body.Bytes(), size_t(body.Length())), rest);
        }
        TStreamContent_Delete(stream);
        TContent_Delete(content);
    }
}

// Carries a test's instructions to Collect and its results back. The text accumulates over calls,
// so a test that reads a body again must clear it first.
struct Collected {
    std::string fText;
    int32_t fTake = -1;    // take at most this much per call (-1: all)
    bool fRestartOnce = false;
    int32_t fCalls = 0;
    bool fLast = false;
};

// Consumer callback for the inputs. On entry io_length says how much is offered and on return how
// much was taken; what was not taken is offered again by a later call.
int32_t Collect(TContent*, const char* data, int32_t* io_length, int32_t, int32_t, tova_bool last, void* user)
{
    auto* c = static_cast<Collected*>(user);
    ++c->fCalls;
    // The flag is cleared before answering, so the restart happens once and the next call takes
    // the data normally. Zero is reported as taken, and nothing has been added to the text.
    if (c->fRestartOnce && *io_length > 0) {
        c->fRestartOnce = false;
        *io_length = 0;
        return TOVA_CONTENTINPUT_RESTART;
    }
    // Kept before the cut below, because the return value compares what was taken with what was
    // offered.
    const int32_t available = *io_length;
    if (c->fTake >= 0 && *io_length > c->fTake)
        *io_length = c->fTake;
    c->fText.append(data ? data : "", size_t(*io_length));
    c->fLast = last != 0;
    // The last call alone is not enough for done. With "hello world" offered as the last data and
    // a limit of five, the answer is 0, and the six characters left can still be delivered.
    return last && *io_length == available ? TOVA_CONTENTINPUT_DONE : 0;
}

TEST_F(StreamContentTest, ConvertingInputSkipsAByteOrderMarkOnlyAboveThreeBytes)
{
    // The literals are split after the mark because a hex escape takes in every hex digit that
    // follows, and a, b and c are hex digits. The first body is six bytes, above the limit of
    // three; the second is exactly three.
    struct Row {
        const char* name;
        std::string body;
        std::string text;
    } rows[] = {
        {"mark and text", "\xEF\xBB\xBF" "abc", "abc"},
        // Not skipped: the mark reaches the conversion, which writes a lone
        // mark as the replacement character.
        {"mark alone is kept", "\xEF\xBB\xBF", "\xEF\xBF\xBD"},
        {"no mark", "abc", "abc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TContent* content = Written(r.body);
        int32_t universal = TOVA_I18N_LANGSET_UNIVERSAL;
        TCharSetState state;
        TCharSetState_Initialize(&universal, &state);
        TCharSetState_SetCharSet(&state, TOVA_CHARSET_UTF_8);
        Collected collected;
        TContentInput input;
        ASSERT_TRUE(TContentInput_InitConverting(&input, content, Collect, &collected, &state, nullptr));
        EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
        EXPECT_EQ(collected.fText, r.text);
        // The input was given pointers to the content, the record and the charset state, so it is
        // tidied before the state is finalized and the content deleted.
        TContentInput_Tidy(&input);
        TCharSetState_Finalize(&state);
        TContent_Delete(content);
    }
}

TEST_F(StreamContentTest, AByteOrderMarkArrivingInPiecesIsSkippedAsAWholeOne)
{
    // The UTF-16 strings pass their length because they contain a zero byte, at which a plain
    // literal would end. In the row that is no mark, EF 80 opens a three-byte character that 'a'
    // cuts short, giving one replacement character before "abc".
    struct Row {
        const char* name;
        int32_t charset;
        std::vector<std::string> pieces;  // each piece is fed before the next arrives
        std::string text;
    } rows[] = {
        {"the mark alone first", TOVA_CHARSET_UTF_8, {"\xEF\xBB\xBF", "abc"}, "abc"},
        {"byte by byte", TOVA_CHARSET_UTF_8, {"\xEF", "\xBB", "\xBF", "a", "bc"}, "abc"},
        {"split inside the mark", TOVA_CHARSET_UTF_8, {"\xEF\xBB", "\xBF" "abc"}, "abc"},
        {"a prefix that is no mark", TOVA_CHARSET_UTF_8, {"\xEF", "\x80" "abc"}, "\xEF\xBF\xBD" "abc"},
        {"the body ends after the mark", TOVA_CHARSET_UTF_8, {"\xEF\xBB", "\xBF"}, "\xEF\xBF\xBD"},
        {"UTF-16 big-endian", TOVA_CHARSET_UTF_16BE, {"\xFE", "\xFF", std::string("\0a", 2)}, "a"},
        {"UTF-16 little-endian", TOVA_CHARSET_UTF_16LE, {"\xFF\xFE", std::string("a\0", 2)}, "a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts empty and open, so that each piece arrives as a separate write.
        TContent* content = Written("", false);
        int32_t universal = TOVA_I18N_LANGSET_UNIVERSAL;
        TCharSetState state;
        TCharSetState_Initialize(&universal, &state);
        TCharSetState_SetCharSet(&state, r.charset);
        Collected collected;
        TContentInput input;
        ASSERT_TRUE(TContentInput_InitConverting(&input, content, Collect, &collected, &state, nullptr));
        for (const std::string& piece : r.pieces) {
            ASSERT_TRUE(TContent_WriteData(content, piece.data(), int32_t(piece.size())));
            // Checking after each piece makes the input deal with a partial mark before the rest
            // is there. The answer stays 0 because the body has not ended.
            EXPECT_EQ(TContentInput_CheckDone(&input), 0);
        }
        // Ending the body settles what was still undecided: a mark followed by nothing is three
        // bytes in all and comes out as the replacement character.
        TContent_EndWrite(content);
        EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
        EXPECT_EQ(collected.fText, r.text);
        TContentInput_Tidy(&input);
        TCharSetState_Finalize(&state);
        TContent_Delete(content);
    }
}

TEST_F(StreamContentTest, ConvertingInputPushBackRestartAndCutCharacters)
{
    TContent* content = Written("hello world");
    int32_t universal = TOVA_I18N_LANGSET_UNIVERSAL;
    TCharSetState state;
    TCharSetState_Initialize(&universal, &state);
    TCharSetState_SetCharSet(&state, TOVA_CHARSET_UTF_8);
    Collected collected;
    // Collect takes five of the eleven characters, so the first check stops after "hello" with the
    // read position at five, although the whole body is already there.
    collected.fTake = 5;
    TContentInput input;
    ASSERT_TRUE(TContentInput_InitConverting(&input, content, Collect, &collected, &state, nullptr));
    EXPECT_EQ(TContentInput_CheckDone(&input), 0);
    EXPECT_EQ(collected.fText, "hello");
    EXPECT_EQ(input.fReadPosition, 5);
    // Pushed-back text comes first and does not move the read position.
    ASSERT_TRUE(TContentInput_PushBack(&input, "XY", 2));
    // A limit of two takes exactly the pushed-back "XY", which lets the next line show that the
    // read position is still five.
    collected.fTake = 2;
    EXPECT_EQ(TContentInput_CheckDone(&input), 0);
    EXPECT_EQ(collected.fText, "helloXY");
    EXPECT_EQ(input.fReadPosition, 5);
    // With the limit lifted, the rest from position five, " world", arrives in one call and the
    // input is done.
    collected.fTake = -1;
    EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
    EXPECT_EQ(collected.fText, "helloXY world");
    // A restart hands the whole text again from the given position.
    ASSERT_TRUE(TContentInput_Restart(&input, 6));
    EXPECT_EQ(input.fReadPosition, 6);
    // The pass before ended with the done status, so it is set back to 0 before the input is run
    // again. Position six is the 'w', and the text is cleared so that it shows this pass alone.
    input.fStatus = 0;
    collected.fText.clear();
    EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
    EXPECT_EQ(collected.fText, "world");
    TContentInput_Tidy(&input);
    TContent_Delete(content);

    // A consumer's restart answer starts again from the beginning of the body.
    content = Written("again");
    Collected restarting;
    restarting.fRestartOnce = true;
    ASSERT_TRUE(TContentInput_InitConverting(&input, content, Collect, &restarting, &state, nullptr));
    // This check ends with the restart answer and no text taken. The second delivers the body from
    // its start, so "again" appears once and not twice.
    EXPECT_EQ(TContentInput_CheckDone(&input), 0);
    EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
    EXPECT_EQ(restarting.fText, "again");
    TContentInput_Tidy(&input);
    TContent_Delete(content);

    // A body that ends inside a character reports the bytes it skips.
    content = Written("ab\xE3\x81");
    Collected cut;
    ASSERT_TRUE(TContentInput_InitConverting(&input, content, Collect, &cut, &state, nullptr));
    // Earlier messages are cleared so that the search below can match only what this pass reports.
    TovaClearDebugText();
    {
        // The expectation covers just the one call that reports the skipped bytes.
        TovaExpectAsserts asserts;
        EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
    }
    EXPECT_NE(TovaDebugText().find("2 characters are skipped"), std::string::npos);
    EXPECT_EQ(cut.fText, "ab");
    TContentInput_Tidy(&input);
    TContent_Delete(content);
    TCharSetState_Finalize(&state);
}

TEST_F(StreamContentTest, RawInputHandsBytesAsTheyArrive)
{
    // The body stays open, so the first check hands over "abc" without the last flag. The second
    // adds "de" alone: the text becomes "abcde", with no byte handed over twice.
    TContent* content = Written("abc", false);
    Collected collected;
    TContentInput input;
    TContentInput_InitRaw(&input, content, Collect, &collected);
    EXPECT_EQ(TContentInput_CheckDone(&input), 0);
    EXPECT_EQ(collected.fText, "abc");
    EXPECT_FALSE(collected.fLast);
    EXPECT_TRUE(TContent_WriteData(content, "de", 2));
    TContent_EndWrite(content);
    EXPECT_EQ(TContentInput_CheckDone(&input), TOVA_CONTENTINPUT_DONE);
    EXPECT_EQ(collected.fText, "abcde");
    EXPECT_TRUE(collected.fLast);
    TContentInput_Tidy(&input);
    TContent_Delete(content);
}

// ---- Multi-contents ------------------------------------------------------------------------
// A kind whose query answer the test sets.
struct TestKind {
    TMultiContentClass fClass;
    int32_t fQuery = TOVA_E_WOULDBLOCK;
};
// QueryKind is given no user pointer, so the answer reaches it through this global. It is
// dereferenced unchecked, and SetUp therefore sets it before any test body runs.
TestKind* gKind = nullptr;

// The kind adds no fields to the base multi-content, so the base tidy is all it needs.
void TidyKind(TMultiContent* self) { TMultiContent_Tidy(self); }
int32_t QueryKind(TMultiContent*, TContentSpec*) { return gKind->fQuery; }

// Adds the multi-content classes to the base fixture. A test changes fKind.fQuery to choose what
// the kind answers the next time the channel asks about a spec.
class MultiContentTest : public ContentTest {
protected:
    void SetUp() override
    {
        // The base goes first because the classes below are built from its members. The channel
        // follows, since both the kind and the user class are initialized with it.
        ContentTest::SetUp();
        MultiContentChannelClass_Initialize(&fChannel, &fMIME, &fSchemes);
        MultiContentClass_Initialize(&fKind.fClass, &fClass, &fStore, &fChannel);
        fKind.fClass.fType = TOVA_MULTICONTENT_VIEWER;
        fKind.fClass.fTidyProc = TidyKind;
        fKind.fClass.fQueryProc = QueryKind;
        gKind = &fKind;
        UserContent_Initialize(&fUserClass, &fClass, &fStore, &fChannel);
    }

    // Allocates the plain base size, zeroed, since the kind has no fields of its own. The caller
    // releases the result with TMultiContent_Delete.
    TMultiContent* NewMulti()
    {
        auto* multi = static_cast<TMultiContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMultiContent))));
        EXPECT_TRUE(TMultiContent_Initialize(multi, &fKind.fClass));
        return multi;
    }

    TContentChannelClass fChannel;
    TestKind fKind;
    TUserContentClass fUserClass;
};

TEST_F(MultiContentTest, PendingSpecsAreServedByTheMultiContentChannel)
{
    TMultiContent* multi = NewMulti();
    TContentSpec* spec = nullptr;
    ASSERT_EQ(TMultiContent_NewPendingSpec(multi, nullptr, &spec), TOVA_E_OK);
    EXPECT_EQ(Text(spec->fURL), "");
    EXPECT_FALSE(TContentSpec_IsSharable(spec));
    const TMultiContentItem pending_data{spec};
    // The last argument puts the item on the pending list. It is kept apart from the real items,
    // so it has no index and the first real item is still nil.
    const tova_pix pending = TMultiContent_AddItem(multi, &pending_data, int32_t(sizeof(pending_data)), tova_true);
    EXPECT_EQ(TMultiContent_ItemIndex(multi, pending), -1);
    EXPECT_EQ(TMultiContent_NthItem(multi, 0), tova_pix_nil);

    // One spec goes through every state. A good answer finishes the load only when the spec is
    // also complete, and a failed one asks for a reopen if the redirect attribute is set and
    // otherwise ends with an error.
    struct Row {
        int32_t query;
        bool complete;
        uint32_t redirect;
        int32_t result;
    } rows[] = {
        {TOVA_E_WOULDBLOCK, false, 0, 0},
        {TOVA_E_OK, false, 0, 0},
        {TOVA_E_OK, true, 0, TOVA_CONTENT_SIGDONE},
        {TOVA_E_NOTFOUND, false, TOVA_CONTENTSPEC_ATTR_REDIRECT, TOVA_CONTENT_SIGREOPEN | TOVA_CONTENT_SIGERROR},
        {TOVA_E_NOTFOUND, false, 0, TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        fKind.fQuery = r.query;
        // The flags and the error code are written afresh for each row, so nothing carries over
        // from the row before. The error checked after the loop therefore comes from the last row.
        spec->fFlag = r.complete ? uint32_t(TOVA_CONTENTSPEC_FLAG_COMPLETE) : 0u;
        spec->fAttrFlag = r.redirect;
        spec->fErrorCode = 0;
        // Starts at 99 so that the zero expected below shows the progress call wrote it.
        int32_t sleep = 99;
        EXPECT_EQ(fChannel.fProgress(spec->fChannel, spec, &sleep), r.result);
        EXPECT_EQ(sleep, 0);
    }
    EXPECT_EQ(spec->fErrorCode, TOVA_E_NOTFOUND);

    // Settling hands the spec to the real item: one reference leaves, one arrives.
    const TMultiContentItem empty{nullptr};
    // The real item starts without a spec; settling gives it the pending one and empties the
    // pending list. It then becomes item zero.
    const tova_pix item = TMultiContent_AddItem(multi, &empty, int32_t(sizeof(empty)), tova_false);
    const int32_t refs = spec->fRefCount;
    TMultiContent_SettlePendingItem(multi, pending, item);
    EXPECT_EQ(spec->fRefCount, refs);
    EXPECT_EQ(multi->fPendingItemListLength, 0);
    EXPECT_EQ(TMultiContent_NthItem(multi, 0), item);
    EXPECT_EQ(TMultiContent_NthItem(multi, 1), tova_pix_nil);

    // The placeholder is made once.
    const tova_pix placeholder = TMultiContent_MakePendingPlaceholder(multi);
    ASSERT_NE(placeholder, tova_pix_nil);
    EXPECT_EQ(TMultiContent_MakePendingPlaceholder(multi), placeholder);
    EXPECT_EQ(multi->fPendingItemListLength, 1);
    TMultiContent_Delete(multi);
}

TEST_F(MultiContentTest, OpeningWithinAMultiContent)
{
    TMultiContent* multi = NewMulti();
    const TMultiContentItem empty{nullptr};
    // An item without a spec has nothing to open: the answer is TOVA_E_NOTFOUND and the output
    // stays null.
    const tova_pix bare = TMultiContent_AddItem(multi, &empty, int32_t(sizeof(empty)), tova_false);
    TContent* content = nullptr;
    EXPECT_EQ(TMultiContent_OpenContent(multi, nullptr, bare, &content), TOVA_E_NOTFOUND);
    EXPECT_EQ(content, nullptr);

    // A start item limits the search to it and the items after it.
    TMultiContentReviverClass reviver_class;
    MultiContentReviverClass_Initialize(&reviver_class, &fKind.fClass);
    // A second class over the same kind. The two revivers below differ in nothing but their class,
    // and that is enough to make them unequal.
    TMultiContentReviverClass other_class;
    MultiContentReviverClass_Initialize(&other_class, &fKind.fClass);
    auto* a = static_cast<TMultiContentReviver*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMultiContentReviver))));
    auto* b = static_cast<TMultiContentReviver*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMultiContentReviver))));
    TMultiContentReviver_Initialize(a, &reviver_class);
    TMultiContentReviver_Initialize(b, &other_class);
    EXPECT_TRUE(TMultiContentReviver_Equals(a, a));
    EXPECT_FALSE(TMultiContentReviver_Equals(a, b));
    TMultiContentReviver_Delete(a);
    TMultiContentReviver_Delete(b);
    TMultiContentRootInfo info;
    EXPECT_EQ(TMultiContent_RootInfo(multi, &info), TOVA_E_INVAL);
    TMultiContent_Delete(multi);
}

TEST_F(MultiContentTest, UserContentsServeTheProgramsPieces)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    TContent* content = nullptr;
    // With no pieces added, opening fails both by the user content's own call and through the
    // base.
    EXPECT_EQ(TUserContent_OpenContentX(user, nullptr, 0, tova_pix_nil, &content), TOVA_E_NOTFOUND);
    EXPECT_EQ(TMultiContent_OpenContent(&user->fBase, nullptr, tova_pix_nil, &content), TOVA_E_NOTFOUND);

    // Two pieces share one URL so that the lookup has to choose, and it returns the earlier. The
    // 10 is the URL's length in characters, and the 3 that of the data.
    const tova_pix first = TUserContent_AddDataX(user, "http://v/a", 10, 12, "one", 3, tova_pix_nil);
    const tova_pix second = TUserContent_AddDataX(user, "http://v/a", 10, 12, "two", 3, tova_pix_nil);
    const tova_pix empty = TUserContent_AddDataX(user, "http://v/e", 10, 14, nullptr, 0, tova_pix_nil);
    ASSERT_TRUE(first && second && empty);
    EXPECT_EQ(TUserContent_ListLength(user), 3);
    EXPECT_EQ(TUserContent_FindItemByURL(user, "http://v/a", 10), first);

    // Without a request and a root item the first piece opens.
    ASSERT_EQ(TMultiContent_OpenContent(&user->fBase, nullptr, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(Body(content), "one");
    EXPECT_TRUE(TContent_IsMultiContentType(content, TOVA_MULTICONTENT_USER));
    TContent_Delete(content);

    // A replaced piece keeps its place.
    EXPECT_EQ(TUserContent_AddDataX(user, "http://v/b", 10, 12, "new", 3, first), first);
    EXPECT_EQ(TMultiContent_ItemIndex(&user->fBase, first), 0);
    EXPECT_EQ(Text(TMultiContent_ItemSpec(&user->fBase, first)->fURL), "http://v/b");

    // An empty piece is a complete, empty content of its type; pages opened
    // within the user content find pieces by URL.
    ASSERT_EQ(TUserContent_OpenContentX(user, "http://v/e", 10, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(TContent_CurrentLength(content), 0);
    EXPECT_EQ(TContent_ContentType(content), 14);
    // Gives "two" because the first piece was renamed above; before that, the same URL found the
    // first piece.
    EXPECT_EQ(BodyWithin(content, "http://v/a"), "two");
    EXPECT_EQ(fScripted.fOpens, 0);  // served from memory
    // The opened content is released before the user content that served it is closed.
    TContent_Delete(content);
    TUserContent_Close(user);
}

}  // namespace
