#pragma once
// A horizontally paged view: one page fills the view; jumps are immediate,
// animated moves slide the neighbouring page in (300 ms, ease-out cubic), and
// a horizontal wheel or trackpad swipe moves one page. Pages that are not
// on screen are hidden, so they cost nothing while another page is shown.
// `pageChanged` reports each change of the page in the centre (during a
// move, as soon as the position passes half a page).

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class HomePager : public QWidget {
    Q_OBJECT
public:
    explicit HomePager(const QList<QWidget*>& pages, int initialPage = 0, QWidget* parent = nullptr);

    int count() const { return int(m_pages.size()); }
    // The position rounded to the nearest page.
    int currentPage() const;
    double position() const { return m_position; }
    bool isScrolling() const;
    QWidget* page(int index) const;

    void jumpToPage(int index);
    void animateToPage(int index, int ms = 300);

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    void setPosition(double position);
    void place();
    QList<QPointer<QWidget>> m_pages;
    double m_position = 0;
    int m_reported = -1;
    QVariantAnimation* m_anim = nullptr;
    int m_swipe = 0;
};
