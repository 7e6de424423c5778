/*
 * Shows the coming days as cards on a page and lets the client put another workout, or rest, on a
 * day. _reload fetches the days and showDays turns them into sections; a long press on a card
 * leads to _openReplaceSheet, which changes m_days at once, sends the change and then fetches the
 * week again. showLoading, showError and showDays each replace the page's single body through
 * setBody. Two shared values guard the waits: m_alive tells a resumed coroutine whether the page
 * still exists, and m_generation whether a newer fetch or change has made its answer stale.
 */
#include "widgets/booking/week_schedule_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "platform/haptics.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/focus_mark.h"
#include "widgets/overlay_route.h"
#include "widgets/home_motion.h"
#include "providers/client_data_providers.h"
#include "widgets/home_panel_bits.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "utils/calendar_names.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {

// Strict on purpose of the comparison: just a JSON true counts. A missing key, null, the number 1
// and the text "true" all give false.
bool isTrue(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)) == QJsonValue(true); }

// Lets ids and counts arrive as text or as numbers: 3 and "3" both give "3", so they can be
// compared as strings. Null, missing, array and object values give an empty string.
QString weekTextOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble() || v.isBool()) return v.toVariant().toString();
    return {};
}

// Entries that are not objects are dropped here, so the count in the subtitle and the lines in the
// opened card agree.
QList<QJsonObject> exercisesOf(const QJsonObject& day) {
    QList<QJsonObject> out;
    for (const QJsonValue& v : day.value(QStringLiteral("exercises")).toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

// The false asks for Italian names, whatever the app's language. Text that is not a number becomes
// month 1, and the clamp keeps the rest in range: "03" gives March and "13" gives December.
QString monthIt(const QString& part) {
    bool ok = false;
    int month = part.toInt(&ok);
    if (!ok) month = 1;
    return calendar_names::month(std::clamp(month, 1, 12), false, calendar_names::Form::abbreviated);
}

}  // namespace

// Splits the text on the hyphens: a last part "05" and a middle part "03" give "5 mar", without
// the leading zero. A text without exactly three parts is returned as it is, no date gives an
// empty string, and a day that is not a number is written as 0.
QString weekShortDate(const std::optional<QString>& date) {
    if (!date) return {};
    const QStringList parts = date->split(QLatin1Char('-'));
    if (parts.size() != 3) return *date;
    bool ok = false;
    int day = parts.at(2).toInt(&ok);
    if (!ok) day = 0;
    return QStringLiteral("%1 %2").arg(day).arg(monthIt(parts.at(1)));
}

// Zero counts as not given. Sets 3 and reps 10 give "3 × 10", reps alone give "10", and sets 3
// with reps 0 give "3 serie". With neither, the result is empty and the caller leaves the label
// out.
QString weekRepsLabel(const QJsonObject& exercise) {
    auto counts = [&](const char* key) {
        const QString t = weekTextOf(exercise.value(QLatin1String(key)));
        return !t.isEmpty() && t != QLatin1String("0") ? t : QString();
    };
    const QString sets = counts("sets");
    const QString reps = counts("reps");
    if (!sets.isEmpty() && !reps.isEmpty()) return sets + QStringLiteral(" × ") + reps;
    if (!reps.isEmpty()) return reps;
    if (!sets.isEmpty()) return sets + QStringLiteral(" serie");
    return {};
}

// The singular is for exactly one: 1 gives "1 esercizio", while 0 and 5 give "0 esercizi" and "5
// esercizi".
QString weekExerciseCount(qsizetype count) {
    return QString::number(count) + QStringLiteral(" eserciz") + (count == 1 ? QStringLiteral("io") : QStringLiteral("i"));
}

namespace {

// --- day section -------------------------------------------------------------------------

// The card of a day: frame, press scale, long press (or right click) and tap.
class DayCard : public FocusPressable {
public:
    DayCard(bool rest, bool today, core::Clock& clock) : m_rest(rest), m_today(today) {
        setObjectName(QStringLiteral("weekDayCard"));
        m_effect = new ScaleEffect(this);
        setGraphicsEffect(m_effect);
        // The timer comes from the container's clock and not straight from Qt, so the long press
        // follows whatever clock the container supplies.
        m_long = clock.createTimer(this);
        m_long->setSingleShot(true);
        connect(m_long, &core::ClockTimer::timeout, this, [this] { fireLongPress(); });
        m_scaleAnim = new QVariantAnimation(this);
        m_scaleAnim->setEasingCurve(QEasingCurve::OutCubic);
        // The animation only writes the scale into the graphics effect; the layout and the size of
        // the card stay the same.
        connect(m_scaleAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_effect->scale = v.toDouble();
            m_effect->update();
        });
        setFocusPolicy(Qt::StrongFocus);
    }
    static constexpr qint64 kLongPressMs = 500;
    std::function<void()> onLongPress;
    std::function<void()> onTap;
    bool pressed() const { return m_pressed; }
    double scale() const { return m_effect->scale; }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Other buttons do not start a press; a right click arrives through contextMenuEvent.
        if (e->button() != Qt::LeftButton) return;
        m_longFired = false;
        setPressed(true);
        m_long->start(kLongPressMs);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        m_long->stop();
        const bool wasPressed = m_pressed;
        setPressed(false);
        // A tap needs four things: the long press has not fired, the card is still pressed, the
        // pointer is released inside it and a handler is set. Dragging off the card before letting
        // go therefore cancels the tap.
        if (!m_longFired && wasPressed && rect().contains(e->position().toPoint()) && onTap) onTap();
    }
    void contextMenuEvent(QContextMenuEvent*) override {
        // Stopping the timer keeps the same gesture from calling the handler twice, and clearing
        // the pressed state keeps a following left release from counting as a tap.
        m_long->stop();
        setPressed(false);
        if (onLongPress) onLongPress();
    }
    void keyPressEvent(QKeyEvent* e) override {
        // The keyboard has a way to both actions: Return, Enter and Space do what a tap does, and
        // the Menu key does what a long press does. The rest is left to the base class.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onTap) {
            onTap();
            return;
        }
        if (e->key() == Qt::Key_Menu && onLongPress) {
            onLongPress();
            return;
        }
        FocusPressable::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        // Pressed wins over today, and today over the plain frame, so a press stays visible on
        // today's card as well.
        const QColor border = m_pressed ? colors::withAlpha(accent, 0.60)
                              : m_today ? colors::withAlpha(accent, 0.50)
                                        : ClientColors::fg(0.06);
        // The half-pixel inset keeps a 1 px frame inside the widget; drawn on the edge itself,
        // half of the line would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border, std::max(1.0, pxF(0.5) * 2)));
        p.setBrush(ClientColors::fg(m_rest ? 0.02 : 0.04));
        p.drawRoundedRect(box, pxF(16), pxF(16));
        if (showsFocusMark()) paintFocusMark(p, QRectF(rect()), 16);
    }

