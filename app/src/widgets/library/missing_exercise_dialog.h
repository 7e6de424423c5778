#pragma once
// "Esercizio non in catalogo": the user names an exercise the catalogue
// lacks (at least 3 characters) with an optional note, and the request goes
// to the catalogue staff. Answers true when it was sent.

#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;
namespace core {
class ProviderContainer;
}

// Sends through the ClientService of the container.
QCoro::Task<bool> showMissingExerciseDialog(QWidget* view, core::ProviderContainer& container, QString contextName);
