// Packed data: Adler-32, exact stored bytes, checksum failures, input in chunks, round trips.
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_packeddata.h"
#include "tova/libtova/string/tests/tova_string_test_charsets.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Test-side format helpers (independent of the writer) --------------------------------
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void PutItem(Bytes& out, uint32_t flag, const Bytes& data)
{
    Put32(out, flag);
    Put32(out, uint32_t(data.size()));
    Put32(out, uint32_t(adler32(1, data.data(), uInt(data.size()))));
    Put32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
}
Bytes FileHeader()
{
    return Bytes{0, 0, 0, 0, 'S', 'K', 'P', 'K', 'D', 'D', 'A', 'T', 1, 0, 0, 0};
}

struct Item {
    uint32_t flag;
    uint32_t length;
    bool operator==(const Item&) const = default;
};
std::vector<Item> ItemsOf(const Bytes& b)
{
    std::vector<Item> items;
    for (size_t at = 16; at + 16 <= b.size(); at += 16 + Get32(b, at + 4)) items.push_back({Get32(b, at), Get32(b, at + 4)});
    return items;
}

// ---- A unit source driven by lambdas ------------------------------------------------------
using UnitWriter = std::function<int32_t(TPackedDataWriterOps*)>;

struct TestSource {
    TSerializerSource ops{};
    std::string name = "BrowserVisit";
    int32_t major = 1, minor = 0, patch = 0;
    std::vector<UnitWriter> units;
    size_t next = 0;
    int freed = 0;

    TestSource()
    {
        ops.fSource = this;
        ops.fGetVerInfo = [](TSerializerSource* s, TSrlzVerInfo* out) -> tova_bool {
            auto* self = static_cast<TestSource*>(s->fSource);
            out->fModuleName = self->name.c_str();
            out->fMajor = self->major;
            out->fMinor = self->minor;
            out->fPatch = self->patch;
            return tova_true;
        };
        ops.fNextUnit = [](TSerializerSource* s, void** out) -> int32_t {
            auto* self = static_cast<TestSource*>(s->fSource);
            if (self->next >= self->units.size()) return TOVA_E_EOF;
            *out = reinterpret_cast<void*>(++self->next);
            return TOVA_E_OK;
        };
        ops.fFreeUnit = [](TSerializerSource* s, void*) { ++static_cast<TestSource*>(s->fSource)->freed; };
        ops.fWriteUnit = [](TSerializerSource* s, void* unit, TPackedDataWriterOps* w) -> int32_t {
            auto* self = static_cast<TestSource*>(s->fSource);
            return self->units[reinterpret_cast<size_t>(unit) - 1](w);
        };
    }
};

int32_t AppendOutput(void* user, const void* data, int32_t len, int32_t* written)
{
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    *written = len;
    return TOVA_E_OK;
}

// A serializer of the source's units over a packed-data writer to `output`;
// both are finalized with it. made: both are ready.
struct Saving {
    Saving(TestSource& source, TPackedDataOutputProc output, void* user)
    {
        writerMade = PackedDataWriter_Initialize(&writer, output, user);
        if (!writerMade)
            return;
        PackedDataWriter_GetOps(&writer, &ops);
        made = TSerializer_Initialize(&ser, &source.ops, &ops);
    }
    ~Saving()
    {
        if (!writerMade)
            return;
        TSerializer_Finalize(&ser);
        PackedDataWriter_Finalize(&writer);
    }
    Saving(const Saving&) = delete;
    Saving& operator=(const Saving&) = delete;

    PackedDataWriter writer;
    TPackedDataWriterOps ops;
    TSerializer ser;
    bool writerMade = false;
    bool made = false;
};

// Saves everything the source has; false when a step failed (the bytes are then partial).
bool Save(TestSource& source, Bytes* out, int32_t* total = nullptr)
{
    Saving saving(source, AppendOutput, out);
    if (!saving.writerMade) return false;
    const bool ok = saving.made && TSerializer_Run(&saving.ser, -1) == TOVA_E_OK;
    if (total) *total = PackedDataWriter_TotalLength(&saving.writer);
    return ok;
}

// Saves the source again from its first unit with each allocation failing in
// turn: a save that succeeds gives the bytes of `whole`.
void SaveUnderEachFailure(TestSource& source, const Bytes& whole)
{
    TovaFailEachAllocation(
        [&] {
            source.next = 0;
            Bytes again;
            return Save(source, &again) && again == whole;
        },
        nullptr, [] {});
}

// ---- Input that arrives in chunks -----------------------------------------------------------
struct TestInput {
    Bytes data;
    size_t pos = 0;
    size_t available = SIZE_MAX;  // bytes that have "arrived" so far
};

