/*
 * Shows today's date as a caption and keeps a drifting glow widget behind it. The glow is a child
 * of a host further up the widget tree, so the hero looks the host up when shown, creates the glow
 * there and realigns it on its own moves and resizes and on the host's. The glow repaints itself
 * from the ambient value of the motion scope around it.
 */
#include "widgets/home_hero.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/wall_clock.h"
#include "l10n/app_lang.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/home_motion.h"
#include "widgets/layout.h"
#include "utils/calendar_names.h"

#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <cmath>

namespace {

const char* const kGlowHostProperty = "movaraHeroGlowHost";

// The colour fades to full transparency exactly at the radius, so the square that is filled shows
// no edge. A strength of 0.32 falls to 0.144 at 45% of the way out.
void paintBlob(QPainter& p, QPointF centre, double radius, double strength, const QColor& accent) {
    if (radius <= 0 || strength <= 0) return;
    QRadialGradient g(centre, radius);
    g.setColorAt(0, colors::withAlpha(accent, std::clamp(strength, 0.0, 1.0)));
    g.setColorAt(0.45, colors::withAlpha(accent, std::clamp(0.45 * strength, 0.0, 1.0)));
    g.setColorAt(1, colors::withAlpha(accent, 0));
    p.fillRect(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), g);
}

}  // namespace

// --- glow --------------------------------------------------------------------------

HeroGlow::HeroGlow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("heroGlow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followAmbient(this, [this] { update(); });
}

double HeroGlow::phase() const { return HomeMotion::ambientOf(this); }

void HeroGlow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = phase();
    // Whole sine periods make t = 0 and t = 1 the same picture, so the loop restarts without a
    // jump. c runs a quarter period ahead of s, which turns the drift into an oval instead of a
    // line.
    const double s = std::sin(2 * M_PI * t);
    const double c = std::sin(2 * M_PI * (t + 0.25));
    const double a = ClientColors::isLight() ? 0.16 : 0.32;
    const double W = width();
    const double k = WindowMetrics::scale();
    const QColor accent = AppColors::primary();
    paintBlob(p, QPointF(W * (0.78 + 0.03 * c), (200 + 10 * s) * k), 200 * (1 + 0.06 * s) * k, a * (0.85 + 0.15 * s), accent);
    paintBlob(p, QPointF(W * (0.16 - 0.03 * c), (250 - 8 * s) * k), 150 * (1 - 0.05 * s) * k,
              a * 0.45 * (0.85 - 0.15 * s), accent);
}

// --- hero --------------------------------------------------------------------------

QString HomeHero::dateLabel(const QDate& date) {
    // An invalid QDate reports 0 for weekday and month; the clamp keeps both name lookups within
    // their lists.
    const int wd = std::clamp(date.dayOfWeek(), 1, 7);
    const int m = std::clamp(date.month(), 1, 12);
    const bool en = AppLang::isEnglish();
    const QString weekday = calendar_names::weekday(wd, en), month = calendar_names::month(m, en);
    if (en) return QStringLiteral("%1, %2 %3").arg(weekday, month).arg(date.day());
    return QStringLiteral("%1 %2 %3").arg(weekday).arg(date.day()).arg(month);
}

void HomeHero::markGlowHost(QWidget* host) { host->setProperty(kGlowHostProperty, true); }

HomeHero::HomeHero(bool wide, QWidget* parent) : QWidget(parent), m_wide(wide) {
    setObjectName(QStringLiteral("homeHero"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(4), px(6), px(4), 0);
    ui::TextStyle style = ui::TextStyle::of(wide ? 13 : 12, 800, AppColors::primary());
    style.letterSpacing = 1.8;
    m_caption = ui::text(QString(), style, this);
    m_caption->setObjectName(QStringLiteral("homeHeroCaption"));
    column->addWidget(m_caption);
    refresh();
}

HomeHero::~HomeHero() {
    // The glow belongs to the host and would outlive the hero. If the host went first, the
    // QPointer is already null.
    if (m_glow) m_glow->deleteLater();
}

QString HomeHero::caption() const { return m_caption->text(); }

void HomeHero::refresh() { m_caption->setText(dateLabel(core::currentDate()).toUpper()); }

void HomeHero::placeGlow() {
    QWidget* host = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (w->property(kGlowHostProperty).toBool()) {
            host = w;
            break;
        }
    }
    if (!host) host = parentWidget();
    if (!host) return;
    // The glow and the event filter are made anew only for a different host; otherwise the
    // existing glow is just moved.
    if (host != m_host) {
        if (m_host) m_host->removeEventFilter(this);
        m_host = host;
        host->installEventFilter(this);
        if (m_glow) m_glow->deleteLater();
        m_glow = new HeroGlow(host);
        m_glow->show();
    }
    const QPoint at = mapTo(host, QPoint(0, 0));
    const double inset = TopBarInset::of(this);
    // The inset raises the top and lengthens the height by the same amount, so the lower edge
    // stays put: with an inset of 50 the glow runs from 66 above the hero's top to 384 below it.
    const int top = at.y() - px(16 + inset);
    m_glow->setGeometry(at.x() - px(60), top, width() + px(120), px(400 + inset));
    m_glow->lower();
}

void HomeHero::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    placeGlow();
}

void HomeHero::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (isVisible()) placeGlow();
}

void HomeHero::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isVisible()) placeGlow();
}

bool HomeHero::eventFilter(QObject* watched, QEvent* event) {
    // A move event tells of a shift within the direct parent only. When a widget between host and
    // hero moves, the host's resize or layout request is what brings the glow back in line.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) && isVisible())
        placeGlow();
    return QWidget::eventFilter(watched, event);
}
