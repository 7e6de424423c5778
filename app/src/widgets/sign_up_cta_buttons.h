#pragma once
// The invitation of a visitor on pages open without a session (a shared
// plan, a post link): "Crea un account" leads to "/register", "Ho già un
// account" to "/login", through the router of the window holding `from`.

class QWidget;

QWidget* signUpCtaButtons(QWidget* from, QWidget* parent = nullptr);
