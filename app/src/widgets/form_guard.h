#pragma once
// The kit's rule for forms in its dialogs, sheets, composers and pages: a
// close without a value (a click on the veil, Escape, the close button, a
// drag down, the platform's back) never discards what a person filled in
// without asking. A form says when it holds something filled in; while it
// does, such a close asks "Continua" or the question's discard answer, and
// only that answer closes it. The form's own way out (a saved answer, its
// "Annulla") closes it as before; a form that closes itself after a success
// says first that it holds nothing more (setFilled false).
//
//   form_guard::setFilled(this, !m_name->text().isEmpty());
//
// Built on core::holdClose (what a held widget refuses) and its refusal
// handler; the question is the kit's confirm dialog.

#include <QString>

class QWidget;

namespace form_guard {

struct Question {
    QString title = QStringLiteral("Chiudere senza salvare?");
    QString text = QStringLiteral("Quello che hai inserito andrà perso.");
    QString keep = QStringLiteral("Continua");
    QString discard = QStringLiteral("Chiudi");
};

// Whether `form` holds what a person filled in; the question asked then
// (its texts are translated when it is shown).
void setFilled(QWidget* form, bool filled, Question question = {});
bool isFilled(const QWidget* form);
// How many questions were asked since the program started (tests).
int questionsAsked();

}  // namespace form_guard
