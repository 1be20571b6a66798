// POST data: items, equality and the chunked encoders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libinet/content/tests/tova_content_test_peers.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Builds POST bodies from items or from ready-made bytes, and checks the bytes that come out, the
// lengths told beforehand, equality, masked secrets and what remains when memory runs out.
// AddValue and AddFile append items; Encode then reads the body through chunked readers by way of
// ReadAll, while MakeBody takes it as a single block. On-demand data grow by items, whereas actual
// data hold finished bytes and refuse items. Readers are deleted before the data they read, and
// special files are deleted along with the reader.
class PostDataTest : public TovaTankTest {};

void AddValue(TPostData* data, const std::string& name, const std::string& value)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // with the item missing. Passing the sizes lets names and values hold any bytes.
    ASSERT_EQ(TPostData_AppendData(data, name.data(), int32_t(name.size()), value.data(), int32_t(value.size())),
              TOVA_E_OK);
}

void AddFile(TPostData* data, const std::string& name, const std::string& file, const std::string& type,
             const std::string& path)
{
    // An empty type or path is passed with length 0 and is still accepted: the type then defaults
    // to application/octet-stream, and the file's content is empty.
    ASSERT_EQ(TPostData_AppendFileData(data, name.data(), int32_t(name.size()), file.data(), int32_t(file.size()),
                                       type.data(), int32_t(type.size()), path.data(), int32_t(path.size())),
              TOVA_E_OK);
}

// Reads the whole body through fills of the reader's chunk; "<error N>" on an error.
std::string ReadAll(TPostDataReader* reader)
{
    std::string out;
    // The bound turns a reader that never finishes into the text "<no end>", so a test fails
    // instead of hanging.
    for (int guard = 0; guard < 100000; ++guard) {
        const int32_t result = TPostDataReader_Fill(reader);
        // The waiting bytes are taken before the result is looked at, because the fill that
        // returns TOVA_E_OK may also have produced the last of them. Consuming them makes room for
        // the next fill.
        out.append(TPostDataReader_Waiting(reader), size_t(TPostDataReader_WaitingLength(reader)));
        TPostDataReader_Consume(reader, TPostDataReader_WaitingLength(reader));
        if (result == TOVA_E_OK)
            return out;
        // TOVA_E_WOULDBLOCK means that more is to come and the loop goes on. Any other error
        // replaces the bytes gathered so far, so a partial body cannot pass for a whole one.
        if (result != TOVA_E_WOULDBLOCK)
            return "<error " + std::to_string(result) + ">";
    }
    return "<no end>";
}

std::string Boundary(const TPostDataReader* reader)
{
    // Callers must have checked that fBoundary is not null, as only some encodings have one. The
    // string is copied while the lock is held.
    TovaLocked<char, TString> text(reader->fBoundary);
    return std::string(text.get(), size_t(TString_Length(reader->fBoundary)));
}

// The body read in small and in full chunks (both must agree), its total
// length checked against the bytes produced; {body, boundary}.
std::pair<std::string, std::string> Encode(TPostData* data)
{
    std::string whole, boundary;
    // Each chunk size gets a reader of its own over the same data, so this also checks that one
    // reading leaves the data fit for another. The small chunk comes first and sets the body that
    // the large one is compared with.
    for (int32_t chunk : {TOVA_POSTDATA_MIN_CHUNK_SIZE, TOVA_POSTDATA_CHUNK_SIZE}) {
        TPostDataReader* reader = PostDataReader_New(data, chunk);
        EXPECT_NE(reader, nullptr);
        if (reader == nullptr)
            return {};
        // The total is asked for before the first fill, as a sender would need it ahead of the
        // body.
        const int32_t total = TPostDataReader_TotalLength(reader);
        std::string body = ReadAll(reader);
        // This comparison must come before the boundary is replaced by "B", which changes the
        // body's length.
        EXPECT_EQ(total, int32_t(body.size())) << "chunk " << chunk;
        if (reader->fBoundary) {
            const std::string b = Boundary(reader);
            // Boundaries are random per reader: compare with it written as "B".
            for (size_t at; (at = body.find(b)) != std::string::npos;)
                body.replace(at, b.size(), "B");
            // The boundary returned is that of the last reader, the one with the large chunk.
            boundary = b;
        }
        if (chunk == TOVA_POSTDATA_MIN_CHUNK_SIZE)
            whole = body;
        else
            EXPECT_EQ(body, whole);
        TPostDataReader_Delete(reader);
    }
    return {whole, boundary};
}

