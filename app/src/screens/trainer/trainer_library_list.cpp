/*
 * Shows a trainer's workouts or splits as a table of nested folders, with search, selection, drag
 * and drop and, on the desktop, a favourites rail and zoom. Folders come from a watched provider
 * and items from setItems(); both pass through reindex(), which refreshes m_tree at once or on a
 * worker, after which afterIndex() calls rebuild() to push rows and view state into the widgets.
 * Gestures change the view state and rebuild, or start a coroutine that calls the service and
 * invalidates the folder provider. Coroutines that touch the list after a wait first test a
 * QPointer to it.
 */
#include "screens/trainer/trainer_library_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/ordered_worker.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/session_providers.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/trainer_library_items.h"
#include "screens/trainer/trainer_library_sheets.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/name_order.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/library_favourites.h"
#include "widgets/library/library_marquee.h"
#include "widgets/library/library_table.h"
#include "widgets/library/library_table_view.h"
#include "widgets/search_field.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using L = QLatin1StringView;
using library::Kind;

// Ids are compared as text here, so ids taken from a payload go through this before they are
// looked up in the tree.
QString libraryIdText(const QJsonValue& v) { return json::textOf(v); }

// Turns a null or missing value into nullopt and any other value into its text. The drop rules
// rely on it: a null "fromFolderId" or "parentId" means outside any folder, and nullopt compares
// unequal to every folder id.
std::optional<QString> optText(const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) return std::nullopt;
    const QString t = json::textOf(v);
    return t;
}

// A value that is not an array gives an empty list, because toArray() then returns an empty array.
// A folder payload without "workoutIds" therefore moves no items.
QStringList textList(const QJsonValue& v) {
    QStringList out;
    for (const QJsonValue& e : v.toArray()) out.append(json::textOf(e));
    return out;
}

QColor accentOf(const QString& folderId) {
    return library::folderAccentIsSuccess(folderId) ? ClientColors::success() : AppColors::primary();
}

