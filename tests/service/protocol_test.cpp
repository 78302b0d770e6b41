/*
 * Checks the form fields and server paths of the client protocol, how word answers are accepted,
 * and how form bodies are built. Each form's fields keep their order and end with the pair
 * "vorn"/"vorn". A key counts as private when it contains "PV_", which selects the "PV" paths and
 * the type "Privada". Answers are compared exactly, with case, after control bytes are trimmed
 * from both ends.
 */
#include "service/form_body.h"
#include "service/protocol.h"

#include <gtest/gtest.h>

namespace {

using Fields = protocol::Fields;

TEST(Protocol, FieldsOfEveryFormInTheirOrder) {
    // Spaces in the e-mail and password are sent untrimmed.
    EXPECT_EQ(protocol::signInFields(" a@b.c ", "s3nha "),
              (Fields{{"email", " a@b.c "}, {"senha", "s3nha "}, {"vorn", "vorn"}}));
    EXPECT_EQ(protocol::matchCheckFields("PV_X\nY"), (Fields{{"key_partida", "PV_X\nY"}, {"vorn", "vorn"}}));
    EXPECT_EQ(
        protocol::validationFields("vk-1", 0, "Org", "AbCdEfGhIj.zip"),
        (Fields{{"key", "vk-1"}, {"partida", "0"}, {"criador", "Org"}, {"dados", "AbCdEfGhIj.zip"}, {"vorn", "vorn"}}));
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    // The match number is the second field.
    EXPECT_EQ(protocol::validationFields("k", -2147483647 - 1, "", "")[1].second, "-2147483648");
}

TEST(Protocol, PrivateKeysAndPaths) {
    const struct {
        const char* key;
        const char* path;
        const char* type;
    } cases[] = {
        {"ABCPV_123", "_data/checkPartidaPV.php", "Privada"}, {"PV_ABC", "_data/checkPartidaPV.php", "Privada"},
        {"xPV_", "_data/checkPartidaPV.php", "Privada"},      {"pv_abc", "_data/checkPartida.php", "Pública"},
        {"PV-ABC", "_data/checkPartida.php", "Pública"},      {"", "_data/checkPartida.php", "Pública"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protocol::matchCheckPath(c.key), c.path) << c.key;
        EXPECT_EQ(protocol::matchTypeOf(c.key), c.type) << c.key;
    }
    EXPECT_EQ(protocol::uploadPath("Privada"), "_data/uploadDataPV.php");
    EXPECT_EQ(protocol::uploadPath("Pública"), "_data/uploadData.php");
    // Only the exact word "Privada" selects the private upload path. Any other text, in any case,
    // gets the public one.
    EXPECT_EQ(protocol::uploadPath("privada"), "_data/uploadData.php");
    EXPECT_EQ(protocol::uploadPath(""), "_data/uploadData.php");
}

TEST(Protocol, WordAnswersAreComparedAfterTrimmingWithCase) {
    const struct {
        const char* answer;
        bool upload;
        bool validation;
    } cases[] = {
        {"uploadOK", true, false},  {"uploadOK\r\n", true, false}, {" \t uploadOK \x01", true, false},
        {"UploadOK", false, false}, {"uploadOK.", false, false},   {"upload OK", false, false},
        {"dadosOK", false, true},   {"\ndadosOK\n", false, true},  {"DADOSOK", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(protocol::isUploadAccepted(c.answer), c.upload) << c.answer;
        EXPECT_EQ(protocol::isValidationAccepted(c.answer), c.validation) << c.answer;
    }
    EXPECT_EQ(protocol::trimControls("\x7f"
                                     "x\x7f"),
              "\x7f"
              "x\x7f"); // DEL is above 32
    // Bytes above 127 are not trimmed either, so multibyte UTF-8 at the ends survives.
    EXPECT_EQ(protocol::trimControls(" \xC3\xA7 "), "\xC3\xA7");
}

TEST(FormBody, UsableEntriesAndEncoding) {
    // Only entries with exactly a name and a value are usable. One, three or no strings are
    // dropped, leaving "email" and "s".
    const ParameterList params = {{"a"}, {"email", "x y+z@w.com"}, {"1", "2", "3"}, {}, {"s", "ç&=~-._"}};
    const auto fields = usableFields(params);
    ASSERT_EQ(fields.size(), 2u);
    // A space becomes %20, not '+'. Then '+', '@', '&', '=' and non-ASCII bytes are
    // percent-encoded with uppercase hex, while "~-._" stays literal.
    EXPECT_EQ(formUrlEncode(fields), "email=x%20y%2Bz%40w.com&s=%C3%A7%26%3D~-._");
    EXPECT_EQ(formUrlEncode({}), "");
    // An empty name and value still give "=", while an empty list gives "".
    EXPECT_EQ(formUrlEncode({{"", ""}}), "=");
}

} // namespace
