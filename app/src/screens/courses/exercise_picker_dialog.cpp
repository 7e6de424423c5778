/*
 * Lets the user put together an ordered list of exercises from a library and gives the result back
 * through an awaitable call. showExercisePicker presents the dialog as a modal, and the dialog
 * works on its own copy of the selection until confirm or dismiss reports once through m_onDone.
 * The library side goes from filter and query through refilter, which computes the shown library
 * positions and feeds them to a list model that reads the dialog's data in place. The selected
 * side is redrawn from m_selected by rebuildSelected whenever an entry is added, removed or moved,
 * so a card's index holds only until the next rebuild. New exercises come from a bottom sheet and
 * are appended to the library, not to the selection.
 */
#include "screens/courses/exercise_picker_dialog.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "icons/app_glyph.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "models/course_records.h"
#include "screens/courses/course_form_controls.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/calendar_paint.h"
#include "widgets/elided_label.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"
#include "widgets/search_field.h"
#include "widgets/wrap_layout.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

namespace cp = calendar_paint;
namespace cf = course_form;

// In logical pixels. The delegate's text ends 40 below the row's top and its card ends at 44, so a
// smaller value would cut into the second line.
constexpr int kExercisePickerRowHeight = 46;

QLabel* pickerCaption(const QString& text, QWidget* parent) { return courseMicroLabel(text, parent); }

// The confirm button, filled with the course type's colour.
class TintCta : public KitPressable {
public:
    TintCta(QColor color, std::function<void()> onTap, QWidget* parent) : KitPressable(parent), m_color(std::move(color)) {
        setOnPressed(std::move(onTap));
        setFixedHeight(px(46));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The label is painted, not held by a child label, so it is also set as the accessible name;
    // without that, assistive tools would have no text to read.
    void setLabel(const QString& label) {
        m_label = label;
        setAccessibleName(label);
        update();
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = cp::beginLogical(p, *this);
        p.setPen(Qt::NoPen);
        p.setBrush(isHovered() ? m_color.darker(110) : m_color);
        p.drawRoundedRect(box, 14, 14);
        cp::drawLine(p, box, m_label, cp::font(14, 800), Qt::white, Qt::AlignCenter);
    }

private:
    QColor m_color;
    QString m_label;
};

}  // namespace

// The library rows: the shown positions of the index.
class LibraryModel : public QAbstractListModel {
public:
    explicit LibraryModel(QObject* parent) : QAbstractListModel(parent) {}
    // Stores both pointers without copying, so the index and the rows must outlive their use here.
    // refilter calls this after each change of either one; the reset makes the view drop its old
    // rows and read the new count.
    void reset(const cf::ExerciseLibraryIndex* index, const std::vector<int>* rows) {
        beginResetModel();
        m_index = index;
        m_rows = rows;
        endResetModel();
    }
    // A valid parent gets no rows because the list is flat, and a model that has not been reset
    // yet counts as empty.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() || !m_rows ? 0 : int(m_rows->size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_index || !m_rows || index.row() < 0 || index.row() >= int(m_rows->size())) return {};
        // Two steps of lookup: the view's row picks an entry of m_rows, and that entry is the
        // position in the whole library. With rows {4, 9}, row 1 reads library item 9.
        const QJsonObject& e = m_index->items().at((*m_rows)[index.row()]);
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return e.value(QLatin1StringView("name")).toString();
        // The muscle group travels under UserRole so that the delegate can draw it as the second
        // line.
        if (role == Qt::UserRole) return e.value(QLatin1StringView("muscle_group")).toString();
        return {};
    }

private:
    // Both pointers are borrowed from the dialog and stay null until the first reset.
    const cf::ExerciseLibraryIndex* m_index = nullptr;
    const std::vector<int>* m_rows = nullptr;
};

