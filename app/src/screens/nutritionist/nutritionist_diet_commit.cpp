// The road from the selected client's draft to the backend and back: the
// assign bar under the planner, sending the targets and the seven days,
// removing the diet, and filling an empty draft from the plan the backend
// keeps when the client is opened.

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "screens/nutritionist/nutritionist_fold_grid.h"
#include "widgets/wrap_layout.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "models/meal_plan.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/nutritionist_diet_pdf.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "services/nutritionist_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QVBoxLayout>

namespace np = nutri_plan;

namespace {

// Counts 0 both with no client selected and for a client without a draft: value() hands back an
// empty plan and adds no entry to clientDrafts.
int draftCount(const np::PlannerData& data, const std::optional<QString>& clientId) {
    return clientId ? np::entryCount(data.clientDrafts.value(*clientId)) : 0;
}

// "lunedì", "lunedì e martedì", "da lunedì a giovedì": the days 0 … upTo-1.
QString emptiedDaysText(int upTo) {
    // Day 0 is Monday, and upTo is a count, so the last emptied day is upTo - 1: 3 gives "da
    // lunedì a mercoledì". Anything below 2 reads as the first day alone, so callers ask only once
    // at least one day has been emptied.
    const QString first = meal_plan::fullDayName(0).toLower();
    if (upTo <= 1) return first;
    const QString last = meal_plan::fullDayName(upTo - 1).toLower();
    if (upTo == 2) return first + QStringLiteral(" e ") + last;
    return QStringLiteral("da ") + first + QStringLiteral(" a ") + last;
}

}  // namespace

// Rethrows the stored exception so that its type can choose the text. It must be given a real
// exception: both callers test the pointer first. For an HTTP error the backend's own detail is
// preferred to the exception's message.
QString NutritionistDashboardScreen::dietErrorDetail(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        // The two-argument arg() below fills both places in one pass, so a "%1" inside the
        // backend's text is left as it is.
        const QString status = e.statusCode() ? QString::number(*e.statusCode()) : QString();
        if (const std::optional<QString> detail = apiErrorDetail(error)) return QStringLiteral("Errore %1: %2").arg(status, *detail);
        return QStringLiteral("Errore %1: %2").arg(status, e.message());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Errore sconosciuto");
}

// The parameters are taken by value because the coroutine outlives the call that starts it. After
// reading the service from the container it touches no member, only its own copies, so the days
// can go on being sent when the screen is gone.
QCoro::Task<void> NutritionistDashboardScreen::sendDraft(QString clientId, np::WeeklyPlan draft, std::optional<std::array<int, 4>> targets,
                                                         bool targetsFirst) {
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    // The targets are calories, protein, carbs, fat.
    if (targets && targetsFirst) co_await service->assignDiet((*targets)[0], (*targets)[2], clientId, (*targets)[3], (*targets)[1]);
    // All seven days are sent, and a day missing from the draft goes out as an empty day. The
    // first exception ends the loop and reaches the caller; the days before it have already gone,
    // and a new attempt starts again from day 0.
    for (int day = 0; day < 7; ++day) {
        const QJsonArray rows = np::dayRows(draft.value(day));
        co_await service->setClientWeeklyMealPlan(clientId, day, rows);
    }
    // assignDiet wants calories, carbs, client, fat, protein, which is why the indexes run 0, 2,
    // 3, 1. Targets {2000, 150, 200, 60} go out as 2000, 200, client, 60, 150.
    if (targets && !targetsFirst) co_await service->assignDiet((*targets)[0], (*targets)[2], clientId, (*targets)[3], (*targets)[1]);
}

// Makes only the lasting host; refreshAssignBar fills it now and again after each change. The
// host's layout has to stay a QVBoxLayout, since the refresh casts to that type without checking.
QWidget* NutritionistDashboardScreen::buildAssignDietCta() {
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("nutriAssignBar"));
    auto* col = new QVBoxLayout(host);
    col->setContentsMargins(0, 0, 0, 0);
    // Set before the refresh, which returns at once while there is no bar.
    m_assignBar = host;
    refreshAssignBar();
    return host;
}

