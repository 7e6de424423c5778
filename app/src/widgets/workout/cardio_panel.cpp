/*
 * Counts a cardio set's time upwards and writes the result into the workout session. CardioTimer
 * knows nothing of the session: it hands whole minutes to its report callback, on a pause and at
 * the target. CardioPanel supplies that callback, which looks up the current exercise and set,
 * passes the change to the host's act() and refreshes the panel, so that the duration input
 * follows. The two inputs write to the session in the same way. CardioPanel::refresh() decides
 * whether the stopwatch on show still belongs to the current set or has to be replaced.
 */
#include "widgets/workout/cardio_panel.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "l10n/app_lang.h"
#include "models/workout_session.h"
#include "platform/haptics.h"
#include "utils/cardio.h"
#include "utils/exercise_helpers.h"
#include "widgets/app_button.h"
#include "widgets/app_sounds.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/workout/set_input.h"
#include "widgets/workout_glyphs.h"
#include "widgets/workout/workout_player_host.h"
#include "widgets/workout/workout_session_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

CardioTimer::CardioTimer(int targetMinutes, std::function<void(int)> report, QWidget* parent)
    : QWidget(parent), m_minutes(targetMinutes), m_report(std::move(report)) {
    setObjectName(QStringLiteral("CardioTimer"));
    m_timer = core::Clock::instance().createTimer(this);
    connect(m_timer, &core::ClockTimer::timeout, this, &CardioTimer::onTick);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(16), px(14), px(16), px(18));
    row->setSpacing(px(12));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    m_caption = ui::text(QString(), ui::TextStyle::of(12, 700), this);
    m_left = ui::text(QString(), ui::TextStyle::of(30, 900), this);
    m_left->setObjectName(QStringLiteral("CardioLeft"));
    texts->addWidget(m_caption);
    texts->addWidget(m_left);
    // Keeps the texts clear of the clock that paintEvent() draws: the glyph covers 16 to 42 from
    // the left, and the margin of 16 plus these 30 puts the texts at 46 or beyond.
    row->addSpacing(px(30));
    row->addLayout(texts, 1);
    m_reset = new GlyphButton(WorkoutGlyph::reset, 36, [this] { reset(); }, this);
    m_reset->setObjectName(QStringLiteral("CardioReset"));
    m_reset->setToolTip(AppLang::t(QStringLiteral("Azzera")));
    row->addWidget(m_reset);
    m_main = new AppActionButton(QString(), [this] { m_running ? pause() : start(); }, AppActionVariant::primary, this);
    m_main->setObjectName(QStringLiteral("CardioMain"));
    row->addWidget(m_main);
    refresh();
}

// Held to 1 to 600 minutes, so a target of 0 still gives 60 seconds and paintEvent() can divide by
// the result.
int CardioTimer::targetSeconds() const { return std::clamp(m_minutes, 1, 600) * 60; }

QString CardioTimer::fmt(int seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void CardioTimer::start() {
    // A finished stopwatch does not start again until reset() has put the seconds back to 0.
    if (isFinished()) return;
    m_timer->stop();
    m_running = true;
    m_timer->start(1000);
    refresh();
}

void CardioTimer::pause() {
    m_timer->stop();
    m_running = false;
    refresh();
    if (m_seconds > 0 && m_report) {
        // Begun minutes count as whole ones: 20 seconds report 1, 61 seconds report 2. A pause at
        // 0 seconds reports nothing, which leaves the set's duration as it was.
        const int minutes = std::clamp(int(std::ceil(m_seconds / 60.0)), 1, std::clamp(m_minutes, 1, 600));
        m_report(minutes);
    }
}

void CardioTimer::reset() {
    m_timer->stop();
    m_running = false;
    m_seconds = 0;
    refresh();
}

void CardioTimer::onTick() {
    // The time is the number of timeouts received while running; pause() keeps the count, so
    // start() goes on from there.
    ++m_seconds;
    const int left = std::clamp(targetSeconds() - m_seconds, 0, targetSeconds());
    // With a target of 60 seconds this sounds at 55 to 59, when 5 to 1 are left; the 60th second
    // takes the branch below.
    if (!isFinished() && left <= 5) AppSounds::tick();
    if (isFinished()) {
        m_timer->stop();
        m_running = false;
        AppSounds::via();
        Haptics::heavy();
        // The state is settled and drawn before the report, because the panel's callback runs
        // CardioPanel::refresh(), which may replace this timer. It does so with deleteLater(), so
        // the object still exists for the toast after the callback.
        refresh();
        if (m_report) m_report(m_minutes);
        showAppToast(this, AppLang::t(QStringLiteral("Tempo! Sessione completata.")));
        return;
    }
    refresh();
}

void CardioTimer::refresh() {
    const QColor color = isFinished() ? ClientColors::success() : AppColors::primary();
    m_caption->setText(isFinished() ? AppLang::t(QStringLiteral("Tempo raggiunto"))
                                    : AppLang::t(QStringLiteral("Obiettivo {m}"))
                                          .replace(QStringLiteral("{m}"), cardioLabel(m_minutes)));
    ui::TextStyle::of(12, 700, color).apply(m_caption);
    m_left->setText(fmt(std::clamp(targetSeconds() - m_seconds, 0, targetSeconds())));
    QPalette pal = m_left->palette();
    pal.setColor(QPalette::WindowText, color);
    m_left->setPalette(pal);
    // Shown when time has been counted and the timer stands still. At the target the main button
    // is hidden, which leaves this one as the way to begin again.
    m_reset->setVisible(m_seconds > 0 && !m_running);
    m_reset->setColors(ClientColors::inkA(0.06), ClientColors::fg(0.8));
    m_main->setVisible(!isFinished());
    m_main->setLabel(m_running ? AppLang::t(QStringLiteral("Pausa"))
                               : m_seconds == 0 ? AppLang::t(QStringLiteral("Avvia")) : AppLang::t(QStringLiteral("Riprendi")));
    update();
}

void CardioTimer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = isFinished() ? ClientColors::success() : AppColors::primary();
    QColor tint = color;
    tint.setAlphaF(0.08);
    QColor border = color;
    border.setAlphaF(0.35);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(tint);
    p.drawRoundedRect(box, px(18), px(18));
    paintWorkoutGlyph(p, QRectF(px(16), height() / 2.0 - px(14), px(26), px(26)), WorkoutGlyph::clock, color, px(2));
    const QRectF bar(px(16), height() - px(11), width() - px(32), px(5));
    QColor track = color;
    track.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // The filled part of the bar: 90 of 600 seconds give 0.15, so a bar 200 wide is filled for 30.
    const double share = std::clamp(double(m_seconds) / targetSeconds(), 0.0, 1.0);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * share, bar.height()), bar.height() / 2, bar.height() / 2);
}

