/*
 * Shows the exercise catalogue as a searchable, filterable list whose rows can be dragged and can
 * open an inline video preview. The model maps visible rows to catalogue positions, the delegate
 * paints them and reserves the preview's height, and the view tells taps, drags and secondary
 * clicks apart. DraggableExerciseList ties them together: search and muscle changes go through
 * applyFilter and reset the model, while a single preview widget is carried across those resets.
 * The preview's height is its full height times m_reveal, which a tween moves between 0 and 1. The
 * model's open id says which row it belongs to and outlives a filter that hides that row.
 */
#include "widgets/builder/exercise_catalogue_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "utils/muscle_groups.h"
#include "widgets/app_anim.h"
#include "widgets/app_button.h"
#include "widgets/app_menu.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/builder/builder_exercise_card.h"
#include "widgets/builder_paint.h"
#include "widgets/builder/exercise_preview.h"
#include "widgets/library/exercise_video_source.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/painted_list_setup.h"
#include "widgets/search_field.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <cmath>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
using builder_paint::withAlpha;

// Height of a row's own line before px() scaling. Painting, preview placement and the press test
// share it, so what lies below it in an entry belongs to the preview.
constexpr double kRowHeight = 54;

QColor rowColorOf(const QString& label) {
    // A blank label has no group to take an accent from, so it gets a neutral ink, black or white
    // to stand out from the theme.
    if (label.trimmed().isEmpty()) return ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 84);
    return muscleAccent(label);
}

// Paints a row and sizes its entry. It holds no preview state itself: the model says whether a row
// is open, and the callback says how much of the preview is revealed at the moment.
class CatalogueDelegate : public QStyledItemDelegate {
public:
    CatalogueDelegate(std::function<int(int)> previewHeight, QObject* parent)
        : QStyledItemDelegate(parent), m_previewHeight(std::move(previewHeight)) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        int h = px(kRowHeight);
        // With a scale of 1 and a 200 high preview at half reveal, the entry is 54 + 100 = 154
        // high.
        if (index.data(ExerciseCatalogueModel::PreviewOpenRole).toBool()) h += m_previewHeight(index.row());
        return {px(200), h};
    }

    // The view places index widgets through this as well as editors. The preview therefore starts
    // below the row's line and takes the rest of the entry, down to no height when the reveal is
    // 0.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const QRect r = option.rect;
        editor->setGeometry(r.left(), r.top() + px(kRowHeight), r.width(), r.height() - px(kRowHeight));
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Only the top part of the entry, so that hover, name and label stay put while the preview
        // below changes height.
        const QRect row(option.rect.left(), option.rect.top(), option.rect.width(), px(kRowHeight));
        const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
        // The property holds the row plus one, because an unset property reads as 0 and would
        // otherwise mark the first row as dragged.
        const bool dragged = view && view->property("draggingRow").toInt() == index.row() + 1;
        if (dragged) p->setOpacity(0.3);
        if (option.state & QStyle::State_MouseOver) p->fillRect(row, ClientColors::fg(0.04));
        // The ring on the row's own line (an open preview below is not the row).
        if (view && index == view->currentIndex() && focus_ring::visible(view))
            focus_ring::paint(*p, QRectF(row).adjusted(px(2), px(2), -px(2), -px(2)), px(8));
        const QColor color = index.data(ExerciseCatalogueModel::ColorRole).value<QColor>();
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawRoundedRect(QRectF(row.left() + px(14), row.center().y() - px(11), px(3.5), px(22)), px(1.75), px(1.75));
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString label = index.data(ExerciseCatalogueModel::LabelRole).toString();
        QFont f = option.font;
        f.setPixelSize(px(13.5));
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(ClientColors::textPrimary());
        const QRect text = row.adjusted(px(28), 0, -px(14), 0);
        const QFontMetrics fm(f);
        if (label.isEmpty()) {
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(name, Qt::ElideRight, text.width()));
        } else {
            // At a scale of 1 the name fills the band from 9 to 27 and is aligned to its bottom,
            // and the label starts at 29, so the two lines meet around the middle of the 54 high
            // row.
            p->drawText(text.adjusted(0, px(9), 0, -row.height() / 2), Qt::AlignBottom | Qt::AlignLeft,
                        fm.elidedText(name, Qt::ElideRight, text.width()));
            QFont small = option.font;
            small.setPixelSize(px(11.5));
            small.setWeight(QFont::DemiBold);
            p->setFont(small);
            p->setPen(color);
            p->drawText(text.adjusted(0, row.height() / 2 + px(2), 0, 0), Qt::AlignTop | Qt::AlignLeft, label);
        }
        // Full opacity again before the divider, so a dragged row fades without its line fading
        // too.
        p->setOpacity(1);
        // QRect::bottom() is the last row of pixels inside the rectangle, so the divider stays
        // within the entry, and below the preview when one is open.
        p->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), ClientColors::fg(0.06));
        p->restore();
    }

