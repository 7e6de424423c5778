// The element-by-element reading of a large reply's array: for every text,
// well formed or not, it gives what the whole-document read gives (the same
// elements, or a refusal where that read refuses), from a table of shapes
// (escapes, brackets in strings, repeated and escaped keys, other values),
// a table of broken texts, every cut-off prefix of a book and every byte of
// a small book replaced by a character that breaks JSON; and hostile texts
// (deep nesting, a text that never closes) end with an error, never a crash.

#include "core/json_array_scan.h"

#include "core/json.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace json_array_scan_test {

// What the whole-document read finds under "transfers": none when it refuses the text.
std::optional<QJsonArray> wholeRead(const QByteArray& text) {
    const std::optional<QJsonValue> doc = json::parse(text);
    if (!doc) return std::nullopt;
    return doc->toObject().value(QLatin1String("transfers")).toArray();
}

// The same by the scan, every element parsed alone; none on any error.
std::optional<QJsonArray> scannedRead(const QByteArray& text, QString* why = nullptr) {
    const json::ArrayScan scan = json::scanArrayUnder(text, QStringLiteral("transfers"));
    if (!scan.error().isEmpty()) {
        if (why) *why = scan.error();
        return std::nullopt;
    }
    QJsonArray out;
    for (qsizetype i = 0; i < scan.size(); ++i) {
        const std::optional<QJsonValue> v = scan.element(i, why);
        if (!v) return std::nullopt;
        out.append(*v);
    }
    return out;
}

void expectSameRead(const QByteArray& text, const std::string& what) {
    const std::optional<QJsonArray> whole = wholeRead(text);
    QString why;
    const std::optional<QJsonArray> scanned = scannedRead(text, &why);
    ASSERT_EQ(scanned.has_value(), whole.has_value()) << what << ": " << text.left(200).toStdString() << " (" << why.toStdString() << ")";
    if (whole) { EXPECT_EQ(*scanned, *whole) << what << ": " << text.left(200).toStdString(); }
    if (!whole) { EXPECT_FALSE(why.isEmpty()) << what << ": a refusal says why"; }
}

const QByteArray kBook =
    R"({"total": 3, "transfers": [ {"id": "p1", "client_id": "m-1", "amount": 30, "note": "a \"quoted\" ], {comma,} \\ word"},)"
    R"( {"id": "p2", "refund_of_payment_id": "p1", "amount": -30, "tags": [[1, 2], {"k": [3]}], "x": null},)"
    "\n\t {\"id\":\"p3\",\"client_name\":\"Jos\\u00e9 \\ud83d\\ude00\",\"amount\":12.5,\"ok\":true,\"no\":false} ], \"currency\": \"EUR\"}";

TEST(JsonArrayScan, ReadsWhatTheWholeDocumentReads) {
    struct Case {
        const char* what;
        QByteArray text;
        int elements;
    };
    const QList<Case> cases{
        {"a book with escapes, brackets and commas in strings, nested values", kBook, 3},
        {"no rows", R"({"transfers": []})", 0},
        {"no rows, spaces inside", "{\"transfers\": [ \n\t ]}", 0},
        {"spaces everywhere", " \n{ \"transfers\" : [ 1 , \"two\" , {\"three\" : 3} ] } \n", 3},
        {"every kind of element", R"({"transfers": [1, -2.5e3, "s", true, false, null, [], {}, [{"a": "]"}]]})", 9},
        {"the key written with an escape", R"({"transf\u0065rs": [{"id": "e"}]})", 1},
        {"the key repeated: the last counts", R"({"transfers": [1, 2], "transfers": [{"id": "last"}]})", 1},
        {"the key repeated, the last not a list", R"({"transfers": [1, 2], "transfers": {"a": 1}})", 0},
        {"the key repeated, the first not a list", R"({"transfers": "no", "transfers": [7]})", 1},
        {"the key only deeper down", R"({"page": {"transfers": [1, 2]}, "n": 2})", 0},
        {"the key absent", R"({"rows": [1, 2]})", 0},
        {"the value not a list", R"({"transfers": "none"})", 0},
        {"a top list, not an object", R"([{"transfers": [1]}])", 0},
        {"a bare text", R"("transfers")", 0},
        {"a key with a byte order mark first", "{\"\xEF\xBB\xBFtransfers\": [1]}", 0},
        {"a key like it in a string value", R"({"x": "\"transfers\": [1]", "transfers": [2]})", 1},
        {"a key that escapes its quote", R"({"tran\"sfers": [1], "transfers": [5, 6]})", 2},
        {"a long text in an element", "{\"transfers\": [\"" + QByteArray(100000, 'x') + "\"]}", 1},
        {"an escape the parser lets through", R"({"transfers": [{"id": "\q"}]})", 1},
        {"a raw line break in a string the parser lets through", "{\"transfers\": [\"a\nb\"]}", 1},
        {"other lists around it", R"({"a": [[[]]], "transfers": [[], [[]]], "b": [{"transfers": 1}]})", 2},
    };
    for (const Case& k : cases) {
        expectSameRead(k.text, k.what);
        const std::optional<QJsonArray> scanned = scannedRead(k.text);
        ASSERT_TRUE(scanned) << k.what;
        EXPECT_EQ(scanned->size(), k.elements) << k.what;
    }
}

