/*
 * Builds a column of two buttons that share one navigation lambda, which looks up the router above
 * `from` at the moment of the click. The returned box belongs to `parent`, or to the caller when
 * that is null.
 */
#include "widgets/sign_up_cta_buttons.h"

#include "config/window_metrics.h"
#include "core/router.h"
#include "l10n/app_lang.h"
#include "widgets/app_button.h"
#include "widgets/app_routes.h"

#include <QPointer>
#include <QVBoxLayout>

QWidget* signUpCtaButtons(QWidget* from, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("signUpCtaButtons"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(px(8));
    // `from` may be destroyed before the buttons are; the guard is then null and a click does
    // nothing, as it does when no router is found.
    QPointer<QWidget> guard(from);
    auto go = [guard](const QString& where) {
        if (!guard) return;
        if (core::Router* r = routerAbove(guard)) r->go(where);
    };
    auto* create = new PrimaryButton(AppLang::t(QStringLiteral("Crea un account")), [go] { go(QStringLiteral("/register")); }, box);
    create->setObjectName(QStringLiteral("signUpCreate"));
    create->setFullWidth(true);
    auto* login = new AppActionButton(QString::fromUtf8("Ho già un account"), [go] { go(QStringLiteral("/login")); },
                                      AppActionVariant::neutral, box);
    login->setObjectName(QStringLiteral("signUpLogin"));
    col->addWidget(create);
    col->addWidget(login);
    return box;
}
