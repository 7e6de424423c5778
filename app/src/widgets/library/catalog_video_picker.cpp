/*
 * Lets the user pick a catalogue exercise that has a video and hands the chosen entry back through
 * a callback. load() awaits the loader and stores the ranked list in m_loaded; redraw() narrows it
 * by search text, muscle and type, fills the tile model and sizes the grid. rebuildFilters() makes
 * the chips anew from m_loaded and the filter state, so a filter change calls it before redraw().
 * While m_loaded is unset, the grid is not filled and the filter bar stays hidden.
 * showExerciseCatalogVideoPicker() wraps the widget in a sheet and turns the callback into an
 * awaited result.
 */
#include "widgets/library/catalog_video_picker.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "providers/session_providers.h"
#include "l10n/app_lang.h"
#include "utils/exercise_media.h"
#include "utils/video_links.h"
#include "utils/muscle_groups.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/builder_paint.h"
#include "widgets/layout.h"
#include "widgets/library/missing_exercise_dialog.h"
#include "widgets/search_field.h"
#include "widgets/plain_text.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

namespace catalog_picker {

using L = QLatin1StringView;

// A `muscle` key wins by being present, even with an empty value; `muscle_group` is read just when
// that key is absent. The result is the canonical form, the one the muscle filter is compared
// with.
QString muscleOf(const QJsonObject& c) {
    const QJsonValue m = c.contains(L("muscle")) ? c.value(L("muscle")) : c.value(L("muscle_group"));
    const QString text = json::textOf(m);
    return text.isEmpty() ? QString() : canonicalMuscle(text);
}

// Trimmed and lower-cased, so " Forza" and "forza" count as one type and match the same filter
// value.
QString typeOf(const QJsonObject& c) { return json::textOf(c.value(L("type"))).trimmed().toLower(); }

// Keeps entries with a video and sorts them by match score, highest first, then by lower-cased
// name; entries equal in both keep the loader's order. Scores 5 "Squat", 5 "affondi" and 8 "Plank"
// come out as Plank, affondi, Squat.
QList<QJsonObject> ranked(const QList<QJsonObject>& loaded, const QString& target, const std::optional<QString>& excludeId) {
    struct Row {
        QJsonObject e;
        int score;
        QString lower;
    };
    QList<Row> rows;
    for (const QJsonObject& e : loaded) {
        if (::exerciseVideoUrlFrom(e).isEmpty()) continue;
        const QJsonValue id = e.value(L("id"));
        // With no id to exclude, entries lacking an id are dropped. With one, such entries stay
        // and only those carrying the excluded id go.
        if (!excludeId) {
            if (id.isUndefined() || id.isNull()) continue;
        } else if (!id.isUndefined() && !id.isNull() && json::textOf(id) == *excludeId) {
            continue;
        }
        const QString name = json::textOf(e.value(L("name")));
        rows.append({e, exercise_media::catalogVideoMatchScore(target, name), name.toLower()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.score != b.score ? a.score > b.score : a.lower < b.lower;
    });
    QList<QJsonObject> out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.append(r.e);
    return out;
}

// Distinct non-empty values, the most frequent first. Hash keys come in no fixed order, so the
// alphabetical tie-break is what keeps chips in the same places between rebuilds: a twice, b five
// times and c twice give b, a, c.
QStringList valuesBy(const QList<QJsonObject>& candidates, const std::function<QString(const QJsonObject&)>& key) {
    QHash<QString, int> counts;
    for (const QJsonObject& c : candidates) {
        const QString k = key(c);
        if (!k.isEmpty()) ++counts[k];
    }
    QStringList out = counts.keys();
    std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    return out;
}

// The conditions add up, and an empty one lets everything pass. The query is a case-insensitive
// substring of the name, or a substring of the canonical muscle; the type is not searched.
QList<QJsonObject> filtered(const QList<QJsonObject>& list, const QString& query, const QString& muscle, const QString& type) {
    const QString q = query.trimmed().toLower();
    QList<QJsonObject> out;
    for (const QJsonObject& c : list) {
        const QString m = muscleOf(c);
        if (!muscle.isEmpty() && m != muscle) continue;
        if (!type.isEmpty() && typeOf(c) != type) continue;
        if (!q.isEmpty() && !json::textOf(c.value(L("name"))).toLower().contains(q) && !m.contains(q)) continue;
        out.append(c);
    }
    return out;
}

// The setting is an upper limit, not a promise: at least 150 logical px go to a column, except
// that two columns remain on a narrow width. Width 700 allows 4, so setting 5 gives 4 and setting
// 3 gives 3; width 250 gives 2.
int columnsFor(int width, int setting) {
    const int n = width / 150;
    if (n < 2) return 2;
    return std::min(n, std::clamp(setting, 3, 5));
}

}  // namespace catalog_picker

namespace {

using builder_paint::withAlpha;
using L = QLatin1StringView;

// Holds the entries in display order, so a clicked row number leads back to its full object
// through at(), which yields an empty object out of range. The user role carries the muscle text
// as the entry has it, not the canonical form used for filtering.
class TileModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<QJsonObject> rows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    QJsonObject at(int row) const { return m_rows.value(row); }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const QJsonObject& c = m_rows.at(index.row());
        if (role == Qt::DisplayRole) return json::textOf(c.value(L("name")));
        if (role == Qt::ToolTipRole) return ui::plainToolTip(json::textOf(c.value(L("name"))));
        if (role == Qt::UserRole)
            return json::textOf(c.contains(L("muscle")) ? c.value(L("muscle")) : c.value(L("muscle_group")));
        return {};
    }

private:
    QList<QJsonObject> m_rows;
};

