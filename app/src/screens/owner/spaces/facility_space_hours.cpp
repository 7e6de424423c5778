// The "Orari" tab of the owner workspace: a space's weekly opening hours by
// weekday, one window added to several days at once, one window removed.
// Every save rewrites the whole week through the availability writer, which
// reads the stored week when the write's turn comes: two saves never lose
// each other's change, and a row the backend keeps closed ("is_available"
// false, not shown here) goes back closed.

#include "screens/owner/spaces/facility_owner_workspace.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/owner_service_provider.h"
#include "providers/session_providers.h"
#include "screens/owner/spaces/facility_place_views.h"
#include "services/facility_availability_writer.h"
#include "services/owner_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/time_picker.h"
#include "widgets/tinted_box.h"
#include "widgets/wrap_layout.h"
#include "utils/calendar_names.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace fp = facility_places;
namespace fv = facility_place_views;

namespace {

using L = QLatin1StringView;

// The space's id as text. The saving set, the load key and the writer are all given this same
// text, so a save and a redraw agree on which space they mean.
QString hoursIdOf(const QJsonObject& space) { return fp::textOf(space.value(L("id"))); }

// The add dialog's choices: seven day pills (in the order tapped), "Dalle" and "alle".
class HoursWindowPicker : public QWidget {
public:
    // The choice is shared with _addHours, which reads it after the dialog has answered. The
    // picker writes straight into it and keeps no copy, so the choice outlives the picker.
    HoursWindowPicker(std::shared_ptr<FacilityHoursChoice> choice, std::function<void()> onChange)
        : m_choice(std::move(choice)), m_onChange(std::move(onChange)) {
        setObjectName(QStringLiteral("hoursPicker"));
        m_box = new QVBoxLayout(this);
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(px(10));
        rebuild();
    }

    // Draws the pills and time buttons again from m_choice, so what is shown cannot drift from
    // what would be saved. The handlers hold a QPointer because a picked time can arrive after the
    // picker has gone.
    void rebuild() {
        ui::clear(m_box);
        QPointer<HoursWindowPicker> self(this);
        m_box->addWidget(fv::bodyText(QStringLiteral("Giorni"), 13, 600));
        auto* days = new QHBoxLayout;
        days->setSpacing(px(6));
        const QColor accent = AppColors::primary();
        for (int d = 0; d < 7; ++d) {
            const bool chosen = m_choice->days.contains(d);
            auto* pill = new KitTapRow([self, d] {
                if (!self) return;
                // A reference into the shared choice, so the dialog sees the toggle at once. A day
                // is appended only when absent, which keeps the list free of doubles: tapping 4, 1
                // and 4 again leaves just 1.
                QList<int>& chosenDays = self->m_choice->days;
                if (chosenDays.contains(d)) chosenDays.removeAll(d);
                else chosenDays.append(d);
                // Stays the last step, since changed() clears the row that holds the pill whose
                // handler is still running.
                self->changed();
            });
            pill->setObjectName(QStringLiteral("hoursDay-") + QString::number(d));
            pill->setProperty("chosen", chosen);
            pill->setFixedSize(px(48), px(34));
            if (chosen) pill->setLook(accent, QColor(), 17);
            else pill->setLook(QColor(Qt::transparent), ClientColors::fg(0.18), 17);
            auto* c = new QHBoxLayout(pill);
            c->setContentsMargins(0, 0, 0, 0);
            // Days run from 0 to 6 in the choice and the rows, while calendar_names counts from 1:
            // d = 0 asks for weekday 1, d = 6 for weekday 7.
            c->addWidget(ui::text(calendar_names::weekday(d + 1, false, calendar_names::Form::abbreviated, calendar_names::Case::capitalised),
                                  ui::TextStyle::of(13, 600, chosen ? QColor(Qt::white) : ClientColors::textPrimary())),
                         0, Qt::AlignCenter);
            days->addWidget(pill);
        }
        days->addStretch(1);
        m_box->addLayout(days);
        auto* times = new QHBoxLayout;
        times->setSpacing(px(8));
        // Called at once while the picker is being built, so the first reads through self need no
        // check. The press comes later and does check it.
        const auto timeButton = [self](const char* name, bool start) {
            const QTime shown = start ? self->m_choice->start : self->m_choice->end;
            auto* b = new AppActionButton(fp::hhmm(shown), [self, start] {
                if (self) platform::runDetached(self->pickTime(start));
            });
            b->setObjectName(QLatin1String(name));
            return b;
        };
        times->addWidget(fv::bodyText(QStringLiteral("Dalle"), 13.5, 500));
        times->addWidget(timeButton("hoursStart", true));
        times->addWidget(fv::bodyText(QStringLiteral("alle"), 13.5, 500));
        times->addWidget(timeButton("hoursEnd", false));
        times->addStretch(1);
        m_box->addLayout(times);
    }