TEST(JsonArrayScan, ABrokenTextIsRefusedWithWhereAsTheWholeReadRefusesIt) {
    const QList<std::pair<const char*, QByteArray>> cases{
        {"empty", ""},
        {"only spaces", "   "},
        {"not JSON", "<html>502 Bad Gateway</html>"},
        {"cut off in a string", R"({"transfers": [{"id": "p1)"},
        {"cut off after an element", R"({"transfers": [{"id": "p1"},)"},
        {"the list never closed", R"({"transfers": [1, 2)"},
        {"the object never closed", R"({"transfers": [1, 2])"},
        {"a comma too many at the end", R"({"transfers": [1, 2,]})"},
        {"two commas", R"({"transfers": [1,, 2]})"},
        {"a comma first", R"({"transfers": [, 1]})"},
        {"a missing comma", R"({"transfers": [1 2]})"},
        {"brackets crossed", R"({"transfers": [{"a": 1]}]})"},
        {"a list closed by a brace", R"({"transfers": [1}})"},
        {"a bad unicode escape", R"({"transfers": ["\u12G4"]})"},
        {"a bad number", R"({"transfers": [01]})"},
        {"a bad word", R"({"transfers": [tru]})"},
        {"broken after the list", R"({"transfers": [1], "total": })"},
        {"broken before the list", R"({"total": , "transfers": [1]})"},
        {"a missing colon", R"({"transfers" [1]})"},
        {"a second value after the object", R"({"transfers": [1]} {"x": 1})"},
        {"text after the object", R"({"transfers": [1]}])"},
        {"a key not in quotes", R"({transfers: [1]})"},
        {"invalid UTF-8 in an element", "{\"transfers\": [\"\xC3\x28\"]}"},
        {"an element nested too deep", "{\"transfers\": [" + QByteArray(3000, '[') + QByteArray(3000, ']') + "]}"},
        {"nested for ever, never closed", "{\"transfers\": [" + QByteArray(200000, '[')},
        {"a string that never ends", "{\"transfers\": [\"" + QByteArray(200000, '\\')},
    };
    for (const auto& [what, text] : cases) {
        ASSERT_FALSE(wholeRead(text)) << what << ": the whole read refuses it too";
        expectSameRead(text, what);
    }
}

TEST(JsonArrayScan, EveryCutOffBookIsReadAsTheWholeReadReadsIt) {
    for (qsizetype n = 0; n <= kBook.size(); ++n) expectSameRead(kBook.left(n), "the first " + std::to_string(n) + " bytes");
}

TEST(JsonArrayScan, EveryByteOfABookReplacedIsReadAsTheWholeReadReadsIt) {
    const QByteArray small = R"({"a": "x,]", "transfers": [ {"id": "p\"1", "v": [1, {"w": "}"}]}, 2, "t" ], "b": [3]})";
    int refused = 0;
    for (qsizetype i = 0; i < small.size(); ++i)
        for (const char c : QByteArray("\"\\,[]{}: x")) {
            QByteArray text = small;
            text[i] = c;
            expectSameRead(text, "byte " + std::to_string(i) + " as '" + std::string(1, c) + "'");
            refused += wholeRead(text) ? 0 : 1;
        }
    EXPECT_GT(refused, 100) << "most replacements break the text";
}

}  // namespace json_array_scan_test
