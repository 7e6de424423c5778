/*
 * Shows one workout, lets it be edited and saves it through the trainer service. m_model holds the
 * data: changes to its structure go through edit(), which alters the model and then rebuilds the
 * cards and blocks from it, while title, duration and level are written to it directly without a
 * rebuild. refreshChrome derives the heading, the counts, the hint and the state of the save
 * buttons from the model, m_dropHover and m_saving, so it must follow a change to what it reads.
 * The header, fields and footer are built once, after the model has been loaded.
 */
#include "widgets/builder/workout_builder_view.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder/builder_group_block.h"
#include "widgets/builder_paint.h"
#include "widgets/layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace {

using builder_paint::withAlpha;


QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    return line;
}

// The first arg call fills %1 and %2 together, and each later call fills the lowest number left,
// so the calls must stay in the order of the placeholders. Colours and sizes are fixed at the
// moment the string is built.
QString inputStyle() {
    return QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: %3px; padding: 0 %4px;"
                          " color: %5; font-size: %6px; } QLineEdit:focus { border: 1px solid %7; }")
        .arg(ClientColors::fg(0.035).name(QColor::HexArgb), ClientColors::fg(0.1).name(QColor::HexArgb))
        .arg(px(12))
        .arg(px(12))
        .arg(ClientColors::textPrimary().name())
        .arg(px(14))
        .arg(AppColors::primary().name());
}

// The editing area: the main drop zone with its tint while a drag is over it.
class EditingArea : public BuilderDropTarget {
public:
    explicit EditingArea(std::function<void(const QJsonObject&)> onDrop, QWidget* parent = nullptr)
        : BuilderDropTarget(std::move(onDrop), parent) {
        // The value glides between 0 and 1 over 200 ms and asks for a repaint as it moves, so
        // setTinted only has to set the target.
        m_tint = new builder_paint::MotionValue(this, 200, 0.0, [this] { update(); }, QEasingCurve::InOutCubic);
    }
    void setTinted(bool on) { m_tint->setTarget(on ? 1.0 : 0.0); }
    double tint() const { return m_tint->value(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_tint->value() <= 0.0) return;
        QPainter p(this);
        // The tint peaks at an opacity of 0.04; halfway through the motion it is 0.02.
        p.fillRect(rect(), withAlpha(AppColors::primary(), 0.04 * m_tint->value()));
    }

private:
    builder_paint::MotionValue* m_tint;
};

// A block bar button: its fill and border follow the hover over 120 ms.
class BlockBarButton : public builder_paint::PaintedButton {
public:
    BlockBarButton(BlockKind kind, QString label, QColor color, std::function<void()> onPressed, QWidget* parent)
        : PaintedButton({}, std::move(onPressed), parent) {
        // The base class gets an empty painter at first because the real one needs m_hover, which
        // can only be created once the base has been constructed.
        m_hover = new builder_paint::MotionValue(this, 120, 0.0, [this] { update(); }, QEasingCurve::InOutCubic);
        setPaint([this, kind, label, color](QPainter& p, const QRectF& r, bool hovered) {
            // The painter is where the hover state becomes known, so the target is set here. The
            // motion then requests the repaints that carry it through.
            m_hover->setTarget(hovered ? 1.0 : 0.0);
            const double h = m_hover->value();
            const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
            // At rest the border has an opacity of 0.5 and the fill 0.06; fully hovered they reach
            // 0.8 and 0.14.
            p.setPen(QPen(withAlpha(color, 0.5 + 0.3 * h), 1.2));
            p.setBrush(withAlpha(color, 0.06 + 0.08 * h));
            p.drawRoundedRect(box, px(12), px(12));
            QFont f = p.font();
            f.setPixelSize(px(13));
            f.setWeight(QFont::Bold);
            p.setFont(f);
            const int tw = QFontMetrics(f).horizontalAdvance(label);
            // The mark takes 16 units and the gap after it 8, which makes the 24 added to the
            // label's width, and the pair is centred as one. With a scale of 1 and a label 60 wide
            // the pair is 84 wide and starts 42 left of the centre.
            const double x = box.center().x() - (tw + px(24)) / 2.0;
            const QRectF icon(x, box.center().y() - px(8), px(16), px(16));
            if (kind == BlockKind::superset) builder_paint::supersetMark(p, icon, color);
            else builder_paint::circuitMark(p, icon, color);
            p.setPen(color);
            p.drawText(QRectF(x + px(24), box.top(), tw + px(4), box.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
        });
    }
    double hoverShown() const { return m_hover->value(); }

private:
    builder_paint::MotionValue* m_hover;
};

}  // namespace

WorkoutBuilder::WorkoutBuilder(core::ProviderContainer& container, std::optional<QJsonObject> workout,
                               std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_container(container), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("workoutBuilder"));
    // Without a workout the model stays as constructed and the builder makes a new one. Loading
    // has to come before buildFields, which takes the starting texts of its inputs from the model.
    if (workout) {
        // The catalogue is taken as it stands: if it has no value yet, loading goes on with an
        // empty list rather than waiting.
        const auto catalogue = container.read(trainerExercisesProvider);
        m_model.load(*workout, catalogue.hasValue() ? catalogue.value() : QList<QJsonObject>());
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider(this));

