/*
 * Shows the trainer's exercises as a searchable list of painted cards, with a detail sheet on tap
 * and a video menu on right click or long press. The tab owns the full list and the filtered one;
 * the model reads the filtered list through a pointer, and the delegate draws from the model's
 * roles. New exercises and new search texts go through refresh(), which filters, resets the model
 * and picks the page. The list widget reports bare row numbers, which the tab looks up in the
 * filtered list.
 */
#include "screens/trainer/exercise_tab.h"

#include "widgets/painted_list_setup.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "l10n/app_lang.h"
#include "screens/trainer/trainer_library_sheets.h"
#include "utils/exercise_media.h"
#include "widgets/app_button.h"
#include "widgets/builder/builder_exercise_card.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/exercise_detail_sheet.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/library/exercise_video_view.h"
#include "widgets/layout.h"
#include "widgets/list_card.h"
#include "widgets/search_field.h"
#include "widgets/plain_text.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;

// How long a left press must rest on a card, in milliseconds, before it counts as a long press.
constexpr int kExerciseTabHoldMs = 500;

}  // namespace

// The shown exercises as rows (the list holds them; the model only counts and names).
class ExerciseTabModel : public QAbstractListModel {
public:
    enum Role { VideoRole = Qt::UserRole + 1, MuscleRole };
    // The list is neither copied nor owned: it must outlive the model, and reset() must follow
    // each change of it.
    ExerciseTabModel(const QList<QJsonObject>* shown, QObject* parent) : QAbstractListModel(parent), m_shown(shown) {}
    // The caller has already replaced the list, so nothing stands between begin and end; the pair
    // makes the views drop their old indexes and read the rows again.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // A valid parent is a card, and cards have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown->size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        // The row is checked against the present size, as the list can shrink before reset() is
        // called.
        if (!index.isValid() || index.row() >= m_shown->size()) return {};
        const QJsonObject& e = m_shown->at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return json::textOf(e.value(L("name")));
        case Qt::ToolTipRole:
            return ui::plainToolTip(json::textOf(e.value(L("name"))));
        case MuscleRole:
            // "muscle" wins whenever the key is present, even with a null value, since only a
            // missing key is undefined. An exercise with just "muscle_group": "Petto" gives
            // "Petto".
            return json::textOf(e.value(L("muscle")).isUndefined() ? e.value(L("muscle_group")) : e.value(L("muscle")));
        case VideoRole:
            // An empty string means no video and makes the delegate draw the dumbbell.
            return exercise_media::exerciseVideoUrl(e).value_or(QString());
        default:
            return {};
        }
    }

private:
    const QList<QJsonObject>* m_shown;
};

namespace {

// One exercise card: the 40 px thumbnail (the clip's still, or the dumbbell
// in the accent colour), the name, the muscle text and a chevron.
class ExerciseCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The height is the same for each card, whatever its text; paint() cuts long texts to fit.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {px(280), px(68)}; }
    // Positions derive from the rectangle that list_card::paint returns, not from option.rect. The
    // painter is saved and restored because the view goes on to draw other cards with it.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        const QRectF card = list_card::paint(*p, option, 14);
        const QRectF thumb(card.left() + px(12), card.center().y() - px(20), px(40), px(40));
        QPainterPath round;
        round.addRoundedRect(thumb, px(10), px(10));
        const QString video = index.data(ExerciseTabModel::VideoRole).toString();
        if (!video.isEmpty()) {
            // The clip's still picture; none exists on the desktop, so the placeholder.
            p->save();
            // The rounded clip has its own save and restore; otherwise the texts and the chevron
            // would be clipped to the thumbnail.
            p->setClipPath(round);
            ExerciseVideoPlaceholder::paintInto(*p, thumb);
            p->restore();
        } else {
            p->fillPath(round, builder_paint::withAlpha(AppColors::primary(), 0.12));
            builder_paint::dumbbell(*p, thumb.adjusted(px(10), px(12), -px(10), -px(12)), AppColors::primary());
        }
        // Runs from 12 right of the thumbnail to 40 before the card's edge. With px taken as one
        // to one and a card from 0 to 400, the thumbnail covers 12 to 52 and the text 64 to 360, a
        // width of 296.
        const QRectF text(thumb.right() + px(12), card.top(), card.right() - px(40) - thumb.right() - px(12), card.height());
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString muscle = index.data(ExerciseTabModel::MuscleRole).toString();
        QFont f = option.font;
        f.setPixelSize(px(14));
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(ClientColors::textPrimary());
        const QFontMetrics fm(f);
        // Without a muscle the name is centred over the full height.
        if (muscle.isEmpty()) {
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(name, Qt::ElideRight, int(text.width())));
        } else {
            // The two lines meet around the middle: in a box 60 high the name sits at the bottom
            // of 0 to 31 and the muscle starts at 33, which leaves 2 between them.
            p->drawText(text.adjusted(0, 0, 0, -text.height() / 2 + px(1)), Qt::AlignBottom | Qt::AlignLeft,
                        fm.elidedText(name, Qt::ElideRight, int(text.width())));
            QFont small = option.font;
            small.setPixelSize(px(12));
            p->setFont(small);
            p->setPen(ClientColors::textTertiary());
            p->drawText(text.adjusted(0, text.height() / 2 + px(3), 0, 0), Qt::AlignTop | Qt::AlignLeft,
                        QFontMetrics(small).elidedText(muscle, Qt::ElideRight, int(text.width())));
        }
        // The box is 14 wide and starts 30 before the edge, so it ends 16 before it and stays
        // inside the 40 that the text leaves free.
        builder_paint::chevron(*p, QRectF(card.right() - px(30), card.center().y() - px(7), px(14), px(14)),
                               ClientColors::textTertiary(), -90);
        p->restore();
    }
};

