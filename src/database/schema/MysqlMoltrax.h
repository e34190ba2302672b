#pragma once
// The connection that knows the application schema: plates with their
// colonies, the list tables of plate metadata, the taxonomy of catalog
// numbers, and the classes and models of the classification layer.
//
// CreateDB makes a new application database on the connection's server. On
// a server with the service database (every server but the cloud host) the
// service database's setaccess must first allow it, which is how a user with
// full access gets its rights on a database it creates; a name that the
// privilege table cannot hold literally (PrivilegeNames.h) is refused with
// the reason. CreateDB leaves the connection on the database it was on.
//
// AfterConnectDB is the check made at every selection: a database without a
// plate table is refused; one of an old format is reported and used as it
// is; a missing taxonomy or appendix table is added.
//
// Main thread only, as every connection: one thread at a time.

#include "database/connection/MysqlCustom.h"

namespace zentrel {

class TClassList;
class TPlate;
class TPlateList;
class TThumbBitmap;

class TMysqlMoltrax : public TMysqlCustom {
public:
    void CreateDB(const QByteArray& newdbname);
    bool AfterConnectDB(const QByteArray& DBName) override;

    void CreateTaxonomyTable();
    // Records that row slave of taxonomy list rank may follow row master of
    // list rank - 1. The three texts must be whole numbers; any other text
    // sends nothing and gives False.
    bool AddTaxonomyLink(const QByteArray& rank, const QByteArray& master, const QByteArray& slave);
    // The names of list rank (1 to 6) allowed after row Master of the list
    // before it, each with its id, in the server's order; then any pair of
    // that rank whose row is missing from the list, as an empty name with id
    // 0. A rank outside 1 to 6 gives an empty list.
    void GetTaxonomyList(TListItems& List, int rank, int Master);

    // --- plates (database/storage/) --------------------------------------
    // The id of the plate's row after the save, or of the stored row with
    // the same hash; 0 when nothing was saved. A new row is written in one
    // transaction: any failed statement rolls it back and gives 0. With
    // Ignore a plate whose hash is stored is logged and left as stored;
    // without, the operator chooses in UpdatePlateDlg.
    int SavePlate(TPlate& Plate, bool Ignore);
    // Fills Plate from row PlateID and appends one sample per colony, in
    // the order of their number. True on success, also after a stop.
    bool LoadPlate(const QByteArray& PlateID, TPlate& Plate, bool LoadImages);
    // The cause of the last LoadPlate that failed on an error, empty after
    // one that did not (a missing row is shown to the operator by LoadPlate
    // itself), so that a caller can tell the operator why a plate did not open.
    QString LoadPlateError;
    // The id of the most recently updated plate of that name, or empty.
    QByteArray FindLast(const QString& PlateName);
    TMysqlResult GetPlateColonyIds(const QByteArray& PlateID);
    QString GetPlateName(int PlateID);
    // The colony's thumbnail and its name; null when none can be made.
    std::unique_ptr<TThumbBitmap> GetColonyThumb(int ColonyID, QString& Name);
    void Rehash();
    void PurgeExperimentTable();
    // Copies plate row ID to Dst; the id there, 0 when not copied.
    int CopyPlate(TMysqlMoltrax& Dst, const QByteArray& ID, bool& Abort);

    // --- classes, models and plate information (database/models/) ----------
    // Ids given as text must be whole numbers: any other text sends nothing
    // and gives the absent result (0, False, no rows).
    //
    // The class row's id (the stored one of the same hash, or a new one
    // written with its memberships in one transaction); 0 when not
    // connected or when the save failed.
    int SaveClass(TPlateList& aClass);
    bool LoadClass(const QByteArray& ClassID, TPlateList& aClass, bool LoadImages);
    // The class's id in Dst's database, 0 or less when not copied; a plate
    // that cannot be copied raises "Error copying plate".
    int CopyClass(TMysqlMoltrax& Dst, const QByteArray& ID);
    // The model row's id, 0 when nothing was saved. Without Ignore the
    // operator is asked before a stored model of the same hash or name is
    // replaced. A class that cannot be saved is reported, and the model row
    // is deleted again: the result is then 0.
    int SaveModel(TClassList& Model, bool Ignore);
    bool LoadModel(const QByteArray& ModelID, TClassList& Model, bool LoadImages);
    int CopyModel(TMysqlMoltrax& Dst, const QByteArray& ID);
    // Deletes the model row, its memberships and colony classifications,
    // and its feature set and support-vector rows when no model uses them.
    // True when the row was deleted.
    bool DeleteModel(const QByteArray& ModelID);
    bool DeleteModel(int ModelID);
    // Deletes every model of that name; a pass that deletes nothing ends it.
    void DeleteModelsByName(const QString& Name);
    int ModelExists(const TClassList& Model);
    TMysqlResult GetModelClassIds(const QByteArray& ModelID);
    // TableName "class" or "model" only.
    bool Rename(const QByteArray& TableName, const QByteArray& ID, const QByteArray& NewName);
    // Copies the information of the newest stored plate with Barcode, or
    // else with PlateName, into Plate; a miss is logged as a warning.
    bool LoadProjectData(const QString& Barcode, const QString& PlateName, TPlate& Plate);

private:
    int WriteNewClass(TPlateList& aClass, const QByteArray& hash);
    void ReplaceStoredModel(TClassList& Model, int id);
    void AskReplaceModelsOfName(const QString& name);
    int SaveModelPart(const QByteArray& table, const QString& name, const QByteArray& data,
                      const QString& failure);
    int SaveModelRow(TClassList& Model, int svmid, int featuresetid);
    // False when a class could not be saved (reported); True also after a stop.
    bool SaveModelClasses(TClassList& Model, int modelid);
    void ReadModelParts(const TMysqlRow& row, TClassList& Model);
    bool LoadModelClasses(const QByteArray& ModelID, TClassList& Model, bool LoadImages);
    int CopyHashRow(TMysqlMoltrax& Dst, const QByteArray& table, const QByteArray& id);
    int WriteModelCopy(TMysqlMoltrax& Dst, const TMysqlRow& model, int svmid, int featuresetid,
                       const TMysqlResult& classes);
    void DropLeftoverPlateRow(const TPlate& Plate);
    int StoredPlateWithHash(const QByteArray& hash);
    int SaveNewPlate(TPlate& Plate);
    int WriteNewPlate(TPlate& Plate, QByteArray& buffer);
    int ReplacePlateInfo(const TPlate& Plate, int id);
    bool LoadPlateRows(const QByteArray& PlateID, TPlate& Plate, bool LoadImages);
    QString PlateNotLoaded(const QByteArray& PlateID) const;
    void CheckStatement(bool succeeded);
    void CreateSchema(const QByteArray& newdbname);
    void CreateTables(const QByteArray& newdbname);
    bool AllowedByServiceDatabase(const QByteArray& newdbname);
    // Sends a statement without log or retry; a failure raises Exception with
    // the client's error text.
    void SendDirect(const QByteArray& statement);
    void SelectDirect(const QByteArray& database);
    void RaiseClientError();
};

}  // namespace zentrel
