/*
 * Runs the assistant chat: it shows the bound CoachChatNotifier's messages, sends questions with
 * an optional picture and carries out the actions on the cards under an answer. bindNotifier()
 * follows the notifier's changed signal; showConversation() then compares the state with the
 * cached m_rows and m_rowKeys, rebuilds what differs, and scrollToBottom() moves to the end. The
 * notifier is held weakly, so methods fetch it through notifier() and check for null. send() does
 * nothing until the disclaimer code has set m_disclaimerAccepted. Dialogs and pages are awaited in
 * coroutines that check a QPointer to the screen before touching it again.
 */
#include "screens/client/home/coach_chat_screen.h"

#include "config/app_colors.h"
#include "config/chat_font_scale.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/prefs.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/prefs.h"
#include "core/provider_container.h"
#include "core/router.h"
#include "icons/app_glyph.h"
#include "icons/named_icon.h"
#include "l10n/app_lang.h"
#include "models/coach_message.h"
#include "platform/crash_reporting.h"
#include "providers/auth_provider.h"
#include "providers/coach_chat_notifier.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "providers/trainer_service_provider.h"
#include "providers/veyla_prompt_provider.h"
#include "screens/shell/page_registry.h"
#include "services/trainer_service.h"
#include "utils/server_time.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_routes.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_full_details_sheet.h"
#include "widgets/coach/coach_action_card.h"
#include "widgets/coach/coach_bubbles.h"
#include "widgets/app_anim.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/elided_label.h"
#include "widgets/file_pickers.h"
#include "widgets/form_field.h"
#include "widgets/layout.h"
#include "widgets/shell/side_panel.h"
#include "widgets/shell/surface_openers.h"
#include "widgets/wrap_label.h"

#include <QBuffer>
#include <QFuture>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

#include <qcoro/qcorofuture.h>

// --- the composer's text field -------------------------------------------------

// One to four lines; Enter sends, Shift+Enter starts a new line.
class CoachComposerEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CoachComposerEdit(QWidget* parent = nullptr) : QPlainTextEdit(parent) {
        setObjectName(QStringLiteral("coachComposer"));
        // Tab moves the focus on instead of inserting a tab character, so keyboard users can leave
        // the composer.
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setPlaceholderText(AppLang::t(QStringLiteral("Chiedi qualcosa a Veyla…")));
        // The document's own margin is removed so that the style sheet's padding is the space
        // around the text; fitHeight() counts on that when it adds 18 px.
        document()->setDocumentMargin(0);
        restyle();
        connect(document(), &QTextDocument::contentsChanged, this, [this] { fitHeight(); });
        fitHeight();
    }
    void restyle() {
        const QColor fill = ClientColors::isLight() ? QColor(0xFFF2F2F2u) : ClientColors::fg(0.06);
        // The two colours go in with one arg() call; the chained calls then fill the lowest
        // placeholder still open, so their order must follow %3 to %7. HexArgb keeps the alpha of
        // the fill, which is translucent in the dark theme.
        setStyleSheet(QStringLiteral("QPlainTextEdit#coachComposer { background: %1; color: %2; border: none; border-radius: %3px;"
                                     " padding: %4px %5px; font-size: %6px; selection-background-color: %7; }")
                          .arg(fill.name(QColor::HexArgb), ClientColors::textPrimary().name(QColor::HexArgb))
                          .arg(px(20))
                          .arg(px(9))
                          .arg(px(14))
                          .arg(px(14.5))
                          .arg(AppColors::primary().name()));
    }

Q_SIGNALS:
    void submitted();

protected:
    // Return and the keypad's Enter both submit. Shift or Alt passes the key on to the base class,
    // while Ctrl isn't checked, so Ctrl+Enter submits as well. The event ends here on submit, so
    // no line break gets into the text.
    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && !(e->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
            Q_EMIT submitted();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }
    // A new width wraps the text differently, so the number of visible lines has to be counted
    // again even though the text is the same.
    void resizeEvent(QResizeEvent* e) override {
        QPlainTextEdit::resizeEvent(e);
        fitHeight();
    }

private:
    // Sets the height from the wrapped lines, not from the paragraphs: one long paragraph that
    // wraps into three lines counts as three. With a line spacing of 20 and a scale of 1 that
    // gives 60 + 18 + 2 = 80. From the fifth line on the height stays at four lines and the scroll
    // bar takes over.
    void fitHeight() {
        const QFontMetricsF fm(font());
        int lines = 0;
        // A block that has not been laid out yet reports no lines; it counts as one so that it
        // still gets its space.
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
        lines = std::clamp(lines, 1, 4);
        const int h = int(std::ceil(fm.lineSpacing() * lines)) + px(18) + 2;
        // setFixedHeight() leads to another resizeEvent(), which calls this method again. Skipping
        // an unchanged height ends that round trip.
        if (h != height()) setFixedHeight(h);
    }
};

// What the banner composer calls with the picture it generated
// (QMetaObject::invokeMethod(receiver, "imageGenerated", url)): the URL goes
// into the draft's "prefill" and the conversation is saved, so the card
// shows the picture, also after a restart.
class CoachBannerImageReceiver : public QObject {
    Q_OBJECT
public:
    CoachBannerImageReceiver(CoachAction action, std::weak_ptr<CoachChatNotifier> notifier, QObject* parent)
        : QObject(parent), m_action(std::move(action)), m_notifier(std::move(notifier)) {}
    // Called by name through the meta-object system, so the method name and the single QString
    // argument must stay as they are. An empty URL or a draft that isn't an object leaves the
    // action untouched.
    Q_INVOKABLE void imageGenerated(const QString& url) {
        const QJsonValue p = m_action->value(QLatin1String("prefill"));
        if (!p.isObject() || url.isEmpty()) return;
        QJsonObject next = p.toObject();
        next.insert(QStringLiteral("image_url"), url);
        // With a picture in place, the prompt and the failure mark no longer apply; leaving them
        // in would give the draft both a picture and the traces of a missing one.
        next.remove(QStringLiteral("image_prompt"));
        next.remove(QStringLiteral("image_gen_failed"));
        // Writes through the shared action pointer, so the message in the conversation changes
        // too. The JSON object was copied above, which is why the edited copy has to be put back
        // under "prefill".
        m_action->insert(QStringLiteral("prefill"), next);
        if (auto n = m_notifier.lock()) n->persist();
    }

private:
    // The action is held by shared pointer and stays valid while the composer is open; the
    // notifier is held weakly, so an open composer doesn't keep a replaced conversation alive.
    CoachAction m_action;
    std::weak_ptr<CoachChatNotifier> m_notifier;
};

namespace {


// The round send button: the send icon in white on the accent colour; a
// small turning ring on a muted circle while an answer is on its way.
class CoachSendButton : public QWidget {
public:
    explicit CoachSendButton(std::function<void()> onPress, QWidget* parent = nullptr) : QWidget(parent), m_onPress(std::move(onPress)) {
        setObjectName(QStringLiteral("coachSend"));
        setAccessibleName(AppLang::t(QStringLiteral("Invia")));
        setFixedSize(px(40), px(40));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(900);
        // Runs until stop() is called; the start and end values describe one full turn of 900 ms,
        // so the jump from 360 back to 0 is not visible.
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant&) { update(); });
    }
    // Switches the look but doesn't block presses: a click while busy still calls the callback,
    // and CoachChatScreen::send() turns it away. Calling this again with true leaves a running
    // animation as it is, so frequent state changes don't make the ring jump.
    void setBusy(bool busy) {
        m_busy = busy;
        setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
        if (busy && isVisible()) m_spin->start();
        if (!busy) m_spin->stop();
        update();
    }
    bool busy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(Qt::NoPen);
        p.setBrush(m_busy ? ClientColors::fg(0.10) : AppColors::primary());
        p.drawEllipse(box);
        if (m_busy) {
            const double r = pxF(8);
            const QRectF ring(box.center().x() - r, box.center().y() - r, 2 * r, 2 * r);
            p.setPen(QPen(ClientColors::textSecondary(), pxF(2), Qt::SolidLine, Qt::RoundCap));
            // drawArc() counts in sixteenths of a degree, anticlockwise from three o'clock. The
            // negative start turns the ring clockwise: at 90 degrees the start is -1440, the
            // bottom of the circle. The arc spans 270 degrees and leaves a quarter open, which
            // makes the turning visible.
            p.drawArc(ring, int(-m_spin->currentValue().toDouble() * 16), 270 * 16);
            return;
        }
        const double s = pxF(19);
        paintNamedIcon(p, QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), QStringLiteral("send"), Qt::white);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The click counts on release and inside the button, so a press can be called off by
        // dragging away first.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onPress) m_onPress();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Space || e->key() == Qt::Key_Return) && m_onPress) {
            m_onPress();
            return;
        }
        QWidget::keyPressEvent(e);
    }

private:
    std::function<void()> m_onPress;
    QVariantAnimation* m_spin;
    bool m_busy = false;
};

