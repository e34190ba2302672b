/*
 * Copies the first plate's experiment and name onto the caller's list before saving, so they stay
 * changed if the save fails.
 */
#include "database/windows/SieveSave.h"

#include "analysis/plates/Plate.h"

namespace zentrel {

int SaveSieveClass(TMysqlMoltrax& Db, TPlateList& Plates) {
    if (Plates.Count() == 0) return 0;
    const TPlate& first = *Plates.GetList(0);
    Plates.Experiment = first.Experiment;
    Plates.cname = first.Experiment + QStringLiteral("_") + first.PlateName;
    return Db.SaveClass(Plates);
}

}  // namespace zentrel
