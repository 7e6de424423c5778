#include "screens/trainer/trainer_workouts_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "screens/page_registry.h"
#include "screens/trainer/create_exercise_dialog.h"
#include "screens/trainer/workout_editor_window.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/builder/builder_paint.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/layout.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;

const bool kTrainerWorkoutsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerWorkoutsScreen"),
                               [](const PageArgs& args) -> QWidget* { return new TrainerWorkoutsScreen(args.container); });
    return true;
}();

int exerciseCountOf(const QJsonObject& w) {
    int n = 0;
    for (const QJsonValue& b : w.value(L("exercises")).toArray()) {
        const QJsonObject o = b.toObject();
        const QJsonValue items = o.value(L("items"));
        n += items.isArray() ? int(items.toArray().size()) : 1;
    }
    return n;
}

class WorkoutRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {px(300), px(60)}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (option.state & QStyle::State_MouseOver) p->fillRect(r, ClientColors::fg(0.04));
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
            p->setPen(QPen(AppColors::primary(), px(1.5)));
            p->drawRoundedRect(QRectF(r).adjusted(px(2), px(2), -px(2), -px(2)), px(8), px(8));
        }
        QFont f = option.font;
        f.setPixelSize(px(14));
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(ClientColors::textPrimary());
        const QRect text = r.adjusted(px(18), px(10), -px(18), -px(30));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        QFont s = option.font;
        s.setPixelSize(px(12));
        p->setFont(s);
        p->setPen(ClientColors::textSecondary());
        p->drawText(r.adjusted(px(18), px(32), -px(18), -px(8)), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::UserRole + 2).toString());
        p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), ClientColors::fg(0.06));
        p->restore();
    }
};

QWidget* columnHeader(const QString& icon, const QString& title, QLabel** count, QWidget* trailing, QWidget* parent) {
    auto* head = new QWidget(parent);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(px(16), px(18), px(12), px(10));
    row->setSpacing(px(8));
    if (icon == QLatin1String("dumbbell")) row->addWidget(builder_paint::dumbbellMark(AppColors::primary(), head));
    else row->addWidget(new IconsaxIcon(icon, px(20), AppColors::primary(), head));
    row->addWidget(ui::text(title, ui::TextStyle::of(16, 800, ClientColors::textPrimary()), head));
    *count = ui::text(QStringLiteral("0"), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()), head);
    row->addWidget(*count);
    row->addStretch(1);
    if (trailing) row->addWidget(trailing);
    return head;
}

}  // namespace

TrainerWorkoutsScreen::TrainerWorkoutsScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("TrainerWorkoutsScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("libraryExerciseColumn"));
    m_column->setFixedWidth(px(320));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(columnHeader(QStringLiteral("dumbbell"), AppLang::t(QStringLiteral("Esercizi")), &m_exerciseCount, nullptr, m_column));
    DraggableExerciseList::Options options;
    options.onSearchChanged = [this](const QString& t) { m_search = t; };
    options.onCreate = [this] { showCreateExerciseModal(this, m_container); };
    m_catalogue = new DraggableExerciseList(container, {}, options, m_column);
    column->addWidget(m_catalogue, 1);
    row->addWidget(m_column);
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    row->addWidget(divider);

    auto* library = new QWidget(this);
    auto* libraryColumn = new QVBoxLayout(library);
    libraryColumn->setContentsMargins(0, 0, 0, 0);
    libraryColumn->setSpacing(0);
    // Wide: the editor window; narrow (no catalogue column): the quick sheet of an empty workout.
    auto* create = new AppActionButton(AppLang::t(QStringLiteral("Nuovo workout")), [this] {
        if (m_column->isVisible()) openWorkoutWindow(std::nullopt);
        else showCreateWorkoutModal(this, m_container);
    }, AppActionVariant::primary);
    create->setObjectName(QStringLiteral("newWorkout"));
    create->setIcon(AppIcons::add);
    m_libraryHeader = columnHeader(QStringLiteral("archive-book"), QStringLiteral("Workout"), &m_workoutCount, create, library);
    libraryColumn->addWidget(m_libraryHeader);
    m_model = new QStandardItemModel(this);
    m_list = new QListView(library);
    m_list->setObjectName(QStringLiteral("libraryWorkoutList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new WorkoutRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        const int at = index.data(Qt::UserRole + 1).toInt();
        if (at >= 0 && at < m_workouts.size()) openWorkoutWindow(m_workouts.at(at));
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        const int at = index.data(Qt::UserRole + 1).toInt();
        if (at >= 0 && at < m_workouts.size()) openWorkoutWindow(m_workouts.at(at));
    });
    libraryColumn->addWidget(m_list, 1);
    row->addWidget(library, 1);

    container.watch(trainerExercisesProvider, this, [this](const auto& value) {
        const QList<QJsonObject> list = value.hasValue() ? value.value() : QList<QJsonObject>();
        m_exerciseCount->setText(QString::number(DraggableExerciseList::visibleCount(list)));
        m_catalogue->setExercises(list);
    });
    container.watch(trainerWorkoutsProvider, this, [this](const auto& value) {
        m_workouts = value.hasValue() ? value.value() : QList<QJsonObject>();
        m_model->clear();
        for (int i = 0; i < m_workouts.size(); ++i) {
            const QJsonObject& w = m_workouts.at(i);
            auto* item = new QStandardItem(json::textOf(w.value(L("title"))));
            item->setData(i, Qt::UserRole + 1);
            QStringList facts{AppLang::tArgs(QStringLiteral("{n} esercizi"), {{"n", exerciseCountOf(w)}})};
            const QString difficulty = json::textOf(w.value(L("difficulty")));
            if (!difficulty.isEmpty()) facts << exercise_media::formatDifficulty(difficulty);
            const QString duration = json::textOf(w.value(L("duration")));
            if (!duration.isEmpty()) facts << duration + QStringLiteral(" min");
            item->setData(facts.join(QStringLiteral(" · ")), Qt::UserRole + 2);
            m_model->appendRow(item);
        }
        m_workoutCount->setText(QString::number(m_workouts.size()));
    });
}

void TrainerWorkoutsScreen::openWorkoutWindow(const std::optional<QJsonObject>& workout) {
    ::openWorkoutWindow(this, m_container, workout);
}

void TrainerWorkoutsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_column->setVisible(width() >= px(760));
    // The compact console frame floats its round icons over the top right
    // corner and its destinations over the bottom: keep the header's action
    // and the lists' last rows clear of them.
    const bool compact = window() && window()->width() <= px(1024);
    if (auto* row = qobject_cast<QBoxLayout*>(m_libraryHeader->layout()))
        row->setContentsMargins(px(16), px(18), compact ? px(150) : px(12), px(10));
    for (QWidget* column : {m_column, m_list->parentWidget()})
        if (QLayout* l = column->layout()) l->setContentsMargins(0, 0, 0, compact ? px(96) : 0);
}
