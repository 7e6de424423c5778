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

class CommunityColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};
