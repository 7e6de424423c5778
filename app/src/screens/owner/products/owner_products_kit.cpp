/*
 * Shared building blocks for the product editors: pills, labels, inputs, dialogs and the sheet
 * around them, plus the calls that save, switch and delete an item. An editor is opened through
 * showProductEditor, which leads to openProductSheet; the sheet itself is transparent, and
 * productEditorFrame puts the painted surface inside it. Saving and switching both fill an
 * EditorCall and hand it to runEditorCall, which awaits the service once and then runs the
 * matching callbacks. What differs between kinds of product comes in through ProductItemKind, as
 * service methods and functions. Widgets are held weakly across the wait, while the dashboard
 * context is kept as a plain pointer and must outlive the sheet and the running call.
 */
#include "screens/owner/products/owner_products_kit.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/rounded_outline.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "platform/crash_reporting.h"
#include "icons/app_glyph.h"
#include "providers/owner_service_provider.h"
#include "screens/owner/dashboard/owner_dashboard_context.h"
#include "screens/owner/products/owner_products_rules.h"
#include "services/owner_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"
#include "utils/calendar_names.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

namespace products {

namespace {

// A status pill painted by paintStatusPill.
class StatusPillView : public QWidget {
public:
    // The width repeats the sum that paintStatusPill uses at scale 1: 8 before the dot, 5 for the
    // dot, 5 of gap, the text, 8 after it. Change font or paddings in both places, or the text is
    // cut off. As the text is painted and not a child label, the "label" property is what makes it
    // readable from outside.
    StatusPillView(QString label, QColor color) : m_label(std::move(label)), m_color(std::move(color)) {
        const QFont f = ui::TextStyle::of(9, 700).font();
        setFixedSize(int(QFontMetricsF(f).horizontalAdvance(m_label) + px(8 + 5 + 5 + 8)), px(20));
        setProperty("label", m_label);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintStatusPill(p, QPointF(0, 0), m_label, m_color);
    }

private:
    QString m_label;
    QColor m_color;
};

// The sheet surface: rounded all round when wide, else at the top only.
class ProductSheetSurface : public QWidget {
public:
    explicit ProductSheetSurface(bool allCorners) : m_all(allCorners) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::surface());
        // With top corners only, the rectangle reaches one corner radius below the widget, so the
        // lower curves fall outside and are clipped. A surface 400 high is painted as 420 with
        // radius 20: the curves begin at 400 and the visible bottom edge stays square.
        const QRectF r = m_all ? QRectF(rect()) : QRectF(rect()).adjusted(0, 0, 0, px(20));
        p.drawRoundedRect(r, px(20), px(20));
    }

private:
    bool m_all;
};

}  // namespace