int32_t ReadInput(void* user, void* buf, int32_t room, int32_t* read)
{
    auto* in = static_cast<TestInput*>(user);
    *read = 0;
    if (in->pos >= in->data.size()) return TOVA_E_EOF;
    const size_t limit = std::min(in->available, in->data.size());
    if (in->pos >= limit) return TOVA_E_WOULDBLOCK;
    const size_t n = std::min<size_t>(size_t(room), limit - in->pos);
    memcpy(buf, in->data.data() + in->pos, n);
    in->pos += n;
    *read = int32_t(n);
    return TOVA_E_OK;
}

// A sink reading each unit as a list of value kinds: 'i' int, 'b' bool, 'y' bytes,
// 't' text, 's' a stream read to its end. It logs what it read.
struct TestSink {
    TDeserializerSink ops{};
    std::string schema;
    std::vector<std::string> log;
    int32_t lastError = TOVA_E_OK;
    int ended = 0;
    // Resumable state of the unit being read.
    size_t step = 0;
    bool begun = false;
    std::vector<std::string> unitLog;
    Bytes stream;

    explicit TestSink(std::string kinds) : schema(std::move(kinds))
    {
        ops.fSink = this;
        ops.fNewUnit = [](TDeserializerSink*, void** out) -> tova_bool {
            *out = reinterpret_cast<void*>(1);
            return tova_true;
        };
        ops.fReadUnit = [](TDeserializerSink* s, void*, TPackedDataReaderOps* r) -> int32_t {
            return static_cast<TestSink*>(s->fSink)->Read(r);
        };
        ops.fEndUnit = [](TDeserializerSink* s, void*, int32_t code) {
            static_cast<TestSink*>(s->fSink)->ended = code;
        };
    }

    int32_t Fail(TPackedDataReaderOps* r, int32_t err)
    {
        if (err == TOVA_E_WOULDBLOCK && step < schema.size() && schema[step] == 's') return err;  // resumes
        r->fUnitControl(r, TOVA_SRLZ_UNIT_ABANDON);
        begun = false;
        step = 0;
        unitLog.clear();
        stream.clear();
        if (err != TOVA_E_WOULDBLOCK) lastError = err;
        return err;
    }

    int32_t Read(TPackedDataReaderOps* r)
    {
        if (!begun) {
            r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
            begun = true;
        }
        for (; step < schema.size(); ++step) {
            int32_t err = TOVA_E_OK;
            switch (schema[step]) {
            case 'i': {
                int32_t v = 0;
                err = TDeserializer_ReadInt(r, &v);
                if (err == TOVA_E_OK) unitLog.push_back("int:" + std::to_string(v));
                break;
            }
            case 'b': {
                tova_bool v = 0;
                err = TDeserializer_ReadBool(r, &v);
                if (err == TOVA_E_OK) unitLog.push_back("bool:" + std::to_string(v));
                break;
            }
            case 'y':
            case 't': {
                const uint8_t* p = nullptr;
                const char* t = nullptr;
                int32_t n = 0;
                err = schema[step] == 'y' ? TDeserializer_ReadBytes(r, &p, &n) : TDeserializer_ReadText(r, &t, &n);
                if (err == TOVA_E_OK) {
                    const char* c = p ? reinterpret_cast<const char*>(p) : t;
                    unitLog.push_back(std::string(schema[step] == 'y' ? "bytes:" : "text:") + std::string(c, size_t(n)));
                }
                break;
            }
            case 's': {
                for (;;) {
                    uint8_t chunk[300];
                    int32_t n = 0;
                    err = r->fReadStream(r, chunk, int32_t(sizeof chunk), &n);
                    stream.insert(stream.end(), chunk, chunk + n);
                    if (err != TOVA_E_OK) break;
                }
                if (err == TOVA_E_EOF) {
                    err = TOVA_E_OK;
                    unitLog.push_back("stream:" + std::to_string(stream.size()) + ":" +
                                      std::to_string(adler32(1, stream.data(), uInt(stream.size()))));
                    stream.clear();
                }
                break;
            }
            }
            if (err != TOVA_E_OK) return Fail(r, err);
        }
        r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
        log.insert(log.end(), unitLog.begin(), unitLog.end());
        unitLog.clear();
        begun = false;
        step = 0;
        return TOVA_E_OK;
    }
};

