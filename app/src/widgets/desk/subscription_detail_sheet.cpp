/*
 * Shows one client's subscription from a single JSON row and runs the desk's actions on it. The
 * constructor reads the rights once and lays out the fixed frame; rebuild() fills the scrolling
 * column from m_row, m_phone, m_removing and the rights, and runs again after a saved phone and
 * when a removal starts or fails. The phone editor and the removal leave the sheet open while they
 * wait, so they test a guarded pointer to it before touching members again. Renewal, chat and
 * WhatsApp close the sheet first, so they copy what they need beforehand and carry on with the
 * opener widget.
 */
#include "widgets/desk/subscription_detail_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "models/staff_documents.h"
#include "providers/client_service_provider.h"
#include "providers/owner_service_provider.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/client_service.h"
#include "services/owner_service.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/desk_prompts.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/external_links.h"
#include "widgets/layout.h"
#include "widgets/desk/renewal_sheet.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"
#include "utils/date_format_pref.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace subscription_detail {

// The letter T decides how the text is read. With it, the text is a date-time and is moved to
// local time before the day is taken: 23:30 UTC shows the next day in a zone one hour ahead.
// Without it, the text is a plain date and keeps its day, since there is no zone to convert from.
QString _fmtDate(const QString& text) {
    if (text.isEmpty()) return QStringLiteral("-");
    if (text.contains(QLatin1Char('T'))) {
        const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (t.isValid()) return formatDisplayDate(t.toLocalTime().date());
        return text;
    }
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() ? formatDisplayDate(d) : text;
}

QString _durationLabel(const std::optional<int>& months) {
    if (!months) return QStringLiteral("-");
    if (*months == 1) return QStringLiteral("Mensile");
    // Everything but 1 takes the plural, so 0 gives "0 mesi" and 12 gives "12 mesi".
    return QString::number(*months) + QStringLiteral(" mesi");
}

QString statusText(const QJsonObject& row) {
    // The row is copied so that the caller's object stays as it is. A bucket that is missing, null
    // or not a string becomes an empty string, so subStatusLine is always handed a string under
    // that key.
    QJsonObject r = row;
    if (!r.value(QLatin1StringView("bucket")).isString()) r.insert(QStringLiteral("bucket"), QString());
    return staff_docs::subStatusLine(r);
}

// Counts characters, not words: "Mario Rossi" gives "MA", not "MR", and an empty name gives an
// empty text.
QString initials(const QString& name) { return name.left(2).toUpper(); }

}  // namespace subscription_detail

namespace {

// The colour comes in by value, so the caller's colour keeps its own alpha.
QColor subAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}
QString subText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1StringView(key))); }


// "name", else "username", else "il cliente".
QString subClientName(const QJsonObject& row) {
    const QString name = subText(row, "name");
    if (!name.isEmpty()) return name;
    const QString user = subText(row, "username");
    return user.isEmpty() ? QStringLiteral("il cliente") : user;
}

// The object name goes on the row, while the value labels made here share the name "subInfoValue";
// to find one value, look up its row first. The row has no parent until the caller adds it to a
// layout.
QWidget* subInfoLine(AppGlyph glyph, const QString& label, const QString& value, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(8));
    h->addWidget(new AppAnyIcon(glyph, std::nullopt, 16, ClientColors::fg(0.45)));
    h->addWidget(ui::text(label + QStringLiteral(": "), ui::TextStyle::of(12, 500, ClientColors::fg(0.5)), row));
    QLabel* v = ui::text(value, ui::TextStyle::of(12, 600, ClientColors::textPrimary()), row);
    v->setObjectName(QStringLiteral("subInfoValue"));
    // With the Ignored policy the text's own width does not count in the layout, so a long e-mail
    // or plan name cannot force the card wider. The stretch of 1 below then gives the value
    // whatever width the icon and the label leave.
    v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(v, 1);
    return row;
}

}  // namespace

