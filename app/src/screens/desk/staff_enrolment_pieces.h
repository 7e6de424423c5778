#pragma once
// The small views the enrolment wizard's steps share (the full registration
// and the day pass): headings, notes, tinted tiles, choice tiles and the
// text fields bound to a field of the wizard state.

#include "icons/app_glyph.h"
#include "widgets/client_record/anagrafica_form_widgets.h"

#include <QColor>
#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>

class QLabel;
class QWidget;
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
// One account of an account search: avatar, name, "@username", a status
// line (when not empty, in statusColor) and "Seleziona" (primary, enabled
// when selectable) or, once chosen, "Cambia". Object names start with
// prefix: <prefix>Row / <prefix>Chosen, <prefix>Select, <prefix>Change; the
// status line is named statusName.
struct EnrolAccountRow {
    QString prefix;
    QString status;
    QString statusName;
    QColor statusColor;
    bool selectable = true;
    std::function<void()> onSelect;
    std::function<void()> onChange;
};
QWidget* enrolAccountRow(const QJsonObject& account, bool chosen, const EnrolAccountRow& row);
// "YYYY-MM-DD".
QString enrolDate(const QDate& d);

}  // namespace enrol_ui
