#pragma once
// Sharing one client with colleagues of the same gym: a sheet listing the
// gym's other trainers, each with a switch that is on while the client is
// shared with that colleague. A switch moves only when the backend agreed
// (its spinner shows the request); a refusal says so and leaves it where it
// was. Each change makes the trainer's client list reload.

#include "models/trainer_profile.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;
class TrainerService;

class ClientShareSheet : public QWidget {
    Q_OBJECT
public:
    ClientShareSheet(core::ProviderContainer& container, TrainerClient client, QWidget* parent = nullptr);

    bool loading() const { return m_loading; }
    const std::optional<QString>& errorText() const { return m_error; }
    const QList<QJsonObject>& colleagues() const { return m_colleagues; }
    const QSet<QString>& sharedIds() const { return m_shared; }
    const QSet<QString>& busyIds() const { return m_busy; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _toggle(QString colleagueId, bool on);

private:
    void rebuild();

    core::ProviderContainer& m_container;
    TrainerClient m_client;
    std::shared_ptr<TrainerService> m_service;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<QJsonObject> m_colleagues;
    QSet<QString> m_shared;
    QSet<QString> m_busy;
    QVBoxLayout* m_body = nullptr;
};

// Opens the sheet for the client; completes when it closes.
QCoro::Task<void> showClientShareSheet(QWidget* context, core::ProviderContainer& container, TrainerClient client);
