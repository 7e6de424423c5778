#pragma once
// "Panoramica", the right column of the desktop trainer library: three
// collapsible sections — the week's figures (active clients, workouts
// assigned, hours, completion), the latest client activity, and the
// clients as compact rows that take library cards dropped on them. The
// figures come from the workouts overview; the clients and splits from the
// trainer data. Each section's open flag is kept in the preferences
// ("trainer_workouts_panel_open_" + "week" / "activity" / "clients").

#include "models/trainer_profile.h"

#include <QHash>
#include <QJsonObject>
#include <QWidget>
#include <functional>

class AppSearchField;
class CollapsibleHeader;
class CompactClientRow;
class QLabel;
class QScrollArea;
class QVBoxLayout;
namespace core {
class ProviderContainer;
}

// The short age of a time: "ora", "5min", "3h fa", "ieri", "4gg fa", else the date.
QString relativeActivityDate(const QString& isoTime, const QDateTime& now);

struct StatsFigures {
    int activeClients = 0;
    int clientTotal = 0;
    int workoutsAssigned = 0;
    int hours = 0;
    int completion = 0;
};
// The figures of an overview (fallbacks while it has none), with the number of clients known.
StatsFigures statsFiguresOf(const std::optional<QJsonObject>& overview, int clientCount);

class WorkoutsStatsPanel : public QWidget {
    Q_OBJECT
public:
    // onSeeAll: "Vedi tutti" (the trainer's client dashboard); none: the first branch of the trainer shell.
    explicit WorkoutsStatsPanel(core::ProviderContainer& container, std::function<void()> onSeeAll = {},
                                QWidget* parent = nullptr);

    static inline const QString prefPrefix = QStringLiteral("trainer_workouts_panel_open_");

    bool isOpen(const QString& section) const { return m_open.value(section, true); }
    void toggle(const QString& section);
    QString clientQuery() const { return m_query; }
    void setClientQuery(const QString& query);
    // The rows shown now (client ids in order).
    QStringList shownClientIds() const;
    QLabel* figureLabel(const QString& key) const;  // "active", "assigned", "hours", "completion"
    // The client rows come in batches after the first ones, one batch after
    // each paint of the window: true once every client has its row.
    bool allClientRowsBuilt() const;
    // A row costs a millisecond or more to make, style and lay out: a
    // few a turn keep each turn well inside a frame.
    static constexpr int kFirstClientRows = 4;
    static constexpr int kClientRowBatch = 4;

private:
    void rebuild();
    void rebuildClients();
    void refresh();
    void addClientRows(int count);
    void updateNoClients();
    void fillOverview();

    core::ProviderContainer& m_container;
    std::function<void()> m_onSeeAll;
    QHash<QString, bool> m_open{{QStringLiteral("week"), true}, {QStringLiteral("activity"), true}, {QStringLiteral("clients"), true}};
    QString m_query;
    std::optional<QJsonObject> m_overview;
    QList<TrainerClient> m_clients;
    QList<QJsonObject> m_splits;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_clientList = nullptr;
    QVBoxLayout* m_clientRows = nullptr;
    QLabel* m_noClients = nullptr;
    QWidget* m_weekBox = nullptr;      // the week's figures (while open)
    QWidget* m_activityBox = nullptr;  // the recent activity (while open)
    QList<CompactClientRow*> m_rows;  // the rows of m_clientList, in the clients' order
    int m_rowsBuilt = 0;
    bool m_built = false;  // set once the constructor's watches have handed over their values
    QHash<QString, QLabel*> m_figures;
};
