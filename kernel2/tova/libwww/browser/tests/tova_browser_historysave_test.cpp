// The stored form of a window's history: written from the oldest entry on and
// read back into a window that then shows the oldest entry.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tests/browser_history_test_support.h"

namespace browser_history_test {
namespace {

// Output callback for TPackedDataWriter: user is the std::string that collects the stored form. It
// takes the whole piece and reports the full length, so the writer never has to deal with a short
// write here.
int32_t ToString(void* user, const void* data, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size_t(length));
    *out_written = length;
    return TOVA_E_OK;
}
// A read position over a string that it only borrows; the string must outlive the reader. fAt
// starts at 0 and never passes the string's size, so the subtraction in FromString cannot wrap
// around.
struct Input {
    const std::string* fBytes;
    size_t fAt;
    size_t fChunk;  // the most one call hands over
};
// Input callback for TPackedDataReader. It hands over as much as the room, the remaining bytes and
// fChunk allow: with 10 bytes left, ample room and a chunk of 7, the calls give 7, then 3, then
// the end.
int32_t FromString(void* user, void* out, int32_t room, int32_t* out_read)
{
    auto* in = static_cast<Input*>(user);
    const size_t n = std::min({size_t(room), in->fBytes->size() - in->fAt, in->fChunk});
    // Nothing left is reported as the end and out_read is not touched. A chunk of 0 would look the
    // same, so callers pass at least 1.
    if (n == 0)
        return TOVA_E_EOF;
    std::memcpy(out, in->fBytes->data() + in->fAt, n);
    in->fAt += n;
    *out_read = int32_t(n);
    return TOVA_E_OK;
}

// One unit as stored: the entry record's references and each pane record's parent.
struct Unit {
    int32_t fEntry, fNode;
    std::vector<int32_t> fParents;
};
// Unit reader for Units(): it walks the fields in stored order, keeps the references and parents,
// and reads past the rest. Every field has to be consumed, because the next read starts where the
// last one stopped. HandWrite below produces the same order.
int32_t ReadRawUnit(TDeserializerSink* sink, void*, TPackedDataReaderOps* r)
{
    auto* units = static_cast<std::vector<Unit>*>(sink->fSink);
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
    Unit u{};
    const uint8_t* bytes;
    int32_t length, v;
    tova_bool b;
    TSerializerValue text;
    TDeserializer_ReadInt(r, &u.fEntry);
    TDeserializer_ReadInt(r, &u.fNode);
    TDeserializer_ReadBytes(r, &bytes, &length);
    r->fReadValue(r, TOVA_SRLZ_TYPE_TEXT, &text);
    // The number of pane records is not stored. The read of a parent that fails is what ends the
    // loop.
    while (TDeserializer_ReadInt(r, &v) == TOVA_E_OK) {
        // The parent is kept at once, since v is reused for the integers that follow it.
        u.fParents.push_back(v);
        TDeserializer_ReadBytes(r, &bytes, &length);
        for (int i = 0; i < 4; ++i)
            TDeserializer_ReadInt(r, &v);
        TDeserializer_ReadBool(r, &b);
        // The flag says whether the longer part of a pane record follows. HandWrite stores false
        // and leaves that part out.
        if (b) {
            for (int i = 0; i < 5; ++i)
                TDeserializer_ReadInt(r, &v);
            for (int i = 0; i < 3; ++i)
                TDeserializer_ReadBytes(r, &bytes, &length);
            TDeserializer_ReadInt(r, &v);
            TDeserializer_ReadInt(r, &v);
            // The last integer counts the forms. It has to be 0 because form records are not read
            // here, and the loop would take their first integer for the parent of another pane.
            EXPECT_EQ(v, 0) << "these pages have no forms";
        }
    }
    (void)r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
    units->push_back(u);
    return TOVA_E_OK;
}
// ReadRawUnit builds its own Unit and ignores the unit pointer, so there is no object to create:
// null is handed out and success reported.
tova_bool NewRawUnit(TDeserializerSink*, void** out)
{
    *out = nullptr;
    return tova_true;
}

class BrowserHistorySaveTest : public BrowserHistoryTest {
protected:
    // For tests that expect the write to succeed. A failure is recorded as a test failure, and the
    // bytes gathered so far are still returned.
    std::string Write()
    {
        std::string bytes;
        EXPECT_EQ(WriteInto(&bytes), TOVA_E_OK);
        return bytes;
    }
    // The serializer's result; -6 when the writer cannot be set up.
    int32_t WriteInto(std::string* bytes)
    {
        TPackedDataWriter writer;
        if (!TPackedDataWriter_Init(&writer, ToString, bytes))
            return TOVA_E_NOMEM;
        TPackedDataWriterOps ops;
        TPackedDataWriter_GetTable(&writer, &ops);
        THistorySerializerProcs procs;
        TBrowserHistory_SerializerProcs(fHistory, &procs);
        TSerializer serializer;
        // Preset so that a serializer that cannot be initialised reports the same shortage as a
        // writer that cannot; the loop below is then never entered.
        int32_t err = TOVA_E_NOMEM;
        if (TSerializer_Init(&serializer, &procs.fSource, &ops))
            while ((err = TSerializer_Step(&serializer, -1)) == TOVA_E_WOULDBLOCK) {
            }
        // Reached whether the steps succeeded, failed or never began, so the history is released
        // on each path after its procs were fetched. Tests check afterwards that fFlag is 0.
        THistorySerializer_EndUnits(&procs);
        TPackedDataWriter_Done(&writer);
        return err;
    }
    // Into the cleared window, as the window's history is read.
    int32_t Read(const std::string& bytes, size_t chunk = SIZE_MAX)
    {
        // Entries from before must not mix with those read, as the tests compare fLength and
        // positions exactly.
        TBrowserHistory_ClearAll(fHistory);
        Blank(fRoot);
        // input, procs and ops are locals used by the reader and deserializer through pointers, so
        // the whole read has to finish inside this call.
        Input input{&bytes, 0, chunk};
        TPackedDataReader reader;
        EXPECT_TRUE(TPackedDataReader_Init(&reader, FromString, &input));
        TPackedDataReaderOps ops;
        TPackedDataReader_GetTable(&reader, &ops);
        THistoryDeserializerProcs procs;
        TBrowserHistory_DeserializerProcs(fHistory, &procs);
        TDeserializer deserializer;
        EXPECT_TRUE(TDeserializer_Init(&deserializer, &procs.fSink, &ops));
        int32_t err;
        // Both codes mean that the step should be called again; any other one ends the read and is
        // returned for the test to judge. FromString always has data or reports the end, so the
        // loop never waits for input.
        while ((err = TDeserializer_Step(&deserializer, -1)) == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP) {
        }
        TPackedDataReader_Done(&reader);
        return err;
    }
    // Decodes the bytes with ReadRawUnit in place of the history's own sink. The tests thus see
    // the references exactly as stored, and the window and its history are not involved.
    std::vector<Unit> Units(const std::string& bytes)
    {
        std::vector<Unit> units;
        Input input{&bytes, 0, SIZE_MAX};
        TPackedDataReader reader;
        EXPECT_TRUE(TPackedDataReader_Init(&reader, FromString, &input));
        TPackedDataReaderOps ops;
        TPackedDataReader_GetTable(&reader, &ops);
        TDeserializerSink sink{&units, NewRawUnit, ReadRawUnit, nullptr};
        TDeserializer deserializer;
        EXPECT_TRUE(TDeserializer_Init(&deserializer, &sink, &ops));
        int32_t err;
        while ((err = TDeserializer_Step(&deserializer, -1)) == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP) {
        }
        EXPECT_EQ(err, TOVA_E_OK);
        TPackedDataReader_Done(&reader);
        return units;
    }
};

TEST_F(BrowserHistorySaveTest, ASingleEntryIsOneUnitWithoutAReference)
{
    Visit("http://a/1");
    const std::vector<Unit> units = Units(Write());
    ASSERT_EQ(units.size(), 1u);
    // No unit comes before the first, so there is nothing to refer to, and its one pane has no
    // parent.
    EXPECT_EQ(units[0].fEntry, -1);
    EXPECT_EQ(units[0].fNode, -1);
    EXPECT_EQ(units[0].fParents, std::vector<int32_t>{-1});
}

TEST_F(BrowserHistorySaveTest, WritingLeavesTheWindowWhereItWasAndReadingShowsTheOldest)
{
    for (const char* u : {"http://a/1", "http://a/2", "http://a/3"})
        Visit(u);
    // The middle of three entries is made current, so both directions are open. A write that moved
    // the current entry would change UrlAt(0) or close one direction.
    Move(-1, fRoot, Page("http://a/2", 0x10000));
    const std::string bytes = Write();
    EXPECT_EQ(UrlAt(0), "http://a/2");
    EXPECT_EQ(fHistory->fFlag, 0u);
    EXPECT_NE(TBrowserHistory_CanBackForw(fHistory, -1), tova_pix_nil);
    EXPECT_NE(TBrowserHistory_CanBackForw(fHistory, 1), tova_pix_nil);

    // Taken just before the read, so that only pages opened by the read itself are counted.
    const int32_t opened = Opened(fRoot);
    EXPECT_EQ(Read(bytes), TOVA_E_OK);
    EXPECT_EQ(fHistory->fFlag, 0u);
    EXPECT_EQ(fHistory->fLength, 3);
    // UrlAt counts from the current entry. With the oldest one shown, the three pages stand at 0,
    // 1 and 2; after the two moves forward below, the same oldest page stands at -2.
    EXPECT_EQ(UrlAt(0), "http://a/1");
    EXPECT_EQ(UrlAt(1), "http://a/2");
    EXPECT_EQ(UrlAt(2), "http://a/3");
    EXPECT_EQ(Opened(fRoot), opened + 1) << "the oldest page is opened";
    Switch(fRoot, Page("http://a/1", 0x10000));
    Move(1, fRoot, Page("http://a/2", 0x20000));
    Move(1, fRoot, Page("http://a/3", 0x20000));
    EXPECT_EQ(UrlAt(-2), "http://a/1");
}

// The window still shows the page it had when the history is read: the page
// that leaves for the oldest entry's document belongs to no entry of the read
// history and must not overwrite that entry.
TEST_F(BrowserHistorySaveTest, ReadingIntoAWindowShowingAPageKeepsTheOldestEntry)
{
    Visit("http://a/1");
    // Set while the first page is shown, so that leaving it for the second stores 30 with its
    // entry.
    fRoot->fPageLayout.fScrollY = 30;
    Visit("http://a/2");
    const std::string bytes = Write();
    // Changed after the write, so 70 is not in the bytes. If the leaving page were saved into the
    // oldest entry, the position checked below would be 70 instead of 30.
    fRoot->fPageLayout.fScrollY = 70;  // the page shown when the history is read
    EXPECT_EQ(Read(bytes), TOVA_E_OK);
    Switch(fRoot, Page("http://a/1", 0x10000));
    EXPECT_EQ(UrlAt(0), "http://a/1");
    EXPECT_EQ(fRoot->fPageLayout.fPendingY, 30) << "the oldest page's own position";
    THistoryMoveRequest requests[2];
    // There is room for two requests but one pane to move, so exactly one is filled in. The test
    // owns it and clears it after use.
    ASSERT_EQ(TBrowserHistory_MoveRequests(fHistory, 1, 0, requests, 2), 1);
    EXPECT_EQ(Text(requests[0].fRequest.fURL), "http://a/2");
    TContentRequest_Clear(&requests[0].fRequest);
}

// A unit is bounded by the packed writer's hold limit: a page whose form
// texts would pass it is stored with the texts that fit, and the history is
// written whole.
TEST_F(BrowserHistorySaveTest, FormTextsBeyondAUnitsRoomStayOut)
{
    // Longer than the hold limit by itself, so it cannot fit into a unit whatever else is stored
    // there. The short text comes first and does fit.
    const std::string big(TOVA_PACKEDDATA_HOLD_LIMIT + 1000, 'x');
    TPageInputStore inputs[2] = {
        {TOVA_PAGEINPUT_TEXT, String_NewCS("abc"), 0, 0, tova_true, nullptr, 0},
        {TOVA_PAGEINPUT_TEXTAREA, String_NewCS(big.c_str()), 0, 0, tova_true, nullptr, 0},
    };
    TPageFormStore form{inputs, 2};
    Switch(fRoot, Page("file:///form"));
    fRoot->fPageDepot.fForms = &form;
    fRoot->fPageDepot.fFormCount = 1;
    // Leaving the form page is what puts its form into the entry, so the forms have to be attached
    // before this visit.
    Visit("file:///next");
    EXPECT_EQ(Read(Write()), TOVA_E_OK);
    EXPECT_EQ(fHistory->fLength, 2);
    Switch(fRoot, Page("file:///form", 0x10000));
    EXPECT_EQ(RestoredText(TOVA_PAGEINPUT_TEXT, 0, 0), "abc");
    // The text left out comes back empty, while its entry and the input before it are kept.
    EXPECT_EQ(RestoredText(TOVA_PAGEINPUT_TEXTAREA, 0, 1), "");
    for (TString s : {inputs[0].fValue, inputs[1].fValue})
        tova2::tova_std_vhandle_free(s);
}

// Texts come back from the packed form as UTF-8: a Shift_JIS title and form
// text are stored converted and read back as the same texts.
TEST_F(BrowserHistorySaveTest, TextsInAnotherSetComeBackAsTheSameTexts)
{
    const char sjis[] = "\x93\xfa\x96\x7b";  // two kanji
    const char utf8[] = "\xe6\x97\xa5\xe6\x9c\xac";
    TPageInputStore input{TOVA_PAGEINPUT_TEXT, String_NewCS(sjis), tova2::TOVA_CHARSET_SHIFT_JIS, 0, tova_true, nullptr, 0};
    TPageFormStore form{&input, 1};
    Switch(fRoot, Page("file:///form"));
    fRoot->fPageDepot.fForms = &form;
    fRoot->fPageDepot.fFormCount = 1;
    // The title is given with character set 0, so only the document's set, assigned on the next
    // line, names it as Shift_JIS. Both must be in place before UpdateCurrent takes them into the
    // entry.
    TBrowserPane_SetTitle(fRoot, sjis, 0);
    fRoot->fDocChain.fCharSet = tova2::TOVA_CHARSET_SHIFT_JIS;
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    EXPECT_EQ(Read(Write()), TOVA_E_OK);
    TFixedString url;
    TString title;
    int32_t charset;
    ASSERT_TRUE(TBrowserHistory_EntryInfo(fHistory, 0, &url, &title, &charset));
    EXPECT_EQ(Text(title), utf8);
    // The entry now reports the set of the converted text. If it still said Shift_JIS, the UTF-8
    // bytes would be shown as the wrong characters.
    EXPECT_EQ(charset, tova2::TOVA_CHARSET_UTF_8);
    TFixedString_Delete(url);
    tova2::tova_std_vhandle_free(title);
    Switch(fRoot, Page("file:///form", 0x10000));
    TPageInputStore text{TOVA_PAGEINPUT_TEXT, 0, 0, 0, tova_true, nullptr, 0};
    EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &text, 0, 0, 0));
    EXPECT_EQ(Text(text.fValue), utf8);
    EXPECT_EQ(text.fCharSet, tova2::TOVA_CHARSET_UTF_8);
    for (TString s : {text.fValue, input.fValue})
        tova2::tova_std_vhandle_free(s);
}