// Paints the pill with its top left corner at `at` and returns its width, so that a caller can
// place what follows. Every measure is multiplied by scale, the font included, which keeps the
// proportions. The painter's state is restored before returning.
double paintStatusPill(QPainter& p, const QPointF& at, const QString& label, const QColor& color, double scale) {
    const QFont f = ui::TextStyle::of(9 * scale, 700).font();
    const double w = QFontMetricsF(f).horizontalAdvance(label) + px((8 + 5 + 5 + 8) * scale);
    const QRectF box(at, QSizeF(w, px(20 * scale)));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colors::withAlpha(color, 0.15));
    rounded_outline::paintInBands(p, box, [&] { p.drawRoundedRect(box, box.height() / 2, box.height() / 2); });
    p.setBrush(color);
    p.drawEllipse(QRectF(box.left() + px(8 * scale), box.center().y() - px(2.5 * scale), px(5 * scale), px(5 * scale)));
    p.setPen(color);
    p.setFont(f);
    // The text starts at 18, which is 8 of padding, 5 of dot and 5 of gap; it has to move along
    // with the width sum above.
    p.drawText(box.adjusted(px(18 * scale), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    p.restore();
    return w;
}

// An explicit colour wins over the active flag; without one, active gives green and inactive grey.
QWidget* _statusPill(const QString& label, bool active, std::optional<QColor> color) {
    auto* pill = new StatusPillView(label, color ? *color : (active ? kGreen : kGrey));
    pill->setObjectName(QStringLiteral("productStatusPill"));
    return pill;
}

// Returns null when the item names fewer than two gyms, so callers must check before adding the
// result to a layout. With three names the pill reads "3", or "Tutte" when all_gyms is true; a
// missing all_gyms counts as false. The tooltip carries the names.
QWidget* _sharedGymsPill(const QJsonObject& item) {
    QStringList names;
    // An entry that is not a string is kept as an empty name, so the count still matches the
    // length of the list.
    for (const QJsonValue& v : item.value(QLatin1String("gym_names")).toArray()) names.append(v.isString() ? v.toString() : QString());
    if (names.size() < 2) return nullptr;
    const bool all = item.value(QLatin1String("all_gyms")).toBool(false);
    TintedBox::Look look;
    look.fill = colors::withAlpha(AppColors::primary(), 0.14);
    look.radius = 999;
    auto* pill = new TintedBox(look);
    pill->setObjectName(QStringLiteral("productSharedPill"));
    pill->setToolTip(names.join(QStringLiteral(", ")));
    auto* row = new QHBoxLayout(pill);
    ui::padding(row, 6, 2);
    ui::spacing(row, 3);
    row->addWidget(new AppGlyphIcon(NavIcons::building, 10, AppColors::primary()));
    const QString text = all ? QStringLiteral("Tutte") : QString::number(names.size());
    pill->setProperty("label", text);
    row->addWidget(ui::text(text, ui::TextStyle::of(9, 700, AppColors::primary())));
    // The gap to the left belongs to this wrapper and not to the neighbour, so it disappears
    // together with the pill when there is none.
    auto* wrap = new QWidget();
    auto* h = new QHBoxLayout(wrap);
    h->setContentsMargins(px(6), 0, 0, 0);
    h->addWidget(pill);
    return wrap;
}

// The title takes all the spare width, which pushes trailing to the right edge; trailing may be
// null.
QWidget* _carouselSectionHeader(const QString& title, QWidget* trailing) {
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(ui::text(title, ui::TextStyle::of(14, 700, ClientColors::textPrimary())), 1);
    if (trailing) h->addWidget(trailing);
    return row;
}

QLabel* _modalLabel(const QString& text) {
    QLabel* l = ui::text(text, ui::TextStyle::of(11, 700, ClientColors::textSecondary()));
    l->setObjectName(QStringLiteral("productModalLabel"));
    return l;
}

// The label must be added before the hint: addModalField takes the first QLabel it finds in this
// row as the accessible name of the field.
QWidget* _modalLabelWithHint(const QString& label, const QString& hint) {
    auto* row = new QWidget();
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(_modalLabel(label));
    h->addSpacing(px(6));
    h->addWidget(ui::text(hint, ui::TextStyle::of(10, 400, ClientColors::textTertiary())));
    h->addStretch(1);
    return row;
}

// Builds either a one-line field (maxLines up to 1) or a text area, and the other methods choose
// between them by testing m_line. The signals are connected after the initial text is in place, so
// building the field reports no change.
ModalInput::ModalInput(const QString& hint, const QString& text, int maxLines, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(4));
    if (maxLines <= 1) {
        m_line = formField(hint, text, FormFieldLook{.radius = 10, .fontPx = 14});
        v->addWidget(m_line);
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& t) {
            if (m_onChanged) m_onChanged(t);
        });
    } else {
        m_area = formTextArea(hint, text, maxLines, 0, FormFieldLook{.radius = 10, .fontPx = 14});
        v->addWidget(m_area);
        QObject::connect(m_area, &QPlainTextEdit::textChanged, this, [this] {
            if (m_onChanged) m_onChanged(m_area->toPlainText());
        });
    }
    m_errorLabel = ui::text(QString(), ui::TextStyle::of(12, 600, kRed));
    m_errorLabel->setObjectName(QStringLiteral("productFieldError"));
    m_errorLabel->setWordWrap(true);
    // While hidden, the label takes no room in the layout; the field below moves down only when an
    // error appears.
    m_errorLabel->hide();
    v->addWidget(m_errorLabel);
}

QString ModalInput::text() const { return m_line ? m_line->text() : m_area->toPlainText(); }

// Both widgets send textChanged for changes made by code too, so this can run m_onChanged just as
// typing does.
void ModalInput::setText(const QString& text) {
    if (m_line) m_line->setText(text);
    else m_area->setPlainText(text);
}

// No value clears the error. An empty string still counts as one: the border turns red with no
// text beneath. m_error has to be stored before restyle(), which reads it.
void ModalInput::setError(const std::optional<QString>& error) {
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    m_errorLabel->setVisible(error.has_value());
    restyle();
}

