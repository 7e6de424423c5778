#pragma once
// LoadingOverlay: a page with, while loading, a veil in the page background
// colour and a spinner over it that takes every pointer event.
// KeepAliveOverlay: keeps a base page alive but hidden (not painted, not hit,
// its loops paused) while an overlay page covers the whole stack.

#include <QPointer>
#include <QWidget>

class AppLoop;

class BusyVeil : public QWidget {
    Q_OBJECT
public:
    explicit BusyVeil(QWidget* parent = nullptr);
    static QColor veilColor();
    // Off: the veil only dims and blocks (a control under it shows its own spinner).
    void setSpinnerShown(bool shown);
    bool spinnerShown() const { return m_spinner; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    AppLoop* m_loop;
    bool m_spinner = true;
};

class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* child, bool loading = false, QWidget* parent = nullptr);

    // withSpinner false: the veil without its spinner.
    void setLoading(bool loading, bool withSpinner = true);
    bool isLoading() const { return m_loading; }
    QWidget* child() const { return m_child; }
    BusyVeil* veil() const { return m_veil; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* m_child;
    BusyVeil* m_veil;
    bool m_loading = false;
};

class KeepAliveOverlay : public QWidget {
    Q_OBJECT
public:
    explicit KeepAliveOverlay(QWidget* base, QWidget* parent = nullptr);

    // Shows the page over the base (none: back to the base). The stack owns
    // the overlay page; a replaced one is deleted.
    void setOverlay(QWidget* overlay);
    QWidget* base() const { return m_base; }
    QWidget* overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* m_base;
    QPointer<QWidget> m_overlay;
};
