#include "core/modules.h"

#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <dlfcn.h>

namespace core {

namespace {

// The folders a module is looked for in. App's code is in a library (the
// tests' and benchmarks' libApp.so): the library's own folder, where the
// modules are built. App's code is in the program itself (the host program
// is linked with App's objects): the folders the loader would search for a
// library the program needs (its run path names the modules' folder, in the
// build tree and installed), those that are absolute.
QStringList moduleFolders() {
    static const QStringList folders = [] {
        QStringList out;
        Dl_info own{};
        void* ownObject = nullptr;
        if (!dladdr1(reinterpret_cast<void*>(&moduleSymbol), &own, &ownObject, RTLD_DL_LINKMAP)) return out;
        void* self = dlopen(nullptr, RTLD_LAZY);
        void* programObject = nullptr;
        if (self) dlinfo(self, RTLD_DI_LINKMAP, &programObject);
        if (!self || ownObject != programObject) {
            if (own.dli_fname) out << QFileInfo(QString::fromLocal8Bit(own.dli_fname)).absolutePath();
            if (self) dlclose(self);
            return out;
        }
        Dl_serinfo size{};
        if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0) {
            auto* info = static_cast<Dl_serinfo*>(std::malloc(size.dls_size));
            if (info && dlinfo(self, RTLD_DI_SERINFOSIZE, info) == 0 && dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
                for (unsigned i = 0; i < info->dls_cnt; ++i) {
                    const QString folder = QString::fromLocal8Bit(info->dls_serpath[i].dls_name);
                    if (QDir::isAbsolutePath(folder)) out << QDir::cleanPath(folder);
                }
            }
            std::free(info);
        }
        dlclose(self);
        return out;
    }();
    return folders;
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
    const QString file = QStringLiteral("lib") + QString::fromLatin1(name) + QStringLiteral(".so");
    const QStringList& folders = moduleFolders();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(file);
        if (QFileInfo::exists(path)) return path;
    }
    return folders.isEmpty() ? file : QDir(folders.first()).filePath(file);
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