// The first element of the mobile split tab: a full-width button tinted
// with the accent colour, its add icon and label in the accent colour.
class CreateHeaderButton : public KitPressable {
public:
    // The label is painted by hand in paintEvent(), so it is also set as the accessible name,
    // which is where assistive tools can find it.
    CreateHeaderButton(QString label, QWidget* parent = nullptr) : KitPressable(parent), m_label(std::move(label)) {
        setObjectName(QStringLiteral("libraryCreateHeader"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(px(46));
        setAccessibleName(m_label);
    }
    QString label() const { return m_label; }

protected:
    // The same radius as the rounded rectangle in paintEvent(), so that the ring follows the
    // button's corners; change both together.
    double focusRingRadius() const override { return px(14); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = AppColors::primary();
        QColor fill = accent;
        // Pressed wins over hovered: the fill is 0.2 opaque while held down, 0.15 under the
        // pointer and 0.1 at rest.
        fill.setAlphaF(m_down ? 0.2f : (m_hovered ? 0.15f : 0.1f));
        QColor border = accent;
        border.setAlphaF(0.28f);
        p.setPen(QPen(border, 1));
        p.setBrush(fill);
        // A pen of width 1 is centred on its path, so the rectangle is pulled in by half a unit to
        // keep the whole border inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), px(14), px(14));
        QFont f = font();
        f.setPixelSize(px(14));
        f.setWeight(QFont::DemiBold);
        const double icon = px(18), gap = px(8);
        const double textWidth = QFontMetricsF(f).horizontalAdvance(m_label);
        // Icon, gap and text are centred as one block. With an icon of 18, a gap of 8, a text of
        // 94 and a width of 320, left is (320 - 18 - 8 - 94) / 2 = 100, so the icon starts at 100
        // and the text at 126.
        const double left = (width() - icon - gap - textWidth) / 2;
        paintGlyph(p, QRectF(left, (height() - icon) / 2, icon, icon), AppIcons::add, accent);
        p.setFont(f);
        p.setPen(accent);
        // The 2 extra units keep the last letter from being cut when the text is drawn slightly
        // wider than it was measured.
        p.drawText(QRectF(left + icon + gap, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }

private:
    QString m_label;
};

}  // namespace

// Builds the widgets once; later changes go through rebuild(), which relies on the page order set
// here. m_tree takes the kind from m_options because the parameter has already been moved from, so
// m_options has to stay declared before m_tree.
TrainerLibraryList::TrainerLibraryList(core::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_options(std::move(options)), m_tree(m_options.kind) {
    const bool workouts = m_options.kind == Kind::workouts;
    setObjectName(workouts ? QStringLiteral("workoutLibraryList") : QStringLiteral("splitLibraryList"));
    // On the desktop the top bar spans the rail and the list (a narrow
    // centre keeps its search field's placeholder whole), the rail and the
    // list side by side under it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(px(6));
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row, 1);

    // The rail (desktop) with the zoom slider at its foot, then a divider and a gap.
    if (m_options.desktop) {
        m_railSlot = new QWidget(this);
        auto* railBox = new QVBoxLayout(m_railSlot);
        railBox->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_railSlot);
        auto* divider = new QWidget(this);
        divider->setFixedWidth(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(ClientColors::fg(0.08).name(QColor::HexArgb)));
        row->addWidget(divider);
        row->addSpacing(px(6));
    }

    auto* main = new QWidget(this);
    m_column = new QVBoxLayout(main);
    m_column->setContentsMargins(m_options.desktop ? 0 : px(20), 0, m_options.desktop ? 0 : px(20), 0);
    m_column->setSpacing(px(6));
    row->addWidget(main, 1);

    // Top bar: the search field or the selection bar, the same height.
    m_topStack = new QStackedWidget(main);
    m_topStack->setObjectName(QStringLiteral("libraryTopBar"));
    auto* searchRow = new QWidget(m_topStack);
    auto* searchBox = new QHBoxLayout(searchRow);
    // Spanning the rail on the desktop, the row starts where the rail does.
    searchBox->setContentsMargins(m_options.desktop ? 0 : px(12), 0, m_options.desktop ? 0 : px(8), 0);
    searchBox->setSpacing(px(8));
    // The owner hears of the new text before the list applies it. If the owner answers by calling
    // setQuery() with the same text, the second call made here finds nothing to change and
    // returns.
    m_search = new AppSearchField(AppLang::t(workouts ? QStringLiteral("Cerca workout...") : QStringLiteral("Cerca split...")),
                                  [this](const QString& text) {
                                      if (m_options.onQueryChanged) m_options.onQueryChanged(text);
                                      setQuery(text);
                                  },
                                  nullptr, false, searchRow);
    m_search->setObjectName(QStringLiteral("librarySearch"));
    searchBox->addWidget(m_search, 1);
    // At the right also when the search field gives way to the empty split library.
    if (m_options.toolbar) searchBox->addWidget(m_options.toolbar, 0, Qt::AlignRight);
    // The search row must stay page 0, since rebuildTopBar() fetches it by that index.
    m_topStack->addWidget(searchRow);

    m_selectionBar = new QWidget(m_topStack);
    m_selectionBar->setObjectName(QStringLiteral("librarySelectionBar"));
    auto* bar = new QHBoxLayout(m_selectionBar);
    bar->setContentsMargins(px(12), 0, px(14), 0);
    bar->setSpacing(px(6));
    m_selectionCount = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textPrimary()), m_selectionBar);
    m_selectionCount->setObjectName(QStringLiteral("librarySelectionCount"));
    bar->addWidget(m_selectionCount);
    bar->addStretch(1);
    auto* move = new AppActionButton(AppLang::t(QStringLiteral("Sposta")), [this] {
        _showMoveDialog(QStringList(m_selectedFolders.begin(), m_selectedFolders.end()),
                        QStringList(m_selectedItems.begin(), m_selectedItems.end()));
    });
    move->setObjectName(QStringLiteral("librarySelectionMove"));
    move->setIcon(AppIcons::folder);
    auto* del = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [this] { _confirmDeleteSelected(); }, AppActionVariant::danger);
    del->setObjectName(QStringLiteral("librarySelectionDelete"));
    del->setIcon(AppIcons::trash);
    auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [this] { _exitSelect(); });
    cancel->setObjectName(QStringLiteral("librarySelectionCancel"));
    bar->addWidget(move);
    bar->addWidget(del);
    bar->addWidget(cancel);
    // Only these two are disabled when nothing is selected. Cancel is left out on purpose of the
    // list, so selection mode can be left with a count of 0 as well.
    m_selectionButtons = {move, del};
    m_topStack->addWidget(m_selectionBar);
    m_topStack->setFixedHeight(AppSearchField::heightFor(this));
    if (m_options.desktop) outer->insertWidget(0, m_topStack);
    else m_column->addWidget(m_topStack);

    // The mobile split tab starts with the create header: a split or a folder.
    if (!workouts && !m_options.desktop && m_options.onCreate) {
        auto* header = new CreateHeaderButton(AppLang::t(QStringLiteral("Crea cartella o split")), main);
        header->setOnPressed([this, header] {
            // The coroutine lambda captures nothing and gets its state as parameters. Parameters
            // are copied into the coroutine frame and live across the wait, whereas captures
            // belong to the lambda object, a temporary that is gone once the call returns.
            [](QPointer<TrainerLibraryList> self, QPointer<QWidget> anchor) -> QCoro::Task<void> {
                const QList<QPair<QVariant, QString>> choices{{QStringLiteral("split"), AppLang::t(QStringLiteral("Crea split"))},
                                                               {QStringLiteral("folder"), AppLang::t(QStringLiteral("Crea cartella"))}};
                const std::optional<QVariant> chosen = co_await showAnchoredMenu(anchor, choices);
                // The list can be destroyed while the menu is open, so it is tested before
                // anything else; an empty result means there is nothing to create.
                if (!self || !chosen) co_return;
                if (chosen->toString() == QLatin1String("folder")) co_await self->_createRootFolder();
                else if (self->m_options.onCreate) self->m_options.onCreate();
            }(this, header);
        });
        m_createHeader = header;
        m_column->addWidget(header);
    }

    // The table: header row and rows, scaled by the zoom; the desktop list inside the marquee.
    auto* table = new QWidget;
    auto* tableBox = new QVBoxLayout(table);
    tableBox->setContentsMargins(0, 0, 0, 0);
    tableBox->setSpacing(0);
    const QList<LibraryColumn> columns = workouts ? library_items::workoutColumns() : library_items::splitColumns();
    m_header = new LibraryHeaderRow(AppLang::t(workouts ? QStringLiteral("Nome") : QStringLiteral("Nome piano")), columns, table);
    auto* headerBox = new QWidget(table);
    auto* headerRow = new QHBoxLayout(headerBox);
    headerRow->setContentsMargins(m_options.desktop ? px(12) : 0, 0, 0, 0);
    headerRow->addWidget(m_header);
    tableBox->addWidget(headerBox);

    LibraryTableView::Config config;
    config.columns = columns;
    config.leading = workouts ? LibraryLeading::dumbbell : LibraryLeading::calendar;
    config.splitHeader = !workouts;
    config.unassignedLabel = workouts ? AppLang::t(QStringLiteral("Rilascia qui — togli dalla cartella")) : QStringLiteral("SENZA CARTELLA");
    config.emptyFolderText = AppLang::t(workouts ? QStringLiteral("Nessun workout in questa cartella")
                                                 : QStringLiteral("Nessuna split in questa cartella"));
    config.unassignedHint = AppLang::t(QStringLiteral("Trascina qui una split per toglierla dalla cartella"));
    config.folderGap = workouts || m_options.desktop;
    config.holdToDrag = !m_options.desktop;
    m_view = new LibraryTableView(config);
    m_view->tableModel()->folderFallbackName = AppLang::t(QStringLiteral("Cartella"));
    m_view->tableModel()->itemFallbackName = workouts ? QString() : QStringLiteral("Split");
    m_view->tableModel()->setCellsOf(workouts ? &library_items::workoutCells : &library_items::splitCells);
    // The model keeps the address of m_tree, so a new index has to be assigned into this member,
    // as indexOnWorker() does, and never put in another object.
    m_view->tableModel()->setTree(&m_tree);
    if (m_options.desktop) m_view->setInsets(QMargins(px(12), px(4), 0, 0));
    m_view->tableModel()->setTrailingSpace(m_options.desktop ? 140 : 24);

    // Page order matters: rebuild() picks page 0 for the table (inside the marquee on the desktop)
    // and page 1 for the note by index. The empty state of a split library is added last and
    // chosen by pointer.
    m_body = new QStackedWidget(table);
    if (m_options.desktop) {
        m_marquee = new LibraryMarquee(m_view);
        m_marquee->setRowRects([this] { return m_view->rowRects(); });
        m_marquee->setPressTaken([this](QPointF at) { return m_view->rowTakesPress(at); });
        m_marquee->setOnSelection([this](const std::optional<QSet<QString>>& keys) { _onMarquee(keys); });
        m_body->addWidget(m_marquee);
    } else {
        m_body->addWidget(m_view);
    }
    m_bodyNote = ui::text(QString(), ui::TextStyle::of(13, 500, ClientColors::textSecondary()), m_body);
    m_bodyNote->setObjectName(QStringLiteral("libraryBodyNote"));
    m_bodyNote->setAlignment(Qt::AlignCenter);
    m_body->addWidget(m_bodyNote);
    // A split library with neither folders nor splits: the calendar, the
    // note and, on the mobile tab, "Crea".
    if (!workouts) {
        auto* empty = new QWidget;
        empty->setObjectName(QStringLiteral("librarySplitEmptyState"));
        auto* emptyBox = new QVBoxLayout(empty);
        emptyBox->setContentsMargins(0, 0, 0, 0);
        emptyBox->setSpacing(px(12));
        emptyBox->addStretch(1);
        auto* icon = new AppGlyphIcon(AppIcons::calendar, px(52), ClientColors::textTertiary(), empty);
        icon->setObjectName(QStringLiteral("librarySplitEmptyIcon"));
        emptyBox->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* text = ui::text(AppLang::t(QStringLiteral("Nessuno split creato")), ui::TextStyle::of(14, 500, ClientColors::textSecondary()), empty);
        text->setAlignment(Qt::AlignCenter);
        emptyBox->addWidget(text, 0, Qt::AlignHCenter);
        if (m_options.onCreate) {
            auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea")), [this] {
                if (m_options.onCreate) m_options.onCreate();
            });
            create->setObjectName(QStringLiteral("librarySplitEmptyCreate"));
            create->setIcon(AppIcons::add);
            emptyBox->addWidget(create, 0, Qt::AlignHCenter);
        }
        emptyBox->addStretch(1);
        // Created for split libraries alone and left unset for workouts. rebuild() switches to it
        // only when the kind is splits, so the pointer is set whenever it is used.
        m_emptyState = m_options.desktop ? empty : library_sheets::emptyTabNote(empty);
        m_body->addWidget(m_emptyState);
    }
    tableBox->addWidget(m_body, 1);
    m_scale = new LibraryScale(table, 1.0, main);
    m_column->addWidget(m_scale, 1);

    // The row gestures.
    m_view->onOpenFolder = [this](QString id) { _toggleExpand(id); };
    // The view reports only the key, so Shift is read from the keyboard at the moment of the
    // click.
    m_view->onToggleSelect = [this](QString key) { _clickRow(key, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); };
    // Outside selection mode a plain tap does nothing. A tap with Shift held enters selection mode
    // by itself, because _clickRow() turns it on.
    m_view->onItemTap = [this](QString id, bool shift) {
        if (m_selecting || shift) _clickRow(id, shift);
    };
    // The item is looked up again by id, since the data may have changed since the row was drawn;
    // an id no longer in the tree is ignored.
    m_view->onItemDoubleClick = [this](QString id) {
        const QJsonObject* item = m_tree.item(id);
        if (!item) return;
        if (m_options.kind == Kind::workouts) {
            if (m_options.onEdit) m_options.onEdit(*item);
        } else if (m_options.onEditSplit) {
            m_options.onEditSplit(*item);
        }
    };
    // Row keys carry their type: a folder is "f:" plus its id, so "f:12" gives folder "12", and an
    // item is its bare id. A long press on a folder opens its actions even during selection, while
    // on an item it starts a selection and does nothing once one is running.
    m_view->onLongPress = [this](QString key, QPoint at) {
        if (key.startsWith(QStringLiteral("f:"))) {
            _showFolderActions(key.mid(2), at);
        } else if (!m_selecting) {
            _enterSelect(key);
        }
    };
    m_view->onContextMenu = [this](QString key, QPoint at) {
        if (key.startsWith(QStringLiteral("f:"))) _showFolderActions(key.mid(2), at);
        else if (!m_selecting) _showItemActions(key, at);
    };
    m_view->dragPayload = [this](QString key) { return dragPayloadOf(key); };
    // Items are labelled from the payload itself, folders by their name in the tree. In the
    // workout library a drag of two or more entries shows a count: one folder id and two workout
    // ids make n = 3. Split folder payloads have neither array, so n is 0 and the folder's name is
    // used.
    m_view->dragLabel = [this](const QJsonObject& payload) {
        if (payload.value(L("type")).toString() != QLatin1String("folder"))
            return payload.value(m_options.kind == Kind::workouts ? L("title") : L("name")).toString();
        const qsizetype n = payload.value(L("folderIds")).toArray().size() + payload.value(L("workoutIds")).toArray().size();
        if (m_options.kind == Kind::workouts && n >= 2) return AppLang::tArgs(QStringLiteral("{n} elementi"), {{"n", int(n)}});
        const library::Folder* f = m_tree.folder(libraryIdText(payload.value(L("id"))));
        return f ? f->name : QString();
    };
    // Apart from the unassigned key, a drop target is a folder key, and mid(2) strips its "f:"
    // prefix. acceptsDrop and onDrop must split the cases alike, or a target could be accepted by
    // one rule and handled by another.
    m_view->acceptsDrop = [this](QString target, const QJsonObject& payload) {
        return target == LibraryTableView::unassignedKey ? _acceptsOnUnassigned(payload) : _acceptsOnFolder(payload, target.mid(2));
    };
    m_view->onDrop = [this](QString target, QJsonObject payload) {
        if (target == LibraryTableView::unassignedKey) _dropAnyOnUnassigned(payload);
        else _dropAnyOnFolder(payload, target.mid(2));
    };
    m_view->onRename = [this](QString id, QString name) { _renameFolderTo(id, name); };
    m_view->onRenameCancel = [this] {
        m_renaming.reset();
        m_view->setRenaming(std::nullopt);
    };

    // Favourites and zoom of this list kind, kept between runs.
    if (auto prefs = m_container.read(prefsProvider)) {
        // The scope keeps the favourites of the two kinds apart. The same two words are used where
        // favourites are saved, in _toggleFavourite() and rebuildRail(), and must match there. The
        // zoom is loaded without a scope.
        const QString scope = workouts ? QStringLiteral("workout") : QStringLiteral("split");
        m_favourites = LibraryFavourites::load(*prefs, scope);
        if (m_options.desktop) m_zoom = LibraryFavourites::loadZoom(*prefs);
    }
    // The mobile list stays at 1.0 whatever m_zoom holds.
    m_scale->setFactor(m_options.desktop ? m_zoom : 1.0);

    const auto& provider = workouts ? workoutFoldersProvider : splitFoldersProvider;
    // Registered after the widgets exist, because the callback ends in rebuild(), which touches
    // nearly all of them. A state without a value empties the folder list, and m_foldersRead tells
    // that case apart from a list that was read and is really empty.
    m_container.watch(provider, this, [this](const core::AsyncValue<QList<QJsonObject>>& value) {
        m_folderList = value.hasValue() ? value.value() : QList<QJsonObject>();
        m_foldersRead = value.hasValue();
        reindex(folderChange);
    });
}

