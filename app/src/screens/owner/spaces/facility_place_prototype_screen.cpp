/*
 * Shows the gym's spaces under a title row, with one body at a time: spinner, error, owner
 * workspace or member cards. The first show starts _load(), which gathers spaces, plans and
 * lessons and stores them in members; rebuild() then asks wantedBody() which body fits and swaps
 * it in. Role changes, resizes and the simulate switch also end in rebuild(), so the body is
 * chosen in one place. Callbacks and coroutines hold the screen through a QPointer and test it
 * after waiting, because the screen can be destroyed while a request is running. Place pages get
 * copies of the data, plus a function that asks this screen for turns.
 */
#include "screens/owner/spaces/facility_place_prototype_screen.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/async_value.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/wall_clock.h"
#include "models/client_profile.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/owner_service_provider.h"
#include "providers/trainer_service_provider.h"
#include "screens/owner/spaces/facility_owner_workspace.h"
#include "screens/owner/spaces/facility_place_page.h"
#include "screens/owner/spaces/facility_place_views.h"
#include "screens/shell/page_registry.h"
#include "services/client_service.h"
#include "services/owner_service.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/elided_label.h"
#include "widgets/gym/facility_editor_dialog.h"
#include "widgets/load_error_view.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <stdexcept>

namespace fp = facility_places;
namespace fv = facility_place_views;

namespace {

using L = QLatin1StringView;

// Runs during static initialization, so the page is known to the registry before any code asks for
// it by this name. The bool exists only so that the lambda has something to initialize.
const bool spacesPageRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("FacilityPlacePrototypeScreen"),
                               [](const PageArgs& args) -> QWidget* { return new FacilityPlacePrototypeScreen(args.container); });
    return true;
}();

// A space as the screen keeps it: its type's name and picture added.
QJsonObject spaceOfType(QJsonObject space, const QJsonObject& type) {
    // The space arrives by value, so the caller's object stays as it was. QJsonObject::insert with
    // an undefined value removes the key, so a type without a name or picture leaves the space
    // without that key too.
    space.insert(QStringLiteral("activity_type_name"), type.value(L("name")));
    space.insert(QStringLiteral("activity_type_image_url"), type.value(L("image_url")));
    return space;
}

// The member view's card of one space.
QWidget* spaceCard(const QJsonObject& space, const fp::Access& access, std::function<void()> onTap) {
    auto* card = new KitTapRow(std::move(onTap));
    card->setObjectName(QStringLiteral("spaceCard-") + fp::textOf(space.value(L("id"))));
    card->setLook(ClientColors::fg(0.03), ClientColors::fg(0.08), 16);
    auto* row = new QHBoxLayout(card);
    ui::padding(row, 12, 12, 14, 12);
    row->setSpacing(px(12));
    row->addWidget(fv::spacePhoto(space, 56), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(3));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(px(7));
    nameRow->addWidget(ui::dot(8, fv::spaceAccent(space)), 0, Qt::AlignVCenter);
    nameRow->addWidget(fv::elided(fp::textOf(space.value(L("name"))), 15, 600, ClientColors::textPrimary()), 1);
    texts->addLayout(nameRow);
    const QString type = fp::textOf(space.value(L("activity_type_name")));
    // A space whose type has no name gets a card one line shorter, not an empty line.
    if (!type.isEmpty()) {
        QLabel* t = fv::mutedText(type, 12);
        // mutedText() wraps by default; here the type has to stay on one line.
        t->setWordWrap(false);
        texts->addWidget(t);
    }
    texts->addWidget(fv::accessLine(access, QStringLiteral("spaceCardAccess")));
    row->addLayout(texts, 1);
    row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 18, ClientColors::textTertiary()), 0, Qt::AlignVCenter);
    return card;
}

// The turns a place page asks for, while the screen that opened it is there.
QCoro::Task<QList<QJsonObject>> spaceSlotsOf(QPointer<FacilityPlacePrototypeScreen> screen, QJsonObject space, QDate day) {
    // The place page can outlive this screen. Throwing keeps the promise of FacilitySlotSource,
    // where an exception means that the turns cannot be had, while an empty list would read as a
    // day without turns.
    if (!screen) throw std::runtime_error("spaces screen closed");
    QCoro::Task<QList<QJsonObject>> ask = screen->_slotsFor(space, day);
    co_return co_await std::move(ask);
}

}  // namespace