// A frame set of a root and two frames gives the first unit three pane records: the root with
// parent -1 and both frames with parent 0. Navigating the second frame adds a unit that holds just
// that frame, with parent -1 because it is the top of its own subtree. Its reference, entry 0 and
// node 2, names the place it fills: node 0 is the root, 1 the first frame, 2 the second.
TEST_F(BrowserHistorySaveTest, AFrameNavigationIsStoredAsTheFramesSubtree)
{
    FrameSetShown();
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    Switch(fFrame[1], Page("http://a/right2"));
    const std::string bytes = Write();
    const std::vector<Unit> units = Units(bytes);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].fParents, (std::vector<int32_t>{-1, 0, 0}));
    EXPECT_EQ(units[1].fEntry, 0);
    EXPECT_EQ(units[1].fNode, 2) << "the second frame of the head's tree";
    EXPECT_EQ(units[1].fParents, std::vector<int32_t>{-1});

    EXPECT_EQ(Read(bytes), TOVA_E_OK);
    EXPECT_EQ(Units(Write()).size(), 2u);
    EXPECT_EQ(Write(), bytes) << "read and written again, the stored form is the same";
    // Pieces this small end in the middle of fields, so the reader has to resume a partly read
    // value. The result must not depend on where the input was divided.
    for (const size_t chunk : {size_t(1), size_t(7)}) {
        EXPECT_EQ(Read(bytes, chunk), TOVA_E_OK);
        EXPECT_EQ(Write(), bytes) << "fed " << chunk << " bytes at a time, the read is the same";
    }
}

