// The owner settings' course booking card ("Palestra › Corsi") and shower
// card ("Accessi e docce › Docce"), and the typed-text drafts of the cards'
// inputs.

#include "screens/owner/settings/owner_settings_content.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/settings/owner_settings_card_rules.h"
#include "screens/owner/settings/owner_settings_rules.h"
#include "services/owner_service.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Gives callers a single empty case: a missing field, a JSON null, a number and text that
// parseServerTime cannot read all come back as nullopt. A readable time is converted to UTC, so
// results can be compared whatever offset the server wrote.
std::optional<QDateTime> OwnerSettingsContent::_parseSeen(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    const std::optional<QDateTime> t = parseServerTime(value.toString());
    if (!t) return std::nullopt;
    return t->toUTC();
}

// Each draft carries the value m_loadsApplied had when the text was typed, and it counts only
// while that number is unchanged. With "12" typed at load 3, the field shows "12" during load 3;
// at load 4 the stored value wins, although the stale entry still sits in the map.
QString OwnerSettingsContent::cardDraft(const QString& name, const QString& stored) const {
    const auto it = m_cardDrafts.constFind(name);
    if (it == m_cardDrafts.constEnd() || it->first != m_loadsApplied) return stored;
    return it->second;
}

// Drafts are filed under the input's objectName, read at each edit, so the name must be the one
// later passed to cardDraft. textEdited fires for user typing but not for setText, so filling a
// field from code never creates a draft.
void OwnerSettingsContent::keepCardDraft(QLineEdit* edit) {
    QPointer<OwnerSettingsContent> self(this);
    QPointer<QLineEdit> held(edit);
    connect(edit, &QLineEdit::textEdited, this, [self, held](const QString& text) {
        if (self && held) self->m_cardDrafts.insert(held->objectName(), qMakePair(self->m_loadsApplied, text));
    });
}

// --- course booking ---------------------------------------------------------------------------

QWidget* OwnerSettingsContent::_buildCoursesCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    column->addWidget(_sectionTitle(QStringLiteral("Prenotazione Corsi")));
    QLabel* text = ui::text(QStringLiteral("Decidi chi può prenotare i corsi di gruppo della palestra."),
                            ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
    text->setWordWrap(true);
    column->addWidget(text);
    QPointer<OwnerSettingsContent> self(this);
    // Caption and switch position come from the same flag, so they cannot disagree. The last
    // argument turns false while a change is in flight.
    column->addWidget(_paymentMethodToggle(
        QStringLiteral("coursesPublicBooking"), QStringLiteral("Prenotazione aperta a tutti"),
        _coursesPublicBooking ? QStringLiteral("Qualsiasi membro può prenotare i corsi senza un abbonamento dedicato")
                              : QStringLiteral("Solo i membri con un abbonamento che include i corsi possono prenotare"),
        _coursesPublicBooking,
        [self](bool next) {
            if (self) self->_setCoursesPublicBooking(next);
        },
        !m_coursesSaving));
    return _settingsCard(body, QStringLiteral("ownerSettingsCourses"));
}

