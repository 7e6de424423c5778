#pragma once
// The kit's filled text field: fill fg(0.05), corner radius 12, no outline,
// 14 px text, the accent colour for the caret and selection; optionally with
// a small label above it. Used by the quick editors and sheets.

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

struct FormFieldLook {
    double radius = 12;
    double fill = 0.05;   // ClientColors::fg of this
    double fontPx = 14;
    double padX = 12;
    double padY = 10;
};

// The field's style sheet at the current look.
QString formFieldStyle(const FormFieldLook& look = {});
QLineEdit* formField(const QString& hint, const QString& text = QString(), const FormFieldLook& look = {});
// The same field for a text of a few lines (Enter starts a new one): as tall
// as `lines` lines, at most `maxLength` characters (0: no limit; typing past
// it inserts nothing).
QPlainTextEdit* formTextArea(const QString& hint, const QString& text, int lines, int maxLength = 0, const FormFieldLook& look = {});
// The field with its label above (12.5 px, secondary text); `field` becomes its child.
QWidget* labelledField(const QString& label, QWidget* field);