private:
    std::function<int(int)> m_previewHeight;
};

// The index widget under an open row: it shows the preview at its full
// height from the top and clips it, so the row's entry can grow and shrink.
class PreviewHolder : public QWidget {
public:
    // The content becomes a child of the holder and would be deleted with it. Whoever wants to
    // keep the preview must give it another parent before the view drops its index widgets.
    PreviewHolder(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content) {
        setObjectName(QStringLiteral("catalogueLivePreview"));
        content->setParent(this);
        content->show();
    }
    int contentHeight(int w) const {
        if (!m_content) return 0;
        return m_content->hasHeightForWidth() ? m_content->heightForWidth(w) : m_content->sizeHint().height();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The content gets its full height whatever the holder's own height is. The holder then
        // cuts off the lower part as a parent widget does, and the preview isn't squeezed while
        // the entry grows.
        if (m_content) m_content->setGeometry(0, 0, width(), contentHeight(width()));
    }

private:
    QPointer<QWidget> m_content;
};

// The list with its drag source and secondary click.
class CatalogueView : public QListView {
public:
    // Called with the row on a left click released over the entry it was pressed on.
    std::function<void(int)> onTap;
    // Called with the row and the global position, on the press of the right button rather than
    // its release.
    std::function<void(int, QPoint)> onSecondary;
    bool draggable = false;

    explicit CatalogueView(QWidget* parent) : QListView(parent) {
        setMouseTracking(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setFrameShape(QFrame::NoFrame);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Reached by Tab (its focus mark shows then), not by a click.
        setFocusPolicy(Qt::TabFocus);
        viewport()->setAttribute(Qt::WA_Hover);
        setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    }
    // Rows are drag sources: pressing and moving starts the drag, not a scroll.
    void setDraggable(bool on) {
        draggable = on;
        setProperty("noDragScroll", on);
        viewport()->setProperty("noDragScroll", on);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::RightButton) {
            if (index.isValid() && onSecondary) onSecondary(index.row(), e->globalPosition().toPoint());
            // The right button stops here, so it neither records a pressed row nor reaches
            // QListView.
            return;
        }
        m_pressAt = e->position().toPoint();
        // A press on the open preview or on empty space leaves -1, which rules out both a drag and
        // a tap until the next press.
        m_pressRow = index.isValid() && inRowPart(index, m_pressAt) ? index.row() : -1;
        QListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (draggable && m_pressRow >= 0 && (e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            const int row = m_pressRow;
            // Cleared before the drag starts, so that further moves can't start a second one and
            // the release doesn't count as a tap.
            m_pressRow = -1;
            dragRow(row);
            return;
        }
        QListView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Taken and cleared before the base class runs, so the pressed row doesn't linger whatever
        // the release leads to. The tap comes last because onTap may change the layout that
        // indexAt relies on.
        const int row = m_pressRow;
        m_pressRow = -1;
        QListView::mouseReleaseEvent(e);
        const QModelIndex index = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && row >= 0 && index.isValid() && index.row() == row && onTap) onTap(row);
    }

private:
    bool inRowPart(const QModelIndex& index, QPoint at) const { return at.y() - visualRect(index).top() < px(kRowHeight); }
    // Runs one drag from start to end. The cast holds only while the view's model is an
    // ExerciseCatalogueModel, which the list sets in its constructor.
    void dragRow(int row) {
        auto* m = static_cast<ExerciseCatalogueModel*>(model());
        // Held as a copy, so the drag doesn't depend on the row staying where it is in the model.
        const QJsonObject exercise = m->exerciseAt(row);
        const QRect rect = visualRect(m->index(row));
        const QPixmap picture = builder_drag::chip(this, json::textOf(exercise.value(L("name"))), px(280), 0.85, true);
        const QPoint grab = m_pressAt - rect.topLeft();
        setProperty("draggingRow", row + 1);
        viewport()->update();
        QPointer<CatalogueView> self(this);
        // The grab point is capped to 280 by 40 and then moved by 6 both ways. At a scale of 1, a
        // press at (300, 20) in a wide row becomes (280, 20) and then (286, 26), so it stays near
        // the picture even when the row is wider.
        builder_drag::run(this, exercise, picture, QPoint(std::min(grab.x(), px(280)), std::min(grab.y(), px(40))) + QPoint(px(6), px(6)));
        // The view may have been destroyed by the time the drag returns, so the row's fading is
        // undone only if it still exists.
        if (self) {
            setProperty("draggingRow", 0);
            viewport()->update();
        }
    }

