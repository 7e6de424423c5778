#pragma once
// What a person reads on a label or a tooltip: the text itself when Qt draws
// it as plain text, else the text of the rich text it draws. A hostile name
// such as "<b>x</b><img src=…>" is shown literally only when this gives the
// name back.

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTextDocumentFragment>
#include <QToolTip>

namespace testsupport {

// The markup other people may put in their names: bold, and a local picture.
inline const QString kHostileName = QStringLiteral("<b>x</b><img src=\"file:///etc/hostname\">");

inline bool drawnAsRichText(const QString& text, Qt::TextFormat format) {
    return format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
}

inline QString shownText(const QString& text, Qt::TextFormat format) {
    return drawnAsRichText(text, format) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

inline QString shownText(const QLabel* label) { return label ? shownText(label->text(), label->textFormat()) : QString(); }

// The label Qt draws the shown tooltip on (its own QTipLabel, a window of
// its own), or none while no tooltip shows.
inline QLabel* shownToolTipLabel() {
    if (!QToolTip::isVisible()) return nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible()) return static_cast<QLabel*>(w);
    return nullptr;
}

// What the shown tooltip reads: its label's text as that label draws it
// (its text format decides), not the text that was handed to Qt.
inline QString shownToolTip() { return shownText(shownToolTipLabel()); }

}  // namespace testsupport