TEST_F(BrowserHistorySaveTest, FormValuesComeBackWithAnEmptyPassword)
{
    TPageInputStore inputs[2] = {
        {TOVA_PAGEINPUT_TEXT, String_NewCS("abc"), 5, 0, tova_true, nullptr, 0},
        {TOVA_PAGEINPUT_PASSWORD, String_NewCS("secret"), 0, 0, tova_true, nullptr, 0},
    };
    TPageFormStore form{inputs, 2};
    Switch(fRoot, Page("file:///form"));
    fRoot->fPageDepot.fForms = &form;
    fRoot->fPageDepot.fFormCount = 1;
    // The page is not left before the write, so its form has to be taken into the current entry
    // explicitly.
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    EXPECT_EQ(Read(Write()), TOVA_E_OK);
    Switch(fRoot, Page("file:///form", 0x10000));
    EXPECT_EQ(RestoredText(TOVA_PAGEINPUT_TEXT, 0, 0), "abc");
    // An empty text here means that the password did not survive the round trip; the input still
    // keeps its place after the text input.
    EXPECT_EQ(RestoredText(TOVA_PAGEINPUT_PASSWORD, 0, 1), "");
    for (TString s : {inputs[0].fValue, inputs[1].fValue})
        tova2::tova_std_vhandle_free(s);
}