// Paints a tile without a widget per entry. `tile` is set by redraw() before each layout and must
// equal the grid size, since sizeHint() reports it for every index.
class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize tile;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return tile; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view uses one painter for all its tiles; without the save and restore, pen, brush
        // and font would leak into the next one.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool hover = option.state & QStyle::State_MouseOver;
        const QRectF r = QRectF(option.rect).adjusted(px(5), px(5), -px(5), -px(5));
        // The lower 48 px are left to the name and the muscle; the rest is the preview box.
        const QRectF box(r.left(), r.top(), r.width(), r.height() - px(48));
        QPainterPath path;
        path.addRoundedRect(box, px(12), px(12));
        p->fillPath(path, withAlpha(AppColors::primary(), 0.07));
        p->fillPath(path, QColor(0, 0, 0, 30));
        p->setPen(QPen(hover ? AppColors::primary() : ClientColors::fg(0.06), hover ? 1.5 : 1));
        p->drawPath(path);
        const QRectF circle(box.center().x() - px(18), box.center().y() - px(18), px(36), px(36));
        p->setPen(Qt::NoPen);
        p->setBrush(withAlpha(AppColors::primary(), 0.85));
        p->drawEllipse(circle);
        // The unequal insets leave a 14 by 14 px area whose middle lies 2 px right of the
        // circle's, which offsets a triangle's heavier left side.
        builder_paint::play(*p, circle.adjusted(px(13), px(11), -px(9), -px(11)), Qt::white);
        QFont f = option.font;
        f.setPixelSize(px(12.5));
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(hover ? AppColors::primary() : ClientColors::textPrimary());
        const QRectF nameBox(r.left() + px(2), box.bottom() + px(5), r.width() - px(4), px(30));
        const QString name = index.data(Qt::DisplayRole).toString();
        // The name wraps inside a 30 px high box, about two lines. Eliding at 1.8 widths rather
        // than 2 leaves room for what word wrapping wastes at the end of the first line: a 100 px
        // box takes up to 180 px of text.
        p->drawText(nameBox, Qt::TextWordWrap | Qt::AlignTop | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(name, Qt::ElideRight, int(nameBox.width() * 1.8)));
        const QString muscle = index.data(Qt::UserRole).toString();
        if (!muscle.isEmpty()) {
            QFont s = option.font;
            s.setPixelSize(px(11));
            p->setFont(s);
            p->setPen(ClientColors::textSecondary());
            p->drawText(QRectF(nameBox.left(), nameBox.bottom() + px(1), nameBox.width(), px(14)), Qt::AlignLeft | Qt::AlignTop,
                        QFontMetrics(s).elidedText(muscle, Qt::ElideRight, int(nameBox.width())));
        }
        p->restore();
    }
};

