/*
 * Shows one exercise of the workout builder as a card whose values are edited in place and which
 * unfolds to a video preview. The card keeps the exercise's key, not a pointer, and looks the
 * entry up through entry() whenever it needs it. Edits are committed to that entry, after which
 * rebuildPills() and refreshThumb() draw the controls again from the model. Removal, drops and the
 * choice of a video leave through the callbacks. Dragging begins at the handle and blocks in
 * builder_drag::run(), and a returning drag is recognised by the key in its payload.
 */
#include "widgets/builder/builder_exercise_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "utils/exercise_media.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder/builder_metric_pill.h"
#include "widgets/builder_paint.h"
#include "widgets/library/exercise_video_frame.h"
#include "widgets/elided_label.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

// Looks for the words anywhere in the lowercased name, and the first group that matches wins.
// "Petto e schiena" therefore gets the chest colour, since that group is tested before the back.
// An empty name gets the tertiary text colour and an unknown one the secondary.
QColor muscleAccent(const QString& muscle) {
    const QString m = muscle.trimmed().toLower();
    if (m.isEmpty()) return ClientColors::textTertiary();
    const auto any = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (m.contains(QLatin1String(w))) return true;
        return false;
    };
    if (any({"chest", "petto"})) return ClientColors::danger();
    if (any({"back", "schiena", "dorso"})) return AppColors::primary();
    if (any({"leg", "quad", "hamstring", "glute", "gambe", "gluteo"})) return ClientColors::success();
    if (any({"shoulder", "spalle", "delt", "bicep", "tricep", "arm", "braccia", "avambraccio", "ab", "core", "addom",
             "cardio", "calf", "polpacc", "stretch", "mobility", "mobilita"}))
        return AppColors::primary();
    return ClientColors::textSecondary();
}

namespace {

using builder_paint::PaintedButton;

// Multiplies the colour's own alpha instead of replacing it, so fading a half transparent colour
// by 0.5 gives 0.25.
QColor withAlphaOf(QColor c, double a) {
    c.setAlphaF(c.alphaF() * a);
    return c;
}

const QStringList kMinutePresets{"5", "10", "15", "20", "30", "45"};
const QStringList kRepPresets{"6", "8", "10", "12", "15", "20"};

}  // namespace