// Builds only the empty column and the two subscriptions; the title, the body and the first load
// wait for showEvent(). The role decides both the gym's name and the kind of body, so a change of
// user refreshes both.
FacilityPlacePrototypeScreen::FacilityPlacePrototypeScreen(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("facilityPlacePrototypeScreen"));
    fv::pageBackground(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    QPointer<FacilityPlacePrototypeScreen> self(this);
    m_container.listen(currentUserProvider, this, [self](const std::optional<User>&) {
        if (!self) return;
        self->rebuildTitle();
        self->rebuild();
    });
    // Only a real value is taken: while the home data is loading or has failed, the last known gym
    // name stays in the title. The body does not depend on that name, so it is left alone.
    m_container.listen(clientDataProvider, this, [self](const core::AsyncValue<ClientProfile>& v) {
        if (!self || !v.hasValue()) return;
        self->m_clientGymName = v.value().gymName;
        self->rebuildTitle();
    });
}

FacilityPlacePrototypeScreen::~FacilityPlacePrototypeScreen() = default;

// Null when no workspace has been built; the QPointer also empties itself once the workspace is
// destroyed.
FacilityOwnerWorkspace* FacilityPlacePrototypeScreen::workspace() const { return m_workspace.data(); }

void FacilityPlacePrototypeScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (m_started) return;
    // Set before rebuild(), which returns at once while this is false. It also keeps later shows,
    // such as coming back from another page, from loading again.
    m_started = true;
    rebuildTitle();
    rebuild();
    platform::runDetached(_load());
}

void FacilityPlacePrototypeScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Rebuilds only when the new width calls for another kind of body. Without this test each step
    // of a window drag would recreate all the member cards.
    if (m_started && wantedBody() != m_body) rebuild();
}

// Nobody signed in counts as not an owner, so the member view and the client service are used.
bool FacilityPlacePrototypeScreen::_asOwner() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user && user->role == QLatin1String("owner");
}

// An owner's username serves as the gym's name; other viewers get the name from their home data.
// An empty or absent name falls back to "Palestra", which makes the title "Gli spazi di Palestra".
QString FacilityPlacePrototypeScreen::gymName() const {
    if (_asOwner()) {
        const std::optional<User> user = m_container.read(currentUserProvider);
        if (user && !user->username.isEmpty()) return user->username;
        return QStringLiteral("Palestra");
    }
    if (m_clientGymName && !m_clientGymName->isEmpty()) return *m_clientGymName;
    return QStringLiteral("Palestra");
}

QString FacilityPlacePrototypeScreen::title() const { return QStringLiteral("Gli spazi di ") + gymName(); }

// The whole row is made anew, since topRow() does not hand out its label. Index 0 keeps the first
// row above any body already in the column.
void FacilityPlacePrototypeScreen::rebuildTitle() {
    QWidget* next = fv::topRow(title());
    if (m_topRow) {
        delete m_column->replaceWidget(m_topRow, next);  // the old widget's item is ours to free
        ui::discard(m_topRow);
    } else {
        m_column->insertWidget(0, next);
    }
    m_topRow = next;
}

// The order matters: loading hides an earlier error, and an error hides the data. Only then do the
// role and width decide. The width is that of the whole window, not of this widget, which may
// share the window with other things.
FacilityPlacePrototypeScreen::Body FacilityPlacePrototypeScreen::wantedBody() const {
    if (m_loading) return Body::loading;
    if (m_error) return Body::error;
    const QWidget* w = window();
    const int width = w ? WindowMetrics::logicalWidth(w) : WindowMetrics::logicalWidth(this);
    return fp::showsWorkspace(_asOwner(), width) ? Body::workspace : Body::member;
}

// Only the member view shows the simulated access, so with another body the flag is just stored.
// The next buildMemberView() reads it, both for the switch's position and, through _accessOf(),
// for the cards.
void FacilityPlacePrototypeScreen::setSimulate(bool on) {
    m_simulate = on;
    if (m_body == Body::member) {
        m_body = Body::none;
        rebuild();
    }
}

fp::Access FacilityPlacePrototypeScreen::_accessOf(const QJsonObject& space) const { return fp::memberAccess(space, m_plans, m_simulate); }

