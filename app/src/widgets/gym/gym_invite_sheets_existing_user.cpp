// The desk's "invite an existing user" sheet (InviteExistingUserSheet,
// showInviteExistingUserSheet): the person found by full username or e-mail,
// one of the gym's plans, an optional message, then the invitation sent and
// the waiting sheet opened on the host.
#include "widgets/gym/gym_invite_sheets.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/color_ops.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "services/staff_service.h"
#include "utils/person_labels.h"
#include "widgets/app_button.h"
#include "widgets/chat_sheet_parts.h"
#include "widgets/form_field.h"
#include "widgets/gym/gym_invite_parts.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace gym_invite_parts;
namespace gi = gym_invites;

// Builds both steps of the sheet once, in the constructor; afterwards the methods only change the
// state fields and call rebuild(), which brings the widgets into line with them. m_selected is the
// switch: while it is empty the search step shows, and once pick() fills it the confirm step does.
// search() fills m_results, loadPlans() fills m_plans beside it, and send() needs both a person
// and m_planId. The requests are coroutines that may come back after the sheet has gone, so each
// takes a guarded pointer first and tests it before touching a member.
InviteExistingUserSheet::InviteExistingUserSheet(core::ProviderContainer& container, QWidget* hostContext, QWidget* parent)
    : QWidget(parent), m_container(container), m_host(hostContext) {
    setObjectName(QStringLiteral("inviteExistingSheet"));
    giSheetWidth(this, hostContext, 520);
    setMaximumHeight(int(giWindowHeight(hostContext) * 0.7));
    auto* column = new QVBoxLayout(this);
    ui::padding(column, 20, 8, 20, 20);
    column->setSpacing(px(6));
    m_title = giLabel(QString(), 18, 800, ClientColors::textPrimary(), "inviteExistingTitle");
    QPointer<InviteExistingUserSheet> self(this);
    column->addWidget(giTitleBar(m_title, [self] { if (self) OverlayRoute::pop(self); }, "inviteExistingClose"));
    m_hint = giLabel(QString(), 13, 400, ClientColors::textSecondary(), "inviteExistingHint");
    column->addWidget(m_hint);
    column->addSpacing(px(6));

    auto* inner = new QWidget();
    auto* steps = new QVBoxLayout(inner);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(0);

    // Search step: the field stays for the whole life of the sheet.
    m_searchStep = new QWidget();
    auto* search = new QVBoxLayout(m_searchStep);
    search->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(px(8));
    auto* fieldRow = new QHBoxLayout();
    fieldRow->setSpacing(px(8));
    m_query = formField(QString::fromUtf8("username o email…"));
    m_query->setObjectName(QStringLiteral("inviteExistingQuery"));
    m_query->setAccessibleName(QStringLiteral("Username o email"));
    connect(m_query, &QLineEdit::returnPressed, this, [self] {
        if (self) platform::runDetached(self->search());
    });
    fieldRow->addWidget(m_query, 1);
    auto* button = new AppActionIconButton(AppIcons::search, [self] {
        if (self) platform::runDetached(self->search());
    });
    button->setObjectName(QStringLiteral("inviteExistingSearch"));
    m_searchButton = button;
    fieldRow->addWidget(m_searchButton);
    m_searchSpinner = giSpinner();
    m_searchSpinner->setObjectName(QStringLiteral("inviteExistingSearching"));
    fieldRow->addWidget(m_searchSpinner);
    search->addLayout(fieldRow);
    m_resultsColumn = new QVBoxLayout();
    m_resultsColumn->setSpacing(px(6));
    search->addLayout(m_resultsColumn);
    steps->addWidget(m_searchStep);

    // Confirm step: the person, the plans, the message and the send button.
    m_confirmStep = new QWidget();
    auto* confirm = new QVBoxLayout(m_confirmStep);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(px(12));
    m_personSlot = new QVBoxLayout();
    confirm->addLayout(m_personSlot);
    m_planSlot = new QVBoxLayout();
    confirm->addLayout(m_planSlot);
    // rebuild() never touches this text, so a message typed for one person is still there after
    // going back and picking another.
    m_message = formTextArea(QStringLiteral("Messaggio (opzionale, es. \"Ti aspettiamo!\")"), QString(), 3, 200);
    m_message->setObjectName(QStringLiteral("inviteExistingMessage"));
    m_message->setAccessibleName(QStringLiteral("Messaggio"));
    confirm->addWidget(m_message);
    m_sendButton = new AppActionButton(QStringLiteral("Invia invito"), [self] {
        if (self) platform::runDetached(self->send());
    }, AppActionVariant::primary);
    m_sendButton->setObjectName(QStringLiteral("inviteExistingSend"));
    confirm->addWidget(m_sendButton, 0, Qt::AlignRight);
    steps->addWidget(m_confirmStep);
    steps->addStretch(1);
    column->addWidget(giScroller(inner), 1);

    rebuild();
    // The plans load while the person is being looked up. Someone picked before they arrive gets
    // planPicker()'s spinner, which the rebuild() at the end of loadPlans() replaces.
    platform::runDetached(loadPlans());
}

void InviteExistingUserSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The field takes the focus once the sheet is on screen.
    if (m_focused) return;
    // Qt sends a show event each time the sheet is shown again. Without the flag a later one would
    // pull the focus from the message box back to the search field.
    m_focused = true;
    giFocusWhenShown(this, m_query);
}

// Runs once, from the constructor. Success and failure both end the loading state and rebuild; a
// failure leaves m_plans empty and sets m_plansError, which planPicker() tests before it looks at
// the list.
QCoro::Task<void> InviteExistingUserSheet::loadPlans() {
    QPointer<InviteExistingUserSheet> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        QList<QJsonObject> plans = co_await service->getGymSubscriptionPlans();
        if (!self) co_return;
        self->m_plans = plans;
        self->m_plansLoading = false;
        // A single plan is chosen at once: with one plan "p1", m_planId is "p1" and send() can go
        // ahead. With two or more it stays empty until selectPlan(), and send() asks for a choice.
        if (plans.size() == 1) self->m_planId = giText(plans.first(), "id");
    } catch (...) {
        if (!self) co_return;
        self->m_plansLoading = false;
        self->m_plansError = QStringLiteral("Impossibile caricare i piani della palestra");
    }
    self->rebuild();
}

// Started by Enter and by the search button. The text is trimmed before it is measured, so "ab "
// counts as 2 characters and gets the hint without a request, while "abc" is sent.
QCoro::Task<void> InviteExistingUserSheet::search() {
    const QString query = m_query->text().trimmed();
    if (query.size() < 3) {
        m_info = QStringLiteral("Digita almeno 3 caratteri (username o email completi)");
        m_results.clear();
        rebuild();
        co_return;
    }
    // The button is hidden during a search but Enter still works in the field, so a second start
    // has to be dropped here. That keeps one request running at a time, and no older answer can
    // replace a newer one.
    if (m_searching) co_return;
    QPointer<InviteExistingUserSheet> self(this);
    m_searching = true;
    m_info.reset();
    rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        QList<QJsonObject> found = co_await service->searchUsersToInvite(query);
        if (!self) co_return;
        self->m_results = found;
        self->m_searching = false;
        if (found.isEmpty())
            self->m_info = QStringLiteral("Nessun utente trovato per \"") + query +
                           QStringLiteral("\". Verifica che username o email siano corretti.");
    } catch (...) {
        if (!self) co_return;
        self->m_searching = false;
        self->m_info = QStringLiteral("Errore nella ricerca");
    }
    self->rebuild();
}

// Keeps a copy of the whole record, since send() later takes user_id and username from it and the
// header its picture and name. Filling m_selected is what moves the sheet to the confirm step.
void InviteExistingUserSheet::pick(const QJsonObject& person) {
    m_selected = person;
    rebuild();
}

// Drops only the person. The query, the results, the chosen plan and the message are kept, so
// rebuild() lists the same results again without a new request.
void InviteExistingUserSheet::backToSearch() {
    m_selected.reset();
    rebuild();
}

void InviteExistingUserSheet::selectPlan(const QString& id) {
    m_planId = id;
    rebuild();
}

// Checks that there is something to send, then waits for the reply. A failure puts the confirm
// step back with its entries intact; a success closes the sheet and goes on from the host.
QCoro::Task<void> InviteExistingUserSheet::send() {
    // m_sending is set before the wait, so a second press during the request ends here and no
    // second invitation goes out.
    if (!m_selected || m_sending) co_return;
    if (!m_planId) {
        giToast(this, QStringLiteral("Seleziona un piano da offrire"), true);
        co_return;
    }
    QPointer<InviteExistingUserSheet> self(this);
    m_sending = true;
    rebuild();
    // From here to the request the values needed later are copied into locals: the sheet can be
    // closed and deleted while the reply is awaited, and its members with it.
    const QString inviteeId = giText(*m_selected, "user_id");
    const QString username = giText(*m_selected, "username");
    const QString typed = m_message->toPlainText().trimmed();
    const std::optional<QString> message = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const QString planId = *m_planId;
    // The container must outlive the sheet: it is used after the reply through this pointer,
    // without going through the sheet's own reference.
    core::ProviderContainer* container = &m_container;
    QPointer<QWidget> host = m_host;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        reply = co_await service->sendGymInvite(inviteeId, message, planId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!self) co_return;
        self->m_sending = false;
        self->rebuild();
        giToast(self, gi::humanizeSendError(failure), true);
        co_return;
    }
    // Comes before the test of self: the invitation has been sent even when the sheet was closed
    // meanwhile, and the outgoing list has to be read again in both cases.
    container->invalidate(staffOutgoingInvitesProvider);
    if (!self) co_return;
    const QString inviteId = giText(reply, "invite_id");
    OverlayRoute::pop(self);
    if (!host) co_return;
    // The waiting sheet follows an invitation by its id, so a reply without "invite_id" gets just
    // a short notice. The opener is run detached, which lets this coroutine end instead of lasting
    // as long as the waiting sheet.
    if (!inviteId.isEmpty())
        platform::runDetached(showStaffInviteWaitingSheet(host, *container, inviteId,
                                                          username.isEmpty() ? QStringLiteral("l'utente") : username));
    else
        chat_sheet::showSnack(host, QStringLiteral("Invito inviato!"));
}

