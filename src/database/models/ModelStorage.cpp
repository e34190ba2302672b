// Models in the database: a "model" row with the project's database stream,
// its feature set and support-vector model in the hash tables "featureset"
// and "svm" (shared by every model of the same content), and its classes in
// "model_class".
//
// Deleting a model is one transaction: the row, its memberships and colony
// classifications and the parts no other model uses go together or not at
// all. Loops that delete until a hash or a name is gone end after a pass
// that deletes nothing, so a deletion the server keeps refusing cannot
// repeat without end.

#include <QCryptographicHash>

#include "analysis/project/ClassList.h"
#include "core/services/ErrorMessages.h"
#include "core/services/Syslogger.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"
#include "database/models/ModelFeatureSet.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/windows/Triprogress.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// The digest as 32 lower-case hex digits, the form in which SaveModelPart hands it to
// HashSaveItem.
QByteArray Md5(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex(); }

// Any answer other than Yes counts as a refusal, so nothing is replaced without a clear consent.
bool Confirmed(const QString& text, const QString& caption) {
    return MessageDlg(text, TMsgDlgType::mtConfirmation, mbYes | mbNo, caption) == mrYes;
}

}  // namespace

int TMysqlMoltrax::ModelExists(const TClassList& Model) { return HashIndexOf("model", Model.Hash()); }

// Row i belongs to the class at position i, which SaveModel relies on when it hands out the stored
// ids. A text that is not an id gives no rows and sends no statement.
TMysqlResult TMysqlMoltrax::GetModelClassIds(const QByteArray& ModelID) {
    const std::optional<int64_t> id = ParseSqlId(ModelID);
    if (!id) return {};
    return Select("SELECT classid FROM model_class WHERE modelid=" + SqlInteger(*id) + " ORDER BY number");
}

// Gives the id under which the model is stored, old or new, or 0. The steps build on each other:
// first a model of the same content is settled, then models of the same name, then the feature set
// and SVM are saved because the model row needs their ids, and last the classes, whose memberships
// need the id of that row.
int TMysqlMoltrax::SaveModel(TClassList& Model, bool Ignore) {
    if (!ConnectedToDBMessage()) return 0;
    if (!Storable("The model name \"" + Model.LastName + "\"", Model.LastName)) return 0;
    const QByteArray hash = Model.Hash();
    QStringList names;
    const int id = HashIndexAndNamesOf("model", hash, names);
    if (id >= 1) {
        // The project takes over the stored ids before any question is asked, so they are set even
        // when the user then declines to replace.
        Model.DBId = id;
        const TMysqlResult classes = GetModelClassIds(QByteArray::number(id));
        // Bounded by both counts, since the stored memberships and the classes in memory may
        // differ in number.
        for (size_t i = 0; i < classes.size() && i < static_cast<size_t>(Model.Count()); ++i) {
            Model.GetPlateList(static_cast<int>(i))->DBId = classes[i][0].toInt();
        }
        // With Ignore the stored model is kept without asking.
        if (Ignore) return id;
        if (!Confirmed("Model already exists with name(s): " + names.join(',') + "! Replace?",
                       QStringLiteral("Replace Model")))
            return id;
        ReplaceStoredModel(Model, id);
    }
    // Runs after a replacement too, because models of other content can bear the same name. A
    // refusal here does not stop the save; the new model then stands beside them.
    AskReplaceModelsOfName(Model.LastName);
    const int featuresetid = SaveModelPart(
        "featureset", Model.LastName, FeatureSetBlob(Model.FeatureSetNew, Model.FilterSet, Model.ClassifierPars),
        QStringLiteral("Cannot save Feature Set"));
    // A project without an SVM is stored with svmid 0.
    int svmid = 0;
    if (Model.SVM) {
        TMemoryStream st;
        Model.SVM->SaveToStream(st);
        svmid = SaveModelPart("svm", Model.LastName, st.Bytes(), QStringLiteral("Cannot save SVM"));
    }
    const int modelid = SaveModelRow(Model, svmid, featuresetid);
    // Without a model row the id is returned at once and no class is saved, since there would be
    // nothing to attach it to.
    if (modelid <= 0 || SaveModelClasses(Model, modelid)) return modelid;
    // A model without all its classes is not the one saved: it goes again,
    // as a deletion takes it.
    if (!DeleteModel(modelid)) LogIfStarted("Model " + QString::number(modelid) + " stays without all its classes");
    // SaveModelRow has already put the new id into DBId, so it is withdrawn together with the
    // model.
    Model.DBId = 0;
    return 0;
}

