/*
 * Builds the registration form's widgets and turns a submission into a session call, with the
 * check functions kept free of widgets so that they work on an Input and a date. A submission
 * reads the fields into an Input, looks up an invite code if one was typed, runs the checks that
 * fit the path and then asks the auth notifier to accept the invitation or register the account. A
 * code that belongs to a trainer link is stored as a pending intent and the registration goes on
 * as a client. The submission, the lookup and the date picker are coroutines, so the form can be
 * destroyed while they wait; a QPointer taken at the start is tested before members are used
 * again.
 */
#include "screens/auth/register_form.h"

#include "services/trainer_invite_flow.h"

#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/clock.h"
#include "core/http_types.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "providers/auth_notifier.h"
#include "providers/auth_provider.h"
#include "providers/session_providers.h"
#include "screens/auth/auth_frame.h"
#include "services/api_client.h"
#include "platform/crash_reporting.h"
#include "widgets/account/legal_pages.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/date_picker.h"
#include "widgets/focus_ring.h"
#include "widgets/layout.h"
#include "widgets/password_field.h"
#include "widgets/plain_text.h"
#include "widgets/external_links.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace registration {

// Expects the name already trimmed and lowercased. The pattern covers length and alphabet, the
// other tests cover where dots may stand: "mario.rossi" passes, "mario..rossi" matches the pattern
// but fails on the double dot, and "mario." fails on its end.
bool usernameValid(const QString& u) {
    static const QRegularExpression re(QStringLiteral("^[a-z0-9_.]{3,30}$"));
    return re.match(u).hasMatch() && !u.startsWith(QLatin1Char('.')) && !u.endsWith(QLatin1Char('.')) &&
           !u.contains(QLatin1String(".."));
}

// Takes the difference of the years and subtracts one while this year's birthday is still ahead.
// Born 5 March 2010, on 4 March 2024 the result is 14 - 1 = 13, and on 5 March it is 14. Someone
// born on 29 February turns a year older on 1 March in a common year.
int ageInYears(const QDate& birth, const QDate& today) {
    int age = today.year() - birth.year();
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --age;
    return age;
}

