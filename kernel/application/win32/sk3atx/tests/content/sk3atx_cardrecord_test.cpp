// The card record's text form: the checks of Version, Type, Cat and IP-ID,
// the fields each version level carries, and setting fields by number.
#include "sk3atx_host_test.h"

#include "package/brek/brek_clipa.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstring>
#include <string>

namespace {

// A refused read becomes "(none)", so a field the record does not carry can be told from one that
// is carried but empty.
std::string Field(const TClipaRecord& record, int32_t index)
{
    const char* text = nullptr;
    int32_t length = 0;
    if (ClipaRecord_GetField(&record, index, &text, &length) != 0)
        return "(none)";
    return std::string(text, static_cast<size_t>(length));
}

// Gives each test an initialized record and clears it afterwards. Tests parse into this one record
// repeatedly, so each Parse has to replace what the last one left.
class CardRecordTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ClipaRecord_Initialize(&fRecord);
    }
    void TearDown() override
    {
        ClipaRecord_Clear(&fRecord);
        BrowserTest::TearDown();
    }
    int32_t Parse(const std::string& text)
    {
        return ClipaRecord_Parse(&fRecord, text.data(), static_cast<int32_t>(text.size()));
    }
    TClipaRecord fRecord;
};

// Every field line a card may have; the version and type are the row's.
std::string Card(const std::string& version, const std::string& type, const std::string& extra = "")
{
    // The first blank line ends the Version and Type header, the second ends the fields and starts
    // the body. Lines passed as extra need their own line ends, or the body would be taken for
    // another field.
    return "Clipa\r\nVersion: " + version + "\r\nType: " + type +
           "\r\n\r\nURL: u\r\nData1: bGluZQ==\r\nCat: 000A\r\nIP-ID: ip\r\nSort-ID: s\r\nDist: 7\r\n"
           "Color-ID: 3\r\nExpires: e\r\nLM: m\r\n" +
           extra + "\r\nbody";
}

TEST_F(CardRecordTest, EachLevelCarriesItsFields)
{
    struct Row {
        const char* version;
        const char* type;
        // IP-ID, Sort-ID, Dist, Color-ID, Expires, LM as read.
        const char* ipId;
        const char* sortId;
        const char* dist;
        const char* colour;
        const char* expires;
        const char* lm;
    };
    // Each level adds to the one before: 1.0 carries none of the six, 1.1 brings IP-ID, Sort-ID
    // and Color-ID, with Expires for a card but not a snip, 2.0 brings Dist and 2.5 shows LM. The
    // text holds all six each time, so "(none)" means the field was dropped by level or type, not
    // absent.
    const Row rows[] = {
        {"1.0", "CARD", "(none)", "(none)", "(none)", "(none)", "(none)", "(none)"},
        {"1.1", "CARD", "ip", "s", "(none)", "3", "e", "(none)"},
        {"1.1", "snip", "ip", "s", "(none)", "3", "(none)", "(none)"},
        {"2.0", "CARD", "ip", "s", "7", "3", "e", "(none)"},
        {"2.5", "CARD", "ip", "s", "7", "3", "e", "m"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.version) + " " + row.type);
        ASSERT_EQ(Parse(Card(row.version, row.type)), 0);
        EXPECT_EQ(Field(fRecord, 0), row.version);
        EXPECT_EQ(Field(fRecord, 2), "u");
        // Data1 is read back decoded: bGluZQ== is "line".
        EXPECT_EQ(Field(fRecord, 3), "line");
        EXPECT_EQ(Field(fRecord, 6), "000A");
        EXPECT_EQ(Field(fRecord, 7), row.ipId);
        EXPECT_EQ(Field(fRecord, 8), row.sortId);
        EXPECT_EQ(Field(fRecord, 9), row.dist);
        EXPECT_EQ(Field(fRecord, 10), row.colour);
        EXPECT_EQ(Field(fRecord, 11), row.expires);
        EXPECT_EQ(Field(fRecord, 12), row.lm);
        // The body belongs to cards. A snip reads it as an empty text, not as a missing field. The
        // type is asked of the record because the row's "snip" is in small letters, which the
        // parser accepts.
        EXPECT_EQ(Field(fRecord, 13), ClipaRecord_GetType(&fRecord) == kClipaType_Card ? "body" : "");
        // The text has no line for this field, so the placeholder date is read.
        EXPECT_EQ(Field(fRecord, 14), kClipa_NoDate);
    }
}

