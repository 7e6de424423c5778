#pragma once
// The in-window overlay: one transparent layer over a window (or over one
// area, such as the side panel) that holds toasts, dialogs, sheets and menus
// as entries stacked in insertion order. Modal entries sit on a barrier that
// dims what is below, takes the keyboard focus and blocks input; while one
// that veils the page shows, what it covers (the area's other children and the
// entries under it) is disabled, so neither the keyboard nor assistive
// technology can act on it; under a see-through one (a menu) it keeps its
// look, takes no focus and assistive technology cannot press it. Entries that do not take input let the pointer
// through to the window. UI thread only.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

struct OverlayEntryOptions {
    // A barrier under the entry: input below is blocked and the entry takes the focus.
    bool modal = false;
    // The barrier's colour (its alpha is the dimming opacity).
    QColor dimColor = QColor(0, 0, 0, 0);
    // Barrier taps and Escape dismiss the entry (onDismiss, then removal).
    bool dismissOnBarrierTap = false;
    // False: the pointer passes through the entry to whatever lies under it.
    bool takesInput = true;
    // Where the entry goes inside the overlay's area; none: centred at its size hint.
    std::function<QRect(const QRect& area, QWidget* entry)> placement{};
    // The part of the barrier that is dimmed and reacts to taps; none: all of
    // it. Over another veiled entry the whole barrier is (veiledFromBelow).
    std::function<QRect(const QRect& area)> dimArea{};
    // Called when a barrier tap or Escape dismisses the entry.
    std::function<void()> onDismiss{};
    // The entry paints a veil of its own over what is below (a dialog frame
    // dimming the page itself): it counts as a veil for the entries under it.
    bool paintsOwnVeil = false;
    // Placed in the part of the area above the bottom bars it holds
    // (markBottomBar), while one shows: a dialog's foot never lies on the
    // compact shells' bar, which stays under the veil.
    bool aboveBottomBar = false;
    // The window under the barrier is kept as it looked when the entry
    // opened (a picture of it under the veil) instead of being painted again
    // under the veil on every frame: opening a large window over a full page
    // then paints the entry alone. The picture goes (what is under shows
    // live again) when the barrier is resized or hidden or the look changes.
    // What the entry covers is disabled in the turn after its first paint
    // (every widget of a full page told of it is no part of that frame);
    // until then the barrier takes the pointer, the focus stays in the
    // entry and assistive technology gets no press on what it covers.
    bool stillBackdrop = false;
};

class OverlayHost : public QWidget {
    Q_OBJECT
public:
    // The host of context->window(), created on first use; nullptr without a context.
    static OverlayHost* of(QWidget* context);
    // The host covering one area widget (e.g. the side panel), created on first use.
    static OverlayHost* ofArea(QWidget* area);
    ~OverlayHost() override;

    // True while the covered area exists.
    bool isMounted() const { return !m_area.isNull() && !m_unmounted; }
    QWidget* area() const { return m_area.data(); }

