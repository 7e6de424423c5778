#include "widgets/account/settings_biometric_row.h"

#include "config/client_colors.h"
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
    QPointer<SettingsBiometricRow> self(this);
    bool usable = false;
    try {
        usable = co_await m_container.read(biometricServiceProvider)->canUseBiometrics();
    } catch (...) {
        usable = false;
    }
    if (!self) co_return;
    m_available = usable;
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
            auto* row = new QHBoxLayout(m_unavailable);
            ui::padding(row, 0, 10, 0, 10);
            row->addWidget(ui::text(AppLang::t(QStringLiteral("Sblocco biometrico")), ui::TextStyle::of(14, 500, ClientColors::textPrimary())),
                           1);
            QLabel* note = ui::text(AppLang::t(QStringLiteral("Non disponibile su questo computer")),
                                    ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
            note->setObjectName(QStringLiteral("biometricUnavailableNote"));
            row->addWidget(note);
            m_column->addWidget(m_unavailable);
        }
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
    m_switch->setValue(m_enabled);
    m_switch->show();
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
        if (!self || !confirmed) co_return;
        m_container.notifier(authProvider).enableBiometricUnlock();
    } else {
        m_container.notifier(authProvider).disableBiometricUnlock();
    }
    if (!self) co_return;
    m_enabled = on;
    show_();
}
