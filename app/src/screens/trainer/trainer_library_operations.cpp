// The trainer library list's menus and dialogs: the item and folder actions,
// the move dialog, the deletion dialogs, deleting workouts (hidden at once,
// shown again on failure), turning a workout folder into a split, and the
// folder and split pick sheets of the split list.
#include "screens/trainer/trainer_library_list.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "screens/trainer/trainer_library_sheets.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/library_table.h"
#include "widgets/library/library_table_view.h"
#include "widgets/overlay_host.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using L = QLatin1StringView;
using library::Kind;

// Turns a global click position into the anchor rectangle showAppMenu receives, in the coordinates
// of the overlay host's area. The 1 by 1 size makes the anchor a point rather than a row. Without
// a context, host or area the global position is passed on unchanged.
QRect menuAt(QWidget* context, QPoint globalPos) {
    OverlayHost* host = context ? OverlayHost::of(context) : nullptr;
    QWidget* area = host ? host->area() : nullptr;
    const QPoint local = area ? area->mapFromGlobal(globalPos) : globalPos;
    return QRect(local, QSize(1, 1));
}

QColor libraryDanger() { return QColor(0xEF, 0x44, 0x44); }

// One entry of the move dialog: the folder glyph tinted with its accent (the
// root its own glyph), the label on one line.
class MoveEntryRow : public QWidget {
public:
    // The entry is copied into the row, so the caller's list may go away while the dialog is open.
    // The tooltip carries the whole label because paintEvent cuts a long one with an ellipsis.
    MoveEntryRow(const library::MoveEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), m_entry(entry), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("libraryMoveEntry"));
        setCursor(Qt::PointingHandCursor);
        // Hover tracking makes Qt repaint the row when the pointer enters or leaves; paintEvent
        // relies on that, as it asks underMouse() only while painting.
        setAttribute(Qt::WA_Hover);
        setFixedHeight(px(18 + 16));
        setToolTip(entry.label);
    }
    QString label() const { return m_entry.label; }
    std::optional<QString> folderId() const { return m_entry.id; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ClientColors::fg(0.05));
            p.drawRoundedRect(QRectF(rect()), px(8), px(8));
        }
        // Each level of nesting moves the row 16 units to the right: depth 0 starts at px(8),
        // depth 2 at px(8 + 32) = px(40).
        const double left = px(8 + 16 * m_entry.depth);
        const QRectF glyph(left, (height() - px(16)) / 2.0, px(16), px(16));
        // An entry without an id is the library root, so it gets a fixed glyph in the secondary
        // text colour. A real folder gets one of two accents, picked from its id alone.
        if (m_entry.id) {
            const QColor accent = library::folderAccentIsSuccess(*m_entry.id) ? ClientColors::success() : AppColors::primary();
            paintLibraryFolderGlyph(p, glyph, accent, false);
        } else {
            paintGlyph(p, glyph, AppIcons::archiveBook, ClientColors::textSecondary());
        }
        QFont f = library_paint::font(13.5, 600);
        p.setFont(f);
        p.setPen(ClientColors::textPrimary());
        // The subtracted px(18) is the px(10) gap after the glyph plus px(8) of margin on the
        // right. Deeper rows therefore have less room and elide sooner.
        const QRectF text(glyph.right() + px(10), 0, width() - glyph.right() - px(18), height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(m_entry.label, Qt::ElideRight, int(text.width())));
    }
    // The tap counts on release and only while the pointer is still inside the row, so pressing,
    // dragging off and letting go cancels it.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    library::MoveEntry m_entry;
    std::function<void()> m_onTap;
};

}  // namespace

