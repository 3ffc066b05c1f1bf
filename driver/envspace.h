// Free and total size of the master environment as report strings and,
// under their options, as ERRLEVEL.
#pragma once

#include <stdint.h>

#include "common/pstring.h"
#include "driver/options.h"
#include "environment/tpenv.h"

void GET_ENV_SPACE(Platform& pc, const ENVREC& env, const Options& o, ST20& ENVSPACE,
                   uint16_t& ERRLEVEL);
void GET_TOTAL_ENV_SPACE(const ENVREC& env, ST20& TOTALENVSPACE, uint16_t& ERRLEVEL);
