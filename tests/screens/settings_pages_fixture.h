#pragma once
// A role's settings pages over a program run against the demo backend: a
// navigator with a "home" page in a 1440x900 window (the settings open from
// it, showHome), and the pages' rows read and pressed by their names, the
// fields typed into, the bodies the backend received.

#include "support/fake_backend.h"
#include "widgets/account_sheets_fixture.h"
#include "widgets/elided_label.h"
#include "widgets/media/image_crop_sheet.h"

#include <QJsonObject>
#include <QLineEdit>
#include <optional>

namespace testsupport {

class SettingsPagesTest : public NavigatorHomeTest {
protected:
    // The row's button (or the row itself when it is the control).
    void pressRowButton(const QString& row) {
        settle();
        QWidget* view = shown<QWidget>(row);
        ASSERT_NE(view, nullptr) << row.toStdString();
        auto* button = view->findChild<KitPressable*>(QStringLiteral("settingsRowButton"));
        if (!button) button = qobject_cast<KitPressable*>(view);
        ASSERT_NE(button, nullptr) << row.toStdString();
        button->activate();
        settle();
    }
    bool hasRowButton(const QString& row) const {
        QWidget* view = shown<QWidget>(row);
        auto* button = view ? view->findChild<KitPressable*>(QStringLiteral("settingsRowButton")) : nullptr;
        return button && button->isVisible();
    }
    // The row's whole value text ("<none>" without one).
    QString rowValue(const QString& row) const {
        QWidget* view = shown<QWidget>(row);
        auto* label = view ? view->findChild<QLabel*>(QStringLiteral("settingsRowValue")) : nullptr;
        if (auto* elided = qobject_cast<ElidedLabel*>(label)) return elided->fullText();
        return label ? label->text() : QStringLiteral("<none>");
    }
    void typeInto(const QString& name, const QString& text) {
        ASSERT_TRUE(waitShown<QLineEdit>(name)) << name.toStdString();
        shown<QLineEdit>(name)->setText(text);
    }
    // The account dialog from `row`: the fields given typed (the e-mail, the
    // new password, the current password), then "Salva".
    void saveAccountDialog(const QString& row, const std::optional<QString>& email, const std::optional<QString>& newPassword,
                           const QString& current) {
        pressRowButton(row);
        if (email) typeInto(QStringLiteral("editEmailField"), *email);
        if (newPassword) typeInto(QStringLiteral("editNewPasswordField"), *newPassword);
        typeInto(QStringLiteral("editCurrentPasswordField"), current);
        press(QStringLiteral("settingsPrimaryDialogButton"));
    }
    // The crop page once its picture is decoded; null when none came.
    ImageCropSheet* waitCropSheet() {
        ImageCropSheet* crop = nullptr;
        waitUntil([&] {
            for (ImageCropSheet* s : window->findChildren<ImageCropSheet*>())
                if (s->isVisible() && s->isDecoded()) crop = s;
            return crop != nullptr;
        });
        return crop;
    }
    QList<QJsonObject> sent(const QString& method, const QString& path) const {
        QList<QJsonObject> bodies;
        for (const fake::RecordedRequest& r : backend.requests(method, path)) bodies.append(r.jsonObject());
        return bodies;
    }
};

}  // namespace testsupport
