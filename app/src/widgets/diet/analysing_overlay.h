#pragma once
// The card over the window while a meal photo is analysed or a product is
// looked up (a spinner, the title, "L'IA sta analizzando la foto"); a tap
// outside does not close it.

#include <QPointer>
#include <QString>

class OverlayRoute;
class QWidget;

OverlayRoute* openAnalysingOverlay(QWidget* context, const QString& title);
// Closes it when still open and forgets it.
void closeAnalysingOverlay(QPointer<OverlayRoute>& route);
