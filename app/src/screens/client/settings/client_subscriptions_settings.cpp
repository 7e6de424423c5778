/*
 * Builds three groups of rows: the gym membership, the plans bought from trainers and the payment
 * receipts. Each group is a widget whose rebuild() empties one column and fills it again from the
 * state held in its members, while its _load() coroutine fetches that state from the client
 * service, stores it and calls rebuild(). A failed reload leaves the data of an earlier successful
 * one in place, so the retry row appears while nothing has been read yet. The coroutines that use
 * the widget after a wait hold a QPointer to it and check it on resuming, because the page may be
 * closed in the meantime. The subscription_text functions turn JSON fields into display texts and
 * mostly answer nullopt for what they can't read, which lets a row leave that part out.
 */
#include "screens/client/settings/client_subscriptions_settings.h"
#include "core/json.h"
#include "utils/number_text.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_profile.h"
#include "platform/crash_reporting.h"
#include "providers/client_data_providers.h"
#include "providers/client_service_provider.h"
#include "screens/client/settings/profile_membership_sheets.h"
#include "screens/profiles/user_profile_screen.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/external_links.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/card_payments/purchase_flow.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/library/trainer_plans_list.h"
#include "utils/calendar_names.h"
#include "providers/session_providers.h"
#include "services/money_intents.h"
#include "widgets/card_payments/trainer_plan_purchase.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

namespace {

// With 5 receipts all are listed and there is no button; with 6, five are listed and the button
// offers all 6.
constexpr int kReceiptsShown = 5;

// Accepts JSON numbers and nothing else: the string "29.90" gives nullopt rather than being
// converted.
std::optional<double> numberOf(const QJsonValue& value) {
    if (value.isDouble()) return value.toDouble();
    return std::nullopt;
}

// Accepts a JSON number without a fraction: 1250 passes, 1250.5 doesn't. The 9.0e15 bound lies
// just under 2^53, up to which a double holds every integer exactly, so the conversion can't
// change the value.
std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) return std::nullopt;
    return json::clampToInt64(d);
}

// Reads an id that may arrive as a string or as a number: "42" and 42 both give "42". Fifteen
// significant digits write integers of up to 15 digits in full; a longer one would turn into
// exponent form. A missing, null or boolean value gives an empty string, which callers take as "no
// id".
QString textOf(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

// A failed first load of a group: the kit's load error as a row, the
// group's title over "Impossibile caricare" and "Riprova".
QWidget* loadFailedRow(const QString& title, std::function<void()> retry) {
    LoadErrorView::Options failed;
    failed.inRow = true;
    failed.heading = title;
    failed.dangerMessage = true;
    failed.retryName = QStringLiteral("subscriptionAction_Riprova");
    auto* row = new LoadErrorView(AppLang::t(QStringLiteral("Impossibile caricare")), failed);
    row->setObjectName(QStringLiteral("subscriptionLoadFailed"));
    // The vertical room of the other rows of the group.
    row->layout()->setContentsMargins(0, px(6), 0, px(6));
    // The row is both sender and context, so the connection and the captured callback end with the
    // row when a rebuild replaces it.
    QObject::connect(row, &LoadErrorView::retryRequested, row, [retry = std::move(retry)] {
        if (retry) retry();
    });
    return row;
}

}  // namespace

