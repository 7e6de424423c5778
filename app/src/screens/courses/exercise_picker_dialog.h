#pragma once
// The course's exercise sequence put together: the course exercise library
// on one side (filter chips, a search, one row per exercise; a click adds it)
// and the chosen entries on the other (drag to reorder, remove, sets, reps
// and seconds). "Crea" makes a new exercise on the server, which joins this
// dialog's library at once. The dialog works on its own copies: the form's
// list changes only on "Conferma (n)".

#include "config/course_icons.h"
#include "screens/courses/course_form_model.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QScrollArea;
class QVBoxLayout;
class AppSearchField;
class CoursePill;
class KitPressable;

struct ExercisePickerInputs {
    CourseType type;
    QList<QJsonObject> selected;
    QList<QJsonObject> library;
    // Creates {"name", "muscle_group", "type"} on the server and answers the exercise.
    std::function<QCoro::Task<QJsonObject>(QJsonObject)> onCreate;
};

class ExercisePickerDialog : public QWidget {
    Q_OBJECT
public:
    ExercisePickerDialog(ExercisePickerInputs inputs, std::function<void(std::optional<QList<QJsonObject>>)> onDone,
                         QWidget* parent = nullptr);
    ~ExercisePickerDialog() override;

    const QList<QJsonObject>& selected() const { return m_selected; }
    const course_form::ExerciseLibraryIndex& library() const { return m_library; }
    // The library rows shown now (positions into library().items()).
    const std::vector<int>& shownRows() const { return m_shown; }
    QString filterKey() const { return m_filter; }
    void setFilter(const QString& key);
    void setQuery(const QString& query);
    void addExercise(int libraryPosition);
    void removeExercise(int index);
    void moveExercise(int from, int to);
    // A mini input's edit: the entry's number, or its default when the text is not a number.
    void setNumber(int index, const QString& key, const QString& text);
    bool isWide() const { return m_wide; }
    QListView* libraryView() const { return m_list; }
    QWidget* selectedPanel() const { return m_selectedPanel; }
    QString confirmLabel() const;
    void confirm();
    void dismiss();
    QCoro::Task<void> showCreateExerciseSheet();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void refilter();
    void rebuildSelected();
    void refreshCounts();
    void buildLayout();

    ExercisePickerInputs m_inputs;
    std::function<void(std::optional<QList<QJsonObject>>)> m_onDone;
    QList<QJsonObject> m_selected;
    course_form::ExerciseLibraryIndex m_library;
    std::vector<int> m_shown;
    QString m_filter = QStringLiteral("all");
    QString m_query;
    bool m_wide = true;
    bool m_done = false;
    class LibraryModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_countBadge = nullptr;
    QList<CoursePill*> m_chips;
    QWidget* m_selectedPanel = nullptr;
    QVBoxLayout* m_selectedRows = nullptr;
    QWidget* m_tabs = nullptr;
    QLabel* m_tabsText = nullptr;
    KitPressable* m_confirm = nullptr;
    QWidget* m_line = nullptr;
};

// Opens the dialog over a dark barrier; the confirmed list, none when closed.
QCoro::Task<std::optional<QList<QJsonObject>>> showExercisePicker(QWidget* context, ExercisePickerInputs inputs);
