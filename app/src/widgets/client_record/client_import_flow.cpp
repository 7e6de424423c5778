/*
 * Takes a spreadsheet of clients from the file dialog through two uploads to the backend, with a
 * progress dialog over each and the row picker between them. The flow is one coroutine: it holds
 * the picked bytes in its frame, so the second upload sends what the preview read. Its context
 * widget may vanish at any wait, so it is held by a guarded pointer and tested again before use. A
 * failed upload is caught, the dialog is closed, and then the error is shown. The staff entry
 * wraps the same flow and adds a reload of the member list and the result sheet.
 */
#include "widgets/client_record/client_import_flow.h"

#include "config/api_config.h"
#include "config/app_colors.h"
#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "core/http_client.h"
#include "core/provider_container.h"
#include "l10n/app_lang.h"
#include "models/client_import.h"
#include "providers/owner_data_providers.h"
#include "providers/session_providers.h"
#include "providers/staff_data_providers.h"
#include "services/api_client.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_sheets.h"
#include "widgets/app_toast.h"
#include "widgets/client_record/client_import_picker.h"
#include "widgets/desktop_layout_pieces.h"
#include "widgets/file_pickers.h"
#include "widgets/layout.h"
#include "widgets/overlay_route.h"
#include "widgets/tinted_box.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace cif = client_import_flow;

namespace {

// The Italian text is itself the key handed to the translation lookup, so changing a literal here
// also changes which translation is found.
QString flowT(const char* italian) { return AppLang::t(QString::fromUtf8(italian)); }

// A small turning arc in the accent colour.
class FlowSpinner : public QWidget {
public:
    FlowSpinner() {
        setFixedSize(int(px(26)), int(px(26)));
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] {
            // One step of 0.04 each 40 ms makes 25 steps, a full turn in about a second. The fmod
            // keeps the phase from 0 up to, but not including, 1.
            m_phase = std::fmod(m_phase + 0.04, 1.0);
            update();
        });
        t->start(40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The two-pixel inset leaves room for the stroke, half of which falls outside the
        // rectangle the arc follows.
        paintKitSpinner(p, QRectF(rect()).adjusted(2, 2, -2, -2), AppColors::primary(), px(2.5), m_phase);
    }

private:
    double m_phase = 0;
};

// Sends one POST and answers the reply's JSON object; what fetch throws passes on to the caller.
// api and path are references, so they must outlive the task: both callers await it in the
// expression that creates it.
QCoro::Task<QJsonObject> flowPost(ApiClient& api, const QString& path, http::QueryParameters query, http::Body body,
                                  int receiveMs) {
    http::RequestOptions o;
    o.method = QStringLiteral("POST");
    o.path = ApiConfig::baseUrl() + path;
    o.queryParameters = std::move(query);
    o.body = std::move(body);
    // The wait for an answer differs by call, 180000 ms for the preview and 900000 ms for the
    // import, while the time to send is the same for both.
    o.receiveTimeoutMs = receiveMs;
    o.sendTimeoutMs = cif::kSendMs;
    const http::HttpResponse reply = co_await api.httpClient().fetch(o);
    co_return reply.map();
}

