#pragma once
// The numbers of a meal scan's reply (the photo analysis and the barcode
// lookup), as whole amounts: a number rounded to the nearest whole number
// (halves away from zero); a text holding a decimal number, with a point or
// a comma, read and rounded the same way ("12.5" and "12,5" give 13); a
// missing value or anything else 0 (the text "150 kcal" too). Values beyond
// what an int holds are clamped.

#include <QJsonValue>
#include <QString>

int scanNumber(const QJsonValue& value);

// The grams (or millilitres) a portion text names: the number written right
// before "g", "gr" or "ml" when there is one ("1 porzione (150 g)" gives 150),
// else the first number of the text; a decimal comma counts as a point
// ("2,5 g" gives 2.5); 0 when the text holds no digit.
double gramsFromText(const QString& text);
