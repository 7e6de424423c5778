/*
 * Shows the exercises of a workout as cards with set rows, and supersets or circuits as blocks
 * with one panel a round. The widgets remember uids or a group id instead of list positions, and
 * look the position up again when the user acts. Edits are made on the session, and what the
 * session method returns goes to the host's act(). The way back is refresh(), which reads the
 * session and updates the widgets; ExerciseCard and GroupBlock pass it on to their SetRow
 * children. Parts with a changing structure (set area, dropset block, group body) are built and
 * dropped during refresh(), so pointers into them are valid only while that part exists.
 */
#include "widgets/workout/exercise_card.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "models/workout_session.h"
#include "platform/haptics.h"
#include "utils/cardio.h"
#include "utils/exercise_helpers.h"
#include "widgets/app_button.h"
#include "widgets/elided_label.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/focus_mark.h"
#include "widgets/layout.h"
#include "widgets/workout/set_input.h"
#include "widgets/workout_glyphs.h"
#include "widgets/workout/workout_player_host.h"
#include "widgets/workout/workout_session_controller.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

using workout::ExerciseEntry;
using workout::SetEntry;
using workout::WorkoutSession;

namespace {

// The target repetitions as text, with "10" standing in when the exercise has none; used for input
// hints as well as for the subtitles.
QString repsHint(const ExerciseEntry& e) {
    const QString reps = e.text("reps");
    return reps.isEmpty() ? QStringLiteral("10") : reps;
}

// A small painted square: a tick, the marker or the dumbbell.
class LeadSquare : public QWidget {
public:
    enum class Look { done, current, idle };
    // Lets the mouse through to the card beneath, so a press on the square counts as a press on
    // the card.
    explicit LeadSquare(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setLook(Look look, double side) {
        m_look = look;
        setFixedSize(px(side), px(side));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = m_look == Look::done      ? ClientColors::success()
                         : m_look == Look::current ? AppColors::primary()
                                                   : ClientColors::fg(0.6);
        p.setPen(Qt::NoPen);
        p.setBrush(alphaOf(c, m_look == Look::idle ? 0.08 : 0.16));
        p.drawRoundedRect(QRectF(rect()), px(10), px(10));
        // The glyph is inset by 24% on each side and so takes 52% of the square: about 21 of 40
        // for the current exercise, about 19 of 36 for the others.
        const QRectF inner = QRectF(rect()).adjusted(width() * 0.24, height() * 0.24, -width() * 0.24, -height() * 0.24);
        if (m_look == Look::done)
            paintWorkoutGlyph(p, inner, WorkoutGlyph::check, c, px(2.2));
        else if (m_look == Look::current)
            paintWorkoutGlyph(p, inner, WorkoutGlyph::marker, c, px(1.8));
        else
            paintWorkoutGlyph(p, inner, WorkoutGlyph::dumbbell, c);
    }

private:
    Look m_look = Look::idle;
};

// "DONE", "ACTIVE" or "1/3" as a small pill.
class Badge : public QWidget {
public:
    explicit Badge(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void set(const QString& text, const QColor& color, bool dot, bool check) {
        m_text = text;
        m_color = color;
        m_dot = dot;
        m_check = check;
        QFont f = ui::TextStyle::of(11, 800).font();
        // The width must match the steps in paintEvent(). With a tick these are 9 before it, 13
        // for it and 8 after the text, 30 in all; with a dot 9, 11 and 8; with neither 9 and 8,
        // just under the 18 added here.
        const int w = QFontMetrics(f).horizontalAdvance(text) + px((dot || check) ? 30 : 18);
        setFixedSize(w, px(24));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(alphaOf(m_color, 0.14));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        int x = px(9);
        // The dot wins if both marks are asked for; the two never appear together.
        if (m_dot) {
            p.setBrush(m_color);
            p.drawEllipse(QRectF(x, height() / 2.0 - px(3), px(6), px(6)));
            x += px(11);
        } else if (m_check) {
            paintWorkoutGlyph(p, QRectF(x - px(2), height() / 2.0 - px(7), px(14), px(14)), WorkoutGlyph::check, m_color,
                              px(2));
            x += px(13);
        }
        p.setPen(m_color);
        p.setFont(ui::TextStyle::of(11, 800).font());
        p.drawText(QRect(x, 0, width() - x - px(8), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    QColor m_color;
    bool m_dot = false, m_check = false;
};

}  // namespace

// ---------------------------------------------------------------- SetRow

SetRow::SetRow(WorkoutPlayerHost& host, quint64 exerciseUid, quint64 setUid, Kind kind, QWidget* parent)
    : QWidget(parent), m_host(host), m_exerciseUid(exerciseUid), m_setUid(setUid), m_kind(kind) {
    setObjectName(QStringLiteral("SetRow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(8), px(6), px(8), px(6));
    outer->setSpacing(px(6));
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    outer->addLayout(row);
    m_lead = ui::text(QString(), ui::TextStyle::of(13, 800, ClientColors::textSecondary()), this);
    // The 34 of a plain row is counted again in ExerciseCard::openSetArea(), which places the
    // column captions above the inputs. Change both together.
    m_lead->setFixedWidth(px(kind == Kind::cell ? 26 : 34));
    m_lead->setAlignment(Qt::AlignCenter);
    row->addWidget(m_lead);
    m_first = new SetInput(QString(), QString(), true, this);
    m_second = new SetInput(QString(), QString(), true, this);
    row->addWidget(m_first, 1);
    row->addWidget(m_second, 1);
    // Takes the place of the two inputs when a dropset hides them. Its stretch of 2 equals their 1
    // + 1, so the buttons stay at the right edge.
    m_spacer = new QWidget(this);
    m_spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spacer->hide();
    row->addWidget(m_spacer, 2);
    // Makes a handler that writes one field of this row's set. Both positions are looked up at the
    // time of the edit, and an edit for a set or exercise that has gone is dropped. The key is
    // held as a bare pointer, so it must be a string literal.
    auto edit = [this](const char* key) {
        return [this, key](const QString& text) {
            const int i = exerciseIndex(), j = setIndex();
            if (i < 0 || j < 0) return;
            m_host.act(m_host.controller().session().setField(i, j, key, text));
        };
    };
    // The field is chosen at each edit from m_cardio, which refresh() sets: the same input writes
    // the duration of a cardio set and the repetitions of any other.
    connect(m_first, &SetInput::edited, this, [this, edit](const QString& t) { edit(m_cardio ? "duration" : "reps")(t); });
    connect(m_second, &SetInput::edited, this, [this, edit](const QString& t) { edit(m_cardio ? "distance" : "weight")(t); });
    for (SetInput* in : {m_first, m_second})
        connect(in, &SetInput::focused, this, [this] { m_host.collapseVideoForTyping(); });
    // A cell in a group gets neither of these buttons. That is why refresh() tests both pointers
    // before it touches them.
    if (kind == Kind::plain) {
        m_toDropset = new GlyphButton(WorkoutGlyph::dropArrow, 28, [this] {
            const int i = exerciseIndex(), j = setIndex();
            if (i >= 0 && j >= 0) m_host.act(m_host.controller().session().convertToDropset(i, j));
        }, this);
        m_toDropset->setToolTip(AppLang::t(QStringLiteral("Trasforma in dropset")));
        m_remove = new GlyphButton(WorkoutGlyph::close, 28, [this] {
            const int i = exerciseIndex(), j = setIndex();
            if (i >= 0 && j >= 0) m_host.act(m_host.controller().session().removeSet(i, j));
        }, this);
        m_remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi serie")));
        row->addWidget(m_toDropset);
        row->addWidget(m_remove);
    }
    // Made without an action: refresh() installs it, since it depends on whether the workout is
    // closed.
    m_tick = new GlyphButton(WorkoutGlyph::emptyCircle, 34, {}, this);
    m_tick->setObjectName(QStringLiteral("SetTick"));
    m_tick->setToolTip(AppLang::t(QStringLiteral("Completa serie")));
    row->addWidget(m_tick);
}

int SetRow::exerciseIndex() const { return m_host.controller().session().indexOfUid(m_exerciseUid); }

// The position of this row's set in its exercise, or -1 when the exercise or the set is no longer
// there. Sets can be added and removed while the row lives, so callers ask again for each action
// and check for a negative result.
int SetRow::setIndex() const {
    const int i = exerciseIndex();
    if (i < 0) return -1;
    const auto& sets = m_host.controller().session().activeList()[i].sets;
    for (int j = 0; j < sets.size(); ++j)
        if (sets[j].uid == m_setUid) return j;
    return -1;
}

// Brings the row in line with set `j` of `e`, which must exist. `label` is the set number or, in a
// group, the member's letter; `closed` means that the workout is completed and takes away the
// buttons that change its sets.
void SetRow::refresh(const WorkoutSession& s, const ExerciseEntry& e, int j, const QString& label, bool active,
                     bool closed, const QColor& accent) {
    const SetEntry& set = e.sets[j];
    const bool ticked = set.completed();
    m_cardio = e.isCardio();
    // A cell in a group shows the two ordinary inputs even for a set that has dropset stages; only
    // a plain row opens the stage block.
    const bool dropset = m_kind == Kind::plain && !m_cardio && WorkoutSession::isDropset(set);
    // A ticked set looks ticked even while it is the active one. A row that is neither gets a
    // fully transparent border, which paintEvent() takes as a sign to use no pen.
    m_tint = ticked ? alphaOf(ClientColors::success(), 0.05) : active ? alphaOf(accent, 0.05) : ClientColors::inkA(0.02);
    m_border = ticked ? alphaOf(ClientColors::success(), 0.25) : active ? alphaOf(accent, 0.35) : Qt::transparent;
    // A cell keeps its letter in every state, because the letter ties it to the exercise listed at
    // the top of the group. A plain row gives up its number for the tick or the active dot. The
    // radius of 11 is half the side of 22, which makes the label a disc.
    if (m_kind == Kind::cell) {
        m_lead->setText(label);
        ui::TextStyle::of(11, 900, Qt::white).apply(m_lead);
        m_lead->setFixedSize(px(22), px(22));
        m_lead->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}").arg(accent.name()).arg(px(11)));
    } else if (ticked) {
        m_lead->setText(QStringLiteral("✓"));
        ui::TextStyle::of(15, 900, ClientColors::success()).apply(m_lead);
    } else if (active) {
        m_lead->setText(QStringLiteral("●"));
        ui::TextStyle::of(12, 900, accent).apply(m_lead);
    } else {
        m_lead->setText(label);
        ui::TextStyle::of(13, 800, ClientColors::textSecondary()).apply(m_lead);
    }
    m_first->setVisible(!dropset);
    m_second->setVisible(!dropset);
    m_spacer->setVisible(dropset);
    if (!dropset) {
        m_first->setHint(m_cardio ? QStringLiteral("min") : repsHint(e));
        m_second->setHint(m_cardio ? QStringLiteral("km") : QStringLiteral("kg"));
        m_first->setValue(set.text(m_cardio ? "duration" : "reps"));
        m_second->setValue(set.text(m_cardio ? "distance" : "weight"));
        // The values of a ticked set are locked; the tick has to be taken back before they can be
        // changed.
        m_first->setInputEnabled(!ticked);
        m_second->setInputEnabled(!ticked);
    }
    if (m_toDropset) m_toDropset->setVisible(!ticked && !m_cardio && !dropset && !closed);
    // The last remaining set has no remove button, so an exercise cannot be emptied from its rows.
    if (m_remove) m_remove->setVisible(!ticked && e.sets.size() >= 2 && !closed);
    m_tick->setGlyph(ticked ? WorkoutGlyph::check : WorkoutGlyph::emptyCircle);
    const QColor tickColor = m_kind == Kind::cell ? accent : ClientColors::success();
    m_tick->setColors(ticked ? tickColor : Qt::transparent, ticked ? QColor(Qt::white) : ClientColors::fg(0.5),
                      ticked ? Qt::transparent : ClientColors::inkA(0.25));
    // Set anew on each refresh so that closing the workout takes the action away and reopening it
    // gives it back. The handler looks up both positions when pressed and does not use `j`, which
    // may be out of date by then.
    m_tick->setOnPressed(closed ? std::function<void()>() : std::function<void()>([this] {
        WorkoutSession& ss = m_host.controller().session();
        const int i = exerciseIndex(), jj = setIndex();
        if (i < 0 || jj < 0) return;
        if (m_kind == Kind::cell) {
            // Walks back to the first neighbour with the same group id, the index groupMembers()
            // is given. With the ids x, g, g, g and i = 3, `first` goes to 2 and then 1, and stops
            // there because index 0 has another id.
            int first = i;
            while (first > 0 && ss.activeList()[first - 1].groupId() == ss.activeList()[i].groupId()) --first;
            m_host.act(ss.toggleSupersetCell(ss.groupMembers(first), i, jj));
        } else {
            // The host can hold the tick back; the set then stays as it was. Cells of a group are
            // toggled without this question.
            if (m_host.holdForMissing(i, jj)) return;
            m_host.act(ss.toggleSetRow(i, jj));
        }
    }));
    if (dropset)
        buildDropset(s, set, ticked);
    else if (m_dropset) {
        // The set is an ordinary one again, so the stage block goes. deleteLater() lets a handler
        // of one of the block's own buttons finish if it is still running. The stage inputs are
        // children of the block, so the list of them has to be emptied as well.
        layout()->removeWidget(m_dropset);
        m_dropset->hide();
        m_dropset->deleteLater();
        m_dropset = nullptr;
        m_dropsetColumn = nullptr;
        m_stageInputs.clear();
    }
    update();
}

// Shows the stages of a dropset below the row, either as one input pair a stage or folded to a
// summary. It updates the block in place where it can, because building it again would destroy the
// input the user is typing in.
void SetRow::buildDropset(const WorkoutSession& s, const SetEntry& set, bool ticked) {
    const QJsonArray stages = WorkoutSession::dropsetStages(set);
    const bool collapsed = s.collapsedDropsets.contains(set.uid);
    // Rebuilt only when the number of stages, the collapsed or the ticked state changed.
    const int shape = int(stages.size()) * 4 + (collapsed ? 2 : 0) + (ticked ? 1 : 0);
    // The two low bits hold the flags and the rest holds the count. Three stages give 12 when open
    // and unticked, 14 when collapsed and 15 when collapsed and ticked, so no two states share a
    // number.
    if (m_dropset && m_dropset->property("shape").toInt() == shape) {
        // The inputs lie in pairs, repetitions at 2k and weight at 2k + 1: stage 1 uses entries 2
        // and 3. A collapsed block has no inputs, so the loop does nothing there.
        for (int k = 0; k < m_stageInputs.size() / 2 && k < stages.size(); ++k) {
            const QJsonObject stage = stages[k].toObject();
            m_stageInputs[2 * k]->setValue(exercise::valueText(stage.value(QLatin1String("reps"))));
            m_stageInputs[2 * k + 1]->setValue(exercise::valueText(stage.value(QLatin1String("weight"))));
        }
        if (auto* summary = m_dropset->findChild<QLabel*>(QStringLiteral("DropsetSummary")))
            summary->setText(WorkoutSession::dropsetSummary(set));
        return;
    }
    if (m_dropset) {
        layout()->removeWidget(m_dropset);
        m_dropset->hide();
        m_dropset->deleteLater();
    }
    m_stageInputs.clear();
    m_dropset = new QWidget(this);
    m_dropset->setObjectName(QStringLiteral("DropsetBlock"));
    // Kept on the block itself, so the remembered shape goes away together with the widgets it
    // describes.
    m_dropset->setProperty("shape", shape);
    auto* col = new QVBoxLayout(m_dropset);
    // The width of the lead label (34) plus the row's spacing (8), so the block begins where the
    // inputs of a row begin.
    col->setContentsMargins(px(42), 0, 0, 0);
    col->setSpacing(px(6));
    m_dropsetColumn = col;
    const QColor accent = AppColors::primary();
    auto* header = new FocusPressable(m_dropset);
    header->setOnPressed([this] {
        const int i = exerciseIndex(), j = setIndex();
        if (i >= 0 && j >= 0) m_host.act(m_host.controller().session().toggleDropsetCollapsed(i, j));
    });
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(0, px(2), 0, px(2));
    hrow->setSpacing(px(6));
    auto* icon = new GlyphButton(WorkoutGlyph::dropArrow, 20, {}, header);
    // The two glyph buttons in the header are mere pictures: without focus and without mouse
    // events, a press on them reaches the header, which folds the block.
    icon->setFocusPolicy(Qt::NoFocus);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setColors(Qt::transparent, accent);
    hrow->addWidget(icon);
    hrow->addWidget(ui::text(QStringLiteral("Dropset"), ui::TextStyle::of(13, 800, accent), header));
    auto* chevron = new GlyphButton(WorkoutGlyph::chevronDown, 20, {}, header);
    chevron->setFocusPolicy(Qt::NoFocus);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setColors(Qt::transparent, ClientColors::fg(0.6));
    chevron->setRotation(collapsed ? -90 : 0);
    hrow->addWidget(chevron);
    if (collapsed) {
        auto* summary = new ElidedLabel(WorkoutSession::dropsetSummary(set), header);
        summary->setObjectName(QStringLiteral("DropsetSummary"));
        ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()).apply(summary);
        hrow->addWidget(summary, 1);
    } else {
        hrow->addStretch(1);
    }
    col->addWidget(header);
    if (!collapsed) {
        for (int k = 0; k < stages.size(); ++k) {
            const QJsonObject stage = stages[k].toObject();
            auto* r = new QHBoxLayout();
            r->setSpacing(px(8));
            auto* n = ui::text(QString::number(k + 1), ui::TextStyle::of(12, 800, ClientColors::textSecondary()), m_dropset);
            n->setFixedWidth(px(18));
            r->addWidget(n);
            auto* reps = new SetInput(exercise::valueText(stage.value(QLatin1String("reps"))), QStringLiteral("reps"), false,
                                      m_dropset);
            auto* weight = new SetInput(exercise::valueText(stage.value(QLatin1String("weight"))), QStringLiteral("kg"),
                                        false, m_dropset);
            // Repetitions first, then weight: the update in place above relies on this order in
            // m_stageInputs.
            for (auto [input, key] : {std::pair{reps, "reps"}, std::pair{weight, "weight"}}) {
                input->setInputEnabled(!ticked);
                connect(input, &SetInput::focused, this, [this] { m_host.collapseVideoForTyping(); });
                // The stage number can be captured because a change in the number of stages builds
                // the inputs again. Exercise and set are looked up instead, as they may move
                // without a rebuild.
                connect(input, &SetInput::edited, this, [this, k, key](const QString& t) {
                    const int i = exerciseIndex(), j = setIndex();
                    if (i >= 0 && j >= 0) m_host.act(m_host.controller().session().setStageField(i, j, k, key, t));
                });
                m_stageInputs.append(input);
                r->addWidget(input, 1);
            }
            // A ticked dropset can be neither shortened nor extended. The ticked state is part of
            // the shape, so these buttons come back with the rebuild after the tick is taken away.
            if (!ticked) {
                auto* remove = new GlyphButton(WorkoutGlyph::close, 26, [this, k] {
                    const int i = exerciseIndex(), j = setIndex();
                    if (i >= 0 && j >= 0) m_host.act(m_host.controller().session().removeDropsetStage(i, j, k));
                }, m_dropset);
                remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi calo")));
                r->addWidget(remove);
            }
            col->addLayout(r);
        }
        if (!ticked) {
            auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi calo")), [this] {
                const int i = exerciseIndex(), j = setIndex();
                if (i >= 0 && j >= 0) m_host.act(m_host.controller().session().addDropsetStage(i, j));
            }, AppActionVariant::neutral, m_dropset);
            add->setObjectName(QStringLiteral("AddDropStage"));
            add->setIcon(AppIcons::add);
            col->addWidget(add, 0, Qt::AlignLeft);
        }
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(m_dropset);
}

void SetRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_border.alpha() ? QPen(m_border, 1) : Qt::NoPen);
    p.setBrush(m_tint);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(12), px(12));
}

// ---------------------------------------------------------------- ExerciseCard

ExerciseCard::ExerciseCard(WorkoutPlayerHost& host, quint64 uid, QWidget* parent)
    : QWidget(parent), m_host(host), m_uid(uid) {
    setObjectName(QStringLiteral("ExerciseCard"));
    setCursor(Qt::PointingHandCursor);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(px(14), px(12), px(14), px(12));
    m_column->setSpacing(px(10));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(12));
    auto* lead = new LeadSquare(this);
    // The names of the head's parts are needed by refresh(), which finds them through findChild();
    // LeadSquare and Badge are local to this file's unnamed namespace.
    lead->setObjectName(QStringLiteral("CardLead"));
    head->addWidget(lead, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* title = new ElidedLabel(QString(), this);
    title->setObjectName(QStringLiteral("CardTitle"));
    auto* subtitle = new ElidedLabel(QString(), this);
    subtitle->setObjectName(QStringLiteral("CardSubtitle"));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    m_noteLabel = new ElidedLabel(QString(), this);
    m_noteLabel->setObjectName(QStringLiteral("CardNote"));
    m_noteLabel->hide();
    texts->addWidget(m_noteLabel);
    head->addLayout(texts, 1);
    m_swap = new GlyphButton(WorkoutGlyph::swap, 32, [this] {
        const int i = index();
        if (i >= 0) m_host.openSwap(i);
    }, this);
    m_swap->setObjectName(QStringLiteral("SwapButton"));
    m_swap->setToolTip(AppLang::t(QStringLiteral("Sostituisci esercizio")));
    head->addWidget(m_swap, 0, Qt::AlignVCenter);
    auto* badge = new Badge(this);
    badge->setObjectName(QStringLiteral("CardBadge"));
    head->addWidget(badge, 0, Qt::AlignVCenter);
    m_column->addLayout(head);
}

int ExerciseCard::index() const { return m_host.controller().session().indexOfUid(m_uid); }

// The rows now in the set area, in the order of its child list. That is the order in which they
// were made and can differ from the order on screen after sets have been moved. Empty when the
// area is closed.
QList<SetRow*> ExerciseCard::rows() const {
    QList<SetRow*> out;
    if (!m_setArea) return out;
    for (SetRow* r : m_setArea->findChildren<SetRow*>(QString(), Qt::FindDirectChildrenOnly)) out.append(r);
    return out;
}

QSize ExerciseCard::sizeHint() const { return QWidget::sizeHint(); }

// Builds or drops the part below the head. Asking for the state it is already in does nothing, so
// refresh() can call it every time without losing the rows.
void ExerciseCard::openSetArea(bool open) {
    if (open == bool(m_setArea)) return;
    if (!open) {
        m_column->removeWidget(m_setArea);
        m_setArea->hide();
        m_setArea->deleteLater();
        m_setArea = nullptr;
        m_rowsColumn = nullptr;
        // The rows are children of the area and are destroyed with it, so the map must not keep
        // them. m_colA, m_colB and m_add are left as they are and may be used only while m_setArea
        // is set.
        m_rows.clear();
        return;
    }
    m_setArea = new QWidget(this);
    m_setArea->setObjectName(QStringLiteral("SetArea"));
    auto* col = new QVBoxLayout(m_setArea);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(6));
    auto* labels = new QHBoxLayout();
    // Repeats the geometry of a plain SetRow: its margin of 8, the lead label of 34 and a gap of
    // 8. The captions thus start where the inputs start.
    labels->setContentsMargins(px(8 + 34 + 8), 0, px(8), 0);
    labels->setSpacing(px(8));
    m_colA = ui::text(QString(), ui::TextStyle::of(11.5, 700, ClientColors::textSecondary()), m_setArea);
    m_colB = ui::text(QString(), ui::TextStyle::of(11.5, 700, ClientColors::textSecondary()), m_setArea);
    m_colA->setAlignment(Qt::AlignCenter);
    m_colB->setAlignment(Qt::AlignCenter);
    labels->addWidget(m_colA, 1);
    labels->addWidget(m_colB, 1);
    // The buttons at the right of a row: two of 28, the tick of 34 and 16 for the two gaps between
    // them, 106 in all.
    labels->addSpacing(px(28 * 2 + 34 + 16));
    col->addLayout(labels);
    // A column of its own for the rows, so that a row's place in this layout equals the index of
    // its set. refresh() compares the two directly.
    m_rowsColumn = new QVBoxLayout();
    m_rowsColumn->setSpacing(px(6));
    col->addLayout(m_rowsColumn);
    m_add = new AppActionButton(QString(), [this] {
        const int i = index();
        if (i >= 0) m_host.act(m_host.controller().session().addSet(i));
    }, AppActionVariant::neutral, m_setArea);
    m_add->setObjectName(QStringLiteral("AddSetButton"));
    m_add->setIcon(AppIcons::add);
    col->addWidget(m_add);
    m_column->addWidget(m_setArea);
}

