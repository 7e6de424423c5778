#pragma once
// The week strip of the wide diet view: one cell per day with a small ring
// of how much of the day's kilocalorie target was eaten, today marked
// "OGGI", a dot for planned days without figures, and a highlight that
// slides behind the selected day. A tap on a cell calls the select action
// with its index; the caller changes the selection and updates the strip.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class DietAnimatedValue;
class DietRing;
class Pressable;
class QLabel;

struct DietStripDay {
    QString label{};  // "LUN" … (shown when the day is not today)
    int day = 1;    // day of the month
    bool today = false;
    std::optional<double> ratio{};  // eaten / target; none without figures
    bool planned = false;
    std::optional<QString> tooltip{};
    bool operator==(const DietStripDay&) const = default;
};

// What a screen reader reads for a day of the strip: "LUN 28", today "Oggi, MER 30".
QString dietStripDayName(const DietStripDay& day);

class DietDayStrip : public QWidget {
    Q_OBJECT
public:
    DietDayStrip(QList<DietStripDay> days, int selected, std::function<void(int)> onSelect, QWidget* parent = nullptr);
    // New days (the same number of them) and selection; the highlight slides.
    void setDays(const QList<DietStripDay>& days, int selected);
    const QList<DietStripDay>& days() const { return m_days; }
    int selected() const { return m_selected; }
    // The highlight's left edge as a position in cells (slides between them).
    double highlightPosition() const;
    QWidget* cell(int index) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    class Cell;
    void place();
    QList<DietStripDay> m_days;
    int m_selected;
    std::function<void(int)> m_onSelect;
    QList<Cell*> m_cells;
    QList<Pressable*> m_presses;
    QWidget* m_highlight;
    DietAnimatedValue* m_slide;
};