namespace subscription_text {

// Takes the day as the text writes it, without moving it to the local time zone:
// "2025-03-31T23:30:00Z" stays 31 March everywhere. Nullopt covers absent, empty and unreadable
// text alike.
std::optional<QDate> writtenDate(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->trimmed();
    static const QRegularExpression kDay(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch m = kDay.match(t.left(10));
    if (!m.hasMatch()) return std::nullopt;
    // The pattern checks digits alone, so "2025-02-30" gets this far and is turned down by
    // isValid().
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid()) return std::nullopt;
    // A time after the day must be readable too.
    if (t.size() > 10 && !parseServerTime(t)) return std::nullopt;
    return day;
}

// Formats the day without a leading zero and with the month's name in the app's language:
// "2025-03-05" becomes 5, the name of March, 2025.
std::optional<QString> date(const std::optional<QString>& text) {
    const std::optional<QDate> day = writtenDate(text);
    if (!day) return std::nullopt;
    const QString month = calendar_names::month(std::clamp(day->month(), 1, 12), AppLang::isEnglish());
    return QStringLiteral("%1 %2 %3").arg(day->day()).arg(month).arg(day->year());
}

// Prefers the text carried by the error. If none is found, or looking for it throws, the fallback
// is used, so a caller can pass any caught exception and still have something to show.
QString detail(std::exception_ptr error, const QString& fallback) {
    try {
        if (const std::optional<QString> text = apiErrorDetail(error)) return *text;
    } catch (...) {
    }
    return fallback;
}

// The price is in euros, not cents as in receiptAmount(). An interval other than month, year or
// week leaves the label empty, and trimmed() then removes the space that was put before it.
std::optional<QString> gymPlanPrice(const QJsonObject& plan) {
    const std::optional<double> price = numberOf(plan.value(QLatin1String("price")));
    if (!price) return std::nullopt;
    const QString interval = plan.value(QLatin1String("billing_interval")).toString();
    QString label;
    if (interval == QLatin1String("month")) label = AppLang::t(QStringLiteral("al mese"));
    else if (interval == QLatin1String("year")) label = AppLang::t(QStringLiteral("all'anno"));
    else if (interval == QLatin1String("week")) label = AppLang::t(QStringLiteral("a settimana"));
    return QString(number_text::priceOfEuros(*price) + QLatin1Char(' ') + label).trimmed();
}

// Works from whole cents: 1250 in "usd" gives "USD " followed by 12.5 written with two decimals,
// while euros go through the shared price format. A missing currency counts as euro; a missing or
// fractional amount gives nullopt, and the receipt row then has no amount.
std::optional<QString> receiptAmount(const QJsonObject& receipt) {
    const std::optional<qint64> cents = integerOf(receipt.value(QLatin1String("amount_cents")));
    if (!cents) return std::nullopt;
    QString currency = receipt.value(QLatin1String("currency")).toString().toLower();
    if (currency.isEmpty()) currency = QStringLiteral("eur");
    if (currency == QLatin1String("eur")) return number_text::price(*cents);
    return currency.toUpper() + QLatin1Char(' ') + number_text::fixed(double(*cents) / 100.0, 2);
}

}  // namespace subscription_text

// Read when a row is built, so the choice between the two colours follows the theme at that
// moment.
QColor subscriptionAmber() { return ClientColors::isLight() ? ClientColors::amber() : ClientColors::warning(); }

// ---- SubscriptionRow -------------------------------------------------------

