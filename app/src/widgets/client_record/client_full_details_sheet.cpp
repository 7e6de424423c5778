/*
 * Loads one client's full record from the API and draws it as a scrolling column of sections, from
 * which the desk can also send credentials, edit, renew or remove the client. Data runs one way:
 * _load fetches, applyReply keeps the reply in m_reply, and rebuild draws the sections from it; an
 * action talks to the server and then asks for another load or patches m_reply. The actions are
 * coroutines that may outlive the sheet, so they hold a QPointer to it and test it after a wait
 * before touching a member. A load number makes the newest request win, and one busy flag is
 * shared by the three credential flows.
 */
#include "widgets/client_record/client_full_details_sheet.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/json.h"
#include "core/ordered_json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_record_sections.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/api_client.h"
#include "services/staff_service.h"
#include "utils/reply_details.h"
#include "utils/web_links.h"
#include "widgets/client_record/anagrafica_edit_sheet.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_menu.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_record_identity.h"
#include "widgets/client_record/client_record_notes.h"
#include "widgets/client_record/client_record_packs.h"
#include "widgets/client_record/client_record_tessere.h"
#include "widgets/client_record/client_record_views.h"
#include "widgets/client_record/client_record_waiver.h"
#include "widgets/client_record/credential_actions_row.h"
#include "widgets/desk_prompts.h"
#include "widgets/external_links.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/load_error_view.h"
#include "widgets/secret_clipboard.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

using client_record::Section;

namespace {

// One set of desk actions for the whole process, created empty on the first call and handed out by
// reference, so the setter below can replace it and every sheet reads the same one.
ClientRecordDeskActions& recordDeskActions() {
    static ClientRecordDeskActions actions;
    return actions;
}

}  // namespace

// Replaces the whole set at once, so an action left empty in the argument is switched off. The
// sections look at the set while they are being built; set it before a sheet opens, because a
// section already on screen keeps the callbacks it was built with.
void setClientRecordDeskActions(ClientRecordDeskActions actions) { recordDeskActions() = std::move(actions); }

namespace {

// The Italian text is itself the lookup key for the translation. It is decoded as UTF-8, so a
// literal with accents such as "né" reaches the lookup intact.
QString sheetT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// Reads a scalar field as text. A missing key, a null, an array or an object all give an empty
// string, so callers test isEmpty() alone: {"phone": null} and {} both read as no phone.
QString sheetText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined() || v.isArray() || v.isObject()) return {};
    return json::textOf(v);
}

// Prefers the detail found in the server's reply and uses the fallback when there is none. The
// callers pass std::current_exception(), which holds the error only while the catch block is
// running.
QString sheetErrText(std::exception_ptr error, const QString& fallback) { return replyDetailOf(error).value_or(fallback); }

}  // namespace

// The order of the steps matters: m_scroll must exist before showLoadingView fills it, and _load
// comes last because a QCoro coroutine starts at once and runs up to its first wait. Whatever it
// may touch on that first stretch has to be in place by then. m_flags is a shared hash handed to
// the sections, so what they record in it outlasts a rebuild.
ClientFullDetailsSheet::ClientFullDetailsSheet(core::ProviderContainer& container, QString clientId, std::function<void()> close,
                                               QWidget* parent)
    : QWidget(parent), m_container(container), m_clientId(std::move(clientId)), m_close(std::move(close)),
      m_flags(std::make_shared<QHash<QString, bool>>()) {
    setObjectName(QStringLiteral("clientFullDetailsSheet"));
    setProperty("clientId", m_clientId);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(px(48));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(20), 0, px(10), 0);
    QLabel* title = record_kit::label(sheetT("Dettagli cliente"), 15, 800, ClientColors::textPrimary(), false, bar);
    title->setObjectName(QStringLiteral("clientSheetTitle"));
    row->addWidget(title, 1);
    // Callbacks handed to widgets hold this guarded pointer instead of a bare this; it turns null
    // when the sheet is destroyed, and the callback then does nothing.
    QPointer<ClientFullDetailsSheet> self(this);
    auto* closeButton = new AppCloseButton([self] {
        if (self && self->m_close) self->m_close();
    }, sheetT("Chiudi"), bar);
    closeButton->setObjectName(QStringLiteral("clientSheetClose"));
    row->addWidget(closeButton);
    column->addWidget(bar);
    column->addWidget(record_kit::divider(this));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("clientSheetScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);
    showLoadingView();
    // The payments section's list button follows the staff member's rights once they are read.
    m_container.watch(myStaffPermissionsProvider, this, [self](const auto&) {
        // Rights that arrive before the record need no redraw: m_reply is still empty, and the
        // first applyReply reads the rights when it builds the payments section.
        if (self && self->m_reply) self->rebuild();
    });
    // The returned task is dropped on purpose of no one waiting here; the load goes on by itself
    // and reports through applyReply or the error view.
    _load();
}

ClientFullDetailsSheet::~ClientFullDetailsSheet() = default;

// The cast is unchecked, so m_credentials must hold nothing but the row that buildSection stores
// there. The result is null until the credentials section has been built, and callers have to test
// it.
CredentialActionsRow* ClientFullDetailsSheet::credentialsRow() const { return static_cast<CredentialActionsRow*>(m_credentials.data()); }

QSize ClientFullDetailsSheet::sizeHint() const {
    // As wide and as tall as the presentation allows (640 wide, 85 % high).
    return {px(640), px(4000)};
}

// Read afresh on each call, so a rebuild follows the user signed in at that moment. With nobody
// signed in the role is an empty string.
QString ClientFullDetailsSheet::role() const {
    const std::optional<User> user = m_container.read(currentUserProvider);
    return user ? user->role : QString();
}

void ClientFullDetailsSheet::showLoadingView() {
    auto* holder = new QWidget();
    auto* v = new QVBoxLayout(holder);
    v->addStretch();
    auto* spinner = new KitSpinner(28, QColor(), 2.5, holder);
    spinner->setObjectName(QStringLiteral("clientSheetLoading"));
    v->addWidget(spinner, 0, Qt::AlignCenter);
    v->addStretch();
    // QScrollArea deletes the widget it held when a new one is set, so the view shown before is
    // gone after this call and m_content must be pointed at the new one.
    m_scroll->setWidget(holder);
    ui::clearScrollArea(m_scroll);
    m_content = holder;
}

