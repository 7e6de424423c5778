#include "screens/trainer/trainer_workouts_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/shell/page_registry.h"
#include "screens/trainer/assign_workout_dialog.h"
#include "screens/trainer/create_exercise_dialog.h"
#include "screens/trainer/trainer_library_clients.h"
#include "screens/trainer/trainer_library_columns.h"
#include "screens/trainer/trainer_library_hooks.h"
#include "screens/trainer/trainer_library_list.h"
#include "screens/trainer/exercise_tab.h"
#include "screens/trainer/trainer_library_mobile.h"
#include "screens/trainer/trainer_branch_container.h"
#include "screens/trainer/workout_editor_window.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/shell/app_bottom_nav.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/after_paint.h"
#include "widgets/app_toast.h"
#include "widgets/builder/exercise_catalogue_list.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/kit_accessible.h"
#include "widgets/library/edit_workout_sheet.h"
#include "widgets/shell/home_pager.h"
#include "widgets/layout.h"
#include "widgets/library/library_backup_flow.h"
#include "widgets/load_error_view.h"
#include "widgets/page_focus.h"
#include "widgets/skeleton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

TrainerLibraryHooks& trainerLibraryHooks() {
    static TrainerLibraryHooks hooks;
    return hooks;
}

namespace {

using L = QLatin1StringView;

const bool kTrainerWorkoutsRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("TrainerWorkoutsScreen"), [](const PageArgs& args) -> QWidget* {
        auto* screen = new TrainerWorkoutsScreen(args.container);
        // The route names the branches a swipe past the first and the last tab leads to.
        const auto leaveFor = [screen](const QVariant& branch) -> std::function<void()> {
            if (!branch.isValid()) return {};
            return [screen, b = branch.toInt()] { trainerSwipeOut(screen, b); };
        };
        screen->onSwipeOutStart = leaveFor(args.values.value(QStringLiteral("swipeOutStart")));
        screen->onSwipeOutEnd = leaveFor(args.values.value(QStringLiteral("swipeOutEnd")));
        return screen;
    });
    return true;
}();

const QString kLeftOpenKey = QStringLiteral("trainer_workouts_left_open");
const QString kLeftWidthKey = QStringLiteral("trainer_workouts_left_w");
const QString kRightWidthKey = QStringLiteral("trainer_workouts_right_w");

}  // namespace

// The tab texts of the library: a line under the chosen one (desktop) or a
// rounded tray with the chosen tab filled (mobile). Assistive technology sees
// a tab list with one tab per text, the chosen one selected, each pressed as a
// click on it does.
class LibraryTabBar : public QWidget, public kit_accessible::PaintedItems {
public:
    LibraryTabBar(QStringList labels, bool tray, std::function<void(int)> onChange, QWidget* parent = nullptr)
        : QWidget(parent), m_labels(std::move(labels)), m_tray(tray), m_onChange(std::move(onChange)) {
        setObjectName(QStringLiteral("libraryTabBar"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(px(tray ? 44 : 36));
    }
    void setCurrent(int index) {
        const bool moved = index != m_current;
        m_current = index;
        m_indicator = index;
        update();
        if (moved) kit_accessible::focusItemChanged(this);
    }
    int current() const { return m_current; }
    // Where the tray's fill stands (tabs, fractional while the pages move under a swipe).
    void setIndicator(double position) {
        m_indicator = std::clamp(position, 0.0, double(m_labels.size() - 1));
        const int nearest = int(std::lround(m_indicator));
        const bool moved = nearest != m_current;
        if (moved) m_current = nearest;
        update();
        if (moved) kit_accessible::focusItemChanged(this);
    }
    double indicator() const { return m_indicator; }
    QRectF indicatorRect() const {
        const int a = int(std::floor(m_indicator));
        const int b = std::min(int(m_labels.size()) - 1, a + 1);
        const double f = m_indicator - a;
        const QRectF ra = tabRect(a), rb = tabRect(b);
        return QRectF(ra.left() + (rb.left() - ra.left()) * f, ra.top(), ra.width() + (rb.width() - ra.width()) * f, ra.height());
    }
    QRectF tabRect(int i) const {
        if (m_tray) {
            const double w = (width() - px(8)) / double(m_labels.size());
            return QRectF(px(4) + i * w, px(4), w, height() - px(8));
        }
        double x = 0;
        const QFont f = library_font(true);
        for (int k = 0; k < i; ++k) x += QFontMetricsF(f).horizontalAdvance(m_labels[k]) + px(28);
        return QRectF(x, 0, QFontMetricsF(f).horizontalAdvance(m_labels[i]) + px(28), height());
    }
    void click(int i) {
        if (i < 0 || i >= m_labels.size()) return;
        setCurrent(i);
        if (m_onChange) m_onChange(i);
    }

    QAccessible::Role accessibleContainerRole() const override { return QAccessible::PageTabList; }
    int accessibleItemCount() const override { return int(m_labels.size()); }
    Item accessibleItem(int index) const override {
        Item item;
        item.name = m_labels.value(index);
        item.rect = tabRect(index).toAlignedRect().intersected(rect());
        item.role = QAccessible::PageTab;
        item.pressable = true;
        item.selected = index == m_current;
        return item;
    }
    void pressAccessibleItem(int index) override { click(index); }
    int accessibleFocusItem() const override { return m_current; }

protected:
    QFont library_font(bool bold) const {
        QFont f = font();
        f.setPixelSize(px(13.5));
        f.setWeight(bold ? QFont::DemiBold : QFont::Medium);
        return f;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_tray) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.05));
            p.drawRoundedRect(QRectF(rect()), px(14), px(14));
        } else {
            p.fillRect(QRectF(0, height() - 1, width(), 1), ClientColors::fg(0.08));
        }
        if (m_tray) {
            // The fill follows the pages while they move.
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(indicatorRect(), px(10), px(10));
        }
        for (int i = 0; i < m_labels.size(); ++i) {
            const QRectF r = tabRect(i);
            const bool on = i == m_current;
            if (!m_tray && on) {
                p.fillRect(QRectF(r.left() + px(8), height() - px(2.5), r.width() - px(16), px(2.5)), AppColors::primary());
            }
            p.setFont(library_font(on));
            p.setPen(m_tray && on ? QColor(Qt::white) : (on ? ClientColors::textPrimary() : ClientColors::textSecondary()));
            p.drawText(r, Qt::AlignCenter, m_labels[i]);
            if (hasFocus() && on) {
                p.setPen(QPen(AppColors::primary(), 1.5));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r.adjusted(1, 1, -1, -1), px(8), px(8));
            }
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        for (int i = 0; i < m_labels.size(); ++i)
            if (tabRect(i).contains(e->position())) click(i);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Left) click(std::max(0, m_current - 1));
        else if (e->key() == Qt::Key_Right) click(std::min(int(m_labels.size()) - 1, m_current + 1));
        else QWidget::keyPressEvent(e);
    }