    // Asks for one end of the window, starting from its present value. The picker may be destroyed
    // while the question is open, so self is tested before any member is touched; a dismissed
    // question leaves the choice as it was.
    QCoro::Task<void> pickTime(bool start) {
        QPointer<HoursWindowPicker> self(this);
        const QTime initial = start ? m_choice->start : m_choice->end;
        QCoro::Task<std::optional<QTime>> ask = showAppTimePicker(this, initial);
        const std::optional<QTime> picked = co_await std::move(ask);
        if (!self || !picked) co_return;
        (start ? m_choice->start : m_choice->end) = *picked;
        changed();
    }

private:
    // Redraws first, then tells the dialog, whose callback decides from the same choice whether
    // "Aggiungi" can be pressed. No end is checked against the other here.
    void changed() {
        rebuild();
        if (m_onChange) m_onChange();
    }

    std::shared_ptr<FacilityHoursChoice> m_choice;
    std::function<void()> m_onChange;
    QVBoxLayout* m_box = nullptr;
};

}  // namespace

// A space counts as saving from either side: this workspace's own set, filled as soon as
// _saveHours starts, or the shared writer, which also knows of writes begun elsewhere.
bool FacilityOwnerWorkspace::hoursSaving(const QString& spaceId) const {
    return m_savingHours.contains(spaceId) || FacilityAvailabilityWriter::shared().isWriting(spaceId);
}

void FacilityOwnerWorkspace::refreshHours() {
    const std::optional<QJsonObject> space = _selected();
    if (!space || !m_hoursBox) return;
    const QString id = hoursIdOf(*space);
    // The key ties a read to a space and a revision. With id 12 and revision 3 it is "12-3"; after
    // a save the next refresh asks as "12-4", and an answer still travelling for "12-3" is dropped
    // in loadHours.
    m_hoursKey = id + QLatin1Char('-') + QString::number(m_hoursRevision);
    // While this is not "rows", _saveHours leaves the box alone, so the spinner is not replaced by
    // the rows of an earlier load.
    m_hoursState = QStringLiteral("loading");
    ui::clear(m_hoursBox);
    m_hoursBox->addWidget(new KitSpinner(18), 0, Qt::AlignHCenter);
    m_hoursBox->addStretch(1);
    platform::runDetached(loadHours(m_hoursKey, id));
}

// Takes its arguments by value because they must last across the await. A failed read leaves rows
// unset, which is different from an empty list: unset shows the error text, empty shows seven
// closed days.
QCoro::Task<void> FacilityOwnerWorkspace::loadHours(QString key, QString spaceId) {
    QPointer<FacilityOwnerWorkspace> self(this);
    std::optional<QList<QJsonObject>> rows;
    try {
        std::shared_ptr<OwnerService> service = m_container.read(ownerServiceProvider);
        QCoro::Task<QJsonArray> read = service->getFacilityAvailability(spaceId);
        rows = fp::objectsOf(co_await std::move(read));
    } catch (...) {
        core::logLine(QStringLiteral("[Spaces] hours not loaded: ") + spaceId);
    }
    // Another space, a save or a newer build asked meanwhile: its rows are the ones shown.
    if (!self || key != m_hoursKey) co_return;
    if (!rows) {
        m_hoursState = QStringLiteral("error");
        // The rows of an earlier load go too, so they cannot be taken for this space's hours.
        m_hoursRows.clear();
        ui::clear(m_hoursBox);
        m_hoursBox->addWidget(fv::mutedText(QStringLiteral("Orari non disponibili."), 13, QStringLiteral("hoursUnavailable")));
        m_hoursBox->addStretch(1);
        Q_EMIT hoursShown();
        co_return;
    }
    // Stored before drawing, since showHours reads this member. The rows also stay for the redraws
    // around a save, which need no new request.
    m_hoursRows = *rows;
    m_hoursState = QStringLiteral("rows");
    showHours();
    Q_EMIT hoursShown();
}