// A select's options and the input after it come back from the stored form.
TEST_F(BrowserHistorySaveTest, ASelectsOptionsComeBackWithTheInputsAfterIt)
{
    TPageInputStore options[2] = {
        {TOVA_PAGEINPUT_OPTION, 0, 0, 0, tova_true, nullptr, 0},
        {TOVA_PAGEINPUT_OPTION, 0, 0, TOVA_PAGEINPUT_STATE_SELECTED, tova_true, nullptr, 0},
    };
    TPageInputStore inputs[2] = {
        {TOVA_PAGEINPUT_SELECT, 0, 0, 0, tova_true, options, 2},
        {TOVA_PAGEINPUT_TEXT, String_NewCS("after"), 0, 0, tova_true, nullptr, 0},
    };
    TPageFormStore form{inputs, 2};
    Switch(fRoot, Page("file:///form"));
    fRoot->fPageDepot.fForms = &form;
    fRoot->fPageDepot.fFormCount = 1;
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    EXPECT_EQ(Read(Write()), TOVA_E_OK);
    Switch(fRoot, Page("file:///form", 0x10000));
    EXPECT_EQ(fRoot->fNameStr, tova_handle_nil) << "a pane without a name stays without one";
    for (const auto& [index, selected] : {std::pair{0, 0u}, std::pair{1, TOVA_PAGEINPUT_STATE_SELECTED}}) {
        // The state starts at 0, so the selected state of option 1 can only come from the history.
        // The last three arguments of RestoreInput pick the form, the input and the option.
        TPageInputStore option{TOVA_PAGEINPUT_OPTION, 0, 0, 0, tova_true, nullptr, 0};
        EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &option, 0, 0, index));
        EXPECT_EQ(option.fState, selected) << index;
    }
    EXPECT_EQ(RestoredText(TOVA_PAGEINPUT_TEXT, 0, 1), "after");
    tova2::tova_std_vhandle_free(inputs[1].fValue);
}

