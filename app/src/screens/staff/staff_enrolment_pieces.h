#pragma once
// The small views the enrolment wizard's steps share (the full registration
// and the day pass): headings, notes, tinted tiles, choice tiles and the
// text fields bound to a field of the wizard state.

#include "icons/app_glyph.h"
#include "widgets/anagrafica_form_widgets.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <functional>

class QLabel;
class TintedBox;

namespace enrol_ui {

QLabel* enrolHeading(const QString& text, double size = 15);
QLabel* enrolNote(const QString& text, const QColor& color = QColor());
// A rounded tile; accent-tinted with an accent border when selected.
TintedBox* enrolTile(bool selected = false);
// A choice tile: icon over label, accent when selected.
TintedBox* enrolChoiceTile(AppGlyph icon, const QString& label, bool selected, const QString& name, std::function<void()> onTap);
// A text field that writes every change to *target, then calls changed.
IdentityTextField* enrolField(IdentityTextField::Options options, QString* target, std::function<void()> changed,
                              const QString& name);
// "YYYY-MM-DD".
QString enrolDate(const QDate& d);

}  // namespace enrol_ui
