// The written order of nested keys, read from a reply's bytes.

#include "utils/json_key_order.h"

#include <gtest/gtest.h>

TEST(JsonKeyOrder, NestedKeysInWrittenOrder) {
    struct Case {
        const char* label;
        QByteArray json;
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
    };
    for (const Case& c : cases) EXPECT_EQ(json_order::memberKeysInOrder(c.json, QStringLiteral("payload")), c.keys) << c.label;
}