// A write that runs out of memory says so and leaves the window's history as it was.
TEST_F(BrowserHistorySaveTest, AWriteWithoutMemoryReportsTheShortage)
{
    Visit("http://a/1");
    Visit("http://a/2");
    TBrowserPane_SetTitle(fRoot, "Two", 0);
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    // Remembered before any write, to show that a failed one does not change which entry is
    // current.
    const tova_pix current = fHistory->fCurrentEntry;
    int32_t err = TOVA_E_OK;
    const int failed = Tova2FailEachAllocation(
        [&] {
            // A fresh string for each attempt, so that output from a failed one does not remain in
            // front of the next.
            std::string bytes;
            err = WriteInto(&bytes);
            return err == TOVA_E_OK;
        },
        [&] {
            EXPECT_EQ(err, TOVA_E_NOMEM);
            EXPECT_EQ(fHistory->fFlag, 0u);
            EXPECT_EQ(fHistory->fCurrentEntry, current);
        });
    // Guards against a run in which no allocation failed, where the checks above would never have
    // been made.
    EXPECT_GT(failed, 0);
}

// Stored forms cut short or with a byte changed are read without harm: the
// read ends, the history is not left busy, and what it kept is written again.
TEST_F(BrowserHistorySaveTest, DamagedStoredFormsAreReadWithoutHarm)
{
    TPageInputStore options[2] = {
        {TOVA_PAGEINPUT_OPTION, 0, 0, 0, tova_true, nullptr, 0},
        {TOVA_PAGEINPUT_OPTION, 0, 0, TOVA_PAGEINPUT_STATE_SELECTED, tova_true, nullptr, 0},
    };
    TPageInputStore inputs[3] = {
        {TOVA_PAGEINPUT_TEXT, String_NewCS("abc"), 0, 0, tova_true, nullptr, 0},
        {TOVA_PAGEINPUT_SELECT, 0, 0, 0, tova_true, options, 2},
        {TOVA_PAGEINPUT_CHECKBOX, 0, 0, TOVA_PAGEINPUT_STATE_CHECKED, tova_true, nullptr, 0},
    };
    TPageFormStore form{inputs, 3};
    FrameSetShown();
    fFrame[1]->fPageDepot.fForms = &form;
    fFrame[1]->fPageDepot.fFormCount = 1;
    TBrowserHistory_PaneAdd(fHistory, fRoot);
    Switch(fFrame[1], Page("http://a/right2"));
    // With the frame set, a form and two frame navigations, the bytes hold references between
    // units, parents within them and form records, so the damage below reaches each kind.
    Switch(fFrame[1], Page("http://a/right3"));
    const std::string bytes = Write();
    for (size_t at = 0; at < bytes.size(); ++at)
        for (const int change : {0, 0x01, 0x80, 0xff}) {
            SCOPED_TRACE(std::to_string(at) + " " + std::to_string(change));
            std::string damaged = change ? bytes : bytes.substr(0, at);
            if (change)
                damaged[at] = char(damaged[at] ^ change);
            TovaExpectAsserts asserts;  // a stored input type above 11 is reported
            (void)Read(damaged);
            EXPECT_EQ(fHistory->fFlag, 0u);
            std::string again;
            EXPECT_EQ(WriteInto(&again), TOVA_E_OK);
            // An empty history is left out because this test makes no claim about the status of
            // reading one back.
            if (fHistory->fLength > 0) {
                EXPECT_EQ(Read(again), TOVA_E_OK) << "what was kept reads back";
            }
        }
    tova2::tova_std_vhandle_free(inputs[0].fValue);
}

