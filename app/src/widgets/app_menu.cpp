#include "widgets/app_menu.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "icons/icon_library.h"
#include "icons/iconsax_icon.h"
#include "widgets/elided_text.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/overlay_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A chosen value, boxed so that an entry whose value is none can be told
// apart from a dismissed menu.
struct MenuPick {
    QVariant value;
};

}  // namespace

Q_DECLARE_METATYPE(MenuPick)

namespace {

QLabel* menuLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // entries often hold names
    label->setText(text);
    label->setObjectName(QStringLiteral("menuLabel"));
    label->setFont(AppMenuStyle::labelFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// One row of the menu card.
class MenuRow : public QWidget {
public:
    MenuRow(const AppMenuEntry& entry, QWidget* parent) : QWidget(parent), m_value(entry.value), m_enabled(entry.enabled) {
        setObjectName(entry.enabled ? QStringLiteral("menuEntry") : QStringLiteral("menuEntryDisabled"));
        // The height is a minimum: a two-line label or description makes the row taller.
        setMinimumHeight(entry.height);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(entry.padding);
        if (entry.build) {
            if (QWidget* content = entry.build()) layout->addWidget(content, 1);
        }
        if (m_enabled) setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover, m_enabled);
    }
    const QVariant& value() const { return m_value; }
    bool isChoosable() const { return m_enabled; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_enabled || !underMouse()) return;
        QPainter p(this);
        p.fillRect(rect(), ClientColors::fg(0.06));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!m_enabled || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        OverlayRoute::pop(this, QVariant::fromValue(MenuPick{m_value}));
    }

private:
    QVariant m_value;
    bool m_enabled;
};

