/*
 * Shows one member's record to the desk and runs the desk's actions on it: check-in, chat, plan,
 * photo, certificate, username and password. The whole card is drawn from a single JSON object,
 * m_profile, which _loadProfile fetches; rebuild empties the column and draws it again whenever
 * that object or the set of running actions, m_busy, changes. The actions that write to the
 * member, apart from the plan sheet, go through runMemberAction, which marks the button busy,
 * awaits the request, reports a failure and reloads. The sheet can close during a wait, so code
 * after a co_await tests a QPointer to the sheet before touching a member. Picked or captured
 * files are checked in desk_uploads before they are sent.
 */
#include "screens/desk/staff_member_profile.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/text_inks.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/conversation_list.h"
#include "models/desk_member.h"
#include "providers/client_service_provider.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/staff_plan_selector.h"
#include "services/client_service.h"
#include "services/staff_desk_forms.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/date_format_pref.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/client_record_kit.h"
#include "widgets/desk/desk_avatar.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/network_image.h"
#include "widgets/media/photo_source_menu.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/chat/chat_camera_native.h"
#include "widgets/secret_clipboard.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/tinted_box.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace desk_uploads {

namespace {

// The bytes of a base64 data URL (empty when it is not one).
QByteArray deskUploadBytes(const QString& dataUrl, QString* mediaType) {
    // Splits the URL by position. For "data:image/png;base64,AAAA" the marker is at 14 and the
    // comma at 21, so the media type is the 9 characters from 5, "image/png", and the payload
    // starts at 22. A ";base64" found after the comma belongs to the payload, so it does not count
    // as a header.
    if (!dataUrl.startsWith(QLatin1String("data:"))) return {};
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    const qsizetype semi = dataUrl.indexOf(QLatin1String(";base64"));
    if (comma < 0 || semi < 0 || semi > comma) return {};
    if (mediaType) *mediaType = dataUrl.mid(5, semi - 5);
    // fromBase64 skips characters outside the alphabet instead of failing, so a non-empty result
    // does not prove that the payload was well formed. The callers look at the decoded content for
    // that reason.
    return QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1());
}

// Decodes the whole picture, not just its header, and goes by the bytes, not by a file name or a
// declared type. Empty input counts as not decodable.
bool deskUploadDecodes(const QByteArray& bytes) {
    QImage image;
    return !bytes.isEmpty() && image.loadFromData(bytes) && !image.isNull();
}

}  // namespace

// Returns the message to show, or nullopt when the file may be sent. The checks run from cheap to
// costly: empty, too large, then content. A file declared as PDF only has to start with "%PDF-";
// whatever else is declared must decode as an image, so a PDF labelled as an image is refused.
std::optional<QString> certificateRefusal(const QString& dataUrl) {
    QString mediaType;
    const QByteArray bytes = deskUploadBytes(dataUrl, &mediaType);
    // Covers both an empty file and a text that is not a base64 data URL, since deskUploadBytes
    // answers both with no bytes.
    if (bytes.isEmpty()) return QStringLiteral("Il file è vuoto o non si può leggere");
    if (bytes.size() > kMaxCertificateBytes) return QStringLiteral("Il certificato supera i 10 MB: scegli un file più piccolo");
    if (mediaType == QLatin1String("application/pdf")) {
        if (!bytes.startsWith("%PDF-")) return QStringLiteral("Il file non è un PDF valido");
        return std::nullopt;
    }
    if (!deskUploadDecodes(bytes)) return QStringLiteral("L'immagine del certificato non si può aprire");
    return std::nullopt;
}

// The size is tested first so that an oversized file is never decoded. A file of exactly
// kMaxCertificateBytes passes, and empty bytes fail in the decoding step with the "non si può
// aprire" message.
std::optional<QString> photoRefusal(const QByteArray& bytes) {
    if (bytes.size() > kMaxCertificateBytes) return QStringLiteral("La foto supera i 10 MB: scegli un file più piccolo");
    if (!deskUploadDecodes(bytes)) return QStringLiteral("La foto non si può aprire: scegli un'immagine JPG o PNG");
    return std::nullopt;
}

// The same test for a photo that arrives as a data URL. The declared media type is not asked for,
// because photoRefusal judges the decoded bytes alone.
std::optional<QString> photoDataRefusal(const QString& dataUrl) {
    const QByteArray bytes = deskUploadBytes(dataUrl, nullptr);
    if (bytes.isEmpty()) return QStringLiteral("La foto non si può aprire: scegli un'immagine JPG o PNG");
    return photoRefusal(bytes);
}

// Expects bytes that photoRefusal has already accepted, because the result of loadFromData is not
// looked at here. The output is a freshly encoded picture, not the original file.
QString registrationPhotoData(const QByteArray& bytes) {
    QImage image;
    image.loadFromData(bytes);
    // Only shrinks: a 1200x900 photo becomes 600x450, while a 400x300 one keeps its size. Keeping
    // the aspect ratio means that the longer side ends at 600.
    if (image.width() > 600 || image.height() > 600) image = image.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // JPEG cannot hold transparency, so a picture with an alpha channel is stored as PNG. The -1
    // leaves PNG at its default setting; 80 is the JPEG quality.
    const bool png = image.hasAlphaChannel();
    image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 80);
    return staff_forms::registrationPhotoDataUrl(out);
}

}  // namespace desk_uploads

