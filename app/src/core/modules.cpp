#include "core/modules.h"

#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <map>
#include <memory>
#include <string>

#include <dlfcn.h>

namespace core {

namespace {

// The folder of the App library itself (the modules are built beside it).
QString libraryFolder() {
    static const QString folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&moduleSymbol), &info) && info.dli_fname)
            return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
        return QString();
    }();
    return folder;
}

struct Loaded {
    std::unique_ptr<QLibrary> library;
    bool ok = false;
};

std::map<std::string, Loaded>& modules() {
    static std::map<std::string, Loaded> loaded;
    return loaded;
}

Loaded& load(const char* name) {
    auto& all = modules();
    auto found = all.find(name);
    if (found != all.end()) return found->second;
    Loaded& entry = all[name];
    const QString path = modulePath(name);
    entry.library = std::make_unique<QLibrary>(path);
    entry.ok = entry.library->load();
    if (!entry.ok) logLine(QStringLiteral("[Modules] %1 not loaded: %2").arg(path, entry.library->errorString()));
    return entry;
}

}  // namespace

QString modulePath(const char* name) {
    return QDir(libraryFolder()).filePath(QStringLiteral("lib") + QString::fromLatin1(name) + QStringLiteral(".so"));
}

bool moduleLoaded(const char* name) {
    const auto& all = modules();
    const auto found = all.find(name);
    return found != all.end() && found->second.ok;
}

void* moduleSymbol(const char* name, const char* symbol) {
    Loaded& module = load(name);
    if (!module.ok) return nullptr;
    void* fn = reinterpret_cast<void*>(module.library->resolve(symbol));
    if (!fn) logLine(QStringLiteral("[Modules] %1 has no %2").arg(modulePath(name), QString::fromLatin1(symbol)));
    return fn;
}

}  // namespace core