namespace {

class LibraryDelegate : public QStyledItemDelegate {
public:
    LibraryDelegate(QColor color, QObject* parent) : QStyledItemDelegate(parent), m_color(std::move(color)) {}
    // The same size for each row, which the list's uniform item sizes setting relies on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(px(200), px(kExercisePickerRowHeight)); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const double s = WindowMetrics::scale();
        // The view hands over a rectangle in scaled pixels. Dividing by the scale and then scaling
        // the painter lets all numbers below be logical ones: at scale 1.5 a row 69 high becomes
        // 46, and the card inside it 42.
        const QRectF r(option.rect.left() / s, option.rect.top() / s, option.rect.width() / s, option.rect.height() / s);
        painter->scale(s, s);
        const QRectF box = r.adjusted(0, 2, 0, -2);
        const bool hover = option.state & QStyle::State_MouseOver;
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover ? ClientColors::fg(0.06) : ClientColors::fg(0.025));
        painter->drawRoundedRect(box, 10, 10);
        // The 50 taken off the width are 12 of left inset and 38 kept free on the right. The plus
        // icon starts 30 from the right edge, which leaves 8 between text and icon.
        cp::drawLine(*painter, QRectF(box.left() + 12, box.top() + 5, box.width() - 50, 18), index.data(Qt::DisplayRole).toString(),
                     cp::font(13, 700), ClientColors::textPrimary());
        cp::drawLine(*painter, QRectF(box.left() + 12, box.top() + 22, box.width() - 50, 16), index.data(Qt::UserRole).toString(),
                     cp::font(11.5, 500), ClientColors::textSecondary());
        IconLibrary::paintTinted(*painter, QRectF(box.right() - 30, box.center().y() - 9, 18, 18),
                                 IconLibrary::setIconPath(QStringLiteral("plus-circle")), m_color);
        painter->restore();
    }

private:
    QColor m_color;
};

// A small captioned numeric input of a chosen entry.
QLineEdit* pickerMiniInput(const QString& caption, const QString& value, QWidget* parent, QVBoxLayout** column) {
    // The layout is made without a parent and handed out through column; the caller must add it to
    // a layout, which then owns it. The label and the input belong to parent from the start.
    auto* box = new QVBoxLayout();
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(px(2));
    auto* label = ui::text(caption, ui::TextStyle::of(10, 700, ClientColors::textSecondary()), parent);
    FormFieldLook look;
    look.padY = 4;
    look.padX = 6;
    look.fontPx = 12.5;
    look.radius = 8;
    auto* input = formField(QString(), value, look);
    // The field was created without a parent, so it is given one here rather than left to the
    // later layout insertion.
    input->setParent(parent);
    input->setAlignment(Qt::AlignCenter);
    input->setFixedHeight(px(30));
    // Only a hint for on-screen keyboards; it does not stop letters typed on a hardware keyboard.
    // The typed text is turned into a number in setNumber.
    input->setInputMethodHints(Qt::ImhDigitsOnly);
    box->addWidget(label);
    box->addWidget(input);
    *column = box;
    return input;
}

}  // namespace