// ---- panel ----

CardioPanel::CardioPanel(WorkoutPlayerHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("CardioPanel"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    auto* inputs = new QHBoxLayout();
    inputs->setSpacing(px(10));
    m_duration = new CardioInput(AppLang::t(QStringLiteral("Durata (min)")), QString(), this);
    m_distance = new CardioInput(AppLang::t(QStringLiteral("Distanza (km)")), QString(), this);
    m_duration->setObjectName(QStringLiteral("CardioDuration"));
    m_distance->setObjectName(QStringLiteral("CardioDistance"));
    inputs->addWidget(m_duration, 1);
    inputs->addWidget(m_distance, 1);
    col->addLayout(inputs);
    // Makes the edit handler for one field. The exercise and set are looked up when the text
    // changes, not when the handler is made, so the same inputs serve whichever set is current.
    // The key is kept as a bare pointer and must be a string literal.
    auto write = [this](const char* key) {
        return [this, key](const QString& text) {
            workout::WorkoutSession& s = m_host.controller().session();
            const int i = s.clampedCurrent();
            if (i < 0 || s.activeList()[i].sets.isEmpty()) return;
            const int j = std::clamp(s.pointerSet(), 0, int(s.activeList()[i].sets.size()) - 1);
            m_host.act(s.setField(i, j, key, text));
        };
    };
    connect(m_duration, &CardioInput::edited, this, write("duration"));
    connect(m_distance, &CardioInput::edited, this, write("distance"));
    for (CardioInput* in : {m_duration, m_distance})
        connect(in, &CardioInput::focused, this, [this] { m_host.collapseVideoForTyping(); });
}

void CardioPanel::refresh() {
    const workout::WorkoutSession& s = m_host.controller().session();
    const int i = s.clampedCurrent();
    if (i < 0 || s.activeList()[i].sets.isEmpty()) {
        hide();
        return;
    }
    const auto& e = s.activeList()[i];
    const int j = std::clamp(s.pointerSet(), 0, int(e.sets.size()) - 1);
    const QString key = QStringLiteral("cardio_timer_%1_%2_%3").arg(e.uid).arg(i).arg(j);
    // An unchanged key keeps the timer, so a refresh after an edit does not disturb a running
    // count. Another exercise, set or place in the list changes the key and starts a new stopwatch
    // from 0.
    if (key != m_key) {
        m_key = key;
        if (m_timer) {
            layout()->removeWidget(m_timer);
            m_timer->hide();
            // Not deleted at once: this refresh can be running inside the old timer's own report
            // callback.
            m_timer->deleteLater();
        }
        m_timer = new CardioTimer(cardioMinutes(e.data), [this](int minutes) {
            workout::WorkoutSession& ss = m_host.controller().session();
            const int ci = ss.clampedCurrent();
            if (ci < 0 || ss.activeList()[ci].sets.isEmpty()) return;
            const int cj = std::clamp(ss.pointerSet(), 0, int(ss.activeList()[ci].sets.size()) - 1);
            m_host.act(ss.setField(ci, cj, "duration", QString::number(minutes)));
            refresh();
        }, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_timer);
    }
    m_duration->setValue(e.sets[j].text("duration"));
    m_distance->setValue(e.sets[j].text("distance"));
    show();
}
