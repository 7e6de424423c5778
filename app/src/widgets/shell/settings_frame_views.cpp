// The three presentations of the settings frame: the window of wide screens
// and the list and page screens of narrow ones.

#include "widgets/shell/settings_frame.h"

#include "config/app_border.h"
#include "config/app_cards.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "widgets/after_paint.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_card.h"
#include "widgets/app_routes.h"
#include "widgets/app_switch.h"
#include "widgets/elided_label.h"
#include "widgets/focus_ring.h"
#include "widgets/shell/in_place_pages.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_host.h"
#include "widgets/search_field.h"
#include "widgets/shell/settings_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// The glyph at a size in a colour.
class SettingsGlyph : public QWidget {
public:
    // The widget is a square of the scaled size and never changes it afterwards; only the colour
    // can be replaced, so a new look costs a repaint and no relayout.
    SettingsGlyph(AppGlyph glyph, double size, QColor color, QWidget* parent)
        : QWidget(parent), m_glyph(glyph), m_size(size), m_color(std::move(color)) {
        setFixedSize(px(size), px(size));
        // Clicks and hover fall through to the pressable that holds the glyph, so the icon and the
        // text beside it act as one target.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlyph(p, QRectF(rect()), m_glyph, m_color);
    }

private:
    AppGlyph m_glyph;
    double m_size;
    QColor m_color;
};

// A label for use inside clickable rows: it lets the mouse through to the row under it. Without a
// parent it gets one when a layout takes it in.
QLabel* frameText(const QString& text, double size, int weight, const QColor& color, QWidget* parent = nullptr) {
    QLabel* label = ui::text(text, ui::TextStyle::of(size, weight, color), parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The counterpart of frameText for a text that may have to give way when the row is narrow. It
// lets the mouse through in the same way.
ElidedLabel* elidedText(const QString& text, double size, int weight, const QColor& color, QWidget* parent = nullptr) {
    auto* label = new ElidedLabel(text, parent);
    ui::TextStyle::of(size, weight, color).apply(label);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The avatar of the identity card: the picture, or the initial in the accent colour.
QWidget* identityAvatar(const SettingsIdentity& identity, QWidget* parent) {
    QLabel* initial = ui::text(identity.initial(), ui::TextStyle::of(18, 700, AppColors::primary()));
    initial->setAlignment(Qt::AlignCenter);
    auto* avatar = new NetAvatar(identity.pictureUrl, 22, NetImageSize::avatarMd, ClientColors::fg(0.06), initial, {}, parent);
    avatar->setObjectName(QStringLiteral("settingsIdentityAvatar"));
    return avatar;
}

// A text link in the accent colour, with an optional icon after it.
class SettingsLink : public KitPressable {
public:
    // The label and the icon are both transparent to the mouse, so the press lands on the link
    // itself wherever it is hit. An empty icon leaves the text alone in the row.
    SettingsLink(const QString& label, std::optional<AppGlyph> icon, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(4));
        m_label = frameText(label, 13, 600, AppColors::primary(), this);
        row->addWidget(m_label);
        if (icon) row->addWidget(new SettingsGlyph(*icon, 14, AppColors::primary(), this));
        // The link stays at its size hint, so the clickable area does not stretch over the blank
        // beside it.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setOnPressed(std::move(onTap));
    }
    // The label as it is shown, already translated; the rows build the link's accessible name from
    // it.
    QString text() const { return m_label->text(); }

private:
    QLabel* m_label;
};

// What a page holds, as a screen reader tells it after the page's name:
// the titles of its sections ("Informazioni dell'account, Password e sicurezza").
QString pageSummary(const SettingsPageSpec& page) {
    QStringList titles;
    // Blank titles and a title equal to the page's own are left out, so the name is not read
    // twice: a page "Aspetto" with the sections "Aspetto" and "Lingua" is summed up as "Lingua".
    // The comparison is made on the untranslated texts, the translation comes after it.
    for (const QString& title : page.sectionTitles)
        if (!title.trimmed().isEmpty() && title != page.title) titles << AppLang::t(title);
    return titles.join(QStringLiteral(", "));
}

// A control of a row (its button, its reveal link) named by the row's title
// as well as by what it does ("Password, Modifica"), and described by the
// row's subtitle: rows side by side often share the same action.
void nameByRow(QWidget* control, const SettingsRow& row, const QString& action) {
    // Line breaks and runs of spaces in the label become single spaces, so that they neither reach
    // the spoken name nor spoil the comparison with the action below.
    const QString title = AppLang::t(row.label).simplified();
    // A row titled by its own action ("Disconnetti") is named once.
    const bool same = title.isEmpty() || title.compare(action.simplified(), Qt::CaseInsensitive) == 0;
    control->setAccessibleName(same ? action : title + QStringLiteral(", ") + action);
    if (row.subtitle) control->setAccessibleDescription(AppLang::t(*row.subtitle).simplified());
}

// A navigation item of the window: icon and label, rounded fill when selected or hovered.
class SettingsNavItem : public KitPressable {
public:
    // Whether the item is selected is fixed here for its whole life. Selecting another page
    // therefore needs new items, which is why the key of the selected page is part of
    // pageListSignature.
    SettingsNavItem(const SettingsPageSpec& page, bool selected, std::function<void()> onTap, QWidget* parent)
        : KitPressable(parent), m_selected(selected) {
        setObjectName(QStringLiteral("settingsNavItem_") + page.key);
        setProperty("selected", selected);
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 10, 8);
        row->setSpacing(px(10));
        // ink() already works here because m_selected is set in the initialiser list; it reads
        // that flag and the hover state, not the child widgets.
        m_icon = new SettingsGlyph(page.icon, 18, ink(), this);
        row->addWidget(m_icon);
        m_label = elidedText(AppLang::t(page.title), 14, selected ? 600 : 500, ink(), this);
        row->addWidget(m_label, 1);
        setAccessibleDescription(pageSummary(page));
        setOnPressed(std::move(onTap));
    }

protected:
    QColor ink() const { return m_selected || isHovered() ? ClientColors::textPrimary() : ClientColors::textSecondary(); }
    // Recolours the icon and the label in place and leaves the font weight chosen at construction
    // alone. Both children are used without a null check, so they must exist before this can run.
    void refreshLook() override {
        m_icon->setColor(ink());
        QPalette pal = m_label->palette();
        pal.setColor(QPalette::WindowText, ink());
        m_label->setPalette(pal);
        update();
    }
    double focusRingRadius() const override { return px(10); }
    void paintEvent(QPaintEvent*) override {
        // Selection wins over hover: a selected item keeps its 8 % fill under the pointer, another
        // one gets 4 % only while hovered, and at 0 nothing is painted and the pane shows through.
        const double alpha = m_selected ? 0.08 : isHovered() ? 0.04 : 0.0;
        if (alpha <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), px(10), px(10));
        p.fillPath(path, ClientColors::fg(alpha));
    }

private:
    bool m_selected;
    SettingsGlyph* m_icon;
    ElidedLabel* m_label;
};

// One section anchor under the selected page's item: a short bar and the label.
class SettingsNavAnchor : public KitPressable {
public:
    // The index is the position of the section in the page's sectionTitles. It names the widget,
    // and the callback made in refreshPageList passes the same number to _jumpToSection.
    SettingsNavAnchor(const QString& label, int index, std::function<void()> onTap, QWidget* parent) : KitPressable(parent) {
        setObjectName(QStringLiteral("settingsAnchor_%1").arg(index));
        auto* row = new QHBoxLayout(this);
        ui::padding(row, 30, 5, 8, 5);
        row->setSpacing(px(10));
        m_label = elidedText(label, 13, 500, ClientColors::textSecondary(), this);
        row->addWidget(m_label, 1);
        setOnPressed(std::move(onTap));
    }
    void setActive(bool active) {
        // m_styled lets the very first call through even when it passes false, the value m_active
        // starts with; otherwise an inactive anchor would never get its "active" property. After
        // that, calls that change nothing stop here, so scrolling does not restyle each anchor at
        // every step.
        if (m_active == active && m_styled) return;
        m_active = active;
        m_styled = true;
        setProperty("active", active);
        refreshLook();
    }
    bool isActiveAnchor() const { return m_active; }

protected:
    void refreshLook() override {
        const QColor ink = m_active || isHovered() ? ClientColors::textPrimary() : ClientColors::textSecondary();
        // The whole text style is applied again, not just the palette as in SettingsNavItem,
        // because the weight changes with the state too: 650 when active, 500 otherwise.
        ui::TextStyle::of(13, m_active ? 650 : 500, ink).apply(m_label);
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The bar takes the middle 60 % of the height: an anchor 30 px high has it from 6 to 24.
        // The gaps above and below keep the bars of neighbouring anchors apart.
        const QRectF bar(px(18), height() * 0.2, px(2), height() * 0.6);
        p.fillRect(bar, m_active ? ClientColors::textPrimary() : ClientColors::fg(0.08));
    }

private:
    ElidedLabel* m_label;
    bool m_active = false;
    bool m_styled = false;
};

