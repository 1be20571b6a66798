// Position requests: pos: links, measured positions and their request forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "brek_older_generation.h"
#include "package/brek/tova_posrequest.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// The record of the build that fills the texts in one by one and decodes
// the values it sends.
const TKernelGeneration& Older()
{
    // Static, so that the reference handed out stays valid for as long as a test uses it.
    static const TKernelGeneration record = OlderWith(&TKernelGeneration::fPosRequestOlder);
    return record;
}

// The master's: no field of the older builds set.
const TKernelGeneration& Master()
{
    static const TKernelGeneration record{.fVersionId = 172};
    return record;
}

// Gives each test an empty request. Fixed strings are initialized before the request is, and the
// request is cleared before the base class tears its surroundings down.
class PosRequestTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        PosRequest_Init(&request);
    }
    void TearDown() override
    {
        PosRequest_Clear(&request);
        TovaTankTest::TearDown();
    }
    int32_t Parse(const std::string& link, int32_t* result)
    {
        return PosRequest_ParsePosURL(&request, link.data(), int32_t(link.size()), result);
    }
    std::string Body(int32_t expected = TOVA_E_OK)
    {
        TPostData* data = nullptr;
        EXPECT_EQ(PosRequest_MakePostData(&request, &data, TOVA_CONTENT_POST_URLENCODED), expected);
        if (!data)
            return "<none>";
        tova_vhandle body = tova_vhandle_nil;
        int32_t length = 0;
        EXPECT_EQ(TPostData_MakeData(data, &body, &length), TOVA_E_OK);
        // The body is a block of its own, so the post data can go before the body is read. The
        // body is then freed here as well.
        TPostData_Delete(data);
        // The text is cut to the length that was reported with the body, so bytes behind it do not
        // count.
        const std::string text = Text(body).substr(0, size_t(length));
        tova_std_vhandle_free(body);
        return text;
    }
    TPosRequest request;
};

TEST_F(PosRequestTest, PosLinksGiveWhatTheyName)
{
    const struct {
        const char* name;
        const char* link;
        int32_t status;
        int32_t result;
        const char* lat;
        const char* body;  // nullptr: no post data (-8)
    } rows[] = {
        {"a place", "pos:?lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=wgs84&x-acc=1", 0, 11, "+35.39.29.157",
         "lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=wgs84&x-acc=1"},
        {"an address", "POS:?address=Tokyo&title=HQ", 0, 4, "<nil>", "address=Tokyo"},
        {"no datum", "pos:?lat=1&lon=2", 0, 0, "1", nullptr},
        {"no datum but an address", "pos:?lat=1&lon=2&address=x", 0, 4, "1", "address=x"},
        {"first of two", "pos:?lat=1&lat=2&lon=3&geo=t", 0, 11, "1", "lat=1&lon=3&geo=t"},
        {"name in capitals", "pos:?LAT=1&Lon=2&gEo=t", 0, 11, "1", "lat=1&lon=2&geo=t"},
        {"a value-less first", "pos:?lat&lat=1&lon=2&geo=t", 0, 0, "<nil>", nullptr},
        {"unknown and altitude skipped", "pos:?x=1&alt=3&latx=2&lat=9&lon=8&geo=g", 0, 11, "9", "lat=9&lon=8&geo=g"},
        {"no question mark", "pos:lat=1", -8, 0, "<nil>", nullptr},
        {"another scheme", "tel:?lat=1", -8, 0, "<nil>", nullptr},
    };
    // Latitude, longitude and datum together give 11 and are sent as a place. Without a datum the
    // address decides: with one the result is 4 and only the address is sent, without one it is 0
    // and there is nothing to send. The first value of a name wins even when it is missing, so in
    // lat&lat=1 the latitude stays nil.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A filled request refuses another link, so each row starts from a cleared one.
        PosRequest_Clear(&request);
        PosRequest_Init(&request);
        // Starts at a value no row expects, which shows that refused links set the result to 0
        // too.
        int32_t result = -1;
        EXPECT_EQ(Parse(row.link, &result), row.status);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(Text(request.fLatitude), row.lat);
        EXPECT_EQ(Body(row.body ? TOVA_E_OK : TOVA_E_INVAL), row.body ? row.body : "<none>");
    }
}

