/*
 * Shows the client's consents grouped into pending, active and revoked, and lets the client change
 * scopes, revoke a consent or complete a pending one. Each action is a coroutine that holds the
 * sheet by QPointer, because the sheet can close while a request or dialog is open; after such a
 * wait the pointer is tested before the sheet is touched. The state is the loaded list, the last
 * load error and the set of busy scopes, and render() rebuilds the content from it. Changes go to
 * the service first and reach the shown list once they have succeeded.
 */
#include "widgets/account/consent_management_sheet.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/log.h"
#include "icons/app_glyph.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "services/client_service.h"
#include "utils/api_error_text.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/account/consent_dialog.h"
#include "widgets/layout.h"
#include "widgets/wrap_layout.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An absent key and a JSON null both become an empty string, so callers test isEmpty() and need no
// separate case for missing fields.
QString consentText(const QJsonObject& c, const char* key) {
    const QJsonValue v = c.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return QString();
    return json::textOf(v);
}

// The text form serves to compare entries, to name the cards and as the first half of a busy key.
QString consentId(const QJsonObject& c) { return consentText(c, "id"); }

// The fallback is for display. Code that must know whether a name was delivered reads the raw
// field, as the initial on the badge does.
QString shownName(const QJsonObject& c) {
    const QString name = consentText(c, "professional_name");
    return name.isEmpty() ? AppLang::t(QStringLiteral("Sconosciuto")) : name;
}

// Role label of a consent: absent gives nothing.
QString consentRole(const QJsonObject& c) {
    const QString role = consentText(c, "professional_role");
    return role.isEmpty() ? QString() : consentRoleLabel(role);
}

// Reads the scope keys in their given order, without empty texts and repeats: diet, an empty text,
// diet, weight gives diet, weight. Dropping empty texts matters to runToggle(), which treats an
// empty list as a revocation; a leftover blank entry would hide that the last scope is gone. A
// missing or non-array value gives an empty list.
QStringList consentScopes(const QJsonObject& c) {
    QStringList keys;
    for (const QJsonValue& v : c.value(QLatin1String("scopes")).toArray()) {
        const QString key = json::textOf(v);
        if (!key.isEmpty() && !keys.contains(key)) keys.append(key);
    }
    return keys;
}

// A card with a border of its own colour.
class ConsentCard : public QWidget {
public:
    // An invalid colour, the default, stands for the neutral border, which is then looked up at
    // each paint and not fixed at construction.
    explicit ConsentCard(QColor border = QColor()) : m_border(border) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor border = m_border.isValid() ? m_border : ClientColors::fg(0.10);
        p.setPen(QPen(border, 1));
        p.setBrush(ClientColors::fg(0.03));
        // The pen is 1 wide and centred on the path, so the rectangle is pulled in by half a pixel
        // on each side. On a card 200 wide the outline runs at 0.5 and 199.5 and is drawn in full;
        // on the bare rectangle half of it would be cut off at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pxF(16), pxF(16));
    }

private:
    QColor m_border;
};

// The round badge with the professional's initial on a 15 % tint.
class ConsentInitial : public QWidget {
public:
    ConsentInitial(QString letter, QColor color) : m_letter(std::move(letter)), m_color(color) { setFixedSize(px(40), px(40)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One colour serves both layers, faint for the circle and at full strength for the letter,
        // so a caller picks a single colour and the two match.
        QColor tint = m_color;
        tint.setAlphaF(0.15);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(QRectF(rect()));
        QFont f = font();
        f.setPixelSize(px(17));
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, m_letter);
    }

private:
    QString m_letter;
    QColor m_color;
};

// A small chip with a scope's title.
class ScopeChip : public QLabel {
public:
    explicit ScopeChip(const QString& text) : QLabel(text) {
        setObjectName(QStringLiteral("consentChip"));
        ui::TextStyle::of(11.5, 600, ClientColors::textSecondary()).apply(this);
        // QLabel counts these margins in its size hint, so the chip grows with its title and keeps
        // room for the rounded ends.
        setContentsMargins(px(10), px(4), px(10), px(4));
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.07));
        // Half the height as radius rounds the ends fully: a chip 24 high gets a radius of 12.
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        // Ended before the base class paints: QLabel opens a painter of its own on this widget,
        // and Qt allows one active painter per device. The order also puts the text on top of the
        // fill.
        p.end();
        QLabel::paintEvent(e);
    }
};

