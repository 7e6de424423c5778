#pragma once
// Beside the library table: the favourites rail (the whole library, one
// entry per favourite folder, the zoom slider at the bottom), the zoom
// slider itself, and LibraryFavourites, the store that keeps favourite
// folders (per library: "workout" or "split") and the table zoom between
// runs. The library screen owns the favourite set and the zoom while it
// runs: it loads both when it starts and saves them on every change.

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace core {
class Prefs;
}
class QMimeData;
class QVBoxLayout;

// The MIME type of the library's drags (a JSON map: "type", "id", "folderIds").
inline constexpr const char* kLibraryDragMime = "application/x-movara-library-item";

class LibraryFavourites {
public:
    static QString _key(const QString& scope);
    // The stored ids as an ordered set (duplicates dropped); empty when none.
    static QStringList load(const core::Prefs& prefs, const QString& scope);
    static void save(core::Prefs& prefs, const QString& scope, const QStringList& ids);
    // The stored zoom as it is (not clamped); 1.0 when none.
    static double loadZoom(const core::Prefs& prefs);
    static void saveZoom(core::Prefs& prefs, double zoom);
    static inline const QString zoomKey = QStringLiteral("library_zoom");
};

class LibraryZoomSlider : public QWidget {
    Q_OBJECT
public:
    LibraryZoomSlider(double value, std::function<void(double)> onChanged, QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    // The value the thumb shows (clamped to the slider's range).
    double shownValue() const;
    // Where the track runs, in own coordinates.
    QRectF trackRect() const;
    QSize sizeHint() const override;

    static constexpr double kMin = 0.85;
    static constexpr double kMax = 1.7;
    static constexpr double kSnap = 0.04;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    void moveTo(double x);
    void endDrag();
    double m_value;
    std::function<void(double)> m_onChanged;
    bool m_dragging = false;
    bool m_keyboardFocus = false;
};

struct LibraryFavouriteFolder {
    QColor accent;
    QString id;
    QString name;
};

class LibraryFavouritesRail : public QWidget {
    Q_OBJECT
public:
    struct Config {
        QString allLabel;                               // translated by the library
        QList<LibraryFavouriteFolder> favourites;       // still existing, sorted by name
        std::optional<QString> activeFolderId;
        std::function<void(std::optional<QString>)> onSelectFolder;
        std::function<void(QString)> onToggleFavourite;  // used to remove a favourite
        QWidget* footer = nullptr;                       // the zoom slider; the rail takes it
        std::function<void(QStringList)> onDropFolders;  // none: not a drop target
    };
    explicit LibraryFavouritesRail(Config config, QWidget* parent = nullptr);

    // The folder ids a drag payload carries (empty unless "type" is "folder").
    static QStringList draggedFolders(const QJsonObject& payload);
    bool isDropHighlighted() const { return m_dropHover; }
    QSize sizeHint() const override;

    static constexpr int kWidth = 168;

protected:
    void paintEvent(QPaintEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    QStringList foldersOf(const QMimeData* mime) const;
    Config m_config;
    bool m_dropHover = false;
};
