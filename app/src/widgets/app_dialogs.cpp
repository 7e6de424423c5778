#include "widgets/app_dialogs.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/overlay_host.h"
#include "widgets/layout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QVBoxLayout>

namespace {

QScrollArea* transparentScroll(QWidget* parent, const QString& name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    ui::clearScrollArea(scroll);  // the callers turn their content's fill off after setWidget
    return scroll;
}

int hintHeight(const QWidget* w, int width) {
    if (w->hasHeightForWidth()) return w->heightForWidth(width);
    if (w->layout() && w->layout()->hasHeightForWidth()) return w->layout()->totalHeightForWidth(width);
    return w->sizeHint().expandedTo(w->minimumSize()).height();
}

}  // namespace

AppDialogBox::AppDialogBox(const QString& title, QWidget* content, AppDialogBoxOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_content(content) {
    setObjectName(QStringLiteral("appDialogBox"));
    setAttribute(Qt::WA_NoSystemBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("appDialogHeader"));
    auto* row = new QHBoxLayout(m_header);
    const bool closable = m_options.closeButton.value_or(m_options.dismissible);
    row->setContentsMargins(px(20), px(18), px(closable ? 8 : 20), px(14));
    row->setSpacing(0);
    if (m_options.leading) {
        row->addWidget(m_options.leading, 0, Qt::AlignTop);
        row->addSpacing(px(10));
    }
    auto* titleLabel = new QLabel(m_header);
    titleLabel->setTextFormat(Qt::PlainText);  // a title often holds a name
    titleLabel->setText(title);
    titleLabel->setObjectName(QStringLiteral("appDialogTitle"));
    titleLabel->setWordWrap(true);
    QFont f = titleLabel->font();
    f.setPixelSize(px(17));
    f.setWeight(QFont::ExtraBold);
    titleLabel->setFont(f);
    const QColor ink = ClientColors::isLight() ? QColor(0xFF141414) : QColor(0xFFF5F5F5);
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name(QColor::HexArgb)));
    row->addWidget(titleLabel, 1, Qt::AlignTop);
    if (closable) {
        auto* close = new AppCloseButton([this] { OverlayRoute::pop(this); });
        close->setObjectName(QStringLiteral("appCloseButton"));
        row->addWidget(close, 0, Qt::AlignTop);
        m_close = close;
    }
    m_column->addWidget(m_header);
    m_column->addWidget(ui::hairline(QStringLiteral("appDialogSeparator")));

    auto* body = transparentScroll(this, QStringLiteral("appDialogBody"));
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bodyInner = new QWidget(body);
    m_bodyInner->setObjectName(QStringLiteral("appDialogBodyInner"));
    auto* inner = new QVBoxLayout(m_bodyInner);
    inner->setContentsMargins(px(20), px(16), px(20), px(20));
    if (content) inner->addWidget(content);
    body->setWidget(m_bodyInner);
    m_bodyInner->setAutoFillBackground(false);  // setWidget turns it on; the surface shows through
    m_bodyInner->installEventFilter(this);
    m_column->addWidget(body, 1);
    setActions(m_options.actions);
}

