/*
 * Shows a client's medical certificate in a sheet and runs the staff actions on it: upload or
 * replace, change the expiry, open, approve, reject, delete. The body is drawn anew by rebuild()
 * from three pieces of state: the certificate held in _cert, the edit right and the busy flag.
 * Each action that changes something is a coroutine with the same order: check the state, ask the
 * person, set busy, call the service, tell the caller through onChanged, then redraw or close the
 * sheet. The sheet can be destroyed during any wait, so each coroutine tests a guarded pointer
 * before it touches members again. The free functions at the end put the sheet on screen, one of
 * them starting from a member's record.
 */
#include "widgets/client_record/certificate_detail_sheet.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/private_files.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "core/provider_reads.h"
#include "icons/app_glyph.h"
#include "icons/app_svg_icon.h"
#include "models/staff_documents.h"
#include "providers/staff_data_providers.h"
#include "providers/staff_permissions_provider.h"
#include "services/api_client.h"
#include "services/staff_service.h"
#include "utils/api_error_text.h"
#include "utils/certificate_upload.h"
#include "utils/web_links.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/cert_status_badge.h"
#include "widgets/date_picker.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/external_links.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/media/photo_source_menu.h"
#include "widgets/tinted_box.h"
#include "widgets/client_record/waiver_viewer_sheet.h"
#include "widgets/plan_format_sheet.h"

#include <QSaveFile>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QRgb kCertAmber = 0xFFEAB308;
constexpr QRgb kCertOrange = 0xFFE6A23C;

QColor certAlpha(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// Reads one field as text. The code below takes an empty result as "not given".
QString certText(const QJsonObject& o, const char* key) { return json::textOf(o.value(QLatin1StringView(key))); }


// The form sent to the server and kept in _cert: 7 March 2025 becomes "2025-03-07".
// _updateExpiry() parses the same pattern back, so the two must change together.
QString certDateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A backend path that stays on the backend: one leading "/", no second one
// (a protocol-relative address would leave the host), no "..", no backslash.
bool certSafeBackendPath(const QString& path) {
    // "/files/7.pdf" passes this line; "files/7.pdf" and "//host/7.pdf" do not.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//"))) return false;
    // The ".." test looks at the whole text and not at path segments, so a plain name such as
    // "/a..b.pdf" is refused as well.
    if (path.contains(QLatin1Char('\\')) || path.contains(QLatin1String("..")) || path.contains(QLatin1Char('@'))) return false;
    // Strict mode does not repair what it reads: a broken percent sequence, as in "/a%zz", makes
    // the address invalid instead of being corrected.
    return QUrl(path, QUrl::StrictMode).isValid();
}

// A private folder of this user for files opened from the desk (empty when none can be had).
QString certPrivateFolder() { return core::privateTempFolder(QStringLiteral("open")); }

}  // namespace