// Restores `bytes` into the sink; `chunk` > 0 lets that many bytes arrive per run.
int32_t Restore(const Bytes& bytes, TestSink& sink, size_t chunk = 0, int* wouldBlocks = nullptr,
                std::string* module = nullptr)
{
    TestInput in;
    in.data = bytes;
    in.available = chunk ? 0 : SIZE_MAX;
    PackedDataReader reader;
    if (!PackedDataReader_Initialize(&reader, ReadInput, &in)) return TOVA_E_NOMEM;
    TPackedDataReaderOps ops;
    PackedDataReader_GetOps(&reader, &ops);
    TDeserializer des;
    TDeserializer_Initialize(&des, &sink.ops, &ops);
    int32_t err;
    int blocks = 0;
    for (;;) {
        if (chunk) in.available += chunk;
        err = TDeserializer_Run(&des, -1);
        if (err != TOVA_E_WOULDBLOCK || blocks > 1000000) break;
        ++blocks;
    }
    if (wouldBlocks) *wouldBlocks = blocks;
    if (module) {
        TSrlzVerInfo info;
        ops.fGetVerInfo(&ops, &info);
        *module = std::string(info.fModuleName) + " " + std::to_string(info.fMajor) + "." +
                  std::to_string(info.fMinor) + "." + std::to_string(info.fPatch);
    }
    TDeserializer_Finalize(&des);
    PackedDataReader_Finalize(&reader);
    return err;
}

Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + (i >> 8));
    return b;
}

class PackedDataTest : public TovaTankTest {};

// ---- Adler-32 ---------------------------------------------------------------------------------

TEST(Adler32Test, AgreesWithZlib)
{
    struct Row {
        const char* name;
        Bytes data;
    };
    const Row rows[] = {
        {"empty", {}},
        {"one byte", {'a'}},
        {"text", Bytes{'W', 'i', 'k', 'i', 'p', 'e', 'd', 'i', 'a'}},
        {"one full run of 0xFF", Bytes(5552, 0xFF)},
        {"a run and one more", Bytes(5553, 0xFF)},
        {"long pattern", Pattern(100000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t whole = tova_adler32_update(tova_adler32_init(), row.data.data(), int32_t(row.data.size()));
        EXPECT_EQ(whole, uint32_t(adler32(1, row.data.data(), uInt(row.data.size()))));
        // Fed in uneven chunks, the running value is the same.
        uint32_t running = tova_adler32_init();
        for (size_t at = 0; at < row.data.size(); at += 777)
            running = tova_adler32_update(running, row.data.data() + at, int32_t(std::min<size_t>(777, row.data.size() - at)));
        EXPECT_EQ(running, whole);
    }
    EXPECT_EQ(tova_adler32_update(12345, nullptr, 10), 12345u);
}

// ---- Writer: exact bytes ----------------------------------------------------------------------

TEST_F(PackedDataTest, OneIntUnitIsWrittenByteForByte)
{
    TestSource source;
    source.units.push_back([](TPackedDataWriterOps* w) { return TSerializer_WriteInt(w, 7); });
    Bytes out;
    int32_t total = 0;
    ASSERT_TRUE(Save(source, &out, &total));

    Bytes expected = FileHeader();
    Bytes ver;
    Put32(ver, 1);
    Put32(ver, 0);
    Put32(ver, 0);
    Put32(ver, 12);
    ver.insert(ver.end(), source.name.begin(), source.name.end());
    PutItem(expected, 3, ver);
    PutItem(expected, 0x10003, Bytes{7, 0, 0, 0});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(total, int32_t(expected.size()));
    EXPECT_EQ(source.freed, 1);
    EXPECT_TRUE(PackedDataReader_IsPackedData(out.data(), int32_t(out.size())));
    EXPECT_FALSE(PackedDataReader_IsPackedData(out.data(), 15));
}

TEST_F(PackedDataTest, NoUnitsWriteNothing)
{
    TestSource source;
    Bytes out;
    ASSERT_TRUE(Save(source, &out));
    EXPECT_TRUE(out.empty());
}

TEST_F(PackedDataTest, StreamIsCutIntoItemsOfAtMost1024Bytes)
{
    const Bytes payload = Pattern(2500);
    TestSource source;
    source.units.push_back([&](TPackedDataWriterOps* w) {
        int32_t err = TSerializer_WriteInt(w, 42);
        int32_t written = 0;
        if (err == TOVA_E_OK) err = w->fWriteStream(w, payload.data(), int32_t(payload.size()), tova_true, &written);
        EXPECT_EQ(written, 2500);
        return err;
    });
    Bytes out;
    ASSERT_TRUE(Save(source, &out));
    const std::vector<Item> expected = {
        {0x3, 28}, {0x10001, 4}, {0x20001, 1008}, {0x20000, 1008}, {0x20002, 484}, {0x10002, 0}};
    EXPECT_EQ(ItemsOf(out), expected);

    TestSink sink("is");
    EXPECT_EQ(Restore(out, sink), TOVA_E_OK);
    const std::vector<std::string> log = {"int:42", "stream:2500:" + std::to_string(adler32(1, payload.data(), 2500))};
    EXPECT_EQ(sink.log, log);
    EXPECT_EQ(sink.ended, TOVA_DESERIALIZER_END_ALL);
}

TEST_F(PackedDataTest, LongModuleNameIsCutTo35Characters)
{
    TestSource source;
    source.name = std::string(40, 'M');
    source.units.push_back([](TPackedDataWriterOps* w) { return TSerializer_WriteBool(w, 5); });
    Bytes out;
    ASSERT_TRUE(Save(source, &out));
    EXPECT_EQ(ItemsOf(out).at(0), (Item{3, 16 + 35}));
    TestSink sink("b");
    std::string module;
    EXPECT_EQ(Restore(out, sink, 0, nullptr, &module), TOVA_E_OK);
    EXPECT_EQ(module, std::string(35, 'M') + " 1.0.0");
    EXPECT_EQ(sink.log, std::vector<std::string>{"bool:1"});
}

// ---- Reader: every value kind, whole or a byte at a time --------------------------------------

TEST_F(PackedDataTest, EveryValueKindRoundTripsWholeAndByteByByte)
{
    const Bytes payload = Pattern(1500);
    TestSource source;
    source.name = "BrowserHistory";
    source.major = 3;
    for (int u = 0; u < 3; ++u) {
        source.units.push_back([&, u](TPackedDataWriterOps* w) {
            int32_t err = TSerializer_WriteInt(w, -5 - u);
            if (err == TOVA_E_OK) err = TSerializer_WriteBool(w, u % 2);
            if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, "a\0b", 3);
            if (err == TOVA_E_OK) err = TSerializer_WriteText(w, "h\xC3\xA9llo", 6, TOVA_CHARSET_UTF_8);
            if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, "", 0);
            int32_t written = 0;
            if (err == TOVA_E_OK) err = w->fWriteStream(w, payload.data(), 1000, tova_false, &written);
            if (err == TOVA_E_OK) err = w->fWriteStream(w, payload.data() + 1000, 500, tova_true, &written);
            return err;
        });
    }
    Bytes out;
    ASSERT_TRUE(Save(source, &out));

    const std::string schema = "ibyty s";
    std::string s = schema;
    s.erase(s.find(' '), 1);
    TestSink whole(s);
    std::string module;
    ASSERT_EQ(Restore(out, whole, 0, nullptr, &module), TOVA_E_OK);
    EXPECT_EQ(module, "BrowserHistory 3.0.0");
    ASSERT_EQ(whole.log.size(), 18u);
    EXPECT_EQ(whole.log[0], "int:-5");
    EXPECT_EQ(whole.log[1], "bool:0");
    EXPECT_EQ(whole.log[2], std::string("bytes:a\0b", 9));
    EXPECT_EQ(whole.log[3], "text:h\xC3\xA9llo");
    EXPECT_EQ(whole.log[4], "bytes:");
    EXPECT_EQ(whole.log[5], "stream:1500:" + std::to_string(adler32(1, payload.data(), 1500)));
    EXPECT_EQ(whole.log[7], "bool:1");

    TestSink chunks(s);
    int wouldBlocks = 0;
    ASSERT_EQ(Restore(out, chunks, 1, &wouldBlocks), TOVA_E_OK);
    EXPECT_EQ(chunks.log, whole.log);
    EXPECT_GT(wouldBlocks, 100);
}