private:
    QStringList m_labels;
    bool m_tray;
    std::function<void(int)> m_onChange;
    int m_current = 0;
    double m_indicator = 0;
};

TrainerWorkoutsScreen::TrainerWorkoutsScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("TrainerWorkoutsScreen"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    box->addWidget(m_stack);

    // Loading: six shimmer rows of 44 px.
    m_loading = new QWidget(m_stack);
    auto* loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(px(24), px(24), px(24), px(24));
    loading->setSpacing(px(10));
    auto* rows = new QWidget;
    auto* rowsBox = new QVBoxLayout(rows);
    rowsBox->setContentsMargins(0, 0, 0, 0);
    rowsBox->setSpacing(px(10));
    for (int i = 0; i < 6; ++i) rowsBox->addWidget(ShimmerBox::filling(44, 10));
    loading->addWidget(new ShimmerWrap(rows));
    loading->addStretch(1);
    m_stack->addWidget(m_loading);

    // Error: a time-out or a server out of reach in words, else the short code; and "Riprova".
    LoadErrorView::Options errorLook;
    errorLook.messageName = QStringLiteral("libraryErrorText");
    errorLook.retryName = QStringLiteral("libraryRetry");
    errorLook.retryIcon = AppIcons::redo;
    m_error = new LoadErrorView(QString(), errorLook, m_stack);
    connect(m_error, &LoadErrorView::retryRequested, this, [this] { m_container.invalidate(trainerDataProvider); });
    m_stack->addWidget(m_error);

    _loadPersistedWidths();

    container.watch(trainerDataProvider, this, [this](const core::AsyncValue<TrainerProfile>& value) {
        if (value.hasValue()) {
            m_profile = value.value();
            // A layout made now takes the profile as it is made.
            if (!chooseLayout()) applyProfile();
        } else if (value.hasError() && !m_profile) {
            m_error->setMessage(
                loadFailureText(value.error(), AppLang::tArgs(QStringLiteral("Errore di caricamento [{c}]"), {{"c", shortErrorCode(value.error())}})));
            m_stack->setCurrentWidget(m_error);
        } else if (!m_profile) {
            m_stack->setCurrentWidget(m_loading);
        }
    });
    container.watch(trainerExercisesProvider, this, [this](const core::AsyncValue<QList<QJsonObject>>& value) {
        m_exercises = value.hasValue() ? value.value() : QList<QJsonObject>();
        if (m_catalogue) m_catalogue->setExercises(m_exercises);
        if (m_mobileCatalogue) m_mobileCatalogue->setExercises(m_exercises);
        if (m_exerciseColumn) m_exerciseColumn->setCount(DraggableExerciseList::visibleCount(m_exercises));
    });
}

TrainerWorkoutsScreen::~TrainerWorkoutsScreen() = default;

void TrainerWorkoutsScreen::_loadPersistedWidths() {
    std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider);
    if (!prefs) return;
    if (const std::optional<bool> open = prefs->getBool(kLeftOpenKey)) m_leftOpen = *open;
    if (const std::optional<double> w = prefs->getDouble(kLeftWidthKey)) m_leftWidth = std::clamp(*w, kLeftMin, kLeftMax);
    if (const std::optional<double> w = prefs->getDouble(kRightWidthKey)) m_rightWidth = std::clamp(*w, kRightMin, kRightMax);
}

void TrainerWorkoutsScreen::_persistWidths() {
    if (std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider)) {
        prefs->setDouble(kLeftWidthKey, m_leftWidth);
        prefs->setDouble(kRightWidthKey, m_rightWidth);
    }
}

