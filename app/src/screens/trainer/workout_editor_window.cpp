/*
 * Builds the window in which a workout is edited: a foldable exercise catalogue on the left and
 * the workout builder filling the rest. The constructor makes the widgets and then watches the
 * exercise provider, whose values reach the catalogue and its count through rebuildColumn().
 * setColumnOpen() swaps the column for a narrow rail, while the search text stays in m_search. The
 * container is kept by reference and by raw pointer in the builder's callbacks, so it must outlive
 * the window. openWorkoutWindow() wraps a new editor in a settings window, and close() goes back
 * through that same window.
 */
#include "screens/trainer/workout_editor_window.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/assign_workout_dialog.h"
#include "services/trainer_service.h"
#include "widgets/app_button.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/builder/workout_builder_view.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/layout.h"
#include "widgets/search_field.h"
#include "widgets/shell/settings_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The sidebar-show mark: a panel outline with its left strip.
void paintShowPanel(QPainter& p, const QRectF& r, const QColor& c) {
    QPen pen(c, px(1.5));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, px(3), px(3));
    // The strip's edge stands at 36% of the width: in a rect 15 wide the line is 5.4 from the
    // left.
    p.drawLine(QPointF(r.left() + r.width() * 0.36, r.top()), QPointF(r.left() + r.width() * 0.36, r.bottom()));
}

}  // namespace

WorkoutEditorWindow::WorkoutEditorWindow(core::ProviderContainer& container, std::optional<QJsonObject> workout, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("workoutEditorWindow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("editorCatalogueColumn"));
    m_column->setFixedWidth(px(320));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, px(18), 0, 0);
    column->setSpacing(px(10));
    auto* head = new QHBoxLayout();
    head->setContentsMargins(px(16), 0, px(12), 0);
    head->setSpacing(px(8));
    head->addWidget(builder_paint::dumbbellMark(AppColors::primary(), m_column));
    head->addWidget(ui::text(AppLang::t(QStringLiteral("Esercizi")), ui::TextStyle::of(16, 800, ClientColors::textPrimary()), m_column));
    m_count = ui::text(QStringLiteral("0"), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()), m_column);
    m_count->setObjectName(QStringLiteral("editorCatalogueCount"));
    head->addWidget(m_count);
    head->addStretch(1);
    // Made without a parent; it gets m_column as its parent once the head row joins that widget's
    // layout through addLayout() below.
    auto* hide = new AppActionButton(AppLang::t(QStringLiteral("Nascondi")), [this] { setColumnOpen(false); });
    hide->setObjectName(QStringLiteral("editorHideColumn"));
    hide->setIcon(AppIcons::hideColumn);
    head->addWidget(hide);
    column->addLayout(head);
    DraggableExerciseList::Options options;
    options.search = m_search;
    options.onSearchChanged = [this](const QString& t) { m_search = t; };
    options.draggable = true;
    m_list = new DraggableExerciseList(container, {}, options, m_column);
    column->addWidget(m_list, 1);
    row->addWidget(m_column);

    m_divider = new QWidget(this);
    // A plain 1, not px(1), so the hairline does not follow the scaling that px() gives the other
    // sizes.
    m_divider->setFixedWidth(1);
    m_divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    row->addWidget(m_divider);

    m_rail = new QWidget(this);
    m_rail->setObjectName(QStringLiteral("editorCollapsedRail"));
    m_rail->setFixedWidth(px(40));
    auto* railColumn = new QVBoxLayout(m_rail);
    railColumn->setContentsMargins(0, px(20), 0, 0);
    auto* show = new builder_paint::PaintedButton(
        [](QPainter& p, const QRectF& r, bool hovered) {
            const QColor c = hovered ? (ClientColors::isLight() ? QColor(0x14, 0x14, 0x14) : QColor(0xF5, 0xF5, 0xF5))
                                     : ClientColors::textSecondary();
            // The offsets are half the icon's size (7.5 of 15, 6.5 of 13), which centres it in the
            // button.
            const QRectF icon(r.center().x() - px(7.5), r.center().y() - px(6.5), px(15), px(13));
            paintShowPanel(p, icon, c);
        },
        [this] { setColumnOpen(true); }, m_rail);
    show->setObjectName(QStringLiteral("editorShowColumn"));
    show->setToolTip(AppLang::t(QStringLiteral("Mostra esercizi")));
    show->setFixedSize(px(32), px(32));
    railColumn->addWidget(show, 0, Qt::AlignHCenter);
    railColumn->addStretch(1);
    // The window starts with the column shown, so the rail starts hidden; from here on
    // setColumnOpen() keeps exactly one of the two visible.
    m_rail->hide();
    row->addWidget(m_rail);

    auto* builderBox = new QWidget(this);
    auto* builderColumn = new QVBoxLayout(builderBox);
    builderColumn->setContentsMargins(0, px(20), 0, px(14));
    // The builder's last callback runs this class's close(), not QWidget's, so leaving the builder
    // also closes the settings window around it.
    m_builder = new WorkoutBuilder(container, std::move(workout), [this] { close(); }, builderBox);
    core::ProviderContainer* c = &container;
    m_builder->setVideoFlow([c](QWidget* anchor, std::optional<QPoint> at, QJsonObject exercise) {
        return showExerciseVideoSourceFlow(anchor, *c, exercise, at);
    });
    // The service is read when the dialog is asked for, and the shared pointer keeps it alive
    // across the co_await. onAssigned captures the container alone, so it does not depend on this
    // editor still being there; it invalidates the trainer data so that the new assignment can
    // show up.
    m_builder->setAssign([c](QWidget* pageStack, QList<QJsonObject> clients, QJsonObject workout) -> QCoro::Task<void> {
        std::function<void()> onAssigned = [c] { c->invalidate(trainerDataProvider); };
        std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
        co_await showAssignWorkoutDialog(pageStack, c, clients, onAssigned, service, workout);
    });
    builderColumn->addWidget(m_builder);
    row->addWidget(builderBox, 1);

    // Comes last because the callback writes to m_count and m_list, which must exist by then. A
    // state without a value gives an empty list, so the catalogue is cleared rather than left with
    // the previous exercises.
    container.watch(trainerExercisesProvider, this, [this](const auto& value) {
        m_exercises = value.hasValue() ? value.value() : QList<QJsonObject>();
        rebuildColumn();
    });
}

