/*
 * Compares the keys that platform::pbkdf2Sha256 derives, written as hex, with known results.
 */
#include "platform/core/keyderivation.h"

#include <gtest/gtest.h>

namespace test_keyderivation {

// The test vectors of RFC 7914 (section 11) and a key shorter than one block.
TEST(KeyDerivation, Pbkdf2Sha256GivesThePublishedKeys)
{
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        int bytes;
        const char* key;  // hex
    };
    // SHA-256 gives 32 bytes at a time, so a 64-byte key needs a second block and covers joining
    // them. The 5-byte key must be the start of the 32-byte key from the same inputs.
    const Case cases[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30"
         "bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d"
         "078478f62b397f33c8d"},
        {"GESLO", "sol", 1000, 32, "bf0d6f34fc6ebcd8452f3f65c3a30f07de65f838c2c2a36235b38c3d3d4d3e26"},
        {"GESLO", "sol", 1000, 5, "bf0d6f34fc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::pbkdf2Sha256(c.password, c.salt, c.iterations, c.bytes).toHex(), QByteArray(c.key))
            << c.password << " " << c.iterations;
}

}  // namespace test_keyderivation
