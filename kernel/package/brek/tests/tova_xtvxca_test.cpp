// Certificate-authority pages: the method list, the page rules, the PKI engine and its request.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "package/brek/tova_xtvxca.h"
#include "package/brek/tova_xtvxcaengine.h"
#include "tova/libtova/testing/tova_testing.h"

// Tests the path from a page's x-tvxca element to the body sent back, without a host window or a
// real card. The first part feeds method lists and actions straight to the parser and the rule
// checks, then drives the page hooks through `Page`, which stands in for the parser's own
// procedures. The second part runs the engine: each run stops when a method needs the host, `Host`
// records the request and keeps its handler, and the test answers through that handler before
// running again. `Card` supplies a throwaway RSA key and raw signatures, so a finished request can
// be verified with OpenSSL. Tests in the engine fixture share one engine, body and method text
// across several runs, so they clear or free these between runs.
struct CBrowserWnd;
// The signing block comes from the operator checks, which read the host's
// window; these tests run without the host.
CBrowserWnd* GetBrowserWnd() { return nullptr; }

namespace {

class XtvxcaTest : public TovaTankTest {};

// Neither sample ends in a semicolon. The tests add it themselves, because a method without one is
// not counted.
const std::string kApdu = "APDU(r, 00, 0123456789ABCDEF, 80CA)";
// The key reference mixes upper and lower case on purpose: the parser has to accept both and keep
// the text as written.
const std::string kP10 = "Createp10(k, 0000AB01, 1F2e, sha1)";

// A failed parse gives a count of 0 even when earlier methods were good, so a caller sees either
// the whole list or nothing.
TEST_F(XtvxcaTest, MethodListsParseOrGiveTheirCode)
{
    // The codes separate the kinds of mistake: 3 for a name that is not known, 4 for more than
    // five methods, 5 for a wrong digit in a hexadecimal argument and 6 for a wrong shape, length
    // or number of arguments. "GG" passes as an APDU's second argument while "0G" gives 5, so the
    // pair is a special value and not a loosened digit check. Length limits are tested from
    // outside: 523 characters is too long for a command, whether it is the first or a later one.
    const struct {
        const char* name;
        std::string text;
        int32_t result;
        int32_t count;
    } rows[] = {
        {"one method", kApdu + ";", 0, 1},
        {"no closing semicolon", kApdu, 0, 0},
        {"text after the last is ignored", kApdu + "; Certcacherfrsh(c)", 0, 1},
        {"three kinds", kApdu + ";" + kP10 + "; Certcacherfrsh( c );", 0, 3},
        {"six commands", "APDU(r,GG,0123456789abcdef,1,2,3,4,5,6);", 0, 1},
        {"seven commands", "APDU(r,00,0123456789abcdef,1,2,3,4,5,6,7);", 6, 0},
        {"five methods", "Certcacherfrsh(a);Certcacherfrsh(b);Certcacherfrsh(c);Certcacherfrsh(d);Certcacherfrsh(e);",
         0, 5},
        {"six methods", "Certcacherfrsh(a);Certcacherfrsh(b);Certcacherfrsh(c);Certcacherfrsh(d);"
                        "Certcacherfrsh(e);Certcacherfrsh(f);",
         4, 0},
        {"name in lower case", "apdu(r, 00, 0123456789ABCDEF, 80CA);", 3, 0},
        {"no opening bracket", "Certcacherfrsh c);", 6, 0},
        {"no name before the bracket", "(c);", 3, 0},
        {"no closing bracket", "Certcacherfrsh(c;", 6, 0},
        {"text after the bracket", "Certcacherfrsh(c) x;", 6, 0},
        {"empty last argument", "APDU(r, 00, 0123456789ABCDEF, );", 6, 0},
        {"second argument not hex", "APDU(r, 0G, 0123456789ABCDEF, 1);", 5, 0},
        {"second argument of three", "APDU(r, 000, 0123456789ABCDEF, 1);", 6, 0},
        {"result name of eleven", "APDU(abcdefghijk, 00, 0123456789ABCDEF, 1);", 6, 0},
        {"command of 523", "APDU(r, 00, 0123456789ABCDEF, " + std::string(523, '1') + ");", 6, 0},
        {"DF indicator with G", "Createp10(k, 0000AB0G, 1F2E, md5);", 5, 0},
        {"digest in capitals", "Createp10(k, 0000AB01, 1F2E, MD5);", 6, 0},
        {"key reference of five", "Createp10(k, 0000AB01, 1F2E0, md5);", 6, 0},
        {"refresh with two", "Certcacherfrsh(a, b);", 6, 0},
        {"a bad method after a good one", kApdu + ";Certcacherfrsh();", 6, 0},
        {"no text", "", 0, 0},
        {"a long fifth argument", "APDU(r, 00, 0123456789ABCDEF, 1, " + std::string(523, '1') + ");", 6, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TXtvxcaMethod methods[kXtvxca_MaxMethods];
        // Starting at -1 shows that the parser sets the count itself, on failure too; a count left
        // alone would fail every row.
        int32_t count = -1;
        EXPECT_EQ(TXtvxcaEngine_ParseMethods(row.text.data(), int32_t(row.text.size()), methods, &count), row.result);
        EXPECT_EQ(count, row.count);
        // Releasing by the returned count is right after a failure as well, since the count is
        // then 0 and the unfilled array is not touched.
        TXtvxcaMethods_Release(methods, count);
    }
}

TEST_F(XtvxcaTest, EveryCodeHasAText)
{
    EXPECT_STREQ(TXtvxca_ResultText(1), "$Tag_repeated");
    EXPECT_STREQ(TXtvxca_ResultText(18), "Normal");
    EXPECT_STREQ(TXtvxca_ResultText(19), "$Error");
    // The table covers 1 to 19, so 0 and 20 are the nearest codes outside it. They still give a
    // text, which lets callers write the result without checking the range first.
    for (const int32_t outside : {0, -1, 20, 1000})
        EXPECT_STREQ(TXtvxca_ResultText(outside), "$Other_failure") << outside;
}

TEST_F(XtvxcaTest, MethodsKeepTheirArgumentsTrimmed)
{
    // Blanks stand before and after arguments here, and the second command follows the first at
    // index 1 of the command list, so "00B0" is what has to come back without its blanks.
    const std::string text = "APDU( r , 00, 0123456789ABCDEF,  80CA , 00B0 );" + kP10 + ";";
    TXtvxcaMethod methods[kXtvxca_MaxMethods];
    int32_t count = 0;
    ASSERT_EQ(TXtvxcaEngine_ParseMethods(text.data(), int32_t(text.size()), methods, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(methods[0].fType, TOVA_XTVXCA_PKI_APDU);
    EXPECT_STREQ(TXtvxcaMethod_ResultName(&methods[0]), "r");
    ASSERT_EQ(TXtvxcaMethod_CommandCount(&methods[0]), 2);
    EXPECT_STREQ(TXtvxcaMethod_Commands(&methods[0])[1], "00B0");
    EXPECT_EQ(methods[1].fType, TOVA_XTVXCA_PKI_CREATEP10);
    // The lower-case e survives: checking the digits does not change their case.
    EXPECT_STREQ(methods[1].fArgs[2], "1F2e");
    TXtvxcaMethods_Release(methods, count);
}

TEST_F(XtvxcaTest, ParsingReleasesWhatItMadeWhenMemoryRunsOut)
{
    const std::string text = kApdu + ";" + kP10 + ";";
    // The first function reports whether its run succeeded. Whichever allocation fails, the parse
    // must end either complete or with the no-memory code and a count of 0.
    TovaFailEachAllocation(
        [&] {
            TXtvxcaMethod methods[kXtvxca_MaxMethods];
            int32_t count = 0;
            const int32_t result = TXtvxcaEngine_ParseMethods(text.data(), int32_t(text.size()), methods, &count);
            // The release comes before the check and runs on both outcomes, so a failed parse must
            // leave nothing behind that the count does not cover.
            TXtvxcaMethods_Release(methods, count);
            EXPECT_TRUE(result == 0 || (result == TOVA_E_NOMEM && count == 0));
            return result == 0;
        },
        [] {});
}

TEST_F(XtvxcaTest, ActionsTakeOnlyAShortSessionId)
{
    // The limit lies between 71 and 72 characters of session id. Blanks around the name and the
    // value do not count: 71 characters with a blank on each side still pass. A parameter with
    // another name, or with no equals sign, is refused whatever its length.
    const struct {
        const char* name;
        std::string action;
        bool accepted;
    } rows[] = {
        {"no parameter", "https://ca.example/post", true},
        {"71 characters", "https://ca.example/post;jsessionid=" + std::string(71, 'a'), true},
        {"71 with blanks", "https://ca.example/post; jsessionid = " + std::string(71, 'a') + " ", true},
        {"72 characters", "https://ca.example/post;jsessionid=" + std::string(72, 'a'), false},
        {"another name", "https://ca.example/post;sid=1", false},
        {"name in capitals", "https://ca.example/post;JSESSIONID=1", false},
        {"no equals sign", "https://ca.example/post;jsessionid", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TXtvxca_IsAcceptedAction(row.action.data(), int32_t(row.action.size())) != 0, row.accepted);
    }
}

// ---- The parser hooks -------------------------------------------------------------------------

struct Page {
    // The page starts out secure because the element is refused otherwise. The flag is set in the
    // constructor's body, which runs after `content{}` has zeroed the structure.
    Page() { content.fFlag = kCDFContent_Secure; }
    // Drops what the hooks stored in the content, so each test can simply let its page go out of
    // scope, also after a rule stopped it halfway.
    ~Page() { TCDFViewerContent_ClearXtvxca(&content); }
    int32_t Start(const char* name, const char* action = nullptr)
    {
        // Without an action the attribute is still built, but the count passed below is 0, so the
        // hook sees an element with no attributes. The length comes from strlen, so a NUL byte
        // inside an action cannot be tested through this helper.
        TCDFAttribute a{"action", 6, action, action ? int32_t(std::strlen(action)) : 0};
        return TCDFParser_ElementStart(&content, name, int32_t(std::strlen(name)), &a, action ? 1 : 0, Kept, this);
    }
    int32_t Text(const char* text)
    {
        return TCDFParser_Text(&content, text, int32_t(std::strlen(text)), Kept, this);
    }
    int32_t End(const char* name) { return TCDFParser_ElementEnd(&content, name, int32_t(std::strlen(name)), Kept, this); }
    // Stands in for the parser's own procedure. It counts the elements and texts that are passed
    // on, and its answer lets a test imitate a parser that fails.
    static int32_t Kept(void* user)
    {
        ++static_cast<Page*>(user)->passed;
        return static_cast<Page*>(user)->answer;
    }
    TCDFViewerContent content{};
    int32_t passed = 0;
    int32_t answer = 0;
};

std::string Text(TString s)
{
    // A nil handle gets a text of its own, so a comparison can tell a string that was never stored
    // from an empty one.
    if (!s)
        return "<nil>";
    // The bytes are copied while the handle is locked; the returned string does not depend on the
    // lock or the handle.
    TovaLocked<const char, TString> bytes(s);
    return std::string(bytes.get(), size_t(TString_Length(s)));
}

TEST_F(XtvxcaTest, AnElementKeepsItsActionAndMethods)
{
    Page page;
    EXPECT_EQ(page.Start("p"), 0);
    // The start tag is in capitals and the end tag below in lower case: element names match
    // without regard to case.
    EXPECT_EQ(page.Start("X-TVXCA", "https://ca.example/post"), 0);
    EXPECT_EQ(page.Text("  \n Certcacherfrsh(c);"), 0);
    EXPECT_EQ(page.End("x-tvxca"), 0);
    EXPECT_EQ(page.End("p"), 0);
    EXPECT_EQ(page.passed, 2) << "only the other elements reach the parser's own procedures";
    EXPECT_EQ(page.content.fError, 0);
    // The secure flag from the constructor has to remain; seeing the element adds a flag and
    // replaces none.
    EXPECT_EQ(page.content.fFlag, kCDFContent_Secure | kCDFContent_SawElement);
    EXPECT_EQ(Text(TCDFViewerContent_XtvxcaAction(&page.content)), "https://ca.example/post");
    // The line break and blanks before the first method are gone from the stored list.
    EXPECT_EQ(Text(TCDFViewerContent_XtvxcaPKIMethods(&page.content)), "Certcacherfrsh(c);");
}

// The tokenizer hands a text over at its last line break when the page's
// bytes run out, and a comment cuts it too: the element's text may come in
// several pieces, and the list is all of them.
TEST_F(XtvxcaTest, AMethodListInPiecesIsKeptWhole)
{
    // Blanks are dropped until the first other character arrives, even when they fill whole
    // pieces. From then on pieces are joined as they come: in the second row the blanks before a
    // are lost, but the one before b is kept.
    const struct {
        const char* name;
        std::vector<const char*> pieces;
        const char* methods;
    } rows[] = {
        {"two lines", {"\n  Certcacherfrsh(a);\n", "Certcacherfrsh(b);\n"}, "Certcacherfrsh(a);\nCertcacherfrsh(b);\n"},
        {"blanks first", {"\n", "   ", "  Certcacherfrsh(a);", " Certcacherfrsh(b);"},
         "Certcacherfrsh(a); Certcacherfrsh(b);"},
        {"one piece", {" Certcacherfrsh(a);"}, "Certcacherfrsh(a);"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Page page;
        ASSERT_EQ(page.Start("x-tvxca", "https://ca.example/post"), 0);
        for (const char* piece : row.pieces)
            EXPECT_EQ(page.Text(piece), 0);
        EXPECT_EQ(page.End("x-tvxca"), 0);
        EXPECT_EQ(Text(TCDFViewerContent_XtvxcaPKIMethods(&page.content)), row.methods);
    }

    // Memory running out on a later piece stops the page.
    TovaFailEachAllocation(
        [&] {
            Page page;
            // A failure this early belongs to the start tag. It ends the attempt without a check,
            // since the text pieces are what is tested here.
            if (page.Start("x-tvxca", "a") != 0)
                return false;
            const int32_t first = page.Text("Certcacherfrsh(a);\n");
            // If the first piece already failed, the second is not sent and the first one's code
            // is checked in its place, so both pieces answer to the same rule.
            const int32_t second = first == 0 ? page.Text("Certcacherfrsh(b);") : first;
            EXPECT_TRUE(second == 0 || (second == kCDFParse_NoMemory && page.content.fError == TOVA_E_NOMEM));
            return second == 0;
        },
        [] {});
}

TEST_F(XtvxcaTest, PagesBreakingTheRulesStopWithTheirCode)
{
    // In these functions the calls before the last one only set the page up and their results are
    // ignored. The returned value is that of the call that must stop the page, and the table loop
    // compares it together with the stored error.
    const auto secondElement = [](Page& p) {
        p.Start("x-tvxca", "a");
        p.End("x-tvxca");
        return p.Start("x-tvxca", "a");
    };
    // A form and the element exclude each other in either order, which is why this case has a
    // mirror image below. FORM in capitals also shows that the form's name matches without regard
    // to case.
    const auto formBefore = [](Page& p) {
        p.Start("FORM");
        return p.Start("x-tvxca", "a");
    };
    const auto formAfter = [](Page& p) {
        p.Start("x-tvxca", "a");
        p.End("x-tvxca");
        return p.Start("form");
    };
    const auto notSecure = [](Page& p) {
        p.content.fFlag = 0;
        return p.Start("x-tvxca", "a");
    };
    const auto longSession = [](Page& p) {
        const std::string action = "a;jsessionid=" + std::string(72, '1');
        return p.Start("x-tvxca", action.c_str());
    };
    // The action is kept as text, which ends at a NUL byte: what lies beyond
    // it cannot make the kept part acceptable.
    const auto sessionBehindNul = [](Page& p) {
        // The array holds 15 bytes besides its closing NUL: "a;", a NUL and "jsessionid=1".
        // Passing sizeof minus one hands over all 15, where strlen would stop at 2. The part that
        // is kept, "a;", has an empty parameter, so the page must be refused.
        static constexpr char kAction[] = "a;\0jsessionid=1";
        TCDFAttribute a{"action", 6, kAction, int32_t(sizeof(kAction) - 1)};
        return TCDFParser_ElementStart(&p.content, "x-tvxca", 7, &a, 1, Page::Kept, &p);
    };
    const auto otherAttribute = [](Page& p) {
        TCDFAttribute a{"method", 6, "post", 4};
        return TCDFParser_ElementStart(&p.content, "x-tvxca", 7, &a, 1, Page::Kept, &p);
    };
    const auto elementInside = [](Page& p) {
        p.Start("x-tvxca", "a");
        return p.Start("b");
    };
    // The start tag's result is not looked at, so this fixes only that the page has stopped with
    // the generic code by the time another element's end tag arrives.
    const auto endInsideWithoutAction = [](Page& p) {
        p.Start("x-tvxca");
        return p.End("b");
    };
    const auto endWithoutAction = [](Page& p) {
        p.Start("x-tvxca");
        return p.End("x-tvxca");
    };
    const auto strayEnd = [](Page& p) { return p.End("x-tvxca"); };
    const auto parserOutOfMemory = [](Page& p) {
        // The parser's own code 3 must come back unchanged while the content records a lack of
        // memory. The result is then turned into kCDFParse_Stop to fit the table's common check; a
        // different code becomes -100 and fails it.
        p.answer = 3;
        return p.Start("p") == 3 ? kCDFParse_Stop : -100;
    };
    const struct {
        const char* name;
        // A plain function pointer is enough because none of the functions above captures
        // anything.
        int32_t (*run)(Page&);
        int32_t error;
    } rows[] = {
        {"second element", secondElement, TOVA_XTVXCA_E_TAG_REPEATED},
        {"form before", formBefore, TOVA_XTVXCA_E_FORM_USED},
        {"form after", formAfter, TOVA_XTVXCA_E_FORM_USED},
        {"not secure", notSecure, TOVA_E_GENERIC},
        {"long session id", longSession, TOVA_E_GENERIC},
        {"session id behind a NUL byte", sessionBehindNul, TOVA_E_GENERIC},
        {"other attribute", otherAttribute, TOVA_XTVXCA_E_ILLEGAL_FORMAT},
        {"element inside", elementInside, TOVA_XTVXCA_E_ILLEGAL_FORMAT},
        {"end inside without action", endInsideWithoutAction, TOVA_E_GENERIC},
        {"end without action", endWithoutAction, TOVA_E_GENERIC},
        {"stray end", strayEnd, TOVA_XTVXCA_E_ILLEGAL_FORMAT},
        {"parser out of memory", parserOutOfMemory, TOVA_E_NOMEM},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new page, since an error or a seen element stays in the content and
        // would decide the next row.
        Page page;
        EXPECT_EQ(row.run(page), kCDFParse_Stop);
        EXPECT_EQ(page.content.fError, row.error);
    }
}

// ---- The engine --------------------------------------------------------------------------------

// The host side: it records the requests and answers when the test says.
struct Host {
    static tova_bool APDU(void* user, void* handler, const TXtvxcaMethod* method)
    {
        auto* h = static_cast<Host*>(user);
        // Index 1 is the method's second argument and index 3 its first command, so the recorded
        // text shows that both reached the host.
        h->requests.push_back("apdu " + std::string(method->fArgs[1]) + " " + method->fArgs[3]);
        // The handler is what ties a later answer to the waiting request. The test passes it back
        // to the engine's answer procedures, possibly long after this call has returned.
        h->apdu = handler;
        // Returning false tells the engine that the request could not be posted, and then no
        // answer may be expected.
        return h->post;
    }
    static tova_bool ReadKey(void* user, void* handler, const char* df, const char* key)
    {
        auto* h = static_cast<Host*>(user);
        h->requests.push_back(std::string("key ") + df + " " + key);
        h->p10 = handler;
        return h->post;
    }
    static tova_bool Sign(void* user, void* handler, const char* df, const uint8_t block[kXtvxca_SignBlockLength])
    {
        auto* h = static_cast<Host*>(user);
        h->requests.push_back(std::string("sign ") + df);
        // The block is copied, because the test signs it after the engine's call has returned.
        h->block.assign(block, block + kXtvxca_SignBlockLength);
        h->p10 = handler;
        return h->post;
    }
    static tova_bool Refresh(void* user, void* handler)
    {
        auto* h = static_cast<Host*>(user);
        h->requests.push_back("refresh");
        h->cache = handler;
        return h->post;
    }
    std::vector<std::string> requests;
    std::vector<uint8_t> block;
    void* apdu = nullptr;
    void* p10 = nullptr;
    void* cache = nullptr;
    bool post = true;
};

// A card: a fresh RSA key made for the test alone, never written anywhere.
struct Card {
    // A 1024-bit key has a modulus of 128 bytes, the size of the signatures the tests expect.
    Card() : key(EVP_RSA_gen(1024), EVP_PKEY_free) {}
    std::vector<uint8_t> KeyBlock() const
    {
        // The block is the modulus, the exponent and a key digest, one after the other at fixed
        // widths. The digest here is only a recognizable pattern and is not computed from the key.
        std::vector<uint8_t> block(kXtvxca_KeyBlockLength, 0);
        // Both numbers must start as null: OpenSSL then allocates them, and this function has to
        // free them.
        BIGNUM* n = nullptr;
        BIGNUM* e = nullptr;
        EVP_PKEY_get_bn_param(key.get(), "n", &n);
        EVP_PKEY_get_bn_param(key.get(), "e", &e);
        // The padded form fills the whole width with leading zeros. Without it a short exponent
        // would stand at the wrong end of its field.
        BN_bn2binpad(n, block.data(), kXtvxca_ModulusLength);
        BN_bn2binpad(e, block.data() + kXtvxca_ModulusLength, kXtvxca_ExponentLength);
        for (int i = 0; i < kXtvxca_KeyDigestLength; ++i)
            block[size_t(kXtvxca_ModulusLength + kXtvxca_ExponentLength + i)] = uint8_t(0xA0 + i);
        BN_free(n);
        BN_free(e);
        return block;
    }
    // The raw private-key operation over the padded block, as the card does.
    std::vector<uint8_t> Sign(const std::vector<uint8_t>& block) const
    {
        // The engine's block is one byte shorter than the modulus. The leading zero brings it to
        // the 128 bytes that an operation without padding requires, and keeps its value below the
        // modulus.
        std::vector<uint8_t> em(1, 0);
        em.insert(em.end(), block.begin(), block.end());
        std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                   EVP_PKEY_CTX_free);
        EVP_PKEY_sign_init(ctx.get());
        // The block already carries its padding and digest, so OpenSSL must add neither.
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING);
        // The length goes in as the size of the buffer and comes out as the bytes written, so it
        // must be set before the call.
        size_t length = 128;
        std::vector<uint8_t> signature(length);
        if (EVP_PKEY_sign(ctx.get(), signature.data(), &length, em.data(), em.size()) != 1)
            return {};
        signature.resize(length);
        return signature;
    }
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key;
};

// The bytes of a hexadecimal text, two digits a byte.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // An odd last digit is dropped. Characters that are not hexadecimal can make stoi throw, so a
    // caller with a doubtful text checks it first.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

using X509Request = std::unique_ptr<X509_REQ, void (*)(X509_REQ*)>;

// The certificate request the DER bytes start with; *out_end after it.
X509Request ReadRequest(const std::vector<uint8_t>& der, const uint8_t** out_end)
{
    *out_end = der.data();
    // OpenSSL moves the pointer past what it has read, so comparing it with the end of the bytes
    // reveals trailing data. The pointer refers into `der`, which must outlive it.
    return X509Request(d2i_X509_REQ(nullptr, out_end, long(der.size())), X509_REQ_free);
}

// Connects an engine to the recording host before each test. A test sets the method text, runs
// until the engine waits, answers through the kept handler and runs again. Nothing is reset
// between runs within a test, so the body, the room and the list of needed sizes carry over.
class XtvxcaEngineTest : public XtvxcaTest {
protected:
    void SetUp() override
    {
        XtvxcaTest::SetUp();
        TXtvxcaEngine_Initialize(&engine);
        kXtvxcaPKIProcs.fSetAPDUProc(&engine, Host::APDU, &host);
        kXtvxcaPKIProcs.fSetReadPubKeyProc(&engine, Host::ReadKey, &host);
        kXtvxcaPKIProcs.fSetSignProc(&engine, Host::Sign, &host);
        kXtvxcaPKIProcs.fSetCertCacheRefreshProc(&engine, Host::Refresh, &host);
    }
    void TearDown() override
    {
        // The engine is finished before the method text it was run with is freed, and the base
        // class is torn down last.
        TXtvxcaEngine_Finalize(&engine);
        if (methods)
            tova_std_vhandle_free(methods);
        XtvxcaTest::TearDown();
    }
    // Runs until the engine waits for the host or ends; the body grows as
    // the viewer grows it.
    int32_t RunUntilWaitOrEnd()
    {
        // The limit turns an engine that neither waits nor ends into a failed test with -100
        // instead of a hang.
        for (int i = 0; i < 100; ++i) {
            int32_t needed = 0;
            int32_t wait = 0;
            const int32_t used = int32_t(body.size());
            // The engine is offered exactly `room` bytes behind what is already written. The body
            // may move when it grows, so the pointer is taken afresh on each pass.
            body.resize(size_t(used) + size_t(room));
            const int32_t r = TXtvxcaEngine_Run(&engine, methods, room, body.data() + used, &needed, &wait);
            // After a normal return `needed` is the number of bytes written, and the unused rest
            // is cut off. After a request for room nothing was written, so the body goes back to
            // its old length.
            body.resize(size_t(used) + size_t(r == kXtvxca_NeedRoom || needed < 0 ? 0 : needed));
            if (r == kXtvxca_NeedRoom) {
                neededSeen.push_back(needed);
                // The next pass offers exactly the size asked for, so an engine that asks for too
                // little has to ask again and shows up in `neededSeen`. The new room stays in
                // force for later passes.
                room = needed;
                continue;
            }
            // TOVA_E_WOULDBLOCK only means that the engine wants another turn. Other codes go back
            // to the test, among them TOVA_E_IOSLEEP, which means that the host's answer is
            // awaited.
            if (r != TOVA_E_WOULDBLOCK)
                return r;
        }
        return -100;
    }
    // The old handle is overwritten and not freed, so a test that sets a second text must free the
    // first.
    void Methods(const std::string& text) { methods = String_NewSS(text.data(), int32_t(text.size())); }

    TXtvxcaEngine engine;
    Host host;
    TString methods = tova_vhandle_nil;
    std::string body;
    int32_t room = 4096;
    std::vector<int32_t> neededSeen;
};

TEST_F(XtvxcaEngineTest, ThreeMethodsWriteTheirPairsAndTheRequestVerifies)
{
    Card card;
    Methods("APDU(n1, 00, 0123456789ABCDEF, 80CA9F7F00);Createp10(n2, 0000AB01, 1F2E, sha1);Certcacherfrsh(n3);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    ASSERT_EQ(host.requests.back(), "apdu 00 80CA9F7F00");
    // The answer is text and goes into the pair unchanged: four bytes "9000" become "n1=9000".
    kXtvxcaPKIProcs.fAPDUSetResult(host.apdu, 0, reinterpret_cast<const uint8_t*>("9000"), 4);
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    ASSERT_EQ(host.requests.back(), "key 0000AB01 1F2E");
    const std::vector<uint8_t> keyBlock = card.KeyBlock();
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, 0, keyBlock.data(), int32_t(keyBlock.size()));
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    ASSERT_EQ(host.requests.back(), "sign 0000AB01");
    const std::vector<uint8_t> signature = card.Sign(host.block);
    ASSERT_EQ(signature.size(), 128u);
    // The result code comes last here, after the length, while the public key's procedure takes it
    // before the data.
    kXtvxcaPKIProcs.fCreateP10SetSignature(host.p10, signature.data(), int32_t(signature.size()), 0);
    room = 4;  // the request's pair is asked for, then written in exactly its room
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    ASSERT_EQ(host.requests.back(), "refresh");
    kXtvxcaPKIProcs.fCertCacheSetResult(host.cache, TOVA_XTVXCA_E_CCR_NORMAL);
    EXPECT_EQ(RunUntilWaitOrEnd(), 0);
    EXPECT_EQ(engine.fState, 0u);
    EXPECT_EQ(engine.fCurrentMethod, -1);

    // Values in this body are hexadecimal or plain words, so the first "&n2=" can only be the
    // separator and name of the second pair.
    const size_t second = body.find("&n2=");
    const size_t third = body.find("&n3=");
    // The first pair has no separator in front of it; the later ones begin with an ampersand.
    ASSERT_EQ(body.compare(0, 8, "n1=9000&"), 0) << body;
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_EQ(body.substr(third), "&n3=Normal");
    // The four characters of "&n2=" are skipped at the front and left out of the length, which
    // leaves just the request's digits.
    const std::string hex = body.substr(second + 4, third - second - 4);
    ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << "upper-case hexadecimal";
    EXPECT_EQ(neededSeen, std::vector<int32_t>({int32_t(4 + hex.size())})) << "'&n2=' and the request, asked once";
    const std::vector<uint8_t> der = FromHex(hex);
    const uint8_t* at = nullptr;
    const X509Request request = ReadRequest(der, &at);
    ASSERT_TRUE(request);
    EXPECT_EQ(at, der.data() + der.size()) << "nothing after the request";
    EXPECT_EQ(X509_REQ_verify(request.get(), card.key.get()), 1);
    EXPECT_EQ(X509_REQ_get_signature_nid(request.get()), NID_sha1WithRSAEncryption);
    EXPECT_EQ(X509_NAME_entry_count(X509_REQ_get_subject_name(request.get())), 0);
    // The result is the index at which the attribute was found, so 0 means that it is present and
    // comes first.
    EXPECT_EQ(X509_REQ_get_attr_by_NID(request.get(), NID_pkcs9_messageDigest, -1), 0);

    // The command-line tool accepts it as well.
    char path[] = "/tmp/xtvxca_reqXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, der.data(), der.size()), ssize_t(der.size()));
    close(fd);
    // The tool reports its verdict on standard error, which is joined to standard output because
    // the pipe carries only the latter.
    const std::string command = std::string("openssl req -inform DER -noout -verify -in ") + path + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    // A check that does not leave the test, so the temporary file is still removed below when the
    // pipe cannot be opened.
    EXPECT_NE(pipe, nullptr) << command;
    if (pipe) {
        std::string said;
        char line[256];
        while (fgets(line, sizeof(line), pipe))
            said += line;
        // A machine without the tool cannot show the request is accepted:
        // scripts/setup.sh installs it.
        EXPECT_EQ(pclose(pipe), 0) << said;
        EXPECT_NE(said.find("verify OK"), std::string::npos) << said;
    }
    unlink(path);
}

TEST_F(XtvxcaEngineTest, AnMD5RequestSignsAnMD5DigestInfo)
{
    Card card;
    Methods("Createp10(k, 0000AB01, 1F2E, md5);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    const std::vector<uint8_t> keyBlock = card.KeyBlock();
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, 0, keyBlock.data(), int32_t(keyBlock.size()));
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    constexpr uint8_t kMD5Prefix[] = {0x30, 0x20, 0x30, 0x0C, 0x06, 0x08, 0x2A, 0x86, 0x48,
                                      0x86, 0xF7, 0x0D, 0x02, 0x05, 0x05, 0x00, 0x04, 0x10};
    ASSERT_EQ(host.block.size(), size_t(kXtvxca_SignBlockLength));
    EXPECT_EQ(host.block[0], 0x01);
    EXPECT_EQ(host.block[1], 0xFF);
    // The block ends with the prefix and a 16-byte digest. With 127 bytes in all and 18 of prefix,
    // the prefix starts at 127 - 16 - 18 = 93, and the zero byte that closes the padding is at 92.
    const size_t tail = host.block.size() - 16 - sizeof(kMD5Prefix);
    EXPECT_EQ(host.block[tail - 1], 0x00);
    EXPECT_EQ(std::memcmp(host.block.data() + tail, kMD5Prefix, sizeof(kMD5Prefix)), 0);
    const std::vector<uint8_t> signature = card.Sign(host.block);
    kXtvxcaPKIProcs.fCreateP10SetSignature(host.p10, signature.data(), int32_t(signature.size()), 0);
    ASSERT_EQ(RunUntilWaitOrEnd(), 0);
    ASSERT_EQ(body.compare(0, 2, "k="), 0);
    const std::vector<uint8_t> der = FromHex(body.substr(2));
    const uint8_t* at = nullptr;
    const X509Request request = ReadRequest(der, &at);
    ASSERT_TRUE(request);
    EXPECT_EQ(X509_REQ_get_signature_nid(request.get()), NID_md5WithRSAEncryption);
    EXPECT_EQ(X509_REQ_verify(request.get(), card.key.get()), 1);
}

TEST_F(XtvxcaEngineTest, FailuresOfTheHostEndTheRun)
{
    // The key cannot be read: its text is the pair, nothing after it runs.
    Methods("Createp10(k, 0000AB01, 1F2E, md5);Certcacherfrsh(c);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, TOVA_XTVXCA_E_READPKEY_FAILURE, nullptr, 0);
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_XTVXCA_E_READPKEY_FAILURE);
    EXPECT_EQ(body, "k=$Readpkey_failure");
    // One request means that the cache refresh was not even posted after the failure.
    EXPECT_EQ(host.requests.size(), 1u);

    // A failed APDU ends the run with -1 and no pair of its own.
    body.clear();
    tova_std_vhandle_free(methods);
    Methods("Certcacherfrsh(c);APDU(r, 00, 0123456789ABCDEF, 1);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    // Unlike a failed key or APDU, a failed refresh does not end the run: its text becomes the
    // pair and the APDU is still asked for.
    kXtvxcaPKIProcs.fCertCacheSetResult(host.cache, TOVA_XTVXCA_E_CCR_ERROR);
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fAPDUSetResult(host.apdu, -1, nullptr, 0);
    // A second answer to the same request must be ignored. If it replaced the first, the run would
    // succeed and write "r=90".
    kXtvxcaPKIProcs.fAPDUSetResult(host.apdu, 0, reinterpret_cast<const uint8_t*>("90"), 2);
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_E_GENERIC);
    EXPECT_EQ(body, "c=$Error") << "the failed method wrote nothing";

    // A host code outside the table still writes a text of it.
    body.clear();
    tova_std_vhandle_free(methods);
    Methods("Createp10(k, 0000AB01, 1F2E, md5);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, 99, nullptr, 0);
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_XTVXCA_E_OTHER_FAILURE);
    EXPECT_EQ(body, "k=$Other_failure");

    // The host's last code is a text of the table too.
    body.clear();
    // The same text is run again without a reset call: once a run has ended, the next one starts
    // over at the first method.
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, TOVA_XTVXCA_E_CCR_ERROR, nullptr, 0);
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_XTVXCA_E_CCR_ERROR);
    EXPECT_EQ(body, "k=$Error");

    // A key said to be there but not handed over is not read.
    body.clear();
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    // The code says success and the length is right, so the missing pointer is all that gives the
    // failure away. It counts as a key that could not be read.
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, 0, nullptr, kXtvxca_KeyBlockLength);
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_XTVXCA_E_READPKEY_FAILURE);

    // An empty signature, and one too long for any request.
    Card card;
    const std::vector<uint8_t> keyBlock = card.KeyBlock();
    // Both rows pass this buffer and differ only in the length: 0 is taken as a failed signature,
    // while 2000 fails later, when the request is put together.
    const std::vector<uint8_t> huge(2000, 0x5A);
    const struct {
        int32_t length;
        const char* body;
    } signatures[] = {{0, "k=$Sign_failure"}, {2000, "k=$CreateCR_failure"}};
    for (const auto& row : signatures) {
        SCOPED_TRACE(row.length);
        body.clear();
        ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
        kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, 0, keyBlock.data(), int32_t(keyBlock.size()));
        ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
        kXtvxcaPKIProcs.fCreateP10SetSignature(host.p10, huge.data(), row.length, 0);
        // The result is not checked here; the text in the body already tells the two failures
        // apart.
        RunUntilWaitOrEnd();
        EXPECT_EQ(body, row.body);
    }

    // A request that cannot be posted is a lack of memory.
    body.clear();
    host.post = false;
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_E_NOMEM);
    EXPECT_EQ(body, "");
}

