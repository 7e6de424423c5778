#pragma once
// A bar laid over the top of a scroll area that scrolls away with the
// content and slides back in as soon as the content is scrolled back up,
// from wherever it is (a floating title bar). The bar paints the page's
// background so that rows pass under it; the content keeps room for it at
// its top (`height()` of the bar, fixed from its contents' size hint).
//
//   auto* bar = new ScrollAwayBar(scrollArea, titleLabel);
//   column->setContentsMargins(16, bar->height(), 16, 32);
//
// The bar follows the vertical scroll value: every step down hides as many
// pixels of it, every step up shows as many again; at the top it is whole.

#include <QPointer>
#include <QWidget>

class QScrollArea;

class ScrollAwayBar : public QWidget {
    Q_OBJECT
public:
    // `inner` becomes the bar's only child, with the given margins around it.
    ScrollAwayBar(QScrollArea* area, QWidget* inner, QMargins margins = QMargins(16, 12, 16, 6));

    // Pixels of the bar in view (0 hidden, height() whole).
    int shownHeight() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onScrolled(int value);
    void place();

    QPointer<QScrollArea> m_area;
    int m_last = 0;
    int m_shown = 0;
};