// ---- item actions ----------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_showItemActions(QString itemId, QPoint globalPos) {
    // The list can be destroyed while this coroutine waits for the menu or a request. The guarded
    // pointer turns null then, so after each co_await it is tested before a member is used. Ids
    // come in by value for the same reason: the coroutine frame keeps its own copies.
    QPointer<TrainerLibraryList> self(this);
    const QJsonObject* found = m_tree.item(itemId);
    if (!found) co_return;
    // Copied before the first suspension, because the pointer leads into m_tree, which may be
    // rebuilt while the menu is open. The edit and assign callbacks get this copy, that is, the
    // item as it was when the menu opened.
    const QJsonObject item = *found;
    const bool workouts = m_options.kind == Kind::workouts;
    const QJsonValue nameValue = item.value(library::nameKey(m_options.kind));
    const QString title = nameValue.isString() ? nameValue.toString() : (workouts ? QStringLiteral("Workout") : QStringLiteral("Split"));
    QList<AppMenuEntry> entries{ctxMenuTitle(title), ctxMenuDivider(),
                                ctxMenuRow(AppLang::t(QStringLiteral("Modifica")), QStringLiteral("edit"), {std::nullopt, std::nullopt, QStringLiteral("edit")}),
                                ctxMenuRow(AppLang::t(QStringLiteral("Assegna a un cliente")), QStringLiteral("assign"),
                                           {std::nullopt, std::nullopt, QStringLiteral("user-add")})};
    // Only splits offer the folder assignment here, and it leads to _editSplitFolders. For
    // workouts the entry is left out, so the "folders" key cannot come back.
    if (!workouts)
        entries.append(ctxMenuRow(AppLang::t(QStringLiteral("Cartelle")), QStringLiteral("folders"), {std::nullopt, std::nullopt, QStringLiteral("folder")}));
    entries.append(ctxMenuDivider());
    entries.append(ctxMenuRow(AppLang::t(QStringLiteral("Elimina")), QStringLiteral("delete"), {libraryDanger(), std::nullopt, QStringLiteral("trash")}));
    // Both marks tie the open menu to its row. They are cleared right after the menu closes,
    // before the choice is looked at, so that a dismissed menu does not leave the row marked.
    m_menuItem = itemId;
    m_view->setMenuKey(itemId);
    const QRect at = menuAt(this, globalPos);
    const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at);
    if (!self) co_return;
    self->m_menuItem.clear();
    self->m_view->setMenuKey(QString());
    if (!chosen) co_return;
    const QString key = chosen->toString();
    if (key == QLatin1String("edit")) {
        // The list's kind picks the callback: onEdit for workouts, onEditSplit for splits. A
        // callback that was not set makes the entry do nothing.
        if (workouts && self->m_options.onEdit) self->m_options.onEdit(item);
        else if (!workouts && self->m_options.onEditSplit) self->m_options.onEditSplit(item);
    } else if (key == QLatin1String("assign")) {
        if (self->m_options.onAssign) self->m_options.onAssign(item);
    } else if (key == QLatin1String("folders")) {
        co_await self->_editSplitFolders(itemId);
    } else if (key == QLatin1String("delete")) {
        if (workouts) {
            // A single workout takes the same path as a selection: _deleteIds hides it at once and
            // shows it again on failure. A split, below, stays visible until the server has
            // answered and the list is read again.
            const QStringList ids{itemId};
            co_await self->_deleteIds(ids);
        } else {
            // The shared pointer held in the coroutine frame keeps the service alive until the
            // request ends, even if the list is gone by then.
            std::shared_ptr<TrainerService> svc = self->m_container.read(trainerServiceProvider);
            try {
                co_await svc->deleteSplit(itemId);
            } catch (...) {
                co_return;  // nothing is said; the row stays
            }
            if (self) self->_refreshAll();
        }
    }
}

// Hides the workouts first, then sends the requests, and finally brings back those that failed.
// Ids that were deleted stay in m_hidden, so they do not reappear before fresh data arrives.
// Errors are not thrown to the caller, which therefore cannot tell from this call whether
// something failed.
QCoro::Task<void> TrainerLibraryList::_deleteIds(QStringList ids) {
    if (ids.isEmpty()) co_return;
    QPointer<TrainerLibraryList> self(this);
    for (const QString& id : ids) {
        m_hidden.insert(id);
        m_selectedItems.remove(id);
    }
    // Selection mode ends once no workout is selected. Selected folders are not looked at here, so
    // a caller that handles folders too has to clear them itself, as _confirmDeleteSelected does
    // before calling.
    if (m_selectedItems.isEmpty()) m_selecting = false;
    rebuild();
    std::shared_ptr<TrainerService> svc = m_container.read(trainerServiceProvider);
    // All at once; the failed ones show again.
    std::vector<QCoro::Task<void>> calls;
    // A QCoro task starts running when it is created, so this loop sends every request before the
    // first one is awaited. Awaiting inside this loop would run them one after another.
    for (const QString& id : ids) calls.push_back(svc->deleteWorkout(id));
    QStringList failed;
    for (size_t i = 0; i < calls.size(); ++i) {
        try {
            co_await calls[i];
        } catch (...) {
            // calls and ids share their order, so index i names the workout whose request threw.
            // With ids a, b, c and a failure at i = 1, only b is put back. The catch inside the
            // loop lets the remaining tasks be awaited as well.
            failed.append(ids[qsizetype(i)]);
        }
    }
    if (!self) co_return;
    if (!failed.isEmpty()) {
        for (const QString& id : failed) self->m_hidden.remove(id);
        self->rebuild();
    }
    // Reported even when some or all deletions failed, and also when nothing had to be put back.
    if (self->m_options.onChanged) self->m_options.onChanged();
}

