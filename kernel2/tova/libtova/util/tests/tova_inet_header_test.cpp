// Second-line header utilities: the header reader, codecs and field values.
#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace {

using namespace tova2;

TInetHeaderCursor Over(const std::string& text) { return {text.data(), int32_t(text.size()), nullptr, 0, nullptr, 0}; }
std::string Value(const TInetHeaderCursor& c) { return std::string(c.fValue, size_t(c.fValueLength)); }
std::string Name(const TInetHeaderCursor& c) { return std::string(c.fName, size_t(c.fNameLength)); }
std::string Rest(const TInetHeaderCursor& c) { return std::string(c.fText, size_t(c.fLength)); }

TEST(Tova2HeaderReaderTest, FindsAFieldByNameOrIdInAnyCase)
{
    const char* blocks[] = {
        "Date: x\r\nContent-Type:text/html\r\nServer: y\r\n",
        "Date: x\r\nCONTENT-TYPE :   text/html  \r\nServer: y\r\n",
        "HTTP/1.1 200 OK\r\nDate: x\r\ncontent-type:\ttext/html\r\nServer: y\r\n",
    };
    for (const char* b : blocks) {
        SCOPED_TRACE(b);
        const std::string block = b;
        struct Search {
            const char* name;
            int32_t length_or_id;
        };
        const Search searches[] = {{"content-type", 12}, {"content-type:", 13}, {nullptr, TOVA_HPHDR_CONTENT_TYPE}};
        for (const Search& s : searches) {
            TInetHeaderCursor c = Over(block);
            ASSERT_TRUE(tova_inet_find_http_headerX(&c, s.name, s.length_or_id));
            EXPECT_EQ(Value(c), "text/html");
            EXPECT_TRUE(tova_ss_iequal_ss(c.fName, c.fNameLength, "content-type", 12)) << Name(c);
            EXPECT_EQ(Rest(c), "Server: y\r\n");
        }
    }
}

TEST(Tova2HeaderReaderTest, MissingFieldsBlankLinesAndFolding)
{
    const std::string block = "A: 1\r\n\r\nB:  two\r\n  lines\r\n";
    TInetHeaderCursor c = Over(block);
    EXPECT_FALSE(tova_inet_find_header_field(&c, "C", 1));
    EXPECT_EQ(c.fNameLength, 0);
    EXPECT_EQ(c.fValueLength, 0);
    EXPECT_EQ(c.fLength, 0);
    EXPECT_EQ(c.fName, block.data() + block.size());

    c = Over(block);
    ASSERT_TRUE(tova_inet_read_header_field(&c));
    EXPECT_EQ(Name(c), "A");
    EXPECT_FALSE(tova_inet_read_header_field(&c));  // the blank line, stepped over
    EXPECT_EQ(Rest(c), "B:  two\r\n  lines\r\n");
    ASSERT_TRUE(tova_inet_read_header_field(&c));
    EXPECT_EQ(Value(c), "two\r\n  lines");

    c = Over(block);
    ASSERT_TRUE(tova_inet_find_header_field(&c, "b", 1));  // the search goes past the blank line
    const std::string etag = "ETag: \"v1\"";  // the last line without a break
    c = Over(etag);
    ASSERT_TRUE(tova_inet_find_http_headerX(&c, nullptr, TOVA_HPHDR_ETAG));
    EXPECT_EQ(Value(c), "\"v1\"");
}