// One chosen entry: the drag handle, its position, the name, remove, and the three numbers.
class PickerEntryCard : public QWidget {
public:
    PickerEntryCard(ExercisePickerDialog* dialog, int index, const QJsonObject& entry, const QColor& color, QWidget* parent)
        : QWidget(parent), m_dialog(dialog), m_index(index) {
        // The name carries the zero-based index while the badge shows index + 1, so the first card
        // is exercise_0_… and shows 1.
        setObjectName(QStringLiteral("exercise_%1_%2").arg(index).arg(entry.value(QLatin1StringView("name")).toString()));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 8, 8, 8, 8);
        ui::spacing(column, 6);
        // An empty label that only takes the mouse and the tooltip; its dots are drawn by the
        // card's paintEvent, and its mouse events reach the card through the event filter.
        m_handle = new QLabel(this);
        m_handle->setObjectName(QStringLiteral("exerciseDragHandle"));
        m_handle->setFixedSize(px(18), px(24));
        m_handle->setCursor(Qt::OpenHandCursor);
        m_handle->setToolTip(AppLang::t(QStringLiteral("Trascina per riordinare")));
        m_handle->installEventFilter(this);
        auto* badge = ui::text(QString::number(index + 1), ui::TextStyle::of(11.5, 900, Qt::white), this);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(px(22), px(22));
        badge->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;").arg(color.name()).arg(px(11)));
        auto* name = new ElidedLabel(entry.value(QLatin1StringView("name")).toString(), this);
        ui::TextStyle::of(13, 700, ClientColors::textPrimary()).apply(name);
        name->setFullText(entry.value(QLatin1StringView("name")).toString());
        // With an ignored width hint a long name cannot widen the card; it takes the space left
        // between the badge and the remove pill.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The index is captured by value. It stays right because each removal, addition or move
        // replaces all cards with newly numbered ones.
        auto* remove = new CoursePill(QString::fromUtf8("✕"), false, [dialog, index] { dialog->removeExercise(index); },
                                      CoursePill::Look::action, this);
        remove->setObjectName(QStringLiteral("exerciseRemove"));
        remove->setTint(ClientColors::danger());
        remove->setToolTip(AppLang::t(QStringLiteral("Rimuovi")));
        remove->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addLayout(ui::hbox({m_handle, ui::gap(6), badge, ui::gap(8), name, ui::gap(6), remove}));
        auto* numbers = new QHBoxLayout();
        numbers->setContentsMargins(px(30), 0, 0, 0);
        numbers->setSpacing(px(8));
        // The second part of each pair is the key in the entry's JSON, used both to read the
        // number here and to write it in setNumber.
        const QList<std::pair<QString, QString>> fields{
            {QStringLiteral("Sets"), QStringLiteral("sets")}, {QStringLiteral("Reps"), QStringLiteral("reps")}, {QStringLiteral("Sec"), QStringLiteral("duration")}};
        for (const auto& [caption, key] : fields) {
            QVBoxLayout* box = nullptr;
            QLineEdit* input = pickerMiniInput(caption, QString::number(cf::entryNumber(entry, key)), this, &box);
            input->setObjectName(QStringLiteral("mini_") + key);
            const QString k = key;
            // textEdited fires for the user's typing only, not for setText, so writing the stored
            // number back below does not call this handler again.
            connect(input, &QLineEdit::textEdited, this, [dialog, index, k, input](const QString& text) {
                dialog->setNumber(index, k, text);
                const QString stored = QString::number(cf::entryNumber(dialog->selected().value(index), k));
                // Shows what was really stored when it differs from the typing. A cleared field is
                // refilled at once, since a number's text is never empty, and "07" is rewritten
                // because no number prints with a leading zero. Text that already matches is left
                // alone, which keeps the cursor where it is.
                if (stored != text.trimmed()) input->setText(stored);
            });
            numbers->addLayout(box, 1);
        }
        column->addLayout(numbers);
    }
    int index() const { return m_index; }
    void setLifted(bool lifted) {
        m_lifted = lifted;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF box = cp::beginLogical(p, *this);
        // The shadow is the same box moved down by 3 and must be painted before the surface, which
        // then covers all but its lower edge.
        if (m_lifted) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 60));
            p.drawRoundedRect(box.translated(0, 3), 12, 12);
        }
        p.setPen(QPen(m_lifted ? AppColors::primary() : ClientColors::fg(0.10), 1));
        p.setBrush(ClientColors::surface());
        p.drawRoundedRect(box, 12, 12);
        // The handle's six dots.
        const QPointF h = QPointF(m_handle->x(), m_handle->y()) / WindowMetrics::scale();
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::textTertiary());
        // Three rows of two dots, at x 5 and 11 and y 6, 12 and 18 from the handle's corner, which
        // fits its 18 by 24 size.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) p.drawEllipse(h + QPointF(5 + c * 6, 6 + r * 6), 1.4, 1.4);
    }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ExercisePickerDialog* m_dialog;
    // The entry's position in the dialog's selection when the card was built; it is never updated.
    int m_index;
    QLabel* m_handle;
    // Changes the look only; m_dragging is what decides whether a release counts as a drop.
    bool m_lifted = false;
    bool m_dragging = false;
};

namespace {

// Where a drag over the chosen cards would land: the number of cards whose
// middle lies above y (in the list's coordinates).
int dropPosition(QWidget* list, int y) {
    int position = 0;
    // The order of the children cannot be used as the order of the cards, because raise() moves
    // the dragged card to the end of its parent's child list. The highest index found above y is
    // taken instead.
    for (QWidget* w : list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* card = dynamic_cast<PickerEntryCard*>(w);
        if (card && card->isVisible() && card->geometry().center().y() < y) position = std::max(position, card->index() + 1);
    }
    // Zero means before the first card. With four cards and y below the middle of the third, index
    // 2 gives 3, the gap between the third and the fourth.
    return position;
}

}  // namespace

