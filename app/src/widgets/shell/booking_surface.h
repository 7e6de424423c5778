#pragma once
// How the client's booking views (the appointment wizard, the course
// agenda, the facility booking) are put on screen. On a window wider than
// 1024 logical px: a dialog over the page area beside the desktop sidebar —
// a dimming layer from the sidebar's right edge, a card centred in that area
// that fades and scales in, and a click anywhere outside the card (or
// Escape) closes it. At 1024 or less, while a compact shell's bottom bar
// shows (600 px wide and more): the same dialog over the whole window, as
// the other sheets there, its card standing above the bar and its veil
// covering the bar too. Otherwise: a full page on the root navigator that
// slides up from below. Either way a view closes itself with
// popRoute(viewInside).

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QVariantAnimation;

inline constexpr int kBookingDialogMinWidth = 1025;
// The narrowest window in which the views stand above a compact shell's bar as a card.
inline constexpr int kBookingCardOverBarMinWidth = 600;

// Whether the window holding `context` shows booking views as a dialog.
bool bookingOpensAsDialog(const QWidget* context);

struct BookingDialogLook {
    QSize card{480, 560};          // logical px
    int durationMs = 250;
    bool besideSidebar = true;     // dim and centre in the area right of the sidebar
    QColor dim = QColor(0, 0, 0, 153);  // black 60 %
    double pageMaxWidth = 620;          // the column of the full page
};

// The dialog: the dimming layer and the card holding `content`.
class BookingDialogFrame : public QWidget {
    Q_OBJECT
public:
    BookingDialogFrame(QWidget* content, BookingDialogLook look, int sidebarLeft, QWidget* parent = nullptr);

    QWidget* card() const { return m_card; }
    // The card's place in the frame (logical size, clamped to the room there
    // is above a shown bottom bar).
    QRect cardRect() const;
    // The same in a frame of that rectangle (the frame's own coordinates).
    QRect cardRectIn(const QRect& frame) const;
    // Where the page beside the sidebar starts: the sidebar's width while the
    // window is wide enough to show it, 0 once it is narrower (the dimming
    // then covers the whole window and the card stands in its middle).
    int sidebarLeft() const;
    // 0..1 while the entrance runs, 1 after it.
    double progress() const { return m_t; }
    // Starts the entrance (at once at its end with motion off).
    void enter();
    // How many pictures of the card its entrances took (one each, on the
    // entrance's first step past its start, not in the turn that opened it).
    int picturesTaken() const { return m_pictures; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    BookingDialogLook m_look;
    int m_left;  // the sidebar's width when the dialog opened beside it
    QWidget* m_card;
    QPixmap m_picture;  // the card while it scales in
    int m_pictures = 0;
    void takePicture();
    double m_t = 1.0;
    bool m_pressedOutside = false;
};

// Shows `content` as the booking dialog over the window of `context`; ends when it closes.
QCoro::Task<void> presentBookingDialog(QWidget* context, QWidget* content, BookingDialogLook look = {});
// Shows `content` as a full page over the window (root navigator, sliding up); ends when it closes.
QCoro::Task<void> pushBookingPage(QWidget* content, double maxWidth = 620);
// The full page around a booking view: the page background, the view in a
// centred column at most `maxWidth` logical px wide.
QWidget* bookingPage(QWidget* content, double maxWidth = 620);
// One of the two by the window's width.
QCoro::Task<void> presentBookingView(QWidget* context, QWidget* content, BookingDialogLook look = {});
