/*
 * Draws an onboarding checklist as a card and, once each step is done, turns it into a short
 * celebration that collapses and reports back. The constructor and setSteps() both go through
 * build(), which replaces the card's body and picks the checklist or the final message by
 * m_celebrating. _celebrate() sets that flag, rebuilds, fires the confetti overlay and chains two
 * clock delays: one until the card hides and shrinks, one until m_onCelebrated runs. The confetti
 * and the close button sit outside the layout, so build() and resizeEvent() keep their place and
 * stacking order by hand. Reduced motion skips the fade, the confetti and the collapse but keeps
 * both delays.
 */
#include "widgets/home/start_here_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "widgets/focus_mark.h"
#include "widgets/home_motion.h"
#include "widgets/home_panel.h"
#include "widgets/home_text.h"
#include "widgets/layout.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace {

// An id other than the three tested gets the "people" icon, so a new kind of step still shows a
// badge.
QString stepIcon(const QString& id) {
    if (id == QLatin1String("weight")) return QStringLiteral("speedometer2");
    if (id == QLatin1String("photo")) return QStringLiteral("camera");
    if (id == QLatin1String("workout")) return QStringLiteral("activity");
    return QStringLiteral("people");
}

QColor startHereFaintInk() { return ClientColors::textTertiary(); }

// Moves each channel the fraction t of its way to 1 and keeps the alpha: t = 0 gives the colour
// itself, t = 1 white. A channel of 0.2 with t = 0.45 becomes 0.2 + 0.8 × 0.45 = 0.56.
QColor mixWhite(const QColor& c, double t) {
    return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                            float(c.blueF() + (1 - c.blueF()) * t), c.alphaF());
}

// The 38 px badge: the step's icon on a tint while open, a tick on the accent once done.
class StepBadge : public QWidget {
public:
    StepBadge(const QString& icon, bool done) : m_icon(icon), m_done(done) { setFixedSize(px(38), px(38)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        p.setPen(Qt::NoPen);
        p.setBrush(m_done ? accent : colors::withAlpha(accent, 0.13));
        p.drawRoundedRect(QRectF(rect()), pxF(11), pxF(11));
        // Half of the 18 px icon, 9 px, is taken off the centre on both axes, which centres the
        // box in the badge.
        const QRectF box(QRectF(rect()).center() - QPointF(pxF(9), pxF(9)), QSizeF(pxF(18), pxF(18)));
        HomeSetIcon::paintNamed(p, box, m_done ? QStringLiteral("check-lg") : m_icon, m_done ? onAccent() : accent);
    }

private:
    QString m_icon;
    bool m_done;
};

// One step: its frame (next, done or open), badge, texts and arrow.
class StepRow : public QWidget {
public:
    // Everything shown is fixed here from the step, so a change of state needs a new row; build()
    // makes one. The "next" flag affects just the colours of the frame and the arrow.
    StepRow(const StartHereStep& step, bool next) : m_done(step.done), m_next(next) {
        // A search by this name must expect two widgets, since build() gives the enclosing
        // Pressable the same anchorKey.
        setObjectName(step.anchorKey.isEmpty() ? QStringLiteral("homeStartHereStep") : step.anchorKey);
        setProperty("stepId", step.id);
        setProperty("stepDone", step.done);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(10), px(10), px(12), px(10));
        row->setSpacing(0);
        row->addWidget(new StepBadge(stepIcon(step.id), step.done), 0, Qt::AlignVCenter);
        row->addSpacing(px(12));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        auto* title = new HomeText(step.title, ui::TextStyle::of(14, 700, step.done ? startHereFaintInk() : ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("homeStartHereStepTitle"));
        texts->addWidget(title);
        auto* sub = new HomeText(step.done ? AppLang::t(QStringLiteral("Fatto")) : step.subtitle,
                                 ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        sub->setObjectName(QStringLiteral("homeStartHereStepSubtitle"));
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        // A finished step loses its arrow, and the texts take up the freed width through their
        // stretch of 1.
        if (!step.done) {
            row->addSpacing(px(8));
            row->addWidget(new HomeSetIcon(QStringLiteral("arrow-right-short"), 20, next ? AppColors::primary() : startHereFaintInk()), 0,
                           Qt::AlignVCenter);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool light = ClientColors::isLight();
        const double bw = light ? 1.0 : 0.75;
        // The pen is centred on the outline, so the rectangle shrinks by half its width on each
        // side. With a pen of 1.0 that is 0.5, and the stroke stays inside the widget instead of
        // being clipped.
        const QRectF r = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        const QColor accent = AppColors::primary();
        // Finished rows have no fill or border; the badge and the faint title carry the state.
        if (m_done) return;
        if (m_next) {
            p.setBrush(colors::withAlpha(accent, light ? 0.06 : 0.08));
            p.setPen(QPen(colors::withAlpha(accent, 0.35), bw));
        } else {
            p.setBrush(ClientColors::fg(0.03));
            p.setPen(QPen(ClientColors::fg(light ? 0.08 : 0.07), bw));
        }
        p.drawRoundedRect(r, pxF(14), pxF(14));
    }

private:
    bool m_done;
    bool m_next;
};

// The small close control of the top right corner.
class HideButton : public FocusPressable {
public:
    explicit HideButton(std::function<void()> onTap) {
        setObjectName(QStringLiteral("homeStartHereHide"));
        setFixedSize(px(26), px(26));
        // The button paints a glyph and no text, so assistive tools need this name to announce it.
        setAccessibleName(AppLang::t(QStringLiteral("Nascondi")));
        setToolTip(AppLang::t(QStringLiteral("Nascondi")));
        setOnPressed(std::move(onTap));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.06));
            p.drawEllipse(QRectF(rect()));
        }
        const QRectF box(QRectF(rect()).center() - QPointF(pxF(7), pxF(7)), QSizeF(pxF(14), pxF(14)));
        HomeSetIcon::paintNamed(p, box, QStringLiteral("x-lg"), ClientColors::textSecondary());
        paintFocusMark(p, QRectF(rect()), 13);
    }
    // Half of the 26 px side, so the focus ring is a circle like the hover disc. It matches the
    // radius passed to paintFocusMark().
    double focusRingRadius() const override { return 13; }
};

}  // namespace

