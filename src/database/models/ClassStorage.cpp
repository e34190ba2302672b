// Classes in the database: a "class" row and one "class_plate" row per
// plate with the indexes of the plate's checked samples.
//
// A new class is written in one transaction with its memberships and the
// plates it saves (their own transactions nest in it): a failed statement
// rolls it all back, so no class is left short of plates, and the save
// gives 0.

#include "analysis/plates/PlateList.h"
#include "core/services/Syslogger.h"
#include "core/streams/Streamtools.h"
#include "database/connection/SafeSql.h"
#include "database/connection/StorableText.h"
#include "database/schema/MysqlMoltrax.h"
#include "database/windows/Triprogress.h"
#include "imaging/spots/CommonClasses.h"
#include "platform/AnsiCodec.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

namespace zentrel {

namespace {

// Records positions in the plate's sample order, so checked samples 0, 2 and 5 are stored as the
// list 0, 2, 5. ApplyCheckedIndexes reads the positions back, which works only while a reloaded
// plate gives its samples in the same order.
QByteArray CheckedIndexes(const TPlate& plate) {
    TIntVector indexes;
    for (int i = 0; i < plate.Count(); ++i) {
        if (plate.GetSample(i)->Checked) indexes.push_back(i);
    }
    TMemoryStream st;
    WriteInt32Array(st, indexes);
    return st.Bytes();
}

// Checks exactly the listed samples that lie within the plate; an empty
// stream or an empty list keeps the checks as loaded.
void ApplyCheckedIndexes(const QByteArray& colonies, TPlate& plate) {
    if (colonies.isEmpty()) return;
    TMemoryStream st(colonies);
    const TIntVector indexes = ReadInt32Array(st);
    if (indexes.empty()) return;
    for (int i = 0; i < plate.Count(); ++i) plate.GetSample(i)->Checked = false;
    for (const int32_t index : indexes) {
        if (index >= 0 && index < plate.Count()) plate.GetSample(index)->Checked = true;
    }
}

QByteArray NowText() { return DateTimeToMysql(Now()); }

}  // namespace

// Gives the id of a stored class with the same hash if there is one, so saving an unchanged class
// again adds no row; otherwise WriteNewClass writes it. A result of 0 means not saved. The early
// refusals leave DBId as it was, while later outcomes are copied into it.
int TMysqlMoltrax::SaveClass(TPlateList& aClass) {
    if (!ConnectedToDB()) return 0;
    if (!Storable("The class name \"" + aClass.cname + "\"", aClass.cname) ||
        !Storable("The experiment \"" + aClass.Experiment + "\"", aClass.Experiment))
        return 0;
    const QByteArray hash = aClass.Hash();
    int id = HashIndexOf("class", hash);
    if (id <= 0) id = WriteNewClass(aClass, hash);
    aClass.DBId = id;
    return id;
}

int TMysqlMoltrax::WriteNewClass(TPlateList& aClass, const QByteArray& hash) {
    TTriprogressLevel progress;
    Triprogress().Progress(2, 100, 0);
    StartTransaction();
    try {
        const int experiment = SaveListItem("experiment", aClass.Experiment);
        CheckStatement(MysqlQuery("INSERT INTO class SET name=" + SqlLiteral(*this, aClass.cname) +
                                  ",experimentid=" + SqlInteger(experiment) + ",update_time='" + NowText() +
                                  "',hash=" + SqlLiteral(*this, hash)));
        // Read directly after the class row is inserted, because saving the plates below can
        // insert rows of its own and change the last id.
        const int classid = static_cast<int>(LastInsertId());
        const int n = aClass.Count();
        for (int i = 0; i < n; ++i) {
            Triprogress().Progress(2, n - i - 1, n);
            TPlate& plate = *aClass.GetList(i);
            // Taken before SavePlate is given the plate, so the list holds the checks as they were
            // when the class was saved.
            const QByteArray colonies = CheckedIndexes(plate);
            const int plateid = SavePlate(plate, true);
            // Leaves through the handler below, which also rolls back the class row and the
            // memberships already written.
            if (plateid <= 0) throw Exception("Plate " + plate.PlateName + " not saved");
            // The loop position goes into number, by which LoadClass and CopyClass sort, so the
            // plates come back in this order. IGNORE turns a duplicate-key error into a warning
            // instead of a failed save.
            CheckStatement(MysqlQuery("INSERT IGNORE INTO class_plate SET classid=" + SqlInteger(classid) +
                                      ",plateid=" + SqlInteger(plateid) + ",number=" + SqlInteger(i) +
                                      ",colonies=" + SqlLiteral(*this, colonies)));
        }
        if (!Commit()) return 0;
        return classid;
    } catch (const std::exception& e) {
        Rollback();
        LogIfStarted("Class " + aClass.cname + " not saved: " + QString::fromUtf8(e.what()));
        return 0;
    }
}

// Without a connection or a readable id, aClass keeps its content. After that it is cleared, so a
// later false leaves it empty or partly filled and the caller must not use it as a class.
bool TMysqlMoltrax::LoadClass(const QByteArray& ClassID, TPlateList& aClass, bool LoadImages) {
    if (!ConnectedToDB()) return false;
    const std::optional<int64_t> id = ParseSqlId(ClassID);
    if (!id) return false;
    aClass.Clear();
    // The LEFT JOIN still finds a class whose experiment row is missing; the experiment name is
    // then NULL.
    const TMysqlResult info = Select(
        "select class.name,experiment.name,class.update_time from class LEFT JOIN experiment ON "
        "experimentid=experiment.id where class.id=" + SqlInteger(*id));
    if (info.empty()) return false;
    TTriprogressLevel progress;
    try {
        aClass.cname = FromAnsi(info[0][0]);
        aClass.Experiment = FromAnsi(info[0][1]);
        aClass.UpdateTime = MysqlToDateTime(info[0][2]);
        aClass.DBId = static_cast<int32_t>(*id);
        const TMysqlResult rows =
            Select("SELECT plateid,colonies FROM class_plate WHERE classid=" + SqlInteger(*id) + " ORDER BY number");
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            Triprogress().Progress(2, i, n);
            auto plate = std::make_unique<TPlate>();
            // A plate that cannot be loaded is passed over and the rest still load, so true does
            // not promise that every stored plate is in the list.
            if (!LoadPlate(rows[i][0], *plate, LoadImages)) continue;
            // Has to follow LoadPlate, since it overrides the checks that the loaded samples came
            // with.
            ApplyCheckedIndexes(rows[i][1], *plate);
            aClass.Add(plate);
        }
        return true;
    } catch (const std::exception& e) {
        LogIfStarted("Class " + QString::fromLatin1(ClassID) + " not loaded: " + QString::fromUtf8(e.what()));
        return false;
    }
}