// The small dark round badge on the attached picture that removes it.
class CoachRemoveBadge : public QWidget {
public:
    // Takes no parent; the screen puts the badge on the preview's holder, where it is moved by
    // hand and not by a layout.
    explicit CoachRemoveBadge(std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("coachAttachmentRemove"));
        setToolTip(AppLang::t(QStringLiteral("Rimuovi")));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(px(22), px(22));
    }
    QSize sizeHint() const override { return {px(22), px(22)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 150), 1));
        p.setBrush(QColor(0, 0, 0, 200));
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.drawEllipse(box);
        // Half the extent of the cross, measured from the centre. A badge of 22 px has a box of
        // 20, so the arms reach 4 px each way and the cross is 8 px across.
        const double d = box.width() * 0.2;
        p.setPen(QPen(Qt::white, pxF(1.6), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.center() + QPointF(-d, -d), box.center() + QPointF(d, d));
        p.drawLine(box.center() + QPointF(d, -d), box.center() + QPointF(-d, d));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The round badge of the empty view with the app's mark in the accent colour.
class CoachLogoBadge : public QWidget {
public:
    CoachLogoBadge() { setFixedSize(px(64), px(64)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = AppColors::primary();
        // The same accent colour at roughly 10 percent opacity on a light background and 18
        // percent on a dark one, where a fainter tint would hardly show.
        fill.setAlpha(ClientColors::isLight() ? 26 : 46);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const double s = pxF(34);
        paintNamedIcon(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), QStringLiteral("_logo"), AppColors::primary());
    }
};

// A full-width box with a suggested question.
class CoachSuggestionBox : public QWidget {
public:
    CoachSuggestionBox(const QString& text, std::function<void()> onTap) : m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("coachSuggestion"));
        setProperty("suggestion", text);
        setCursor(Qt::PointingHandCursor);
        // paintEvent() picks the fill by underMouse(); the hover attribute makes Qt repaint the
        // box when the pointer enters or leaves.
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(14), px(11), px(14), px(11));
        QLabel* label = ui::text(text, ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label, 1);
        row->addWidget(new AppGlyphIcon(AppIcons::arrowForward, 15, ClientColors::textTertiary()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ClientColors::border(), 1));
        p.setBrush(underMouse() ? ClientColors::fg(0.05) : (ClientColors::isLight() ? QColor(Qt::white) : ClientColors::fg(0.03)));
        p.drawRoundedRect(box, pxF(14), pxF(14));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap) m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// A clickable row of the archive dialog.
class CoachArchiveRow : public QWidget {
public:
    CoachArchiveRow(const QString& title, const QString& subtitle, std::function<void()> onOpen, std::function<void()> onDelete)
        : m_onOpen(std::move(onOpen)) {
        setObjectName(QStringLiteral("coachArchiveRow"));
        setProperty("threadTitle", title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(px(10), px(8), px(6), px(8));
        row->setSpacing(px(10));
        row->addWidget(new AppGlyphIcon(AppIcons::message, 18, AppColors::primary()));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(px(2));
        auto* titleLabel = new ElidedLabel(title);
        ui::TextStyle::of(13.5, 700, ClientColors::textPrimary()).apply(titleLabel);
        texts->addWidget(titleLabel);
        // archiveSubtitle() returns an empty text when the summary has no usable time; the row
        // then has just its title.
        if (!subtitle.isEmpty()) texts->addWidget(ui::text(subtitle, ui::TextStyle::of(12, 500, ClientColors::textTertiary())));
        row->addLayout(texts, 1);
        auto* del = new AppActionIconButton(AppIcons::trash, std::move(onDelete), AppIconButtonLook{.ghost = true});
        del->setObjectName(QStringLiteral("coachArchiveDelete"));
        del->setTip(AppLang::t(QStringLiteral("Elimina")));
        row->addWidget(del);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The row draws a background only under the pointer, and otherwise shows what lies behind
        // it.
        if (!underMouse()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ClientColors::fg(0.05));
        p.drawRoundedRect(QRectF(rect()), pxF(10), pxF(10));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onOpen) m_onOpen();
    }

private:
    std::function<void()> m_onOpen;
};

// A row holding a widget at the left or right edge, at most `share` of the window wide.
QWidget* coachSideRow(QWidget* content, bool right, bool fill = false) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // The stretch goes on the side opposite the content and pushes it to its edge. A filling
    // widget gets a factor of 100 against the stretch's 1, so it grows until its maximum width
    // stops it; otherwise the factor is 0 and it keeps its preferred width.
    if (right) box->addStretch(1);
    // A filling entry takes the row's width up to its own maximum.
    box->addWidget(content, fill ? 100 : 0);
    if (!right) box->addStretch(1);
    return row;
}

// The three paragraphs, translated as one text.
QString coachDisclaimerText(const QString& role) {
    // Owners get wording about member figures and message drafts; any other role, including the
    // empty one of a missing user, gets the text on training and nutrition. The paragraphs stay in
    // one literal because the whole text is the translation key, so changing a character here also
    // changes that key.
    if (role == QLatin1String("owner"))
        return AppLang::t(QStringLiteral(
            "Veyla è un assistente basato su intelligenza artificiale. Le sue risposte — inclusi i dati su iscritti e "
            "abbonamenti e le bozze di messaggio — hanno scopo puramente informativo e possono contenere errori: verifica "
            "sempre i numeri nelle sezioni dell'app prima di prendere decisioni.\n\nNessun messaggio viene inviato senza la "
            "tua conferma esplicita.\n\nUtilizzando Veyla accetti che ogni applicazione dei contenuti avviene sotto la tua "
            "esclusiva responsabilità e che Movara Fit non risponde di danni derivanti dal loro utilizzo."));
    return AppLang::t(QStringLiteral(
        "Veyla è un assistente basato su intelligenza artificiale. Le sue risposte — incluse eventuali schede di "
        "allenamento ed esempi alimentari — hanno scopo puramente informativo, possono contenere errori e NON "
        "costituiscono consulenza medica, nutrizionale o professionale.\n\nNon fornisce diagnosi né piani alimentari "
        "personalizzati: per quelli rivolgiti a un medico, un nutrizionista o al tuo trainer.\n\nUtilizzando Veyla accetti "
        "che ogni applicazione dei contenuti avviene sotto la tua esclusiva responsabilità e che Movara Fit non risponde di "
        "danni derivanti dal loro utilizzo."));
}

// Returns two sentences, which buildEmptyState() joins with a line break. An unknown or empty role
// falls through to the version for clients.
QPair<QString, QString> coachIntroFor(const QString& role) {
    if (role == QLatin1String("owner"))
        return {QStringLiteral("Chiedimi dei tuoi iscritti, degli abbonamenti e dell'andamento della palestra. Le bozze di "
                               "messaggio le confermi sempre tu."),
                QStringLiteral("Non do consigli medici: per quelli serve un professionista.")};
    if (role == QLatin1String("trainer") || role == QLatin1String("nutritionist"))
        return {QStringLiteral("Chiedimi dei tuoi clienti, delle schede e dei loro progressi. Schede e messaggi li prepari qui "
                               "e li confermi tu."),
                QStringLiteral("Non do consigli medici: per quelli serve un professionista.")};
    if (role == QLatin1String("staff"))
        return {QStringLiteral("Chiedimi del lavoro alla reception: iscrizioni, check-in, documenti, rinnovi e corsi."),
                QStringLiteral("Non do consigli medici né di allenamento ai tuoi iscritti.")};
    return {QStringLiteral("Chiedimi di allenamento, nutrizione o dei tuoi progressi. Conosco i tuoi dati registrati nell'app."),
            QStringLiteral("Non do consigli medici: per quelli rivolgiti a un professionista.")};
}

// A provider read can throw, and this is called while widgets are being built. A failure is
// treated like nobody being signed in, so callers have one case to handle: no user, hence an empty
// role.
std::optional<User> coachSignedInUser(core::ProviderContainer& c) {
    try {
        return c.read(currentUserProvider);
    } catch (...) {
        return std::nullopt;
    }
}

// Part of the preference key under which the disclaimer's acceptance is stored. Without a user or
// with an empty id, "anon" keeps the key well formed and apart from those of signed-in accounts.
QString coachUidOf(const std::optional<User>& user) { return user && !user->id.isEmpty() ? user->id : QStringLiteral("anon"); }

// Prefers the navigator that contains the widget and falls back on the root one, for a chat that
// isn't inside a navigator of its own.
core::Navigator* coachNavigatorFor(QWidget* w) {
    if (core::Navigator* n = core::Navigator::of(w)) return n;
    return rootNavigator();
}

}  // namespace

// --- helpers with names ------------------------------------------------------------

