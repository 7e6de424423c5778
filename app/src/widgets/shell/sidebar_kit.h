#pragma once
// The rows the professional shells build their desktop sidebar from: the
// navigation row with its badge (SidebarNavItem), a quick conversation
// (SidebarMessageRow), the account card at the foot (SidebarAccountCard),
// the AI coach entry with its moving highlight (VeylaSidebarItem), section
// captions and dividers, and the small hover chip. The shells decide the
// entries, their order and actions; none of these rows reads providers or
// navigates by itself. Every row takes the keyboard focus (Tab, then Enter
// or Space) and shows it with the focus mark.

#include "icons/app_glyph.h"
#include "models/user.h"
#include "widgets/app_button.h"
#include "widgets/focus_mark.h"

#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AppColorTween;
class AppLoop;
class ClockTween;
class AppTween;
class ElidedLabel;
class QLabel;
class QPainter;

// The shells' sidebar width (the side panel assumes it).
inline constexpr double kProSidebarWidth = 240;

// A picture address as the rows load it: an address starting with "http"
// as it is, a backend path after the backend base address; none when empty.
std::optional<QString> sidebarPictureUrl(const std::optional<QString>& raw);
// The first character of a name in upper case, or `fallback` for an empty name.
QString sidebarInitial(const QString& name, const QString& fallback);
// A count as the badge shows it: the count up to 99, "99" above.
QString sidebarBadgeText(int count);
// What a screen reader is told of an entry with a count badge: its label
// and the whole count ("Notifiche, 3"), the label alone without a count.
QString sidebarCountedName(const QString& label, int count);

class QScrollArea;
// The scrolling upper part of a sidebar: frameless, see-through, no
// horizontal bar; `content` is its widget.
QScrollArea* sidebarScrollArea(QWidget* content, QWidget* parent = nullptr);

class QVBoxLayout;
// A desktop sidebar's columns: the outer one on bar (10, 14, 10, 12 px
// inside, rows 2 px apart) and the upper part's, which starts with the
// "MENU" caption; the navigation rows go under it, and top goes into the
// outer column (usually through sidebarScrollArea).
struct SidebarMenuColumns {
    QVBoxLayout* outer = nullptr;
    QWidget* top = nullptr;
    QVBoxLayout* topColumn = nullptr;
};
SidebarMenuColumns sidebarMenuColumns(QWidget* bar);

// Fills `holder` (which has a column layout) with the quick conversations:
// a divider, the caption and at most `max` rows of the list, in its order;
// nothing for an empty list. A row's tap calls `open` with its map.
void fillQuickConversations(QWidget* holder, const class QJsonArray& list, const QString& caption, int max,
                            std::function<void(const QJsonObject&)> open);

// A count badge (red pill, white bold text, "99" above 99) in `box`.
void paintCountBadge(QPainter& painter, const QRectF& box, int count, double fontSize);
// The same badge with its text as given (a count in full).
void paintCountBadge(QPainter& p, const QRectF& box, const QString& text, double fontSize);

// An 18 x 18 circle outlined 1.3 wide in the colour, with the glyph (11) inside.
QWidget* sidebarCircledIcon(AppGlyph glyph, const QColor& color, QWidget* parent = nullptr);

struct SidebarNavOptions {
    QString iconName;                 // an Iconsax name; wins over the glyph
    std::optional<AppGlyph> glyph;
    bool circled = false;             // the glyph inside a ring
    std::optional<QColor> color;      // the row's own accent
    int count = 0;
    bool fullCount = false;           // the badge shows the count in full (no "99" cap)
};