BuilderExerciseCard::BuilderExerciseCard(WorkoutBuilderModel& model, const QString& localKey,
                                         std::optional<QString> letter, std::optional<QColor> groupColor,
                                         Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_model(model), m_key(localKey), m_letter(std::move(letter)),
      m_groupColor(groupColor.value_or(AppColors::primary())), m_cb(std::move(callbacks)) {
    setObjectName(QStringLiteral("builderExerciseCard"));
    setProperty("localKey", localKey);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    // The key may have no entry, so everything below that reads e falls back to empty text and the
    // neutral accent.
    BuilderExercise* e = entry();
    const QColor accent = muscleAccent(e ? e->muscle : QString());
    m_pressScale = new builder_paint::MotionValue(this, 150, 1.0, [this] { update(); });
    m_insertShown = new builder_paint::MotionValue(this, 120, 0.0, [this] { update(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, px(7), 0, 0);  // room for the insertion bar
    column->setSpacing(0);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("builderCardBody"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(px(8), px(8), px(10), px(8));
    row->setSpacing(px(8));

    m_handle = new PaintedButton([](QPainter& p, const QRectF& r, bool) { builder_paint::grip(p, r, ClientColors::textTertiary()); },
                                 {}, body);
    m_handle->setObjectName(QStringLiteral("builderDragHandle"));
    m_handle->setAccessibleName(AppLang::t(QStringLiteral("Trascina per riordinare")));
    m_handle->setFixedSize(px(16), px(34));
    m_handle->setCursor(Qt::OpenHandCursor);
    m_handle->setProperty("noDragScroll", true);
    m_handle->setFocusPolicy(Qt::NoFocus);
    // The handle and the thumbnail report their mouse events to eventFilter() first, which can
    // start a drag or open the menu before the button reacts.
    m_handle->installEventFilter(this);
    row->addWidget(m_handle);

    if (m_letter) {
        // Letter and colour are copied into the painter, so the badge keeps what the card was
        // built with.
        const QColor c = m_groupColor;
        const QString text = *m_letter;
        auto* badge = new PaintedButton(
            [c, text](QPainter& p, const QRectF& r, bool) {
                QColor fill = c;
                fill.setAlphaF(0.16);
                p.setPen(Qt::NoPen);
                p.setBrush(fill);
                p.drawRoundedRect(r, px(7), px(7));
                QFont f = QApplication::font();
                f.setPixelSize(px(12));
                f.setWeight(QFont::ExtraBold);
                p.setFont(f);
                p.setPen(c);
                p.drawText(r, Qt::AlignCenter, text);
            },
            {}, body);
        badge->setObjectName(QStringLiteral("builderLetterBadge"));
        badge->setProperty("letter", text);
        badge->setFocusPolicy(Qt::NoFocus);
        badge->setFixedSize(px(22), px(22));
        // Presses on the badge go to the widget beneath it, so it does not leave a dead spot in
        // the card.
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(badge);
    }

    m_thumb = new PaintedButton({}, [this] { toggleExpand(); }, body);
    m_thumb->setObjectName(QStringLiteral("builderThumbnail"));
    m_thumb->setFixedSize(px(38), px(38));
    m_thumb->installEventFilter(this);
    m_thumbHold = core::Clock::instance().createTimer(this);
    m_thumbHold->setSingleShot(true);
    m_thumbHold->setInterval(500);
    connect(m_thumbHold, &core::ClockTimer::timeout, this, [this] {
        // Set before the menu opens, so that the release of this same press is swallowed in
        // eventFilter() and does not also toggle the preview.
        m_thumbHeld = true;
        videoMenu(m_thumb, m_thumbPressAt);
    });
    // The clip's still (the dumbbell on the dark backdrop while none exists) under the corner badge.
    m_thumbVideo = new ExerciseVideoView(QString(), false, m_thumb);
    m_thumbVideo->setGeometry(0, 0, px(34), px(34));
    QPainterPath round;
    round.addRoundedRect(QRectF(0, 0, px(34), px(34)), px(9), px(9));
    // A child paints over its parent, so the thumbnail's rounded background cannot trim the clip;
    // the mask cuts its corners to the same radius.
    m_thumbVideo->setMask(QRegion(round.toFillPolygon().toPolygon()));
    m_thumbVideo->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbBadge = new PaintedButton({}, {}, m_thumb);
    m_thumbBadge->setObjectName(QStringLiteral("builderThumbBadge"));
    // Sits in the bottom right corner, from 22 to 38 if px(n) is n, and so hangs 4 past the clip's
    // 34 × 34 box.
    m_thumbBadge->setGeometry(px(38) - px(16), px(38) - px(16), px(16), px(16));
    m_thumbBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_thumbBadge->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_thumb);
    // Needs the clip view and the badge created above, as it sets up both along with the
    // thumbnail's painter.
    refreshThumb();

    auto* names = new QVBoxLayout();
    names->setSpacing(px(1));
    // One line, cut with an ellipsis on narrow builders.
    auto* name = new ElidedLabel(e ? e->name : QString(), body);
    ui::TextStyle::of(13.5, 650, ClientColors::textPrimary()).apply(name);
    m_name = name;
    m_name->setObjectName(QStringLiteral("builderCardName"));
    m_name->setMinimumWidth(px(60));
    // The text's natural width is ignored, so a long name takes only the space the row has left,
    // down to the minimum, and is elided there.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(m_name);
    QColor muscleInk = accent;
    muscleInk.setAlphaF(0.9);
    m_muscle = ui::text(e ? e->muscle : QString(), ui::TextStyle::of(11.5, 600, muscleInk), body);
    m_muscle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_muscle->setVisible(e && !e->muscle.isEmpty());
    names->addWidget(m_muscle);
    row->addLayout(names, 1);

    m_pillRow = new QHBoxLayout();
    m_pillRow->setSpacing(px(6));
    row->addLayout(m_pillRow);
    rebuildPills();

    m_removeShown = new builder_paint::MotionValue(this, 120, 0.0, [this] {
        if (m_remove) m_remove->update();
    }, QEasingCurve::InOutCubic);
    // Hides the button once it has faded out. The target is checked because the pointer may have
    // come back, in which case the fade that settled was the one to full opacity.
    m_removeShown->setOnSettled([this] {
        if (m_remove && m_removeShown->target() <= 0.0) m_remove->hide();
    });
    m_remove = new PaintedButton(
        [this](QPainter& p, const QRectF& r, bool hovered) {
            p.setOpacity(m_removeShown->value());
            QColor fill = ClientColors::danger();
            fill.setAlphaF(hovered ? 0.2 : 0.12);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r, px(9), px(9));
            builder_paint::bin(p, r.adjusted(px(9), px(8), -px(9), -px(8)), ClientColors::danger());
        },
        [this] {
            // While fading out the button is still there to be clicked; a click then is ignored
            // because the pointer has already left the card.
            if (m_hover && m_cb.onRemove) m_cb.onRemove();
        },
        body);
    m_remove->setObjectName(QStringLiteral("builderRemove"));
    m_remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi")));
    m_remove->setFixedSize(px(32), px(32));
    QSizePolicy keep = m_remove->sizePolicy();
    // The hidden button keeps its place in the row, so the pills do not shift when it appears on
    // hover.
    keep.setRetainSizeWhenHidden(true);
    m_remove->setSizePolicy(keep);
    m_remove->hide();
    row->addWidget(m_remove);
    column->addWidget(body);
}

// Null when the model has no exercise under the key. Callers fetch it afresh after anything that
// may change the model and do not store the pointer.
BuilderExercise* BuilderExerciseCard::entry() const { return m_model.entry(m_key); }

// Replaces the whole pill row from the model's current values. It runs after each commit, so a
// text the model did not take gives way to the value it still holds.
void BuilderExerciseCard::rebuildPills() {
    while (QLayoutItem* item = m_pillRow->takeAt(0)) {
        // Deferred deletion, because this is often called from the callback of a pill or the mode
        // button that is being removed. The layout item does not own its widget and is deleted
        // separately.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    BuilderExercise* e = entry();
    if (!e) return;
    const QColor accent = muscleAccent(e->muscle);
    m_setsPill = new BuilderMetricPill(QString::number(e->setReps.size()), AppLang::t(QStringLiteral("Serie")),
                                       [this](const QString& t) {
                                           if (BuilderExercise* x = entry(); x && x->commitSets(t)) rebuildPills();
                                           else rebuildPills();
                                       });
    m_setsPill->setObjectName(QStringLiteral("pill_serie_") + m_key);
    m_pillRow->addWidget(m_setsPill);

    // Copied into the painter and the tooltip, so a change of mode shows only after the row has
    // been rebuilt.
    const bool timed = e->cardio;
    m_mode = new PaintedButton(
        [timed, accent](QPainter& p, const QRectF& r, bool hovered) {
            QColor fill = timed ? accent : ClientColors::fg(1);
            fill.setAlphaF(timed ? 0.16 : (hovered ? 0.08 : 0.045));
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(r, px(10), px(10));
            builder_paint::clock(p, r.adjusted(px(8), px(11), -px(8), -px(11)), timed ? accent : ClientColors::textSecondary());
        },
        [this] {
            BuilderExercise* x = entry();
            if (!x) return;
            // The mode decides both the third control (minutes or repetitions) and the thumbnail's
            // glyph, so both are redrawn before the change is reported.
            x->cardio = !x->cardio;
            rebuildPills();
            refreshThumb();
            if (m_cb.onChanged) m_cb.onChanged();
        });
    m_mode->setObjectName(QStringLiteral("builderModeSwitch"));
    m_mode->setToolTip(timed ? AppLang::t(QStringLiteral("A tempo — tocca per passare a ripetizioni"))
                             : AppLang::t(QStringLiteral("A ripetizioni — tocca per passare a tempo")));
    m_mode->setFixedSize(px(34), px(40));
    m_pillRow->addWidget(m_mode);

    // One member serves both modes: m_repsPill is the minutes pill for timed exercises and the
    // repetitions pill otherwise. Only the object name tells which it is.
    if (timed) {
        m_repsPill = new BuilderMetricPill(
            QString::number(e->minutes), QStringLiteral("Min"),
            [this](const QString& t) {
                if (BuilderExercise* x = entry()) x->commitMinutes(t);
                rebuildPills();
            },
            kMinutePresets);
        m_repsPill->setObjectName(QStringLiteral("pill_min_") + m_key);
    } else {
        m_repsPill = new BuilderMetricPill(
            e->repsText(), QStringLiteral("Reps"),
            [this](const QString& t) {
                if (BuilderExercise* x = entry()) x->commitReps(t);
                rebuildPills();
            },
            kRepPresets);
        m_repsPill->setObjectName(QStringLiteral("pill_reps_") + m_key);
    }
    m_pillRow->addWidget(m_repsPill);

    m_restPill = new BuilderMetricPill(QString::number(e->rest) + QLatin1Char('s'), QStringLiteral("Rest"),
                                       [this](const QString& t) {
                                           BuilderExercise* x = entry();
                                           // The result is kept because the row is rebuilt in
                                           // either case, while the preview closes only after a
                                           // real change. toggleExpand() runs only when the card
                                           // is open, so here it can only close.
                                           const bool changed = x && x->commitRest(t);
                                           rebuildPills();
                                           // A new rest makes a new card (its preview closes).
                                           if (changed && m_expanded) toggleExpand();
                                       });
    m_restPill->setObjectName(QStringLiteral("pill_rest_") + m_key);
    m_pillRow->addWidget(m_restPill);
}

// Must be called again whenever the link, the timed mode or the expanded state changes, since the
// painters hold copies of these. Without a clip the box shows a clock or a dumbbell and the badge
// a plus; with one the badge shows play while closed and a cross while open.
void BuilderExerciseCard::refreshThumb() {
    auto* thumb = static_cast<PaintedButton*>(m_thumb);
    BuilderExercise* e = entry();
    const bool hasVideo = e && e->videoLink && !e->videoLink->isEmpty();
    const bool timed = e && e->cardio;
    const QColor accent = muscleAccent(e ? e->muscle : QString());
    const bool open = m_expanded;
    m_thumbVideo->setInputs(hasVideo ? *e->videoLink : QString(), false);
    m_thumbVideo->setVisible(hasVideo);
    thumb->setPaint([hasVideo, timed, accent](QPainter& p, const QRectF& r, bool hovered) {
        // Leaves out the strip on the right and at the bottom that the badge overhangs, so the box
        // matches the clip view: 38 - 4 = 34.
        const QRectF box = r.adjusted(0, 0, -px(4), -px(4));
        QColor fill = accent;
        fill.setAlphaF(hovered ? 0.22 : 0.14);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, px(9), px(9));
        if (hasVideo) return;  // the clip's view covers the box
        const QRectF icon = box.adjusted(px(8), px(8), -px(8), -px(8));
        if (timed) builder_paint::clock(p, icon, accent);
        else builder_paint::dumbbell(p, icon, accent);
    });
    static_cast<PaintedButton*>(m_thumbBadge)->setPaint([hasVideo, open](QPainter& p, const QRectF& r, bool) {
        const QRectF badge = r.adjusted(px(1), px(1), -px(1), -px(1));
        p.setBrush(hasVideo ? ClientColors::surface() : AppColors::primary());
        p.setPen(QPen(ClientColors::surface(), 1.5));
        p.drawEllipse(badge);
        const QColor mark = hasVideo ? ClientColors::textPrimary() : QColor(Qt::white);
        if (!hasVideo) builder_paint::plus(p, badge.adjusted(px(3.5), px(3.5), -px(3.5), -px(3.5)), mark);
        else if (open) builder_paint::cross(p, badge.adjusted(px(4), px(4), -px(4), -px(4)), mark);
        else builder_paint::play(p, badge.adjusted(px(4), px(3.5), -px(3), -px(3.5)), mark);
    });
    // Badge and clip view are siblings inside the thumbnail, and the badge has to stay on top
    // where they overlap.
    m_thumbBadge->raise();
    m_thumbBadge->update();
    thumb->setToolTip(hasVideo ? AppLang::t(QStringLiteral("Anteprima · tasto destro per cambiare video"))
                               : AppLang::t(QStringLiteral("Aggiungi video")));
    thumb->update();
}

// Without a clip there is nothing to unfold, so the tap leads to the video menu instead. Otherwise
// the preview widget exists exactly while the card is expanded: it is built on opening and dropped
// on closing.
void BuilderExerciseCard::toggleExpand() {
    BuilderExercise* e = entry();
    if (!e || !e->videoLink || e->videoLink->isEmpty()) {
        // The task is not awaited: the menu runs on by itself and videoMenu() applies its outcome.
        videoMenu(m_thumb, std::nullopt);
        return;
    }
    m_expanded = !m_expanded;
    if (!m_expanded) {
        // Closed: the clip goes after this frame and its player is released in the background.
        m_preview->hide();
        m_preview->deleteLater();
        // Cleared at once although the widget lives until the event loop deletes it, so
        // paintEvent() and a quick reopening do not touch the old preview.
        m_preview = nullptr;
    } else {
        ExerciseVideoFrame::Options options;
        options.muted = true;
        options.cropToFill = true;
        options.preferredWidth = 520;  // a wide builder keeps the clip at a card's size
        // The frame receives the link as it is now; a later change of link reaches the preview
        // only by closing it, as videoMenu() does.
        auto* frame = new ExerciseVideoFrame(
            *e->videoLink, AppLang::t(QStringLiteral("Cambia video")),
            [this](QWidget* anchor) { return videoMenu(anchor, std::nullopt); }, options, this);
        frame->setObjectName(QStringLiteral("builderVideoPreview"));
        frame->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(frame, &QWidget::customContextMenuRequested, this,
                [this, frame](const QPoint& at) { videoMenu(frame, frame->mapToGlobal(at)); });
        connect(frame, &ExerciseVideoFrame::longPressed, this, [this, frame](QPoint at) { videoMenu(frame, at); });
        m_preview = frame;
        frame->setMaximumWidth(px(520));
        // Goes below the body in the card's own column. With left alignment a wide card leaves the
        // space beside the clip empty instead of stretching it.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_preview, 0, Qt::AlignLeft);
    }
    refreshThumb();
}

// Lets the outside flow choose a clip and stores the result. With no position given the flow gets
// only the anchor; a right click or a long press also passes the global point.
QCoro::Task<void> BuilderExerciseCard::videoMenu(QWidget* anchor, std::optional<QPoint> at) {
    BuilderExercise* e = entry();
    if (!e || !m_cb.videoFlow) co_return;
    // The flow can stay open for as long as the user likes, and the card may be destroyed
    // meanwhile; after the wait no member may be touched before this guard is checked.
    QPointer<BuilderExerciseCard> self(this);
    // The values are copied into the map before the wait, so the flow does not depend on the entry
    // staying in place.
    QJsonObject exercise{{"id", e->exerciseId}, {"name", e->name}, {"muscle", e->muscle},
                         {"video_url", e->videoLink ? QJsonValue(*e->videoLink) : QJsonValue(QJsonValue::Null)}};
    const std::optional<QJsonObject> reply = co_await m_cb.videoFlow(anchor, at, exercise);
    if (!self || !reply) co_return;
    const QString link = exercise_media::exerciseVideoUrl(*reply).value_or(QString());
    if (link.isEmpty()) co_return;
    // Looked up again, because the pointer from before the wait may be stale or the exercise
    // removed.
    BuilderExercise* now = entry();
    if (!now) co_return;
    now->videoLink = link;
    // An open preview still plays the former clip, so it is closed; the next tap opens one with
    // the new link.
    if (m_expanded) toggleExpand();
    refreshThumb();
    if (m_cb.onChanged) m_cb.onChanged();
}

// False only for a card dropped on itself. With ownKey "a", {"_moveKey": "a"} is refused, while
// {"_moveKey": "b"} and a catalogue exercise without that key are accepted.
bool BuilderExerciseCard::acceptsPayload(const QJsonObject& payload, const QString& ownKey) {
    const QJsonValue key = payload.value(QLatin1String("_moveKey"));
    return !(key.isString() && key.toString() == ownKey);
}

void BuilderExerciseCard::startDrag() {
    BuilderExercise* e = entry();
    if (!e) return;
    // If px(n) is n, the picture is 232 × 52 with its shadow, so the hot spot at (20, 26) lies on
    // its middle line, over the grip dots.
    const QPixmap picture = builder_drag::chip(this, e->name, px(220), 1.0, false);
    // run() returns only after the drop has been handled, and that may have destroyed this card.
    // Neither the card nor the entry is used afterwards without this check.
    QPointer<BuilderExerciseCard> self(this);
    // paintEvent() reads this property and dims the card while its picture is being dragged.
    setProperty("dragging", true);
    update();
    builder_drag::run(m_handle, e->movePayload(), picture, QPoint(px(20), px(26)));
    if (self) {
        setProperty("dragging", false);
        update();
    }
}

bool BuilderExerciseCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_handle) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            // Only noted, not consumed: a press becomes a drag once the pointer has moved far
            // enough from this point.
            if (me->button() == Qt::LeftButton) m_pressAt = me->position().toPoint();
        } else if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes. With a start distance of 10, moving 6 across
            // and 4 down is enough, while 5 and 4 is not.
            if ((me->buttons() & Qt::LeftButton) &&
                (me->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
                startDrag();
                return true;
            }
        }
    } else if (watched == m_thumb && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            videoMenu(m_thumb, me->globalPosition().toPoint());
            return true;
        }
        if (me->button() == Qt::LeftButton) {
            // Held for half a second: the video menu at the pointer instead of the tap.
            m_thumbHeld = false;
            m_thumbPressAt = me->globalPosition().toPoint();
            m_thumbHold->start();
        }
    } else if (watched == m_thumb && event->type() == QEvent::MouseButtonRelease) {
        // A release before the half second cancels the hold and goes on to the button, which then
        // treats it as a tap.
        m_thumbHold->stop();
        // The hold has already opened the menu, so the release is kept from the button, which
        // would otherwise toggle the preview as well.
        if (m_thumbHeld) {
            m_thumbHeld = false;
            return true;
        }
    } else if (watched == m_thumb && event->type() == QEvent::ContextMenu) {
        // The right press has opened the menu already; the context menu event belonging to the
        // same click must not travel on to a parent.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BuilderExerciseCard::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    m_hover = true;
    // Shown before the fade starts, since a hidden widget paints nothing. If a fade out is still
    // running, the new target turns it round.
    m_remove->show();
    m_removeShown->setTarget(1.0);
    update();
}