TEST_F(PostDataTest, EncodesEveryEncoding)
{
    TestTempFile file("file bytes\n");
    const std::string big(3000, 'z');
    // Worked values: the space in "b c" becomes "+" and the "&" in "1&2" becomes %26. CR LF, a
    // lone LF and a lone CR each come out as %0D%0A. Of "*-._~" only the last character is
    // escaped. In a multipart name the quote and line end are escaped, while the same characters
    // in the value go out untouched.
    struct Row {
        const char* name;
        int32_t encoding;
        std::vector<std::pair<std::string, std::string>> values;
        const char* body;
    } rows[] = {
        {"url-encoded", TOVA_CONTENT_POST_URLENCODED, {{"a", "b c"}, {"x", "1&2"}}, "a=b+c&x=1%262"},
        {"url-encoded line ends", TOVA_CONTENT_POST_URLENCODED, {{"v", "line1\r\nline2\nx\ry"}},
         "v=line1%0D%0Aline2%0D%0Ax%0D%0Ay"},
        {"url-encoded kept bytes", TOVA_CONTENT_POST_URLENCODED, {{"*-._~", "\x82\xa0"}}, "*-._%7E=%82%A0"},
        {"plain text", TOVA_CONTENT_POST_PLAINTEXT, {{"a", "1"}, {"b", "2"}}, "a=1\r\nb=2\r\n"},
        {"multipart value", TOVA_CONTENT_POST_MULTIPART, {{"a", "1"}},
         "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--\r\n"},
        {"multipart without items", TOVA_CONTENT_POST_MULTIPART, {}, ""},
        // A quote or line end would close the name, or the part's header, early.
        {"multipart name quoted", TOVA_CONTENT_POST_MULTIPART, {{"a\"b\r\nX: y", "1\"\r\n"}},
         "--B\r\nContent-Disposition: form-data; name=\"a%22b%0D%0AX: y\"\r\n\r\n1\"\r\n\r\n--B--\r\n"},
        {"raw sends the first value only", TOVA_CONTENT_POST_RAW, {{"a", "first"}, {"b", "second"}}, "first"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, r.encoding);
        ASSERT_NE(data, nullptr);
        for (const auto& [name, value] : r.values)
            AddValue(data, name, value);
        // The row without items runs through the same path and gives an empty body, with not even
        // a closing delimiter.
        EXPECT_EQ(Encode(data).first, r.body);
        TPostData_Delete(data);
    }

    // Long values and a file, across many chunks.
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    AddValue(data, "big", big);
    // The items cover a real file with no type, a typed file with no path, and a file name
    // containing quotes, which come out as %22. Items without a path still send their headers,
    // followed by an empty content.
    AddFile(data, "f", "a.txt", "", file.Path());
    AddFile(data, "g", "none.txt", "text/plain", "");
    AddFile(data, "h", "my \"best\".txt", "", "");
    EXPECT_EQ(Encode(data).first,
              "--B\r\nContent-Disposition: form-data; name=\"big\"\r\n\r\n" + big +
                  "\r\n--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\nfile bytes\n\r\n"
                  "--B\r\nContent-Disposition: form-data; name=\"g\"; filename=\"none.txt\"\r\n"
                  "Content-Type: text/plain\r\n\r\n\r\n"
                  "--B\r\nContent-Disposition: form-data; name=\"h\"; filename=\"my %22best%22.txt\"\r\n"
                  "Content-Type: application/octet-stream\r\n\r\n\r\n--B--\r\n");
    // The readers are gone by now, so a count above 0 would mean that one of them left the file
    // open.
    EXPECT_EQ(TestPeers_OpenFiles(), 0);
    TPostData_Delete(data);

    data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    // The line end grows from two bytes to six, so the total has to count encoded bytes: 2 for
    // "q=", then 3000, 6 and 3000, which makes 6008.
    AddValue(data, "q", big + "\r\n" + big);
    EXPECT_EQ(Encode(data).first, "q=" + big + "%0D%0A" + big);
    TPostData_Delete(data);

    // A raw body of a file item; one that cannot be measured has no total length.
    data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_RAW);
    // The raw encoding sends the file's 11 bytes alone, without its name, type or any delimiter.
    AddFile(data, "f", "a", "", file.Path());
    EXPECT_EQ(Encode(data).first, "file bytes\n");
    TPostData_Delete(data);
    data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_RAW);
    AddFile(data, "f", "a", "", "/nonexistent/file");
    // Encode is not used here, because its check of the total against the bytes read would compare
    // -1 with 0. Appending the missing file succeeds, and reading it ends normally with no bytes,
    // so the total is the only sign of the trouble.
    TPostDataReader* reader = PostDataReader_New(data, TOVA_POSTDATA_CHUNK_SIZE);
    EXPECT_EQ(TPostDataReader_TotalLength(reader), -1);
    EXPECT_EQ(ReadAll(reader), "");
    TPostDataReader_Delete(reader);
    TPostData_Delete(data);
}