namespace {

// The fallback stands in for a missing key and for an explicit null, but not for an empty string,
// which comes back as it is. Callers that want a dash or "Mai" for empty text test for that
// themselves.
QString memberText(const QJsonObject& o, const char* key, const QString& fallback) {
    const QJsonValue v = o.value(QLatin1StringView(key));
    if (v.isUndefined() || v.isNull()) return fallback;
    return json::textOf(v);
}


// The colours of pill, icon and expiry date are kept apart because they do not always agree: a
// certificate in state "pending" has a yellow pill but a muted icon and a date in the plain text
// colour.
struct MemberCertLook {
    QString pill;
    QColor color;
    QColor icon;
    QColor expiry;
};

// The last return serves "missing" and also any state that is not listed here, so an unknown value
// from the backend reads "Mancante".
MemberCertLook memberCertLook(const QString& state) {
    const QColor muted = ClientColors::isLight() ? QColor(0, 0, 0, 102) : QColor(255, 255, 255, 84);
    if (state == QLatin1String("valid")) return {QStringLiteral("Valido"), ClientColors::success(), ClientColors::success(), ClientColors::success()};
    if (state == QLatin1String("expiring"))
        return {QStringLiteral("In scadenza"), ClientColors::warning(), ClientColors::warning(), ClientColors::warning()};
    if (state == QLatin1String("expired")) return {QStringLiteral("Scaduto"), ClientColors::danger(), ClientColors::danger(), ClientColors::danger()};
    if (state == QLatin1String("pending")) return {QStringLiteral("Da verificare"), QColor(0xEA, 0xB3, 0x08), muted, ClientColors::textPrimary()};
    return {QStringLiteral("Mancante"), muted, muted, ClientColors::textPrimary()};
}

// The name becomes the object name of the tile, while the value label has the same object name in
// each tile. To find one value, look up the tile first and then its label.
QWidget* memberInfoTile(const QString& label, const QString& value, const QString& name) {
    auto* tile = new TintedBox({.fill = ClientColors::fg(0.02), .border = ClientColors::fg(0.08), .borderWidth = 1, .radius = 12});
    tile->setObjectName(name);
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(px(12), px(10), px(12), px(10));
    column->setSpacing(px(3));
    column->addWidget(ui::text(label, ui::TextStyle::of(11, 500, record_kit::mutedText())));
    QLabel* v = record_kit::label(value, 14, 700, ClientColors::textPrimary(), false, tile);
    v->setObjectName(QStringLiteral("memberTileValue"));
    column->addWidget(v);
    return tile;
}

// An invalid colour, QColor(), asks for the normal text colour. Label and value have equal
// stretch, so a long value wraps in its own half of the row and does not push the label out.
QWidget* memberDetailRow(const QString& label, const QString& value, const QColor& color, const QString& name) {
    auto* row = new QWidget();
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, px(5), 0, px(5));
    line->addWidget(ui::text(label, ui::TextStyle::of(12.5, 500, record_kit::mutedText())), 1);
    QLabel* v = record_kit::label(value, 13, 600, color.isValid() ? color : ClientColors::textPrimary(), false, row);
    v->setObjectName(QStringLiteral("memberDetailValue"));
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    line->addWidget(v, 1);
    return row;
}

// A bordered card: icon, bold title, an optional element at the end, a divider, its rows.
QWidget* memberSection(AppGlyph glyph, const QColor& iconColor, const QString& title, QWidget* trailing, QVBoxLayout** rows,
                       const QString& name) {
    // The card comes back without a parent and the caller's layout adopts it. The layout handed
    // out through rows belongs to the card, so the caller fills it but must not delete it, and
    // rows itself must not be null.
    auto* card = new TintedBox({.fill = ClientColors::surface(), .border = ClientColors::fg(0.09), .borderWidth = 1, .radius = 14});
    card->setObjectName(name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(8));
    auto* head = new QHBoxLayout();
    head->setSpacing(px(8));
    head->addWidget(new AppGlyphIcon(glyph, 18, iconColor, card));
    head->addWidget(ui::text(title, ui::TextStyle::of(14, 800, ClientColors::textPrimary())), 1);
    if (trailing) head->addWidget(trailing);
    column->addLayout(head);
    column->addWidget(ui::hairline());
    *rows = new QVBoxLayout();
    (*rows)->setSpacing(0);
    column->addLayout(*rows);
    return card;
}

}  // namespace

// Kept outside the unnamed namespace, so other files can use it too. The fill is the given colour
// at 14% opacity, and badgeInk receives the same 0.14 so that the ink is worked out for the
// background actually painted; change the two together.
QWidget* staffMemberPill(const QString& text, const QColor& color, const QString& name) {
    QColor fill = color;
    fill.setAlphaF(0.14f);
    auto* pill = new TintedBox({.fill = fill, .border = Qt::transparent, .borderWidth = 0, .radius = 10});
    pill->setObjectName(name);
    // The words are drawn by an inner label, so the pill also keeps them as a property of its own,
    // where they can be read without searching its children.
    pill->setProperty("text", text);
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(px(8), px(3), px(9), px(3));
    row->setSpacing(px(5));
    row->addWidget(ui::dot(5, color));
    row->addWidget(ui::text(text, ui::TextStyle::of(11.5, 700, text_inks::badgeInk(color, 0.14))));
    return pill;
}