private:
    void fireLongPress() {
        // Remembered until the next press, so letting go after a long press does not also toggle
        // the card.
        m_longFired = true;
        Haptics::medium();
        // Released before the handler runs, because the handler opens a sheet and the card should
        // not stay shrunk beneath it.
        setPressed(false);
        if (onLongPress) onLongPress();
    }
    void setPressed(bool on) {
        // Repeated calls with the same value do nothing, so a release after a long press does not
        // restart the animation.
        if (m_pressed == on) return;
        m_pressed = on;
        update();
        const double to = on ? 0.96 : 1.0;
        // With reduced motion or animations off, the final scale is set directly and no animation
        // is started.
        if (HomeMotion::reduceOf(this) || !AppAnim::enabled()) {
            m_effect->scale = to;
            m_effect->update();
            return;
        }
        m_scaleAnim->stop();
        // The press sinks in slowly over 420 ms, within the 500 ms that the long press takes, and
        // the release is quicker at 150 ms.
        m_scaleAnim->setDuration(on ? 420 : 150);
        // Starts from the scale reached so far. A press let go at 0.98 goes back from 0.98 to 1.0
        // without first jumping to 0.96.
        m_scaleAnim->setStartValue(m_effect->scale);
        m_scaleAnim->setEndValue(to);
        m_scaleAnim->start();
    }
    bool m_rest;
    bool m_today;
    bool m_pressed = false;
    bool m_longFired = false;
    ScaleEffect* m_effect;
    core::ClockTimer* m_long;
    QVariantAnimation* m_scaleAnim;
};

// A chevron that turns half a turn when open.
class Chevron : public QWidget {
public:
    Chevron() {
        setFixedSize(px(20), px(20));
        m_anim = new QVariantAnimation(this);
        m_anim->setDuration(200);
        connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_turn = v.toDouble();
            update();
        });
    }
    void setOpen(bool open, bool animate) {
        // The value is a share of a full turn: 0.5 times 360 in paintEvent makes 180 degrees, so
        // the arrow points up when open.
        const double to = open ? 0.5 : 0;
        // The section's constructor uses this path, so a card that starts open shows its arrow
        // already turned.
        if (!animate) {
            m_turn = to;
            update();
            return;
        }
        m_anim->stop();
        m_anim->setStartValue(m_turn);
        m_anim->setEndValue(to);
        m_anim->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // QPainter rotates about its origin, so the origin is moved to the middle of the widget
        // and back again; otherwise the glyph would swing around the top left corner.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(m_turn * 360);
        p.translate(-width() / 2.0, -height() / 2.0);
        paintGlyph(p, QRectF(rect()), AppIcons::chevronDown, home_ink::tertiary());
    }

private:
    double m_turn = 0;
    QVariantAnimation* m_anim;
};

