#pragma once
// One saved diet plan in a sheet: its cover and name, where it came from,
// a read-only preview of its targets and weekly meals, and what can be done
// with it: rename, change the cover, file it into folders, make it the diet
// being followed, delete it. The sheet answers true when the plan changed,
// was activated or deleted (its close button answers whether it changed).
//
// A rename or a choice of folders stays in its dialog until the backend has
// stored it; a refusal says so and keeps what was typed or ticked. A cover
// the backend refused goes back to the stored one.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppActionButton;
class ClientService;
class PlanCoverPicker;
class QBoxLayout;

class SavedDietDetailSheet : public QWidget {
    Q_OBJECT
public:
    SavedDietDetailSheet(core::ProviderContainer& container, QString planId, QWidget* parent = nullptr);
    ~SavedDietDetailSheet() override;

    bool isLoading() const { return m_loading; }
    std::optional<QJsonObject> plan() const { return m_plan; }
    bool changed() const { return m_changed; }
    bool isActivating() const { return m_activating; }
    PlanCoverPicker* coverPicker() const;
    AppActionButton* activateButton() const;
    QString shownName() const;

    QCoro::Task<void> load();
    QCoro::Task<void> activate();
    QCoro::Task<void> pickFolders();
    QCoro::Task<void> rename();
    QCoro::Task<void> setCover(std::optional<QString> url);
    QCoro::Task<void> remove();

private:
    void rebuild();

    core::ProviderContainer& m_container;
    std::shared_ptr<ClientService> m_service;
    std::shared_ptr<bool> m_alive;
    QString m_id;
    std::optional<QJsonObject> m_plan;
    bool m_loading = true;
    bool m_activating = false;
    bool m_changed = false;
    QBoxLayout* m_body;
    QWidget* m_delete;
    QPointer<PlanCoverPicker> m_cover;
    QPointer<AppActionButton> m_activate;
};