// Deletes the models of the project's hash; a pass that deletes nothing ends it.
void TMysqlMoltrax::ReplaceStoredModel(TClassList& Model, int id) {
    const QByteArray hash = Model.Hash();
    while (id > 0) {
        if (!DeleteModel(id)) {
            LogIfStarted("Model " + QString::number(id) + " could not be deleted; it stays next to the new one");
            return;
        }
        // Asked again because several rows can carry the same hash: with models 3 and 7 alike, one
        // goes in each pass, and the lookup that finds neither ends the loop.
        id = HashIndexOf("model", hash);
    }
}

void TMysqlMoltrax::AskReplaceModelsOfName(const QString& name) {
    const int count = SelectCount("model", "name=" + SqlLiteral(*this, name));
    // Stays false when no model has the name, so nothing is asked and nothing deleted.
    bool replace = false;
    if (count == 1) {
        replace = Confirmed("Model : " + name + " exists! Replace?", QStringLiteral("Delete Model"));
    } else if (count > 1) {
        replace = Confirmed(QString::number(count) + " models : " + name + " exist! Replace All?",
                            QStringLiteral("Delete Models"));
    }
    if (replace) DeleteModelsByName(name);
}

int TMysqlMoltrax::SaveModelPart(const QByteArray& table, const QString& name, const QByteArray& data,
                                 const QString& failure) {
    StartTransaction();
    // The key is the digest of the data alone, so parts of equal content meet in one row even when
    // the models have different names.
    const int id = HashSaveItem(table, name, Md5(data), TMemoryStream(data));
    // Commit is tried only after a valid id and no failed statement; if any of the three fails,
    // control falls through to the rollback.
    if (id > 0 && !TransactionFailed() && Commit()) return id;
    Rollback();
    ShowError(failure);
    return 0;
}

int TMysqlMoltrax::SaveModelRow(TClassList& Model, int svmid, int featuresetid) {
    TMemoryStream st;
    Model.SaveToDBStream(st);
    StartTransaction();
    // The key is the model's own hash and not a digest of the stream, because ModelExists and
    // SaveModel look for that hash.
    const int id = HashSaveItem("model", Model.LastName, Model.Hash(), st,
                                "update_time='" + DateTimeToMysql(Now()) + "',svmid=" + SqlInteger(svmid) +
                                    ",featuresetid=" + SqlInteger(featuresetid));
    if (id > 0 && !TransactionFailed() && Commit()) {
        Model.DBId = id;
        return id;
    }
    Rollback();
    LogIfStarted("Model " + Model.LastName + " not saved: " + LastErrorStr);
    return 0;
}

// No transaction spans this loop: each new class is written in its own, so the classes finished
// before a failure stay stored. That is why SaveModel deletes the model itself when this gives
// false.
bool TMysqlMoltrax::SaveModelClasses(TClassList& Model, int modelid) {
    TTriprogressLevel progress;
    const int n = Model.Count();
    for (int i = 0; i < n; ++i) {
        Triprogress().Progress(3, n - i - 1, n - 1);
        if (Triprogress().Abort) return true;
        TPlateList& aClass = *Model.GetPlateList(i);
        const int classid = SaveClass(aClass);
        // The position i goes into number, which puts the classes back in this order on loading.
        if (classid <= 0 || !MysqlQuery("INSERT IGNORE INTO model_class SET classid=" + SqlInteger(classid) +
                                        ",modelid=" + SqlInteger(modelid) + ",number=" + SqlInteger(i))) {
            ShowError("Model " + Model.LastName + " not saved: its class " + aClass.cname + " could not be saved");
            return false;
        }
    }
    return true;
}

bool TMysqlMoltrax::DeleteModel(int ModelID) { return DeleteModel(QByteArray::number(ModelID)); }

bool TMysqlMoltrax::DeleteModel(const QByteArray& ModelID) {
    const std::optional<int64_t> id = ParseSqlId(ModelID);
    if (!id) return false;
    // Read before anything is deleted, since the links to the SVM and the feature set are in the
    // row that goes first.
    const TMysqlResult parts = Select("SELECT svmid, featuresetid FROM model WHERE id=" + SqlInteger(*id));
    if (parts.empty()) return false;
    const int64_t svmid = parts[0][0].toLongLong();
    const int64_t featuresetid = parts[0][1].toLongLong();
    StartTransaction();
    MysqlQuery("DELETE FROM model where id=" + SqlInteger(*id));
    MysqlQuery("DELETE FROM model_class where modelid=" + SqlInteger(*id));
    MysqlQuery("DELETE FROM colony_class where modelid=" + SqlInteger(*id));
    // Counted after the model row is deleted, so the model no longer counts as a user of its own
    // SVM. If models 3 and 7 share one, deleting 3 leaves a count of 1 and the SVM stays; deleting
    // 7 as well gives 0 and it goes. The feature set below follows the same rule.
    if (!TransactionFailed() && SelectCount("model", "svmid=" + SqlInteger(svmid)) <= 0)
        MysqlQuery("DELETE FROM svm where id=" + SqlInteger(svmid));
    if (!TransactionFailed() && SelectCount("model", "featuresetid=" + SqlInteger(featuresetid)) <= 0)
        MysqlQuery("DELETE FROM featureset where id=" + SqlInteger(featuresetid));
    // The deletions above are not tested one by one; this one question decides for all of them.
    if (TransactionFailed()) {
        Rollback();
        return false;
    }
    return Commit();
}