    // The empty group means the exercise lands outside the blocks. m_area has the base type, but
    // the casts to EditingArea elsewhere rely on this being the object created here.
    m_area = new EditingArea([this](const QJsonObject& payload) { edit([&] { m_model.acceptDrop(payload, std::nullopt); }); },
                             this);
    m_area->setObjectName(QStringLiteral("builderDropArea"));
    // The hover feeds two things: the tint, which moves by itself, and m_dropHover, which changes
    // the hint's words and colour and therefore needs refreshChrome.
    m_area->onHoverChanged = [this](bool hover) {
        m_dropHover = hover;
        static_cast<EditingArea*>(m_area)->setTinted(hover);
        refreshChrome();
    };
    auto* areaColumn = new QVBoxLayout(m_area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_area);
    m_scroll->setObjectName(QStringLiteral("builderScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it. It must exist before buildFields, which uses it as parent.
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("builderContent"));
    m_contentColumn = new QVBoxLayout(m_content);
    m_contentColumn->setContentsMargins(px(20), px(16), px(20), px(20));
    m_contentColumn->setSpacing(px(10));
    m_contentColumn->addWidget(buildFields());
    m_contentColumn->addStretch(1);
    m_scroll->setWidget(m_content);
    ui::clearScrollArea(m_scroll);
    areaColumn->addWidget(m_scroll);
    // A drop anywhere in the builder adds the exercise (at the end): the
    // gaps between the blocks answer as the editing area does.
    auto* scroller = new DragAutoScroller(m_scroll);
    scroller->setGapDrop({.hover = [this](bool on) { if (m_area->onHoverChanged) m_area->onHoverChanged(on); },
                          .drop = [this](const QJsonObject& payload) { edit([&] { m_model.acceptDrop(payload, std::nullopt); }); }});

    m_hint = new QLabel(m_area);
    m_hint->setObjectName(QStringLiteral("builderDropHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    // The label lies over the scroll area, so it lets the mouse through to the widgets below it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_area, 1);
    column->addWidget(divider(this));
    column->addWidget(buildBlockBar());
    column->addWidget(divider(this));
    column->addWidget(buildFooter());

    // Has to come last: it ends in refreshChrome, which uses the heading, the hint and the
    // footer's buttons without testing that they exist.
    rebuildBlocks();
}

QWidget* WorkoutBuilder::dropArea() const { return m_area; }

QWidget* WorkoutBuilder::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(20), px(4), px(16), px(14));
    row->setSpacing(px(12));
    row->addWidget(new IconsaxIcon(QStringLiteral("archive-book"), px(24), AppColors::primary(), header));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(px(2));
    // Both labels start empty; refreshChrome gives them their text.
    m_heading = ui::text(QString(), ui::TextStyle::of(18, 800, ClientColors::textPrimary()), header);
    m_heading->setObjectName(QStringLiteral("builderHeading"));
    m_summary = ui::text(QString(), ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), header);
    m_summary->setObjectName(QStringLiteral("builderSummary"));
    titles->addWidget(m_heading);
    titles->addWidget(m_summary);
    row->addLayout(titles, 1);
    auto* close = new AppCloseButton([this] {
        if (m_onClose) m_onClose();
    });
    close->setObjectName(QStringLiteral("builderClose"));
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

QWidget* WorkoutBuilder::buildFields() {
    auto* fields = new QWidget(m_content);
    fields->setObjectName(QStringLiteral("builderFields"));
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, px(6));
    row->setSpacing(px(10));
    m_title = new QLineEdit(m_model.title, fields);
    m_title->setObjectName(QStringLiteral("builderTitle"));
    m_title->setPlaceholderText(AppLang::t(QStringLiteral("Titolo workout")));
    m_title->setAccessibleName(AppLang::t(QStringLiteral("Titolo workout")));
    m_title->setFixedHeight(px(44));
    m_title->setStyleSheet(inputStyle());
    m_title->setMinimumWidth(px(140));
    m_title->setCursorPosition(0);  // a long title shows its start, not its end
    // Only the chrome is refreshed, since the title decides whether saving is possible but appears
    // in no card. A rebuild for each typed letter would be wasted work.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_model.title = t;
        refreshChrome();
    });
    row->addWidget(m_title, 1);

    auto* durationBox = new QFrame(fields);
    durationBox->setObjectName(QStringLiteral("builderDurationBox"));
    durationBox->setFixedSize(px(118), px(44));
    durationBox->setStyleSheet(QStringLiteral("QFrame#builderDurationBox { background: %1; border: 1px solid %2; border-radius: %3px; }")
                                   .arg(ClientColors::fg(0.035).name(QColor::HexArgb), ClientColors::fg(0.1).name(QColor::HexArgb))
                                   .arg(px(12)));
    auto* durationRow = new QHBoxLayout(durationBox);
    durationRow->setContentsMargins(px(10), 0, px(10), 0);
    durationRow->setSpacing(px(6));
    auto* clock = new builder_paint::PaintedButton(
        [](QPainter& p, const QRectF& r, bool) { builder_paint::clock(p, r, ClientColors::textSecondary()); }, {}, durationBox);
    clock->setFixedSize(px(15), px(15));
    clock->setAttribute(Qt::WA_TransparentForMouseEvents);
    durationRow->addWidget(clock);
    m_duration = new QLineEdit(m_model.duration, durationBox);
    m_duration->setObjectName(QStringLiteral("builderDuration"));
    m_duration->setPlaceholderText(QStringLiteral("—"));
    m_duration->setAccessibleName(AppLang::t(QStringLiteral("Durata in minuti")));
    m_duration->setInputMethodHints(Qt::ImhDigitsOnly);
    m_duration->setFrame(false);
    m_duration->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; color: %1; font-size: %2px; }")
                                  .arg(ClientColors::textPrimary().name())
                                  .arg(px(14)));
    // Nothing in the chrome depends on the duration, so the model is updated and no refresh
    // follows.
    connect(m_duration, &QLineEdit::textChanged, this, [this](const QString& t) { m_model.duration = t; });
    durationRow->addWidget(m_duration, 1);
    durationRow->addWidget(ui::text(QStringLiteral("min"), ui::TextStyle::of(12.5, 600, ClientColors::textSecondary()), durationBox));
    row->addWidget(durationBox);

    // The value is what the model stores and is compared with; the label and the spoken text are
    // only for display and go through the translation in the loop.
    struct Pill {
        const char* value;
        const char* label;
        const char* spoken;  // the level's whole word, for a screen reader
        QColor color;
    };
    const Pill pills[] = {{"beginner", "Princ.", "Livello principiante", ClientColors::success()},
                          {"intermediate", "Inter.", "Livello intermedio", ClientColors::warning()},
                          {"advanced", "Avanz.", "Livello avanzato", ClientColors::danger()}};
    for (const Pill& pill : pills) {
        // The handlers outlive this function and the local array, so they capture copies of the
        // value, label and colour instead of a reference to the pill.
        const QString value = QString::fromLatin1(pill.value);
        const QString label = AppLang::t(QString::fromUtf8(pill.label));
        const QColor color = pill.color;
        auto* button = new builder_paint::PaintedButton(
            [this, value, label, color](QPainter& p, const QRectF& r, bool hovered) {
                // The selection is read from the model on each paint; the button keeps no checked
                // state that could disagree with it.
                const bool on = m_model.difficulty == value;
                const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
                p.setPen(QPen(on ? color : ClientColors::fg(0.06), on ? 1.4 : 1));
                p.setBrush(on ? withAlpha(color, 0.12) : (hovered ? ClientColors::fg(0.05) : ClientColors::fg(0.02)));
                p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
                QFont f = p.font();
                f.setPixelSize(px(12.5));
                f.setWeight(QFont::Bold);
                p.setFont(f);
                // The level's colour as it reads on its tint.
                p.setPen(on ? text_inks::badgeInk(color, 0.12) : ClientColors::textSecondary());
                p.drawText(box, Qt::AlignCenter, label);
            },
            [this, value] {
                m_model.difficulty = value;
                // All pills are repainted because the one selected before has to lose its tint as
                // well. Pressing the selected pill leaves it selected.
                for (QWidget* w : m_difficultyPills) w->update();
            },
            fields);
        button->setObjectName(QStringLiteral("difficulty_") + value);
        button->setAccessibleName(AppLang::t(QString::fromUtf8(pill.spoken)));
        // Long translations widen the pill, short ones keep the minimum: at a scale of 1 a label
        // measuring 40 gives 66, one measuring 30 stays at 58.
        button->setFixedSize(std::max(px(58), QFontMetrics(button->font()).horizontalAdvance(label) + px(26)), px(36));
        m_difficultyPills.append(button);
        row->addWidget(button);
    }
    return fields;
}

