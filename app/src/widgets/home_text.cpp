/*
 * Lays text out for a given width and paints it through a cached raster, next to a small widget
 * for tinted icons. Size hints and painting share the same metrics and wrapped lines, so the
 * height a layout reserves agrees with what is drawn. A change of text or look drops metrics,
 * lines and raster together. The raster then compares a key on each paint and runs the drawing
 * callback only when that key differs.
 */
#include "widgets/home_text.h"

#include "config/window_metrics.h"
#include "icons/icon_library.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

HomeText::HomeText(const QString& text, const ui::TextStyle& style, HomeTextOptions options, QWidget* parent)
    : QWidget(parent), m_text(style.upperCase ? text.toUpper() : text), m_style(style), m_options(options) {
    setObjectName(QStringLiteral("homeText"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HomeText::setText(const QString& text) {
    const QString shown = m_style.upperCase ? text.toUpper() : text;
    // Compared after upper-casing, so in an upper-case style a change of case alone costs no new
    // layout.
    if (shown == m_text) return;
    m_text = shown;
    forgetLayout();
    updateGeometry();
    update();
}

// The three caches depend on one another: keeping one after a font change would pair old line
// breaks with new metrics, or blit old glyphs.
void HomeText::forgetLayout() {
    m_lines.clear();
    m_metrics.reset();
    m_raster.invalidate();
}

const HomeText::Metrics& HomeText::metrics() const {
    if (!m_metrics) {
        Metrics m;
        m.font = m_style.font();
        const QFontMetricsF fm(m.font);
        // Rounded up with 1 px to spare, so that text given its own natural width isn't wrapped or
        // cut by a rounding error.
        m.naturalWidth = int(std::ceil(fm.horizontalAdvance(m_text))) + 1;
        m.ellipsisWidth = int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))) + 1;
        m.lineHeight = fm.height();
        // With a factor of 1.06 and a font size of 20 px the step is ceil(21.2) = 22 px. At least
        // 1, so lines always advance.
        m.lineStep = m_options.lineHeight > 0 ? std::max(1, int(std::ceil(pxF(m_style.size) * m_options.lineHeight)))
                                              : std::max(1, int(std::ceil(fm.lineSpacing())));
        m_metrics = m;
    }
    return *m_metrics;
}

const WrappedLines& HomeText::layOut(int width) const {
    return m_lines.at(width, [this](int w) {
        QString text = m_text;
        // Qt's text layout breaks at the Unicode line separator, not at '\n'.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        return wrapLines(text, metrics().font, std::max(1, w), m_options.maxLines);
    });
}

QStringList HomeText::shownLines() const { return layOut(width()).lines; }

bool HomeText::isElided() const { return layOut(width()).elided; }

int HomeText::heightForWidth(int width) const {
    const int lines = int(layOut(width).lines.size());
    if (lines == 0) return 0;
    const Metrics& m = metrics();
    // The last line takes the font's full height when that exceeds the step: 3 lines with a step
    // of 20 and a height of 24 need 40 + 24 = 64, or descenders would be clipped.
    return m.lineStep * (lines - 1) + int(std::ceil(std::max<double>(m.lineHeight, m.lineStep)));
}

QSize HomeText::sizeHint() const {
    const int w = metrics().naturalWidth;
    return QSize(w, heightForWidth(w));
}

QSize HomeText::minimumSizeHint() const {
    // Narrow enough for an ellipsis alone, but as high as the text needs at the present width, or
    // at its natural width while there is none.
    return QSize(metrics().ellipsisWidth, heightForWidth(width() > 0 ? width() : sizeHint().width()));
}

void HomeText::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) {
        forgetLayout();
        update();
    }
}

void HomeText::paintEvent(QPaintEvent*) {
    const QColor color = m_style.color.isValid() ? m_style.color : palette().color(QPalette::WindowText);
    // Holds what can alter the pixels, including the px scale. The line limit and line height are
    // left out because the options are set only in the constructor.
    const quint64 key = qHashMulti(0x51ed, m_text, color.rgba(), qRound(m_style.size * 100), m_style.weight,
                                   qRound(m_style.letterSpacing * 100), px(100), int(m_options.alignment));
    QPainter p(this);
    m_raster.paint(this, p, key, [&](QPainter& r) {
        const Metrics& m = metrics();
        r.setRenderHint(QPainter::TextAntialiasing);
        r.setFont(m.font);
        r.setPen(color);
        const WrappedLines& laid = layOut(width());
        // Each line centred in its step, as a line height does.
        double y = std::max(0.0, (m.lineStep - m.lineHeight) / 2.0);
        for (const QString& line : laid.lines) {
            r.drawText(QRectF(0, y, width(), m.lineHeight + 1), int(m_options.alignment | Qt::AlignTop) | Qt::TextSingleLine,
                       line);
            y += m.lineStep;
        }
    });
}

// --- raster ---------------------------------------------------------------------

void HomeRaster::paint(QWidget* widget, QPainter& painter, quint64 k, const std::function<void(QPainter&)>& draw) {
    const double dpr = widget->devicePixelRatioF();
    // The lowest bit is always set, so a real key is never 0, and the 0 left by invalidate() is
    // sure to force a redraw.
    const quint64 full = qHashMulti(k, widget->width(), widget->height(), qRound(dpr * 100)) | 1;
    if (full != key || image.isNull()) {
        key = full;
        ++count;
        // Sized in device pixels: 100 wide at a ratio of 1.5 makes 150. The minimum of 1 avoids a
        // null image, which would count as outdated on every paint.
        image = QImage(QSize(std::max(1, int(std::ceil(widget->width() * dpr))), std::max(1, int(std::ceil(widget->height() * dpr)))),
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter r(&image);
        r.setRenderHint(QPainter::Antialiasing);
        draw(r);
    }
    painter.drawImage(QPointF(0, 0), image);
}

// --- set icon -------------------------------------------------------------------

HomeSetIcon::HomeSetIcon(const QString& name, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

QSize HomeSetIcon::sizeHint() const { return QSize(px(m_size), px(m_size)); }

// Static, so that other painting code can draw an icon without creating a widget for it.
bool HomeSetIcon::paintNamed(QPainter& painter, const QRectF& box, const QString& name, const QColor& color) {
    return IconLibrary::paintTinted(painter, box, IconLibrary::setIconPath(name), color);
}

void HomeSetIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintNamed(p, QRectF(rect()), m_name, m_color);
}
