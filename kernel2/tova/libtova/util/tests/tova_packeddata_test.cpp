// Packed data of the second line: the format's bytes, a round trip of every
// value kind, and the checks of the reader, over this line's memory manager.
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_packeddata.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tova2::TPackedDataReaderOps;
using tova2::TPackedDataWriterOps;

void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
uint32_t Get32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Adler-32 as RFC 1950 gives it, written out here so the test does not lean
// on the codec's own.
uint32_t Adler32(const Bytes& data)
{
    uint32_t a = 1, b = 0;
    for (uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void PutItem(Bytes& out, uint32_t flag, const Bytes& data)
{
    Put32(out, flag);
    Put32(out, uint32_t(data.size()));
    Put32(out, Adler32(data));
    Put32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
}

Bytes FileHeader()
{
    Bytes b = {0, 0, 0, 0, 'S', 'K', 'P', 'K', 'D', 'D', 'A', 'T', 1, 0, 0, 0};
    return b;
}

struct Item {
    uint32_t fFlag;
    uint32_t fLength;
    bool operator==(const Item&) const = default;
};
std::vector<Item> ItemsOf(const Bytes& b)
{
    std::vector<Item> items;
    for (size_t at = 16; at + 16 <= b.size(); at += 16 + Get32(b, at + 4))
        items.push_back({Get32(b, at), Get32(b, at + 4)});
    return items;
}

using UnitWriter = std::function<int32_t(TPackedDataWriterOps*)>;

// A source of the given units, module "History" 2.1.0.
struct Source {
    tova2::TSerializerSource fOps{};
    std::vector<UnitWriter> fUnits;
    size_t fNext = 0;

    Source()
    {
        fOps.fSource = this;
        fOps.fGetVerInfo = [](tova2::TSerializerSource*, tova2::TSrlzVerInfo* out) -> tova_bool {
            out->fModuleName = "History";
            out->fMajor = 2;
            out->fMinor = 1;
            out->fPatch = 0;
            return tova_true;
        };
        fOps.fNextUnit = [](tova2::TSerializerSource* s, void** out) -> int32_t {
            auto* self = static_cast<Source*>(s->fSource);
            if (self->fNext >= self->fUnits.size())
                return TOVA_E_EOF;
            *out = reinterpret_cast<void*>(++self->fNext);
            return TOVA_E_OK;
        };
        fOps.fFreeUnit = [](tova2::TSerializerSource*, void*) {};
        fOps.fWriteUnit = [](tova2::TSerializerSource* s, void* unit, TPackedDataWriterOps* w) -> int32_t {
            return static_cast<Source*>(s->fSource)->fUnits[reinterpret_cast<size_t>(unit) - 1](w);
        };
    }
};

int32_t Append(void* user, const void* data, int32_t len, int32_t* taken)
{
    auto* out = static_cast<Bytes*>(user);
    out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
    *taken = len;
    return TOVA_E_OK;
}

Bytes Save(Source& source)
{
    Bytes out;
    tova2::TPackedDataWriter writer;
    EXPECT_TRUE(tova2::TPackedDataWriter_Init(&writer, Append, &out));
    TPackedDataWriterOps table;
    tova2::TPackedDataWriter_GetTable(&writer, &table);
    tova2::TSerializer serializer;
    EXPECT_TRUE(tova2::TSerializer_Init(&serializer, &source.fOps, &table));
    EXPECT_EQ(tova2::TSerializer_Step(&serializer, -1), TOVA_E_OK);
    EXPECT_EQ(tova2::TSerializer_Step(&serializer, -1), TOVA_E_OK);  // a finished serializer stays done
    TSerializer_Finalize(&serializer);
    tova2::TPackedDataWriter_Done(&writer);
    return out;
}

struct Input {
    Bytes fData;
    size_t fPos = 0;
};

int32_t Give(void* user, void* buf, int32_t room, int32_t* given)
{
    auto* in = static_cast<Input*>(user);
    *given = 0;
    if (in->fPos >= in->fData.size())
        return TOVA_E_EOF;
    const size_t n = std::min<size_t>(size_t(room), in->fData.size() - in->fPos);
    for (size_t i = 0; i < n; ++i)
        static_cast<uint8_t*>(buf)[i] = in->fData[in->fPos + i];
    in->fPos += n;
    *given = int32_t(n);
    return TOVA_E_OK;
}

// A consumer reading every unit as int, bool, bytes, text into a log.
struct Consumer {
    tova2::TDeserializerSink fOps{};
    std::vector<std::string> fLog;
    int32_t fError = TOVA_E_OK;  // the first failed read

    Consumer()
    {
        fOps.fSink = this;
        fOps.fNewUnit = [](tova2::TDeserializerSink*, void** out) -> tova_bool {
            *out = reinterpret_cast<void*>(1);
            return tova_true;
        };
        fOps.fReadUnit = [](tova2::TDeserializerSink* s, void*, TPackedDataReaderOps* r) -> int32_t {
            return static_cast<Consumer*>(s->fSink)->Read(r);
        };
        fOps.fEndUnit = nullptr;
    }

    int32_t Read(TPackedDataReaderOps* r)
    {
        int32_t i = 0;
        tova_bool b = tova_false;
        const uint8_t* bytes = nullptr;
        int32_t bytes_len = 0;
        tova2::TSerializerValue text{};
        // Bytes and texts are handed out in place: hold the buffer still first.
        int32_t err = r->fUnitControl(r, TOVA_SRLZ_UNIT_BEGIN);
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadInt(r, &i);
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadBool(r, &b);
        if (err == TOVA_E_OK)
            err = TDeserializer_ReadBytes(r, &bytes, &bytes_len);
        if (err == TOVA_E_OK)
            err = r->fReadValue(r, TOVA_SRLZ_TYPE_TEXT, &text);
        if (err != TOVA_E_OK) {
            if (fError == TOVA_E_OK)
                fError = err;
            return err;
        }
        fLog.push_back(std::to_string(i) + " " + (b ? "true" : "false") + " " +
                       std::string(reinterpret_cast<const char*>(bytes), size_t(bytes_len)) + " " +
                       std::string(static_cast<const char*>(text.fPointer), size_t(text.fLength)) + " in " +
                       std::to_string(text.fCharSet));
        return r->fUnitControl(r, TOVA_SRLZ_UNIT_END);
    }
};

int32_t Restore(const Bytes& data, Consumer& consumer)
{
    Input in{data};
    tova2::TPackedDataReader reader;
    EXPECT_TRUE(tova2::TPackedDataReader_Init(&reader, Give, &in));
    TPackedDataReaderOps table;
    tova2::TPackedDataReader_GetTable(&reader, &table);
    tova2::TDeserializer deserializer;
    EXPECT_TRUE(tova2::TDeserializer_Init(&deserializer, &consumer.fOps, &table));
    int32_t err;
    do
        err = tova2::TDeserializer_Step(&deserializer, -1);
    while (err == TOVA_E_WOULDBLOCK || err == TOVA_E_IOSLEEP);
    TDeserializer_Finalize(&deserializer);
    tova2::TPackedDataReader_Done(&reader);
    return err;
}

class Tova2PackedDataTest : public Tova2MemoryTest {};

TEST_F(Tova2PackedDataTest, ASourceWithoutUnitsWritesNothing)
{
    Source source;
    EXPECT_TRUE(Save(source).empty());
}

TEST_F(Tova2PackedDataTest, AUnitOfTheIntegerFiveIsWrittenByteForByte)
{
    Source source;
    source.fUnits.push_back([](TPackedDataWriterOps* w) -> int32_t { return TSerializer_WriteInt(w, 5); });
    const Bytes out = Save(source);

    Bytes expected = FileHeader();
    Bytes version;
    Put32(version, 2);
    Put32(version, 1);
    Put32(version, 0);
    Put32(version, 7);
    for (char c : std::string("History"))
        version.push_back(uint8_t(c));
    PutItem(expected, 3, version);
    PutItem(expected, 0x10003, Bytes{5, 0, 0, 0});
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(tova2::PackedDataReader_IsPackedData(out.data(), 16));
    EXPECT_FALSE(tova2::PackedDataReader_IsPackedData(out.data(), 15));
}

TEST_F(Tova2PackedDataTest, AStreamOf3000BytesIsCutInto1008And1008And984)
{
    Source source;
    source.fUnits.push_back([](TPackedDataWriterOps* w) -> int32_t {
        const Bytes run(3000, 0x42);
        int32_t written = 0;
        int32_t err = TSerializer_WriteInt(w, 1);
        if (err == TOVA_E_OK)
            err = w->fWriteStream(w, run.data(), int32_t(run.size()), tova_true, &written);
        return err;
    });
    const std::vector<Item> expected = {
        {0x3, 23}, {0x10001, 4}, {0x20001, 1008}, {0x20000, 1008}, {0x20002, 984}, {0x10002, 0}};
    EXPECT_EQ(ItemsOf(Save(source)), expected);
}

// A unit that resumes where a refused write left it.
struct ResumableStream {
    Bytes fRun;
    int32_t fDone = 0;
    bool fHeadWritten = false;
    int32_t fRefusals = 0;

    int32_t Write(TPackedDataWriterOps* w)
    {
        if (!fHeadWritten) {
            const int32_t err = TSerializer_WriteInt(w, 9);
            if (err != TOVA_E_OK)
                return err;
            fHeadWritten = true;
        }
        while (fDone < int32_t(fRun.size())) {
            int32_t written = 0;
            const int32_t err =
                w->fWriteStream(w, fRun.data() + fDone, int32_t(fRun.size()) - fDone, tova_true, &written);
            fDone += written;
            if (err == TOVA_E_WOULDBLOCK)
                ++fRefusals;
            if (err != TOVA_E_OK)
                return err;
        }
        return TOVA_E_OK;
    }
};

TEST_F(Tova2PackedDataTest, AStreamLargerThanTheHoldLimitIsHandedOutInPieces)
{
    ResumableStream unit;
    for (int32_t i = 0; i < 10000; ++i)
        unit.fRun.push_back(uint8_t(i * 13));
    Source source;
    source.fUnits.push_back([&unit](TPackedDataWriterOps* w) { return unit.Write(w); });
    const Bytes out = Save(source);
    EXPECT_GT(unit.fRefusals, 0);
    // 10000 = 9 x 1008 + 928.
    std::vector<Item> expected = {{0x3, 23}, {0x10001, 4}, {0x20001, 1008}};
    for (int i = 0; i < 8; ++i)
        expected.push_back({0x20000, 1008});
    expected.push_back({0x20002, 928});
    expected.push_back({0x10002, 0});
    EXPECT_EQ(ItemsOf(out), expected);
    Bytes streamed;
    for (size_t at = 16; at + 16 <= out.size(); at += 16 + Get32(out, at + 4))
        if ((Get32(out, at) & 0xFFFF0000u) == 0x20000)
            streamed.insert(streamed.end(), out.begin() + long(at + 16), out.begin() + long(at + 16 + Get32(out, at + 4)));
    EXPECT_EQ(streamed, unit.fRun);
}

TEST_F(Tova2PackedDataTest, AUnitWhoseOwnItemOutgrowsTheHoldLimitFailsForMemory)
{
    Source source;
    int32_t written = 0;
    source.fUnits.push_back([&written](TPackedDataWriterOps* w) -> int32_t {
        const Bytes value(1000, 0x11);
        for (; written < 6; ++written) {
            if (written == 5) {  // over the limit now: an unknown kind is still told as such
                tova2::TSerializerValue v{};
                EXPECT_EQ(w->fWriteValue(w, 7, &v), TOVA_E_INVAL);
            }
            const int32_t err = TSerializer_WriteBytes(w, value.data(), int32_t(value.size()));
            if (err != TOVA_E_OK)
                return err;
        }
        return TOVA_E_OK;
    });
    Bytes out;
    tova2::TPackedDataWriter writer;
    ASSERT_TRUE(tova2::TPackedDataWriter_Init(&writer, Append, &out));
    TPackedDataWriterOps table;
    tova2::TPackedDataWriter_GetTable(&writer, &table);
    tova2::TSerializer serializer;
    ASSERT_TRUE(tova2::TSerializer_Init(&serializer, &source.fOps, &table));
    EXPECT_EQ(tova2::TSerializer_Step(&serializer, -1), TOVA_E_NOMEM);
    EXPECT_EQ(written, 5);  // the sixth value found 5091 bytes held, none of them complete
    EXPECT_EQ(ItemsOf(out), (std::vector<Item>{{0x3, 23}}));
    TSerializer_Finalize(&serializer);
    tova2::TPackedDataWriter_Done(&writer);
}

TEST_F(Tova2PackedDataTest, AWriteWithExactlyTheHoldLimitHeldIsTaken)
{
    Source source;
    int32_t refused = 0;
    source.fUnits.push_back([&refused](TPackedDataWriterOps* w) -> int32_t {
        // 16 header + 39 version item + 16 unit header + 4 + 4021 = 4096 held.
        const Bytes value(4021, 0x22);
        int32_t err = TSerializer_WriteBytes(w, value.data(), int32_t(value.size()));
        if (err == TOVA_E_OK)
            err = TSerializer_WriteInt(w, 3);
        if (err != TOVA_E_OK)
            ++refused;
        return err == TOVA_E_WOULDBLOCK ? TOVA_E_GENERIC : err;  // this unit does not resume
    });
    EXPECT_EQ(ItemsOf(Save(source)), (std::vector<Item>{{0x3, 23}, {0x10003, 4029}}));
    EXPECT_EQ(refused, 0);
}

TEST_F(Tova2PackedDataTest, BrokenBufferOffsetsAreReportedWhenAnOperationReturns)
{
    Bytes out;
    tova2::TPackedDataWriter writer;
    ASSERT_TRUE(tova2::TPackedDataWriter_Init(&writer, Append, &out));
    TPackedDataWriterOps table;
    tova2::TPackedDataWriter_GetTable(&writer, &table);
    writer.fData.fCurOff = 99;  // past the bytes held (none)
    TovaExpectAsserts asserts;
    table.fMark(&table, TOVA_SRLZ_MARK_SAVE);
    EXPECT_TRUE(asserts.Saw("self->fCurOff >= 0 && self->fCurOff <= self->fCurLen"));
    writer.fData.fCurOff = 0;
    tova2::TPackedDataWriter_Done(&writer);
}

TEST_F(Tova2PackedDataTest, ValuesComeBackInOrderWithTextsInUtf8)
{
    Source source;
    for (int32_t n : {7, -1}) {
        source.fUnits.push_back([n](TPackedDataWriterOps* w) {
            int32_t err = TSerializer_WriteInt(w, n);
            if (err == TOVA_E_OK)
                err = TSerializer_WriteBool(w, n > 0);
            if (err == TOVA_E_OK)
                err = TSerializer_WriteBytes(w, "raw", 3);
            // The set of the text is not this line's UTF-8: its bytes are kept as given.
            if (err == TOVA_E_OK)
                err = TSerializer_WriteText(w, "\x82\xA0", 2, 1);
            return err;
        });
    }
    const Bytes out = Save(source);
    Consumer consumer;
    EXPECT_EQ(Restore(out, consumer), TOVA_E_OK);
    const std::vector<std::string> log = {"7 true raw \x82\xA0 in 30", "-1 false raw \x82\xA0 in 30"};
    EXPECT_EQ(consumer.fLog, log);
}

TEST_F(Tova2PackedDataTest, AChangedDataByteIsRejectedWhenItsItemIsRead)
{
    Source source;
    source.fUnits.push_back([](TPackedDataWriterOps* w) -> int32_t {
        int32_t err = TSerializer_WriteInt(w, 0x01020304);
        if (err == TOVA_E_OK)
            err = TSerializer_WriteBool(w, tova_true);
        if (err == TOVA_E_OK)
            err = TSerializer_WriteBytes(w, "abc", 3);
        if (err == TOVA_E_OK)
            err = TSerializer_WriteText(w, "t", 1, 30);
        return err;
    });
    Bytes out = Save(source);
    const std::vector<Item> items = ItemsOf(out);
    ASSERT_EQ(items.size(), 2u);
    const size_t unit_data = 16 + 16 + items[0].fLength + 16;
    out[unit_data + 4] ^= 0x01;  // the fifth byte of the unit item's data
    Consumer consumer;
    EXPECT_EQ(Restore(out, consumer), TOVA_E_GENERIC);  // the deserializer's answer to a failed unit
    EXPECT_EQ(consumer.fError, TOVA_E_INVAL);           // -8: the checksum does not hold
    EXPECT_TRUE(consumer.fLog.empty());
}

}  // namespace