void TrainerWorkoutsScreen::_setLeftOpen(bool open) {
    m_leftOpen = open;
    // Opened where it would step aside by itself: shown as asked.
    m_leftAsked = open && !roomForBothColumns();
    applyWidths();
    if (std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider)) prefs->setBool(kLeftOpenKey, open);
}

bool TrainerWorkoutsScreen::roomForBothColumns() const {
    if (width() <= 0) return true;
    const double logical = width() * 100.0 / std::max(1, px(100));
    return logical - 16 - kRightMin - std::max(kLeftMin, kLeftGiveWayMin) >= kCentreMin;
}

bool TrainerWorkoutsScreen::leftShown() const { return m_leftOpen && (m_leftAsked || roomForBothColumns()); }

bool TrainerWorkoutsScreen::overviewShown() const { return roomForBothColumns() || !leftShown(); }

void TrainerWorkoutsScreen::dragLeftDivider(double dx) {
    m_leftWidth = std::clamp(m_dragStartLeft + dx, kLeftMin, kLeftMax);
    applyWidths();
}

void TrainerWorkoutsScreen::dragRightDivider(double dx) {
    m_rightWidth = std::clamp(m_dragStartRight - dx, kRightMin, kRightMax);
    applyWidths();
}

void TrainerWorkoutsScreen::applyWidths() {
    // In a narrow window the side columns give way, down to their minimums,
    // so that the centre keeps room for its search row (the widths chosen
    // stay and come back when the window widens).
    // Where even their minimums leave the centre too little, the exercises
    // step aside (kept open, shown again when the window widens).
    // Opened there by hand, they stand in for the overview until they close
    // or the window widens: one side column at a time.
    if (roomForBothColumns()) m_leftAsked = false;
    const bool leftIn = leftShown(), rightIn = overviewShown();
    // Opened by hand where it would step aside: at its narrowest.
    double left = m_leftAsked ? std::max(kLeftMin, kLeftGiveWayMin) : m_leftWidth, right = rightIn ? m_rightWidth : 0;
    const double logical = width() * 100.0 / std::max(1, px(100));
    const double room = logical - kCentreMin - 16;  // the dividers and gaps
    const double sides = (leftIn ? left : 0) + right;
    if (width() > 0 && sides > room) {
        const double cut = sides - room;
        // The exercises column keeps room for its search row.
        const double leftSpare = leftIn ? std::max(0.0, left - std::max(kLeftMin, kLeftGiveWayMin)) : 0,
                     rightSpare = rightIn ? right - kRightMin : 0;
        const double spare = leftSpare + rightSpare;
        if (spare > 0) {
            const double share = std::min(1.0, cut / spare);
            left -= leftSpare * share;
            right -= rightSpare * share;
        }
    }
    if (m_leftColumn) {
        m_leftColumn->setColumnWidth(left + 2);
        m_leftColumn->setOpen(leftIn);
    }
    if (m_peek) m_peek->setVisible(!leftIn);
    if (m_overview) {
        if (rightIn) m_overview->setFixedWidth(px(right));
        m_overview->setVisible(rightIn);
    }
    if (m_rightDivider) m_rightDivider->setVisible(rightIn);
    const bool compact = width() > 0 && logical - (leftIn ? left : 0) - right - 16 < kCentreWithWords;
    if (compact != m_compactActions) {
        m_compactActions = compact;
        applyActionLabels();
    }
}

void TrainerWorkoutsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (m_profile) chooseLayout();
    applyWidths();
}

bool TrainerWorkoutsScreen::eventFilter(QObject* watched, QEvent* e) {
    if (m_peek && watched == m_peek->parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) placePeek();
    return QWidget::eventFilter(watched, e);
}

void TrainerWorkoutsScreen::placePeek() {
    if (!m_peek) return;
    const QWidget* row = m_peek->parentWidget();
    const QSize size = m_peek->sizeHint();
    m_peek->setGeometry(0, (row->height() - size.height()) / 2, size.width(), size.height());
    m_peek->raise();
}

void TrainerWorkoutsScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Shown before the list of a page made ahead came: it is the first screen.
    if (m_desktopPage && !m_workoutList) makeWorkoutList(true);
    if (m_profile) chooseLayout();
    askForOverview();
    // The window's first paint of the wide page draws its title and the
    // centre's list; the exercise column, then the overview, are drawn on
    // the turns after it (their place, focus and names are there at once).
    if (!e->spontaneous() && m_desktop && m_desktopPage) ui::paintInTurns(this, {m_leftColumn, m_overview});
}

bool TrainerWorkoutsScreen::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // Made before it was placed (the router makes pages ahead): the layout
    // comes once the page is in its window and knows the width it gets.
    // Placed hidden, it is made in a turn after the window's next paint: the
    // turn that places it (often the one the window paints in) does not make
    // it too. Shown before then, its show makes it.
    if (e->type() == QEvent::ParentChange && m_profile) {
        if (isVisible()) {
            chooseLayout();
            applyWidths();
        } else {
            layOutAfterNextPaint();
        }
    }
    return handled;
}

void TrainerWorkoutsScreen::layOutAfterNextPaint() {
    if (m_layoutAsked) return;
    m_layoutAsked = true;
    ui::afterNextPaint(this, [this] {
        m_layoutAsked = false;
        if (!m_profile) return;
        m_workoutListLater = true;
        chooseLayout();
        m_workoutListLater = false;
        applyWidths();
    });
}