QWidget* InviteExistingUserSheet::resultTile(const QJsonObject& person) {
    // Only a JSON true sets these flags: a missing key, null, 1 or the text "true" all count as
    // false.
    const bool member = person.value(QLatin1String("is_member_of_this_gym")) == QJsonValue(true);
    const bool invited = person.value(QLatin1String("is_already_invited")) == QJsonValue(true);
    const bool otherGym = person.value(QLatin1String("has_gym")) == QJsonValue(true);
    // Belonging to another gym does not stop the choice; it only adds a status line to a tile that
    // can still be picked.
    const bool pickable = !member && !invited;
    QPointer<InviteExistingUserSheet> self(this);
    std::function<void()> action;
    if (pickable)
        action = [self, person] {
            if (self) self->pick(person);
        };
    auto* tile = new GiTile(ClientColors::fg(0.03), ClientColors::border(), action);
    tile->setObjectName(QStringLiteral("inviteExistingResult"));
    tile->setProperty("pickable", pickable);
    auto* row = new QHBoxLayout(tile);
    ui::padding(row, 12, 10);
    row->setSpacing(px(10));
    QVBoxLayout* texts = giPersonTexts(row, giText(person, "profile_picture"), staffLabel(person, QStringLiteral("Utente")),
                                       giText(person, "username"), 18, 14, 700, "inviteExistingResultName", 12);
    QString status;
    QColor tone;
    // The first match wins. Someone with both is_member_of_this_gym and has_gym true is shown as a
    // member of this gym; with has_gym tested first the same person would be shown as belonging to
    // another one.
    if (member) status = QString::fromUtf8("Già membro di questa palestra"), tone = ClientColors::success();
    else if (invited) status = QStringLiteral("Invito già inviato"), tone = ClientColors::warningText();
    else if (otherGym) status = QStringLiteral("Membro di un'altra palestra"), tone = ClientColors::danger();
    if (!status.isEmpty()) texts->addWidget(giLabel(status, 12, 600, tone, "inviteExistingResultStatus"));
    row->addLayout(texts, 1);
    if (pickable) row->addWidget(new AppGlyphIcon(AppIcons::chevronRight, 16, ClientColors::textSecondary()));
    return tile;
}

QWidget* InviteExistingUserSheet::personHeader(const QJsonObject& person) {
    auto* box = new QWidget();
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(px(12));
    row->addLayout(giPersonTexts(row, giText(person, "profile_picture"), staffLabel(person, QStringLiteral("Utente")),
                                 giText(person, "username"), 24, 16, 800, "inviteExistingPerson", 12.5),
                   1);
    QPointer<InviteExistingUserSheet> self(this);
    auto* change = new AppActionButton(QStringLiteral("Cambia"), [self] {
        if (self) self->backToSearch();
    });
    change->setTone(AppColors::primary(), AppToneStyle::text);
    change->setObjectName(QStringLiteral("inviteExistingChange"));
    row->addWidget(change);
    return box;
}