TrainerLibraryList::~TrainerLibraryList() = default;

TrainerService& TrainerLibraryList::service() const { return *m_container.read(trainerServiceProvider); }

const library::Rows& TrainerLibraryList::shownRows() const { return m_view->tableModel()->shown(); }

// True while a move of this item is shown but its request and the following re-read have not
// finished.
bool TrainerLibraryList::hasPending(const QString& itemId) const {
    return std::any_of(m_pending.cbegin(), m_pending.cend(), [&](const auto& p) { return p.first == itemId; });
}

void TrainerLibraryList::setItems(const QList<QJsonObject>& items) {
    m_items = items;
    reindex(itemChange);
}

// Single entry for changed data. The flags say which inputs changed and collect in m_unindexed
// until an index takes them over. Folders and items are counted together: from kIndexOnWorkerFrom
// entries on the whole index is built on a worker, below it only the changed parts are set on the
// tree, right here.
void TrainerLibraryList::reindex(quint8 changes) {
    m_unindexed |= changes;
    if (m_indexing) return;  // the index being built is dropped when it comes back, and the newest data indexed
    if (m_folderList.size() + m_items.size() >= kIndexOnWorkerFrom) {
        indexOnWorker();
        return;
    }
    // The flags are taken and cleared in one step, so the next call starts from nothing.
    const quint8 now = std::exchange(m_unindexed, quint8(0));
    if (now & itemChange) m_tree.setItems(m_items);
    if (now & pendingChange) m_tree.setPending(m_pending);
    if (now & folderChange) m_tree.setFolders(m_folderList);
    afterIndex(now);
}

