#pragma once
// What a person reads on a label or a tooltip: the text itself when Qt draws
// it as plain text, else the text of the rich text it draws. A hostile name
// such as "<b>x</b><img src=…>" is shown literally only when this gives the
// name back.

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

// The tooltip shown now (Qt guesses its format from the text).
inline QString shownToolTip() { return QToolTip::isVisible() ? shownText(QToolTip::text(), Qt::AutoText) : QString(); }

}  // namespace testsupport