QWidget* WorkoutBuilder::buildBlockBar() {
    auto* bar = new QWidget(this);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(px(20), px(10), px(20), px(10));
    column->setSpacing(px(8));
    auto* caption = ui::text(QStringLiteral("AGGIUNGI BLOCCO"), ui::TextStyle::of(11, 800, ClientColors::textTertiary()), bar);
    column->addWidget(caption);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    struct Kind {
        BlockKind kind;
        QString label;
        QColor color;
        const char* name;
    };
    const Kind kinds[] = {{BlockKind::circuit, AppLang::t(QStringLiteral("Circuito")), ClientColors::success(), "addCircuit"},
                          {BlockKind::superset, QStringLiteral("Superset"), AppColors::primary(), "addSuperset"}};
    for (const Kind& k : kinds) {
        const BlockKind kind = k.kind;
        const QString label = k.label;
        const QColor color = k.color;
        auto* button = new BlockBarButton(kind, label, color, [this, kind] { edit([&] { m_model.addGroup(kind); }); }, bar);
        button->setObjectName(QString::fromLatin1(k.name));
        button->setAccessibleName(label);
        button->setFixedHeight(px(42));
        // Equal stretch makes the two buttons share the width evenly, whatever the length of their
        // labels.
        row->addWidget(button, 1);
    }
    column->addLayout(row);
    return bar;
}