    QPoint m_pressAt;
    int m_pressRow = -1;
};

}  // namespace

// ---- ExerciseCatalogueModel ----

void ExerciseCatalogueModel::setCatalogue(QList<QJsonObject> exercises) {
    // m_shown holds positions in m_catalogue, so both must change within the same reset: old
    // positions used with a new catalogue would point at other exercises or past its end.
    beginResetModel();
    m_catalogue = ExerciseCatalogue(std::move(exercises));
    m_shown = m_catalogue.shown(m_search, m_muscle);
    endResetModel();
}

void ExerciseCatalogueModel::setFilter(const QString& search, const QString& muscle) {
    // A reset rather than single row changes, which also makes the view delete its index widgets.
    // DraggableExerciseList listens for it to rescue the open preview.
    beginResetModel();
    m_search = search;
    m_muscle = muscle;
    m_shown = m_catalogue.shown(m_search, m_muscle);
    endResetModel();
}

void ExerciseCatalogueModel::setOpenPreview(const std::optional<QString>& id) {
    // The old row is looked up before m_open changes. Both rows are then announced, since the one
    // closing and the one opening each change height; -1 stands for no open id or one the filter
    // hides.
    const int before = m_open ? rowOfId(*m_open) : -1;
    m_open = id;
    const int after = m_open ? rowOfId(*m_open) : -1;
    for (int row : {before, after})
        if (row >= 0) Q_EMIT dataChanged(index(row), index(row));
}

// Searches the visible rows only, from the top, and returns the first match. An exercise that is
// filtered away gives -1 even though the catalogue still has it.
int ExerciseCatalogueModel::rowOfId(const QString& id) const {
    for (int row = 0; row < m_shown.size(); ++row)
        if (json::textOf(m_catalogue.all().at(m_shown.at(row)).value(L("id"))) == id) return row;
    return -1;
}

QJsonObject ExerciseCatalogueModel::exerciseAt(int row) const {
    // A row out of range gives an empty object, which togglePreview and openVideoMenu take as
    // nothing to do.
    if (row < 0 || row >= m_shown.size()) return {};
    return m_catalogue.all().at(m_shown.at(row));
}

// The list is flat, so a valid parent has no children.
int ExerciseCatalogueModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant ExerciseCatalogueModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown.size()) return {};
    // The visible row is translated to its catalogue position first, and groupOf takes that
    // position, not the row.
    const int at = m_shown.at(index.row());
    const QJsonObject& e = m_catalogue.all().at(at);
    switch (role) {
    case Qt::DisplayRole:
        return json::textOf(e.value(L("name")));
    case Qt::ToolTipRole:
        return json::textOf(e.value(L("name")));
    case LabelRole:
        return muscleGroupLabel(m_catalogue.groupOf(at));
    case ColorRole:
        return rowColorOf(muscleGroupLabel(m_catalogue.groupOf(at)));
    case IdRole:
        return json::textOf(e.value(L("id")));
    case ExerciseRole:
        return e;
    case PreviewOpenRole:
        // An empty id is never open, otherwise exercises without an id would all count as open
        // together.
        return m_open && !m_open->isEmpty() && json::textOf(e.value(L("id"))) == *m_open;
    default:
        return {};
    }
}

// ---- DraggableExerciseList ----