// Throws the bar's content away and builds it anew from the draft, m_sendingDiet, m_exportingPdf
// and m_removalLeft. Nothing here follows those values by itself, so code that changes one of them
// has to call this afterwards.
void NutritionistDashboardScreen::refreshAssignBar() {
    if (!m_assignBar || !m_selectedClientId) return;
    auto* col = static_cast<QVBoxLayout*>(m_assignBar->layout());
    ui::clear(col);
    const int n = draftCount(m_plan, m_selectedClientId);
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.08);
    QColor edge = AppColors::primary();
    edge.setAlphaF(0.35);
    auto* bar = new TintedBox({.fill = tint, .border = edge, .borderWidth = 1, .radius = 14});
    auto* frame = new QVBoxLayout(bar);
    ui::padding(frame, 14, 12);
    // The texts beside the buttons, or above them where the record is narrow;
    // the buttons wrap onto a second line where even one line is too wide.
    auto* fold = new NutriFoldGrid(10);
    fold->setObjectName(QStringLiteral("nutriAssignBarRow"));
    frame->addWidget(fold);
    auto* textBox = new QWidget();
    auto* texts = new QVBoxLayout(textBox);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(QStringLiteral("Pronto per essere assegnato"), ui::TextStyle::of(13.5, 800, ClientColors::textPrimary())));
    QLabel* sub = ui::text(n == 0 ? QStringLiteral("Aggiungi prima qualche alimento al piano settimanale.")
                                  : QStringLiteral("Quando confermi, %1 alimenti diventeranno la dieta ufficiale del cliente.").arg(n),
                           ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()));
    sub->setObjectName(QStringLiteral("nutriAssignBarText"));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    fold->addPart(textBox, 1, Qt::AlignVCenter, 200);
    auto* buttons = new QWidget();
    buttons->setObjectName(QStringLiteral("nutriAssignBarButtons"));
    auto* row = new WrapLayout(px(10), px(8), buttons);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons hold a guarded pointer, which turns null when the screen is destroyed, so a late
    // click does nothing.
    QPointer<NutritionistDashboardScreen> self(this);
    if (n > 0) {
        auto* pdf = new AppActionButton(QStringLiteral("PDF"), [self] {
            if (self) self->exportClientDietPdf();
        });
        pdf->setObjectName(QStringLiteral("nutriDietPdf"));
        pdf->setIcon(AppIcons::documentPdf);
        pdf->setEnabledOverride(!m_sendingDiet);
        pdf->setBusy(m_exportingPdf);
        row->addWidget(pdf);
    }
    // A client whose diet was assigned keeps this button even with an empty draft; otherwise a
    // diet already on the backend could not be taken away from here.
    if (n > 0 || hasCommittedDiet(*m_selectedClientId)) {
        auto* remove = new AppActionButton(QStringLiteral("Rimuovi dieta"), [self] {
            if (self) self->removeClientDiet();
        }, AppActionVariant::danger);
        remove->setObjectName(QStringLiteral("nutriRemoveDiet"));
        remove->setIcon(AppIcons::trash);
        remove->setEnabledOverride(!m_sendingDiet);
        row->addWidget(remove);
    }
    // A removal stopped halfway replaces the usual text under the title and adds a retry button.
    // constFind only looks, so drawing the bar never creates an entry, which would itself count as
    // a halfway removal.
    if (const auto left = m_removalLeft.constFind(*m_selectedClientId); left != m_removalLeft.constEnd()) {
        sub->setText(dietRemovalHalfText(*left));
        auto* retry = new AppActionButton(QStringLiteral("Riprova"), [self] {
            if (self) platform::runDetached(self->removeClientDiet());
        }, AppActionVariant::danger);
        retry->setObjectName(QStringLiteral("nutriRemoveDietRetry"));
        retry->setEnabledOverride(!m_sendingDiet);
        row->addWidget(retry);
    }
    auto* assign = new AppActionButton(m_sendingDiet ? QStringLiteral("Invio…") : QStringLiteral("Assegna dieta"), [self] {
        if (self) self->commitClientDiet();
    }, AppActionVariant::primary);
    assign->setObjectName(QStringLiteral("nutriAssignDiet"));
    if (!m_sendingDiet) assign->setIcon(AppIcons::redo);
    assign->setBusy(m_sendingDiet);
    // An empty draft cannot be assigned, and nothing can be assigned while a send or a removal is
    // running, as both set m_sendingDiet.
    assign->setEnabledOverride(n > 0 && !m_sendingDiet);
    row->addWidget(assign);
    // Beside the texts only with room for the buttons on one line.
    int oneLine = 0;
    int widest = 0;
    // Adds up the buttons' preferred widths with a gap before all but the first: 100, 120 and 150
    // with gaps of 10 make 390. The gap must match the spacing given to the WrapLayout above.
    for (int i = 0; i < row->count(); ++i) {
        const QSize hint = row->itemAt(i)->sizeHint();
        oneLine += hint.width() + (i > 0 ? px(10) : 0);
        widest = std::max(widest, row->itemAt(i)->minimumSize().width());
    }
    // The last argument is what one line needs beyond the widest button, turned back from scaled
    // pixels to unscaled units. With 390 for the line, 150 for the widest and px(96) at 120, it is
    // 240 * 96 / 120 = 192. The two max() calls keep it from going negative and from dividing by
    // zero.
    fold->addPart(buttons, 0, Qt::AlignRight | Qt::AlignVCenter, std::max(0, oneLine - widest) * 96 / std::max(1, px(96)));
    col->addWidget(bar);
}