class DaySection : public QWidget {
public:
    // Builds the whole section once from the day's data. Later taps change just the expanded
    // state; a change to the day itself comes with a new section from showDays.
    DaySection(const QJsonObject& day, core::Clock& clock, std::function<void()> onLongPress) {
        setObjectName(QStringLiteral("weekDaySection"));
        setProperty("date", day.value(QStringLiteral("date")).toString());
        const bool today = isTrue(day, "is_today");
        const bool rest = isTrue(day, "is_rest");
        const bool completed = isTrue(day, "completed");
        const QList<QJsonObject> exercises = exercisesOf(day);
        // Rest days and days without exercises cannot be opened. For them m_chevron and m_open
        // stay null, and toggle returns before it touches either.
        m_expandable = !rest && !exercises.isEmpty();
        // Today's workout starts open and the other days start closed.
        m_expanded = today && !rest && m_expandable;
        const QColor accent = AppColors::primary();
        const QColor success = ClientColors::success();

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(8));
        auto* head = new QHBoxLayout();
        head->setSpacing(px(8));
        auto* label = ui::text(day.value(QStringLiteral("day_label")).toString(),
                               ui::TextStyle::of(14, 800, today ? accent : home_ink::primary()));
        label->setObjectName(QStringLiteral("weekDayLabel"));
        head->addWidget(label);
        // A date that is missing or not text becomes an empty optional, which weekShortDate turns
        // into an empty label.
        const std::optional<QString> date =
            day.value(QStringLiteral("date")).isString() ? std::optional<QString>(day.value(QStringLiteral("date")).toString()) : std::nullopt;
        auto* shortDate = ui::text(weekShortDate(date), ui::TextStyle::of(12.5, 500, home_ink::tertiary()));
        shortDate->setObjectName(QStringLiteral("weekDayDate"));
        head->addWidget(shortDate);
        head->addStretch(1);
        if (today) {
            auto* badge = new HomeInnerBlock(8, colors::withAlpha(accent, 0.14));
            badge->setObjectName(QStringLiteral("weekTodayBadge"));
            auto* bl = new QHBoxLayout(badge);
            bl->setContentsMargins(px(8), px(2), px(8), px(2));
            ui::TextStyle bs = ui::TextStyle::of(10, 800, accent);
            bs.letterSpacing = 0.6;
            bl->addWidget(ui::text(QStringLiteral("OGGI"), bs));
            head->addWidget(badge);
        }
        column->addLayout(head);