QWidget* WorkoutBuilder::buildFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(px(20), px(12), px(20), px(4));
    row->setSpacing(px(10));
    // Cancelling goes straight to the callback, as the header's close button does; nothing is
    // saved or asked here.
    m_cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] {
        if (m_onClose) m_onClose();
    });
    m_cancel->setObjectName(QStringLiteral("builderCancel"));
    row->addWidget(m_cancel);
    row->addStretch(1);
    m_saveHint = ui::text(AppLang::t(QStringLiteral("Scrivi il titolo per salvare")),
                          ui::TextStyle::of(12.5, 600, ClientColors::warningText()));
    m_saveHint->setObjectName(QStringLiteral("builderSaveHint"));
    row->addWidget(m_saveHint);
    m_assignButton = new AppActionButton(AppLang::t(QStringLiteral("Assegna")), {}, AppActionVariant::neutral);
    m_assignButton->setObjectName(QStringLiteral("builderAssign"));
    m_assignButton->setIcon(AppIcons::userAdd);
    // Both buttons run the same save, and the flag only decides whether the assign step follows.
    // The task isn't awaited: a QCoro task starts at once and runs on by itself, which is why
    // saveWorkout handles its own errors.
    m_assignButton->setOnPressed([this] { saveWorkout(true); });
    row->addWidget(m_assignButton);
    m_save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), {}, AppActionVariant::primary);
    m_save->setObjectName(QStringLiteral("builderSave"));
    m_save->setOnPressed([this] { saveWorkout(false); });
    row->addWidget(m_save);
    return footer;
}

