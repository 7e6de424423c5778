// The flows of the trainer's plans page: the offering editor (create,
// change, pause, delete a plan sold directly to clients), the session-rate
// dialog and the gym picker of trainers who work for several gyms.

#include "screens/trainer/trainer_plans_section.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/user.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/trainer_plans_rules.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/shell/settings_frame.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tp = trainer_plans;

namespace {

// Each key is what the service receives as the interval, and each label goes through AppLang when
// its chip is built. The chips appear in this order. intervalSuffix in the rules knows the same
// four keys, so a key added only here would show its price without a suffix.
const struct {
    const char* key;
    const char* label;
} kOfferingIntervals[] = {{"monthly", "Mensile"}, {"trimester", "Trimestrale"}, {"quadrimester", "Quadrimestrale"}, {"yearly", "Annuale"}};

// The reply's "detail" when it gives one, else "Errore: {e}".
QString offeringErrorText(std::exception_ptr error) {
    if (const std::optional<QString> detail = apiErrorDetail(error)) return *detail;
    return AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(error)}});
}

// The update's body: every field, the description even when empty.
QJsonObject offeringUpdateBody(const QString& title, const QString& description, double price, const QString& interval, bool active) {
    // The active flag is always part of the body, so saving a new title also sends the current
    // position of the switch.
    return QJsonObject{{"title", title}, {"description", description}, {"price", price}, {"interval", interval}, {"is_active", active}};
}

QLabel* editorLabel(const QString& text) {
    QLabel* label = ui::text(text, ui::TextStyle::of(12, 600, ClientColors::textSecondary()));
    label->setContentsMargins(0, px(4), 0, 0);
    return label;
}

// One form for both creating and editing: m_existing decides the heading, the active switch, the
// delete button and which request is sent. Title, description and price stay in their fields until
// _save reads them, while the interval and the active flag are kept in members by the chip and
// switch handlers. _save and _delete only build a request; run sends it and handles its outcome.
class OfferingEditorSheet : public QWidget {
public:
    using Reload = std::function<QCoro::Task<void>()>;

