#pragma once
// A shared library loaded by file name (dlopen), as the program loads its
// optional libraries. A library that is missing leaves the object unloaded;
// what that means is decided by each binding.

#include <QString>

namespace zentrel {

class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    explicit TDynamicLibrary(const QString& fileName) { Load(fileName); }
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    bool Load(const QString& fileName);  // unloads a previous library first
    void Unload();
    bool Loaded() const { return FHandle != nullptr; }
    QString FileName() const { return FFileName; }
    QString LastError() const { return FLastError; }

    void* Symbol(const char* name) const;
    template <typename F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }

private:
    void* FHandle = nullptr;
    QString FFileName;
    QString FLastError;
};

}  // namespace zentrel