TEST(Tova2HeaderReaderTest, ReadsTheGivenLengthOnly)
{
    // What follows in the buffer would fold into the field or add a parameter.
    const std::string buffer = "X: a; b=c\r\n\tmore; d=e";
    TInetHeaderCursor c{buffer.data(), 11, nullptr, 0, nullptr, 0};
    ASSERT_TRUE(tova_inet_read_header_field(&c));
    EXPECT_EQ(Value(c), "a; b=c");
    EXPECT_EQ(c.fLength, 0);

    TInetHeaderCursor p{c.fValue, c.fValueLength, nullptr, 0, nullptr, 0};
    ASSERT_TRUE(tova_inet_read_header_param(&p));
    EXPECT_EQ(Name(p) + "=" + Value(p), "b=c");
    EXPECT_FALSE(tova_inet_read_header_param(&p));
    EXPECT_EQ(p.fLength, 0);

    const std::string unbroken = "X: a\r\nY: d";
    c = {unbroken.data(), 4, nullptr, 0, nullptr, 0};  // "X: a", its break beyond the length
    ASSERT_TRUE(tova_inet_read_header_field(&c));
    EXPECT_EQ(Value(c), "a");
    EXPECT_EQ(c.fLength, 0);
    EXPECT_EQ(c.fText, unbroken.data() + 4);

    const std::string params = "t; b=c;d=e";
    p = {params.data(), 6, nullptr, 0, nullptr, 0};
    ASSERT_TRUE(tova_inet_read_header_param(&p));
    EXPECT_EQ(Value(p), "c");
    EXPECT_FALSE(tova_inet_read_header_param(&p));
}

TEST(Tova2HeaderReaderTest, ParametersLoseTheirQuotes)
{
    struct Row {
        const char* value;
        const char* names;   // the names read, joined by '|'
        const char* values;  // the values read, joined by '|'
    };
    const Row rows[] = {
        {"multipart/mixed; boundary=\"a; b\"", "boundary", "a; b"},
        {"multipart/mixed;boundary=abc ; type=x", "boundary|type", "abc|x"},
        {"text/plain; charset=\"", "charset", "\""},
        {"text/plain; charset=\"\"", "charset", ""},
        {"text/plain", "", ""},
        {"attachment; noequals; filename=a", "", ""},  // a malformed parameter ends the reading
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        const std::string value = r.value;
        TInetHeaderCursor c = Over(value);
        std::string names, values;
        for (bool first = true; tova_inet_read_header_param(&c); first = false) {
            names += (first ? "" : "|") + Name(c);
            values += (first ? "" : "|") + Value(c);
        }
        EXPECT_EQ(names, r.names);
        EXPECT_EQ(values, r.values);
    }
}

TEST(Tova2HeaderTokensTest, NamesIdsAndClasses)
{
    struct Row {
        int32_t id;
        const char* name;
        int32_t klass;
    };
    const Row rows[] = {{0, "Cache-Control:", 0}, {10, "Proxy-Connection:", 0}, {11, "Accept:", 1}, {30, "Cookie:", 1},
                        {31, "Accept-Ranges:", 2}, {42, "Proxy-Authentication-Info:", 2}, {43, "Allow:", 3},
                        {53, "Last-Modified:", 3}};
    for (const Row& r : rows) {
        const THTTPHeaderToken* t = HTTPHeader_TokenOfID(r.id);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->fName, r.name);
        EXPECT_EQ(t->fNameLength, int32_t(std::string(r.name).size()));
        EXPECT_EQ(t->fID, r.id);
        EXPECT_EQ(t->fClass, r.klass);
    }
    EXPECT_EQ(HTTPHeader_TokenOfID(54), nullptr);
    EXPECT_EQ(HTTPHeader_TokenOfID(-1), nullptr);
}