// ---- Writer: resumable output and unit control ------------------------------------------------

struct SlowOutput {
    Bytes out;
    int calls = 0;
};
// Takes at most 100 bytes a call and would block on every other call.
int32_t SlowAppend(void* user, const void* data, int32_t len, int32_t* written)
{
    auto* o = static_cast<SlowOutput*>(user);
    *written = 0;
    if (o->calls++ % 2) return TOVA_E_WOULDBLOCK;
    const int32_t n = std::min(len, 100);
    o->out.insert(o->out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
    *written = n;
    return TOVA_E_OK;
}

TEST_F(PackedDataTest, RunsThatWouldBlockProduceTheSameBytes)
{
    const Bytes payload = Pattern(300);
    TestSource source;
    std::vector<bool> asked(3, false);
    for (int u = 0; u < 3; ++u) {
        source.units.push_back([&, u](TPackedDataWriterOps* w) -> int32_t {
            // The first time, ask for a flush before writing anything.
            if (!asked[size_t(u)]) {
                asked[size_t(u)] = true;
                return TOVA_E_WOULDBLOCK;
            }
            int32_t err = TSerializer_WriteInt(w, u);
            if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, payload.data(), 300);
            return err;
        });
    }
    SlowOutput slow;
    {
        Saving saving(source, SlowAppend, &slow);
        ASSERT_TRUE(saving.made);
        int32_t err;
        int blocks = 0;
        while ((err = TSerializer_Run(&saving.ser, -1)) == TOVA_E_WOULDBLOCK && blocks < 1000) ++blocks;
        EXPECT_EQ(err, TOVA_E_OK);
        EXPECT_GT(blocks, 10);
        EXPECT_EQ(PackedDataWriter_TotalLength(&saving.writer), int32_t(slow.out.size()));
    }

    std::fill(asked.begin(), asked.end(), true);
    source.next = 0;
    Bytes whole;
    ASSERT_TRUE(Save(source, &whole));
    EXPECT_EQ(slow.out, whole);
}