// The operation runs before this returns, so callers may capture their payload by reference. The
// model has to be changed first, because the redraw reads it.
void WorkoutBuilder::edit(const std::function<void()>& op) {
    op();
    redraw();
}

void WorkoutBuilder::redraw() { rebuildBlocks(); }

// Builds the card for one entry; an empty group marks a standalone exercise. The callbacks capture
// the entry's key instead of the reference, as an edit can move or remove the entry while the key
// still lets the model find it.
BuilderExerciseCard* WorkoutBuilder::makeCard(const BuilderExercise& e, const GroupRef& group, std::optional<QString> letter,
                                              std::optional<QColor> color) {
    const QString key = e.localKey;
    BuilderExerciseCard::Callbacks cb;
    cb.onRemove = [this, key] { edit([&] { m_model.removeEntry(key); }); };
    // Only redraws and leaves the model alone, unlike the other callbacks here, which change it
    // through edit().
    cb.onChanged = [this] { redraw(); };
    cb.onDropBefore = [this, group, key](const QJsonObject& payload) {
        edit([&] { m_model.acceptDropBefore(payload, group, key); });
    };
    // A payload dropped this way goes to the card's own group. For a standalone card that equals a
    // drop on the editing area.
    cb.onDropOwn = [this, group](const QJsonObject& payload) { edit([&] { m_model.acceptDrop(payload, group); }); };
    cb.videoFlow = m_videoFlow;
    auto* card = new BuilderExerciseCard(m_model, key, std::move(letter), color, std::move(cb));
    // The name combines place, key and rest: an entry with key k3 and a rest of 60 is grp_k3_60 in
    // a block and root_k3_60 outside one.
    card->setObjectName((group ? QStringLiteral("grp_") : QStringLiteral("root_")) + key + QLatin1Char('_') +
                        QString::number(e.rest));
    card->setProperty("builderCard", true);
    return card;
}