DraggableExerciseList::DraggableExerciseList(core::ProviderContainer& container, QList<QJsonObject> exercises,
                                             Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)), m_model(new ExerciseCatalogueModel(this)) {
    setObjectName(QStringLiteral("exerciseCatalogueList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(px(12), px(4), px(12), px(10));
    row->setSpacing(px(8));
    auto* filter = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& r, bool) {
            builder_paint::filter(p, r.adjusted(px(5), px(6), -px(5), -px(6)),
                                  m_filter.isEmpty() ? ClientColors::textTertiary() : AppColors::primary());
        },
        [this] { openFilterMenu(); });
    filter->setObjectName(QStringLiteral("catalogueFilterButton"));
    filter->setFixedSize(px(26), px(26));
    filter->setToolTip(AppLang::t(QStringLiteral("Filtri")));
    m_filterButton = filter;
    m_search = new AppSearchField(
        AppLang::t(QStringLiteral("Cerca esercizi...")),
        [this](const QString& text) {
            // The search text lives in m_options, where applyFilter reads it, so it must be stored
            // before the filter runs.
            m_options.search = text;
            if (m_options.onSearchChanged) m_options.onSearchChanged(text);
            applyFilter();
        },
        filter, false, header);
    m_search->setObjectName(QStringLiteral("catalogueSearch"));
    m_search->setText(m_options.search);
    row->addWidget(m_search, 1);
    if (m_options.onCreate) {
        auto* create = new AppActionIconButton(AppIcons::add, [this] {
            if (m_options.onCreate) m_options.onCreate();
        });
        create->setObjectName(QStringLiteral("catalogueCreate"));
        create->setTip(AppLang::t(QStringLiteral("Nuovo esercizio")));
        create->setButtonSize(AppSearchField::heightFor(this));
        row->addWidget(create);
    }
    column->addWidget(header);

    m_chip = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& r, bool hovered) {
            p.setPen(QPen(AppColors::primary(), 1.2));
            p.setBrush(withAlpha(AppColors::primary(), hovered ? 0.2 : 0.1));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            QFont f = p.font();
            f.setPixelSize(px(12));
            f.setWeight(QFont::Bold);
            p.setFont(f);
            p.setPen(AppColors::primary());
            // The text is read from m_filter when painting, so a filter change needs only a new
            // size and a repaint, which refreshChip does.
            p.drawText(r.adjusted(px(12), 0, -px(26), 0), Qt::AlignVCenter | Qt::AlignLeft, muscleGroupLabel(m_filter));
            builder_paint::cross(p, QRectF(r.right() - px(18), r.center().y() - px(4), px(8), px(8)), AppColors::primary());
        },
        [this] { setMuscleFilter(QString()); }, this);
    m_chip->setObjectName(QStringLiteral("catalogueFilterChip"));
    m_chip->hide();
    auto* chipRow = new QHBoxLayout();
    chipRow->setContentsMargins(px(12), 0, px(12), px(10));
    chipRow->addWidget(m_chip);
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
    column->addWidget(line);

    auto* view = new CatalogueView(this);
    view->setObjectName(QStringLiteral("catalogueView"));
    view->setDraggable(m_options.draggable);
    view->onTap = [this](int row) { togglePreview(row); };
    // The returned task isn't awaited: a QCoro task starts running at once and goes on by itself.
    view->onSecondary = [this](int row, QPoint at) { openVideoMenu(row, at); };
    view->setAccessibleName(AppLang::t(QStringLiteral("Esercizi")));
    painted_list::RowOpening opening;
    // Opening a row this way goes through the same onTap as a mouse tap, so both toggle the
    // preview alike.
    opening.open = [view](const QModelIndex& index) {
        if (view->onTap) view->onTap(index.row());
    };
    // The delegate draws the ring itself, since it must go around the row's line and not around
    // the open preview.
    opening.delegatePaintsRing = true;
    painted_list::openRows(view, std::move(opening));
    // The row number is ignored because at most one preview is open at a time. Without a preview
    // the callback returns 0 before it touches m_view, which is assigned only further down.
    view->setItemDelegate(new CatalogueDelegate(
        [this](int) {
            if (!m_preview) return 0;
            const int w = m_view->viewport()->width();
            const int full = m_preview->hasHeightForWidth() ? m_preview->heightForWidth(w) : m_preview->sizeHint().height();
            return int(std::lround(full * m_reveal));
        },
        view));
    // Opening and closing grow and shrink the entry from the top.
    m_revealTween = new AppTween(this, 180, [this](double t) {
        // The tween's 0 to 1 is mapped onto the stretch set by animateReveal. Only a run that ends
        // at 0 leads to finishClosing; one that ends at 1 leaves the preview open.
        m_reveal = AppAnim::lerp(m_revealFrom, m_revealTo, t);
        relayoutPreview();
        if (t >= 1.0 && m_revealTo <= 0.0) finishClosing();
    }, QEasingCurve::OutCubic);
    view->setModel(m_model);
    if (m_options.draggable) view->setToolTip(QString());
    m_view = view;
    column->addWidget(view, 1);

    m_empty = new QLabel(AppLang::t(QStringLiteral("Nessun esercizio")), view->viewport());
    m_empty->setObjectName(QStringLiteral("catalogueEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    ui::TextStyle::of(13, 500, ClientColors::textSecondary()).apply(m_empty);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    // A reset deletes the index widgets: the open preview is taken out first and keeps its state.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Hidden and moved under the list, the preview survives the deletion of its holder. If the
        // new filter leaves its row out it simply waits there, and it returns when a later reset
        // shows the row again.
        if (m_preview) {
            m_preview->hide();
            m_preview->setParent(this);
        }
    });
    // Put off to the next turn of the event loop, so that the view has finished its own handling
    // of the reset before it gets an index widget.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { QTimer::singleShot(0, this, [this] { placePreview(); }); });
    // Comes last because it ends in applyFilter, which uses the view, the empty label, the chip
    // and the filter button.
    setExercises(std::move(exercises));
}