// Draws the week from m_hoursRows without asking the backend. It runs after a load, and again when
// a save starts or fails, so that the buttons follow hoursSaving.
void FacilityOwnerWorkspace::showHours() {
    const std::optional<QJsonObject> space = _selected();
    if (!space || !m_hoursBox) return;
    ui::clear(m_hoursBox);
    QPointer<FacilityOwnerWorkspace> self(this);
    // The handlers carry this copy, so a press acts on the space the lines were drawn for even if
    // the selection has moved on.
    const QJsonObject s = *space;
    const bool saving = hoursSaving(hoursIdOf(s));
    auto* top = new QHBoxLayout;
    top->setSpacing(px(12));
    top->addWidget(fv::mutedText(QStringLiteral("Quando lo spazio si può prenotare, ogni settimana."), 13.5), 1);
    auto* add = new AppActionButton(QStringLiteral("Aggiungi orario"), [self, s] {
        if (self) platform::runDetached(self->_addHours(s));
    });
    add->setObjectName(QStringLiteral("hoursAdd"));
    add->setIcon(AppIcons::add);
    add->setEnabledOverride(!saving);
    top->addWidget(add);
    m_hoursBox->addLayout(top);
    for (int day = 0; day < 7; ++day) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("hoursLine-") + QString::number(day));
        auto* row = new QHBoxLayout(line);
        ui::padding(row, 0, 10);
        row->setSpacing(px(8));
        QLabel* name = fv::bodyText(calendar_names::weekday(day + 1, false, calendar_names::Form::full, calendar_names::Case::capitalised), 14, 600);
        name->setFixedWidth(px(110));
        row->addWidget(name, 0, Qt::AlignVCenter);
        const QList<QJsonObject> rows = fp::rowsOfDay(m_hoursRows, day);
        if (rows.isEmpty()) {
            QLabel* closed = fv::mutedText(QStringLiteral("Chiuso"), 13.5, QStringLiteral("hoursClosed"));
            row->addWidget(closed, 1);
        } else {
            auto* chips = new QWidget;
            auto* wrap = new WrapLayout(px(6), px(6), chips);
            for (const QJsonObject& r : rows) {
                const QString label = fp::hoursLabel(r);
                auto* chip = new TintedBox(TintedBox::Look{ClientColors::fg(0.05), ClientColors::fg(0.12), 1, 999});
                chip->setObjectName(QStringLiteral("hourChip"));
                chip->setProperty("label", label);
                auto* c = new QHBoxLayout(chip);
                ui::padding(c, 12, 4, 6, 4);
                c->setSpacing(px(4));
                QLabel* text = ui::text(label, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
                c->addWidget(text);
                // During a save the icon gets an empty action, so no second removal starts from
                // here. Otherwise it hands over the whole row, which removeHour looks for in the
                // stored week and not by its position on screen.
                auto* remove = new AppActionIconButton(AppIcons::close, saving ? std::function<void()>() : [self, s, r] {
                    if (self) platform::runDetached(self->removeHour(s, r));
                }, AppIconButtonLook{.ghost = true});
                remove->setObjectName(QStringLiteral("hourChipRemove"));
                remove->setButtonSize(22);
                remove->setIconSize(12);
                remove->setTip(QStringLiteral("Togli questo orario"));
                c->addWidget(remove);
                wrap->addWidget(chip);
            }
            row->addWidget(chips, 1);
        }
        m_hoursBox->addWidget(line);
        m_hoursBox->addWidget(ui::hairline());
    }
    m_hoursBox->addStretch(1);
}