bool TrainerWorkoutsScreen::chooseLayout() {
    const QWidget* win = window();
    // Not in a window yet: its width is not known, and a layout made for a
    // guess would be made for nothing.
    if (win == this) return false;
    const bool desktop = desktopFor(win ? WindowMetrics::logicalWidth(win) : width());
    m_desktop = desktop;
    // Only a layout made now takes the profile: one made before has it
    // already (every new profile goes to each layout made), and setting the
    // same lists again would lay out their rows again on every resize and show.
    bool made = false;
    if (desktop) {
        if (!m_desktopPage) {
            buildDesktop();
            made = true;
        }
        m_stack->setCurrentWidget(m_desktopPage);
    } else {
        if (!m_mobilePage) {
            buildMobile();
            made = true;
        }
        m_stack->setCurrentWidget(m_mobilePage);
    }
    if (made) applyProfile();
    return made;
}

QList<QJsonObject> TrainerWorkoutsScreen::clientMaps() const {
    QList<QJsonObject> out;
    if (m_profile)
        for (const TrainerClient& c : m_profile->clients) out.append(QJsonObject{{"id", c.id}, {"name", c.name}});
    return out;
}

void TrainerWorkoutsScreen::applyProfile() {
    if (!m_profile) return;
    if (m_workoutList) m_workoutList->setItems(m_profile->workouts);
    if (m_splitList) m_splitList->setItems(m_profile->splits);
    if (m_mobileSplits) m_mobileSplits->setItems(m_profile->splits);
    if (m_mobileWorkouts) m_mobileWorkouts->setWorkouts(m_profile->workouts);
    if (m_centerCount) m_centerCount->setText(QString::number(m_centerTab == 0 ? m_profile->workouts.size() : m_profile->splits.size()));
    if (auto* clients = qobject_cast<TrainerLibraryClients*>(m_overview ? m_overview->findChild<TrainerLibraryClients*>() : nullptr))
        clients->setClients(m_profile->clients);
}

void TrainerWorkoutsScreen::openWorkoutWindow(const std::optional<QJsonObject>& workout) { ::openWorkoutWindow(this, m_container, workout); }

void TrainerWorkoutsScreen::openEditSheet(const QJsonObject& workout) {
    // The compact layout's quick editor; after a save the trainer bundle is
    // read again and the workout tab shows the new title and numbers.
    QPointer<TrainerWorkoutsScreen> self(this);
    showEditWorkoutSheet(this, workout, m_container.read(trainerServiceProvider), [self] {
        if (self) self->m_container.invalidate(trainerDataProvider);
    });
}

void TrainerWorkoutsScreen::assignItem(const QJsonObject& item, bool split) {
    TrainerLibraryHooks& hooks = trainerLibraryHooks();
    if (split) {
        if (hooks.assignSplit) hooks.assignSplit(this, m_container, item);
        else showAppToastGlobal(AppLang::t(QStringLiteral("Assegnazione degli split in arrivo")));
        return;
    }
    if (hooks.assignWorkout) {
        hooks.assignWorkout(this, m_container, item);
        return;
    }
    showAssignWorkoutDialog(this, clientMaps(), [this] { m_container.invalidate(trainerDataProvider); }, m_container.read(trainerServiceProvider),
                            item);
}

QList<AppActionButton*> TrainerWorkoutsScreen::importButtons() const {
    QList<AppActionButton*> out;
    for (const QPointer<AppActionButton>& b : m_importButtons)
        if (b) out.append(b);
    return out;
}

void TrainerWorkoutsScreen::setImportLabel(const QString& label) {
    m_importLabel = label;
    applyActionLabels();
}

void TrainerWorkoutsScreen::applyActionLabels() {
    const QString import = m_importLabel.isEmpty() ? AppLang::t(QStringLiteral("Importa")) : m_importLabel;
    const QString create = AppLang::t(QStringLiteral("Crea"));
    const auto label = [this](AppActionButton* b, const QString& text) {
        const QString shown = m_compactActions ? QString() : text;
        if (b->label() != shown) b->setLabel(shown);
        // Its icon alone: a square button, not one as wide as its words.
        b->setMinimumWidth(m_compactActions ? px(ControlMetrics::height) : 0);
        b->setMaximumWidth(m_compactActions ? px(ControlMetrics::height) : QWIDGETSIZE_MAX);
        b->setToolTip(text);
        b->setAccessibleName(text);
    };
    for (AppActionButton* b : importButtons()) label(b, import);
    for (const QPointer<AppActionButton>& b : m_createButtons)
        if (b) label(b, create);
}

QCoro::Task<void> TrainerWorkoutsScreen::_onImportTap(QWidget* anchor) {
    QPointer<TrainerWorkoutsScreen> self(this);
    if (trainerLibraryHooks().importMenu) {
        co_await trainerLibraryHooks().importMenu(this, anchor);
        co_return;
    }
    // Until the other imports are there: the library backup alone.
    AnchoredMenuOptions options;
    options.descriptions.insert(QStringLiteral("mvdoc"), AppLang::t(QStringLiteral("File .mvdoc")));
    const QList<QPair<QVariant, QString>> choices{{QStringLiteral("mvdoc"), QStringLiteral("Backup Movara Fit")}};
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(anchor, choices, options);
    if (!self || !chosen) co_return;
    co_await importLibraryBackup(self, self->m_container);
}

