// The enrolment wizard's document step: the waiver (its template loaded
// with "Riprova", its filled text and the signature card with the signing
// launcher, on this device or on a phone) or the medical certificate file.

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/json.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/staff_enrolment_pieces.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "widgets/app_button.h"
#include "widgets/client_record/waiver_signing_screen.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/tinted_box.h"

#include <QByteArray>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

using enrol_ui::enrolChoiceTile;
using enrol_ui::enrolHeading;
using enrol_ui::enrolNote;
using enrol_ui::enrolTile;
using enrolment::DocumentType;

// ---- step 2: waiver or certificate ---------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepDocument() {
    // The widgets are filled from m_state once, while the page is built, and nothing here listens
    // to later changes. A handler that alters what the page shows therefore writes m_state first
    // and calls rebuild() after. The handlers hold a QPointer, since a tap or a finished task can
    // arrive when the wizard is already gone.
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    QPointer<ClientRegistrationWizard> self(this);
    column->addWidget(enrolHeading(QStringLiteral("Documento obbligatorio")));
    column->addWidget(enrolNote(QStringLiteral("Il cliente deve firmare la liberatoria oppure fornire un certificato medico.")));
    auto* choice = new QHBoxLayout();
    choice->setSpacing(px(8));
    const auto option = [&](DocumentType type, AppGlyph icon, const QString& label, const QString& name) {
        // The outer lambda works by reference and is used only during this call, but the tap
        // handler outlives it and so copies self and type. A tap changes documentType alone: a
        // signature already taken or a certificate already picked stays in m_state if staff switch
        // tiles and come back.
        return enrolChoiceTile(icon, label, m_state.documentType == type, name, [self, type] {
            if (!self) return;
            self->m_state.documentType = type;
            self->rebuild();
        });
    };
    choice->addWidget(option(DocumentType::waiver, AppIcons::pen, QStringLiteral("Liberatoria"), QStringLiteral("enrolDocWaiver")), 1);
    choice->addWidget(option(DocumentType::medicalCertificate, AppIcons::health, QStringLiteral("Certificato Medico"),
                             QStringLiteral("enrolDocCertificate")),
                      1);
    column->addLayout(choice);

    if (m_state.documentType == DocumentType::waiver) {
        TintedBox* textCard = enrolTile();
        auto* textColumn = new QVBoxLayout(textCard);
        textColumn->setContentsMargins(px(14), px(12), px(14), px(12));
        textColumn->addWidget(enrolHeading(QStringLiteral("Testo della Liberatoria"), 14));
        // openSigningScreen() makes the same call on the same state, so the text read here is the
        // text the client is then asked to sign. Keep the two on one source.
        const QString filled = enrolment::waiverForSigning(m_state);
        // A template in hand wins over the failure flag: when a later load fails,
        // loadWaiverTemplate() leaves the earlier template in place and its text stays visible.
        // Without a template the card shows the retry line after a failure, and "Caricamento..."
        // in the remaining case, when nothing has arrived or failed yet.
        if (m_state.waiverTemplate) {
            auto* scroll = new QScrollArea();
            scroll->setFixedHeight(px(120));
            // The label follows the width of the viewport, while the fixed height above keeps a
            // long waiver from pushing the signature card down the page.
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            ui::clearScrollBackground(scroll);
            QLabel* text = enrolNote(filled.isEmpty() ? QStringLiteral("La palestra non ha ancora scritto il testo della liberatoria.")
                                                      : filled,
                                     ClientColors::textPrimary());
            text->setObjectName(QStringLiteral("enrolWaiverText"));
            // QLabel guesses the format by default and would render anything that looks like HTML.
            // Plain text keeps angle brackets and line breaks exactly as they stand in the text to
            // be signed.
            text->setTextFormat(Qt::PlainText);
            text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            scroll->setWidget(text);
            textColumn->addWidget(scroll);
        } else if (m_state.waiverTemplateFailed) {
            auto* failed = new QHBoxLayout();
            addRetryLine(failed, m_waiverFailure, QStringLiteral("Liberatoria non caricata"), QStringLiteral("enrolWaiver"),
                         &ClientRegistrationWizard::loadWaiverTemplate);
            textColumn->addLayout(failed);
        } else {
            QLabel* loading = enrolNote(QStringLiteral("Caricamento..."));
            loading->setObjectName(QStringLiteral("enrolWaiverLoading"));
            textColumn->addWidget(loading);
        }
        column->addWidget(textCard);

        // Both conditions count. While the template is loading or has failed there is no value,
        // and a template that yields only blanks gives an empty string after trimming; in each
        // case the button is disabled. The trimmed test matches the one openSigningScreen()
        // repeats before it starts.
        column->addWidget(buildSignatureCard(m_state.waiverTemplate.has_value() && !filled.trimmed().isEmpty(),
                                             QStringLiteral("Il cliente deve firmare la liberatoria. Passa il dispositivo al cliente per firmare.")));
    } else {
        TintedBox* card = enrolTile();
        card->setObjectName(QStringLiteral("enrolCertCard"));
        auto* certColumn = new QVBoxLayout(card);
        certColumn->setContentsMargins(px(14), px(12), px(14), px(12));
        certColumn->setSpacing(px(8));
        certColumn->addWidget(enrolHeading(QStringLiteral("Carica certificato medico"), 14));
        certColumn->addWidget(enrolNote(QStringLiteral("Accetta JPG, PNG o PDF")));
        // certificateData alone decides which face the card shows. The name is only a label, so a
        // missing one falls back to an empty string and does not hide the row.
        if (m_state.certificateData) {
            QColor tint = ClientColors::success();
            tint.setAlphaF(0.10f);
            auto* row = new TintedBox({.fill = tint, .border = ClientColors::success(), .borderWidth = 1, .radius = 10});
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(px(10), px(8), px(6), px(8));
            line->addWidget(new AppGlyphIcon(AppIcons::documentText, 18, ClientColors::success()));
            QLabel* name = ui::text(m_state.certificateName.value_or(QString()), ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
            name->setObjectName(QStringLiteral("enrolCertName"));
            line->addWidget(name, 1);
            auto* remove = new AppActionIconButton(AppIcons::close, [self] {
                if (!self) return;
                // Data and name are set as a pair in pickMedicalCert() and must be dropped as a
                // pair, or the next certificate could appear beside an old name.
                self->m_state.certificateData.reset();
                self->m_state.certificateName.reset();
                self->rebuild();
            });
            remove->setToolTip(QStringLiteral("Rimuovi"));
            remove->setObjectName(QStringLiteral("enrolCertRemove"));
            line->addWidget(remove);
            certColumn->addWidget(row);
        } else {
            auto* pick = new AppActionButton(QStringLiteral("Scegli file"), [self] {
                // A click handler is not a coroutine and cannot await, so it starts the task and
                // returns at once. The same form is used for the other coroutines started from a
                // tap.
                if (self) platform::runDetached(self->pickMedicalCert());
            }, AppActionVariant::primary);
            pick->setObjectName(QStringLiteral("enrolCertPick"));
            certColumn->addWidget(pick, 0, Qt::AlignLeft);
        }
        column->addWidget(card);
    }
    column->addStretch();
    return page;
}