// The card list: a tap opens, a right click or a long press asks for the video menu.
class ExerciseCardList : public QListView {
public:
    // The callbacks get the row as it stands at the time of the event; one that is not set is
    // skipped.
    std::function<void(int)> onTap;
    std::function<void(int, QPoint)> onSecondary;

    explicit ExerciseCardList(QWidget* parent) : QListView(parent) {
        setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);  // always scrolls
        setFrameShape(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
        m_hold = core::Clock::instance().createTimer(this);
        // One press raises at most one menu, however long it is held.
        m_hold->setSingleShot(true);
        m_hold->setInterval(kExerciseTabHoldMs);
        connect(m_hold, &core::ClockTimer::timeout, this, [this] {
            if (m_pressRow < 0) return;
            // Set before the callback, so the release that follows is not taken for a tap as well.
            m_held = true;
            if (onSecondary) onSecondary(m_pressRow, m_pressGlobal);
        });
    }

protected:
    // A right click is finished here and does not reach QListView. A left press is only noted: it
    // can still become a tap, a long press or a drag.
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::RightButton) {
            if (index.isValid() && onSecondary) onSecondary(index.row(), e->globalPosition().toPoint());
            return;
        }
        // Other buttons and empty space give -1, which keeps the timer, the drag check and the tap
        // out of play.
        m_pressRow = index.isValid() && e->button() == Qt::LeftButton ? index.row() : -1;
        m_pressGlobal = e->globalPosition().toPoint();
        m_held = false;
        if (m_pressRow >= 0) m_hold->start();
        QListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Beyond 8 units the press counts as a drag and gives up both hold and tap. Moving 5 right
        // and 4 down adds up to 9 and cancels; 5 and 3 make 8 and do not.
        if (m_pressRow >= 0 && (e->globalPosition().toPoint() - m_pressGlobal).manhattanLength() > px(8)) {
            m_hold->stop();
            m_pressRow = -1;
        }
        QListView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_hold->stop();
        // The row moves to a local and the field is cleared first, so the press is already over
        // when the base class handles the release.
        const int row = m_pressRow;
        m_pressRow = -1;
        QListView::mouseReleaseEvent(e);
        const QModelIndex index = indexAt(e->position().toPoint());
        // A tap needs press and release on the same card with no long press in between.
        if (!m_held && row >= 0 && index.isValid() && index.row() == row && onTap) onTap(row);
        m_held = false;
    }
    // Return, Enter and Space open the current card (the kit's row opening).
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Menu && currentIndex().isValid() && onSecondary) {
            // The Menu key has no pointer position, so the centre of the current card, in screen
            // coordinates, stands in for it.
            onSecondary(currentIndex().row(), viewport()->mapToGlobal(visualRect(currentIndex()).center()));
            return;
        }
        QListView::keyPressEvent(e);
    }

private:
    core::ClockTimer* m_hold = nullptr;
    // Is -1 while no left press on a card is being followed.
    int m_pressRow = -1;
    QPoint m_pressGlobal;
    bool m_held = false;
};

}  // namespace

