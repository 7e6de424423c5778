#pragma once
// What the home shows while there is nothing to show yet: pulsing skeleton
// bars and rows for panels that load, and the two empty tiles that invite a
// first weight (METRICHE, a ghost chart) and a first physique photo (FOTO,
// a viewfinder). All motion comes from the ambient cycle of the home's
// motion scope; without one everything stands at its t = 1 pose.

#include "icons/app_glyph.h"

#include <QWidget>

class HomeSkeletonBar : public QWidget {
    Q_OBJECT
public:
    // width < 0: as wide as the space allows.
    HomeSkeletonBar(double width, double height, double radius, QWidget* parent = nullptr);
    // The fill's opacity for an ambient value.
    static double fillOpacity(double t);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_width;
    double m_height;
    double m_radius;
};

// `rows` skeleton rows (leading square, two lines), 14 px apart.
class HomeSkeletonList : public QWidget {
    Q_OBJECT
public:
    HomeSkeletonList(int rows, double leading, QWidget* parent = nullptr);
    int rows() const { return m_rows; }
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_rows;
    double m_leading;
};

// The tile caption (10 px, bold, spaced).
QWidget* homeTileLabel(const QString& text, QWidget* parent = nullptr);
// Text (up to three lines) and the action row under it.
QWidget* homeInvite(const QString& text, const QString& action, AppGlyph icon, QWidget* parent = nullptr);

class HomeGhostChart : public QWidget {
    Q_OBJECT
public:
    explicit HomeGhostChart(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

class Viewfinder : public QWidget {
    Q_OBJECT
public:
    explicit Viewfinder(QWidget* parent = nullptr);
    // The unit of the drawing for an area (scales by the smaller of 0.9 W and 0.56 H).
    static double unitFor(double w, double h);

protected:
    void paintEvent(QPaintEvent*) override;
};

class MetricsPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit MetricsPlaceholder(QWidget* parent = nullptr);
};

class PhotoPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit PhotoPlaceholder(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    Viewfinder* m_viewfinder;
};