// Shows one of two faces: the signed one, with name, image and "Rifirma", or the unsigned one,
// with the caller's note and "Firma ora". textReady affects only the unsigned face, so a signature
// already taken can be viewed even while the text is unavailable.
QWidget* ClientRegistrationWizard::buildSignatureCard(bool textReady, const QString& unsignedNote) {
    QPointer<ClientRegistrationWizard> self(this);
    TintedBox* signCard = enrolTile();
    signCard->setObjectName(QStringLiteral("enrolSignCard"));
    auto* signColumn = new QVBoxLayout(signCard);
    signColumn->setContentsMargins(px(14), px(12), px(14), px(12));
    signColumn->setSpacing(px(8));
    // A data URL carries its payload after a comma, as in "data:image/png;base64,AAAA". A string
    // without a comma has no such payload, so the card falls back to the unsigned face even if
    // waiverSigned is set.
    const bool hasImage = m_state.signatureData && m_state.signatureData->contains(QLatin1Char(','));
    if (m_state.waiverSigned && hasImage) {
        auto* head = new QHBoxLayout();
        head->addWidget(new AppGlyphIcon(AppIcons::tickCircle, 18, ClientColors::success()));
        const QString who = enrolment::fullName(m_state);
        QLabel* by = ui::text(QStringLiteral("Firmata da ") + (who.isEmpty() ? QStringLiteral("cliente") : who),
                              ui::TextStyle::of(13.5, 700, ClientColors::success()));
        by->setObjectName(QStringLiteral("enrolSignedBy"));
        head->addWidget(by, 1);
        auto* again = new AppActionButton(QStringLiteral("Rifirma"), [self] {
            if (!self) return;
            // This only clears the signature; it does not open the signing screen. Staff press
            // "Firma ora" on the rebuilt card, which checks the text again.
            enrolment::clearSignature(self->m_state);
            self->rebuild();
        });
        again->setObjectName(QStringLiteral("enrolResign"));
        head->addWidget(again);
        signColumn->addLayout(head);
        // An outdated signature is still drawn below the warning. This card removes nothing by
        // itself; "Rifirma" is the way to replace it.
        if (enrolment::signatureOutdated(m_state)) {
            QLabel* outdated = enrolNote(QString::fromUtf8("Il testo è cambiato: fai firmare di nuovo"), ClientColors::danger());
            outdated->setObjectName(QStringLiteral("enrolSignOutdated"));
            signColumn->addWidget(outdated);
        }
        auto* imageBox = new TintedBox({.fill = Qt::white, .border = ClientColors::border(), .borderWidth = 1, .radius = 10});
        auto* imageRow = new QVBoxLayout(imageBox);
        imageRow->setContentsMargins(px(6), px(6), px(6), px(6));
        QImage image;
        const QString& data = *m_state.signatureData;
        // The Base64 alphabet has no comma, so the last comma ends the header: from
        // "data:image/png;base64,AAAA" only "AAAA" is decoded. Data that is not an image leaves
        // the QImage null.
        image.loadFromData(QByteArray::fromBase64(data.mid(data.lastIndexOf(QLatin1Char(',')) + 1).toLatin1()));
        auto* picture = new QLabel();
        picture->setObjectName(QStringLiteral("enrolSignatureImage"));
        picture->setAlignment(Qt::AlignCenter);
        // The signature is fitted inside 360 by 68 units without distortion. At a scale of 1, an
        // image of 720 by 272 shrinks by the smaller ratio, 0.25, to 180 by 68. A null image is
        // skipped, and the fixed height below keeps the box from collapsing.
        if (!image.isNull()) picture->setPixmap(QPixmap::fromImage(image.scaled(px(360), px(68), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        picture->setFixedHeight(px(68));
        imageRow->addWidget(picture);
        signColumn->addWidget(imageBox);
    } else {
        signColumn->addWidget(enrolHeading(QStringLiteral("Firma del cliente"), 14));
        signColumn->addWidget(enrolNote(unsignedNote));
        auto* sign = new AppActionButton(QStringLiteral("Firma ora"), [self] {
            if (self) platform::runDetached(self->openSigningScreen());
        }, AppActionVariant::primary);
        sign->setObjectName(QStringLiteral("enrolSignNow"));
        sign->setIcon(AppIcons::pen);
        // A waiver is signed only once its text is there.
        sign->setEnabledOverride(textReady);
        signColumn->addWidget(sign, 0, Qt::AlignLeft);
    }
    return signCard;
}

// Checks the picked file step by step and writes m_state only when every check has passed, so a
// cancelled, oversized or refused file changes nothing. There is no co_await inside: the body runs
// through in one go.
QCoro::Task<void> ClientRegistrationWizard::pickMedicalCert() {
    const std::optional<PickedFile> file = pickAnyFile(QStringLiteral("Certificato medico"), enrolment::kMaxCertificateBytes,
                                                       QStringLiteral("Certificato (*.jpg *.jpeg *.png *.pdf)"),
                                                       file_pickers::certExtensions);
    if (!file || m_closed) co_return;
    // Size and error come before the bytes are looked at, so certificateData() is called only on a
    // file that was read within the limit.
    if (file->tooLarge) {
        toast(QStringLiteral("Il certificato supera i 10 MB: scegli un file più piccolo"), true);
        co_return;
    }
    if (file->error) {
        toast(QStringLiteral("Errore selezione file: ") + *file->error, true);
        co_return;
    }
    const enrolment::CertificatePick pick = enrolment::certificateData(file->bytes);
    // The result holds either a data URL or a reason for refusal. A missing URL is what marks the
    // refusal; the reason is only the wording of the toast.
    if (!pick.dataUrl) {
        toast(pick.refusal.value_or(QString()), true);
        co_return;
    }
    m_state.certificateData = pick.dataUrl;
    m_state.certificateName = file->name;
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::openSigningScreen() {
    QPointer<ClientRegistrationWizard> self(this);
    // The text is fixed here, before any waiting. The same copy goes to the signing screen and to
    // recordSignature(), so the signature is tied to the words the client saw even if m_state
    // changes in the meantime.
    const QString text = enrolment::waiverForSigning(m_state);
    if (text.trimmed().isEmpty()) {
        toast(QStringLiteral("Il testo della liberatoria non è ancora disponibile"), true);
        co_return;
    }
    // The size of the window decides where the client signs. The phone route takes over
    // completely, including recording the signature, so nothing is left to do after it returns.
    if (enrolment::signsOnPhone(WindowMetrics::logicalSize(window()))) {
        co_await openRemoteSigningSession();
        co_return;
    }
    QCoro::Task<std::optional<QString>> signing = showWaiverSigningScreen(this, enrolment::fullName(m_state), text);
    const std::optional<QString> image = co_await std::move(signing);
    // The wizard may be deleted or closed while the client signs, so self is tested before any
    // member is read. No image means nothing was signed, and an earlier signature is left alone.
    if (!self || m_closed || !image) co_return;
    enrolment::recordSignature(m_state, image, text);
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::openRemoteSigningSession() {
    QPointer<ClientRegistrationWizard> self(this);
    // Blank text is not refused here; the caller has to do that first, as openSigningScreen()
    // does. Name and text are copied before the wait, and the session, the setup and the recorded
    // signature all use these copies.
    const QString text = enrolment::waiverForSigning(m_state);
    const QString name = enrolment::fullName(m_state);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    QCoro::Task<PhoneHandoffResult> handoff =
        runPhoneHandoff(this, service->createSigningSession(name, text), signingHandoffSetup(service, name, text));
    const PhoneHandoffResult result = co_await std::move(handoff);
    if (!self || m_closed) co_return;
    // Only the data outcome carries a signature. The other outcomes leave m_state untouched and
    // are passed to toastHandoff() with the two sentences it may need.
    if (result.kind == PhoneHandoffResult::Kind::data) {
        enrolment::recordSignature(m_state, result.data, text);
        rebuild();
        co_return;
    }
    toastHandoff(result, QStringLiteral("Firma non leggibile"), QStringLiteral("Il telefono non ha inviato la firma"));
}

// ---- the waiver template ---------------------------------------------------------------------------------

QCoro::Task<void> ClientRegistrationWizard::loadWaiverTemplate() {
    QPointer<ClientRegistrationWizard> self(this);
    // The flag is cleared before the first rebuild, so a press on "Riprova" replaces the retry
    // line with "Caricamento..." while the request runs.
    m_state.waiverTemplateFailed = false;
    // The load can run while another step is on screen, and then there is nothing to redraw: the
    // document page reads the state when it is built.
    if (m_state.step == enrolment::kDocument) rebuild();
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    std::optional<QJsonObject> reply;
    std::exception_ptr failure;
    try {
        QCoro::Task<QJsonObject> request = service->getWaiverTemplate();
        reply = co_await std::move(request);
    } catch (...) {
        // The exception is kept rather than handled here, so that a failed request and a reply
        // without text go through the same code below.
        failure = std::current_exception();
    }
    if (!self || m_closed) co_return;
    // Assigned on success too, which wipes the failure of an earlier attempt. It has to be set
    // before the last rebuild, because the page passes it to the retry line.
    m_waiverFailure = failure;
    // "waiver_text" wins whenever the key exists, even if its value is null; "text" is read only
    // when that key is absent. With {"text": "B"} the result is "B". A reply with neither key
    // gives an undefined value and a failed request gives null.
    const QJsonValue text = reply ? (reply->contains(QLatin1StringView("waiver_text")) ? reply->value(QLatin1StringView("waiver_text"))
                                                                                       : reply->value(QLatin1StringView("text")))
                                  : QJsonValue();
    // Undefined and null both count as a failure, although only a failed request also leaves an
    // exception in m_waiverFailure. An empty text is neither: it is stored as a loaded template,
    // and the page then says the gym has not written one.
    if (text.isUndefined() || text.isNull())
        m_state.waiverTemplateFailed = true;  // says so, with "Riprova"; nothing can be signed meanwhile
    else
        m_state.waiverTemplate = json::textOf(text);
    if (m_state.step == enrolment::kDocument) rebuild();
}