// Checks the draft and the targets, sends them, then marks the client as assigned. There is no
// co_await between the test of m_sendingDiet and the line that sets it, so a second click cannot
// start another send in between.
QCoro::Task<void> NutritionistDashboardScreen::commitClientDiet() {
    if (!m_selectedClientId || m_sendingDiet) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    // The client and the draft as they are now: a later selection changes neither.
    const QString clientId = *m_selectedClientId;
    const np::WeeklyPlan draft = m_plan.clientDrafts.value(clientId);
    if (np::entryCount(draft) == 0) {
        toast(QStringLiteral("Aggiungi almeno un alimento prima di assegnare la dieta"));
        co_return;
    }
    // The targets: an empty "Calorie" sends the plan alone; text that is not a number stops here.
    const struct {
        // The field's label as the user sees it, quoted in the message about a bad number.
        const char* name;
        const QString* text;
    } fields[] = {{"Calorie", &m_calories}, {"Proteine (g)", &m_protein}, {"Carboidrati (g)", &m_carbs}, {"Grassi (g)", &m_fat}};
    // Same order as the fields above and as sendDraft expects: calories, protein, carbs, fat.
    std::array<int, 4> values{0, 0, 0, 0};
    bool withTargets = false;
    for (int i = 0; i < 4; ++i) {
        const np::TargetRead r = np::readTarget(*fields[i].text);
        if (r.bad) {
            toast(QStringLiteral("Il campo \"%1\" non è un numero: correggilo prima di assegnare la dieta.").arg(QString::fromUtf8(fields[i].name)), true);
            co_return;
        }
        // A blank field counts as 0, and only the first field decides whether targets are sent.
        // "2000", "150" and two blanks give {2000, 150, 0, 0}; with "Calorie" blank the other
        // values are dropped, yet a bad one among them still stops the send.
        values[i] = r.value.value_or(0);
        if (i == 0) withTargets = r.value.has_value();
    }
    m_sendingDiet = true;
    refreshAssignBar();
    std::exception_ptr failure;
    try {
        co_await sendDraft(clientId, draft, withTargets ? std::optional<std::array<int, 4>>(values) : std::nullopt, true);
    } catch (...) {
        // Kept for later so that success and failure share the steps that follow: first see
        // whether the screen still exists, then release m_sendingDiet.
        failure = std::current_exception();
    }
    // The screen may have been destroyed during the await; from here on members are used, so this
    // test has to come first.
    if (!self) co_return;
    m_sendingDiet = false;
    // The draft and the list of assigned clients stay as they were, so the user can simply press
    // the button again.
    if (failure) {
        refreshAssignBar();
        toast(QStringLiteral("Errore invio dieta: ") + dietErrorDetail(failure), true);
        co_return;
    }
    // The list holds a client once, also when the diet is assigned again.
    if (!m_plan.committedClients.contains(clientId)) m_plan.committedClients.append(clientId);
    m_store->saveCommittedClients(m_plan);
    toast(QStringLiteral("Dieta assegnata al cliente!"));
    refreshAssignBar();
    // The user may have opened another client while the days were being sent; selecting this one
    // then would pull them away from it.
    if (m_selectedClientId == clientId) {
        m_goalsClientId.reset();
        selectClient(clientId);
    }
}

