// "Standard dieta" on wide windows: the standard diets beside the planner
// that edits the open one; creating, renaming, deleting, and giving one to a
// client (copied into the client's draft, then sent at once).

#include "screens/nutritionist/nutritionist_dashboard_screen.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/nutritionist_data_providers.h"
#include "screens/nutritionist/nutritionist_dashboard_rules.h"
#include "screens/nutritionist/nutritionist_food_planner.h"
#include "services/nutritionist_service.h"
#include "widgets/app_button.h"
#include "widgets/builder/builder_drag.h"
#include "widgets/app_dialogs.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace np = nutri_plan;

namespace {

// One text field dialog; none when closed, else the trimmed text.
QCoro::Task<std::optional<QString>> askTemplateName(QWidget* context, QString title, QString text, QString hint, QString action) {
    // The field is handed to showAppDialog as its content and is also captured by the buttons
    // below, so the text is read from the widget at the moment of confirming.
    QLineEdit* field = formField(hint, text);
    field->setObjectName(QStringLiteral("nutriTemplateName"));
    AppDialogOptions<QString> options;
    options.actionsBuilder = [field, action](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        // Trimming here means a name of spaces alone comes back as an empty string, which
        // createNewTemplate and renameTemplate treat like a closed dialog: nothing is changed.
        const auto done = [route, field] { route.pop(field->text().trimmed()); };
        auto* ok = new AppActionButton(action, done, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("nutriTemplateNameOk"));
        // Enter in the field runs the same step as the button. The button is the connection's
        // context object, so the connection ends when the button is destroyed.
        QObject::connect(field, &QLineEdit::returnPressed, ok, done);
        return QList<QWidget*>{cancel, ok};
    };
    // Queued, so it runs from the event loop after showAppDialog below has been called; at this
    // point the field is not in a window yet and focus would have nowhere to go. Selecting the
    // text lets typing replace the old name in a rename.
    QMetaObject::invokeMethod(field, [field] {
        field->setFocus();
        field->selectAll();
    }, Qt::QueuedConnection);
    co_return co_await showAppDialog<QString>(context, title, field, options);
}

}  // namespace

// Switches the page between the clients and the standard diets: it records the key, drops the open
// standard when leaving, then updates the header and the stack. Header and stack are each checked
// for null, so the key is kept even when neither is built.
void NutritionistDashboardScreen::setView(const QString& key) {
    if (key == m_view) return;
    m_view = key;
    // Done before the refresh calls below, so refreshPlanner already runs without an open
    // standard. Coming back to the standards therefore starts with none selected.
    if (key != QLatin1String("standards")) m_editingTemplateId.reset();
    if (m_pageTitle) {
        const bool standards = key == QLatin1String("standards");
        m_pageTitle->setText(standards ? QStringLiteral("Standard dieta") : QStringLiteral("Clienti"));
        m_pageSubtitle->setText(standards ? QStringLiteral("Modelli di dieta da assegnare ai clienti") : QStringLiteral("Gestisci i tuoi clienti"));
        // The highlighted button is the one of the current view; each button is checked on its own
        // because either may be absent while the title exists.
        if (m_clientsViewButton) m_clientsViewButton->setVariant(standards ? AppActionVariant::neutral : AppActionVariant::primary);
        if (m_standardsViewButton) m_standardsViewButton->setVariant(standards ? AppActionVariant::primary : AppActionVariant::neutral);
    }
    if (m_viewStack) {
        if (key == QLatin1String("standards")) {
            // The standards page is built on the first visit and kept for later ones.
            // buildStandardsView sets m_standardsHost itself, which is why the next line can use
            // it at once.
            if (!m_standardsHost) m_viewStack->addWidget(buildStandardsView());
            m_viewStack->setCurrentWidget(m_standardsHost);
            // A page kept from an earlier visit still shows the list as it was then, so it is
            // drawn again from m_plan.
            refreshStandards();
        } else {
            // Every key other than "standards" shows the page at index 0.
            m_viewStack->setCurrentIndex(0);
            refreshPlanner();
        }
    }
}

// Opens a standard by setting the state that refreshStandards reads and drawing the page again.
// The day goes back to the first one, so the day chosen in another diet is not carried over. An id
// with no matching standard ends in the placeholder.
void NutritionistDashboardScreen::openTemplate(const QString& templateId) {
    m_editingTemplateId = templateId;
    m_selectedDay = 0;
    refreshStandards();
}

