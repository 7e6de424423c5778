#pragma once
// Pieces the role shells share: the full sign-out, the two unread counts,
// the round floating icons of the compact layouts, and the account menu.

#include "icons/app_glyph.h"
#include "widgets/focus_mark.h"

#include <QHBoxLayout>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

// Signs out completely (the stored session, the caches, every provider);
// the router then shows the login. A failure shows an error toast and keeps
// the session.
QCoro::Task<void> runSignOut(QWidget* context, core::ProviderContainer& container);

// Calls onChange(notifications, messages) now and whenever a count changes
// (a count still loading or failed counts as 0), while `context` lives.
void watchUnreadCounts(core::ProviderContainer& container, QObject* context,
                       std::function<void(int notifications, int messages)> onChange);

// The active gym's name of the signed-in user (empty when none is known).
QString activeGymName(core::ProviderContainer& container);

// A round icon 38 across, floating over a compact page, with a red count
// badge ("99" above 99) when its count is above 0.
class ShellFloatingIcon : public FocusPressable {
    Q_OBJECT
public:
    // iconName: an Iconsax name ("notification", "send", "profile" …).
    ShellFloatingIcon(const QString& iconName, const QString& tooltip, std::function<void()> onTap,
                      bool highlighted = false, QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    // The badge shows the count in full instead of "99" above 99.
    void setFullCount(bool full);
    // The badge's text (empty without a badge).
    QString badgeText() const;
    // The circle's size (38 unless set).
    void setDiameter(double diameter);
    // A glyph instead of the named icon.
    void setGlyph(AppGlyph glyph);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_icon;
    std::optional<AppGlyph> m_glyph;
    bool m_highlighted;
    int m_count = 0;
    bool m_fullCount = false;
    double m_diameter = 38;
};

// The tray the floating icons of a compact shell sit on: a rounded band of
// the page's colour behind the row, so that the page scrolling under them
// never shows between or around the icons. Holds its icons in a row.
class ShellIconTray : public QWidget {
    Q_OBJECT
public:
    explicit ShellIconTray(QWidget* parent = nullptr);
    // The row the icons go in (spacing 8).
    QHBoxLayout* row() const { return m_row; }
    // The band's colour (the page background, nearly opaque).
    static QColor fillColor();
    // Hidden when none of its icons is shown.
    void updateVisibility();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QHBoxLayout* m_row;
};

// "Crea" of a console: shows the community branch (goToCommunity), then on
// the next turn of the loop, while context is shown, raises the post (or
// banner) composer's tick the community page watches. Nothing while a
// composer is open.
void composeOnCommunity(QWidget* context, core::ProviderContainer& container, const std::function<void()>& goToCommunity,
                        bool banner);

// The developer page the account menu offers as "Sviluppatore" while
// `available` answers true (the developer pages register it,
// screens/dev/dev_settings_page); unregistered, the menu has no such entry.
struct DeveloperPageEntry {
    std::function<bool()> available;
    std::function<QCoro::Task<void>(QWidget* context, core::ProviderContainer& container)> open;
};
void setDeveloperPageEntry(DeveloperPageEntry entry);

// The account entries of a compact shell under an anchor: settings and sign-out.
QCoro::Task<void> showAccountMenu(QWidget* anchor, core::ProviderContainer& container, std::function<void()> onSettings);
