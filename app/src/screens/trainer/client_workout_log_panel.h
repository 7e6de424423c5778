#pragma once
// The trainer's working view of one client, under the client header of the
// dashboard (and on the compact client page): three tabs, "Allenamenti"
// (assigned split, the next four weeks, the logged workouts set by set),
// "Progresso" (quick figures, weight, diet and strength charts, the week's
// days) and "Note" (the intake assessments and the trainer's notes).
//
// The panel loads its six sources at once and each fills its section as it
// answers. It keeps the client it was made for until setClient hands it
// another one (compared by id): every section is reset and loaded again,
// and a late answer for the earlier client is dropped wherever it lands.

#include "models/trainer_profile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <memory>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TrainerService;
class ClientAssessmentForm;
class ClientPanelTabBar;

class ClientWorkoutLogPanel : public QWidget {
    Q_OBJECT
public:
    ClientWorkoutLogPanel(core::ProviderContainer& container, TrainerClient client, std::shared_ptr<TrainerService> service,
                          bool compact, QWidget* parent = nullptr);
    ~ClientWorkoutLogPanel() override;

    // The host's update: another client (by id) resets and reloads; the same one does nothing.
    void setClient(const TrainerClient& client);
    const TrainerClient& client() const { return m_client; }
    bool compact() const { return m_compact; }

    int currentTab() const { return m_tab; }
    void setCurrentTab(int tab);

    // What the sections hold now.
    const std::optional<QJsonObject>& assignedSplit() const { return _assignedSplit; }
    const QJsonArray& workoutLog() const { return _workoutLog; }
    const QList<QJsonObject>& upcoming() const { return _upcoming; }
    const QJsonArray& notes() const { return _notes; }
    const QJsonObject& weightHistory() const { return m_weight; }
    const QJsonObject& strengthProgress() const { return m_strength; }
    const QJsonObject& dietConsistency() const { return m_diet; }
    const QJsonObject& weekStreak() const { return m_streak; }
    const QJsonArray& assessments() const { return m_assessments; }
    bool loadingSplit() const { return _loadingSplit; }
    bool loadingWorkouts() const { return _loadingWorkouts; }
    bool loadingUpcoming() const { return _loadingUpcoming; }
    bool loadingNotes() const { return _loadingNotes; }
    bool loadingProgress() const { return m_loadingProgress; }
    bool loadingAssessments() const { return m_loadingAssessments; }
    bool savingNote() const { return _savingNote; }
    bool historyExpanded() const { return _historyExpanded; }
    bool upcomingExpanded() const { return _upcomingExpanded; }
    bool splitExpanded() const { return _splitExpanded; }
    bool notesExpanded() const { return _notesExpanded; }
    const QSet<QString>& expandedSplitDays() const { return _expandedSplitDays; }
    QLineEdit* noteField() const { return _noteCtrl; }
    ClientAssessmentForm* assessmentForm() const { return m_assessment; }

    void toggleHistory();
    void toggleUpcoming();
    void toggleSplit();
    void toggleSplitDay(const QString& dayName);
    void toggleNotes();
    void _startAddNote();

    QCoro::Task<void> _loadAll();
    QCoro::Task<void> _loadAssignedSplit();
    QCoro::Task<void> _loadUpcoming();
    QCoro::Task<void> _loadWorkouts();
    QCoro::Task<void> _loadNotes();
    QCoro::Task<void> _loadStrength();
    QCoro::Task<void> _loadAssessments();
    QCoro::Task<void> _openAssignSplitSheet();
    QCoro::Task<void> _saveNote();
    QCoro::Task<void> _deleteNote(QString noteId);

    // True when a reply for clientId must be dropped: the panel is going, or shows another client.
    bool _stale(const QString& clientId) const;

    core::ProviderContainer& container() const { return m_container; }
    TrainerService& service() const { return *m_service; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ClientAssessmentForm;
    enum Section { workoutsTab = 0, progressTab = 1, notesTab = 2 };
    void resetForClient();
    void scheduleRebuild(Section tab);
    void rebuildNow();
    void rebuildWorkouts();
    void rebuildProgress();
    void rebuildNotes();
    QWidget* buildAssignedSplitSection();
    QWidget* buildNoSplitCard();
    QWidget* buildSplitDayCard(const QJsonObject& day);
    QWidget* buildPlannedExerciseRow(const QJsonObject& exercise);
    QWidget* buildUpcomingSection();
    QWidget* buildHistorySection();
    QWidget* buildDayCard(const QJsonObject& workout);
    QWidget* buildExerciseTile(const QJsonObject& exercise);
    QWidget* buildNotesSection();
    QWidget* buildNoteItem(const QJsonObject& note);
    QWidget* buildNotesGrid(int width);

    core::ProviderContainer& m_container;
    TrainerClient m_client;
    std::shared_ptr<TrainerService> m_service;
    bool m_compact;
    int m_tab = 0;
    bool m_going = false;

    ClientPanelTabBar* m_tabBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QScrollArea* m_scrolls[3] = {nullptr, nullptr, nullptr};
    QSet<int> m_dirty;
    bool m_rebuildQueued = false;
    int m_notesWidth = 0;

    std::optional<QJsonObject> _assignedSplit;
    bool _loadingSplit = true;
    QJsonArray _workoutLog;
    bool _loadingWorkouts = true;
    bool _historyExpanded = false;
    QList<QJsonObject> _upcoming;
    bool _loadingUpcoming = true;
    bool _upcomingExpanded = true;
    bool _splitExpanded = true;
    QSet<QString> _expandedSplitDays;
    QJsonArray _notes;
    bool _loadingNotes = true;
    bool _notesExpanded = false;
    bool _savingNote = false;
    // Only the newest notes load may set the list.
    quint64 m_notesLoadGeneration = 0;
    QLineEdit* _noteCtrl = nullptr;
    QHash<QString, QString> m_noteDrafts;  // client id -> the note typed and not sent
    QPointer<QWidget> m_noteRow;
    QWidget* m_notesPage = nullptr;
    QWidget* m_notesSpinner = nullptr;
    QWidget* m_notesHost = nullptr;

    QJsonObject m_weight;
    QJsonObject m_strength;
    QJsonObject m_diet;
    QJsonObject m_streak;
    bool m_loadingProgress = true;

    QJsonArray m_assessments;
    bool m_loadingAssessments = true;
    bool m_assessmentsError = false;
    std::exception_ptr m_assessmentsFailure;  // what the failed read gave, for its words
    ClientAssessmentForm* m_assessment = nullptr;
};