// Compares names without regard to case. A rename passes its own id as exceptId, so "Keto" can
// become "KETO", while creating "keto" beside "Keto" is refused because no id is excepted.
bool NutritionistDashboardScreen::templateNameExists(const QString& name, const std::optional<QString>& exceptId) const {
    const QString lower = name.toLower();
    return std::any_of(m_plan.dietTemplates.cbegin(), m_plan.dietTemplates.cend(), [&](const np::DietTemplate& t) {
        return t.name.toLower() == lower && (!exceptId || t.id != *exceptId);
    });
}

void NutritionistDashboardScreen::showDuplicateTemplateWarning(const QString& name) {
    auto* text = ui::text(QStringLiteral("Esiste già uno standard dieta chiamato \"%1\". Scegli un nome diverso.").arg(name),
                          ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
    text->setObjectName(QStringLiteral("nutriTemplateDuplicate"));
    text->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.leading = plannerGlyphMark(AppIcons::attention, AppColors::primary());
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("nutriTemplateDuplicateOk"));
        return QList<QWidget*>{ok};
    };
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine frame, whereas captures would die with the temporary lambda while the dialog is
    // still open. The returned task is dropped, so the caller goes on without waiting for OK.
    [](QPointer<NutritionistDashboardScreen> self, QWidget* content, AppDialogOptions<bool> o) -> QCoro::Task<void> {
        if (!self) co_return;
        const QString title = QStringLiteral("Nome già esistente");
        co_await showAppDialog<bool>(self, title, content, o);
    }(this, text, options);
}

QCoro::Task<void> NutritionistDashboardScreen::createNewTemplate() {
    // The screen can be destroyed while the dialog is awaited; the QPointer lives in the coroutine
    // frame and becomes null then. No member may be touched after an await before this is checked.
    QPointer<NutritionistDashboardScreen> self(this);
    const std::optional<QString> name = co_await askTemplateName(this, QStringLiteral("Nuovo standard dieta"), QString(),
                                                                 QStringLiteral("Nome (es. \"Dieta dimagrimento\")"), QStringLiteral("Crea"));
    if (!self || !name || name->isEmpty()) co_return;
    // Checked after the dialog has closed, against the list as it is now. A duplicate ends the
    // creation, so the user has to start again with another name.
    if (templateNameExists(*name)) {
        showDuplicateTemplateWarning(*name);
        co_return;
    }
    np::DietTemplate t;
    t.id = QStringLiteral("tpl_") + QString::number(core::Clock::instance().nowMs());
    // Two standards made in the same millisecond would share an id, and rename, delete and assign
    // all find a standard by id. An underscore is added until the id is free: "tpl_1000" taken
    // gives "tpl_1000_", then "tpl_1000__".
    while (std::any_of(m_plan.dietTemplates.cbegin(), m_plan.dietTemplates.cend(), [&](const np::DietTemplate& o) { return o.id == t.id; }))
        t.id += QLatin1Char('_');
    t.name = *name;
    m_plan.dietTemplates.append(t);
    m_store->saveDietTemplates(m_plan);
    // Opening comes last because refreshStandards looks the id up in m_plan.dietTemplates, where
    // the new standard must already be.
    openTemplate(t.id);
}

// The id is taken by value: the coroutine outlives the click that started it, and a reference to
// the handler's copy could dangle once the row is rebuilt.
QCoro::Task<void> NutritionistDashboardScreen::renameTemplate(QString templateId) {
    QPointer<NutritionistDashboardScreen> self(this);
    QString current;
    for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates))
        if (t.id == templateId) current = t.name;
    const std::optional<QString> name =
        co_await askTemplateName(this, QStringLiteral("Rinomina standard"), current, QString(), QStringLiteral("Salva"));
    if (!self || !name || name->isEmpty()) co_return;
    // Its own id is excepted, so saving the name unchanged or with other capitals is accepted.
    if (templateNameExists(*name, templateId)) {
        showDuplicateTemplateWarning(*name);
        co_return;
    }
    // The standard is looked up again by id, since the list may have changed during the dialog and
    // nothing from the first loop is kept but the name. Only the name changes; the id stays, so
    // templateAssignments still refers to this standard.
    for (np::DietTemplate& t : m_plan.dietTemplates)
        if (t.id == templateId) t.name = *name;
    m_store->saveDietTemplates(m_plan);
    refreshStandards();
}