TEST_F(XtvxcaEngineTest, ASmallBufferAsksForThePairWithItsSeparator)
{
    Methods("Certcacherfrsh(a);Certcacherfrsh(bb);");
    // "a=Normal" is eight characters, so the room must not have to include a closing NUL.
    room = 8;  // "a=Normal" fits exactly
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fCertCacheSetResult(host.cache, TOVA_XTVXCA_E_CCR_NORMAL);
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    // Four bytes are too few for "&bb=Normal", which needs 1 + 2 + 1 + 6 = 10. The size asked for
    // must include the ampersand, or the second attempt would fall short by one.
    room = 4;
    kXtvxcaPKIProcs.fCertCacheSetResult(host.cache, TOVA_XTVXCA_E_CCR_NORMAL);
    EXPECT_EQ(RunUntilWaitOrEnd(), 0);
    EXPECT_EQ(neededSeen, std::vector<int32_t>({10})) << "'&bb=Normal'";
    EXPECT_EQ(body, "a=Normal&bb=Normal");
}

TEST_F(XtvxcaEngineTest, CancelledRunsIgnoreLateAnswers)
{
    Methods("APDU(r, 00, 0123456789ABCDEF, 1);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fCancel(&engine);
    EXPECT_EQ(engine.fState, 0u);
    EXPECT_EQ(engine.fNumOfMethods, 0);
    // The host still holds the handler from before the cancel. Its late answer must store nothing,
    // or the bytes would turn up in a later run.
    kXtvxcaPKIProcs.fAPDUSetResult(host.apdu, 0, reinterpret_cast<const uint8_t*>("90"), 2);
    EXPECT_EQ(engine.fAPDU.fBufHdl, nullptr);
    // A page's syntax error is the run's result at once.
    tova_std_vhandle_free(methods);
    Methods("Certcacherfrsh(a);APDU(x);");
    // The first method is well formed, yet the run does not stop to wait for it: the whole list is
    // parsed before a method starts.
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_XTVXCA_E_ILLEGAL_FORMAT);
}

