/*
 * Rethrows the stored exception to learn its type, then puts the most specific reason it finds
 * after the translated "Errore nel salvataggio".
 */
#include "widgets/progress/progress_save_errors.h"

#include "core/http_types.h"
#include "core/json.h"
#include "l10n/app_lang.h"

QString progressSaveErrorText(std::exception_ptr error) {
    const QString failed = AppLang::t(QStringLiteral("Errore nel salvataggio"));
    try {
        if (error) std::rethrow_exception(error);
    } catch (const http::HttpError& e) {
        using http::ErrorKind;
        // The server's text is tried before the error kind. A detail that is missing, blank or not
        // a text falls through to the switch below.
        if (e.response() && e.response()->data.isObject()) {
            const QJsonValue detail = e.response()->data.toObject().value(QLatin1String("detail"));
            const QString text = detail.isString() ? detail.toString().trimmed() : QString();
            if (!text.isEmpty()) return failed + QStringLiteral(": ") + AppLang::tServer(text);
        }
        switch (e.kind()) {
        case ErrorKind::connectionError:
        case ErrorKind::connectionTimeout:
        case ErrorKind::sendTimeout:
        case ErrorKind::receiveTimeout:
            return failed + QStringLiteral(": ") + AppLang::t(QStringLiteral("controlla la connessione e riprova."));
        default:
            break;
        }
    } catch (...) {
    }
    // A null error, another exception type and the remaining kinds all end here.
    return failed;
}