// The order of the tests matters: m_plans is also empty while loading and after a failure, so
// testing it first would tell the desk there are no plans before that is known.
QWidget* InviteExistingUserSheet::planPicker() {
    if (m_plansLoading) {
        QWidget* spin = giSpinner();
        spin->setObjectName(QStringLiteral("inviteExistingPlansLoading"));
        return spin;
    }
    if (m_plansError) return giLabel(*m_plansError, 13, 600, ClientColors::danger(), "inviteExistingPlansError");
    if (m_plans.isEmpty()) {
        auto* card = giCard(colors::withAlpha(ClientColors::warning(), 0.14));
        auto* inner = new QVBoxLayout(card);
        ui::padding(inner, 12, 10);
        inner->addWidget(giLabel(QStringLiteral("Nessun piano attivo. Crea un piano dalla dashboard prima di invitare utenti."), 13,
                                 600, ClientColors::textPrimary(), "inviteExistingNoPlans"));
        return card;
    }
    auto* box = new QWidget();
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(6));
    column->addWidget(giLabel(QStringLiteral("Piano offerto"), 12.5, 700, ClientColors::textSecondary()));
    auto* list = new QWidget();
    auto* tiles = new QVBoxLayout(list);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(px(6));
    QPointer<InviteExistingUserSheet> self(this);
    for (const QJsonObject& plan : std::as_const(m_plans)) {
        const QString id = giText(plan, "id");
        const bool selected = m_planId && *m_planId == id;
        auto* tile = new GiTile(selected ? colors::withAlpha(AppColors::primary(), 0.12) : ClientColors::fg(0.03),
                                selected ? AppColors::primary() : ClientColors::border(), [self, id] {
                                    if (self) self->selectPlan(id);
                                });
        tile->setObjectName(QStringLiteral("inviteExistingPlan"));
        tile->setProperty("planId", id);
        tile->setProperty("selected", selected);
        auto* row = new QHBoxLayout(tile);
        ui::padding(row, 12, 8);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        const QString name = giText(plan, "name");
        texts->addWidget(giLabel(name.isEmpty() ? QStringLiteral("Piano") : name, 14, 700, ClientColors::textPrimary()));
        texts->addWidget(giLabel(gi::offerPriceText(plan), 12.5, 500,
                                 selected ? AppColors::primary() : ClientColors::textSecondary(), "inviteExistingPlanPrice"));
        row->addLayout(texts, 1);
        if (selected) row->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 18, AppColors::primary()));
        // Read as the plan, its price and, for the one offered, that it is chosen.
        tile->setAccessibleName((name.isEmpty() ? QStringLiteral("Piano") : name) + QStringLiteral(", ") + gi::offerPriceText(plan) +
                                (selected ? QStringLiteral(", scelto") : QString()));
        tiles->addWidget(tile);
    }
    auto* scroll = giScroller(list);
    scroll->setMaximumHeight(px(232));
    // The list asks for the height of its tiles, up to the cap. At a scale of 1, tiles needing 150
    // give a minimum of 150 and nothing has to scroll; tiles needing 500 give 232 for both limits,
    // and the rest scrolls.
    scroll->setMinimumHeight(std::min(px(232), list->sizeHint().height()));
    column->addWidget(scroll);
    return box;
}

// Gives the same result for the same fields, however often it is called. The fixed widgets are
// only shown, hidden or relabelled, while the results, the person and the plan tiles are thrown
// away and made again.
void InviteExistingUserSheet::rebuild() {
    const bool confirm = m_selected.has_value();
    m_title->setText(confirm ? QStringLiteral("Conferma invito") : QStringLiteral("Invita utente esistente"));
    m_hint->setText(confirm ? QString::fromUtf8("L'utente riceverà una notifica e dovrà accettare per essere aggiunto alla palestra.")
                            : QString::fromUtf8("Cerca per username o email completi (no parziali). L'utente riceverà una notifica per accettare."));
    // The steps are hidden rather than destroyed, which is what keeps the typed query and message
    // across a change of step.
    m_searchStep->setVisible(!confirm);
    m_confirmStep->setVisible(confirm);
    m_searchButton->setVisible(!m_searching);
    m_searchSpinner->setVisible(m_searching);
    // Without this each pass would add its rows below those of the pass before; the two slots
    // further down are emptied for the same reason.
    ui::clear(m_resultsColumn);
    if (m_info) {
        QLabel* info = giLabel(*m_info, 13, 500, ClientColors::textSecondary(), "inviteExistingInfo");
        info->setAlignment(Qt::AlignCenter);
        m_resultsColumn->addWidget(info);
    }
    if (!confirm)
        for (const QJsonObject& person : std::as_const(m_results)) m_resultsColumn->addWidget(resultTile(person));
    ui::clear(m_personSlot);
    ui::clear(m_planSlot);
    if (confirm) {
        m_personSlot->addWidget(personHeader(*m_selected));
        m_planSlot->addWidget(planPicker());
    }
    m_sendButton->setBusy(m_sending);
}

QCoro::Task<void> showInviteExistingUserSheet(QWidget* context, core::ProviderContainer& container) {
    return giOpen(context, container, [](core::ProviderContainer& c, QWidget* host) { return new InviteExistingUserSheet(c, host); }, true, 520);
}
