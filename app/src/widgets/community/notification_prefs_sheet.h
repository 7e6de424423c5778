#pragma once
// "Preferenze notifiche": the bottom sheet (a centred card on wide windows,
// at most 460 wide) in which a signed-in user mutes the notices of refused
// gate entries, and an owner with two or more gyms mutes each gym. It is
// opened from the header button of the notifications list, which reloads
// its list when the sheet closes.
//
// Loading shows a spinner, a failed load "Riprova". A switch moves at once
// and its request follows; while it runs every switch is disabled and a
// further change is ignored. A failed save puts that switch back and says
// "Impossibile salvare la preferenza, riprova". Only an owner asks for the
// gym list; a failure there leaves the gym section out without a word.
// Nothing changes after the sheet has closed.

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <exception>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppSwitch;
class QVBoxLayout;

class NotificationPrefsSheet : public QWidget {
    Q_OBJECT
public:
    explicit NotificationPrefsSheet(core::ProviderContainer& container, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    bool isSaving() const { return m_saving; }
    bool gateMuted() const { return m_gateMuted; }
    const QList<QJsonObject>& gyms() const { return m_gyms; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _setGateMuted(bool muted);
    QCoro::Task<void> _setGymOn(QString gymId, bool on);

private:
    void rebuild();
    QWidget* gateCard();
    QWidget* gymSection();

    core::ProviderContainer& m_container;
    QVBoxLayout* m_body;
    bool m_loading = true;
    bool m_loadFailed = false;
    std::exception_ptr m_loadFailure;  // the failed read, for the error view's words
    bool m_gateMuted = false;
    bool m_saving = false;
    QList<QJsonObject> m_gyms;
    QString m_role;
};

// Opens the sheet; completes when it closes.
QCoro::Task<void> showNotificationPrefsSheet(QWidget* context, core::ProviderContainer& container);
