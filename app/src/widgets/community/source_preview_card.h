#pragma once
// The plan a post carries (a workout, a split or a diet) as one pill under
// the post text: an icon, the title (or the kind's word) and the subtitle, and
// a save control. A tap opens the plan's import preview; the save control
// copies the plan into the viewer's own plans with one request
// ("Workout salvato nei tuoi piani" …, with "Apri" to edit the copy of a
// workout or split). The card starts unsaved each time it is built.

#include <QJsonObject>
#include <QString>
#include <functional>

#include "widgets/app_button.h"

#include <qcoro/qcorotask.h>

namespace core {
class ProviderContainer;
}

class SourcePreviewCard : public KitPressable {
    Q_OBJECT
public:
    SourcePreviewCard(core::ProviderContainer& container, QString postId, QJsonObject preview, QWidget* parent = nullptr);

    QString type() const;
    // The pill's text: the title, or the kind's word, and the subtitle after "  ·  ".
    QString shownText() const;
    bool saving() const { return m_saving; }
    bool saved() const { return m_saved; }

    QCoro::Task<void> save();
    QCoro::Task<void> openPreview();

    // The toast after a save ("Workout salvato nei tuoi piani" …), for the reply's "type".
    static QString savedToastText(const QString& type);
    // Whether the saved copy can be opened for editing.
    static bool canOpenCopy(const QJsonObject& reply);
    // The message of a failed save (not for an unverified e-mail).
    static QString failureText(std::exception_ptr error);

    // Opens a saved copy ("workout" or "split") in its editor; the screens install it.
    using CopyEditor = std::function<void(QWidget* context, core::ProviderContainer&, const QString& type,
                                          const QJsonObject& copy)>;
    static void setCopyEditor(CopyEditor editor);
    static CopyEditor installedCopyEditor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QRectF saveBox() const;
    void goEditAfterSave(const QJsonObject& reply);

    core::ProviderContainer& m_container;
    QString m_postId;
    QJsonObject m_preview;
    bool m_saving = false;
    bool m_saved = false;
};
