#pragma once
// Sharing a text (a plan, a post, an invite link): the "Condividi" dialog
// with WhatsApp, e-mail and the clipboard; a plan's public link asked of the
// backend and shared with its title; the download invitation appended to a
// shared text.

#include <QRect>
#include <QString>
#include <QUrl>

#include "widgets/external_links.h"

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

// "whatsapp", "email", "copy", or none (closed, or the action failed).
QCoro::Task<std::optional<QString>> shareTextSmart(QWidget* context, QString text, std::optional<QRect> origin = std::nullopt);
QCoro::Task<std::optional<QString>> _showShareTargetDialog(QWidget* context, QString text);
// Asks POST "/api/plans/share-link" and shares "title\nurl" with the download footer.
QCoro::Task<void> sharePlanLink(QWidget* context, core::ProviderContainer& ref, QString kind,
                                std::optional<QString> workoutId = std::nullopt);
// The text, a blank line, "Non hai l'app? Scarica Movara Fit qui:" and the download page.
QString withAppDownloadFooter(const QString& text);
// The text as one URI component (letters, digits and - _ . ! ~ * ' ( ) kept).
QString encodeUriComponent(const QString& text);

// Links go out through widgets/external_links (setExternalUrlOpenerForTesting).
