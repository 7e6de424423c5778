#pragma once
// The second step of the client's workout builder: the catalogue, filtered
// by muscle and type and ranked against the search text, one row per
// exercise (tap to expand its video, the round button to choose it), and
// the custom-exercise button at the end. Rows are built in pages of 40 as
// the list scrolls, so a catalogue of thousands stays light.

#include "widgets/focus_mark.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class AppSearchField;
class ClientBuilderState;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class ClientLibraryRow;

class ClientBuilderLibraryStep : public QWidget {
    Q_OBJECT
public:
    ClientBuilderLibraryStep(ClientBuilderState& state, std::function<void()> onCreateExercise, QWidget* parent = nullptr);

    AppSearchField* searchField() const { return m_search; }
    QWidget* filterButton() const { return m_filterButton; }
    QLabel* title() const { return m_title; }
    QLabel* errorLine() const { return m_error; }
    QLabel* countChip() const { return m_chip; }
    QWidget* filterPills() const { return m_pills; }
    QWidget* createButton() const { return m_create; }
    QWidget* loadingRing() const { return m_ring; }
    // The rows built so far, in list order.
    QList<ClientLibraryRow*> rows() const { return m_rows; }
    ClientLibraryRow* rowNamed(const QString& name) const;
    // How many exercises the list holds (built or not).
    int listedCount() const { return int(m_listed.size()); }

    // Redraws from the state; the list is rebuilt only when what it lists changed.
    void refresh();
    // The filter menu under the filter button.
    QCoro::Task<void> openFilters();
    // Builds the next page of rows.
    void buildMore();

private:
    void rebuildList();
    void rebuildPills();
    void toggleExercise(const QJsonObject& exercise);

    ClientBuilderState& m_state;
    std::function<void()> m_onCreate;
    QLabel* m_title = nullptr;
    QLabel* m_chip = nullptr;
    QLabel* m_error = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_clear = nullptr;
    QWidget* m_filterButton = nullptr;
    QWidget* m_pills = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listHost = nullptr;
    QVBoxLayout* m_list = nullptr;
    QWidget* m_ring = nullptr;
    QWidget* m_create = nullptr;
    QList<QJsonObject> m_listed;
    QList<ClientLibraryRow*> m_rows;
    QString m_listedKey;  // what the list was built for
};

// One catalogue exercise of the list. A tap, Space or Return opens it on its
// clip (or closes it); a screen reader finds it as a button named by the
// exercise, expanded while open, with the round button to choose it inside.
class ClientLibraryRow : public FocusPressable {
    Q_OBJECT
public:
    ClientLibraryRow(const QJsonObject& exercise, bool selected, bool expanded, std::function<void()> onToggleSelect,
                     std::function<void()> onToggleExpand, QWidget* parent = nullptr);
    QString name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    bool isExpanded() const { return m_expanded; }
    QWidget* selectButton() const { return m_select; }
    QWidget* videoFrame() const { return m_video; }
    QLabel* details() const { return m_details; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    bool m_selected;
    bool m_expanded;
    QWidget* m_select = nullptr;
    QWidget* m_video = nullptr;
    QLabel* m_details = nullptr;
};
