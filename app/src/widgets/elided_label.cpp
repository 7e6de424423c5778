#include "widgets/elided_label.h"

#include "widgets/elided_text.h"

#include <QCache>
#include <QEvent>
#include <algorithm>
#include <QFontMetrics>

namespace {

// What the one-line labels measured, by font, width and text (a width of -1:
// the whole text's width), kept for every label of that font: a list of rows
// cuts each of its texts once, and again only at a width not seen before.
// Once the cache is full the measure used longest ago makes room, so a long
// list made again finds its own measures whatever came before it.
struct Measure {
    int advance = 0;  // the whole text's width (width -1)
    QString cut;      // the text cut to the width
};

QString measureKey(const QFont& font, int width, const QString& text) {
    return font.key() + QLatin1Char('\x1f') + QString::number(width) + QLatin1Char('\x1f') + text;
}

QCache<QString, Measure>& keptMeasures() {
    static QCache<QString, Measure> kept(ElidedLabel::kMeasuresKept);
    return kept;
}

}  // namespace

qsizetype ElidedLabel::measuresKept() { return keptMeasures().size(); }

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
    QCache<QString, Measure>& kept = keptMeasures();
    if (const Measure* known = kept.object(key)) return known->advance;
    ++m_measurements;
    const int advance = QFontMetrics(f).horizontalAdvance(m_full);
    kept.insert(key, new Measure{advance, {}});
    return advance;
}

QString ElidedLabel::cutTo(int width) const {
    // Narrower than the width (rounded up): whole, without cutting.
    if (fullAdvance() < width) return m_full;
    const QFont f = font();
    const QString key = measureKey(f, width, m_full);
    QCache<QString, Measure>& kept = keptMeasures();
    if (const Measure* known = kept.object(key)) return known->cut;
    ++m_measurements;
    QString shown = QFontMetrics(f).elidedText(m_full, Qt::ElideRight, width);
    kept.insert(key, new Measure{0, shown});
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