QCoro::Task<void> FacilityOwnerWorkspace::_addHours(QJsonObject space) {
    QPointer<FacilityOwnerWorkspace> self(this);
    auto choice = std::make_shared<FacilityHoursChoice>();
    std::function<QWidget*(const DialogRoute<bool>&)> build = [choice](const DialogRoute<bool>& route) -> QWidget* {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("hoursCancel"));
        auto* confirm = new AppActionButton(QStringLiteral("Aggiungi"), [route] { route.pop(true); }, AppActionVariant::primary);
        confirm->setObjectName(QStringLiteral("hoursConfirm"));
        confirm->setIcon(AppIcons::add);
        QPointer<AppActionButton> confirmGuard(confirm);
        // Enables "Aggiungi" from the shared choice. The picker keeps this callback, so it holds
        // the button through a QPointer; the call just below sets the state before the first tap.
        const auto sync = [choice, confirmGuard] {
            if (confirmGuard) confirmGuard->setEnabledOverride(fp::canAddWindow(choice->days, choice->start, choice->end));
        };
        auto* picker = new HoursWindowPicker(choice, sync);
        sync();
        AppDialogBoxOptions options;
        options.actions = {cancel, confirm};
        options.maxWidth = 440;
        options.closeButton = true;
        auto* box = new AppDialogBox(QStringLiteral("Aggiungi orario"), picker, options);
        box->setObjectName(QStringLiteral("hoursDialog"));
        return box;
    };
    QCoro::Task<std::optional<bool>> ask = showAppDialogBox<bool>(this, build);
    const std::optional<bool> answer = co_await std::move(ask);
    // An unset answer means the dialog was dismissed, false that it was cancelled; true alone goes
    // on. The choice is then tested again, so the save does not depend on the button's state.
    if (!self || answer != std::optional<bool>(true)) co_return;
    if (!fp::canAddWindow(choice->days, choice->start, choice->end)) co_return;
    QCoro::Task<bool> save = addWindow(space, *choice);
    co_await std::move(save);
}

QCoro::Task<bool> FacilityOwnerWorkspace::addWindow(QJsonObject space, FacilityHoursChoice choice) {
    const QList<int> days = choice.days;
    const QTime start = choice.start, end = choice.end;
    // The change is a function of the rows, run when the writer calls it with the stored week, so
    // the days and times are captured by value. The rows on screen are not what gets written.
    QCoro::Task<bool> save = _saveHours(space, [days, start, end](const QList<QJsonObject>& rows) {
        return fp::withWindow(rows, days, start, end);
    }, QStringLiteral("Orario aggiunto"));
    co_return co_await std::move(save);
}

QCoro::Task<bool> FacilityOwnerWorkspace::removeHour(QJsonObject space, QJsonObject row) {
    QCoro::Task<bool> save = _saveHours(space, [row](const QList<QJsonObject>& rows) { return fp::withoutRow(rows, row); },
                                        QStringLiteral("Orario tolto"));
    co_return co_await std::move(save);
}

// Shared path of adding and removing: mark the space as saving, let the writer apply the change,
// then report. The result is true only when the write ended without an exception.
QCoro::Task<bool> FacilityOwnerWorkspace::_saveHours(QJsonObject space, std::function<QList<QJsonObject>(const QList<QJsonObject>&)> change,
                                                     QString confirmation) {
    QPointer<FacilityOwnerWorkspace> self(this);
    const QString id = hoursIdOf(space);
    // Goes in before the redraw, because showHours asks hoursSaving whether to disable the
    // buttons.
    m_savingHours.insert(id);
    if (m_hoursState == QLatin1String("rows")) showHours();
    bool saved = false;
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        // Turns the stored array into rows, applies the change and builds the list to send back.
        // It captures the change itself, so it does not need the workspace.
        FacilityAvailabilityWriter::Change write = [change](const QJsonArray& stored) {
            return fp::availabilityList(change(fp::objectsOf(stored)));
        };
        QCoro::Task<void> post = FacilityAvailabilityWriter::shared().write(api, id, write);
        co_await std::move(post);
        saved = true;
    } catch (...) {
        core::logLine(QStringLiteral("[Spaces] hours not saved: ") + id);
    }
    // The write may end after the workspace has gone. The outcome is still returned, but no member
    // is touched.
    if (!self) co_return saved;
    m_savingHours.remove(id);
    if (saved) {
        // Moves on before refreshHours builds its key, so a read that started before this save no
        // longer matches and cannot bring the old week back.
        ++m_hoursRevision;
        showAppToast(this, confirmation);
        if (m_tab == 3) refreshHours();
        if (m_callbacks.reload) m_callbacks.reload();
    } else {
        showAppToast(this, QStringLiteral("Orari non salvati, riprova"), ToastOptions::errorIf(true));
        // Nothing in m_hoursRows was changed, so this redraw shows the week as before the attempt,
        // now with the id out of the saving set.
        if (m_hoursState == QLatin1String("rows")) showHours();
    }
    // Sent after success and failure alike, once the toast and any redraw are done.
    Q_EMIT changeSettled();
    co_return saved;
}
