#pragma once
// Small pieces of the client's pages (the dashboard's panels, the diet,
// the progress and the week schedule): the inks of the home, a one-line
// label that elides, the rounded inner block of a panel, the weekday and
// month names (fixed lists, Italian or English by the active language) and
// the client router's go and push.

#include "widgets/home_text.h"  // HomeSetIcon
#include "widgets/layout.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

namespace home_ink {
QColor primary();    // near-black / near-white
QColor secondary();  // muted
QColor tertiary();   // faint
}  // namespace home_ink

// A one-line label cut with an ellipsis in a text style.
QLabel* homeElided(const QString& text, const ui::TextStyle& style, QWidget* parent = nullptr);
// A label that wraps in a text style.
QLabel* homeWrapped(const QString& text, const ui::TextStyle& style, QWidget* parent = nullptr);

// A rounded block painted inside a panel: fill and 1 px border.
class HomeInnerBlock : public QWidget {
public:
    HomeInnerBlock(double radius, QColor fill, std::optional<QColor> border = std::nullopt, QWidget* parent = nullptr);
    void setLook(QColor fill, std::optional<QColor> border);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
    QColor m_fill;
    std::optional<QColor> m_border;
};

// A square tile of the given fill and corner radius with an icon in its centre.
QWidget* homeIconTile(QWidget* icon, double size, double radius, const QColor& fill);

namespace home_names {
// Monday = 1 … Sunday = 7: "LUN" … "DOM" / "MON" … "SUN".
QString weekdayShortUpper(int weekday);
// "lunedì" … "domenica" / "Monday" … "Sunday".
QString weekdayLong(int weekday);
// Index 0 = January: "gen" … "dic" / "Jan" … "Dec".
QString monthShort(int month);
}  // namespace home_names

// The client router's go / push (nothing before a router exists).
void homeGo(const QString& location);
void homePush(const QString& location);