void TMysqlMoltrax::DeleteModelsByName(const QString& Name) {
    // GetId answers "-1" when no model has the name. It is asked anew after each deletion because
    // a name can belong to several models.
    for (QByteArray id = GetId("model", Name); id != "-1"; id = GetId("model", Name)) {
        if (!DeleteModel(id)) {
            LogIfStarted("Model " + Name + " (" + QString::fromLatin1(id) + ") could not be deleted");
            return;
        }
    }
}

// Model keeps its content until the row is found and is then cleared and refilled. A missing
// feature set ends the load with false and Model partly filled, while damaged feature set or SVM
// data only clears Trained and the classes are still loaded.
bool TMysqlMoltrax::LoadModel(const QByteArray& ModelID, TClassList& Model, bool LoadImages) {
    const std::optional<int64_t> id = ParseSqlId(ModelID);
    if (!id) return false;
    // The LEFT JOINs keep a model that has no SVM or feature set row; the missing data arrives as
    // an empty field, which is tested further down.
    const TMysqlResult rows = Select(
        "SELECT model.name,model.update_time,model.data,svm.data,featureset.data FROM model LEFT JOIN svm ON "
        "svmid=svm.id LEFT JOIN featureset ON featuresetid=featureset.id WHERE model.id=" + SqlInteger(*id));
    if (rows.empty()) return false;
    const TMysqlRow& row = rows[0];
    Model.Clear();
    Model.DBId = static_cast<int32_t>(*id);
    Model.LastName = FromAnsi(row[0]);
    Model.UpdateTime = MysqlToDateTime(row[1]);
    ReadModelParts(row, Model);
    if (row[4].isEmpty()) {
        ShowMessage(QStringLiteral("Model does not contain a feature set"));
        return false;
    }
    try {
        ReadFeatureSetBlob(row[4], Model.FeatureSetNew, Model.FilterSet, Model.ClassifierPars);
    } catch (const std::exception&) {
        ShowError(QStringLiteral("Error loading Feature set"));
        Model.Trained = false;
    }
    return LoadModelClasses(QByteArray::number(*id), Model, LoadImages);
}

// The database model stream and the support-vector model.
void TMysqlMoltrax::ReadModelParts(const TMysqlRow& row, TClassList& Model) {
    if (!row[2].isEmpty()) {
        try {
            TMemoryStream st(row[2]);
            Model.LoadFromDBStream(st);
        } catch (const std::exception&) {
            // Damaged model data does not stop the load; the model only counts as untrained.
            Model.Trained = false;
        }
    }
    // Having no SVM is a regular state, so Trained stays as the stream above left it.
    if (row[3].isEmpty()) return;
    Model.SVM = std::make_unique<TSVMmodel>();
    TMemoryStream st(row[3]);
    if (Model.SVM->LoadFromStream(st)) return;
    // Dropped so that no half-read SVM stays in the model.
    Model.SVM.reset();
    Model.Trained = false;
    ShowError(QStringLiteral("Error loading SVM data!"));
}

bool TMysqlMoltrax::LoadModelClasses(const QByteArray& ModelID, TClassList& Model, bool LoadImages) {
    const TMysqlResult classes = GetModelClassIds(ModelID);
    TTriprogressLevel progress;
    const int n = static_cast<int>(classes.size());
    try {
        for (int i = 0; i < n; ++i) {
            Triprogress().Progress(3, i, n);
            // An abort keeps the classes loaded so far, and the result is still true.
            if (Triprogress().Abort) break;
            auto list = std::make_unique<TPlateList>();
            if (!LoadClass(classes[i][0], *list, LoadImages)) continue;
            // Taken before the move, which leaves list empty; the object itself lives on in Model.
            TPlateList& added = *list;
            Model.Add(std::move(list));
            // The callback holds Model by reference, so Model must stay alive and at the same
            // address for as long as the list may ask for names.
            added.SetOnGetNameOfClass([&Model](int32_t c) { return Model.NameOfClass(c); });
            added.SetClass(i);
        }
    } catch (const std::exception& e) {
        LogIfStarted("Model " + QString::fromLatin1(ModelID) + " not loaded: " + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

}  // namespace zentrel
