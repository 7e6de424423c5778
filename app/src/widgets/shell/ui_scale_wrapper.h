#pragma once
// The frame around every page that follows the UI scale: on a change it
// re-applies the application theme (scaled style sheet and font) and tells
// every widget below it (UiScaleChangeEvent) to re-apply its sizes. The
// page is kept, with its state.

#include <QPointer>
#include <QWidget>

class UiScaleWrapper : public QWidget {
    Q_OBJECT
public:
    explicit UiScaleWrapper(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }

private:
    void onScaleChanged(double scale);

    QPointer<QWidget> m_child;
};
