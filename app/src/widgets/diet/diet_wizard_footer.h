#pragma once
// The bottom bar of the diet's wizards (the add-meals wizard, the diet
// onboarding and preferences wizards): "Indietro" at the left when a back
// action is given, and at the right the forward button (primary; disabled
// without a forward action) or, while busy, a small spinner in its place.
// A thin line runs along its top.

#include <QString>
#include <functional>

class QWidget;

QWidget* dietWizardFooter(const QString& label, std::function<void()> onBack, std::function<void()> onNext, bool busy);