// Used when there is no record to show at all. The text is taken from m_error while the view is
// being made, so m_error has to be set before the call.
void ClientFullDetailsSheet::showErrorView() {
    LoadErrorView::Options look;
    look.icon = AppIcons::warning;
    look.dangerIcon = true;
    look.dangerMessage = true;
    look.messageName = QStringLiteral("clientSheetErrorText");
    look.retryName = QStringLiteral("clientSheetRetry");
    auto* holder = new LoadErrorView(m_error, look);
    holder->setObjectName(QStringLiteral("clientSheetError"));
    QPointer<ClientFullDetailsSheet> self(this);
    connect(holder, &LoadErrorView::retryRequested, this, [self] {
        if (!self) return;
        // _load does not touch m_state when it starts, so the retry puts the sheet back to loading
        // itself and brings the spinner back before asking again.
        self->m_state = State::loading;
        self->showLoadingView();
        self->_load();
    });
    m_scroll->setWidget(holder);
    ui::clearScrollArea(m_scroll);
    m_content = holder;
}

// Gives true when this call's own reply was drawn, and false when it failed, was overtaken by a
// newer load or the sheet closed meanwhile. quietFailure silences the toast of a failed reload; it
// has no effect on a first load, whose failure fills the sheet with the error view either way.
QCoro::Task<bool> ClientFullDetailsSheet::_load(bool quietFailure) {
    QPointer<ClientFullDetailsSheet> self(this);
    // Each load takes the next number and is heard only while it is still the latest. If load 5 is
    // waiting when load 6 starts, the reply or the error of 5 finds m_loadSeq at 6 and is dropped,
    // so an old record cannot overwrite a newer one.
    const int mine = ++m_loadSeq;
    try {
        std::shared_ptr<ApiClient> api = m_container.read(apiClientProvider);
        const QString path = ApiConfig::clientFullDetails(m_clientId);
        // The reply's text tells the order of its consents' keys.
        QCoro::Task<http::HttpResponse> request = api->getKeepingText(path);
        const http::HttpResponse response = co_await std::move(request);
        // Must come before the next test: m_loadSeq is a member and cannot be read once the sheet
        // is gone.
        if (!self) co_return false;
        if (mine != m_loadSeq) co_return false;  // a newer load is on its way: its answer counts
        // A reply that is not an object takes the same path as a failed request, so the record on
        // screen stays and the person sees an error instead of empty sections.
        if (!response.data.isObject()) throw json::JsonTypeError(QStringLiteral("full-details: an object was expected"));
        // QJsonObject keeps its keys sorted, so the order the server wrote is read from the raw
        // bytes. It has to be stored before applyReply, because the rebuild started there passes
        // it to the consents section.
        m_consentOrder = json::keysInOrder(response.bytes, {QStringLiteral("consent"), QStringLiteral("migration_consent")});
        applyReply(response.data.toObject());
        co_return true;
    } catch (...) {
        if (!self) co_return false;
        if (mine != m_loadSeq) co_return false;
        const QString text = sheetErrText(std::current_exception(), sheetT("Impossibile caricare i dettagli"));
        // With a record on screen a failure is a toast with a retry; without one there is nothing
        // to keep, and the whole view turns into the error.
        if (m_reply) {
            // A failed reload keeps the record that is on screen.
            if (!quietFailure) {
                ToastOptions toast;
                toast.isError = true;
                toast.actionLabel = sheetT("Riprova");
                toast.onAction = [self] {
                    if (self) self->_load();
                };
                showAppToast(this, text, toast);
            }
        } else {
            m_state = State::failed;
            m_error = text;
            showErrorView();
        }
        co_return false;
    }
}

// The reply is stored before rebuild, which draws from m_reply and returns at once when it is
// empty. Clearing m_error drops the text of an earlier failed attempt.
void ClientFullDetailsSheet::applyReply(const QJsonObject& reply) {
    m_reply = reply;
    m_state = State::loaded;
    m_error.clear();
    rebuild();
}

// Callbacks of the sections arrive here, often from a widget that the coming rebuild will throw
// away. Queuing the load lets that widget's handler return to the event loop first, so the rebuild
// cannot take it away in the middle of its own call.
void ClientFullDetailsSheet::reloadLater() {
    QPointer<ClientFullDetailsSheet> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self) self->_load();
    }, Qt::QueuedConnection);
}

// Builds a new content widget from m_reply and swaps it in. The widgets worth keeping are first
// taken out of the old content, then placed in the new one, and only after that is the old content
// discarded; in another order they would be destroyed with it.
void ClientFullDetailsSheet::rebuild() {
    if (!m_reply) return;
    const QJsonObject& reply = *m_reply;
    // Remembered before the swap, since the new content starts at the top and the person would
    // lose their place on each reload.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // The packs section loads its own list: it stays across reloads of the record.
    const QString packsName = client_record::clientName(reply);
    // With the same client name the packs section is detached, so that it survives the old
    // content, and buildSection hands it out again. When the name changed it is deleted; m_packs
    // then reads as null and buildSection makes a new one with the new name.
    if (m_packs) {
        if (m_packsClientName == packsName) m_packs->setParent(nullptr);
        else delete m_packs.data();
    }
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("clientSheetBody"));
    auto* v = new QVBoxLayout(content);
    v->setContentsMargins(px(20), px(14), px(20), px(24));
    v->setSpacing(0);
    // The list decides both which sections appear and their order, from the reply and the viewer's
    // role, so a reload can add or drop sections.
    m_sections = client_record::sectionsFor(reply, role());
    // The payments, appointments and notes of a long history are built again
    // only when their part of the record (or how it is shown) changed: a
    // reload after an edit elsewhere keeps them as they are.
    const QHash<int, KeptSection> previous = std::exchange(m_kept, {});
    for (const Section s : m_sections) {
        const std::optional<QJsonValue> input = keptInput(s, reply);
        QWidget* w = nullptr;
        // A kept widget is reused only if it still exists and its stored input equals the new one.
        // Example: after an edit of the personal data the "payments" object comes back equal, so
        // that section stays; one more payment makes the inputs differ and it is built again.
        if (input) {
            const auto kept = previous.constFind(int(s));
            if (kept != previous.cend() && kept->widget && kept->input == *input) {
                w = kept->widget;
                // Detached from the old content, which is discarded further down together with the
                // children it still has.
                w->setParent(nullptr);
            }
        }
        if (!w) w = buildSection(s, reply);
        // A section with nothing to build is skipped, leaving no gap in the column.
        if (!w) continue;
        // Reused widgets are entered again as well: m_kept was emptied by the exchange above, and
        // one left out would be built anew at the next reload.
        if (input) m_kept.insert(int(s), KeptSection{*input, w});
        w->setProperty("recordSection", client_record::sectionName(s));
        if (s == Section::dangerZone) v->addSpacing(px(6));
        v->addWidget(w);
        if (s == Section::identity) v->addSpacing(px(6));
    }
    v->addStretch();
    // takeWidget hands the old content back to this method. Without it setWidget would delete that
    // content on the spot, while a button inside it may still be handling the click that led here;
    // ui::discard gets it instead.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    ui::clearScrollArea(m_scroll);
    m_content = content;
    if (old) ui::discard(old);
    // Queued because the new content has not been laid out yet and the scroll bar's range is not
    // up to date. setValue clamps to the range, so a record that became shorter ends at its
    // bottom.
    if (scrolled > 0) {
        QPointer<QScrollArea> scroll(m_scroll);
        QMetaObject::invokeMethod(m_scroll, [scroll, scrolled] {
            if (scroll && scroll->verticalScrollBar()) scroll->verticalScrollBar()->setValue(scrolled);
        }, Qt::QueuedConnection);
    }
}