// Starts from the base style each time, so a red border from an earlier error goes away once
// m_error is empty. The look must match the one given in the constructor, or the field would
// change shape on its first error.
void ModalInput::restyle() {
    QWidget* field = m_line ? static_cast<QWidget*>(m_line) : static_cast<QWidget*>(m_area);
    QString style = formFieldStyle(FormFieldLook{.radius = 10, .fontPx = 14});
    if (m_error) {
        // The selector has to name the class of the widget in use, otherwise the border rule would
        // match nothing.
        const QString cls = m_line ? QStringLiteral("QLineEdit") : QStringLiteral("QPlainTextEdit");
        style += QStringLiteral("%1{border:1px solid %2;}").arg(cls, kRed.name());
    }
    field->setStyleSheet(style);
}

// The pattern also accepts an empty text, so the field can be cleared, and callers must expect
// that. The validator holds back what the user types or pastes, but not what setText() puts in. A
// text area is left as it is.
void ModalInput::setDigitsOnly() {
    if (m_line) m_line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_line));
    if (m_line) m_line->setInputMethodHints(Qt::ImhDigitsOnly);
}

// Only a hint for on-screen keyboards: nothing is filtered, so a text such as "abc" can still
// arrive and the caller has to check it.
void ModalInput::setDecimal() {
    if (m_line) m_line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

ModalInput* _modalInput(const QString& hint, const QString& text, int maxLines) { return new ModalInput(hint, text, maxLines); }

void ModalInput::setFieldName(const QString& name) {
    if (m_line) m_line->setAccessibleName(name);
    if (m_area) m_area->setAccessibleName(name);
}

// The label may be null, a plain QLabel or a row that contains one, as _modalLabelWithHint builds.
// Its text also becomes the accessible name of the input, since the two are separate widgets with
// no other link.
ModalInput* addModalField(QVBoxLayout* column, QWidget* label, const QString& hint, const QString& text, const QString& name,
                          int maxLines) {
    if (label) column->addWidget(label);
    ModalInput* field = _modalInput(hint, text, maxLines);
    field->setObjectName(name);
    if (auto* caption = qobject_cast<QLabel*>(label) ? qobject_cast<QLabel*>(label) : (label ? label->findChild<QLabel*>() : nullptr))
        field->setFieldName(caption->text());
    column->addWidget(field);
    return field;
}

AppDropdown* _planModalDropdown(const QVariant& value, const QList<AppDropdownItem>& items,
                                std::function<void(const QVariant&)> onChanged) {
    // The box shows the pick at once; the editor's own state follows through onChanged.
    auto box = std::make_shared<AppDropdown*>(nullptr);
    // The handler needs the dropdown it is being passed to, which does not exist yet. It therefore
    // captures a shared slot that is filled after construction, and the null check covers a call
    // before that. The slot holds a plain pointer and does not own the dropdown.
    auto* d = new AppDropdown(value, items, [box, onChanged = std::move(onChanged)](const QVariant& picked) {
        if (*box) (*box)->setValue(picked);
        if (onChanged) onChanged(picked);
    });
    *box = d;
    d->setExpanded(true);
    d->setObjectName(QStringLiteral("productDropdown"));
    return d;
}

// The comparison is strict, so a date is still valid on its last day: with today at 10 March, 9
// March gets "scaduta" and 10 March does not. Years are padded to four digits, so year 25 shows as
// 0025.
QString dateFieldText(const std::optional<QDate>& date, const QDate& today) {
    if (!date) return QStringLiteral("Nessuna scadenza");
    QString text = QString::number(date->day()) + QLatin1Char(' ') + calendar_names::month(date->month(), false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised) + QLatin1Char(' ') +
                   QString::number(date->year()).rightJustified(4, QLatin1Char('0'));
    if (*date < today) text += QStringLiteral("  · scaduta");
    return text;
}

// A tap on the row runs onPick. The clear button exists only when there is a date, so onClear is
// not used without one. The test for a past date is the same as in dateFieldText, which keeps the
// amber colour and the "scaduta" suffix in step.
QWidget* _modalDateField(std::function<void()> onClear, std::function<void()> onPick, const std::optional<QDate>& date,
                         const QDate& today) {
    const bool past = date && *date < today;
    auto* row = new TintedBox({ClientColors::fg(0.05), AppBorder::color(), 1, 10});
    row->setObjectName(QStringLiteral("productDateField"));
    row->setCursor(Qt::PointingHandCursor);
    row->setOnTap(std::move(onPick));
    auto* h = new QHBoxLayout(row);
    ui::padding(h, 12, 10);
    ui::spacing(h, 8);
    const QColor iconColor = past ? kAmber : AppColors::primary();
    const QColor textColor = past ? kAmber : (date ? ClientColors::textPrimary() : ClientColors::textTertiary());
    h->addWidget(new AppGlyphIcon(AppIcons::calendar, 16, iconColor));
    QLabel* label = ui::text(dateFieldText(date, today), ui::TextStyle::of(13, 600, textColor));
    label->setObjectName(QStringLiteral("productDateText"));
    h->addWidget(label, 1);
    if (date) {
        auto* clear = new AppActionIconButton(AppIcons::close, std::move(onClear),
                                              AppIconButtonLook{false, true, false, false, ClientColors::textSecondary()});
        clear->setObjectName(QStringLiteral("productDateClear"));
        clear->setTip(QStringLiteral("Rimuovi scadenza"));
        clear->setButtonSize(22);
        clear->setIconSize(14);
        h->addWidget(clear);
    }
    return row;
}

// Shows nothing when failedGymsText finds nothing to report in the answer, or when the host is
// gone, so it can be called after any successful save.
void _toastGymsFailed(QWidget* host, const QJsonObject& answer) {
    const std::optional<QString> text = failedGymsText(answer);
    if (!text || !host) return;
    showAppToast(host, *text, ToastOptions::errorIf(true));
}

// There are three outcomes: true for all gyms, false for this one only, and no value when the
// dialog is closed without a choice. Callers must keep no value apart from false, because false
// still means delete. The texts are taken by value so that they stay valid while the coroutine
// waits.
QCoro::Task<std::optional<bool>> _askDeleteScope(QWidget* context, QString message, QString title) {
    QLabel* content = ui::text(message, ui::TextStyle::of(14, 400, ClientColors::textPrimary()));
    content->setWordWrap(true);
    content->setObjectName(QStringLiteral("productDeleteScopeMessage"));
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); }, AppActionVariant::neutral);
        cancel->setObjectName(QStringLiteral("productScopeCancel"));
        auto* here = new AppActionButton(QStringLiteral("Solo da qui"), [route] { route.pop(false); }, AppActionVariant::neutral);
        here->setObjectName(QStringLiteral("productScopeHere"));
        auto* all = new AppActionButton(QStringLiteral("Da tutte"), [route] { route.pop(true); }, AppActionVariant::danger);
        all->setObjectName(QStringLiteral("productScopeAll"));
        return QList<QWidget*>{cancel, here, all};
    };
    const std::optional<bool> answer = co_await showAppDialog<bool>(context, title, content, options);
    co_return answer;
}

