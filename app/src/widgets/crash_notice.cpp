// The notice after a run that closed unexpectedly (widgets/crash_notice.h).
#include "widgets/crash_notice.h"

#include "config/client_colors.h"
#include "config/window_metrics.h"
#include "l10n/app_lang.h"
#include "platform/crash_reporting.h"
#include "widgets/app_button.h"
#include "widgets/app_dialogs.h"
#include "widgets/app_toast.h"
#include "widgets/layout.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// showCrashNotice sets this name on the dialog's body and shownCrashNotice searches by it, so both
// must keep using the same constant.
const char* const kCrashNoticeName = "crashNotice";

}  // namespace

void showCrashNotice(QWidget* context, const QString& reportPath) {
    // Without a window to open over or a path to show, the call ends before any widget is made.
    if (!context || reportPath.isEmpty()) return;
    auto* body = new QWidget;
    body->setObjectName(QString::fromLatin1(kCrashNoticeName));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(px(8));
    QLabel* said = ui::text(AppLang::t(QStringLiteral("L'ultima volta Movara si è chiuso in modo imprevisto. Il rapporto, con le "
                                                      "ultime righe del registro, è rimasto su questo computer:")),
                            ui::TextStyle::of(14, 400, ClientColors::textSecondary()));
    said->setWordWrap(true);
    column->addWidget(said);
    QLabel* path = ui::text(reportPath, ui::TextStyle::of(13, 600, ClientColors::textPrimary()));
    path->setObjectName(QStringLiteral("crashNoticePath"));
    // A QLabel otherwise guesses the format from the content; as plain text the path is shown
    // character for character, even with a "<" or "&" in it.
    path->setTextFormat(Qt::PlainText);
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // This has to follow setTextInteractionFlags, which sets a focus policy of its own for
    // selectable text.
    path->setFocusPolicy(Qt::NoFocus);
    path->setAccessibleName(AppLang::t(QStringLiteral("Percorso del rapporto")));
    path->setAccessibleDescription(reportPath);
    column->addWidget(path);

    AppDialogOptions<bool> options;
    options.closeButton = true;
    // The path is captured by value because the button runs long after showCrashNotice has
    // returned. The body pointer only tells the toast where to appear.
    options.actionsBuilder = [reportPath, body](const DialogRoute<bool>& route) {
        auto* copy = new AppActionButton(AppLang::t(QStringLiteral("Copia il percorso")), [reportPath, body] {
            QApplication::clipboard()->setText(reportPath);
            showAppToast(body, AppLang::t(QStringLiteral("Percorso copiato")));
        });
        copy->setObjectName(QStringLiteral("crashNoticeCopy"));
        auto* ok = new AppActionButton(AppLang::t(QStringLiteral("Ho capito")), [route] { route.pop(true); },
                                       AppActionVariant::primary);
        ok->setObjectName(QStringLiteral("crashNoticeOk"));
        return QList<QWidget*>{copy, ok};
    };
    const QString title = AppLang::t(QStringLiteral("Movara si è chiuso in modo imprevisto"));
    // The dialog runs on its own: this call returns while the notice is still open, and the result
    // popped by "Ho capito" is not read.
    platform::runDetached(showAppDialog<bool>(context, title, body, std::move(options)));
}

QWidget* shownCrashNotice(QWidget* context) {
    if (!context) return nullptr;
    // The search covers the whole window of the context, so any widget in it will do as the
    // argument. A hidden body is passed over and does not count as an open notice.
    for (QWidget* w : context->window()->findChildren<QWidget*>(QString::fromLatin1(kCrashNoticeName)))
        if (w->isVisible()) return w;
    return nullptr;
}
