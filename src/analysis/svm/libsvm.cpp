/*
 * Opens libsvm at run time and forwards calls to it through a table of function pointers. Loading
 * fills a fresh library record and makes it current only when every name has been found; the
 * wrappers reach the table through E() on each call and give a fixed answer when a pointer is
 * null. A registry maps the models a library made to that library, so a model outlives an unload
 * and is still freed by the code that allocated it. Only the registry is locked: the current
 * library must not change while a wrapper runs.
 */
#include "analysis/svm/libsvm.h"

#include "core/services/Syslogger.h"
#include "platform/DynamicLibrary.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace zentrel {

namespace {

struct TLibSvmEntryPoints {
// Declares one null pointer per listed name, typed by the prototype in svm.h. The leading :: picks
// the library's function rather than the wrapper of the same name in zentrel::libsvm.
#define ZENTREL_LIBSVM_POINTER(name) decltype(&::name) name = nullptr;
    ZENTREL_LIBSVM_ENTRIES(ZENTREL_LIBSVM_POINTER)
#undef ZENTREL_LIBSVM_POINTER
};

// One opened libsvm with its entry points. A model made by it keeps it open
// (see TLibSvmBinding::Models), since only its own free function can free it.
struct TLibSvmLibrary {
    TDynamicLibrary Handle;
    TLibSvmEntryPoints Entries;
};

struct TLibSvmBinding {
    std::shared_ptr<TLibSvmLibrary> Current;  // none while unloaded
    // The library of every live model that a library made: unloading forgets
    // the entry points at once, but a library is closed only when the last
    // of its models is freed through it.
    std::mutex ModelsLock;
    std::unordered_map<const svm_model*, std::shared_ptr<TLibSvmLibrary>> Models;
};

TLibSvmBinding& Binding() {
    static TLibSvmBinding binding;
    return binding;
}

const TLibSvmEntryPoints& E() {
    // The empty table lets a wrapper test a pointer without asking first whether a library is
    // loaded. The returned reference points into the current library and must not be kept across a
    // load or unload.
    static const TLibSvmEntryPoints none;
    const TLibSvmLibrary* library = Binding().Current.get();
    return library ? library->Entries : none;
}

svm_model* RegisterModel(svm_model* model) {
    if (!model) return nullptr;
    const std::lock_guard<std::mutex> guard(Binding().ModelsLock);
    // Copying the shared pointer is what holds the library open for this model.
    Binding().Models[model] = Binding().Current;
    return model;
}

// The library that made the model, taken out of the registry; none for a
// model the registry does not know.
std::shared_ptr<TLibSvmLibrary> TakeModelMaker(const svm_model* model) {
    const std::lock_guard<std::mutex> guard(Binding().ModelsLock);
    const auto found = Binding().Models.find(model);
    if (found == Binding().Models.end()) return nullptr;
    // The reference moves out to the caller, so a last release, which closes the library, happens
    // after the lock is gone.
    std::shared_ptr<TLibSvmLibrary> library = std::move(found->second);
    Binding().Models.erase(found);
    return library;
}

// Stops at the first missing name and may leave the table half filled; the caller then drops the
// whole record.
bool BindAll(const TDynamicLibrary& library, TLibSvmEntryPoints& e) {
#define ZENTREL_BIND_LIBSVM(name)                                                  \
    e.name = library.Function<decltype(&::name)>(#name);                           \
    if (!e.name) {                                                                 \
        LogIfStarted(QStringLiteral("SVM: %1 lacks \"%2\"").arg(library.FileName(), #name)); \
        return false;                                                              \
    }
    ZENTREL_LIBSVM_ENTRIES(ZENTREL_BIND_LIBSVM)
#undef ZENTREL_BIND_LIBSVM
    return true;
}

}  // namespace

void StartLibSvm() {
    UnloadSvmLibrary();
    LogIfStarted(QStringLiteral("SVM not loaded"));
}

bool LoadSvmLibrary(const QString& FileName) {
    UnloadSvmLibrary();
    auto loaded = std::make_shared<TLibSvmLibrary>();
    TDynamicLibrary& library = loaded->Handle;
    if (!library.Load(FileName)) {
        LogIfStarted(QStringLiteral("SVM: cannot load %1: %2").arg(FileName, library.LastError()));
        return false;
    }
    auto setPrint = library.Function<decltype(&::svm_set_print_string_function)>(
        "svm_set_print_string_function");
    if (!setPrint) {
        LogIfStarted(QStringLiteral("SVM: %1 lacks its print hook").arg(FileName));
        return false;
    }
    if (!BindAll(library, loaded->Entries)) return false;
    // The hook goes in before the record becomes current, so the wrappers cannot start a training
    // that prints past the log.
    setPrint(ForwardSvmPrint);
    Binding().Current = std::move(loaded);
    return true;
}

void UnloadSvmLibrary() { Binding().Current.reset(); }

bool SvmLibraryLoaded() { return Binding().Current != nullptr; }

int LiveSvmModels() {
    const std::lock_guard<std::mutex> guard(Binding().ModelsLock);
    return int(Binding().Models.size());
}

void ForwardSvmPrint(const char* text) {
    const QString line = QString::fromLocal8Bit(text).trimmed();
    if (!line.isEmpty()) LogIfStarted(line);
}

namespace libsvm {

svm_model* svm_train(const svm_problem* prob, const svm_parameter* param) {
    return E().svm_train ? RegisterModel(E().svm_train(prob, param)) : nullptr;
}

void svm_cross_validation(const svm_problem* prob, const svm_parameter* param, int nr_fold,
                          double* target) {
    if (E().svm_cross_validation) E().svm_cross_validation(prob, param, nr_fold, target);
}

int svm_save_model(const char* model_file_name, const svm_model* model) {
    return E().svm_save_model ? E().svm_save_model(model_file_name, model) : -1;
}

svm_model* svm_load_model(const char* model_file_name) {
    return E().svm_load_model ? RegisterModel(E().svm_load_model(model_file_name)) : nullptr;
}

int svm_get_nr_class(const svm_model* model) {
    return E().svm_get_nr_class ? E().svm_get_nr_class(model) : 0;
}

double svm_predict(const svm_model* model, const svm_node* x) {
    return E().svm_predict ? E().svm_predict(model, x) : 0.0;
}

double svm_predict_probability(const svm_model* model, const svm_node* x, double* prob_estimates) {
    return E().svm_predict_probability ? E().svm_predict_probability(model, x, prob_estimates)
                                       : 0.0;
}

void svm_free_and_destroy_model(svm_model** model_ptr_ptr) {
    // The entry is removed before the model is freed: afterwards another thread could be given the
    // same address for a new model, and erasing then would drop that one's entry. The local
    // pointer also keeps the library open until the free call has returned.
    const std::shared_ptr<TLibSvmLibrary> maker = model_ptr_ptr ? TakeModelMaker(*model_ptr_ptr) : nullptr;
    if (maker)
        maker->Entries.svm_free_and_destroy_model(model_ptr_ptr);  // the maker closes after this, when unloaded
    else if (E().svm_free_and_destroy_model)
        E().svm_free_and_destroy_model(model_ptr_ptr);
}

const char* svm_check_parameter(const svm_problem* prob, const svm_parameter* param) {
    return E().svm_check_parameter ? E().svm_check_parameter(prob, param) : "libsvm is not loaded";
}

}  // namespace libsvm
}  // namespace zentrel
