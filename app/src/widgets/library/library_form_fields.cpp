/*
 * Builds and paints small form controls and a dialog assembled from some of them. The day field
 * and the weeks stepper do not change their own value on user input: they report through the
 * callback given at construction, and the owner hands the new state back with setTitle or
 * setValue. LibraryPickerRow and WorkoutPickDelegate share a background painter and horizontal
 * measures, so widget rows and list rows look alike. In pickWorkoutDialog the search text refills
 * an item model that the delegate draws, and a choice closes the route with an id or kRestPick,
 * which the coroutine returns.
 */
#include "widgets/library/library_form_fields.h"

#include "config/app_colors.h"
#include "config/app_theme.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/builder_paint.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/search_field.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;

constexpr int kPickerRowHeight = 44;

// The background of a picker row: accent at 8 % when selected, ink at 5 % while hovered.
void paintPickerBackground(QPainter& p, const QRectF& box, bool selected, bool hovered) {
    QColor fill = Qt::transparent;
    if (selected) {
        fill = AppColors::primary();
        fill.setAlphaF(0.08);
    } else if (hovered) {
        fill = ClientColors::fg(0.05);
    }
    if (fill.alpha() == 0) return;
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, pxF(10), pxF(10));
}

bool pickerTapKey(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
}

// A missing or non-array "exercises" counts as 0, so the row still gets a subtitle.
int pickerExerciseCount(const QJsonObject& workout) {
    const QJsonValue list = workout.value(L("exercises"));
    return list.isArray() ? int(list.toArray().size()) : 0;
}

// Set when the dialog fills its model: the delegate reads the subtitle and the selected flag, a
// click reads the id. The title travels as Qt::DisplayRole and needs no role here.
enum PickWorkoutRole { pickIdRole = Qt::UserRole + 1, pickSubtitleRole, pickSelectedRole };

// The workout rows of the picker, painted like LibraryPickerRow.
class WorkoutPickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The fixed height matches the offsets in paint. Before scaling, 50 less 1 at top and bottom
    // leaves a box of 48: title from 6 to 26, subtitle from 26 to 44, 4 below. Change one and the
    // others must follow.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {px(300), px(50)}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = index.data(pickSelectedRole).toBool();
        const QRectF box = QRectF(option.rect).adjusted(0, pxF(1), 0, -pxF(1));
        paintPickerBackground(*p, box, selected, option.state & QStyle::State_MouseOver);
        // Being the current item is not enough: the list must hold the keyboard focus too, so no
        // ring shows while the user types a search.
        if ((option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus())
            focus_ring::paint(*p, box, pxF(10));
        const QColor accent = AppColors::primary();
        const QColor faded = ClientColors::textSecondary();
        builder_paint::dumbbell(*p, QRectF(box.left() + pxF(12), box.center().y() - pxF(9), pxF(18), pxF(18)), selected ? accent : faded);
        // 42 is the left margin 12, the icon 18 and a gap of 12, the same column a
        // LibraryPickerRow gets with an 18 wide leading mark. With 12 free at the right, a row 300
        // wide leaves 246 for text.
        const double textLeft = box.left() + pxF(42);
        const double textWidth = box.right() - pxF(12) - textLeft;
        QFont title = ui::TextStyle::of(14, 600).font();
        p->setFont(title);
        p->setPen(selected ? accent : ClientColors::textPrimary());
        const QRectF titleBox(textLeft, box.top() + pxF(6), textWidth, pxF(20));
        p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, int(textWidth)));
        QFont sub = ui::TextStyle::of(12, 400).font();
        p->setFont(sub);
        p->setPen(faded);
        p->drawText(QRectF(textLeft, box.top() + pxF(26), textWidth, pxF(18)), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(pickSubtitleRole).toString());
        p->restore();
    }
};

}  // namespace

// ---- LibraryPickerRow ----

