/*
 * Shows a strip above the page while no connection is reported, with the number of queued actions.
 * The connectivity signal and a repeating timer both end in check(), which acts only when the
 * state differs from the remembered one; the change then sets the text and starts a fade. The
 * queue's tick only rewrites the text. Strip and page share one column, so showing or hiding the
 * strip moves the page.
 */
#include "widgets/shell/offline_banner.h"

#include "config/client_colors.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "platform/connectivity.h"
#include "services/sync_queue.h"
#include "widgets/app_anim.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {
constexpr QRgb kStripColor = 0xFF4A2D0A;
constexpr double kIconSize = 16;
}  // namespace

OfflineBanner::OfflineBanner(platform::Connectivity& connectivity, SyncQueue& queue, QWidget* page,
                             QWidget* parent, core::Clock* clock)
    : QWidget(parent), m_connectivity(connectivity), m_queue(&queue), m_page(page) {
    setObjectName(QStringLiteral("offlineBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("offlineBannerStrip"));
    // A plain child widget does not paint its palette's window colour without this.
    m_strip->setAutoFillBackground(true);
    QPalette palette = m_strip->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kStripColor));
    m_strip->setPalette(palette);
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    auto* icon = new AppGlyphIcon(AppIcons::warning, kIconSize, ClientColors::warning(), m_strip);
    icon->setObjectName(QStringLiteral("offlineBannerIcon"));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    m_text = new QLabel(m_strip);
    m_text->setObjectName(QStringLiteral("offlineBannerText"));
    QFont font = m_text->font();
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    m_text->setFont(font);
    QPalette textPalette = m_text->palette();
    textPalette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(textPalette);
    row->addWidget(m_text, 1);
    m_opacity = new QGraphicsOpacityEffect(m_strip);
    m_opacity->setOpacity(0);
    m_strip->setGraphicsEffect(m_opacity);
    m_strip->hide();
    column->addWidget(m_strip);
    if (page) column->addWidget(page, 1);

    // The count is read again on the queue's sync tick only (and when the strip appears).
    connect(&queue, &SyncQueue::syncedTickChanged, this, [this] {
        // While online the text may go stale; setOffline reads the count anew before the strip
        // shows.
        if (m_offline) refreshCount();
    });
    connect(&connectivity, &platform::Connectivity::connectivityChanged, this, [this] { check(); });
    core::Clock& c = clock ? *clock : core::Clock::instance();
    m_timer = c.createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, &OfflineBanner::check);
    m_timer->start(kCheckIntervalMs);
    // Comes last, as it may already need the label, strip and effect. Being offline at the start
    // then shows without waiting for the first timeout.
    check();
}

OfflineBanner::~OfflineBanner() = default;

// Zero or less drops the number; 1 gives "1 azione in coda", 3 gives "3 azioni in coda".
QString OfflineBanner::textFor(int queued) {
    if (queued <= 0) return QStringLiteral("Offline — le modifiche saranno sincronizzate");
    return QStringLiteral("Offline — ") + QString::number(queued) +
           (queued == 1 ? QStringLiteral(" azione") : QStringLiteral(" azioni")) + QStringLiteral(" in coda");
}

QString OfflineBanner::stripText() const { return m_text->text(); }

double OfflineBanner::stripOpacity() const { return m_strip->isHidden() ? 0.0 : m_opacity->opacity(); }

void OfflineBanner::check() {
    const QStringList kinds = m_connectivity.connectionKinds();
    // An empty list counts as offline, as does one with "none" entries alone; a single other kind
    // makes it online.
    bool offline = true;
    for (const QString& kind : kinds) {
        if (kind != QLatin1String("none")) offline = false;
    }
    if (offline != m_offline) setOffline(offline);
}

void OfflineBanner::setOffline(bool offline) {
    m_offline = offline;
    if (offline) refreshCount();
    fadeTo(offline);
}

void OfflineBanner::refreshCount() { m_text->setText(textFor(m_queue ? m_queue->pendingCount() : 0)); }

void OfflineBanner::fadeTo(bool visible) {
    if (m_fade) m_fade->stop();
    // Starts from the current opacity, so a reversed fade does not jump: stopped at 0.4, the way
    // out runs from 0.4 to 0 and stands at 0.2 for t = 0.5. Read before show(), which clears the
    // hidden flag.
    const double from = m_strip->isHidden() ? 0.0 : m_opacity->opacity();
    const double to = visible ? 1.0 : 0.0;
    if (visible) m_strip->show();
    QPointer<QWidget> strip = m_strip;
    QPointer<QGraphicsOpacityEffect> effect = m_opacity;
    m_fade = AppAnim::run(
        this, kFadeMs,
        [strip, effect, from, to, visible](double t) {
            if (!strip || !effect) return;
            effect->setOpacity(AppAnim::lerp(from, to, t));
            // Hidden only once fully faded, which gives its height back to the page.
            if (t >= 1.0 && !visible) strip->hide();
        },
        visible ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
}