// The form that goes into the request as dateOfBirth, so it must not follow the display language.
// The zero padding keeps the width fixed for one-digit months and days.
QString birthDateText(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// What the birth date field displays. It is never parsed back, because the submission takes the
// date from m_birthDate.
QString birthDateLabel(const QDate& d) {
    return QStringLiteral("%1/%2/%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
}

namespace {
QString usernameError() {
    return AppLang::t(QStringLiteral(
        "Username non valido. Usa 3\u201330 caratteri minuscoli, numeri, \"_\" o \".\" (no spazi n\u00e9 simboli)."));
}
// The checks judge this normalised name, so "Mario" typed with a capital is accepted as "mario".
// _register applies the same trimming and lowercasing to the name it sends; change both together,
// or a name could be checked in one form and sent in another.
QString username(const Input& in) {
    return in.username.trimmed().toLower();
}
// For what the user has simply not filled in: checkToast shows it as a notice, while failure()
// below leads to an error toast.
CheckFailure plain(const QString& italian) {
    return CheckFailure{AppLang::t(italian), false};
}
CheckFailure failure(const QString& italian) {
    return CheckFailure{AppLang::t(italian), true};
}
}  // namespace

// Stops at the first failure, so the order decides which message the user sees when several fields
// are wrong. The role and the two codes are not looked at here.
std::optional<CheckFailure> normalCheck(const Input& in, const QDate& today) {
    // Tests the raw text. A username made of spaces gets past this line and is then refused by the
    // next one with the format message, since it trims to nothing.
    if (in.username.isEmpty() || in.password.isEmpty()) return plain(QStringLiteral("Username e password sono obbligatori"));
    if (!usernameValid(username(in))) return CheckFailure{usernameError(), false};
    const QString email = in.email.trimmed();
    if (email.isEmpty()) return failure(QStringLiteral("Inserisci un'email valida per la verifica account"));
    static const QRegularExpression emailRe(QStringLiteral("^[\\w.+-]+@[\\w-]+\\.[\\w.-]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (!emailRe.match(email).hasMatch()) return failure(QStringLiteral("Email non valida"));
    if (!in.termsAccepted) return failure(QStringLiteral("Devi accettare i Termini e la Privacy Policy per continuare"));
    if (!in.healthDataConsent)
        return failure(QStringLiteral("Devi acconsentire al trattamento dei dati sanitari per usare le funzioni fitness"));
    if (in.password != in.confirmation) return failure(QStringLiteral("Le password non corrispondono"));
    // The length is counted in UTF-16 units and the password is not trimmed, so spaces at either
    // end count.
    if (in.password.size() < 8) return failure(QStringLiteral("La password deve avere almeno 8 caratteri"));
    // Must come before the age check, which dereferences the date. _register also relies on it
    // when it formats the date for the request.
    if (!in.birthDate) return failure(QStringLiteral("Inserisci la tua data di nascita"));
    // Repeats the limit the picker sets, because setBirthDate is public and accepts any date. The
    // 14th birthday itself passes.
    if (ageInYears(*in.birthDate, today) < 14)
        return failure(QStringLiteral("Devi avere almeno 14 anni per registrarti. Per gli utenti pi\u00f9 giovani \u00e8 "
                                         "richiesto il consenso di un genitore \u2014 contattaci."));
    return std::nullopt;
}

// The checks for a code that is not a trainer link. No birth date is asked for, as
// acceptTrainerInvite is given just the code, e-mail, password and username. The e-mail must be
// non-empty but its format is not tested here, and the terms come last instead of before the
// passwords.
std::optional<CheckFailure> inviteCheck(const Input& in) {
    if (in.username.isEmpty() || in.password.isEmpty()) return plain(QStringLiteral("Username e password sono obbligatori"));
    if (!usernameValid(username(in))) return CheckFailure{usernameError(), false};
    if (in.email.trimmed().isEmpty()) return failure(QStringLiteral("Inserisci un'email per la verifica account"));
    if (in.password != in.confirmation) return failure(QStringLiteral("Le password non corrispondono"));
    if (in.password.size() < 8) return failure(QStringLiteral("La password deve avere almeno 8 caratteri"));
    if (!in.termsAccepted) return failure(QStringLiteral("Devi accettare i Termini e la Privacy Policy per continuare"));
    return std::nullopt;
}

}  // namespace registration

namespace {


// A tick row: a 20 × 20 box and its text; a tap anywhere flips it.
class ConsentTick : public QAbstractButton {
public:
    // Takes over the label as its child. The box has no widget of its own: the layout leaves room
    // for it and paintEvent draws it there.
    ConsentTick(QLabel* label, QWidget* parent) : QAbstractButton(parent), m_label(label) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label->text());
        label->setParent(this);
        label->setWordWrap(true);
        // The first line of text sits level with the 20 px box.
        label->setContentsMargins(0, std::max(0, (px(20) - label->fontMetrics().lineSpacing()) / 2), 0, 0);
        // The label keeps receiving the mouse so that links inside its text can be clicked.
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, px(2), 0, px(2));
        // 20 for the box plus a gap of 10 before the text; the width must stay in step with the
        // box in paintEvent.
        row->addSpacing(px(20 + 10));
        row->addWidget(label, 1);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QSize(px(30), px(24))); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    // The text wraps, so a narrower row needs more height; without this the parent layout would
    // not ask heightForWidth and long consents could be cut.
    bool hasHeightForWidth() const override { return true; }
    // The floor of 24 is the box of 20 with the margins of 2 above and below, for a text shorter
    // than the box.
    int heightForWidth(int w) const override { return std::max(layout()->heightForWidth(w), px(24)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset by half a pixel so the outline is centred on pixel centres. With px() at 1:1 the
        // box runs from 0.5 to 19.5 across and from 2.5 to 21.5 down.
        const QRectF box(0.5, px(2) + 0.5, px(20) - 1, px(20) - 1);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppColors::primary());
            p.drawRoundedRect(box, px(5), px(5));
            p.setPen(QPen(Qt::white, pxF(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPolygonF check;
            // The corners are fractions of the box, so the mark scales with it. For a box 19 wide
            // at (0.5, 2.5) the stroke goes from about (5.3, 12) down to (8.7, 15.8) and up to
            // (14.9, 8.2).
            check << QPointF(box.left() + box.width() * 0.25, box.center().y())
                  << QPointF(box.left() + box.width() * 0.43, box.top() + box.height() * 0.7)
                  << QPointF(box.left() + box.width() * 0.76, box.top() + box.height() * 0.3);
            p.drawPolyline(check);
        } else {
            p.setPen(QPen(AuthShell::fieldIconColor(), pxF(1.5)));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, px(5), px(5));
        }
        if (focus_ring::visible(this)) focus_ring::paint(p, box.adjusted(-pxF(3), -pxF(3), pxF(3), pxF(3)), pxF(7));
    }
    // Both focus handlers report to focus_ring, whose visible() decides in paintEvent whether the
    // ring is drawn.
    void focusInEvent(QFocusEvent* e) override {
        focus_ring::noteFocus(this, e);
        QAbstractButton::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        focus_ring::noteFocus(this, e);
        QAbstractButton::focusOutEvent(e);
    }

private:
    QLabel* m_label;
};

QLabel* helpText(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px(12));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, authkit::secondaryColor());
    l->setPalette(pal);
    return l;
}