// One burst of 26 pieces from the top centre, falling under gravity with
// drag, in the accent's tones and the theme's green; 900 ms.
class StartHereConfetti : public QWidget {
public:
    // The overlay covers the whole card and is raised above it, so it has to let mouse events
    // through or the controls below could not be clicked.
    explicit StartHereConfetti(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("homeStartHereConfetti"));
        m_anim = new QVariantAnimation(this);
        m_anim->setStartValue(0.0);
        m_anim->setEndValue(1.0);
        m_anim->setDuration(900);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant&) { update(); });
    }
    bool running() const { return m_anim->state() == QAbstractAnimation::Running; }
    // Draws the random values once per burst; paintEvent() then derives each position from them
    // and the elapsed time, so a piece keeps its path from frame to frame.
    void fire() {
        const QColor accent = AppColors::primary();
        const QColor palette[] = {accent, mixWhite(accent, 0.45), accentDeep(0.1), ClientColors::success()};
        m_pieces.clear();
        QRandomGenerator* rng = QRandomGenerator::global();
        for (int i = 0; i < 26; ++i) {
            Piece piece;
            // A full turn in radians: pieces leave in all directions. Those with a negative vy
            // start upwards, out of the widget, and gravity brings them back.
            const double angle = rng->bounded(6.283185307179586);
            const double force = 6 + rng->bounded(12.0);
            piece.vx = std::cos(angle) * force;
            piece.vy = std::sin(angle) * force;
            piece.w = 20 + rng->bounded(10.0);
            piece.h = piece.w / 2;
            piece.spin = rng->bounded(12.0) - 6;
            // The four tones take turns; with 26 pieces the first two colour 7 each and the last
            // two 6 each.
            piece.color = palette[i % 4];
            m_pieces.append(piece);
        }
        m_anim->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The update requested by the last animation value is painted after the animation has
        // stopped, so this return leaves the overlay empty instead of freezing the final frame.
        if (!running()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Steps of a 60 Hz simulation: velocity damped by the drag, pulled by gravity.
        const int steps = json::clampToInt(m_anim->currentValue().toDouble() * 54, 0, 54);
        // The burst starts at the middle of the top edge, and y grows downwards.
        const QPointF origin(width() / 2.0, 0);
        for (const Piece& piece : m_pieces) {
            // Each paint replays the flight from its start instead of storing positions, so late
            // or skipped frames do not change the path. The 900 ms hold 54 steps at 60 Hz; at 450
            // ms the loop runs 27 times.
            double x = 0, y = 0, vx = piece.vx, vy = piece.vy;
            for (int i = 0; i < steps; ++i) {
                vx *= 0.95;
                // Gravity adds 0.25 × 4 = 1 per step while the drag keeps 95 %, so the fall speed
                // tends to 20, where 20 × 0.95 + 1 = 20.
                vy = vy * 0.95 + 0.25 * 4;
                x += vx;
                y += vy;
            }
            p.save();
            p.translate(origin + QPointF(pxF(x), pxF(y)));
            p.rotate(piece.spin * steps * 4);
            p.setPen(Qt::NoPen);
            // Opacity goes from 1.0 down to 0.4 at the end, when the pieces vanish at once.
            p.setBrush(colors::withAlpha(piece.color, 1.0 - 0.6 * m_anim->currentValue().toDouble()));
            // A piece is drawn at half its stored size, centred on the translated origin so that
            // it spins about its middle. For w = 24 and h = 12 the rectangle is 12 × 6 and starts
            // at (-6, -3).
            p.drawRect(QRectF(-pxF(piece.w) / 4, -pxF(piece.h) / 4, pxF(piece.w) / 2, pxF(piece.h) / 2));
            p.restore();
        }
    }

private:
    struct Piece {
        double vx, vy, w, h, spin;
        QColor color;
    };
    QList<Piece> m_pieces;
    QVariantAnimation* m_anim;
};

