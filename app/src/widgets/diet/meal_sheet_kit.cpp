/*
 * Builds the parts the diet sheets share: tappable painted surfaces, form fields and buttons,
 * headers, thumbnails and sheet sizes. A form sheet takes its column from formSheetTop, places the
 * inputs from mealFormFields itself and ends with mealFormButtons; checkedName, setSaving and
 * finishSave then carry a save from the name check to closing or another try. State lives in the
 * widgets, and the small structs handed back just point at them. wideWindow and fitWhenCentred
 * measure through sheetWindow, so they also work while a sheet is still being built outside its
 * window.
 */
#include "widgets/diet/meal_sheet_kit.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/food_search.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/diet/diet_visuals.h"
#include "widgets/focus_ring.h"
#include "widgets/kit_accessible.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/overlay_route.h"
#include "widgets/sheet_drag_handle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace meal_sheet {

namespace {

class FoodPlaceholder : public QWidget {
public:
    explicit FoodPlaceholder(double size) : m_size(size) { setFixedSize(px(size), px(size)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The tint is read at paint time and not stored, so a repaint after a change of look picks
        // up the new colour.
        QColor tint = AppColors::primary();
        tint.setAlphaF(ClientColors::isLight() ? 0.10 : 0.16);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
        // m_size stays unscaled and is scaled here: a size of 48 gives a glyph of 22.08 before
        // scaling, centred by halving what is left of the width and height.
        const double s = pxF(m_size * 0.46);
        paintGlyph(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), AppIcons::salad, AppColors::primary());
    }

private:
    double m_size;
};

}  // namespace

// The body tests m_onTap because the parameter has already been moved from. No setter replaces the
// action later, so the cursor and focus policy chosen here stay right for the surface's whole
// life.
TapSurface::TapSurface(std::function<void()> onTap, TapLook look, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap)), m_look(std::move(look)) {
    if (m_onTap) setCursor(Qt::PointingHandCursor);
    offerAsButton();
}

void TapSurface::setLook(const TapLook& look) {
    m_look = look;
    update();
}

// TabFocus leaves out focus by click, so tapping a surface with the mouse does not take the focus
// from a field being typed in. Without an action this does nothing.
void TapSurface::offerAsButton() {
    if (!m_onTap) return;
    setFocusPolicy(Qt::TabFocus);
    kit_accessible::setPressable(this, true);
}

// The look is not touched here: the caller shows the picked state itself, through setLook or a
// style sheet.
void TapSurface::setSelected(bool selected) {
    setProperty("selected", selected);
    kit_accessible::setPressableChecked(this, selected);
}

// No member is used once the action has returned, because the surface may be gone by then; keep
// new code ahead of the call.
void TapSurface::activate() {
    if (!m_onTap) return;
    const auto tap = m_onTap;  // the action may delete this surface
    tap();
}

void TapSurface::keyPressEvent(QKeyEvent* e) {
    // The focus policy is checked too, so a surface taken out of the Tab order stops answering
    // these keys. Keys not handled here go to QWidget, which passes them on to the parent.
    if (m_onTap && (focusPolicy() & Qt::TabFocus) &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(e);
}

// focus_ring is told of focus coming and going, and paintEvent later asks it whether to draw the
// ring. The base handler schedules the repaint that makes the change visible.
void TapSurface::focusInEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusInEvent(e);
}

void TapSurface::focusOutEvent(QFocusEvent* e) {
    focus_ring::noteFocus(this, e);
    QWidget::focusOutEvent(e);
}

void TapSurface::paintEvent(QPaintEvent*) {
    const bool fills = m_look.fill.alpha() > 0;
    const bool borders = m_look.border.alpha() > 0;
    // The surface Return taps, while the keyboard brought the focus here.
    const bool ringed = m_onTap && focus_ring::visible(this);
    if (!fills && !borders && !ringed) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // This radius serves the focus ring; the filled shape works out its own below, from its inset
    // rectangle.
    const double radius = m_look.pill ? height() / 2.0 : pxF(m_look.radius);
    // A dashed look draws its outline alone: the fill and the pill shape are not used for it.
    if (m_look.dashed) {
        paintDashedRRect(p, QRectF(rect()).adjusted(1, 1, -1, -1), m_look.border, pxF(m_look.radius), pxF(7), pxF(5), pxF(m_look.borderWidth));
    } else if (fills || borders) {
        const double w = borders ? std::max(0.8, pxF(m_look.borderWidth)) : 0;
        // Qt centres a stroke on its path, so the shape is inset by half the border to keep it
        // from being clipped. A 100 by 40 surface with a border of 1 is drawn as 99 by 39, and as
        // a pill its corner radius is 19.5.
        const QRectF r = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
        p.setBrush(fills ? QBrush(m_look.fill) : QBrush(Qt::NoBrush));
        p.setPen(borders ? QPen(m_look.border, w) : QPen(Qt::NoPen));
        const double inner = m_look.pill ? r.height() / 2 : pxF(m_look.radius);
        p.drawRoundedRect(r, inner, inner);
    }
    if (ringed) focus_ring::paint(p, QRectF(rect()), std::max(radius, pxF(8)));
}

