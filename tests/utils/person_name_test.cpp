// A person's shown name from a backend record: the name first (trimmed), the
// login name only when no name is there, the fallback when neither is.

#include "utils/person_name.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Text that is not a JSON object gives an empty object, so a typing mistake in a row would look
// like a record without names.
QJsonObject record(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// A name of only spaces, a null and a number are passed over just like a missing key, and the
// username is taken. An empty username does not count either, so that record ends at "?".
TEST(PersonNameTest, TheNameComesFirstTheUsernameOnlyAsAFallback) {
    struct Case {
        const char* json;
        const char* shown;
    };
    for (const Case& c : {Case{R"({"name": "Chiara Fabbri", "username": "chiara.fabbri"})", "Chiara Fabbri"},
                          Case{R"({"name": "  Roberto Sala ", "username": "roberto.sala"})", "Roberto Sala"},
                          Case{R"({"name": "   ", "username": "roberto.sala"})", "roberto.sala"},
                          Case{R"({"name": null, "username": "roberto.sala"})", "roberto.sala"},
                          Case{R"({"name": 7, "username": "roberto.sala"})", "roberto.sala"},
                          Case{R"({"username": ""})", "?"},
                          Case{R"({"id": 12})", "?"}})
        EXPECT_EQ(person_name::of(record(c.json)), QString::fromUtf8(c.shown)) << c.json;
    // An empty fallback is returned as it is and not replaced by "?", so a caller can tell that no
    // name was found.
    EXPECT_EQ(person_name::of(record(R"({})"), QString()), QString()) << "a caller's own fallback";
}

// The name keys are tried in the order given and the username key only after them. firstText()
// works on the list alone: the empty trainer_name is skipped and name is taken.
TEST(PersonNameTest, ARecordsOwnKeysAreReadInOrder) {
    const QJsonObject swap = record(R"({"target_name": "Davide Marino", "target_username": "davide.marino"})");
    EXPECT_EQ(person_name::of(swap, {QLatin1StringView("target_name")}, QLatin1StringView("target_username")), QStringLiteral("Davide Marino"));
    const QJsonObject bare = record(R"({"target_username": "davide.marino"})");
    EXPECT_EQ(person_name::of(bare, {QLatin1StringView("target_name")}, QLatin1StringView("target_username")), QStringLiteral("davide.marino"));
    const QJsonObject both = record(R"({"trainer_name": "", "name": "Marco Bianchi"})");
    EXPECT_EQ(person_name::firstText(both, {QLatin1StringView("trainer_name"), QLatin1StringView("name")}), QStringLiteral("Marco Bianchi"));
}

// The letter is raised to a capital, so "chiara" gives "C". A blank name gives "?", the same as
// the initial of the fallback "?", so both kinds of nameless person look alike.
TEST(PersonNameTest, TheInitialIsTheShownNamesFirstLetter) {
    EXPECT_EQ(person_name::initialOf(QStringLiteral("chiara Fabbri")), QStringLiteral("C"));
    EXPECT_EQ(person_name::initialOf(QStringLiteral(" ")), QStringLiteral("?"));
    EXPECT_EQ(person_name::initialOf(QStringLiteral("?")), QStringLiteral("?"));
}

}  // namespace