LibraryPickerRow::LibraryPickerRow(QWidget* leading, const QString& title, const QString& subtitle, bool selected,
                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_selected(selected), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(px(kPickerRowHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(12), px(6), px(12), px(6));
    row->setSpacing(px(12));
    if (leading) {
        // The row takes over the leading view, which may arrive without a parent. Like the labels,
        // it lets mouse events through, so press and release reach the row itself.
        leading->setParent(this);
        leading->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(1));
    m_title = ui::text(title, ui::TextStyle::of(14, 600, selected ? AppColors::primary() : ClientColors::textPrimary()), this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit minimum replaces the label's own, which would be the full text width; without it
    // a long title would keep the row from shrinking.
    m_title->setMinimumWidth(px(40));
    texts->addWidget(m_title);
    if (!subtitle.isEmpty()) {
        QLabel* sub = ui::text(subtitle, ui::TextStyle::of(12, 400, ClientColors::textSecondary()), this);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
}

QString LibraryPickerRow::title() const { return m_title->text(); }

QSize LibraryPickerRow::sizeHint() const {
    QSize s = QWidget::sizeHint();
    return {s.width(), std::max(s.height(), px(kPickerRowHeight))};
}

void LibraryPickerRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPickerBackground(p, QRectF(rect()), m_selected, m_hovered);
    focus_ring::paintIfVisible(p, this, pxF(10));
}

void LibraryPickerRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void LibraryPickerRow::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// The tap happens on release inside the row, so pressing and then dragging out cancels it. m_onTap
// must stay the last step: it may close the dialog that owns this row.
void LibraryPickerRow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

// Other keys, and the tap keys when there is no callback, go to QWidget, which ignores them and so
// lets a parent such as the dialog handle them.
void LibraryPickerRow::keyPressEvent(QKeyEvent* e) {
    if (pickerTapKey(e) && m_onTap) m_onTap();
    else QWidget::keyPressEvent(e);
}

void LibraryPickerRow::focusInEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }
void LibraryPickerRow::focusOutEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }

// ---- LibraryDayPickerField ----

LibraryDayPickerField::LibraryDayPickerField(std::optional<QString> title, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LibraryDayPickerField::setTitle(std::optional<QString> title) {
    m_title = std::move(title);
    update();
}

// Only an unset title reads as rest; a title that is set but empty is drawn as empty text, and
// showsRest() is false for it.
QString LibraryDayPickerField::shownText() const { return m_title.value_or(AppLang::t(QStringLiteral("Riposo"))); }

QSize LibraryDayPickerField::sizeHint() const { return {px(240), px(38)}; }
QSize LibraryDayPickerField::minimumSizeHint() const { return {px(90), px(38)}; }

void LibraryDayPickerField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppThemeData theme = AppTheme::darkTheme();
    // Half a pixel in from each side puts the middle of a 1 px border on pixel centres, so the
    // line is sharp and not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(theme.input.fill);
    p.setPen(QPen(m_hovered ? ClientColors::fg(0.22) : theme.input.border, std::max(1.0, theme.input.borderWidth)));
    p.drawRoundedRect(box, pxF(10), pxF(10));
    QFont f = ui::TextStyle::of(13.5, 500).font();
    p.setFont(f);
    p.setPen(m_title ? ClientColors::textPrimary() : ClientColors::textTertiary());
    // The 34 kept free at the right holds the chevron: it starts 26 from the edge and is 14 wide,
    // which leaves 8 between text and chevron and 12 behind it.
    const QRectF textBox = box.adjusted(pxF(12), 0, -pxF(34), 0);
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(shownText(), Qt::ElideRight, int(textBox.width())));
    builder_paint::chevron(p, QRectF(box.right() - pxF(26), box.center().y() - pxF(7), pxF(14), pxF(14)),
                           ClientColors::textTertiary(), 0);
    focus_ring::paintIfVisible(p, this, pxF(10));
}

void LibraryDayPickerField::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
}

