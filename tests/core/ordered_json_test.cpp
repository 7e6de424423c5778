// Compact JSON with its keys in a given order, and the order a received
// text gives the keys of one of its objects.

#include "core/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace ordered_json_test {

TEST(OrderedJson, TheKeysOfAnObjectComeInTheOrderOfTheText) {
    const QStringList consent{QStringLiteral("consent"), QStringLiteral("migration_consent")};
    const struct {
        const char* what;
        QByteArray text;
        QStringList path;
        QStringList keys;
    } cases[] = {
        {"the top object", R"({"b": 1, "a": [1, {"z": 2}], "c": "x"})", {}, {"b", "a", "c"}},
        {"two levels down, past strings, arrays and objects before it",
         R"({"name": "Giulia \"G\" {Rossi}", "list": [{"x": [1, 2]}, "]"], "consent": {"grants": [], "migration_consent":
            {"privacy": true, "marketing_sms": false, "images": "true", "privacy_date": "2024-05-02", "marketing_email": true}}})",
         consent,
         {"privacy", "marketing_sms", "images", "privacy_date", "marketing_email"}},
        {"escaped and accented keys", R"({"consent": {"migration_consent": {"z\u00e8ta": 1, "a\"b": 2, "città": 3}}})", consent,
         {QString::fromUtf8("zèta"), QStringLiteral("a\"b"), QString::fromUtf8("città")}},
        {"a repeated key where it comes last", R"({"k": {"b": 1, "a": 2, "b": 3}})", {"k"}, {"a", "b"}},
        {"the last of two repeated parents, as the document keeps it",
         R"({"consent": {"migration_consent": {"old": true}}, "consent": {"migration_consent": {"new": 1, "also": 2}}})", consent,
         {"new", "also"}},
        {"numbers and literals at the end of objects", R"({"k":{"n":-1.5e3,"t":true,"f":false,"z":null}})", {"k"},
         {"n", "t", "f", "z"}},
        {"an empty object", R"({"k": {}})", {"k"}, {}},
        {"a path to an array", R"({"k": [{"a": 1}]})", {"k"}, {}},
        {"a path that is not there", R"({"k": {"a": 1}})", {"k", "missing"}, {}},
        {"text that is not JSON", R"({"k": {"a": 1, "b")", {"k"}, {}},
        {"an array at the top", R"([{"a": 1}])", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(json::keysInOrder(c.text, c.path), c.keys);
    }
}

// The reader answers the keys the document finds a value under, each once,
// and follows the path where the document does: a key written with the bytes
// of a byte order mark first (listed by the document without the mark, found
// under no name), an escaped U+FEFF (an ordinary character), a text that
// starts with the mark, other invisible characters.
TEST(OrderedJson, TheKeysAreTheOnesTheDocumentFinds) {
    const QByteArray bom("\xEF\xBB\xBF");
    const struct {
        const char* what;
        QByteArray text;
        QStringList path;
        QStringList keys;
    } cases[] = {
        {"a key that starts with the mark", "{\"k\": {\"" + bom + "a\": 1, \"b\": 2}}", {"k"}, {"b"}},
        {"the mark alone as a key, beside the empty key", "{\"k\": {\"" + bom + "\": 1, \"\": 2}}", {"k"}, {""}},
        {"the mark before a key also written plainly", "{\"k\": {\"a\": 1, \"" + bom + "a\": 2, \"c\": 3}}", {"k"}, {"a", "c"}},
        {"an escaped U+FEFF", R"({"k": {"\ufeffa": 1, "a": 2}})", {"k"}, {QString(QChar(0xFEFF)) + "a", "a"}},
        {"a parent written with the mark after the plain one", "{\"k\": {\"x\": 1}, \"" + bom + "k\": {\"y\": 2}}", {"k"}, {"x"}},
        {"a parent written only with the mark", "{\"" + bom + "k\": {\"y\": 2}}", {"k"}, {}},
        {"the mark inside a key", "{\"k\": {\"x" + bom + "a\": 1}}", {"k"}, {QString("x") + QChar(0xFEFF) + "a"}},
        // With an escape in it the document reads the key whole, the mark kept.
        {"the mark first, an escape later", "{\"k\": {\"" + bom + "a\\u0062\": 1, \"" + bom + "\\m\": 2}}", {"k"},
         {QString(QChar(0xFEFF)) + "ab", QString(QChar(0xFEFF)) + "m"}},
        {"the mark before the text", bom + R"({"k": {"b": 1, "a": 2}})", {"k"}, {"b", "a"}},
        {"the mark before the top object's keys", bom + R"({"b": 1, "a": 2})", {}, {"b", "a"}},
        {"a zero-width space and a NUL escape", R"({"k": {"\u200ba": 1, "\u0000": 2, "a": 3}})", {"k"},
         {QString(QChar(0x200B)) + "a", QString(QChar(0)), "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList read = json::keysInOrder(c.text, c.path);
        EXPECT_EQ(read, c.keys);
        // The same keys the document finds, and the same object.
        const QJsonDocument doc = QJsonDocument::fromJson(c.text);
        ASSERT_TRUE(doc.isObject());
        QJsonValue target = doc.object();
        for (const QString& key : c.path) target = target.toObject().value(key);
        QStringList found;
        for (const QString& key : target.toObject().keys())
            if (target.toObject().contains(key) && !found.contains(key)) found << key;
        QStringList sorted = read;
        sorted.sort();
        found.sort();
        EXPECT_EQ(sorted, found);
    }
}

TEST(OrderedJson, ADeepTextIsReadWithoutRunningOutOfStack) {
    // Deeper than QJsonDocument reads: no keys, and no crash.
    const QByteArray deep = "{\"k\": {\"a\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + ", \"b\": 1}}";
    EXPECT_TRUE(json::keysInOrder(deep, {QStringLiteral("k")}).isEmpty());
    // Deep, but within what the document reads: the keys around the deep value.
    const QByteArray nested = "{\"k\": {\"a\": " + QByteArray(500, '[') + QByteArray(500, ']') + ", \"b\": 1}}";
    ASSERT_FALSE(QJsonDocument::fromJson(nested).isNull());
    EXPECT_EQ(json::keysInOrder(nested, {QStringLiteral("k")}), (QStringList{"a", "b"}));
}

TEST(OrderedJson, ObjectsKeepTheOrderTheyAreGiven) {
    EXPECT_EQ(json::objectText({{QStringLiteral("z"), "1"}, {QStringLiteral("a"), json::arrayText({"true", "\"x\""})}}),
              QByteArray(R"({"z":1,"a":[true,"x"]})"));
}

}  // namespace ordered_json_test