namespace coach_screen {

// Turns picked bytes into what is sent: a small PNG or WebP as it is, anything else readable as a
// JPEG within 1280 x 1280. Returns nullopt when the data can't be decoded or written.
// attachImage() runs it on a worker thread, so it must not touch widgets; it works on its
// arguments and on QImage alone.
std::optional<AttachedImage> prepareImage(const QByteArray& bytes, const QString& fileName) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture when it is read. The JPEG is written from the
    // turned pixels, so a portrait photo arrives upright.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    const QSize size = reader.size();
    constexpr int kSide = 1280;
    const QString lower = fileName.toLower();
    const bool fits = size.isValid() && size.width() <= kSide && size.height() <= kSide;
    // Content and file name both have to say PNG or WebP. A PNG called "photo.jpg" fails the name
    // test and is re-encoded below, and so is a JPEG of any size.
    if (fits && ((format == "png" && lower.endsWith(QLatin1String(".png"))) ||
                 (format == "webp" && lower.endsWith(QLatin1String(".webp"))))) {
        // Already within the limits: sent as picked, after checking it decodes.
        if (reader.read().isNull()) return std::nullopt;
        return AttachedImage{bytes, format == "png" ? QStringLiteral("image/png") : QStringLiteral("image/webp")};
    }
    // The size is known from the header before decoding. A photo of 4000 x 3000 gets a target of
    // 1280 x 960, with its proportions kept; a small one is left at its size, since this step
    // isn't meant to enlarge.
    if (size.isValid() && (size.width() > kSide || size.height() > kSide)) {
        // Decode at the target size straight away (a large photo never sits in memory whole).
        reader.setScaledSize(size.scaled(kSide, kSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Also catches formats whose size the reader couldn't tell in advance, because the scaled
    // decode above was skipped for them.
    if (image.width() > kSide || image.height() > kSide)  // turned upright after the scaled decode
        image = image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency. Painting onto white first decides what transparent areas look
    // like; otherwise they could come out dark.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        // The painter has to finish before the image it paints on is assigned and used further.
        p.end();
        image = flat;
    }
    QByteArray out;
    QBuffer target(&out);
    target.open(QIODevice::WriteOnly);
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(72);
    if (!writer.write(image)) return std::nullopt;
    return AttachedImage{out, QStringLiteral("image/jpeg")};
}

// Works from the title alone: "Full body" becomes "Full body (2)", and "Full body (2)" becomes
// "Full body (3)". The pattern wants a space and a number in brackets at the very end, so "Day
// (A)" counts as unnumbered and becomes "Day (A) (2)".
QString suggestFreeName(const QString& title) {
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    const QRegularExpressionMatch m = numbered.match(title);
    if (m.hasMatch()) return m.captured(1) + QStringLiteral(" (") + QString::number(m.captured(2).toLongLong() + 1) + QLatin1Char(')');
    return title + QStringLiteral(" (2)");
}

// The age counts elapsed periods of 24 hours, not calendar dates. A chat from 30 hours ago gives 1
// and reads "ieri"; one from 23 hours ago gives 0 and reads "oggi", even if midnight lies between.
// A missing or unreadable time returns an empty text, message count included.
QString archiveSubtitle(const QJsonObject& summary, qint64 nowMs) {
    const std::optional<QDateTime> at =
        parseServerTime(coach_json::has(summary, "ts") ? std::optional<QString>(coach_json::textAt(summary, "ts")) : std::nullopt);
    if (!at) return {};
    const qint64 days = (nowMs - at->toMSecsSinceEpoch()) / (24LL * 3600 * 1000);
    const QString age = days == 0 ? QStringLiteral("oggi") : days == 1 ? QStringLiteral("ieri") : QString::number(days) + QStringLiteral(" giorni fa");
    const qint64 count = json::clampToInt64(summary.value(QLatin1String("count")).toDouble(0), 0);
    return age + QStringLiteral(" · ") + QString::number(count) + QStringLiteral(" messaggi");
}

// Picks the questions by role, with the client's list as the fallback, and translates them at the
// end. A tapped suggestion is sent in its translated form, just as the user saw it.
QStringList suggestionsFor(const QString& role) {
    QStringList items;
    if (role == QLatin1String("owner")) {
        items = {QStringLiteral("Come sta andando la palestra?"), QStringLiteral("Chi ha l'abbonamento in scadenza?"),
                 QStringLiteral("Quali iscritti non si allenano da 2 settimane?"), QStringLiteral("Come sta andando il team?"),
                 QStringLiteral("Quanto ho incassato negli ultimi 3 mesi?"),
                 QStringLiteral("Prepara un messaggio per un iscritto da riattivare")};
    } else if (role == QLatin1String("trainer") || role == QLatin1String("nutritionist")) {
        items = {QStringLiteral("Chi dei miei clienti non si allena da 10 giorni?"),
                 QStringLiteral("Crea una scheda full body per un principiante, 3 giorni"),
                 QStringLiteral("Prepara un messaggio per ricordare l'allenamento a un cliente"),
                 QStringLiteral("Come sta andando Dalvo con i carichi?")};
    } else if (role == QLatin1String("staff")) {
        items = {QStringLiteral("Come registro un nuovo cliente?"), QStringLiteral("Come faccio il check-in di chi ha dimenticato il QR?"),
                 QStringLiteral("Cosa faccio se un certificato medico è scaduto?"),
                 QStringLiteral("Scrivi un messaggio per ricordare un rinnovo in scadenza")};
    } else {
        items = {QStringLiteral("Mi fai una scheda per massa, 3 giorni a settimana?"),
                 QStringLiteral("In percentuale di quanto sto aumentando i carichi?"),
                 QStringLiteral("Come sta andando il mio peso nelle ultime settimane?"),
                 QStringLiteral("Quante kcal ha un piatto di pasta al pomodoro?")};
    }
    for (QString& s : items) s = AppLang::t(s);
    return items;
}

}  // namespace coach_screen

// --- the screen --------------------------------------------------------------------

CoachChatScreen::CoachChatScreen(core::ProviderContainer& container, bool docked, QWidget* parent)
    : QWidget(parent), m_container(container), m_docked(docked) {
    setObjectName(QStringLiteral("CoachChatScreen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ClientColors::background());
    setPalette(pal);

    // The widgets go into a separate body so that ChatFontScale can wrap the whole chat at the
    // end. showConversation() later reaches the body's layout through the scroll area's parent.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildHeader(column);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("coachList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_listHost = new QWidget;
    m_listHost->setObjectName(QStringLiteral("coachListHost"));
    m_list = new QVBoxLayout(m_listHost);
    m_list->setContentsMargins(px(16), px(12), px(16), px(12));
    m_list->setSpacing(px(8));
    // This stretch stays the last item of the list. Rows and the typing indicator are inserted
    // before it, so a short conversation sits at the top; code that uses count() - 1 as an insert
    // position depends on it.
    m_list->addStretch(1);
    m_scroll->setWidget(m_listHost);
    column->addWidget(m_scroll, 1);
    // Following the newest message until the user scrolls.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followEnd && !m_scrollAnimation) m_scroll->verticalScrollBar()->setValue(max);
    });
    // Qt emits actionTriggered for slider actions such as dragging or paging, but not for
    // setValue(). The screen's own scrolling therefore doesn't switch the following off.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int) { m_followEnd = false; });
    // The two filters feed eventFilter(): the viewport reports wheel turns, the list host its
    // first paint.
    m_scroll->viewport()->installEventFilter(this);
    m_listHost->installEventFilter(this);

    // The attached picture: 72 px high with a badge that removes it.
    m_attachmentBox = new QWidget;
    m_attachmentBox->setObjectName(QStringLiteral("coachAttachment"));
    auto* attachRow = new QHBoxLayout(m_attachmentBox);
    attachRow->setContentsMargins(px(16), px(6), px(16), 0);
    auto* previewHost = new QWidget;
    m_attachmentPreview = new QLabel(previewHost);
    m_attachmentPreview->setObjectName(QStringLiteral("coachAttachmentPreview"));
    auto* badge = new CoachRemoveBadge([this] { removeAttachment(); });
    badge->setParent(previewHost);
    // The badge is stored as a property of its holder, which lets refreshAttachment() find and
    // place it without another member.
    previewHost->setProperty("badge", QVariant::fromValue<QObject*>(badge));
    attachRow->addWidget(previewHost);
    attachRow->addStretch(1);
    m_attachmentBox->hide();
    column->addWidget(m_attachmentBox);

    // The composer row.
    auto* composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(px(12), px(8), px(12), px(4));
    composerRow->setSpacing(px(8));
    m_attach = new AppActionIconButton(AppIcons::gallery, [this] { platform::runDetached(attachImage()); }, AppIconButtonLook{});
    m_attach->setObjectName(QStringLiteral("coachAttach"));
    m_attach->setButtonSize(40);
    m_attach->setCornerRadius(20);
    m_attach->setTip(AppLang::t(QStringLiteral("Allega un'immagine")));
    m_composer = new CoachComposerEdit;
    // Enter, the send button and a tapped suggestion lead to the same send(), so the checks there
    // cover all three.
    connect(m_composer, &CoachComposerEdit::submitted, this, [this] { send(); });
    m_sendButton = new CoachSendButton([this] { send(); });
    composerRow->addWidget(m_attach, 0, Qt::AlignBottom);
    composerRow->addWidget(m_composer, 1);
    composerRow->addWidget(m_sendButton, 0, Qt::AlignBottom);
    column->addLayout(composerRow);

    QLabel* footer = ui::text(QStringLiteral("Risposte generate da AI a scopo informativo — possono contenere errori. Nessuna "
                                             "consulenza medica o nutrizionale."),
                              ui::TextStyle::of(10.5, 500, ClientColors::textTertiary()));
    footer->setObjectName(QStringLiteral("coachFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer->setContentsMargins(px(16), px(2), px(16), px(8));
    column->addWidget(footer);

    std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Without preferences there is nowhere to read a font scale from, and the body is used
    // unwrapped.
    outer->addWidget(prefs ? static_cast<QWidget*>(new ChatFontScale(body, *prefs)) : body);

    // Comes after the widgets are built: it calls showConversation() at once, which uses the
    // header buttons, the composer row and the scroll area.
    bindNotifier();
    // An account change builds a new conversation: follow it.
    m_container.listen(coachChatProvider, this, [this](const std::shared_ptr<CoachChatNotifier>&) { bindNotifier(); });
    // A question left by another screen while the chat is open.
    m_container.listen(veylaPendingPromptProvider, this, [this](const std::optional<QString>& prompt) {
        // takePendingPrompt() sets the provider back to nullopt, which may come in here again;
        // this check ends that. The zero timer lets the write that brought the prompt finish
        // before the provider is written again.
        if (!prompt) return;
        QTimer::singleShot(0, this, [this] { takePendingPrompt(); });
    });
}

CoachChatScreen::~CoachChatScreen() = default;

QPlainTextEdit* CoachChatScreen::composer() const { return m_composer; }

// Null when nothing is bound or the bound conversation has been destroyed. Callers keep the
// returned shared pointer for as long as they use the state, since m_bound alone doesn't keep it
// alive.
std::shared_ptr<CoachChatNotifier> CoachChatScreen::notifier() const { return m_bound.lock(); }

// Connects the screen to the current conversation and may be called repeatedly: with the same
// notifier it returns at once. If the provider throws, the error is logged and the screen goes on
// without a notifier, showing the empty view.
void CoachChatScreen::bindNotifier() {
    std::shared_ptr<CoachChatNotifier> n;
    try {
        n = m_container.read(coachChatProvider);
    } catch (const std::exception& e) {
        core::logLine(QStringLiteral("[Veyla] conversation not available: ") + QString::fromUtf8(e.what()));
    }
    if (n && n == m_bound.lock()) return;
    // The signal is connected with this helper object as its context, so deleting it cuts the
    // connection to the previous conversation. Without that, changes there would still redraw this
    // screen.
    delete m_binding;
    m_bound = n;
    if (n) {
        auto* binding = new QObject(this);
        m_binding = binding;
        connect(n.get(), &CoachChatNotifier::changed, binding, [this] {
            showConversation();
            scrollToBottom();
        });
    }
    // Rows of the previous user's conversation go.
    for (QWidget* row : std::as_const(m_rows)) dropRow(row);
    // Both lists are emptied together because they share their indexes. An empty m_rows also makes
    // showConversation() treat the new conversation as fresh, with its older rows put off.
    m_rows.clear();
    m_rowKeys.clear();
    showConversation();
    scrollToBottom();
}

// Builds one of two headers. The docked one is a plain row and has the archive button; the page
// has a bar with a back arrow and the panel switcher below it. Both set m_newChat and m_clear,
// which refreshHeader() uses without checking.
void CoachChatScreen::buildHeader(QVBoxLayout* column) {
    auto* newChat = new AppActionIconButton(AppIcons::cardEdit, [this] { platform::runDetached(startNewChat()); },
                                            AppIconButtonLook{.ghost = true});
    newChat->setObjectName(QStringLiteral("coachNewChat"));
    newChat->setTip(AppLang::t(QStringLiteral("Nuova conversazione")));
    auto* clear = new AppActionIconButton(AppIcons::trash, [this] { platform::runDetached(confirmClear()); },
                                          AppIconButtonLook{.ghost = true});
    clear->setObjectName(QStringLiteral("coachClear"));
    clear->setTip(AppLang::t(QStringLiteral("Azzera chat")));
    m_newChat = newChat;
    m_clear = clear;
    if (m_docked) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(px(10), px(8), px(10), px(4));
        row->setSpacing(px(4));
        auto* archive = new AppActionIconButton(AppIcons::archiveBook, [this] { platform::runDetached(showArchive()); },
                                                AppIconButtonLook{.ghost = true});
        archive->setObjectName(QStringLiteral("coachArchive"));
        archive->setTip(AppLang::t(QStringLiteral("Conversazioni")));
        row->addWidget(archive);
        row->addStretch(1);
        row->addWidget(newChat);
        row->addWidget(clear);
        column->addLayout(row);
        return;
    }
    // A page: its bar leads with the back arrow that leaves it.
    auto* bar = new AppModuleBar(QStringLiteral("Veyla"), QString(), {newChat, clear}, [this] { closeChat(); }, nullptr,
                                 AppModuleBarExit::back);
    bar->setObjectName(QStringLiteral("coachAppBar"));
    column->addWidget(bar);
    auto* switcher = new SidePanelSwitcher(SidePanel::veyla, m_container);
    switcher->setObjectName(QStringLiteral("coachSwitcher"));
    column->addWidget(switcher);
}

// Starting over and clearing make sense once there is a message, so both buttons are hidden for an
// empty or absent conversation.
void CoachChatScreen::refreshHeader() {
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    const bool any = n && !n->state().messages.isEmpty();
    m_newChat->setVisible(any);
    m_clear->setVisible(any);
}

void CoachChatScreen::refreshSendButton() {
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    static_cast<CoachSendButton*>(m_sendButton)->setBusy(n && n->state().sending);
}

QWidget* CoachChatScreen::buildEmptyState() {
    const std::optional<User> user = coachSignedInUser(m_container);
    const QString role = user ? user->role : QString();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("coachEmpty"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The frame goes into the scroll area while it is still empty: the
    // wrapped texts are measured once, at the width the panel gives them,
    // not first at the width they would like.
    auto* centred = new QWidget;
    auto* h = new QHBoxLayout(centred);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    inner->setMaximumWidth(px(560));
    // The inner column outweighs the two side stretches by 100 to 1. It takes nearly the full
    // width of a narrow panel and stops at its maximum of 560 in a wide window, where the
    // stretches centre it.
    h->addWidget(inner, 100);
    h->addStretch(1);
    scroll->setWidget(centred);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(px(20), px(24), px(20), px(16));
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(new CoachLogoBadge, 0, Qt::AlignHCenter);
    column->addSpacing(px(12));
    QLabel* title = ui::text(QStringLiteral("Veyla"), ui::TextStyle::of(22, 800, ClientColors::textPrimary()));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(px(6));
    const auto [first, second] = coachIntroFor(role);
    QLabel* intro = ui::text(first + QLatin1Char('\n') + second, ui::TextStyle::of(13, 500, ClientColors::textSecondary()));
    intro->setObjectName(QStringLiteral("coachIntro"));
    intro->setWordWrap(true);
    intro->setAlignment(Qt::AlignHCenter);
    intro->setTextFormat(Qt::PlainText);
    column->addWidget(intro);
    column->addSpacing(px(18));
    for (const QString& s : coach_screen::suggestionsFor(role)) {
        // The text goes through the composer and not straight to the notifier. If send() declines,
        // for example because the disclaimer is still open, the question stays in the field.
        column->addWidget(new CoachSuggestionBox(s, [this, s] {
            m_composer->setPlainText(s);
            send();
        }));
        column->addSpacing(px(8));
    }
    column->addStretch(1);
    return scroll;
}

// Builds the card for one action. Its callbacks can run after the screen or the conversation has
// gone, so they hold the screen through a QPointer and the notifier weakly. They carry the two
// indexes and look the action up again when pressed.
QWidget* CoachChatScreen::buildActionRow(int messageIndex, int actionIndex, const CoachMessage& message) {
    const CoachAction action = message.actions.at(actionIndex);
    const std::optional<User> user = coachSignedInUser(m_container);
    const QString type = coach_json::textAt(*action, "type");
    QPointer<CoachChatScreen> self(this);
    CoachActionCardArgs args;
    args.action = action;
    args.state = message.stateAt(actionIndex);
    args.onConfirm = [self, messageIndex, actionIndex] {
        if (self) self->onConfirm(messageIndex, actionIndex);
    };
    args.onDismiss = [self, messageIndex, actionIndex] {
        if (!self) return;
        if (auto n = self->notifier()) n->dismissAction(messageIndex, actionIndex);
    };
    if (type == QLatin1String("create_automation"))
        args.onEdit = [self, messageIndex, actionIndex] {
            if (self) platform::runDetached(self->openAutomationBuilder(messageIndex, actionIndex));
        };
    if (user && !user->username.isEmpty()) args.author = user->username;
    // Tells the card whether this role may carry out the action. onConfirm() and
    // openAutomationBuilder() ask the same question again when a button is pressed.
    args.allowed = coach_actions::allowedFor(user ? user->role : QString(), type);
    args.container = &m_container;
    std::weak_ptr<CoachChatNotifier> weak = m_bound;
    args.persist = [weak] {
        if (auto n = weak.lock()) n->persist();
    };
    auto* card = new CoachActionCard(std::move(args));
    card->setProperty("messageIndex", messageIndex);
    card->setProperty("actionIndex", actionIndex);
    const double windowWidth = WindowMetrics::logicalWidth(window());
    // The smaller of a fixed limit and a share of the window counts. The window's width is read
    // when the card is built, so a card keeps its limit until its row is built again.
    card->setMaximumWidth(px(std::min(coach_bubble::kMaxWidth, windowWidth * coach_bubble::kWindowShare)));
    card->setSizePolicy(QSizePolicy::Expanding, card->sizePolicy().verticalPolicy());
    // Setting the two policies above creates a new QSizePolicy without the height-for-width flag,
    // so it is switched on again. fillFirstScreen() and the layout need the height of the wrapped
    // text at the real width.
    QSizePolicy policy = card->sizePolicy();
    policy.setHeightForWidth(true);
    card->setSizePolicy(policy);
    return coachSideRow(card, false, true);
}

// One row holds the message's bubble and below it one card per action. The row is the unit that
// showConversation() keeps or replaces, so a change in one action rebuilds the bubble too.
QWidget* CoachChatScreen::buildMessageRow(int index, const CoachMessage& message) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("coachMessageRow"));
    row->setProperty("messageIndex", index);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    column->addWidget(new CoachBubble(message));
    for (int a = 0; a < message.actions.size(); ++a) column->addWidget(buildActionRow(index, a, message));
    return row;
}

// Collects what a row shows, so that comparing two keys tells whether it must be rebuilt. A new
// field that affects the look of a bubble or card has to be added here, or the old row stays on
// screen.
CoachChatScreen::RowKey CoachChatScreen::rowKeyOf(const CoachMessage& m) {
    RowKey key;
    key.role = m.role;
    key.text = m.text;
    key.states = m.actionStates;
    key.image = m.image.has_value() || m.hadImage;
    // The hash tells two pictures apart without keeping a second copy of the bytes. It is 0 when
    // the bytes are gone and just the mark that there was a picture remains.
    key.imageHash = m.image ? qHash(*m.image) : 0;
    key.actions = m.actions;
    // The contents are copied next to the pointers because an action can be edited in place, as
    // CoachBannerImageReceiver does: the pointer stays the same then, and the copy reveals the
    // change. A null action counts as an empty object.
    for (const CoachAction& a : m.actions) key.actionData.append(a ? *a : QJsonObject());
    return key;
}

// Where the row of message i goes: after the rows already built before it.
int CoachChatScreen::layoutIndexFor(int messageIndex) const {
    // Rows still to be built are null in m_rows and have no place in the layout. With [null, null,
    // row], message 1 goes to position 0, in front of the existing row, and a new message 3 goes
    // to position 1.
    int index = 0;
    for (int i = 0; i < messageIndex && i < m_rows.size(); ++i)
        if (m_rows.at(i)) ++index;
    return index;
}

// Builds the row of message i in its place.
QWidget* CoachChatScreen::buildRowAt(int index, const CoachMessage& message) {
    // Expects m_rows and m_rowKeys to have an entry at this index already, with the row still
    // null. The key is taken again from the message used here, so key and row describe the same
    // content.
    QWidget* row = buildMessageRow(index, message);
    m_list->insertWidget(layoutIndexFor(index), row);
    m_rows[index] = row;
    m_rowKeys[index] = rowKeyOf(message);
    return row;
}

// The rows of the first screen: the newest ones, older ones added until
// they fill the list's height at its width (asked of the rows themselves,
// so the layout that follows finds their text laid out).
void CoachChatScreen::fillFirstScreen() {
    m_fillPending = false;
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) return;
    const QList<CoachMessage>& messages = n->state().messages;
    const QMargins margins = m_list->contentsMargins();
    // The maximum with 1 keeps the width usable for heightForWidth() while the viewport is still
    // narrower than the margins.
    const int width = std::max(1, m_scroll->viewport()->width() - margins.left() - margins.right());
    const int wanted = m_scroll->viewport()->height() - margins.top() - margins.bottom();
    int height = 0;
    int built = 0;
    // Goes from the newest message upwards. With 600 px wanted and rows of 250 plus 8 spacing, two
    // rows give 516 and a third 774, which ends the loop. kFirstScreenRows limits the rows built
    // in one go, in case many short messages would be needed.
    for (int i = int(m_rows.size()) - 1; i >= 0 && i < messages.size() && built < kFirstScreenRows; --i) {
        if (height >= wanted) break;
        QWidget* row = m_rows.at(i);
        if (!row) {
            row = buildRowAt(i, messages.at(i));
            // A child added to a visible parent starts out hidden, and the layout shows it later.
            // Showing it now makes it part of the coming frame.
            if (m_listHost->isVisible()) row->show();
            ++built;
        }
        height += row->heightForWidth(width) + m_list->spacing();
    }
}

