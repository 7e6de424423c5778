#pragma once
// The head of every agenda with a week and a month view: the period label
// between previous and next arrows, a two-button switch between week and
// month, and two optional slots for the screen's title (leading) and
// actions (trailing). From 820 logical px of width all stand in one row;
// below, the leading view gets a row of its own above the rest. From 1000
// the label is larger and centred.

#include "widgets/calendar/calendar_event.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppActionIconButton;
class ElidedLabel;
class QFrame;

struct CalendarToolbarConfig {
    CalendarView view = CalendarView::week;
    std::function<void(CalendarView)> onViewChanged;
    QString periodLabel;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
};

class CalendarToolbar : public QWidget {
    Q_OBJECT
public:
    explicit CalendarToolbar(CalendarToolbarConfig config, QWidget* leading = nullptr, QWidget* trailing = nullptr,
                             QWidget* parent = nullptr);

    void setView(CalendarView view);
    void setPeriodLabel(const QString& label);
    // The slots; the toolbar takes the view (the previous one is deleted).
    void setLeading(QWidget* leading);
    void setTrailing(QWidget* trailing);
    QWidget* leading() const { return m_leading; }
    QWidget* trailing() const { return m_trailing; }

    bool isTwoRows() const;
    bool isWideNavigator() const;
    QString periodLabel() const { return m_config.periodLabel; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    void relayout();
    void restyle();
    double rowHeight(bool wide) const;

    CalendarToolbarConfig m_config;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    AppActionIconButton* m_previous;
    AppActionIconButton* m_next;
    ElidedLabel* m_label;
    QWidget* m_toggle;
    AppActionIconButton* m_weekButton;
    AppActionIconButton* m_monthButton;
};
