/*
 * Checks the pieces of an Apple sign-in that need no network: the random nonce, its SHA-256 digest
 * in hex, and the display name built from a credential.
 */
#include "platform/social_sign_in.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(AppleNonceTest, NoncesAreFreshAndDrawnFromTheAlphabet) {
    const QString alphabet = appleNonceAlphabet();
    EXPECT_EQ(alphabet.size(), 65);
    // As many distinct characters as the alphabet is long means no duplicates, so no character is
    // favoured by being listed twice.
    EXPECT_EQ(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 65);
    const QString first = generateAppleNonce();
    const QString second = generateAppleNonce();
    EXPECT_EQ(first.size(), 32);
    // Two equal draws of 32 characters out of 65 are too unlikely to make this fail by chance.
    EXPECT_NE(first, second);
    for (const QChar c : QString(first + second)) EXPECT_TRUE(alphabet.contains(c)) << QString(c).toStdString();
}

TEST(AppleNonceTest, TheDigestIsTheLowerCaseSha256OfTheUtf8Bytes) {
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(sha256Hex(QString()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

// An empty part counts as missing, so no stray space is left: "" and "Rossi" give "Rossi". With
// neither part present the result is nullopt, not an empty string.
TEST(AppleNonceTest, TheNameJoinsTheGivenAndFamilyNamesPresent) {
    struct Case {
        std::optional<QString> given;
        std::optional<QString> family;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QStringLiteral("Anna"), QStringLiteral("Rossi"), QStringLiteral("Anna Rossi")},
        {QStringLiteral("Anna"), std::nullopt, QStringLiteral("Anna")},
        {QStringLiteral(""), QStringLiteral("Rossi"), QStringLiteral("Rossi")},
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral(""), QStringLiteral(""), std::nullopt},
    };
    for (const Case& c : cases) {
        platform::AppleIdCredential credential;
        credential.givenName = c.given;
        credential.familyName = c.family;
        EXPECT_EQ(appleDisplayName(credential), c.expected);
    }
}

}  // namespace