// Builds the older rows still missing, newest first, a few per turn.
void CoachChatScreen::buildOlderRows() {
    // Cleared first, so that the call at the end can plan the next turn.
    m_olderScheduled = false;
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) return;
    const QList<CoachMessage>& messages = n->state().messages;
    int built = 0;
    bool missing = false;
    // Repainting is held back while several rows are inserted, so the list is redrawn once per
    // batch.
    m_listHost->setUpdatesEnabled(false);
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (m_rows.at(i)) continue;
        // Stops when the batch is full, or when the row has no message in the current state;
        // showConversation() is what trims such surplus rows. In both cases something is left over
        // and another turn is planned.
        if (built == kFirstScreenRows || i >= messages.size()) {
            missing = true;
            break;
        }
        buildRowAt(i, messages.at(i));
        ++built;
    }
    m_listHost->setUpdatesEnabled(true);
    if (missing) scheduleOlderRows();
}

void CoachChatScreen::scheduleOlderRows() {
    // One pending timer is enough: each turn looks for the missing rows itself. Its context is the
    // screen, so the timer doesn't fire once the screen has been destroyed.
    if (m_olderScheduled) return;
    m_olderScheduled = true;
    QTimer::singleShot(0, this, [this] { buildOlderRows(); });
}

// A row leaves the list at once and goes after the current event: a card's
// own button may be what changed the conversation.
void CoachChatScreen::dropRow(QWidget* row) {
    // Null stands for a row that was not built yet. Callers may pass entries of m_rows without
    // looking.
    if (!row) return;
    m_list->removeWidget(row);
    row->hide();
    row->deleteLater();
}