// Builds the whole list anew from the model, so anything the new widgets need to know about the
// old ones must be kept outside them, as m_foldShown does for the folding.
void WorkoutBuilder::rebuildBlocks() {
    // The old blocks may hold the card whose drag is still running.
    if (m_blocks) builder_drag::retire(m_blocks);
    m_blocks = new QWidget(m_content);
    m_blocks->setObjectName(QStringLiteral("builderBlocks"));
    auto* column = new QVBoxLayout(m_blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(4));
    // Standalone exercises come first, above the blocks, whatever the order in which they were
    // added.
    for (const BuilderExercise* e : m_model.standalone()) column->addWidget(makeCard(*e, std::nullopt, std::nullopt, std::nullopt));
    // Counts blocks from 0 and ignores the standalone cards above them.
    int position = 0;
    for (const BuilderGroup& g : m_model.groups) {
        const QString id = g.id;
        const QList<const BuilderExercise*> members = m_model.membersOf(id);
        BuilderGroupBlock::Callbacks cb;
        cb.onDrop = [this, id](const QJsonObject& payload) { edit([&] { m_model.acceptDrop(payload, id); }); };
        cb.onToggle = [this, id] { edit([&] { m_model.toggleCollapsed(id); }); };
        cb.onDelete = [this, id] { edit([&] { m_model.deleteGroup(id); }); };
        // Written without edit() on purpose of order: a redraw would replace the very block that
        // is reporting the text.
        cb.onCount = [this, id](const QString& t) { m_model.setGroupCount(id, t); };
        const bool collapsed = m_model.collapsed.contains(id);
        // m_foldShown remembers how each block was last drawn. A block seen for the first time
        // falls back to its present state, so it appears without motion. When an open block is
        // collapsed, the values are false before and true now; at the next rebuild both are true
        // and the motion isn't repeated.
        const bool wasCollapsed = m_foldShown.value(id, collapsed);
        m_foldShown.insert(id, collapsed);
        auto* block = new BuilderGroupBlock(g, position, int(members.size()), collapsed, cb);
        const bool superset = g.kind == BlockKind::superset;
        // A block folding with motion keeps its cards until its body has shrunk.
        const bool folding = collapsed && !wasCollapsed && AppAnim::enabled();
        // A block that is folded and at rest gets no cards, only the number of its members. With
        // animations off a block that has just been collapsed skips them at once too.
        if (!collapsed || folding) {
            // The letter comes from the position among the members, so in a superset the letters
            // close up after a removal. Circuit members get none.
            for (int i = 0; i < members.size(); ++i)
                block->addMember(makeCard(*members[i], id, superset ? std::optional<QString>(builderMemberLetter(i)) : std::nullopt,
                                          block->color()));
        }
        block->animateFoldFrom(wasCollapsed);
        column->addWidget(block);
        column->addSpacing(px(6));
        ++position;
    }
    // Index 1 lies between the fields at 0 and the stretch at the end; another widget added to
    // this column in the constructor would shift it.
    m_contentColumn->insertWidget(1, m_blocks);
    refreshChrome();
}

QList<BuilderExerciseCard*> WorkoutBuilder::cards() const {
    // The search goes down through the blocks, so it returns standalone and grouped cards alike.
    // Members of a folded block are absent because no cards were built for them.
    return m_blocks ? m_blocks->findChildren<BuilderExerciseCard*>() : QList<BuilderExerciseCard*>();
}

// Can be called at any time after construction: it sets each state from the current values instead
// of toggling it, so repeated calls do no harm.
void WorkoutBuilder::refreshChrome() {
    m_heading->setText(m_model.workoutId ? AppLang::t(QStringLiteral("Modifica Workout")) : AppLang::t(QStringLiteral("Crea Workout")));
    m_summary->setText(QString::number(m_model.blockCount()) + QStringLiteral(" blocchi · ") +
                       QString::number(m_model.exercises.size()) + QStringLiteral(" esercizi totali"));
    // A block without exercises already counts as content and makes the hint go away.
    const bool empty = m_model.exercises.isEmpty() && m_model.groups.isEmpty();
    m_hint->setVisible(empty);
    if (empty) {
        m_hint->setText(m_dropHover ? AppLang::t(QStringLiteral("Rilascia per importare"))
                                    : AppLang::t(QStringLiteral("Trascina qui gli esercizi")));
        ui::TextStyle::of(14, 600, m_dropHover ? AppColors::primary() : ClientColors::fg(0.35)).apply(m_hint);
        // The top edge sits at half the height, so the text appears a little below the middle: in
        // an area 600 high, at a scale of 1, the label covers 300 to 360 and its text is centred
        // at 330.
        m_hint->setGeometry(0, m_area->height() / 2, m_area->width(), px(60));
        m_hint->raise();
    }
    // The running save also disables both buttons, which keeps a second press from sending the
    // workout twice.
    const bool canSave = !m_model.title.isEmpty() && !m_saving;
    m_save->setEnabledOverride(canSave);
    m_assignButton->setEnabledOverride(canSave);
    // A button that rests says why, beside it and to a screen reader.
    const bool untitled = m_model.title.isEmpty();
    if (m_saveHint) m_saveHint->setVisible(untitled);
    // Empty once there is a title, which also clears the earlier tooltip and description. While a
    // save is running no reason is given here; the label of the save button tells it.
    const QString why = untitled ? AppLang::t(QStringLiteral("Scrivi il titolo per salvare")) : QString();
    m_save->setToolTip(why);
    m_save->setAccessibleDescription(why);
    m_assignButton->setToolTip(why);
    m_assignButton->setAccessibleDescription(why);
    // The progress text appears on this button also when the save was started from the assign
    // button.
    m_save->setLabel(m_saving ? AppLang::t(QStringLiteral("Salvataggio…")) : AppLang::t(QStringLiteral("Salva")));
    m_area->update();
}