void AppDialogBox::setActions(const QList<QWidget*>& actions) {
    if (m_actionsScroll) {
        delete m_lowerLine;
        delete m_actionsScroll;
        m_lowerLine = nullptr;
        m_actionsScroll = nullptr;
        m_actionsRow = nullptr;
    }
    m_options.actions = actions;
    m_bodyInner->layout()->setContentsMargins(px(20), px(16), px(20), px(actions.isEmpty() ? 20 : 16));
    if (actions.isEmpty()) return;
    m_lowerLine = ui::hairline(QStringLiteral("appDialogActionsSeparator"));
    m_column->addWidget(m_lowerLine);
    m_actionsScroll = transparentScroll(this, QStringLiteral("appDialogActions"));
    m_actionsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_actionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_actionsRow = new QWidget(m_actionsScroll);
    auto* row = new QHBoxLayout(m_actionsRow);
    row->setContentsMargins(px(12), px(8), px(12), px(8));
    row->setSpacing(px(6));
    row->addStretch(1);
    for (QWidget* action : actions) row->addWidget(action);
    m_actionsScroll->setWidget(m_actionsRow);
    m_actionsRow->setAutoFillBackground(false);
    // A row wider than the dialog shows its right end first, with room for its scroll bar.
    QScrollBar* bar = m_actionsScroll->horizontalScrollBar();
    QScrollArea* scroll = m_actionsScroll;
    QWidget* rowWidget = m_actionsRow;
    connect(bar, &QScrollBar::rangeChanged, scroll, [bar, scroll, rowWidget](int, int max) {
        bar->setValue(max);
        const int height = rowWidget->sizeHint().height() + (max > 0 ? bar->sizeHint().height() : 0);
        if (scroll->height() != height) scroll->setFixedHeight(height);
    });
    m_actionsScroll->setFixedHeight(m_actionsRow->sizeHint().height());
    m_column->addWidget(m_actionsScroll);
    // Set on a dialog already on show (openDialog makes them with its route):
    // shown now, not a turn of the event loop later, so that the dialog is
    // never on show without its buttons and is placed with them at once.
    if (isVisible()) {
        m_lowerLine->show();
        m_actionsScroll->show();
    }
}

// Content that grows (a status line appearing) makes the dialog taller, up to
// the room it has, instead of scrolling inside an unchanged frame.
bool AppDialogBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bodyInner && event->type() == QEvent::LayoutRequest) {
        const int wanted = preferredHeight(width() > 0 ? width() : px(m_options.maxWidth));
        if (wanted != m_lastPreferredHeight) {
            m_lastPreferredHeight = wanted;
            updateGeometry();
            // The overlay places its entry again when the entry asks for a new layout.
            QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
        }
    }
    return QWidget::eventFilter(watched, event);
}

int AppDialogBox::preferredHeight(int width) const {
    int h = hintHeight(m_header, width) + 1 + hintHeight(m_bodyInner, width);
    if (m_actionsScroll) h += 1 + m_actionsScroll->height();
    return h;
}

// Dialogs take their maximum width (text content would reach it anyway) and
// are as tall as their content.
QSize AppDialogBox::sizeHint() const {
    const int w = px(m_options.maxWidth);
    return {w, preferredHeight(w)};
}

void AppDialogBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212));
    p.drawRoundedRect(QRectF(rect()), pxF(16), pxF(16));
}

OverlayHost* dialog_detail::hostFor(QWidget* context) {
    if (!context) return nullptr;
    if (QWidget* panel = SidePanelLookup::panelFor(context)) return OverlayHost::ofArea(panel);
    return OverlayHost::of(context);
}

QRect dialog_detail::dialogPlacement(const QRect& area, QWidget* w) {
    // Dialog insets: 40 px at the sides, 24 px above and below.
    const QRect inset = area.adjusted(px(40), px(24), -px(40), -px(24));
    int width = std::min(std::max(w->minimumWidth(), w->sizeHint().width()), inset.width());
    int height = inset.height();
    // A dialog box (the entry, or the one view of a holder) is as tall as its content now.
    auto* box = qobject_cast<AppDialogBox*>(w);
    if (!box && w->layout() && w->layout()->count() == 1)
        box = qobject_cast<AppDialogBox*>(w->layout()->itemAt(0)->widget());
    if (box)
        height = std::min(box->preferredHeight(width), inset.height());
    else
        height = std::min(w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height(), height);
    QRect r(0, 0, std::max(0, width), std::max(0, height));
    r.moveCenter(area.center());
    return r;
}

OverlayRoute* dialog_detail::presentModal(OverlayHost* host, QWidget* view, bool barrierDismissible) {
    ModalPresentation how;
    how.barrierDismissible = barrierDismissible;
    return presentModal(host, view, how);
}