    // The container is held by reference and so has to outlive the sheet. On creation o is an
    // empty object, so the lookups below find nothing and the form starts from its defaults.
    OfferingEditorSheet(core::ProviderContainer& container, std::optional<QJsonObject> existing, Reload reload)
        : m_container(container), m_existing(std::move(existing)), m_reload(std::move(reload)) {
        setObjectName(QStringLiteral("offeringEditor"));
        const QJsonObject o = m_existing.value_or(QJsonObject());
        // A missing or non-string interval starts as monthly. A string outside the four known keys
        // is kept: no chip is highlighted, and the value is sent back unchanged unless a chip is
        // tapped.
        m_interval = o.contains(QLatin1String("interval")) && o.value(QLatin1String("interval")).isString()
                         ? o.value(QLatin1String("interval")).toString()
                         : QStringLiteral("monthly");
        m_active = tp::offeringActive(o);
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 22, 12, 22, 22);
        column->setSpacing(px(6));
        column->addWidget(kitGrabHandle(), 0, Qt::AlignHCenter);
        column->addWidget(ui::text(m_existing ? AppLang::t(QStringLiteral("Modifica Piano")) : AppLang::t(QStringLiteral("Nuovo Piano")),
                                   ui::TextStyle::of(18, 700, ClientColors::textPrimary())));
        column->addWidget(editorLabel(AppLang::t(QStringLiteral("Titolo"))));
        m_title = settingsDialogField(AppLang::t(QStringLiteral("es. Online PT")), tp::textOf(o.value(QLatin1String("title"))));
        m_title->setObjectName(QStringLiteral("offeringTitleField"));
        column->addWidget(m_title);
        column->addWidget(editorLabel(AppLang::t(QStringLiteral("Descrizione (opzionale)"))));
        m_description = settingsDialogTextArea(AppLang::t(QStringLiteral("Cosa è incluso?")),
                                               tp::textOf(o.value(QLatin1String("description"))), 58, this);
        m_description->setObjectName(QStringLiteral("offeringDescriptionField"));
        column->addWidget(m_description);
        column->addWidget(editorLabel(AppLang::t(QStringLiteral("Prezzo (€)"))));
        // The price as received: 49.99 stays 49.99, 50 stays 50.
        const QJsonValue price = o.value(QLatin1String("price"));
        // Only a JSON number fills the field. Anything else leaves it blank, and _save then asks
        // for a price.
        m_price = settingsDialogField(QStringLiteral("49.99"), price.isDouble() ? tp::textOf(price) : QString());
        m_price->setObjectName(QStringLiteral("offeringPriceField"));
        // The hint only suggests a keyboard to the input method and filters nothing, so the real
        // check is readAmount in _save.
        m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(m_price);
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Minimo 0,50 € (limite Stripe)")),
                                   ui::TextStyle::of(11, 400, ClientColors::textTertiary())));
        column->addWidget(editorLabel(AppLang::t(QStringLiteral("Frequenza"))));
        auto* chips = new QWidget(this);
        auto* wrap = new WrapLayout(px(8), px(8), chips);
        for (const auto& interval : kOfferingIntervals) {
            const QString key = QString::fromLatin1(interval.key);
            // The key is captured by value because the loop's copy is gone by the time of a tap. A
            // tap changes only the member and the highlighting; nothing is sent before saving.
            auto* chip = new AppActionButton(AppLang::t(QString::fromUtf8(interval.label)), [this, key] {
                m_interval = key;
                refreshChips();
            });
            chip->setObjectName(QStringLiteral("offeringInterval_") + key);
            wrap->addWidget(chip);
            m_chips.append({key, chip});
        }
        column->addWidget(chips);
        // Runs once after the loop, when m_chips is complete, to highlight the starting interval.
        refreshChips();
        // The switch exists only when editing, since the creation request carries no active flag.
        if (m_existing) {
            auto* row = new QHBoxLayout();
            row->addWidget(ui::text(AppLang::t(QStringLiteral("Piano attivo")), ui::TextStyle::of(14, 500, ClientColors::textPrimary())), 1);
            m_activeSwitch = new AppSwitch(m_active);
            m_activeSwitch->setObjectName(QStringLiteral("offeringActiveSwitch"));
            // The handler records the new state and puts the switch in that position itself. The
            // change reaches the service only with the next save.
            m_activeSwitch->setOnToggled([this](bool on) {
                m_active = on;
                m_activeSwitch->setOn(on);
            });
            row->addWidget(m_activeSwitch);
            column->addSpacing(px(6));
            column->addLayout(row);
        }
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(px(10));
        if (m_existing) {
            // A tap handler cannot await, so the coroutine is started detached; run catches the
            // request's errors itself.
            m_delete = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [this] { platform::runDetached(_delete()); },
                                           AppActionVariant::danger);
            m_delete->setObjectName(QStringLiteral("offeringDelete"));
            m_delete->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            buttons->addWidget(m_delete, 1);
        }
        m_save = new PrimaryButton(AppLang::t(QStringLiteral("Salva")), [this] { platform::runDetached(_save()); });
        m_save->setObjectName(QStringLiteral("offeringSave"));
        m_save->setFullWidth(true);
        // With stretches 1 and 2 the delete button gets about a third of the row and this one the
        // rest; on creation it has the row to itself.
        buttons->addWidget(m_save, 2);
        column->addSpacing(px(10));
        column->addLayout(buttons);
    }

    // Checks the form, copies its values and passes a request to run. The checks go from general
    // to specific: "abc" or "0" stops at the first message, "0,30" is read as 0.3 and stops at the
    // minimum, and "0,50" passes.
    QCoro::Task<void> _save() {
        // _delete tests the same flag, so a save and a deletion cannot overlap, and a second tap
        // during a request does nothing.
        if (m_saving) co_return;
        const QString title = m_title->text().trimmed();
        const std::optional<double> price = tp::readAmount(m_price->text());
        if (title.isEmpty() || !price || *price <= 0) {
            showAppToast(this, AppLang::t(QStringLiteral("Titolo e prezzo sono obbligatori")));
            co_return;
        }
        if (*price < 0.5) {
            showAppToast(this, AppLang::t(QStringLiteral("Il prezzo minimo è 0,50 €")));
            co_return;
        }
        const QString description = m_description->toPlainText().trimmed();
        const std::optional<QJsonObject> existing = m_existing;
        const QJsonObject body = offeringUpdateBody(title, description, *price, m_interval, m_active);
        const QString interval = m_interval;
        const double amount = *price;
        // The lambda captures copies and not the sheet, which may be closed while the request is
        // under way. Being a coroutine, it reads its captures from the closure object after each
        // suspension, so that object must live until the request ends; run ensures this by taking
        // the function by value into its own frame.
        std::function<QCoro::Task<void>(TrainerService&)> request = [existing, body, title, description, interval,
                                                                     amount](TrainerService& service) -> QCoro::Task<void> {
            if (!existing) {
                // Creation sends the separate values and leaves body unused.
                co_await service.createOffering(description, interval, title, amount);
                co_return;
            }
            const QJsonValue id = existing->value(QLatin1String("id"));
            // Thrown inside the coroutine, this surfaces at the await in run and is shown like a
            // failed request, without the service being called.
            if (!id.isString()) throw std::runtime_error("offering without an id");
            co_await service.updateOffering(id.toString(), body);
        };
        co_await run(std::move(request));
    }

    QCoro::Task<void> _delete() {
        if (m_saving || !m_existing) co_return;
        // The id is taken here but checked inside the request, so a missing one ends in the same
        // error message as a refusal by the service.
        const QJsonValue id = m_existing->value(QLatin1String("id"));
        std::function<QCoro::Task<void>(TrainerService&)> request = [id](TrainerService& service) -> QCoro::Task<void> {
            if (!id.isString()) throw std::runtime_error("offering without an id");
            co_await service.deleteOffering(id.toString());
        };
        co_await run(std::move(request));
    }