// Sets up the title bar and an empty scrolling column, then lets rebuild() fill it. The edit right
// is read once here and decides which buttons are drawn; each changing action tests it again
// before it starts.
CertificateDetailSheet::CertificateDetailSheet(core::ProviderContainer& container, CertificateSheetInputs inputs,
                                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_container(container), m_in(std::move(inputs)), m_close(std::move(close)) {
    setObjectName(QStringLiteral("certificateDetailSheet"));
    setMinimumWidth(px(440));  // as a centred card (a bottom sheet takes the window's width)
    // _cert is the sheet's own copy. Uploads and expiry changes write to it, while m_in keeps what
    // the caller passed.
    if (m_in.medicalCertificate) _cert = QJsonObject(*m_in.medicalCertificate);
    m_canEdit = staffPermissionsOf(container.read(myStaffPermissionsProvider)).canEdit(QStringLiteral("documents"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callbacks hold a guarded pointer and not a bare this, so one that runs after the sheet
    // is gone does nothing.
    QPointer<CertificateDetailSheet> self(this);
    column->addWidget(new AppModuleBar(QStringLiteral("Certificato medico"), m_in.clientName, {}, [self] {
        if (self) self->closeSheet();
    }));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget();
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(px(20), px(14), px(20), px(20));
    m_body->setSpacing(0);
    scroll->setWidget(content);
    ui::clearScrollArea(scroll);
    column->addWidget(scroll, 1);
    // Has to come last: it fills m_body and reads _cert and m_canEdit, which are all set above.
    rebuild();
}

// Deletes the local copies _openFile() made for the viewer, which lets them last as long as the
// sheet. For a path that no longer exists remove() merely returns false.
CertificateDetailSheet::~CertificateDetailSheet() {
    for (const QString& path : m_openedFiles) QFile::remove(path);
}

// Asks the owner to close the sheet; the widget does not delete itself. With no callback given
// this does nothing.
void CertificateDetailSheet::closeSheet() {
    if (m_close) m_close();
}

void CertificateDetailSheet::toast(const QString& text) { showAppToast(this, text); }

// Redraws the whole body with the new flag. Whatever else should show, such as a new _cert, must
// be assigned before this call. Buttons from before the call are replaced, which is why pointers
// to them are held as QPointer.
void CertificateDetailSheet::setBusy(bool busy) {
    _busy = busy;
    rebuild();
}

// Gives the address of the file, or an empty text when there is no certificate or no file_url. A
// stored "http…" address is returned unchanged; a path such as "/files/7.pdf" gets the backend's
// base address in front. The result tells whether there is something to open; _openFile() itself
// works from the stored value.
QString CertificateDetailSheet::_fullUrl() const {
    if (!_cert) return {};
    const QString url = certText(*_cert, "file_url");
    if (url.isEmpty()) return {};
    if (url.startsWith(QLatin1String("http"))) return url;
    return ApiConfig::baseUrl() + url;
}

// Empties the column and fills it again from the current state: waiver chip, then either the empty
// state or the file card with its review line and buttons. Each early return adds its own stretch,
// which keeps the content at the top of the sheet.
void CertificateDetailSheet::rebuild() {
    ui::clear(m_body);
    if (m_in.waiver) {
        m_body->addWidget(_buildWaiverChip(*m_in.waiver));
        m_body->addSpacing(px(12));
    }
    // Comes after the waiver chip, so a signed waiver is shown for a client without a certificate
    // too.
    if (!_cert) {
        m_body->addWidget(_buildEmptyState());
        m_body->addStretch();
        return;
    }
    m_body->addWidget(buildFileCard());
    // Only these two values add a line under the card. With any other value, the empty one
    // included, the card shows the status badge instead.
    const QString approval = certText(*_cert, "approval_status");
    if (approval == QLatin1String("pending")) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        row->addWidget(new AppAnyIcon(AppIcons::calendarPending, std::nullopt, 16, QColor(kCertAmber)));
        QLabel* l = ui::text(QStringLiteral("In attesa di verifica"), ui::TextStyle::of(12.5, 600, QColor(kCertAmber)));
        l->setObjectName(QStringLiteral("certReviewLine"));
        row->addWidget(l, 1);
        m_body->addSpacing(px(10));
        m_body->addLayout(row);
    } else if (approval == QLatin1String("rejected")) {
        const QString reason = certText(*_cert, "rejection_reason");
        auto* row = new QHBoxLayout();
        row->setSpacing(px(6));
        row->addWidget(new AppAnyIcon(AppIcons::close, std::nullopt, 16, ClientColors::danger()), 0, Qt::AlignTop);
        // The dash appears only with a reason: an empty one gives "Rifiutato", "foto mossa" gives
        // "Rifiutato — foto mossa".
        QLabel* l = ui::text(reason.isEmpty() ? QStringLiteral("Rifiutato") : QStringLiteral("Rifiutato — ") + reason,
                             ui::TextStyle::of(12.5, 600, ClientColors::danger()));
        l->setObjectName(QStringLiteral("certReviewLine"));
        l->setWordWrap(true);
        row->addWidget(l, 1);
        m_body->addSpacing(px(10));
        m_body->addLayout(row);
    }
    m_body->addSpacing(px(14));
    // Without the edit right the sheet ends here: the file can be looked at, but no approve,
    // reject or delete button is made.
    if (!m_canEdit) {
        m_body->addStretch();
        return;
    }
    // While a request runs the spinner takes the place of the buttons, so a second change cannot
    // be started from them.
    if (_busy) {
        m_body->addWidget(_busySlot());
        m_body->addStretch();
        return;
    }
    QPointer<CertificateDetailSheet> self(this);
    // A verdict can be given only on a certificate awaiting one. The delete button below is added
    // whatever the review state.
    if (approval == QLatin1String("pending")) {
        auto* row = new QHBoxLayout();
        row->setSpacing(px(8));
        row->addStretch();
        auto* reject = new AppActionButton(QStringLiteral("Rifiuta"), [self] {
            if (self) self->_rejectCertificate();
        }, AppActionVariant::danger);
        reject->setIcon(AppIcons::close);
        reject->setObjectName(QStringLiteral("certReject"));
        auto* approve = new AppActionButton(QStringLiteral("Approva"), [self] {
            if (self) self->_approveCertificate();
        }, AppActionVariant::primary);
        approve->setIcon(AppIcons::tickCircle);
        approve->setObjectName(QStringLiteral("certApprove"));
        row->addWidget(reject);
        row->addWidget(approve);
        m_body->addLayout(row);
        m_body->addSpacing(px(8));
    }
    auto* row = new QHBoxLayout();
    row->addStretch();
    auto* del = new AppActionButton(QStringLiteral("Elimina certificato"), [self] {
        if (self) self->_deleteCertificate();
    }, AppActionVariant::danger);
    del->setIcon(AppIcons::trash);
    del->setObjectName(QStringLiteral("certDelete"));
    row->addWidget(del);
    m_body->addLayout(row);
    m_body->addStretch();
}

// Builds the row with the file's icon, name, expiry and small buttons. It dereferences _cert
// without a test, so it may be called only when there is a certificate, as rebuild() makes sure.
QWidget* CertificateDetailSheet::buildFileCard() {
    auto* card = new TintedBox({.fill = ClientColors::fg(0.035), .border = ClientColors::fg(0.10), .borderWidth = 0.5, .radius = 10});
    card->setObjectName(QStringLiteral("certFileCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(px(12), px(10), px(8), px(10));
    row->setSpacing(px(10));
    const QString file = certText(*_cert, "filename");
    // Decided by the name alone: "Visita.PDF" gets the document icon, and a name with another
    // ending, or none, gets the picture icon. The content is first looked at in _openFile().
    const bool pdf = file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
    auto* icon = new AppAnyIcon(pdf ? AppIcons::documentPdf : AppIcons::gallery, std::nullopt, 22, AppColors::primary(), card);
    icon->setObjectName(pdf ? QStringLiteral("certIconPdf") : QStringLiteral("certIconImage"));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(4));
    auto* name = new ElidedLabel(file, card);
    ui::TextStyle::of(13, 600, ClientColors::textPrimary()).apply(name);
    name->setFullText(file);
    name->setToolTip(file);
    name->setObjectName(QStringLiteral("certFileName"));
    name->setMinimumWidth(px(60));
    // Ignored lets the layout size the label without regard to the length of its text, so a long
    // file name is cut instead of widening the sheet. The tooltip keeps the full name.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(name);
    auto* under = new QHBoxLayout();
    under->setSpacing(px(8));
    const QString expiry = certText(*_cert, "expiration_date");
    QLabel* exp = ui::text(expiry.isEmpty() ? QStringLiteral("Senza scadenza") : QStringLiteral("Scade il ") + expiry,
                           ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()), card);
    exp->setObjectName(QStringLiteral("certExpiry"));
    under->addWidget(exp);
    const QString approval = certText(*_cert, "approval_status");
    // A pending or rejected certificate has its review line below the card, so the badge of its
    // validity is left out.
    if (approval != QLatin1String("pending") && approval != QLatin1String("rejected"))
        under->addWidget(certStatusBadge(certText(*_cert, "status")));
    under->addStretch();
    texts->addLayout(under);
    row->addLayout(texts, 1);
    QPointer<CertificateDetailSheet> self(this);
    // Without an address the button stays in the row but gets an empty callback, so the row keeps
    // its shape.
    const bool canOpen = !_fullUrl().isEmpty();
    auto* open = new AppActionIconButton(AppIcons::eye, canOpen ? std::function<void()>([self] {
        if (self) self->_openFile();
    }) : std::function<void()>());
    open->setTip(QStringLiteral("Apri documento"));
    open->setObjectName(QStringLiteral("certOpenFile"));
    row->addWidget(open);
    if (m_canEdit) {
        // During a request both edit buttons remain visible without an action. setBusy() redraws
        // the card, so this value is current whenever the flag changes.
        const bool idle = !_busy;
        auto* date = new AppActionIconButton(AppIcons::calendar, idle ? std::function<void()>([self] {
            if (self) self->_updateExpiry();
        }) : std::function<void()>());
        date->setTip(QStringLiteral("Modifica scadenza"));
        date->setObjectName(QStringLiteral("certEditExpiry"));
        row->addWidget(date);
        // Created without a callback because the callback needs the button itself as the anchor of
        // the menu; it is set once the button exists.
        auto* replace = new AppActionIconButton(AppIcons::update, {});
        replace->setTip(QStringLiteral("Sostituisci file"));
        replace->setObjectName(QStringLiteral("certReplaceFile"));
        // Guarded, since the next rebuild() replaces this button while the callback or the
        // coroutine it started may still hold the pointer.
        QPointer<QWidget> anchor(replace);
        if (idle)
            replace->setOnPressed([self, anchor] {
                if (self) self->_uploadCertificate(anchor);
            });
        _replaceAnchor = replace;
        row->addWidget(replace);
    }
    return card;
}

// Shown in place of the file card when there is no certificate. The upload button needs the edit
// right and an idle sheet; a viewer sees the two texts only, and a running upload shows the
// spinner where the button was.
QWidget* CertificateDetailSheet::_buildEmptyState() {
    auto* box = new QWidget();
    box->setObjectName(QStringLiteral("certEmptyState"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, px(16), 0, px(8));
    v->setSpacing(px(8));
    v->addWidget(new AppAnyIcon(AppIcons::documentText, std::nullopt, 40, ClientColors::fg(0.35), box), 0, Qt::AlignHCenter);
    QLabel* t = ui::text(QStringLiteral("Nessun certificato medico"), ui::TextStyle::of(15, 700, ClientColors::textPrimary()), box);
    t->setAlignment(Qt::AlignCenter);
    v->addWidget(t);
    QLabel* s = ui::text(QStringLiteral("Carica un certificato medico sportivo per questo cliente"),
                         ui::TextStyle::of(12.5, 500, ClientColors::textSecondary()), box);
    s->setAlignment(Qt::AlignCenter);
    s->setWordWrap(true);
    v->addWidget(s);
    v->addSpacing(px(6));
    if (!m_canEdit) return box;
    if (_busy) {
        v->addWidget(_busySlot());
        return box;
    }
    QPointer<CertificateDetailSheet> self(this);
    auto* upload = new AppActionButton(QStringLiteral("Carica certificato"), {}, AppActionVariant::primary);
    upload->setIcon(AppIcons::update);
    upload->setObjectName(QStringLiteral("certUpload"));
    QPointer<QWidget> anchor(upload);
    // Attached after creation for the same reason as on the replace button: the menu opens at the
    // button that was pressed.
    upload->setOnPressed([self, anchor] {
        if (self) self->_uploadCertificate(anchor);
    });
    _uploadAnchor = upload;
    v->addWidget(upload, 0, Qt::AlignHCenter);
    return box;
}

QWidget* CertificateDetailSheet::_busySlot() {
    auto* slot = new QWidget();
    slot->setObjectName(QStringLiteral("certBusy"));
    slot->setFixedHeight(px(34));
    auto* row = new QHBoxLayout(slot);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the spinner to the right edge, where rebuild() otherwise places its
    // buttons.
    row->addStretch();
    row->addWidget(new KitSpinner(20, AppColors::primary(), 2, slot));
    return slot;
}

// Builds the line about the signed waiver. The chip is amber with a tick when the second signature
// is there, and orange with a warning and an extra text when it is not.
QWidget* CertificateDetailSheet::_buildWaiverChip(const QJsonObject& waiver) {
    // Only a JSON true counts as signed. A missing field, null, 1 or the text "true" all give
    // false, and the chip then reports the second signature as missing.
    const bool both = waiver.value(QLatin1StringView("has_signature_vessatorie")).toBool(false) &&
                      waiver.value(QLatin1StringView("has_signature_vessatorie")).isBool();
    const QColor color(both ? kCertAmber : kCertOrange);
    auto* chip = new TintedBox({.fill = certAlpha(color, 0.08), .border = certAlpha(color, 0.30), .borderWidth = 0.5, .radius = 12});
    chip->setObjectName(QStringLiteral("certWaiverChip"));
    chip->setProperty("complete", both);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(px(12), px(10), px(12), px(10));
    row->setSpacing(px(10));
    row->addWidget(new AppAnyIcon(both ? AppIcons::tickCircle : AppIcons::warning, std::nullopt, 20, color, chip));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(px(2));
    texts->addWidget(ui::text(QStringLiteral("Liberatoria firmata"), ui::TextStyle::of(13, 700, color), chip));
    const QString signedAt = certText(waiver, "signed_at");
    if (!signedAt.isEmpty()) {
        // Keeps what stands before the "T": "2025-03-07T10:15:00Z" shows as "2025-03-07". A text
        // without a "T" is shown whole, and no time zone is applied.
        QLabel* d = ui::text(QStringLiteral("Firmata il ") + signedAt.section(QLatin1Char('T'), 0, 0),
                             ui::TextStyle::of(11.5, 500, ClientColors::textSecondary()), chip);
        d->setObjectName(QStringLiteral("certWaiverDate"));
        texts->addWidget(d);
    }
    if (!both) {
        QLabel* m = ui::text(QStringLiteral("Seconda firma mancante (clausole vessatorie)"), ui::TextStyle::of(10, 600, QColor(kCertOrange)), chip);
        m->setObjectName(QStringLiteral("certWaiverMissing"));
        texts->addWidget(m);
    }
    row->addLayout(texts, 1);
    row->addWidget(new AppAnyIcon(AppIcons::chevronRight, std::nullopt, 16, color, chip));
    // The viewer is asked for by this id, so a waiver without one gets neither the hand cursor nor
    // a tap.
    const QString id = json::textOf(waiver.value(QLatin1StringView("id")));
    if (!id.isEmpty()) {
        chip->setCursor(Qt::PointingHandCursor);
        QPointer<CertificateDetailSheet> self(this);
        // The lambda takes the container's address and copies of the name and id, so it does not
        // reach into the sheet's members. self is tested before the address is used.
        core::ProviderContainer* c = &m_container;
        const QString name = m_in.clientName;
        chip->setOnTap([self, c, name, id] {
            if (self) showWaiverViewer(self, *c, name, id);
        });
    }
    return chip;
}

// ---- changes ----

QCoro::Task<void> CertificateDetailSheet::_uploadCertificate(QWidget* anchor) {
    // Uploads a first certificate or replaces the present one: choose a source, get the data,
    // choose the expiry, send, then show what the server now lists. The flag is not set during the
    // choices, so _busy is tested again after them in case another action began meanwhile.
    if (_busy || !m_canEdit) co_return;
    QPointer<CertificateDetailSheet> self(this);
    // Taken now: the sheet (and its inputs) may be gone when the request returns.
    const std::function<void()> changed = m_in.onChanged;
    // With the camera switched off and the gallery entry renamed, the gallery choice stands for a
    // file on this computer. Every source other than qr therefore leads to the file picker below.
    PhotoSourceMenuOptions choices;
    choices.camera = false;
    choices.galleryIcon = AppIcons::documentText;
    choices.galleryLabel = QStringLiteral("Scegli file (PDF / immagine)");
    QCoro::Task<std::optional<PhotoSource>> menu = showPhotoSourceMenu(this, anchor, choices);
    const std::optional<PhotoSource> source = co_await std::move(menu);
    // Closing the menu without a choice gives no source; that ends the upload without a message.
    if (!self || !source || _busy) co_return;
    QString data;
    QString extension;
    if (*source == PhotoSource::qr) {
        // The local shared pointer keeps the service alive through the wait for the phone, even if
        // the sheet goes away.
        std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
        QCoro::Task<PhoneHandoffResult> handoff =
            runPhoneHandoff(this, service->createPhotoSnapSession(), certificatePhotoHandoffSetup(service));
        const PhoneHandoffResult photo = co_await std::move(handoff);
        if (!self) co_return;
        if (photo.kind == PhoneHandoffResult::Kind::failed) {
            toast(QStringLiteral("Errore: ") + photo.data);
            co_return;
        }
        // Only a failure is reported. A handoff that ends without data and without failing stops
        // quietly.
        if (photo.kind != PhoneHandoffResult::Kind::data) co_return;
        data = photo.data;
        // A photo from the phone is always named as jpg; only the file picker reports an extension
        // of its own.
        extension = QStringLiteral("jpg");
    } else {
        // This call is not awaited, yet self is tested after it: a modal dialog can run its own
        // event loop, in which the sheet may be closed. No value means nothing was picked, while a
        // refusal carries the text to show.
        const std::optional<PickedCertFile> picked = pickCertFileDesktop();
        if (!self || !picked) co_return;
        if (picked->refusal) {
            toast(*picked->refusal);
            co_return;
        }
        data = picked->dataUrl;
        extension = picked->extension;
    }
    if (_busy) co_return;
    const QDate today = core::Clock::instance().localToday();
    AppDatePickerOptions o;
    o.helpText = QStringLiteral("Scadenza certificato");
    // Offers one year ahead within a range of 1825 days, which is 5 × 365. With today at
    // 2025-03-07 the picker starts at 2026-03-07 and ends at 2030-03-06, a day short of five
    // calendar years because of the leap day in 2028. Past dates cannot be picked for a new file.
    o.initial = today.addDays(365);
    o.first = today;
    o.last = today.addDays(1825);
    QCoro::Task<std::optional<QDate>> picker = showAppDatePicker(this, o);
    const std::optional<QDate> chosen = co_await std::move(picker);
    if (!self || !chosen || _busy) co_return;
    const QString date = certDateText(*chosen);
    const QString fileName = cert_upload::uploadFileName(m_in.clientName, extension);
    // A local copy, because the id is compared again after the request and the reload.
    const QString clientId = m_in.clientId;
    // From here on, every way out with the sheet still alive has to call setBusy(false), or the
    // spinner would stay and the actions would be blocked.
    setBusy(true);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        co_await service->uploadCertificate(clientId, data, fileName, date);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        // The caller is not told of a failed upload. If the sheet is still open, it returns to the
        // certificate it showed before.
        if (!self) co_return;
        setBusy(false);
        toast(QStringLiteral("Errore: ") + text);
        co_return;
    }
    // The server took the change: the caller hears of it also when the sheet was closed meanwhile.
    if (changed) changed();
    // Tested after the callback, because the sheet may have gone during the request or been closed
    // by the callback itself.
    if (!self) co_return;
    // The reloaded list (the change reloads it; a still-pending reload is joined).
    core::ProviderContainer& c = m_container;
    // Invalidating before asking for the future matters: otherwise the list from before the upload
    // could be returned.
    c.invalidate(staffMembersDocumentsProvider);
    std::optional<QJsonObject> fresh;
    // A failed reload is swallowed on purpose of the flow: the upload itself succeeded, so no
    // error is shown and the certificate is put together from the sent values below.
    try {
        const QList<QJsonObject> members = co_await c.future(staffMembersDocumentsProvider);
        for (const QJsonObject& m : members) {
            // The ids are compared as text. The search stops at the first member that matches, and
            // one without a certificate object leaves fresh empty.
            if (json::textOf(m.value(QLatin1StringView("id"))) != clientId) continue;
            const QJsonValue cert = m.value(QLatin1StringView("medical_certificate"));
            if (cert.isObject()) fresh = cert.toObject();
            break;
        }
    } catch (...) {
    }
    if (!self) co_return;
    // Not in the list yet: what was just sent, awaiting review.
    if (!fresh) fresh = QJsonObject{{QStringLiteral("filename"), fileName},
                                    {QStringLiteral("expiration_date"), date},
                                    {QStringLiteral("approval_status"), QStringLiteral("pending")}};
    // Assigned before setBusy(), which draws it. A certificate put together from the sent values
    // has neither file_url nor id, so _fullUrl() is empty for it and approving or rejecting stops
    // at the first check.
    _cert = fresh;
    setBusy(false);
    toast(QStringLiteral("Certificato caricato"));
}

// Changes only the expiry date of the present certificate. Unlike the upload it does not reload
// the list: after the server accepts, the new date is written into the sheet's own copy.
QCoro::Task<void> CertificateDetailSheet::_updateExpiry() {
    if (_busy || !m_canEdit || !_cert) co_return;
    QPointer<CertificateDetailSheet> self(this);
    // Taken now: the sheet (and its inputs) may be gone when the request returns.
    const std::function<void()> changed = m_in.onChanged;
    const QDate today = core::Clock::instance().localToday();
    QDate initial = QDate::fromString(certText(*_cert, "expiration_date"), QStringLiteral("yyyy-MM-dd"));
    // A missing or unreadable date, such as "07/03/2025", makes the picker start one year from
    // today.
    if (!initial.isValid()) initial = today.addDays(365);
    AppDatePickerOptions o;
    o.helpText = QStringLiteral("Nuova scadenza");
    // The range begins in 2020 and not today, so the expiry of an already expired certificate can
    // be entered or corrected.
    o.first = QDate(2020, 1, 1);
    o.last = today.addDays(1825);
    o.initial = initial;
    QCoro::Task<std::optional<QDate>> picker = showAppDatePicker(this, o);
    const std::optional<QDate> chosen = co_await std::move(picker);
    if (!self || !chosen || _busy) co_return;
    const QString date = certDateText(*chosen);
    setBusy(true);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    try {
        co_await service->updateCertificateExpiry(m_in.clientId, date);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        setBusy(false);
        toast(QStringLiteral("Errore: ") + text);
        co_return;
    }
    // The server took the change: the caller hears of it also when the sheet was closed meanwhile.
    if (changed) changed();
    if (!self) co_return;
    // Must come before setBusy(false), whose redraw reads the date from _cert.
    if (_cert) _cert->insert(QStringLiteral("expiration_date"), date);
    setBusy(false);
    toast(QStringLiteral("Scadenza aggiornata"));
}

// Opens the file in one of two ways: a stored web address goes to the system as a link, and a
// backend path is downloaded, written to a private folder and handed to the system's viewer. It
// does not set the busy flag and needs no edit right.
QCoro::Task<void> CertificateDetailSheet::_openFile() {
    const QString url = _fullUrl();
    if (url.isEmpty() || !_cert) co_return;
    QPointer<CertificateDetailSheet> self(this);
    const QString stored = certText(*_cert, "file_url");
    if (stored.startsWith(QLatin1String("http"))) {
        // The order of the two tests matters: a link that fails the first is never handed to
        // openWebLink(). Both failures show the same message.
        if (!web_links::isSafeWebLink(QUrl(stored)) || !openWebLink(stored)) toast(QStringLiteral("Impossibile aprire il file"));
        co_return;
    }
    // Tested before the request, since getBytes() receives this stored path and not the result of
    // _fullUrl().
    if (!certSafeBackendPath(stored)) {
        core::logLine(QStringLiteral("[Certificate] file address refused (not a backend path)"));
        toast(QStringLiteral("Impossibile aprire il file"));
        co_return;
    }
    // A backend path: fetched with the session's token, kept private, opened locally.
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    // Declared outside the try block because the bytes are needed after it.
    http::BytesReply reply;
    try {
        reply = co_await service->api().getBytes(stored);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (self) toast(QStringLiteral("Errore: ") + text);
        co_return;
    }
    if (!self) co_return;
    // The type comes from the bytes, not from the file name, and sets the extension by which the
    // system picks a viewer. Content that is not recognised is never written to disk.
    const std::optional<QString> type = cert_upload::sniffMimeType(reply.bytes);
    if (!type) {
        toast(QStringLiteral("Impossibile aprire il file"));
        co_return;
    }
    const QString folder = certPrivateFolder();
    if (folder.isEmpty()) {
        core::logLine(QStringLiteral("[Certificate] no private folder to open the file from"));
        toast(QStringLiteral("Impossibile aprire il file"));
        co_return;
    }
    // Qt replaces the six X with characters that make the name unique, so opening the file twice
    // gives two copies. The extension after them is kept.
    QTemporaryFile file(folder + QStringLiteral("/certificato-XXXXXX.") + cert_upload::extensionFor(*type));
    // The QTemporaryFile object ends with this coroutine and would take the file with it while the
    // viewer is still reading. Removal is left to the sheet's destructor.
    file.setAutoRemove(false);
    // A short write counts as a failure, and flush() brings errors of buffered data to light here.
    // The partial file is removed by hand because automatic removal is off.
    if (!file.open() || file.write(reply.bytes) != reply.bytes.size() || !file.flush()) {
        file.remove();
        toast(QStringLiteral("Impossibile aprire il file"));
        co_return;
    }
    // Only the owner may read or write the copy, as it holds health data.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString path = file.fileName();
    file.close();
    // Noted before the viewer is started, so the copy is also cleaned up when no program opens it.
    m_openedFiles << path;
    // The system may have no viewer for it, or hand it to one that opens
    // nothing: either way the file can also be kept where the person wants.
    const QByteArray bytes = reply.bytes;
    // This proposed name has no random part, unlike the temporary file: a recognised PDF with the
    // extension "pdf" is offered as "certificato.pdf".
    const QString name = QStringLiteral("certificato.") + cert_upload::extensionFor(*type);
    ToastOptions offer;
    offer.actionLabel = QStringLiteral("Salva sul PC");
    // The bytes are captured by value, so the button in the toast works after this coroutine has
    // ended and needs no second download. QByteArray shares its data, which makes the copy cheap.
    offer.onAction = [self, bytes, name] {
        if (self) self->_saveFile(bytes, name);
    };
    // Both outcomes offer to save the file; only the text and the error look differ.
    if (!openExternally(QUrl::fromLocalFile(path))) {
        offer.isError = true;
        showAppToast(this, QStringLiteral("Nessun programma di questo computer apre il certificato"), offer);
        co_return;
    }
    showAppToast(this, QStringLiteral("Certificato aperto nel visualizzatore del sistema"), offer);
}

// Writes the downloaded bytes to a place the person chooses. An empty path means the dialog was
// cancelled, and nothing is shown.
void CertificateDetailSheet::_saveFile(const QByteArray& bytes, const QString& proposedName) {
    const QString path = saveFilePathWithSystemDialog(this, QStringLiteral("Salva certificato"), proposedName);
    if (path.isEmpty()) return;
    // QSaveFile writes beside the target and replaces it only in commit(). After a failed write, a
    // file that already had this name is still as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showAppToast(this, QStringLiteral("Impossibile salvare il file: ") + file.errorString(), ToastOptions::errorIf(true));
        return;
    }
    showAppToast(this, QStringLiteral("Certificato salvato in ") + QFileInfo(path).fileName());
}

// Approves the certificate and closes the sheet. The id is required here, because the service
// addresses the certificate by it and not by the client.
QCoro::Task<void> CertificateDetailSheet::_approveCertificate() {
    if (_busy || !m_canEdit || !_cert || !_cert->contains(QLatin1StringView("id"))) co_return;
    QPointer<CertificateDetailSheet> self(this);
    // Taken now: the sheet (and its inputs) may be gone when the request returns.
    const std::function<void()> changed = m_in.onChanged;
    // Taken while the sheet still exists: the success message comes after closing and needs a
    // widget other than the sheet to appear on.
    QPointer<QWidget> host(window());
    const QJsonValue id = _cert->value(QLatin1StringView("id"));
    setBusy(true);
    try {
        // Accepts whole numbers within the 64-bit range only: 12 passes, 12.5 and the text "12" do
        // not. It throws inside the try block so that a bad id takes the same way as a server
        // error: busy off, message shown.
        if (!id.isDouble() || id.toDouble() != double(json::clampToInt64(id.toDouble()))) throw std::invalid_argument("id del certificato non valido");
        std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
        co_await service->approveCertificate(json::clampToInt64(id.toDouble()));
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        setBusy(false);
        toast(QStringLiteral("Errore: ") + text);
        co_return;
    }
    // The server took the change: the caller hears of it also when the sheet was closed meanwhile.
    if (changed) changed();
    // On success busy is not switched off, because the sheet is closed next instead of being
    // redrawn.
    if (!self) co_return;
    closeSheet();
    if (host) showAppToast(host, QStringLiteral("Certificato approvato"));
}

// Asks for an optional reason, then rejects the certificate and closes the sheet. Busy is set only
// after the dialog is confirmed, so cancelling leaves the sheet as it was.
QCoro::Task<void> CertificateDetailSheet::_rejectCertificate() {
    if (_busy || !m_canEdit || !_cert || !_cert->contains(QLatin1StringView("id"))) co_return;
    QPointer<CertificateDetailSheet> self(this);
    // Taken now: the sheet (and its inputs) may be gone when the request returns.
    const std::function<void()> changed = m_in.onChanged;
    auto* body = new QWidget();
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(px(10));
    QLabel* q = ui::text(QStringLiteral("Rifiutare il certificato di ") + m_in.clientName + QLatin1Char('?'),
                         ui::TextStyle::of(13, 500, ClientColors::textSecondary()), body);
    q->setWordWrap(true);
    v->addWidget(q);
    auto* field = new QTextEdit(body);
    field->setObjectName(QStringLiteral("certRejectReason"));
    field->setPlaceholderText(QStringLiteral("Motivo del rifiuto (opzionale)"));
    field->setAcceptRichText(false);
    field->setFixedHeight(px(58));
    v->addWidget(field);
    // The dialog receives the body and may destroy it with the field, so the confirm button reads
    // the text through a guarded pointer.
    QPointer<QTextEdit> fieldRef(field);
    AppDialogOptions<QString> options;
    // Cancel dismisses the route without a value, while confirm returns the text even if it is
    // empty. That keeps "cancelled" apart from "rejected without a reason".
    options.actionsBuilder = [fieldRef](const DialogRoute<QString>& route) {
        auto* no = new AppActionButton(QStringLiteral("Annulla"), [route] { route.dismiss(); });
        no->setObjectName(QStringLiteral("certRejectCancel"));
        auto* yes = new AppActionButton(QStringLiteral("Rifiuta"), [route, fieldRef] {
            route.pop(fieldRef ? fieldRef->toPlainText() : QString());
        }, AppActionVariant::danger);
        yes->setObjectName(QStringLiteral("certRejectConfirm"));
        return QList<QWidget*>{no, yes};
    };
    const QString title = QStringLiteral("Rifiuta Certificato");
    QCoro::Task<std::optional<QString>> dialog = showAppDialog<QString>(this, title, body, options);
    const std::optional<QString> reason = co_await std::move(dialog);
    // The state is checked anew because the dialog may have stayed open for long. Only a missing
    // value stops here; an empty reason goes on.
    if (!self || !reason || _busy || !_cert) co_return;
    QPointer<QWidget> host(window());
    const QJsonValue id = _cert->value(QLatin1StringView("id"));
    setBusy(true);
    try {
        if (!id.isDouble() || id.toDouble() != double(json::clampToInt64(id.toDouble()))) throw std::invalid_argument("id del certificato non valido");
        std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
        // A reason made only of spaces is trimmed and reaches the server as an empty text.
        co_await service->rejectCertificate(json::clampToInt64(id.toDouble()), reason->trimmed());
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        setBusy(false);
        toast(QStringLiteral("Errore: ") + text);
        co_return;
    }
    // The server took the change: the caller hears of it also when the sheet was closed meanwhile.
    if (changed) changed();
    if (!self) co_return;
    closeSheet();
    if (host) showAppToast(host, QStringLiteral("Certificato rifiutato"));
}

// Deletes by client id, so unlike approving and rejecting it needs no id in the certificate
// itself.
QCoro::Task<void> CertificateDetailSheet::_deleteCertificate() {
    if (_busy || !m_canEdit || !_cert) co_return;
    QPointer<CertificateDetailSheet> self(this);
    // Taken now: the sheet (and its inputs) may be gone when the request returns.
    const std::function<void()> changed = m_in.onChanged;
    ConfirmDialogOptions o;
    o.confirmLabel = QStringLiteral("Elimina");
    o.cancelLabel = QStringLiteral("Annulla");
    o.danger = true;
    const QString title = QStringLiteral("Elimina Certificato");
    const QString message = QStringLiteral("Eliminare il certificato di ") + m_in.clientName +
                            QString::fromUtf8("? Questa azione non è reversibile.");
    QCoro::Task<std::optional<bool>> confirm = showConfirmDialog(this, title, message, o);
    const std::optional<bool> yes = co_await std::move(confirm);
    // A dialog closed without an answer gives no value and a refusal gives false; both must stop
    // the deletion, hence the two tests.
    if (!self || !yes || !*yes || _busy) co_return;
    QPointer<QWidget> host(window());
    setBusy(true);
    try {
        std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
        co_await service->deleteCertificate(m_in.clientId);
    } catch (...) {
        const QString text = apiErrorText(std::current_exception());
        if (!self) co_return;
        setBusy(false);
        toast(QStringLiteral("Errore: ") + text);
        co_return;
    }
    // The server took the change: the caller hears of it also when the sheet was closed meanwhile.
    if (changed) changed();
    if (!self) co_return;
    closeSheet();
    if (host) showAppToast(host, QStringLiteral("Certificato eliminato"));
}

// Shows the sheet and completes when it is closed. The container is held by address and must
// outlive the sheet; the inputs are copied into the builder.
QCoro::Task<void> showCertificateDetailSheet(QWidget* context, core::ProviderContainer& container, CertificateSheetInputs inputs) {
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c, inputs](const DialogRoute<bool>& route) -> QWidget* {
        // Dismissing the route becomes the sheet's close callback, used by the title bar and after
        // approving, rejecting or deleting.
        return new CertificateDetailSheet(*c, inputs, [route] { route.dismiss(); });
    };
    AppSheetOptions options;
    options.isScrollControlled = true;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 480;
    options.shapeRadius = 24;
    const QColor background = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    QCoro::Task<std::optional<bool>> sheet = showAppBottomSheet<bool>(context, build, background, options);
    // The result is dropped because the sheet is only ever dismissed without one. Changes reach
    // the caller through onChanged, possibly before this point.
    co_await std::move(sheet);
}

// Builds the sheet's inputs from a member's record. The record is taken by value, so it lives in
// the coroutine and not with the caller.
QCoro::Task<void> showMemberCertificateSheet(QWidget* context, core::ProviderContainer& container, QJsonObject member,
                                             std::function<void()> onChanged) {
    const QString id = staff_docs::textOf(member.value(QLatin1StringView("id")));
    // Without an id no request could name the client, so no sheet is opened.
    if (id.isEmpty()) co_return;
    CertificateSheetInputs in;
    in.clientId = id;
    in.clientName = staff_docs::displayName(member);
    in.medicalCertificate = staff_docs::certificateOf(member);
    const QJsonValue waiver = member.value(QLatin1StringView("waiver"));
    // A waiver that is null, missing or not an object leaves the input empty, and the sheet then
    // shows no chip.
    if (waiver.isObject()) in.waiver = waiver.toObject();
    in.onChanged = std::move(onChanged);
    QCoro::Task<void> sheet = showCertificateDetailSheet(context, container, std::move(in));
    co_await std::move(sheet);
}