// Runs in the caller's stack up to the first wait, so m_indexing is already set when reindex()
// returns. A call that arrives during the build then only adds its flags, and a single build runs
// at a time.
QCoro::Task<void> TrainerLibraryList::indexOnWorker() {
    QPointer<TrainerLibraryList> self(this);
    m_indexing = true;
    rebuild();  // the loading note
    quint8 changes = 0;
    std::optional<library::LibraryTree> built;
    while (true) {
        // Flags add up over the rounds because one final index answers for all of them. If items
        // changed in the first round and folders in the second, afterIndex() gets both flags
        // although the first index was thrown away.
        changes |= std::exchange(m_unindexed, quint8(0));
        // One whole index from copies of the data (implicitly shared, nothing copied until written).
        auto job = [kind = m_options.kind, folders = m_folderList, items = m_items, pending = m_pending] {
            return library::LibraryTree::indexed(kind, folders, items, pending);
        };
        // The job owns copies of its inputs, so the worker never reads members that the GUI thread
        // may change meanwhile.
        QCoro::Task<library::LibraryTree> indexing = core::inOrderOffThread(std::move(job));
        try {
            built.emplace(co_await std::move(indexing));
        } catch (...) {
            // A result left from an earlier round is cleared as well, so a failed last round
            // cannot install an outdated index.
            built.reset();
            core::logLine(QStringLiteral("[Library] the folder tree could not be indexed"));
        }
        if (!self) co_return;
        if (m_unindexed == 0) break;  // else newer data came meanwhile: this index is dropped
    }
    // Cleared before afterIndex(), whose rebuild() would otherwise show the loading note again.
    // After a failed build the previous tree stays in place, and afterIndex() still runs so that
    // the note goes away.
    m_indexing = false;
    if (built) m_tree = std::move(*built);
    afterIndex(changes);
}

// Last step of both indexing paths. The hidden sets are trimmed before rebuild() uses them,
// against the tree that has just been updated.
void TrainerLibraryList::afterIndex(quint8 changes) {
    if (changes & itemChange) {
        m_view->tableModel()->itemsChanged();
        // Deleted workouts drop out of the hidden set once the bundle no longer has them.
        if (!m_hidden.isEmpty()) {
            QSet<QString> still;
            for (const QString& id : m_hidden)
                if (m_tree.itemIndex(id) >= 0) still.insert(id);
            m_hidden = still;
        }
    }
    // Deleted folders drop out of the hidden set once the list no longer has them.
    if ((changes & folderChange) && !m_hiddenFolders.isEmpty() && m_foldersRead) {
        QSet<QString> still;
        for (const QString& id : m_hiddenFolders)
            if (m_tree.folder(id)) still.insert(id);
        m_hiddenFolders = still;
    }
    rebuild();
    if (changes & folderChange) noteRefusedFolders();
}

// m_query is stored before the text goes into the search field. Should the field report that
// change back through its callback, the comparison at the top ends the loop.
void TrainerLibraryList::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    if (m_search->text() != query) m_search->setText(query);
    rebuild();
}

void TrainerLibraryList::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_topStack->setFixedHeight(AppSearchField::heightFor(this));
}

// A refusal found while the list was hidden was not reported, so the check is repeated when the
// list is shown.
void TrainerLibraryList::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    noteRefusedFolders();
}

// Tells the user once about each new set of refused folders. A set equal to the last one reported
// stays quiet: {4, 9} is announced, a re-read with {4, 9} says nothing, and {4, 9, 11} is
// announced again. An invisible list returns before the set is recorded, which leaves the message
// to showEvent().
void TrainerLibraryList::noteRefusedFolders() {
    QSet<QString> refused;
    for (const library::RefusedFolder& r : m_tree.refusedFolders()) refused.insert(r.id);
    if (refused.isEmpty() || refused == m_reportedRefused || !isVisible()) return;
    m_reportedRefused = refused;
    core::logLine(QStringLiteral("[Library] %1 folders nest deeper than %2 levels or in a loop of parents: shown at the top level")
                      .arg(refused.size())
                      .arg(library::kMaxFolderDepth));
    showAppToast(this,
                 AppLang::tArgs(QStringLiteral("Alcune cartelle erano annidate oltre {n} livelli o l'una dentro l'altra: le trovi al primo livello"),
                                {{"n", library::kMaxFolderDepth}}),
                 ToastOptions::errorIf(true));
}

// Derives everything shown from the members, so a change of state is made by setting members and
// calling this. It also replaces the rail; code running inside a rail callback therefore puts the
// call off, as _focusFolder() does.
void TrainerLibraryList::rebuild() {
    library::ViewState state;
    state.expanded = m_expanded;
    state.query = m_query;
    // The focus comes from the favourites rail, which exists only on the desktop, so the mobile
    // list is not narrowed by it.
    state.focused = m_options.desktop ? m_focused : std::nullopt;
    state.hiddenItems = m_hidden;
    state.hiddenFolders = m_hiddenFolders;
    library::Rows rows = m_tree.rows(state);
    const bool workouts = m_options.kind == Kind::workouts;
    const bool noItems = m_tree.items().isEmpty();
    // Workouts count as empty without items even if folders exist; a split library must lack
    // folders too. One folder and no splits thus still shows the table, so that the folder can be
    // used.
    const bool emptyAll = workouts ? noItems : (noItems && m_tree.folders().isEmpty());
    const bool splitsEmpty = !m_indexing && !workouts && emptyAll;
    QString note;
    // The loading note wins over the others, because while an index is being built the tree still
    // holds the earlier data and says nothing about the new.
    if (m_indexing) note = AppLang::t(QStringLiteral("Caricamento della libreria…"));
    else if (emptyAll && workouts) note = AppLang::t(QStringLiteral("Nessun workout"));
    else if (!emptyAll && rows.noMatches) note = AppLang::t(workouts ? QStringLiteral("Nessun workout trovato") : QStringLiteral("Nessuna split trovata"));
    m_header->setVisible(note.isEmpty() && !splitsEmpty);
    m_bodyNote->setText(note);
    if (splitsEmpty) m_body->setCurrentWidget(m_emptyState);
    else m_body->setCurrentIndex(note.isEmpty() ? 0 : 1);
    // The empty split library shows only its empty state (the desktop keeps the actions).
    if (m_createHeader) m_createHeader->setVisible(!splitsEmpty);
    // On the desktop the toolbar shares the top bar with the search field, so only the field is
    // hidden and the actions stay within reach. On mobile the whole bar goes.
    if (m_options.desktop) m_search->setVisible(!splitsEmpty);
    else m_topStack->setVisible(!splitsEmpty);
    // The rows are moved away here, so anything needed from them, such as noMatches, has to be
    // read earlier.
    m_view->tableModel()->setRows(std::move(rows));
    m_view->setSelecting(m_selecting);
    m_view->setSelectedEntries(m_selectedItems, m_selectedFolders);
    m_view->setMenuKey(m_menuItem);
    m_view->setRenaming(m_renaming);
    rebuildTopBar();
    rebuildRail();
}