SubscriptionRow::SubscriptionRow(const QString& title, const std::optional<QString>& subtitle, std::optional<QColor> subtitleColor,
                                 QWidget* trailing, const QList<Action>& actions, QWidget* parent)
    : QWidget(parent) {
    // A default name; callers that need to tell their rows apart replace it after construction.
    setObjectName(QStringLiteral("subscriptionRow"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, px(6), 0, px(6));
    line->setSpacing(px(10));
    auto* text = new QVBoxLayout();
    text->setSpacing(px(2));
    QLabel* titleLabel = ui::text(title, ui::TextStyle::of(14, 600, ClientColors::textPrimary()), this);
    titleLabel->setObjectName(QStringLiteral("subscriptionRowTitle"));
    titleLabel->setWordWrap(true);
    text->addWidget(titleLabel);
    if (subtitle) {
        // Passing a colour also raises the weight from 400 to 600, so a cancelled plan stands out
        // by more than its hue.
        QLabel* sub = ui::text(*subtitle, ui::TextStyle::of(12.5, subtitleColor ? 600 : 400,
                                                            subtitleColor.value_or(ClientColors::textSecondary())),
                               this);
        sub->setObjectName(QStringLiteral("subscriptionRowSubtitle"));
        sub->setWordWrap(true);
        text->addWidget(sub);
    }
    line->addLayout(text, 1);
    if (trailing) {
        // The row takes ownership here; callers create the trailing widget without a parent and
        // must not delete it themselves.
        trailing->setParent(this);
        line->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    for (const Action& a : actions) {
        // The label is the Italian key. The button shows its translation, but the object name
        // below keeps the raw key, so a lookup by name works in either language.
        QWidget* button = settingsActionButton(AppLang::tIn("subscriptions", a.label), a.onPressed, a.danger, this);
        button->setObjectName(QStringLiteral("subscriptionAction_") + a.label);
        line->addWidget(button, 0, Qt::AlignVCenter);
    }
}

// ---- Gym membership --------------------------------------------------------

GymSubscriptionRows::GymSubscriptionRows(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("gymSubscriptionRows"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(4));
    // Changes of the bundle go through requestRebuild(), while the first fill below is direct, so
    // the widget has content as soon as it is constructed.
    m_container.watch(clientDataProvider, this, [this](const core::AsyncValue<ClientProfile>&) { requestRebuild(); });
    rebuild();
}

void GymSubscriptionRows::requestRebuild() {
    // Several changes before the event loop runs again lead to one rebuild. The flag is cleared
    // before rebuild() starts, so a request made during it queues another instead of being lost.
    // With this widget as the timer's context, nothing fires after its deletion.
    if (m_rebuildQueued) return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

// The cases run from least to most known, and each returns early: no profile, no gym, first load
// pending, first load failed, member without a subscription, and last the subscription with its
// renewal row. Later cases rely on the earlier ones having been ruled out.
void GymSubscriptionRows::rebuild() {
    ui::clear(m_column);
    const core::AsyncValue<ClientProfile> bundle = m_container.read(clientDataProvider);
    if (!bundle.hasValue()) {
        // An error counts once no load is running; while a retry is under way the loading line is
        // shown instead.
        if (bundle.hasError() && !bundle.isLoading()) {
            // The membership could not be read: never "Caricamento…" for ever.
            core::ProviderContainer* container = &m_container;
            // The callback needs the container alone. Invalidating the provider is enough, since
            // the watch set up in the constructor brings the new state back to rebuild().
            m_column->addWidget(loadFailedRow(AppLang::t(QStringLiteral("La tua palestra")), [container] {
                container->invalidate(clientDataProvider);
            }));
            return;
        }
        m_column->addWidget(settingsLoadingLine());
        return;
    }
    const ClientProfile profile = bundle.value();
    const QString gymId = profile.gymId.value_or(QString());
    if (gymId.isEmpty()) {
        m_column->addWidget(new SubscriptionRow(AppLang::t(QStringLiteral("Nessuna palestra")),
                                                AppLang::t(QStringLiteral("Quando entri in una palestra, il suo abbonamento compare qui.")),
                                                std::nullopt, nullptr, {}));
        return;
    }
    QPointer<GymSubscriptionRows> self(this);
    // Starts a load once per gym id. The id is stored before the timer is set, so rebuilds that
    // happen before the load begins don't queue a second one, and the rebuild that ends _load()
    // doesn't start an endless cycle.
    if (m_lastGymId != gymId) {
        m_lastGymId = gymId;
        QTimer::singleShot(0, this, [self, gymId] {
            if (self) platform::runDetached(self->_load(gymId));
        });
    }
    // m_loaded says that a load has ended, well or badly; m_loadedOnce says that one has
    // succeeded. Both are needed to tell "still waiting" from "failed and nothing to show".
    if (!m_loaded) {
        m_column->addWidget(settingsLoadingLine());
        return;
    }
    const QString title = profile.gymName && !profile.gymName->isEmpty() ? *profile.gymName : AppLang::t(QStringLiteral("La tua palestra"));
    if (!m_loadedOnce) {
        // The retry must call _load() itself: the gym id hasn't changed, so a plain rebuild would
        // not start one.
        m_column->addWidget(loadFailedRow(title, [self, gymId] {
            if (self) platform::runDetached(self->_load(gymId));
        }));
        return;
    }
    // Here the load succeeded and returned no subscription, which is a normal state and not an
    // error. The row then offers leaving the gym; with a subscription it offers the management
    // sheet instead.
    if (!m_subscription) {
        m_column->addWidget(new SubscriptionRow(title, AppLang::t(QStringLiteral("Sei iscritto: l'abbonamento lo paghi in palestra.")),
                                                std::nullopt, nullptr,
                                                {{QStringLiteral("Esci"),
                                                  [self, profile] {
                                                      if (self) platform::runDetached(self->_leave(profile));
                                                  },
                                                  true}}));
        return;
    }
    const QJsonObject plan = m_subscription->value(QLatin1String("plan")).toObject();
    QStringList parts;
    const QString planName = plan.value(QLatin1String("name")).toString();
    if (!planName.isEmpty()) parts << planName;
    if (const std::optional<QString> price = subscription_text::gymPlanPrice(plan)) parts << *price;
    // Name and price are each optional: both give "name · price", one stands alone without the
    // separator, and neither leaves the general text.
    const QString subtitle = parts.isEmpty() ? AppLang::t(QStringLiteral("Abbonamento attivo")) : parts.join(QStringLiteral(" · "));
    core::ProviderContainer* container = &m_container;
    auto* first = new SubscriptionRow(title, subtitle, std::nullopt, nullptr,
                                      {{QStringLiteral("Gestisci"), [self, container, gymId] {
                                            if (!self) return;
                                            // A change in the sheet refreshes the bundle and this row.
                                            auto onChanged = [self, container, gymId] {
                                                // The sheet may report a change after these rows are
                                                // gone. When they are still there, the load is
                                                // started explicitly, because an unchanged gym id
                                                // doesn't trigger one in rebuild().
                                                if (!self) return;
                                                container->invalidate(clientDataProvider);
                                                platform::runDetached(self->_load(gymId));
                                            };
                                            platform::runDetached(showGymSubscriptionSheet(self, *container, gymId, onChanged));
                                        }}});
    first->setObjectName(QStringLiteral("gymSubscriptionRow"));
    m_column->addWidget(first);
    // A missing period end reads as an empty string, for which date() answers nullopt, so the
    // renewal row is left out rather than shown without a day.
    if (const std::optional<QString> day =
            subscription_text::date(m_subscription->value(QLatin1String("current_period_end")).toString())) {
        const bool cancelled = m_subscription->value(QLatin1String("cancel_at_period_end")).toBool();
        const QVariantMap args{{QStringLiteral("d"), *day}};
        auto* renewal = new SubscriptionRow(
            AppLang::t(QStringLiteral("Rinnovo")),
            cancelled ? AppLang::tArgs(QStringLiteral("Disdetto: finisce il {d}."), args)
                      : AppLang::tArgs(QStringLiteral("Si rinnova il {d}."), args),
            cancelled ? std::optional<QColor>(subscriptionAmber()) : std::nullopt, nullptr, {});
        renewal->setObjectName(QStringLiteral("gymRenewalRow"));
        m_column->addWidget(renewal);
    }
}

// The answer is kept in locals until the widget is known to exist; members are written after that
// check. The gym id is taken by value so that it lives in the coroutine across the wait.
QCoro::Task<void> GymSubscriptionRows::_load(QString gymId) {
    QPointer<GymSubscriptionRows> self(this);
    m_lastGymId = gymId;
    ++m_loads;
    std::optional<QJsonObject> subscription;
    bool ok = true;
    try {
        subscription = co_await m_container.read(clientServiceProvider)->getMyGymSubscription(gymId);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    // A successful answer replaces the stored one even when it is empty, so a subscription that
    // has ended disappears. A failure leaves m_subscription as it was.
    if (ok) {
        m_subscription = subscription;
        m_loadedOnce = true;
    }
    m_loaded = true;
    rebuild();
}

// The profile is a copy owned by the coroutine. A rebuild while the dialog is open can remove the
// row whose callback supplied it, so a reference could be left dangling.
QCoro::Task<void> GymSubscriptionRows::_leave(ClientProfile profile) {
    QPointer<GymSubscriptionRows> self(this);
    const QString gym = profile.gymName && !profile.gymName->isEmpty() ? *profile.gymName : AppLang::t(QStringLiteral("la palestra"));
    ConfirmDialogOptions options;
    options.cancelLabel = AppLang::t(QStringLiteral("Resta iscritto"));
    options.confirmLabel = AppLang::t(QStringLiteral("Esci dalla palestra"));
    options.danger = true;
    const QString title = AppLang::tArgs(QStringLiteral("Uscire da {gym}?"), {{QStringLiteral("gym"), gym}});
    const QString body = AppLang::t(QStringLiteral("Non sarai più iscritto alla palestra e perderai il trainer e il nutrizionista "
                                                   "assegnati, insieme ai loro programmi."));
    const std::optional<bool> answer = co_await showConfirmDialog(this, title, body, options);
    // Both an explicit refusal and an empty answer differ from true and stop here, before anything
    // is sent.
    if (!self || answer != true) co_return;
    core::ProviderContainer* container = &m_container;
    std::exception_ptr failure;
    try {
        co_await container->read(clientServiceProvider)->leaveGym();
    } catch (...) {
        // The exception is stored rather than handled in the catch block, so that the check on the
        // widget comes first for success and failure alike.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showAppToast(this, subscription_text::detail(failure, AppLang::t(QStringLiteral("Impossibile uscire dalla palestra"))),
                     ToastOptions{.isError = true});
        co_return;
    }
    // No member is reset by hand: the refreshed profile arrives through the watch, and rebuild()
    // then shows the state without a gym.
    container->invalidate(clientDataProvider);
    showAppToast(this, AppLang::t(QStringLiteral("Sei uscito dalla palestra.")));
}

// ---- Professional plans ----------------------------------------------------

TrainerSubscriptionRows::TrainerSubscriptionRows(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("trainerSubscriptionRows"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(4));
    // Draws the loading line at once and leaves the request to the next turn of the event loop.
    // This group watches no provider, so later refreshes come from retrying, cancelling or
    // resuming.
    rebuild();
    QPointer<TrainerSubscriptionRows> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) platform::runDetached(self->_load());
    });
}