TEST_F(PosRequestTest, ALinkKeepsItsOperatorURLAndParams)
{
    int32_t result = 0;
    ASSERT_EQ(Parse("pos:?opurl=http%3A%2F%2Fmap.example%2Fa%3Fk%3D1&title=T&address=A&lat=1&lon=2", &result), 0);
    // The value arrives percent-decoded, so its own question mark and equals sign do not disturb
    // the splitting of the link.
    EXPECT_EQ(Text(request.fOperatorURL), "http://map.example/a?k=1");
    TPosParams params{};
    ASSERT_EQ(PosRequest_MakeParams(&request, &params), 0);
    // The parameters come in a fixed order, not the link's, which had opurl first and lat near the
    // end. Title and operator URL are listed here although the form body of an address leaves the
    // title out.
    ASSERT_EQ(params.fCount, 5);
    const char* names[] = {"lat", "lon", "title", "address", "opurl"};
    for (int32_t i = 0; i < params.fCount; ++i) {
        EXPECT_EQ(Text(params.fNames[i]), names[i]);
        EXPECT_EQ(params.fFlags[i], 0);
    }
    EXPECT_EQ(Text(params.fValues[4]), "http://map.example/a?k=1");
    PosParams_Release(&params);
    // A link's place without its datum needs an address to be sent.
    TPosRequest partial;
    PosRequest_Init(&partial);
    // 16 is the length of the link; with latitude and longitude but no datum it parses without
    // error and only the sending is refused.
    ASSERT_EQ(PosRequest_ParsePosURL(&partial, "pos:?lat=1&lon=2", 16, &result), 0);
    ASSERT_EQ(PosRequest_SetTargetURL(&partial, "http://a/", 9), 0);
    TURLString url = tova_handle_nil;
    EXPECT_EQ(PosRequest_MakeURL(&partial, nullptr, &url), -8);
    PosRequest_Clear(&partial);
    // A second fill needs a clear first.
    EXPECT_EQ(Parse("pos:?lat=1", &result), -8);
}