bool PickerEntryCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_handle) return QWidget::eventFilter(watched, event);
    // The handle's other events (polish, paint, …) are no mouse events.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        // Remembered so that a release without a left press on this handle is not taken for a
        // drop.
        m_dragging = true;
        setLifted(true);
        // Keeps the lifted card and its shadow above its neighbours.
        raise();
        // The press is consumed here, and Qt then sends the matching release to the handle even
        // when the pointer has left it. No move events are handled, so the landing place is worked
        // out once, at the release.
        return true;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!m_dragging || e->button() != Qt::LeftButton) break;
        m_dragging = false;
        setLifted(false);
        QWidget* list = parentWidget();
        // The event's own position is relative to the handle, while dropPosition compares with
        // card geometry, which is relative to the list. Going through global coordinates converts
        // one into the other.
        const int y = list->mapFromGlobal(e->globalPosition().toPoint()).y();
        const int to = dropPosition(list, y);
        QPointer<ExercisePickerDialog> dialog(m_dialog);
        // The gaps directly before and after the card are its present place. For the card at index
        // 1, drops at 1 and 2 do nothing, while 0 or 3 moves it. The call replaces this card, so
        // no member is touched after it.
        if (to != m_index && to != m_index + 1) dialog->moveExercise(m_index, to);  // rebuilds the cards
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the dialog ----------------------------------------------------------------------