void WorkoutBuilder::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The hint belongs to no layout, so it has to be placed again whenever the size changes.
    refreshChrome();
}

QCoro::Task<void> WorkoutBuilder::saveWorkout(bool assign) {
    // The check is repeated here so that the rule doesn't depend on the buttons' state alone.
    // m_saving serves as the lock from here until the save ends.
    if (m_model.title.isEmpty() || m_saving) co_return;
    QPointer<WorkoutBuilder> self(this);
    m_saving = true;
    refreshChrome();
    // Body and id are taken before the first wait, so what is typed during the request doesn't
    // slip into this save or its result.
    const QJsonObject body = m_model.saveBody();
    const std::optional<QString> id = m_model.workoutId;
    // The service and the container are held in locals because the builder may be gone after a
    // wait, and members can't be reached then.
    std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    core::ProviderContainer* container = &m_container;
    // Looked up now, while the builder still sits in its window; the assign step needs the window
    // after the builder has closed.
    QPointer<QWidget> pageStack = window();
    QJsonObject result;
    try {
        if (!id) {
            const QJsonObject reply = co_await service->createWorkout(body);
            // Starts from what was sent and lets the reply's fields win: body {title: A} and reply
            // {id: 7} give both fields. An update ignores the reply and joins the known id with
            // the sent fields, so the assign step gets the same shape either way.
            result = body;
            for (auto it = reply.begin(); it != reply.end(); ++it) result.insert(it.key(), it.value());
        } else {
            co_await service->updateWorkout(*id, body);
            result = QJsonObject{{"id", *id}};
            for (auto it = body.begin(); it != body.end(); ++it) result.insert(it.key(), it.value());
        }
    } catch (...) {
        // After a failure the builder stays open with its edits. m_saving must be released here,
        // or the buttons would stay disabled and no retry would be possible.
        if (self) {
            showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                         ToastOptions::errorIf(true));
            self->m_saving = false;
            self->refreshChrome();
        }
        co_return;
    }
    if (!self) co_return;
    // The clients are copied before trainerDataProvider is invalidated, so the assign step doesn't
    // depend on the reload. If the provider has no value, the list stays empty and assigning still
    // goes ahead.
    QList<QJsonObject> clients;
    const auto data = container->read(trainerDataProvider);
    if (data.hasValue())
        for (const TrainerClient& c : data.value().clients)
            clients.append(QJsonObject{{"id", c.id}, {"name", c.name}, {"profile_picture", json::orNull(c.profilePicture)}});
    container->invalidate(trainerDataProvider);
    container->invalidate(trainerWorkoutsProvider);
    // Copied to a local because closing may destroy the builder; from the close on, members are
    // read only after self has been tested.
    AssignFn assignFn = m_assign;
    if (m_onClose) m_onClose();
    // The window is held weakly, so the step is skipped if it has gone too.
    if (assign && pageStack && assignFn) co_await assignFn(pageStack, clients, result);
    // Closing doesn't have to destroy the builder. If it is still there, saving is allowed again,
    // but only once the assign step has finished.
    if (self) {
        self->m_saving = false;
        self->refreshChrome();
    }
}

// Gives the value shown at this moment, which during the 200 ms motion lies between 0 and 1.
double WorkoutBuilder::dropTint() const { return static_cast<EditingArea*>(m_area)->tint(); }