// Brings the whole card in line with the session. If the exercise is no longer in the active list,
// the card stays as it is. The head is updated first; the set area follows once openSetArea() has
// made or removed it.
void ExerciseCard::refresh(const WorkoutSession& s) {
    const int i = s.indexOfUid(m_uid);
    if (i < 0) return;
    const ExerciseEntry& e = s.activeList()[i];
    const bool closed = s.completed;
    // In a completed workout no card is current, so all set areas close.
    m_current = !closed && i == s.clampedCurrent();
    m_done = e.completedCount() == e.setsValue();
    const QColor accent = AppColors::primary();
    // LeadSquare has no Q_OBJECT, so findChild() can only check for a QWidget, and the name alone
    // picks the right child. No other child of the card may be called CardLead; the same goes for
    // Badge and CardBadge further down.
    auto* lead = findChild<LeadSquare*>(QStringLiteral("CardLead"));
    lead->setLook(m_done ? LeadSquare::Look::done : m_current ? LeadSquare::Look::current : LeadSquare::Look::idle,
                  m_current ? 40 : 36);
    auto* title = findChild<ElidedLabel*>(QStringLiteral("CardTitle"));
    const QString name = e.name().isEmpty() ? QStringLiteral("Exercise") : e.name();
    title->setFullText(name);
    ui::TextStyle::of(m_current ? 16.5 : 15, 800, m_done ? ClientColors::success() : ClientColors::textPrimary()).apply(title);
    QString sub;
    if (e.isCardio()) {
        const QString label = cardioLabel(cardioMinutes(e.data));
        // The count appears from two sets on: three sets give "3 × " and the time, a single one
        // just the time.
        sub = e.setsValue() < 2 ? label : QString::number(e.setsValue()) + QStringLiteral(" × ") + label;
    } else {
        sub = QString::number(e.setsValue()) + QStringLiteral(" Sets  •  ") + repsHint(e) + QStringLiteral(" Target");
    }
    auto* subtitle = findChild<ElidedLabel*>(QStringLiteral("CardSubtitle"));
    subtitle->setFullText(sub);
    ui::TextStyle::of(12.5, 600, m_current ? accent : ClientColors::textSecondary()).apply(subtitle);
    const QString note = e.text("note");
    m_noteLabel->setVisible(!note.isEmpty());
    if (!note.isEmpty()) {
        m_noteLabel->setFullText(QStringLiteral("✎ ") + note);
        ui::TextStyle style = ui::TextStyle::of(12.5, 500, ClientColors::fg(0.7));
        style.apply(m_noteLabel);
        // The italic is added to the font the label has after apply(), so this has to come after
        // the style.
        QFont f = m_noteLabel->font();
        f.setItalic(true);
        m_noteLabel->setFont(f);
    }
    m_swap->setVisible(!m_done && !closed);
    m_swap->setColors(ClientColors::inkA(0.06), ClientColors::fg(0.75));
    auto* badge = findChild<Badge*>(QStringLiteral("CardBadge"));
    if (m_done)
        badge->set(QStringLiteral("DONE"), ClientColors::success(), false, true);
    else if (m_current)
        badge->set(QStringLiteral("ACTIVE"), accent, true, false);
    else
        badge->set(QString::number(e.completedCount()) + QLatin1Char('/') + QString::number(e.setsValue()),
                   ClientColors::fg(0.6), false, false);

    // Must come before the block below, which uses the captions, the add button and the row layout
    // made there.
    openSetArea(m_current);
    if (m_setArea) {
        m_colA->setText(AppLang::t(e.isCardio() ? QStringLiteral("Durata") : QStringLiteral("Reps")));
        if (!e.isCardio()) m_colA->setText(QStringLiteral("Reps"));
        m_colB->setText(AppLang::t(e.isCardio() ? QStringLiteral("Distanza") : QStringLiteral("Peso (kg)")));
        m_add->setLabel(AppLang::t(e.isCardio() ? QStringLiteral("Aggiungi sessione") : QStringLiteral("Aggiungi serie")));
        m_add->setVisible(!closed);
        // Rows by set entry: new ones made, gone ones dropped, order kept.
        QHash<quint64, SetRow*> keep;
        for (int j = 0; j < e.sets.size(); ++j) {
            const quint64 uid = e.sets[j].uid;
            // Rows still needed are taken out of m_rows, so what is left after the loop belongs to
            // sets that have gone. With rows for the uids 5, 6, 7 and set 6 removed, 5 and 7 are
            // taken and 6 remains. An unknown uid yields null and gets a new row.
            SetRow* row = m_rows.take(uid);
            if (!row) row = new SetRow(m_host, m_uid, uid, SetRow::Kind::plain, m_setArea);
            keep.insert(uid, row);
            // A new row has index -1 and is inserted. In the example above, row 7 is found at 2
            // instead of 1 and moves up, which leaves row 6 last. Rows already in place are not
            // touched.
            if (m_rowsColumn->indexOf(row) != j) {
                m_rowsColumn->removeWidget(row);
                m_rowsColumn->insertWidget(j, row);
            }
            row->refresh(s, e, j, QString::number(j + 1), j == s.pointerSet() && !closed, closed, accent);
        }
        // The layout lets go of a row by itself when the row is destroyed.
        for (SetRow* gone : std::as_const(m_rows)) gone->deleteLater();
        m_rows = keep;
    }
    update();
}

void ExerciseCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColors::primary();
    QColor border = m_current ? alphaOf(accent, 0.5) : m_done ? alphaOf(ClientColors::success(), 0.4) : ClientColors::inkA(0.1);
    QColor fill = ClientColors::surface();
    // The current card's fill is 94% surface and 6% accent: a channel of 1.0 over an accent of 0.5
    // becomes 0.97.
    if (m_current) fill = QColor::fromRgbF(fill.redF() * 0.94 + accent.redF() * 0.06, fill.greenF() * 0.94 + accent.greenF() * 0.06,
                                          fill.blueF() * 0.94 + accent.blueF() * 0.06);
    const double scale = m_pressed ? 0.985 : 1.0;
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // While pressed, the painted box shrinks around its centre: 400 wide becomes 394. The child
    // widgets keep their size and place.
    if (scale != 1.0) {
        const QPointF c = box.center();
        box = QRectF(c.x() - box.width() * scale / 2, c.y() - box.height() * scale / 2, box.width() * scale,
                     box.height() * scale);
    }
    p.setPen(QPen(border, m_current ? 1.5 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, px(18), px(18));
}

void ExerciseCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_longPressed = false;
        update();
        // Held down: the exercise actions, as the secondary click opens them.
        if (!m_holdTimer) {
            m_holdTimer = core::Clock::instance().createTimer(this);
            m_holdTimer->setSingleShot(true);
            connect(m_holdTimer, &core::ClockTimer::timeout, this, [this] {
                // The press may have ended through the context menu, which clears m_pressed
                // without stopping this timer. The handler also checks that the exercise still
                // exists and the workout is still open.
                if (!m_pressed) return;
                const int i = index();
                if (i < 0 || m_host.controller().session().completed) return;
                // Cleared before the actions open, so that letting go afterwards does not count as
                // a click on the card.
                m_pressed = false;
                m_longPressed = true;
                update();
                Haptics::medium();
                m_host.openActions(i);
            });
        }
        m_holdTimer->start(500);
    }
    QWidget::mousePressEvent(event);
}