// Causes two resets, one for the catalogue and one for the filter. The preview placement is then
// queued twice, and the second finds the widget in place and does nothing.
void DraggableExerciseList::setExercises(QList<QJsonObject> exercises) {
    m_model->setCatalogue(std::move(exercises));
    applyFilter();
}

void DraggableExerciseList::applyFilter() {
    m_model->setFilter(m_options.search, m_filter);
    m_empty->setVisible(m_model->rowCount() == 0);
    m_empty->setGeometry(0, px(40), m_view->viewport()->width(), px(30));
    refreshChip();
}

void DraggableExerciseList::setMuscleFilter(const QString& key) {
    // An empty key means no muscle filter, which is what the chip's cross and the first menu entry
    // pass.
    m_filter = key;
    applyFilter();
}

void DraggableExerciseList::refreshChip() {
    m_chip->setVisible(!m_filter.isEmpty());
    if (!m_filter.isEmpty()) {
        QFont f = font();
        f.setPixelSize(px(12));
        f.setWeight(QFont::Bold);
        // The painting leaves 12 free on the left and 26 on the right for the cross. At a scale of
        // 1, a text 50 wide gives a chip of 90 and so 52 for the text. The font must match the one
        // used in painting, or the label could be cut.
        m_chip->setFixedSize(QFontMetrics(f).horizontalAdvance(muscleGroupLabel(m_filter)) + px(40), px(28));
    }
    m_filterButton->setToolTip(m_filter.isEmpty() ? AppLang::t(QStringLiteral("Filtri")) : muscleGroupLabel(m_filter));
    m_filterButton->update();
    m_chip->update();
}

QCoro::Task<void> DraggableExerciseList::openFilterMenu() {
    // The list can be destroyed while the menu is open, so after the wait it is reached only
    // through this pointer.
    QPointer<DraggableExerciseList> self(this);
    QList<QPair<QVariant, QString>> choices{{QString(), AppLang::t(QStringLiteral("Tutti i muscoli"))}};
    for (const QString& g : m_model->catalogue().filterGroups()) {
        // A key such as "full-body" is shown as "Full body", while the choice keeps the key itself
        // for filtering.
        QString label = g;
        label.replace(QLatin1Char('-'), QLatin1Char(' '));
        if (!label.isEmpty()) label[0] = label[0].toUpper();
        choices.append({g, label});
    }
    AnchoredMenuOptions options;
    options.selected = QVariant(m_filter);
    const std::optional<QVariant> chosen = co_await showAnchoredMenu(m_filterButton, choices, options);
    // No choice leaves the filter as it was. That differs from the entry for all muscles, whose
    // empty string clears it.
    if (!self || !chosen) co_return;
    self->setMuscleFilter(chosen->toString());
}

