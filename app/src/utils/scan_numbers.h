#pragma once
// The numbers of a meal scan's reply (the photo analysis and the barcode
// lookup), as whole amounts: a number rounded to the nearest whole number
// (halves away from zero); a text holding a decimal number, with a point or
// a comma, read and rounded the same way ("12.5" and "12,5" give 13); a
// missing value or anything else 0 (the text "150 kcal" too). Values beyond
// what an int holds are clamped.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>

int scanNumber(const QJsonValue& value);

// The grams (or millilitres) a portion text names: the number written right
// before "g", "gr" or "ml" when there is one ("1 porzione (150 g)" gives 150),
// else the first number of the text; a decimal comma counts as a point
// ("2,5 g" gives 2.5); 0 when the text holds no digit.
double gramsFromText(const QString& text);

// Reading the replies of the meal scan and the barcode lookup.
namespace scan_reply {
// The map under `first` (else under `second`), else the reply itself.
QJsonObject mapOr(const QJsonObject& reply, const char* first, const char* second = nullptr);
// The first of the keys whose value is there and not null (undefined when none).
QJsonValue firstOf(const QJsonObject& o, std::initializer_list<const char*> keys);
// The value as text, or the fallback when it is missing or null.
QString textOr(const QJsonValue& v, const QString& fallback);
}  // namespace scan_reply
