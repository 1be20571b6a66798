// The digest cores against the known answers of RFC 1319, RFC 1321 and
// FIPS 180-1, whole and fed in uneven pieces.
#include <string>
#include <vector>

#include "tova/libtova/math/tova_md.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Each byte gives two digits, high half first and lower case, so 0x0a becomes "0a" and the string
// matches the spelling of the expected answers.
std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[bytes[i] >> 4];
        s += kDigits[bytes[i] & 15];
    }
    return s;
}

// Runs one core over `text`, whole or in pieces of 1, 2, 3, ... bytes.
template <typename State, typename Begin, typename Update, typename End>
std::string Digest(const std::string& text, bool pieces, size_t size, Begin begin, Update update, End end)
{
    State state;
    begin(&state);
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t left = text.size();
    // Piece sizes run 1, 2, ... 69, then 0 at piece 70, then 1 again, so a long text also checks
    // that an empty update changes nothing. The first 69 pieces take 2415 bytes, so of the texts
    // here only the million-byte one gets that far. An empty text makes no update call at all.
    for (uint32_t piece = 1; left > 0; ++piece) {
        const size_t n = pieces ? std::min<size_t>(piece % 70, left) : left;
        update(&state, p, uint32_t(n));
        p += n;
        left -= n;
    }
    // Room for the longest digest, the 20 bytes of SHA-1; `size` tells how many of them the core
    // fills and Hex prints.
    uint8_t out[20];
    end(&state, out);
    return Hex(out, size);
}

// Eighty characters, longer than one 64-byte MD5 block, so the core has to carry its state from
// one block into the next.
const std::string kDigits80 = [] {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "1234567890";
    return s;
}();

struct Case {
    std::string text;
    const char *md2, *md5;
};

TEST(Tova2DigestCores, KnownAnswersOfMD2AndMD5)
{
    const Case cases[] = {
        {"", "8350e5a3e24c153df2275c9f80692773", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "da853b0d3f88d99b30283a69e6ded6bb", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "ab4f496bfb2a530b219ff33031fe06b0", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Both ways of feeding must give the same answer, which tests the buffering of partial blocks
    // between updates.
    for (const Case& c : cases)
        for (bool pieces : {false, true}) {
            // The extra parentheses keep the commas of the template argument list from splitting
            // the macro's arguments.
            EXPECT_EQ((Digest<TMD2State>(c.text, pieces, 16, MD2_Begin, MD2_Update, MD2_End)), c.md2) << c.text;
            EXPECT_EQ((Digest<TMD5State>(c.text, pieces, 16, MD5_Begin, MD5_Update, MD5_End)), c.md5) << c.text;
        }
}

TEST(Tova2DigestCores, KnownAnswersOfSHA1)
{
    const struct {
        std::string text;
        const char* sha1;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
    };
    // A failure prints the length and not the text, since one text is a million characters long.
    // The 64-byte text fills a block exactly, so its padding needs a block of its own.
    for (const auto& c : cases)
        for (bool pieces : {false, true})
            EXPECT_EQ((Digest<TSHA1State>(c.text, pieces, 20, SHA1_Begin, SHA1_Update, SHA1_End)), c.sha1)
                << c.text.size();
}

TEST(Tova2DigestCores, EndClearsTheStateAndMayWriteNothing)
{
    TSHA1State sha1;
    SHA1_Begin(&sha1);
    SHA1_Update(&sha1, reinterpret_cast<const uint8_t*>("abc"), 3);
    // With no output buffer the call still has to wipe the state.
    SHA1_End(&sha1, nullptr);
    // The comparison covers the raw bytes of the whole record, from its address to one past its
    // end, so a single field left uncleared fails the test.
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&sha1), reinterpret_cast<uint8_t*>(&sha1 + 1)),
              std::vector<uint8_t>(sizeof sha1, 0));
    TMD2State md2;
    MD2_Begin(&md2);
    MD2_Update(&md2, reinterpret_cast<const uint8_t*>("abc"), 3);
    MD2_End(&md2, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&md2), reinterpret_cast<uint8_t*>(&md2 + 1)),
              std::vector<uint8_t>(sizeof md2, 0));
}

}  // namespace