TEST_F(PostDataTest, ActualDataAndItsBoundary)
{
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_MULTIPART);
    // A multipart body has to end with a line end. The next one does, but does not open with a
    // delimiter line. Both refusals leave the data unset, which is why the third call can still
    // succeed.
    EXPECT_EQ(TPostData_SetActualData(data, "no line end", 11), TOVA_E_GENERIC);
    EXPECT_EQ(TPostData_SetActualData(data, "xx\r\n", 4), TOVA_E_INVAL);
    const std::string body = "--XYZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--XYZ--\r\n";
    EXPECT_EQ(TPostData_SetActualData(data, body.data(), int32_t(body.size())), TOVA_E_OK);
    EXPECT_EQ(TPostData_SetActualData(data, body.data(), int32_t(body.size())), TOVA_E_GENERIC);  // set twice
    EXPECT_EQ(TPostData_AppendData(data, "a", 1, "b", 1), TOVA_E_GENERIC);
    const auto [encoded, boundary] = Encode(data);
    // The boundary is taken from the given bytes, whose first line is "--XYZ", and not made at
    // random as for on-demand data.
    EXPECT_EQ(boundary, "XYZ");
    TPostData_Delete(data);

    tova_vhandle whole;
    int32_t length;
    data = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_EQ(TPostData_SetActualData(data, "a=%20", 5), TOVA_E_OK);
    // The bytes come back exactly as they were set. Encoding them again would turn "%" into %25
    // and give 7 bytes instead of 5.
    ASSERT_EQ(TPostData_MakeData(data, &whole, &length), TOVA_E_OK);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(static_cast<const char*>(tova_std_vhandle_lock(whole)), 5), "a=%20");
    // The block belongs to the caller, who copies from it while it is locked, then unlocks it and
    // only then frees it.
    tova_std_vhandle_unlock(whole);
    tova_std_vhandle_free(whole);

    TPostData* ondemand = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    // Each kind of data refuses the other's way of filling it, and the url-encoded form refuses a
    // file item because it has no place for one.
    EXPECT_EQ(TPostData_SetActualData(ondemand, "x", 1), TOVA_E_GENERIC);
    EXPECT_EQ(TPostData_AppendFileData(ondemand, "f", 1, "a", 1, "", 0, "/p", 2), TOVA_E_GENERIC);
    TPostData_Delete(ondemand);
    TPostData_Delete(data);
}