TEST_F(CardRecordTest, ChecksEndTheRead)
{
    struct Row {
        const char* name;
        std::string text;
        int32_t result;
    };
    // Each bad version fails its own check: 1.10 by its four characters, 3.0 by its major number,
    // 1-0 by its separator, while a letter is a plain format error. The IP-ID limit applies only
    // from the level that carries the field, and field names must match in case.
    const Row rows[] = {
        {"magic in another case", "clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\n\r\n", kClipa_Format},
        {"no first line", "Clipa", kClipa_Format},
        {"version too long", "Clipa\r\nVersion: 1.10\r\nType: SNIP\r\n\r\n\r\n", kClipa_VersionLength},
        {"version 3", "Clipa\r\nVersion: 3.0\r\nType: SNIP\r\n\r\n\r\n", kClipa_VersionMajor},
        {"version without point", "Clipa\r\nVersion: 1-0\r\nType: SNIP\r\n\r\n\r\n", kClipa_VersionPoint},
        {"version letters", "Clipa\r\nVersion: a.0\r\nType: SNIP\r\n\r\n\r\n", kClipa_Format},
        {"unknown type", "Clipa\r\nVersion: 1.0\r\nType: NOTE\r\n\r\n\r\n", kClipa_BadType},
        {"no type", "Clipa\r\nVersion: 1.0\r\n\r\n\r\n", kClipa_Format},
        {"no version", "Clipa\r\nType: SNIP\r\n\r\n\r\n", kClipa_Format},
        {"Cat of three", "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nCat: 001\r\n\r\n", kClipa_CatLength},
        {"IP-ID of 31", "Clipa\r\nVersion: 1.1\r\nType: SNIP\r\n\r\nIP-ID: " + std::string(31, 'x') + "\r\n\r\n",
         kClipa_IPIDLength},
        {"IP-ID of 31 below its level", "Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nIP-ID: " + std::string(31, 'x') +
                                            "\r\n\r\n",
         0},
        {"ip-id in small letters is no IP-ID", "Clipa\r\nVersion: 1.1\r\nType: SNIP\r\n\r\nip-id: " +
                                                   std::string(31, 'x') + "\r\n\r\n",
         0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Parse(row.text), row.result) << row.name;
        // A failed parse must not leave a half-read card behind, so even the type goes back to
        // unknown.
        if (row.result != 0) {
            EXPECT_EQ(ClipaRecord_GetType(&fRecord), kClipaType_Unknown) << row.name << ": left empty";
        }
    }
}

TEST_F(CardRecordTest, DataThatIsNoBase64IsReadAndMarked)
{
    // Data1 has its padding in the middle, which marks the value but does not fail the parse.
    // Data2 has seven characters: YWJj decodes to "abc" and the incomplete ZGU is dropped. Data3
    // stands before Data2, so the order of the lines is free.
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData1: a=bc\r\nData3: SGVhZA==\r\nData2: YWJjZGU\r\n\r\n"),
              0);
    EXPECT_EQ(Field(fRecord, 17), "") << "display form of a marked value";
    EXPECT_EQ(Field(fRecord, 19), "Head");
    EXPECT_EQ(Field(fRecord, 4), "abc") << "only whole quads decode";
    // Setting field 3 changes what field 17 shows, since 17 is the display form of the same data.
    EXPECT_EQ(ClipaRecord_SetField(&fRecord, "SGk=", 4, 3), 0);
    EXPECT_EQ(Field(fRecord, 17), "Hi") << "a set value clears the mark";
}