// Anything but an explicit confirmation, including closing the dialog, comes back as false.
QCoro::Task<bool> askDanger(QWidget* context, QString title, QString message, QString confirm) {
    ConfirmDialogOptions options;
    options.confirmLabel = confirm;
    options.danger = true;
    const std::optional<bool> answer = co_await showConfirmDialog(context, title, message, options);
    co_return answer.value_or(false);
}

// Reaches only the scroll areas that exist below `area` at the time of the call, with the colour
// of that moment. Areas added later, or a change of theme, need another call.
void styleThinScrollBars(QWidget* area) {
    if (!area) return;
    const QColor handle = ClientColors::fg(0.25);
    const QString rgba = QStringLiteral("rgba(%1,%2,%3,%4)").arg(handle.red()).arg(handle.green()).arg(handle.blue()).arg(handle.alphaF());
    const QString sheet = QStringLiteral("QScrollBar:horizontal{height:6px;background:transparent;margin:0;border:none}"
                                         "QScrollBar:vertical{width:6px;background:transparent;margin:0;border:none}"
                                         "QScrollBar::handle{background:%1;border-radius:3px;min-width:24px;min-height:24px}"
                                         "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;border:none;background:none}"
                                         "QScrollBar::add-page,QScrollBar::sub-page{background:transparent}")
                              .arg(rgba);
    // Only the bars take the style sheet: on the scroll area itself it would
    // give the viewport (and everything in it) the stock light background.
    QList<QAbstractScrollArea*> areas = area->findChildren<QAbstractScrollArea*>();
    // findChildren does not return the widget it is called on, so a scroll area passed in directly
    // is added here.
    if (auto* self = qobject_cast<QAbstractScrollArea*>(area)) areas.prepend(self);
    for (QAbstractScrollArea* scroll : areas)
        for (QScrollBar* bar : {scroll->verticalScrollBar(), scroll->horizontalScrollBar()})
            if (bar) bar->setStyleSheet(sheet);
}