// Shows the new value at once, then sends it; the old value returns only if the request fails.
QCoro::Task<void> OwnerSettingsContent::_setCoursesPublicBooking(bool value) {
    // One change at a time: the switch rests until its answer, so a refusal
    // puts back exactly the value from before this turn.
    if (m_coursesSaving) co_return;
    QPointer<OwnerSettingsContent> self(this);
    // Must be read before the flag is overwritten, since this copy is what a failure restores.
    const bool before = _coursesPublicBooking;
    _coursesPublicBooking = value;
    m_coursesSaving = true;
    rebuild();
    _refreshActiveSheet();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    try {
        // The call and the await both sit inside the try, so an exception from either one ends in
        // the same failure text.
        QCoro::Task<void> sent = service->updateGymSettings(QJsonObject{{QStringLiteral("courses_public_booking"), value}});
        co_await std::move(sent);
    } catch (...) {
        failure = owner_settings::backendError(std::current_exception());
    }
    // The widget may have been destroyed during the await. From here members are reached through
    // self, while before and failure live in the coroutine frame and stay valid.
    if (!self) co_return;
    self->m_coursesSaving = false;
    if (failure) self->_coursesPublicBooking = before;
    else self->_bundleChanged();
    self->rebuild();
    self->_refreshActiveSheet();
    if (failure) showAppToast(self, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
}

// --- showers ----------------------------------------------------------------------------------

QWidget* OwnerSettingsContent::_buildShowerCard() {
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(_sectionTitle(QStringLiteral("Sistema Docce")));
    column->addSpacing(px(4));
    // The name is both the input's name and its draft key. A draft comes back after a rebuild only
    // if _buildInput sets this name as the objectName, because keepCardDraft files it there.
    const auto field = [this, column](const QString& name, const QString& label, const QString& hint, int stored) {
        column->addWidget(_fieldLabel(label));
        QLineEdit* edit = _buildInput(name, hint, true);
        edit->setAccessibleName(label);  // read by the caption above it
        edit->setText(cardDraft(name, QString::number(stored)));
        keepCardDraft(edit);
        column->addWidget(edit);
        column->addSpacing(px(4));
    };
    field(QStringLiteral("showerTimer"), QStringLiteral("Durata Timer (minuti)"), QStringLiteral("8"), _showerTimerMinutes);
    field(QStringLiteral("showerLimit"), QStringLiteral("Limite Giornaliero per Membro"), QStringLiteral("3"), _showerDailyLimit);
    QPointer<OwnerSettingsContent> self(this);
    auto* save = new AppActionButton(QStringLiteral("Salva Docce"), [self] {
        if (self) self->_saveShowerSettings();
    }, AppActionVariant::primary);
    save->setObjectName(QStringLiteral("showerSave"));
    save->setBusy(m_showerSaving);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(save);
    return _settingsCard(body, QStringLiteral("ownerSettingsShowers"));
}

// Takes its input from the drafts, not from the widgets, so an untouched field yields its stored
// number. With "12" typed as timer and a stored limit of 3 left alone, the request carries 12 and
// 3. One invalid field stops both from being sent.
QCoro::Task<void> OwnerSettingsContent::_saveShowerSettings() {
    if (m_showerSaving) co_return;
    QPointer<OwnerSettingsContent> self(this);
    const QString timerText = cardDraft(QStringLiteral("showerTimer"), QString::number(_showerTimerMinutes));
    const QString limitText = cardDraft(QStringLiteral("showerLimit"), QString::number(_showerDailyLimit));
    // A field cleared by the user becomes 8 or 3, the same numbers shown as hints in the card, and
    // not the previously stored value.
    const std::optional<int> timer = owner_cards::showerNumber(timerText, 8);
    const std::optional<int> limit = owner_cards::showerNumber(limitText, 3);
    // "7.5", letters or a negative number never become a silent 8.
    if (!timer || !limit) {
        // Returns before m_showerSaving is set, so there is no busy state to undo and the typed
        // text stays as a draft.
        showAppToast(this, QStringLiteral("Inserisci un numero intero"), ToastOptions::errorIf(true));
        co_return;
    }
    m_showerSaving = true;
    rebuild();
    std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
    std::optional<QString> failure;
    try {
        QCoro::Task<void> sent = service->updateShowerSettings(
            QJsonObject{{QStringLiteral("timer_minutes"), *timer}, {QStringLiteral("daily_limit"), *limit}});
        co_await std::move(sent);
    } catch (...) {
        failure = owner_settings::backendError(std::current_exception());
    }
    if (!self) co_return;
    self->m_showerSaving = false;
    if (!failure) {
        // Unlike the course switch, the stored numbers change only once the request has succeeded.
        // The drafts are then removed so the fields show the saved numbers: a blank timer
        // reappears as 8. After a failure the drafts remain and the user can retry without typing
        // again.
        self->_showerTimerMinutes = *timer;
        self->_showerDailyLimit = *limit;
        self->m_cardDrafts.remove(QStringLiteral("showerTimer"));
        self->m_cardDrafts.remove(QStringLiteral("showerLimit"));
    }
    self->rebuild();
    self->_refreshActiveSheet();
    if (!failure) self->_bundleChanged();
    if (failure)
        showAppToast(self, QStringLiteral("Errore: ") + *failure, ToastOptions::errorIf(true));
    else
        showAppToast(self, QStringLiteral("Docce salvate"));
}