void FacilityPlacePrototypeScreen::rebuild() {
    if (!m_started) return;
    const Body wanted = wantedBody();
    // A workspace already on screen is handed the new lists and kept, so a quiet reload or a
    // resize does not replace the widget the owner is working in. All other cases build a new
    // body.
    if (wanted == Body::workspace && m_body == Body::workspace && m_workspace) {
        m_workspace->setData(m_spaces, m_plans, m_lessons);
        return;
    }
    QWidget* next = nullptr;
    QPointer<FacilityPlacePrototypeScreen> self(this);
    switch (wanted) {
    case Body::loading: {
        next = new QWidget;
        auto* box = new QVBoxLayout(next);
        box->addStretch(1);
        box->addWidget(new KitSpinner(26, AppColors::primary()), 0, Qt::AlignCenter);
        box->addStretch(1);
        next->setObjectName(QStringLiteral("spacesLoading"));
        break;
    }
    case Body::error: next = buildError(); break;
    case Body::workspace: {
        FacilityWorkspaceCallbacks callbacks;
        callbacks.create = [self] {
            if (!self) return;
            // The lambda captures nothing and takes the screen as a parameter on purpose.
            // Parameters are copied into the coroutine's frame and live as long as it does, while
            // captures would die with the temporary lambda at the end of this statement, with the
            // editor still open.
            platform::runDetached([](QPointer<FacilityPlacePrototypeScreen> s) -> QCoro::Task<void> {
                if (!s) co_return;
                QCoro::Task<bool> edit = showFacilityEditor(s, s->m_container);
                const bool saved = co_await std::move(edit);
                // The screen may have gone while the editor was open, so it is tested again. The
                // reload is quiet: a normal one would put the spinner in the workspace's place and
                // discard it.
                if (s && saved) co_await s->_load(true);
            }(self));
        };
        callbacks.edit = [self](QJsonObject space) {
            if (!self) return;
            // The space travels as a parameter too, so the editor's coroutine has its own copy
            // even after a reload replaces m_spaces.
            platform::runDetached([](QPointer<FacilityPlacePrototypeScreen> s, QJsonObject f) -> QCoro::Task<void> {
                if (!s) co_return;
                QCoro::Task<bool> edit = showFacilityEditor(s, s->m_container, f);
                const bool saved = co_await std::move(edit);
                if (s && saved) co_await s->_load(true);
            }(self, std::move(space)));
        };
        callbacks.reload = [self] {
            if (self) platform::runDetached(self->_load(true));
        };
        m_workspace = new FacilityOwnerWorkspace(m_container, m_spaces, m_plans, m_lessons, callbacks);
        next = m_workspace;
        break;
    }
    case Body::member:
    // wantedBody() does not return none; the label is here so that the switch covers the whole
    // enum.
    case Body::none: next = buildMemberView(); break;
    }
    if (m_bodyView) {
        // replaceWidget() hands back the old layout item, which belongs to the caller, and leaves
        // the old widget alive; hence one call to free the item and another for the widget.
        delete m_column->replaceWidget(m_bodyView, next);
        ui::discard(m_bodyView);
    } else {
        m_column->addWidget(next, 1);
    }
    m_bodyView = next;
    m_body = wanted;
}

QWidget* FacilityPlacePrototypeScreen::buildError() {
    LoadErrorView::Options look;
    look.dangerMessage = true;
    look.messageName = QStringLiteral("spacesErrorText");
    look.retryName = QStringLiteral("spacesRetry");
    auto* view = new LoadErrorView(m_error.value_or(QString()), look);
    view->setObjectName(QStringLiteral("spacesError"));
    QPointer<FacilityPlacePrototypeScreen> self(this);
    // The retry is not quiet, so it clears the error and shows the spinner before asking again.
    connect(view, &LoadErrorView::retryRequested, this, [self] {
        if (self) platform::runDetached(self->_load());
    });
    return view;
}

