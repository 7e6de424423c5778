#pragma once
// The client's floating navigation on compact windows: four tabs (home,
// diet, community, profile) in a frosted pill and, beside it, a round action
// button. On the community tab the button starts a new post; on the other
// tabs it fans out a column of quick actions over the blurred page. The
// owner of the bar handles the tab changes and the action keys ("qr",
// "report_bug", "coach", "meal_scan", "physique_photo", "log_weight",
// "book_appointment", "create_post").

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
    QString label() const { return m_label; }
    int index() const { return m_index; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppGlyph m_icon;
    QString m_label;
    int m_index;
    bool m_selected = false;
    bool m_compact = false;
    double m_iconSize = 24;
};

class AppBottomNav : public QWidget {
    Q_OBJECT
public:
    using OnTab = std::function<void(int index)>;
    using OnFabAction = std::function<void(const QString& key)>;

    AppBottomNav(int selectedIndex, OnTab onTab, OnFabAction onFabAction, bool overlayOpen = false,
                 QWidget* parent = nullptr);
    ~AppBottomNav() override;

    // The height the bar occupies above the window's bottom edge (logical px):
    // the bottom inset plus 76.
    static double heightOf(const QWidget* context);
    static double heightFor(double bottomInsetPhysical, double devicePixelRatio);

    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    bool isOverlayOpen() const { return m_overlayOpen; }
    // The tab widgets (home, diet, community, profile) and the action button.
    QList<QWidget*> tabs() const { return m_tabs; }
    QWidget* actionButton() const { return m_action; }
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

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent*) override;

private:
    void applyLook();
    void placeParts();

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

// The quick actions over the window: a blurred, darkened page, the actions
// rising from the button, and a copy of the bar with a close button.
class QuickActionsOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMs = 350;
    QuickActionsOverlay(int selectedIndex, AppBottomNav::OnTab onTab, AppBottomNav::OnFabAction onFabAction,
                        QWidget* parent = nullptr);
    ~QuickActionsOverlay() override;
    // Closes (the transition backwards), then runs `after`.
    void close(std::function<void()> after = {});
    bool isClosing() const { return m_closing; }
    QList<QWidget*> actionWidgets() const { return m_actions; }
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

    AppBottomNav::OnTab m_onTab;
    AppBottomNav::OnFabAction m_onFab;
    QImage m_sharp;
    QImage m_blurred;
    double m_t = 0.0;
    bool m_closing = false;
    bool m_pressed = false;
    QList<QWidget*> m_actions;
    AppBottomNav* m_bar;
};
