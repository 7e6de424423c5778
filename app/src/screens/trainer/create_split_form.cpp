/*
 * Collects a week of workouts in a dialog, posts it as a new split and then offers to put that
 * split into folders. The day pickers write their choices into a shared FormState, which the
 * create button turns into a request body. The dialog itself returns only a bool, so the new id
 * travels in a shared string to the folder step, which starts once the dialog has closed. Widgets
 * are held in QPointers across the waits, because the user can leave the screen meanwhile.
 */
#include "screens/trainer/create_split_form.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/api_error_text.h"
#include "utils/trainer_split_schedule.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/library/library_form_fields.h"
#include "utils/name_order.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace create_split_detail {

using L = QLatin1StringView;

// One per open form, held by shared_ptr, so a coroutine that is still waiting can use it after the
// widgets are gone.
struct FormState {
    // Workout id by day number, 1 to 7; an empty id stands for rest.
    SplitWeek week;
    QList<QJsonObject> workouts;
    QList<LibraryDayPickerField*> days;
    // Set while the create request runs. A failure clears it; a success leaves it set because the
    // form closes.
    bool creating = false;
};

// Walks the tree depth first and appends a folder before its children, which gives the display
// order. The children of the empty key are the top level. With A over B, and C beside A, the
// result is (A, 0), (B, 1), (C, 0).
void collect(const QString& parent, int depth, const QHash<QString, QList<QJsonObject>>& children, QList<QPair<QJsonObject, int>>& out,
             QSet<QString>& seen) {
    for (const QJsonObject& f : children.value(parent)) {
        const QString id = json::textOf(f.value(L("id")));
        if (seen.contains(id)) continue;  // a cycle in the data shows each folder once
        // Noted before the descent, so that a child pointing back to this id is skipped instead of
        // recursing without end.
        seen.insert(id);
        out.append({f, depth});
        collect(id, depth + 1, children, out, seen);
    }
}

}  // namespace create_split_detail

// days_per_week is fixed at 7 because the form offers all seven days; rest days are part of the
// week and do not lower the number.
QJsonObject createSplitBody(const QString& name, const QString& description, const QJsonObject& schedule) {
    return {{"name", name}, {"description", description}, {"days_per_week", 7}, {"schedule", schedule}};
}

// Groups the folders by parent, sorts each group and lets collect flatten them. Take ids 1 (Legs),
// 2 (Arms, parent 1) and 3 (Back, parent 9, which is not in the list): the empty key holds Back
// and Legs, key 1 holds Arms, and the order is Back at 0, Legs at 0, Arms at 1.
QList<QPair<QJsonObject, int>> foldersInTreeOrder(const QList<QJsonObject>& folders) {
    using namespace create_split_detail;
    // All ids are gathered first, as a child can come before its parent in the list.
    QSet<QString> ids;
    for (const QJsonObject& f : folders) ids.insert(json::textOf(f.value(L("id"))));
    QHash<QString, QList<QJsonObject>> children;
    for (const QJsonObject& f : folders) {
        const QString parent = json::textOf(f.value(L("parent_id")));
        // A folder whose parent is not in the list goes under the empty key, so it appears at the
        // top level; under its own parent id collect would never reach it.
        children[ids.contains(parent) ? parent : QString()].append(f);
    }
    // The sort is stable, so siblings whose names compare equal keep the order in which they came.
    for (auto& list : children)
        std::stable_sort(list.begin(), list.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return name_order::before(json::textOf(a.value(L("name"))), json::textOf(b.value(L("name"))));
        });
    QList<QPair<QJsonObject, int>> out;
    QSet<QString> seen;
    collect(QString(), 0, children, out, seen);
    return out;
}

