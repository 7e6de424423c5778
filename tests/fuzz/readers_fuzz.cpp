// A libFuzzer target for the readers of outside JSON changed together: the
// key-order reader (json::keysInOrder) against the document, and the
// numbers the owner's and the professionals' screens turn into whole
// amounts (automations::offerBadge, pending_appointment::centsOf and
// discountedCents, json::clampToInt / clampToInt64 / roundedInt64). Any
// input: the target aborts when the key-order reader and the document
// disagree, when an amount shown wrapped, or when a sanitizer finds a fault.
// Built and run by scripts/fuzz-readers (not part of the test programs).

#include "core/json.h"
#include "core/ordered_json.h"
#include "models/automation_builder.h"
#include "widgets/card_payments/pending_appointment_card.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

[[noreturn]] void readersFuzzFail(const char* what, const QByteArray& text) {
    std::fprintf(stderr, "readers_fuzz: %s\ninput: %s\n", what, text.toHex().constData());
    std::abort();
}

// The keys the document finds a value under, each once, sorted.
QStringList readersFuzzFound(const QJsonObject& object) {
    QStringList found;
    for (const QString& key : object.keys())
        if (object.contains(key) && !found.contains(key)) found << key;
    found.sort();
    return found;
}

void readersFuzzKeyOrder(const QByteArray& text, const QJsonObject& top) {
    // The top object, and each path of one or two keys down to an object.
    QList<QStringList> paths{{}};
    for (auto it = top.begin(); it != top.end() && paths.size() < 16; ++it) {
        if (!it.value().isObject()) continue;
        paths.append(QStringList{it.key()});
        const QJsonObject inner = it.value().toObject();
        for (auto in = inner.begin(); in != inner.end() && paths.size() < 16; ++in)
            if (in.value().isObject()) paths.append(QStringList{it.key(), in.key()});
    }
    // A path the document does not lead through answers nothing.
    paths.append(QStringList{QStringLiteral("\u00a7missing")});
    for (const QStringList& path : paths) {
        QJsonValue target = top;
        for (const QString& key : path) target = target.toObject().value(key);
        QStringList read = json::keysInOrder(text, path);
        if (!target.isObject()) {
            if (!read.isEmpty()) readersFuzzFail("keys read where the document has no object", text);
            continue;
        }
        if (read.removeDuplicates() != 0) readersFuzzFail("a key read twice", text);
        read.sort();
        if (read != readersFuzzFound(target.toObject())) readersFuzzFail("the key-order reader and the document disagree", text);
    }
}

bool readersFuzzWrapped(const QString& shown) {
    return shown.contains(QStringLiteral("9223372036854775808")) || shown.contains(QStringLiteral("9223372036854775807"));
}

void readersFuzzNumber(double value, const QByteArray& text) {
    const qint64 whole = json::clampToInt64(value);
    if (std::isfinite(value) && std::fabs(value) < 9.0e18 && whole != qint64(std::trunc(value))) readersFuzzFail("clampToInt64 off", text);
    const int small = json::clampToInt(value, 0, 100);
    if (small < 0 || small > 100) readersFuzzFail("clampToInt out of its range", text);
    if (const std::optional<qint64> rounded = json::roundedInt64(value)) {
        if (std::fabs(double(*rounded) - std::round(value)) > 1.0) readersFuzzFail("roundedInt64 off", text);
    }
    // Cents of an amount: never the other sign, none (0) when no whole number holds it.
    const qint64 cents = pending_appointment::centsOf(value);
    if ((value > 0 && cents < 0) || (value < 0 && cents > 0)) readersFuzzFail("cents of the other sign", text);
}

void readersFuzzObject(const QJsonObject& object, const QByteArray& text, int depth) {
    const QString badge = automations::offerBadge(object);
    if (readersFuzzWrapped(badge)) readersFuzzFail("an offer badge wrapped", text);
    if (const std::optional<qint64> discounted = pending_appointment::discountedCents(object)) {
        if (*discounted < 0) readersFuzzFail("a negative discounted price", text);
        const std::optional<qint64> cents = json::roundedInt64(object.value(QLatin1String("price")).toDouble() * 100.0);
        if (cents && *discounted >= *cents) readersFuzzFail("a discount that does not lower the price", text);
    }
    if (depth > 6) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isDouble()) readersFuzzNumber(v.toDouble(), text);
        if (v.isObject()) readersFuzzObject(v.toObject(), text, depth + 1);
        if (v.isArray())
            for (const QJsonValue& e : v.toArray()) {
                if (e.isObject()) readersFuzzObject(e.toObject(), text, depth + 1);
                if (e.isDouble()) readersFuzzNumber(e.toDouble(), text);
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // Never a crash on any text, JSON or not.
    (void)json::keysInOrder(text, {});
    (void)json::keysInOrder(text, {QStringLiteral("k")});
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return 0;
    readersFuzzKeyOrder(text, doc.object());
    readersFuzzObject(doc.object(), text, 0);
    return 0;
}
