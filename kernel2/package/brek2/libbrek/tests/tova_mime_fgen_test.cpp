// The operator MIME writer: parameters on their header's line, every value
// quoted but a charset's, and a whole text collected past the stream's size.
#include <string>

#include "package/tova/package/mime/tests/mime2_test_class.h"
#include "package/brek2/libbrek/tova_mime_fgen.h"
#include "package/tova/package/mime/tova_mime_asm.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// Builds small messages in memory, writes each one out with the operator generator and compares
// the bytes with an expected head plus body. Related makes the tree from the fixture's fClass,
// GenerateAll turns it into a text handle, and Text copies that handle into a string for the
// comparison. The handle, the generator and the tree are each released by the test, in that order.
// The last test repeats the whole path while allocations fail.
class BREKMimeWriterTest : public Tova2MimeClassTest {
protected:
    // A message whose type has two parameters, with a body of `body`; nil data when memory ran out.
    TMIMEData Related(const std::string& body)
    {
        TMIMEData data = MIMEData_New(&fClass);
        if (!data)
            return data;
        TMIMEParts top{};
        bool made = TMIMEData_AddRoot(data) && TMIMEData_GetMIMEParts(data, &top) >= 0;
        TMIMEHeaders h{};
        // Each step runs only if the ones before it succeeded, so h, p and top are not used before
        // they are filled in.
        made = made && TMIMEParts_GetMIMEHeaders(&top, 0, &h) >= 0 &&
               TMIMEHeaders_AddHeaderSS(&h, "Content-Type", 12, "application/x-kind", 18, 0) >= 0;
        TMIMEHeaders p{};
        made = made && TMIMEHeaders_GetMIMEParams(&h, 0, &p) >= 0 &&
               TMIMEHeaders_AddHeaderSS(&p, "type", 4, "text/html", 9, 0) >= 0 &&
               TMIMEHeaders_AddHeaderSS(&p, "charset", 7, "Shift_JIS", 9, 0) >= 0 &&
               TMIMEHeaders_AddHeaderSS(&h, "X-Keywords", 10, "k", 1, 0) >= 0 &&
               TMIMEParts_NewBodySS(&top, 0, body.data(), int32_t(body.size()), 0, tova_true);
        if (!made) {
            // A half-built tree is freed here, so a caller that gets nil data has nothing to
            // release.
            TMIMEData_Delete(data);
            return TMIMEData{};
        }
        return data;
    }
};

// Related adds no MIME-Version, so that line comes from the writer. The type value stands in
// quotes and the charset value stands bare, both on the Content-Type line.
const std::string kHead =
    "MIME-Version: 1.0\r\nContent-Type: application/x-kind; type=\"text/html\"; charset=Shift_JIS\r\n"
    "X-Keywords: k\r\n\r\n";

std::string Text(tova_vhandle text, int32_t length)
{
    // The bytes are copied while the handle is locked, with the length given explicitly. The
    // handle still belongs to the caller, who frees it.
    std::string s(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)), size_t(length));
    tova2::tova_std_vhandle_unlock(text);
    return s;
}

TEST_F(BREKMimeWriterTest, ParametersStandOnTheirHeadersLine)
{
    const TMIMEData data = Related("body\r\n");
    ASSERT_TRUE(data);
    const TMIMEGenerator generator = TBREKMIMEGenerator_New();
    ASSERT_TRUE(generator);
    ASSERT_TRUE(TBREKMIMEGenerator_SetMIMEData(generator, data));
    tova_vhandle text = tova_vhandle_nil;
    int32_t length = 0;
    ASSERT_EQ(TBREKMIMEGenerator_GenerateAll(generator, &text, &length), TOVA_E_OK);
    EXPECT_EQ(Text(text, length), kHead + "body\r\n");
    tova2::tova_std_vhandle_free(text);
    TBREKMIMEGenerator_Delete(generator);
    TMIMEData_Delete(data);
}

TEST_F(BREKMimeWriterTest, AWholeTextIsCollectedPastTheStreamsSize)
{
    std::string body;
    // At least 150000 bytes are more than two fills of the writer's 65536-byte stream (131072), so
    // the text has to be collected in several moves. Numbered lines make a lost, repeated or
    // swapped piece show up.
    for (int i = 0; body.size() < 150000; ++i)
        body += "line " + std::to_string(i) + "\r\n";
    const TMIMEData data = Related(body);
    ASSERT_TRUE(data);
    const TMIMEGenerator generator = TBREKMIMEGenerator_New();
    ASSERT_TRUE(TBREKMIMEGenerator_SetMIMEData(generator, data));
    tova_vhandle text = tova_vhandle_nil;
    int32_t length = 0;
    ASSERT_EQ(TBREKMIMEGenerator_GenerateAll(generator, &text, &length), TOVA_E_OK);
    // A plain truth test keeps a failure from printing both long texts; the length is shown
    // instead.
    EXPECT_TRUE(Text(text, length) == kHead + body) << length;
    tova2::tova_std_vhandle_free(text);
    TBREKMIMEGenerator_Delete(generator);
    TMIMEData_Delete(data);
}

TEST_F(BREKMimeWriterTest, AllocationFailuresLeaveNothingBehind)
{
    Tova2FailEachAllocation(
        [&] {
            const TMIMEData data = Related("b\r\n");
            const TMIMEGenerator generator = data ? TBREKMIMEGenerator_New() : TMIMEGenerator{};
            tova_vhandle text = tova_vhandle_nil;
            int32_t length = 0;
            const bool made = generator && TBREKMIMEGenerator_SetMIMEData(generator, data) &&
                              TBREKMIMEGenerator_GenerateAll(generator, &text, &length) == TOVA_E_OK;
            // A text handle exists only after success, so a failed run has none to free. The two
            // deletes below run either way, with nil handles if the making stopped early.
            if (made) {
                EXPECT_EQ(Text(text, length), kHead + "b\r\n");
                tova2::tova_std_vhandle_free(text);
            }
            TBREKMIMEGenerator_Delete(generator);
            TMIMEData_Delete(data);
            return made;
        },
        [] {}, [] {});
}

}  // namespace
}  // namespace tova2