private:
    // One request at a time; on success the sheet closes and the page reloads.
    QCoro::Task<void> run(std::function<QCoro::Task<void>(TrainerService&)> request) {
        // The user can dismiss the sheet during the request. After the await no member may be
        // touched until this pointer has been checked.
        QPointer<OfferingEditorSheet> self(this);
        m_saving = true;
        refreshBusy();
        // Service and reload function are copied into the coroutine's frame because both must
        // still be usable if the sheet is destroyed in the meantime.
        std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
        Reload reload = m_reload;
        // The error is kept for later so that the steps below sit outside the try block: an
        // exception from the reload is then not reported as a failed save.
        std::exception_ptr failure;
        try {
            co_await request(*service);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            // The reload runs even when the sheet is already gone, because the service has
            // accepted the change and the page's list is out of date. After the pop only local
            // variables are used. m_saving stays set, which keeps a closing sheet from sending
            // again.
            if (self) OverlayRoute::pop(self);
            if (reload) co_await reload();
            co_return;
        }
        // A failure after the sheet was dismissed shows no message, as there is no widget left to
        // show it on. Otherwise the form is unlocked with its input intact for another try.
        if (!self) co_return;
        m_saving = false;
        refreshBusy();
        showAppToast(this, offeringErrorText(failure), ToastOptions{.isError = true});
    }

    void refreshBusy() {
        m_save->setLoading(m_saving);
        // The delete button is null on creation.
        if (m_delete) m_delete->setEnabledOverride(!m_saving);
    }

    void refreshChips() {
        // Repaints the whole row from m_interval, so the previous choice loses its tone in the
        // same pass that gives it to the new one. The "selected" property carries the same state
        // outside the painting.
        for (const auto& [key, chip] : m_chips) {
            const bool on = key == m_interval;
            chip->setTone(on ? std::optional<QColor>(AppColors::primary()) : std::nullopt, AppToneStyle::filled);
            chip->setProperty("selected", on);
        }
    }

    core::ProviderContainer& m_container;
    // Empty means that a new plan is being created.
    std::optional<QJsonObject> m_existing;
    Reload m_reload;
    QString m_interval;
    bool m_active = true;
    bool m_saving = false;
    // These widgets are owned by the sheet through Qt's parent chain and are deleted with it.
    // m_activeSwitch and m_delete stay null on creation.
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_price = nullptr;
    AppSwitch* m_activeSwitch = nullptr;
    AppActionButton* m_delete = nullptr;
    PrimaryButton* m_save = nullptr;
    QList<std::pair<QString, AppActionButton*>> m_chips;
};

}  // namespace

