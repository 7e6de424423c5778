#pragma once
// The exercise catalogue column: search field with its muscle filter, the
// active filter chip and the list of the trainer's gym exercises as rows of
// a model (a bar in the muscle colour, name, muscle label). In the workout
// editor the rows drag into the builder; a tap opens the row's inline
// preview under it, a right click the video source menu.

#include "models/exercise_catalogue.h"

#include <QAbstractListModel>
#include <QJsonObject>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class AppSearchField;
class QLabel;

// The shown rows of a catalogue: its exercises filtered by search and muscle.
class ExerciseCatalogueModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ExerciseRole = Qt::UserRole + 1, LabelRole, ColorRole, IdRole, PreviewOpenRole };
    using QAbstractListModel::QAbstractListModel;

    void setCatalogue(QList<QJsonObject> exercises);
    const ExerciseCatalogue& catalogue() const { return m_catalogue; }
    // Recomputes the shown rows (one reset).
    void setFilter(const QString& search, const QString& muscle);
    void setOpenPreview(const std::optional<QString>& id);
    std::optional<QString> openPreview() const { return m_open; }
    int rowOfId(const QString& id) const;
    QJsonObject exerciseAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ExerciseCatalogue m_catalogue;
    QList<int> m_shown;
    QString m_search, m_muscle;
    std::optional<QString> m_open;
};

class DraggableExerciseList : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString search;
        std::function<void(const QString&)> onSearchChanged;
        bool draggable = false;
        std::function<void()> onCreate;  // shows "Nuovo esercizio" when set
    };
    DraggableExerciseList(core::ProviderContainer& container, QList<QJsonObject> exercises, Options options,
                          QWidget* parent = nullptr);

    // The count of the column headers: the gym exercises, search and filter ignored.
    static int visibleCount(const QList<QJsonObject>& exercises) { return ExerciseCatalogue::visibleCount(exercises); }
    static bool isBodybuilding(const QString& muscle) { return ExerciseCatalogue::isBodybuilding(muscle); }

    void setExercises(QList<QJsonObject> exercises);
    void setMuscleFilter(const QString& key);
    QString muscleFilter() const { return m_filter; }
    // A tap on a row: opens its preview (closing another), or closes it.
    void togglePreview(int row);
    // The preview's own close: the entry shrinks, then the preview goes.
    void closePreview();
    // How far the open preview is shown (0..1, moving while it opens or closes).
    double previewReveal() const { return m_reveal; }
    QCoro::Task<void> openFilterMenu();
    QCoro::Task<void> openVideoMenu(int row, QPoint globalPos);

    ExerciseCatalogueModel* model() const { return m_model; }
    QListView* view() const { return m_view; }
    AppSearchField* searchField() const { return m_search; }
    QWidget* filterButton() const { return m_filterButton; }
    QWidget* filterChip() const { return m_chip; }
    QLabel* emptyNote() const { return m_empty; }
    QWidget* preview() const { return m_preview; }

private:
    void applyFilter();
    void refreshChip();
    void placePreview();
    void relayoutPreview();
    void animateReveal(double to);
    void finishClosing();
    void dropPreview();

    core::ProviderContainer& m_container;
    Options m_options;
    QString m_filter;
    ExerciseCatalogueModel* m_model;
    QListView* m_view = nullptr;
    AppSearchField* m_search = nullptr;
    QWidget* m_filterButton = nullptr;
    QWidget* m_chip = nullptr;
    QLabel* m_chipLabel = nullptr;
    QLabel* m_empty = nullptr;
    QPointer<QWidget> m_preview;
    class AppTween* m_revealTween = nullptr;
    double m_reveal = 1.0;
    double m_revealFrom = 0.0;
    double m_revealTo = 1.0;
    bool m_closing = false;
};