// The background of the navigation pane: ink at 2 % and a hairline on the right.
class SettingsNavBackground : public QWidget {
public:
    explicit SettingsNavBackground(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), ClientColors::fg(0.02));
        // However thin the configured border is after scaling, the line is at least one unit wide.
        // It is drawn inside the right edge: with a width of 256 and a line of 1 it starts at 255.
        const double w = std::max(1.0, pxF(AppBorder::width()));
        p.fillRect(QRectF(width() - w, 0, w, height()), AppBorder::color());
    }
};

// A value row of the window: label, value (or subtitle), reveal link, button
// (or the reserved blank), chevron. Clickable as a whole only with a row tap.
class SettingsWindowRow : public KitPressable {
public:
    // Builds the row from left to right, leaving out the parts the description does not set. The
    // same onTap serves two uses: the button runs it when there is an action label, and the whole
    // row runs it when the row navigates.
    SettingsWindowRow(const SettingsRow& row, QWidget* parent) : KitPressable(parent), m_navigates(row.navigates) {
        setObjectName(row.name.isEmpty() ? QStringLiteral("settingsRow") : row.name);
        setMinimumHeight(px(36));
        auto* line = new QHBoxLayout(this);
        ui::padding(line, 0, 4);
        line->setSpacing(px(12));
        QLabel* label = ui::wrappedText(AppLang::t(row.label),
                                        ui::TextStyle::of(14, 500, row.danger ? ClientColors::danger() : ClientColors::textPrimary()), this);
        label->setObjectName(QStringLiteral("settingsRowLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // With both a subtitle and a value, only the value is drawn, on the right. The subtitle is
        // then heard and not seen: nameByRow passes it on as the description of the reveal link
        // and of the button, where the row has them.
        if (row.subtitle && row.value) {
            line->addWidget(label, 1);
        } else if (row.subtitle) {
            // A row that only describes itself: the description wraps under
            // the label, never cut short beside a button.
            auto* texts = new QVBoxLayout();
            texts->setSpacing(px(2));
            texts->addWidget(label);
            QLabel* sub = ui::wrappedText(AppLang::t(*row.subtitle), ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()), this);
            sub->setObjectName(QStringLiteral("settingsRowValue"));
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(sub);
            line->addLayout(texts, 1);
        } else {
            line->addWidget(label, 1);
        }
        if (const std::optional<QString> value = row.value) {
            m_value = elidedText(AppLang::t(*value), 13, 400, ClientColors::textSecondary(), this);
            m_value->setObjectName(QStringLiteral("settingsRowValue"));
            m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A long value stops at 360 px and leaves the rest of the line to the label, which has
            // the stretch.
            m_value->setMaximumWidth(px(360));
            line->addWidget(m_value, 0);
        }
        if (row.onToggleReveal) {
            // The link says what a press will do, not what the state is: a value now revealed
            // offers "Nascondi", a hidden one "Rivela". The row does not switch by itself; it
            // shows the state it was built with until a rebuild makes a new one.
            auto* link = new SettingsLink(AppLang::t(row.revealed ? QStringLiteral("Nascondi") : QStringLiteral("Rivela")), std::nullopt,
                                          row.onToggleReveal, this);
            link->setObjectName(QStringLiteral("settingsRevealLink"));
            nameByRow(link, row, link->text());
            line->addWidget(link, 0, Qt::AlignVCenter);
        }
        // A button needs both a label and something to run. A row with a label but no onTap gets
        // none, and falls through to the reserved blank if it asks for one.
        if (row.actionLabel && row.onTap) {
            QWidget* button = settingsActionButton(AppLang::t(*row.actionLabel), row.onTap, row.danger, this);
            button->setObjectName(QStringLiteral("settingsRowButton"));
            nameByRow(button, row, AppLang::t(*row.actionLabel));
            line->addWidget(button, 0, Qt::AlignVCenter);
        } else if (row.reserveActionSpace) {
            auto* blank = new QWidget(this);
            blank->setObjectName(QStringLiteral("settingsRowReserved"));
            // The blank holds a column of fixed width at the end of the line, so the value of a
            // row without a button does not run to the right edge.
            blank->setFixedWidth(px(112));
            line->addWidget(blank);
        }
        if (row.navigates) {
            m_chevron = new SettingsGlyph(AppIcons::chevronRight, 16, ClientColors::textSecondary(), this);
            line->addWidget(m_chevron, 0, Qt::AlignVCenter);
        }
        // A row that has an onTap but does not navigate stays inert as a whole; there the callback
        // is reached through the button alone.
        if (row.navigates && row.onTap) setOnPressed(row.onTap);
        // Read after setOnPressed, since the answer depends on it. An inert row is skipped by Tab,
        // so the keyboard goes straight to the link and the button inside it.
        setFocusPolicy(hasPressAction() ? Qt::TabFocus : Qt::NoFocus);
    }

protected:
    void refreshLook() override {
        // Hovering brightens the value only on a row that can be pressed; an inert row gives no
        // sign of being clickable.
        const QColor ink = hasPressAction() && isHovered() ? ClientColors::textPrimary() : ClientColors::textSecondary();
        if (m_value) {
            QPalette pal = m_value->palette();
            pal.setColor(QPalette::WindowText, ink);
            m_value->setPalette(pal);
        }
        // The value and the chevron are optional parts, hence the null checks: either pointer
        // stays null when the row was described without it.
        if (m_chevron) m_chevron->setColor(m_navigates && isHovered() ? ClientColors::textPrimary() : ClientColors::textSecondary());
        update();
    }
    double focusRingRadius() const override { return px(8); }

private:
    bool m_navigates;
    ElidedLabel* m_value = nullptr;
    SettingsGlyph* m_chevron = nullptr;
};

// A row of the narrow screens: label with the subtitle under it, value,
// reveal link, chevron; the whole row runs onTap when set.
class SettingsListRow : public KitTapRow {
public:
    // The tap goes to the base class at once, so the whole row is the target. The reveal link is a
    // pressable of its own inside the row and runs onToggleReveal, not onTap.
    SettingsListRow(const SettingsRow& row, QWidget* parent) : KitTapRow(row.onTap, parent) {
        setObjectName(row.name.isEmpty() ? QStringLiteral("settingsRow") : row.name);
        // The row paints no surface of its own: the card made by listGroup shows through, and its
        // separators run between the rows.
        setLook(Qt::transparent, QColor(), 0);
        setMinimumHeight(px(48));
        auto* line = new QHBoxLayout(this);
        ui::padding(line, 16, 10, 14, 10);
        line->setSpacing(px(10));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        QLabel* label = ui::wrappedText(AppLang::t(row.label),
                                        ui::TextStyle::of(15, 500, row.danger ? ClientColors::danger() : ClientColors::textPrimary()), this);
        label->setObjectName(QStringLiteral("settingsRowLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(label);
        // Unlike the window's row, this one shows the subtitle under the label even when there is
        // a value as well.
        if (row.subtitle) {
            QLabel* sub = ui::wrappedText(AppLang::t(*row.subtitle), ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this);
            sub->setObjectName(QStringLiteral("settingsRowSubtitle"));
            sub->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(sub);
        }
        line->addLayout(texts, 1);
        if (row.value) {
            ElidedLabel* value = elidedText(AppLang::t(*row.value), 14, 400, ClientColors::textSecondary(), this);
            value->setObjectName(QStringLiteral("settingsRowValue"));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The cap is lower than the 360 px of the window row, so that on a narrow screen the
            // label and its subtitle keep enough width to wrap in.
            value->setMaximumWidth(px(170));
            line->addWidget(value);
        }
        if (row.onToggleReveal) {
            auto* link = new SettingsLink(AppLang::t(row.revealed ? QStringLiteral("Nascondi") : QStringLiteral("Rivela")), std::nullopt,
                                          row.onToggleReveal, this);
            link->setObjectName(QStringLiteral("settingsRevealLink"));
            nameByRow(link, row, link->text());
            line->addWidget(link, 0, Qt::AlignVCenter);
        }
        // There is no button here, so an action label is not written out: the chevron alone tells
        // that the row leads somewhere, and a tap anywhere on it runs the action. A row with an
        // onTap but neither of the two marks still reacts, without a chevron.
        if (row.onTap && (row.navigates || row.actionLabel)) {
            auto* chevron = new SettingsGlyph(AppIcons::chevronRight, 16, ClientColors::textTertiary(), this);
            chevron->setObjectName(QStringLiteral("settingsRowChevron"));
            line->addWidget(chevron, 0, Qt::AlignVCenter);
        }
        // Without a tap the row shows the plain arrow, so that the pointer does not promise an
        // action.
        if (!row.onTap) setCursor(Qt::ArrowCursor);
    }
};

// A card of the narrow screens holding rows with thin separators between them.
AppCard* listGroup(const QList<QWidget*>& children, QWidget* parent) {
    // The rows may come without a parent. The column gives them this widget as their parent, and
    // the card is then built around it.
    auto* inner = new QWidget();
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < children.size(); ++i) {
        // A line goes before each row but the first, so three rows get two lines and a single row
        // none.
        if (i > 0) {
            auto* sep = new QHBoxLayout();
            // The inset equals the left padding of the rows, so the line starts under their
            // content and not at the edge of the card.
            sep->setContentsMargins(px(16), 0, 0, 0);
            sep->addWidget(ui::hairline());
            column->addLayout(sep);
        }
        column->addWidget(children[i]);
    }
    AppCardOptions options;
    options.kind = CardKind::tile;
    auto* card = new AppCard(inner, options, parent);
    card->setObjectName(QStringLiteral("settingsListGroup"));
    return card;
}

QLabel* groupHeader(const QString& text) {
    ui::TextStyle style = ui::TextStyle::of(12, 600, ClientColors::textSecondary());
    style.letterSpacing = 0.3;
    QLabel* label = ui::text(text, style);
    label->setObjectName(QStringLiteral("settingsGroupHeader"));
    return label;
}

// The header of the narrow screens: back button and title.
QWidget* mobileHeader(const QString& title, QWidget* page) {
    auto* header = new QWidget(page);
    header->setObjectName(QStringLiteral("settingsMobileHeader"));
    auto* row = new QHBoxLayout(header);
    ui::padding(row, 8, 8, 16, 4);
    row->setSpacing(px(6));
    AppIconButtonLook look;
    look.ghost = true;
    look.ink = ClientColors::textPrimary();
    // The page pointer is captured as it is: the header is a child of the page, and so the button
    // goes with the page it would pop.
    auto* back = new AppActionIconButton(AppIcons::arrowBack, [page] { popRoute(page); }, look, header);
    back->setObjectName(QStringLiteral("settingsBack"));
    back->setTip(AppLang::t(QStringLiteral("Indietro")));
    row->addWidget(back);
    QLabel* label = ui::text(title, ui::TextStyle::of(22, 700, ClientColors::textPrimary()), header);
    label->setObjectName(QStringLiteral("settingsPageTitle"));
    row->addWidget(label, 1);
    return header;
}

// A scrolling column inside a page of the narrow screens.
QVBoxLayout* mobileScrollColumn(QWidget* page, QScrollArea** scrollOut) {
    // This gives the page its layout, and a widget can have only one. The page passed in must
    // therefore have none yet; a view that already has a layout passes a holder widget instead, as
    // SettingsMobilePageView does. What is returned is the column inside the scrolled body, not
    // the outer layout.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    // The body follows the width of the viewport, so with the horizontal bar switched off the
    // wrapped texts fold to the screen and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    ui::padding(column, 16, 0, 16, 24);
    column->setSpacing(px(10));
    scroll->setWidget(body);
    ui::clearScrollArea(scroll);
    outer->addWidget(scroll);
    // A caller that does not restore the scroll position, such as the list view, passes null and
    // does without the area.
    if (scrollOut) *scrollOut = scroll;
    return column;
}

// The look's page colour behind a narrow view, taken again when the look
// changes ("Tema chiaro" chosen on the page itself: it is no routed page the
// router builds anew), and the view rebuilt in the new look's inks.
void paintPageBackground(SettingsFrameView* page) {
    // Without this the palette's Window colour set below would not be painted behind a child
    // widget.
    page->setAutoFillBackground(true);
    const auto apply = [page] {
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, ClientColors::background());
        page->setPalette(pal);
    };
    apply();
    // The page is the context of the connection, so the connection ends with the page and the raw
    // pointers in both lambdas stay valid while it exists. The colour is set before the rebuild is
    // asked for, so the new content does not wait on the old background.
    QObject::connect(&AppColors::primaryTick(), &core::Tick::changed, page, [page, apply] {
        apply();
        page->requestRebuild();
    });
}

}  // namespace