QLabel* consentSectionHeader(const QString& text) {
    QLabel* label = ui::text(text, ui::TextStyle::of(12, 700, ClientColors::textTertiary()));
    label->setObjectName(QStringLiteral("consentSection"));
    return label;
}

// Works on its own copy and returns it. insert() replaces an existing scopes value, and the
// consent's other fields stay as they are.
QJsonObject withScopes(QJsonObject c, const QStringList& scopes) {
    c.insert(QStringLiteral("scopes"), QJsonArray::fromStringList(scopes));
    return c;
}

}  // namespace

// Gives day/month/year without leading zeros, so the fifth of March starts with 5/3, or an empty
// string when no date can be read. The date is the one written in the stamp; it is not converted
// to local time.
QString consentGrantDate(const QJsonObject& consent) {
    const QString raw = consentText(consent, "granted_at");
    if (raw.isEmpty()) return QString();
    QDateTime stamp = QDateTime::fromString(raw, Qt::ISODateWithMs);
    if (!stamp.isValid()) stamp = QDateTime::fromString(raw, Qt::ISODate);
    // If neither format reads the stamp, its first ten characters may still hold a plain
    // year-month-day. That saves the date of a stamp whose time part is not understood.
    QDate date = stamp.isValid() ? stamp.date() : QDate::fromString(raw.left(10), Qt::ISODate);
    if (!date.isValid()) return QString();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QCoro::Task<void> showConsentManagementSheet(QWidget* context, std::shared_ptr<ClientService> service) {
    // Without a widget to open over or a service to ask, no sheet opens and the caller continues
    // at once.
    if (!context || !service) co_return;
    // The builder shares ownership of the service, so it lives at least until the sheet has taken
    // a reference of its own.
    std::function<QWidget*(const DialogRoute<bool>&)> build = [service](const DialogRoute<bool>&) {
        auto* sheet = new ConsentManagementSheet(service);
        return sheet;
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.70, 0.40, 0.90};
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    // The route's result is dropped: changes are sent while the sheet is open, so closing it
    // carries no answer.
    co_await showAppBottomSheet<bool>(context, std::move(build), background, options);
}

// Builds the fixed frame once: handle, title, close button and scroll area. The part that changes
// with the data goes into m_body and is exchanged by render().
ConsentManagementSheet::ConsentManagementSheet(std::shared_ptr<ClientService> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)) {
    setObjectName(QStringLiteral("consentManagementSheet"));
    QWidget* handle = kitGrabHandle();
    auto* title = ui::text(AppLang::t(QStringLiteral("Gestione Consensi")), ui::TextStyle::of(18, 800, ClientColors::textPrimary()));
    title->setObjectName(QStringLiteral("consentManagementTitle"));
    auto* close = new AppCloseButton([this] { OverlayRoute::pop(this); }, AppLang::t(QStringLiteral("Chiudi")));
    close->setObjectName(QStringLiteral("consentManagementClose"));
    auto* header = ui::hbox({new AppGlyphIcon(AppIcons::shieldLock, 22, AppColors::primary()), ui::gap(10), title, ui::stretch(), close});

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("consentManagementScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(0, 0, px(8), px(20));  // clear of the scroll bar
    m_body->setSpacing(0);
    // Stays the last item: render() inserts the content at index 0, above this stretch, which
    // takes up the spare height and keeps a short content at the top.
    m_body->addStretch(1);
    scroll->setWidget(inner);

    auto* column = ui::vbox({ui::gap(10), ui::hbox({ui::stretch(), handle, ui::stretch()}), ui::gap(12), header, ui::gap(14), scroll});
    ui::padding(column, 20, 0);
    setLayout(column);
    // Comes after setLayout(), which makes the scroll area a descendant of this widget; render()
    // looks it up by name and would not find it earlier. This first call draws the state before
    // any data has arrived.
    render();
    // The load starts from the event loop, once construction is over. With the sheet as context
    // object the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { reload(); });
}

// Starts a load without waiting for it. Nothing is reset or redrawn before the answer arrives, so
// a list already on screen stays there meanwhile.
void ConsentManagementSheet::reload() { platform::runDetached(loadConsents(QPointer<ConsentManagementSheet>(this))); }

// The caller must pass a live sheet, since the service is read from it before the first test of
// the pointer.
QCoro::Task<void> ConsentManagementSheet::loadConsents(QPointer<ConsentManagementSheet> self) {
    // A reference of its own keeps the service alive during the request, even if the sheet and its
    // reference go away.
    const std::shared_ptr<ClientService> service = self->m_service;
    std::optional<QList<QJsonObject>> list;
    std::optional<QString> error;
    try {
        list = co_await service->getConsents();
    } catch (...) {
        error = apiErrorText(std::current_exception());
    }
    // The sheet was closed during the request, so the answer has no place to go and is dropped.
    if (!self) co_return;
    self->m_loading = false;
    // Either the list or the error is set, never both. After a failed reload the earlier
    // m_consents stays, but render() tests the error first, so the message shows until a later
    // load succeeds and resets it.
    if (list) {
        self->m_consents = list;
        self->m_error.reset();
    } else {
        self->m_error = error;
    }
    self->render();
}

// Bridges the switch's plain callback to the coroutine, which gets a guarded pointer in place of
// this.
void ConsentManagementSheet::toggleScope(const QJsonObject& consent, const QString& key, bool on) {
    platform::runDetached(runToggle(QPointer<ConsentManagementSheet>(this), consent, key, on));
}

// Consent and key are taken by value: the first render() retires the tile whose callback passed
// them, and they are still needed after the request. m_consents changes only once the service has
// accepted the grant, so a failure needs no undo; the final render() draws the old state again.
QCoro::Task<void> ConsentManagementSheet::runToggle(QPointer<ConsentManagementSheet> self, QJsonObject consent, QString key,
                                                    bool on) {
    // One entry per consent and scope, such as 7:diet for the scope diet of consent 7.
    // activeOrRevokedTile() composes the same text to choose between spinner and switch, so the
    // two must stay alike.
    const QString busyKey = consentId(consent) + QLatin1Char(':') + key;
    // A second change of the same scope is ignored while the first is still under way.
    if (self->m_busy.contains(busyKey)) co_return;
    self->m_busy.insert(busyKey);
    self->render();
    // A grant carries the complete list of scopes, not the difference: weight and diet with diet
    // switched off sends weight alone. Keys the app has no title for are kept and sent along.
    QStringList scopes = consentScopes(consent);
    if (on && !scopes.contains(key)) scopes.append(key);
    if (!on) scopes.removeAll(key);
    if (scopes.isEmpty()) {
        // Off for the last scope: the whole consent is revoked, after the client agrees.
        self->m_busy.remove(busyKey);
        // The switch is rebuilt from the unchanged m_consents and so shows on again while the
        // question is open. If the client declines, nothing has to be put back.
        self->render();
        co_await runRevoke(self, consent);
        co_return;
    }
    const std::shared_ptr<ClientService> service = self->m_service;
    const QString professional = consentText(consent, "professional_id");
    const std::optional<QString> noVersion;  // named: see the coroutine rules
    bool ok = true;
    try {
        co_await service->grantConsent(professional, scopes, noVersion);
    } catch (...) {
        ok = false;
        core::logLine(QStringLiteral("[Consent] changing a scope failed: ") + apiErrorText(std::current_exception()));
    }
    if (!self) co_return;
    // Done for success and failure alike and before the redraw; otherwise the scope would keep its
    // spinner and refuse further changes.
    self->m_busy.remove(busyKey);
    if (ok && self->m_consents) {
        // Writes the accepted scopes into the local entry with the same id, so the switch follows
        // without loading the whole list again.
        for (QJsonObject& c : *self->m_consents)
            if (consentId(c) == consentId(consent)) c = withScopes(c, scopes);
    }
    self->render();
    // Comes after the redraw, when the switch is back in its old position. The detailed cause went
    // to the log; the client gets the general message.
    if (!ok) showAppToast(self, AppLang::t(QStringLiteral("Errore. Riprova.")), ToastOptions::errorIf(true));
}

void ConsentManagementSheet::revokeConsent(const QJsonObject& consent) {
    platform::runDetached(runRevoke(QPointer<ConsentManagementSheet>(this), consent));
}

// Asks first, then revokes. The revoke button and the switching off of a last scope both come
// through here, so each of them needs the client's yes.
QCoro::Task<void> ConsentManagementSheet::runRevoke(QPointer<ConsentManagementSheet> self, QJsonObject consent) {
    if (!self) co_return;
    auto* body = ui::text(QStringLiteral("Vuoi revocare l'accesso ai tuoi dati per ") + shownName(consent) +
                              QStringLiteral("?\n\nIl professionista non potrà più visualizzare i dati condivisi. Questo non "
                                             "annulla eventuali abbonamenti attivi."),
                          ui::TextStyle::of(13.5, 400, ClientColors::textSecondary()));
    body->setObjectName(QStringLiteral("consentRevokeQuestion"));
    body->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        // The route is captured by value because the buttons outlive this builder call and pop the
        // dialog later.
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("consentRevokeCancel"));
        auto* revoke = new AppActionButton(AppLang::t(QStringLiteral("Revoca")), [route] { route.pop(true); }, AppActionVariant::danger);
        revoke->setObjectName(QStringLiteral("consentRevokeConfirm"));
        return QList<QWidget*>{cancel, revoke};
    };
    const QString title = AppLang::t(QStringLiteral("Revoca consenso"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(self, title, body, std::move(options));
    // A dialog closed without an answer gives an empty optional, which also differs from true, so
    // it counts as a no just like the cancel button.
    if (!self || answer != true) co_return;
    const std::shared_ptr<ClientService> service = self->m_service;
    std::optional<QString> failure;
    try {
        co_await service->revokeConsent(json::textOf(consent.value(QLatin1String("id"))).toLongLong());
    } catch (...) {
        failure = apiErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        // Nothing in the sheet has changed yet, so the message is enough and the consent stays
        // under its old heading.
        showAppToast(self, AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *failure}}), ToastOptions::errorIf(true));
        co_return;
    }
    // Loaded again, unlike after a scope change: status and revoked_reason are read from the
    // service's data, and the status decides the group the consent appears in.
    self->reload();
    showAppToast(self, AppLang::t(QStringLiteral("Consenso revocato")));
}

