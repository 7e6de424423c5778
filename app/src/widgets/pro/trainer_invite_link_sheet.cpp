/*
 * Builds the invite link dialog from the trainer service's replies. showTrainerInviteLinkSheet()
 * creates the content widget, attaches the dialog box and starts load(); from then on load() and
 * rotate() store their results in members and call rebuild(), which redraws the whole column and
 * the box's buttons from that state. remove() asks the service and then goes through load() again.
 * These three coroutines hold a QPointer to the widget and test it before using its members after
 * a wait, since the dialog can close while a reply is pending.
 */
#include "widgets/load_error_view.h"
#include "utils/api_error_text.h"
#include "widgets/pro/trainer_invite_link_sheet.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/trainer_data_providers.h"
#include "providers/trainer_service_provider.h"
#include "services/trainer_service.h"
#include "utils/qr_code.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record_kit.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/library/plan_share.h"
#include "widgets/tinted_box.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace invite_link {

namespace {

// Missing, null and non-string values all come back as an empty string, so callers need a single
// isEmpty() test. A number is not converted: it counts as missing.
QString inviteText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

}  // namespace

QString clientName(const QJsonObject& client) {
    const QString name = inviteText(client, "name");
    if (!name.isEmpty()) return name;
    const QString username = inviteText(client, "username");
    if (!username.isEmpty()) return username;
    return QStringLiteral("Utente");
}

QString clientInitial(const QJsonObject& client) {
    // Because clientName() falls back to "Utente", a client without any name gets "U"; the "?" is
    // reached only by a name made of blanks, which clientName() returns untrimmed.
    const QString name = clientName(client).trimmed();
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

QString sinceLine(const QJsonObject& client) {
    const QString since = inviteText(client, "since");
    if (since.size() < 10) return QString();
    // Cuts by position: "2025-03-07T10:00:00Z" gives "07", "03" and "2025". Only the length is
    // checked above, not that the text is a date, and no time zone is applied.
    return QStringLiteral("dal ") + since.mid(8, 2) + QLatin1Char('/') + since.mid(5, 2) + QLatin1Char('/') + since.left(4);
}

std::optional<QString> pictureUrl(const QJsonObject& client) {
    const QString picture = inviteText(client, "picture");
    if (picture.isEmpty()) return std::nullopt;
    if (picture.startsWith(QLatin1String("http"))) return picture;
    // No slash is added between the two parts, so one of them has to bring it.
    return ApiConfig::baseUrl() + picture;
}

QStringList links(const QJsonObject& link) {
    const QString generic = inviteText(link, "url");
    const QString android = inviteText(link, "android_url");
    const QString ios = inviteText(link, "ios_url");
    // The list has three entries whatever the reply holds, which is what lets callers use at(0) to
    // at(2) without a size check. With no "url" and no store links, all three are empty strings.
    return {generic, android.isEmpty() ? generic : android, ios.isEmpty() ? generic : ios};
}

QString shareText(const QJsonObject& link) {
    return AppLang::t(QStringLiteral("Ciao! Ti invito a seguire i miei allenamenti su Movara Fit. Apri questo link dal telefono: scarichi "
                                     "l'app e ti ritrovi subito tra i miei utenti.")) +
           QLatin1Char('\n') + inviteText(link, "url");
}

}  // namespace invite_link

using namespace invite_link;

