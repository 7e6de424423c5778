#include "widgets/elided_label.h"

#include "widgets/elided_text.h"

#include <QEvent>
#include <algorithm>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refit();
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_full) return;
    m_full = text;
    refit();
    updateGeometry();
}

void ElidedLabel::setMaxLines(int lines) {
    lines = std::max(1, lines);
    if (lines == m_maxLines) return;
    m_maxLines = lines;
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(lines > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    policy.setHeightForWidth(lines > 1);
    setSizePolicy(policy);
    refit();
    updateGeometry();
}

int ElidedLabel::heightForWidth(int width) const {
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    const qsizetype lines = m_maxLines > 1 && inner > 0 ? std::max<qsizetype>(1, wrapLines(m_full, font(), inner, m_maxLines).lines.size()) : 1;
    return int(lines) * fm.lineSpacing() - fm.leading() + m.top() + m.bottom();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return {fm.horizontalAdvance(m_full) + m.left() + m.right() + 1, fm.height() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    return {fm.horizontalAdvance(QStringLiteral("…")) + m.left() + m.right(), fm.height() + m.top() + m.bottom()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() {
    const int w = contentsRect().width();
    QString shown = m_full;
    if (w > 0 && m_maxLines > 1) {
        const WrappedLines wrapped = wrapLines(m_full, font(), w, m_maxLines);
        shown = wrapped.lines.join(QLatin1Char('\n'));
    } else if (w > 0) {
        shown = QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, w);
    }
    if (shown != text()) QLabel::setText(shown);
    // Cut or not: what the lines hold against the whole text, spaces aside.
    QString joined = shown;
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_elided = w > 0 && joined.simplified() != m_full.simplified();
    // The whole text in the tooltip while it is cut; a tooltip set by the
    // label's user stays.
    if (m_elided && (toolTip().isEmpty() || m_ownTip)) {
        setToolTip(m_full);
        m_ownTip = true;
    } else if (!m_elided && m_ownTip) {
        setToolTip(QString());
        m_ownTip = false;
    }
}
