#pragma once
// The coach mark of step-by-step tours inside one page: it dims the page
// except for the highlighted views (holes with an accent outline) and shows
// a card with "Passo {n} di {total}", the step's title and text, "Salta"
// and the next button ("Avanti", "Fine" on the last step, or the waiting
// label while the step cannot advance yet). The caller owns the steps and
// the index and hands the next step's arguments with setArgs.
//
// The dimmed layer lets the pointer through; only the card takes taps (it
// is a sibling widget kept just above the overlay). Callers that must keep
// the page from being touched put an absorber below (the client home tour
// does). Targets are found by view key (widgets/view_keys.h) and followed
// on the frames of the program's clock while they move: a move, resize,
// show or hide of a target or of a view that holds it (a scroll, a relayout,
// a window resize) starts the frames, and they stop once the holes have
// kept still for a few frames, so a spotlight over a still page costs no
// timer and no repaint.

#include <QPointer>
#include <QPolygonF>
#include <QSizeF>
#include <QRectF>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

namespace core {
class ClockTimer;
}
class AppActionButton;
class QLabel;
class SpotlightFocus;

struct InScreenSpotlightArgs {
    int stepIndex = 0;
    int totalSteps = 1;
    QString targetKey;
    QStringList extraTargetKeys;
    // Views the card never covers (a bottom bar): the card keeps above those
    // that reach the area's foot.
    QStringList keepClearKeys;
    QString title;  // shown as given (the caller translates)
    QString body;
    std::function<void()> onNext;
    std::function<void()> onSkip;
    bool canAdvance = true;
    std::optional<QString> waitingLabel;
};

class InScreenSpotlight : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;
    // Frames without a change after which the following stops.
    static constexpr int kSettleFrames = 8;
    static constexpr double kHoleGrow = 6;
    static constexpr double kHoleRadius = 12;

    explicit InScreenSpotlight(InScreenSpotlightArgs args, QWidget* parent = nullptr);
    ~InScreenSpotlight() override;

    void setArgs(InScreenSpotlightArgs args);
    const InScreenSpotlightArgs& args() const { return m_args; }

    // The held rectangles (overlay coordinates, logical px of the widget).
    std::optional<QRectF> targetRect() const { return m_target; }
    QList<QRectF> extraRects() const { return m_extras; }
    QWidget* card() const { return m_card; }
    // The card's box in the overlay's coordinates.
    QRect cardBox() const;
    QString nextLabel() const;
    bool nextEnabled() const;
    AppActionButton* nextButton() const { return m_next; }
    AppActionButton* skipButton() const { return m_skip; }

    // The card has the keyboard (page tours): each step that shows gives the
    // focus to its next button (once no dialog covers it), Tab stays among
    // the card's buttons, Escape runs the step's skip, and the end of the
    // tour (the spotlight hidden) gives the focus back to what had it, or
    // to the page's first control. hasKeyboard: a card's button has it.
    void takeKeyboard();
    bool hasKeyboard() const;

    // Target tracking (also run on every frame while following); true when a hole moved.
    bool track();
    // Whether the frames run (something moved a moment ago).
    bool isFollowing() const;
    // Scrolls every scroll area around the main target so that it shows at 0.3.
    void bringTargetIntoView();

    // The rectangle of a view relative to an overlay of size W x H, none when
    // it lies wholly outside (strictly: touching an edge is inside).
    static std::optional<QRectF> resolveRect(const QWidget* view, const QWidget* overlay);
    static std::optional<QRectF> clipToArea(const QRectF& rect, double w, double h);
    // Card placement in an area of W x H: the card is as wide as cardWidth;
    // cardTop puts a card `cardHeight` tall 14 below the target when it fits
    // there, else 14 above it (16 from the area's edges at least); cardLeft
    // centres it on the target (without one: on the area), 16 inside.
    static double cardWidth(double w);
    static double cardTop(const std::optional<QRectF>& target, double h, double cardHeight = 186);
    static double cardLeft(double w, double cardWidth, const std::optional<QRectF>& target = std::nullopt);
    // The card's box beside its target and the arrow from the card to it:
    // below or above it (cardTop, cardLeft); when neither leaves room and the
    // card would cover the target, to its right or left, centred on its
    // height. No arrow without a target or when the card covers it.
    struct CardPlace {
        QRectF card;
        QPolygonF arrow;  // empty: none; its second point is the tip
    };
    static CardPlace cardPlace(const std::optional<QRectF>& target, const QSizeF& card, const QSizeF& area);
    // The arrow as drawn now (overlay coordinates), empty when none.
    QPolygonF arrow() const { return m_arrow; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void onFrame();
    void watchTargets();
    void applyArgs(bool keysChanged);
    void placeCard();
    void reparentCard();

    InScreenSpotlightArgs m_args;
    std::optional<QRectF> m_target;
    QList<QRectF> m_extras;
    QPolygonF m_arrow;
    QPointer<QWidget> m_card;
    QLabel* m_progress = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    AppActionButton* m_skip = nullptr;
    AppActionButton* m_next = nullptr;
    core::ClockTimer* m_ticker;
    int m_quietFrames = 0;
    QList<QPointer<QWidget>> m_watched;
    SpotlightFocus* m_focus = nullptr;
};

// One step of a page's tour: with a step, the page's spotlight (made on the
// first step as a child of `host` named `name`, filling it) shows that step
// and stays on top; without one, the spotlight goes. The step's next and
// skip actions run on the next turn of the loop, while the host lives (they
// may rebuild the page or remove the spotlight). The card has the keyboard
// (takeKeyboard): Escape skips the tour. Answers the spotlight now
// shown, or none.
InScreenSpotlight* showTourSpotlight(InScreenSpotlight* current, QWidget* host, const QString& name,
                                     std::optional<InScreenSpotlightArgs> step);

// The dimming of a spotlight: black at 72 % over the area except the holes
// (each rectangle grown by `grow`, rounded by `radius`), each hole outlined
// in the accent colour. Shared by the in-screen spotlight and the owner's
// onboarding spotlight.
void paintSpotlightScrim(class QPainter& p, const QRectF& area, const QList<QRectF>& holes, double grow, double radius,
                         const QColor& outline, double outlineWidth);