void TrainerLibraryList::rebuildTopBar() {
    m_topStack->setCurrentWidget(m_selecting ? m_selectionBar : m_topStack->widget(0));
    const int n = _selectionCount();
    m_selectionCount->setText(m_options.kind == Kind::workouts ? QString::number(n) + QStringLiteral(" selezionati")
                                                               : AppLang::tArgs(QStringLiteral("{n} selezionati"), {{"n", n}}));
    for (QWidget* w : m_selectionButtons)
        if (auto* b = qobject_cast<AppActionButton*>(w)) b->setEnabledOverride(n > 0);
}

// Builds a new rail from the current state and swaps it in. Favourites whose folder is not in the
// tree are skipped here but kept in m_favourites, so they come back if the folder does. Folders
// are collected as indexes, and the stable sort leaves equal names in tree order.
void TrainerLibraryList::rebuildRail() {
    if (!m_railSlot) return;
    const bool workouts = m_options.kind == Kind::workouts;
    LibraryFavouritesRail::Config config;
    config.allLabel = AppLang::t(workouts ? QStringLiteral("Tutti i workout") : QStringLiteral("Tutte le split"));
    QList<int> favs;
    for (int i = 0; i < m_tree.folders().size(); ++i)
        if (m_favourites.contains(m_tree.folders()[i].id)) favs.append(i);
    std::stable_sort(favs.begin(), favs.end(),
                     [this](int a, int b) { return name_order::before(m_tree.folders()[a].name, m_tree.folders()[b].name); });
    for (int i : favs) {
        const library::Folder& f = m_tree.folders()[i];
        config.favourites.append({accentOf(f.id), f.id, f.hasName ? f.name : AppLang::t(QStringLiteral("Cartella"))});
    }
    // A focused folder that has left the tree is not marked as active in the rail.
    config.activeFolderId = m_focused && m_tree.folder(*m_focused) ? m_focused : std::nullopt;
    QPointer<TrainerLibraryList> self(this);
    // The rail's callbacks hold a QPointer and not the bare list, so a late call finds null once
    // the list is gone.
    config.onSelectFolder = [self](std::optional<QString> id) {
        if (self) self->_focusFolder(id);
    };
    config.onToggleFavourite = [self](QString id) {
        if (self) self->_toggleFavourite(id);
    };
    config.footer = new LibraryZoomSlider(m_zoom, [self](double z) {
        if (self) self->_setZoom(z);
    });
    config.footer->setObjectName(QStringLiteral("libraryZoomSlider"));
    if (workouts) {
        config.onDropFolders = [self](QStringList ids) {
            if (!self) return;
            // Folders that are favourites already are passed over: dropping "a" and "b" when "a"
            // is one appends only "b".
            for (const QString& id : ids)
                if (!self->m_favourites.contains(id)) self->m_favourites.append(id);
            if (auto prefs = self->m_container.read(prefsProvider)) LibraryFavourites::save(*prefs, QStringLiteral("workout"), self->m_favourites);
            self->_exitSelect();
            // The rail is rebuilt after the drop has returned to it.
            core::Clock::instance().singleShot(0, self, [self] {
                if (self) self->rebuildRail();
            });
        };
    }
    auto* rail = new LibraryFavouritesRail(config, m_railSlot);
    rail->setObjectName(QStringLiteral("libraryFavouritesRail"));
    // The old rail may be the one whose callback is running, so it is not deleted on the spot.
    // deleteLater() waits for the event loop, and hiding it first keeps two rails from showing
    // side by side until then.
    if (m_rail) {
        m_rail->hide();
        m_rail->deleteLater();
    }
    m_rail = rail;
    m_railSlot->layout()->addWidget(rail);
}

// ---- view state ----------------------------------------------------------------

void TrainerLibraryList::_toggleExpand(const QString& folderId) {
    // QSet::remove() returns false when the id was absent, which makes this one line a toggle.
    if (!m_expanded.remove(folderId)) m_expanded.insert(folderId);
    rebuild();
}

void TrainerLibraryList::_toggleFavourite(const QString& folderId) {
    if (m_favourites.contains(folderId)) {
        m_favourites.removeAll(folderId);
        // Focus is set from the rail, and a folder that is no longer a favourite leaves it.
        // Without this reset the list would stay narrowed to a folder with no entry to show for
        // it.
        if (m_focused == folderId) m_focused.reset();
    } else {
        m_favourites.append(folderId);
    }
    if (auto prefs = m_container.read(prefsProvider))
        LibraryFavourites::save(*prefs, m_options.kind == Kind::workouts ? QStringLiteral("workout") : QStringLiteral("split"), m_favourites);
    rebuild();
}

void TrainerLibraryList::_focusFolder(const std::optional<QString>& folderId) {
    m_focused = folderId;
    // The rail is the caller: rebuild once its click has returned.
    QPointer<TrainerLibraryList> self(this);
    core::Clock::instance().singleShot(0, this, [self] {
        if (self) self->rebuild();
    });
}

// Changes the scale without a rebuild, which leaves the rail and the slider in use untouched. The
// next rail starts its slider from m_zoom.
void TrainerLibraryList::_setZoom(double zoom) {
    m_zoom = zoom;
    m_scale->setFactor(zoom);
    if (auto prefs = m_container.read(prefsProvider)) LibraryFavourites::saveZoom(*prefs, zoom);
}

// Makes the folders be read again and lets the owner refresh what it holds, since the items come
// from outside through setItems().
void TrainerLibraryList::_refreshAll() {
    m_container.invalidate(m_options.kind == Kind::workouts ? workoutFoldersProvider : splitFoldersProvider);
    if (m_options.onChanged) m_options.onChanged();
}