// The arguments are taken by value, so the coroutine frame owns the lists for as long as the sheet
// is open. Saving without a tick gives an empty list, which differs from the nullopt of a
// dismissal.
QCoro::Task<std::optional<QStringList>> pickFoldersSheet(QWidget* context, QList<QJsonObject> folders, QStringList preselected,
                                                        QString question) {
    // The only record of the ticks, shared by the rows and the save button; the glyphs are drawn
    // from it.
    auto ticked = std::make_shared<QStringList>(preselected);
    const QList<QPair<QJsonObject, int>> tree = foldersInTreeOrder(folders);
    // Inside the builder, context is a QPointer that shadows the parameter, so the window height
    // below is read only while the widget exists.
    std::function<QWidget*(const DialogRoute<QStringList>&)> build = [tree, ticked, question, context = QPointer<QWidget>(context)](
                                                                         const DialogRoute<QStringList>& route) -> QWidget* {
        auto* sheet = new QWidget();
        sheet->setObjectName(QStringLiteral("pickFoldersSheet"));
        sheet->setMinimumWidth(px(420));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(px(22), px(20), px(22), px(20));
        column->setSpacing(px(12));
        QLabel* title = ui::text(question, ui::TextStyle::of(16, 800, ClientColors::textPrimary()), sheet);
        title->setWordWrap(true);
        column->addWidget(title);
        QScrollArea* area = clearScrollArea(sheet);
        auto* inner = new QWidget();
        inner->setAutoFillBackground(false);
        auto* rows = new QVBoxLayout(inner);
        rows->setContentsMargins(0, 0, px(4), 0);
        rows->setSpacing(px(2));
        for (const auto& [folder, depth] : tree) {
            const QString id = json::textOf(folder.value(QLatin1String("id")));
            auto* mark = new AppGlyphIcon(ticked->contains(id) ? AppIcons::tickCircle : AppIcons::circle, 18,
                                          ticked->contains(id) ? AppColors::primary() : ClientColors::textTertiary());
            QPointer<AppGlyphIcon> markView(mark);
            LibraryPickerRow* row = nullptr;
            // Toggles the id first and updates the mark second, so the choice is kept even if the
            // mark is gone. removeAll also clears an id that was preselected twice.
            row = new LibraryPickerRow(mark, json::textOf(folder.value(QLatin1String("name"))), QString(), false, [ticked, id, markView] {
                if (ticked->contains(id)) ticked->removeAll(id);
                else ticked->append(id);
                if (!markView) return;
                const bool on = ticked->contains(id);
                markView->setGlyph(on ? AppIcons::tickCircle : AppIcons::circle);
                markView->setColor(on ? AppColors::primary() : ClientColors::textTertiary());
            }, inner);
            row->setObjectName(QStringLiteral("pickFolder_") + id);
            // Each level moves the row 18 units to the right: depth 0 starts at 0, depth 2 at 36,
            // before scaling by px.
            row->setContentsMargins(px(18) * depth, 0, 0, 0);
            rows->addWidget(row);
        }
        rows->addStretch(1);
        area->setWidget(inner);
        const int windowHeight = context && context->window() ? context->window()->height() : px(800);
        // The minimum height is 44 per row plus 8, capped at half the window so that a long list
        // scrolls. With px taken as one to one and a window 900 high, 3 folders ask for 140, while
        // 20 would ask for 888 and get 450.
        area->setMinimumHeight(std::min(px(44) * int(tree.size()) + px(8), int(windowHeight * 0.5)));
        column->addWidget(area, 1);
        auto* actions = new QHBoxLayout();
        actions->addStretch(1);
        auto* skip = new AppActionButton(AppLang::t(QStringLiteral("Salta")), [route] { route.dismiss(); });
        skip->setObjectName(QStringLiteral("pickFoldersSkip"));
        // Goes through the tree rather than through ticked, so the order of the taps does not
        // matter, and a preselected id without a folder in the tree drops out.
        auto* save = new AppActionButton(AppLang::t(QStringLiteral("Aggiungi")), [route, ticked, tree] {
            QStringList ordered;
            for (const auto& [folder, depth] : tree) {
                const QString id = json::textOf(folder.value(QLatin1String("id")));
                if (ticked->contains(id)) ordered.append(id);
            }
            route.pop(ordered);
        }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("pickFoldersSave"));
        actions->addWidget(skip);
        actions->addWidget(save);
        column->addLayout(actions);
        return sheet;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 460;
    // Awaited here, so build and options stay alive in this frame until the sheet closes.
    co_return co_await showAppBottomSheet<QStringList>(context, build, ClientColors::surface(), options);
}

// Runs in two stages, the form and then the folder choice. The container is a reference that is
// still used after several waits, so it must outlive the whole run.
QCoro::Task<void> showCreateSplitForm(QWidget* screen, core::ProviderContainer& container, QList<QJsonObject> workouts) {
    using namespace create_split_detail;
    QPointer<QWidget> screenView(screen);
    auto state = std::make_shared<FormState>();
    state->workouts = workouts;
    std::shared_ptr<TrainerService> service = container.read(trainerServiceProvider);
    core::ProviderContainer* c = &container;
    // Stays empty until the create request succeeds; an empty value later skips the folder step.
    auto createdId = std::make_shared<QString>();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [state, service, c, createdId](const DialogRoute<bool>& route) -> QWidget* {
        auto* content = new QWidget();
        content->setObjectName(QStringLiteral("createSplitForm"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* names = new QHBoxLayout();
        names->setSpacing(px(8));
        auto* name = new LibraryInputField(AppLang::t(QStringLiteral("Nome")), AppLang::t(QStringLiteral("Es. Push/Pull/Legs")),
                                           LibraryInputField::Keyboard::text, content);
        name->setObjectName(QStringLiteral("createSplitName"));
        auto* description = new LibraryInputField(AppLang::t(QStringLiteral("Descrizione")), AppLang::t(QStringLiteral("Opzionale")),
                                                  LibraryInputField::Keyboard::text, content);
        description->setObjectName(QStringLiteral("createSplitDescription"));
        names->addWidget(name, 1);
        names->addWidget(description, 1);
        column->addLayout(names);
        column->addSpacing(px(14));
        // The day is the key in state->week as well as the number on the label, so it counts from
        // 1.
        for (int day = 1; day <= 7; ++day) {
            auto* row = new QHBoxLayout();
            row->setSpacing(px(8));
            QLabel* label = ui::text(AppLang::tArgs(QStringLiteral("Giorno {n}"), {{QStringLiteral("n"), day}}),
                                     ui::TextStyle::of(13, 500, ClientColors::textSecondary()), content);
            label->setFixedWidth(px(64));
            row->addWidget(label);
            // The pick handler goes into the field's constructor, before the field exists, so it
            // gets this empty holder and looks the field up at the time of a tap. The QPointer
            // inside does not own the field and turns null when it is destroyed.
            auto holder = std::make_shared<QPointer<LibraryDayPickerField>>();
            const std::function<void()> pick = [state, day, holder] {
                [](std::shared_ptr<FormState> st, int d, QPointer<LibraryDayPickerField> f) -> QCoro::Task<void> {
                    const QString current = st->week.value(d);
                    // A rest day is passed to the dialog as no current id, not as an empty one.
                    std::optional<QString> currentId;
                    if (!current.isEmpty()) currentId = current;
                    QWidget* anchor = f.data();
                    const std::optional<QString> picked = co_await pickWorkoutDialog(anchor, st->workouts, currentId);
                    // A closed dialog leaves the day as it was, and a field destroyed meanwhile
                    // ends the handler before the week is touched.
                    if (!f || !picked) co_return;
                    // kRestPick is the dialog's answer for rest and becomes an empty id. Picking
                    // "w12" for day 3 stores "w12" under 3; picking rest afterwards stores ""
                    // there.
                    st->week.insert(d, *picked == kRestPick ? QString() : *picked);
                    // The title is derived from the stored week, so the field shows what will be
                    // sent.
                    f->setTitle(splitDayTitle(st->workouts, st->week.value(d)));
                }(state, day, *holder);
            };
            auto* field = new LibraryDayPickerField(std::nullopt, pick, content);
            field->setObjectName(QStringLiteral("createSplitDay%1").arg(day));
            *holder = field;
            state->days.append(field);
            row->addWidget(field, 1);
            column->addLayout(row);
            if (day < 7) column->addSpacing(px(8));
        }
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("createSplitCancel"));
        auto* create = new AppActionButton(AppLang::t(QStringLiteral("Crea split")), {}, AppActionVariant::primary);
        create->setObjectName(QStringLiteral("createSplitConfirm"));
        create->setIcon(AppIcons::add);
        QPointer<LibraryInputField> nameView(name), descriptionView(description);
        QPointer<AppActionButton> createView(create);
        create->setOnPressed([state, service, c, createdId, route, nameView, descriptionView, createView] {
            // An empty name ends the press without a message, and creating stops a second request
            // while one is running.
            if (!nameView || state->creating || nameView->text().isEmpty()) return;
            [](std::shared_ptr<FormState> st, std::shared_ptr<TrainerService> s, core::ProviderContainer* container,
               std::shared_ptr<QString> created, DialogRoute<bool> r, QJsonObject body, QPointer<AppActionButton> button) -> QCoro::Task<void> {
                st->creating = true;
                if (button) button->setBusy(true);
                QJsonObject reply;
                try {
                    reply = co_await s->createSplit(body);
                } catch (...) {
                    // The exception is current only inside this handler, so its text has to be
                    // taken here.
                    const QString error = apiErrorText(std::current_exception());
                    st->creating = false;
                    if (button) {
                        button->setBusy(false);
                        showAppToast(button, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), error}}), ToastOptions::errorIf(true));
                    }
                    co_return;
                }
                // Both providers are invalidated before the dialog closes, so the screen
                // underneath does not go on with data from before the new split.
                container->invalidate(trainerDataProvider);
                container->invalidate(splitFoldersProvider);
                *created = json::textOf(reply.value(QLatin1String("id")));
                // The id is stored just before this, because the pop lets the waiting outer
                // coroutine go on and read it.
                r.pop(true);
            }(state, service, c, createdId, route, createSplitBody(nameView->text(), descriptionView->text(), writeSplitWeek(state->week)),
              createView);
        });
        AppDialogBoxOptions options;
        options.maxWidth = 520;
        options.actions = {cancel, create};
        return new AppDialogBox(AppLang::t(QStringLiteral("Crea Split")), content, options);
    };
    const std::optional<bool> created = co_await showAppDialogBox<bool>(screen, build);
    // Goes on only after a success that brought an id, and only while the screen is still there to
    // carry the folder sheet.
    if (!created || !*created || createdId->isEmpty() || !screenView) co_return;
    // The folder step: silent on every failure, the split exists either way.
    QList<QJsonObject> folders;
    try {
        folders = co_await service->getSplitFolders();
    } catch (...) {
        co_return;
    }
    // The screen is checked a second time, since it can close during the request for the folders.
    if (folders.isEmpty() || !screenView) co_return;
    QWidget* context = screenView;
    const QStringList none;
    const QString question = AppLang::t(QStringLiteral("In quale cartella vuoi aggiungere questa split?"));
    const std::optional<QStringList> chosen = co_await pickFoldersSheet(context, folders, none, question);
    // Skipping and saving without a tick end alike: no request is sent and the split stays outside
    // the folders.
    if (!chosen || chosen->isEmpty()) co_return;
    try {
        co_await service->setSplitFolders(*createdId, *chosen);
        // Needed again because the folders changed after the first invalidation; a failed request
        // jumps past it.
        container.invalidate(splitFoldersProvider);
    } catch (...) {
    }
}