// Label and selection are captured by value in the painter, so a chip cannot change state after
// creation; rebuildFilters() replaces it instead. A trailing cross is only drawn: the whole chip
// runs the one action.
builder_paint::PaintedButton* filterChip(const QString& label, bool selected, std::function<void()> action,
                                         bool trailingCross = false) {
    auto* chip = new builder_paint::PaintedButton(
        [label, selected, trailingCross](QPainter& p, const QRectF& r, bool hovered) {
            p.setPen(QPen(selected ? AppColors::primary() : ClientColors::fg(0.08), 1));
            p.setBrush(selected ? withAlpha(AppColors::primary(), 0.12) : ClientColors::fg(hovered ? 0.08 : 0.04));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
            QFont f = p.font();
            f.setPixelSize(px(12));
            f.setWeight(selected ? QFont::Bold : QFont::Medium);
            p.setFont(f);
            p.setPen(selected ? AppColors::primary() : ClientColors::textPrimary());
            p.drawText(r.adjusted(px(12), 0, trailingCross ? -px(24) : -px(12), 0), Qt::AlignCenter, label);
            if (trailingCross)
                builder_paint::cross(p, QRectF(r.right() - px(18), r.center().y() - px(3.5), px(7), px(7)), AppColors::primary());
        },
        std::move(action));
    // Measured in bold even when the label is drawn in medium weight, so selecting a chip does not
    // change its width or shift its neighbours.
    QFont f = chip->font();
    f.setPixelSize(px(12));
    f.setWeight(QFont::Bold);
    chip->setFixedSize(QFontMetrics(f).horizontalAdvance(label) + px(trailingCross ? 40 : 26), px(30));
    chip->setObjectName(QStringLiteral("pickerChip"));
    chip->setProperty("label", label);
    chip->setProperty("selected", selected);
    return chip;
}

}  // namespace