QCoro::Task<void> TrainerWorkoutsScreen::_onCreateTap(QWidget* anchor) {
    QPointer<TrainerWorkoutsScreen> self(this);
    const bool splitTab = m_centerTab == 1;
    QList<QPair<QVariant, QString>> choices{{QStringLiteral("workout"), QStringLiteral("Workout")}};
    AnchoredMenuOptions options;
    options.descriptions.insert(QStringLiteral("workout"), AppLang::t(QStringLiteral("Una seduta: esercizi, serie e recuperi")));
    if (trainerLibraryHooks().createSplitForm) {
        choices.append({QStringLiteral("split"), QStringLiteral("Split")});
        options.descriptions.insert(QStringLiteral("split"), AppLang::t(QStringLiteral("Il programma della settimana, fatto di workout")));
    }
    choices.append({QStringLiteral("folder"), AppLang::t(QStringLiteral("Cartella"))});
    options.descriptions.insert(QStringLiteral("folder"), AppLang::t(splitTab ? QStringLiteral("Per raggruppare gli split")
                                                                               : QStringLiteral("Per raggruppare i workout")));
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(anchor, choices, options);
    if (!self || !chosen) co_return;
    const QString key = chosen->toString();
    if (key == QLatin1String("workout")) {
        self->openWorkoutWindow(std::nullopt);
    } else if (key == QLatin1String("split")) {
        if (trainerLibraryHooks().createSplitForm && self->m_profile)
            trainerLibraryHooks().createSplitForm(self, self->m_profile->workouts);
    } else if (key == QLatin1String("folder")) {
        TrainerLibraryList* list = splitTab ? self->m_splitList : self->m_workoutList;
        const std::optional<QString> none;
        if (list) co_await list->_createFolder(none);
    }
}

QWidget* TrainerWorkoutsScreen::libraryActions(bool splitTab) {
    Q_UNUSED(splitTab);
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(px(8));
    auto* import = new AppActionButton(m_importLabel.isEmpty() ? AppLang::t(QStringLiteral("Importa")) : m_importLabel);
    import->setObjectName(QStringLiteral("libraryImport"));
    import->setIcon(iconsaxGlyphs(QStringLiteral("document-download")).value(0, AppIcons::folder));
    import->setOnPressed([this, import] { _onImportTap(import); });
    m_importButtons.append(import);
    auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea")), {}, AppActionVariant::primary);
    create->setObjectName(QStringLiteral("libraryCreate"));
    create->setIcon(AppIcons::add);
    create->setOnPressed([this, create] { _onCreateTap(create); });
    m_createButtons.append(create);
    box->addWidget(import);
    box->addWidget(create);
    applyActionLabels();
    return row;
}

QWidget* TrainerWorkoutsScreen::buildOverviewColumn() {
    auto* trailing = new AppGlyphIcon(AppIcons::activity, px(14), ClientColors::fg(0.3));
    LibraryDesktopColumn::Options options{AppLang::t(QStringLiteral("Panoramica")), AppIcons::activity, ClientColors::success(), std::nullopt,
                                          trailing, {}};
    // Its content comes two turns later (an empty place holds its room until
    // then): the page's first frame (painted at the end of the next turn)
    // goes without it, and making it (the week's figures, the activity, the
    // first client rows) is a turn of its own.
    auto* column = new LibraryDesktopColumn(options, new QWidget);
    column->setObjectName(QStringLiteral("libraryOverviewColumn"));
    return column;
}

void TrainerWorkoutsScreen::askForOverview() {
    // A page made ahead, hidden, waits to be shown: its client rows are made
    // (and laid out) for a page someone looks at, in the turns after its paints.
    auto* column = qobject_cast<LibraryDesktopColumn*>(m_overview);
    // It follows the exercise catalogue and the split list (made after paints too), each on its own turn.
    if (!column || !m_catalogue || !m_splitList || m_overviewFilled || m_overviewAsked || !isVisible()) return;
    m_overviewAsked = true;
    QPointer<LibraryDesktopColumn> guard(column);
    ui::afterNextPaint(this, [this, guard] {
        if (guard) fillOverviewColumn(guard);
    });
}

void TrainerWorkoutsScreen::fillOverviewColumn(LibraryDesktopColumn* column) {
    if (m_overviewFilled) return;
    m_overviewFilled = true;
    QWidget* content = nullptr;
    if (trainerLibraryHooks().overviewPanel) content = trainerLibraryHooks().overviewPanel(this, m_container);
    if (!content) {
        auto* clients = new TrainerLibraryClients(m_container);
        clients->onDropItem = [this](const TrainerClient& client, const QJsonObject& item, bool split) {
            if (split) {
                assignItem(item, true);
                return;
            }
            if (trainerLibraryHooks().assignWorkout) {
                trainerLibraryHooks().assignWorkout(this, m_container, item);
                return;
            }
            showAssignWorkoutDialog(this, {QJsonObject{{"id", client.id}, {"name", client.name}}},
                                    [this] { m_container.invalidate(trainerDataProvider); }, m_container.read(trainerServiceProvider), item);
        };
        if (m_profile) clients->setClients(m_profile->clients);
        content = clients;
    }
    column->setContent(content);
}

