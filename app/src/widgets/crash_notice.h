#pragma once
// The notice at the start after a run that closed unexpectedly: a dialog
// that says so and where the run's report is (its path, selectable, and a
// button that copies it), open until the person closes it ("Ho capito",
// its close button, Escape or a click beside it).

#include <QString>

class QWidget;

// Opens it over `context`'s window; nothing without a window or a report.
void showCrashNotice(QWidget* context, const QString& reportPath);

// The open notice (nullptr when none).
QWidget* shownCrashNotice(QWidget* context);