TEST_F(CardRecordTest, SettingFieldsChecksAndGates)
{
    ASSERT_EQ(Parse(Card("1.0", "CARD")), 0);
    struct Row {
        const char* name;
        int32_t index;
        std::string value;
        int32_t result;
        std::string after;  // the field as read afterwards
    };
    // The rows share one record and depend on their order: Dist is refused silently at 1.0 and
    // stored once the 2.1 row has raised the version. A field the level lacks still returns 0, so
    // the result alone does not tell whether it was stored. Unlike Parse, setting data that is not
    // base64 is an error and keeps the old value.
    const Row rows[] = {
        {"Dist on 1.0 is not stored", 9, "5", 0, "(none)"},
        {"Color-ID on 1.0 is not stored", 10, "2", 0, "(none)"},
        {"Cat is checked", 6, "12345", kClipa_CatLength, "000A"},
        {"data must be base64", 3, "no base64!", kClipa_Format, "line"},
        {"an empty date is the placeholder", 14, "", 0, kClipa_NoDate},
        {"display forms are not set", 17, "SGk=", kClipa_BadArgument, "line"},
        {"a bad version", 0, "4.0", kClipa_VersionMajor, "1.0"},
        {"version 2.1", 0, "2.1", 0, "2.1"},
        {"then LM is carried", 12, "lm", 0, "lm"},
        {"and Dist", 9, "5", 0, "5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ClipaRecord_SetField(&fRecord, row.value.data(), static_cast<int32_t>(row.value.size()), row.index),
                  row.result)
            << row.name;
        // For the display form, the data behind it is read instead, to show that the refused call
        // left it alone.
        EXPECT_EQ(Field(fRecord, row.index == 17 ? 3 : row.index), row.after) << row.name;
    }
    // Field 1 is the type. Changing it takes effect at once: the next call sets Expires, gets 0,
    // and the field is still not carried.
    EXPECT_EQ(ClipaRecord_SetField(&fRecord, "SNIP", 4, 1), 0);
    EXPECT_EQ(ClipaRecord_GetType(&fRecord), kClipaType_Snip);
    EXPECT_EQ(ClipaRecord_SetField(&fRecord, "e2", 2, 11), 0);
    EXPECT_EQ(Field(fRecord, 11), "(none)") << "a snip carries no Expires";
}

// Copies the text, with its terminator, into memory from the tank allocator. The image procedure
// leaves these copies in its result and does not free them. Null if the allocation fails.
char* TankText(const char* text)
{
    char* copy = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(std::strlen(text)) + 1));
    if (copy)
        std::strcpy(copy, text);
    return copy;
}

// Names two pictures and leaves the other slots empty. Slot 1 is expected as the image on the face
// and slot 3 as the page background. The quote in slot 3's name would end the HTML attribute early
// if it were not escaped.
int32_t FaceImages(const TClipaRecord*, TClipaImageResult* result)
{
    *result = TClipaImageResult{};
    result->fURL[1] = TankText("clipa-image:0001.gif");
    result->fURL[3] = TankText("clipa-image:a\"b.bmp");
    return 0;
}

// Stands for a procedure that fails. It leaves the result untouched.
int32_t NoImages(const TClipaRecord*, TClipaImageResult*) { return -6; }

// The renderer puts the pictures the image procedure names on the face,
// escaped like the card's own texts, and fails with the procedure.
TEST_F(CardRecordTest, TheFaceShowsThePicturesOfTheImageProcedure)
{
    // PGI+ decodes to "<b>", which must appear on the page as text and not as a tag.
    ASSERT_EQ(Parse("Clipa\r\nVersion: 1.0\r\nType: SNIP\r\n\r\nData3: PGI+\r\n\r\n"), 0);
    char page[1024];
    ClipaRecord_SetImageProc(&fRecord, FaceImages);
    const int32_t n = ClipaRecord_RenderHTML(&fRecord, page, sizeof page);
    // Stops here on an error code, because a negative length would turn into a huge size in the
    // string below.
    ASSERT_GT(n, 0);
    const std::string html(page, static_cast<size_t>(n));
    EXPECT_NE(html.find("<body background=\"clipa-image:a&quot;b.bmp\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<img src=\"clipa-image:0001.gif\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<p>&lt;b&gt;</p>"), std::string::npos) << html;
    ClipaRecord_SetImageProc(&fRecord, NoImages);
    EXPECT_EQ(ClipaRecord_RenderHTML(&fRecord, page, sizeof page), kClipa_NoMemory);
    ClipaRecord_Clear(&fRecord);
    // Clear empties the card but not the procedure, so a record can be reused without setting it
    // again.
    EXPECT_EQ(fRecord.fImageProc, NoImages) << "kept by Clear";
}

}  // namespace
