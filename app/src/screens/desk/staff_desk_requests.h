#pragma once
// What reaches the desk to settle, above the member list: personal-training
// pack requests paid in cash at the desk ("Incassato" / "Rifiuta"), member
// transfers from other gyms ("Approva" / "Rifiuta"), the count of pending
// outgoing invitations; and the join QR code of the gym (the backend base
// URL, "/join/" and the gym's code). While one pack request is decided every
// pack button waits; a transfer card is busy from the tap until its list is
// read again. "Incassato" asks first with the amount (widgets/desk/pt_pack_cash),
// sends the acceptance as a money intent and offers the payment's receipt
// once confirmed; an answer lost shows "Esito non confermato" on the card
// with "Verifica" instead of "Incassato". A list read makes its cards on
// turns after the one it arrives in with the other lists (on a page's
// DeskRequestFills one card a turn, each after the window's paint of the one
// before), each card shown in the turn that makes it, the first with its
// banner.

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}
class QVBoxLayout;

// The cards one page's banners make from the lists they read: one card a
// turn, and each after the window has painted the one before (lists read
// together at the sign-in made every card of a banner in one turn, and Qt
// showed and laid them out in the pass of the window's paint, with the next
// banner's cards); the first card of a banner its list has just shown after
// the window's paint due then. A banner without one makes its cards on a
// turn of its own (ui::oneATurn), all at once.
class DeskRequestFills : public QObject {
public:
    explicit DeskRequestFills(QWidget* page);
    // A fill of `banner`: `start` clears it (shown or hidden by its list) and
    // gives how many cards it will hold, `make(i)` makes and shows card i. A
    // banner's fill due or under way starts again in its place; its cards
    // come one after the other, ahead of the next banner's.
    void fill(QObject* banner, std::function<int()> start, std::function<void(int)> make);
    // The banner was made again at once (a decision): its fill goes.
    void drop(QObject* banner);
    // What the page paints first: `wait` is asked before each card and,
    // when true, has taken `again` to run once the page lets the cards go.
    void setWait(std::function<bool(std::function<void()>)> wait) { m_wait = std::move(wait); }

private:
    struct Fill {
        QPointer<QObject> banner;
        std::function<int()> start;
        std::function<void(int)> make;
        int next = -1;  // -1: not started
        int count = 0;
    };
    void queue();
    void runNext();
    QWidget* m_page;
    std::function<bool(std::function<void()>)> m_wait;
    QList<Fill> m_due;
    bool m_queued = false;
};

// A banner of the desk's requests: its cards made from the list it read on
// turns of their own (the page's DeskRequestFills, else all at once on a
// turn, ui::oneATurn), or at once (a decision, a card's state).
class DeskRequestBanner : public QWidget {
public:
    DeskRequestBanner(DeskRequestFills* fills, QWidget* parent);

protected:
    // Clears the banner, shown or hidden by its list; how many cards it holds.
    virtual int clearCards() = 0;
    virtual void addCard(int i) = 0;
    // Every card at once (a fill of this banner still coming goes).
    void rebuild();
    // A list read (at the sign-in with the other lists and the page's first
    // paint): the cards on turns of their own.
    void rebuildOnATurn();

private:
    QPointer<DeskRequestFills> m_fills;
    bool m_rebuildQueued = false;
};

class PendingPackRequestsBanner : public DeskRequestBanner {
    Q_OBJECT
public:
    explicit PendingPackRequestsBanner(core::ProviderContainer& container, DeskRequestFills* fills = nullptr, QWidget* parent = nullptr);
    QList<QJsonObject> requests() const { return m_requests; }
    std::optional<QString> deciding() const { return m_deciding; }
    QCoro::Task<void> _load();
    QCoro::Task<void> _decide(QJsonObject request, bool accept);
    // "Verifica" of an acceptance whose outcome is not known.
    QCoro::Task<void> _verify(QJsonObject request);
    bool asking() const { return m_asking; }
    // "120,00": two decimals, a comma, no thousands separator.
    static QString price(const QJsonObject& request);

private:
    int clearCards() override;
    void addCard(int i) override;
    core::ProviderContainer& m_container;
    QList<QJsonObject> m_requests;
    std::optional<QString> m_deciding;
    bool m_asking = false;  // the "Incassato" question is open
    QVBoxLayout* m_column = nullptr;
};

class PendingTransfersBanner : public DeskRequestBanner {
    Q_OBJECT
public:
    explicit PendingTransfersBanner(core::ProviderContainer& container, DeskRequestFills* fills = nullptr, QWidget* parent = nullptr);
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    QCoro::Task<void> _decide(QJsonObject transfer, bool approve);

private:
    int clearCards() override;
    void addCard(int i) override;
    core::ProviderContainer& m_container;
    QList<QString> m_busy;
    QVBoxLayout* m_column = nullptr;
};

class OutgoingInvitesChip : public DeskRequestBanner {
    Q_OBJECT
public:
    explicit OutgoingInvitesChip(core::ProviderContainer& container, DeskRequestFills* fills = nullptr, QWidget* parent = nullptr);

private:
    int clearCards() override;
    void addCard(int i) override;
    core::ProviderContainer& m_container;
    QVBoxLayout* m_column = nullptr;
};

// The link the join QR code holds.
QString joinLinkFor(const QString& gymCode);
// Reads the gym's code and shows its join QR code over context.
QCoro::Task<void> showJoinQrCodeDialog(QWidget* context, core::ProviderContainer& container);
