/*
 * Offers a text for sharing and builds the text for a plan's public link. sharePlanLink() asks the
 * service for the link, joins title, URL and download footer, and passes the result to
 * shareTextSmart(), which opens the dialog. Each row of the dialog performs its action and then
 * closes the route with its own result, so the awaiting caller learns which way was taken.
 * Contexts are held in a QPointer where work goes on after a wait, since their widget may be gone
 * by then.
 */
#include "widgets/library/plan_share.h"

#include "config/app_links.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_types.h"
#include "core/log.h"
#include "core/provider_container.h"
#include "icons/app_glyph.h"
#include "providers/client_service_provider.h"
#include "services/client_service.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/plan_format_sheet.h"

#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace plan_share_detail {

// One option of the share dialog: icon and label.
class ShareTarget : public ChoiceRow {
public:
    ShareTarget(const QColor& iconColor, AppGlyph glyph, const QString& label, std::function<void()> onPressed)
        : ChoiceRow(std::move(onPressed), 10) {
        auto* icon = new AppGlyphIcon(glyph, px(20), iconColor);
        // Icon and label let the mouse through, so a press anywhere on the row reaches the row
        // itself.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* text = ui::text(label, ui::TextStyle::of(14.5, 600, ClientColors::textPrimary()));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = ui::hbox({icon, ui::gap(12), text, ui::stretch()});
        ui::padding(row, 18, 12);
        setLayout(row);
    }
};

}  // namespace plan_share_detail

namespace psd = plan_share_detail;


QString encodeUriComponent(const QString& text) {
    // Percent encoding works on the UTF-8 bytes and yields plain ASCII, so the Latin-1 conversion
    // loses nothing: "a b&c" becomes "a%20b%26c" and "è" becomes "%C3%A8". The second argument
    // lists the extra characters left as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArray("!~*'()")));
}

QString withAppDownloadFooter(const QString& text) {
    return text + QStringLiteral("\n\nNon hai l'app? Scarica Movara Fit qui:\n") + AppLinks::downloadPageUrl();
}

// The text is taken by value because the coroutine suspends until the dialog closes, when a
// caller's temporary would be gone.
QCoro::Task<std::optional<QString>> _showShareTargetDialog(QWidget* context, QString text) {
    const QString encoded = encodeUriComponent(text);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shareTargets"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, px(10));
    column->setSpacing(0);
    QPointer<QWidget> alive(context);
    struct Target {
        const char* name;
        QColor color;
        AppGlyph glyph;
        QString label;
        QString result;
    };
    const QList<Target> targets{
        {"shareWhatsApp", QColor(0x25, 0xD3, 0x66), AppIcons::message, QStringLiteral("WhatsApp"), QStringLiteral("whatsapp")},
        {"shareEmail", ClientColors::textSecondary(), LoginIcons::email, QStringLiteral("Email"), QStringLiteral("email")},
        {"shareCopy", ClientColors::textSecondary(), AppIcons::copy, QStringLiteral("Copia testo"), QStringLiteral("copy")},
    };
    for (const Target& t : targets) {
        const QString result = t.result;
        // The handler owns copies of the strings. It keeps content to name the route to close, and
        // the guarded context for the toast.
        auto* option = new psd::ShareTarget(t.color, t.glyph, t.label, [content, result, text, encoded, alive] {
            // Starts as success and is cleared only by a thrown std::exception, so the caller gets
            // none when the action fails that way.
            std::optional<QString> outcome = result;
            try {
                if (result == QLatin1String("whatsapp")) {
                    // The body is already encoded, so strict mode takes the URL as written,
                    // without the corrections of tolerant parsing.
                    openExternally(QUrl(AppLinks::whatsAppOrigin() + QStringLiteral("/?text=") + encoded, QUrl::StrictMode));
                } else if (result == QLatin1String("email")) {
                    openExternally(QUrl(QStringLiteral("mailto:?subject=Movara%20Fit&body=") + encoded, QUrl::StrictMode));
                } else {
                    QGuiApplication::clipboard()->setText(text);
                    if (alive) showAppToast(alive, QStringLiteral("Copiato negli appunti"));
                }
            } catch (const std::exception& e) {
                core::logLine(QStringLiteral("[Share] ") + result + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
                outcome.reset();
            }
            // The route is closed in both cases; without a value the awaiting caller receives
            // none, as when the dialog is dismissed.
            if (outcome)
                OverlayRoute::pop(content, QVariant(*outcome));
            else
                OverlayRoute::pop(content);
        });
        option->setObjectName(QLatin1String(t.name));
        column->addWidget(option);
    }
    AppDialogOptions<QString> options;
    options.maxWidth = 360;
    co_return co_await showAppDialog<QString>(context, QStringLiteral("Condividi"), content, options);
}

QCoro::Task<std::optional<QString>> shareTextSmart(QWidget* context, QString text, std::optional<QRect> origin) {
    Q_UNUSED(origin);
    // Without a context there is nothing to show the dialog on, so the result is none, the same as
    // a dismissed dialog.
    if (!context) co_return std::nullopt;
    co_return co_await _showShareTargetDialog(context, std::move(text));
}

QCoro::Task<void> sharePlanLink(QWidget* context, core::ProviderContainer& ref, QString kind, std::optional<QString> workoutId) {
    QPointer<QWidget> alive(context);
    if (!alive) co_return;
    QString failure;
    QString text;
    try {
        // The service is read before the first wait and kept by a shared pointer, so ref is not
        // used once the coroutine has been suspended.
        const std::shared_ptr<ClientService> service = ref.read(clientServiceProvider);
        const QJsonObject reply = co_await service->createPlanShareLink(kind, workoutId);
        // A missing or non-string field reads as empty: without a URL the request counts as
        // failed, without a title only the URL is shared.
        const QString url = reply.value(QLatin1String("url")).isString() ? reply.value(QLatin1String("url")).toString() : QString();
        const QString title = reply.value(QLatin1String("title")).isString() ? reply.value(QLatin1String("title")).toString() : QString();
        if (url.isEmpty()) {
            failure = QStringLiteral("Impossibile creare il link");
        } else {
            text = withAppDownloadFooter(title.isEmpty() ? url : title + QLatin1Char('\n') + url);
        }
    } catch (const http::HttpError& e) {
        // The general message stands unless the response body is an object with a "detail" of its
        // own.
        failure = QStringLiteral("Impossibile creare il link");
        if (e.response()) {
            const QJsonValue data = e.response()->data;
            if (data.isObject() && data.toObject().contains(QLatin1String("detail"))) {
                const QJsonValue detail = data.toObject().value(QLatin1String("detail"));
                // A QJsonDocument holds only an array or an object, so a detail that is not a
                // string is wrapped in an array and the brackets are cut off again: 42 becomes
                // [42] and then 42.
                failure = detail.isString() ? detail.toString() : QString::fromUtf8(QJsonDocument(QJsonArray{detail}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
            }
        }
    } catch (...) {
        failure = QStringLiteral("Impossibile creare il link");
    }
    // The reply may arrive after the context has closed; then neither the toast nor the dialog is
    // shown.
    if (!alive) co_return;
    if (!failure.isEmpty()) {
        showAppToast(alive, failure, ToastOptions::errorIf(true));
        co_return;
    }
    co_await shareTextSmart(alive.data(), text);
}