TEST_F(PackedDataTest, AbandonedUnitsAndOpenStreamsAreClosedInTheFormat)
{
    Bytes out;
    PackedDataWriter writer;
    ASSERT_TRUE(PackedDataWriter_Initialize(&writer, AppendOutput, &out));
    TPackedDataWriterOps w;
    PackedDataWriter_GetOps(&writer, &w);
    TSrlzVerInfo info{"Mail", 2, 1, 0, {}};
    ASSERT_EQ(w.fSetVerInfo(&w, &info), TOVA_E_OK);
    const Bytes payload = Pattern(1200);
    int32_t written = 0;
    // Unit 1 is abandoned after a completed stream item: that item stays.
    ASSERT_EQ(w.fUnitControl(&w, TOVA_SRLZ_UNIT_BEGIN), TOVA_E_OK);
    ASSERT_EQ(TSerializer_WriteInt(&w, 1), TOVA_E_OK);
    ASSERT_EQ(w.fWriteStream(&w, payload.data(), 1200, tova_false, &written), TOVA_E_OK);
    ASSERT_EQ(w.fUnitControl(&w, TOVA_SRLZ_UNIT_ABANDON), TOVA_E_OK);
    // Unit 2 rolls back a value, and ends with its stream still open.
    ASSERT_EQ(w.fUnitControl(&w, TOVA_SRLZ_UNIT_BEGIN), TOVA_E_OK);
    ASSERT_EQ(TSerializer_WriteInt(&w, 2), TOVA_E_OK);
    EXPECT_EQ(TSerializer_WriteText(&w, "x", 1, 1), TOVA_E_NOTSUPPORTED);  // no converter registered
    ASSERT_EQ(w.fMark(&w, TOVA_SRLZ_MARK_SAVE), TOVA_E_OK);
    ASSERT_EQ(TSerializer_WriteInt(&w, 99), TOVA_E_OK);
    ASSERT_EQ(w.fMark(&w, TOVA_SRLZ_MARK_ROLLBACK), TOVA_E_OK);
    ASSERT_EQ(w.fWriteStream(&w, payload.data(), 10, tova_false, &written), TOVA_E_OK);
    ASSERT_EQ(w.fUnitControl(&w, TOVA_SRLZ_UNIT_END), TOVA_E_OK);
    EXPECT_EQ(w.fMark(&w, 7), TOVA_E_GENERIC);
    EXPECT_EQ(TSerializer_WriteInt(&w, 3), TOVA_E_GENERIC);  // no unit open
    ASSERT_EQ(w.fSetEnd(&w), TOVA_E_OK);
    EXPECT_EQ(w.fFlush(&w), TOVA_E_EOF);
    PackedDataWriter_Finalize(&writer);

    const std::vector<Item> expected = {{0x3, 20},      {0x10001, 4},    {0x20001, 1008}, {0x10004, 0},
                                        {0x10001, 4},   {0x20003, 10},   {0x10002, 4}};
    EXPECT_EQ(ItemsOf(out), expected);
    // A reader skips what is left of the abandoned unit and the unread stream.
    TestSink sink("i");
    std::string module;
    EXPECT_EQ(Restore(out, sink, 0, nullptr, &module), TOVA_E_OK);
    EXPECT_EQ(module, "Mail 2.1.0");
    EXPECT_EQ(sink.log, (std::vector<std::string>{"int:1", "int:2"}));
    // Data whose last unit was abandoned ends with the abandon item: that
    // closes the unit as an end item does, so the data is whole.
    const size_t throughAbandon = 16 + (16 + 20) + (16 + 4) + (16 + 1008) + 16;
    TestSink first("i");
    EXPECT_EQ(Restore(Bytes(out.begin(), out.begin() + long(throughAbandon)), first), TOVA_E_OK);
    EXPECT_EQ(first.log, std::vector<std::string>{"int:1"});
}