// The row and the callbacks are taken by value and moved into members, but the container is kept
// by reference. It must outlive the sheet and also the actions that go on after the sheet has
// closed.
SubscriptionDetailSheet::SubscriptionDetailSheet(core::ProviderContainer& container, QWidget* opener, QJsonObject row,
                                                 std::function<void()> onRenewSuccess,
                                                 std::function<void(const QJsonObject&)> onRowChanged, std::function<void()> close,
                                                 QWidget* parent)
    : QWidget(parent), m_container(container), m_opener(opener), m_row(std::move(row)), m_onRenewSuccess(std::move(onRenewSuccess)),
      m_onRowChanged(std::move(onRowChanged)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("subscriptionDetailSheet"));
    setMinimumWidth(px(440));  // as a centred card (a bottom sheet takes the window's width)
    setMinimumHeight(px(560));
    // A phone made of blanks counts as none. From here on m_phone, not the row's field, decides
    // what is shown: without a value the row reads "Non inserito" and there is no WhatsApp button.
    const QString phone = subText(m_row, "phone").trimmed();
    if (!phone.isEmpty()) m_phone = phone;
    // The rights are taken once, when the sheet is built, and a later change does not reach an
    // open sheet. The same flags disable the buttons in rebuild() and are tested again inside the
    // actions, which are public and can be called without a button.
    const StaffPermissions rights = staffPermissionsOf(container.read(myStaffPermissionsProvider));
    m_canSell = rights.canEdit(QStringLiteral("sales"));
    m_canEditClients = rights.canEdit(QStringLiteral("clients"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks hold a guarded pointer instead of a bare this, so a click delivered after the
    // sheet is deleted does nothing.
    QPointer<SubscriptionDetailSheet> self(this);
    column->addWidget(new AppModuleBar(QStringLiteral("Cliente"), QString(), {}, [self] {
        if (self && self->m_close) self->m_close();
    }));
    auto* scroll = new QScrollArea(this);
    // The content follows the viewport's width, so it scrolls only up and down; the horizontal bar
    // is switched off to match.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    // This is the column that rebuild() empties and refills, so it has to exist before the call at
    // the end of the constructor. The title bar sits outside it and is made just once.
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(px(20), px(9), px(20), px(20));
    m_body->setSpacing(0);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    rebuild();
}

// Made anew by each rebuild(), so the wording follows m_phone: "Modifica" with a number,
// "Aggiungi" without. It does not use subInfoLine because it also needs the placeholder style and
// a button.
QWidget* SubscriptionDetailSheet::_phoneEditableRow() {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("subPhoneRow"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(px(8));
    h->addWidget(new AppAnyIcon(AppIcons::message, std::nullopt, 16, ClientColors::fg(0.45)));
    h->addWidget(ui::text(QStringLiteral("Telefono: "), ui::TextStyle::of(12, 500, ClientColors::fg(0.5)), row));
    ui::TextStyle style = m_phone ? ui::TextStyle::of(12, 600, ClientColors::textPrimary()) : ui::TextStyle::of(12, 500, ClientColors::fg(0.45));
    QLabel* v = ui::text(m_phone.value_or(QStringLiteral("Non inserito")), style, row);
    if (!m_phone) {
        QFont f = v->font();
        f.setItalic(true);
        v->setFont(f);
    }
    v->setObjectName(QStringLiteral("subPhone"));
    h->addWidget(v, 1);
    QPointer<SubscriptionDetailSheet> self(this);
    // Without the right to edit clients the button gets an empty std::function rather than a
    // handler that does nothing; the empty handler is what makes it show as disabled. The renewal
    // and removal buttons use the same method.
    auto* pill = new AppActionButton(m_phone ? QStringLiteral("Modifica") : QStringLiteral("Aggiungi"),
                                     m_canEditClients ? std::function<void()>([self] {
                                         if (self) self->_editPhoneDialog();
                                     })
                                                      : std::function<void()>());
    pill->setIcon(m_phone ? AppIcons::pen : AppIcons::add);
    pill->setTone(AppColors::primary(), AppToneStyle::text);
    pill->setObjectName(QStringLiteral("subPhoneEdit"));
    h->addWidget(pill);
    return row;
}

// The whole column is replaced instead of patched, so no pointer to a widget made here is kept in
// a member. Whatever has to survive a refill must live in the members, as m_phone and m_removing
// do.
void SubscriptionDetailSheet::rebuild() {
    ui::clear(m_body);
    using subscription_detail::_fmtDate;
    // The bucket picks the colour of the tile and the pill, the label of the end date, and whether
    // WhatsApp is offered.
    const QString bucket = subText(m_row, "bucket");
    const staff_docs::BucketLook look = staff_docs::bucketLook(bucket);
    const QString name = subText(m_row, "name");
    auto* tile = new TintedBox({.fill = subAlpha(look.color, 0.12), .border = Qt::transparent, .borderWidth = 0, .radius = 16});
    tile->setFixedSize(px(56), px(56));
    auto* tl = new QHBoxLayout(tile);
    tl->setContentsMargins(0, 0, 0, 0);
    // The bucket's tone in its shade that reads on its own tint (the orange of "In Scadenza" on white is 2.3:1).
    const QColor ink = text_inks::badgeInk(look.color, 0.12);
    QLabel* init = ui::text(subscription_detail::initials(name), ui::TextStyle::of(18, 700, ink), tile);
    init->setObjectName(QStringLiteral("subInitials"));
    tl->addWidget(init, 0, Qt::AlignCenter);
    m_body->addWidget(tile, 0, Qt::AlignHCenter);
    m_body->addSpacing(px(12));
    QLabel* title = ui::text(name, ui::TextStyle::of(18, 700, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("subName"));
    title->setAlignment(Qt::AlignCenter);
    m_body->addWidget(title);
    m_body->addSpacing(px(6));
    auto* pill = new TintedBox({.fill = subAlpha(look.color, 0.12), .border = Qt::transparent, .borderWidth = 0, .radius = 999});
    auto* pl = new QHBoxLayout(pill);
    pl->setContentsMargins(px(12), px(4), px(12), px(4));
    QLabel* status = ui::text(subscription_detail::statusText(m_row), ui::TextStyle::of(12, 600, ink), pill);
    status->setObjectName(QStringLiteral("subStatus"));
    pl->addWidget(status);
    m_body->addWidget(pill, 0, Qt::AlignHCenter);
    m_body->addSpacing(px(20));
    auto* info = new TintedBox({.fill = ClientColors::fg(0.035), .border = ClientColors::fg(0.10), .borderWidth = 0.5, .radius = 12});
    auto* iv = new QVBoxLayout(info);
    iv->setContentsMargins(px(14), px(14), px(14), px(14));
    iv->setSpacing(px(10));
    // Only a string counts as a plan name, so null or a missing field gives "Nessun piano".
    const QJsonValue plan = m_row.value(QLatin1StringView("plan_name"));
    iv->addWidget(subInfoLine(AppIcons::planActive, QStringLiteral("Piano"),
                              plan.isString() ? plan.toString() : QStringLiteral("Nessun piano"), QStringLiteral("subPlan")));
    iv->addWidget(subInfoLine(AppIcons::calendar, QStringLiteral("Durata"),
                              subscription_detail::_durationLabel(staff_docs::wholeOf(m_row.value(QLatin1StringView("plan_duration_months")))),
                              QStringLiteral("subDuration")));
    iv->addWidget(subInfoLine(AppIcons::calendar, QStringLiteral("Inizio"), _fmtDate(subText(m_row, "start_date")), QStringLiteral("subStart")));
    // Both labels show the same field, current_period_end: for an expired subscription it is the
    // day it ran out, otherwise the day of the next renewal.
    iv->addWidget(subInfoLine(AppIcons::calendarPending, bucket == QLatin1String("expired") ? QStringLiteral("Scadenza") : QStringLiteral("Prossimo rinnovo"),
                              _fmtDate(subText(m_row, "current_period_end")), QStringLiteral("subPeriodEnd")));
    // This line and the e-mail are left out when empty, while the dates, the duration and the
    // Stripe status stay and show "-". The card therefore keeps its main lines for every client.
    const QString canceled = subText(m_row, "canceled_at");
    if (!canceled.isEmpty())
        iv->addWidget(subInfoLine(AppIcons::close, QStringLiteral("Cancellato il"), _fmtDate(canceled), QStringLiteral("subCanceled")));
    const QString stripe = subText(m_row, "subscription_status");
    iv->addWidget(subInfoLine(AppIcons::wallet, QStringLiteral("Stato Stripe"), stripe.isEmpty() ? QStringLiteral("-") : stripe,
                              QStringLiteral("subStripe")));
    iv->addWidget(_phoneEditableRow());
    const QString email = subText(m_row, "email");
    if (!email.isEmpty()) iv->addWidget(subInfoLine(AppIcons::mention, QStringLiteral("Email"), email, QStringLiteral("subEmail")));
    m_body->addWidget(info);
    QPointer<SubscriptionDetailSheet> self(this);
    m_body->addSpacing(px(16));
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(8));
    actions->addStretch();
    auto* renew = new AppActionButton(QStringLiteral("Rinnova"), m_canSell ? std::function<void()>([self] {
        if (self) self->_openRenewal();
    }) : std::function<void()>());
    renew->setObjectName(QStringLiteral("subRenew"));
    actions->addWidget(renew);
    // Opening the chat is not tied to a right, so unlike its neighbours this button always has a
    // handler.
    auto* chat = new AppActionButton(QStringLiteral("Apri chat"), [self] {
        if (self) self->_openChat();
    }, AppActionVariant::primary);
    chat->setObjectName(QStringLiteral("subChat"));
    actions->addWidget(chat);
    m_body->addLayout(actions);
    // Tests m_phone and not the row, so after the editor saves a first number for an expired
    // client the button appears with the next rebuild(), and it goes again when the number is
    // cleared.
    if (bucket == QLatin1String("expired") && m_phone) {
        m_body->addSpacing(px(10));
        auto* wa = new QHBoxLayout();
        wa->addStretch();
        auto* whatsapp = new AppActionButton(QStringLiteral("WhatsApp"), [self] {
            if (self) self->_openWhatsApp();
        });
        whatsapp->setObjectName(QStringLiteral("subWhatsApp"));
        wa->addWidget(whatsapp);
        m_body->addLayout(wa);
    }
    m_body->addSpacing(px(12));
    auto* rm = new QHBoxLayout();
    rm->addStretch();
    // The button needs the right and no removal under way. Since both are read only while
    // building, m_removing has to be set before rebuild() is called, otherwise the button would
    // stay enabled and not show as busy.
    auto* remove = new AppActionButton(QStringLiteral("Rimuovi dalla palestra"), m_canSell && !m_removing ? std::function<void()>([self] {
        if (self) self->_confirmAndRemove();
    }) : std::function<void()>(), AppActionVariant::danger);
    remove->setObjectName(QStringLiteral("subRemove"));
    remove->setBusy(m_removing);
    rm->addWidget(remove);
    m_body->addLayout(rm);
    m_body->addStretch();
}

// The dialog does the saving itself and closes with a value only after the server has accepted the
// number. The sheet then copies that value into its own state, so a cancelled or failed edit
// leaves m_phone and m_row untouched.
QCoro::Task<void> SubscriptionDetailSheet::_editPhoneDialog() {
    const QString id = subText(m_row, "id");
    if (id.isEmpty() || !m_canEditClients) co_return;
    QPointer<SubscriptionDetailSheet> self(this);
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(8));
    auto* field = new QLineEdit(body);
    field->setObjectName(QStringLiteral("subPhoneField"));
    field->setPlaceholderText(QStringLiteral("+39 333 1234567"));
    field->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field->setText(m_phone.value_or(QString()));
    v->addWidget(field);
    QLabel* error = ui::text(QString(), ui::TextStyle::of(12, 500, ClientColors::danger()), body);
    error->setObjectName(QStringLiteral("subPhoneError"));
    error->setWordWrap(true);
    error->hide();
    v->addWidget(error);
    // The focus is set one turn of the event loop later, once the dialog has had the chance to
    // take the field in. Because the field is also the timer's context object, the call is dropped
    // if the field is deleted first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    QPointer<QLineEdit> fieldRef(field);
    QPointer<QLabel> errorRef(error);
    // The buttons capture the container and the id, not the sheet, so a running save does not
    // depend on the sheet still being there.
    core::ProviderContainer* c = &m_container;
    AppDialogOptions<QString> options;
    options.maxWidth = 440;
    options.actionsBuilder = [fieldRef, errorRef, c, id](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("subPhoneCancel"));
        auto* save = new AppActionButton(QStringLiteral("Salva"), {}, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("subPhoneSave"));
        QPointer<AppActionButton> saveRef(save), cancelRef(cancel);
        save->setOnPressed([=] {
            // This coroutine is a lambda without captures that gets everything as parameters.
            // Parameters are copied into the coroutine's own frame, whereas captures would live in
            // the lambda object, a temporary that is gone once the call first suspends.
            [](QPointer<QLineEdit> f, QPointer<QLabel> e, QPointer<AppActionButton> s, QPointer<AppActionButton> n,
               core::ProviderContainer* container, QString memberId, DialogRoute<QString> r) -> QCoro::Task<void> {
                // A second press during a save ends here. An empty text is let through on purpose
                // of the result below: it means that the client has no number.
                if (!f || !s || s->isBusy()) co_return;
                const QString text = f->text().trimmed();
                f->setEnabled(false);
                s->setBusy(true);
                s->setLabel(QString::fromUtf8("Salvataggio…"));
                // Cancel is blocked while the request runs, so that button cannot close the dialog
                // as if nothing had been sent.
                if (n) n->setEnabledOverride(false);
                if (e) e->hide();
                // The local shared_ptr lives in the coroutine's frame and keeps the service alive
                // across the wait.
                std::shared_ptr<StaffService> service = container->read(staffServiceProvider);
                try {
                    co_await service->updateMemberPhone(memberId, text);
                } catch (...) {
                    // Prefers the detail carried by the error and falls back to a fixed sentence.
                    // It has to be read inside the handler, where current_exception() still refers
                    // to this error.
                    const QString why = apiErrorDetail(std::current_exception()).value_or(QStringLiteral("Salvataggio non riuscito"));
                    // The dialog stays open with the typed text, so the desk can correct it and
                    // save again. Each widget is tested on its own, as it may have been deleted
                    // during the wait.
                    if (f) f->setEnabled(true);
                    if (s) {
                        s->setBusy(false);
                        s->setLabel(QStringLiteral("Salva"));
                    }
                    if (n) n->setEnabledOverride(std::nullopt);
                    if (e) {
                        e->setText(why);
                        e->show();
                    }
                    co_return;
                }
                r.pop(text);
            }(fieldRef, errorRef, saveRef, cancelRef, c, id, route);
        });
        return QList<QWidget*>{cancel, save};
    };
    const QString title = QStringLiteral("Telefono cliente");
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(this, title, body, options);
    const std::optional<QString> saved = co_await std::move(dialog);
    // No value means that the dialog was closed without saving and nothing changes. An empty
    // string is a value: the number was cleared.
    if (!self || !saved) co_return;
    // The member and the row are written together, so the sheet and whoever receives the row
    // agree. A saved "333 1234567" goes into both as it is; a saved empty text becomes no value
    // here and null in the row.
    m_phone = saved->isEmpty() ? std::nullopt : std::optional<QString>(*saved);
    m_row.insert(QStringLiteral("phone"), m_phone ? QJsonValue(*m_phone) : QJsonValue(QJsonValue::Null));
    m_container.invalidate(staffSubscriptionBucketsProvider);
    // Runs after the row has been updated, so the opener receives the new phone and not the old
    // one.
    if (m_onRowChanged) m_onRowChanged(m_row);
    rebuild();
}