// The card: rounded, bordered, elevated.
class MenuCard : public QWidget {
public:
    MenuCard(const QList<AppMenuEntry>& entries, AppMenuConstraints limits) : m_limits(limits) {
        setObjectName(QStringLiteral("appMenu"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(0);
        QVBoxLayout* rows = column;
        if (m_limits.maxHeight > 0) {
            // A bounded menu scrolls its rows inside the card.
            m_scroll = new QScrollArea(this);
            m_scroll->setObjectName(QStringLiteral("appMenuScroll"));
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setWidgetResizable(true);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_rows = new QWidget(m_scroll);
            rows = new QVBoxLayout(m_rows);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(0);
            m_scroll->setWidget(m_rows);
            ui::clearScrollArea(m_scroll);
            column->addWidget(m_scroll);
        }
        for (const AppMenuEntry& e : entries) rows->addWidget(new MenuRow(e, m_rows ? m_rows : this));
    }
    QSize sizeHint() const override {
        QSize natural = QWidget::sizeHint();
        if (m_rows) natural = m_rows->sizeHint() + QSize(0, 16);
        const int w = std::clamp(natural.width(), m_limits.minWidth, std::max(m_limits.minWidth, m_limits.maxWidth));
        // Rows whose texts wrap are as tall as they need at the width the card takes.
        const QLayout* rows = m_rows ? m_rows->layout() : layout();
        int h = rows->hasHeightForWidth() ? rows->totalHeightForWidth(w) + (m_rows ? 16 : 0) : natural.height();
        if (m_limits.maxHeight > 0) h = std::min(h, m_limits.maxHeight);
        return {w, h};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double bw = AppMenuStyle::borderWidth();
        const QRectF box = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        p.setPen(QPen(AppMenuStyle::borderColor(), bw));
        p.setBrush(AppMenuStyle::color());
        p.drawRoundedRect(box, AppMenuStyle::radius, AppMenuStyle::radius);
    }

private:
    AppMenuConstraints m_limits;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
};

QColor descriptionColor() {
    return ClientColors::isLight() ? QColor(0, 0, 0, int(0.40 * 255)) : QColor::fromRgba(0x55FFFFFF);
}

}  // namespace

QColor AppMenuStyle::color() {
    return ClientColors::darkOr(QColor::fromRgba(0xFF1F1F1F));
}

QColor AppMenuStyle::borderColor() {
    return ClientColors::fg(std::min(1.0, AppBorder::opacity() * 2));
}

double AppMenuStyle::borderWidth() {
    return AppBorder::controlWidth();
}

QFont AppMenuStyle::labelFont() {
    QFont f;
    f.setPixelSize(13);
    f.setWeight(QFont::Normal);
    return f;
}

QColor AppMenuStyle::ink() {
    return ClientColors::isLight() ? QColor::fromRgba(0xFF141414) : QColor::fromRgba(0xFFF5F5F5);
}

QColor AppMenuStyle::mutedInk() {
    return descriptionColor();
}

QCoro::Task<std::optional<QVariant>> showAppMenu(QWidget* context, QList<AppMenuEntry> entries, QRect position,
                                                 std::optional<AppMenuConstraints> constraints) {
    OverlayHost* host = OverlayHost::of(context);
    if (!host || !host->isMounted()) co_return std::nullopt;
    auto* card = new MenuCard(entries, constraints.value_or(AppMenuConstraints{}));
    auto* route = new OverlayRoute(host, card);
    OverlayEntryOptions options;
    options.modal = true;
    options.dismissOnBarrierTap = true;
    options.onDismiss = [route] { route->close(); };
    options.placement = [position](const QRect& area, QWidget* entry) {
        const QSize size = entry->sizeHint();
        int x = position.left();
        int y = position.top();
        // Kept inside the window: moved left, and above the anchor when there is no room below.
        x = std::clamp(x, area.left() + 8, std::max(area.left() + 8, area.right() - size.width() - 8));
        if (y + size.height() > area.bottom() - 8) y = std::max(area.top() + 8, area.bottom() - 8 - size.height());
        return QRect(QPoint(x, y), size);
    };
    host->insert(card, options);
    const std::optional<QVariant> raw = co_await route->result();
    if (!raw || !raw->canConvert<MenuPick>()) co_return std::nullopt;
    co_return std::optional<QVariant>(raw->value<MenuPick>().value);
}

QRect menuBelow(QWidget* anchor) {
    OverlayHost* host = anchor ? OverlayHost::of(anchor) : nullptr;
    QWidget* area = host ? host->area() : (anchor ? anchor->window() : nullptr);
    if (!anchor || !area) return {};
    const QPoint bottomLeft = anchor->mapTo(area, QPoint(0, anchor->height()));
    return QRect(bottomLeft + QPoint(0, 4), QSize(anchor->width(), 0));
}

AppMenuConstraints anchoredMenuConstraints(int anchorWidth, bool withDescriptions) {
    if (withDescriptions) return {std::clamp(anchorWidth, 260, 300), 300};
    return {std::clamp(anchorWidth, 160, 420), 420};
}

QCoro::Task<std::optional<QVariant>> showAnchoredMenu(QWidget* anchor, QList<QPair<QVariant, QString>> choices,
                                                      AnchoredMenuOptions options) {
    if (!anchor) co_return std::nullopt;
    const bool withDescriptions = !options.descriptions.isEmpty();
    QList<AppMenuEntry> entries;
    for (const auto& [value, label] : choices) {
        AppMenuEntry e;
        e.value = value;
        e.height = 40;
        if (withDescriptions) e.padding = QMargins(14, 8, 14, 8);
        const QString key = value.toString();
        const bool selected = options.selected && *options.selected == value;
        const QString description = options.descriptions.value(key);
        const auto icon = options.icons.value(key);
        e.build = [label, selected, description, icon] {
            auto* row = new QWidget();
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(12);
            if (icon) {
                auto* slot = new QWidget(row);
                slot->setFixedWidth(18);
                auto* sl = new QVBoxLayout(slot);
                sl->setContentsMargins(0, 0, 0, 0);
                if (QWidget* w = icon()) sl->addWidget(w, 0, Qt::AlignCenter);
                h->addWidget(slot);
            }
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            // Label and description end in an ellipsis after two lines.
            auto* l = new ElidedText(label, AppMenuStyle::labelFont(),
                                     selected ? AppColors::primary() : AppMenuStyle::ink(), 2, 0.0, row);
            l->setObjectName(QStringLiteral("menuLabel"));
            texts->addWidget(l);
            if (!description.isEmpty()) {
                QFont f;
                f.setPixelSize(12);
                auto* d = new ElidedText(description, f, descriptionColor(), 2, 1.3, row);
                d->setObjectName(QStringLiteral("menuDescription"));
                texts->addWidget(d);
            }
            h->addLayout(texts, 1);
            return row;
        };
        entries << e;
    }
    co_return co_await showAppMenu(anchor, entries, menuBelow(anchor), anchoredMenuConstraints(anchor->width(), withDescriptions));
}

AppMenuEntry ctxMenuRow(const QString& label, const QString& key, CtxMenuRowOptions options) {
    AppMenuEntry e;
    e.value = key;
    e.height = 40;
    e.padding = QMargins(14, 0, 14, 0);
    e.build = [label, options] {
        const QColor color = options.color.value_or(AppMenuStyle::ink());
        auto* row = new QWidget();
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        if (!options.iconName.isEmpty()) {
            h->addWidget(new IconsaxIcon(options.iconName, 16, color, row));
        } else if (options.icon) {
            h->addWidget(new AppGlyphIcon(*options.icon, 16, color, row));
        }
        h->addWidget(menuLabel(label, color, row), 1);
        return row;
    };
    return e;
}

AppMenuEntry ctxMenuTitle(const QString& text) {
    AppMenuEntry e;
    e.enabled = false;
    e.height = 34;
    e.padding = QMargins(14, 0, 14, 0);
    e.build = [text] {
        auto* l = new QLabel;
        l->setTextFormat(Qt::PlainText);
        l->setText(text);
        l->setObjectName(QStringLiteral("menuTitle"));
        QFont f;
        f.setPixelSize(12);
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, descriptionColor());
        l->setPalette(pal);
        return l;
    };
    return e;
}

