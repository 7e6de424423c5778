#include "main.h"

#include "config/api_config.h"
#include "config/app_theme.h"
#include "core/http_client.h"
#include "core/log.h"
#include "l10n/app_lang.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

namespace movara {

namespace {

// Fire-and-forget GET "/health": opens the connection to the backend early.
QCoro::Task<void> warmUp(http::HttpClient* client, QPointer<QLabel> status) {
    auto options = client->makeRequest(QStringLiteral("GET"), QStringLiteral("/health"));
    try {
        const auto reply = co_await client->fetch(std::move(options));
        core::logLine(QStringLiteral("[WarmUp] /health answered %1").arg(reply.statusCode));
        if (status) status->setText(AppLang::tArgs(QStringLiteral("Connesso a {url}"), {{QStringLiteral("url"), ApiConfig::baseUrl()}}));
    } catch (const http::HttpError& e) {
        core::logLine(QStringLiteral("[WarmUp] /health failed: %1").arg(http::errorKindName(e.kind())));
        if (status) status->setText(AppLang::tArgs(QStringLiteral("Server non raggiungibile ({url})"), {{QStringLiteral("url"), ApiConfig::baseUrl()}}));
    }
}

}  // namespace

int appMain(QApplication& app, QMainWindow& window) {
    QApplication::setApplicationName(QStringLiteral("Movara"));
    QApplication::setOrganizationName(QStringLiteral("Movara"));

    AppTheme::install(app);

    http::BaseOptions warm;
    warm.baseUrl = ApiConfig::baseUrl();
    warm.connectTimeoutMs = 6000;
    auto* warmClient = new http::HttpClient(warm, nullptr, &app);

    auto* central = new QWidget(&window);
    auto* column = new QVBoxLayout(central);
    auto* title = new QLabel(QStringLiteral("Movara"), central);
    title->setObjectName(QStringLiteral("appTitle"));
    QFont f = title->font();
    f.setPointSize(28);
    f.setBold(true);
    title->setFont(f);
    auto* status = new QLabel(AppLang::t(QStringLiteral("Connessione al server…")), central);
    status->setObjectName(QStringLiteral("backendStatus"));
    column->addStretch();
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(status, 0, Qt::AlignHCenter);
    column->addStretch();
    window.setCentralWidget(central);
    window.setWindowTitle(QStringLiteral("Movara"));
    window.resize(1200, 800);
    window.show();

    core::logLine(QStringLiteral("[MAIN] backend %1").arg(ApiConfig::baseUrl()));
    warmUp(warmClient, status);
    return app.exec();
}

}  // namespace movara