// Joins field and help in one widget, so the page can place or hide them together. The layout
// makes both children of the returned box.
QWidget* withHelp(QLineEdit* field, QLabel* help, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(4));
    col->addWidget(field);
    col->addWidget(help);
    return box;
}

QLineEdit* lineField(const QString& objectName, const QString& hint, QWidget* parent) {
    auto* f = new QLineEdit(parent);
    f->setObjectName(objectName);
    f->setPlaceholderText(hint);
    return f;
}

// The birth date: drawn as the other fields are (the hint while empty), read
// only, opening the picker instead of taking text.
class BirthDateField : public QLineEdit {
public:
    // The callback is run by a left click or by one of the opening keys; the field itself never
    // changes its text, which the form sets through setBirthDate.
    BirthDateField(std::function<void()> open, QWidget* parent) : QLineEdit(parent), m_open(std::move(open)) {
        setReadOnly(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setContextMenuPolicy(Qt::NoContextMenu);
    }

protected:
    // Press, double click and move are swallowed so the line edit places no cursor and selects no
    // text.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    // Opens on release and only if the pointer is still inside, so a press can be cancelled by
    // dragging away.
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_open) m_open();
    }
    // The opening keys do not reach QLineEdit, so Enter here emits no returnPressed and cannot
    // submit the form.
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Down:
        case Qt::Key_F4:
            e->accept();
            if (m_open) m_open();
            return;
        // Left unaccepted so that the field does not hold on to keyboard navigation.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            e->ignore();
            return;
        default:
            QLineEdit::keyPressEvent(e);
        }
    }

private:
    std::function<void()> m_open;
};

}  // namespace