TEST_F(PackedDataTest, AFailedUnitIsAbandonedAndTheRestCanStillBeWritten)
{
    TestSource source;
    source.units.push_back([](TPackedDataWriterOps* w) { return TSerializer_WriteInt(w, 1); });
    source.units.push_back([](TPackedDataWriterOps* w) {
        TSerializer_WriteInt(w, 2);
        return TOVA_E_NOMEM;
    });
    Bytes out;
    Saving saving(source, AppendOutput, &out);
    ASSERT_TRUE(saving.made);
    TSerializer& ser = saving.ser;
    EXPECT_EQ(TSerializer_Run(&ser, -1), TOVA_E_NOMEM);
    EXPECT_EQ(source.freed, 2);
    EXPECT_EQ(ser.fUnit, nullptr);
    EXPECT_EQ(TSerializer_State(&ser), TOVA_SERIALIZER_ST_DONE);
    EXPECT_TRUE(out.empty());
    TSerializer_Terminate(&ser);  // hand on what was completed
    EXPECT_EQ(TSerializer_Run(&ser, -1), TOVA_E_OK);
    EXPECT_EQ(ItemsOf(out), (std::vector<Item>{{0x3, 28}, {0x10003, 4}, {0x10004, 0}}));
    {
        TovaExpectAsserts asserts;
        ser.fFlag = TOVA_SERIALIZER_ST_NEXT_UNIT;
        TSerializer_Terminate(&ser);
        EXPECT_TRUE(asserts.Saw("TSerializer_State(self) == TOVA_SERIALIZER_ST_DONE"));
    }
}

// ---- Reader: format errors --------------------------------------------------------------------