TEST_F(PosRequestTest, MeasuredPositionsAreWrittenAndChecked)
{
    // Sign, degrees, minutes, seconds and thousandths. The flag makes the value negative: true
    // turns 139 into -139.
    const TPosAngle lat{false, 35, 39, 5, 7};
    const TPosAngle lon{true, 139, 44, 28, 888};
    const TPosAltitude alt{false, 12, 50};
    ASSERT_EQ(PosRequest_SetFix(&request, &lat, &lon, &alt, "wgs84", 5, 2), 0);
    // Minutes and seconds are padded to two digits and thousandths to three, so 5 and 7 become 05
    // and 007. The sign is written for positive values too.
    EXPECT_EQ(Text(request.fLatitude), "+35.39.05.007");
    EXPECT_EQ(Text(request.fLongitude), "-139.44.28.888");
    EXPECT_EQ(Text(request.fAltitude), "+12.050");
    EXPECT_EQ(Text(request.fAccuracy), "2");
    EXPECT_EQ(Text(request.fDatum), "wgs84");
    EXPECT_EQ(PosRequest_SetFix(&request, &lat, &lon, nullptr, nullptr, 0, 0), -8) << "filled already";
    // The refused second fill changed nothing. In the body the plus sign is escaped as %2B, since
    // a bare plus would be read as a blank in a form; the minus needs no escape.
    EXPECT_EQ(Body(), "lat=%2B35.39.05.007&lon=-139.44.28.888&geo=wgs84&alt=%2B12.050&x-acc=2");

    const struct {
        const char* name;
        TPosAngle lat, lon;
        TPosAltitude alt;
        int32_t accuracy;
        int32_t result;
    } rows[] = {
        {"latitude 90", {false, 90, 0, 0, 0}, {false, 0, 0, 0, 0}, {}, 0, 0},
        {"latitude 91", {false, 91, 0, 0, 0}, {false, 0, 0, 0, 0}, {}, 0, -8},
        {"longitude 180", {false, 0, 0, 0, 0}, {true, 180, 0, 0, 0}, {}, 0, 0},
        {"longitude 181", {false, 0, 0, 0, 0}, {false, 181, 0, 0, 0}, {}, 0, -8},
        {"minutes 60", {false, 1, 60, 0, 0}, {false, 0, 0, 0, 0}, {}, 0, -8},
        {"seconds -1", {false, 1, 0, -1, 0}, {false, 0, 0, 0, 0}, {}, 0, -8},
        {"thousandths 1000", {false, 1, 0, 0, 0}, {false, 0, 0, 0, 1000}, {}, 0, -8},
        {"accuracy 4", {false, 1, 0, 0, 0}, {false, 0, 0, 0, 0}, {}, 4, -8},
        {"altitude below zero metres", {false, 1, 0, 0, 0}, {false, 0, 0, 0, 0}, {false, -1, 0}, 0, -8},
        {"altitude thousandths 1000", {false, 1, 0, 0, 0}, {false, 0, 0, 0, 0}, {false, 1, 1000}, 0, -8},
    };
    // The limits include 90 degrees of latitude and 180 of longitude. Minutes stay below 60,
    // thousandths below 1000 and the accuracy class at 3 or less. An altitude below zero is given
    // by its flag, as a negative number of metres is refused.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TPosRequest r;
        PosRequest_Init(&r);
        EXPECT_EQ(PosRequest_SetFix(&r, &row.lat, &row.lon, &row.alt, nullptr, 0, row.accuracy), row.result);
        PosRequest_Clear(&r);
    }
    TPosRequest none;
    PosRequest_Init(&none);
    // A latitude without its longitude is no position.
    EXPECT_EQ(PosRequest_SetFix(&none, &lat, nullptr, nullptr, nullptr, 0, 0), -8);
    EXPECT_EQ(PosRequest_SetFix(&none, &lat, &lon, nullptr, "wgs84", -1, 0), -8) << "a datum of negative length";
    // The refusals left nothing in the record, which is why the next fill works without a clear.
    EXPECT_EQ(none.fLatitude, tova_vhandle_nil);
    EXPECT_EQ(PosRequest_SetFix(&none, &lat, &lon, nullptr, "", 0, 0), 0) << "an empty datum is a datum";
    EXPECT_EQ(Text(none.fDatum), "");
    PosRequest_Clear(&none);
}

TEST_F(PosRequestTest, AccuracyClassZeroSendsNoAccuracy)
{
    const TPosAngle lat{false, 35, 0, 0, 0};
    const TPosAngle lon{false, 139, 0, 0, 0};
    ASSERT_EQ(PosRequest_SetFix(&request, &lat, &lon, nullptr, nullptr, 0, 0), 0);
    // Class 0 leaves out x-acc, and the null datum and altitude leave out their fields in the same
    // way.
    EXPECT_EQ(Body(), "lat=%2B35.00.00.000&lon=%2B139.00.00.000");
}

