/*
 * Builds the small painted and composed views of the plan pages. The two widget classes fix their
 * size from their own size hint on construction and then paint themselves, while the free
 * functions assemble labels, boxes and layouts and return the finished widget. Design-unit lengths
 * are converted with px() or pxF(). The views share no state: a pill contains a PlanSetIcon, and
 * the top bar takes in the caller's trailing widget.
 */
#include "widgets/plan_widgets.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "widgets/app_menu.h"
#include "widgets/layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

PlanSetIcon::PlanSetIcon(const QString& name, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color) {
    // Presses on the icon go to the widget it sits on, so an icon inside a button does not swallow
    // the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The pixel size is worked out once, here; a later change in what px() returns does not resize
    // an existing icon.
    setFixedSize(sizeHint());
}

QSize PlanSetIcon::sizeHint() const { return QSize(px(m_size), px(m_size)); }

void PlanSetIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    IconLibrary::paintTinted(p, QRectF(rect()), IconLibrary::setIconPath(m_name), m_color);
}

PlanMoreButton::PlanMoreButton(QWidget* parent) : KitPressable(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("…"));
}

QSize PlanMoreButton::sizeHint() const { return QSize(px(34), px(34)); }

void PlanMoreButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isHovered()) {
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.07));
        // The one-pixel inset keeps the antialiased edge of the disc inside the widget, where it
        // would otherwise be clipped.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::textSecondary());
    const double r = pxF(1.9);
    const QPointF c = QRectF(rect()).center();
    // Dot centres lie at -5.5, 0 and +5.5 units from the middle. With radius 1.9 that leaves 1.7
    // units between dots and a column 14.8 units tall.
    for (int i = -1; i <= 1; ++i) p.drawEllipse(QPointF(c.x(), c.y() + i * pxF(5.5)), r, r);
}

QRect planMenuPosition(QWidget* anchor, int menuWidth) {
    QRect r = menuBelow(anchor);
    const int width = px(menuWidth);
    // setLeft moves the left edge only, so the right edge given by menuBelow() stays where it is.
    r.setLeft(r.right() - width);
    return r;
}

// Replaces the alpha rather than multiplying it: a colour at 0.5 given 0.2 ends at 0.2. The range
// is 0 to 1.
QColor planAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

QLabel* planBadge(const QString& text, const QColor& fill, const QColor& ink, QWidget* parent) {
    auto* l = ui::text(text, ui::TextStyle::of(10, 900, ink), parent);
    // HexArgb keeps the alpha of a translucent fill, which the default name() would drop.
    l->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;padding:%3px %4px;")
                         .arg(fill.name(QColor::HexArgb))
                         .arg(px(6))
                         .arg(px(2))
                         .arg(px(7)));
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return l;
}

QWidget* planInfoPill(const QString& iconName, const QString& text, QWidget* parent) {
    auto* pill = new QWidget(parent);
    pill->setObjectName(QStringLiteral("planInfoPill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    // The object-name selector confines the background to the pill itself; a bare rule would also
    // reach the label and icon inside it.
    pill->setStyleSheet(QStringLiteral("QWidget#planInfoPill{background:%1;border-radius:%2px;}")
                            .arg(ClientColors::fg(0.06).name(QColor::HexArgb))
                            .arg(px(12)));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(px(10), px(5), px(12), px(5));
    row->setSpacing(px(6));
    row->addWidget(new PlanSetIcon(iconName, 13, ClientColors::textSecondary(), pill));
    auto* label = ui::text(text, ui::TextStyle::of(12, 700, ClientColors::textPrimary()), pill);
    label->setObjectName(QStringLiteral("planInfoPillText"));
    row->addWidget(label);
    pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pill;
}

QWidget* planPageTopBar(const QString& title, std::function<void()> onBack, QWidget* trailing, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("planPageTopBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(8));
    QWidget* lead = nullptr;
    if (onBack) {
        auto* back = new AppActionIconButton(AppIcons::arrowBack, std::move(onBack), AppIconButtonLook{.ghost = true}, bar);
        back->setObjectName(QStringLiteral("planPageBack"));
        lead = back;
    } else {
        lead = new QWidget(bar);
    }
    auto* label = ui::text(title, ui::TextStyle::of(18, 800, ClientColors::textPrimary()), bar);
    label->setObjectName(QStringLiteral("planPageTitle"));
    label->setAlignment(Qt::AlignCenter);
    // Ignored drops the title's own width from the layout, so a long title cannot force the bar
    // wider; the stretch below gives it the room between the side boxes.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QWidget* tail = trailing ? trailing : new QWidget(bar);
    if (trailing) trailing->setParent(bar);
    // One width serves both sides, which keeps the title centred on the bar. An absent trailing
    // widget counts as the invalid size (-1, -1), which expandedTo() overrides. At a scale of 1,
    // an 80-wide trailing control and a 34-wide back control give two boxes of 80.
    const QSize side = (trailing ? trailing->sizeHint() : QSize()).expandedTo(lead->sizeHint()).expandedTo(QSize(px(34), px(34)));
    lead->setFixedSize(onBack ? lead->sizeHint().expandedTo(QSize(px(34), px(34))) : side);
    QWidget* leadBox = new QWidget(bar);
    auto* lb = new QHBoxLayout(leadBox);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(lead, 0, Qt::AlignLeft | Qt::AlignVCenter);
    leadBox->setFixedWidth(side.width());
    QWidget* tailBox = new QWidget(bar);
    auto* tb = new QHBoxLayout(tailBox);
    tb->setContentsMargins(0, 0, 0, 0);
    tb->addWidget(tail, 0, Qt::AlignRight | Qt::AlignVCenter);
    tailBox->setFixedWidth(side.width());
    row->addWidget(leadBox);
    row->addWidget(label, 1);
    row->addWidget(tailBox);
    return bar;
}