// Asks first, then removes the standard by id. Client drafts are copies made by
// assignTemplateToClient, so they do not change with it.
QCoro::Task<void> NutritionistDashboardScreen::deleteTemplate(QString templateId) {
    QPointer<NutritionistDashboardScreen> self(this);
    QString name;
    for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates))
        if (t.id == templateId) name = t.name;
    ConfirmDialogOptions options;
    options.confirmLabel = QStringLiteral("Elimina");
    options.danger = true;
    const QString title = QStringLiteral("Elimina standard");
    const QString question = QStringLiteral("Vuoi eliminare lo standard \"%1\"? Le diete già assegnate ai clienti non verranno toccate.").arg(name);
    const std::optional<bool> yes = co_await showConfirmDialog(this, title, question, options);
    // Closing the dialog without an answer gives no value and counts as a no.
    if (!self || !yes.value_or(false)) co_return;
    m_plan.dietTemplates.removeIf([&](const np::DietTemplate& t) { return t.id == templateId; });
    // Only the deleted standard is closed; another one that is open stays open through the
    // refresh.
    if (m_editingTemplateId == templateId) m_editingTemplateId.reset();
    m_store->saveDietTemplates(m_plan);
    refreshStandards();
}

// Runs in stages: pick a client, confirm if a draft would be lost, copy and save the week, then
// send it. Cancelling in either dialog leaves m_plan untouched, because nothing is written before
// both have been passed.
QCoro::Task<void> NutritionistDashboardScreen::assignTemplateToClient(QString templateId) {
    QPointer<NutritionistDashboardScreen> self(this);
    // The dashboard's current client filter and search text are applied here too, so the list
    // offered depends on what is set there.
    const QList<QJsonObject> clients = nutri_dash::filteredClients(m_bundle, m_clientFilter, m_searchQuery);
    if (clients.isEmpty()) {
        toast(QStringLiteral("Nessun cliente disponibile."));
        co_return;
    }
    // Copied now because the title and the final message need the name after several awaits, when
    // the standard itself may be renamed or gone.
    QString templateName;
    for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates))
        if (t.id == templateId) templateName = t.name;
    auto* list = new QWidget();
    auto* lcol = new QVBoxLayout(list);
    lcol->setContentsMargins(0, 0, 0, 0);
    lcol->setSpacing(px(4));
    // Shared between the row handlers and this coroutine, so the choice can still be read after
    // the dialog and its rows have closed.
    auto chosen = std::make_shared<std::optional<QJsonObject>>();
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("nutriTemplateClientPicker"));
    scroll->setFixedSize(px(360), px(420));
    scroll->setWidgetResizable(true);
    AppDialogOptions<bool> options;
    // The rows are made before the dialog has a route. They share this holder, which
    // actionsBuilder fills with the real route, and a tap reads it only when it happens.
    auto routeHolder = std::make_shared<DialogRoute<bool>>();
    for (const QJsonObject& c : clients) {
        const QString name = c.value(QLatin1String("name")).toString();
        auto* row = new TintedBox({.fill = ClientColors::fg(0.04), .border = AppBorder::color(), .borderWidth = 1, .radius = 12});
        row->setObjectName(QStringLiteral("nutriTemplateClient_") + c.value(QLatin1String("id")).toString());
        auto* r = new QHBoxLayout(row);
        ui::padding(r, 10, 8);
        r->setSpacing(px(10));
        // A client without a name gets "?" as the avatar and "Cliente" as the label, so the row
        // can still be recognised and tapped.
        auto* avatar = ui::text(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(), ui::TextStyle::of(13, 800, Qt::white));
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setFixedSize(px(32), px(32));
        avatar->setStyleSheet(QStringLiteral("background:%1; border-radius:%2px;").arg(AppColors::primary().name()).arg(px(16)));
        r->addWidget(avatar);
        r->addWidget(ui::text(name.isEmpty() ? QStringLiteral("Cliente") : name, ui::TextStyle::of(13, 700, ClientColors::textPrimary())), 1);
        r->addWidget(plannerGlyphMark(AppIcons::chevronRight, ClientColors::textSecondary(), 16));
        // The choice is stored before the route is popped, since popping ends the dialog and the
        // waiting coroutine then reads it.
        row->setOnTap([chosen, c, routeHolder] {
            *chosen = c;
            routeHolder->pop(true);
        });
        lcol->addWidget(row);
    }
    lcol->addStretch();
    scroll->setWidget(list);
    ui::clearScrollArea(scroll);
    options.actionsBuilder = [routeHolder](const DialogRoute<bool>& route) {
        *routeHolder = route;
        return QList<QWidget*>{new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); })};
    };
    const QString title = QStringLiteral("Assegna \"%1\"").arg(templateName);
    const std::optional<bool> picked = co_await showAppDialog<bool>(this, title, scroll, options);
    // Stops when the dialog was closed without a pick, and also for a client that has no "id" key,
    // because drafts, meal counts and assignments are all keyed by that id.
    if (!self || !picked || !*chosen || !(*chosen)->contains(QLatin1String("id"))) co_return;
    // Going through QVariant turns a numeric id into text as well: 42 becomes "42", where
    // QJsonValue::toString alone would give an empty string.
    const QString clientId = (**chosen).value(QLatin1String("id")).toVariant().toString();
    QString name = (**chosen).value(QLatin1String("name")).toString();
    if (name.isEmpty()) name = QStringLiteral("cliente");
    // Only a draft that holds entries needs the question. A client without a draft gets a default
    // plan from value(), and an empty draft is replaced without asking.
    if (np::entryCount(m_plan.clientDrafts.value(clientId)) > 0) {
        ConfirmDialogOptions ask;
        ask.confirmLabel = QStringLiteral("Sostituisci");
        const QString askTitle = QStringLiteral("Sovrascrivere la dieta?");
        const QString question = QStringLiteral("%1 ha già una dieta in bozza. Vuoi sostituirla con lo standard?").arg(name);
        const std::optional<bool> yes = co_await showConfirmDialog(this, askTitle, question, ask);
        if (!self || !yes.value_or(false)) co_return;
    }
    // Looked up only now, after the last dialog, because the list can change during an await and a
    // pointer taken earlier could dangle. If the standard has been deleted meanwhile, the
    // assignment ends without writing anything.
    const np::DietTemplate* source = nullptr;
    for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates))
        if (t.id == templateId) source = &t;
    if (!source) co_return;
    // A copy that the coroutine owns: it is still used across the sending below, where the source
    // pointer must no longer be relied on.
    const np::WeeklyPlan draft = source->weeklyPlan;
    m_plan.clientDrafts.insert(clientId, draft);
    // The standard's counts are keyed by day, the plan's by client and day: 5 meals on day 2 for
    // client "42" are stored as "42|2" = 5.
    for (auto it = source->mealsPerDay.cbegin(); it != source->mealsPerDay.cend(); ++it)
        m_plan.mealsPerDay.insert(clientId + QLatin1Char('|') + QString::number(it.key()), it.value());
    m_plan.templateAssignments[templateId].insert(clientId);
    // Saved before sending, so a failed sending leaves the client with the new draft and the
    // assignment.
    m_store->saveClientDrafts(m_plan);
    m_store->saveMealsPerDay(m_plan);
    m_store->saveTemplateAssignments(m_plan);
    // The targets: the average of the days that hold food.
    std::optional<std::array<int, 4>> targets;
    double sums[4] = {0, 0, 0, 0};
    int days = 0;
    for (const np::DayPlan& day : draft) {
        // Days without food are left out of both the sums and the count, otherwise an unfinished
        // week would pull the targets down.
        if (!day.hasFood()) continue;
        const np::DayTotals t = np::totalsOf(day);
        sums[0] += t.kcal;
        sums[1] += t.protein;
        sums[2] += t.carbs;
        sums[3] += t.fat;
        ++days;
    }
    // With no day holding food the targets stay unset, which also avoids dividing by zero.
    // Example: days of 1800 and 2101 kcal sum to 3901, over 2 days 1950.5, rounded to 1951.
    if (days > 0) {
        std::array<int, 4> v{};
        for (int i = 0; i < 4; ++i) v[i] = int(std::llround(sums[i] / days));
        targets = v;
    }
    m_sendingDiet = true;
    refreshAssignBar();
    // The exception is kept instead of handled in the catch, so that success and failure share the
    // same check of self and the same clearing of the sending flag.
    std::exception_ptr failure;
    try {
        co_await sendDraft(clientId, draft, targets, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // Cleared before refreshStandards, because the assign button is built there with the flag's
    // value; the other way round it would stay disabled.
    m_sendingDiet = false;
    refreshStandards();
    refreshAssignBar();
    if (failure) {
        toast(QStringLiteral("Errore invio dieta: ") + dietErrorDetail(failure), true);
        co_return;
    }
    // A client is marked as committed only after a successful sending, and once only, however many
    // diets follow.
    if (!m_plan.committedClients.contains(clientId)) m_plan.committedClients.append(clientId);
    m_store->saveCommittedClients(m_plan);
    // The two-argument arg() fills both places in one pass, so a "%2" inside the standard's name
    // is not taken for a placeholder.
    toast(QStringLiteral("\"%1\" assegnato a %2.").arg(templateName, name));
}

// Rewrites only the count labels, matched to their standards by the "templateId" property set in
// refreshStandards. The planner is not rebuilt, so it keeps its state while entries change.
void NutritionistDashboardScreen::refreshTemplateCounts() {
    if (!m_standardsHost) return;
    for (QLabel* count : m_standardsHost->findChildren<QLabel*>(QStringLiteral("nutriTemplateCount")))
        for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates))
            if (t.id == count->property("templateId").toString())
                count->setText(QStringLiteral("%1 alimenti assegnati").arg(np::entryCount(t.weeklyPlan)));
}

