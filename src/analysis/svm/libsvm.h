#pragma once
// The program's binding of the support-vector library libsvm (Debian's
// libsvm3). The records exchanged with the library are those of the svm.h of
// the build in use; the library itself is not linked but opened by file name.
//
// The program's start calls StartLibSvm, which leaves the library unloaded
// and logs "SVM not loaded": every wrapper then answers with its
// absent-library result (listed beside each wrapper). LoadSvmLibrary opens
// the library and binds the wrapped names; a loaded library prints its
// progress text into the program log.
//
// Threads: start, load and unload run on the main thread while nothing else
// uses the binding; the wrappers may be called from any thread in between
// (the register of live models takes a lock of its own).

#include <QString>
#include <libsvm/svm.h>

namespace zentrel {

inline constexpr const char* LibSvmFileName = "libsvm.so.3";

// The bound names, in binding order; empty until found.
#define ZENTREL_LIBSVM_ENTRIES(X)                                                              \
    X(svm_train) X(svm_cross_validation) X(svm_save_model) X(svm_load_model)                   \
    X(svm_get_nr_class) X(svm_predict) X(svm_predict_probability)                              \
    X(svm_free_and_destroy_model) X(svm_check_parameter)

// Unit start-up: no library, every entry point absent, "SVM not loaded" logged.
void StartLibSvm();
// Opens the library and binds all nine names plus the print hook; a missing
// library or name leaves the binding unloaded and is logged. True when bound.
bool LoadSvmLibrary(const QString& FileName = LibSvmFileName);
// Forgets the entry points: every wrapper gives its absent-library answer.
// The library is closed once no model that it made is alive; such a model
// is still freed by its own library (svm_free_and_destroy_model).
void UnloadSvmLibrary();
bool SvmLibraryLoaded();
// The models made by a library (svm_train, svm_load_model) and not yet freed.
int LiveSvmModels();

// One piece of libsvm's progress text into the program log (blank pieces are
// dropped; nothing happens while the log is not started).
void ForwardSvmPrint(const char* text);

namespace libsvm {

svm_model* svm_train(const svm_problem* prob, const svm_parameter* param);  // absent: nullptr
// Absent: the target array is left as it was.
void svm_cross_validation(const svm_problem* prob, const svm_parameter* param, int nr_fold,
                          double* target);
// 0 on success, -1 on failure; absent: -1, since nothing was written.
int svm_save_model(const char* model_file_name, const svm_model* model);
svm_model* svm_load_model(const char* model_file_name);  // absent: nullptr
int svm_get_nr_class(const svm_model* model);             // absent: 0
double svm_predict(const svm_model* model, const svm_node* x);  // absent: 0.0
// Absent: 0.0, the array is not touched.
double svm_predict_probability(const svm_model* model, const svm_node* x, double* prob_estimates);
void svm_free_and_destroy_model(svm_model** model_ptr_ptr);  // absent: nothing
// Absent: "libsvm is not loaded".
const char* svm_check_parameter(const svm_problem* prob, const svm_parameter* param);

}  // namespace libsvm
}  // namespace zentrel
