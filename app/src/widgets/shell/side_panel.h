#pragma once
// The desktop side panel: the secondary surfaces (the notification list,
// the chat inbox, one conversation, a professional's pending requests, the
// client's friends, the gym challenges, the AI coach) open in one panel that
// slides out from behind the role's sidebar (from the window's left edge
// when the window is compact and shows none, desktopShownSidebarWidth) and
// lies over the page, with a dimmed scrim over the rest of the page. At most one
// panel exists in the process: asking for a surface while it is open
// switches it. Its width is dragged at its right edge and remembered
// ("desktop_side_panel_width").
//
// The bodies come from the subsystems that own them, by name
// (SurfaceViews): "NotificationsPanelBody", "ConversationsPanelBody",
// "TrainerRequestsScreen", "FriendsPanelBody", "OwnerGymChallengesScreen"
// (with "embedded"), "CoachChatScreen" and "ChatPanelBody" (with "chat");
// every body gets "docked" = true.

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QFont>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace core {
class Navigator;
class ProviderContainer;
}
class ElidedLabel;
class QVariantAnimation;
class SidePanelHostView;

enum class SidePanel { notifiche, messaggi, richieste, amici, sfide, veyla, chat };

// "SidePanel." followed by the value's name.
QString sidePanelName(SidePanel kind);
// The fixed title of the title bar ("Notifiche", "Messaggi", …).
QString sidePanelTitle(SidePanel kind);
// The registered name of the body.
QString sidePanelBodyName(SidePanel kind);
// The key of a conversation: its "id", else its "conversation_id", else the
// map's identity; empty for none.
QString sidePanelChatKey(const std::optional<QJsonObject>& chat);

// The panel's width for a stored width P, a window width W and a sidebar width S.
double sidePanelWidthFor(double stored, double windowWidth, double sidebarWidth);

// Opens the panel on `kind` (on `chat` with the conversation when given);
// completes when that panel has closed. With a panel open it switches it
// (or opens the conversation) and completes at once.
QCoro::Task<void> showSidePanelHost(QWidget* context, core::ProviderContainer& container, SidePanel kind,
                                    std::optional<QJsonObject> chat = std::nullopt);
QCoro::Task<void> openSidePanelChat(QWidget* context, core::ProviderContainer& container, QJsonObject conversation);
// Closes the open panel; the task completes when it is gone. None when no panel is open.
std::optional<QCoro::Task<void>> closeSidePanelHost();
// The open panel's view, or none.
SidePanelHostView* openSidePanelHost();

// Closes the panel whenever a page comes on top of `navigator` (the router's
// root navigator); pages inside the panel's own navigator are not seen.
void installSidePanelHostNavigatorObserver(core::Navigator* navigator);

// Around everything inside the panel: lets a body know that it is docked,
// switch the panel to another kind and close it.
class SidePanelHostScope : public QWidget {
    Q_OBJECT
public:
    SidePanelHostScope(std::function<void(SidePanel)> switchTo, std::function<void()> close, QWidget* parent = nullptr);
    // The scope above a widget, or nullptr.
    static SidePanelHostScope* maybeOf(const QWidget* context);
    void switchTo(SidePanel kind) const;
    void close() const;
    // True while the panel is still sliding in: its body is not in place yet
    // (a body keeps what can wait, such as a dialog of its own, for inPlace).
    bool isSlidingIn() const { return m_slidingIn; }

Q_SIGNALS:
    // The panel's slide in ended (emitted once, in the event turn after the
    // slide's last frame was drawn).
    void inPlace();

private:
    friend class SidePanelHostView;
    void setSlidingIn(bool sliding);

    std::function<void(SidePanel)> m_switch;
    std::function<void()> m_close;
    bool m_slidingIn = false;
};

// The tab strip at the foot of the panel: the role's surfaces, with a dot
// on a tab whose count is above 0.
class SidePanelSwitcher : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        SidePanel kind;
        QString icon;  // an Iconsax name, "_logo" for the product mark, "_trophy" for the challenges
        int count = 0;
    };
    SidePanelSwitcher(SidePanel shown, core::ProviderContainer& container, QWidget* parent = nullptr);
    void setShown(SidePanel shown);
    SidePanel shown() const { return m_shown; }
    QList<Tab> tabs() const { return m_tabs; }
    // The entries for a role ("trainer", "client", …; empty when signed out).
    static QList<Tab> tabsForRole(const QString& role, int unreadNotifications, int unreadMessages, int pendingRequests);
    // The tab widgets, in order.
    QList<QWidget*> tabWidgets() const;
    // What a tab of that size (device px) draws: its icon, its name under
    // it in `font`, and the dot of a count on the icon's corner.
    struct TabFace {
        QString label;
        QFont font;
        QRectF icon;
        QRectF labelBox;
        QRectF dot;
    };
    static TabFace tabFace(const Tab& tab, const QSizeF& size);

