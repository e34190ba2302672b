// Copying a model from this connection's database to another's: its
// classes (with their plates), feature set, support-vector model, the model
// row and its memberships. Rows the destination holds already (found by
// their hash) are used as they are; stored update times pass on as read.

#include "core/services/Syslogger.h"
#include "database/connection/SafeSql.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/windows/Triprogress.h"
#include "platform/Exceptions.h"

namespace zentrel {

int TMysqlMoltrax::CopyModel(TMysqlMoltrax& Dst, const QByteArray& ID) {
    const std::optional<int64_t> id = ParseSqlId(ID);
    if (!id) return 0;
    const int stored = Dst.HashIndexOf("model", HashOfIndex("model", ID));
    if (stored > 0) return stored;
    TMysqlResult classes =
        Select("SELECT classid,number FROM model_class WHERE modelid=" + SqlInteger(*id) + " ORDER BY number");
    try {
        TTriprogressLevel progress;
        const int n = static_cast<int>(classes.size());
        for (int i = 0; i < n; ++i) {
            Triprogress().Progress(3, i, n);
            const int classid = CopyClass(Dst, classes[i][0]);
            if (classid < 1) throw Exception(QStringLiteral("Error copying class"));
            classes[i][0] = QByteArray::number(classid);
            if (Triprogress().Abort) return stored;
        }
    } catch (const std::exception& e) {
        LogIfStarted("Model " + QString::fromLatin1(ID) + " not copied: " + QString::fromUtf8(e.what()));
        return 0;
    }
    const TMysqlResult model = Select("SELECT name,update_time,data,svmid,featuresetid,hash FROM model WHERE model.id=" +
                                      SqlInteger(*id));
    if (model.empty()) throw Exception(QStringLiteral("Error copying model"));
    const int featuresetid = CopyHashRow(Dst, "featureset", model[0][4]);
    const int svmid = CopyHashRow(Dst, "svm", model[0][3]);
    return WriteModelCopy(Dst, model[0], svmid, featuresetid, classes);
}

// The id in Dst of row id of a hash table, copied when Dst lacks it; 0 for
// id 0 and for a copy that failed.
int TMysqlMoltrax::CopyHashRow(TMysqlMoltrax& Dst, const QByteArray& table, const QByteArray& id) {
    const std::optional<int64_t> value = ParseSqlId(id);
    if (!value || *value == 0) return 0;
    const int stored = Dst.HashIndexOf(table, HashOfIndex(table, id));
    if (stored > 0) return stored;
    const TMysqlResult rows = Select("SELECT name,hash,data FROM " + table + " WHERE id=" + SqlInteger(*value));
    if (rows.empty()) throw Exception(QStringLiteral("Error copying model"));
    Dst.StartTransaction();
    Dst.MysqlQuery("INSERT INTO " + table + " SET name=" + SqlLiteral(Dst, rows[0][0]) + ",hash=" +
                   SqlLiteral(Dst, rows[0][1]) + ",data=" + SqlLiteral(Dst, rows[0][2]));
    const int copied = static_cast<int>(Dst.LastInsertId());
    if (!Dst.TransactionFailed() && Dst.Commit()) return copied;
    Dst.Rollback();
    return 0;
}

int TMysqlMoltrax::WriteModelCopy(TMysqlMoltrax& Dst, const TMysqlRow& model, int svmid, int featuresetid,
                                  const TMysqlResult& classes) {
    Dst.StartTransaction();
    Dst.MysqlQuery("INSERT INTO model SET name=" + SqlLiteral(Dst, model[0]) + ",hash=" + SqlLiteral(Dst, model[5]) +
                   ",update_time=" + SqlLiteral(Dst, model[1]) + ",svmid=" + SqlInteger(svmid) +
                   ",featuresetid=" + SqlInteger(featuresetid) + ",data=" + SqlLiteral(Dst, model[2]));
    const int modelid = static_cast<int>(Dst.LastInsertId());
    for (const TMysqlRow& row : classes) {
        Dst.MysqlQuery("INSERT INTO model_class SET modelid=" + SqlInteger(modelid) + ",classid=" + row[0] +
                       ",number=" + SqlInteger(row[1].toInt()));
    }
    if (!Dst.TransactionFailed() && Dst.Commit()) return modelid;
    Dst.Rollback();
    return 0;
}

}  // namespace zentrel
