// The keyboard and a tour's card (see spotlight_focus.h): the focus given
// to the card's primary button, kept among the card's controls, and given
// back when the tour ends.
#include "widgets/onboarding/spotlight_focus.h"

#include "widgets/overlay_host.h"
#include "widgets/page_focus.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace spotlight_focus {

void hideCard(QWidget* card) {
    if (!card) return;
    if (QWidget* focused = QApplication::focusWidget(); focused && card->isAncestorOf(focused)) focused->clearFocus();
    card->hide();
}

bool moveWithin(QWidget* card, bool next) {
    QWidget* start = QApplication::focusWidget();
    if (!start || !card->isAncestorOf(start)) start = card;
    QWidget* w = start;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w && w != card && card->isAncestorOf(w) && w->isVisibleTo(card) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (w && w != start);
    return true;
}

}  // namespace spotlight_focus

SpotlightFocus::SpotlightFocus(QWidget* owner, std::function<QWidget*()> card, QString primaryName)
    : QObject(owner), m_owner(owner), m_card(std::move(card)), m_primaryName(std::move(primaryName)) {}

bool SpotlightFocus::cardHasFocus() const {
    QWidget* card = m_card();
    QWidget* focused = QApplication::focusWidget();
    return card && focused && card->isAncestorOf(focused);
}

void SpotlightFocus::want(bool keep) {
    m_wanted = true;
    // What had the focus before the tour took it (a control of the window,
    // not a card's button, nor a frame or scroll area the focus fell on)
    // gets it back at the end; while the tour shows, later steps keep it.
    if (!keep && (!m_before || !m_before->isVisible())) {
        QWidget* focused = QApplication::focusWidget();
        QWidget* card = m_card();
        const bool inCard = focused && card && card->isAncestorOf(focused);
        if (focused && focused->window() == m_owner->window() && !inCard && page_focus::firstControl(focused) == focused)
            m_before = focused;
    }
    QPointer<SpotlightFocus> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->take();
    });
}

void SpotlightFocus::take() {
    QWidget* card = m_card();
    if (!m_wanted || !card || !card->isVisible() || !m_owner->isVisible()) return;
    if (OverlayHost* host = OverlayHost::of(m_owner->window()); host && host != m_watchedHost) {
        // A dialog over the tour keeps the keyboard; once it goes, the card takes it.
        m_watchedHost = host;
        connect(host, &OverlayHost::entriesChanged, this, [this] {
            QPointer<SpotlightFocus> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) self->take();
            });
        });
    }
    if (OverlayHost::isCovered(card)) return;
    m_wanted = false;
    if (cardHasFocus()) return;
    QWidget* primary = card->findChild<QWidget*>(m_primaryName);
    if (!primary || !primary->isVisible() || !primary->isEnabled()) primary = page_focus::firstControl(card);
    if (primary) primary->setFocus(Qt::OtherFocusReason);
}

void SpotlightFocus::giveBack() {
    m_wanted = false;
    QWidget* before = m_before.data();
    m_before = nullptr;
    if (before && before->isVisible() && before->isEnabled() && !OverlayHost::isCovered(before)) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (QWidget* control = page_focus::firstControl(page_focus::pageOf(m_owner->window()))) control->setFocus(Qt::OtherFocusReason);
}
