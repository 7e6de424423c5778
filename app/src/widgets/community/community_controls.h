#pragma once
// Two small pieces the community's screen and cards share: the round icon
// control (an icon of the set, a faint disc under the pointer, a tap that
// tells where it happened; a Tab stop pressed by Return, Enter or Space, with
// the focus ring, told to a screen reader as a button named by its tip) and the community's column, which draws hairlines
// on its left and right on windows wider than 1024 px.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class CommunityIconButton : public QWidget {
public:
    CommunityIconButton(QString icon, double size, double inset, std::function<void(QPoint globalPosition)> onTap,
                        QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QString m_icon;
    double m_inset;
    std::function<void(QPoint)> m_onTap;
};

// The community's centred column; over 1024 px a hairline edge on either side.
class CommunityColumn : public QWidget {
public:
    using QWidget::QWidget;

    // The rows of one band of the edges at that pixel ratio: at most
    // kEdgeBandDeviceRows device rows, fewer than the raster engine hands to
    // its worker threads in one blend.
    static int edgeBandRows(double devicePixelRatio);
    static constexpr int kEdgeBandDeviceRows = 64;
    // The bands painted so far (both edges of a band count once).
    int edgeBandsPainted() const { return m_edgeBands; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_edgeBands = 0;
};