// Asks for confirmation, unless an earlier removal stopped halfway, and hands the work to
// runDietRemoval. The client is fixed before the dialog opens, so the answer applies to the client
// who was selected when the question was asked.
QCoro::Task<void> NutritionistDashboardScreen::removeClientDiet() {
    if (!m_selectedClientId || m_sendingDiet) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    const QString clientId = *m_selectedClientId;
    // A removal left halfway goes on from its first day still full: nothing to ask again.
    if (m_removalLeft.contains(clientId)) {
        co_await runDietRemoval(clientId);
        co_return;
    }
    const QString name = dietClientName();
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Rimuovi");
    options.danger = true;
    const QString title = QStringLiteral("Rimuovi dieta");
    const QString question = QStringLiteral("Vuoi rimuovere la dieta assegnata a %1? Il cliente non vedrà più alcuna dieta nella sua app.").arg(name);
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, question, options);
    // Everything is tested again because the dialog was an await: the screen may be gone and
    // another send may have started. A dialog closed without an answer counts as no.
    if (!self || !yes.value_or(false) || m_sendingDiet) co_return;
    co_await self->runDietRemoval(clientId);
}

QString NutritionistDashboardScreen::dietClientName() const {
    QString name = m_selectedClient ? m_selectedClient->value(QLatin1String("name")).toString() : QString();
    if (name.isEmpty()) name = QStringLiteral("il cliente");
    return name;
}

