#pragma once
// What the progress page's dialogs say when a save fails: the backend's own
// "detail" when it gave one, a word about the connection when the request
// never got an answer, else the plain failure.

#include <QString>
#include <exception>

QString progressSaveErrorText(std::exception_ptr error);