void LibraryDayPickerField::keyPressEvent(QKeyEvent* e) {
    if (pickerTapKey(e) && m_onTap) m_onTap();
    else QWidget::keyPressEvent(e);
}

void LibraryDayPickerField::focusInEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }
void LibraryDayPickerField::focusOutEvent(QFocusEvent* e) { focus_ring::noteFocus(this, e); }

void LibraryDayPickerField::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void LibraryDayPickerField::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

// ---- LibraryInputField ----

LibraryInputField::LibraryInputField(const QString& label, const QString& hint, Keyboard keyboard, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(ui::text(label, ui::TextStyle::of(12, 700, ClientColors::textSecondary()), this));
    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(hint);
    m_input->setMinimumHeight(px(38));
    m_input->setFont(ui::TextStyle::of(13.5, 500).font());
    // The validator turns away letters and numbers above 100000, but the field can still be empty,
    // so a caller that converts text() must allow for that.
    if (keyboard == Keyboard::number) {
        m_input->setValidator(new QIntValidator(0, 100000, m_input));
        m_input->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    column->addWidget(m_input);
    setFocusProxy(m_input);
}

QString LibraryInputField::text() const { return m_input->text(); }
void LibraryInputField::setText(const QString& text) { m_input->setText(text); }

// ---- DurationWeeksStepper ----

DurationWeeksStepper::DurationWeeksStepper(int value, int min, int max, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), m_value(value), m_min(min), m_max(max), m_onChanged(std::move(onChanged)) {
    // The value is taken as given, here and in setValue, so the caller keeps it within [min, max];
    // min must not exceed max, or the clamp in typed() is undefined.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(4), px(3), px(10), px(3));
    row->setSpacing(px(2));
    const auto sign = [this](bool plus) {
        return [this, plus](QPainter& p, const QRectF& box, bool hovered) {
            // Read at paint time, so an update() is enough to show a new limit. The conditions
            // must agree with canMinus and canPlus in refresh(), or a button could look usable and
            // do nothing. With a minimum of 1, minus is dimmed at 1 and active from 2.
            const bool active = plus ? m_value < m_max : m_value >= m_min + 1;
            p.setRenderHint(QPainter::Antialiasing);
            if (active && hovered) {
                p.setPen(Qt::NoPen);
                p.setBrush(ClientColors::fg(0.07));
                p.drawEllipse(box.adjusted(1, 1, -1, -1));
            }
            p.setPen(QPen(active ? ClientColors::textPrimary() : ClientColors::textTertiary(), pxF(1.8), Qt::SolidLine, Qt::RoundCap));
            const QPointF c = box.center();
            const double h = pxF(5);
            p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
            if (plus) p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
        };
    };
    m_minus = new builder_paint::PaintedButton(sign(false), {}, this);
    m_minus->setObjectName(QStringLiteral("weeksMinus"));
    m_minus->setFixedSize(px(28), px(28));
    m_plus = new builder_paint::PaintedButton(sign(true), {}, this);
    m_plus->setObjectName(QStringLiteral("weeksPlus"));
    m_plus->setFixedSize(px(28), px(28));
    m_field = new QLineEdit(QString::number(value), this);
    m_field->setObjectName(QStringLiteral("weeksField"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFixedWidth(px(38));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0; font-weight: 700; }"));
    m_unit = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textSecondary()), this);
    row->addWidget(m_minus);
    row->addWidget(m_field);
    row->addWidget(m_unit);
    row->addWidget(m_plus);
    // textEdited fires for user input but not for setText(), so the text that setValue writes does
    // not come back here as a new edit.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& t) { typed(t); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { typed(m_field->text()); });
    refresh();
}

QString DurationWeeksStepper::unitText() const { return m_unit->text(); }