// ---- the window ----

SettingsDesktopView::SettingsDesktopView(core::ProviderContainer& container, SettingsContentFactory factory, QWidget* parent)
    : SettingsFrameView(container, std::move(factory), parent) {
    setObjectName(QStringLiteral("settingsDesktop"));
    // The view must be able to hold the focus itself: _parkFocus moves it here while the
    // navigation is made anew, and keyPressEvent hears Escape from here.
    setFocusPolicy(Qt::StrongFocus);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* nav = new SettingsNavBackground(this);
    nav->setObjectName(QStringLiteral("settingsNav"));
    nav->setFixedWidth(px(256));
    auto* navColumn = new QVBoxLayout(nav);
    ui::padding(navColumn, 12, 18, 12, 12);
    navColumn->setSpacing(px(12));
    // The identity and the page list are rebuilt; the search field stays.
    m_identitySlot = new QWidget(nav);
    m_identitySlot->setObjectName(QStringLiteral("settingsIdentity"));
    auto* identityRow = new QHBoxLayout(m_identitySlot);
    identityRow->setContentsMargins(px(4), 0, 0, 0);
    navColumn->addWidget(m_identitySlot);
    // The field lives outside everything the rebuilds clear, so the typed text and the caret
    // survive them. Its callback only filters, through setQuery.
    auto* search = new AppSearchField(AppLang::t(QStringLiteral("Cerca")), [this](const QString& text) { setQuery(text); });
    search->setObjectName(QStringLiteral("settingsSearch"));
    navColumn->addWidget(search);
    auto* navScroll = new QScrollArea(nav);
    navScroll->setWidgetResizable(true);
    navScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_navList = new QWidget();
    m_navList->setObjectName(QStringLiteral("settingsNavList"));
    auto* listColumn = new QVBoxLayout(m_navList);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(px(2));
    navScroll->setWidget(m_navList);
    ui::clearScrollArea(navScroll);
    navColumn->addWidget(navScroll, 1);
    root->addWidget(nav);

    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("settingsPagePane"));
    auto* paneColumn = new QVBoxLayout(pane);
    paneColumn->setContentsMargins(0, 0, 0, 0);
    paneColumn->setSpacing(0);
    m_pageHeader = new QWidget(pane);
    auto* headerRow = new QHBoxLayout(m_pageHeader);
    ui::padding(headerRow, 28, 14, 16, 14);
    // Created empty: _buildContent finds it by its object name and writes the title of the current
    // page, so the name is needed by the code as well.
    QLabel* title = ui::text(QString(), ui::TextStyle::of(20, 700, ClientColors::textPrimary()), m_pageHeader);
    title->setObjectName(QStringLiteral("settingsPageTitle"));
    // The page title follows the look: a switch to "Tema chiaro" inside the
    // settings keeps it dark on the pale page.
    connect(&AppColors::primaryTick(), &core::Tick::changed, title,
            [title] { ui::TextStyle::of(20, 700, ClientColors::textPrimary()).apply(title); });
    headerRow->addWidget(title, 1);
    auto* closeButton = new AppCloseButton([this] { closeWindow(); }, AppLang::t(QStringLiteral("Chiudi (Esc)")), m_pageHeader);
    closeButton->setObjectName(QStringLiteral("settingsClose"));
    headerRow->addWidget(closeButton);
    paneColumn->addWidget(m_pageHeader);
    paneColumn->addWidget(ui::hairline());
    m_scroll = new QScrollArea(pane);
    m_scroll->setObjectName(QStringLiteral("settingsPageScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_body = new QWidget();
    auto* bodyRow = new QHBoxLayout(m_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    auto* sectionsHost = new QWidget(m_body);
    sectionsHost->setMaximumWidth(px(740));
    m_sectionsColumn = new QVBoxLayout(sectionsHost);
    ui::padding(m_sectionsColumn, 28, 20, 28, 28);
    m_sectionsColumn->setSpacing(px(16));
    // The column takes the width up to 740 px, aligned to the left.
    bodyRow->addWidget(sectionsHost, 1000);
    bodyRow->addStretch(1);
    m_scroll->setWidget(m_body);
    ui::clearScrollArea(m_scroll);
    paneColumn->addWidget(m_scroll, 1);
    root->addWidget(pane, 1);
    // Scrolling from any source, the wheel, a jump or a restored offset, moves the active anchor
    // through this one connection.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _syncActiveSection(); });
    // Whenever the content's height changes the blank under the last section follows.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { _fitTail(); });

    // Everything from here on asks m_content, so it must be created first; and the widgets above
    // must already exist, because the build started at the end fills them.
    createContent();
    const std::optional<QString> initial = m_content->initialSettingsPage();
    // The key stored is that of the page the content answers with, not the one asked for, so _page
    // agrees with the keys of the pages listed in the navigation.
    _page = m_content->settingsPage(initial.value_or(QString())).key;
    if (!initial) {
        // When the content names no page to start on, the first page of the first group is taken.
        // If there is no group, or the first one is empty, the answer obtained above stands.
        const QList<SettingsGroupSpec> groups = m_content->settingsGroups();
        if (!groups.isEmpty() && !groups.first().pages.isEmpty()) _page = groups.first().pages.first().key;
    }
    // The number of anchors must be known before the first build, since _fitTail and
    // _syncActiveSection are bounded by it.
    _rebuildKeys();
    // The settings window: the opening turn shows its frame; the navigation
    // and the page are built in the turn after its first paint.
    m_firstBuildAfterPaint = true;
    startAndBuild();
}

SettingsDesktopView::~SettingsDesktopView() = default;

// Makes the view again from the current content and stays on the same page at the same scroll
// position. The navigation compares signatures and may keep its items, while the sections are
// always made again.
void SettingsDesktopView::rebuild() {
    if (!m_content) return;
    ++m_builds;
    refreshNav();
    // Read before the sections are cleared: an emptied column shrinks the scroll range, and the
    // bar would cut its value down to it.
    const int offset = m_scroll->verticalScrollBar()->value();
    // The window's first build makes the navigation; the page's sections
    // come one a paint after it, from the first.
    _buildContent(m_builds == 1);
    // The body takes its new height now and not at the next layout pass. Otherwise the offset set
    // two lines below would be limited by the old, shorter range.
    m_scroll->widget()->adjustSize();
    _fitTail();
    m_scroll->verticalScrollBar()->setValue(offset);
    // Built after the window showed, with the focus still on the view: the
    // keyboard goes to the current page's entry, as it does on showing.
    if (m_builds == 1) _focusCurrentEntry();
}

void SettingsDesktopView::_rebuildKeys() {
    // Counts the titles the page declares, which need not equal the sections built so far. Code
    // that uses it as an index into m_sections therefore also checks the size of that list.
    m_keyCount = int(m_content->settingsPage(_page).sectionTitles.size());
}

void SettingsDesktopView::_openPage(const QString& key) {
    // Pressing the item of the page already open does nothing, so its scroll position is not lost.
    if (key == _page) return;
    _page = m_content->settingsPage(key).key;
    // Reset before refreshNav, which styles the new anchors by this index; the number left from
    // the previous page could point at a section the new one does not have.
    _activeSection = 0;
    _rebuildKeys();
    forgetCustomRows();
    refreshNav();
    _buildContent();
    m_scroll->widget()->adjustSize();
    _fitTail();
    // A different page starts at its top, where rebuild() puts the old offset back.
    m_scroll->verticalScrollBar()->setValue(0);
}

void SettingsDesktopView::setQuery(const QString& query) {
    // Kept as well as applied, because refreshPageList reads it when it makes new items, so a
    // reload during a search stays filtered.
    _query = query;
    applyQuery();
}

void SettingsDesktopView::applyQuery() {
    // A keystroke only shows and hides the items made by the last rebuild.
    QList<bool> groupShown(m_groupChrome.size(), false);
    for (NavEntry& entry : m_navEntries) {
        // The anchors share the fate of their page's item, and one matching page is enough to keep
        // its whole group on show.
        const bool match = settingsPageMatches(entry.page, _query);
        if (entry.item) entry.item->setVisible(match);
        for (QPointer<QWidget>& anchor : entry.anchors)
            if (anchor) anchor->setVisible(match);
        if (match && entry.group >= 0 && entry.group < groupShown.size()) groupShown[entry.group] = true;
    }
    // No header over nothing, no divider above the first group shown.
    bool earlier = false;
    for (qsizetype g = 0; g < m_groupChrome.size(); ++g) {
        auto& [divider, title] = m_groupChrome[g];
        // With three groups of which only the last two match, the first loses title and divider,
        // the second shows its title without a divider because nothing precedes it, and the third
        // has both. That is why "earlier" is updated only after this test.
        if (divider) divider->setVisible(groupShown[g] && earlier);
        if (title) title->setVisible(groupShown[g]);
        earlier = earlier || groupShown[g];
    }
    // After the loop "earlier" means that at least one group is shown. The message also needs
    // entries to exist, so a navigation without pages is not taken for a failed search.
    if (m_noMatch) m_noMatch->setVisible(!earlier && !m_navEntries.isEmpty());
}

namespace {

// What the navigation shows, for the rebuilds that change none of it (a
// reload of the same values) to keep the items they made: the texts, the
// language and the palette they were drawn in.
QString navLook() {
    // Control characters separate the parts here and in the two signatures below, with a different
    // one for each level, so that "ab" next to "c" does not read the same as "a" next to "bc".
    return AppLang::language() + QChar(1) + QString::number(ClientColors::textPrimary().rgba(), 16) + QChar(1) +
           QString::number(AppColors::primary().rgba(), 16);
}

QString identitySignature(const SettingsIdentity& identity) {
    // The plus sign tells an address that is present but empty from one that is absent. The edit
    // action is not part of the signature, as functions cannot be compared; refreshNav stores it
    // separately.
    return navLook() + QChar(2) + identity.name + QChar(2) + (identity.pictureUrl ? QStringLiteral("+") + *identity.pictureUrl : QString());
}

QString pageListSignature(const QList<SettingsGroupSpec>& groups, const QString& selected) {
    // The selected key belongs here because the selected item and its anchors are built into the
    // list. The search text does not: it changes visibility only.
    QString out = navLook() + QChar(2) + selected;
    for (const SettingsGroupSpec& group : groups) {
        out += QChar(3) + (group.title ? QStringLiteral("+") + *group.title : QString());
        for (const SettingsPageSpec& page : group.pages) {
            // Everything an item draws is listed: its title, its icon and its section titles. A
            // property newly shown by the navigation has to be added here, or a change to it alone
            // would leave the old items standing.
            out += QChar(4) + page.key + QChar(5) + page.title + QChar(5) + page.icon.family + QChar(5) +
                   QString::number(quint32(page.icon.codePoint)) + QChar(5) + page.sectionTitles.join(QChar(6));
        }
    }
    return out;
}

}  // namespace

void SettingsDesktopView::refreshNav() {
    QWidget* identitySlot = m_identitySlot;
    const SettingsIdentity identity = m_content->settingsIdentity();
    // Stored before the signatures are compared: when the name and the picture are unchanged the
    // row is kept, and its link would otherwise go on running the action of an older identity.
    m_identityEdit = identity.onEdit;
    const QString signature = identitySignature(identity);
    if (signature != m_identitySignature) {
        m_identitySignature = signature;
        auto* row = static_cast<QHBoxLayout*>(identitySlot->layout());
        ui::clear(row);
        row->setSpacing(px(10));
        row->addWidget(identityAvatar(identity, identitySlot));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(2));
        ElidedLabel* name = elidedText(identity.name, 15, 700, ClientColors::textPrimary(), identitySlot);
        name->setObjectName(QStringLiteral("settingsIdentityName"));
        texts->addWidget(name);
        // The newest identity's action, also when the row is kept.
        auto* edit = new SettingsLink(AppLang::t(QStringLiteral("Modifica profilo")), NavIcons::pencil, [this] {
            // The function is copied before it is called. If the action leads to a refresh that
            // overwrites m_identityEdit, the copy that is running stays alive to its end.
            if (const std::function<void()> onEdit = m_identityEdit) onEdit();
        }, identitySlot);
        edit->setObjectName(QStringLiteral("settingsEditProfile"));
        texts->addWidget(edit, 0, Qt::AlignLeft);
        row->addLayout(texts, 1);
    }
    refreshPageList();
}

void SettingsDesktopView::refreshPageList() {
    QWidget* list = m_navList;
    const QList<SettingsGroupSpec> groups = m_content->settingsGroups();
    const QString signature = pageListSignature(groups, _page);
    // Equal signatures mean the items would come out the same, so they are kept, and with them the
    // focus and the hover state.
    if (signature == m_pageListSignature) {
        // The same items: only the active anchor may have moved (the search keeps them filtered).
        styleAnchors();
        return;
    }
    m_pageListSignature = signature;
    auto* column = static_cast<QVBoxLayout*>(list->layout());
    // The focus is moved out before the items are cleared. If the focused item disappeared with
    // the focus still in it, Qt would pass the focus on to some other widget.
    const bool keyboard = _parkFocus(list);
    ui::clear(column);
    // These lists point at the widgets just cleared, so they are emptied together and filled again
    // in the loop below.
    m_anchors.clear();
    m_navEntries.clear();
    m_groupChrome.clear();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const SettingsGroupSpec& group = groups[g];
        QPointer<QWidget> divider;
        QPointer<QWidget> titleLabel;
        if (g > 0) {
            divider = new QWidget(list);
            auto* lines = new QVBoxLayout(divider);
            lines->setContentsMargins(0, px(8), 0, px(8));
            lines->addWidget(ui::hairline());
            column->addWidget(divider);
        }
        if (group.title) {
            QLabel* title = frameText(AppLang::t(*group.title), 12, 600, ClientColors::textSecondary(), list);
            title->setContentsMargins(px(10), 0, 0, px(4));
            title->setObjectName(QStringLiteral("settingsGroupTitle"));
            column->addWidget(title);
            titleLabel = title;
        }
        // Appended for each group, even when both pointers are null, so that the position in
        // m_groupChrome stays equal to the group number stored in the entries; applyQuery depends
        // on that.
        m_groupChrome.append({divider, titleLabel});
        for (const SettingsPageSpec& page : group.pages) {
            const bool match = settingsPageMatches(page, _query);
            const bool selected = page.key == _page;
            // The key is copied for the press callback, because the page is a reference into a
            // list that ends with this method.
            const QString key = page.key;
            NavEntry entry{page, new SettingsNavItem(page, selected, [this, key] { _openPage(key); }, list), {}, int(g)};
            entry.item->setVisible(match);
            column->addWidget(entry.item);
            // Only the open page unfolds its sections, so m_anchors holds one page's anchors, in
            // the order of its section titles.
            if (selected) {
                for (qsizetype i = 0; i < page.sectionTitles.size(); ++i) {
                    auto* anchor = new SettingsNavAnchor(AppLang::t(page.sectionTitles[i]), int(i),
                                                         [this, i] { _jumpToSection(int(i)); }, list);
                    // Called for the inactive anchors too: this first call is what gives them
                    // their property and their style.
                    anchor->setActive(i == _activeSection);
                    anchor->setVisible(match);
                    column->addWidget(anchor);
                    m_anchors.append(anchor);
                    entry.anchors.append(anchor);
                }
            }
            m_navEntries.append(std::move(entry));
        }
    }
    QLabel* none = frameText(AppLang::t(QStringLiteral("Nessun risultato")), 13, 500, ClientColors::textSecondary(), list);
    none->setObjectName(QStringLiteral("settingsNoMatch"));
    none->setContentsMargins(px(10), px(8), 0, 0);
    column->addWidget(none);
    m_noMatch = none;
    // Run once the entries, the group parts and the message all exist. It hides the dividers and
    // titles of groups without a match and decides on the message, none of which the loop above
    // does.
    applyQuery();
    column->addStretch(1);
    // A page opened from the keyboard keeps the keyboard on its item.
    if (keyboard)
        for (const NavEntry& entry : m_navEntries)
            if (entry.page.key == _page && entry.item && entry.item->isVisibleTo(list)) entry.item->setFocus(Qt::TabFocusReason);
}

