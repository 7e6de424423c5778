#pragma once
// The drawings behind every icon of the program. Icons are SVG files of the
// installed Bootstrap Icons set (MIT), looked up by file name, plus the
// program's own vector assets under ":/assets/". Files are parsed on first
// use and kept; tinted images are cached per file, pixel size and colour.
// UI thread only.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

class IconLibrary {
public:
    // The folder of the icon set: $MOVARA_ICON_DIR when set, else the
    // system folder of the bootstrap-icons package.
    static QString iconDir();
    static QString defaultIconDir();

    // The file of the set's icon `name` (without ".svg"), or an empty text
    // when the name is empty.
    static QString setIconPath(const QString& name);
    // A path of the set, a Qt resource path (":/…") or an asset path
    // ("assets/…", looked up under ":/") → a readable file, or empty.
    static QString resolveFile(const QString& pathOrName);
    static bool setIconExists(const QString& name);

    // Checks that the set is installed and parses the icons the first frame
    // draws. Throws std::runtime_error naming the missing folder or file.
    static void preload();
    static void preload(const QStringList& setIconNames);

    // The file drawn in a size x size logical box (aspect kept, centred),
    // every opaque pixel replaced by `color` (source-in; the colour's own
    // opacity is kept), at the given device pixel ratio. A file that cannot
    // be read gives a null image.
    static QImage renderTinted(const QString& file, double size, const QColor& color, double devicePixelRatio);
    // Draws renderTinted centred in `box`. Returns false when nothing was drawn.
    static bool paintTinted(QPainter& painter, const QRectF& box, const QString& file, const QColor& color);

    // Forgets parsed files and cached images (after the icon folder changed).
    static void clearCache();
};
