// POST data: file parts that carry their own bytes, as a form's file
// control gives them, sent the same at every reading and never opened from a path.
#include <gtest/gtest.h>

#include <string>

#include "tova/libinet/content/tests/tova_content_test_peers.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class PostDataContentsTest : public TovaTankTest {};

int32_t AddContents(TPostData* data, const std::string& name, const std::string& file, const std::string& type,
                    const std::string& contents)
{
    return TPostData_AppendFileContents(data, name.data(), int32_t(name.size()), file.data(), int32_t(file.size()),
                                        type.data(), int32_t(type.size()), contents.data(), int32_t(contents.size()));
}

// The whole body read through chunks of the given size, its boundary written
// as "B"; whether the total length told before matched the bytes read.
std::string Read(TPostData* data, int32_t chunk, bool* out_total_matched)
{
    TPostDataReader* reader = PostDataReader_New(data, chunk);
    EXPECT_NE(reader, nullptr);
    if (!reader) return "<no reader>";
    const int32_t total = TPostDataReader_TotalLength(reader);
    std::string body;
    for (int guard = 0; guard < 100000; ++guard) {
        const int32_t result = TPostDataReader_Fill(reader);
        body.append(TPostDataReader_Waiting(reader), size_t(TPostDataReader_WaitingLength(reader)));
        TPostDataReader_Consume(reader, TPostDataReader_WaitingLength(reader));
        if (result != TOVA_E_WOULDBLOCK) {
            if (result != TOVA_E_OK) body = "<error " + std::to_string(result) + ">";
            break;
        }
    }
    *out_total_matched = total == int32_t(body.size());
    if (reader->fBoundary) {
        TovaLocked<char, TString> text(reader->fBoundary);
        const std::string b(text.get(), size_t(TString_Length(reader->fBoundary)));
        for (size_t at; (at = body.find(b)) != std::string::npos;) body.replace(at, b.size(), "B");
    }
    TPostDataReader_Delete(reader);
    return body;
}

// The bytes go out as they were given, NULs and all, across chunk ends, the
// total length counting them; a second reading sends them again; an empty
// content type is sent as octet-stream; raw data send the first part's bytes.
TEST_F(PostDataContentsTest, APartsOwnBytesAreSentAtEveryReading)
{
    const std::string bytes = std::string("GIF89a\0\x01", 8) + std::string(3000, 'q') + "end";
    struct Row {
        const char* name;
        int32_t encoding;
        const char* type;
        std::string body;
    } rows[] = {
        {"multipart with a type", TOVA_CONTENT_POST_MULTIPART, "image/gif",
         "--B\r\nContent-Disposition: form-data; name=\"v\"\r\n\r\n1\r\n"
         "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.gif\"\r\nContent-Type: image/gif\r\n\r\n" +
             bytes + "\r\n--B--\r\n"},
        {"multipart without a type", TOVA_CONTENT_POST_MULTIPART, "",
         "--B\r\nContent-Disposition: form-data; name=\"v\"\r\n\r\n1\r\n"
         "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.gif\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n" +
             bytes + "\r\n--B--\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, row.encoding);
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(TPostData_AppendData(data, "v", 1, "1", 1), TOVA_E_OK);
        ASSERT_EQ(AddContents(data, "f", "a.gif", row.type, bytes), TOVA_E_OK);
        EXPECT_TRUE(data->fType & TOVA_POSTDATA_HAS_FILES);
        for (int32_t chunk : {TOVA_POSTDATA_MIN_CHUNK_SIZE, TOVA_POSTDATA_CHUNK_SIZE, TOVA_POSTDATA_MIN_CHUNK_SIZE}) {
            bool matched = false;
            EXPECT_EQ(Read(data, chunk, &matched), row.body) << "chunk " << chunk;
            EXPECT_TRUE(matched) << "chunk " << chunk;
        }
        EXPECT_EQ(TestPeers_OpenFiles(), 0);
        TPostData_Delete(data);
    }
    TPostData* raw = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_RAW);
    ASSERT_EQ(AddContents(raw, "f", "a", "", bytes), TOVA_E_OK);
    ASSERT_EQ(AddContents(raw, "g", "b", "", "later"), TOVA_E_OK);
    bool matched = false;
    EXPECT_EQ(Read(raw, TOVA_POSTDATA_MIN_CHUNK_SIZE, &matched), bytes);
    EXPECT_TRUE(matched);
    TPostData_Delete(raw);
}

// An empty part sends its headers alone; the encodings that carry no files
// refuse the part and keep what they had; a part with bytes equals only itself.
TEST_F(PostDataContentsTest, EmptyPartsRefusalsAndEquality)
{
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    ASSERT_EQ(AddContents(data, "f", "", "", ""), TOVA_E_OK);
    bool matched = false;
    EXPECT_EQ(Read(data, TOVA_POSTDATA_CHUNK_SIZE, &matched),
              "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n\r\n--B--\r\n");
    TPostData_Delete(data);

    for (int32_t encoding : {TOVA_CONTENT_POST_URLENCODED, TOVA_CONTENT_POST_PLAINTEXT}) {
        TPostData* other = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, encoding);
        EXPECT_EQ(AddContents(other, "f", "a", "", "x"), TOVA_E_GENERIC) << encoding;
        EXPECT_EQ(other->fDataLength, 0) << encoding;
        EXPECT_FALSE(other->fType & TOVA_POSTDATA_HAS_FILES) << encoding;
        TPostData_Delete(other);
    }
    TPostData* negative = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    EXPECT_EQ(TPostData_AppendFileContents(negative, "f", 1, "a", 1, "", 0, "x", -1), TOVA_E_INVAL);
    EXPECT_EQ(negative->fDataLength, 0);

    TPostData* a = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    TPostData* b = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    ASSERT_EQ(AddContents(a, "f", "a", "", "same"), TOVA_E_OK);
    ASSERT_EQ(AddContents(b, "f", "a", "", "same"), TOVA_E_OK);
    EXPECT_FALSE(TPostData_IsEqual(a, b));
    EXPECT_TRUE(TPostData_IsEqual(a, a));
    TPostData_Delete(a);
    TPostData_Delete(b);
    TPostData_Delete(negative);
}

}  // namespace