// Darkens the colour on the light theme so that text in it stays readable; a factor of 170 divides
// the brightness by 1.7, for example from 255 to 150.
QColor inkOf(const QColor& color) { return ClientColors::isLight() ? color.darker(170) : color; }

// Returns the scroll area and, through the two references, the form and its column to fill. The
// form has no parent yet: the caller has to set it as the widget of the scroll area, which then
// owns it.
QScrollArea* productSheetForm(QWidget*& form, QVBoxLayout*& column) {
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleThinScrollBars(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    ui::clearScrollBackground(scroll);
    form = new QWidget();
    // Ignoring the width hint lets the form shrink to the viewport. Otherwise a wide child would
    // push it beyond the edge, where it could not be reached because the horizontal bar is off.
    form->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column = new QVBoxLayout(form);
    ui::padding(column, 20, 8);
    ui::spacing(column, 6);
    return scroll;
}

void revealInSheetForm(QWidget* widget) {
    if (!widget) return;
    // Waits for the next turn of the event loop, so that a widget just added or shown can be laid
    // out before its position is used. With the widget as context, the call is dropped if the
    // widget is deleted first.
    QTimer::singleShot(0, widget, [widget] {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                // Scrolls the nearest enclosing scroll area only, leaving a vertical margin of 12;
                // without such an area nothing happens.
                scroll->ensureWidgetVisible(widget, 0, px(12));
                return;
            }
    });
}

QCoro::Task<void> openProductSheet(QWidget* host, double maxWidth, std::function<QWidget*(const DialogRoute<bool>&)> build) {
    QPointer<QWidget> guard(host);
    if (!guard) co_return;
    const AppSheetOptions options = productSheetOptions(host, maxWidth);
    // The sheet background is transparent because productSheetSurface paints the rounded one; an
    // opaque colour would show behind its corners. The result of the sheet is not used.
    co_await showAppBottomSheet<bool>(host, build, QColor(Qt::transparent), options);
}

AppSheetOptions productSheetOptions(QWidget* host, double maxWidth) {
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = maxWidth;
    options.shapeRadius = 20;
    // Limits the sheet to 90% of the window height, so 900 in a window 1000 high. Without a host
    // no limit is set.
    if (host && host->window()) options.constraints = QSize(QWIDGETSIZE_MAX, int(host->window()->height() * 0.9));
    return options;
}

QWidget* productSheetSurface(QWidget* host) {
    // The limit is inclusive: at a logical width of 600 all corners are rounded, at 599 only the
    // top ones. A missing host counts as narrow.
    const bool wide = host && host->window() && WindowMetrics::logicalWidth(host->window()) >= 600;
    return new ProductSheetSurface(wide);
}

// --- the editors' sheets -------------------------------------------------------------------------------

std::shared_ptr<OwnerService> editorOwnerService(OwnerDashboardContext& ctx) { return ctx.container().read(ownerServiceProvider); }

QString fieldNumberText(const QJsonValue& value) {
    if (value.isDouble()) return QString::number(value.toDouble(), 'g', 12);
    if (value.isString()) return value.toString();
    return QString();
}