// Empties the days on the backend in order, and clears what is kept locally only after the last
// one. Callers must have checked m_sendingDiet; this method sets it without looking.
QCoro::Task<void> NutritionistDashboardScreen::runDietRemoval(QString clientId) {
    QPointer<NutritionistDashboardScreen> self(this);
    // Read before the first await, since the selection can change while the seven calls run.
    const QString name = dietClientName();
    m_sendingDiet = true;
    refreshAssignBar();
    const std::shared_ptr<NutritionistService> service = m_container.read(nutritionistServiceProvider);
    // The days are emptied one by one; the draft and its mark stay until the
    // seventh is done, and a failure halfway remembers the first day still full.
    int next = m_removalLeft.value(clientId, 0);
    std::exception_ptr failure;
    try {
        // next goes up only after a day has succeeded. If day 3 fails, it stays 3: days 0 to 2 are
        // empty, the message says "da lunedì a mercoledì", and the retry begins with day 3. It is
        // declared outside the try so that its value survives the exception.
        for (; next < 7; ++next) co_await service->setClientWeeklyMealPlan(clientId, next, QJsonArray());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    m_sendingDiet = false;
    if (failure) {
        // With next at 0 no day was emptied, so nothing is remembered and the next attempt asks
        // for confirmation again. The entry goes in before the refresh, which needs it to show the
        // retry button.
        if (next > 0) m_removalLeft.insert(clientId, next);
        refreshAssignBar();
        if (next == 0) {
            toast(QStringLiteral("Errore rimozione dieta: ") + dietErrorDetail(failure), true);
            co_return;
        }
        ToastOptions retry = ToastOptions::errorIf(true);
        retry.actionLabel = QStringLiteral("Riprova");
        retry.onAction = [self] {
            if (self) platform::runDetached(self->removeClientDiet());
        };
        showAppToast(this, dietRemovalHalfText(next) + QStringLiteral(" ") + dietErrorDetail(failure), retry);
        co_return;
    }
    // All seven days are empty now, so the client leaves the halfway list, the drafts, the
    // assigned clients and the template assignments together. The three saves below store the last
    // three.
    m_removalLeft.remove(clientId);
    m_plan.clientDrafts.remove(clientId);
    m_plan.committedClients.removeAll(clientId);
    for (QSet<QString>& clients : m_plan.templateAssignments) clients.remove(clientId);
    m_store->saveClientDrafts(m_plan);
    m_store->saveCommittedClients(m_plan);
    m_store->saveTemplateAssignments(m_plan);
    refreshPlanner();
    refreshAssignBar();
    toast(QStringLiteral("Dieta rimossa da %1.").arg(name));
}

// Shared by the bar and the toast, so both name the same days. The number is a count of emptied
// days, which is also the index of the first one still full.
QString NutritionistDashboardScreen::dietRemovalHalfText(int emptied) {
    return QStringLiteral("Dieta rimossa solo in parte: ") + emptiedDaysText(emptied) +
           QStringLiteral(" già vuoti per il cliente, gli altri giorni no.");
}

// Copies what the drawing needs, has it drawn off the UI thread, then saves the bytes from here.
// m_exportingPdf keeps a second export from starting meanwhile.
QCoro::Task<void> NutritionistDashboardScreen::exportClientDietPdf() {
    if (!m_selectedClientId) co_return;
    const QString clientId = *m_selectedClientId;
    const QString name = m_selectedClient ? m_selectedClient->value(QLatin1String("name")).toString() : QString();
    if (m_exportingPdf) co_return;
    QPointer<NutritionistDashboardScreen> self(this);
    const np::WeeklyPlan plan = m_plan.clientDrafts.value(clientId);
    const QDateTime now = core::Clock::instance().now();
    QList<int> meals;
    // One number per day, with the day as index. The worker gets this list because mealsForDay
    // belongs to the screen and is not to be called from another thread.
    for (int day = 0; day < 7; ++day) meals << mealsForDay(clientId, day);
    // Drawn on a worker from plain values, under the preparing dialog, the button busy.
    m_exportingPdf = true;
    refreshAssignBar();
    const PreparingFileDialog preparing = showPreparingFileDialog(this, std::nullopt, QStringLiteral("Preparo il PDF…"));
    QString failure;
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> drawing = nutri_pdf::buildDietPdfOffUiThread(name, meals, plan, now);
        bytes = co_await std::move(drawing);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Comes before the test of self so that the preparing dialog is closed whatever happened, even
    // if the screen has gone.
    preparing.close();
    if (!self) co_return;
    m_exportingPdf = false;
    refreshAssignBar();
    if (failure.isEmpty()) {
        // A failure to save falls through to the same message as a failure to draw; success
        // returns before reaching it.
        try {
            const QString path =
                nutri_pdf::savePdfToDownloads(bytes, nutri_pdf::dietPdfFileName(name.isEmpty() ? QStringLiteral("Cliente") : name, now.date()));
            toast(QStringLiteral("PDF scaricato: ") + path);
            co_return;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    toast(QStringLiteral("Errore generazione PDF: ") + failure, true);
}

// Fills the draft, the meals per day and the assigned mark together from the backend's days, then
// saves all three. If the days yield no plan, none of them is touched.
void NutritionistDashboardScreen::hydrateFromServerPlan(const QString& clientId, const QMap<int, QList<QJsonObject>>& days) {
    // The draft on this computer always wins over the backend's plan.
    if (np::entryCount(m_plan.clientDrafts.value(clientId)) > 0) return;
    const np::ReadBack back = np::readBack(days, np::nameIndex(m_plan.customFoods));
    if (back.plan.isEmpty()) return;
    m_plan.clientDrafts.insert(clientId, back.plan);
    // The key joins client and day: client "c7" with day 2 becomes "c7|2".
    for (auto it = back.mealsPerDay.cbegin(); it != back.mealsPerDay.cend(); ++it)
        m_plan.mealsPerDay.insert(clientId + QLatin1Char('|') + QString::number(it.key()), it.value());
    if (!m_plan.committedClients.contains(clientId)) m_plan.committedClients.append(clientId);
    m_store->saveClientDrafts(m_plan);
    m_store->saveMealsPerDay(m_plan);
    m_store->saveCommittedClients(m_plan);
}
