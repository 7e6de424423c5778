// The enrolment wizard's first two steps: photo and identity (the profile
// photo from the webcam, a file or the phone, the existing account's box and
// its search) and the sports-body card data (fiscal code or foreign
// document, sex, birth place and province, residence, citizenship).

#include "screens/desk/staff_enrolment_wizard.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "models/client_record_sections.h"
#include "platform/crash_reporting.h"
#include "providers/staff_data_providers.h"
#include "screens/desk/staff_enrolment_pieces.h"
#include "services/staff_enrolment.h"
#include "services/staff_service.h"
#include "widgets/app_button.h"
#include "widgets/app_switch.h"
#include "widgets/chat/chat_camera_native.h"
#include "widgets/client_record/anagrafica_form_widgets.h"
#include "widgets/date_picker.h"
#include "widgets/client_record/phone_handoff.h"
#include "widgets/file_pickers.h"
#include "widgets/gym/gym_invite_sheets.h"
#include "widgets/layout.h"
#include "widgets/media/photo_source_menu.h"
#include "widgets/tinted_box.h"

#include <QByteArray>
#include <QDate>
#include <QFont>
#include <QHBoxLayout>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

using enrol_ui::enrolDate;
using enrol_ui::enrolField;
using enrol_ui::enrolHeading;
using enrol_ui::enrolNote;
using enrol_ui::enrolTile;