// Gives the value that decides whether a section may be kept, or nothing for the sections that are
// built again each time. Whatever else the payments, appointments or notes come to be drawn from
// must be added here, otherwise a reload would leave the old widget on screen.
std::optional<QJsonValue> ClientFullDetailsSheet::keptInput(Section section, const QJsonObject& reply) const {
    const char* key = section == Section::payments       ? "payments"
                      : section == Section::appointments ? "appointments"
                      : section == Section::notes        ? "notes"
                                                         : nullptr;
    if (!key) return std::nullopt;
    // What else the section is drawn from: the look (colours, scale) and,
    // for payments, whether the viewer may open the list.
    const QString userRole = role();
    // For appointments and notes this stays false, so a change of the payments right rebuilds the
    // payments section and leaves those two alone.
    const bool listOpens = section == Section::payments && client_record::isGymManager(userRole) &&
                           staffPermissionsOf(m_container.read(myStaffPermissionsProvider)).canView(QStringLiteral("payments"));
    // The whole array is compared by value, so one changed entry is enough: going from scale 1 to
    // 1.25 rebuilds all three sections even with the same data.
    return QJsonArray{reply.value(QLatin1String(key)), userRole, listOpens, ClientColors::textPrimary().name(QColor::HexArgb),
                      AppColors::primary().name(QColor::HexArgb), WindowMetrics::scale()};
}

