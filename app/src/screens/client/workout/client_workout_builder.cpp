/*
 * Drives a workout builder in three steps: title and cover, the exercise library, then the chosen
 * entries. The steps share one ClientBuilderState, and refresh() redraws dots, buttons and steps
 * from it together with m_step and m_saving. nextStep() checks the current step before moving on
 * and calls save() from the last one. save() and loadLibrary() are coroutines that test a guarded
 * pointer after a wait before they touch the page. The page is opened by
 * pushClientWorkoutBuilder() or through the page registry, where BuilderLoader first looks up a
 * workout known only by its id.
 */
#include "screens/client/workout/client_workout_builder.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/builder/client_builder_entries_step.h"
#include "widgets/builder/client_builder_first_step.h"
#include "widgets/builder/client_builder_library_step.h"
#include "widgets/builder/client_builder_state.h"
#include "widgets/layout.h"
#include "widgets/library/plan_change_request_dialog.h"
#include "widgets/library/plan_cover_picker.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;

// The primary button's sideways shake: six segments over the tween's 0..1.
double wiggleAt(double t) {
    // The points are the offsets at the segment ends and the weights the segment lengths, which
    // add up to 10; hence the scaling of t. For t = 0.2, at is 2: the first segment uses up 1, and
    // the remaining 1 is half of the second, giving -10 + 20 * 0.5 = 0.
    static const double points[] = {0, -10, 10, -8, 6, -3, 0};
    static const double weights[] = {1, 2, 2, 2, 2, 1};
    double at = t * 10.0;
    for (int i = 0; i < 6; ++i) {
        if (at <= weights[i]) return points[i] + (points[i + 1] - points[i]) * (at / weights[i]);
        at -= weights[i];
    }
    // Reached only when t lies above 1 or rounding leaves a remainder; the button then rests in
    // place.
    return 0;
}

// One dot of the step bar: 24 wide in the accent for the current step, 8
// wide in the success green before it and in faint ink after it; width and
// colour move to a new state over 300 ms.
class BuilderStepDot : public QWidget {
public:
    explicit BuilderStepDot(QWidget* parent) : QWidget(parent) {
        setFixedSize(px(8), px(8));
        m_tween = new AppTween(this, 300, [this](double t) {
            // The target is read anew on each tick, while the start is what was shown when the
            // tween began.
            m_width = AppAnim::lerp(m_fromWidth, targetWidth(), t);
            m_color = AppAnim::mix(m_fromColor, targetColor(), t);
            setFixedWidth(std::max(1, int(std::lround(m_width))));
            update();
        });
    }
    void setState(int relation) {  // -1 done, 0 current, 1 ahead
        const bool first = !m_placed;
        m_placed = true;
        // refresh() calls this on every state change, so a dot that has already arrived must not
        // restart its tween. The colour is compared too, so a changed accent is picked up even
        // though the relation is the same.
        if (!first && relation == m_relation && m_color == targetColor()) return;
        m_relation = relation;
        setProperty("current", relation == 0);
        // The first call places the dot without animation, since there is no earlier state to move
        // from.
        if (first) {
            m_width = targetWidth();
            m_color = targetColor();
            setFixedWidth(int(std::lround(m_width)));
            update();
            return;
        }
        // Starts from the values on screen, not from the old target, so a change in the middle of
        // a tween does not make the dot jump.
        m_fromWidth = m_width;
        m_fromColor = m_color;
        m_tween->restart();
    }
    double shownWidth() const { return m_width; }
    QColor shownColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(rect(), px(4), px(4));
    }

private:
    double targetWidth() const { return m_relation == 0 ? px(24) : px(8); }
    QColor targetColor() const {
        return m_relation == 0 ? AppColors::primary() : m_relation < 0 ? ClientColors::success() : ClientColors::fg(0.15);
    }
    AppTween* m_tween = nullptr;
    int m_relation = 1;
    bool m_placed = false;
    double m_width = 0, m_fromWidth = 0;
    QColor m_color, m_fromColor;
};

