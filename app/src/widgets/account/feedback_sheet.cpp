/*
 * Builds and runs the form that collects one message with its kind and hands both to the client
 * service. The constructor makes the widgets, and refresh() then derives the look of the chips,
 * the field and the button from m_kind and m_sending, so code that changes either must call it
 * afterwards. submit() locks the form, sends from a detached coroutine, and on return either
 * closes the sheet or unlocks it. That coroutine can outlive the sheet, so it checks a guarded
 * pointer after the wait.
 */
#include "widgets/account/feedback_sheet.h"

#include "config/app_border.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/provider_container.h"
#include "icons/icon_library.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "utils/reply_details.h"
#include "widgets/app_button.h"
#include "widgets/app_sheets.h"
#include "widgets/app_switch.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The kinds' marks are drawn as icons: a desktop may have no colour emoji font.
struct FeedbackKind {
    // Sent to the service as the message's kind and compared with m_kind to find the selected
    // chip; "bug" is also the initial m_kind, so one chip is marked when the sheet opens.
    const char* key;
    const char* label;
    const char* icon;  // the icon set's file standing for the emoji of the label
    QRgb color;
};

constexpr FeedbackKind kFeedbackKinds[] = {
    {"bug", "Bug", "bug", 0xFFEF4444},
    {"suggestion", "Idea", "lightbulb", 0xFFF59E0B},
    {"question", "Domanda", "question-circle", 0xFF3B82F6},
};

void paintFeedbackMark(QLabel* mark, const QString& icon, const QColor& color) {
    const double dpr = mark->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(IconLibrary::renderTinted(IconLibrary::setIconPath(icon), pxF(14), color, dpr));
    // The label reads the pixmap's size in logical units: without the ratio, a 28 pixel image on a
    // screen of ratio 2 would show 28 units wide instead of 14.
    pixmap.setDevicePixelRatio(dpr);
    mark->setPixmap(pixmap);
}

QString feedbackFieldStyle() {
    QColor fill = ClientColors::fg(0.04);
    const auto css = [](const QColor& c) { return c.name(QColor::HexArgb); };
    return QStringLiteral("QPlainTextEdit{background-color:%1;color:%2;border:1px solid %3;border-radius:%4px;padding:%5px;}"
                          "QPlainTextEdit:focus{border-color:%6;}")
        .arg(css(fill), css(ClientColors::textPrimary()), css(ClientColors::fg(0.10)), QString::number(px(12)),
             QString::number(px(10)), css(AppColors::primary()));
}

}  // namespace

QCoro::Task<void> showFeedbackSheet(QWidget* context, core::ProviderContainer& container) {
    if (!context) co_return;
    core::ProviderContainer* c = &container;
    std::function<QWidget*(const DialogRoute<bool>&)> build = [c](const DialogRoute<bool>&) { return new FeedbackSheet(*c); };
    AppSheetOptions options;
    options.useRootNavigator = true;
    options.isScrollControlled = true;
    options.useSafeArea = true;
    options.shapeRadius = 12;
    // The route's own background is transparent because FeedbackSheet, built above with drawsPanel
    // at its default of true, paints the panel itself with the same radius of 12.
    co_await showAppBottomSheet<bool>(context, std::move(build), QColor(Qt::transparent), options);
}

FeedbackSheet::FeedbackSheet(core::ProviderContainer& container, bool drawsPanel, QWidget* parent)
    : QWidget(parent), m_container(container), m_drawsPanel(drawsPanel) {
    setObjectName(QStringLiteral("FeedbackSheet"));
    QWidget* handle = kitGrabHandle();
    auto* title = ui::text(QStringLiteral("Invia feedback"), ui::TextStyle::of(20, 800, ClientColors::textPrimary()));
    auto* line = ui::text(QString::fromUtf8("Bug, suggerimenti, domande — leggiamo tutto."),
                          ui::TextStyle::of(12, 400, ClientColors::softInk(ClientColors::textPrimary())));

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(px(8));
    for (const FeedbackKind& k : kFeedbackKinds) {
        const QString key = QString::fromLatin1(k.key);
        auto* chip = new KitTapRow([this, key] {
            if (!m_sending) setKind(key);
        });
        chip->setObjectName(QStringLiteral("feedbackKind_") + key);
        chip->setProperty("kindKey", key);
        chip->setProperty("kindColor", QColor::fromRgba(k.color));
        chip->setProperty("kindIcon", QString::fromLatin1(k.icon));
        auto* mark = new QLabel;
        mark->setObjectName(QStringLiteral("feedbackKindMark"));
        auto* label = ui::text(QString::fromUtf8(k.label), ui::TextStyle::of(12, 700));
        label->setObjectName(QStringLiteral("feedbackKindLabel"));
        auto* row = ui::hbox({ui::stretch(), mark, ui::gap(6), label, ui::stretch()});
        ui::padding(row, 8, 12);
        chip->setLayout(row);
        chips->addWidget(chip, 1);
        m_chips.append(chip);
    }

    m_message = new QPlainTextEdit;
    m_message->setObjectName(QStringLiteral("feedbackMessage"));
    m_message->setPlaceholderText(QString::fromUtf8("Descrivi il problema, l'idea o la domanda…"));
    m_message->setStyleSheet(feedbackFieldStyle());
    QFont mf = m_message->font();
    mf.setPixelSize(px(14));
    m_message->setFont(mf);
    m_message->setTabChangesFocus(true);
    m_message->setCursorWidth(2);
    m_message->setFixedHeight(QFontMetrics(mf).lineSpacing() * 6 + px(24));
    m_counter = ui::text(QString(), ui::TextStyle::of(11, 400, ClientColors::textTertiary()));
    m_counter->setObjectName(QStringLiteral("feedbackCounter"));
    m_counter->setAlignment(Qt::AlignRight);
    // At most kMaxLength characters: what goes beyond is not taken.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_message->toPlainText();
        if (text.size() > kMaxLength) {
            QTextCursor cursor = m_message->textCursor();
            // setPlainText() sends the cursor back to the start, so its place is kept first and
            // capped at the new end. A paste that makes 5003 characters with the cursor at 5003
            // leaves 5000 and the cursor at 5000; a cursor at 12 stays at 12.
            const int position = std::min(cursor.position(), kMaxLength);
            m_message->setPlainText(text.left(kMaxLength));
            cursor = m_message->textCursor();
            cursor.setPosition(position);
            m_message->setTextCursor(cursor);
            // setPlainText() has already run this handler again with the shortened text, and that
            // inner call set the counter to 5000/5000.
            return;
        }
        m_counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kMaxLength));
    });

    m_send = new PrimaryButton(AppLang::t(QStringLiteral("Invia")), [this] { submit(); });
    m_send->setObjectName(QStringLiteral("feedbackSend"));
    m_send->setFullWidth(true);

    auto* column = ui::vbox({ui::gap(6), ui::hbox({ui::stretch(), handle, ui::stretch()}), ui::gap(14), title, ui::gap(4),
                             line, ui::gap(16), chips, ui::gap(14), m_message, ui::gap(4), m_counter, ui::gap(12),
                             m_send, ui::gap(24)});
    ui::padding(column, 20, 0);
    setLayout(column);
    m_counter->setText(QStringLiteral("0/%1").arg(kMaxLength));
    // Comes last because refresh() uses the chips, m_message and m_send, which have no value until
    // they are made above. It also replaces the chips' first tap handlers.
    refresh();
}