// Makes the widget of one section without a parent; rebuild's layout adopts it. Parts missing from
// the reply go in as empty objects or lists. The callbacks go through the guarded pointer, and a
// role that may not use an action gets an empty std::function in its place.
QWidget* ClientFullDetailsSheet::buildSection(Section section, const QJsonObject& reply) {
    const QString userRole = role();
    const bool manager = client_record::isGymManager(userRole);
    QPointer<ClientFullDetailsSheet> self(this);
    // Sections that change something on the server call this to have the record read again; it
    // goes through the queue for the reason given at reloadLater.
    const auto reload = [self] {
        if (self) self->reloadLater();
    };
    const auto edit = [self] {
        if (self) self->_openAnagraficaEditSheet();
    };
    switch (section) {
    case Section::identity:
        return new RecordIdentityHeader(client_record::objectOrEmpty(reply, QLatin1String("identity")), reply.value(QLatin1String("churn")));
    case Section::credentials: {
        auto* shell = new record_kit::SectionShell({.title = sheetT("Accesso e credenziali"), .icon = QStringLiteral("key")});
        shell->setObjectName(QStringLiteral("recordCredentials"));
        QVBoxLayout* col = nullptr;
        QWidget* body = record_kit::column(&col, 10);
        col->addWidget(record_kit::mutedLine(
            sheetT("Aiuta il cliente ad accedere: mandagli le credenziali, genera una password temporanea o cambia lo username."), 11.5, body));
        auto* row = new CredentialActionsRow(
            [self](QWidget* anchor) {
                if (self) self->_sendCredentials(anchor);
            },
            [self] {
                if (self) self->_resetClientPassword();
            },
            [self] {
                if (self) self->_changeClientUsername();
            },
            body);
        // The record can be reloaded while a credential flow is running, and the new row would
        // then start enabled. It takes over the current state, and the flow later releases this
        // row through m_credentials.
        row->setBusy(m_credentialBusy);
        m_credentials = row;
        col->addWidget(row);
        shell->setBody(body);
        return shell;
    }
    case Section::payments: {
        // The member's list of payments with their receipts: for the gym's desk, with the right to see payments.
        std::function<void()> openList;
        // Three conditions together: the viewer manages the gym, a payments action was set, and
        // the right to view payments is there. If one fails, openList stays empty and the section
        // gets no way to the list.
        if (manager && recordDeskActions().payments &&
            staffPermissionsOf(m_container.read(myStaffPermissionsProvider)).canView(QStringLiteral("payments")))
            openList = [self] {
                if (self) self->_openPayments();
            };
        return record_views::paymentsSection(client_record::objectOrEmpty(reply, QLatin1String("payments")), m_flags, openList);
    }
    case Section::activity:
        return record_views::activitySection(client_record::objectOrEmpty(reply, QLatin1String("visits")),
                                             client_record::objectOrEmpty(reply, QLatin1String("crm_meta")));
    case Section::appointments:
        return record_views::appointmentsSection(client_record::objectOrEmpty(reply, QLatin1String("appointments")), m_flags);
    case Section::waiver:
        return recordWaiverSection(client_record::objectOrEmpty(reply, QLatin1String("waiver")), m_container);
    case Section::anagrafica: {
        // This section and the identity document's share one editor, so both pass the same edit
        // callback, and for a viewer who does not manage the gym both pass an empty one.
        auto* s = new record_kit::Section({.title = sheetT("Anagrafica"),
                                           .icon = QStringLiteral("person-vcard"),
                                           .rows = client_record::anagraficaRows(client_record::objectOrEmpty(reply, QLatin1String("anagrafica"))),
                                           .onEdit = manager ? std::function<void()>(edit) : std::function<void()>()});
        s->setObjectName(QStringLiteral("recordAnagrafica"));
        return s;
    }
    case Section::fiscal: {
        auto* s = new record_kit::Section({.title = sheetT("Dati fiscali"), .icon = QStringLiteral("receipt"),
                                           .rows = client_record::fiscalRows(client_record::objectOrEmpty(reply, QLatin1String("fiscal")))});
        s->setObjectName(QStringLiteral("recordFiscal"));
        return s;
    }
    case Section::document: {
        auto* s = new record_kit::Section({.title = QString::fromUtf8("Documento d'identità"),
                                           .icon = QStringLiteral("person-badge"),
                                           .rows = client_record::documentRows(client_record::objectOrEmpty(reply, QLatin1String("document"))),
                                           .onEdit = manager ? std::function<void()>(edit) : std::function<void()>()});
        s->setObjectName(QStringLiteral("recordDocument"));
        return s;
    }
    case Section::guardian: {
        auto* s = new record_kit::Section({.title = sheetT("Genitore / Tutore (minore)"), .icon = QStringLiteral("people"),
                                           .rows = client_record::guardianRows(client_record::objectOrEmpty(reply, QLatin1String("guardian")))});
        s->setObjectName(QStringLiteral("recordGuardian"));
        return s;
    }
    case Section::wallet: {
        auto* s = new record_kit::Section({.title = sheetT("Borsellino e saldi"), .icon = QStringLiteral("wallet2"),
                                           .rows = client_record::walletRows(client_record::objectOrEmpty(reply, QLatin1String("wallet")))});
        s->setObjectName(QStringLiteral("recordWallet"));
        return s;
    }
    case Section::medical:
        return record_views::medicalSection(client_record::objectOrEmpty(reply, QLatin1String("medical")),
                                            client_record::medicalCertificateVisible(reply), client_record::medicalHealthVisible(reply),
                                            ApiConfig::baseUrl(), [self](const QString& address) {
                                                if (self) self->_openCertificate(address);
                                            });
    case Section::medicalPlaceholder: {
        auto* p = new record_kit::SectionPlaceholder(sheetT("Dati medici"), QStringLiteral("heart-pulse"),
                                                     QStringLiteral("Nessun dato medico disponibile."));
        p->setObjectName(QStringLiteral("recordMedicalPlaceholder"));
        return p;
    }
    case Section::bodyProgress:
        return record_views::bodyProgressSection(client_record::objectOrEmpty(reply, QLatin1String("body_progress")), m_flags);
    case Section::program:
        return record_views::programSection(client_record::objectOrEmpty(reply, QLatin1String("program")));
    case Section::tessere:
        return recordTessereSection(client_record::objectList(reply, QLatin1String("tessere")), manager, m_clientId, m_container, reload);
    case Section::subscriptions:
        // The renewal callback is passed when the viewer manages the gym and a renew action was
        // set; otherwise it is empty.
        return record_views::subscriptionsSection(client_record::objectList(reply, QLatin1String("subscriptions")),
                                                  manager && recordDeskActions().renew ? std::function<void()>([self] {
                                                      if (self) self->_openRenewal();
                                                  })
                                                          : std::function<void()>(),
                                                  m_flags);
    case Section::ptPacks: {
        const QString name = client_record::clientName(reply);
        // Null on the first build and after rebuild deleted the section for a changed name. In the
        // other cases the detached section comes back with the list it has already loaded.
        if (!m_packs) {
            m_packs = new RecordPtPacksSection(m_container, m_clientId, name, manager);
            m_packsClientName = name;
        }
        return m_packs;
    }
    case Section::courseEnrollments:
        return record_views::courseEnrollmentsSection(client_record::objectOrEmpty(reply, QLatin1String("course_enrollments")), m_flags);
    case Section::consents:
        // m_consentOrder carries the key order of the server's text, which the object itself has
        // lost.
        return record_views::consentSection(client_record::objectOrEmpty(reply, QLatin1String("consent")), m_consentOrder);
    case Section::crm: {
        const QJsonObject crm = client_record::objectOrEmpty(reply, QLatin1String("crm_meta"));
        auto* s = new record_kit::Section({.title = QStringLiteral("CRM"),
                                           .icon = QStringLiteral("person-lines-fill"),
                                           .rows = client_record::crmRows(crm),
                                           .extraRows = client_record::crmExtraRows(crm),
                                           .flags = m_flags,
                                           .flagKey = QStringLiteral("crm:extra")});
        s->setObjectName(QStringLiteral("recordCrm"));
        return s;
    }
    case Section::notes:
        // Notes are among the kept sections, so this runs when the notes, the role or the look
        // changed; after a reload that left them equal the present widget stays.
        return new RecordNotesSection(m_container, client_record::objectList(reply, QLatin1String("notes")), m_clientId, reload);
    case Section::dangerZone:
        return dangerZone();
    }
    // Reached for a section value without a case above; rebuild skips the null.
    return nullptr;
}

// The button starts _confirmAndRemoveFromGym, which asks again in a dialog before it sends the
// request, so a single click here removes nobody.
QWidget* ClientFullDetailsSheet::dangerZone() {
    const QColor red(0xFFEF4444);
    auto* shell = new record_kit::SectionShell(
        {.title = QStringLiteral("Zona pericolosa"), .icon = QStringLiteral("exclamation-triangle"), .accent = red, .titleColor = red});
    shell->setObjectName(QStringLiteral("recordDangerZone"));
    QVBoxLayout* col = nullptr;
    QWidget* body = record_kit::column(&col, 12);
    QLabel* text = record_kit::label(
        QString::fromUtf8("Rimuovere il cliente dalla palestra annulla l’abbonamento attivo (se presente, senza rimborso), revoca "
                          "l’accesso al gate e scollega trainer e nutrizionista. L’account del cliente non viene eliminato — potrà "
                          "iscriversi a un’altra palestra in futuro."),
        12, 400, ClientColors::textPrimary(), false, body);
    text->setWordWrap(true);
    col->addWidget(text);
    QPointer<ClientFullDetailsSheet> self(this);
    auto* remove = new AppActionButton(QStringLiteral("Rimuovi dalla palestra"), [self] {
        if (self) self->_confirmAndRemoveFromGym();
    }, AppActionVariant::danger, body);
    remove->setObjectName(QStringLiteral("recordRemoveFromGym"));
    col->addWidget(remove, 0, Qt::AlignRight);
    shell->setBody(body);
    return shell;
}