void BuilderExerciseCard::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    m_hover = false;
    m_removeShown->setTarget(0.0);
    // Ends the pressed look together with the hover, so the card does not stay shrunk once the
    // pointer has gone.
    setPressed(false);
    update();
}

void BuilderExerciseCard::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) setPressed(true);
    QWidget::mousePressEvent(e);
}

void BuilderExerciseCard::mouseReleaseEvent(QMouseEvent* e) {
    setPressed(false);
    QWidget::mouseReleaseEvent(e);
}

// Skips repeated calls, so a release after a leave does not set the animation's target again.
void BuilderExerciseCard::setPressed(bool pressed) {
    if (m_pressed == pressed) return;
    m_pressed = pressed;
    m_pressScale->setTarget(pressed ? 0.97 : 1.0);
}

void BuilderExerciseCard::setInsertHover(bool on) {
    m_insertHover = on;
    m_insertShown->setTarget(on ? 1.0 : 0.0);
}

void BuilderExerciseCard::dragEnterEvent(QDragEnterEvent* e) {
    const auto payload = builder_drag::payloadOf(e->mimeData());
    if (!payload) {
        e->ignore();
        return;
    }
    // The card's own drag is accepted too, so that its drop arrives in dropEvent() and can be
    // passed to onDropOwn. It only gets no insertion bar, as dropping a card before itself moves
    // nothing.
    e->acceptProposedAction();
    setInsertHover(acceptsPayload(*payload, m_key));
}