ExercisePickerDialog::ExercisePickerDialog(ExercisePickerInputs inputs, std::function<void(std::optional<QList<QJsonObject>>)> onDone,
                                           QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_onDone(std::move(onDone)), m_library(m_inputs.library) {
    // The initialiser list takes the library from m_inputs, since the parameter has already been
    // moved from; m_inputs must therefore stay declared before m_library in the class.
    setObjectName(QStringLiteral("exercisePickerDialog"));
    // Copies of the form's entries: closing without confirming changes nothing there.
    for (const QJsonObject& e : m_inputs.selected) m_selected.append(QJsonObject(e));
    // Must come first: refilter needs the model, the list and the empty text, and rebuildSelected
    // needs the rows layout, the count badge and the confirm button.
    buildLayout();
    refilter();
    rebuildSelected();
}

ExercisePickerDialog::~ExercisePickerDialog() = default;

void ExercisePickerDialog::buildLayout() {
    const QColor color = m_inputs.type.color;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* icon = new AppGlyphIcon(AppIcons::workout, 20, color, this);
    auto* title = ui::text(AppLang::t(QStringLiteral("Gestisci Esercizi")), ui::TextStyle::of(17, 900, ClientColors::textPrimary()), this);
    m_countBadge = ui::text(QString(), ui::TextStyle::of(12, 900, color), this);
    m_countBadge->setObjectName(QStringLiteral("pickerCount"));
    m_countBadge->setAlignment(Qt::AlignCenter);
    m_countBadge->setMinimumWidth(px(26));
    // The HexArgb form keeps the alpha of the tint; the plain colour name would drop it and give
    // an opaque badge.
    m_countBadge->setStyleSheet(QStringLiteral("background:%1;border-radius:%2px;padding:%3px %4px;")
                                    .arg(colors::withAlpha(color, 0.15).name(QColor::HexArgb))
                                    .arg(px(10))
                                    .arg(px(2))
                                    .arg(px(8)));
    auto* close = new AppCloseButton([this] { dismiss(); }, AppLang::t(QStringLiteral("Chiudi")), this);
    close->setObjectName(QStringLiteral("pickerClose"));
    auto* header = ui::hbox({icon, ui::gap(10), title, ui::gap(8), m_countBadge, ui::stretch(), close});
    ui::padding(header, 20, 14, 14, 14);
    column->addLayout(header);
    column->addWidget(ui::hairline());

    // Narrow windows: the strip above the library.
    m_tabs = new QWidget(this);
    m_tabs->setObjectName(QStringLiteral("pickerMobileTabs"));
    m_tabsText = ui::text(QString(), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()), m_tabs);
    m_tabs->setLayout(ui::hbox({ui::text(AppLang::t(QStringLiteral("Libreria")), ui::TextStyle::of(13, 800, color), m_tabs), ui::stretch(),
                                m_tabsText}));
    ui::padding(m_tabs->layout(), 20, 10, 20, 0);
    column->addWidget(m_tabs);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // Library panel.
    auto* libraryPanel = new QWidget(this);
    libraryPanel->setObjectName(QStringLiteral("pickerLibraryPanel"));
    auto* lib = new QVBoxLayout(libraryPanel);
    ui::padding(lib, 18, 14, 18, 10);
    ui::spacing(lib, 10);
    auto* create = new CoursePill(AppLang::t(QStringLiteral("Crea")), false, [this] { showCreateExerciseSheet(); },
                                  CoursePill::Look::action, libraryPanel);
    create->setObjectName(QStringLiteral("pickerCreate"));
    create->setTint(color);
    lib->addLayout(ui::hbox({pickerCaption(QStringLiteral("LIBRERIA ESERCIZI"), libraryPanel), ui::stretch(), create}));
    // The muscle chips wrap onto a second line rather than scroll or cut a name.
    auto* chipsHolder = new QWidget(libraryPanel);
    chipsHolder->setObjectName(QStringLiteral("pickerChips"));
    auto* chips = new WrapLayout(px(6), px(6), chipsHolder);
    chips->setContentsMargins(0, 0, 0, 0);
    for (const auto& [key, label] : cf::muscleFilters()) {
        const QString k = key;
        auto* chip = new CoursePill(label, key == m_filter, [this, k] { setFilter(k); }, CoursePill::Look::action, chipsHolder);
        // setFilter recognises a chip by this object name, so the prefix and the key must stay the
        // same in both places.
        chip->setObjectName(QStringLiteral("filter_") + key);
        chip->setTint(color);
        chip->setMuted(key != m_filter);
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    lib->addWidget(chipsHolder);
    auto* search = new AppSearchField(AppLang::t(QStringLiteral("Cerca...")), [this](const QString& text) { setQuery(text); }, nullptr,
                                      false, libraryPanel);
    search->setObjectName(QStringLiteral("pickerSearch"));
    lib->addWidget(search);
    m_model = new LibraryModel(this);
    m_list = new QListView(libraryPanel);
    m_list->setObjectName(QStringLiteral("pickerLibraryList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LibraryDelegate(color, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Allowed because the delegate returns one fixed size; the view can then lay out a long
    // library without asking for the size of each row.
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_list->viewport()->setAutoFillBackground(false);
    // The clicked row is a place in m_shown, not in the library, so it is translated before
    // addExercise gets it. The list has no selection; a click is the whole action.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() >= 0 && index.row() < int(m_shown.size())) addExercise(m_shown[index.row()]);
    });
    lib->addWidget(m_list, 1);
    m_empty = ui::text(AppLang::t(QStringLiteral("Nessun esercizio trovato")), ui::TextStyle::of(13, 600, ClientColors::textSecondary()),
                       libraryPanel);
    m_empty->setObjectName(QStringLiteral("pickerNoResults"));
    m_empty->setAlignment(Qt::AlignCenter);
    // Has the same stretch as the list. refilter shows exactly one of the two, so the message
    // takes over the list's space.
    lib->addWidget(m_empty, 1);
    body->addWidget(libraryPanel, 1);

    m_line = new QWidget(this);
    m_line->setFixedWidth(px(1));
    m_line->setStyleSheet(QStringLiteral("background:%1;").arg(ClientColors::fg(0.10).name(QColor::HexArgb)));
    body->addWidget(m_line);

    // Selected panel.
    m_selectedPanel = new QWidget(this);
    m_selectedPanel->setObjectName(QStringLiteral("pickerSelectedPanel"));
    auto* sel = new QVBoxLayout(m_selectedPanel);
    ui::padding(sel, 18, 14, 18, 10);
    ui::spacing(sel, 10);
    sel->addLayout(ui::hbox({pickerCaption(QStringLiteral("ESERCIZI SELEZIONATI"), m_selectedPanel), ui::stretch(),
                             ui::text(AppLang::t(QStringLiteral("Trascina per riordinare")),
                                      ui::TextStyle::of(11, 600, ClientColors::textTertiary()), m_selectedPanel)}));
    auto* scroll = new QScrollArea(m_selectedPanel);
    scroll->setObjectName(QStringLiteral("pickerSelectedScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scroll);
    rows->setObjectName(QStringLiteral("pickerSelectedRows"));
    m_selectedRows = new QVBoxLayout(rows);
    m_selectedRows->setContentsMargins(0, 0, px(4), 0);
    m_selectedRows->setSpacing(px(8));
    scroll->setWidget(rows);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    rows->setAutoFillBackground(false);
    sel->addWidget(scroll, 1);
    body->addWidget(m_selectedPanel, 1);
    column->addLayout(body, 1);

    column->addWidget(ui::hairline());
    auto* cta = new TintCta(color, [this] { confirm(); }, this);
    cta->setObjectName(QStringLiteral("pickerConfirm"));
    // Kept through a field of a more general type, which refreshCounts casts back to TintCta
    // without a check, so nothing but a TintCta may be stored here.
    m_confirm = cta;
    auto* footer = new QHBoxLayout();
    ui::padding(footer, 18, 12, 18, 14);
    footer->addWidget(cta);
    column->addLayout(footer);
}

void ExercisePickerDialog::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The limit is in logical pixels of the whole window, not of the dialog, and matches the one
    // in showExercisePicker's placement. At exactly 600 the layout is the narrow one.
    const bool wide = WindowMetrics::logicalWidth(window()) > 600;
    if (wide == m_wide && m_tabs->isHidden() == wide) return;
    m_wide = wide;
    m_tabs->setVisible(!wide);
    m_selectedPanel->setVisible(wide);
    m_line->setVisible(wide);
}

void ExercisePickerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box = cp::beginLogical(p, *this);
    p.setPen(QPen(ClientColors::fg(0.08), 1));
    p.setBrush(ClientColors::surface());
    p.drawRoundedRect(box, 20, 20);
}

// Keeps the current query; filter and query are applied together in refilter.
void ExercisePickerDialog::setFilter(const QString& key) {
    m_filter = key;
    for (CoursePill* chip : m_chips) chip->setMuted(chip->objectName() != QStringLiteral("filter_") + key);
    refilter();
}

void ExercisePickerDialog::setQuery(const QString& query) {
    m_query = query;
    refilter();
}

// The one place where m_shown is computed. It must run after each change of filter, query or
// library, because the model and the click handler both rely on these positions.
void ExercisePickerDialog::refilter() {
    m_shown = m_library.filter(m_filter, m_query);
    m_model->reset(&m_library, &m_shown);
    m_list->setVisible(!m_shown.empty());
    m_empty->setVisible(m_shown.empty());
}

// Takes a position in the whole library, not a row of the filtered list. Positions out of range
// are ignored, and the same exercise can be added more than once because nothing looks for an
// earlier entry.
void ExercisePickerDialog::addExercise(int libraryPosition) {
    if (libraryPosition < 0 || libraryPosition >= m_library.items().size()) return;
    m_selected.append(cf::exerciseEntryOf(m_library.items().at(libraryPosition)));
    rebuildSelected();
}

void ExercisePickerDialog::removeExercise(int index) {
    if (index < 0 || index >= m_selected.size()) return;
    m_selected.removeAt(index);
    // All cards are rebuilt, not just the removed one taken out, since each later card holds an
    // index and a badge that are now one too high.
    rebuildSelected();
}

// The target is a gap counted with the moved entry still in the list, as dropPosition delivers it:
// 0 is before the first entry and the list's size is after the last.
void ExercisePickerDialog::moveExercise(int from, int to) {
    cf::moveEntry(m_selected, from, to);
    rebuildSelected();
}

// Does not rebuild the cards: the number of entries is unchanged, and a rebuild would destroy the
// input the user is typing in. The key's default goes along to typedNumber, and the card then
// reads the stored value back.
void ExercisePickerDialog::setNumber(int index, const QString& key, const QString& text) {
    if (index < 0 || index >= m_selected.size()) return;
    m_selected[index].insert(key, cf::typedNumber(text, cf::entryDefault(key)));
}

void ExercisePickerDialog::rebuildSelected() {
    ui::clear(m_selectedRows);
    QWidget* rows = m_selectedRows->parentWidget();
    if (m_selected.isEmpty()) {
        auto* icon = new AppGlyphIcon(AppIcons::workout, 28, ClientColors::textTertiary(), rows);
        auto* text = ui::text(AppLang::t(QStringLiteral("Seleziona esercizi dalla libreria")),
                              ui::TextStyle::of(13, 600, ClientColors::textSecondary()), rows);
        text->setObjectName(QStringLiteral("pickerSelectedEmpty"));
        // One part of stretch above and two below place the hint a third of the way down the free
        // space.
        m_selectedRows->addStretch(1);
        m_selectedRows->addWidget(icon, 0, Qt::AlignHCenter);
        m_selectedRows->addWidget(text, 0, Qt::AlignHCenter);
        m_selectedRows->addStretch(2);
    } else {
        for (int i = 0; i < m_selected.size(); ++i)
            m_selectedRows->addWidget(new PickerEntryCard(this, i, m_selected.at(i), m_inputs.type.color, rows));
        // Takes up the spare height so that a few cards stay packed at the top.
        m_selectedRows->addStretch(1);
    }
    // Run on both branches, so the badge, the button and the narrow strip follow the list, also
    // when it becomes empty.
    refreshCounts();
}

void ExercisePickerDialog::refreshCounts() {
    const QString n = QString::number(m_selected.size());
    m_countBadge->setText(n);
    static_cast<TintCta*>(m_confirm)->setLabel(confirmLabel());
    m_tabsText->setText(AppLang::tArgs(QStringLiteral("{n} selezionati"), {{QStringLiteral("n"), n}}));
}

QString ExercisePickerDialog::confirmLabel() const {
    return AppLang::tArgs(QStringLiteral("Conferma ({n})"), {{QStringLiteral("n"), QString::number(m_selected.size())}});
}

// m_done is shared with dismiss, so m_onDone runs at most once however often either is called. An
// empty selection is still passed as a list, which the caller can tell from the nullopt of
// dismiss.
void ExercisePickerDialog::confirm() {
    if (m_done) return;
    m_done = true;
    if (m_onDone) m_onDone(m_selected);
}

// Reports nullopt, so edits made in the dialog's copy are dropped with it.
void ExercisePickerDialog::dismiss() {
    if (m_done) return;
    m_done = true;
    if (m_onDone) m_onDone(std::nullopt);
}

// --- the new exercise sheet ----------------------------------------------------------

namespace {

class NewExerciseSheet : public QWidget {
public:
    NewExerciseSheet(std::function<QCoro::Task<QJsonObject>(QJsonObject)> onCreate, std::function<void(QJsonObject)> onCreated)
        : m_onCreate(std::move(onCreate)), m_onCreated(std::move(onCreated)) {
        setObjectName(QStringLiteral("newExerciseSheet"));
        auto* column = new QVBoxLayout(this);
        ui::padding(column, 22, 20, 22, 22);
        ui::spacing(column, 12);
        column->addWidget(ui::text(AppLang::t(QStringLiteral("Nuovo Esercizio")), ui::TextStyle::of(18, 900, ClientColors::textPrimary()), this));
        m_name = formField(AppLang::t(QStringLiteral("es. Squat")));
        m_name->setObjectName(QStringLiteral("newExerciseName"));
        column->addWidget(labelledField(AppLang::t(QStringLiteral("Nome")), m_name));
        m_group = formField(AppLang::t(QStringLiteral("es. Gambe")));
        m_group->setObjectName(QStringLiteral("newExerciseGroup"));
        column->addWidget(labelledField(AppLang::t(QStringLiteral("Gruppo muscolare")), m_group));
        const QList<AppDropdownItem> kinds{{QStringLiteral("bodyweight"), AppLang::t(QStringLiteral("Corpo libero"))},
                                           {QStringLiteral("weight_reps"), AppLang::t(QStringLiteral("Peso & Ripetizioni"))},
                                           {QStringLiteral("cardio"), QStringLiteral("Cardio")}};
        // The handler writes the picked value back into the control, from which create() later
        // reads it. It captures this because m_kind is not assigned yet while the constructor is
        // running.
        m_kind = new AppDropdown(QStringLiteral("bodyweight"), kinds, [this](const QVariant& v) { m_kind->setValue(v); }, this);
        m_kind->setObjectName(QStringLiteral("newExerciseType"));
        m_kind->setExpanded(true);
        column->addWidget(labelledField(AppLang::t(QStringLiteral("Tipo")), m_kind));
        m_create = new AppActionButton(QStringLiteral("CREA"), [this] { create(); }, AppActionVariant::primary, this);
        m_create->setObjectName(QStringLiteral("newExerciseCreate"));
        m_create->setIcon(std::nullopt);
        column->addSpacing(px(4));
        column->addWidget(m_create);
        setMinimumWidth(px(360));
    }

private:
    // The button drops the returned task, so a failure has no caller to reach and is handled in
    // here. A second press while a request is running, an empty name or a missing onCreate ends it
    // without a request.
    QCoro::Task<void> create() {
        const QString name = m_name->text().trimmed();
        if (m_busy || name.isEmpty() || !m_onCreate) co_return;
        // The sheet may be closed while the request is running. After the co_await, no member may
        // be used before this pointer has been checked.
        QPointer<NewExerciseSheet> self(this);
        m_busy = true;
        m_create->setBusy(true);
        const QJsonObject body{{"name", name}, {"muscle_group", m_group->text().trimmed()}, {"type", m_kind->value().toString()}};
        // A copy in the coroutine's frame keeps the function object alive even if the sheet and
        // its member are destroyed during the wait.
        const auto onCreate = m_onCreate;
        QJsonObject created;
        try {
            created = co_await onCreate(body);
        } catch (...) {
            // Read first, while the exception is still the current one; the text is a local and
            // needs no living sheet.
            const QString text = apiErrorText(std::current_exception());
            if (!self) co_return;
            // Unlocks the form with its input intact, so the user can try again. After a success
            // it stays locked, because the callback closes the sheet.
            m_busy = false;
            m_create->setBusy(false);
            showAppToast(this, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), text}}), ToastOptions::errorIf(true));
            co_return;
        }
        if (!self) co_return;
        // Copied for the same reason as onCreate: popping the route may take the sheet and its
        // member with it.
        const auto done = m_onCreated;
        done(created);
    }

    std::function<QCoro::Task<QJsonObject>(QJsonObject)> m_onCreate;
    std::function<void(QJsonObject)> m_onCreated;
    QLineEdit* m_name;
    QLineEdit* m_group;
    AppDropdown* m_kind;
    AppActionButton* m_create;
    bool m_busy = false;
};

}  // namespace