// ---- folder actions ----------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_showFolderActions(QString folderId, QPoint globalPos) {
    QPointer<TrainerLibraryList> self(this);
    // This pointer leads into m_tree and is read only before the menu or sheet opens. Anything
    // needed later is copied out first, or looked up again by folderId in the method that is
    // called next.
    const library::Folder* f = m_tree.folder(folderId);
    if (!f) co_return;
    const QString name = f->hasName ? f->name : AppLang::t(QStringLiteral("Cartella"));
    const bool favourite = m_favourites.contains(folderId);
    const QString favLabel = AppLang::t(favourite ? QStringLiteral("Togli dai preferiti") : QStringLiteral("Aggiungi ai preferiti"));
    QString key;
    if (m_options.kind == Kind::workouts) {
        // The move covers the whole selection only if this folder belongs to it and something else
        // is selected too. A menu opened on an unselected folder moves that folder alone, whatever
        // else is selected.
        const bool many = m_selectedFolders.contains(folderId) && _selectionCount() > 1;
        // Counts the folder's own workouts, not those in its subfolders.
        const int ownCount = int(f->itemIds.size());
        QList<AppMenuEntry> entries{
            ctxMenuTitle(name + QStringLiteral(" · ") + QString::number(ownCount)),
            ctxMenuDivider(),
            ctxMenuRow(favLabel, QStringLiteral("fav"), {std::nullopt, std::nullopt, QStringLiteral("archive-book")}),
            ctxMenuRow(many ? AppLang::tArgs(QStringLiteral("Sposta {n} elementi…"), {{"n", _selectionCount()}})
                            : AppLang::t(QStringLiteral("Sposta in…")),
                       QStringLiteral("move"), {std::nullopt, std::nullopt, QStringLiteral("folder")}),
            ctxMenuRow(AppLang::t(QStringLiteral("Rinomina")), QStringLiteral("rename"), {std::nullopt, std::nullopt, QStringLiteral("edit")}),
            ctxMenuRow(AppLang::t(QStringLiteral("Nuova sottocartella")), QStringLiteral("subfolder"),
                       {std::nullopt, std::nullopt, QStringLiteral("add-item")}),
            ctxMenuRow(AppLang::t(QStringLiteral("Converti in split")), QStringLiteral("to_split"),
                       {std::nullopt, std::nullopt, QStringLiteral("calendar")}),
            ctxMenuDivider(),
            ctxMenuRow(AppLang::t(QStringLiteral("Elimina cartella")), QStringLiteral("delete"), {libraryDanger(), std::nullopt, QStringLiteral("trash")})};
        const QRect at = menuAt(this, globalPos);
        const std::optional<QVariant> chosen = co_await showAppMenu(this, entries, at);
        if (!self || !chosen) co_return;
        key = chosen->toString();
        if (key == QLatin1String("move")) {
            // Starts with just this folder. With a multiple selection both lists are replaced, so
            // selected workouts travel together with the folders in a single _moveMany call.
            QStringList folders{folderId}, items;
            if (many) {
                folders = QStringList(self->m_selectedFolders.begin(), self->m_selectedFolders.end());
                items = QStringList(self->m_selectedItems.begin(), self->m_selectedItems.end());
            }
            co_await self->_showMoveDialog(folders, items);
            co_return;
        }
        if (key == QLatin1String("to_split")) {
            co_await self->_convertFolderToSplit(folderId);
            co_return;
        }
    } else {
        // Split folders use an action sheet instead of the anchored menu, with the favourite entry
        // on desktop only. Shared keys such as "rename" keep the same spelling in both branches,
        // because the chain at the end of the method handles them for both.
        QList<library_sheets::Action> actions;
        if (m_options.desktop) actions.append({favLabel, CommunityIcons::archiveAdd, std::nullopt, QStringLiteral("fav")});
        actions.append({AppLang::t(QStringLiteral("Rinomina")), NavIcons::pencil, std::nullopt, QStringLiteral("rename")});
        actions.append({AppLang::t(QStringLiteral("Nuova sottocartella")), AppIcons::folder, std::nullopt, QStringLiteral("subfolder")});
        actions.append({AppLang::t(QStringLiteral("Modifica split")), AppIcons::cardEdit, std::nullopt, QStringLiteral("contents")});
        actions.append({AppLang::t(QStringLiteral("Elimina cartella")), AppIcons::trash, libraryDanger(), QStringLiteral("delete")});
        const std::optional<QString> chosen = co_await library_sheets::showActionSheet(this, name, actions);
        if (!self || !chosen) co_return;
        key = *chosen;
        if (key == QLatin1String("contents")) {
            co_await self->_editFolderContents(folderId);
            co_return;
        }
    }
    if (key == QLatin1String("fav")) {
        self->_toggleFavourite(folderId);
    } else if (key == QLatin1String("rename")) {
        // Renaming opens no dialog: the folder id is noted as the one being renamed and the
        // rebuild picks it up.
        self->m_renaming = folderId;
        self->rebuild();
    } else if (key == QLatin1String("subfolder")) {
        co_await self->_createFolder(folderId);
    } else if (key == QLatin1String("delete")) {
        co_await self->_confirmDeleteFolder(folderId);
    }
}