void DraggableExerciseList::togglePreview(int row) {
    const QString id = m_model->exerciseAt(row).contains(QLatin1String("id"))
                           ? json::textOf(m_model->exerciseAt(row).value(QLatin1String("id")))
                           : QString();
    // Without an id the model couldn't tell which row is open, so such an exercise doesn't open; a
    // row out of range ends here too.
    if (id.isEmpty()) return;
    if (m_model->openPreview() == id) {
        if (m_closing) {
            // Tapped again while it shrinks: it grows back.
            m_closing = false;
            animateReveal(1.0);
        } else {
            closePreview();
        }
        return;
    }
    // The preview of another row goes at once, without shrinking. It has to be dropped before the
    // new id is set, because dropPreview finds the old row through the open id.
    dropPreview();
    m_model->setOpenPreview(id);
    // Set before the preview is placed, since placing it asks for the entry's height and would
    // otherwise flash it at the old reveal.
    m_reveal = 0.0;
    placePreview();
    animateReveal(1.0);
}

void DraggableExerciseList::closePreview() {
    if (!m_model->openPreview()) return;
    // Only starts the shrinking. The id stays open and the widget stays in place until
    // finishClosing, which lets another tap turn the movement round.
    m_closing = true;
    animateReveal(0.0);
}

void DraggableExerciseList::animateReveal(double to) {
    // Starts from the current reveal, so a reversal doesn't jump: a preview that has shrunk to 0.4
    // grows from 0.4 to 1, and is at 0.7 when the eased value is 0.5.
    m_revealFrom = m_reveal;
    m_revealTo = to;
    m_revealTween->restart();
}

void DraggableExerciseList::finishClosing() {
    // A tap that reversed the closing has cleared the flag, and the preview must then stay.
    if (!m_closing) return;
    m_closing = false;
    dropPreview();
    m_model->setOpenPreview(std::nullopt);
    m_reveal = 1.0;
}

// Removes the preview immediately, whether open, moving or hidden by a filter. The open id is
// cleared last because it is needed to find the row whose index widget has to go.
void DraggableExerciseList::dropPreview() {
    m_revealTween->stop();
    m_closing = false;
    if (const std::optional<QString> open = m_model->openPreview()) {
        const int at = m_model->rowOfId(*open);
        if (at >= 0) m_view->setIndexWidget(m_model->index(at), nullptr);
    }
    if (m_preview) {
        // The holder went with the index widget; a preview left over (its row filtered away) goes too.
        m_preview->hide();
        m_preview->deleteLater();
    }
    // deleteLater leaves the object alive until the event loop runs, so the pointer is cleared by
    // hand; otherwise placePreview could take the old preview for the next row.
    m_preview = nullptr;
    m_model->setOpenPreview(std::nullopt);
}

// Runs on each tween step and when the preview reports a new height. The change signal and the
// immediate layout make the view ask for the size again and move the rows below.
void DraggableExerciseList::relayoutPreview() {
    const std::optional<QString> open = m_model->openPreview();
    const int row = open ? m_model->rowOfId(*open) : -1;
    if (row < 0) return;
    const QModelIndex index = m_model->index(row);
    Q_EMIT m_model->dataChanged(index, index);
    m_view->doItemsLayout();
}

void DraggableExerciseList::placePreview() {
    const std::optional<QString> open = m_model->openPreview();
    const int row = open ? m_model->rowOfId(*open) : -1;
    if (row < 0) return;
    const QModelIndex index = m_model->index(row);
    // The row already has its preview, so a repeated call must not wrap it in a second holder.
    if (m_view->indexWidget(index)) return;
    // A filter change rebuilt the rows: the open preview keeps its state.
    InlineExercisePreview* preview = m_preview ? static_cast<InlineExercisePreview*>(m_preview.data()) : nullptr;
    if (!preview) {
        // The preview gets closePreview as its callback, so closing from inside it shrinks the
        // entry just as a tap on the row does.
        preview = new InlineExercisePreview(m_container, m_model->exerciseAt(row), [this] { closePreview(); });
        preview->setObjectName(QStringLiteral("preview-") + *open);
        connect(preview, &InlineExercisePreview::heightChanged, this, [this] { relayoutPreview(); });
        m_preview = preview;
    }
    // Both a new and a rescued preview get a fresh holder, since the former one was deleted with
    // the reset.
    m_view->setIndexWidget(index, new PreviewHolder(preview, m_view->viewport()));
    relayoutPreview();
}

QCoro::Task<void> DraggableExerciseList::openVideoMenu(int row, QPoint globalPos) {
    // Copied before the wait, because a reset in the meantime could put another exercise on this
    // row.
    const QJsonObject exercise = m_model->exerciseAt(row);
    if (exercise.isEmpty()) co_return;
    co_await showExerciseVideoSourceFlow(this, m_container, exercise, globalPos);
}