// Moves the focus from inside the area to the view and returns whether it was shown as keyboard
// focus. After a mouse press the focus is parked as well, but the result is false, so the caller
// does not put it back on the new item with a ring around it.
bool SettingsDesktopView::_parkFocus(QWidget* area) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !area->isAncestorOf(focused)) return false;
    const bool byKeyboard = focus_ring::visible(focused);
    setFocus(Qt::OtherFocusReason);
    return byKeyboard;
}

void SettingsDesktopView::_focusCurrentEntry() {
    // Acts only while the view itself holds the focus. If it has meanwhile gone elsewhere, to the
    // search field for instance, it is left there.
    if (QApplication::focusWidget() != this || !isVisible()) return;
    for (const NavEntry& entry : m_navEntries)
        if (entry.page.key == _page && entry.item && entry.item->isVisible()) {
            entry.item->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// Sizes the blank under the last section so that the last anchored section can be scrolled to the
// top of the viewport. Without it a jump to a short last section would stop early, and its anchor
// might not become the active one.
void SettingsDesktopView::_fitTail() {
    // Changing the margin changes the scroll range, and rangeChanged calls this method again; the
    // flag stops that inner call.
    if (!m_sectionsColumn || m_fittingTail) return;
    m_fittingTail = true;
    // The flag is cleared on every way out, including the early return when the margin already
    // fits.
    const auto done = qScopeGuard([this] { m_fittingTail = false; });
    m_sectionsColumn->activate();  // the sections where they are now
    QMargins margins = m_sectionsColumn->contentsMargins();
    // Must equal the bottom padding the constructor gives the sections column, since the blank is
    // added on top of it.
    const int base = px(28);
    int tail = 0;
    // The index of the last section that has an anchor and is already built. At 0 or below there
    // is no second section to bring up, and the tail stays 0.
    const int last = std::min<int>(m_keyCount, int(m_sections.size())) - 1;
    if (last >= 1 && m_sections[last] && m_sections.last()) {
        const int visible = m_scroll->viewport()->height();
        // The 1 is added because QRect::bottom() is the last row inside the rectangle. With a
        // viewport of 600, the last section at 900 and the end at 1100, the tail is 600 - (1100 -
        // 900) = 400; the body is then 1500 high and scrolls to exactly 900, the top of that
        // section.
        const int end = m_sections.last()->geometry().bottom() + 1 + base;
        // Only a page that scrolls anyway gets the blank that brings its last anchored section up.
        if (end > visible) tail = std::max(0, visible - (end - m_sections[last]->y()));
    }
    if (margins.bottom() == base + tail) return;
    margins.setBottom(base + tail);
    m_sectionsColumn->setContentsMargins(margins);
    // At once, so that a scroll computed right after reaches as far as it may.
    m_sectionsColumn->activate();
    m_scroll->widget()->adjustSize();
}

// Replaces the sections of the page. With inTurns set, none is built here and each follows after a
// paint of its own; otherwise all are built before the method returns.
void SettingsDesktopView::_buildContent(bool inTurns) {
    const SettingsPageSpec current = m_content->settingsPage(_page);
    if (auto* title = m_pageHeader->findChild<QLabel*>(QStringLiteral("settingsPageTitle"))) title->setText(AppLang::t(current.title));
    // Kept custom rows survive the rebuild: they are lifted out first.
    QWidget* host = m_sectionsColumn->parentWidget();
    // Clearing the column takes the old sections and their children with it. A row marked as kept
    // is moved to the host first, and stays there hidden until buildSection places it again.
    for (QPointer<QWidget>& section : m_sections)
        if (section)
            for (QWidget* kept : section->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (kept->property("settingsKeptRow").toBool()) {
                    kept->hide();
                    kept->setParent(host);
                }
    ui::clear(m_sectionsColumn);
    m_sections.clear();
    // Each build gets a new number. A later turn still waiting from an earlier build carries the
    // old one, and buildLaterSection drops it.
    const int ticket = ++m_sectionTicket;
    m_laterSections = m_content->settingsSectionsFor(_page);
    // The number of sections to build at once; the rest stays in m_laterSections for the later
    // turns.
    const qsizetype now = inTurns ? 0 : m_laterSections.size();
    for (qsizetype i = 0; i < now; ++i) buildSection(i, m_laterSections.at(i));
    m_laterSections.erase(m_laterSections.begin(), m_laterSections.begin() + now);
    // The stretch comes after whatever was built now. Sections added in later turns must go in
    // front of it, which buildSection takes care of.
    m_sectionsColumn->addStretch(1);
    // Once laid out, the blank under the last section fits the new page.
    QPointer<SettingsDesktopView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->_fitTail();
    });
    if (!m_laterSections.isEmpty())
        ui::afterNextPaint(this, [self, ticket] {
            if (self) self->buildLaterSection(ticket);
        });
}

void SettingsDesktopView::buildLaterSection(int ticket) {
    // The turn is dropped when another build has started since it was planned; otherwise sections
    // of the old page could be added under the new one.
    if (ticket != m_sectionTicket || m_laterSections.isEmpty()) return;
    // The number of sections already built is the index of the next one, so the object names and
    // the dividers come out as if all had been built together.
    buildSection(m_sections.size(), m_laterSections.takeFirst());
    _fitTail();
    // Each turn plans at most one more, so the chain ends with the last section, and the window
    // can paint and react in between.
    if (m_laterSections.isEmpty()) return;
    QPointer<SettingsDesktopView> self(this);
    ui::afterNextPaint(this, [self, ticket] {
        if (self) self->buildLaterSection(ticket);
    });
}

// Adds section i to the column. It serves both ways of building: at once, while the column has no
// stretch yet, and in a later turn, when the stretch is already its last item.
void SettingsDesktopView::buildSection(qsizetype i, const SettingsSection& content) {
    QWidget* host = m_sectionsColumn->parentWidget();
    // Before the closing stretch when a later turn adds it.
    const auto place = [this](QWidget* w) {
        // If the last item is a spacer, the widget goes just before it: with a section and the
        // stretch in the column the count is 2 and the new widget is inserted at 1. Without a
        // spacer it is simply appended.
        const int at = m_sectionsColumn->count() > 0 && m_sectionsColumn->itemAt(m_sectionsColumn->count() - 1)->spacerItem()
                           ? m_sectionsColumn->count() - 1
                           : m_sectionsColumn->count();
        m_sectionsColumn->insertWidget(at, w);
    };
    // The divider belongs to the section that follows it, so the first section has none above it
    // and none remains under the last.
    if (i > 0) {
        QWidget* divider = ui::hairline(QStringLiteral("settingsSectionDivider"));
        place(divider);
        divider->show();
    }
    auto* section = new QWidget(host);
    section->setObjectName(QStringLiteral("settingsSection_%1").arg(i));
    auto* column = new QVBoxLayout(section);
    ui::padding(column, 0, 4);
    column->setSpacing(px(8));
    column->addWidget(ui::text(AppLang::t(content.title), ui::TextStyle::of(16, 700, ClientColors::textPrimary())));
    for (const SettingsRow& row : content.rows) {
        QWidget* view = nullptr;
        // A row is taken as custom first, then as a switch, and only then as a plain value row, so
        // a custom row that also has a switch value is shown as custom.
        if (row.custom) {
            view = customRowView(row);
            // Only a row with a key is marked for keeping; one without a key goes away with its
            // section at the next build.
            if (!row.customKey.isEmpty()) view->setProperty("settingsKeptRow", true);
        } else if (row.switchValue) {
            view = new SettingsSwitchRow(AppLang::t(row.label), row.subtitle ? std::optional(AppLang::t(*row.subtitle)) : std::nullopt,
                                         *row.switchValue, row.onSwitch, row.badge);
            if (!row.name.isEmpty()) view->setObjectName(row.name);
        } else {
            view = new SettingsWindowRow(row, section);
        }
        column->addWidget(view);
        // A kept row was hidden explicitly when it was lifted out, and Qt leaves such a widget
        // hidden until it is shown explicitly again.
        view->show();
    }
    place(section);
    // Shown now, not when the layout gets to it: the size measured right
    // after a rebuild holds the sections, so the scroll offset is kept.
    section->show();
    m_sections.append(section);
}

void SettingsDesktopView::_jumpToSection(int index) {
    // The anchor lights up with the press, before the scroll starts. While the page moves,
    // _syncActiveSection goes on deciding by position.
    _activeSection = index;
    styleAnchors();
    // The anchors come from the declared titles and may exist before their section is built. A
    // press on such an anchor moves the highlight and does not scroll.
    if (index < 0 || index >= m_keyCount || index >= m_sections.size() || !m_sections[index]) return;
    QScrollBar* bar = m_scroll->verticalScrollBar();
    m_scroll->widget()->adjustSize();
    // Limited to what the bar can reach: a section at 900 with a maximum of 700 gives 700, so the
    // easing ends there instead of running its last part against the end.
    const int target = std::min(m_sections[index]->mapTo(m_scroll->widget(), QPoint(0, 0)).y(), bar->maximum());
    const int from = bar->value();
    // The animation runs on after this method returns, so each step checks that the bar still
    // exists.
    QPointer<QScrollBar> guard(bar);
    AppAnim::run(this, 220, [guard, from, target](double t) {
        if (guard) guard->setValue(int(std::lround(AppAnim::lerp(from, target, t))));
    }, QEasingCurve::OutCubic);
}

void SettingsDesktopView::_syncActiveSection() {
    if (!m_scroll || !m_scroll->widget()) return;
    QWidget* viewport = m_scroll->viewport();
    int index = 0;
    const int count = std::min<int>(m_keyCount, int(m_sections.size()));
    for (int i = 0; i < count; ++i) {
        if (!m_sections[i]) continue;
        // The last section whose top is no lower than 96 px below the top of the viewport wins:
        // tops at -300, 40 and 500 give index 1. If none qualifies, the first stays active.
        if (m_sections[i]->mapTo(viewport, QPoint(0, 0)).y() <= px(96)) index = i;
    }
    // This runs at every step of a scroll, and most steps stay within one section, so it stops
    // here when nothing has changed.
    if (index == _activeSection) return;
    _activeSection = index;
    styleAnchors();
}

// The cast relies on refreshPageList, which puts nothing but SettingsNavAnchor objects into
// m_anchors.
void SettingsDesktopView::styleAnchors() {
    for (qsizetype i = 0; i < m_anchors.size(); ++i)
        if (m_anchors[i]) static_cast<SettingsNavAnchor*>(m_anchors[i].data())->setActive(i == _activeSection);
}

// The view can sit in the settings window or on a route. The window is tried first, and only when
// there was none to close is the route popped.
void SettingsDesktopView::closeWindow() {
    if (closeSettingsWindow(this)) return;
    popRoute(this);
}

void SettingsDesktopView::showEvent(QShowEvent* event) {
    SettingsFrameView::showEvent(event);
    // The view takes the focus only to keep it while a part of it is made
    // anew, and a screen reader reads it as nothing: once shown, the
    // keyboard is on the current page's entry.
    QTimer::singleShot(0, this, [self = QPointer<SettingsDesktopView>(this)] {
        if (self) self->_focusCurrentEntry();
    });
    QWidget* app = window();
    // A view that is a window of its own has no surrounding window to watch. A repeated show in
    // the same window stops here too, as the filter is already installed.
    if (app == this || app == m_watchedWindow) return;
    // When the view has moved to another window, the old one must no longer report its resizes to
    // it.
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = app;
    app->installEventFilter(this);
}

bool SettingsDesktopView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && isVisible() && !opensInPlace(this)) _narrowed();
    return SettingsFrameView::eventFilter(watched, event);
}

