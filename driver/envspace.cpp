#include "driver/envspace.h"

#include "common/numtext.h"

void GET_ENV_SPACE(Platform& pc, const ENVREC& env, const Options& o, ST20& ENVSPACE,
                   uint16_t& ERRLEVEL) {
  int16_t NUM = static_cast<int16_t>(ENVFREE(pc, env));
  ENVSPACE.clear();
  appendSigned(ENVSPACE, NUM);
  if (o.DO_ERRLEVEL && o.DO_ENVSPACE) ERRLEVEL = static_cast<uint16_t>(NUM);
}

void GET_TOTAL_ENV_SPACE(const ENVREC& env, ST20& TOTALENVSPACE, uint16_t& ERRLEVEL) {
  setUnsigned(TOTALENVSPACE, env.ENVLEN);
  ERRLEVEL = env.ENVLEN;
}
