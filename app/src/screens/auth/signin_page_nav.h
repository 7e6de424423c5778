#pragma once
// Navigation from a sign-in page: the router the page lives in (or the root
// navigator's), after the current event so that a page may navigate away
// from inside its own session listener. Nothing happens once the page is gone.

#include <QString>

class QWidget;

void goFromSigninPage(QWidget* page, const QString& location);
