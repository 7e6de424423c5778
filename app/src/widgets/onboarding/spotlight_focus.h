#pragma once
// The keyboard and a tour's card, shared by the owner's onboarding bubble
// and the page tours' spotlight: a step that shows gives the focus to its
// card's primary button (once no dialog lies over the card), Tab and
// Backtab stay among the card's controls while it shows, and the tour's end
// gives the focus back to what had it before (a control of the window), or
// to the page's first control.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class OverlayHost;
class QWidget;

namespace spotlight_focus {

// Tab (next) or Backtab from the focus inside `card` to the card's next
// control, round again at its end; the focus never leaves it. For a card's
// focusNextPrevChild while it shows (always true).
bool moveWithin(QWidget* card, bool next);

// Hides `card`, letting go of the focus first when a control inside it has
// it: hidden with the focus, Qt would hand it on along the window's Tab
// chain (to a control made after the card, further down a scrolled page,
// which the page then scrolls to and a screen reader reads out) before the
// tour gives it back.
void hideCard(QWidget* card);

}  // namespace spotlight_focus

class SpotlightFocus : public QObject {
public:
    // `owner`: the tour's layer (its window and visibility count); `card`
    // answers the card shown now (none: no step shows); `primaryName`: the
    // object name of the card's primary button.
    SpotlightFocus(QWidget* owner, std::function<QWidget*()> card, QString primaryName);

    // Whether a control of the card has the focus.
    bool cardHasFocus() const;
    // A step shows: the card's primary button takes the focus on the next
    // turn of the loop (or once the dialog over it goes). `keep`: the card
    // had it already, what had it before the tour stays remembered.
    void want(bool keep);
    // The tour is over: the focus goes back.
    void giveBack();

private:
    void take();

    QWidget* m_owner;
    std::function<QWidget*()> m_card;
    QString m_primaryName;
    bool m_wanted = false;
    QPointer<QWidget> m_before;
    QPointer<OverlayHost> m_watchedHost;
};
