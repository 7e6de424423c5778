/*
 * Draws the event or challenge block of a community post, keeps its countdown current, and shows
 * the confirmation overlay after joining. The card works out the seconds left from its post and
 * the program clock, and label, look, lock, badge and blink all follow from that number and the
 * post's fields. A new post always rebuilds the block, while a clock tick rebuilds it only when
 * the time left crosses a threshold. The lock's progress is kept in the card rather than in the
 * button, because each rebuild makes a new button that has to carry on from the same point.
 */
#include "widgets/community/event_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/community_posts.h"
#include "models/community_rules.h"
#include "providers/community_providers.h"
#include "utils/date_format_pref.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"
#include "widgets/plan_widgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>

namespace {

using L1 = QLatin1StringView;

// The thin accent bar at the left of a card's block.
class EventAccentBar final : public QWidget {
public:
    // The width is fixed while the height is left to the row's layout, so the bar grows with the
    // block beside it.
    explicit EventAccentBar(QColor color, QWidget* parent = nullptr) : QWidget(parent), m_color(std::move(color)) {
        setFixedWidth(px(3));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        // A radius of half the width makes both ends fully round.
        p.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }

private:
    QColor m_color;
};

// An icon and its text as one unit, so the row's spacing falls between units and not inside them.
// The box is made without a parent; the layout the caller adds it to gives it one.
QWidget* eventMeta(const QString& icon, const QString& text) {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("eventMeta"));
    auto* glyph = new PlanSetIcon(icon, 13, ClientColors::textTertiary(), box);
    auto* label = ui::text(text, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), box);
    box->setLayout(ui::hbox({glyph, ui::gap(5), label}));
    return box;
}

// The reward as "+50 XP" for 50. It has no parent until the caller's layout takes it.
QWidget* xpBadge(int xp) {
    auto* label = ui::text(QStringLiteral("+%1 XP").arg(xp), ui::TextStyle::of(11.5, 800, AppColors::primary()));
    label->setObjectName(QStringLiteral("eventXp"));
    label->setContentsMargins(px(7), px(2), px(7), px(2));
    return label;
}

// The confirmation's card: rounded, on the raised surface, with a soft accent glow.
class ConfirmationCard final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor glow = AppColors::primary();
        // Six translucent shapes are stacked, each one pixel further in than the last (i = 6
        // covers the whole widget, i = 1 is inset by 5). At 3 % each the outermost pixel gets one
        // layer and the edge of the card all six, about 17 %, which gives the soft falloff.
        for (int i = 6; i >= 1; --i) {
            glow.setAlphaF(0.03);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawRoundedRect(QRectF(rect()).adjusted(6 - i, 6 - i, i - 6, i - 6), px(24), px(24));
        }
        p.setBrush(ClientColors::elevated());
        p.setPen(QPen(ClientColors::border(), 1));
        // The card proper is inset by the 6 pixels the glow needs, so the content's padding has to
        // count from the widget's edge and include them.
        p.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), px(20), px(20));
    }
};

// Closes a route when the watched widget is clicked.
class ConfirmationCloser final : public QObject {
public:
    // The route is held weakly: it may already be gone, closed by the timer or the barrier, when a
    // click arrives.
    ConfirmationCloser(OverlayRoute* route, QObject* parent) : QObject(parent), m_route(route) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease && m_route) m_route->close();
        // The event is only observed, so the card still handles the click as usual.
        return false;
    }

private:
    QPointer<OverlayRoute> m_route;
};

}  // namespace