// Swaps the window presentation for the narrow one and keeps the user on the same page. It closes
// the window now and opens the narrow views in the next turn of the event loop.
void SettingsDesktopView::_narrowed() {
    // Dragging a window edge sends many resizes. The flag lets only the first start the change,
    // and it is cleared again when the window turns out to stay.
    if (m_narrowing) return;
    QPointer<QWidget> app(window());
    // What the narrow view needs is copied before the window closes, because the callback may run
    // after this view has been destroyed.
    core::ProviderContainer* container = &m_container;
    const SettingsContentFactory factory = m_factory;
    const QString key = _page;
    m_narrowing = true;
    if (!closeSettingsWindow(this)) {  // not shown in the settings window: stays as it is
        m_narrowing = false;
        return;
    }
    QPointer<SettingsDesktopView> self(this);
    // The application window is the context, not this view, so the call still comes when the view
    // is gone, and does not come when the window itself is.
    QTimer::singleShot(0, app.data(), [app, self, container, factory, key] {
        if (!app) return;
        if (self && self->isVisible()) {  // the window was kept open
            self->m_narrowing = false;
            return;
        }
        auto* list = new SettingsMobileListView(*container, factory);
        platform::runDetached(pushInPlaceRaw(app, list));
        // The page is opened on top of the list, so going back from it leads to the list, as if it
        // had been chosen there.
        if (!key.isEmpty()) list->openSettingsPage(key);
    });
}

