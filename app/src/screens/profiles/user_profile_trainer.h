#pragma once
// The trainer's block on a public profile: "Vedi piani" when the trainer
// sells plans, the three client counters ("Clienti attuali", "Clienti
// allenati", "Attivi ora"; on one's own page each opens the clients behind
// it), the specialties as chips and "Programmi in evidenza", a carousel of
// showcased splits and workouts that open as a read-only preview. Also the
// requests launcher of one's own trainer page ("Richieste e incassi" with
// the number of requests waiting).

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class ProfileTabStrip;
class QLabel;
class QVBoxLayout;

namespace user_profile {
// A showcase card's second line: "4 giorni/sett." ("-" without a number) for
// a split, duration and difficulty joined by " · " for a workout.
QString showcaseSubtitle(const QJsonObject& item);
// The counters' values: the whole part of "clients_chosen", "clients_trained", "clients_active" (0 when missing).
QList<int> trainerCounters(const QJsonObject& trainer);
// The non-empty specialties, as text.
QStringList trainerSpecialties(const QJsonObject& trainer);
}  // namespace user_profile

class TrainerCredentialsSection : public QWidget {
    Q_OBJECT
public:
    struct Args {
        QString trainerId;
        QJsonObject trainer;
        bool isSelf = false;
        bool hasPlans = false;
        std::function<void()> showPlans;
    };
    TrainerCredentialsSection(core::ProviderContainer& container, Args args, QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    QList<QWidget*> counters() const { return m_counters; }
    QList<QWidget*> showcaseCards() const { return m_cards; }
    QWidget* plansButton() const { return m_plans; }
    QCoro::Task<void> openMembersSheet(int index);
    QCoro::Task<void> openShowcaseItem(QJsonObject item);

private:
    core::ProviderContainer& m_container;
    Args m_args;
    bool m_busy = false;
    QList<QWidget*> m_counters;
    QList<QWidget*> m_cards;
    QWidget* m_plans = nullptr;
};

// The clients behind the counters, in three tabs ("Attuali", "Allenati", "Attivi").
class ClientStatMembersSheet : public QWidget {
    Q_OBJECT
public:
    ClientStatMembersSheet(QMap<QString, QList<QJsonObject>> members, int initialTab, std::function<void(const QString&)> open,
                           QWidget* parent = nullptr);
    int tab() const;
    void setTab(int tab);
    QStringList tabLabels() const;
    // The rows of the shown tab (their member ids).
    QStringList shownIds() const;

private:
    void fill();
    QMap<QString, QList<QJsonObject>> m_members;
    std::function<void(const QString&)> m_open;
    ProfileTabStrip* m_tabs = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QStringList m_shown;
};

class TrainerRequestsLauncher : public QWidget {
    Q_OBJECT
public:
    explicit TrainerRequestsLauncher(core::ProviderContainer& container, QWidget* parent = nullptr);
    int badge() const { return m_count; }

private:
    core::ProviderContainer& m_container;
    int m_count = 0;
};