// The participation button: outlined, filled with a tick when taking part, grey when ended or full.
class ParticipateButton final : public KitPressable {
public:
    enum class Look { join, joined, locked };
    // lockIcon: room for the lock; lock: how far it has closed, 0 (not shown) to 1 (locked).
    ParticipateButton(QString label, Look look, bool lockIcon, double lock, QWidget* parent)
        : KitPressable(parent), m_label(std::move(label)), m_look(look), m_lockIcon(lockIcon), m_lock(lock) {
        setObjectName(QStringLiteral("participateButton"));
        setFixedHeight(px(32));
    }
    QString label() const { return m_label; }
    // A locked look refuses presses even if an action was set, and a button without an action is
    // inactive whatever its look.
    bool isActive() const override { return m_look != Look::locked && hasPressAction(); }
    // Called for each step of the card's lock animation. It only repaints and does not ask for a
    // new layout, which is why the room for the icon is reserved through lockIcon beforehand.
    void setLockProgress(double lock) {
        if (lock == m_lock) return;
        m_lock = lock;
        update();
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(ui::TextStyle::of(13, 700).font());
        // Must use the same condition and the same room as paintEvent: 14 for the icon plus 6 for
        // the gap makes the 20 here. If the two drift apart the label is cut off or sits off
        // centre. The 28 added below leaves 14 on each side.
        const int icon = (m_look == Look::joined || m_lockIcon || m_lock > 0) ? px(20) : 0;
        return QSize(fm.horizontalAdvance(m_label) + icon + px(28), px(32));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset keeps the outline inside the widget: a 1.4 pen centred on the edge reaches 0.7
        // outwards.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QColor ink = AppColors::primary();
        // An event that is full but not over also takes this look. It has no lock icon then, since
        // lockIcon is false and the progress is 0, so the label stands alone.
        if (m_look == Look::locked) {
            ink = ClientColors::textTertiary();
            p.setPen(QPen(ClientColors::fg(0.18), 1.2));
            p.setBrush(ClientColors::fg(0.06));
        } else if (m_look == Look::joined) {
            p.setPen(Qt::NoPen);
            p.setBrush(isHovered() ? AppColors::primaryHover() : AppColors::primary());
            ink = Qt::white;
        } else {
            p.setPen(QPen(AppColors::primary(), 1.4));
            QColor hover = AppColors::primary();
            hover.setAlphaF(isHovered() ? 0.10 : 0.0);
            p.setBrush(hover);
        }
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QFont font = ui::TextStyle::of(13, 700).font();
        const QFontMetrics fm(font);
        const bool withIcon = m_look == Look::joined || m_lockIcon || m_lock > 0;
        const double iconSize = px(14);
        // Icon, gap and label are centred as one group. While the lock has room but has not
        // appeared yet (progress 0), the label already stands in its final place.
        const double total = fm.horizontalAdvance(m_label) + (withIcon ? iconSize + px(6) : 0);
        double x = (width() - total) / 2;
        if (withIcon) {
            const QRectF iconBox(x, (height() - iconSize) / 2, iconSize, iconSize);
            // Any lock progress takes precedence over the tick, so an event that reopens shows the
            // lock shrinking away before the tick of a joined event returns.
            if (m_lock > 0) {
                // The lock scales in with an elastic overshoot while a 0.5 rad tilt straightens out.
                const double scale = QEasingCurve(QEasingCurve::OutElastic).valueForProgress(m_lock);
                p.save();
                // Moving the origin to the icon's centre and back makes the turn and the scaling
                // happen around that centre; without it the lock would swing around the button's
                // corner. The tilt goes from about 28.6 degrees at progress 0, through 14.3 at
                // 0.5, to none at 1.
                p.translate(iconBox.center());
                p.rotate(qRadiansToDegrees(0.5 * (1.0 - m_lock)));
                p.scale(scale, scale);
                p.translate(-iconBox.center());
                IconLibrary::paintTinted(p, iconBox, IconLibrary::setIconPath(QStringLiteral("lock-fill")), ink);
                p.restore();
            } else if (m_look == Look::joined) {
                IconLibrary::paintTinted(p, iconBox, IconLibrary::setIconPath(QStringLiteral("check-lg")), ink);
            }
            x += iconSize + px(6);
        }
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    }

private:
    QString m_label;
    Look m_look;
    bool m_lockIcon;
    double m_lock;
};