// Waits for the folder provider's current read. A failed read is thrown to the caller, and both
// callers catch it.
QCoro::Task<void> TrainerLibraryList::rereadFolders() {
    const auto& provider = m_options.kind == Kind::workouts ? workoutFoldersProvider : splitFoldersProvider;
    co_await m_container.future(provider);
}

// ---- selection ---------------------------------------------------------------------

void TrainerLibraryList::_enterSelect(const QString& itemId) {
    m_selecting = true;
    m_anchor = itemId;
    m_selectedItems = {itemId};
    rebuild();
}

void TrainerLibraryList::_exitSelect() {
    m_selecting = false;
    m_selectedItems.clear();
    m_selectedFolders.clear();
    rebuild();
}

// A click always turns selection mode on. With Shift, the range from the anchor is added to the
// selection without clearing any row, and the anchor stays, so a further Shift click spans from
// the same row. Otherwise the row is toggled and becomes the new anchor: clicking "f:7" twice puts
// folder "7" in and takes it out again.
void TrainerLibraryList::_clickRow(const QString& key, bool shift) {
    m_selecting = true;
    auto add = [this](const QString& k) {
        if (k.startsWith(QStringLiteral("f:"))) m_selectedFolders.insert(k.mid(2));
        else m_selectedItems.insert(k);
    };
    if (shift && !m_anchor.isEmpty() && m_anchor != key) {
        const QStringList range = libraryRangeBetween(shownRows().order, m_anchor, key);
        // An empty range falls through to the plain toggle below, so the click still has an
        // effect.
        if (!range.isEmpty()) {
            for (const QString& k : range) add(k);
            rebuild();
            return;
        }
    }
    if (key.startsWith(QStringLiteral("f:"))) {
        const QString id = key.mid(2);
        if (!m_selectedFolders.remove(id)) m_selectedFolders.insert(id);
    } else if (!m_selectedItems.remove(key)) {
        m_selectedItems.insert(key);
    }
    m_anchor = key;
    rebuild();
}

// With keys, the set replaces the whole selection, so rows the marquee no longer covers drop out.
// Without keys, selection mode ends if nothing is selected and is otherwise left as it is.
void TrainerLibraryList::_onMarquee(const std::optional<QSet<QString>>& keys) {
    if (keys) {
        m_selecting = true;
        m_selectedItems.clear();
        m_selectedFolders.clear();
        for (const QString& k : *keys) {
            if (k.startsWith(QStringLiteral("f:"))) m_selectedFolders.insert(k.mid(2));
            else m_selectedItems.insert(k);
        }
        // The rows themselves do not change here, so only the highlight and the top bar are
        // updated. A full rebuild() would also recompute the rows and replace the rail on every
        // report of the marquee.
        m_view->setSelecting(true);
        m_view->setSelectedEntries(m_selectedItems, m_selectedFolders);
        rebuildTopBar();
        return;
    }
    if (m_selecting && _selectionCount() == 0) {
        m_selecting = false;
        rebuild();
    }
}

// ---- drag payloads and drops -----------------------------------------------------------

std::optional<QJsonObject> TrainerLibraryList::dragPayloadOf(const QString& key) const {
    const bool workouts = m_options.kind == Kind::workouts;
    if (key.startsWith(QStringLiteral("f:"))) {
        const QString id = key.mid(2);
        const library::Folder* f = m_tree.folder(id);
        if (!f || m_renaming == id) return std::nullopt;
        // A top-level folder gets an explicit null parent, which optText() later reads as no
        // folder.
        const QJsonValue parent = f->parentId ? QJsonValue(*f->parentId) : QJsonValue(QJsonValue::Null);
        if (!workouts) {
            if (!m_options.desktop || m_selecting) return std::nullopt;
            return QJsonObject{{"type", "folder"}, {"id", id}, {"parentId", parent}};
        }
        QStringList folderIds{id}, workoutIds;
        // Dragging a selected folder takes the whole selection along. With folders 3 and 1 and
        // workout 9 selected, dragging folder 1 carries folderIds [1, 3] and workoutIds [9];
        // dragging an unselected folder 5 carries folderIds [5] alone. The lists are sorted
        // because a QSet has no fixed order.
        if (m_selectedFolders.contains(id)) {
            folderIds = QStringList(m_selectedFolders.begin(), m_selectedFolders.end());
            folderIds.sort();
            workoutIds = QStringList(m_selectedItems.begin(), m_selectedItems.end());
            workoutIds.sort();
        }
        return QJsonObject{{"type", "folder"},
                           {"id", id},
                           {"parentId", parent},
                           {"folderIds", QJsonArray::fromStringList(folderIds)},
                           {"workoutIds", QJsonArray::fromStringList(workoutIds)}};
    }
    if (m_selecting || key.isEmpty()) return std::nullopt;
    const int at = m_view->tableModel()->rowOfKey(key);
    const QJsonObject* item = m_tree.item(key);
    if (at < 0 || !item) return std::nullopt;
    // An item can sit in several folders, so the payload names the folder of this row. That is the
    // membership a drop takes away; the others are kept.
    const QString from = m_view->tableModel()->rowAt(at).inFolder;
    const QJsonValue fromValue = from.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(from);
    if (workouts)
        return QJsonObject{{"type", "workout"}, {"id", item->value(L("id"))},
                           {"title", json::textOf(item->value(L("title")))}, {"fromFolderId", fromValue}};
    const QJsonValue name = item->value(L("name"));
    return QJsonObject{{"type", "split"}, {"id", item->value(L("id"))},
                       {"name", name.isString() ? name.toString() : QStringLiteral("Split")}, {"fromFolderId", fromValue}};
}

// The view asks per hovered row; a row of the same item under another folder
// carries its own "fromFolderId".
bool TrainerLibraryList::_acceptsOnFolder(const QJsonObject& payload, const QString& target) const {
    const QString type = payload.value(L("type")).toString();
    const std::optional<QString> from = optText(payload.value(L("fromFolderId")));
    if (type != QLatin1String("folder")) {
        if (m_options.kind == Kind::workouts && type != QLatin1String("workout")) return false;
        if (m_options.kind == Kind::splits && type == QLatin1String("workout")) return false;  // a workout is no split
        return from != target;
    }
    if (m_options.kind == Kind::workouts) {
        const QStringList dragged = LibraryFavouritesRail::draggedFolders(payload);
        const QSet<QString> set(dragged.begin(), dragged.end());
        if (m_tree.isInside(target, set)) return false;  // onto itself or into its own subtree
        // A drag of several entries is accepted even if some already lie in the target. Only a
        // lone folder is refused by its own parent: folder 4 with parent 2 may go to 7 but not to
        // 2.
        if (dragged.size() > 1 || !payload.value(L("workoutIds")).toArray().isEmpty()) return true;
        return optText(payload.value(L("parentId"))) != target;
    }
    const QString id = libraryIdText(payload.value(L("id")));
    if (id == target || optText(payload.value(L("parentId"))) == target) return false;
    return !m_tree.isInside(target, {id});
}

