#pragma once
// Money is counted in integer cents. These are the only places where euros
// written as decimal numbers (what people type, what some backend fields
// carry) turn into cents and back.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace money {

// Euros times 100, rounded to the nearest cent (0.29 -> 29, never 28);
// none for a value that is not finite or lies outside what cents can count.
std::optional<qint64> centsFromEuros(double euros);

// The cents of an amount as people type it: digits with at most two decimals
// after a point or a comma ("12", "12,5", "0.29", "-3,10"), spaces around it
// ignored. Read digit by digit, never through a floating-point number. None
// for an empty text, more than two decimals, or anything else.
std::optional<qint64> centsFromText(const QString& text);

// Cents as a decimal number of euros for a JSON body (2990 -> 29.9).
double eurosFromCents(qint64 cents);

// Cents as euros with two decimals and a decimal comma ("29,90", "-0,05").
QString formatCents(qint64 cents);

}  // namespace money