void TrainerWorkoutsScreen::buildDesktop() {
    m_desktopPage = new QWidget(m_stack);
    m_desktopPage->setObjectName(QStringLiteral("libraryDesktop"));
    auto* page = new QVBoxLayout(m_desktopPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(px(28), px(22), px(28), px(16));
    head->setSpacing(px(4));
    auto* title = ui::text(AppLang::t(QStringLiteral("Allenamenti")), ui::TextStyle::of(28, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("libraryTitle"));
    head->addWidget(title);
    head->addWidget(ui::text(AppLang::t(QStringLiteral("Crea e assegna allenamenti ai tuoi clienti")),
                             ui::TextStyle::of(14, 500, ClientColors::textSecondary())));
    page->addLayout(head);
    page->addWidget(new CrispDivider);

    auto* row = new QWidget;
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    page->addWidget(row, 1);

    // The exercise column with its divider, sliding in from the left edge.
    // Its catalogue is made in a turn after the window's next paint (an empty
    // place holds its room until then): the column is drawn after the centre
    // anyway, and the page's first frame goes without making it.
    m_exerciseColumn = new LibraryDesktopColumn({AppLang::t(QStringLiteral("Esercizi")), AppIcons::workout, AppColors::primary(),
                                                 DraggableExerciseList::visibleCount(m_exercises), nullptr, [this] { _setLeftOpen(false); }},
                                                new QWidget);
    m_exerciseColumn->setObjectName(QStringLiteral("libraryExerciseColumn"));
    auto* left = new QWidget;
    auto* leftBox = new QHBoxLayout(left);
    leftBox->setContentsMargins(0, 0, 0, 0);
    leftBox->setSpacing(0);
    leftBox->addWidget(m_exerciseColumn, 1);
    auto* leftDivider = new ResizableDivider({}, {}, 2);
    leftDivider->setObjectName(QStringLiteral("libraryLeftDivider"));
    leftDivider->onDragStart = [this] { m_dragStartLeft = m_leftWidth; };
    leftDivider->onDrag = [this, leftDivider](double dx) {
        if (m_leftColumn && m_leftColumn->progress() < 1.0) {
            leftDivider->cancelDrag();
            return;
        }
        dragLeftDivider(dx);
    };
    leftDivider->onDragEnd = [this] { _persistWidths(); };
    leftBox->addWidget(leftDivider);
    m_leftDivider = leftDivider;
    m_leftColumn = new CollapsibleSideColumn(leftShown(), m_leftWidth + 2, left);
    columns->addWidget(m_leftColumn);

    // The library centre.
    auto* centre = new QWidget;
    centre->setObjectName(QStringLiteral("libraryCentre"));
    auto* centreBox = new QVBoxLayout(centre);
    centreBox->setContentsMargins(px(16), px(14), px(12), 0);
    centreBox->setSpacing(px(8));
    auto* header = new QHBoxLayout;
    header->setSpacing(px(10));
    auto* tile = new QLabel;
    tile->setFixedSize(px(32), px(32));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;")
                            .arg([] {
                                QColor c = AppColors::primary();
                                c.setAlphaF(0.14f);
                                return c.name(QColor::HexArgb);
                            }())
                            .arg(px(9)));
    auto* tileBox = new QHBoxLayout(tile);
    tileBox->setContentsMargins(0, 0, 0, 0);
    tileBox->addWidget(new AppGlyphIcon(AppIcons::archiveBook, px(17), AppColors::primary(), tile), 0, Qt::AlignCenter);
    header->addWidget(tile);
    header->addWidget(ui::text(AppLang::t(QStringLiteral("Allenamenti")), ui::TextStyle::of(16, 700, ClientColors::textPrimary())));
    m_centerCount = ui::text(QStringLiteral("0"), ui::TextStyle::of(13, 700, ClientColors::textSecondary()));
    m_centerCount->setObjectName(QStringLiteral("libraryCentreCount"));
    header->addWidget(m_centerCount);
    header->addStretch(1);
    centreBox->addLayout(header);
    m_centerTabs = new LibraryTabBar({QStringLiteral("Workout"), QStringLiteral("Split")}, false, [this](int i) { setCenterTab(i); });
    m_centerTabs->setObjectName(QStringLiteral("libraryCentreTabs"));
    m_centerTabs->setCurrent(m_centerTab);
    centreBox->addWidget(m_centerTabs, 0, Qt::AlignLeft);
    m_centerTabs->setFixedWidth(int(m_centerTabs->tabRect(1).right()) + 1);

    m_centerStack = new QStackedWidget;
    // A page made ahead, hidden, makes its workout list in a turn after the
    // window's next paint (one shown makes it now: it is the first screen).
    QPointer<QWidget> desktop(m_desktopPage);
    if (m_workoutListLater) {
        ui::afterNextPaint(this, [this, desktop] {
            if (desktop) makeWorkoutList(true);
        });
    } else {
        makeWorkoutList(false);
    }
    centreBox->addWidget(m_centerStack, 1);
    // The split tab's list is not on the first screen: it is made after the
    // exercise catalogue, in a turn after the paint that follows it (or at
    // once when its tab is chosen first).
    if (m_centerTab == 1) makeSplitList();
    m_centerStack->setCurrentIndex(m_centerTab);
    // The centre takes what the side columns leave; its content never pushes them out.
    centre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    columns->addWidget(centre, 1);

    // The overview column.
    auto* rightDivider = new ResizableDivider({}, {}, 2);
    rightDivider->setObjectName(QStringLiteral("libraryRightDivider"));
    rightDivider->onDragStart = [this] { m_dragStartRight = m_rightWidth; };
    rightDivider->onDrag = [this](double dx) { dragRightDivider(dx); };
    rightDivider->onDragEnd = [this] { _persistWidths(); };
    columns->addWidget(rightDivider);
    m_rightDivider = rightDivider;
    m_overview = buildOverviewColumn();
    columns->addWidget(m_overview);
    applyWidths();

    // "Mostra esercizi" on the row's left edge while the column is hidden.
    m_peek = new EdgePeekButton(AppLang::t(QStringLiteral("Mostra esercizi")), [this] { _setLeftOpen(true); }, row);
    m_peek->setObjectName(QStringLiteral("libraryShowExercises"));
    m_peek->setVisible(!leftShown());
    row->installEventFilter(this);
    placePeek();
    m_stack->addWidget(m_desktopPage);
    ui::afterNextPaint(this, [this, desktop] {
        if (desktop) makeCatalogue();
    });
}

void TrainerWorkoutsScreen::makeWorkoutList(bool afterThePage) {
    if (m_workoutList || !m_centerStack) return;
    TrainerLibraryList::Options wo;
    wo.kind = library::Kind::workouts;
    wo.toolbar = libraryActions(false);
    wo.onQueryChanged = [this](QString q) {
        m_workoutQuery = q;
        if (m_mobileWorkouts) m_mobileWorkouts->setQuery(q);
    };
    wo.onEdit = [this](QJsonObject w) { openWorkoutWindow(w); };
    wo.onChanged = [this] { m_container.invalidate(trainerDataProvider); };
    wo.onAssign = [this](QJsonObject w) { assignItem(w, false); };
    m_workoutList = new TrainerLibraryList(m_container, wo);
    m_workoutList->setQuery(m_workoutQuery);
    // First in the centre, before the split list if that came first.
    m_centerStack->insertWidget(0, m_workoutList);
    m_centerStack->setCurrentIndex(m_centerTab);
    if (!afterThePage) return;
    // Made after the page: it takes the profile here, and its controls come
    // in the Tab order where it stands (after the centre's tabs), not after the side bar.
    if (m_profile) m_workoutList->setItems(m_profile->workouts);
    page_focus::placeInTabOrder(m_workoutList);
}

void TrainerWorkoutsScreen::makeCatalogue() {
    if (m_catalogue || !m_exerciseColumn) return;
    DraggableExerciseList::Options catalogueOptions;
    catalogueOptions.onCreate = [this] { showCreateExerciseModal(this, m_container); };
    catalogueOptions.search = m_exerciseQuery;
    catalogueOptions.onSearchChanged = [this](const QString& t) { m_exerciseQuery = t; };
    m_catalogue = new DraggableExerciseList(m_container, m_exercises, catalogueOptions);
    m_exerciseColumn->setContent(m_catalogue);
    // Made after the window: its controls come in the Tab order where the
    // column stands (after its header, before the centre), not after the side bar.
    page_focus::placeInTabOrder(m_catalogue);
    // Then the split list and the overview, each in a turn after a paint of its own.
    QPointer<QWidget> desktop(m_desktopPage);
    ui::afterNextPaint(this, [this, desktop] {
        if (!desktop) return;
        makeSplitList();
        askForOverview();
    });
}

void TrainerWorkoutsScreen::makeSplitList() {
    if (m_splitList || !m_centerStack) return;
    TrainerLibraryList::Options so;
    so.kind = library::Kind::splits;
    so.toolbar = libraryActions(true);
    so.onChanged = [this] { m_container.invalidate(trainerDataProvider); };
    so.onAssign = [this](QJsonObject s) { assignItem(s, true); };
    so.onEditSplit = [this](QJsonObject s) {
        if (trainerLibraryHooks().editSplit) trainerLibraryHooks().editSplit(this, m_container, s);
    };
    m_splitList = new TrainerLibraryList(m_container, so);
    m_centerStack->insertWidget(1, m_splitList);
    if (m_profile) m_splitList->setItems(m_profile->splits);
    // Made after the window: its controls come in the Tab order where the
    // list stands (after the workout list), not after the side bar.
    page_focus::placeInTabOrder(m_splitList);
}

void TrainerWorkoutsScreen::buildMobile() {
    m_mobilePage = new QWidget(m_stack);
    m_mobilePage->setObjectName(QStringLiteral("libraryMobile"));
    auto* page = new QVBoxLayout(m_mobilePage);
    // The compact console frame floats its round icons over the top right
    // corner and its destinations over the bottom: the tabs and lists keep clear.
    page->setContentsMargins(0, px(12), 0, px(AppBottomNav::kPageEndRoom));
    page->setSpacing(px(12));
    m_mobileTabs = new LibraryTabBar({AppLang::t(QStringLiteral("Esercizi")), QStringLiteral("Workout"), QStringLiteral("Split")}, true,
                                     [this](int i) { setMobileTab(i, true); });
    m_mobileTabs->setObjectName(QStringLiteral("libraryMobileTabs"));
    m_mobileTabs->setCurrent(m_mobileTab);
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(px(20), 0, px(160), 0);
    tabsRow->addWidget(m_mobileTabs);
    page->addLayout(tabsRow);
    QList<QWidget*> tabPages;

    m_mobileExercises = new QWidget;
    auto* exercises = new QVBoxLayout(m_mobileExercises);
    exercises->setContentsMargins(px(12), 0, px(12), 0);
    ExerciseTab::Options tabOptions;
    tabOptions.search = m_exerciseQuery;
    tabOptions.onSearchChanged = [this](const QString& t) { m_exerciseQuery = t; };
    tabOptions.onCreate = [this] { showCreateExerciseModal(this, m_container); };
    tabOptions.onChanged = [this] { m_container.invalidate(trainerExercisesProvider); };
    m_mobileCatalogue = new ExerciseTab(m_container, m_exercises, tabOptions);
    exercises->setContentsMargins(0, 0, 0, 0);
    exercises->addWidget(m_mobileCatalogue);
    tabPages << m_mobileExercises;

    LibraryWorkoutTab::Options wo;
    wo.onQueryChanged = [this](QString q) {
        m_workoutQuery = q;
        if (m_workoutList) m_workoutList->setQuery(q);
    };
    wo.onNewWorkout = [this] { showCreateWorkoutModal(this, m_container); };
    wo.onImport = [this](QWidget* anchor) { _onImportTap(anchor); };
    wo.onEdit = [this](QJsonObject w) { openEditSheet(w); };
    wo.onAssign = [this](QJsonObject w) { assignItem(w, false); };
    wo.onDelete = [this](QJsonObject w) {
        // At once, without a question; a failure shows nothing and refreshes nothing.
        [](QPointer<TrainerWorkoutsScreen> self, std::shared_ptr<TrainerService> svc, QString id) -> QCoro::Task<void> {
            try {
                co_await svc->deleteWorkout(id);
            } catch (...) {
                co_return;
            }
            if (self) self->m_container.invalidate(trainerDataProvider);
        }(this, m_container.read(trainerServiceProvider), json::textOf(w.value(L("id"))));
    };
    m_mobileWorkouts = new LibraryWorkoutTab(wo);
    m_mobileWorkouts->setQuery(m_workoutQuery);
    tabPages << m_mobileWorkouts;

    TrainerLibraryList::Options so;
    so.kind = library::Kind::splits;
    so.desktop = false;
    so.onChanged = [this] { m_container.invalidate(trainerDataProvider); };
    so.onAssign = [this](QJsonObject s) { assignItem(s, true); };
    so.onEditSplit = [this](QJsonObject s) {
        if (trainerLibraryHooks().editSplit) trainerLibraryHooks().editSplit(this, m_container, s);
    };
    if (trainerLibraryHooks().createSplitForm)
        so.onCreate = [this] {
            if (m_profile) trainerLibraryHooks().createSplitForm(this, m_profile->workouts);
        };
    m_mobileSplits = new TrainerLibraryList(m_container, so);
    tabPages << m_mobileSplits;

    // The tabs are pages side by side: a sideways drag or swipe turns them,
    // the tray's fill following; pulling past the first or the last tab
    // leaves for the neighbouring branch of the trainer shell.
    m_mobilePager = new HomePager(tabPages, m_mobileTab);
    m_mobilePager->setObjectName(QStringLiteral("libraryMobilePager"));
    m_mobilePager->setPointerPaging(true);
    connect(m_mobilePager, &HomePager::positionChanged, this, [this](double position) {
        if (m_mobileTabs) m_mobileTabs->setIndicator(position);
    });
    connect(m_mobilePager, &HomePager::pageChanged, this, [this](int page) { m_mobileTab = page; });
    connect(m_mobilePager, &HomePager::overscrolled, this, [this](int edge) {
        const std::function<void()>& leave = edge < 0 ? onSwipeOutStart : onSwipeOutEnd;
        if (leave) leave();
    });
    page->addWidget(m_mobilePager, 1);
    m_stack->addWidget(m_mobilePage);
}

void TrainerWorkoutsScreen::setCenterTab(int tab) {
    m_centerTab = std::clamp(tab, 0, 1);
    if (m_centerTab == 1) makeSplitList();
    if (m_centerTabs) m_centerTabs->setCurrent(m_centerTab);
    if (m_centerStack) m_centerStack->setCurrentIndex(m_centerTab);
    applyProfile();
}

void TrainerWorkoutsScreen::setMobileTab(int tab, bool animated) {
    m_mobileTab = std::clamp(tab, 0, 2);
    if (!m_mobilePager) {
        if (m_mobileTabs) m_mobileTabs->setCurrent(m_mobileTab);
        return;
    }
    if (animated) m_mobilePager->animateToPage(m_mobileTab);
    else m_mobilePager->jumpToPage(m_mobileTab);
    if (m_mobileTabs) m_mobileTabs->setIndicator(m_mobilePager->position());
}

double TrainerWorkoutsScreen::mobileTabIndicator() const { return m_mobileTabs ? m_mobileTabs->indicator() : m_mobileTab; }