// Creates every part up front but fetches nothing: load() has to be called separately. Loading
// text, error, empty notice and grid each sit in the stretched middle of the column, and showing
// or hiding them decides which one fills it.
CatalogVideoPicker::CatalogVideoPicker(std::optional<QString> name, CatalogVideoPickerLoader loader,
                                       std::optional<QString> excludeId, core::ProviderContainer* container,
                                       std::function<void(std::optional<QJsonObject>)> onDone, QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_loader(std::move(loader)), m_exclude(std::move(excludeId)),
      m_container(container), m_onDone(std::move(onDone)) {
    setObjectName(QStringLiteral("catalogVideoPicker"));
    // `this->` is needed because the new variable hides the method of the same name, even in its
    // own initialiser. The stored number is clamped while still 64 bits wide, so a huge value
    // cannot wrap when narrowed to int.
    if (auto prefs = this->prefs()) {
        if (auto stored = prefs->getInt(QString::fromLatin1(catalog_picker::kColsPref))) m_cols = int(std::clamp<qint64>(*stored, 3, 5));
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(px(22), px(18), px(22), px(18));
    column->setSpacing(px(10));
    auto* head = new QHBoxLayout();
    head->addWidget(ui::text(AppLang::t(QStringLiteral("Cerca dal catalogo")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()), this), 1);
    auto* close = new AppCloseButton([this] {
        if (m_onDone) m_onDone(std::nullopt);
    });
    close->setObjectName(QStringLiteral("pickerClose"));
    head->addWidget(close);
    column->addLayout(head);
    auto* line = ui::text(AppLang::t(QStringLiteral("Scegli un esercizio: il suo video verrà usato anche qui.")),
                          ui::TextStyle::of(13, 500, ClientColors::textSecondary()), this);
    line->setWordWrap(true);
    column->addWidget(line);

    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(px(8));
    m_search = new AppSearchField(AppLang::t(QStringLiteral("Cerca esercizi...")), [this](const QString& t) { setQuery(t); });
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    searchRow->addWidget(m_search, 1);
    m_colControls = new QWidget(this);
    auto* colRow = new QHBoxLayout(m_colControls);
    colRow->setContentsMargins(0, 0, 0, 0);
    colRow->setSpacing(px(2));
    // Fewer columns mean larger previews, hence the object name. The painter reads m_cols at paint
    // time and greys the sign at the limit of 3; a click there does nothing, as setCols() clamps.
    auto* minus = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& r, bool hovered) {
            const QColor c = m_cols > 3 ? (hovered ? AppColors::primary() : ClientColors::textSecondary()) : ClientColors::fg(0.2);
            QPen pen(c, px(1.8));
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(QPointF(r.center().x() - px(6), r.center().y()), QPointF(r.center().x() + px(6), r.center().y()));
        },
        [this] { setCols(m_cols - 1); }, m_colControls);
    minus->setObjectName(QStringLiteral("pickerBigger"));
    minus->setToolTip(AppLang::t(QStringLiteral("Anteprime più grandi")));
    minus->setFixedSize(px(34), px(34));
    m_colsLabel = ui::text(QString(), ui::TextStyle::of(12.5, 700, ClientColors::textSecondary()), m_colControls);
    auto* plus = new builder_paint::PaintedButton(
        [this](QPainter& p, const QRectF& r, bool hovered) {
            const QColor c = m_cols < 5 ? (hovered ? AppColors::primary() : ClientColors::textSecondary()) : ClientColors::fg(0.2);
            builder_paint::plus(p, QRectF(r.center().x() - px(6), r.center().y() - px(6), px(12), px(12)), c);
        },
        [this] { setCols(m_cols + 1); }, m_colControls);
    plus->setObjectName(QStringLiteral("pickerSmaller"));
    plus->setToolTip(AppLang::t(QStringLiteral("Più esercizi per riga")));
    plus->setFixedSize(px(34), px(34));
    colRow->addWidget(minus);
    colRow->addWidget(m_colsLabel);
    colRow->addWidget(plus);
    searchRow->addWidget(m_colControls);
    column->addLayout(searchRow);

    m_filtersBar = new QWidget(this);
    m_filtersBar->setObjectName(QStringLiteral("pickerFilters"));
    // The layout installs itself on the bar; rebuildFilters() fetches it again and casts it to
    // QVBoxLayout, so its type must stay the same.
    new QVBoxLayout(m_filtersBar);
    m_filtersBar->layout()->setContentsMargins(0, 0, 0, 0);
    m_filtersBar->layout()->setSpacing(px(6));
    m_filtersBar->hide();
    column->addWidget(m_filtersBar);

    m_loading = new QLabel(AppLang::t(QStringLiteral("Caricamento…")), this);
    ui::TextStyle::of(13, 500, ClientColors::textSecondary()).apply(static_cast<QLabel*>(m_loading));
    static_cast<QLabel*>(m_loading)->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loading, 1);
    m_error = ui::text(AppLang::t(QStringLiteral("Catalogo non raggiungibile")), ui::TextStyle::of(13.5, 600, ClientColors::danger()), this);
    m_error->setObjectName(QStringLiteral("pickerError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->hide();
    column->addWidget(m_error, 1);
    m_empty = ui::text(AppLang::t(QStringLiteral("Nessun esercizio con video")), ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()), this);
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->hide();
    column->addWidget(m_empty, 1);

    m_grid = new QListView(this);
    m_grid->setObjectName(QStringLiteral("pickerGrid"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    // Lets the view take one size for all items instead of asking for each; it holds because the
    // delegate gives every index the same tile.
    m_grid->setUniformItemSizes(true);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setFrameShape(QFrame::NoFrame);
    // Together with the hover attribute below, this delivers mouse moves without a pressed button,
    // which the delegate's highlight depends on.
    m_grid->setMouseTracking(true);
    m_grid->viewport()->setAttribute(Qt::WA_Hover);
    m_grid->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // The view does not take ownership of a delegate or a model, so both get the grid as their
    // parent and go with it.
    m_grid->setItemDelegate(new TileDelegate(m_grid));
    m_model = new TileModel(m_grid);
    m_grid->setModel(m_model);
    connect(m_grid, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_onDone) m_onDone(static_cast<TileModel*>(m_model)->at(index.row()));
    });
    m_grid->hide();
    column->addWidget(m_grid, 1);

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    auto* missing = new AppActionButton(AppLang::t(QStringLiteral("Non trovo quello che cerco")), [this] { reportMissing(); });
    missing->setObjectName(QStringLiteral("pickerMissing"));
    footer->addWidget(missing);
    column->addLayout(footer);
    // Nothing is loaded yet, so this only writes the column label and decides whether the column
    // controls show.
    redraw();
}

