#pragma once
// The program's date picker: a dialog card with a help text, the chosen
// date as its headline, a month grid (weeks start on Monday, no week
// numbers, names in the interface language) and a year grid reached from
// the month title, so that a year decades back is two clicks away. Painted
// from the theme's date-picker tokens. With the focus a date can also be
// typed ("05/03/1990", "5.3.1990", "05031990"): the headline shows what is
// typed, and a whole date in range is chosen and its month shown.
// A screen reader finds the month arrows, the month title (it opens the
// years) and each day or year as an item named by its whole date ("lunedì
// 5 marzo 1990"), the chosen one selected; it follows the keyboard's moves.
// Opened, the picker has the keyboard (the chosen day is focused); closed,
// the focus goes back to what opened it.
//
//   AppDatePickerOptions o{first, last, initial, AppLang::t("Data di nascita")};
//   const std::optional<QDate> picked = co_await showAppDatePicker(this, o);

#include <QDate>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "widgets/kit_accessible.h"

class AppActionButton;
class QKeyEvent;
class QScrollArea;

struct AppDatePickerOptions {
    QDate first;         // the earliest date offered
    QDate last;          // the latest date offered
    QDate initial;       // shown and chosen at start (clamped to first..last)
    QString helpText;    // above the headline
    QString cancelText;  // empty: "Annulla"
    QString confirmText; // empty: "OK"
};

class AppDatePicker : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    enum class Mode { days, years };

    // onDone gets the chosen date, or none for cancel.
    AppDatePicker(AppDatePickerOptions options, std::function<void(std::optional<QDate>)> onDone,
                  QWidget* parent = nullptr);

    QDate selected() const { return m_selected; }
    // The first day of the month shown.
    QDate shownMonth() const { return m_month; }
    Mode mode() const { return m_mode; }
    QString headline() const;
    // What has been typed since the last click or arrow (empty: nothing).
    QString typed() const { return m_typed; }
    QString monthTitle() const;
    // Weekday letters in display order (Monday first).
    QStringList weekdayLabels() const;

    // What a click on the grid does, for a day or a year.
    void chooseDay(const QDate& day);
    void chooseYear(int year);
    void showMonth(const QDate& anyDayOfMonth);
    void setMode(Mode mode);
    bool canGoBack() const;
    bool canGoForward() const;
    void confirm();
    void cancel();

    // Geometry of the grids (widget coordinates), for clicks.
    QRectF dayRect(const QDate& day) const;
    QRectF yearRect(int year) const;
    QRectF monthTitleRect() const;

    QSize sizeHint() const override;

    // What assistive technology sees of the grid.
    QAccessible::Role accessibleContainerRole() const override { return QAccessible::Table; }
    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;
    int accessibleFocusItem() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;

private:
    QRectF gridArea() const;
    QRectF navArea() const;
    QRectF prevRect() const;
    QRectF nextRect() const;
    QDate gridStart() const;
    bool inRange(const QDate& d) const;
    void ensureYearVisible(int year);
    int yearRows() const;
    // Takes one typed key (a digit, a separator, Backspace); false for any other key.
    bool takeTyped(const QKeyEvent* e);
    static std::optional<QDate> typedDate(const QString& text);
    // The grid's items: the month arrows and title, then the days of the month or the years shown.
    struct Target {
        enum class Kind { previous, next, title, day, year } kind;
        QDate day;
        int year = 0;
    };
    QList<Target> targets() const;
    // Tells assistive technology what changed after a choice or a move.
    void announce();

    AppDatePickerOptions m_options;
    std::function<void(std::optional<QDate>)> m_onDone;
    QDate m_selected;
    QDate m_month;
    Mode m_mode = Mode::days;
    int m_yearScroll = 0;  // rows of the year grid scrolled away
    QPointF m_hover{-1, -1};
    AppActionButton* m_cancel;
    AppActionButton* m_ok;
    bool m_done = false;
    QString m_typed;
    QString m_announcedItems;  // which items assistive technology was last told of
};

// Opens the picker as a dialog; none when cancelled or dismissed.
QCoro::Task<std::optional<QDate>> showAppDatePicker(QWidget* context, AppDatePickerOptions options);