// Brings the widgets in line with the notifier's state and can be called at any time. No notifier
// counts as an empty conversation. Afterwards m_rows and m_rowKeys have one entry per message,
// null entries being rows still to be built. conversationShown is emitted on both ways out.
void CoachChatScreen::showConversation() {
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    const CoachChatState empty;
    const CoachChatState& s = n ? n->state() : empty;
    refreshHeader();
    refreshSendButton();
    m_attach->setEnabled(!s.sending);

    if (s.messages.isEmpty()) {
        for (QWidget* row : std::as_const(m_rows)) dropRow(row);
        m_rows.clear();
        m_rowKeys.clear();
        if (m_typing) m_typing->hide();
        // The empty view is created on first need and put at the scroll area's position with the
        // same stretch, so it fills the same space while the list is hidden.
        if (!m_empty) {
            m_empty = buildEmptyState();
            static_cast<QVBoxLayout*>(m_scroll->parentWidget()->layout())->insertWidget(
                m_scroll->parentWidget()->layout()->indexOf(m_scroll), m_empty, 1);
        }
        m_empty->show();
        m_scroll->hide();
        Q_EMIT conversationShown();
        return;
    }
    if (m_empty) {
        // A tapped suggestion inside this view may be what started the conversation, so its mouse
        // handler can still be running. deleteLater() lets it return first; hide() frees the space
        // right away.
        m_empty->deleteLater();
        m_empty->hide();
        m_empty = nullptr;
    }
    m_scroll->show();

    // Rows that still show the same message stay; the rest are built again.
    // A conversation shown afresh builds its newest row now, the rows that
    // fill the first screen once the list has its size (at once when it is
    // on screen, else when it is shown), and the older ones after the list's
    // first frame, a few per turn.
    const bool fresh = m_rows.isEmpty();
    // For a fresh conversation of 30 messages this is 29: indexes 0 to 28 get a null entry and a
    // key, and index 29 is built now. For later changes it is 0, so added messages are built at
    // once.
    const int deferredBefore = fresh ? std::max(0, int(s.messages.size()) - 1) : 0;
    m_listHost->setUpdatesEnabled(false);
    for (int i = 0; i < s.messages.size(); ++i) {
        const RowKey key = rowKeyOf(s.messages.at(i));
        if (i < m_rows.size()) {
            if (!m_rows.at(i)) {  // still to be built: from the message as it is then
                m_rowKeys[i] = key;
                continue;
            }
            if (m_rowKeys.at(i) == key) continue;
            QWidget* row = buildMessageRow(i, s.messages.at(i));
            // replaceWidget() puts the new row in the old one's place and returns the layout item
            // it took out, which the layout no longer owns. The old widget itself is not deleted
            // by this; dropRow() does that next.
            delete m_list->replaceWidget(m_rows.at(i), row);  // the old row's item is ours to free
            dropRow(m_rows.at(i));
            m_rows[i] = row;
            m_rowKeys[i] = key;
        } else if (i < deferredBefore) {
            m_rows.append(nullptr);
            m_rowKeys.append(key);
        } else {
            QWidget* row = buildMessageRow(i, s.messages.at(i));
            m_list->insertWidget(layoutIndexFor(i), row);
            m_rows.append(row);
            m_rowKeys.append(key);
        }
    }
    if (deferredBefore > 0) {
        // Two separate marks: m_fillPending waits for the list to be on screen with its size, and
        // m_olderAfterFrame waits for its first paint. If the scroll area is hidden now,
        // showEvent() does the filling.
        m_fillPending = true;
        m_olderAfterFrame = true;
        if (m_scroll->isVisible()) fillFirstScreen();
    }
    // A shorter conversation leaves surplus rows at the end. The entries before them were already
    // compared in the loop, so cutting from the end keeps the indexes right.
    while (m_rows.size() > s.messages.size()) {
        dropRow(m_rows.takeLast());
        m_rowKeys.removeLast();
    }
    // The indicator is created for the first answer and then kept, hidden between answers. Taking
    // it out and inserting it at count() - 1 puts it behind newly added rows and still before the
    // closing stretch.
    if (s.sending && !m_typing) {
        m_typing = coachSideRow(new CoachTypingBubble, false);
        m_typing->setObjectName(QStringLiteral("coachTyping"));
        m_list->insertWidget(m_list->count() - 1, m_typing);
    }
    if (m_typing) {
        // The indicator is always the last entry.
        m_list->removeWidget(m_typing);
        m_list->insertWidget(m_list->count() - 1, m_typing);
        m_typing->setVisible(s.sending);
    }
    m_listHost->setUpdatesEnabled(true);
    Q_EMIT conversationShown();
}