    // Puts entry on top of the stack; the host takes ownership.
    void insert(QWidget* entry, OverlayEntryOptions options = {});
    // Takes entry off at once and deletes it later; unknown entries are ignored.
    void remove(QWidget* entry);
    bool contains(const QWidget* entry) const;
    // The entries, bottom first.
    QList<QWidget*> entries() const;
    // The barrier under a modal entry (nullptr for others).
    QWidget* barrierOf(const QWidget* entry) const;
    // The control that had the focus when the modal entry opened showed its
    // focus ring (the keyboard had brought it there).
    bool openedByKeyboard(const QWidget* entry) const;
    // A modal entry shown above `entry` veils the window (its barrier dims,
    // or it paints its own veil): `entry`'s own veil then stays unpainted, so
    // that a dialog over a dialog darkens the page once, not twice.
    bool veiledFromAbove(const QWidget* entry) const;
    // A modal entry shown under `entry` veils the window: `entry`'s veil then
    // covers the whole area, also where its own veil would leave a part out
    // (a dialog beside the sidebar over the settings window).
    bool veiledFromBelow(const QWidget* entry) const;
    // A modal entry shown above `entry` keeps the window under its veil
    // still (stillBackdrop, its picture held): nothing of `entry` is seen
    // until that picture goes, so a motion of it (the side panel sliding
    // out under the settings window) has nothing to draw.
    bool heldStillAbove(const QWidget* entry) const;
    // Places every entry again (after an entry's size hint changed).
    void relayout();
    // Takes the entries (with their barriers) out of sight and input, or
    // brings them back: a page opened from one of them stands above them
    // meanwhile. Entries inserted later are not affected.
    void setEntriesHidden(const QList<QWidget*>& entries, bool hidden);
    // The host whose entries hold `inside`; nullptr outside every entry.
    static OverlayHost* holding(const QWidget* inside);
    // True while `widget` lies under a shown modal entry of some host: the
    // page under a menu or a see-through layer (which leave it enabled, so
    // as not to grey it), or an entry under another. Assistive technology
    // gets no press on it (widgets/kit_accessible) and it takes no focus:
    // a focus given to it goes back to the entry on top.
    static bool isCovered(const QWidget* widget);
    // `bar` floats along the bottom of its window (a compact shell's bottom
    // bar): while it shows, the entries placed above bottom bars stand above
    // it, placed again when it moves, resizes, shows or hides.
    static void markBottomBar(QWidget* bar);
    // How far up from the area's bottom edge its shown bottom bars reach (0: none).
    int bottomBarBand() const;
    // How far up from `widget`'s bottom edge a shown bottom bar of its
    // window that floats over it covers it (0: none; a bar inside it or
    // holding it does not count).
    static int bottomBarCover(const QWidget* widget);
    // `icons` float along the top of their window (a compact shell's corner
    // icons): a control the keyboard brings into view is kept clear of them.
    static void markTopFloat(QWidget* icons);
    // How far down from `widget`'s top edge a shown top float of its window
    // covers it over the columns of `span` (window coordinates; 0: none; a
    // float inside it or holding it does not count).
    static int topFloatCover(const QWidget* widget, const QRect& span);
    // Detaches the host as if its window went away (tests and teardown).
    void unmount();

Q_SIGNALS:
    void entriesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    explicit OverlayHost(QWidget* area);
    struct Slot {
        QPointer<QWidget> entry;
        QPointer<QWidget> frame;  // the barrier for modal entries, else the entry
        OverlayEntryOptions options;
        QPointer<QWidget> focusBefore;
        bool focusBeforeByKeyboard = false;  // it showed its focus ring: it gets it back
    };
    void placeSlot(const Slot& slot);
    // The shown modal entries above `entry`, lowest first.
    QList<const Slot*> shownModalsAbove(const QWidget* entry) const;
    void updateInput();
    // Disables what a shown veiling modal entry covers; enables it again once none shows.
    void updateCovered();
    void dismiss(QWidget* entry);
    // Takes off the slots whose entry its owner deleted, with their barriers.
    void dropDeleted();
    // The top shown modal entry's slot (-1: none).
    qsizetype topModal() const;
    // A focus that went under the top modal entry goes back into it.
    void keepFocusOnTop(QWidget* focused);
    bool forwardPointer(QEvent* event);
    friend class OverlayBarrier;

    QPointer<QWidget> m_area;
    QList<Slot> m_slots;
    QPointer<QWidget> m_forwardTarget;
    QList<QPointer<QWidget>> m_disabledBelow;  // what this host disabled, to enable again
    bool m_coverAfterPaint = false;             // a still entry's first frame comes before the covering
    bool m_unmounted = false;
};

// The side panel that holds a widget, when there is one. The side panel
// registers its resolver (widgets/shell/side_panel); without one every answer is nullptr.
class SidePanelLookup {
public:
    using Resolver = std::function<QWidget*(QWidget* context)>;
    static void setResolver(Resolver resolver);
    static Resolver resolver();
    static QWidget* panelFor(QWidget* context);
};
