#pragma once
// The owner dashboard's "Prodotti" zone: the gym's membership plans and its
// offers as horizontal rows of cards (side by side in two boxed cards when
// the zone is wider than 600 px, stacked below), and the personal-training
// packs with the clients' purchase requests paid at the desk. From it the
// owner opens the plan, offer and pack editors, deletes plans (here or in
// all gyms; a plan in use can be switched off instead), pauses, activates,
// revives and deletes offers, creates the default plans and accepts or
// declines pack requests.
//
// The zone keeps, next to the bundle, its own copies of the plan and offer
// maps: the switches write "is_active" into them at once, the forced reload
// that follows every change replaces them. Each request that changes
// something is guarded so that a double tap sends once: the plan and offer
// saves, the switches (per plan, per offer), the default plans and each pack
// request being decided.
//
// The rows of cards are painted views: only the cards in sight are drawn,
// so a gym with a hundred offers rebuilds as fast as one with three.
// Assistive technology finds each card and each of its buttons (the bin,
// an offer's uses and its bottom action) as a button named by the card;
// from the keyboard the row takes the focus, the arrows move from card to
// card (the one in hand shows the ring and is scrolled into view), Enter
// opens it, Space runs an offer's bottom action and Delete its bin.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>

#include "config/rounded_outline.h"
#include "widgets/kit_accessible.h"
#include <optional>

#include <qcoro/qcorotask.h>

class OwnerDashboardContext;
template <typename T>
class DialogRoute;

namespace products {

// The zone's state that outlives a rebuild of the page.
struct ProductsZoneState {
    QList<QJsonObject> seenPlans;   // the bundle's "plans" the copies follow
    QList<QJsonObject> plans;       // the zone's plan maps (changed in place)
    QList<QJsonObject> seenOffers;
    QList<QJsonObject> offers;
    QSet<QString> togglingOffers;   // offers whose activate, pause or revive runs
    QSet<QString> togglingPlans;    // plans whose switch runs
    bool creatingTemplates = false;
    // Personal-training packs.
    QList<QJsonObject> ptPacks;
    QList<QJsonObject> ptPackRequests;
    bool ptPacksLoading = false;
    bool ptPacksAgain = false;      // a load was asked for while one ran
    QSet<QString> decidingPtPackRequests;
    QPointer<QWidget> ptPacksCard;  // the card on screen, refilled in place after a load
    QList<QJsonObject> ptPacksTeam; // the team whose names the card was filled with
};
ProductsZoneState& state(OwnerDashboardContext& ctx);
QJsonObject* planById(OwnerDashboardContext& ctx, const QString& id);
QJsonObject* offerById(OwnerDashboardContext& ctx, const QString& id);

// Wider than 600 logical px: plans and offers side by side.
inline bool zoneIsWide(double logicalWidth) { return logicalWidth > 600; }

// One card of a painted row.
struct CarouselCard {
    enum class Kind { plan, offer, add };
    Kind kind = Kind::add;
    QString id;
    QString pill;
    QColor pillColor;
    QString sharedPill;   // "Tutte", "3", empty: none
    QString sharedTip;
    QString title;        // the plan's name or the offer's title; the add card's label
    QString amount;       // the plan's amount, the offer's discount
    QString suffix;
    QString vatLine;
    QString accessLine;
    QString subscribers;
    QString action;       // the offer's bottom action
    QColor actionColor;
    bool actionPauses = false;
    bool actionBusy = false;
    double opacity = 1.0;
};

// A horizontal row of cards 168 wide and 196 high, 12 apart, painted; only
// the cards in sight are drawn. Taps report the card and its part.
class CarouselRow : public QWidget, public kit_accessible::PaintedItems {
    Q_OBJECT
public:
    enum class Part { card, trash, redemptions, action };
    using OnTap = std::function<void(int index, Part part)>;
    CarouselRow(QList<CarouselCard> cards, OnTap onTap, QWidget* parent = nullptr);
    // Other cards in the same row (its size follows; repainted).
    void setCards(QList<CarouselCard> cards, OnTap onTap);
    const QList<CarouselCard>& cards() const { return m_cards; }
    QRect cardRect(int index) const;
    QRect partRect(int index, Part part) const;
    // The index of the card with this id, -1 when none.
    int indexOf(const QString& id) const;
    QSize sizeHint() const override;
    // How many cards the last paint drew.
    int paintedCards() const { return m_painted; }
    // The card the keyboard holds.
    int currentCard() const { return m_current; }
    // What a screen reader calls a card and each of its buttons (empty: the card has no such part).
    QString partName(int index, Part part) const;