void SettingsDesktopView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeWindow();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- the narrow list ----

namespace {

// A narrow view shown: the focus comes into it (from the view it covers or
// from nowhere). At once, so that the view it covers, hidden with the focus
// still in it, does not hand the focus on as a Tab would (its ring would show
// on the next control); and again once the show is over, for a view shown
// before its window was.
bool focusInto(QWidget* view) {
    // Returns whether it moved the focus. A view that is null or not visible is refused, which
    // also covers one destroyed before the delayed call.
    if (!view || !view->isVisible()) return false;
    QWidget* focused = QApplication::focusWidget();
    // Focus already on the view or inside it stays where it is, so the second call does not pull
    // it out of a field the user has gone to in the meantime.
    if (focused && (focused == view || view->isAncestorOf(focused))) return false;
    // Not while a dialog or a sheet over the view holds it.
    if (OverlayHost::isCovered(view)) return false;
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

void takeFocusWhenShown(QWidget* view) {
    focusInto(view);
    QPointer<QWidget> self(view);
    QTimer::singleShot(0, view, [self] { focusInto(self); });
}

// Escape on a narrow view: back one level.
bool goneBackOnEscape(QWidget* view, QKeyEvent* event) {
    // Only a plain Escape counts; with a modifier the key is left to the caller's base class.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) return false;
    event->accept();
    popRoute(view);
    return true;
}

}  // namespace

SettingsMobileListView::SettingsMobileListView(core::ProviderContainer& container, SettingsContentFactory factory, QWidget* parent)
    : SettingsFrameView(container, std::move(factory), parent) {
    setObjectName(QStringLiteral("settingsMobileList"));
    paintPageBackground(this);
    m_column = mobileScrollColumn(this, nullptr);
    // The header, the identity and the list each have a layout of their own, so each can be
    // cleared alone. The search field stands between them and is never made again, so typing
    // continues undisturbed while the list under it changes.
    m_header = new QVBoxLayout();
    m_header->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_header);
    m_identity = new QVBoxLayout();
    m_identity->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_identity);
    auto* search = new AppSearchField(AppLang::t(QStringLiteral("Cerca")), [this](const QString& text) {
        _query = text;
        rebuildList();
    });
    search->setObjectName(QStringLiteral("settingsSearch"));
    m_column->addWidget(search);
    m_list = new QVBoxLayout();
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(px(10));
    m_column->addLayout(m_list);
    m_column->addStretch(1);
    createContent();
    startAndBuild();
}