TEST_F(PackedDataTest, ChangedDataByteIsRejectedWhenTheItemIsRead)
{
    TestSource source;
    source.units.push_back([](TPackedDataWriterOps* w) { return TSerializer_WriteInt(w, 7); });
    Bytes good;
    ASSERT_TRUE(Save(source, &good));
    const size_t unitData = good.size() - 4;

    // The reader itself answers -8 for the first read of the changed item.
    Bytes bad = good;
    bad[unitData] ^= 0x01;
    TestInput in;
    in.data = bad;
    PackedDataReader reader;
    ASSERT_TRUE(PackedDataReader_Initialize(&reader, ReadInput, &in));
    TPackedDataReaderOps ops;
    PackedDataReader_GetOps(&reader, &ops);
    ops.fFill(&ops);
    ASSERT_EQ(ops.fBeginUnit(&ops), TOVA_E_OK);
    ops.fUnitControl(&ops, TOVA_SRLZ_UNIT_BEGIN);
    int32_t v = 0;
    EXPECT_EQ(TDeserializer_ReadInt(&ops, &v), TOVA_E_INVAL);
    ops.fUnitControl(&ops, TOVA_SRLZ_UNIT_ABANDON);
    PackedDataReader_Finalize(&reader);

    struct Row {
        const char* name;
        size_t at;
        int32_t sinkSaw;
    };
    const Row rows[] = {
        {"unit data", unitData, TOVA_E_INVAL},
        {"version data", 16 + 16 + 2, TOVA_E_OK},
        {"magic", 5, TOVA_E_OK},
        {"major version", 12, TOVA_E_OK},
        {"unit length beyond the end", good.size() - 4 - 16 + 4, TOVA_E_INVAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes changed = good;
        changed[row.at] ^= 0x01;
        TestSink sink("i");
        EXPECT_EQ(Restore(changed, sink), TOVA_E_GENERIC);
        EXPECT_EQ(sink.lastError, row.sinkSaw);
        EXPECT_TRUE(sink.log.empty());
    }
    // A later patch level is read all the same; a file's header is outside
    // data, so it raises no assertion.
    Bytes patched = good;
    patched[14] = 1;
    {
        TestSink sink("i");
        EXPECT_EQ(Restore(patched, sink), TOVA_E_OK);
        EXPECT_EQ(sink.log, std::vector<std::string>{"int:7"});
    }
    // Cut short inside an item.
    TestSink sink("i");
    EXPECT_EQ(Restore(Bytes(good.begin(), good.end() - 2), sink), TOVA_E_GENERIC);
}

// The saved bytes of one unit: the integer 42, then a stream of 2500 bytes.
// Items: version (ends at 60), unit start (80), stream items (1104, 2128,
// 2628), unit end (2644).
Bytes SavedIntAndStream()
{
    const Bytes payload = Pattern(2500);
    TestSource source;
    source.units.push_back([&](TPackedDataWriterOps* w) {
        int32_t written = 0;
        int32_t err = TSerializer_WriteInt(w, 42);
        if (err == TOVA_E_OK) err = w->fWriteStream(w, payload.data(), int32_t(payload.size()), tova_true, &written);
        return err;
    });
    Bytes good;
    EXPECT_TRUE(Save(source, &good));
    return good;
}

// Data cut off at an item boundary inside a unit's stream is short, not done:
// only an item with the end bit ends a stream, so the unit is not handed on
// with part of its stream (or none of it) as if that were all.
TEST_F(PackedDataTest, AStreamCutOffAtAnItemBoundaryIsRejected)
{
    const Bytes good = SavedIntAndStream();
    ASSERT_EQ(good.size(), 2644u);
    const struct {
        const char* name;
        size_t keep;
    } rows[] = {
        {"before the stream", 80},
        {"after its first item", 1104},
        {"after its second item", 2128},
    };
    for (const auto& row : rows) {
        for (size_t chunk : {size_t(0), size_t(7)}) {
            SCOPED_TRACE(testing::Message() << row.name << ", chunk " << chunk);
            TestSink sink("is");
            EXPECT_EQ(Restore(Bytes(good.begin(), good.begin() + long(row.keep)), sink, chunk), TOVA_E_GENERIC);
            EXPECT_TRUE(sink.log.empty());
            EXPECT_EQ(sink.lastError, TOVA_E_INVAL);
        }
    }
}

// A unit ends only at a unit item with the end bit. Data cut off before that
// item (after its whole stream, or before a stream the sink leaves unread)
// is short, not done: the unit the sink took is abandoned, as with any
// other cut, instead of being reported as the last one.
TEST_F(PackedDataTest, AUnitCutOffBeforeItsClosingItemIsRejected)
{
    const Bytes good = SavedIntAndStream();
    ASSERT_EQ(good.size(), 2644u);
    const struct {
        const char* name;
        size_t keep;
        const char* schema;
        int32_t result;
        int32_t ended;
    } rows[] = {
        {"whole, the stream read", good.size(), "is", TOVA_E_OK, TOVA_DESERIALIZER_END_ALL},
        {"whole, the stream left unread", good.size(), "i", TOVA_E_OK, TOVA_DESERIALIZER_END_ALL},
        {"cut after the whole stream", 2628, "is", TOVA_E_GENERIC, TOVA_DESERIALIZER_END_ABANDONED},
        {"cut before the unread stream", 80, "i", TOVA_E_GENERIC, TOVA_DESERIALIZER_END_ABANDONED},
        {"cut inside the unread stream", 1104, "i", TOVA_E_GENERIC, TOVA_DESERIALIZER_END_ABANDONED},
    };
    for (const auto& row : rows) {
        for (size_t chunk : {size_t(0), size_t(7)}) {
            SCOPED_TRACE(testing::Message() << row.name << ", chunk " << chunk);
            TestSink sink(row.schema);
            EXPECT_EQ(Restore(Bytes(good.begin(), good.begin() + long(row.keep)), sink, chunk), row.result);
            EXPECT_EQ(sink.ended, row.ended);
        }
    }
}

// An item whose stored length carries its end to the top of the offsets
// leaves no room for the header that would follow it: the data is corrupt.
// Arriving just after the version item, the item is read at the front of the
// reader's buffer, and the fill asking for the next header would overflow.
TEST_F(PackedDataTest, AnItemEndingAtTheOffsetLimitIsRejected)
{
    Bytes ver;
    for (uint32_t v : {1u, 0u, 0u, 4u}) Put32(ver, v);
    ver.insert(ver.end(), {'T', 'e', 's', 't'});
    Bytes head = FileHeader();
    PutItem(head, TOVA_PACKEDDATA_ITEM_VERINFO | TOVA_PACKEDDATA_ITEM_START | TOVA_PACKEDDATA_ITEM_END, ver);
    Bytes one;
    Put32(one, 7);
    for (uint32_t length : {uint32_t(INT32_MAX) - 16, uint32_t(INT32_MAX) - 31}) {
        for (size_t chunk : {size_t(0), head.size() + 2}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", chunk " << chunk);
            Bytes bytes = head;
            Put32(bytes, TOVA_PACKEDDATA_ITEM_UNIT);  // a continuation: the reader passes over it
            Put32(bytes, length);
            Put32(bytes, 1);
            Put32(bytes, 0);
            for (int i = 0; i < 10; ++i)
                PutItem(bytes, TOVA_PACKEDDATA_ITEM_UNIT | TOVA_PACKEDDATA_ITEM_START | TOVA_PACKEDDATA_ITEM_END, one);
            TestSink sink("i");
            EXPECT_EQ(Restore(bytes, sink, chunk), TOVA_E_GENERIC);
            EXPECT_TRUE(sink.log.empty());
        }
    }
}