// ---- move dialog -------------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_showMoveDialog(QStringList folderIds, QStringList itemIds) {
    QPointer<TrainerLibraryList> self(this);
    const QList<library::MoveEntry> entries = m_tree.moveEntries(QSet<QString>(folderIds.begin(), folderIds.end()));
    const int n = int(folderIds.size() + itemIds.size());
    const QString title = n == 1 ? AppLang::t(QStringLiteral("Sposta in…")) : AppLang::tArgs(QStringLiteral("Sposta {n} elementi in…"), {{"n", n}});
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("libraryMoveDialog"));
    content->setFixedWidth(px(360));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Two layers of optional keep two answers apart: the outer one says whether a row was tapped,
    // the inner one where to. Tapping the root gives a set outer value holding an empty inner one;
    // no tap leaves the outer one empty.
    auto chosen = std::make_shared<std::optional<std::optional<QString>>>();
    // The rows are built before the dialog exists, so they cannot capture its route. They share
    // this holder instead, which actionsBuilder fills when the dialog is put together, before a
    // row can be tapped.
    auto routeHolder = std::make_shared<DialogRoute<bool>>();
    // The entry is taken by value because the root's label is replaced with a translated one
    // before the row copies it.
    for (library::MoveEntry entry : entries) {
        if (!entry.id) entry.label = AppLang::t(QStringLiteral("Libreria (nessuna cartella)"));
        column->addWidget(new MoveEntryRow(entry, [chosen, routeHolder, id = entry.id] {
            *chosen = id;
            routeHolder->pop(true);
        }));
    }
    AppDialogOptions<bool> options;
    options.maxWidth = 420;
    options.actionsBuilder = [routeHolder](const DialogRoute<bool>& route) {
        *routeHolder = route;
        return QList<QWidget*>{new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); })};
    };
    const std::optional<bool> ok = co_await showAppDialog<bool>(this, title, content, options);
    // Ends without moving if the list is gone, if the dialog closed without a result, or if no
    // target was recorded.
    if (!self || !ok || !*chosen) co_return;
    // The first star opens the shared pointer, the second the outer optional. What is passed on is
    // the inner optional, where empty means the library root.
    co_await self->_moveMany(folderIds, itemIds, **chosen);
}