TEST_F(PostDataTest, Equality)
{
    auto make = [](std::vector<std::pair<std::string, std::string>> values) {
        TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
        for (const auto& [name, value] : values)
            AddValue(data, name, value);
        return data;
    };
    TPostData* a = make({{"a", "1"}, {"b", "2"}});
    TPostData* b = make({{"a", "1"}, {"b", "2"}});
    TPostData* c = make({{"b", "2"}, {"a", "1"}});
    EXPECT_TRUE(TPostData_IsEqual(a, b));
    // The same pairs in another order are not equal, since the encoded bodies would differ.
    EXPECT_FALSE(TPostData_IsEqual(a, c));
    TPostData* f1 = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    TPostData* f2 = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    AddFile(f1, "f", "x", "", "/tmp/x");
    AddFile(f2, "f", "x", "", "/tmp/x");
    // Items with files are unequal even when name and path agree, so such data equal only
    // themselves.
    EXPECT_FALSE(TPostData_IsEqual(f1, f2));
    EXPECT_TRUE(TPostData_IsEqual(f1, f1));
    // Taking a reference returns the same pointer, so a now needs two deletes. The first follows
    // here, and the second comes in the loop at the end.
    EXPECT_EQ(TPostData_Ref(a), a);
    TPostData_Delete(a);  // one reference left
    EXPECT_TRUE(TPostData_IsEqual(a, b));
    for (TPostData* d : {a, b, c, f1, f2})
        TPostData_Delete(d);
}

TEST_F(PostDataTest, AppendOutOfMemoryChangesNothing)
{
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    AddValue(data, "a", "1");
    // The value is 600 bytes long, so the append has to find room well beyond the first item's 11
    // bytes. After each failed try the length must still be 11.
    TovaFailEachAllocation(
        [&] { return TPostData_AppendData(data, "b", 1, std::string(600, 'v').data(), 600) == TOVA_E_OK; },
        [&] { EXPECT_EQ(data->fDataLength, 11); });
    // An item takes its name, its value and 9 bytes more: 1 + 1 + 9 = 11 for the first and 1 + 600
    // + 9 = 610 for this one. The sum shows that the failed tries left nothing and the successful
    // one was added once.
    EXPECT_EQ(data->fDataLength, 11 + 610);
    TPostData_Delete(data);
}

std::string MakeBody(TPostData* data, bool shown)
{
    tova_vhandle block = tova_vhandle_nil;
    int32_t length = 0;
    // Both functions take the same arguments, so the flag picks only which one is called. On
    // failure there is no block to free, and the error text stands in for the body.
    const int32_t made = (shown ? TPostData_MakeShownData : TPostData_MakeData)(data, &block, &length);
    if (made != TOVA_E_OK)
        return "<error " + std::to_string(made) + ">";
    std::string body;
    {
        // The inner scope ends the lock before the block is freed below.
        TovaLocked<const char, tova_vhandle> text(block);
        body.assign(text.get(), size_t(length));
    }
    tova_std_vhandle_free(block);
    return body;
}

// One body's items after another's, their secrets still masked; a body
// with files, actual data or the body itself is not taken, and a lack of
// memory changes nothing.
TEST_F(PostDataTest, ItemsOfAnotherBodyFollowOnes)
{
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    AddValue(data, "a", "1");
    TPostData* other = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_EQ(TPostData_AppendSecretData(other, "pw", 2, "x", 1), TOVA_E_OK);
    // Appending has to carry over both the item and its mark as a secret. A failure part way must
    // leave neither, so the length and the secret count are both checked.
    TovaFailEachAllocation([&] { return TPostData_AppendItems(data, other) == TOVA_E_OK; },
                           [&] {
                               EXPECT_EQ(data->fDataLength, 11);
                               EXPECT_EQ(data->fSecretCount, 0);
                           });
    EXPECT_EQ(MakeBody(data, false), "a=1&pw=x");
    EXPECT_EQ(MakeBody(data, true), std::string("a=1&pw=") + TOVA_POSTDATA_SECRET_MASK);
    // These refusals cover the data itself, actual data even when no bytes were set, and a
    // multipart body with a file. The body is made again afterwards to show that none of them
    // added anything.
    EXPECT_EQ(TPostData_AppendItems(data, data), TOVA_E_INVAL);
    TPostData* actual = PostData_New(TOVA_POSTDATA_TYPE_ACTUAL, TOVA_CONTENT_POST_URLENCODED);
    EXPECT_EQ(TPostData_AppendItems(data, actual), TOVA_E_INVAL);
    TPostData* files = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    AddFile(files, "f", "a.txt", "text/plain", "/no/such/file");
    EXPECT_EQ(TPostData_AppendItems(data, files), TOVA_E_INVAL);
    EXPECT_EQ(MakeBody(data, false), "a=1&pw=x");
    for (TPostData* body : {data, other, actual, files})
        TPostData_Delete(body);
}