void BuilderExerciseCard::dragMoveEvent(QDragMoveEvent* e) {
    // Moves are answered by payload alone; the bar was decided on entering and stays until the
    // leave or the drop.
    if (builder_drag::payloadOf(e->mimeData())) e->acceptProposedAction();
    else e->ignore();
}

void BuilderExerciseCard::dragLeaveEvent(QDragLeaveEvent* e) {
    QWidget::dragLeaveEvent(e);
    setInsertHover(false);
}

void BuilderExerciseCard::dropEvent(QDropEvent* e) {
    // Qt sends no leave event after a drop, so the bar has to be taken away here, even when the
    // payload turns out to be unusable.
    setInsertHover(false);
    const auto payload = builder_drag::payloadOf(e->mimeData());
    if (!payload) return;
    e->acceptProposedAction();
    // The card's own drag falls through to the group or the main area.
    if (!acceptsPayload(*payload, m_key)) {
        if (m_cb.onDropOwn) m_cb.onDropOwn(*payload);
        return;
    }
    if (m_cb.onDropBefore) m_cb.onDropBefore(*payload);
}

void BuilderExerciseCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (const double bar = m_insertShown->value(); bar > 0.0) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaOf(AppColors::primary(), bar));
        p.drawRoundedRect(QRectF(px(4), 0, width() - px(8), px(3)), px(1.5), px(1.5));
    }
    // Starts below the 7 px kept free for the insertion bar. The half pixel puts the 1 px outline
    // on whole pixels, so it stays sharp.
    QRectF card = QRectF(rect()).adjusted(0.5, px(7) + 0.5, -0.5, -0.5);
    // With the preview open the outline ends just above it and frames only the row.
    if (m_expanded && m_preview) card.setBottom(m_preview->geometry().top() - 0.5);
    // Shrinks the background about its centre: at 0.97 a card 400 wide is drawn 388 wide, 6 in
    // from each side. The child widgets keep their size and place.
    if (const double scale = m_pressScale->value(); scale < 1.0) {
        const QPointF c = card.center();
        card = QRectF(c.x() - card.width() * scale / 2, c.y() - card.height() * scale / 2, card.width() * scale, card.height() * scale);
    }
    QPainterPath path;
    path.addRoundedRect(card, px(12), px(12));
    const bool dragging = property("dragging").toBool();
    // Set after the insertion bar has been drawn, so dragging dims the background and the outline
    // but not the bar.
    p.setOpacity(dragging ? 0.4 : 1.0);
    p.fillPath(path, m_hover ? ClientColors::fg(0.05) : ClientColors::fg(0.028));
    // A card with a letter takes its group's colour for the outline, at a stronger alpha than the
    // neutral one.
    QColor border = m_letter ? m_groupColor : ClientColors::fg(1);
    border.setAlphaF(m_letter ? 0.28 : 0.07);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

double BuilderExerciseCard::pressScale() const { return m_pressScale->value(); }
// Reports 0 whenever the button is not visible, whatever value the animation holds at that moment.
double BuilderExerciseCard::removeOpacity() const { return m_remove->isVisible() ? m_removeShown->value() : 0.0; }
double BuilderExerciseCard::insertionBarOpacity() const { return m_insertShown->value(); }