void FeedbackSheet::setKind(const QString& kind) {
    // Stored before refresh(), which replaces the chips' handlers: `kind` may refer to the string
    // held by the very handler that is running. An unknown key is stored too and leaves no chip
    // selected.
    m_kind = kind;
    refresh();
}

void FeedbackSheet::refresh() {
    for (QWidget* w : m_chips) {
        auto* chip = static_cast<KitTapRow*>(w);
        const bool selected = chip->property("kindKey").toString() == m_kind;
        QColor color = chip->property("kindColor").value<QColor>();
        QColor fill = color;
        fill.setAlphaF(0.16);
        QColor border = color;
        border.setAlphaF(0.45);
        if (selected) {
            chip->setLook(fill, border, 12);
        } else {
            chip->setLook(ClientColors::fg(0.04), QColor(), 12);
        }
        const QColor ink = selected ? color : ClientColors::softInk(ClientColors::textPrimary());
        if (auto* label = chip->findChild<QLabel*>(QStringLiteral("feedbackKindLabel"))) ui::TextStyle::of(12, 700, ink).apply(label);
        if (auto* mark = chip->findChild<QLabel*>(QStringLiteral("feedbackKindMark")))
            paintFeedbackMark(mark, chip->property("kindIcon").toString(), ink);
        // While a send runs the handler is empty, so a tap can't change the kind before the reply;
        // the refresh() after a failure puts the handler back.
        chip->setOnPressed(m_sending ? std::function<void()>() : [this, key = chip->property("kindKey").toString()] { setKind(key); });
    }
    m_message->setReadOnly(m_sending);
    m_message->setEnabled(!m_sending);
    m_send->setLoading(m_sending);
}

void FeedbackSheet::submit() {
    if (m_sending) return;
    const QString message = m_message->toPlainText().trimmed();
    if (message.isEmpty()) {
        showAppToast(this, QStringLiteral("Scrivi un messaggio prima di inviare."));
        return;
    }
    m_sending = true;
    refresh();
    // The lambda captures nothing and takes its data as parameters: those are copied into the
    // coroutine's frame, while captures would live in the lambda object, which is gone at the end
    // of this statement.
    platform::runDetached([](QPointer<FeedbackSheet> self, QString message) -> QCoro::Task<void> {
        // Read through the sheet before the first wait, when it still exists. The shared pointer
        // in the frame then keeps the service alive should the sheet be destroyed during the
        // request.
        const std::shared_ptr<ClientService> service = self->m_container.read(clientServiceProvider);
        const QString kind = self->m_kind;
        // Named: a temporary built for an argument inside the co_await expression may be destroyed twice (GCC 12).
        const std::optional<QString> platform = QStringLiteral("macos");
        std::exception_ptr failure;
        try {
            co_await service->sendFeedback(message, platform, kind);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        self->m_sending = false;
        self->refresh();
        if (!failure) {
            // Taken before the pop: the toast goes on the window, since the sheet is closing.
            QPointer<QWidget> window = self->window();
            OverlayRoute::pop(self, QVariant(true));
            showAppToast(window, AppLang::t(QString::fromUtf8("Grazie! Il tuo feedback è stato inviato.")));
            co_return;
        }
        // The sheet stays open and unlocked here, with m_kind and the text untouched, so the user
        // can press send again. The reply's own detail is preferred to the fixed sentence.
        showAppToast(self, replyDetailOf(failure).value_or(QStringLiteral("Errore invio feedback")), ToastOptions::errorIf(true));
    }(QPointer<FeedbackSheet>(this), message));
}

void FeedbackSheet::paintEvent(QPaintEvent*) {
    if (!m_drawsPanel) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = ClientColors::isLight() ? QColor(Qt::white) : ClientColors::surface();
    const double r = pxF(12);
    QPainterPath path;
    // The shape reaches one radius below the widget, so the lower curves are clipped off and only
    // the top corners look round. With a height of 300 and r of 12 it ends at 312, and the bottom
    // curves lie between 300 and 312.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
    p.fillPath(path, fill);
}