void SettingsMobileListView::keyPressEvent(QKeyEvent* event) {
    if (!goneBackOnEscape(this, event)) SettingsFrameView::keyPressEvent(event);
}

void SettingsMobileListView::showEvent(QShowEvent* event) {
    SettingsFrameView::showEvent(event);
    takeFocusWhenShown(this);
}

void SettingsMobileListView::rebuild() {
    if (!m_content) return;
    ++m_builds;
    // The header follows the look too (its back arrow's and title's inks).
    const bool backFocused = QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String("settingsBack") &&
                             isAncestorOf(QApplication::focusWidget());
    // The back button disappears together with the header, so whether it had the focus is noted
    // before this, and the focus goes to its successor afterwards.
    ui::clear(m_header);
    m_header->addWidget(mobileHeader(AppLang::t(QStringLiteral("Impostazioni")), this));
    if (backFocused)
        if (auto* back = findChild<QWidget*>(QStringLiteral("settingsBack"))) back->setFocus(Qt::OtherFocusReason);
    ui::clear(m_identity);
    const SettingsIdentity identity = m_content->settingsIdentity();
    auto* inner = new QWidget();
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    row->addWidget(identityAvatar(identity, inner));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    ElidedLabel* name = elidedText(identity.name, 16, 700, ClientColors::textPrimary(), inner);
    name->setObjectName(QStringLiteral("settingsIdentityName"));
    texts->addWidget(name);
    auto* editLine = new QHBoxLayout();
    editLine->setSpacing(px(4));
    editLine->addWidget(frameText(AppLang::t(QStringLiteral("Modifica profilo")), 13, 600, AppColors::primary(), inner));
    editLine->addWidget(new SettingsGlyph(NavIcons::pencil, 14, AppColors::primary(), inner));
    editLine->addStretch(1);
    texts->addLayout(editLine);
    row->addLayout(texts, 1);
    row->addWidget(new SettingsGlyph(AppIcons::chevronRight, 18, ClientColors::textTertiary(), inner));
    AppCardOptions options;
    options.kind = CardKind::tile;
    options.padding = QMargins(px(14), px(12), px(14), px(12));
    // Without an edit action the card still gets a function it can call, one that does nothing,
    // and never an empty one.
    options.onTap = identity.onEdit ? identity.onEdit : std::function<void()>([] {});
    auto* card = new AppCard(inner, options);
    card->setObjectName(QStringLiteral("settingsIdentity"));
    card->setCursor(Qt::PointingHandCursor);
    m_identity->addWidget(card);
    rebuildList();
}