namespace {

// The link's QR code on a white rounded square.
class InviteQrView : public QWidget {
public:
    // The text is encoded once, here, and not at each paint. When there is no code to draw, m_code
    // stays empty and the widget is a plain white square.
    InviteQrView(const QString& text, QWidget* parent) : QWidget(parent), m_text(text), m_code(encodeQr(text)) {
        setObjectName(QStringLiteral("inviteQr"));
        setProperty("qrText", text);
        // The padding of px(12) on each side is the same one paintCode() takes off again, so
        // exactly px(168) is left for the code. Change both together.
        setFixedSize(px(168) + 2 * px(12), px(168) + 2 * px(12));
    }
    // The code as drawn (for a reader).
    QImage drawn() const {
        // Goes through the same paintCode() as the screen, but on a fully white image without the
        // rounded corners.
        QImage image(size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        paintCode(p);
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(rect(), px(14), px(14));
        paintCode(p);
    }

private:
    void paintCode(QPainter& p) const {
        if (m_code) paintQr(p, QRectF(rect()).adjusted(px(12), px(12), -px(12), -px(12)), *m_code, Qt::black);
    }
    QString m_text;
    std::optional<QrModules> m_code;
};

// These three arrays share the index of links(): 0 generic, 1 Android, 2 iPhone. A change of order
// in one place has to be made in all of them, or a row would show one link under another's name.
const char* const kLinkLabels[] = {"Link", "Android", "iPhone"};
const char* const kCopiedLabels[] = {"Link", "Link Android", "Link iPhone"};
const char* const kLinkIcons[] = {"link-45deg", "android2", "apple"};

}  // namespace

// Leaves the widget in its loading state, with the spinner shown; the request starts only when the
// caller runs load(). No dialog box is attached yet, so this first rebuild() sets no buttons.
TrainerInviteLinkContent::TrainerInviteLinkContent(core::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(QStringLiteral("trainerInviteLink"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(px(12));
    rebuild();
}

// Fetches the link, then the clients, and stores both only after the second reply, so a failure in
// either call leaves the earlier data untouched. m_loading is not set again here: a reload after
// remove() keeps the current list on screen instead of going back to the spinner.
QCoro::Task<void> TrainerInviteLinkContent::load() {
    QPointer<TrainerInviteLinkContent> self(this);
    // The local shared_ptr keeps the service alive through both waits, even if the widget is
    // destroyed meanwhile.
    const std::shared_ptr<TrainerService> service = m_container.read(trainerServiceProvider);
    try {
        QCoro::Task<QJsonObject> linkCall = service->getInviteLink();
        const QJsonObject link = co_await std::move(linkCall);
        QCoro::Task<QList<QJsonObject>> clientsCall = service->getInviteLinkClients();
        const QList<QJsonObject> clients = co_await std::move(clientsCall);
        if (!self) co_return;
        self->m_link = link;
        self->m_clients = clients;
        self->m_loading = false;
        self->m_error.reset();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self) co_return;
        self->m_loading = false;
        // rebuild() tests the error before the data, so the message replaces the whole loaded
        // view, even if a link from an earlier load is still held.
        self->m_error = loadFailureText(failure, AppLang::t(QStringLiteral("Non riesco a caricare il link. Riprova.")));
    }
    self->rebuild();
}

// Asks for confirmation, then replaces the link. m_rotating turns true only after the answer, so
// two confirmations could be open at once; the second test of the flag lets just one of them go on
// to the service.
QCoro::Task<void> TrainerInviteLinkContent::rotate() {
    if (m_rotating) co_return;
    QPointer<TrainerInviteLinkContent> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Rigenera"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Rigenerare il link?"));
    const QString text = AppLang::t(QStringLiteral("Il link attuale smette di funzionare. Chi è già entrato dai tuoi utenti resta."));
    QCoro::Task<std::optional<bool>> ask = showConfirmDialog(this, title, text, options);
    const std::optional<bool> yes = co_await std::move(ask);
    // A dialog closed without an answer gives no value and counts as a no.
    if (!yes.value_or(false) || !self || self->m_rotating) co_return;
    self->m_rotating = true;
    // Redraws with m_rotating set, which disables the "Rigenera" button until the reply.
    self->rebuild();
    const std::shared_ptr<TrainerService> service = self->m_container.read(trainerServiceProvider);
    bool ok = true;
    QJsonObject link;
    try {
        QCoro::Task<QJsonObject> call = service->rotateInviteLink();
        link = co_await std::move(call);
    } catch (...) {
        // The failure is only noted, so that the steps below run for both outcomes: the flag has
        // to be reset either way, or the button would stay disabled. The old link is kept when the
        // call fails.
        ok = false;
    }
    if (!self) co_return;
    self->m_rotating = false;
    if (ok) self->m_link = link;
    self->rebuild();
    if (ok) showAppToast(self, AppLang::t(QStringLiteral("Nuovo link pronto")));
    else showAppToast(self, AppLang::t(QStringLiteral("Non è stato possibile rigenerare il link.")), ToastOptions::errorIf(true));
}