// Asks for confirmation, marks the sheet as busy, sends the request, then either restores the
// button or reports and closes.
QCoro::Task<void> SubscriptionDetailSheet::_confirmAndRemove() {
    const QString id = subText(m_row, "id");
    if (id.isEmpty() || !m_canSell || m_removing) co_return;
    QPointer<SubscriptionDetailSheet> self(this);
    const QString name = subClientName(m_row);
    QCoro::Task<bool> confirm = showRemoveClientDialog(this, name);
    const bool yes = co_await std::move(confirm);
    // m_removing is tested again because it is set only after the confirmation: two dialogs could
    // be opened before either was answered, and just the first yes may start a request.
    if (!self || !yes || m_removing) co_return;
    // The closing toast needs a widget that can remain after the sheet is gone, so the window is
    // noted while the sheet still exists.
    QPointer<QWidget> host(window());
    // Taken now: the sheet may be closed while the request runs.
    const std::function<void()> removed = m_onRenewSuccess;
    m_removing = true;
    rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        co_await service->kickClientFromGym(id, true);
    } catch (...) {
        const QString why = apiErrorDetail(std::current_exception()).value_or(QStringLiteral("Impossibile rimuovere il cliente"));
        if (!self) co_return;
        // Cleared before rebuild(), so the button comes back enabled for another try. After a
        // success the flag stays set, which keeps the button blocked until the sheet has gone.
        m_removing = false;
        rebuild();
        showAppToast(this, why);
        co_return;
    }
    // The server removed the member: the list hears of it also when the sheet was closed meanwhile.
    if (removed) removed();
    if (!self) co_return;
    if (m_close) m_close();
    // Uses only the locals host and name, because closing the sheet may already have deleted it.
    if (host) showAppToast(host, name + QStringLiteral(" rimosso dalla palestra"));
}