QCoro::Task<void> ExercisePickerDialog::showCreateExerciseSheet() {
    QPointer<ExercisePickerDialog> self(this);
    const auto onCreate = m_inputs.onCreate;
    // Copies onCreate instead of capturing the dialog, so the sheet does not depend on the dialog
    // being alive. The created exercise becomes the result of the route.
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [onCreate](const DialogRoute<QJsonObject>& route) {
        return new NewExerciseSheet(onCreate, [route](QJsonObject created) { route.pop(created); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 420;
    options.shapeRadius = 24;
    const QColor background = ClientColors::surface();
    const std::optional<QJsonObject> created = co_await showAppBottomSheet<QJsonObject>(this, build, background, options);
    // Ends here when the dialog has gone in the meantime or the sheet was closed without creating
    // anything.
    if (!self || !created) co_return;
    m_library.append(*created);
    // The new exercise passes through the current filter and query like any other, so it may not
    // appear in the list right away.
    refilter();
}

QCoro::Task<std::optional<QList<QJsonObject>>> showExercisePicker(QWidget* context, ExercisePickerInputs inputs) {
    OverlayHost* host = dialog_detail::hostFor(context);
    // Checked before the dialog is created, so no widget is left without an owner.
    if (!host) co_return std::nullopt;
    // The dialog's callback is needed before the route exists. The shared pointer gives it a slot
    // that is filled after presentModal, and the QPointer inside turns null once the route is
    // destroyed.
    auto route = std::make_shared<QPointer<OverlayRoute>>();
    auto* dialog = new ExercisePickerDialog(std::move(inputs), [route](std::optional<QList<QJsonObject>> result) {
        if (!*route) return;
        // Closing with a value means confirmed, even for an empty list; closing without one means
        // cancelled.
        if (result) (*route)->close(QVariant::fromValue(*result));
        else (*route)->close();
    });
    dialog_detail::ModalPresentation how;
    how.dim = QColor(0, 0, 0, 222);  // black 87 %
    how.placement = [](const QRect& area, QWidget* view) {
        const bool wide = WindowMetrics::logicalWidth(view->window()) > 600;
        const int margin = px(16);
        // Wide windows cap the width at 700, narrow ones use all but the margins. At scale 1, an
        // area of 1280 by 800 gives 700 by 640.
        const int w = wide ? std::min(px(700), area.width() - 2 * margin) : area.width() - 2 * margin;
        // The margin decides only for very low areas: at scale 1, 80 % is the smaller value from a
        // height of 160 upwards.
        const int h = std::min(int(area.height() * 0.8), area.height() - 2 * margin);
        QRect r(0, 0, w, h);
        r.moveCenter(area.center());
        return r;
    };
    *route = dialog_detail::presentModal(host, dialog, how);
    if (!*route) co_return std::nullopt;
    const std::optional<QVariant> value = co_await (*route)->result();
    // A close without a list ends as nullopt, so callers see one result for cancelled and can keep
    // their entries as they were.
    if (!value || !value->canConvert<QList<QJsonObject>>()) co_return std::nullopt;
    co_return value->value<QList<QJsonObject>>();
}