void CoachChatScreen::scrollToBottom() {
    QPointer<CoachChatScreen> self(this);
    // Waits one turn so that rows just inserted take part in the layout. adjustSize() then brings
    // the list to its new height; without it the bar's maximum could still be that of the old
    // content.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_scroll->isVisible()) return;
        self->m_listHost->adjustSize();
        QScrollBar* bar = self->m_scroll->verticalScrollBar();
        self->m_followEnd = true;  // rows that grow once laid out keep the end in view
        if (!AppAnim::enabled()) {  // motion off: straight to the end
            bar->setValue(bar->maximum());
            return;
        }
        auto* anim = new QPropertyAnimation(bar, "value", bar);
        // While this animation exists, the rangeChanged handler from the constructor leaves the
        // bar alone, so the two don't fight over its value.
        self->m_scrollAnimation = anim;
        anim->setDuration(250);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        anim->setStartValue(bar->value());
        anim->setEndValue(bar->maximum());
        // Rows can still grow during the 250 ms. Moving the end value along makes the animation
        // finish at the real end and not where the end was when it started.
        QObject::connect(bar, &QScrollBar::rangeChanged, anim, [anim](int, int max) { anim->setEndValue(max); });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Just watches: the events go on to the base class, so wheel turns still scroll and the list still
// paints. The paint mark is cleared on the first hit, so later repaints don't plan more work.
bool CoachChatScreen::eventFilter(QObject* watched, QEvent* event) {
    // A turn of the wheel is the user's own scrolling.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) m_followEnd = false;
    // The list's first frame is drawn: the older rows follow.
    if (watched == m_listHost && event->type() == QEvent::Paint && m_olderAfterFrame) {
        m_olderAfterFrame = false;
        if (m_rows.contains(nullptr)) scheduleOlderRows();
    }
    return QWidget::eventFilter(watched, event);
}

void CoachChatScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The base class call comes first. If the conversation arrived while the screen was hidden,
    // its first rows are built here, now that the list is visible.
    if (m_fillPending && m_scroll->isVisible()) fillFirstScreen();
    if (m_disclaimerAccepted) m_composer->setFocus(Qt::OtherFocusReason);
    // The screen can be shown many times, for instance when a panel or page returns to it; the
    // disclaimer check starts on the first time.
    if (m_gateStarted) return;
    m_gateStarted = true;
    platform::runDetached(gateOnDisclaimer());
}

// Decides whether the disclaimer must be shown. An acceptance stored for this account unlocks the
// chat at once and sends a waiting question; otherwise the dialog is put off until the screen is
// in place.
QCoro::Task<void> CoachChatScreen::gateOnDisclaimer() {
    QPointer<CoachChatScreen> self(this);
    const std::optional<User> user = coachSignedInUser(m_container);
    const QString key = QStringLiteral("coach_disclaimer_accepted_v1_") + coachUidOf(user);
    std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider);
    if (prefs && prefs->getBool(key).value_or(false)) {
        m_disclaimerAccepted = true;
        takePendingPrompt();
        co_return;
    }
    // In the side panel, once the panel has slid into place: the dialog is
    // not built in the turn that draws the panel's first frames.
    if (SidePanelHostScope* scope = SidePanelHostScope::maybeOf(this); scope && scope->isSlidingIn()) {
        // The single-shot connection removes itself after the first signal, so a later slide of
        // the panel doesn't open the dialog again.
        connect(scope, &SidePanelHostScope::inPlace, this, [this] { platform::runDetached(showDisclaimer()); },
                Qt::SingleShotConnection);
        co_return;
    }
    // After the current frame: the screen is in its window when the dialog opens.
    QTimer::singleShot(0, this, [this] { platform::runDetached(showDisclaimer()); });
}

QCoro::Task<void> CoachChatScreen::showDisclaimer() {
    QPointer<CoachChatScreen> self(this);
    // The call was put off, and the screen may have been hidden since. A dialog for a chat nobody
    // sees is not opened.
    if (!isVisible()) co_return;
    const std::optional<User> user = coachSignedInUser(m_container);
    // Must be built like the key in gateOnDisclaimer(). If the two differ, the acceptance is
    // stored where it isn't looked for, and the question returns on the next visit.
    const QString key = QStringLiteral("coach_disclaimer_accepted_v1_") + coachUidOf(user);
    std::shared_ptr<core::Prefs> prefs = m_container.read(prefsProvider);
    // A long paragraph the dialog measures at a few widths while it places
    // itself: each measurement is laid out once.
    auto* text = new WrapLabel(coachDisclaimerText(user ? user->role : QString()));
    text->setObjectName(QStringLiteral("coachDisclaimerText"));
    ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()).apply(text);
    AppDialogOptions<bool> options;
    // A click beside the dialog doesn't close it: the user has to choose. Should it end without an
    // answer all the same, the missing value counts as a refusal below.
    options.barrierDismissible = false;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        cancel->setObjectName(QStringLiteral("coachDisclaimerCancel"));
        auto* accept = new AppActionButton(AppLang::t(QStringLiteral("Accetto")), [route] { route.pop(true); },
                                           AppActionVariant::primary);
        accept->setObjectName(QStringLiteral("coachDisclaimerAccept"));
        return QList<QWidget*>{cancel, accept};
    };
    const QString title = AppLang::t(QStringLiteral("Prima di iniziare"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(this, title, text, std::move(options));
    if (!self) co_return;
    if (answer.value_or(false)) {
        // Without preferences the acceptance can't be stored and holds for this screen alone.
        if (prefs) prefs->setBool(key, true);
        m_disclaimerAccepted = true;
        takePendingPrompt();
        co_return;
    }
    // On refusal the waiting question is dropped before the chat closes. Otherwise it would still
    // be there and would be sent at the next opening, once the disclaimer is accepted.
    m_container.notifier(veylaPendingPromptProvider).set(std::nullopt);
    closeChat();
}

// Sends a question left by another screen. It is called from several places, and the checks at the
// top make an early call harmless: the question stays in the provider until the chat is visible
// and unlocked.
void CoachChatScreen::takePendingPrompt() {
    if (!m_disclaimerAccepted || !isVisible()) return;
    if (!m_composer->hasFocus()) m_composer->setFocus(Qt::OtherFocusReason);
    const std::optional<QString> prompt = m_container.read(veylaPendingPromptProvider);
    if (!prompt || prompt->trimmed().isEmpty()) return;
    // Cleared before sending, so that the same question isn't taken a second time by another call.
    m_container.notifier(veylaPendingPromptProvider).set(std::nullopt);
    m_composer->setPlainText(prompt->trimmed());
    send();
}

void CoachChatScreen::closeChat() {
    // Inside the side panel the panel's surface is closed; as a page the chat is popped from its
    // navigator.
    if (SidePanelHostScope::maybeOf(this)) {
        closeHostSurface(this);
        return;
    }
    popRoute(this);
}

// Sends the composer's text and picture, and does nothing while an answer is pending, before the
// disclaimer is accepted, or with neither text nor picture. A picture alone is enough. In the
// refused cases the text and the picture stay where they are.
void CoachChatScreen::send() {
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n || n->state().sending) return;
    // Nothing leaves before the disclaimer was accepted.
    if (!m_disclaimerAccepted) return;
    const QString text = m_composer->toPlainText();
    if (text.trimmed().isEmpty() && !m_attachment) return;
    std::optional<QByteArray> image;
    QString mime = QStringLiteral("image/jpeg");
    if (m_attachment) {
        // Copied out before removeAttachment() below empties m_attachment. The type has to travel
        // with the bytes, since PNG and WebP may be sent unconverted.
        image = m_attachment->bytes;
        mime = m_attachment->mime;
    }
    m_composer->clear();
    removeAttachment();
    platform::runDetached(n->send(text, std::move(image), mime));
    scrollToBottom();
}

// Picks, prepares and shows one picture; a new one replaces the previous. The screen may close
// while the picker or the worker is busy, so it is checked after both. Cancelling the picker ends
// quietly, while an unreadable file gives a message.
QCoro::Task<void> CoachChatScreen::attachImage() {
    QPointer<CoachChatScreen> self(this);
    if (const auto n = notifier(); n && n->state().sending) co_return;
    std::optional<PickedMedia> picked = pickImageCompat(72, 1280, 1280);
    if (!self || !picked || picked->bytes.isEmpty()) co_return;
    // Reading and shrinking a large photo runs beside the UI thread.
    QFuture<std::optional<coach_screen::AttachedImage>> preparing =
        QtConcurrent::run(&coach_screen::prepareImage, picked->bytes, picked->name);
    const std::optional<coach_screen::AttachedImage> image = co_await preparing;
    if (!self) co_return;
    if (!image) {
        showAppToast(this, AppLang::t(QStringLiteral("Il file scelto non è un'immagine che Veyla può leggere.")),
                     ToastOptions{.isError = true});
        co_return;
    }
    // A refused file returns above, so a picture attached earlier survives a failed attempt to
    // replace it.
    m_attachment = image;
    refreshAttachment();
}

void CoachChatScreen::removeAttachment() {
    m_attachment.reset();
    refreshAttachment();
}

// Makes the preview match m_attachment. Example at a scale of 1 on a display with pixel ratio 2: a
// picture of 1280 x 960 is scaled to 192 x 144 pixels, which is 96 x 72 logical, and its holder
// becomes 104 x 80 to leave room for the badge.
void CoachChatScreen::refreshAttachment() {
    if (!m_attachment) {
        m_attachmentBox->hide();
        m_attachmentPreview->clear();
        return;
    }
    QImage image = QImage::fromData(m_attachment->bytes);
    const int h = px(72);
    QPixmap shown;
    if (!image.isNull()) {
        const QImage scaled = image.scaledToHeight(h * devicePixelRatioF(), Qt::SmoothTransformation);
        QPixmap rounded(scaled.size());
        rounded.fill(Qt::transparent);
        QPainter p(&rounded);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(scaled.size())), 10 * devicePixelRatioF(), 10 * devicePixelRatioF());
        p.setClipPath(clip);
        p.drawImage(0, 0, scaled);
        p.end();
        // Set after painting: with a ratio on the pixmap the painter would work in logical units,
        // and the clip and the picture, both given in device pixels, would come out too large.
        rounded.setDevicePixelRatio(devicePixelRatioF());
        shown = rounded;
    }
    m_attachmentPreview->setPixmap(shown);
    // If the bytes can't be decoded for display, an empty square of the usual height remains, so
    // the badge still has its place and the attachment can be removed.
    const QSize logical = shown.isNull() ? QSize(h, h) : (QSizeF(shown.size()) / shown.devicePixelRatio()).toSize();
    m_attachmentPreview->setFixedSize(logical);
    QWidget* host = m_attachmentPreview->parentWidget();
    host->setFixedSize(logical + QSize(px(8), px(8)));
    m_attachmentPreview->move(0, px(8));
    if (auto* badge = qobject_cast<QWidget*>(host->property("badge").value<QObject*>())) {
        // Right-aligned in the holder and at its top. With a holder of 104 and a badge of 22 it
        // sits at x = 82, overlapping the picture's corner; raise() keeps it above the preview.
        badge->move(logical.width() + px(8) - badge->sizeHint().width(), 0);
        badge->raise();
    }
    m_attachmentBox->show();
}

