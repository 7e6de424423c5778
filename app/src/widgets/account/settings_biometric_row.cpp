/*
 * Shows either a biometric unlock switch or a line saying that it is not available, both in one
 * column. load() asks the service and the storage, stores the answers in m_available and
 * m_enabled, and ends in show_(), which builds each of the two children when it is first needed
 * and later only hides or shows it. The switch hands a toggle to setEnabled(), which ends in
 * show_() as well. Both coroutines run detached, so they watch for the widget going away while
 * they wait.
 */
#include "widgets/account/settings_biometric_row.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/biometrics.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "services/storage_service.h"
#include "widgets/layout.h"
#include "widgets/shell/settings_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

SettingsBiometricRow::SettingsBiometricRow(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("settingsBiometricRow"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    platform::runDetached(load());
    m_container.listen(authProvider, this, [this](const AuthState&) { platform::runDetached(load()); });
}

QCoro::Task<void> SettingsBiometricRow::load() {
    // Nothing keeps the widget alive while the coroutine waits, so this pointer is what tells,
    // after the wait, whether members may still be touched.
    QPointer<SettingsBiometricRow> self(this);
    bool usable = false;
    try {
        usable = co_await m_container.read(biometricServiceProvider)->canUseBiometrics();
    } catch (...) {
        // A service that throws counts as one that cannot be used, so the row falls back to the
        // unavailable line.
        usable = false;
    }
    if (!self) co_return;
    m_available = usable;
    // The stored choice is read only when biometrics can be used: a stored "on" with usable false
    // still gives m_enabled false.
    m_enabled = usable && m_container.read(storageServiceProvider)->isBiometricEnabled();
    show_();
}

void SettingsBiometricRow::show_() {
    if (!m_available) {
        if (m_switch) m_switch->hide();
        // Said, not hidden: this computer offers no fingerprint or face unlock.
        if (!m_unavailable) {
            m_unavailable = new QWidget(this);
            m_unavailable->setObjectName(QStringLiteral("biometricUnavailable"));
            m_unavailableLine = new QHBoxLayout(m_unavailable);
            m_unavailableLabel = ui::text(AppLang::t(QStringLiteral("Sblocco biometrico")), {});
            m_unavailableLabel->setObjectName(QStringLiteral("biometricUnavailableLabel"));
            m_unavailableLine->addWidget(m_unavailableLabel, 1);
            m_unavailableNote = ui::text(AppLang::t(QStringLiteral("Non disponibile su questo computer")), {});
            m_unavailableNote->setObjectName(QStringLiteral("biometricUnavailableNote"));
            m_unavailableLine->addWidget(m_unavailableNote);
            m_column->addWidget(m_unavailable);
            // An empty value equals neither true nor false, so the call below styles the new
            // labels whichever look applies.
            m_unavailableGrouped.reset();
        }
        applyUnavailableLook();
        m_unavailable->show();
        return;
    }
    if (m_unavailable) m_unavailable->hide();
    if (!m_switch) {
        m_switch = new SettingsSwitchRow(QStringLiteral("Sblocco biometrico"), QStringLiteral("Accedi con impronta o Face ID"),
                                         m_enabled, [this](bool on) { platform::runDetached(setEnabled(on)); }, QString(), this);
        m_switch->setObjectName(QStringLiteral("biometricSwitch"));
        m_column->addWidget(m_switch);
    }
    // The constructor's value counts only for the first build; a later load() reaches an existing
    // switch through this call.
    m_switch->setValue(m_enabled);
    m_switch->show();
}

void SettingsBiometricRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The group property may have changed since the labels were styled, so it is read again at
    // each show.
    applyUnavailableLook();
}

void SettingsBiometricRow::applyUnavailableLook() {
    if (!m_unavailable) return;
    // Inside a card of the narrow pages the line reads as the card's other
    // rows (their text size, their left edge, the card's own row padding);
    // on the wide page as a line of its section.
    const bool grouped = property(kSettingsInGroup).toBool();
    if (m_unavailableGrouped == grouped) return;
    m_unavailableGrouped = grouped;
    // (The card's row padding is 14 px across and 10 down; its rows are 48 px high and start their text 16 px in.)
    if (grouped)
        ui::padding(m_unavailableLine, 2, 0, 0, 0);
    else
        ui::padding(m_unavailableLine, 0, 10, 0, 10);
    // The card's padding adds 10 above and 10 below, so 28 here makes the 48 of the other rows;
    // likewise 14 across plus the 2 above puts the text at 16.
    m_unavailable->setMinimumHeight(grouped ? px(48 - 2 * 10) : 0);
    ui::TextStyle::of(grouped ? 15 : 14, 500, ClientColors::textPrimary()).apply(m_unavailableLabel);
    ui::TextStyle::of(grouped ? 14 : 13, 400, ClientColors::textSecondary()).apply(m_unavailableNote);
}

QCoro::Task<void> SettingsBiometricRow::setEnabled(bool on) {
    QPointer<SettingsBiometricRow> self(this);
    if (on) {
        bool confirmed = false;
        try {
            confirmed = co_await m_container.read(biometricServiceProvider)
                            ->authenticate(QStringLiteral("Conferma la tua identità per attivare lo sblocco biometrico"));
        } catch (...) {
            confirmed = false;
        }
        // A refused or failed confirmation leaves both the session and m_enabled as they were.
        if (!self || !confirmed) co_return;
        m_container.notifier(authProvider).enableBiometricUnlock();
    } else {
        m_container.notifier(authProvider).disableBiometricUnlock();
    }
    if (!self) co_return;
    // Taken from the argument rather than read back; the next load() replaces it with the stored
    // value.
    m_enabled = on;
    show_();
}
