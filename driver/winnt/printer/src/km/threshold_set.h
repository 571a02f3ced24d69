// The 12 x 12 threshold set of the ordered dither: the sets built into the
// drivers, the check that a set from printer data can be used, the density
// shift, and the choice of the active set at device enable.
#pragma once

#include <cstdint>

#include "driver/winnt/printer/src/common/printer_data_records.h"
#include "driver/winnt/printer/src/km/driver_state.h"

namespace k460::hbgraph {

using hostsettings::DitherBaseRecord;

// The set the host-based driver carries: 144 thresholds from 251 down to 0
// and the order that places them in the matrix.
const DitherBaseRecord& BuiltInThresholdSet();
// The fax driver's set: the same order, thresholds from 253 down to 1.
const DitherBaseRecord& FaxThresholdSet();

// A set from printer data can be expanded only when it is 144 cells twelve
// wide and every order entry names one of its thresholds.
bool UsableThresholdSet(const DitherBaseRecord& set);

// Moves every threshold but the first and the last by `shift`, within
// 1..254; the first becomes 254 and the last 1. A shift of 0 changes nothing.
void ApplyDensityShift(DitherBaseRecord& set, std::int32_t shift);

// The active set for a device being enabled. Adjustable: the printer data's
// set shifted by its contrast when both are present and the set is usable,
// else the built-in set shifted by the job's density. Fixed fax: the fax set
// as it is, whatever the inputs say. Always a fresh copy.
DitherBaseRecord ChooseThresholdSet(const DitherInputs& inputs, ThresholdChoice choice);

}  // namespace k460::hbgraph