QWidget* FacilityPlacePrototypeScreen::buildMemberView() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("spacesMemberView"));
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* columnHost = new QWidget;
    // Keeps the cards from stretching across a wide window; below this width the column follows
    // the window.
    columnHost->setMaximumWidth(px(720));
    auto* col = new QVBoxLayout(columnHost);
    ui::padding(col, 20, 8, 20, 24);
    col->setSpacing(px(8));
    outer->addWidget(columnHost, 1);
    QPointer<FacilityPlacePrototypeScreen> self(this);

    // The prototype's switch.
    auto* controls = fv::borderedBox(nullptr, 14);
    controls->setObjectName(QStringLiteral("spacesPrototypeControls"));
    auto* controlsRow = new QHBoxLayout(controls);
    ui::padding(controlsRow, 14, 6);
    controlsRow->addWidget(fv::switchRow(QStringLiteral("Simula: ho il piano della struttura"),
                                         QStringLiteral("Cambia la riga di accesso e sblocca prenotazioni e corsi"), m_simulate,
                                         [self](bool on) {
                                             if (self) self->setSimulate(on);
                                         },
                                         QStringLiteral("spacesSimulate")),
                           1);
    col->addWidget(controls);
    col->addSpacing(px(4));
    col->addWidget(fv::mutedText(QStringLiteral("Ogni spazio è una pagina come quella della palestra: dove prenoti, i suoi corsi, i "
                                                "suoi piani. Ci entri e ne esci, niente resta acceso."),
                                 13, QStringLiteral("spacesIntro")));
    col->addSpacing(px(4));
    if (m_spaces.isEmpty()) col->addWidget(fv::mutedText(QStringLiteral("La palestra non ha strutture."), 13, QStringLiteral("spacesNoSpaces")));
    for (const QJsonObject& space : m_spaces) {
        // The card keeps its own copy of the space, because a later load replaces m_spaces while
        // the card may still be waiting for a tap.
        col->addWidget(spaceCard(space, _accessOf(space), [self, space] {
            if (self) self->openPlace(space);
        }));
    }
    col->addStretch(1);
    return fv::scrolling(content, QStringLiteral("spacesMemberScroll"));
}

// The page receives what is true at the tap: its plans, the space's lessons and the access,
// simulated or not. Only the turns are fetched later, through a function that holds the screen
// weakly.
void FacilityPlacePrototypeScreen::openPlace(const QJsonObject& space) {
    QPointer<FacilityPlacePrototypeScreen> self(this);
    FacilitySlotSource slots = [self, space](QDate day) { return spaceSlotsOf(self, space, day); };
    auto* page = new FacilityPlacePage(space, gymName(), m_plans, fp::lessonsOf(space, m_lessons), _accessOf(space), slots);
    platform::runDetached([](QPointer<FacilityPlacePrototypeScreen> s, QWidget* p) -> QCoro::Task<void> {
        if (!s) {
            // The page was created without a parent, so until it is pushed nothing else would free
            // it.
            delete p;
            co_return;
        }
        QCoro::Task<std::optional<QVariant>> push = pushInPlaceRaw(s, p);
        co_await std::move(push);
    }(self, page));
}

// The parameters are copies and the service is held by a shared_ptr, so nothing of the screen is
// used once the request is waiting. The owner's turns are worked out here from availability rows;
// a client's come from the service for the given date.
QCoro::Task<QList<QJsonObject>> FacilityPlacePrototypeScreen::_slotsFor(QJsonObject space, QDate day) {
    const QString id = fp::textOf(space.value(L("id")));
    if (_asOwner()) {
        std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        QCoro::Task<QJsonArray> read = service->getFacilityAvailability(id);
        const QJsonArray rows = co_await std::move(read);
        // Qt counts weekdays from Monday = 1 to Sunday = 7, while ownerSlots() is given 0 to 6: a
        // Wednesday is 3 in Qt and goes in as 2.
        const std::optional<QList<QJsonObject>> slots = fp::ownerSlots(rows, day.dayOfWeek() - 1, fp::turnMinutes(space));
        // Unreadable hours are an error, not a closed day, so they must not end as an empty list.
        if (!slots) throw std::runtime_error("opening hours that cannot be read");
        co_return *slots;
    }
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QCoro::Task<QJsonArray> read = service->getFacilitySlots(id, fp::iso(day));
    co_return fp::objectsOf(co_await std::move(read));
}

