#include "core/json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <optional>

namespace {
QJsonObject obj(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }
}  // namespace

TEST(Json, TextOfAnyValue) {
    struct Case {
        const char* json;
        QString expected;
    } cases[] = {
        {R"({"v": 42})", QStringLiteral("42")},
        {R"({"v": -7})", QStringLiteral("-7")},
        {R"({"v": 42.5})", QStringLiteral("42.5")},
        {R"({"v": 1234567890123})", QStringLiteral("1234567890123")},
        {R"({"v": "abc"})", QStringLiteral("abc")},
        {R"({"v": true})", QStringLiteral("true")},
        {R"({"v": null})", QString()},
        {R"({"v": [1,"a"]})", QStringLiteral(R"([1,"a"])")},
    };
    for (const auto& c : cases) EXPECT_EQ(json::textOf(obj(c.json).value(QLatin1String("v"))), c.expected) << c.json;
    EXPECT_FALSE(json::optId(obj(R"({"v": null})"), QLatin1String("v")).has_value());
    EXPECT_FALSE(json::optId(obj(R"({})"), QLatin1String("v")).has_value());
}

TEST(Json, StrictReadersRejectOtherTypes) {
    const auto o = obj(R"({"s": "x", "n": 3, "b": true, "nul": null, "a": [1], "o": {}})");
    EXPECT_EQ(json::requireString(o, QLatin1String("s")), QStringLiteral("x"));
    EXPECT_THROW(json::requireString(o, QLatin1String("n")), json::JsonTypeError);
    EXPECT_THROW(json::requireString(o, QLatin1String("missing")), json::JsonTypeError);
    EXPECT_FALSE(json::optString(o, QLatin1String("nul")).has_value());
    EXPECT_THROW(json::optString(o, QLatin1String("b")), json::JsonTypeError);
    EXPECT_TRUE(json::optBool(o, QLatin1String("b")));
    EXPECT_TRUE(json::optBool(o, QLatin1String("missing"), true));
    EXPECT_THROW(json::optBool(o, QLatin1String("s")), json::JsonTypeError);
    EXPECT_EQ(json::optArray(o, QLatin1String("a")).size(), 1);
    EXPECT_TRUE(json::optArray(o, QLatin1String("nul")).isEmpty());
    EXPECT_THROW(json::optArray(o, QLatin1String("o")), json::JsonTypeError);
    EXPECT_THROW(json::requireObject(QJsonValue(3), QStringLiteral("reply")), json::JsonTypeError);
}

TEST(Json, LenientReadersFallBack) {
    const auto o = obj(R"({"n": "12.5", "bad": "x", "i": 7, "s": 9, "b": "true"})");
    EXPECT_DOUBLE_EQ(json::numberOr(o, QLatin1String("n")), 12.5);
    EXPECT_DOUBLE_EQ(json::numberOr(o, QLatin1String("bad"), -1), -1);
    EXPECT_EQ(json::intOr(o, QLatin1String("i")), 7);
    EXPECT_EQ(json::intOr(o, QLatin1String("missing"), 3), 3);
    EXPECT_EQ(json::stringOr(o, QLatin1String("s")), QStringLiteral("9"));
    EXPECT_FALSE(json::boolOr(o, QLatin1String("b")));
}

TEST(Json, ParseAcceptsScalarsAndRejectsGarbage) {
    EXPECT_EQ(json::parse("\"session_taken_over\"")->toString(), QStringLiteral("session_taken_over"));
    EXPECT_TRUE(json::parse(R"({"a":1})")->isObject());
    EXPECT_FALSE(json::parse("not json").has_value());
    EXPECT_FALSE(json::parse("").has_value());
    EXPECT_FALSE(json::parse("1],[2").has_value());
    EXPECT_EQ(json::compact(QJsonValue(QStringLiteral("x"))), QByteArray("\"x\""));
}

TEST(Json, ParseReadsObjectsAndArraysAroundTheirSpaceAndNothingElse) {
    const struct {
        QByteArray text;
        std::optional<QJsonValue> value;
    } cases[] = {
        {" \n\t{\"a\": [1, 2]}\r\n ", QJsonValue(QJsonObject{{"a", QJsonArray{1, 2}}})},
        {"[{}, []] ", QJsonValue(QJsonArray{QJsonObject{}, QJsonArray{}})},
        {"[]", QJsonValue(QJsonArray{})},
        {"  42 ", QJsonValue(42)},
        {"{} {}", std::nullopt},
        {"[1],[2]", std::nullopt},
        {"{\"a\":1", std::nullopt},
        {"[1] x", std::nullopt},
        {"\xEF\xBB\xBF{}", std::nullopt},  // a byte-order mark: not JSON text here
    };
    for (const auto& c : cases) EXPECT_EQ(json::parse(c.text), c.value) << c.text.toStdString();
}