        m_card = new DayCard(rest, today, clock);
        m_card->onLongPress = std::move(onLongPress);
        // The section owns the card, so the plain this in the handler stays valid for as long as
        // the card can call it.
        m_card->onTap = [this] { toggle(); };
        auto* cardColumn = new QVBoxLayout(m_card);
        cardColumn->setContentsMargins(px(14), px(12), px(14), px(12));
        cardColumn->setSpacing(0);
        auto* row = new QHBoxLayout();
        row->setSpacing(px(12));
        QColor badgeFill;
        QString title, subtitle;
        QColor subtitleColor = home_ink::tertiary();
        QColor titleColor = home_ink::primary();
        QWidget* icon;
        const QString workoutTitle = day.value(QStringLiteral("workout_title")).toString();
        // Rest is tested before completed, so a day marked as both is shown as a rest day.
        if (rest) {
            badgeFill = ClientColors::fg(0.05);
            icon = new HomeSetIcon(QStringLiteral("moon"), 18, home_ink::tertiary());
            title = AppLang::t(QStringLiteral("Riposo"));
            titleColor = home_ink::tertiary();
            subtitle = AppLang::t(QStringLiteral("Giorno di riposo"));
        } else if (completed) {
            badgeFill = colors::withAlpha(success, 0.14);
            icon = new AppGlyphIcon(AppIcons::tickCircle, 19, success);
            title = workoutTitle.isEmpty() ? AppLang::t(QStringLiteral("Allenamento")) : workoutTitle;
            subtitle = QStringLiteral("Completato · ") + weekExerciseCount(exercises.size());
            subtitleColor = success;
        } else {
            badgeFill = colors::withAlpha(accent, 0.14);
            icon = new IconsaxIcon(QStringLiteral("muscle3"), 19, accent);
            title = workoutTitle.isEmpty() ? AppLang::t(QStringLiteral("Allenamento")) : workoutTitle;
            subtitle = weekExerciseCount(exercises.size());
        }
        row->addWidget(homeIconTile(icon, 40, 12, badgeFill));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        QLabel* t = homeElided(title, ui::TextStyle::of(15, 700, titleColor));
        t->setObjectName(QStringLiteral("weekDayTitle"));
        texts->addWidget(t);
        auto* s = ui::text(subtitle, ui::TextStyle::of(12.5, 500, subtitleColor));
        s->setObjectName(QStringLiteral("weekDaySubtitle"));
        texts->addWidget(s);
        row->addLayout(texts, 1);
        if (m_expandable) {
            m_chevron = new Chevron();
            m_chevron->setObjectName(QStringLiteral("weekDayChevron"));
            m_chevron->setOpen(m_expanded, false);
            row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        }
        for (QWidget* w : m_card->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        cardColumn->addLayout(row);

        if (m_expandable) {
            m_open = new QWidget();
            m_open->setObjectName(QStringLiteral("weekDayExercises"));
            // Mouse events over the exercise list pass through to the card, so a tap or a long
            // press works on the opened part too.
            m_open->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto* list = new QVBoxLayout(m_open);
            list->setContentsMargins(0, px(12), 0, 0);
            list->setSpacing(px(8));
            auto* divider = new HomeInnerBlock(0, ClientColors::fg(0.06));
            divider->setFixedHeight(1);
            list->addWidget(divider);
            list->addSpacing(px(2));
            for (const QJsonObject& e : exercises) {
                auto* line = new QHBoxLayout();
                line->setSpacing(px(10));
                auto* dot = new HomeInnerBlock(3, accent);
                dot->setFixedSize(px(6), px(6));
                line->addWidget(dot, 0, Qt::AlignVCenter);
                const QString name = e.value(QStringLiteral("name")).toString();
                QLabel* n = homeElided(name.isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : name,
                                       ui::TextStyle::of(13, 500, home_ink::primary()));
                n->setObjectName(QStringLiteral("weekExerciseName"));
                line->addWidget(n, 1);
                const QString reps = weekRepsLabel(e);
                // Without sets and reps no label is added, and the name gets the full width.
                if (!reps.isEmpty()) {
                    auto* r = ui::text(reps, ui::TextStyle::of(12.5, 700, home_ink::tertiary()));
                    r->setObjectName(QStringLiteral("weekExerciseReps"));
                    line->addWidget(r);
                }
                list->addLayout(line);
            }
            cardColumn->addWidget(m_open);
            m_open->setVisible(m_expanded);
        }
        column->addWidget(m_card);
    }
    bool expanded() const { return m_expanded; }
    DayCard* card() const { return m_card; }

private:
    void toggle() {
        // This test also protects the uses of m_chevron and m_open below, since both are created
        // under the same condition.
        if (!m_expandable) return;
        m_expanded = !m_expanded;
        const bool animate = !HomeMotion::reduceOf(this) && AppAnim::enabled();
        m_chevron->setOpen(m_expanded, animate);
        if (!animate) {
            m_open->setVisible(m_expanded);
            return;
        }
        // A size animation anchored at the top.
        const int full = m_open->sizeHint().height();
        // Shown before the animation in both directions: a hidden widget takes no room in the
        // layout, so its growth could not be seen.
        m_open->setVisible(true);
        auto* anim = new QVariantAnimation(m_open);
        anim->setDuration(220);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        // The animation moves the maximum height between 0 and the list's own hint. A list with a
        // hint of 120 px goes from 0 to 120 when it opens and from 120 to 0 when it closes.
        anim->setStartValue(m_expanded ? 0 : full);
        anim->setEndValue(m_expanded ? full : 0);
        const bool opening = m_expanded;
        QPointer<QWidget> open = m_open;
        connect(anim, &QVariantAnimation::valueChanged, m_open, [open](const QVariant& v) {
            if (open) open->setMaximumHeight(v.toInt());
        });
        connect(anim, &QVariantAnimation::finished, m_open, [open, opening] {
            if (!open) return;
            // Takes away the limit that the animation set. After closing, the limit would be 0,
            // and a later opening without animation would show a list of no height.
            open->setMaximumHeight(QWIDGETSIZE_MAX);
            open->setVisible(opening);
        });
        // The animation deletes itself when it ends, so repeated taps do not pile up finished
        // animations under the list.
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    DayCard* m_card;
    Chevron* m_chevron = nullptr;
    QWidget* m_open = nullptr;
    bool m_expandable = false;
    bool m_expanded = false;
};

// --- replace sheet ------------------------------------------------------------------------

// One entry of the sheet: badge, title, subtitle and an optional trailing badge.
class SheetOption : public FocusPressable {
public:
    // The subtitle stands before the title in the parameters. Both are strings, so swapped
    // arguments would compile without a word.
    SheetOption(QWidget* icon, const QColor& color, std::function<void()> onTap, const QString& subtitle, const QString& title,
                bool enabled = true, const QString& trailing = QString()) {
        setObjectName(QStringLiteral("weekReplaceOption"));
        setProperty("title", title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(12), px(10), px(12), px(10));
        row->setSpacing(px(12));
        row->addWidget(homeIconTile(icon, 38, 11, colors::withAlpha(color, 0.14)));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(homeElided(title, ui::TextStyle::of(14.5, 700, home_ink::primary())));
        texts->addWidget(homeElided(subtitle, ui::TextStyle::of(12.5, 400, home_ink::secondary())));
        row->addLayout(texts, 1);
        if (!trailing.isEmpty()) {
            auto* tb = new HomeInnerBlock(8, colors::withAlpha(AppColors::primary(), 0.14));
            auto* tl = new QHBoxLayout(tb);
            tl->setContentsMargins(px(8), px(3), px(8), px(3));
            ui::TextStyle ts = ui::TextStyle::of(10, 800, AppColors::primary());
            ts.letterSpacing = 0.6;
            auto* tlabel = ui::text(trailing, ts);
            tlabel->setObjectName(QStringLiteral("weekReplaceCurrent"));
            tl->addWidget(tlabel);
            row->addWidget(tb);
        }
        // Runs after all the parts have been added, so icon, texts and badge let the mouse through
        // and the whole row acts as one button.
        for (QWidget* w : findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A disabled entry gets no press action and no keyboard focus and is faded. It is used for
        // the workout that the day already has.
        if (enabled) {
            setOnPressed(std::move(onTap));
            setCursor(Qt::PointingHandCursor);
        } else {
            setFocusPolicy(Qt::NoFocus);
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.55);
            setGraphicsEffect(fade);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The highlight needs a press action, so the disabled entry does not react to the pointer.
        if (hasPressAction() && (isHovered() || showsFocusMark())) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.05));
            p.drawRoundedRect(QRectF(rect()), pxF(12), pxF(12));
        }
        if (showsFocusMark()) paintFocusMark(p, QRectF(rect()), 12);
    }
};

