#include "widgets/secret_clipboard.h"

#include "core/clock.h"

#include <QApplication>
#include <QClipboard>

void copySecretToClipboard(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) return;
    clipboard->setText(text);
    core::Clock::instance().singleShot(kSecretClipboardMs, qApp, [text] {
        QClipboard* c = QApplication::clipboard();
        if (c && c->text() == text) c->clear();
    });
}
