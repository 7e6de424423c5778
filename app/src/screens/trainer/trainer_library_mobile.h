#pragma once
// The narrow window's workout tab of the trainer library: the search row
// (search field, import and new-workout buttons) over a flat list of
// workout cards painted by a delegate; a tap opens the workout's action
// sheet (edit, assign, delete at once).

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <functional>

class AppSearchField;
class QListView;
class QStackedWidget;
class QStandardItemModel;

class LibraryWorkoutTab : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(QString)> onQueryChanged;
        std::function<void()> onNewWorkout;
        std::function<void(QWidget* anchor)> onImport;
        std::function<void(QJsonObject)> onEdit;
        std::function<void(QJsonObject)> onAssign;
        std::function<void(QJsonObject)> onDelete;
    };
    explicit LibraryWorkoutTab(Options options, QWidget* parent = nullptr);

    void setWorkouts(const QList<QJsonObject>& workouts);
    void setQuery(const QString& query);
    // The workouts shown now (the search applied, the given order kept).
    QList<QJsonObject> shownWorkouts() const { return m_shown; }
    QListView* list() const { return m_list; }
    AppSearchField* searchField() const { return m_search; }
    void showActions(const QJsonObject& workout);

private:
    void refresh();

    Options m_options;
    QList<QJsonObject> m_workouts, m_shown;
    QString m_query;
    AppSearchField* m_search;
    QStackedWidget* m_body;
    QListView* m_list;
    QStandardItemModel* m_model;
};