// The body, ticker and lock animation must all exist before setPost runs, because it fills the
// body, may start the animation and starts the ticker.
EventQuestCard::EventQuestCard(const QJsonObject& post, QString scope, std::function<void()> onParticipate, QWidget* parent)
    : QWidget(parent), m_scope(std::move(scope)), m_onParticipate(std::move(onParticipate)) {
    setObjectName(QStringLiteral("eventQuestCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    row->addWidget(new EventAccentBar(AppColors::primary(), this));
    m_body = new QWidget(this);
    row->addWidget(m_body, 1);
    m_ticker = core::Clock::instance().createTimer(this);
    connect(m_ticker, &core::ClockTimer::timeout, this, [this] { tick(); });
    // Linear on purpose: the button applies the elastic curve itself when it draws the lock, and
    // easing here as well would distort it.
    m_lockTween = new ClockTween(this, 700, [this](double t) {
        m_lock = AppAnim::lerp(m_lockFrom, m_lockTo, t);
        if (m_button) m_button->setLockProgress(m_lock);
    }, QEasingCurve::Linear);
    setPost(post);
    // An event already over shows its lock at once, without the animation.
    m_lockTween->stop();
    m_lock = ended() ? 1.0 : 0.0;
    if (m_button) m_button->setLockProgress(m_lock);
    // An event already over leaves the pinned block once the card is on screen.
    if (ended() && posts::flag(m_post, L1("is_pinned"))) {
        QPointer<EventQuestCard> self(this);
        // Queued because the unpin handler is installed with setUnpinHandler after construction; a
        // direct call here would find none and the post would stay pinned. The weak pointer covers
        // a card deleted before the event loop gets to the call.
        QMetaObject::invokeMethod(this, [self] {
            if (self) self->unpin();
        }, Qt::QueuedConnection);
    }
}

// The feed is looked up at each call, not when the handler is made, so a feed that started or
// ended in between is treated correctly. The container is captured by address and must outlive the
// handler.
std::function<void(const QString&)> EventQuestCard::feedUnpinner(core::ProviderContainer& container, QString scope) {
    core::ProviderContainer* c = &container;
    return [c, scope](const QString& postId) {
        if (c->exists(communityFeedProvider(scope))) c->notifier(communityFeedProvider(scope)).markPostUnpinned(postId);
    };
}

void EventQuestCard::setUnpinHandler(std::function<void(const QString& postId)> onUnpin) { m_onUnpin = std::move(onUnpin); }

void EventQuestCard::setPost(const QJsonObject& post) {
    // Taken before the fields below are replaced, since ended() is computed from them.
    const bool wasEnded = ended();
    m_post = post;
    m_event = posts::postType(post) == L1("event");
    m_remaining = community_rules::eventRemainingSeconds(post, core::currentDateTime());
    // The rebuild comes before the animation so that the steps reach the new button, and after the
    // time left is updated because labels and look depend on it.
    rebuild();
    if (wasEnded != ended()) animateLock(ended());
    startTicker();
}

void EventQuestCard::animateLock(bool locked) {
    // Starts from the current progress, not from an end: a lock that is 0.4 closed when the event
    // is moved to a later time opens from 0.4 without a jump.
    m_lockFrom = m_lock;
    m_lockTo = locked ? 1.0 : 0.0;
    m_lockTween->restart();
}

bool EventQuestCard::lockAnimating() const { return m_lockTween->isRunning(); }

qint64 EventQuestCard::tickerPeriodMs() const {
    if (!m_event || !m_ticker->isActive()) return 0;
    return m_ticker->interval();
}

bool EventQuestCard::blinking() const { return m_blink && m_blink->state() == QAbstractAnimation::Running; }

void EventQuestCard::startTicker() {
    m_ticker->stop();
    if (!m_event) return;
    // At 605 s left the next tick comes 15 s later at 590, which is inside the last ten minutes,
    // and tick() then calls this again to change to one second. An event that is over stays on the
    // slow period, and a challenge has no ticker.
    m_ticker->start(m_remaining >= 1 && m_remaining <= 600 ? 1000 : 15000);
}

// Does nothing without a handler or a post id. It does not look at "is_pinned" itself.
void EventQuestCard::unpin() {
    const QString id = posts::postId(m_post);
    if (!id.isEmpty() && m_onUnpin) m_onUnpin(id);
}

// Compares the state before and after the new time. From 125 to 124 only the text changes; from
// 121 to 120 the block is rebuilt, because the badge turns red and starts to blink; from 1 to 0 it
// is rebuilt as ended, the lock closes, the post is handed over and the ticker slows down.
void EventQuestCard::tick() {
    const qint64 before = m_remaining;
    const bool wasEnded = ended();
    m_remaining = community_rules::eventRemainingSeconds(m_post, core::currentDateTime());
    const bool nowEnded = ended();
    const auto lastTen = [](qint64 s) { return s >= 1 && s <= 600; };
    const auto lastTwo = [](qint64 s) { return s >= 1 && s <= 120; };
    // Only the time left changed: the badge alone is redrawn.
    if (wasEnded == nowEnded && lastTen(before) == lastTen(m_remaining) && lastTwo(before) == lastTwo(m_remaining) && m_badge) {
        m_badge->setText(countdownText());
    } else if (wasEnded != nowEnded || lastTen(before) != lastTen(m_remaining) || lastTwo(before) != lastTwo(m_remaining)) {
        rebuild();
    }
    if (nowEnded != wasEnded) animateLock(nowEnded);
    // Runs on the change only, so later ticks of an ended event do not hand the post over again.
    if (nowEnded && !wasEnded) unpin();
    if (lastTen(before) != lastTen(m_remaining) || nowEnded != wasEnded) startTicker();
}

// Called at the end of the badge's part of each rebuild, after the badge and its effect are
// replaced. When blinking is not wanted, or animations are off, the badge is left fully opaque and
// not at whatever opacity the blink had reached.
void EventQuestCard::syncBlink(bool wanted) {
    if (!wanted || !m_badge || !AppAnim::enabled()) {
        if (m_blink) m_blink->stop();
        if (m_badgeFade) m_badgeFade->setOpacity(1.0);
        return;
    }
    if (!m_blink) {
        m_blink = new QVariantAnimation(this);
        m_blink->setDuration(1200);  // 600 ms down to 35 %, 600 ms back
        m_blink->setStartValue(1.0);
        m_blink->setKeyValueAt(0.5, 0.35);
        m_blink->setEndValue(1.0);
        m_blink->setLoopCount(-1);
        // Reads the effect through the member at each step, because the animation outlives the
        // badge: a rebuild replaces the effect or leaves none.
        connect(m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            if (m_badgeFade) m_badgeFade->setOpacity(v.toDouble());
        });
    }
    // A blink already running is left alone, so a post update in the last two minutes does not
    // restart the pulse.
    if (m_blink->state() != QAbstractAnimation::Running) m_blink->start();
}

// The last second still counts as running: 1 is not ended, 0 is. A challenge never ends here,
// whatever its time left.
bool EventQuestCard::ended() const { return m_event && m_remaining < 1; }

bool EventQuestCard::full() const {
    const QJsonValue max = m_post.value(L1("max_participants"));
    // Without a numeric "max_participants" there is no limit. Someone who already takes part never
    // sees the event as full: at 40/40 they keep an active "Partecipo", while others get a locked
    // "Completo".
    return max.isDouble() && posts::count(m_post, L1("participant_count")) >= posts::count(m_post, L1("max_participants")) &&
           !posts::flag(m_post, L1("is_participating"));
}

QString EventQuestCard::buttonLabel() const {
    // The order matters: ended wins over full, and full over taking part, matching the order in
    // which the look is chosen in rebuild().
    if (ended()) return AppLang::t(QStringLiteral("Concluso"));
    if (full()) return AppLang::t(QStringLiteral("Completo"));
    if (posts::flag(m_post, L1("is_participating"))) return AppLang::t(QStringLiteral("Partecipo"));
    return AppLang::t(QStringLiteral("Partecipa"));
}

bool EventQuestCard::buttonActive() const { return !ended() && !full() && bool(m_onParticipate); }

QString EventQuestCard::participantText() const {
    QString text = QString::number(posts::count(m_post, L1("participant_count")));
    if (m_post.value(L1("max_participants")).isDouble())
        text += QLatin1Char('/') + QString::number(posts::count(m_post, L1("max_participants")));
    return text + QStringLiteral(" partecipanti");
}

QString EventQuestCard::countdownText() const {
    // Empty above 600 s as well as after the start, and rebuild() makes no badge for an empty
    // text, so the badge exists from 600 down to 1.
    if (!m_event || ended() || m_remaining > 600) return {};
    return community_rules::countdownText(m_remaining);
}

void EventQuestCard::rebuild() {
    ++m_rebuilds;
    // Cleared first because these point into the content removed below, and the ticker, the blink
    // and the lock animation all test them before use.
    m_badge = nullptr;
    m_badgeFade = nullptr;
    m_button = nullptr;
    if (QLayout* old = m_body->layout()) {
        ui::clear(old);
        // Qt refuses a second layout on a widget that still has one, so the old one has to be
        // deleted before the new column is made.
        delete old;
    }
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, px(2), 0, px(2));
    column->setSpacing(px(6));
    const QString title = posts::text(m_post, L1("event_title"));
    if (!title.isEmpty()) {
        auto* label = ui::text(title, ui::TextStyle::of(15, 800, ClientColors::textPrimary()), m_body);
        label->setObjectName(QStringLiteral("eventTitle"));
        label->setWordWrap(true);
        column->addWidget(label);
    }
    // Days as the person reads them ("06/01/2026"), never the backend's ISO text.
    const QString dateText = posts::text(m_post, L1("event_date"));
    const QString date = dateText.isEmpty() ? QString() : formatIsoDate(dateText);
    // Keeps hours and minutes only: "18:30:00" becomes "18:30".
    const QString time = posts::text(m_post, L1("event_time")).left(5);
    const QString place = posts::text(m_post, L1("event_location"));
    const QString deadlineText = posts::text(m_post, L1("quest_deadline"));
    const QString deadline = deadlineText.isEmpty() ? QString() : formatIsoDate(deadlineText);
    const int xp = posts::count(m_post, L1("quest_xp_reward"));
    QList<QWidget*> meta;
    if (!date.isEmpty() || !time.isEmpty())
        meta << eventMeta(QStringLiteral("calendar-event"), time.isEmpty() ? date : date + QStringLiteral(" alle ") + time);
    if (!place.isEmpty()) meta << eventMeta(QStringLiteral("geo-alt"), place);
    if (!m_event && !deadline.isEmpty()) meta << eventMeta(QStringLiteral("clock"), QStringLiteral("entro ") + deadline);
    if (!m_event && xp > 0) meta << xpBadge(xp);
    if (!meta.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(14));
        for (QWidget* w : meta) row->addWidget(w);
        row->addStretch(1);
        // The widgets were made without the body as parent; adding the row to the body's layout
        // gives them one.
        column->addLayout(row);
    }
    if (!m_event) {
        // The card may have shown a blinking event before this post, so the blink is stopped here
        // too.
        syncBlink(false);
        return;
    }
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    row->addWidget(new PlanSetIcon(QStringLiteral("people"), 14, ClientColors::textTertiary(), m_body));
    auto* count = ui::text(participantText(), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()), m_body);
    count->setObjectName(QStringLiteral("eventParticipants"));
    row->addWidget(count);
    row->addStretch(1);
    const QString countdown = countdownText();
    if (!countdown.isEmpty()) {
        const QColor ink = m_remaining <= 120 ? ClientColors::danger() : AppColors::primary();
        auto* badge = ui::text(countdown, ui::TextStyle::of(12.5, 800, ink), m_body);
        badge->setObjectName(QStringLiteral("eventCountdown"));
        m_badgeFade = new QGraphicsOpacityEffect(badge);
        m_badgeFade->setOpacity(1.0);
        // The badge takes ownership of the effect and deletes it with itself, which is why the two
        // members are reset together.
        badge->setGraphicsEffect(m_badgeFade);
        m_badge = badge;
        row->addWidget(new PlanSetIcon(QStringLiteral("clock"), 13, ink, m_body));
        row->addWidget(badge);
    }
    syncBlink(m_badge && m_remaining >= 1 && m_remaining <= 120);
    const ParticipateButton::Look look = (ended() || full()) ? ParticipateButton::Look::locked
                                         : posts::flag(m_post, L1("is_participating")) ? ParticipateButton::Look::joined
                                                                                       : ParticipateButton::Look::join;
    // ended() reserves the lock's room from the start, while m_lock may still be 0: the button
    // gets its final width first and the lock then grows into it.
    auto* button = new ParticipateButton(buttonLabel(), look, ended(), m_lock, m_body);
    m_button = button;
    if (buttonActive()) button->setOnPressed(m_onParticipate);
    row->addWidget(button);
    column->addLayout(row);
}