// Being dropped here means leaving a folder, so an entry that is in none is refused. For a folder
// drag the held folder's parent decides, also when others travel with it.
bool TrainerLibraryList::_acceptsOnUnassigned(const QJsonObject& payload) const {
    const QString type = payload.value(L("type")).toString();
    if (type == QLatin1String("folder")) return optText(payload.value(L("parentId"))).has_value();
    if (m_options.kind == Kind::workouts && type != QLatin1String("workout")) return false;
    if (m_options.kind == Kind::splits && type == QLatin1String("workout")) return false;
    return optText(payload.value(L("fromFolderId"))).has_value();
}

// Folder drags of workouts go through _moveMany(), because their payload may carry a whole
// selection; a split folder is moved alone.
void TrainerLibraryList::_dropAnyOnFolder(const QJsonObject& payload, const QString& folderId) {
    if (payload.value(L("type")).toString() == QLatin1String("folder")) {
        if (m_options.kind == Kind::workouts)
            _moveMany(LibraryFavouritesRail::draggedFolders(payload), textList(payload.value(L("workoutIds"))), folderId);
        else
            _moveFolder(libraryIdText(payload.value(L("id"))), folderId);
        return;
    }
    _dropOnFolder(payload, folderId);
}

void TrainerLibraryList::_dropAnyOnUnassigned(const QJsonObject& payload) {
    if (payload.value(L("type")).toString() == QLatin1String("folder")) {
        if (m_options.kind == Kind::workouts)
            _moveMany(LibraryFavouritesRail::draggedFolders(payload), textList(payload.value(L("workoutIds"))), std::nullopt);
        else
            _moveFolder(libraryIdText(payload.value(L("id"))), std::nullopt);
        return;
    }
    _dropOnUnassigned(payload);
}

// nullopt removes the entry, so the item shows where the server list has it. An empty list is
// something else: it keeps the entry and shows the item in no folder. There is at most one entry
// per item, the later one overwriting. The tree sees the change only after applyPending().
void TrainerLibraryList::setPendingEntry(const QString& itemId, const std::optional<QStringList>& folders) {
    auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const auto& p) { return p.first == itemId; });
    if (folders) {
        if (it != m_pending.end()) it->second = *folders;
        else m_pending.append({itemId, *folders});
    } else if (it != m_pending.end()) {
        m_pending.erase(it);
    }
}

void TrainerLibraryList::applyPending() { reindex(pendingChange); }

// Replaces one membership and keeps the rest, then sends the full new set. An item in A and B
// dragged from A onto C ends in B and C; dragged from A onto B it ends in B alone, as the target
// is not added twice. An item from outside any folder just gains the target.
void TrainerLibraryList::_dropOnFolder(const QJsonObject& payload, const QString& target) {
    const QString id = libraryIdText(payload.value(L("id")));
    const std::optional<QString> from = optText(payload.value(L("fromFolderId")));
    if (from == target || id.isEmpty()) return;
    QStringList set = m_tree.foldersContaining(id);
    if (from) set.removeAll(*from);
    if (!set.contains(target)) set.append(target);
    // The entry is stored and applied before the request starts, so the row moves at once instead
    // of waiting for the server.
    setPendingEntry(id, set);
    applyPending();
    _syncPendingMove(id, set);
}

void TrainerLibraryList::_dropOnUnassigned(const QJsonObject& payload) {
    const QString id = libraryIdText(payload.value(L("id")));
    const std::optional<QString> from = optText(payload.value(L("fromFolderId")));
    if (!from || id.isEmpty()) return;
    QStringList set = m_tree.foldersContaining(id);
    set.removeAll(*from);
    setPendingEntry(id, set);
    applyPending();
    _syncPendingMove(id, set);
}