QCoro::Task<void> FacilityPlacePrototypeScreen::_load(bool quiet) {
    QPointer<FacilityPlacePrototypeScreen> self(this);
    core::ProviderContainer& c = m_container;
    // Each load takes the next number, and after its requests it compares it with the latest. If
    // load 1 is still waiting when a save starts load 2, load 1 finds 1 != 2 and changes none of
    // the lists.
    const quint64 ticket = ++m_loadsStarted;
    if (!quiet) {
        m_loading = true;
        m_error.reset();
        rebuild();
    }
    const QDate today = core::currentDate();
    const QDate weekEnd = today.addDays(7);
    // Results gather in locals and reach the members only at the end, so a load that fails halfway
    // or is overtaken never leaves new spaces beside old plans.
    QList<QJsonObject> spaces, plans, lessons;
    std::optional<QString> failure;
    try {
        if (_asOwner()) {
            std::shared_ptr<OwnerService> owner = c.read(ownerServiceProvider);
            QCoro::Task<QList<QJsonObject>> typesTask = owner->getActivityTypes();
            const QList<QJsonObject> types = co_await std::move(typesTask);
            for (const QJsonObject& type : types) {
                if (!self) co_return;
                QCoro::Task<QList<QJsonObject>> ofType = owner->getFacilities(fp::textOf(type.value(L("id"))));
                for (const QJsonObject& space : co_await std::move(ofType)) spaces.append(spaceOfType(space, type));
            }
            if (!self) co_return;
            QCoro::Task<QList<QJsonObject>> plansTask = owner->getSubscriptionPlans(false);
            plans = co_await std::move(plansTask);
            if (!self) co_return;
            std::shared_ptr<TrainerService> trainer = c.read(trainerServiceProvider);
            QCoro::Task<QJsonObject> bundleTask = trainer->getCorsiBundle(today, weekEnd);
            const QJsonObject bundle = co_await std::move(bundleTask);
            // Taken by value because a field is added. The free places are worked out from the two
            // counts: 12 places with 9 participants gives 3.
            for (QJsonObject lesson : fp::objectsOf(bundle.value(L("lessons")).toArray())) {
                const int capacity = fp::intOf(lesson.value(L("max_capacity")), 0);
                const int taken = fp::intOf(lesson.value(L("participant_count")), 0);
                lesson.insert(QStringLiteral("spots_available"), capacity - taken);
                lessons.append(lesson);
            }
        } else {
            std::shared_ptr<ClientService> client = c.read(clientServiceProvider);
            QCoro::Task<QJsonArray> typesTask = client->getFacilityActivityTypes();
            const QList<QJsonObject> types = fp::objectsOf(co_await std::move(typesTask));
            for (const QJsonObject& type : types) {
                if (!self) co_return;
                QCoro::Task<QJsonArray> ofType = client->getFacilitiesForType(fp::textOf(type.value(L("id"))));
                for (const QJsonObject& space : fp::objectsOf(co_await std::move(ofType))) spaces.append(spaceOfType(space, type));
            }
            if (!self) co_return;
            // The home data names the gym (read once when it has not come yet).
            std::optional<ClientProfile> home;
            if (const core::AsyncValue<ClientProfile> now = c.read(clientDataProvider); now.hasValue()) home = now.value();
            if (!home) {
                // A failure here is caught apart from the others: without the home data there is
                // no gym id, so the plans stay empty, but the spaces and lessons are still worth
                // showing.
                try {
                    QCoro::Task<ClientProfile> read = c.future(clientDataProvider);
                    home = co_await std::move(read);
                } catch (...) {
                    core::logLine(QStringLiteral("[Spaces] home data not loaded: the gym's plans are left out"));
                }
                if (!self) co_return;
            }
            std::optional<QString> gymId;
            if (home) {
                gymId = home->gymId;
                m_clientGymName = home->gymName;
            }
            if (gymId && !gymId->isEmpty()) {
                QCoro::Task<QList<QJsonObject>> plansTask = client->getGymSubscriptionPlans(*gymId);
                plans = co_await std::move(plansTask);
                if (!self) co_return;
            }
            QCoro::Task<QJsonArray> lessonsTask = client->getGymCourseLessons(fp::iso(today), fp::iso(weekEnd));
            lessons = fp::objectsOf(co_await std::move(lessonsTask));
        }
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    // Must come before any member is touched, since both a success and an exception can arrive
    // after the screen has been destroyed.
    if (!self) co_return;
    // A newer load started meanwhile: this older answer is dropped.
    if (ticket != m_loadsStarted) {
        Q_EMIT loadFinished();
        co_return;
    }
    m_loading = false;
    // A failure replaces the body with the error even after a quiet load, but leaves the earlier
    // lists in place. m_loading is cleared in both cases, otherwise wantedBody() would stay on the
    // spinner.
    if (failure) {
        m_error = QStringLiteral("Non riesco a caricare i dati: ") + *failure;
    } else {
        m_error.reset();
        m_spaces = spaces;
        m_plans = plans;
        m_lessons = lessons;
    }
    rebuildTitle();
    rebuild();
    Q_EMIT loadFinished();
}