// Reports a change without storing it; m_value moves when the owner answers with setValue. With a
// range of 1 to 52 and a value of 8, typing "6" reports 6; going on to "60" reports 52, and
// setValue(52) then rewrites the field. Text that is no whole number, such as a field emptied in
// mid-edit, reports nothing.
void DurationWeeksStepper::typed(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return;
    const int clamped = std::clamp(n, m_min, m_max);
    if (clamped != m_value && m_onChanged) m_onChanged(clamped);
}

// Does not call m_onChanged, so an owner may call it from that very callback without starting a
// loop.
void DurationWeeksStepper::setValue(int value) {
    m_value = value;
    const QString text = QString::number(value);
    // While the user types, the text may already equal the number; leaving it alone then keeps the
    // cursor where it is.
    if (m_field->text() != text) {
        m_field->setText(text);
        m_field->setCursorPosition(int(text.size()));
    }
    refresh();
}

void DurationWeeksStepper::refresh() {
    m_unit->setText(m_value == 1 ? AppLang::t(QStringLiteral("settimana")) : AppLang::t(QStringLiteral("settimane")));
    const bool canMinus = m_value >= m_min + 1;
    const bool canPlus = m_value < m_max;
    // At a limit the button gets an empty function, so no step leaves the range. The lambdas read
    // m_value when pressed, and like typed() they report the new number and leave storing it to
    // setValue.
    m_minus->setOnPressed(canMinus ? std::function<void()>([this] {
        if (m_onChanged) m_onChanged(m_value - 1);
    }) : std::function<void()>());
    m_plus->setOnPressed(canPlus ? std::function<void()>([this] {
        if (m_onChanged) m_onChanged(m_value + 1);
    }) : std::function<void()>());
    m_minus->setCursor(canMinus ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_plus->setCursor(canPlus ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_minus->update();
    m_plus->update();
}

void DurationWeeksStepper::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(ClientColors::fg(0.14), 1));
    p.setBrush(ClientColors::fg(0.03));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

// ---- the workout picker ----

QScrollArea* clearScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setAutoFillBackground(false);
    // The viewport has a background of its own, so it must be switched off as well for what lies
    // below to show through.
    area->viewport()->setAutoFillBackground(false);
    return area;
}

// The shape is a disc with an equal disc cut out of it, moved right by 38 % and up by 22 %, which
// leaves a crescent open to the upper right. At 18 pixels the 12 % inset gives a disc of about
// 13.7, and the cut moves by about 5.2 and 3.
QWidget* restDayMark(const QColor& color, double size, QWidget* parent) {
    class Mark : public QWidget {
    public:
        Mark(QColor c, double s, QWidget* p) : QWidget(p), m_color(c) { setFixedSize(px(s), px(s)); }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(width() * 0.12, height() * 0.12, -width() * 0.12, -height() * 0.12);
            QPainterPath disc;
            disc.addEllipse(r);
            QPainterPath bite;
            bite.addEllipse(r.translated(r.width() * 0.38, -r.height() * 0.22));
            p.fillPath(disc.subtracted(bite), m_color);
        }

    private:
        QColor m_color;
    };
    return new Mark(color, size, parent);
}

// Both sides are lowercased and matches keep the given order. The query is not trimmed, so a space
// is searched for like any other character.
QList<QJsonObject> workoutsMatching(const QList<QJsonObject>& workouts, const QString& query) {
    const QString q = query.toLower();
    if (q.isEmpty()) return workouts;
    QList<QJsonObject> out;
    for (const QJsonObject& w : workouts)
        if (json::textOf(w.value(L("title"))).toLower().contains(q)) out.append(w);
    return out;
}