QCoro::Task<void> ClientFullDetailsSheet::_openPayments() {
    if (!m_reply) co_return;
    QPointer<ClientFullDetailsSheet> self(this);
    if (!recordDeskActions().payments) co_return;
    QCoro::Task<void> showing = recordDeskActions().payments(this, m_container, m_clientId, client_record::clientName(*m_reply));
    co_await std::move(showing);
    // A credit note or a receipt changes the record's figures.
    if (self) self->reloadLater();
}

// ---- Credentials ----

void ClientFullDetailsSheet::setCredentialBusy(bool busy) {
    // The flag is kept beside the row because the row can be replaced or absent, while the flows
    // test the flag itself. The row may be null when the record has no credentials section.
    m_credentialBusy = busy;
    if (CredentialActionsRow* row = credentialsRow()) row->setBusy(busy);
}

// Holds the busy flag over the whole flow, menu and confirmation included, so a second credential
// action cannot start meanwhile. The steps live in sendFlow, which can stop at many points; each
// of them returns here, where the flag is released. The test of m_reply is also the flow's
// precondition, as it reads the record without testing it again at the start.
QCoro::Task<void> ClientFullDetailsSheet::_sendCredentials(QWidget* anchor) {
    if (m_credentialBusy || !m_reply) co_return;
    QPointer<ClientFullDetailsSheet> self(this);
    setCredentialBusy(true);
    QCoro::Task<void> flow = sendFlow(anchor);
    co_await std::move(flow);
    if (self) setCredentialBusy(false);
}

QCoro::Task<void> ClientFullDetailsSheet::_resetClientPassword() {
    if (m_credentialBusy || !m_reply) co_return;
    QPointer<ClientFullDetailsSheet> self(this);
    setCredentialBusy(true);
    QCoro::Task<void> flow = resetFlow();
    co_await std::move(flow);
    if (self) setCredentialBusy(false);
}

QCoro::Task<void> ClientFullDetailsSheet::_changeClientUsername() {
    if (m_credentialBusy || !m_reply) co_return;
    QPointer<ClientFullDetailsSheet> self(this);
    setCredentialBusy(true);
    QCoro::Task<void> flow = usernameFlow();
    co_await std::move(flow);
    if (self) setCredentialBusy(false);
}

