/*
 * Sizes, places and paints the two bubble kinds of the coach conversation. A message bubble is a
 * widget as wide as its row that draws a narrower box inside it: the constructor prepares the
 * picture, the mark and the text view, bubbleSize() measures them for a row width, and each resize
 * calls place(), which stores the box that paintEvent() then fills. The text and the mark are
 * child widgets, while the picture is painted directly into the room place() leaves for it. The
 * typing bubble is driven by a timer loop that runs while it is shown, its dots computed from the
 * elapsed time.
 */
#include "widgets/coach/coach_bubbles.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "widgets/app_anim.h"
#include "widgets/coach/coach_text_view.h"
#include "widgets/layout.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kPadH = 14;
constexpr double kPadV = 10;
constexpr double kImageGap = 8;
constexpr double kMarkGap = 6;

// A rounded box whose lower corner on one side is tighter.
QPainterPath bubblePath(const QRectF& r, double radius, double tail, bool tailRight) {
    // The outline runs clockwise from the top edge, so each arc sweeps -90 degrees. Only the two
    // lower radii depend on the side, and the box must be at least two radii wide and high for the
    // arcs not to overlap.
    const double bl = tailRight ? radius : tail;
    const double br = tailRight ? tail : radius;
    QPainterPath path;
    path.moveTo(r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
    path.closeSubpath();
    return path;
}

// Shared by the reply bubble and the typing bubble, so that both have the same ground when one
// takes the other's place.
QColor coachFill() { return ClientColors::isLight() ? QColor(Qt::white) : ClientColors::elevated(); }

}  // namespace

// The smallest of three limits wins. At a scale of 1, a 700 px window with a 680 px row gives 546
// (78 % of 700), while a 1000 px window with a 900 px row is held to 620. Without a host the row
// stands in for the window.
double coach_bubble::maxWidthFor(const QWidget* host, double rowWidth) {
    const QWidget* window = host ? host->window() : nullptr;
    const double windowWidth = window ? pxF(WindowMetrics::logicalWidth(window)) : rowWidth;
    return std::max(0.0, std::min({windowWidth * kWindowShare, pxF(kMaxWidth), rowWidth}));
}

CoachBubble::CoachBubble(const CoachMessage& message, QWidget* parent) : QWidget(parent), m_user(message.isUser()) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const QColor ink = m_user ? QColor(Qt::white) : ClientColors::textPrimary();
    if (message.image) {
        QPixmap full;
        full.loadFromData(*message.image);
        if (!full.isNull()) {
            const QSize box(px(coach_bubble::kImageWidth), px(coach_bubble::kImageHeight));
            // Scaled until it covers the box, then cropped equally on both sides: a 400x400
            // picture becomes 220x220 and loses 27 px at the top and 28 at the bottom to fit
            // 220x165, at a scale of 1.
            const QPixmap scaled = full.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            m_picture = scaled.copy((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2, box.width(), box.height());
        }
    }
    // Also reached when the bytes are there but can't be decoded, so the message still shows that
    // a picture belonged to it.
    if (m_picture.isNull() && (message.hadImage || message.image)) {
        m_mark = new QWidget(this);
        m_mark->setObjectName(QStringLiteral("coachImageMark"));
        QColor dim = ink;
        dim.setAlphaF(0.75);
        auto* row = ui::hbox({new AppGlyphIcon(AppIcons::gallery, 14, dim), ui::gap(6),
                              ui::text(AppLang::t(QStringLiteral("Immagine allegata")), ui::TextStyle::of(12, 500, dim)),
                              ui::stretch()});
        m_mark->setLayout(row);
    }
    // A reply gets a text view even when it is empty, but a user's message without text gets none.
    // Code using m_text must therefore allow for null.
    if (!message.text.isEmpty() || !m_user) {
        m_text = new CoachTextView(this);
        CoachTextView::Look look;
        look.color = ink;
        look.dim = m_user ? QColor(255, 255, 255, 190) : ClientColors::textSecondary();
        look.faint = ClientColors::isLight() ? QColor(0, 0, 0, 17) : QColor(255, 255, 255, 20);
        m_text->setLook(look);
        if (m_user) {
            m_text->setPlainText(message.text);
        } else {
            m_text->setMarkdown(message.text);
        }
        m_text->setObjectName(m_user ? QStringLiteral("coachUserText") : QStringLiteral("coachReplyText"));
    }
}

// The widest part plus the padding sets the width, up to the limit; the height then follows from
// the text wrapped at the inner width. Text 100 px wide gives a bubble of 128 with 14 px on each
// side. place() stacks the same parts with the same gaps, so a change to one belongs in the other.
QSize CoachBubble::bubbleSize(int width) const {
    const double maxBubble = coach_bubble::maxWidthFor(this, width);
    const double pad = pxF(kPadH);
    double content = 0;
    if (!m_picture.isNull()) content = std::max(content, double(m_picture.width()));
    if (m_mark) content = std::max(content, double(m_mark->sizeHint().width()));
    if (m_text) content = std::max(content, double(m_text->naturalWidth()));
    const double bubbleWidth = std::min(maxBubble, content + 2 * pad);
    const int inner = std::max(1, int(bubbleWidth - 2 * pad));
    double h = 0;
    // The gap under the picture or the mark is added only when text follows, so a bubble with a
    // picture alone keeps equal padding above and below.
    const bool hasText = m_text && !m_text->blocks().isEmpty();
    if (!m_picture.isNull()) h += m_picture.height() + (hasText ? pxF(kImageGap) : 0);
    if (m_mark) h += m_mark->sizeHint().height() + (hasText ? pxF(kMarkGap) : 0);
    if (m_text) h += m_text->heightForWidth(inner);
    return QSize(int(std::ceil(bubbleWidth)), int(std::ceil(h + 2 * pxF(kPadV))));
}