void ConsentManagementSheet::completePendingConsent(const QJsonObject& consent) {
    platform::runDetached(runComplete(QPointer<ConsentManagementSheet>(this), consent));
}

// Opens the scope sheet for a pending consent and sends the picked scopes as a grant. The consent
// is held by value, since both the sheet and the request suspend the coroutine.
QCoro::Task<void> ConsentManagementSheet::runComplete(QPointer<ConsentManagementSheet> self, QJsonObject consent) {
    if (!self) co_return;
    // Reads the raw field because this sheet has a fallback of its own; shownName() would fill in
    // another word and leave nothing to test for.
    QString name = consentText(consent, "professional_name");
    if (name.isEmpty()) name = AppLang::t(QStringLiteral("Professionista"));
    QString role = consentText(consent, "professional_role");
    // Without a role the sheet speaks of a "Trainer" and marks the trainer's scopes as suggested.
    if (role.isEmpty()) role = QStringLiteral("trainer");
    const std::optional<ConsentChoice> choice = co_await showConsentDialog(self, name, role);
    // Closing the sheet and an empty selection both end here: no grant goes out and the consent
    // stays pending.
    if (!self || !choice || choice->scopes.isEmpty()) co_return;
    const std::shared_ptr<ClientService> service = self->m_service;
    const QString professional = consentText(consent, "professional_id");
    // This grant follows a sheet that showed the notice, so the version goes along; a plain scope
    // change sends none.
    const std::optional<QString> version = choice->textVersion;  // named: see the coroutine rules
    std::exception_ptr failure;
    try {
        co_await service->grantConsent(professional, choice->scopes, version);
    } catch (...) {
        // Kept as the exception itself and not as text, because its status and detail are both
        // read further down.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (!failure) {
        showAppToast(self, AppLang::t(QStringLiteral("Consenso registrato.")));
        // Allowed only after the test above, as loadConsents() reads from the sheet right away.
        // The reload shows the state the service now reports.
        co_await loadConsents(self);
        co_return;
    }
    // The service's own detail is shown for a 409, the HTTP status for a conflict. A 409 without a
    // detail and any other failure end in the general message.
    const std::optional<QString> detail = replyStatusOf(failure) == 409 ? replyDetailOf(failure) : std::nullopt;
    if (detail) {
        showAppToast(self, *detail, ToastOptions::errorIf(true));
    } else {
        showAppToast(self, AppLang::t(QStringLiteral("Errore. Riprova.")), ToastOptions::errorIf(true));
    }
}