AppMenuEntry ctxMenuDivider() {
    AppMenuEntry e;
    e.enabled = false;
    e.height = 9;
    e.padding = QMargins(0, 4, 0, 4);
    e.build = [] { return ui::hairline(QStringLiteral("menuDivider")); };
    return e;
}

QCoro::Task<void> showComposePicker(QWidget* anchor, QList<ComposeOption> options) {
    if (!anchor || !anchor->isVisible() || options.isEmpty()) co_return;
    QList<QPair<QVariant, QString>> choices;
    AnchoredMenuOptions menu;
    for (int i = 0; i < options.size(); ++i) {
        choices.append({QVariant(i), options[i].label});
        menu.descriptions.insert(QString::number(i), options[i].description);
        const AppGlyph glyph = options[i].icon;
        menu.icons.insert(QString::number(i), [glyph] { return new AppGlyphIcon(glyph, 18, AppColors::primary()); });
    }
    QPointer<QWidget> guard(anchor);
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(anchor, choices, menu);
    if (!chosen) co_return;
    const int index = chosen->toInt();
    if (index >= 0 && index < options.size() && options[index].action) options[index].action();
}

QCoro::Task<std::optional<QVariant>> openDropdownMenu(QWidget* anchor, const QList<AppDropdownItem>& items,
                                                      const QVariant& current) {
    QList<AppMenuEntry> entries;
    for (const AppDropdownItem& item : items) {
        AppMenuEntry e;
        e.value = item.value;
        e.height = 40;
        const bool isCurrent = item.value == current;
        const QString label = item.label;
        e.build = [label, isCurrent] {
            return menuLabel(label, isCurrent ? AppColors::primary() : AppMenuStyle::ink(), nullptr);
        };
        entries << e;
    }
    co_return co_await showAppMenu(anchor, entries, menuBelow(anchor),
                                   AppMenuConstraints{std::clamp(anchor->width(), 160, 420), 420});
}

// --- AppDropdown -------------------------------------------------------------

namespace {

const AppGlyph kChevron = AppIcons::chevronDown;

QColor chevronColor(bool active, const std::optional<QColor>& enabledColor) {
    if (!active) return ClientColors::fg(0.2);
    if (enabledColor) return *enabledColor;
    return descriptionColor();
}

}  // namespace

AppDropdown::AppDropdown(QVariant value, QList<AppDropdownItem> items, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), m_value(std::move(value)), m_items(std::move(items)), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("appDropdown"));
    refresh();
}

void AppDropdown::setValue(const QVariant& value) {
    m_value = value;
    refresh();
}

void AppDropdown::setItems(QList<AppDropdownItem> items) {
    m_items = std::move(items);
    refresh();
}

void AppDropdown::setHint(const QString& hint) {
    m_hint = hint;
    refresh();
}