// One sheet replaces the other: this one closes before the renewal opens over the opener. All that
// the renewal needs is copied into locals first, and no member is read after m_close(), which may
// lead to the sheet's deletion.
QCoro::Task<void> SubscriptionDetailSheet::_openRenewal() {
    if (!m_canSell) co_return;
    const QString id = subText(m_row, "id");
    const QString name = subClientName(m_row);
    const QJsonValue plan = m_row.value(QLatin1StringView("plan_id"));
    // A plan_id that is null, missing or not a string is passed on as no plan.
    const std::optional<QString> planId = plan.isString() ? std::optional<QString>(plan.toString()) : std::nullopt;
    QPointer<QWidget> opener = m_opener;
    core::ProviderContainer& c = m_container;
    std::function<void()> done = m_onRenewSuccess;
    if (m_close) m_close();
    if (id.isEmpty() || !opener) co_return;
    QCoro::Task<void> renewal = showRenewalSheet(opener, c, id, name, planId, done);
    co_await std::move(renewal);
}

// The sheet closes at once and the conversations are fetched afterwards, so the rest works with
// locals and shows its result or its error on the opener.
QCoro::Task<void> SubscriptionDetailSheet::_openChat() {
    const QString id = subText(m_row, "id");
    QString name;
    // The first field that is not blank wins: a row with a blank "name" and the username "mrossi"
    // gives "mrossi". If none has text the name stays empty, without the "il cliente" that
    // subClientName falls back to.
    for (const char* k : {"name", "client_name", "member_name", "username"}) {
        const QString t = subText(m_row, k).trimmed();
        if (!t.isEmpty()) {
            name = t;
            break;
        }
    }
    const QJsonValue picture = m_row.value(QLatin1StringView("profile_picture"));
    QPointer<QWidget> opener = m_opener;
    core::ProviderContainer& c = m_container;
    if (m_close) m_close();
    std::shared_ptr<ClientService> client = c.read(clientServiceProvider);
    QJsonObject conversation;
    try {
        const QJsonArray all = co_await client->getConversations(false);
        for (const QJsonValue& v : all) {
            const QJsonObject o = v.toObject();
            // Conversations are matched by the other person's id, and the search stops at the
            // first match.
            if (json::textOf(o.value(QLatin1StringView("other_user_id"))) == id) {
                conversation = o;
                break;
            }
        }
    } catch (...) {
        const QString why = apiErrorText(std::current_exception());
        if (opener) showAppToast(opener, QStringLiteral("Errore apertura chat: ") + why, ToastOptions::errorIf(true));
        co_return;
    }
    if (!opener) co_return;
    // Without a conversation so far, an entry with the client's id, name and picture is put
    // together so that the chat can still open. A missing picture is turned into null because an
    // undefined value put into a QJsonObject would drop the key.
    if (conversation.isEmpty())
        conversation = QJsonObject{{QStringLiteral("id"), QString()},
                                   {QStringLiteral("other_user_id"), id},
                                   {QStringLiteral("other_user_name"), name},
                                   {QStringLiteral("other_user_profile_picture"), picture.isUndefined() ? QJsonValue(QJsonValue::Null) : picture}};
    QCoro::Task<void> chat = showChatSheet(opener, c, conversation);
    co_await std::move(chat);
}