// ---- deletion ------------------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_confirmDeleteFolder(QString folderId) {
    QPointer<TrainerLibraryList> self(this);
    const library::Folder* f = m_tree.folder(folderId);
    if (!f) co_return;
    const bool workouts = m_options.kind == Kind::workouts;
    // Collected before the question is asked and before a folder is deleted, since the tree may no
    // longer hold the folder afterwards. The list gives the number shown in the dialog and, with
    // the mark set, the items to delete at the end.
    const QStringList inside = m_tree.subtreeItemIds(folderId);
    const QString word = itemWord();
    const QString keep = AppLang::t(workouts ? QStringLiteral("I workout dentro restano.") : QStringLiteral("Le split dentro restano."));
    const QString title = AppLang::tArgs(QStringLiteral("Eliminare la cartella \"{f}\"?"), {{"f", f->name}});
    const int insideCount = int(inside.size());
    const std::optional<bool> answer = co_await library_sheets::confirmFoldersDelete(this, insideCount, word, keep, title);
    if (!self || !answer) co_return;
    // With the mark set, the answer is true and the subfolders are deleted too, children before
    // their parents. Otherwise only the folder itself goes. Example: for A containing B, the order
    // is B, then A.
    const QStringList targets = *answer ? self->m_tree.deepestFirst({folderId}) : QStringList{folderId};
    std::shared_ptr<TrainerService> svc = self->m_container.read(trainerServiceProvider);
    // The folder (and with the mark its subfolders) goes at once; a refusal
    // says why and puts it back, and the re-read shows what the server kept.
    self->hideFolders(targets, true);
    // Only the first refusal is kept for the message. Split folders go on with the remaining
    // targets after it, workout folders stop.
    std::optional<QString> refusal;
    for (const QString& id : targets) {
        try {
            if (workouts) co_await svc->deleteWorkoutFolder(id);
            else co_await svc->deleteSplitFolder(id);
        } catch (...) {
            if (!refusal) refusal = apiErrorText(std::current_exception());
            if (workouts) break;  // the workout list stops at the first refusal
        }
        if (!self) co_return;
    }
    // Needed besides the check in the loop, because the break on a refusal jumps past that one.
    if (!self) co_return;
    // A single refusal ends the whole action: the items inside are not deleted, even if the mark
    // was set. All targets are shown again, including those already deleted, and the refresh then
    // settles what is left.
    if (refusal) {
        core::logLine(QStringLiteral("[Library] folder not deleted: ") + *refusal);
        self->hideFolders(targets, false);
        showAppToast(self, *refusal, ToastOptions::errorIf(true));
        self->_refreshAll();
        co_return;
    }
    if (*answer) {
        if (workouts) {
            // Here the workouts are hidden and requested together by _deleteIds. Splits go one at
            // a time, and a failed one is skipped so that the others are still tried.
            co_await self->_deleteIds(inside);
        } else {
            for (const QString& id : inside) {
                try {
                    co_await svc->deleteSplit(id);
                } catch (...) {
                }
            }
        }
        if (!self) co_return;
    }
    self->_refreshAll();
}