// Sends the login data in four steps: choose a channel, confirm if the client already has a
// password of their own, reset the password, send the new one. The reset cannot be undone, so what
// follows it must either deliver the password or show it to the desk.
QCoro::Task<void> ClientFullDetailsSheet::sendFlow(QWidget* anchorWidget) {
    QPointer<ClientFullDetailsSheet> self(this);
    // The button may be rebuilt with its row; the menu then opens on the sheet itself.
    QPointer<QWidget> anchor(anchorWidget);
    // A copy taken before the first wait, so the name, username and address used at the end are
    // those the person saw when they started, even if a reload comes in between.
    const QJsonObject identity = client_record::objectOrEmpty(*m_reply, QLatin1String("identity"));
    const QString username = sheetText(identity, "username");
    QString name = sheetText(identity, "display_name");
    if (name.isEmpty()) name = username;
    QString email = sheetText(identity, "email").trimmed();
    // The identity block's address comes first, then the one in the personal data. Trimming makes
    // an address of blanks count as none.
    if (email.isEmpty()) email = sheetText(client_record::objectOrEmpty(*m_reply, QLatin1String("anagrafica")), "email").trimmed();
    const QString phone = sheetText(identity, "phone").trimmed();
    if (email.isEmpty() && phone.isEmpty()) {
        _showResultDialog(sheetT("Il cliente non ha né e-mail né cellulare: aggiungili nell'anagrafica e riprova."), true);
        co_return;
    }
    // Pairs of the method name passed to the service and the text shown. A client with both
    // contacts gets three entries; one with a phone alone gets WhatsApp and SMS, since both use
    // the same number.
    QList<QPair<QVariant, QString>> channels;
    if (!email.isEmpty()) channels.append({QStringLiteral("email"), QString::fromUtf8("E-mail · ") + email});
    if (!phone.isEmpty()) {
        channels.append({QStringLiteral("whatsapp"), QString::fromUtf8("WhatsApp · ") + phone});
        channels.append({QStringLiteral("sms"), QString::fromUtf8("SMS · ") + phone});
    }
    QWidget* menuAnchor = anchor ? anchor.data() : this;
    QCoro::Task<std::optional<QVariant>> menu = showAnchoredMenu(menuAnchor, channels);
    const std::optional<QVariant> chosen = co_await std::move(menu);
    // Closing the menu without a choice ends the flow here, before anything has changed on the
    // server.
    if (!self || !chosen || !m_reply) co_return;
    const QString method = chosen->toString();
    // Asks unless the field is exactly true: false, null or a missing field count as a password
    // the client chose, which the reset would make useless. While a temporary password is still
    // pending there is nothing of theirs to lose, and the question is skipped.
    if (identity.value(QLatin1String("must_change_password")) != QJsonValue(true)) {
        AppDialogOptions<bool> confirm;
        confirm.actionsBuilder = [](const DialogRoute<bool>& route) {
            auto* cancel = new AppActionButton(sheetT("Annulla"), [route] { route.pop(false); });
            auto* send = new AppActionButton(sheetT("Invia"), [route] { route.pop(true); }, AppActionVariant::primary);
            send->setObjectName(QStringLiteral("credentialsConfirmSend"));
            return QList<QWidget*>{cancel, send};
        };
        QLabel* message = record_kit::label(
            AppLang::tArgs(QStringLiteral("{n} ha già scelto una sua password. Inviando le credenziali ne generi una temporanea nuova e "
                                          "quella attuale smette di funzionare."),
                           {{QStringLiteral("n"), name}}),
            13.5, 400, ClientColors::textPrimary());
        message->setWordWrap(true);
        message->setObjectName(QStringLiteral("credentialsConfirmText"));
        const QString title = sheetT("Invia credenziali");
        QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, message, confirm);
        const std::optional<bool> yes = co_await std::move(dialog);
        // A dialog closed without an answer gives no value and counts as a no.
        if (!self || !yes.value_or(false)) co_return;
    }
    std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
    QString password;
    // The reset has its own try block because its failure means something else than a failed send:
    // no new password was received, so a plain error is enough and the flow stops.
    try {
        QCoro::Task<QJsonObject> reset = staff->resetMemberPassword(m_clientId);
        const QJsonObject reply = co_await std::move(reset);
        if (!self) co_return;
        password = sheetText(reply, "temporary_password");
    } catch (...) {
        if (!self) co_return;
        _showResultDialog(sheetErrText(std::current_exception(), sheetT("Invio delle credenziali non riuscito")), true);
        co_return;
    }
    try {
        const std::optional<QString> sendName = name;
        const std::optional<QString> sendPassword = password;
        const std::optional<QString> sendUsername = username;
        QCoro::Task<QJsonObject> send = staff->sendCredentials(m_clientId, method, sendName, sendPassword, sendUsername);
        const QJsonObject reply = co_await std::move(send);
        if (!self) co_return;
        // The client now has a temporary password, so the stored record is patched without a
        // reload. A second send right after this one finds true here and goes ahead without the
        // question.
        if (m_reply) {
            QJsonObject updated = client_record::objectOrEmpty(*m_reply, QLatin1String("identity"));
            updated.insert(QStringLiteral("must_change_password"), true);
            m_reply->insert(QStringLiteral("identity"), updated);
        }
        // For e-mail the flow ends with the server's own message, or a standard one when it is
        // empty. WhatsApp and SMS instead come back as a link that this computer has to open.
        if (method == QLatin1String("email")) {
            const QString message = sheetText(reply, "message");
            _showResultDialog(message.isEmpty() ? AppLang::tArgs(QStringLiteral("Credenziali inviate a {e}"), {{QStringLiteral("e"), email}})
                                                : message,
                              false);
            co_return;
        }
        const QString link = sheetText(reply, "link").trimmed();
        bool opened = false;
        if (!link.isEmpty()) {
            // Strict parsing refuses a malformed address instead of repairing it, and the link is
            // opened only if web_links accepts it as a messaging link. An empty or refused link
            // leaves opened false and leads to the clipboard below.
            const QUrl url(link, QUrl::StrictMode);
            opened = web_links::isMessagingLink(url) && openExternally(url);
        }
        if (!self) co_return;
        if (opened) co_return;
        // The password has already been changed, so when no app opens the desk still gets the
        // username and password, on the clipboard, and is told so.
        copySecretToClipboard(client_record::credentialsClipboardText(username, password));
        _showResultDialog(AppLang::tArgs(QStringLiteral("Non riesco ad aprire {app} su questo dispositivo: username e password sono copiati "
                                                        "negli appunti."),
                                         {{QStringLiteral("app"), method == QLatin1String("whatsapp") ? QStringLiteral("WhatsApp")
                                                                                                        : QStringLiteral("SMS")}}),
                          false);
    } catch (...) {
        if (!self) co_return;
        // The password was reset already: the desk must know the new one.
        if (m_reply) {
            QJsonObject updated = client_record::objectOrEmpty(*m_reply, QLatin1String("identity"));
            updated.insert(QStringLiteral("must_change_password"), true);
            m_reply->insert(QStringLiteral("identity"), updated);
        }
        // The reason for the failure becomes part of the warning, and the dialog shows the
        // password so that the desk can hand it over in person.
        const QString why = sheetErrText(std::current_exception(), sheetT("Invio delle credenziali non riuscito"));
        _showTempPasswordDialog(password, AppLang::tArgs(QStringLiteral("{why}. La password però è già stata reimpostata: consegnala al "
                                                                        "cliente di persona."),
                                                         {{QStringLiteral("why"), why}}));
    }
}

// Asks first, then resets and shows the new password on screen; nothing is sent to the client. The
// caller has made sure that m_reply is there. A dismissed dialog counts as a no, and a failed
// reset gives an error dialog without a password.
QCoro::Task<void> ClientFullDetailsSheet::resetFlow() {
    QPointer<ClientFullDetailsSheet> self(this);
    const QString name = client_record::clientName(*m_reply, QStringLiteral("questo cliente"));
    ConfirmDialogOptions confirm;
    confirm.confirmLabel = sheetT("Conferma");
    const QString title = sheetT("Reimposta password");
    const QString message = QStringLiteral("Generare una nuova password temporanea per ") + name +
                            QStringLiteral("? Dovrà cambiarla al primo accesso e le sessioni attive verranno disconnesse.");
    QCoro::Task<std::optional<bool>> dialog = showConfirmDialog(this, title, message, confirm);
    const std::optional<bool> yes = co_await std::move(dialog);
    if (!self || !yes.value_or(false)) co_return;
    try {
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QCoro::Task<QJsonObject> reset = staff->resetMemberPassword(m_clientId);
        const QJsonObject reply = co_await std::move(reset);
        if (!self) co_return;
        _showTempPasswordDialog(sheetText(reply, "temporary_password"));
    } catch (...) {
        if (!self) co_return;
        _showResultDialog(sheetErrText(std::current_exception(), sheetT("Impossibile reimpostare la password")), true);
    }
}