QCoro::Task<void> TrainerSubscriptionRows::_load() {
    QPointer<TrainerSubscriptionRows> self(this);
    std::optional<QList<QJsonObject>> list;
    try {
        list = co_await m_container.read(clientServiceProvider)->getActiveTrainerSubscriptions();
    } catch (...) {
    }
    if (!self) co_return;
    // Passes on a list that has just been read. After a failed read nothing is settled, not even
    // against the older list still held in m_subscriptions.
    if (list) trainer_plan_purchase::settleRunning(*m_container.read(moneyIntentsProvider), *list);
    // m_failed describes the latest load, but rebuild() looks at it only while no list has ever
    // arrived; after that, a failed reload keeps the rows shown.
    if (list) m_subscriptions = list;
    m_failed = !list;
    rebuild();
}

void TrainerSubscriptionRows::rebuild() {
    ui::clear(m_column);
    QPointer<TrainerSubscriptionRows> self(this);
    if (!m_subscriptions) {
        if (m_failed)
            m_column->addWidget(loadFailedRow(AppLang::t(QStringLiteral("Piani dei trainer")), [self] {
                if (self) platform::runDetached(self->_load());
            }));
        else m_column->addWidget(settingsLoadingLine());
        return;
    }
    if (m_subscriptions->isEmpty()) {
        m_column->addWidget(new SubscriptionRow(AppLang::t(QStringLiteral("Nessun trainer personale")),
                                                AppLang::t(QStringLiteral("I piani dei trainer si scelgono dal loro profilo.")),
                                                std::nullopt, nullptr, {}));
        return;
    }
    core::ProviderContainer* container = &m_container;
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QJsonObject& sub : std::as_const(*m_subscriptions)) {
        QString title = sub.value(QLatin1String("offering_title")).toString();
        if (title.isEmpty()) title = AppLang::t(QStringLiteral("Piano"));
        const QString username = sub.value(QLatin1String("trainer_username")).toString();
        if (!username.isEmpty()) title += QStringLiteral(" · @") + username;
        const std::optional<QString> day = subscription_text::date(sub.value(QLatin1String("current_period_end")).toString());
        const bool cancelled = sub.value(QLatin1String("cancel_at_period_end")).toBool();
        QString subtitle;
        if (cancelled) {
            subtitle = day ? AppLang::tArgs(QStringLiteral("Disdetto: finisce il {d}"), {{QStringLiteral("d"), *day}})
                           : AppLang::t(QStringLiteral("Disdetto"));
        } else {
            const QJsonValue interval = sub.value(QLatin1String("interval"));
            // The price is the one recorded at purchase. A price that isn't a number, or an
            // interval that isn't a string, is passed on as nullopt.
            subtitle = trainerPlanPriceLine(numberOf(sub.value(QLatin1String("price_at_purchase"))),
                                            interval.isString() ? std::optional<QString>(interval.toString()) : std::nullopt);
            if (day) subtitle += QStringLiteral(" · ") + AppLang::tArgs(QStringLiteral("si rinnova il {d}"), {{QStringLiteral("d"), *day}});
        }
        QList<SubscriptionRow::Action> actions;
        const QString trainerId = textOf(sub, "trainer_id");
        if (!trainerId.isEmpty()) {
            actions.append({QStringLiteral("Profilo"), [self, container, trainerId] {
                                if (self) platform::runDetached(pushInPlaceRaw(self, new UserProfileScreen(*container, trainerId)));
                            }});
        }
        // A plan has one of the two actions, never both. Each callback holds its own copy of the
        // subscription, since a reload replaces the list it came from.
        if (cancelled)
            actions.append({QStringLiteral("Riattiva"), [self, sub] {
                                if (self) platform::runDetached(self->_resume(sub));
                            }});
        else
            actions.append({QStringLiteral("Annulla"),
                            [self, sub] {
                                if (self) platform::runDetached(self->_cancel(sub));
                            },
                            true});
        auto* row = new SubscriptionRow(title, subtitle, cancelled ? std::optional<QColor>(subscriptionAmber()) : std::nullopt,
                                        nullptr, actions);
        row->setObjectName(QStringLiteral("trainerSubscription_") + textOf(sub, "id"));
        m_column->addWidget(row);
    }
}

