#include "widgets/elided_text.h"

#include "widgets/kit_accessible.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

ElidedText::ElidedText(const QString& text, const QFont& font, const QColor& color, int maxLines, double lineHeight,
                       QWidget* parent)
    : QWidget(parent), m_text(text), m_color(color), m_maxLines(std::max(1, maxLines)), m_lineHeight(lineHeight) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A screen reader reads it as a label (widgets/kit_accessible).
    kit_accessible::install();
}

void ElidedText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    m_lines.clear();
    updateGeometry();
    update();
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void ElidedText::setColor(const QColor& color) {
    m_color = color;
    update();
}

double ElidedText::lineStep() const {
    const QFontMetricsF fm(font());
    return m_lineHeight > 0 ? std::max(fm.height(), font().pixelSize() > 0 ? font().pixelSize() * m_lineHeight
                                                                           : font().pointSizeF() * m_lineHeight)
                            : fm.lineSpacing();
}

WrappedLines wrapLines(const QString& text, const QFont& font, double width, int maxLines) {
    WrappedLines out;
    if (text.isEmpty()) return out;
    const QFontMetricsF fm(font);
    QTextLayout layout(text, font);
    QTextOption option;
    // Lines break between words only: a word too long for a line ends the
    // text there, cut with "…" ("Spinni…", never "Spinnin" over "g").
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (out.lines.size() + 1 >= std::max(1, maxLines) || line.naturalTextWidth() > width + 0.5) {
            // The last allowed line takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            const QString cut = fm.elidedText(rest, Qt::ElideRight, width);
            out.lines.append(cut);
            out.elided = cut != rest;
            break;
        }
        out.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return out;
}

QStringList ElidedText::linesAt(int width) const {
    if (m_text.isEmpty() || width <= 0) return {};
    return m_lines.at(width, [this](int w) { return wrapLines(m_text, font(), w, m_maxLines); }).lines;
}

int ElidedText::heightForWidth(int width) const {
    const int lines = std::max<int>(1, int(linesAt(width).size()));
    return int(std::ceil(lines * lineStep()));
}

QSize ElidedText::sizeHint() const {
    const QFontMetricsF fm(font());
    const int natural = int(std::ceil(fm.horizontalAdvance(m_text))) + 1;
    const int w = std::min(natural, int(fm.averageCharWidth() * 48));
    return {w, heightForWidth(w)};
}

QSize ElidedText::minimumSizeHint() const {
    return {0, int(std::ceil(lineStep()))};
}

void ElidedText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(m_color);
    const double step = lineStep();
    const QFontMetricsF fm(font());
    const double inset = (step - fm.height()) / 2.0;
    double y = 0;
    for (const QString& line : linesAt(width())) {
        p.drawText(QRectF(0, y + inset, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += step;
    }
}

void ElidedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        m_lines.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