// A body made actual data of given bytes, empty ones too; its secrets go
// with its items, and a lack of memory leaves it as it was.
TEST_F(PostDataTest, ABodyBecomesActualBytes)
{
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    ASSERT_EQ(TPostData_AppendSecretData(data, "pw", 2, "x", 1), TOVA_E_OK);
    const std::string bytes(600, 'b');
    // The old item must survive until the new bytes are held, so after a failure the body still
    // reads "pw=x".
    TovaFailEachAllocation(
        [&] { return TPostData_ReplaceWithActual(data, bytes.data(), int32_t(bytes.size())) == TOVA_E_OK; },
        [&] { EXPECT_EQ(MakeBody(data, false), "pw=x"); });
    EXPECT_EQ(TPostData_Type(data), TOVA_POSTDATA_TYPE_ACTUAL);
    // Only the type changes; the encoding stays as it was when the data were made.
    EXPECT_EQ(TPostData_Encoding(data), TOVA_CONTENT_POST_URLENCODED);
    EXPECT_EQ(MakeBody(data, false), bytes);
    EXPECT_EQ(data->fSecretCount, 0);
    // Data that are already actual can be replaced again, unlike TPostData_SetActualData, which
    // refuses a second call. Length 0 is a valid empty body, while a negative one is refused.
    EXPECT_EQ(TPostData_ReplaceWithActual(data, "", 0), TOVA_E_OK);
    EXPECT_EQ(MakeBody(data, false), "");
    EXPECT_EQ(TPostData_ReplaceWithActual(data, "", -1), TOVA_E_INVAL);
    TPostData_Delete(data);
}

// A secret value goes out as it is; the body as shown has the mask in its
// place and everything else as sent.
TEST_F(PostDataTest, SecretValuesAreSentButShownMasked)
{
    // The mask is eight asterisks for the four-byte "p w&" and for the one-byte "9", so it does
    // not tell how long a secret is. One secret lies between plain items and the other comes last,
    // which checks the text on both sides of a mask.
    struct Row {
        const char* name;
        int32_t encoding;
        const char* sent;
        const char* shown;
    } rows[] = {
        {"url-encoded", TOVA_CONTENT_POST_URLENCODED, "a=1&pw=p+w%26&b=2&pin=9", "a=1&pw=********&b=2&pin=********"},
        {"plain text", TOVA_CONTENT_POST_PLAINTEXT, "a=1\r\npw=p w&\r\nb=2\r\npin=9\r\n",
         "a=1\r\npw=********\r\nb=2\r\npin=********\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, r.encoding);
        AddValue(data, "a", "1");
        ASSERT_EQ(TPostData_AppendSecretData(data, "pw", 2, "p w&", 4), TOVA_E_OK);
        AddValue(data, "b", "2");
        ASSERT_EQ(TPostData_AppendSecretData(data, "pin", 3, "9", 1), TOVA_E_OK);
        EXPECT_EQ(MakeBody(data, false), r.sent);
        EXPECT_EQ(MakeBody(data, true), r.shown);
        // The body is made once more after the masked one, to show that masking works on the
        // output and leaves the stored value alone.
        EXPECT_EQ(MakeBody(data, false), r.sent);
        TPostData_Delete(data);
    }

    // Out of memory: a secret not remembered is not kept either, and the body
    // as shown is made whole or not at all.
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_URLENCODED);
    AddValue(data, "a", "1");
    // If the secret's mark could not be stored but its item stayed, the value would later be shown
    // in clear. A failure must therefore leave only the first item's 11 bytes.
    TovaFailEachAllocation([&] { return TPostData_AppendSecretData(data, "pw", 2, "hid", 3) == TOVA_E_OK; },
                           [&] {
                               EXPECT_EQ(data->fDataLength, 11);
                               EXPECT_EQ(MakeBody(data, true), "a=1");
                           });
    AddValue(data, "b", "2");
    // A failed MakeBody returns its error text, which differs from the expected body, so the
    // lambda reports false. The check after a failure makes sure that the secret's text does not
    // appear in whatever is returned.
    TovaFailEachAllocation([&] { return MakeBody(data, true) == "a=1&pw=********&b=2"; },
                           [&] { EXPECT_EQ(MakeBody(data, true).find("hid"), std::string::npos); });
    TPostData_Delete(data);
}