// Deletes the selected folders first, then the selected items and, if the user ticked it, what the
// folders contain. Unlike _confirmDeleteFolder it does not stop at a refusal: failures are counted
// and reported once at the end.
QCoro::Task<void> TrainerLibraryList::_confirmDeleteSelected() {
    const int n = _selectionCount();
    if (n == 0) co_return;
    QPointer<TrainerLibraryList> self(this);
    const bool workouts = m_options.kind == Kind::workouts;
    QStringList folderIds(m_selectedFolders.begin(), m_selectedFolders.end());
    // Sorting makes the order of the requests independent of how the selection happens to iterate.
    folderIds.sort();
    QStringList items(m_selectedItems.begin(), m_selectedItems.end());
    items.sort();
    // Items that would go only because of the mark. Those selected themselves are left out, and
    // one found in two folders counts once. With w1 and w2 in a selected folder and w2 selected
    // too, the dialog offers 1 further item.
    QStringList inside;
    for (const QString& id : folderIds)
        for (const QString& item : m_tree.subtreeItemIds(id))
            if (!m_selectedItems.contains(item) && !inside.contains(item)) inside.append(item);
    const QString word = itemWord();
    const QString keep = AppLang::t(workouts ? QStringLiteral("I workout dentro le cartelle restano.")
                                             : QStringLiteral("Le split dentro le cartelle restano."));
    const QString title = AppLang::tArgs(QStringLiteral("Eliminare {n} elementi?"), {{"n", n}});
    const int insideCount = int(inside.size());
    const std::optional<bool> answer = co_await library_sheets::confirmFoldersDelete(this, insideCount, word, keep, title);
    if (!self || !answer) co_return;
    const QStringList targets = *answer ? self->m_tree.deepestFirst(folderIds) : folderIds;
    std::shared_ptr<TrainerService> svc = self->m_container.read(trainerServiceProvider);
    int failures = 0;
    // Kept by id, not just counted, so that only the refused folders are shown again while the
    // deleted ones stay hidden.
    QStringList refused;
    self->hideFolders(targets, true);
    for (const QString& id : targets) {
        try {
            if (workouts) co_await svc->deleteWorkoutFolder(id);
            else co_await svc->deleteSplitFolder(id);
        } catch (...) {
            ++failures;
            refused.append(id);
        }
    }
    if (!self) co_return;
    // Refused folders come back (the re-read below shows what the server kept).
    if (!refused.isEmpty()) self->hideFolders(refused, false);
    // The selected items are deleted whatever the answer about the contents was; the mark only
    // adds to them.
    QStringList itemsToDelete = items;
    if (*answer)
        for (const QString& id : inside)
            if (!itemsToDelete.contains(id)) itemsToDelete.append(id);
    if (workouts) {
        // Cleared before _deleteIds, which ends selection mode by looking at the selected workouts
        // alone. Folders still selected would otherwise outlive that mode until _exitSelect runs.
        self->m_selectedFolders.clear();
        self->rebuild();
        co_await self->_deleteIds(itemsToDelete);
        if (!self) co_return;
        // For workouts the number covers refused folders only, since _deleteIds handles its own
        // failures. For splits, below, it covers folders and splits together.
        if (failures > 0)
            showAppToast(self, AppLang::tArgs(QStringLiteral("{n} elementi non eliminati"), {{"n", failures}}), ToastOptions::errorIf(true));
    } else {
        for (const QString& id : itemsToDelete) {
            try {
                co_await svc->deleteSplit(id);
            } catch (...) {
                ++failures;
            }
        }
        if (!self) co_return;
        if (failures > 0)
            showAppToast(self, AppLang::tArgs(QStringLiteral("{n} elementi non eliminati"), {{"n", failures}}), ToastOptions::errorIf(true));
    }
    self->_exitSelect();
    self->_refreshAll();
}

// ---- folder into split -----------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_convertFolderToSplit(QString folderId) {
    QPointer<TrainerLibraryList> self(this);
    // The folder's own workouts, in their stored order (subfolders do not count).
    QStringList ids;
    // Stays null if no folder matches, and becomes undefined if the folder has no name field. Both
    // cases lead to the fallback name further down.
    QJsonValue nameValue;
    for (const QJsonObject& raw : m_folderList)
        if (json::textOf(raw.value(L("id"))) == folderId) {
            for (const QJsonValue& v : raw.value(L("workout_ids")).toArray()) ids.append(json::textOf(v));
            nameValue = raw.value(L("name"));
        }
    if (ids.isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("La cartella è vuota — niente da convertire")));
        co_return;
    }
    const QString folderName = nameValue.isUndefined() || nameValue.isNull() ? QStringLiteral("Split") : json::textOf(nameValue);
    // A split has seven day slots, so only the first seven workouts are used. mid() copes with
    // shorter lists and returns what there is.
    const QStringList first = ids.mid(0, 7);
    QJsonObject schedule;
    // The keys run from "1" to "7" and are all written; days without a workout hold an explicit
    // null. Three workouts fill "1" to "3", leave "4" to "7" null and give days_per_week 3.
    for (int i = 0; i < 7; ++i) schedule.insert(QString::number(i + 1), i < first.size() ? QJsonValue(first[i]) : QJsonValue(QJsonValue::Null));
    const QJsonObject body{{"name", folderName},
                           {"description", AppLang::tArgs(QStringLiteral("Creato dalla cartella \"{f}\""), {{"f", folderName}})},
                           {"days_per_week", int(first.size())},
                           {"schedule", schedule}};
    std::shared_ptr<TrainerService> svc = m_container.read(trainerServiceProvider);
    // Taken before the wait, so that the providers can be invalidated after a successful creation
    // even if the list has closed meanwhile. This relies on the container outliving the list.
    core::ProviderContainer& container = m_container;
    try {
        co_await svc->createSplit(body);
    } catch (...) {
        if (self)
            showAppToast(self, AppLang::tArgs(QStringLiteral("Conversione fallita: {e}"), {{"e", apiErrorText(std::current_exception())}}),
                         ToastOptions::errorIf(true));
        co_return;
    }
    container.invalidate(trainerDataProvider);
    container.invalidate(splitFoldersProvider);
    if (!self) co_return;
    // With up to seven workouts the message gives the number of days. With more it gives the
    // folder's full count, so for nine it says that the first 7 of 9 were used.
    if (ids.size() <= 7)
        showAppToast(self, AppLang::tArgs(QStringLiteral("Split \"{f}\" creato — {n} giorni"), {{"f", folderName}, {"n", int(first.size())}}));
    else
        showAppToast(self, AppLang::tArgs(QStringLiteral("Split creato con i primi 7 workout ({n} in cartella)"), {{"n", int(ids.size())}}));
}