// Returns null without a container or when the read throws. Callers then skip loading or saving
// the column count, and the picker works on without preferences.
std::shared_ptr<core::Prefs> CatalogVideoPicker::prefs() const {
    if (!m_container) return nullptr;
    try {
        return m_container->read(prefsProvider);
    } catch (...) {
        return nullptr;
    }
}

// The picker may be destroyed while the loader runs, so each path after the await tests `self`
// before touching a member.
QCoro::Task<void> CatalogVideoPicker::load() {
    QPointer<CatalogVideoPicker> self(this);
    // Copied into the coroutine's own frame: m_loader would vanish with the picker while the call
    // is still suspended.
    CatalogVideoPickerLoader loader = m_loader;
    try {
        const QList<QJsonObject> list = co_await loader();
        if (!self) co_return;
        m_loaded = catalog_picker::ranked(list, m_name.value_or(QString()), m_exclude);
    } catch (...) {
        if (!self) co_return;
        // An unset list marks the failure: typing or resizing later makes redraw() return early,
        // so the error text stays instead of giving way to the empty notice.
        m_loaded.reset();
        m_loading->hide();
        m_error->show();
        m_grid->hide();
        m_empty->hide();
        m_filtersBar->hide();
        co_return;
    }
    m_loading->hide();
    rebuildFilters();
    redraw();
}

void CatalogVideoPicker::setCols(int n) {
    // Clamping comes before the comparison, so a step beyond 3 or 5 equals the current value and
    // causes neither a write nor a redraw.
    n = std::clamp(n, 3, 5);
    if (n == m_cols) return;
    m_cols = n;
    if (auto prefs = this->prefs()) prefs->setInt(QString::fromLatin1(catalog_picker::kColsPref), n);
    redraw();
}

void CatalogVideoPicker::setQuery(const QString& q) {
    m_query = q;
    redraw();
}

void CatalogVideoPicker::setMuscleFilter(const QString& key) {
    m_muscle = key;
    rebuildFilters();
    redraw();
}

void CatalogVideoPicker::setTypeFilter(const QString& key) {
    m_type = key;
    rebuildFilters();
    redraw();
}

// Opening or closing the panel does not change which entries match, so the tiles need no redraw.
void CatalogVideoPicker::setFiltersOpen(bool open) {
    m_filtersOpen = open;
    rebuildFilters();
}

