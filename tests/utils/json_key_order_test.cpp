// The written order of nested keys, read from a reply's bytes.

#include "utils/json_key_order.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// A table of replies and the key order expected from each. A reply that is broken anywhere gives
// no lists at all: the text cut short after "b" yields nothing, although "a" had already been
// read. Keys inside nested values are left out, so {"z": {"a": ...}} adds only "z".
TEST(JsonKeyOrder, NestedKeysInWrittenOrder) {
    struct Case {
        const char* label;
        QByteArray json;
        // One inner list per entry of the reply, so positions match the reply's own. An entry
        // without an object payload keeps its place with an empty list; an empty outer list means
        // the text was not a readable list.
        QList<QStringList> keys;
    } cases[] = {
        {"the written order", R"([{"id": 1, "payload": {"weight": 72.5, "gender": "female", "height_cm": 170}}])",
         {{"weight", "gender", "height_cm"}}},
        {"nested values skipped", R"([{"payload": {"z": {"a": [1, {"b": "}"}]}, "a\"b": "x"}, "x": [1,2]}, {"id": 2}])",
         {{"z", "a\"b"}, {}}},
        {"payload not an object", R"([{"payload": [1, 2]}, {"payload": "x"}, 3])", {{}, {}, {}}},
        {"empty list", "[]", {}},
        {"not a list", R"({"payload": {"a": 1}})", {}},
        {"cut short", R"([{"payload": {"a": 1, "b")", {}},
        {"broken string", R"([{"payload": {"a)", {}},
        {"too deep", QByteArray(200, '[') + QByteArray(200, ']'), {}},
        // Read as the JSON reader reads them: a repeated key holds its last value, escapes are decoded.
        {"a key written twice", R"([{"payload": {"a": 1, "b": 2, "a": 3}}])", {{"b", "a"}}},
        {"an escaped key of the payload", R"([{"payload": {"we\u0069ght": 70, "height_cm": 170}}])", {{"weight", "height_cm"}}},
        {"an escaped payload", R"([{"pay\u006coad": {"b": 1, "a": 2}}])", {{"b", "a"}}},
        {"the payload twice: the last one", R"([{"payload": {"a": 1}, "payload": {"c": 1, "b": 2}}])", {{"c", "b"}}},
        {"the payload twice, the last no object", R"([{"payload": {"a": 1}, "pay\u006coad": 5}])", {{}}},
        {"a key and its escaped twin", R"([{"payload": {"a": 1, "b": 2, "\u0061": 3}}])", {{"b", "a"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(json_order::memberKeysInOrder(c.json, QStringLiteral("payload")), c.keys) << c.label;
}

// The order always belongs to the keys the parsed document holds.
TEST(JsonKeyOrder, TheKeysListedAreThoseOfTheParsedPayload) {
    // The second payload key is spelled with an escape but decodes to the same name, so its object
    // replaces the first. Of q, p, q the earlier q gives way to the later one, which leaves p, q.
    const QByteArray json = R"([{"payload": {"x": 1, "y": 2, "x": 3, "\u007a": 4}, "pay\u006coad": {"q": 1, "p": 2, "q": 3}}])";
    const QList<QStringList> keys = json_order::memberKeysInOrder(json, QStringLiteral("payload"));
    // Stops here on a wrong size, because first() and at(0) below need an entry.
    ASSERT_EQ(keys.size(), 1);
    const QJsonObject payload = QJsonDocument::fromJson(json).array().at(0).toObject().value("payload").toObject();
    QStringList sorted = keys.first();
    sorted.sort();
    // QJsonObject::keys() comes back sorted, so the list is sorted too. This compares which keys
    // are there and that none is repeated, not their order.
    EXPECT_EQ(sorted, payload.keys());
}
