#pragma once
// Saving the kept plates of a plate series as one class.

#include "analysis/plates/PlateList.h"
#include "database/schema/MysqlMoltrax.h"

namespace zentrel {

// Names the list after its first plate (experiment, "_", plate name), takes
// that plate's experiment, and saves the list as a class; the class id, 0
// when the list is empty or the save failed.
int SaveSieveClass(TMysqlMoltrax& Db, TPlateList& Plates);

}  // namespace zentrel