std::optional<PickedFile> flowPickFile() {
    return pickAnyFile(flowT("Importa clienti"), cif::kMaxFileBytes, QStringLiteral("Fogli di calcolo (*.csv *.xlsx *.xls)"),
                       {QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")});
}

// Builds the multipart form anew for each upload. QByteArray shares its data, so the second form
// does not duplicate the file in memory.
http::MultipartForm flowForm(const QByteArray& bytes, const QString& name) {
    http::MultipartForm f;
    http::FilePart part;
    part.field = QStringLiteral("file");
    part.filename = name;
    part.bytes = bytes;
    f.files.append(part);
    return f;
}

QString flowImportTitle(int count) { return AppLang::tArgs(QStringLiteral("Importo {n} clienti…"), {{QStringLiteral("n"), count}}); }

QString flowImportText(int plans) {
    if (plans == 0)
        return flowT("Creo account, abbonamenti e certificati. Non chiudere l'app: con molte persone ci vuole qualche minuto.");
    return AppLang::tArgs(QStringLiteral("Creo {p} piani, poi account, abbonamenti e certificati. Non chiudere l'app: con molte "
                                         "persone ci vuole qualche minuto."),
                          {{QStringLiteral("p"), plans}});
}

http::QueryParameters flowPreviewQuery() { return {{QStringLiteral("all_rows"), QStringLiteral("true")}}; }

// Both flags travel as the words "true" and "false" in the query, not in the form.
http::QueryParameters flowImportQuery(bool updateExisting) {
    return {{QStringLiteral("update_existing"), updateExisting ? QStringLiteral("true") : QStringLiteral("false")},
            {QStringLiteral("respect_status_column"), QStringLiteral("false")}};
}

// Adds the picker's answer to the form that already holds the file. Rows 2, 5 and 9 become the
// single field "2,5,9"; the plan map becomes compact JSON text and is left out when it is unset or
// empty.
void flowAddChoice(http::MultipartForm& form, const ClientImportSelection& selection) {
    QStringList rows;
    for (int r : selection.fileRows) rows << QString::number(r);
    form.fields.append({QStringLiteral("selected_rows"), rows.join(QLatin1Char(','))});
    if (selection.planMap && !selection.planMap->isEmpty())
        form.fields.append({QStringLiteral("plan_map"), QString::fromUtf8(QJsonDocument(*selection.planMap).toJson(QJsonDocument::Compact))});
}

}  // namespace

namespace overlay_detail {
// A finished task for a function that must return a task but has nothing to wait for, as in the
// staff callback below.
QCoro::Task<void> noResultTask() { co_return; }
}  // namespace overlay_detail

std::function<void()> _showProgress(QWidget* context, const QString& title, const QString& text) {
    auto* view = new TintedBox({ClientColors::surface(), ClientColors::border(), 1, 18});
    view->setObjectName(QStringLiteral("importProgress"));
    view->setMaximumWidth(int(px(380)));
    view->setMinimumWidth(int(px(300)));
    auto* v = new QVBoxLayout(view);
    ui::padding(v, 24, 22);
    ui::spacing(v, 10);
    v->addWidget(new FlowSpinner(), 0, Qt::AlignHCenter);
    QLabel* t = ui::text(title, ui::TextStyle::of(15, 700, ClientColors::textPrimary()));
    t->setObjectName(QStringLiteral("importProgressTitle"));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    v->addWidget(t);
    QLabel* body = ui::text(text, ui::TextStyle::of(12.5, 400, ClientColors::textSecondary()));
    body->setObjectName(QStringLiteral("importProgressText"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    v->addWidget(body);
    // Guarded because the route can go before the upload ends, for instance together with its
    // window.
    QPointer<OverlayRoute> route(dialog_detail::presentModal(dialog_detail::hostFor(context), view, false));
    // Copying a std::function copies its captures. Through the shared pointer the copies of the
    // closer look at one flag, so a second call does nothing whichever copy makes it.
    auto closed = std::make_shared<bool>(false);
    return [route, closed] {
        if (*closed) return;
        *closed = true;
        if (route) route->close();
    };
}

QCoro::Task<void> showClientImportResultDialog(QWidget* context, QJsonObject response) {
    // The lines are worked out before the sheet is built and captured by value, so the builder
    // does not depend on the response.
    const QStringList lines = client_import::resultLines(response);
    std::function<QWidget*(const DialogRoute<bool>&)> build = [lines](const DialogRoute<bool>& route) -> QWidget* {
        auto* box = new QWidget();
        box->setObjectName(QStringLiteral("importResult"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new AppModuleBar(flowT("Import completato"), QString(), {}, [route] { route.dismiss(); }));
        auto* inner = new QVBoxLayout();
        ui::padding(inner, 22, 16);
        ui::spacing(inner, 8);
        for (const QString& line : lines) {
            QLabel* l = ui::text(line, ui::TextStyle::of(14, 600, ClientColors::textPrimary()));
            l->setObjectName(QStringLiteral("importResultLine"));
            l->setWordWrap(true);
            inner->addWidget(l);
        }
        QLabel* note = ui::text(flowT("Ogni nuovo cliente ha una password temporanea. Per mandargliela apri la sua scheda cliente: "
                                      "nella sezione \"Accesso e credenziali\" c'è \"Invia credenziali\" (e-mail, WhatsApp o SMS)."),
                                ui::TextStyle::of(12, 400, ClientColors::textSecondary()));
        note->setObjectName(QStringLiteral("importResultNote"));
        note->setWordWrap(true);
        inner->addSpacing(int(px(4)));
        inner->addWidget(note);
        auto* ok = new AppActionButton(QStringLiteral("Ok"), [route] { route.pop(true); }, AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("importResultOk"));
        inner->addWidget(ok, 0, Qt::AlignRight);
        v->addLayout(inner);
        return box;
    };
    AppSheetOptions options;
    options.centerOnDesktop = true;
    options.desktopMaxWidth = 440;
    options.isScrollControlled = true;
    // The bar's close and "Ok" give different results, but the value is dropped: the caller only
    // waits for the sheet to be gone.
    co_await showAppBottomSheet<bool>(context, build, ClientColors::surface(), options);
}

// onBusy brackets each upload with true and false, so the caller is not busy while the picker is
// open. onDone runs after a successful import if the context still exists. The container is held
// by reference across the waits and must outlive the flow.
QCoro::Task<void> runClientImportFlow(QWidget* context, core::ProviderContainer& container,
                                      std::function<QCoro::Task<void>(QJsonObject)> onDone, std::function<void(bool)> onBusy) {
    // Taken before the file dialog, because the context can be destroyed while the dialog is open.
    QPointer<QWidget> ctx(context);
    const std::optional<PickedFile> file = flowPickFile();
    if (!file) co_return;
    // Tested ahead of the check for empty bytes, so that a refusal for size reaches its message
    // whatever bytes came with it.
    if (file->tooLarge) {
        if (ctx) showAppToast(ctx, flowT("Il file supera i 20 MB: esporta meno colonne o dividilo in più file."), ToastOptions::errorIf(true));
        co_return;
    }
    if (file->error || file->bytes.isEmpty()) co_return;
    // The shared pointer stays in the coroutine's frame and keeps the client alive through both
    // uploads.
    const std::shared_ptr<ApiClient> api = container.read(apiClientProvider);
    if (!ctx || !api) co_return;
    const QByteArray bytes = file->bytes;
    const QString name = file->name;

    if (onBusy) onBusy(true);
    std::function<void()> close = _showProgress(ctx, flowT("Sto leggendo il file…"),
                                                flowT("Controllo chi è già nell'app. Con qualche centinaio di persone ci vuole qualche secondo."));
    QJsonObject preview;
    // The exception is kept instead of handled in the catch, so closing the dialog and ending the
    // busy state is written once for success and failure.
    std::exception_ptr failure;
    try {
        preview = co_await flowPost(*api, QStringLiteral("/api/owner/import-clients/preview"), flowPreviewQuery(),
                                    http::Body::multipart(flowForm(bytes, name)), cif::kPreviewReceiveMs);
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs before the context is tested: the closer has its own guard, and the dialog and the busy
    // state must end even when the context is gone.
    close();
    if (onBusy) onBusy(false);
    if (failure) {
        if (ctx) showAppToast(ctx, client_import::errorText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    if (!ctx) co_return;
    const std::optional<ClientImportSelection> selection = co_await showClientImportPicker(ctx, container, preview);
    // No selection means the picker was left without confirming; nothing has been imported at that
    // point.
    if (!selection || !ctx) co_return;

    if (onBusy) onBusy(true);
    // Counts the plans whose action is "create", for the progress text. A map with two of those
    // and one other action gives 2.
    int plansToCreate = 0;
    if (selection->planMap)
        for (const QJsonValue& v : *selection->planMap)
            if (v.toObject().value(QStringLiteral("action")).toString() == QLatin1String("create")) ++plansToCreate;
    close = _showProgress(ctx, flowImportTitle(selection->count), flowImportText(plansToCreate));
    http::MultipartForm importForm = flowForm(bytes, name);
    flowAddChoice(importForm, *selection);
    QJsonObject result;
    try {
        result = co_await flowPost(*api, QStringLiteral("/api/owner/import-clients"), flowImportQuery(selection->updateExisting),
                                   http::Body::multipart(importForm), cif::kImportReceiveMs);
    } catch (...) {
        // The variable is still null when this upload starts, since a failed preview has already
        // left the flow.
        failure = std::current_exception();
    }
    close();
    if (onBusy) onBusy(false);
    if (failure) {
        if (ctx) showAppToast(ctx, client_import::errorText(failure), ToastOptions::errorIf(true));
        co_return;
    }
    if (!ctx) co_return;
    // A missing "plans_created" reads as an empty array and leaves the providers alone. The
    // invalidation comes before onDone, so whatever onDone reads from them is already marked
    // stale.
    if (!result.value(QStringLiteral("plans_created")).toArray().isEmpty()) {
        container.invalidate(ownerDashboardBundleProvider);
        container.invalidate(ownerSubscriptionPlansProvider);
        container.invalidate(staffSubscriptionPlansProvider);
    }
    // Awaited, so the flow's task ends when the caller's own step, such as the result sheet, has
    // ended.
    if (onDone) co_await onDone(result);
}

// Not a coroutine itself: it hands back the task of the shared flow, with the staff's closing step
// moved into it.
QCoro::Task<void> runStaffClientImport(QWidget* context, core::ProviderContainer& container) {
    QPointer<QWidget> ctx(context);
    core::ProviderContainer* c = &container;
    // The callback returns another function's task instead of awaiting it, so it has no frame of
    // its own that would read the captures later. With the context gone it answers the empty task.
    std::function<QCoro::Task<void>(QJsonObject)> done = [ctx, c](QJsonObject result) -> QCoro::Task<void> {
        c->invalidate(staffMembersProvider);
        if (ctx) return showClientImportResultDialog(ctx, std::move(result));
        return overlay_detail::noResultTask();
    };
    return runClientImportFlow(context, container, std::move(done));
}
