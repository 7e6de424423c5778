#pragma once
// Small pieces the course, lesson and live-class views share: an icon of
// the program's set painted in a colour, tinted pills and chips, the
// full-width tinted button, the small captions in capitals, the weekday
// text of a course, and the one way these views open a music link (only
// web pages: a link of another kind is refused with a toast).

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "widgets/app_button.h"

class QLabel;
class QPainter;
class QRectF;

namespace course_views {

// Paints the set icon (a file name of the icon set, "play-fill") in the
// colour, centred in the box.
void paintSetIcon(QPainter& p, const QRectF& box, const QString& name, const QColor& color);

// "Lun, Mer, Ven" ("Mon, Wed, Fri" in English) for weekdays 0 Monday … 6
// Sunday; an empty text for none.
QString weekdaysText(const QList<int>& days);

// A caption in capitals, small, bold and letter-spaced, muted.
QLabel* caption(const QString& text, QWidget* parent = nullptr);

// Opens a music or playlist link in the outside application: an https page
// (or this machine's own backend) only. An empty link does nothing; any
// other address (file:, smb:, a custom scheme …) shows a toast and is not
// launched. True when the link was handed to the system.
bool openMusicLink(QWidget* context, const QString& url);

}  // namespace course_views

// A small pill: with a colour its text in it on a 12 % tint with a 25 %
// border; without, muted text on a faint fill.
class CourseInfoPill : public QWidget {
    Q_OBJECT
public:
    CourseInfoPill(const QString& text, std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_text;
    std::optional<QColor> m_color;
};

// A chip of an exercise fact: an icon and a text in the colour on an 8 % tint.
class CourseTagChip : public QWidget {
    Q_OBJECT
public:
    CourseTagChip(const QString& icon, const QString& text, QColor color, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    QString m_text;
    QColor m_color;
};

// A full-width button: the icon and the label centred in the colour, on a
// 12 % tint of it with a 25 % border; a pill-high row when compact.
class CourseTintButton : public KitPressable {
    Q_OBJECT
public:
    CourseTintButton(const QString& label, const QString& icon, QColor color, std::function<void()> onTap,
                     QWidget* parent = nullptr);
    QString label() const { return m_label; }
    void setEnabledLook(bool enabled);
    bool isActive() const override { return m_enabled && hasPressAction(); }
    double shownOpacity() const override { return m_enabled ? 1.0 : 0.4; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    double focusRingRadius() const override { return 12; }

private:
    QString m_label;
    QString m_icon;
    QColor m_color;
    bool m_enabled = true;
};