// When the units waiting in the writer fill it, a unit is written record by
// record across several calls, each resuming at the record it gave back.
TEST_F(BrowserHistorySaveTest, AUnitIsWrittenAcrossCallsWithoutLosingARecord)
{
    constexpr int kInputs = 3;
    TPageInputStore inputs[2][kInputs];
    TPageFormStore forms[2];
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kInputs; ++i) {
            // Each input has its own letter: a, b, c on the first page and d, e, f on the second,
            // for example 1 * 3 + 2 = 5 gives f. A record lost, repeated or put in the wrong page
            // thus shows up as a wrong text.
            const std::string value(900, char('a' + p * kInputs + i));
            inputs[p][i] = {TOVA_PAGEINPUT_TEXT, String_NewCS(value.c_str()), 0, 0, tova_true, nullptr, 0};
        }
        forms[p] = TPageFormStore{inputs[p], kInputs};
        // For the second page this switch also leaves the first, which stores the first form. It
        // therefore has to come before fForms is pointed at the next one.
        Switch(fRoot, Page(p == 0 ? "file:///one" : "file:///two"));
        fRoot->fPageDepot.fForms = &forms[p];
        fRoot->fPageDepot.fFormCount = 1;
    }
    ASSERT_TRUE(TBrowserHistory_UpdateCurrent(fHistory));
    const std::string bytes = Write();
    // The six texts alone are 2 * 3 * 900 = 5400 bytes, so a smaller result would have lost some
    // of them.
    EXPECT_GT(bytes.size(), size_t(2 * kInputs * 900));
    EXPECT_EQ(Read(bytes), TOVA_E_OK);
    Switch(fRoot, Page("file:///one", 0x10000));
    for (int p = 0; p < 2; ++p) {
        if (p == 1)
            Move(1, fRoot, Page("file:///two", 0x20000));
        for (int i = 0; i < kInputs; ++i) {
            TPageInputStore text{TOVA_PAGEINPUT_TEXT, 0, 0, 0, tova_true, nullptr, 0};
            EXPECT_TRUE(TBrowserHistory_RestoreInput(fHistory, fRoot, &text, 0, i, 0));
            EXPECT_EQ(Text(text.fValue), std::string(900, char('a' + p * kInputs + i)));
            if (text.fValue)
                tova2::tova_std_vhandle_free(text.fValue);
            tova2::tova_std_vhandle_free(inputs[p][i].fValue);
        }
    }
}