// The client is taken by value because the coroutine outlives the click that started it: a
// rebuild() during a wait can destroy the row, and the handler's own copy with it.
QCoro::Task<void> TrainerInviteLinkContent::remove(QJsonObject client) {
    QPointer<TrainerInviteLinkContent> self(this);
    ConfirmDialogOptions options;
    options.confirmLabel = AppLang::t(QStringLiteral("Togli"));
    options.danger = true;
    const QString title = AppLang::t(QStringLiteral("Togliere {name}?")).replace(QStringLiteral("{name}"), clientName(client));
    const QString text = AppLang::t(QStringLiteral("Sparisce dai tuoi utenti. Potrà rientrare riaprendo il tuo link."));
    QCoro::Task<std::optional<bool>> ask = showConfirmDialog(this, title, text, options);
    const std::optional<bool> yes = co_await std::move(ask);
    if (!yes.value_or(false) || !self) co_return;
    // Held apart from self, since the container is needed after the service call, when the widget
    // may be gone. The container itself therefore has to outlive the request.
    core::ProviderContainer* c = &self->m_container;
    const std::shared_ptr<TrainerService> service = c->read(trainerServiceProvider);
    bool ok = true;
    try {
        const QJsonValue id = client.value(QLatin1String("client_id"));
        // An id that is missing, empty or not a string takes the same path as a failed request:
        // nothing is sent and the error message appears.
        if (!id.isString() || id.toString().isEmpty()) throw std::invalid_argument("client_id");
        QCoro::Task<void> call = service->removeInviteLinkClient(id.toString());
        co_await std::move(call);
        // Comes before the test of self on purpose of order: the trainer data is out of date once
        // the client is removed, even if the dialog closed in the meantime.
        c->invalidate(trainerDataProvider);
    } catch (...) {
        ok = false;
    }
    if (!self) co_return;
    if (!ok) {
        showAppToast(self, AppLang::t(QStringLiteral("Non è stato possibile togliere l'utente.")), ToastOptions::errorIf(true));
        co_return;
    }
    // The list and its count are read again from the service instead of being edited here.
    QCoro::Task<void> again = self->load();
    co_await std::move(again);
}

void TrainerInviteLinkContent::copy(int index) {
    // The upper bound matches the three entries of links(); before the first successful load there
    // is no link and the call does nothing.
    if (!m_link || index < 0 || index > 2) return;
    const QString text = links(*m_link).at(index);
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(text);
    // Joined from two translated parts: index 1 gives "Link Android" followed by " copiato".
    showAppToast(this, AppLang::t(QString::fromLatin1(kCopiedLabels[index])) + AppLang::t(QStringLiteral(" copiato")));
}

QCoro::Task<void> TrainerInviteLinkContent::share() {
    if (!m_link) co_return;
    QCoro::Task<std::optional<QString>> sheet = shareTextSmart(this, shareText(*m_link));
    co_await std::move(sheet);
}

