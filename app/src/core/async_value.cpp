/*
 * Turns a captured exception into text through one process-wide formatter, or from the exception
 * itself while that formatter is empty.
 */
#include "core/async_value.h"

namespace core {

namespace {
ErrorFormatter& installedErrorFormatter() {
    static ErrorFormatter formatter;
    return formatter;
}
}  // namespace

void setErrorFormatter(ErrorFormatter formatter) { installedErrorFormatter() = std::move(formatter); }

QString defaultErrorText(const std::exception_ptr& error) {
    if (!error) return QString();
    try {
        // An exception_ptr cannot be inspected directly; rethrowing lets the handlers sort it by
        // type.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // Reached by thrown values not derived from std::exception, such as an int.
        return QStringLiteral("Unknown error");
    }
}

QString errorText(const std::exception_ptr& error) {
    if (!error) return QString();
    const ErrorFormatter& formatter = installedErrorFormatter();
    return formatter ? formatter(error) : defaultErrorText(error);
}

}  // namespace core