// Copies the plates first and only then opens the transaction in Dst that writes the class row
// with its memberships. The result is the id in Dst, of an existing class or the new one, and
// below 1 when nothing was copied. A plate that cannot be copied leaves as an exception, which the
// caller has to catch, as CopyModel does.
int TMysqlMoltrax::CopyClass(TMysqlMoltrax& Dst, const QByteArray& ID) {
    const std::optional<int64_t> id = ParseSqlId(ID);
    if (!id) return 0;
    // Ids differ between the two databases, so the hash decides whether Dst already holds the
    // class.
    const int stored = Dst.HashIndexOf("class", HashOfIndex("class", ID));
    if (stored > 0) return stored;
    TMysqlResult rows =
        Select("SELECT plateid,colonies,number FROM class_plate WHERE classid=" + SqlInteger(*id) + " ORDER BY number");
    {
        TTriprogressLevel progress;
        const int n = static_cast<int>(rows.size());
        for (int i = 0; i < n; ++i) {
            Triprogress().Progress(2, i, n);
            const int plateid = CopyPlate(Dst, rows[i][0], Triprogress().Abort);
            if (plateid < 1) throw Exception(QStringLiteral("Error copying plate"));
            // The source's plate id gives way to the id in Dst, from which the memberships below
            // are built: if source plate 12 became plate 40, the row is written with plateid=40.
            rows[i][0] = QByteArray::number(plateid);
            // At this point stored is 0 or less, so an aborted copy reports no class. Nothing here
            // takes back the plates already copied.
            if (Triprogress().Abort) return stored;
        }
    }
    const TMysqlResult info = Select(
        "select class.name,experiment.name,class.update_time, class.hash from class LEFT JOIN experiment ON "
        "experimentid=experiment.id where class.id=" + SqlInteger(*id));
    if (info.empty()) return stored;
    Dst.StartTransaction();
    try {
        // The experiment is passed on by name, because its id in the source means nothing in Dst.
        const int experiment = Dst.SaveListItem("experiment", FromAnsi(info[0][1]));
        // Name, time and hash go over as the bytes that were read. The unchanged hash is what lets
        // a repeated copy find this row and stop early.
        Dst.CheckStatement(Dst.MysqlQuery("INSERT INTO class SET name=" + SqlLiteral(Dst, info[0][0]) +
                                          ",experimentid=" + SqlInteger(experiment) + ",update_time=" +
                                          SqlLiteral(Dst, info[0][2]) + ",hash=" + SqlLiteral(Dst, info[0][3])));
        const int classid = static_cast<int>(Dst.LastInsertId());
        for (const TMysqlRow& row : rows) {
            // The plate id is a number formatted above and needs no quoting; the source's number
            // is kept so that the plate order survives.
            Dst.CheckStatement(Dst.MysqlQuery("INSERT IGNORE INTO class_plate SET classid=" + SqlInteger(classid) +
                                              ",plateid=" + row[0] + ",number=" + SqlInteger(row[2].toInt()) +
                                              ",colonies=" + SqlLiteral(Dst, row[1])));
        }
        return Dst.Commit() ? classid : 0;
    } catch (const std::exception& e) {
        Dst.Rollback();
        LogIfStarted("Class " + QString::fromLatin1(ID) + " not copied: " + QString::fromUtf8(e.what()));
        return 0;
    }
}

}  // namespace zentrel