// Saves a membership that is already on screen. The pending entry is kept until the folders have
// been read again; removing it right after the save would make the item jump back to its old
// folder until the new list arrived. The arguments are taken by value because the coroutine
// outlives the caller's variables.
QCoro::Task<void> TrainerLibraryList::_syncPendingMove(QString itemId, QStringList folderIds) {
    QPointer<TrainerLibraryList> self(this);
    core::ProviderContainer& container = m_container;
    const bool workouts = m_options.kind == Kind::workouts;
    // The shared pointer keeps the service alive for the length of the request, even if the list
    // is destroyed meanwhile.
    std::shared_ptr<TrainerService> svc = container.read(trainerServiceProvider);
    try {
        if (workouts) co_await svc->setWorkoutFolders(itemId, folderIds);
        else co_await svc->setSplitFolders(itemId, folderIds);
        if (!self) co_return;
        container.invalidate(workouts ? workoutFoldersProvider : splitFoldersProvider);
        co_await self->rereadFolders();
    } catch (...) {
        // The item goes back to where the last server list has it; nothing is said.
        core::logLine(QStringLiteral("[Library] membership not saved: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    self->setPendingEntry(itemId, std::nullopt);
    self->applyPending();
}

// ---- folders -------------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_createFolder(std::optional<QString> parentId) {
    QPointer<TrainerLibraryList> self(this);
    const bool workouts = m_options.kind == Kind::workouts;
    std::shared_ptr<TrainerService> svc = m_container.read(trainerServiceProvider);
    QJsonObject body{{"name", AppLang::t(QStringLiteral("Nuova cartella"))}};
    if (parentId) body.insert("parent_id", *parentId);
    QJsonObject reply;
    try {
        if (workouts) reply = co_await svc->createWorkoutFolder(body);
        else reply = co_await svc->createSplitFolder(body);
    } catch (...) {
        if (self) showAppToast(self, apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    // The new row has to be reachable: its parent is expanded, or for a top-level folder the focus
    // is dropped, since a focused view would leave it out.
    if (parentId) self->m_expanded.insert(*parentId);
    const std::optional<QString> newId = optText(reply.value(L("id")));
    if (!parentId) self->m_focused.reset();
    self->m_renaming = newId;
    self->rebuild();
    if (workouts) {
        self->_refreshAll();
        if (newId) self->_revealFolder(*newId);
    } else {
        self->m_container.invalidate(splitFoldersProvider);
    }
}

// Scrolls to a folder whose row may not exist yet. Each call raises the token, and an older search
// stops when it sees a newer one, so two searches cannot pull the scroll bar in turn.
void TrainerLibraryList::_revealFolder(const QString& folderId) {
    // Up to 80 looks, 60 ms apart, once the folder list has been read again.
    const int token = ++m_revealToken;
    [](QPointer<TrainerLibraryList> self, QString id, int token) -> QCoro::Task<void> {
        try {
            // A failed read is swallowed and the search goes on, ending by itself after 80 waits
            // of 60 ms, about 4.8 seconds.
            if (self) co_await self->rereadFolders();
        } catch (...) {
        }
        for (int i = 0; i < 80; ++i) {
            if (!self || self->m_revealToken != token) co_return;
            core::Clock& clock = core::Clock::instance();
            const bool slept = co_await clock.sleepFor(60, self.data());  // ends when the list goes
            if (!slept || !self) co_return;
            const QModelIndex index = self->m_view->tableModel()->indexOfKey(QStringLiteral("f:") + id);
            if (index.isValid()) {
                const QRect rect = self->m_view->visualRect(index);
                QScrollBar* bar = self->m_view->verticalScrollBar();
                // visualRect() is relative to the viewport, so the scroll value is added to get a
                // position in the content. The row is aimed at 35 percent of the height: value
                // 200, top 900 and height 600 give 200 + 900 - 210 = 890, which is then clamped to
                // the bar's range.
                const int target = bar->value() + rect.top() - int(self->m_view->viewport()->height() * 0.35);
                bar->setValue(std::clamp(target, bar->minimum(), bar->maximum()));
                co_return;
            }
        }
    }(this, folderId, token);
}

QCoro::Task<void> TrainerLibraryList::_renameFolderTo(QString folderId, QString name) {
    QPointer<TrainerLibraryList> self(this);
    // The editor is closed first, so it also goes away when the name turns out to be blank or
    // unchanged and no request is sent.
    m_renaming.reset();
    rebuild();
    const library::Folder* f = m_tree.folder(folderId);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || (f && f->name == trimmed)) co_return;
    // The new name shows at once; a refusal says why and puts the old one back.
    QJsonValue oldName;
    for (const QJsonObject& raw : m_folderList)
        if (json::textOf(raw.value(L("id"))) == folderId) oldName = raw.value(L("name"));
    setShownFolderName(folderId, trimmed);
    const bool workouts = m_options.kind == Kind::workouts;
    std::shared_ptr<TrainerService> svc = m_container.read(trainerServiceProvider);
    const QJsonObject body{{"name", trimmed}};
    try {
        if (workouts) co_await svc->updateWorkoutFolder(folderId, body);
        else co_await svc->updateSplitFolder(folderId, body);
    } catch (...) {
        const QString error = apiErrorText(std::current_exception());
        core::logLine(QStringLiteral("[Library] folder not renamed: ") + error);
        if (!self) co_return;
        // Put back only where the shown name is still the refused one. If "A" was renamed to "B"
        // and a re-read has since brought "C", the "C" stays.
        self->setShownFolderName(folderId, oldName, trimmed);
        showAppToast(self, error, ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    if (workouts) self->_refreshAll();
    else self->m_container.invalidate(splitFoldersProvider);
}

// Changes the name in the local copy of the folder list and indexes it like a fresh read; nothing
// is sent. An undefined name removes the key, and an undefined onlyIf means no condition. Without
// a match nothing is indexed.
void TrainerLibraryList::setShownFolderName(const QString& folderId, const QJsonValue& name, const QJsonValue& onlyIf) {
    bool changed = false;
    for (QJsonObject& f : m_folderList) {
        if (json::textOf(f.value(L("id"))) != folderId) continue;
        if (!onlyIf.isUndefined() && f.value(L("name")) != onlyIf) continue;  // a re-read came in since
        if (name.isUndefined()) f.remove(QStringLiteral("name"));
        else f.insert(QStringLiteral("name"), name);
        changed = true;
    }
    if (!changed) return;
    reindex(folderChange);
}

// Affects only what the view shows. Ids hidden here are dropped by afterIndex() once a list that
// was read no longer has them, and passing false shows the folders again.
void TrainerLibraryList::hideFolders(const QStringList& ids, bool hidden) {
    for (const QString& id : ids) {
        if (hidden) m_hiddenFolders.insert(id);
        else m_hiddenFolders.remove(id);
    }
    rebuild();
}

// Unlike an item, the folder stays where it is until the server has accepted the move and the list
// is read again, so a failure needs no undoing, just a toast.
QCoro::Task<void> TrainerLibraryList::_moveFolder(QString folderId, std::optional<QString> parent) {
    QPointer<TrainerLibraryList> self(this);
    std::shared_ptr<TrainerService> svc = m_container.read(trainerServiceProvider);
    // For the top level the key is sent with an explicit null and not left out, so the body still
    // states a parent.
    const QJsonObject body{{"parent_id", parent ? QJsonValue(*parent) : QJsonValue(QJsonValue::Null)}};
    try {
        if (m_options.kind == Kind::workouts) co_await svc->updateWorkoutFolder(folderId, body);
        else co_await svc->updateSplitFolder(folderId, body);
    } catch (...) {
        if (self) showAppToast(self, apiErrorText(std::current_exception()), ToastOptions::errorIf(true));
        co_return;
    }
    if (!self) co_return;
    if (parent) self->m_expanded.insert(*parent);
    self->m_container.invalidate(self->m_options.kind == Kind::workouts ? workoutFoldersProvider : splitFoldersProvider);
}

// Moves a selection in three steps: the items are shown in place at once, then folders and items
// are saved one after another, and finally the selection ends and the data is refreshed. Without
// folders and items it does nothing.
QCoro::Task<void> TrainerLibraryList::_moveMany(QStringList folderIds, QStringList itemIds, std::optional<QString> target) {
    if (folderIds.isEmpty() && itemIds.isEmpty()) co_return;
    QPointer<TrainerLibraryList> self(this);
    if (target) m_expanded.insert(*target);
    // Each item's memberships are replaced as a whole, unlike a single drop, which keeps the
    // others: an item in A and B moved to C ends in C alone, and without a target it ends in no
    // folder.
    const QStringList set = target ? QStringList{*target} : QStringList();
    for (const QString& id : itemIds) setPendingEntry(id, set);
    applyPending();
    std::shared_ptr<TrainerService> svc = m_container.read(trainerServiceProvider);
    const bool workouts = m_options.kind == Kind::workouts;
    int failures = 0;
    const QJsonObject body{{"parent_id", target ? QJsonValue(*target) : QJsonValue(QJsonValue::Null)}};
    for (const QString& id : folderIds) {
        try {
            if (workouts) co_await svc->updateWorkoutFolder(id, body);
            else co_await svc->updateSplitFolder(id, body);
        } catch (...) {
            // A refused folder does not stop the rest. The failures are counted and reported in
            // one toast, while a failed item is handled inside _syncPendingMove(), which logs it
            // and puts it back.
            ++failures;
        }
        if (!self) co_return;
    }
    for (const QString& id : itemIds) {
        co_await self->_syncPendingMove(id, set);
        if (!self) co_return;
    }
    if (failures > 0)
        showAppToast(self, AppLang::tArgs(QStringLiteral("{n} cartelle non spostate"), {{"n", failures}}), ToastOptions::errorIf(true));
    self->_exitSelect();
    self->_refreshAll();
}

QString TrainerLibraryList::itemWord() const {
    return AppLang::t(m_options.kind == Kind::workouts ? QStringLiteral("workout") : QStringLiteral("split"));
}

QList<QJsonObject> TrainerLibraryList::clientMaps() const { return {}; }