QVBoxLayout* productEditorFrame(QWidget* sheet, QWidget* host, int tallest, int widest) {
    if (host && host->window()) {
        // Asks for the wanted size but no more than the window offers. With a widest of 520 in a
        // window 400 wide, and px() leaving numbers unchanged, the minimum width is 400 - 32 =
        // 368. Without a host window no minimum is set.
        sheet->setMinimumHeight(std::min(centredSheetMaxHeight(centredSheetAreaHeight(host)), px(tallest)));
        sheet->setMinimumWidth(std::min(host->window()->width() - px(32), px(widest)));
    }
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* surface = productSheetSurface(host);
    outer->addWidget(surface);
    auto* column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

TintedBox* productSheetDot(bool on) {
    auto* dot = new TintedBox({on ? kDotGreen : kGrey, QColor(), 0, 999});
    dot->setObjectName(QStringLiteral("productsSheetDot"));
    dot->setProperty("active", on);
    dot->setFixedSize(px(8), px(8));
    return dot;
}

QLabel* productSheetTitle(const QString& text) {
    QLabel* title = ui::text(text, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("productsSheetTitle"));
    return title;
}

// The switch and delete buttons appear only for an existing item, while close is there in every
// case. The toggle shows what a tap will do and not the present state: an active item gets the
// cross and "Disattiva", an inactive one the switchOn glyph and "Attiva". b.names is the prefix of
// the object names.
void addProductSheetButtons(QHBoxLayout* row, const ProductSheetButtons& b, const AppGlyph& switchOn) {
    if (b.editing) {
        auto* toggle = new AppActionIconButton(b.active ? AppIcons::close : switchOn, b.onSwitch,
                                               AppIconButtonLook{false, true, false, false, b.active ? kYellow : kGreen});
        toggle->setObjectName(b.names + QStringLiteral("Toggle"));
        toggle->setTip((b.active ? QStringLiteral("Disattiva ") : QStringLiteral("Attiva ")) + b.noun);
        // Disabled while a switch is under way, so a second tap cannot start another call.
        if (b.switching) toggle->setEnabled(false);
        row->addWidget(toggle);
        auto* del = new AppActionIconButton(AppIcons::trash, b.onDelete, AppIconButtonLook{false, true, false, false, kRed});
        del->setObjectName(b.names + QStringLiteral("Delete"));
        del->setTip(QStringLiteral("Elimina ") + b.noun);
        row->addWidget(del);
    }
    auto* close = new AppCloseButton(b.onClose);
    close->setObjectName(b.names + QStringLiteral("Close"));
    row->addWidget(close);
}

// Returns the save button so that the caller can change it later, for example disable it during a
// save. Save gets twice the stretch of cancel; with an empty onCancel it fills the row alone.
AppActionButton* addProductSheetFooter(QVBoxLayout* column, const QString& names, const QString& saveLabel,
                                       std::function<void()> onSave, std::function<void()> onCancel) {
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(px(20), px(8), px(20), px(18));
    ui::spacing(footer, 10);
    if (onCancel) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), std::move(onCancel), AppActionVariant::neutral);
        cancel->setObjectName(names + QStringLiteral("Cancel"));
        footer->addWidget(cancel, 1);
    }
    auto* save = new AppActionButton(saveLabel, std::move(onSave), AppActionVariant::primary);
    save->setObjectName(names + QStringLiteral("Save"));
    footer->addWidget(save, 2);
    column->addLayout(footer);
    return save;
}

// Prefers the message that _apiError extracts; only when there is none does it fall back to the
// general text after "Errore: ".
QString productFailureText(std::exception_ptr failure) {
    return _apiError(failure).message.value_or(QStringLiteral("Errore: ") + apiErrorText(failure));
}

namespace {

// One call of an editor to the owner service and what follows it: `failed`
// or `done` run only while the sheet is open, `afterwards` (after `done`)
// only while the page that opened it is.
struct EditorCall {
    // A QPointer turns null when its widget is deleted, which is how runEditorCall notices after
    // the wait that the sheet or the page has gone.
    QPointer<QWidget> sheet;
    QPointer<QWidget> host;
    std::function<QCoro::Task<QJsonObject>(OwnerService&)> call;
    std::function<void(std::exception_ptr)> failed;
    std::function<void(const QJsonObject&)> done;
    std::function<void(const QJsonObject&)> afterwards;
};

// Service and steps are taken by value, so the coroutine keeps both alive until the answer
// arrives, even if the sheet that started it is closed. A success with the sheet closed still runs
// `afterwards`, so the page can catch up; a failure then is dropped silently.
QCoro::Task<void> runEditorCall(std::shared_ptr<OwnerService> service, EditorCall steps) {
    std::optional<QJsonObject> answer;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing service takes the same path as a failed call and
        // reaches `failed`.
        if (!service) throw std::runtime_error("Servizio non disponibile");
        answer = co_await steps.call(*service);
    } catch (...) {
        failure = std::current_exception();
    }
    // The callbacks run outside the try: an exception from `done` must not be taken for a failed
    // request and reported through `failed`.
    if (failure) {
        if (steps.sheet && steps.failed) steps.failed(failure);
        co_return;
    }
    if (steps.sheet && steps.done) steps.done(*answer);
    // The host is tested only now, after `done`, because `done` may close things.
    if (steps.host && steps.afterwards) steps.afterwards(*answer);
}

}  // namespace

