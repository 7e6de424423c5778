/*
 * Shows workouts as painted cards under a search field, with buttons for importing and adding.
 * Workouts from the host and typed text both end in refresh(), which fills m_shown with the
 * matches and rebuilds the model rows. A row carries its position in m_shown, and the delegate
 * reads the workout through that position, so list and model must change together. A clicked card
 * opens an action sheet, and the choice goes to the host through the callbacks in Options; nothing
 * is saved or deleted here.
 */
#include "screens/trainer/trainer_library_mobile.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "icons/iconsax_icon.h"
#include "l10n/app_lang.h"
#include "screens/trainer/trainer_library_items.h"
#include "screens/trainer/trainer_library_sheets.h"
#include "widgets/app_button.h"
#include "widgets/layout.h"
#include "widgets/library/library_table.h"
#include "widgets/list_card.h"
#include "widgets/search_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include "widgets/painted_list_setup.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;

// Position of the row's workout in m_shown, or -1 for the spacer row at the end. Set it on each
// new row: toInt() on a missing value gives 0, which would paint and open the first card.
enum CardRole { IndexRole = Qt::UserRole + 1 };

// The card list.
class CardList : public QListView {
public:
    using QListView::QListView;
};

// One workout card: the dumbbell tile, title, chips and the level pill.
class WorkoutCardDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the tab's filtered list, not a copy, so a refresh needs no call to the
    // delegate.
    WorkoutCardDelegate(const QList<QJsonObject>* shown, QObject* parent) : QStyledItemDelegate(parent), m_shown(shown) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        // The last row is the room left below the last card.
        return {px(300), index.data(IndexRole).toInt() < 0 ? px(28) : px(76)};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int at = index.data(IndexRole).toInt();
        // Leaves the spacer row (-1) blank. Returning before save() keeps the save and restore
        // calls paired.
        if (at < 0 || at >= m_shown->size()) return;
        const QJsonObject& w = m_shown->at(at);
        p->save();
        const QRectF card = list_card::paint(*p, option, 16);
        const QColor accent = AppColors::primary();
        const QRectF tile(card.left() + px(14), card.center().y() - px(20), px(40), px(40));
        QColor tint = accent;
        // Only the copy is made translucent; the dumbbell is drawn on top in the full accent.
        tint.setAlphaF(0.14f);
        p->setPen(Qt::NoPen);
        p->setBrush(tint);
        p->drawRoundedRect(tile, px(10), px(10));
        library_paint::dumbbell(*p, tile.adjusted(px(10), px(10), -px(10), -px(10)), accent);

        const QString difficulty = json::textOf(w.value(L("difficulty")));
        // Right limit for the title, moved left when a pill is drawn. With px() taken as 1:1, a
        // card from 0 to 300 and a label 40 wide: the limit starts at 286, the pill is 60 wide
        // from 226, the limit becomes 216, and the title starting at 66 gets 150.
        double right = card.right() - px(14);
        if (!difficulty.isEmpty()) {
            const QString label = library_items::levelLabel(difficulty);
            const QColor color = library_items::levelColor(difficulty);
            const QFont f = library_paint::font(11.5, 700);
            const double pw = QFontMetricsF(f).horizontalAdvance(label) + px(20);
            const QRectF pill(right - pw, card.center().y() - px(12), pw, px(24));
            QColor bg = color;
            bg.setAlphaF(0.14f);
            p->setBrush(bg);
            p->drawRoundedRect(pill, px(12), px(12));
            p->setFont(f);
            // The level's colour as it reads on its tint (the yellow darkened in the light look).
            p->setPen(text_inks::badgeInk(color, 0.14));
            p->drawText(pill, Qt::AlignCenter, label);
            right = pill.left() - px(10);
        }
        const double x = tile.right() + px(12);
        const QFont titleFont = library_paint::font(14.5, 600);
        p->setFont(titleFont);
        p->setPen(ClientColors::textPrimary());
        const QRectF title(x, card.top() + px(14), right - x, px(22));
        p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(titleFont).elidedText(json::textOf(w.value(L("title"))), Qt::ElideRight, int(title.width())));
        // Chips: the duration (when its text is not empty), then a small gap and the exercises.
        const QFont chip = library_paint::font(12, 500);
        p->setFont(chip);
        const QColor muted = ClientColors::textSecondary();
        // Running left edge of the next chip. drawChip captures it by reference and moves it on,
        // so the order of the calls is the order on screen. From 66, a duration text 40 wide ends
        // at 66 + 18 + 40 = 124, and the gap of 12 puts the exercises at 136.
        double cx = x;
        const double cy = card.top() + px(40);
        auto drawChip = [&](const AppGlyph& glyph, const QString& text) {
            paintGlyph(*p, QRectF(cx, cy + px(2), px(14), px(14)), glyph, muted);
            cx += px(18);
            p->setPen(muted);
            const double tw = QFontMetricsF(chip).horizontalAdvance(text);
            // The 2 extra units give the text some slack against clipping; cx moves on by the
            // measured width alone.
            p->drawText(QRectF(cx, cy, tw + 2, px(18)), Qt::AlignLeft | Qt::AlignVCenter, text);
            cx += tw;
        };
        const QString duration = json::textOf(w.value(L("duration")));
        if (!duration.isEmpty()) drawChip(AppIcons::activity, duration + QStringLiteral(" min"));
        const int exercises = library_items::exerciseCount(w);
        // A workout without exercises gets no chip rather than a zero.
        if (exercises > 0) {
            cx += px(12);
            drawChip(AppIcons::rowVertical, QString::number(exercises) + QStringLiteral(" es."));
        }
        p->restore();
    }