// Builds the view for a finished load and returns it without a parent; rebuild() puts it in the
// column, which takes it over. An absent link would give empty texts, not a failure.
QWidget* TrainerInviteLinkContent::buildLoaded() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("inviteLoaded"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    const QJsonObject link = m_link.value_or(QJsonObject());
    const QStringList all = links(link);
    column->addWidget(new InviteQrView(all.at(0), box), 0, Qt::AlignHCenter);
    QLabel* code = record_kit::label(AppLang::t(QStringLiteral("Codice")) + QLatin1Char(' ') + json::textOf(link.value(QLatin1String("code"))), 12, 700,
                                     ClientColors::textSecondary(), true, box);
    code->setObjectName(QStringLiteral("inviteCode"));
    code->setAlignment(Qt::AlignCenter);
    QFont f = code->font();
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    code->setFont(f);
    column->addWidget(code);

    QPointer<TrainerInviteLinkContent> self(this);
    for (int i = 0; i < 3; ++i) {
        auto* row = new TintedBox({.fill = ClientColors::fg(0.03), .border = ClientColors::fg(0.10), .borderWidth = 1, .radius = 12}, box);
        row->setObjectName(QStringLiteral("inviteLinkRow%1").arg(i));
        // A tap anywhere on the row does the same as its copy button. The index is captured by
        // value, as the handler runs long after the loop has ended.
        row->setOnTap([self, i] {
            if (self) self->copy(i);
        });
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(px(12), px(8), px(6), px(8));
        line->setSpacing(px(10));
        line->addWidget(record_kit::icon(QString::fromLatin1(kLinkIcons[i]), 16, AppColors::primary(), row));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        texts->addWidget(record_kit::label(AppLang::t(QString::fromLatin1(kLinkLabels[i])), 11, 600, ClientColors::textTertiary(), false, row));
        QLabel* text = record_kit::label(all.at(i), 12.5, 600, ClientColors::textPrimary(), false, row);
        text->setObjectName(QStringLiteral("inviteLinkText"));
        // The Ignored policy stops a long address from setting the minimum width of the dialog.
        // The label holds a shortened text and the tooltip the full one; copy() reads links()
        // again, so the shortened form never reaches the clipboard.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        text->setText(text->fontMetrics().elidedText(all.at(i), Qt::ElideRight, px(330)));
        text->setToolTip(all.at(i));
        texts->addWidget(text);
        line->addLayout(texts, 1);
        auto* copyButton = new AppActionButton(QString(), [self, i] {
            if (self) self->copy(i);
        }, AppActionVariant::neutral, row);
        copyButton->setObjectName(QStringLiteral("inviteCopy%1").arg(i));
        copyButton->setIcon(AppIcons::copy);
        copyButton->setToolTip(AppLang::t(QStringLiteral("Copia")));
        copyButton->setFixedWidth(px(40));
        line->addWidget(copyButton);
        column->addWidget(row);
    }
    QLabel* hint = record_kit::label(
        AppLang::t(QStringLiteral("Il link generico riconosce il telefono da solo. Quelli per Android e iPhone portano dritti allo store.")), 11.5,
        500, ClientColors::textTertiary(), false, box);
    hint->setWordWrap(true);
    column->addWidget(hint);

    QLabel* heading = record_kit::label(AppLang::t(QStringLiteral("Arrivati dal link")) + QString::fromUtf8(" · ") + QString::number(m_clients.size()),
                                        14, 800, ClientColors::textPrimary(), false, box);
    heading->setObjectName(QStringLiteral("inviteJoinedHeading"));
    column->addSpacing(px(4));
    column->addWidget(heading);
    if (m_clients.isEmpty()) {
        QLabel* none = record_kit::label(
            AppLang::t(QStringLiteral("Ancora nessuno. Manda il link: appena qualcuno si registra lo vedi qui e in Utenti.")), 12.5, 500,
            ClientColors::textSecondary(), false, box);
        none->setObjectName(QStringLiteral("inviteJoinedEmpty"));
        none->setWordWrap(true);
        column->addWidget(none);
    }
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QJsonObject& client : std::as_const(m_clients)) {
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("inviteClient"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, px(2), 0, px(2));
        line->setSpacing(px(10));
        const std::optional<QString> picture = pictureUrl(client);
        QWidget* avatar = nullptr;
        if (picture) {
            // The initial shows until (or unless) the picture arrives.
            QLabel* letter = record_kit::label(clientInitial(client), 13, 800, AppColors::primary(), false);
            letter->setAlignment(Qt::AlignCenter);
            QColor tint = AppColors::primary();
            tint.setAlphaF(0.16);
            avatar = new NetAvatar(picture, px(16), NetImageSize::avatarSm, tint, letter);
        } else {
            QColor tint = AppColors::primary();
            tint.setAlphaF(0.16);
            auto* letterBox = new TintedBox({.fill = tint, .radius = 999}, row);
            auto* l = new QHBoxLayout(letterBox);
            l->setContentsMargins(0, 0, 0, 0);
            QLabel* letter = record_kit::label(clientInitial(client), 13, 800, AppColors::primary(), false, letterBox);
            letter->setObjectName(QStringLiteral("inviteClientInitial"));
            letter->setAlignment(Qt::AlignCenter);
            l->addWidget(letter);
            avatar = letterBox;
        }
        avatar->setObjectName(avatar->objectName().isEmpty() ? QStringLiteral("inviteClientAvatar") : avatar->objectName());
        avatar->setProperty("pictureUrl", picture.value_or(QString()));
        avatar->setFixedSize(px(32), px(32));
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(px(1));
        QLabel* name = record_kit::label(clientName(client), 13.5, 700, ClientColors::textPrimary(), false, row);
        name->setObjectName(QStringLiteral("inviteClientName"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        const QString since = sinceLine(client);
        if (!since.isEmpty()) {
            // sinceLine() already starts with "dal", which is cut off so that the translated word
            // can take its place: "dal 07/03/2025" becomes " 07/03/2025", and its leading space
            // separates the two parts.
            QLabel* when = record_kit::label(AppLang::t(QStringLiteral("dal")) + since.mid(3), 11.5, 500, ClientColors::textTertiary(), false, row);
            when->setObjectName(QStringLiteral("inviteClientSince"));
            texts->addWidget(when);
        }
        line->addLayout(texts, 1);
        // Captures its own copy of the client, since m_clients can be replaced by a reload before
        // the click.
        auto* drop = new AppActionButton(QString(), [self, client] {
            if (self) platform::runDetached(self->remove(client));
        }, AppActionVariant::danger, row);
        drop->setObjectName(QStringLiteral("inviteClientRemove"));
        drop->setIcon(AppIcons::close);
        drop->setToolTip(AppLang::t(QStringLiteral("Togli dai miei utenti")));
        // Each row's own: "Togli Marco Rossi dai miei utenti".
        drop->setAccessibleName(AppLang::tArgs(QStringLiteral("Togli {n} dai miei utenti"), {{QStringLiteral("n"), clientName(client)}}));
        drop->setFixedWidth(px(40));
        line->addWidget(drop);
        column->addWidget(row);
    }
    return box;
}

// Redraws everything from the members, so each change of state has to be followed by a call.
// Exactly one of spinner, error view and loaded view is added, and loading wins over an error.
void TrainerInviteLinkContent::rebuild() {
    // Emptied first, or each call would add a second view below the old one.
    ui::clear(m_column);
    QLabel* intro = record_kit::label(
        AppLang::t(QStringLiteral("Chi lo apre scarica l'app e, appena registrato, entra tra i tuoi utenti. Non serve una palestra.")), 13, 500,
        ClientColors::textSecondary(), false, this);
    intro->setWordWrap(true);
    m_column->addWidget(intro);
    QPointer<TrainerInviteLinkContent> self(this);
    if (m_loading) {
        auto* spinner = new KitSpinner(24, AppColors::primary(), 2.5, this);
        spinner->setObjectName(QStringLiteral("inviteLoading"));
        m_column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (m_error) {
        LoadErrorView::Options look;
        look.dangerMessage = true;
        look.messageName = QStringLiteral("inviteError");
        look.retryName = QStringLiteral("inviteRetry");
        auto* failed = new LoadErrorView(*m_error, look, this);
        connect(failed, &LoadErrorView::retryRequested, this, [self] {
            if (self) platform::runDetached(self->load());
        });
        m_column->addWidget(failed);
    } else {
        m_column->addWidget(buildLoaded());
    }
    // The buttons belong to the dialog box, not to this widget, so without attach() there is
    // nowhere to put them.
    if (!m_box) return;
    QList<QWidget*> actions;
    if (!m_loading && !m_error && m_link) {
        auto* again = new AppActionButton(AppLang::t(QStringLiteral("Rigenera")), [self] {
            if (self) platform::runDetached(self->rotate());
        });
        again->setObjectName(QStringLiteral("inviteRotate"));
        again->setIcon(AppIcons::update);
        again->setEnabledOverride(!m_rotating);
        auto* shareButton = new AppActionButton(AppLang::t(QStringLiteral("Condividi")), [self] {
            if (self) platform::runDetached(self->share());
        }, AppActionVariant::primary);
        shareButton->setObjectName(QStringLiteral("inviteShare"));
        shareButton->setIcon(AppIcons::arrowForward);
        actions << again << shareButton;
    }
    // Also called with an empty list: during loading or after an error this takes away the buttons
    // of an earlier state.
    m_box->setActions(actions);
}

QCoro::Task<void> showTrainerInviteLinkSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    // The builder and the content keep using the container after this point, so it has to live at
    // least as long as the dialog and its pending requests.
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) -> QWidget* {
        auto* content = new TrainerInviteLinkContent(*c);
        QColor tint = AppColors::primary();
        tint.setAlphaF(0.14);
        auto* leading = new TintedBox({.fill = tint, .radius = 9});
        leading->setFixedSize(px(30), px(30));
        auto* l = new QHBoxLayout(leading);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(record_kit::icon(QStringLiteral("qr-code"), 16, AppColors::primary(), leading), 0, Qt::AlignCenter);
        AppDialogBoxOptions options;
        options.leading = leading;
        options.maxWidth = 520;
        auto* box = new AppDialogBox(AppLang::t(QStringLiteral("Il tuo link invito")), content, options);
        // Attached before load() starts, because the rebuild() at the end of the load needs the
        // box to set "Rigenera" and "Condividi". The load runs detached, so the dialog opens with
        // the spinner and does not wait for the replies.
        content->attach(box);
        platform::runDetached(content->load());
        return box;
    };
    QCoro::Task<std::optional<bool>> shown = showAppDialogBox<bool>(context, std::move(build));
    co_await std::move(shown);
}