void TapSurface::mousePressEvent(QMouseEvent* e) {
    // Accepting the press keeps it from the parent. Without an action the base class ignores it,
    // so the widget around a plain surface still receives it.
    if (e->button() == Qt::LeftButton && m_onTap) e->accept();
    else QWidget::mousePressEvent(e);
}

void TapSurface::mouseReleaseEvent(QMouseEvent* e) {
    // Letting go outside the surface cancels the tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) {
        const auto tap = m_onTap;  // the action may delete this surface
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

// The returned layout has no parent, and its labels get one when the caller adds it to a layout
// that sits on a widget.
QVBoxLayout* foodTexts(const food_search::OffFood& food) {
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    auto* name = ui::text(food.name, ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()));
    name->setWordWrap(true);
    texts->addWidget(name);
    if (!food.brand.isEmpty()) texts->addWidget(ui::text(food.brand, ui::TextStyle::of(11.5, 500, ClientColors::textTertiary())));
    texts->addWidget(ui::text(per100Line(food), ui::TextStyle::of(11.5, 500, ClientColors::textSecondary())));
    return texts;
}

// The sheet must not have a layout yet, since the column installs itself as the sheet's layout.
// Spacing is given unscaled.
QVBoxLayout* choiceSheet(QWidget* sheet, const QString& objectName, double spacing) {
    sheet->setObjectName(objectName);
    auto* col = new QVBoxLayout(sheet);
    col->setContentsMargins(px(20), px(10), px(20), px(18));
    col->setSpacing(px(spacing));
    col->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    col->addSpacing(px(6));
    return col;
}

AppSheetOptions choiceSheetOptions() {
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.shapeRadius = 20;
    return options;
}

// A name of blanks alone counts as empty and gets the mark and the focus. For "  Pasta " the
// result is "Pasta", while the field keeps its blanks.
std::optional<QString> MealFormFields::checkedName() const {
    const QString trimmed = name->text().trimmed();
    if (trimmed.isEmpty()) {
        showNameMissing(name, nameMissing, true);
        return std::nullopt;
    }
    return trimmed;
}

QVBoxLayout* formSheetTop(QWidget* sheet, const QString& title, const QString& hint) {
    auto* column = new QVBoxLayout(sheet);
    // Decided once, while the sheet is built; resizing the window later neither adds nor removes
    // the handle.
    const bool wide = wideWindow(sheet);
    column->setContentsMargins(px(20), px(wide ? 20 : 10), px(20), px(16));
    column->setSpacing(px(10));
    if (!wide) column->addWidget(sheetDragHandle(), 0, Qt::AlignHCenter);
    // The guarded pointer turns null when the sheet is destroyed, so a late close does nothing.
    // Closing this way passes no result, unlike finishSave, which answers true.
    QPointer<QWidget> self(sheet);
    column->addWidget(header(title, [self] {
        if (self) OverlayRoute::pop(self);
    }));
    auto* line = ui::text(hint, ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()));
    line->setWordWrap(true);
    column->addWidget(line);
    column->addWidget(ui::hairline());
    return column;
}

// The widgets come back without a parent: the caller has to place each one, the mark included, in
// a layout of its sheet.
MealFormFields mealFormFields(QWidget* owner, const QString& prefix, const MealFormTexts& t) {
    MealFormFields f;
    const auto named = [&](QLineEdit* e, const char* suffix) {
        e->setObjectName(prefix + QLatin1String(suffix));
        return e;
    };
    f.name = named(field(QString(), t.name), "Name");
    f.nameMissing = nameMissingMark();
    // textEdited fires for typing and not for setText, so the mark goes away with the user's first
    // change. The lambda copies both pointers because f is a local that is gone when the signal
    // comes, and the owner as context ends the connection with the sheet.
    QObject::connect(f.name, &QLineEdit::textEdited, owner, [name = f.name, mark = f.nameMissing] { showNameMissing(name, mark, false); });
    f.description = named(field(QString(), t.description), "Description");
    f.kcal = named(field(QString(), t.kcal, true), "Kcal");
    f.protein = named(field(QString(), t.protein, true), "Protein");
    f.carbs = named(field(QString(), t.carbs, true), "Carbs");
    f.fat = named(field(QString(), t.fat, true), "Fat");
    return f;
}