private:
    void rebuild();

    SidePanel m_shown;
    core::ProviderContainer& m_container;
    QList<Tab> m_tabs;
    QString m_role;
    int m_notifications = 0;
    int m_messages = 0;
    int m_requests = 0;
    bool m_constructing = true;  // the watches made in the constructor build no tabs yet
    QList<QWidget*> m_tabWidgets;
    QWidget* m_row;
};

// Calls onCount with the number of pending requests of the signed-in
// trainer or nutritionist now and on every change, while `context` lives
// (0 while they load or when they failed; other roles ask nothing).
void watchPendingRequestsCount(core::ProviderContainer& container, QObject* context, std::function<void(int)> onCount);

// The tab strip's tap: inside the panel, switch it; outside, close the
// top page of the root navigator and open the kind through its opener.
void switchSidePanel(QWidget* context, core::ProviderContainer& container, SidePanel kind);
// Opens a kind through its own opener.
void openSidePanel(QWidget* context, core::ProviderContainer& container, SidePanel kind);

// The openers the panel's tabs use (the subsystems' own functions, installed
// by widgets/shell/surface_openers): kind → opener.
using SidePanelOpener = std::function<void(QWidget* context, core::ProviderContainer&, SidePanel kind)>;
void setSidePanelOpener(SidePanelOpener opener);

// The view of one open panel (an entry of the window's overlay).
class SidePanelHostView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenMs = 280;
    static constexpr int kSwitchMs = 240;

    SidePanelHostView(core::ProviderContainer& container, SidePanel kind, std::optional<QJsonObject> chat,
                      QWidget* parent = nullptr);
    ~SidePanelHostView() override;

    SidePanel current() const { return m_current; }
    std::optional<SidePanel> previous() const { return m_previous; }
    std::optional<QJsonObject> chat() const { return m_chat; }
    bool isClosing() const { return m_closing; }
    // The direction of the last content change: true = the new content came from the right.
    bool lastSwitchForward() const { return m_lastForward; }
    // The key of the content shown ("SidePanel.chat/42").
    QString contentKey() const;

    void switchTo(SidePanel kind);
    void openChat(const QJsonObject& conversation);
    // Closes (the slide-out, then removal); a second call does nothing.
    void close();
    // Completes when the panel is gone.
    QCoro::Task<void> closed() const;

    QWidget* panel() const { return m_panel; }
    core::Navigator* navigator() const { return m_navigator; }
    QWidget* body() const { return m_body; }
    QWidget* scrim() const { return m_scrim; }
    QWidget* resizeHandle() const { return m_handle; }
    SidePanelSwitcher* switcher() const { return m_switcher; }
    ElidedLabel* titleLabel() const { return m_title; }
    // The panel's width now (logical px).
    double panelWidth() const;
    // The drag of the resize handle by dx (logical px).
    void dragWidthBy(double dx);

    std::function<void()> onClosed;  // called once, after the panel is removed

    // True while the panel slides in or out.
    bool isSliding() const;
    // While it slides: the layer under the window's overlay that shows the
    // page under the panel as one picture with the dim over it (the page is
    // not drawn again on the slide's frames); none otherwise.
    QWidget* slideBackdrop() const { return m_backdrop.data(); }

protected:
    void resizeEvent(QResizeEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showContent(bool animate, bool forward);
    void layoutParts();
    void setOpenProgress(double t);
    void slide(QVariantAnimation* motion);
    void placeBackdrop();
    void dropBackdrop();

    core::ProviderContainer& m_container;
    SidePanel m_current;
    std::optional<SidePanel> m_previous;
    std::optional<QJsonObject> m_chat;
    bool m_closing = false;
    bool m_lastForward = true;
    double m_open = 0.0;  // 0 closed .. 1 open (eased)
    QWidget* m_scrim;
    QWidget* m_panel;
    QWidget* m_handle;
    core::Navigator* m_navigator;
    SidePanelHostScope* m_scope;
    QWidget* m_content;
    QWidget* m_body = nullptr;
    ElidedLabel* m_title;
    SidePanelSwitcher* m_switcher;
    QPointer<QVariantAnimation> m_slide;
    QPointer<QWidget> m_backdrop;
    std::shared_ptr<struct SidePanelCloseState> m_closeState;
};
