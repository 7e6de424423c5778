#pragma once
// The small pieces the parts of the renewal sheet (renewal_sheet*.cpp) share:
// a plan's id, name, currency and price, whether a failure was a refusal of
// the backend, and the views the steps are drawn with. Only those parts
// include it.

#include "icons/app_glyph.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <exception>

class QLabel;
class QVBoxLayout;
class QWidget;
class TintedBox;

namespace renewal_parts {

QString renewalPlanId(const QJsonObject& plan);
// The plan's "name", or fallback when it has none.
QString renewalPlanName(const QJsonObject& plan, const QString& fallback);
// The "currency" of a plan or a reply, "eur" when absent.
QString renewalCurrency(const QJsonObject& o);
// Whether a failure is a refusal of the backend (4xx): a repeat of its key would get the same answer.
bool renewalRefused(std::exception_ptr error);

// A 72 px rounded square in the colour's tint with the glyph in that colour.
QWidget* renewalIconBox(AppGlyph glyph, const QColor& color);
// A centred, wrapped text.
QLabel* renewalCentred(const QString& text, double size, int weight, const QColor& color, const QString& name);
// A summary row: the label on the left, the value on the right.
QWidget* renewalSummaryRow(const QString& label, const QString& value, bool bold, bool mono, const QString& name);
// "35 €" for the plan's "price" (0 when absent) in its currency.
QString renewalPlanPrice(const QJsonObject& plan);
// A step's view: a column with its top gap and spacing (logical pixels).
QWidget* renewalStepView(const QString& name, int top, int spacing, QVBoxLayout*& column);
// The card of summary rows.
TintedBox* renewalRowsCard(QVBoxLayout*& rows);
// A choice (a plan, a way to pay): tinted and bordered in the accent colour when chosen.
TintedBox* renewalChoiceBox(bool chosen, double tint);
QLabel* renewalSectionLabel(const QString& text);

}  // namespace renewal_parts