// A stored item length is outside data: one that claims far more than the
// input brings is a short item once the input ends, not a want of memory,
// and the reader takes no more room than the bytes that arrive need.
TEST_F(PackedDataTest, AnItemClaimingMoreThanTheInputHoldsIsShortNotOutOfMemory)
{
    Bytes ver;
    for (uint32_t v : {1u, 0u, 0u, 4u}) Put32(ver, v);
    ver.insert(ver.end(), {'T', 'e', 's', 't'});
    for (uint32_t length : {0x100000u, 0x10000000u, uint32_t(INT32_MAX) - 100}) {
        for (size_t chunk : {size_t(0), size_t(1000)}) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", chunk " << chunk);
            Bytes bytes = FileHeader();
            PutItem(bytes, TOVA_PACKEDDATA_ITEM_VERINFO | TOVA_PACKEDDATA_ITEM_START | TOVA_PACKEDDATA_ITEM_END, ver);
            Bytes seven;
            Put32(seven, 7);
            PutItem(bytes, TOVA_PACKEDDATA_ITEM_UNIT | TOVA_PACKEDDATA_ITEM_START, seven);
            // A stream read waits for its item where it stands, so the whole
            // claimed length is what the item still misses.
            Put32(bytes, TOVA_PACKEDDATA_ITEM_STREAM | TOVA_PACKEDDATA_ITEM_START | TOVA_PACKEDDATA_ITEM_END);
            Put32(bytes, length);
            Put32(bytes, 1);
            Put32(bytes, 0);
            const Bytes rest = Pattern(3000);
            bytes.insert(bytes.end(), rest.begin(), rest.end());
            TestSink sink("is");
            EXPECT_EQ(Restore(bytes, sink, chunk), TOVA_E_GENERIC);
            EXPECT_EQ(sink.lastError, TOVA_E_INVAL);
            EXPECT_TRUE(sink.log.empty());
        }
    }
    // An item that really is long is still read whole, however its bytes arrive.
    const Bytes payload = Pattern(300000);
    TestSource source;
    source.units.push_back([&](TPackedDataWriterOps* w) {
        return TSerializer_WriteBytes(w, payload.data(), int32_t(payload.size()));
    });
    Bytes good;
    ASSERT_TRUE(Save(source, &good));
    for (size_t chunk : {size_t(0), size_t(50000)}) {
        SCOPED_TRACE(testing::Message() << "long item, chunk " << chunk);
        TestSink sink("y");
        ASSERT_EQ(Restore(good, sink, chunk), TOVA_E_OK);
        ASSERT_EQ(sink.log.size(), 1u);
        EXPECT_EQ(sink.log[0], "bytes:" + std::string(payload.begin(), payload.end()));
    }
}

// ---- Texts in other character sets ----------------------------------------------------------------

TEST_F(PackedDataTest, TextsInOtherSetsAreStoredInUtf8)
{
    test_charsets::ScopedTestCharSets sets;
    TestSource source;
    source.units.push_back([](TPackedDataWriterOps* w) {
        int32_t err = TSerializer_WriteText(w, "caf\xE9", 4, test_charsets::kNarrow);
        if (err == TOVA_E_OK) err = TSerializer_WriteText(w, "", 0, test_charsets::kNarrow);
        if (err == TOVA_E_OK) err = TSerializer_WriteText(w, "h\xC3\xA9", 3, TOVA_CHARSET_UTF_8);
        return err;
    });
    Bytes out;
    ASSERT_TRUE(Save(source, &out));
    const Bytes stored = {5, 0, 0, 0, 'c', 'a', 'f', 0xC3, 0xA9, 0, 0, 0, 0};
    EXPECT_NE(std::search(out.begin(), out.end(), stored.begin(), stored.end()), out.end());
    TestSink sink("ttt");
    ASSERT_EQ(Restore(out, sink), TOVA_E_OK);
    EXPECT_EQ(sink.log, (std::vector<std::string>{"text:caf\xC3\xA9", "text:", "text:h\xC3\xA9"}));

    // The temporary block of a conversion is given back whatever fails.
    SaveUnderEachFailure(source, out);
}

// ---- Out of memory ------------------------------------------------------------------------------

TEST_F(PackedDataTest, SaveAndRestoreSurviveEveryFailedAllocation)
{
    const Bytes payload = Pattern(3000);
    TestSource source;
    source.units.push_back([&](TPackedDataWriterOps* w) {
        int32_t err = TSerializer_WriteText(w, "abc", 3, TOVA_CHARSET_UTF_8);
        int32_t written = 0;
        if (err == TOVA_E_OK) err = w->fWriteStream(w, payload.data(), int32_t(payload.size()), tova_true, &written);
        return err;
    });
    Bytes saved;
    ASSERT_TRUE(Save(source, &saved));

    SaveUnderEachFailure(source, saved);
    TovaFailEachAllocation(
        [&] {
            TestSink sink("ts");
            return Restore(saved, sink) == TOVA_E_OK && sink.log.size() == 2;
        },
        nullptr, [] {});
}

}  // namespace