// Ending the save passes an empty override and not true, so Annulla goes back to its own enabled
// state instead of being forced on.
void MealFormButtons::setSaving(bool saving) const {
    cancel->setEnabledOverride(saving ? std::optional<bool>(false) : std::nullopt);
    save->setBusy(saving);
}

// The sheet must still exist, so a caller coming back from a wait checks that first. On success
// the buttons stay in their saving state while the sheet closes, which keeps a second save from
// starting.
void MealFormButtons::finishSave(QWidget* sheet, bool saved) const {
    if (saved) {
        OverlayRoute::pop(sheet, QVariant(true));
        return;
    }
    setSaving(false);
    showAppToast(sheet, AppLang::t(QStringLiteral("Salvataggio non riuscito")), ToastOptions::errorIf(true));
}

MealFormButtons mealFormButtons(QVBoxLayout* column, const QString& prefix, std::function<void()> onCancel,
                                std::function<void()> onSave) {
    column->addWidget(ui::hairline());
    auto* row = new QHBoxLayout();
    row->setSpacing(px(10));
    row->addStretch(1);
    MealFormButtons b;
    b.cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), std::move(onCancel));
    b.cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    b.save = new AppActionButton(AppLang::t(QStringLiteral("Salva")), std::move(onSave), AppActionVariant::primary);
    b.save->setObjectName(prefix + QStringLiteral("Save"));
    row->addWidget(b.cancel);
    row->addWidget(b.save);
    column->addLayout(row);
    return b;
}

QWidget* header(const QString& title, std::function<void()> onClose, const QString& caption,
                std::initializer_list<QWidget*> extras) {
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout();
    row->setSpacing(px(8));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    if (!caption.isEmpty()) {
        auto* eyebrow = ui::text(caption, ui::TextStyle::of(10.5, 800, ClientColors::textTertiary()));
        texts->addWidget(eyebrow);
    }
    auto* heading = ui::text(title, ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    heading->setObjectName(QStringLiteral("mealSheetTitle"));
    heading->setWordWrap(true);
    texts->addWidget(heading);
    row->addLayout(texts, 1);
    // A null extra is skipped, so a caller can pass a widget that exists in some cases.
    for (QWidget* w : extras)
        if (w) row->addWidget(w, 0, Qt::AlignVCenter);
    auto* close = new AppCloseButton(std::move(onClose));
    close->setObjectName(QStringLiteral("mealSheetClose"));
    row->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(row);
    return box;
}

QLineEdit* field(const QString& hint, const QString& text, bool digitsOnly) {
    QLineEdit* f = formField(hint, text);
    if (digitsOnly) {
        // The pattern also accepts no digits, otherwise the field could not be cleared, and it
        // stops at 999999, which wholeOr can read. The validator belongs to the field and dies
        // with it; the input hint below merely asks an on-screen keyboard for digits.
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), f));
        f->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    return f;
}

// Call this once per field: it installs a layout on the line edit, which can hold just one.
QLineEdit* withSuffix(QLineEdit* f, const QString& suffix) {
    auto* tail = ui::text(suffix, ui::TextStyle::of(12.5, 600, ClientColors::textTertiary()));
    tail->setObjectName(QStringLiteral("fieldSuffix"));
    // Clicks on the suffix pass through to the field, so they still place the cursor.
    tail->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(f);
    row->setContentsMargins(0, 0, px(12), 0);
    row->addStretch(1);
    row->addWidget(tail, 0, Qt::AlignVCenter);
    const QMargins m = f->textMargins();
    // The room is added to the margin already there. With a right margin of 12, a suffix 18 wide
    // and scale 1, the new margin is 40: 12 to the edge, 18 for the suffix and a gap of 10.
    f->setTextMargins(m.left(), m.top(), m.right() + tail->sizeHint().width() + px(10), m.bottom());
    return f;
}

QWidget* labelled(const QString& label, QWidget* f) { return labelledField(label, f); }

int wholeOr(const QString& text, int fallback) {
    // Nine digits at most keep the value below the int limit of 2147483647, so the conversion
    // cannot overflow. " 42 " gives 42 and "-7" gives -7, while a number of ten digits gives the
    // fallback.
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?\\d{1,9})\\s*$"));
    const QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch()) return fallback;
    bool ok = false;
    const int v = m.captured(1).toInt(&ok);
    return ok ? v : fallback;
}

QLabel* nameMissingMark() {
    auto* mark = ui::text(AppLang::t(QStringLiteral("Inserisci un nome")), ui::TextStyle::of(11.5, 700, ClientColors::danger()));
    mark->setObjectName(QStringLiteral("mealNameMissing"));
    // An explicit hide before the label is placed lasts when the sheet is shown, so the mark stays
    // out of sight until showNameMissing asks for it.
    mark->hide();
    return mark;
}

