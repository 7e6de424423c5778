#pragma once
// The catalogue video picker: a grid of the exercises that have a video,
// ranked by how much their names resemble the edited exercise's, filtered
// by muscle group, type and a search text, with "Non trovo quello che
// cerco" for asking the catalogue for a missing exercise. Answers the
// chosen exercise map as the loader gave it, or none.

#include <QAbstractListModel>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class AppSearchField;
namespace core {
class Prefs;
class ProviderContainer;
}

using CatalogVideoPickerLoader = std::function<QCoro::Task<QList<QJsonObject>>()>;

QCoro::Task<std::optional<QJsonObject>> showExerciseCatalogVideoPicker(QWidget* view, std::optional<QString> name,
                                                                      CatalogVideoPickerLoader loader,
                                                                      std::optional<QString> excludeId = std::nullopt,
                                                                      core::ProviderContainer* container = nullptr);

namespace catalog_picker {

// The candidates with a video, without the excluded id, best match first
// (equal scores by lower-cased name).
QList<QJsonObject> ranked(const QList<QJsonObject>& loaded, const QString& target, const std::optional<QString>& excludeId);
QString muscleOf(const QJsonObject& candidate);
QString typeOf(const QJsonObject& candidate);
// The non-empty keys by count (highest first), then by key.
QStringList valuesBy(const QList<QJsonObject>& candidates, const std::function<QString(const QJsonObject&)>& key);
QList<QJsonObject> filtered(const QList<QJsonObject>& ranked, const QString& query, const QString& muscle, const QString& type);
// Columns of the grid for an available width and the setting (3..5).
int columnsFor(int width, int setting);
inline constexpr const char* kColsPref = "catalog_video_grid_cols";

}  // namespace catalog_picker

class CatalogVideoPicker : public QWidget {
    Q_OBJECT
public:
    CatalogVideoPicker(std::optional<QString> name, CatalogVideoPickerLoader loader, std::optional<QString> excludeId,
                       core::ProviderContainer* container, std::function<void(std::optional<QJsonObject>)> onDone,
                       QWidget* parent = nullptr);

    QCoro::Task<void> load();
    void setCols(int n);
    int cols() const { return m_cols; }
    void setQuery(const QString& q);
    void setMuscleFilter(const QString& key);
    void setTypeFilter(const QString& key);
    void setFiltersOpen(bool open);
    QList<QJsonObject> shown() const { return m_shown; }
    QLabel* errorLabel() const { return m_error; }
    QListView* grid() const { return m_grid; }
    QWidget* filtersBar() const { return m_filtersBar; }
    QString filtersLabel() const;
    QCoro::Task<void> reportMissing();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    std::shared_ptr<core::Prefs> prefs() const;
    void redraw();
    void rebuildFilters();

    std::optional<QString> m_name;
    CatalogVideoPickerLoader m_loader;
    std::optional<QString> m_exclude;
    core::ProviderContainer* m_container;
    std::function<void(std::optional<QJsonObject>)> m_onDone;
    std::optional<QList<QJsonObject>> m_loaded;
    QList<QJsonObject> m_shown;
    QString m_query, m_muscle, m_type;
    bool m_filtersOpen = false;
    int m_cols = 3;
    AppSearchField* m_search = nullptr;
    QWidget* m_colControls = nullptr;
    QLabel* m_colsLabel = nullptr;
    QWidget* m_filtersBar = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_loading = nullptr;
    QListView* m_grid = nullptr;
    QAbstractListModel* m_model = nullptr;
};