// Asks for the new name, checks it, sends it and then reloads the record, so the sections show
// what the server stored. The name now in use is read before the dialog opens, both to fill the
// field and to notice an unchanged answer.
QCoro::Task<void> ClientFullDetailsSheet::usernameFlow() {
    QPointer<ClientFullDetailsSheet> self(this);
    const QString current = sheetText(client_record::objectOrEmpty(*m_reply, QLatin1String("identity")), "username");
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(6));
    QLineEdit* field = formField(QString(), current);
    field->setObjectName(QStringLiteral("usernameField"));
    field->setParent(body);
    v->addWidget(labelledField(sheetT("Nuovo username"), field));
    v->addWidget(record_kit::mutedLine(sheetT("Almeno 3 caratteri"), 11, body));
    QPointer<QLineEdit> fieldRef(field);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [fieldRef](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(sheetT("Annulla"), [route] { route.dismiss(); });
        // The text is trimmed before it leaves the dialog, so the length check and the request see
        // it without outer blanks. A field that no longer exists gives an empty text, which the
        // length check refuses.
        auto* save = new AppActionButton(sheetT("Salva"), [route, fieldRef] { route.pop(fieldRef ? fieldRef->text().trimmed() : QString()); },
                                         AppActionVariant::primary);
        save->setObjectName(QStringLiteral("usernameSave"));
        return QList<QWidget*>{cancel, save};
    };
    // Queued, because the field is not in a shown dialog yet; focus is asked for once the event
    // loop runs again.
    QMetaObject::invokeMethod(field, [fieldRef] {
        if (fieldRef) fieldRef->setFocus();
    }, Qt::QueuedConnection);
    const QString title = sheetT("Cambia username");
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(this, title, body, options);
    const std::optional<QString> typed = co_await std::move(dialog);
    if (!self || !typed) co_return;
    // Counts after trimming: " ab " arrives as "ab", size 2, and is refused without a request.
    // Dismissing the dialog has already ended the flow above, so it does not lead to this message.
    if (typed->size() < 3) {
        _showResultDialog(sheetT("Username troppo corto (min 3 caratteri)"), true);
        co_return;
    }
    // Saving the same name ends quietly, with no request and no message.
    if (*typed == current) co_return;
    try {
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QCoro::Task<QJsonObject> change = staff->changeMemberUsername(m_clientId, *typed);
        co_await std::move(change);
        if (!self) co_return;
    } catch (...) {
        if (!self) co_return;
        _showResultDialog(sheetErrText(std::current_exception(), sheetT("Impossibile cambiare username")), true);
        co_return;
    }
    QCoro::Task<bool> reload = _load(true);
    const bool reloaded = co_await std::move(reload);
    if (!self) co_return;
    if (!reloaded) {
        _showResultDialog(sheetT("Impossibile cambiare username"), true);
        co_return;
    }
    _showResultDialog(AppLang::tArgs(QStringLiteral("Username aggiornato: @{u}"), {{QStringLiteral("u"), *typed}}), false);
}

// Shows the outcome and returns at once; nobody waits for the answer. It can therefore be called
// from a catch block, where co_await is not allowed, and the credential buttons are released while
// the dialog is still open.
void ClientFullDetailsSheet::_showResultDialog(const QString& message, bool error) {
    QLabel* text = record_kit::label(message, 13.5, 400, ClientColors::textPrimary());
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("resultDialogText"));
    AppDialogOptions<bool> options;
    options.leading = record_kit::icon(error ? QStringLiteral("exclamation-octagon") : QStringLiteral("check-circle"), 20,
                                       error ? ClientColors::danger() : ClientColors::success());
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); });
        ok->setObjectName(QStringLiteral("resultDialogOk"));
        return QList<QWidget*>{ok};
    };
    const QString title = error ? sheetT("Operazione non riuscita") : sheetT("Fatto");
    showAppDialog<bool>(this, title, text, options);
}

// Shows a temporary password with a copy button. The warning is for the case where the password
// was reset but not delivered; left empty, its line is not added at all. Like the result dialog,
// it does not wait for an answer.
void ClientFullDetailsSheet::_showTempPasswordDialog(const QString& password, const QString& warning) {
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("tempPasswordDialog"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(8));
    if (!warning.isEmpty()) {
        QLabel* w = record_kit::label(warning, 12.5, 500, ClientColors::danger(), false, body);
        w->setWordWrap(true);
        w->setObjectName(QStringLiteral("tempPasswordWarning"));
        v->addWidget(w);
    }
    v->addWidget(record_kit::label(sheetT("Password temporanea:"), 12.5, 500, ClientColors::textSecondary(), false, body));
    QColor tint = AppColors::primary();
    tint.setAlphaF(0.08);
    auto* box = new TintedBox({.fill = tint, .border = Qt::transparent, .radius = 10}, body);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(px(14), px(10), px(8), px(10));
    QLabel* secret = record_kit::label(password, 18, 700, ClientColors::textPrimary(), true, box);
    QFont f = secret->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, pxF(0.5));
    secret->setFont(f);
    secret->setObjectName(QStringLiteral("tempPasswordText"));
    row->addWidget(secret, 1);
    // Made without an action: pressing it also changes the caption, which is created further down,
    // so the handler is attached once both exist.
    auto* copy = new AppActionIconButton(AppIcons::copy, {}, {.ghost = true}, box);
    copy->setObjectName(QStringLiteral("tempPasswordCopy"));
    copy->setTip(sheetT("Copia"));
    row->addWidget(copy);
    v->addWidget(box);
    QLabel* caption = record_kit::label(sheetT("Consegnala al cliente — dovrà cambiarla al primo accesso."), 11.5, 400,
                                        record_kit::mutedText(), false, body);
    caption->setWordWrap(true);
    caption->setObjectName(QStringLiteral("tempPasswordCaption"));
    v->addWidget(caption);
    QPointer<QLabel> captionRef(caption);
    QPointer<AppActionIconButton> copyRef(copy);
    // Holds its own copy of the password, so it does not depend on the label. The button and the
    // caption are held by guarded pointers and are changed only while they still exist.
    copy->setOnPressed([password, captionRef, copyRef] {
        copySecretToClipboard(password);
        if (copyRef) {
            copyRef->setAssetName(QStringLiteral("check2"));
            copyRef->setTip(sheetT("Copiato"));
            copyRef->setProperty("copied", true);
        }
        if (captionRef) {
            captionRef->setText(sheetT("Copiata negli appunti — consegnala al cliente."));
            ui::TextStyle::of(11.5, 600, ClientColors::success()).apply(captionRef);
        }
    });
    AppDialogOptions<bool> options;
    options.leading = record_kit::icon(QStringLiteral("check-circle"), 20, ClientColors::success());
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* done = new AppActionButton(sheetT("Fatto"), [route] { route.pop(true); }, AppActionVariant::primary);
        done->setObjectName(QStringLiteral("tempPasswordDone"));
        return QList<QWidget*>{done};
    };
    showAppDialog<bool>(this, sheetT("Password reimpostata"), body, options);
}

// ---- Removal, editing, links, renewal ----