// Units written by hand: entry references and one pane record each, the
// second unit's references given by the test.
struct HandUnits {
    int32_t fNext;
    int32_t fEntry, fNode, fParent;
};
// A unit is just its number, 1 or 2, carried in the pointer. Counting up before the conversion
// keeps the first one from being null, and the pointer must never be dereferenced.
int32_t HandNext(TSerializerSource* source, void** out_unit)
{
    auto* units = static_cast<HandUnits*>(source->fSource);
    if (units->fNext == 2)
        return TOVA_E_EOF;
    *out_unit = reinterpret_cast<void*>(intptr_t(++units->fNext));
    return TOVA_E_OK;
}
void HandFree(TSerializerSource*, void*) {}
// Writes the fields in the order ReadRawUnit shows. Unit 1 is well formed, with no reference and a
// child below its top pane; unit 2 takes its references and its second parent from the test.
int32_t HandWrite(TSerializerSource* source, void* unit, TPackedDataWriterOps* w)
{
    const auto* units = static_cast<HandUnits*>(source->fSource);
    const bool first = reinterpret_cast<intptr_t>(unit) == 1;
    TSerializer_WriteInt(w, first ? -1 : units->fEntry);
    TSerializer_WriteInt(w, first ? -1 : units->fNode);
    // Both addresses are 10 bytes long, so one length serves either unit.
    TSerializer_WriteBytes(w, first ? "http://a/1" : "http://a/2", 10);
    TSerializer_WriteText(w, "", 0, 0);
    // Each unit gets two pane records: a top pane with parent -1, and one whose parent is 0 in the
    // first unit and fParent in the second.
    for (int32_t parent : {-1, first ? 0 : units->fParent}) {
        TSerializer_WriteInt(w, parent);
        TSerializer_WriteBytes(w, "", 0);
        for (int i = 0; i < 4; ++i)
            TSerializer_WriteInt(w, 0);
        TSerializer_WriteBool(w, tova_false);
    }
    return TOVA_E_OK;
}