QWidget* NutritionistDashboardScreen::buildStandardsView() {
    auto* host = new QWidget();
    host->setObjectName(QStringLiteral("nutriStandardsView"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Set before refreshStandards, which returns at once while the host is null and takes its
    // layout from it.
    m_standardsHost = host;
    refreshStandards();
    return host;
}

// Rebuilds the whole page from m_plan and m_editingTemplateId: the list on the left, the planner
// or a placeholder on the right. Callers change the plan first and then call this; nothing is
// updated in place.
void NutritionistDashboardScreen::refreshStandards() {
    if (!m_standardsHost) return;
    // The cast relies on buildStandardsView giving the host a QHBoxLayout; another layout type
    // there would make it invalid.
    auto* row = static_cast<QHBoxLayout*>(m_standardsHost->layout());
    ui::clear(row);
    QPointer<NutritionistDashboardScreen> self(this);
    // Left: the standard diets.
    auto* left = new QWidget();
    left->setFixedWidth(px(280));
    auto* lcol = new QVBoxLayout(left);
    ui::padding(lcol, 16, 16, 16, 16);
    lcol->setSpacing(px(10));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(plannerGlyphMark(AppIcons::salad, AppColors::primary()));
    head->addWidget(ui::text(QStringLiteral("Standard Dieta"), ui::TextStyle::of(15, 800, ClientColors::textPrimary())), 1);
    auto* add = new AppActionIconButton(AppIcons::add, [self] {
        if (self) self->createNewTemplate();
    });
    add->setButtonSize(32);
    add->setToolTip(QStringLiteral("Nuovo standard"));
    add->setObjectName(QStringLiteral("nutriTemplateNew"));
    head->addWidget(add);
    lcol->addLayout(head);
    lcol->addWidget(ui::hairline());
    if (m_plan.dietTemplates.isEmpty()) {
        lcol->addWidget(ui::text(QStringLiteral("Nessuno standard creato."), ui::TextStyle::of(13, 700, ClientColors::textPrimary())));
        QLabel* sub = ui::text(QStringLiteral("Crea uno standard per riutilizzarlo su più clienti."), ui::TextStyle::of(12, 500, ClientColors::textSecondary()));
        sub->setWordWrap(true);
        lcol->addWidget(sub);
    }
    for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates)) {
        // With no standard open the optional is empty and equals no id, so no row is highlighted.
        const bool open = m_editingTemplateId == t.id;
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.12);
        auto* item = new TintedBox({.fill = open ? tint : ClientColors::fg(0.04), .border = open ? AppColors::primary() : AppBorder::color(),
                                    .borderWidth = 1, .radius = 12});
        item->setObjectName(QStringLiteral("nutriTemplateRow"));
        item->setProperty("templateId", t.id);
        auto* r = new QHBoxLayout(item);
        ui::padding(r, 10, 8);
        r->setSpacing(px(8));
        r->addWidget(plannerGlyphMark(AppIcons::dinner, open ? AppColors::primary() : ClientColors::textSecondary(), 18));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(0);
        texts->addWidget(ui::text(t.name, ui::TextStyle::of(13, 700, open ? AppColors::primary() : ClientColors::textPrimary())));
        QLabel* count = ui::text(QStringLiteral("%1 alimenti assegnati").arg(np::entryCount(t.weeklyPlan)),
                                 ui::TextStyle::of(11, 500, ClientColors::textSecondary()));
        count->setObjectName(QStringLiteral("nutriTemplateCount"));
        count->setProperty("templateId", t.id);
        texts->addWidget(count);
        r->addLayout(texts, 1);
        // The handlers below hold a copy of the id, not the loop's reference, as the list can
        // change before a click.
        const QString id = t.id;
        auto* rename = new AppActionIconButton(AppIcons::pen, [self, id] {
            if (self) self->renameTemplate(id);
        });
        rename->setButtonSize(28);
        rename->setToolTip(QStringLiteral("Rinomina"));
        rename->setObjectName(QStringLiteral("nutriTemplateRename"));
        r->addWidget(rename);
        auto* remove = new AppActionIconButton(AppIcons::trash, [self, id] {
            if (self) self->deleteTemplate(id);
        });
        remove->setButtonSize(28);
        remove->setToolTip(QStringLiteral("Elimina"));
        remove->setObjectName(QStringLiteral("nutriTemplateDelete"));
        r->addWidget(remove);
        item->setOnTap([self, id] {
            if (self) self->openTemplate(id);
        });
        lcol->addWidget(item);
    }
    lcol->addStretch();
    row->addWidget(left);
    auto* vline = new QWidget();
    vline->setFixedWidth(1);
    vline->setStyleSheet(QStringLiteral("background:%1;").arg(AppBorder::color().name(QColor::HexArgb)));
    row->addWidget(vline);
    // Right: the open standard diet in the planner, or the invitation.
    const np::DietTemplate* open = nullptr;
    for (const np::DietTemplate& t : std::as_const(m_plan.dietTemplates))
        if (m_editingTemplateId == t.id) open = &t;
    if (!open) {
        // An id whose standard no longer exists is dropped here, so the state agrees with the
        // placeholder that is shown.
        m_editingTemplateId.reset();
        auto* empty = new QWidget();
        auto* ecol = new QVBoxLayout(empty);
        ecol->addStretch();
        ecol->addWidget(plannerGlyphMark(AppIcons::salad, ClientColors::textTertiary(), 48), 0, Qt::AlignHCenter);
        QLabel* t = ui::text(m_plan.dietTemplates.isEmpty() ? QStringLiteral("Crea il tuo primo standard") : QStringLiteral("Seleziona uno standard"),
                             ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
        t->setObjectName(QStringLiteral("nutriStandardsPlaceholder"));
        ecol->addWidget(t, 0, Qt::AlignHCenter);
        ecol->addWidget(ui::text(QStringLiteral("Componi la dieta con il drag-and-drop, poi assegnala al cliente."),
                                 ui::TextStyle::of(12.5, 500, ClientColors::textSecondary())),
                        0, Qt::AlignHCenter);
        ecol->addStretch();
        row->addWidget(empty, 1);
        return;
    }
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("nutriStandardsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new DragAutoScroller(scroll);
    auto* content = new QWidget();
    auto* ccol = new QVBoxLayout(content);
    ui::padding(ccol, 20, 16, 20, 24);
    ccol->setSpacing(px(14));
    auto* card = new TintedBox({.fill = ClientColors::fg(0.04), .border = AppBorder::color(), .borderWidth = 1, .radius = 14});
    auto* crow = new QHBoxLayout(card);
    ui::padding(crow, 16, 12);
    auto* names = new QVBoxLayout();
    names->setSpacing(px(2));
    ui::TextStyle small = ui::TextStyle::of(10, 800, AppColors::primary());
    small.letterSpacing = 1;
    names->addWidget(ui::text(QStringLiteral("STANDARD"), small));
    QLabel* title = ui::text(open->name, ui::TextStyle::of(17, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("nutriTemplateTitle"));
    names->addWidget(title);
    crow->addLayout(names, 1);
    const QString openId = open->id;
    auto* assign = new AppActionButton(QStringLiteral("Assegna a cliente"), [self, openId] {
        if (self) self->assignTemplateToClient(openId);
    }, AppActionVariant::primary);
    assign->setObjectName(QStringLiteral("nutriTemplateAssign"));
    assign->setIcon(AppIcons::userAdd);
    // Two assignments at once would mix their weeks: one at a time.
    assign->setEnabledOverride(!m_sendingDiet);
    crow->addWidget(assign);
    ccol->addWidget(card);
    // A new planner is made at each rebuild and m_standardsPlannerHost moves to it. It is given
    // the screen and not a standard; m_editingTemplateId names the open one by now.
    auto* planner = new NutriFoodPlannerView(this);
    m_standardsPlannerHost = planner;
    ccol->addWidget(planner);
    ccol->addStretch();
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    row->addWidget(scroll, 1);
}