// The widgets get the page as parent, as does this object, so their raw pointers need no deletion
// here. Order matters: setRole and setBirthDate touch fields created along the way and may be
// called only once those exist.
RegisterFormLogic::RegisterFormLogic(QWidget* page, core::ProviderContainer& container)
    : QObject(page), m_page(page), m_container(container) {
    m_roleSelector = new AuthSegmented(
        {{QStringLiteral("client"), AppLang::t(QStringLiteral("Cliente"))},
         {QStringLiteral("trainer"), QStringLiteral("Trainer")},
         {QStringLiteral("nutritionist"), AppLang::t(QStringLiteral("Nutrizionista"))}},
        m_role, [this](const QString& v) { setRole(v); }, page);
    m_roleSelector->setObjectName(QStringLiteral("registerRole"));

    m_username = lineField(QStringLiteral("registerUsername"), QStringLiteral("Username"), page);
    m_email = lineField(QStringLiteral("registerEmail"), QStringLiteral("Email"), page);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    authkit::addLeadingIcon(m_username, QStringLiteral("person"));
    authkit::addLeadingIcon(m_email, QStringLiteral("envelope"));

    m_password = new PasswordField(PasswordField::Look::plain, page);
    m_password->setObjectName(QStringLiteral("registerPassword"));
    m_password->setPlaceholderText(AppLang::t(QStringLiteral("Password (minimo 8 caratteri)")));
    authkit::addLeadingIcon(m_password, QStringLiteral("lock"));
    QAction* eye = m_password->addAction(authkit::revealIcon(true), QLineEdit::TrailingPosition);
    eye->setObjectName(QStringLiteral("registerPasswordToggle"));
    eye->setToolTip(AppLang::t(QStringLiteral("Mostra o nascondi la password")));
    connect(eye, &QAction::triggered, m_password, &PasswordField::toggleObscure);
    // The icon follows the field's own signal and not the click, so it stays right however the
    // masking changes.
    connect(m_password, &PasswordField::maskedChanged, eye, [eye](bool masked) { eye->setIcon(authkit::revealIcon(masked)); });

    m_confirm = new PasswordField(PasswordField::Look::plain, page);
    m_confirm->setObjectName(QStringLiteral("registerConfirm"));
    m_confirm->setPlaceholderText(AppLang::t(QStringLiteral("Conferma Password")));
    authkit::addLeadingIcon(m_confirm, QStringLiteral("shield-lock"));

    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, which is why _pickDateOfBirth guards itself against the form going away.
    m_birth = new BirthDateField([this] { _pickDateOfBirth(); }, page);
    m_birth->setObjectName(QStringLiteral("registerBirthDate"));
    m_birth->setPlaceholderText(AppLang::t(QStringLiteral("Data di nascita")));
    authkit::addLeadingIcon(m_birth, QStringLiteral("calendar-event"));
    setBirthDate(std::nullopt);

    m_gymCode = lineField(QStringLiteral("registerGymCode"), AppLang::t(QStringLiteral("Codice Palestra (opzionale)")), page);
    authkit::addLeadingIcon(m_gymCode, QStringLiteral("building"));
    m_gymHelp = helpText(AppLang::t(QStringLiteral("Lascia vuoto se sei un professionista indipendente")), page);
    m_gymBox = withHelp(m_gymCode, m_gymHelp, page);
    // In the two code fields Enter submits, while in the fields above it moves the focus on.
    connect(m_gymCode, &QLineEdit::returnPressed, this, &RegisterFormLogic::onEnter);

    m_inviteCode = lineField(QStringLiteral("registerInviteCode"), AppLang::t(QStringLiteral("Codice invito (opzionale)")), page);
    m_inviteCode->setMaxLength(8);
    authkit::addLeadingIcon(m_inviteCode, QStringLiteral("ticket-perforated"));
    QFont mono(QStringLiteral("SFMono-Regular"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(px(15));
    mono.setLetterSpacing(QFont::AbsoluteSpacing, pxF(1.5));
    m_inviteCode->setFont(mono);
    m_inviteCode->setInputMethodHints(Qt::ImhUppercaseOnly);
    // textEdited fires for the user's typing and not for setText, so the rewrite below does not
    // call this handler again. setText puts the cursor at the end, hence the saved position:
    // typing "x" in the middle of a code leaves the cursor after the "X".
    connect(m_inviteCode, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = m_inviteCode->cursorPosition();
            m_inviteCode->setText(t.toUpper());
            m_inviteCode->setCursorPosition(pos);
        }
        Q_EMIT changed();
    });
    connect(m_inviteCode, &QLineEdit::returnPressed, this, &RegisterFormLogic::onEnter);
    m_inviteBox = withHelp(
        m_inviteCode, helpText(AppLang::t(QStringLiteral("Codice ricevuto dalla palestra o dal tuo trainer (dal suo link invito)")), page),
        page);

    // Enter acts like Tab here. The field is its own context object, so the connection ends with
    // it.
    for (QLineEdit* f : {static_cast<QLineEdit*>(m_username), m_email, static_cast<QLineEdit*>(m_password),
                         static_cast<QLineEdit*>(m_confirm)})
        connect(f, &QLineEdit::returnPressed, f, [f] {
            if (QWidget* next = f->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
        });

    // The consent rows.
    const QString accent = AppColors::primary().name();
    // The translated pieces are escaped before they are joined into markup. The href values are
    // keys that _openLegalPage compares, not addresses; rename them in both places.
    auto* termsText = new QLabel;
    ui::setRichText(termsText, AppLang::t(QStringLiteral("Accetto i ")).toHtmlEscaped() +
                       QStringLiteral("<a href=\"terms\" style=\"color:%1\">%2</a>")
                           .arg(accent, AppLang::t(QStringLiteral("Termini di Servizio")).toHtmlEscaped()) +
                       QStringLiteral(" e la <a href=\"privacy\" style=\"color:%1\">Privacy Policy</a>.").arg(accent));
    connect(termsText, &QLabel::linkActivated, this, &RegisterFormLogic::_openLegalPage);
    auto* terms = new ConsentTick(termsText, page);
    terms->setObjectName(QStringLiteral("registerTerms"));
    auto* health = new ConsentTick(
        new QLabel(QStringLiteral("Acconsento esplicitamente al trattamento dei miei dati sanitari (peso, composizione corporea, "
                                  "certificati medici, allergie e simili) per le funzionalit\u00e0 di fitness e nutrizione, ai "
                                  "sensi dell'Art. 9 GDPR.")),
        page);
    health->setObjectName(QStringLiteral("registerHealth"));
    m_terms = terms;
    m_health = health;
    // The page can enable its button from registerConsentsGiven() each time a tick flips.
    for (QAbstractButton* b : {m_terms, m_health}) connect(b, &QAbstractButton::toggled, this, &RegisterFormLogic::changed);
    m_consents = new QWidget(page);
    auto* col = new QVBoxLayout(m_consents);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(10));
    col->addWidget(m_terms);
    col->addWidget(m_health);

    for (QLineEdit* f : {m_username, m_email, static_cast<QLineEdit*>(m_password), static_cast<QLineEdit*>(m_confirm),
                         m_birth, m_gymCode, m_inviteCode}) {
        QFont font = f->font();
        if (f != m_inviteCode) font.setPixelSize(px(15));
        f->setFont(font);
    }
    // Applies the starting role, which hides the gym help for a client. It has to come last, after
    // the selector and the help label exist.
    setRole(m_role);
}