// Builds the search row and a stack of two pages. refresh() comes last because it needs both the
// model and the stack.
ExerciseTab::ExerciseTab(core::ProviderContainer& container, QList<QJsonObject> exercises, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)), m_exercises(std::move(exercises)) {
    setObjectName(QStringLiteral("exerciseTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(20), px(8), px(20), 0);
    column->setSpacing(px(10));
    auto* top = new QHBoxLayout;
    top->setSpacing(px(8));
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca esercizi...")), [this](const QString& t) {
        // Stored before the owner is told, so an owner that answers by calling setSearch() with
        // the same text is stopped by its first check.
        m_options.search = t;
        if (m_options.onSearchChanged) m_options.onSearchChanged(t);
        refresh();
    });
    m_search->setObjectName(QStringLiteral("exerciseTabSearch"));
    m_search->setText(m_options.search);
    top->addWidget(m_search, 1);
    auto* add = new AppActionIconButton(AppIcons::add, [this] {
        if (m_options.onCreate) m_options.onCreate();
    });
    add->setObjectName(QStringLiteral("exerciseTabCreate"));
    add->setTip(AppLang::t(QStringLiteral("Nuovo esercizio")));
    add->setButtonSize(44);
    m_create = add;
    top->addWidget(add);
    column->addLayout(top);

    m_body = new QStackedWidget(this);
    // Points at the member m_shown, whose address stays the same while refresh() replaces its
    // content.
    m_model = new ExerciseTabModel(&m_shown, this);
    auto* list = new ExerciseCardList(m_body);
    list->setObjectName(QStringLiteral("exerciseTabCards"));
    list->setModel(m_model);
    list->setItemDelegate(new ExerciseCardDelegate(list));
    list->onTap = [this](int row) { openDetail(row); };
    list->setAccessibleName(AppLang::t(QStringLiteral("Esercizi")));
    // Rows opened through this helper end in the same onTap as a mouse tap.
    painted_list::openRows(list, {[list](const QModelIndex& index) {
                                      if (list->onTap) list->onTap(index.row());
                                  },
                                  14, QMarginsF(0, 4, 0, 4)});
    list->onSecondary = [this](int row, QPoint at) { openVideoMenu(row, at); };
    m_view = list;
    // Added first, so the list is page 0 and the note page 1; refresh() and showsEmptyNote() rely
    // on these numbers.
    m_body->addWidget(list);
    auto* none = ui::text(AppLang::t(QStringLiteral("Nessun esercizio")), ui::TextStyle::of(14, 500, ClientColors::textSecondary()));
    none->setObjectName(QStringLiteral("exerciseTabEmpty"));
    m_empty = library_sheets::emptyTabNote(none);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);
    refresh();
}

// Compares lower-case copies of the names and looks at no other field: "pan" finds "Panca Piana".
// An empty search returns the whole list, and matches keep their order.
QList<QJsonObject> ExerciseTab::matching(const QList<QJsonObject>& exercises, const QString& search) {
    if (search.isEmpty()) return exercises;
    const QString q = search.toLower();
    QList<QJsonObject> out;
    for (const QJsonObject& e : exercises)
        if (json::textOf(e.value(L("name"))).toLower().contains(q)) out.append(e);
    return out;
}

// The current search stays in force and is applied to the new list.
void ExerciseTab::setExercises(QList<QJsonObject> exercises) {
    m_exercises = std::move(exercises);
    refresh();
}

void ExerciseTab::setSearch(const QString& text) {
    // Both the stored text and the field must match before the call is dropped; if just one
    // differs, they are brought together again.
    if (m_options.search == text && m_search->text() == text) return;
    m_options.search = text;
    if (m_search->text() != text) m_search->setText(text);
    refresh();
}

void ExerciseTab::refresh() {
    m_shown = matching(m_exercises, m_options.search);
    // Has to follow the new m_shown, because the views ask for their rows again after the reset.
    m_model->reset();
    m_body->setCurrentIndex(m_shown.isEmpty() ? 1 : 0);
}

bool ExerciseTab::showsEmptyNote() const { return m_body->currentIndex() == 1; }

void ExerciseTab::openDetail(int row) {
    // The check keeps a row number that no longer fits the filtered list from reading past its
    // end.
    if (row < 0 || row >= m_shown.size()) return;
    showExerciseDetail(this, m_container, m_shown.at(row));
}

// The list's callback drops the returned task, so this runs on after the mouse or key event that
// started it.
QCoro::Task<void> ExerciseTab::openVideoMenu(int row, QPoint globalPos) {
    if (row < 0 || row >= m_shown.size()) co_return;
    QPointer<ExerciseTab> self(this);
    // A copy, since refresh() can replace m_shown while the flow is open.
    const QJsonObject exercise = m_shown.at(row);
    const std::optional<QJsonObject> reply = co_await showExerciseVideoSourceFlow(this, m_container, exercise, globalPos);
    // The tab may be gone after the wait, so self is tested before a member is used. Without a
    // reply the owner is not told of a change.
    if (self && reply && self->m_options.onChanged) self->m_options.onChanged();
}