// The list and the id are taken by value, so they live in the coroutine's frame while the dialog
// is open. context is a plain pointer that build reads again, so it must still be valid when the
// dialog is built.
QCoro::Task<std::optional<QString>> pickWorkoutDialog(QWidget* context, QList<QJsonObject> workouts,
                                                      std::optional<QString> currentId) {
    std::function<QWidget*(const DialogRoute<QString>&)> build = [workouts, currentId, context](const DialogRoute<QString>& route) -> QWidget* {
        auto* content = new QWidget();
        content->setObjectName(QStringLiteral("pickWorkoutDialog"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(px(8));
        auto* model = new QStandardItemModel(content);
        auto* list = new QListView(content);
        list->setObjectName(QStringLiteral("pickWorkoutList"));
        auto* empty = ui::text(AppLang::t(QStringLiteral("Nessun workout trovato")),
                               ui::TextStyle::of(13, 500, ClientColors::textTertiary()), content);
        empty->setObjectName(QStringLiteral("pickWorkoutEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        // Rebuilds the rows from the full list rather than from the rows now shown, so deleting
        // letters from the search brings workouts back.
        const auto fill = [workouts, currentId, model, list, empty](const QString& query) {
            model->clear();
            for (const QJsonObject& w : workoutsMatching(workouts, query)) {
                auto* item = new QStandardItem(json::textOf(w.value(L("title"))));
                const QString id = json::textOf(w.value(L("id")));
                item->setData(id, pickIdRole);
                item->setData(AppLang::tArgs(QStringLiteral("{n} esercizi"), {{QStringLiteral("n"), pickerExerciseCount(w)}}), pickSubtitleRole);
                // If currentId names a workout that is not in the list, no row is marked, and
                // neither is the rest row, which needs currentId to be unset.
                item->setData(currentId && *currentId == id, pickSelectedRole);
                model->appendRow(item);
            }
            const bool none = model->rowCount() == 0;
            // Exactly one of the two is visible. They share a box of fixed height, so the dialog
            // keeps its size while the search narrows the list.
            list->setVisible(!none);
            empty->setVisible(none);
        };
        auto* search = new AppSearchField(AppLang::t(QStringLiteral("Cerca workout...")), fill, nullptr, true, content);
        search->setObjectName(QStringLiteral("pickWorkoutSearch"));
        column->addWidget(search);
        const bool restSelected = !currentId.has_value();
        QWidget* restIcon = restDayMark(restSelected ? AppColors::primary() : ClientColors::textTertiary());
        // route is captured by value, as in choose below: the row outlives the call of build, and
        // the reference passed to it may not.
        auto* rest = new LibraryPickerRow(restIcon, AppLang::t(QStringLiteral("Riposo")), QString(), restSelected,
                                          [route] { route.pop(kRestPick); }, content);
        rest->setObjectName(QStringLiteral("pickWorkoutRest"));
        column->addWidget(rest);
        auto* divider = new QWidget(content);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
        column->addWidget(divider);
        auto* box = new QWidget(content);
        // The box gets 45 % of the window's height: 1000 gives 450. Without a window to measure,
        // px(800) stands in.
        const int windowHeight = context && context->window() ? context->window()->height() : px(800);
        box->setFixedHeight(int(windowHeight * 0.45));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        list->setModel(model);
        // setItemDelegate does not take ownership, so the list is made the delegate's parent.
        list->setItemDelegate(new WorkoutPickDelegate(list));
        list->setFrameShape(QFrame::NoFrame);
        list->setMouseTracking(true);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Qt's own selection is off because the mark comes from pickSelectedRole: it shows the
        // day's present workout, and a click closes the dialog instead of moving it.
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setCursor(Qt::PointingHandCursor);
        list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        const auto choose = [route](const QModelIndex& index) { route.pop(index.data(pickIdRole).toString()); };
        QObject::connect(list, &QListView::clicked, list, choose);
        QObject::connect(list, &QListView::activated, list, choose);
        boxColumn->addWidget(list);
        boxColumn->addWidget(empty, 1);
        column->addWidget(box);
        fill(QString());
        AppDialogBoxOptions options;
        options.maxWidth = 520;
        return new AppDialogBox(AppLang::t(QStringLiteral("Scegli il workout")), content, options);
    };
    co_return co_await showAppDialogBox<QString>(context, build);
}