QCoro::Task<void> TrainerSubscriptionRows::_cancel(QJsonObject subscription) {
    QPointer<TrainerSubscriptionRows> self(this);
    // Worked out once, before the dialog, so the question and the closing message name the same
    // day or both fall back to the wording without one.
    const std::optional<QString> day = subscription_text::date(subscription.value(QLatin1String("current_period_end")).toString());
    ConfirmDialogOptions options;
    options.cancelLabel = AppLang::t(QStringLiteral("Indietro"));
    options.confirmLabel = AppLang::t(QStringLiteral("Annulla il piano"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Annullare il piano?"));
    const QString body =
        day ? AppLang::tArgs(QStringLiteral("Resta attivo fino al {d}, poi si chiude e non paghi più."), {{QStringLiteral("d"), *day}})
            : AppLang::t(QStringLiteral("Resta attivo fino alla fine del periodo già pagato, poi si chiude e non paghi più."));
    const std::optional<bool> answer = co_await showConfirmDialog(this, title, body, options);
    if (!self || answer != true) co_return;
    core::ProviderContainer* container = &m_container;
    const QString id = textOf(subscription, "id");
    const QString message =
        day ? AppLang::tArgs(QStringLiteral("Avrai accesso al piano fino al {d}."), {{QStringLiteral("d"), *day}})
            : AppLang::t(QStringLiteral("Avrai accesso fino alla fine del periodo pagato."));
    std::function<void()> onDone = [self] {
        if (self) platform::runDetached(self->_load());
    };
    // This lambda is itself a coroutine, and its captures live in the closure, not in the task it
    // returns. The closure must therefore outlive the task; the local variable stays alive here
    // until runCancelFlow() has finished. It captures the container and the id, so the request
    // doesn't touch the widget.
    std::function<QCoro::Task<void>()> action = [container, id]() -> QCoro::Task<void> {
        co_await container->read(clientServiceProvider)->cancelTrainerSubscription(id);
    };
    co_await runCancelFlow(this, onDone, action, AppLang::t(QStringLiteral("Annullamento in corso")), message,
                           AppLang::t(QStringLiteral("Cancellazione programmata")));
}

// Runs without a confirmation, unlike _cancel().
QCoro::Task<void> TrainerSubscriptionRows::_resume(QJsonObject subscription) {
    QPointer<TrainerSubscriptionRows> self(this);
    std::exception_ptr failure;
    try {
        co_await m_container.read(clientServiceProvider)->resumeTrainerSubscription(textOf(subscription, "id"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showAppToast(this, subscription_text::detail(failure, AppLang::t(QStringLiteral("Non sono riuscito a riattivarlo. Riprova."))),
                     ToastOptions{.isError = true});
        co_return;
    }
    showAppToast(this, AppLang::t(QStringLiteral("Piano riattivato: si rinnova come prima.")));
    // The list is read again instead of changing the flag locally, so the row shows what the
    // service now reports.
    platform::runDetached(_load());
}

// ---- Receipts --------------------------------------------------------------

ReceiptRows::ReceiptRows(core::ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("receiptRows"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(4));
    // Same order as in the trainer rows: the loading line first, then the request once the event
    // loop runs.
    rebuild();
    QPointer<ReceiptRows> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) platform::runDetached(self->_load());
    });
}

QCoro::Task<void> ReceiptRows::_load() {
    QPointer<ReceiptRows> self(this);
    std::optional<QList<QJsonObject>> list;
    try {
        list = co_await m_container.read(clientServiceProvider)->getMyReceipts();
    } catch (...) {
    }
    if (!self) co_return;
    // An empty list is a successful answer and leads to "Nessuna ricevuta"; a null optional means
    // that nothing has been read so far.
    if (list) m_receipts = list;
    m_failed = !list;
    rebuild();
}

void ReceiptRows::rebuild() {
    ui::clear(m_column);
    QPointer<ReceiptRows> self(this);
    if (!m_receipts) {
        if (m_failed)
            m_column->addWidget(loadFailedRow(AppLang::t(QStringLiteral("Ricevute")), [self] {
                if (self) platform::runDetached(self->_load());
            }));
        else m_column->addWidget(settingsLoadingLine());
        return;
    }
    if (m_receipts->isEmpty()) {
        m_column->addWidget(new SubscriptionRow(AppLang::t(QStringLiteral("Nessuna ricevuta")),
                                                AppLang::t(QStringLiteral("Le ricevute dei pagamenti fatti in app compaiono qui.")),
                                                std::nullopt, nullptr, {}));
        return;
    }
    // With 12 receipts this is 5 at first and 12 once m_showAll is set. A reload doesn't reset
    // m_showAll, so an expanded list stays expanded. The rows keep the order in which the list
    // arrived.
    const qsizetype visible = m_showAll ? m_receipts->size() : std::min<qsizetype>(kReceiptsShown, m_receipts->size());
    for (qsizetype i = 0; i < visible; ++i) {
        const QJsonObject& receipt = m_receipts->at(i);
        std::optional<QString> day;
        // The field holds seconds since the epoch. fromSecsSinceEpoch() gives local time, so the
        // ISO text starts with the user's own day, unlike the period ends, whose day is taken as
        // written.
        if (const std::optional<qint64> created = integerOf(receipt.value(QLatin1String("created"))))
            day = subscription_text::date(QDateTime::fromSecsSinceEpoch(*created).toString(Qt::ISODate));
        QString title = receipt.value(QLatin1String("description")).toString();
        if (title.isEmpty()) title = AppLang::t(QStringLiteral("Pagamento"));
        QStringList parts;
        const QString code = receipt.value(QLatin1String("receipt_code")).toString();
        if (!code.isEmpty()) parts << code;
        if (day) parts << *day;
        QWidget* trailing = nullptr;
        // The label is created without a parent because SubscriptionRow adopts it. Without a
        // readable amount the pointer stays null and the row has no trailing widget.
        if (const std::optional<QString> amount = subscription_text::receiptAmount(receipt)) {
            QLabel* label = ui::text(*amount, ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
            label->setObjectName(QStringLiteral("receiptAmount"));
            trailing = label;
        }
        QList<SubscriptionRow::Action> actions;
        const QJsonValue url = receipt.value(QLatin1String("receipt_url"));
        // The link is copied into the callback, so opening it doesn't depend on the receipt still
        // being in the list.
        if (url.isString() && !url.toString().isEmpty()) {
            const QString link = url.toString();
            actions.append({QStringLiteral("Apri"), [self, link] {
                                if (self) self->_open(link);
                            }});
        }
        auto* row = new SubscriptionRow(title, parts.join(QStringLiteral(" · ")), std::nullopt, trailing, actions);
        row->setObjectName(QStringLiteral("receiptRow"));
        m_column->addWidget(row);
    }
    // The button gives the full count, not the number still hidden: 12 receipts read "(12)"
    // although 5 are already visible.
    if (visible < m_receipts->size()) {
        auto* more = new AppActionButton(
            AppLang::tArgs(QStringLiteral("Mostra tutte ({n})"), {{QStringLiteral("n"), int(m_receipts->size())}}), [self] {
                if (!self) return;
                self->m_showAll = true;
                self->rebuild();
            });
        more->setObjectName(QStringLiteral("receiptsShowAll"));
        m_column->addSpacing(px(4));
        m_column->addWidget(more, 0, Qt::AlignLeft);
    }
}

void ReceiptRows::_open(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    // A link that strict parsing rejects ends here without a message; the toast below is for one
    // that parses but that openWebLink() doesn't open.
    if (!url.isValid()) return;
    // Only a web page is opened (https, or http on this machine).
    if (!openWebLink(link)) showAppToast(this, AppLang::t(QStringLiteral("Impossibile aprire la ricevuta")), ToastOptions{.isError = true});
}
