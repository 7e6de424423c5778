#pragma once
// Numbers and prices as the program's language writes them, the one place
// every screen takes them from: a decimal comma in Italian ("63,4 kg",
// "1,5 ore", "40,00 €"), a decimal point in English ("63.4 kg", "€40.00").
// No digit grouping below a million of anything a gym counts, so a figure
// never reads as a price with a thousands dot ("1500" kcal, not "1.500").

#include <QString>
#include <QtGlobal>

namespace number_text {

// The value with exactly `decimals` digits after the separator, rounded half
// away from zero ("63,4", "0,50"); "-0" never shows. Not finite: "—".
QString fixed(double value, int decimals);

// As fixed, but a whole value drops its decimals ("1,5" / "2", "63,4" /
// "60"): for weights, hours, distances.
QString trimmed(double value, int maxDecimals);

// Cents as a price with two decimals: "29,90 €" / "-0,05 €" in Italian,
// "€29.90" / "-€0.05" in English.
QString price(qint64 cents);

// A price given in euros (what some backend fields carry), rounded to the
// nearest cent; not finite or out of range: "—".
QString priceOfEuros(double euros);

// Whole euros for figures that leave the cents out (a dashboard's takings,
// a price "da 15 €"): "475 €" / "€475".
QString wholePrice(qint64 euros);

// The price followed by a unit: "40,00 €/ora", "€40.00/h".
QString pricePer(qint64 cents, const QString& italianUnit, const QString& englishUnit);

// A length of time in minutes as people say it: "45 min" under an hour,
// hours in whole or halves ("1 ora", "1,5 ore" / "1 hour", "1.5 hours"),
// else hours and minutes ("1 h 20 min"). Negative counts as 0.
QString duration(int minutes);

// A signed step as a button shows it: "+0,5", "-1" / "+0.5", "-1".
QString signedStep(double value, int maxDecimals);

}  // namespace number_text