// The sheet's body: the workouts of the client, the rest entry first on a workout day.
class ReplaceSheet : public QWidget {
public:
    ReplaceSheet(core::ProviderContainer& container, const QJsonObject& day, std::function<void(QVariantMap)> pick)
        : m_container(container), m_day(day), m_pick(std::move(pick)) {
        setObjectName(QStringLiteral("weekReplaceSheet"));
        setMinimumWidth(px(440));
        // On a rest day the title speaks of adding a workout and not of replacing one, and rebuild
        // leaves out the rest entry.
        m_rest = isTrue(day, "is_rest");
        // Kept as text, because the workout ids in the list are compared with it as text.
        m_current = weekTextOf(day.value(QStringLiteral("workout_id")));
        QString sub = day.value(QStringLiteral("day_label")).toString();
        const QStringList parts = day.value(QStringLiteral("date")).toString().split(QLatin1Char('-'));
        if (parts.size() == 3) {
            bool ok = false;
            const int d = parts.at(2).toInt(&ok);
            // Unlike weekShortDate, a day that is not a number is left out here and not written as
            // 0. A label "Lunedì" with the parts "03" and "05" gives "Lunedì 5 mar".
            sub += QLatin1Char(' ') + (ok ? QString::number(d) : QString()) + QLatin1Char(' ') + monthIt(parts.at(1));
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(px(20), px(10), px(20), px(20));
        column->setSpacing(0);
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        column->addSpacing(px(14));
        auto* title = ui::text(m_rest ? AppLang::t(QStringLiteral("Aggiungi allenamento")) : AppLang::t(QStringLiteral("Sostituisci allenamento")),
                               ui::TextStyle::of(18, 800, home_ink::primary()));
        title->setObjectName(QStringLiteral("weekReplaceTitle"));
        column->addWidget(title);
        column->addSpacing(px(2));
        column->addWidget(ui::text(sub.trimmed(), ui::TextStyle::of(13, 500, home_ink::secondary())));
        column->addSpacing(px(14));
        m_list = new QVBoxLayout();
        m_list->setSpacing(0);
        column->addLayout(m_list);
        column->addStretch(1);
        // The list is filled from this callback alone, so it follows the provider: a loader first,
        // then the workouts or the failure text. m_list has to exist by now, since rebuild works
        // on it.
        container.watch(clientWorkoutsProvider, this, [this](const core::AsyncValue<QJsonObject>&) { rebuild(); });
    }

private:
    void rebuild() {
        // takeAt hands the layout item over, so it has to be deleted here. The widget in it is a
        // separate object and is deleted later by the event loop; a spacing item has no widget.
        while (QLayoutItem* item = m_list->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        const core::AsyncValue<QJsonObject> workouts = m_container.read(clientWorkoutsProvider);
        // The loader is for the first load. During a refresh with an earlier value at hand, the
        // list stays on screen.
        if (workouts.isLoading() && !workouts.hasValue()) {
            m_list->addWidget(new KitSpinner(24), 0, Qt::AlignCenter);
            return;
        }
        if (!workouts.hasValue()) {
            auto* failed = ui::text(AppLang::t(QStringLiteral("Impossibile caricare gli allenamenti")),
                                    ui::TextStyle::of(13.5, 500, home_ink::secondary()));
            failed->setObjectName(QStringLiteral("weekReplaceFailed"));
            m_list->addWidget(failed, 0, Qt::AlignCenter);
            return;
        }
        const QColor accent = AppColors::primary();
        // The entries copy the callback and do not capture the sheet, because calling it closes
        // the route that the sheet belongs to.
        auto pick = m_pick;
        if (!m_rest) {
            m_list->addWidget(new SheetOption(new HomeSetIcon(QStringLiteral("moon"), 18, home_ink::tertiary()), home_ink::tertiary(),
                                              [pick] { pick(QVariantMap{{QStringLiteral("workout_id"), QVariant()}}); },
                                              AppLang::t(QStringLiteral("Rimuovi l'allenamento da questo giorno")),
                                              AppLang::t(QStringLiteral("Giorno di riposo"))));
            m_list->addSpacing(px(4));
        }
        QList<QJsonObject> list;
        for (const QJsonValue& v : workouts.value().value(QStringLiteral("workouts")).toArray())
            if (v.isObject()) list.append(v.toObject());
        // The rest entry above stays available on a workout day even when the client has no
        // workouts.
        if (list.isEmpty()) {
            auto* none = ui::text(AppLang::t(QStringLiteral("Non hai ancora creato allenamenti")),
                                  ui::TextStyle::of(13.5, 500, home_ink::secondary()));
            none->setObjectName(QStringLiteral("weekReplaceNone"));
            m_list->addWidget(none);
        }
        for (const QJsonObject& w : list) {
            const QString id = weekTextOf(w.value(QStringLiteral("id")));
            // The test for an empty id matters: without it, a workout without an id would be
            // marked as the current one on a day that has none.
            const bool current = !m_current.isEmpty() && id == m_current;
            const QString title = w.value(QStringLiteral("title")).toString();
            m_list->addWidget(new SheetOption(new IconsaxIcon(QStringLiteral("muscle3"), 18, accent), accent,
                                              [pick, id] { pick(QVariantMap{{QStringLiteral("workout_id"), id}}); },
                                              weekExerciseCount(w.value(QStringLiteral("exercises")).toArray().size()),
                                              title.isEmpty() ? AppLang::t(QStringLiteral("Allenamento")) : title, !current,
                                              current ? QStringLiteral("ATTUALE") : QString()));
        }
    }
    core::ProviderContainer& m_container;
    QJsonObject m_day;
    std::function<void(QVariantMap)> m_pick;
    bool m_rest = false;
    QString m_current;
    QVBoxLayout* m_list;
};

}  // namespace

// --- page ---------------------------------------------------------------------------------

void showWeekSchedule(QWidget* context, core::ProviderContainer& container) {
    Q_UNUSED(context);
    core::Navigator* navigator = rootNavigator();
    // Tested before the page is created, so no page is built that nothing would own or show.
    if (!navigator) return;
    presentRoute(navigator, AppAnim::pageRoute(new WeekSchedulePage(container)));
}

WeekSchedulePage::WeekSchedulePage(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_alive(std::make_shared<bool>(true)) {
    setObjectName(QStringLiteral("weekSchedulePage"));
    setMinimumSize(px(520), px(600));  // also as a centred surface
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Closes the page, or the sheet when the page is shown as a surface.
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [this] {
        // The same page can be shown as an overlay or as a route of the navigator. The overlay is
        // asked first, and only without one does the navigator go back.
        if (OverlayRoute::of(this)) OverlayRoute::pop(this);
        else if (core::Navigator* navigator = core::Navigator::of(this)) navigator->pop();
    }, AppIconButtonLook{.ghost = true});
    back->setObjectName(QStringLiteral("weekBack"));
    back->setTip(AppLang::t(QStringLiteral("Indietro")));
    auto* title = ui::text(AppLang::t(QStringLiteral("La tua settimana")), ui::TextStyle::of(18, 800, home_ink::primary()));
    title->setObjectName(QStringLiteral("weekTitle"));
    auto* bar = ui::hbox({back, ui::gap(8), title, ui::stretch()});
    ui::padding(bar, 16, 10);
    root->addLayout(bar);
    m_bodyBox = new QVBoxLayout();
    m_bodyBox->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_bodyBox, 1);
    // Comes last, because showLoading puts its body into m_bodyBox straight away. The task runs on
    // by itself, so its result is not kept.
    _reload();
}

