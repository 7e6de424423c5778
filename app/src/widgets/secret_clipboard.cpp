#include "widgets/secret_clipboard.h"

#include "core/clock.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

QMimeData* secretClipboardData(const QString& text) {
    auto* data = new QMimeData();
    data->setText(text);
    // The desktop's "do not record" mark: clipboard managers (Klipper and
    // those that honour it) keep no history of it.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return data;
}

void copySecretToClipboard(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) return;
    clipboard->setMimeData(secretClipboardData(text));
    core::Clock::instance().singleShot(kSecretClipboardMs, qApp, [text] {
        QClipboard* c = QApplication::clipboard();
        if (c && c->text() == text) c->clear();
    });
}
