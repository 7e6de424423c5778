#pragma once
// Parts of the program that bring large libraries of their own (sound and
// camera, PDF pages and printing, barcode reading, OpenGL video) are built
// as modules: small libraries beside the App library (or, in the host
// program, which holds App's code itself, in the folder its run path
// names), loaded the first time one of their functions is asked for. So a start neither loads nor
// relocates those libraries. A missing module is logged once
// ("[Modules] …") and its functions are absent: each caller then reports
// the feature unavailable. UI thread only (loading blocks for a moment).

#include <QString>

namespace core {

// The exported function `symbol` of the module `name` (the library file
// "lib" + name + ".so" in the modules' folder: "AppMedia"), or null.
void* moduleSymbol(const char* name, const char* symbol);

// The same, as a function pointer of the given type.
template <class Fn>
Fn* moduleFunction(const char* name, const char* symbol) {
    return reinterpret_cast<Fn*>(moduleSymbol(name, symbol));
}

// The file a module is loaded from (tests and the log name it).
QString modulePath(const char* name);
// True once the module has been loaded in this process.
bool moduleLoaded(const char* name);

}  // namespace core