StartHereCard::StartHereCard(QList<StartHereStep> steps, std::function<void()> onCelebrated, std::function<void()> onHide,
                             QWidget* parent)
    : QWidget(parent), m_steps(std::move(steps)), m_onCelebrated(std::move(onCelebrated)), m_onHide(std::move(onHide)) {
    setObjectName(QStringLiteral("home-start-here"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_card = new HomeCard();
    outer->addWidget(m_card);
    auto* box = new QVBoxLayout(m_card);
    box->setContentsMargins(px(16), px(16), px(16), px(16));
    box->setSpacing(0);
    // Has to exist before build(), which ends by raising it. It is a plain child of m_card outside
    // the layout, and resizeEvent() gives it its size.
    m_confetti = new StartHereConfetti(m_card);
    build();
    // Starting from "not empty" keeps a card without steps from counting as complete.
    bool all = !m_steps.isEmpty();
    for (const StartHereStep& s : m_steps) all = all && s.done;
    if (all) {
        // Created complete: the celebration starts after the first frame, if still shown.
        QPointer<StartHereCard> self(this);
        QTimer::singleShot(0, this, [self] {
            // setSteps() may have started the celebration before this timer fires; the flag check
            // prevents a second run.
            if (self && !self->m_celebrating) self->_celebrate();
        });
    }
}

StartHereCard::~StartHereCard() = default;

// The order of the tests matters: nothing done gives the opening line even when a single step
// exists. With 3 of 4 done the line is "Manca un passo."; with 1 of 4, n is 3.
QString StartHereCard::progressLine(int done, int total) {
    if (done == 0) return AppLang::t(QStringLiteral("Quattro passi per partire col piede giusto."));
    if (total == done + 1) return AppLang::t(QStringLiteral("Manca un passo."));
    return AppLang::tArgs(QStringLiteral("Mancano {n} passi."), {{QStringLiteral("n"), total - done}});
}

// The first open step in list order, even if later ones are done: done, open, open, done gives 1.
// The result is -1 when no step is open, which matches no row in build().
int StartHereCard::nextIndex() const {
    for (int i = 0; i < m_steps.size(); ++i)
        if (!m_steps.at(i).done) return i;
    return -1;
}

bool StartHereCard::confettiRunning() const { return m_confetti->running(); }

void StartHereCard::setSteps(QList<StartHereStep> steps) {
    // Lists of different length skip the loop, which keeps m_steps.at(i) in range. onTap is left
    // out of the comparison because two std::function objects cannot be compared.
    bool same = steps.size() == m_steps.size();
    for (qsizetype i = 0; same && i < steps.size(); ++i) {
        const StartHereStep &a = steps.at(i), &b = m_steps.at(i);
        same = a.id == b.id && a.title == b.title && a.subtitle == b.subtitle && a.done == b.done &&
               a.anchorKey == b.anchorKey;
    }
    if (same) {
        m_steps = std::move(steps);  // the same rows; the taps take the new bindings at the next build
        return;
    }
    // Both flags are worked out before m_steps is overwritten, because the celebration depends on
    // the change between the old and the new list. An empty list counts as not complete on either
    // side.
    bool wasAll = !m_steps.isEmpty(), nowAll = !steps.isEmpty();
    for (const StartHereStep& s : m_steps) wasAll = wasAll && s.done;
    for (const StartHereStep& s : steps) nowAll = nowAll && s.done;
    m_steps = std::move(steps);
    // While the celebration is on, the new steps are stored but the message on screen stays as it
    // is.
    if (!m_celebrating) build();
    // Fires on the change to complete: going from 3/4 to 4/4 celebrates, while a new subtitle in a
    // list already at 4/4 just rebuilds the rows.
    if (!wasAll && nowAll && !m_celebrating) _celebrate();
}

// Throws away the old body and close button and creates new ones, so pointers to the rows must not
// be kept across a call. It needs the QVBoxLayout that the constructor puts on m_card, as the cast
// is unchecked.
void StartHereCard::build() {
    auto* box = static_cast<QVBoxLayout*>(m_card->layout());
    ui::discard(m_body);
    ui::discard(m_hide);
    // The celebration branch creates no close button, and the null pointer tells the code below
    // and resizeEvent() to leave it out.
    m_hide = nullptr;
    m_body = new QWidget();
    auto* col = new QVBoxLayout(m_body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (m_celebrating) {
        col->addSpacing(px(8));
        auto* tick = new HomeSetIcon(QStringLiteral("check-lg"), 30, AppColors::primary());
        auto* ring = new ProgressRing(1, 64, 6, tick);
        col->addWidget(ring, 0, Qt::AlignHCenter);
        col->addSpacing(px(14));
        auto* title = ui::text(AppLang::t(QStringLiteral("Tutto pronto.")), ui::TextStyle::of(18, 900, ClientColors::textPrimary()));
        title->setObjectName(QStringLiteral("homeStartHereDone"));
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        col->addSpacing(px(4));
        auto* line = ui::text(AppLang::t(QStringLiteral("Il tuo percorso è partito. Adesso conta la costanza.")),
                              ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        col->addWidget(line);
        col->addSpacing(px(8));
    } else {
        int done = 0;
        for (const StartHereStep& s : m_steps) done += s.done ? 1 : 0;
        const int total = int(m_steps.size());
        // An empty list gives 0 instead of a division by zero; 1 of 4 gives 0.25.
        const double progress = total > 0 ? double(done) / total : 0;
        auto* header = new QHBoxLayout();
        // Keeps the texts clear of the close button. Before scaling, the button reaches 8 + 26 =
        // 34 px in from the card's right edge, and the header ends at 16 + 30 = 46 px.
        header->setContentsMargins(0, 0, px(30), 0);
        header->setSpacing(px(14));
        auto* count = ui::text(QStringLiteral("%1/%2").arg(done).arg(total), ui::TextStyle::of(13, 800, ClientColors::textPrimary()));
        count->setObjectName(QStringLiteral("homeStartHereCount"));
        header->addWidget(new ProgressRing(progress, 54, 5, count), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(3));
        texts->addWidget(new HomeText(AppLang::t(QStringLiteral("Inizia da qui")), ui::TextStyle::of(17, 800, ClientColors::textPrimary())));
        auto* line = new HomeText(progressLine(done, total), ui::TextStyle::of(13, 400, ClientColors::textSecondary()),
                                  HomeTextOptions{2, 0, Qt::AlignLeft});
        line->setObjectName(QStringLiteral("homeStartHereLine"));
        texts->addWidget(line);
        header->addLayout(texts, 1);
        col->addLayout(header);
        col->addSpacing(px(14));
        const int next = nextIndex();
        for (int i = 0; i < m_steps.size(); ++i) {
            if (i > 0) col->addSpacing(px(8));
            const StartHereStep step = m_steps.at(i);
            auto* row = new StepRow(step, i == next);
            // The tap is handed over when the row is created, so it stays bound to this step until
            // the next build().
            auto* press = new Pressable(row, step.onTap, 0.98);
            press->setObjectName(step.anchorKey.isEmpty() ? QStringLiteral("homeStartHereRow") : step.anchorKey);
            press->setProperty("stepId", step.id);
            col->addWidget(press);
        }
        m_hide = new HideButton([this] {
            // The callback is looked up at the moment of the press and may be empty, in which case
            // the button does nothing.
            if (m_onHide) m_onHide();
        });
        m_hide->setParent(m_card);
    }
    box->addWidget(m_body);
    if (m_celebrating && !HomeMotion::reduceOf(this)) {
        // The effect and its animation are children of m_body, so replacing the body ends both.
        auto* fade = new QGraphicsOpacityEffect(m_body);
        m_body->setGraphicsEffect(fade);
        auto* anim = new QVariantAnimation(m_body);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(380);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        connect(anim, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& v) { fade->setOpacity(v.toDouble()); });
        // Setting a null effect deletes the fade, so the body is painted directly again rather
        // than through an offscreen image.
        connect(anim, &QVariantAnimation::finished, m_body, [body = m_body] { body->setGraphicsEffect(nullptr); });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    if (m_hide) {
        // In the constructor the card has no final width yet; resizeEvent() repeats this sum. For
        // a width of 360 px at scale 1 the button sits at x = 360 - 26 - 8 = 326.
        m_hide->move(m_card->width() - m_hide->width() - px(8), px(8));
        // A widget given a parent through setParent() starts hidden, so without this call the
        // button would not appear on a card already on screen.
        m_hide->show();
        m_hide->raise();
    }
    // Goes last, so that the pieces fall in front of the new body and the close button.
    m_confetti->raise();
}

// Qt lets the layout place its children before this handler runs, so m_card already has its new
// size here.
void StartHereCard::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_confetti->setGeometry(0, 0, m_card->width(), m_card->height());
    if (m_hide) m_hide->move(m_card->width() - m_hide->width() - px(8), px(8));
}

void StartHereCard::_celebrate() {
    // Set before build(), which reads it to choose the message; from then on setSteps() neither
    // rebuilds nor starts another celebration.
    m_celebrating = true;
    build();
    if (!HomeMotion::reduceOf(this)) m_confetti->fire();
    QPointer<StartHereCard> self(this);
    core::Clock::instance().singleShot(kCelebrateMs, this, [self] {
        // isVisible() is also false when an ancestor is hidden. In that case the sequence ends
        // here, without the collapse or the callback.
        if (!self || !self->isVisible()) return;
        self->m_leaving = true;
        // The card gives way to an empty box that collapses.
        self->m_card->hide();
        if (!HomeMotion::reduceOf(self)) {
            auto* collapse = new QVariantAnimation(self);
            collapse->setStartValue(self->height());
            collapse->setEndValue(0);
            collapse->setDuration(380);
            collapse->setEasingCurve(QEasingCurve::InOutCubic);
            // The card is the context object of the connection, which Qt drops when the card is
            // destroyed, so the raw pointer is not used after that.
            connect(collapse, &QVariantAnimation::valueChanged, self,
                    [w = self.data()](const QVariant& v) { w->setMaximumHeight(v.toInt()); });
            collapse->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            self->setMaximumHeight(0);
        }
        // Runs in both branches, so the owner hears of the end after the same kLeaveMs with or
        // without the animation.
        core::Clock::instance().singleShot(kLeaveMs, self, [self] {
            if (self && self->m_onCelebrated) self->m_onCelebrated();
        });
    });
}