TEST_F(PosRequestTest, TheURLCarriesThePositionAsItsQuery)
{
    const TPosAngle lat{false, 35, 39, 29, 157};
    const TPosAngle lon{false, 139, 44, 28, 888};
    TURLString url = tova_handle_nil;
    // Position and target are both required, and each is missing once before the URL is made.
    EXPECT_EQ(PosRequest_MakeURL(&request, nullptr, &url), -8) << "no position";
    ASSERT_EQ(PosRequest_SetFix(&request, &lat, &lon, nullptr, "tokyo", 5, 0), 0);
    EXPECT_EQ(PosRequest_MakeURL(&request, nullptr, &url), -8) << "no target";
    EXPECT_EQ(PosRequest_SetTargetURL(&request, "", 0), -8);
    // The target already has a query, so the position is joined to it with an ampersand; the
    // target without one below gets a question mark.
    ASSERT_EQ(PosRequest_SetTargetURL(&request, "http://loc.example/where?id=7", 29), 0);
    ASSERT_EQ(PosRequest_MakeURL(&request, nullptr, &url), 0);
    EXPECT_EQ(Text(url), "http://loc.example/where?id=7&lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=tokyo");
    TFixedString_Delete(url);
    // The target can be replaced while the position stays. A blank in it is escaped as %20 in the
    // finished URL.
    ASSERT_EQ(PosRequest_SetTargetURL(&request, "http://loc.example/a b", 22), 0);
    ASSERT_EQ(PosRequest_MakeURL(&request, nullptr, &url), 0);
    EXPECT_EQ(Text(url), "http://loc.example/a%20b?lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=tokyo");
    // Each URL made belongs to the caller, who deletes it.
    TFixedString_Delete(url);
}

TEST_F(PosRequestTest, MemoryRunningOutLeavesTheRecordEmpty)
{
    const std::string link = "pos:?lat=1&lon=2&geo=g&x-acc=1&opurl=http%3A%2F%2Fa&address=x&title=t";
    TovaFailEachAllocation(
        [&] {
            int32_t result = 0;
            // Returns true only when the parse has come through. After a failure the latitude must
            // be nil, although it is the first value in the link.
            if (Parse(link, &result) == TOVA_E_OK)
                return true;
            EXPECT_EQ(request.fLatitude, tova_vhandle_nil);
            return false;
        },
        [] {},
        [&] {
            PosRequest_Clear(&request);
            PosRequest_Init(&request);
        });
    // The last attempt succeeded and left the request filled, so it is emptied before a position
    // is set.
    PosRequest_Clear(&request);
    PosRequest_Init(&request);
    const TPosAngle lat{false, 35, 0, 0, 0};
    const TPosAltitude alt{true, 1, 0};
    TovaFailEachAllocation(
        [&] {
            // One angle serves as latitude and longitude, since 35 degrees lies within both
            // limits. Altitude, datum and accuracy are given as well, so that their texts take
            // part in the failures.
            if (PosRequest_SetFix(&request, &lat, &lat, &alt, "g", 1, 3) == TOVA_E_OK)
                return true;
            EXPECT_EQ(request.fLatitude, tova_vhandle_nil);
            return false;
        },
        [] {});
}