// A unit whose references do not resolve fails the read; the entries read
// before it stay.
TEST_F(BrowserHistorySaveTest, AnUnresolvedReferenceDropsOnlyItsEntry)
{
    struct Case {
        int32_t fEntry, fNode, fParent;
        int32_t fLength;
    } cases[] = {
        {0, 1, 0, 2},  // the head's second node: resolves
        {0, 9, 0, 1},  // no such node
        {1, 0, 0, 1},  // an entry not read yet
        {0, 1, 4, 1},  // a parent that is no ancestor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fEntry) + " " + std::to_string(c.fNode) + " " + std::to_string(c.fParent));
        HandUnits units{0, c.fEntry, c.fNode, c.fParent};
        TSerializerSource source{&units, nullptr, HandNext, HandFree, HandWrite};
        std::string bytes;
        TPackedDataWriter writer;
        ASSERT_TRUE(TPackedDataWriter_Init(&writer, ToString, &bytes));
        TPackedDataWriterOps ops;
        TPackedDataWriter_GetTable(&writer, &ops);
        TSerializer serializer;
        ASSERT_TRUE(TSerializer_Init(&serializer, &source, &ops));
        while (TSerializer_Step(&serializer, -1) == TOVA_E_WOULDBLOCK) {
        }
        TPackedDataWriter_Done(&writer);
        TovaExpectAsserts asserts;
        // The expected length also tells the expected status: 2 means that both units were
        // accepted, 1 that the second failed the read.
        EXPECT_EQ(Read(bytes), c.fLength == 2 ? TOVA_E_OK : TOVA_E_GENERIC);
        EXPECT_EQ(fHistory->fLength, c.fLength);
        // The entry kept is shown as the oldest even though the read ended with an error.
        EXPECT_EQ(UrlAt(0), "http://a/1");
        EXPECT_EQ(fHistory->fFlag, 0u);
    }
}

TEST_F(BrowserHistorySaveTest, AnEmptyHistoryReadsBackEmpty)
{
    const std::string bytes = Write();
    // The status is not checked here; what counts is that no entry appears, the history is not
    // left busy and no page is opened.
    Read(bytes);
    EXPECT_EQ(fHistory->fLength, 0);
    EXPECT_EQ(fHistory->fFlag, 0u);
    EXPECT_EQ(Opened(fRoot), 0);
}

// Setting the flag by hand puts the history in the state of a read in progress. After two visits a
// step back would otherwise be possible, so the refusals come from the flag. The source refuses at
// its first unit, before anything is written.
TEST_F(BrowserHistorySaveTest, ABusyHistoryIsNotWrittenOrMoved)
{
    Visit("http://a/1");
    Visit("http://a/2");
    fHistory->fFlag |= TOVA_BRHISTORY_DESERIALIZING;
    EXPECT_EQ(TBrowserHistory_CanBackForw(fHistory, -1), tova_pix_nil);
    EXPECT_FALSE(TBrowserHistory_BackForw(fHistory, -1, 1, 0, 0));
    THistorySerializerProcs procs;
    TBrowserHistory_SerializerProcs(fHistory, &procs);
    void* unit = nullptr;
    EXPECT_EQ(procs.fSource.fNextUnit(&procs.fSource, &unit), TOVA_E_GENERIC);
    fHistory->fFlag = 0;
}

}  // namespace
}  // namespace browser_history_test