// Updates the item when there is an id, creates one otherwise. This is a plain function that
// returns the task of runEditorCall: kind is read before the first wait and need not live longer,
// but ctx is used again afterwards and must. close has to be callable.
QCoro::Task<void> saveProductItem(OwnerDashboardContext& ctx, const ProductItemKind& kind, std::optional<QString> id,
                                  QJsonObject body, QWidget* sheet, std::function<void(std::exception_ptr)> failed,
                                  std::function<void()> close) {
    EditorCall steps;
    steps.sheet = sheet;
    steps.host = ctx.page();
    // The member pointers are copied out so that the lambda does not hold on to the kind
    // reference.
    const auto create = kind.create;
    const auto update = kind.update;
    steps.call = [id = std::move(id), body = std::move(body), create, update](OwnerService& s) {
        return id ? (s.*update)(*id, body) : (s.*create)(body);
    };
    steps.failed = std::move(failed);
    // Closes on success only; after a failure the sheet stays open with what the owner typed.
    steps.done = [close = std::move(close)](const QJsonObject&) { close(); };
    OwnerDashboardContext* c = &ctx;
    const auto afterChange = kind.afterChange;
    // Refreshes the page first, then reports the gyms that failed. The host is captured as a
    // QPointer, so if the refresh deletes the page, _toastGymsFailed receives null and does
    // nothing.
    steps.afterwards = [c, afterChange, host = steps.host](const QJsonObject& answer) {
        afterChange(*c);
        _toastGymsFailed(host, answer);
    };
    return runEditorCall(editorOwnerService(ctx), std::move(steps));
}

QCoro::Task<void> switchProductItem(OwnerDashboardContext& ctx, const ProductItemKind& kind, QString id, bool to, QWidget* sheet,
                                    std::function<void(std::exception_ptr)> failed, std::function<void()> switched) {
    EditorCall steps;
    steps.sheet = sheet;
    steps.host = ctx.page();
    const auto update = kind.update;
    // Sends is_active alone, so unsaved edits in the sheet are not sent along with the switch.
    steps.call = [id, update, changes = QJsonObject{{QStringLiteral("is_active"), to}}](OwnerService& s) {
        return (s.*update)(id, changes);
    };
    steps.failed = std::move(failed);
    OwnerDashboardContext* c = &ctx;
    steps.done = [c, kind, id, to, switched = std::move(switched)](const QJsonObject&) {
        // The stored item is changed in place before the two callbacks, so that they already find
        // the new state. find may return null when the item has left the list; the callbacks run
        // all the same.
        if (QJsonObject* item = kind.find(*c, id)) item->insert(QStringLiteral("is_active"), to);
        switched();
        kind.afterChange(*c);
    };
    return runEditorCall(editorOwnerService(ctx), std::move(steps));
}

// Returns the action for the delete button. The sheet is closed first and the removal then belongs
// to the page; without an id, as for a new item, closing is all that happens. The item is looked
// up at the time of the tap, so one that has disappeared meanwhile is not removed again.
std::function<void()> productDeleteAction(OwnerDashboardContext& ctx, const ProductItemKind& kind, std::optional<QString> id,
                                          std::function<void()> close) {
    OwnerDashboardContext* c = &ctx;
    QPointer<QWidget> page = ctx.page();
    return [c, page, kind, id, close] {
        close();
        if (!page || !id) return;
        if (const QJsonObject* found = kind.find(*c, *id)) platform::runDetached(kind.remove(*c, *found));
    };
}

// Returns at once while the sheet runs detached. The context is captured as a pointer and handed
// to build when the sheet is made, so it must still exist then.
void showProductEditor(OwnerDashboardContext& ctx, double maxWidth,
                       std::function<QWidget*(OwnerDashboardContext&, const DialogRoute<bool>&)> build) {
    OwnerDashboardContext* c = &ctx;
    std::function<QWidget*(const DialogRoute<bool>&)> make = [c, build = std::move(build)](const DialogRoute<bool>& route) {
        return build(*c, route);
    };
    platform::runDetached(openProductSheet(ctx.page(), maxWidth, std::move(make)));
}

}  // namespace products