// The number and the message are read before the sheet closes; the server then turns them into the
// link to open.
QCoro::Task<void> SubscriptionDetailSheet::_openWhatsApp() {
    const QString phone = m_phone.value_or(QString());
    const QString message = QStringLiteral("Ciao ") + subText(m_row, "name") + QStringLiteral("! Ci manchi in palestra. Torna a trovarci!");
    QPointer<QWidget> opener = m_opener;
    core::ProviderContainer& c = m_container;
    if (m_close) m_close();
    std::shared_ptr<OwnerService> owner = c.read(ownerServiceProvider);
    try {
        const QJsonObject reply = co_await owner->generateWhatsappLink(phone, message);
        const QJsonValue link = reply.value(QLatin1StringView("whatsapp_link"));
        // A reply without a usable link is thrown as an error, so it ends in the same handler and
        // the same toast as a failed request. The refusal by openWebLink below takes that path
        // too.
        if (!link.isString() || link.toString().isEmpty()) throw std::runtime_error("link WhatsApp mancante");
        // Only a safe web address leaves the program.
        if (!openWebLink(link.toString())) throw std::runtime_error("link WhatsApp non valido");
    } catch (...) {
        const QString why = apiErrorText(std::current_exception());
        if (opener) showAppToast(opener, QStringLiteral("Errore: ") + why, ToastOptions::errorIf(true));
    }
}

// The task ends when the sheet is closed. Its own result is dropped, because changes are reported
// through the two callbacks. A reference parameter is not copied into a coroutine, so the
// container must outlive the sheet.
QCoro::Task<void> showSubscriptionDetailSheet(QWidget* context, core::ProviderContainer& container, QJsonObject row,
                                              std::function<void()> onRenewSuccess,
                                              std::function<void(const QJsonObject&)> onRowChanged) {
    core::ProviderContainer* c = &container;
    QPointer<QWidget> opener(context);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, opener, row, onRenewSuccess, onRowChanged](const DialogRoute<bool>& route) -> QWidget* {
        // Each m_close() in the sheet ends in this dismiss(); the sheet itself knows nothing of
        // the route that shows it.
        return new SubscriptionDetailSheet(*c, opener, row, onRenewSuccess, onRowChanged, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 480;
    options.shapeRadius = 20;
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}