// --- chat actions ------------------------------------------------------------------

QCoro::Task<void> CoachChatScreen::startNewChat() {
    QPointer<CoachChatScreen> self(this);
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) co_return;
    const bool ok = co_await n->startNewChat();
    if (!self) co_return;
    if (!ok)
        showAppToast(this, AppLang::t(QStringLiteral("Conversazione non sincronizzata — riprova tra poco.")),
                     ToastOptions{.isError = true});
}

QCoro::Task<void> CoachChatScreen::confirmClear() {
    QPointer<CoachChatScreen> self(this);
    auto* text = new QLabel(QStringLiteral("La conversazione con Veyla verrà eliminata definitivamente, da tutti i dispositivi. "
                                           "L'operazione non è reversibile. Per conservarla, usa invece \"") +
                            AppLang::t(QStringLiteral("Nuova conversazione")) + QStringLiteral("\"."));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()).apply(text);
    AppDialogOptions<bool> options;
    options.actionsBuilder = [](const DialogRoute<bool>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.pop(false); });
        auto* wipe = new AppActionButton(AppLang::t(QStringLiteral("Azzera")), [route] { route.pop(true); }, AppActionVariant::danger);
        wipe->setObjectName(QStringLiteral("coachClearConfirm"));
        return QList<QWidget*>{cancel, wipe};
    };
    const QString title = AppLang::t(QStringLiteral("Azzera chat"));
    const std::optional<bool> answer = co_await showAppDialog<bool>(this, title, text, std::move(options));
    if (!self || !answer.value_or(false)) co_return;
    // The notifier is fetched after the dialog and not before it, since it may have been replaced
    // while the question was open.
    if (auto n = notifier()) n->clear();
}

// Shows the archive known now and asks the notifier to publish the server's list at the same time.
// The dialog doesn't wait for that: fill() runs once at the start and again whenever the notifier
// reports a change.
QCoro::Task<void> CoachChatScreen::showArchive() {
    QPointer<CoachChatScreen> self(this);
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) co_return;
    platform::runDetached(n->publishServerArchive());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("coachArchiveList"));
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(px(2));
    // An empty holder for the dialog's route, needed because the rows are built before the dialog
    // exists. The actions builder below puts the real route in, and a clicked row then reads it.
    auto route = std::make_shared<DialogRoute<bool>>();
    std::weak_ptr<CoachChatNotifier> weak = n;
    core::Clock* clock = &m_container.clock();
    auto fill = std::make_shared<std::function<void()>>();
    *fill = [self, content, list, weak, route, clock] {
        // takeAt() hands the item over, so it is deleted here. The widget goes later, because the
        // row being replaced may still be handling its own click.
        while (QLayoutItem* item = list->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        const auto notifier = weak.lock();
        const QList<QJsonObject> archive = notifier ? notifier->state().archive : QList<QJsonObject>();
        if (archive.isEmpty()) {
            QLabel* none = ui::text(AppLang::t(QStringLiteral("Nessuna conversazione archiviata.")),
                                    ui::TextStyle::of(13.5, 500, ClientColors::textSecondary()));
            none->setObjectName(QStringLiteral("coachArchiveEmpty"));
            list->addWidget(none);
        }
        for (const QJsonObject& summary : archive) {
            const QString title = coach_json::has(summary, "title") ? coach_json::textAt(summary, "title") : AppLang::t(QStringLiteral("Conversazione"));
            const QString id = coach_json::textAt(summary, "id");
            const QString subtitle = coach_screen::archiveSubtitle(summary, clock->nowMs());
            // Closes the dialog first and then opens the chat. The dialog's widgets may go with
            // it, so the lambda works with its own copies of the id and the guarded screen
            // pointer.
            auto open = [self, route, id] {
                route->dismiss();
                if (!self) return;
                // A coroutine lambda without captures, called on the spot. The closure object is
                // gone when the task resumes after its first wait; parameters taken by value live
                // in the coroutine itself, so what is needed later must be passed in and not
                // captured.
                platform::runDetached([](QPointer<CoachChatScreen> screen, QString threadId) -> QCoro::Task<void> {
                    const auto n = screen ? screen->notifier() : nullptr;
                    if (!n) co_return;
                    const bool ok = co_await n->openArchivedChat(threadId);
                    if (screen && !ok)
                        showAppToast(screen, AppLang::t(QStringLiteral("Impossibile aprire la conversazione — riprova.")),
                                     ToastOptions{.isError = true});
                }(self, id));
            };
            // Asks before deleting, with the list widget as the context, so the question opens
            // from the archive dialog. The list isn't edited here; the notifier's changed signal
            // refills it.
            auto remove = [content, weak, title, id] {
                platform::runDetached([](QPointer<QWidget> context, std::weak_ptr<CoachChatNotifier> w, QString t,
                                         QString threadId) -> QCoro::Task<void> {
                    if (!context) co_return;
                    auto* text = new QLabel(QStringLiteral("\"") + t +
                                            QStringLiteral("\" verrà eliminata definitivamente, da tutti i dispositivi. "
                                                           "L'operazione non è reversibile."));
                    text->setTextFormat(Qt::PlainText);
                    text->setWordWrap(true);
                    ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()).apply(text);
                    AppDialogOptions<bool> options;
                    options.actionsBuilder = [](const DialogRoute<bool>& r) {
                        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [r] { r.pop(false); });
                        auto* del = new AppActionButton(AppLang::t(QStringLiteral("Elimina")), [r] { r.pop(true); },
                                                        AppActionVariant::danger);
                        del->setObjectName(QStringLiteral("coachArchiveDeleteConfirm"));
                        return QList<QWidget*>{cancel, del};
                    };
                    const QString dialogTitle = AppLang::t(QStringLiteral("Elimina conversazione"));
                    const std::optional<bool> yes = co_await showAppDialog<bool>(context, dialogTitle, text, std::move(options));
                    if (!yes.value_or(false)) co_return;
                    // The notifier may have gone while the question was open. Then there is
                    // nothing left to delete from, and the answer is dropped.
                    if (auto n = w.lock()) platform::runDetached(n->deleteArchivedChat(threadId));
                }(content, weak, title, id));
            };
            list->addWidget(new CoachArchiveRow(title, subtitle, open, remove));
        }
        content->adjustSize();
    };
    (*fill)();
    // The list widget is the connection's context, so the connection ends when the dialog's
    // content is destroyed. It also holds the shared function; fill doesn't capture itself, so
    // nothing keeps it alive after that.
    connect(n.get(), &CoachChatNotifier::changed, content, [fill] { (*fill)(); });

    AppDialogOptions<bool> options;
    options.maxWidth = 480;
    options.actionsBuilder = [route](const DialogRoute<bool>& r) {
        *route = r;
        auto* close = new AppActionButton(AppLang::t(QStringLiteral("Chiudi")), [r] { r.dismiss(); });
        close->setObjectName(QStringLiteral("coachArchiveClose"));
        return QList<QWidget*>{close};
    };
    const QString title = AppLang::t(QStringLiteral("Conversazioni passate"));
    co_await showAppDialog<bool>(this, title, content, std::move(options));
}

// --- the cards' buttons --------------------------------------------------------------

void CoachChatScreen::onConfirm(int messageIndex, int actionIndex) {
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n || messageIndex < 0 || messageIndex >= n->state().messages.size()) return;
    const CoachMessage& m = n->state().messages.at(messageIndex);
    if (actionIndex < 0 || actionIndex >= m.actions.size()) return;
    const QString type = coach_json::textAt(*m.actions.at(actionIndex), "type");
    const std::optional<User> user = coachSignedInUser(m_container);
    // The role is tested again at the moment of the press, since the card's own permission dates
    // from when it was built.
    if (!coach_actions::allowedFor(user ? user->role : QString(), type)) return;
    if (type == QLatin1String("open_banner_composer")) {
        platform::runDetached(openBannerComposer(messageIndex, actionIndex));
    } else if (type == QLatin1String("create_workout")) {
        platform::runDetached(saveWorkout(messageIndex, actionIndex));
    } else if (type == QLatin1String("navigate")) {
        platform::runDetached(handleNavigate(messageIndex, actionIndex));
    } else {
        // Action types that need no dialog or page of their own are confirmed directly by the
        // notifier.
        platform::runDetached(n->confirmAction(messageIndex, actionIndex));
    }
}