// Counts active filters, not open rows: a muscle and a type together give "Filtri (2)".
QString CatalogVideoPicker::filtersLabel() const {
    const int n = int(!m_muscle.isEmpty()) + int(!m_type.isEmpty());
    return n == 0 ? AppLang::t(QStringLiteral("Filtri")) : AppLang::tArgs(QStringLiteral("Filtri ({n})"), {{"n", n}});
}

void CatalogVideoPicker::rebuildFilters() {
    QLayout* box = m_filtersBar->layout();
    // Deletion is deferred because a chip's own click often leads here, and its action must
    // survive until it returns. The chips in a nested row belong to the bar, not to the row's
    // layout, so they are removed one by one; a scroll area takes its chips with it.
    while (QLayoutItem* item = box->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    // No list, or a list without a single usable entry, leaves nothing to filter.
    if (!m_loaded || m_loaded->isEmpty()) {
        m_filtersBar->hide();
        return;
    }
    m_filtersBar->show();
    const int n = int(!m_muscle.isEmpty()) + int(!m_type.isEmpty());
    auto* bar = new QHBoxLayout();
    bar->setSpacing(px(6));
    auto* main = filterChip(filtersLabel(), m_filtersOpen || n > 0, [this] { setFiltersOpen(!m_filtersOpen); });
    main->setObjectName(QStringLiteral("pickerFiltersChip"));
    bar->addWidget(main);
    // While the panel is closed, active filters stay visible as chips with a cross, and a tap
    // clears that one filter.
    if (!m_filtersOpen) {
        if (!m_muscle.isEmpty()) bar->addWidget(filterChip(muscleGroupLabel(m_muscle), true, [this] { setMuscleFilter({}); }, true));
        if (!m_type.isEmpty()) bar->addWidget(filterChip(muscleGroupLabel(m_type), true, [this] { setTypeFilter({}); }, true));
    }
    bar->addStretch(1);
    static_cast<QVBoxLayout*>(box)->addLayout(bar);
    if (!m_filtersOpen) return;
    // Capturing by reference is fine for this helper because it runs only within this call. The
    // click actions outlive the call, so they copy the setter, the value and the current choice.
    const auto chipRow = [&](const QString& all, const QStringList& values, const QString& current,
                             const std::function<void(const QString&)>& set) {
        auto* scroll = new QScrollArea(m_filtersBar);
        scroll->setFixedHeight(px(36));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* inner = new QWidget();
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(px(6));
        row->addWidget(filterChip(all, current.isEmpty(), [set] { set({}); }));
        // Tapping the selected value again clears the filter: with "petto" current, its chip
        // passes an empty string, the same as the first chip of the row.
        for (const QString& v : values)
            row->addWidget(filterChip(muscleGroupLabel(v), v == current, [set, v, current] { set(v == current ? QString() : v); }));
        row->addStretch(1);
        // The row is filled before this call because the scroll area, not being resizable, sizes
        // its content from the hint it has now; chips added later would be cut off.
        scroll->setWidget(inner);
        ui::clearScrollArea(scroll);
        box->addWidget(scroll);
    };
    chipRow(AppLang::t(QStringLiteral("Tutti i muscoli")), catalog_picker::valuesBy(*m_loaded, catalog_picker::muscleOf), m_muscle,
            [this](const QString& v) { setMuscleFilter(v); });
    // Values come from the whole loaded list, not the shown one, so choosing a filter does not
    // remove the other choices. A single type would filter nothing, so its row is left out.
    const QStringList types = catalog_picker::valuesBy(*m_loaded, catalog_picker::typeOf);
    if (types.size() > 1)
        chipRow(AppLang::t(QStringLiteral("Tutti i tipi")), types, m_type, [this](const QString& v) { setTypeFilter(v); });
}

void CatalogVideoPicker::redraw() {
    // Shows the chosen setting, such as "4x4", which may be more than the columns that fit.
    m_colsLabel->setText(QStringLiteral("%1x%1").arg(m_cols));
    m_colControls->setVisible(width() >= px(560));
    if (!m_loaded) return;
    m_shown = catalog_picker::filtered(*m_loaded, m_query, m_muscle, m_type);
    static_cast<TileModel*>(m_model)->setRows(m_shown);
    m_grid->setVisible(!m_shown.isEmpty());
    m_empty->setVisible(m_shown.isEmpty());
    // The grid's width follows the picker's (margins and the scroll bar off).
    const int w = std::max(px(200), width() - px(44) - px(14));
    // columnsFor() counts in logical px, so the width is divided by the scaled size of one; the
    // inner maximum prevents a division by zero. At scale 1 a picker 860 wide gives w = 802,
    // setting 4 gives 4 columns, and tiles become 200 by 217.
    const int cols = catalog_picker::columnsFor(w / std::max(1, px(1)), m_cols);
    // The 2 px held back keep a full row slightly narrower than the grid; an exact fit could push
    // the last tile onto the next line.
    const int tileW = std::max(px(100), (w - px(2)) / cols);
    const int tileH = int(tileW / 0.92);
    auto* delegate = static_cast<TileDelegate*>(m_grid->itemDelegate());
    // The delegate's size goes in before the grid size and the forced layout, so both work from
    // the same numbers.
    delegate->tile = QSize(tileW, tileH);
    m_grid->setGridSize(QSize(tileW, tileH));
    m_grid->doItemsLayout();
}

// Column count, tile size and the visibility of the column controls all derive from the width.
void CatalogVideoPicker::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    redraw();
}

