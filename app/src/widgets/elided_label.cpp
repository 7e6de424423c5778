#include "widgets/elided_label.h"

#include "widgets/elided_text.h"

#include <QEvent>
#include <QHash>
#include <algorithm>
#include <QFontMetrics>

namespace {

// What the one-line labels measured, by font, width and text (a width of -1:
// the whole text's width), kept for every label of that font: a list of rows
// cuts each of its texts once, and again only at a width not seen before.
constexpr qsizetype kMeasuresKept = 4096;

QString measureKey(const QFont& font, int width, const QString& text) {
    return font.key() + QLatin1Char('\x1f') + QString::number(width) + QLatin1Char('\x1f') + text;
}

QHash<QString, QString>& keptCuts() {
    static QHash<QString, QString> cuts;
    return cuts;
}

QHash<QString, int>& keptAdvances() {
    static QHash<QString, int> advances;
    return advances;
}

}  // namespace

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
    return {fullAdvance() + m.left() + m.right() + 1, fm.height() + m.top() + m.bottom()};
}

int ElidedLabel::fullAdvance() const {
    const QFont f = font();
    const QString key = measureKey(f, -1, m_full);
    QHash<QString, int>& kept = keptAdvances();
    if (const auto it = kept.constFind(key); it != kept.constEnd()) return *it;
    ++m_measurements;
    const int advance = QFontMetrics(f).horizontalAdvance(m_full);
    if (kept.size() >= kMeasuresKept) kept.clear();
    kept.insert(key, advance);
    return advance;
}

QString ElidedLabel::cutTo(int width) const {
    // Narrower than the width (rounded up): whole, without cutting.
    if (fullAdvance() < width) return m_full;
    const QFont f = font();
    const QString key = measureKey(f, width, m_full);
    QHash<QString, QString>& kept = keptCuts();
    if (const auto it = kept.constFind(key); it != kept.constEnd()) return *it;
    ++m_measurements;
    QString shown = QFontMetrics(f).elidedText(m_full, Qt::ElideRight, width);
    if (kept.size() >= kMeasuresKept) kept.clear();
    kept.insert(key, shown);
    return shown;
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

void ElidedLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    if (m_unfitted) refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) refit();
}

void ElidedLabel::refit() {
    // Made and not yet sized, it holds the size every new widget starts
    // with: it is cut once its layout (or its showing) gives it its own.
    m_unfitted = !testAttribute(Qt::WA_Resized) && !isVisible();
    const int w = m_unfitted ? 0 : contentsRect().width();
    QString shown = m_full;
    if (w > 0 && m_maxLines > 1) {
        const WrappedLines wrapped = wrapLines(m_full, font(), w, m_maxLines);
        shown = wrapped.lines.join(QLatin1Char('\n'));
    } else if (w > 0) {
        shown = cutTo(w);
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