RegisterFormLogic::~RegisterFormLogic() = default;

bool RegisterFormLogic::termsAccepted() const {
    return m_terms->isChecked();
}

bool RegisterFormLogic::healthDataConsent() const {
    return m_health->isChecked();
}

// Used by the selector and by _register when a code turns out to be a trainer's, so it also
// updates the selector. The gym help addresses professionals and is hidden for clients.
void RegisterFormLogic::setRole(const QString& role) {
    m_role = role;
    m_roleSelector->setSelected(role);
    m_gymHelp->setVisible(role != QLatin1String("client"));
    Q_EMIT changed();
}

// Keeps the stored date and the displayed text in step; set the date through here and not through
// the field.
void RegisterFormLogic::setBirthDate(std::optional<QDate> date) {
    m_birthDate = date;
    // Empty, the field shows its hint in the hint colour, as the others do.
    m_birth->setText(date ? registration::birthDateLabel(*date) : QString());
}

// Read from the session on each call, so there is no copy of the state here to go stale.
bool RegisterFormLogic::sessionLoading() const {
    return m_container.read(authProvider).status == AuthStatus::loading;
}

void RegisterFormLogic::onEnter() {
    // Enter runs the checks even while the button waits for the ticks, but
    // never starts a second registration while one is running.
    if (sessionLoading()) return;
    _register(false);
}

void RegisterFormLogic::submitRegister() {
    if (sessionLoading()) return;
    _register(false);
}

// Shows the session's error for a failed registration; _register therefore returns silently when
// it finds one after register_.
void RegisterFormLogic::onRegisterAuthChange(const AuthState& next) {
    if (next.error) showAppToast(m_page, *next.error, ToastOptions::errorIf(true));
}