    int accessibleItemCount() const override;
    Item accessibleItem(int index) const override;
    void pressAccessibleItem(int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The accessible items in order: each card, then its parts that exist.
    QList<std::pair<int, Part>> accessibleParts() const;
    void tap(int index, Part part);
    void setCurrent(int index);

    QList<CarouselCard> m_cards;
    OnTap m_onTap;
    int m_painted = 0;
    int m_current = 0;
    // The cards' boxes, drawn once per look and opacity and copied.
    rounded_outline::Stamps m_boxes;
};

// The values of the cards.
CarouselCard planCard(const QJsonObject& plan, std::optional<int> defaultVat, bool pricesIncludeVat);
CarouselCard offerCard(const QJsonObject& offer);
QString sharedPillText(const QJsonObject& item);
QStringList sharedGymNames(const QJsonObject& item);
bool isSharedAcrossGyms(const QJsonObject& item);

// --- the zone and its actions --------------------------------------------------------------

QWidget* _buildProductsZone(OwnerDashboardContext& ctx);
// A new bundle shown by the zone _buildProductsZone built, in the same
// widgets (the rows take their new cards); false when it must be built again.
bool _updateProductsZone(QWidget* zone, OwnerDashboardContext& ctx);
QWidget* _buildPtPacksCard(OwnerDashboardContext& ctx);
// Fills the card on screen again (a load or a decision changed its lists).
void refreshPtPacksCard(OwnerDashboardContext& ctx);

QCoro::Task<void> _createPlanTemplates(OwnerDashboardContext& ctx);
QCoro::Task<void> _deletePlan(OwnerDashboardContext& ctx, QJsonObject plan);
QCoro::Task<void> _toggleOffer(OwnerDashboardContext& ctx, QString offerId, std::optional<bool> target = std::nullopt,
                               std::optional<QString> expiresAt = std::nullopt);
QCoro::Task<void> _reviveOffer(OwnerDashboardContext& ctx, QString offerId);
QCoro::Task<void> _deleteOffer(OwnerDashboardContext& ctx, QJsonObject offer);
// After a plan or offer changed: the forced reload; offers also refresh the
// community's pinned showcase and feeds.
void afterPlanChange(OwnerDashboardContext& ctx);
void afterOfferChange(OwnerDashboardContext& ctx);

void _openPlanModalFromCoach(OwnerDashboardContext& ctx);
// The editors (sheets); they return at once.
void _showPlanModal(OwnerDashboardContext& ctx, std::optional<QString> planId = std::nullopt);
void _showOfferModal(OwnerDashboardContext& ctx, std::optional<QString> offerId = std::nullopt);
void _showPtPackModal(OwnerDashboardContext& ctx, std::optional<QJsonObject> pack = std::nullopt);
// The editors' sheets as the modals above build them (the benchmark builds them alone).
QWidget* _buildPlanSheet(OwnerDashboardContext& ctx, std::optional<QString> planId, const DialogRoute<bool>& route);
QWidget* _buildOfferSheet(OwnerDashboardContext& ctx, std::optional<QString> offerId, const DialogRoute<bool>& route);

QCoro::Task<void> _loadPtPacks(OwnerDashboardContext& ctx);
QCoro::Task<void> _decidePtPackRequest(OwnerDashboardContext& ctx, QJsonObject request, bool accept);

}  // namespace products
