/*
 * Holds the SQL text from which an application database is built, and wraps column lists into
 * InnoDB table statements. The constants are plain fragments or whole statements; TMysqlMoltrax
 * sends them. Foreign keys fix the order of creation: plate before colony, colony before appendix,
 * and class, colony and model before the tables linking them. Deletes cascade along the same keys.
 */
#include "database/schema/ApplicationSchema.h"

namespace zentrel {

// A hash can be stored once, which rules out a second row for the same hash. The list ids such as
// mediaid carry no foreign key, so the server accepts an id without a matching row.
const QByteArray PlateTableColumns =
    "id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,barcode CHAR(80),name CHAR(80),host CHAR(80),"
    "dbname CHAR(80),hash CHAR(32),UNIQUE(hash),experimentid INT,update_time DATETIME,"
    "date_time DATETIME,incubation_date_time DATETIME,incubation_time INT,temperature INT,"
    "colonycount INT,mediaid INT,sourceid INT,colonyid INT,catalognumberid INT,labid INT,"
    "userid INT,deviceid INT,robotid INT,csr INT,camera_serial INT UNSIGNED,dpm DOUBLE,"
    "agarcompensation DOUBLE,threshold INT,filterwidth INT,roundness DOUBLE,mindiameter DOUBLE,"
    "maxdiameter DOUBLE,exposure DOUBLE,thumb BLOB,imageformat CHAR(4) DEFAULT 'BMP',image LONGBLOB";

const QByteArray ColonyTableColumns =
    "id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,name CHAR(8),checked INT,number INT,plateid INT,"
    "INDEX plateind (plateid),FOREIGN KEY (plateid) REFERENCES plate(id) ON DELETE CASCADE,"
    "x DOUBLE,y DOUBLE,diameter DOUBLE,roundness DOUBLE,exposure DOUBLE,chain INT,color INT,"
    "thumb BLOB,imageformat CHAR(4) DEFAULT 'BMP',image LONGBLOB";

// The unique, non-null colonyid allows at most one appendix row per colony.
const QByteArray AppendixTableColumns =
    "colonyid INT not NULL,UNIQUE KEY (colonyid),"
    "FOREIGN KEY (colonyid) REFERENCES colony(id) ON DELETE CASCADE,hdrminexposure FLOAT,"
    "hdrmaxexposure FLOAT,hdrdecades FLOAT,zoom INT,mygoodness FLOAT,algorithm INT,features BLOB";

const QByteArray ClassTableColumns =
    "id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,name CHAR(80),experimentid INT,"
    "update_time DATETIME,hash CHAR(32),UNIQUE(hash)";

const QByteArray ClassPlateTableColumns =
    "classid INT,plateid INT,number INT,colonies LONGBLOB,UNIQUE(classid,plateid),"
    "INDEX classind(classid),INDEX plateind(plateid),"
    "FOREIGN KEY (classid) REFERENCES class(id) ON DELETE CASCADE,"
    "FOREIGN KEY (plateid) REFERENCES plate(id) ON DELETE CASCADE";

// The unique key covers all three ids: (2,9,1) and (2,9,3) can coexist, so two models may classify
// one colony into the same class, but a second (2,9,1) is refused.
const QByteArray ColonyClassTableColumns =
    "classid INT,colonyid INT,modelid INT,probability DOUBLE,UNIQUE(classid,colonyid,modelid),"
    "INDEX classind(classid),INDEX colonyind(colonyid),INDEX modelind(modelid),"
    "FOREIGN KEY (classid) REFERENCES class(id) ON DELETE CASCADE,"
    "FOREIGN KEY (colonyid) REFERENCES colony(id) ON DELETE CASCADE,"
    "FOREIGN KEY (modelid) REFERENCES model(id) ON DELETE CASCADE";

const QByteArray ModelClassTableColumns =
    "classid INT,modelid INT,number INT,UNIQUE(classid,modelid),INDEX classind(classid),"
    "INDEX modelind(modelid),FOREIGN KEY (classid) REFERENCES class(id) ON DELETE CASCADE,"
    "FOREIGN KEY (modelid) REFERENCES model(id) ON DELETE CASCADE";

// A catalog number inserted without these values points at row 1 of each taxonomy list.
const QByteArray CatalogNumberColumns =
    "genusid INT DEFAULT 1,speciesid INT DEFAULT 1,subspeciesid INT DEFAULT 1,"
    "serotypeid INT DEFAULT 1,pathotypeid INT DEFAULT 1,resistanceid INT DEFAULT 1,"
    "pathogenicityid INT DEFAULT 1";

// Deleting a featureset row deletes its models. svmid has no such key, so the server does not tie
// a model to its svm row.
const QByteArray ModelTableColumns =
    "update_time DATETIME,featuresetid INT, svmid INT,"
    "FOREIGN KEY (featuresetid) REFERENCES featureset(id) ON DELETE CASCADE";

// concat_ws skips NULL, so a missing genus leaves the species name alone, without a leading space.
const QByteArray OrganismView =
    "CREATE OR REPLACE VIEW organism (id,name) AS SELECT catalognumber.id, "
    "concat_ws(' ',genus.name,species.name) FROM catalognumber LEFT JOIN genus ON "
    "genusid=genus.id LEFT JOIN species ON speciesid=species.id";

// The backticks are needed because rank is a reserved word in newer MySQL servers. The
// three-column primary key is what lets AddTaxonomyLink ignore repeated links.
const QByteArray TaxonomyTable =
    "CREATE TABLE taxonomy (`rank` INT, master INT, slave INT, PRIMARY KEY(`rank`, master, slave))";

// A table that already exists is left as it is, even when its columns differ. Foreign keys and
// rollback depend on the InnoDB engine.
QByteArray CreateInnoDBTable(const QByteArray& name, const QByteArray& columns) {
    return "create table if not exists " + name + "(" + columns + ") ENGINE=INNODB";
}

}  // namespace zentrel
