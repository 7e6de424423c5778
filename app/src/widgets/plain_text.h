#pragma once
// Text from other people (names, comments, file names, anything the backend
// sends) is shown as typed. Qt's labels, tooltips and message boxes guess
// rich text from the text itself: a user named "<font size=6>…</font>" or
// "<img src=…>" would be drawn as HTML on everybody else's screen, pictures
// loaded from the local disk included. So:
//
// - the kit's text helpers (ui::text, ui::keptText, WrapLabel, toasts, dialog
//   titles) make plain text labels;
// - installPlainText() (at start, as the program does) turns every other
//   label still on the automatic format into plain text when it is first
//   polished and shows every widget's tooltip as plain text;
// - a label that wants rich text opts in with setRichText and builds its
//   text from escaped pieces (richPiece); its document shows only the
//   program's own pictures ("movara-…" addresses, the emoji): no "file:",
//   "qrc:" or "data:" picture, no bare path (Qt would read those before it
//   asks any resource provider). A label set to Qt::RichText by hand gets
//   the same rule when it is first polished;
// - a custom tooltip goes through showPlainToolTip, a model's tooltip role
//   through plainToolTip.

#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace ui {

// Once per program: the plain text guard for labels, tooltips and rich-text pictures.
void installPlainText();
bool plainTextInstalled();

// The label shows html as rich text (set again with QLabel::setText later,
// the picture rule stays). Every outside piece of html goes through richPiece.
void setRichText(QLabel* label, const QString& html);
// An outside text as a piece of a rich text: escaped, line breaks kept.
QString richPiece(const QString& text);
// A tooltip text that Qt shows literally: the text itself once the guard is
// installed (Qt's tooltip label is then plain text), else an escaped
// paragraph (Qt takes a tooltip that looks like markup for rich text).
QString plainToolTip(const QString& text);
// QToolTip::showText with the text shown literally.
void showPlainToolTip(const QPoint& globalPos, const QString& text, QWidget* widget, const QRect& rect = QRect());

}  // namespace ui
