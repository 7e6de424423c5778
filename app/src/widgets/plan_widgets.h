#pragma once
// Small views shared by the client's plan pages (library, preview, split
// editor, shared plan page): an icon of the icon set by name, the round
// three-dots menu button, pills and badges, and the top bar of a pushed plan
// page (back control, centred title, optional trailing control).

#include "widgets/app_button.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

// One icon of the installed icon set ("clock", "list-ul" …) tinted in a colour.
class PlanSetIcon : public QWidget {
public:
    PlanSetIcon(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
    QString name() const { return m_name; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_name;
    double m_size;
    QColor m_color;
};

// The round "more" button of a card (three vertical dots), with hover fill
// and the keyboard focus ring.
class PlanMoreButton : public KitPressable {
public:
    explicit PlanMoreButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return 1.0e6; }
};

// Where a card menu opens: under the anchor, its right edge on the anchor's.
QRect planMenuPosition(QWidget* anchor, int menuWidth = 200);

// A small rounded label: text in `ink` on `fill`.
QLabel* planBadge(const QString& text, const QColor& fill, const QColor& ink, QWidget* parent = nullptr);
// A pill with an icon of the set and a text (the preview's information row).
QWidget* planInfoPill(const QString& iconName, const QString& text, QWidget* parent = nullptr);

// The colour with another opacity.
QColor planAlpha(QColor color, double alpha);

// The top bar of a pushed page: back control (object name "planPageBack"),
// centred bold title ("planPageTitle"), and `trailing` or an equal blank.
QWidget* planPageTopBar(const QString& title, std::function<void()> onBack, QWidget* trailing = nullptr,
                        QWidget* parent = nullptr);