void AppDropdown::setExpanded(bool expanded) {
    m_expanded = expanded;
    setSizePolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

void AppDropdown::setDense(bool dense) {
    m_dense = dense;
    refresh();
}

void AppDropdown::setEnabledIconColor(std::optional<QColor> color) {
    m_iconColor = color;
    update();
}

bool AppDropdown::isActive() const {
    return bool(m_onChanged) && !m_items.isEmpty();
}

QString AppDropdown::shownText() const {
    for (const AppDropdownItem& item : m_items) {
        if (item.value == m_value) return item.label;
    }
    return m_hint;
}

void AppDropdown::refresh() {
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

QSize AppDropdown::sizeHint() const {
    const QFontMetrics fm(AppMenuStyle::labelFont());
    const int w = fm.horizontalAdvance(shownText()) + 4 + 20 + 2;  // (+2: no elision from rounding)
    return {w, m_dense ? 24 : 48};
}

void AppDropdown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(AppMenuStyle::labelFont());
    p.setPen(AppMenuStyle::ink());
    const QRect textBox(0, 0, std::max(0, width() - 24), height());
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(shownText(), Qt::ElideRight, textBox.width()));
    IconLibrary::paintTinted(p, QRectF(width() - 20, (height() - 20) / 2.0, 20, 20),
                             IconLibrary::setIconPath(glyphIconName(kChevron)), chevronColor(isActive(), m_iconColor));
}

void AppDropdown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isActive()) return;
    [](AppDropdown* self) -> QCoro::Task<void> { co_await self->openMenu(); }(this);
}

QCoro::Task<void> AppDropdown::openMenu() {
    if (!isActive()) co_return;
    QPointer<AppDropdown> self(this);
    const std::optional<QVariant> chosen = co_await openDropdownMenu(this, m_items, m_value);
    if (!self || !chosen) co_return;
    if (m_onChanged) m_onChanged(*chosen);
}

// --- AppDropdownFormField ----------------------------------------------------

AppDropdownFormField::AppDropdownFormField(QList<AppDropdownItem> items, AppDropdown::OnChanged onChanged, Options options,
                                           QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_onChanged(std::move(onChanged)), m_options(std::move(options)) {
    setObjectName(QStringLiteral("appDropdownFormField"));
    m_formValue = m_options.initialValue ? *m_options.initialValue : m_options.value.value_or(QVariant());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new QLabel(m_options.label, this);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("fieldBox"));
    auto* row = new QHBoxLayout(m_box);
    row->setContentsMargins(14, 12, 14, 12);
    m_content = new QLabel(m_box);
    m_content->setTextFormat(Qt::PlainText);
    m_content->setObjectName(QStringLiteral("fieldContent"));
    m_content->setFont(AppMenuStyle::labelFont());
    m_content->setMinimumHeight(18);
    row->addWidget(m_content, 1);
    row->addWidget(new AppGlyphIcon(kChevron, 20, chevronColor(isActive(), m_options.iconEnabledColor), m_box));
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("fieldError"));
    QPalette pal = m_errorLabel->palette();
    pal.setColor(QPalette::WindowText, ClientColors::danger());
    m_errorLabel->setPalette(pal);
    column->addWidget(m_label);
    column->addWidget(m_box);
    column->addWidget(m_errorLabel);
    refresh();
}

bool AppDropdownFormField::isActive() const {
    return bool(m_onChanged) && !m_items.isEmpty();
}

bool AppDropdownFormField::hasSelection() const {
    for (const AppDropdownItem& item : m_items) {
        if (item.value == m_formValue) return true;
    }
    return false;
}

void AppDropdownFormField::refresh() {
    QString shown;
    for (const AppDropdownItem& item : m_items) {
        if (item.value == m_formValue) shown = item.label;
    }
    if (shown.isEmpty() && !hasSelection()) shown = m_options.hint;
    m_content->setText(shown);
    m_label->setVisible(!m_options.label.isEmpty());
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool AppDropdownFormField::validate() {
    m_error = m_options.validator ? m_options.validator(m_formValue) : std::nullopt;
    refresh();
    return !m_error;
}

void AppDropdownFormField::setOptions(Options options) {
    const QVariant before = m_options.initialValue ? *m_options.initialValue : m_options.value.value_or(QVariant());
    const QVariant after = options.initialValue ? *options.initialValue : options.value.value_or(QVariant());
    m_options = std::move(options);
    if (before != after) m_formValue = after;  // no change callback
    refresh();
}

void AppDropdownFormField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isActive()) return;
    [](AppDropdownFormField* self) -> QCoro::Task<void> { co_await self->openMenu(); }(this);
}

QCoro::Task<void> AppDropdownFormField::openMenu() {
    if (!isActive()) co_return;
    QPointer<AppDropdownFormField> self(this);
    const std::optional<QVariant> chosen = co_await openDropdownMenu(m_box, m_items, m_formValue);
    if (!self || !chosen) co_return;
    m_formValue = *chosen;
    if (m_error) validate();
    refresh();
    if (m_onChanged) m_onChanged(*chosen);
}
