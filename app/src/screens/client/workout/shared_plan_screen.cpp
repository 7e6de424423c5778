// The page behind a plan share link, "/plan/:token", with or without a
// session: the shared workout (its exercises) or diet (targets and the first
// option of each meal, day by day), read-only, and the save into the user's
// own plans; signed out, the invitation to sign up or sign in. A token with
// characters outside A-Z, a-z, 0-9, "_" and "-" is refused before any request.

#include "widgets/sign_up_cta_buttons.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "models/client_plans.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/auth_state.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "providers/trainer_data_providers.h"
#include "screens/shell/page_registry.h"
#include "screens/client/workout/workout_screen.h"
#include "services/client_service.h"
#include "services/deep_link_service.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/plan_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace shared_plan {

// The Italian text itself goes to AppLang::t, so editing a literal changes the string handed to
// the lookup. fromUtf8 keeps accented letters such as those in "non è più disponibile" intact.
QString tsp(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// Also used for values that are not numbers, such as an exercise's name or a workout's difficulty.
// Callers test the result for emptiness and then fall back or leave the item out.
QString numberText(const QJsonValue& v) { return client_plans::idText(v); }

// The comparison is exact: a plan with a missing or different "kind" is laid out, labelled and
// imported by this page as a diet.
bool isWorkout(const QJsonObject& plan) { return plan.value(QLatin1String("kind")).toString() == QLatin1String("workout"); }

// A missing payload, or one that is not an object, becomes an empty object, so the builders below
// draw a plan with no exercises or "0 kcal" instead of having to handle an absent value.
QJsonObject payloadOf(const QJsonObject& plan) {
    const QJsonValue p = plan.value(QLatin1String("payload"));
    return p.isObject() ? p.toObject() : QJsonObject();
}

QLabel* chip(const QString& text, QWidget* parent) {
    auto* c = planBadge(text, ClientColors::fg(0.06), ClientColors::textPrimary(), parent);
    c->setObjectName(QStringLiteral("sharedPlanChip"));
    return c;
}

// The frame is drawn by the stylesheet, which WA_StyledBackground makes a plain QWidget paint.
QWidget* card(QWidget* parent) {
    auto* c = new QWidget(parent);
    c->setObjectName(QStringLiteral("sharedPlanCard"));
    c->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the border stays on the card, and the second rule keeps
    // labels inside it bare. HexArgb is needed for the border colour because name() on its own
    // drops the alpha, turning an 8% tint opaque.
    c->setStyleSheet(QStringLiteral("QWidget#sharedPlanCard{background:%1;border:1px solid %2;border-radius:%3px;}"
                                    "QWidget#sharedPlanCard QLabel{border:none;background:transparent;}")
                         .arg(ClientColors::surface().name(), ClientColors::fg(0.08).name(QColor::HexArgb))
                         .arg(px(14)));
    return c;
}

// "3x10 · rec 90s" when sets and reps are both there ("" otherwise).
QString prescription(const QJsonObject& e) {
    const QJsonValue sets = e.value(QLatin1String("sets"));
    const QJsonValue reps = e.value(QLatin1String("reps"));
    // Absent and null count as missing, but a zero is a value and is printed. One missing half
    // drops the whole line, the rest included.
    if (sets.isUndefined() || sets.isNull() || reps.isUndefined() || reps.isNull()) return {};
    QString line = numberText(sets) + QStringLiteral("x") + numberText(reps);
    const QJsonValue rest = e.value(QLatin1String("rest"));
    // Rest is added only when it is a number of at least 1: sets 3, reps 10 and rest 0 give
    // "3x10", and so does a rest sent as text.
    if (rest.isDouble() && json::clampToInt64(rest.toDouble()) >= 1) line += QStringLiteral(" · rec ") + QString::number(json::clampToInt64(rest.toDouble())) + QStringLiteral("s");
    return line;
}

// The page is a small state machine: m_loading, m_plan, m_notFound, m_signedIn, m_importing and
// m_imported decide what is drawn, and render() rebuilds the whole body from them. The constructor
// starts load(), which settles on a plan or a failure; the save button starts runImport(), which
// moves through importing to imported or back to idle. Code that changes one of these fields must
// call render() afterwards, since no widget is updated in place.
class SharedPlanPage : public QWidget {
public:
    // The bar and the scroll area are created before the sign-in watch and the token check,
    // because both can call render(), which uses m_scroll. The top bar stays empty here and is
    // filled in showEvent().
    SharedPlanPage(core::ProviderContainer& container, QString token) : m_container(container), m_token(std::move(token)) {
        setObjectName(QStringLiteral("SharedPlanPage"));
        // Opened from a link it stands alone on the window: the app's own background, not the platform's.
        QPalette pal = palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        pal.setColor(QPalette::Base, ClientColors::background());
        setPalette(pal);
        setAutoFillBackground(true);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        m_bar = new QWidget(this);
        outer->addWidget(m_bar);
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outer->addWidget(m_scroll, 1);
        // Signing in or out while the page is open swaps the foot between the save button and the
        // invitation, without loading the plan again.
        m_container.watch(authProvider, this, [this](const AuthState& state) {
            const bool in = state.status == AuthStatus::authenticated;
            // Auth updates that leave the signed-in state as it was cause no rebuild. m_rendered
            // lets the first call through: m_signedIn starts false, so a signed-out visitor would
            // otherwise look like "no change".
            if (in == m_signedIn && m_rendered) return;
            m_signedIn = in;
            render();
        });
        // A refused token is shown with the same message as a plan that no longer exists, and the
        // return keeps load() from ever starting with it.
        if (!DeepLinkService::isSafeLinkValue(m_token)) {
            m_loading = false;
            m_notFound = true;
            render();
            return;
        }
        // The request runs detached, so the page can be closed before the answer arrives; the
        // QPointer lets load() notice that.
        platform::runDetached(load(QPointer<SharedPlanPage>(this)));
    }

    bool loading() const { return m_loading; }

protected:
    // The bar is built on show because its back or close button depends on the navigator found
    // through the page's parents, and during construction the page has no parent yet. Each further
    // show rebuilds it.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        renderBar();
    }

private:
    // Static, with the guarded pointer passed by value: the coroutine's frame can outlive the
    // page, so it must not rely on an implicit "this".
    static QCoro::Task<void> load(QPointer<SharedPlanPage> self) {
        // The service and the token are copied into the frame before the wait, so the request does
        // not depend on the page staying alive.
        const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
        const QString token = self->m_token;
        std::optional<QJsonObject> plan;
        std::exception_ptr failure;
        try {
            QCoro::Task<QJsonObject> reading = service->getSharedPlan(token);
            plan = co_await std::move(reading);
        } catch (...) {
            // The exception is kept rather than handled here, so success and failure share the one
            // check below that the page still exists.
            failure = std::current_exception();
        }
        // Must come before any use of a member: the page may have been destroyed during the wait.
        if (!self) co_return;
        self->m_loading = false;
        // Only a 404 gives "no longer available". Other failures leave m_notFound false and show
        // the general loading error.
        if (failure) self->m_notFound = replyStatusOf(failure) == 404;
        // After a failure this stays empty, and with m_loading now false that is what makes
        // render() pick the failure view.
        self->m_plan = plan;
        self->render();
    }

    void renderBar() {
        // A widget holds one layout at a time, so the old one has to go before a new one is
        // installed. Deleting a layout does not delete the widgets it arranged, hence the separate
        // loop; direct children are enough, as deeper ones go with their parents.
        delete m_bar->layout();
        for (QWidget* w : m_bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->deleteLater();
        auto* row = new QHBoxLayout(m_bar);
        row->setContentsMargins(px(16), px(12), px(16), px(4));
        core::Navigator* nav = core::Navigator::of(this);
        // With a page beneath, the bar goes back to it. Opened straight from a link there is
        // nothing to pop, so a close button leads into the app instead.
        const bool underPage = nav && nav->canPop();
        QPointer<SharedPlanPage> self(this);
        if (underPage) {
            row->addWidget(planPageTopBar(tsp("Piano condiviso"), [self] {
                if (self && core::Navigator::of(self)) core::Navigator::of(self)->pop();
            }, nullptr, m_bar));
        } else {
            auto* close = new AppCloseButton([self] {
                if (!self) return;
                // m_signedIn is read when the button is pressed, not when the bar is built, so
                // someone who signed in meanwhile goes to "/loading" and not to "/login".
                if (core::Router* r = workoutRouterOf(self)) r->go(self->m_signedIn ? QStringLiteral("/loading") : QStringLiteral("/login"));
            }, QString(), nullptr);
            close->setObjectName(QStringLiteral("sharedPlanClose"));
            row->addWidget(planPageTopBar(tsp("Piano condiviso"), {}, close, m_bar));
        }
    }

    // Builds a complete new body and swaps it in. Widgets of the previous body must not be kept
    // across a call.
    void render() {
        m_rendered = true;
        auto* body = new QWidget();
        QWidget* column = ui::centredColumn(body, 600);
        auto* col = new QVBoxLayout(column);
        col->setContentsMargins(px(16), px(8), px(16), px(24));
        col->setSpacing(px(10));
        // Loading is tested first because m_plan is empty then too, and the page would otherwise
        // flash the failure view.
        if (m_loading) {
            // A button without text or handler, set to loading, serves as the spinner. The
            // stretches of 1 above and 2 below put it about a third of the way down.
            auto* spinner = new PrimaryButton(QString(), {}, column);
            spinner->setObjectName(QStringLiteral("sharedPlanLoading"));
            spinner->setLoading(true);
            spinner->setFixedSize(px(48), px(48));
            col->addStretch(1);
            col->addWidget(spinner, 0, Qt::AlignHCenter);
            col->addStretch(2);
        } else if (!m_plan) {
            buildFailure(col, column);
        } else {
            buildPlan(col, column, *m_plan);
        }
        // The old body is taken out first because setWidget() deletes the widget it replaces at
        // once. Pressing save on a workout reaches render() while that button's own handler is
        // still running, so its body must live until the event loop runs again.
        QWidget* old = m_scroll->takeWidget();
        m_scroll->setWidget(body);
        if (old) old->deleteLater();
    }

    // Covers a missing plan and a failed request, told apart by m_notFound. There is no retry
    // here; a signed-out visitor is also offered the sign-up buttons.
    void buildFailure(QVBoxLayout* col, QWidget* parent) {
        col->addSpacing(px(48));
        col->addWidget(new PlanSetIcon(QStringLiteral("file-earmark-x"), 56, ClientColors::textTertiary(), parent), 0, Qt::AlignHCenter);
        auto* text = ui::text(m_notFound ? tsp("Questo piano non è più disponibile") : tsp("Impossibile caricare il piano"),
                              ui::TextStyle::of(16, 700, ClientColors::textPrimary()), parent);
        text->setObjectName(QStringLiteral("sharedPlanFailure"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        col->addWidget(text);
        if (!m_signedIn) {
            col->addSpacing(px(12));
            col->addWidget(signUpCtaButtons(this, parent));
        }
        col->addStretch(1);
    }

    // Draws the header, then the content for the plan's kind, then a foot with three cases: an
    // account that cannot keep this kind, one that can, and no session.
    void buildPlan(QVBoxLayout* col, QWidget* parent, const QJsonObject& plan) {
        const bool workout = isWorkout(plan);
        const QJsonObject payload = payloadOf(plan);
        // Header: icon tile, title, author.
        auto* tile = new QWidget(parent);
        tile->setFixedSize(px(52), px(52));
        tile->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;")
                                .arg(planAlpha(AppColors::primary(), 0.14).name(QColor::HexArgb))
                                .arg(px(14)));
        auto* tileRow = new QHBoxLayout(tile);
        tileRow->setContentsMargins(0, 0, 0, 0);
        tileRow->addWidget(new PlanSetIcon(workout ? QStringLiteral("lightning-charge") : QStringLiteral("egg-fried"), 24,
                                           AppColors::primary(), tile),
                           0, Qt::AlignCenter);
        // toString() gives an empty string for an absent or non-text title, so both cases take the
        // fallback name.
        QString titleText = plan.value(QLatin1String("title")).toString();
        if (titleText.isEmpty()) titleText = workout ? QStringLiteral("Workout") : tsp("Dieta");
        auto* title = ui::text(titleText, ui::TextStyle::of(20, 800, ClientColors::textPrimary()), parent);
        title->setObjectName(QStringLiteral("sharedPlanTitle"));
        title->setWordWrap(true);
        auto* texts = ui::vbox({title});
        const QString creator = plan.value(QLatin1String("creator_name")).toString();
        if (!creator.isEmpty()) {
            auto* by = ui::text(tsp("condiviso da ") + creator, ui::TextStyle::of(13, 500, ClientColors::textSecondary()), parent);
            by->setObjectName(QStringLiteral("sharedPlanCreator"));
            ui::add(texts, {ui::gap(2), by});
        }
        auto* head = ui::hbox({tile, ui::gap(14), texts});
        // Index 2 is the text column, after the tile and the gap. Giving it the spare width lets a
        // long title wrap while the tile keeps its size.
        head->setStretch(2, 1);
        col->addLayout(head);
        col->addSpacing(px(6));
        if (workout) {
            buildWorkout(col, parent, payload);
        } else {
            buildDiet(col, parent, payload);
        }
        col->addSpacing(px(10));
        if (m_signedIn && !mayKeep(workout)) {
            // An account without plans of this kind (the desk, the owner, a professional for a diet): nothing to save into.
            m_save = nullptr;
            auto* none = ui::text(workout ? tsp("I workout condivisi si salvano da un account cliente o trainer.")
                                          : tsp("Le diete condivise si salvano da un account cliente."),
                                  ui::TextStyle::of(13, 600, ClientColors::textSecondary()), parent);
            none->setObjectName(QStringLiteral("sharedPlanNoSave"));
            none->setAlignment(Qt::AlignCenter);
            none->setWordWrap(true);
            col->addWidget(none);
        } else if (m_signedIn) {
            m_save = new PrimaryButton(saveLabel(workout), [this] { startImport(); }, parent);
            m_save->setObjectName(QStringLiteral("sharedPlanSave"));
            m_save->setFullWidth(true);
            m_save->setIcon(m_imported ? std::optional<AppGlyph>(AppIcons::tickCircle) : std::optional<AppGlyph>(AppIcons::update));
            // While saving and after success the button stays visible but does nothing. After a
            // failed save both flags are false, so the rebuilt button works again.
            if (m_importing || m_imported) m_save->setOnPressed({});
            col->addWidget(m_save);
            // The warning that a diet replaces existing data is dropped once the save is done.
            if (!workout && !m_imported) {
                auto* note = ui::text(tsp("Sostituirà i tuoi obiettivi e il tuo piano pasti settimanale."),
                                      ui::TextStyle::of(12, 500, ClientColors::textTertiary()), parent);
                note->setObjectName(QStringLiteral("sharedPlanDietNote"));
                note->setAlignment(Qt::AlignCenter);
                note->setWordWrap(true);
                col->addWidget(note);
            }
        } else {
            m_save = nullptr;
            auto* invite = ui::text(tsp("Accedi per salvare questo piano sul tuo account."),
                                    ui::TextStyle::of(14, 600, ClientColors::textSecondary()), parent);
            invite->setObjectName(QStringLiteral("sharedPlanSignInNote"));
            invite->setAlignment(Qt::AlignCenter);
            invite->setWordWrap(true);
            col->addWidget(invite);
            col->addWidget(signUpCtaButtons(this, parent));
        }
        col->addStretch(1);
    }

    // Whether the signed-in account keeps plans of the kind: a client any, a trainer workouts.
    bool mayKeep(bool workout) const {
        // The role is read at each call, not cached. A trainer gets true for a workout and false
        // for a diet; staff, owner and nutritionist get false for both. Any other role, or a state
        // without a user, counts as a client and may keep either kind.
        const AuthState state = m_container.read(authProvider);
        const QString role = state.user ? state.user->role : QString();
        if (role == QLatin1String("trainer")) return workout;
        return role != QLatin1String("staff") && role != QLatin1String("owner") && role != QLatin1String("nutritionist");
    }

    // The two flags are never set together: runImport() clears m_importing before it sets
    // m_imported.
    QString saveLabel(bool workout) const {
        if (m_importing) return tsp("Salvataggio...");
        if (m_imported) return tsp("Salvato");
        return workout ? tsp("Salva nei miei workout") : tsp("Salva come mia dieta");
    }

    void buildWorkout(QVBoxLayout* col, QWidget* parent, const QJsonObject& p) {
        const QList<QJsonObject> exercises = client_plans::mapsOf(p.value(QLatin1String("exercises")));
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(6));
        // A difficulty or duration that is absent or only blanks gets no chip, while the exercise
        // count is shown even when it is 0.
        const QString difficulty = numberText(p.value(QLatin1String("difficulty"))).trimmed();
        if (!difficulty.isEmpty()) chips->addWidget(chip(difficulty, parent));
        const QString duration = numberText(p.value(QLatin1String("duration"))).trimmed();
        if (!duration.isEmpty()) chips->addWidget(chip(duration, parent));
        chips->addWidget(chip(QString::number(exercises.size()) + tsp(" esercizi"), parent));
        chips->addStretch(1);
        col->addLayout(chips);
        for (int i = 0; i < exercises.size(); ++i) {
            const QJsonObject& e = exercises.at(i);
            auto* c = card(parent);
            auto* row = new QHBoxLayout(c);
            row->setContentsMargins(px(14), px(10), px(14), px(10));
            row->setSpacing(px(12));
            // Numbering follows the order of the payload, starting from 1. The fixed width lines
            // up the names of all cards.
            auto* number = ui::text(QString::number(i + 1), ui::TextStyle::of(15, 900, AppColors::primary()), c);
            number->setFixedWidth(px(22));
            row->addWidget(number, 0, Qt::AlignTop);
            QString name = numberText(e.value(QLatin1String("name")));
            if (name.isEmpty()) name = tsp("Esercizio");
            auto* label = ui::text(name, ui::TextStyle::of(14, 700, ClientColors::textPrimary()), c);
            label->setObjectName(QStringLiteral("sharedPlanExercise"));
            label->setWordWrap(true);
            auto* texts = ui::vbox({label});
            const QString meta = prescription(e);
            if (!meta.isEmpty()) {
                auto* line = ui::text(meta, ui::TextStyle::of(12, 600, ClientColors::textSecondary()), c);
                line->setObjectName(QStringLiteral("sharedPlanExerciseMeta"));
                ui::add(texts, {ui::gap(2), line});
            }
            row->addLayout(texts, 1);
            col->addWidget(c);
        }
    }

    void buildDiet(QVBoxLayout* col, QWidget* parent, const QJsonObject& p) {
        auto* chips = new QHBoxLayout();
        chips->setSpacing(px(6));
        // Calories always get a chip, "0 kcal" when absent or null, unlike the macros below.
        const QJsonValue calories = p.value(QLatin1String("calories"));
        chips->addWidget(chip((calories.isUndefined() || calories.isNull() ? QStringLiteral("0") : numberText(calories)) +
                                  QStringLiteral(" kcal"),
                              parent));
        const struct {
            const char* key;
            const char* letter;
        } macros[] = {{"protein", "P "}, {"carbs", "C "}, {"fat", "G "}};
        for (const auto& m : macros) {
            const QJsonValue v = p.value(QLatin1String(m.key));
            // Macros that are absent, null or a numeric zero are skipped: protein 120, carbs null
            // and fat 0 leave the single chip "P 120g".
            if (v.isUndefined() || v.isNull() || (v.isDouble() && v.toDouble() == 0)) continue;
            chips->addWidget(chip(QLatin1String(m.letter) + numberText(v) + QStringLiteral("g"), parent));
        }
        chips->addStretch(1);
        col->addLayout(chips);

        // QMap iterates in key order, so days come out ascending however the meals are ordered in
        // the payload. Within a day the meals keep their payload order.
        QMap<int, QList<QJsonObject>> byDay;
        for (const QJsonObject& meal : client_plans::mapsOf(p.value(QLatin1String("meals")))) {
            // Skipped before grouping, so a day holding nothing but a free-day entry gets no
            // heading either.
            if (meal.value(QLatin1String("meal_type")).toString() == QLatin1String("free_day")) continue;
            const QJsonValue alt = meal.value(QLatin1String("alternative_index"));
            // Keeps the first option of each meal: index 0, or no numeric index at all. A meal
            // with options 0, 1 and 2 appears once.
            if (alt.isDouble() && alt.toDouble() != 0) continue;
            const QJsonValue day = meal.value(QLatin1String("day_of_week"));
            // A meal without a numeric day is filed under day 0.
            byDay[day.isDouble() ? json::clampToInt(day.toDouble()) : 0].append(meal);
        }
        const QStringList names = client_plans::weekdayNames(AppLang::isEnglish());
        for (auto it = byDay.begin(); it != byDay.end(); ++it) {
            const int day = it.key();
            // The range check keeps names.at() inside the week, since a bad index there is a
            // program error. Other days get a number counted from 1, so day 7 reads "Giorno 8".
            const QString heading = day >= 0 && day <= 6 ? names.at(day)
                                                         : AppLang::tArgs(QStringLiteral("Giorno {n}"), {{QStringLiteral("n"), day + 1}});
            auto* h = ui::text(heading, ui::TextStyle::of(14, 800, ClientColors::textPrimary()), parent);
            h->setObjectName(QStringLiteral("sharedPlanDay"));
            col->addSpacing(px(4));
            col->addWidget(h);
            for (const QJsonObject& meal : it.value()) {
                auto* c = card(parent);
                auto* row = new QHBoxLayout(c);
                row->setContentsMargins(px(14), px(10), px(14), px(10));
                QString name = meal.value(QLatin1String("meal_name")).toString();
                if (name.isEmpty()) name = tsp("Pasto");
                auto* label = ui::text(name, ui::TextStyle::of(14, 600, ClientColors::textPrimary()), c);
                label->setObjectName(QStringLiteral("sharedPlanMeal"));
                label->setWordWrap(true);
                row->addWidget(label, 1);
                const QJsonValue kcal = meal.value(QLatin1String("calories"));
                // Calories are shown only when they are a positive number; otherwise the card
                // carries just the meal's name.
                if (kcal.isDouble() && kcal.toDouble() > 0) {
                    auto* k = ui::text(numberText(kcal) + QStringLiteral(" kcal"), ui::TextStyle::of(12, 700, ClientColors::textSecondary()), c);
                    row->addWidget(k);
                }
                col->addWidget(c);
            }
        }
    }

    void startImport() { platform::runDetached(runImport(QPointer<SharedPlanPage>(this))); }

    // Saves the plan through the service, asking first when it is a diet. As in load(), the page
    // can vanish at each co_await, so self is tested again after both before a member is touched.
    static QCoro::Task<void> runImport(QPointer<SharedPlanPage> self) {
        // Turns away a second press while a save is running, and any press after one has
        // succeeded.
        if (!self || self->m_importing || self->m_imported || !self->m_plan) co_return;
        // A copy, so the plan's kind and meals stay available after the waits whatever happens to
        // the page.
        const QJsonObject plan = *self->m_plan;
        const bool workout = isWorkout(plan);
        // Asked again here because the role may have changed since the button was drawn.
        if (!self->mayKeep(workout)) co_return;
        const QJsonValue meals = payloadOf(plan).value(QLatin1String("meals"));
        // Judged on the raw array, not on the meals buildDiet() shows. An absent or empty "meals"
        // selects the wording that the weekly plan is left alone, both in the question and in the
        // final message.
        const bool hasMeals = meals.isArray() && !meals.toArray().isEmpty();
        // Only a diet overwrites what the user has, so only a diet asks; a workout goes straight
        // to the request.
        if (!workout) {
            auto* text = ui::text(hasMeals ? tsp("I tuoi obiettivi e il tuo piano pasti settimanale verranno sostituiti con quelli condivisi.")
                                           : tsp("I tuoi obiettivi verranno sostituiti con quelli condivisi. Il tuo piano pasti non verrà toccato."),
                                  ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
            text->setWordWrap(true);
            AppDialogOptions<bool> options;
            // Each button closes the dialog with its answer, false or true, which is the value
            // awaited below.
            options.actionsBuilder = [](const DialogRoute<bool>& route) {
                auto* no = new AppActionButton(tsp("Annulla"), [route] { route.pop(false); }, AppActionVariant::neutral);
                no->setObjectName(QStringLiteral("sharedDietCancel"));
                auto* yes = new AppActionButton(tsp("Salva"), [route] { route.pop(true); }, AppActionVariant::primary);
                yes->setObjectName(QStringLiteral("sharedDietConfirm"));
                return QList<QWidget*>{no, yes};
            };
            QWidget* host = self;
            const QString title = tsp("Salvare la dieta?");
            QCoro::Task<std::optional<bool>> asking = showAppDialog<bool>(host, title, text, options);
            const std::optional<bool> answer = co_await std::move(asking);
            // A dialog closed without an answer yields no value and counts as a refusal. The flags
            // are checked again because another save may have started or finished while the dialog
            // was open.
            if (!answer.value_or(false) || !self || self->m_importing || self->m_imported) co_return;
        }
        // Set before the request, with no wait between the last check and this line, so two saves
        // cannot both get past the guard. The render() after it shows the saving label and disarms
        // the button.
        self->m_importing = true;
        self->render();
        const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
        const QString token = self->m_token;
        QJsonObject reply;
        std::exception_ptr failure;
        try {
            QCoro::Task<QJsonObject> importing = service->importSharedPlan(token);
            reply = co_await std::move(importing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        self->m_importing = false;
        // Clearing m_importing and rendering again brings back a working button, so the user can
        // retry.
        if (failure) {
            self->render();
            // The server's own explanation is sought only when there was a reply with a status.
            // Without one, or with an empty detail, the general message is shown.
            const std::optional<QString> detail = replyStatusOf(failure) ? replyDetailOf(failure) : std::nullopt;
            showAppToast(self, detail && !detail->isEmpty() ? *detail : tsp("Impossibile salvare"), ToastOptions::errorIf(true));
            co_return;
        }
        self->m_imported = true;
        self->render();
        if (workout) {
            // Clients and trainers can both save a workout, so both lists are invalidated rather
            // than choosing by role.
            self->m_container.invalidate(clientWorkoutsProvider);
            self->m_container.invalidate(trainerWorkoutsProvider);
            // The name in the message comes from the import's reply, not from the shared plan on
            // screen.
            const QString title = reply.value(QLatin1String("title")).toString();
            showAppToast(self, title.isEmpty() ? tsp("Workout salvato")
                                               : AppLang::tArgs(QStringLiteral("Workout salvato: {t}"), {{QStringLiteral("t"), title}}));
        } else {
            // The targets and the weekly meals come from separate providers, so both have to be
            // invalidated after a diet is saved.
            self->m_container.invalidate(clientDataProvider);
            self->m_container.invalidate(weeklyMealPlanProvider);
            showAppToast(self, hasMeals ? tsp("Dieta salvata: obiettivi e piano aggiornati") : tsp("Dieta salvata: obiettivi aggiornati"));
        }
    }

    // A reference, not owned: the container must outlive the page.
    core::ProviderContainer& m_container;
    QString m_token;
    QWidget* m_bar = nullptr;
    QScrollArea* m_scroll = nullptr;
    PrimaryButton* m_save = nullptr;
    // Empty both while loading and after a failure; m_loading tells the two apart.
    std::optional<QJsonObject> m_plan;
    // Starts true so that a render before the answer shows the spinner.
    bool m_loading = true;
    bool m_notFound = false;
    bool m_importing = false;
    bool m_imported = false;
    bool m_signedIn = false;
    bool m_rendered = false;
};

// The constant exists for its initialiser, which registers the factory during static
// initialisation, so the page can be created by name with no call from elsewhere. The token
// arrives as a route value and is checked in the page's constructor.
const bool kSharedPlanPageRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("SharedPlanPage"), [](const PageArgs& args) -> QWidget* {
        return new SharedPlanPage(args.container, args.values.value(QStringLiteral("token")).toString());
    });
    return true;
}();

}  // namespace shared_plan
