#pragma once
// The overview column's least form: the trainer's clients as a searchable
// list (name and current plan), each row a drop target for a workout or a
// split dragged out of the library. Replaced by the statistics panel when
// one is plugged in (trainerLibraryHooks().overviewPanel).

#include "models/trainer_profile.h"

#include <QJsonObject>
#include <QList>
#include <QListView>
#include <QWidget>

#include <functional>

namespace core {
class ProviderContainer;
}
class AppSearchField;
class QStandardItemModel;

class TrainerLibraryClientsView : public QListView {
    Q_OBJECT
public:
    explicit TrainerLibraryClientsView(QWidget* parent = nullptr);
    int dropRow() const { return m_dropRow; }
    std::function<void(int row, QJsonObject payload)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    int m_dropRow = -1;
};

class TrainerLibraryClients : public QWidget {
    Q_OBJECT
public:
    explicit TrainerLibraryClients(core::ProviderContainer& container, QWidget* parent = nullptr);
    void setClients(const QList<TrainerClient>& clients);
    QList<TrainerClient> shownClients() const { return m_shown; }
    TrainerLibraryClientsView* view() const { return m_view; }
    // A workout or split map dropped on a client's row.
    std::function<void(const TrainerClient& client, const QJsonObject& item, bool split)> onDropItem;

private:
    void refresh();

    core::ProviderContainer& m_container;
    QList<TrainerClient> m_clients, m_shown;
    QString m_query;
    AppSearchField* m_search;
    TrainerLibraryClientsView* m_view;
    QStandardItemModel* m_model;
};