// Opens the editor and waits until it closes. The sheet's result is ignored, because the editor
// itself calls reload after a successful change.
QCoro::Task<void> TrainerPlansSection::_showEditor(std::optional<QJsonObject> existing) {
    QPointer<TrainerPlansSection> self(this);
    core::ProviderContainer* container = &m_container;
    // The editor may call this after the page has gone, hence the guarded pointer instead of a
    // plain this.
    const OfferingEditorSheet::Reload reload = [self]() -> QCoro::Task<void> {
        if (self) co_await self->_load();
    };
    // The builder captures a pointer to the container rather than the page, and copies of the plan
    // and of the reload function, so it does not depend on this object.
    const std::function<QWidget*(const DialogRoute<bool>&)> build = [container, existing, reload](const DialogRoute<bool>&) {
        return static_cast<QWidget*>(new OfferingEditorSheet(*container, existing, reload));
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.useRootNavigator = true;
    options.centerOnDesktop = true;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    co_await showAppBottomSheet<bool>(this, build, background, options);
}

// Asks for the hourly rate, stores it and reloads the page. The text is checked only after the
// dialog has closed, so "0" or "abc" ends the flow with a message and the user has to open the
// dialog again; "45,5" is stored as 45.5.
QCoro::Task<void> TrainerPlansSection::_editRate() {
    QPointer<TrainerPlansSection> self(this);
    QLineEdit* field = settingsDialogField(AppLang::t(QStringLiteral("Euro per ora")), tp::rateFieldText(_sessionRate()), false, true);
    field->setObjectName(QStringLiteral("rateField"));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* content = new QWidget();
    content->setLayout(ui::vbox({ui::hbox({ui::text(QStringLiteral("€ "), ui::TextStyle::of(15, 600, ClientColors::textSecondary())), field,
                                           ui::text(QStringLiteral("/h"), ui::TextStyle::of(15, 600, ClientColors::textSecondary()))})}));
    // The field belongs to the dialog's content, so the save handler holds a pointer that empties
    // itself if the field is destroyed.
    QPointer<QLineEdit> typed(field);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [typed](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("rateCancel"));
        QWidget* save = settingsPrimaryDialogButton(QStringLiteral("Salva"), [route, typed] {
            // The typed text travels as the dialog's result, because the field may no longer exist
            // when the coroutine resumes.
            if (typed) route.pop(typed->text());
        });
        return QList<QWidget*>{cancel, save};
    };
    const QString title = AppLang::t(QStringLiteral("Tariffa 1-a-1"));
    const std::optional<QString> answer = co_await showAppDialog<QString>(this, title, content, std::move(options));
    // No answer means cancelled or dismissed. The page is checked too, since it may have been
    // closed behind the dialog.
    if (!answer || !self) co_return;
    const std::optional<double> rate = tp::readAmount(*answer);
    if (!rate || *rate <= 0) {
        showAppToast(this, AppLang::t(QStringLiteral("Inserisci una tariffa valida")));
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await m_container.read(trainerServiceProvider)->setSessionRate(*rate);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showAppToast(this, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), apiErrorText(failure)}}), ToastOptions::errorIf(true));
        co_return;
    }
    // The reload comes before the message, so the confirmation appears once the page has fetched
    // its data again. It is another suspension, hence the second check of self.
    co_await _load();
    if (self) showAppToast(this, AppLang::t(QStringLiteral("Tariffa aggiornata")));
}

