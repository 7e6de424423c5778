#pragma once
// Stroke icons named by asset path, and the views that draw a vector file
// or a glyph tinted in one colour (source-in).

#include "icons/app_glyph.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace AppSvgIcons {
inline const QString printer = QStringLiteral("assets/icons/pack0809/printer.svg");
inline const QString printerSlash = QStringLiteral("assets/icons/pack0809/printer_slash.svg");
inline const QString walletCheck = QStringLiteral("assets/icons/pack0809/wallet_check.svg");
inline const QString laptop = QStringLiteral("assets/icons/pack0809/laptop.svg");
inline const QString reverseTimeArrow = QStringLiteral("assets/icons/pack0809/reverse_time_arrow.svg");
inline const QString location = QStringLiteral("assets/icons/pack0809/location.svg");
inline const QString calendar = QStringLiteral("assets/icons/pack0809/calendar.svg");
inline const QString cardio = QStringLiteral("assets/icons/pack0809/cardio.svg");
inline const QString cardio2 = QStringLiteral("assets/icons/pack0809/cardio2.svg");
inline const QString liftingWeights = QStringLiteral("assets/icons/pack0809/lifting_weights.svg");
inline const QString warmUp11 = QStringLiteral("assets/icons/pack0809/warm_up11.svg");
inline const QString warmUp12 = QStringLiteral("assets/icons/pack0809/warm_up12.svg");
inline const QString warmUp15 = QStringLiteral("assets/icons/pack0809/warm_up15.svg");
inline const QString warmUp23 = QStringLiteral("assets/icons/pack0809/warm_up23.svg");
inline const QString warmUp31 = QStringLiteral("assets/icons/pack0809/warm_up31.svg");
inline const QString call = QStringLiteral("assets/icons/pack0809/call.svg");
inline const QString callAdd = QStringLiteral("assets/icons/pack0809/call_add.svg");
inline const QString callCalling = QStringLiteral("assets/icons/pack0809/call_calling.svg");
inline const QString callMinus = QStringLiteral("assets/icons/pack0809/call_minus.svg");
inline const QString shoppingBag = QStringLiteral("assets/icons/pack0809/shopping_bag.svg");
inline const QString music = QStringLiteral("assets/icons/pack0809/music.svg");

struct Entry {
    QString name;  // as the icon gallery shows it
    QString path;
};
// The 21 entries in gallery order.
const QList<Entry>& entries();

// The files drawn, stacked, for an asset path: the set icons standing in
// for the pack's assets, else the asset itself when the program carries it
// (":/assets/…"), else nothing.
QStringList filesFor(const QString& assetPath);
}  // namespace AppSvgIcons

// A vector file drawn at size x size, tinted with the colour.
class AppSvgIcon : public QWidget {
public:
    explicit AppSvgIcon(const QString& assetPath, double size = 24, QColor color = Qt::black, QWidget* parent = nullptr);
    QString assetPath() const { return m_assetPath; }
    void setAssetPath(const QString& path);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Draws an asset path tinted into `box`; false when nothing was drawn.
    static bool paintAsset(QPainter& painter, const QRectF& box, const QString& assetPath, const QColor& color);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_assetPath;
    double m_size;
    QColor m_color;
};

// A vector file when a path is given, else the glyph.
class AppAnyIcon : public QWidget {
public:
    AppAnyIcon(std::optional<AppGlyph> glyph, std::optional<QString> assetPath, double size = 24,
               QColor color = Qt::black, QWidget* parent = nullptr);
    // True when the vector file is what is drawn.
    bool drawsAsset() const { return m_assetPath.has_value(); }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<AppGlyph> m_glyph;
    std::optional<QString> m_assetPath;
    double m_size;
    QColor m_color;
};