TEST_F(PosRequestTest, OlderHandsetsKeepTheTextsOfARefusedAccuracy)
{
    TKernelGenerationStandIn standIn(Older());
    const TPosAngle lat{false, 35, 39, 5, 7};
    const TPosAngle lon{true, 139, 44, 28, 888};
    const struct {
        const char* name;
        TPosAngle lat, lon;
        TPosAltitude alt;
        int32_t accuracy;
        int32_t result;
        const char* stored;  // the latitude left in the record
        const char* accuracyText;
    } rows[] = {
        {"latitude 91", {false, 91, 0, 0, 0}, lon, {}, 1, -8, "<nil>", "<nil>"},
        {"longitude 181", lat, {false, 181, 0, 0, 0}, {}, 1, -8, "<nil>", "<nil>"},
        {"seconds 60", lat, {false, 1, 0, 60, 0}, {}, 1, -8, "<nil>", "<nil>"},
        {"thousandths 1000", {false, 1, 0, 0, 1000}, lon, {}, 1, -8, "<nil>", "<nil>"},
        {"altitude below zero metres", lat, lon, {false, -1, 0}, 1, -8, "<nil>", "<nil>"},
        {"any altitude fraction", lat, lon, {false, 1, 1000}, 3, 0, "+35.39.05.007", "3"},
        {"accuracy 0", lat, lon, {}, 0, 0, "+35.39.05.007", "<nil>"},
        {"accuracy 1", lat, lon, {}, 1, 0, "+35.39.05.007", "1"},
        {"accuracy 4", lat, lon, {}, 4, -8, "+35.39.05.007", "<nil>"},
        {"accuracy -1", lat, lon, {}, -1, -8, "+35.39.05.007", "<nil>"},
    };
    // In these builds angles and altitude are checked before a text is stored, but the accuracy
    // only afterwards. Accuracy 4 therefore gives -8 and still leaves the latitude in the record,
    // while 91 degrees leaves nothing. The thousandths of the altitude are not limited here: 1000
    // is accepted, which the master refuses.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TPosRequest r;
        PosRequest_Init(&r);
        EXPECT_EQ(PosRequest_SetFix(&r, &row.lat, &row.lon, &row.alt, "wgs84", 5, row.accuracy), row.result);
        EXPECT_EQ(Text(r.fLatitude), row.stored);
        EXPECT_EQ(Text(r.fAccuracy), row.accuracyText);
        // A latitude left behind counts as filled, even after a refusal, so the record has to be
        // cleared before it can be used again.
        if (r.fLatitude) {
            EXPECT_EQ(PosRequest_SetFix(&r, &lat, &lon, nullptr, nullptr, 0, 1), -8) << "filled already";
        }
        PosRequest_Clear(&r);
    }
    // The master checks the accuracy first and leaves the record empty.
    TKernelGenerationStandIn master(Master());
    EXPECT_EQ(PosRequest_SetFix(&request, &lat, &lon, nullptr, nullptr, 0, 4), -8);
    EXPECT_EQ(request.fLatitude, tova_vhandle_nil);
    // Works straight after the refusal because the master stored nothing.
    EXPECT_EQ(PosRequest_SetFix(&request, &lat, &lon, nullptr, nullptr, 0, 1), 0);
}

TEST_F(PosRequestTest, OlderHandsetsSendTheValuesDecoded)
{
    const TPosAngle lat{false, 35, 0, 0, 0};
    const struct {
        const TKernelGeneration* record;
        const char* body;
        const char* datum;
    } rows[] = {
        {nullptr, "lat=%2B35.00.00.000&lon=%2B35.00.00.000&geo=w%2567s%2B84", "w%67s+84"},
        {&Older(), "lat=%2B35.00.00.000&lon=%2B35.00.00.000&geo=wgs%2B84", "wgs+84"},
    };
    // The datum holds %67, the escape of g. The master sends the text as given, so its percent
    // sign is escaped to %25. The older build decodes first and sends wgs+84; its plus stays a
    // plus and does not become a blank.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.datum);
        TKernelGenerationStandIn standIn(row.record ? *row.record : Master());
        TPosRequest r;
        PosRequest_Init(&r);
        ASSERT_EQ(PosRequest_SetFix(&r, &lat, &lat, nullptr, "w%67s+84", 8, 0), 0);
        // Body reads the fixture's request, so the record is swapped in for that call and swapped
        // out again, which leaves r the one to list and clear.
        std::swap(r, request);
        EXPECT_EQ(Body(), row.body);
        std::swap(r, request);
        TPosParams params{};
        ASSERT_EQ(PosRequest_MakeParams(&r, &params), 0);
        // Latitude, longitude and datum. The parameter values are decoded in the older build as
        // well, not only the form body.
        ASSERT_EQ(params.fCount, 3);
        EXPECT_EQ(Text(params.fNames[2]), "geo");
        EXPECT_EQ(Text(params.fValues[2]), row.datum);
        PosParams_Release(&params);
        PosRequest_Clear(&r);
    }
}