void ExerciseCard::mouseReleaseEvent(QMouseEvent* event) {
    if (m_holdTimer) m_holdTimer->stop();
    // Read before both flags are reset. It is false after a long press or a context menu, which
    // already had their effect. A release outside the card is dropped by the test below.
    const bool wasPressed = m_pressed && !m_longPressed;
    m_pressed = false;
    m_longPressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        const int i = index();
        // A card without a set area reacts over its whole height. On an open one only the top 80
        // count, so a click between the set rows does not select the exercise.
        if (i >= 0 && (event->position().y() < px(80) || !m_setArea))
            m_host.act(m_host.controller().session().switchExercise(i));
        // This can follow the switch above in the same click: a click on the note of another card
        // makes that exercise current and then opens its note. The label is a direct child of the
        // card, so its geometry and the event position share the same coordinates.
        if (i >= 0 && m_noteLabel->isVisible() && m_noteLabel->geometry().contains(event->position().toPoint()) &&
            !m_host.controller().session().completed)
            m_host.openNote(i);
    }
    QWidget::mouseReleaseEvent(event);
}

void ExerciseCard::contextMenuEvent(QContextMenuEvent* event) {
    // The desktop's long press: the secondary click opens the exercise actions.
    const int i = index();
    if (i < 0 || m_host.controller().session().completed) return;
    // Ends a press that may be under way, so neither the hold timer nor the release acts on it as
    // well.
    m_pressed = false;
    Haptics::medium();
    m_host.openActions(i);
    event->accept();
}