// Special files come from the caller's procedures and are deleted after one reading.
struct SpecialFiles {
    // The callbacks are plain functions that receive only a token, so their state has to be
    // static. It outlasts each reading, and users must reset the position and the deleted list
    // first.
    static inline std::string sContent;
    static inline size_t sAt;
    static inline std::vector<uint32_t> sDeleted;
    static tova_bool Fetch(uint32_t, void* buffer, int32_t size, int32_t* out_count, int32_t mode)
    {
        // Mode 0 asks only for the size: the buffer is not touched and the position does not move.
        // Any other mode copies the next piece.
        if (mode == 0) {
            *out_count = int32_t(sContent.size());
            return tova_true;
        }
        // The position never passes the content's end, so the subtraction cannot wrap. With 200
        // bytes and a size of 64, for example, calls give 64, 64, 64, 8 and then 0, and the count
        // of 0 still comes with success.
        const size_t n = std::min(size_t(size), sContent.size() - sAt);
        memcpy(buffer, sContent.data() + sAt, n);
        sAt += n;
        *out_count = int32_t(n);
        return tova_true;
    }
    static void Delete(uint32_t token) { sDeleted.push_back(token); }
};

TEST_F(PostDataTest, SpecialFilesAreReadThenDeleted)
{
    SpecialFiles::sContent = std::string(200, 's');
    SpecialFiles::sAt = 0;
    SpecialFiles::sDeleted.clear();
    TPostData* data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_MULTIPART);
    ASSERT_EQ(TPostData_AppendSpecialFileData(data, "s", 1, "s.bin", 5, "", 0, 77, SpecialFiles::Fetch,
                                              SpecialFiles::Delete),
              TOVA_E_OK);
    TPostDataReader* reader = PostDataReader_New(data, TOVA_POSTDATA_MIN_CHUNK_SIZE);
    // Asking for the total must not use up any of the file, or the body read next would come out
    // shorter than the total.
    const int32_t total = TPostDataReader_TotalLength(reader);
    const std::string body = ReadAll(reader);
    EXPECT_EQ(total, int32_t(body.size()));
    EXPECT_NE(body.find("filename=\"s.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                        SpecialFiles::sContent + "\r\n"),
              std::string::npos);
    // Reading to the end does not delete the file yet; deleting the reader does, as the next check
    // shows.
    EXPECT_TRUE(SpecialFiles::sDeleted.empty());
    TPostDataReader_Delete(reader);
    EXPECT_EQ(SpecialFiles::sDeleted, std::vector<uint32_t>{77});
    TPostData_Delete(data);

    // A raw body sends its first item alone (and none when that is a special
    // file), yet every special file goes once the body was read.
    struct Row {
        const char* name;
        bool value_first;
        const char* body;
    } rows[] = {
        {"after a value", true, "v"},
        {"first", false, "<error -8>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SpecialFiles::sAt = 0;
        SpecialFiles::sDeleted.clear();
        data = PostData_New(TOVA_POSTDATA_TYPE_ONDEMAND, TOVA_CONTENT_POST_RAW);
        if (r.value_first)
            AddValue(data, "a", "v");
        // Two special files are added so that more than one deletion, and their order, can be
        // checked. Neither is sent: a leading value is the whole raw body, and a special file in
        // first place makes the reading fail.
        for (uint32_t token : {5u, 6u})
            ASSERT_EQ(TPostData_AppendSpecialFileData(data, "s", 1, "s.bin", 5, "", 0, token, SpecialFiles::Fetch,
                                                      SpecialFiles::Delete),
                      TOVA_E_OK);
        reader = PostDataReader_New(data, TOVA_POSTDATA_MIN_CHUNK_SIZE);
        EXPECT_EQ(ReadAll(reader), r.body);
        TPostDataReader_Delete(reader);
        // Both tokens must be reported even after the failed reading, and before the data are
        // deleted. The extra parentheses keep the macro from splitting the list at its comma.
        EXPECT_EQ(SpecialFiles::sDeleted, (std::vector<uint32_t>{5, 6}));
        TPostData_Delete(data);
    }
}

}  // namespace