TEST_F(PosRequestTest, OlderHandsetsRebuildTheLocationURL)
{
    const TPosAngle lat{false, 35, 39, 29, 157};
    const TPosAngle lon{false, 139, 44, 28, 888};
    const std::string fields = "lat=%2B35.39.29.157&lon=%2B139.44.28.888&geo=tokyo";
    const struct {
        const TKernelGeneration* record;
        const char* target;
        int32_t result;
        std::string url;
    } rows[] = {
        {&Older(), "http://loc.example/where?id=7#top", 0, "http://loc.example/where?id=7&" + fields + "#top"},
        {&Older(), "https://me@loc.example:8443/w", 0, "https://loc.example:8443/w?" + fields},
        {&Older(), "http://loc.example/w?", 0, "http://loc.example/w?" + fields},
        {&Older(), "ftp://loc.example/w", -8, "<nil>"},
        {&Older(), "file:///w", -8, "<nil>"},
        {nullptr, "https://me@loc.example:8443/w", 0, "https://me@loc.example:8443/w?" + fields},
        {nullptr, "ftp://loc.example/w", 0, "ftp://loc.example/w?" + fields},
    };
    // The position is set once and serves all rows; only the target and the build change from row
    // to row.
    ASSERT_EQ(PosRequest_SetFix(&request, &lat, &lon, nullptr, "tokyo", 5, 0), 0);
    // The older build puts the URL together from its parts: the user name is dropped, the port
    // kept, the fields go before the fragment, an empty query gets no ampersand, and ftp and file
    // targets are refused. The master appends the fields to the target, so there the user name
    // stays and ftp is accepted.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.target);
        TKernelGenerationStandIn standIn(row.record ? *row.record : Master());
        ASSERT_EQ(PosRequest_SetTargetURL(&request, row.target, int32_t(std::strlen(row.target))), 0);
        TURLString url = tova_handle_nil;
        EXPECT_EQ(PosRequest_MakeURL(&request, nullptr, &url), row.result);
        EXPECT_EQ(Text(url), row.url);
        // A refused target leaves the URL nil, so there is nothing to delete.
        if (url)
            TFixedString_Delete(url);
    }
    TPosRequest empty;
    PosRequest_Init(&empty);
    ASSERT_EQ(PosRequest_SetTargetURL(&empty, "http://a/", 9), 0);
    TKernelGenerationStandIn standIn(Older());
    TURLString url = tova_handle_nil;
    EXPECT_EQ(PosRequest_MakeURL(&empty, nullptr, &url), -8) << "no position";
    int32_t kind = 0;
    // The parse accepts a link with only a latitude, so it is the making of the URL that has to
    // refuse it.
    ASSERT_EQ(PosRequest_ParsePosURL(&empty, "pos:?lat=1", 10, &kind), 0);
    EXPECT_EQ(PosRequest_MakeURL(&empty, nullptr, &url), -8) << "a latitude alone";
    EXPECT_EQ(PosRequest_MakeURL(nullptr, nullptr, &url), -8);
    PosRequest_Clear(&empty);
}

TEST_F(PosRequestTest, OlderHandsetsFreeAllTextsWhenMemoryRunsOut)
{
    TKernelGenerationStandIn standIn(Older());
    const TPosAngle lat{false, 35, 0, 0, 0};
    const TPosAltitude alt{true, 1, 0};
    TovaFailEachAllocation(
        [&] {
            if (PosRequest_SetFix(&request, &lat, &lat, &alt, "g", 1, 3) == TOVA_E_OK)
                return true;
            // The texts are filled in one after another, so a failure at a later one must also
            // free those already stored. This differs from a refused accuracy, after which they
            // stay.
            for (TString text : {request.fLatitude, request.fLongitude, request.fDatum, request.fAltitude,
                                 request.fAccuracy})
                EXPECT_EQ(text, tova_vhandle_nil);
            return false;
        },
        [] {});
}

}  // namespace