TEST(Tova2HeaderCodecTest, Base64)
{
    struct Row {
        const char* bytes;
        const char* text;
    };
    const Row rows[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        const int32_t n = int32_t(std::string(r.bytes).size());
        char out[16] = {};
        EXPECT_EQ(tova_format_base64(out, r.bytes, n, nullptr, 0, nullptr), int32_t(std::string(r.text).size()));
        EXPECT_STREQ(out, r.text);
    }
    std::string sixty(60, '\xA5');
    ASSERT_EQ(tova_format_base64(nullptr, sixty.data(), 60, nullptr, 76, "\r\n"), 84);
    std::string lines(84, '#');
    ASSERT_EQ(tova_format_base64(lines.data(), sixty.data(), 60, nullptr, 76, "\r\n"), 84);
    EXPECT_EQ(lines.substr(76, 2), "\r\n");
    EXPECT_EQ(lines.substr(82), "\r\n");

    char two[4] = {};
    EXPECT_EQ(tova_base64_decode("YWI=", 4, two, 3, nullptr, nullptr), 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(tova_base64_decode("YWJj", 4, two, 1, nullptr, nullptr), 1);
    EXPECT_EQ(tova_base64_decode("YWJjYWI", 7, nullptr, 0, nullptr, nullptr), 5);  // a short group reads as padded

    std::string decoded(64, 0);
    int32_t count = -1;
    EXPECT_EQ(tova_base64_decode_lines(lines.data(), 84, decoded.data(), &count), 84);
    EXPECT_EQ(count, 60);
    EXPECT_EQ(decoded.substr(0, 60), sixty);
}

TEST(Tova2HeaderCodecTest, QuotedPrintable)
{
    struct Row {
        const char* name;
        const char* text;
        const char* bytes;
    };
    const Row rows[] = {
        {"escapes", "a=3Db=3d\r\n", "a=b=\r\n"},
        {"soft break", "ab=\r\ncd\r\n", "abcd\r\n"},
        {"one blank before the break dropped", "x \r\ny\t\r\nz  \r\n", "x\r\ny\r\nz \r\n"},
        {"blanks elsewhere kept", "a b\tc", "a b\tc"},
        {"a lone equals sign", "a=\r=x", "a==x"},
        {"letters read as digits", "=G1", "\x01"},
        {"control bytes dropped", "a\x01\x7f\rb\nc", "abc"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = r.text;
        std::string out(text.size() + 1, '#');
        int32_t count = -1;
        EXPECT_EQ(tova_qp_decode(text.data(), int32_t(text.size()), out.data(), &count), int32_t(text.size()));
        EXPECT_EQ(out.substr(0, size_t(count)), r.bytes);
    }
}

TEST(Tova2HeaderCodecTest, UrlEscapeStepsByCharacters)
{
    struct Row {
        const char* name;
        const char* text;
        int32_t charset;
        const char* escaped;
    };
    const Row rows[] = {
        {"ascii", "a b\\c\t~\x7f", 0, "a%20b/c~"},
        {"a Shift_JIS trail byte 5C stays in its character", "\x95\x5C/", 1, "%95%5C/"},
        {"the same bytes read one by one", "\x95\x5C/", 0, "%95//"},
        {"EUC-JP three bytes", "\x8F\xA1\xA1x", 2, "%8F%A1%A1x"},
        {"ISO-8859-1 bytes from 80 up are no ASCII", "\x80\xE9", 4, "%80%E9"},
        {"UTF-8", "\xE3\x81\x82=", 30, "%E3%81%82="},
        {"a character cut short", "a\xE3\x81", 30, "a%E3%81"},
        {"a byte that is no character, alone", "\xFF" "A", 30, "%FFA"},
        {"ISO-2022-JP: escape sequences and two-byte characters by the shift state",
         "\x1B$B0!0\"\x1B(Ba b", 3, "%1B%24%42%30%21%30%22%1B%28%42a%20b"},
        {"ISO-2022-JP cut inside a two-byte character", "\x1B$B0", 3, "%1B%24%42%30"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string text = r.text;
        const int32_t n = int32_t(text.size());
        std::string out(size_t(3 * n), '#');
        EXPECT_EQ(tova_url_format_escape_ss(nullptr, text.data(), n, r.charset), 3 * n);
        const int32_t written = tova_url_format_escape_ss(out.data(), text.data(), n, r.charset);
        EXPECT_EQ(out.substr(0, size_t(written)), r.escaped);
    }
}

TEST(Tova2HeaderCodecTest, UrlUnescape)
{
    const std::string text = "a%20b%2f%zz%4";
    char out[32];
    const int32_t n = tova_url_format_unescape_ss(out, text.data(), int32_t(text.size()));
    EXPECT_EQ(std::string(out, size_t(n)), "a b/%zz%4");
    EXPECT_EQ(tova_url_format_unescape_ss(nullptr, text.data(), int32_t(text.size())), int32_t(text.size()));
}

TEST(Tova2HeaderValuesTest, AddressLiterals)
{
    struct Row {
        const char* text;
        int32_t kind;  // 0: not an address
        const char* hex;
    };
    const Row rows[] = {
        {"192.168.0.1", 4, "c0a80001"},
        {"[::1]", 6, "00000000000000000000000000000001"},
        {"::1", 6, "00000000000000000000000000000001"},
        {"2001:db8::8:800:200c:417a", 6, "20010db80000000000080800200c417a"},
        {"1:2:3:4:5:6:7:8", 6, "00010002000300040005000600070008"},
        {"fe80::", 6, "fe800000000000000000000000000000"},
        {"1.2.3", 0, ""},
        {"1.2.3.4.5", 0, ""},
        {"1.2.3.256", 0, ""},
        {"1..2.3", 0, ""},
        {"1:2:3:4:5:6:7", 0, ""},
        {"1::2::3", 0, ""},
        {"::", 0, ""},
        {"12345::", 0, ""},
        {"1:2:3:4:5:6:7:8:9", 0, ""},
        {"1::2:3:4:5:6:7:8", 0, ""},
        {"g::1", 0, ""},
        {"example.com", 0, ""},
        {"1:", 0, ""},
        {"", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        TInetAddress a{99, {}};
        const tova_bool ok = tova_inet_parse_address(r.text, int32_t(std::string(r.text).size()), &a);
        EXPECT_EQ(bool(ok), r.kind != 0);
        if (!ok) {
            EXPECT_EQ(a.fKind, 99);
            continue;
        }
        EXPECT_EQ(a.fKind, r.kind);
        std::string hex;
        for (int i = 0; i < (r.kind == 4 ? 4 : 16); ++i) {
            static const char* digits = "0123456789abcdef";
            hex += digits[a.fBytes[i] >> 4];
            hex += digits[a.fBytes[i] & 15];
        }
        EXPECT_EQ(hex, r.hex);
    }
}

TEST(Tova2HeaderValuesTest, ContentType)
{
    // The built-in types only: no tree for registered ones.
    const MIMEInfo registry{};
    struct Row {
        const char* text;
        int32_t mime, charset;
    };
    const Row rows[] = {
        {" Text/HTML ", 0, -1},
        {"text/html; charset=Shift_JIS", 0, 1},
        {"text/plain ;CHARSET=\"utf-8\"", 7, 30},
        {"text/plain; charset=klingon; charset=euc-jp", 7, 2},  // the first set that is known
        {"image/gif; charset=utf-8", 1, 30},
        {"image/x-unknown", -1, -1},
        {"", -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        int32_t mime = 99, charset = 99;
        EXPECT_TRUE(tova_inet_parse_content_type(&registry, r.text, int32_t(std::string(r.text).size()), &mime, &charset));
        EXPECT_EQ(mime, r.mime);
        EXPECT_EQ(charset, r.charset);
    }
    int32_t mime = 99, charset = 99;
    EXPECT_FALSE(tova_inet_parse_content_type(&registry, nullptr, 0, &mime, &charset));
    EXPECT_EQ(mime, -1);
    EXPECT_EQ(charset, -1);
    EXPECT_LT(MIMEInfo_IDFindByX(&registry, "text/html", 9, TOVA_MIMEFIND_EXTENSION), 0);
}

TEST(Tova2HeaderValuesTest, CacheControl)
{
    struct Row {
        const char* text;
        int32_t count, max_age;
        bool no_cache, no_store, must_revalidate;
    };
    const Row rows[] = {
        {"max-age=60, no-store", 2, 60, false, true, false},
        {"no-cache=\"Set-Cookie, Date\", MUST-REVALIDATE, private", 2, -1, true, false, true},
        {"MAX-AGE=5, No-Store", 1, -1, false, true, false},  // max-age in its exact case only
        {" max-age = 7 ,no-cache", 2, 7, true, false, false},
        {"max-age=, max-age", 0, -1, false, false, false},
        {"", 0, -1, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        int32_t max_age = 99;
        tova_bool no_cache = 9, no_store = 9, must_revalidate = 9;
        EXPECT_EQ(tova_inet_parse_cache_control(r.text, int32_t(std::string(r.text).size()), &max_age, &no_cache,
                                                &no_store, &must_revalidate),
                  r.count);
        EXPECT_EQ(max_age, r.max_age);
        EXPECT_EQ(bool(no_cache), r.no_cache);
        EXPECT_EQ(bool(no_store), r.no_store);
        EXPECT_EQ(bool(must_revalidate), r.must_revalidate);
    }
}

TEST(Tova2HeaderValuesTest, CacheControlReadsItsLengthOnly)
{
    const std::string buffer = "no-cachex";
    tova_bool no_cache = tova_false;
    EXPECT_EQ(tova_inet_parse_cache_control(buffer.data(), 8, nullptr, &no_cache, nullptr, nullptr), 1);
    EXPECT_TRUE(no_cache);
}

TEST(Tova2HeaderValuesTest, ContentDisposition)
{
    struct Row {
        const char* text;
        bool ok, attachment;
        const char* filename;
    };
    const Row rows[] = {
        {"attachment; size=3; FILENAME=\"a b.txt\"", true, true, "a b.txt"},
        {" Attachment ;filename=x.gif", true, true, "x.gif"},
        {"inline", true, false, ""},
        {"", false, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const std::string text = r.text;
        TInetHeaderCursor c = Over(text);
        tova_bool attachment = 9;
        EXPECT_EQ(bool(tova_inet_parse_disposition(&c, &attachment)), r.ok);
        if (!r.ok)
            continue;
        EXPECT_EQ(bool(attachment), r.attachment);
        EXPECT_EQ(Value(c), r.filename);
    }
}

TEST(Tova2HeaderValuesTest, StatusLineAndAuthenticationScheme)
{
    struct StatusRow {
        const char* text;
        int32_t code, offset, length;
    };
    const StatusRow statuses[] = {
        {"HTTP/1.1 404 Not Found\r\nDate: x\r\n", 404, 0, 24},
        {"junk\nhttp/1.0   200 OK\nX: y", 200, 5, 18},
        {"HTTP/1.1 20\r\n", 20, 0, 13},
        {"HTTP/1.1 OK\r\n", -1, 0, 13},
        {"HTTP/1.1 200 OK", -1, 0, 0},
        {"FTP/1.1 200 OK\r\n", -1, 0, 0},
    };
    for (const StatusRow& r : statuses) {
        SCOPED_TRACE(r.text);
        int32_t offset = -1, length = -1;
        EXPECT_EQ(tova_inet_parse_status_line(r.text, int32_t(std::string(r.text).size()), &offset, &length), r.code);
        EXPECT_EQ(offset, r.offset);
        EXPECT_EQ(length, r.length);
    }

    struct AuthRow {
        const char* text;
        int32_t scheme;
        const char* rest;
    };
    const AuthRow auths[] = {
        {"  Basic realm=\"x\" ", 0, "realm=\"x\""},
        {"digest realm=\"y\", nonce=\"1\"", 1, "realm=\"y\", nonce=\"1\""},
        {"Negotiate abc", -1, "Negotiate abc"},
        {"Basic,x", 0, ",x"},
        {"   ", -1, ""},
    };
    for (const AuthRow& r : auths) {
        SCOPED_TRACE(r.text);
        const char* rest = nullptr;
        int32_t rest_length = -1;
        EXPECT_EQ(tova_http_auth_read_header(r.text, int32_t(std::string(r.text).size()), &rest, &rest_length), r.scheme);
        EXPECT_EQ(std::string(rest, size_t(rest_length)), r.rest);
    }
}

}  // namespace