namespace {

// A failed check: an error toast, or a notice for what is missing or malformed.
ToastOptions checkToast(const registration::CheckFailure& failure) {
    return failure.isError ? ToastOptions::errorIf(true) : ToastOptions::notice();
}

// The pending invite of a trainer link code typed in the form.
TrainerInviteIntent intentOf(const registration::TrainerLink& link) {
    // Carries the trainer's details to the store, from where the invitation can be accepted once
    // the client has an account. acceptOnSignIn is set because the user typed the code in this
    // form.
    TrainerInviteIntent intent;
    intent.inviteCode = link.code;
    intent.trainerName = link.trainerName;
    intent.trainerPicture = link.trainerPicture;
    intent.origin = QStringLiteral("manual");
    intent.acceptOnSignIn = true;
    return intent;
}

}  // namespace

// Asks the public endpoint whether the code is a trainer link. A failed request and a reply that
// is not an object both give none, and the caller goes on treating it as an ordinary code. The
// code is taken by value so that the coroutine owns it while it waits.
QCoro::Task<std::optional<registration::TrainerLink>> RegisterFormLogic::_lookupTrainerLinkCode(QString code) {
    std::optional<registration::TrainerLink> none;
    try {
        auto api = m_container.read(apiClientProvider);
        // Encoding keeps the typed text within one path segment: "A/B" is sent as "A%2FB".
        const QString path = QStringLiteral("/api/public/trainer-invite/") + QString::fromLatin1(QUrl::toPercentEncoding(code));
        const http::HttpResponse reply = co_await api->get(path);
        if (!reply.data.isObject()) co_return none;
        const QJsonObject map = reply.map();
        const QJsonObject trainer = map.value(QLatin1String("trainer")).toObject();
        registration::TrainerLink link;
        const QString replied = map.value(QLatin1String("code")).toString();
        // The server's spelling of the code wins; the typed one stands in when the reply has none.
        link.code = replied.isEmpty() ? code : replied;
        // An absent key leaves the optional empty. Without a trainer object both details stay
        // unset, yet the link still counts as found.
        if (trainer.contains(QLatin1String("name"))) link.trainerName = trainer.value(QLatin1String("name")).toString();
        if (trainer.contains(QLatin1String("picture"))) link.trainerPicture = trainer.value(QLatin1String("picture")).toString();
        co_return link;
    } catch (...) {
        co_return none;
    }
}