// Builds the parts that stay for the life of the sheet, the bar and the scroll area. Everything
// below the bar goes into m_column, which rebuild fills again and again.
StaffMemberProfileSheet::StaffMemberProfileSheet(core::ProviderContainer& container, QString memberId, QWidget* parentContext,
                                                 std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_memberId(std::move(memberId)), m_parentContext(parentContext),
      m_close(std::move(close)) {
    setObjectName(QStringLiteral("staffMemberProfileSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The whole record of the member (documents, packs, personal data) one tap away.
    auto* record = new AppActionButton(QStringLiteral("Scheda completa"), [this] {
        showClientFullDetailsSheet(this, m_container, m_memberId);
    });
    record->setObjectName(QStringLiteral("memberFullRecord"));
    auto* bar = new AppModuleBar(QStringLiteral("Utente"), QString(), {record}, [this] {
        // The sheet does not close itself; it calls the function received from whoever opened it,
        // which may be empty.
        if (m_close) m_close();
    });
    outer->addWidget(bar);
    auto* scroll = new QScrollArea();
    // The host follows the width of the viewport, so with the horizontal bar switched off long
    // texts have to wrap or shorten instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* host = new QWidget();
    m_column = new QVBoxLayout(host);
    m_column->setContentsMargins(px(18), px(12), px(18), px(20));
    m_column->setSpacing(px(12));
    scroll->setWidget(host);
    host->setAutoFillBackground(false);  // setWidget turns it on
    outer->addWidget(scroll, 1);
    // m_column must exist before this call. Drawing first gives the sheet content while the
    // request started on the next line is under way; _loadProfile draws again when the answer is
    // in.
    rebuild();
    _loadProfile();
}

StaffMemberProfileSheet::~StaffMemberProfileSheet() = default;

// Dates missing from the record reach this as empty text through memberText and show as "-".
QString StaffMemberProfileSheet::shownDate(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : formatIsoDate(text);
}

// Text that cannot be parsed is shown unchanged, so an odd value stays visible instead of turning
// into a blank. Otherwise the moment is converted to the desk's local time: 22:30 UTC on 5 March
// 2024 reads "05/03/2024 23:30" on a computer set to Italian time.
QString StaffMemberProfileSheet::formatDateTime(const QString& text) {
    const std::optional<QDateTime> t = parseServerTime(text);
    if (!t) return text;
    const QDateTime local = t->toLocalTime();
    return local.toString(QStringLiteral("dd/MM/")) + QString::number(local.date().year()) + local.toString(QStringLiteral(" HH:mm"));
}

void StaffMemberProfileSheet::toast(const QString& text) {
    // Prefers the widget that opened the sheet and falls back to the sheet when that widget has
    // been destroyed.
    QWidget* at = m_parentContext ? m_parentContext.data() : this;
    showAppToast(at, text);
}

// The buttons read their busy state from m_busy while they are built, which is why a change here
// needs a full rebuild. Do not hold on to a widget of the body across this call; m_photoAnchor and
// m_certAnchor are set anew by buildBody.
void StaffMemberProfileSheet::setBusy(const QString& action, bool busy) {
    if (busy) m_busy.insert(action);
    else m_busy.remove(action);
    rebuild();
}

// The common path of the writing actions. The caller must have checked m_busy beforehand, as
// nothing here refuses a second run. The result is the reply on success and nullopt when the
// request failed or the sheet has gone, so a caller can stop on nullopt without showing a message
// of its own.
QCoro::Task<std::optional<QJsonObject>> StaffMemberProfileSheet::runMemberAction(QString action, QCoro::Task<QJsonObject> request,
                                                                                 MemberActionAfter after) {
    QPointer<StaffMemberProfileSheet> self(this);
    setBusy(action, true);
    QJsonObject reply;
    try {
        reply = co_await std::move(request);
    } catch (...) {
        // The message is taken while the handler is still active, because std::current_exception
        // returns nothing useful after it. It needs no member of the sheet, so it can come before
        // the test of self.
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return std::nullopt;
        // After a refusal the button is freed and the record stays as it was: no provider is
        // invalidated and nothing is reloaded.
        setBusy(action, false);
        toast(QStringLiteral("Errore: ") + text);
        co_return std::nullopt;
    }
    if (!self) co_return std::nullopt;
    // Runs before the button is freed because setBusy redraws from m_profile. A change that
    // onReply writes into m_profile is therefore visible at once, without waiting for the reload.
    if (after.onReply) after.onReply(reply);
    if (!after.toast.isEmpty()) toast(after.toast);
    if (after.checkins) m_container.invalidate(staffCheckinsProvider);
    // Without a reload the members list is left alone too. The password reset takes this way out
    // and goes on to show the reply.
    if (!after.reload) {
        setBusy(action, false);
        co_return reply;
    }
    m_container.invalidate(staffMembersProvider);
    // With holdUntilReloaded the button stays busy until the new record has been read. For a
    // check-in this avoids a moment in which the button is free again but still says "Check In"
    // from the old record. The other actions free the button first and reload behind it.
    if (after.holdUntilReloaded) {
        co_await _loadProfile();
        // Reloading is another wait in which the sheet can close, so self has to be tested again
        // before setBusy.
        if (!self) co_return std::nullopt;
        setBusy(action, false);
    } else {
        setBusy(action, false);
        _loadProfile();
    }
    co_return reply;
}

// Reads the record and redraws. It does not set m_loading back to true, so a reload leaves the
// present record on screen instead of replacing it with the spinner.
QCoro::Task<void> StaffMemberProfileSheet::_loadProfile() {
    QPointer<StaffMemberProfileSheet> self(this);
    // Numbers the loads so that only the latest one counts. If load 1 is still out when load 2
    // starts, m_loadSeq is 2; the answer of load 1 then finds 1 != 2 and is dropped, whether it is
    // a record or an error, even if it arrives last.
    const int seq = ++m_loadSeq;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QJsonObject reply;
    try {
        reply = co_await service->getMember(m_memberId);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self || seq != m_loadSeq) co_return;
        m_loading = false;
        // A failed reload only gives a toast, since the record on screen is still usable. A
        // failure with no record yet fills the sheet with the error text instead.
        if (m_profile) {
            toast(QStringLiteral("Aggiornamento non riuscito: ") + text);  // the record stays
        } else {
            m_error = text;
            rebuild();
        }
        co_return;
    }
    if (!self || seq != m_loadSeq) co_return;  // a newer load is on its way
    // The object is replaced as a whole, so whatever onReply had put into the old one gives way to
    // what the server sent.
    m_profile = reply;
    m_loading = false;
    rebuild();
}

// Marks the member as entered and keeps the button busy until the fresh record is in. The desk's
// check-ins are invalidated as well, so that views built on them do not stay behind.
QCoro::Task<void> StaffMemberProfileSheet::_checkIn() {
    const QString action = QStringLiteral("checkin");
    // The action stays in m_busy from the request to the end of the reload, so a second tap in
    // that time sends nothing.
    if (m_busy.contains(action)) co_return;
    // Read before the request because the toast needs it and the reload may replace m_profile.
    // Without a record the name is simply empty.
    const QString name = m_profile ? memberText(*m_profile, "name", QString()) : QString();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    MemberActionAfter after;
    after.toast = name + QStringLiteral(" check-in effettuato");
    after.checkins = true;
    after.holdUntilReloaded = true;
    QCoro::Task<QJsonObject> request = service->checkIn(m_memberId);
    QCoro::Task<std::optional<QJsonObject>> run = runMemberAction(action, std::move(request), std::move(after));
    co_await std::move(run);
}

// Has its own wait and error handling instead of runMemberAction, as it changes nothing on the
// member and needs no reload.
QCoro::Task<void> StaffMemberProfileSheet::_openChat() {
    const QString action = QStringLiteral("chat");
    if (m_busy.contains(action) || !m_profile) co_return;
    QPointer<StaffMemberProfileSheet> self(this);
    setBusy(action, true);
    // A copy, not a reference: a reload that finishes during the wait below assigns a new object
    // to m_profile. Name and picture are also taken out before the wait.
    const QJsonObject p = *m_profile;
    // The username stands in only when "name" is missing or null; an empty name is kept as it is.
    const QString name = p.contains(QLatin1StringView("name")) && !p.value(QLatin1StringView("name")).isNull()
                             ? json::textOf(p.value(QLatin1StringView("name")))
                             : memberText(p, "username", QString());
    const QString picture = memberText(p, "profile_picture", QString());
    std::shared_ptr<ClientService> service = m_container.read(clientServiceProvider);
    QJsonArray all;
    try {
        all = co_await service->getConversations(false);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        setBusy(action, false);
        toast(QStringLiteral("Errore apertura chat: ") + text);
        co_return;
    }
    if (!self) co_return;
    // The button is freed before the chat opens, and the chat sheet is not awaited, so this task
    // ends while the chat is still on screen.
    setBusy(action, false);
    showChatSheet(this, m_container, conversation_list::conversationWith(all, m_memberId, name, picture));
}

QCoro::Task<void> StaffMemberProfileSheet::_openPlanSelector() {
    const QString action = QStringLiteral("plan");
    if (m_busy.contains(action) || !m_profile) co_return;
    QPointer<StaffMemberProfileSheet> self(this);
    setBusy(action, true);
    // Any value other than null counts as a subscription here, also an object without fields.
    const QJsonValue subscription = m_profile->value(QLatin1StringView("subscription"));
    const bool hasSubscription = !(subscription.isUndefined() || subscription.isNull());
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // Called by the plan sheet after a change, possibly when this profile has already gone. The
    // container is reached through self, so the guard has to come first.
    std::function<void()> onChanged = [self] {
        if (!self) return;
        self->m_container.invalidate(staffMembersProvider);
        self->_loadProfile();
    };
    QWidget* caller = m_parentContext ? m_parentContext.data() : this;
    QCoro::Task<void> sheet = showPlanSelectorSheet(this, service, m_container.read(moneyIntentsProvider),
                                                      m_container.read(apiClientProvider), m_memberId, hasSubscription, onChanged, caller);
    // The button comes back as soon as the sheet is up (or the plans could not be read).
    QTimer::singleShot(0, this, [self, action] {
        if (self) self->setBusy(action, false);
    });
    // This wait lasts as long as the plan sheet is open. The timer above must therefore be armed
    // before it; placed after it, the "Gestisci" button would stay busy the whole time.
    co_await std::move(sheet);
}

// Gets a picture from the phone, the camera or a file, checks it, and only then starts the upload.
// The busy mark is set by runMemberAction, so cancelling the menu or the picker leaves nothing to
// undo.
QCoro::Task<void> StaffMemberProfileSheet::_updateRegistrationPhoto() {
    const QString action = QStringLiteral("photo");
    if (m_busy.contains(action)) co_return;
    QPointer<StaffMemberProfileSheet> self(this);
    QCoro::Task<std::optional<PhotoSource>> menu = showPhotoSourceMenu(this, m_photoAnchor.data());
    const std::optional<PhotoSource> source = co_await std::move(menu);
    if (!self || !source) co_return;
    QString data;
    if (*source == PhotoSource::qr) {
        QCoro::Task<std::optional<QString>> phone = _photoFromPhone();
        const std::optional<QString> taken = co_await std::move(phone);
        if (!self || !taken) co_return;
        // A photo from the phone is checked but not scaled or encoded again, unlike those from the
        // camera or a file, which pass through registrationPhotoData.
        if (const auto refusal = desk_uploads::photoDataRefusal(*taken)) {
            toast(*refusal);
            co_return;
        }
        data = *taken;  // as the phone's capture page sent it
    } else {
        // Stays empty when the user takes or picks nothing; the test after the branches then ends
        // the action without a message.
        std::optional<QByteArray> bytes;
        if (*source == PhotoSource::camera) {
            try {
                QCoro::Task<std::optional<QByteArray>> shot = capturePhotoForChat(this);
                bytes = co_await std::move(shot);
            } catch (...) {
                const QString text = apiErrorText(std::current_exception());
                if (self) toast(QStringLiteral("Errore: ") + text);
                co_return;
            }
        } else if (const std::optional<PickedMedia> picked = pickImageCompat(80, 600.0, 600.0)) {
            bytes = picked->bytes;
        }
        if (!self || !bytes) co_return;
        // Must come before registrationPhotoData, which relies on bytes that decode.
        if (const auto refusal = desk_uploads::photoRefusal(*bytes)) {
            toast(*refusal);
            co_return;
        }
        data = desk_uploads::registrationPhotoData(*bytes);
    }
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    MemberActionAfter after;
    after.toast = QStringLiteral("Foto di registrazione aggiornata");
    // The new picture can have the same address as the old one, so the cached image is dropped
    // before the address goes into m_profile; otherwise the redraw that follows could show the old
    // face. A reply without a text in "registration_photo" changes nothing here, and the reload
    // brings the record up to date.
    after.onReply = [self](const QJsonObject& reply) {
        const QJsonValue photo = reply.value(QLatin1StringView("registration_photo"));
        if (self && self->m_profile && photo.isString()) {
            evictNetImage(photo.toString());
            self->m_profile->insert(QStringLiteral("registration_photo"), photo.toString());
        }
    };
    QCoro::Task<QJsonObject> request = service->updateRegistrationPhoto(m_memberId, data);
    QCoro::Task<std::optional<QJsonObject>> run = runMemberAction(action, std::move(request), std::move(after));
    co_await std::move(run);
}

// Used for both the photo and the certificate. A failure is reported here and every outcome
// without data becomes nullopt, so the callers just stop. A handoff that ended without data and
// without failing gives no message.
QCoro::Task<std::optional<QString>> StaffMemberProfileSheet::_photoFromPhone() {
    QPointer<StaffMemberProfileSheet> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QCoro::Task<PhoneHandoffResult> handoff = runPhoneHandoff(this, service->createPhotoSnapSession(), photoHandoffSetup(service));
    const PhoneHandoffResult photo = co_await std::move(handoff);
    if (!self) co_return std::nullopt;
    if (photo.kind == PhoneHandoffResult::Kind::failed) toast(QStringLiteral("Errore: ") + photo.data);
    if (photo.kind != PhoneHandoffResult::Kind::data) co_return std::nullopt;
    co_return photo.data;
}

// Works like the photo upload, but the file is sent as it was chosen, without scaling or encoding,
// because it may be a PDF.
QCoro::Task<void> StaffMemberProfileSheet::_uploadMedicalCert() {
    const QString action = QStringLiteral("certificate");
    if (m_busy.contains(action)) co_return;
    QPointer<StaffMemberProfileSheet> self(this);
    PhotoSourceMenuOptions choices;
    // A certificate offers only the phone and a file, so the camera entry is hidden and the
    // gallery entry is renamed to say that PDFs are welcome.
    choices.camera = false;
    choices.galleryIcon = AppIcons::documentText;
    choices.galleryLabel = QStringLiteral("Scegli file (PDF / immagine)");
    QCoro::Task<std::optional<PhotoSource>> menu = showPhotoSourceMenu(this, m_certAnchor.data(), choices);
    const std::optional<PhotoSource> source = co_await std::move(menu);
    if (!self || !source) co_return;
    QString fileData;
    if (*source == PhotoSource::qr) {
        QCoro::Task<std::optional<QString>> phone = _photoFromPhone();
        const std::optional<QString> taken = co_await std::move(phone);
        if (!self || !taken) co_return;
        fileData = *taken;
    } else {
        const std::optional<PickedCertFile> picked = pickCertFileDesktop();
        if (!self || !picked) co_return;
        // The picker can refuse a file by itself, and its message is shown as it is. This differs
        // from choosing nothing, which ends the action silently on the line above.
        if (picked->refusal) {
            toast(*picked->refusal);
            co_return;
        }
        fileData = picked->dataUrl;
    }
    // Both routes meet here, so a photo from the phone passes the same test as a file from the
    // disk. A phone photo has an image type and takes the decoding branch.
    if (const auto refusal = desk_uploads::certificateRefusal(fileData)) {
        toast(*refusal);
        co_return;
    }
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // The same fixed name is sent whatever the chosen file was called.
    const QString fileName = QString::fromLatin1(staff_forms::kProfileCertificateFileName);
    MemberActionAfter after;
    after.toast = QStringLiteral("Certificato medico caricato");
    QCoro::Task<QJsonObject> request = service->uploadCertificate(m_memberId, fileData, fileName);
    QCoro::Task<std::optional<QJsonObject>> run = runMemberAction(action, std::move(request), std::move(after));
    co_await std::move(run);
}

// Asks for the name in a dialog and sends it only when something was typed. Whether the name is
// free or valid is not checked here; a refusal by the server comes back as the usual error toast.
QCoro::Task<void> StaffMemberProfileSheet::_changeUsername() {
    const QString action = QStringLiteral("username");
    if (m_busy.contains(action)) co_return;
    QPointer<StaffMemberProfileSheet> self(this);
    auto* body = new QWidget();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QLineEdit* field = formField(QStringLiteral("Nuovo username"));
    field->setObjectName(QStringLiteral("memberNewUsername"));
    field->setParent(body);
    column->addWidget(field);
    // The field is not on screen yet at this point, so the focus is set on the next turn of the
    // event loop. Using the field as context cancels the call if the field is deleted first.
    QTimer::singleShot(0, field, [field] { field->setFocus(); });
    QPointer<QLineEdit> fieldRef(field);
    AppDialogOptions<QString> options;
    options.actionsBuilder = [fieldRef](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("memberUsernameCancel"));
        auto* save = new AppActionButton(QStringLiteral("Salva"), [route, fieldRef] {
            // " mario " is sent as "mario". Spaces alone become an empty text, which the test
            // after the dialog treats like a cancel.
            route.pop(fieldRef ? fieldRef->text().trimmed() : QString());
        }, AppActionVariant::primary);
        save->setObjectName(QStringLiteral("memberUsernameSave"));
        return QList<QWidget*>{cancel, save};
    };
    const QString title = QStringLiteral("Cambia Username");
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(this, title, body, options);
    const std::optional<QString> typed = co_await std::move(dialog);
    if (!self || !typed || typed->isEmpty()) co_return;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    const QString username = *typed;
    MemberActionAfter after;
    after.toast = QStringLiteral("Username aggiornato");
    QCoro::Task<QJsonObject> request = service->changeMemberUsername(m_memberId, username);
    QCoro::Task<std::optional<QJsonObject>> run = runMemberAction(action, std::move(request), std::move(after));
    co_await std::move(run);
}

// Runs in three steps: a confirmation, the request, and a second dialog that shows the new
// password. The password is kept in this task and in the widgets of that dialog, not in a member
// of the sheet.
QCoro::Task<void> StaffMemberProfileSheet::_resetPassword() {
    const QString action = QStringLiteral("password");
    if (m_busy.contains(action)) co_return;
    QPointer<StaffMemberProfileSheet> self(this);
    QLabel* question = ui::text(QStringLiteral("Generare una nuova password temporanea per questo utente?"),
                                ui::TextStyle::of(13.5, 400, record_kit::mutedText()));
    question->setWordWrap(true);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(QStringLiteral("Annulla"), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("memberResetCancel"));
        auto* ok = new AppActionButton(QStringLiteral("Conferma"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("memberResetConfirm"));
        return QList<QWidget*>{cancel, ok};
    };
    const QString title = QStringLiteral("Reimposta Password");
    QCoro::Task<std::optional<bool>> dialog = showAppDialog<bool>(this, title, question, options);
    const std::optional<bool> confirmed = co_await std::move(dialog);
    // The dialog can end without an answer; value_or(false) makes that count as a no.
    if (!self || !confirmed.value_or(false)) co_return;
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    MemberActionAfter after;
    after.reload = false;  // nothing of the card changes; the password only shows in the dialog
    QCoro::Task<QJsonObject> request = service->resetMemberPassword(m_memberId);
    QCoro::Task<std::optional<QJsonObject>> run = runMemberAction(action, std::move(request), std::move(after));
    const std::optional<QJsonObject> reply = co_await std::move(run);
    // A failed request has already been reported by runMemberAction, so there is only the return
    // left to do.
    if (!self || !reply) co_return;
    const QString password = json::textOf(reply->value(QLatin1StringView("temporary_password")));
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("memberTempPassword"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(10));
    column->addWidget(ui::text(QStringLiteral("Password temporanea:"), ui::TextStyle::of(12.5, 500, record_kit::mutedText())));
    auto* box = new TintedBox({.fill = ClientColors::fg(0.04), .border = ClientColors::fg(0.1), .borderWidth = 1, .radius = 10}, body);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(px(12), px(8), px(8), px(8));
    QLabel* secret = new QLabel(password, box);
    secret->setObjectName(QStringLiteral("memberTempPasswordText"));
    QFont mono(QStringLiteral("monospace"));
    // The hint makes Qt choose a fixed-width font when the system has no family called
    // "monospace", so the characters of the password stay evenly spaced.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(px(18));
    mono.setBold(true);
    secret->setFont(mono);
    QPalette pal = secret->palette();
    pal.setColor(QPalette::WindowText, ClientColors::success());
    secret->setPalette(pal);
    secret->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(secret, 1);
    // The dialog can outlive the sheet. The button holds its own copy of the password, so copying
    // still works then, and only the toast is skipped.
    QPointer<StaffMemberProfileSheet> owner(this);
    auto* copy = new AppActionIconButton(AppIcons::copy, [password, owner] {
        copySecretToClipboard(password);
        if (owner) owner->toast(QStringLiteral("Copiato!"));
    }, AppIconButtonLook{.ghost = true});
    copy->setObjectName(QStringLiteral("memberTempPasswordCopy"));
    copy->setTip(QStringLiteral("Copia"));
    line->addWidget(copy);
    column->addWidget(box);
    QLabel* note = ui::text(QStringLiteral("Il cliente deve cambiare questa password al primo accesso."),
                            ui::TextStyle::of(11.5, 500, ClientColors::warningText()));
    note->setWordWrap(true);
    column->addWidget(note);
    AppDialogOptions<bool> done;
    done.leading = new AppGlyphIcon(AppIcons::tickCircle, 22, ClientColors::success());
    done.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* ok = new AppActionButton(QStringLiteral("OK"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("memberTempPasswordOk"));
        return QList<QWidget*>{ok};
    };
    const QString doneTitle = QStringLiteral("Password Reimpostata");
    QCoro::Task<std::optional<bool>> shown = showAppDialog<bool>(this, doneTitle, body, done);
    co_await std::move(shown);
}

// Picks one of three states, and the order matters: the spinner while the first load runs, the
// error when there is still no record, otherwise the card. A record wins over an old m_error,
// which is not cleared after a later success.
void StaffMemberProfileSheet::rebuild() {
    ui::clear(m_column);
    if (m_loading) {
        auto* box = new QWidget();
        box->setFixedHeight(px(200));
        auto* c = new QVBoxLayout(box);
        c->addWidget(new KitSpinner(28, AppColors::primary(), 3), 0, Qt::AlignCenter);
        m_column->addWidget(box);
        return;
    }
    if (!m_profile) {
        QLabel* error = ui::text(QStringLiteral("Errore: ") + m_error.value_or(QString()), ui::TextStyle::of(13.5, 600, ClientColors::danger()));
        error->setObjectName(QStringLiteral("memberProfileError"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        error->setMinimumHeight(px(200));
        m_column->addWidget(error);
        return;
    }
    m_column->addWidget(buildBody());
    // Takes up the spare height, so a card shorter than the sheet stays at the top.
    m_column->addStretch();
}

// Needs m_profile to be set; rebuild makes sure of that. The result is a snapshot: widgets do not
// follow later changes, so whoever changes m_profile or m_busy has to call rebuild. The tap
// handlers hold the guarded pointer, not this.
QWidget* StaffMemberProfileSheet::buildBody() {
    const QJsonObject& p = *m_profile;
    QPointer<StaffMemberProfileSheet> self(this);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("memberProfileBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));

    // Header: photo with its camera badge, name and state, e-mail.
    const QString name = memberText(p, "name", QString());
    std::optional<QString> photo;
    // The registration photo comes first and the member's own profile picture is the substitute.
    // The text "null" is treated as no picture, just like an empty one; if neither is usable, the
    // avatar gets only the name.
    for (const char* key : {"registration_photo", "profile_picture"}) {
        const QString v = memberText(p, key, QString());
        if (!v.isEmpty() && v != QLatin1String("null")) {
            photo = v;
            break;
        }
    }
    auto* header = new QHBoxLayout();
    header->setSpacing(px(12));
    auto* photoHost = new TintedBox({.fill = Qt::transparent, .border = Qt::transparent, .borderWidth = 0, .radius = 12});
    photoHost->setObjectName(QStringLiteral("memberPhoto"));
    // The avatar is 52 wide at 0,0 and the badge 22 wide at 36,36, so the badge ends at 58 and
    // hangs 6 over the corner of the avatar. Change these sizes together.
    photoHost->setFixedSize(px(58), px(58));
    // Read by what it does, with whose photo it is.
    photoHost->setAccessibleName(QStringLiteral("Cambia la foto di ") + name);
    auto* avatar = new DeskAvatar(name, 52, photo, photoHost);
    avatar->move(0, 0);
    auto* badge = new TintedBox({.fill = AppColors::primary(), .border = ClientColors::surface(), .borderWidth = 2, .radius = 11}, photoHost);
    badge->setFixedSize(px(22), px(22));
    badge->move(px(36), px(36));
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(new AppGlyphIcon(AppIcons::camera, 12, Qt::white, badge), 0, Qt::AlignCenter);
    // While a photo is being sent the tap handler and the hand cursor are left out; the rebuild
    // after the upload puts them back.
    if (!m_busy.contains(QStringLiteral("photo"))) {
        photoHost->setOnTap([self] {
            if (self) self->_updateRegistrationPhoto();
        });
        photoHost->setCursor(Qt::PointingHandCursor);
    }
    header->addWidget(photoHost);
    // Set on each rebuild, so the source menu opens at the photo now on screen and not at one that
    // has been replaced.
    m_photoAnchor = photoHost;
    auto* who = new QVBoxLayout();
    who->setSpacing(px(4));
    auto* nameLine = new QHBoxLayout();
    nameLine->setSpacing(px(8));
    QLabel* nameLabel = record_kit::label(name, 18, 800, ClientColors::textPrimary(), false, body);
    nameLabel->setObjectName(QStringLiteral("memberName"));
    nameLine->addWidget(nameLabel);
    // Only the exact value "active" is green; any other status, or none at all, reads "Inattivo".
    const bool active = memberText(p, "status", QString()) == QLatin1String("active");
    nameLine->addWidget(staffMemberPill(active ? QStringLiteral("Attivo") : QStringLiteral("Inattivo"),
                                   active ? ClientColors::success() : ClientColors::danger(), QStringLiteral("memberStatusPill")));
    nameLine->addStretch();
    who->addLayout(nameLine);
    const QString email = memberText(p, "email", QString());
    if (!email.isEmpty()) who->addWidget(record_kit::label(email, 12.5, 400, record_kit::mutedText(), false, body));
    header->addLayout(who, 1);
    column->addLayout(header);

    // The four tiles.
    const QString lastCheckin = memberText(p, "last_checkin", QString());
    // Listed in reading order, two per row, and found by r * 2 + c: row 1, column 0 is index 2,
    // "Ultimo Check-In". A fifth entry would not appear unless the loops change as well.
    const struct {
        const char* label;
        QString value;
        const char* name;
    } tiles[] = {{"Membro dal", shownDate(memberText(p, "member_since", QString())), "memberSince"},
                 {"Trainer", memberText(p, "trainer_name", QStringLiteral("Non assegnato")), "memberTrainer"},
                 {"Ultimo Check-In", lastCheckin.isEmpty() ? QStringLiteral("Mai") : formatDateTime(lastCheckin), "memberLastCheckin"},
                 {"Check-in totali", memberText(p, "total_checkins", QStringLiteral("0")), "memberTotalCheckins"}};
    for (int r = 0; r < 2; ++r) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(10));
        for (int c = 0; c < 2; ++c) {
            const auto& t = tiles[r * 2 + c];
            row->addWidget(memberInfoTile(QString::fromUtf8(t.label), t.value, QString::fromLatin1(t.name)), 1);
        }
        column->addLayout(row);
    }

    // Plan.
    const QJsonObject sub = p.value(QLatin1StringView("subscription")).toObject();
    // toObject gives an empty object when there is no subscription, so this flag is what separates
    // a missing plan from one whose fields are missing.
    const bool hasSub = p.value(QLatin1StringView("subscription")).isObject();
    auto* manage = new AppActionButton(QStringLiteral("Gestisci"), [self] {
        if (self) self->_openPlanSelector();
    });
    manage->setObjectName(QStringLiteral("memberManagePlan"));
    manage->setBusy(m_busy.contains(QStringLiteral("plan")));
    // memberSection creates the layout and returns it through this pointer, so the rows can only
    // be added after that call.
    QVBoxLayout* planRows = nullptr;
    column->addWidget(memberSection(AppIcons::subscriptions, AppColors::primary(), QStringLiteral("Abbonamento"), manage, &planRows,
                                    QStringLiteral("memberPlanSection")));
    // "-" marks a missing state and is kept away from subscriptionBadge. A real state is wrapped
    // in a small object because that function reads it from "subscription_status", whereas here
    // the key is plain "status".
    const QString subStatus = hasSub ? memberText(sub, "status", QStringLiteral("-")) : QStringLiteral("-");
    // The state in words ("In ritardo", not the backend's "past_due").
    const QString subStatusText =
        hasSub && subStatus != QLatin1String("-")
            ? desk_member::subscriptionBadge(QJsonObject{{QStringLiteral("subscription_status"), subStatus}}).label
            : QStringLiteral("-");
    planRows->addWidget(memberDetailRow(QStringLiteral("Piano"), hasSub ? memberText(sub, "plan", QStringLiteral("Nessuno")) : QStringLiteral("Nessuno"),
                                        QColor(), QStringLiteral("memberPlanName")));
    // The colour is chosen from the raw state, not from the translated words. Active and trialing
    // plans are green; other states keep the normal text colour.
    planRows->addWidget(memberDetailRow(QStringLiteral("Stato"), subStatusText,
                                        subStatus == QLatin1String("active") || subStatus == QLatin1String("trialing") ? ClientColors::success() : QColor(),
                                        QStringLiteral("memberPlanStatus")));
    planRows->addWidget(memberDetailRow(QStringLiteral("Scadenza"), hasSub ? shownDate(memberText(sub, "expires", QString())) : QStringLiteral("-"),
                                        QColor(), QStringLiteral("memberPlanExpires")));

    // Certificate.
    const bool hasCert = p.value(QLatin1StringView("medical_certificate")).isObject();
    const QJsonObject cert = p.value(QLatin1StringView("medical_certificate")).toObject();
    // A missing certificate and one without a status both end as "missing". The second still shows
    // its file rows and "Aggiorna certificato", because those depend on hasCert.
    const QString certState = hasCert ? memberText(cert, "status", QStringLiteral("missing")) : QStringLiteral("missing");
    const MemberCertLook look = memberCertLook(certState);
    QVBoxLayout* certRows = nullptr;
    column->addWidget(memberSection(AppIcons::health, look.icon, QStringLiteral("Certificato Medico"),
                                    staffMemberPill(look.pill, look.color, QStringLiteral("memberCertPill")), &certRows,
                                    QStringLiteral("memberCertSection")));
    if (hasCert) {
        certRows->addWidget(memberDetailRow(QStringLiteral("File"), memberText(cert, "filename", QStringLiteral("-")), QColor(),
                                            QStringLiteral("memberCertFile")));
        certRows->addWidget(memberDetailRow(QStringLiteral("Scadenza"), shownDate(memberText(cert, "expiration_date", QString())), look.expiry,
                                            QStringLiteral("memberCertExpiry")));
    }
    auto* upload = new AppActionButton(hasCert ? QStringLiteral("Aggiorna certificato") : QStringLiteral("Carica certificato"), [self] {
        if (self) self->_uploadMedicalCert();
    });
    upload->setObjectName(QStringLiteral("memberUploadCert"));
    upload->setIcon(AppIcons::documentText);
    upload->setBusy(m_busy.contains(QStringLiteral("certificate")));
    // The source menu for the upload is attached to this button, so the anchor has to be renewed
    // each time the button is rebuilt.
    m_certAnchor = upload;
    certRows->addSpacing(px(8));
    certRows->addWidget(upload);

    // Check-in and message.
    auto* actions = new QHBoxLayout();
    actions->setSpacing(px(10));
    // Decides label, icon, style and whether the button can be pressed. It is worked out from the
    // record, so the button changes to "Già fatto" only once the reload has brought the check-in.
    const bool inToday = desk_member::checkedInToday(p);
    auto* checkIn = new AppActionButton(inToday ? QString::fromUtf8("Già fatto") : QStringLiteral("Check In"), [self] {
        if (self) self->_checkIn();
    }, inToday ? AppActionVariant::neutral : AppActionVariant::primary);
    checkIn->setObjectName(QStringLiteral("memberCheckIn"));
    checkIn->setIcon(inToday ? std::optional<AppGlyph>(AppIcons::tickCircle) : std::optional<AppGlyph>(AppIcons::accessGate));
    if (inToday) checkIn->setEnabledOverride(false);
    checkIn->setBusy(m_busy.contains(QStringLiteral("checkin")));
    // With stretches 3 and 2, the check-in button takes three fifths of the row and the message
    // button two.
    actions->addWidget(checkIn, 3);
    auto* message = new AppActionButton(QStringLiteral("Messaggio"), [self] {
        if (self) self->_openChat();
    });
    message->setObjectName(QStringLiteral("memberMessage"));
    message->setIcon(AppIcons::message);
    message->setBusy(m_busy.contains(QStringLiteral("chat")));
    actions->addWidget(message, 2);
    column->addLayout(actions);

    // Account.
    auto* account = new TintedBox({.fill = Qt::transparent, .border = ClientColors::fg(0.09), .borderWidth = 1, .radius = 12});
    account->setObjectName(QStringLiteral("memberAccount"));
    auto* accountColumn = new QVBoxLayout(account);
    accountColumn->setContentsMargins(px(14), px(10), px(14), px(10));
    accountColumn->setSpacing(px(8));
    auto* toggle = record_kit::toggleLine(QStringLiteral("Gestione account"), m_accountExpanded, [self] {
        if (!self) return;
        // The rebuild replaces the toggle whose tap handler is still running, so it is put off to
        // the next turn of the event loop. The sheet may close in between, hence the second test
        // of self.
        QTimer::singleShot(0, self, [self] {
            if (!self) return;
            self->m_accountExpanded = !self->m_accountExpanded;
            self->rebuild();
        });
    }, account);
    toggle->setObjectName(QStringLiteral("memberAccountToggle"));
    accountColumn->addWidget(toggle);
    // The state is a member of the sheet, not of the widget, so the section stays open through the
    // rebuilds that its own two actions cause.
    if (m_accountExpanded) {
        accountColumn->addWidget(ui::hairline());
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(px(10));
        auto* reset = new AppActionButton(QStringLiteral("Reimposta password"), [self] {
            if (self) self->_resetPassword();
        });
        reset->setObjectName(QStringLiteral("memberResetPassword"));
        reset->setBusy(m_busy.contains(QStringLiteral("password")));
        auto* rename = new AppActionButton(QStringLiteral("Cambia username"), [self] {
            if (self) self->_changeUsername();
        });
        rename->setObjectName(QStringLiteral("memberChangeUsername"));
        rename->setBusy(m_busy.contains(QStringLiteral("username")));
        buttons->addWidget(reset, 1);
        buttons->addWidget(rename, 1);
        accountColumn->addLayout(buttons);
    }
    column->addWidget(account);
    return body;
}

// The width equals the desktopMaxWidth given in showStaffMemberProfileSheet.
QSize StaffMemberProfileSheet::sizeHint() const { return QSize(px(520), px(860)); }

// Opens the profile over the window of context and completes when the sheet closes. Without a
// member id there is nothing to load, so it returns at once and opens nothing.
QCoro::Task<void> showStaffMemberProfileSheet(QWidget* context, core::ProviderContainer& container, QString memberId) {
    if (memberId.isEmpty()) co_return;
    // The sheet keeps using the container after the builder has run, and only its address is
    // captured, so the container must outlive the sheet.
    core::ProviderContainer* c = &container;
    QPointer<QWidget> caller(context);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, memberId, caller](const DialogRoute<bool>& route) -> QWidget* {
        // Closing from the bar goes through the route, which ends the wait below. The caller is
        // passed on as the place for toasts and is guarded, because it can be destroyed while the
        // sheet is open.
        return new StaffMemberProfileSheet(*c, memberId, caller, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.isScrollControlled = true;
    options.desktopMaxWidth = 520;
    options.shapeRadius = 24;
    options.extent = SheetExtent{0.85, 0.5, 0.95};
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
    co_await std::move(sheet);
}