// Replaces the whole content by one built from the current state; nothing is patched in place.
// Methods that change the list, the error or the busy set call this afterwards to make the change
// visible.
void ConsentManagementSheet::render() {
    auto* scroll = findChild<QScrollArea*>(QStringLiteral("consentManagementScroll"));
    // Read before the swap, because exchanging the content changes the scroll range and with it
    // possibly the position.
    const int kept = scroll ? scroll->verticalScrollBar()->value() : 0;
    if (m_content) {
        // Hidden at once but deleted later: render() can be reached from the callback of a switch
        // inside this very content, and deleting it here would destroy the switch while its
        // handler is still running.
        m_content->hide();
        m_content->deleteLater();
    }
    QWidget* content = nullptr;
    // The order of these tests matters. The spinner is for loading with no list at hand, an error
    // wins over a list held from before, and the empty message covers both no list and one without
    // entries. The last branch can therefore rely on a filled m_consents.
    if (m_loading && !m_consents) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("consentManagementLoading"));
        content->setLayout(ui::vbox({ui::gap(40), ui::hbox({ui::stretch(), new KitSpinner(28), ui::stretch()})}));
    } else if (m_error) {
        content = new QWidget;
        auto* text = ui::text(AppLang::tArgs(QStringLiteral("Errore: {e}"), {{QStringLiteral("e"), *m_error}}),
                              ui::TextStyle::of(13.5, 500, ClientColors::danger()));
        text->setObjectName(QStringLiteral("consentManagementError"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        content->setLayout(ui::vbox({ui::gap(40), text}));
    } else if (!m_consents || m_consents->isEmpty()) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("consentManagementEmpty"));
        auto* title = ui::text(AppLang::t(QStringLiteral("Nessun consenso attivo")), ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
        title->setAlignment(Qt::AlignCenter);
        auto* line = ui::text(AppLang::t(QStringLiteral("I consensi verranno creati quando selezioni un trainer o nutrizionista")),
                              ui::TextStyle::of(13, 400, ClientColors::textSecondary()));
        line->setAlignment(Qt::AlignCenter);
        line->setWordWrap(true);
        content->setLayout(ui::vbox({ui::gap(40),
                                     ui::hbox({ui::stretch(), new AppGlyphIcon(AppIcons::shieldLock, 48, ClientColors::textTertiary()), ui::stretch()}),
                                     ui::gap(12), title, ui::gap(6), line}));
    } else {
        content = buildList();
    }
    m_content = content;
    m_body->insertWidget(0, content);
    if (scroll) {
        // The new content gets its height when the layout runs. Set right now, the value could be
        // clamped to a range that is still too small, so the old position is restored one turn of
        // the event loop later, unless the scroll area is gone by then.
        QTimer::singleShot(0, scroll, [scroll, kept] { scroll->verticalScrollBar()->setValue(kept); });
    }
}