// Suggests the name the picker was opened with, or else the search text. Without a container the
// dialog cannot be shown and the call ends quietly.
QCoro::Task<void> CatalogVideoPicker::reportMissing() {
    QPointer<CatalogVideoPicker> self(this);
    const QString name = m_name ? *m_name : m_query.trimmed();
    if (!m_container) co_return;
    const bool sent = co_await showMissingExerciseDialog(this, *m_container, name);
    // A sent report closes the picker with no choice, while a cancelled one leaves it open. `self`
    // is tested before m_onDone, because the picker may have gone while the dialog was up.
    if (sent && self && m_onDone) m_onDone(std::nullopt);
}

QCoro::Task<std::optional<QJsonObject>> showExerciseCatalogVideoPicker(QWidget* view, std::optional<QString> name,
                                                                      CatalogVideoPickerLoader loader,
                                                                      std::optional<QString> excludeId,
                                                                      core::ProviderContainer* container) {
    // Captures copies, so the builder does not depend on the caller's arguments. The picker's
    // optional result becomes a pop with the entry or a plain dismissal.
    std::function<QWidget*(const DialogRoute<QJsonObject>&)> build = [=](const DialogRoute<QJsonObject>& route) -> QWidget* {
        auto* picker = new CatalogVideoPicker(name, loader, excludeId, container, [route](std::optional<QJsonObject> chosen) {
            if (chosen) route.pop(*chosen);
            else route.dismiss();
        });
        // The minimum height is 80% of the window, capped at 680 logical px: at scale 1 a window
        // 700 high gives 560, one 1000 high gives 680. Without a window, 800 is assumed.
        const int windowHeight = view && view->window() ? view->window()->height() : px(800);
        picker->setMinimumSize(px(520), std::min(px(680), int(windowHeight * 0.8)));
        // The task is not awaited: a QCoro task starts at once and runs on when its handle is
        // dropped, so the sheet can open with the loading text. load() handles its loader's
        // exceptions itself, as nobody here would receive them.
        picker->load();
        return picker;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 860;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    const QColor background = ClientColors::surface();
    const std::optional<QJsonObject> chosen = co_await showAppBottomSheet<QJsonObject>(view, build, background, options);
    co_return chosen;
}