// ---- step 0: photo and identity ------------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepInfo() {
    // Builds the page from m_state and gives each field the address of the m_state member it
    // edits. Typing goes through changed(), while a new photo needs rebuild(), because the circle
    // is painted only here.
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    QPointer<ClientRegistrationWizard> self(this);
    const auto touched = [self] {
        if (self) self->changed();
    };

    // The photo circle, the anchor of the source menu.
    auto* photo = new TintedBox({.fill = ClientColors::inkA(0.05), .border = ClientColors::border(), .borderWidth = 1.5, .radius = 44});
    photo->setObjectName(QStringLiteral("enrolPhoto"));
    photo->setAccessibleName(m_state.profilePhoto ? QStringLiteral("Cambia la foto del cliente") : QStringLiteral("Scatta la foto del cliente"));
    // The side of 88 is twice the radius of 44, which makes the box a circle. The margins of 4 on
    // each side leave 80 inside, the side used for the picture below.
    photo->setFixedSize(px(88), px(88));
    photo->setCursor(Qt::PointingHandCursor);
    auto* inner = new QVBoxLayout(photo);
    inner->setContentsMargins(px(4), px(4), px(4), px(4));
    if (m_state.profilePhoto) {
        const QString data = *m_state.profilePhoto;
        QImage image;
        // Only the part after the last comma is decoded: "data:image/jpeg;base64,AAAA" gives
        // "AAAA". Without a comma lastIndexOf() returns -1, so mid(0) takes the whole string as
        // Base64.
        image.loadFromData(QByteArray::fromBase64(data.mid(data.lastIndexOf(QLatin1Char(',')) + 1).toLatin1()));
        auto* picture = new QLabel();
        picture->setObjectName(QStringLiteral("enrolPhotoImage"));
        const int side = px(80);
        QPixmap round(side, side);
        // A new QPixmap has undefined content. It is made transparent first, so the corners
        // outside the circular clip let the box show through.
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, side, side));
        p.setClipPath(clip);
        p.drawImage(QRectF(0, 0, side, side), image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        // Painting must be finished before the label takes its copy of the pixmap.
        p.end();
        picture->setPixmap(round);
        inner->addWidget(picture, 0, Qt::AlignCenter);
    } else {
        inner->addWidget(new AppGlyphIcon(AppIcons::profile, 34, ClientColors::textSecondary()), 0, Qt::AlignCenter);
    }
    photo->setOnTap([self] {
        if (self) platform::runDetached(self->pickProfilePhoto());
    });
    // The anchor is renewed at each build, so the menu opened by pickProfilePhoto() hangs from the
    // circle now on the page and not from one built earlier.
    m_photoAnchor = photo;
    column->addWidget(photo, 0, Qt::AlignHCenter);
    QLabel* caption = enrolNote(m_state.profilePhoto ? QStringLiteral("Tocca per cambiare") : QStringLiteral("Tocca per scattare foto"));
    caption->setObjectName(QStringLiteral("enrolPhotoCaption"));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);

    // In this mode the person already has an account: the picker box is added, and the email and
    // username fields further down are left out, together with the note about a temporary
    // password.
    if (m_state.existingAccountMode) column->addWidget(buildAccountBox());

    using Cap = IdentityTextField::Capitalise;
    // A required field: once "Avanti" was refused, marked while it is empty.
    const auto required = [this](IdentityTextField* field, const QString* value) {
        // Nothing is marked until missingShown is set, so a fresh form shows no errors. After that
        // a value of blanks counts as empty: "  " is marked and "Rossi" is not. The test reads the
        // m_state value and not the line edit, so it depends on that value having been updated
        // first.
        const auto mark = [this, field, value] { field->setMissing(m_state.missingShown && value->trimmed().isEmpty()); };
        // Run once by hand, because a page rebuilt after a refusal must show its marks before
        // anyone types.
        mark();
        // Connected after enrolField() has returned: Qt calls slots in the order of connection, so
        // handlers made in there run before this one reads the value. With the field as context,
        // the connection ends when the field is destroyed.
        connect(field->lineEdit(), &QLineEdit::textChanged, field, mark);
        return field;
    };
    column->addWidget(required(enrolField({.label = QStringLiteral("Cognome *"), .capitalise = Cap::words}, &m_state.lastName, touched,
                                          QStringLiteral("enrolLastName")),
                               &m_state.lastName));
    column->addWidget(required(enrolField({.label = QStringLiteral("Nome *"), .capitalise = Cap::words}, &m_state.firstName, touched,
                                          QStringLiteral("enrolFirstName")),
                               &m_state.firstName));
    column->addWidget(required(enrolField({.label = QStringLiteral("Numero di telefono *")}, &m_state.phone, touched, QStringLiteral("enrolPhone")),
                               &m_state.phone));
    if (!m_state.existingAccountMode)
        column->addWidget(enrolField({.label = QStringLiteral("Email (opzionale)")}, &m_state.email, touched, QStringLiteral("enrolEmail")));
    // The birth date is not wrapped in required(), so leaving it empty is never marked here; the
    // helper text only says what it is needed for.
    IdentityTextField* birth = enrolField({.label = QStringLiteral("Data di Nascita"), .hint = QStringLiteral("AAAA-MM-GG"),
                                           .helper = QStringLiteral("Necessario per tessera EPS"), .onTap = birthDatePicker(QDate(2000, 1, 1))},
                                          &m_state.birthDate, touched, QStringLiteral("enrolBirthDate"));
    column->addWidget(birth);
    if (!m_state.existingAccountMode) {
        column->addWidget(required(enrolField({.label = QStringLiteral("Username *")}, &m_state.username, touched, QStringLiteral("enrolUsername")),
                                   &m_state.username));
        column->addWidget(enrolNote(QStringLiteral("Una password temporanea verrà generata automaticamente.")));
    }
    column->addStretch();
    return page;
}