// Needs m_consents to hold a list, which render() has established before it calls this.
QWidget* ConsentManagementSheet::buildList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("consentManagementList"));
    auto* column = ui::vbox({});
    struct Group {
        const char* status;
        const char* header;
    };
    // The order here is the order on screen, and within a group the entries keep the order of the
    // loaded list. A consent with another status, or none, falls into no group and is not shown.
    const Group groups[] = {{"pending", "Da confermare"}, {"active", "Attivi"}, {"revoked", "Revocati"}};
    bool first = true;
    for (const Group& g : groups) {
        QList<QJsonObject> members;
        for (const QJsonObject& c : *m_consents)
            if (consentText(c, "status") == QLatin1String(g.status)) members.append(c);
        if (members.isEmpty()) continue;
        // The gap goes before each group except the first one shown: with nothing pending,
        // "Attivi" opens the list and gets none.
        if (!first) ui::add(column, {ui::gap(18)});
        first = false;
        ui::add(column, {consentSectionHeader(AppLang::t(QString::fromLatin1(g.header))), ui::gap(8)});
        for (const QJsonObject& c : members) {
            QWidget* tile = QLatin1String(g.status) == QLatin1String("pending") ? pendingTile(c)
                                                                                : activeOrRevokedTile(c, QLatin1String(g.status) == QLatin1String("active"));
            ui::add(column, {tile, ui::gap(10)});
        }
    }
    list->setLayout(column);
    return list;
}

