#pragma once
// The client's progress photos ("Progressi Foto"): every photo by month with
// its day, tag and favourite star, a stats row with the filter chip, 3 to 6
// photos a row (Ctrl +/-, a pinch; kept in the preferences), a photo opened
// full screen, new photos with a tag, and a selection whose photos are deleted
// together.
//
// The page keeps its own list from the backend and reloads it after every
// change and whenever the shared photo list changes; when reloads overlap
// only the newest is applied, so a slow answer never brings back a photo
// deleted meanwhile.

#include "widgets/progress/photo_gallery_logic.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
class Prefs;
}
class AppActionButton;
class ClockTween;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class PhotoGridBody;
class PhotoViewer;
class PhotoCompareView;

class PhotosGalleryPage : public QWidget {
    Q_OBJECT
public:
    explicit PhotosGalleryPage(core::ProviderContainer& container, QWidget* parent = nullptr);
    ~PhotosGalleryPage() override;

    // "loading", "empty", "filtered-empty" or "photos".
    QString shownState() const;
    const QList<QJsonObject>& photos() const { return m_photos; }
    QList<QJsonObject> shownPhotos() const { return filterPhotos(m_photos, m_filter); }
    int columns() const { return m_cols; }
    bool selecting() const { return m_selecting; }
    const QList<qint64>& selectedIds() const { return m_selected; }
    const PhotoFilter& filter() const { return m_filter; }
    PhotoGridBody* grid() const { return m_grid; }

    // The page's actions, as its buttons, tiles and keys run them.
    void setColumns(int wanted);
    void setFilter(const PhotoFilter& filter);
    void tapPhoto(const QJsonObject& photo);
    void longPressPhoto(const QJsonObject& photo);
    void endSelection();
    QCoro::Task<void> loadPhotos();
    QCoro::Task<void> openFilterSheet();
    QCoro::Task<void> addPhoto();
    QCoro::Task<void> deleteSelected();
    // The photo full screen over the window, paging through every photo.
    PhotoViewer* openPhoto(int index);
    PhotoViewer* viewer() const;
    // "Confronta": the two selected photos side by side over the window
    // (nothing unless exactly two are selected and both are still listed).
    PhotoCompareView* openCompare();
    // Deletes one photo and reloads; fails when the backend refuses.
    QCoro::Task<void> deletePhoto(qint64 id);
    // The tag sheet: the chosen tag ("" for none), nothing when dismissed.
    QCoro::Task<std::optional<QString>> askTag();

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildHeader();
    void rebuildBody();
    void rebuildSelectionBar();
    void toggleSelected(qint64 id);
    std::shared_ptr<core::Prefs> prefs() const;

    core::ProviderContainer& m_container;
    QList<QJsonObject> m_photos;
    bool m_loading = true;
    bool m_selecting = false;
    QList<qint64> m_selected;
    PhotoFilter m_filter;
    int m_cols = kPhotoColumnsMin;
    int m_pinchBase = kPhotoColumnsMin;
    double m_pinchScale = 1;
    quint64 m_loadGeneration = 0;

    QWidget* m_header = nullptr;
    QVBoxLayout* m_root;
    QScrollArea* m_scroll;
    QWidget* m_bodyBox;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    PhotoGridBody* m_grid = nullptr;
    QWidget* m_selectionBar = nullptr;
    QPointer<PhotoViewer> m_viewer;
};

// The month sections: a header per month and its tiles, laid out by hand so
// that a column change only moves the tiles it has.
class PhotoGridBody : public QWidget {
    Q_OBJECT
public:
    PhotoGridBody(QList<PhotoMonthGroup> groups, std::function<QString(const QString&)> resolve,
                  std::function<void(const QJsonObject&)> onTap, std::function<void(const QJsonObject&)> onHold,
                  QWidget* parent = nullptr);
    void setColumns(int columns);
    void setSelection(bool selecting, const QList<qint64>& selected);
    int columns() const { return m_cols; }
    // The side of a tile at the column count, and the side shown now (they
    // differ while a column change runs).
    int tileSide() const;
    double shownSide() const;
    // The tiles in order and the month headers' texts.
    QList<QWidget*> tiles() const { return m_tiles; }
    QStringList headers() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void relayout();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QList<QLabel*> m_headers;
    QList<QWidget*> m_tiles;
    QList<int> m_groupSizes;
    int m_cols = kPhotoColumnsMin;
    ClockTween* m_resize;
    double m_fromSide = 0;
    double m_shownSide = -1;  // none: the tile side
};