// Confirms a workout, but first looks for one with the same title. Without a match it is saved
// directly; with one the user chooses between replacing it, saving under another name and
// cancelling. An untitled workout skips the lookup.
QCoro::Task<void> CoachChatScreen::saveWorkout(int messageIndex, int actionIndex) {
    QPointer<CoachChatScreen> self(this);
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) co_return;
    const CoachAction action = n->state().messages.at(messageIndex).actions.at(actionIndex);
    const QJsonValue workout = action->value(QLatin1String("workout"));
    const QString title = workout.isObject() && coach_json::has(workout.toObject(), "title") ? coach_json::textAt(workout.toObject(), "title").trimmed()
                                                                                      : QString();
    std::optional<QJsonObject> existing;
    if (!title.isEmpty()) {
        try {
            const QList<QJsonObject> workouts = co_await m_container.read(trainerServiceProvider)->getWorkouts();
            for (const QJsonObject& w : workouts) {
                // Spaces at the ends and upper or lower case don't count: "Full Body " matches
                // "full body". The first match is the one that would be replaced.
                if (coach_json::textAt(w, "title").trimmed().toLower() == title.toLower()) {
                    existing = w;
                    break;
                }
            }
        } catch (...) {
            // A failed lookup counts as no workout of that name.
        }
    }
    if (!self) co_return;
    if (!existing) {
        co_await n->confirmAction(messageIndex, actionIndex);
        co_return;
    }

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(12));
    QLabel* text = ui::text(QStringLiteral("Hai già una scheda chiamata \"") + title +
                                QStringLiteral("\". Puoi sostituirla oppure salvare questa con un altro nome."),
                            ui::TextStyle::of(13.5, 500, ClientColors::textPrimary()));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
    // The field starts with the suggested free name, so saving under a new name works without
    // typing.
    QLineEdit* name = formField(QString(), coach_screen::suggestFreeName(title));
    name->setObjectName(QStringLiteral("coachWorkoutName"));
    column->addWidget(labelledField(AppLang::t(QStringLiteral("Nuovo nome")), name));
    AppDialogOptions<QString> options;
    options.actionsBuilder = [](const DialogRoute<QString>& route) {
        auto* cancel = new AppActionButton(AppLang::t(QStringLiteral("Annulla")), [route] { route.dismiss(); });
        cancel->setObjectName(QStringLiteral("coachWorkoutCancel"));
        auto* overwrite = new AppActionButton(AppLang::t(QStringLiteral("Sostituisci")),
                                              [route] { route.pop(QStringLiteral("overwrite")); }, AppActionVariant::danger);
        overwrite->setObjectName(QStringLiteral("coachWorkoutOverwrite"));
        auto* rename = new AppActionButton(AppLang::t(QStringLiteral("Salva come nuova")),
                                           [route] { route.pop(QStringLiteral("rename")); }, AppActionVariant::primary);
        rename->setObjectName(QStringLiteral("coachWorkoutRename"));
        return QList<QWidget*>{cancel, overwrite, rename};
    };
    const QString dialogTitle = AppLang::t(QStringLiteral("Scheda già esistente"));
    // The field's text is read before the dialog's widgets go.
    auto typed = std::make_shared<QString>(name->text());
    // The copy starts with the field's text and follows it, so the name is still there after the
    // dialog has closed.
    connect(name, &QLineEdit::textChanged, content, [typed](const QString& t) { *typed = t; });
    options.maxWidth = 500;
    // On the window, not inside the side panel: three buttons need the room.
    QWidget* dialogContext = window();
    const std::optional<QString> choice = co_await showAppDialog<QString>(dialogContext, dialogTitle, content, std::move(options));
    if (!self || !choice) co_return;
    // Fetched again because the account, and with it the conversation, may have changed during the
    // dialog.
    const std::shared_ptr<CoachChatNotifier> now = notifier();
    if (!now) co_return;
    if (*choice == QLatin1String("overwrite")) {
        const QString existingId = coach_json::textAt(*existing, "id");
        // The empty name means no renaming; the id tells the notifier which workout to replace.
        // The other branch gives a name and no id.
        co_await now->confirmAction(messageIndex, actionIndex, QString(), existingId);
    } else if (*choice == QLatin1String("rename")) {
        // If the field was cleared, the suggested name is used, so a workout isn't saved without a
        // title.
        const QString chosen = typed->trimmed().isEmpty() ? coach_screen::suggestFreeName(title) : typed->trimmed();
        co_await now->confirmAction(messageIndex, actionIndex, chosen);
    }
}

// Opens the banner page with the action's draft and waits for its result. A published banner marks
// the action as done; leaving the page without publishing keeps the card open for another try.
QCoro::Task<void> CoachChatScreen::openBannerComposer(int messageIndex, int actionIndex) {
    QPointer<CoachChatScreen> self(this);
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) co_return;
    const CoachAction action = n->state().messages.at(messageIndex).actions.at(actionIndex);
    const QJsonValue prefill = action->value(QLatin1String("prefill"));
    QVariantMap values;
    values.insert(QStringLiteral("prefill"), prefill.isObject() ? prefill.toObject().toVariantMap() : QVariantMap());
    // The composer hands back the picture it generated: it goes into the draft and stays on the card.
    auto* receiver = new CoachBannerImageReceiver(action, n, this);
    // The receiver is passed as a plain QObject pointer in the page's values, because the page
    // calls it by method name and needn't know its class.
    values.insert(QStringLiteral("onImageGenerated"), QVariant::fromValue<QObject*>(receiver));
    QWidget* page = surfacePage(QStringLiteral("BannerComposerSheet"), AppLang::t(QStringLiteral("Nuovo banner")), values, m_container);
    const std::optional<bool> published = co_await pushRoute<bool>(coachNavigatorFor(this), AppAnim::pageRoute(page));
    if (!self) co_return;
    // The receiver is a child of the screen: if the screen is gone, it went too, which is why the
    // check above comes first. deleteLater() removes it once the page has returned, so receivers
    // don't pile up.
    receiver->deleteLater();
    if (published.value_or(false)) {
        if (auto now = notifier()) now->markActionDone(messageIndex, actionIndex);
        co_return;
    }
    // A generated picture may have been written into the draft in place; comparing the rows again
    // makes the card show it.
    showConversation();
}

// Reached from the card's edit button and not through onConfirm(), so it makes the range and role
// checks itself. An action already being carried out is left alone.
QCoro::Task<void> CoachChatScreen::openAutomationBuilder(int messageIndex, int actionIndex) {
    QPointer<CoachChatScreen> self(this);
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n || n->actionBusy(messageIndex, actionIndex)) co_return;
    if (messageIndex < 0 || messageIndex >= n->state().messages.size()) co_return;
    const CoachMessage& m = n->state().messages.at(messageIndex);
    if (actionIndex < 0 || actionIndex >= m.actions.size()) co_return;
    const std::optional<User> user = coachSignedInUser(m_container);
    if (!coach_actions::allowedFor(user ? user->role : QString(), coach_json::textAt(*m.actions.at(actionIndex), "type"))) co_return;
    // A missing or malformed template gives an empty object, and the builder then opens without
    // presets. The title of the linked offer is taken out of this copy; the action in the
    // conversation keeps it.
    QJsonObject start = m.actions.at(actionIndex)->value(QLatin1String("template_data")).toObject();
    start.remove(QStringLiteral("linked_offer_title"));
    QVariantMap values;
    values.insert(QStringLiteral("automation"), start.toVariantMap());
    values.insert(QStringLiteral("tour"), false);
    QWidget* page = surfacePage(QStringLiteral("OwnerAutomationBuilderScreen"), AppLang::t(QStringLiteral("Nuova automazione")),
                                values, m_container);
    const std::optional<bool> saved = co_await pushRoute<bool>(coachNavigatorFor(this), AppAnim::pageRoute(page));
    if (!self || !saved.value_or(false)) co_return;
    if (auto now = notifier()) now->markActionDone(messageIndex, actionIndex);
    // Marks the owner's dashboard data as outdated, so that it is read again with the new
    // automation.
    m_container.invalidate(ownerDashboardBundleProvider);
}

// Opens a client's record from a card. The chat itself is closed on the way, so everything needed
// afterwards is copied or guarded beforehand, and no member is used after that point.
QCoro::Task<void> CoachChatScreen::handleNavigate(int messageIndex, int actionIndex) {
    QPointer<CoachChatScreen> self(this);
    const std::shared_ptr<CoachChatNotifier> n = notifier();
    if (!n) co_return;
    const CoachAction action = n->state().messages.at(messageIndex).actions.at(actionIndex);
    const QString clientId = coach_json::textAt(*action, "client_id");
    if (clientId.isEmpty()) co_return;
    // The chat makes way (the side panel closes, the page is left), then the record opens on the main window.
    QWidget* window = this->window();
    QPointer<QWidget> host(window);
    core::ProviderContainer* container = &m_container;  // the page may be gone once the chat made way
    if (SidePanelHostScope::maybeOf(this)) {
        // The panel's closing is awaited when there is a task for it, so that the record isn't
        // opened while the panel is still on its way out.
        if (std::optional<QCoro::Task<void>> closing = closeSidePanelHost()) co_await std::move(*closing);
    } else {
        popRoute(this);
    }
    if (!host) co_return;
    // The root navigator is preferred as the context; the window that held the chat serves when
    // there is none. The old widget can't be used, since it may have been destroyed.
    QWidget* context = rootNavigator() ? static_cast<QWidget*>(rootNavigator()) : host.data();
    co_await showClientFullDetailsSheet(context, *container, clientId);
}

// --- registration ------------------------------------------------------------------

namespace {
// The initialiser runs when the program starts and registers the page under its name, so other
// code can open it without including its class. The constant is just there to trigger that.
// Without a "docked" value the chat is built as a page.
const bool coachChatScreenRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("CoachChatScreen"), [](const PageArgs& args) -> QWidget* {
        return new CoachChatScreen(args.container, args.values.value(QStringLiteral("docked")).toBool());
    });
    return true;
}();
}  // namespace

#include "coach_chat_screen.moc"