private:
    // Not owned; points at the tab's m_shown.
    const QList<QJsonObject>* m_shown;
};

}  // namespace

LibraryWorkoutTab::LibraryWorkoutTab(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("libraryWorkoutTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(8), px(20), 0);
    column->setSpacing(px(10));
    auto* top = new QHBoxLayout;
    top->setSpacing(px(8));
    // Typing tells the host first, then filters here. If the host answers by calling setQuery()
    // with the same text, the second call finds nothing changed and returns.
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca workout...")), [this](const QString& t) {
        if (m_options.onQueryChanged) m_options.onQueryChanged(t);
        setQuery(t);
    });
    m_search->setObjectName(QStringLiteral("librarySearch"));
    top->addWidget(m_search, 1);
    // The folder glyph stands in when the lookup gives no glyphs. The press handler is set
    // afterwards because it captures the button itself, which the host receives along with the
    // call.
    auto* import = new AppActionIconButton(iconsaxGlyphs(QStringLiteral("document-download")).value(0, AppIcons::folder));
    import->setObjectName(QStringLiteral("libraryMobileImport"));
    import->setToolTip(AppLang::t(QStringLiteral("Importa")));
    import->setOnPressed([this, import] {
        if (m_options.onImport) m_options.onImport(import);
    });
    top->addWidget(import);
    auto* add = new AppActionIconButton(AppIcons::add, [this] {
        if (m_options.onNewWorkout) m_options.onNewWorkout();
    });
    add->setObjectName(QStringLiteral("libraryMobileNewWorkout"));
    add->setToolTip(AppLang::t(QStringLiteral("Nuovo workout")));
    top->addWidget(add);
    column->addLayout(top);

    m_body = new QStackedWidget(this);
    m_model = new QStandardItemModel(this);
    auto* cards = new CardList(m_body);
    m_list = cards;
    m_list->setObjectName(QStringLiteral("libraryWorkoutCards"));
    m_list->setModel(m_model);
    // The view does not take ownership of a delegate, so the list is also made its parent.
    m_list->setItemDelegate(new WorkoutCardDelegate(&m_shown, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // always scrolls
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // Shared by mouse clicks and painted_list::openRows. The range check makes the spacer row do
    // nothing.
    const auto openCard = [this](const QModelIndex& index) {
        const int at = index.data(IndexRole).toInt();
        if (at >= 0 && at < m_shown.size()) showActions(m_shown.at(at));
    };
    connect(m_list, &QListView::clicked, this, openCard);
    m_list->setAccessibleName(AppLang::t(QStringLiteral("Workout")));
    painted_list::openRows(m_list, {openCard, 16, QMarginsF(0, 4, 0, 4)});
    m_body->addWidget(m_list);
    auto* none = ui::text(AppLang::t(QStringLiteral("Nessun workout")), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    none->setObjectName(QStringLiteral("libraryNoWorkouts"));
    // Second page of the stack: refresh() picks pages by number, 0 for the cards and 1 for this
    // note, so the order of the addWidget calls matters.
    m_body->addWidget(library_sheets::emptyTabNote(none));
    column->addWidget(m_body, 1);
}

// Replaces the whole list and keeps the current search applied to it.
void LibraryWorkoutTab::setWorkouts(const QList<QJsonObject>& workouts) {
    m_workouts = workouts;
    refresh();
}

void LibraryWorkoutTab::setQuery(const QString& query) {
    if (m_query == query) return;
    // Stored before the field is written, so that if setText() reports the change back, the nested
    // call returns at the check above.
    m_query = query;
    if (m_search->text() != query) m_search->setText(query);
    refresh();
}

void LibraryWorkoutTab::refresh() {
    // The text as typed (not trimmed), without regard to case.
    m_shown.clear();
    // Spaces count: "leg" finds "Leg day" and "Leg", while "leg " finds only the first. An empty
    // query keeps every workout.
    const QString q = m_query.toLower();
    for (const QJsonObject& w : m_workouts)
        if (q.isEmpty() || json::textOf(w.value(L("title"))).toLower().contains(q)) m_shown.append(w);
    m_model->clear();
    for (int i = 0; i < m_shown.size(); ++i) {
        auto* item = new QStandardItem(json::textOf(m_shown[i].value(L("title"))));
        // The position among the matches, not in m_workouts: if only the third of three workouts
        // matches, its row carries 0.
        item->setData(i, IndexRole);
        m_model->appendRow(item);
    }
    // Two matches give rows carrying 0, 1 and -1. With no match there is no spacer either, as the
    // note page is shown instead.
    if (!m_shown.isEmpty()) {
        auto* room = new QStandardItem;
        room->setData(-1, IndexRole);
        room->setFlags(Qt::NoItemFlags);  // room under the last card, no row of its own
        room->setFlags(Qt::NoItemFlags);
        m_model->appendRow(room);
    }
    m_body->setCurrentIndex(m_shown.isEmpty() ? 1 : 0);
}

// The coroutine takes its data as parameters, not captures: parameters are copied into its frame,
// while captures would go with the temporary lambda once this call returns. The workout is held by
// value, so a refresh while the sheet is open cannot change which one is acted on.
void LibraryWorkoutTab::showActions(const QJsonObject& workout) {
    [](QPointer<LibraryWorkoutTab> self, QJsonObject w) -> QCoro::Task<void> {
        const QJsonValue t = w.value(L("title"));
        const QList<library_sheets::Action> actions{
            {AppLang::t(QStringLiteral("Modifica")), NavIcons::pencil, std::nullopt, QStringLiteral("edit")},
            {AppLang::t(QStringLiteral("Assegna a un cliente")), AppIcons::userAdd, std::nullopt, QStringLiteral("assign")},
            {AppLang::t(QStringLiteral("Elimina")), AppIcons::trash, QColor(0xEF, 0x44, 0x44), QStringLiteral("delete")}};
        const QString title = t.isString() ? t.toString() : QStringLiteral("Workout");
        QWidget* context = self;
        const std::optional<QString> chosen = co_await library_sheets::showActionSheet(context, title, actions);
        // The tab may have been destroyed while the sheet was open; the QPointer is then null and
        // no member may be touched. An empty result means no action was chosen.
        if (!self || !chosen) co_return;
        // Compares the action ids, not the translated labels. A callback the host left unset makes
        // the choice do nothing, and a deleted workout's card stays until the host calls
        // setWorkouts() again.
        if (*chosen == QLatin1String("edit") && self->m_options.onEdit) self->m_options.onEdit(w);
        else if (*chosen == QLatin1String("assign") && self->m_options.onAssign) self->m_options.onAssign(w);
        else if (*chosen == QLatin1String("delete") && self->m_options.onDelete) self->m_options.onDelete(w);
    }(this, workout);
}
