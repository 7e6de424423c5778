#pragma once
// The small views the spaces screen, its place page and the owner workspace
// share: the top row ("Prototipo" pill), a space's picture, the access line,
// a titled switch row, muted texts and bordered boxes in the theme's tokens.

#include "screens/owner/spaces/facility_places.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <functional>

class AppSwitch;
class QLabel;
class QFont;
class QPainter;
class QRectF;
class QScrollArea;
class QWidget;

namespace facility_place_views {

// The space's accent colour (the facilities page's, by its id).
QColor spaceAccent(const QJsonObject& space);
// The accent deepened enough to carry white text (same hue and saturation).
QColor accentStrong(const QColor& accent);
// The accent as ink on the page (tab labels, borders, text): deepened in the light look.
QColor accentInk(const QColor& accent);

// Back arrow ("Indietro", pops the page holding it), the title in one line,
// the muted "Prototipo" pill on the right.
QWidget* topRow(const QString& title);
// A square of `size` px: the space's picture, else its initial on its accent tint.
QWidget* spacePhoto(const QJsonObject& space, int size);
// The picture spacePhoto shows ("image_url", else the type's; empty: none).
QString spacePictureUrl(const QJsonObject& space);
// The initial tile of a space without a picture, painted into `box` (a row
// that paints itself needs no widget for it).
void paintSpaceInitial(QPainter& p, const QRectF& box, const QJsonObject& space, const QFont& font);
// The font of the initial on a tile of `size` px.
QFont spaceInitialFont(int size);
// A lock (locked) or a dot, then the label, in the access colour.
QWidget* accessLine(const facility_places::Access& access, const QString& objectName = QString());
// A title over a small muted subtitle, a switch in the accent colour on the right.
QWidget* switchRow(const QString& title, const QString& subtitle, bool on, std::function<void(bool)> onChange,
                   const QString& objectName, AppSwitch** switchOut = nullptr);
// One line of text cut with "…" at the width it gets.
QLabel* elided(const QString& text, double size, int weight, const QColor& color, const QString& objectName = QString());
// The theme's background behind a page of its own.
void pageBackground(QWidget* page);
QLabel* mutedText(const QString& text, double size = 13, const QString& objectName = QString());
QLabel* bodyText(const QString& text, double size = 14, int weight = 400, const QString& objectName = QString());
// A rounded box with a hairline border (the cards of the screen).
QWidget* borderedBox(QWidget* parent = nullptr, double radius = 14);
// A tinted square with an icon of the set in `color`.
QWidget* iconTile(const QString& setIcon, int size, const QColor& color);
// A vertical scroll area without a frame or background around `content`.
QScrollArea* scrolling(QWidget* content, const QString& objectName = QString());
// An icon of the set.
QWidget* setIcon(const QString& name, double size, const QColor& color);

}  // namespace facility_place_views