// Holds the primary button at its right end and moves it for the shake.
class BuilderShakeHolder : public QWidget {
public:
    // The button becomes a child placed by hand, without a layout, which is why the size hints
    // below are derived from it.
    BuilderShakeHolder(QWidget* button, QWidget* parent) : QWidget(parent), m_button(button) {
        button->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setOffset(double dx) {
        m_dx = dx;
        place();
    }
    // The extra 24 leave 12 free on each side of the button, enough for the shake's largest offset
    // of 10 without the holder clipping it.
    QSize sizeHint() const override { return m_button->sizeHint() + QSize(px(24), 0); }
    // The width is capped at 120, so a long label does not keep the page from getting narrower.
    QSize minimumSizeHint() const override { return QSize(std::min(m_button->minimumSizeHint().width(), px(120)), sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place() {
        const QSize s = m_button->sizeHint();
        const int w = std::min(s.width(), width() - px(12));
        // With a holder 300 wide, a hint of 160 and px() leaving numbers unchanged, the button
        // sits at 300 - 160 - 12 = 128, and a shake of -10 moves it to 118. If the holder is too
        // narrow, the button shrinks to width - 12 and starts at 0.
        m_button->setGeometry(width() - w - px(12) + int(px(m_dx)), (height() - s.height()) / 2, w, s.height());
    }
    QWidget* m_button;
    double m_dx = 0;
};

// The scroll area takes ownership of the content and fits it to its own width, so only vertical
// scrolling remains.
QWidget* builderScrolled(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace

ClientWorkoutBuilderPage::ClientWorkoutBuilderPage(core::ProviderContainer& container, std::optional<QJsonObject> workout,
                                                   QWidget* parent)
    : QWidget(parent), m_container(container), m_state(new ClientBuilderState(this)) {
    setObjectName(QStringLiteral("ClientWorkoutBuilder"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);
    // An existing workout opens on its entries, the last step. It is loaded before the widgets are
    // built because the cover picker below is given the model's address.
    if (workout) {
        m_state->model.load(*workout);
        m_step = 2;
    }

    QWidget* column = ui::centredColumn(this, 640);
    column->setObjectName(QStringLiteral("builderColumn"));
    // Has to follow centredColumn(): layout() is null until a layout has been installed on the
    // page.
    ui::padding(layout(), 16, 0);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, px(14), 0, px(12));
    col->setSpacing(px(12));

    // Top bar: the step dots, centred, and the close button.
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    // Stands opposite the close button, so that the two stretches keep the dots in the middle.
    top->addSpacing(px(34));
    top->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        auto* dot = new BuilderStepDot(column);
        dot->setObjectName(QStringLiteral("stepDot%1").arg(i));
        m_dots.append(dot);
        top->addWidget(dot);
        if (i < 2) top->addSpacing(px(6));
    }
    top->addStretch(1);
    auto* close = new AppCloseButton([this] { closePage(); }, AppLang::t(QStringLiteral("Chiudi")), column);
    close->setObjectName(QStringLiteral("builderClose"));
    m_close = close;
    top->addWidget(close);
    col->addLayout(top);

    // The steps.
    m_pages = new QStackedWidget(column);
    // The cover beside the title: the page keeps the address, the picker shows it.
    auto coverRef = std::make_shared<QPointer<PlanCoverPicker>>();
    PlanCoverPicker::Options cover;
    cover.imageUrl = m_state->model.coverUrl;
    cover.fallbackIcon = AppIcons::gallery;
    cover.accent = AppColors::primary();
    cover.service = m_container.read(clientServiceProvider);
    cover.side = 64;
    // Reaches the picker through the slot filled below, as the picker is built from these very
    // options. The address goes into the shared model, so the page keeps no second copy of it.
    cover.onChanged = [this, coverRef](std::optional<QString> url) {
        m_state->model.coverUrl = url;
        if (*coverRef) (*coverRef)->setImageUrl(url);
    };
    auto* coverPicker = new PlanCoverPicker(cover);
    coverPicker->setObjectName(QStringLiteral("builderCover"));
    *coverRef = coverPicker;
    m_cover = coverPicker;
    m_first = new ClientBuilderFirstStep(*m_state, coverPicker);
    m_library = new ClientBuilderLibraryStep(*m_state, [this] { showCreateCustomExercise(); });
    ClientEntryActions actions;
    actions.showDetail = [this](int uid) { showEntryDetail(uid); };
    actions.videoMenu = [this](int uid, QPoint at) { entryVideoMenu(uid, at); };
    m_entries = new ClientBuilderEntriesStep(*m_state, std::move(actions));
    // The order of these three calls is the step number: m_step is used directly as the stack's
    // index.
    m_pages->addWidget(builderScrolled(m_first, m_pages));
    m_pages->addWidget(m_library);
    m_pages->addWidget(m_entries);
    col->addWidget(m_pages, 1);

    // Bottom bar.
    auto* line = new QWidget(column);
    // px(1) could round down to 0 at a small scale, and the line would vanish.
    line->setFixedHeight(std::max(1, px(1)));
    line->setStyleSheet(QStringLiteral("background:%1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    col->addWidget(line);
    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(0, 0, 0, 0);
    m_back = new AppActionButton(AppLang::t(QStringLiteral("Indietro")), [this] { prevStep(); }, AppActionVariant::neutral, column);
    m_back->setObjectName(QStringLiteral("builderBack"));
    bottom->addWidget(m_back);
    bottom->addStretch(1);
    // The label stays empty here; refresh() sets it according to the step at the end of the
    // constructor.
    m_primary = new AppActionButton(QString(), [this] { nextStep(); }, AppActionVariant::primary);
    m_primary->setObjectName(QStringLiteral("builderPrimary"));
    m_primaryHolder = new BuilderShakeHolder(m_primary, column);
    bottom->addWidget(m_primaryHolder, 1);
    col->addLayout(bottom);

    m_wiggleTween = new AppTween(this, 500, [this](double t) {
        // The offset is also kept in m_wiggle, so that refresh() can place the button again during
        // a shake without snapping it back.
        m_wiggle = wiggleAt(t);
        static_cast<BuilderShakeHolder*>(m_primaryHolder)->setOffset(m_wiggle);
    }, QEasingCurve::OutCubic);

    // Connected only now, because refresh() uses the dots, buttons and steps created above.
    connect(m_state, &ClientBuilderState::changed, this, [this] { refresh(); });
    // The trainers' shared exercises stay read while the page lives, so that
    // a save (which invalidates them) reloads them at once and the detail
    // shows the exercise as saved when opened again.
    m_container.watch(sharedExercisesProvider, this, [](const core::AsyncValue<QList<QJsonObject>>&) {});
    // Set directly and not through goToStep(), so opening at the last step plays no transition.
    // The library is loaded last, when the page is complete, since the coroutine may run on at
    // once if its data is ready.
    m_pages->setCurrentIndex(m_step);
    refresh();
    loadLibrary();
}

ClientWorkoutBuilderPage::~ClientWorkoutBuilderPage() = default;

bool ClientWorkoutBuilderPage::isEditing() const { return m_state->model.isEditing(); }

// Can be called at any time after construction and repeated freely, as it only derives the display
// from the state. With m_step at 1 the dots receive -1, 0 and 1: done, current, ahead.
void ClientWorkoutBuilderPage::refresh() {
    for (int i = 0; i < m_dots.size(); ++i) static_cast<BuilderStepDot*>(m_dots.at(i))->setState(i < m_step ? -1 : i == m_step ? 0 : 1);
    m_back->setVisible(m_step > 0);
    m_back->setEnabledOverride(!m_saving);
    m_primary->setEnabledOverride(!m_saving);
    // Saving takes precedence over the step, so the last step's label gives way while a request
    // runs.
    if (m_saving) {
        m_primary->setLabel(AppLang::t(QStringLiteral("Salvataggio…")));
        m_primary->setIcon(std::nullopt);
    } else if (m_step == 2) {
        m_primary->setLabel(isEditing() ? AppLang::t(QStringLiteral("Aggiorna Allenamento")) : AppLang::t(QStringLiteral("Crea Allenamento")));
        m_primary->setIcon(AppIcons::tickCircle);
    } else {
        m_primary->setLabel(AppLang::t(QStringLiteral("Avanti")));
        m_primary->setIcon(std::nullopt);
    }
    // A new label can change the button's size hint, and the holder has no layout that would
    // notice. It therefore announces its own new hint and places the button again at the current
    // shake offset.
    m_primaryHolder->updateGeometry();
    static_cast<BuilderShakeHolder*>(m_primaryHolder)->setOffset(m_wiggle);
    m_first->refresh();
    m_library->refresh();
    m_entries->refresh();
}

void ClientWorkoutBuilderPage::goToStep(int step) {
    m_step = std::clamp(step, 0, 2);
    // Read before the index changes; afterwards both pointers would name the same page and the
    // transition would be skipped.
    QWidget* outgoing = m_pages->currentWidget();
    QWidget* incoming = m_pages->widget(m_step);
    refresh();
    m_pages->setCurrentIndex(m_step);
    if (outgoing != incoming) runPageTransition(m_pages, outgoing, incoming, QStringLiteral("grow"), false);
}

void ClientWorkoutBuilderPage::triggerWiggle() {
    ++m_shakes;
    m_wiggleTween->restart();
}

void ClientWorkoutBuilderPage::nextStep() {
    if (m_saving) return;
    if (m_step == 0) {
        // A title made only of spaces counts as empty. The flag is written straight into the
        // state, so refresh() is called by hand to show it.
        if (m_state->model.title.trimmed().isEmpty()) {
            m_state->titleError = true;
            refresh();
            triggerWiggle();
            return;
        }
        m_first->clearFocusPreview();
        m_state->titleError = false;
        goToStep(1);
        return;
    }
    if (m_step == 1) {
        // At least one exercise must be chosen before the entries can be shown. As with the title,
        // a refusal marks the error, redraws and shakes the button.
        if (m_state->model.selection.isEmpty()) {
            m_state->selectionError = true;
            refresh();
            triggerWiggle();
            return;
        }
        m_state->selectionError = false;
        goToStep(2);
        return;
    }
    // Only step 2 gets here, since goToStep() keeps m_step between 0 and 2.
    save();
}

// Going back checks nothing; what was entered stays in the shared model. It is refused during a
// save, like going forward.
void ClientWorkoutBuilderPage::prevStep() {
    if (m_step <= 0 || m_saving) return;
    m_first->clearFocusPreview();
    goToStep(m_step - 1);
}

// Tries three ways out in turn: the route the page was opened in, the navigator's top page and,
// for a page shown outside both, hiding and deleting itself.
void ClientWorkoutBuilderPage::closePage() {
    m_first->clearFocusPreview();
    if (popRoute(this)) return;
    // pop() removes whatever is on top, so the top page must be this one or contain it, as
    // BuilderLoader does. Without the check a covered page would close a different one.
    if (core::Navigator* n = core::Navigator::of(this);
        n && n->canPop() && n->topPage() && (n->topPage() == this || n->topPage()->isAncestorOf(this))) {
        n->pop();
        return;
    }
    hide();
    // Deferred because the call can come from a click on a button that this page owns.
    deleteLater();
}

QCoro::Task<void> ClientWorkoutBuilderPage::loadLibrary() {
    QPointer<ClientWorkoutBuilderPage> self(this);
    // Held as a local, so that the coroutine does not have to reach the container through a page
    // that may be gone.
    core::ProviderContainer* container = &m_container;
    try {
        // Awaited for its effect alone: the result is dropped, and a failure does not stop the
        // catalogue from being read.
        co_await container->future(sharedExercisesProvider);
    } catch (...) {
        // The trainers' shared exercises only refine the detail dialog.
    }
    if (!self) co_return;
    // The shared pointer keeps the service alive for the length of the request, even if the page
    // goes away.
    std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    try {
        QList<QJsonObject> list = co_await service->getExerciseLibrary();
        if (!self) co_return;
        self->m_state->setLibrary(std::move(list));
    } catch (...) {
        if (!self) co_return;
        core::logLine(QStringLiteral("[Builder] catalogue not loaded: ") + apiErrorText(std::current_exception()));
        // Cleared by hand so that a failed read does not leave the catalogue marked as loading.
        self->m_state->libraryLoading = false;
    }
    // Reached after success and after failure, so the steps hear of either.
    self->m_state->notifyChanged();
}

QCoro::Task<void> ClientWorkoutBuilderPage::save() {
    if (m_saving) co_return;
    QPointer<ClientWorkoutBuilderPage> self(this);
    // Set before the first wait: it blocks a second save and both step buttons. Closing stays
    // possible, which is why the page is checked again afterwards.
    m_saving = true;
    refresh();
    // Body and id are copied before the wait, so later edits do not alter the request and the id
    // is still at hand after the page is gone.
    const QJsonObject body = m_state->model.saveBody();
    const std::optional<QString> id = m_state->model.workoutId;
    core::ProviderContainer* container = &m_container;
    std::shared_ptr<ClientService> service = container->read(clientServiceProvider);
    std::exception_ptr failure;
    try {
        if (id) co_await service->updateClientWorkout(*id, body);
        else co_await service->createClientWorkout(body);
    } catch (...) {
        // Kept for later because C++ forbids co_await inside a catch handler, and the locked case
        // below has to wait for a sheet.
        failure = std::current_exception();
    }
    if (!failure) {
        if (self) self->finishSaved();
        co_return;
    }
    if (!self) co_return;
    // A workout locked by the trainer is not overwritten; the client can send the current
    // selection as a change request instead. Testing id first also makes the later *id valid.
    if (id && isTrainerLockedError(failure)) {
        QList<PlanChangeExercise> exercises;
        for (const ClientExerciseEntry& e : self->m_state->model.selection) {
            const QString name = e.name.trimmed();
            // Entries without a name are left out of the request: with three entries, one of them
            // blank, two are passed on.
            if (name.isEmpty()) continue;
            exercises.append(PlanChangeExercise{name, ClientWorkoutBuilder::libraryIdFor(name, self->m_state->library())});
        }
        QString title = self->m_state->model.title.trimmed();
        if (title.isEmpty()) title = AppLang::t(QStringLiteral("Allenamento"));
        bool sent = false;
        try {
            sent = co_await showPlanChangeRequestSheet(self, *container, exercises, title, *id);
        } catch (...) {
            // The rethrow skips the lines at the end of save(), so the page has to be unlocked
            // here as well.
            if (self) {
                self->m_saving = false;
                self->refresh();
            }
            throw;
        }
        if (!self) co_return;
        // A sheet that sent nothing gives no message. In either case the page stays open, with the
        // edits still in the model.
        if (sent) showAppToast(self, AppLang::t(QStringLiteral("Richiesta inviata al trainer")));
    } else {
        showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}),
                     ToastOptions::errorIf(true));
    }
    self->m_saving = false;
    self->refresh();
}

// Used only after a successful request. closePage() must come last, because it may take the page
// away.
void ClientWorkoutBuilderPage::finishSaved() {
    m_container.invalidate(clientWorkoutsProvider);
    m_container.invalidate(clientDataProvider);
    m_saving = false;
    closePage();
}

void pushClientWorkoutBuilder(QWidget* from, core::ProviderContainer& container, std::optional<QJsonObject> workout, bool plain) {
    // A null widget, or one without a navigator, falls back to the root navigator.
    core::Navigator* navigator = from ? core::Navigator::of(from) : nullptr;
    if (!navigator) navigator = rootNavigator();
    auto* page = new ClientWorkoutBuilderPage(container, std::move(workout));
    // The lambda captures nothing on purpose of lifetime: captures would live in a temporary
    // closure that is gone after this statement, while parameters are copied into the coroutine's
    // frame. The task is not awaited, so this function returns while the route is still open.
    [](core::Navigator* nav, AppRoute route) -> QCoro::Task<void> { co_await presentRoute(nav, route); }(
        navigator, plain ? AppAnim::pageRoute(page) : AppAnim::zoomPageRoute(page));
}

namespace {

// The page of the registry: the workout map, or its id looked up in the client's lists.
class BuilderLoader : public QWidget {
public:
    // Stays in the route as an empty frame and takes the builder in as a child once the workout is
    // found. load() is called last because it may need m_column at once.
    BuilderLoader(core::ProviderContainer& container, QString id) : m_container(container) {
        setObjectName(QStringLiteral("ClientWorkoutBuilderLoader"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        load(std::move(id));
    }

private:
    QCoro::Task<void> load(QString id) {
        QPointer<BuilderLoader> self(this);
        core::ProviderContainer* container = &m_container;
        std::optional<QJsonObject> found;
        try {
            const QJsonObject bundle = co_await container->future(clientWorkoutsProvider);
            // Ids are compared as text, as the wanted one arrives as a string. The loop does not
            // stop at a match, so with duplicates the last one wins; a failed read leaves found
            // empty and ends as not found.
            for (const QJsonValue& v : bundle.value(L("workouts")).toArray())
                if (json::textOf(v.toObject().value(L("id"))) == id) found = v.toObject();
        } catch (...) {
        }
        if (!self) co_return;
        if (!found) {
            showAppToast(self, AppLang::t(QStringLiteral("Allenamento non trovato")), ToastOptions::errorIf(true));
            // The route is tried first and the navigator only if that did not close anything, the
            // same order as in closePage().
            if (!popRoute(self))
                if (core::Navigator* n = core::Navigator::of(self); n && n->canPop()) n->pop();
            co_return;
        }
        // The loader is the parent, so the builder is destroyed together with it.
        auto* page = new ClientWorkoutBuilderPage(*container, found, self);
        self->m_column->addWidget(page);
    }
    core::ProviderContainer& m_container;
    QVBoxLayout* m_column;
};

// Declared ahead because the registration below needs the name before the definition.
QWidget* builderPage(const PageArgs& args);

// The route table names the page "ClientWorkoutBuilder"; other openers use "client-workout-builder".
const bool kBuilderRegistered = [] {
    // Runs while the static objects are initialised; the constant exists only to trigger it. Both
    // names lead to the same function.
    PageRegistry::registerPage(QStringLiteral("client-workout-builder"), builderPage);
    PageRegistry::registerPage(QStringLiteral("ClientWorkoutBuilder"), builderPage);
    return true;
}();

QWidget* builderPage(const PageArgs& args) {
    {
        const QVariant workout = args.values.value(QStringLiteral("workout"));
        // A workout map wins over an id and opens the builder at once. A value of another type is
        // ignored, so the id is looked at next, and with neither the builder starts empty.
        if (workout.typeId() == QMetaType::QVariantMap)
            return new ClientWorkoutBuilderPage(args.container, QJsonObject::fromVariantMap(workout.toMap()));
        const QString id = args.values.value(QStringLiteral("id")).toString();
        if (id.isEmpty()) return new ClientWorkoutBuilderPage(args.container, std::nullopt);
        return new BuilderLoader(args.container, id);
    }
}

}  // namespace