OverlayRoute* dialog_detail::presentModal(OverlayHost* host, QWidget* view, const ModalPresentation& how) {
    if (!view) return nullptr;
    if (!host || !host->isMounted()) {
        delete view;
        return nullptr;
    }
    auto* route = new OverlayRoute(host, view);
    OverlayEntryOptions entry;
    entry.modal = true;
    entry.dimColor = how.dim;
    entry.dismissOnBarrierTap = how.barrierDismissible;
    entry.onDismiss = [route = QPointer<OverlayRoute>(route)] {
        if (route) route->close();
    };
    entry.placement = how.placement ? how.placement : &dialogPlacement;
    // A dialog placed as dialogs are stands above a compact shell's bottom bar.
    entry.aboveBottomBar = !how.placement;
    host->insert(view, entry);
    return route;
}

OverlayRoute* dialog_detail::openDialog(QWidget* context, const QString& title, QWidget* content,
                                        AppDialogBoxOptions box, const ActionsFactory& actions) {
    OverlayHost* host = hostFor(context);
    if (!host || !host->isMounted()) {
        delete content;
        delete box.leading;
        return nullptr;
    }
    auto* view = new AppDialogBox(title, content, box);
    OverlayRoute* route = presentModal(host, view, box.dismissible);
    if (route && actions) view->setActions(actions(route));
    if (route) host->relayout();
    return route;
}

OverlayRoute* dialog_detail::openDialogBox(QWidget* context, const std::function<QWidget*(OverlayRoute*)>& build) {
    OverlayHost* host = hostFor(context);
    if (!host || !host->isMounted() || !build) return nullptr;
    // The route needs its entry: a holder takes the built view.
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("appDialogHolder"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    OverlayRoute* route = presentModal(host, holder, true);
    if (!route) return nullptr;
    QWidget* view = build(route);
    if (!view) {
        route->close();
        return route;
    }
    layout->addWidget(view);
    // A widget added to a shown holder would be shown only by the next turn of
    // the event loop, and until then the holder is placed as if empty (no
    // width): shown now, the first placement already has the view's size.
    view->show();
    host->relayout();
    // Built after its layer took the keyboard: the view takes it now (itself
    // when it takes the focus, as the date picker does, else its first
    // control), so that the keys work at once and a screen reader reads it.
    if (QWidget* barrier = host->barrierOf(holder); barrier && (QApplication::focusWidget() == barrier || barrier->isAncestorOf(QApplication::focusWidget()))) {
        QWidget* target = (view->focusPolicy() & Qt::TabFocus) ? view : nullptr;
        for (QWidget* w = view->nextInFocusChain(); !target && w && w != view; w = w->nextInFocusChain())
            if (view->isAncestorOf(w) && w->isVisibleTo(view) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) target = w;
        // With the ring when the keyboard had brought the focus to what opened it.
        if (target) target->setFocus(host->openedByKeyboard(holder) ? Qt::ShortcutFocusReason : Qt::OtherFocusReason);
    }
    return route;
}

QCoro::Task<std::optional<bool>> showConfirmDialog(QWidget* context, const QString& title, const QString& message,
                                                   ConfirmDialogOptions options) {
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("appDialogMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setPixelSize(px(14));
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(ClientColors::textSecondary().name(QColor::HexArgb)));
    const QString confirm = options.confirmLabel.isEmpty() ? AppLang::t(QStringLiteral("Conferma")) : options.confirmLabel;
    const QString cancel = options.cancelLabel.isEmpty() ? AppLang::t(QStringLiteral("Annulla")) : options.cancelLabel;
    const AppActionVariant variant = options.danger ? AppActionVariant::danger : AppActionVariant::primary;
    AppDialogOptions<bool> dialog;
    dialog.barrierDismissible = options.barrierDismissible;
    dialog.actionsBuilder = [confirm, cancel, variant](const DialogRoute<bool>& route) {
        auto* no = new AppActionButton(cancel, [route] { route.pop(false); }, AppActionVariant::neutral);
        no->setObjectName(QStringLiteral("appDialogCancel"));
        auto* yes = new AppActionButton(confirm, [route] { route.pop(true); }, variant);
        yes->setObjectName(QStringLiteral("appDialogConfirm"));
        return QList<QWidget*>{no, yes};
    };
    return showAppDialog<bool>(context, title, text, dialog);
}