// Coroutines that are still waiting hold their own share of the flag. They read false when they
// resume and stop before touching a member.
WeekSchedulePage::~WeekSchedulePage() { *m_alive = false; }

// Takes over the new body and gives up the old one. m_scroll points into the old body, so it is
// cleared here, and showDays has to set it again afterwards.
void WeekSchedulePage::setBody(QWidget* body) {
    if (m_body) {
        m_bodyBox->removeWidget(m_body);
        // Hidden at once, because deletion waits for the event loop. The delay is needed: the
        // retry button and the wheel filter both reach this point from inside an event of the old
        // body.
        m_body->hide();
        m_body->deleteLater();
    }
    m_scroll = nullptr;
    m_body = body;
    m_bodyBox->addWidget(body);
}

void WeekSchedulePage::showLoading() {
    m_state = QStringLiteral("loading");
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("weekLoading"));
    auto* c = new QVBoxLayout(box);
    c->addWidget(new KitSpinner(28, AppColors::primary(), 2.5), 0, Qt::AlignCenter);
    setBody(box);
}

void WeekSchedulePage::showError(std::exception_ptr failure) {
    m_state = QStringLiteral("error");
    LoadErrorView::Options look;
    look.icon = AppIcons::warning;
    look.retryName = QStringLiteral("weekRetry");
    auto* box = new LoadErrorView(failure, AppLang::t(QStringLiteral("Impossibile caricare la settimana")), look);
    box->setObjectName(QStringLiteral("weekError"));
    // The handler belongs to the page, and the body that sent the signal is replaced by the loader
    // as soon as _reload starts.
    connect(box, &LoadErrorView::retryRequested, this, [this] { _reload(); });
    setBody(box);
}