class SidebarNavItem : public FocusPressable {
    Q_OBJECT
public:
    using Options = SidebarNavOptions;
    SidebarNavItem(const QString& label, bool selected, std::function<void()> onTap, Options options = Options(),
                   QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCount(int count);
    int count() const { return m_options.count; }
    QString label() const { return m_label; }
    // The ink of icon and label now (hover and selection included).
    QColor inkColor() const;
    QColor accent() const;
    // The badge text, empty without a badge.
    QString badgeText() const {
        if (m_options.count <= 0) return QString();
        return m_options.fullCount ? QString::number(m_options.count) : sidebarBadgeText(m_options.count);
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void refreshLook() override;

private:
    QColor backgroundTarget() const;
    QString m_label;
    bool m_selected;
    Options m_options;
    AppColorTween* m_background;
    AppTween* m_bar;
    double m_barWidth;
    double m_barFrom = 0;
};

class SidebarMessageRow : public FocusPressable {
    Q_OBJECT
public:
    SidebarMessageRow(const QJsonObject& conversation, std::function<void()> onTap, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QString preview() const { return m_preview; }
    int unread() const { return m_unread; }
    std::optional<QString> pictureUrl() const { return m_picture; }
    QString initial() const;
    QLabel* nameLabel() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void refreshLook() override;

private:
    QString m_name;
    QString m_preview;
    int m_unread = 0;
    std::optional<QString> m_picture;
    ElidedLabel* m_nameLabel;
    AppColorTween* m_background;
};

// A chip whose content is rebuilt for its hover mark; tapping runs its action.
class SidebarHoverChip : public FocusPressable {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(bool hovered)>;
    SidebarHoverChip(Builder builder, std::function<void()> onTap, QWidget* parent = nullptr);
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent*) override;
    void refreshLook() override;

private:
    Builder m_builder;
    QWidget* m_content = nullptr;
    bool m_builtHovered = false;
    AppColorTween* m_fill;
};

class SidebarAccountCard : public QWidget {
    Q_OBJECT
public:
    SidebarAccountCard(const std::optional<User>& user, const QString& roleLabel, const QString& fallbackName,
                       std::function<void()> onSettings, QWidget* parent = nullptr);
    void setUser(const std::optional<User>& user);
    // A picture that wins over the user's own (none: the user's).
    void setPictureOverride(const std::optional<QString>& raw);
    // An extra line under the name (the active gym), hidden when empty.
    void setDetail(const QString& detail);
    // The person's name as the backend gives it ("Giulia Rossi"): shown in
    // place of the user name; none or blank: the user name.
    void setDisplayName(const std::optional<QString>& name);

    QString shownName() const { return m_name; }
    QString initial() const;
    std::optional<QString> pictureUrl() const { return m_picture; }
    SidebarHoverChip* settingsChip() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuildAvatar();
    QString m_roleLabel;
    QString m_fallback;
    QString m_name;
    QString m_userName;
    QString m_displayName;
    std::optional<QString> m_picture;
    std::optional<QString> m_userPicture;
    std::optional<QString> m_override;
    QWidget* m_avatarSlot;
    QWidget* m_avatar = nullptr;
    ElidedLabel* m_nameLabel;
    ElidedLabel* m_roleText;
    ElidedLabel* m_detail;
    SidebarHoverChip* m_settings;
};

// The highlight sweeps once across the mark and the name when the entry
// comes into view and again when the pointer comes over it, then stands still
// at its end (where it also stays with motion off): a shown sidebar repaints
// nothing by itself.
class VeylaSidebarItem : public FocusPressable {
    Q_OBJECT
public:
    static constexpr int kSweepMs = 900;
    explicit VeylaSidebarItem(std::function<void()> onTap, QWidget* parent = nullptr);
    // The shimmer's value now (0..1; 1 at rest).
    double shimmer() const;
    bool isSweeping() const;
    // The gradient stops for a shimmer value: (position, colour), increasing.
    static QList<QPair<double, QColor>> gradientStops(double t);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void enterEvent(QEnterEvent*) override;

private:
    ClockTween* m_sweep;
    double m_shimmer = 1.0;
};

class SidebarSectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SidebarSectionLabel(const QString& caption, QWidget* parent = nullptr);
    QString caption() const { return m_caption; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_caption;
};

class SidebarDivider : public QWidget {
public:
    explicit SidebarDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};