int CoachBubble::heightForWidth(int width) const { return bubbleSize(width).height(); }

QSize CoachBubble::sizeHint() const {
    // The height depends on the row's width, so the parent's width is taken as the likely row; 400
    // only serves a bubble that has no parent yet.
    const int w = parentWidget() ? parentWidget()->width() : 400;
    return QSize(w, heightForWidth(w));
}

void CoachBubble::resizeEvent(QResizeEvent*) { place(); }

// Runs on resize, so the box is empty until the widget gets its first size. A user's bubble is
// pushed to the right end of the row.
void CoachBubble::place() {
    const QSize size = bubbleSize(width());
    const int x = m_user ? width() - size.width() : 0;
    m_bubble = QRect(x, 0, size.width(), size.height());
    const int padH = px(kPadH);
    int y = px(kPadV);
    const int inner = std::max(1, size.width() - 2 * padH);
    const bool hasText = m_text && !m_text->blocks().isEmpty();
    if (!m_picture.isNull()) y += m_picture.height() + (hasText ? px(kImageGap) : 0);
    if (m_mark) {
        const int markH = m_mark->sizeHint().height();
        const int markW = std::min(inner, m_mark->sizeHint().width());
        m_mark->setGeometry(m_user ? x + size.width() - padH - markW : x + padH, y, markW, markH);
        y += markH + (hasText ? px(kMarkGap) : 0);
    }
    if (m_text) m_text->setGeometry(x + padH, y, inner, m_text->heightForWidth(inner));
    update();
}

void CoachBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel so that the 1 px hairline falls on whole pixels and isn't cut at
    // the widget's edge.
    const QRectF r = QRectF(m_bubble).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = bubblePath(r, pxF(coach_bubble::kRadius), pxF(coach_bubble::kTailRadius), m_user);
    if (m_user) {
        p.fillPath(path, AppColors::primary());
    } else {
        p.fillPath(path, coachFill());
        p.setPen(QPen(ClientColors::border(), 1));
        p.drawPath(path);
    }
    if (!m_picture.isNull()) {
        const int padH = px(kPadH);
        // QRect::right() is the last pixel inside the box, hence the + 1 to reach its real edge.
        const QRectF image(m_user ? m_bubble.right() + 1 - padH - m_picture.width() : m_bubble.left() + padH,
                           m_bubble.top() + px(kPadV), m_picture.width(), m_picture.height());
        QPainterPath clip;
        clip.addRoundedRect(image, pxF(10), pxF(10));
        p.save();
        p.setClipPath(clip);
        p.drawPixmap(image.topLeft(), m_picture);
        p.restore();
    }
}

// --- the typing indicator ----------------------------------------------------------

constexpr int CoachTypingBubble::kDelaysMs[3];

CoachTypingBubble::CoachTypingBubble(QWidget* parent) : QWidget(parent), m_loop(new AppLoop(this, kPeriodMs)) {
    setObjectName(QStringLiteral("coachTyping"));
    connect(m_loop, &AppLoop::tick, this, [this] {
        // Read from the clock instead of summed per tick, so late or skipped ticks don't slow the
        // fade.
        m_elapsed = core::Clock::instance().monotonicMs() - m_startedAt;
        update();
    });
}

// Each dot fades from 0.25 to 1 over a period and then drops back. Dot 1 at 610 ms is 450 ms into
// its own cycle, a phase of 0.5, which gives 0.625.
double CoachTypingBubble::dotOpacity(int dot, qint64 elapsedMs) {
    const qint64 t = elapsedMs - kDelaysMs[std::clamp(dot, 0, 2)];
    // Before its delay has passed a dot rests at its faintest; the remainder below would be
    // negative here.
    if (t < 0) return 0.25;
    const double phase = double(t % kPeriodMs) / kPeriodMs;
    return 0.25 + 0.75 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(phase);
}

QSize CoachTypingBubble::sizeHint() const { return QSize(px(32 + 2 * kPadH), px(10 + 2 * 14)); }

// Each showing starts the fade afresh, and the loop is stopped again on hiding so that an unseen
// indicator causes no repaints.
void CoachTypingBubble::showEvent(QShowEvent*) {
    m_elapsed = 0;
    m_startedAt = core::Clock::instance().monotonicMs();
    m_loop->start();
}

void CoachTypingBubble::hideEvent(QHideEvent*) { m_loop->stop(); }

void CoachTypingBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSize hint = sizeHint();
    const QRectF r(0.5, 0.5, hint.width() - 1, hint.height() - 1);
    const double radius = pxF(coach_bubble::kRadius);
    p.setPen(QPen(ClientColors::border(), 1));
    p.setBrush(coachFill());
    p.drawRoundedRect(r, radius, radius);
    const QRectF box(r.center().x() - pxF(16), r.center().y() - pxF(5), pxF(32), pxF(10));
    const double d = pxF(6);
    QColor ink = ClientColors::textSecondary();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QColor c = ink;
        c.setAlphaF(dotOpacity(i, m_elapsed));
        p.setBrush(c);
        // Spreads three 6 px dots over the 32 px box, at 0, 13 and 26 before scaling, so the last
        // one ends on the box's edge.
        const double x = box.left() + i * (box.width() - d) / 2;
        p.drawEllipse(QRectF(x, box.center().y() - d / 2, d, d));
    }
}