// Lists the user's gyms, lets one be tapped and switches the session to it. The dialog returns an
// index into the local copy of the list, which stays valid even if the user's data changes while
// the dialog is open.
QCoro::Task<void> TrainerPlansSection::_pickGym() {
    QPointer<TrainerPlansSection> self(this);
    const std::optional<User> user = m_container.read(currentUserProvider);
    const QList<GymInfo> gyms = user ? user->gyms : QList<GymInfo>();
    const std::optional<QJsonObject> gym = _gym();
    std::optional<QString> currentId;
    if (gym) {
        const QJsonValue id = gym->value(QLatin1String("id"));
        // The id is turned into text so that it can be compared with the string ids of the list.
        // Without a gym or an id, no row is marked and every row can be tapped.
        if (!id.isUndefined() && !id.isNull()) currentId = tp::textOf(id);
    }
    auto* list = new QWidget();
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    // The rows are built before the dialog has a route to close. They share this empty function,
    // which the actions builder fills in once the route exists; until then a tap does nothing.
    std::shared_ptr<std::function<void(int)>> choose = std::make_shared<std::function<void(int)>>();
    for (int i = 0; i < gyms.size(); ++i) {
        const GymInfo& g = gyms.at(i);
        const bool current = currentId && g.id == *currentId;
        TintedBox::Look look;
        // The last value is the alpha: 26 of 255 is a tint of about 10%.
        look.fill = current ? QColor(AppColors::primary().red(), AppColors::primary().green(), AppColors::primary().blue(), 26)
                            : ClientColors::fg(0.04);
        look.radius = 12;
        auto* entry = new TintedBox(look);
        entry->setObjectName(QStringLiteral("gymChoice_") + g.id);
        entry->setProperty("current", current);
        auto* row = new QHBoxLayout(entry);
        ui::padding(row, 14, 10);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        texts->addWidget(ui::text(g.name, ui::TextStyle::of(14, current ? 700 : 500,
                                                            current ? AppColors::primary() : ClientColors::textPrimary())));
        if (current) {
            QLabel* now = ui::text(AppLang::t(QStringLiteral("Palestra attuale")), ui::TextStyle::of(11, 600, AppColors::primary()));
            now->setObjectName(QStringLiteral("gymChoiceCurrent"));
            texts->addWidget(now);
        } else {
            // Only the other gyms get a tap handler, so the current one cannot be chosen again.
            entry->setOnTap([choose, i] {
                if (*choose) (*choose)(i);
            });
        }
        row->addLayout(texts, 1);
        column->addWidget(entry);
    }
    AppDialogOptions<int> options;
    options.actionsBuilder = [choose](const DialogRoute<int>& route) {
        *choose = [route](int i) { route.pop(i); };
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("gymPickerCancel"));
        return QList<QWidget*>{cancel};
    };
    const QString title = AppLang::t(QStringLiteral("In quale palestra lavori oggi?"));
    const std::optional<int> picked = co_await showAppDialog<int>(this, title, list, std::move(options));
    // The range is checked before at(), which requires a valid index.
    if (!picked || !self || *picked < 0 || *picked >= gyms.size()) co_return;
    const GymInfo chosen = gyms.at(*picked);
    AuthNotifier& auth = m_container.notifier(authProvider);
    // The result only says whether the switch worked; the reason for a failure is read afterwards
    // from the notifier's state, with a general message when it gives none.
    const bool switched = co_await auth.switchTrainerGym(chosen.id);
    if (!self) co_return;
    if (!switched) {
        const std::optional<QString> error = auth.state().error;
        showAppToast(this, error ? *error : AppLang::t(QStringLiteral("Non riesco a cambiare palestra.")), ToastOptions{.isError = true});
        co_return;
    }
    // The message comes before the reload, so it does not wait for the new gym's data.
    showAppToast(this, AppLang::tArgs(QStringLiteral("Ora lavori in {name}"), {{QStringLiteral("name"), chosen.name}}));
    co_await _load();
}
