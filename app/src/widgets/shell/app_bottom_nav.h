#pragma once
// The client's floating navigation on compact windows: four tabs (home,
// diet, community, profile) in a frosted pill and, beside it, a round action
// button. On the community tab the button starts a new post; on the other
// tabs it fans out a column of quick actions over the blurred page. The
// owner of the bar handles the tab changes and the action keys ("qr",
// "report_bug", "coach", "meal_scan", "physique_photo", "log_weight",
// "book_appointment", "create_post").
//
// Another shell configures the same bar with its own tabs, its own action
// (BottomNavSpec) and its own layer of actions (QuickActionsLayer, opened
// with QuickActionsOverlay::open): the trainer's console does.

#include "icons/app_glyph.h"
#include "widgets/app_button.h"
#include "widgets/focus_mark.h"

#include <QString>
#include <QWidget>
#include <functional>

class GlassPill;
class QuickActionsOverlay;

// One tab of a floating bottom bar: an icon over a one-line label, in the
// accent colour when selected; 64 wide (56 and a 9 pt label when compact).
class BottomNavTab : public FocusPressable {
    Q_OBJECT
public:
    BottomNavTab(AppGlyph icon, QString label, int index, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void setIconSize(double size);
    // An Iconsax name drawn instead of the glyph (empty: the glyph).
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    QString label() const { return m_label; }
    int index() const { return m_index; }
    // The width that shows the whole label in either weight: at least the
    // bar's tab width (56 compact, 64 wide), wider for a long word.
    int naturalWidth() const;
    // The label as drawn at the tab's width now: whole when it fits, else
    // cut with an ellipsis (the tooltip and the accessible name keep it whole).
    QString shownLabel() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QFont labelFont(bool selected) const;
    QRectF labelBox(double top, double height) const;
    AppGlyph m_icon;
    QString m_iconName;
    QString m_label;
    int m_index;
    bool m_selected = false;
    bool m_compact = false;
    double m_iconSize = 24;
};

// One tab of a configured bar: the id it reports (and is selected by), its
// icon (a name wins over the glyph) and label.
struct BottomNavTabSpec {
    int id = 0;
    AppGlyph glyph;
    QString iconName;
    QString label;
};

// What a configured bar shows and does.
struct BottomNavSpec {
    QList<BottomNavTabSpec> tabs;
    // While this tab is selected the action button shows the pencil (-1: never).
    int composeTab = -1;
    // The button's icon otherwise.
    AppGlyph idleIcon;
    double idleIconSize = 28;
    // The button's press when the bar is not in close mode (the close mode
    // always closes the open layer).
    std::function<void()> onAction;
    // The client's four tabs (the action: see AppBottomNav).
    static BottomNavSpec client();
};

class AppBottomNav : public QWidget {
    Q_OBJECT
public:
    using OnTab = std::function<void(int index)>;
    using OnFabAction = std::function<void(const QString& key)>;

    AppBottomNav(int selectedIndex, OnTab onTab, OnFabAction onFabAction, bool overlayOpen = false,
                 QWidget* parent = nullptr);
    // A configured bar: selectedIndex and the tab reports are tab ids; an id
    // that no tab has selects none.
    AppBottomNav(BottomNavSpec spec, int selectedIndex, OnTab onTab, bool overlayOpen = false, QWidget* parent = nullptr);
    ~AppBottomNav() override;

    // The height the bar occupies above the window's bottom edge (logical px):
    // the bottom inset plus its pills' height with their room under them (76)
    // and the bar's bottom margin.
    static double heightOf(const QWidget* context);
    static double heightFor(double bottomInsetPhysical, double devicePixelRatio);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    bool isOverlayOpen() const { return m_overlayOpen; }
    // The tab widgets (home, diet, community, profile) and the action button.
    QList<QWidget*> tabs() const { return m_tabs; }
    QWidget* actionButton() const { return m_action; }
    // The action button's icon now (the close mark, the pencil or the idle icon).
    AppGlyph actionIcon() const;
    GlassPill* tabPill() const { return m_pill; }

    // What the action button does now (a tap or Enter on it).
    void pressAction();
    // Opens the quick actions unless they opened less than 500 ms ago.
    void _showQuickActions();
    // Forgets the last opening (a test's clock starts again from its own zero).
    static void _resetQuickActionsGuard();
    // The quick actions on screen (none when closed).
    static QuickActionsOverlay* openQuickActions();