// ---------------------------------------------------------------- GroupBlock

GroupBlock::GroupBlock(WorkoutPlayerHost& host, const QString& groupId, QWidget* parent)
    : QWidget(parent), m_host(host), m_groupId(groupId) {
    setObjectName(QStringLiteral("GroupBlock"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(px(14), px(12), px(14), px(12));
    col->setSpacing(px(10));
    auto* header = new FocusPressable(this);
    header->setObjectName(QStringLiteral("GroupHeader"));
    header->setOnPressed([this] { m_host.act(m_host.controller().session().toggleGroupCollapsed(m_groupId)); });
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(0, 0, 0, 0);
    hrow->setSpacing(px(8));
    m_chevron = new GlyphButton(WorkoutGlyph::chevronDown, 24, {}, header);
    m_chevron->setFocusPolicy(Qt::NoFocus);
    // As with NoFocus, this makes the chevron a mere picture; the press goes to the header.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    hrow->addWidget(m_chevron);
    m_title = ui::text(QString(), ui::TextStyle::of(15, 800), header);
    hrow->addWidget(m_title);
    m_subtitle = new ElidedLabel(QString(), header);
    hrow->addWidget(m_subtitle, 1);
    m_pill = ui::text(QString(), ui::TextStyle::of(12, 800), header);
    m_pill->setObjectName(QStringLiteral("GroupPill"));
    m_pill->setAlignment(Qt::AlignCenter);
    m_pill->setMinimumWidth(px(44));
    m_pill->setFixedHeight(px(24));
    hrow->addWidget(m_pill);
    col->addWidget(header);
    m_header = header;
}

// Updates the block for the group whose first member is at index `first`. The header is set each
// time, the body is built again when its shape changes, and the last part updates the round panels
// and their cells. An index that yields no members changes nothing.
void GroupBlock::refresh(const WorkoutSession& s, int first) {
    const QList<int> members = s.groupMembers(first);
    if (members.isEmpty()) return;
    const auto& list = s.activeList();
    const bool circuit = s.isCircuit(members);
    m_color = circuit ? ClientColors::success() : AppColors::primary();
    const QString label = circuit ? AppLang::t(QStringLiteral("Circuito")) : QStringLiteral("Superset");
    const bool collapsed = s.collapsedGroups.contains(m_groupId);
    const int rounds = s.groupRounds(members);
    m_chevron->setColors(Qt::transparent, m_color);
    m_chevron->setRotation(collapsed ? -90 : 0);
    m_title->setText(label);
    ui::TextStyle::of(15, 800, m_color).apply(m_title);
    m_subtitle->setFullText(collapsed ? AppLang::t(QStringLiteral("· {n} esercizi")).replace(QStringLiteral("{n}"), QString::number(members.size()))
                                      : QStringLiteral("· ") + (circuit ? QStringLiteral("esegui gli esercizi di fila")
                                                                        : QStringLiteral("esegui A + B di fila")));
    ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()).apply(m_subtitle);
    m_pill->setText(QString::number(s.roundsDone(members)) + QLatin1Char('/') + QString::number(rounds));
    // The tint is written as HexArgb because a plain name() would drop its 14% opacity. The radius
    // of 12 is half the pill's height of 24, which rounds its ends fully.
    m_pill->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:%3px;padding:0 %4px;}")
                              .arg(alphaOf(m_color, 0.14).name(QColor::HexArgb), m_color.name())
                              .arg(px(12))
                              .arg(px(8)));

    // Three exercises with four rounds give 3004. An open group has at least one member and so a
    // shape of 1000 or more, which -2 for a collapsed one cannot equal.
    const int shape = collapsed ? -2 : int(members.size()) * 1000 + rounds;
    auto* col = static_cast<QVBoxLayout*>(layout());
    if (shape != m_builtShape) {
        m_builtShape = shape;
        if (m_body) {
            col->removeWidget(m_body);
            m_body->hide();
            m_body->deleteLater();
        }
        m_body = nullptr;
        // The cells are children of the body being dropped, so the map must not outlive it.
        m_cells.clear();
        if (!collapsed) {
            m_body = new QWidget(this);
            m_bodyColumn = new QVBoxLayout(m_body);
            m_bodyColumn->setContentsMargins(0, 0, 0, 0);
            m_bodyColumn->setSpacing(px(8));
            static const QString letters = QStringLiteral("ABCDEF");
            for (int m = 0; m < members.size(); ++m) {
                const ExerciseEntry& e = list[members[m]];
                auto* row = new QHBoxLayout();
                row->setSpacing(px(10));
                const QString url = exercise::playerVideoUrl(e.data);
                auto* thumb = new ExerciseVideoView(url, false, m_body);
                thumb->setFixedSize(px(40), px(40));
                row->addWidget(thumb);
                // The badge letters run from A to F; from the seventh member on, F is used again,
                // since the index is capped at 5. The cells further down follow the same rule.
                auto* badge = ui::text(QString(letters.at(std::min<int>(m, 5))), ui::TextStyle::of(11, 900, Qt::white), m_body);
                badge->setAlignment(Qt::AlignCenter);
                badge->setFixedSize(px(20), px(20));
                badge->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}").arg(m_color.name()).arg(px(10)));
                row->addWidget(badge);
                auto* texts = new QVBoxLayout();
                texts->setSpacing(px(1));
                auto* name = new ElidedLabel(e.name().isEmpty() ? AppLang::t(QStringLiteral("Esercizio")) : e.name(), m_body);
                ui::TextStyle::of(14, 700, ClientColors::textPrimary()).apply(name);
                auto* info = new ElidedLabel(QString::number(e.setsValue()) + QStringLiteral(" serie · ") +
                                                 repsHint(e) + QStringLiteral(" reps target"),
                                             m_body);
                ui::TextStyle::of(12, 600, ClientColors::textSecondary()).apply(info);
                texts->addWidget(name);
                texts->addWidget(info);
                row->addLayout(texts, 1);
                m_bodyColumn->addLayout(row);
            }
            auto* divider = new QWidget(m_body);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background:%1;").arg(ClientColors::inkA(0.1).name(QColor::HexArgb)));
            m_bodyColumn->addWidget(divider);
            m_roundPanels.clear();
            for (int r = 0; r < rounds; ++r) {
                auto* panel = new QWidget(m_body);
                panel->setObjectName(QStringLiteral("RoundPanel"));
                auto* pc = new QVBoxLayout(panel);
                pc->setContentsMargins(px(10), px(10), px(10), px(10));
                pc->setSpacing(px(6));
                auto* top = new QHBoxLayout();
                auto* t = ui::text(AppLang::t(QStringLiteral("SERIE {n}")).replace(QStringLiteral("{n}"), QString::number(r + 1)),
                                   ui::TextStyle::of(12.5, 900, ClientColors::textPrimary()), panel);
                top->addWidget(t);
                top->addStretch(1);
                auto* state = ui::text(QString(), ui::TextStyle::of(11, 900, m_color), panel);
                state->setObjectName(QStringLiteral("RoundState"));
                top->addWidget(state);
                pc->addLayout(top);
                for (int m = 0; m < members.size(); ++m) {
                    const ExerciseEntry& e = list[members[m]];
                    // Members may have different numbers of sets: one with two sets has no cell in
                    // the third round.
                    if (r >= e.sets.size()) continue;
                    if (m > 0) {
                        auto* link = ui::text(QStringLiteral("↓  ") + QStringLiteral("senza pausa"),
                                              ui::TextStyle::of(11, 600, ClientColors::textTertiary()), panel);
                        link->setContentsMargins(px(34), 0, 0, 0);
                        pc->addWidget(link);
                    }
                    auto* cell = new SetRow(m_host, e.uid, e.sets[r].uid, SetRow::Kind::cell, panel);
                    // Stored by set uid, so the update at the end finds the cell from the
                    // session's data without knowing its panel.
                    m_cells.insert(e.sets[r].uid, cell);
                    pc->addWidget(cell);
                }
                auto* foot = ui::text(AppLang::t(QStringLiteral("Recupero {s}s dopo la serie"))
                                          .replace(QStringLiteral("{s}"), QString::number(s.groupRest(members))),
                                      ui::TextStyle::of(11.5, 600, ClientColors::textSecondary()), panel);
                pc->addWidget(foot);
                m_bodyColumn->addWidget(panel);
                m_roundPanels.append(panel);
            }
            auto* add = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi serie al {t}"))
                                                .replace(QStringLiteral("{t}"), label.toLower()),
                                            [this] {
                                                WorkoutSession& ss = m_host.controller().session();
                                                // The group is searched for when the button is
                                                // pressed, as its place in the list may have changed
                                                // since. The return after the first match matters:
                                                // one press adds one round, and the list is not read
                                                // further after it has been changed.
                                                for (int k = 0; k < ss.activeList().size(); ++k)
                                                    if (ss.activeList()[k].groupId() == m_groupId) {
                                                        m_host.act(ss.addSupersetRound(ss.groupMembers(k)));
                                                        return;
                                                    }
                                            },
                                            AppActionVariant::neutral, m_body);
            add->setObjectName(QStringLiteral("AddRoundButton"));
            add->setIcon(AppIcons::add);
            m_bodyColumn->addWidget(add);
            col->addWidget(m_body);
        }
    }
    // Must stay ahead of the loop. Collapsing empties m_cells but not m_roundPanels, whose entries
    // then belong to the body that was let go.
    if (!m_body) return;
    const std::optional<int> current = s.currentRound(members);
    static const QString letters = QStringLiteral("ABCDEF");
    for (int r = 0; r < m_roundPanels.size(); ++r) {
        const bool done = s.roundDone(members, r);
        // There may be no current round at all, so the optional is tested before it is read.
        const bool isCurrent = current && *current == r;
        QWidget* panel = m_roundPanels[r];
        const QColor tint = done ? alphaOf(m_color, 0.06) : isCurrent ? alphaOf(m_color, 0.04) : ClientColors::inkA(0.02);
        const QColor border = done ? alphaOf(m_color, 0.25) : isCurrent ? alphaOf(m_color, 0.5) : ClientColors::inkA(0.08);
        // The selector limits the border and background to the panel; without it the sheet would
        // apply to the labels and inputs inside as well.
        panel->setStyleSheet(QStringLiteral("QWidget#RoundPanel{background:%1;border:1px solid %2;border-radius:%3px;}")
                                 .arg(tint.name(QColor::HexArgb), border.name(QColor::HexArgb))
                                 .arg(px(14)));
        // All panels use the same name for this label, so the search starts at the panel and not
        // at the block.
        if (auto* state = panel->findChild<QLabel*>(QStringLiteral("RoundState")))
            state->setText(done ? QStringLiteral("✓") : isCurrent ? AppLang::t(QStringLiteral("IN CORSO")) : QString());
        for (int m = 0; m < members.size(); ++m) {
            const ExerciseEntry& e = list[members[m]];
            if (r >= e.sets.size()) continue;
            // A set without a cell yields null and is passed over. The cells are never marked
            // active themselves: the panel's colours and its state label show the current round.
            if (SetRow* cell = m_cells.value(e.sets[r].uid))
                cell->refresh(s, e, r, QString(letters.at(std::min<int>(m, 5))), false, s.completed, m_color);
        }
    }
}

void GroupBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(alphaOf(m_color, 0.45), 1.2));
    p.setBrush(ClientColors::surface());
    // The inset of 0.6 is half the pen width of 1.2, which keeps the whole outline inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), px(18), px(18));
}