// ---- split folders ---------------------------------------------------------------------------

QCoro::Task<void> TrainerLibraryList::_editSplitFolders(QString splitId) {
    QPointer<TrainerLibraryList> self(this);
    const core::AsyncValue<QList<QJsonObject>> folders = m_container.read(splitFoldersProvider);
    // Loading, failed and empty are treated alike here: without folders to tick there is no sheet,
    // just a notice.
    if (!folders.hasValue() || folders.value().isEmpty()) {
        showAppToast(this, AppLang::t(QStringLiteral("Nessuna cartella. Creane una prima.")), ToastOptions::notice());
        co_return;
    }
    // A folder is ticked beforehand if its split_ids contain this split. Ids are compared as text
    // on both sides.
    QStringList preselected;
    for (const QJsonObject& f : folders.value())
        for (const QJsonValue& v : f.value(L("split_ids")).toArray())
            if (json::textOf(v) == splitId) preselected.append(json::textOf(f.value(L("id"))));
    const QJsonObject* split = m_tree.item(splitId);
    const QJsonValue name = split ? split->value(L("name")) : QJsonValue();
    const QString splitName = name.isString() ? name.toString() : QStringLiteral("Split");
    const QString title = AppLang::tArgs(QStringLiteral("Cartelle di \"{s}\""), {{"s", splitName}});
    const QList<QJsonObject> list = folders.value();
    const std::optional<QStringList> picked = co_await library_sheets::pickFoldersSheet(this, list, preselected, title);
    if (!self || !picked) co_return;
    std::shared_ptr<TrainerService> svc = self->m_container.read(trainerServiceProvider);
    try {
        // Sends the complete new set of folders, not the difference. An empty list is a valid
        // answer and means the split is in no folder; only a sheet closed without confirming
        // leaves things alone.
        co_await svc->setSplitFolders(splitId, *picked);
    } catch (...) {
        co_return;
    }
    if (self) self->_refreshAll();
}

QCoro::Task<void> TrainerLibraryList::_editFolderContents(QString folderId) {
    QPointer<TrainerLibraryList> self(this);
    const library::Folder* f = m_tree.folder(folderId);
    if (!f) co_return;
    QStringList preselected;
    // The current contents come from the raw folder list, in stored order. An id without a
    // matching entry in m_items gets no line in the sheet, yet stays in the result, since the
    // sheet only changes ids that are toggled.
    for (const QJsonObject& raw : m_folderList)
        if (json::textOf(raw.value(L("id"))) == folderId)
            for (const QJsonValue& v : raw.value(L("split_ids")).toArray()) preselected.append(json::textOf(v));
    const QString name = f->hasName ? f->name : AppLang::t(QStringLiteral("Cartella"));
    const QString title = AppLang::tArgs(QStringLiteral("Split in \"{f}\""), {{"f", name}});
    // A copy, so the sheet works on a fixed list even if m_items is replaced while it is open.
    const QList<QJsonObject> splits = m_items;
    const std::optional<QStringList> picked = co_await library_sheets::pickSplitsSheet(this, splits, preselected, title);
    if (!self || !picked) co_return;
    std::shared_ptr<TrainerService> svc = self->m_container.read(trainerServiceProvider);
    try {
        const QJsonObject body{{"split_ids", QJsonArray::fromStringList(*picked)}};
        co_await svc->updateSplitFolder(folderId, body);
    } catch (...) {
        co_return;
    }
    if (self) self->_refreshAll();
}