    // The quick actions: label, icon, key.
    struct FabAction {
        QString label;
        QString iconName;              // an Iconsax name or "_logo"
        std::optional<AppGlyph> glyph;  // an explicit glyph (the bug report)
        QString key;
    };
    static const QList<FabAction>& fabActions();
    static constexpr int kDoubleTapMs = 500;
    // Windows narrower than this get the compact tabs.
    static constexpr int kCompactWidth = 380;
    // The gap between a page's content and the window's sides, which the
    // drawn edges of the bar keep from them (logical px).
    static constexpr int kPageMargin = 16;
    // The gap between the bar's drawn bottom edge and the window's bottom
    // edge (logical px): the page's margin, so the bar floats as the cards do.
    static constexpr int kBottomMargin = kPageMargin;
    // The bar's whole height (logical px): the shadow's room above its pills
    // (10), the pills (72), their room under them (4) and the bottom margin.
    // A console that builds its own bar of this look takes the same.
    static constexpr int kBarHeight = 10 + 72 + 4 + kBottomMargin;
    // What a page under a compact shell's bar keeps free at its end (logical
    // px): the whole bar and the page's margin above it, so that its last row
    // scrolls fully above the bar.
    static constexpr int kPageEndRoom = kBarHeight + kPageMargin;
    // Where the boxes of the tabs and of the button start from each side of
    // a bar this wide (px): the margin plus the room the pills draw around them.
    static int sideRoom(int barWidth);

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent*) override;

private:
    void applyLook();
    void placeParts();

    BottomNavSpec m_spec;
    int m_selected;
    OnTab m_onTab;
    OnFabAction m_onFab;
    bool m_overlayOpen;
    bool m_holdsTilt = false;
    GlassPill* m_pill;
    GlassPill* m_actionPill;
    QWidget* m_action;
    QList<QWidget*> m_tabs;
};

// What a layer of actions holds: its actions (listed from the bottom up),
// what a chosen one does once the layer closed, and the copy of the bar on
// top of it (built in close mode; its tab handler closes the layer first).
struct QuickActionsLayer {
    QString accessibleName = QStringLiteral("Quick Actions");
    QList<AppBottomNav::FabAction> actions;
    AppBottomNav::OnFabAction onAction;
    // The outer bar's tab switch, run by a tab of the copy once the layer closes.
    AppBottomNav::OnTab onTab;
    std::function<AppBottomNav*(AppBottomNav::OnTab closeThenTab, QWidget* parent)> barCopy;
    // Each action a frosted circle over its label, 16 from the right edge,
    // rising in steps of 92 from 90 (else: a label chip left of the circle,
    // as the client's fan).
    bool columns = false;
};

// The quick actions over the window: a blurred, darkened page, the actions
// rising from the button, and a copy of the bar with a close button.
class QuickActionsOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMs = 350;
    QuickActionsOverlay(int selectedIndex, AppBottomNav::OnTab onTab, AppBottomNav::OnFabAction onFabAction,
                        QWidget* parent = nullptr);
    explicit QuickActionsOverlay(QuickActionsLayer layer, QWidget* parent = nullptr);
    // Opens a layer over the window of `from` (a snapshot of it blurred
    // behind); nullptr when the window has no overlay host.
    static QuickActionsOverlay* open(QWidget* from, QuickActionsLayer layer);
    ~QuickActionsOverlay() override;
    // Closes (the transition backwards), then runs `after`.
    void close(std::function<void()> after = {});
    bool isClosing() const { return m_closing; }
    QList<QWidget*> actionWidgets() const { return m_actions; }
    // The progress of the transition now (0 closed .. 1 open).
    double progress() const { return m_t; }
    AppBottomNav* barCopy() const { return m_bar; }
    void setBackdrop(const QImage& sharp);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    void setProgress(double t);
    void placeActions();

    QuickActionsLayer m_layer;
    QImage m_sharp;
    QImage m_blurred;
    double m_t = 0.0;
    bool m_closing = false;
    bool m_pressed = false;
    QList<QWidget*> m_actions;
    AppBottomNav* m_bar;
};
