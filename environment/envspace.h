// Free and total size of the master environment as report strings and,
// under their options, as ERRLEVEL.
#pragma once

#include <stdint.h>

#include "common/findings.h"
#include "common/pstring.h"
#include "environment/masterenv.h"

namespace kestrix {

// Returns the free bytes it measured.
uint16_t GET_ENV_SPACE(Platform& pc, const ENVREC& env, const Options& o, ST20& envSpace,
                       uint16_t& errLevel);
void GET_TOTAL_ENV_SPACE(const ENVREC& env, ST20& totalEnvSpace, uint16_t& errLevel);

}  // namespace kestrix