// Has no scope switches: scopes of a pending consent are picked in the sheet that the button
// opens, together with the notice.
QWidget* ConsentManagementSheet::pendingTile(const QJsonObject& consent) {
    QColor border = ClientColors::warning();
    border.setAlphaF(0.40);
    auto* card = new ConsentCard(border);
    card->setObjectName(QStringLiteral("consentPending_") + consentId(consent));
    auto* sentence = ui::text(shownName(consent) + QStringLiteral(" (") + consentRole(consent) +
                                  QStringLiteral(") attende la tua autorizzazione"),
                              ui::TextStyle::of(14, 700, ClientColors::textPrimary()));
    sentence->setObjectName(QStringLiteral("consentPendingSentence"));
    sentence->setWordWrap(true);
    auto* explain = ui::text(AppLang::t(QString::fromUtf8("Finché non confermi quali dati condividere, il professionista non può accedere a "
                                                          "peso, allenamento, foto, dieta o certificato medico.")),
                             ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    explain->setWordWrap(true);
    // The callback carries its own copy of the consent, since the parameter refers into a list
    // local to buildList() that is gone when the button is pressed.
    auto* complete = new AppActionButton(AppLang::t(QStringLiteral("Completa il consenso")),
                                         [this, consent] { completePendingConsent(consent); }, AppActionVariant::primary);
    complete->setObjectName(QStringLiteral("consentComplete"));
    complete->setIcon(AppIcons::tickCircle);
    complete->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = ui::vbox({ui::hbox({new AppGlyphIcon(AppIcons::attention, 20, ClientColors::warning()), ui::gap(10), sentence}),
                             ui::gap(8), explain, ui::gap(12), complete});
    ui::padding(layout, 16, 14);
    card->setLayout(layout);
    return card;
}

// An active consent lists each known scope with a switch, so scopes not yet granted can be added.
// A revoked one is read-only: it shows the scopes it names as chips and the reason, if there is
// one.
QWidget* ConsentManagementSheet::activeOrRevokedTile(const QJsonObject& consent, bool active) {
    auto* card = new ConsentCard;
    const QString id = consentId(consent);
    card->setObjectName((active ? QStringLiteral("consentActive_") : QStringLiteral("consentRevoked_")) + id);
    const QString rawName = consentText(consent, "professional_name");
    // Taken from the raw name and not from shownName(): a missing or blank name gives "?" and not
    // the first letter of the fallback. A name with leading spaces, such as "  anna", gives "A".
    const QString letter = rawName.trimmed().isEmpty() ? QStringLiteral("?") : rawName.trimmed().left(1).toUpper();
    auto* name = ui::text(shownName(consent), ui::TextStyle::of(14.5, 700, ClientColors::textPrimary()));
    name->setObjectName(QStringLiteral("consentName"));
    auto* subtitle = ui::text(consentRole(consent) + QStringLiteral("  ·  ") + consentGrantDate(consent),
                              ui::TextStyle::of(12, 400, ClientColors::textTertiary()));
    subtitle->setObjectName(QStringLiteral("consentSubtitle"));
    auto* nameRow = ui::hbox({new ConsentInitial(letter, active ? ClientColors::success() : ClientColors::danger()), ui::gap(12),
                              ui::vbox({name, ui::gap(2), subtitle}), ui::stretch()});
    if (active) {
        auto* revoke = new AppActionButton(AppLang::t(QStringLiteral("Revoca")), [this, consent] { revokeConsent(consent); },
                                           AppActionVariant::danger);
        revoke->setObjectName(QStringLiteral("consentRevoke"));
        ui::add(nameRow, {revoke});
    }
    auto* layout = ui::vbox({nameRow});
    const QStringList scopes = consentScopes(consent);
    if (active) {
        ui::add(layout, {ui::gap(10)});
        for (const ConsentScope& scope : allConsentScopes()) {
            const bool on = scopes.contains(scope.key);
            const QString busyKey = id + QLatin1Char(':') + scope.key;
            auto* title = ui::text(scope.title, ui::TextStyle::of(13.5, 600, ClientColors::textPrimary()));
            auto* description = ui::text(scope.description, ui::TextStyle::of(11.5, 400, ClientColors::textTertiary()));
            description->setWordWrap(true);
            QWidget* control = nullptr;
            // The spinner takes the place of the switch while a request for this scope runs, so
            // there is nothing to toggle a second time. The other scopes keep their switches.
            if (m_busy.contains(busyKey)) {
                control = new KitSpinner(18);
                control->setObjectName(QStringLiteral("consentScopeBusy_") + scope.key);
            } else {
                auto* toggle = new AppSwitch(on);
                toggle->setObjectName(QStringLiteral("consentScope_") + scope.key);
                const QString key = scope.key;
                // Passes on the value the switch reports, so runToggle() gets the wanted state and
                // does not have to invert a stored one. The consent is captured by value and
                // outlives this call.
                toggle->setOnToggled([this, consent, key](bool value) { toggleScope(consent, key, value); });
                control = toggle;
            }
            auto* row = ui::hbox({new AppGlyphIcon(scope.icon, 18, on ? AppColors::primary() : ClientColors::textTertiary()),
                                  ui::gap(12), ui::vbox({title, ui::gap(1), description}), ui::gap(10), control});
            ui::padding(row, 0, 7);
            ui::add(layout, {row});
        }
    } else {
        auto* chips = new QWidget;
        auto* wrap = new WrapLayout(px(6), px(6), chips);
        for (const QString& key : scopes) {
            // A key the app does not know has no title, so its chip shows the key itself and the
            // scope does not vanish from the record.
            const std::optional<ConsentScope> scope = consentScopeFor(key);
            wrap->addWidget(new ScopeChip(scope ? scope->title : key));
        }
        ui::add(layout, {ui::gap(10), chips});
        const QString reason = consentText(consent, "revoked_reason");
        if (!reason.isEmpty()) {
            auto* why = ui::text(AppLang::tArgs(QStringLiteral("Motivo: {r}"), {{QStringLiteral("r"), reason}}),
                                 ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
            why->setObjectName(QStringLiteral("consentRevokedReason"));
            // Starts from the font the label already has, so size and weight are kept and only the
            // slant changes.
            QFont f = why->font();
            f.setItalic(true);
            why->setFont(f);
            why->setWordWrap(true);
            ui::add(layout, {ui::gap(8), why});
        }
    }
    ui::padding(layout, 16, 14);
    card->setLayout(layout);
    return card;
}