// Finishes when the overlay is closed, or at once when there is no mounted overlay host. The texts
// are taken by value because the coroutine may outlive the caller's strings.
QCoro::Task<void> showEventConfirmation(QWidget* context, QString eventTitle, QString eventDate) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) co_return;
    auto* card = new ConfirmationCard();
    card->setObjectName(QStringLiteral("eventConfirmation"));
    card->setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(card);
    ui::padding(column, 34, 32, 34, 30);
    column->setSpacing(px(8));
    auto* badge = new AppGlyphIcon(AppIcons::calendar, 40, AppColors::primary(), card);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    auto* heading = ui::text(AppLang::t(QStringLiteral("Iscrizione confermata!")),
                             ui::TextStyle::of(20, 900, ClientColors::textPrimary()), card);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* title = ui::text(eventTitle, ui::TextStyle::of(15, 700, AppColors::primary()), card);
    title->setObjectName(QStringLiteral("eventConfirmationTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    if (!eventDate.isEmpty()) {
        auto* when = eventMeta(QStringLiteral("calendar-event"), eventDate);
        when->setObjectName(QStringLiteral("eventConfirmationDate"));
        column->addWidget(when, 0, Qt::AlignHCenter);
    }
    auto* note = ui::text(AppLang::t(QStringLiteral("Aggiunto al tuo calendario")),
                          ui::TextStyle::of(12, 500, ClientColors::textTertiary()), card);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    card->setMinimumWidth(px(300));
    auto* route = new OverlayRoute(host, card);
    OverlayEntryOptions options;
    options.modal = true;
    options.dimColor = QColor(0, 0, 0, int(255 * 0.54));
    options.dismissOnBarrierTap = true;
    options.onDismiss = [route] { route->close(); };
    host->insert(card, options);
    // A click on the card closes it too, and it closes by itself after 2.5 s.
    card->installEventFilter(new ConfirmationCloser(route, card));
    QPointer<OverlayRoute> closing(route);
    // Held weakly, since a click may have closed the route well before the 2.5 s are over.
    core::Clock::instance().singleShot(2500, card, [closing] {
        if (closing) closing->close();
    });
    co_await route->result();
}