TEST_F(XtvxcaEngineTest, AResetStartsAnOperationAfresh)
{
    // The fields are set by hand to look like an operation stopped midway. After the reset the
    // current method is -1 and not 0, because 0 is the index of the first method.
    engine.fState = 2;
    engine.fResult = 7;
    engine.fCurrentMethod = 3;
    TXtvxcaEngine_Reset(&engine);
    EXPECT_EQ(engine.fState, 0u);
    EXPECT_EQ(engine.fResult, 0);
    EXPECT_EQ(engine.fCurrentMethod, -1);
}

TEST_F(XtvxcaEngineTest, IntegersOfTheKeyAreMinimal)
{
    // A modulus with its top bit set gains a sign byte; an exponent of 3
    // written in three bytes loses its leading zeros.
    std::vector<uint8_t> block(kXtvxca_KeyBlockLength, 0xC3);
    block[kXtvxca_ModulusLength] = 0;
    block[kXtvxca_ModulusLength + 1] = 0;
    block[kXtvxca_ModulusLength + 2] = 3;
    uint8_t out[512];
    const int32_t length = TXtvxca_MakeCertReqInfo(block.data(), int32_t(block.size()), out, int32_t(sizeof(out)));
    ASSERT_GT(length, 0);
    const std::vector<uint8_t> der(out, out + length);
    const uint8_t modulusHead[] = {0x02, 0x81, 0x81, 0x00, 0xC3};
    const uint8_t exponent[] = {0x02, 0x01, 0x03, 0xA0, 0x25};
    // The heads are looked for anywhere in the output, so the test does not depend on the offsets
    // of the parts before them.
    EXPECT_NE(std::search(der.begin(), der.end(), modulusHead, modulusHead + 5), der.end());
    EXPECT_NE(std::search(der.begin(), der.end(), exponent, exponent + 5), der.end());
    const uint8_t* at = out;
    X509_REQ_INFO* info = d2i_X509_REQ_INFO(nullptr, &at, length);
    EXPECT_NE(info, nullptr);
    EXPECT_EQ(at, out + length) << "every length agrees with its contents";
    X509_REQ_INFO_free(info);
    // One byte less than the request needs must give -1 and not a shortened result; `length` is
    // therefore the exact size required.
    EXPECT_EQ(TXtvxca_MakeCertReqInfo(block.data(), int32_t(block.size()), out, length - 1), -1) << "no room";
}

TEST_F(XtvxcaEngineTest, AShortKeyBlockIsNotRead)
{
    uint8_t out[512];
    // One byte short is the nearest wrong length, so a check that tolerated a slightly short block
    // would be caught.
    const std::vector<uint8_t> shortBlock(kXtvxca_KeyBlockLength - 1, 0x11);
    EXPECT_EQ(TXtvxca_MakeCertReqInfo(shortBlock.data(), int32_t(shortBlock.size()), out, int32_t(sizeof(out))), -1);
    Methods("Createp10(k, 0000AB01, 1F2E, sha1);");
    ASSERT_EQ(RunUntilWaitOrEnd(), TOVA_E_IOSLEEP);
    kXtvxcaPKIProcs.fCreateP10SetPubKey(host.p10, 0, shortBlock.data(), int32_t(shortBlock.size()));
    // A block that arrives with the wrong length fails while the request information is built, so
    // its code differs from that of a key that was not handed over.
    EXPECT_EQ(RunUntilWaitOrEnd(), TOVA_XTVXCA_E_CREATECRI_FAILURE);
    EXPECT_EQ(body, "k=$CreateCRI_failure");
}

}  // namespace