QCoro::Task<void> ClientFullDetailsSheet::_confirmAndRemoveFromGym() {
    // Removal runs on the server first and closes the sheet only once it succeeded. The name is
    // copied before the waits because the toast at the end needs it after the sheet has closed.
    if (!m_reply) co_return;
    QPointer<ClientFullDetailsSheet> self(this);
    const QString name = client_record::clientName(*m_reply);
    QCoro::Task<bool> dialog = showRemoveClientDialog(this, name);
    const bool confirmed = co_await std::move(dialog);
    if (!self || !confirmed) co_return;
    // Taken while the sheet is known to exist. After the request the lists must be refreshed even
    // if it has closed, and by then m_container, a member, could no longer be reached through
    // this.
    core::ProviderContainer* container = &m_container;
    // The toast belongs on the window, since the sheet it would otherwise hang from is closing.
    QPointer<QWidget> toastContext(window());
    try {
        std::shared_ptr<StaffService> staff = m_container.read(staffServiceProvider);
        QCoro::Task<QJsonObject> kick = staff->kickClientFromGym(m_clientId, true);
        co_await std::move(kick);
    } catch (...) {
        // A failure after the sheet was closed is not reported; with it still open, the record
        // stays and a toast gives the reason.
        if (!self) co_return;
        showAppToast(this, sheetErrText(std::current_exception(), QStringLiteral("Impossibile rimuovere il cliente")), ToastOptions::errorIf(true));
        co_return;
    }
    // The lists that show the gym's clients fetch again, whether or not the sheet is still open.
    container->invalidate(ownerCrmBundleProvider);
    container->invalidate(staffMembersProvider);
    if (!self) co_return;
    // Closing may destroy the sheet, so from here on only local values are used.
    if (m_close) m_close();
    if (toastContext) showAppToast(toastContext, name + QStringLiteral(" rimosso dalla palestra"));
}

// Passes the personal data and the identity document to one editor and reloads only when it
// reports a save. The reload is not a quiet one: if it fails, the former record stays with a toast
// that offers to try again.
QCoro::Task<void> ClientFullDetailsSheet::_openAnagraficaEditSheet() {
    if (!m_reply) co_return;
    QPointer<ClientFullDetailsSheet> self(this);
    const QJsonObject anagrafica = client_record::objectOrEmpty(*m_reply, QLatin1String("anagrafica"));
    const QJsonObject document = client_record::objectOrEmpty(*m_reply, QLatin1String("document"));
    QCoro::Task<bool> sheet = showAnagraficaEditSheet(this, m_container, m_clientId, anagrafica, document);
    const bool saved = co_await std::move(sheet);
    if (!self || !saved) co_return;
    QCoro::Task<bool> reload = _load();
    co_await std::move(reload);
}

// The address is taken by value because the coroutine still needs it after the caller's string may
// be gone.
QCoro::Task<void> ClientFullDetailsSheet::_openCertificate(QString address) {
    QPointer<ClientFullDetailsSheet> self(this);
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing alone is not enough: "files/cert.pdf" is a valid relative address but has no
    // scheme, so it is turned down here with a toast.
    if (!url.isValid() || url.scheme().isEmpty()) {
        showAppToast(this, QStringLiteral("URL non valido: ") + address, ToastOptions::errorIf(true));
        co_return;
    }
    // Only a web address goes to the system; anything else is offered to copy.
    if (client_record::certificateLinkOpens(url) && openExternally(url)) co_return;
    // Reached when the address is of a kind that is not opened, or when opening it failed; both
    // end in the dialog with the link to copy.
    if (!self) co_return;
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("certificateLinkDialog"));
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(8));
    QLabel* line = record_kit::label(QStringLiteral("Impossibile aprire il visualizzatore PDF. Copia il link e incollalo nel browser:"), 13, 400,
                                     ClientColors::textPrimary(), false, body);
    line->setWordWrap(true);
    v->addWidget(line);
    QLabel* link = record_kit::label(address, 12, 500, AppColors::primary(), true, body);
    QFont mono = link->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    link->setFont(mono);
    link->setWordWrap(true);
    link->setObjectName(QStringLiteral("certificateLinkText"));
    v->addWidget(link);
    AppDialogOptions<bool> options;
    // The address is captured by value so the copy button has its own string while the dialog is
    // open.
    options.actionsBuilder = [address](const DialogRoute<bool>& route) {
        auto* close = new AppActionButton(sheetT("Chiudi"), [route] { route.dismiss(); });
        auto* copy = new AppActionButton(sheetT("Copia link"), [route, address] {
            if (QClipboard* c = QApplication::clipboard()) c->setText(address);
            route.pop(true);
        }, AppActionVariant::primary);
        copy->setIcon(AppIcons::copy);
        copy->setObjectName(QStringLiteral("certificateCopyLink"));
        return QList<QWidget*>{close, copy};
    };
    const QString title = sheetT("Apri il certificato");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, body, options);
    co_await std::move(dialog);
}

// Hands the renewal over to the desk action together with the plan found in the subscriptions,
// which may be none. The action gets a callback that reloads the record; it does nothing if the
// sheet has closed by then.
void ClientFullDetailsSheet::_openRenewal() {
    if (!m_reply || !recordDeskActions().renew) return;
    QPointer<ClientFullDetailsSheet> self(this);
    const QString name = client_record::clientName(*m_reply);
    const std::optional<QString> planId =
        client_record::currentPlanId(client_record::objectList(*m_reply, QLatin1String("subscriptions")));
    std::function<void()> onDone = [self] {
        if (self) self->_load();
    };
    if (recordDeskActions().renew) recordDeskActions().renew(this, m_container, m_clientId, name, planId, onDone);
}

// Finishes when the sheet is closed. The builder keeps its own copy of the client id but only the
// address of the container, so the container has to outlive the sheet. The close button dismisses
// the route through the callback given to the sheet.
QCoro::Task<void> showClientFullDetailsSheet(QWidget* context, core::ProviderContainer& container, QString clientId) {
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, clientId](const DialogRoute<bool>& route) -> QWidget* {
        return new ClientFullDetailsSheet(*c, clientId, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    // The same width that sizeHint asks for; change the two together.
    options.desktopMaxWidth = 640;
    options.shapeRadius = 20;
    options.extent = SheetExtent{0.9, 0.5, 0.9};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}
