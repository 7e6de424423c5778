// The banner composer as a page other screens open by name: the AI coach's
// banner card ({"prefill": the coach's map, "onImageGenerated": an object
// with the invokable imageGenerated(QString)}) and a post's "Modifica"
// ({"editPost"}). Pushed as a page, it shows the form beside the client
// preview.

#include "screens/shell/page_registry.h"
#include "widgets/community/banner_composer_sheet.h"

#include <QJsonObject>
#include <QPointer>

namespace {

const bool kBannerSurfacesRegistered = [] {
    PageRegistry::registerPage(QStringLiteral("BannerComposerSheet"), [](const PageArgs& args) -> QWidget* {
        BannerComposerSheet::Params params;
        params.fullPage = true;
        const QVariantMap edit = args.values.value(QStringLiteral("editPost")).toMap();
        if (!edit.isEmpty()) params.editPost = QJsonObject::fromVariantMap(edit);
        if (args.values.contains(QStringLiteral("prefill")))
            params.prefill = BannerComposerPrefill::fromMap(QJsonObject::fromVariantMap(args.values.value(QStringLiteral("prefill")).toMap()));
        QPointer<QObject> receiver = args.values.value(QStringLiteral("onImageGenerated")).value<QObject*>();
        if (receiver)
            params.onImageGenerated = [receiver](const QString& url) {
                if (receiver) QMetaObject::invokeMethod(receiver, "imageGenerated", Q_ARG(QString, url));
            };
        return new BannerComposerSheet(args.container, std::move(params));
    });
    return true;
}();

}  // namespace