void WorkoutEditorWindow::rebuildColumn() {
    // The number comes from the list's own visibleCount() instead of size(), so the heading
    // follows the list's rule for what counts as visible.
    m_count->setText(QString::number(DraggableExerciseList::visibleCount(m_exercises)));
    m_list->setExercises(m_exercises);
}

// Column and divider go together, and the rail takes their place. The builder has the row's only
// stretch, so it takes up the freed width: with px() at 1:1, 320 + 1 - 40 = 281.
void WorkoutEditorWindow::setColumnOpen(bool open) {
    m_open = open;
    m_column->setVisible(open);
    m_divider->setVisible(open);
    m_rail->setVisible(!open);
    // Puts the kept query back in the field on reopening, so folding the column does not lose the
    // search.
    if (open) m_list->searchField()->setText(m_search);
}

void WorkoutEditorWindow::close() {
    // Hiding is the fallback when closeSettingsWindow() returns false. QWidget::close() is not
    // virtual, so a call through a QWidget pointer does not come here.
    if (!closeSettingsWindow(this)) hide();
}

QCoro::Task<void> openWorkoutWindow(QWidget* context, core::ProviderContainer& container, std::optional<QJsonObject> workout) {
    // The editor is made without a parent and handed to showSettingsWindow(); the workout is moved
    // in, and none means the builder gets an empty optional.
    QWidget* editor = new WorkoutEditorWindow(container, std::move(workout));
    co_await showSettingsWindow(context, editor);
}