// Runs one submission. trainerCodeResolved is true on the second pass, after an invite code was
// recognised as a trainer link; it skips both lookups, so the recursion goes one level deep at
// most.
QCoro::Task<void> RegisterFormLogic::_register(bool trainerCodeResolved) {
    QPointer<RegisterFormLogic> alive(this);
    // The values are copied before the first wait, so typing during a lookup does not alter what
    // this pass checks and sends.
    registration::Input in;
    in.username = m_username->text();
    in.email = m_email->text();
    in.password = m_password->password();
    in.confirmation = m_confirm->password();
    in.termsAccepted = termsAccepted();
    in.healthDataConsent = healthDataConsent();
    in.birthDate = m_birthDate;
    const QString username = in.username.trimmed().toLower();
    const QString email = in.email.trimmed();
    QString gymCode = m_gymCode->text().trimmed();
    const QString inviteCode = m_inviteCode->text().trimmed().toUpper();

    // Both check functions begin with the same test, but here it runs before the lookup, so an
    // empty form causes no request.
    if (in.username.isEmpty() || in.password.isEmpty()) {
        showAppToast(m_page, AppLang::t(QStringLiteral("Username e password sono obbligatori")), ToastOptions::notice());
        co_return;
    }
    // An invite code takes precedence over the gym code: this branch always returns, either
    // through the second pass or after acceptTrainerInvite.
    if (!inviteCode.isEmpty() && !trainerCodeResolved) {
        const auto link = co_await _lookupTrainerLinkCode(inviteCode);
        if (!alive || !m_page) co_return;
        // The intent is stored and the role switched before the second pass, which reads the
        // fields afresh and goes through normalCheck as a client. Birth date and health consent
        // are therefore required on this path.
        if (link) {
            TrainerInviteIntentStore::instance().set(intentOf(*link));
            setRole(QStringLiteral("client"));
            co_await _register(true);
            co_return;
        }
        // These checks wait for the lookup because its answer decides which set applies.
        if (const auto error = registration::inviteCheck(in)) {
            showAppToast(m_page, error->text, checkToast(*error));
            co_return;
        }
        const bool ok = co_await m_container.notifier(authProvider).acceptTrainerInvite(inviteCode, email, in.password, username);
        if (ok || !alive || !m_page) co_return;
        // The session's own error is preferred; the general text covers a refusal that left none.
        const auto state = m_container.read(authProvider);
        const QString text = state.error ? *state.error : AppLang::t(QStringLiteral("Codice non valido o scaduto"));
        showAppToast(m_page, text, ToastOptions::errorIf(true));
        co_return;
    }
    if (const auto error = registration::normalCheck(in, core::Clock::instance().now().date())) {
        showAppToast(m_page, error->text, checkToast(*error));
        co_return;
    }
    // A trainer code may also be typed in the gym field. Codes have 8 characters, the same limit
    // the invite field has, so a gym code of another length costs no request.
    if (!trainerCodeResolved && gymCode.size() == 8) {
        const auto link = co_await _lookupTrainerLinkCode(gymCode);
        if (link) TrainerInviteIntentStore::instance().set(intentOf(*link));
        if (!alive || !m_page) co_return;
        if (link) {
            // Whatever role was chosen, a trainer link makes the user a client. The code is then
            // cleared so that it is not sent as a gym code.
            setRole(QStringLiteral("client"));
            gymCode.clear();
        }
    }
    // A pending trainer invite is accepted on its own once the client account exists.
    if (m_role == QLatin1String("client")) TrainerInviteIntentStore::instance().markAutoAccept();
    RegisterArgs args;
    args.dateOfBirth = registration::birthDateText(*in.birthDate);
    args.email = email;
    if (!gymCode.isEmpty()) args.gymCode = gymCode;
    args.healthDataConsent = in.healthDataConsent;
    args.password = in.password;
    args.role = m_role;
    args.username = username;
    // Copied because the selector stays usable during the wait, and the outcome below must be
    // judged by the role that was sent.
    const QString role = m_role;
    const bool ok = co_await m_container.notifier(authProvider).register_(args);
    if (ok || !alive || !m_page) co_return;
    const auto state = m_container.read(authProvider);
    // Not ok and without an error is the case left for the approval notice, shown to a
    // professional who gave a gym code.
    if (state.error) co_return;
    if (role != QLatin1String("client") && !gymCode.isEmpty()) {
        showAppToast(m_page, AppLang::t(QStringLiteral("Registrazione inviata. Il proprietario della palestra deve approvare il tuo "
                                                       "account prima che tu possa accedere.")));
        if (navigate) navigate(QStringLiteral("/login"));
    }
}

// On 10 June 2024 the range is 1 January 1924 to 10 June 2010, opening on 10 June 2006 when no
// date is set. The upper end matches the age check: that last day gives exactly 14.
AppDatePickerOptions RegisterFormLogic::birthDatePickerOptions(const QDate& today) const {
    AppDatePickerOptions options;
    options.first = QDate(today.year() - 100, 1, 1);
    options.last = today.addYears(-14);
    options.initial = m_birthDate ? *m_birthDate : today.addYears(-18);
    options.helpText = AppLang::t(QStringLiteral("Data di nascita"));
    options.cancelText = AppLang::t(QStringLiteral("Annulla"));
    options.confirmText = QStringLiteral("OK");
    return options;
}

QCoro::Task<void> RegisterFormLogic::_pickDateOfBirth() {
    QPointer<RegisterFormLogic> alive(this);
    const AppDatePickerOptions options = birthDatePickerOptions(core::Clock::instance().now().date());
    const std::optional<QDate> picked = co_await showAppDatePicker(m_page, options);
    // A dismissed picker returns none and leaves the earlier date in place.
    if (!alive || !m_page || !picked) co_return;
    setBirthDate(*picked);
}

void RegisterFormLogic::_openLegalPage(const QString& page) {
    // Only the two pages of the site the form links to.
    if (m_page && (page == QLatin1String("terms") || page == QLatin1String("privacy")))
        platform::runDetached(openLegalPage(m_page, page));
}