void WeekSchedulePage::showDays() {
    // An answer without days is a state of its own, apart from the failed fetch that showError
    // handles.
    if (m_days.isEmpty()) {
        m_state = QStringLiteral("empty");
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("weekEmpty"));
        auto* c = new QVBoxLayout(box);
        c->addWidget(ui::text(AppLang::t(QStringLiteral("Nessun giorno programmato.")), ui::TextStyle::of(15, 500, home_ink::secondary())),
                     0, Qt::AlignCenter);
        setBody(box);
        return;
    }
    m_state = QStringLiteral("days");
    // Has to be read before setBody clears m_scroll. After _reload the loader has already replaced
    // the list, so the value is 0 then.
    const int keep = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("weekDays"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page's own background under the list, whatever the application palette.
    QPalette pal = scroll->viewport()->palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    scroll->viewport()->setPalette(pal);
    scroll->viewport()->setAutoFillBackground(true);
    auto* content = new QWidget();
    content->setAutoFillBackground(false);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(px(20), px(4), px(20), px(32));
    auto* inner = new QWidget();
    // On a wide page the column of days stops growing at 720 px.
    inner->setMaximumWidth(px(720));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* hint = ui::text(AppLang::t(QStringLiteral("Tieni premuto un giorno per sostituire l'allenamento")),
                          ui::TextStyle::of(12, 500, home_ink::tertiary()));
    hint->setObjectName(QStringLiteral("weekHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(px(16));
    core::Clock& clock = m_container.clock();
    QPointer<WeekSchedulePage> self(this);
    for (const QJsonObject& day : m_days) {
        // The handler takes a copy of the day and a guarded pointer to the page, so it does not
        // depend on m_days, which is replaced by each fetch.
        column->addWidget(new DaySection(day, clock, [self, day] {
            if (self) self->_openReplaceSheet(day);
        }));
        column->addSpacing(px(18));
    }
    column->addStretch(1);
    outer->addWidget(inner, 1);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    setBody(scroll);
    // Set after setBody, which has just cleared it; eventFilter compares against this pointer.
    m_scroll = scroll;
    // Wheel events arrive at the viewport and not at the scroll area. Each call of showDays
    // creates a new viewport, so the filter is installed each time.
    scroll->viewport()->installEventFilter(this);
    if (keep > 0) scroll->verticalScrollBar()->setValue(keep);
}

bool WeekSchedulePage::eventFilter(QObject* watched, QEvent* event) {
    // Pull to refresh: the wheel turned up past the top of the list.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const bool atTop = m_scroll->verticalScrollBar()->value() == m_scroll->verticalScrollBar()->minimum();
        // Only turns upwards at the very top add up. Scrolling down, or a wheel event away from
        // the top, starts the count again from 0.
        if (atTop && wheel->angleDelta().y() > 0) {
            m_pull += wheel->angleDelta().y();
            // A usual wheel step reports 120, so three steps in a row, 120, 240 and 360, start a
            // reload. The sum is reset first, so the next reload needs the full distance again.
            if (m_pull >= 360) {
                m_pull = 0;
                _reload();
            }
        } else {
            m_pull = 0;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Used for the first load, for a retry and for the pull at the top. Calls may overlap: each takes
// a new number, and just the latest one may show its result.
QCoro::Task<void> WeekSchedulePage::_reload() {
    const std::shared_ptr<bool> alive = m_alive;
    // Two calls in a row might get the numbers 5 and 6. When the answer to 5 arrives, m_generation
    // is already 6 and that answer is dropped, whichever of the two came first.
    const quint64 generation = ++m_generation;
    showLoading();
    std::shared_ptr<ClientService> service;
    try {
        // A provider that throws is treated like a missing service: the page shows the error with
        // its retry button and does not stay on the loader.
        service = m_container.read(clientServiceProvider);
    } catch (...) {
    }
    if (!service) {
        showError();
        co_return;
    }
    // The optional keeps a failed fetch, which has no value, apart from an empty week, which is a
    // valid list with nothing in it.
    std::optional<QList<QJsonObject>> days;
    std::exception_ptr failure;
    try {
        days = co_await service->getUpcomingSchedule();
    } catch (...) {
        failure = std::current_exception();
    }
    // The order of the tests matters: m_generation is a member and may be read only once the flag
    // says that the page still exists.
    if (!*alive || generation != m_generation) co_return;
    if (!days) {
        showError(failure);
        co_return;
    }
    m_days = *days;
    showDays();
}

// The day is taken by value, so the coroutine keeps its own copy while the sheet is open and while
// showDays replaces the sections.
QCoro::Task<void> WeekSchedulePage::_openReplaceSheet(QJsonObject day) {
    const std::shared_ptr<bool> alive = m_alive;
    // A completed day is refused with a toast before the sheet opens, so it cannot be changed from
    // here.
    if (isTrue(day, "completed")) {
        showAppToast(this, AppLang::t(QStringLiteral("Allenamento già completato")), ToastOptions::errorIf(true));
        co_return;
    }
    const QJsonValue dateValue = day.value(QStringLiteral("date"));
    // Without a date neither the entry in m_days nor the day at the backend could be named, so
    // nothing is opened.
    if (dateValue.isUndefined() || dateValue.isNull()) co_return;
    if (m_changing) co_return;  // one change at a time
    const QString date = weekTextOf(dateValue);
    core::ProviderContainer* container = &m_container;
    std::function<QWidget*(const DialogRoute<QVariantMap>&)> build = [container, day](const DialogRoute<QVariantMap>& route) {
        // The pick closes the route with the chosen map as its result, which is what the wait
        // below gives back.
        return new ReplaceSheet(*container, day, [route](QVariantMap pick) { route.pop(pick); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    // No limit on the width, and 72 % of the page's height: a page of 900 px allows 648 px.
    options.constraints = QSize(QWIDGETSIZE_MAX, int(height() * 0.72));
    options.shapeRadius = 24;
    options.centerOnDesktop = true;
    options.useSafeArea = true;
    const QColor background = ClientColors::surface();
    const std::optional<QVariantMap> picked = co_await showAppBottomSheet<QVariantMap>(this, std::move(build), background, options);
    // The flag comes first, since isVisible() needs a living page. picked is empty when the sheet
    // was closed without a choice.
    if (!*alive || !picked || !isVisible()) co_return;
    const QVariant idValue = picked->value(QStringLiteral("workout_id"));
    // From here on an empty optional means rest, both for the local change and for setDayWorkout.
    const std::optional<QString> workoutId = idValue.isNull() ? std::nullopt : std::optional<QString>(idValue.toString());

    // The change shows at once; the backend's refusal takes it back.
    const QList<QJsonObject> before = m_days;
    // The copy in before shares its data with m_days until this loop asks for write access; m_days
    // then gets data of its own, so before keeps the old week.
    for (QJsonObject& d : m_days) {
        if (weekTextOf(d.value(QStringLiteral("date"))) != date) continue;
        // Rest clears the title, the exercises and the type, so the redrawn card does not keep
        // parts of the former workout.
        if (!workoutId) {
            d.insert(QStringLiteral("is_rest"), true);
            d.insert(QStringLiteral("workout_id"), QStringLiteral("rest"));
            d.remove(QStringLiteral("workout_title"));
            d.insert(QStringLiteral("exercises"), QJsonArray());
            d.remove(QStringLiteral("type"));
        } else {
            d.insert(QStringLiteral("is_rest"), false);
            d.insert(QStringLiteral("type"), QStringLiteral("workout"));
            d.insert(QStringLiteral("workout_id"), *workoutId);
            const core::AsyncValue<QJsonObject> workouts = m_container.read(clientWorkoutsProvider);
            // The title and the exercises come from the workouts already loaded. If they are not
            // at hand, the day keeps its former title and exercises until the week is fetched
            // again.
            if (workouts.hasValue())
                for (const QJsonValue& v : workouts.value().value(QStringLiteral("workouts")).toArray())
                    if (weekTextOf(v.toObject().value(QStringLiteral("id"))) == *workoutId) {
                        d.insert(QStringLiteral("workout_title"), v.toObject().value(QStringLiteral("title")));
                        QJsonArray exercises;
                        for (const QJsonValue& e : v.toObject().value(QStringLiteral("exercises")).toArray())
                            if (e.isObject()) exercises.append(e);
                        d.insert(QStringLiteral("exercises"), exercises);
                    }
        }
    }
    ++m_generation;  // a reload still on its way would overwrite the change
    showDays();
    // Stays set until the backend has answered. A long press on another day meets the test further
    // up in the meantime.
    m_changing = true;
    bool sent = false;
    try {
        // Read inside the try block, so a provider that throws counts as a failed change and the
        // old week is put back.
        const auto service = m_container.read(clientServiceProvider);
        co_await service->setDayWorkout(date, workoutId);
        sent = true;
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[WeekSchedule] day change failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
    }
    // m_changing belongs to the page, so it is cleared only when the page still exists.
    if (!*alive) co_return;
    m_changing = false;
    if (!sent) {
        // Puts back the whole list from before the change and redraws, so the cards show what the
        // backend still holds.
        m_days = before;
        showDays();
        showAppToast(this, AppLang::t(QStringLiteral("Impossibile aggiornare il giorno")), ToastOptions::errorIf(true));
        co_return;
    }
    showAppToast(this, workoutId ? AppLang::t(QStringLiteral("Allenamento sostituito"))
                                 : AppLang::t(QStringLiteral("Giorno impostato a riposo")));
    // Done only after the backend has accepted the change. The client data and the home screen's
    // week come from their own providers and would otherwise keep the old workout.
    m_container.invalidate(clientDataProvider);
    m_container.invalidate(homeWeekScheduleProvider);
    // The backend's own view of the week replaces the one shown, quietly.
    const quint64 generation = ++m_generation;
    std::optional<QList<QJsonObject>> days;
    try {
        const auto again = m_container.read(clientServiceProvider);
        // Fetched without showLoading, so the changed cards stay on screen during the wait. The
        // new number taken above makes any earlier fetch stale.
        days = co_await again->getUpcomingSchedule();
    } catch (...) {
    }
    // A reload started during this wait has taken a newer number, so its answer is used and this
    // one is dropped.
    if (!*alive || generation != m_generation) co_return;
    if (!days) {
        showError();
        showAppToast(this, AppLang::t(QStringLiteral("Impossibile aggiornare il giorno")), ToastOptions::errorIf(true));
        co_return;
    }
    // Replaces the locally edited day with the backend's data, including fields that the local
    // change did not fill in.
    m_days = *days;
    showDays();
}
