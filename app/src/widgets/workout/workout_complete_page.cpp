/*
 * Builds the full-window page shown after a workout and animates falling confetti behind its
 * content. The constructor lays out the widgets and rolls the random particles once; the animation
 * then only moves m_t from 0 to 1. showEvent starts that run, and paintEvent works out each
 * particle's place from m_t alone, so no positions are stored between frames. The confetti is
 * painted by the page itself, so the child widgets are drawn over it.
 */
#include "widgets/workout/workout_complete_page.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "models/workout_session.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/workout_glyphs.h"

#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {
class SuccessCircle : public QWidget {
public:
    explicit SuccessCircle(QWidget* parent) : QWidget(parent) { setFixedSize(px(120), px(120)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = ClientColors::success();
        tint.setAlphaF(0.16);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
        // The glyph is inset by a quarter on each side: a circle 120 wide gives a centred check
        // box of 60.
        paintWorkoutGlyph(p, QRectF(rect()).adjusted(width() * 0.25, height() * 0.25, -width() * 0.25, -height() * 0.25),
                          WorkoutGlyph::check, ClientColors::success(), px(6));
    }
};
}  // namespace

WorkoutCompletePage::WorkoutCompletePage(qint64 seconds, bool isTrainer, QWidget* parent)
    : QWidget(parent), m_trainer(isTrainer) {
    setObjectName(QStringLiteral("WorkoutCompletePage"));
    // Qt fills the window colour before paintEvent runs, so paintEvent draws nothing but confetti.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(px(24), px(24), px(24), px(24));
    col->addStretch(1);
    col->addWidget(new SuccessCircle(this), 0, Qt::AlignHCenter);
    col->addSpacing(px(24));
    auto* title = ui::text(AppLang::t(QStringLiteral("Allenamento Completato!")),
                           ui::TextStyle::of(28, 900, ClientColors::textPrimary()), this);
    title->setObjectName(QStringLiteral("CompleteTitle"));
    title->setAlignment(Qt::AlignCenter);
    col->addWidget(title);
    if (seconds >= 60) {
        auto* duration = new ClockLabel(workout::fmtSessionDuration(seconds), this);
        ui::TextStyle::of(16, 700, ClientColors::textSecondary()).apply(duration);
        duration->setObjectName(QStringLiteral("CompleteDuration"));
        duration->setAlignment(Qt::AlignCenter);
        col->addSpacing(px(8));
        col->addWidget(duration);
    }
    col->addStretch(1);
    // The button is a child of the page, so the captured this outlives every click.
    auto* button = new PrimaryButton(QStringLiteral("CONTINUA"), [this] { continueNow(); }, this);
    button->setObjectName(QStringLiteral("CompleteContinue"));
    button->setFullWidth(true);
    button->setFixedHeight(px(56));
    button->setMaximumWidth(px(520));
    col->addWidget(button, 0, Qt::AlignHCenter);
    button->setMinimumWidth(px(360));
    col->addSpacing(px(24));

    const QColor colors[] = {AppColors::primary(), ClientColors::success(), ClientColors::fg(0.9)};
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 66; ++i) {
        const double angle = rng->bounded(360.0) * M_PI / 180.0;
        // Speeds run from 12 up to 28; the -6 on y lifts all directions a little, as y grows
        // downwards. Colours rotate by i % 3, so 66 particles give 22 of each.
        const double force = 12 + rng->bounded(16.0);
        m_particles.append({QPointF(std::cos(angle) * force, std::sin(angle) * force - 6), colors[i % 3],
                            4 + rng->bounded(5.0), rng->bounded(6.0)});
    }
    m_confetti = new QVariantAnimation(this);
    m_confetti->setDuration(3000);
    m_confetti->setStartValue(0.0);
    m_confetti->setEndValue(1.0);
    connect(m_confetti, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_t = v.toDouble();
        update();
    });
}

// Does nothing until setOnContinue has supplied a callback.
void WorkoutCompletePage::continueNow() {
    if (m_onContinue) m_onContinue();
}

void WorkoutCompletePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_t stays at 1 after a run, so hiding and showing the page again does not replay the
    // confetti. With animations off, m_t jumps straight to 1 and paintEvent draws none.
    if (m_confetti->state() == QAbstractAnimation::Stopped && m_t == 0) {
        if (AppAnim::enabled())
            m_confetti->start();
        else
            m_t = 1.0;
    }
}

void WorkoutCompletePage::paintEvent(QPaintEvent*) {
    if (m_t <= 0 || m_t >= 1) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double frames = m_t * 180.0;  // 60 frames a second over 3 s
    const QPointF origin(width() / 2.0, 0);
    for (const Particle& particle : m_particles) {
        // The outward push slows down exponentially: at frame 40 a particle has covered about 63%
        // of its reach, at frame 180 about 99%. The reach is its velocity times 40.
        const double damp = 1 - std::exp(-frames / 40.0);
        // The fall grows with the square of time: 0.005 * 180 * 180 gives 162 units by the end.
        const QPointF pos = origin + particle.velocity * 40.0 * damp * px(1) / 1.0 +
                            QPointF(0, 0.25 * frames * frames * 0.02 * px(1));
        QColor c = particle.color;
        // Fully opaque until m_t reaches 0.2, then fading to about 0.2 just before the run ends.
        c.setAlphaF(std::clamp(1.2 - m_t, 0.0, 1.0));
        p.save();
        p.translate(pos);
        p.rotate(frames * particle.spin);
        p.fillRect(QRectF(-particle.size / 2, -particle.size / 4, particle.size, particle.size / 2), c);
        p.restore();
    }
}