// Shows the search for an existing account, with a way back to normal enrolment and a way out to a
// remote invitation. The lambda below decides, for each account found, whether it can be chosen.
QWidget* ClientRegistrationWizard::buildAccountBox() {
    const QColor violet(0xFFA78BFA);
    QColor fill = violet;
    fill.setAlphaF(0.10f);
    QColor edge = violet;
    edge.setAlphaF(0.45f);
    auto* box = new TintedBox({.fill = fill, .border = edge, .borderWidth = 1, .radius = 14});
    box->setObjectName(QStringLiteral("enrolAccountBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(px(14), px(12), px(14), px(12));
    column->setSpacing(px(8));
    QPointer<ClientRegistrationWizard> self(this);
    auto* head = new QHBoxLayout();
    head->addWidget(enrolHeading(QStringLiteral("Account Movara Fit esistente"), 14), 1);
    auto* leave = new AppActionButton(QStringLiteral("Annulla"), [self] {
        if (self) self->setExistingAccountMode(false);
    });
    leave->setObjectName(QStringLiteral("enrolAccountLeave"));
    head->addWidget(leave);
    column->addLayout(head);
    column->addWidget(enrolNote(QString::fromUtf8("Compila la registrazione come sempre: anagrafica, documento e piano finiscono sul suo "
                                                  "account, che resta il suo — nessuna nuova password.")));
    addAccountPicker(column, QStringLiteral("enrolAccount"), [](enrol_ui::EnrolAccountRow& spec, const QJsonObject& account) {
        // Only a JSON true counts. A missing key, null, 1 or the string "true" all compare
        // unequal, so an account without these keys is treated as free to enrol.
        const bool member = account.value(QLatin1StringView("is_member_of_this_gym")) == QJsonValue(true);
        // Membership here takes precedence. An account with both values true gets only the message
        // about renewal; one with has_gym alone gets the message about another gym. With neither,
        // no status is set.
        const bool elsewhere = !member && account.value(QLatin1StringView("has_gym")) == QJsonValue(true);
        spec.statusName = QStringLiteral("enrolAccountWarning");
        if (member || elsewhere)
            spec.status = member ? QString::fromUtf8("Già membro di questa palestra — usa il rinnovo dal CRM")
                                 : QStringLiteral("Iscritto a un'altra palestra");
        spec.statusColor = ClientColors::danger();
        // Both warnings also block the choice: somebody who already belongs to a gym, this one or
        // another, cannot be enrolled from this list.
        spec.selectable = !(member || elsewhere);
    });
    auto* invite = new AppActionButton(QString::fromUtf8("Non è allo sportello? Invia un invito a distanza"), [self] {
        if (!self) return;
        // Host and container are taken out before closeWizard(), so that nothing after it goes
        // through self. The host is held in a QPointer, and if it has gone as well the invitation
        // sheet is simply not opened.
        QPointer<QWidget> host = self->m_host;
        core::ProviderContainer* container = &self->m_container;
        self->closeWizard();
        if (host) platform::runDetached(showInviteExistingUserSheet(host.data(), *container));
    });
    invite->setObjectName(QStringLiteral("enrolAccountInvite"));
    column->addWidget(invite, 0, Qt::AlignRight);
    return box;
}

// Looks up the typed username or email and ends in one of four ways: text too short, no answer to
// show, rows (possibly none) or a failure message. Results and message live in m_state, hence the
// rebuild() once they are set.
QCoro::Task<void> ClientRegistrationWizard::searchExistingUser() {
    const QString text = m_state.accountQuery.trimmed();
    // The length is measured after trimming: "ab " counts as 2 and is refused without a request,
    // while "abc" goes through. Old rows are cleared here so they do not stand beside a text that
    // was never searched.
    if (text.size() < 3) {
        m_state.accountSearchMessage = QStringLiteral("Digita username o email completi");
        m_state.accountResults.clear();
        rebuild();
        co_return;
    }
    // Cleared before the wait, so an earlier message is not left behind when this search finds
    // rows; the success branch sets a message only for an empty list.
    m_state.accountSearchMessage.reset();
    const std::optional<SearchAnswer> answer =
        co_await runSearch(&m_accountSearch, &m_state.accountSearching, &StaffService::searchUsersToInvite, text);
    // An empty optional means there is no answer for this call to apply, so it leaves without
    // touching any member.
    if (!answer) co_return;
    // Rows present but empty is a valid answer, not a failure, and gets its own wording because
    // the search wants exact matches. On a real failure only the message is set here;
    // accountResults is not changed.
    if (answer->rows) {
        m_state.accountResults = *answer->rows;
        if (answer->rows->isEmpty())
            m_state.accountSearchMessage = QStringLiteral("Nessun account per \"") + text +
                                           QStringLiteral("\". Username o email devono essere esatti.");
    } else {
        m_state.accountSearchMessage = QStringLiteral("Ricerca non riuscita: ") + answer->failure;
    }
    rebuild();
}

// Asks for a source, gets the bytes from the webcam or a file, and turns them into the data URL
// kept in profilePhoto. That member is written only at the end, so cancelling or failing on the
// way keeps the current photo.
QCoro::Task<void> ClientRegistrationWizard::pickProfilePhoto() {
    QPointer<ClientRegistrationWizard> self(this);
    PhotoSourceMenuOptions options;
    options.cameraSubtitle = QStringLiteral("Usa la webcam del PC");
    QCoro::Task<std::optional<PhotoSource>> menu = showPhotoSourceMenu(this, m_photoAnchor, options);
    const std::optional<PhotoSource> source = co_await std::move(menu);
    if (!self || !source) co_return;
    // The phone route stores its own result and rebuilds, so the code below, which expects bytes
    // and a name, is not used for it.
    if (*source == PhotoSource::qr) {
        co_await startRemotePhotoSnap();
        co_return;
    }
    std::optional<QByteArray> bytes;
    QString name;
    if (*source == PhotoSource::camera) {
        try {
            QCoro::Task<std::optional<QByteArray>> shot = capturePhotoForChat(this);
            bytes = co_await std::move(shot);
            // A webcam shot has no file name, so one is supplied for registrationPhotoFromFile(),
            // which takes a name along with the bytes.
            name = QStringLiteral("webcam.jpg");
        } catch (...) {
            co_return;  // a camera that cannot be opened leaves the photo as it is
        }
    } else if (const std::optional<PickedMedia> picked = pickImageCompat(80, 600.0, 600.0)) {
        bytes = picked->bytes;
        name = picked->name;
    }
    // Covers a shot or a file choice that was cancelled, and a wizard deleted while the camera was
    // open. Neither needs a message.
    if (!self || !bytes) co_return;
    const std::optional<QString> data = enrolment::registrationPhotoFromFile(*bytes, name);
    // There were bytes, but no photo could be made from them, so here staff do get a message,
    // unlike after a cancelled choice.
    if (!data) {
        toast(QStringLiteral("Foto non leggibile"), true);
        co_return;
    }
    m_state.profilePhoto = *data;
    rebuild();
}

QCoro::Task<void> ClientRegistrationWizard::startRemotePhotoSnap() {
    QPointer<ClientRegistrationWizard> self(this);
    std::shared_ptr<StaffService> service = m_container.read(staffServiceProvider);
    PhoneHandoffSetup setup = photoHandoffSetup(service);
    // The phone's data goes into profilePhoto as it arrives, without passing through
    // registrationPhotoFromFile(). This is the place where it is tested for being a decodable
    // image, and it must be set before setup is moved away on the next line.
    setup.accepts = [](const QString& data) { return enrolment::isDecodableImageDataUrl(data); };
    QCoro::Task<PhoneHandoffResult> handoff = runPhoneHandoff(this, service->createPhotoSnapSession(), std::move(setup));
    const PhoneHandoffResult result = co_await std::move(handoff);
    // Minutes may pass while the phone is in use. A wizard deleted or closed in that time gets
    // neither the photo nor a toast.
    if (!self || m_closed) co_return;
    if (result.kind == PhoneHandoffResult::Kind::data) {
        m_state.profilePhoto = result.data;
        rebuild();
        co_return;
    }
    toastHandoff(result, QStringLiteral("Foto non leggibile"), QStringLiteral("Il telefono non ha inviato nessuna foto"));
}

// ---- step 1: sports-body card data ---------------------------------------------------------------------------

QWidget* ClientRegistrationWizard::buildStepCard() {
    // Lays out the optional card data. Two parts depend on other answers: the foreign switch swaps
    // the fiscal code for an identity document through a full rebuild(), and the country of birth
    // swaps just the province row through fillBirthProvince().
    auto* page = new QWidget();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(px(24), px(8), px(24), px(16));
    column->setSpacing(px(12));
    QPointer<ClientRegistrationWizard> self(this);
    const auto touched = [self] {
        if (self) self->changed();
    };
    using Cap = IdentityTextField::Capitalise;
    const QString eps = kEpsHelperText;

    TintedBox* info = enrolTile();
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(px(14), px(12), px(14), px(12));
    auto* infoHead = new QHBoxLayout();
    infoHead->addWidget(enrolHeading(QStringLiteral("Dati per la tessera EPS"), 14), 1);
    auto* skip = new AppActionButton(QStringLiteral("Salta"), [self] {
        if (!self) return;
        // Skipping only moves the step forward. Whatever was already typed on this page stays in
        // m_state, and nothing is checked.
        self->m_state.step = enrolment::kDocument;
        self->rebuild();
    });
    skip->setObjectName(QStringLiteral("enrolCardSkip"));
    infoHead->addWidget(skip);
    infoColumn->addLayout(infoHead);
    infoColumn->addWidget(enrolNote(QString::fromUtf8("Tutti i campi sono opzionali oggi. I campi marcati \"Necessario per tessera EPS\" "
                                                      "servono per emettere la tessera — senza, dovrai completarli dal dossier "
                                                      "prima dell'emissione.")));
    column->addWidget(info);

    auto* foreign = new QHBoxLayout();
    auto* foreignTexts = new QVBoxLayout();
    foreignTexts->addWidget(ui::text(QStringLiteral("Socio straniero senza CF italiano"), ui::TextStyle::of(14, 600, ClientColors::textPrimary())));
    foreignTexts->addWidget(enrolNote(QString::fromUtf8("Attiva per acquisire documento identità invece del CF")));
    foreign->addLayout(foreignTexts, 1);
    auto* toggle = new AppSwitch(m_state.foreignNoFiscalCode);
    toggle->setObjectName(QStringLiteral("enrolForeign"));
    toggle->setOnToggled([self](bool on) {
        if (!self) return;
        // Only the flag changes, so a fiscal code or document number already entered is kept and
        // shows again when the switch is turned back. The rebuild is needed because different
        // widgets are built for each position.
        self->m_state.foreignNoFiscalCode = on;
        self->rebuild();
    });
    foreign->addWidget(toggle);
    column->addLayout(foreign);

    if (m_state.foreignNoFiscalCode) {
        auto* block = new ForeignIdentityBlock(
            m_state.idDocType,
            [self](std::optional<QString> type) {
                if (!self) return;
                self->m_state.idDocType = type;
                self->changed();
            },
            [self] {
                if (!self) return;
                AppDatePickerOptions o;
                // The picker starts at today, so an expired document cannot be chosen with it. It
                // ends 5475 days ahead, which is 15 times 365, and opens 365 days ahead.
                o.first = QDate::currentDate();
                o.last = QDate::currentDate().addDays(5475);
                o.initial = QDate::currentDate().addDays(365);
                // The lambda captures nothing on purpose: wizard and options are parameters, which
                // a coroutine copies into its own frame. Captures would belong to the temporary
                // lambda object, which is destroyed at the end of this statement while the picker
                // is still open.
                platform::runDetached([](QPointer<ClientRegistrationWizard> w, AppDatePickerOptions o) -> QCoro::Task<void> {
                    QCoro::Task<std::optional<QDate>> picking = showAppDatePicker(w.data(), o);
                    const std::optional<QDate> d = co_await std::move(picking);
                    if (!w || !d) co_return;
                    // The date is written to m_state and not to the field, so the rebuild is what
                    // brings it on screen, where bind() below fills the expiry field.
                    w->m_state.idDocExpiry = enrolDate(*d);
                    w->rebuild();
                }(self, o));
            },
            client_record::countryNames());
        block->setObjectName(QStringLiteral("enrolForeignBlock"));
        const auto bind = [&](QLineEdit* edit, QString* target) {
            // The text is put in before the connection exists, so filling the fields during a
            // build does not count as an edit.
            edit->setText(*target);
            connect(edit, &QLineEdit::textChanged, block, [self, edit, target] {
                *target = edit->text();
                if (self) self->changed();
            });
        };
        bind(block->numberField()->lineEdit(), &m_state.idDocNumber);
        bind(block->expiryField()->lineEdit(), &m_state.idDocExpiry);
        bind(block->residenceField()->lineEdit(), &m_state.residenceCountry);
        column->addWidget(block);
    } else {
        // A length of 16 is that of a full code, as in the hint RSSMRA85M01H501Z. A shorter one
        // can be typed, and nothing on this page refuses it.
        column->addWidget(enrolField({.label = QStringLiteral("Codice Fiscale"), .hint = QStringLiteral("es. RSSMRA85M01H501Z"),
                                      .helper = eps, .capitalise = Cap::characters, .maxLength = 16},
                                     &m_state.fiscalCode, touched, QStringLiteral("enrolFiscalCode")));
    }

    column->addWidget(ui::text(QStringLiteral("Sesso"), ui::TextStyle::of(13, 600, ClientColors::textSecondary())));
    auto* genders = new QHBoxLayout();
    genders->setSpacing(px(8));
    for (const auto& [value, label] : {std::pair{"male", "Maschio"}, std::pair{"female", "Femmina"}}) {
        // The English word is what gets stored and compared, and it also ends the object name, as
        // in enrolGender_male. The Italian label is only for display, so it can be reworded
        // without affecting saved data.
        const QString v = QString::fromLatin1(value);
        auto* seg = new GenderSegment(QString::fromUtf8(label), m_state.gender == v, [self, v] {
            if (!self) return;
            // A second tap on the chosen segment clears the answer, which lets an optional field
            // go back to unset. An empty optional equals neither word, so then no segment is
            // highlighted. The rebuild below is what updates both segments together.
            if (self->m_state.gender == v)
                self->m_state.gender.reset();
            else
                self->m_state.gender = v;
            self->rebuild();
        });
        seg->setObjectName(QStringLiteral("enrolGender_") + v);
        genders->addWidget(seg, 1);
    }
    column->addLayout(genders);
    column->addWidget(enrolNote(eps));
    column->addWidget(enrolField({.label = QStringLiteral("Luogo di nascita"), .hint = QStringLiteral("Comune / città"), .helper = eps,
                                  .capitalise = Cap::words},
                                 &m_state.birthPlace, touched, QStringLiteral("enrolBirthPlace")));
    auto* country = new CountryAutocompleteField(client_record::countryNames(), QStringLiteral("Nazione di nascita"),
                                                 QString::fromUtf8("es. Italia, Romania, Germania…"), eps, m_state.birthCountry);
    country->setObjectName(QStringLiteral("enrolBirthCountry"));
    connect(country->lineEdit(), &QLineEdit::textChanged, country, [self, country] {
        if (!self) return;
        // The old answer must be read before birthCountry is overwritten. Taken afterwards, both
        // sides of the comparison would use the new text and the province row would never be
        // swapped.
        const bool before = enrolment::bornInItaly(self->m_state.birthCountry);
        self->m_state.birthCountry = country->text();
        enrolment::onCountryOfBirthChanged(self->m_state);
        // The row is refilled only when the answer flips, not at each keystroke: typing on from
        // one foreign name to another leaves it alone. Refilling this one box, instead of calling
        // rebuild(), also keeps the country field in place while somebody is typing in it.
        if (before != enrolment::bornInItaly(self->m_state.birthCountry)) self->fillBirthProvince();
        self->changed();
    });
    column->addWidget(country);
    // The row has a host of its own, so its content can be replaced without disturbing the order
    // of the other fields in the column. The box has to be assigned before fillBirthProvince() is
    // called, which does nothing without it.
    auto* provinceHost = new QWidget();
    m_birthProvinceBox = new QVBoxLayout(provinceHost);
    m_birthProvinceBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(provinceHost);
    fillBirthProvince();

    column->addWidget(enrolHeading(QStringLiteral("Residenza"), 14));
    auto* street = new QHBoxLayout();
    street->setSpacing(px(8));
    street->addWidget(enrolField({.label = QStringLiteral("Indirizzo"), .helper = eps, .capitalise = Cap::words}, &m_state.address, touched,
                                 QStringLiteral("enrolAddress")),
                      3);
    street->addWidget(enrolField({.label = QStringLiteral("N.")}, &m_state.streetNumber, touched, QStringLiteral("enrolStreetNumber")), 1);
    column->addLayout(street);
    column->addWidget(enrolField({.label = QStringLiteral("Comune"), .helper = eps, .capitalise = Cap::words}, &m_state.city, touched,
                                 QStringLiteral("enrolCity")));
    auto* place = new QHBoxLayout();
    place->setSpacing(px(8));
    // No other widget on this page depends on the province of residence, so a choice is stored and
    // reported through changed() without a rebuild.
    auto* province = new ProvinceDropdown(QStringLiteral("Provincia"), eps, m_state.province, [self](std::optional<QString> code) {
        if (!self) return;
        self->m_state.province = code;
        self->changed();
    });
    province->setObjectName(QStringLiteral("enrolProvince"));
    place->addWidget(province, 2);
    // The postal code is edited as text of up to 5 characters. As a number, a code like 00100
    // would lose its leading zeros.
    place->addWidget(enrolField({.label = QStringLiteral("CAP"), .hint = QStringLiteral("00100"), .helper = eps, .maxLength = 5, .numeric = true},
                                &m_state.postalCode, touched, QStringLiteral("enrolPostalCode")),
                     1);
    column->addLayout(place);
    auto* citizenship = new CountryAutocompleteField(client_record::nationalityNames(), QStringLiteral("Cittadinanza"),
                                                     QString::fromUtf8("es. Italiana, Rumena, Tedesca…"), QString(), m_state.nationality);
    citizenship->setObjectName(QStringLiteral("enrolNationality"));
    // The field received its starting text in the constructor, before this connection, so building
    // the page does not report a change.
    connect(citizenship->lineEdit(), &QLineEdit::textChanged, citizenship, [self, citizenship] {
        if (!self) return;
        self->m_state.nationality = citizenship->text();
        self->changed();
    });
    column->addWidget(citizenship);
    column->addWidget(enrolNote(QStringLiteral("Default: Italiana. Modifica solo per soci di altre nazionalità.")));
    column->addStretch();
    return page;
}

// Puts either the province dropdown or a note into the box, going by the birthCountry held in
// m_state. Callers must therefore store a new country first; the change handler in buildStepCard()
// does so.
void ClientRegistrationWizard::fillBirthProvince() {
    // There is no box until the card page has been built, and then there is nothing to fill.
    if (!m_birthProvinceBox) return;
    // The earlier widget has to go first, or each switch of country would add another row below
    // the last.
    ui::clear(m_birthProvinceBox);
    QPointer<ClientRegistrationWizard> self(this);
    if (enrolment::bornInItaly(m_state.birthCountry)) {
        auto* dropdown = new ProvinceDropdown(QStringLiteral("Provincia di nascita"), kEpsHelperText, m_state.birthProvince,
                                              [self](std::optional<QString> code) {
                                                  if (!self) return;
                                                  // The dropdown already shows the new choice, so it
                                                  // is enough to store it. The chosen province is also
                                                  // what the dropdown starts from if the box is filled
                                                  // again.
                                                  self->m_state.birthProvince = code;
                                                  self->changed();
                                              });
        dropdown->setObjectName(QStringLiteral("enrolBirthProvince"));
        m_birthProvinceBox->addWidget(dropdown);
    } else {
        // For a birth abroad there is nothing to enter, so an explanation takes the place of the
        // dropdown. This branch only displays; it does not change birthProvince.
        QLabel* note = enrolNote(QString::fromUtf8("Provincia di nascita non applicabile per soci nati all'estero — l'EPS userà la "
                                                   "Nazione di nascita."));
        note->setObjectName(QStringLiteral("enrolBirthAbroad"));
        QFont f = note->font();
        f.setItalic(true);
        note->setFont(f);
        m_birthProvinceBox->addWidget(note);
    }
}