// Either pointer may be null. The style is rebuilt from the base look on each call, so repeated
// calls do not pile up border rules and a call with false removes the red border. Any other style
// set on the field is replaced.
void showNameMissing(QLineEdit* f, QLabel* mark, bool missing) {
    if (mark) mark->setVisible(missing);
    if (!f) return;
    FormFieldLook look;
    QString style = formFieldStyle(look);
    if (missing)
        style += QStringLiteral(" QLineEdit { border: %1px solid %2; }")
                     .arg(std::max(1, px(1.2)))
                     .arg(ClientColors::danger().name(QColor::HexArgb));
    f->setStyleSheet(style);
    f->setProperty("nameMissing", missing);
    // Focus moves just when the mark appears; clearing it while the user types leaves the focus
    // alone.
    if (missing) f->setFocus(Qt::OtherFocusReason);
}

QWidget* foodThumb(const food_search::OffFood& food, double size) {
    if (!food.imageUrl) return new FoodPlaceholder(size);
    NetImageOptions o;
    o.url = food.imageUrl;
    o.size = NetImageSize::thumb;
    o.width = px(size);
    o.height = px(size);
    o.radius = pxF(10);
    // Two separate placeholders are made because one widget cannot sit in two places.
    auto* image = new NetImage(o, nullptr, new FoodPlaceholder(size), new FoodPlaceholder(size));
    image->setFixedSize(px(size), px(size));
    return image;
}

QString per100Line(const food_search::OffFood& f) {
    return QString::number(f.kcal100) + QStringLiteral(" kcal · P ") + QString::number(f.protein100) + QStringLiteral(" · C ") +
           QString::number(f.carbs100) + QStringLiteral(" · G ") + QString::number(f.fat100) + QStringLiteral(" (per 100g)");
}

QScrollArea* scroll(QWidget* content, const QString& objectName) {
    auto* area = new QScrollArea();
    if (!objectName.isEmpty()) area->setObjectName(objectName);
    area->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, and with the horizontal bar off, rows that
    // cannot shrink to that width are cut off.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    ui::clearScrollArea(area);
    return area;
}

AppSheetOptions sheetOptions(double initial, double min, double max, double desktopMaxWidth) {
    AppSheetOptions o;
    o.isScrollControlled = true;
    o.shapeRadius = 20;
    o.extent = SheetExtent{initial, min, max};
    o.centerOnDesktop = true;
    o.desktopMaxWidth = desktopMaxWidth;
    return o;
}

QColor sheetBackground() { return ClientColors::isLight() ? QColor(Qt::white) : QColor(0xFF121212); }

namespace {

// The window a widget shows in; a sheet built before it joins its window
// shows in the program's shown window.
const QWidget* sheetWindow(const QWidget* context) {
    const QWidget* w = context ? context->window() : nullptr;
    // A widget without a parent is its own window, so a sheet still being built would measure
    // itself. The search below runs just for that case, a hidden top-level context; other
    // contexts, null included, return here.
    if (w != context || !w || w->isVisible()) return w;
    if (const QWidget* active = QApplication::activeWindow(); active && active != context && active->isVisible()) return active;
    const QWidget* widest = nullptr;
    // The widest shown window wins, so with windows of 300 and 1280 the second is taken and a
    // small popup does not pass for the main window. The result is null when no other window is
    // shown.
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top != context && top->isVisible() && (!widest || top->width() > widest->width())) widest = top;
    return widest;
}

}  // namespace

bool wideWindow(const QWidget* context) {
    const QWidget* w = sheetWindow(context);
    // Dividing by the scale gives logical pixels: at scale 1.5 a window of 1536 is exactly 1024
    // and not yet wide, while 1537 is. Without a window the answer is false.
    return w && w->width() / WindowMetrics::scale() > 1024;
}

void fitWhenCentred(QWidget* sheet, double fraction, double width) {
    const QWidget* w = sheetWindow(sheet);
    if (!w || w->width() / WindowMetrics::scale() < 600) return;  // a bottom sheet: its extent sets the size
    // Within the room a centred sheet has (above a compact shell's bottom bar).
    const int tallest = centredSheetMaxHeight(centredSheetAreaHeight(const_cast<QWidget*>(w)));
    // Minimums are raised and not lowered. With a window 900 high, a fraction of 0.8 and room for
    // 640, the sheet asks for 640 and not 720, unless its own minimum is already larger.
    sheet->setMinimumHeight(std::max(sheet->minimumHeight(), std::min(int(w->height() * fraction), tallest)));
    sheet->setMinimumWidth(std::max(sheet->minimumWidth(), px(width)));
}

}  // namespace meal_sheet