void SettingsMobileListView::rebuildList() {
    ui::clear(m_list);
    const QList<SettingsGroupSpec> groups = m_content->settingsGroups();
    for (const SettingsGroupSpec& group : groups) {
        QList<QWidget*> rows;
        for (const SettingsPageSpec& page : group.pages) {
            // Items are made only for the pages that match, where the window keeps all its items
            // and hides some.
            if (!settingsPageMatches(page, _query)) continue;
            SettingsRow nav;
            nav.label = page.title;
            nav.navigates = true;
            nav.name = QStringLiteral("settingsPage_") + page.key;
            // The page is captured by value, because the list it comes from ends with this method
            // while the row lives on.
            nav.onTap = [this, page] { _openPage(page); };
            QWidget* entry = mobileNavRow(page.icon, nav, false);
            entry->setAccessibleDescription(pageSummary(page));
            rows.append(entry);
        }
        // A group left without a match shows neither its title nor an empty card.
        if (rows.isEmpty()) continue;
        if (group.title) m_list->addWidget(groupHeader(AppLang::t(*group.title)));
        m_list->addWidget(listGroup(rows, nullptr));
    }
    if (m_list->isEmpty() && !_query.trimmed().isEmpty()) {
        QLabel* none = frameText(AppLang::t(QStringLiteral("Nessun risultato")), 14, 500, ClientColors::textSecondary(), nullptr);
        none->setObjectName(QStringLiteral("settingsNoMatch"));
        none->setAlignment(Qt::AlignHCenter);
        none->setContentsMargins(0, px(16), 0, 0);
        m_list->addWidget(none);
    }
    // Signing out is not a search result: the row is there only while the search field is blank,
    // and spaces alone count as blank.
    if (_query.trimmed().isEmpty()) {
        SettingsRow out;
        out.label = QStringLiteral("Disconnetti");
        out.name = QStringLiteral("settingsSignOut");
        core::ProviderContainer* container = &m_container;
        // Only the pointer to the container is captured, not the view, so the callback does not
        // depend on the list that started it.
        out.onTap = [container] { platform::runDetached(container->notifier(authProvider).logout()); };
        m_list->addWidget(listGroup({mobileNavRow(NavIcons::logout, out, true)}, nullptr));
    }
}

// Reads the name, the label and the onTap of the row; a subtitle or a value would not be shown.
// With danger set it draws icon and label in the danger colour and leaves out the chevron, as the
// row acts on the spot and opens no page.
QWidget* SettingsMobileListView::mobileNavRow(AppGlyph icon, const SettingsRow& row, bool danger) {
    auto* view = new KitTapRow(row.onTap);
    view->setObjectName(row.name);
    view->setLook(Qt::transparent, QColor(), 0);
    view->setMinimumHeight(px(50));
    auto* line = new QHBoxLayout(view);
    ui::padding(line, 16, 12, 14, 12);
    line->setSpacing(px(12));
    line->addWidget(new SettingsGlyph(icon, 20, danger ? ClientColors::danger() : ClientColors::textSecondary(), view));
    QLabel* label = frameText(AppLang::t(row.label), 15, 500, danger ? ClientColors::danger() : ClientColors::textPrimary(), view);
    label->setObjectName(QStringLiteral("settingsRowLabel"));
    line->addWidget(label, 1);
    if (!danger) line->addWidget(new SettingsGlyph(AppIcons::chevronRight, 16, ClientColors::textTertiary(), view));
    return view;
}

void SettingsMobileListView::_openPage(const SettingsPageSpec& page) {
    // A page with an onOpen takes care of its own opening, and no page view is pushed for it.
    if (page.onOpen) {
        page.onOpen();
        return;
    }
    // The page view gets the factory and not this view's content: it creates a content object for
    // itself, as each presentation does in its constructor.
    platform::runDetached(pushInPlaceRaw(this, new SettingsMobilePageView(m_container, m_factory, page.key)));
}

// The way in for callers that have only a key, such as the change from the window to the narrow
// views. It goes through _openPage, so a page's own onOpen is respected here too.
void SettingsMobileListView::openSettingsPage(const QString& key) { _openPage(m_content->settingsPage(key)); }

// ---- one narrow page ----

SettingsMobilePageView::SettingsMobilePageView(core::ProviderContainer& container, SettingsContentFactory factory, QString key,
                                               QWidget* parent)
    : SettingsFrameView(container, std::move(factory), parent), m_key(std::move(key)) {
    setObjectName(QStringLiteral("settingsMobilePage"));
    paintPageBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_header = new QVBoxLayout();
    outer->addLayout(m_header);
    // The view's own layout already holds the header, so the scrolling column needs this second
    // widget. As a result the header stays in place while the page scrolls, whereas in the list
    // view it scrolls along with the rest.
    auto* holder = new QWidget(this);
    outer->addWidget(holder, 1);
    m_column = mobileScrollColumn(holder, &m_scroll);
    createContent();
    startAndBuild();
}

void SettingsMobilePageView::keyPressEvent(QKeyEvent* event) {
    if (!goneBackOnEscape(this, event)) SettingsFrameView::keyPressEvent(event);
}

void SettingsMobilePageView::showEvent(QShowEvent* event) {
    SettingsFrameView::showEvent(event);
    takeFocusWhenShown(this);
}

void SettingsMobilePageView::rebuild() {
    if (!m_content) return;
    ++m_builds;
    ui::clear(m_header);
    const SettingsPageSpec page = m_content->settingsPage(m_key);
    m_header->addWidget(mobileHeader(AppLang::t(page.title), this));
    // Read before the column is cleared, for the same reason as in the window: the shrinking range
    // would cut the value down.
    const int offset = m_scroll->verticalScrollBar()->value();
    QWidget* host = m_column->parentWidget();
    // The search goes through all levels, because a kept row lies deep here, inside its padded
    // wrapper in the card of its group. In the window it is a direct child of the section.
    for (QWidget* kept : host->findChildren<QWidget*>())
        if (kept->property("settingsKeptRow").toBool()) {
            kept->hide();
            kept->setParent(host);
        }
    ui::clear(m_column);
    const QList<SettingsSection> sections = m_content->settingsSectionsFor(m_key);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        m_column->addSpacing(px(6));
        m_column->addWidget(groupHeader(AppLang::t(sections[i].title)));
        QList<QWidget*> rows;
        for (const SettingsRow& row : sections[i].rows) {
            QWidget* view = nullptr;
            if (row.custom) {
                QWidget* control = customRowView(row);
                if (!row.customKey.isEmpty()) control->setProperty("settingsKeptRow", true);
                control->setProperty(kSettingsInGroup, true);
                // A new wrapper is made at every build, and only the control inside it is kept;
                // the padding therefore sits on the wrapper and does not add up on the control.
                auto* padded = new QWidget();
                padded->setObjectName(QStringLiteral("settingsCustomRow"));
                auto* pad = new QVBoxLayout(padded);
                ui::padding(pad, 14, 10);
                pad->addWidget(control);
                control->show();
                view = padded;
            } else if (row.switchValue) {
                auto* padded = new QWidget();
                auto* pad = new QVBoxLayout(padded);
                ui::padding(pad, 16, 8, 14, 8);
                auto* sw = new SettingsSwitchRow(AppLang::t(row.label),
                                                 row.subtitle ? std::optional(AppLang::t(*row.subtitle)) : std::nullopt,
                                                 *row.switchValue, row.onSwitch, row.badge);
                if (!row.name.isEmpty()) sw->setObjectName(row.name);
                pad->addWidget(sw);
                view = padded;
            } else {
                view = new SettingsListRow(row, nullptr);
            }
            rows.append(view);
        }
        // A section without rows keeps its title but gets no empty card.
        if (!rows.isEmpty()) m_column->addWidget(listGroup(rows, nullptr));
    }
    m_column->addStretch(1);
    // The body must have its new height before the offset is put back, or the bar would limit it
    // to the old range.
    m_scroll->widget()->adjustSize();
    m_scroll->verticalScrollBar()->setValue(offset);
}

void SettingsMobilePageView::openSettingsPage(const QString& key) {
    // The other page opens above this one, so going back returns here and not to the list.
    platform::runDetached(pushInPlaceRaw(this, new SettingsMobilePageView(m_container, m_factory, key)));
}
